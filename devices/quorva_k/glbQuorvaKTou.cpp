/*
 * Turns blocks of the meter's time-of-use registers into fields and back. The decoders fill the
 * fields from replies; the Convert functions look fields up by key in a domain table and give word
 * arrays in register order; the request builders put those arrays into writes, followed by reads
 * that fetch the stored state again. The same keys name the fields in the settings file, so a key
 * must be spelled alike in the domain tables, the Convert functions and AddTouKeys. Loading a file
 * does not test its values: CheckQuorvaKTouSettingsFile does that and has to run first.
 */
#include "glbQuorvaKTou.h"

#include "IniFile.h"
#include "cstQuorvaK.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbQuorvaKReads.h"
#include "glbSettingsFileKeys.h"
#include "glbSettingsFileValues.h"
#include "glbTouBlocks.h"
#include "glbTouText.h"

using namespace TouText;
using namespace QuorvaKField;

namespace {

constexpr std::uint16_t GeneralStart = 0x7800;
// Twelve seasons of three words: 0x7820 + 36 = 0x7844, where the schedules start.
constexpr std::uint16_t SeasonsStart = 0x7820;
// Fourteen blocks of 42 words: 0x7844 + 14 * 42 = 0x7A90, where the holidays start.
constexpr std::uint16_t ScheduleStart = 0x7844;
// Holidays 1 to 15 take 45 words, up to 0x7ABD; holidays 16 to 30 take the next 45, up to the
// holiday header at 0x7AEA.
constexpr std::uint16_t HolidaysStart = 0x7A90;
constexpr std::uint16_t Holidays16Start = 0x7ABD;
constexpr std::uint16_t DstStart = 0x7700;
constexpr std::uint16_t WeekendsStart = 0x7F00;
constexpr std::uint16_t HolidayHeaderStart = 0x7AEA;
constexpr std::uint16_t HolidayYearStart = 0x7B00;
// Two words for each holiday-code row: 0x64 words reach 0xF764, where the schedule numbers of the
// rows start, one word each.
constexpr std::uint16_t CodeDatesStart = 0xF700;
constexpr std::uint16_t CodeSchedsStart = 0xF764;
constexpr int Schedules = 14;
constexpr int LastTariff = 3; // tariffs 0-3

// Start register of a schedule block: s = 1 gives 0x7844 + 42 = 0x786E. DecodeQuorvaKTouSchedule
// uses it to confirm the index it worked out from a reply.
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

template <std::size_t N> QList<std::uint16_t> List(const std::array<std::uint16_t, N>& words)
{
    return QList<std::uint16_t>(words.begin(), words.end());
}

// Builds a write with function code 6A, used for the two holiday-code tables. The fields are the
// address placeholder, function, start, word count, byte count and the words themselves. The 100
// date words give the word count 0064 and the byte count C8. The byte count has two hex digits, so
// one request can carry at most 127 words.
QString VendorWrite(std::uint16_t start, const QList<std::uint16_t>& words)
{
    const auto count = static_cast<std::uint16_t>(words.size());
    QString text = QStringLiteral("01,6A") + WordHexFields(start) + WordHexFields(count)
        + QStringLiteral(",%1").arg(2 * count, 2, 16, QLatin1Char('0')).toUpper();
    for (std::uint16_t w : words)
        text += WordHexFields(w);
    return text;
}

// Copies all N words to `out` without a bounds check, so the caller must have room for N words
// there.
template <std::size_t N> void Put(const std::array<std::uint16_t, N>& words, std::uint16_t* out)
{
    std::copy(words.begin(), words.end(), out);
}

std::uint16_t Flag(bool on)
{
    return on ? 1 : 0;
}

} // namespace

// ---- Decoders ----

void DecodeQuorvaKTouGeneral(TQuorvaKReply& r)
{
    // Words 0 to 13 are those ConvertQuorvaKTouGeneral writes, in the same order, so the two must
    // change together. Word 14, the fault status, is read but not written, which is why the reads
    // of this block ask for 0x0F words.
    TQuorvaKTouSettings& t = r.Fields.TouSettings;
    t.YearTimeZoneNo = Decimal(r.Word(0));
    t.DailyMeterNo = Decimal(r.Word(1));
    t.DailyNo = Decimal(r.Word(2));
    t.TariffNo = Decimal(r.Word(3));
    t.Weekend = TouBlocks::WeekendText(r.Word(4));
    t.WeekendNo = Decimal(r.Word(5));
    t.SpecialDayNo = Decimal(r.Word(6));
    t.TOUEnable = TFlagWord(r.Word(7));
    // A word other than 1 counts as off.
    t.ResetInitialization = r.Word(8) == 1;
    t.BalanceType = r.Word(9);
    // Day, hour, minute and second in one text: the words 1, 0, 30, 0 give "01 00:30:00".
    // ConvertQuorvaKTouGeneral takes the same four words back from it.
    t.BalanceTime = TwoDigitText(r.Word(10)) + QLatin1Char(' ') + TwoDigitText(r.Word(11)) + QLatin1Char(':')
        + TwoDigitText(r.Word(12)) + QLatin1Char(':') + TwoDigitText(r.Word(13));
    t.FaultStatusWord = QStringLiteral("%1").arg(r.Word(14), 4, 16, QLatin1Char('0')).toUpper();
}

// The blocks are matched by their exact counts before the decoders run, so each holds the words
// its layout names.
void DecodeQuorvaKTouSeasons(TQuorvaKReply& r)
{
    TouBlocks::DecodeMonthDayIds(r.Words, r.Fields.TouSettings.TimeZone);
}

void DecodeQuorvaKTouSchedule(TQuorvaKReply& r)
{
    // The block's index from its start register: 0x786E - 0x7844 = 42 gives 1. Integer division
    // rounds toward zero, so 0x7843, one below the first block, gives 0 as well; the comparison
    // with ScheduleBlock turns such starts away, and the range test keeps the index within
    // DayTime.
    const int s = (r.StartRegister - ScheduleStart) / 42;
    if (s < 0 || s >= 14 || r.StartRegister != ScheduleBlock(s))
        return;
    TouBlocks::DecodeTimeTariffs(r.Words, r.Fields.TouSettings.DayTime[static_cast<std::size_t>(s)]);
}

void DecodeQuorvaKTouHolidays(TQuorvaKReply& r)
{
    // The thirty holidays arrive in two replies of fifteen. The one from 0x7ABD fills slots 15 to
    // 29; a reply with another start fills slots 0 to 14.
    const std::size_t first = r.StartRegister == Holidays16Start ? 15 : 0;
    TouBlocks::DecodeMonthDayIds(r.Words, std::span(r.Fields.TouSettings.OfficialHoliday).subspan(first, 15));
}

void DecodeQuorvaKTouDst(TQuorvaKReply& r)
{
    TouBlocks::DecodeDst(r.Fields.TouDstSettings, r.Words.first<TouBlocks::DstWordCount>());
}

void DecodeQuorvaKTouWeekends(TQuorvaKReply& r)
{
    TQuorvaKTouSettings& t = r.Fields.TouSettings;
    t.WeekendsAlternative = TFlagWord(r.Word(0));
    // After the flag in word 0 each season has eight words: the weekend setting and seven schedule
    // numbers, one for each day. Season 12 starts at 1 + 8 * 11 = 89 and ends at 96, the last of
    // the 0x61 words.
    for (int n = 0; n < 12; ++n) {
        const int base = 1 + 8 * n;
        t.ZoneWeekSetting[static_cast<std::size_t>(n)] = TouBlocks::WeekendText(r.Word(base));
        std::array<std::uint16_t, 7> days {};
        for (int d = 0; d < 7; ++d)
            days[static_cast<std::size_t>(d)] = r.Word(base + 1 + d);
        t.ZoneWeekSchedule[static_cast<std::size_t>(n)] = FormatWeekSchedule(days);
    }
}

void DecodeQuorvaKHolidayHeader(TQuorvaKReply& r)
{
    TQuorvaKTouHolidaySettings& h = r.Fields.TouHolidaySettings;
    h.HoliSetEnable = TFlagWord(r.Word(0));
    r.Fields.HolidayCodeButtonEnabled = h.HoliSetEnable.On();
    h.HolidayStartYear = FieldNone::Text(r.Word(1));
    h.HolidayEndYear = FieldNone::Text(r.Word(2));
}

void DecodeQuorvaKHolidayYear(TQuorvaKReply& r)
{
    // Works as for the schedules: 0x7B5C - 0x7B00 = 92 gives slot 1, and a start inside a block is
    // turned away by the comparison with YearBlock.
    const int k = (r.StartRegister - HolidayYearStart) / 92;
    if (k < 0 || k >= 10 || r.StartRegister != YearBlock(k))
        return;
    TQuorvaKTouHolidaySettings& h = r.Fields.TouHolidaySettings;
    const auto slot = static_cast<std::size_t>(k);
    TouBlocks::DecodeHolidayYear(
        r.Words.first<TouBlocks::HolidayYearWordCount>(), h.Hiliday[slot], h.YearSettings[slot], h.HolidayNum[slot]);
}

void DecodeQuorvaKHolidayCodeDates(TQuorvaKReply& r)
{
    THolidayCodeRows& rows = r.Fields.HolidayCodes;
    // Each row takes two words. Both go into the date text, and the low byte of the second is also
    // the holiday code: 0x0A05 gives code 5.
    for (int n = 0; n < HolidayCodeRowCount; ++n) {
        const std::uint16_t a = r.Word(2 * n);
        const std::uint16_t b = r.Word(2 * n + 1);
        rows.ActualDate[static_cast<std::size_t>(n)] = FormatHolidayTableDate(a, b);
        rows.HolidayCode[static_cast<std::size_t>(n)] = b & 0xFF;
    }
}

void DecodeQuorvaKHolidayCodeScheds(TQuorvaKReply& r)
{
    for (int n = 0; n < HolidayCodeRowCount; ++n)
        r.Fields.HolidayCodes.Sched[static_cast<std::size_t>(n)] = r.Word(n);
}

std::optional<QString> QuorvaKTouFaultText(std::uint16_t faultWord)
{
    return FaultStatusText(faultWord);
}

// ---- TOU write ----

namespace {

// Each row pairs a key with a caption and the allowed values. An entry such as "TimeZone1" holds
// several values in one text, so its helper returns several rows, which are added with +=.
QList<TKeyedDomain> MakeQuorvaKTouDomains()
{
    using FieldDomain::List;
    using FieldDomain::Whole;
    QList<TKeyedDomain> d;
    const auto add = [&d](const char* key, const TFieldDomain& domain) { d.append({ QLatin1String(key), domain }); };
    // The ranges the page's hints give.
    add("YearTimeZoneNo.", Whole(QStringLiteral("Season Setting"), 0, 12));
    add("DailyMeterNo.", Whole(QStringLiteral("Schedule Setting"), 0, Schedules));
    add("DailyNo.", Whole(QStringLiteral("Segment Setting"), 0, 14));
    add("TariffNo.", Whole(QStringLiteral("Tariff Setting"), 0, LastTariff));
    add("Weekend", TouBlocks::WeekendDomain(QStringLiteral("Weekend Setting")));
    add("WeekendNo.", Whole(QStringLiteral("Weekend Schedule"), 0, Schedules));
    add("SpecialDayNo.", Whole(QStringLiteral("Holiday Setting"), 0, 30));
    // End of month, or a setting day.
    add("BalanceType", List(QStringLiteral("Monthly Billing Mode"), 2));
    d += BillingTimeRows(QStringLiteral("BalanceTime"), QStringLiteral("Monthly Billing Time"), 31);
    add("DSTFormat", List(QStringLiteral("DST Format"), 2));
    // From "3.50": each season's weekend setting.
    for (int n = 1; n <= 12; ++n)
        d.append({ QStringLiteral("Zone%1WeekSetting").arg(n),
            TouBlocks::WeekendDomain(QStringLiteral("Season %1 Weekend Setting").arg(n)) });
    // A month or week number is counted from 1: -1 is the meter's 0 while its DST is not set (shown
    // as no selection), and a word past the list goes back as it came.
    const auto fromOne = [](const QString& caption, int items) { return FieldDomain::ListFromOne(caption, items); };
    // Both sides of DST have the same fields, so the keys are built from "Start" or "End", as in
    // "DSTEndHour1". The captions say "Ending" instead, hence the separate text.
    for (const char* side : { "Start", "End" }) {
        const QString k = QLatin1String(side);
        const QString shown = k == QLatin1String("Start") ? QStringLiteral("Start ") : QStringLiteral("Ending ");
        const QString f1 = QStringLiteral("Format 1: DST ") + shown;
        const QString f2 = QStringLiteral("Format 2: DST ") + shown;
        d.append({ QStringLiteral("DST%1Month1").arg(k), fromOne(f1 + QStringLiteral("Month"), 12) });
        d.append({ QStringLiteral("DST%1Day1").arg(k), TouBlocks::DstDayDomain(f1 + QStringLiteral("Day")) });
        d.append({ QStringLiteral("DST%1Hour1").arg(k), Whole(f1 + QStringLiteral("Hour"), 0, 23) });
        // The start minute of format 1 has its own key in the file.
        d.append(
            { k == QLatin1String("Start") ? QStringLiteral("EditDSTStartMinute1") : QStringLiteral("DSTEndMinute1"),
                Whole(f1 + QStringLiteral("Min"), 0, 59) });
        d.append(
            { QStringLiteral("DST%1AjTime1").arg(k), TouBlocks::DstAdjustDomain(f1 + QStringLiteral("Adjust Time")) });
        d.append({ QStringLiteral("DST%1Month2").arg(k), fromOne(f2 + QStringLiteral("Month"), 12) });
        // The weekday index is sent as it stands, from 0, unlike the month and the week number
        // around it, which are sent as index + 1. A change to one of these domains needs the
        // matching `item` or `fromOne` call in ConvertQuorvaKTouSettings changed with it.
        d.append({ QStringLiteral("DST%1Week2").arg(k), List(f2 + QStringLiteral("Weekday"), 7) });
        d.append({ QStringLiteral("DST%1WeekNum2").arg(k), fromOne(f2 + QStringLiteral("Week"), 5) });
        d.append({ QStringLiteral("DST%1Hour2").arg(k), Whole(f2 + QStringLiteral("Hour"), 0, 23) });
        d.append({ QStringLiteral("DST%1Minute2").arg(k), Whole(f2 + QStringLiteral("Minute"), 0, 59) });
        d.append(
            { QStringLiteral("DST%1AjTime2").arg(k), TouBlocks::DstAdjustDomain(f2 + QStringLiteral("Adjust Time")) });
    }
    // The entries: seasons and holidays name a schedule, segments one of the four tariffs (sharp,
    // peak, valley, normal).
    for (int n = 1; n <= 12; ++n)
        d += MonthDayIdRows(QStringLiteral("TimeZone%1").arg(n), QStringLiteral("TOU Season %1").arg(n), Schedules);
    for (int n = 1; n <= 12; ++n)
        d += WeekScheduleRows(QStringLiteral("Zone%1WeekSchedule").arg(n),
            QStringLiteral("Season %1 Weekend Schedule").arg(n), Schedules);
    for (int n = 1; n <= 30; ++n)
        d += MonthDayIdRows(QStringLiteral("OfficialHoliday%1").arg(n), QStringLiteral("Holiday %1").arg(n), Schedules);
    for (int s = 1; s <= 14; ++s)
        for (int k = 1; k <= 14; ++k)
            d += TimeTariffRows(QStringLiteral("DayTime%1_%2").arg(s).arg(k),
                QStringLiteral("TOU Schedule #%1 Segment %2").arg(s).arg(k), 0, LastTariff);
    return d;
}

} // namespace

QList<TKeyedDomain> QuorvaKTouDomains()
{
    // Built once: the builders look their entries up in it.
    static const QList<TKeyedDomain> table = MakeQuorvaKTouDomains();
    // A QList copy shares its data until one side is changed, so returning by value does not copy
    // the entries.
    return table;
}

QList<TKeyedDomain> QuorvaKTouFileDomains()
{
    // A file holds the fields as the builders take them (a month's item index, -1 for the meter's 0).
    return QuorvaKTouDomains();
}

namespace {

// The key picks the domain the text is taken by, so it must be spelled as in the Make function
// that built the table.
std::uint16_t TakeWord(const QList<TKeyedDomain>& d, const QString& key, const QString& text)
{
    return SettingsField::WordOf(Take(d, key, text));
}

std::uint16_t TakeItem(const QList<TKeyedDomain>& d, const QString& key, int index)
{
    return SettingsField::WordOf(Take(d, key, index));
}

// A month or week number list index written from 1; no selection (-1) goes back as the meter's
// own 0 (the meter reports 0 while its DST is not set).
std::uint16_t TakeFromOne(const QList<TKeyedDomain>& d, const QString& key, int index)
{
    // Works by wrapping: -1 is 0xFFFF as a word, the sum is 0x10000 in int, and the cast leaves 0.
    // Index 4, the fifth month, gives 5.
    return static_cast<std::uint16_t>(TakeItem(d, key, index) + 1);
}

} // namespace

// The reset word comes from the parameter and not from t.ResetInitialization, so a flag loaded
// from the meter or a file is not sent unless the caller passes it on.
std::array<std::uint16_t, 14> ConvertQuorvaKTouGeneral(const TQuorvaKTouSettings& t, bool resetInitialization)
{
    const QList<TKeyedDomain> d = QuorvaKTouDomains();
    std::array<std::uint16_t, 14> w {};
    w[0] = TakeWord(d, QStringLiteral("YearTimeZoneNo."), t.YearTimeZoneNo);
    w[1] = TakeWord(d, QStringLiteral("DailyMeterNo."), t.DailyMeterNo);
    w[2] = TakeWord(d, QStringLiteral("DailyNo."), t.DailyNo);
    w[3] = TakeWord(d, QStringLiteral("TariffNo."), t.TariffNo);
    w[4] = TakeWord(d, QStringLiteral("Weekend"), t.Weekend);
    w[5] = TakeWord(d, QStringLiteral("WeekendNo."), t.WeekendNo);
    w[6] = TakeWord(d, QStringLiteral("SpecialDayNo."), t.SpecialDayNo);
    w[7] = t.TOUEnable.Word;
    w[8] = Flag(resetInitialization);
    w[9] = TakeItem(d, QStringLiteral("BalanceType"), t.BalanceType);
    Put(TakeBillingTime(d, QStringLiteral("BalanceTime"), t.BalanceTime), &w[10]);
    return w;
}

TQuorvaKTouWords ConvertQuorvaKTouSettings(
    const TQuorvaKTouSettings& t, const TQuorvaKTouDstSettings& dst, const QString& firmware)
{
    TQuorvaKTouWords w;
    // A normal send leaves word 8 at 0. A caller that wants it set converts the general words
    // itself and sends them through QuorvaKTouRestoreRequests.
    w.General = ConvertQuorvaKTouGeneral(t, false);
    const QList<TKeyedDomain> d = QuorvaKTouDomains();
    // Three words for each entry, so season 12 fills words 33 to 35 of 36. The schedule segments
    // and the holidays below are laid out in the same way.
    for (int n = 0; n < 12; ++n)
        Put(TakeMonthDayId(d, QStringLiteral("TimeZone%1").arg(n + 1), t.TimeZone[static_cast<std::size_t>(n)]),
            &w.Seasons[static_cast<std::size_t>(3 * n)]);
    for (int s = 0; s < 14; ++s)
        for (int k = 0; k < 14; ++k)
            Put(TakeTimeTariff(d, QStringLiteral("DayTime%1_%2").arg(s + 1).arg(k + 1),
                    t.DayTime[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)]),
                &w.Schedules[static_cast<std::size_t>(s)][static_cast<std::size_t>(3 * k)]);
    // Holiday 16 lands at word 45, where QuorvaKTouRequests splits the array into its two writes.
    for (int n = 0; n < 30; ++n)
        Put(TakeMonthDayId(
                d, QStringLiteral("OfficialHoliday%1").arg(n + 1), t.OfficialHoliday[static_cast<std::size_t>(n)]),
            &w.Holidays[static_cast<std::size_t>(3 * n)]);

    // One helper for each kind of field: `word` for texts, `item` for list indexes sent from 0,
    // `fromOne` for those sent from 1. Mixing up the last two would compile but shift the month or
    // week by one.
    const auto word = [&d](const char* key, const QString& text) { return TakeWord(d, QLatin1String(key), text); };
    const auto item = [&d](const char* key, int index) { return TakeItem(d, QLatin1String(key), index); };
    const auto fromOne = [&d](const char* key, int index) { return TakeFromOne(d, QLatin1String(key), index); };
    // The order is the register order from 0x7700: enable and format, five words each for the
    // start and end of format 1, six each for the start and end of format 2, together 2 + 10 + 12
    // = 24, or 0x18. Two swapped entries would still compile.
    w.Dst = { Flag(dst.DSTEnable), item("DSTFormat", dst.DSTFormat), fromOne("DSTStartMonth1", dst.DSTStartMonth1),
        word("DSTStartDay1", dst.DSTStartDay1), word("DSTStartHour1", dst.DSTStartHour1),
        word("EditDSTStartMinute1", dst.EditDSTStartMinute1), word("DSTStartAjTime1", dst.DSTStartAjTime1),
        fromOne("DSTEndMonth1", dst.DSTEndMonth1), word("DSTEndDay1", dst.DSTEndDay1),
        word("DSTEndHour1", dst.DSTEndHour1), word("DSTEndMinute1", dst.DSTEndMinute1),
        word("DSTEndAjTime1", dst.DSTEndAjTime1), fromOne("DSTStartMonth2", dst.DSTStartMonth2),
        item("DSTStartWeek2", dst.DSTStartWeek2), fromOne("DSTStartWeekNum2", dst.DSTStartWeekNum2),
        word("DSTStartHour2", dst.DSTStartHour2), word("DSTStartMinute2", dst.DSTStartMinute2),
        word("DSTStartAjTime2", dst.DSTStartAjTime2), fromOne("DSTEndMonth2", dst.DSTEndMonth2),
        item("DSTEndWeek2", dst.DSTEndWeek2), fromOne("DSTEndWeekNum2", dst.DSTEndWeekNum2),
        word("DSTEndHour2", dst.DSTEndHour2), word("DSTEndMinute2", dst.DSTEndMinute2),
        word("DSTEndAjTime2", dst.DSTEndAjTime2) };

    // For older firmware Weekends stays empty, and QuorvaKTouRequests then leaves out both the
    // write and the read of that block.
    if (FirmwareFrom(firmware, "3.50")) {
        std::array<std::uint16_t, 97> weekends {};
        weekends[0] = t.WeekendsAlternative.Word;
        for (int n = 0; n < 12; ++n) {
            const auto k = static_cast<std::size_t>(n);
            // The layout of DecodeQuorvaKTouWeekends: the setting at 1 + 8k and its seven days
            // from 2 + 8k.
            weekends[1 + 8 * k] = TakeWord(d, QStringLiteral("Zone%1WeekSetting").arg(n + 1), t.ZoneWeekSetting[k]);
            Put(TakeWeekSchedule(d, QStringLiteral("Zone%1WeekSchedule").arg(n + 1), t.ZoneWeekSchedule[k]),
                &weekends[2 + 8 * k]);
        }
        w.Weekends = weekends;
    }
    return w;
}

// Writes come first, then reads of the same blocks, so that the fields show what the meter kept;
// the weekends follow as a pair of their own. The read counts must agree with the decoders,
// because replies are matched by their exact word counts.
QStringList QuorvaKTouRequests(const TQuorvaKTouWords& w)
{
    QStringList r;
    r << QuorvaKWriteRequest(GeneralStart, List(w.General)) << QuorvaKWriteRequest(SeasonsStart, List(w.Seasons));
    for (int s = 0; s < 14; ++s)
        r << QuorvaKWriteRequest(ScheduleBlock(s), List(w.Schedules[static_cast<std::size_t>(s)]));
    const QList<std::uint16_t> holidays = List(w.Holidays);
    r << QuorvaKWriteRequest(HolidaysStart, holidays.mid(0, 45))
      << QuorvaKWriteRequest(Holidays16Start, holidays.mid(45, 45)) << QuorvaKWriteRequest(DstStart, List(w.Dst));
    // The general block is read with one word more than was written, to fetch the fault status in
    // word 14.
    r << QuorvaKRead(GeneralStart, 0x0F) << QuorvaKRead(SeasonsStart, 0x24);
    for (int s = 0; s < 14; ++s)
        r << QuorvaKRead(ScheduleBlock(s), RunReadCount(s, 42));
    r << QuorvaKRead(HolidaysStart, 0x2E) << QuorvaKRead(Holidays16Start, 0x2D) << QuorvaKRead(DstStart, 0x18);
    if (w.Weekends)
        r << QuorvaKWriteRequest(WeekendsStart, List(*w.Weekends)) << QuorvaKRead(WeekendsStart, 0x61);
    return r;
}

// Writes the general block alone and reads the others, so seasons, schedules, holidays, DST and
// weekends are fetched from the meter and not overwritten from the fields. The firmware is tested
// here because there is no TQuorvaKTouWords whose Weekends could tell.
QStringList QuorvaKTouRestoreRequests(const std::array<std::uint16_t, 14>& general, const QString& firmware)
{
    QStringList r { QuorvaKWriteRequest(GeneralStart, List(general)), QuorvaKRead(GeneralStart, 0x0F),
        QuorvaKRead(DstStart, 0x18), QuorvaKRead(SeasonsStart, 0x24) };
    for (int s = 0; s < 14; ++s)
        r << QuorvaKRead(ScheduleBlock(s), RunReadCount(s, 42));
    r << QuorvaKRead(HolidaysStart, 0x2E) << QuorvaKRead(Holidays16Start, 0x2D);
    if (FirmwareFrom(firmware, "3.50"))
        r << QuorvaKRead(WeekendsStart, 0x61);
    return r;
}

// ---- Ten-year holidays and holiday codes ----

namespace {

// Ten year slots, each with a year, a holiday count and 30 entries. The spelling "Hiliday" is part
// of the file's keys and must be the same here, in ConvertQuorvaKHolidaySettings and in
// AddTouKeys.
QList<TKeyedDomain> MakeQuorvaKHolidayDomains()
{
    using FieldDomain::Whole;
    QList<TKeyedDomain> d { { QStringLiteral("HolidayStartYear"),
                                TouBlocks::HolidayYearDomain(QStringLiteral("Start Year")) },
        { QStringLiteral("HolidayEndYear"), TouBlocks::HolidayYearDomain(QStringLiteral("Ending Year")) } };
    for (int k = 1; k <= 10; ++k) {
        const QString year = QStringLiteral("%1 Year ").arg(k);
        d.append({ QStringLiteral("YearSettings%1").arg(k),
            TouBlocks::HolidayYearDomain(year + QStringLiteral("Settings Year")) });
        d.append({ QStringLiteral("HolidayNum%1").arg(k), Whole(year + QStringLiteral("Holiday Number"), 0, 30) });
        // These keys count the year from 0, the two above from 1: for k = 1 they are
        // "Year0Hiliday1" beside "YearSettings1" and "HolidayNum1".
        for (int i = 1; i <= 30; ++i)
            d += MonthDayIdRows(QStringLiteral("Year%1Hiliday%2").arg(k - 1).arg(i),
                year + QStringLiteral("Holiday %1").arg(i), Schedules);
    }
    return d;
}

} // namespace

QList<TKeyedDomain> QuorvaKHolidayDomains()
{
    // Built once: the builders look their entries up in it.
    static const QList<TKeyedDomain> table = MakeQuorvaKHolidayDomains();
    return table;
}

std::array<std::uint16_t, 3> ConvertQuorvaKHolidayHeader(const TQuorvaKTouHolidaySettings& h)
{
    const QList<TKeyedDomain> d = QuorvaKHolidayDomains();
    return { h.HoliSetEnable.Word, TakeWord(d, QStringLiteral("HolidayStartYear"), h.HolidayStartYear),
        TakeWord(d, QStringLiteral("HolidayEndYear"), h.HolidayEndYear) };
}

bool QuorvaKHolidaySpanValid(const std::array<std::uint16_t, 3>& header)
{
    // Subtracted as int, so an end before the start gives a negative span and not a large positive
    // one. Both years count: 2021 to 2030 is a span of 9 and covers ten years, one for each block,
    // while 2021 to 2031 is refused.
    const int span = static_cast<int>(header[2]) - static_cast<int>(header[1]);
    return span >= 0 && span <= 9;
}

TQuorvaKHolidayWords ConvertQuorvaKHolidaySettings(const TQuorvaKTouHolidaySettings& h, const THolidayCodeRows& codes)
{
    const QList<TKeyedDomain> d = QuorvaKHolidayDomains();
    TQuorvaKHolidayWords w;
    w.Header = ConvertQuorvaKHolidayHeader(h);
    for (int k = 0; k < 10; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        auto& block = w.Years[slot];
        // Thirty entries of three words fill words 0 to 89; the year and the holiday count follow
        // at 90 and 91. The span of the header is not tested here: QuorvaKHolidaySpanValid does
        // that.
        for (int i = 0; i < 30; ++i)
            Put(TakeMonthDayId(d, QStringLiteral("Year%1Hiliday%2").arg(k).arg(i + 1),
                    h.Hiliday[slot][static_cast<std::size_t>(i)]),
                &block[static_cast<std::size_t>(3 * i)]);
        block[90] = TakeWord(d, QStringLiteral("YearSettings%1").arg(k + 1), h.YearSettings[slot]);
        block[91] = TakeWord(d, QStringLiteral("HolidayNum%1").arg(k + 1), h.HolidayNum[slot]);
    }
    const THolidayCodeTableWords table = HolidayCodeTableWords(codes);
    w.CodeDates = table.Dates;
    w.CodeScheds = table.Scheds;
    return w;
}

QStringList QuorvaKHolidayRequests(const TQuorvaKHolidayWords& w)
{
    // The first request writes 1 to register 0x1039, ahead of the holiday blocks.
    QStringList r { QStringLiteral("01,10,10,39,00,01,02,00,01"),
        QuorvaKWriteRequest(HolidayHeaderStart, List(w.Header)) };
    for (int k = 0; k < 10; ++k)
        r << QuorvaKWriteRequest(YearBlock(k), List(w.Years[static_cast<std::size_t>(k)]));
    r << VendorWrite(CodeDatesStart, List(w.CodeDates)) << VendorWrite(CodeSchedsStart, List(w.CodeScheds));
    r << QuorvaKRead(HolidayHeaderStart, 0x03);
    for (int k = 0; k < 10; ++k)
        r << QuorvaKRead(YearBlock(k), RunReadCount(k, 92));
    r << QuorvaKRead(CodeDatesStart, 0x64) << QuorvaKRead(CodeSchedsStart, 0x32);
    return r;
}

// ---- Device-settings file ----

namespace {

// The same name as QuorvaKTSection in glbQuorvaKSettingsFile.h. CheckValues drops the TOU keys by
// that constant, so the two must stay equal.
const QString TouSection = QStringLiteral("QuorvaKT");

// Every key of section "QuorvaKT" in the file's order.
void AddTouKeys(TSettingsFileKeyTable& v, TQuorvaKTouFields& f)
{
    // The order below is the file's and differs from the register order: "TariffNo." comes second
    // though it is word 3 of the general block.
    TQuorvaKTouSettings& t = f.TouSettings;
    TQuorvaKTouDstSettings& d = f.TouDstSettings;
    TQuorvaKTouHolidaySettings& h = f.TouHolidaySettings;
    v.Add("YearTimeZoneNo.", &t.YearTimeZoneNo);
    v.Add("TariffNo.", &t.TariffNo);
    v.Add("DailyNo.", &t.DailyNo);
    v.Add("DailyMeterNo.", &t.DailyMeterNo);
    v.Add("Weekend", &t.Weekend);
    v.Add("WeekendNo.", &t.WeekendNo);
    v.Add("SpecialDayNo.", &t.SpecialDayNo);
    v.Add("TOUEnable", &t.TOUEnable);
    v.Add("ResetInitialization", &t.ResetInitialization);
    v.Add("BalanceType", &t.BalanceType);
    v.Add("BalanceTime", &t.BalanceTime);
    for (int n = 0; n < 12; ++n)
        v.Add(QStringLiteral("TimeZone%1").arg(n + 1), &t.TimeZone[static_cast<std::size_t>(n)]);
    v.Add("WeekendsAlternative", &t.WeekendsAlternative);
    for (int n = 0; n < 12; ++n) {
        v.Add(QStringLiteral("Zone%1WeekSetting").arg(n + 1), &t.ZoneWeekSetting[static_cast<std::size_t>(n)]);
        v.Add(QStringLiteral("Zone%1WeekSchedule").arg(n + 1), &t.ZoneWeekSchedule[static_cast<std::size_t>(n)]);
    }
    for (int n = 0; n < 30; ++n)
        v.Add(QStringLiteral("OfficialHoliday%1").arg(n + 1), &t.OfficialHoliday[static_cast<std::size_t>(n)]);
    for (int s = 0; s < 14; ++s)
        for (int k = 0; k < 14; ++k)
            v.Add(QStringLiteral("DayTime%1_%2").arg(s + 1).arg(k + 1),
                &t.DayTime[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)]);
    v.Add("DSTEnable", &d.DSTEnable);
    v.Add("DSTFormat", &d.DSTFormat);
    v.Add("DSTStartMonth1", &d.DSTStartMonth1);
    v.Add("DSTStartDay1", &d.DSTStartDay1);
    v.Add("DSTStartHour1", &d.DSTStartHour1);
    v.Add("EditDSTStartMinute1", &d.EditDSTStartMinute1);
    v.Add("DSTStartAjTime1", &d.DSTStartAjTime1);
    v.Add("DSTEndMonth1", &d.DSTEndMonth1);
    v.Add("DSTEndDay1", &d.DSTEndDay1);
    v.Add("DSTEndHour1", &d.DSTEndHour1);
    v.Add("DSTEndMinute1", &d.DSTEndMinute1);
    v.Add("DSTEndAjTime1", &d.DSTEndAjTime1);
    v.Add("DSTStartMonth2", &d.DSTStartMonth2);
    v.Add("DSTStartWeek2", &d.DSTStartWeek2);
    v.Add("DSTStartWeekNum2", &d.DSTStartWeekNum2);
    v.Add("DSTStartHour2", &d.DSTStartHour2);
    v.Add("DSTStartMinute2", &d.DSTStartMinute2);
    v.Add("DSTStartAjTime2", &d.DSTStartAjTime2);
    v.Add("DSTEndMonth2", &d.DSTEndMonth2);
    v.Add("DSTEndWeek2", &d.DSTEndWeek2);
    v.Add("DSTEndWeekNum2", &d.DSTEndWeekNum2);
    v.Add("DSTEndHour2", &d.DSTEndHour2);
    v.Add("DSTEndMinute2", &d.DSTEndMinute2);
    v.Add("DSTEndAjTime2", &d.DSTEndAjTime2);
    // The ten-year holidays: the holiday keys count their year from 0, the other two from 1.
    v.Add("HoliSetEnable", &h.HoliSetEnable);
    v.Add("HolidayStartYear", &h.HolidayStartYear);
    v.Add("HolidayEndYear", &h.HolidayEndYear);
    for (int k = 0; k < 10; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        // The year and count of slot k - 1 follow that slot's 30 holidays, so they are added at
        // the start of the next round: after "Year0Hiliday30" comes "YearSettings1". The first
        // round has no slot before it, and the tenth pair is added after the loop.
        if (k > 0) {
            v.Add(QStringLiteral("YearSettings%1").arg(k), &h.YearSettings[slot - 1]);
            v.Add(QStringLiteral("HolidayNum%1").arg(k), &h.HolidayNum[slot - 1]);
        }
        for (int i = 0; i < 30; ++i)
            v.Add(QStringLiteral("Year%1Hiliday%2").arg(k).arg(i + 1), &h.Hiliday[slot][static_cast<std::size_t>(i)]);
    }
    v.Add("YearSettings10", &h.YearSettings[9]);
    v.Add("HolidayNum10", &h.HolidayNum[9]);
}

} // namespace

// Leaves the holiday-code section current, so a caller that adds more keys must set its own
// section first.
void AddQuorvaKTouFileKeys(TSettingsFileKeyTable& t, TQuorvaKTouFields& f)
{
    t.Section(TouSection);
    AddTouKeys(t, f);
    t.Section(QString::fromLatin1(HolidayCodeSection));
    ForEachHolidayCodeKey(f.HolidayCodes, [&t](const QString& key, auto* field) { t.Add(key, field); });
}

namespace {

// The list points into `f`, which must live as long as the list is used.
TSettingsFileKeys TouFileKeys(TQuorvaKTouFields& f)
{
    TSettingsFileKeys keys;
    TSettingsFileKeyTable t(keys);
    AddQuorvaKTouFileKeys(t, f);
    return keys;
}

} // namespace

void WriteQuorvaKTouSettingsFile(IniFile& ini, const TQuorvaKTouFields& f)
{
    // The table's pointers are only read here.
    WriteSettingsFileKeys(ini, TouFileKeys(const_cast<TQuorvaKTouFields&>(f)));
}

// Fills `f` without testing values against their domains, so CheckQuorvaKTouSettingsFile has to
// run on the same file before it.
void ReadQuorvaKTouSettingsFile(const IniFile& ini, TQuorvaKTouFields& f)
{
    ReadSettingsFileKeys(ini, TouFileKeys(f));
}

void CheckQuorvaKTouSettingsFile(const IniFile& ini)
{
    // Both tables are checked against the one section "QuorvaKT", since the ten-year holidays are
    // stored beside the TOU keys.
    for (const QList<TKeyedDomain>& d : { QuorvaKTouFileDomains(), QuorvaKHolidayDomains() }) {
        CheckSettingsFileSection(ini, TouSection, PlainRows(d));
        CheckFileEntries(ini, TouSection, d);
    }
    CheckHolidayCodeFile(ini);
    // Flags and numbers without a domain of their own must read as what they are (the holiday-code
    // rows are checked by their domains).
    TQuorvaKTouFields scratch;
    // Building the list needs fields to point at; `scratch` serves for that, so the check touches
    // no field of the caller's.
    TSettingsFileKeys keys = TouFileKeys(scratch);
    keys.removeIf([](const TSettingsFileKey& k) { return k.Section != TouSection; });
    CheckSettingsFileKeys(ini, keys);
}
