/*
 * Chooses the register blocks to poll for the selected log items and turns each reply into numbers
 * in the value lists of the open cycle. Most decoders format the raw words with the display
 * functions and read the number back from the text, so logged values carry the rounding and unit
 * scaling of the display. When a group is filled, its decoder marks it in the cycle. Demand,
 * energy and counters arrive in two replies each; part flags record which half has come, and
 * whichever arrives last marks the group.
 */
#include "glbQuorvaKMonitoring.h"

#include "DeviceLogging.h"
#include "QuorvaKReply.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// Stands for a missing value, so that a text without a number is not logged as a genuine 0.
constexpr double NotANumber = std::numeric_limits<double>::quiet_NaN();

// The number a display text shows; NaN when it shows none.
double Number(const QString& text)
{
    double value = 0;
    return TryParseFloatWithUnit(text, value) ? value : NotANumber;
}

// Ratio and offset texts of the input columns; the program writes them from numbers.
double ColumnNumber(const QString& text)
{
    // A plain number is tried first; only when that fails is the text read as a number with a
    // unit. If both fail the result is NaN, which carries through any product made with it.
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : Number(text);
}

// Takes an absolute register address and finds its place from the start of the reply: 0x4012 in a
// block starting at 0x4000 is word 18, and words 18 and 19 form the value. The register pair must
// lie inside the reply's block.
double Float(TQuorvaKReply& reply, const TQuorvaKFormatInputs& in, TQuorvaKFloatKind kind, bool primary, int register_)
{
    const int k = register_ - reply.StartRegister;
    return Number(FormatQuorvaKFloat(in, kind, primary, reply.Word(k), reply.Word(k + 1)));
}

enum TEnergyKind { ekActive, ekReactive, ekApparent };

// Finds its words as Float does, with the high word first. The fine flag selects the formatter for
// the higher energy resolution; the apparent formatters take no format inputs.
double Energy(TQuorvaKReply& reply, const TQuorvaKFormatInputs& in, bool fine, TEnergyKind kind, int register_)
{
    const int k = register_ - reply.StartRegister;
    const std::uint16_t hi = reply.Word(k);
    const std::uint16_t lo = reply.Word(k + 1);
    switch (kind) {
    case ekActive:
        return Number(fine ? FormatActiveEnergyFine(in, hi, lo) : FormatActiveEnergy(in, hi, lo));
    case ekReactive:
        return Number(fine ? FormatReactiveEnergyFine(in, hi, lo) : FormatReactiveEnergy(in, hi, lo));
    case ekApparent:
        break;
    }
    return Number(fine ? FormatApparentEnergyFine(hi, lo) : FormatApparentEnergy(hi, lo));
}

// Called after either half of the demand values, so the order of the two replies does not matter.
// The decoders only raise the flags; they must be down when a cycle starts, or the first reply
// would mark the group with the other half still missing.
void CompleteDemand(const TQuorvaKFields& f, const TReplyCycle& c)
{
    if (f.MonitoringPartFlags.DemandPowersReceived && f.MonitoringPartFlags.DemandCurrentsReceived)
        c.Mark(igDemand);
}

void CompleteEnergy(const TQuorvaKFields& f, const TReplyCycle& c)
{
    if (f.MonitoringPartFlags.EnergyTotalsReceived && f.MonitoringPartFlags.EnergyPhasesReceived)
        c.Mark(igEnergy);
}

void CompleteCounter(const TQuorvaKFields& f, const TReplyCycle& c)
{
    if (f.MonitoringPartFlags.DiStatesReceived && f.MonitoringPartFlags.DiCountersReceived)
        c.Mark(igCounter);
}

// Spectrum columns: the raw register in hundredths of a per cent.
void Spectrum(TQuorvaKReply& reply, QList<double>& target, int slot, int word)
{
    // A raw word of 523 becomes 5.23 per cent. Slots past the end of the list are dropped, so the
    // list must have its full size beforehand.
    if (slot < target.size())
        target[slot] = reply.Word(word) / 100.0;
}

// Never grows the list: a value whose slot lies outside it is dropped silently. The lists
// therefore have to be sized before the decoders run.
void Store(QList<double>& target, int slot, double value)
{
    if (slot >= 0 && slot < target.size())
        target[slot] = value;
}

} // namespace

// True from firmware 3.01, and with older firmware for any detected model index other than 0.
bool QuorvaKSecondSpectrumBlock(const QString& firmware, int detectedModelIndex)
{
    return FirmwareFrom(firmware, "3.01") || detectedModelIndex != 0;
}

// Each text is a unit address, a Modbus function, a start register and a count, all in hex. The
// counts have to cover the registers that the matching decoder picks out, so extending a decoder
// may mean extending its read here.
QStringList QuorvaKMonitoringReads(const TQuorvaKMonitoringInputs& in)
{
    const auto& items = in.LogItems;
    // The spectrum blocks also carry the THD columns of each phase, so logging THD needs them even
    // without harmonics, unless only the THD block itself is wanted.
    const bool spectrum = items[liHarmonics] || (items[liThd] && !in.OnlyLogThd);
    QStringList reads;
    // One read of 72 registers serves both items: the real-time values and, from 0x4042 on, the
    // demand powers.
    if (items[liRealTime] || items[liDemand])
        reads += QStringLiteral("01,03,40,00,00,48");
    if (items[liDemand] && FirmwareFrom(in.Firmware, "1.40"))
        reads += QStringLiteral("01,03,46,00,00,06");
    // This threshold must agree with the one in DecodeQuorvaKMonEnergyTotals. If the block were
    // not read while that decoder waits for it, the energy group would never be completed.
    if (items[liEnergy] && FirmwareFrom(in.Firmware, "3.02"))
        reads += QStringLiteral("01,03,46,20,00,1E");
    if (items[liEnergy])
        reads += QStringLiteral("01,03,40,48,00,12");
    if (items[liTouEnergy] && (in.ModelIndex == 2 || in.ModelIndex == 4))
        reads += QStringLiteral("01,03,72,00,00,34");
    // Function 02 reads the 28 input states; the counts come from the next block, which counters
    // share with pulse inputs.
    if (items[liCounter])
        reads += QStringLiteral("01,02,00,00,00,1C");
    if (items[liPulseInput] || items[liCounter])
        reads += QStringLiteral("01,03,43,49,00,38");
    if (items[liAnalogInput])
        reads += QStringLiteral("01,03,43,81,00,18");
    if (items[liThd])
        reads += QStringLiteral("01,03,40,5A,00,08");
    // 0x66 is 102 words, three phases of 34 for voltage, and 0x63 is 99 words, three phases of 33
    // for current. DecodePhaseSpectra is given the same phase lengths.
    if (spectrum)
        reads << QStringLiteral("01,03,40,62,00,66") << QStringLiteral("01,03,40,C8,00,63");
    if (spectrum && items[liHarmonics32])
        reads << QStringLiteral("01,03,45,00,00,60") << QStringLiteral("01,03,45,60,00,60");
    if (items[liPhaseAngle])
        reads += QStringLiteral("01,03,42,A0,00,09");
    return reads;
}

// Serves two items from one reply, each only if it is being logged. Without an open cycle that has
// value lists there is nowhere to store anything, so it leaves first.
void DecodeQuorvaKMonRealTime(TQuorvaKReply& reply)
{
    using K = TQuorvaKFloatKind;
    TQuorvaKFields& f = reply.Fields;
    const TReplyCycle& c = reply.Cycle;
    if (!c.Open || !c.Values)
        return;
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(f, reply.Firmware);
    const bool primary = f.PrimaryReadings;
    if (c.Logs(liRealTime)) {
        struct Slot {
            int Register;
            K Kind;
        };
        // The position in this table is the slot in the value list, not the register order:
        // frequency is the first register but goes to slot 28, and the neutral current to slot 29.
        // Reordering the rows would move values into other columns.
        static constexpr Slot Slots[32] = {
            { 0x4002, K::Voltage },
            { 0x4004, K::Voltage },
            { 0x4006, K::Voltage },
            { 0x4008, K::Voltage },
            { 0x400A, K::Voltage },
            { 0x400C, K::Voltage },
            { 0x400E, K::Voltage },
            { 0x4010, K::Voltage },
            { 0x4012, K::Current },
            { 0x4014, K::Current },
            { 0x4016, K::Current },
            { 0x4018, K::Current },
            { 0x401C, K::ActivePower },
            { 0x401E, K::ActivePower },
            { 0x4020, K::ActivePower },
            { 0x4022, K::ActivePower },
            { 0x4024, K::ReactivePower },
            { 0x4026, K::ReactivePower },
            { 0x4028, K::ReactivePower },
            { 0x402A, K::ReactivePower },
            { 0x402C, K::ApparentPower },
            { 0x402E, K::ApparentPower },
            { 0x4030, K::ApparentPower },
            { 0x4032, K::ApparentPower },
            { 0x4034, K::PowerFactor },
            { 0x4036, K::PowerFactor },
            { 0x4038, K::PowerFactor },
            { 0x403A, K::PowerFactor },
            { 0x4000, K::Frequency },
            { 0x401A, K::NeutralCurrent },
            { 0x403C, K::Unbalance },
            { 0x403E, K::Unbalance },
        };
        QList<double>& values = c.Values->RealTime;
        for (int s = 0; s < 32; ++s)
            Store(values, s, Float(reply, in, Slots[s].Kind, primary, Slots[s].Register));
        c.Mark(igRealTime);
    }
    if (c.Logs(liDemand)) {
        QList<double>& values = c.Values->Demand;
        Store(values, 0, Float(reply, in, K::ActivePower, primary, 0x4042));
        Store(values, 1, Float(reply, in, K::ReactivePower, primary, 0x4044));
        Store(values, 2, Float(reply, in, K::ApparentPower, primary, 0x4046));
        f.MonitoringPartFlags.DemandPowersReceived = true;
        // Without a current demand block the powers complete the group.
        if (!FirmwareFrom(reply.Firmware, "1.40"))
            f.MonitoringPartFlags.DemandCurrentsReceived = true;
        CompleteDemand(f, c);
    }
}

// Fills slots 3 to 5 of the demand list, behind the three powers from the real-time block.
void DecodeQuorvaKMonDemandCurrents(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    const TReplyCycle& c = reply.Cycle;
    if (!c.Logs(liDemand))
        return;
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(f, reply.Firmware);
    const QString& fw = reply.Firmware;
    // These firmware versions report the current demand as secondary values whatever the flag says.
    const bool alwaysScaled = !FirmwareFrom(fw, "3.18") || (FirmwareFrom(fw, "3.20") && !FirmwareFrom(fw, "3.36"));
    // The flag counts only for 3.18 up to 3.20 and from 3.36. Firmware 3.25, for example, lies in
    // the second range above, so primary is false even when primary readings are switched on.
    const bool primary = !alwaysScaled && f.PrimaryReadings;
    for (int k = 0; k < 3; ++k)
        Store(c.Values->Demand, 3 + k, Float(reply, in, TQuorvaKFloatKind::Current, primary, 0x4600 + 2 * k));
    f.MonitoringPartFlags.DemandCurrentsReceived = true;
    CompleteDemand(f, c);
}

// Fills slots 0 to 8; the per-phase values follow from slot 9.
void DecodeQuorvaKMonEnergyTotals(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    const TReplyCycle& c = reply.Cycle;
    if (!c.Logs(liEnergy))
        return;
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(f, reply.Firmware);
    const bool fine = f.EnergyResolution == 1;
    struct Slot {
        int Register;
        TEnergyKind Kind;
    };
    // Apparent energy is the last register pair of the block but takes slot 4, so the rows are not
    // in register order.
    static constexpr Slot Slots[9] = {
        { 0x4048, ekActive },
        { 0x404A, ekActive },
        { 0x404C, ekReactive },
        { 0x404E, ekReactive },
        { 0x4058, ekApparent },
        { 0x4050, ekActive },
        { 0x4052, ekActive },
        { 0x4054, ekReactive },
        { 0x4056, ekReactive },
    };
    for (int s = 0; s < 9; ++s)
        Store(c.Values->Energy, s, Energy(reply, in, fine, Slots[s].Kind, Slots[s].Register));
    f.MonitoringPartFlags.EnergyTotalsReceived = true;
    // Below 3.02 there is no per-phase block to wait for.
    if (!FirmwareFrom(reply.Firmware, "3.02"))
        f.MonitoringPartFlags.EnergyPhasesReceived = true;
    CompleteEnergy(f, c);
}

// Two interleaved active values per phase, then two reactive ones, then one apparent value per
// phase. Run 2 for the second phase goes to slot 9 + 6 + 1 = 16 and reads register 0x462C + 4 =
// 0x4630.
void DecodeQuorvaKMonEnergyPhases(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    const TReplyCycle& c = reply.Cycle;
    if (!c.Logs(liEnergy))
        return;
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(f, reply.Firmware);
    const bool fine = f.EnergyResolution == 1;
    // Slots 9-23 in groups of three phases: first register of phase A, step between phases, kind.
    struct Run {
        int Register;
        int Step;
        TEnergyKind Kind;
    };
    static constexpr Run Runs[5] = {
        { 0x4620, 4, ekActive },
        { 0x4622, 4, ekActive },
        { 0x462C, 4, ekReactive },
        { 0x462E, 4, ekReactive },
        { 0x4638, 2, ekApparent },
    };
    for (int r = 0; r < 5; ++r)
        for (int p = 0; p < 3; ++p)
            Store(c.Values->Energy, 9 + 3 * r + p,
                Energy(reply, in, fine, Runs[r].Kind, Runs[r].Register + Runs[r].Step * p));
    f.MonitoringPartFlags.EnergyPhasesReceived = true;
    CompleteEnergy(f, c);
}

// Five groups of five energies, ten registers per group. Group 2, energy 3 goes to slot 13 and is
// read from 0x7200 + 20 + 6 = 0x721A as reactive energy.
void DecodeQuorvaKMonTouEnergy(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    const TReplyCycle& c = reply.Cycle;
    if (!c.Logs(liTouEnergy))
        return;
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(f, reply.Firmware);
    const bool fine = f.EnergyResolution == 1;
    static constexpr TEnergyKind Kinds[5] = { ekActive, ekActive, ekReactive, ekReactive, ekApparent };
    for (int t = 0; t < 5; ++t)
        for (int k = 0; k < 5; ++k)
            Store(c.Values->TouEnergy, 5 * t + k, Energy(reply, in, fine, Kinds[k], 0x7200 + 10 * t + 2 * k));
    c.Mark(igTouEnergy);
}

// Fills THD slots 0 to 7 and marks the group. Slots 8 to 28 come from the spectrum blocks, whose
// decoder stores them without marking this group.
void DecodeQuorvaKMonThd(TQuorvaKReply& reply)
{
    const TReplyCycle& c = reply.Cycle;
    if (!c.Logs(liThd))
        return;
    for (int s = 0; s < 8; ++s)
        Store(c.Values->Thd, s, Number(FormatPercentHundredths(reply.Word(s))));
    c.Mark(igThd);
}

namespace {

// A THD column carried by every phase of a spectrum block: its THD slot for phase A, the step
// between phases, its word after the phase's 30 harmonics, and how the page shows it.
struct TPhaseThdColumn {
    int Slot;
    int Step;
    int Word;
    QString (*Format)(int);
};

// The spectrum of three phases, PhaseWords apart, each with its THD columns.
void DecodePhaseSpectra(TQuorvaKReply& reply, int phaseWords, QList<double> TMonitoringValues::*spectrumValues,
    TItemGroup group, std::initializer_list<TPhaseThdColumn> thdColumns)
{
    // Harmonics and THD are tested separately, since the block may have been read for the THD
    // columns alone. In that case the spectrum list is left as it was and its group is not marked.
    const TReplyCycle& c = reply.Cycle;
    if (!c.Open || !c.Values)
        return;
    const bool spectrum = c.Logs(liHarmonics);
    const bool thd = c.Logs(liThd);
    for (int p = 0; p < 3; ++p) {
        const int base = phaseWords * p;
        // The 30 harmonics of each phase are packed without a gap in the list, while in the reply
        // the phases lie phaseWords apart.
        if (spectrum)
            for (int h = 0; h < 30; ++h)
                Spectrum(reply, c.Values->*spectrumValues, 30 * p + h, base + h);
        if (thd)
            for (const TPhaseThdColumn& column : thdColumns)
                Store(c.Values->Thd, column.Slot + column.Step * p,
                    Number(column.Format(reply.Word(base + column.Word))));
    }
    if (spectrum)
        c.Mark(group);
}

// Harmonics 32 to 63 of the three phases, one word each.
void DecodeHighSpectra(TQuorvaKReply& reply, QList<double> TMonitoringValues::*spectrumValues, TItemGroup group)
{
    const TReplyCycle& c = reply.Cycle;
    if (!c.Logs(liHarmonics))
        return;
    // 3 x 32 = 96 words with nothing between the phases, so slot and word number are the same.
    for (int k = 0; k < 96; ++k)
        Spectrum(reply, c.Values->*spectrumValues, k, k);
    c.Mark(group);
}

} // namespace

// Each phase has four columns after its harmonics, giving THD slots 8 to 19. Slot 10 takes word
// 0x21 and slot 11 word 0x20, so the last two are crossed against the register order. The last one
// read is word 68 + 33 = 101, the end of the block.
void DecodeQuorvaKMonVoltageHarmonics(TQuorvaKReply& reply)
{
    DecodePhaseSpectra(reply, 34, &TMonitoringValues::VoltageHarmonics, igVhs,
        { { 8, 4, 0x1E, FormatPercentHundredths }, { 9, 4, 0x1F, FormatPercentHundredths },
            { 10, 4, 0x21, FormatPercentHundredths }, { 11, 4, 0x20, FormatThousandths } });
}

// Three columns per phase, continuing at THD slots 20 to 28 behind the voltage columns.
void DecodeQuorvaKMonCurrentHarmonics(TQuorvaKReply& reply)
{
    DecodePhaseSpectra(reply, 33, &TMonitoringValues::CurrentHarmonics, igIhs,
        { { 20, 3, 0x1E, FormatPercentHundredths }, { 21, 3, 0x1F, FormatPercentHundredths },
            { 22, 3, 0x20, FormatTenths } });
}

void DecodeQuorvaKMonVoltageHarmonics32(TQuorvaKReply& reply)
{
    DecodeHighSpectra(reply, &TMonitoringValues::VoltageHarmonics32, igVhs32);
}

void DecodeQuorvaKMonCurrentHarmonics32(TQuorvaKReply& reply)
{
    DecodeHighSpectra(reply, &TMonitoringValues::CurrentHarmonics32, igIhs32);
}

void DecodeQuorvaKMonCounters(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    const TReplyCycle& c = reply.Cycle;
    if (!c.Open || !c.Values)
        return;
    // Two words per counter, high word first: counter 3 is made of words 6 and 7.
    const auto counter = [&reply](int i) { return Number(FormatUInt32(reply.Word(2 * i), reply.Word(2 * i + 1))); };
    if (c.Logs(liCounter)) {
        for (int i = 0; i < 28; ++i)
            Store(c.Values->DiCounters, i, counter(i));
        f.MonitoringPartFlags.DiCountersReceived = true;
        CompleteCounter(f, c);
    }
    // The same counts again, multiplied by the ratio of the column. Columns without a name are
    // skipped and keep what their slot held.
    if (c.Logs(liPulseInput)) {
        const QList<TPulseInputColumn>& columns = *c.PulseInputColumns;
        for (int i = 0; i < 28 && i < columns.size(); ++i)
            if (!columns[i].Name.isEmpty())
                Store(c.Values->PulseInput, i, counter(i) * ColumnNumber(columns[i].Ratio));
        c.Mark(igPulseInput);
    }
}

void DecodeQuorvaKMonAnalogInputs(TQuorvaKReply& reply)
{
    const TReplyCycle& c = reply.Cycle;
    if (!c.Logs(liAnalogInput))
        return;
    const QList<TAnalogInputColumn>& columns = *c.AnalogInputColumns;
    // The values start at word 4 of the reply. The offset is subtracted after scaling: a raw 400
    // with ratio 0.5 and offset 20 gives 180. An input without a column entry passes through
    // unscaled.
    for (int i = 0; i < 4; ++i) {
        const double ratio = i < columns.size() ? ColumnNumber(columns[i].Ratio) : 1.0;
        const double offset = i < columns.size() ? ColumnNumber(columns[i].Offset) : 0.0;
        Store(c.Values->AnalogInputs, i, reply.Word(4 + i) * ratio - offset);
    }
    c.Mark(igAnalogInput);
}

// The words are signed, so 0xFF9C is kept as -100. All nine are stored, because which of them are
// logged depends on wiring and firmware.
void DecodeQuorvaKPhaseAngles(TQuorvaKReply& reply)
{
    TQuorvaKFields& f = reply.Fields;
    const TReplyCycle& c = reply.Cycle;
    // Kept for the phase angle page whether or not a cycle is open.
    for (int n = 0; n < 9; ++n)
        f.PhaseAngles[static_cast<std::size_t>(n)] = static_cast<std::int16_t>(reply.Word(n));
    if (!c.Logs(liPhaseAngle))
        return;
    // Entries count from 1, so angle(6) reads PhaseAngles[5].
    const auto angle
        = [&f](int entry) { return Number(FormatAngleTenths(f.PhaseAngles[static_cast<std::size_t>(entry - 1)])); };
    QList<double>& values = c.Values->PhaseAngles;
    // Slot 0 is the reference that the other angles are measured against, hence a fixed 0.
    Store(values, 0, 0.0);
    if (!FirmwareFrom(reply.Firmware, "3.01") && f.LineToLineWiring) {
        // Line-to-line wiring before 3.01: the angles against V AB.
        Store(values, 1, angle(6));
        Store(values, 2, 0.0);
        Store(values, 3, angle(7));
        Store(values, 4, angle(8));
        Store(values, 5, angle(9));
    } else {
        for (int s = 1; s <= 5; ++s)
            Store(values, s, angle(s));
    }
    c.Mark(igPhaseAngle);
}

// Copies as many states as both lists hold and leaves further slots unchanged. This is the other
// half of the counter group, which is marked here if the counts have already come.
void StoreQuorvaKDiStates(TQuorvaKFields& fields, const TReplyCycle& cycle, const QList<bool>& states)
{
    if (!cycle.Logs(liCounter))
        return;
    QList<bool>& target = cycle.Values->DiStates;
    for (int i = 0; i < target.size() && i < states.size(); ++i)
        target[i] = states[i];
    fields.MonitoringPartFlags.DiStatesReceived = true;
    CompleteCounter(fields, cycle);
}
