// One walk over every page a user can open: every node of every family's Readings and Settings trees,
// for each device type and each firmware generation that changes the trees, at the text sizes Normal,
// Large 1 and Large 2, in a device window of its first size and maximised, and the main window's
// dialogs. Each screen is checked for what a person would see as broken: widgets over one another,
// cut texts, a page squeezed instead of scrolled or held narrow while the window has room, and a
// selected row whose text cannot be read. Pages are found through the trees, so a page added later
// is walked with no change here. CTest runs it on a 1600x1000 offscreen screen (tests/CMakeLists.txt);
// by hand: QT_QPA_PLATFORM=offscreen:configfile=<build>/tests/walk-screen.json walk_tests.
#include "DeviceFormWidget.h"
#include "Ferix600Family.h"
#include "LayoutCheckFixture.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaPFamily.h"
#include "QuorvaProfile.h"
#include "QuorvaRFamily.h"
#include "TestUtil.h"
#include "WalkFixture.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDevicePage.h"
#include "frmDeviceUI.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace {

// The real main window, 1600x1000, with one serial connection that is never opened; questions
// answered with their default.
class PageWalk : public WalkWindow {
protected:
    void SetUp() override
    {
        WalkWindow::SetUp();
        Script.Unexpected = [this](const QString& what) { Asked += what; };
        const QSize screen = Window->screen()->availableGeometry().size();
        ASSERT_TRUE(screen.width() >= 1600 && screen.height() >= 1000)
            << "the walk needs a 1600x1000 screen (see the top of this file), not " << screen.width() << "x"
            << screen.height();
    }

    // Every page of both trees of the device window in `sub`, at the three text sizes, in its normal
    // size and maximised. A group node that keeps the page on show is not checked again, nor a page of
    // the same class at the same node that an earlier firmware generation of the type showed (`seen`).
    // The text sizes run up on one page and down on the next, so each size costs one build of a page.
    void WalkTrees(QMdiSubWindow* sub, const QString& device, std::set<QString>& seen)
    {
        ForEachPage(sub, {}, [&](const TPage& shown) {
            const QString path = shown.Tab + QStringLiteral(" > ") + shown.Path;
            if (!seen.insert(
                         path + QString::fromLatin1(shown.Page->metaObject()->className()) + shown.Page->objectName())
                     .second)
                return;
            for (int size : TextSizesFromHere()) {
                UseTextSize(size);
                CheckScreen(sub, device, path);
                sub->showMaximized();
                Settle();
                CheckScreen(sub, device, path);
                sub->showNormal();
                Settle();
            }
        });
    }

    // Walks every device type of a family.
    void WalkFamily(TDeviceFamilyId family)
    {
        QElapsedTimer clock;
        clock.start();
        ColumnsInView = true;
        ForEachNewTrees(family, [&](QMdiSubWindow* sub, const QString& device, std::set<QString>& seen) {
            sub->showNormal();
            Window->SetTextSize(1);
            Settle();
            WalkTrees(sub, device, seen);
            Window->SetTextSize(1);
            sub->showNormal();
            std::printf("[ walk     ] %s: %d screens so far, %lld ms\n", qPrintable(device), Screens,
                static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
        });
        std::printf("[ walk     ] %d screens, %d widgets, %d texts read, %d report lists checked against their "
                    "view in %lld ms\n",
            Screens, Visited, TextsRead, ListsInView, static_cast<long long>(clock.elapsed()));
        EXPECT_GT(Screens, 0) << "the walk saw no page";
        EXPECT_TRUE(Asked.isEmpty()) << Asked.join(QLatin1Char('\n')).toStdString();
    }

    QStringList Asked;
};

// Device windows are shown maximised: restoring the front one brings every one back at a size that
// shows its page, not at the least size of a title bar.
TEST_F(PageWalk, RestoredDeviceWindowsShowTheirPages)
{
    for (int type : { 13, 8, 0 }) {
        TNewDevice added;
        added.ConnectionName = QStringLiteral("Line 1");
        added.TypeIndex = type;
        QWidget* form = CreateDeviceWindow(added);
        ASSERT_TRUE(form);
        WaitForFirstPages(form);
    }
    QMdiSubWindow* front = Window->MdiArea()->activeSubWindow();
    ASSERT_TRUE(front && front->isMaximized());
    front->showNormal();
    Settle();
    for (QMdiSubWindow* sub : Window->MdiArea()->subWindowList()) {
        Window->MdiArea()->setActiveSubWindow(sub);
        sub->showNormal();
        Settle();
        EXPECT_GE(sub->width(), 756) << sub->windowTitle().toStdString();
        EXPECT_GE(sub->height(), 425) << sub->windowTitle().toStdString();
    }
}

// The main window's dialogs and tools, as they open, with a device of each family to list.
TEST_F(PageWalk, MainWindowDialogs)
{
    for (TDeviceFamilyId family : { dfQuorvaK, dfQuorvaR, dfQuorvaP, dfOmbrel850, dfQuorva, dfFerix600 }) {
        TNewDevice added;
        added.ConnectionName = QStringLiteral("Line 1");
        added.TypeIndex = FamilyFirstType(family);
        added.LoggingEnabled = true;
        QWidget* form = CreateDeviceWindow(added);
        ASSERT_TRUE(form);
        WaitForFirstPages(form);
    }
    const char* const actions[] = { "SetMonitorPara", "SetDeviceManager", "SetPortManager", "SetConnSettings",
        "SetOptions", "OperateAddDevice", "SetMeterPara", "ToolsSearchDevice", "ToolsCalcPulseConst", "HelpAbout" };
    for (const char* name : actions) {
        QAction* action = Window->Action(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        QWidgetList before;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                before += top;
        bool shown = false;
        // A script of its own per action: a window that is not modal leaves its entry unused.
        ScriptedPrompts script;
        script.Unexpected = [this](const QString& what) { Asked += what; };
        script.OnDialog([&](QDialog& dialog) {
            shown = true;
            Settle();
            LayoutChecker checker(QStringLiteral("%1 (%2, %3x%4)")
                                      .arg(QString::fromLatin1(name), dialog.windowTitle())
                                      .arg(dialog.width())
                                      .arg(dialog.height()),
                true, true);
            checker.Check(&dialog);
            Report(checker.Faults);
            dialog.reject();
        });
        action->setEnabled(true);
        action->trigger();
        Settle();
        if (!shown) {
            // A window of its own (not modal): checked as it opened, then closed.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!before.contains(top) && top->isVisible()) {
                    shown = true;
                    LayoutChecker checker(
                        QStringLiteral("%1 (%2)").arg(QString::fromLatin1(name), top->windowTitle()), true, true);
                    checker.Check(top);
                    Report(checker.Faults);
                    top->close();
                }
            if (!shown)
                for (QMdiSubWindow* sub : Window->MdiArea()->subWindowList())
                    if (!TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(sub->widget())
                        && !TDeviceFormWidget::DeviceOf<TSeparateDeviceForm>(sub->widget())) {
                        shown = true;
                        LayoutChecker checker(QString::fromLatin1(name), true, true);
                        checker.Check(sub->widget());
                        Report(checker.Faults);
                    }
        }
        EXPECT_TRUE(shown) << name << " opened nothing";
    }
}

// A meter added as a Quorva that answers as a Quorva-S gets the window of a Quorva-S at once: its
// trees with the spectra, Max and Min, Alarm Log and the Alarm settings.
TEST_F(PageWalk, AQuorvaThatIsAQuorvaSGetsItsTreesWithoutARestart)
{
    MeterSim sim;
    TQuorvaProfile meter = TQuorvaProfile::FromModelText(QStringLiteral("Quorva-S"));
    meter.Address = 5;
    meter.ApplyTo(sim, 5);
    ASSERT_TRUE(sim.StartTcp());
    ASSERT_TRUE(WriteOneMeterIni(Home, sim.TcpPort(), "DevTypeIndex=13\r\nDevTypeName=Quorva\r\nDevAddr=5\r\n"));
    OpenWindow();
    ASSERT_EQ(MdiChildForms(true).size(), 1);
    auto* form = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(MdiChildForms(true).first());
    ASSERT_TRUE(form);
    WaitForFirstPages(form->DeviceForm());
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Window->Action(QStringLiteral("OperateStartComm"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->ModelIndex == 1; }, 15000));
    auto paths = [form] {
        QStringList nodes;
        for (auto* tree : form->DeviceForm()->findChildren<QTreeWidget*>())
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                nodes += (*it)->text(0);
        return nodes;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return paths().contains(QStringLiteral("Alarm Log")); }, 5000))
        << paths().join(QLatin1Char(',')).toStdString();
    for (const char* node : { "Voltage Spectrum", "Current Spectrum", "Max and Min", "Alarm Log", "Alarm" })
        EXPECT_TRUE(paths().contains(QLatin1String(node))) << node;
    Window->Action(QStringLiteral("OperateStopComm"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Window->AnyConnectionRunning(); }, 10000));
}

TEST_F(PageWalk, QuorvaK)
{
    WalkFamily(dfQuorvaK);
}
TEST_F(PageWalk, QuorvaR)
{
    WalkFamily(dfQuorvaR);
}
TEST_F(PageWalk, QuorvaP)
{
    WalkFamily(dfQuorvaP);
}
TEST_F(PageWalk, Ombrel850)
{
    WalkFamily(dfOmbrel850);
}
TEST_F(PageWalk, Quorva)
{
    WalkFamily(dfQuorva);
}
TEST_F(PageWalk, Ferix600)
{
    WalkFamily(dfFerix600);
}

} // namespace
