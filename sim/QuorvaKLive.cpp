#include "QuorvaKLive.h"

#include "MeterSim.h"
#include "QuorvaKProfile.h"
#include "SimDataLog.h"
#include "SimLive.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace {

struct TScaling {
    double Pt = 1;
    double Ct = 1;
    double NeutralCt = 1;
    double EnergyUnits = 10; // raw counts per kWh
};

TScaling Scaling(const MeterSim& sim, int unit)
{
    TScaling s;
    const bool primary = sim.Holding(unit, 0x101D) == 1;
    const double pt2 = sim.Holding(unit, 0x1007) / 10.0;
    const double pt1 = static_cast<double>(sim.Long(unit, 0x1005)) / 10.0;
    const std::uint16_t inputType = sim.Holding(unit, 0xF1F0);
    const bool sensor = inputType == 333 || inputType == 100 || inputType == 200;
    const double ct2 = sensor ? 1.0 : sim.Holding(unit, 0x1009);
    const double ct1 = sim.Holding(unit, 0x1008);
    const double n2 = sensor ? 1.0 : sim.Holding(unit, 0x1023);
    const double n1 = sim.Holding(unit, 0x1022);
    if (!primary) {
        if (pt1 > 0 && pt2 > 0)
            s.Pt = pt1 / pt2;
        if (ct1 > 0 && ct2 > 0)
            s.Ct = ct1 / ct2;
        s.NeutralCt = n1 > 0 && n2 > 0 ? n1 / n2 : s.Ct;
    }
    s.EnergyUnits = sim.Holding(unit, 0x1019) == 1 ? 1000 : 10;
    return s;
}

// The real-time block as the meter lays it out (0x4000, and again at 0x3000 for 100 ms sampling).
QVector<float> RealTimeFloats(const TSimMeasurement& m, const TScaling& s)
{
    QVector<float> f(36, 0.0f);
    const double power = s.Pt * s.Ct;
    f[0] = static_cast<float>(m.Frequency);
    for (int p = 0; p < 3; ++p) {
        f[1 + p] = static_cast<float>(m.V[p] / s.Pt);
        f[5 + p] = static_cast<float>(m.Vll[p] / s.Pt);
        f[9 + p] = static_cast<float>(m.I[p] / s.Ct);
        f[14 + p] = static_cast<float>(m.P[p] / power);
        f[18 + p] = static_cast<float>(m.Q[p] / power);
        f[22 + p] = static_cast<float>(m.S[p] / power);
        f[26 + p] = static_cast<float>(m.Pf[p]);
    }
    f[4] = static_cast<float>(m.VlnAverage / s.Pt);
    f[8] = static_cast<float>(m.VllAverage / s.Pt);
    f[12] = static_cast<float>(m.IAverage / s.Ct);
    f[13] = static_cast<float>(m.In / s.NeutralCt);
    f[17] = static_cast<float>(m.PSum / power);
    f[21] = static_cast<float>(m.QSum / power);
    f[25] = static_cast<float>(m.SSum / power);
    f[29] = static_cast<float>(m.PfSum);
    f[30] = static_cast<float>(m.UnbalanceV);
    f[31] = static_cast<float>(m.UnbalanceI);
    f[32] = static_cast<float>('L'); // inductive load
    f[33] = static_cast<float>(m.DemandP / power);
    f[34] = static_cast<float>(m.DemandQ / power);
    f[35] = static_cast<float>(m.DemandS / power);
    return f;
}

void WriteRealTimeBlock(MeterSim& sim, int unit, int base, int words, const TSimMeasurement& m, const TScaling& s)
{
    const QVector<float> f = RealTimeFloats(m, s);
    for (int k = 0; k < words / 2 && k < f.size(); ++k)
        sim.SetFloat(unit, base + 2 * k, f[k]);
}

// The 20 ms block at 0x3400: the values of the fast page in their own order.
void WriteFastBlock(MeterSim& sim, int unit, const TSimMeasurement& m, const TScaling& s)
{
    const double power = s.Pt * s.Ct;
    const double values[15] = { m.V[0] / s.Pt, m.V[1] / s.Pt, m.V[2] / s.Pt, m.Vll[0] / s.Pt, m.Vll[1] / s.Pt,
        m.Vll[2] / s.Pt, m.I[0] / s.Ct, m.I[1] / s.Ct, m.I[2] / s.Ct, m.VlnAverage / s.Pt, m.VllAverage / s.Pt,
        m.IAverage / s.Ct, m.PSum / power, m.QSum / power, m.Frequency };
    for (int k = 0; k < 15; ++k)
        sim.SetFloat(unit, 0x3400 + 2 * k, static_cast<float>(values[k]));
}

void WriteEnergy(MeterSim& sim, int unit, int address, double kwh, const TScaling& s)
{
    sim.SetLong(unit, address, SimLong(kwh * s.EnergyUnits));
}

void WriteSpectra(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    // Harmonics 2-31 of each phase, then THD and the other figures of the phase.
    for (int p = 0; p < 3; ++p) {
        QVector<std::uint16_t> v(34, 0);
        QVector<std::uint16_t> i(33, 0);
        for (int h = 0; h < 30; ++h) {
            v[h] = SimWord(m.HarmonicV[p][h + 2] * 100);
            i[h] = SimWord(m.HarmonicI[p][h + 2] * 100);
        }
        v[30] = SimWord(m.OddThdV[p] * 100);
        v[31] = SimWord(m.EvenThdV[p] * 100);
        v[32] = 1414; // crest factor, thousandths
        v[33] = SimWord(m.ThdV[p] * 0.5 * 100); // THFF
        i[30] = SimWord(m.OddThdI[p] * 100);
        i[31] = SimWord(m.EvenThdI[p] * 100);
        i[32] = SimWord(10 + m.ThdI[p]); // K-factor, tenths
        sim.SetHolding(unit, 0x4062 + 34 * p, v);
        sim.SetHolding(unit, 0x40C8 + 33 * p, i);
        QVector<std::uint16_t> vHigh(32, 0);
        QVector<std::uint16_t> iHigh(32, 0);
        for (int h = 0; h < 32; ++h) {
            vHigh[h] = SimWord(m.HarmonicV[p][h + 32] * 100);
            iHigh[h] = SimWord(m.HarmonicI[p][h + 32] * 100);
        }
        sim.SetHolding(unit, 0x4500 + 32 * p, vHigh);
        sim.SetHolding(unit, 0x4560 + 32 * p, iHigh);
    }
    QVector<std::uint16_t> thd(8, 0);
    for (int p = 0; p < 3; ++p) {
        thd[p] = SimWord(m.ThdV[p] * 100);
        thd[4 + p] = SimWord(m.ThdI[p] * 100);
    }
    thd[3] = SimWord((m.ThdV[0] + m.ThdV[1] + m.ThdV[2]) / 3 * 100);
    thd[7] = SimWord((m.ThdI[0] + m.ThdI[1] + m.ThdI[2]) / 3 * 100);
    sim.SetHolding(unit, 0x405A, thd);
}

// The SOE log (20 records: time stamp, milliseconds, the states of DI 1-6), full, the newest first.
void WriteSoeLog(MeterSim& sim, int unit)
{
    QVector<std::uint16_t> soe;
    for (int k = 0; k < 20; ++k)
        soe += SimStampWords(SimEventTime(1380 - 47 * k))
            + QVector<std::uint16_t> { SimWord(37 * k % 1000), static_cast<std::uint16_t>((k * 5) & 0x3F) };
    sim.SetHolding(unit, 0x4399, soe);
}

// TOU energies (accumulated and incremental: per tariff Sharp, Peak, Valley, Normal, Total the
// energies Ep_imp, Ep_exp, Eq_imp, Eq_exp, Es) and maximum demands (per tariff W and var imported and
// exported, VA, I A, I B, I C: the value, then a time stamp packed into three words) of this month
// and of the prior month. This month's energies go on with the tariff in force; the prior month's
// no longer move.
void WriteTou(MeterSim& sim, int unit, const TSimMeasurement& m, const TScaling& s)
{
    struct TMonth {
        int Accumulated;
        int Incremental;
        double Fraction; // of the counters before the start: the month's own share
        double Before; // and what was counted before the month began
        bool Growing;
    };
    const TMonth months[2] = { { 0x7200, 0x7300, 0.04, 0.0, true }, { 0x7232, 0x7332, 0.07, 0.04, false } };
    for (const TMonth& month : months) {
        for (int block : { month.Accumulated, month.Incremental }) {
            // The incremental table counts the month only; the accumulated one all of it.
            const double fraction = block == month.Accumulated ? 1.0 - month.Before : month.Fraction;
            QVector<std::uint16_t> words(50, 0);
            for (int kind = 0; kind < 5; ++kind) {
                const std::array<std::int64_t, 5> counts
                    = SimTariffCounts(m, kind, fraction, s.EnergyUnits, month.Growing);
                for (int t = 0; t < 5; ++t) {
                    const std::uint32_t raw = SimLong(static_cast<double>(counts[t]));
                    words[2 * (5 * t + kind)] = static_cast<std::uint16_t>(raw >> 16);
                    words[2 * (5 * t + kind) + 1] = static_cast<std::uint16_t>(raw & 0xFFFF);
                }
            }
            sim.SetHolding(unit, block, words);
        }
    }
    // Maximum demands: this month's since the start or a clear, by the tariff in force; the prior
    // month's as they were when it ended, reached within it.
    const double power = s.Pt * s.Ct;
    const double demands[8] = { m.DemandP / power, 0, m.DemandQ / power, 0, m.DemandS / power,
        m.DemandI[0] / s.Ct * 1000, m.DemandI[1] / s.Ct * 1000, m.DemandI[2] / s.Ct * 1000 };
    constexpr TSimExtremeForm ValueThenStamp { TSimExtremeForm::Packed };
    const QDateTime clock = sim.DeviceClock(unit, m.Seconds);
    for (int t = 0; t < 5; ++t)
        for (int k = 0; k < 8; ++k) {
            // Watts and vars are signed words; VA and amperes are not.
            SimKeepTariffDemand(sim, unit, 0x7500 + 4 * (8 * t + k), m, t, demands[k], k < 4, ValueThenStamp);
            const int at = 0x7600 + 4 * (8 * t + k);
            const double prior = demands[k] * (t < 4 ? 0.9 + 0.03 * t : 1.0) * 1.1;
            std::uint16_t value = sim.Holding(unit, at);
            if (m.First)
                value = k < 4 ? SimSignedWord(prior) : SimWord(prior);
            // Stamped again at every measurement: a clock set to another month moves the period.
            sim.SetHolding(unit, at,
                QVector<std::uint16_t> { value } + SimLogStamp(SimPriorMonthTime(clock, 480 + 90 * t + 7 * k)));
        }
}

} // namespace

void WriteQuorvaKLive(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    const TScaling s = Scaling(sim, unit);
    // Energies go on from what the program presets or resets; a cleared maximum demand starts again
    // from the next measurement.
    // The totals and nets (0x4050-0x4057) are not counters of their own: the meter works them out
    // from import and export when they are read (QuorvaKEnergyTotals).
    sim.DeclareLiveCounters(unit, 0x4048, 4);
    sim.DeclareLiveCounters(unit, 0x4058, 1);
    sim.DeclareLiveCounters(unit, 0x4620, 15);
    // The run time goes on from a reset.
    sim.DeclareLiveCounters(unit, 0x1034, 1);
    for (int block : { 0x7200, 0x7232, 0x7300, 0x7332 })
        sim.DeclareLiveCounters(unit, block, 25);
    WriteRealTimeBlock(sim, unit, 0x4000, 72, m, s);
    WriteRealTimeBlock(sim, unit, 0x3000, 60, m, s);
    WriteFastBlock(sim, unit, m, s);
    for (int p = 0; p < 3; ++p)
        sim.SetFloat(unit, 0x4600 + 2 * p, static_cast<float>(m.DemandI[p] / s.Ct));

    WriteEnergy(sim, unit, 0x4048, m.ImportKWh, s);
    WriteEnergy(sim, unit, 0x404A, m.ExportKWh, s);
    WriteEnergy(sim, unit, 0x404C, m.ImportKvarh, s);
    WriteEnergy(sim, unit, 0x404E, m.ExportKvarh, s);
    WriteEnergy(sim, unit, 0x4050, m.ImportKWh + m.ExportKWh, s);
    WriteEnergy(sim, unit, 0x4052, m.ImportKWh - m.ExportKWh, s);
    WriteEnergy(sim, unit, 0x4054, m.ImportKvarh + m.ExportKvarh, s);
    WriteEnergy(sim, unit, 0x4056, m.ImportKvarh - m.ExportKvarh, s);
    WriteEnergy(sim, unit, 0x4058, m.KVAh, s);
    for (int p = 0; p < 3; ++p) {
        WriteEnergy(sim, unit, 0x4620 + 4 * p, m.PhaseKWh[p], s);
        WriteEnergy(sim, unit, 0x4622 + 4 * p, m.ExportKWh / 3, s);
        WriteEnergy(sim, unit, 0x462C + 4 * p, m.PhaseKvarh[p], s);
        WriteEnergy(sim, unit, 0x462E + 4 * p, m.ExportKvarh / 3, s);
        WriteEnergy(sim, unit, 0x4638 + 2 * p, m.PhaseKVAh[p], s);
    }

    WriteSpectra(sim, unit, m);

    WriteQuorvaKPhaseAngles(sim, unit, m);
    sim.SetHolding(unit, 0x4294, SimSequenceWords(m, s.Pt, s.Ct));

    // Max and min with their time stamps, and the peaks of the demand currents; the logs.
    for (const auto& [blocks, maximum] : QuorvaKMaxMinBlocks)
        SimWriteMaxMinRows(sim, unit, m, s.Pt, s.Ct, blocks, maximum);
    for (int p = 0; p < 3; ++p)
        SimKeepExtreme(sim, unit, 0x4606 + 7 * p, m, m.DemandI[p] / s.Ct * 1000, true, false);
    // The logs are the meter's history when it was found: stored at the first measurement, they
    // never change.
    if (m.First) {
        SimWriteAlarmLog(sim, unit, 0x42A9, 16, m, s.Pt, s.Ct);
        WriteSoeLog(sim, unit);
    }
    WriteTou(sim, unit, m, s);

    // The clock runs from where it was last set; the run time counts hours of this run.
    const QDateTime clock = sim.DeviceClock(unit, m.Seconds);
    sim.SetHolding(unit, 0x103F,
        QVector<std::uint16_t> { static_cast<std::uint16_t>(clock.date().dayOfWeek() % 7) } + SimStampWords(clock));
    sim.SetLong(
        unit, 0x1034, static_cast<std::uint32_t>(TQuorvaKProfile().RunTimeHundredths + std::lround(m.Seconds / 36)));
}

void WriteQuorvaKPhaseAngles(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    // How far each phasor lags V A (V B, V C, I A, I B, I C), then, for the older firmware, V BC,
    // I A, I B and I C against V AB, which leads V A by 30 degrees.
    QVector<std::uint16_t> angles(9, 0);
    angles[0] = SimAngleTenths(-m.VAngle[1]);
    angles[1] = SimAngleTenths(-m.VAngle[2]);
    for (int p = 0; p < 3; ++p) {
        angles[2 + p] = SimAngleTenths(-m.IAngle[p]);
        angles[6 + p] = SimAngleTenths(30 - m.IAngle[p]);
    }
    angles[5] = SimAngleTenths(120);
    sim.SetHolding(unit, 0x42A0, angles);
}

const std::array<std::pair<std::array<int, 2>, bool>, 2> QuorvaKMaxMinBlocks { {
    { { 0x4136, 0x4191 }, true },
    { { 0x41E5, 0x4240 }, false },
} };

void QuorvaKEnergyTotals(MeterSim& sim, int unit)
{
    const auto value
        = [&](int address) { return static_cast<std::int64_t>(static_cast<std::int32_t>(sim.Long(unit, address))); };
    const auto put = [&](int address, std::int64_t v) {
        sim.SetLong(unit, address,
            static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX))));
    };
    put(0x4050, value(0x4048) + value(0x404A));
    put(0x4052, value(0x4048) - value(0x404A));
    put(0x4054, value(0x404C) + value(0x404E));
    put(0x4056, value(0x404C) - value(0x404E));
}

QVector<float> QuorvaKRealTimeFloats(const MeterSim& sim, int unit, const TSimMeasurement& m)
{
    return RealTimeFloats(m, Scaling(sim, unit));
}

int QuorvaKTariff(const MeterSim& sim, int unit, const QDateTime& clock)
{
    return SimCalendarTariff(sim, unit, 0x7800, clock);
}
