#include "glbOmbrel850Settings.h"

#include "FormatSettings.h"
#include "IniFile.h"
#include "frmDeviceLogic.h"
#include "glbOmbrel850Domains.h"
#include "glbSettingsField.h"
#include "glbSettingsFileValues.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Ombrel850 {

namespace {

// Added to every byte of a scrambled text (modulo 256).
constexpr int ScrambleByte = 0x3B;
constexpr QChar ScrambleMark = QLatin1Char('`');
constexpr double Year2000 = 36526.0;
const QDate ZeroDate(1899, 12, 30);

QString FloatText(double value)
{
    return QString::number(value, 'g', 15);
}

// A password the file's own load would refuse is not saved. Two hex digits keep one byte, so a
// character above U+00FF would come back as another; and the load takes only what the meter takes.
void CheckPasswords(const QList<TOmbrel850SettingKey>& keys)
{
    const QList<TKeyedDomain> domains = SettingsFilePasswordDomains();
    for (const TOmbrel850SettingKey& key : keys) {
        if (key.Type != TOmbrel850SettingKey::Scrambled)
            continue;
        const auto d
            = std::find_if(domains.begin(), domains.end(), [&key](const TKeyedDomain& k) { return k.Key == key.Key; });
        if (d == domains.end())
            throw std::logic_error("a scrambled setting without a domain: " + key.Key.toStdString());
        const QString& text = *std::get<QString*>(key.Field);
        if (!text.isEmpty())
            SettingsField::TakeText(d->Domain, text);
    }
}

} // namespace

QString ReadPassword(const QString& stored)
{
    return stored.startsWith(ScrambleMark) ? UnscrambleSettingText(stored.mid(1)) : stored;
}

QString ScrambleSettingText(const QString& text)
{
    QString result;
    result.reserve(text.size() * 2);
    for (const QChar c : text)
        result += QStringLiteral("%1").arg((c.unicode() + ScrambleByte) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    return result;
}

QString UnscrambleSettingText(const QString& text)
{
    QString result;
    for (qsizetype k = 0; k + 1 < text.size(); k += 2) {
        bool ok = false;
        int byte = text.mid(k, 2).toInt(&ok, 16);
        if (!ok || text[k] == QLatin1Char('+') || text[k] == QLatin1Char('-'))
            byte = 0;
        result += QChar(static_cast<char16_t>((byte - ScrambleByte) & 0xFF));
    }
    return result;
}

QString SettingsDateText(double value)
{
    return ZeroDate.addDays(static_cast<qint64>(std::floor(value))).toString(QStringLiteral("yyyy-MM-dd"));
}

QString SettingsTimeText(double value)
{
    const double fraction = value - std::floor(value);
    const int ms = static_cast<int>(std::lround(fraction * 86400000.0)) % 86400000;
    return QTime(0, 0).addMSecs(ms).toString(QStringLiteral("HH:mm:ss"));
}

bool ParseSettingsDate(const QString& text, double& value)
{
    QDate date;
    if (!ParseSettingsFileDate(text, date))
        return false;
    value = static_cast<double>(ZeroDate.daysTo(date));
    return true;
}

bool ParseSettingsTime(const QString& text, double& value)
{
    QTime time;
    if (!ParseSettingsFileTime(text, time))
        return false;
    value = time.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

void WriteSettingsFile(IniFile& ini, TOmbrel850Fields& fields)
{
    const QList<TOmbrel850SettingKey> keys = Ombrel850SettingKeys(fields);
    CheckPasswords(keys);
    for (const TOmbrel850SettingKey& key : keys) {
        const QString section = QLatin1String(key.Section);
        switch (key.Type) {
        case TOmbrel850SettingKey::Text:
            ini.WriteString(section, key.Key, *std::get<QString*>(key.Field));
            break;
        case TOmbrel850SettingKey::Scrambled:
            ini.WriteString(section, key.Key, ScrambleMark + ScrambleSettingText(*std::get<QString*>(key.Field)));
            break;
        case TOmbrel850SettingKey::Integer:
            ini.WriteInteger(section, key.Key, *std::get<int*>(key.Field));
            break;
        case TOmbrel850SettingKey::Boolean:
            ini.WriteBool(section, key.Key, *std::get<bool*>(key.Field));
            break;
        case TOmbrel850SettingKey::Float:
            ini.WriteString(section, key.Key, FloatText(*std::get<double*>(key.Field)));
            break;
        case TOmbrel850SettingKey::Date:
            ini.WriteString(section, key.Key, SettingsDateText(*std::get<double*>(key.Field)));
            break;
        case TOmbrel850SettingKey::Time:
            ini.WriteString(section, key.Key, SettingsTimeText(*std::get<double*>(key.Field)));
            break;
        }
    }
}

bool ReadSettingsFile(const IniFile& ini, TOmbrel850Fields& fields, int modelIndex)
{
    if (!ini.SectionExists(QLatin1String(SettingsSection)))
        return false;
    // Every value a write would send is checked before any field changes: a refused file leaves
    // the settings as they were.
    CheckSettingsFileValues(ini, modelIndex);
    const QList<TOmbrel850SettingKey> keys = Ombrel850SettingKeys(fields);
    // Flags, numbers, dates and times must read as what they are: none is read as its default.
    for (const TOmbrel850SettingKey& key : keys) {
        const QString section = QLatin1String(key.Section);
        switch (key.Type) {
        case TOmbrel850SettingKey::Text:
        case TOmbrel850SettingKey::Scrambled:
            break;
        case TOmbrel850SettingKey::Integer:
            CheckSettingsFileInteger(ini, section, key.Key);
            break;
        case TOmbrel850SettingKey::Boolean:
            CheckSettingsFileFlag(ini, section, key.Key);
            break;
        case TOmbrel850SettingKey::Float:
            CheckSettingsFileFloat(ini, section, key.Key);
            break;
        case TOmbrel850SettingKey::Date:
            CheckSettingsFileDate(ini, section, key.Key);
            break;
        case TOmbrel850SettingKey::Time:
            CheckSettingsFileTime(ini, section, key.Key);
            break;
        }
    }
    for (const TOmbrel850SettingKey& key : keys) {
        const QString section = QLatin1String(key.Section);
        // The address is the device's own, never taken from a file.
        if (key.Key == QLatin1String("Address"))
            continue;
        const QString stored = ini.ReadString(section, key.Key, QString());
        switch (key.Type) {
        case TOmbrel850SettingKey::Text:
            *std::get<QString*>(key.Field) = stored;
            break;
        case TOmbrel850SettingKey::Scrambled:
            *std::get<QString*>(key.Field) = ReadPassword(stored);
            break;
        case TOmbrel850SettingKey::Integer:
            *std::get<int*>(key.Field) = ini.ReadInteger(section, key.Key, 0);
            break;
        case TOmbrel850SettingKey::Boolean:
            *std::get<bool*>(key.Field) = ini.ReadBool(section, key.Key, false);
            break;
        case TOmbrel850SettingKey::Float: {
            double value = 1.0;
            ParseSettingsFileFloat(stored, value);
            *std::get<double*>(key.Field) = value;
            break;
        }
        case TOmbrel850SettingKey::Date: {
            double value = Year2000;
            ParseSettingsDate(stored, value);
            *std::get<double*>(key.Field) = value;
            break;
        }
        case TOmbrel850SettingKey::Time: {
            double value = 0.0;
            ParseSettingsTime(stored, value);
            *std::get<double*>(key.Field) = value;
            break;
        }
        }
    }
    PadNetModuleAddresses(fields.NetModuleSettings);
    return true;
}

QList<TPulseInputColumn> PulseInputColumnsOf(const TOmbrel850Fields& fields)
{
    const TOmbrel850PulseInputSettings& p = fields.PulseInputSettings;
    QList<TPulseInputColumn> columns;
    for (std::size_t k = 0; k < p.DI_Name.size(); ++k) {
        TPulseInputColumn column;
        column.Name = fields.DigitalIOSettings.DIType[k] != 0 ? p.DI_Name[k] : QString();
        column.Category = p.DI_Category[k];
        column.Ratio = FloatText(p.DI_Ratio[k]);
        column.Unit = p.DI_Unit[k];
        columns.append(column);
    }
    return columns;
}

} // namespace Ombrel850
