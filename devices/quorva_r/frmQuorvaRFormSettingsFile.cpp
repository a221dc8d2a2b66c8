// The X-series device-settings file: section "Quorva-R", one key per settings field in the
// fields' order, on the framework's key kit.

#include "IniFile.h"
#include "Prompts.h"
#include "QuorvaRFields.h"
#include "cstQuorvaR.h"
#include "frmQuorvaRForm.h"
#include "glbMain.h"
#include "glbQuorvaRFormat.h"
#include "glbQuorvaRWrites.h"
#include "glbSettingsFileKeys.h"
#include "glbSettingsFileValues.h"

#include <QCoreApplication>
#include <QFile>

namespace {

QString Section()
{
    return QString::fromLatin1(cstQuorvaR::SettingsSection);
}

QString Text(const char* text)
{
    return QCoreApplication::translate("cstQuorvaR", text);
}

// A date of 0 stands for no date, which the meter takes as 1 January 2000.
void ApplyDateRule(TQuorvaRSettings& s)
{
    for (double* date : { &s.VoltageEligibility.VoltageEligibilityClearAssignedDate,
             &s.VoltageEligibility.VoltageEligibilityFreezeAssignedDate })
        if (*date == 0.0)
            *date = NoDateValue;
}

// The times and dates as the file holds them: a time to its whole second of the day, a date to
// its day, one no calendar holds as the meter's "no date".
void FileTimesAndDates(const TSettingsFileKeys& keys)
{
    for (const TSettingsFileKey& k : keys) {
        if (const auto* time = std::get_if<TDayCountTime>(&k.Field)) {
            *time->Value = TimeOfValue(*time->Value).msecsSinceStartOfDay() / 1000 / 86400.0;
        } else if (const auto* date = std::get_if<TDayCountDate>(&k.Field)) {
            const QDate d = DateOfValue(*date->Value);
            *date->Value
                = d.isValid() && d.year() >= 1 ? static_cast<double>(QDate(1899, 12, 30).daysTo(d)) : NoDateValue;
        }
    }
}

} // namespace

namespace QuorvaR {

namespace {

// A value a family encoder turns into register units, checked as the builder takes it.
template <class F>
void CheckConvertedFileValue(const TFieldDomain& domain, const QString& key, const QString& value, F convert)
{
    try {
        SettingsField::TakeConverted(domain, value, convert);
    } catch (const ESettingsFieldError& e) {
        RefuseSettingsFileValue(key, value, QString::fromStdString(e.what()));
    }
}

// Every value of the section against its field's domain, before any field changes.
void CheckSettingsFile(const IniFile& ini, const QString& section)
{
    QList<TKeyedDomain> general = GeneralDomains();
    // The address stays the device's: the file's is not taken, so not checked.
    general.removeIf([](const TKeyedDomain& d) { return d.Key == QLatin1String("Address"); });
    for (const QList<TKeyedDomain>* table :
        std::initializer_list<const QList<TKeyedDomain>*> { &general, &DigitalIODomains(), &DemandDomains(),
            &EnergyDomains(), &TouDomains(), &AlarmDomains(), &VoltageEligibilityDomains(), &OtherDomains() })
        CheckSettingsFileSection(ini, section, *table);
    const auto value = [&ini, &section](const QString& key) { return ini.ReadString(section, key, QString()); };
    // Set-points in primary units: the register they fill depends on the meter's ratios, which the
    // builder checks when it sends; here they must be numbers.
    const auto checkNumber = [&value](const QString& key) {
        const QString v = value(key);
        double number = 0;
        if (!v.trimmed().isEmpty() && !TryParseFloatWithUnit(v, number))
            RefuseSettingsFileValue(key, v, QStringLiteral("not a valid number"));
    };
    for (int r = 1; r <= 16; ++r) {
        const QString targetKey = QStringLiteral("AlarmRule%1TargetValue").arg(r);
        checkNumber(targetKey);
        // After the number at most its parameter's own unit.
        const QString target = value(targetKey);
        const int item = ini.ReadInteger(section, QStringLiteral("AlarmRule%1Items").arg(r), -1);
        if (!target.trimmed().isEmpty() && item >= 0 && item < AlarmParameterCount) {
            try {
                CheckAlarmSetpointUnit(item, target);
            } catch (const EConvertError& e) {
                RefuseSettingsFileValue(targetKey, target, QString::fromStdString(e.what()));
            }
        }
        const QString delayKey = QStringLiteral("AlarmRule%1Delay").arg(r);
        const QString delay = value(delayKey);
        if (!delay.trimmed().isEmpty())
            try {
                SettingsField::TakeParsed(AlarmDelayDomain(r), delay, [&delay] { return ParseIntWithUnit(delay); });
            } catch (const ESettingsFieldError& e) {
                RefuseSettingsFileValue(delayKey, delay, QString::fromStdString(e.what()));
            }
    }
    for (const char* key : { "UaEligibleUpperLimit", "UaEligibleLowerLimit", "UbEligibleUpperLimit",
             "UbEligibleLowerLimit", "UcEligibleUpperLimit", "UcEligibleLowerLimit" })
        checkNumber(QLatin1String(key));
    // Flags, times, dates and list positions must read as what they are: none is read as its default.
    TQuorvaRSettings scratch;
    CheckSettingsFileKeys(ini, SettingKeys(scratch, section));
}

} // namespace

TSettingsFileKeys SettingKeys(TQuorvaRSettings& s, const QString& section)
{
    using Rule = TSettingsKeyRule;
    TSettingsFileKeys keys;
    keys.reserve(383);
    TSettingsFileKeyTable t(keys);
    t.Section(section);
    const auto time = [](double& value) { return TDayCountTime { &value }; };
    const auto date = [](double& value) { return TDayCountDate { &value }; };
    // Each group is read by its own Settings page, in the pages' order.
    int group = 0;
    const auto page = [&t, &group] { t.Page(QuorvaRSettingsNodeText(group++)); };

    page();
    TQuorvaRGeneralFields& g = s.General;
    // The device password stays out of the file (a file that holds one gives it); the address
    // stays the device's.
    t.Add("Password", &g.Password, Rule::OnlyIfGiven);
    t.Add("Address", &g.Address, Rule::NotRead);
    t.Add("Baudrate", &g.Baudrate);
    t.Add("VoltageWiring", &g.VoltageWiring);
    t.Add("CurrentWiring", &g.CurrentWiring);
    t.Add("PT1", &g.PT1);
    t.Add("PT2", &g.PT2);
    t.Add("CT1", &g.CT1);
    t.Add("IaDirection", &g.IaDirection);
    t.Add("IbDirection", &g.IbDirection);
    t.Add("IcDirection", &g.IcDirection);
    t.Add("BacklightTime", &g.BacklightTime);

    page();
    TQuorvaRDigitalIOFields& io = s.DigitalIO;
    t.Add("DOType", &io.DOType);
    t.Add("DO1Output", &io.DO1Output);
    t.Add("DO2Output", &io.DO2Output);
    t.Add("DOPulseWidth", &io.DOPulseWidth);
    t.Add("DOPulseConst", &io.DOPulseConst);
    t.Add("ROType", &io.ROType);
    t.Add("RO1Output", &io.RO1Output);
    t.Add("RO1MomentaryOnTime", &io.RO1MomentaryOnTime);
    t.Add("RO2Output", &io.RO2Output);
    t.Add("RO2MomentaryOnTime", &io.RO2MomentaryOnTime);

    page();
    TQuorvaRDemandFields& d = s.Demand;
    t.Add("DemandPeriod", &d.DemandPeriod);
    t.Add("DemandSubperiod", &d.DemandSubperiod);
    t.Add("DemandCalculationMethod", &d.DemandCalculationMethod);
    t.Add("DISyncDemandSelect", &d.DISyncDemandSelect);
    t.Add("DISyncDemandCondition", &d.DISyncDemandCondition);

    page();
    TQuorvaREnergyFields& e = s.Energy;
    t.Add("EnergyMode", &e.EnergyMode);
    t.Add("PowerSCalculationMethod", &e.PowerSCalculationMethod);
    t.Add("EnergyFreezeMode", &e.EnergyFreezeMode);
    t.Add("EnergyFreezeAssignedTime", time(e.EnergyFreezeAssignedTime));
    t.Add("EnabledTOU", &e.EnabledTOU);
    t.Add("TOUMonthlyBalanceMode", &e.TOUMonthlyBalanceMode);
    t.Add("TOUMonthlyBalanceAssignedDay", &e.TOUMonthlyBalanceAssignedDay);
    t.Add("TOUMonthlyBalanceAssignedTime", time(e.TOUMonthlyBalanceAssignedTime));
    t.Add("TOUClearMode", &e.TOUClearMode);
    t.Add("TOUClearAssignedMonth", &e.TOUClearAssignedMonth);
    t.Add("TOUClearAssignedDay", &e.TOUClearAssignedDay);
    t.Add("TOUClearAssignedTime", time(e.TOUClearAssignedTime));

    // TOU seasons: seven fields, then eight sectors of four.
    page();
    for (std::size_t n = 0; n < s.Tou.size(); ++n) {
        TQuorvaRTouSeason& season = s.Tou[n];
        const QString p = QStringLiteral("TOUSeason%1").arg(n + 1);
        t.Add(p + QStringLiteral("Enabled"), &season.Enabled);
        t.Add(p + QStringLiteral("FromMonth"), &season.FromMonth);
        t.Add(p + QStringLiteral("FromDay"), &season.FromDay);
        t.Add(p + QStringLiteral("FromTime"), time(season.FromTime));
        t.Add(p + QStringLiteral("ToMonth"), &season.ToMonth);
        t.Add(p + QStringLiteral("ToDay"), &season.ToDay);
        t.Add(p + QStringLiteral("ToTime"), time(season.ToTime));
        for (std::size_t k = 0; k < season.Sectors.size(); ++k) {
            TQuorvaRTouSector& sector = season.Sectors[k];
            const QString q = p + QStringLiteral("Sector%1").arg(k + 1);
            t.Add(q + QStringLiteral("Enabled"), &sector.Enabled);
            t.Add(q + QStringLiteral("FromTime"), time(sector.FromTime));
            t.Add(q + QStringLiteral("ToTime"), time(sector.ToTime));
            t.Add(q + QStringLiteral("Tariff"), &sector.Tariff);
        }
    }

    // Alarm: two switches, sixteen rules of ten, eight pair links, four waveform triggers.
    page();
    TQuorvaRAlarmFields& a = s.Alarm;
    t.Add("AlarmEnabled", &a.AlarmEnabled);
    t.Add("BacklightFlickerEnabled", &a.BacklightFlickerEnabled);
    for (std::size_t r = 0; r < a.Rules.size(); ++r) {
        TQuorvaRAlarmRule& rule = a.Rules[r];
        const QString p = QStringLiteral("AlarmRule%1").arg(r + 1);
        t.Add(p + QStringLiteral("Enabled"), &rule.Enabled);
        t.Add(p + QStringLiteral("Items"), &rule.Items);
        t.Add(p + QStringLiteral("Operator"), &rule.Operator);
        t.Add(p + QStringLiteral("TargetValue"), &rule.TargetValue);
        t.Add(p + QStringLiteral("Delay"), &rule.Delay);
        t.Add(p + QStringLiteral("ToDO1"), &rule.ToDO1);
        t.Add(p + QStringLiteral("ToDO2"), &rule.ToDO2);
        t.Add(p + QStringLiteral("ToRO1"), &rule.ToRO1);
        t.Add(p + QStringLiteral("ToRO2"), &rule.ToRO2);
        t.Add(p + QStringLiteral("CaptureWaveform"), &rule.CaptureWaveform);
    }
    for (std::size_t k = 0; k < a.RulePairs.size(); ++k)
        t.Add(QStringLiteral("AlarmRule%1And%2").arg(2 * k + 1).arg(2 * k + 2), &a.RulePairs[k]);
    for (std::size_t k = 0; k < a.DITriggerWaveformCapture.size(); ++k)
        t.Add(QStringLiteral("DI%1TriggerWaveformCapture").arg(k + 1), &a.DITriggerWaveformCapture[k]);

    page();
    TQuorvaRVoltageEligibilityFields& v = s.VoltageEligibility;
    for (std::size_t k = 0; k < v.Limits.size(); ++k)
        t.Add(EligibilityLimitKeys[k], &v.Limits[k]);
    t.Add("VoltageEligibilityClearMode", &v.VoltageEligibilityClearMode);
    t.Add("VoltageEligibilityClearAssignedDate", date(v.VoltageEligibilityClearAssignedDate));
    t.Add("VoltageEligibilityClearAssignedTime", time(v.VoltageEligibilityClearAssignedTime));
    t.Add("VoltageEligibilityFreezeMode", &v.VoltageEligibilityFreezeMode);
    t.Add("VoltageEligibilityFreezeAssignedDate", date(v.VoltageEligibilityFreezeAssignedDate));
    t.Add("VoltageEligibilityFreezeAssignedTime", time(v.VoltageEligibilityFreezeAssignedTime));

    page();
    TQuorvaROtherFields& o = s.Other;
    t.Add("MaxMinStatisticMode", &o.MaxMinStatisticMode);
    t.Add("TrendRecordTimeInterval", &o.TrendRecordTimeInterval);
    return keys;
}

void WriteSettingsSection(IniFile& ini, const QString& section, const TQuorvaRSettings& settings)
{
    // The file's own times and dates, of a copy: the fields stay as they are.
    TQuorvaRSettings written = settings;
    const TSettingsFileKeys keys = SettingKeys(written, section);
    FileTimesAndDates(keys);
    WriteSettingsFileKeys(ini, keys);
}

void ReadSettingsSection(const IniFile& ini, const QString& section, TQuorvaRSettings& settings)
{
    CheckSettingsFile(ini, section);
    const TSettingsFileKeys keys = SettingKeys(settings, section);
    // Every time and date comes back as the file holds it, the ones the file lacks included.
    FileTimesAndDates(keys);
    ReadSettingsFileKeys(ini, keys);
    FileTimesAndDates(keys);
    ApplyDateRule(settings);
}

} // namespace QuorvaR

void TFormQuorvaRForm::ExportSettingsFile(const QString& fileName, bool storeFromPage)
{
    if (storeFromPage && DeviceFrame && !PageHeld())
        DeviceFrame->StoreSettingsFromPage();
    ApplyDateRule(Settings);
    IniFile ini(fileName);
    QuorvaR::WriteSettingsSection(ini, Section(), Settings);
    QString refusal;
    if (const bool saved = UpdateCheckedSettingsFile(
            ini, [](const IniFile& written) { QuorvaR::CheckSettingsFile(written, Section()); }, refusal);
        !saved || !refusal.isEmpty()) {
        Prompts::Message(PromptIcon::Error, Text(cstQuorvaR::CaptionError),
            refusal.isEmpty() ? Text(cstQuorvaR::SettingsFileNotWritten).arg(fileName) : refusal);
        return;
    }
}

bool TFormQuorvaRForm::ImportSettingsFile(const QString& fileName)
{
    const IniFile ini(fileName);
    // Another family's file, or no settings file at all: nothing of it may replace the fields.
    if (!ini.SectionExists(Section())) {
        Prompts::Message(
            PromptIcon::Error, Text(cstQuorvaR::CaptionError), Text(cstQuorvaR::ForeignSettingsFile).arg(fileName));
        return false;
    }
    try {
        QuorvaR::ReadSettingsSection(ini, Section(), Settings);
    } catch (const ESettingsFieldError& e) {
        // A value the meter cannot take: nothing of the file is taken.
        Prompts::Message(PromptIcon::Error, Text(cstQuorvaR::CaptionError), QString::fromStdString(e.what()));
        return false;
    }
    Settings.General.Address = PolledAddressText(DeviceAddress);
    if (DeviceFrame)
        DeviceFrame->LoadSettingsToPage();
    return true;
}
