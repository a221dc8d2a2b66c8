/*
 * Pins down, byte for byte, what a device log leaves on disk: the header from the template or the
 * settings, one row per record, the optional EOF line, and the numbering of file sets. A test
 * changes the fixture's settings, options and clock, opens a TDeviceLog, writes records and
 * compares the files under MonData with the expected text. The log's RecordIndex ties the steps
 * together: it identifies the record being written and, on opening, is taken from the rows already
 * in the files. The later tests take the folder or the disk space away, to see that failed rows
 * are reported, kept and written afterwards in their order.
 */
#include "LoggedDeviceFixture.h"

#include "FileSizeLimit.h"
#include "TestUtil.h"

#include "Clock.h"
#include "FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

namespace {

// A logged device with small text templates of two columns per group.
class DeviceLogTest : public LoggedDeviceFixture {
protected:
    // Puts a text and a CSV template in place for each item group, so that a test can switch on
    // whichever group it needs. There is no workbook template, and the test of refused openings
    // counts on that.
    void SetUp() override
    {
        LoggedDeviceFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only, so this one has to
        // ask before it writes into a folder that may not be there.
        if (HasFatalFailure())
            return;
        for (int group = 0; group < ItemGroupCount; ++group) {
            WriteFile("TMPL/Mon_Test." + ItemGroupName(group) + ".txtt", "Time\tA\tB\r\n");
            WriteFile("TMPL/Mon_Test." + ItemGroupName(group) + ".csvt", "Time,A,B\r\n");
        }
    }

    // Replaces the file if it exists, but makes no folder: callers that write below MonData create
    // it first. The ASSERT ends this helper only, not the test that called it.
    void WriteFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(Dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // The bytes come back untranslated, so CRLF and a lone LF stay distinct in the comparisons. A
    // file that cannot be opened gives a marker text, which no comparison can mistake for an empty
    // file.
    QByteArray Read(const QString& name) const
    {
        QFile file(Dir.filePath("MonData/" + name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // The date may carry a set number: "20240315.2" with "Demand" gives
    // Name.20240315.2.Demand.txt. In the same way a user's title can go before the group.
    static QString File(const QString& date, const QString& group, const QString& ext = ".txt")
    {
        return Name + "." + date + "." + group + ext;
    }
};

TEST_F(DeviceLogTest, RecordsGoBelowTheHeaderWithOneEofLineLast)
{
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    // The header counts as the first row, so a new set starts at 1 and the first record goes into
    // row 2.
    EXPECT_EQ(log.RecordIndex, 1);
    EXPECT_EQ(log.LogDateText, "20240315");

    EXPECT_EQ(Log(log, Record({ 230.46, 5.1235 })), TRecordOutcome::Written);
    EXPECT_TRUE(log.RecordWritten);
    EXPECT_EQ(Read(File("20240315", "Real-Time")), "Time\tA\tB\r\n2024-03-15 10:15:00\t230.46\t5.1235\r\nEOF\r\n");

    Clock.Advance(60000);
    // A value that is not a number leaves its field empty but keeps its tab, so the row for 10:16
    // ends in "231", a tab and the line break.
    TLogRecord second = Record({ 231, std::nan("") });
    second.Groups[igDemand].Received = false; // its reply was lost: an empty row
    EXPECT_EQ(Log(log, second), TRecordOutcome::Written);
    // Exactly midnight is written as the date alone, without 00:00:00. The row still belongs to
    // the file of 15 March, because this log is not limited to a day.
    Clock.SetNow(QDateTime(QDate(2024, 3, 16), QTime(0, 0)));
    EXPECT_EQ(Log(log, Record({ 1234.6, -0.5 })), TRecordOutcome::Written);

    EXPECT_EQ(Read(File("20240315", "Real-Time")),
        "Time\tA\tB\r\n"
        "2024-03-15 10:15:00\t230.46\t5.1235\r\n"
        "2024-03-15 10:16:00\t231\t\r\n"
        "2024-03-16\t1234.6\t-0.5\r\n"
        "EOF\r\n");
    // The lost group keeps its row and one tab per column, so row n stands for the same record in
    // both files.
    EXPECT_EQ(Read(File("20240315", "Demand")),
        "Time\tA\tB\r\n2024-03-15 10:15:00\t1\t2\r\n2024-03-15 10:16:00\t\t\r\n2024-03-16\t1\t2\r\nEOF\r\n");

    // The same record again (message and tick), a stale row and a row past the limit write nothing.
    EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 9, 9 })), TRecordOutcome::Skipped);
    // Clears the mark left by the last write, so that the refusal below can only come from the
    // outdated index.
    log.RecordWritten = false;
    EXPECT_EQ(log.WriteLogRecord(log.RecordIndex - 1, Record({ 9, 9 })), TRecordOutcome::Skipped);
    log.RecordIndex = log.LogRowLimit() - 1;
    EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 9, 9 })), TRecordOutcome::Skipped);
    // The three refused calls carried the values 9 and 9; had one of them been written, a 9
    // between two tabs would show up here.
    EXPECT_FALSE(Read(File("20240315", "Real-Time")).contains("\t9\t"));
}

TEST_F(DeviceLogTest, WithoutEofOrEmptyRowsALostGroupGetsNoRowAndStatesAreNumbers)
{
    Options.AppendEOFLine = false;
    Options.InsertEmptyRow = false;
    Settings.Groups[igCounter] = true;
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    TLogRecord record = Record({ 1, 2 });
    record.Groups[igDemand].Received = false;
    // The two lists after the values settle how a column is written. The first marks a number, so
    // column one gives 17; where it is false, the second holds a state, so column two gives -1 for
    // true and column three 0 for false.
    record.Groups[igCounter] = { true, { 17, 0, 0 }, { true, false, false }, { false, true, false } };
    EXPECT_EQ(Log(log, record), TRecordOutcome::Written);
    Clock.Advance(60000);
    // The record is used a second time and carries its own time, which has to follow the clock to
    // give the 10:16 row.
    record.Time = Clock.Now();
    EXPECT_EQ(Log(log, record), TRecordOutcome::Written);

    EXPECT_EQ(Read(File("20240315", "Real-Time")),
        "Time\tA\tB\r\n2024-03-15 10:15:00\t1\t2\r\n2024-03-15 10:16:00\t1\t2\r\n");
    // Both records lost this group, yet its file exists with the header alone.
    EXPECT_EQ(Read(File("20240315", "Demand")), "Time\tA\tB\r\n");
    // Three values stand under a header of two columns: the width of a row follows the record, not
    // the template.
    EXPECT_EQ(Read(File("20240315", "Counter")),
        "Time\tA\tB\r\n2024-03-15 10:15:00\t17\t-1\t0\r\n2024-03-15 10:16:00\t17\t-1\t0\r\n");

    // With the options on, a state input is written as ON or OFF.
    Options.AppendEOFLine = true;
    // Only AppendEOFLine was turned back on, and that alone changes -1 and 0 into ON and OFF. This
    // log continues the files of the first one, whose rows keep their numbers, so just the end of
    // the file is compared.
    TDeviceLog words;
    ASSERT_TRUE(Open(words));
    record.Groups[igDemand].Received = true;
    EXPECT_EQ(Log(words, record), TRecordOutcome::Written);
    EXPECT_TRUE(Read(File("20240315", "Counter")).endsWith("\t17\tON\tOFF\r\nEOF\r\n"));
}

TEST_F(DeviceLogTest, CsvFieldsStayInTheirColumnsWithACommaDecimalSeparator)
{
    FormatSettings comma;
    comma.DecimalSeparator = ',';
    comma.DateSeparator = '.';
    // The slash stands for the date separator set above, so 15 March comes out as 15.03.2024.
    comma.ShortDateFormat = "dd/mm/yyyy";
    FormatSettingsOverride regional { comma };
    Settings.FileFormat = lfCsv;
    Settings.Groups = {};
    Settings.Groups[igRealTime] = true;
    Settings.Groups[igPulseInput] = true;
    Settings.ColumnName = 1;
    // These titles replace the template's header: name and unit become "name(unit)" and an empty
    // name becomes "Unused". The commas and quotes in them are there to force CSV quoting.
    Settings.PulseInputColumns
        = { { "Pump 1, north", "m3" }, { "", "" }, { "Gas \"B\"", "" }, { "-Return, west", "m3" } };
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    TLogRecord record = Record({ 230.46, std::nan("") });
    record.Groups[igPulseInput] = { true, { 1234.5, 0, 7, -5.25 }, {}, {} };
    EXPECT_EQ(Log(log, record), TRecordOutcome::Written);

    // With a comma as decimal separator 230,46 would split into two fields, so it is quoted. A
    // whole number such as the 7 below needs no quotes.
    EXPECT_EQ(Read(File("20240315", "Real-Time", ".csv")), "Time,A,B\r\n15.03.2024 10:15:00,\"230,46\",\r\nEOF\r\n");
    EXPECT_EQ(Read(File("20240315", "PulseInput", ".csv")),
        "Time,\"Pump 1, north(m3)\",Unused,\"Gas \"\"B\"\"\",\"'-Return, west(m3)\"\r\n"
        "15.03.2024 10:15:00,\"1234,5\",0,7,\"-5,25\"\r\nEOF\r\n")
        << "a title that would open as a formula gets an apostrophe, a negative number none";
}

TEST_F(DeviceLogTest, ASameDayRestartContinuesTheFilesAndStartsOnlyTheMissingOnes)
{
    Settings.Groups[igPulseInput] = true;
    Settings.PulseInputColumns = { { "Water", "m3" } };
    {
        TDeviceLog log;
        ASSERT_TRUE(Open(log));
        TLogRecord record = Record({ 1, 2 });
        record.Groups[igPulseInput] = { true, { 5 }, {}, {} };
        EXPECT_EQ(Log(log, record), TRecordOutcome::Written);
        // The same record logged again is a new row, even with the same time: a repeat is
        // recognised by its index, not by its time or values.
        EXPECT_EQ(Log(log, record), TRecordOutcome::Written);
        EXPECT_TRUE(log.CloseLogFiles());
    }
    const QByteArray before = Read(File("20240315", "Real-Time"));

    // Restarted later the same day with one group more and a channel renamed.
    Clock.Advance(3600 * 1000);
    Settings.Groups[igThd] = true;
    Settings.PulseInputColumns = { { "Water", "l" } };
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    EXPECT_EQ(log.RecordIndex, 3); // header and two rows: the next record takes row 4
    EXPECT_EQ(Read(File("20240315", "Real-Time")), before); // opening writes nothing
    TLogRecord record = Record({ 3, 4 });
    record.Groups[igPulseInput] = { true, { 6 }, {}, {} };
    record.Groups[igThd] = { true, { 7, 8 }, {}, {} };
    EXPECT_EQ(Log(log, record), TRecordOutcome::Written);

    EXPECT_EQ(Read(File("20240315", "Real-Time")),
        "Time\tA\tB\r\n2024-03-15 10:15:00\t1\t2\r\n2024-03-15 10:15:00\t1\t2\r\n2024-03-15 11:15:00\t3\t4\r\nEOF\r\n");
    // The group added at the restart begins with the current record; the two earlier records get
    // no rows, so this file is shorter than its neighbours.
    EXPECT_EQ(Read(File("20240315", "THD")), "Time\tA\tB\r\n2024-03-15 11:15:00\t7\t8\r\nEOF\r\n");
    // The header takes the new unit in place, while the rows written under the old one stay as
    // they were.
    EXPECT_EQ(Read(File("20240315", "PulseInput")),
        "Time\tWater(l)\r\n2024-03-15 10:15:00\t5\r\n2024-03-15 10:15:00\t5\r\n2024-03-15 11:15:00\t6\r\nEOF\r\n");
    EXPECT_FALSE(QFile::exists(Dir.filePath("MonData/" + Name + ".20240315.2.Real-Time.txt")));

    // Restarted with the EOF line switched off: the line goes at the next record.
    Options.AppendEOFLine = false;
    TDeviceLog noEof;
    ASSERT_TRUE(Open(noEof));
    EXPECT_EQ(noEof.RecordIndex, 4);
    EXPECT_EQ(Log(noEof, record), TRecordOutcome::Written);
    EXPECT_TRUE(Read(File("20240315", "Real-Time")).endsWith("\t3\t4\r\n2024-03-15 11:15:00\t3\t4\r\n"));
}

TEST_F(DeviceLogTest, TheEofLineIsReplacedAlsoInAFileHoldingOnlyItsHeader)
{
    // Each case gives the file found on disk, the RecordIndex expected after opening it, and the
    // file after one record. Only a whole line reading EOF is replaced: NOEOF counts as a row,
    // hence 2. A last line without a break gets one before the new row, and existing LF breaks are
    // left alone. A file holding nothing but the EOF line still opens at 1.
    const struct {
        QByteArray OnDisk;
        int Rows;
        QByteArray After;
    } cases[] = {
        { "Time\tA\tB\r\nEOF\r\n", 1, "Time\tA\tB\r\n2024-03-15 10:15:00\t1\t2\r\nEOF\r\n" },
        { "EOF\r\n", 1, "2024-03-15 10:15:00\t1\t2\r\nEOF\r\n" },
        // Written elsewhere: no line break at the end, or LF alone.
        { "Time\tA\tB\r\nx\t1\t1", 2, "Time\tA\tB\r\nx\t1\t1\r\n2024-03-15 10:15:00\t1\t2\r\nEOF\r\n" },
        { "Time\tA\tB\nEOF\n", 1, "Time\tA\tB\n2024-03-15 10:15:00\t1\t2\r\nEOF\r\n" },
        { "Time\tA\tB\r\nNOEOF\r\n", 2, "Time\tA\tB\r\nNOEOF\r\n2024-03-15 10:15:00\t1\t2\r\nEOF\r\n" },
    };
    // With one group left, the file prepared below is the whole set, and no other file has a say
    // in the row count.
    Settings.Groups[igDemand] = false;
    // Opening a QFile for writing does not create its folder, and here the file has to exist
    // before the log does.
    QDir(Dir.path()).mkpath("MonData");
    for (const auto& c : cases) {
        WriteFile("MonData/" + File("20240315", "Real-Time"), c.OnDisk);
        TDeviceLog log;
        ASSERT_TRUE(Open(log));
        EXPECT_EQ(log.RecordIndex, c.Rows);
        EXPECT_EQ(Log(log, Record({ 1, 2 })), TRecordOutcome::Written);
        EXPECT_EQ(Read(File("20240315", "Real-Time")), c.After) << c.OnDisk.toStdString();
    }
}

TEST_F(DeviceLogTest, ANewSetOnADateThatHasOneGetsANumberInsteadOfOverwriting)
{
    Options.ExcelSheetMaxRow = 3; // rows 2 to 4: three records per set
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(Log(log, Record({ double(n), 0 })), TRecordOutcome::Written);
        Clock.Advance(60000);
    }
    // The fourth record, of 10:18, no longer fitted and opened a second set: its header and one
    // row make 2.
    EXPECT_EQ(log.RecordIndex, 2);
    const QByteArray full = Read(File("20240315", "Real-Time"));
    EXPECT_EQ(full.count("\r\n"), 5); // header, three rows, EOF
    EXPECT_EQ(Read(File("20240315.2", "Real-Time")), "Time\tA\tB\r\n2024-03-15 10:18:00\t4\t0\r\nEOF\r\n");
    ASSERT_TRUE(log.CloseLogFiles());

    // A restart takes up the latest set of the day.
    TDeviceLog again;
    ASSERT_TRUE(Open(again));
    EXPECT_EQ(again.RecordIndex, 2);
    EXPECT_EQ(Log(again, Record({ 5, 0 })), TRecordOutcome::Written);
    EXPECT_TRUE(Read(File("20240315.2", "Real-Time")).endsWith("\t5\t0\r\nEOF\r\n"));
    EXPECT_EQ(Read(File("20240315", "Real-Time")), full);

    // A file of that set that cannot be read: the set is left alone and a third one starts.
    QFile::remove(Dir.filePath("MonData/" + File("20240315.2", "Demand")));
    // A folder under the file's name cannot be read as a file whatever the rights of the user
    // running the test, which removed permissions would not guarantee.
    QDir(Dir.path()).mkpath("MonData/" + File("20240315.2", "Demand"));
    TDeviceLog third;
    ASSERT_TRUE(Open(third));
    EXPECT_EQ(third.RecordIndex, 1);
    EXPECT_EQ(Log(third, Record({ 6, 0 })), TRecordOutcome::Written);
    EXPECT_EQ(Read(File("20240315.3", "Real-Time")), "Time\tA\tB\r\n2024-03-15 10:19:00\t6\t0\r\nEOF\r\n");
    // The Real-Time file of the second set was readable, but a set is continued as a whole or not
    // at all, so it gets no row either.
    EXPECT_TRUE(Read(File("20240315.2", "Real-Time")).endsWith("\t5\t0\r\nEOF\r\n"));
}

TEST_F(DeviceLogTest, AOneDaySetRollsOverAtTheFirstRecordAfterMidnight)
{
    Settings.DurationLimited = true;
    Settings.Duration = 2; // one day
    Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(23, 59)));
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    for (int n = 1; n <= 3; ++n) { // 23:59:00, 23:59:30, 00:00:00
        EXPECT_EQ(Log(log, Record({ double(n), 0 })), TRecordOutcome::Written);
        Clock.Advance(30000);
    }
    // The third record falls on 00:00:00 exactly, which already counts as the new day.
    EXPECT_EQ(log.LogDateText, "20240316");
    EXPECT_EQ(Read(File("20240315", "Real-Time")),
        "Time\tA\tB\r\n2024-03-15 23:59:00\t1\t0\r\n2024-03-15 23:59:30\t2\t0\r\nEOF\r\n");
    EXPECT_EQ(Read(File("20240316", "Real-Time")), "Time\tA\tB\r\n2024-03-16\t3\t0\r\nEOF\r\n");
    EXPECT_FALSE(log.RolloverDue(QDateTime(QDate(2024, 3, 16), QTime(23, 59, 59))));
    // The rollover is due at whatever moment the next day is first seen; a record need not fall on
    // midnight itself.
    EXPECT_TRUE(log.RolloverDue(QDateTime(QDate(2024, 3, 17), QTime(0, 0, 30))));
}

TEST_F(DeviceLogTest, ARecordThatCannotBeSavedIsReportedAndSavedLater)
{
    // One folder deeper than usual, so that a plain file named MonData blocks the whole path and
    // the log cannot simply create its folder again.
    Settings.FilePath = Dir.filePath("MonData/Site");
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    EXPECT_EQ(Log(log, Record({ 1, 0 })), TRecordOutcome::Written);

    // The folder goes away and a plain file takes its place: nothing can be saved.
    ASSERT_TRUE(QDir(Dir.path()).rename("MonData", "Away"));
    WriteFile("MonData", "not a folder");
    QString error;
    NextRecord(log);
    // Called directly to receive the error text. RecordWritten stays false after the failure,
    // which is what lets the same index be tried again.
    EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 2, 0 }), &error), TRecordOutcome::Failed);
    EXPECT_FALSE(log.RecordWritten);
    EXPECT_FALSE(error.isEmpty());
    // The timer's retry of the same record fails too, and the next record joins the queue.
    EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 2, 0 })), TRecordOutcome::Failed);
    EXPECT_EQ(Log(log, Record({ 3, 0 })), TRecordOutcome::Failed);
    EXPECT_TRUE(log.HasUnwritten());

    // Back again: the retry saves both records once, after the first.
    ASSERT_TRUE(QFile::remove(Dir.filePath("MonData")));
    ASSERT_TRUE(QDir(Dir.path()).rename("Away", "MonData"));
    // The index is that of record 3, whose row is already waiting. The call therefore saves the
    // kept rows 2 and 3, and the 99 passed with it appears nowhere.
    EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 99, 0 })), TRecordOutcome::Written);
    EXPECT_FALSE(log.HasUnwritten());
    const QByteArray after = Read("Site/" + File("20240315", "Real-Time"));
    EXPECT_EQ(after,
        "Time\tA\tB\r\n2024-03-15 10:15:00\t1\t0\r\n2024-03-15 10:15:00\t2\t0\r\n2024-03-15 10:15:00\t3\t0\r\n"
        "EOF\r\n");
}

TEST_F(DeviceLogTest, AShortWriteOnAFullDiskNamesTheFileAndLeavesItEndingInEof)
{
    Settings.Groups[igDemand] = false;
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    EXPECT_EQ(Log(log, Record({ 1, 0 })), TRecordOutcome::Written);
    const QString path = Dir.filePath("MonData/" + File("20240315", "Real-Time"));
    const QByteArray first = Read(File("20240315", "Real-Time"));
    const QString row2 = "2024-03-15 10:15:00\t2\t0\r\n";

    // Room for part of the row: the write is cut short.
    QString error;
    TRecordOutcome outcome;
    {
        // The new row would make the file 25 bytes longer, and only 10 are allowed: the write
        // starts but cannot finish.
        TFileSizeLimit full(first.size() + 10);
        ASSERT_TRUE(full.Active);
        NextRecord(log);
        outcome = log.WriteLogRecord(log.RecordIndex, Record({ 2, 0 }), &error);
    }
    EXPECT_EQ(outcome, TRecordOutcome::Failed);
    EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(path) + ": ")) << error.toStdString();
    EXPECT_TRUE(error.contains("the disk is full")) << error.toStdString();
    EXPECT_TRUE(error.contains(QString("%1 of %2 bytes").arg(10 - 5).arg(row2.size() + 5))) << error.toStdString();
    EXPECT_EQ(Read(File("20240315", "Real-Time")), first) << "no half row, and the EOF line is back";

    // No room at all, not even for the EOF line again: the error says the file is open-ended.
    {
        // The limit is the size of the file without its five-byte EOF line. Once that line is
        // taken off for the new row, not even it can be put back.
        TFileSizeLimit full(first.size() - 5);
        ASSERT_TRUE(full.Active);
        NextRecord(log);
        EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, Record({ 3, 0 }), &error), TRecordOutcome::Failed);
    }
    EXPECT_TRUE(error.startsWith(QDir::toNativeSeparators(path) + ": ")) << error.toStdString();
    EXPECT_TRUE(error.contains("no \"EOF\" line")) << error.toStdString();

    // Room again: the kept rows go out in order, with one EOF line last.
    EXPECT_EQ(Log(log, Record({ 4, 0 })), TRecordOutcome::Written);
    // Rows 2 and 3 failed in different ways, and both were kept; the next successful write puts
    // them before row 4.
    EXPECT_EQ(Read(File("20240315", "Real-Time")),
        "Time\tA\tB\r\n2024-03-15 10:15:00\t1\t0\r\n" + row2 + "2024-03-15 10:15:00\t3\t0\r\n"
            + "2024-03-15 10:15:00\t4\t0\r\nEOF\r\n");

    // Stopped while the disk is full: the stop's message names the file and says it is open-ended.
    {
        TFileSizeLimit full(Read(File("20240315", "Real-Time")).size() - 5);
        ASSERT_TRUE(full.Active);
        EXPECT_EQ(Log(log, Record({ 5, 0 })), TRecordOutcome::Failed);
        // Emptied so that the text checked below can only come from closing the log.
        error.clear();
        EXPECT_FALSE(log.CloseLogFiles(&error));
    }
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path) + ": ")) << error.toStdString();
    EXPECT_TRUE(error.contains("no \"EOF\" line")) << error.toStdString();
}

// A rollover with rows still waiting must not lose them or move them into the new day's files: the
// row of 23:59:30 belongs to 15 March, the one of 00:00:00 to 16 March.
TEST_F(DeviceLogTest, RowsUnsavedAtARolloverReachTheOldSetLater)
{
    Settings.Groups[igDemand] = false;
    Settings.DurationLimited = true;
    Settings.Duration = 2; // one day
    Clock.SetNow(QDateTime(QDate(2024, 3, 15), QTime(23, 59)));
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    EXPECT_EQ(Log(log, Record({ 1, 0 })), TRecordOutcome::Written);
    ASSERT_TRUE(QDir(Dir.path()).rename("MonData", "Away"));
    WriteFile("MonData", "not a folder");
    Clock.Advance(30000);
    EXPECT_EQ(Log(log, Record({ 2, 0 })), TRecordOutcome::Failed);
    Clock.Advance(30000);
    EXPECT_EQ(Log(log, Record({ 3, 0 })), TRecordOutcome::Failed); // the first record of the new day's set
    // The log has moved to the new day although nothing of either set could be saved.
    EXPECT_EQ(log.LogDateText, "20240316");

    ASSERT_TRUE(QFile::remove(Dir.filePath("MonData")));
    ASSERT_TRUE(QDir(Dir.path()).rename("Away", "MonData"));
    // No further record arrives, so closing has to write what is waiting, in the old set as well
    // as the new one.
    EXPECT_TRUE(log.CloseLogFiles());
    EXPECT_EQ(Read(File("20240315", "Real-Time")),
        "Time\tA\tB\r\n2024-03-15 23:59:00\t1\t0\r\n2024-03-15 23:59:30\t2\t0\r\nEOF\r\n");
    EXPECT_EQ(Read(File("20240316", "Real-Time")), "Time\tA\tB\r\n2024-03-16\t3\t0\r\nEOF\r\n");
}

TEST_F(DeviceLogTest, MultiUserMetersGetAFilePerUserAndGroup)
{
    Settings.Groups = {};
    Settings.Groups[igRealTime] = true;
    Settings.UserParts = { "Lift (CH1)", "Shop (CH2)" };
    // The groups logged per user are chosen apart from those of the device itself, which logs
    // Real-Time alone here.
    Settings.UserGroups[igDemand] = true;
    TDeviceLog log;
    ASSERT_TRUE(Open(log));
    TLogRecord record = Record({ 1, 2 });
    record.Users.resize(1); // the second user's values are missing: an empty row
    record.Users[0][igDemand] = { true, { 3, 4 }, {}, {} };
    EXPECT_EQ(Log(log, record), TRecordOutcome::Written);
    EXPECT_EQ(Read(File("20240315", "Real-Time")), "Time\tA\tB\r\n2024-03-15 10:15:00\t1\t2\r\nEOF\r\n");
    EXPECT_EQ(Read(File("20240315", "Lift (CH1).Demand")), "Time\tA\tB\r\n2024-03-15 10:15:00\t3\t4\r\nEOF\r\n");
    // For a user without any values the row is the time alone, with no tabs, unlike a lost group
    // whose values are still in the record.
    EXPECT_EQ(Read(File("20240315", "Shop (CH2).Demand")), "Time\tA\tB\r\n2024-03-15 10:15:00\r\nEOF\r\n");
}

TEST_F(DeviceLogTest, OpeningFailsOnAMissingTemplateOrAnUnsafeName)
{
    // Each case names a part of the error it must give: the template file concerned, or the reason
    // the name is refused. File names that climb out of the folder or start with a dot are refused
    // before they become a path.
    const struct {
        QString TemplateName;
        QString FileName;
        int Format;
        const char* Message;
    } cases[] = {
        { "Mon_None", Name, lfText, "Mon_None.Real-Time.txtt" },
        { "Mon_Test", "../../etc/x", lfText, "cannot be used" },
        { "Mon_Test", "..", lfCsv, "cannot be used" },
        { "Mon_Test", "....x", lfText, "cannot be used" }, // a hidden file
        { "Mon_Test", Name, lfWorkbook, "Mon_Test.xlt" },
        // A template is a header: one past the limit is refused, never read.
        { "Mon_Huge", Name, lfText, "Mon_Huge.Real-Time.txtt: the template is larger than 1024 KB" },
        { "Mon_Huge", Name, lfCsv, "Mon_Huge.Real-Time.csvt: the template is larger than 1024 KB" },
        { "Mon_Huge", Name, lfWorkbook, "Mon_Huge.xlt: the template is larger than 16384 KB" },
    };
    for (const auto& [name, size] : { std::pair { QString("Mon_Huge.Real-Time.txtt"), MaxTextTemplateSize },
             std::pair { QString("Mon_Huge.Real-Time.csvt"), MaxTextTemplateSize },
             std::pair { QString("Mon_Huge.xlt"), MaxWorkbookTemplateSize } }) {
        // One byte over the limit is enough for the refusal.
        QFile huge(Dir.filePath("TMPL/" + name));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(size + 1)); // sparse: no disk taken
    }
    for (const auto& c : cases) {
        Settings.TemplateName = c.TemplateName;
        Settings.FileName = c.FileName;
        Settings.FileFormat = c.Format;
        TDeviceLog log;
        QString error;
        // Called directly, since failure is the expected result and its message is compared.
        EXPECT_FALSE(log.OpenLogFiles(Settings, Options, true, error));
        EXPECT_TRUE(error.contains(c.Message)) << error.toStdString();
    }
    // No refused opening may leave a trace: the templates and the name are checked before the log
    // folder is made.
    EXPECT_FALSE(QDir(Dir.filePath("MonData")).exists());
}

} // namespace
