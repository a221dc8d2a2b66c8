#include "QuorvaProfile.h"

#include "MeterSim.h"

#include <memory>

namespace {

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
