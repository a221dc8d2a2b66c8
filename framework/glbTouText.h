#pragma once

#include <QDate>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The texts in which the TOU and holiday settings of the meters with a tariff calendar are shown,
// edited and stored ("MM-DD ID", "HH:MM TT", "DD HH:MM:SS", "Su,Mo,Tu,We,Th,Fr,Sa", dates
// "MM/DD/YYYY"), and their conversions from register words and back to hex-text fields. Every
// family with TOU pages uses these; none keeps a copy.
namespace TouText {

// ---- Register words to texts ----

// The decimal text, with "0" in front when it has fewer than two characters (7 -> "07").
QString TwoDigitText(int value);
// a "-" b " " c, each padded: seasons and holidays.
QString FormatMonthDayId(std::uint16_t a, std::uint16_t b, std::uint16_t c);
// a ":" b " " c, each padded: schedule segments.
QString FormatTimeTariff(std::uint16_t a, std::uint16_t b, std::uint16_t c);
// The seven words, each padded, joined by ",".
QString FormatWeekSchedule(std::span<const std::uint16_t> words);
// A holiday-table entry: month = high byte of A, day = low byte of A, year = 2000 + high byte of B.
QString FormatHolidayTableDate(std::uint16_t a, std::uint16_t b);
// "MM/DD/YYYY", the year as its plain decimal text.
QString FormatMonthDayYear(const QDate& date);

// ---- Texts to numbers and write fields ----

// The standard integer conversion: blanks in front and a sign accepted, nothing behind. Throws
// EConvertError "'%s' is not a valid integer value".
int StrictInteger(const QString& text);
// The numbers of a text without separators: blanks and control characters cut at both ends, then
// every part between blanks, "-", "/" or ":" padded to two digits, the parts run together.
QString CompactDateTimeText(const QString& text);
// The numbers of characters 1-2, 3-4, ... of a compact text (`count` pairs); throws EConvertError
// for a pair that is empty or not a number.
std::array<int, 4> DigitPairs(const QString& compact, int count);
// The same as word fields (",HH,LL" each, low 16 bits): three for entries, four for the billing time.
QString DigitPairsToThreeWordFields(const QString& compact);
QString DigitPairsToWordFields(const QString& compact);
// Month (1-2), day (3-4) and the year within the century (7-8) of a compact date; 5-6 skipped.
std::array<int, 3> HolidayDateParts(const QString& compact);
QString HolidayDateToByteFields(const QString& compact);
// Seven numbers of a comma-separated list; an empty or non-numeric item and a missing one give 0,
// items beyond the seventh are ignored. Never fails.
std::array<int, 7> WeekScheduleValues(const QString& text);
QString WeekScheduleToWordFields(const QString& text);
// The date of "MM/DD/YYYY" (year 7-10, month 1-2, day 4-5). Throws EConvertError for a part that is
// not a number and "Invalid argument to date encode" for a date that does not exist.
QDate ParseMonthDayYear(const QString& text);

// The message of the meter's TOU fault status word: the first set bit of 0-6 and 8-12, in bit
// order ("Tariff Number is error." for bit 0); none when no tested bit is set.
std::optional<QString> FaultStatusText(std::uint16_t faultWord);

} // namespace TouText
