// The Ombrel 850 TOU calendar, ten-year holidays and holiday-code table on the logic form: the
// entry and date packing, the decoding of the blocks and the two writers, against the simulated meter.

#include "Ombrel850FormFixture.h"

#include "glbMain.h"
#include "glbOmbrel850Tou.h"

#include <gtest/gtest.h>

namespace {

using namespace Ombrel850;

// Each test here loads the fields of a settings page from the simulated meter, changes a few of
// them and then looks at the queued request texts or at what a reply decodes to. The helpers leave
// a complete page behind, because the writers refuse the whole write when a field does not parse.
class Ombrel850Tou : public Ombrel850FormFixture {
protected:
    // Fields that every TOU write needs, as a page would store them from a meter's read.
    void ReadTouPage()
    {
        Create(1, 19);
        Form->QueuePageReads();
        Drain();
    }
    void ReadHolidayPage()
    {
        Create(1, 20);
        Form->QueuePageReads();
        Drain();
    }
    // The data words of a queued function-16 (or 0x6A) request.
    static QList<std::uint16_t> Words(const QString& request)
    {
        // A request is comma-separated hex bytes: address, function, two bytes of start register,
        // two of register count and one of byte count. The data therefore begins at index 7, and
        // "01,10,08,AE,00,01,02,00,01" yields the single word 1.
        const QStringList b = request.split(',');
        QList<std::uint16_t> words;
        // The high byte comes first. The condition needs both bytes of a pair, so an odd byte at
        // the end is dropped rather than read past the list.
        for (qsizetype k = 7; k + 1 < b.size(); k += 2)
            words += static_cast<std::uint16_t>(b[k].toUInt(nullptr, 16) << 8 | b[k + 1].toUInt(nullptr, 16));
        return words;
    }
    QString QueuedStarting(const QString& head) const
    {
        // Returns the first match in queue order. Without a match the empty text gives no words in
        // Words(), so a size assertion fails before an element is read.
        for (const QString& r : Form->CommandQueue)
            if (r.startsWith(head))
                return r;
        return {};
    }
};

TEST(Ombrel850TouPacking, Routines)
{
    // Text in, text out.
    const std::pair<QString, QString> digits[]
        = { { "", "" }, { "   ", "" }, { "12-25 3", "12253" }, { "1-5 2", "152" }, { " 08:30 01 ", "083001" } };
    // Digits are kept as typed and not padded: "1-5 2" becomes the three digits "152", which no
    // longer tell where the day begins.
    for (const auto& [in, out] : digits)
        EXPECT_EQ(DigitsOnlyText(in), out) << in.toStdString();
    // Here a one-digit group is padded to two, so "1-5 2" becomes "010502" and can be cut into
    // pairs again. An empty group becomes a single 0, not 00: "1--2" gives 01, 0 and 02, and empty
    // text gives "0".
    const std::pair<QString, QString> compact[] = { { "1-5 2", "010502" }, { "  1-5 2 ", "010502" }, { "7:3", "0703" },
        { "12/25/2024", "12252024" }, { "", "0" },
        { "1--2",
            "01"
            "0"
            "02" } };
    for (const auto& [in, out] : compact)
        EXPECT_EQ(CompactDateTimeText(in), out) << in.toStdString();

    // The digits are cut into pairs from the left and each value fills a 16-bit word: 12, 25 and 3
    // become 000C, 0019 and 0003. The third part may have one digit but must be there; "152"
    // splits into 15 and 2 and throws.
    EXPECT_EQ(ThreeDigitPairsToWordFields("12253"), ",00,0C,00,19,00,03");
    EXPECT_EQ(ThreeDigitPairsToWordFields("010502"), ",00,01,00,05,00,02");
    EXPECT_THROW(ThreeDigitPairsToWordFields("152"), EConvertError);
    EXPECT_THROW(ThreeDigitPairsToWordFields("0000"), EConvertError);
    // Month and day take one byte each, and the year is sent without its century: 2024 goes out as
    // 24, hex 18.
    EXPECT_EQ(DateDigitsToByteFields("12252024"), ",0C,19,18");
    EXPECT_EQ(DateDigitsToByteFields(CompactDateTimeText("00/00/2000")), ",00,00,00");
    EXPECT_EQ(ByteHexField(6), ",06");
    // The value is not cut to a byte: 300 gives three hex digits. A caller has to check the range
    // first, or the field no longer stands for one byte of the request.
    EXPECT_EQ(ByteHexField(300), ",12C");

    EXPECT_EQ(FormatMonthDayId(0, 0, 0), "00-00 00");
    EXPECT_EQ(FormatMonthDayId(1, 15, 2), "01-15 02");
    // Two digits are the minimum width, not a limit, so a meter value of 100 is shown in full
    // instead of being cut.
    EXPECT_EQ(FormatMonthDayId(100, 1, 2), "100-01 02");
    EXPECT_EQ(FormatHourMinuteId(8, 30, 1), "08:30 01");
    // The first word holds month and day (0C, 19), the high byte of the second holds the year
    // after 2000 (18 hex is 24). The low byte, 03, is the row's holiday code and does not enter
    // the date. Two zero words give "00/00/2000", the text of an empty row.
    EXPECT_EQ(FormatHolidayCodeDate(0x0C19, 0x1803), "12/25/2024");
    EXPECT_EQ(FormatHolidayCodeDate(0, 0), "00/00/2000");

    EXPECT_EQ(ParseMonthDayYear("07/04/2015"), QDate(2015, 7, 4));
    // A date that the calendar does not have is refused rather than moved to a neighbouring day.
    EXPECT_THROW(ParseMonthDayYear("02/30/2015"), EConvertError);
    EXPECT_THROW(ParseMonthDayYear("0"), EConvertError);
    EXPECT_EQ(FormatMonthDayYear(QDate(999, 3, 7)), "03/07/999");

    // Packed date and time.
    EXPECT_EQ(DecodePackedDate(0x1803, 0x0C00), QDate(2024, 3, 12));
    // Date words are year and month, then the day in the high byte of the second word. An
    // impossible part does not throw but falls back to 1 January 2000, so a bad date from the
    // meter still gives a value.
    EXPECT_EQ(DecodePackedDate(0x180D, 0x0C00), QDate(2000, 1, 1)) << "month 13";
    EXPECT_EQ(DecodePackedDate(0x1803, 0x0000), QDate(2000, 1, 1)) << "day 0";
    EXPECT_EQ(DecodePackedDate(0x6403, 0x0C00), QDate(2000, 1, 1)) << "high byte 100";
    // The second word is shared: its high byte is the day and its low byte the hour. 0x0C0D is
    // thus day 12 and hour 13, and 0x1E07 adds minute 30 and second 7.
    EXPECT_EQ(DecodePackedTime(0x0C0D, 0x1E07), QTime(13, 30, 7));
    // Unlike the date, a time out of range throws: 0x3C is minute 60.
    EXPECT_THROW(DecodePackedTime(0x0C0D, 0x3C00), EConvertError);
    EXPECT_EQ(FormatDeviceDateTime(0x1803, 0x0C0D, 0x1E07), "2024-03-12 13:30:07");
}

TEST_F(Ombrel850Tou, BlocksDecodeAndTheWriteGoesBackWhole)
{
    ReadTouPage();
    const TOmbrel850TouSettings& t = Form->TouSettings;
    EXPECT_EQ(t.YearTimeZoneNo, "1");
    EXPECT_EQ(t.TimeZone[0], "01-01 01");
    EXPECT_EQ(t.DayTime[0][0], "00:00 01");
    EXPECT_EQ(t.OfficialHoliday[0], "12-25 01");
    // In the weekend word a clear bit marks a chosen day, with Sunday at bit 0, Monday at bit 1
    // and Saturday at bit 6. 0x3E is binary 0111110, so bits 6 and 0 are clear.
    EXPECT_TRUE(t.WKSat && t.WKSun && !t.WKMon && !t.WKFri) << "0x3E: Saturday and Sunday";
    EXPECT_TRUE(t.TOUEnable.On());
    // Month and week fields are zero-based positions in their lists, one below the register value;
    // 2 here stands for month 3.
    EXPECT_EQ(Form->TouDstSettings.DSTStartMonth1, 2);
    EXPECT_EQ(Form->TouDstSettings.DSTEndWeekNum2, 0);

    // The short form "12-25 3" must come back padded. The last row of the last schedule is changed
    // as well, to show that the rows are counted correctly up to the end.
    Form->TouSettings.TimeZone[1] = "12-25 3";
    Form->TouSettings.DayTime[7][13] = "23:59 4";
    Form->TouSettings.BalanceHour.clear();
    Form->WriteTouSettings();
    EXPECT_EQ(Form->TouSettings.BalanceHour, "0") << "the field keeps the 0 it was sent as";
    const QStringList& q = Form->CommandQueue;
    // Twelve writes come first and eight reads follow, so what the page shows afterwards is what
    // the meter holds after the write.
    ASSERT_EQ(q.size(), 20);
    // The register counts follow from three words a row: 14 time zones or 14 day times make 42
    // words (2A), 30 holidays make 90 (5A). The eight schedules run from 10DA to 1200 in steps of
    // 2A.
    const QStringList heads
        = { "01,10,10,93,00,0C,18", "01,10,10,B0,00,2A,54", "01,10,10,DA,00,2A,54", "01,10,11,04,00,2A,54",
              "01,10,11,2E,00,2A,54", "01,10,11,58,00,2A,54", "01,10,11,82,00,2A,54", "01,10,11,AC,00,2A,54",
              "01,10,11,D6,00,2A,54", "01,10,12,00,00,2A,54", "01,10,12,2A,00,5A,B4", "01,10,40,00,00,18,30" };
    for (int k = 0; k < heads.size(); ++k) {
        EXPECT_TRUE(q[k].startsWith(heads[k] + ',')) << q[k].toStdString();
        // Field 5 is the low byte of the register count, which is enough here as the counts stay
        // below 256. The data must hold exactly that many words.
        EXPECT_EQ(Words(q[k]).size(), heads[k].section(',', 5, 5).toInt(nullptr, 16)) << k;
    }
    // The reads are grouped differently from the writes: 10B0/54 covers the time zones and the
    // first schedule, and the next three reads cover two schedules each. 1104 and 11AC ask for one
    // word more than the 84 they need.
    EXPECT_EQ(q.mid(12), Queued("1090/0F 10B0/54 1104/55 1158/54 11AC/55 1200/2A 122A/5A 4000/18"));
    // The write starts at 1093, past the two fault words and the current tariff at 1090 to 1092,
    // which are the meter's own. The fifth word is register 1097, the weekend word.
    EXPECT_EQ(Words(q[0]), (QList<std::uint16_t> { 1, 1, 1, 1, 0x3E, 1, 1, 0, 1, 0, 1, 0 }));
    // Word 3 is the start of row 1. In the next check word 39 is the start of row 13, the last of
    // the 14.
    EXPECT_EQ(Words(q[1]).mid(3, 3), (QList<std::uint16_t> { 12, 25, 3 }));
    EXPECT_EQ(Words(q[9]).mid(39), (QList<std::uint16_t> { 23, 59, 4 }));

    // The meter's fault words and tariff change meanwhile; the read-backs refresh every field.
    Sim.SetHolding(5, 0x1090, QVector<std::uint16_t> { 0x0008, 0x0001, 3 });
    // Runs the writes and then the reads. The reference t refers to the form's own fields, so the
    // checks below see the refreshed values.
    Drain();
    EXPECT_EQ(t.TimeZone[1], "12-25 03");
    EXPECT_EQ(t.DayTime[7][13], "23:59 04");
    EXPECT_EQ(t.FaultStatusWord1, "8");
    EXPECT_EQ(t.FaultStatusWord2, "1");
    EXPECT_EQ(t.CurrentTariff, "3");
    // 109C is the tenth word of the header write, where the 0 of the emptied field went.
    EXPECT_EQ(Sim.Holding(5, 0x109C), 0);
}

TEST_F(Ombrel850Tou, WeekendWordsBothWays)
{
    Create(1, 19);
    TOmbrel850TouSettings& t = Form->TouSettings;
    struct Case {
        std::array<bool, 7> Days; // Monday .. Sunday
        std::uint16_t Word;
    };
    // A clear bit is a chosen day. For Monday and Saturday, bits 1 and 6 are taken from 0x7F,
    // which leaves 0x3D.
    const Case cases[] = { { { false, false, false, false, false, false, false }, 0x7F },
        { { false, false, false, false, false, false, true }, 0x7E },
        { { true, true, true, true, true, true, true }, 0x00 },
        { { true, false, false, false, false, true, false }, 0x3D } };
    for (const Case& c : cases) {
        bool* days[7] = { &t.WKMon, &t.WKTues, &t.WKWedn, &t.WKThur, &t.WKFri, &t.WKSat, &t.WKSun };
        for (std::size_t k = 0; k < 7; ++k)
            *days[k] = c.Days[k];
        // The copy has to be made before Feed, since t refers to the fields that the decoding
        // overwrites.
        const TOmbrel850TouSettings before = t;
        // Read back: the same days come out.
        QVector<std::uint16_t> header(15, 1);
        // Word 7 of the reply from 1090 is register 1097. The reply must have 15 words, as a
        // shorter one is not decoded.
        header[7] = c.Word;
        Feed(0x1090, header);
        EXPECT_EQ(t.WKMon, before.WKMon);
        EXPECT_EQ(t.WKSun, before.WKSun);
        EXPECT_EQ(t.WKSat, before.WKSat);
    }
    // Bits 7-15 are ignored on reading.
    QVector<std::uint16_t> header(15, 1);
    header[7] = 0xFF7F;
    Feed(0x1090, header);
    EXPECT_FALSE(t.WKMon || t.WKTues || t.WKWedn || t.WKThur || t.WKFri || t.WKSat || t.WKSun);
    header[7] = 0;
    Feed(0x1090, header);
    EXPECT_TRUE(t.WKMon && t.WKTues && t.WKWedn && t.WKThur && t.WKFri && t.WKSat && t.WKSun);

    // And written.
    ReadTouPage();
    // The pointers go through Form again and not through t, because ReadTouPage has called Create
    // in between.
    for (const Case& c : cases) {
        bool* days[7] = { &Form->TouSettings.WKMon, &Form->TouSettings.WKTues, &Form->TouSettings.WKWedn,
            &Form->TouSettings.WKThur, &Form->TouSettings.WKFri, &Form->TouSettings.WKSat, &Form->TouSettings.WKSun };
        for (std::size_t k = 0; k < 7; ++k)
            *days[k] = c.Days[k];
        // With an empty queue the header write is entry 0, and its word 4 is the weekend word.
        Form->CommandQueue.clear();
        Form->WriteTouSettings();
        EXPECT_EQ(Words(Form->CommandQueue.value(0)).value(4), c.Word);
    }
    // The bits past the days are the meter's: the write that reaches it keeps them as it holds them.
    Sim.SetHolding(5, 0x1097, std::uint16_t { 0xA500 | 0x7F });
    // The meter now holds A57F, no day chosen with foreign bits above. The page is read again, so
    // that Saturday is the one change in the word.
    Form->CommandQueue.clear();
    Form->QueuePageReads();
    Drain();
    Form->TouSettings.WKSat = true;
    Form->WriteTouSettings();
    Drain();
    // Saturday clears bit 6 and turns 7F into 3F, while the upper byte A5 stays in the meter.
    EXPECT_EQ(Sim.Holding(5, 0x1097), 0xA500 | 0x3F);
}

TEST_F(Ombrel850Tou, MonthsCountFromOneAndRefusalsQueueNothing)
{
    ReadTouPage();
    // A month register of 0 decodes to nothing chosen; nothing chosen goes out as 0.
    QVector<std::uint16_t> dst(24, 1);
    // Word 2 of the block from 4000 is the first start month. The same position is checked in the
    // write below, along with word 14 for the second start week and word 18 for the second end
    // month.
    dst[2] = 0;
    Feed(0x4000, dst);
    EXPECT_EQ(Form->TouDstSettings.DSTStartMonth1, -1);
    Form->TouDstSettings.DSTEndMonth2 = -1;
    // Position 4 is the fifth choice and goes out as 5.
    Form->TouDstSettings.DSTStartWeekNum2 = 4;
    Form->WriteTouSettings();
    const QList<std::uint16_t> words = Words(QueuedStarting("01,10,40,00"));
    ASSERT_EQ(words.size(), 24);
    EXPECT_EQ(words[2], 0);
    EXPECT_EQ(words[14], 5);
    EXPECT_EQ(words[18], 0);

    // Each of these stops the whole write: nothing of it is queued.
    const std::function<void(TFormOmbrel850Form&)> refused[] = {
        [](TFormOmbrel850Form& f) { f.TouSettings.TimeZone[13] = "13-05 02"; }, // no month 13
        [](TFormOmbrel850Form& f) { f.TouSettings.DayTime[3][2] = "08:30 00"; }, // tariffs 1-4
        [](TFormOmbrel850Form& f) { f.TouSettings.OfficialHoliday[29] = ""; },
        [](TFormOmbrel850Form& f) { f.TouSettings.DayTime[3][2] = "8:30"; },
        [](TFormOmbrel850Form& f) { f.TouSettings.TariffNo = "x"; },
        [](TFormOmbrel850Form& f) { f.TouSettings.SpecialDayNo = "-1"; }, // not 0xFFFF
        [](TFormOmbrel850Form& f) { f.TouSettings.YearTimeZoneNo = "65536"; },
        [](TFormOmbrel850Form& f) { f.TouSettings.BalanceType = -1; },
        [](TFormOmbrel850Form& f) { f.TouDstSettings.DSTFormat = -1; },
        [](TFormOmbrel850Form& f) { f.TouDstSettings.DSTEndAjTime2 = "0"; },
    };
    // The page is read anew for each case, so the one changed field is the reason for the refusal.
    // The bad fields lie in different blocks, which shows that the blocks are checked before the
    // first request is queued.
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(i);
        const auto& change = refused[i];
        ReadTouPage();
        change(*Form);
        EXPECT_THROW(Form->WriteTouSettings(), EConvertError);
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }
}

TEST_F(Ombrel850Tou, RepliesOfAnotherLengthAreNotDecoded)
{
    ReadTouPage();
    const TOmbrel850TouSettings before = Form->TouSettings;
    // Each count is one away from the length that the page asks for at that start, as in 85 words
    // where 84 are due. The filling of 7 would show as "07:07 07" if such a reply were decoded.
    const std::pair<std::uint16_t, int> wrong[]
        = { { 0x1104, 84 }, { 0x1158, 85 }, { 0x10B0, 85 }, { 0x11AC, 84 }, { 0x1090, 14 } };
    for (const auto& [start, count] : wrong)
        Feed(start, QVector<std::uint16_t>(count, 7));
    EXPECT_EQ(Form->TouSettings.DayTime, before.DayTime);
    EXPECT_EQ(Form->TouSettings.TimeZone, before.TimeZone);
    EXPECT_EQ(Form->TouSettings.YearTimeZoneNo, before.YearTimeZoneNo);
    // The 85th word of 0x1104 and 0x11AC is no part of any schedule.
    QVector<std::uint16_t> block(85, 2);
    // 84 words fill schedules 1 and 2. The marker 99 stands in the spare word and must not run
    // over into schedule 3.
    block[84] = 99;
    Feed(0x1104, block);
    EXPECT_EQ(Form->TouSettings.DayTime[1][0], "02:02 02");
    EXPECT_EQ(Form->TouSettings.DayTime[2][13], "02:02 02");
    EXPECT_EQ(Form->TouSettings.DayTime[3], before.DayTime[3]);
}

TEST_F(Ombrel850Tou, HolidayBlocksDecodeAndTheWriteGoesBackWhole)
{
    ReadHolidayPage();
    const TOmbrel850TouHolidaySettings& h = Form->TouHolidaySettings;
    EXPECT_TRUE(h.HoliSetEnable.On());
    EXPECT_TRUE(Form->HoliSetButtonEnabled);
    EXPECT_EQ(h.HolidayStartYear, "2024");
    EXPECT_EQ(h.Years[0].Hiliday[0], "12-25 03");
    EXPECT_EQ(h.Years[0].Hiliday[1], "00-00 00");
    EXPECT_EQ(h.Years[0].YearSettings, "2024");
    EXPECT_EQ(h.Years[1].YearSettings, "2025");
    EXPECT_EQ(Form->HolidayCodes.ActualDate[0], "12/25/2024");
    EXPECT_EQ(Form->HolidayCodes.HolidayCode[0], 3);
    EXPECT_EQ(Form->HolidayCodes.Sched[0], 2);
    EXPECT_EQ(Form->HolidayCodes.ActualDate[1], "00/00/2000");

    Form->TouHolidaySettings.Years[9].Hiliday[29] = "1-5 2";
    Form->TouHolidaySettings.Years[3].YearSettings = "2027";
    Form->HolidayCodes.ActualDate[49] = "7/4/2030";
    Form->HolidayCodes.HolidayCode[49] = 1;
    Form->HolidayCodes.Sched[49] = 13;
    Form->WriteTouHolidaySettings();
    const QStringList& q = Form->CommandQueue;
    // One write of the enable flag, one of the year range, ten year blocks, two parts of the
    // holiday-code table, then thirteen reads: 27 in all.
    ASSERT_EQ(q.size(), 1 + 1 + 10 + 2 + 13);
    EXPECT_EQ(q[0], "01,10,08,AE,00,01,02,00,01");
    // The three words are the enable flag, the start year (07E8 is 2024) and the end year (07E9 is
    // 2025).
    EXPECT_EQ(q[1], "01,10,41,00,00,03,06,00,01,07,E8,07,E9");
    const char* starts[10]
        = { "41,03", "41,5F", "41,BB", "42,17", "42,73", "42,CF", "43,2B", "43,87", "43,E3", "44,3F" };
    for (int k = 0; k < 10; ++k) {
        EXPECT_TRUE(q[2 + k].startsWith(QStringLiteral("01,10,%1,00,5C,B8,").arg(starts[k]))) << k;
        EXPECT_EQ(Words(q[2 + k]).size(), 92);
    }
    // A year block has 92 words: 30 rows of three, then two more, of which word 90 is the year.
    // Row 29 starts at word 87, so "1-5 2" stands right before those two.
    EXPECT_EQ(Words(q[11]).mid(87), (QList<std::uint16_t> { 1, 5, 2, 0, 0 }));
    // The 0x6A table: four bytes a row, the byte count true; then the schedules.
    ASSERT_TRUE(q[12].startsWith("01,6A,FB,00,00,64,C8,0C,19,18,03,00,00,00,00,"));
    // Fifty rows of two words are 100 registers (64 hex) and 200 data bytes, after the seven bytes
    // of the head.
    EXPECT_EQ(q[12].split(',').size(), 7 + 200);
    EXPECT_TRUE(q[12].endsWith(",07,04,1E,01"));
    // The schedules follow at FB64, right behind the 100 registers of dates and codes, with one
    // word for each of the 50 rows. The first is the 2 read from the meter.
    EXPECT_TRUE(q[13].startsWith("01,6A,FB,64,00,32,64,00,02,00,00"));
    EXPECT_EQ(q[13].split(',').size(), 7 + 100);
    EXPECT_EQ(q.mid(14),
        Queued("4100/03 4103/5D 415F/5C 41BB/5D 4217/5C 4273/5D 42CF/5C 432B/5D 4387/5C 43E3/5D "
               "443F/5C FB00/64 FB64/32"));

    // Sent to the meter (the table by function 0x6A) and read back into every field.
    Form->TouHolidaySettings.Years[3].YearSettings = "0";
    // These two fields are spoiled after the write was queued, so their right values below can
    // come only from the reads.
    Form->HolidayCodes.ActualDate[49].clear();
    const std::uint64_t before = Time.TickCount();
    Drain();
    EXPECT_EQ(Time.TickCount() - before, 2000u) << "the meter prepares its holiday memory";
    // Year index 3 starts 3 times 92 words after 4103, and word 90 of its block is the year.
    EXPECT_EQ(Sim.Holding(5, 0x4103 + 92 * 3 + 90), 2027);
    // Row 49 of the table is at words 98 and 99: month and day as 07 04, then year 30 and code 1
    // as 1E 01.
    EXPECT_EQ(Sim.Holding(5, 0xFB00 + 98), 0x0704);
    EXPECT_EQ(Sim.Holding(5, 0xFB00 + 99), 0x1E01);
    EXPECT_EQ(Form->TouHolidaySettings.Years[3].YearSettings, "2027");
    EXPECT_EQ(Form->TouHolidaySettings.Years[9].Hiliday[29], "01-05 02");
    EXPECT_EQ(Form->HolidayCodes.ActualDate[49], "07/04/2030");
    EXPECT_EQ(Form->HolidayCodes.HolidayCode[49], 1);
    EXPECT_EQ(Form->HolidayCodes.Sched[49], 13);
}

TEST_F(Ombrel850Tou, HolidayYearRangesAndRefusals)
{
    struct Range {
        const char* Start;
        const char* End;
        bool Sent;
    };
    // Both ends count, and ten years are the limit: 2020 to 2029 is ten and is sent, 2020 to 2030
    // is eleven. An end before the start is refused with the same message.
    const Range ranges[] = { { "2020", "2029", true }, { "2020", "2030", false }, { "2021", "2020", false },
        { "2024", "2024", true }, { "2015", "2025", false }, { "2015", "2024", true } };
    for (const Range& r : ranges) {
        ReadHolidayPage();
        Form->TouHolidaySettings.HolidayStartYear = r.Start;
        Form->TouHolidaySettings.HolidayEndYear = r.End;
        Asked->ClearAsked();
        // An answer is laid ready just for the ranges that open the message box.
        if (!r.Sent)
            Asked->Answer(PromptAnswer::Ok);
        Form->WriteTouHolidaySettings();
        EXPECT_EQ(Form->CommandQueue.size(), r.Sent ? 27 : 0) << r.Start << "-" << r.End;
        if (!r.Sent) {
            ASSERT_EQ(Asked->Asked().size(), 1);
            EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
            EXPECT_EQ(Asked->Asked()[0].Text, "The scope of Holiday-setting is more than 10!");
        }
    }

    // Each of these refuses the write before anything is queued.
    const std::function<void(TFormOmbrel850Form&)> refused[] = {
        // (Row 1 is the meter's dated rule; the others read back as its empty rows, "00/00/2000".)
        [](TFormOmbrel850Form& f) { f.HolidayCodes.HolidayCode[0] = -1; }, // a dated row without a code
        [](TFormOmbrel850Form& f) { f.HolidayCodes.Sched[0] = -1; },
        [](TFormOmbrel850Form& f) { f.HolidayCodes.HolidayCode[0] = 256; },
        [](TFormOmbrel850Form& f) { f.HolidayCodes.ActualDate[4] = "04/31/2024"; },
        [](TFormOmbrel850Form& f) { f.HolidayCodes.ActualDate[4] = "12/25/24"; },
        [](TFormOmbrel850Form& f) { f.HolidayCodes.ActualDate[4] = "12/25/1999"; },
        [](TFormOmbrel850Form& f) { f.TouHolidaySettings.Years[2].Hiliday[0] = ""; },
        [](TFormOmbrel850Form& f) { f.TouHolidaySettings.Years[2].Hiliday[0] = "ab-cd ef"; },
        [](TFormOmbrel850Form& f) { f.TouHolidaySettings.Years[2].HolidayNum = "70000"; },
        [](TFormOmbrel850Form& f) { f.TouHolidaySettings.HolidayStartYear = "two"; },
    };
    // Reading the page again for each case keeps one bad value from hiding the next.
    for (std::size_t i = 0; i < std::size(refused); ++i) {
        SCOPED_TRACE(i);
        const auto& change = refused[i];
        ReadHolidayPage();
        change(*Form);
        EXPECT_THROW(Form->WriteTouHolidaySettings(), EConvertError);
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }
    // A row without a date is the meter's empty row, whatever its choices say.
    ReadHolidayPage();
    // The same -1 that is refused in the dated row 0 is accepted here, because without a date the
    // code and schedule are not looked at. The row goes out as four zero bytes.
    Form->HolidayCodes.ActualDate[1].clear();
    Form->HolidayCodes.HolidayCode[1] = -1;
    Form->HolidayCodes.Sched[1] = -1;
    Form->WriteTouHolidaySettings();
    EXPECT_TRUE(QueuedStarting("01,6A,FB,00").startsWith("01,6A,FB,00,00,64,C8,0C,19,18,03,00,00,00,00,"));
}

TEST_F(Ombrel850Tou, HolidayRepliesOfAnotherLengthAreNotDecoded)
{
    ReadHolidayPage();
    const TOmbrel850TouHolidaySettings before = Form->TouHolidaySettings;
    // The read of 4103 asks for 93 words and that of 415F for 92, so both replies are off by one.
    Feed(0x4103, QVector<std::uint16_t>(92, 5));
    Feed(0x415F, QVector<std::uint16_t>(93, 5));
    EXPECT_EQ(Form->TouHolidaySettings.Years[0].Hiliday, before.Years[0].Hiliday);
    EXPECT_EQ(Form->TouHolidaySettings.Years[1].YearSettings, before.Years[1].YearSettings);
    // The 93rd word belongs to the next block.
    QVector<std::uint16_t> block(93, 5);
    // Register 4217 starts the block of year index 3, and the read of 41BB takes it along. Its
    // value 77 must not reach either year.
    block[92] = 77;
    Feed(0x41BB, block);
    EXPECT_EQ(Form->TouHolidaySettings.Years[2].HolidayNum, "5");
    EXPECT_EQ(Form->TouHolidaySettings.Years[3].YearSettings, before.Years[3].YearSettings);
    // Register 0 of 0x4100 sets the enable flag and the dialog button together.
    Feed(0x4100, { 0, 2030, 2031 });
    EXPECT_FALSE(Form->TouHolidaySettings.HoliSetEnable.On());
    EXPECT_FALSE(Form->HoliSetButtonEnabled);
    // A flag other than 0 counts as on, not just 1.
    Feed(0x4100, { 2, 2030, 2031 });
    EXPECT_TRUE(Form->TouHolidaySettings.HoliSetEnable.On());
    EXPECT_TRUE(Form->HoliSetButtonEnabled);
}

TEST_F(Ombrel850Tou, FaultText)
{
    EXPECT_EQ(TouFaultText(0, 0), "");
    // Bits 8 to 15 of the second word have no text of their own, so FF00 adds nothing.
    EXPECT_EQ(TouFaultText(0x0008, 0xFF00), "Season number is exceed.");
    // The texts of the first word come before those of the second and are joined by line breaks.
    // Bit 7 of the second word stands for schedule 8, as the schedules count from 1.
    EXPECT_EQ(TouFaultText(0x0081, 0x0080),
        "Tariff Number is error.\r\nWeekend day setting is error.\r\nSetting status of schedule number 8 is error.");
}

} // namespace
