#pragma once

#include "glbSettingsField.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// The register blocks of the TOU calendar that the families with one lay out alike: the
// daylight-saving block, runs of "MM-DD ID" and "HH:MM TT" entries of three words each, and a
// ten-year holiday block. Each family keeps its own map of where the blocks stand.
namespace TouBlocks {

// Day schedules (42 words) and ten-year holiday years (92 words) stand as runs of blocks; block n
// (from 0) of a run that starts at `first`.
inline constexpr int ScheduleWordCount = 42;
constexpr std::uint16_t RunBlock(std::uint16_t first, int length, int n)
{
    return static_cast<std::uint16_t>(first + length * n);
}
// The meter's pages read the even-numbered blocks of a run with the register after them, and
// their replies have that count.
constexpr std::uint16_t RunReadCount(int n, int length)
{
    return static_cast<std::uint16_t>(n % 2 == 0 ? length + 1 : length);
}

// The start minute of format 1 is "EditDSTStartMinute1" in some families' fields.
template <class Dst> QString& DstStartMinute1(Dst& d)
{
    if constexpr (requires { d.EditDSTStartMinute1; })
        return d.EditDSTStartMinute1;
    else
        return d.DSTStartMinute1;
}

// Months and week numbers: the meter counts from 1, the lists from 0 (0 decodes to -1, no choice).
inline int FromOne(std::uint16_t w)
{
    return static_cast<int>(w) - 1;
}

// The text of a register whose 0 is the meter's "not set": empty for 0.
QString NotSetText(std::uint16_t word);

// A weekend setting: the days, Sunday to Saturday, in the low seven bits of its word. The other
// bits are the meter's, which no field holds: the page and the file give the days (0~127), and a
// write keeps the rest of the word as the meter has it (each family's FieldBitsOf says so).
inline constexpr std::uint16_t WeekendDays = 0x007F;
QString WeekendText(std::uint16_t word);
TFieldDomain WeekendDomain(const QString& caption);

// The daylight-saving block: the switch, the format, then format 1's start and end (month, day,
// hour, minute, adjustment) and format 2's (month, weekday, week number, hour, minute, adjustment).
inline constexpr std::size_t DstWordCount = 24;
template <class Dst> void DecodeDst(Dst& d, std::span<const std::uint16_t, DstWordCount> w)
{
    const auto number = [](std::uint16_t v) { return QString::number(v); };
    d.DSTEnable = w[0] != 0;
    d.DSTFormat = w[1];
    d.DSTStartMonth1 = FromOne(w[2]);
    d.DSTStartDay1 = NotSetText(w[3]);
    d.DSTStartHour1 = number(w[4]);
    DstStartMinute1(d) = number(w[5]);
    d.DSTStartAjTime1 = NotSetText(w[6]);
    d.DSTEndMonth1 = FromOne(w[7]);
    d.DSTEndDay1 = NotSetText(w[8]);
    d.DSTEndHour1 = number(w[9]);
    d.DSTEndMinute1 = number(w[10]);
    d.DSTEndAjTime1 = NotSetText(w[11]);
    d.DSTStartMonth2 = FromOne(w[12]);
    d.DSTStartWeek2 = w[13];
    d.DSTStartWeekNum2 = FromOne(w[14]);
    d.DSTStartHour2 = number(w[15]);
    d.DSTStartMinute2 = number(w[16]);
    d.DSTStartAjTime2 = NotSetText(w[17]);
    d.DSTEndMonth2 = FromOne(w[18]);
    d.DSTEndWeek2 = w[19];
    d.DSTEndWeekNum2 = FromOne(w[20]);
    d.DSTEndHour2 = number(w[21]);
    d.DSTEndMinute2 = number(w[22]);
    d.DSTEndAjTime2 = NotSetText(w[23]);
}

// out.size() entries of three words from w[0]: "MM-DD ID" (seasons, holidays) or "HH:MM TT"
// (schedule segments). w holds at least 3 * out.size() words.
void DecodeMonthDayIds(std::span<const std::uint16_t> w, std::span<QString> out);
void DecodeTimeTariffs(std::span<const std::uint16_t> w, std::span<QString> out);

// A year of the ten-year holidays (the range, the start and the end year and each block's year) as
// the pages give it; the meter's 0 is a year not set, shown empty (FieldNone::Text).
TFieldDomain HolidayYearDomain(const QString& caption);
// The daylight-saving day of format 1 (1~31) and the adjustment (1~120 minutes); the meter's 0 is
// a value not set.
TFieldDomain DstDayDomain(const QString& caption);
TFieldDomain DstAdjustDomain(const QString& caption);

// A ten-year holiday block: 30 entries, then the year and the holiday count.
inline constexpr std::size_t HolidayYearWordCount = 92;
void DecodeHolidayYear(std::span<const std::uint16_t, HolidayYearWordCount> w, std::array<QString, 30>& hiliday,
    QString& yearSettings, QString& holidayNum);

} // namespace TouBlocks
