/*
 * Generates the electrical values of a simulated feeder and turns them into a meter's registers.
 * The load model steps forward in time and keeps its last measurement, its random state and a
 * history of integrals for the demand, so it has to be asked for rising times. Small encoders
 * round and clamp values into words, and the helpers for extremes, alarms and sequence values
 * build on them. Extremes live in the simulator's registers themselves: an update reads the stored
 * record back, and a measurement's First flag starts the records anew. The tariff functions read a
 * calendar from registers, find the tariff in force and split the energy counters by it.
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
// Per phase: a slightly different share of the load and power factor, as on a real feeder.
constexpr std::array<double, 3> PhaseShare { 1.00, 0.94, 1.05 };
constexpr std::array<double, 3> PhasePf { 0.93, 0.90, 0.95 };
// Typical odd harmonics of a mixed load, in percent of the fundamental (orders 3, 5, 7, ...).
constexpr double VoltageOdd[] = { 0.9, 1.8, 1.1, 0.3, 0.6, 0.5, 0.15, 0.3, 0.25 };
// Entry k belongs to order 3 + 2k, so the nine entries reach order 19. Both tables need nine
// entries, as At walks them together.
constexpr double CurrentOdd[] = { 4.5, 7.0, 4.0, 1.2, 2.2, 1.6, 0.5, 0.9, 0.7 };

double Magnitude(double re, double im)
{
    return std::sqrt(re * re + im * im);
}

} // namespace

// The seed fixes the whole sequence of draws from Random. One more or one fewer draw anywhere
// changes the later values for the same seed.
TSimLoadModel::TSimLoadModel(unsigned seed)
    : Random(seed)
{
    // Where each meter starts: counters that have run for a while.
    std::uniform_real_distribution<double> start(8000.0, 16000.0);
    Last.ImportKWh = start(Random);
    Last.ImportKvarh = Last.ImportKWh * 0.42;
    Last.ExportKWh = 12.5;
    Last.ExportKvarh = 3.1;
    Last.KVAh = Last.ImportKWh * 1.09;
    for (int p = 0; p < 3; ++p) {
        // 2.99 is the sum of the three phase shares, so the phase counters add up to the total. It
        // has to change along with PhaseShare.
        Last.PhaseKWh[p] = Last.ImportKWh * PhaseShare[p] / 2.99;
        Last.PhaseKvarh[p] = Last.ImportKvarh * PhaseShare[p] / 2.99;
        Last.PhaseKVAh[p] = Last.KVAh * PhaseShare[p] / 2.99;
        Last.PhaseAh[p] = Last.PhaseKVAh[p] * 1000 / Nominal;
    }
    std::uniform_real_distribution<double> phase(0.0, 2 * std::numbers::pi);
    // A random place in the load's swing, so that models with different seeds do not rise and fall
    // together.
    LoadPhase = phase(Random);
    // This order of the eleven counters is an index shared with `before` in At and `counter` in
    // SimTariffCounts. All three must be changed together.
    Last.StartEnergy
        = { Last.ImportKWh, Last.ExportKWh, Last.ImportKvarh, Last.ExportKvarh, Last.KVAh, Last.PhaseKWh[0],
              Last.PhaseKWh[1], Last.PhaseKWh[2], Last.PhaseKvarh[0], Last.PhaseKvarh[1], Last.PhaseKvarh[2] };
    Last.TariffSince = Last.StartEnergy;
}

// Gives the running integrals at any instant by interpolating in History, which must not be empty.
// Demands are differences of two such results, so the integrals' zero point does not matter.
std::array<double, TSimLoadModel::Demanded> TSimLoadModel::IntegralAt(double seconds) const
{
    const TIntegral& front = History.front();
    if (seconds <= front.Seconds) {
        // Before the first instant kept: only ever before the start, where the load was as first measured.
        std::array<double, Demanded> sum = front.Sum;
        // Extends the first load backwards: with 5 A first measured at 1000 s, the integral at 400
        // s is 3000 less. The very first demand therefore equals the load itself instead of
        // starting near 0.
        for (int k = 0; k < Demanded; ++k)
            sum[k] -= FirstValues[k] * (front.Seconds - seconds);
        return sum;
    }
    // Walks back from the newest entry to the earliest one that is not before `seconds`. With
    // entries at 0, 60 and 120, asking for 90 stops at 120, and the share below is 0.5.
    auto after = History.cend() - 1;
    while (after != History.cbegin() && (after - 1)->Seconds >= seconds)
        --after;
    if (after == History.cbegin() || seconds >= after->Seconds)
        return after->Sum;
    // Each step's integral grows evenly over the step.
    const TIntegral& before = *(after - 1);
    // The divisor is at least 1, because At adds entries only for whole seconds that are later
    // than the last.
    const double share = (seconds - before.Seconds) / (after->Seconds - before.Seconds);
    std::array<double, Demanded> sum {};
    for (int k = 0; k < Demanded; ++k)
        sum[k] = before.Sum[k] + (after->Sum[k] - before.Sum[k]) * share;
    return sum;
}

// A random factor around 1: a fraction of 0.01 gives 0.99 to 1.01.
double TSimLoadModel::Jitter(double fraction)
{
    std::uniform_real_distribution<double> d(-fraction, fraction);
    return 1.0 + d(Random);
}

// Advances the model to `time` and returns what the meter measures there. The electrical values
// are drawn first, then the tariff is switched, then energy is added, and last come the demands.
// The new state is stored only at the end.
TSimMeasurement TSimLoadModel::At(double time)
{
    const double seconds = std::floor(std::max(time, 0.0));
    // A repeated or earlier time gets the last measurement unchanged, its First flag included.
    // Reads within one second thus agree, and no counter runs backwards or counts a step twice.
    if (Seconds >= 0 && seconds <= Seconds)
        return Last;
    // Starting from a copy carries the energy counters and the tariff bookkeeping over; the
    // electrical values are overwritten below.
    TSimMeasurement m = Last;
    m.Seconds = seconds;
    // The load swings by about 15 % over ten minutes, with a little noise on every read.
    const double swing = 1.0 + 0.15 * std::sin(LoadPhase + seconds * 2 * std::numbers::pi / 600.0);
    // Jitter(1.0) - 1.0 lies between -1 and 1, so the frequency stays within 49.98 to 50.02.
    m.Frequency = 50.0 + 0.02 * (Jitter(1.0) - 1.0);
    double iRe = 0;
    double iIm = 0;
    for (int p = 0; p < 3; ++p) {
        // The last factor sets the phases 0.4 % apart, so the voltages have a lasting unbalance
        // beside the noise.
        m.V[p] = Nominal * Jitter(0.004) * (1.0 + 0.004 * (p - 1));
        m.I[p] = BaseCurrent * PhaseShare[p] * swing * Jitter(0.01);
        m.Pf[p] = std::min(0.999, PhasePf[p] * Jitter(0.005));
        m.S[p] = m.V[p] * m.I[p];
        m.P[p] = m.S[p] * m.Pf[p];
        // The limit at 0 keeps a rounding error from putting a negative number under the root.
        m.Q[p] = std::sqrt(std::max(0.0, m.S[p] * m.S[p] - m.P[p] * m.P[p]));
        m.VAngle[p] = -120.0 * p;
        // The current lags its voltage by the angle of the power factor: 0.93 puts it about 21.6
        // degrees behind.
        m.IAngle[p] = m.VAngle[p] - std::acos(m.Pf[p]) * 180.0 / std::numbers::pi;
        const double a = m.IAngle[p] * std::numbers::pi / 180.0;
        iRe += m.I[p] * std::cos(a);
        iIm += m.I[p] * std::sin(a);
    }
    // The neutral current is the length of the phasor sum of the phase currents. Three equal
    // currents 120 degrees apart would cancel to 0.
    m.In = Magnitude(iRe, iIm);
    for (int p = 0; p < 3; ++p) {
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
    // The largest distance from the average, as a fraction of the average and not in percent: 230,
    // 228 and 232 give 2 / 230, about 0.0087. An average of 0 gives 0.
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
        // The odd orders above 19 and orders 0 and 1 get no value below, so they have to be
        // cleared here.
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
            // The remainder picks the sum: even orders go to 0, odd ones to 1. Order 1, the
            // fundamental, is left out.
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

    // Tested before Seconds is updated at the end, so it holds for the model's first measurement
    // alone. The extreme records rely on it to start.
    m.First = Seconds < 0;
    // The counters as they stood before this step, in the order of StartEnergy.
    const std::array<double, 11> before { Last.ImportKWh, Last.ExportKWh, Last.ImportKvarh, Last.ExportKvarh, Last.KVAh,
        Last.PhaseKWh[0], Last.PhaseKWh[1], Last.PhaseKWh[2], Last.PhaseKvarh[0], Last.PhaseKvarh[1],
        Last.PhaseKvarh[2] };
    // Clamped because it serves as an index into TariffCounted.
    const int tariff = std::clamp(Tariff, 0, 3);
    if (tariff != m.Tariff) {
        // The tariff that goes out of force keeps what the counter counted while it was in force;
        // this measurement's energy is the new one's.
        for (int kind = 0; kind < static_cast<int>(before.size()); ++kind) {
            // Subtracts rounded counters instead of rounding the difference, so the pieces add up
            // to the rounded counter. In whole units, 10.0 to 10.4 to 10.8 gives 0 and then 1,
            // while rounded differences would give 0 twice and lose a count.
            for (int r = 0; r < 3; ++r)
                m.TariffCounted[kind][m.Tariff][r] += std::llround(before[kind] * SimTariffUnits[r])
                    - std::llround(m.TariffSince[kind] * SimTariffUnits[r]);
            m.TariffSince[kind] = before[kind];
        }
        m.Tariff = tariff;
    }
    // The first measurement has no step behind it and adds no energy.
    if (seconds > Seconds && Seconds >= 0) {
        // The new load is taken for the whole step: 72 kW over 10 s adds 0.2 kWh. The export
        // counters do not move.
        const double hours = (seconds - Seconds) / 3600.0;
        m.ImportKWh += m.PSum / 1000.0 * hours;
        m.ImportKvarh += m.QSum / 1000.0 * hours;
        m.KVAh += m.SSum / 1000.0 * hours;
        for (int p = 0; p < 3; ++p) {
            m.PhaseKWh[p] += m.P[p] / 1000.0 * hours;
            m.PhaseKvarh[p] += m.Q[p] / 1000.0 * hours;
            m.PhaseKVAh[p] += m.S[p] / 1000.0 * hours;
            m.PhaseAh[p] += m.I[p] * hours;
        }
    }

    // Demand: the integrals of what is measured, over the window that ends now and over the one
    // that ends with the present sub-interval, the load of now holding until then.
    const std::array<double, Demanded> x { m.PSum, m.QSum, m.SSum, m.I[0], m.I[1], m.I[2], m.In };
    TIntegral now { seconds, {} };
    if (History.empty()) {
        // Kept for IntegralAt, which needs the load before the first entry. The sums start at 0.
        FirstValues = x;
    } else {
        const TIntegral& previous = History.back();
        for (int k = 0; k < Demanded; ++k)
            now.Sum[k] = previous.Sum[k] + x[k] * (seconds - previous.Seconds);
    }
    History.push_back(now);
    // Drops an entry only when the next one also reaches back to the window's start, so the start
    // can still be interpolated. With the start at 100 and entries at 40, 90 and 130, the 40 goes
    // and the 90 stays.
    while (History.size() > 1 && History[1].Seconds <= seconds - SimDemandWindow)
        History.pop_front();
    const std::array<double, Demanded> windowStart = IntegralAt(seconds - SimDemandWindow);
    // The next boundary strictly after now. With a sub-interval of 60 s, both 120 and 125 give
    // 180.
    const double end = (std::floor(seconds / SimDemandSubInterval) + 1) * SimDemandSubInterval;
    const std::array<double, Demanded> nextStart = IntegralAt(end - SimDemandWindow);
    std::array<double, Demanded> demand {};
    std::array<double, Demanded> predicted {};
    for (int k = 0; k < Demanded; ++k) {
        demand[k] = (now.Sum[k] - windowStart[k]) / SimDemandWindow;
        // Adds the present load up to the boundary, then takes off what will have left the window
        // by then.
        predicted[k] = (now.Sum[k] + x[k] * (end - seconds) - nextStart[k]) / SimDemandWindow;
    }
    m.DemandP = demand[0];
    m.DemandQ = demand[1];
    m.DemandS = demand[2];
    m.DemandI = { demand[3], demand[4], demand[5] };
    m.DemandIn = demand[6];
    m.PredictedP = predicted[0];
    m.PredictedQ = predicted[1];
    m.PredictedS = predicted[2];
    m.PredictedI = { predicted[3], predicted[4], predicted[5] };
    m.PredictedIn = predicted[6];
    // Stored last, since the steps above still need the previous time and counters.
    Seconds = seconds;
    Last = m;
    return m;
}

// Rounds to the nearest whole number and clamps to what the register can hold: 70000 becomes 65535
// and -3 becomes 0, instead of wrapping round.
std::uint16_t SimWord(double value)
{
    return static_cast<std::uint16_t>(std::clamp(std::lround(value), 0L, 65535L));
}

// Clamps to the signed range and keeps the two's complement bits: -1200 becomes 0xFB50.
std::uint16_t SimSignedWord(double value)
{
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(std::lround(value), -32768L, 32767L)));
}

std::uint32_t SimLong(double value)
{
    return static_cast<std::uint32_t>(std::clamp(std::llround(value), 0LL, 4294967295LL));
}

// The 32-bit counterpart of SimSignedWord: -1 becomes 0xFFFFFFFF.
std::uint32_t SimSignedLong(double value)
{
    return static_cast<std::uint32_t>(
        static_cast<std::int32_t>(std::clamp(std::llround(value), -2147483648LL, 2147483647LL)));
}

// Builds a measurement by hand with very wide values, the powers, power factors and angles
// negative so that a minus sign takes its room too. The values do not fit each other as real ones
// would: P and Q together exceed S.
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
        m.PredictedI[p] = I;
        m.ThdV[p] = 999.9;
        m.ThdI[p] = 999.9;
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
    m.DemandP = m.PredictedP = -m.PSum;
    m.DemandQ = m.PredictedQ = -m.QSum;
    m.DemandS = m.PredictedS = m.SSum;
    m.DemandIn = m.PredictedIn = I;
    // Counters, start and tariff start are all equal, so SimTariffCounts finds no growth for the
    // tariff in force.
    m.StartEnergy.fill(99999999.9);
    m.TariffSince = m.StartEnergy;
    // Max and min rows start from it, at their widest too.
    m.First = true;
    return m;
}

// fmod keeps the sign of its argument, so a turn is added and the remainder taken again: -120
// becomes 240 and gives 2400.
std::uint16_t SimAngleTenths(double degrees)
{
    return SimWord(std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0) * 10);
}

// Wraps like SimAngleTenths, then moves the upper half below 0: 240 becomes -120 and gives -1200,
// while 180 stays positive.
std::uint16_t SimSignedAngleTenths(double degrees)
{
    double wrapped = std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    if (wrapped > 180.0)
        wrapped -= 360.0;
    return SimSignedWord(wrapped * 10);
}

// One register for each part, with the year in full, unlike the three packed words of SimLogStamp.
QVector<std::uint16_t> SimStampWords(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return { SimWord(d.year()), SimWord(d.month()), SimWord(d.day()), SimWord(t.hour()), SimWord(t.minute()),
        SimWord(t.second()) };
}

// The hook outlives this call, so it holds its own copy of `mine`. `sim` is held by reference and
// must live as long as the hook.
void SimAcceptClockWrites(MeterSim& sim, int address, bool yearFrom2000, std::function<bool(const MeterSim&, int)> mine)
{
    sim.AddWriteHook(SimBank::Holding, address, 6, [&sim, address, yearFrom2000, mine](const SimWrite& w) {
        if (!mine(sim, w.Unit))
            return;
        // Takes the time from the six registers as they stand, not from the write's own data.
        const QVector<std::uint16_t> t = sim.Words(w.Unit, SimBank::Holding, address, 6);
        const QDateTime time(QDate(t[0] + (yearFrom2000 ? 2000 : 0), t[1], t[2]), QTime(t[3], t[4], t[5]));
        // An impossible time, such as month 13, leaves the device clock as it was. The registers
        // are not put back.
        if (time.isValid())
            sim.SetDeviceClock(w.Unit, time);
    });
}

QDateTime SimEventTime(int minutes)
{
    // One day for the whole run: a log's times keep their order whatever the hour and stay put.
    static const QDateTime Yesterday(QDate::currentDate().addDays(-1), QTime(0, 0));
    // The double remainder brings any number of minutes into one day: 1400 is 23:20, and -10
    // becomes 1430, which is 23:50.
    return Yesterday.addSecs(60 * ((minutes % 1440 + 1440) % 1440));
}

// Makes a fresh model on every call, so the result depends only on the unit and the time, not on
// earlier reads. Being a first measurement, it has First set, the starting energies, and demands
// equal to its load.
TSimMeasurement SimRecordedMeasurement(int unit, const QDateTime& time)
{
    return TSimLoadModel(static_cast<unsigned>(unit)).At(static_cast<double>(time.toSecsSinceEpoch()));
}

double SimExtremeStart(double present, double factor, SimExtremeKind kind)
{
    switch (kind) {
    case SimExtremeKind::Frequency:
        // Only a fiftieth of the factor's change reaches the frequency: 1.1 turns 50 into 50.1,
        // where the plain product would give 55.
        return present * (1 + (factor - 1) * 0.02);
    case SimExtremeKind::PowerFactor:
        // The power factor comes in thousandths, so 950 with a factor of 1.1 stops at 1000.
        return std::clamp(present * factor, -1000.0, 1000.0);
    case SimExtremeKind::Plain:
        break;
    }
    return present * factor;
}

namespace {

// Joins value and stamp in the order the form asks for. The length has to agree with form.Size(),
// which callers use as the step between records.
QVector<std::uint16_t> ExtremeRecord(
    const QVector<std::uint16_t>& value, const QDateTime& time, const TSimExtremeForm& form)
{
    const QVector<std::uint16_t> stamp = form.Stamp == TSimExtremeForm::Words ? SimStampWords(time)
        : form.Stamp == TSimExtremeForm::Packed                               ? SimLogStamp(time)
                                                                              : QVector<std::uint16_t>();
    return form.StampFirst ? stamp + value : value + stamp;
}

// A record's value words for `value`, rounded as the register keeps it, and what they read back.
QVector<std::uint16_t> ExtremeWords(double value, bool isSigned, const TSimExtremeForm& form)
{
    // The high word goes first: 1.0 becomes 0x3F80, 0x0000.
    if (form.Float) {
        const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
        return { static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFF) };
    }
    return { isSigned ? SimSignedWord(value) : SimWord(value) };
}

double ExtremeValue(const QVector<std::uint16_t>& w, bool isSigned, const TSimExtremeForm& form)
{
    if (form.Float)
        return std::bit_cast<float>(static_cast<std::uint32_t>(w.value(0)) << 16 | w.value(1));
    // The step through int16_t restores the sign: 0xFB50 reads as -1200 instead of 64336.
    return isSigned ? static_cast<double>(static_cast<std::int16_t>(w.value(0))) : static_cast<double>(w.value(0));
}

} // namespace

// Keeps one maximum or minimum with its time in the registers at `address`. No copy is held
// elsewhere, so a reset that writes the registers takes effect at the next measurement.
void SimKeepExtreme(MeterSim& sim, int unit, int address, const TSimMeasurement& m, double present, bool maximum,
    bool isSigned, const TSimExtremeForm& form)
{
    const QVector<std::uint16_t> words = ExtremeWords(present, isSigned, form);
    const QDateTime measured = sim.DeviceClock(unit, m.Seconds);
    // Whatever the registers held before is replaced, since there is no earlier extreme to compare
    // with.
    if (m.First) {
        sim.SetHolding(unit, address, ExtremeRecord(words, measured, form));
        return;
    }
    // Skips a leading stamp to reach the value.
    const int at = address + (form.StampFirst ? form.StampSize() : 0);
    const double old = ExtremeValue(sim.Words(unit, SimBank::Holding, at, form.ValueSize()), isSigned, form);
    // The new value goes through the same rounding as the stored one. Otherwise 2300.4 would beat
    // a stored 2300 on every read and keep renewing its time.
    const double now = ExtremeValue(words, isSigned, form);
    // An equal value does not replace the record, so the time of the first occurrence stays.
    if (maximum ? now > old : now < old)
        sim.SetHolding(unit, address, ExtremeRecord(words, measured, form));
}

// Sets the records to the far end of the range, so that the next measurement beyond it takes over:
// a signed maximum starts at -32768, an unsigned minimum at 65535. Until then the stamp is the
// time of the reset.
void SimResetExtremes(
    MeterSim& sim, int unit, int address, int records, bool maximum, bool isSigned, const TSimExtremeForm& form)
{
    QVector<std::uint16_t> lowest { static_cast<std::uint16_t>(isSigned ? 0x8000 : 0) };
    QVector<std::uint16_t> highest { static_cast<std::uint16_t>(isSigned ? 0x7FFF : 0xFFFF) };
    if (form.Float) {
        lowest = ExtremeWords(-std::numeric_limits<float>::max(), true, form);
        highest = ExtremeWords(std::numeric_limits<float>::max(), true, form);
    }
    const QDateTime now = sim.DeviceClock(unit);
    for (int k = 0; k < records; ++k)
        sim.SetHolding(unit, address + form.Size() * k, ExtremeRecord(maximum ? lowest : highest, now, form));
}

// Writes 0 as the value, unlike SimResetExtremes. A later SimKeepExtreme replaces it only with a
// value above 0 for a maximum or below 0 for a minimum, unless the measurement is a first one.
void SimClearExtremes(MeterSim& sim, int unit, int address, int records, const TSimExtremeForm& form)
{
    const QDateTime now = sim.DeviceClock(unit);
    for (int k = 0; k < records; ++k)
        sim.SetHolding(unit, address + form.Size() * k, ExtremeRecord(ExtremeWords(0, false, form), now, form));
}

namespace {

// The rows of SimWriteMaxMinRows that hold signed values: watt and var total, power factor, the
// watt and var demands.
bool SignedMaxMinRow(int row)
{
    // The numbers are positions in the list of MaxMinRowValues and must follow it if a row moves.
    return row == 9 || row == 10 || row == 12 || row == 14 || row == 15;
}

int MaxMinRowAddress(const std::array<int, 2>& blocks, int row)
{
    // A row takes seven registers, one value and six for the stamp. Row 15 is the third of the
    // second block, at offset 14.
    return row < 13 ? blocks[0] + 7 * row : blocks[1] + 7 * (row - 13);
}

// The rows' values of `m` in their 16-bit units.
std::array<double, 25> MaxMinRowValues(const TSimMeasurement& m, double pt, double ct)
{
    // Dividing by the ratios brings primary values to the secondary side, in tenths of a volt,
    // thousandths of an ampere and whole watts: 120 A with a ratio of 40 gives 3000. Neither ratio
    // may be 0.
    const double v = 10 / pt;
    const double a = 1000 / ct;
    const double w = 1 / (pt * ct);
    return { m.V[0] * v, m.V[1] * v, m.V[2] * v, m.Vll[0] * v, m.Vll[1] * v, m.Vll[2] * v, m.I[0] * a, m.I[1] * a,
        m.I[2] * a, m.PSum * w, m.QSum * w, m.SSum * w, m.PfSum * 1000, m.Frequency * 100, m.DemandP * w, m.DemandQ * w,
        m.DemandS * w, m.UnbalanceV * 1000, m.UnbalanceI * 1000, m.ThdV[0] * 100, m.ThdV[1] * 100, m.ThdV[2] * 100,
        m.ThdI[0] * 100, m.ThdI[1] * 100, m.ThdI[2] * 100 };
}

} // namespace

void SimWriteMaxMinRows(MeterSim& sim, int unit, const TSimMeasurement& m, double pt, double ct,
    const std::array<int, 2>& blocks, bool maximum, int rows)
{
    const std::array<double, 25> present = MaxMinRowValues(m, pt, ct);
    // Stops at 25 rows, the length of the value list; a smaller `rows` leaves the later registers
    // untouched.
    for (int row = 0; row < std::min(rows, 25); ++row)
        SimKeepExtreme(sim, unit, MaxMinRowAddress(blocks, row), m, present[row], maximum, SignedMaxMinRow(row));
}

// Writes the finished period's rows. The values are made up once, at the first measurement, and
// kept after that; the stamps are written on every call.
void SimWritePriorMaxMinRows(MeterSim& sim, int unit, const TSimMeasurement& m, double pt, double ct,
    const std::array<int, 2>& blocks, double factor, int minutes)
{
    const std::array<double, 25> present = MaxMinRowValues(m, pt, ct);
    const QDateTime clock = sim.DeviceClock(unit, m.Seconds);
    for (int row = 0; row < 25; ++row) {
        const int at = MaxMinRowAddress(blocks, row);
        // Reads the kept value first, so that rewriting the record below changes only its time.
        QVector<std::uint16_t> value { sim.Holding(unit, at) };
        if (m.First)
            value = ExtremeWords(SimExtremeStart(present[row], factor,
                                     row == 13       ? SimExtremeKind::Frequency
                                         : row == 12 ? SimExtremeKind::PowerFactor
                                                     : SimExtremeKind::Plain),
                SignedMaxMinRow(row), {});
        // The stamps follow a clock set to another month, so that the period stays before its end.
        sim.SetHolding(unit, at, ExtremeRecord(value, SimPriorMonthTime(clock, minutes + 37 * row), {}));
    }
}

// Goes row by row because the starting value depends on whether the row is signed.
void SimResetMaxMinRows(MeterSim& sim, int unit, const std::array<int, 2>& blocks, bool maximum, int rows)
{
    for (int row = 0; row < std::min(rows, 25); ++row)
        SimResetExtremes(sim, unit, MaxMinRowAddress(blocks, row), 1, maximum, SignedMaxMinRow(row));
}

void SimWriteAlarmLog(MeterSim& sim, int unit, int start, int records, const TSimMeasurement& m, double pt, double ct)
{
    // Volts AN above 250 V, I A above its limit, the frequency: going out and coming back in.
    const std::uint16_t parameters[3] = { 1, 9, 0 };
    // Each value lies beyond normal operation: 230 V times 1.09 gives 2507 tenths with a ratio of
    // 1.
    const std::uint16_t values[3]
        = { SimWord(m.V[0] * 1.09 * 10 / pt), SimWord(m.I[0] * 1.3 * 1000 / ct), SimWord(m.Frequency * 1.004 * 100) };
    QVector<std::uint16_t> alarms;
    for (int k = 0; k < records; ++k) {
        // Two records in a row share a channel: k = 0 and 1 give kind 0, 2 and 3 kind 1, 4 and 5
        // kind 2, then it starts again.
        const int kind = k / 2 % 3;
        // Newest first: a channel comes back in limit (even k) after it went out (odd k).
        const auto status = static_cast<std::uint16_t>((kind + 1) << 8 | (k % 2 == 1 ? 1 : 0));
        // Ten registers a record: status, parameter, value, six for the time and one for
        // milliseconds. Record 3 has status 0x0201, and records lie 61 minutes apart, the first at
        // 23:20.
        alarms += QVector<std::uint16_t> { status, parameters[kind], values[kind] }
            + SimStampWords(SimEventTime(1400 - 61 * k)) + QVector<std::uint16_t> { SimWord(53 * k % 1000) };
    }
    sim.SetHolding(unit, start, alarms);
}

// Twelve words in pairs of real and imaginary part: positive, negative and zero sequence, the
// voltages in tenths and then the currents in thousandths. The positive voltage lies on the real
// axis, so a lagging current has a negative imaginary part: 3 A at 0.93 gives 2790 and -1103.
QVector<std::uint16_t> SimSequenceWords(const TSimMeasurement& m, double pt, double ct)
{
    const double vPos = m.VlnAverage / pt;
    const double iPos = m.IAverage / ct;
    const double lag = std::acos(m.PfSum);
    const double iNeg = iPos * m.UnbalanceI / 2;
    const double iZero = m.In / ct / 3;
    return { SimSignedWord(vPos * 10), 0, SimSignedWord(vPos * m.UnbalanceV / 2 * 10), SimSignedWord(-vPos * 0.01),
        SimSignedWord(vPos * 0.005), 0, SimSignedWord(iPos * std::cos(lag) * 1000),
        SimSignedWord(-iPos * std::sin(lag) * 1000), SimSignedWord(iNeg * 1000), SimSignedWord(iNeg * 300),
        SimSignedWord(iZero * 1000), SimSignedWord(-iZero * 500) };
}

// Splits one energy counter over the four tariffs, with their total in the fifth place. `kind`
// indexes the counters in the order of StartEnergy. Without `growing` the result rests only on the
// starting energy and stays fixed.
std::array<std::int64_t, 5> SimTariffCounts(
    const TSimMeasurement& m, int kind, double fraction, double units, bool growing)
{
    const double counter[11] = { m.ImportKWh, m.ExportKWh, m.ImportKvarh, m.ExportKvarh, m.KVAh, m.PhaseKWh[0],
        m.PhaseKWh[1], m.PhaseKWh[2], m.PhaseKvarh[0], m.PhaseKvarh[1], m.PhaseKvarh[2] };
    const double start = m.StartEnergy[kind];
    int r = 0;
    // Finds the first listed unit not below `units`, or else the last one. The index must be the
    // one At used for its rounded counts, so the listed unit is used from here on.
    while (r < 2 && SimTariffUnits[r] < units)
        ++r;
    const double u = SimTariffUnits[r];
    std::array<std::int64_t, 5> counts {};
    // What was counted before the start, spread by the shares: each tariff the rounded running sum
    // less the one before it, so none is below 0 and they add up to the rounded whole.
    double share = 0;
    std::int64_t before = 0;
    for (int t = 0; t < 4; ++t) {
        share += SimTariffShare[t];
        // With four equal shares of 10 counts the running sums round to 3, 5, 8 and 10, giving 3,
        // 2, 3 and 2. The last step uses exactly 1.0, so errors in the added shares cannot change
        // the whole.
        const std::int64_t upTo = std::llround(fraction * (t < 3 ? share : 1.0) * start * u);
        counts[t] = upTo - before;
        before = upTo;
    }
    if (growing) {
        for (int t = 0; t < 4; ++t)
            counts[t] += m.TariffCounted[kind][t][r];
        // The tariff in force also gets what was counted since it began, which At has not yet
        // moved into TariffCounted.
        counts[std::clamp(m.Tariff, 0, 3)] += std::llround(counter[kind] * u) - std::llround(m.TariffSince[kind] * u);
    }
    // With `growing` and a fraction of 1 the rounded pieces cancel out in turn, and the total
    // equals the rounded counter.
    counts[4] = counts[0] + counts[1] + counts[2] + counts[3];
    return counts;
}

namespace {

// The entry in force among entries that each begin at a key (a day of the year, a time of the day)
// and, with an end, last to it (inclusive); an open entry lasts until the next one begins, and
// before the first of them the last one (begun the year or the day before) holds. -1 when none.
template <typename T> int EntryInForce(const std::vector<T>& entries, int now, int T::*from, int T::*to)
{
    int best = -1;
    int latest = -1;
    for (int k = 0; k < static_cast<int>(entries.size()); ++k) {
        const T& e = entries[k];
        const int begin = e.*from;
        const int end = e.*to;
        if (end >= 0) {
            // An entry whose end lies before its beginning runs over the turn of the year or day:
            // 1101 to 228 holds both 1215 and 115.
            const bool within = begin <= end ? now >= begin && now <= end : now >= begin || now <= end;
            if (within)
                return k;
            // A closed entry that does not hold now must not serve as a fallback either.
            continue;
        }
        // The latest beginning that is not after now wins; among equal beginnings the first entry
        // does.
        if (begin <= now && (best < 0 || begin > entries[best].*from))
            best = k;
        if (latest < 0 || begin > entries[latest].*from)
            latest = k;
    }
    // With open entries from 301 and 1101, day 115 comes before both, so the one from 1101 still
    // holds.
    return best >= 0 ? best : latest;
}

} // namespace

// Picks the day's schedule by rank, a holiday before a weekend day before the season, and then the
// segment by the time of day. Tariff 0 is the answer wherever the calendar gives none.
int SimTouTariff(const TSimTouCalendar& calendar, const QDateTime& clock)
{
    if (!calendar.On)
        return 0;
    // Month and day as one number that sorts by date: March 9 is 309.
    const int day = 100 * clock.date().month() + clock.date().day();
    int schedule = -1;
    for (const auto& holiday : calendar.Holidays)
        if (holiday.Day == day) {
            schedule = holiday.Schedule;
            break;
        }
    // Qt counts Monday as 1 and Sunday as 7, so the remainder puts Sunday at bit 0 and Saturday at
    // bit 6.
    if (schedule < 0 && (calendar.WeekendDays & (1 << (clock.date().dayOfWeek() % 7))) != 0)
        schedule = calendar.WeekendSchedule;
    if (schedule < 0) {
        using TSeason = TSimTouCalendar::TSeason;
        const int season = EntryInForce(calendar.Seasons, day, &TSeason::From, &TSeason::To);
        if (season < 0)
            return 0;
        schedule = calendar.Seasons[season].Schedule;
    }
    const auto it = calendar.Schedules.find(schedule);
    if (it == calendar.Schedules.end())
        return 0;
    using TSegment = TSimTouCalendar::TSegment;
    const int segment
        = EntryInForce(it->second, clock.time().msecsSinceStartOfDay() / 1000, &TSegment::From, &TSegment::To);
    if (segment < 0)
        return 0;
    const int tariff = it->second[segment].Tariff;
    return tariff >= 0 && tariff <= 3 ? tariff : 0;
}

// Reads the calendar from the registers on each call and keeps nothing, so a changed register
// counts at the next call. Counts and schedule numbers are clamped, which keeps odd contents from
// leading outside the tables.
TSimTouCalendar SimGridCalendar(const MeterSim& sim, int unit, const TSimGridLayout& layout)
{
    TSimTouCalendar c;
    c.On = sim.Holding(unit, layout.Enable) != 0;
    const auto entry = [&](int at) { return sim.Words(unit, SimBank::Holding, at, 3); };
    const int seasons = std::clamp<int>(sim.Holding(unit, layout.SeasonCount), 1, layout.MaxSeasons);
    for (int k = 0; k < seasons; ++k) {
        const QVector<std::uint16_t> e = entry(layout.Seasons + 3 * k);
        // The end of -1 marks an open entry, which lasts until the next season begins.
        c.Seasons.push_back({ 100 * e[0] + e[1], -1, std::clamp<int>(e[2], 1, layout.MaxSchedules) });
    }
    const int segments = std::clamp<int>(sim.Holding(unit, layout.SegmentCount), 1, 14);
    for (int s = 1; s <= layout.MaxSchedules; ++s)
        for (int k = 0; k < segments; ++k) {
            // A schedule takes 42 registers, 14 segments of three, however many are in use. The
            // third segment of schedule 2 is at offset 42 + 6 = 48.
            const QVector<std::uint16_t> e = entry(layout.Schedules + 42 * (s - 1) + 3 * k);
            // Tariffs 1 to 4; another number names none, and Sharp takes the energy then.
            c.Schedules[s].push_back({ 3600 * e[0] + 60 * e[1], -1, e[2] >= 1 && e[2] <= 4 ? e[2] - 1 : 0 });
        }
    const int holidays = std::clamp<int>(sim.Holding(unit, layout.HolidayCount), 0, 30);
    for (int k = 0; k < holidays; ++k) {
        const QVector<std::uint16_t> e = entry(layout.Holidays + 3 * k);
        c.Holidays.push_back({ 100 * e[0] + e[1], std::clamp<int>(e[2], 1, layout.MaxSchedules) });
    }
    if (layout.WeekdayBits >= 0) {
        // The register marks the working days, so its inverse gives the weekend: 0x3E, Monday to
        // Friday, becomes 0x41, Sunday and Saturday.
        c.WeekendDays = ~sim.Holding(unit, layout.WeekdayBits) & 0x7F;
        c.WeekendSchedule = std::clamp<int>(sim.Holding(unit, layout.WeekendSchedule), 1, layout.MaxSchedules);
    }
    return c;
}

TSimGridLayout SimQuorvaGridLayout(int general)
{
    // General block: 0 seasons, 2 segments per schedule, 6 holidays, 7 TOU on; seasons from 0x20,
    // schedules from 0x44, holidays from 0x290. What the weekend word means is not known here:
    // weekends keep the season's schedule.
    TSimGridLayout g {};
    g.Seasons = general + 0x20;
    g.SeasonCount = general;
    g.MaxSeasons = 12;
    // The tables follow each other without a gap: 12 seasons of 3 registers fill 0x20 to 0x43, and
    // 14 schedules of 42 fill 0x44 to 0x28F.
    g.Schedules = general + 0x44;
    g.SegmentCount = general + 2;
    g.MaxSchedules = 14;
    g.Holidays = general + 0x290;
    g.HolidayCount = general + 6;
    g.Enable = general + 7;
    return g;
}

int SimCalendarTariff(const MeterSim& sim, int unit, int general, const QDateTime& clock)
{
    return SimTouTariff(SimGridCalendar(sim, unit, SimQuorvaGridLayout(general)), clock);
}

std::array<std::int64_t, 5> SimTariffSplit(const std::array<std::int64_t, 5>& reference, double share)
{
    // Each tariff rounded on its own: a rounding that moves with the whole would take a count back
    // from a tariff that is not counting.
    std::array<std::int64_t, 5> counts {};
    for (int t = 0; t < 4; ++t)
        counts[t] = std::llround(static_cast<double>(reference[t]) * share);
    // Summed from the rounded parts, so that the total agrees with them even where rounding the
    // whole would give another number.
    counts[4] = counts[0] + counts[1] + counts[2] + counts[3];
    return counts;
}

// Keeps a demand maximum for one tariff, or for all of them together when `tariff` is 4. A tariff
// not in force is left alone, except that the first measurement starts its record at 0.
void SimKeepTariffDemand(MeterSim& sim, int unit, int address, const TSimMeasurement& m, int tariff, double demand,
    bool isSigned, const TSimExtremeForm& form)
{
    if (tariff == 4 || tariff == m.Tariff)
        SimKeepExtreme(sim, unit, address, m, demand, true, isSigned, form);
    else if (m.First)
        SimKeepExtreme(sim, unit, address, m, 0, true, isSigned, form);
}

// One second before the month begins: any time in March 2024 gives February 29 23:59:59, and
// January gives December 31 of the year before.
QDateTime SimPriorMonthEnd(const QDateTime& clock)
{
    const QDate d = clock.date();
    return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0)).addSecs(-1);
}

QDateTime SimPriorMonthTime(const QDateTime& clock, int minutes)
{
    const QDateTime end = SimPriorMonthEnd(clock);
    // Counts from 00:00 three days before the month's end. The remainder stays below 4000 minutes,
    // less than the 4320 of three days, so the time cannot pass the end of the month.
    return end.addSecs(1).addDays(-3).addSecs(60 * ((minutes % 4000 + 4000) % 4000));
}
