#include "glbQuorvaPSettingsFile.h"

#include "IniFile.h"
#include "glbHolidayCodes.h"
#include "glbMain.h"
#include "glbQuorvaPFormat.h"
#include "glbQuorvaPTou.h"
#include "glbQuorvaPWrites.h"
#include "glbSettingsFileValues.h"
#include "glbTouText.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace QuorvaP {

namespace {

// The old form's keys, in its order.
const char* const OldFormKeys[] = { "Password", "Address", "Baudrate", "VoltageWiring", "CurrentWiring", "PT1", "PT2",
    "CT1", "CT2", "PowerQCalculationMethod", "BacklightTime", "DemandWndInterval", "DO1Type", "DO2Type", "DO1Output",
    "DO2Output", "DOPulseWidth", "DOPulseConst", "DO1AlarmItems", "DO1AlarmOperator", "DO1AlarmSetpoint",
    "DO2AlarmItems", "DO2AlarmOperator", "DO2AlarmSetpoint", "DOAlarmDelay", "Baudrate2" };

// The keys of a form, each with its section, in the file's order.
TSettingsFileKeys FormKeys(TQuorvaPFields& fields, TSettingsFileForm form)
{
    if (form != TSettingsFileForm::Old)
        return QuorvaPSettingKeys(fields, form == TSettingsFileForm::New3);
    const TSettingsFileKeys all = QuorvaPSettingKeys(fields);
    TSettingsFileKeys keys;
    for (const char* name : OldFormKeys) {
        const auto it = std::find_if(
            all.begin(), all.end(), [name](const TSettingsFileKey& k) { return k.Key == QLatin1String(name); });
        if (it != all.end()) {
            keys.append(*it);
            keys.last().Section = SettingsFileSection(form);
        }
    }
    return keys;
}

} // namespace

TSettingsFileForm SettingsFileForm(const QString& firmware, int modelIndex)
{
    if (!FirmwareFrom(firmware, "2.01") && modelIndex != 2 && modelIndex != 3)
        return TSettingsFileForm::Old;
    return FirmwareFrom(firmware, "3.01") ? TSettingsFileForm::New3 : TSettingsFileForm::New;
}

QString SettingsFileSection(TSettingsFileForm form)
{
    return form == TSettingsFileForm::Old ? QStringLiteral("Quorva-P") : QStringLiteral("Quorva-P5");
}

void WriteSettingsFile(IniFile& ini, TQuorvaPFields& fields, TSettingsFileForm form)
{
    WriteSettingsFileKeys(ini, FormKeys(fields, form));
}

bool ReadSettingsFile(const IniFile& ini, TQuorvaPFields& fields, TSettingsFileForm form)
{
    TSettingsFileKeys keys;
    if (ini.SectionExists(SettingsFileSection(form))) {
        keys = FormKeys(fields, form);
    } else {
        // The device's own file written under the other form (a meter identified as another
        // firmware since): the keys both forms share are taken from it, the rest stays.
        const TSettingsFileForm other
            = form == TSettingsFileForm::Old ? TSettingsFileForm::New : TSettingsFileForm::Old;
        if (!ini.SectionExists(SettingsFileSection(other)))
            return false;
        keys = FormKeys(fields, TSettingsFileForm::Old);
        for (TSettingsFileKey& key : keys)
            key.Section = SettingsFileSection(other);
        form = TSettingsFileForm::Old;
    }
    ReadSettingsFileKeys(ini, keys);
    if (form != TSettingsFileForm::Old) {
        // Loading lost the leading blanks the masked address edits keep.
        PadNetModuleAddresses(fields.NetModuleSettings);
    }
    return true;
}

void CheckSettingsFile(const IniFile& ini, const QString& firmware, int modelIndex, int currentInputType)
{
    for (const TSettingsFileForm form : { TSettingsFileForm::Old, TSettingsFileForm::New }) {
        const QString section = SettingsFileSection(form);
        if (!ini.SectionExists(section))
            continue;
        const auto value = [&](const QString& key) { return ini.ReadString(section, key, QString()); };
        CheckNetModuleAddressFile(ini, section);
        const auto item = [&](const char* key) { return ini.ReadInteger(section, QLatin1String(key), 0); };
        QList<TKeyedDomain> plain = GeneralDomains(firmware, modelIndex, currentInputType)
            + DigitalIODomains(firmware, modelIndex, { item("DO1AlarmItems"), item("DO2AlarmItems") })
            + NetModulePortDomains()
            // The longer SMTP password of the newer module: the write checks the meter's own.
            + NetModule2Domains(true) + TouDomains() + HolidayDomains();
        // The address is the device's own, never taken from a file.
        plain.removeIf([](const TKeyedDomain& k) { return k.Key == QLatin1String("Address"); });
        // Keys their builders take through a converter: checked by the same converter, and taken off
        // the plain ones (in one pass: the list holds a thousand keys).
        plain.removeIf([&](const TKeyedDomain& k) {
            const QString& key = k.Key;
            const QString text = value(key);
            if (text.trimmed().isEmpty())
                return false;
            if (k.Domain.Kind == TFieldDomain::EKind::List
                || (k.Domain.Kind == TFieldDomain::EKind::Whole && k.Domain.Min < 0)) {
                // (The index fields that also take -1, nothing chosen, for the meter's 0 or R.)
                // An item index as the reader takes it (hexadecimal forms too); an unreadable one is
                // refused, never read as the first item.
                SettingsField::CheckFileValue(k.Domain, key, text, [&ini, &section, &key] {
                    constexpr int Unreadable = std::numeric_limits<int>::min();
                    return static_cast<std::int64_t>(ini.ReadInteger(section, key, Unreadable));
                });
                return true;
            }
            if (key.endsWith(QLatin1String("AlarmSetpoint"))) {
                // In its item's domain. A set point the ratios scale is in primary units: only its
                // sign is known without them, its size is checked with the ratios it is sent with.
                const int code = item(key.startsWith(QLatin1String("DO1")) ? "DO1AlarmItems" : "DO2AlarmItems");
                SettingsField::CheckFileValue(k.Domain, key, text, [&firmware, code, &text]() -> std::int64_t {
                    if (AlarmSetpointForm(firmware, code).Scaled)
                        return ParseFloatWithUnit(text) < 0 ? -1 : 0;
                    TQuorvaPFormatInputs in;
                    in.Firmware = firmware;
                    return ParseAlarmValue(in, code, text);
                });
                return true;
            }
            return false;
        });
        CheckSettingsFileSection(ini, section, plain);
        TouText::CheckFileEntries(ini, section, TouDomains() + HolidayDomains());
        // The holiday-code rules, as the Quorva K's and the Ombrel 850's are checked.
        if (section == QLatin1String(HolidayCodeSection))
            CheckHolidayCodeFile(ini);
        // Flags and numbers must read as what they are: none is read as its default.
        TQuorvaPFields scratch;
        CheckSettingsFileKeys(
            ini, FormKeys(scratch, form == TSettingsFileForm::Old ? TSettingsFileForm::Old : TSettingsFileForm::New3));
    }
}

} // namespace QuorvaP
