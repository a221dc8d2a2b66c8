#include "LoggingRun.h"

#include "TestFamilyFixture.h"

#include "Clock.h"
#include "FormatSettings.h"
#include "Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class TTestLoggingHost : public TLoggingHost {
public:
    QList<TFormDeviceLogic*> Forms;
    TLogOptions Options;
    bool Capacity = true;
    bool Parameters = true;
    bool Auto = true;
    bool NoRefresh = false;
    QList<bool> StateChanges;
    int ErrorSummaries = 0;

    QList<TFormDeviceLogic*> DeviceForms() const override { return Forms; }
    bool CheckLoggingCapacity() override { return Capacity; }
    bool StartedWithParameters() const override { return Parameters; }
    TLogOptions LogOptions() const override { return Options; }
    bool AutoTime() const override { return Auto; }
    bool NoWindowRefresh() const override { return NoRefresh; }
    void LoggingStateChanged(bool running) override { StateChanges.append(running); }
    void UpdateErrorSummary() override { ++ErrorSummaries; }
};

// Test-family meters logged into text files on the manual clock; the record-ready messages they
// post reach the run as the main window passes them on.
class LoggingRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        QDir(Dir.path()).mkpath("TMPL");
        QDir(Dir.path()).mkpath("MonData");
        for (int group = 0; group < ItemGroupCount; ++group) {
            QFile file(Dir.filePath("TMPL/Mon_Test." + ItemGroupName(group) + ".txtt"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("Time\tV\r\n");
        }
        Host.Options.TemplateFolder = Dir.filePath("TMPL");
        Prompts.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    }

    TTestFamily& AddDevice(const QString& name, int interval = 10, bool seconds = true)
    {
        auto device = MakeDevice(static_cast<std::uint8_t>(Devices.size() + 1));
        device->LoggingEnabled = true;
        device->Connection = &Connection;
        device->LogInterval = interval;
        device->LogIntervalInSeconds = seconds;
        device->LogFilePath = Dir.filePath("MonData");
        device->LogFileName = name;
        device->MonitoringTemplateName = "Mon_Test";
        device->LogItems[liRealTime] = true;
        Host.Forms.append(device.get());
        Devices.push_back(std::move(device));
        return *Devices.back();
    }

    void Tick(int ms = 1000)
    {
        Clock.Advance(ms);
        Run.MonitoringTimerTimer();
    }

    // The device answers every logging read of its cycle with `value`.
    static void AnswerReads(TTestFamily& device, double value)
    {
        device.MonitoringValues.RealTime = { value };
        device.CycleGroupReceived[igRealTime] = true;
        while (!device.PriorityQueue.isEmpty())
            Exchange(device);
    }

    // ... and then finds its queue empty, which closes the cycle.
    static void Answer(TTestFamily& device, double value)
    {
        AnswerReads(device, value);
        Exchange(device, TOutcome::NoExchange);
    }

    // The posted record-ready messages, handed to the run as the main window does.
    void Deliver()
    {
        QCoreApplication::sendPostedEvents(&Main);
        for (const TMessage& message : Main.Received) {
            if (message.Id == WM_RECORD_READY)
                Run.HandleRecordReady(message.WParam, message.LParam);
        }
        Main.Received.clear();
    }

    QString LogPath(const QString& name, const QString& date = "20240315") const
    {
        return Dir.filePath("MonData/" + name + "." + date + ".Real-Time.txt");
    }

    QString Read(const QString& name, const QString& date = "20240315") const
    {
        QFile file(LogPath(name, date));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
    }

    QTemporaryDir Dir;
    ManualClock Clock { QDateTime(QDate(2024, 3, 15), QTime(10, 0, 30)) };
    ClockScope Scope { Clock };
    FormatSettingsOverride Formats { FormatSettings() };
    ScriptedPrompts Prompts;
    TTestMainWindow Main;
    TTestConnection Connection;
    TTestLoggingHost Host;
    std::vector<std::unique_ptr<TTestFamily>> Devices;
    TLoggingRun Run { Host };
};

TEST_F(LoggingRunTest, FirstMinuteRecordWaitsOffTheBoundaryWithoutBlocking)
{
    struct Case {
        int StartSecond;
        bool Seconds;
        int WaitMs;
    };
    for (const Case& c :
        { Case { 57, false, 8000 }, Case { 3, false, 2000 }, Case { 30, false, 0 }, Case { 57, true, 0 } }) {
        SCOPED_TRACE(c.StartSecond);
        Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0, c.StartSecond)));
        TLoggingRun run(Host);
        Host.Forms.clear();
        TTestFamily& device = AddDevice(QString("Wait %1 %2").arg(c.StartSecond).arg(c.Seconds), 1, c.Seconds);
        ASSERT_TRUE(run.OperateStartMonitor());
        EXPECT_EQ(run.AlignmentTimer().isActive(), c.WaitMs > 0);
        if (c.WaitMs == 0) {
            EXPECT_TRUE(device.MonitoringCycleOpen);
            continue;
        }
        EXPECT_EQ(run.AlignmentTimer().interval(), c.WaitMs);
        Clock.Advance(1000);
        run.MonitoringTimerTimer(); // the other ticks go on meanwhile; the device keeps waiting
        EXPECT_FALSE(device.MonitoringCycleOpen);
        Clock.Advance(c.WaitMs - 1000);
        run.AlignmentTimerTimer();
        EXPECT_TRUE(device.MonitoringCycleOpen);
        EXPECT_EQ(device.NextRecordTime.time(), QTime(10, c.StartSecond > 54 ? 1 : 0, 0));
        EXPECT_EQ(device.RecordIndex, 2);
    }
}

TEST_F(LoggingRunTest, RecordsFallDueEveryIntervalWithTheTicksJitterTolerated)
{
    Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 30)));
    TTestFamily& device = AddDevice("Minute", 1, false);
    ASSERT_TRUE(Run.OperateStartMonitor());
    EXPECT_EQ(device.RecordIndex, 2);
    // Ticks 50 ms short of each whole second: the 60 s interval is due at the tick of 59.95 s.
    Clock.Advance(950 - 1000);
    for (int round = 1; round <= 2; ++round) {
        for (int second = 1; second < 60; ++second) {
            Tick();
            ASSERT_EQ(device.RecordIndex, round + 1) << second;
        }
        Tick();
        EXPECT_EQ(device.RecordIndex, round + 2);
        EXPECT_EQ(device.NextRecordTime.time(), QTime(10, round, 0));
        // Late-closed cycles: every read of the round counted as lost.
        EXPECT_EQ(device.LostCountLastRecord, 3);
    }
}

TEST_F(LoggingRunTest, RoundClosedByTheTimerCountsItsLossesAndIsWrittenOnce)
{
    TTestFamily& a = AddDevice("A");
    TTestFamily& b = AddDevice("B");
    ASSERT_TRUE(Run.OperateStartMonitor());
    ASSERT_TRUE(a.MonitoringCycleOpen && b.MonitoringCycleOpen);

    Answer(a, 230.46);
    Deliver();
    EXPECT_TRUE(a.RecordWritten);
    EXPECT_FALSE(a.MonitoringCycleOpen);
    Exchange(b); // one of three reads answered, then the meter falls silent
    b.MonitoringValues.RealTime = { 7 };
    b.CycleGroupReceived[igRealTime] = true;

    for (int second = 1; second < 10; ++second)
        Tick();
    EXPECT_EQ(Read("B"), "<missing>"); // files are made with their first record
    Tick(); // due: b's round is closed late and written with what arrived

    EXPECT_EQ(b.LostCountLastRecord, 2);
    EXPECT_EQ(a.LostCountLastRecord, 0);
    EXPECT_EQ(Read("A"), "Time\tV\r\n2024-03-15 10:00:30\t230.46\r\nEOF\r\n");
    EXPECT_EQ(Read("B"), "Time\tV\r\n2024-03-15 10:00:30\t7\r\nEOF\r\n");
    EXPECT_EQ(a.RecordIndex, 3);
    EXPECT_EQ(b.RecordIndex, 3);
    EXPECT_TRUE(a.MonitoringCycleOpen && b.MonitoringCycleOpen);
    EXPECT_EQ(b.NextRecordTime.time(), QTime(10, 0, 40));

    // A late message for the row that has moved on writes nothing.
    Run.HandleRecordReady(2, reinterpret_cast<std::intptr_t>(static_cast<QWidget*>(&b)));
    EXPECT_EQ(Read("B"), "Time\tV\r\n2024-03-15 10:00:30\t7\r\nEOF\r\n");
}

TEST_F(LoggingRunTest, IntervalWhoseCycleCannotOpenWritesNoRowAndCountsALoss)
{
    TTestFamily& device = AddDevice("Wrong");
    TTestFamily& never = AddDevice("Never");
    never.WrongType = true; // from the start: no row, not even one dated "0000-00-00"
    ASSERT_TRUE(Run.OperateStartMonitor());
    EXPECT_FALSE(never.MonitoringCycleOpen);
    EXPECT_EQ(never.LostCountLastRecord, 3);
    Answer(device, 1);
    Deliver();

    // The meter now identifies as another type: its cycles cannot open, and the identification
    // read it asks again waits on the priority queue.
    device.WrongType = true;
    device.PriorityQueue.append(TTestFamily::IdentificationRead);
    const int summaries = Host.ErrorSummaries;
    for (int interval = 0; interval < 3; ++interval) {
        for (int second = 1; second <= 10; ++second)
            Tick();
        EXPECT_FALSE(device.MonitoringCycleOpen);
        EXPECT_EQ(device.LostCountLastRecord, 3) << "the interval counts as lost";
        EXPECT_EQ(device.PriorityQueue, QStringList { TTestFamily::IdentificationRead });
    }
    EXPECT_GT(Host.ErrorSummaries, summaries);
    EXPECT_EQ(Read("Wrong"), "Time\tV\r\n2024-03-15 10:00:30\t1\r\nEOF\r\n") << "no record repeated";
    EXPECT_EQ(Read("Never"), "<missing>");

    // Identified again: its cycles open and are written where the rows stand now.
    EXPECT_EQ(Exchange(device), "01,03,F0,00,00,09");
    device.WrongType = false;
    for (int second = 1; second <= 10; ++second)
        Tick();
    ASSERT_TRUE(device.MonitoringCycleOpen);
    Answer(device, 2);
    Deliver();
    EXPECT_EQ(device.LostCountLastRecord, 0);
    EXPECT_EQ(Read("Wrong"), "Time\tV\r\n2024-03-15 10:00:30\t1\r\n2024-03-15 10:01:10\t2\r\nEOF\r\n");

    // A cycle closed late keeps an identification read that waits behind its reads.
    for (int second = 1; second <= 10; ++second)
        Tick();
    ASSERT_EQ(device.PriorityQueue.size(), 3);
    device.PriorityQueue.append(TTestFamily::IdentificationRead);
    for (int second = 1; second <= 10; ++second)
        Tick();
    EXPECT_EQ(device.LostCountLastRecord, 3);
    EXPECT_EQ(device.PriorityQueue.first(), TTestFamily::IdentificationRead);
    EXPECT_EQ(device.PriorityQueue.size(), 4);
}

TEST_F(LoggingRunTest, SecondSpectrumFilesOpenWhenTheFirmwareThatNeedsThemBecomesKnown)
{
    TTestFamily& device = AddDevice("Spectrum");
    device.LogItems[liHarmonics] = true; // the firmware is not known yet: no second block
    ASSERT_TRUE(Run.OperateStartMonitor());
    Answer(device, 1);
    Deliver();
    const QString vhs32 = Dir.filePath("MonData/Spectrum.20240315.VHS32.txt");
    EXPECT_TRUE(QFile::exists(Dir.filePath("MonData/Spectrum.20240315.VHS.txt")));
    EXPECT_FALSE(QFile::exists(vhs32));

    // Identified: the family's next cycle reads the second blocks too, and their rows have files.
    device.LogItems[liHarmonics32] = true;
    for (int second = 1; second <= 10; ++second)
        Tick();
    device.MonitoringValues.VoltageHarmonics32 = { 0.5, 1.25 };
    device.CycleGroupReceived[igVhs32] = true;
    Answer(device, 2);
    Deliver();
    QFile file(vhs32);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "Time\tV\r\n2024-03-15 10:00:40\t0.5\t1.25\r\nEOF\r\n");
    EXPECT_TRUE(QFile::exists(Dir.filePath("MonData/Spectrum.20240315.IHS32.txt")));
    EXPECT_EQ(Read("Spectrum"), "Time\tV\r\n2024-03-15 10:00:30\t1\r\n2024-03-15 10:00:40\t2\r\nEOF\r\n");

    // A template that cannot be read stops logging as a rollover would.
    Run.StopDataLogging();
    TTestFamily& other = AddDevice("Other");
    Host.Forms = { &other };
    ASSERT_TRUE(Run.OperateStartMonitor());
    ASSERT_TRUE(QFile::remove(Dir.filePath("TMPL/Mon_Test.THD.txtt")));
    other.LogItems[liThd] = true;
    Prompts.Answer(PromptAnswer::Ok);
    for (int second = 1; second <= 10; ++second)
        Tick();
    EXPECT_FALSE(Run.LoggingRunning());
    ASSERT_EQ(Prompts.Asked().size(), 1);
    EXPECT_TRUE(Prompts.Asked()[0].Text.startsWith("Failed to open the template - \n"));
    EXPECT_TRUE(Prompts.Asked()[0].Text.contains("Mon_Test.THD.txtt"));
}

TEST_F(LoggingRunTest, OneDayFilesRollOverAtTheFirstRecordAfterMidnight)
{
    Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(23, 59, 40)));
    TTestFamily& device = AddDevice("Daily");
    device.LogDurationLimited = true;
    device.LogDuration = 2; // one day
    ASSERT_TRUE(Run.OperateStartMonitor());
    Answer(device, 1);
    Deliver();
    for (int second = 1; second <= 10; ++second)
        Tick();
    AnswerReads(device, 2); // its end not noticed before midnight
    for (int second = 1; second <= 10; ++second)
        Tick();
    Answer(device, 3);
    Deliver();

    // The round that ended at the midnight tick goes into the old file, the new round into the new.
    EXPECT_EQ(Read("Daily"), "Time\tV\r\n2024-03-15 23:59:40\t1\r\n2024-03-15 23:59:50\t2\r\nEOF\r\n");
    EXPECT_EQ(Read("Daily", "20240316"), "Time\tV\r\n2024-03-16\t3\r\nEOF\r\n");
    EXPECT_EQ(device.RecordIndex, 2);
    EXPECT_EQ(device.LogFileDateText, "20240316");
    EXPECT_EQ(device.LogElapsedSeconds, 10);
}

TEST_F(LoggingRunTest, RecordReadyForAClosedDeviceIsIgnored)
{
    AddDevice("Gone");
    TTestFamily& kept = AddDevice("Kept");
    ASSERT_TRUE(Run.OperateStartMonitor());

    Answer(*Devices[0], 1);
    Answer(kept, 2);
    // The first device's window is closed before its message is handled.
    Host.Forms.removeFirst();
    Devices.erase(Devices.begin());
    QWidget stranger;
    Run.HandleRecordReady(2, reinterpret_cast<std::intptr_t>(&stranger));
    Run.HandleRecordReady(2, 0);
    Deliver();

    EXPECT_EQ(Read("Gone"), "<missing>");
    EXPECT_EQ(Read("Kept"), "Time\tV\r\n2024-03-15 10:00:30\t2\r\nEOF\r\n");
    for (int second = 1; second <= 10; ++second)
        Tick();
    EXPECT_EQ(kept.RecordIndex, 3);

    // Stopped: messages are ignored.
    Answer(kept, 3);
    Run.StopDataLogging();
    Deliver();
    EXPECT_EQ(Read("Kept"), "Time\tV\r\n2024-03-15 10:00:30\t2\r\nEOF\r\n");
}

TEST_F(LoggingRunTest, ClockCorrectionIsAskedOncePerMorningWindow)
{
    Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(3, 29, 58)));
    TTestFamily& logged = AddDevice("Clock");
    TTestFamily& idle = AddDevice("Idle");
    idle.LoggingEnabled = false;
    ASSERT_TRUE(Run.OperateStartMonitor());
    Tick();
    EXPECT_FALSE(logged.ClockSyncPending || idle.ClockSyncPending);
    Tick(); // 03:30:00
    EXPECT_TRUE(logged.ClockSyncPending && idle.ClockSyncPending);

    logged.ClockSyncPending = idle.ClockSyncPending = false;
    for (int second = 0; second < 30; ++second)
        Tick();
    Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(3, 59, 59)));
    Tick();
    EXPECT_FALSE(logged.ClockSyncPending || idle.ClockSyncPending);

    // The next morning's window gives it again, also to a run started inside the window.
    Run.StopDataLogging();
    Clock.SetNow(QDateTime(QDate(2024, 3, 16), QTime(3, 45)));
    Host.Auto = false;
    ASSERT_TRUE(Run.OperateStartMonitor());
    EXPECT_FALSE(logged.ClockSyncPending);
    Host.Auto = true;
    Tick();
    EXPECT_TRUE(logged.ClockSyncPending && idle.ClockSyncPending);
    logged.ClockSyncPending = false;
    Run.StopDataLogging();
    Tick(); // logging off: nothing
    ASSERT_TRUE(Run.OperateStartMonitor());
    EXPECT_FALSE(logged.ClockSyncPending);
}

TEST_F(LoggingRunTest, RecordThatCannotBeWrittenIsALogFailureAndTheOthersAreStillWritten)
{
    TTestFamily& broken = AddDevice("Broken");
    TTestFamily& fine = AddDevice("Fine");
    ASSERT_TRUE(Run.OperateStartMonitor());
    QFile::remove(LogPath("Broken"));
    ASSERT_TRUE(QDir().mkpath(LogPath("Broken"))); // the log file cannot be opened

    // Every read answered, but neither cycle noticed its end before the next record fell due: both
    // are closed and written by the same tick, the broken device first.
    AnswerReads(broken, 1);
    AnswerReads(fine, 2);
    for (int second = 1; second <= 10; ++second)
        Tick();

    EXPECT_FALSE(broken.RecordWritten);
    EXPECT_EQ(broken.LostCountLastRecord, 1);
    EXPECT_EQ(fine.LostCountLastRecord, 0);
    EXPECT_GE(Host.ErrorSummaries, 1);
    EXPECT_EQ(Read("Fine"), "Time\tV\r\n2024-03-15 10:00:30\t2\r\nEOF\r\n");

    // Once the file can be written, the kept record goes out with the next one.
    ASSERT_TRUE(QDir().rmdir(LogPath("Broken")));
    Answer(broken, 3);
    Deliver();
    EXPECT_TRUE(broken.RecordWritten);
    EXPECT_EQ(broken.LostCountLastRecord, 0);
    EXPECT_EQ(Read("Broken"), "Time\tV\r\n2024-03-15 10:00:30\t1\r\n2024-03-15 10:00:40\t3\r\nEOF\r\n");
}

TEST_F(LoggingRunTest, StopEndsTheRoundsAndClosesTheFiles)
{
    Host.NoRefresh = true;
    TTestFamily& device = AddDevice("Stop");
    ASSERT_TRUE(Run.OperateStartMonitor());
    EXPECT_TRUE(Run.LoggingRunning());
    EXPECT_TRUE(Run.MonitoringTimer().isActive());
    device.CommandQueue << "01,03,10,00,00,1D";
    QFile::remove(LogPath("Stop"));
    ASSERT_TRUE(QDir().mkpath(LogPath("Stop")));
    Answer(device, 5);
    Deliver(); // cannot be saved yet: kept
    ASSERT_TRUE(QDir().rmdir(LogPath("Stop")));

    Run.StopDataLogging();
    EXPECT_FALSE(Run.LoggingRunning());
    EXPECT_FALSE(Run.MonitoringTimer().isActive());
    EXPECT_EQ(Host.StateChanges, (QList<bool> { true, false }));
    EXPECT_FALSE(device.MonitoringCycleOpen);
    EXPECT_EQ(device.LostCountLastRecord, 0);
    EXPECT_TRUE(device.CommandQueue.isEmpty());
    EXPECT_EQ(Run.DeviceLogOf(&device), nullptr);
    EXPECT_EQ(Read("Stop"), "Time\tV\r\n2024-03-15 10:00:30\t5\r\nEOF\r\n");
    EXPECT_TRUE(Prompts.Asked().isEmpty());
}

TEST_F(LoggingRunTest, StartIsRefusedBeforeAnythingIsOpened)
{
    AddDevice("Refused");
    Host.Capacity = false;
    EXPECT_FALSE(Run.OperateStartMonitor());
    Host.Capacity = true;
    Host.Parameters = false;
    Prompts.Answer(PromptAnswer::No);
    EXPECT_FALSE(Run.OperateStartMonitor());
    ASSERT_EQ(Prompts.Asked().size(), 1);
    EXPECT_EQ(Prompts.Asked()[0].Text, "Are you sure you want to start data logging?");
    EXPECT_EQ(Read("Refused"), "<missing>");

    Devices[0]->MonitoringTemplateName = "Mon_Missing";
    Prompts.Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Run.OperateStartMonitor());
    EXPECT_FALSE(Run.LoggingRunning());
    ASSERT_EQ(Prompts.Asked().size(), 3);
    EXPECT_TRUE(Prompts.Asked()[2].Text.startsWith("Failed to open the template - \n"));
    EXPECT_EQ(Prompts.Asked()[2].Caption, "Error");
    EXPECT_TRUE(Host.StateChanges.isEmpty());
}

TEST_F(LoggingRunTest, StartShowsEveryDeviceWindowsFirstReadingPage)
{
    auto device = std::make_unique<TTestFamily>(0, DeviceWindowClassOf<TTestPagedWindow>());
    device->FormCreate();
    Host.Forms.append(device.get()); // not logged: its window turns all the same
    auto* window = dynamic_cast<TTestPagedWindow*>(device->DeviceWindow->Widget());
    ASSERT_NE(window, nullptr);
    window->PageControlIndex->setCurrentWidget(window->TabSheetParaSet);
    window->TreeViewData->setCurrentItem(window->TreeViewData->topLevelItem(1)); // Demand

    ASSERT_TRUE(Run.OperateStartMonitor());
    EXPECT_EQ(window->PageControlIndex->currentWidget(), window->TabSheetDataView);
    ASSERT_NE(window->TreeViewData->currentItem(), nullptr);
    EXPECT_EQ(window->TreeViewData->currentItem()->text(0), "Metering");
    Run.StopDataLogging();
    Host.Forms.clear();
}

TEST(ErrorSummaryTest, ComAndLogFailuresWhileAConnectionRuns)
{
    EXPECT_EQ(ErrorSummaryText({ 2, 0, 2, 0 }, true), "Com Failure= 0, Log Failure= 0");
    EXPECT_FALSE(ErrorSummaryAlarm({ 2, 0, 2, 0 }));
    EXPECT_EQ(ErrorSummaryText({ 1, 1, 2, 3 }, true), "Com Failure= 1, Log Failure= 3");
    EXPECT_TRUE(ErrorSummaryAlarm({ 1, 0, 2, 1 }));
    EXPECT_TRUE(ErrorSummaryAlarm({ 1, 1, 2, 0 }));
    EXPECT_EQ(ErrorSummaryText({ 1, 1, 2, 3 }, false), "");
}

} // namespace
