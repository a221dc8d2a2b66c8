/*
 * Moves settings between a settings file and the fields of a device by walking one table of rows,
 * where each row names a section, a key and a typed pointer to the field. The pointer's type,
 * taken apart with std::visit, picks the text form, and the row's rule adjusts it. The two check
 * functions only look at the file, while the reader replaces unreadable values with defaults, so
 * checks have to run before the read if bad values are to be refused. Objects that live for a
 * scope hook into the walks through file-level pointers, to hold keys back on writing or to record
 * keys on reading.
 */
#include "glbSettingsFileKeys.h"

#include "IniFile.h"
#include "cstMain.h"
#include "glbSettingsField.h"
#include "glbSettingsFileValues.h"

#include <QCoreApplication>
#include <QHash>

#include <cmath>
#include <type_traits>

namespace {

using Rule = TSettingsKeyRule;

// Added to every byte of a scrambled text (modulo 256).
constexpr int ScrambleByte = 0x3B;
constexpr QChar ScrambleMark = QLatin1Char('`');
// The day count of 2000-01-01 from DayZero.
constexpr double Year2000 = 36526.0;
const QDate DayZero(1899, 12, 30);

// Shared by both checkers and the reader, so a row the reader skips is never the reason a file is
// refused.
bool Read(const TSettingsFileKey& k)
{
    return k.Rule != Rule::NotRead && k.Rule != Rule::NeverStored;
}

// A number text with a decimal comma (typed or read under regional settings) in the file's form
// with "."; any other text as it is, so "400.0" stays "400.0" and a text that is no number stays
// for the write builder to refuse.
QString DecimalText(const QString& text)
{
    // Used on writing by TextOf and on reading by ReadSettingsFileKeys. Only a text with a comma
    // that parses goes through a double and comes back reformatted.
    double value = 0;
    if (!text.contains(QLatin1Char(',')) || !ParseSettingsFileFloat(text, value))
        return text;
    return SettingsFileFloatText(value);
}

QString FloatText(const TSettingsFileKey& k, double value)
{
    // QString::number ignores the locale, so the short form has "." too. At 15 digits 0.1 stays
    // "0.1", where 17 would show its binary rounding error.
    return k.Float == TSettingsFloatForm::General ? SettingsFileFloatText(value) : QString::number(value, 'g', 15);
}

QString TextOf(const TSettingsFileKey& k, const QString& text)
{
    switch (k.Rule) {
    // The key is still written, with nothing after it. For OnlyIfGiven the reader takes that
    // emptiness as "keep the field".
    case Rule::NeverStored:
    case Rule::OnlyIfGiven:
        return QString();
    case Rule::Scrambled:
        // The mark goes in front even of an empty text, which is then stored as the mark alone and
        // read back as empty.
        return ScrambleMark + ScrambleSettingText(text);
    case Rule::Decimal:
        return DecimalText(text);
    default:
        return text;
    }
}

} // namespace

namespace {
// One pointer for the whole process, not one per thread like the two further down.
TSettingsFileKeysLeftOut* LeftOutInForce = nullptr;
} // namespace

// Remembers the object in force before and takes its place. Only the innermost is asked; it
// doesn't pass the question on to Outer.
TSettingsFileKeysLeftOut::TSettingsFileKeysLeftOut(std::function<bool(const TSettingsFileKey&)> held)
    : Held(std::move(held))
    , Outer(LeftOutInForce)
{
    LeftOutInForce = this;
}

TSettingsFileKeysLeftOut::~TSettingsFileKeysLeftOut()
{
    // Puts back the object that was in force, which is right only when objects die in the reverse
    // order of their construction, as locals do.
    LeftOutInForce = Outer;
}

TSettingsFileKeysLeftOut* TSettingsFileKeysLeftOut::Active()
{
    return LeftOutInForce;
}

bool TSettingsFileKeysLeftOut::HoldsBack(const TSettingsFileKey& key)
{
    // An empty function holds nothing back; calling it would throw std::bad_function_call.
    if (!Held || !Held(key))
        return false;
    if (!Pages.contains(key.Page))
        Pages.append(key.Page);
    return true;
}

void WriteSettingsFileKeys(IniFile& ini, const TSettingsFileKeys& keys)
{
    TSettingsFileKeysLeftOut* leftOut = TSettingsFileKeysLeftOut::Active();
    for (const TSettingsFileKey& k : keys) {
        // Skipping comes before any conversion, so the value `ini` already has for the key
        // survives.
        if (leftOut && leftOut->HoldsBack(k))
            continue;
        const QString text = std::visit(
            [&k](auto field) -> QString {
                using T = decltype(field);
                // The rule matters only for text fields and the float form only for doubles; the
                // other kinds are written by type alone. The final else serves TDayCountTime, so a
                // new kind in the variant needs its own branch above it.
                if constexpr (std::is_same_v<T, QString*>)
                    return TextOf(k, *field);
                else if constexpr (std::is_same_v<T, bool*>)
                    return *field ? QStringLiteral("1") : QStringLiteral("0");
                else if constexpr (std::is_same_v<T, int*>)
                    return QString::number(*field);
                else if constexpr (std::is_same_v<T, TFlagWord*>)
                    return QString::number(field->Word);
                else if constexpr (std::is_same_v<T, double*>)
                    return FloatText(k, *field);
                else if constexpr (std::is_same_v<T, QDate*>)
                    return SettingsFileDateText(*field);
                else if constexpr (std::is_same_v<T, QTime*>)
                    return SettingsFileTimeText(*field);
                else if constexpr (std::is_same_v<T, TDayCountDate>)
                    return SettingsFileDayCountDateText(*field.Value);
                else
                    return SettingsFileDayCountTimeText(*field.Value);
            },
            k.Field);
        ini.WriteString(k.Section, k.Key, text);
    }
}

void CheckSettingsFileKeys(const IniFile& ini, const TSettingsFileKeys& keys)
{
    for (const TSettingsFileKey& k : keys) {
        if (!Read(k))
            continue;
        // The pointer serves only for its type; no field is touched. Text fields match no branch
        // and pass unchecked here.
        std::visit(
            [&](auto field) {
                using T = decltype(field);
                if constexpr (std::is_same_v<T, bool*>)
                    CheckSettingsFileFlag(ini, k.Section, k.Key);
                else if constexpr (std::is_same_v<T, TFlagWord*>)
                    CheckSettingsFileFlagWord(ini, k.Section, k.Key);
                else if constexpr (std::is_same_v<T, int*>)
                    CheckSettingsFileInteger(ini, k.Section, k.Key);
                else if constexpr (std::is_same_v<T, double*>)
                    CheckSettingsFileFloat(ini, k.Section, k.Key);
                else if constexpr (std::is_same_v<T, QDate*> || std::is_same_v<T, TDayCountDate>)
                    CheckSettingsFileDate(ini, k.Section, k.Key);
                else if constexpr (std::is_same_v<T, QTime*> || std::is_same_v<T, TDayCountTime>)
                    CheckSettingsFileTime(ini, k.Section, k.Key);
            },
            k.Field);
    }
}

void CheckSettingsFileKeyDomains(const IniFile& ini, const TSettingsFileKeys& keys, const QList<TKeyedDomain>& domains)
{
    // A key listed twice takes its last domain.
    QHash<QString, TFieldDomain> byKey;
    for (const TKeyedDomain& d : domains)
        byKey.insert(d.Key, d.Domain);
    for (const TSettingsFileKey& k : keys) {
        if (!Read(k) || k.Rule == Rule::PaddedAddress)
            continue;
        const auto domain = byKey.constFind(k.Key);
        // Domains are found by key name without the section, so rows of the same key in different
        // sections share one.
        if (domain == byKey.constEnd())
            continue;
        const QString text = ini.ReadString(k.Section, k.Key, QString());
        if (!text.trimmed().isEmpty())
            SettingsField::CheckFileValue(*domain, k.Key, text);
    }
}

namespace {
// Per thread, so a scope sees only the reads made on its own thread.
thread_local TSettingsFileKeyProbe* CurrentKeyProbe = nullptr;
thread_local TSettingsFileKeysMissing* CurrentMissing = nullptr;
// A message box lists no more of the keys a file lacks than this.
constexpr int MissingKeysNamed = 20;
} // namespace

TSettingsFileKeysMissing::TSettingsFileKeysMissing()
    : Outer(CurrentMissing)
{
    CurrentMissing = this;
}

TSettingsFileKeysMissing::~TSettingsFileKeysMissing()
{
    CurrentMissing = Outer;
}

QString SettingsKeysNamed(const QStringList& keys)
{
    // With 23 keys this gives 20 names and a closing entry for the other 3.
    QStringList named = keys.mid(0, MissingKeysNamed);
    if (keys.size() > MissingKeysNamed)
        named << QCoreApplication::translate("cstMain", cstMain::SSettingsKeysMore).arg(keys.size() - MissingKeysNamed);
    return named.join(QStringLiteral(", "));
}

QString SettingsLoadedText(const QStringList& missingKeys)
{
    if (missingKeys.isEmpty())
        return QCoreApplication::translate("cstMain", cstMain::SSettingsLoaded);
    // The count fills the lowest-numbered placeholder and the names the next. The names go in
    // last, so a "%" in a key is not taken for a placeholder.
    return QCoreApplication::translate("cstMain", cstMain::SSettingsLoadedKeysMissing)
        .arg(missingKeys.size())
        .arg(SettingsKeysNamed(missingKeys));
}

TSettingsFileKeyProbe::TSettingsFileKeyProbe()
    : Outer(CurrentKeyProbe)
{
    CurrentKeyProbe = this;
}

TSettingsFileKeyProbe::~TSettingsFileKeyProbe()
{
    CurrentKeyProbe = Outer;
}

void ReadSettingsFileKeys(const IniFile& ini, const TSettingsFileKeys& keys)
{
    for (const TSettingsFileKey& k : keys) {
        if (!Read(k))
            continue;
        // Recorded before the file is asked for the key, so the probe also gets rows the file
        // lacks.
        if (CurrentKeyProbe)
            CurrentKeyProbe->Read.append({ k.Section, k.Key, std::holds_alternative<int*>(k.Field) });
        if (!ini.ValueExists(k.Section, k.Key)) {
            // A password the file may leave out by design is no missing setting.
            if (CurrentMissing && k.Rule != Rule::OnlyIfGiven && !CurrentMissing->Keys.contains(k.Key))
                CurrentMissing->Keys.append(k.Key);
            // Kept apart from the key list above: a key name already noted for one page must still
            // add the second page it is missing from.
            if (CurrentMissing && k.Rule != Rule::OnlyIfGiven && k.Source == TSettingsKeySource::Meter) {
                CurrentMissing->MeterKeys = true;
                if (!CurrentMissing->MeterPages.contains(k.Page))
                    CurrentMissing->MeterPages.append(k.Page);
            }
            continue;
        }
        const QString text = ini.ReadString(k.Section, k.Key, QString());
        std::visit(
            [&](auto field) {
                using T = decltype(field);
                if constexpr (std::is_same_v<T, QString*>) {
                    switch (k.Rule) {
                    case Rule::OnlyIfGiven:
                        // An empty entry keeps the password the field already has, while the other
                        // rules let an empty text overwrite it.
                        if (!text.isEmpty())
                            *field = text;
                        break;
                    case Rule::Scrambled:
                        *field = ReadScrambledSetting(text);
                        break;
                    case Rule::Decimal:
                        *field = DecimalText(text);
                        break;
                    // Empty stays empty and does not become 15 blanks. An 8-character text gets 7
                    // blanks in front; one longer than 15 is kept whole.
                    case Rule::PaddedAddress:
                        *field = text.isEmpty() ? text : text.rightJustified(15, QLatin1Char(' '));
                        break;
                    default:
                        *field = text;
                        break;
                    }
                } else if constexpr (std::is_same_v<T, bool*>) {
                    *field = ini.ReadBool(k.Section, k.Key, false);
                } else if constexpr (std::is_same_v<T, int*>) {
                    *field = ini.ReadInteger(k.Section, k.Key, 0);
                } else if constexpr (std::is_same_v<T, TFlagWord*>) {
                    // Checked as a word before anything is taken; empty is off.
                    const int word = ini.ReadInteger(k.Section, k.Key, 0);
                    *field = TFlagWord(static_cast<std::uint16_t>(word >= 0 && word <= 0xFFFF ? word : 0));
                } else if constexpr (std::is_same_v<T, double*>) {
                    // The default is set first and the parser's result ignored, so it stands only
                    // as long as the parser leaves `value` alone on failure. The same pattern
                    // serves the date and time kinds below.
                    double value = k.Rule == Rule::Ratio ? 1.0 : k.Rule == Rule::NoDate ? Year2000 : 0.0;
                    ParseSettingsFileFloat(text, value);
                    *field = value;
                } else if constexpr (std::is_same_v<T, QDate*>) {
                    QDate value(2000, 1, 1);
                    ParseSettingsFileDate(text, value);
                    *field = value;
                } else if constexpr (std::is_same_v<T, QTime*>) {
                    QTime value(0, 0);
                    ParseSettingsFileTime(text, value);
                    *field = value;
                } else if constexpr (std::is_same_v<T, TDayCountDate>) {
                    // Only whole days come from the file, so any time of day the field held is
                    // replaced along with the date.
                    double value = Year2000;
                    ParseSettingsFileDayCountDate(text, value);
                    *field.Value = value;
                } else {
                    double value = 0.0;
                    ParseSettingsFileDayCountTime(text, value);
                    *field.Value = value;
                }
            },
            k.Field);
    }
}

QString ScrambleSettingText(const QString& text)
{
    QString result;
    result.reserve(text.size() * 2);
    // The mask keeps the sum to two digits: "A" (0x41) gives 0x7C, "7C", and 0xFF wraps round to
    // "3A". A character above U+00FF loses its high byte here.
    for (const QChar c : text)
        result += QStringLiteral("%1").arg((c.unicode() + ScrambleByte) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return result;
}

QString UnscrambleSettingText(const QString& text)
{
    QString result;
    // Takes whole pairs only; a single digit left at the end is dropped.
    for (qsizetype k = 0; k + 1 < text.size(); k += 2) {
        bool ok = false;
        int byte = text.mid(k, 2).toInt(&ok, 16);
        // toInt accepts a sign, so "+5" would pass as a number though it is no hex pair. A bad
        // pair counts as byte 0 and still yields one character, U+00C5, so the pairs after it keep
        // their places.
        if (!ok || text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-'))
            byte = 0;
        // The mask brings a negative difference back into 0 to 255: 0x7C gives 0x41, and 0x3A
        // gives -1, which becomes 0xFF.
        result += QChar(static_cast<char16_t>((byte - ScrambleByte) & 0xFF));
    }
    return result;
}

QString ReadScrambledSetting(const QString& stored)
{
    return stored.startsWith(ScrambleMark) ? UnscrambleSettingText(stored.mid(1)) : stored;
}

QString SettingsFileDayCountDateText(double value)
{
    // Floor, not a cast alone, keeps counts before DayZero on the right day: -0.25 is 1899-12-29,
    // while truncation would give 1899-12-30. 36526.75 gives 2000-01-01.
    return DayZero.addDays(static_cast<qint64>(std::floor(value))).toString(QStringLiteral("yyyy-MM-dd"));
}

QString SettingsFileDayCountTimeText(double value)
{
    const double fraction = value - std::floor(value);
    // Rounding to the millisecond stops a fraction stored a hair low from showing the second
    // before: a third of a day is 08:00:00, not 07:59:59. The remainder turns a fraction that
    // rounds up to a full day into 0, midnight.
    const int ms = static_cast<int>(std::lround(fraction * 86400000.0)) % 86400000;
    return QTime(0, 0).addMSecs(ms).toString(QStringLiteral("HH:mm:ss"));
}

bool ParseSettingsFileDayCountDate(const QString& text, double& value)
{
    QDate date;
    // `value` is left untouched on failure; ReadSettingsFileKeys relies on that to keep its
    // default.
    if (!ParseSettingsFileDate(text, date))
        return false;
    value = static_cast<double>(DayZero.daysTo(date));
    return true;
}

bool ParseSettingsFileDayCountTime(const QString& text, double& value)
{
    QTime time;
    if (!ParseSettingsFileTime(text, time))
        return false;
    // Gives the time of day alone, from 0 to just under 1, with no day part: 18:00:00 is 64800000
    // ms, or 0.75.
    value = time.msecsSinceStartOfDay() / 86400000.0;
    return true;
}
