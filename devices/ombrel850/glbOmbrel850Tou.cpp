/*
 * Translates between the meter's time-of-use registers and the form's settings, in both
 * directions. Each decoder takes the words of one read block and stores them in the form; TouReads
 * and TenYearHolidayReads list those blocks. The two build functions go the other way: they
 * convert the fields through their domains, lay them out as register writes and append the same
 * reads, so that the meter's state is fetched again afterwards. Start addresses, word counts and
 * field order must therefore agree between decoder, read list and writer.
 */
#include "glbOmbrel850Tou.h"

#include "cstOmbrel850.h"
#include "cstOmbrel850Tou.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbOmbrel850Domains.h"
#include "glbSettingsField.h"
#include "glbTouBlocks.h"
#include "glbTouText.h"

#include <functional>

namespace Ombrel850 {

namespace {

QString Number(std::uint16_t w)
{
    return QString::number(w);
}

// The fourteen segments of one day schedule from words[first..first + 41].
void DecodeSchedule(TOmbrel850TouSettings& t, int schedule, std::span<const std::uint16_t> words, std::size_t first)
{
    // Fourteen entries of three words make the 42. `schedule` counts from 0, while the keys
    // DayTime1_ to DayTime8_ count from 1.
    TouBlocks::DecodeTimeTariffs(words.subspan(first, 42), t.DayTime[static_cast<std::size_t>(schedule)]);
}

// The register word of the field `key` of `domains`.
template <class V> std::uint16_t WordFor(const QList<TKeyedDomain>& domains, const QString& key, const V& value)
{
    return SettingsField::WordOf(TakeField(domains, key, value));
}

// An entry's three words as word fields.
QString EntryFields(const std::array<std::uint16_t, 3>& words)
{
    return WordHexFields(words[0]) + WordHexFields(words[1]) + WordHexFields(words[2]);
}

QString Key(const char* name, int n)
{
    return QLatin1String(name) + QString::number(n);
}

QString WriteOf(std::uint16_t start, const QString& dataFields, int registers)
{
    // The byte count has two hex digits, so at most 127 registers fit. Start 0x10B0 with 42
    // registers gives 01,10,10,B0,00,2A,54, and dataFields must then hold exactly 42 words,
    // starting with a comma.
    return QStringLiteral("01,10") + WordHexFields(start) + WordHexFields(static_cast<std::uint16_t>(registers))
        + QStringLiteral(",%1").arg(2 * registers, 2, 16, QLatin1Char('0')).toUpper() + dataFields;
}

QStringList ReadsOf(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> blocks)
{
    QStringList reads;
    for (const auto& [start, count] : blocks)
        reads += RegisterReadRequest(start, count);
    return reads;
}

} // namespace

// ---- Packing ----

QString DigitsOnlyText(const QString& text)
{
    QString digits;
    // Only ASCII digits are kept, so 2024-05-06 becomes 20240506. QChar::isDigit would let digits
    // of other scripts through as well.
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

QString CompactDateTimeText(const QString& text)
{
    return TouText::CompactDateTimeText(text);
}

QString ThreeDigitPairsToWordFields(const QString& digits)
{
    return TouText::DigitPairsToThreeWordFields(digits);
}

QString DateDigitsToByteFields(const QString& digits)
{
    return TouText::HolidayDateToByteFields(digits);
}

QString ByteHexField(int value)
{
    return QStringLiteral(",%1").arg(value & 0xFFFF, 2, 16, QLatin1Char('0')).toUpper();
}

QString FormatMonthDayId(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    return TouText::FormatMonthDayId(a, b, c);
}

QString FormatHourMinuteId(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    return TouText::FormatTimeTariff(a, b, c);
}

QString FormatHolidayCodeDate(std::uint16_t first, std::uint16_t second)
{
    return TouText::FormatHolidayTableDate(first, second);
}

QDate ParseMonthDayYear(const QString& text)
{
    return TouText::ParseMonthDayYear(text);
}

QString FormatMonthDayYear(const QDate& date)
{
    return TouText::FormatMonthDayYear(date);
}

QDate DecodePackedDate(std::uint16_t first, std::uint16_t second)
{
    // Year and month share the first word, and the day is the high byte of the second. 0x1905 and
    // 0x1F0D give 25, 5 and 31, so 2025-05-31; the 0D left over is the hour for DecodePackedTime.
    // An impossible date, such as month 13, gives 2000-01-01 and no exception.
    const int century = first >> 8;
    const QDate date(2000 + century, first & 0xFF, second >> 8);
    // "20" and two digits: a high byte of 100 or more names no year of the meter.
    return century <= 99 && date.isValid() ? date : QDate(2000, 1, 1);
}

QTime DecodePackedTime(std::uint16_t second, std::uint16_t third)
{
    const int hour = second & 0xFF;
    const int minute = third >> 8;
    const int sec = third & 0xFF;
    // Unlike the date, a time out of range has no default and throws, so callers must be ready for
    // it. The words 0x1F0D and 0x1E2D give 13, 30 and 45, which pass.
    if (hour > 23 || minute > 59 || sec > 59)
        throw EConvertError("Invalid argument to time encode");
    return QTime(hour, minute, sec);
}

QString FormatDeviceDateTime(std::uint16_t first, std::uint16_t second, std::uint16_t third)
{
    return PackedDateTimeText(first, second, third);
}

// ---- Decoding ----

void DecodeTouHeader(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    // w must hold the 15 registers from 0x1090. The first three are not written back: the write
    // starts at 0x1093, so w[3] to w[14] must keep the order of the header list in
    // BuildOmbrel850TouWrite.
    TOmbrel850TouSettings& t = form.TouSettings;
    t.FaultStatusWord1 = Number(w[0]);
    t.FaultStatusWord2 = Number(w[1]);
    t.CurrentTariff = Number(w[2]);
    t.YearTimeZoneNo = FieldNone::Text(w[3]);
    t.DailyMeterNo = FieldNone::Text(w[4]);
    t.DailyNo = FieldNone::Text(w[5]);
    t.TariffNo = FieldNone::Text(w[6]);
    // A cleared bit is a weekend day; bit 0 is Sunday.
    const std::uint16_t days = w[7];
    t.WKSun = (days & 0x01) == 0;
    t.WKMon = (days & 0x02) == 0;
    t.WKTues = (days & 0x04) == 0;
    t.WKWedn = (days & 0x08) == 0;
    t.WKThur = (days & 0x10) == 0;
    t.WKFri = (days & 0x20) == 0;
    t.WKSat = (days & 0x40) == 0;
    t.WeekendNo = FieldNone::Text(w[8]);
    t.SpecialDayNo = Number(w[9]);
    t.BalanceType = w[10];
    t.BalanceDay = FieldNone::Text(w[11]);
    t.BalanceHour = Number(w[12]);
    t.TOUEnable = TFlagWord(w[13]);
    // Any nonzero word reads as true and is written back as 1.
    t.ResetInitialization = w[14] != 0;
}

void DecodeTouSeasons(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    TOmbrel850TouSettings& t = form.TouSettings;
    TouBlocks::DecodeMonthDayIds(w, t.TimeZone);
    // The read at 0x10B0 brings 84 words: 14 season entries of three words, then the first
    // schedule from word 42 on.
    DecodeSchedule(t, 0, w, 42);
}

void DecodeTouSchedules23(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    DecodeSchedule(form.TouSettings, 1, w, 0);
    DecodeSchedule(form.TouSettings, 2, w, 42);
}

void DecodeTouSchedules45(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    DecodeSchedule(form.TouSettings, 3, w, 0);
    DecodeSchedule(form.TouSettings, 4, w, 42);
}

void DecodeTouSchedules67(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    DecodeSchedule(form.TouSettings, 5, w, 0);
    DecodeSchedule(form.TouSettings, 6, w, 42);
}

void DecodeTouSchedule8(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    DecodeSchedule(form.TouSettings, 7, w, 0);
}

void DecodeTouHolidays(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    TouBlocks::DecodeMonthDayIds(w, form.TouSettings.OfficialHoliday);
}

void DecodeTouDst(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    TouBlocks::DecodeDst(form.TouDstSettings, w.first<TouBlocks::DstWordCount>());
}

void DecodeHolidayHeader(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    form.TouHolidaySettings.HoliSetEnable = TFlagWord(w[0]);
    form.HoliSetButtonEnabled = w[0] != 0;
    form.TouHolidaySettings.HolidayStartYear = FieldNone::Text(w[1]);
    form.TouHolidaySettings.HolidayEndYear = FieldNone::Text(w[2]);
}

void DecodeHolidayYear(TOmbrel850Fields& form, int block, std::span<const std::uint16_t> w)
{
    // A block number outside 0 to 9 or a short reply leaves the form as it was. A longer reply is
    // expected, because the even blocks are read with one register more; first<> below cuts it
    // off.
    if (block < 0 || block >= 10 || w.size() < 92)
        return;
    TOmbrel850HolidayYear& y = form.TouHolidaySettings.Years[static_cast<std::size_t>(block)];
    TouBlocks::DecodeHolidayYear(w.first<TouBlocks::HolidayYearWordCount>(), y.Hiliday, y.YearSettings, y.HolidayNum);
}

void DecodeHolidayCodeDates(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    for (std::size_t n = 0; n < 50; ++n) {
        // Row n lies in words 2n and 2n + 1, so the 50 rows need 100 words. The second word is
        // shared: its low byte is the holiday code, and the formatter gets the whole pair.
        form.HolidayCodes.ActualDate[n] = FormatHolidayCodeDate(w[2 * n], w[2 * n + 1]);
        form.HolidayCodes.HolidayCode[n] = w[2 * n + 1] & 0xFF;
    }
}

void DecodeHolidayCodeScheds(TOmbrel850Fields& form, std::span<const std::uint16_t> w)
{
    for (std::size_t n = 0; n < 50; ++n)
        form.HolidayCodes.Sched[n] = w[n];
}

// ---- Writes ----

QStringList TouReads()
{
    // From 0x10B0 to the holidays the blocks follow one another: 0x10B0 + 84 is 0x1104. The
    // 85-word reads reach one register into the next block, and the schedule decoders use only the
    // first 84 words.
    return ReadsOf({ { 0x1090, 15 }, { 0x10B0, 84 }, { 0x1104, 85 }, { 0x1158, 84 }, { 0x11AC, 85 }, { 0x1200, 42 },
        { 0x122A, 90 }, { 0x4000, 24 } });
}

QStringList TenYearHolidayReads()
{
    QStringList reads { RegisterReadRequest(0x4100, 3) };
    // The even blocks are read one register longer, as the meter's page does.
    for (int k = 0; k < 10; ++k)
        reads += RegisterReadRequest(TouBlocks::RunBlock(0x4103, TouBlocks::HolidayYearWordCount, k),
            TouBlocks::RunReadCount(k, TouBlocks::HolidayYearWordCount));
    reads += ReadsOf({ { 0xFB00, 100 }, { 0xFB64, 50 } });
    return reads;
}

QStringList BuildOmbrel850TouWrite(TOmbrel850TouSettings& t, const TOmbrel850TouDstSettings& d)
{
    // All seven bits start set and each weekend day clears its own, the reverse of
    // DecodeTouHeader. Saturday and Sunday clear bits 6 and 0, which leaves 0x3E. The array must
    // stay Sunday first, because its index is the bit number.
    std::uint16_t days = 0x7F;
    const bool weekend[7] = { t.WKSun, t.WKMon, t.WKTues, t.WKWedn, t.WKThur, t.WKFri, t.WKSat };
    for (int bit = 0; bit < 7; ++bit)
        if (weekend[bit])
            days &= static_cast<std::uint16_t>(~(1u << bit));
    // t is a reference, so an empty balance hour also becomes 0 in the caller's settings, not just
    // in the request.
    if (t.BalanceHour.isEmpty())
        t.BalanceHour = QStringLiteral("0");

    const QList<TKeyedDomain> td = TouDomains();
    const auto w = [&td](const char* key, const auto& value) { return WordFor(td, QLatin1String(key), value); };
    const QList<std::uint16_t> header = { w("YearTimeZoneNo.", t.YearTimeZoneNo), w("DailyMeterNo.", t.DailyMeterNo),
        w("DailyNo.", t.DailyNo), w("TariffNo.", t.TariffNo), days, w("WeekendNo.", t.WeekendNo),
        w("SpecialDayNo.", t.SpecialDayNo), w("BalanceType", t.BalanceType), w("BalanceDay", t.BalanceDay),
        w("BalanceHour", t.BalanceHour), t.TOUEnable.Word, static_cast<std::uint16_t>(t.ResetInitialization ? 1 : 0) };

    QString seasons;
    for (int n = 1; n <= 14; ++n)
        seasons += EntryFields(
            TouText::TakeMonthDayId(td, Key("TimeZone", n), t.TimeZone[static_cast<std::size_t>(n - 1)]));
    QStringList schedules;
    for (int s = 1; s <= 8; ++s) {
        QString fields;
        for (int k = 1; k <= 14; ++k)
            fields += EntryFields(TouText::TakeTimeTariff(td, QStringLiteral("DayTime%1_%2").arg(s).arg(k),
                t.DayTime[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(k - 1)]));
        // The schedules follow the seasons without a gap: 0x10B0 + 42 is 0x10DA for the first, and
        // the eighth starts at 0x10DA + 294 = 0x1200, where TouReads reads it.
        schedules += WriteOf(static_cast<std::uint16_t>(0x10DA + 42 * (s - 1)), fields, 42);
    }
    QString holidays;
    for (int n = 1; n <= 30; ++n)
        holidays += EntryFields(
            TouText::TakeMonthDayId(td, Key("OfficialHoliday", n), t.OfficialHoliday[static_cast<std::size_t>(n - 1)]));

    // Months and occurrences count from 1 in the meter; nothing chosen (-1) goes out as 0.
    const QList<TKeyedDomain> dd = TouDstDomains();
    const auto v = [&dd](const char* key, const auto& value) { return WordFor(dd, QLatin1String(key), value); };
    // The cast cuts the sum back to 16 bits, so a word of 0xFFFF becomes 0, while index 0 becomes
    // 1.
    const auto plusOne = [&v](const char* key, int index) { return static_cast<std::uint16_t>(v(key, index) + 1); };
    // These are the 24 words read back at 0x4000: enable and format, ten words for the fields
    // ending in 1 and twelve for those ending in 2. Both sets are sent whatever DSTFormat says, so
    // both must convert.
    const QList<std::uint16_t> dst = { static_cast<std::uint16_t>(d.DSTEnable ? 1 : 0), v("DSTFormat", d.DSTFormat),
        plusOne("DSTStartMonth1", d.DSTStartMonth1), v("DSTStartDay1", d.DSTStartDay1),
        v("DSTStartHour1", d.DSTStartHour1), v("DSTStartMinute1", d.DSTStartMinute1),
        v("DSTStartAjTime1", d.DSTStartAjTime1), plusOne("DSTEndMonth1", d.DSTEndMonth1), v("DSTEndDay1", d.DSTEndDay1),
        v("DSTEndHour1", d.DSTEndHour1), v("DSTEndMinute1", d.DSTEndMinute1), v("DSTEndAjTime1", d.DSTEndAjTime1),
        plusOne("DSTStartMonth2", d.DSTStartMonth2), v("DSTStartWeek2", d.DSTStartWeek2),
        plusOne("DSTStartWeekNum2", d.DSTStartWeekNum2), v("DSTStartHour2", d.DSTStartHour2),
        v("DSTStartMinute2", d.DSTStartMinute2), v("DSTStartAjTime2", d.DSTStartAjTime2),
        plusOne("DSTEndMonth2", d.DSTEndMonth2), v("DSTEndWeek2", d.DSTEndWeek2),
        plusOne("DSTEndWeekNum2", d.DSTEndWeekNum2), v("DSTEndHour2", d.DSTEndHour2),
        v("DSTEndMinute2", d.DSTEndMinute2), v("DSTEndAjTime2", d.DSTEndAjTime2) };

    // Every field has been converted by now, so an exception from one of them leaves no partial
    // list. The reads come last to return what the meter holds after the writes.
    QStringList requests { RegisterWriteRequest(0x1093, header), WriteOf(0x10B0, seasons, 42) };
    requests += schedules;
    requests += WriteOf(0x122A, holidays, 90);
    requests += RegisterWriteRequest(0x4000, dst);
    requests += TouReads();
    return requests;
}

TOmbrel850HolidayWrite BuildOmbrel850HolidayWrite(
    const TOmbrel850TouHolidaySettings& h, const TOmbrel850HolidayCodes& codes)
{
    TOmbrel850HolidayWrite write;
    const QList<TKeyedDomain> hd = HolidayDomains();
    const std::uint16_t start = WordFor(hd, QStringLiteral("HolidayStartYear"), h.HolidayStartYear);
    const std::uint16_t end = WordFor(hd, QStringLiteral("HolidayEndYear"), h.HolidayEndYear);
    // The range is inclusive and there are ten year blocks: 2020 to 2029 passes, 2020 to 2030 is
    // refused. A refusal returns before any request is added, so the caller must look at
    // RangeRefused.
    if (end < start || end - start > 9) {
        write.RangeRefused = true;
        return write;
    }
    const QList<std::uint16_t> header = { h.HoliSetEnable.Word, start, end };

    QStringList years;
    // All ten blocks are written, however short the year range is. The keys differ in their first
    // number: Year0 to Year9, but YearSettings1 to YearSettings10 and HolidayNum1 to HolidayNum10.
    for (int k = 0; k < 10; ++k) {
        const TOmbrel850HolidayYear& y = h.Years[static_cast<std::size_t>(k)];
        QString fields;
        for (int n = 1; n <= 30; ++n)
            fields += EntryFields(TouText::TakeMonthDayId(
                hd, QStringLiteral("Year%1Hiliday%2").arg(k).arg(n), y.Hiliday[static_cast<std::size_t>(n - 1)]));
        fields += WordHexFields(WordFor(hd, Key("YearSettings", k + 1), y.YearSettings));
        fields += WordHexFields(WordFor(hd, Key("HolidayNum", k + 1), y.HolidayNum));
        // 30 entries of three words and two single words make 92, which is also the step between
        // blocks. The first block starts right after the three header words at 0x4100.
        years += WriteOf(static_cast<std::uint16_t>(0x4103 + 92 * k), fields, 92);
    }

    // The holiday-code table as every family packs it: a row without a date is the meter's empty row.
    const THolidayCodeTableWords table = HolidayCodeTableWords(codes);

    write.Requests += QStringLiteral("01,10,08,AE,00,01,02,00,01");
    write.Requests += RegisterWriteRequest(0x4100, header);
    write.Requests += years;
    write.Requests += TableWriteRequest(0xFB00, QList<std::uint16_t>(table.Dates.begin(), table.Dates.end()));
    write.Requests += TableWriteRequest(0xFB64, QList<std::uint16_t>(table.Scheds.begin(), table.Scheds.end()));
    write.Requests += TenYearHolidayReads();
    return write;
}

QString TouFaultText(std::uint16_t word1, std::uint16_t word2)
{
    QStringList lines;
    for (int bit = 0; bit < 16; ++bit) {
        // Each word supplies its low eight bits: bit 11 is bit 3 of word2 and picks text 11. The
        // high bytes are ignored, and with no bit set the result is empty.
        const std::uint16_t word = bit < 8 ? word1 : word2;
        if (word & (1u << (bit % 8)))
            lines += QString::fromLatin1(cstOmbrel850::TouFaultTexts[bit]);
    }
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace Ombrel850
