#include "QuorvaRProfile.h"

#include "MeterSim.h"
#include "SimLive.h"

#include <QDateTime>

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

// A TOU totals block (five tariffs of Ep_imp, Ep_exp, Eq_imp, Eq_exp, Es; the tariff in force takes
// what is counted) and the three phase blocks (four tariffs of Ep_imp, Ep_exp, Eq_imp, Eq_exp, counted
// the same way), with `fraction` of the counters before the start; a period that has
// ended (`growing` false) keeps what it held at the start.
void WriteTou(
    MeterSim& sim, int unit, int total, const int phases[3], const TSimMeasurement& m, double fraction, bool growing)
{
    if (!growing && !m.First)
        return;
    std::array<std::array<std::int64_t, 5>, 5> counts {};
    QVector<std::uint16_t> t(50, 0);
    for (int kind = 0; kind < 5; ++kind) {
        counts[kind] = SimTariffCounts(m, kind, fraction, 10, growing);
        for (int tariff = 0; tariff < 5; ++tariff)
            PutEnergy(t, 5 * tariff + kind, static_cast<double>(counts[kind][tariff]) / 10);
    }
    sim.SetHolding(unit, total, t);
    for (int p = 0; p < 3; ++p) {
        // Each phase's import counted by tariff as the totals are; its export a third of theirs.
        const std::array<std::int64_t, 5> split[4]
            = { SimTariffCounts(m, 5 + p, fraction, 10, growing), SimTariffSplit(counts[1], 1.0 / 3),
                  SimTariffCounts(m, 8 + p, fraction, 10, growing), SimTariffSplit(counts[3], 1.0 / 3) };
        QVector<std::uint16_t> b(32, 0);
        for (int q = 0; q < 4; ++q)
            for (int tariff = 0; tariff < 4; ++tariff)
                PutEnergy(b, 4 * tariff + q, static_cast<double>(split[q][tariff]) / 10);
        sim.SetHolding(unit, phases[p], b);
    }
}

// A demand record: the demand of the prior period (as it stood when that period ended), the demand
// of now, and its peak since the start with the meter's time stamp of when it was reached.
void KeepDemandRecord(
    MeterSim& sim, int unit, int address, const TSimMeasurement& m, double demand, bool isSigned, bool periodEnded)
{
    const std::uint16_t now = isSigned ? SimSignedWord(demand) : SimWord(demand);
    if (m.First)
        sim.SetHolding(unit, address, isSigned ? SimSignedWord(demand * 0.97) : SimWord(demand * 0.97));
    else if (periodEnded)
        sim.SetHolding(unit, address, sim.Holding(unit, address + 1));
    sim.SetHolding(unit, address + 1, now);
    SimKeepExtreme(sim, unit, address + 2, m, demand, true, isSigned);
}

void WriteDemand(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    // The demand period of now began at the last quarter hour by the meter's clock; when another
    // began since the last measurement, what the records showed became the prior period's.
    const QDateTime clock = sim.DeviceClock(unit, m.Seconds);
    const QVector<std::uint16_t> periodStart
        = SimStampWords(QDateTime(clock.date(), QTime(clock.time().hour(), clock.time().minute() / 15 * 15)));
    const bool ended = !m.First && sim.Words(unit, SimBank::Holding, 0x411E, 6) != periodStart;
    sim.SetHolding(unit, 0x411E, periodStart);
    const double w = 1 / r.Power;
    // Per phase: delivered W A, B, C; received W A, B, C; delivered VAR; received VAR.
    int at = 0x4124;
    for (int kind = 0; kind < 4; ++kind)
        for (int p = 0; p < 3; ++p) {
            const double value = kind == 0 ? m.P[p] : kind == 2 ? m.Q[p] : 0.0;
            KeepDemandRecord(sim, unit, at, m, value * m.DemandP / std::max(1.0, m.PSum) * w, true, ended);
            at += 9;
        }
    // Delivered and received W, VAR, then VA, I A, I B, I C and their average.
    const double totals[9]
        = { m.DemandP * w, 0, m.DemandQ * w, 0, m.DemandS * w, m.DemandI[0] * 1000 / r.Ct, m.DemandI[1] * 1000 / r.Ct,
              m.DemandI[2] * 1000 / r.Ct, (m.DemandI[0] + m.DemandI[1] + m.DemandI[2]) / 3 * 1000 / r.Ct };
    for (int k = 0; k < 9; ++k)
        KeepDemandRecord(sim, unit, 0x4190 + 9 * k, m, totals[k], k < 4, ended);
    // Predicted demands: the window at the end of the sub-interval, the load of now holding.
    sim.SetHolding(unit, 0x4190 + 81,
        { SimSignedWord(m.PredictedP * w), 0, SimSignedWord(m.PredictedQ * w), 0, SimWord(m.PredictedS * w) });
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
        // Stamped by the meter's clock, as everything it records.
        const QDateTime now = sim.DeviceClock(unit, m.Seconds);
        capture(oldest, now, now.time().msec(), { 0, 0, 1 });
        sim.SetHolding(unit, 0x1026, static_cast<std::uint16_t>(0));
    }
}

// The trending ring: a record every interval (the first word of 0x1027, minutes) up to the meter's
// clock. At the first measurement the ring is the history of a meter that has run for a while: the
// newest record the values of then, the older ones the day's course of the load behind them; from
// then on each interval that ends stores the values of its end in the next slot, and a stored
// record stays as it is until the ring comes round to it. The ring pointer and the newest record's
// time move on with the clock (a clock set back, or on by more than the ring, starts a new history).
void WriteTrend(MeterSim& sim, int unit, const TSimMeasurement& m, const TRatios& r)
{
    constexpr int Records = 336;
    const qint64 interval = 60LL * std::max<int>(1, sim.Holding(unit, 0x1027));
    const qint64 newest = sim.DeviceClock(unit, m.Seconds).toSecsSinceEpoch() / interval;
    const QDateTime stored = StampTime(sim.Words(unit, SimBank::Holding, 0x2972, 6));
    const qint64 last = stored.isValid() ? stored.toSecsSinceEpoch() / interval : -1;
    const bool history = m.First || last < 0 || newest < last || newest - last >= Records;
    if (!history && newest == last)
        return;
    // The load over the day, relative to the newest record: lighter at night, heavier by day.
    const auto course = [](qint64 seconds, int p) {
        const double day = 2 * std::numbers::pi * static_cast<double>(seconds % 86400) / 86400;
        return 1.0 + 0.2 * std::sin(day - 2.0 + 0.3 * p) + 0.05 * std::sin(7 * day + p);
    };
    for (qint64 n = history ? newest - Records + 1 : last + 1; n <= newest; ++n) {
        const qint64 at = n * interval;
        QVector<std::uint16_t> record(7, 0);
        record[0] = SimWord(m.Frequency * 100 * (n == newest ? 1.0 : 1.0 + 0.0004 * std::sin(at / 977.0)));
        for (int p = 0; p < 3; ++p) {
            const double load = n == newest ? 1.0 : course(at, p) / course(newest * interval, p);
            const double volts = m.V[p] * (1.0 + 0.01 * (1.0 - load));
            record[1 + 2 * p] = SimWord(volts / r.Pt * 10);
            record[2 + 2 * p] = SimWord(m.I[p] * load / r.Ct * 1000);
        }
        sim.SetHolding(unit, 0x2978 + 7 * static_cast<int>(n % Records), record);
    }
    sim.SetHolding(unit, 0x107B, static_cast<std::uint16_t>((newest % Records + 1) % Records));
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
    // The logs are the meter's history when it was found: stored at the first measurement, they
    // never change.
    if (m.First)
        WriteLogs(sim, unit, m, r);
    WriteWaveforms(sim, unit, m, r);
    WriteTrend(sim, unit, m, r);
    // This period's max and min, then the prior period's, which no longer move. The prior period is
    // the month before this one by the meter's clock (billing on the first at 00:00:00): one end
    // for its TOU energies, its max and min and its voltage eligibility.
    const QDateTime clock = sim.DeviceClock(unit, m.Seconds);
    const QVector<std::uint16_t> priorEnd = SimStampWords(SimPriorMonthEnd(clock));
    sim.SetHolding(unit, 0x1300, priorEnd);
    sim.SetHolding(unit, 0x4344, priorEnd);
    sim.SetHolding(unit, 0x339A, priorEnd);
    sim.SetHolding(unit, 0x3394, SimStampWords(QDateTime(clock.date(), QTime(0, 0)).addSecs(-1)));
    sim.SetHolding(unit, 0x33A0, SimStampWords(QDateTime(QDate(clock.date().year(), 1, 1), QTime(0, 0)).addSecs(-1)));
    for (const auto& [blocks, maximum] : QuorvaRMaxMinBlocks)
        SimWriteMaxMinRows(sim, unit, m, r.Pt, r.Ct, blocks, maximum);
    SimWritePriorMaxMinRows(sim, unit, m, r.Pt, r.Ct, { 0x434A, 0x43A5 }, 1.09, 650);
    SimWritePriorMaxMinRows(sim, unit, m, r.Pt, r.Ct, { 0x43F9, 0x4454 }, 0.90, 200);

    // Energies: real time and its frozen copy (frozen before the start: fixed), then TOU.
    QVector<std::uint16_t> e(18, 0);
    QVector<std::uint16_t> frozen(18, 0);
    const auto nine = [](double imp, double exp, double impq, double expq, double s) {
        return std::array<double, 9> { imp, exp, impq, expq, imp + exp, imp - exp, impq + expq, impq - expq, s };
    };
    const std::array<double, 9> values = nine(m.ImportKWh, m.ExportKWh, m.ImportKvarh, m.ExportKvarh, m.KVAh);
    const std::array<double, 11>& s0 = m.StartEnergy;
    const std::array<double, 9> before = nine(s0[0], s0[1], s0[2], s0[3], s0[4]);
    for (int k = 0; k < 9; ++k) {
        PutEnergy(e, k, values[k]);
        PutEnergy(frozen, k, before[k] * 0.995);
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
    WriteTou(sim, unit, 0x13F8, month, m, 0.04, true);
    WriteTou(sim, unit, 0x1366, prior, m, 0.07, false);
    WriteTou(sim, unit, 0x148A, cumulative, m, 1.0, true);
    WriteTou(sim, unit, 0x12BC, monthFrozen, m, 0.038, false);
    WriteTou(sim, unit, 0x122A, cumulativeFrozen, m, 0.995, false);
}

const std::array<std::pair<std::array<int, 2>, bool>, 2> QuorvaRMaxMinBlocks { {
    { { 0x41E6, 0x4241 }, true },
    { { 0x4295, 0x42F0 }, false },
} };

int QuorvaRTariff(const MeterSim& sim, int unit, const QDateTime& clock)
{
    // TOU on in the first energy setting; four seasons of 75 words from 0x1086 (on, from month 1-12,
    // day and time, to month, day and time), each with eight sectors of its own (on, from and to
    // hour, minute, second, tariff 0 Sharp .. 3 Normal). No holidays.
    TSimTouCalendar c;
    c.On = sim.Holding(unit, 0x1028) != 0;
    for (int s = 0; s < 4; ++s) {
        const QVector<std::uint16_t> w = sim.Words(unit, SimBank::Holding, 0x1086 + 75 * s, 75);
        if (w[0] == 0)
            continue;
        c.Seasons.push_back({ 100 * w[1] + w[2], 100 * w[6] + w[7], s + 1 });
        std::vector<TSimTouCalendar::TSegment>& sectors = c.Schedules[s + 1];
        for (int k = 0; k < 8; ++k) {
            const int b = 11 + 8 * k;
            if (w[b] != 0)
                sectors.push_back({ 3600 * w[b + 1] + 60 * w[b + 2] + w[b + 3],
                    3600 * w[b + 4] + 60 * w[b + 5] + w[b + 6], w[b + 7] });
        }
    }
    return SimTouTariff(c, clock);
}
