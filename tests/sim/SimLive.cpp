/*
 * Produces the electrical values a simulated meter shows and turns them into register contents. A
 * load model steps from one measurement to the next, carrying energies and demands forward; the
 * conversion helpers round and clamp such values into words. The later functions use both to keep
 * maximum and minimum records, fill an alarm log and give sequence components. Extreme records
 * hold their own state in the simulator's registers: a record's stamp, or a nonzero value where it
 * has none, tells whether it has been started.
 */
#include "SimLive.h"

#include "MeterSim.h"
#include "SimDataLog.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double Nominal = 230.0;
constexpr double BaseCurrent = 120.0;
// Time constant of the demand averages, 15 minutes.
constexpr double DemandSeconds = 900.0;
// Per phase: a slightly different share of the load and power factor, as on a real feeder.
constexpr std::array<double, 3> PhaseShare { 1.00, 0.94, 1.05 };
constexpr std::array<double, 3> PhasePf { 0.93, 0.90, 0.95 };
// Typical odd harmonics of a mixed load, in percent of the fundamental (orders 3, 5, 7, ...).
constexpr double VoltageOdd[] = { 0.9, 1.8, 1.1, 0.3, 0.6, 0.5, 0.15, 0.3, 0.25 };
// Both tables need nine entries, since the model reads them for orders 3 to 19.
constexpr double CurrentOdd[] = { 4.5, 7.0, 4.0, 1.2, 2.2, 1.6, 0.5, 0.9, 0.7 };

double Magnitude(double re, double im)
{
    return std::sqrt(re * re + im * im);
}

} // namespace

// Every random value comes from the one generator, so a seed fixes the whole sequence; adding,
// removing or reordering a draw changes the values that follow it.
TSimLoadModel::TSimLoadModel(unsigned seed)
    : Random(seed)
{
    // Where each meter starts: counters that have run for a while.
    std::uniform_real_distribution<double> start(8000.0, 16000.0);
    Last.ImportKWh = start(Random);
    // The ratios roughly agree with each other: with 0.42 kvarh per kWh, the apparent energy is
    // sqrt(1 + 0.42 * 0.42), about 1.085 times the active.
    Last.ImportKvarh = Last.ImportKWh * 0.42;
    Last.ExportKWh = 12.5;
    Last.ExportKvarh = 3.1;
    Last.KVAh = Last.ImportKWh * 1.09;
    for (int p = 0; p < 3; ++p) {
        // 2.99 is the sum of the phase shares (1.00 + 0.94 + 1.05), so the phase counters add up
        // to the total. Change it together with the shares.
        Last.PhaseKWh[p] = Last.ImportKWh * PhaseShare[p] / 2.99;
        Last.PhaseKvarh[p] = Last.ImportKvarh * PhaseShare[p] / 2.99;
        Last.PhaseKVAh[p] = Last.KVAh * PhaseShare[p] / 2.99;
        Last.PhaseAh[p] = Last.PhaseKVAh[p] * 1000 / Nominal;
    }
    std::uniform_real_distribution<double> phase(0.0, 2 * std::numbers::pi);
    // A random starting point keeps meters with different seeds from swinging in step.
    LoadPhase = phase(Random);
}

// Returns a factor around 1, not an offset: a fraction of 0.01 gives 0.99 to 1.01.
double TSimLoadModel::Jitter(double fraction)
{
    std::uniform_real_distribution<double> d(-fraction, fraction);
    return 1.0 + d(Random);
}

// Advances the model to the given time in whole seconds. A time in the same second or an earlier
// one returns the last measurement unchanged, so reads within a second agree and the counters
// never run backwards. A negative Seconds means nothing has been measured yet.
TSimMeasurement TSimLoadModel::At(double time)
{
    const double seconds = std::floor(std::max(time, 0.0));
    if (Seconds >= 0 && seconds <= Seconds)
        return Last;
    // Starting from the last measurement carries over the counters and demands; the export
    // energies are not touched below and stay at their starting values.
    TSimMeasurement m = Last;
    m.Seconds = seconds;
    // The load swings by about 15 % over ten minutes, with a little noise on every read.
    const double swing = 1.0 + 0.15 * std::sin(LoadPhase + seconds * 2 * std::numbers::pi / 600.0);
    // The jitter less 1 lies between -1 and 1, which keeps the frequency within 49.98 and 50.02
    // Hz.
    m.Frequency = 50.0 + 0.02 * (Jitter(1.0) - 1.0);
    double iRe = 0;
    double iIm = 0;
    for (int p = 0; p < 3; ++p) {
        m.V[p] = Nominal * Jitter(0.004) * (1.0 + 0.004 * (p - 1));
        m.I[p] = BaseCurrent * PhaseShare[p] * swing * Jitter(0.01);
        // The cap keeps the argument of acos below 1.
        m.Pf[p] = std::min(0.999, PhasePf[p] * Jitter(0.005));
        m.S[p] = m.V[p] * m.I[p];
        m.P[p] = m.S[p] * m.Pf[p];
        // Rounding could make the difference slightly negative when the power factor is near 1;
        // the square root would then give NaN.
        m.Q[p] = std::sqrt(std::max(0.0, m.S[p] * m.S[p] - m.P[p] * m.P[p]));
        m.VAngle[p] = -120.0 * p;
        // The current lags its voltage: a power factor of 0.90 on phase B puts it about 25.8
        // degrees behind -120, at -145.8.
        m.IAngle[p] = m.VAngle[p] - std::acos(m.Pf[p]) * 180.0 / std::numbers::pi;
        const double a = m.IAngle[p] * std::numbers::pi / 180.0;
        iRe += m.I[p] * std::cos(a);
        iIm += m.I[p] * std::sin(a);
    }
    // The neutral current is the vector sum of the phase currents; equal currents 120 degrees
    // apart would cancel to 0.
    m.In = Magnitude(iRe, iIm);
    for (int p = 0; p < 3; ++p) {
        // The last pair wraps round to phase A. Two voltages of 230 V give sqrt(3 * 230 * 230),
        // about 398.4 V.
        const int q = (p + 1) % 3;
        // Two phasors 120 degrees apart.
        m.Vll[p] = std::sqrt(m.V[p] * m.V[p] + m.V[q] * m.V[q] + m.V[p] * m.V[q]);
    }
    m.VlnAverage = (m.V[0] + m.V[1] + m.V[2]) / 3;
    m.VllAverage = (m.Vll[0] + m.Vll[1] + m.Vll[2]) / 3;
    m.IAverage = (m.I[0] + m.I[1] + m.I[2]) / 3;
    m.PSum = m.P[0] + m.P[1] + m.P[2];
    m.QSum = m.Q[0] + m.Q[1] + m.Q[2];
    m.SSum = m.S[0] + m.S[1] + m.S[2];
    m.PfSum = m.SSum > 0 ? m.PSum / m.SSum : 1.0;
    // The largest distance from the average as a ratio of that average, not in percent: 100, 110
    // and 120 give 10 / 110, about 0.091.
    const auto unbalance = [](const std::array<double, 3>& x) {
        const double avg = (x[0] + x[1] + x[2]) / 3;
        double dev = 0;
        for (double v : x)
            dev = std::max(dev, std::abs(v - avg));
        return avg > 0 ? dev / avg : 0.0;
    };
    m.UnbalanceV = unbalance(m.V);
    m.UnbalanceI = unbalance(m.I);

    for (int p = 0; p < 3; ++p) {
        // Orders 0 and 1 and the odd orders above 19 stay 0, so the sums below hold only
        // harmonics.
        m.HarmonicV[p].fill(0);
        m.HarmonicI[p].fill(0);
        for (int k = 0; k < 9; ++k) {
            const int order = 3 + 2 * k;
            m.HarmonicV[p][order] = VoltageOdd[k] * Jitter(0.05);
            m.HarmonicI[p][order] = CurrentOdd[k] * PhaseShare[p] * Jitter(0.05);
        }
        for (int order = 2; order < 64; order += 2) {
            m.HarmonicV[p][order] = 0.05 * Jitter(0.2);
            m.HarmonicI[p][order] = 0.2 * Jitter(0.2);
        }
        // Sums of squares of the odd and the even orders.
        std::array<double, 2> sv {};
        std::array<double, 2> si {};
        for (int order = 2; order < 64; ++order) {
            // Index 1 collects the odd orders and index 0 the even ones.
            sv[order % 2] += m.HarmonicV[p][order] * m.HarmonicV[p][order];
            si[order % 2] += m.HarmonicI[p][order] * m.HarmonicI[p][order];
        }
        m.OddThdV[p] = std::sqrt(sv[1]);
        m.EvenThdV[p] = std::sqrt(sv[0]);
        m.OddThdI[p] = std::sqrt(si[1]);
        m.EvenThdI[p] = std::sqrt(si[0]);
        m.ThdV[p] = std::sqrt(sv[0] + sv[1]);
        m.ThdI[p] = std::sqrt(si[0] + si[1]);
    }

    // The first measurement has no interval behind it: the demands start at the present load and
    // no energy is added.
    if (Seconds < 0) {
        m.DemandP = m.PSum;
        m.DemandQ = m.QSum;
        m.DemandS = m.SSum;
        m.DemandI = m.I;
    } else if (seconds > Seconds) {
        // The present power is taken for the whole interval: 72 kW after 60 s adds 72 * 60 / 3600
        // = 1.2 kWh.
        const double dt = seconds - Seconds;
        const double hours = dt / 3600.0;
        m.ImportKWh += m.PSum / 1000.0 * hours;
        m.ImportKvarh += m.QSum / 1000.0 * hours;
        m.KVAh += m.SSum / 1000.0 * hours;
        for (int p = 0; p < 3; ++p) {
            m.PhaseKWh[p] += m.P[p] / 1000.0 * hours;
            m.PhaseKvarh[p] += m.Q[p] / 1000.0 * hours;
            m.PhaseKVAh[p] += m.S[p] / 1000.0 * hours;
            m.PhaseAh[p] += m.I[p] * hours;
        }
        // Moves each demand part of the way to the present load: 90 s closes a tenth of the gap.
        // The limit of 1 stops a long pause from overshooting; after 900 s or more the demand
        // equals the present load.
        const double w = std::min(1.0, dt / DemandSeconds);
        m.DemandP += (m.PSum - m.DemandP) * w;
        m.DemandQ += (m.QSum - m.DemandQ) * w;
        m.DemandS += (m.SSum - m.DemandS) * w;
        for (int p = 0; p < 3; ++p)
            m.DemandI[p] += (m.I[p] - m.DemandI[p]) * w;
    }
    // Updated last, because the interval above needs the previous second.
    Seconds = seconds;
    Last = m;
    return m;
}

// Rounds to the nearest integer and clamps instead of wrapping: -3 gives 0 and 70000 gives 65535.
std::uint16_t SimWord(double value)
{
    return static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, 65535L));
}

// Stores two's complement: -1.6 rounds to -2 and becomes 0xFFFE.
std::uint16_t SimSignedWord(double value)
{
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
}

std::uint32_t SimLong(double value)
{
    // The 64-bit rounding is needed because long has only 32 bits on some platforms and could not
    // hold the upper limit.
    return static_cast<std::uint32_t>(std::clamp(std::llround(value), 0LL, 4294967295LL));
}

std::uint32_t SimSignedLong(double value)
{
    return static_cast<std::uint32_t>(
        static_cast<std::int32_t>(std::clamp(std::llround(value), -2147483648LL, 2147483647LL)));
}

// Gives values of extreme size, with power, power factor and angles negative so that the sign
// takes its place too. They are set one by one and are not a consistent load.
TSimMeasurement SimFullScaleMeasurement()
{
    TSimMeasurement m;
    constexpr double V = 499999.9;
    constexpr double I = 49999.99;
    m.Frequency = 655.35;
    for (int p = 0; p < 3; ++p) {
        m.V[p] = V;
        m.Vll[p] = V * std::numbers::sqrt3;
        m.I[p] = I;
        m.S[p] = V * I;
        m.P[p] = -0.999 * V * I;
        m.Q[p] = -0.5 * V * I;
        m.Pf[p] = -0.999;
        m.VAngle[p] = -179.9;
        m.IAngle[p] = -179.9;
        m.PhaseKWh[p] = 99999999.9;
        m.PhaseKvarh[p] = 99999999.9;
        m.PhaseKVAh[p] = 99999999.9;
        m.PhaseAh[p] = 99999999.9;
        m.DemandI[p] = I;
        m.ThdV[p] = 999.9;
        m.ThdI[p] = 999.9;
        // Odd and even parts of 707 combine to sqrt(2) * 707, about 999.8, matching the total
        // distortion above.
        m.OddThdV[p] = m.EvenThdV[p] = m.OddThdI[p] = m.EvenThdI[p] = 707.0;
        m.HarmonicV[p].fill(999.9);
        m.HarmonicI[p].fill(999.9);
    }
    m.VlnAverage = V;
    m.VllAverage = V * std::numbers::sqrt3;
    m.IAverage = I;
    m.In = I;
    m.PSum = 3 * m.P[0];
    m.QSum = 3 * m.Q[0];
    m.SSum = 3 * m.S[0];
    m.PfSum = -0.999;
    m.UnbalanceV = 9.999;
    m.UnbalanceI = 9.999;
    m.ImportKWh = m.ExportKWh = m.ImportKvarh = m.ExportKvarh = m.KVAh = 99999999.9;
    // Demand is a magnitude on most meters: at its largest, not at 0.
    m.DemandP = -m.PSum;
    m.DemandQ = -m.QSum;
    m.DemandS = m.SSum;
    return m;
}

std::uint16_t SimAngleTenths(double degrees)
{
    // The inner fmod keeps the sign of its argument, so a turn is added and the result wrapped
    // again: -120 becomes 240, stored as 2400.
    return SimWord(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) * 10);
}

std::uint16_t SimSignedAngleTenths(double degrees)
{
    double wrapped = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    // Exactly 180 stays positive, while 240 becomes -120, stored as -1200.
    if (wrapped > 180.0)
        wrapped -= 360.0;
    return SimSignedWord(wrapped * 10);
}

QVector<std::uint16_t> SimStampWords(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return { SimWord(d.year()), SimWord(d.month()), SimWord(d.day()), SimWord(t.hour()), SimWord(t.minute()),
        SimWord(t.second()) };
}

// The hook sits on the registers of every unit, so the given test picks the units it applies to.
// An impossible date or time leaves the device clock as it was.
void SimAcceptClockWrites(MeterSim& sim, int address, bool yearFrom2000, std::function<bool(const MeterSim&, int)> mine)
{
    sim.AddWriteHook(SimBank::Holding, address, 6, [&sim, address, yearFrom2000, mine](const SimWrite& w) {
        if (!mine(sim, w.Unit))
            return;
        // Reading the six registers back lets a write of only some of them combine with the values
        // already there.
        const QVector<std::uint16_t> t = sim.Words(w.Unit, SimBank::Holding, address, 6);
        const QDateTime time(QDate(t[0] + (yearFrom2000 ? 2000 : 0), t[1], t[2]), QTime(t[3], t[4], t[5]));
        if (time.isValid())
            sim.SetDeviceClock(w.Unit, time);
    });
}

QDateTime SimEventTime(int minutes)
{
    // One day for the whole run: a log's times keep their order whatever the hour and stay put.
    static const QDateTime Yesterday(QDate::currentDate().addDays(-1), QTime(0, 0));
    // The double remainder also brings negative minutes into the day: 1500 gives 01:00 and -30
    // gives 23:30.
    return Yesterday.addSecs(60 * ((minutes % 1440 + 1440) % 1440));
}

double SimExtremeStart(double present, double factor, SimExtremeKind kind)
{
    switch (kind) {
    case SimExtremeKind::Frequency:
        // Frequency moves by only a fiftieth of the factor's distance from 1: 5000 with a factor
        // of 1.2 starts at 5020, not 6000.
        return present * (1 + (factor - 1) * 0.02);
    case SimExtremeKind::PowerFactor:
        // The power factor is in thousandths here, so 930 * 1.2 = 1116 stops at 1000.
        return std::clamp(present * factor, -1000.0, 1000.0);
    case SimExtremeKind::Plain:
        break;
    }
    return present * factor;
}

namespace {

// When a record's stamp says it was reached; invalid for a record the meter has never filled.
QDateTime StampTime(const MeterSim& sim, int unit, int address, const TSimExtremeForm& form)
{
    const QVector<std::uint16_t> w = sim.Words(unit, SimBank::Holding, address, form.StampSize());
    if (form.Stamp == TSimExtremeForm::Words)
        return w[0] > 0 ? QDateTime(QDate(w[0], w[1], w[2]), QTime(w[3], w[4], w[5])) : QDateTime();
    // Three words hold two bytes each, the year counted from 2000: 0x1803, 0x090D, 0x2D07 read as
    // 2024-03-09 13:45:07. Three zero words give month 0 and so an invalid time.
    return QDateTime(QDate(2000 + (w[0] >> 8), w[0] & 0xFF, w[1] >> 8), QTime(w[1] & 0xFF, w[2] >> 8, w[2] & 0xFF));
}

QVector<std::uint16_t> ExtremeRecord(const QVector<std::uint16_t>& value, const QDateTime& time, const TSimExtremeForm& form)
{
    const QVector<std::uint16_t> stamp = form.Stamp == TSimExtremeForm::Words ? SimStampWords(time)
        : form.Stamp == TSimExtremeForm::Packed                               ? SimLogStamp(time)
                                                                              : QVector<std::uint16_t>();
    return form.StampFirst ? stamp + value : value + stamp;
}

// A record's value words for `value`, rounded as the register keeps it, and what they read back.
QVector<std::uint16_t> ExtremeWords(double value, bool isSigned, const TSimExtremeForm& form)
{
    if (form.Float) {
        // The float's bits go out with the high word first: 1.0 is 0x3F80, 0x0000.
        const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
        return { static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFF) };
    }
    return { isSigned ? SimSignedWord(value) : SimWord(value) };
}

double ExtremeValue(const QVector<std::uint16_t>& w, bool isSigned, const TSimExtremeForm& form)
{
    if (form.Float)
        return std::bit_cast<float>(static_cast<std::uint32_t>(w.value(0)) << 16 | w.value(1));
    return isSigned ? static_cast<double>(static_cast<std::int16_t>(w.value(0))) : static_cast<double>(w.value(0));
}

} // namespace

// Tells whether a record has been started. Without a stamp, any nonzero word counts. With one, the
// time must be valid and not before the day of SimEventTime, so an older stamp counts as not
// started and the record is written anew.
bool SimExtremeKept(const MeterSim& sim, int unit, int address, const TSimExtremeForm& form)
{
    if (form.Stamp == TSimExtremeForm::None)
        return sim.Words(unit, SimBank::Holding, address, form.ValueSize()) != QVector<std::uint16_t>(form.ValueSize(), 0);
    const QDateTime reached = StampTime(sim, unit, form.StampFirst ? address : address + form.ValueSize(), form);
    return reached.isValid() && reached >= SimEventTime(0);
}

// Starts a record with the given value and time, or replaces it once the present value passes it.
// The starting call does not compare the present value; that begins with the next call.
void SimKeepExtreme(MeterSim& sim, int unit, int address, double present, double start, const QDateTime& startTime,
    bool maximum, bool isSigned, const TSimExtremeForm& form)
{
    if (!SimExtremeKept(sim, unit, address, form)) {
        sim.SetHolding(unit, address, ExtremeRecord(ExtremeWords(start, isSigned, form), startTime, form));
        return;
    }
    const int at = address + (form.StampFirst ? form.StampSize() : 0);
    const double old = ExtremeValue(sim.Words(unit, SimBank::Holding, at, form.ValueSize()), isSigned, form);
    const QVector<std::uint16_t> words = ExtremeWords(present, isSigned, form);
    // Compared as the register would keep it: 2304.6 rounds to 2305 and does not replace a stored
    // 2305, so an equal value keeps its old time.
    const double now = ExtremeValue(words, isSigned, form);
    if (maximum ? now > old : now < old)
        sim.SetHolding(unit, address, ExtremeRecord(words, QDateTime::currentDateTime(), form));
}

// Sets consecutive records to the far end of their range, so that the next differing present value
// takes over. Their stamp is the current time; with an empty one, SimKeepExtreme would put the
// start value back.
void SimResetExtremes(
    MeterSim& sim, int unit, int address, int records, bool maximum, bool isSigned, const TSimExtremeForm& form)
{
    // Without a stamp, 0 would read as never filled.
    QVector<std::uint16_t> lowest { static_cast<std::uint16_t>(
        isSigned ? 0x8000 : form.Stamp == TSimExtremeForm::None ? 1 : 0) };
    QVector<std::uint16_t> highest { static_cast<std::uint16_t>(isSigned ? 0x7FFF : 0xFFFF) };
    if (form.Float) {
        // The negated maximum is needed, because the float minimum of numeric_limits is the
        // smallest positive value.
        lowest = ExtremeWords(-std::numeric_limits<float>::max(), true, form);
        highest = ExtremeWords(std::numeric_limits<float>::max(), true, form);
    }
    for (int k = 0; k < records; ++k)
        sim.SetHolding(unit, address + form.Size() * k,
            ExtremeRecord(maximum ? lowest : highest, QDateTime::currentDateTime(), form));
}

namespace {

// The rows of SimWriteMaxMinRows that hold signed values: watt and var total, power factor, the
// watt and var demands.
bool SignedMaxMinRow(int row)
{
    // These numbers follow the order of the present array in SimWriteMaxMinRows; change both
    // together.
    return row == 9 || row == 10 || row == 12 || row == 14 || row == 15;
}

int MaxMinRowAddress(const std::array<int, 2>& blocks, int row)
{
    // Rows 0 to 12 lie in the first block and the rest in the second, at 7 words a row: row 12 is
    // at offset 84 of the first, row 13 at the start of the second.
    return row < 13 ? blocks[0] + 7 * row : blocks[1] + 7 * (row - 13);
}

} // namespace

void SimWriteMaxMinRows(MeterSim& sim, int unit, const TSimMeasurement& m, double pt, double ct,
    const std::array<int, 2>& blocks, double factor, int minutes, int rows, bool tracking)
{
    // Primary values become secondary register units: tenths of a volt, thousandths of an ampere,
    // whole watts. With a CT ratio of 24, 120 A becomes 5000.
    const double v = 10 / pt;
    const double a = 1000 / ct;
    const double w = 1 / (pt * ct);
    const double present[25] = { m.V[0] * v, m.V[1] * v, m.V[2] * v, m.Vll[0] * v, m.Vll[1] * v, m.Vll[2] * v,
        m.I[0] * a, m.I[1] * a, m.I[2] * a, m.PSum * w, m.QSum * w, m.SSum * w, m.PfSum * 1000, m.Frequency * 100,
        m.DemandP * w, m.DemandQ * w, m.DemandS * w, m.UnbalanceV * 1000, m.UnbalanceI * 1000, m.ThdV[0] * 100,
        m.ThdV[1] * 100, m.ThdV[2] * 100, m.ThdI[0] * 100, m.ThdI[1] * 100, m.ThdI[2] * 100 };
    // The factor also chooses the kind: above 1 the rows are maxima, otherwise minima.
    const bool maximum = factor > 1;
    for (int row = 0; row < std::min(rows, 25); ++row) {
        const double start = SimExtremeStart(present[row], factor,
            row == 13       ? SimExtremeKind::Frequency
                : row == 12 ? SimExtremeKind::PowerFactor
                            : SimExtremeKind::Plain);
        // With tracking, the rows follow the present values. Without it, each row is started once
        // and then left alone. The 37 minutes between rows give them different times.
        if (tracking)
            SimKeepExtreme(sim, unit, MaxMinRowAddress(blocks, row), present[row], start,
                SimEventTime(minutes + 37 * row), maximum, SignedMaxMinRow(row));
        else if (!SimExtremeKept(sim, unit, MaxMinRowAddress(blocks, row)))
            SimKeepExtreme(sim, unit, MaxMinRowAddress(blocks, row), start, start, SimEventTime(minutes + 37 * row),
                maximum, SignedMaxMinRow(row));
    }
}

void SimResetMaxMinRows(MeterSim& sim, int unit, const std::array<int, 2>& blocks, bool maximum, int rows)
{
    // Rows are reset singly, since they lie in two blocks and differ in sign.
    for (int row = 0; row < std::min(rows, 25); ++row)
        SimResetExtremes(sim, unit, MaxMinRowAddress(blocks, row), 1, maximum, SignedMaxMinRow(row));
}

void SimWriteAlarmLog(MeterSim& sim, int unit, int start, int records, const TSimMeasurement& m, double pt, double ct)
{
    // Volts AN above 250 V, I A above its limit, the frequency: going out and coming back in.
    const std::uint16_t parameters[3] = { 1, 9, 0 };
    const std::uint16_t values[3]
        = { SimWord(m.V[0] * 1.09 * 10 / pt), SimWord(m.I[0] * 1.3 * 1000 / ct), SimWord(m.Frequency * 1.004 * 100) };
    QVector<std::uint16_t> alarms;
    for (int k = 0; k < records; ++k) {
        // Records go in pairs through the three alarms: k 0 and 1 are the voltage, 2 and 3 the
        // current, 4 and 5 the frequency, then the voltage again. Record 1 thus has status 0x0101
        // and record 2 has 0x0200.
        const int kind = k / 2 % 3;
        // Newest first: a channel comes back in limit (even k) after it went out (odd k).
        const auto status = static_cast<std::uint16_t>((kind + 1) << 8 | (k % 2 == 1 ? 1 : 0));
        // Ten words a record. Times step back 61 minutes from 23:20, so up to 23 records stay in
        // order before the time wraps round the day.
        alarms += QVector<std::uint16_t> { status, parameters[kind], values[kind] }
            + SimStampWords(SimEventTime(1400 - 61 * k)) + QVector<std::uint16_t> { SimWord(53 * k % 1000) };
    }
    sim.SetHolding(unit, start, alarms);
}

QVector<std::uint16_t> SimSequenceWords(const TSimMeasurement& m, double pt, double ct)
{
    const double vPos = m.VlnAverage / pt;
    const double iPos = m.IAverage / ct;
    // The positive-sequence voltage is the reference at angle 0, so a lagging current has a
    // negative imaginary part.
    const double lag = std::acos(m.PfSum);
    const double iNeg = iPos * m.UnbalanceI / 2;
    // The neutral carries three times the zero-sequence current.
    const double iZero = m.In / ct / 3;
    // Six pairs of real and imaginary parts, three of voltage in tenths, then three of current in
    // thousandths. At 5 A and a power factor of 0.93, the first current pair is 4650 and -1838.
    return { SimSignedWord(vPos * 10), 0, SimSignedWord(vPos * m.UnbalanceV / 2 * 10), SimSignedWord(-vPos * 0.01),
        SimSignedWord(vPos * 0.005), 0, SimSignedWord(iPos * std::cos(lag) * 1000),
        SimSignedWord(-iPos * std::sin(lag) * 1000), SimSignedWord(iNeg * 1000), SimSignedWord(iNeg * 300),
        SimSignedWord(iZero * 1000), SimSignedWord(-iZero * 500) };
}
