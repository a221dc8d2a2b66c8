#include "LoggedDeviceFixture.h"
#include "WorkbookLogWriter.h"

#include "FileSizeLimit.h"
#include "WorkbookDump.h"

#include "Clock.h"
#include "FormatSettings.h"
#include "Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// A logged device writing workbooks, from a template whose group sheets hold the header row "Time", "A", "B".
class WorkbookLogTest : public LoggedDeviceFixture {
protected:
    void SetUp() override
    {
        LoggedDeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        Workbook tmpl;
        ASSERT_TRUE(tmpl.RenameSheet(1, ItemGroupName(0)));
        for (int group = 0; group < ItemGroupCount; ++group) {
            if (group > 0) {
                ASSERT_TRUE(tmpl.AddSheet(ItemGroupName(group)));
            }
            ASSERT_TRUE(tmpl.WriteRow(group + 1, 1, 1,
                { WorkbookCell::FromText("Time"), WorkbookCell::FromText("A"), WorkbookCell::FromText("B") }));
        }
        ASSERT_TRUE(tmpl.SaveAs(Dir.filePath("TMPL/Mon_Test.xlt")));
        Settings.FileFormat = lfWorkbook;
    }

    QString BookPath(const QString& tail = "20240315.xls") const
    {
        return Dir.filePath("MonData/" + Name + "." + tail);
    }

    static void Settle(TDeviceLog& log)
    {
        if (auto* writer = dynamic_cast<TWorkbookLogWriter*>(log.Writer()))
            writer->WaitUntilSettled();
    }

    // What the file holds, read by our reader; libfreexl must read the same.
    static QStringList Dump(const QString& path)
    {
        Workbook book;
        EXPECT_TRUE(book.Open(path)) << book.LastError().toStdString();
        const QStringList ours = WorkbookModelDump(book);
        EXPECT_EQ(FreexlDump(path), ours) << "libfreexl reads the file otherwise";
        return ours;
    }
};

// The sheets of the groups the device does not log, as the template has them.
QStringList TemplateSheets(int from)
{
    QStringList lines;
    for (int group = from; group < ItemGroupCount; ++group)
        lines << "== " + ItemGroupName(group) << "1,1:T:Time"
              << "1,2:T:A"
              << "1,3:T:B";
    return lines;
}

TEST_F(WorkbookLogTest, RecordsAreRowsOfNumbersBelowTheHeaderWithTheEofCellUnderTheLast)
{
    const struct {
        int StartRow;
        bool Eof;
        bool EmptyRows;
        QStringList Demand; // the Demand sheet after three records, the second without its reply
    } cases[] = {
        { 2, true, true,
            { "1,1:T:Time", "1,2:T:A", "1,3:T:B", "2,1:T:2024-03-15 10:15:00", "2,2:N:1", "2,3:N:2",
                "3,1:T:2024-03-15 10:16:00", "4,1:T:2024-03-15 10:17:00", "4,2:N:1", "4,3:N:2", "5,1:T:EOF" } },
        { 2, false, true,
            { "1,1:T:Time", "1,2:T:A", "1,3:T:B", "2,1:T:2024-03-15 10:15:00", "2,2:N:1", "2,3:N:2",
                "3,1:T:2024-03-15 10:16:00", "4,1:T:2024-03-15 10:17:00", "4,2:N:1", "4,3:N:2" } },
        { 5, true, false,
            { "1,1:T:Time", "1,2:T:A", "1,3:T:B", "5,1:T:2024-03-15 10:15:00", "5,2:N:1", "5,3:N:2",
                "6,1:T:2024-03-15 10:17:00", "6,2:N:1", "6,3:N:2", "7,1:T:EOF" } },
        { 5, false, false,
            { "1,1:T:Time", "1,2:T:A", "1,3:T:B", "5,1:T:2024-03-15 10:15:00", "5,2:N:1", "5,3:N:2",
                "6,1:T:2024-03-15 10:17:00", "6,2:N:1", "6,3:N:2" } },
    };
    QList<double> wide; // 27 values: the row spans A to AB
    for (int i = 0; i < 27; ++i)
        wide.append(i + 0.125);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "start row " << c.StartRow << ", EOF " << c.Eof);
        QDir(Dir.filePath("MonData")).removeRecursively();
        Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(10, 15)));
        Options.MonDataStartRow = c.StartRow;
        Options.AppendEOFLine = c.Eof;
        Options.InsertEmptyRow = c.EmptyRows;
        TDeviceLog log;
        ASSERT_TRUE(Open(log));
        EXPECT_EQ(log.RecordIndex, c.StartRow - 1);
        for (int n = 0; n < 3; ++n) {
            ASSERT_EQ(Log(log, Record(wide, { 1, 2 }, n != 1)), TRecordOutcome::Written);
            // The same record asked for twice (message and tick) gives one row.
            EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record(wide)), TRecordOutcome::Skipped);
            Clock.Advance(60000);
        }
        ASSERT_TRUE(log.CloseLogFiles());

        const QStringList dump = Dump(BookPath());
        const qsizetype demandAt = dump.indexOf("== Demand");
        const qsizetype energyAt = dump.indexOf("== Energy");
        ASSERT_GT(demandAt, 0);
        EXPECT_EQ(dump.mid(demandAt + 1, energyAt - demandAt - 1), c.Demand);
        EXPECT_EQ(dump.mid(energyAt), TemplateSheets(igEnergy)) << "sheets of other groups stay as they were";
        // The wide row: time, then 27 numbers up to column AB (28).
        const int row = c.StartRow;
        EXPECT_TRUE(dump.contains(QStringLiteral("%1,28:N:26.125").arg(row)));
        EXPECT_FALSE(dump.join('|').contains(QStringLiteral("%1,29:").arg(row)));
        EXPECT_TRUE(dump.contains(QStringLiteral("%1,2:N:0.125").arg(row + 2)));
    }
}

TEST_F(WorkbookLogTest, CounterStatesAreWordsOrNumbersAndLostValuesAreBlank)
{
    Settings.Groups = {};
    Settings.Groups[igCounter] = true;
    for (const bool words : { true, false }) {
        SCOPED_TRACE(words);
        QDir(Dir.filePath("MonData")).removeRecursively();
        Options.InsertEmptyRow = words;
        Options.AppendEOFLine = false;
        TDeviceLog log;
        ASSERT_TRUE(Open(log));
        TLogRecord record;
        record.Time = QDateTime(QDate(2024, 3, 16), QTime(0, 0)); // midnight: the date alone
        record.Groups[igCounter]
            = { true, { 12, 0, 0, std::nan("") }, { true, false, false, true }, { false, true, false, false } };
        NextRecord(log);
        ASSERT_EQ(log.WriteLogRecord(log.RecordIndex, record), TRecordOutcome::Written);
        ASSERT_TRUE(log.CloseLogFiles());
        const QStringList dump = Dump(BookPath());
        const qsizetype at = dump.indexOf("== Counter");
        ASSERT_GE(at, 0);
        const QStringList expected = words ? QStringList { "2,1:T:2024-03-16", "2,2:N:12", "2,3:T:ON", "2,4:T:OFF" }
                                           : QStringList { "2,1:T:2024-03-16", "2,2:N:12", "2,3:N:-1", "2,4:N:0" };
        EXPECT_EQ(dump.mid(at + 4, 4), expected);
        EXPECT_EQ(dump.value(at + 8), "== AnalogInput") << "a value that is not a number is a blank cell";
    }
}

TEST_F(WorkbookLogTest, ASameDayRestartTakesUpTheWorkbookAndANewSetNeverOverwritesIt)
{
    {
        TDeviceLog log;
        ASSERT_TRUE(Open(log));
        ASSERT_EQ(Log(log, Record({ 1, 2 })), TRecordOutcome::Written);
        ASSERT_EQ(Log(log, Record({ 3, 4 })), TRecordOutcome::Written);
        ASSERT_TRUE(log.CloseLogFiles());
    }
    const QStringList before = Dump(BookPath());
    ASSERT_TRUE(before.contains("4,1:T:EOF"));

    // Taken up: the rows follow the last, with one "EOF" cell under them.
    {
        TDeviceLog log;
        ASSERT_TRUE(Open(log));
        EXPECT_EQ(log.RecordIndex, 3);
        ASSERT_EQ(Log(log, Record({ 5, 6 })), TRecordOutcome::Written);
        ASSERT_TRUE(log.CloseLogFiles());
    }
    QStringList dump = Dump(BookPath());
    EXPECT_TRUE(dump.contains("4,2:N:5"));
    EXPECT_TRUE(dump.contains("5,1:T:EOF"));
    EXPECT_FALSE(dump.contains("4,1:T:EOF"));

    // "EOF" switched off: taking up removes the cell.
    Options.AppendEOFLine = false;
    {
        TDeviceLog log;
        ASSERT_TRUE(Open(log));
        EXPECT_EQ(log.RecordIndex, 4);
        ASSERT_TRUE(log.CloseLogFiles());
    }
    dump = Dump(BookPath());
    EXPECT_FALSE(dump.join('|').contains("EOF"));
    EXPECT_TRUE(dump.contains("4,2:N:5"));

    // A new set on the same day (a rollover, or a workbook that cannot be read back) is numbered.
    const QStringList kept = Dump(BookPath());
    {
        TDeviceLog log;
        ASSERT_TRUE(Open(log, false));
        EXPECT_EQ(log.RecordIndex, 1);
        ASSERT_EQ(Log(log, Record({ 7, 8 })), TRecordOutcome::Written);
        ASSERT_TRUE(log.CloseLogFiles());
    }
    EXPECT_EQ(Dump(BookPath()), kept);
    EXPECT_TRUE(Dump(BookPath("20240315.2.xls")).contains("2,2:N:7"));
    // A workbook of the day that cannot be read: its file stays, the records go to a new set.
    QFile::remove(BookPath("20240315.2.xls"));
    {
        QFile damaged(BookPath());
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a workbook");
    }
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    EXPECT_EQ(log.RecordIndex, 1);
    ASSERT_TRUE(log.CloseLogFiles());
    QFile damaged(BookPath());
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    EXPECT_EQ(damaged.readAll(), "not a workbook");
    EXPECT_TRUE(QFile::exists(BookPath("20240315.2.xls")));
}

TEST_F(WorkbookLogTest, AOneSecondSetRollsOverAtTheSheetLimit)
{
    Options.ExcelSheetMaxRow = 4;
    Settings.IntervalSeconds = 1;
    Settings.Groups[igDemand] = false;
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    // The 1 s doubling applies, since the sheet still holds the rows.
    EXPECT_EQ(log.LogRowLimit(), 4 + 2 + 1 + 4);
    for (int n = 1; n <= 10; ++n) {
        ASSERT_EQ(Log(log, Record({ double(n), 0 })), TRecordOutcome::Written) << n;
        Clock.Advance(1000);
    }
    ASSERT_TRUE(log.CloseLogFiles());
    const QStringList first = Dump(BookPath());
    EXPECT_TRUE(first.contains("9,2:N:8"));
    EXPECT_TRUE(first.contains("10,1:T:EOF"));
    EXPECT_FALSE(first.join('|').contains("11,"));
    const QStringList second = Dump(BookPath("20240315.2.xls"));
    EXPECT_TRUE(second.contains("2,2:N:9"));
    EXPECT_TRUE(second.contains("3,2:N:10"));
    EXPECT_TRUE(second.contains("4,1:T:EOF"));
}

TEST_F(WorkbookLogTest, APerUserWorkbookHoldsEachUsersSheetsInGroupOrder)
{
    Settings.Groups = {};
    Settings.Groups[igRealTime] = true;
    Settings.UserParts = { "Lift (CH1)", "Shop (CH2)" };
    Settings.UserGroups[igRealTime] = true;
    Settings.UserGroups[igDemand] = true;
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    TLogRecord record = Record({ 1, 2 });
    record.Users.resize(2);
    record.Users[0][igRealTime] = { true, { 3, 4 }, {}, {} };
    record.Users[0][igDemand] = { true, { 5, 6 }, {}, {} };
    record.Users[1][igRealTime] = { true, { 7, 8 }, {}, {} }; // its demand did not arrive
    record.Users[1][igDemand] = { false, { 0, 0 }, {}, {} };
    ASSERT_EQ(Log(log, record), TRecordOutcome::Written);
    ASSERT_TRUE(log.CloseLogFiles());

    const QStringList users = Dump(BookPath("20240315.Users.xls"));
    QStringList sheets;
    for (const QString& line : users)
        if (line.startsWith("== "))
            sheets << line.mid(3);
    EXPECT_EQ(sheets,
        QStringList({ "Lift (CH1).Real-Time", "Lift (CH1).Demand", "Shop (CH2).Real-Time", "Shop (CH2).Demand" }));
    const QString all = users.join('|');
    EXPECT_TRUE(all.contains(
        "== Lift (CH1).Demand|1,1:T:Time|1,2:T:A|1,3:T:B|2,1:T:2024-03-15 10:15:00|2,2:N:5|2,3:N:6|3,1:T:EOF"));
    EXPECT_TRUE(all.contains("== Shop (CH2).Demand|1,1:T:Time|1,2:T:A|1,3:T:B|2,1:T:2024-03-15 10:15:00|3,1:T:EOF"));
    EXPECT_TRUE(Dump(BookPath())
                    .join('|')
                    .contains("== Real-Time|1,1:T:Time|1,2:T:A|1,3:T:B|2,1:T:2024-03-15 10:15:00|2,2:N:1"));

    // Taken up the same day: the rows follow in both workbooks.
    TDeviceLog again;
    ASSERT_TRUE(Open(again));
    EXPECT_EQ(again.RecordIndex, 2);
    ASSERT_EQ(Log(again, record), TRecordOutcome::Written);
    ASSERT_TRUE(again.CloseLogFiles());
    EXPECT_TRUE(Dump(BookPath("20240315.Users.xls")).join('|').contains("3,2:N:7|3,3:N:8|4,1:T:EOF"));
}

// A record is on disk when it is logged: one that cannot reach its journal is a failure at once, and goes
// out with the next record that can.
TEST_F(WorkbookLogTest, ARecordThatCannotReachTheDiskIsReportedAndGoesOutWithTheNext)
{
    Settings.FilePath = Dir.filePath("MonData/Site");
    Settings.Groups[igDemand] = false;
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    ASSERT_EQ(Log(log, Record({ 1, 0 })), TRecordOutcome::Written);
    Settle(log); // merged: the next record starts a new journal

    // The folder goes away and a plain file takes its place.
    ASSERT_TRUE(QDir(Dir.path()).rename("MonData", "Away"));
    {
        QFile blocker(Dir.filePath("MonData"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QString error;
    NextRecord(log);
    EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 2, 0 }), &error), TRecordOutcome::Failed);
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(BookPath().replace("MonData/", "MonData/Site/"))))
        << error.toStdString();
    EXPECT_FALSE(log.RecordWritten);
    EXPECT_TRUE(log.HasUnwritten());

    // Back again: the kept record goes out with the next write, once and in order.
    ASSERT_TRUE(QFile::remove(Dir.filePath("MonData")));
    ASSERT_TRUE(QDir(Dir.path()).rename("Away", "MonData"));
    EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 2, 0 })), TRecordOutcome::Written);
    EXPECT_EQ(Log(log, Record({ 3, 0 })), TRecordOutcome::Written);
    ASSERT_TRUE(log.CloseLogFiles());
    EXPECT_FALSE(log.HasUnwritten());
    const QStringList dump = Dump(Dir.filePath("MonData/Site/" + Name + ".20240315.xls"));
    const QString all = dump.join('|');
    EXPECT_TRUE(all.contains("|2,2:N:1|2,3:N:0|3,1:T:2024-03-15 10:15:00|3,2:N:2|3,3:N:0|4,1:T:2024-03-15 "
                             "10:15:00|4,2:N:3|4,3:N:0|5,1:T:EOF|"))
        << all.toStdString();
    EXPECT_TRUE(WorkbookJournal::JournalsOf(Dir.filePath("MonData/Site/" + Name + ".20240315.xls")).isEmpty());

    // Stopped while nothing can be written: the stop says so, naming the file.
    TDeviceLog stopped;
    ASSERT_TRUE(Open(stopped));
    ASSERT_TRUE(QDir(Dir.path()).rename("MonData", "Away2"));
    {
        QFile blocker(Dir.filePath("MonData"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Log(stopped, Record({ 6, 0 }));
    error.clear();
    EXPECT_FALSE(stopped.CloseLogFiles(&error));
    EXPECT_TRUE(error.contains("Cannot save")) << error.toStdString();
}

// The journal takes the records while the workbook file cannot grow: that is told once, the file on disk
// stays the last whole one, and with room again it holds every record.
TEST_F(WorkbookLogTest, AFullDiskIsNamedAndTheWorkbookOnDiskStaysWhole)
{
    Settings.Groups[igDemand] = false;
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    ASSERT_EQ(Log(log, Record({ 1, 0 })), TRecordOutcome::Written);
    Settle(log);
    const QStringList first = Dump(BookPath());
    QString error;
    {
        TFileSizeLimit full(QFileInfo(BookPath()).size() / 2);
        ASSERT_TRUE(full.Active);
        ASSERT_EQ(Log(log, Record({ 2, 0 })), TRecordOutcome::Written);
        Settle(log);
        NextRecord(log);
        EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 3, 0 }), &error), TRecordOutcome::Failed);
        EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 3, 0 })), TRecordOutcome::Written); // told once
        EXPECT_TRUE(QFile::exists(BookPath()));
        EXPECT_FALSE(QFile::exists(WorkbookJournal::MergePath(BookPath())));
    }
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(BookPath()))) << error.toStdString();
    EXPECT_TRUE(error.contains("the disk is full")) << error.toStdString();
    EXPECT_EQ(Dump(BookPath()), first) << "the file on disk is the last whole one";

    // Room again: the kept rows go into the workbook with the next merge.
    NextRecord(log);
    log.WriteLogRecord(log.RecordIndex, Record({ 4, 0 }));
    ASSERT_TRUE(log.CloseLogFiles());
    const QStringList dump = Dump(BookPath());
    for (int n = 1; n <= 4; ++n)
        EXPECT_TRUE(dump.contains(QStringLiteral("%1,2:N:%2").arg(n + 1).arg(n))) << n;
    EXPECT_TRUE(WorkbookJournal::JournalsOf(BookPath()).isEmpty());
}

} // namespace
