/*
 * Turns the General and Alarm settings into register writes, stores them in a settings file and
 * reads them back. The domain tables, keyed by settings name, are shared by the write builders and
 * the file check, so both apply the same limits. A builder passes each field through its domain
 * into TWords, which collects the words in register order, and adds requests only after everything
 * has converted. File access goes through SettingsKeys, whose entries point straight into the
 * caller's structures. The remaining functions build single requests for relays, energy, maxima
 * and minima, and the password.
 */
#include "glbQuorvaWrites.h"

#include "IniFile.h"
#include "cstQuorva.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbRegisterWords.h"
#include "glbSettingsField.h"
#include "glbSettingsFileKeys.h"
#include "glbSettingsFileValues.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Quorva {

namespace {

const QString Section = QString::fromLatin1(SettingsSection);

using FieldDomain::AlarmChannelReason;
using FieldDomain::Decimal;
using FieldDomain::List;
using FieldDomain::ListOf;
using FieldDomain::OneOf;
using FieldDomain::OrNotSet;
using FieldDomain::StrictList;
using FieldDomain::Whole;

// Gives names such as "AlarmRule3Items". The same function serves the domain table, the write
// builder and the file, which keeps their keys equal.
QString RuleKey(int n, const char* name)
{
    return QStringLiteral("AlarmRule%1%2").arg(n).arg(QLatin1String(name));
}

QString RuleCaption(int n, const char* column)
{
    return QStringLiteral("Alarm #%1 %2").arg(n).arg(QLatin1String(column));
}

// Collects the converted words of one write.
class TWords {
public:
    // Take checks the text against the key's domain and throws ESettingsFieldError if it is
    // refused; the word is appended only afterwards. The order of the calls is therefore the order
    // of the registers.
    void Text(const char* key, const QString& text, const QList<TKeyedDomain>& domains)
    {
        Word(SettingsField::Take(DomainOf(domains, key), text));
    }
    void Index(const char* key, int index, const QList<TKeyedDomain>& domains)
    {
        Word(SettingsField::Take(DomainOf(domains, key), index));
    }
    void Word(std::int64_t v) { Hex += WordHexFields(SettingsField::WordOf(v)); }
    // Appends two registers. PT1 needs them, as its upper limit of 500000 does not fit in 16 bits.
    void Long(std::int64_t v) { Hex += LongHexFields(static_cast<std::uint32_t>(v)); }
    // Empties the buffer, so the same object can collect the next request from its start.
    QString Take()
    {
        QString out = Hex;
        Hex.clear();
        return out;
    }

private:
    QString Hex;
};

} // namespace

// Each key here must match the name used in BuildGeneralWrites and in SettingsKeys. The captions
// are what the user knows the field by.
const QList<TKeyedDomain>& GeneralDomains()
{
    static const QList<TKeyedDomain> Domains = FieldDomain::HeldLists({
        { QStringLiteral("Password"), Whole(QStringLiteral("Password"), 0, 9999) },
        { QStringLiteral("Address"), Whole(QStringLiteral("Address"), 1, 247) },
        { QStringLiteral("Baudrate"),
            ListOf(QStringLiteral("Baud Rate"), { 600, 1200, 2400, 4800, 9600, 19200, 38400 }) },
        { QStringLiteral("VoltageWiring"), List(QStringLiteral("Wiring Voltage"), 3) },
        { QStringLiteral("CurrentWiring"), List(QStringLiteral("Wiring Current"), 3) },
        { QStringLiteral("PT1"), OrNotSet(Whole(QStringLiteral("PT1"), 100, 500000)) },
        { QStringLiteral("PT2"), OrNotSet(Whole(QStringLiteral("PT2"), 100, 400)) },
        { QStringLiteral("CT1"), OrNotSet(Whole(QStringLiteral("CT1"), 5, 10000)) },
        { QStringLiteral("DOWorking"), List(QStringLiteral("DO Type"), 2) },
        { QStringLiteral("DO1Output"), List(QStringLiteral("DO 1 Output"), 9) },
        { QStringLiteral("DO2Output"), List(QStringLiteral("DO 2 Output"), 9) },
        // Sent in steps of 20 ms (integer division).
        { QStringLiteral("PulseWidth"), OrNotSet(Whole(QStringLiteral("Pulse Width"), 20, 1000)) },
        { QStringLiteral("PulseConst"), OrNotSet(Whole(QStringLiteral("1 Pulse ="), 1, 6000)) },
        { QStringLiteral("RO1Output"), List(QStringLiteral("RO1 Output Mode"), 2) },
        { QStringLiteral("RO1OnTime"), OrNotSet(Whole(QStringLiteral("RO1 On Time"), 50, 3000)) },
        { QStringLiteral("RO2Output"), List(QStringLiteral("RO2 Output Mode"), 2) },
        { QStringLiteral("RO2OnTime"), OrNotSet(Whole(QStringLiteral("RO2 On Time"), 50, 3000)) },
        { QStringLiteral("BacklightTime"), Whole(QStringLiteral("Turn On the Backlight"), 0, 120) },
        { QStringLiteral("DemandWndInterval"), OrNotSet(Whole(QStringLiteral("Averaging Interval Window"), 1, 30)) },
    });
    return Domains;
}

const QList<TKeyedDomain>& AlarmDomains()
{
    // Built once, on the first call, because the rule keys and captions have to be composed for
    // the nine rules.
    static const QList<TKeyedDomain> Domains = [] {
        QList<TKeyedDomain> d;
        for (int n = 1; n <= 9; ++n) {
            d.append({ RuleKey(n, "Items"),
                StrictList(RuleCaption(n, "Alarm Channel"), AlarmItemCount, AlarmChannelReason) });
            d.append({ RuleKey(n, "Operator"), List(RuleCaption(n, "Limit"), 2) });
        }
        d.append({ QStringLiteral("AlarmDelay"), List(QStringLiteral("Alarm Delay"), 256) });
        return d;
    }();
    return Domains;
}

// Returns a reference into the given list, so the list must outlive its use; both tables here are
// static and do.
const TFieldDomain& DomainOf(const QList<TKeyedDomain>& domains, const char* key)
{
    for (const TKeyedDomain& d : domains) {
        if (d.Key == QLatin1String(key))
            return d.Domain;
    }
    // A builder's key missing from its table is a fault of this program, not of the user's input.
    throw std::logic_error(std::string("no domain for settings key ") + key);
}

// A signed item allows negative set points down to the signed word's minimum, while an unsigned
// one starts at 0 and can use the full word. Testing against the wrong range would accept values
// that the register reads as something else.
TFieldDomain AlarmTargetDomain(int rule, bool signedItem)
{
    // Register units: the converter scales by the item and the ratios.
    return signedItem
        ? Decimal(RuleCaption(rule, "Setpoint"), 1, FieldDomain::SignedWordMin, FieldDomain::SignedWordMax)
        : Decimal(RuleCaption(rule, "Setpoint"), 1, 0, FieldDomain::Word);
}

// Converts all fields before it fills Requests, so a refused field returns an error and no part of
// the write. The 17 single-word fields and the two words of PT1 make 19 registers, which is the
// 0x13 in the request, and 38 bytes, the 0x26.
TWriteBuild BuildGeneralWrites(const TQuorvaGeneralSettings& g, const QString& password, int modelIndex)
{
    TWriteBuild build;
    bool ok = false;
    // Tested before the domains, since a bad address is reported by its own flag as well as by the
    // error text.
    build.Address = g.Address.trimmed().toInt(&ok);
    if (!ok || build.Address < 1 || build.Address > 247) {
        build.InvalidAddress = true;
        build.Error = QStringLiteral("Invalid device address");
        return build;
    }
    const QList<TKeyedDomain>& d = GeneralDomains();
    TWords w;
    try {
        w.Text("Password", password, d);
        w.Text("Address", g.Address, d);
        w.Text("Baudrate", g.Baudrate, d);
        w.Index("VoltageWiring", g.VoltageWiring, d);
        w.Index("CurrentWiring", g.CurrentWiring, d);
        // Must stay between CurrentWiring and PT2: it fills the sixth and seventh registers, and
        // moving it would shift each word after it.
        w.Long(SettingsField::Take(DomainOf(d, "PT1"), g.PT1));
        w.Text("PT2", g.PT2, d);
        w.Text("CT1", g.CT1, d);
        w.Index("DOWorking", g.DOWorking, d);
        w.Index("DO1Output", g.DO1Output, d);
        w.Index("DO2Output", g.DO2Output, d);
        // The check applies to the milliseconds and the division follows it: 50 passes the range
        // 20 to 1000 and is sent as 2, which is 40 ms.
        w.Word(SettingsField::Take(DomainOf(d, "PulseWidth"), g.PulseWidth) / 20);
        w.Text("PulseConst", g.PulseConst, d);
        w.Index("RO1Output", g.RO1Output, d);
        w.Text("RO1OnTime", g.RO1OnTime, d);
        w.Index("RO2Output", g.RO2Output, d);
        w.Text("RO2OnTime", g.RO2OnTime, d);
        w.Text("BacklightTime", g.BacklightTime, d);
    } catch (const ESettingsFieldError& e) {
        build.Error = QString::fromStdString(e.what());
        return build;
    }
    const QString general = w.Take();
    // The demand window is sent, and so converted, only where the meter has it.
    QString demand;
    // A refused interval stops the whole build for this model, even though the General words are
    // ready. For other models the field is not looked at, so its content cannot block their write.
    if (modelIndex == 1) {
        try {
            w.Text("DemandWndInterval", g.DemandWndInterval, d);
        } catch (const ESettingsFieldError& e) {
            build.Error = QString::fromStdString(e.what());
            return build;
        }
        demand = w.Take();
    }
    // Each write is followed by a read of the same registers, so that what the meter now holds is
    // fetched after the change. The demand interval at 0x0113 directly follows the General block,
    // which ends at 0x0112, but has its own request.
    build.Requests << QStringLiteral("01,10,01,00,00,13,26") + general << QStringLiteral("01,03,01,00,00,13");
    if (modelIndex == 1)
        build.Requests << QStringLiteral("01,10,01,13,00,01,02") + demand << QStringLiteral("01,03,01,13,00,01");
    return build;
}

// Computes the ratios from the same checked values that BuildGeneralWrites sends. A refused field
// becomes NaN rather than an error, and RatiosOf then has no usable ratio to give for it.
TRatios SentRatios(const TQuorvaGeneralSettings& g, double ctRating)
{
    const QList<TKeyedDomain>& d = GeneralDomains();
    const auto value = [&d](const char* key, const QString& text) {
        try {
            return static_cast<double>(SettingsField::Take(DomainOf(d, key), text));
        } catch (const ESettingsFieldError&) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    };
    return RatiosOf(value("PT1", g.PT1), value("PT2", g.PT2), value("CT1", g.CT1), ctRating);
}

// The block is four words (enabled mask, delay, two output masks) and three words for each of nine
// rules, 31 registers in all. It goes out in two writes: the first four rules make 4 + 12 = 16
// registers from 0x0330, and the other five make 15 from 0x0340. The byte counts 0x20 and 0x1E
// follow from that. As in the General build, a refused field leaves Requests empty.
TWriteBuild BuildAlarmWrites(const TQuorvaAlarmSettings& a, const TRatios& ratios)
{
    TWriteBuild build;
    std::uint16_t enabled = 0;
    std::uint16_t do1 = 0;
    std::uint16_t do2 = 0;
    for (int n = 0; n < 9; ++n) {
        const TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n)];
        // Rule 1 is bit 0 and rule 9 is bit 8, so nine enabled rules give 0x01FF.
        enabled |= static_cast<std::uint16_t>(rule.Enabled ? 1 << n : 0);
        do1 |= static_cast<std::uint16_t>(rule.ToDO1 ? 1 << n : 0);
        do2 |= static_cast<std::uint16_t>(rule.ToDO2 ? 1 << n : 0);
    }
    const QList<TKeyedDomain>& d = AlarmDomains();
    TWords w;
    QStringList rules;
    try {
        w.Word(enabled);
        w.Index("AlarmDelay", a.AlarmDelay, d);
        w.Word(do1);
        w.Word(do2);
        for (int n = 1; n <= 9; ++n) {
            const TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n - 1)];
            // The temporary byte array lives until the end of the statement, long enough for the
            // key pointer, which Index uses only for the lookup. The channel is checked here
            // first, so the set point below is scaled for a valid item.
            w.Index(RuleKey(n, "Items").toLatin1().constData(), rule.Items, d);
            w.Index(RuleKey(n, "Operator").toLatin1().constData(), rule.Operator, d);
            const TFieldDomain target = AlarmTargetDomain(n, AlarmItemSigned(rule.Items));
            // The set point of an enabled rule must be a number: an empty one is never sent as 0.
            // A rule that is off keeps the meter's 0 for an empty text, as it cannot fire.
            if (rule.Enabled && rule.TargetValue.trimmed().isEmpty())
                SettingsField::Take(target, rule.TargetValue);
            // The text is in the item's own unit, so ParseAlarmTarget scales it by the ratios, and
            // the target domain is stated in the resulting register units.
            w.Word(SettingsField::TakeConverted(
                target, rule.TargetValue, [&] { return ParseAlarmTarget(ratios, rule.Items, rule.TargetValue); }));
            // Cuts the words after the fourth rule; Take empties the buffer, so the fifth rule
            // begins the second write.
            if (n == 4)
                rules << w.Take();
        }
    } catch (const ESettingsFieldError& e) {
        build.Error = QString::fromStdString(e.what());
        return build;
    }
    rules << w.Take();
    // One read of all 31 registers follows both writes, so the reply shows the block as a whole.
    build.Requests << QStringLiteral("01,10,03,30,00,10,20") + rules[0]
                   << QStringLiteral("01,10,03,40,00,0F,1E") + rules[1] << QStringLiteral("01,03,03,30,00,1F");
    return build;
}

namespace {

// The section's keys in the file's order: the General page, the nine rules, the alarm delay. The
// address is the device's own, never taken from a file.
TSettingsFileKeys SettingsKeys(TQuorvaGeneralSettings& g, TQuorvaAlarmSettings& a)
{
    // The entries hold pointers to the fields of g and a, so the list must not be used after
    // either is gone.
    TSettingsFileKeys keys;
    TSettingsFileKeyTable t(keys);
    t.Section(Section);
    t.Page(QString::fromLatin1(cstQuorva::Node::General));
    t.Add("Password", &g.Password);
    t.Add("Address", &g.Address, TSettingsKeyRule::NotRead);
    t.Add("Baudrate", &g.Baudrate);
    t.Add("VoltageWiring", &g.VoltageWiring);
    t.Add("CurrentWiring", &g.CurrentWiring);
    t.Add("PT1", &g.PT1);
    t.Add("PT2", &g.PT2);
    t.Add("CT1", &g.CT1);
    t.Add("DOWorking", &g.DOWorking);
    t.Add("DO1Output", &g.DO1Output);
    t.Add("DO2Output", &g.DO2Output);
    t.Add("PulseWidth", &g.PulseWidth);
    t.Add("PulseConst", &g.PulseConst);
    t.Add("RO1Output", &g.RO1Output);
    t.Add("RO1OnTime", &g.RO1OnTime);
    t.Add("RO2Output", &g.RO2Output);
    t.Add("RO2OnTime", &g.RO2OnTime);
    t.Add("BacklightTime", &g.BacklightTime);
    t.Add("DemandWndInterval", &g.DemandWndInterval);
    t.Page(QString::fromLatin1(cstQuorva::Node::Alarm));
    // File keys count the rules from 1, the array from 0.
    for (int n = 1; n <= 9; ++n) {
        TQuorvaAlarmRule& rule = a.Rules[static_cast<std::size_t>(n - 1)];
        t.Add(RuleKey(n, "Enabled"), &rule.Enabled);
        t.Add(RuleKey(n, "Items"), &rule.Items);
        t.Add(RuleKey(n, "Operator"), &rule.Operator);
        t.Add(RuleKey(n, "TargetValue"), &rule.TargetValue);
        t.Add(RuleKey(n, "ToDO1"), &rule.ToDO1);
        t.Add(RuleKey(n, "ToDO2"), &rule.ToDO2);
    }
    t.Add("AlarmDelay", &a.AlarmDelay);
    return keys;
}

} // namespace

void WriteSettingsSection(IniFile& ini, const TQuorvaGeneralSettings& g, const TQuorvaAlarmSettings& a)
{
    // The table's pointers are only read here.
    WriteSettingsFileKeys(
        ini, SettingsKeys(const_cast<TQuorvaGeneralSettings&>(g), const_cast<TQuorvaAlarmSettings&>(a)));
}

// Returns false, with the settings untouched, when the section is absent. Otherwise the checks run
// first and ReadSettingsFileKeys fills the fields last; a new check belongs before that call.
bool ReadSettingsSection(const IniFile& ini, TQuorvaGeneralSettings& g, TQuorvaAlarmSettings& a)
{
    if (!ini.SectionExists(Section))
        return false;
    // Every value is checked before any field changes: a refused file leaves the settings as they were.
    CheckSettingsFileSection(ini, Section, GeneralDomains());
    CheckSettingsFileSection(ini, Section, AlarmDomains());
    for (int n = 1; n <= 9; ++n) {
        const QString key = RuleKey(n, "TargetValue");
        const QString target = ini.ReadString(Section, key, QString());
        // A set point in the file is in the item's unit, and its register value depends on the
        // ratios, so only a wide numeric range is tested here. The register's own range is applied
        // in BuildAlarmWrites. An empty text is allowed, as a rule that is off may have none.
        if (!target.trimmed().isEmpty())
            SettingsField::CheckFileValue(Decimal(RuleCaption(n, "Setpoint"), 1, -(1LL << 53), 1LL << 53), key, target);
    }
    const TSettingsFileKeys keys = SettingsKeys(g, a);
    // Flags and numbers must read as what they are: none is read as its default (the page's and
    // the delay first, then the rules').
    TSettingsFileKeys checked = keys;
    // Reorders only the copy, so keys keeps the file's order for the read. The stable form also
    // preserves the order inside each group; the effect is that AlarmDelay, last in the file, is
    // checked before the rules.
    std::stable_partition(checked.begin(), checked.end(),
        [](const TSettingsFileKey& k) { return !k.Key.startsWith(QLatin1String("AlarmRule")); });
    CheckSettingsFileKeys(ini, checked);
    ReadSettingsFileKeys(ini, keys);
    return true;
}

// Relay 1 is coil 0; any other number addresses coil 1.
QString RelayWrite(int relay, bool on)
{
    return CoilWriteRequest(relay == 1 ? 0 : 1, on);
}

// The tag is an offset in registers, not the number of a counter. A preset fills two registers, so
// tag 0 covers 0x0156 and 0x0157, and tag 2 starts the next pair at 0x0158.
QString EnergyPresetWrite(int tag, std::uint32_t tenths)
{
    return LongWriteRequest(static_cast<std::uint16_t>(0x0156 + tag), tenths);
}

// Sixteen zero words clear 0x0156 to 0x0165, the same registers that the energy page reads.
QString EnergyResetWrite()
{
    return RegisterWriteRequest(0x0156, QList<std::uint16_t>(16, 0));
}

// This register lies just past the demand interval at 0x0113, so neither of the settings writes
// touches it.
QString MaxMinResetWrite()
{
    return RegisterWriteRequest(0x0114, { 0x000A });
}

// Writes just the first register of the General block, then reads the whole block; the order
// matters, as the read is meant to follow the password.
QStringList PasswordRequests(std::uint16_t password)
{
    return { RegisterWriteRequest(0x0100, { password }), RegisterReadRequest(0x0100, 0x13) };
}

// Two entries are needed because the alarm delay at 0x0331, a plain number, sits between the
// masks. The second entry spans two registers, 0x0332 and 0x0333, for DO1 and DO2.
const QList<TDeviceExchange::TRegisterBits>& SettingsFieldBits()
{
    // The alarm masks (enabled, DO1, DO2): one bit for each of nine rules.
    static const QList<TDeviceExchange::TRegisterBits> bits
        = { { 0x0330, TDeviceExchange::Reserved(0x01FF) }, { 0x0332, TDeviceExchange::Reserved(0x01FF), 2 } };
    return bits;
}

} // namespace Quorva
