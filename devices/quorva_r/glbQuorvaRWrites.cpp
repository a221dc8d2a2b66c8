/*
 * Turns the text, list indexes, flags and times of the Settings pages into register write
 * requests, and builds the one-shot command writes as well. A page builder pairs its domain table
 * with a TWordSource, takes its fields by key, collects the words in register order and then
 * returns the writes followed by the reads of the same area. Because the words are made before the
 * request list, a field that throws leaves the caller with no requests at all. Key strings tie the
 * tables to the builders, and register addresses tie the builders to SettingsFieldBits and to the
 * commands whose registers lie between the settings.
 */
#include "glbQuorvaRWrites.h"

#include "glbFieldNone.h"
#include "glbQuorvaRDecode.h"
#include "glbRegisterWords.h"

#include <functional>
#include <limits>
#include <stdexcept>

namespace QuorvaR {

namespace {

using Words = QList<std::uint16_t>;
using FieldDomain::Decimal;
using FieldDomain::List;
using FieldDomain::ListFromOne;
using FieldDomain::ListOf;
using FieldDomain::OneOf;
using FieldDomain::OrNotSet;
using FieldDomain::Whole;

// Captions are converted from Latin-1 as written, with no translation lookup.
QString Tr(const char* text)
{
    return QString::fromLatin1(text);
}

TKeyedDomain Field(const char* key, const TFieldDomain& domain)
{
    return { QLatin1String(key), domain };
}

// Linear search where the first entry with the key wins. The result refers into the table, so the
// table has to outlive its use.
const TFieldDomain& DomainOf(const QList<TKeyedDomain>& table, const QString& key)
{
    for (const TKeyedDomain& d : table)
        if (d.Key == key)
            return d.Domain;
    // A builder's key missing from its table is a fault of this program, not of the user's input.
    throw std::logic_error("no domain for settings key " + key.toStdString());
}

// RuleKey(3, "Items") gives AlarmRule3Items. AlarmDomains and AlarmSettingsRequests both form
// their keys here, so the two sides match as long as the name passed is the same.
QString RuleKey(int rule, const char* name)
{
    return QStringLiteral("AlarmRule%1%2").arg(rule).arg(QLatin1String(name));
}

QString RuleCaption(int rule, const char* column)
{
    return QStringLiteral("Alarm rule %1 %2").arg(rule).arg(QLatin1String(column));
}

// Season 2 with FromMonth gives TOUSeason2FromMonth. The name is appended after the number is
// filled in, so a caller with a numbered name, such as a sector's, has to fill in that number
// itself first.
QString SeasonKey(int season, const QString& name)
{
    return QStringLiteral("TOUSeason%1").arg(season) + name;
}

QString SeasonCaption(int season, const QString& name)
{
    return QStringLiteral("TOU Schedule #%1 ").arg(season) + name;
}

// The fields of one page turned into words, every value taken through its field's domain (found
// by its settings-file key).
class TWordSource {
public:
    // Keeps a reference and no copy, so the table must live as long as this object. The page
    // builders pass function-local statics, which meet that.
    explicit TWordSource(const QList<TKeyedDomain>& table)
        : Table(table)
    {
    }

    // The register value of a field (a list index as stored, a number as typed).
    std::int64_t Value(const QString& key, const QString& text) const
    {
        // Text that does not fit the field's domain throws ESettingsFieldError from here, which is
        // how one bad field stops a whole page. A key absent from the table ends in a logic_error
        // instead.
        return SettingsField::Take(DomainOf(Table, key), text);
    }
    // An index is turned into text so that it passes through the same domain check as a typed
    // number.
    std::int64_t Value(const QString& key, int index) const { return Value(key, QString::number(index)); }
    template <class T> std::int64_t Value(const char* key, const T& field) const
    {
        return Value(QLatin1String(key), field);
    }
    // The offset is added after the domain check, so the domain describes the value as the page
    // holds it. Month fields use 1: a stored index of 0 goes out as register value 1.
    template <class T> std::uint16_t Word(const QString& key, const T& field, int plus = 0) const
    {
        return SettingsField::WordOf(Value(key, field) + plus);
    }
    template <class T> std::uint16_t Word(const char* key, const T& field, int plus = 0) const
    {
        return Word(QLatin1String(key), field, plus);
    }
    // The whole stored word is sent without a domain, so a switched-on flag can carry the meter's
    // own word back unchanged.
    static std::uint16_t Flag(TFlagWord field) { return field.Word; }
    // Hour, minute and second of a time value, milliseconds dropped.
    static Words Time(double field)
    {
        // Gives three words, and the register layouts of the callers count on exactly three.
        const QTime t = TimeOfValue(field);
        return { static_cast<std::uint16_t>(t.hour()), static_cast<std::uint16_t>(t.minute()),
            static_cast<std::uint16_t>(t.second()) };
    }
    // Year, month and day of a date value.
    static Words Date(double field, const QString& caption)
    {
        // Dates have no entry in the domain tables, so the check is made here and the caption
        // passed in names the field in the error. QDate also accepts years outside 1 to 9999,
        // hence the extra bounds.
        const QDate date = DateOfValue(field);
        if (!date.isValid() || date.year() < 1 || date.year() > 9999)
            throw ESettingsFieldError(caption, QStringLiteral("%1: not a valid date").arg(caption));
        return { static_cast<std::uint16_t>(date.year()), static_cast<std::uint16_t>(date.month()),
            static_cast<std::uint16_t>(date.day()) };
    }

    const QList<TKeyedDomain>& Table;
};

// A set-point made by a family encoder from the user's text, checked against its register.
std::uint16_t SetpointWord(const TFieldDomain& domain, const QString& text, const std::function<int()>& encode)
{
    // The domain's bounds apply to the encoder's result in register units, not to the number as
    // typed. The int result is widened to 64 bits for the check.
    return SettingsField::WordOf(SettingsField::TakeConverted(domain, text, [&] { return std::int64_t { encode() }; }));
}

// A list with a "none" choice: -1 as the page stores it, or 0xFFFF as the meter sends it (both go
// out as 0xFFFF), or an item.
TFieldDomain ListOrNone(const QString& caption, int items)
{
    // For 4 items the accepted values are -1, 0, 1, 2, 3 and 0xFFFF.
    QList<std::int64_t> values { -1 };
    for (int k = 0; k < items; ++k)
        values.append(k);
    values.append(FieldDomain::Word);
    return OneOf(caption, values);
}

// Pairs each key with the caption shown in errors. Lookup is by key, so the order here has no
// effect on the registers; that order comes from EligibilityLimitKeys in
// VoltageEligibilitySettingsRequests.
const char* const EligibilityLimits[][2]
    = { { "UaEligibleUpperLimit", "V A High Limit" }, { "UaEligibleLowerLimit", "V A Low Limit" },
          { "UbEligibleUpperLimit", "V B High Limit" }, { "UbEligibleLowerLimit", "V B Low Limit" },
          { "UcEligibleUpperLimit", "V C High Limit" }, { "UcEligibleLowerLimit", "V C Low Limit" } };

} // namespace

const QList<TKeyedDomain>& GeneralDomains()
{
    // Built once on the first call and then shared by reference. In tenths, PT1 spans 50 V to
    // 500000 V, which needs 32 bits, while PT2 spans 50 V to 400 V and fits one register.
    static const QList<TKeyedDomain> Domains = FieldDomain::HeldLists({
        Field("Password", Whole(Tr("Password"), 0, 9999)),
        Field("Address", Whole(Tr("Address"), 1, 247)),
        Field("Baudrate", ListOf(Tr("Baud Rate"), { 600, 1200, 2400, 4800, 9600, 19200, 38400 })),
        Field("VoltageWiring", List(Tr("Voltage"), 3)),
        Field("CurrentWiring", List(Tr("Current"), 3)),
        // Tenths of a volt: PT1 in two registers, PT2 in one.
        Field("PT1", OrNotSet(Decimal(Tr("PT1"), 10, 500, 5000000))),
        Field("PT2", OrNotSet(Decimal(Tr("PT2"), 10, 500, 4000))),
        // 1~10000 for a 1 A input, 5~50000 for a 5 A one.
        Field("CT1", OrNotSet(Whole(Tr("CT1"), 1, 50000))),
        Field("IaDirection", List(Tr("I A Direction"), 2)),
        Field("IbDirection", List(Tr("I B Direction"), 2)),
        Field("IcDirection", List(Tr("I C Direction"), 2)),
        Field("BacklightTime", Whole(Tr("Turn On the Backlight"), 0, 120)),
    });
    return Domains;
}

const QList<TKeyedDomain>& DigitalIODomains()
{
    // The 20 ms lower bound matches the step of the register, so a width within the range never
    // divides down to 0.
    static const QList<TKeyedDomain> Domains = {
        Field("DOType", List(Tr("DO Type"), 2)),
        Field("DO1Output", List(Tr("DO1 Output"), 5)),
        Field("DO2Output", List(Tr("DO2 Output"), 5)),
        // Sent in steps of 20 ms (integer division).
        Field("DOPulseWidth", OrNotSet(Whole(Tr("Pulse Width"), 20, 1000))),
        Field("DOPulseConst", OrNotSet(Whole(Tr("1 Pulse ="), 1, 6000))),
        Field("ROType", List(Tr("RO Type"), 2)),
        // A relay mode the meter holds without an item goes back as it came.
        Field("RO1Output", FieldDomain::HeldList(Tr("RO1 Output Mode"), 2)),
        Field("RO1MomentaryOnTime", OrNotSet(Whole(Tr("RO1 On Time"), 50, 3000))),
        Field("RO2Output", FieldDomain::HeldList(Tr("RO2 Output Mode"), 2)),
        Field("RO2MomentaryOnTime", OrNotSet(Whole(Tr("RO2 On Time"), 50, 3000))),
    };
    return Domains;
}

const QList<TKeyedDomain>& DemandDomains()
{
    // The method's range is wider than a bit position because negative values carry a raw word:
    // the lower bound is the negative of the largest 16-bit word. DemandSettingsRequests undoes
    // this coding.
    static const QList<TKeyedDomain> Domains = {
        Field("DemandPeriod", OrNotSet(Whole(Tr("Averaging Interval Window"), 1, 60))),
        Field("DemandSubperiod", OrNotSet(Whole(Tr("Sub-Intervals"), 1, 60))),
        // The position of the method's bit; no bit set (-1, the meter's 0) and a word of more than
        // one bit (held as its negative) go back as they came, as does a bit past the buttons.
        Field("DemandCalculationMethod", Whole(Tr("Demand Type"), -0xFFFF, 15)),
        Field("DISyncDemandSelect", List(Tr("Selection"), 5)),
        Field("DISyncDemandCondition", ListFromOne(Tr("Condition"), 3)),
    };
    return Domains;
}

const QList<TKeyedDomain>& EnergyDomains()
{
    // The times of this page and its TOU flag have no entries, since they are sent through Time
    // and Flag without a domain. The ListFromOne month relies on the builder adding 1.
    static const QList<TKeyedDomain> Domains = {
        Field("EnergyMode", List(Tr("Energy Type"), 2)),
        Field("PowerSCalculationMethod", List(Tr("VA Calculation Method"), 2)),
        Field("EnergyFreezeMode", List(Tr("Energy Freeze Mode"), 2)),
        Field("TOUMonthlyBalanceMode", List(Tr("Monthly Billing Mode"), 2)),
        Field("TOUMonthlyBalanceAssignedDay", OrNotSet(Whole(Tr("Monthly Billing Day"), 1, 31))),
        Field("TOUClearMode", List(Tr("TOU Registers Reset Mode"), 2)),
        Field("TOUClearAssignedMonth", ListFromOne(Tr("TOU Registers Reset Month"), 12)),
        Field("TOUClearAssignedDay", OrNotSet(Whole(Tr("TOU Registers Reset Day"), 1, 31))),
    };
    return Domains;
}

const QList<TKeyedDomain>& TouDomains()
{
    // Each season adds 4 limit fields and 8 tariffs, 48 entries for the four seasons.
    // TouSettingsRequests rebuilds the same keys, so a renamed key must change in both places or
    // DomainOf throws.
    static const QList<TKeyedDomain> Domains = [] {
        QList<TKeyedDomain> d;
        for (int s = 1; s <= 4; ++s) {
            d.append({ SeasonKey(s, QStringLiteral("FromMonth")),
                ListFromOne(SeasonCaption(s, QStringLiteral("Start Month")), 12) });
            d.append({ SeasonKey(s, QStringLiteral("FromDay")),
                OrNotSet(Whole(SeasonCaption(s, QStringLiteral("Start Day")), 1, 31)) });
            d.append({ SeasonKey(s, QStringLiteral("ToMonth")),
                ListFromOne(SeasonCaption(s, QStringLiteral("End Month")), 12) });
            d.append({ SeasonKey(s, QStringLiteral("ToDay")),
                OrNotSet(Whole(SeasonCaption(s, QStringLiteral("End Day")), 1, 31)) });
            // Sharp, Peak, Valley, Normal, or no tariff.
            for (int k = 1; k <= 8; ++k)
                d.append({ SeasonKey(s, QStringLiteral("Sector%1Tariff").arg(k)),
                    ListOrNone(SeasonCaption(s, QStringLiteral("Section #%1 Tariff").arg(k)), 4) });
        }
        return d;
    }();
    return Domains;
}

const QList<TKeyedDomain>& AlarmDomains()
{
    // Set-points and delays are left out: a set-point's range depends on the parameter chosen in
    // the same rule, so its domain is made per rule while the request is built.
    static const QList<TKeyedDomain> Domains = [] {
        QList<TKeyedDomain> d;
        for (int r = 1; r <= 16; ++r) {
            d.append({ RuleKey(r, "Items"), ListOrNone(RuleCaption(r, "Alarm Channel"), AlarmParameterCount) });
            d.append({ RuleKey(r, "Operator"), ListFromOne(RuleCaption(r, "Condition"), 3) });
        }
        // Each input's choice has to stay within two bits, because AlarmSettingsRequests packs the
        // four of them side by side in one register.
        for (int k = 1; k <= 4; ++k)
            d.append({ QStringLiteral("DI%1TriggerWaveformCapture").arg(k),
                FieldDomain::InBits(List(QStringLiteral("DI %1 Triggering Waveform Capture").arg(k), 4), 2) });
        return d;
    }();
    return Domains;
}

const QList<TKeyedDomain>& VoltageEligibilityDomains()
{
    static const QList<TKeyedDomain> Domains = {
        Field("VoltageEligibilityClearMode", List(Tr("Reset Mode"), 2)),
        Field("VoltageEligibilityFreezeMode", List(Tr("Freeze Mode"), 2)),
    };
    return Domains;
}

const QList<TKeyedDomain>& OtherDomains()
{
    static const QList<TKeyedDomain> Domains = {
        Field("MaxMinStatisticMode", List(Tr("Max and Min Recording Mode"), 2)),
        Field("TrendRecordTimeInterval", OrNotSet(Whole(Tr("Logging Data Interval"), 1, 60))),
    };
    return Domains;
}

TFieldDomain AlarmSetpointDomain(int rule, int item)
{
    // The parameter decides between the signed range and the default one, so the rule's item must
    // be known to be a real parameter before this is called.
    return AlarmSetpointSigned(item)
        ? Decimal(RuleCaption(rule, "Setpoint"), 1, FieldDomain::SignedWordMin, FieldDomain::SignedWordMax)
        : Decimal(RuleCaption(rule, "Setpoint"), 1);
}

TFieldDomain AlarmDelayDomain(int rule)
{
    // Milliseconds as typed; the register counts 10 ms.
    return Decimal(RuleCaption(rule, "Delay"), 1, 0, 30000);
}

std::uint16_t AlarmDelayWord(int rule, const QString& text)
{
    // The range check works on the parsed milliseconds, before any conversion, so the user sees
    // limits in the unit that was typed.
    const std::int64_t ms
        = SettingsField::TakeParsed(AlarmDelayDomain(rule), text, [&text] { return ParseIntWithUnit(text); });
    // The encoder gets the bare number again, without its unit. As the register counts 10 ms, a
    // delay of 500 ms corresponds to 50, and the largest delay of 30000 ms to 3000, well within a
    // word.
    return static_cast<std::uint16_t>(EncodeAlarmDelay(QString::number(ms)));
}

TFieldDomain EligibilityLimitDomain(const QString& key)
{
    for (const auto& limit : EligibilityLimits)
        if (key == QLatin1String(limit[0]))
            return Decimal(Tr(limit[1]), 1);
    // An unknown key is a program error, so it is not reported as an ESettingsFieldError that a
    // page would show as bad input.
    throw std::logic_error("no voltage limit " + key.toStdString());
}

// A type of its own lets a caller tell a bad address from other bad fields, while handlers for
// ESettingsFieldError still catch it.
EInvalidDeviceAddress::EInvalidDeviceAddress()
    : ESettingsFieldError(QStringLiteral("Address"), QStringLiteral("Invalid device address"))
{
}

QString WriteRequest(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Replaces the two-digit address at the front of the text with 00 and leaves the rest as
    // built. The result carries no checksum over the address that would need recomputing here.
    return QStringLiteral("00") + RegisterWriteRequest(start, words).mid(2);
}

QString ReadRequest(std::uint16_t start, std::uint16_t count)
{
    // Same replacement as in WriteRequest. Reading 19 registers from 0x1000 gives
    // 00,03,10,00,00,13, the text of GeneralRead.
    return QStringLiteral("00") + RegisterReadRequest(start, count).mid(2);
}

QStringList GeneralSettingsRequests(const TQuorvaRMeterState& state, bool network, std::uint8_t& address)
{
    const TWordSource f(GeneralDomains());
    const TQuorvaRGeneralFields& g = state.Settings.General;
    std::int64_t newAddress = 0;
    try {
        // The address is taken first, so when several fields are wrong the address is the one
        // reported.
        newAddress = f.Value("Address", g.Address);
    } catch (const ESettingsFieldError&) {
        throw EInvalidDeviceAddress();
    }
    // Over the network the password changes only through its own dialog: the meter's is written back.
    const std::uint16_t password = network ? SettingsField::WordOf(SettingsField::Take(
                                       DomainOf(f.Table, QStringLiteral("Password")), state.DevicePassword))
                                           : f.Word("Password", g.Password);
    const std::uint16_t baud = f.Word("Baudrate", g.Baudrate);
    const std::uint16_t vWire = f.Word("VoltageWiring", g.VoltageWiring);
    const std::uint16_t iWire = f.Word("CurrentWiring", g.CurrentWiring);
    // Kept as 32 bits to be split high word first. 10000 V is 100000 tenths, or 0x000186A0, sent
    // as 0x0001 and 0x86A0.
    const auto pt1 = static_cast<std::uint32_t>(f.Value("PT1", g.PT1));
    const std::uint16_t pt2 = f.Word("PT2", g.PT2);
    const std::uint16_t ct1 = f.Word("CT1", g.CT1);
    const std::uint16_t backlight = f.Word("BacklightTime", g.BacklightTime);
    const std::uint16_t ia = f.Word("IaDirection", g.IaDirection);
    const std::uint16_t ib = f.Word("IbDirection", g.IbDirection);
    const std::uint16_t ic = f.Word("IcDirection", g.IcDirection);
    // Set after the last field has been taken, so the caller's variable keeps its old value when
    // this function throws.
    address = static_cast<std::uint8_t>(newAddress);
    // The first write fills 0x1000 to 0x1008 and has to stop there, as 0x1009 to 0x1011 belong to
    // the digital I/O page. The new address is its second word, which is where AddressCarriedBy
    // looks for it. The read of 19 registers reaches 0x1012 and so covers the backlight too.
    return {
        WriteRequest(0x1000,
            { password, static_cast<std::uint16_t>(newAddress), baud, vWire, iWire,
                static_cast<std::uint16_t>(pt1 >> 16), static_cast<std::uint16_t>(pt1 & 0xFFFF), pt2, ct1 }),
        WriteRequest(0x1012, { backlight }),
        WriteRequest(0x101A, { ia, ib, ic }),
        ReadRequest(0x1000, 19),
        ReadRequest(0x101A, 3),
    };
}

QStringList DigitalIOSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(DigitalIODomains());
    const TQuorvaRDigitalIOFields& io = state.Settings.DigitalIO;
    // Nine consecutive registers, 0x1009 to 0x1011, so the order of the words is the register
    // order. The pulse width loses its remainder: 70 ms becomes 3 steps, which is 60 ms.
    const Words block = {
        f.Word("DOType", io.DOType),
        f.Word("DO1Output", io.DO1Output),
        f.Word("DO2Output", io.DO2Output),
        SettingsField::WordOf(f.Value("DOPulseWidth", io.DOPulseWidth) / 20),
        f.Word("DOPulseConst", io.DOPulseConst),
        f.Word("RO1Output", io.RO1Output),
        f.Word("RO1MomentaryOnTime", io.RO1MomentaryOnTime),
        f.Word("RO2Output", io.RO2Output),
        f.Word("RO2MomentaryOnTime", io.RO2MomentaryOnTime),
    };
    // The relay type lies apart at 0x101E and needs its own write, because alarm and demand
    // registers come in between. The read of 22 registers from 0x1009 ends exactly on it.
    const std::uint16_t roType = f.Word("ROType", io.ROType);
    return { WriteRequest(0x1009, block), WriteRequest(0x101E, { roType }), ReadRequest(0x1009, 22) };
}

QStringList DemandSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(DemandDomains());
    const TQuorvaRDemandFields& d = state.Settings.Demand;
    const std::uint16_t period = f.Word("DemandPeriod", d.DemandPeriod);
    // Kept as a signed number, since it is still a bit position or a negated raw word and not yet
    // the register value.
    const std::int64_t method = f.Value("DemandCalculationMethod", d.DemandCalculationMethod);
    const std::uint16_t subperiod = f.Word("DemandSubperiod", d.DemandSubperiod);
    const std::uint16_t select = f.Word("DISyncDemandSelect", d.DISyncDemandSelect);
    const std::uint16_t condition = f.Word("DISyncDemandCondition", d.DISyncDemandCondition, 1);
    // A method of 2 becomes 1 shifted by 2, or 4; -1 becomes 0; -3 goes back as the raw word 3.
    // The period and the method are written separately because 0x1014, 0x1016 and 0x1017 between
    // them are reset commands, and one continuous write would trigger them or overwrite the max
    // and min mode at 0x1015. The read may cross them.
    return {
        WriteRequest(0x1013, { period }),
        WriteRequest(0x1018,
            { static_cast<std::uint16_t>(method < -1 ? -method
                      : method < 0                   ? 0
                                                     : 1u << method),
                subperiod }),
        WriteRequest(0x1040, { select, condition }),
        ReadRequest(0x1013, 7),
        ReadRequest(0x1040, 2),
    };
}

QStringList EnergySettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(EnergyDomains());
    const TQuorvaREnergyFields& e = state.Settings.Energy;
    const std::uint16_t tou = f.Flag(e.EnabledTOU);
    // Mode, day, time and then the energy freeze mode: six words for 0x102B to 0x1030. The freeze
    // mode travels in this run, apart from its time, because of where its register lies.
    Words billing = { f.Word("TOUMonthlyBalanceMode", e.TOUMonthlyBalanceMode),
        f.Word("TOUMonthlyBalanceAssignedDay", e.TOUMonthlyBalanceAssignedDay) };
    billing += f.Time(e.TOUMonthlyBalanceAssignedTime);
    billing += f.Word("EnergyFreezeMode", e.EnergyFreezeMode);
    // Starts at 0x1032 with the freeze time and ends with the TOU reset mode at 0x1035, again one
    // run ahead of the date and time it governs.
    Words freeze = f.Time(e.EnergyFreezeAssignedTime);
    freeze += f.Word("TOUClearMode", e.TOUClearMode);
    // Five words, 0x1037 to 0x103B. A sixth would land on 0x103C, the run-time reset.
    Words clear = { f.Word("TOUClearAssignedMonth", e.TOUClearAssignedMonth, 1),
        f.Word("TOUClearAssignedDay", e.TOUClearAssignedDay) };
    clear += f.Time(e.TOUClearAssignedTime);
    const Words modes
        = { f.Word("EnergyMode", e.EnergyMode), f.Word("PowerSCalculationMethod", e.PowerSCalculationMethod) };
    // The runs skip 0x1031 and 0x1036, which are read back but not written. The first read of 20
    // registers covers 0x1028 to 0x103B, and the second picks up the two modes at 0x103E.
    return {
        WriteRequest(0x1028, { tou }),
        WriteRequest(0x102B, billing),
        WriteRequest(0x1032, freeze),
        WriteRequest(0x1037, clear),
        WriteRequest(0x103E, modes),
        ReadRequest(0x1028, 20),
        ReadRequest(0x103E, 2),
    };
}

QStringList TouSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(TouDomains());
    QList<Words> seasons;
    for (int s = 1; s <= 4; ++s) {
        const TQuorvaRTouSeason& season = state.Settings.Tou.at(static_cast<std::size_t>(s - 1));
        const auto key = [s](const QString& name) { return SeasonKey(s, name); };
        // A season is 11 words of switch and limits followed by 8 sectors of 8 words, 75 in all.
        // That equals the spacing between seasons, so a word more would spill into the next season
        // and a word less would shift every sector.
        Words w = { f.Flag(season.Enabled), f.Word(key(QStringLiteral("FromMonth")), season.FromMonth, 1),
            f.Word(key(QStringLiteral("FromDay")), season.FromDay) };
        w += f.Time(season.FromTime);
        w += f.Word(key(QStringLiteral("ToMonth")), season.ToMonth, 1);
        w += f.Word(key(QStringLiteral("ToDay")), season.ToDay);
        w += f.Time(season.ToTime);
        // Sectors are indexed from 0 but their keys count from 1, hence k + 1 in the tariff key.
        for (std::size_t k = 0; k < season.Sectors.size(); ++k) {
            const TQuorvaRTouSector& sector = season.Sectors[k];
            w += f.Flag(sector.Enabled);
            w += f.Time(sector.FromTime);
            w += f.Time(sector.ToTime);
            w += f.Word(key(QStringLiteral("Sector%1Tariff").arg(k + 1)), sector.Tariff);
        }
        seasons.append(w);
    }
    // Requests are made after all four seasons have been converted, so a bad field in season 4
    // also holds back seasons 1 to 3. The starts are 0x1086, 0x10D1, 0x111C and 0x1167.
    QStringList requests;
    for (int s = 0; s < 4; ++s)
        requests += WriteRequest(static_cast<std::uint16_t>(0x1086 + 75 * s), seasons.at(s));
    // The reads follow all the writes. Seasons 2 and 4 are read with 76 registers, one beyond
    // their own 75.
    for (int s = 0; s < 4; ++s)
        requests += ReadRequest(static_cast<std::uint16_t>(0x1086 + 75 * s), s % 2 ? 76 : 75);
    return requests;
}

const QList<TDeviceExchange::TRegisterBits>& SettingsFieldBits()
{
    using D = TDeviceExchange;
    // Entries with two further numbers repeat: the first is how many times, the second the
    // register step. The rule captures start at 0x14F4, the fifth word of the first rule, and
    // recur every 5 registers up to 0x153F. These positions follow the word order in the request
    // builders and must move together with it.
    static const QList<D::TRegisterBits> bits = {
        { 0x1028, D::FlagWord() }, // TOU enabled
        { 0x101D, D::FlagWord() }, // alarms enabled
        { 0x1024, D::Reserved(0x00FF) }, // rule pairs: eight
        { 0x1025, D::Reserved(0x00FF) }, // DI waveform triggers: two bits for each of four inputs
        { 0x103D, D::FlagWord() }, // backlight flicker
        { 0x14F4, D::FlagWord(), 16, 5 }, // each rule's waveform capture
        { 0x1086, D::FlagWord(), 4, 75 }, // each season enabled
        { 0x1086 + 11, D::FlagWord(), 8, 8 }, // each sector of a season enabled
        { 0x1086 + 75 + 11, D::FlagWord(), 8, 8 }, { 0x1086 + 150 + 11, D::FlagWord(), 8, 8 },
        { 0x1086 + 225 + 11, D::FlagWord(), 8, 8 },
        { 0x32B0, D::NoneDate(D::TFieldBits::TDate::Words), 2, 8 }, // voltage eligibility clear and freeze dates
    };
    return bits;
}

QStringList AlarmSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(AlarmDomains());
    const TQuorvaRAlarmFields& a = state.Settings.Alarm;
    // The order of these members is the order of the mask registers from 0x101F to 0x1023; the
    // rule pairs follow at 0x1024.
    static constexpr bool TQuorvaRAlarmRule::*Masks[] = { &TQuorvaRAlarmRule::Enabled, &TQuorvaRAlarmRule::ToDO1,
        &TQuorvaRAlarmRule::ToDO2, &TQuorvaRAlarmRule::ToRO1, &TQuorvaRAlarmRule::ToRO2 };
    Words masks(6, 0);
    Words rules;
    // Rule r owns bit r - 1 in each of the five masks, so an enabled rule 3 sets 0x0004 and rule
    // 16 sets 0x8000. Its five words are appended as item, condition, set-point, delay and capture
    // flag, giving 80 words for 16 rules.
    for (int r = 1; r <= 16; ++r) {
        const TQuorvaRAlarmRule& rule = a.Rules.at(static_cast<std::size_t>(r - 1));
        for (int m = 0; m < 5; ++m)
            if (rule.*Masks[m])
                masks[m] = static_cast<std::uint16_t>(masks[m] | 1u << (r - 1));
        const auto item = static_cast<int>(f.Value(RuleKey(r, "Items"), rule.Items));
        // Both forms of no parameter, -1 and 0xFFFF, fall outside the item range and count as not
        // chosen.
        const bool chosen = item >= 0 && item < AlarmParameterCount;
        const QString target = rule.TargetValue;
        const QString delay = rule.Delay;
        // A rule without parameter is sent as 0xFFFF with setpoint 0, whatever its setpoint text.
        rules += SettingsField::WordOf(item);
        rules += f.Word(RuleKey(r, "Operator"), rule.Operator, 1);
        // Without a parameter the encoder is not called at all, so leftover or unreadable
        // set-point text cannot stop the page. With one, the text is converted using the meter's
        // ratios and then checked against the range for that parameter.
        rules += !chosen ? std::uint16_t { 0 } : SetpointWord(AlarmSetpointDomain(r, item), target, [&] {
            return EncodeAlarmSetpoint(state.SetpointRatios(), item, target);
        });
        // Taken for a rule without parameter as well, so a bad delay there still throws.
        rules += AlarmDelayWord(r, delay);
        rules += f.Flag(rule.CaptureWaveform);
    }
    // Pair k sets bit k of the sixth mask.
    for (std::size_t k = 0; k < a.RulePairs.size(); ++k)
        if (a.RulePairs[k])
            masks[5] = static_cast<std::uint16_t>(masks[5] | 1u << k);
    // Each input takes two bits, the first input the lowest. Input 1 at 1 and input 3 at 2 give 1
    // + (2 << 4), or 0x21.
    std::uint16_t triggers = 0;
    for (std::size_t d = 0; d < a.DITriggerWaveformCapture.size(); ++d)
        triggers = static_cast<std::uint16_t>(triggers
            | f.Value(QStringLiteral("DI%1TriggerWaveformCapture").arg(d + 1), a.DITriggerWaveformCapture[d])
                << (2 * d));
    // Rules go out before their masks, and the overall alarm switch comes last, so alarms being
    // turned on meet rules that are already written. The switch at 0x101D and the masks at 0x101F
    // are separate writes because 0x101E holds the relay type of the digital I/O page. The read of
    // 8 registers covers all of them.
    return {
        WriteRequest(0x103D, { f.Flag(a.BacklightFlickerEnabled) }),
        WriteRequest(0x1025, { triggers }),
        WriteRequest(0x14F0, rules),
        WriteRequest(0x101F, masks),
        WriteRequest(0x101D, { f.Flag(a.AlarmEnabled) }),
        ReadRequest(0x101D, 8),
        ReadRequest(0x103D, 1),
        ReadRequest(0x14F0, 80),
        ReadRequest(0x1025, 1),
    };
}

QStringList VoltageEligibilitySettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(VoltageEligibilityDomains());
    const TQuorvaRVoltageEligibilityFields& v = state.Settings.VoltageEligibility;
    Words limits;
    // The position in Limits selects the key, so Limits and EligibilityLimitKeys must be in the
    // same order, which is also the register order.
    for (std::size_t k = 0; k < v.Limits.size(); ++k) {
        const QString& text = v.Limits[k];
        limits += SetpointWord(EligibilityLimitDomain(QLatin1String(EligibilityLimitKeys[k])), text,
            [&] { return EncodeVoltageSetpoint(state.SetpointRatios(), text); });
    }
    limits += f.Word("VoltageEligibilityClearMode", v.VoltageEligibilityClearMode);
    // Date, time and then the freeze mode: seven words from 0x32B0. As on the Energy page, the
    // mode belongs to the run that follows it.
    Words clear = f.Date(v.VoltageEligibilityClearAssignedDate, Tr("Reset Date"));
    clear += f.Time(v.VoltageEligibilityClearAssignedTime);
    clear += f.Word("VoltageEligibilityFreezeMode", v.VoltageEligibilityFreezeMode);
    Words freeze = f.Date(v.VoltageEligibilityFreezeAssignedDate, Tr("Freeze Date"));
    freeze += f.Time(v.VoltageEligibilityFreezeAssignedTime);
    // Three writes step over 0x32AF and 0x32B7, while a single read of 22 registers, 0x32A8 to
    // 0x32BD, brings back the whole area.
    return {
        WriteRequest(0x32A8, limits),
        WriteRequest(0x32B0, clear),
        WriteRequest(0x32B8, freeze),
        ReadRequest(0x32A8, 22),
    };
}

QStringList OtherSettingsRequests(const TQuorvaRMeterState& state)
{
    const TWordSource f(OtherDomains());
    const TQuorvaROtherFields& o = state.Settings.Other;
    const std::uint16_t mode = f.Word("MaxMinStatisticMode", o.MaxMinStatisticMode);
    const std::uint16_t interval = f.Word("TrendRecordTimeInterval", o.TrendRecordTimeInterval);
    // The mode at 0x1015 sits between the max and min reset and the demand memory clear, so it is
    // written on its own. The second read also takes in 0x1028, the TOU switch.
    return {
        WriteRequest(0x1015, { mode }),
        WriteRequest(0x1027, { interval }),
        ReadRequest(0x1015, 1),
        ReadRequest(0x1027, 2),
    };
}

TQuorvaRRatios SentRatios(const TQuorvaRSettings& settings, double ctRating)
{
    const QList<TKeyedDomain>& d = GeneralDomains();
    // Uses the same domain as the General write, so the ratios come from the values that would
    // really be sent. A text that is rejected, for its form or its range, becomes NaN instead of
    // an exception, and the other values are still computed.
    const auto value = [&](const char* key, const QString& text, double scale) {
        try {
            return SettingsField::Take(DomainOf(d, QLatin1String(key)), text) / scale;
        } catch (const ESettingsFieldError&) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    };
    // PT1 and PT2 go out in tenths of a volt.
    const TQuorvaRGeneralFields& g = settings.General;
    // Each scale undoes the register unit: a PT1 of 10000 V is taken as 100000 tenths and divided
    // back to 10000. CT1 is in whole units, so its scale is 1.
    return RatiosOf(value("PT1", g.PT1, 10), value("PT2", g.PT2, 10), value("CT1", g.CT1, 1), ctRating);
}

QStringList PasswordRequests(std::uint16_t password)
{
    // One register is written, so the address and the other General settings stay untouched, while
    // the read refreshes the whole block.
    return { WriteRequest(0x1000, { password }), ReadRequest(0x1000, 19) };
}

int AddressCarriedBy(const QString& request)
{
    const QStringList f = request.split(QLatin1Char(','));
    // A register read has six fields, such as 00,03,10,00,00,13, and drops out here before its
    // fields are used as a write's.
    if (f.size() < 7)
        return -1;
    bool ok = false;
    // Fields 4 and 5 are the two hex digits pairs of the register count: 00 and 09 join to 0009,
    // or 9 for the General block. A count of 1, as in the password write, cannot reach the address
    // register.
    const int count = (f.at(4) + f.at(5)).toInt(&ok, 16);
    if (!ok || count < 2)
        return -1;
    // Index 1 is the word for 0x1001. The request's own count is passed on, so the length of the
    // block may vary.
    return RequestDataWord(request, 0x1000, static_cast<std::uint16_t>(count), 1);
}

QString ClearAlarmFlagsWrite()
{
    // Sixteen registers end at 0x106F; one more zero would write the time-record pointer at
    // 0x1070.
    return WriteRequest(0x1060, QList<std::uint16_t>(16, 0));
}

QString ClearSoeFlagsWrite()
{
    // Twenty registers end at 0x105A, directly before the waveform flags, so the count keeps the
    // two logs separate.
    return WriteRequest(0x1047, QList<std::uint16_t>(20, 0));
}

QString ClearWaveFlagsWrite()
{
    // Five registers end at 0x105F, directly before the alarm flags at 0x1060.
    return WriteRequest(0x105B, QList<std::uint16_t>(5, 0));
}

QString ResetRunTimeWrite()
{
    return WriteRequest(0x103C, { 0x0001 });
}

QString ResetMaxMinWrite()
{
    // This command takes 0x000A, unlike the neighbouring clear commands, which take 1.
    return WriteRequest(0x1014, { 0x000A });
}

QString ClearDemandMemoryWrite()
{
    return WriteRequest(0x1016, { 0x0001 });
}

QString ClearDemandPeakWrite()
{
    return WriteRequest(0x1017, { 0x0001 });
}

QString TimeRecordPointerWrite(std::uint16_t record)
{
    return WriteRequest(0x1070, { record });
}

QString CaptureWaveWrite()
{
    return WriteRequest(0x1026, { 0x0001 });
}

QString EnergyPresetWrite(std::uint16_t reg, std::uint32_t tenths)
{
    // The value is already in tenths: 123.4 is passed as 1234. It fills two registers from reg, so
    // reg must be the first of the pair.
    return QStringLiteral("00") + LongWriteRequest(reg, tenths).mid(2);
}

QString RelayWrite(int relay, bool on)
{
    // Relays count from 1 and coils from 0, so relay 1 drives coil 0. The caller must not pass 0,
    // which would wrap to coil 0xFFFF.
    return QStringLiteral("00") + CoilWriteRequest(static_cast<std::uint16_t>(relay - 1), on).mid(2);
}

} // namespace QuorvaR
