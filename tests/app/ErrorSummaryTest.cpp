#include "DeviceHost.h"
#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "TestFamilyFixture.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDeviceManager.h"
#include "frmMain.h"
#include "frmMainHosts.h"
#include "glbMain.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The real main window polling one simulated Quorva K meter (unit 1) over a TCP connection.
class ErrorSummaryTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        UseFamily(dfQuorvaK, RegisterQuorvaKFamily);
        FillQuorvaKProfile(Sim, 1, QStringLiteral("K"));
        ASSERT_TRUE(Sim.StartTcp());

        ASSERT_TRUE(WriteOneMeterIni(
            Home, Sim.TcpPort(), "DevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"));

        Start();
        Label = Window->findChild<QLabel*>("LabelError");
        ASSERT_TRUE(Label);
    }
    bool LabelShows(const char* text) const { return Label->text() == QLatin1String(text); }

    MeterSim Sim;
    QLabel* Label = nullptr;
};

// The error label and the Device Manager's totals follow the devices while they are polled:
// a meter that fails, recovers, loses reads in a logging record, has its counters reset, and
// stops being polled.
TEST_F(ErrorSummaryTest, TotalsFollowFailuresRecoveryResetsAndTheEndOfPolling)
{
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Act("OperateStartComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->AnyConnectionPolling(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return LabelShows("Com Failure= 0, Log Failure= 0"); }, 10000))
        << Label->text().toStdString();

    // Every reply answers another transaction: the meter fails after its retries, and recovers
    // when it answers again.
    SimFault wrong;
    wrong.Kind = SimFault::WrongTransactionId;
    wrong.Unit = 1;
    wrong.Times = -1;
    Sim.AddFault(wrong);
    EXPECT_TRUE(QTest::qWaitFor([&] { return LabelShows("Com Failure= 1, Log Failure= 0"); }, 20000))
        << Label->text().toStdString();
    EXPECT_EQ(Label->palette().color(QPalette::WindowText), QColor(Qt::red));
    Sim.ClearFaults();
    EXPECT_TRUE(QTest::qWaitFor([&] { return LabelShows("Com Failure= 0, Log Failure= 0"); }, 20000))
        << Label->text().toStdString();

    TFormDeviceLogic* form = Window->DeviceForms().value(0);
    ASSERT_TRUE(form);
    bool shown = false;
    Script.OnDialog([&](QDialog& dialog) {
        auto* manager = qobject_cast<TFormDeviceManager*>(&dialog);
        ASSERT_TRUE(manager);
        shown = true;
        EXPECT_EQ(manager->LabelDevTotalNum->text(), "1");
        EXPECT_EQ(manager->LabelCommNormNum->text(), "1");
        EXPECT_EQ(manager->LabelCommFailNum->text(), "0");

        // A logging record that lost reads, as the logging run marks it.
        form->LostCountLastRecord = 2;
        EXPECT_TRUE(QTest::qWaitFor([&] { return manager->LabelLogFailNum->text() == "1"; }, 10000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return LabelShows("Com Failure= 0, Log Failure= 1"); }, 10000))
            << Label->text().toStdString();

        Script.Answer(PromptAnswer::Yes);
        manager->ButtonReset->click();
        EXPECT_EQ(form->LostCountLastRecord, 0);
        EXPECT_EQ(manager->LabelLogFailNum->text(), "0") << "the totals are counted again at once";
        EXPECT_EQ(manager->LabelCommNormNum->text(), "1") << "the status is not reset";
        EXPECT_TRUE(QTest::qWaitFor([&] { return LabelShows("Com Failure= 0, Log Failure= 0"); }, 10000))
            << Label->text().toStdString();
        manager->ButtonCancel->click();
    });
    Act("SetDeviceManager")->trigger();
    EXPECT_TRUE(shown);

    // The end of polling sets every status back to unknown; with no connection running the label empties.
    Act("OperateStopComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Label->text().isEmpty(); }, 10000)) << Label->text().toStdString();
    ASSERT_TRUE(TDeviceHost::Current());
    EXPECT_EQ(TDeviceHost::Current()->DeviceTotals().CommNormal, 0);

    // Connected again, the meter's first exchange brings the summary back.
    Act("OperateStartComm")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->AnyConnectionPolling(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return LabelShows("Com Failure= 0, Log Failure= 0"); }, 10000))
        << Label->text().toStdString();
    EXPECT_EQ(TDeviceHost::Current()->DeviceTotals().CommNormal, 1);
    Act("OperateStopComm")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
}

// The traffic panels follow every exchange of the active device; each status panel keeps a quarter
// of the bar whatever it shows, and a new text does not lay the main window out again nor paint the
// bar or the window under it. A panel is drawn at most once per StatusPaintDelayMs (request and
// reply in one paint), and its last text is drawn once the exchanges stop.
TEST_F(ErrorSummaryTest, TrafficPanelsKeepTheirQuarterAndDoNotRelayTheWindow)
{
    Window->setWindowState(Qt::WindowNoState);
    Window->resize(1000, 700);
    QList<QLabel*> panels;
    for (const char* name : { "StatusPanel0", "StatusPanel1", "StatusPanel2", "LabelError" })
        panels << Window->findChild<QLabel*>(name);
    ASSERT_FALSE(panels.contains(nullptr));
    auto quarters = [&] {
        const int width = panels.first()->width();
        for (QLabel* panel : panels)
            if (panel->width() != width || panel->width() < Window->statusBar()->width() / 5)
                return false;
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(quarters, 5000)) << panels.first()->width();

    struct LayoutCounter : QObject {
        int Requests = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::LayoutRequest)
                ++Requests;
            return false;
        }
    } counter;
    struct PaintCounter : QObject {
        QHash<QObject*, int> Paints;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                ++Paints[watched];
            return false;
        }
    } paints;
    QLabel* tx = panels[1];
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Act("OperateStartComm")->trigger();
    // Several exchanges, each with its own transaction number in the text; counted once polling has
    // settled (the first exchanges fill the device window and the error label).
    QStringList seen;
    auto exchanges = [&](int count) {
        return QTest::qWaitFor(
            [&] {
                if (tx->text().startsWith("TXD:  00 ") && !seen.contains(tx->text()))
                    seen << tx->text();
                return seen.size() >= count;
            },
            10000);
    };
    ASSERT_TRUE(exchanges(5));
    Window->installEventFilter(&counter);
    QList<QObject*> painted { Window.get(), Window->statusBar(), panels[1], panels[2] };
    for (QObject* widget : painted)
        widget->installEventFilter(&paints);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(exchanges(25));
    const qint64 ms = elapsed.elapsed();
    for (QObject* widget : painted)
        widget->removeEventFilter(&paints);
    Window->removeEventFilter(&counter);
    EXPECT_EQ(counter.Requests, 0);
    // Twenty new texts in each panel; the window and the bar may be drawn for something else once.
    for (QLabel* panel : { panels[1], panels[2] }) {
        EXPECT_GE(paints.Paints.value(panel), 5);
        EXPECT_LE(paints.Paints.value(panel), ms / TMainWindowHosts::StatusPaintDelayMs + 2) << ms;
    }
    EXPECT_LE(paints.Paints.value(Window.get()), 2);
    EXPECT_LE(paints.Paints.value(Window->statusBar()), 2);
    EXPECT_TRUE(quarters());

    // A wider window gives every panel its new quarter.
    const int before = panels.first()->width();
    Window->resize(1400, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panels.first()->width() > before && quarters(); }, 5000));
    Act("OperateStopComm")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panels[1]->updatesEnabled() && panels[2]->updatesEnabled(); }, 5000));
}

} // namespace
