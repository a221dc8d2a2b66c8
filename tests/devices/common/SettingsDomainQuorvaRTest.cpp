#include "IniFile.h"
#include "SettingsDomainFixture.h"
#include "cstQuorvaR.h"
#include "glbQuorvaRDecode.h"
#include "glbQuorvaRWrites.h"

#include <QHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ---- X-series (Quorva-R) ----

using TBuilder = std::function<QStringList(const TQuorvaRMeterState&)>;

struct QuorvaRCases {
    TQuorvaRMeterState State;
    QStringList Built;
    // Every field by its settings-file key, from the file's own table (State is assigned over,
    // never moved, so the fields stay where they are).
    QHash<QString, TSettingsFileKey> Keys;

    QuorvaRCases()
    {
        for (const TSettingsFileKey& k : QuorvaR::SettingKeys(State.Settings, Section()))
            Keys.insert(k.Key, k);
    }
    QString& TextField(const QString& key) { return *std::get<QString*>(Keys.value(key).Field); }

    // Settings every builder takes: list fields at item 0, numbers inside their registers.
    void Reset()
    {
        State = TQuorvaRMeterState();
        TQuorvaRSettings& s = State.Settings;
        const std::pair<const char*, const char*> texts[]
            = { { "Password", "0" }, { "Address", "1" }, { "Baudrate", "9600" }, { "PT1", "400" }, { "PT2", "100" },
                  { "CT1", "5" }, { "BacklightTime", "0" }, { "DOPulseWidth", "100" }, { "DOPulseConst", "1" },
                  { "RO1MomentaryOnTime", "100" }, { "RO2MomentaryOnTime", "100" }, { "DemandPeriod", "15" },
                  { "DemandSubperiod", "1" }, { "TOUMonthlyBalanceAssignedDay", "1" }, { "TOUClearAssignedDay", "1" },
                  { "TrendRecordTimeInterval", "1" } };
        for (const auto& [key, value] : texts)
            TextField(QLatin1String(key)) = QLatin1String(value);
        for (TQuorvaRTouSeason& season : s.Tou)
            season.FromDay = season.ToDay = QStringLiteral("1");
        for (TQuorvaRAlarmRule& rule : s.Alarm.Rules) {
            rule.TargetValue = QStringLiteral("50");
            rule.Delay = QStringLiteral("0");
        }
        for (QString& limit : s.VoltageEligibility.Limits)
            limit = QStringLiteral("230");
    }

    // A test sets a field as the page stores it: the text typed, or the list index. An index field
    // holds no fraction: one stands for a value past every register, which must be refused all the
    // same.
    std::function<void(const QString&)> Text(const QString& key)
    {
        const TSettingsFileKey k = Keys.value(key);
        if (int* const* index = std::get_if<int*>(&k.Field))
            return [field = *index](const QString& v) {
                bool ok = false;
                const int value = v.toInt(&ok);
                *field = ok ? value : 0x10000;
            };
        return [field = std::get<QString*>(k.Field)](const QString& v) { *field = v; };
    }

    TBuilderCase Case(const char* name, const QList<TKeyedDomain>& domains, const TBuilder& build)
    {
        TBuilderCase c { name, domains, [this] { Reset(); }, {},
            [this, build] {
                Built.clear();
                try {
                    Built = build(State);
                } catch (const QuorvaR::EInvalidDeviceAddress& e) {
                    // The address has its own box ("Invalid device address"), named by the page too.
                    return QStringLiteral("Address: ") + QString::fromStdString(e.what());
                } catch (const ESettingsFieldError& e) {
                    return QString::fromStdString(e.what());
                }
                return QString();
            },
            &Built, [this](IniFile& ini) { QuorvaR::WriteSettingsSection(ini, Section(), State.Settings); },
            [this](const IniFile& ini) { QuorvaR::ReadSettingsSection(ini, Section(), State.Settings); }, Section() };
        for (const TKeyedDomain& f : domains)
            c.Set[f.Key] = Text(f.Key);
        return c;
    }

    // The set-points reach the builder as the user types them; the table gives register units.
    void AddSetpoints(TBuilderCase& c)
    {
        for (int r = 1; r <= 16; ++r) {
            // Item 0, the frequency, in hundredths of a hertz; the delay in milliseconds as typed.
            const QString target = QStringLiteral("AlarmRule%1TargetValue").arg(r);
            const QString delay = QStringLiteral("AlarmRule%1Delay").arg(r);
            c.Fields.append({ target, QuorvaR::AlarmSetpointDomain(r, 0) });
            c.Fields.append({ delay, QuorvaR::AlarmDelayDomain(r) });
            c.Set[target] = [this, target](
                                const QString& v) { TextField(target) = QString::number(v.toDouble() / 100, 'g', 17); };
            c.Set[delay] = [this, delay](const QString& v) { TextField(delay) = v; };
        }
    }
    void AddLimits(TBuilderCase& c)
    {
        // Tenths of a volt at a PT ratio of 1.
        for (const char* name : { "UaEligibleUpperLimit", "UaEligibleLowerLimit", "UbEligibleUpperLimit",
                 "UbEligibleLowerLimit", "UcEligibleUpperLimit", "UcEligibleLowerLimit" }) {
            const QString key = QLatin1String(name);
            c.Fields.append({ key, QuorvaR::EligibilityLimitDomain(key) });
            c.Set[key]
                = [this, key](const QString& v) { TextField(key) = QString::number(v.toDouble() / 10, 'g', 17); };
        }
    }

    static QString Section() { return QString::fromLatin1(cstQuorvaR::SettingsSection); }
};

QStringList General(const TQuorvaRMeterState& s)
{
    std::uint8_t address = 0;
    return QuorvaR::GeneralSettingsRequests(s, false, address);
}

TEST(SettingsDomains, QuorvaRBuildersRefuseEveryFieldOutsideItsDomain)
{
    QuorvaRCases q;
    struct Builder {
        const char* Name;
        const QList<TKeyedDomain>& Domains;
        TBuilder Build;
    };
    const Builder builders[] = {
        { "Quorva-R General", QuorvaR::GeneralDomains(), General },
        { "Quorva-R Digital I/O", QuorvaR::DigitalIODomains(), QuorvaR::DigitalIOSettingsRequests },
        { "Quorva-R Demand", QuorvaR::DemandDomains(), QuorvaR::DemandSettingsRequests },
        { "Quorva-R Energy", QuorvaR::EnergyDomains(), QuorvaR::EnergySettingsRequests },
        { "Quorva-R TOU Schedules", QuorvaR::TouDomains(), QuorvaR::TouSettingsRequests },
        { "Quorva-R Alarm", QuorvaR::AlarmDomains(), QuorvaR::AlarmSettingsRequests },
        { "Quorva-R Voltage Eligibility", QuorvaR::VoltageEligibilityDomains(),
            QuorvaR::VoltageEligibilitySettingsRequests },
        { "Quorva-R Other", QuorvaR::OtherDomains(), QuorvaR::OtherSettingsRequests },
    };
    for (const Builder& b : builders) {
        TBuilderCase c = q.Case(b.Name, b.Domains, b.Build);
        // The file leaves the device's address alone: it is neither taken nor checked.
        c.Fields.removeIf([](const TKeyedDomain& f) { return f.Key == QLatin1String("Address"); });
        CheckFile(c);
        c.Fields = b.Domains;
        if (&b.Domains == &QuorvaR::AlarmDomains())
            q.AddSetpoints(c);
        if (&b.Domains == &QuorvaR::VoltageEligibilityDomains())
            q.AddLimits(c);
        CheckBuilder(c);
    }
}

TEST(SettingsDomains, QuorvaRSetpointsFitTheirParametersRegister)
{
    QuorvaRCases q;
    struct Case {
        int Item;
        const char* Target;
        const char* Refusal; // empty: the word sent
        std::uint16_t Word;
    };
    const Case cases[] = {
        // Powers and power factors are signed: once, 40 went out as -25.536.
        { 29, "-5", "", 0xEC78 },
        { 29, "32.767", "", 0x7FFF },
        { 29, "32.768", "Alarm rule 3 Setpoint: '32.768' does not fit the meter's register", 0 },
        { 17, "-32.769", "Alarm rule 3 Setpoint: '-32.769' does not fit the meter's register", 0 },
        // The others are not: a negative voltage once went out as 6548.6 V.
        { 1, "-5", "Alarm rule 3 Setpoint: '-5' does not fit the meter's register", 0 },
        { 1, "6553.5", "", 0xFFFF },
        { 0, "abc", "Alarm rule 3 Setpoint: ", 0 },
        // A rule without parameter, as the page stores it or as the meter sent it, sends none
        // whatever its text.
        { -1, "abc", "", 0 },
        { 0xFFFF, "abc", "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Target);
        q.Reset();
        q.State.Settings.Alarm.Rules[2].Items = c.Item;
        q.State.Settings.Alarm.Rules[2].TargetValue = QLatin1String(c.Target);
        try {
            const QStringList built = QuorvaR::AlarmSettingsRequests(q.State);
            EXPECT_STREQ(c.Refusal, "");
            EXPECT_EQ(RequestDataWord(built.at(2), 0x14F0, 80, 2 * 5), c.Item & 0xFFFF);
            EXPECT_EQ(RequestDataWord(built.at(2), 0x14F0, 80, 2 * 5 + 2), c.Word);
        } catch (const ESettingsFieldError& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).startsWith(QLatin1String(c.Refusal))) << e.what();
            EXPECT_STRNE(c.Refusal, "") << e.what();
        }
    }
}

TEST(SettingsDomains, QuorvaRFileValuesTheTablesCannotNameAreCheckedToo)
{
    QTemporaryDir dir;
    QuorvaRCases q;
    const std::pair<const char*, const char*> refused[] = {
        { "AlarmRule3Delay", "655360" }, // 65536 steps of 10 ms
        { "AlarmRule3Delay", "12.7" },
        { "AlarmRule5TargetValue", "high" },
        // After its number a set point carries its own unit or none: "50 kV" is no frequency.
        { "AlarmRule5TargetValue", "50 kV" },
        { "UbEligibleLowerLimit", "x1" },
    };
    for (const auto& [key, value] : refused) {
        SCOPED_TRACE(key);
        q.Reset();
        IniFile ini(dir.filePath(QStringLiteral("r.ini")));
        QuorvaR::WriteSettingsSection(ini, QuorvaRCases::Section(), q.State.Settings);
        ini.WriteString(QuorvaRCases::Section(), QLatin1String(key), QLatin1String(value));
        ini.WriteString(QuorvaRCases::Section(), QStringLiteral("PT1"), QStringLiteral("1000"));
        try {
            QuorvaR::ReadSettingsSection(ini, QuorvaRCases::Section(), q.State.Settings);
            ADD_FAILURE() << "taken";
        } catch (const ESettingsFieldError& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(
                QStringLiteral("%1=%2").arg(QLatin1String(key), QLatin1String(value))))
                << e.what();
        }
        EXPECT_EQ(q.State.Settings.General.PT1, "400") << "nothing of a refused file is taken";
    }
    // Units typed after a set-point or a delay are the user's and stay taken.
    q.Reset();
    IniFile ini(dir.filePath(QStringLiteral("units.ini")));
    QuorvaR::WriteSettingsSection(ini, QuorvaRCases::Section(), q.State.Settings);
    ini.WriteInteger(QuorvaRCases::Section(), QStringLiteral("AlarmRule2Items"), 1); // Volts AN
    ini.WriteString(QuorvaRCases::Section(), QStringLiteral("AlarmRule2TargetValue"), QStringLiteral("230 V"));
    ini.WriteString(QuorvaRCases::Section(), QStringLiteral("AlarmRule2Delay"), QStringLiteral("1000 ms"));
    QuorvaR::ReadSettingsSection(ini, QuorvaRCases::Section(), q.State.Settings);
    EXPECT_EQ(q.State.Settings.Alarm.Rules[1].Delay, "1000 ms");
}

} // namespace
