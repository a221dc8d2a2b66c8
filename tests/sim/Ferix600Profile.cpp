/*
 * Plays a Ferix 600 meter by filling a unit's registers, coils and inputs in the simulator. A
 * model text becomes a profile, and ApplyTo writes that profile in the layout of its group, 620 or
 * 640, which differ in block sizes and register addresses. Live measurements later overwrite only
 * the readings and energies. They find the layout from the identification text in the unit, so the
 * profile has to be applied first.
 */
#include "Ferix600Profile.h"

#include "MeterSim.h"
#include "SimLive.h"

#include <cstring>

namespace {

// High word first. The cast to unsigned keeps the bit pattern of negative values and makes the
// shift well defined: 1234567 is 0x0012D687 and gives 0x0012, 0xD687.
QVector<std::uint16_t> Long(std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    return { static_cast<std::uint16_t>(v >> 16), static_cast<std::uint16_t>(v & 0xFFFF) };
}

// Two fields per word, the first in the high byte: 2024-03-01 10:20:30 gives 0x1803, 0x010A,
// 0x141E. Years count from 2000, so earlier ones don't fit.
QVector<std::uint16_t> Packed(int year, int month, int day, int hour, int minute, int second)
{
    return { static_cast<std::uint16_t>((year - 2000) << 8 | month), static_cast<std::uint16_t>(day << 8 | hour),
        static_cast<std::uint16_t>(minute << 8 | second) };
}

} // namespace

QString TFerix600Profile::IdentificationText() const
{
    static const char* const Codes620[3] = { "GA", "GB", "GC" };
    QString code;
    // Both branches give four characters, so with two versions of four and a date of six the text
    // is 18 characters long, which fills the 9 registers ApplyTo reserves. The clamp keeps the
    // table index within 0 to 2 for any other Model below 641.
    if (Group640())
        code = QStringLiteral("HF-") + QString::number(Model - 640);
    else
        code = QLatin1String(Codes620[qBound(0, Model - 621, 2)]) + QStringLiteral("-0");
    // Cut or padded to four characters, so that a short or long firmware text doesn't shift the
    // date behind it.
    return code + QStringLiteral("1.00") + Firmware.left(4).leftJustified(4, QLatin1Char(' '))
        + QStringLiteral("240315");
}

void TFerix600Profile::ApplyTo(MeterSim& sim, int unit) const
{
    sim.AddUnit(unit);
    const bool g640 = Group640();
    sim.SetText(unit, 0xF000, IdentificationText(), 9);
    sim.SetText(unit, 0xF040, QStringLiteral("FX6-%1-000123").arg(Model), 16);
    // F200: analog-output type, current input code, and from 2.01 of the 640 group the option word.
    QVector<std::uint16_t> f200(10, 0);
    f200[0] = AoTypeCode;
    f200[1] = 1;
    f200[g640 ? 6 : 5] = CurrentInputCode;
    // The firmware is compared as text: "2.20" and "2.01" pass, "1.10" doesn't. A 620 meter
    // reports 0 here whatever its LoggingOption says.
    f200[9] = g640 && Firmware >= QLatin1String("2.01") && LoggingOption ? 1 : 0;
    sim.SetHolding(unit, 0xF200, f200);
    sim.SetHolding(unit, 0xF20A, AiHardwareType);

    // Indexes are offsets from 0x0100, so general[1] is register 0x0101, the one the write hook
    // below watches. The 620 block ends at 0x0114, right before the energy at 0x0115.
    QVector<std::uint16_t> general(g640 ? 34 : 21, 0);
    general[0] = Password;
    general[1] = static_cast<std::uint16_t>(unit); // the meter answers where it is
    general[2] = Baudrate;
    if (g640) {
        general[3] = 3; // None 1
        general[4] = 500; // rated current
        general[5] = 75;
        general[7] = 1000; // rated voltage
        general[9] = 1;
        general[11] = 10;
        general[13] = 90;
        general[19] = 2; // relay 1: alarm
        general[20] = 500;
        general[21] = 1;
        general[22] = 1;
        general[23] = 5;
        const QVector<std::uint16_t> setpoint { 0x4348, 0x0000 }; // 200.0
        general[24] = setpoint[0];
        general[25] = setpoint[1];
        general[27] = 500;
        general[33] = 3;
    } else {
        general[3] = 100; // Imax
        general[4] = 75; // Umax
        general[6] = 500;
        general[8] = 500;
        general[10] = 60;
        general[11] = 1; // alarm on voltage
        general[13] = 5;
        // The setpoint and both limits are floats of two words. Their low words at 16, 18 and 20
        // stay 0 from the initial fill, which is why the block needs 21 entries.
        general[15] = 0x4348; // 200.0
        general[17] = 0x0000; // low limit 0.0
        general[19] = 0x43C8; // high limit 400.0
    }
    sim.SetHolding(unit, 0x0100, general);
    if (!g640) {
        sim.SetHolding(unit, 0x0115, Long(1234567)); // energy, hundredths of kWh
        sim.SetHolding(unit, 0x0117, { 1000, 5 });
    } else {
        sim.SetHolding(unit, 0x0125, DiTypes);
        sim.SetHolding(unit, 0x012A, { 1, 80, 1000, 0, 80, 1000 });
        sim.SetHolding(unit, 0x0130, 0);
    }

    // Readings.
    sim.SetFloat(unit, 0x0200, Voltage);
    sim.SetFloat(unit, 0x0202, Current);
    if (g640) {
        sim.SetFloat(unit, 0x0204, Power);
        sim.SetFloat(unit, 0x0206, 12.5f); // AO 1
        sim.SetFloat(unit, 0x0208, 2.5f); // AO 2
        sim.SetLong(unit, 0x020A, 4321); // DI 1 counter
        sim.SetLong(unit, 0x020C, 17);
        sim.SetFloat(unit, 0x020E, 7.25f); // AI 1
        sim.SetFloat(unit, 0x0210, 13.5f);
        // Two groups of four, energy and then charge, where the third value is the sum of the
        // first two and the fourth their difference: 123456 + 2345 = 125801 and 123456 - 2345 =
        // 121111. Keep that relation when changing a number.
        const std::int32_t energy[8] = { 123456, 2345, 125801, 121111, 98765, 432, 99197, 98333 };
        for (int k = 0; k < 8; ++k)
            sim.SetHolding(unit, 0x0300 + 2 * k, Long(energy[k]));
        QVector<std::uint16_t> max;
        QVector<std::uint16_t> min;
        const float maxima[3] = { 250.5f, 9.875f, 2.2f };
        const float minima[3] = { 210.25f, 0.5f, 0.1f };
        // Each record takes five registers, a float in two words and its packed time in three, so
        // the second maximum starts at 0x0405. The day moves with k to make the records
        // distinguishable.
        for (int k = 0; k < 3; ++k) {
            const auto bits = [](float f) {
                std::uint32_t u = 0;
                // Copies the float's bits without breaking aliasing rules; 250.5 becomes 0x437A,
                // 0x8000.
                std::memcpy(&u, &f, 4);
                return QVector<std::uint16_t> { static_cast<std::uint16_t>(u >> 16), static_cast<std::uint16_t>(u) };
            };
            max += bits(maxima[k]) + Packed(2024, 3, 1 + k, 10, 20, 30);
            min += bits(minima[k]) + Packed(2024, 2, 1 + k, 1, 2, 3);
        }
        sim.SetHolding(unit, 0x0400, max);
        sim.SetHolding(unit, 0x0460, min);
        sim.SetHolding(unit, 0x0284, { 2024, 3, 15, 12, 30, 45 });
        // Words not set below, 15 to 36, stay at 0xFFFF.
        QVector<std::uint16_t> log(37, 0xFFFF);
        log[0] = 1;
        log[1] = 1;
        log[2] = 15;
        const QVector<std::uint16_t> start = Packed(2024, 3, 5, 10, 30, 0);
        const QVector<std::uint16_t> end = Packed(2025, 3, 5, 10, 30, 0);
        for (int k = 0; k < 3; ++k) {
            log[3 + k] = start[k];
            log[6 + k] = end[k];
        }
        log[9] = 0x0800;
        log[10] = 4;
        log[11] = 0x0200;
        log[12] = 0x0201;
        log[13] = 0x0300;
        log[14] = 0x0301;
        sim.SetHolding(unit, 0x0500, log);
        sim.SetHolding(unit, 0x0700, QVector<std::uint16_t>(16, 0));
    } else {
        sim.SetFloat(unit, 0x0204, 3.2f); // analog output
        sim.SetFloat(unit, 0x0206, Power);
    }
    // Two values in four registers, 0x0280 to 0x0283, which end just before the 640 group's clock
    // at 0x0284.
    sim.SetHolding(unit, 0x0280, Long(12345) + Long(6789));

    for (int k = 0; k < 2; ++k)
        sim.SetCoil(unit, k, k == 0);
    for (int k = 0; k < (g640 ? 2 : 4); ++k)
        sim.SetDiscrete(unit, k, k == 1);

    // An acknowledged General write with a new address moves the meter there.
    sim.AddWriteHook(SimBank::Holding, 0x0101, 1, [&sim](const SimWrite& write) {
        // Block writes count as well: one that starts at 0x0100 with two values has the address at
        // index 1. The range check has to come before the lookup, or the index could fall outside
        // Values.
        if (write.Start > 0x0101 || write.Start + write.Values.size() <= 0x0101)
            return;
        const int address = write.Values[0x0101 - write.Start];
        // Only the Modbus unit addresses 1 to 247 are accepted, and a General write that repeats
        // the current address moves nothing. Using write.Unit instead of the captured number keeps
        // this working after a move.
        if (address != write.Unit && address >= 1 && address <= 247)
            sim.MoveUnit(write.Unit, address);
    });
}

// "641:2.01:L" splits into model, firmware and option. The parts are judged separately, so an
// unknown model keeps 643 but still takes a firmware given with it.
TFerix600Profile TFerix600Profile::FromModelText(const QString& model)
{
    TFerix600Profile profile;
    QString name = model.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString firmware = model.section(QLatin1Char(':'), 1, 1).trimmed();
    const QString option = model.section(QLatin1Char(':'), 2, 2).trimmed();
    if (name.startsWith(QLatin1String("Ferix"), Qt::CaseInsensitive))
        name = name.mid(5).trimmed();
    bool ok = false;
    const int number = name.toInt(&ok);
    if (ok && ((number >= 621 && number <= 623) || (number >= 641 && number <= 643)))
        profile.Model = number;
    // A given firmware switches the option off unless "L" follows, so "641:2.01" has none. Without
    // a firmware the third part is ignored and the group's defaults apply.
    if (!firmware.isEmpty()) {
        profile.Firmware = firmware;
        profile.LoggingOption = option.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0;
    } else if (!profile.Group640()) {
        profile.Firmware = QStringLiteral("1.10");
        profile.LoggingOption = false;
    }
    return profile;
}

void FillFerix600Profile(MeterSim& sim, int unit, const QString& model)
{
    TFerix600Profile::FromModelText(model).ApplyTo(sim, unit);
}

void WriteFerix600Live(MeterSim& sim, int unit, const TSimMeasurement& m)
{
    // One register holds two characters, enough to tell "HF" from the 620 codes. Any other text
    // selects the 620 layout.
    const bool g640 = sim.Text(unit, 0xF000, 1).startsWith(QLatin1String("HF"));
    const double kw = m.V[0] * m.I[0] / 1000.0;
    sim.SetFloat(unit, 0x0200, static_cast<float>(m.V[0]));
    sim.SetFloat(unit, 0x0202, static_cast<float>(m.I[0]));
    sim.SetFloat(unit, g640 ? 0x0204 : 0x0206, static_cast<float>(kw));
    // Truncates, so 12.345 kWh is stored as 1234. Going through the signed type keeps negative
    // values defined; the product has to fit in 32 signed bits.
    const auto hundredths = [](double v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 100.0)); };
    if (!g640) {
        sim.SetLong(unit, 0x0115, hundredths(m.ImportKWh));
        return;
    }
    // 23 kWh make 100 Ah, stored as 10000.
    const double charge = m.ImportKWh * 1000.0 / 230.0; // Ah at the nominal voltage
    sim.SetLong(unit, 0x0300, hundredths(m.ImportKWh));
    // With the second value at 0, sum and difference both equal the first, as in the four
    // registers of charge below.
    sim.SetLong(unit, 0x0302, 0);
    sim.SetLong(unit, 0x0304, hundredths(m.ImportKWh));
    sim.SetLong(unit, 0x0306, hundredths(m.ImportKWh));
    sim.SetLong(unit, 0x0308, hundredths(charge));
    sim.SetLong(unit, 0x030A, 0);
    sim.SetLong(unit, 0x030C, hundredths(charge));
    sim.SetLong(unit, 0x030E, hundredths(charge));
}
