/*
 * Decodes the meter's time-of-use, daylight-saving and holiday replies into the page fields, and
 * turns edited fields back into register words and request lists. Block addresses are kept as
 * older-map starts, and In() moves them to the newer map, so both directions share one set of
 * constants. Replies arrive through the row table built by BuildRows. Edits go through a domain
 * table, keyed by field name, into plain word arrays and from there into requests. The request
 * builders put their writes ahead of reads of the same blocks, so the read counts here and the
 * counts in the row table must stay equal.
 */
#include "glbQuorvaPTou.h"

#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbSettingsField.h"
#include "glbTouBlocks.h"
#include "glbTouText.h"

#include <vector>

using namespace SettingsField;

namespace {

using TWords = std::span<const std::uint16_t>;

// Start registers in the older map. The newer map holds daylight saving and the year blocks 0x0A00
// up, the calendar from the general block to the official holidays 0x0920 up, and the holiday
// switch at 0x112F.
constexpr std::uint16_t DstStart = 0x0700;
// The calendar blocks from the seasons on lie back to back: 36 season words from 0x0820 end at
// 0x0844, 14 schedules of 42 words end at 0x0A90, and two runs of 45 holiday words end at 0x0AEA,
// where the holiday switch sits.
constexpr std::uint16_t GeneralStart = 0x0800;
constexpr std::uint16_t SeasonsStart = 0x0820;
constexpr std::uint16_t ScheduleStart = 0x0844;
constexpr std::uint16_t HolidaysStart = 0x0A90;
constexpr std::uint16_t Holidays16Start = 0x0ABD;
constexpr std::uint16_t HolidaySwitchStart = 0x0AEA;
constexpr std::uint16_t HolidayYearStart = 0x0B00;
constexpr std::uint16_t NewerHolidaySwitchStart = 0x112F;
// The holiday-code tables have the same address in both maps and are not passed through In(). The
// dates take 0x64 registers, so the schedules start at 0xF664.
constexpr std::uint16_t CodeDatesStart = 0xF600;
constexpr std::uint16_t CodeSchedsStart = 0xF664;

// Takes a block's start in the older map and gives its start in the map in use. It expects block
// starts, not arbitrary registers.
std::uint16_t In(std::uint16_t olderStart, bool newer)
{
    // Must be tested before the range below: 0x0AEA lies inside the calendar range and would
    // otherwise move to 0x140A. In the newer map the switch directly follows the 15 general words,
    // 0x1120 + 0x0F = 0x112F.
    if (olderStart == HolidaySwitchStart)
        return newer ? NewerHolidaySwitchStart : HolidaySwitchStart;
    if (!newer)
        return olderStart;
    // Seasons at 0x0820 move to 0x1140, while daylight saving at 0x0700 moves to 0x1100 and the
    // first year block at 0x0B00 to 0x1500.
    const bool calendar = olderStart >= GeneralStart && olderStart < HolidayYearStart;
    return static_cast<std::uint16_t>(olderStart + (calendar ? 0x0920 : 0x0A00));
}

// Gives an older-map address, so callers still pass the result through In(). The same holds for
// YearBlock.
std::uint16_t ScheduleBlock(int s) // s from 0
{
    return TouBlocks::RunBlock(ScheduleStart, TouBlocks::ScheduleWordCount, s);
}

std::uint16_t YearBlock(int k) // k from 0
{
    return TouBlocks::RunBlock(HolidayYearStart, TouBlocks::HolidayYearWordCount, k);
}

using TouBlocks::RunReadCount;

QString Decimal(std::uint16_t w)
{
    return QString::number(w);
}

// ---- Decoders ----

void DecodeDst(TQuorvaPFields& f, TWords w)
{
    TouBlocks::DecodeDst(f.TouDstSettings, w.first<TouBlocks::DstWordCount>());
}

// Word positions 0 to 13 mirror those TouGeneralWords sends. The fifteenth word, the fault status,
// is only read and has no place in the write.
void DecodeGeneral(TQuorvaPFields& f, TWords w)
{
    TQuorvaPTouSettings& t = f.TouSettings;
    t.YearTimeZoneNo = Decimal(w[0]);
    t.DailyMeterNo = Decimal(w[1]);
    t.DailyNo = Decimal(w[2]);
    t.TariffNo = Decimal(w[3]);
    t.Weekend = TouBlocks::WeekendText(w[4]);
    t.WeekendNo = Decimal(w[5]);
    t.SpecialDayNo = Decimal(w[6]);
    t.TOUEnable = TFlagWord(w[7]);
    // Only the word 1 reads as on, and the write sends 0 or 1. The TOU switch above is kept as a
    // flag word instead, and its word is sent back as stored.
    t.ResetInitialization = w[8] == 1;
    t.BalanceType = w[9];
    using TouText::TwoDigitText;
    // Four words become one text of the form "a b:c:d", which TouGeneralWords takes apart again
    // through the BalanceTime domain rows.
    t.BalanceTime = TwoDigitText(w[10]) + QLatin1Char(' ') + TwoDigitText(w[11]) + QLatin1Char(':')
        + TwoDigitText(w[12]) + QLatin1Char(':') + TwoDigitText(w[13]);
    // Shown as four upper-case hexadecimal digits with leading zeros: 175 becomes "00AF".
    t.FaultStatusWord = QStringLiteral("%1").arg(w[14], 4, 16, QLatin1Char('0')).toUpper();
}

void DecodeSeasons(TQuorvaPFields& f, TWords w)
{
    TouBlocks::DecodeMonthDayIds(w, f.TouSettings.TimeZone);
}

// The schedule index is a template argument because a reply row holds a plain function pointer,
// which has no room for an index. Each schedule therefore gets its own instantiation.
template <int S> void DecodeSchedule(TQuorvaPFields& f, TWords w)
{
    TouBlocks::DecodeTimeTariffs(w, f.TouSettings.DayTime[S]);
}

// First is the 0-based index of the first holiday in the block: 0 fills holidays 1-15 and 15 fills
// 16-30 of the same array.
template <int First> void DecodeHolidays(TQuorvaPFields& f, TWords w)
{
    TouBlocks::DecodeMonthDayIds(w, std::span(f.TouSettings.OfficialHoliday).subspan(First, 15));
}

// Also sets HolidayButtonEnabled from the switch, so that page state follows the meter's latest
// reply.
void DecodeHolidaySwitch(TQuorvaPFields& f, TWords w)
{
    TQuorvaPTouHolidaySettings& h = f.TouHolidaySettings;
    h.HoliSetEnable = TFlagWord(w[0]);
    f.HolidayButtonEnabled = h.HoliSetEnable.On();
    h.HolidayStartYear = FieldNone::Text(w[1]);
    h.HolidayEndYear = FieldNone::Text(w[2]);
}

// A year block carries 30 month, day and schedule entries, then the year and the number of
// holidays, in the layout HolidayWords builds.
template <int K> void DecodeHolidayYear(TQuorvaPFields& f, TWords w)
{
    TQuorvaPHolidayYear& year = f.TouHolidaySettings.Years[K];
    TouBlocks::DecodeHolidayYear(
        w.first<TouBlocks::HolidayYearWordCount>(), year.Hiliday, year.YearSettings, year.HolidayNum);
}

using TDecoder = void (*)(TQuorvaPReply&);

// Expands the index sequence into a table of decoders, so that BuildRows can pick an instantiation
// with a run-time loop index. Years does the same for the year blocks.
template <int... S> constexpr std::array<TDecoder, sizeof...(S)> Schedules(std::integer_sequence<int, S...>)
{
    return { &QuorvaPDecoder<DecodeSchedule<S>>... };
}
template <int... K> constexpr std::array<TDecoder, sizeof...(K)> Years(std::integer_sequence<int, K...>)
{
    return { &QuorvaPDecoder<DecodeHolidayYear<K>>... };
}

// Lists 30 rows for each map: six single blocks, 14 schedules and 10 years. Both maps are always
// present, since a row is built without knowing the firmware; the two maps use different start
// addresses.
std::vector<TQuorvaPReplyRow> BuildRows()
{
    std::vector<TQuorvaPReplyRow> rows;
    constexpr auto schedules = Schedules(std::make_integer_sequence<int, 14>());
    constexpr auto years = Years(std::make_integer_sequence<int, 10>());
    for (const bool newer : { true, false }) {
        const auto add = [&](std::uint16_t older, int count, TDecoder decoder, const char* what) {
            rows.push_back({ In(older, newer), { count }, decoder, what });
        };
        add(DstStart, 24, QuorvaPDecoder<DecodeDst>, "daylight saving time");
        add(GeneralStart, 15, QuorvaPDecoder<DecodeGeneral>, "TOU parameters and fault status word");
        add(HolidaySwitchStart, 3, QuorvaPDecoder<DecodeHolidaySwitch>, "ten-year holiday switch and years");
        add(SeasonsStart, 36, QuorvaPDecoder<DecodeSeasons>, "TOU seasons 1-12");
        // Fifteen entries of three words need 45 registers. The 46th is 0x0ABD, the first register
        // of the next block, and the count has to agree with the 0x2E that AppendTouReads
        // requests.
        add(HolidaysStart, 46, QuorvaPDecoder<DecodeHolidays<0>>, "official holidays 1-15");
        add(Holidays16Start, 45, QuorvaPDecoder<DecodeHolidays<15>>, "official holidays 16-30");
        for (int s = 0; s < 14; ++s)
            add(ScheduleBlock(s), RunReadCount(s, 42), schedules[static_cast<std::size_t>(s)], "TOU day schedule");
        for (int k = 0; k < 10; ++k)
            add(YearBlock(k), RunReadCount(k, 92), years[static_cast<std::size_t>(k)], "holidays of a year");
    }
    return rows;
}

// ---- Conversions ----

std::uint16_t Flag(bool on)
{
    return on ? 1 : 0;
}

QString Numbered(const char* key, int n)
{
    return QLatin1String(key) + QString::number(n);
}

// Copies all N words without a bounds check, so the caller must have N words of room from `out`
// on.
template <std::size_t N> void Put(const std::array<std::uint16_t, N>& words, std::uint16_t* out)
{
    std::copy(words.begin(), words.end(), out);
}

// The highest schedule number that seasons, holidays and the weekend may name. The loops over
// schedule blocks and segments use their own literal 14, so changing this alone alters the
// accepted values, not the blocks transferred.
constexpr int ScheduleCount = 14;
constexpr int LastTariff = 3; // tariffs 0-3

template <std::size_t N> QList<std::uint16_t> List(const std::array<std::uint16_t, N>& words)
{
    return QList<std::uint16_t>(words.begin(), words.end());
}

// Reads the whole calendar: general block, seasons, 14 schedules and both holiday halves, 18
// requests. Daylight saving is left to the caller, because a restore does not write it.
void AppendTouReads(QStringList& r, bool newer)
{
    r << RegisterReadRequest(In(GeneralStart, newer), 0x0F) << RegisterReadRequest(In(SeasonsStart, newer), 0x24);
    for (int s = 0; s < 14; ++s)
        r << RegisterReadRequest(In(ScheduleBlock(s), newer), RunReadCount(s, 42));
    r << RegisterReadRequest(In(HolidaysStart, newer), 0x2E) << RegisterReadRequest(In(Holidays16Start, newer), 0x2D);
}

} // namespace

// The vector is built on the first call and never changed afterwards, so the returned span stays
// valid for the rest of the program.
std::span<const TQuorvaPReplyRow> QuorvaPTouReplyRows()
{
    static const std::vector<TQuorvaPReplyRow> rows = BuildRows();
    return rows;
}

namespace QuorvaP {

namespace {

// The keys are a contract: the word builders below look their domains up by these strings, and
// CheckSettingsFile reads the file's values under them. Some end in a dot, which belongs to the
// key. Inside this function List names the domain builder, not the array helper above.
QList<TKeyedDomain> MakeTouDomains()
{
    using FieldDomain::List;
    using FieldDomain::Whole;
    const auto k = [](const char* key, const TFieldDomain& d) { return TKeyedDomain { QLatin1String(key), d }; };
    // The ranges the page's hints give.
    const auto text = [](const char* caption, int max) { return Whole(QLatin1String(caption), 0, max); };
    QList<TKeyedDomain> d { k("YearTimeZoneNo.", text("Season Setting", 12)),
        k("DailyMeterNo.", text("Schedule Setting", ScheduleCount)), k("DailyNo.", text("Segment Setting", 14)),
        k("TariffNo.", text("Tariff Setting", LastTariff)),
        k("Weekend", TouBlocks::WeekendDomain(QStringLiteral("Weekend Setting"))),
        k("WeekendNo.", text("Weekend Schedule", ScheduleCount)), k("SpecialDayNo.", text("Holiday Setting", 30)),
        k("BalanceType", List(QStringLiteral("Monthly Billing Mode"), 2)),
        k("DSTFormat", List(QStringLiteral("DST Format"), 2)) };
    d += TouText::BillingTimeRows(QStringLiteral("BalanceTime"), QStringLiteral("Monthly Billing Mode Time"), 31);
    // Both formats, start and end, as their groups show them. A month or week number is counted from
    // 1: the meter's 0 (-1, no choice) and a word past the list go back as they came.
    for (const char* format : { "1", "2" }) {
        // Format 1 gives a date by month and day; format 2 by month, week number and weekday. That
        // makes five keys per edge for format 1 and six for format 2, 22 in all. With the enable
        // flag and the format they are the 24 words of the daylight-saving block.
        for (const char* edge : { "Start", "End" }) {
            const QString caption
                = QStringLiteral("Format %1 DST %2 ")
                      .arg(QLatin1String(format), QLatin1String(qstrcmp(edge, "End") == 0 ? "Ending" : "Start"));
            const QString key = QStringLiteral("DST%1").arg(QLatin1String(edge));
            const QString n = QLatin1String(format);
            d << TKeyedDomain { key + QStringLiteral("Month") + n,
                FieldDomain::ListFromOne(caption + QStringLiteral("Month"), 12) };
            if (n == QLatin1String("1")) {
                d << TKeyedDomain { key + QStringLiteral("Day1"),
                    TouBlocks::DstDayDomain(caption + QStringLiteral("Day")) };
            } else {
                d << TKeyedDomain { key + QStringLiteral("WeekNum2"),
                    FieldDomain::ListFromOne(caption + QStringLiteral("Week Number"), 5) }
                  << TKeyedDomain { key + QStringLiteral("Week2"), List(caption + QStringLiteral("Weekday"), 7) };
            }
            // The start minute of format 1 has the edit's name as its key.
            const bool editKey = n == QLatin1String("1") && qstrcmp(edge, "Start") == 0;
            d << TKeyedDomain { key + QStringLiteral("Hour") + n, Whole(caption + QStringLiteral("Hour"), 0, 23) }
              << TKeyedDomain { (editKey ? QStringLiteral("Edit") : QString()) + key + QStringLiteral("Minute") + n,
                     Whole(caption + QStringLiteral("Min"), 0, 59) }
              << TKeyedDomain { key + QStringLiteral("AjTime") + n,
                     TouBlocks::DstAdjustDomain(caption + QStringLiteral("Adjust Time")) };
        }
    }
    // The entries: seasons and holidays name a schedule, segments one of the four tariffs.
    for (int n = 1; n <= 12; ++n)
        d += TouText::MonthDayIdRows(Numbered("TimeZone", n), Numbered("TOU Seasons ", n), ScheduleCount);
    for (int n = 1; n <= 30; ++n)
        d += TouText::MonthDayIdRows(Numbered("OfficialHoliday", n), Numbered("Holidays ", n), ScheduleCount);
    // One set of rows for each of 14 x 14 = 196 segments, under keys such as "DayTime3_5" for
    // schedule 3, segment 5. Both numbers count from 1.
    for (int s = 1; s <= 14; ++s)
        for (int k = 1; k <= 14; ++k)
            d += TouText::TimeTariffRows(QStringLiteral("DayTime%1_%2").arg(s).arg(k),
                QStringLiteral("TOU Schedule #%1 Segment %2").arg(s).arg(k), 0, LastTariff);
    return d;
}

} // namespace

QList<TKeyedDomain> TouDomains()
{
    // Built once: the builders look their entries up in it.
    static const QList<TKeyedDomain> table = MakeTouDomains();
    return table;
}

namespace {

// Turns field values into words, each checked against the domain of its key. Text serves edits and
// Index serves list choices. ToOne undoes the count from 1: index 0 gives 1, and -1, held as
// 0xFFFF, wraps to 0 when the sum is narrowed to 16 bits.
struct TTouTake {
    QList<TKeyedDomain> Domains = TouDomains();
    std::uint16_t Text(const QString& text, const char* key) const
    {
        return WordOf(Take(DomainOf(Domains, QLatin1String(key)), text));
    }
    std::uint16_t Index(int index, const char* key) const
    {
        return WordOf(Take(DomainOf(Domains, QLatin1String(key)), static_cast<std::int64_t>(index)));
    }
    // A month or week-number list index, sent counted from 1.
    std::uint16_t ToOne(int index, const char* key) const { return static_cast<std::uint16_t>(Index(index, key) + 1); }
};

} // namespace

// Builds the writable part of the general block, words 0 to 13. The word order is the meter's and
// has to match DecodeGeneral.
std::array<std::uint16_t, 14> TouGeneralWords(const TQuorvaPTouSettings& t)
{
    const TTouTake take;
    std::array<std::uint16_t, 14> w {};
    w[0] = take.Text(t.YearTimeZoneNo, "YearTimeZoneNo.");
    w[1] = take.Text(t.DailyMeterNo, "DailyMeterNo.");
    w[2] = take.Text(t.DailyNo, "DailyNo.");
    w[3] = take.Text(t.TariffNo, "TariffNo.");
    w[4] = take.Text(t.Weekend, "Weekend");
    w[5] = take.Text(t.WeekendNo, "WeekendNo.");
    w[6] = take.Text(t.SpecialDayNo, "SpecialDayNo.");
    w[7] = t.TOUEnable.Word;
    w[8] = Flag(t.ResetInitialization);
    w[9] = take.Index(t.BalanceType, "BalanceType");
    // The billing time fills the last four places, words 10 to 13.
    Put(TouText::TakeBillingTime(take.Domains, QStringLiteral("BalanceTime"), t.BalanceTime), &w[10]);
    return w;
}

// Converts all fields before a request exists, so the values are checked as a whole first. Keys
// count from 1 and arrays from 0: entry n of a list sits at word 3 * n, so the last season, n =
// 11, takes words 33 to 35 of 36.
TTouWords TouWords(const TQuorvaPTouSettings& t, const TQuorvaPTouDstSettings& d)
{
    const TTouTake take;
    TTouWords w;
    w.General = TouGeneralWords(t);
    for (int n = 0; n < 12; ++n)
        Put(TouText::TakeMonthDayId(take.Domains, Numbered("TimeZone", n + 1), t.TimeZone[static_cast<std::size_t>(n)]),
            &w.Seasons[3 * static_cast<std::size_t>(n)]);
    for (std::size_t s = 0; s < 14; ++s)
        for (std::size_t k = 0; k < 14; ++k)
            Put(TouText::TakeTimeTariff(
                    take.Domains, QStringLiteral("DayTime%1_%2").arg(s + 1).arg(k + 1), t.DayTime[s][k]),
                &w.Schedules[s][3 * k]);
    for (int n = 0; n < 30; ++n)
        Put(TouText::TakeMonthDayId(
                take.Domains, Numbered("OfficialHoliday", n + 1), t.OfficialHoliday[static_cast<std::size_t>(n)]),
            &w.Holidays[3 * static_cast<std::size_t>(n)]);
    // The order is the register order: enable, format, then start and end of format 1, then start
    // and end of format 2. In format 2 the weekday comes before the week number, unlike the order
    // of the domain table.
    w.Dst = { Flag(d.DSTEnable), take.Index(d.DSTFormat, "DSTFormat"), take.ToOne(d.DSTStartMonth1, "DSTStartMonth1"),
        take.Text(d.DSTStartDay1, "DSTStartDay1"), take.Text(d.DSTStartHour1, "DSTStartHour1"),
        take.Text(d.EditDSTStartMinute1, "EditDSTStartMinute1"), take.Text(d.DSTStartAjTime1, "DSTStartAjTime1"),
        take.ToOne(d.DSTEndMonth1, "DSTEndMonth1"), take.Text(d.DSTEndDay1, "DSTEndDay1"),
        take.Text(d.DSTEndHour1, "DSTEndHour1"), take.Text(d.DSTEndMinute1, "DSTEndMinute1"),
        take.Text(d.DSTEndAjTime1, "DSTEndAjTime1"), take.ToOne(d.DSTStartMonth2, "DSTStartMonth2"),
        take.Index(d.DSTStartWeek2, "DSTStartWeek2"), take.ToOne(d.DSTStartWeekNum2, "DSTStartWeekNum2"),
        take.Text(d.DSTStartHour2, "DSTStartHour2"), take.Text(d.DSTStartMinute2, "DSTStartMinute2"),
        take.Text(d.DSTStartAjTime2, "DSTStartAjTime2"), take.ToOne(d.DSTEndMonth2, "DSTEndMonth2"),
        take.Index(d.DSTEndWeek2, "DSTEndWeek2"), take.ToOne(d.DSTEndWeekNum2, "DSTEndWeekNum2"),
        take.Text(d.DSTEndHour2, "DSTEndHour2"), take.Text(d.DSTEndMinute2, "DSTEndMinute2"),
        take.Text(d.DSTEndAjTime2, "DSTEndAjTime2") };
    return w;
}

// Gives 19 writes followed by 19 reads of the same blocks, so the page fields are filled again
// from what the meter then holds.
QStringList TouRequests(const TTouWords& w, const QString& firmware)
{
    const bool newer = FirmwareFrom(firmware, "3.01");
    QStringList r;
    r << RegisterWriteRequest(In(GeneralStart, newer), List(w.General))
      << RegisterWriteRequest(In(SeasonsStart, newer), List(w.Seasons));
    for (int s = 0; s < 14; ++s)
        r << RegisterWriteRequest(In(ScheduleBlock(s), newer), List(w.Schedules[static_cast<std::size_t>(s)]));
    // The 90 holiday words go out as two writes of 45, holidays 1-15 and 16-30, each to its own
    // start.
    const QList<std::uint16_t> holidays = List(w.Holidays);
    r << RegisterWriteRequest(In(HolidaysStart, newer), holidays.mid(0, 45))
      << RegisterWriteRequest(In(Holidays16Start, newer), holidays.mid(45, 45))
      << RegisterWriteRequest(In(DstStart, newer), List(w.Dst));
    AppendTouReads(r, newer);
    r << RegisterReadRequest(In(DstStart, newer), 0x18);
    return r;
}

// Writes only the 14 general words given by the caller, then reads the calendar back. Daylight
// saving is neither written nor read here.
QStringList TouRestoreRequests(const std::array<std::uint16_t, 14>& general, const QString& firmware)
{
    const bool newer = FirmwareFrom(firmware, "3.01");
    QStringList r { RegisterWriteRequest(In(GeneralStart, newer), List(general)) };
    AppendTouReads(r, newer);
    return r;
}

namespace {

// The page's group of year n (1-10), as it names the fields in it.
QString YearGroup(int n)
{
    static const char* const Ordinals[10] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th" };
    return QStringLiteral("%1 Year Holidays ").arg(QLatin1String(Ordinals[n - 1]));
}

// The year in an entry's key counts from 0 but the year in YearSettings and HolidayNum counts from
// 1: the first year has "Year0Hiliday1" and "YearSettings1". The spelling "Hiliday" is part of the
// key and must stay the same here and in HolidayWords.
QList<TKeyedDomain> MakeHolidayDomains()
{
    QList<TKeyedDomain> d { { QStringLiteral("HolidayStartYear"),
                                TouBlocks::HolidayYearDomain(QStringLiteral("Start Year")) },
        { QStringLiteral("HolidayEndYear"), TouBlocks::HolidayYearDomain(QStringLiteral("Ending Year")) } };
    for (int n = 1; n <= 10; ++n) {
        const QString group = YearGroup(n);
        d << TKeyedDomain { Numbered("YearSettings", n),
            TouBlocks::HolidayYearDomain(group + QStringLiteral("Settings Year")) }
          << TKeyedDomain { Numbered("HolidayNum", n),
                 FieldDomain::Whole(group + QStringLiteral("Holiday Number"), 0, 30) };
        for (int i = 1; i <= 30; ++i)
            d += TouText::MonthDayIdRows(
                QStringLiteral("Year%1Hiliday%2").arg(n - 1).arg(i), group + QString::number(i), ScheduleCount);
    }
    return d;
}

} // namespace

// Built once and returned as a cheap, implicitly shared copy, since the table has rows for 300
// holiday entries.
QList<TKeyedDomain> HolidayDomains()
{
    static const QList<TKeyedDomain> table = MakeHolidayDomains();
    return table;
}

// Gives the switch, start year and end year in register order. It stands apart from HolidayWords
// so that its result can go to HolidaySpanValid without converting the ten years.
std::array<std::uint16_t, 3> HolidayHeaderWords(const TQuorvaPTouHolidaySettings& h)
{
    const QList<TKeyedDomain> d = HolidayDomains();
    return { h.HoliSetEnable.Word, WordOf(Take(DomainOf(d, QStringLiteral("HolidayStartYear")), h.HolidayStartYear)),
        WordOf(Take(DomainOf(d, QStringLiteral("HolidayEndYear")), h.HolidayEndYear)) };
}

// The span counts both ends, so a difference of 9 means ten years, one for each year block: 2024
// to 2033 passes, 2024 to 2034 does not, nor does an end before the start. HolidayWords does not
// call this, so the rule rests with the caller.
bool HolidaySpanValid(const std::array<std::uint16_t, 3>& header)
{
    const int span = static_cast<int>(header[2]) - static_cast<int>(header[1]);
    return span >= 0 && span <= 9;
}

THolidayWords HolidayWords(const TQuorvaPTouHolidaySettings& h, const THolidayCodeRows& codes)
{
    const QList<TKeyedDomain> d = HolidayDomains();
    THolidayWords w;
    w.Header = HolidayHeaderWords(h);
    for (std::size_t k = 0; k < 10; ++k) {
        const TQuorvaPHolidayYear& year = h.Years[k];
        auto& block = w.Years[k];
        for (std::size_t i = 0; i < 30; ++i)
            Put(TouText::TakeMonthDayId(d, QStringLiteral("Year%1Hiliday%2").arg(k).arg(i + 1), year.Hiliday[i]),
                &block[3 * i]);
        // Thirty entries of three words fill 0 to 89, leaving 90 for the year and 91 for the
        // number of holidays. These two keys count years from 1, hence n.
        const int n = static_cast<int>(k) + 1;
        block[90] = WordOf(Take(DomainOf(d, Numbered("YearSettings", n)), year.YearSettings));
        block[91] = WordOf(Take(DomainOf(d, Numbered("HolidayNum", n)), year.HolidayNum));
    }
    w.Codes = HolidayCodeTableWords(codes);
    return w;
}

// Writes the switch block, the ten years and the two code tables, then reads all 13 blocks back in
// the same order. The code tables are written with a table request and have no rows in BuildRows.
QStringList HolidayRequests(const THolidayWords& w, const QString& firmware)
{
    const bool newer = FirmwareFrom(firmware, "3.01");
    QStringList r { RegisterWriteRequest(In(HolidaySwitchStart, newer), List(w.Header)) };
    for (int k = 0; k < 10; ++k)
        r << RegisterWriteRequest(In(YearBlock(k), newer), List(w.Years[static_cast<std::size_t>(k)]));
    r << TableWriteRequest(CodeDatesStart, List(w.Codes.Dates))
      << TableWriteRequest(CodeSchedsStart, List(w.Codes.Scheds));
    r << RegisterReadRequest(In(HolidaySwitchStart, newer), 0x03);
    // The counts come from the same RunReadCount call as the year rows in BuildRows, so a change
    // to one needs the other.
    for (int k = 0; k < 10; ++k)
        r << RegisterReadRequest(In(YearBlock(k), newer), RunReadCount(k, 92));
    r << RegisterReadRequest(CodeDatesStart, 0x64) << RegisterReadRequest(CodeSchedsStart, 0x32);
    return r;
}

} // namespace QuorvaP
