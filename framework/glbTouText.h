#pragma once

#include "glbSettingsField.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class IniFile;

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

// ---- Entries against their fields' domains ----

// The numbers of an entry ("MM-DD ID", "HH:MM TT") or of a week schedule are taken one by one
// through their domain rows, keyed by the file key, "#" and the part ("TimeZone1#Month"), and
// named by the entry's caption on the page and the part ("TOU Season 1 Month").

// Month 1-12, day 1-31 (within the month when taken) and schedule 1 to `schedules`.
QList<TKeyedDomain> MonthDayIdRows(const QString& key, const QString& caption, int schedules);
// Hour 0-23, minute 0-59 and a tariff from `firstTariff` to `lastTariff`.
QList<TKeyedDomain> TimeTariffRows(const QString& key, const QString& caption, int firstTariff, int lastTariff);
// The schedule of each day, Sunday to Saturday ("Su" .. "Sa"), from 0 to `schedules`.
QList<TKeyedDomain> WeekScheduleRows(const QString& key, const QString& caption, int schedules);

// The three words of an entry. Its parts are split at their separators ("3-1 2"), or read as digit
// pairs when typed without them ("030102"); each is a whole number inside its row. The meter's
// empty entry (all three 0, "00-00 00") is sent back as the meter gave it. Throws
// ESettingsFieldError naming the part's caption, or the entry's for a text of no such form.
std::array<std::uint16_t, 3> TakeMonthDayId(const QList<TKeyedDomain>& rows, const QString& key, const QString& text);
std::array<std::uint16_t, 3> TakeTimeTariff(const QList<TKeyedDomain>& rows, const QString& key, const QString& text);
// The seven words of a week schedule "Su,Mo,Tu,We,Th,Fr,Sa"; a day left out (or the whole text)
// is the meter's unset 0. A day that is not a whole number in its row, or an eighth, is refused.
std::array<std::uint16_t, 7> TakeWeekSchedule(const QList<TKeyedDomain>& rows, const QString& key, const QString& text);

// The billing time "DD HH:MM:SS": day 1 to `lastDay`, hour 0-23, minute and second 0-59.
QList<TKeyedDomain> BillingTimeRows(const QString& key, const QString& caption, int lastDay);
// Its four words: the parts split at their separators, or the digit pairs of a text typed without
// them ("01120000"); each a whole number inside its row, so "123 12:00:00" is refused for its day,
// never read as other pairs. The meter's empty time (all four 0) goes back as it came. Throws
// ESettingsFieldError naming the part's caption, or the time's for a text of no such form.
std::array<std::uint16_t, 4> TakeBillingTime(const QList<TKeyedDomain>& rows, const QString& key, const QString& text);

// The rows without their entries' parts: the fields a file holds under their own key.
QList<TKeyedDomain> PlainRows(const QList<TKeyedDomain>& rows);
// Every entry of `rows` held in the file's section, checked before anything of the file is taken:
// refused naming key and value. An empty value is left to the builder, as for other keys.
void CheckFileEntries(const IniFile& ini, const QString& section, const QList<TKeyedDomain>& rows);

// The month, week-number and weekday lists of the daylight-saving choices, as the pages list them.
const QStringList& DstMonths();
const QStringList& DstWeekNums();
const QStringList& DstWeekDays();

} // namespace TouText
