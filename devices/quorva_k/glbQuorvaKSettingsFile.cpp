/*
 * Maps the fields of a meter's settings to the keys of an ini file and moves values between the
 * two. QuorvaKSettingsFileKeys builds one list of section, key, field pointer and rule by calling
 * the Add helpers in file order, and the writer and the reader both walk that list. Reading runs
 * in a fixed order: look for a known section, check the file's values, fill the fields through the
 * pointers, then rebuild the item lists that are derived from texts. The check must come before
 * the fill, because the pointers lead straight into the caller's fields.
 */
#include "glbQuorvaKSettingsFile.h"

#include "IniFile.h"
#include "glbFieldNone.h"
#include "glbHolidayCodes.h"
#include "glbQuorvaKAlarms.h"
#include "glbQuorvaKCustomRead.h"
#include "glbQuorvaKDataLog.h"
#include "glbQuorvaKIOModules.h"
#include "glbQuorvaKNetModule.h"
#include "glbQuorvaKTou.h"
#include "glbQuorvaKWrites.h"
#include "glbSettingsFileValues.h"

namespace {

using Rule = TSettingsKeyRule;
using TKeyTable = TSettingsFileKeyTable;

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

// The order of the Add calls is the order of the keys in the file. Each braced list holds pointers
// of one type, set by its first std::pair, so neighbours in the file that differ in type sit in
// separate lists or calls. A new field goes where its key belongs in the file, not where its type
// would fit.
void AddGeneral(TKeyTable& t, TQuorvaKGeneralSettings& g)
{
    t.Add("Password", &g.Password, Rule::NeverStored);
    // An import does not take the address from the file. The key still matters:
    // ReadQuorvaKSettingsFile tests for its presence to tell whether the file was written for this
    // model.
    t.Add("Address", &g.Address, Rule::NotRead);
    t.Add("Baudrate", &g.Baudrate);
    for (auto [key, field] : { std::pair { "Parity1", &g.Parity1 }, { "Parity2", &g.Parity2 },
             { "VoltageWiring", &g.VoltageWiring }, { "CurrentWiring", &g.CurrentWiring } })
        t.Add(S(key), field);
    t.Add("PT1", &g.PT1, Rule::Decimal);
    t.Add("PT2", &g.PT2, Rule::Decimal);
    for (auto [key, field] : { std::pair { "CT1", &g.CT1 }, { "CT2", &g.CT2 }, { "DOPulseConstP", &g.DOPulseConstP },
             { "DOPulseConstQ", &g.DOPulseConstQ }, { "BacklightTime", &g.BacklightTime },
             { "DemandPeriod", &g.DemandPeriod } })
        t.Add(S(key), field);
    for (auto [key, field] : { std::pair { "DemandCalculationMethod", &g.DemandCalculationMethod },
             { "IaDirection", &g.IaDirection }, { "IbDirection", &g.IbDirection }, { "IcDirection", &g.IcDirection },
             { "VARPFConvention", &g.VARPFConvention }, { "EnergyMode", &g.EnergyMode },
             { "PowerQCalculationMethod", &g.PowerQCalculationMethod }, { "EnergyReadingType", &g.EnergyReadingType },
             { "ModuleSOEEnabled", &g.ModuleSOEEnabled }, { "RTReadingFlag", &g.RTReadingFlag } })
        t.Add(S(key), field);
    t.Add("Baudrate2", &g.Baudrate2);
    t.Add("Address2", &g.Address2);
    t.Add("Protocol", &g.Protocol);
    t.Add("Protocol2", &g.Protocol2);
    for (auto [key, field] : { std::pair { "SealsCommCh1", &g.SealsCommCh1 }, { "SealsCommCh2", &g.SealsCommCh2 },
             { "SealsDeviceRunTime", &g.SealsDeviceRunTime }, { "SealsDICounters", &g.SealsDICounters },
             { "SealsClockandTOU", &g.SealsClockandTOU } })
        t.Add(S(key), field);
    t.Add("DemandAlgorithmic", &g.DemandAlgorithmic);
    t.Add("DemandSubCycle", &g.DemandSubCycle);
    t.Add("LoadPercentage", &g.LoadPercentage);
    t.Add("RatedLoadWatt", &g.RatedLoadWatt);
    t.Add("CT41", &g.CT41);
    t.Add("CT42", &g.CT42);
    t.Add("INValueType", &g.INValueType);
    t.Add("BidiEnergyEnabled", &g.BidiEnergyEnabled);
    for (auto [key, field] : { std::pair { "BidiEnergySwitching", &g.BidiEnergySwitching },
             { "BidiEnergyDirection", &g.BidiEnergyDirection }, { "BidiEnergyEnergy1", &g.BidiEnergyEnergy1 },
             { "BidiEnergyEnergy2", &g.BidiEnergyEnergy2 }, { "BidiEnergyEnergy3", &g.BidiEnergyEnergy3 } })
        t.Add(S(key), field);
}

void AddRelays(TKeyTable& t, const QString& p, TQuorvaKRelayOutputs& r)
{
    t.Add(p + "_ROType", &r.ROType);
    t.Add(p + "_ROOutput", &r.ROOutput);
    t.Add(p + "_ROMomentaryOnTime", &r.ROMomentaryOnTime);
}

// Adds DI1 to DIcount and then the pulse constant, so `types` must hold at least `count` elements.
// With the prefix "M21" and a count of 4 the keys run from "M21_DI1Type" to "M21_DI4Type".
void AddDITypes(TKeyTable& t, const QString& p, int* types, int count, QString& pulseConst)
{
    for (int k = 0; k < count; ++k)
        t.Add(QStringLiteral("%1_DI%2Type").arg(p).arg(k + 1), &types[k]);
    t.Add(p + "_DIPulseConst", &pulseConst);
}

void AddIOModules(TKeyTable& t, TQuorvaKIOModuleSettings& io)
{
    for (int s = 0; s < 2; ++s) {
        TQuorvaKIOModuleSet& set = io.Sets[static_cast<std::size_t>(s)];
        // The first digit of the prefix is the module kind (1 for A, 2 for B, 3 for C) and the
        // second is the set. For s = 1 the three prefixes are "M12", "M22" and "M32".
        const QString a = QStringLiteral("M1%1").arg(s + 1);
        const QString b = QStringLiteral("M2%1").arg(s + 1);
        const QString c = QStringLiteral("M3%1").arg(s + 1);
        AddDITypes(t, a, set.A.DIType.data(), 6, set.A.DIPulseConst);
        AddRelays(t, a, set.A);
        AddDITypes(t, b, set.B.DIType.data(), 4, set.B.DIPulseConst);
        t.Add(b + "_DOType", &set.B.DOType);
        t.Add(b + "_DOPulseWidth", &set.B.DOPulseWidth);
        t.Add(b + "_DO1Output", &set.B.DO1Output);
        t.Add(b + "_DO2Output", &set.B.DO2Output);
        t.Add(b + "_AOType", &set.B.AOType);
        for (int o = 0; o < 2; ++o)
            t.Add(QStringLiteral("%1_AO%2Object").arg(b).arg(o + 1), &set.B.AO[static_cast<std::size_t>(o)].Object);
        for (int o = 0; o < 2; ++o)
            t.Add(QStringLiteral("%1_AO%2Slope").arg(b).arg(o + 1), &set.B.AO[static_cast<std::size_t>(o)].Slope);
        // The input points of both outputs come before the output points: "M21_AO1InputPoint1" to
        // 4, "M21_AO2InputPoint1" to 4, then "M21_AO1OutputPoint1" and on, 2 * 2 * 4 = 16 keys for
        // each set.
        for (const char* kind : { "Input", "Output" })
            for (int o = 0; o < 2; ++o)
                for (int p = 0; p < 4; ++p) {
                    TQuorvaKAnalogOutput& ao = set.B.AO[static_cast<std::size_t>(o)];
                    // `points` has to be a reference: the table keeps the addresses of its
                    // elements, and those of a local copy would dangle. QLatin1String compares
                    // characters, where a comparison of the two literals as pointers would not be
                    // reliable.
                    auto& points = QLatin1String(kind) == QLatin1String("Input") ? ao.InputPoint : ao.OutputPoint;
                    t.Add(QStringLiteral("%1_AO%2%3Point%4").arg(b).arg(o + 1).arg(QLatin1String(kind)).arg(p + 1),
                        &points[static_cast<std::size_t>(p)], Rule::Decimal);
                }
        AddDITypes(t, c, set.C.DIType.data(), 4, set.C.DIPulseConst);
        AddRelays(t, c, set.C);
        t.Add(c + "_AIType", &set.C.AIType);
    }
    AddRelays(t, QStringLiteral("MT"), io.MT);
}

void AddAlarms(TKeyTable& t, TQuorvaKAlarmSettings& a)
{
    t.Add("AlarmEnabled", &a.AlarmEnabled);
    t.Add("BacklightFlickerEnabled", &a.BacklightFlickerEnabled);
    // Keys count the rules from 1, the array from 0. CheckValues builds the "AlarmRule%1Items" and
    // "AlarmRule%1TargetValue" names again, so a renamed key has to change there too.
    for (int k = 0; k < QuorvaKAlarmRuleCount; ++k) {
        TQuorvaKAlarmRule& r = a.Rules[static_cast<std::size_t>(k)];
        const QString p = QStringLiteral("AlarmRule%1").arg(k + 1);
        t.Add(p + "Enabled", &r.Enabled);
        t.Add(p + "Items", &r.Items);
        t.Add(p + "Operator", &r.Operator);
        t.Add(p + "TargetValue", &r.TargetValue, Rule::Decimal);
        t.Add(p + "Delay", &r.Delay);
        for (int d = 0; d < 4; ++d)
            t.Add(p + QStringLiteral("ToDO%1").arg(d + 1), &r.ToDO[static_cast<std::size_t>(d)]);
        t.Add(p + "ToRO", &r.ToRO);
    }
    // One flag joins each pair of neighbouring rules, so there are half as many flags as rules: j
    // = 0 gives "AlarmRule1And2" and j = 1 gives "AlarmRule3And4". No flag joins rules 2 and 3.
    for (int j = 0; j < QuorvaKAlarmRuleCount / 2; ++j)
        t.Add(QStringLiteral("AlarmRule%1And%2").arg(2 * j + 1).arg(2 * j + 2), &a.And[static_cast<std::size_t>(j)]);
}

// Shared by the two network modules, whose address keys differ in the prefix alone. CheckValues
// names the same prefixes, "MNet_" and "MBACnet_", to have the addresses checked before they are
// loaded.
void AddAddresses(
    TKeyTable& t, const QString& p, QString& ip, QString& mask, QString& gateway, QString& dns1, QString& dns2)
{
    for (auto [key, field] : { std::pair { "IPAddr", &ip }, { "SubnetMask", &mask }, { "Gateway", &gateway },
             { "DNS1", &dns1 }, { "DNS2", &dns2 } })
        t.Add(p + QLatin1String(key), field, Rule::PaddedAddress);
}

void AddModules(TKeyTable& t, TQuorvaKFields& f)
{
    TQuorvaKNetModuleSettings& n = f.NetModuleSettings;
    t.Add("MNet_AutoIP", &n.MNet_AutoIP);
    AddAddresses(
        t, QStringLiteral("MNet_"), n.MNet_IPAddr, n.MNet_SubnetMask, n.MNet_Gateway, n.MNet_DNS1, n.MNet_DNS2);
    t.Add("MNet_ModbusPort", &n.MNet_ModbusPort);
    t.Add("MNet_WebPort", &n.MNet_WebPort);

    TQuorvaKNetModule2Settings& m = f.NetModule2Settings;
    t.Add("MNet2_DeviceDescription", &m.DeviceDescription);
    t.Add("MNet2_Language", &m.Language);
    for (auto [key, field] : { std::pair { "MNet2_Password", &m.Password }, { "MNet2_MailFrom", &m.MailFrom },
             { "MNet2_MailTo1", &m.MailTo1 }, { "MNet2_MailTo2", &m.MailTo2 }, { "MNet2_MailTo3", &m.MailTo3 },
             { "MNet2_MailSubject", &m.MailSubject }, { "MNet2_MailInterval", &m.MailInterval },
             { "MNet2_MailServer", &m.MailServer }, { "MNet2_SMTPUserName", &m.SMTPUserName },
             { "MNet2_SMTPUserPassword", &m.SMTPUserPassword } })
        t.Add(S(key), field);
    // Entry k names the flag MailContents[k], so the names must stay in the order of that array. A
    // larger QuorvaKMailContentCount would still compile and leave null entries at the end; a
    // smaller one would not compile.
    static const char* const MailKeys[QuorvaKMailContentCount] = { "RealTimeMetering", "Energy", "Harmonics",
        "Sequence", "MaxandMin", "AlarmRecord", "SOERecord", "TOUCurrMonth", "AlarmEvent", "SOEEvent", "TOUBillEvent" };
    for (int k = 0; k < QuorvaKMailContentCount; ++k)
        t.Add(QStringLiteral("MNet2_Mail_") + QLatin1String(MailKeys[k]), &m.MailContents[static_cast<std::size_t>(k)]);

    TQuorvaKBACnetModuleSettings& b = f.BACnetModuleSettings;
    t.Add("MBACnet_AutoIP", &b.AutoIP);
    AddAddresses(t, QStringLiteral("MBACnet_"), b.IPAddr, b.SubnetMask, b.Gateway, b.DNS1, b.DNS2);
    for (auto [key, field] : { std::pair { "MBACnet_BACnetPort", &b.BACnetPort }, { "MBACnet_NodeAddr", &b.NodeAddr },
             { "MBACnet_Baudrate", &b.Baudrate }, { "MBACnet_MaxInfoFrames", &b.MaxInfoFrames } })
        t.Add(S(key), field);

    TQuorvaKWirelessTempSettings& w = f.WirelessTempSettings;
    t.Add("WTUpdateInterval", &w.WTUpdateInterval);
    t.Add("WTAlarmUpdateInterval", &w.WTAlarmUpdateInterval);
    t.Add("WTAlarmTemp", &w.WTAlarmTemp);
}

void AddLogs(TKeyTable& t, TQuorvaKFields& f)
{
    TQuorvaKCustomReadSettings& c = f.CustomReadSettings;
    t.Add("CustomRead_BytesUsed", &c.BytesUsed);
    t.Add("CustomRead_BytesRemaining", &c.BytesRemaining);
    t.Add("CustomRead_DataSet", &c.DataSet);
    for (int n = 0; n < QuorvaKDataLogCount; ++n) {
        TQuorvaKDataLogSettings& l = f.DataLogSettings[static_cast<std::size_t>(n)];
        const QString p = QStringLiteral("Log%1_").arg(n + 1);
        for (auto [key, field] : { std::pair { "Registers", &l.Registers }, { "Sectors", &l.Sectors },
                 { "Interval", &l.Interval }, { "BytesUsed", &l.BytesUsed }, { "BytesRemaining", &l.BytesRemaining } })
            t.Add(p + QLatin1String(key), field);
        t.Add(p + "LoggingTimer", &l.LoggingTimer);
        t.Add(p + "TrackBar", &l.TrackBar);
        t.Add(p + "StartDate", &l.StartDate);
        t.Add(p + "StartTime", &l.StartTime);
        t.Add(p + "EndDate", &l.EndDate);
        t.Add(p + "EndTime", &l.EndTime);
        t.Add(p + "ScheduledMode", &l.ScheduledMode);
        t.Add(p + "ScheduledHour", &l.ScheduledHour);
        t.Add(p + "ScheduledMinute", &l.ScheduledMinute);
        // Stored as text. The matching list in DataLogItems has no key and is rebuilt from this
        // text after a load.
        t.Add(p + "DataLogSet", &l.DataLogSet);
    }
}

void AddWaveform(TKeyTable& t, TQuorvaKWaveformSettings& w)
{
    // Trigger k takes its name from pulse input k, so the id list must hold at least
    // QuorvaKWaveTriggerCount entries and the triggers must follow its order.
    for (int k = 0; k < QuorvaKWaveTriggerCount; ++k)
        t.Add(QStringLiteral("DI%1Wave").arg(QLatin1String(QuorvaKPulseInputIds()[static_cast<std::size_t>(k)])),
            &w.DIWave[static_cast<std::size_t>(k)]);
    t.Add("RatedUWave", &w.RatedUWave);
    t.Add("RatedIWave", &w.RatedIWave, Rule::Decimal);
    t.Add("VSagEnabled", &w.VSagEnabled);
    t.Add("VSagLevel", &w.VSagLevel);
    t.Add("VSagHalfcycle", &w.VSagHalfcycle);
    t.Add("VSwellEnabled", &w.VSwellEnabled);
    t.Add("VSwellValue", &w.VSwellValue);
    t.Add("OverCurrentEnabled", &w.OverCurrentEnabled);
    t.Add("OverCurrentValue", &w.OverCurrentValue);
    t.Add("WaveSamplingType", &w.WaveSamplingType);
}

void AddInputs(TKeyTable& t, TQuorvaKFields& f)
{
    // Each key runs over every input before the next key begins.
    t.Section(S(QuorvaKPulseInputSection), TSettingsKeySource::Program);
    // A pointer to member lets one loop serve fields of different types. The two-argument arg()
    // puts in both texts at once, so a percent sign in the first cannot be taken for a place mark.
    const auto pulse = [&](const char* suffix, auto member, Rule rule = Rule::Plain) {
        for (std::size_t k = 0; k < f.PulseInputSettings.size(); ++k)
            t.Add(QStringLiteral("DI%1_%2").arg(QLatin1String(QuorvaKPulseInputIds()[k]), QLatin1String(suffix)),
                &(f.PulseInputSettings[k].*member), rule);
    };
    pulse("Name", &TQuorvaKPulseInput::Name);
    pulse("Category", &TQuorvaKPulseInput::Category);
    pulse("Unit", &TQuorvaKPulseInput::Unit);
    pulse("Ratio", &TQuorvaKPulseInput::Ratio, Rule::Ratio);
    t.Section(S(QuorvaKAnalogInputSection), TSettingsKeySource::Program);
    const auto analog = [&](const char* suffix, auto member, Rule rule = Rule::Plain) {
        for (std::size_t k = 0; k < f.AnalogInputSettings.size(); ++k)
            t.Add(QStringLiteral("AI%1_%2").arg(QLatin1String(QuorvaKAnalogInputIds()[k]), QLatin1String(suffix)),
                &(f.AnalogInputSettings[k].*member), rule);
    };
    analog("Name", &TQuorvaKAnalogInput::Name);
    analog("Category", &TQuorvaKAnalogInput::Category);
    analog("Unit", &TQuorvaKAnalogInput::Unit);
    analog("Ratio", &TQuorvaKAnalogInput::Ratio, Rule::Ratio);
    analog("Offset", &TQuorvaKAnalogInput::Offset);
}

// Every value a write builder takes checked against its field's domain before anything of the
// file is taken: ESettingsFieldError names the key and the value. An empty value is left to the
// builders. The TOU groups are checked first, by their own domains.
void CheckValues(
    const IniFile& ini, TSettingsFileKeys keys, int modelIndex, const QString& firmware, int currentInputType)
{
    CheckQuorvaKTouSettingsFile(ini);
    // `keys` is a copy, so the caller's list still holds the TOU and holiday-code keys and they
    // are loaded later. They leave this copy because the call above has checked them and the
    // domains below are not made for them.
    keys.removeIf([](const TSettingsFileKey& k) {
        return k.Section == S(QuorvaKTSection) || k.Section == QLatin1String(HolidayCodeSection);
    });
    for (const char* prefix : { "MNet_", "MBACnet_" })
        CheckNetModuleAddressFile(ini, QuorvaKMainSection(modelIndex), QLatin1String(prefix));
    // The rated voltage's range follows the wiring the file sends with it.
    const QString section = QuorvaKMainSection(modelIndex);
    const int wiring = ini.ReadInteger(section, QStringLiteral("VoltageWiring"), -1);
    const QList<TKeyedDomain> domains = QuorvaKSettingsFileDomains(modelIndex, firmware, currentInputType, wiring);
    // A channel the meter held without a type (its own file's) goes with its set point as a raw word.
    for (int rule = 1; rule <= QuorvaKAlarmRuleCount; ++rule) {
        const QString items = QStringLiteral("AlarmRule%1Items").arg(rule);
        bool whole = false;
        // toInt sets `whole` to false for an empty text or one such as "12x"; the rule is then
        // skipped here and left to the checks below.
        const int type = ini.ReadString(section, items, QString()).trimmed().toInt(&whole);
        if (!whole || !QuorvaKAlarmTypeHeld(type))
            continue;
        const QString target = QStringLiteral("AlarmRule%1TargetValue").arg(rule);
        SettingsField::CheckFileValue(
            QuorvaKAlarmRawSetpointDomain(rule), target, ini.ReadString(section, target, QString()));
    }
    CheckSettingsFileKeyDomains(ini, keys, domains);
    // Flags, numbers, dates and times must read as what they are: none is read as its default.
    CheckSettingsFileKeys(ini, keys);
}

} // namespace

// Builds the table in two passes. The first collects the domains of every layout, so that a key
// written for another firmware still finds an entry; the second narrows the numbers to the ranges
// of the given firmware.
QList<TKeyedDomain> QuorvaKSettingsFileDomains(
    int modelIndex, const QString& firmware, int currentInputType, int voltageWiring)
{
    // The file does not say which firmware it was written for: every field of every layout, each
    // list in its widest domain (the newest firmware offers every alarm type), the builders
    // checking the meter's own. A number takes the range the meter's own page shows.
    QList<TKeyedDomain> d = QuorvaKGeneralDomains(modelIndex, QString(), currentInputType);
    d += QuorvaKIOModuleDomains(0, QString());
    d += QuorvaKIOModuleDomains(1, QString());
    d += QuorvaKAlarmDomains(QStringLiteral("A.01"));
    const QList<TKeyedDomain> own = QuorvaKGeneralDomains(modelIndex, firmware, currentInputType)
        + QuorvaKIOModuleDomains(0, firmware) + QuorvaKIOModuleDomains(1, firmware) + QuorvaKAlarmDomains(firmware);
    for (TKeyedDomain& k : d) {
        // Lists, and domains that name their values, stay wide, so an item this firmware lacks is
        // not refused here but left to the write builders.
        if (k.Domain.Kind == TFieldDomain::EKind::List || !k.Domain.Values.isEmpty())
            continue;
        // A key without a counterpart in `own` keeps its wide range. The loop has no break, so if
        // a key occurred twice in `own` the later entry would count.
        for (const TKeyedDomain& o : own)
            if (o.Key == k.Key)
                k.Domain = o.Domain;
    }
    // The second channel's address, where the meter's page has one (the builder refuses it as
    // "Invalid device address" with the channel named).
    if (FirmwareFrom(firmware, "3.01"))
        d.append({ QStringLiteral("Address2"),
            FieldDomain::OrNotSet(FieldDomain::Whole(QStringLiteral("Address (Channel 2)"), 1, 247)) });
    // The SMTP password's length is the firmware's: a longer one is refused here, not first at send.
    d += QuorvaKNetModuleDomains(firmware.isEmpty() || QuorvaKLongMailForm(firmware));
    d += QuorvaKWirelessTempDomains();
    d += QuorvaKCustomReadDomains();
    // The bar position has the same upper bound for each log, 3 * 255 = 765, rather than one that
    // grows with the log number.
    for (int log = 0; log < QuorvaKDataLogCount; ++log) {
        d += QuorvaKDataLogDomains(log);
        // Where the page's sector bar stands (no builder sends it): the log's sectors and those of
        // the logs before it on the bar.
        d.append({ QStringLiteral("Log%1_TrackBar").arg(log + 1),
            FieldDomain::Whole(QStringLiteral("Data Log %1 Sectors").arg(log + 1), 0, 3 * 255) });
    }
    d += QuorvaKWaveformDomains(voltageWiring);
    return d;
}

// Index 0 alone picks "QuorvaK"; any other value, a negative one included, gives "QuorvaKD".
QString QuorvaKMainSection(int modelIndex)
{
    return S(modelIndex == 0 ? QuorvaKSection : QuorvaKDSection);
}

// The list holds raw pointers into `fields`, so it must not be used after they are gone. A Section
// call applies to the keys added after it, and some helpers make such calls themselves, so the
// order of the calls below decides both the section of a key and its place in the file.
TSettingsFileKeys QuorvaKSettingsFileKeys(TQuorvaKFields& fields, int modelIndex)
{
    TSettingsFileKeys keys;
    keys.reserve(1200);
    TKeyTable t(keys);
    t.Section(QuorvaKMainSection(modelIndex));
    AddGeneral(t, fields.GeneralSettings);
    AddIOModules(t, fields.IOModuleSettings);
    AddAlarms(t, fields.AlarmSettings);
    AddModules(t, fields);
    // For models other than index 0 this is the section already in use, so their data logs follow
    // the first groups in it. For index 0 it starts a second section.
    t.Section(S(QuorvaKDSection));
    AddLogs(t, fields);
    AddQuorvaKTouFileKeys(t, fields);
    // Needed because AddQuorvaKTouFileKeys leaves the holiday-code section current; without this
    // line the waveform keys would land there.
    t.Section(S(QuorvaKVSection));
    AddWaveform(t, fields.WaveformSettings);
    AddInputs(t, fields);
    return keys;
}

void WriteQuorvaKSettingsFile(IniFile& ini, const TQuorvaKFields& fields, int modelIndex)
{
    // The table's pointers are only read here.
    WriteSettingsFileKeys(ini, QuorvaKSettingsFileKeys(const_cast<TQuorvaKFields&>(fields), modelIndex));
}

TQuorvaKImport ReadQuorvaKSettingsFile(
    const IniFile& ini, TQuorvaKFields& fields, int modelIndex, const QString& firmware)
{
    bool family = false;
    // One section of the family is enough. The holiday-code section is not in the list, so a file
    // holding that section alone is refused.
    for (const char* section : { QuorvaKSection, QuorvaKDSection, QuorvaKTSection, QuorvaKVSection,
             QuorvaKPulseInputSection, QuorvaKAnalogInputSection })
        family = family || ini.SectionExists(S(section));
    if (!family)
        return TQuorvaKImport::Refused;
    const TSettingsFileKeys keys = QuorvaKSettingsFileKeys(fields, modelIndex);
    // Throws before the first field is set. Run after ReadSettingsFileKeys, it would leave the
    // caller with values from a refused file.
    CheckValues(ini, keys, modelIndex, firmware, fields.CurrentInputType);
    // A copy, not a reference: the load below overwrites GeneralSettings, and
    // QuorvaKKeepDemandWord needs the state from before it beside the new one.
    const TQuorvaKGeneralSettings before = fields.GeneralSettings;
    ReadSettingsFileKeys(ini, keys);
    QuorvaKKeepDemandWord(fields.GeneralSettings, before);
    // The item lists have no keys of their own, so they are made from the loaded texts. Done
    // before the load, this would parse the previous texts.
    for (int n = 0; n < QuorvaKDataLogCount; ++n)
        fields.DataLogItems[static_cast<std::size_t>(n)]
            = TextToItemList(fields.DataLogSettings[static_cast<std::size_t>(n)].DataLogSet);
    fields.CustomReadItems = TextToItemList(fields.CustomReadSettings.DataSet);
    // "QuorvaKD" also holds the data logs of a Quorva K file: the General group tells the model.
    return ini.ValueExists(QuorvaKMainSection(modelIndex), QStringLiteral("Address")) ? TQuorvaKImport::Loaded
                                                                                      : TQuorvaKImport::OtherModel;
}
