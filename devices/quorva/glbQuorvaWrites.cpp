#include "glbQuorvaWrites.h"

#include "IniFile.h"
#include "glbMain.h"

#include <cmath>

namespace Quorva {

namespace {

const QString Section = QString::fromLatin1(SettingsSection);

// Collects converted words; the first failure is kept and every later field is skipped.
class TWords {
public:
    QString Error;

    // The rounded number of a text, divided (integer division) by `divisor` before it is sent.
    void Integer(const char* field, const QString& text, std::int64_t low = 0, std::int64_t high = 65535,
        std::int64_t divisor = 1)
    {
        if (!Error.isEmpty())
            return;
        double v = 0;
        if (!Parse(text, v))
            return;
        const double rounded = std::nearbyint(v);
        if (std::isfinite(rounded) && std::fabs(rounded) < 9e15)
            Put(field, static_cast<double>(static_cast<std::int64_t>(rounded) / divisor), low, high, false);
        else
            Put(field, rounded, low, high, false);
    }
    void Choice(const char* field, int index)
    {
        if (!Error.isEmpty())
            return;
        if (index < 0) {
            Error = QStringLiteral("No item is chosen for %1; nothing was sent.").arg(QLatin1String(field));
            return;
        }
        Put(field, index, 0, 65535, false);
    }
    void Long(const char* field, const QString& text)
    {
        if (!Error.isEmpty())
            return;
        double v = 0;
        if (Parse(text, v))
            Put(field, std::nearbyint(v), 0, 4294967295.0, true);
    }
    void Word(std::uint16_t w) { Hex += WordHexFields(w); }
    // A number already scaled (a set point): 16 bits, signed or not.
    void Scaled(const char* field, std::int64_t v)
    {
        if (Error.isEmpty())
            Put(field, static_cast<double>(v), -32768, 65535, false);
    }
    QString Take()
    {
        QString out = Hex;
        Hex.clear();
        return out;
    }

private:
    bool Parse(const QString& text, double& v)
    {
        try {
            v = ParseFloatWithUnit(text);
            return true;
        } catch (const EConvertError& e) {
            Error = QString::fromStdString(e.what());
            return false;
        }
    }
    void Put(const char* field, double v, double low, double high, bool twoWords)
    {
        if (!std::isfinite(v) || v < low || v > high) {
            Error = QStringLiteral("The value of %1 does not fit the meter's register; nothing was sent.")
                        .arg(QLatin1String(field));
            return;
        }
        const auto bits = static_cast<std::int64_t>(v);
        if (twoWords)
            Hex += LongHexFields(static_cast<std::uint32_t>(bits));
        else
            Hex += WordHexFields(static_cast<std::uint16_t>(bits & 0xFFFF));
    }
    QString Hex;
};

QString RuleKey(int n, const char* name)
{
    return QStringLiteral("AlarmRule%1%2").arg(n).arg(QLatin1String(name));
}

} // namespace

TWriteBuild BuildGeneralWrites(const TQuorvaGeneralSettings& g, const QString& password, int modelIndex)
{
    TWriteBuild build;
    bool ok = false;
    build.Address = g.Address.trimmed().toInt(&ok);
    if (!ok || build.Address < 1 || build.Address > 247) {
        build.InvalidAddress = true;
        build.Error = QStringLiteral("Invalid device address");
        return build;
    }
    TWords w;
    w.Integer("Password", password, 0, 9999);
    w.Integer("Address", g.Address, 1, 247);
    w.Integer("Baudrate", g.Baudrate);
    w.Choice("VoltageWiring", g.VoltageWiring);
    w.Choice("CurrentWiring", g.CurrentWiring);
    w.Long("PT1", g.PT1);
    w.Integer("PT2", g.PT2);
    w.Integer("CT1", g.CT1);
    w.Choice("DOWorking", g.DOWorking);
    w.Choice("DO1Output", g.DO1Output);
    w.Choice("DO2Output", g.DO2Output);
    w.Integer("PulseWidth", g.PulseWidth, 0, 65535, 20); // sent in steps of 20 ms
    w.Integer("PulseConst", g.PulseConst);
    w.Choice("RO1Output", g.RO1Output);
    w.Integer("RO1OnTime", g.RO1OnTime);
    w.Choice("RO2Output", g.RO2Output);
    w.Integer("RO2OnTime", g.RO2OnTime);
    w.Integer("BacklightTime", g.BacklightTime);
    const QString general = w.Take();
    // The demand window is sent, and so converted, only where the meter has it.
    QString demand;
    if (modelIndex == 1) {
        w.Integer("DemandWndInterval", g.DemandWndInterval);
        demand = w.Take();
    }
    if (!w.Error.isEmpty()) {
        build.Error = w.Error;
        return build;
    }
    build.Requests << QStringLiteral("01,10,01,00,00,13,26") + general << QStringLiteral("01,03,01,00,00,13");
    if (modelIndex == 1)
        build.Requests << QStringLiteral("01,10,01,13,00,01,02") + demand << QStringLiteral("01,03,01,13,00,01");
    return build;
}

TWriteBuild BuildAlarmWrites(const TQuorvaAlarmSettings& a, const TRatios& ratios)
{
    TWriteBuild build;
    std::uint16_t enabled = 0;
    std::uint16_t do1 = 0;
    std::uint16_t do2 = 0;
    for (int n = 0; n < 9; ++n) {
        const TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n)];
        enabled |= static_cast<std::uint16_t>(rule.Enabled ? 1 << n : 0);
        do1 |= static_cast<std::uint16_t>(rule.ToDO1 ? 1 << n : 0);
        do2 |= static_cast<std::uint16_t>(rule.ToDO2 ? 1 << n : 0);
    }
    TWords w;
    w.Word(enabled);
    w.Choice("AlarmDelay", a.AlarmDelay);
    w.Word(do1);
    w.Word(do2);
    QStringList rules;
    for (int n = 1; n <= 9 && w.Error.isEmpty(); ++n) {
        const TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n - 1)];
        const QByteArray items = RuleKey(n, "Items").toLatin1();
        const QByteArray op = RuleKey(n, "Operator").toLatin1();
        const QByteArray target = RuleKey(n, "TargetValue").toLatin1();
        w.Choice(items.constData(), rule.Items);
        w.Choice(op.constData(), rule.Operator);
        if (!w.Error.isEmpty())
            break;
        try {
            w.Scaled(target.constData(), ParseAlarmTarget(ratios, rule.Items, rule.TargetValue));
        } catch (const EConvertError& e) {
            w.Error = QString::fromStdString(e.what());
        }
        if (n == 4)
            rules << w.Take();
    }
    if (!w.Error.isEmpty()) {
        build.Error = w.Error;
        return build;
    }
    rules << w.Take();
    build.Requests << QStringLiteral("01,10,03,30,00,10,20") + rules[0]
                   << QStringLiteral("01,10,03,40,00,0F,1E") + rules[1] << QStringLiteral("01,03,03,30,00,1F");
    return build;
}

void WriteSettingsSection(IniFile& ini, const TQuorvaGeneralSettings& g, const TQuorvaAlarmSettings& a)
{
    ini.WriteString(Section, QStringLiteral("Password"), g.Password);
    ini.WriteString(Section, QStringLiteral("Address"), g.Address);
    ini.WriteString(Section, QStringLiteral("Baudrate"), g.Baudrate);
    ini.WriteInteger(Section, QStringLiteral("VoltageWiring"), g.VoltageWiring);
    ini.WriteInteger(Section, QStringLiteral("CurrentWiring"), g.CurrentWiring);
    ini.WriteString(Section, QStringLiteral("PT1"), g.PT1);
    ini.WriteString(Section, QStringLiteral("PT2"), g.PT2);
    ini.WriteString(Section, QStringLiteral("CT1"), g.CT1);
    ini.WriteInteger(Section, QStringLiteral("DOWorking"), g.DOWorking);
    ini.WriteInteger(Section, QStringLiteral("DO1Output"), g.DO1Output);
    ini.WriteInteger(Section, QStringLiteral("DO2Output"), g.DO2Output);
    ini.WriteString(Section, QStringLiteral("PulseWidth"), g.PulseWidth);
    ini.WriteString(Section, QStringLiteral("PulseConst"), g.PulseConst);
    ini.WriteInteger(Section, QStringLiteral("RO1Output"), g.RO1Output);
    ini.WriteString(Section, QStringLiteral("RO1OnTime"), g.RO1OnTime);
    ini.WriteInteger(Section, QStringLiteral("RO2Output"), g.RO2Output);
    ini.WriteString(Section, QStringLiteral("RO2OnTime"), g.RO2OnTime);
    ini.WriteString(Section, QStringLiteral("BacklightTime"), g.BacklightTime);
    ini.WriteString(Section, QStringLiteral("DemandWndInterval"), g.DemandWndInterval);
    for (int n = 1; n <= 9; ++n) {
        const TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n - 1)];
        ini.WriteBool(Section, RuleKey(n, "Enabled"), rule.Enabled);
        ini.WriteInteger(Section, RuleKey(n, "Items"), rule.Items);
        ini.WriteInteger(Section, RuleKey(n, "Operator"), rule.Operator);
        ini.WriteString(Section, RuleKey(n, "TargetValue"), rule.TargetValue);
        ini.WriteBool(Section, RuleKey(n, "ToDO1"), rule.ToDO1);
        ini.WriteBool(Section, RuleKey(n, "ToDO2"), rule.ToDO2);
    }
    ini.WriteInteger(Section, QStringLiteral("AlarmDelay"), a.AlarmDelay);
}

bool ReadSettingsSection(const IniFile& ini, TQuorvaGeneralSettings& g, TQuorvaAlarmSettings& a)
{
    if (!ini.SectionExists(Section))
        return false;
    const auto text = [&ini](const char* key) { return ini.ReadString(Section, QLatin1String(key), QString()); };
    const auto number = [&ini](const char* key) { return ini.ReadInteger(Section, QLatin1String(key), 0); };
    g.Password = text("Password");
    g.Baudrate = text("Baudrate");
    g.VoltageWiring = number("VoltageWiring");
    g.CurrentWiring = number("CurrentWiring");
    g.PT1 = text("PT1");
    g.PT2 = text("PT2");
    g.CT1 = text("CT1");
    g.DOWorking = number("DOWorking");
    g.DO1Output = number("DO1Output");
    g.DO2Output = number("DO2Output");
    g.PulseWidth = text("PulseWidth");
    g.PulseConst = text("PulseConst");
    g.RO1Output = number("RO1Output");
    g.RO1OnTime = text("RO1OnTime");
    g.RO2Output = number("RO2Output");
    g.RO2OnTime = text("RO2OnTime");
    g.BacklightTime = text("BacklightTime");
    g.DemandWndInterval = text("DemandWndInterval");
    for (int n = 1; n <= 9; ++n) {
        TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n - 1)];
        rule.Enabled = ini.ReadBool(Section, RuleKey(n, "Enabled"), false);
        rule.Items = ini.ReadInteger(Section, RuleKey(n, "Items"), 0);
        rule.Operator = ini.ReadInteger(Section, RuleKey(n, "Operator"), 0);
        rule.TargetValue = ini.ReadString(Section, RuleKey(n, "TargetValue"), QString());
        rule.ToDO1 = ini.ReadBool(Section, RuleKey(n, "ToDO1"), false);
        rule.ToDO2 = ini.ReadBool(Section, RuleKey(n, "ToDO2"), false);
    }
    a.AlarmDelay = number("AlarmDelay");
    return true;
}

} // namespace Quorva
