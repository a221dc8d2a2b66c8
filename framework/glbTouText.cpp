/*
 * Converts TOU calendar entries between register words, the texts shown for them and the comma-led
 * hex fields of a message, and checks typed or filed entries against their fields' domains. The
 * older path squeezes a text to digit pairs with CompactDateTimeText and reads fixed positions
 * from it. The checked path first builds rows, one domain for each part of an entry under a key
 * such as "TimeZone1#Month", and then a Take function splits the text and converts each part by
 * its row. CheckFileEntries runs the Take functions over a settings file, picking one by the part
 * keys it finds in the rows.
 */
#include "glbTouText.h"

#include "IniFile.h"
#include "glbMain.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace TouText {

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char(':');
}

// At most one zero is put in front: "5" gives "05", an empty part gives a single "0", and a longer
// part such as a four-digit year is never cut.
QString Padded(const QString& part)
{
    return part.size() < 2 ? QLatin1Char('0') + part : part;
}

// Blanks and control characters off both ends, as the standard trim does.
QString Trimmed(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 0x20)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

// The comma leads the field, so fields can be joined by plain concatenation: 10 gives ",0A".
QString ByteField(int value)
{
    return QLatin1Char(',') + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// Two digits are a minimum, not a limit: 7 gives "07" and 123 stays "123", so a register out of
// range is shown as it is.
QString TwoDigitText(int value)
{
    return Padded(QString::number(value));
}

QString FormatMonthDayId(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    return TwoDigitText(a) + QLatin1Char('-') + TwoDigitText(b) + QLatin1Char(' ') + TwoDigitText(c);
}

QString FormatTimeTariff(std::uint16_t a, std::uint16_t b, std::uint16_t c)
{
    return TwoDigitText(a) + QLatin1Char(':') + TwoDigitText(b) + QLatin1Char(' ') + TwoDigitText(c);
}

// No words give an empty text; the words 1, 2, 0 give "01,02,00".
QString FormatWeekSchedule(std::span<const std::uint16_t> words)
{
    QStringList parts;
    for (std::uint16_t w : words)
        parts += TwoDigitText(w);
    return parts.join(QLatin1Char(','));
}

// The first word holds month and day in its high and low bytes, and the second holds the years
// since 2000 in its high byte; its low byte is not used. 0x0C19 and 0x1800 give "12/25/2024".
QString FormatHolidayTableDate(std::uint16_t a, std::uint16_t b)
{
    return TwoDigitText(a >> 8) + QLatin1Char('/') + TwoDigitText(a & 0xFF) + QLatin1Char('/')
        + QString::number(2000 + (b >> 8));
}

// Month and day are padded to two digits because ParseMonthDayYear reads them back by position.
QString FormatMonthDayYear(const QDate& date)
{
    return TwoDigitText(date.month()) + QLatin1Char('/') + TwoDigitText(date.day()) + QLatin1Char('/')
        + QString::number(date.year());
}

int StrictInteger(const QString& text)
{
    // Leading blanks and a sign are taken, trailing characters are not.
    qsizetype k = 0;
    while (k < text.size() && text.at(k).unicode() <= 0x20)
        ++k;
    bool ok = false;
    const QString rest = text.mid(k);
    const int value = rest.toInt(&ok, 10);
    // toInt accepts blanks at the end, so they are refused here by hand. An empty text fails too,
    // which is how a compact text that is too short raises EConvertError in the functions below.
    if (!ok || rest.isEmpty() || rest.back().isSpace())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

QString CompactDateTimeText(const QString& text)
{
    QString rest = Trimmed(text);
    QString result;
    // Works from the end so that cutting the text leaves the earlier positions valid. "1-5 3"
    // yields "03", then "0503", and the part left over is added last: "010503". A four-digit year
    // stays whole, so "1/2/2024" becomes "01022024".
    for (qsizetype k = rest.size() - 1; k >= 0; --k) {
        if (IsSeparator(rest.at(k))) {
            result.prepend(Padded(rest.mid(k + 1)));
            rest.truncate(k);
        }
    }
    return Padded(rest) + result;
}

// Pair k is read at position 2k, and values past `count` stay 0. A count above 4 is cut to 4, the
// size of the array.
std::array<int, 4> DigitPairs(const QString& compact, int count)
{
    std::array<int, 4> values {};
    for (int k = 0; k < count && k < 4; ++k)
        values[static_cast<std::size_t>(k)] = StrictInteger(compact.mid(2 * k, 2));
    return values;
}

QString DigitPairsToThreeWordFields(const QString& compact)
{
    const auto v = DigitPairs(compact, 3);
    return WordHexFields(static_cast<std::uint16_t>(v[0])) + WordHexFields(static_cast<std::uint16_t>(v[1]))
        + WordHexFields(static_cast<std::uint16_t>(v[2]));
}

// Needs all four pairs: with fewer than seven digits the last one is empty and StrictInteger
// throws.
QString DigitPairsToWordFields(const QString& compact)
{
    QString fields;
    for (int v : DigitPairs(compact, 4))
        fields += WordHexFields(static_cast<std::uint16_t>(v));
    return fields;
}

// Expects a date with a four-digit year and skips its century at positions 4 and 5: "12252024"
// gives 12, 25 and 24.
std::array<int, 3> HolidayDateParts(const QString& compact)
{
    return { StrictInteger(compact.mid(0, 2)), StrictInteger(compact.mid(2, 2)), StrictInteger(compact.mid(6, 2)) };
}

// One byte for each part: "12252024" gives ",0C,19,18".
QString HolidayDateToByteFields(const QString& compact)
{
    const auto p = HolidayDateParts(compact);
    return ByteField(p[0]) + ByteField(p[1]) + ByteField(p[2]);
}

// The lenient reader, unlike TakeWeekSchedule: an item that is missing or not a number counts as
// 0, and items after the seventh are ignored. "1,2,,x" gives 1, 2 and five zeros.
std::array<int, 7> WeekScheduleValues(const QString& text)
{
    std::array<int, 7> values {};
    // The added comma ends the last item, so it is found the same way as the others.
    QString rest = text + QLatin1Char(',');
    for (int& v : values) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        const QString item = comma < 0 ? QString() : rest.left(comma);
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
        bool ok = false;
        const int n = item.trimmed().toInt(&ok, 10);
        v = ok ? n : 0;
    }
    return values;
}

QString WeekScheduleToWordFields(const QString& text)
{
    QString fields;
    for (int v : WeekScheduleValues(text))
        fields += WordHexFields(static_cast<std::uint16_t>(v));
    return fields;
}

// Reads fixed positions of "MM/DD/YYYY" and does not look at the separators. "1/5/2024" therefore
// fails, since its first two characters are "1/".
QDate ParseMonthDayYear(const QString& text)
{
    const int year = StrictInteger(text.mid(6, 4));
    const int month = StrictInteger(text.mid(0, 2));
    const int day = StrictInteger(text.mid(3, 2));
    const QDate date(year, month, day);
    // QDate accepts years before 1, so they need a test of their own.
    if (!date.isValid() || year < 1)
        throw EConvertError("Invalid argument to date encode");
    return date;
}

// Reports one fault only, that of the lowest set bit that has a text. Bit 7 has none and is passed
// over, so 0x0180 gives the text of bit 8; a word with only bits 7 or 13 to 15 set gives no text.
std::optional<QString> FaultStatusText(std::uint16_t faultWord)
{
    static const char* const Texts[13] = { "Tariff Number is error.", "Setting status of Segment Number is error.",
        "Setting status of Schedule Number is error.", "Setting status of Season Number is error.",
        "Setting status of month,day and TOU Seasons is error.", "Setting status of Holiday Number is error.",
        "Setting format of Holidays is error.", nullptr, "Tariff status of TOU Schedules is error.",
        "Time status of schedule table is error.", "Time quantum of schedule table is error.",
        "Setting status of Weekend Schedule is error.", "Weekend Setting Number is error." };
    for (int bit = 0; bit < 13; ++bit)
        if (Texts[bit] && (faultWord >> bit & 1))
            return QString::fromLatin1(Texts[bit]);
    return std::nullopt;
}

// ---- Entries against their fields' domains ----

namespace {

// Joins an entry's file key to the name of one part. The file itself holds only the key before the
// mark, so a key with the mark exists in the rows alone.
constexpr QChar PartMark = QLatin1Char('#');

// These names go into both the row keys and the captions, and CheckFileEntries tells the kinds of
// entry apart by them. "Day" and "Hour" occur in more than one kind, so neither is enough alone to
// recognise one.
const char* const MonthDayIdParts[3] = { "Month", "Day", "Schedule" };
const char* const TimeTariffParts[3] = { "Hour", "Minute", "Tariff" };
const char* const WeekDays[7] = { "Su", "Mo", "Tu", "We", "Th", "Fr", "Sa" };
const char* const BillingTimeParts[4] = { "Day", "Hour", "Minute", "Second" };

QString PartKey(const QString& key, const char* part)
{
    return key + PartMark + QLatin1String(part);
}

QList<TKeyedDomain> Rows(const QString& key, const QString& caption, const char* const (&parts)[3],
    const std::array<std::pair<std::int64_t, std::int64_t>, 3>& ranges)
{
    QList<TKeyedDomain> rows;
    for (std::size_t k = 0; k < 3; ++k)
        rows.append({ PartKey(key, parts[k]),
            FieldDomain::Whole(
                caption + QLatin1Char(' ') + QLatin1String(parts[k]), ranges[k].first, ranges[k].second) });
    return rows;
}

// The entry's caption: its first part's without the part's name.
QString EntryCaption(const TFieldDomain& first, const char* part)
{
    // The extra character is the blank that the row builders put between caption and part name:
    // "Holiday 1 Month" loses six characters and leaves "Holiday 1". Both must change together.
    return first.Caption.chopped(static_cast<qsizetype>(qstrlen(part)) + 1);
}

// The three parts as typed: split at the blank before the last one and the separator between the
// first two, or the digit pairs of a text without separators.
std::optional<std::array<QString, 3>> EntryParts(const QString& text)
{
    const QString t = Trimmed(text);
    qsizetype blank = t.size() - 1;
    while (blank > 0 && !t.at(blank).isSpace())
        --blank;
    // "12-25 3" splits into "12", "25" and "3". A text with no blank, or with no separator before
    // it, such as "12-25-03" or "1225 03", goes on to the digit pairs below.
    if (blank > 0) {
        const QString head = Trimmed(t.left(blank));
        // From the second character: a sign in front belongs to the first number.
        for (qsizetype k = 1; k < head.size(); ++k) {
            if (IsSeparator(head.at(k)))
                return std::array<QString, 3> { head.left(k), head.mid(k + 1), t.mid(blank + 1) };
        }
    }
    const QString compact = CompactDateTimeText(t);
    // Exactly three pairs are needed; an empty text becomes "0" here and is turned down as well.
    if (compact.size() != 6)
        return std::nullopt;
    return std::array<QString, 3> { compact.mid(0, 2), compact.mid(2, 2), compact.mid(4, 2) };
}

// The row of a key. The builders take their entries in table order, so the search starts after
// the row found last.
const TFieldDomain& RowOf(const QList<TKeyedDomain>& rows, const QString& key)
{
    // One hint serves every table used on the thread. It is only a starting point: the modulo
    // wraps it into the current table and the loop visits each row once, so a stale hint costs
    // time but cannot change which key matches. An empty table skips the loop and its division.
    thread_local qsizetype hint = 0;
    const qsizetype n = rows.size();
    for (qsizetype k = 0; k < n; ++k) {
        const qsizetype i = (hint + k) % n;
        if (rows.at(i).Key == key) {
            hint = i + 1;
            return rows.at(i).Domain;
        }
    }
    return SettingsField::DomainOf(rows, key);
}

// `ok` is tested after the conversion because toInt also returns 0 for a text that is no number;
// an empty part is not zero.
bool IsZero(const QString& part)
{
    bool ok = false;
    return part.trimmed().toInt(&ok, 10) == 0 && ok;
}

// Looks up the three domains, splits the text and converts part by part. The pointers refer into
// `rows`, which must stay unchanged during the call. The two paths that end before Take record the
// domains with the probe themselves.
std::array<std::uint16_t, 3> TakeEntry(const QList<TKeyedDomain>& rows, const QString& key, const QString& text,
    const char* const (&names)[3], const char* form, bool monthDay)
{
    std::array<const TFieldDomain*, 3> d {};
    for (std::size_t k = 0; k < 3; ++k)
        d[k] = &RowOf(rows, PartKey(key, names[k]));
    const auto parts = EntryParts(text);
    if (!parts) {
        for (const TFieldDomain* domain : d)
            SettingsField::TDomainProbe::Record(*domain);
        const QString caption = EntryCaption(*d[0], names[0]);
        throw ESettingsFieldError(
            caption, QStringLiteral("%1: '%2' is not an entry of the form %3").arg(caption, text, QLatin1String(form)));
    }
    std::array<std::uint16_t, 3> words {};
    // Must come before the domains are applied, since month, day and schedule start at 1 and would
    // not admit "00-00 00". Only an entry with all three parts zero passes this way; "00-05 1" is
    // held to the domains.
    if (IsZero((*parts)[0]) && IsZero((*parts)[1]) && IsZero((*parts)[2])) {
        // The meter's own empty entry goes back as it came.
        for (const TFieldDomain* domain : d)
            SettingsField::TDomainProbe::Record(*domain);
        return words;
    }
    // Month is converted before the day test below uses it. That test catches what the 1 to 31
    // range lets through: "04-31 1" and "02-30 1" are refused, "02-29 1" is taken.
    for (std::size_t k = 0; k < 3; ++k)
        words[k] = SettingsField::WordOf(SettingsField::Take(*d[k], (*parts)[k]));
    // A leap year's February 29 is a day of the month: the entry recurs every year.
    if (monthDay && words[1] > QDate(2000, words[0], 1).daysInMonth())
        throw ESettingsFieldError(d[1]->Caption,
            QStringLiteral("%1: '%2' is not a day of month %3").arg(d[1]->Caption, (*parts)[1]).arg(words[0]));
    return words;
}

// The parts of a text split at its separators: blanks run together, and a "-" that begins a part
// is its sign. One part when the text has no separator.
QStringList SeparatedParts(const QString& text)
{
    QStringList parts;
    QString part;
    for (const QChar c : Trimmed(text)) {
        // A separator ends a part only once the part has begun. In "5  -3:0:0" the second blank is
        // dropped and the "-" starts the next part, giving "5", "-3", "0" and "0".
        if (IsSeparator(c) && !part.isEmpty()) {
            parts << part;
            part.clear();
        } else if (c != QLatin1Char(' ') || !part.isEmpty()) {
            part += c;
        }
    }
    // The last part is added even when empty, so an empty text still gives one part.
    return parts << part;
}

} // namespace

// `lastDay` is the caller's upper limit for the day; no month is known here, so the day cannot be
// checked against one.
QList<TKeyedDomain> BillingTimeRows(const QString& key, const QString& caption, int lastDay)
{
    const std::pair<std::int64_t, std::int64_t> ranges[4] = { { 1, lastDay }, { 0, 23 }, { 0, 59 }, { 0, 59 } };
    QList<TKeyedDomain> rows;
    for (std::size_t k = 0; k < 4; ++k)
        rows.append({ PartKey(key, BillingTimeParts[k]),
            FieldDomain::Whole(
                caption + QLatin1Char(' ') + QLatin1String(BillingTimeParts[k]), ranges[k].first, ranges[k].second) });
    return rows;
}

std::array<std::uint16_t, 4> TakeBillingTime(const QList<TKeyedDomain>& rows, const QString& key, const QString& text)
{
    std::array<const TFieldDomain*, 4> d {};
    for (std::size_t k = 0; k < 4; ++k)
        d[k] = &RowOf(rows, PartKey(key, BillingTimeParts[k]));
    QStringList parts = SeparatedParts(text);
    // Without separators the text must be four digit pairs: "05123000" is day 5, 12:30:00. Any
    // other length leaves the list empty, so the size test below refuses it.
    if (parts.size() == 1) {
        const QString compact = CompactDateTimeText(text);
        parts = compact.size() == 8
            ? QStringList { compact.mid(0, 2), compact.mid(2, 2), compact.mid(4, 2), compact.mid(6, 2) }
            : QStringList();
    }
    if (parts.size() != 4) {
        for (const TFieldDomain* domain : d)
            SettingsField::TDomainProbe::Record(*domain);
        const QString caption = EntryCaption(*d[0], BillingTimeParts[0]);
        throw ESettingsFieldError(
            caption, QStringLiteral("%1: '%2' is not a time of the form DD HH:MM:SS").arg(caption, text));
    }
    std::array<std::uint16_t, 4> words {};
    // The day's range starts at 1, so "00 00:00:00" has to be let through before the domains are
    // applied.
    if (std::all_of(parts.begin(), parts.end(), IsZero)) {
        // The meter's own empty time goes back as it came.
        for (const TFieldDomain* domain : d)
            SettingsField::TDomainProbe::Record(*domain);
        return words;
    }
    for (std::size_t k = 0; k < 4; ++k)
        words[k] = SettingsField::WordOf(SettingsField::Take(*d[k], parts.at(static_cast<qsizetype>(k))));
    return words;
}

QList<TKeyedDomain> MonthDayIdRows(const QString& key, const QString& caption, int schedules)
{
    return Rows(key, caption, MonthDayIdParts, { { { 1, 12 }, { 1, 31 }, { 1, schedules } } });
}

// Midnight is an ordinary time here, so "00:00 1" is checked against the tariff range. "00:00 00"
// is the empty entry and TakeEntry returns it even where `firstTariff` is above 0.
QList<TKeyedDomain> TimeTariffRows(const QString& key, const QString& caption, int firstTariff, int lastTariff)
{
    return Rows(key, caption, TimeTariffParts, { { { 0, 23 }, { 0, 59 }, { firstTariff, lastTariff } } });
}

// Unlike the schedule of a month-day entry, a day's schedule may be 0, the unset value that
// TakeWeekSchedule also gives a day left out.
QList<TKeyedDomain> WeekScheduleRows(const QString& key, const QString& caption, int schedules)
{
    QList<TKeyedDomain> rows;
    for (const char* day : WeekDays)
        rows.append(
            { PartKey(key, day), FieldDomain::Whole(caption + QLatin1Char(' ') + QLatin1String(day), 0, schedules) });
    return rows;
}

std::array<std::uint16_t, 3> TakeMonthDayId(const QList<TKeyedDomain>& rows, const QString& key, const QString& text)
{
    return TakeEntry(rows, key, text, MonthDayIdParts, "MM-DD ID", true);
}

std::array<std::uint16_t, 3> TakeTimeTariff(const QList<TKeyedDomain>& rows, const QString& key, const QString& text)
{
    return TakeEntry(rows, key, text, TimeTariffParts, "HH:MM TT", false);
}

// Days run from Sunday to Saturday. "1,2" sets the first two and leaves five at 0.
std::array<std::uint16_t, 7> TakeWeekSchedule(const QList<TKeyedDomain>& rows, const QString& key, const QString& text)
{
    std::array<const TFieldDomain*, 7> d {};
    for (std::size_t k = 0; k < 7; ++k)
        d[k] = &RowOf(rows, PartKey(key, WeekDays[k]));
    const QStringList days = text.split(QLatin1Char(','));
    // Commas are counted, not filled days, so a comma after the seventh day is already one item
    // too many.
    if (days.size() > 7) {
        const QString caption = EntryCaption(*d[6], WeekDays[6]);
        throw ESettingsFieldError(caption, QStringLiteral("%1: '%2' has more than seven days").arg(caption, text));
    }
    std::array<std::uint16_t, 7> words {};
    for (std::size_t k = 0; k < 7; ++k) {
        const QString day = k < static_cast<std::size_t>(days.size()) ? days.at(static_cast<qsizetype>(k)) : QString();
        // A day left out is the meter's unset 0; a day given is taken whole.
        if (day.trimmed().isEmpty())
            SettingsField::TDomainProbe::Record(*d[k]);
        else
            words[k] = SettingsField::WordOf(SettingsField::Take(*d[k], day));
    }
    return words;
}

// Keeps the rows whose key stands in the file as it is. Rows with a part mark describe pieces of
// one text and are checked by CheckFileEntries instead.
QList<TKeyedDomain> PlainRows(const QList<TKeyedDomain>& rows)
{
    QList<TKeyedDomain> plain;
    for (const TKeyedDomain& row : rows)
        if (!row.Key.contains(PartMark))
            plain.append(row);
    return plain;
}

void CheckFileEntries(const IniFile& ini, const QString& section, const QList<TKeyedDomain>& rows)
{
    QSet<QString> checked;
    // The part keys, looked up once per entry: a TOU file holds a thousand of them.
    QSet<QString> partKeys;
    partKeys.reserve(rows.size());
    for (const TKeyedDomain& row : rows)
        partKeys.insert(row.Key);
    for (const TKeyedDomain& row : rows) {
        const qsizetype mark = row.Key.indexOf(PartMark);
        if (mark < 0)
            continue;
        const QString key = row.Key.left(mark);
        // The part rows of an entry all reduce to the same file key, so the entry is read and
        // checked at the first of them only.
        if (checked.contains(key))
            continue;
        checked.insert(key);
        const QString value = ini.ReadString(section, key, QString());
        if (value.trimmed().isEmpty())
            continue;
        const auto has = [&partKeys](const QString& partKey) { return partKeys.contains(partKey); };
        // The order of these tests matters. A billing time also has an "Hour" part, so it must be
        // recognised by "Second" before "Hour" is taken to mean a time with a tariff. What matches
        // none of the three is read as a week schedule.
        const auto take = [&]() -> std::int64_t {
            if (has(PartKey(key, MonthDayIdParts[0])))
                TakeMonthDayId(rows, key, value);
            else if (has(PartKey(key, BillingTimeParts[3])))
                TakeBillingTime(rows, key, value);
            else if (has(PartKey(key, TimeTariffParts[0])))
                TakeTimeTariff(rows, key, value);
            else
                TakeWeekSchedule(rows, key, value);
            // An entry has no single number to return. The check lies in the Take functions, which
            // throw when they refuse a text.
            return 0;
        };
        SettingsField::CheckFileValue(FieldDomain::Whole(key), key, value, take);
    }
}

// List positions count from 0 while the register counts months from 1. DecodeDst goes through
// FromOne for this, so register 3 is position 2, "Mar"; changing the order would change the month
// shown.
const QStringList& DstMonths()
{
    static const QStringList months
        = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    return months;
}

// Positions follow the same rule as the months: register 1 is position 0, "1st".
const QStringList& DstWeekNums()
{
    static const QStringList weeks = { "1st", "2nd", "3rd", "4th", "5th" };
    return weeks;
}

// DecodeDst stores the weekday as read, without FromOne, so register 0 stands for position 0,
// "Sun".
const QStringList& DstWeekDays()
{
    static const QStringList weekdays = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    return weekdays;
}

} // namespace TouText
