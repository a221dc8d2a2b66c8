#include "glbTouText.h"

#include "glbMain.h"

namespace TouText {

namespace {

bool IsSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char(':');
}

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

QString ByteField(int value)
{
    return QLatin1Char(',') + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

} // namespace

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

QString FormatWeekSchedule(std::span<const std::uint16_t> words)
{
    QStringList parts;
    for (std::uint16_t w : words)
        parts += TwoDigitText(w);
    return parts.join(QLatin1Char(','));
}

QString FormatHolidayTableDate(std::uint16_t a, std::uint16_t b)
{
    return TwoDigitText(a >> 8) + QLatin1Char('/') + TwoDigitText(a & 0xFF) + QLatin1Char('/')
        + QString::number(2000 + (b >> 8));
}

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
    if (!ok || rest.isEmpty() || rest.back().isSpace())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return value;
}

QString CompactDateTimeText(const QString& text)
{
    QString rest = Trimmed(text);
    QString result;
    for (qsizetype k = rest.size() - 1; k >= 0; --k) {
        if (IsSeparator(rest.at(k))) {
            result.prepend(Padded(rest.mid(k + 1)));
            rest.truncate(k);
        }
    }
    return Padded(rest) + result;
}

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

QString DigitPairsToWordFields(const QString& compact)
{
    QString fields;
    for (int v : DigitPairs(compact, 4))
        fields += WordHexFields(static_cast<std::uint16_t>(v));
    return fields;
}

std::array<int, 3> HolidayDateParts(const QString& compact)
{
    return { StrictInteger(compact.mid(0, 2)), StrictInteger(compact.mid(2, 2)), StrictInteger(compact.mid(6, 2)) };
}

QString HolidayDateToByteFields(const QString& compact)
{
    const auto p = HolidayDateParts(compact);
    return ByteField(p[0]) + ByteField(p[1]) + ByteField(p[2]);
}

std::array<int, 7> WeekScheduleValues(const QString& text)
{
    std::array<int, 7> values {};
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

QDate ParseMonthDayYear(const QString& text)
{
    const int year = StrictInteger(text.mid(6, 4));
    const int month = StrictInteger(text.mid(0, 2));
    const int day = StrictInteger(text.mid(3, 2));
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1)
        throw EConvertError("Invalid argument to date encode");
    return date;
}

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

} // namespace TouText
