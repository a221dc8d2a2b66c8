// Every device window shows the page its tree selects, on the roads where windows are built without
// a person choosing a page: a "/L" start with windows of every family, a change of text size, and a
// meter that identifies itself as another model of its family.

#include "DeviceFormWidget.h"
#include "Ferix600Family.h"
#include "Ferix600Profile.h"
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "Ombrel850Profile.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "QuorvaPFamily.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "QuorvaRFamily.h"
#include "QuorvaRProfile.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDeviceUI.h"
#include "frmPModbus.h"
#include "glbFerix600.h"
#include "glbFerix600Reads.h"
#include "glbMain.h"
#include "glbOmbrel850Reads.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaPReads.h"
#include "glbQuorvaRReads.h"
#include "glbQuorvaReads.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <array>
#include <functional>

namespace {

// The cyclic reads of the first Readings page ("Real-Time Metering", page 0 in every family) of a
// device form, address placeholder first.
using TCyclicReads = QStringList (*)(QWidget& form);

struct TWindowCase {
    const char* Memo;
    TDeviceFamilyCreator (*Register)();
    TDeviceFamilyId Family;
    int TypeIndex;
    const char* TypeName;
    // Energy logged alone: the Real-Time Metering reads come from the page only.
    const char* MonItems;
    void (*Fill)(MeterSim& sim, int unit);
    TCyclicReads ReadingsReads;
};

TFormDeviceLogic& Logic(QWidget& form)
{
    return *TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(&form);
}

// Every device here is on a network connection.
QStringList QuorvaKReads(QWidget& form)
{
    TQuorvaKPollState state;
    state.Firmware = Logic(form).FirmwareVersion;
    state.ModelIndex = Logic(form).ModelIndex;
    state.NetworkConnection = true;
    return QuorvaKCyclicSequence(0, state);
}

QStringList QuorvaPReads(QWidget& form)
{
    TQuorvaPPollState state;
    state.Firmware = Logic(form).FirmwareVersion;
    state.ModelIndex = Logic(form).ModelIndex;
    state.NetworkConnection = true;
    return QuorvaPCyclicSequence(0, state);
}

QStringList Ombrel850Reads(QWidget& form)
{
    return Ombrel850CyclicSequence(0, { Logic(form).FirmwareVersion, Logic(form).ModelIndex, true });
}

QStringList FerixReads(QWidget& form)
{
    QStringList reads;
    int step = 0;
    for (int k = 0; k < 16; ++k) {
        const QString read = Ferix600CyclicRead(fpRealTime, Logic(form).ModelIndex, Logic(form).FirmwareVersion, step);
        if (!reads.contains(read))
            reads << read;
    }
    return reads;
}

const TWindowCase Windows[] = {
    { "QK", RegisterQuorvaKFamily, dfQuorvaK, 8, "Quorva K", "0,0,0,0,1",
        [](MeterSim& s, int u) { FillQuorvaKProfile(s, u, QStringLiteral("K")); }, QuorvaKReads },
    { "QP", RegisterQuorvaPFamily, dfQuorvaP, 6, "Quorva-P5", "0,0,0,0,1",
        [](MeterSim& s, int u) { FillQuorvaPProfile(s, u, QStringLiteral("P5:3.05")); }, QuorvaPReads },
    { "QC", RegisterQuorvaFamily, dfQuorva, 13, "Quorva", "0,0,0,0,1",
        [](MeterSim& s, int u) { FillQuorvaProfile(s, u, QStringLiteral("Quorva")); },
        [](QWidget&) { return Quorva::CyclicSequence(0); } },
    { "FX", RegisterFerix600Family, dfFerix600, 16, "Ferix 640", "0,1",
        [](MeterSim& s, int u) { FillFerix600Profile(s, u, QStringLiteral("643")); }, FerixReads },
    { "OM", RegisterOmbrel850Family, dfOmbrel850, 19, "Ombrel 861", "0,0,0,0,1",
        [](MeterSim& s, int u) { FillOmbrel850Profile(s, u, QStringLiteral("861")); }, Ombrel850Reads },
    { "QR", RegisterQuorvaRFamily, dfQuorvaR, 3, "Quorva-R7", "0,0,0,0,1",
        [](MeterSim& s, int u) { FillQuorvaRProfile(s, u, QStringLiteral("R7")); },
        [](QWidget&) { return QuorvaR::CyclicReads(0); } },
};

// A read as the simulator logs it from `unit`.
QString AtUnit(const QString& read, int unit)
{
    return QStringLiteral("%1").arg(unit, 2, 16, QLatin1Char('0')).toUpper() + read.mid(2);
}

class DeviceWindowPages : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(CopyShippedTemplates(Home + "TMPL"));
        for (std::size_t k = 0; k < std::size(Windows); ++k)
            PreviousFamilies[k] = Windows[k].Register();
        Sim.SetLogLimit(20000);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        for (std::size_t k = 0; k < std::size(Windows); ++k)
            RegisterDeviceFamily(Windows[k].Family, PreviousFamilies[k]);
    }

    // One connection and one logged device per case, each device at its own unit of the simulator.
    void WriteIni(std::span<const TWindowCase> cases)
    {
        QList<TIniMeter> meters;
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const QByteArray unit = QByteArray::number(k + 1);
            meters.append({ "Net" + unit,
                "DevTypeIndex=" + QByteArray::number(cases[k].TypeIndex) + "\r\nDevTypeName=" + cases[k].TypeName
                    + "\r\nDevAddr=" + unit + "\r\nDevMemo=" + cases[k].Memo + "\r\nMonEnabled=1\r\nMonItems="
                    + cases[k].MonItems + "\r\nMonIntervalMin=5\r\nMonUnitIsSec=1\r\nLogFileFormat=1\r\n",
                {} });
        }
        ASSERT_TRUE(WriteMetersIni(Home, Sim.TcpPort(), meters));
    }

    QWidget* Form(const char* memo) const
    {
        for (QWidget* form : MdiChildForms(true))
            if (TDeviceFormRef::Of(form).Memo() == QLatin1String(memo))
                return form;
        return nullptr;
    }
    // The device window inside a device form: every family's window is made of the same parts.
    static QWidget* DeviceWindow(QWidget* form)
    {
        for (QWidget* child : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (dynamic_cast<TDeviceWindowParts*>(child))
                return child;
        return nullptr;
    }
    static TDeviceWindowParts* Parts(QWidget* form)
    {
        QWidget* window = DeviceWindow(form);
        return window ? dynamic_cast<TDeviceWindowParts*>(window) : nullptr;
    }
    static QWidget* PageOnShow(const TDeviceWindowParts& w)
    {
        const QList<QWidget*> pages = w.PageHost->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        return pages.size() == 1 ? pages.first() : nullptr;
    }
    static bool FirstPagesShown(QWidget* form)
    {
        TDeviceWindowParts* w = Parts(form);
        if (!w || w->TimerOnShow->isActive() || !PageOnShow(*w))
            return false;
        auto* ui = dynamic_cast<TFormDeviceUI*>(DeviceWindow(form));
        return !ui || !ui->FirstPagesDeferred;
    }
    // What a person does to see a window: chooses it in the Window menu, which brings it to the
    // front.
    void Look(QWidget* form)
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_TRUE(sub);
        sub->mdiArea()->setActiveSubWindow(sub);
        ASSERT_TRUE(QTest::qWaitFor([&] { return FirstPagesShown(form); }, 10000))
            << TDeviceFormRef::Of(form).Memo().toStdString();
        QTest::qWait(200);
    }

    // In the window of the case's device: the Readings tab is in front with its first leaf selected, the path
    // label and the page on show are that node's (the page a new selection of the node builds), and the
    // meter is asked for that page's cyclic reads.
    void ExpectReadingsPageShown(const TWindowCase& c, int unit)
    {
        SCOPED_TRACE(c.Memo);
        QWidget* form = Form(c.Memo);
        ASSERT_TRUE(form);
        TDeviceWindowParts* w = Parts(form);
        ASSERT_TRUE(w);
        ASSERT_EQ(w->PageControlIndex->currentWidget(), w->TabSheetDataView);
        QTreeWidgetItem* node = w->TreeViewData->currentItem();
        ASSERT_TRUE(node);
        EXPECT_EQ(node->text(0), "Real-Time Metering");
        EXPECT_EQ(w->LabelSheetPath->text(), "Readings > " + TFormDeviceUI::NodePath(node));
        QWidget* page = PageOnShow(*w);
        ASSERT_TRUE(page);
        const QString shown = page->metaObject()->className();

        const QStringList reads = c.ReadingsReads(*form);
        ASSERT_FALSE(reads.isEmpty());
        Sim.ClearLog();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const QStringList log = Sim.RequestLog();
                for (const QString& read : reads)
                    if (!log.contains(AtUnit(read, unit)))
                        return false;
                return true;
            },
            10000))
            << "the Real-Time Metering reads " << reads.join(' ').toStdString() << " among "
            << Sim.RequestLog()
                   .filter(QRegularExpression('^' + AtUnit("01,", unit)))
                   .mid(0, 20)
                   .join(' ')
                   .toStdString();

        w->TreeViewData->setCurrentItem(nullptr);
        w->TreeViewData->setCurrentItem(node);
        ASSERT_TRUE(PageOnShow(*w));
        EXPECT_EQ(shown, QString::fromLatin1(PageOnShow(*w)->metaObject()->className()));
    }

    // Every case's meter in the simulator (unit k + 1), the program started unattended with logging
    // ("/L"), and each window's meter identified before the unattended start goes on. `launched` runs
    // once the program is up, before that.
    void StartIdentified(const std::function<void()>& launched = {})
    {
        for (std::size_t k = 0; k < std::size(Windows); ++k)
            Windows[k].Fill(Sim, int(k) + 1);
        ASSERT_TRUE(Sim.StartTcp());
        WriteIni(Windows);
        Launch({ "/L" });
        if (launched)
            launched();
        ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window, [&] {
            for (const TWindowCase& c : Windows)
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        TLoggedForm* form = LoggedFormOf(Form(c.Memo));
                        return form && form->IdentityKnown();
                    },
                    20000))
                    << c.Memo;
            QTest::qWait(500);
        }));
    }

    MeterSim Sim;
    std::array<TDeviceFamilyCreator, std::size(Windows)> PreviousFamilies {};
};

TEST_F(DeviceWindowPages, EveryWindowOfAnUnattendedStartShowsItsSelectedPageAlsoAfterATextSizeChange)
{
    // Logging starts 30 s after connecting: the meters have long identified themselves then, and
    // their windows have been rebuilt for the model and firmware.
    ASSERT_NO_FATAL_FAILURE(StartIdentified());
    ASSERT_TRUE(Window->LoggingRunning);

    // A text size chosen before the windows behind the front one were ever seen, then each window
    // looked at in turn.
    Window->Action("SetTextLarge1")->trigger();
    for (const TWindowCase& c : Windows)
        ASSERT_NO_FATAL_FAILURE(Look(Form(c.Memo)));
    for (std::size_t k = 0; k < std::size(Windows); ++k)
        ExpectReadingsPageShown(Windows[k], int(k) + 1);

    // Every window rebuilds its page at the new size.
    Window->Action("SetTextNormal")->trigger();
    QTest::qWait(200);
    for (std::size_t k = 0; k < std::size(Windows); ++k)
        ExpectReadingsPageShown(Windows[k], int(k) + 1);
    EXPECT_TRUE(Script.Asked().isEmpty());
}

// Added as a Quorva K to a meter that answers as a Quorva KD: once it has identified itself, the
// window is the KD's (its description follows the type, its trees hold the data logs) without being
// minimised and restored, and it shows the page its tree selects.
TEST_F(DeviceWindowPages, AMeterOfAnotherModelGetsThatModelsWindow)
{
    FillQuorvaKProfile(Sim, 1, QStringLiteral("KD"));
    ASSERT_TRUE(Sim.StartTcp());
    QFile file(Home + "Logrift.ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort="
        + QByteArray::number(Sim.TcpPort()) + "\r\nQueryInterval=20\r\n");
    file.close();
    Start();
    Window->UpdateActions();

    Script.OnDialog([](QDialog& dialog) {
        auto& add = static_cast<TFormDevice&>(dialog);
        add.ComboDevice->setCurrentIndex(add.ComboDevice->findText("Quorva K"));
        add.EditDevAddr->setText("1");
        add.ButtonOk->click();
    });
    Window->Action("OperateAddDevice")->trigger();
    ASSERT_EQ(MdiChildForms(true).size(), 1);
    QWidget* form = MdiChildForms(true).first();
    auto& logic = *TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(form);
    ASSERT_EQ(logic.DeviceMemo, "Quorva K");
    ASSERT_TRUE(QTest::qWaitFor([&] { return FirstPagesShown(form); }, 5000));
    TDeviceWindowParts* before = Parts(form);
    EXPECT_FALSE(TFormDeviceUI::FindNodeByPath(before->TreeViewData, "Data Log"));

    // Connecting tests the new connection first, in the test window. The meter is slow to say
    // what it is: meanwhile the program's window is active again, with the focus on the device's
    // window, where adding the device put it.
    SimFault silent;
    silent.Unit = 1;
    silent.Function = 3;
    silent.Address = 0xF000;
    silent.Times = -1;
    Sim.AddFault(silent);
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Window->Action("OperateStartComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->AnyConnectionPolling(); }, 10000));
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_TRUE(sub);
    ASSERT_TRUE(sub->hasFocus());
    EXPECT_EQ(logic.ModelIndex, 0);
    Sim.ClearFaults();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logic.ModelIndex == 1; }, 10000));
    EXPECT_EQ(logic.DeviceTypeName, "Quorva KD");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return logic.DeviceMemo == "Quorva KD" && form->windowTitle().startsWith("Quorva KD ("); }, 5000))
        << form->windowTitle().toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return FirstPagesShown(form); }, 5000));
    QTest::qWait(500);
    TDeviceWindowParts* w = Parts(form);
    ASSERT_TRUE(w);
    for (const char* path : { "Data Log" })
        EXPECT_TRUE(TFormDeviceUI::FindNodeByPath(w->TreeViewData, path)) << path;
    for (const char* path : { "Power Meter > Data Log 1", "Power Meter > Data Log 2", "Power Meter > Data Log 3" })
        EXPECT_TRUE(TFormDeviceUI::FindNodeByPath(w->TreeViewSettings, path)) << path;
    EXPECT_FALSE(TFormDeviceUI::FindNodeByPath(w->TreeViewSettings, "Power Meter > TOU")) << "a KD has no TOU";
    ASSERT_NO_FATAL_FAILURE(ExpectReadingsPageShown(
        { "Quorva KD", RegisterQuorvaKFamily, dfQuorvaK, 9, "Quorva KD", "", nullptr, QuorvaKReads }, 1));
    for (const AskedQuestion& q : Script.Asked())
        EXPECT_EQ(q.Kind, AskKind::Dialog) << q.Text.toStdString();
    Window->OperateStopComm();
}

// The values the page on show holds (its value labels, blue, with a text).
QStringList ShownValues(QWidget* page)
{
    QStringList values;
    if (!page)
        return values;
    for (const QLabel* label : page->findChildren<QLabel*>())
        if (label->palette().color(QPalette::Active, QPalette::WindowText) == QColor(0, 0, 255)
            && !label->text().trimmed().isEmpty())
            values << label->objectName() + '=' + label->text();
    return values;
}

// A device whose address is changed to one where nothing answers: its page shows nothing of the
// meter it was showing until the meter now at the address answers, in every family.
TEST_F(DeviceWindowPages, APageShowsNoValueOfTheFormerMeterAfterTheAddressChanged)
{
    // The windows are built again for the model and firmware their meters report.
    ASSERT_NO_FATAL_FAILURE(StartIdentified([&] {
        for (TFormPModbus* connection : Connections)
            connection->ModbusTcp->QueryTimeout = 300;
    }));
    for (std::size_t k = 0; k < std::size(Windows); ++k) {
        const TWindowCase& c = Windows[k];
        SCOPED_TRACE(c.Memo);
        QWidget* form = Form(c.Memo);
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(Look(form));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ShownValues(PageOnShow(*Parts(form))).isEmpty(); }, 10000));

        const int moved = 100 + int(k);
        Script.OnDialog([moved](QDialog& dialog) {
            auto& edit = static_cast<TFormDevice&>(dialog);
            edit.EditDevAddr->setText(QString::number(moved));
            edit.ButtonOk->click();
        });
        Window->Action("SetMeterPara")->trigger();
        ASSERT_EQ(Script.Pending(), 0);
        // The dialog closed: the program's window is the active one again.
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        ASSERT_EQ(TDeviceFormRef::Of(form).Address(), moved);
        // Nothing answers at the new address: the page stays empty while it is asked.
        const QString atMoved = AtUnit(QStringLiteral("00,"), moved);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Sim.RequestLog().filter(QRegularExpression(QLatin1Char('^') + atMoved)).size() >= 3; },
            10000));
        EXPECT_EQ(ShownValues(PageOnShow(*Parts(form))), QStringList());
        // The meter at the new address answers.
        c.Fill(Sim, moved);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ShownValues(PageOnShow(*Parts(form))).isEmpty(); }, 30000));
    }
    Window->OperateStopComm();
}

// What a settings page shows of a meter: edit texts, chosen list items, checked buttons and boxes,
// and values held in a list's box or a group's title.
QStringList SettingsShown(QWidget* page)
{
    QStringList shown;
    if (!page)
        return shown;
    // A spin box's own edit included (a date or time picker).
    // (A masked edit's literals, an address's dots, are no value.)
    static const QRegularExpression blanks(QStringLiteral("\\s"));
    static const QRegularExpression literals(QStringLiteral("[^0-9A-Za-z]"));
    for (const QLineEdit* edit : page->findChildren<QLineEdit*>())
        if (!QString(edit->text()).remove(edit->inputMask().isEmpty() ? blanks : literals).isEmpty()
            && !qobject_cast<const QComboBox*>(edit->parentWidget()))
            shown << edit->parentWidget()->objectName() + '/' + edit->objectName() + '=' + edit->text();
    for (const QSlider* slider : page->findChildren<QSlider*>())
        if (slider->value() != slider->minimum())
            shown << slider->objectName() + QStringLiteral(" at ") + QString::number(slider->value());
    for (const QComboBox* combo : page->findChildren<QComboBox*>())
        if (combo->currentIndex() >= 0 || !combo->placeholderText().isEmpty())
            shown << combo->objectName() + '=' + combo->currentText() + combo->placeholderText();
    for (const QAbstractButton* button : page->findChildren<QAbstractButton*>())
        if (button->isCheckable() && button->isChecked())
            shown << button->objectName() + " (" + button->text() + ") checked";
    for (const QGroupBox* group : page->findChildren<QGroupBox*>())
        if (group->title().contains(QLatin1String("(meter:")))
            shown << group->title();
    return shown;
}

// A device moved by Device Properties to an address where nothing answers: its settings page on show
// holds no value (the X-series Digital I/O page drew Latch checked), and Export saves nothing of its
// pages but the program's own keys, with a warning that names the pages left out (it saved the former
// meter's "Address" and PT1). Once the meter there has answered a page, the page is saved again.
TEST_F(DeviceWindowPages, AMovedDeviceShowsAndExportsNothingOfThePagesItsMeterHasNotAnswered)
{
    ASSERT_NO_FATAL_FAILURE(StartIdentified([&] {
        for (TFormPModbus* connection : Connections)
            connection->ModbusTcp->QueryTimeout = 300;
    }));
    QTemporaryDir files;
    int exports = 0;
    // Export Device Settings as the user runs it; the file saved, and what the program said of it
    // (started with "/L", its OK boxes go to the status line).
    auto* status = Window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ASSERT_TRUE(status);
    const auto exportFile = [&](QString& note) {
        const QString path = files.filePath(QStringLiteral("export%1.pmt").arg(++exports));
        status->clear();
        Script.Answer(PromptAnswer::Yes).AnswerFile(path);
        Window->Action("ToolsExportDevicePara")->trigger();
        EXPECT_EQ(Script.Pending(), 0);
        note = status->text();
        return path;
    };
    int allHeld = 0;
    for (std::size_t k = 0; k < std::size(Windows); ++k) {
        const TWindowCase& c = Windows[k];
        SCOPED_TRACE(c.Memo);
        QWidget* form = Form(c.Memo);
        ASSERT_TRUE(form);
        ASSERT_NO_FATAL_FAILURE(Look(form));
        TDeviceWindowParts* w = Parts(form);
        ASSERT_TRUE(w);
        // The user opens a settings page (the X-series one with its relays' Latch and Momentary).
        w->PageControlIndex->setCurrentWidget(w->TabSheetParaSet);
        QTreeWidgetItem* leaf = nullptr;
        for (QTreeWidgetItemIterator it(w->TreeViewSettings); *it && !leaf; ++it)
            if ((*it)->childCount() == 0 && (c.Family != dfQuorvaR || (*it)->text(0) == "Digital I/O"))
                leaf = *it;
        ASSERT_TRUE(leaf);
        const QString path = TFormDeviceUI::NodePath(leaf);
        w->TreeViewSettings->setCurrentItem(leaf);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !SettingsShown(PageOnShow(*w)).isEmpty(); }, 10000))
            << path.toStdString();
        if (c.Family == dfQuorvaR) {
            ASSERT_TRUE(SettingsShown(PageOnShow(*w)).join(' ').contains("(Latch) checked"))
                << SettingsShown(PageOnShow(*w)).join(' ').toStdString();
        }
        // The meter's address as a file holds it (empty: none), in whatever section the family keeps it.
        const auto addressIn = [](const QString& file) {
            const IniFile ini(file);
            for (const QString& section : ini.ReadSections())
                if (ini.ValueExists(section, QStringLiteral("Address")))
                    return ini.ReadString(section, QStringLiteral("Address"), QString()).trimmed();
            return QString();
        };
        QString note;
        ASSERT_FALSE(addressIn(exportFile(note)).isEmpty()) << note.toStdString();

        const int moved = 100 + int(k);
        Script.OnDialog([moved](QDialog& dialog) {
            auto& edit = static_cast<TFormDevice&>(dialog);
            edit.EditDevAddr->setText(QString::number(moved));
            edit.ButtonOk->click();
        });
        Window->Action("SetMeterPara")->trigger();
        ASSERT_EQ(Script.Pending(), 0);
        Window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
        const QString atMoved = AtUnit(QStringLiteral("00,"), moved);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Sim.RequestLog().filter(QRegularExpression(QLatin1Char('^') + atMoved)).size() >= 3; },
            10000));
        EXPECT_EQ(SettingsShown(PageOnShow(*w)), QStringList());
        // Every other settings page opened meanwhile is held as well and shows nothing of the former
        // meter (the data-log pages' date and time pickers drew their dates again once shown, the
        // Ferix 640 data log its channel count's Max Records).
        QStringList shownHeld;
        int heldPages = 0;
        for (QTreeWidgetItemIterator it(w->TreeViewSettings); *it; ++it) {
            if ((*it)->childCount() != 0 || *it == leaf)
                continue;
            w->TreeViewSettings->setCurrentItem(*it);
            QCoreApplication::processEvents();
            QWidget* page = PageOnShow(*w);
            // A page that reads nothing from the meter is not held.
            if (!page || page->isEnabled())
                continue;
            ++heldPages;
            // Figures the page counts from the meter's values too (the Ferix 640 data log's Max Records).
            for (const QString& shown : SettingsShown(page) + ShownValues(page))
                shownHeld << (*it)->text(0) + QStringLiteral(": ") + shown;
        }
        std::printf("[ held pages ] %s: %d\n", c.Memo, heldPages);
        std::fflush(stdout);
        allHeld += heldPages;
        EXPECT_TRUE(shownHeld.isEmpty()) << shownHeld.join('\n').toStdString();
        w->TreeViewSettings->setCurrentItem(leaf);
        QCoreApplication::processEvents();

        // Nothing of the meter at the former address: only the program's own sections have keys.
        const QString held = exportFile(note);
        EXPECT_TRUE(note.contains("was saved without the settings of these pages") && note.contains(path))
            << note.toStdString();
        const IniFile file(held);
        for (const QString& section : file.ReadSections()) {
            if (!section.contains(QLatin1String("Input"))) {
                EXPECT_EQ(file.ReadSection(section), QStringList()) << section.toStdString();
            }
        }

        // The meter at the new address answers the page: the page is no longer left out.
        c.Fill(Sim, moved);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !SettingsShown(PageOnShow(*w)).isEmpty(); }, 30000));
        exportFile(note);
        EXPECT_FALSE(note.contains(path)) << note.toStdString();
    }
    EXPECT_GT(allHeld, 0);
    Window->OperateStopComm();
}

} // namespace
