#include "QuorvaProfile.h"

#include "MeterSim.h"
#include "SimLive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// The max and min blocks (rows 0-12, rows 13-16).
constexpr std::array<int, 2> QuorvaMaxBlocks { 0x0239, 0x0239 + 91 };
constexpr std::array<int, 2> QuorvaMinBlocks { 0x02B0, 0x02B0 + 91 };

constexpr int RegisterEnd = 0x0530;

void Put(QVector<std::uint16_t>& r, int address, std::initializer_list<int> words)
{
    for (int w : words)
        r[address++ - QuorvaFirstRegister] = static_cast<std::uint16_t>(w);
}

void PutLong(QVector<std::uint16_t>& r, int address, std::uint32_t value)
{
    Put(r, address, { static_cast<int>(value >> 16), static_cast<int>(value & 0xFFFF) });
}

} // namespace

QString TQuorvaProfile::IdentificationText() const
{
    return Firmware.left(4).leftJustified(4, QLatin1Char(' ')) + ModelCode.left(2).leftJustified(2, QLatin1Char(' '))
        + QLatin1Char('0') + Rating;
}

QVector<std::uint16_t> TQuorvaProfile::IdentificationWords() const
{
    QVector<std::uint16_t> words;
    for (QChar c : IdentificationText())
        words += static_cast<std::uint16_t>(c.unicode() & 0xFF);
    words += static_cast<std::uint16_t>(TemperatureTenths);
    return words;
}

QVector<std::uint16_t> TQuorvaProfile::Registers() const
{
    QVector<std::uint16_t> r(RegisterEnd - QuorvaFirstRegister, 0);
    // General block 0x0100 and the demand window.
    Put(r, 0x0100, { Password, Address, Baudrate, VoltageWiring, 0 });
    PutLong(r, 0x0105, Pt1);
    Put(r, 0x0107, { Pt2, Ct1, 0, 1, 3, 4, 1000, 0, 100, 0, 100, 5 }); // pulse width 4 x 20 ms
    Put(r, 0x0113, { 15 });
    // Real-time block 0x0130: frequency, voltages, currents, In, powers, power factors,
    // unbalances, load type 'L', demands.
    Put(r, 0x0130,
        { 5000, 2305, 2310, 2298, 2304, 3992, 4001, 3985, 3993, 4950, 5010, 4990, 4983, 120, 1050, 1070, 1040, 3160,
            320, 330, 310, 960, 1100, 1120, 1090, 3310, 955, 956, 954, 955, 12, 25, 'L', 3100, 950, 3300 });
    // Energy block 0x0156: eight 32-bit values in 0.1 kWh / kvarh.
    const std::uint32_t energies[8] = { 12345, 678, 2345, 90, 13023, 11667, 2435, 2255 };
    for (int k = 0; k < 8; ++k)
        PutLong(r, 0x0156 + 2 * k, energies[k]);
    // THD totals 0x0168, then the voltage (0x0170, 3 x 34) and current (0x01D6, 3 x 33) harmonics.
    Put(r, 0x0168, { 215, 220, 225, 220, 512, 498, 505, 505 });
    for (int phase = 0; phase < 3; ++phase) {
        for (int h = 0; h < 30; ++h) {
            r[0x0170 + 34 * phase + h - QuorvaFirstRegister] = static_cast<std::uint16_t>(h % 2 ? 150 / (h + 1) : 0);
            r[0x01D6 + 33 * phase + h - QuorvaFirstRegister] = static_cast<std::uint16_t>(h % 2 ? 400 / (h + 1) : 0);
        }
        Put(r, 0x0170 + 34 * phase + 30, { 200, 30, 1414, 101 });
        Put(r, 0x01D6 + 33 * phase + 30, { 480, 60, 15 });
    }
    // Maxima 0x0239 and minima 0x02B0: 17 rows of a value and a time stamp.
    for (int row = 0; row < 17; ++row) {
        Put(r, 0x0239 + 7 * row, { 2400 + row, 2024, 3, 9, 10, 20, row });
        Put(r, 0x02B0 + 7 * row, { 2200 + row, 2024, 3, 8, 4, 5, row });
    }
    // Clock 0x032A, then the alarm settings 0x0330: rule 1 on Volts AN above 250.0 V to DO1.
    Put(r, 0x032A, { 2024, 3, 9, 13, 45, 7 });
    Put(r, 0x0330, { 0x0001, 2, 0x0001, 0, 1, 1, 2500 });
    // Alarm log 0x0354: record 1 "Out" on Volts AN, record 2 "In" on I A.
    Put(r, 0x0354, { 2, 1, 2512, 2024, 3, 9, 12, 0, 1, 0x8009, 5200, 2024, 3, 9, 12, 5, 30 });
    // Phase angles 0x039D: V BN, V CN, I A, I B, I C against V AN; V BC, I A, I C against V AB.
    Put(r, 0x039D, { 1200, 2400, 150, 1350, 2550, 1200, 450, 2850 });
    // Identification 0x0510, default frequency 0x052D.
    const QVector<std::uint16_t> id = IdentificationWords();
    for (int k = 0; k < id.size(); ++k)
        r[0x0510 + k - QuorvaFirstRegister] = id[k];
    Put(r, 0x052D, { 0, 0, 0 });
    return r;
}

void TQuorvaProfile::ApplyTo(MeterSim& sim, int unit) const
{
    sim.AddUnit(unit);
    sim.SetHolding(unit, QuorvaFirstRegister, Registers());
    for (int k = 0; k < 2; ++k)
        sim.SetCoil(unit, k, false);
    for (int k = 0; k < 4; ++k)
        sim.SetDiscrete(unit, k, k == 0);
    // A new address moves the meter (after its acknowledgement from the old one).
    // Only this meter moves, wherever it has moved to before.
    auto at = std::make_shared<int>(unit);
    sim.AddWriteHook(SimBank::Holding, 0x0101, 1, [&sim, at](const SimWrite& write) {
        const int index = 0x0101 - write.Start;
        if (write.Unit != *at || index < 0 || index >= write.Values.size())
            return;
        const int to = write.Values[index];
        if (to >= 1 && to <= 247 && to != write.Unit && sim.MoveUnit(write.Unit, to))
            *at = to;
    });
    // A clock written runs on from there.
    SimAcceptClockWrites(sim, 0x032A, false, [at](const MeterSim&, int u) { return u == *at; });
    // 10 at 0x0114 resets the maxima and minima; the next measurement restarts them.
    sim.AddWriteHook(SimBank::Holding, 0x0114, 1, [&sim, at](const SimWrite& write) {
        if (write.Unit != *at || sim.Holding(write.Unit, 0x0114) != 10)
            return;
        SimResetMaxMinRows(sim, write.Unit, QuorvaMaxBlocks, true, 17);
        SimResetMaxMinRows(sim, write.Unit, QuorvaMinBlocks, false, 17);
        sim.SetHolding(write.Unit, 0x0114, 0);
    });
}

TQuorvaProfile TQuorvaProfile::FromModelText(const QString& model)
{
    TQuorvaProfile profile;
    const QString name = model.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString rating = model.section(QLatin1Char(':'), 1, 1).trimmed();
    static const char* const Names[][2]
        = { { "Quorva-S-G", "AC" }, { "Quorva-S", "AA" }, { "Quorva-G", "AD" }, { "Quorva", "AB" } };
    bool found = false;
    for (const auto& row : Names)
        if (name.compare(QLatin1String(row[0]), Qt::CaseInsensitive) == 0) {
            profile.ModelCode = QString::fromLatin1(row[1]);
            found = true;
            break;
        }
    if (!found && name.size() == 2)
        profile.ModelCode = name.toUpper();
    if (rating.compare(QLatin1String("1A"), Qt::CaseInsensitive) == 0)
        profile.Rating = QLatin1Char('2');
    return profile;
}

void FillQuorvaProfile(MeterSim& sim, int unit, const QString& model)
{
    TQuorvaProfile::FromModelText(model).ApplyTo(sim, unit);
}

void WriteQuorvaLive(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    const double pt2 = sim.Holding(unit, 0x0107);
    const double pt1 = static_cast<double>(sim.Long(unit, 0x0105));
    const double rating = (sim.Holding(unit, 0x0517) & 0xFF) == '2' ? 1.0 : 5.0;
    const double pt = pt1 > 0 && pt2 > 0 ? pt1 / pt2 : 1.0;
    // The load model's currents suit a large feeder: brought to the range of the meter's inputs.
    const double k = rating / 5 / 24;
    const auto current = [k](double amperes) { return SimWord(amperes * k * 1000); };
    const auto watts = [k, pt](double w) { return SimSignedWord(w * k / pt); };
    const auto voltAmperes = [k, pt](double va) { return SimWord(va * k / pt); };
    QVector<std::uint16_t> r(36, 0);
    r[0] = SimWord(m.Frequency * 100);
    for (int p = 0; p < 3; ++p) {
        r[1 + p] = SimWord(m.V[p] * 10 / pt);
        r[5 + p] = SimWord(m.Vll[p] * 10 / pt);
        r[9 + p] = current(m.I[p]);
        r[14 + p] = watts(m.P[p]);
        r[18 + p] = watts(m.Q[p]);
        r[22 + p] = voltAmperes(m.S[p]);
        r[26 + p] = SimSignedWord(m.Pf[p] * 1000);
    }
    r[4] = SimWord(m.VlnAverage * 10 / pt);
    r[8] = SimWord(m.VllAverage * 10 / pt);
    r[12] = current(m.IAverage);
    r[13] = current(m.In);
    r[17] = watts(m.PSum);
    r[21] = watts(m.QSum);
    r[25] = voltAmperes(m.SSum);
    r[29] = SimSignedWord(m.PfSum * 1000);
    r[30] = SimWord(m.UnbalanceV * 1000);
    r[31] = SimWord(m.UnbalanceI * 1000);
    r[32] = 'L';
    r[33] = watts(m.DemandP);
    r[34] = watts(m.DemandQ);
    r[35] = voltAmperes(m.DemandS);
    sim.SetHolding(unit, 0x0130, r);

    // The energies count the primary power the meter shows: its secondary power at the CT ratio
    // (CT1 over the rating).
    const double ct1 = sim.Holding(unit, 0x0108);
    const double primary = k * ct1 / rating;
    const double energies[8] = { m.ImportKWh, m.ExportKWh, m.ImportKvarh, m.ExportKvarh, m.ImportKWh + m.ExportKWh,
        std::max(0.0, m.ImportKWh - m.ExportKWh), m.ImportKvarh + m.ExportKvarh,
        std::max(0.0, m.ImportKvarh - m.ExportKvarh) };
    // Energies go on from what the program presets or resets.
    sim.DeclareLiveCounters(unit, 0x0156, 8);
    for (int k = 0; k < 8; ++k)
        sim.SetLong(unit, 0x0156 + 2 * k, SimLong(energies[k] * primary * 10));

    QVector<std::uint16_t> thd(8, 0);
    for (int p = 0; p < 3; ++p) {
        thd[p] = SimWord(m.ThdV[p] * 100);
        thd[4 + p] = SimWord(m.ThdI[p] * 100);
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
        i[32] = SimWord(10 + m.ThdI[p]); // K factor, tenths
        sim.SetHolding(unit, 0x0170 + 34 * p, v);
        sim.SetHolding(unit, 0x01D6 + 33 * p, i);
    }
    thd[3] = SimWord((m.ThdV[0] + m.ThdV[1] + m.ThdV[2]) / 3 * 100);
    thd[7] = SimWord((m.ThdI[0] + m.ThdI[1] + m.ThdI[2]) / 3 * 100);
    sim.SetHolding(unit, 0x0168, thd);

    // Phase angles: V BN, V CN, I A, I B, I C against V AN; V BC, I A, I C against V AB.
    QVector<std::uint16_t> angles(8, 0);
    angles[0] = SimAngleTenths(-m.VAngle[1]);
    angles[1] = SimAngleTenths(-m.VAngle[2]);
    for (int p = 0; p < 3; ++p)
        angles[2 + p] = SimAngleTenths(-m.IAngle[p]);
    angles[5] = SimAngleTenths(120);
    // V AB leads V AN by 30 degrees: a current lags it by 30 degrees more than its phase voltage.
    angles[6] = SimAngleTenths(30 - m.IAngle[0]);
    angles[7] = SimAngleTenths(30 - m.IAngle[2]);
    sim.SetHolding(unit, 0x039D, angles);

    // Max and min of the first 17 rows, with their time stamps; the alarm log: nine records of
    // parameter (bit 15: back in), value and time stamp after one leading word, newest first, the
    // meter's history when it was found: stored at the first measurement, it never changes.
    SimWriteMaxMinRows(sim, unit, m, pt, 1 / k, QuorvaMaxBlocks, true, 17);
    SimWriteMaxMinRows(sim, unit, m, pt, 1 / k, QuorvaMinBlocks, false, 17);
    sim.SetHolding(unit, 0x032A, SimStampWords(sim.DeviceClock(unit, m.Seconds)));
    if (!m.First)
        return;
    const std::uint16_t parameters[3] = { 1, 9, 0 };
    const std::uint16_t values[3]
        = { SimWord(m.V[0] * 1.09 * 10 / pt), current(m.I[0] * 1.15), SimWord(m.Frequency * 100.4) };
    // From the oldest record on, each channel goes out of limit and comes back in, in turn.
    std::array<bool, 3> out {};
    QVector<std::uint16_t> records;
    for (int n = 8; n >= 0; --n) {
        const int kind = n / 2 % 3;
        out[kind] = !out[kind];
        records = QVector<std::uint16_t> { static_cast<std::uint16_t>(parameters[kind] | (out[kind] ? 0 : 0x8000)),
            values[kind] }
            + SimStampWords(SimEventTime(1400 - 61 * n)) + records;
    }
    const QVector<std::uint16_t> alarms = QVector<std::uint16_t> { 0 } + records;
    sim.SetHolding(unit, 0x0354, alarms);
}
