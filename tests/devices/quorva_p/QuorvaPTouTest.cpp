// The Quorva-P5's TOU calendar and ten-year holidays in the logic form: the read-backs of both
// register maps, the two write builders and their refusals, and Send All with the TOU groups,
// against the simulated meter.

#include "QuorvaPFormFixture.h"
#include "TouPageTestUtil.h"
#include "glbQuorvaPTou.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// A calendar that every field of converts.
void FillTou(TFormQuorvaP5Form& f)
{
    TQuorvaPTouSettings& t = f.TouSettings;
    t.YearTimeZoneNo = "2";
    t.DailyMeterNo = "3";
    t.DailyNo = "4";
    t.TariffNo = "3";
    // A bit mask of the seven days: 65 = 0x41 sets bits 0 and 6.
    t.Weekend = "65";
    t.WeekendNo = "2";
    t.SpecialDayNo = "1";
    t.TOUEnable = TFlagWord(1);
    t.ResetInitialization = false;
    t.BalanceType = 1;
    t.BalanceTime = "01 00:00:00";
    // Each entry gets a text that converts, because a single one that does not makes
    // WriteTouSettings refuse the whole calendar. The all-zero entry is accepted as an empty one,
    // although a month of 00 beside a real day is refused.
    for (auto& s : t.TimeZone)
        s = "00-00 00";
    t.TimeZone[0] = "03-21 02";
    for (auto& schedule : t.DayTime)
        for (auto& segment : schedule)
            segment = "00:00 00";
    t.DayTime[0][0] = "07:30 01";
    for (auto& h : t.OfficialHoliday)
        h = "00-00 00";
    // The last entry of the second holiday block, so it must turn up as the final three words of
    // that block's write: 00,0C,00,19,00,05.
    t.OfficialHoliday[29] = "12-25 05";
    TQuorvaPTouDstSettings& d = f.TouDstSettings;
    d.DSTEnable = true;
    d.DSTFormat = 1;
    d.DSTStartMonth1 = 2; // March
    d.DSTStartDay1 = "10";
    d.DSTStartHour1 = "2";
    // Despite its prefix this is a text in the settings and not a widget. It is the start minute
    // of format 1 and goes out as word 5 of the daylight saving block.
    d.EditDSTStartMinute1 = "0";
    d.DSTStartAjTime1 = "60";
    d.DSTEndMonth1 = 10;
    d.DSTEndDay1 = "3";
    d.DSTEndHour1 = "2";
    d.DSTEndMinute1 = "0";
    d.DSTEndAjTime1 = "60";
    d.DSTStartMonth2 = 2;
    d.DSTStartWeek2 = 0; // Sunday
    d.DSTStartWeekNum2 = 4; // the fifth week
    d.DSTStartHour2 = "2";
    d.DSTStartMinute2 = "0";
    d.DSTStartAjTime2 = "60";
    d.DSTEndMonth2 = 10;
    d.DSTEndWeek2 = 6;
    d.DSTEndWeekNum2 = 0;
    d.DSTEndHour2 = "3";
    d.DSTEndMinute2 = "0";
    d.DSTEndAjTime2 = "60";
}

void FillHolidays(TFormQuorvaP5Form& f, const char* start, const char* end)
{
    TQuorvaPTouHolidaySettings& h = f.TouHolidaySettings;
    h.HoliSetEnable = TFlagWord(1);
    h.HolidayStartYear = start;
    h.HolidayEndYear = end;
    for (std::size_t k = 0; k < 10; ++k) {
        for (auto& entry : h.Years[k].Hiliday)
            entry = "00-00 00";
        // The tables are labelled 2024 to 2033 whatever range is passed in, so a test can spoil
        // the range alone and leave the rest convertible.
        h.Years[k].YearSettings = QString::number(2024 + k);
        h.Years[k].HolidayNum = "0";
    }
    h.Years[0].Hiliday[0] = "01-01 02";
    h.Years[0].HolidayNum = "1";
    // Clears all rows before the first is filled. A row left without a date is sent as zeros and
    // comes back as 00/00/2000.
    f.HolidayCodes = {};
    f.HolidayCodes.ActualDate[0] = "12/25/2024";
    f.HolidayCodes.HolidayCode[0] = 1;
    f.HolidayCodes.Sched[0] = 4;
}

using TouPageTest::WriteWords;

// Works on the logic form without any page: the tests fill its settings, call a write builder and
// read the queued commands by position, or hand it register blocks as if the meter had replied.
// Where Drain is called, the queue runs through the simulated meter, which sits at address 5
// although queued commands say 01.
class QuorvaPTou : public QuorvaPFormFixture {
protected:
    // Builds a fresh form for the given firmware, so loops call it once per case and no change
    // from the case before remains. The settings are filled after Create, and the queues and
    // prompts are cleared last, since the tests count commands from q[0] and compare the whole
    // message list.
    void Make(const char* firmware)
    {
        Meter = TQuorvaPProfile::ForModel(2, QString::fromLatin1(firmware));
        Meter.Address = 5;
        Create(2, 10);
        Form->FirmwareVersion = QString::fromLatin1(firmware);
        FillTou(*Form);
        FillHolidays(*Form, "2024", "2033");
        Form->CommandQueue.clear();
        Form->PriorityQueue.clear();
        Asked->ClearAsked();
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const AskedQuestion& q : Asked->Asked())
            texts += q.Text;
        return texts;
    }
    // Builds a block of zeros with just the named offsets set. The count matters as much as the
    // start address, because the form decodes a block by both.
    void FeedWords(std::uint16_t start, int count, std::initializer_list<std::pair<int, std::uint16_t>> set)
    {
        QVector<std::uint16_t> words(count, 0);
        for (const auto& [k, v] : set)
            words[k] = v;
        Feed(start, words);
    }
};

TEST_F(QuorvaPTou, BlocksDecodeByStartAndExactCountInBothMaps)
{
    Make("3.01");
    // Seasons: "MM-DD ID"; a number of three digits keeps them.
    FeedWords(0x0820, 36, { { 0, 3 }, { 1, 21 }, { 2, 2 }, { 3, 12 }, { 4, 5 }, { 5, 123 } });
    EXPECT_EQ(Form->TouSettings.TimeZone[0], "03-21 02");
    EXPECT_EQ(Form->TouSettings.TimeZone[1], "12-05 123");
    // Segments "HH:MM ID", the schedule by its start; odd schedules come with one register more.
    FeedWords(0x1164 + 42, 42, { { 0, 8 }, { 1, 0 }, { 2, 1 } });
    // 0x1164 + 42 = 0x118E is schedule 2, read with exactly 42 registers. The next two feeds swap
    // the lengths, 42 for schedule 1 and 43 for schedule 2, and neither may change what is stored.
    EXPECT_EQ(Form->TouSettings.DayTime[1][0], "08:00 01");
    FeedWords(0x0844, 42, { { 0, 9 } });
    FeedWords(0x086E, 43, { { 0, 9 } });
    EXPECT_EQ(Form->TouSettings.DayTime[0][0], "07:30 01") << "a schedule 1 of 42 registers is not decoded";
    EXPECT_EQ(Form->TouSettings.DayTime[1][0], "08:00 01") << "a schedule 2 of 43 registers is not decoded";
    // Schedule 14 in the older map: 0x0844 + 13 * 42 = 0x0A66. Words 39 to 41 are its segment 14,
    // the hour, minute and tariff.
    FeedWords(0x0A66, 42, { { 39, 23 }, { 40, 59 }, { 41, 4 } });
    EXPECT_EQ(Form->TouSettings.DayTime[13][13], "23:59 04");

    // The general block: billing time, fault word, flags on for any word but 0.
    FeedWords(0x1120, 15, { { 0, 12 }, { 7, 2 }, { 8, 1 }, { 9, 1 }, { 10, 1 }, { 14, 10 } });
    EXPECT_EQ(Form->TouSettings.YearTimeZoneNo, "12");
    EXPECT_EQ(Form->TouSettings.BalanceTime, "01 00:00:00");
    EXPECT_EQ(Form->TouSettings.FaultStatusWord, "000A");
    EXPECT_TRUE(Form->TouSettings.TOUEnable.On()) << "the meter's 2 is on, and a write puts it back as it came";
    EXPECT_TRUE(Form->TouSettings.ResetInitialization);
    EXPECT_EQ(Form->TouSettings.BalanceType, 1);
    // The general block is written with 14 registers but read with 15, and just the read length is
    // decoded. The 7 must therefore not replace the 12.
    FeedWords(0x0800, 14, { { 0, 7 } });
    EXPECT_EQ(Form->TouSettings.YearTimeZoneNo, "12") << "14 registers decode nothing";

    // Daylight saving: any nonzero switch; months and week numbers from 1.
    FeedWords(0x1100, 24, { { 0, 2 }, { 2, 3 }, { 13, 6 }, { 14, 5 }, { 18, 0 } });
    EXPECT_TRUE(Form->TouDstSettings.DSTEnable);
    // The meter's 3 is list position 2, and the fifth week is position 4, but the weekday 6 stays
    // 6. A month of 0 becomes -1, meaning that nothing is selected.
    EXPECT_EQ(Form->TouDstSettings.DSTStartMonth1, 2);
    EXPECT_EQ(Form->TouDstSettings.DSTStartWeek2, 6);
    EXPECT_EQ(Form->TouDstSettings.DSTStartWeekNum2, 4);
    EXPECT_EQ(Form->TouDstSettings.DSTEndMonth2, -1);

    // Official holidays in two blocks.
    FeedWords(0x13DD, 45, { { 42, 12 }, { 43, 25 }, { 44, 5 } });
    EXPECT_EQ(Form->TouSettings.OfficialHoliday[29], "12-25 05");

    // The first year from either map, the same keys.
    for (const std::uint16_t start : { 0x1500, 0x0B00 }) {
        // The two maps get different days, so the second round cannot pass on the entry that the
        // first one left behind.
        const std::uint16_t day = start == 0x1500 ? 1 : 2;
        // Thirty entries of three words fill offsets 0 to 89, the year is at 90 and the count at
        // 91. The first year is read with 93 registers; the later ones, as in the feed after this
        // loop, with 92.
        FeedWords(start, 93, { { 0, 1 }, { 1, day }, { 2, 3 }, { 90, 2025 }, { 91, 1 } });
        EXPECT_EQ(Form->TouHolidaySettings.Years[0].Hiliday[0], QStringLiteral("01-0%1 03").arg(day));
        EXPECT_EQ(Form->TouHolidaySettings.Years[0].YearSettings, "2025");
        EXPECT_EQ(Form->TouHolidaySettings.Years[0].HolidayNum, "1");
    }
    FeedWords(0x155C, 92, { { 90, 2026 } });
    EXPECT_EQ(Form->TouHolidaySettings.Years[1].YearSettings, "2026");

    // The holiday switch sets the dialog button's flag with it.
    Form->HolidayButtonEnabled = true;
    // Set to true first, so the feed with a switch of 0 has to turn it off. The block is three
    // words: the switch, the start year and the end year; any switch word other than 0, such as
    // the 5 below, turns it on.
    FeedWords(0x112F, 3, { { 0, 0 }, { 1, 2024 }, { 2, 2033 } });
    EXPECT_FALSE(Form->TouHolidaySettings.HoliSetEnable.On());
    EXPECT_FALSE(Form->HolidayButtonEnabled);
    EXPECT_EQ(Form->TouHolidaySettings.HolidayEndYear, "2033");
    FeedWords(0x0AEA, 3, { { 0, 5 } });
    EXPECT_TRUE(Form->TouHolidaySettings.HoliSetEnable.On());
    EXPECT_TRUE(Form->HolidayButtonEnabled);
}

TEST_F(QuorvaPTou, TouWriteSendsEveryBlockThenReadsThemBackByFirmware)
{
    for (const char* firmware : { "3.01", "2.50" }) {
        Make(firmware);
        const bool newer = QLatin1String(firmware) == QLatin1String("3.01");
        ASSERT_TRUE(Form->WriteTouSettings());
        const QStringList& q = Form->CommandQueue;
        // Nineteen writes, then nineteen reads of the same blocks in the same order: general,
        // seasons, fourteen schedules, two holiday blocks and daylight saving. Queueing the reads
        // last means that they show the meter's state after the complete write.
        ASSERT_EQ(q.size(), 19 + 19);
        EXPECT_TRUE(q[0].startsWith(newer ? "01,10,11,20,00,0E,1C" : "01,10,08,00,00,0E,1C"));
        EXPECT_EQ(WriteWords(q[0]), (QList<int> { 2, 3, 4, 3, 65, 2, 1, 1, 0, 1, 1, 0, 0, 0 }));
        // 0x24 = 36 registers, 0x48 = 72 bytes, starting with season 1 as 3, 21, 2.
        EXPECT_TRUE(q[1].startsWith(newer ? "01,10,11,40,00,24,48,00,03,00,15,00,02" : "01,10,08,20,00,24,48,00,03"));
        EXPECT_TRUE(q[2].startsWith(newer ? "01,10,11,64,00,2A,54,00,07,00,1E,00,01" : "01,10,08,44,00,2A,54"));
        EXPECT_TRUE(q[15].startsWith(newer ? "01,10,13,86,00,2A,54" : "01,10,0A,66,00,2A,54"));
        EXPECT_TRUE(q[16].startsWith(newer ? "01,10,13,B0,00,2D,5A" : "01,10,0A,90,00,2D,5A"));
        EXPECT_TRUE(q[17].startsWith(newer ? "01,10,13,DD,00,2D,5A" : "01,10,0A,BD,00,2D,5A"));
        EXPECT_TRUE(q[17].endsWith(",00,0C,00,19,00,05"));
        EXPECT_TRUE(q[18].startsWith(newer ? "01,10,11,00,00,18,30" : "01,10,07,00,00,18,30"));
        // Months and week numbers counted from 1, the weekday as it is.
        EXPECT_EQ(WriteWords(q[18]),
            (QList<int> { 1, 1, 3, 10, 2, 0, 60, 11, 3, 2, 0, 60, 3, 0, 5, 2, 0, 60, 11, 6, 1, 3, 0, 60 }));
        const QStringList reads = q.mid(19);
        EXPECT_EQ(reads.first(), newer ? "01,03,11,20,00,0F" : "01,03,08,00,00,0F");
        // Some blocks are read one register longer than they are written: schedule 1 with 43
        // against 42, the first holiday block with 46 against 45. Schedule 2 is read with the same
        // 42 as its write.
        EXPECT_EQ(reads[2], newer ? "01,03,11,64,00,2B" : "01,03,08,44,00,2B");
        EXPECT_EQ(reads[3], newer ? "01,03,11,8E,00,2A" : "01,03,08,6E,00,2A");
        EXPECT_EQ(reads[16], newer ? "01,03,13,B0,00,2E" : "01,03,0A,90,00,2E");
        EXPECT_EQ(reads.last(), newer ? "01,03,11,00,00,18" : "01,03,07,00,00,18");
    }

    // Through the meter and back.
    Make("3.01");
    ASSERT_TRUE(Form->WriteTouSettings());
    // The commands already hold the season, so clearing the stored text proves that the value
    // checked after Drain came from the meter's reply.
    Form->TouSettings.TimeZone[0].clear();
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x1140), 3);
    EXPECT_EQ(Sim.Holding(5, 0x1140 + 2), 2);
    EXPECT_EQ(Form->TouSettings.TimeZone[0], "03-21 02");
    EXPECT_EQ(Form->TouSettings.DayTime[0][0], "07:30 01");
    EXPECT_EQ(Form->TouDstSettings.DSTStartWeekNum2, 4);
}

TEST_F(QuorvaPTou, TouWriteRefusesWhatDoesNotConvertAndQueuesNothing)
{
    struct TCase {
        // Each function breaks one field of a calendar that otherwise converts, so the single
        // message must name exactly that field. The lambdas capture nothing, which lets them
        // convert to this plain function pointer.
        void (*Spoil)(TFormQuorvaP5Form&);
        const char* Message;
    };
    const TCase cases[] = {
        { [](TFormQuorvaP5Form& f) { f.TouSettings.DayTime[13][13] = "7:xx 1"; },
            "TOU Schedule #14 Segment 14 Minute: 'xx' is not a valid number" },
        { [](TFormQuorvaP5Form& f) { f.TouSettings.YearTimeZoneNo = "13"; },
            "Season Setting: '13' is out of range (0~12)" },
        // Each number of an entry inside its own domain, named by the entry and the part.
        { [](TFormQuorvaP5Form& f) { f.TouSettings.TimeZone[11] = "00-15 01"; },
            "TOU Seasons 12 Month: '00' is out of range (1~12)" },
        { [](TFormQuorvaP5Form& f) { f.TouSettings.OfficialHoliday[0] = "06-31 02"; },
            "Holidays 1 Day: '31' is not a day of month 6" },
        { [](TFormQuorvaP5Form& f) { f.TouSettings.DayTime[2][3] = "07:30 9"; },
            "TOU Schedule #3 Segment 4 Tariff: '9' is out of range (0~3)" },
        { [](TFormQuorvaP5Form& f) { f.TouSettings.BalanceTime = ""; },
            "Monthly Billing Mode Time: '' is not a time of the form DD HH:MM:SS" },
        { [](TFormQuorvaP5Form& f) { f.TouDstSettings.DSTEndWeek2 = -1; },
            "Format 2 DST Ending Weekday: no item is selected" },
    };
    for (const TCase& c : cases) {
        Make("3.01");
        c.Spoil(*Form);
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->WriteTouSettings());
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        EXPECT_EQ(Messages(), QStringList { QString::fromLatin1(c.Message) });
    }
}

TEST_F(QuorvaPTou, HolidayWriteChecksTheRangeAndSendsTheCodeTableWithTheVendorWrite)
{
    struct TRange {
        const char* Start;
        const char* End;
        bool Sent;
    };
    // Both ends count: 2024 to 2033 is ten years and is sent, 2024 to 2034 is eleven and is
    // refused. An end before its start is refused with the same message.
    for (const TRange& r :
        { TRange { "2024", "2033", true }, TRange { "2024", "2034", false }, TRange { "2025", "2024", false } }) {
        Make("3.01");
        FillHolidays(*Form, r.Start, r.End);
        if (!r.Sent)
            Asked->Answer(PromptAnswer::Ok);
        EXPECT_EQ(Form->WriteTouHolidaySettings(), r.Sent) << r.Start << "-" << r.End;
        EXPECT_EQ(Form->CommandQueue.isEmpty(), !r.Sent);
        EXPECT_EQ(Messages(), r.Sent ? QStringList() : QStringList { "The scope of Holiday-setting is more than 10!" });
    }

    Make("3.01");
    ASSERT_TRUE(Form->WriteTouHolidaySettings());
    const QStringList& q = Form->CommandQueue;
    // Thirteen writes and thirteen reads: the switch with the range, ten year tables, and the code
    // table in two blocks. The reads therefore start at index 13, and the code table's two reads
    // are at 24 and 25.
    ASSERT_EQ(q.size(), 13 + 13);
    EXPECT_EQ(q[0], "01,10,11,2F,00,03,06,00,01,07,E8,07,F1");
    EXPECT_TRUE(q[1].startsWith("01,10,15,00,00,5C,B8,00,01,00,01,00,02"));
    // The tenth year lies at 0x1500 + 9 * 92 = 0x183C. Each year is written as 0x5C = 92
    // registers, 0xB8 = 184 bytes.
    EXPECT_TRUE(q[10].startsWith("01,10,18,3C,00,5C,B8"));
    // Two words per row: 0x0C19 is month 12 and day 25, 0x1801 is year 2024 as 24 with code 1. The
    // zeros after it are the second row, which has no date.
    EXPECT_TRUE(q[11].startsWith("01,6A,F6,00,00,64,C8,0C,19,18,01,00,00"));
    // The schedules have a block of their own, one register for each of the fifty rows: the first
    // row's list position 4, then 49 zeros.
    EXPECT_EQ(q[12], "01,6A,F6,64,00,32,64,00,04" + QString(",00,00").repeated(49));
    EXPECT_EQ(q.mid(13, 3), (QStringList { "01,03,11,2F,00,03", "01,03,15,00,00,5D", "01,03,15,5C,00,5C" }));
    EXPECT_EQ(q.mid(24), (QStringList { "01,03,F6,00,00,64", "01,03,F6,64,00,32" }));

    // Below "3.01" the calendar moves, the code table stays.
    Make("2.50");
    ASSERT_TRUE(Form->WriteTouHolidaySettings());
    EXPECT_TRUE(Form->CommandQueue[0].startsWith("01,10,0A,EA,00,03,06"));
    EXPECT_TRUE(Form->CommandQueue[1].startsWith("01,10,0B,00,00,5C,B8"));
    EXPECT_TRUE(Form->CommandQueue[11].startsWith("01,6A,F6,00,00,64,C8,0C,19,18,01"));
    EXPECT_EQ(Form->CommandQueue[13], "01,03,0A,EA,00,03");
    // The tenth year in the older map, 0x0B00 + 9 * 92 = 0x0E3C. The code table keeps its
    // addresses from 0xF600 for both firmwares.
    EXPECT_EQ(Form->CommandQueue[23], "01,03,0E,3C,00,5C");

    // To the meter through function 0x6A and back as the meter's texts.
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0xF600), 0x0C19);
    EXPECT_EQ(Sim.Holding(5, 0xF601), 0x1801);
    EXPECT_EQ(Sim.Holding(5, 0xF664), 4);
    EXPECT_EQ(Sim.Holding(5, 0x0AEA), 1);
    EXPECT_TRUE(Sim.RequestLog().filter(QRegularExpression("^05,6A,F6,00,00,64,C8,")).size() == 1);
    EXPECT_EQ(Form->HolidayCodes.ActualDate[0], "12/25/2024");
    EXPECT_EQ(Form->HolidayCodes.ActualDate[1], "00/00/2000") << "a row without a date goes as the empty row";
    EXPECT_EQ(Form->TouHolidaySettings.Years[0].Hiliday[0], "01-01 02");
}

TEST_F(QuorvaPTou, HolidayCodeRowsThatDoNotFitTheirTableAreRefusedBeforeAnythingIsQueued)
{
    struct TCase {
        const char* Date;
        int Code;
        int Sched;
        const char* Message;
    };
    const TCase cases[] = {
        { "12/25/2024", -1, 0, "Holiday Code 1 Code: no item is selected" },
        { "12/25/2024", 1, -1, "Holiday Code 1 Sched: no item is selected" },
        { "12/25/1999", 1, 0, "Holiday Code 1 Actual Date Year: '1999' is out of range (2000~2099)" },
        { "12/25/2024", 7, 0, "Holiday Code 1 Code: item 7 is not in the list (0~6)" },
        // A code read from a file that would not fit its byte.
        { "12/25/2024", 300, 0, "Holiday Code 1 Code: item 300 is not in the list (0~6)" },
        // Once sent as a month the table does not have.
        { "00/25/2024", 1, 0, "Holiday Code 1 Actual Date Month: '00' is out of range (1~12)" },
    };
    // A fresh form for each case, with its first row spoiled. The year tables are valid and would
    // come first in the queue, so an empty queue shows that the rows are checked before anything
    // is added.
    for (const TCase& c : cases) {
        Make("3.01");
        Form->HolidayCodes.ActualDate[0] = QString::fromLatin1(c.Date);
        Form->HolidayCodes.HolidayCode[0] = c.Code;
        Form->HolidayCodes.Sched[0] = c.Sched;
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->WriteTouHolidaySettings()) << c.Date;
        EXPECT_TRUE(Form->CommandQueue.isEmpty()) << c.Date;
        EXPECT_EQ(Messages(), QStringList { QString::fromLatin1(c.Message) });
    }
}

TEST_F(QuorvaPTou, SendAllOfAP5SendsBothTouGroupsAfterDigitalIO)
{
    Make("3.01");
    // Every General and Digital I/O field as a read of the meter left it.
    Form->CommandQueue += QStringList { "01,03,10,00,00,2D", "01,03,10,80,00,06", "01,03,19,00,00,11" };
    Drain();
    ASSERT_EQ(Form->GeneralSettings.CT1, "200");
    // The reads above do not cover the network groups, which the run also converts, so their
    // fields are given usable values by hand.
    Form->NetModuleSettings.MNet_AutoIP = true;
    Form->NetModuleSettings.MNet_ModbusPort = "502";
    Form->NetModuleSettings.MNet_WebPort = "80";
    Form->NetModule2Settings.MNet_MailInterval = "0";
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    Form->SendAllSettings();
    EXPECT_EQ(Form->SendStepPath, "Net Module 2") << Messages().join('|').toStdString();
    const QStringList& q = Form->CommandQueue;
    // Gives the position of the first queued command with the prefix, or -1 if there is none. The
    // first check makes sure that the TOU write is present before positions are compared.
    const auto at = [&q](const char* prefix) {
        for (qsizetype k = 0; k < q.size(); ++k)
            if (q[k].startsWith(QLatin1String(prefix)))
                return k;
        return qsizetype(-1);
    };
    ASSERT_GE(at("01,10,11,20"), 0);
    EXPECT_LT(at("01,10,19,00"), at("01,10,11,20")) << "TOU follows Digital I/O";
    // Compares the last read of the TOU group with the first write of the holiday group, so each
    // group's read-backs stay ahead of the next group's writes.
    EXPECT_LT(at("01,03,11,00"), at("01,10,11,2F")) << "TOU Holiday follows TOU";
    EXPECT_LT(at("01,6A,F6,64"), at("01,10,1C")) << "the network groups come last";
    Drain(200);
    EXPECT_EQ(Sim.Holding(5, 0x1140), 3);
    EXPECT_EQ(Sim.Holding(5, 0xF601), 0x1801);

    // A range of eleven years refuses the whole run: nothing of it is queued.
    Make("3.01");
    FillHolidays(*Form, "2024", "2035");
    Form->CommandQueue += QStringList { "01,03,10,00,00,2D", "01,03,10,80,00,06", "01,03,19,00,00,11" };
    Drain();
    Form->NetModuleSettings.MNet_AutoIP = true;
    Form->NetModuleSettings.MNet_ModbusPort = "502";
    Form->NetModuleSettings.MNet_WebPort = "80";
    Form->NetModule2Settings.MNet_MailInterval = "0";
    Asked->ClearAsked();
    // Leaves nothing from the preparation in the queue, so the empty queue checked after the run
    // speaks for the run itself.
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Pending(), 0);
    EXPECT_EQ(Messages(), QStringList { "The scope of Holiday-setting is more than 10!" });
    EXPECT_EQ(Form->CommandQueue, QStringList());
    // The path stays at the step that was refused, whereas the successful run above ended at Net
    // Module 2. The groups before this step must not remain queued either.
    EXPECT_EQ(Form->SendStepPath, "TOU Holiday");
}

} // namespace
