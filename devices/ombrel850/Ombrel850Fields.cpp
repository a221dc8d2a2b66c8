/*
 * Builds the list that ties the keys of the device-settings file to the fields of one
 * TOmbrel850Fields, so that loading and saving can share a single description. Small lambdas form
 * the key names and funnel each key with a pointer to its field through one function into the key
 * table. The pointers lead into the caller's object, so that object has to outlive the list and
 * stay where it is. Calls run in the file's order, and a section call governs the keys added after
 * it.
 */
#include "Ombrel850Fields.h"

#include "glbTouKeys.h"

TSettingsFileKeys Ombrel850SettingKeys(TOmbrel850Fields& f)
{
    using Rule = TSettingsKeyRule;
    // The table fills this list through the reference it is given, so the list is declared first
    // and is what the function returns.
    TSettingsFileKeys keys;
    keys.reserve(1108);
    TSettingsFileKeyTable table(keys, TSettingsFloatForm::Short);
    table.Section(QStringLiteral("Ombrel850"));
    // The address is the device's own, never taken from a file.
    auto add = [&table](const QString& key, auto field, Rule rule = Rule::Plain) {
        // The comparison is exact and overrides whatever rule was passed: "Address" becomes
        // NotRead, while "Address2" keeps its own rule. Shared key lists come through here as
        // well, so the check covers them too.
        table.Add(key, field, key == QLatin1String("Address") ? Rule::NotRead : rule);
    };
    // These three wrappers fix the field type, so binding a check box key to a text field, for
    // example, does not compile. They have no rule parameter: a key that needs a rule other than
    // Plain must call add directly.
    auto text = [&add](const QString& key, QString* field) { add(key, field); };
    auto number = [&add](const QString& key, int* field) { add(key, field); };
    auto flag = [&add](const QString& key, bool* field) { add(key, field); };
    auto numbered = [](const char* stem, int n, const char* tail = "") {
        return QLatin1String(stem) + QString::number(n) + QLatin1String(tail);
    };
    // One key per element of an array: stem n tail, n from 1.
    auto each = [&numbered](auto& array, const char* stem, const char* tail, auto&& addOne) {
        // Array indexes start at 0 and key numbers at 1: DOPulseUser[5] with stem "DO" and tail
        // "PulseUser" becomes "DO6PulseUser". All numbers of one kind are added before the next
        // kind starts.
        for (std::size_t k = 0; k < array.size(); ++k)
            addOne(numbered(stem, static_cast<int>(k + 1), tail), &array[k]);
    };

    // A field that a shared key list names.
    const auto typed = [&add](const QString& key, auto* field) { add(key, field); };

    TOmbrel850GeneralSettings& g = f.GeneralSettings;
    text("Password", &g.Password);
    text("RatingU", &g.RatingU);
    text("Address", &g.Address);
    text("Address2", &g.Address2);
    number("Parity1", &g.Parity1);
    number("Parity2", &g.Parity2);
    text("Baudrate1", &g.Baudrate1);
    text("Baudrate2", &g.Baudrate2);
    each(g.DOPulseUser, "DO", "PulseUser", number);
    text("EnergyPulseConst", &g.EnergyPulseConst);
    text("EnergyPulseWidth", &g.EnergyPulseWidth);
    // Key strings are the file's format and stay exactly as spelled, even if a field is renamed;
    // otherwise values in saved files are no longer found.
    number("DI_TriggerContion", &g.DI_TriggerContion);
    number("DI_Syn_Sourse", &g.DI_Syn_Sourse);
    number("VARPFConvention", &g.VARPFConvention);
    number("QCalcMethod", &g.QCalcMethod);
    number("DemandAlgorithmic", &g.DemandAlgorithmic);
    text("DemandCycle", &g.DemandCycle);
    text("DemandSubCycle", &g.DemandSubCycle);
    text("CycleStartTime", &g.CycleStartTime);
    text("CycleShowTime", &g.CycleShowTime);
    text("PowerDecimal", &g.PowerDecimal);
    text("BackLightTime", &g.BackLightTime);
    number("NetModuleType", &g.NetModuleType);

    TOmbrel850GeneralSettingsSeals& s = f.GeneralSettingsSeals;
    flag("SealsCommParam", &s.SealsCommParam);
    flag("SealsNetParam", &s.SealsNetParam);
    flag("SealsDeviceRunTime", &s.SealsDeviceRunTime);
    flag("SealsDICounters", &s.SealsDICounters);
    flag("SealsClockandTOU", &s.SealsClockandTOU);
    flag("SealsRORelated", &s.SealsRORelated);
    flag("SealsDeviceClock", &s.SealsDeviceClock);

    TOmbrel850UserAndCtSettings& u = f.UserAndCtSettings;
    each(u.UserName, "UserName", "", text);
    each(u.UserCh, "User", "Ch", number);
    each(u.EnableUser, "EnableUser", "", flag);
    number("Phase3Wiring", &u.Phase3Wiring);
    text("CTType", &u.CTType);
    // The numbers start at 101 here, which the one-based helper cannot produce: ChCCT[0] is
    // "Ch101CCT" and ChCCT[17] is "Ch118CCT".
    for (std::size_t k = 0; k < u.ChCCT.size(); ++k)
        text(numbered("Ch", static_cast<int>(101 + k), "CCT"), &u.ChCCT[k]);

    TOmbrel850DigitalIOSettings& d = f.DigitalIOSettings;
    each(d.DIType, "DI", "Type", number);
    each(d.DIPulse, "DI", "Pulse", text);
    each(d.DIdimension, "DI", "dimension", text);
    each(d.DIUnits, "DI", "Units", number);
    text("ROOutPutTime", &d.ROOutPutTime);
    text("ROPulseWidth", &d.ROPulseWidth);
    each(d.ROType, "RO", "Type", number);
    each(d.ROOutMode, "RO", "OutMode", number);
    each(d.EventAlarmCh, "EventAlarmCh", "", flag);
    each(d.EventAlarmOutputRO, "EventAlarmOutputRO_", "", number);

    TOmbrel850AlarmSettings& a = f.AlarmSettings;
    // A TFlagWord is neither text, number nor bool, so it goes to add directly, as TOUEnable does
    // further down.
    add("AlarmEnabled", &a.AlarmEnabled);
    each(a.EnabledAlarmCh, "EnabledAlarmCh", "", flag);
    each(a.AlarmVar, "AlarmVar", "", number);
    each(a.AlarmVarDataType, "AlarmVar", "DataType", text);
    each(a.AlarmCondition, "AlarmCondition", "", number);
    each(a.AlarmOutputRO, "AlarmOutputRO_", "", number);
    each(a.AlarmTarget, "AlarmTarget", "", text);
    each(a.AlarmDelay, "AlarmDelay", "", text);

    ForEachNetModuleKey(f.NetModuleSettings, typed);

    TOmbrel850NetModule2Settings& m = f.NetModule2Settings;
    text("MNet_DeviceDescription", &m.MNet_DeviceDescription);
    number("MNet_Language", &m.MNet_Language);
    // Added directly because the text wrapper would register it as Plain; the SMTP password below
    // does the same.
    add("MNet_Password", &m.MNet_Password, Rule::Scrambled);
    text("MNet_MailFrom", &m.MNet_MailFrom);
    each(m.MNet_MailTo, "MNet_MailTo", "", text);
    text("MNet_MailSubject", &m.MNet_MailSubject);
    text("MNet_MailInterval", &m.MNet_MailInterval);
    text("MNet_MailServer", &m.MNet_MailServer);
    text("MNet_SMTPUserName", &m.MNet_SMTPUserName);
    add("MNet_SMTPUserPassword", &m.MNet_SMTPUserPassword, Rule::Scrambled);
    flag("MNet_Mail_RealTimeMetering", &m.MNet_Mail_RealTimeMetering);
    flag("MNet_Mail_Energy", &m.MNet_Mail_Energy);
    flag("MNet_Mail_Harmonics", &m.MNet_Mail_Harmonics);
    flag("MNet_Mail_Demand", &m.MNet_Mail_Demand);
    flag("MNet_Mail_SystemRecord", &m.MNet_Mail_SystemRecord);
    flag("MNet_Mail_AlarmRecord", &m.MNet_Mail_AlarmRecord);
    flag("MNet_Mail_SOERecord", &m.MNet_Mail_SOERecord);
    flag("MNet_Mail_TOUCurrMonth", &m.MNet_Mail_TOUCurrMonth);
    flag("MNet_Mail_SystemEvent", &m.MNet_Mail_SystemEvent);
    flag("MNet_Mail_AlarmEvent", &m.MNet_Mail_AlarmEvent);
    flag("MNet_Mail_SOEEvent", &m.MNet_Mail_SOEEvent);

    // The log number in the key is one-based and the array zero-based: "Log1_Registers" belongs to
    // DataLogSettings[0].
    for (int log = 1; log <= 3; ++log) {
        TOmbrel850DataLogSettings& l = f.DataLogSettings[static_cast<std::size_t>(log - 1)];
        const QString p = QStringLiteral("Log%1_").arg(log);
        text(p + "Registers", &l.Registers);
        text(p + "Sectors", &l.Sectors);
        text(p + "Interval", &l.Interval);
        text(p + "BytesUsed", &l.BytesUsed);
        text(p + "BytesRemaining", &l.BytesRemaining);
        number(p + "LoggingTimer", &l.LoggingTimer);
        number(p + "TrackBar", &l.TrackBar);
        // Dates and times are both doubles counted in days, so the wrapper type tells the table
        // which one it has: 36526.0 is the date 2000-01-01, and 0.25 as a time is 06:00.
        add(p + "StartDate", TDayCountDate { &l.StartDate });
        add(p + "StartTime", TDayCountTime { &l.StartTime });
        add(p + "EndDate", TDayCountDate { &l.EndDate });
        add(p + "EndTime", TDayCountTime { &l.EndTime });
        flag(p + "ScheduledMode", &l.ScheduledMode);
        text(p + "ScheduledHour", &l.ScheduledHour);
        text(p + "ScheduledMinute", &l.ScheduledMinute);
        text(p + "DataLogSet", &l.DataLogSet);
    }

    TOmbrel850TouSettings& t = f.TouSettings;
    // The trailing dot belongs to the key, though the field name cannot carry it.
    text("YearTimeZoneNo.", &t.YearTimeZoneNo);
    text("TariffNo.", &t.TariffNo);
    text("DailyNo.", &t.DailyNo);
    text("DailyMeterNo.", &t.DailyMeterNo);
    flag("WKMon", &t.WKMon);
    flag("WKTues", &t.WKTues);
    flag("WKWedn", &t.WKWedn);
    flag("WKThur", &t.WKThur);
    flag("WKFri", &t.WKFri);
    flag("WKSat", &t.WKSat);
    flag("WKSun", &t.WKSun);
    text("WeekendNo.", &t.WeekendNo);
    text("SpecialDayNo.", &t.SpecialDayNo);
    text("FaultStatusWord1", &t.FaultStatusWord1);
    text("FaultStatusWord2", &t.FaultStatusWord2);
    text("CurrentTariff", &t.CurrentTariff);
    add("TOUEnable", &t.TOUEnable);
    flag("ResetInitialization", &t.ResetInitialization);
    number("BalanceType", &t.BalanceType);
    text("BalanceDay", &t.BalanceDay);
    text("BalanceHour", &t.BalanceHour);
    each(t.TimeZone, "TimeZone", "", text);
    each(t.OfficialHoliday, "OfficialHoliday", "", text);
    // Two indexes need their own loops: DayTime[0][0] is "DayTime1_1" and DayTime[7][13] is
    // "DayTime8_14", 112 keys in all.
    for (std::size_t day = 0; day < t.DayTime.size(); ++day)
        for (std::size_t k = 0; k < t.DayTime[day].size(); ++k)
            text(QStringLiteral("DayTime%1_%2").arg(day + 1).arg(k + 1), &t.DayTime[day][k]);

    ForEachTouDstKey(f.TouDstSettings, typed);
    ForEachTenYearHolidayKey(f.TouHolidaySettings, typed);

    // Keys added from here on belong to this section, so moving a call across the line would
    // change where its value is stored.
    table.Section(QStringLiteral("Quorva-P5"));
    ForEachHolidayCodeKey(f.HolidayCodes, typed);

    table.Section(QStringLiteral("Ombrel850_PulseInput"), TSettingsKeySource::Program);
    TOmbrel850PulseInputSettings& pi = f.PulseInputSettings;
    each(pi.DI_Name, "DI", "_Name", text);
    each(pi.DI_Category, "DI", "_Category", text);
    each(pi.DI_Unit, "DI", "_Unit", text);
    // The ratios are doubles with a rule of their own, which the one-argument callback of the
    // array helper could not pass on.
    for (std::size_t k = 0; k < pi.DI_Ratio.size(); ++k)
        add(numbered("DI", static_cast<int>(k + 1), "_Ratio"), &pi.DI_Ratio[k], Rule::Ratio);
    return keys;
}
