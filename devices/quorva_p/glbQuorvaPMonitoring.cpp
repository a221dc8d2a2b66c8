/*
 * Turns the register blocks of a reply into numbers and keeps them in the arrays of the logging
 * cycle. Each decoder first asks whether its item is logged and whether the target array is large
 * enough, and otherwise stores nothing. Most values go through the page formatters and back
 * through LoggedNumber, so the log carries the figures as displayed; the spectra are divided
 * directly. A group is marked once its data is stored. TOU energies and spectra arrive as several
 * blocks, so they share MonitoringPartFlags and mark their group when the last outstanding block
 * has come in.
 */
#include "glbQuorvaPMonitoring.h"

#include "DeviceLogging.h"
#include "QuorvaPReply.h"
#include "glbMain.h"

#include <limits>

namespace QuorvaP {

namespace {

// The sizes the newer map's blocks store into.
constexpr int RealTimeSize = 33;
// FloatItems fills demand indexes 0 to 13, so a further entry there means raising this size too.
constexpr int DemandSize = 14;
// 8 totals and quadrants for three kinds make 24; import and export of three phases for three
// kinds add 18.
constexpr int EnergySize = 42;
constexpr int TouEnergySize = 60;
constexpr int ThdSize = 33;
// 30 orders (2 to 31) for three phases; the currents have a fourth phase and so 120.
constexpr int VoltageHarmonicsSize = 90;
constexpr int CurrentHarmonicsSize = 120;
// 32 orders (32 to 63) per phase: 3 x 32 here, 4 x 32 for the currents.
constexpr int VoltageHarmonics32Size = 96;
constexpr int CurrentHarmonics32Size = 128;

// Larger arrays pass as well. The decoders ask this before the first Store, so a short array
// leaves the whole group untouched.
bool Fits(const QList<double>& values, int size)
{
    return values.size() >= size;
}

// An index outside the array drops the value silently instead of writing past the end of the list.
void Store(QList<double>& values, int index, double value)
{
    if (index >= 0 && index < values.size())
        values[index] = value;
}

enum class TFloatKind { Voltage, Current, ActivePower, ReactivePower, ApparentPower, PowerFactor, Frequency, Percent };

// Percent leaves the switch by break, so the final return covers it and each path gives a text.
QString FloatText(const TQuorvaPFormatInputs& in, TFloatKind kind, std::uint16_t high, std::uint16_t low)
{
    switch (kind) {
    case TFloatKind::Voltage:
        return FormatFloatVoltage(in, high, low);
    case TFloatKind::Current:
        return FormatFloatCurrent(in, high, low);
    case TFloatKind::ActivePower:
        return FormatFloatActivePower(in, high, low);
    case TFloatKind::ReactivePower:
        return FormatFloatReactivePower(in, high, low);
    case TFloatKind::ApparentPower:
        return FormatFloatApparentPower(in, high, low);
    case TFloatKind::PowerFactor:
        return FormatFloatPowerFactor(in, high, low);
    case TFloatKind::Frequency:
        return FormatFloatFrequency(in, high, low);
    case TFloatKind::Percent:
        break;
    }
    return FormatFloatPercent(in, high, low);
}

// Float k of the block and where it is logged; -1: not in that array.
struct TFloatItem {
    // Counts floats, not words: float k sits in words 2k and 2k + 1, so the last entry, 48, needs
    // words 96 and 97 of the 98-word block.
    int Float;
    TFloatKind Kind;
    int RealTime;
    int Demand;
    bool QuorvaP6; // the Quorva-P6 logs it too
};

using K = TFloatKind;
// Floats 14 and 34 have no entry and are not logged. RealTime and Demand are positions in the log
// arrays and differ from the float order: float 0 goes to real-time index 28, float 15 to 11. A
// position may appear once per array, otherwise a later entry overwrites an earlier one.
const TFloatItem FloatItems[] = {
    { 0, K::Frequency, 28, -1, false },
    { 1, K::Voltage, 0, -1, false },
    { 2, K::Voltage, 1, -1, false },
    { 3, K::Voltage, 2, -1, false },
    { 4, K::Voltage, 3, -1, false },
    { 5, K::Voltage, 4, -1, false },
    { 6, K::Voltage, 5, -1, false },
    { 7, K::Voltage, 6, -1, false },
    { 8, K::Voltage, 7, -1, false },
    { 9, K::Current, 8, -1, true },
    { 10, K::Current, 9, -1, true },
    { 11, K::Current, 10, -1, true },
    { 12, K::Current, 29, -1, true },
    { 13, K::Current, 30, -1, true },
    { 15, K::Current, 11, -1, true },
    { 16, K::ActivePower, 12, -1, true },
    { 17, K::ActivePower, 13, -1, true },
    { 18, K::ActivePower, 14, -1, true },
    { 19, K::ActivePower, 15, -1, true },
    { 20, K::ReactivePower, 16, -1, true },
    { 21, K::ReactivePower, 17, -1, true },
    { 22, K::ReactivePower, 18, -1, true },
    { 23, K::ReactivePower, 19, -1, true },
    { 24, K::ApparentPower, 20, -1, true },
    { 25, K::ApparentPower, 21, -1, true },
    { 26, K::ApparentPower, 22, -1, true },
    { 27, K::ApparentPower, 23, -1, true },
    { 28, K::PowerFactor, 24, -1, false },
    { 29, K::PowerFactor, 25, -1, false },
    { 30, K::PowerFactor, 26, -1, false },
    { 31, K::PowerFactor, 27, -1, false },
    { 32, K::Percent, 31, -1, false },
    { 33, K::Percent, 32, -1, false },
    { 35, K::ActivePower, -1, 0, false },
    { 36, K::ReactivePower, -1, 1, false },
    { 37, K::ApparentPower, -1, 2, false },
    { 38, K::Current, -1, 3, false },
    { 39, K::Current, -1, 4, false },
    { 40, K::Current, -1, 5, false },
    { 41, K::Current, -1, 6, false },
    { 42, K::ActivePower, -1, 7, false },
    { 43, K::ReactivePower, -1, 8, false },
    { 44, K::ApparentPower, -1, 9, false },
    { 45, K::Current, -1, 10, false },
    { 46, K::Current, -1, 11, false },
    { 47, K::Current, -1, 12, false },
    { 48, K::Current, -1, 13, false },
};

// The order matters: block numbers and phase groups 0, 1 and 2 are cast straight to this type.
enum class TEnergyKind { Active, Reactive, Apparent };

// Pair p is words 2p and 2p + 1, high word first, and the block must hold both. The result is read
// back from the energy text, so it has the decimals the page shows.
double Energy(const TQuorvaPReply& r, TEnergyKind kind, std::span<const std::uint16_t> w, std::size_t pair)
{
    const TQuorvaPFields& f = r.Fields;
    const TQuorvaPFormatInputs in = r.FormatInputs();
    const std::uint16_t high = w[2 * pair];
    const std::uint16_t low = w[2 * pair + 1];
    const bool fine = f.EnergyResolution == 1;
    switch (kind) {
    case TEnergyKind::Active:
        return LoggedNumber(fine ? FormatActiveEnergyFine(in, high, low) : FormatActiveEnergy(in, high, low));
    case TEnergyKind::Reactive:
        return LoggedNumber(fine ? FormatReactiveEnergyFine(in, high, low) : FormatReactiveEnergy(in, high, low));
    case TEnergyKind::Apparent:
        break;
    }
    return LoggedNumber(fine ? FormatApparentEnergyFine(in, high, low) : FormatApparentEnergy(in, high, low));
}

// The block number (0, 1 or 2) selects three things at once: the energy kind, the 20 entries from
// 20 x block on, and the flag 2 + block. Pair 3 of block 1 goes to index 23 and sets flag 3.
void DecodeTouEnergy(TQuorvaPReply& r, std::span<const std::uint16_t> w, int block)
{
    TQuorvaPFields& f = r.Fields;
    if (!r.Cycle.Logs(liTouEnergy) || !Fits(r.Cycle.Values->TouEnergy, TouEnergySize))
        return;
    const auto kind = static_cast<TEnergyKind>(block);
    // Import, export, total and net of the five tariffs; the quadrant energies are not logged.
    for (std::size_t p = 0; p < 20; ++p)
        Store(r.Cycle.Values->TouEnergy, 20 * block + static_cast<int>(p), Energy(r, kind, w, p));
    // The blocks may arrive in any order; whichever completes flags 2 to 4 marks the group.
    f.MonitoringPartFlags[static_cast<std::size_t>(2 + block)] = true;
    if (f.MonitoringPartFlags[2] && f.MonitoringPartFlags[3] && f.MonitoringPartFlags[4])
        r.Cycle.Mark(lgTouEnergy);
}

// Orders 2-31 into the first array, 32-63 into the second (not for the Quorva-P3).
void DecodeSpectrum(TQuorvaPReply& r, std::span<const std::uint16_t> w, bool voltage, int phase)
{
    TQuorvaPFields& f = r.Fields;
    if (!r.Cycle.Logs(liHarmonics))
        return;
    TMonitoringValues& v = *r.Cycle.Values;
    QList<double>& lower = voltage ? v.VoltageHarmonics : v.CurrentHarmonics;
    QList<double>& upper = voltage ? v.VoltageHarmonics32 : v.CurrentHarmonics32;
    // Model 0 stores no upper orders, so the size of the second array is not demanded of it below.
    const bool upperToo = r.ModelIndex != 0;
    // Both arrays are checked before anything is stored, so the lower orders are not kept without
    // the upper ones.
    if (!Fits(lower, voltage ? VoltageHarmonicsSize : CurrentHarmonicsSize)
        || (upperToo && !Fits(upper, voltage ? VoltageHarmonics32Size : CurrentHarmonics32Size)))
        return;
    // Order h is word h - 2, in hundredths: for phase 1, order 5 is word 3, and a raw 250 there is
    // stored as 2.5 at index 33.
    for (int h = 2; h <= 31; ++h)
        Store(lower, 30 * phase + h - 2, w[static_cast<std::size_t>(h - 2)] / 100.0);
    // The words run on without a gap, order 32 being word 30. For phase 2, order 63 lands at 64 +
    // 31 = 95, the last of the 96 entries.
    if (upperToo)
        for (int h = 32; h <= 63; ++h)
            Store(upper, 32 * phase + h - 32, w[static_cast<std::size_t>(h - 2)] / 100.0);
    // Voltage phases use flags 7 to 9 and current phases 10 to 13, so the two groups complete
    // independently.
    const std::size_t first = voltage ? 7 : 10;
    const int phases = voltage ? 3 : 4;
    f.MonitoringPartFlags[first + static_cast<std::size_t>(phase)] = true;
    // A phase still outstanding ends the method here, with the values stored but the group
    // unmarked.
    for (int p = 0; p < phases; ++p)
        if (!f.MonitoringPartFlags[first + static_cast<std::size_t>(p)])
            return;
    r.Cycle.Mark(voltage ? lgVhs : lgIhs);
    if (upperToo)
        r.Cycle.Mark(voltage ? lgVhs32 : lgIhs32);
}

} // namespace

// NaN rather than 0 keeps a text without a number apart from a measured zero.
double LoggedNumber(const QString& text)
{
    double value = 0;
    return TryParseFloatWithUnit(text, value) ? value : std::numeric_limits<double>::quiet_NaN();
}

// One block feeds two groups, each with its own check, so real-time values are stored even when
// demand is not logged, and the other way round.
void DecodeRealTimeFloats(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    const TQuorvaPFormatInputs in = r.FormatInputs();
    const bool p6 = r.ModelIndex == 3;
    TMonitoringValues& v = *r.Cycle.Values;
    const auto value = [&](const TFloatItem& item) {
        const auto k = static_cast<std::size_t>(item.Float);
        return LoggedNumber(FloatText(in, item.Kind, w[2 * k], w[2 * k + 1]));
    };
    if (r.Cycle.Logs(liRealTime) && Fits(v.RealTime, RealTimeSize)) {
        // Entries passed over for the Quorva-P6 keep whatever the array held before.
        for (const TFloatItem& item : FloatItems)
            if (item.RealTime >= 0 && (!p6 || item.QuorvaP6))
                Store(v.RealTime, item.RealTime, value(item));
        r.Cycle.Mark(lgRealTime);
    }
    if (!p6 && r.Cycle.Logs(liDemand) && Fits(v.Demand, DemandSize)) {
        for (const TFloatItem& item : FloatItems)
            if (item.Demand >= 0)
                Store(v.Demand, item.Demand, value(item));
        r.Cycle.Mark(lgDemand);
    }
}

void DecodeEnergy3(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    if (!r.Cycle.Logs(liEnergy) || !Fits(r.Cycle.Values->Energy, EnergySize))
        return;
    // Totals and quadrants per kind, then per phase: the meter sends import and export of each
    // phase in turn, the log keeps the three imports before the three exports.
    for (std::size_t k = 0; k < 42; ++k) {
        int index = static_cast<int>(k);
        // The first 24 pairs keep their place, eight for each kind.
        TEnergyKind kind = k < 8 ? TEnergyKind::Active : k < 16 ? TEnergyKind::Reactive : TEnergyKind::Apparent;
        if (k >= 24) {
            const int group = static_cast<int>(k - 24) / 6; // active, reactive, apparent
            const int inGroup = static_cast<int>(k - 24) % 6;
            // Even places in a group are imports, odd ones exports. Pair 31 is group 1, place 1,
            // and goes to 24 + 6 + 3 + 0 = 33; pair 27 is group 0, place 3, and goes to 24 + 0 + 3
            // + 1 = 28.
            index = 24 + 6 * group + (inGroup % 2) * 3 + inGroup / 2;
            kind = static_cast<TEnergyKind>(group);
        }
        Store(r.Cycle.Values->Energy, index, Energy(r, kind, w, k));
    }
    r.Cycle.Mark(lgEnergy);
}

void DecodeTouEnergyActive3(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeTouEnergy(r, w, 0);
}
void DecodeTouEnergyReactive3(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeTouEnergy(r, w, 1);
}
void DecodeTouEnergyApparent3(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeTouEnergy(r, w, 2);
}

// The words come in another order than the log keeps: word 7 goes to index 8 and word 8 to index
// 7. The table must list all 33 words in block order, since k is both the word number and the
// table position.
void DecodeThd3(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    if (!r.Cycle.Logs(liThd) || !Fits(r.Cycle.Values->Thd, ThdSize))
        return;
    enum TDigits { Hundredths, Thousandths, Tenths };
    struct TThdWord {
        int Index;
        TDigits Digits;
    };
    // By word: the THD index and the formatter.
    static constexpr TThdWord Words[33] = { { 0, Hundredths }, { 1, Hundredths }, { 2, Hundredths }, { 3, Hundredths },
        { 4, Hundredths }, { 5, Hundredths }, { 6, Hundredths }, { 8, Hundredths }, { 7, Hundredths },
        { 9, Hundredths }, { 10, Hundredths }, { 12, Thousandths }, { 11, Hundredths }, { 13, Hundredths },
        { 14, Hundredths }, { 16, Thousandths }, { 15, Hundredths }, { 17, Hundredths }, { 18, Hundredths },
        { 20, Thousandths }, { 19, Hundredths }, { 21, Hundredths }, { 22, Hundredths }, { 23, Tenths },
        { 24, Hundredths }, { 25, Hundredths }, { 26, Tenths }, { 27, Hundredths }, { 28, Hundredths }, { 29, Tenths },
        { 30, Hundredths }, { 31, Hundredths }, { 32, Tenths } };
    const TQuorvaPFormatInputs in = r.FormatInputs();
    for (std::size_t k = 0; k < 33; ++k) {
        const int raw = w[k];
        const QString text = Words[k].Digits == Hundredths ? FormatPercentHundredths(in, raw)
            : Words[k].Digits == Thousandths               ? FormatThousandths(in, raw)
                                                           : FormatTenths(in, raw);
        Store(r.Cycle.Values->Thd, Words[k].Index, LoggedNumber(text));
    }
    r.Cycle.Mark(lgThd);
}

// The other spectrum decoders differ from this one just in the two fixed arguments. The phase
// decides both the array position and the flag, so it must match the block the decoder is used
// for.
void DecodeVoltageSpectrumA(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeSpectrum(r, w, true, 0);
}
void DecodeVoltageSpectrumB(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeSpectrum(r, w, true, 1);
}
void DecodeVoltageSpectrumC(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeSpectrum(r, w, true, 2);
}
void DecodeCurrentSpectrumA(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeSpectrum(r, w, false, 0);
}
void DecodeCurrentSpectrumB(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeSpectrum(r, w, false, 1);
}
void DecodeCurrentSpectrumC(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeSpectrum(r, w, false, 2);
}
// Phase 3 exists for currents alone; it fills indexes 90 to 119 of the lower array and 96 to 127
// of the upper one.
void DecodeCurrentSpectrumN(TQuorvaPReply& r, std::span<const std::uint16_t> w)
{
    DecodeSpectrum(r, w, false, 3);
}

} // namespace QuorvaP
