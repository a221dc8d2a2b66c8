/*
 * Tests that the Quorva K request builders and the settings file refuse values outside their
 * domains. A case method of QuorvaKCases joins a page's keyed domains with setters that write into
 * one shared Fields object, a reset to baseline values, and a build step that converts the fields
 * and makes the requests. The first two tests hand these cases to CheckBuilder or CheckFile; the
 * third puts single bad values into the fields and compares the refusal word for word. Domain
 * tables are picked when a case is made, while builds and file reads look at Model and Firmware
 * when they run, so both must be set before a case is asked for and left alone while it is in use.
 */
#include "SettingsDomainFixture.h"
#include "glbQuorvaKAlarms.h"
#include "glbQuorvaKCustomRead.h"
#include "glbQuorvaKDataLog.h"
#include "glbQuorvaKIOModules.h"
#include "glbQuorvaKNetModule.h"
#include "glbQuorvaKSettingsFile.h"
#include "glbQuorvaKTou.h"
#include "glbQuorvaKWrites.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// ---- Quorva K ----

using TSetter = std::function<void(const QString&)>;

// The returned setter keeps a reference, so the field must outlive it. The text is stored
// unchanged, which lets malformed numbers such as "12.7" reach the converter exactly as given.
TSetter Text(QString& field)
{
    return [&field](const QString& v) { field = v; };
}

// The returned setter writes through a reference, so the field must outlive it. Negative whole
// numbers pass straight through: "-1" is stored as -1, whereas "2.5" fails to parse and is stored
// as 65536, one more than a 16-bit register can hold.
TSetter Index(int& field)
{
    // An index field holds no fraction: one stands for a value past every register (a held list
    // takes any word its register holds).
    return [&field](const QString& v) {
        // toInt returns 0 on failure, and 0 is also an ordinary first item. Without the flag a
        // text that is no whole number would look like a valid choice and the builder would have
        // nothing to refuse.
        bool ok = false;
        const int index = v.toInt(&ok);
        field = ok ? index : 0x10000;
    };
}

// Without the keys the file never takes in (the address, the password).
QList<TKeyedDomain> Without(QList<TKeyedDomain> fields, const QStringList& keys)
{
    // The list was taken by value, so the caller's table keeps its entries. Keys must match in
    // full here; a prefix is not enough.
    fields.removeIf([&keys](const TKeyedDomain& f) { return keys.contains(f.Key); });
    return fields;
}

// The fields of one builder of a table shared by several.
QList<TKeyedDomain> Prefixed(QList<TKeyedDomain> fields, const char* prefix)
{
    // The underscore in the prefix matters: "MNet_" does not match "MNet2_Language", so the first
    // two network pages stay apart although their names begin alike.
    fields.removeIf([prefix](const TKeyedDomain& f) { return !f.Key.startsWith(QLatin1String(prefix)); });
    return fields;
}

// Builds with its requests in Built, or returns the refusal with nothing built.
template <class F> QString Built(QStringList& built, F build)
{
    // The list is shared by the cases of one QuorvaKCases object, so requests left by an earlier
    // build are dropped first. An exception of another type passes through to the test with the
    // list already empty.
    built.clear();
    try {
        built = build();
        // An empty text means the build was accepted. QuorvaKFaultsStayMended relies on this when
        // it joins the results of several builds into one string.
        return {};
    } catch (const ESettingsFieldError& e) {
        built.clear();
        return QString::fromStdString(e.what());
    }
}

// Owns the fields, the request list and the meter identity that its cases work on. The cases hold
// this pointer and references into Fields, so the object must stay in place and alive while they
// are used. Because they share one set of fields, running one case's reset or setter changes what
// the others would build.
struct QuorvaKCases {
    TQuorvaKFields Fields;
    // Result of the latest build by whichever case ran last. Each case carries the address of this
    // list, so its contents have to be looked at before another case builds.
    QStringList Requests;
    // Picks the General layout together with Firmware, and is also passed to the settings file's
    // writer and reader.
    int Model = 0;
    QString Firmware = QStringLiteral("A.01");

    // Puts the fields into a baseline from which one value at a time can be made wrong. The fault
    // test expects exactly one refusal per row, so the General, Alarm, Waveform and first Data Log
    // builders have to accept this baseline for the models and firmware listed there. Members not
    // named here keep the defaults of a new TQuorvaKFields.
    void Reset()
    {
        // Assigning over the existing object leaves Fields and its members at the same addresses,
        // which the references held by the setters depend on. It also wipes whatever an earlier
        // case or fault row changed.
        Fields = TQuorvaKFields();
        TQuorvaKGeneralSettings& g = Fields.GeneralSettings;
        g.Password = "0";
        g.Address = "1";
        g.Address2 = "2";
        g.Baudrate = "9600";
        g.Baudrate2 = "9600";
        g.PT1 = "400";
        g.PT2 = "100";
        // The loop runs over pointers because a braced list of the strings themselves would hold
        // copies, and the assignment would not reach the settings.
        for (QString* number : { &g.CT1, &g.CT2, &g.CT41, &g.CT42, &g.DOPulseConstP, &g.DOPulseConstQ, &g.BacklightTime,
                 &g.DemandPeriod, &g.DemandSubCycle, &g.RatedLoadWatt })
            *number = "5";
        TQuorvaKWirelessTempSettings& t = Fields.WirelessTempSettings;
        t.WTUpdateInterval = "5";
        t.WTAlarmUpdateInterval = "5";
        t.WTAlarmTemp = "-20";
        TQuorvaKWaveformSettings& w = Fields.WaveformSettings;
        for (QString* number : { &w.RatedUWave, &w.VSagLevel, &w.VSagHalfcycle, &w.VSwellValue, &w.OverCurrentValue })
            *number = "100";
        w.RatedIWave = "5";
        // Both the A, B and C modules of a set and, below, the MT module need their pulse and
        // on-time numbers filled, since a default-constructed text field would otherwise be left
        // as it is.
        for (TQuorvaKIOModuleSet& set : Fields.IOModuleSettings.Sets) {
            for (QString* number : { &set.A.DIPulseConst, &set.A.ROMomentaryOnTime, &set.B.DIPulseConst,
                     &set.B.DOPulseWidth, &set.C.DIPulseConst, &set.C.ROMomentaryOnTime })
                *number = "100";
            for (TQuorvaKAnalogOutput& ao : set.B.AO) {
                ao.InputPoint.fill("0");
                ao.OutputPoint.fill("0");
            }
        }
        Fields.IOModuleSettings.MT.ROMomentaryOnTime = "100";
        for (TQuorvaKDataLogSettings& l : Fields.DataLogSettings) {
            l.Registers = "4";
            l.Sectors = "2";
            l.Interval = "15";
            // The scheduled start: its hour and minute are written too.
            l.ScheduledMode = true;
            l.ScheduledHour = "6";
            l.ScheduledMinute = "30";
        }
        Fields.CustomReadSettings.BytesUsed = "0";
        TQuorvaKTouSettings& tou = Fields.TouSettings;
        for (QString* number : { &tou.YearTimeZoneNo, &tou.DailyMeterNo, &tou.DailyNo, &tou.TariffNo, &tou.Weekend,
                 &tou.WeekendNo, &tou.SpecialDayNo })
            *number = "1";
        tou.BalanceTime = "01 00:00:00";
        tou.TimeZone.fill("01-01 01");
        tou.ZoneWeekSetting.fill("1");
        tou.OfficialHoliday.fill("01-01 01");
        for (auto& schedule : tou.DayTime)
            schedule.fill("00:00 01");
        TQuorvaKTouHolidaySettings& h = Fields.TouHolidaySettings;
        h.HolidayStartYear = "2024";
        h.HolidayEndYear = "2025";
        for (auto& year : h.Hiliday)
            year.fill("01-01 01");
        h.YearSettings.fill("2024");
        h.HolidayNum.fill("1");
        Fields.HolidayCodes.ActualDate.fill("01/01/2024");
        TQuorvaKTouDstSettings& dst = Fields.TouDstSettings;
        for (QString* number : { &dst.DSTStartDay1, &dst.DSTStartHour1, &dst.EditDSTStartMinute1, &dst.DSTStartAjTime1,
                 &dst.DSTEndDay1, &dst.DSTEndHour1, &dst.DSTEndMinute1, &dst.DSTEndAjTime1, &dst.DSTStartHour2,
                 &dst.DSTStartMinute2, &dst.DSTStartAjTime2, &dst.DSTEndHour2, &dst.DSTEndMinute2, &dst.DSTEndAjTime2 })
            *number = "1";
        FillNetModuleSettings(Fields.NetModuleSettings);
        Fields.NetModule2Settings.MailInterval = "10";
        TQuorvaKBACnetModuleSettings& b = Fields.BACnetModuleSettings;
        b.IPAddr = b.SubnetMask = b.Gateway = b.DNS1 = b.DNS2 = "10.  0.  0.  1";
        b.BACnetPort = "47808";
        b.NodeAddr = "1";
        b.Baudrate = "9600";
        b.MaxInfoFrames = "1";
        // Delay and set point are filled for every rule, not just the one under test, because the
        // alarm builder converts the whole rule table at once.
        for (TQuorvaKAlarmRule& r : Fields.AlarmSettings.Rules) {
            r.TargetValue = "1";
            r.Delay = "100";
        }
    }

    // Gives a case its way through the settings file. Writing and reading both take the complete
    // Fields object, not just the case's page, and reading stores back into the same fields the
    // setters write to. Only the reader is given the firmware, so a limit that depends on it can
    // take effect on loading but not on writing. The section names the part of the file where the
    // case's keys are found.
    void AddFile(TBuilderCase& c, const char* section)
    {
        c.WriteFile = [this](IniFile& ini) { WriteQuorvaKSettingsFile(ini, Fields, Model); };
        c.ReadFile = [this](const IniFile& ini) { ReadQuorvaKSettingsFile(ini, Fields, Model, Firmware); };
        c.FileSection = QString::fromLatin1(section);
    }

    // Covers the General page for the Model and Firmware in force at the call, since the domain
    // table is chosen here. A test of another layout needs a new case after changing them; the
    // name serves only as a label.
    TBuilderCase GeneralCase(const char* name)
    {
        TQuorvaKGeneralSettings& g = Fields.GeneralSettings;
        std::map<QString, TSetter> set {
            { "Password", Text(g.Password) },
            { "Baudrate", Text(g.Baudrate) },
            { "Baudrate2", Text(g.Baudrate2) },
            { "PT1", Text(g.PT1) },
            { "PT2", Text(g.PT2) },
            { "CT1", Text(g.CT1) },
            { "CT2", Text(g.CT2) },
            { "CT41", Text(g.CT41) },
            { "CT42", Text(g.CT42) },
            { "DOPulseConstP", Text(g.DOPulseConstP) },
            { "DOPulseConstQ", Text(g.DOPulseConstQ) },
            { "BacklightTime", Text(g.BacklightTime) },
            { "DemandPeriod", Text(g.DemandPeriod) },
            { "DemandSubCycle", Text(g.DemandSubCycle) },
            { "RatedLoadWatt", Text(g.RatedLoadWatt) },
        };
        // Only the first entry spells out std::pair; the others take its type, so a field listed
        // here has to be an int. Text fields belong in the map above, where Text keeps them as
        // typed.
        for (auto [key, field] : { std::pair { "Parity1", &g.Parity1 }, { "Parity2", &g.Parity2 },
                 { "Protocol", &g.Protocol }, { "Protocol2", &g.Protocol2 }, { "VoltageWiring", &g.VoltageWiring },
                 { "CurrentWiring", &g.CurrentWiring }, { "DemandCalculationMethod", &g.DemandCalculationMethod },
                 { "DemandAlgorithmic", &g.DemandAlgorithmic }, { "IaDirection", &g.IaDirection },
                 { "IbDirection", &g.IbDirection }, { "IcDirection", &g.IcDirection },
                 { "VARPFConvention", &g.VARPFConvention }, { "EnergyMode", &g.EnergyMode },
                 { "PowerQCalculationMethod", &g.PowerQCalculationMethod },
                 { "EnergyReadingType", &g.EnergyReadingType }, { "ModuleSOEEnabled", &g.ModuleSOEEnabled },
                 { "RTReadingFlag", &g.RTReadingFlag }, { "INValueType", &g.INValueType },
                 { "LoadPercentage", &g.LoadPercentage }, { "BidiEnergyEnergy1", &g.BidiEnergyEnergy1 },
                 { "BidiEnergyEnergy2", &g.BidiEnergyEnergy2 }, { "BidiEnergyEnergy3", &g.BidiEnergyEnergy3 },
                 { "BidiEnergySwitching", &g.BidiEnergySwitching }, { "BidiEnergyDirection", &g.BidiEnergyDirection } })
            set[QLatin1String(key)] = Index(*field);
        // The setter map is copied into the case, so the local one may go away on return. What the
        // setters refer to lies in Fields and not in this function.
        TBuilderCase c { name, QuorvaKGeneralDomains(Model, Firmware), [this] { Reset(); }, set,
            [this] {
                return Built(Requests, [this] {
                    const TQuorvaKFields& f = Fields;
                    // The password is handed over a second time as its own argument. Passing the
                    // field itself means a value placed by the "Password" setter is the one the
                    // converter sees in both places.
                    return QuorvaKGeneralRequests(
                        ConvertQuorvaKGeneralSettings(f.GeneralSettings, f.GeneralSettings.Password, Firmware, Model),
                        Firmware, Model);
                });
            },
            &Requests, {}, {}, {} };
        AddFile(c, QuorvaKSection);
        return c;
    }

    // Covers the alarm rules, whose set points need extra care: the meaning of a set point depends
    // on the rule's chosen item, so a domain for it can only be stated for a fixed item.
    TBuilderCase AlarmCase()
    {
        std::map<QString, TSetter> set;
        QList<TKeyedDomain> fields = QuorvaKAlarmDomains(Firmware);
        for (int n = 1; n <= QuorvaKAlarmRuleCount; ++n) {
            // Keys count rules from 1 and the array counts from 0: "AlarmRule5Items" belongs to
            // Rules[4], the rule that the fault test sees reported as Alarm #5.
            TQuorvaKAlarmRule& r = Fields.AlarmSettings.Rules[static_cast<std::size_t>(n - 1)];
            const QString p = QStringLiteral("AlarmRule%1").arg(n);
            set[p + "Items"] = Index(r.Items);
            set[p + "Operator"] = Index(r.Operator);
            set[p + "ToRO"] = Index(r.ToRO);
            set[p + "Delay"] = Text(r.Delay);
            // The set point in register units of the frequency (item 0), in hundredths of a hertz.
            fields.append({ p + "TargetValue", QuorvaKAlarmSetpointDomain(n, 0) });
            // The captured r is itself a reference, so the setter is bound to the rule inside
            // Fields and stays valid after this turn of the loop. Item 0 is set along with the
            // value, because the number is only right as a frequency: a domain value of 5000
            // becomes "50". Seventeen digits keep a value just past a limit from being rounded
            // back into range.
            set[p + "TargetValue"] = [&r](const QString& v) {
                r.Items = 0;
                r.TargetValue = QString::number(v.toDouble() / 100, 'g', 17);
            };
        }
        TBuilderCase c { "Quorva K Alarm", fields, [this] { Reset(); }, set,
            [this] {
                return Built(Requests, [this] {
                    // Only the firmware is filled in; the other format inputs keep their defaults.
                    // The set points tried here are frequencies, scaled by the fixed 100 used in
                    // their setter.
                    TQuorvaKFormatInputs in;
                    in.Firmware = Firmware;
                    return QuorvaKAlarmRequests(ConvertQuorvaKAlarmSettings(Fields.AlarmSettings, in));
                });
            },
            &Requests, {}, {}, {} };
        AddFile(c, QuorvaKSection);
        return c;
    }

    // Covers the three wireless temperature numbers. Its domain table takes neither model nor
    // firmware, so one run stands for the whole family.
    TBuilderCase WirelessTempCase()
    {
        TQuorvaKWirelessTempSettings& t = Fields.WirelessTempSettings;
        TBuilderCase c { "Quorva K Wireless Temperature", QuorvaKWirelessTempDomains(), [this] { Reset(); },
            { { "WTUpdateInterval", Text(t.WTUpdateInterval) },
                { "WTAlarmUpdateInterval", Text(t.WTAlarmUpdateInterval) }, { "WTAlarmTemp", Text(t.WTAlarmTemp) } },
            [this] {
                return Built(Requests, [this] {
                    return QuorvaKWirelessTempRequests(ConvertQuorvaKWirelessTempSettings(Fields.WirelessTempSettings));
                });
            },
            &Requests, {}, {}, {} };
        AddFile(c, QuorvaKSection);
        return c;
    }

    // Adds the relay keys under the given prefix. It serves modules A and C of a set and the MT
    // module; module B has digital outputs with keys of their own. It is static because it works
    // on the references passed in and uses no member of the object.
    static void AddRelays(std::map<QString, TSetter>& set, const QString& p, TQuorvaKRelayOutputs& r)
    {
        set[p + "ROType"] = Index(r.ROType);
        set[p + "ROOutput"] = Index(r.ROOutput);
        set[p + "ROMomentaryOnTime"] = Text(r.ROMomentaryOnTime);
    }

    // Covers one set of I/O modules, with s counted from 0 and the set number in the keys counted
    // from 1: s = 0 gives "M11_", "M21_" and "M31_", and s = 1 gives "M12_", "M22_" and "M32_".
    TBuilderCase IOModuleCase(int s)
    {
        TQuorvaKIOModuleSet& m = Fields.IOModuleSettings.Sets[static_cast<std::size_t>(s)];
        const QString a = QStringLiteral("M1%1_").arg(s + 1), b = QStringLiteral("M2%1_").arg(s + 1),
                      c = QStringLiteral("M3%1_").arg(s + 1);
        std::map<QString, TSetter> set;
        // Module A has six digital inputs, while B and C have four each, hence the two loops. A
        // longer second loop would index past the inputs that this code uses for B and C.
        for (int k = 0; k < 6; ++k)
            set[a + QStringLiteral("DI%1Type").arg(k + 1)] = Index(m.A.DIType[static_cast<std::size_t>(k)]);
        for (int k = 0; k < 4; ++k) {
            set[b + QStringLiteral("DI%1Type").arg(k + 1)] = Index(m.B.DIType[static_cast<std::size_t>(k)]);
            set[c + QStringLiteral("DI%1Type").arg(k + 1)] = Index(m.C.DIType[static_cast<std::size_t>(k)]);
        }
        set[a + "DIPulseConst"] = Text(m.A.DIPulseConst);
        set[b + "DIPulseConst"] = Text(m.B.DIPulseConst);
        set[c + "DIPulseConst"] = Text(m.C.DIPulseConst);
        AddRelays(set, a, m.A);
        AddRelays(set, c, m.C);
        // The MT module belongs to no set: its prefix carries no set number, and the cases for
        // both sets write to the same fields.
        AddRelays(set, "MT_", Fields.IOModuleSettings.MT);
        set[b + "DOType"] = Index(m.B.DOType);
        set[b + "DOPulseWidth"] = Text(m.B.DOPulseWidth);
        set[b + "DO1Output"] = Index(m.B.DO1Output);
        set[b + "DO2Output"] = Index(m.B.DO2Output);
        set[b + "AOType"] = Index(m.B.AOType);
        set[c + "AIType"] = Index(m.C.AIType);
        // The curve points are appended to this table in the loop below rather than taken from it,
        // because their domains hold only for the object and output range that their setters
        // force.
        QList<TKeyedDomain> fields = QuorvaKIOModuleDomains(s, Firmware);
        for (int k = 1; k <= 2; ++k) {
            TQuorvaKAnalogOutput& ao = m.B.AO[static_cast<std::size_t>(k - 1)];
            set[b + QStringLiteral("AO%1Object").arg(k)] = Index(ao.Object);
            set[b + QStringLiteral("AO%1Slope").arg(k)] = Index(ao.Slope);
            for (int n = 1; n <= 4; ++n) {
                QString& input = ao.InputPoint[static_cast<std::size_t>(n - 1)];
                QString& output = ao.OutputPoint[static_cast<std::size_t>(n - 1)];
                const QString in = b + QStringLiteral("AO%1InputPoint%2").arg(k).arg(n);
                const QString out = b + QStringLiteral("AO%1OutputPoint%2").arg(k).arg(n);
                fields.append({ in, QuorvaKAoPointDomain(s, k, n, true) });
                fields.append({ out, QuorvaKAoPointDomain(s, k, n, false) });
                // In register units: the frequency in hundredths of a hertz, 0~20 mA in steps of 1/204.8.
                set[in] = [&ao, &input](const QString& v) {
                    ao.Object = 0;
                    input = QString::number(v.toDouble() / 100, 'g', 17);
                };
                // The output range AOType belongs to the whole module, so this setter changes it
                // for both analog outputs. With range 0 a domain value of 4096 becomes 4096 /
                // 204.8 = 20 mA, and one step more gives a number slightly above 20, which
                // seventeen digits preserve.
                set[out] = [&m, &output](const QString& v) {
                    m.B.AOType = 0;
                    output = QString::number(v.toDouble() / 204.8, 'g', 17);
                };
            }
        }
        TBuilderCase bc { "Quorva K I/O Modules", fields, [this] { Reset(); }, set,
            [this, s] {
                // The set number is captured by value, as s is a parameter that ends with this
                // call while the build step runs later.
                return Built(Requests, [this, s] {
                    TQuorvaKFormatInputs in;
                    in.Firmware = Firmware;
                    return QuorvaKIOModuleRequests(
                        ConvertQuorvaKIOModuleSettings(Fields.IOModuleSettings, s, in, Firmware), s, Firmware);
                });
            },
            &Requests, {}, {}, {} };
        AddFile(bc, QuorvaKSection);
        return bc;
    }

    // Covers one data log, counted from 0 here and from 1 in the keys, so log 0 uses "Log1_". The
    // logged items have no setter and keep their baseline; the fault test puts a bad item in
    // directly.
    TBuilderCase DataLogCase(int log)
    {
        TQuorvaKDataLogSettings& l = Fields.DataLogSettings[static_cast<std::size_t>(log)];
        const QString p = QStringLiteral("Log%1_").arg(log + 1);
        TBuilderCase c { "Quorva K Data Log", QuorvaKDataLogDomains(log), [this] { Reset(); },
            { { p + "Registers", Text(l.Registers) }, { p + "Sectors", Text(l.Sectors) },
                { p + "Interval", Text(l.Interval) }, { p + "LoggingTimer", Index(l.LoggingTimer) },
                { p + "ScheduledHour", Text(l.ScheduledHour) }, { p + "ScheduledMinute", Text(l.ScheduledMinute) } },
            [this, log] {
                return Built(Requests, [this, log] {
                    const auto n = static_cast<std::size_t>(log);
                    return QuorvaKDataLogRequests(log,
                        ConvertQuorvaKDataLogSettings(
                            Fields.DataLogSettings[n], Fields.DataLogItems[n], log, Firmware));
                });
            },
            &Requests, {}, {}, {} };
        AddFile(c, QuorvaKDSection);
        return c;
    }

    // Only the byte count has a domain to test. The item list is still passed to the converter,
    // with the contents Reset leaves.
    TBuilderCase CustomReadCase()
    {
        TBuilderCase c { "Quorva K Custom Read", QuorvaKCustomReadDomains(), [this] { Reset(); },
            { { "CustomRead_BytesUsed", Text(Fields.CustomReadSettings.BytesUsed) } },
            [this] {
                return Built(Requests, [this] {
                    return QuorvaKCustomReadRequests(
                        ConvertQuorvaKCustomReadSettings(Fields.CustomReadSettings, Fields.CustomReadItems));
                });
            },
            &Requests, {}, {}, {} };
        AddFile(c, QuorvaKDSection);
        return c;
    }

    // Covers the tariff schedule and daylight saving together, because one converter takes both.
    // The setters come from three places: fields listed by name, a lookup that finds the string
    // for a repeated entry by its key, and a helper for the billing time.
    TBuilderCase TouCase()
    {
        TQuorvaKTouSettings& t = Fields.TouSettings;
        TQuorvaKTouDstSettings& d = Fields.TouDstSettings;
        // The trailing dot in some keys is part of the key, although the field names lack it.
        std::map<QString, TSetter> set { { "YearTimeZoneNo.", Text(t.YearTimeZoneNo) },
            { "DailyMeterNo.", Text(t.DailyMeterNo) }, { "DailyNo.", Text(t.DailyNo) },
            { "TariffNo.", Text(t.TariffNo) }, { "Weekend", Text(t.Weekend) }, { "WeekendNo.", Text(t.WeekendNo) },
            { "SpecialDayNo.", Text(t.SpecialDayNo) }, { "BalanceType", Index(t.BalanceType) },
            { "DSTFormat", Index(d.DSTFormat) } };
        for (auto [key, field] : { std::pair { "DSTStartDay1", &d.DSTStartDay1 }, { "DSTStartHour1", &d.DSTStartHour1 },
                 { "EditDSTStartMinute1", &d.EditDSTStartMinute1 }, { "DSTStartAjTime1", &d.DSTStartAjTime1 },
                 { "DSTEndDay1", &d.DSTEndDay1 }, { "DSTEndHour1", &d.DSTEndHour1 },
                 { "DSTEndMinute1", &d.DSTEndMinute1 }, { "DSTEndAjTime1", &d.DSTEndAjTime1 },
                 { "DSTStartHour2", &d.DSTStartHour2 }, { "DSTStartMinute2", &d.DSTStartMinute2 },
                 { "DSTStartAjTime2", &d.DSTStartAjTime2 }, { "DSTEndHour2", &d.DSTEndHour2 },
                 { "DSTEndMinute2", &d.DSTEndMinute2 }, { "DSTEndAjTime2", &d.DSTEndAjTime2 } })
            set[QLatin1String(key)] = Text(*field);
        for (int n = 1; n <= 12; ++n)
            set[QStringLiteral("Zone%1WeekSetting").arg(n)] = Text(t.ZoneWeekSetting[static_cast<std::size_t>(n - 1)]);
        set["DSTStartWeek2"] = Index(d.DSTStartWeek2);
        set["DSTEndWeek2"] = Index(d.DSTEndWeek2);
        // A month or week number is a list counted from 1: its field is the item index, -1 for the
        // meter's own 0 while its DST is not set.
        for (auto [key, field] :
            { std::pair { "DSTStartMonth1", &d.DSTStartMonth1 }, { "DSTEndMonth1", &d.DSTEndMonth1 },
                { "DSTStartMonth2", &d.DSTStartMonth2 }, { "DSTEndMonth2", &d.DSTEndMonth2 },
                { "DSTStartWeekNum2", &d.DSTStartWeekNum2 }, { "DSTEndWeekNum2", &d.DSTEndWeekNum2 } })
            set[QLatin1String(key)] = Index(*field);
        // Finds the string behind an entry key by the numbers in it. The explicit return type is
        // needed: a deduced one would drop the reference, and a write through the result would not
        // reach Fields.
        AddEntrySetters(set, QuorvaKTouDomains(), [&t](const QString& key) -> QString& {
            const QRegularExpression number(QStringLiteral("\\d+"));
            auto it = number.globalMatch(key);
            // Entry numbers start at 1, so "TimeZone12" leads to TimeZone[11]. The iterator is
            // kept because a day schedule key carries a second number, read further down.
            const auto n = static_cast<std::size_t>(it.next().captured().toInt() - 1);
            if (key.startsWith(QLatin1String("TimeZone")))
                return t.TimeZone[n];
            if (key.startsWith(QLatin1String("OfficialHoliday")))
                return t.OfficialHoliday[n];
            if (key.startsWith(QLatin1String("Zone")))
                return t.ZoneWeekSchedule[n];
            // Keys that match none of the prefixes above are taken as day schedules and must hold
            // two numbers: "DayTime14_3" leads to DayTime[13][2]. A new kind of entry needs its
            // own branch before this line.
            return t.DayTime[n][static_cast<std::size_t>(it.next().captured().toInt() - 1)];
        });
        AddBillingTimeSetters(set, t.BalanceTime);
        TBuilderCase c { "Quorva K TOU", QuorvaKTouDomains(), [this] { Reset(); }, set,
            [this] {
                return Built(Requests, [this] {
                    return QuorvaKTouRequests(
                        ConvertQuorvaKTouSettings(Fields.TouSettings, Fields.TouDstSettings, Firmware));
                });
            },
            &Requests, {}, {}, {} };
        AddFile(c, QuorvaKTSection);
        // Names the first and last entry of the repeated kinds, so that both ends of the index
        // arithmetic above are reached: "DayTime14_14" is DayTime[13][13].
        c.TriedEntries = QStringList { "TimeZone1", "TimeZone12", "OfficialHoliday1", "OfficialHoliday30", "DayTime1_1",
            "DayTime14_14", "Zone1WeekSchedule", "Zone12WeekSchedule", "BalanceTime" };
        return c;
    }

    // Covers the ten-year holidays and the shared holiday code rows in one case, because a single
    // converter takes both. The joined domain table is used twice, for the entry setters and for
    // the case itself, and the two uses have to agree.
    TBuilderCase HolidayCase()
    {
        TQuorvaKTouHolidaySettings& h = Fields.TouHolidaySettings;
        std::map<QString, TSetter> set { { "HolidayStartYear", Text(h.HolidayStartYear) },
            { "HolidayEndYear", Text(h.HolidayEndYear) } };
        for (int k = 1; k <= 10; ++k) {
            set[QStringLiteral("YearSettings%1").arg(k)] = Text(h.YearSettings[static_cast<std::size_t>(k - 1)]);
            set[QStringLiteral("HolidayNum%1").arg(k)] = Text(h.HolidayNum[static_cast<std::size_t>(k - 1)]);
        }
        THolidayCodeRows& rows = Fields.HolidayCodes;
        for (int n = 1; n <= HolidayCodeRowCount; ++n) {
            set[QStringLiteral("HolidayCode%1").arg(n)] = Index(rows.HolidayCode[static_cast<std::size_t>(n - 1)]);
            set[QStringLiteral("Sched%1").arg(n)] = Index(rows.Sched[static_cast<std::size_t>(n - 1)]);
        }
        AddEntrySetters(
            set, QuorvaKHolidayDomains() + HolidayCodeDomains(), [&h, &rows](const QString& key) -> QString& {
                const QRegularExpression number(QStringLiteral("\\d+"));
                auto it = number.globalMatch(key);
                // The number is left as it is here because the two kinds of key count differently.
                // Years start at 0, so "Year9Hiliday30" is Hiliday[9][29], while rows start at 1,
                // so "ActualDate50" is ActualDate[49].
                const auto first = static_cast<std::size_t>(it.next().captured().toInt());
                if (key.startsWith(QLatin1String("ActualDate")))
                    return rows.ActualDate[first - 1];
                return h.Hiliday[first][static_cast<std::size_t>(it.next().captured().toInt() - 1)];
            });
        TBuilderCase c { "Quorva K Ten-Year Holidays", QuorvaKHolidayDomains() + HolidayCodeDomains(),
            [this] { Reset(); }, set,
            [this] {
                return Built(Requests, [this] {
                    return QuorvaKHolidayRequests(
                        ConvertQuorvaKHolidaySettings(Fields.TouHolidaySettings, Fields.HolidayCodes));
                });
            },
            &Requests, {}, {}, {} };
        AddFile(c, QuorvaKTSection);
        c.TriedEntries = QStringList { "Year0Hiliday1", "Year9Hiliday30", "ActualDate1", "ActualDate50" };
        return c;
    }

    // Every builder of the family but General (by layout) and the I/O modules (by set).
    std::vector<TBuilderCase> OtherCases()
    {
        std::vector<TBuilderCase> cases = ModuleCases();
        // The braced list makes copies of the cases, which is harmless: a copy still points to the
        // same Fields and Requests. They have to run one after another for the same reason.
        for (TBuilderCase c :
            { AlarmCase(), WirelessTempCase(), WaveformCase(), CustomReadCase(), TouCase(), HolidayCase() })
            cases.push_back(c);
        for (int log = 0; log < QuorvaKDataLogCount; ++log)
            cases.push_back(DataLogCase(log));
        return cases;
    }

    // The Ethernet, e-mail and BACnet module pages.
    std::vector<TBuilderCase> ModuleCases()
    {
        // The three pages share one domain table, split by prefix. The form of the mail block
        // follows the firmware, so these cases must be made again after a firmware change.
        TQuorvaKNetModuleSettings& n = Fields.NetModuleSettings;
        TQuorvaKNetModule2Settings& m = Fields.NetModule2Settings;
        TQuorvaKBACnetModuleSettings& b = Fields.BACnetModuleSettings;
        const QList<TKeyedDomain> all = QuorvaKNetModuleDomains(QuorvaKLongMailForm(Firmware));
        std::map<QString, TSetter> mail { { "MNet2_Language", Index(m.Language) },
            { "MNet2_MailInterval", Text(m.MailInterval) } };
        for (auto [key, field] : { std::pair { "MNet2_DeviceDescription", &m.DeviceDescription },
                 { "MNet2_Password", &m.Password }, { "MNet2_MailFrom", &m.MailFrom }, { "MNet2_MailTo1", &m.MailTo1 },
                 { "MNet2_MailTo2", &m.MailTo2 }, { "MNet2_MailTo3", &m.MailTo3 },
                 { "MNet2_MailSubject", &m.MailSubject }, { "MNet2_MailServer", &m.MailServer },
                 { "MNet2_SMTPUserName", &m.SMTPUserName }, { "MNet2_SMTPUserPassword", &m.SMTPUserPassword } })
            mail[QLatin1String(key)] = Text(*field);
        // The order counts: the address setters below pick the Ethernet page as cases[0] and the
        // BACnet page as cases[2]. A page inserted earlier would shift these positions.
        std::vector<TBuilderCase> cases {
            { "Quorva K Net Module", Prefixed(all, "MNet_"), [this] { Reset(); },
                { { "MNet_ModbusPort", Text(n.MNet_ModbusPort) }, { "MNet_WebPort", Text(n.MNet_WebPort) } },
                [this] {
                    return Built(Requests, [this] {
                        // This page goes through the general network block builder at the family's
                        // base register, while the other two have Quorva K builders of their own.
                        return NetModuleBlockRequests(
                            QuorvaKNetModuleBase, TakeNetModuleSettings(Fields.NetModuleSettings));
                    });
                },
                &Requests, {}, {}, {} },
            { "Quorva K Net Module 2", Prefixed(all, "MNet2_"), [this] { Reset(); }, mail,
                [this] {
                    return Built(Requests, [this] {
                        return QuorvaKNetModule2Requests(
                            ConvertQuorvaKNetModule2Settings(Fields.NetModule2Settings, Firmware), Firmware);
                    });
                },
                &Requests, {}, {}, {} },
            { "Quorva K BACnet Module", Prefixed(all, "MBACnet_"), [this] { Reset(); },
                { { "MBACnet_BACnetPort", Text(b.BACnetPort) }, { "MBACnet_NodeAddr", Text(b.NodeAddr) },
                    { "MBACnet_Baudrate", Text(b.Baudrate) }, { "MBACnet_MaxInfoFrames", Text(b.MaxInfoFrames) } },
                [this] {
                    return Built(Requests, [this] {
                        return QuorvaKBACnetModuleRequests(
                            ConvertQuorvaKBACnetModuleSettings(Fields.BACnetModuleSettings));
                    });
                },
                &Requests, {}, {}, {} },
        };
        // The address keys are absent from the setter maps above, so they are supplied here with
        // pointers to the strings they stand for.
        SetAddressesByFirstPart(cases[0],
            { { "MNet_IPAddr", &n.MNet_IPAddr }, { "MNet_SubnetMask", &n.MNet_SubnetMask },
                { "MNet_Gateway", &n.MNet_Gateway }, { "MNet_DNS1", &n.MNet_DNS1 }, { "MNet_DNS2", &n.MNet_DNS2 } });
        SetAddressesByFirstPart(cases[2],
            { { "MBACnet_IPAddr", &b.IPAddr }, { "MBACnet_SubnetMask", &b.SubnetMask },
                { "MBACnet_Gateway", &b.Gateway }, { "MBACnet_DNS1", &b.DNS1 }, { "MBACnet_DNS2", &b.DNS2 } });
        // The loop variable is a reference, since a copy would receive the file functions and be
        // thrown away.
        for (TBuilderCase& c : cases)
            AddFile(c, QuorvaKSection);
        return cases;
    }

    // The preset of one energy value, in tenths or (resolution 1) thousandths of its unit.
    QString PresetText;
    // The resolution goes into both the domain and the request, and the two must agree: 12.5 is
    // 125 in tenths but 12500 in thousandths. The case resets only PresetText, as the value is not
    // part of Fields. It gets no file functions either, so it is suited to CheckBuilder and not to
    // CheckFile.
    TBuilderCase EnergyPresetCase(int resolution)
    {
        TBuilderCase c { "Quorva K Energy Preset",
            { { QStringLiteral("Ep_exp"),
                QuorvaKEnergyPresetDomain(
                    QStringLiteral("Ep_exp"), TQuorvaKEnergyKind::Active, Firmware, resolution) } },
            [this] { PresetText = QStringLiteral("12.5 kWh"); }, { { "Ep_exp", Text(PresetText) } },
            [this, resolution] {
                // The builder returns a single request; it is wrapped in a list because Built and
                // the case deal in lists.
                return Built(Requests, [this, resolution] {
                    return QStringList { QuorvaKEnergyPresetRequest(
                        0x404A, "Ep_exp", TQuorvaKEnergyKind::Active, PresetText, Firmware, resolution) };
                });
            },
            &Requests, {}, {}, {} };
        return c;
    }

    // Covers the waveform page, including one trigger choice for each pulse input.
    TBuilderCase WaveformCase()
    {
        TQuorvaKWaveformSettings& w = Fields.WaveformSettings;
        std::map<QString, TSetter> set { { "RatedUWave", Text(w.RatedUWave) }, { "RatedIWave", Text(w.RatedIWave) },
            { "VSagLevel", Text(w.VSagLevel) }, { "VSagHalfcycle", Text(w.VSagHalfcycle) },
            { "VSwellValue", Text(w.VSwellValue) }, { "OverCurrentValue", Text(w.OverCurrentValue) },
            { "WaveSamplingType", Index(w.WaveSamplingType) } };
        // Trigger keys are made from the input's id and not from its position: the fault test
        // changes DIWave[1] and finds it reported as DI 112.
        for (int k = 0; k < QuorvaKWaveTriggerCount; ++k)
            set[QStringLiteral("DI%1Wave").arg(QLatin1String(QuorvaKPulseInputIds()[static_cast<std::size_t>(k)]))]
                = Index(w.DIWave[static_cast<std::size_t>(k)]);
        TBuilderCase c { "Quorva K Waveform", QuorvaKWaveformDomains(), [this] { Reset(); }, set,
            [this] {
                return Built(Requests, [this] {
                    return QuorvaKWaveformRequests(ConvertQuorvaKWaveformSettings(Fields.WaveformSettings));
                });
            },
            &Requests, {}, {}, {} };
        AddFile(c, QuorvaKVSection);
        return c;
    }
};

TEST(SettingsDomains, QuorvaKBuildersRefuseEveryFieldOutsideItsDomain)
{
    // Each General layout: below "2.01", "2.21" up to "3.01", and the newest.
    struct Layout {
        int Model;
        const char* Firmware;
    };
    for (const Layout& l : { Layout { 0, "2.00" }, Layout { 4, "2.21" }, Layout { 2, "3.01" }, Layout { 0, "A.01" } }) {
        // A new object for each layout starts with untouched fields. Model and Firmware are set
        // before GeneralCase, which chooses its domain table from them.
        QuorvaKCases q;
        q.Model = l.Model;
        q.Firmware = QString::fromLatin1(l.Firmware);
        TBuilderCase general = q.GeneralCase(l.Firmware);
        CheckBuilder(general);
    }
    QuorvaKCases q;
    for (TBuilderCase& c : q.OtherCases())
        CheckBuilder(c);
    // The mail block's short form: an SMTP password of twelve characters.
    q.Firmware = QStringLiteral("3.20");
    // Only the module pages are run again, as their table is the one chosen by the form of the
    // mail block. The new call is essential: cases made earlier would still hold the long form's
    // domains.
    for (TBuilderCase& c : q.ModuleCases())
        CheckBuilder(c);
    // Restores the default firmware, because the I/O module domains, format inputs and requests
    // all depend on it.
    q.Firmware = QStringLiteral("A.01");
    for (int set = 0; set < 2; ++set) {
        TBuilderCase io = q.IOModuleCase(set);
        CheckBuilder(io);
    }
    // Signed from 3.01, unsigned below.
    for (const char* firmware : { "A.01", "2.99" }) {
        q.Firmware = QString::fromLatin1(firmware);
        for (int resolution = 0; resolution < 2; ++resolution) {
            TBuilderCase preset = q.EnergyPresetCase(resolution);
            CheckBuilder(preset);
        }
    }
}

// Tries the same pages through the settings file. Domains are first removed or replaced where the
// file is not the place of the check, so what remains is what loading itself has to refuse. The
// setters of removed keys stay in the case, and the energy preset is left out because it has no
// file functions.
TEST(SettingsDomains, QuorvaKSettingsFileRefusesEveryValueOutsideItsDomain)
{
    QuorvaKCases q;
    TBuilderCase general = q.GeneralCase("Quorva K General file");
    // The password is never taken from a file.
    general.Fields = Without(general.Fields, { "Password" });
    CheckFile(general);
    for (TBuilderCase& c : q.OtherCases()) {
        // Set points are scaled by the meter's ratios: their builder checks them when it sends.
        c.Fields.removeIf([](const TKeyedDomain& f) { return f.Key.endsWith(QLatin1String("TargetValue")); });
        // The holiday code rows are the shared table's, taken as it reads them; their builder checks them.
        c.Fields.removeIf([](const TKeyedDomain& f) {
            // The "ActualDate" keys of that table match neither prefix, so the dates stay under
            // test on loading.
            return f.Key.startsWith(QLatin1String("HolidayCode")) || f.Key.startsWith(QLatin1String("Sched"));
        });
        // The file holds a month's item index, -1 for none chosen.
        if (c.Name == std::string("Quorva K TOU"))
            c.Fields = QuorvaKTouFileDomains();
        CheckFile(c);
    }
    // The mail texts as long as the meter's firmware takes them: a 13-character SMTP password for a
    // meter of twelve is refused when the file is loaded, not first when it is sent.
    q.Firmware = QStringLiteral("3.20");
    for (TBuilderCase& c : q.ModuleCases())
        CheckFile(c);
    q.Firmware = QStringLiteral("A.01");
    for (int set = 0; set < 2; ++set) {
        // Made after the firmware is put back, since its domains are chosen here and the reader
        // uses the current firmware later.
        TBuilderCase io = q.IOModuleCase(set);
        // The curve points are scaled by their output's object and range: checked when sent.
        io.Fields.removeIf([](const TKeyedDomain& f) { return f.Key.contains(QLatin1String("Point")); });
        CheckFile(io);
    }
}

// Replays single bad values, each with the exact message expected. Four builders run for every row
// and their refusals are joined, so a row also shows that the other three accept the baseline.
TEST(SettingsDomains, QuorvaKFaultsStayMended)
{
    QuorvaKCases q;
    // One bad value: Set changes the baseline fields, Model and Firmware choose the meter, and
    // Message is the complete refusal expected from the four builders together.
    struct Case {
        const char* Name;
        std::function<void(TQuorvaKFields&)> Set;
        int Model;
        const char* Firmware;
        const char* Message;
    };
    // The value 65536 recurs because it is the first beyond a 16-bit register. Anything up to
    // 65535 might be a word the meter really holds and is to be sent back unchanged, so a smaller
    // unknown item would not show a refusal in those rows.
    const Case cases[] = {
        // Once written as 11: a trigger kept its low two bits.
        // A trigger the meter holds without an item goes back as it came; one beyond the register does not.
        { "a waveform trigger beyond its register", [](TQuorvaKFields& f) { f.WaveformSettings.DIWave[1] = 65536; }, 4,
            "A.01", "DI 112: item 65536 is not in the list (0~3)" },
        // The Quorva KD lists have no "2LN" and no "1CT": a KD holding one sends it back as it came,
        // but nothing beyond the register.
        { "a wiring beyond its register on a Quorva KD",
            [](TQuorvaKFields& f) { f.GeneralSettings.VoltageWiring = 65536; }, 1, "2.21",
            "Voltage Wiring: '65536' is not an item of the list" },
        { "a current wiring beyond its register on a Quorva KD",
            [](TQuorvaKFields& f) { f.GeneralSettings.CurrentWiring = 65536; }, 1, "2.21",
            "Current Wiring: '65536' is not an item of the list" },
        { "115200 bps below 3.01", [](TQuorvaKFields& f) { f.GeneralSettings.Baudrate = "115200"; }, 0, "2.21",
            "Baud Rate: '115200' is not an item of the list" },
        // A whole number takes no fraction: never rounded.
        { "a fraction of an ampere", [](TQuorvaKFields& f) { f.GeneralSettings.CT1 = "12.7"; }, 0, "A.01",
            "CT1: '12.7' is not a whole number" },
        // A type the firmware does not offer had its set point sent as 0.
        { "an alarm type the firmware lacks", [](TQuorvaKFields& f) { f.AlarmSettings.Rules[4].Items = 80; }, 0, "3.01",
            "Alarm #5 Alarm Channel: item 80 is not in the list (0~79)" },
        // A file's item text the log does not offer was sent as register 0.
        { "a data log item of no register", [](TQuorvaKFields& f) { f.DataLogItems[0] = QStringList { "garbage" }; }, 0,
            "A.01", "Data Log 1 Item: 'garbage' is not an item of the list" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows share one object, so the previous row's bad value has to be cleared before the
        // next is set. Model and Firmware must also be in place before the cases below are made.
        q.Reset();
        q.Model = c.Model;
        q.Firmware = QString::fromLatin1(c.Firmware);
        c.Set(q.Fields);
        QString refusal;
        // Build is called directly, without the case's reset, which would wipe the bad value just
        // set. Making a case only takes references, so doing it after Set changes nothing in the
        // fields.
        for (TBuilderCase b : { q.GeneralCase(c.Name), q.AlarmCase(), q.WaveformCase(), q.DataLogCase(0) })
            refusal += b.Build();
        // The whole text is compared, so a second refusal from any of the four builders would
        // lengthen it and fail the row, just as a missing one would leave it empty.
        EXPECT_EQ(refusal, QLatin1String(c.Message));
    }
}

} // namespace
