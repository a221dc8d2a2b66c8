#include "Ombrel850Profile.h"

#include "MeterSim.h"
#include "SimLive.h"

#include <QDateTime>

#include <bit>
#include <cmath>
#include <tuple>

namespace {

// How the load of a phase spreads over the six channels on it (the rest is unmetered).
constexpr double ChannelShare[6] = { 0.26, 0.19, 0.15, 0.12, 0.09, 0.05 };
constexpr float LoadInductive = 2.0f;

// What one current channel (CH101-CH118) measures: channel c sits on phase (c - 1) mod 3.
struct TChannel {
    int Phase = 0;
    double Share = 0;
    double I = 0;
    double P = 0; // kW
    double Q = 0;
    double S = 0;
    double Pf = 0;
};

TChannel Channel(const TSimMeasurement& m, int c)
{
    TChannel ch;
    ch.Phase = (c - 1) % 3;
    ch.Share = ChannelShare[(c - 1) / 3];
    ch.I = m.I[ch.Phase] * ch.Share;
    ch.P = m.P[ch.Phase] * ch.Share / 1000;
    ch.Q = m.Q[ch.Phase] * ch.Share / 1000;
    ch.S = m.S[ch.Phase] * ch.Share / 1000;
    ch.Pf = m.Pf[ch.Phase];
    return ch;
}

// The phase A, B and C channels of three-phase user n (1-6), by the meter's channel grouping:
// the 8-input models group channels by phase, the 18-input model keeps a user's three together.
std::array<int, 3> UserChannels(bool byPhase, int n)
{
    if (!byPhase)
        return { 3 * n - 2, 3 * n - 1, 3 * n };
    return n <= 3 ? std::array<int, 3> { n, n + 3, n + 6 } : std::array<int, 3> { n + 6, n + 9, n + 12 };
}

QVector<std::uint16_t> FloatWords(double value)
{
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(value));
    return { static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFF) };
}

QVector<std::uint16_t> LongWords(double value)
{
    const std::uint32_t raw = SimSignedLong(value);
    return { static_cast<std::uint16_t>(raw >> 16), static_cast<std::uint16_t>(raw & 0xFFFF) };
}

// A demand record: demand, predicted demand and maximum (floats), then the time stamp of the
// maximum packed into three words (year - 2000 and month, day and hour, minute and second). The
// maximum is the largest demand since the start, stamped by the meter's clock when reached.
void KeepDemandRecord(MeterSim& sim, int unit, int address, const TSimMeasurement& m, double demand, double predicted)
{
    constexpr TSimExtremeForm FloatThenStamp { TSimExtremeForm::Packed, false, true };
    sim.SetHolding(unit, address, FloatWords(demand) + FloatWords(predicted));
    SimKeepExtreme(sim, unit, address + 4, m, demand, true, true, FloatThenStamp);
}

// A TOU block: energy in tenths, then its split over the tariffs Sharp, Peak, Valley, Normal.
QVector<std::uint16_t> TouWords(const std::array<std::int64_t, 5>& counts)
{
    QVector<std::uint16_t> w = LongWords(static_cast<double>(counts[4]));
    for (int t = 0; t < 4; ++t)
        w += LongWords(static_cast<double>(counts[t]));
    return w;
}

void WriteRealTime(MeterSim& sim, int unit, const TSimMeasurement& m, const QVector<TChannel>& channels,
    const std::array<std::array<int, 3>, 6>& users)
{
    QVector<std::uint16_t> in;
    in += FloatWords(m.Frequency);
    for (int p = 0; p < 3; ++p)
        in += FloatWords(m.V[p]);
    in += FloatWords(m.VlnAverage);
    for (int p = 0; p < 3; ++p)
        in += FloatWords(m.Vll[p]);
    in += FloatWords(m.VllAverage);
    for (int p = 0; p < 3; ++p)
        in += FloatWords(m.I[p]);
    in += FloatWords(m.IAverage);
    in += FloatWords(m.PSum / 1000) + FloatWords(m.QSum / 1000) + FloatWords(m.SSum / 1000) + FloatWords(m.PfSum)
        + FloatWords(LoadInductive);
    for (const auto* quantity : { &m.P, &m.Q, &m.S })
        for (int p = 0; p < 3; ++p)
            in += FloatWords((*quantity)[p] / 1000);
    for (int p = 0; p < 3; ++p)
        in += FloatWords(m.Pf[p]);
    for (int p = 0; p < 3; ++p)
        in += FloatWords(LoadInductive);
    sim.SetHolding(unit, 0x2000, in);

    QVector<std::uint16_t> ch;
    for (const TChannel& c : channels)
        ch += FloatWords(c.I) + FloatWords(c.P) + FloatWords(c.Q) + FloatWords(c.S) + FloatWords(c.Pf)
            + FloatWords(LoadInductive);
    sim.SetHolding(unit, 0x2100, ch);

    QVector<std::uint16_t> totals;
    for (const auto& user : users) {
        double p = 0;
        double q = 0;
        double s = 0;
        for (int c : user) {
            p += channels[c - 1].P;
            q += channels[c - 1].Q;
            s += channels[c - 1].S;
        }
        totals += FloatWords(p) + FloatWords(q) + FloatWords(s) + FloatWords(s > 0 ? p / s : 1.0)
            + FloatWords(LoadInductive);
    }
    sim.SetHolding(unit, 0x21D8, totals);
}

void WriteDemand(MeterSim& sim, int unit, const TSimMeasurement& m, const QVector<TChannel>& channels,
    const std::array<std::array<int, 3>, 6>& users)
{
    // Demand and its prediction follow the power of now as the sliding window does: by the model's
    // demand and prediction shares.
    const double k = m.PSum > 0 ? m.DemandP / m.PSum : 1.0;
    const double kp = m.PSum > 0 ? m.PredictedP / m.PSum : 1.0;
    int at = 0x2D00;
    const auto record = [&](double demand, double predicted) {
        KeepDemandRecord(sim, unit, at, m, demand, predicted);
        at += 9;
    };
    record(m.DemandP / 1000, m.PredictedP / 1000);
    record(m.DemandQ / 1000, m.PredictedQ / 1000);
    record(m.DemandS / 1000, m.PredictedS / 1000);
    for (int p = 0; p < 3; ++p) {
        record(m.DemandI[p], m.PredictedI[p]);
        record(m.P[p] * k / 1000, m.P[p] * kp / 1000);
        record(m.Q[p] * k / 1000, m.Q[p] * kp / 1000);
        record(m.S[p] * k / 1000, m.S[p] * kp / 1000);
    }
    at = 0x2D87;
    for (const TChannel& x : channels) {
        record(x.I * k, x.I * kp);
        record(x.P * k, x.P * kp);
        record(x.Q * k, x.Q * kp);
        record(x.S * k, x.S * kp);
    }
    at = 0x300F;
    for (int n = 0; n < 6; ++n) {
        double p = 0;
        double q = 0;
        double s = 0;
        for (int c : users[n]) {
            p += channels[c - 1].P;
            q += channels[c - 1].Q;
            s += channels[c - 1].S;
        }
        record(p * k, p * kp);
        record(q * k, q * kp);
        record(s * k, s * kp);
    }
}

void WriteEnergy(MeterSim& sim, int unit, const TSimMeasurement& m, const QVector<TChannel>& channels,
    const std::array<std::array<int, 3>, 6>& users)
{
    // Per kind (active, reactive, apparent): the incoming phases and total, the 18 channels (their
    // share of their phase), the 6 three-phase users.
    const std::array<double, 3>* phase[3] = { &m.PhaseKWh, &m.PhaseKvarh, &m.PhaseKVAh };
    const double total[3] = { m.ImportKWh, m.ImportKvarh, m.KVAh };
    const int start[3] = { 0x2500, 0x2B00, 0x2B38 };
    for (int kind = 0; kind < 3; ++kind) {
        QVector<std::uint16_t> w;
        for (int p = 0; p < 3; ++p)
            w += LongWords((*phase[kind])[p] * 10);
        w += LongWords(total[kind] * 10);
        QVector<double> channelEnergy;
        for (const TChannel& c : channels) {
            channelEnergy.append((*phase[kind])[c.Phase] * c.Share);
            w += LongWords(channelEnergy.last() * 10);
        }
        for (const auto& user : users) {
            double sum = 0;
            for (int c : user)
                sum += channelEnergy[c - 1];
            w += LongWords(sum * 10);
        }
        // Energies go on from what the program presets or resets.
        sim.DeclareLiveCounters(unit, start[kind], static_cast<int>(w.size() / 2));
        sim.SetHolding(unit, start[kind], w);
    }

    // TOU energies of this month and of the prior month (which no longer moves) in tenths: the
    // supply's and each phase's by the tariff in force, each channel as its phase, each user the sum
    // of its channels; every split adds up to its own total.
    for (const auto& [start, fraction, growing] :
        { std::tuple { 0x2600, 0.04, true }, std::tuple { 0x2900, 0.07, false } }) {
        if (!growing && !m.First)
            continue;
        QVector<std::uint16_t> tou = TouWords(SimTariffCounts(m, 0, fraction, 10, growing));
        std::array<std::array<std::int64_t, 5>, 3> phase {};
        for (int p = 0; p < 3; ++p) {
            phase[p] = SimTariffCounts(m, 5 + p, fraction, 10, growing);
            tou += TouWords(phase[p]);
        }
        QVector<std::array<std::int64_t, 5>> channelCounts;
        for (const TChannel& c : channels) {
            channelCounts.append(SimTariffSplit(phase[c.Phase], c.Share));
            tou += TouWords(channelCounts.last());
        }
        // A user's energies are the sums of its channels'.
        for (const auto& user : users) {
            std::array<std::int64_t, 5> sum {};
            for (int c : user)
                for (int t = 0; t < 5; ++t)
                    sum[t] += channelCounts[c - 1][t];
            tou += TouWords(sum);
        }
        if (growing)
            sim.DeclareLiveCounters(unit, start, static_cast<int>(tou.size() / 2));
        sim.SetHolding(unit, start, tou);
    }
}

void WriteHarmonics(MeterSim& sim, int unit, const TSimMeasurement& m, const QVector<TChannel>& channels)
{
    QVector<std::uint16_t> in(108, 0);
    in[0] = SimWord(m.UnbalanceV * 1000);
    for (int p = 0; p < 3; ++p) {
        in[1 + p] = SimWord(m.ThdV[p] * 100);
        for (int k = 0; k < 30; ++k)
            in[5 + 30 * p + k] = SimWord(m.HarmonicV[p][k + 2] * 100);
        in[96 + 4 * p] = SimWord(m.OddThdV[p] * 100);
        in[97 + 4 * p] = SimWord(m.EvenThdV[p] * 100);
        in[98 + 4 * p] = 1414; // crest factor, thousandths
        in[99 + 4 * p] = SimWord(m.ThdV[p] * 0.5 * 100); // THFF
    }
    in[4] = SimWord((m.ThdV[0] + m.ThdV[1] + m.ThdV[2]) / 3 * 100);
    in[95] = SimWord(m.UnbalanceI * 1000);
    sim.SetHolding(unit, 0x3200, in);

    QVector<std::uint16_t> factors;
    QVector<std::uint16_t> spectra;
    for (const TChannel& c : channels) {
        // A smaller circuit distorts a little more than the whole supply.
        const double f = 1.0 + (1.0 - c.Share) * 0.3;
        factors += { SimWord(m.OddThdI[c.Phase] * f * 100), SimWord(m.EvenThdI[c.Phase] * f * 100),
            SimWord(10 + m.ThdI[c.Phase] * f) };
        spectra.append(SimWord(m.ThdI[c.Phase] * f * 100));
        for (int h = 2; h <= 31; ++h)
            spectra.append(SimWord(m.HarmonicI[c.Phase][h] * f * 100));
    }
    for (int n = 0; n < 6; ++n)
        spectra.append(SimWord(m.UnbalanceI * (1.2 + 0.1 * n) * 1000));
    sim.SetHolding(unit, 0x32A0, factors);
    sim.SetHolding(unit, 0x3300, spectra);
}

} // namespace

void WriteOmbrel850Live(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    // The 8-input models ("HC") group a user's channels by phase, the 18-input model ("HS") keeps
    // them together.
    const bool byPhase = !sim.Text(unit, 0xF000, 1).startsWith(QLatin1String("HS"));
    QVector<TChannel> channels;
    for (int c = 1; c <= 18; ++c)
        channels.append(Channel(m, c));
    std::array<std::array<int, 3>, 6> users {};
    for (int n = 1; n <= 6; ++n)
        users[n - 1] = UserChannels(byPhase, n);
    WriteRealTime(sim, unit, m, channels, users);
    WriteDemand(sim, unit, m, channels, users);
    WriteEnergy(sim, unit, m, channels, users);
    WriteHarmonics(sim, unit, m, channels);
    // The tariff in force by the calendar.
    sim.SetHolding(unit, 0x1092, static_cast<std::uint16_t>(sim.Holding(unit, 0x109D) != 0 ? m.Tariff + 1 : 0));
    // The meter's clock keeps time: year - 2000, month, day, hour, minute, second, day of the week.
    const QDateTime now = sim.DeviceClock(unit, m.Seconds);
    sim.SetHolding(unit, 0x1054,
        { SimWord(now.date().year() - 2000), SimWord(now.date().month()), SimWord(now.date().day()),
            SimWord(now.time().hour()), SimWord(now.time().minute()), SimWord(now.time().second()),
            SimWord(now.date().dayOfWeek() % 7) });
}

int Ombrel850Tariff(const MeterSim& sim, int unit, const QDateTime& clock)
{
    // Seasons from 0x10B0 (in use at 0x1093), eight schedules from 0x10DA (segments at 0x1095),
    // holidays from 0x122A (0x1099), a bit per weekday at 0x1097 (0 on a weekend day) with the
    // weekend schedule at 0x1098, TOU on at 0x109D.
    TSimGridLayout g {};
    g.Seasons = 0x10B0;
    g.SeasonCount = 0x1093;
    g.MaxSeasons = 14;
    g.Schedules = 0x10DA;
    g.SegmentCount = 0x1095;
    g.MaxSchedules = 8;
    g.Holidays = 0x122A;
    g.HolidayCount = 0x1099;
    g.Enable = 0x109D;
    g.WeekdayBits = 0x1097;
    g.WeekendSchedule = 0x1098;
    return SimTouTariff(SimGridCalendar(sim, unit, g), clock);
}
