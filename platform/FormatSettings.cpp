/*
 * Turns numbers, dates and times into text and back, using the separators, names and patterns held
 * in a settings object. FormatDateTime and TryParseDateTime both break a pattern into the same
 * kind of token list and then walk it, one writing text and the other consuming it. FromLocale
 * fills the settings by rewriting Qt's patterns into the letters the tokeniser reads. One
 * process-wide instance starts from the system locale on first use; SetCurrent replaces its
 * contents, and FormatSettingsOverride does so for a scope.
 */
#include "FormatSettings.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

FormatSettings& CurrentSettings()
{
    // The system locale is read once, on the first call. SetCurrent assigns over this same object,
    // so a reference obtained earlier stays valid but shows the new values.
    static FormatSettings settings = FormatSettings::FromLocale(QLocale::system());
    return settings;
}

QString PrintC(const char* format, int precision, double value)
{
    // The first call only measures; its result leaves out the terminating zero, hence the extra
    // byte below. The format must take an int precision and then a double. Callers search the
    // result for '.', so the C numeric locale must keep the point.
    const int size = std::snprintf(nullptr, 0, format, precision, value);
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, precision, value);
    return QString::fromLatin1(buffer.data(), size);
}

QString NonFiniteText(double value)
{
    // NaN goes first: it compares false with everything, so the sign test below would call it INF.
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// One piece of a Delphi-style date/time format.
struct Token {
    enum Kind { Literal, Day, DayName, Month, MonthName, Year, Hour, Minute, Second, Msec, AmPm, DateSep, TimeSep };
    Kind Type = Literal;
    int Width = 1; // digits or name length class (1 short, 2 padded/long), year 2 or 4
    QString Text; // literal text, or the am/pm style ("am/pm", "a/p", "ampm")
};

struct Tokens {
    std::vector<Token> List;
    // Kept for the whole list because the am/pm marker usually follows the hour it affects, so the
    // hour can be written only once all tokens are known.
    bool TwelveHour = false;
};

// Appends to out, so a pattern named inside another is spliced in at that place. Such references
// expand at levels 0 and 1 only, which ends the recursion when a pattern refers to itself. The
// time matters only to 'c' and is null when parsing.
void Tokenise(const FormatSettings& fs, const QString& format, const QTime* time, int level, Tokens& out)
{
    // Tells minutes from months when an 'm' run comes up. Each nested call starts with its own
    // empty value, so an hour in the outer pattern has no effect inside.
    QChar lastLetter;
    int i = 0;
    const int n = format.size();
    // Measures a run of one letter in either case without moving i; the step at the end of the
    // loop moves past it.
    auto count = [&](QChar letter) {
        int c = 0;
        while (i + c < n && format[i + c].toLower() == letter)
            ++c;
        return c;
    };
    auto literal = [&](const QString& text) {
        if (!out.List.empty() && out.List.back().Type == Token::Literal)
            out.List.back().Text += text;
        else
            out.List.push_back({ Token::Literal, 1, text });
    };
    while (i < n) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == '\'' || c == '"') {
            // Quoted text runs to the next quote of the same kind, so the other kind can stand
            // inside it. Without a closing quote it runs to the end of the pattern.
            const int end = format.indexOf(c, i + 1);
            const int stop = end < 0 ? n : end;
            literal(format.mid(i + 1, stop - i - 1));
            i = end < 0 ? n : end + 1;
            continue;
        }
        // The am/pm forms are tested before the single letters; otherwise the 'm' in them would be
        // read as a month. The spelling is kept, so "AM/PM" prints "PM" and "am/pm" prints "pm".
        if (format.mid(i, 5).compare("am/pm", Qt::CaseInsensitive) == 0) {
            out.List.push_back({ Token::AmPm, 1, format.mid(i, 5) });
            out.TwelveHour = true;
            i += 5;
            lastLetter = 'a';
            continue;
        }
        if (format.mid(i, 3).compare("a/p", Qt::CaseInsensitive) == 0) {
            out.List.push_back({ Token::AmPm, 1, format.mid(i, 3) });
            out.TwelveHour = true;
            i += 3;
            lastLetter = 'a';
            continue;
        }
        if (format.mid(i, 4).compare("ampm", Qt::CaseInsensitive) == 0) {
            // Stored in lower case whatever the pattern has, because FormatDateTime compares with
            // exactly this text to choose AmText and PmText.
            out.List.push_back({ Token::AmPm, 1, "ampm" });
            out.TwelveHour = true;
            i += 4;
            lastLetter = 'a';
            continue;
        }
        int k = 0;
        switch (lc.unicode()) {
        case 'd':
            // One or two letters give the day number, three the short name (width 1), four the
            // long name (width 2), five the short date pattern and six or more the long one.
            k = count('d');
            if (k <= 2)
                out.List.push_back({ Token::Day, k, {} });
            else if (k <= 4)
                out.List.push_back({ Token::DayName, k - 2, {} });
            else if (level < 2)
                Tokenise(fs, k == 5 ? fs.ShortDateFormat : fs.LongDateFormat, time, level + 1, out);
            break;
        case 'm':
            k = count('m');
            // In "hh:mm" the colon is no letter, so the last letter is still 'h' and the run means
            // minutes; in "dd/mm" it is 'd' and the run means the month.
            if (lastLetter == 'h')
                out.List.push_back({ Token::Minute, std::min(k, 2), {} });
            else if (k <= 2)
                out.List.push_back({ Token::Month, k, {} });
            else
                out.List.push_back({ Token::MonthName, k == 3 ? 1 : 2, {} });
            break;
        case 'y':
            k = count('y');
            out.List.push_back({ Token::Year, k <= 2 ? 2 : 4, {} });
            break;
        case 'h':
            k = count('h');
            out.List.push_back({ Token::Hour, std::min(k, 2), {} });
            break;
        case 'n':
            k = count('n');
            out.List.push_back({ Token::Minute, std::min(k, 2), {} });
            break;
        case 's':
            k = count('s');
            out.List.push_back({ Token::Second, std::min(k, 2), {} });
            break;
        case 'z':
            k = count('z');
            // Fewer than three letters print without padding: 7 ms is "7" for "z" and "007" for
            // "zzz".
            out.List.push_back({ Token::Msec, k >= 3 ? 3 : 1, {} });
            break;
        case 't':
            k = count('t');
            // At the depth limit the letters are still consumed but add no token.
            if (level < 2)
                Tokenise(fs, k == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, time, level + 1, out);
            break;
        case 'c':
            k = count('c');
            if (level < 2) {
                Tokenise(fs, fs.ShortDateFormat, time, level + 1, out);
                // When formatting, midnight drops the time and its blank, so such a value prints
                // as a date alone. When parsing there is no time yet, and both parts are expected.
                if (!time || *time != QTime(0, 0)) {
                    literal(" ");
                    Tokenise(fs, fs.LongTimeFormat, time, level + 1, out);
                }
            }
            break;
        case '/':
            k = 1;
            out.List.push_back({ Token::DateSep, 1, {} });
            break;
        case ':':
            k = 1;
            out.List.push_back({ Token::TimeSep, 1, {} });
            break;
        default:
            k = 1;
            literal(QString(c));
            break;
        }
        // Separators, blanks and digits leave the last letter alone, and quoted text never gets
        // here, so "h 'h' mm" still has minutes.
        if (lc.isLetter())
            lastLetter = lc;
        i += k;
    }
}

Tokens TokensOf(const FormatSettings& fs, const QString& format, const QTime* time)
{
    Tokens tokens;
    Tokenise(fs, format, time, 0, tokens);
    return tokens;
}

QString Padded(int value, int width)
{
    // Pads but never cuts: 5 at width 2 is "05", and a number longer than the width is printed
    // whole.
    return QString::number(value).rightJustified(width, '0');
}

QString NameAt(const QStringList& names, int index)
{
    // An invalid QDate has month 0, which asks for index -1 and gets empty text.
    return index >= 0 && index < names.size() ? names[index] : QString();
}

// Reads up to maxDigits decimal digits.
std::optional<int> ReadNumber(const QString& text, int& pos, int maxDigits)
{
    // The digit limit splits fields that touch: "20240105" against "yyyymmdd" reads as 2024, 1 and
    // 5. It also keeps the value well within an int. With no digit at pos, pos stays put.
    int value = 0;
    int digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return value;
}

// The index of the longest name that the text continues with, or -1.
int ReadName(const QString& text, int& pos, const QStringList& names)
{
    // The longest match wins whatever the list order, so "PM" is taken whole and not as "P" with
    // an "M" left over. Equal lengths go to the earlier entry. With no match, pos does not move.
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (!name.isEmpty() && name.size() > bestLength
            && QStringView(text).mid(pos).startsWith(name, Qt::CaseInsensitive)) {
            best = i;
            bestLength = name.size();
        }
    }
    pos += static_cast<int>(bestLength);
    return best;
}

void SkipBlanks(const QString& text, int& pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
}

bool ReadChar(const QString& text, int& pos, QChar c)
{
    // A blank in the pattern matches any number of blanks in the text, none included, so "h:nn
    // ampm" also accepts "3:15PM".
    if (c.isSpace()) {
        SkipBlanks(text, pos);
        return true;
    }
    // Letters match in either case; on a mismatch pos is left where it was.
    if (pos < text.size() && text[pos].toCaseFolded() == c.toCaseFolded()) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

FormatSettings::FormatSettings()
{
    const QLocale c = QLocale::c();
    // The C locale supplies English names. Index 0 is January for months and Sunday for days, the
    // order in which FormatDateTime and TryParseDateTime index these lists.
    for (int m = 1; m <= 12; ++m) {
        ShortMonthNames << c.monthName(m, QLocale::ShortFormat);
        LongMonthNames << c.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d; // Qt counts Monday as 1
        ShortDayNames << c.dayName(qtDay, QLocale::ShortFormat);
        LongDayNames << c.dayName(qtDay, QLocale::LongFormat);
    }
}

namespace {

// Qt's format letters to the Delphi-style ones; every other letter is quoted so it stays literal.
QString FromQtFormat(const QString& qt, QChar& separator, QChar defaultSeparator, QChar separatorToken)
{
    QString out;
    // Null means that no separator has been seen yet; the caller's default replaces it at the end
    // if none turns up.
    separator = QChar();
    int i = 0;
    const int n = qt.size();
    // Unlike the tokeniser's counter this one minds case, since Qt writes months as 'M' and
    // minutes as 'm'.
    auto count = [&](QChar letter) {
        int c = 0;
        while (i + c < n && qt[i + c] == letter)
            ++c;
        return c;
    };
    while (i < n) {
        const QChar c = qt[i];
        if (c == '\'') {
            const int end = qt.indexOf('\'', i + 1);
            // Two quotes in a row are Qt's way to write one quote character; it goes out inside
            // double quotes.
            if (end == i + 1) {
                out += "\"'\"";
                i += 2;
                continue;
            }
            const int stop = end < 0 ? n : end;
            out += '"' + qt.mid(i + 1, stop - i - 1) + '"';
            i = end < 0 ? n : end + 1;
            continue;
        }
        int k = 1;
        switch (c.unicode()) {
        case 'd':
        case 'y':
        case 's':
        case 'z':
            k = count(c);
            out += QString(k, c);
            break;
        case 'M':
            k = count(c);
            out += QString(k, 'm');
            break;
        case 'h':
        case 'H':
            k = count(c);
            // Both of Qt's hour letters become 'h'. Whether twelve hours are used then depends on
            // an am/pm token being somewhere in the pattern.
            out += QString(std::min(k, 2), 'h');
            break;
        case 'm':
            k = count(c);
            // Minutes become 'n' and not 'm', so their meaning does not hang on an hour coming
            // just before.
            out += QString(std::min(k, 2), 'n');
            break;
        case 'A':
        case 'a':
            // Qt writes the marker with one letter or two, in either case; both become "ampm",
            // which prints the settings' own texts.
            k = (i + 1 < n && (qt[i + 1] == 'P' || qt[i + 1] == 'p')) ? 2 : 1;
            out += "ampm";
            break;
        case 't':
            k = count(c); // the time zone has no place in these texts
            break;
        default:
            if (c.isLetter() || c == '"') {
                // Any other letter is quoted, or the tokeniser could take it for a field. A double
                // quote is itself wrapped in single quotes.
                out += c == '"' ? QString("'\"'") : '"' + QString(c) + '"';
            } else if (!c.isSpace() && (separator.isNull() || c == separator)) {
                // The first mark that is neither letter nor blank becomes the separator, and each
                // repeat of it becomes the token: "dd.MM.yyyy" gives '.' and "dd/mm/yyyy". Other
                // marks stay as they are.
                separator = c;
                out += separatorToken;
            } else {
                out += c;
            }
            break;
        }
        i += k;
    }
    if (separator.isNull())
        separator = defaultSeparator;
    // Dropping the time zone can leave a blank at the end: "HH:mm:ss t" becomes "hh:nn:ss " before
    // this trim.
    return out.trimmed();
}

} // namespace

FormatSettings FormatSettings::FromLocale(const QLocale& locale)
{
    FormatSettings fs;
    if (locale.language() == QLocale::C)
        return fs; // no regional settings: the neutral ones
    fs.DecimalSeparator = locale.decimalPoint().isEmpty() ? QChar('.') : locale.decimalPoint().at(0);
    QChar unused;
    fs.ShortDateFormat = FromQtFormat(locale.dateFormat(QLocale::ShortFormat), fs.DateSeparator, '/', '/');
    fs.LongDateFormat = FromQtFormat(locale.dateFormat(QLocale::LongFormat), unused, '/', '/');
    fs.LongTimeFormat = FromQtFormat(locale.timeFormat(QLocale::LongFormat), fs.TimeSeparator, ':', ':');
    fs.ShortTimeFormat = FromQtFormat(locale.timeFormat(QLocale::ShortFormat), unused, ':', ':');
    // A locale without these texts leaves the default ones in place.
    if (!locale.amText().isEmpty())
        fs.AmText = locale.amText();
    if (!locale.pmText().isEmpty())
        fs.PmText = locale.pmText();
    // The constructor has already put the C locale's names in. Without clearing, the new names
    // would be appended after them and the indexes would still find the old ones.
    fs.ShortMonthNames.clear();
    fs.LongMonthNames.clear();
    fs.ShortDayNames.clear();
    fs.LongDayNames.clear();
    for (int m = 1; m <= 12; ++m) {
        fs.ShortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        fs.LongMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;
        fs.ShortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames << locale.dayName(qtDay, QLocale::LongFormat);
    }
    return fs;
}

const FormatSettings& FormatSettings::Current()
{
    return CurrentSettings();
}

void FormatSettings::SetCurrent(const FormatSettings& settings)
{
    CurrentSettings() = settings;
}

// Takes the settings in use before the new ones go in. Nested guards must end in the reverse order
// of their creation, as scoped objects do, or the wrong settings are put back.
FormatSettingsOverride::FormatSettingsOverride(const FormatSettings& settings)
    : Saved(FormatSettings::Current())
{
    FormatSettings::SetCurrent(settings);
}

FormatSettingsOverride::~FormatSettingsOverride()
{
    FormatSettings::SetCurrent(Saved);
}

QString FormatSettings::FloatToStr(double value) const
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    // Negative zero compares equal too, so it prints without a sign.
    if (value == 0)
        return "0";
    // %g gives the 15 significant digits, but turns to the exponent form below 0.0001; the program's
    // general form keeps fixed digits down to 0.00001, so the digits are moved back behind "0.0000" there.
    QString text = PrintC("%.*g", 15, value);
    const int e = text.indexOf('e');
    // For 0.000012345, %g gives "1.2345e-05": the shift is 5, the digits are "12345", and "0."
    // with four zeros and those digits makes "0.000012345".
    if (e >= 0 && text.at(e + 1) == '-' && std::fabs(value) >= 1e-5) {
        const int shift = -text.mid(e + 1).toInt(); // 5: %g only goes to the exponent below 0.0001
        QString digits = text.left(e);
        const bool negative = digits.startsWith('-');
        if (negative)
            digits.remove(0, 1);
        digits.remove('.');
        text = QString(negative ? "-" : "") + "0." + QString(shift - 1, '0') + digits;
    } else if (e >= 0) {
        // C writes a sign and at least two exponent digits; the plus and the leading zeros go.
        // "1e+20" becomes "1E20" and "1.5e-07" becomes "1.5E-7".
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith('-');
        exponent.remove(0, 1);
        while (exponent.size() > 1 && exponent.startsWith('0'))
            exponent.remove(0, 1);
        text = text.left(e) + 'E' + (negative ? "-" : "") + exponent;
    }
    // Comes last, because the steps above look for a plain '.'.
    return text.replace('.', DecimalSeparator);
}

QString FormatSettings::FormatFixed(double value, int decimals) const
{
    if (!std::isfinite(value))
        return NonFiniteText(value);
    decimals = std::clamp(decimals, 0, 18);
    // Rounding works on the magnitude, so halves go away from zero for both signs; the sign is put
    // back at the end.
    double magnitude = std::fabs(value);
    // printf rounds an exact half to even; the program's texts round it away from zero.
    if (magnitude < 1e17) {
        // The extra digits show whether the value is a true half. 0.125 at two decimals has '5'
        // and then only zeros, so it is nudged up and prints "0.13"; 2.675 is stored slightly
        // below the half and prints "2.67". Doubles from 2^53 (about 9e15) up have no fraction, so
        // skipping large values loses no half.
        const QString exact = PrintC("%.*f", decimals + 41, magnitude);
        const int digit = exact.indexOf('.') + decimals + 1;
        if (exact[digit] == '5' && QStringView(exact).mid(digit + 1).count('0') == exact.size() - digit - 1)
            magnitude = std::nextafter(magnitude, HUGE_VAL);
    }
    QString text = PrintC("%.*f", decimals, magnitude);
    // Tests the sign bit, so a value that rounds to zero keeps its minus: -0.001 at two decimals
    // gives "-0.00".
    if (std::signbit(value))
        text.prepend('-');
    return text.replace('.', DecimalSeparator);
}

bool FormatSettings::TryStrToFloat(const QString& text, double& value) const
{
    const QString t = text.trimmed();
    // The number is rebuilt in the one form std::from_chars reads: ASCII digits, a '.' as decimal
    // point and no leading plus. That function ignores the C locale.
    std::string plain;
    int i = 0;
    const int n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        if (t[i] == '-')
            plain += '-';
        ++i;
    }
    int digits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') {
        plain += char(t[i].unicode());
        ++i;
        ++digits;
    }
    // A plain point is accepted besides the configured separator. Grouping marks are not, so they
    // fail the check for leftover text.
    if (i < n && (t[i] == DecimalSeparator || t[i] == '.')) {
        plain += '.';
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            plain += char(t[i].unicode());
            ++i;
            ++digits;
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and an empty text
    // do not.
    if (digits == 0)
        return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        plain += 'e';
        ++i;
        // A plus may be copied here, since std::from_chars accepts it in the exponent though not
        // in front of the number.
        if (i < n && (t[i] == '+' || t[i] == '-'))
            plain += char(t[i++].unicode());
        int exponentDigits = 0;
        while (i < n && t[i] >= '0' && t[i] <= '9') {
            plain += char(t[i].unicode());
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    if (i != n)
        return false;
    double result = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), result);
    // Too large an exponent, as in "1e999", is reported as an error here. The caller's value is
    // written only after this test, so a failure leaves it unchanged.
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

double FormatSettings::StrToFloatDef(const QString& text, double defaultValue) const
{
    double value = 0;
    return TryStrToFloat(text, value) ? value : defaultValue;
}

QString FormatSettings::FormatDateTime(const QString& format, const QDateTime& value) const
{
    const QDate date = value.date();
    // A missing or invalid time counts as midnight, which also makes 'c' print the date alone.
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    const Tokens tokens = TokensOf(*this, format, &time);
    QString out;
    for (const Token& t : tokens.List) {
        switch (t.Type) {
        case Token::Literal:
            out += t.Text;
            break;
        case Token::Day:
            out += Padded(date.day(), t.Width);
            break;
        case Token::DayName:
            // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, where the name
            // lists start.
            out += NameAt(t.Width == 1 ? ShortDayNames : LongDayNames, date.dayOfWeek() % 7);
            break;
        case Token::Month:
            out += Padded(date.month(), t.Width);
            break;
        case Token::MonthName:
            out += NameAt(t.Width == 1 ? ShortMonthNames : LongMonthNames, date.month() - 1);
            break;
        case Token::Year:
            out += t.Width == 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), 4);
            break;
        case Token::Hour: {
            int hour = time.hour();
            if (tokens.TwelveHour) {
                // On the twelve-hour clock 0 and 12 both print as 12, and 13 prints as 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += Padded(hour, t.Width);
            break;
        }
        case Token::Minute:
            out += Padded(time.minute(), t.Width);
            break;
        case Token::Second:
            out += Padded(time.second(), t.Width);
            break;
        case Token::Msec:
            out += Padded(time.msec(), t.Width);
            break;
        case Token::AmPm: {
            const bool pm = time.hour() >= 12;
            if (t.Text == "ampm") {
                out += pm ? PmText : AmText;
            } else {
                // The text before the slash is for the morning and the text after it for the
                // afternoon.
                const int slash = t.Text.indexOf('/');
                out += pm ? t.Text.mid(slash + 1) : t.Text.left(slash);
            }
            break;
        }
        case Token::DateSep:
            out += DateSeparator;
            break;
        case Token::TimeSep:
            out += TimeSeparator;
            break;
        }
    }
    return out;
}

QString FormatSettings::DateToStr(const QDate& date) const
{
    return FormatDateTime(ShortDateFormat, QDateTime(date, QTime(0, 0)));
}

QString FormatSettings::TimeToStr(const QTime& time) const
{
    // The pattern needs some date; this is the one TryParseDateTime gives to a text that holds
    // only a time.
    return FormatDateTime(LongTimeFormat, QDateTime(QDate(1899, 12, 30), time));
}

QString FormatSettings::DateTimeToStr(const QDateTime& value) const
{
    // Midnight prints as a date alone, which TryStrToDateTime reads back through its date-only
    // attempt.
    return FormatDateTime("c", value);
}

bool FormatSettings::TryParseDateTime(const QString& format, const QString& text, QDateTime& value) const
{
    const Tokens tokens = TokensOf(*this, format, nullptr);
    const QString t = text.trimmed();
    int pos = 0;
    // -1 marks a field that has not been read; minutes and smaller units default to 0 instead, so
    // they may be absent.
    int year = -1, month = -1, day = -1, yearDigits = 4;
    int hour = -1, minute = 0, second = 0, msec = 0;
    int half = -1; // 0 am, 1 pm
    bool hasDate = false;
    for (size_t k = 0; k < tokens.List.size(); ++k) {
        const Token& tok = tokens.List[k];
        if (pos >= t.size()) {
            // A time may stop after its minutes ("10:20" for "hh:nn:ss").
            bool rest = hour >= 0;
            // "10:20" against "hh:nn:ss" leaves a separator and the seconds, so parsing stops and
            // the seconds stay 0. If minutes, a date field or an am/pm marker is still to come,
            // the loop goes on and that token fails on the empty rest.
            for (size_t r = k; r < tokens.List.size() && rest; ++r) {
                const Token::Kind kind = tokens.List[r].Type;
                rest = kind == Token::Second || kind == Token::Msec || kind == Token::TimeSep
                    || (kind == Token::Literal && tokens.List[r].Text.trimmed().isEmpty());
            }
            if (rest)
                break;
        }
        std::optional<int> number;
        const int start = pos;
        switch (tok.Type) {
        case Token::Literal:
            for (const QChar c : tok.Text)
                if (!ReadChar(t, pos, c))
                    return false;
            break;
        case Token::DateSep:
            if (!ReadChar(t, pos, DateSeparator))
                return false;
            break;
        case Token::TimeSep:
            if (!ReadChar(t, pos, TimeSeparator))
                return false;
            break;
        case Token::Day:
            if (!(number = ReadNumber(t, pos, 2)))
                return false;
            day = *number;
            hasDate = true;
            break;
        case Token::DayName:
            // The name must be a known one, but it is not compared with the date.
            if (ReadName(t, pos, tok.Width == 1 ? ShortDayNames : LongDayNames) < 0)
                return false;
            break;
        case Token::Month:
            if (!(number = ReadNumber(t, pos, 2)))
                return false;
            month = *number;
            hasDate = true;
            break;
        case Token::MonthName: {
            // Long names go first: the short list would take "Jun" from "June" and leave the "e"
            // to break the next token. Either form is accepted for "mmm" and "mmmm" alike.
            int m = ReadName(t, pos, LongMonthNames);
            if (m < 0)
                m = ReadName(t, pos, ShortMonthNames);
            if (m < 0)
                return false;
            month = m + 1;
            hasDate = true;
            break;
        }
        case Token::Year:
            if (!(number = ReadNumber(t, pos, 4)))
                return false;
            year = *number;
            // The digits typed are counted, not the value, so "05" gets a century while "0005"
            // stays year 5.
            yearDigits = pos - start;
            hasDate = true;
            break;
        case Token::Hour:
            if (!(number = ReadNumber(t, pos, 2)))
                return false;
            hour = *number;
            break;
        case Token::Minute:
            if (!(number = ReadNumber(t, pos, 2)))
                return false;
            minute = *number;
            break;
        case Token::Second:
            if (!(number = ReadNumber(t, pos, 2)))
                return false;
            second = *number;
            break;
        case Token::Msec:
            if (!(number = ReadNumber(t, pos, 3)))
                return false;
            msec = *number;
            break;
        case Token::AmPm: {
            // The English forms are accepted besides the configured texts.
            QStringList am { AmText, "AM", "A" };
            QStringList pm { PmText, "PM", "P" };
            const int a = ReadName(t, pos, am);
            if (a >= 0) {
                half = 0;
            } else if (ReadName(t, pos, pm) >= 0) {
                half = 1;
            } else {
                return false;
            }
            break;
        }
        }
    }
    // Text left over after the last token makes the whole parse fail.
    if (pos != t.size())
        return false;

    QDate date(1899, 12, 30);
    if (hasDate) {
        // A date needs both day and month; only the year may be left out.
        if (day < 0 || month < 0)
            return false;
        // A missing year means the current one. One or two digits get a century: 49 becomes 2049
        // and 50 becomes 1950.
        if (year < 0)
            year = QDate::currentDate().year();
        else if (yearDigits <= 2)
            year += year < 50 ? 2000 : 1900;
        // QDate checks the month's length and leap years, so 31 April is refused.
        date = QDate(year, month, day);
        if (!date.isValid())
            return false;
    }
    QTime time(0, 0);
    if (hour >= 0) {
        if (half >= 0) {
            // With an am/pm marker only hours 1 to 12 make sense. The remainder turns 12 am into 0
            // and 12 pm into 12; 3 pm becomes 15.
            if (hour < 1 || hour > 12)
                return false;
            hour = hour % 12 + (half == 1 ? 12 : 0);
        }
        time = QTime(hour, minute, second, msec);
        if (!time.isValid())
            return false;
    }
    // A pattern that yielded neither a date nor an hour gives no value; minutes alone do not count
    // as a time.
    if (!hasDate && hour < 0)
        return false;
    // The only place that writes the result, so the callers can try another pattern after a
    // failure.
    value = QDateTime(date, time);
    return true;
}

bool FormatSettings::TryStrToDate(const QString& text, QDate& date) const
{
    QDateTime value;
    if (!TryParseDateTime(ShortDateFormat, text, value))
        return false;
    date = value.date();
    return true;
}

bool FormatSettings::TryStrToTime(const QString& text, QTime& time) const
{
    QDateTime value;
    // The short pattern is tried only when the long one fails.
    if (!TryParseDateTime(LongTimeFormat, text, value) && !TryParseDateTime(ShortTimeFormat, text, value))
        return false;
    time = value.time();
    return true;
}

bool FormatSettings::TryStrToDateTime(const QString& text, QDateTime& value) const
{
    // The attempts run from the fullest form to the barest. The blank between the patterns matches
    // any number of blanks in the text.
    if (TryParseDateTime(ShortDateFormat + " " + LongTimeFormat, text, value))
        return true;
    if (TryParseDateTime(ShortDateFormat + " " + ShortTimeFormat, text, value))
        return true;
    // The date comes before the time, so a text that fits both patterns is read as a date at
    // midnight.
    QDate date;
    if (TryStrToDate(text, date)) {
        value = QDateTime(date, QTime(0, 0));
        return true;
    }
    QTime time;
    if (TryStrToTime(text, time)) {
        value = QDateTime(QDate(1899, 12, 30), time);
        return true;
    }
    return false;
}
