/*
 * Turns values into the hex fields of meter commands, and turns typed or stored text into numbers,
 * dates and permitted names. The hex routines all end in ByteField: a float or long splits into
 * words, and a word into two bytes, so byte order is decided in one place. The number parsers cut
 * a trailing unit with NumberPart before converting; the Try forms return false where the plain
 * forms throw EConvertError. Date and time texts replace an invalid date and an invalid time
 * independently. The name cleaners share CleanText and differ only in the characters they delete.
 */
#include "glbMain.h"

#include "FormatSettings.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <cstring>

QString ExeFolder;
// Starts with eight empty strings, so indexes 0 to 7 exist before any value is assigned.
QStringList InstancePaths(8);

namespace {

// Masks to the low byte, so a caller can pass a whole word for its low half: 0x1A2B gives ",2B",
// and shifted right by 8 gives ",1A".
QString ByteField(unsigned byte)
{
    return QStringLiteral(",%1").arg(byte & 0xFFu, 2, 16, QLatin1Char('0')).toUpper();
}

bool IsDigit(QChar c)
{
    // Accepts ASCII digits only; QChar::isDigit would also accept the digits of other scripts.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number part of "12.5 kV": blanks trimmed, then everything after the last digit dropped.
QString NumberPart(const QString& text)
{
    QString t = text.trimmed();
    // Scans from the end, so a digit inside the unit stops the cut: "5 m3" stays whole and then
    // fails as an integer. Text without any digit becomes empty.
    int end = t.size();
    while (end > 0 && !IsDigit(t.at(end - 1)))
        --end;
    return t.left(end);
}

bool ToInt(const QString& text, int& value)
{
    bool ok = false;
    // toInt returns 0 on failure, so value is overwritten even when the answer is false.
    value = text.toInt(&ok);
    return ok;
}

bool ValidDate(int year, int month, int day)
{
    // QDate also accepts years below 1 and above 9999; the limits keep the year within the four
    // digits that DateTimeText prints.
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

QString TrimBlanks(const QString& text)
{
    // Strips only the space character. QString::trimmed would also remove tabs and line breaks,
    // which CleanText has to keep.
    int begin = 0;
    int end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// Only blank to code 127 is ever deleted: control characters and characters above 127 stay.
template <typename Deleted> QString CleanText(const QString& text, Deleted deleted)
{
    QString result;
    const QString t = TrimBlanks(text);
    result.reserve(t.size());
    for (QChar c : t) {
        const char16_t u = c.unicode();
        // The range test must come before the cast to char. Narrowed first, U+012A would become
        // 0x2A and be deleted as "*". It also keeps code 0 away from strchr, which would match it
        // with the set's terminator.
        if (u >= 32 && u <= 127 && deleted(static_cast<char>(u)))
            continue;
        result.append(c);
    }
    return result;
}

auto InSet(const char* set)
{
    // The lambda holds only the pointer, so the set must outlive it; the callers pass string
    // literals.
    return [set](char c) { return std::strchr(set, c) != nullptr; };
}

bool ChineseSimplifiedSystem()
{
    const QLocale system = QLocale::system();
    return system.language() == QLocale::Chinese && system.territory() == QLocale::China;
}

} // namespace

QString WordHexFields(std::uint16_t value)
{
    return ByteField(value >> 8) + ByteField(value);
}

QString LongHexFields(std::uint32_t value)
{
    return WordHexFields(static_cast<std::uint16_t>(value >> 16)) + WordHexFields(static_cast<std::uint16_t>(value));
}

QString FloatHexFields(float value)
{
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    // Copies the bit pattern instead of converting the number: 1.0 is 0x3F800000 and gives
    // ",3F,80,00,00".
    std::memcpy(&bits, &value, sizeof bits);
    return LongHexFields(bits);
}

QString TimeHexFields(const QDateTime& value)
{
    const QTime t = value.time();
    // Each part fills a whole word, unlike the packed registers of PackedDateTimeText: 13:05:09
    // gives ",00,0D,00,05,00,09".
    return WordHexFields(static_cast<std::uint16_t>(t.hour())) + WordHexFields(static_cast<std::uint16_t>(t.minute()))
        + WordHexFields(static_cast<std::uint16_t>(t.second()));
}

QString DateHexFields(const QDateTime& value)
{
    const QDate d = value.date();
    return WordHexFields(static_cast<std::uint16_t>(d.year())) + WordHexFields(static_cast<std::uint16_t>(d.month()))
        + WordHexFields(static_cast<std::uint16_t>(d.day()));
}

QString StringHexFields(const QString& text, int registerCount)
{
    // Meter registers hold 8-bit characters.
    const QByteArray bytes = text.toLatin1();
    QString result;
    // Loops over the register bytes, not the text, so the field count is fixed: "ABC" in two
    // registers gives ",41,42,43,00".
    for (int i = 0; i < 2 * registerCount; ++i)
        result += ByteField(i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : 0u);
    return result;
}

namespace {
// Consumes text from the left, so repeated calls walk a list: "a,,b" yields "a", "" and "b", and
// after that empty fields. The two arguments must be different strings, because field is written
// before text is shortened.
void TakeField(QString& text, QString& field, QChar separator)
{
    const int p = text.indexOf(separator);
    if (p < 0) {
        field = text;
        text.clear();
    } else {
        field = text.left(p);
        text = text.mid(p + 1);
    }
}
} // namespace

void TakeCommaField(QString& text, QString& field)
{
    TakeField(text, field, QLatin1Char(','));
}

void TakeSemicolonField(QString& text, QString& field)
{
    TakeField(text, field, QLatin1Char(';'));
}

bool TryParseFloatWithUnit(const QString& text, double& value)
{
    const QString number = NumberPart(text);
    return !number.isEmpty() && FormatSettings::Current().TryStrToFloat(number, value);
}

bool TryParseIntWithUnit(const QString& text, int& value)
{
    // A fraction is refused, not rounded: "12.5 kV" leaves "12.5", which is no integer.
    return ToInt(NumberPart(text), value);
}

bool FirmwareFrom(const QString& firmware, const char* gate)
{
    // QString compares UTF-16 code units, which is the plain ordinal comparison the gates need.
    return QString::compare(firmware, QLatin1String(gate), Qt::CaseSensitive) >= 0;
}

double ParseFloatWithUnit(const QString& text)
{
    double value = 0;
    if (!TryParseFloatWithUnit(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
    return value;
}

int ParseIntWithUnit(const QString& text)
{
    int value = 0;
    if (!TryParseIntWithUnit(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

QString DateTimeText(std::uint16_t year, std::uint16_t month, std::uint16_t day, std::uint16_t hour,
    std::uint16_t minute, std::uint16_t second)
{
    // One bad part resets the whole date but leaves the time alone: 2023-02-30 10:20:30 prints as
    // "0001-01-01 10:20:30".
    if (!ValidDate(year, month, day)) {
        year = 1;
        month = 1;
        day = 1;
    }
    if (!QTime::isValid(hour, minute, second)) {
        hour = 0;
        minute = 0;
        second = 0;
    }
    return QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", year, month, day, hour, minute, second);
}

QString PackedDateTimeText(std::uint16_t word1, std::uint16_t word2, std::uint16_t word3)
{
    // For example 0x1803, 0x0F0D, 0x0509 gives year 24 + 2000, month 3, day 15, hour 13, minute 5,
    // second 9. All-zero registers have month 0 and so print the fallback date.
    return DateTimeText(static_cast<std::uint16_t>((word1 >> 8) + 2000), word1 & 0xFF, word2 >> 8, word2 & 0xFF,
        word3 >> 8, word3 & 0xFF);
}

QString DateTimeToText(const QDateTime& value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // Checked before the year is narrowed to 16 bits, where 67560 would wrap to 2024. Invalid
    // parts go on as zeros; month 0 then makes DateTimeText choose its fallback date.
    const bool dateOk = d.isValid() && d.year() >= 1 && d.year() <= 9999;
    return DateTimeText(dateOk ? d.year() : 0, dateOk ? d.month() : 0, dateOk ? d.day() : 0, t.isValid() ? t.hour() : 0,
        t.isValid() ? t.minute() : 0, t.isValid() ? t.second() : 0);
}

QDateTime ParseDateTimeText(const QString& text)
{
    QString t = text;
    QDate date(1, 1, 1);
    int p = t.indexOf(QLatin1Char('-'));
    // Each part found is cut from t, so the time search starts on what the date left over. Text
    // without "-" is not cut at all, and "10:20:30" alone still yields its time.
    if (p >= 0) {
        int year = 0;
        const bool yearOk = ToInt(t.left(p), year);
        t = t.mid(p + 1);
        p = t.indexOf(QLatin1Char('-'));
        if (p >= 0 && yearOk) {
            int month = 0;
            const bool monthOk = ToInt(t.left(p), month);
            t = t.mid(p + 1);
            p = t.indexOf(QLatin1Char(' '));
            if (p >= 0 && monthOk) {
                int day = 0;
                const bool dayOk = ToInt(t.left(p), day);
                t = t.mid(p + 1);
                if (dayOk && ValidDate(year, month, day))
                    date = QDate(year, month, day);
            }
        }
    }
    QTime time(0, 0, 0);
    p = t.indexOf(QLatin1Char(':'));
    if (p >= 0) {
        int hour = 0;
        const bool hourOk = ToInt(t.left(p), hour);
        t = t.mid(p + 1);
        p = t.indexOf(QLatin1Char(':'));
        if (p >= 0 && hourOk) {
            const QString minuteText = t.left(p);
            int minute = 0;
            int second = 0;
            // Seconds are read with as many characters as the minutes had, so a tail is ignored:
            // "13:05:09.250" takes "09".
            if (ToInt(minuteText, minute) && ToInt(t.mid(p + 1, minuteText.size()), second)
                && QTime::isValid(hour, minute, second))
                time = QTime(hour, minute, second);
        }
    }
    return QDateTime(date, time);
}

QString PrintableText(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char(' ') && c <= QLatin1Char('~'))
            out += c;
    return out;
}

QString BytesToHexText(const QByteArray& data)
{
    QString result;
    result.reserve(data.size() * 3);
    for (char c : data)
        result += QStringLiteral("%1 ").arg(static_cast<unsigned char>(c), 2, 16, QLatin1Char('0')).toUpper();
    return result;
}

QString CleanDeviceMemo(const QString& text)
{
    return CleanText(text, InSet("\"()*/:<>?[\\]|"));
}

QString CleanFileName(const QString& text)
{
    // Parentheses stay, unlike in a device memo. Slashes, backslashes and colons go, so pass a
    // bare name; a full path would lose its separators.
    return CleanText(text, InSet("\"*/:<>?[\\]|"));
}

QString CleanConnectionName(const QString& text)
{
    return CleanText(text, InSet("\"()*+,/:;<=>?[\\]|"));
}

QString CleanHostText(const QString& text)
{
    // Works from a list of permitted characters, so inner blanks go too: "my host:80" becomes
    // "myhost80".
    return CleanText(text, [](char c) {
        if (c == 127)
            return false; // not printable: kept like every control character
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        return !alnum && c != '-' && c != '.' && c != '_';
    });
}

QString CleanCategoryName(const QString& text)
{
    // Slashes and parentheses stay here, while dots and exclamation marks are deleted.
    return CleanText(text, InSet("\"!*+,.:;<=>?[\\]|"));
}

QString ColumnLetters(int column)
{
    QString result;
    while (column > 0) {
        // The letters have no zero digit, hence the minus 1 in both steps: 52 gives 51 % 26 = 25,
        // "Z", then 51 / 26 = 1, "A", so "AZ".
        result.prepend(QChar(u'A' + (column - 1) % 26));
        column = (column - 1) / 26;
    }
    return result;
}

QString DegreeSign()
{
    return QStringLiteral("\u00B0");
}

QString DegreeCelsiusSign()
{
    // The result is one character on a Simplified Chinese system and two elsewhere, so its length
    // must not be assumed.
    return ChineseSimplifiedSystem() ? QStringLiteral("\u2103") : QStringLiteral("\u00B0C");
}

QString DegreeFahrenheitSign()
{
    return ChineseSimplifiedSystem() ? QStringLiteral("\u2109") : QStringLiteral("\u00B0F");
}
