#include "glbHolidayCodes.h"

#include "IniFile.h"
#include "glbSettingsField.h"
#include "glbTouText.h"

#include <type_traits>

using namespace TouText;

namespace {

QString Key(const char* name, int n)
{
    return QLatin1String(name) + QString::number(n);
}

// Days to add to reach the rule's day, by ISO weekday (Monday 1 .. Sunday 7).
int Move(int code, int weekday)
{
    switch (code) {
    case 2:
        return (7 - weekday) % 7; // on to Sunday
    case 3:
        return (8 - weekday) % 7; // on to Monday
    case 4:
        return (11 - weekday) % 7; // on to Thursday
    case 5:
        return weekday == 7 ? 1 : 0;
    case 6:
        return weekday == 6 ? -1 : (weekday == 7 ? 1 : 0);
    default:
        return 0;
    }
}

} // namespace

void WriteHolidayCodeRows(IniFile& ini, const THolidayCodeRows& rows)
{
    const QString section = QString::fromLatin1(HolidayCodeSection);
    ForEachHolidayCodeKey(rows, [&](const QString& key, auto* field) {
        if constexpr (std::is_same_v<decltype(field), const QString*>)
            ini.WriteString(section, key, *field);
        else
            ini.WriteInteger(section, key, *field);
    });
}

THolidayCodeRows ReadHolidayCodeRows(const IniFile& ini, int missingChoice)
{
    const QString section = QString::fromLatin1(HolidayCodeSection);
    THolidayCodeRows rows;
    for (int n = 1; n <= HolidayCodeRowCount; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        rows.ActualDate[k] = ini.ReadString(section, Key("ActualDate", n), QString());
        rows.HolidayCode[k] = ini.ReadInteger(section, Key("HolidayCode", n), missingChoice);
        rows.Sched[k] = ini.ReadInteger(section, Key("Sched", n), missingChoice);
    }
    return rows;
}

QString HolidayRuleDate(const QString& compact, int code, int year)
{
    const QString month = compact.mid(0, 2);
    const QString day = compact.mid(2, 2);
    if (code <= 1)
        return month + QLatin1Char('-') + day;
    const QDate date = ParseMonthDayYear(month + QLatin1Char('/') + day + QLatin1Char('/') + QString::number(year));
    const QString moved = FormatMonthDayYear(date.addDays(Move(code, date.dayOfWeek())));
    return moved.mid(0, 2) + QLatin1Char('-') + moved.mid(3, 2);
}

THolidayGenerateResult GenerateHolidayYears(
    const THolidayCodeRows& rows, const QString& startYearText, const QString& endYearText)
{
    THolidayGenerateResult result;
    GenerateHolidayYears(rows, startYearText, endYearText, result);
    return result;
}

void GenerateHolidayYears(const THolidayCodeRows& rows, const QString& startYearText, const QString& endYearText,
    THolidayGenerateResult& result)
{
    result = {};
    THolidayYearTable& t = result.Table;
    t.YearTexts.fill(QStringLiteral("0"));
    for (auto& year : t.YearHolidays)
        year.fill(QStringLiteral("00-00 00"));

    const int end = StrictInteger(endYearText);
    const int start = StrictInteger(startYearText);
    // Years past the tenth would have no slot; the writer refuses such a range anyway.
    if (static_cast<long long>(end) - start > HolidayYearSlots - 1) {
        result.Outcome = THolidayGenerateOutcome::RangeTooLong;
        return;
    }
    for (int i = 0; i <= end - start; ++i)
        t.YearTexts[static_cast<std::size_t>(i)] = QString::number(start + i);

    bool missingChoice = false;
    for (int r = 0; r < HolidayCodeRowCount; ++r) {
        const auto k = static_cast<std::size_t>(r);
        if (rows.ActualDate[k].trimmed().isEmpty())
            continue;
        const int code = rows.HolidayCode[k];
        const int sched = rows.Sched[k];
        if (code < 0 || sched < 0) {
            missingChoice = true;
            continue;
        }
        const QString compact = CompactDateTimeText(rows.ActualDate[k]);
        const int firstYear = StrictInteger(compact.mid(4, 4));
        if (code > 6)
            continue;
        for (int slot = 0; slot <= end - start; ++slot) {
            const int year = start + slot;
            if (code == 0 ? year != firstYear : year < firstYear)
                continue;
            int& count = t.YearCounts[static_cast<std::size_t>(slot)];
            if (count >= HolidaysPerYear)
                continue;
            t.YearHolidays[static_cast<std::size_t>(slot)][static_cast<std::size_t>(count)]
                = HolidayRuleDate(compact, code, year) + QLatin1Char(' ') + QString::number(sched + 1);
            if (++count == HolidaysPerYear)
                t.FullYears += t.YearTexts[static_cast<std::size_t>(slot)];
        }
    }
    if (missingChoice)
        result.Outcome = THolidayGenerateOutcome::MissingChoice;
}

THolidayCodeTableWords HolidayCodeTableWords(const THolidayCodeRows& rows)
{
    using namespace SettingsField;
    THolidayCodeTableWords w;
    for (int n = 1; n <= HolidayCodeRowCount; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        const QString date = rows.ActualDate[k].trimmed();
        if (date.isEmpty())
            continue;
        const QString dateKey = Key("ActualDate", n);
        const QString compact = CompactDateTimeText(date);
        const auto month = static_cast<std::uint16_t>(Integer(compact.mid(0, 2), dateKey, 0, 255));
        const auto day = static_cast<std::uint16_t>(Integer(compact.mid(2, 2), dateKey, 0, 255));
        // 1999 would come back from the meter as 2099.
        const auto year = static_cast<std::uint16_t>(Integer(compact.mid(4, 4), dateKey, 2000, 2099) - 2000);
        const std::uint16_t code = Choice(rows.HolidayCode[k], Key("HolidayCode", n));
        Checked(code, Key("HolidayCode", n), 0, 6);
        w.Dates[2 * k] = static_cast<std::uint16_t>(month << 8 | day);
        w.Dates[2 * k + 1] = static_cast<std::uint16_t>(year << 8 | code);
        w.Scheds[k] = Choice(rows.Sched[k], Key("Sched", n));
    }
    return w;
}
