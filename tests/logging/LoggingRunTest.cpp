#include "LoggingRun.h"

#include "WorkbookDump.h"

#include "FileSizeLimit.h"

#include "TestFamilyFixture.h"

#include "Clock.h"
#include "FormatSettings.h"
#include "Prompts.h"
#include "Workbook.h"
#include "WorkbookJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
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
    QStringList WriteFailures;
    void ReportLogWriteFailure(const QString& text) override { WriteFailures.append(text); }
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
        // The summary log's templates: the parts' header line, and a workbook of four sheets.
        for (const QString part : { "EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P" }) {
            for (const char* ext : { ".txtt", ".csvt" }) {
                QFile file(Dir.filePath("TMPL/Mon_Device." + part + ext));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("Time\r\n");
            }
        }
        Workbook summary;
        ASSERT_TRUE(summary.WriteText(1, 1, 1, "Time"));
        ASSERT_TRUE(summary.SaveAs(Dir.filePath("TMPL/Mon_Device.xlt")));
        Workbook device;
        ASSERT_TRUE(device.RenameSheet(1, ItemGroupName(0)));
        for (int group = 1; group < ItemGroupCount; ++group)
            ASSERT_TRUE(device.AddSheet(ItemGroupName(group)));
        ASSERT_TRUE(device.SaveAs(Dir.filePath("TMPL/Mon_Test.xlt")));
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

// Prompts that note, for each message, whether logging ran and its timer ticked while it waited.
class LoggingWatchingPrompts : public ScriptedPrompts {
public:
    explicit LoggingWatchingPrompts(const TLoggingRun& run)
        : Run(run)
    {
    }
    QList<bool> RunningWhenAsked;

protected:
    PromptAnswer DoMessage(PromptIcon icon, const QString& caption, const QString& text, PromptButtons buttons,
        PromptAnswer defaultButton) override
    {
        RunningWhenAsked.append(Run.LoggingRunning() && Run.MonitoringTimer().isActive());
        return ScriptedPrompts::DoMessage(icon, caption, text, buttons, defaultButton);
    }

private:
    const TLoggingRun& Run;
};

// A person who starts logging with workbook devices is warned once, while logging already runs,
// against opening the workbooks by double click; text logs and an unattended start get no warning.
TEST_F(LoggingRunTest, WorkbookDevicesAreWarnedOfOnceAPersonStarts)
{
    TTestFamily& first = AddDevice("First");
    TTestFamily& second = AddDevice("Second");
    const struct {
        int Format;
        bool Unattended;
        int Warnings;
    } cases[] = { { lfWorkbook, false, 1 }, { lfWorkbook, true, 0 }, { lfText, false, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Format * 10 + c.Unattended);
        first.LogFileFormat = second.LogFileFormat = c.Format;
        Host.Parameters = c.Unattended;
        LoggingWatchingPrompts asked(Run);
        asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
        if (!c.Unattended)
            asked.Answer(PromptAnswer::Yes);
        if (c.Warnings)
            asked.Answer(PromptAnswer::Ok);
        ASSERT_TRUE(Run.OperateStartMonitor());
        QList<AskedQuestion> warnings;
        for (const AskedQuestion& q : asked.Asked())
            if (q.Caption == "Warning")
                warnings.append(q);
        ASSERT_EQ(warnings.size(), c.Warnings);
        if (c.Warnings) {
            EXPECT_EQ(warnings[0].Icon, PromptIcon::Warning);
            EXPECT_TRUE(warnings[0].Text.startsWith("Attention: Never double click any EXCEL files (including data "
                                                    "log files) on your computer when data logging is active"));
            EXPECT_TRUE(asked.RunningWhenAsked.last()) << "the warning waits while logging runs";
        }
        Run.StopDataLogging();
    }
}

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
    Run.HandleRecordReady(2, reinterpret_cast<std::intptr_t>(static_cast<const QObject*>(&b)));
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

// A meter logged before it has told who it is: no cycle reads it with a map it may not have, and every
// row stands under the heading of the map it was read with.
TEST_F(LoggingRunTest, NoCycleBeforeTheMeterIsKnownAndAChangedMapStartsANewSet)
{
    for (int group = 0; group < ItemGroupCount; ++group) {
        QFile file(Dir.filePath("TMPL/Mon_Test9." + ItemGroupName(group) + ".txtt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Time\tV\tW\r\n");
    }
    TTestFamily& device = AddDevice("Map");
    TTestFamily& silent = AddDevice("Silent");
    for (TTestFamily* meter : { &device, &silent }) {
        meter->IdentificationText.clear();
        meter->MonitoringValues.RealTime = { 0 };
    }
    ASSERT_TRUE(Run.OperateStartMonitor());
    Tick();
    EXPECT_FALSE(device.MonitoringCycleOpen);
    EXPECT_TRUE(device.PriorityQueue.isEmpty());
    EXPECT_EQ(device.LostCountLastRecord, 0) << "not a failure while the interval lasts";

    // It answers within the interval, with the newer map: its cycle opens at once, into a set made
    // from that map's templates.
    device.IdentificationText = "TEST9";
    device.MonitoringTemplateName = "Mon_Test9";
    device.MonitoringValues.RealTime = { 0, 0 };
    Tick();
    ASSERT_TRUE(device.MonitoringCycleOpen);
    EXPECT_EQ(device.NextRecordTime.time(), QTime(10, 0, 30));
    device.MonitoringValues.RealTime = { 1, 2 };
    device.CycleGroupReceived[igRealTime] = true;
    while (!device.PriorityQueue.isEmpty())
        Exchange(device);
    Exchange(device, TOutcome::NoExchange);
    Deliver();
    EXPECT_EQ(Read("Map"), "Time\tV\tW\r\n2024-03-15 10:00:30\t1\t2\r\nEOF\r\n");

    // The one that never answers: each interval counts as lost, and no file is made.
    for (int second = 3; second <= 10; ++second)
        Tick();
    EXPECT_FALSE(silent.MonitoringCycleOpen);
    EXPECT_EQ(silent.LostCountLastRecord, 3);
    EXPECT_EQ(Read("Silent"), "<missing>");

    // The meter goes back to the older map while a cycle is open: that interval keeps its row under the
    // newer heading, without the values read with the older map (counted lost), and the next cycle starts a
    // new set under the older one.
    ASSERT_TRUE(device.MonitoringCycleOpen);
    device.MonitoringTemplateName = "Mon_Test";
    device.MonitoringValues.RealTime = { 5 };
    Answer(device, 5);
    Deliver();
    EXPECT_GT(device.LostCountLastRecord, 0);
    EXPECT_EQ(Read("Map"), "Time\tV\tW\r\n2024-03-15 10:00:30\t1\t2\r\n2024-03-15 10:00:40\t\t\r\nEOF\r\n");
    for (int second = 1; second <= 10; ++second)
        Tick();
    ASSERT_TRUE(device.MonitoringCycleOpen);
    Answer(device, 6);
    Deliver();
    QFile second(Dir.filePath("MonData/Map.20240315.2.Real-Time.txt"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), "Time\tV\r\n2024-03-15 10:00:50\t6\r\nEOF\r\n");
    EXPECT_EQ(device.LostCountLastRecord, 0);
}

// An outage, then the meter asked again who it is: every interval from the first row to the last has
// exactly one row, on the interval's grid (also the first one after the renewed identification, whose
// cycle opens in the middle of its interval), and the empty rows are the lost data.
TEST_F(LoggingRunTest, AnOutageAndItsRenewedIdentificationGiveEveryIntervalOneRowOnItsGrid)
{
    for (const int format : { int(lfText), int(lfCsv), int(lfWorkbook) }) {
        SCOPED_TRACE(format);
        QDir(Dir.filePath("MonData")).removeRecursively();
        QDir(Dir.path()).mkpath("MonData");
        Devices.clear();
        Host.Forms.clear();
        Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 30)));
        QFile csvTemplate(Dir.filePath("TMPL/Mon_Test.Real-Time.csvt"));
        ASSERT_TRUE(csvTemplate.open(QIODevice::WriteOnly));
        csvTemplate.write("Time,V\r\n");
        csvTemplate.close();
        TTestFamily& device = AddDevice("Outage");
        device.LogFileFormat = format;
        device.LoggingReads = { device.LoggingReads.first() };
        ASSERT_TRUE(Run.OperateStartMonitor());
        Answer(device, 1);
        Deliver();
        const int lostBefore = device.LostCount;
        const auto interval = [&] {
            for (int second = 1; second <= 10; ++second)
                Tick();
        };
        // Silent for two intervals: their cycles close late, empty.
        interval();
        interval();
        // Then asked again who it is, still silent for three intervals.
        device.MeterMayHaveChanged();
        device.PriorityQueue.append(TTestFamily::IdentificationRead);
        for (int n = 0; n < 3; ++n) {
            interval();
            EXPECT_FALSE(device.MonitoringCycleOpen);
        }
        // It answers 3 s into an interval: that interval's cycle opens at once, stamped on the grid.
        Tick();
        Tick();
        Tick();
        EXPECT_EQ(Exchange(device), "01,03,F0,00,00,09");
        Exchange(device, TOutcome::NoExchange);
        ASSERT_FALSE(device.RenewingIdentity());
        Tick();
        ASSERT_TRUE(device.MonitoringCycleOpen);
        Answer(device, 2);
        Deliver();
        for (int second = 5; second <= 10; ++second)
            Tick();
        Answer(device, 3);
        Deliver();
        Run.StopDataLogging();
        TWorkbookMerger::Instance().WaitIdle();

        QStringList rows;
        if (format == lfWorkbook) {
            Workbook book;
            ASSERT_TRUE(book.Open(Dir.filePath("MonData/Outage.20240315.xls"))) << book.LastError().toStdString();
            const int sheet = book.SheetIndex("Real-Time");
            ASSERT_GT(sheet, 0);
            for (int row = 2; row <= book.UsedRowCount(sheet); ++row) {
                WorkbookCell time, value;
                book.ReadCell(sheet, row, 1, &time);
                book.ReadCell(sheet, row, 2, &value);
                rows << time.Text + "|" + (value.IsBlank() ? QString() : QString::number(value.Number));
            }
        } else {
            const QString ext = format == lfCsv ? ".csv" : ".txt";
            QFile file(Dir.filePath("MonData/Outage.20240315.Real-Time" + ext));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            rows = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts).mid(1);
            rows.replaceInStrings(format == lfCsv ? "," : "\t", "|");
        }
        rows.replaceInStrings(QRegularExpression("^EOF$"), "EOF|");
        const QStringList expected = { "2024-03-15 10:00:30|1", "2024-03-15 10:00:40|", "2024-03-15 10:00:50|",
            "2024-03-15 10:01:00|", "2024-03-15 10:01:10|", "2024-03-15 10:01:20|2", "2024-03-15 10:01:30|3", "EOF|" };
        EXPECT_EQ(rows, expected) << rows.join(' ').toStdString();
        EXPECT_EQ(device.LostCount - lostBefore, 4) << "the empty rows are the lost data";
    }
}

// Logging start makes a missing log folder; one it cannot make is told and counted as a logging
// failure, and the device keeps its folder rather than being moved elsewhere.
TEST_F(LoggingRunTest, StartMakesAMissingFolderAndTellsOfOneItCannotMake)
{
    TTestFamily& made = AddDevice("Made");
    made.LogFilePath = Dir.filePath("new/day");
    TTestFamily& blocked = AddDevice("Blocked");
    QFile file(Dir.filePath("file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    blocked.LogFilePath = Dir.filePath("file/logs");
    Prompts.Answer(PromptAnswer::Ok);
    ASSERT_TRUE(Run.OperateStartMonitor());
    EXPECT_TRUE(QFileInfo(Dir.filePath("new/day")).isDir());
    ASSERT_EQ(Prompts.Asked().size(), 1);
    EXPECT_TRUE(Prompts.Asked()[0].Text.contains("cannot be created")) << Prompts.Asked()[0].Text.toStdString();
    EXPECT_GT(blocked.LostCountLastRecord, 0);
    EXPECT_EQ(blocked.LogFilePath, Dir.filePath("file/logs"));
    EXPECT_TRUE(Run.LoggingRunning());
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

    // Identified: the family's next cycle reads the second blocks too, and their rows have files. The
    // identification sizes the blocks' values, as a family does.
    device.LogItems[liHarmonics32] = true;
    device.MonitoringValues.VoltageHarmonics32 = { 0, 0 };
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

    // A group whose template cannot be read is left out, told once without a box; the device's other
    // groups and the other devices go on.
    Run.StopDataLogging();
    TTestFamily& other = AddDevice("Other");
    TTestFamily& third = AddDevice("Third");
    Host.Forms = { &other, &third };
    ASSERT_TRUE(Run.OperateStartMonitor());
    ASSERT_TRUE(QFile::remove(Dir.filePath("TMPL/Mon_Test.THD.txtt")));
    other.LogItems[liThd] = true;
    Host.WriteFailures.clear();
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (int second = 1; cycle > 0 && second <= 10; ++second)
            Tick();
        Answer(other, 7 + cycle);
        Answer(third, 17 + cycle);
        Deliver();
    }
    EXPECT_TRUE(Run.LoggingRunning());
    EXPECT_TRUE(Prompts.Asked().isEmpty());
    ASSERT_EQ(Host.WriteFailures.size(), 1);
    EXPECT_TRUE(Host.WriteFailures[0].contains("Mon_Test.THD.txtt"));
    EXPECT_TRUE(Host.WriteFailures[0].contains("\"THD\" of \"Other\" is not logged"));
    EXPECT_FALSE(QFile::exists(Dir.filePath("MonData/Other.20240315.THD.txt")));
    EXPECT_TRUE(Read("Other").contains("\t9\r\n")) << Read("Other").toStdString();
    EXPECT_TRUE(Read("Third").contains("\t19\r\n")) << Read("Third").toStdString();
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

// A full disk (the process's file size limit, which holds for root too, keeps the log file from growing):
// told once per run of failures, naming the file and the reason, while every failed record is counted.
TEST_F(LoggingRunTest, AFullDiskIsToldOnceNamingTheFileAndTheReason)
{
    TTestFamily& device = AddDevice("Full");
    ASSERT_TRUE(Run.OperateStartMonitor());
    const auto record = [&](double value) {
        Answer(device, value);
        Deliver();
        const bool written = device.RecordWritten;
        for (int second = 1; second <= 10; ++second)
            Tick();
        return written;
    };
    ASSERT_TRUE(record(1));
    {
        TFileSizeLimit full(QFileInfo(LogPath("Full")).size());
        ASSERT_TRUE(full.Active);
        const int summaries = Host.ErrorSummaries;
        for (int value = 2; value <= 4; ++value) {
            EXPECT_FALSE(record(value));
            EXPECT_GE(device.LostCountLastRecord, 1);
        }
        EXPECT_GE(Host.ErrorSummaries, summaries + 3);
    }
    ASSERT_EQ(Host.WriteFailures.size(), 1);
    EXPECT_TRUE(Host.WriteFailures.first().contains(QDir::toNativeSeparators(LogPath("Full")) + ": "))
        << Host.WriteFailures.first().toStdString();
    EXPECT_TRUE(Host.WriteFailures.first().contains("the disk is full")) << Host.WriteFailures.first().toStdString();

    // Room again: the kept rows go out with the next one; the next failure is told again.
    EXPECT_TRUE(record(5));
    EXPECT_EQ(Read("Full").count("\r\n"), 1 + 5 + 1); // header, five rows, "EOF"
    {
        TFileSizeLimit full(QFileInfo(LogPath("Full")).size());
        EXPECT_FALSE(record(6));
    }
    EXPECT_EQ(Host.WriteFailures.size(), 2);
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
    // Meters answering as another type are named once there are any.
    EXPECT_EQ(ErrorSummaryText({ 1, 0, 2, 2, 1 }, true), "Com Failure= 0, Log Failure= 2, Not identified= 1");
    EXPECT_TRUE(ErrorSummaryAlarm({ 1, 0, 2, 0, 1 }));
}

// Summed devices: a Quorva K's energy and demand arrays.
class SummaryLogTest : public LoggingRunTest {
protected:
    TTestFamily& AddSummed(const QString& name, bool energy, bool demand)
    {
        TTestFamily& device = AddDevice(name);
        device.MonitoringTemplateName = "Mon_QuorvaK";
        device.LogItems[liRealTime] = false;
        device.LogItems[liEnergy] = energy;
        device.LogItems[liDemand] = demand;
        return device;
    }

    // The device's cycle is answered: energy imported, exported and total, and the active demand.
    void Cycle(TTestFamily& device, double imp, double exp, double total, double demand, bool energyArrived = true)
    {
        device.MonitoringValues.Energy = { imp, exp, 0, 0, 0, total };
        device.MonitoringValues.Demand = { demand, 0, 0 };
        device.CycleGroupReceived[igEnergy] = energyArrived && device.LogItems[liEnergy];
        device.CycleGroupReceived[igDemand] = device.LogItems[liDemand];
        while (!device.PriorityQueue.isEmpty())
            Exchange(device);
        Exchange(device, TOutcome::NoExchange);
    }

    // Three cycles of A (energy and demand) and B (energy only, "B,1"), B's energy lost in the second; C
    // logs into another folder and is not summed. lastInterval: the clock goes on to the next cycle, else
    // it stops the moment the third row is written.
    void LogThreeCycles(bool lastInterval = true)
    {
        for (int n = 1; n <= 3; ++n) {
            Cycle(*A, 10 * n, 1, 11 * n, 5);
            Cycle(*B, 100, 2, 102, 0, n != 2);
            Cycle(*C, 1000, 0, 1000, 9);
            Deliver();
            for (int s = 0; s < 10 && (n < 3 || lastInterval); ++s)
                Tick();
        }
    }

    void Setup(int format)
    {
        for (int group = 0; group < ItemGroupCount; ++group) {
            for (const char* ext : { ".txtt", ".csvt" }) {
                QFile file(Dir.filePath("TMPL/Mon_QuorvaK." + ItemGroupName(group) + ext));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("Time\r\n");
            }
        }
        QFile::copy(Dir.filePath("TMPL/Mon_Test.xlt"), Dir.filePath("TMPL/Mon_QuorvaK.xlt"));
        Host.Options.MonSumEnabled = true;
        A = &AddSummed("A", true, true);
        B = &AddSummed("B,1", true, false);
        C = &AddSummed("C", true, true);
        QDir(Dir.path()).mkpath("Other");
        C->LogFilePath = Dir.filePath("Other");
        for (TTestFamily* device : { A, B, C })
            device->LogFileFormat = format;
    }

    QStringList Lines(const QString& file) const
    {
        QFile f(Dir.filePath("MonData/" + file));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts)
                                           : QStringList { "<missing>" };
    }

    TTestFamily* A = nullptr;
    TTestFamily* B = nullptr;
    TTestFamily* C = nullptr;
};

TEST_F(SummaryLogTest, TextAndCsvPartsSumTheDevicesAndContinueOnTheSameDay)
{
    for (const int format : { int(lfText), int(lfCsv) }) {
        SCOPED_TRACE(format);
        QDir(Dir.filePath("MonData")).removeRecursively();
        QDir(Dir.path()).mkpath("MonData");
        Devices.clear();
        Host.Forms.clear();
        Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 30)));
        Setup(format);
        const QString ext = format == lfCsv ? ".csv" : ".txt";
        const QString sep = format == lfCsv ? "," : "\t";
        const QString bName = format == lfCsv ? "\"B,1\"" : "B,1";
        ASSERT_TRUE(Run.OperateStartMonitor());
        EXPECT_TRUE(A->InSummaryLog && B->InSummaryLog);
        EXPECT_FALSE(C->InSummaryLog) << "another folder";
        LogThreeCycles();
        Run.StopDataLogging();

        const QString header = "Time" + sep + "A" + sep + bName + sep + "Sum";
        const QStringList times = { "2024-03-15 10:00:30", "2024-03-15 10:00:40", "2024-03-15 10:00:50" };
        EXPECT_EQ(Lines("20240315.EP_IMP" + ext),
            QStringList({ header, times[0] + sep + "10" + sep + "100" + sep + "110", times[1] + sep + "20" + sep + sep,
                times[2] + sep + "30" + sep + "100" + sep + "130", "EOF" }));
        EXPECT_EQ(Lines("20240315.EP_TOTAL" + ext).value(3), times[2] + sep + "33" + sep + "102" + sep + "135");
        // B logs no demand: 0, and the sum is A's demand, also when B's energy was lost.
        EXPECT_EQ(Lines("20240315.DMD_P" + ext).value(2), times[1] + sep + "5" + sep + "0" + sep + "5");

        // Restarted the same day without "EOF": the log is continued, the header rebuilt, the mark gone.
        Host.Options.AppendEOFLine = false;
        B->LogFileName = "B2";
        ASSERT_TRUE(Run.OperateStartMonitor());
        Cycle(*A, 40, 1, 44, 6);
        Cycle(*B, 100, 2, 102, 0);
        Deliver();
        for (int s = 0; s < 10; ++s)
            Tick();
        Run.StopDataLogging();
        const QStringList imp = Lines("20240315.EP_IMP" + ext);
        ASSERT_EQ(imp.size(), 5) << imp.join(" | ").toStdString();
        EXPECT_EQ(imp[0], "Time" + sep + "A" + sep + "B2" + sep + "Sum");
        EXPECT_TRUE(imp[4].endsWith(sep + "40" + sep + "100" + sep + "140")) << imp[4].toStdString();
        EXPECT_FALSE(QFile::exists(Dir.filePath("MonData/20240315.2.EP_IMP" + ext)));
        Host.Options.AppendEOFLine = true;
    }
}

// Another map answers a member's cycle (its energies come in another width): its row keeps no value of either
// map, and its summary cell holds what its row holds, not what the member's arrays hold now.
TEST_F(SummaryLogTest, AMemberWhoseMapChangedInItsCycleGivesTheSummaryWhatItsRowHolds)
{
    Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 30)));
    Setup(lfText);
    ASSERT_TRUE(Run.OperateStartMonitor());
    Cycle(*A, 10, 1, 11, 5);
    Cycle(*B, 100, 2, 102, 0);
    Deliver();
    for (int s = 0; s < 10; ++s)
        Tick();
    A->MonitoringValues.Energy = { 20, 1, 0, 0, 0, 22, 0 };
    A->CycleGroupReceived[igEnergy] = true;
    A->CycleGroupReceived[igDemand] = true;
    while (!A->PriorityQueue.isEmpty())
        Exchange(*A);
    Exchange(*A, TOutcome::NoExchange);
    Cycle(*B, 100, 2, 102, 0);
    Deliver();
    for (int s = 0; s < 10; ++s)
        Tick();
    Run.StopDataLogging();
    EXPECT_EQ(Lines("A.20240315.Energy.txt").value(2), "2024-03-15 10:00:40\t\t\t\t\t\t");
    EXPECT_EQ(Lines("20240315.EP_IMP.txt").value(2), "2024-03-15 10:00:40\t\t100\t");
    EXPECT_EQ(Lines("20240315.DMD_P.txt").value(2), "2024-03-15 10:00:40\t5\t0\t5");
}

TEST_F(SummaryLogTest, AWorkbookHoldsAPartPerSheetAsNumbers)
{
    Setup(lfWorkbook);
    ASSERT_TRUE(Run.OperateStartMonitor());
    LogThreeCycles();
    Run.StopDataLogging();
    const QString path = Dir.filePath("MonData/20240315.xls");
    Workbook book;
    ASSERT_TRUE(book.Open(path)) << book.LastError().toStdString();
    const QStringList dump = WorkbookModelDump(book);
    EXPECT_EQ(FreexlDump(path), dump);
    const QString all = dump.join('|');
    EXPECT_TRUE(all.startsWith("== Sheet1|1,1:T:Time|1,2:T:A|1,3:T:B,1|1,4:T:Sum|2,1:T:2024-03-15 10:00:30|2,2:N:10|"
                               "2,3:N:100|2,4:N:110|3,1:T:2024-03-15 10:00:40|3,2:N:20|4,1:T:2024-03-15 10:00:50|"
                               "4,2:N:30|4,3:N:100|4,4:N:130|5,1:T:EOF|== "))
        << all.left(400).toStdString();
    EXPECT_TRUE(all.contains("2,1:T:2024-03-15 10:00:30|2,2:N:5|2,3:N:0|2,4:N:5")) << "DMD_P";
}

// A kill mid-run, the moment a row is written: the folder as the disk then holds it, taken up by a restart
// the same day.
TEST_F(SummaryLogTest, AWorkbookKilledMidRunKeepsEveryRowOnRestart)
{
    Setup(lfWorkbook);
    ASSERT_TRUE(Run.OperateStartMonitor());
    LogThreeCycles(false);
    const QDir data(Dir.filePath("MonData"));
    ASSERT_TRUE(QDir(Dir.path()).mkpath("Killed"));
    // Taken while merges run: a workbook's journals before it, since one that goes meanwhile is in the
    // workbook by then (merging a journal twice changes nothing), and no file a merge writes first.
    for (const QString& name : data.entryList(QDir::Files, QDir::Name)) {
        if (name.endsWith(".jnl") || name.endsWith(".merge"))
            continue;
        for (const QString& journal : data.entryList({ name + ".*.jnl" }, QDir::Files))
            QFile::copy(data.filePath(journal), Dir.filePath("Killed/" + journal));
        ASSERT_TRUE(QFile::copy(data.filePath(name), Dir.filePath("Killed/" + name))) << name.toStdString();
    }
    Run.StopDataLogging();
    TWorkbookMerger::Instance().WaitIdle();
    ASSERT_TRUE(QDir(data).removeRecursively());
    ASSERT_TRUE(QDir(Dir.path()).rename("Killed", "MonData"));

    Clock.Advance(10000);
    ASSERT_TRUE(Run.OperateStartMonitor());
    Cycle(*A, 40, 1, 44, 6);
    Cycle(*B, 100, 2, 102, 0);
    Deliver();
    for (int s = 0; s < 10; ++s)
        Tick();
    Run.StopDataLogging();
    TWorkbookMerger::Instance().WaitIdle();
    Workbook book;
    ASSERT_TRUE(book.Open(Dir.filePath("MonData/20240315.xls"))) << book.LastError().toStdString();
    QStringList rows;
    for (int row = 1; row <= book.UsedRowCount(1); ++row) {
        QStringList cells;
        for (const WorkbookCell& cell : book.RowCells(1, row))
            cells << (cell.Kind == WorkbookCell::Type::Number ? QString::number(cell.Number) : cell.Text);
        rows << cells.join(',');
    }
    EXPECT_EQ(rows.mid(0, 4),
        QStringList({ "Time,A,B,1,Sum", "2024-03-15 10:00:30,10,100,110", "2024-03-15 10:00:40,20",
            "2024-03-15 10:00:50,30,100,130" }));
    ASSERT_EQ(rows.size(), 6) << rows.join(" | ").toStdString();
    EXPECT_TRUE(rows[4].endsWith(",40,100,140")) << rows[4].toStdString();
    EXPECT_EQ(rows[5], "EOF");
    EXPECT_TRUE(QDir(Dir.filePath("MonData")).entryList({ "*.jnl" }, QDir::Files).isEmpty());
}

TEST_F(SummaryLogTest, MembersShareIntervalDurationFormatAndFolderExactly)
{
    Host.Options.MonSumEnabled = true;
    Setup(lfText);
    TTestFamily& upper = AddSummed("Upper", true, false);
    upper.LogFilePath = Dir.filePath("MONDATA"); // differs only in case: another folder
    TTestFamily& slower = AddSummed("Slower", true, false);
    slower.LogInterval = 20;
    TTestFamily& days = AddSummed("Days", true, false);
    days.LogDurationLimited = true;
    TTestFamily& realTimeOnly = AddDevice("RealTime");
    realTimeOnly.MonitoringTemplateName = "Mon_QuorvaK";
    QDir(Dir.path()).mkpath("MONDATA");
    ASSERT_TRUE(Run.OperateStartMonitor());
    EXPECT_EQ(Run.SummaryLog().MemberCount(), 2);
    for (TTestFamily* device : { &upper, &slower, &days, &realTimeOnly })
        EXPECT_FALSE(device->InSummaryLog) << device->LogFileName.toStdString();
    Run.StopDataLogging();

    // Off in the options: nobody is summed and no summary file is made.
    Host.Options.MonSumEnabled = false;
    ASSERT_TRUE(Run.OperateStartMonitor());
    EXPECT_EQ(Run.SummaryLog().MemberCount(), 0);
    EXPECT_FALSE(A->InSummaryLog);
    Run.StopDataLogging();
}

TEST_F(SummaryLogTest, AClosedMemberLeavesItsCellsEmptyAndTheLogRollsOverWithItsDevices)
{
    Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(23, 59, 40)));
    Setup(lfText);
    for (TTestFamily* device : { A, B }) {
        device->LogDurationLimited = true;
        device->LogDuration = 2; // one day
    }
    ASSERT_TRUE(Run.OperateStartMonitor());
    Cycle(*A, 1, 0, 1, 1);
    Cycle(*B, 2, 0, 2, 0);
    Deliver();
    for (int s = 0; s < 10; ++s)
        Tick();
    EXPECT_EQ(Lines("20240315.EP_IMP.txt").value(1), "2024-03-15 23:59:40\t1\t2\t3");
    // B is closed: its cells stay empty, and the row has no sum.
    for (auto it = Devices.begin(); it != Devices.end(); ++it) {
        if (it->get() == B) {
            Host.Forms.removeAll(B);
            Devices.erase(it);
            break;
        }
    }
    B = nullptr;
    Cycle(*A, 4, 0, 4, 1);
    Deliver();
    for (int s = 0; s < 10; ++s)
        Tick(); // midnight: the device logs and the summary roll over
    Cycle(*A, 5, 0, 5, 1);
    Deliver();
    Run.StopDataLogging();
    EXPECT_EQ(Lines("20240315.EP_IMP.txt").value(2), "2024-03-15 23:59:50\t4\t\t");
    EXPECT_EQ(Lines("20240316.EP_IMP.txt").value(0), "Time\tA\tB,1\tSum");
}

// Members logged every second hold twice the summary's row count per set: the summary rolls over by its
// own count, and every record of a member has its summary row, in every set.
TEST_F(SummaryLogTest, AtOneSecondTheSummaryRollsOverByItsOwnCountAndKeepsEveryRow)
{
    for (const int format : { int(lfCsv), int(lfWorkbook) }) {
        SCOPED_TRACE(format);
        QDir(Dir.filePath("MonData")).removeRecursively();
        QDir(Dir.path()).mkpath("MonData");
        Devices.clear();
        Host.Forms.clear();
        Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0, 30)));
        Host.Options.ExcelSheetMaxRow = 3; // summary rows 2..4, a 1 s member's rows 2..7
        Setup(format);
        for (TTestFamily* device : { A, B })
            device->LogInterval = 1;
        ASSERT_TRUE(Run.OperateStartMonitor());
        for (int n = 1; n <= 14; ++n) {
            Cycle(*A, n, 1, n, 5);
            Cycle(*B, 100, 2, 102, 0);
            Deliver();
            Tick();
        }
        Run.StopDataLogging();
        TWorkbookMerger::Instance().WaitIdle();
        EXPECT_TRUE(Host.WriteFailures.isEmpty()) << Host.WriteFailures.join('\n').toStdString();

        // The time column of every set of a log, and the largest number of rows a set holds.
        const auto times = [&](const QString& pattern, const QString& sheet, int& most) {
            QStringList all;
            most = 0;
            const QDir folder(Dir.filePath("MonData"));
            for (const QString& file : folder.entryList({ pattern }, QDir::Files)) {
                QStringList rows;
                if (format == lfWorkbook) {
                    Workbook book;
                    EXPECT_TRUE(book.Open(folder.filePath(file))) << file.toStdString();
                    const QStringList dump = WorkbookModelDump(book);
                    int sheets = 0;
                    bool in = false;
                    for (const QString& line : dump) {
                        if (line.startsWith("== "))
                            in = sheet.isEmpty() ? ++sheets == 1 : line == "== " + sheet;
                        else if (in && line.contains(",1:T:2024-"))
                            rows << line.section(":T:", 1);
                    }
                } else {
                    for (const QString& line : Lines(file))
                        if (line.startsWith("2024-"))
                            rows << line.section(',', 0, 0);
                }
                most = std::max(most, int(rows.size()));
                all += rows;
            }
            all.sort();
            return all;
        };
        int deviceMost = 0;
        int summaryMost = 0;
        const bool book = format == lfWorkbook;
        const QStringList member = times(book ? "A.20240315*.xls" : "A.20240315*.Energy.csv", "Energy", deviceMost);
        const QStringList summary = times(book ? "20240315*.xls" : "20240315*.EP_IMP.csv", "", summaryMost);
        EXPECT_EQ(member.size(), 14);
        EXPECT_EQ(summary, member);
        EXPECT_EQ(deviceMost, 6);
        EXPECT_EQ(summaryMost, 3);
    }
}

// A summary row that cannot be saved is told once and is a logging failure of every summed device; it is
// kept, and saved with the next row that can be.
TEST_F(SummaryLogTest, ARowThatCannotBeSavedIsToldAndKeptForTheNext)
{
    Setup(lfCsv);
    ASSERT_TRUE(Run.OperateStartMonitor());
    const QString path = Dir.filePath("MonData/20240315.EP_IMP.csv");
    const auto interval = [&](int n) {
        Cycle(*A, 10 * n, 1, 11 * n, 5);
        Cycle(*B, 100, 2, 102, 0);
        Cycle(*C, 1000, 0, 1000, 9);
        Deliver();
        for (int s = 0; s < 10; ++s)
            Tick();
    };
    interval(1);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(Host.WriteFailures.isEmpty());
    // Something takes the file's place.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    interval(2);
    interval(3);
    ASSERT_EQ(Host.WriteFailures.size(), 1) << Host.WriteFailures.join('\n').toStdString();
    EXPECT_TRUE(Host.WriteFailures[0].startsWith("Log file not written: "));
    EXPECT_TRUE(Host.WriteFailures[0].contains("20240315.EP_IMP.csv")) << Host.WriteFailures[0].toStdString();
    EXPECT_GT(A->LostCountLastRecord, 0);
    EXPECT_GT(B->LostCountLastRecord, 0);
    EXPECT_EQ(C->LostCountLastRecord, 0) << "not summed";
    // The place is free again: the rows kept meanwhile are saved with the next.
    ASSERT_TRUE(QDir().rmdir(path));
    interval(4);
    Run.StopDataLogging();
    const QStringList imp = Lines("20240315.EP_IMP.csv");
    // The first row went with the file that was taken away.
    EXPECT_EQ(imp,
        QStringList({ "Time,A,\"B,1\",Sum", "2024-03-15 10:00:40,20,100,120", "2024-03-15 10:00:50,30,100,130",
            "2024-03-15 10:01:00,40,100,140", "EOF" }));
}

TEST_F(LoggingRunTest, AMeterWithUsersWritesItsUsersWorkbook)
{
    TTestFamily& device = AddDevice("Users");
    device.LogFileFormat = lfWorkbook;
    device.LogGroupList = { "Lift (CH1)", "Shop: 2 (CH2)" };
    device.GroupFileFlags[lgRealTime] = true;
    device.MonitoringGroupValues.resize(2);
    ASSERT_TRUE(Run.OperateStartMonitor());
    device.MonitoringGroupValues[0].RealTime = { 11 };
    device.MonitoringGroupValues[1].RealTime = { 22 };
    device.CycleGroupReceived[ItemGroupCount + igRealTime] = true;
    Answer(device, 1);
    Deliver();
    Run.StopDataLogging();
    const QString path = Dir.filePath("MonData/Users.20240315.Users.xls");
    Workbook book;
    ASSERT_TRUE(book.Open(path)) << book.LastError().toStdString();
    const QStringList dump = WorkbookModelDump(book);
    EXPECT_EQ(FreexlDump(path), dump);
    // The user part loses what a file name cannot hold; each user's row holds its own values.
    EXPECT_EQ(dump.join('|'),
        "== Lift (CH1).Real-Time|2,1:T:2024-03-15 10:00:30|2,2:N:11|3,1:T:EOF|"
        "== Shop 2 (CH2).Real-Time|2,1:T:2024-03-15 10:00:30|2,2:N:22|3,1:T:EOF");
}

TEST(SummaryCellsTest, EachFamilyGivesItsOwnElements)
{
    const struct {
        const char* Template;
        const char* Firmware;
        std::array<double, 4> Cells;
    } cases[] = {
        { "Mon_QuorvaK", "3.02", { 1, 2, 6, 10 } },
        { "Mon_Quorva-P", "3.00", { 1, 2, 3, 10 } }, // EP_TOTAL = imported + exported
        { "Mon_Quorva-P9", "3.01", { 1, 2, 3.5, 10 } },
        { "Mon_Quorva-P9", "A.01", { 1, 2, 3.5, 10 } }, // a letter sorts above "3.01"
        { "Mon_Ombrel850", "1.00", { 4, 0, 4, 70 } },
        { "Mon_Quorva", "1.00", { 1, 2, 5, 10 } },
        { "Mon_Ferix600", "2.01", { 1, 2, 3.5, 0 } },
    };
    auto device = MakeDevice(1, false);
    device->LogItems[liEnergy] = device->LogItems[liDemand] = true;
    device->MonitoringValues.Energy = { 1, 2, 3.5, 4, 5, 6 };
    device->MonitoringValues.Demand = { 10, 20, 30, 40, 50, 60, 70 };
    device->CycleGroupReceived[igEnergy] = device->CycleGroupReceived[igDemand] = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Template + std::string(" ") + c.Firmware);
        device->MonitoringTemplateName = c.Template;
        device->FirmwareVersion = c.Firmware;
        const TSummaryCells cells = SummaryDeviceCells(device.get());
        for (int part = 0; part < SummaryPartCount; ++part)
            EXPECT_EQ(cells[part].value_or(-1), c.Cells[part]) << SummaryPartName(part).toStdString();
    }
    device->CycleGroupReceived[igEnergy] = false;
    EXPECT_FALSE(SummaryDeviceCells(device.get())[spEpImp].has_value()) << "logged, not arrived: empty";
    device->LogItems[liEnergy] = false;
    EXPECT_EQ(SummaryDeviceCells(device.get())[spEpImp], 0.0) << "not logged: 0";
    EXPECT_FALSE(SummaryDeviceCells(nullptr)[spDmdP].has_value()) << "a closed device: empty";
}

} // namespace
