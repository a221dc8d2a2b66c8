/*
 * Gives the Quorva P settings three kinds of lookup: a digital input's type by channel number, the
 * mail contents that a firmware generation offers, and the settings-file keys bound to the fields
 * that hold their values. The key list is built in one pass over the groups of a TQuorvaPFields,
 * and the firmware generation decides whether the firmware 3 general settings take part. The
 * functions keep no changing state of their own; they work on the object or the fields they are
 * given.
 */
#include "QuorvaPFields.h"

#include "glbTouKeys.h"

// Channels count from 0, so channel 2 reads DI3Type. Every number outside 0 to 2, a negative one
// included, reads DI4Type; a caller looping over channels has to keep to 0 to 3 itself.
int TQuorvaPOutputSettings::DIType(int channel) const
{
    switch (channel) {
    case 0:
        return DI1Type;
    case 1:
        return DI2Type;
    case 2:
        return DI3Type;
    default:
        return DI4Type;
    }
}

// Uses the same channel mapping as DIType, so a value set for a channel is read back for that
// channel. The two switches must change together. The type is stored as given, without a range
// check.
void TQuorvaPOutputSettings::SetDIType(int channel, int type)
{
    switch (channel) {
    case 0:
        DI1Type = type;
        break;
    case 1:
        DI2Type = type;
        break;
    case 2:
        DI3Type = type;
        break;
    default:
        DI4Type = type;
        break;
    }
}

// Each entry pairs a pointer to a settings member with its number, so a caller can go through the
// contents of any TQuorvaPNetModule2Settings object without naming the fields.
std::span<const TQuorvaPMailContent> QuorvaPMailContents(bool firmware3)
{
    using N = TQuorvaPNetModule2Settings;
    // The returned span only refers to the array, which therefore has to be static: a local one
    // would be gone once the function returns.
    static const TQuorvaPMailContent Contents3[]
        = { { &N::MNet_Mail_RealTimeMetering, 15 }, { &N::MNet_Mail_Energy, 14 }, { &N::MNet_Mail_Harmonics, 13 },
              { &N::MNet_Mail_Sequence, 12 }, { &N::MNet_Mail_MaxandMin, 11 }, { &N::MNet_Mail_AlarmRecord, 10 },
              { &N::MNet_Mail_SOERecord, 9 }, { &N::MNet_Mail_PQRecord, 8 }, { &N::MNet_Mail_AlarmEvent, 2 },
              { &N::MNet_Mail_SOEEvent, 1 }, { &N::MNet_Mail_PQEvent, 0 } };
    // The numbers are not shared between the generations, so an entry must be used with the table
    // it came from: MNet_Mail_MaxandMin is 12 here but 11 for firmware 3, MNet_Mail_SOERecord 11
    // against 9, and MNet_Mail_SOEEvent 0 against 1. Number 12 belongs to MNet_Mail_Sequence
    // there.
    static const TQuorvaPMailContent Contents2[]
        = { { &N::MNet_Mail_RealTimeMetering, 15 }, { &N::MNet_Mail_Energy, 14 }, { &N::MNet_Mail_Harmonics, 13 },
              { &N::MNet_Mail_MaxandMin, 12 }, { &N::MNet_Mail_SOERecord, 11 }, { &N::MNet_Mail_SOEEvent, 0 } };
    if (firmware3)
        return Contents3;
    return Contents2;
}

// Binds each key to the address of a field inside `f`, so the same list of names serves whichever
// settings object is passed in. The key texts are what ties a file to the fields: renaming a field
// is harmless, while changing a key text loses the match with files that already use it.
TSettingsFileKeys QuorvaPSettingKeys(TQuorvaPFields& f, bool firmware3)
{
    TSettingsFileKeys keys;
    // The table fills `keys` as entries are added; the table itself is only a helper and ends with
    // this function.
    TSettingsFileKeyTable table(keys, TSettingsFloatForm::Short);
    table.Section(QStringLiteral("Quorva-P5"));
    // Captured by reference in `add`, so each later assignment switches the following calls on or
    // off, including those made through a copy of the lambda.
    bool skip = false;
    // The address is the device's own, set where the device is added.
    auto add = [&table, &skip](const QString& key, auto* field) {
        // The key is compared as a whole, so only "Address" gets NotRead; "Address2" further down
        // is Plain.
        if (!skip)
            table.Add(
                key, field, key == QLatin1String("Address") ? TSettingsKeyRule::NotRead : TSettingsKeyRule::Plain);
    };
    // Builds keys with a number counted from 1: numbered("TimeZone", 1) gives "TimeZone1", which
    // goes with TimeZone[0].
    auto numbered = [](const char* stem, int n) { return QLatin1String(stem) + QString::number(n); };

    TQuorvaPGeneralSettings& g = f.GeneralSettings;
    add("Password", &g.Password);
    add("Address", &g.Address);
    add("Baudrate", &g.Baudrate);
    add("Parity", &g.Parity);
    add("VoltageWiring", &g.VoltageWiring);
    add("CurrentWiring", &g.CurrentWiring);
    add("PT1", &g.PT1);
    add("PT2", &g.PT2);
    add("CT1", &g.CT1);
    add("CT2", &g.CT2);
    add("PowerQCalculationMethod", &g.PowerQCalculationMethod);
    add("BacklightTime", &g.BacklightTime);
    add("DemandWndInterval", &g.DemandWndInterval);
    add("VARPF", &g.VARPF);

    TQuorvaPGeneralSettings3& g3 = f.GeneralSettings3;
    // Below firmware 3 the whole group down to ROOutput is left out of the list, so its fields are
    // not bound to any key.
    skip = !firmware3;
    add("CT41", &g3.CT41);
    add("CT42", &g3.CT42);
    add("IaDirection", &g3.IaDirection);
    add("IbDirection", &g3.IbDirection);
    add("IcDirection", &g3.IcDirection);
    add("INValueType", &g3.INValueType);
    add("EnergyReadingType", &g3.EnergyReadingType);
    add("SealsCommCh1", &g3.SealsCommCh1);
    add("SealsCommCh2", &g3.SealsCommCh2);
    add("SealsDeviceRunTime", &g3.SealsDeviceRunTime);
    add("SealsDICounters", &g3.SealsDICounters);
    add("SealsClockandTOU", &g3.SealsClockandTOU);
    add("DemandType", &g3.DemandType);
    add("DemandSubCycle", &g3.DemandSubCycle);
    add("WiringCheckEnabled", &g3.WiringCheckEnabled);
    add("WiringCheckPF", &g3.WiringCheckPF);
    add("WiringCheckLoadType", &g3.WiringCheckLoadType);
    add("Address2", &g3.Address2);
    add("RatedU", &g3.RatedU);
    add("RatedI", &g3.RatedI);
    add("SAGLevel", &g3.SAGLevel);
    add("SAGHalfcycle", &g3.SAGHalfcycle);
    add("VFailLevel", &g3.VFailLevel);
    add("OverILevel", &g3.OverILevel);
    add("ROOutput", &g3.ROOutput);

    TQuorvaPOutputSettings& o = f.OutputSettings;
    // Has to be cleared before the next group; otherwise, below firmware 3, every later key that
    // goes through `add` would be dropped too.
    skip = false;
    add("DO1Type", &o.DO1Type);
    add("DO2Type", &o.DO2Type);
    add("DO1Output", &o.DO1Output);
    add("DO2Output", &o.DO2Output);
    add("DOPulseWidth", &o.DOPulseWidth);
    add("DOPulseConst", &o.DOPulseConst);
    add("DO1AlarmItems", &o.DO1AlarmItems);
    add("DO1AlarmOperator", &o.DO1AlarmOperator);
    add("DO1AlarmSetpoint", &o.DO1AlarmSetpoint);
    add("DO2AlarmItems", &o.DO2AlarmItems);
    add("DO2AlarmOperator", &o.DO2AlarmOperator);
    add("DO2AlarmSetpoint", &o.DO2AlarmSetpoint);
    add("DOAlarmDelay", &o.DOAlarmDelay);
    add("AlarmBacklight", &o.AlarmBacklight);
    add("Baudrate2", &o.Baudrate2);
    add("Parity2", &o.Parity2);
    add("DI1Type", &o.DI1Type);
    add("DI2Type", &o.DI2Type);
    add("DI3Type", &o.DI3Type);
    add("DI4Type", &o.DI4Type);
    add("DIPulseConst", &o.DIPulseConst);

    // `add` is passed on as the callback, which works for fields of different types because it
    // takes a pointer to any type.
    ForEachNetModuleKey(f.NetModuleSettings, add);

    TQuorvaPNetModule2Settings& n2 = f.NetModule2Settings;
    add("MNet_DeviceDescription", &n2.MNet_DeviceDescription);
    add("MNet_Language", &n2.MNet_Language);
    add("MNet_Password", &n2.MNet_Password);
    add("MNet_MailFrom", &n2.MNet_MailFrom);
    add("MNet_MailTo1", &n2.MNet_MailTo1);
    add("MNet_MailTo2", &n2.MNet_MailTo2);
    add("MNet_MailTo3", &n2.MNet_MailTo3);
    add("MNet_MailSubject", &n2.MNet_MailSubject);
    add("MNet_MailInterval", &n2.MNet_MailInterval);
    add("MNet_MailServer", &n2.MNet_MailServer);
    add("MNet_SMTPUserName", &n2.MNet_SMTPUserName);
    add("MNet_SMTPUserPassword", &n2.MNet_SMTPUserPassword);
    // The mail content keys are added for both firmware generations, including those that only the
    // firmware 3 table of QuorvaPMailContents lists, such as MNet_Mail_Sequence.
    add("MNet_Mail_RealTimeMetering", &n2.MNet_Mail_RealTimeMetering);
    add("MNet_Mail_Energy", &n2.MNet_Mail_Energy);
    add("MNet_Mail_Harmonics", &n2.MNet_Mail_Harmonics);
    add("MNet_Mail_Sequence", &n2.MNet_Mail_Sequence);
    add("MNet_Mail_MaxandMin", &n2.MNet_Mail_MaxandMin);
    add("MNet_Mail_AlarmRecord", &n2.MNet_Mail_AlarmRecord);
    add("MNet_Mail_SOERecord", &n2.MNet_Mail_SOERecord);
    add("MNet_Mail_PQRecord", &n2.MNet_Mail_PQRecord);
    add("MNet_Mail_AlarmEvent", &n2.MNet_Mail_AlarmEvent);
    add("MNet_Mail_SOEEvent", &n2.MNet_Mail_SOEEvent);
    add("MNet_Mail_PQEvent", &n2.MNet_Mail_PQEvent);

    TQuorvaPTouSettings& t = f.TouSettings;
    // The full stop at the end is part of the key text, here and in the other "No." keys, though
    // the field names have none.
    add("YearTimeZoneNo.", &t.YearTimeZoneNo);
    add("TariffNo.", &t.TariffNo);
    add("DailyNo.", &t.DailyNo);
    add("DailyMeterNo.", &t.DailyMeterNo);
    add("Weekend", &t.Weekend);
    add("WeekendNo.", &t.WeekendNo);
    add("SpecialDayNo.", &t.SpecialDayNo);
    add("TOUEnable", &t.TOUEnable);
    add("ResetInitialization", &t.ResetInitialization);
    add("BalanceType", &t.BalanceType);
    add("BalanceTime", &t.BalanceTime);
    for (int k = 1; k <= 12; ++k)
        add(numbered("TimeZone", k), &t.TimeZone[static_cast<std::size_t>(k - 1)]);
    for (int k = 1; k <= 30; ++k)
        add(numbered("OfficialHoliday", k), &t.OfficialHoliday[static_cast<std::size_t>(k - 1)]);
    // Gives 14 x 14 = 196 keys, the first number changing slowest: "DayTime2_3" goes with
    // DayTime[1][2].
    for (int s = 1; s <= 14; ++s)
        for (int k = 1; k <= 14; ++k)
            add(QStringLiteral("DayTime%1_%2").arg(s).arg(k),
                &t.DayTime[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(k - 1)]);

    ForEachTouDstKey(f.TouDstSettings, add);
    ForEachTenYearHolidayKey(f.TouHolidaySettings, add);
    ForEachHolidayCodeKey(f.HolidayCodes, add);

    TQuorvaPPulseInputSettings& p = f.PulseInputSettings;
    // The pulse input keys go under a section and a key source of their own, so they must stay
    // behind all the keys of the first section.
    table.Section(QStringLiteral("QuorvaP5_PulseInput"), TSettingsKeySource::Program);
    // Separate loops keep the keys grouped by property: the four names come first, then the four
    // categories, units and ratios.
    for (int k = 0; k < 4; ++k)
        add(QStringLiteral("DI%1_Name").arg(k + 1), &p.Name[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 4; ++k)
        add(QStringLiteral("DI%1_Category").arg(k + 1), &p.Category[static_cast<std::size_t>(k)]);
    for (int k = 0; k < 4; ++k)
        add(QStringLiteral("DI%1_Unit").arg(k + 1), &p.Unit[static_cast<std::size_t>(k)]);
    // Goes to the table directly, because `add` can give a key only the NotRead or Plain rule, and
    // the ratios need the Ratio rule.
    for (int k = 0; k < 4; ++k)
        table.Add(
            QStringLiteral("DI%1_Ratio").arg(k + 1), &p.Ratio[static_cast<std::size_t>(k)], TSettingsKeyRule::Ratio);
    return keys;
}
