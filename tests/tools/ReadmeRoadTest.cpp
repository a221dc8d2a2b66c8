// The README's "Trying it without a meter", as a new user follows it: the metersim program that the
// build makes serves a Quorva K on a free port; Logrift starts from an empty program folder, leads
// through New Connection and Add Device, polls the meter and logs what it reads.
#include "Clock.h"
#include "DeviceFormWidget.h"
#include "ProgramStart.h"
#include "Prompts.h"
#include "QuorvaKFamily.h"
#include "ShellOpen.h"
#include "frmCommPara.h"
#include "frmDeviceLogic.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

double NumberOf(const QLabel* label)
{
    return label ? label->text().section(QLatin1Char(' '), 0, 0).toDouble() : 0.0;
}

// The title a desktop shows for a window: Qt appends the application's display name, when one is
// set, to every title that does not end with it.
QString ShownTitle(const QString& title)
{
    const QString display = QGuiApplication::applicationDisplayName();
    const bool displayNameSet = display != QCoreApplication::applicationName();
    return displayNameSet && !title.endsWith(display) ? title + QStringLiteral(" \u2014 ") + display : title;
}

// metersim as a person starts it, on any free port, with live values.
class MetersimProcess {
public:
    bool Start()
    {
        Process.setProgram(QStringLiteral(LOGRIFT_METERSIM));
        Process.setArguments({ QStringLiteral("--tcp"), QStringLiteral("0") });
        Process.start();
        if (!Process.waitForStarted(20000))
            return false;
        const QRegularExpression listening(QStringLiteral("Modbus TCP on 127\\.0\\.0\\.1:(\\d+)"));
        QByteArray out;
        return QTest::qWaitFor(
                   [&] {
                       out += Process.readAllStandardOutput();
                       const auto match = listening.match(QString::fromUtf8(out));
                       if (match.hasMatch())
                           Port = match.captured(1).toInt();
                       return Port > 0 || Process.state() == QProcess::NotRunning;
                   },
                   30000)
            && Port > 0;
    }
    ~MetersimProcess()
    {
        Process.terminate();
        if (!Process.waitForFinished(10000))
            Process.kill();
    }
    QProcess Process;
    int Port = 0;
};

TEST(ReadmeRoad, FreshFolderPollsMetersimShowsLiveValuesAndLogsThem)
{
    MetersimProcess sim;
    ASSERT_TRUE(sim.Start()) << sim.Process.readAllStandardError().toStdString();

    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/home/");
    ASSERT_TRUE(QDir().mkpath(home)); // LOGRIFT_HOME pointing at a new, empty folder
    const QByteArray savedHome = qgetenv("LOGRIFT_HOME");
    qputenv("LOGRIFT_HOME", home.toUtf8());
    InstancePaths = QStringList(8);
    RegisterQuorvaKFamily();

    ScriptedPrompts prompts;
    prompts.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    // New Connection: network, 127.0.0.1, metersim's port.
    prompts.OnDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TFormCommPara&>(dialog);
        form.RadioNet->setChecked(true);
        form.EditHost->setText(QStringLiteral("127.0.0.1"));
        form.EditTcpPort->setText(QString::number(sim.Port));
        form.ButtonOk->click();
    });
    // Add Device: a Quorva K at address 1.
    prompts.OnDialog([](QDialog& dialog) {
        auto* type = dialog.findChild<QComboBox*>(QStringLiteral("ComboDevice"));
        ASSERT_NE(type, nullptr);
        type->setCurrentIndex(type->findText(QStringLiteral("Quorva K")));
        dialog.findChild<QLineEdit*>(QStringLiteral("EditDevAddr"))->setText(QStringLiteral("1"));
        dialog.findChild<QPushButton*>(QStringLiteral("ButtonOk"))->click();
    });

    std::unique_ptr<TFormOrblink> main;
    {
        ManualClock clock; // the splash's two seconds
        ClockScope scope(clock);
        main = StartProgram({}, dir.path() + QStringLiteral("/config"));
    }
    ASSERT_TRUE(main);
    // The program put its templates and its guide into the empty folder.
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("TMPL/Mon_QuorvaK.Real-Time.txtt")));
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("Logrift.pdf")));
    main->show();

    // The start-up steps ran both dialogs and connected; the meter's live values arrive.
    QLabel* va = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            va = main->findChild<QLabel*>(QStringLiteral("LabelVa_float"));
            return NumberOf(va) > 0;
        },
        60000))
        << "no voltage shown";
    EXPECT_EQ(prompts.Pending(), 0);
    EXPECT_NEAR(NumberOf(va), 230.0, 10.0) << va->text().toStdString();
    EXPECT_NEAR(NumberOf(main->findChild<QLabel*>(QStringLiteral("LabelF_float"))), 50.0, 0.1);
    EXPECT_GT(NumberOf(main->findChild<QLabel*>(QStringLiteral("LabelIa_float"))), 10.0);
    EXPECT_GT(NumberOf(main->findChild<QLabel*>(QStringLiteral("LabelPsum_float"))), 1.0);
    const QString first = va->text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return va->text() != first; }, 30000)) << "the values do not move";

    // The newest firmware offers High-Speed Metering, and it shows live values too.
    {
        auto* tree = main->findChild<QTreeWidget*>(QStringLiteral("TreeViewData"));
        ASSERT_NE(tree, nullptr);
        const QList<QTreeWidgetItem*> fast
            = tree->findItems(QStringLiteral("High-Speed Metering"), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(fast.size(), 1);
        tree->setCurrentItem(fast.first());
        QLabel* fastVa = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                fastVa = main->findChild<QWidget*>(QStringLiteral("FrameQK_BaseFast"))
                    ? main->findChild<QWidget*>(QStringLiteral("FrameQK_BaseFast"))
                          ->findChild<QLabel*>(QStringLiteral("LabelVa_float"))
                    : nullptr;
                return NumberOf(fastVa) > 200;
            },
            30000));
        tree->setCurrentItem(
            tree->findItems(QStringLiteral("Real-Time Metering"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                va = main->findChild<QLabel*>(QStringLiteral("LabelVa_float"));
                return NumberOf(va) > 0;
            },
            30000));
    }

    // A device window smaller than its page scrolls instead of cutting the captions off.
    {
        auto* sub = main->findChild<QMdiArea*>()->subWindowList().value(0);
        ASSERT_NE(sub, nullptr);
        sub->showNormal();
        sub->resize(420, 260);
        auto* scroll = main->findChild<QScrollArea*>(QStringLiteral("PageScroll"));
        ASSERT_NE(scroll, nullptr);
        ASSERT_TRUE(scroll->widget()->isAncestorOf(va));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return scroll->verticalScrollBar()->maximum() > 0 && scroll->horizontalScrollBar()->maximum() > 0; },
            5000));
        sub->showMaximized();
    }

    // Titles carry the program's name once: the main window's, the device window's, every question's.
    QStringList titles { main->windowTitle() };
    for (QMdiSubWindow* sub : main->findChild<QMdiArea*>()->subWindowList())
        titles << sub->windowTitle();
    for (const AskedQuestion& q : prompts.Asked())
        titles << q.Caption;
    for (const QString& title : titles)
        EXPECT_LE(ShownTitle(title).count(QStringLiteral("Logrift")), 1) << ShownTitle(title).toStdString();
    // "Logrift 3.6.7 - [Quorva K (127.0.0.1,1)]" while the device window is maximised.
    EXPECT_TRUE(ShownTitle(main->windowTitle()).startsWith("Logrift 3.6.7")) << main->windowTitle().toStdString();

    // Help opens the guide in the program folder.
    {
        RecordedShellOpen shell;
        QAction* help = main->Action(QStringLiteral("HelpContents"));
        ASSERT_TRUE(help->isEnabled());
        help->trigger();
        ASSERT_EQ(shell.Opened.size(), 1);
        EXPECT_EQ(shell.Opened[0].toLocalFile(), home + QStringLiteral("Logrift.pdf"));
    }

    // Log the real-time values every 2 seconds into a text file.
    auto* form = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(main->findChild<TDeviceFormWidget*>());
    ASSERT_NE(form, nullptr);
    form->LoggingEnabled = true;
    form->LogItems.fill(false);
    form->LogItems[liRealTime] = true;
    form->LogInterval = 2;
    form->LogIntervalInSeconds = true;
    form->LogFileFormat = 0;
    form->LogFileName = QStringLiteral("Trial");
    form->LogFilePath = home + QStringLiteral("MonData");
    prompts.Answer(PromptAnswer::Yes); // "Are you sure you want to start data logging?"
    main->OperateStartMonitor();
    ASSERT_TRUE(main->LoggingRunning);
    QStringList rows;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList files = QDir(home + QStringLiteral("MonData"))
                                          .entryList({ QStringLiteral("Trial*Real-Time*.txt") }, QDir::Files);
            if (files.isEmpty())
                return false;
            QFile file(home + QStringLiteral("MonData/") + files.first());
            if (!file.open(QIODevice::ReadOnly))
                return false;
            rows.clear();
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9')
                    rows << QString::fromUtf8(line.trimmed());
            return rows.size() >= 2;
        },
        60000))
        << "no log rows";
    // Date and time, then the values: voltages near 230 V, not zeros.
    bool live = false;
    for (const QString& cell : rows.last().split(QLatin1Char('\t')).mid(2))
        live = live || (cell.toDouble() > 200 && cell.toDouble() < 260);
    EXPECT_TRUE(live) << rows.last().toStdString();

    prompts.Answer(PromptAnswer::Yes); // "Are you sure you want to stop data logging?"
    main->OperateStopMonitor();
    main->OperateStopComm();
    main.reset();
    AppClosing = false;
    qputenv("LOGRIFT_HOME", savedHome);
}

TEST(ReadmeRoad, MetersimHelpNamesProfilesModelsAndFirmware)
{
    QProcess help;
    help.start(QStringLiteral(LOGRIFT_METERSIM), { QStringLiteral("--help") });
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_EQ(help.exitCode(), 0);
    const QString text = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* expected : { "Generic", "QuorvaK", "KD", "KZ", "3.36", "A.01", "--fixed", "--rtu" })
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
}

} // namespace
