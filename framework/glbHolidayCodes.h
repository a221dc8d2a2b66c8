#pragma once

#include "glbFlagWord.h"
#include "glbSettingsField.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class IniFile;

// The holiday rules of the meters with a ten-year holiday table (Quorva K, Quorva-P, Ombrel 850):
// 50 rows of an actual date "MM/DD/YYYY", a holiday code 0-6 and a daily schedule (list index
// 0-13 for schedule 1-14), and how they turn into the ten year tables of 30 holidays each.

inline constexpr int HolidayCodeRowCount = 50;
inline constexpr int HolidayYearSlots = 10;
inline constexpr int HolidaysPerYear = 30;

// Every family keeps its rows under these keys of this section, in its device-settings file and in
// holiday-code files alike.
inline constexpr const char* HolidayCodeSection = "Quorva-P5";

struct THolidayCodeRows {
    std::array<QString, HolidayCodeRowCount> ActualDate;
    std::array<int, HolidayCodeRowCount> HolidayCode {}; // -1 none chosen
    std::array<int, HolidayCodeRowCount> Sched {}; // -1 none chosen
};

// The ten-year holiday table as the Quorva-P and Ombrel 850 keep it: year block k (0-9) holds
// "Year"k"Hiliday"1..30 ("MM-DD ID"), "YearSettings"k+1 and "HolidayNum"k+1.
struct THolidayYear {
    std::array<QString, HolidaysPerYear> Hiliday;
    QString YearSettings;
    QString HolidayNum;
};
struct TTenYearHolidaySettings {
    TFlagWord HoliSetEnable;
    QString HolidayStartYear;
    QString HolidayEndYear;
    std::array<THolidayYear, HolidayYearSlots> Years;
};

// Calls add(key, field) for the 150 keys of the rows: dates, then codes, then schedules.
template <class Rows, class Add> void ForEachHolidayCodeKey(Rows& rows, Add&& add)
{
    const auto each = [&add](const char* stem, auto& fields) {
        for (std::size_t k = 0; k < fields.size(); ++k)
            add(QLatin1String(stem) + QString::number(k + 1), &fields[k]);
    };
    each("ActualDate", rows.ActualDate);
    each("HolidayCode", rows.HolidayCode);
    each("Sched", rows.Sched);
}

// Writes the 150 keys (dates, then codes, then schedules) into the section; other keys stay.
void WriteHolidayCodeRows(IniFile& ini, const THolidayCodeRows& rows);
// Reads them back: a missing date reads empty; a missing or unreadable code or schedule reads as
// `missingChoice` (-1, none chosen, where a row must not silently become "once, schedule 1").
THolidayCodeRows ReadHolidayCodeRows(const IniFile& ini, int missingChoice = -1);

// The ten year tables that Generate computes.
struct THolidayYearTable {
    std::array<QString, HolidayYearSlots> YearTexts; // "0" for a slot beyond the range
    std::array<int, HolidayYearSlots> YearCounts {};
    std::array<std::array<QString, HolidaysPerYear>, HolidayYearSlots> YearHolidays; // "00-00 00" when empty
    QStringList FullYears; // years that reached 30 entries, in the order they filled
};

enum class THolidayGenerateOutcome {
    Generated,
    MissingChoice, // a dated row lacks its code or schedule: the table is not to be shown
    RangeTooLong, // more than ten years from start to end: nothing generated
};

struct THolidayGenerateResult {
    THolidayGenerateOutcome Outcome = THolidayGenerateOutcome::Generated;
    THolidayYearTable Table;
};

// The date of a rule in a year: the month and day of the actual date (codes 0 and 1 as typed),
// moved by the code's weekday rule (2-6) in `year`. `compact` is the digits-only date. Throws
// EConvertError for a part that is not a number or, codes 2-6, a date that does not exist.
QString HolidayRuleDate(const QString& compact, int code, int year);

// Generate: the holidays of each year of the range from the rows, in row order, at most 30 a
// year. Rows without a date take no part; a rule that meets a full year goes on in the next ones.
// Throws EConvertError for a range year or a row date whose year is not a number, or an
// impossible date of codes 2-6.
THolidayGenerateResult GenerateHolidayYears(
    const THolidayCodeRows& rows, const QString& startYearText, const QString& endYearText);
// The same into `result`, which keeps what was generated (the full years too) when it throws.
void GenerateHolidayYears(const THolidayCodeRows& rows, const QString& startYearText, const QString& endYearText,
    THolidayGenerateResult& result);

// The meter's holiday-code table of the rows: two registers a row (month and day; the year within
// the century and the code), then one schedule word a row. A row without a date is the meter's
// empty row (all zero), so fewer than 50 rules can be sent; a dated row needs a month 1-12, a day
// of that month, a year from 2000 to 2099 (the table keeps only the last two digits), a code of
// 0-6 and a schedule. Throws ESettingsFieldError naming the row's field ("Holiday Code 3 Code")
// otherwise. The meter's empty row read back ("00/00/2000") goes back as the empty row.
struct THolidayCodeTableWords {
    std::array<std::uint16_t, 2 * HolidayCodeRowCount> Dates {};
    std::array<std::uint16_t, HolidayCodeRowCount> Scheds {};
};
THolidayCodeTableWords HolidayCodeTableWords(const THolidayCodeRows& rows);
// The domains of the rows as the table takes them, named "Holiday Code n ..." : the actual date's
// month, day (within its month) and year ("ActualDate"n"#Month", "#Day", "#Year"), the code and the
// schedule.
QList<TKeyedDomain> HolidayCodeDomains();
// The rows of a device-settings file checked before anything of it is taken: a dated row outside
// its domains is refused naming its key and value. A code or schedule the dialog saved as none
// chosen (-1) stays the user's; the write refuses it.
void CheckHolidayCodeFile(const IniFile& ini);
