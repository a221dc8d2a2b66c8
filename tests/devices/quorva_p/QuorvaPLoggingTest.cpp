#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "QuorvaPFamily.h"
#include "QuorvaPProfile.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDeviceUI.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The real main window started with "/L" in a temporary program folder with the shipped log
// templates, logging a simulated Quorva-P5 with firmware 3.05 on a TCP connection to CSV files.
class QuorvaPLogging : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(CopyShippedTemplates(Home + "TMPL"));
        UseFamily(dfQuorvaP, RegisterQuorvaPFamily);
        FillQuorvaPProfile(Sim, 1, QStringLiteral("P5:3.05"));
        ASSERT_TRUE(Sim.StartTcp());
    }

    // Real-time, energy and TOU energy of a Quorva-P5, CSV, every 2 s.
    void WriteIni()
    {
        ASSERT_TRUE(WriteOneMeterIni(Home, Sim.TcpPort(),
            "DevTypeIndex=6\r\nDevTypeName=Quorva-P5\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"
            "MonEnabled=1\r\nMonItems=1,0,0,0,1,0,0,1,0\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\n"
            "LogFileFormat=1\r\n"));
    }

    // The first record of a group's log, empty while there is none.
    QString FirstRecord(const QString& group) const { return FirstCsvRecord(Csv(group)); }

    MeterSim Sim;
};

// The meter never answers the reactive TOU block: its reads are given up, and the record carries
// the real-time and energy values with an empty TOU row.
TEST_F(QuorvaPLogging, StartedWithLLogsToCsvWithTheTouRowEmptyWhenABlockIsLost)
{
    SimFault lost;
    lost.Kind = SimFault::NoReply;
    lost.Function = 3;
    lost.Address = 0x3550;
    lost.Times = 1000000;
    Sim.AddFault(lost);
    WriteIni();
    Launch({ "/L" });
    // The 2 s and 30 s waits are run at once, the second once the meter has told its firmware.
    TFormDeviceLogic* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window, [&] {
        ASSERT_EQ(Window->DeviceForms().size(), 1);
        form = Window->DeviceForms().first();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->FirmwareVersion == "3.05"; }, 10000));
        EXPECT_EQ(form->MonitoringTemplateName, "Mon_Quorva-P9");
    }));
    ASSERT_TRUE(Window->LoggingRunning);
    EXPECT_TRUE(Script.Asked().isEmpty());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !FirstRecord("Energy(TOU)").isEmpty(); }, 60000));
    const QStringList tou = Csv("Energy(TOU)");
    ASSERT_GE(tou.size(), 2);
    EXPECT_EQ(tou[0].count(','), 60);
    EXPECT_TRUE(tou[0].startsWith("Time,Sharp Ep_imp (kWh),Peak Ep_imp (kWh)")) << tou[0].toStdString();
    const QString touRow = FirstRecord("Energy(TOU)");
    EXPECT_EQ(touRow.count(','), 60);
    EXPECT_EQ(touRow.section(',', 1), QString(59, ',')) << touRow.toStdString();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !FirstRecord("Real-Time").isEmpty(); }, 10000));
    const QStringList realTime = FirstRecord("Real-Time").split(',');
    ASSERT_EQ(realTime.size(), 34);
    EXPECT_EQ(realTime[1], "220") << "Volts AN";
    EXPECT_EQ(realTime[29], "50") << "Frequency";
    const QStringList energy = FirstRecord("Energy").split(',');
    ASSERT_EQ(energy.size(), 43);
    EXPECT_EQ(energy[1], "100.1") << "Ep_imp";
    EXPECT_GT(form->LostCountLastRecord + form->LostCount, 0);

    Window.reset();
    AppClosing = false;
}

// Logging starts while the meter's answer to the identification is still on its way: no cycle reads
// it with the older register map, and every row of every log stands under the heading of the map it
// was read with (firmware 3.05: the newer one).
TEST_F(QuorvaPLogging, StartedBeforeTheFirmwareIsKnownEveryRowFitsItsHeader)
{
    SimFault slow;
    slow.Kind = SimFault::Delay;
    slow.Value = 3000;
    slow.Function = 3;
    slow.Address = 0xF000;
    Sim.AddFault(slow);
    WriteIni();
    Launch({ "/L" });
    TFormDeviceLogic* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window, [&] {
        ASSERT_EQ(Window->DeviceForms().size(), 1);
        form = Window->DeviceForms().first();
        ASSERT_TRUE(form->FirmwareVersion.isEmpty());
    }));
    ASSERT_TRUE(Window->LoggingRunning);
    EXPECT_FALSE(form->IsMonitoringCycleOpen()) << "no cycle before the meter has told who it is";

    ASSERT_TRUE(QTest::qWaitFor([&] { return Csv("Real-Time").size() >= 4; }, 60000));
    EXPECT_EQ(form->FirmwareVersion, "3.05");
    const QDir folder(Home + "MonData");
    for (const QString& name : folder.entryList({ "*.csv" }, QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        for (const QString& line : lines) {
            if (line == "EOF")
                continue;
            EXPECT_EQ(line.count(','), lines[0].count(',')) << line.toStdString();
        }
    }
    EXPECT_EQ(Csv("Real-Time").first().count(','), 33);
    EXPECT_TRUE(Script.Asked().isEmpty());
    Window.reset();
    AppClosing = false;
}

// A Quorva-P5 on the older register map (firmware 3.00) with every logging item ticked: its map has
// no phase angles, and no template for them. That group alone is left out, told once on the status
// line; every other group the device logs gets its file and its rows.
TEST_F(QuorvaPLogging, AGroupTheFirmwareLacksIsLeftOutAndTheOthersAreLogged)
{
    FillQuorvaPProfile(Sim, 1, QStringLiteral("P5:3.00"));
    ASSERT_TRUE(WriteOneMeterIni(Home, Sim.TcpPort(),
        "DevTypeIndex=6\r\nDevTypeName=Quorva-P5\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"
        "MonEnabled=1\r\nMonItems=1,1,1,1,1,1,1,1,1,1,1\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\n"
        "LogFileFormat=1\r\n"));
    Launch({ "/L" });
    TFormDeviceLogic* form = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window, [&] {
        ASSERT_EQ(Window->DeviceForms().size(), 1);
        form = Window->DeviceForms().first();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->FirmwareVersion == "3.00"; }, 10000));
        EXPECT_EQ(form->MonitoringTemplateName, "Mon_Quorva-P");
    }));
    ASSERT_TRUE(Window->LoggingRunning);
    EXPECT_TRUE(Script.Asked().isEmpty());

    const QStringList logged { "Real-Time", "Demand", "Energy", "Energy(TOU)", "PulseInput", "Counter", "THD", "VHS",
        "IHS" };
    for (const QString& group : logged) {
        SCOPED_TRACE(group.toStdString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Csv(group).size() >= 3; }, 60000));
        EXPECT_FALSE(FirstRecord(group).isEmpty());
    }
    ASSERT_TRUE(Window->LoggingRunning);
    EXPECT_TRUE(Csv("PhaseAngle").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Home + "MonData")
        && !QDir(Home + "MonData").entryList({ "*PhaseAngle*" }, QDir::Files).isEmpty());
    auto* status = Window->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    ASSERT_TRUE(status);
    // Told as what it is, in one sentence of its own: the firmware has no such values, no file is missing.
    EXPECT_TRUE(status->toolTip().contains("this meter's firmware has no phase angles; untick Phase Angles."))
        << status->toolTip().toStdString();
    EXPECT_FALSE(status->toolTip().contains("Mon_")) << status->toolTip().toStdString();
    EXPECT_TRUE(Script.Asked().isEmpty());
    Window.reset();
    AppClosing = false;
}

// Logging's start brings every window to its first Readings page; a page chosen after that stays the
// page on show through the cycles that follow, also when the meter tells who it is only after the
// start (its window is then pruned for its model and firmware).
TEST_F(QuorvaPLogging, APageChosenOnceLoggingRunsStaysThroughTheFirstCycles)
{
    const struct {
        const char* Profile;
        int TypeIndex;
        const char* Type;
        const char* Page;
        bool LateIdentity;
    } cases[] = {
        { "P5:3.05", 6, "Quorva-P5", "Energy > Real-Time", false },
        { "P5:3.05", 6, "Quorva-P5", "Energy > Real-Time", true },
        { "P6:3.05", 7, "Quorva-P6", "Energy", false },
        { "P6:3.05", 7, "Quorva-P6", "Energy", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Profile) + (c.LateIdentity ? " late" : ""));
        QDir(Home + "MonData").removeRecursively();
        Sim.ClearFaults();
        FillQuorvaPProfile(Sim, 1, QString::fromLatin1(c.Profile));
        if (c.LateIdentity) {
            SimFault slow;
            slow.Kind = SimFault::Delay;
            slow.Value = 3000;
            slow.Function = 3;
            slow.Address = 0xF000;
            slow.Times = 1;
            Sim.AddFault(slow);
        }
        ASSERT_TRUE(WriteOneMeterIni(Home, Sim.TcpPort(),
            QStringLiteral("DevTypeIndex=%1\r\nDevTypeName=%2\r\nDevAddr=1\r\nDevMemo=Feeder\r\n"
                           "MonEnabled=1\r\nMonItems=1,0,0,0,1,0,0,1,0\r\nMonIntervalMin=2\r\nMonUnitIsSec=1\r\n"
                           "LogFileFormat=1\r\n")
                .arg(c.TypeIndex)
                .arg(QString::fromLatin1(c.Type))
                .toLatin1()));
        Launch({ "/L" });
        TFormDeviceLogic* form = nullptr;
        ASSERT_NO_FATAL_FAILURE(RunUnattendedStart(*Window, [&] { form = Window->DeviceForms().value(0); }));
        ASSERT_TRUE(form);
        ASSERT_TRUE(Window->LoggingRunning);
        const auto window
            = [&] { return form->DeviceWindow ? dynamic_cast<TFormDeviceUI*>(form->DeviceWindow->Widget()) : nullptr; };
        ASSERT_TRUE(window());
        EXPECT_EQ(TFormDeviceUI::NodePath(window()->TreeViewData->currentItem()), "Real-Time Metering");

        // The user's page, chosen while the first cycles run.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return window() && TFormDeviceUI::FindNodeByPath(window()->TreeViewData, QString::fromLatin1(c.Page));
            },
            10000));
        window()->TreeViewData->setCurrentItem(
            TFormDeviceUI::FindNodeByPath(window()->TreeViewData, QString::fromLatin1(c.Page)));
        const int page = window()->CurrentPageIndex();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Csv("Real-Time").size() >= 4; }, 60000));
        ASSERT_TRUE(window());
        EXPECT_EQ(window()->PageControlIndex->currentWidget(), window()->TabSheetDataView);
        EXPECT_EQ(TFormDeviceUI::NodePath(window()->TreeViewData->currentItem()), QString::fromLatin1(c.Page));
        EXPECT_EQ(window()->CurrentPageIndex(), page);
        Window.reset();
        AppClosing = false;
    }
}

} // namespace
