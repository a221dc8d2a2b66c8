/*
 * Runs the classic Quorva settings through the shared domain checks, then through fixed cases of
 * values that must be refused. QuorvaCases owns one set of General and Alarm settings and
 * describes them as builder cases: the domains, a setter for each key, a reset and a build step.
 * The setters and the build step work on that same object, so a value set by key is what the next
 * build sees. The remaining tests call the builders and the settings-file reader directly and
 * expect an error, with no requests built or no field taken.
 */
#include "SettingsDomainFixture.h"
#include "glbQuorvaWrites.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ---- Classic Quorva ----

struct QuorvaCases {
    TQuorvaGeneralSettings General;
    TQuorvaAlarmSettings Alarm;
    // Both transformer ratios at 1, so they do not change a set point on its way to register
    // units.
    Quorva::TRatios Ratios { 1, 1 };
    // The requests of the latest build. The cases hand out its address, so each build step must
    // store here before it returns its error.
    QStringList Built;

    static TQuorvaGeneralSettings ValidGeneral()
    {
        TQuorvaGeneralSettings g;
        g.Password = "0";
        g.Address = "1";
        g.Baudrate = "9600";
        g.PT1 = "400";
        g.PT2 = "100";
        g.CT1 = "5";
        g.PulseWidth = "100";
        g.PulseConst = "1";
        g.RO1OnTime = "100";
        g.RO2OnTime = "100";
        g.BacklightTime = "0";
        g.DemandWndInterval = "15";
        return g;
    }
    static TQuorvaAlarmSettings ValidAlarm()
    {
        TQuorvaAlarmSettings a;
        for (TQuorvaAlarmRule& r : a.Rules)
            r.TargetValue = "1";
        return a;
    }
    // Assigns over the two members in place, because the setters keep references into them.
    void Reset()
    {
        General = ValidGeneral();
        Alarm = ValidAlarm();
    }
    // The setter holds a reference, so the settings object must outlive it and stay where it is.
    static std::function<void(const QString&)> Text(QString& field)
    {
        return [&field](const QString& v) { field = v; };
    }
    static std::function<void(const QString&)> Index(int& field)
    {
        // Text that is no whole number becomes 0 here, so an index field can only be probed with
        // numbers that fit an int.
        return [&field](const QString& v) { field = v.toInt(); };
    }

    TBuilderCase GeneralCase()
    {
        TQuorvaGeneralSettings& g = General;
        return { "classic Quorva General", Quorva::GeneralDomains(), [this] { Reset(); },
            {
                // The password word is the text handed to the builder: the setting on a serial line.
                { "Password", Text(g.Password) },
                { "Address", Text(g.Address) },
                { "Baudrate", Text(g.Baudrate) },
                { "VoltageWiring", Index(g.VoltageWiring) },
                { "CurrentWiring", Index(g.CurrentWiring) },
                { "PT1", Text(g.PT1) },
                { "PT2", Text(g.PT2) },
                { "CT1", Text(g.CT1) },
                { "DOWorking", Index(g.DOWorking) },
                { "DO1Output", Index(g.DO1Output) },
                { "DO2Output", Index(g.DO2Output) },
                { "PulseWidth", Text(g.PulseWidth) },
                { "PulseConst", Text(g.PulseConst) },
                { "RO1Output", Index(g.RO1Output) },
                { "RO1OnTime", Text(g.RO1OnTime) },
                { "RO2Output", Index(g.RO2Output) },
                { "RO2OnTime", Text(g.RO2OnTime) },
                { "BacklightTime", Text(g.BacklightTime) },
                { "DemandWndInterval", Text(g.DemandWndInterval) },
            },
            [this] {
                const Quorva::TWriteBuild b = Quorva::BuildGeneralWrites(General, General.Password, 1);
                Built = b.Requests;
                // The address has its own prompt ("Invalid device address"), named by the page too.
                return b.InvalidAddress ? QStringLiteral("Address: ") + b.Error : b.Error;
            },
            &Built, [this](IniFile& ini) { Quorva::WriteSettingsSection(ini, General, Alarm); },
            [this](const IniFile& ini) { Quorva::ReadSettingsSection(ini, General, Alarm); },
            QString::fromLatin1(Quorva::SettingsSection) };
    }

    // Keys count the rules from 1 and the array from 0: AlarmRule3Items sets Rules[2].Items. The
    // file functions stay empty, as the General case already writes and reads both settings
    // together.
    TBuilderCase AlarmCase()
    {
        std::map<QString, std::function<void(const QString&)>> set;
        for (int n = 1; n <= 9; ++n) {
            TQuorvaAlarmRule& r = Alarm.Rules[static_cast<std::size_t>(n - 1)];
            set[QStringLiteral("AlarmRule%1Items").arg(n)] = Index(r.Items);
            set[QStringLiteral("AlarmRule%1Operator").arg(n)] = Index(r.Operator);
        }
        set["AlarmDelay"] = Index(Alarm.AlarmDelay);
        QList<TKeyedDomain> fields = Quorva::AlarmDomains();
        // The set points: register units of an unsigned item (frequency) and of a signed one (power
        // factor) at ratio 1, as the set-point converter scales them.
        for (int n = 1; n <= 9; ++n)
            fields.append({ QStringLiteral("AlarmRule%1TargetValue").arg(n), Quorva::AlarmTargetDomain(n, false) });
        TBuilderCase c { "classic Quorva Alarm", fields, [this] { Reset(); }, set,
            [this] {
                const Quorva::TWriteBuild b = Quorva::BuildAlarmWrites(Alarm, Ratios);
                Built = b.Requests;
                return b.Error;
            },
            &Built, {}, {}, {} };
        for (int n = 1; n <= 9; ++n) {
            // Item 0 is the frequency, in hundredths of a hertz.
            TQuorvaAlarmRule& r = Alarm.Rules[static_cast<std::size_t>(n - 1)];
            // Captures the rule itself, not the loop's local name for it, so the setter stays
            // valid after the loop.
            c.Set[QStringLiteral("AlarmRule%1TargetValue").arg(n)] = [&r](const QString& v) {
                // The item decides how the set point is scaled, and an earlier probe of Items may
                // have left another one.
                r.Items = 0;
                // The probe is in register units and the field in hertz: "5000" is stored as "50",
                // which the builder scales back to 5000. With 17 digits the double survives the
                // trip through text.
                r.TargetValue = QString::number(v.toDouble() / 100, 'g', 17);
            };
        }
        return c;
    }
};

TEST(SettingsDomains, ClassicQuorvaBuildersRefuseEveryFieldOutsideItsDomain)
{
    QuorvaCases q;
    TBuilderCase general = q.GeneralCase();
    CheckBuilder(general);
    CheckFile(general);
    TBuilderCase alarm = q.AlarmCase();
    CheckBuilder(alarm);
}

TEST(SettingsDomains, ClassicQuorvaFaultsStayMended)
{
    QuorvaCases q;
    q.Reset();
    struct Case {
        const char* Name;
        Quorva::TRatios Ratios;
        int Item;
        const char* Target;
        const char* Message;
    };
    // The last row is one step past the signed 16-bit minimum: -32.769 in thousandths is -32769,
    // below -32768. Each zero ratio is paired with an item that its ratio scales.
    const Case cases[] = {
        // Beyond 32 bits once scaled: once sent as 0, an alarm at any voltage.
        { "voltage far beyond the register", { 1, 1 }, 1, "99999999999", "Alarm #3 Setpoint:" },
        { "PT ratio 0", { 0, 1 }, 1, "230", "Alarm #3 Setpoint:" },
        { "CT ratio 0", { 1, 0 }, 9, "5", "Alarm #3 Setpoint:" },
        { "an empty set point", { 1, 1 }, 1, "", "Alarm #3 Setpoint:" },
        { "power factor below the signed word", { 1, 1 }, 26, "-32.769", "Alarm #3 Setpoint:" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        q.Reset();
        // Index 2 is the third rule, hence "Alarm #3" in the expected messages.
        q.Alarm.Rules[2].Enabled = true;
        q.Alarm.Rules[2].Items = c.Item;
        q.Alarm.Rules[2].TargetValue = QString::fromLatin1(c.Target);
        const Quorva::TWriteBuild b = Quorva::BuildAlarmWrites(q.Alarm, c.Ratios);
        EXPECT_TRUE(b.Requests.isEmpty());
        EXPECT_TRUE(b.Error.startsWith(QLatin1String(c.Message))) << b.Error.toStdString();
    }
    // A whole-number field takes no fraction: "12.7" is refused, never rounded to 13.
    q.Reset();
    q.General.CT1 = "12.7";
    const Quorva::TWriteBuild b = Quorva::BuildGeneralWrites(q.General, q.General.Password, 0);
    EXPECT_EQ(b.Error, "CT1: '12.7' is not a whole number");
}

TEST(SettingsDomains, ClassicQuorvaFileWithValuesOutsideTheirListsIsRefusedWhole)
{
    QTemporaryDir dir;
    QuorvaCases q;
    q.Reset();
    // Cut to 16 bits, 70000 would become 4464 and 65536 would become 0, an ordinary index. 999
    // fits the word, so only the list can refuse it.
    for (const auto& [key, value] : { std::pair { "VoltageWiring", "70000" }, std::pair { "DO1Output", "65536" },
             std::pair { "AlarmRule2Items", "999" } }) {
        IniFile ini(dir.filePath(QStringLiteral("q.ini")));
        // A complete valid section goes in first, so the one key overwritten next is the only
        // reason to refuse.
        Quorva::WriteSettingsSection(ini, q.General, q.Alarm);
        ini.WriteString(QStringLiteral("Quorva"), QLatin1String(key), QLatin1String(value));
        TQuorvaGeneralSettings g = q.General;
        TQuorvaAlarmSettings a = q.Alarm;
        // The file holds "400" for PT1, so this marker shows whether the reader stored anything
        // before it threw.
        g.PT1 = "unchanged";
        try {
            Quorva::ReadSettingsSection(ini, g, a);
            ADD_FAILURE() << key << " taken";
        } catch (const ESettingsFieldError& e) {
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("%1=%2").arg(key, value))) << e.what();
        }
        EXPECT_EQ(g.PT1, "unchanged") << "nothing of a refused file is taken";
    }
}

} // namespace
