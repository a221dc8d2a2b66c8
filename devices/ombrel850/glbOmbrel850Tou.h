#pragma once

#include "Ombrel850Fields.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

#include <cstdint>
#include <span>

// The Ombrel 850 TOU calendar, ten-year holidays and holiday-code table: the text and date packing
// of their entries, the decoding of their register blocks into the logic form, and the write
// builders. Builders are pure: every field is converted before a request is laid out, so a write
// reaches the command queue whole or not at all.
namespace Ombrel850 {

// ---- Packing of entries and dates ----

// The digits of the text, in order ("12-25 3" -> "12253").
QString DigitsOnlyText(const QString& text);
// The parts between blanks, "-", "/" and ":" padded to two characters and run together
// ("1-5 2" -> "010502", "12/25/2024" -> "12252024").
QString CompactDateTimeText(const QString& text);
// Word fields of characters 1-2, 3-4 and 5-6; a piece that is empty or no number throws EConvertError.
QString ThreeDigitPairsToWordFields(const QString& digits);
// Byte fields of month (1-2), day (3-4) and the year in the century (7-8) of a compact date.
QString DateDigitsToByteFields(const QString& digits);
// "," and the low 16 bits in upper-case hexadecimal, at least two digits (300 -> ",12C").
QString ByteHexField(int value);
QString FormatMonthDayId(std::uint16_t a, std::uint16_t b, std::uint16_t c);
QString FormatHourMinuteId(std::uint16_t a, std::uint16_t b, std::uint16_t c);
// "MM/DD/YYYY" of a holiday-code row's two registers (the code in the low byte of the second is no part).
QString FormatHolidayCodeDate(std::uint16_t first, std::uint16_t second);
QDate ParseMonthDayYear(const QString& text);
QString FormatMonthDayYear(const QDate& date);
// Packed date and time registers (year - 2000 and month; day and hour; minute and second). An
// impossible date gives 1 January 2000; an impossible time throws "Invalid argument to time encode".
QDate DecodePackedDate(std::uint16_t first, std::uint16_t second);
QTime DecodePackedTime(std::uint16_t second, std::uint16_t third);
QString FormatDeviceDateTime(std::uint16_t first, std::uint16_t second, std::uint16_t third);

// ---- Decoding (blocks and exact counts as in the family's reply table) ----

void DecodeTouHeader(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0x1090, 15
void DecodeTouSeasons(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0x10B0, 84
void DecodeTouSchedules23(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0x1104, 85
void DecodeTouSchedules45(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0x1158, 84
void DecodeTouSchedules67(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0x11AC, 85
void DecodeTouSchedule8(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0x1200, 42
void DecodeTouHolidays(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0x122A, 90
void DecodeTouDst(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0x4000, 24
void DecodeHolidayHeader(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0x4100, 3
void DecodeHolidayCodeDates(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0xFB00, 100
void DecodeHolidayCodeScheds(TOmbrel850Fields& form, std::span<const std::uint16_t> words); // 0xFB64, 50
// Year block k (0-9) at 0x4103 + 92k: 30 entries, the year and the count.
void DecodeHolidayYear(TOmbrel850Fields& form, int block, std::span<const std::uint16_t> words);

// ---- Writes ----

// The eight reads of the TOU page, and the thirteen of the ten-year holiday page.
QStringList TouReads();
QStringList TenYearHolidayReads();

// The twelve TOU writes and the eight read-backs. An empty BalanceDay or BalanceHour becomes "0"
// in the fields. A count or entry that is no number, a number beyond its register, and a billing
// mode, DST format or weekday with nothing chosen throw EConvertError.
QStringList BuildOmbrel850TouWrite(TOmbrel850TouSettings& tou, const TOmbrel850TouDstSettings& dst);

struct TOmbrel850HolidayWrite {
    bool RangeRefused = false; // the years span more than ten, or end before start: nothing to send
    QStringList Requests;
};
// The preparation write, the header, the ten year blocks, the holiday-code table (function 0x6A)
// and the thirteen read-backs. The table is packed by the framework's HolidayCodeTableWords: a row
// without a date goes out as the meter's empty row; a dated row without a code or schedule, a code
// outside 0-6 or a year outside 2000-2099 is refused.
TOmbrel850HolidayWrite BuildOmbrel850HolidayWrite(
    const TOmbrel850TouHolidaySettings& h, const TOmbrel850HolidayCodes& codes);

// The fault report of block 0x1090: the texts of the set bits 0-7 of both words, one a line
// (CR LF between); empty without a bit set.
QString TouFaultText(std::uint16_t word1, std::uint16_t word2);

} // namespace Ombrel850
