#include "glbOmbrel850Settings.h"

#include "DeviceLogging.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "glbOmbrel850Domains.h"
#include "glbSettingsField.h"
#include "glbSettingsFileValues.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Ombrel850 {

namespace {

QString FloatText(double value)
{
    return QString::number(value, 'g', 15);
}

// A password the file's own load would refuse is not saved. Two hex digits keep one byte, so a
// character above U+00FF would come back as another; and the load takes only what the meter takes.
void CheckPasswords(const TSettingsFileKeys& keys)
{
    const QList<TKeyedDomain> domains = SettingsFilePasswordDomains();
    for (const TSettingsFileKey& key : keys) {
        if (key.Rule != TSettingsKeyRule::Scrambled)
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

void WriteSettingsFile(IniFile& ini, TOmbrel850Fields& fields)
{
    const TSettingsFileKeys keys = Ombrel850SettingKeys(fields);
    CheckPasswords(keys);
    WriteSettingsFileKeys(ini, keys);
}

bool ReadSettingsFile(const IniFile& ini, TOmbrel850Fields& fields, int modelIndex)
{
    if (!ini.SectionExists(QLatin1String(SettingsSection)))
        return false;
    // Every value a write would send is checked before any field changes: a refused file leaves
    // the settings as they were.
    CheckSettingsFileValues(ini, modelIndex);
    const TSettingsFileKeys keys = Ombrel850SettingKeys(fields);
    // Flags, numbers, dates and times must read as what they are: none is read as its default.
    CheckSettingsFileKeys(ini, keys);
    ReadSettingsFileKeys(ini, keys);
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
