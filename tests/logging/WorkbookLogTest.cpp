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
#include <QProcess>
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

    // What the file holds once the merges asked for are over (a stop waits for them only a while), read by
    // our reader; libfreexl must read the same.
    static QStringList Dump(const QString& path)
    {
        TWorkbookMerger::Instance().WaitIdle(path);
        Workbook book;
        EXPECT_TRUE(book.Open(path)) << book.LastError().toStdString();
        const QStringList ours = WorkbookModelDump(book);
        EXPECT_EQ(FreexlDump(path), ours) << "libfreexl reads the file otherwise";
        return ours;
    }
};

// Cells of every sheet as python's xlrd reads them ("row,column:N:number" or ":T:text", 1-based), or
// nothing when no python with xlrd is at hand.
QStringList XlrdDump(const QString& path)
{
    QProcess python;
    python.start("/usr/bin/python3",
        { "-c",
            "import sys, xlrd\n"
            "b = xlrd.open_workbook(sys.argv[1])\n"
            "for s in b.sheets():\n"
            "  print('== ' + s.name)\n"
            "  for r in range(s.nrows):\n"
            "    for c in range(s.ncols):\n"
            "      v = s.cell(r, c)\n"
            "      if v.ctype == 1: print('%d,%d:T:%s' % (r + 1, c + 1, v.value))\n"
            "      elif v.ctype == 2: print('%d,%d:N:%s' % (r + 1, c + 1, repr(v.value)))\n",
            path });
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

bool HasXlrd()
{
    QProcess python;
    python.start("/usr/bin/python3", { "-c", "import xlrd" });
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

// Our dump with numbers as python writes them, to compare with xlrd's.
QStringList AsPython(const QStringList& dump)
{
    QStringList lines;
    for (const QString& line : dump) {
        const qsizetype at = line.indexOf(":N:");
        if (at < 0) {
            lines << line;
            continue;
        }
        const double v = line.mid(at + 3).toDouble();
        QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
        if (!text.contains('.') && !text.contains('e'))
            text += ".0";
        lines << line.left(at + 3) + text;
    }
    return lines;
}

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

// Input titles that look like numbers stay the titles they are; a group whose sheet the template set (the
// meter's map) lacks is left out and told as values the meter's firmware does not have, naming no file. So it
// is for text files whose template set lacks the group's file.
TEST_F(WorkbookLogTest, TitlesStayTextAndAGroupTheMapLacksIsToldAsTheFirmwares)
{
    Workbook tmpl;
    ASSERT_TRUE(tmpl.RenameSheet(1, ItemGroupName(igRealTime)));
    ASSERT_TRUE(tmpl.AddSheet(ItemGroupName(igPulseInput)));
    ASSERT_TRUE(tmpl.WriteText(1, 1, 1, "Time"));
    ASSERT_TRUE(tmpl.WriteText(2, 1, 1, "Time"));
    ASSERT_TRUE(tmpl.SaveAs(Dir.filePath("TMPL/Mon_Short.xlt")));
    QFile text(Dir.filePath("TMPL/Mon_Short.Real-Time.txtt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Time\tA\tB\r\n");
    text.close();
    Settings.TemplateName = "Mon_Short";
    Options.ShippedTemplateFolder = Dir.filePath("TMPL"); // as the program ships the set
    Settings.Groups = {};
    Settings.Groups[igRealTime] = true;
    Settings.Groups[igPhaseAngle] = true;
    const QString told = "\"" + Name + "\": this meter's firmware has no phase angles; untick Phase Angles.";
    for (const int format : { int(lfWorkbook), int(lfText) }) {
        SCOPED_TRACE(format);
        Settings.FileFormat = format;
        Settings.Groups[igPulseInput] = format == lfWorkbook;
        Settings.PulseInputColumns = { { "1E05", "" }, { "1234", "" } };
        TDeviceLog log;
        ASSERT_TRUE(Open(log));
        QStringList notices;
        EXPECT_EQ(log.NewlyLeftOut(&notices), QStringList());
        EXPECT_EQ(notices, QStringList { told });
        TLogRecord record = Record({ 1, 2 });
        record.Groups[igPulseInput] = { true, { 5, 6 }, {}, {} };
        EXPECT_EQ(Log(log, record), TRecordOutcome::Written);
        EXPECT_TRUE(log.CloseLogFiles());
    }
    TWorkbookMerger::Instance().WaitIdle(BookPath());
    const QStringList dump = FreexlDump(BookPath());
    EXPECT_TRUE(dump.contains("1,2:T:1E05")) << dump.join('|').toStdString();
    EXPECT_TRUE(dump.contains("1,3:T:1234")) << dump.join('|').toStdString();
    EXPECT_FALSE(dump.contains("== PhaseAngle"));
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
// out with the next write that can; a stop that cannot write says so.
TEST_F(WorkbookLogTest, ARecordThatCannotReachTheDiskIsReportedAndGoesOutWithTheNext)
{
    Settings.FilePath = Dir.filePath("MonData/Site");
    Settings.Groups[igDemand] = false;
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    ASSERT_EQ(Log(log, Record({ 1, 0 })), TRecordOutcome::Written);
    Settle(log); // merged: the next record goes to a new, empty journal

    // The disk is full: the journal takes nothing.
    QString error;
    {
        TFileSizeLimit full(1);
        ASSERT_TRUE(full.Active);
        NextRecord(log);
        EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 2, 0 }), &error), TRecordOutcome::Failed);
    }
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(BookPath().replace("MonData/", "MonData/Site/"))))
        << error.toStdString();
    EXPECT_FALSE(log.RecordWritten);
    EXPECT_TRUE(log.HasUnwritten());

    // Room again: the kept record goes out with the next write, once and in order.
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

// What a copy that died at any moment leaves: a journal whose merge had replaced the workbook but was not
// deleted yet, a journal of later records whose last entry was cut short, and the file of a merge under
// way. Taking the set up holds every record once, in order, and nothing is left beside the workbook; a
// journal of another set of the device goes into its own workbook.
TEST_F(WorkbookLogTest, JournalsLeftByACopyThatDiedGoIntoTheWorkbookOnceAndInOrder)
{
    Settings.Groups[igDemand] = false;
    {
        TDeviceLog log;
        ASSERT_TRUE(Open(log));
        for (int n = 1; n <= 3; ++n) {
            ASSERT_EQ(Log(log, Record({ double(n), 0 })), TRecordOutcome::Written);
            Clock.Advance(60000);
        }
        ASSERT_TRUE(log.CloseLogFiles());
    }
    ASSERT_TRUE(QFile::copy(BookPath(), BookPath("20240314.xls")));
    auto record = [](int row, double value, const QString& time) {
        TJournalEntry entry;
        entry.SetCells(1, row, 1,
            { WorkbookCell::FromText("2024-03-15 " + time), WorkbookCell::FromNumber(value),
                WorkbookCell::FromNumber(0) });
        entry.SetCells(1, row + 1, 1, { WorkbookCell::FromText("EOF") });
        return entry.Framed();
    };
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(WorkbookJournal::JournalPath(BookPath(), 1), record(4, 3, "10:17:00"));
    const QByteArray cut = record(7, 6, "10:20:00");
    write(WorkbookJournal::JournalPath(BookPath(), 2),
        record(5, 4, "10:18:00") + record(6, 5, "10:19:00") + cut.left(cut.size() / 2));
    write(WorkbookJournal::MergePath(BookPath()), "half a workbook");
    write(WorkbookJournal::JournalPath(BookPath("20240314.xls"), 1), record(5, 9, "10:30:00"));

    TDeviceLog again;
    ASSERT_TRUE(Open(again));
    EXPECT_EQ(again.RecordIndex, 6);
    Clock.Advance(2 * 60000);
    ASSERT_EQ(Log(again, Record({ 7, 0 })), TRecordOutcome::Written);
    ASSERT_TRUE(again.CloseLogFiles());
    TWorkbookMerger::Instance().WaitIdle();

    const QStringList dump = Dump(BookPath());
    const QStringList realTime = dump.mid(0, dump.indexOf("== Demand"));
    EXPECT_EQ(realTime,
        QStringList({ "== Real-Time", "1,1:T:Time", "1,2:T:A", "1,3:T:B", "2,1:T:2024-03-15 10:15:00", "2,2:N:1",
            "2,3:N:0", "3,1:T:2024-03-15 10:16:00", "3,2:N:2", "3,3:N:0", "4,1:T:2024-03-15 10:17:00", "4,2:N:3",
            "4,3:N:0", "5,1:T:2024-03-15 10:18:00", "5,2:N:4", "5,3:N:0", "6,1:T:2024-03-15 10:19:00", "6,2:N:5",
            "6,3:N:0", "7,1:T:2024-03-15 10:20:00", "7,2:N:7", "7,3:N:0", "8,1:T:EOF" }));
    const QStringList yesterday = Dump(BookPath("20240314.xls"));
    EXPECT_TRUE(yesterday.join('|').contains("|4,2:N:3|4,3:N:0|5,1:T:2024-03-15 10:30:00|5,2:N:9|5,3:N:0|6,1:T:EOF|"));
    EXPECT_EQ(QDir(Dir.filePath("MonData")).entryList(QDir::Files),
        QStringList({ Name + ".20240314.xls", Name + ".20240315.xls" }));
    if (HasXlrd()) {
        EXPECT_EQ(XlrdDump(BookPath()), AsPython(Dump(BookPath())));
    }
}

// A workbook the log writer did not make (shared texts over several records, long and wide texts, numbers
// of every kind) keeps every cell through a merge, which reads and writes it row by row.
TEST_F(WorkbookLogTest, AMergeKeepsEveryCellOfAWorkbookItReadsRowByRow)
{
    Workbook book;
    ASSERT_TRUE(book.RenameSheet(1, QString::fromUtf8("Zählerstände")));
    ASSERT_TRUE(book.AddSheet("Plain"));
    const QString longText = QString(300, 'x') + "end";
    const QString wideLong = QString::fromUtf8("Spannung Ü ") + QString(3000, QChar(0x4E2D));
    for (int row = 1; row <= 2500; ++row) {
        ASSERT_TRUE(book.WriteRow(1, row, 1,
            { WorkbookCell::FromText(QStringLiteral("text %1").arg(row)), WorkbookCell::FromNumber(row),
                WorkbookCell::FromNumber(row * 0.01), WorkbookCell::FromNumber(-row / 3.0),
                WorkbookCell::FromNumber(1e300 / row), WorkbookCell(),
                WorkbookCell::FromText(QString::fromUtf8("ä %1").arg(row % 7)) }));
    }
    ASSERT_TRUE(book.WriteText(1, 3000, 200, longText));
    ASSERT_TRUE(book.WriteText(2, 1, 1, wideLong));
    ASSERT_TRUE(book.WriteNumber(2, 4000, 256, 42.5));
    const QString path = Dir.filePath("other.xls");
    ASSERT_TRUE(book.SaveAs(path));
    const QStringList before = Dump(path);

    std::vector<TSheetEnd> ends;
    QString error;
    ASSERT_TRUE(WorkbookJournal::Merge(path, {}, &ends, &error)) << error.toStdString();
    EXPECT_EQ(Dump(path), before);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].UsedRows, 3000);
    EXPECT_EQ(ends[1].UsedRows, 4000);

    // A journal's long text goes into the shared texts, its other cells next to what was there.
    TJournalEntry entry;
    entry.SetCells(2, 2, 3, { WorkbookCell::FromText(longText + "!"), WorkbookCell::FromNumber(7) });
    entry.SetCells(2, 1, 1, { WorkbookCell() });
    {
        QFile file(WorkbookJournal::JournalPath(path, 1));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(entry.Framed());
    }
    ASSERT_TRUE(WorkbookJournal::Merge(path, WorkbookJournal::JournalsOf(path), nullptr, &error))
        << error.toStdString();
    QStringList expected = before;
    expected.removeAll("1,1:T:" + wideLong);
    const qsizetype last = expected.indexOf("4000,256:N:42.5");
    expected.insert(last, "2,4:N:7");
    expected.insert(last, "2,3:T:" + longText + "!");
    EXPECT_EQ(Dump(path), expected);
    EXPECT_FALSE(QFile::exists(WorkbookJournal::JournalPath(path, 1)));
    if (HasXlrd()) {
        EXPECT_EQ(XlrdDump(path), AsPython(expected));
    }
}

} // namespace
