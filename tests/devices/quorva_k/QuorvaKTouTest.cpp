// The TOU calendar, the ten-year holidays and the holiday-code table of the logic form: decoding
// the blocks, the write builders' requests in order, what they refuse, and what the simulated
// meter holds afterwards.

#include "QuorvaKFormFixture.h"

#include "IniFile.h"
#include "TestUtil.h"
#include "glbQuorvaKTou.h"

#include <gtest/gtest.h>

namespace {

// Tests the time-of-use side of the logic form in both directions: register words fed in must
// become field texts, and field texts must become write requests in a fixed order. Open brings a
// form to page 27 with its blocks already read, and the write tests then change fields, build the
// queue, compare it through Shape and let Drain exchange it with the simulated meter. Because the
// write builders queue reads behind their writes, the fields checked after Drain are the meter's
// answer, not what the test typed. Refusal cases expect one message and an empty queue. The last
// test needs no form and takes the same fields through an ini file and back.
class QuorvaKTouLogic : public QuorvaKFormFixture {
protected:
    // A KT on `profile`, identified, with the TOU and holiday blocks read in.
    void Open(const char* profile)
    {
        // The model text picks the firmware the meter reports, so it has to be set before Create
        // and the identification that follows.
        Meter = TQuorvaKProfile::FromModelText(QString::fromLatin1(profile));
        Create(2, 26);
        Form->QueueIdentifyAndPageReads();
        Drain();
        // Once the firmware is known the page's reads include the weekend block.
        Form->QueuePageReads();
        Drain();
        // The form and the current window each keep a page number; both are moved to 27 before the
        // page's reads are queued.
        Page = 27;
        CurrentWindow->Page = 27;
        Form->QueuePageReads();
        Drain();
    }
    // "func start count" of each request: "10 7800 0E", "03 7800 0F", "6A F700 64".
    static QStringList Shape(const QStringList& requests)
    {
        QStringList shapes;
        for (const QString& r : requests) {
            // Field 1 is the function, 2 and 3 the start, 4 and 5 the count. Only the low count
            // byte is kept, which is enough here because the largest block is 0x64 registers:
            // "01,10,78,00,00,0E,..." becomes "10 7800 0E".
            const QStringList f = r.split(',');
            shapes += f.value(1) + ' ' + f.value(2) + f.value(3) + ' ' + f.value(5);
        }
        return shapes;
    }
    // Pads the given words with zeros to the block's length, since a block is recognised by its
    // exact count as well as its start. A count shorter than the list would cut words off.
    static QVector<std::uint16_t> Words(std::initializer_list<std::uint16_t> first, int count)
    {
        QVector<std::uint16_t> w(first);
        w.resize(count);
        return w;
    }
};

TEST_F(QuorvaKTouLogic, BlocksDecodeByStartAndExactCount)
{
    Meter = TQuorvaKProfile::FromModelText("KT:3.50");
    Create(2, 26);
    // Words 0 to 3 are the season, daily meter, daily and tariff numbers, word 7 the enable word,
    // word 8 the reset flag, words 10 to 13 the billing day and time, and word 14 the fault
    // status.
    QVector<std::uint16_t> general = Words({ 2, 3, 4, 1, 65, 2, 5, 2, 1, 1, 31, 23, 59, 59, 0x0208 }, 15);
    Feed(0x7800, general);
    // A reference, so the checks below see what each later Feed changes in the form.
    const TQuorvaKTouSettings& t = Form->TouSettings;
    EXPECT_EQ(t.YearTimeZoneNo, "2");
    EXPECT_EQ(t.DailyMeterNo, "3");
    EXPECT_EQ(t.DailyNo, "4");
    EXPECT_EQ(t.TariffNo, "1");
    EXPECT_TRUE(t.TOUEnable.On()) << "any word but 0 is on; a write puts the meter's own word back";
    EXPECT_TRUE(t.ResetInitialization);
    EXPECT_EQ(t.BalanceTime, "31 23:59:59");
    EXPECT_EQ(t.FaultStatusWord, "0208");
    // The third word, 0x7702, is the first start month; 0 means no month and becomes -1, the value
    // for no selection.
    Feed(0x7700, Words({ 2, 1, 0 }, 24));
    EXPECT_TRUE(Form->TouDstSettings.DSTEnable) << "any word but 0 is on";
    EXPECT_EQ(Form->TouDstSettings.DSTStartMonth1, -1);
    // Twelve seasons of three words each, month, day and schedule, make the 36 registers.
    Feed(0x7820, Words({ 12, 25, 7 }, 36));
    EXPECT_EQ(t.TimeZone[0], "12-25 07");
    // A schedule is 14 segments of hour, minute and tariff, 42 registers. This reply is one short
    // of what the odd schedules are read with, so it must leave the field empty.
    Feed(0x7844, Words({ 6, 30, 1 }, 42));
    EXPECT_EQ(t.DayTime[0][0], "") << "an odd schedule needs 43 registers";
    Feed(0x7844, Words({ 6, 30, 1 }, 43));
    EXPECT_EQ(t.DayTime[0][0], "06:30 01");
    // 0x786E is 0x7844 + 42, the second schedule, which takes exactly 42. Words 3 to 5 are its
    // second segment.
    Feed(0x786E, Words({ 0, 0, 0, 7, 15, 2 }, 42));
    EXPECT_EQ(t.DayTime[1][1], "07:15 02");
    // The 30 holidays come in two blocks of 15 entries, 45 registers each, so the first entry of
    // this second block is index 15.
    Feed(0x7ABD, Words({ 1, 1, 14 }, 45));
    EXPECT_EQ(t.OfficialHoliday[15], "01-01 14");
    // Word 0 is the enable word, then each of the 12 seasons takes 8 words, its setting and seven
    // day schedules: 1 + 12 * 8 = 97. Season 2 therefore starts at word 9.
    QVector<std::uint16_t> weekends(97, 0);
    weekends[0] = 1;
    weekends[9] = 65;
    for (int d = 0; d < 7; ++d)
        weekends[10 + d] = static_cast<std::uint16_t>(d + 1);
    Feed(0x7F00, weekends);
    EXPECT_TRUE(t.WeekendsAlternative.On());
    EXPECT_EQ(t.ZoneWeekSetting[1], "65");
    EXPECT_EQ(t.ZoneWeekSchedule[1], "01,02,03,04,05,06,07");

    Feed(0x7AEA, { 2, 2024, 2033 });
    EXPECT_TRUE(Form->TouHolidaySettings.HoliSetEnable.On());
    EXPECT_TRUE(Form->HolidayCodeButtonEnabled);
    EXPECT_EQ(Form->TouHolidaySettings.HolidayEndYear, "2033");
    // Thirty holidays of three words fill words 0 to 89; word 90 is the year. The same 92 words
    // are fed twice, first without and then with the extra register.
    QVector<std::uint16_t> year(92, 0);
    year[0] = 12;
    year[1] = 25;
    year[2] = 3;
    year[90] = 2024;
    year[91] = 1;
    Feed(0x7B00, year);
    EXPECT_EQ(Form->TouHolidaySettings.YearSettings[0], "") << "year block 1 needs 93 registers";
    // The 93rd register is only there to make the count match; its 0xFFFF must not show up in any
    // field checked below.
    year.append(0xFFFF);
    Feed(0x7B00, year);
    EXPECT_EQ(Form->TouHolidaySettings.Hiliday[0][0], "12-25 03");
    EXPECT_EQ(Form->TouHolidaySettings.YearSettings[0], "2024");
    // Two words per row, one byte per part: 0x0C19 is month 12, day 25, and 0x1803 is year 24
    // after 2000 with code 3. An all-zero row reads as "00/00/2000", not as an empty text.
    Feed(0xF700, Words({ 0x0C19, 0x1803 }, 100));
    EXPECT_EQ(Form->HolidayCodes.ActualDate[0], "12/25/2024");
    EXPECT_EQ(Form->HolidayCodes.HolidayCode[0], 3);
    EXPECT_EQ(Form->HolidayCodes.ActualDate[1], "00/00/2000");
}

TEST_F(QuorvaKTouLogic, FaultStatusWordNamesItsLowestBit)
{
    // 0x0208 has bits 3 and 9 set, and the text is that of bit 3. Bit 7 and bits 13 to 15 have no
    // text, so the result is empty for them.
    EXPECT_EQ(QuorvaKTouFaultText(0x0208).value_or(""), "Setting status of Season Number is error.");
    EXPECT_EQ(QuorvaKTouFaultText(0x1000).value_or(""), "Weekend Setting Number is error.");
    EXPECT_FALSE(QuorvaKTouFaultText(0x0080));
    EXPECT_FALSE(QuorvaKTouFaultText(0xE000));
}

TEST_F(QuorvaKTouLogic, TouWriteSendsEveryBlockThenReadsThemBack)
{
    for (const char* profile : { "KT:3.49", "KT:3.50", "CR1:1.01" }) {
        SCOPED_TRACE(profile);
        Open(profile);
        const bool weekends = QString::fromLatin1(profile) != "KT:3.49";
        TQuorvaKTouSettings& t = Form->TouSettings;
        t.ResetInitialization = true; // ticked on the page: Update Device still sends 0
        // Typed without leading zeros on purpose: the write must accept it, and the padded text
        // after Drain shows that the field was filled again from the meter.
        t.TimeZone[0] = "3-1 2";
        t.BalanceTime = "5 8:0:0";
        Form->TouDstSettings.DSTStartMonth1 = -1;
        t.ZoneWeekSchedule[0] = "1,2,3";
        Form->WriteTouSettings();
        const QStringList shapes = Shape(Form->CommandQueue);
        // The write covers 14 registers and the read 15, because the last one is the fault status
        // word, which is read but not written.
        QStringList want { "10 7800 0E", "10 7820 24" };
        QStringList reads { "03 7800 0F", "03 7820 24" };
        for (int s = 0; s < 14; ++s) {
            // Schedules lie 42 registers apart, from 0x7844 to 0x7A66 for the fourteenth. All are
            // written with 42, but the odd-numbered ones are read with 43, the count the decoder
            // insists on.
            const QString start = QStringLiteral("%1").arg(0x7844 + 42 * s, 4, 16, QLatin1Char('0')).toUpper();
            want += "10 " + start + " 2A";
            reads += "03 " + start + (s % 2 == 0 ? " 2B" : " 2A");
        }
        want << "10 7A90 2D"
             << "10 7ABD 2D"
             << "10 7700 18";
        reads << "03 7A90 2E"
              << "03 7ABD 2D"
              << "03 7700 18";
        want += reads;
        // The weekend block forms its own write and read pair behind the other reads, and only for
        // the profiles that have it: 19 writes and 19 reads make 38, the pair makes 40.
        if (weekends)
            want << "10 7F00 61"
                 << "03 7F00 61";
        EXPECT_EQ(shapes, want);
        EXPECT_EQ(shapes.size(), weekends ? 40 : 38);
        // 0x1C is 28 data bytes for 14 words. The ninth word is the reset flag, 0 although the
        // field was ticked, and the words for day 5 and hour 8 come from "5 8:0:0".
        EXPECT_TRUE(Form->CommandQueue.value(0).startsWith("01,10,78,00,00,0E,1C,00,01,00,01,00,01,00,01,00,00,00,00,"
                                                           "00,00,00,01,00,00,00,00,00,05,00,08,00,00,00,00"))
            << Form->CommandQueue.value(0).toStdString();
        Drain();
        EXPECT_EQ(Sim.Holding(5, 0x7820), 3);
        EXPECT_EQ(Sim.Holding(5, 0x7822), 2);
        EXPECT_EQ(Sim.Holding(5, 0x780A), 5);
        EXPECT_EQ(Sim.Holding(5, 0x7702), 0) << "no month goes back as the meter's 0";
        EXPECT_EQ(t.TimeZone[0], "03-01 02") << "read back";
        EXPECT_FALSE(t.ResetInitialization);
        // Word 4 of the weekend block is the third day of season 1, the 3 of "1,2,3". The profile
        // without the block must leave the register untouched.
        EXPECT_EQ(Sim.Holding(5, 0x7F04), weekends ? 3 : 0);
    }
}

TEST_F(QuorvaKTouLogic, TouWriteRefusesWhatDoesNotFitAndQueuesNothing)
{
    Open("KT:3.50");
    // Each case spoils one field of an otherwise valid form, so the message can only come from
    // that field. Indexes count from 0 and messages from 1: DayTime[13][13] is schedule 14,
    // segment 14.
    const struct {
        std::function<void(TQuorvaKFields&)> Spoil;
        const char* Message;
    } cases[] = {
        { [](TQuorvaKFields& f) { f.TouSettings.YearTimeZoneNo = "13"; },
            "Season Setting: '13' is out of range (0~12)" },
        { [](TQuorvaKFields& f) { f.TouSettings.BalanceType = -1; }, "Monthly Billing Mode: no item is selected" },
        { [](TQuorvaKFields& f) { f.TouSettings.DayTime[13][13] = "12:"; },
            "TOU Schedule #14 Segment 14: '12:' is not an entry of the form HH:MM TT" },
        // Each number of an entry inside its own domain, named by the entry and the part.
        { [](TQuorvaKFields& f) { f.TouSettings.TimeZone[1] = "13-01 01"; },
            "TOU Season 2 Month: '13' is out of range (1~12)" },
        { [](TQuorvaKFields& f) { f.TouSettings.TimeZone[0] = "02-30 01"; },
            "TOU Season 1 Day: '30' is not a day of month 2" },
        { [](TQuorvaKFields& f) { f.TouSettings.OfficialHoliday[29] = "12-25 15"; },
            "Holiday 30 Schedule: '15' is out of range (1~14)" },
        { [](TQuorvaKFields& f) { f.TouSettings.DayTime[0][1] = "24:00 01"; },
            "TOU Schedule #1 Segment 2 Hour: '24' is out of range (0~23)" },
        { [](TQuorvaKFields& f) { f.TouSettings.DayTime[0][1] = "08:60 01"; },
            "TOU Schedule #1 Segment 2 Minute: '60' is out of range (0~59)" },
        { [](TQuorvaKFields& f) { f.TouSettings.DayTime[0][1] = "08:00 4"; },
            "TOU Schedule #1 Segment 2 Tariff: '4' is out of range (0~3)" },
        // Once sent as its low 16 bits.
        { [](TQuorvaKFields& f) { f.TouSettings.DayTime[0][1] = "08:00 -1"; },
            "TOU Schedule #1 Segment 2 Tariff: '-1' is out of range (0~3)" },
        // The weekend block is converted before anything is queued, not after.
        { [](TQuorvaKFields& f) { f.TouSettings.ZoneWeekSetting[11] = "x"; },
            "Season 12 Weekend Setting: 'x' is not a valid number" },
        { [](TQuorvaKFields& f) { f.TouSettings.ZoneWeekSchedule[0] = "1,70000"; },
            "Season 1 Weekend Schedule Mo: '70000' is out of range (0~14)" },
        // Once sent as 0.
        { [](TQuorvaKFields& f) { f.TouSettings.ZoneWeekSchedule[0] = "1,x"; },
            "Season 1 Weekend Schedule Mo: 'x' is not a valid number" },
    };
    for (const auto& c : cases) {
        // Copies only the fields part of the form; the assignment at the end of the loop puts it
        // back through the same base type. Without that, an earlier bad field could be the one
        // reported in the next case.
        const TQuorvaKFields saved = *Form;
        c.Spoil(*Form);
        // The answer has to be waiting before the write, which asks while it runs; clearing the
        // log lets the size check count this case's messages alone.
        Asked->Answer(PromptAnswer::Ok);
        Asked->ClearAsked();
        Form->WriteTouSettings();
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Text, c.Message);
        EXPECT_EQ(Asked->Asked()[0].Caption, "Error");
        EXPECT_TRUE(Form->CommandQueue.isEmpty()) << c.Message;
        static_cast<TQuorvaKFields&>(*Form) = saved;
    }
}

TEST_F(QuorvaKTouLogic, HolidayWriteChecksTheSpanAndSendsTheTableWithTheVendorWrite)
{
    Open("KT:3.50");
    TQuorvaKTouHolidaySettings& h = Form->TouHolidaySettings;
    // Both years count, so 2020 to 2030 is eleven years and one too many. A span that runs
    // backwards gets the same message, while 2020 to 2029 below is exactly ten and passes.
    for (const auto& [start, end] : { std::pair { "2020", "2030" }, std::pair { "2021", "2020" } }) {
        h.HolidayStartYear = start;
        h.HolidayEndYear = end;
        Asked->Answer(PromptAnswer::Ok);
        Asked->ClearAsked();
        Form->WriteTouHolidaySettings();
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Text, "The scope of Holiday-setting is more than 10!");
        EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }
    h.HolidayStartYear = "2020";
    h.HolidayEndYear = "2029";
    h.HoliSetEnable = TFlagWord(1);
    h.Hiliday[1][29] = "7-4 3";
    h.YearSettings[1] = "2021";
    THolidayCodeRows& codes = Form->HolidayCodes;
    codes.ActualDate[0] = "12/25/2024";
    codes.HolidayCode[0] = 3;
    codes.Sched[0] = 13;
    codes.ActualDate[1] = ""; // a rule never filled in goes out as the meter's empty row
    codes.HolidayCode[1] = -1;
    codes.Sched[1] = -1;
    Form->WriteTouHolidaySettings();
    // The preparation write to 1039 must come first, then the span, the ten year blocks and the
    // code table; the reads follow in the same order without 1039.
    QStringList want { "10 1039 01", "10 7AEA 03" };
    for (int k = 0; k < 10; ++k)
        want += "10 " + QStringLiteral("%1").arg(0x7B00 + 92 * k, 4, 16, QLatin1Char('0')).toUpper() + " 5C";
    // The table has 50 rows: two packed words each from F700, 100 registers, and one schedule word
    // each from F764, 50 registers.
    want << "6A F700 64"
         << "6A F764 32"
         << "03 7AEA 03";
    // Year blocks 1, 3, 5 and so on are read with 93 registers and the others with 92, matching
    // the exact counts the decoder accepts.
    for (int k = 0; k < 10; ++k)
        want += "03 " + QStringLiteral("%1").arg(0x7B00 + 92 * k, 4, 16, QLatin1Char('0')).toUpper()
            + (k % 2 == 0 ? " 5D" : " 5C");
    want << "03 F700 64"
         << "03 F764 32";
    EXPECT_EQ(Shape(Form->CommandQueue), want);
    // 14 writes and 13 reads. Index 12 is the first table write, after 1039, the span and ten year
    // blocks; its data starts with the packed first row and a zero second row.
    ASSERT_EQ(Form->CommandQueue.size(), 27);
    EXPECT_TRUE(Form->CommandQueue[12].startsWith("01,6A,F7,00,00,64,C8,0C,19,18,03,00,00,00,00"));

    // The meter gets two seconds after the preparation write.
    const QDateTime before = Time.Now();
    // The first exchange sends the 1039 write and moves the test clock by two seconds; the second
    // sends the span and must add nothing.
    Exchange();
    EXPECT_EQ(before.msecsTo(Time.Now()), 2000);
    Exchange();
    EXPECT_EQ(before.msecsTo(Time.Now()), 2000) << "only after 1039";
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x1039), 0);
    EXPECT_EQ(Sim.Holding(5, 0x7AEA), 1);
    // 0x7B5C is the second year block. Its thirtieth holiday starts at word 29 * 3 = 87, where the
    // month stands, and word 90 holds the year.
    EXPECT_EQ(Sim.Holding(5, 0x7B5C + 87), 7);
    EXPECT_EQ(Sim.Holding(5, 0x7B5C + 90), 2021);
    EXPECT_EQ(Sim.Holding(5, 0xF700), 0x0C19);
    EXPECT_EQ(Sim.Holding(5, 0xF701), 0x1803);
    EXPECT_EQ(Sim.Holding(5, 0xF764), 13);
    // The second row went in as "", -1 and -1; its date words and its schedule word must all
    // arrive as 0.
    EXPECT_EQ(Sim.Holding(5, 0xF702), 0);
    EXPECT_EQ(Sim.Holding(5, 0xF765), 0);
    EXPECT_EQ(codes.ActualDate[1], "00/00/2000") << "read back";
    EXPECT_EQ(h.Hiliday[1][29], "07-04 03");

    // A year the table cannot hold, and a dated row without its code.
    const struct {
        const char* Date;
        int Code;
        const char* Message;
    } refused[] = {
        { "12/25/1999", 3, "Holiday Code 1 Actual Date Year: '1999' is out of range (2000~2099)" },
        { "12/25/2024", -1, "Holiday Code 1 Code: no item is selected" },
        { "12/25", 3, "Holiday Code 1 Actual Date Year: no value is given (2000~2099)" },
        // Once sent as month 13, or as a day the month does not have.
        { "13/01/2024", 0, "Holiday Code 1 Actual Date Month: '13' is out of range (1~12)" },
        { "02/30/2024", 0, "Holiday Code 1 Actual Date Day: '30' is not a day of month 2" },
    };
    // Each case sets both the date and the code of row 1, so nothing has to be restored between
    // them. The bad month and day cases use code 0, a valid selection, so only the date can be
    // refused.
    for (const auto& r : refused) {
        codes.ActualDate[0] = r.Date;
        codes.HolidayCode[0] = r.Code;
        Asked->Answer(PromptAnswer::Ok);
        Asked->ClearAsked();
        Form->WriteTouHolidaySettings();
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Text, r.Message);
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }
}

} // namespace

namespace {

TEST(QuorvaKTouFile, KeysInTheFilesOrderAndBackAgain)
{
    TQuorvaKTouFields f;
    f.TouSettings.YearTimeZoneNo = "2";
    f.TouSettings.TOUEnable = TFlagWord(1);
    f.TouSettings.BalanceType = 1;
    f.TouSettings.DayTime[13][13] = "23:59 03";
    f.TouSettings.ZoneWeekSchedule[11] = "01,02,03,04,05,06,07";
    f.TouSettings.FaultStatusWord = "0208";
    f.TouDstSettings.DSTStartMonth1 = 2;
    f.TouDstSettings.EditDSTStartMinute1 = "30";
    f.TouHolidaySettings.HolidayStartYear = "2024";
    f.TouHolidaySettings.Hiliday[9][29] = "12-25 03";
    f.TouHolidaySettings.YearSettings[0] = "2024";
    f.TouHolidaySettings.HolidayNum[9] = "1";
    f.HolidayCodes.ActualDate[0] = "12/25/2024";
    f.HolidayCodes.HolidayCode[49] = 6;
    f.HolidayCodeButtonEnabled = true;
    IniFile ini;
    // A foreign section, to show that writing the settings leaves the rest of the file alone.
    ini.WriteString("Other", "Keep", "1");
    WriteQuorvaKTouSettingsFile(ini, f);
    const QStringList keys = ini.ReadSection("QuorvaKT");
    EXPECT_EQ(keys.mid(0, 12),
        QStringList({ "YearTimeZoneNo.", "TariffNo.", "DailyNo.", "DailyMeterNo.", "Weekend", "WeekendNo.",
            "SpecialDayNo.", "TOUEnable", "ResetInitialization", "BalanceType", "BalanceTime", "TimeZone1" }));
    EXPECT_EQ(keys.indexOf("Zone1WeekSchedule"), keys.indexOf("Zone1WeekSetting") + 1);
    EXPECT_LT(keys.indexOf("OfficialHoliday30"), keys.indexOf("DayTime1_1"));
    EXPECT_EQ(keys.indexOf("DayTime2_1"), keys.indexOf("DayTime1_14") + 1);
    EXPECT_TRUE(keys.contains("EditDSTStartMinute1"));
    EXPECT_FALSE(keys.contains("DSTStartMinute1"));
    // The holiday keys count years from 0 and the year keys from 1, so both names here belong to
    // the first year.
    EXPECT_EQ(keys.indexOf("YearSettings1"), keys.indexOf("Year0Hiliday30") + 1);
    EXPECT_EQ(keys.mid(keys.size() - 2), QStringList({ "YearSettings10", "HolidayNum10" }));
    // Among the terms, 196 is 14 schedules of 14 segments, 300 is ten years of 30 holidays, and 20
    // is a year and a number for each of the ten years.
    EXPECT_EQ(keys.size(), 11 + 12 + 1 + 24 + 30 + 196 + 24 + 3 + 300 + 20);
    // The fault word is the meter's status rather than a setting; it is not saved and comes back
    // empty below.
    EXPECT_FALSE(keys.contains("FaultStatusWord"));
    EXPECT_EQ(ini.ReadString("QuorvaKT", "TOUEnable", ""), "1");
    // The code table goes into a section of its own, with rows counted from 1, so index 49 is key
    // 50.
    EXPECT_EQ(ini.ReadString("Quorva-P5", "HolidayCode50", ""), "6");
    EXPECT_EQ(ini.ReadString("Other", "Keep", ""), "1");

    TQuorvaKTouFields back;
    ReadQuorvaKTouSettingsFile(ini, back);
    EXPECT_EQ(back.TouSettings.DayTime[13][13], "23:59 03");
    EXPECT_EQ(back.TouSettings.ZoneWeekSchedule[11], "01,02,03,04,05,06,07");
    EXPECT_TRUE(back.TouSettings.TOUEnable.On());
    EXPECT_EQ(back.TouSettings.BalanceType, 1);
    EXPECT_EQ(back.TouSettings.FaultStatusWord, "");
    EXPECT_EQ(back.TouDstSettings.DSTStartMonth1, 2);
    EXPECT_EQ(back.TouDstSettings.EditDSTStartMinute1, "30");
    EXPECT_EQ(back.TouHolidaySettings.Hiliday[9][29], "12-25 03");
    EXPECT_EQ(back.TouHolidaySettings.YearSettings[0], "2024");
    EXPECT_EQ(back.TouHolidaySettings.HolidayNum[9], "1");
    EXPECT_EQ(back.HolidayCodes.ActualDate[0], "12/25/2024");
    EXPECT_EQ(back.HolidayCodes.HolidayCode[49], 6);
    // The button state was true when saved, but the file does not carry it, so the new object
    // keeps its default.
    EXPECT_FALSE(back.HolidayCodeButtonEnabled);

    // A file without the sections leaves them as they were.
    back.TouSettings.TariffNo = "3";
    // One value from the settings and one from the code table, since the two are kept in different
    // sections and each must survive a missing one.
    back.HolidayCodes.Sched[3] = 5;
    ReadQuorvaKTouSettingsFile(IniFile(), back);
    EXPECT_EQ(back.TouSettings.TariffNo, "3");
    EXPECT_EQ(back.HolidayCodes.Sched[3], 5);
}

} // namespace
