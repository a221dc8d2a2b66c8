#include "IniFile.h"
#include "glbQuorvaWrites.h"
#include "glbSettingsField.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

// Every write builder against the domains of its fields: the first value outside each side of a
// domain is refused naming the field, nothing is built, and the same value in a settings file is
// refused naming the key and the value. The values come from the domain tables themselves, and the
// fields a builder takes are recorded as it runs, so a field added to a builder without a domain
// and a row here fails.

namespace {

// What to put in a field to leave its domain: item indexes, numbers, a fraction for a whole number.
QStringList OutsideValues(const TFieldDomain& d)
{
    using K = TFieldDomain::EKind;
    if (d.Kind == K::List)
        return { QStringLiteral("-1"), QString::number(d.Items) };
    if (!d.Values.isEmpty()) {
        const auto [low, high] = std::minmax_element(d.Values.begin(), d.Values.end());
        return { QString::number(*low - 1), QString::number(*high + 1), QString::number(*low) + QStringLiteral(".5") };
    }
    if (d.Kind == K::Whole)
        return { QString::number(d.Min - 1), QString::number(d.Max + 1),
            QString::number(d.Min) + QStringLiteral(".5") };
    // One register unit beyond each end, in the units the user types.
    return { QString::number((static_cast<double>(d.Min) - 1) / d.Scale, 'g', 17),
        QString::number((static_cast<double>(d.Max) + 1) / d.Scale, 'g', 17) };
}

// Both ends of a domain, which must be taken.
QStringList InsideValues(const TFieldDomain& d)
{
    using K = TFieldDomain::EKind;
    if (d.Kind == K::List)
        return { QStringLiteral("0"), QString::number(d.Items - 1) };
    if (!d.Values.isEmpty())
        return { QString::number(d.Values.first()), QString::number(d.Values.last()) };
    if (d.Kind == K::Whole)
        return { QString::number(d.Min), QString::number(d.Max) };
    return { QString::number(d.Min / d.Scale, 'g', 17), QString::number(d.Max / d.Scale, 'g', 17) };
}

// One builder of a family: its fields by key, how a test sets each, and how it builds.
struct TBuilderCase {
    const char* Name;
    QList<TKeyedDomain> Fields;
    std::function<void()> Reset; // settings that build
    std::map<QString, std::function<void(const QString&)>> Set;
    std::function<QString()> Build; // the refusal, or empty with the requests in Built
    QStringList* Built;
    // The settings file: write the settings, read them back (throws for a refused value).
    std::function<void(IniFile&)> WriteFile;
    std::function<void(const IniFile&)> ReadFile;
    QString FileSection;
};

void CheckBuilder(TBuilderCase& c)
{
    SCOPED_TRACE(c.Name);
    // Every field the builder takes has a domain in the table and a row here, and the other way round.
    c.Reset();
    {
        SettingsField::TDomainProbe probe;
        ASSERT_EQ(c.Build(), QString());
        ASSERT_FALSE(c.Built->isEmpty());
        QSet<QString> seen;
        for (const TFieldDomain& d : probe.Seen)
            seen.insert(d.Caption);
        QSet<QString> table;
        for (const TKeyedDomain& f : c.Fields)
            table.insert(f.Domain.Caption);
        EXPECT_EQ(seen, table) << "a builder field without a domain, or a domain the builder does not take";
    }
    for (const TKeyedDomain& f : c.Fields) {
        SCOPED_TRACE(f.Key.toStdString());
        ASSERT_TRUE(c.Set.count(f.Key)) << "no way to set this field in the test";
        for (const QString& inside : InsideValues(f.Domain)) {
            c.Reset();
            c.Set.at(f.Key)(inside);
            EXPECT_EQ(c.Build(), QString()) << inside.toStdString();
        }
        for (const QString& outside : OutsideValues(f.Domain)) {
            c.Reset();
            c.Set.at(f.Key)(outside);
            const QString refusal = c.Build();
            EXPECT_TRUE(refusal.startsWith(f.Domain.Caption + QLatin1Char(':')))
                << outside.toStdString() << " -> " << refusal.toStdString();
            EXPECT_TRUE(c.Built->isEmpty()) << outside.toStdString();
        }
    }
}

void CheckFile(TBuilderCase& c)
{
    SCOPED_TRACE(c.Name);
    QTemporaryDir dir;
    for (const TKeyedDomain& f : c.Fields) {
        for (const QString& outside : OutsideValues(f.Domain)) {
            // A list index is an integer in a file: only the two ends apply.
            if (f.Domain.Kind == TFieldDomain::EKind::List && outside.contains(QLatin1Char('.')))
                continue;
            c.Reset();
            IniFile ini(dir.filePath(QStringLiteral("s.ini")));
            c.WriteFile(ini);
            ini.WriteString(c.FileSection, f.Key, outside);
            c.Reset();
            try {
                c.ReadFile(ini);
                ADD_FAILURE() << f.Key.toStdString() << "=" << outside.toStdString() << " was taken";
            } catch (const ESettingsFieldError& e) {
                const QString message = QString::fromStdString(e.what());
                EXPECT_TRUE(message.contains(f.Key + QLatin1Char('=') + outside)) << message.toStdString();
            }
            // Nothing of the file was taken: the settings still build as before.
            EXPECT_EQ(c.Build(), QString()) << f.Key.toStdString();
        }
    }
}

// ---- Classic Quorva ----

struct QuorvaCases {
    TQuorvaGeneralSettings General;
    TQuorvaAlarmSettings Alarm;
    Quorva::TRatios Ratios { 1, 1 };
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
    void Reset()
    {
        General = ValidGeneral();
        Alarm = ValidAlarm();
    }
    static std::function<void(const QString&)> Text(QString& field)
    {
        return [&field](const QString& v) { field = v; };
    }
    static std::function<void(const QString&)> Index(int& field)
    {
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
            c.Set[QStringLiteral("AlarmRule%1TargetValue").arg(n)] = [&r](const QString& v) {
                r.Items = 0;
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
    for (const auto& [key, value] : { std::pair { "VoltageWiring", "7" }, std::pair { "DO1Output", "42" },
             std::pair { "AlarmRule2Items", "999" } }) {
        IniFile ini(dir.filePath(QStringLiteral("q.ini")));
        Quorva::WriteSettingsSection(ini, q.General, q.Alarm);
        ini.WriteString(QStringLiteral("Quorva"), QLatin1String(key), QLatin1String(value));
        TQuorvaGeneralSettings g = q.General;
        TQuorvaAlarmSettings a = q.Alarm;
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
