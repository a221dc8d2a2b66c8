// The data logs: catalogues, settings blocks, the settings write and the record windows as rules,
// then the reading and settings pages driven as a user does against the simulated meter.

#include "LayoutCheckFixture.h"
#include "QuorvaKDataLogSim.h"
#include "QuorvaKWindowFixture.h"

#include "Workbook.h"
#include "frmQKD_DataLog.h"
#include "frmQKD_DataLogSettings.h"
#include "glbQuorvaKDataLog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>

namespace {

// ---- Rules ----

TEST(QuorvaKDataLogRules, WindowSizes)
{
    // Start is the first record of the window, Last the last record wanted, Size the bytes of one
    // record and Records the count expected. The count is the smallest of three limits: 240 bytes
    // of records, the records left in the sector and the records left up to Last.
    struct Case {
        int Start, Last, Size, Records;
    };
    // A sector holds 65536 bytes and a record does not cross into the next one, so 65536 div 36
    // gives 1820 records. A window starting at 1818 therefore gets 2 records and the next one, at
    // 1820, gets the full 6 again.
    const Case cases[] = {
        { 0, 999, 36, 6 }, // 240 div 36
        { 1818, 9999, 36, 2 }, // 1820 records per sector: 1818 and 1819 only
        { 1820, 9999, 36, 6 },
        { 3269, 4268, 20, 7 }, // 3276 per sector: cut to 3269-3275
        { 3276, 4268, 20, 12 },
        { 0, 999, 240, 1 },
        { 0, 999, 241, 1 }, // 240 div 241 is 0: still one record
        { 0, 39, 16, 15 }, // the newest 50 of 40: 15, 15, 10
        { 15, 39, 16, 15 },
        { 30, 39, 16, 10 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuorvaKDataLogWindowSize(c.Start, c.Last, c.Size), c.Records) << c.Start << " " << c.Size;
    // The payload after the byte count 08 is the log's index, a zero, the record count, a zero and
    // the start record in four bytes, high byte first: 00,00,03,E8 is 1000.
    EXPECT_EQ(QuorvaKDataLogWindowRequests(1, 1000, 5).value(0), "01,10,60,00,00,04,08,01,00,05,00,00,00,03,E8");
    // Index 3, the fourth log, has its window at 6400 instead of 6000. The second request reads
    // 7C, or 124 registers: four header words and 120 words, which are the 240 bytes that limit a
    // window.
    EXPECT_EQ(QuorvaKDataLogWindowRequests(3, 0, 2),
        QStringList({ "01,10,64,00,00,04,08,03,00,02,00,00,00,00,00", "01,03,64,00,00,7C" }));
}

TEST(QuorvaKDataLogRules, CatalogueNamesRegistersAndWidths)
{
    // The list starts at the second harmonic, so index i holds order i + 2: index 9 is order 11,
    // and the 62 entries end at order 63.
    const QStringList harmonics = QuorvaKDataLogParameters(4, "3.01");
    ASSERT_EQ(harmonics.size(), 62);
    EXPECT_EQ(harmonics.first(), "Harmonic V A 2nd");
    EXPECT_EQ(harmonics[9], "Harmonic V A 11st");
    EXPECT_EQ(harmonics[10], "Harmonic V A 12nd");
    EXPECT_EQ(harmonics[11], "Harmonic V A 13rd");
    EXPECT_EQ(harmonics[19], "Harmonic V A 21st");
    EXPECT_EQ(harmonics.last(), "Harmonic V A 63rd");
    // The longer energy list does not follow from a plain "at least" comparison: 3.15 and 3.31
    // have it, 3.20 and 3.29 between them do not, and a version beginning with a letter does.
    const std::pair<const char*, int> energies[]
        = { { "3.15", 24 }, { "3.31", 24 }, { "A.01", 24 }, { "3.20", 9 }, { "3.29", 9 }, { "3.14", 9 } };
    for (const auto& [firmware, count] : energies)
        EXPECT_EQ(QuorvaKDataLogParameters(2, firmware).size(), count) << firmware;
    EXPECT_TRUE(QuorvaKDataLogParameters(15, "A.01").isEmpty());
    EXPECT_EQ(QuorvaKDataLog4Parameters(0).size(), 32); // no load type
    EXPECT_EQ(QuorvaKDataLog4Categories().size(), 12);

    // The arguments are the category and the item's place in it, both from zero. A place past the
    // end of a category gives register 0, as item 29 of category 3 does right after the valid item
    // 28.
    EXPECT_EQ(DataLogItemRegister(1, 4), 0x4602); // Dmd I B
    EXPECT_EQ(DataLogItemRegister(3, 28), 0x412A);
    EXPECT_EQ(DataLogItemRegister(3, 29), 0);
    EXPECT_EQ(DataLogItemRegister(8, 31), 0x4581);
    EXPECT_EQ(DataLog4ItemRegister(11, 0), 0x4389);
    // A two-register item is named by its first register alone. The second half, 0x4003, gives an
    // empty name, and decoding a list relies on that to tell an item's start from its tail.
    EXPECT_EQ(DataLogRegisterName(0x4002), "Volts AN");
    EXPECT_EQ(DataLogRegisterName(0x4003), "");
    EXPECT_EQ(DataLogRegisterName(0x4632), "Eq_exp_b"); // per-phase energies whatever the firmware
    EXPECT_EQ(DataLogRegisterName(0x5000), "");
    // The word count changes between neighbouring registers: 0x4059 still belongs to the two-word
    // values and 0x405A is the first of one word. A wrong count here would shift each later item
    // of a record.
    EXPECT_EQ(RegisterWordCount(0x4059), 2);
    EXPECT_EQ(RegisterWordCount(0x405A), 1);
    EXPECT_EQ(RegisterWordCount(0x4398), 2);
    // Each item must be closed by a semicolon. The unfinished "tail" at the end is dropped and
    // does not become a third item.
    EXPECT_EQ(TextToItemList("4002: Volts AN;4381: AO 211 Raw Value;tail"),
        QStringList({ "4002: Volts AN", "4381: AO 211 Raw Value" }));
    EXPECT_EQ(ItemListToText({}), "");
}

TEST(QuorvaKDataLogRules, ValueTextsStatusAndRemainingTime)
{
    // The override is a named local so that it lasts until the end of the test. The expected texts
    // below have a point as decimal sign, whatever the machine's locale says.
    FormatSettingsOverride neutral { FormatSettings() };
    const TQuorvaKDataLogFormat format;
    // The raw words are scaled integers: 2304 is shown as 230.4 and 1500 as 1.500. 0xFF9C must be
    // taken as a signed 16-bit number, -100, to give -10.0.
    const std::uint16_t voltage[] = { 2304 }, negative[] = { 0xFF9C }, current[] = { 1500 };
    EXPECT_EQ(FormatLogItemValue(0x4294, voltage, format), "230.4");
    EXPECT_EQ(FormatLogItemValue(0x4295, negative, format), "-10.0");
    EXPECT_EQ(FormatLogItemValue(0x429A, current, format), "1.500");
    // A two-word counter has its high word first: 1 x 65536 + 2 is 65538.
    const std::uint16_t counter[] = { 1, 2 };
    EXPECT_EQ(FormatLogItemValue(0x4349, counter, format), "65538");
    EXPECT_EQ(FormatLogItemValue(0x4381, current, format), "1500");
    EXPECT_EQ(FormatLogItemValue(0x5000, current, format), "");

    // The unit goes only where a number stands before it. Dashes become an empty text, a lone "C"
    // stays because it has no number, and blanks around the value are trimmed.
    const std::pair<const char*, const char*> texts[]
        = { { "230.1 V", "230.1" }, { "-12.500 kW", "-12.500" }, { "---", "" }, { "C", "C" }, { " 7 % ", "7" } };
    for (const auto& [text, stripped] : texts)
        EXPECT_EQ(StripUnitText(QString::fromLatin1(text)), QString::fromLatin1(stripped)) << text;

    // The low bits of the status mark the logs with a setting error. 0xC2 has bit 1 set, so of
    // logs 1 to 3 only log 2 is in error. Log 4 has a status of its own, where bit 0 is its mark,
    // as 0xC1 shows.
    EXPECT_EQ(QuorvaKDataLogStatusText(0xC2, 1), "Normal");
    EXPECT_EQ(QuorvaKDataLogStatusText(0xC2, 2), "Setting Error");
    EXPECT_EQ(QuorvaKDataLogStatusText(0xC2, 3), "Normal");
    EXPECT_EQ(QuorvaKDataLogStatusText(0xC1, 4), "Setting Error");
    // 255, 170 and 187 are codes for the whole status and must be matched before the bits are
    // looked at. 255 also has the bit of log 2 set, yet log 2 has to read "Fault" and not "Setting
    // Error".
    EXPECT_EQ(QuorvaKDataLogStatusText(255, 2), "Fault");
    EXPECT_EQ(QuorvaKDataLogStatusText(170, 1), "Memory is being erased");
    EXPECT_EQ(QuorvaKDataLogStatusText(187, 3), "Memory is ready");

    // The first argument is the line's pause between requests, and the result is milliseconds per
    // window. The page multiplies it by the windows left to estimate the remaining time.
    EXPECT_EQ(QuorvaKDataLogWindowTime(200, false), 750);
    EXPECT_EQ(QuorvaKDataLogWindowTime(0, true), 1020);
    EXPECT_EQ(QuorvaKDataLogWindowTime(1000, true), 2400);
    // The argument is seconds: 3725 is 3600 + 2 x 60 + 5, shown as 01:02:05.
    EXPECT_EQ(QuorvaKDataLogRemainingText(3725), "Remaining 01:02:05");
}

TEST(QuorvaKDataLogRules, RecordsStopAtTheReplyEnd)
{
    // Two items of two registers: 10 words a record. A header claiming 20 records in 124 words
    // gives the 12 whole records, and rows only inside the read's range.
    const TDataLogRecordLayout columns
        = QuorvaKDataLogLayout(std::vector<std::uint16_t> { 0x4002, 0x4003, 0x4012, 0x4013 }, false, 0);
    // The size is five words for the number and time stamp, four words of items and one closing
    // word. In bytes this is 12 plus two per listed register, here 20.
    EXPECT_EQ(columns.RecordWords, 10);
    EXPECT_EQ(columns.Titles, QStringList({ "No.", "Time Stamp", "Volts AN", "I A" }));
    TQuorvaKDataLogRecords records;
    // The table gets 30 rows up front, so a window is written into rows that already exist and the
    // rows not yet read stay unfilled.
    records.Reset(columns, 30, {});
    QList<std::uint16_t> words(124, 0);
    // Records follow the four header words. A record's number takes its first two words, high word
    // first, so offset 1 is the low word and the numbers run from 100 to 111.
    for (int j = 0; j < 12; ++j)
        words[4 + 10 * j + 1] = static_cast<std::uint16_t>(100 + j);
    // The window starts at record 105 and the chosen range at 100, so its first row is 5. The
    // twelve whole records fill rows 5 to 16. The row comes from these two arguments and not from
    // the number inside the record, which is 100 in row 5.
    const auto [first, last] = records.StoreWindow(words, 20, 105, 100);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(last, 16);
    EXPECT_EQ(records.Cell(16, 0), "111");
    // Row 17 would be the thirteenth record: claimed by the header's count of 20, but not present
    // in the words.
    EXPECT_FALSE(records.Filled(17));
    // A lone half of a two-register item keeps its word as a column of its own, without a value.
    const TDataLogRecordLayout odd
        = QuorvaKDataLogLayout(std::vector<std::uint16_t> { 0x4003, 0x4012, 0x4013 }, true, 0);
    // Two items in three blocks give six columns after the number and time. Index 4 is the first
    // column of the maximum block, behind the averages at 2 and 3.
    EXPECT_EQ(odd.Titles.size(), 2 + 6);
    EXPECT_EQ(odd.Titles[4], "4003 (Max)");
    EXPECT_FALSE(odd.Items[0].Named);
    // The lone register still takes its word, so the next item starts at 5 + 1. Skipping it would
    // make each later value be read one word too early.
    EXPECT_EQ(odd.Items[1].Offset, 6);
    EXPECT_EQ(odd.Items[3].Offset, 9); // the maxima follow the three averages
    EXPECT_EQ(odd.RecordWords, 5 + 9 + 1);
}

// ---- Settings blocks and the settings write on the form ----

class QuorvaKDataLogForm : public QuorvaKFormFixture {
protected:
    // The base set-up comes first because it prepares what Create needs. Clearing the queue last
    // lets the tests compare it as a whole, with nothing left from opening the form.
    void SetUp() override
    {
        QuorvaKFormFixture::SetUp();
        Create(1, 23);
        Form->FirmwareVersion = "3.01";
        Form->CommandQueue.clear();
    }
};

TEST_F(QuorvaKDataLogForm, HeadersMarkTheSharedBarAndItemsGoToTheirOwnLog)
{
    // A log's header holds the register count in the high byte and the sectors in the low byte,
    // then the interval: 0x060A, 15 is 6 registers, 10 sectors and 15 minutes.
    Feed(0x1100, { 0x060A, 15 });
    Feed(0x11C0, { 0x0205, 5 });
    Feed(0x1280, { 0x0003, 1 });
    // A log's mark on the bar is the sum of its own sectors and those of the logs before it: 10,
    // then 10 + 5, then 15 + 3.
    EXPECT_EQ(Form->DataLogSettings[0].TrackBar, 10);
    EXPECT_EQ(Form->DataLogSettings[1].TrackBar, 15);
    EXPECT_EQ(Form->DataLogSettings[2].TrackBar, 18);
    EXPECT_EQ(Form->DataLogSettings[1].Registers, "2");
    EXPECT_EQ(Form->DataLogSettings[1].Interval, "5");

    // Log 3's header was the last decoded; log 1's items still go to log 1.
    QVector<std::uint16_t> items(117, 0);
    // The first two words are the halves of one item and give one entry. 0x4999 has no name and
    // adds none to the list, so four words leave two items.
    items[0] = 0x4002;
    items[1] = 0x4003;
    items[2] = 0x4381;
    items[3] = 0x4999;
    // Log 3 gets a list beforehand, so that items stored under the last decoded header would show
    // up as a change here.
    Form->DataLogItems[2] = { "4012: I A" };
    Feed(0x1102, items);
    EXPECT_EQ(Form->DataLogItems[0], QStringList({ "4002: Volts AN", "4381: AO 211 Raw Value" }));
    EXPECT_EQ(Form->DataLogItems[2], QStringList({ "4012: I A" }));
    // The joined text closes each item with a semicolon, the last one too, as the splitting
    // function needs it.
    EXPECT_EQ(Form->DataLogSettings[0].DataLogSet, "4002: Volts AN;4381: AO 211 Raw Value;");

    // Scheduled mode reads back as mode 0 with the flag; a month of 0 is 2000-01-01.
    Feed(0x11B2, { 2, 0x1F00, 0x0107, 0x1E00, 0x1F0C, 0x1F17, 0x3B3B, 0 });
    // A reference and not a copy: the checks further down read the same settings again after the
    // second block has been decoded.
    const TQuorvaKDataLogSettings& s = Form->DataLogSettings[0];
    EXPECT_EQ(s.LoggingTimer, 0);
    EXPECT_TRUE(s.ScheduledMode);
    // After the mode word each word packs two bytes: year and month, day and hour, minute and
    // second, first for the start and then for the end. 0x0107 is day 1, hour 7, and 0x1E00 is
    // minute 30, second 0.
    EXPECT_EQ(s.ScheduledHour, "7");
    EXPECT_EQ(s.ScheduledMinute, "30");
    EXPECT_EQ(s.StartDate, QDate(2000, 1, 1));
    EXPECT_EQ(s.EndDate, QDate(2031, 12, 31));
    EXPECT_EQ(s.EndTime, QTime(23, 59, 59));
    // The 6 registers of the header are 12 bytes. A record has room for 114 registers, or 228
    // bytes, which leaves 216.
    EXPECT_EQ(s.BytesUsed, "12");
    EXPECT_EQ(s.BytesRemaining, "216");

    // Below "3.01" logs 1-3 have no scheduled start: the meter's 2 is its own mode, held, and the
    // write sends it back as 2, not as the 0 the scheduled form would make of it.
    Form->FirmwareVersion = "2.90";
    Feed(0x11B2, { 2, 0x1F00, 0x0107, 0x1E00, 0x1F0C, 0x1F17, 0x3B3B, 0 });
    EXPECT_EQ(s.LoggingTimer, 2);
    EXPECT_FALSE(s.ScheduledMode);
    // The count and the list must agree, or the write is refused before anything is queued. Zero
    // registers and an empty list do.
    Form->DataLogSettings[0].Registers = "0";
    Form->DataLogItems[0].clear();
    Form->CommandQueue.clear();
    Form->WriteDataLogSettings(0);
    // The third request carries the logging mode. Asking with value(2) yields an empty text if
    // fewer requests were queued, so the test then fails with a message instead of reading past
    // the end.
    EXPECT_TRUE(Form->CommandQueue.value(2).startsWith("01,10,11,B2,00,07,0E,00,02,"))
        << Form->CommandQueue.value(2).toStdString();
}

TEST_F(QuorvaKDataLogForm, WriteOfLogOneItsExactRequestsAndModeByFirmware)
{
    // The settings are the texts and values as the page stores them. Volts AN and DI 111 take two
    // registers each and the raw value one, which makes the 5 that Registers must say.
    TQuorvaKDataLogSettings& s = Form->DataLogSettings[0];
    Form->DataLogItems[0] = { "4002: Volts AN", "4381: AO 211 Raw Value", "4349: DI 111" };
    s.Registers = "5";
    s.Sectors = "10";
    s.Interval = "15";
    s.LoggingTimer = 0;
    s.ScheduledMode = true;
    s.ScheduledHour = "6";
    s.ScheduledMinute = "45";
    s.StartDate = QDate(2031, 2, 3);
    s.EndDate = QDate(2031, 12, 31);
    s.EndTime = QTime(23, 59, 0);
    // Log 3's state is given a count although only log 1 is written. Logs 1 to 3 are erased
    // together, so the write must forget the counts of all three.
    Form->DataLogReadState[2].UsedRecords = 99;
    Form->WriteDataLogSettings(0);
    // The item block has a fixed length of 0x75 = 117 registers, or 0xEA = 234 bytes. Five are
    // used and the loop fills the other 112 with zeros, which wipes whatever a longer list had
    // left in the meter.
    QString items = "01,10,11,02,00,75,EA,40,02,40,03,43,81,43,49,43,4A";
    for (int k = 5; k < 117; ++k)
        items += ",00,00";
    // Three writes go first, then the reads that bring the same blocks back. The schedule is
    // written as 7 registers and read as 8. Its payload is mode 2, then 31-02-03 06:45:00 and
    // 31-12-31 23:59:00, a byte for each part.
    EXPECT_EQ(Form->CommandQueue,
        QStringList({ "01,10,11,00,00,02,04,05,0A,00,0F", items,
            "01,10,11,B2,00,07,0E,00,02,1F,02,03,06,2D,00,1F,0C,1F,17,3B,00", "01,03,11,00,00,02", "01,03,11,02,00,75",
            "01,03,11,B2,00,08", "01,03,60,00,00,04" }));
    // The write also brings the start time in line with the scheduled hour and minute, so the
    // stored settings match what was sent.
    EXPECT_EQ(s.StartTime, QTime(6, 45));
    EXPECT_TRUE(Form->DataLogReadState[0].SettingsWritten);
    EXPECT_EQ(Form->DataLogReadState[2].UsedRecords, 0);

    // Below "3.01" logs 1-3 send the mode as chosen; log 4 always sends the scheduled mode.
    Form->CommandQueue.clear();
    // The scheduled flag is still set from above. With this firmware it must be ignored for log 1,
    // so the mode goes out as the 0 held in LoggingTimer.
    Form->FirmwareVersion = "2.90";
    Form->WriteDataLogSettings(0);
    EXPECT_TRUE(Form->CommandQueue.value(2).startsWith("01,10,11,B2,00,07,0E,00,00,"))
        << Form->CommandQueue.value(2).toStdString();
    Form->CommandQueue.clear();
    // Log 4 takes over log 1's settings but has no items of its own, so its count has to be 0 for
    // the write to be accepted.
    Form->DataLogSettings[3] = s;
    Form->DataLogSettings[3].Registers = "0";
    Form->WriteDataLogSettings(3);
    EXPECT_TRUE(Form->CommandQueue.value(2).startsWith("01,10,15,B2,00,07,0E,00,02,"))
        << Form->CommandQueue.value(2).toStdString();
    // With no items the whole block is zeros, 234 bytes of them, at the address of log 4.
    EXPECT_EQ(Form->CommandQueue.value(1), "01,10,15,02,00,75,EA" + QString(",00").repeated(234));
    EXPECT_EQ(Form->CommandQueue.value(6), "01,03,64,00,00,04");
}

TEST_F(QuorvaKDataLogForm, RefusedWritesQueueNothing)
{
    // The base values form a valid write: one item of two registers and a count of 2. Each case
    // below spoils one thing, so the message can come from that alone.
    TQuorvaKDataLogSettings& s = Form->DataLogSettings[0];
    Form->DataLogItems[0] = { "4002: Volts AN" };
    s.Registers = "2";
    s.Sectors = "10";
    s.Interval = "15";
    s.ScheduledHour = "0";
    s.ScheduledMinute = "0";
    // Change spoils the stored settings, and Caption and Text are the one message the write must
    // then show. "Prompt" belongs to a count that disagrees with the list, "Error" to a value that
    // cannot be sent.
    struct Case {
        std::function<void(TQuorvaKDataLogSettings&)> Change;
        const char* Caption;
        const char* Text;
    };
    // 258 is chosen because its low byte is 2, the true count, so a cut to one byte would hide the
    // mistake. It must be reported as out of range and not as a mismatch, so the range is checked
    // before the list.
    const Case cases[] = {
        { [](auto& t) { t.Registers = "3"; }, "Prompt",
            "The value of Registers is wrong. Please click the [Clear All] button, and try again." },
        { [](auto& t) { t.Sectors = "300"; }, "Error", "Sectors: '300' is out of range (0~255)" },
        { [](auto& t) { t.Registers = "258"; }, "Error", "Registers: '258' is out of range (0~255)" },
        { [](auto& t) { t.Interval = "x"; }, "Error", "Logging Interval: 'x' is not a valid number" },
        { [](auto& t) { t.LoggingTimer = -1; }, "Error", "Logging Mode: no item is selected" },
        { [](auto& t) { t.ScheduledMode = true, t.ScheduledHour = "24"; }, "Error",
            "Hour: '24' is out of range (0~23)" },
        { [](auto& t) { t.ScheduledMode = true, t.ScheduledMinute = "60"; }, "Error",
            "Min: '60' is out of range (0~59)" },
    };
    for (const Case& c : cases) {
        // The valid settings are kept and put back at the end of the round, so that one case's
        // mistake does not reach the next.
        TQuorvaKDataLogSettings copy = s;
        c.Change(Form->DataLogSettings[0]);
        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Ok);
        Form->WriteDataLogSettings(0);
        EXPECT_TRUE(Form->CommandQueue.isEmpty()) << c.Text;
        // A hard assertion, because the next lines take the first message by index.
        ASSERT_EQ(Asked->Asked().size(), 1) << c.Text;
        EXPECT_EQ(Asked->Asked()[0].Caption, c.Caption);
        EXPECT_EQ(Asked->Asked()[0].Text, c.Text);
        Form->DataLogSettings[0] = copy;
    }
}

// ---- Pages against the simulated meter ----

// A serial line whose master waits 200 ms between requests.
class SlowLine : public TestConnection {
public:
    // The page takes this pause into its estimate of the remaining time, so it must stay at 200
    // for the texts expected below.
    int QueryIntervalMs() const override { return 200; }
};

class QuorvaKDataLogPage : public QuorvaKWindowFixture {
protected:
    // Opens the page on a slow line and waits until the log's information has arrived. The result
    // is null if another page is shown, so callers must check it. The inner check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    TFrameQKD_DataLogPage* OpenLog(const char* profile = "KD:3.01", int model = 1)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Form->SetConnection(&Line);
        Start();
        Select(Win()->TreeViewData, "Data Log");
        auto* page = qobject_cast<TFrameQKD_DataLogPage*>(Win()->PageFrame);
        if (page) {
            EXPECT_TRUE(ExchangeUntil([&] { return Ready(page); }, 40));
        }
        return page;
    }
    bool Ready(TFrameQKD_DataLogPage* page)
    {
        // The button alone is not enough: while the record size label is empty, a read is refused
        // with a message.
        return page->ButtonReadAll->isEnabled() && !Label("LabelRecordSize1")->text().isEmpty();
    }
    // Window writes sent.
    QStringList Windows() const
    {
        // Both window addresses are accepted, 6000 for logs 1 to 3 and 6400 for log 4. The order
        // is the order of sending, so the first entry is the first window.
        QStringList windows;
        for (const QString& r : Sent)
            if (r.startsWith("05,10,60,00,00,04,08") || r.startsWith("05,10,64,00,00,04,08"))
                windows += r;
        return windows;
    }
    // Runs a fixed number of exchanges without waiting for anything, for tests that show something
    // does not happen.
    void Cycle(int requests = 8)
    {
        for (int k = 0; k < requests; ++k)
            Exchange();
    }
    // Takes the start record from a window write. Fields 11 to 14 hold it with the high byte
    // first, so a request ending in 00,00,00,14 starts at record 20.
    static int WindowStart(const QString& request)
    {
        const QStringList f = request.split(',');
        return static_cast<int>(f[11].toUInt(nullptr, 16) << 24 | f[12].toUInt(nullptr, 16) << 16
            | f[13].toUInt(nullptr, 16) << 8 | f[14].toUInt(nullptr, 16));
    }
    QStringList ReadRequests() const
    {
        QStringList requests;
        for (const QString& r : Sent)
            if (IsQuorvaKDataLogReadRequest(r))
                requests += r;
        return requests;
    }
    // Runs one whole read. The answer is queued before the click because the question is asked
    // inside it, and Sent is emptied so that it holds this read's requests only. The result is
    // false if the read has not ended after 400 exchanges.
    bool Read(TFrameQKD_DataLogPage* page)
    {
        Asked->Answer(PromptAnswer::Yes);
        Sent.clear();
        page->ButtonReadAll->click();
        return ExchangeUntil([&] { return !page->IsReadingLog(); }, 400);
    }
    // Splits a saved file at its line ends. The file must close its last line too, which leaves
    // one empty piece at the end: it is checked and removed, so the size of the result is the
    // number of lines.
    static QStringList FileLines(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
        EXPECT_EQ(lines.takeLast(), "");
        return lines;
    }

    SlowLine Line;
    QTemporaryDir Dir;
};

TEST_F(QuorvaKDataLogPage, ThirtyRecordsOfTwentyFourBytesInThreeWindows)
{
    TFrameQKD_DataLogPage* page = OpenLog();
    ASSERT_TRUE(page);
    // The simulated meter answers at address 5, which is why the requests of the page tests begin
    // with 05. The log is given by index, 0 for log 1.
    QuorvaKDataLogSim::SetRecords(Sim, 5, 0, 30);
    // The read takes its range from the used count, so the new count must have reached the page
    // before the click.
    ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelUsedRecord1")->text() == "30"; }));
    EXPECT_EQ(Label("LabelRecordSize1")->text(), "24");
    EXPECT_EQ(Label("LabelMaxRecords1")->text(), "27300"); // 10 sectors x (65536 div 24)
    EXPECT_EQ(Label("LabelFirstRecord1")->text(), "2024-01-17 08:00:00");
    EXPECT_EQ(Label("LabelWindowStatus2")->text(), "Normal");

    ASSERT_TRUE(Read(page));
    // 240 div 24 is 10 records a window, so the starts are 0, 0A and 14. Each window is one write
    // that selects it and two reads, and the next write must not go out before both reads are
    // done.
    EXPECT_EQ(ReadRequests(),
        QStringList({ "05,10,60,00,00,04,08,00,00,0A,00,00,00,00,00", "05,03,60,00,00,7C", "05,03,61,00,00,0C",
            "05,10,60,00,00,04,08,00,00,0A,00,00,00,00,0A", "05,03,60,00,00,7C", "05,03,61,00,00,0C",
            "05,10,60,00,00,04,08,00,00,0A,00,00,00,00,14", "05,03,60,00,00,7C", "05,03,61,00,00,0C" }));
    EXPECT_FALSE(page->ButtonStopReading->isEnabled());
    EXPECT_TRUE(page->ButtonReadAll->isEnabled());
    // The page's window need not be on screen, so visibility is asked relative to the page; a
    // plain isVisible would be false for any widget of a hidden window.
    EXPECT_FALSE(page->ProgressRead->isVisibleTo(page));
    EXPECT_EQ(page->Model->rowCount(), 30); // the chosen range, not the meter's count plus one
    EXPECT_EQ(page->Model->columnCount(), 5);
    EXPECT_EQ(page->Model->headerData(2, Qt::Horizontal).toString(), "Volts AN");
    EXPECT_EQ(page->Model->index(29, 0).data().toString(), "29");
    // One record each 15 minutes: 29 x 15 is 435 minutes, 7 hours and 15 minutes after the first
    // record at 08:00.
    EXPECT_EQ(page->Model->index(29, 1).data().toString(), "2024-01-17 15:15:00");
    EXPECT_TRUE(page->Model->index(29, 2).data().toString().startsWith("229.")) << "float 229 volts";
    EXPECT_EQ(page->LabelDescription->text(), "Data Log 1  (0~29)");
}

// A title wider than its item column at the design text size ("Pwr Factor Total") widens the
// column: the grid shows every title whole, as the checker of the page walk reads it.
TEST_F(QuorvaKDataLogPage, AnItemTitleWiderThanItsColumnIsNotCut)
{
    // The steps of opening are written out here because the meter's item list has to be changed
    // before the form starts to read it.
    CreateWindowed(1, "KD:3.01");
    QuorvaKDataLogSim::SetSettings(Sim, 5, 0, { 0x4002, 0x4003, 0x403A, 0x403B }, 10, 15);
    QuorvaKDataLogSim::SetRecords(Sim, 5, 0, 5);
    Form->SetConnection(&Line);
    Start();
    Select(Win()->TreeViewData, "Data Log");
    auto* page = qobject_cast<TFrameQKD_DataLogPage*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ExchangeUntil([&] { return Ready(page); }, 40));
    ASSERT_TRUE(Read(page));
    ASSERT_EQ(page->Model->headerData(3, Qt::Horizontal).toString(), "Pwr Factor Total");
    EXPECT_EQ(page->Model->index(4, 0).data().toString(), "4");

    QWidget* window = Win()->window();
    window->resize(1600, 1000);
    window->show();
    // The checker looks at real sizes, and these are settled only once the window has been laid
    // out and shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    LayoutChecker checker(QStringLiteral("Quorva KD Data Log after a read"), false);
    checker.Check(page->StringGridDataLog);
    EXPECT_TRUE(checker.Faults.isEmpty()) << checker.Faults.join('\n').toStdString();
    // The other item column keeps the design width of one and a half default columns.
    EXPECT_EQ(page->StringGridDataLog->header()->sectionSize(2), 75);
}

TEST_F(QuorvaKDataLogPage, StopMidwaySaveAndCompareTheFiles)
{
    TFrameQKD_DataLogPage* page = OpenLog();
    ASSERT_TRUE(page);
    page->ComboDataCount->setCurrentIndex(1); // 1000 records from the start record
    // Record numbers on the page count from 1, while the meter and the rows count from 0, so this
    // reads from record 0.
    page->EditStartRecord->setText("1");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonReadAll->click();
    EXPECT_TRUE(page->IsReadingLog());
    EXPECT_FALSE(page->ComboDataCount->isEnabled());
    // Row 49 is the last of the fifth window at 10 records each, so 50 of 1000 are in: 5 percent
    // on the bar. The 95 windows left take 95 x 750 ms, about 71 seconds.
    ASSERT_TRUE(ExchangeUntil([&] { return page->Model->Records().Filled(49); }, 60));
    // A serial line at 200 ms: 750 ms a window, 950 records left at 10 a window.
    EXPECT_EQ(page->LabelRemainingTime->text(), "Remaining 00:01:11");
    EXPECT_EQ(page->ProgressRead->value(), 5);

    // The page cannot be left while it reads.
    Asked->Answer(PromptAnswer::Ok);
    // Selecting another node must leave the page in place, since the read still fills this page's
    // table.
    Select(Win()->TreeViewData, "System Status");
    EXPECT_EQ(Win()->PageFrame, page);
    EXPECT_EQ(Asked->Asked().last().Text,
        "The data log is being read. Please stop reading first if you want to go to other page!");

    Asked->Answer(PromptAnswer::Yes);
    page->ButtonStopReading->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to stop reading the data log?");
    EXPECT_FALSE(page->IsReadingLog());
    // Windows sent so far are counted right after Stop. The queue is then drained and the timer
    // given more rounds, so a window started late would raise the count.
    const int windows = static_cast<int>(Windows().size());
    Drain();
    Cycle();
    EXPECT_EQ(Windows().size(), windows) << "no window after Stop";
    EXPECT_FALSE(page->Model->Records().Filled(60));

    // Saved as text: the title line and the rows up to the first empty one, values without units.
    const QString text = Dir.filePath("log1.txt");
    // The number is the chosen file filter. Here the name has an ending of its own.
    Asked->AnswerFile(text, 1);
    page->ButtonSave->click();
    const QStringList lines = FileLines(text);
    // Counts the filled rows from the top up to the first gap, which is the same rule the saved
    // file follows.
    const int filled = [&] {
        int n = 0;
        while (page->Model->Records().Filled(n))
            ++n;
        return n;
    }();
    // The exact number is left open, but the five windows seen before Stop must be there.
    EXPECT_GE(filled, 50);
    ASSERT_EQ(lines.size(), filled + 1);
    EXPECT_EQ(lines[0], "No.\tTime Stamp\tVolts AN\tI A\tWatt Total");
    const QStringList row = lines[1].split('\t');
    ASSERT_EQ(row.size(), 5);
    EXPECT_EQ(row[0], "0");
    EXPECT_EQ(row[1], "2024-01-17 08:00:00");
    for (int c = 2; c < 5; ++c) {
        EXPECT_EQ(row[c], StripUnitText(page->Model->index(0, c).data().toString()));
        EXPECT_TRUE(row[c].back().isDigit()) << row[c].toStdString();
    }

    // As CSV and as a workbook: the same cells, the workbook's row r + 1 and column c + 1.
    const QString csv = Dir.filePath("log1");
    // The name has no ending, so the chosen filter adds ".csv" to it.
    Asked->AnswerFile(csv, 2);
    page->ButtonSave->click();
    const QStringList csvLines = FileLines(csv + ".csv");
    ASSERT_EQ(csvLines.size(), lines.size());
    EXPECT_EQ(csvLines[1], QString(lines[1]).replace('\t', ','));
    // The filter is the one used for the text file, yet a workbook is written: the name's ending
    // decides, in capitals as well.
    const QString xls = Dir.filePath("log1.XLS");
    Asked->AnswerFile(xls, 1);
    page->ButtonSave->click();
    Workbook book;
    ASSERT_TRUE(book.Open(xls)) << book.LastError().toStdString();
    WorkbookCell cell;
    ASSERT_TRUE(book.ReadCell(1, 1, 3, &cell));
    EXPECT_EQ(cell.ToText(), "Volts AN");
    // Row 1 holds the titles, so row 3 is record 1, taken 15 minutes after the first.
    ASSERT_TRUE(book.ReadCell(1, 3, 1, &cell));
    EXPECT_EQ(cell.ToText(), "1");
    ASSERT_TRUE(book.ReadCell(1, 3, 2, &cell));
    EXPECT_EQ(cell.ToText(), "2024-01-17 08:15:00");
}

TEST_F(QuorvaKDataLogPage, StartByTimeRefusedStartsAndADroppedWindow)
{
    TFrameQKD_DataLogPage* page = OpenLog();
    ASSERT_TRUE(page);
    // 90 minutes after the first record at 15 minutes a record: start record 7, read from 6.
    page->ComboDataCount->setCurrentIndex(3);
    EXPECT_TRUE(page->DatePickerStartTime->isVisibleTo(page));
    EXPECT_FALSE(page->EditStartRecord->isVisibleTo(page));
    page->DatePickerStartTime->setDate(QDate(2024, 1, 17));
    page->TimePickerStartTime->setTime(QTime(9, 30));
    Asked->Answer(PromptAnswer::Yes);
    Sent.clear();
    page->ButtonReadAll->click();
    // The page turns the time into a record number, 90 div 15 + 1 = 7, and switches itself to the
    // entry that reads from a start record. The window then begins at 6, the same record counted
    // from 0.
    EXPECT_EQ(page->ComboDataCount->currentIndex(), 1);
    EXPECT_EQ(page->EditStartRecord->text(), "7");
    ASSERT_TRUE(ExchangeUntil([&] { return !Windows().isEmpty(); }));
    EXPECT_EQ(WindowStart(Windows().value(0)), 6);

    // The meter stops answering the window reads: the read ends with a message.
    SimFault fault;
    // Only the reads at 6000 go unanswered. The window write uses another function and still gets
    // its reply, so the failure comes while the page waits for the records.
    fault.Kind = SimFault::NoReply;
    fault.Address = 0x6000;
    fault.Function = 3;
    fault.Times = -1;
    Sim.AddFault(fault);
    Asked->Answer(PromptAnswer::Ok);
    ASSERT_TRUE(ExchangeUntil([&] { return !page->IsReadingLog(); }, 40));
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_EQ(Asked->Asked().last().Text, "The meter did not answer a window of the data log. Reading stopped.");
    // The form keeps its own reading flag beside the page's. Both must be cleared, or one side
    // would still take the log as being read.
    EXPECT_FALSE(Form->DataLogReadState[0].Reading);
    EXPECT_TRUE(page->ButtonReadAll->isEnabled());
    Sim.ClearFaults();

    // A start record beyond the used ones, or no record size yet: refused, nothing queued.
    const struct {
        const char* Start;
        const char* RecordSize;
        const char* Message;
    } refused[] = {
        { "0", "24", "Start Record Num must be a number from 1 to 1000." },
        { "1001", "24", "Start Record Num must be a number from 1 to 1000." },
        { "1", "",
            "The record size of Data Log 1 is not known yet. Please wait until the log's information is shown." },
    };
    for (const auto& r : refused) {
        Form->CommandQueue.clear();
        page->EditStartRecord->setText(QString::fromLatin1(r.Start));
        Label("LabelRecordSize1")->setText(QString::fromLatin1(r.RecordSize));
        // Two answers are needed: the question whether to read comes first, and the refusal is
        // shown after Yes.
        Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        page->ButtonReadAll->click();
        EXPECT_EQ(Asked->Asked().last().Caption, "Prompt");
        EXPECT_EQ(Asked->Asked().last().Text, r.Message);
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        EXPECT_FALSE(page->IsReadingLog());
    }

    // No records: the question, then ready again without a request.
    Form->DataLogReadState[0].UsedRecords = 0;
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonReadAll->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_TRUE(page->ButtonReadAll->isEnabled());
}

TEST_F(QuorvaKDataLogPage, SettingErrorsAndErasingRefuseTheRead)
{
    TFrameQKD_DataLogPage* page = OpenLog();
    ASSERT_TRUE(page);
    // The false selects the status shared by logs 1 to 3. Only log 2's bit is set in 0xC2, so the
    // labels beside it must stay at "Normal".
    QuorvaKDataLogSim::SetStatus(Sim, 5, false, 0xC2);
    ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelWindowStatus2")->text() == "Setting Error"; }));
    EXPECT_EQ(Label("LabelWindowStatus1")->text(), "Normal");
    EXPECT_EQ(Label("LabelWindowStatus3")->text(), "Normal");
    page->ComboDataLog->setCurrentIndex(1);
    // One answer is enough here, because a bad status refuses the read with its message and does
    // not ask first.
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonReadAll->click();
    EXPECT_EQ(Asked->Asked().last().Text, "The value of Record Size is wrong. Please set Data Log 2 Settings again.");
    // An erase concerns the whole memory of the three logs, so log 1's label shows it as well, and
    // the read of the still selected log 2 is refused with another message.
    QuorvaKDataLogSim::SetStatus(Sim, 5, false, 170);
    ASSERT_TRUE(ExchangeUntil([&] { return Label("LabelWindowStatus1")->text() == "Memory is being erased"; }));
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonReadAll->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Memory is being erased, please wait and try later.");
    EXPECT_FALSE(page->IsReadingLog());
}

TEST_F(QuorvaKDataLogPage, LogFourReadsAverageMaximumAndMinimum)
{
    CreateWindowed(4, "KZ:1.01");
    Start();
    // Three registers in log 4 make a record of 12 + 6 x 3 = 30 bytes, since each register is
    // stored as average, maximum and minimum.
    QuorvaKDataLogSim::SetSettings(Sim, 5, 3, { 0x4002, 0x4003, 0x405A }, 50, 5);
    QuorvaKDataLogSim::SetRecords(Sim, 5, 3, 7);
    Select(Win()->TreeViewData, "Data Log 4");
    auto* page = qobject_cast<TFrameQKD_DataLogPage*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    ASSERT_TRUE(ExchangeUntil(
        [&] { return page->ButtonReadAll->isEnabled() && Label("LabelUsedRecord4")->text() == "7"; }, 40));
    EXPECT_EQ(Label("LabelRecordSize4")->text(), "30");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonReadAll->click();
    ASSERT_TRUE(ExchangeUntil([&] { return !page->IsReadingLog(); }, 60));
    // Two columns for number and time, then two items in each of three blocks. The blocks follow
    // one another, so column 4 is the first item's maximum and column 7 the second item's minimum.
    ASSERT_EQ(page->Model->columnCount(), 8);
    EXPECT_EQ(page->Model->headerData(3, Qt::Horizontal).toString(), "THD Volts AN/AB (Avg)");
    EXPECT_EQ(page->Model->headerData(7, Qt::Horizontal).toString(), "THD Volts AN/AB (Min)");
    EXPECT_EQ(page->Model->rowCount(), 7);
    EXPECT_EQ(page->Model->index(6, 0).data().toString(), "6");
    EXPECT_TRUE(page->Model->index(6, 4).data().toString().startsWith("216.")) << "the maximum block";
}

// Every log, its list holding a register the program does not name: each value stands under its
// own item in the grid and in the saved file, one row per record, the record stepped by the size
// the meter gives (12 bytes and two per listed register, six in log 4).
TEST_F(QuorvaKDataLogPage, AnUnnamedRegisterKeepsEveryValueUnderItsOwnItem)
{
    // The unnamed 0x1234 stands in the middle on purpose: if its word were left out, the one-word
    // and two-word items behind it would show shifted values.
    const QVector<std::uint16_t> listed { 0x4002, 0x4003, 0x1234, 0x405A, 0x4012, 0x4013 };
    // The sizes follow from six listed registers: 12 + 2 x 6 is 24 and 12 + 6 x 6 is 48. With 23
    // records the last window is a short one of 3 in both cases.
    const struct {
        int Log;
        const char* Profile;
        int Model;
        int RecordSize;
    } cases[] = { { 0, "KD:3.01", 1, 24 }, { 1, "KD:3.01", 1, 24 }, { 2, "KD:3.01", 1, 24 }, { 3, "KZ:1.01", 4, 48 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Log + 1);
        CreateWindowed(c.Model, QString::fromLatin1(c.Profile));
        Form->SetConnection(&Line);
        Start();
        QuorvaKDataLogSim::SetSettings(Sim, 5, c.Log, listed, 10, 15);
        QuorvaKDataLogSim::SetRecords(Sim, 5, c.Log, 23);
        const bool log4 = c.Log == 3;
        Select(Win()->TreeViewData, log4 ? "Data Log 4" : "Data Log");
        auto* page = qobject_cast<TFrameQKD_DataLogPage*>(Win()->PageFrame);
        ASSERT_TRUE(page);
        if (!log4)
            page->ComboDataLog->setCurrentIndex(c.Log);
        // The name is kept in a variable because the condition below uses its bytes again at each
        // exchange.
        const QByteArray used = "LabelUsedRecord" + QByteArray::number(c.Log + 1);
        ASSERT_TRUE(ExchangeUntil(
            [&] { return page->ButtonReadAll->isEnabled() && Label(used.constData())->text() == "23"; }, 60));
        ASSERT_TRUE(Read(page));

        // The columns: every listed item in its place, the unnamed register by its address.
        const QStringList names { "Volts AN", "1234", "THD Volts AN/AB", "I A" };
        QStringList titles { "No.", "Time Stamp" };
        // The suffix is the outer loop: all items of one block come before the first item of the
        // next.
        for (const QString& suffix : log4 ? QStringList { " (Avg)", " (Max)", " (Min)" } : QStringList { "" })
            for (const QString& name : names)
                titles += name + suffix;
        QStringList shown;
        for (int column = 0; column < page->Model->columnCount(); ++column)
            shown += page->Model->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(shown, titles);
        ASSERT_EQ(page->Model->rowCount(), 23);

        // Each value as the meter's record holds it at the item's place: the record's words after
        // its number and time, the list once per block.
        const TQuorvaKDataLogFormat format = Form->DataLogFormat();
        // The word at which each of the four items starts within a block: Volts AN takes words 0
        // and 1, 1234 word 2, THD word 3 and I A words 4 and 5.
        const int offsets[] = { 0, 2, 3, 4 };
        const QDateTime first(QDate(2024, 1, 17), QTime(8, 0));
        for (int row = 0; row < 23; ++row) {
            const QVector<std::uint16_t> record
                = QuorvaKDataLogSim::Record(Sim, 5, c.Log, static_cast<std::uint32_t>(row));
            ASSERT_EQ(record.size() * 2, c.RecordSize);
            EXPECT_EQ(page->Model->index(row, 0).data().toString(), QString::number(row));
            EXPECT_EQ(page->Model->index(row, 1).data().toString(),
                first.addSecs(row * 15 * 60).toString("yyyy-MM-dd HH:mm:ss"));
            for (int block = 0; block < (log4 ? 3 : 1); ++block)
                for (int item = 0; item < 4; ++item) {
                    // For I A in log 4's maximum block, block 1 and item 3, the column is 2 + 4 +
                    // 3 = 9 and the value starts at word 5 + 6 + 4 = 15 of the record.
                    const int column = 2 + 4 * block + item;
                    // The unnamed register keeps its column, but its cells are empty because its
                    // format is not known.
                    const QString expected = item == 1 ? QString()
                                                       : FormatLogItemValue(listed[offsets[item]],
                                                           record.constData() + 5 + 6 * block + offsets[item], format);
                    EXPECT_EQ(page->Model->index(row, column).data().toString(), expected)
                        << "row " << row << " column " << titles[column].toStdString();
                }
        }

        // The saved file: the same rows, one per record.
        const QString csv = Dir.filePath(QStringLiteral("log%1.csv").arg(c.Log + 1));
        Asked->AnswerFile(csv, 2);
        page->ButtonSave->click();
        const QStringList lines = FileLines(csv);
        ASSERT_EQ(lines.size(), 24);
        EXPECT_EQ(lines[0], titles.join(','));
        for (int row = 0; row < 23; ++row) {
            QStringList fields;
            for (int column = 0; column < titles.size(); ++column) {
                const QString cell = page->Model->index(row, column).data().toString();
                // The number and the time stamp are saved as shown; the item values lose their
                // units.
                fields += column < 2 ? cell : StripUnitText(cell);
            }
            EXPECT_EQ(lines[row + 1], fields.join(','));
        }
        // The form is dropped before the next round creates one with another profile and model.
        Form.reset();
    }
}

// ---- Settings pages ----

class QuorvaKDataLogSettingsPage : public QuorvaKWindowFixture {
protected:
    // Opens a log's settings page by way of its parent node and lets the queued reads finish, so
    // the fields hold the meter's values on return. The result is null if another page came up.
    TFrameQKD_DataLogSettingsPage* Open(const char* profile, int model, const char* node)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Start();
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        Select(Win()->TreeViewSettings, "Power Meter");
        Select(Win()->TreeViewSettings, QStringLiteral("Power Meter > ") + QString::fromLatin1(node));
        Drain();
        return qobject_cast<TFrameQKD_DataLogSettingsPage*>(Win()->PageFrame);
    }
    // Adds items as a user would. The category is set first because the list shows that category's
    // items, and the old selection is cleared so that only the given rows are added. Rows must
    // exist, as QListWidget gives a null item for others.
    static void Choose(TFrameQKD_DataLogSettingsPage* page, int category, const QList<int>& items)
    {
        page->ComboDataType->setCurrentIndex(category);
        page->ListDataLog->clearSelection();
        for (int i : items)
            page->ListDataLog->item(i)->setSelected(true);
        page->ButtonAdd->click();
    }
};

TEST_F(QuorvaKDataLogSettingsPage, ChosenItemsReachTheMeterAndComeBack)
{
    TFrameQKD_DataLogSettingsPage* page = Open("KD:3.01", 1, "Data Log 1");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->ListDataLogSet->count(), 3);
    EXPECT_EQ(page->EditRegisters->text(), "6");
    EXPECT_EQ(page->TrackBar->value(), 10);
    EXPECT_EQ(page->TrackBar->maximum(), 100);
    EXPECT_EQ(page->LabelMaxRecords->text(), "27300");

    page->ButtonClearAll->click();
    // 228 bytes are the room for 114 registers. The size of 14 used for the next figure is that of
    // a record with one register, so an empty list is counted as one and not as none.
    EXPECT_EQ(page->EditBytesRemaining->text(), "228");
    EXPECT_EQ(page->LabelMaxRecords->text(), "46810"); // 10 x (65536 div 14)
    Choose(page, 0, { 1 }); // Volts AN
    Choose(page, 13, { 0 }); // AO 211 Raw Value
    Choose(page, 0, { 1 }); // already chosen: nothing, no message
    EXPECT_EQ(page->EditRegisters->text(), "3");
    EXPECT_EQ(page->EditBytesUsed->text(), "6");
    page->TrackBar->setValue(20);
    EXPECT_EQ(page->EditSectors->text(), "20");
    page->EditInterval->setText("5");
    page->RadioContinuousMode->setChecked(true);
    // The update asks twice, once to confirm the write and once about the erase, and goes ahead
    // after both.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[1].Text, "Notice: Data Log 1, 2 and 3 will be erased!");
    // The click only queues the requests. They are sent during Drain, so clearing now leaves the
    // first write as entry 0.
    Sent.clear();
    Drain();
    // The header packs 3 registers and 0x14 = 20 sectors into one word, followed by the interval
    // 5. The same word is found in the meter as 0x0314.
    EXPECT_EQ(Sent.value(0), "05,10,11,00,00,02,04,03,14,00,05");
    EXPECT_TRUE(Sent.value(1).startsWith("05,10,11,02,00,75,EA,40,02,40,03,43,81,00,00"))
        << Sent.value(1).toStdString();
    EXPECT_EQ(Sim.Holding(5, 0x1100), 0x0314);
    EXPECT_EQ(QuorvaKDataLogSim::Records(Sim, 5, 0), 0u) << "the meter erased the log";
    // The write is followed by reads of the same blocks, so these values have gone to the meter
    // and come back.
    EXPECT_EQ(page->ListDataLogSet->count(), 2);
    EXPECT_EQ(page->ListDataLogSet->item(1)->text(), "4381: AO 211 Raw Value");
    EXPECT_EQ(page->EditInterval->text(), "5");
    EXPECT_TRUE(page->RadioContinuousMode->isChecked());

    // The erase notice answered No: nothing is stored or sent.
    page->EditInterval->setText("9");
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
    page->ButtonUpdate->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Form->DataLogSettings[0].Interval, "5");
}

// A list the user shortened is written as chosen, zeros in the removed item's registers: the
// meter's words go back only for a list left as the page showed it (its header's count unchanged).
TEST_F(QuorvaKDataLogSettingsPage, ARemovedLastItemLeavesZerosInItsRegisters)
{
    TFrameQKD_DataLogSettingsPage* page = Open("KD:3.01", 1, "Data Log 1");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->ListDataLogSet->count(), 3);
    // Six registers from 0x1102 hold three items, so the third takes 0x1106 and 0x1107. It must be
    // non-zero beforehand, or the zeros checked below would prove nothing.
    const std::uint16_t last = Sim.Holding(5, 0x1106);
    ASSERT_NE(last, 0);
    page->ListDataLogSet->item(2)->setSelected(true);
    page->ButtonRemove->click();
    EXPECT_EQ(page->EditRegisters->text(), "4");
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes);
    page->ButtonUpdate->click();
    Drain();
    // The high byte of the header is the register count; the low byte with the sectors is not of
    // interest here.
    EXPECT_EQ(Sim.Holding(5, 0x1100) >> 8, 4);
    EXPECT_EQ(Sim.Holding(5, 0x1106), 0);
    EXPECT_EQ(Sim.Holding(5, 0x1107), 0);
    EXPECT_EQ(page->ListDataLogSet->count(), 2);
}

TEST_F(QuorvaKDataLogSettingsPage, AccountingAndTheSharedBar)
{
    TFrameQKD_DataLogSettingsPage* page = Open("KD:2.90", 1, "Data Log 1");
    ASSERT_TRUE(page);
    // The bar's end depends on the firmware: 63 sectors here, against 100 for 3.01. The scheduled
    // mode is hidden for the same reason.
    EXPECT_EQ(page->TrackBar->maximum(), 63);
    EXPECT_FALSE(page->RadioScheduledMode->isVisibleTo(page));
    page->ButtonClearAll->click();
    // 57 two-register items fill the record exactly; the 58th is refused.
    QList<int> all;
    for (int i = 0; i < 33; ++i)
        all += i;
    Choose(page, 0, all);
    EXPECT_EQ(page->EditRegisters->text(), "66");
    // The counts add up as 33 + 6 + 9 + 9 = 57 items, or 66 + 12 + 18 + 18 = 114 registers, which
    // are all of the 228 bytes.
    Choose(page, 1, { 0, 1, 2, 3, 4, 5 });
    Choose(page, 2, { 0, 1, 2, 3, 4, 5, 6, 7, 8 });
    Choose(page, 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8 });
    EXPECT_EQ(page->EditRegisters->text(), "114");
    EXPECT_EQ(page->EditBytesRemaining->text(), "0");
    EXPECT_EQ(page->ListDataLogSet->count(), 57);
    Asked->Answer(PromptAnswer::Ok);
    Choose(page, 3, { 0 });
    // One message in all shows that the 57 items before went in without any.
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, "Data Log Parameters are full.");
    EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
    EXPECT_EQ(page->ListDataLogSet->count(), 57);
    // Removing a metering item frees two registers.
    page->ListDataLogSet->clearSelection();
    page->ListDataLogSet->item(0)->setSelected(true);
    page->ButtonRemoveClick();
    EXPECT_EQ(page->EditRegisters->text(), "112");

    // Log 2's part of the bar starts at log 1's end.
    Select(Win()->TreeViewSettings, "Power Meter > Data Log 2");
    Drain();
    // The page is fetched anew, since the frame now shows log 2.
    auto* second = qobject_cast<TFrameQKD_DataLogSettingsPage*>(Win()->PageFrame);
    ASSERT_TRUE(second);
    // Log 1 holds the bar up to 10, so a value of 3 is moved back to 10. Log 2's sectors are the
    // distance from there, 10 - 10 = 0, and with no sectors there are no records.
    second->TrackBar->setValue(3);
    EXPECT_EQ(second->TrackBar->value(), 10);
    EXPECT_EQ(second->EditSectors->text(), "0");
    EXPECT_EQ(second->LabelMaxRecords->text(), "0");
}

TEST_F(QuorvaKDataLogSettingsPage, LogFourPageAndTheRecordSizeMessage)
{
    TFrameQKD_DataLogSettingsPage* page = Open("KZ:1.01", 4, "Data Log 4");
    ASSERT_TRUE(page);
    // Log 4 does not share its sectors with the other logs, so it has no bar and the sectors are a
    // plain number.
    EXPECT_FALSE(page->TrackBar);
    EXPECT_EQ(page->EditSectors->text(), "50");
    EXPECT_EQ(page->LabelMaxRecords->text(), "182000"); // 50 x (65536 div 18)
    EXPECT_TRUE(page->RadioScheduledMode->isVisibleTo(page));
    // 19 metering items fill log 4.
    QList<int> items;
    for (int i = 0; i < 20; ++i)
        items += i;
    Asked->Answer(PromptAnswer::Ok);
    Choose(page, 0, items);
    EXPECT_EQ(page->ListDataLogSet->count(), 19);
    EXPECT_EQ(page->EditRegisters->text(), "38");
    page->EditInterval->setText("1");
    page->RadioContinuousMode->setChecked(true);

    // The meter refuses the record size: one message at the first status after the write.
    QuorvaKDataLogSim::SetStatus(Sim, 5, true, 0xC1);
    Asked->ClearAsked();
    // The first two answers are for the update and the erase notice. The third is for the message
    // that follows when the status is read back after the write.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonUpdate->click();
    Drain();
    ASSERT_EQ(Asked->Asked().size(), 3);
    EXPECT_EQ(Asked->Asked()[1].Text, "Notice: Data Log 4 will be erased!");
    EXPECT_EQ(Asked->Asked()[2].Text, "The value of Record Size is wrong. Please set Data Log 4 Settings again.");
    // A further status read with the same error must stay silent, or the message would return at
    // each poll.
    Form->QueueRequests({ "01,03,64,00,00,04" });
    Drain();
    EXPECT_EQ(Asked->Asked().size(), 3);
}

} // namespace
