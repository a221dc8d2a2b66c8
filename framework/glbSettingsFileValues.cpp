#include "glbSettingsFileValues.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "glbSettingsField.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// The file's own form: the neutral settings ("yyyy-mm-dd", "hh:nn:ss", ".").
const FormatSettings& FileForm()
{
    static const FormatSettings Neutral;
    return Neutral;
}

} // namespace

QString SettingsFileFloatText(double value)
{
    return FileForm().FloatToStr(value);
}

QString SettingsFileDateText(const QDate& value)
{
    return FileForm().DateToStr(value);
}

QString SettingsFileTimeText(const QTime& value)
{
    return FileForm().TimeToStr(value);
}

bool ParseSettingsFileFloat(const QString& text, double& value)
{
    double read = 0;
    const QString trimmed = text.trimmed();
    // Floats are written without thousands separators, so a "," can only be a decimal comma.
    if (!FileForm().TryStrToFloat(trimmed, read) && !FormatSettings::Current().TryStrToFloat(trimmed, read)
        && !FileForm().TryStrToFloat(QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')), read))
        return false;
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

bool ParseSettingsFileDate(const QString& text, QDate& value)
{
    QDate read;
    if (!FileForm().TryStrToDate(text.trimmed(), read) && !FormatSettings::Current().TryStrToDate(text.trimmed(), read))
        return false;
    value = read;
    return true;
}

bool ParseSettingsFileTime(const QString& text, QTime& value)
{
    QTime read;
    if (!FileForm().TryStrToTime(text.trimmed(), read) && !FormatSettings::Current().TryStrToTime(text.trimmed(), read))
        return false;
    value = read;
    return true;
}

void RefuseSettingsFileValue(const QString& key, const QString& value, const QString& why)
{
    throw ESettingsFieldError(
        key, QStringLiteral("The settings file's value %1=%2 is refused: %3").arg(key, value, why));
}

namespace {

// The value of `key` when the file gives one; `read` says whether it reads as its kind.
template <class F>
void CheckReadable(const IniFile& ini, const QString& section, const QString& key, const char* why, F read)
{
    const QString value = ini.ReadString(section, key, QString());
    if (!value.trimmed().isEmpty() && !read(value))
        RefuseSettingsFileValue(key, value, QLatin1String(why));
}

bool ReadsAsInteger(const IniFile& ini, const QString& section, const QString& key)
{
    // The reader's own rule (decimal or hexadecimal, 32 bits): a value it cannot read gives back
    // whichever default it is handed.
    constexpr int Low = std::numeric_limits<int>::min();
    constexpr int High = std::numeric_limits<int>::max();
    return ini.ReadInteger(section, key, Low) != Low || ini.ReadInteger(section, key, High) != High;
}

} // namespace

void CheckSettingsFileFlag(const IniFile& ini, const QString& section, const QString& key)
{
    // Written as "1" and "0"; any whole number reads, non-zero being true.
    CheckReadable(
        ini, section, key, "not a flag (1 or 0)", [&](const QString&) { return ReadsAsInteger(ini, section, key); });
}

void CheckSettingsFileFlagWord(const IniFile& ini, const QString& section, const QString& key)
{
    CheckReadable(ini, section, key, "not a flag's word (0 to 65535)", [&](const QString&) {
        if (!ReadsAsInteger(ini, section, key))
            return false;
        const int word = ini.ReadInteger(section, key, 0);
        return word >= 0 && word <= 0xFFFF;
    });
}

void CheckSettingsFileInteger(const IniFile& ini, const QString& section, const QString& key)
{
    CheckReadable(
        ini, section, key, "not a whole number", [&](const QString&) { return ReadsAsInteger(ini, section, key); });
}

void CheckSettingsFileTime(const IniFile& ini, const QString& section, const QString& key)
{
    CheckReadable(ini, section, key, "not a valid time (hh:mm:ss)", [](const QString& value) {
        QTime time;
        return ParseSettingsFileTime(value, time);
    });
}

void CheckSettingsFileDate(const IniFile& ini, const QString& section, const QString& key)
{
    CheckReadable(ini, section, key, "not a valid date (yyyy-mm-dd)", [](const QString& value) {
        QDate date;
        return ParseSettingsFileDate(value, date);
    });
}

void CheckSettingsFileFloat(const IniFile& ini, const QString& section, const QString& key)
{
    CheckReadable(ini, section, key, "not a valid number", [](const QString& value) {
        double number = 0;
        return ParseSettingsFileFloat(value, number);
    });
}

void CheckSettingsFileSection(const IniFile& ini, const QString& section, const QList<TKeyedDomain>& domains)
{
    for (const TKeyedDomain& field : domains) {
        const QString value = ini.ReadString(section, field.Key, QString());
        if (!value.trimmed().isEmpty())
            SettingsField::CheckFileValue(field.Domain, field.Key, value);
    }
}

bool UpdateSettingsFile(IniFile& ini)
{
    QStringList lines = ini.ToText().split(QStringLiteral("\r\n"));
    QStringList out;
    bool inSection = false;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && inSection)
            out << QString();
        inSection = inSection || line.startsWith(QLatin1Char('['));
        out << line;
    }
    if (inSection)
        out << QString();
    // The last empty line needs a line end of its own to be kept.
    ini.SetText(out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Device-settings files carry module passwords: readable by their owner alone from the first byte.
    return ini.UpdateFile(IniFile::OwnerOnly);
}

namespace {

// The section of `ini` that holds the key a refusal names (an entry's part "TimeZone1#Month" is
// the key "TimeZone1"), or an empty text.
QString SectionOfKey(const IniFile& ini, const QString& field, QString& key)
{
    key = field.section(QLatin1Char('#'), 0, 0);
    if (key.isEmpty())
        return {};
    for (const QString& section : ini.ReadSections())
        if (ini.ValueExists(section, key))
            return section;
    return {};
}

} // namespace

bool UpdateCheckedSettingsFile(IniFile& ini, const std::function<void(const IniFile&)>& check, QString& refusal)
{
    refusal.clear();
    // What the file on disk holds now: a doubtful key keeps it.
    const IniFile before(ini.FileName());
    IniFile checked;
    checked.SetText(ini.ToText());
    QStringList kept;
    QStringList leftOut;
    while (true) {
        try {
            check(checked);
            break;
        } catch (const ESettingsFieldError& e) {
            QString key;
            const QString section = SectionOfKey(checked, e.Field, key);
            if (section.isEmpty()) {
                // A refusal no key of the file stands for: nothing is saved over what the file holds.
                refusal = QStringLiteral("Nothing was saved to '%1': %2")
                              .arg(ini.FileName(), QString::fromStdString(e.what()));
                return false;
            }
            // One doubtful key never costs the rest of the file: it is kept as the file held it, or
            // left out where the file held none, and the message says which.
            checked.DeleteKey(section, key);
            if (before.ValueExists(section, key)) {
                kept << QString::fromStdString(e.what());
                ini.WriteString(section, key, before.ReadString(section, key, QString()));
            } else {
                leftOut << QString::fromStdString(e.what());
                ini.DeleteKey(section, key);
            }
        }
    }
    QStringList parts;
    if (!kept.isEmpty())
        parts << QStringLiteral("these values were kept as the file held them:\n%1").arg(kept.join(QLatin1Char('\n')));
    if (!leftOut.isEmpty())
        // An import of a file that lacks a key leaves its setting as it is (ReadSettingsFileKeys).
        parts << QStringLiteral("these values were left out of the file, which held none of them (an import "
                                "leaves those settings as they are: the meter's words are kept):\n%1")
                     .arg(leftOut.join(QLatin1Char('\n')));
    if (!parts.isEmpty())
        refusal = QStringLiteral("'%1' was saved, but %2").arg(ini.FileName(), parts.join(QStringLiteral("\nand ")));
    if (UpdateSettingsFile(ini))
        return true;
    refusal.clear();
    return false;
}

QString PolledAddressText(std::uint8_t polledAddress)
{
    return QString::number(polledAddress);
}
