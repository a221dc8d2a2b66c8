/*
 * Translates the digital-input, relay and event-alarm registers into DigitalIOSettings and lays
 * the same settings out again as write requests. The two DI block decoders share DecodeDi for each
 * input and finish with ApplyDiKinds, which reads the types just stored and hands them on to the
 * log columns and counter flags. BuildDigitalIOWrite goes the other way with the same bit
 * positions and register order, so a layout change has to be made on both sides.
 */
#include "glbOmbrel850DigitalIO.h"

#include "DeviceLogging.h"
#include "Ombrel850Reply.h"
#include "glbFieldNone.h"
#include "glbOmbrel850Domains.h"
#include "glbOmbrel850Format.h"
#include "glbOmbrel850Reads.h"
#include "glbSettingsField.h"

namespace Ombrel850 {

namespace {

using TWords = std::span<const std::uint16_t>;

constexpr const char* UnitTexts[5] = { "t", "m3", "kWh", "RMB", "$" };

// The DI fields of DI n (0-based k) from its type bit and its pulse, unit value and unit registers.
void DecodeDi(
    TOmbrel850Fields& f, std::size_t k, bool counter, std::uint16_t pulse, std::uint16_t hundredths, std::uint16_t unit)
{
    TOmbrel850DigitalIOSettings& d = f.DigitalIOSettings;
    f.DiIsState[k] = !counter;
    f.DiCounterUnit[k] = DiUnitText(unit);
    d.DIType[k] = counter ? 1 : 0;
    d.DIPulse[k] = FieldNone::Text(pulse);
    // The register counts hundredths: 1250 stands for 12.5. Dividing by 100.0 and not by 100 keeps
    // the fraction.
    d.DIdimension[k] = FormatTwoDecimals(hundredths / 100.0);
    // Register codes count from 1 and the field from 0: code 3 becomes index 2, and code 0 becomes
    // -1, no unit.
    d.DIUnits[k] = unit - 1;
}

} // namespace

QString DiUnitText(int code)
{
    return code >= 1 && code <= 5 ? QString::fromLatin1(UnitTexts[code - 1]) : QString();
}

// Call it only once the DI types are in Fields: the kind is taken from DIType, not from the
// registers.
void ApplyDiKinds(TOmbrel850Reply& r, int inputs)
{
    TOmbrel850Fields& f = r.Fields;
    QList<TPulseInputColumn>* columns = r.Cycle.PulseInputColumns;
    TMonitoringValues* values = r.Cycle.Values;
    for (int n = 0; n < inputs && n < 18; ++n) {
        const auto k = static_cast<std::size_t>(n);
        const bool counter = f.DigitalIOSettings.DIType[k] != 0;
        // Either pointer may be null and either list shorter than the inputs; entries that do not
        // exist are skipped.
        if (columns && n < columns->size())
            (*columns)[n].Name = counter ? f.PulseInputSettings.DI_Name[k] : QString();
        if (values && n < values->DiCounterFlags.size())
            values->DiCounterFlags[n] = counter;
    }
}

void DecodeDiSettings8(TOmbrel850Reply& r)
{
    TOmbrel850Fields& f = r.Fields;
    const TWords w = r.Words;
    TOmbrel850DigitalIOSettings& d = f.DigitalIOSettings;
    // Word 0 holds the type bits, 1-8 the pulses, 9-16 the unit values, 17-24 the units and 25-27
    // the relays. On a higher model index the DI words are passed over, so they cannot overwrite
    // what DecodeDiSettings18 stored.
    const bool eightInputs = r.ModelIndex <= 1;
    if (eightInputs)
        for (std::size_t k = 0; k < 8; ++k)
            DecodeDi(f, k, (w[0] >> k & 1) != 0, w[1 + k], w[9 + k], w[17 + k]);
    for (std::size_t ro = 0; ro < 4; ++ro) {
        d.ROType[ro] = w[25] >> ro & 1;
        d.ROOutMode[ro] = w[26] >> ro & 1;
    }
    d.ROPulseWidth = FieldNone::Text(w[27]);
    if (eightInputs)
        ApplyDiKinds(r, 8);
}

void DecodeDiSettings18(TOmbrel850Reply& r)
{
    const TWords w = r.Words;
    // Word 1 carries DI17 and DI18 in its low two bits, so w[1] = 2 sets bit 17, which is DI18.
    // The mask drops its other bits.
    const std::uint32_t types = w[0] | (w[1] & 0x3u) << 16;
    for (std::size_t k = 0; k < 18; ++k)
        DecodeDi(r.Fields, k, (types >> k & 1) != 0, w[2 + k], w[20 + k], w[38 + k]);
    ApplyDiKinds(r, 18);
}

void DecodeEventAlarms(TOmbrel850Fields& f, TWords w)
{
    TOmbrel850DigitalIOSettings& d = f.DigitalIOSettings;
    for (std::size_t k = 0; k < 12; ++k) {
        d.EventAlarmCh[k] = (w[0] >> k & 1) != 0;
        const std::uint16_t word = k < 8 ? w[1] : w[2];
        // Eight events share a word: event 10 (k = 9) sits in w[2] at shift 2. The stored value
        // 0-3 is a list index, 0 being relay 1.
        const std::size_t shift = 2 * (k < 8 ? k : k - 8);
        d.EventAlarmOutputRO[k] = word >> shift & 3;
    }
    d.ROOutPutTime = FieldNone::Text(w[3]);
}

QStringList BuildDigitalIOWrite(const TOmbrel850DigitalIOSettings& d, int modelIndex)
{
    using SettingsField::WordOf;
    const bool eightInputs = modelIndex <= 1;
    const int inputs = eightInputs ? 8 : 18;
    const QList<TKeyedDomain> domains = DigitalIODomains(modelIndex);
    // Throws on a value outside the key's domain, so each call has to stand before the first
    // request is built.
    const auto take = [&domains](const QString& key, const auto& value) { return TakeField(domains, key, value); };
    const auto numbered = [](const char* stem, std::size_t n, const char* tail) {
        return QLatin1String(stem) + QString::number(n) + QLatin1String(tail);
    };

    // Every field first: a write reaches the meter whole or not at all.
    std::uint32_t typeBits = 0;
    QList<std::uint16_t> pulses;
    QList<std::uint16_t> dimensions;
    QList<std::uint16_t> units;
    for (std::size_t n = 1; n <= static_cast<std::size_t>(inputs); ++n) {
        const std::size_t k = n - 1;
        if (take(numbered("DI", n, "Type"), d.DIType[k]) == 1)
            typeBits |= 1u << k;
        pulses += WordOf(take(numbered("DI", n, "Pulse"), d.DIPulse[k]));
        dimensions += WordOf(take(numbered("DI", n, "dimension"), d.DIdimension[k]));
        // The register holds the unit code from 1; no unit (-1) goes back as the meter's 0.
        units += WordOf(take(numbered("DI", n, "Units"), d.DIUnits[k]) + 1);
    }
    std::uint16_t roTypes = 0;
    std::uint16_t roModes = 0;
    for (std::size_t r = 1; r <= 4; ++r) {
        if (take(numbered("RO", r, "Type"), d.ROType[r - 1]) == 1)
            roTypes |= static_cast<std::uint16_t>(1u << (r - 1));
        if (take(numbered("RO", r, "OutMode"), d.ROOutMode[r - 1]) == 1)
            roModes |= static_cast<std::uint16_t>(1u << (r - 1));
    }
    const std::uint16_t pulseWidth = WordOf(take(QStringLiteral("ROPulseWidth"), d.ROPulseWidth));
    std::uint16_t enables = 0;
    std::uint16_t relays1to8 = 0;
    std::uint16_t relays9to12 = 0;
    for (std::size_t k = 0; k < 12; ++k) {
        if (d.EventAlarmCh[k])
            enables |= static_cast<std::uint16_t>(1u << k);
        // Two bits per event: a relay outside the list would spill into the next event's bits.
        const auto relay
            = static_cast<unsigned>(take(numbered("EventAlarmOutputRO_", k + 1, ""), d.EventAlarmOutputRO[k]));
        if (k < 8)
            relays1to8 |= static_cast<std::uint16_t>(relay << (2 * k));
        else
            relays9to12 |= static_cast<std::uint16_t>(relay << (2 * (k - 8)));
    }
    const std::uint16_t outputTime = WordOf(take(QStringLiteral("ROOutPutTime"), d.ROOutPutTime));

    QList<std::uint16_t> diBlock;
    // The order is that of the decoders: types, all pulses, all unit values, all units. That makes
    // 1 + 3 * 8 = 25 registers, or 2 + 3 * 18 = 56 because eighteen type bits need a second word.
    diBlock += static_cast<std::uint16_t>(typeBits & 0xFFFF);
    if (!eightInputs)
        diBlock += static_cast<std::uint16_t>(typeBits >> 16);
    diBlock += pulses;
    diBlock += dimensions;
    diBlock += units;

    QStringList requests;
    requests += RegisterWriteRequest(eightInputs ? 0x080F : 0x08B9, diBlock);
    // 0x0828 is 0x080F + 25, so the 28-register read-back below covers the relay words as well as
    // the eight-input block.
    requests += RegisterWriteRequest(0x0828, { roTypes, roModes, pulseWidth });
    requests += RegisterWriteRequest(0x082D, { enables, relays1to8, relays9to12, outputTime });
    requests += Ombrel850Read(0x080F, 28);
    if (!eightInputs)
        requests += Ombrel850Read(0x08B9, 56);
    requests += Ombrel850Read(0x082D, 4);
    return requests;
}

QString ClearDiCounterRequest(int input)
{
    if (input < 1 || input > 18)
        return {};
    // DI17 and DI18 continue in the second register: input 18 gives bit 1 of 0x0839, the value 2.
    const std::uint16_t reg = input <= 16 ? 0x0838 : 0x0839;
    const int bit = input <= 16 ? input - 1 : input - 17;
    return RegisterWriteRequest(reg, { static_cast<std::uint16_t>(1u << bit) });
}

} // namespace Ombrel850
