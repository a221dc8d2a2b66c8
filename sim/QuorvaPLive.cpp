#include "QuorvaPProfile.h"

#include "MeterSim.h"
#include "SimDataLog.h"
#include "SimLive.h"

#include <cmath>

namespace {

struct TRatios {
    double Pt = 1;
    double Ct = 1;
    double NeutralCt = 1;
    double Power = 1;
    double EnergyUnits = 10; // raw counts per kWh
};

// The register map the meter answers in: the firmware (characters 9-12 of the identification)
// and the model index (0 Quorva-P3 to 3 Quorva-P6) from the model code and variant digit.
struct TGeneration {
    QString Firmware;
    int Model = 2;
    bool Newer() const { return Firmware >= QLatin1String("3.01"); }
    bool Network() const { return Firmware >= QLatin1String("2.01"); }
};

TGeneration Generation(const MeterSim& sim, int unit)
{
    const QString id = sim.Text(unit, 0xF000, 9);
    TGeneration g;
    g.Firmware = id.mid(8, 4);
    const QString code = id.left(2);
    if (code == QLatin1String("FA") || code == QLatin1String("FB") || code == QLatin1String("FC"))
        g.Model = 0;
    else if (code == QLatin1String("FD"))
        g.Model = 1;
    else if (code == QLatin1String("FL"))
        g.Model = 3;
    if ((code == QLatin1String("FP") || code == QLatin1String("FU")) && id.size() > 3) {
        const int digit = id.at(3).digitValue();
        if (digit >= 1 && digit <= 6)
            g.Model = digit <= 3 ? 0 : digit - 3;
    }
    return g;
}

// The transformers as the General block of the meter's map holds them; the newer map's energy
// reading type picks tenths or thousandths, the older map always counts tenths.
TRatios Ratios(const MeterSim& sim, int unit, const TGeneration& g)
{
    TRatios r;
    const int general = g.Newer() ? 0x1000 : 0x0100;
    const int pt = g.Newer() ? 6 : 5;
    const double pt1 = static_cast<double>(sim.Long(unit, general + pt));
    const double pt2 = sim.Holding(unit, general + pt + 2);
    if (pt1 > 0 && pt2 > 0)
        r.Pt = pt1 / pt2;
    const std::uint16_t ct1 = sim.Holding(unit, general + pt + 3);
    const std::uint16_t ct2 = sim.Holding(unit, general + pt + 4);
    if (ct1 > 0 && ct2 > 0)
        r.Ct = static_cast<double>(ct1) / ct2;
    r.NeutralCt = r.Ct;
    if (g.Newer() && sim.Holding(unit, 0x100B) > 0 && sim.Holding(unit, 0x100C) > 0)
        r.NeutralCt = static_cast<double>(sim.Holding(unit, 0x100B)) / sim.Holding(unit, 0x100C);
    r.Power = r.Pt * r.Ct;
    r.EnergyUnits = g.Newer() && sim.Holding(unit, 0x1013) == 1 ? 1000 : 10;
    return r;
}

void PutLong(QVector<std::uint16_t>& block, int index, double value)
{
    const std::uint32_t raw = SimSignedLong(value);
    block[2 * index] = static_cast<std::uint16_t>(raw >> 16);
    block[2 * index + 1] = static_cast<std::uint16_t>(raw & 0xFFFF);
}

// The older map's 16-bit real-time block (0x0130 x 37): secondary values.
void WriteOlderRealTime(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    const auto volts = [&r](double v) { return SimWord(v / r.Pt * 10); };
    const auto amperes = [&r](double a) { return SimWord(a / r.Ct * 1000); };
    const auto watts = [&r](double w) { return SimSignedWord(w / r.Power); };
    QVector<std::uint16_t> w(37, 0);
    w[0] = SimWord(m.Frequency * 100);
    for (int p = 0; p < 3; ++p) {
        w[1 + p] = volts(m.V[p]);
        w[4 + p] = volts(m.Vll[p]);
        w[7 + p] = amperes(m.I[p]);
        w[11 + p] = watts(m.P[p]);
        w[15 + p] = watts(m.Q[p]);
        w[20 + p] = SimSignedWord(m.Pf[p] * 1000);
        w[27 + p] = SimWord(m.S[p] / r.Power);
        w[34 + p] = amperes(m.DemandI[p]);
    }
    w[10] = amperes(m.In);
    w[14] = watts(m.PSum);
    w[18] = watts(m.QSum);
    w[19] = SimWord(m.SSum / r.Power);
    w[23] = SimSignedWord(m.PfSum * 1000);
    w[24] = SimWord(m.UnbalanceV * 1000);
    w[25] = SimWord(m.UnbalanceI * 1000);
    w[26] = 'L';
    w[31] = SimWord(m.DemandS / r.Power);
    w[32] = watts(m.DemandP);
    w[33] = watts(m.DemandQ);
    sim.SetHolding(unit, 0x0130, w);
    // Energies in tenths, unsigned: import, export of active and reactive energy, apparent.
    const double totals[5] = { m.ImportKWh, m.ExportKWh, m.ImportKvarh, m.ExportKvarh, m.KVAh };
    QVector<std::uint16_t> e(10, 0);
    for (int k = 0; k < 5; ++k)
        PutLong(e, k, totals[k] * 10);
    sim.SetHolding(unit, 0x0156, e);
    QVector<std::uint16_t> thd(6, 0);
    for (int p = 0; p < 3; ++p) {
        thd[p] = SimWord(m.ThdV[p] * 100);
        thd[3 + p] = SimWord(m.ThdI[p] * 100);
    }
    sim.SetHolding(unit, 0x0400, thd);
}

// The newer map's real-time floats (0x2180 x 98): primary values, powers in watts.
void WriteRealTimeFloats(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    double f[49] = {};
    f[0] = m.Frequency;
    for (int p = 0; p < 3; ++p) {
        f[1 + p] = m.V[p];
        f[5 + p] = m.Vll[p];
        f[9 + p] = m.I[p];
        f[16 + p] = m.P[p];
        f[20 + p] = m.Q[p];
        f[24 + p] = m.S[p];
        f[28 + p] = m.Pf[p];
        f[38 + p] = m.DemandI[p];
    }
    f[4] = m.VlnAverage;
    f[8] = m.VllAverage;
    // The fourth current input measures a branch of its own (a fifth of phase A's load); I N is
    // worked out from the three phases.
    f[12] = m.I[0] * 0.2;
    f[13] = m.In;
    f[14] = m.I[0] + m.I[1] + m.I[2];
    f[15] = m.IAverage;
    f[19] = m.PSum;
    f[23] = m.QSum;
    f[27] = m.SSum;
    f[31] = m.PfSum;
    f[32] = m.UnbalanceV;
    f[33] = m.UnbalanceI;
    f[34] = 'L';
    f[35] = m.DemandP;
    f[36] = m.DemandQ;
    f[37] = m.DemandS;
    f[41] = m.DemandIn;
    // Predicted demand: the window at the end of the sub-interval, the load of now holding.
    f[42] = m.PredictedP;
    f[43] = m.PredictedQ;
    f[44] = m.PredictedS;
    for (int p = 0; p < 3; ++p)
        f[45 + p] = m.PredictedI[p];
    f[48] = m.PredictedIn;
    for (int k = 0; k < 49; ++k)
        sim.SetFloat(unit, 0x2180 + 2 * k, static_cast<float>(f[k]));
}

// The THD of the fourth current: triplen harmonics add up in the neutral.
double NeutralThd(const TSimMeasurement& m)
{
    return std::min(100.0, m.ThdI[0] + m.ThdI[1] + m.ThdI[2]);
}

void WriteHarmonics(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    QVector<std::uint16_t> grid(33, 0);
    const double thdI4 = NeutralThd(m);
    for (int p = 0; p < 3; ++p) {
        grid[p] = SimWord(m.ThdV[p] * 100);
        grid[4 + p] = SimWord(m.ThdI[p] * 100);
        grid[9 + 4 * p] = SimWord(m.OddThdV[p] * 100);
        grid[10 + 4 * p] = SimWord(m.EvenThdV[p] * 100);
        grid[11 + 4 * p] = 1414; // crest factor, thousandths
        grid[12 + 4 * p] = SimWord(m.ThdV[p] * 0.5 * 100); // THFF
        grid[21 + 3 * p] = SimWord(m.OddThdI[p] * 100);
        grid[22 + 3 * p] = SimWord(m.EvenThdI[p] * 100);
        grid[23 + 3 * p] = SimWord(10 + m.ThdI[p]); // K factor, tenths
    }
    // The neutral's odd and even orders in the proportion of phase A's.
    const double oddShare = m.ThdI[0] > 0 ? m.OddThdI[0] / m.ThdI[0] : 1.0;
    const double evenShare = m.ThdI[0] > 0 ? m.EvenThdI[0] / m.ThdI[0] : 0.0;
    grid[3] = SimWord((m.ThdV[0] + m.ThdV[1] + m.ThdV[2]) / 3 * 100);
    grid[7] = SimWord(thdI4 * 100);
    grid[8] = SimWord((m.ThdI[0] + m.ThdI[1] + m.ThdI[2]) / 3 * 100);
    grid[30] = SimWord(thdI4 * oddShare * 100);
    grid[31] = SimWord(thdI4 * evenShare * 100);
    grid[32] = SimWord(10 + thdI4);
    sim.SetHolding(unit, 0x23C0, grid);
    // Seven spectra of orders 2 to 63: V A, B, C, I A, B, C and the fourth current.
    for (int b = 0; b < 7; ++b) {
        QVector<std::uint16_t> spectrum(62, 0);
        for (int h = 2; h <= 63; ++h) {
            const double value = b < 3 ? m.HarmonicV[b][h] : b < 6 ? m.HarmonicI[b - 3][h] : m.HarmonicI[0][h] * 0.5;
            spectrum[h - 2] = SimWord(value * 100);
        }
        sim.SetHolding(unit, 0x23E1 + 62 * b, spectrum);
    }
}

// Unbalance in tenths of a percent, sequence components (secondary: voltages in tenths of a volt,
// currents in thousandths of an ampere) and how far V B, V C, I A, I B and I C lag V A.
void WritePhasors(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    sim.SetHolding(unit, 0x2020, { SimWord(m.UnbalanceV * 1000), SimWord(m.UnbalanceI * 1000) });
    sim.SetHolding(unit, 0x2380, SimSequenceWords(m, r.Pt, r.Ct));
    sim.SetHolding(unit, 0x238C,
        { SimSignedAngleTenths(-m.VAngle[1]), SimSignedAngleTenths(-m.VAngle[2]), SimSignedAngleTenths(-m.IAngle[0]),
            SimSignedAngleTenths(-m.IAngle[1]), SimSignedAngleTenths(-m.IAngle[2]) });
}

// Max and min since the start or the last reset (0x3000 x 124, 0x307C x 96): packed time stamp,
// then the value in the meter's 16-bit units on the secondary side; the seven demand rows (24-30)
// have a maximum only.
const TSimExtremeForm StampThenValue { TSimExtremeForm::Packed, true };

// Watt and var total, power factor, the watt and var demands.
bool SignedMaxMinRow(int row)
{
    return row == 10 || row == 11 || row == 13 || row == 24 || row == 25;
}

void WriteMaxMin(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    const double v = 10 / r.Pt;
    const double a = 1000 / r.Ct;
    const double n = 1000 / r.NeutralCt;
    const double w = 1 / r.Power;
    const double present[31] = { m.V[0] * v, m.V[1] * v, m.V[2] * v, m.Vll[0] * v, m.Vll[1] * v, m.Vll[2] * v,
        m.I[0] * a, m.I[1] * a, m.I[2] * a, m.In * n, m.PSum * w, m.QSum * w, m.SSum * w, m.PfSum * 1000,
        m.Frequency * 100, m.UnbalanceV * 1000, m.UnbalanceI * 1000, m.ThdV[0] * 100, m.ThdV[1] * 100, m.ThdV[2] * 100,
        m.ThdI[0] * 100, m.ThdI[1] * 100, m.ThdI[2] * 100, NeutralThd(m) * 100, m.DemandP * w, m.DemandQ * w,
        m.DemandS * w, m.DemandI[0] * a, m.DemandI[1] * a, m.DemandI[2] * a, m.DemandIn * n };
    for (bool maximum : { true, false })
        for (int row = 0; row < (maximum ? 31 : 24); ++row)
            SimKeepExtreme(sim, unit, (maximum ? 0x3000 : 0x307C) + StampThenValue.Size() * row, m, present[row],
                maximum, SignedMaxMinRow(row), StampThenValue);
}

// Import, export, total, net, then the four quadrants: the load imports in the first quadrant, and
// what was exported before went out in the third (active and reactive energy exported together),
// so q1 + q4 is the import and q2 + q3 the export of active energy, q1 + q2 and q3 + q4 those of
// reactive energy.
std::array<double, 8> EnergyGroup(double imported, double exported)
{
    return { imported, exported, imported + exported, imported - exported, imported, 0, exported, 0 };
}

// The TOU tables of the newer map: per kind (active, reactive, apparent) one block of 80 words
// from `start`, 0x50 apart, energy 5 g + t being group g of tariff t (t1 to t4, then the total),
// of this month (`growing`) or of a month that has ended.
void WriteTouTable(
    MeterSim& sim, int unit, int start, const TSimMeasurement& m, double fraction, bool growing, double units)
{
    std::array<std::array<std::int64_t, 5>, 5> counts {};
    for (int kind = 0; kind < 5; ++kind)
        counts[kind] = SimTariffCounts(m, kind, fraction, units, growing);
    for (int kind = 0; kind < 3; ++kind) {
        QVector<std::uint16_t> block(80, 0);
        for (int t = 0; t < 5; ++t) {
            const double imported = static_cast<double>(counts[kind == 2 ? 4 : 2 * kind][t]);
            const double exported = kind == 2 ? 0.0 : static_cast<double>(counts[2 * kind + 1][t]);
            const std::array<double, 8> group = EnergyGroup(imported, exported);
            for (int g = 0; g < 8; ++g)
                PutLong(block, 5 * g + t, group[g]);
        }
        sim.SetHolding(unit, start + 0x50 * kind, block);
    }
}

void WriteEnergies(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    const double u = r.EnergyUnits;
    QVector<std::uint16_t> e(84, 0);
    const std::array<double, 8> groups[3]
        = { EnergyGroup(m.ImportKWh, m.ExportKWh), EnergyGroup(m.ImportKvarh, m.ExportKvarh), EnergyGroup(m.KVAh, 0) };
    for (int kind = 0; kind < 3; ++kind)
        for (int g = 0; g < 8; ++g)
            PutLong(e, 8 * kind + g, groups[kind][g] * u);
    for (int p = 0; p < 3; ++p) {
        PutLong(e, 24 + 2 * p, m.PhaseKWh[p] * u);
        PutLong(e, 25 + 2 * p, m.ExportKWh / 3 * u);
        PutLong(e, 30 + 2 * p, m.PhaseKvarh[p] * u);
        PutLong(e, 31 + 2 * p, m.ExportKvarh / 3 * u);
        PutLong(e, 36 + 2 * p, m.PhaseKVAh[p] * u);
    }
    sim.SetHolding(unit, 0x2080, e);

    // TOU energies, accumulated (all of the counters) and incremental (this month's share), of
    // this month and of the prior month, which no longer moves.
    WriteTouTable(sim, unit, 0x3500, m, 1.0, true, u);
    WriteTouTable(sim, unit, 0x3800, m, 0.04, true, u);
    WriteTouTable(sim, unit, 0x35F0, m, 0.96, false, u);
    WriteTouTable(sim, unit, 0x38F0, m, 0.07, false, u);

    // Maximum demand by tariff since the start or a clear: packed time stamp, then the value; W and
    // var imported and exported, VA imported and exported, I A, I B, I C and the fourth current.
    const double demands[10]
        = { m.DemandP / r.Power, 0, m.DemandQ / r.Power, 0, m.DemandS / r.Power, 0, m.DemandI[0] / r.Ct * 1000,
              m.DemandI[1] / r.Ct * 1000, m.DemandI[2] / r.Ct * 1000, m.DemandIn / r.NeutralCt * 1000 };
    for (int q = 0; q < 10; ++q)
        for (int t = 0; t < 5; ++t)
            SimKeepTariffDemand(sim, unit, 0x3B00 + 4 * (5 * q + t), m, t, demands[q], false, StampThenValue);
}

// The logs, full as on a meter that has run for a while, the newest first: SOE (20 records of time
// stamp, milliseconds and DI states, both maps), alarms (16: time stamp, milliseconds, status and
// limit, parameter, value) and power-quality events (16: time stamp, milliseconds, event flags).
void WriteLogs(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    QVector<std::uint16_t> soe;
    for (int k = 0; k < 20; ++k)
        soe += SimLogStamp(SimEventTime(1380 - 47 * k))
            + QVector<std::uint16_t> { SimWord(37 * k % 1000), static_cast<std::uint16_t>((k * 5) & 0x0F) };
    sim.SetHolding(unit, 0x3200, soe);
    sim.SetHolding(unit, 0x0300, soe);
    // Volts AN, I A and the frequency went out of their limits and back.
    const std::uint16_t codes[3] = { 2, 10, 1 };
    const std::uint16_t values[3] = { SimWord(m.V[0] * 1.09 * 10 / r.Pt), SimWord(m.I[0] * 1.3 * 1000 / r.Ct),
        SimWord(m.Frequency * 1.004 * 100) };
    QVector<std::uint16_t> alarms;
    QVector<std::uint16_t> events;
    // Sags on one or two phases, an over-current, a phase sequence error.
    const std::uint16_t flags[4] = { 0x0001, 0x0005, 0x0008, 0x0200 };
    for (int k = 0; k < 16; ++k) {
        const int kind = k / 2 % 3;
        const std::uint16_t status = static_cast<std::uint16_t>(kind << 8 | (k % 2 == 0 ? 1 : 0));
        alarms += SimLogStamp(SimEventTime(1400 - 61 * k))
            + QVector<std::uint16_t> { SimWord(53 * k % 1000), status, codes[kind], values[kind] };
        events += SimLogStamp(SimEventTime(1410 - 83 * k))
            + QVector<std::uint16_t> { SimWord(71 * k % 1000), flags[k % 4] };
    }
    sim.SetHolding(unit, 0x3300, alarms);
    sim.SetHolding(unit, 0x3400, events);
}

// The older map's own pages: per-phase energies, TOU energies of this and the prior month and the
// maximum demand by tariff (Quorva-P5), max and min, harmonic spectra and run times, in the blocks
// and forms the firmware and model read.
void WriteOlderEnergies(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    // Per kind, phase a, b and c with import before export; the apparent energies per phase.
    QVector<std::uint16_t> phases(30, 0);
    for (int p = 0; p < 3; ++p) {
        PutLong(phases, 2 * p, m.PhaseKWh[p] * 10);
        PutLong(phases, 2 * p + 1, m.ExportKWh / 3 * 10);
        PutLong(phases, 6 + 2 * p, m.PhaseKvarh[p] * 10);
        PutLong(phases, 7 + 2 * p, m.ExportKvarh / 3 * 10);
        PutLong(phases, 12 + p, m.PhaseKVAh[p] * 10);
    }
    sim.SetHolding(unit, 0x0160, phases);
    // Five tariff groups (Sharp, Peak, Valley, Normal, Total) of Ep_imp, Ep_exp, Eq_imp, Eq_exp, Es.
    // This month's go on with the tariff in force; the prior month's no longer move.
    for (const auto& [start, fraction, growing] :
        { std::tuple { 0x0200, 0.04, true }, std::tuple { 0x0232, 0.07, false } }) {
        QVector<std::uint16_t> tou(50, 0);
        for (int k = 0; k < 5; ++k) {
            const std::array<std::int64_t, 5> counts = SimTariffCounts(m, k, fraction, 10, growing);
            for (int t = 0; t < 5; ++t)
                PutLong(tou, 5 * t + k, static_cast<double>(counts[t]));
        }
        sim.SetHolding(unit, start, tou);
    }
}

void WriteOlderDemand(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    // Six records per tariff since the start or a clear: W, var, VA, I A, I B, I C, each the peak
    // and when it was.
    const double demands[6] = { m.DemandP / r.Power, m.DemandQ / r.Power, m.DemandS / r.Power,
        m.DemandI[0] / r.Ct * 1000, m.DemandI[1] / r.Ct * 1000, m.DemandI[2] / r.Ct * 1000 };
    constexpr TSimExtremeForm ValueThenStamp { TSimExtremeForm::Packed };
    for (int t = 0; t < 5; ++t)
        for (int q = 0; q < 6; ++q)
            SimKeepTariffDemand(sim, unit, 0x0500 + 4 * (6 * t + q), m, t, demands[q], false, ValueThenStamp);
}

// The older map's max and min since the start or the last reset: volts AN to CA and I A to C as maxima, the demand
// maxima of W, var, I A to C and VA, then the minima of the nine. Without time stamps at 0x0460 on the oldest Quorva-P3
// and P6 (a word unused before the minima), else at 0x1000 with a packed stamp after each value.
struct TOlderMaxMin {
    int Start;
    TSimExtremeForm Form;
    int MinimaAt; // record number of the first minimum
};

TOlderMaxMin OlderMaxMin(const TGeneration& g)
{
    if (!g.Network() && (g.Model == 0 || g.Model == 3))
        return { 0x0460, { TSimExtremeForm::None }, 16 };
    return { 0x1000, { TSimExtremeForm::Packed }, 15 };
}

void WriteOlderMaxMin(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r, const TGeneration& g)
{
    const TOlderMaxMin at = OlderMaxMin(g);
    const double v = 10 / r.Pt;
    const double a = 1000 / r.Ct;
    const double w = 1 / r.Power;
    const double rows[9] = { m.V[0] * v, m.V[1] * v, m.V[2] * v, m.Vll[0] * v, m.Vll[1] * v, m.Vll[2] * v, m.I[0] * a,
        m.I[1] * a, m.I[2] * a };
    const double demand[6]
        = { m.DemandP * w, m.DemandQ * w, m.DemandI[0] * a, m.DemandI[1] * a, m.DemandI[2] * a, m.DemandS * w };
    const auto keep = [&](int record, double present, bool maximum, bool isSigned) {
        SimKeepExtreme(sim, unit, at.Start + at.Form.Size() * record, m, present, maximum, isSigned, at.Form);
    };
    for (int k = 0; k < 9; ++k) {
        keep(k, rows[k], true, false);
        keep(at.MinimaAt + k, rows[k], false, false);
    }
    for (int k = 0; k < 6; ++k)
        keep(9 + k, demand[k], true, k < 2);
}

// Reset Max and Min of the older map.
void ResetOlderMaxMin(MeterSim& sim, int unit, const TGeneration& g)
{
    const TOlderMaxMin at = OlderMaxMin(g);
    SimResetExtremes(sim, unit, at.Start, 9, true, false, at.Form);
    SimResetExtremes(sim, unit, at.Start + at.Form.Size() * 9, 2, true, true, at.Form);
    SimResetExtremes(sim, unit, at.Start + at.Form.Size() * 11, 4, true, false, at.Form);
    SimResetExtremes(sim, unit, at.Start + at.Form.Size() * at.MinimaAt, 9, false, false, at.Form);
}

void WriteOlderSpectra(MeterSim& sim, int unit, const TSimMeasurement& m, const TGeneration& g)
{
    // Orders 2 to `last` of phases a, b and c one after the other, in hundredths of a percent.
    const auto spectrum = [](const std::array<std::array<double, 64>, 3>& h, int last, int words) {
        QVector<std::uint16_t> w(words, 0);
        for (int p = 0; p < 3; ++p)
            for (int n = 2; n <= last; ++n)
                w[(last - 1) * p + n - 2] = SimWord(h[p][n] * 100);
        return w;
    };
    if (g.Network()) {
        sim.SetHolding(unit, 0x0406, spectrum(m.HarmonicV, 31, 90));
        sim.SetHolding(unit, 0x0460, spectrum(m.HarmonicI, 31, 90));
    } else if (g.Model == 1) {
        sim.SetHolding(unit, 0x0406, spectrum(m.HarmonicV, 25, 72));
        sim.SetHolding(unit, 0x044E, spectrum(m.HarmonicI, 25, 72));
    } else {
        sim.SetHolding(unit, 0x0406, spectrum(m.HarmonicV, 15, 42));
        sim.SetHolding(unit, 0x0430, spectrum(m.HarmonicI, 15, 42));
    }
}

// Run times in tenths of an hour: the device has run for a while, the load for most of it.
void WriteOlderRunTimes(MeterSim& sim, int unit, const TSimMeasurement& m, const TGeneration& g)
{
    const double hours = 1234.5 + m.Seconds / 3600;
    QVector<std::uint16_t> run(4, 0);
    PutLong(run, 0, hours * 10);
    PutLong(run, 1, hours * 0.46 * 10);
    sim.SetHolding(unit, 0x0180, run);
    // The oldest Quorva-P3 keeps the device's alone, where later firmware has its current spectra.
    if (!g.Network() && g.Model == 0)
        sim.SetHolding(unit, 0x047C, run.mid(0, 2));
}

// The clock of both maps keeps time (the program sets it to the computer's), with the weekday
// (0 Sunday); run times in hours: the older map's in tenths, the newer map's in hundredths.
void WriteClockAndRunTimes(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    const QDateTime now = sim.DeviceClock(unit, m.Seconds);
    const QVector<std::uint16_t> clock
        = SimStampWords(now) + QVector<std::uint16_t> { SimWord(now.date().dayOfWeek() % 7) };
    sim.SetHolding(unit, 0x0184, clock);
    const double hours = 1234.5 + m.Seconds / 3600;
    QVector<std::uint16_t> run(6, 0);
    PutLong(run, 0, hours * 100);
    PutLong(run, 1, hours * 0.46 * 100);
    PutLong(run, 2, hours * 0.98 * 100);
    sim.SetHolding(unit, 0x2280, clock + run);
}

// The four DI counters of both maps: pulses of a kWh meter on each input, counted since the
// meter was made.
void WriteDiCounters(MeterSim& sim, int unit, const TSimMeasurement& m, const TGeneration& g)
{
    QVector<std::uint16_t> counters(8, 0);
    for (int k = 0; k < 4; ++k)
        PutLong(counters, k, m.ImportKWh * (k + 1));
    sim.SetHolding(unit, 0x03A0, counters);
    if (g.Newer())
        sim.SetHolding(unit, 0x2160, counters);
}

} // namespace

void ResetQuorvaPMaxMin(MeterSim& sim, int unit)
{
    const TGeneration g = Generation(sim, unit);
    if (!g.Newer()) {
        ResetOlderMaxMin(sim, unit, g);
        return;
    }
    for (int row = 0; row < 31; ++row) {
        const bool isSigned = SignedMaxMinRow(row);
        SimResetExtremes(sim, unit, 0x3000 + StampThenValue.Size() * row, 1, true, isSigned, StampThenValue);
        if (row < 24)
            SimResetExtremes(sim, unit, 0x307C + StampThenValue.Size() * row, 1, false, isSigned, StampThenValue);
    }
}

void WriteQuorvaPLive(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    const TGeneration g = Generation(sim, unit);
    const TRatios r = Ratios(sim, unit, g);
    // Energies and DI counters go on from what the program presets or clears; a cleared maximum
    // demand starts again from the next measurement.
    sim.DeclareLiveCounters(unit, 0x0156, 5);
    sim.DeclareLiveCounters(unit, 0x2080, 42);
    for (int block : { 0x3500, 0x35F0, 0x3800, 0x38F0 })
        sim.DeclareLiveCounters(unit, block, 120);
    sim.DeclareLiveCounters(unit, 0x03A0, 4);
    // Below 3.01 the network module's older mail block is where the newer map keeps these.
    if (g.Newer())
        sim.DeclareLiveCounters(unit, 0x2160, 4);
    sim.DeclareLiveCounters(unit, 0x0180, 2);
    sim.DeclareLiveCounters(unit, 0x2287, 3);
    if (!g.Newer()) {
        sim.DeclareLiveCounters(unit, 0x0160, 15);
        sim.DeclareLiveCounters(unit, 0x0200, 50);
        if (!g.Network() && g.Model == 0)
            sim.DeclareLiveCounters(unit, 0x047C, 1);
    }
    WriteDiCounters(sim, unit, m, g);
    WriteClockAndRunTimes(sim, unit, m);
    WriteOlderRealTime(sim, unit, m, r);
    if (!g.Newer()) {
        WriteOlderEnergies(sim, unit, m);
        WriteOlderDemand(sim, unit, m, r);
        WriteOlderMaxMin(sim, unit, m, r, g);
        WriteOlderSpectra(sim, unit, m, g);
        WriteOlderRunTimes(sim, unit, m, g);
    }
    if (g.Newer())
        WriteRealTimeFloats(sim, unit, m);
    WriteHarmonics(sim, unit, m);
    WritePhasors(sim, unit, m, r);
    WriteMaxMin(sim, unit, m, r);
    WriteEnergies(sim, unit, m, r);
    // The logs are the meter's history when it was found: stored at the first measurement, they
    // never change.
    if (m.First)
        WriteLogs(sim, unit, m, r);
}

int QuorvaPTariff(const MeterSim& sim, int unit, const QDateTime& clock)
{
    return SimCalendarTariff(sim, unit, Generation(sim, unit).Newer() ? 0x1120 : 0x0800, clock);
}
