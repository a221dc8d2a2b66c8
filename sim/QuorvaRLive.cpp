#include "QuorvaRProfile.h"

#include "MeterSim.h"
#include "SimLive.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct TRatios {
    double Pt = 1;
    double Ct = 1;
    double Power = 1;
};

// The meter keeps secondary values: PT ratio from its General block, CT ratio the primary current
// over the rated input (1 A or 5 A, by the fourth character of its identification).
TRatios Ratios(const MeterSim& sim, int unit)
{
    TRatios r;
    const double pt1 = static_cast<double>(sim.Long(unit, 0x1005));
    const double pt2 = sim.Holding(unit, 0x1007);
    const QString code = sim.Text(unit, 0x0400, 2);
    const QChar rating = code.size() > 3 ? code.at(3) : QChar();
    const double ratedInput = rating == QLatin1Char('2') || rating == QLatin1Char('4') ? 1.0 : 5.0;
    if (pt1 > 0 && pt2 > 0)
        r.Pt = pt1 / pt2;
    if (sim.Holding(unit, 0x1008) > 0)
        r.Ct = sim.Holding(unit, 0x1008) / ratedInput;
    r.Power = r.Pt * r.Ct;
    return r;
}

void PutEnergy(QVector<std::uint16_t>& block, int index, double kwh)
{
    const std::uint32_t raw = SimLong(kwh * 10);
    block[2 * index] = static_cast<std::uint16_t>(raw >> 16);
    block[2 * index + 1] = static_cast<std::uint16_t>(raw & 0xFFFF);
}

// A TOU totals block (five tariffs of Ep_imp, Ep_exp, Eq_imp, Eq_exp, Es) and the three phase
// blocks (four tariffs of Ep_imp, Ep_exp, Eq_imp, Eq_exp), as `fraction` of the meter's counters.
void WriteTou(MeterSim& sim, int unit, int total, const int phases[3], const TSimMeasurement& m, double fraction)
{
    QVector<std::uint16_t> t(50, 0);
    for (int tariff = 0; tariff < 5; ++tariff) {
        const double share = (tariff < 4 ? SimTariffShare[tariff] : 1.0) * fraction;
        const double values[5] = { m.ImportKWh, m.ExportKWh, m.ImportKvarh, m.ExportKvarh, m.KVAh };
        for (int q = 0; q < 5; ++q)
            PutEnergy(t, 5 * tariff + q, values[q] * share);
    }
    sim.SetHolding(unit, total, t);
    for (int p = 0; p < 3; ++p) {
        QVector<std::uint16_t> b(32, 0);
        for (int tariff = 0; tariff < 4; ++tariff) {
            const double share = SimTariffShare[tariff] * fraction;
            const double values[4] = { m.PhaseKWh[p], m.ExportKWh / 3, m.PhaseKvarh[p], m.ExportKvarh / 3 };
            for (int q = 0; q < 4; ++q)
                PutEnergy(b, 4 * tariff + q, values[q] * share);
        }
        sim.SetHolding(unit, phases[p], b);
    }
}

// A demand record: prior period, current, peak and the time stamp of the peak.
QVector<std::uint16_t> DemandRecord(std::uint16_t prior, std::uint16_t current, std::uint16_t peak, int minutes)
{
    return QVector<std::uint16_t> { prior, current, peak } + SimStampWords(SimEventTime(minutes));
}

void WriteDemand(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    const double w = 1 / r.Power;
    // Per phase: delivered W A, B, C; received W A, B, C; delivered VAR; received VAR.
    QVector<std::uint16_t> phases;
    for (int kind = 0; kind < 4; ++kind)
        for (int p = 0; p < 3; ++p) {
            const double value = kind == 0 ? m.P[p] : kind == 2 ? m.Q[p] : 0.0;
            const double demand = value * m.DemandP / std::max(1.0, m.PSum);
            phases += DemandRecord(SimSignedWord(demand * 0.97 * w), SimSignedWord(demand * w),
                SimSignedWord(value > 0 ? demand * 1.12 * w : 0), value > 0 ? 540 + 11 * p : 0);
        }
    sim.SetHolding(unit, 0x4124, phases);
    QVector<std::uint16_t> totals;
    const double dp = m.DemandP * w;
    const double dq = m.DemandQ * w;
    const double ds = m.DemandS * w;
    totals += DemandRecord(SimSignedWord(dp * 0.97), SimSignedWord(dp), SimSignedWord(dp * 1.12), 545);
    totals += DemandRecord(0, 0, 0, 0);
    totals += DemandRecord(SimSignedWord(dq * 0.97), SimSignedWord(dq), SimSignedWord(dq * 1.12), 546);
    totals += DemandRecord(0, 0, 0, 0);
    totals += DemandRecord(SimWord(ds * 0.97), SimWord(ds), SimWord(ds * 1.12), 545);
    const double a = 1000 / r.Ct;
    for (int p = 0; p < 4; ++p) {
        const double demand = p < 3 ? m.DemandI[p] : (m.DemandI[0] + m.DemandI[1] + m.DemandI[2]) / 3;
        totals += DemandRecord(SimWord(demand * 0.97 * a), SimWord(demand * a), SimWord(demand * 1.12 * a), 550 + p);
    }
    // Predicted demands: the window at the end of the sub-interval, the load of now holding.
    totals += { SimSignedWord(m.PredictedP * w), 0, SimSignedWord(m.PredictedQ * w), 0, SimWord(m.PredictedS * w) };
    sim.SetHolding(unit, 0x4190, totals);
    // The demand period of now began at the last quarter hour.
    const QDateTime now = QDateTime::currentDateTime();
    sim.SetHolding(
        unit, 0x411E, SimStampWords(QDateTime(now.date(), QTime(now.time().hour(), now.time().minute() / 15 * 15))));
}

void WriteHarmonics(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    QVector<std::uint16_t> thd(8, 0);
    QVector<std::uint16_t> v(102, 0);
    QVector<std::uint16_t> i(99, 0);
    for (int p = 0; p < 3; ++p) {
        thd[p] = SimWord(m.ThdV[p] * 100);
        thd[4 + p] = SimWord(m.ThdI[p] * 100);
        for (int h = 0; h < 30; ++h) {
            v[34 * p + h] = SimWord(m.HarmonicV[p][h + 2] * 100);
            i[33 * p + h] = SimWord(m.HarmonicI[p][h + 2] * 100);
        }
        v[34 * p + 30] = SimWord(m.OddThdV[p] * 100);
        v[34 * p + 31] = SimWord(m.EvenThdV[p] * 100);
        v[34 * p + 32] = 1414; // crest factor, thousandths
        v[34 * p + 33] = SimWord(m.ThdV[p] * 0.5 * 100); // THFF
        i[33 * p + 30] = SimWord(m.OddThdI[p] * 100);
        i[33 * p + 31] = SimWord(m.EvenThdI[p] * 100);
        i[33 * p + 32] = SimWord(10 + m.ThdI[p]); // K factor, tenths
    }
    thd[3] = SimWord((m.ThdV[0] + m.ThdV[1] + m.ThdV[2]) / 3 * 100);
    thd[7] = SimWord((m.ThdI[0] + m.ThdI[1] + m.ThdI[2]) / 3 * 100);
    sim.SetHolding(unit, 0x4042, thd);
    sim.SetHolding(unit, 0x404A, v);
    sim.SetHolding(unit, 0x40B0, i);
}

// Sequence components (real and imaginary parts: voltages in tenths of a volt, currents in
// thousandths of an ampere) and the phase angles, both as the secondary side sees them.
void WritePhasors(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    sim.SetHolding(unit, 0x44A8, SimSequenceWords(m, r.Pt, r.Ct));
    // Each phasor's angle counter-clockwise from V A (the first five) and from V AB, which leads V A
    // by 30 degrees (the last four): a lagging current has a negative angle.
    const double vab = 30.0;
    sim.SetHolding(unit, 0x44B4,
        { SimSignedAngleTenths(m.VAngle[1]), SimSignedAngleTenths(m.VAngle[2]), SimSignedAngleTenths(m.IAngle[0]),
            SimSignedAngleTenths(m.IAngle[1]), SimSignedAngleTenths(m.IAngle[2]), SimSignedAngleTenths(-120),
            SimSignedAngleTenths(m.IAngle[0] - vab), SimSignedAngleTenths(m.IAngle[1] - vab),
            SimSignedAngleTenths(m.IAngle[2] - vab) });
}

// The SOE log (20 records: DI states, time stamp, milliseconds) and the alarm log (16 records:
// status and limit, parameter, value, time stamp, milliseconds), full, the newest first: a meter
// that has run for a while has filled both.
void WriteLogs(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    QVector<std::uint16_t> soe;
    for (int k = 0; k < 20; ++k)
        soe += QVector<std::uint16_t> { static_cast<std::uint16_t>((k * 5) & 0x0F) }
            + SimStampWords(SimEventTime(1380 - 47 * k)) + QVector<std::uint16_t> { SimWord(37 * k % 1000) };
    sim.SetHolding(unit, 0x15E0, soe);
    SimWriteAlarmLog(sim, unit, 0x1540, 16, m, r.Pt, r.Ct);
}

// A capture of the three phase voltages and currents, 160 samples 1.25 ms apart (ten cycles) with
// the trigger at sample 80: sines of the measured RMS values, each current lagging its voltage by
// the angle of its power factor, with the third and fifth harmonics of the load.
QVector<std::uint16_t> WaveSamples(const TSimMeasurement& m, const TRatios& r)
{
    QVector<std::uint16_t> samples;
    samples.reserve(960);
    const double w = 2 * std::numbers::pi * m.Frequency;
    const auto wave = [&](double rms, double degrees, const std::array<double, 64>& harmonics, int i) {
        const double t = (i - 80) * 0.00125;
        const double a = degrees * std::numbers::pi / 180;
        double x = std::sin(w * t + a);
        for (int order : { 3, 5 })
            x += harmonics[order] / 100 * std::sin(order * (w * t + a));
        return std::sqrt(2.0) * rms * x;
    };
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 160; ++i)
            samples += SimSignedWord(wave(m.V[p], m.VAngle[p], m.HarmonicV[p], i) / (r.Pt * 0.3571));
        for (int i = 0; i < 160; ++i)
            samples += SimSignedWord(wave(m.I[p], m.IAngle[p], m.HarmonicI[p], i) / (r.Ct * 0.004343));
    }
    return samples;
}

QDateTime StampTime(const QVector<std::uint16_t>& w)
{
    return QDateTime(QDate(w.value(0), w.value(1), w.value(2)), QTime(w.value(3), w.value(4), w.value(5)));
}

// Five captures, each taken at a time of its own earlier in the day: a slot is captured anew (with
// the values of now) when its capture is older than that, so that a capture stays as it is while
// it is read. Register 0x1026 set to 1 captures now, by hand, into the oldest slot.
void WriteWaveforms(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    const auto start = [](int k) { return 0x1680 + 970 * k; };
    const auto capture = [&](int k, const QDateTime& when, int ms, const QVector<std::uint16_t>& triggers) {
        QVector<std::uint16_t> record = SimStampWords(when);
        record += SimWord(ms);
        record += triggers;
        record += WaveSamples(m, r);
        sim.SetHolding(unit, start(k), record);
    };
    // DI 1 switched on, alarm rule 1, DI 2 switched off, alarm rules 2 and 3, by hand.
    const QVector<std::uint16_t> triggers[5]
        = { { 0x0001, 0, 0 }, { 0, 0x0001, 0 }, { 0x0008, 0, 0 }, { 0, 0x0006, 0 }, { 0, 0, 1 } };
    for (int k = 0; k < 5; ++k) {
        const QDateTime due = SimEventTime(300 + 211 * k);
        if (StampTime(sim.Words(unit, SimBank::Holding, start(k), 6)) < due)
            capture(k, due, 117 * k + 40, triggers[k]);
    }
    if (sim.Holding(unit, 0x1026) == 1) {
        int oldest = 0;
        for (int k = 1; k < 5; ++k)
            if (StampTime(sim.Words(unit, SimBank::Holding, start(k), 6))
                < StampTime(sim.Words(unit, SimBank::Holding, start(oldest), 6)))
                oldest = k;
        const QDateTime now = QDateTime::currentDateTime();
        capture(oldest, now, now.time().msec(), { 0, 0, 1 });
        sim.SetHolding(unit, 0x1026, static_cast<std::uint16_t>(0));
    }
}

// The trending ring: a record every interval (the first word of 0x1027, minutes) up to now, the
// newest the values of now and the older ones the day's course of the load behind them; the ring
// pointer and the newest record's time move on with the clock.
void WriteTrend(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    constexpr int Records = 336;
    const qint64 interval = 60LL * std::max<int>(1, sim.Holding(unit, 0x1027));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 newest = now / interval;
    const int pointer = static_cast<int>(newest % Records) + 1;
    // The load over the day, relative to now: lighter at night, heavier by day.
    const auto course = [](qint64 seconds, int p) {
        const double day = 2 * std::numbers::pi * static_cast<double>(seconds % 86400) / 86400;
        return 1.0 + 0.2 * std::sin(day - 2.0 + 0.3 * p) + 0.05 * std::sin(7 * day + p);
    };
    QVector<std::uint16_t> ring(7 * Records, 0);
    for (int age = 0; age < Records; ++age) {
        const int record = ((pointer - 1 - age) % Records + Records) % Records;
        const qint64 at = (newest - age) * interval;
        ring[7 * record] = SimWord(m.Frequency * 100 * (age == 0 ? 1.0 : 1.0 + 0.0004 * std::sin(at / 977.0)));
        for (int p = 0; p < 3; ++p) {
            const double load = course(at, p) / course(newest * interval, p);
            const double volts = m.V[p] * (age == 0 ? 1.0 : 1.0 + 0.01 * (1.0 - load));
            ring[7 * record + 1 + 2 * p] = SimWord(volts / r.Pt * 10);
            ring[7 * record + 2 + 2 * p] = SimWord(m.I[p] * load / r.Ct * 1000);
        }
    }
    sim.SetHolding(unit, 0x2978, ring);
    sim.SetHolding(unit, 0x107B, static_cast<std::uint16_t>(pointer % Records));
    sim.SetHolding(unit, 0x2972, SimStampWords(QDateTime::fromSecsSinceEpoch(newest * interval)));
}

} // namespace

void WriteQuorvaRLive(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    const TRatios r = Ratios(sim, unit);
    // Real-time floats: volts, amperes and watts on the secondary side, power factors, unbalance as
    // a fraction, the load type as a character code.
    float f[33] = {};
    f[0] = static_cast<float>(m.Frequency);
    for (int p = 0; p < 3; ++p) {
        f[1 + p] = static_cast<float>(m.V[p] / r.Pt);
        f[5 + p] = static_cast<float>(m.Vll[p] / r.Pt);
        f[9 + p] = static_cast<float>(m.I[p] / r.Ct);
        f[14 + p] = static_cast<float>(m.P[p] / r.Power);
        f[18 + p] = static_cast<float>(m.Q[p] / r.Power);
        f[22 + p] = static_cast<float>(m.S[p] / r.Power);
        f[26 + p] = static_cast<float>(m.Pf[p]);
    }
    f[4] = static_cast<float>(m.VlnAverage / r.Pt);
    f[8] = static_cast<float>(m.VllAverage / r.Pt);
    f[12] = static_cast<float>(m.IAverage / r.Ct);
    f[13] = static_cast<float>(m.In / r.Ct);
    f[17] = static_cast<float>(m.PSum / r.Power);
    f[21] = static_cast<float>(m.QSum / r.Power);
    f[25] = static_cast<float>(m.SSum / r.Power);
    f[29] = static_cast<float>(m.PfSum);
    f[30] = static_cast<float>(m.UnbalanceV);
    f[31] = static_cast<float>(m.UnbalanceI);
    f[32] = static_cast<float>('L');
    for (int k = 0; k < 33; ++k)
        sim.SetFloat(unit, 0x4000 + 2 * k, f[k]);
    sim.SetFloat(unit, 0x403C, static_cast<float>(m.UnbalanceV));
    sim.SetFloat(unit, 0x403E, static_cast<float>(m.UnbalanceI));

    // The meter's clock runs from its start or from where it was set; the device run-time (hundredths
    // of an hour) counts the hours of this run and goes on from a reset.
    sim.SetHolding(unit, 0x1080, SimStampWords(sim.DeviceClock(unit, m.Seconds)));
    sim.DeclareLiveCounters(unit, 0x107D, 1);
    sim.SetLong(unit, 0x107D, static_cast<std::uint32_t>(QuorvaRRunTimeHundredths + std::lround(m.Seconds / 36)));
    WriteHarmonics(sim, unit, m);
    WritePhasors(sim, unit, m, r);
    WriteDemand(sim, unit, m, r);
    WriteLogs(sim, unit, m, r);
    WriteWaveforms(sim, unit, m, r);
    WriteTrend(sim, unit, m, r);
    // This period's max and min, then the prior period's, which no longer move.
    for (const auto& [blocks, maximum] : QuorvaRMaxMinBlocks)
        SimWriteMaxMinRows(sim, unit, m, r.Pt, r.Ct, blocks, maximum);
    SimWritePriorMaxMinRows(sim, unit, m, r.Pt, r.Ct, { 0x434A, 0x43A5 }, 1.09, 650);
    SimWritePriorMaxMinRows(sim, unit, m, r.Pt, r.Ct, { 0x43F9, 0x4454 }, 0.90, 200);

    // Energies: real time and its frozen copy (at midnight: a little less), then TOU.
    QVector<std::uint16_t> e(18, 0);
    QVector<std::uint16_t> frozen(18, 0);
    const double values[9] = { m.ImportKWh, m.ExportKWh, m.ImportKvarh, m.ExportKvarh, m.ImportKWh + m.ExportKWh,
        m.ImportKWh - m.ExportKWh, m.ImportKvarh + m.ExportKvarh, m.ImportKvarh - m.ExportKvarh, m.KVAh };
    for (int k = 0; k < 9; ++k) {
        PutEnergy(e, k, values[k]);
        PutEnergy(frozen, k, values[k] * 0.995);
    }
    sim.SetHolding(unit, 0x11B2, e);
    sim.SetHolding(unit, 0x12EE, frozen);
    const int month[3] = { 0x1398, 0x13B8, 0x13D8 };
    const int prior[3] = { 0x1306, 0x1326, 0x1346 };
    const int cumulative[3] = { 0x142A, 0x144A, 0x146A };
    const int monthFrozen[3] = { 0x125C, 0x127C, 0x129C };
    const int cumulativeFrozen[3] = { 0x11CA, 0x11EA, 0x120A };
    // Energies go on from what the program presets or resets.
    sim.DeclareLiveCounters(unit, 0x11B2, 9);
    for (const int* tou : { month, prior, cumulative })
        for (int p = 0; p < 3; ++p)
            sim.DeclareLiveCounters(unit, tou[p], 16);
    for (int total : { 0x13F8, 0x1366, 0x148A })
        sim.DeclareLiveCounters(unit, total, 25);
    WriteTou(sim, unit, 0x13F8, month, m, 0.04);
    WriteTou(sim, unit, 0x1366, prior, m, 0.07);
    WriteTou(sim, unit, 0x148A, cumulative, m, 1.0);
    WriteTou(sim, unit, 0x12BC, monthFrozen, m, 0.038);
    WriteTou(sim, unit, 0x122A, cumulativeFrozen, m, 0.995);
}

const std::array<std::pair<std::array<int, 2>, bool>, 2> QuorvaRMaxMinBlocks { {
    { { 0x41E6, 0x4241 }, true },
    { { 0x4295, 0x42F0 }, false },
} };
