/*
 * Turns settings held as text and list indexes into the request strings that write them to the
 * meter, and adds reads of the registers concerned to many of them. For the general, waveform and
 * wireless settings the path has three steps: a table of domains per key, a conversion that checks
 * the fields against it and yields register words, and a builder that lays the words out as
 * requests. The firmware text selects among register layouts that change mainly at "2.21" and
 * "3.01", with further fields from later versions. The table, the conversion and the builder test
 * the firmware separately, so their conditions have to agree. Nothing here keeps state between
 * calls.
 */
#include "glbQuorvaKWrites.h"

#include "FormatSettings.h"
#include "cstQuorvaK.h"
#include "glbEnergyPreset.h"
#include "glbFieldNone.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"
#include "glbRegisterWords.h"
#include "glbSettingsField.h"
#include "glbTouBlocks.h"
#include "glbTransformerRatio.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace cstQuorvaK;

namespace {

std::uint16_t Low(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

// "01,10,SSSS,CCCC,BB" and the data words: a write of registers, address placeholder first.
QString Write(std::uint16_t start, const QList<std::uint16_t>& words)
{
    return RegisterWriteRequest(start, words);
}

// Registers 1000-101C of the layouts below "3.01".
QList<std::uint16_t> GeneralBlock(const TQuorvaKGeneralWords& w, std::uint16_t energyMode)
{
    // The position in this list is the register offset from 1000, so 29 words have to stay in
    // place. The zeros fill 100F-1011, 1016, 101A and 101C, which hold no setting; several of them
    // are the registers the reset requests further down write to.
    return { w.Password, static_cast<std::uint16_t>(w.Address), w.Baudrate, w.VoltageWiring, w.CurrentWiring,
        static_cast<std::uint16_t>(w.PT1 >> 16), Low(w.PT1), w.PT2, w.CT1, w.CT2, w.DOPulseConstP, w.DOPulseConstQ,
        w.BacklightTime, w.DemandPeriod, w.DemandMethod, 0, 0, 0, w.IaDirection, w.IbDirection, w.IcDirection,
        w.VARPFConvention, 0, energyMode, w.PowerQCalculationMethod, w.EnergyReadingType, 0, w.ModuleSOEEnabled, 0 };
}

// Field names as the General pages show them.
const QString FPassword = QStringLiteral("Password");
const QString FAddress = QStringLiteral("Address");
const QString FAddress2 = QStringLiteral("Address (Channel 2)");
const QString FBaud = QStringLiteral("Baud Rate");
const QString FBaud2 = QStringLiteral("Baud Rate 2");
const QString FParity1 = QStringLiteral("Parity1");
const QString FParity2 = QStringLiteral("Parity2");
const QString FProtocol = QStringLiteral("Protocol");
const QString FProtocol2 = QStringLiteral("Protocol (Channel 2)");

} // namespace

namespace QuorvaKField {

std::int64_t Integer(const QString& text, const QString& field, std::int64_t min, std::int64_t max)
{
    return SettingsField::Integer(text, field, min, max);
}

std::uint16_t Word(const QString& text, const QString& field, std::uint16_t max)
{
    return SettingsField::Word(text, field, max);
}

std::uint16_t Choice(int index, const QString& field)
{
    return SettingsField::Choice(index, field);
}

// The result refers into the list passed in, so that list has to outlive it; do not call this with
// a temporary list and keep the reference.
const TFieldDomain& DomainOf(const QList<TKeyedDomain>& domains, const QString& key)
{
    for (const TKeyedDomain& d : domains) {
        if (d.Key == key)
            return d.Domain;
    }
    // A builder's key missing from its table is a fault of this program, not of the user's input.
    throw std::logic_error("no domain for settings key " + key.toStdString());
}

std::int64_t Take(const QList<TKeyedDomain>& domains, const QString& key, const QString& text)
{
    return SettingsField::Take(DomainOf(domains, key), text);
}

std::int64_t Take(const QList<TKeyedDomain>& domains, const QString& key, int index)
{
    return SettingsField::Take(DomainOf(domains, key), static_cast<std::int64_t>(index));
}

// For lists whose setting is kept as text, such as the baud rates. An empty text gets the "no
// choice" message with the field's caption, unless the domain has NotSet; then Take decides what
// the empty text means.
std::int64_t TakeChoiceText(const QList<TKeyedDomain>& domains, const QString& key, const QString& text)
{
    const TFieldDomain& domain = DomainOf(domains, key);
    if (text.trimmed().isEmpty() && !domain.NotSet)
        throw ESettingsFieldError(domain.Caption, QString::fromLatin1(FieldNoChoiceText).arg(domain.Caption));
    return SettingsField::Take(domain, text);
}

} // namespace QuorvaKField

using namespace QuorvaKField;

QString QuorvaKWriteRequest(std::uint16_t start, const QList<std::uint16_t>& words)
{
    return Write(start, words);
}

namespace {

// An address is held to its protocol's range by the caller (1~247, or 0~65534 for DNP 3), who
// says "Invalid device address" for any whole number outside it; beyond 16 bits every one is.
int AddressValue(const QString& text, const QString& field)
{
    // The full 64-bit range is allowed here so that a whole number is not refused at this point.
    // Clamping then makes it fit an int while it stays outside both protocol ranges: 70000 becomes
    // 65536 and -5 becomes -1. The caller's check has to come before the words are sent, because
    // the 16-bit cast in the builder would turn 65536 into 0.
    const std::int64_t value
        = Integer(text, field, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
    return static_cast<int>(std::clamp<std::int64_t>(value, -1, 0x10000));
}

} // namespace

QList<TKeyedDomain> QuorvaKGeneralDomains(int modelIndex, const QString& firmware, int currentInputType)
{
    using FieldDomain::Decimal;
    using FieldDomain::List;
    using FieldDomain::ListOf;
    using FieldDomain::OneOf;
    using FieldDomain::OrNotSet;
    using FieldDomain::Whole;
    // An empty firmware asks for the fields of every layout. Each gate of the lambda below then
    // answers true, so layoutC holds and layoutB and qkd do not.
    const bool any = firmware.isEmpty();
    const auto from = [&](const char* gate) { return any || FirmwareFrom(firmware, gate); };
    const bool layoutC = from("3.01");
    const bool layoutB = !layoutC && FirmwareFrom(firmware, "2.21");
    // The page of the meters below "3.01": the Quorva KD, KT and KV lists lack some wirings.
    const bool qkd = !layoutC && modelIndex >= 1 && modelIndex <= 3;
    // Besides the wirings this picks the captions of the current directions: A, B, C for these
    // meters and L1, L2, L3 for the others.
    const bool qk = !layoutC && !qkd;
    QList<TKeyedDomain> d;
    // The keys have to be those that ConvertQuorvaKGeneralSettings asks for, under matching
    // firmware conditions. A key it takes that was not added here ends in the std::logic_error of
    // DomainOf.
    const auto add = [&d](const char* key, const TFieldDomain& domain) { d.append({ QLatin1String(key), domain }); };
    add("Password", Whole(FPassword, 0, 9999));
    add("Baudrate",
        ListOf(FBaud,
            layoutC ? QList<std::int64_t> { 1200, 2400, 4800, 9600, 19200, 38400, 115200 }
                    : QList<std::int64_t> { 1200, 2400, 4800, 9600, 19200, 38400 }));
    if (layoutC) {
        add("Parity1", List(FParity1, 4));
        add("Protocol", List(FProtocol, 2));
        // A meter without a rate on its second channel reports 0: it goes back as it came (a file
        // that leaves it empty says the same).
        add("Baudrate2", OrNotSet(ListOf(FBaud2, { 0, 4800, 9600, 19200, 38400, 115200 })));
        add("Parity2", List(FParity2, 4));
        add("Protocol2", List(FProtocol2, 5));
    } else {
        // Firmware "2.10" up to "2.21" has the parities except at model index 0; from "2.21" the
        // model does not matter. The conversion and the request builder repeat this condition, so
        // change all three together.
        if (layoutB || (FirmwareFrom(firmware, "2.10") && modelIndex != 0)) {
            add("Parity1", List(FParity1, 4));
            add("Parity2", List(FParity2, 4));
        }
        if (layoutB || FirmwareFrom(firmware, "2.01"))
            add("Baudrate2", OrNotSet(ListOf(FBaud2, { 0, 4800, 9600, 19200, 38400 })));
    }
    const QString voltage = QStringLiteral("Voltage Wiring");
    const QString current = QStringLiteral("Current Wiring");
    add("VoltageWiring", qkd ? ListOf(voltage, { 0, 2, 3 }) : List(voltage, qk ? 4 : 5));
    add("CurrentWiring", qkd ? ListOf(current, { 0, 2 }) : List(current, 3));
    // The ranges the page of the meter's own firmware shows (below "3.01" the Quorva K page has
    // the smaller PT1 and pulse constants), even when every layout's fields are asked for.
    const bool smallRanges = !FirmwareFrom(firmware, "3.01") && !(modelIndex >= 1 && modelIndex <= 3);
    // Tenths of a volt. A fresh meter's 0 in these and the CTs is "not set".
    add("PT1", OrNotSet(Decimal(QStringLiteral("PT1"), 10, 500, smallRanges ? 5000000 : 10000000)));
    // The limits are in tenths as well: 500 to 4000 is 50.0 to 400.0 V.
    add("PT2", OrNotSet(Decimal(QStringLiteral("PT2"), 10, 500, 4000)));
    // 1~50000 for a 1 A secondary, 5~50000 for a 5 A one: the union, as the page prints it.
    const auto primary = [&](const char* caption) { return OrNotSet(Whole(QLatin1String(caption), 1, 50000)); };
    // A sensor input holds its rating where a CT has its 1 or 5 A secondary.
    const auto secondary = [&](const char* caption) {
        return QuorvaKSensorInput(currentInputType) ? Whole(QLatin1String(caption))
                                                    : OrNotSet(OneOf(QLatin1String(caption), { 1, 5 }));
    };
    add("CT1", primary("CT1"));
    add("CT2", secondary("CT2"));
    if (layoutC && from("A.01")) {
        add("CT41", primary("CTN1"));
        add("CT42", secondary("CTN2"));
    }
    add("RTReadingFlag", List(QStringLiteral("Real-Time Reading"), 2));
    add("IaDirection", List(qk ? QStringLiteral("I A Direction") : QStringLiteral("I L1 Direction"), 2));
    add("IbDirection", List(qk ? QStringLiteral("I B Direction") : QStringLiteral("I L2 Direction"), 2));
    add("IcDirection", List(qk ? QStringLiteral("I C Direction") : QStringLiteral("I L3 Direction"), 2));
    add("BacklightTime", Whole(QStringLiteral("Turn On the Backlight"), 0, 120));
    const std::int64_t pulses = smallRanges ? 6000 : 60000;
    add("DOPulseConstP", OrNotSet(Whole(QStringLiteral("DO Energy Pulse Const (Watt)"), 1, pulses)));
    add("DOPulseConstQ", OrNotSet(Whole(QStringLiteral("DO Energy Pulse Const (VAR)"), 1, pulses)));
    // From "3.60" register 100E takes the demand algorithm instead of the demand type, and a
    // sub-interval is added in a register of its own.
    const bool newDemand = layoutC && from("3.60");
    if (newDemand) {
        add("DemandAlgorithmic", List(QStringLiteral("Demand"), 4));
        add("DemandSubCycle", OrNotSet(Whole(QStringLiteral("Sub-Interval"), 1, 30)));
    }
    // The meter's word less one: -1 for its 0, and any word it holds without an item goes back.
    if (any || !newDemand)
        add("DemandCalculationMethod", FieldDomain::ListFromOne(QStringLiteral("Demand Type"), 2));
    add("DemandPeriod", OrNotSet(Whole(QStringLiteral("Averaging Interval Window"), 1, 30)));
    // The layout from "2.21" to below "3.01" sends 0 in the energy mode register, so there is no
    // field to check for it.
    if (!layoutB)
        add("EnergyMode", List(QStringLiteral("Energy Type"), 2));
    add("EnergyReadingType", List(QStringLiteral("Energy Reading"), layoutC ? 3 : 2));
    add("VARPFConvention", List(QStringLiteral("VAR/PF Convention"), 2));
    add("PowerQCalculationMethod", List(QStringLiteral("VAR Calculation Method"), 2));
    add("ModuleSOEEnabled", List(QStringLiteral("SOE Enabled"), 7));
    if (layoutC && from("3.67")) {
        add("LoadPercentage", List(QStringLiteral("Percentage of"), 2));
        add("RatedLoadWatt", OrNotSet(Whole(QStringLiteral("Rated Watt Total"), 1, 14400)));
    }
    if (layoutC && from("A.01")) {
        add("INValueType", List(QStringLiteral("I N Value"), 2));
        // Index 16 is the digit that ends these keys, so "BidiEnergyEnergy2" is captioned "Energy
        // 2". A key with a prefix of another length would pick the wrong character.
        for (const char* key : { "BidiEnergyEnergy1", "BidiEnergyEnergy2", "BidiEnergyEnergy3" })
            add(key, List(QStringLiteral("Energy ") + QLatin1Char(key[16]), 13));
        // "Comm. Control" and one item for each of the 28 module inputs.
        add("BidiEnergySwitching", List(QStringLiteral("Switching Mode"), 29));
        add("BidiEnergyDirection", List(QStringLiteral("Metering Direction"), 2));
    }
    return FieldDomain::HeldLists(d);
}

// Works out the transformer ratios from the texts as they would be sent, using the same domains as
// the conversion. This way a text is scaled and refused by the same rules in both places.
TQuorvaKRatios QuorvaKSentRatios(
    const TQuorvaKGeneralSettings& g, int currentInputType, const QString& firmware, int modelIndex)
{
    const QList<TKeyedDomain> d = QuorvaKGeneralDomains(modelIndex, firmware, currentInputType);
    const auto value = [&d](const char* key, const QString& text) {
        // A refused text becomes NaN instead of ending the calculation, so a bad PT1 does not keep
        // the current ratios from being worked out. A missing key is a std::logic_error, which is
        // meant for the programmer and not handled as bad input.
        try {
            return static_cast<double>(Take(d, QLatin1String(key), text));
        } catch (const EConvertError&) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    };
    const bool sensor = QuorvaKSensorInput(currentInputType);
    TQuorvaKRatios r;
    // PT1 and PT2 both go out in tenths of a volt; in volts, as the meter's block is read.
    r.Pt = TransformerRatio::Of(value("PT1", g.PT1) / 10.0, value("PT2", g.PT2) / 10.0);
    // With a sensor input CT2 is a rating and not a secondary current, so the divisor is 1: a CT1
    // of 100 is passed on as 100 to 1.
    r.Ct = TransformerRatio::Of(value("CT1", g.CT1), sensor ? 1.0 : value("CT2", g.CT2));
    // Whether the neutral has its own transformer is read from the table, which saves repeating
    // the firmware condition. Without the CT41 key the neutral takes the phase ratio, so r.Ct has
    // to be set first.
    const bool neutral
        = std::any_of(d.begin(), d.end(), [](const TKeyedDomain& k) { return k.Key == QLatin1String("CT41"); });
    r.NeutralCt = neutral ? TransformerRatio::Of(value("CT41", g.CT41), sensor ? 1.0 : value("CT42", g.CT42)) : r.Ct;
    return r;
}

// Checks the settings one by one and returns the register words; the first field refused throws,
// and no words are returned. The order of the lines therefore decides which error is reported.
// Words that a layout does not have are left at their defaults, and QuorvaKGeneralRequests does
// not send them for that layout.
TQuorvaKGeneralWords ConvertQuorvaKGeneralSettings(const TQuorvaKGeneralSettings& g, const QString& password,
    const QString& firmware, int modelIndex, int currentInputType)
{
    const bool layoutC = FirmwareFrom(firmware, "3.01");
    const bool layoutB = !layoutC && FirmwareFrom(firmware, "2.21");
    const QList<TKeyedDomain> d = QuorvaKGeneralDomains(modelIndex, firmware, currentInputType);
    const auto word = [&d](const char* key, const QString& text) {
        return SettingsField::WordOf(Take(d, QLatin1String(key), text));
    };
    const auto item
        = [&d](const char* key, int index) { return SettingsField::WordOf(Take(d, QLatin1String(key), index)); };
    // A baud rate of 115200 is sent as 11520.
    const auto baud = [&d](const char* key, const QString& text) {
        // 115200 is beyond the 65535 a register can hold, which is why a tenth of it is sent; the
        // other rates go out unchanged.
        const std::int64_t rate = TakeChoiceText(d, QLatin1String(key), text);
        return SettingsField::WordOf(rate == 115200 ? 11520 : rate);
    };
    TQuorvaKGeneralWords w;
    // In the order the pages show them, so the first field refused is the first one a user sees.
    w.Password = word("Password", password);
    // The address is kept as an int, not a word, so that a value outside the range is still
    // recognisable to the caller.
    w.Address = AddressValue(g.Address, FAddress);
    w.Baudrate = baud("Baudrate", g.Baudrate);
    if (layoutC) {
        w.Parity1 = item("Parity1", g.Parity1);
        w.Protocol = item("Protocol", g.Protocol);
        // Empty: the meter's 0, no address on the second channel, goes back as it came.
        w.Address2 = g.Address2.trimmed().isEmpty() ? 0 : AddressValue(g.Address2, FAddress2);
        w.Baudrate2 = baud("Baudrate2", g.Baudrate2);
        w.Parity2 = item("Parity2", g.Parity2);
        w.Protocol2 = item("Protocol2", g.Protocol2);
    } else {
        // Same condition as in QuorvaKGeneralDomains: outside it the parity keys are not in the
        // table and taking them would throw.
        if (layoutB || (FirmwareFrom(firmware, "2.10") && modelIndex != 0)) {
            w.Parity1 = item("Parity1", g.Parity1);
            w.Parity2 = item("Parity2", g.Parity2);
        }
        if (layoutB || FirmwareFrom(firmware, "2.01"))
            w.Baudrate2 = baud("Baudrate2", g.Baudrate2);
    }
    w.VoltageWiring = item("VoltageWiring", g.VoltageWiring);
    w.CurrentWiring = item("CurrentWiring", g.CurrentWiring);
    // PT1 needs two registers, so it does not pass through the 16-bit helper. For 110000 V the
    // value is 1100000 tenths, 0x0010C8E0, which the builder sends as 0010 and C8E0.
    w.PT1 = static_cast<std::uint32_t>(Take(d, QStringLiteral("PT1"), g.PT1));
    w.PT2 = word("PT2", g.PT2);
    w.CT1 = word("CT1", g.CT1);
    w.CT2 = word("CT2", g.CT2);
    if (layoutC && FirmwareFrom(firmware, "A.01")) {
        w.CT41 = word("CT41", g.CT41);
        w.CT42 = word("CT42", g.CT42);
    }
    w.RTReadingFlag = item("RTReadingFlag", g.RTReadingFlag);
    w.IaDirection = item("IaDirection", g.IaDirection);
    w.IbDirection = item("IbDirection", g.IbDirection);
    w.IcDirection = item("IcDirection", g.IcDirection);
    w.BacklightTime = word("BacklightTime", g.BacklightTime);
    w.DOPulseConstP = word("DOPulseConstP", g.DOPulseConstP);
    w.DOPulseConstQ = word("DOPulseConstQ", g.DOPulseConstQ);
    // Both branches end up in register 100E, so just one of the two demand words is filled for a
    // given firmware.
    if (layoutC && FirmwareFrom(firmware, "3.60")) {
        w.DemandAlgorithmic = item("DemandAlgorithmic", g.DemandAlgorithmic);
        w.DemandSubCycle = word("DemandSubCycle", g.DemandSubCycle);
    } else {
        // The list counts from 0 and the register from 1. An index of -1 stands for a meter's 0,
        // and adding 1 brings it back to 0.
        w.DemandMethod = static_cast<std::uint16_t>(item("DemandCalculationMethod", g.DemandCalculationMethod) + 1);
    }
    w.DemandPeriod = word("DemandPeriod", g.DemandPeriod);
    if (!layoutB)
        w.EnergyMode = item("EnergyMode", g.EnergyMode);
    w.EnergyReadingType = item("EnergyReadingType", g.EnergyReadingType);
    w.VARPFConvention = item("VARPFConvention", g.VARPFConvention);
    w.PowerQCalculationMethod = item("PowerQCalculationMethod", g.PowerQCalculationMethod);
    w.ModuleSOEEnabled = item("ModuleSOEEnabled", g.ModuleSOEEnabled);
    if (layoutC) {
        // One bit for each seal: with channel 1 and the DI counters sealed the word is 0x01 | 0x08
        // = 0x09. QuorvaKSettingsFieldBits lists the same five bits as 0x001F for register 101E,
        // so a further seal has to be added there too.
        w.Seals = static_cast<std::uint16_t>((g.SealsCommCh1 ? 0x01 : 0) | (g.SealsCommCh2 ? 0x02 : 0)
            | (g.SealsDeviceRunTime ? 0x04 : 0) | (g.SealsDICounters ? 0x08 : 0) | (g.SealsClockandTOU ? 0x10 : 0));
        if (FirmwareFrom(firmware, "3.67")) {
            w.LoadPercentage = item("LoadPercentage", g.LoadPercentage);
            w.RatedLoadWatt = word("RatedLoadWatt", g.RatedLoadWatt);
        }
        if (FirmwareFrom(firmware, "A.01")) {
            w.INValueType = item("INValueType", g.INValueType);
            // The enabling word goes out whole, as the settings hold it, without a check against a
            // domain. The six entries are in the order of registers 1680 to 1685.
            w.Bidi[0] = g.BidiEnergyEnabled.Word;
            w.Bidi[1] = item("BidiEnergyEnergy1", g.BidiEnergyEnergy1);
            w.Bidi[2] = item("BidiEnergyEnergy2", g.BidiEnergyEnergy2);
            w.Bidi[3] = item("BidiEnergyEnergy3", g.BidiEnergyEnergy3);
            w.Bidi[4] = item("BidiEnergySwitching", g.BidiEnergySwitching);
            w.Bidi[5] = item("BidiEnergyDirection", g.BidiEnergyDirection);
        }
    }
    return w;
}

// Lays the words out as writes for the layout of the firmware and adds reads that cover the
// registers written. The words have to come from ConvertQuorvaKGeneralSettings with the same
// firmware and model index; with others a write could carry a word that was left at its default.
QStringList QuorvaKGeneralRequests(const TQuorvaKGeneralWords& w, const QString& firmware, int modelIndex)
{
    QStringList r;
    // Below "2.21" the main block is one write of 29 registers, and what later versions added
    // follows in small writes of its own. Parity1 lies just before the block at 0FFF and Parity2
    // just after Baudrate2 at 1030.
    if (!FirmwareFrom(firmware, "2.21")) {
        r << Write(0x1000, GeneralBlock(w, w.EnergyMode)) << QuorvaKRead(0x1000, 0x1D);
        r << Write(0x101D, { w.RTReadingFlag }) << QuorvaKRead(0x101D, 0x01);
        if (FirmwareFrom(firmware, "2.01"))
            r << Write(0x102F, { w.Baudrate2 }) << QuorvaKRead(0x102F, 0x01);
        if (FirmwareFrom(firmware, "2.10") && modelIndex != 0)
            r << Write(0x0FFF, { w.Parity1 }) << QuorvaKRead(0x0FFF, 0x01) << Write(0x1030, { w.Parity2 })
              << QuorvaKRead(0x1030, 0x01);
        return r;
    }
    if (!FirmwareFrom(firmware, "3.01")) {
        // This layout writes 0 to register 1017 whatever the energy type.
        r << Write(0x0FFF, QList<std::uint16_t> { w.Parity1 } + GeneralBlock(w, 0));
        // The write above covers 30 registers from 0FFF in one request, but the reads are split
        // into the parity alone and the block from 1000.
        r << QuorvaKRead(0x0FFF, 0x01) << QuorvaKRead(0x1000, 0x1D);
        r << Write(0x101D, { w.RTReadingFlag }) << QuorvaKRead(0x101D, 0x01);
        r << Write(0x102F, { w.Baudrate2, w.Parity2 }) << QuorvaKRead(0x102F, 0x01) << QuorvaKRead(0x1030, 0x01);
        return r;
    }
    // From "3.01" the block goes out in pieces that leave gaps at 100F-1011, 101A and 101C.
    // Registers 100F, 1010, 1011 and 101C are the ones used to reset demand, maximum and minimum,
    // run time and DI counters, so a save of the settings does not write to them.
    r << Write(0x0FFE, { w.Protocol, w.Parity1, w.Password, static_cast<std::uint16_t>(w.Address), w.Baudrate });
    r << Write(0x1003,
        { w.VoltageWiring, w.CurrentWiring, static_cast<std::uint16_t>(w.PT1 >> 16), Low(w.PT1), w.PT2, w.CT1, w.CT2,
            w.DOPulseConstP, w.DOPulseConstQ });
    r << Write(0x100C, { w.BacklightTime });
    if (!FirmwareFrom(firmware, "3.60")) {
        r << Write(0x100D, { w.DemandPeriod, w.DemandMethod });
    } else {
        // The same register 100E as in the branch above, here with the algorithm index itself,
        // while the demand type is sent as its index plus one.
        r << Write(0x100D, { w.DemandPeriod, w.DemandAlgorithmic });
        r << Write(0x1020, { w.DemandSubCycle }) << QuorvaKRead(0x1020, 0x01);
    }
    // The fifth word is register 1016, the one that resets the energy when 1 is written. It lies
    // between two settings of this write, so it is sent as 0.
    r << Write(0x1012,
        { w.IaDirection, w.IbDirection, w.IcDirection, w.VARPFConvention, 0, w.EnergyMode, w.PowerQCalculationMethod,
            w.EnergyReadingType });
    r << Write(0x101B, { w.ModuleSOEEnabled });
    r << Write(0x101D, { w.RTReadingFlag, w.Seals });
    r << Write(0x102F, { w.Baudrate2, w.Parity2, static_cast<std::uint16_t>(w.Address2) });
    r << Write(0x1038, { w.Protocol2 });
    // These reads are wider than the writes: the first starts one register earlier, at 0FFD, and
    // the one at 1000 also takes in the gaps.
    r << QuorvaKRead(0x0FFD, 0x03) << QuorvaKRead(0x1000, 0x1D) << QuorvaKRead(0x101D, 0x03)
      << QuorvaKRead(0x102F, 0x04) << QuorvaKRead(0x1038, 0x01);
    if (FirmwareFrom(firmware, "3.67"))
        r << Write(0x102C, { w.RatedLoadWatt, w.LoadPercentage }) << QuorvaKRead(0x102C, 0x02);
    if (FirmwareFrom(firmware, "A.01")) {
        // The read of eleven registers runs from 1022 to 102C and so covers both CT words and the
        // neutral value type at 1027.
        r << Write(0x1022, { w.CT41, w.CT42 }) << Write(0x1027, { w.INValueType }) << QuorvaKRead(0x1022, 0x0B);
        r << Write(0x1680, { w.Bidi[0], w.Bidi[1], w.Bidi[2], w.Bidi[3], w.Bidi[4], w.Bidi[5] })
          << QuorvaKRead(0x1680, 0x06);
    }
    return r;
}

// Tells which device address the meter answers to after a write, so that later requests can follow
// it. Just the two block writes of the layouts below "3.01" are recognised, by start and count
// together; for other requests, and for text that cannot be read, the current address is returned.
std::uint8_t QuorvaKAddressAfterWrite(const QString& request, std::uint8_t current)
{
    const QStringList f = request.split(QLatin1Char(','));
    if (f.size() < 7 || f.at(1).compare(QLatin1String("10"), Qt::CaseInsensitive) != 0)
        return current;
    // Joins two byte fields into one number, high byte first. A field that is missing or not
    // hexadecimal gives -1, which matches no start or count and is outside the address range.
    const auto number = [&f](int k) {
        bool ok = false;
        const int value = k + 1 < f.size() ? (f.at(k) + f.at(k + 1)).toInt(&ok, 16) : -1;
        return ok ? value : -1;
    };
    const int start = number(2);
    const int count = number(4);
    int word = -1;
    // The address is the second word of the block from 1000, and the third when the write starts
    // one register earlier with the parity.
    if (start == 0x1000 && count == 0x1D)
        word = 1;
    else if (start == 0x0FFF && count == 0x1E)
        word = 2;
    if (word < 0)
        return current;
    // Seven fields come before the data: address, function, two of start, two of count and the
    // byte count. In "01,10,10,00,00,1D,3A,00,00,00,05,..." word 1 is therefore in fields 9 and
    // 10, which gives address 5.
    const int address = number(7 + 2 * word);
    return address >= 1 && address <= 247 ? static_cast<std::uint8_t>(address) : current;
}

QStringList QuorvaKPasswordRequests(std::uint16_t password, const QString& firmware)
{
    QStringList r { Write(0x1000, { password }), QuorvaKRead(0x1000, 0x1D) };
    if (FirmwareFrom(firmware, "A.01"))
        r << QuorvaKRead(0x1022, 0x0B);
    return r;
}

QStringList QuorvaKCustomClockRequests(const QDateTime& when, const QString& firmware, int modelIndex)
{
    // These meters take the weekday in a register ahead of the date, so the write starts at 103F
    // with seven words instead of at 1040 with six. Qt counts Monday as 1 to Sunday as 7; the
    // remainder makes Sunday 0 and leaves the other days alone.
    if (FirmwareFrom(firmware, "2.10") && modelIndex != 0)
        return { "01,10,10,3F,00,07,0E" + WordHexFields(static_cast<std::uint16_t>(when.date().dayOfWeek() % 7))
                + DateHexFields(when) + TimeHexFields(when),
            QuorvaKRead(0x103F, 0x07) };
    return { "01,10,10,40,00,06,0C" + DateHexFields(when) + TimeHexFields(when), QuorvaKRead(0x1040, 0x06) };
}

TFieldDomain QuorvaKEnergyPresetDomain(
    const QString& caption, TQuorvaKEnergyKind kind, const QString& firmware, int energyResolution)
{
    // An energy resolution of 1 selects 1000 and any other value 10. Whether a negative preset is
    // allowed depends on the kind of energy and the firmware.
    return EnergyPresetDomain(caption, energyResolution == 1 ? 1000 : 10, QuorvaKEnergySigned(kind, firmware));
}

QString QuorvaKEnergyPresetRequest(std::uint16_t address, const QString& caption, TQuorvaKEnergyKind kind,
    const QString& text, const QString& firmware, int energyResolution)
{
    // The text may end in its unit ("100 kWh"), as the page shows the value.
    const std::int64_t raw
        = TakeEnergyPreset(QuorvaKEnergyPresetDomain(caption, kind, firmware, energyResolution), text);
    // The value fills two registers, four bytes. The cast keeps the bit pattern of a negative
    // value, so -1 goes out as FFFFFFFF.
    return QStringLiteral("01,10") + WordHexFields(address) + QStringLiteral(",00,02,04")
        + LongHexFields(static_cast<std::uint32_t>(raw));
}

QList<TKeyedDomain> QuorvaKWirelessTempDomains()
{
    using FieldDomain::OrNotSet;
    using FieldDomain::Whole;
    // Minutes as the page offers them (a module's 0 is "not set"). The alarm temperature up to the
    // page's 125 degrees Celsius; below 0 as far as the register goes, since a negative value the
    // module reports is kept and goes back as it came.
    return { { QStringLiteral("WTUpdateInterval"), OrNotSet(Whole(QStringLiteral("Update Interval"), 1, 5)) },
        { QStringLiteral("WTAlarmUpdateInterval"), OrNotSet(Whole(QStringLiteral("Alarm Update Interval"), 1, 5)) },
        { QStringLiteral("WTAlarmTemp"),
            Whole(QStringLiteral("Alarm Temperature"), FieldDomain::SignedWordMin, 125) } };
}

std::array<std::uint16_t, 3> ConvertQuorvaKWirelessTempSettings(const TQuorvaKWirelessTempSettings& t)
{
    const QList<TKeyedDomain> d = QuorvaKWirelessTempDomains();
    const auto word = [&d](const char* key, const QString& text) {
        return SettingsField::WordOf(Take(d, QLatin1String(key), text));
    };
    // The order is that of registers 9200 to 9202. A braced list is evaluated from left to right,
    // so the first field refused is also the first one in this order.
    return { word("WTUpdateInterval", t.WTUpdateInterval), word("WTAlarmUpdateInterval", t.WTAlarmUpdateInterval),
        word("WTAlarmTemp", t.WTAlarmTemp) };
}

QStringList QuorvaKWirelessTempRequests(const std::array<std::uint16_t, 3>& words)
{
    return { Write(0x9200, { words[0], words[1], words[2] }), QStringLiteral("01,03,92,00,00,03") };
}

namespace {

// The file key of a trigger: the pulse inputs of the modules, in the same order as the page.
QString WaveTriggerKey(int k)
{
    // An input with the id 111 has the key "DI111Wave". The index has to be below
    // QuorvaKWaveTriggerCount, as it is not checked here.
    return QStringLiteral("DI%1Wave").arg(QLatin1String(QuorvaKPulseInputIds()[static_cast<std::size_t>(k)]));
}

} // namespace

// Both demand fields describe the one word in register 100E: DemandAlgorithmic is the word itself
// and DemandCalculationMethod the word less one. If just one differs from before, the other is
// derived from it, so algorithm 3 sets type 2 and type 0 sets algorithm 1. Otherwise the firmware
// version could make the conversion send the field that was not changed.
void QuorvaKKeepDemandWord(TQuorvaKGeneralSettings& g, const TQuorvaKGeneralSettings& before)
{
    // Where both changed, each stays as given: nothing tells which one was meant.
    const bool algorithm = g.DemandAlgorithmic != before.DemandAlgorithmic;
    const bool type = g.DemandCalculationMethod != before.DemandCalculationMethod;
    if (algorithm && !type)
        g.DemandCalculationMethod = g.DemandAlgorithmic - 1;
    else if (type && !algorithm)
        g.DemandAlgorithmic = g.DemandCalculationMethod + 1;
}

QList<TKeyedDomain> QuorvaKWaveformDomains(int voltageWiring)
{
    using FieldDomain::Decimal;
    using FieldDomain::List;
    using FieldDomain::OrNotSet;
    using FieldDomain::Whole;
    QList<TKeyedDomain> d;
    // Four choices, 0 to 3, just fill the two bits a trigger has in its register.
    for (int k = 0; k < QuorvaKWaveTriggerCount; ++k)
        d.append({ WaveTriggerKey(k),
            FieldDomain::InBits(
                List(QStringLiteral("DI ") + QLatin1String(QuorvaKPulseInputIds()[static_cast<std::size_t>(k)]), 4),
                2) });
    // The page's ranges; a meter's 0 in any of them is "not set". The rated voltage takes up to 690
    // V with 3LL wiring, else 400 (both while the wiring is not known).
    constexpr int ThreeLineToLine = 3;
    // A negative wiring means that it is not known, and then the wider range applies.
    const int ratedUMax = voltageWiring < 0 || voltageWiring == ThreeLineToLine ? 690 : 400;
    d.append({ QStringLiteral("RatedUWave"), OrNotSet(Whole(QStringLiteral("Rated Voltage"), 50, ratedUMax)) });
    d.append({ QStringLiteral("VSagLevel"), OrNotSet(Whole(QStringLiteral("Voltage Sag Level Threshold"), 20, 100)) });
    d.append({ QStringLiteral("VSagHalfcycle"),
        OrNotSet(Whole(QStringLiteral("Voltage Sag Half-cycle Threshold"), 4, 200)) });
    d.append({ QStringLiteral("VSwellValue"), OrNotSet(Whole(QStringLiteral("Voltage Swell Threshold"), 50, 140)) });
    d.append({ QStringLiteral("WaveSamplingType"), List(QStringLiteral("Waveform Sampling Type"), 2) });
    // In thousandths of an ampere.
    d.append({ QStringLiteral("RatedIWave"), OrNotSet(Decimal(QStringLiteral("Rated Current"), 1000, 500, 5000)) });
    d.append(
        { QStringLiteral("OverCurrentValue"), OrNotSet(Whole(QStringLiteral("Over-Current Threshold"), 50, 150)) });
    return d;
}

std::array<std::uint16_t, 13> ConvertQuorvaKWaveformSettings(const TQuorvaKWaveformSettings& w, int voltageWiring)
{
    const QList<TKeyedDomain> d = QuorvaKWaveformDomains(voltageWiring);
    const auto word = [&d](const char* key, const QString& text) {
        return SettingsField::WordOf(Take(d, QLatin1String(key), text));
    };
    // Triggers: word 8001 holds DI 111-116, 8002 DI 211-214, 8003 DI 311-314, two bits each.
    std::array<std::uint16_t, 13> words {};
    // Triggers are packed from the low bits up, and the place starts again at 0 in each register.
    // Index 8 is the third input of the second word: with choice 2 it adds 2 << 4 = 0x20 to
    // register 8002. The words have to start at zero, since the bits are added with OR.
    for (int k = 0; k < QuorvaKWaveTriggerCount; ++k) {
        const std::int64_t trigger = Take(d, WaveTriggerKey(k), w.DIWave[static_cast<std::size_t>(k)]);
        const int at = k < 6 ? 0 : (k < 10 ? 1 : 2);
        const int place = k < 6 ? k : (k < 10 ? k - 6 : k - 10);
        words[static_cast<std::size_t>(at)] |= static_cast<std::uint16_t>(trigger << (2 * place));
    }
    // From here the index plus 8001 is the register. The three enabling words at 8005, 8008 and
    // 800C are copied whole from the settings, without a check against a domain, while the levels
    // beside them are checked even when their capture is off.
    words[3] = word("RatedUWave", w.RatedUWave);
    words[4] = w.VSagEnabled.Word;
    words[5] = word("VSagLevel", w.VSagLevel);
    words[6] = word("VSagHalfcycle", w.VSagHalfcycle);
    words[7] = w.VSwellEnabled.Word;
    words[8] = word("VSwellValue", w.VSwellValue);
    words[9] = SettingsField::WordOf(Take(d, QStringLiteral("WaveSamplingType"), w.WaveSamplingType));
    words[10] = word("RatedIWave", w.RatedIWave);
    words[11] = w.OverCurrentEnabled.Word;
    words[12] = word("OverCurrentValue", w.OverCurrentValue);
    return words;
}

QStringList QuorvaKWaveformRequests(const std::array<std::uint16_t, 13>& words)
{
    // Thirteen words written from 8001 to 800D, followed by a read of the same range.
    return { Write(0x8001, QList<std::uint16_t>(words.begin(), words.end())), QStringLiteral("01,03,80,01,00,0D") };
}

QString QuorvaKResetDemandWrite()
{
    return Write(0x100F, { 0x0001 });
}

QString QuorvaKResetEnergyWrite()
{
    return Write(0x1016, { 0x0001 });
}

QString QuorvaKResetMaxMinWrite()
{
    // This reset takes 000A, whereas those of demand, energy and run time take 1.
    return Write(0x1010, { 0x000A });
}

QString QuorvaKResetRunTimeWrite()
{
    return Write(0x1011, { 0x0001 });
}

QStringList QuorvaKTouDemandResetRequests(int tariff)
{
    // There is one reset register per tariff, counted from 0 at 103A, so tariff 2 is reset at
    // 103C.
    return { Write(static_cast<std::uint16_t>(0x103A + tariff), { 0x000A }), QuorvaKTouDemandRead() };
}

QString QuorvaKResetBidiEnergyWrite()
{
    return Write(0x1686, { 0x0001 });
}

QString QuorvaKClearBidiSwitchingLogWrite()
{
    return Write(0x1687, { 0x0001 });
}

QStringList QuorvaKBidiWindowRequests(int first)
{
    // The write has to go first: it puts the number of the first entry into 6D00, and the read of
    // 88 words starts at that same register.
    return { Write(0x6D00, { static_cast<std::uint16_t>(first) }), QuorvaKRead(0x6D00, 0x58) };
}

QString QuorvaKResetDICountersWrite(int module)
{
    // The module index counts from 0 but the register takes it from 1, so module 0 is sent as 1.
    return Write(0x101C, { static_cast<std::uint16_t>(module + 1) });
}

QStringList QuorvaKRelayRequests(int coil, bool on, const QString& firmware)
{
    return { CoilWriteRequest(static_cast<std::uint16_t>(coil), on), QuorvaKRelayCoilRead(firmware) };
}

QStringList QuorvaKResetAlarmLogRequests(const QString& firmware)
{
    // From "3.01" a single command word at 1021 resets the log. Below that, the sixteen registers
    // 101E to 102D are overwritten with zeros instead.
    const QString reset
        = FirmwareFrom(firmware, "3.01") ? Write(0x1021, { 0x000A }) : Write(0x101E, QList<std::uint16_t>(16, 0));
    return { reset, QuorvaKStatusBlockRead() };
}

QString QuorvaKClearEventLogWrite()
{
    return Write(0x800F, { 0x0055 });
}

QStringList QuorvaKEventWindowRequests(int first, int count)
{
    // The first record and the number of records go into 8CFE and 8CFF. The read begins one
    // register before them, at 8CFD, and takes 83 words, so it has to follow the write.
    return { Write(0x8CFE, { static_cast<std::uint16_t>(first), static_cast<std::uint16_t>(count) }),
        QuorvaKRead(0x8CFD, 0x53) };
}

// Lists the registers in which a settings field holds just some of the bits or some of the values,
// and those in which no field holds anything. It has to be kept in step with the words built
// above, for instance with the zeros in GeneralBlock.
QList<TDeviceExchange::TRegisterBits> QuorvaKSettingsFieldBits(const QString& firmware)
{
    using D = TDeviceExchange;
    // The third number of an entry is how many registers it covers and the fourth the distance
    // between them. The season entry thus stands for 7F01, 7F09 and so on up to 7F59. The log
    // dates below are found the same way: for 11B2 the two dates start at 11B3 and 11B6.
    QList<D::TRegisterBits> bits = {
        { 0x1046, D::FlagWord(), 2 }, // alarms enabled, backlight flicker
        { 0x7804, D::Reserved(TouBlocks::WeekendDays) }, // the weekend's days
        { 0x7807, D::FlagWord() }, // TOU enabled
        { 0x7AEA, D::FlagWord() }, // ten-year holidays enabled
        { 0x7F00, D::FlagWord() }, // weekends alternative
        { 0x7F01, D::Reserved(TouBlocks::WeekendDays), 12, 8 }, // each season's weekend days
        { 0x8001, D::Reserved(0x0FFF) }, // DI waveform triggers, two bits each: six
        { 0x8002, D::Reserved(0x00FF), 2 }, // four, four
        { 0x8005, D::FlagWord() }, // voltage sag, swell and over-current capture enabled
        { 0x8008, D::FlagWord() },
        { 0x800C, D::FlagWord() },
    };
    // Each data log's start and end dates.
    for (std::uint16_t mode : { 0x11B2, 0x1272, 0x1332, 0x15B2 })
        bits += { static_cast<std::uint16_t>(mode + 1), D::NoneDate(D::TFieldBits::TDate::Bytes), 2, 3 };
    if (!FirmwareFrom(firmware, "3.01")) {
        // The registers of the block below 3.01 that no field holds.
        bits += { { 0x100F, D::Reserved(), 3 }, { 0x1016, D::Reserved() }, { 0x101A, D::Reserved() },
            { 0x101C, D::Reserved() } };
        // In this layout 1017 is written as 0 whatever the energy type, so it holds no field;
        // below "2.21" it carries the energy mode and is not listed.
        if (FirmwareFrom(firmware, "2.21"))
            bits += { 0x1017, D::Reserved() };
        return bits;
    }
    // Of the registers without a field in the old block, 1016 is the one still written from
    // "3.01", so it is the one still listed.
    bits += { { 0x1016, D::Reserved() }, { 0x101E, D::Reserved(0x001F) } }; // seals: five
    if (FirmwareFrom(firmware, "A.01"))
        bits += { 0x1680, D::FlagWord() }; // bi-directional energy enabled
    return bits;
}
