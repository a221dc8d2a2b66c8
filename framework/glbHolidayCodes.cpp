/*
 * Keeps a table of holiday rules, each a date, a code and a schedule, and turns it into ini keys,
 * per-year holiday lists or register words. GenerateHolidayYears walks the rules over a range of
 * years and asks HolidayRuleDate for the day in each. HolidayCodeTableWords and
 * CheckHolidayCodeFile both pass their rows through TakeHolidayCodeRow, so a file meets the same
 * date checks as a write. Codes and schedules are 0-based choices, and a negative one means that
 * none was made.
 */
#include "glbHolidayCodes.h"

#include "IniFile.h"
#include "glbSettingsField.h"
#include "glbTouText.h"

#include <QRegularExpression>

#include <type_traits>

using namespace TouText;

namespace {

// Row numbers in keys count from 1 while the arrays count from 0: "Sched1" belongs to Sched[0].
QString Key(const char* name, int n)
{
    return QLatin1String(name) + QString::number(n);
}

// Days to add to reach the rule's day, by ISO weekday (Monday 1 .. Sunday 7).
int Move(int code, int weekday)
{
    // Codes 2 to 4 only move forward, by 0 to 6 days: under code 4 a Friday (5) moves (11 - 5) % 7
    // = 6 days and a Thursday stays. Code 5 moves a Sunday to Monday, and code 6 also moves a
    // Saturday back to Friday. Any other code leaves the date alone.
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
    // The rows are const, so a text field arrives as const QString*; the type test must match that
    // exactly, as everything else takes the integer branch.
    ForEachHolidayCodeKey(rows, [&](const QString& key, auto* field) {
        if constexpr (std::is_same_v<decltype(field), const QString*>)
            ini.WriteString(section, key, *field);
        else
            ini.WriteInteger(section, key, *field);
    });
}

// A date missing from the file reads as empty, which later counts as a row without a rule; a
// missing code or schedule reads as `missingChoice`.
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

// `compact` holds its digits as MMDDYYYY, but the year used is the `year` argument. For "0704"
// under code 6 in 2026, a Saturday, the result is "07-03". Codes 0 and 1 return the day as typed.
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

// Fills the caller's result in place, so if a row's text raises an exception, what the earlier
// rows gave is still there.
void GenerateHolidayYears(const THolidayCodeRows& rows, const QString& startYearText, const QString& endYearText,
    THolidayGenerateResult& result)
{
    result = {};
    THolidayYearTable& t = result.Table;
    // A year slot the range leaves out is a year not set.
    t.YearTexts.fill(QString());
    for (auto& year : t.YearHolidays)
        year.fill(QStringLiteral("00-00 00"));

    const int end = StrictInteger(endYearText);
    const int start = StrictInteger(startYearText);
    // Years past the tenth would have no slot; the writer refuses such a range anyway.
    if (static_cast<long long>(end) - start > HolidayYearSlots - 1) {
        // No year or rule has been taken yet, so the table that goes back with this outcome is
        // blank.
        result.Outcome = THolidayGenerateOutcome::RangeTooLong;
        return;
    }
    // 2025 to 2027 fills slots 0 to 2; an end before the start fills none.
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
            // The row is passed over but the others still generate, so a MissingChoice outcome
            // comes with a usable table of the complete rules.
            missingChoice = true;
            continue;
        }
        const QString compact = CompactDateTimeText(rows.ActualDate[k]);
        const int firstYear = StrictInteger(compact.mid(4, 4));
        if (code > 6)
            continue;
        for (int slot = 0; slot <= end - start; ++slot) {
            const int year = start + slot;
            // Code 0 applies once, in the year of its date; the other codes repeat from that year
            // on. For a 2026 date and the range 2025 to 2028, code 0 fills slot 1 and code 1 fills
            // slots 1 to 3.
            if (code == 0 ? year != firstYear : year < firstYear)
                continue;
            int& count = t.YearCounts[static_cast<std::size_t>(slot)];
            // Entries are added in row order, so in a full year the later rows are the ones left
            // out.
            if (count >= HolidaysPerYear)
                continue;
            // The schedule is a 0-based choice but is written from 1: sched 2 on July 4 gives
            // "07-04 3".
            t.YearHolidays[static_cast<std::size_t>(slot)][static_cast<std::size_t>(count)]
                = HolidayRuleDate(compact, code, year) + QLatin1Char(' ') + QString::number(sched + 1);
            // The count reaches the limit once per slot, so a full year is listed once, even if no
            // rule was left out of it.
            if (++count == HolidaysPerYear)
                t.FullYears += t.YearTexts[static_cast<std::size_t>(slot)];
        }
    }
    if (missingChoice)
        result.Outcome = THolidayGenerateOutcome::MissingChoice;
}

QList<TKeyedDomain> HolidayCodeDomains()
{
    QList<TKeyedDomain> d;
    for (int n = 1; n <= HolidayCodeRowCount; ++n) {
        const QString row = QStringLiteral("Holiday Code %1 ").arg(n);
        // A date is one text in the file but three numbers to check, so its domains get keys such
        // as "ActualDate1#Month", which are not keys of the file.
        const QString date = Key("ActualDate", n) + QLatin1Char('#');
        d.append(
            { date + QStringLiteral("Month"), FieldDomain::Whole(row + QStringLiteral("Actual Date Month"), 1, 12) });
        d.append({ date + QStringLiteral("Day"), FieldDomain::Whole(row + QStringLiteral("Actual Date Day"), 1, 31) });
        // The table keeps the year within the century: 1999 would come back as 2099.
        d.append({ date + QStringLiteral("Year"),
            FieldDomain::Whole(row + QStringLiteral("Actual Date Year"), 2000, 2099) });
        // Codes 0-6 and schedules 1-14, as the dialog offers them.
        // A holiday code and its schedule index a table of the meter's; they stay within their items.
        d.append({ Key("HolidayCode", n),
            FieldDomain::StrictList(
                row + QStringLiteral("Code"), 7, "a holiday code indexes the meter's code table") });
        d.append({ Key("Sched", n),
            FieldDomain::StrictList(row + QStringLiteral("Sched"), 14, "a schedule indexes the meter's schedules") });
    }
    return d;
}

namespace {

// Row n's words into `w`: a row without a date, or the meter's own empty row read back
// ("00/00/2000"), is sent as the empty row (all zero).
void TakeHolidayCodeRow(const QList<TKeyedDomain>& d, int n, const QString& dateText, int codeIndex, int schedIndex,
    THolidayCodeTableWords& w)
{
    using SettingsField::DomainOf;
    using SettingsField::Take;
    const auto k = static_cast<std::size_t>(n - 1);
    const QString date = dateText.trimmed();
    const QString dateKey = Key("ActualDate", n) + QLatin1Char('#');
    const TFieldDomain& month = DomainOf(d, dateKey + QStringLiteral("Month"));
    const TFieldDomain& day = DomainOf(d, dateKey + QStringLiteral("Day"));
    const TFieldDomain& year = DomainOf(d, dateKey + QStringLiteral("Year"));
    const TFieldDomain& code = DomainOf(d, Key("HolidayCode", n));
    const TFieldDomain& sched = DomainOf(d, Key("Sched", n));
    const QString compact = date.isEmpty() ? QString() : CompactDateTimeText(date);
    if (date.isEmpty() || compact == QLatin1String("00002000")) {
        // Nothing is taken from an empty row, so its five domains are recorded here, and `w` is
        // left as it was.
        for (const TFieldDomain* domain : { &month, &day, &year, &code, &sched })
            SettingsField::TDomainProbe::Record(*domain);
        return;
    }
    // "MM/DD/YYYY" split at its separators, or the digits of a date typed without them.
    QStringList parts = date.split(QRegularExpression(QStringLiteral("[-/ :]+")));
    // "12/25/2026" splits into three parts; "12252026" stays whole and is cut by position. The
    // year takes all the remaining digits, so one typed too long reaches its domain check uncut.
    if (parts.size() != 3)
        parts = QStringList { compact.mid(0, 2), compact.mid(2, 2), compact.mid(4) };
    const std::int64_t m = Take(month, parts[0]);
    const std::int64_t dd = Take(day, parts[1]);
    const std::int64_t y = Take(year, parts[2]);
    // The day's domain only knows 1 to 31, so the month's real length is tested here, once month
    // and year have passed theirs: 02/29/2028 is taken and 02/29/2027 refused.
    if (dd > QDate(static_cast<int>(y), static_cast<int>(m), 1).daysInMonth())
        throw ESettingsFieldError(
            day.Caption, QStringLiteral("%1: '%2' is not a day of month %3").arg(day.Caption, parts[1]).arg(m));
    const std::int64_t c = Take(code, static_cast<std::int64_t>(codeIndex));
    // Each row fills two date words, month over day and year within the century over code:
    // 12/25/2026 with code 6 gives 0x0C19 and 0x1A06.
    w.Dates[2 * k] = static_cast<std::uint16_t>(m << 8 | dd);
    w.Dates[2 * k + 1] = static_cast<std::uint16_t>((y - 2000) << 8 | c);
    w.Scheds[k] = SettingsField::WordOf(Take(sched, static_cast<std::int64_t>(schedIndex)));
}

} // namespace

THolidayCodeTableWords HolidayCodeTableWords(const THolidayCodeRows& rows)
{
    const QList<TKeyedDomain> d = HolidayCodeDomains();
    THolidayCodeTableWords w;
    for (int n = 1; n <= HolidayCodeRowCount; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        // A refused row throws out of the loop, so the caller gets the words of the whole table or
        // none.
        TakeHolidayCodeRow(d, n, rows.ActualDate[k], rows.HolidayCode[k], rows.Sched[k], w);
    }
    return w;
}

void CheckHolidayCodeFile(const IniFile& ini)
{
    const QList<TKeyedDomain> d = HolidayCodeDomains();
    const THolidayCodeRows rows = ReadHolidayCodeRows(ini);
    const QString section = QLatin1String(HolidayCodeSection);
    // These words are only a by-product of the checks and are dropped at the end.
    THolidayCodeTableWords w;
    for (int n = 1; n <= HolidayCodeRowCount; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        for (const QString& key : { Key("HolidayCode", n), Key("Sched", n) })
            SettingsField::TDomainProbe::RecordFileKey(key, SettingsField::DomainOf(d, key));
        // A rule the dialog saved without its code or schedule stays the user's: the write refuses it.
        const int code = rows.HolidayCode[k] < 0 ? 0 : rows.HolidayCode[k];
        const int sched = rows.Sched[k] < 0 ? 0 : rows.Sched[k];
        // Each row's code and schedule are keys of the file, checked by their domains here.
        for (const char* name : { "HolidayCode", "Sched" })
            SettingsField::TDomainProbe::RecordFileKey(Key(name, n), SettingsField::DomainOf(d, Key(name, n)));
        try {
            TakeHolidayCodeRow(d, n, rows.ActualDate[k], code, sched, w);
        } catch (const ESettingsFieldError& e) {
            // The error names its field by caption, while the user of a file needs the key. Month,
            // day and year captions all lead to the one date key: "Holiday Code 3 Actual Date Day"
            // becomes "ActualDate3".
            const QString key = e.Field == SettingsField::DomainOf(d, Key("HolidayCode", n)).Caption
                ? Key("HolidayCode", n)
                : e.Field == SettingsField::DomainOf(d, Key("Sched", n)).Caption ? Key("Sched", n)
                                                                                 : Key("ActualDate", n);
            // The message quotes the text as the file has it, and the first refused row ends the
            // check.
            throw ESettingsFieldError(key,
                QStringLiteral("The settings file's value %1=%2 is refused: %3")
                    .arg(key, ini.ReadString(section, key, QString()), QString::fromStdString(e.what())));
        }
    }
}
