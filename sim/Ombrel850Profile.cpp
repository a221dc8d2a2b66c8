#include "Ombrel850Profile.h"

#include "MeterSim.h"
#include "Ombrel850LogSim.h"
#include "SimLive.h"
#include "SimProfiles.h"

#include <QVariant>

#include <utility>

namespace {

void PutText(QVector<std::uint16_t>& r, int address, const QString& text, int registers)
{
    const QByteArray bytes = text.toLatin1();
    for (int k = 0; k < registers; ++k) {
        const auto byte = [&bytes](int i) { return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0; };
        r[address + k] = static_cast<std::uint16_t>(byte(2 * k) << 8 | byte(2 * k + 1));
    }
}

bool IsOmbrel850Unit(const MeterSim& sim, int unit)
{
    return sim.Text(unit, 0xF000, 1).startsWith(QLatin1Char('H'));
}

void InstallWriteHooks(MeterSim& sim)
{
    if (sim.property("Ombrel850WriteHooks").toBool())
        return;
    sim.setProperty("Ombrel850WriteHooks", true);
    Ombrel850LogSim::InstallHooks(sim);
    // A clock written (year less 2000 first) runs on from there.
    SimAcceptClockWrites(sim, 0x1054, true, IsOmbrel850Unit);
    // 1 at 0x109E restores the TOU calendar to the factory's (the sample below), and the restore
    // register reads 0 again.
    sim.AddWriteHook(SimBank::Holding, 0x109E, 1, [&sim](const SimWrite& w) {
        if (!IsOmbrel850Unit(sim, w.Unit) || sim.Holding(w.Unit, 0x109E) != 1)
            return;
        const QVector<std::uint16_t> image = TOmbrel850Profile {}.HoldingRegisters(w.Unit);
        sim.SetHolding(w.Unit, 0x1090, image.mid(0x1090, 0x1284 - 0x1090));
        sim.SetHolding(w.Unit, 0x4000, image.mid(0x4000, 24));
    });
    // The port-1 address: the meter answers at its new address once it has acknowledged the write.
    sim.AddWriteHook(SimBank::Holding, 0x0800, 1, [&sim](const SimWrite& w) {
        if (!IsOmbrel850Unit(sim, w.Unit))
            return;
        const int address = sim.Holding(w.Unit, 0x0800);
        if (address >= 1 && address <= 247 && address != w.Unit)
            sim.MoveUnit(w.Unit, address);
    });
    // A bit written to 0x0838 (DI 1-16) or 0x0839 (DI 17-18) clears that DI's counter.
    sim.AddWriteHook(SimBank::Holding, 0x0838, 2, [&sim](const SimWrite& w) {
        if (!IsOmbrel850Unit(sim, w.Unit))
            return;
        for (int reg = 0x0838; reg <= 0x0839; ++reg) {
            const std::uint16_t bits = sim.Holding(w.Unit, reg);
            for (int bit = 0; bit < 16; ++bit)
                if (bits >> bit & 1)
                    sim.SetLong(w.Unit, 0x3A00 + 2 * ((reg - 0x0838) * 16 + bit), 0);
            sim.SetHolding(w.Unit, reg, 0);
        }
    });
    // 0x00AA at 0x08AD restores the users and CTs to the factory's: no users, "3LN", 5 A CTs.
    sim.AddWriteHook(SimBank::Holding, 0x08AD, 1, [&sim](const SimWrite& w) {
        if (!IsOmbrel850Unit(sim, w.Unit) || sim.Holding(w.Unit, 0x08AD) != 0x00AA)
            return;
        sim.SetHolding(w.Unit, 0x083F, QVector<std::uint16_t>(72, 0));
        sim.SetHolding(w.Unit, 0x0888, 1);
        sim.SetHolding(w.Unit, 0x0889, QVector<std::uint16_t>(18, 5));
    });
}

// Every span the family reads.
const std::pair<int, int> Spans[] = {
    { 0x00FF, 0x0100 }, // network module restart
    { 0x0100, 0x0300 }, // network module
    { 0x0800, 0x0900 }, // settings
    { 0x1000, 0x1600 }, // clock, alarms, TOU, data-log settings
    { 0x2000, 0x3F00 }, // readings, logs, data-log windows
    { 0x4000, 0x4500 }, // daylight saving, ten-year holidays
    { 0x7000, 0x7020 }, // device information (models 2-3)
    { 0xF000, 0xF200 }, // identification, device information
    { 0xFB00, 0xFC00 }, // holiday codes
};

} // namespace

TOmbrel850Profile TOmbrel850Profile::ForModel(int modelIndex, const QString& firmware)
{
    TOmbrel850Profile p;
    p.Letters = QString::fromLatin1(modelIndex >= 2 ? "HS" : "HC");
    p.Digit = QLatin1Char(modelIndex == 1 ? '2' : '1');
    if (!firmware.isEmpty())
        p.Firmware = firmware;
    return p;
}

TOmbrel850Profile TOmbrel850Profile::FromModelText(const QString& model)
{
    QString name = model.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString firmware = model.section(QLatin1Char(':'), 1, 1).trimmed();
    if (name.startsWith(QLatin1String("Ombrel"), Qt::CaseInsensitive))
        name = name.mid(6).trimmed();
    static const char* const Names[3] = { "851", "852", "861" };
    for (int m = 0; m < 3; ++m)
        if (name == QLatin1String(Names[m]))
            return ForModel(m, firmware);
    TOmbrel850Profile p = ForModel(1, firmware);
    if (name.size() >= 2)
        p.Letters = name.left(2).toUpper();
    if (name.size() >= 3)
        p.Digit = name.at(2);
    return p;
}

QString TOmbrel850Profile::IdentificationText() const
{
    return SimIdentificationText(Letters, Digit, Firmware);
}

QVector<std::uint16_t> TOmbrel850Profile::HoldingRegisters(int unit) const
{
    QVector<std::uint16_t> r(0x10000, 0);
    PutText(r, 0xF000, IdentificationText(), 9);
    for (int k = 0; k < 3; ++k)
        r[0xF060 + k] = Mac[static_cast<std::size_t>(k)];
    PutText(r, 0xF040, QStringLiteral("OM-000123"), 16);

    // General.
    r[0x0800] = static_cast<std::uint16_t>(unit);
    r[0x0803] = Baudrate;
    r[0x0804] = Baudrate;
    r[0x0805] = Password;
    r[0x0806] = 1000; // energy pulse constant
    r[0x0807] = 80; // pulse width, ms
    r[0x080B] = 15; // demand interval
    r[0x080C] = 1; // sub-interval
    if (EightInputs()) {
        r[0x080D] = 1; // DI synchronisation: DI1
    } else {
        r[0x0808] = 2; // port-2 address
        r[0x080D] = CtType;
        r[0x08B7] = 1; // DI synchronisation: DI1
    }
    r[0x0831] = 5; // backlight minutes
    r[0x0833] = 5; // auto-cycle show time
    r[0x0834] = PowerDecimals;
    r[0x0887] = 220; // rated voltage
    r[0x0888] = Phase3Wiring;
    for (int n = 0; n < 3; ++n) {
        const TUser& u = Users[static_cast<std::size_t>(n)];
        PutText(r, 0x083F + 4 * n, QString::fromLatin1(u.Name), 3);
        r[0x0842 + 4 * n] = static_cast<std::uint16_t>((u.Enabled ? 0x100 : 0) | u.Channel);
    }
    for (int n = 0; n < 18; ++n)
        r[0x0889 + n] = 100; // CT of each channel, A

    // Alarms.
    r[0x082B] = AlarmSwitch;
    r[0x082C] = AlarmEnables;
    for (int k = 0; k < 5; ++k)
        r[0x105B + k] = AlarmChannel1[static_cast<std::size_t>(k)];

    // DI settings, relays and events.
    if (EightInputs()) {
        r[0x080F] = static_cast<std::uint16_t>(DiTypes & 0xFF);
        for (int n = 0; n < 8; ++n) {
            r[0x0810 + n] = DiPulse;
            r[0x0818 + n] = DiUnitValue;
            r[0x0820 + n] = DiUnit;
        }
    } else {
        r[0x08B9] = static_cast<std::uint16_t>(DiTypes & 0xFFFF);
        r[0x08BA] = static_cast<std::uint16_t>(DiTypes >> 16 & 0x3);
        for (int n = 0; n < 18; ++n) {
            r[0x08BB + n] = DiPulse;
            r[0x08CD + n] = DiUnitValue;
            r[0x08DF + n] = DiUnit;
        }
    }
    r[0x0828] = RelayTypes;
    r[0x0829] = RelayModes;
    r[0x082A] = RelayPulseWidth;
    for (int k = 0; k < 4; ++k)
        r[0x082D + k] = Events[static_cast<std::size_t>(k)];

    // Network module.
    for (int k = 0; k < 13; ++k)
        r[0x0102 + k] = NetModule[static_cast<std::size_t>(k)];
    PutText(r, 0x0200, Description, 15);

    // TOU: one season from 01-01 on schedule 1, one segment from 00:00 on tariff 1, Saturday and
    // Sunday weekend days on schedule 1, one holiday (12-25 on schedule 1), TOU on, billing at the
    // end of the month; DST format 1 from the 2nd Sunday of March to the 1st of November.
    const std::uint16_t tou[15] = { 0, 0, 1, 1, 1, 1, 1, 0x3E, 1, 1, 0, 1, 0, 1, 0 };
    for (int k = 0; k < 15; ++k)
        r[0x1090 + k] = tou[k];
    const std::uint16_t season[3] = { 1, 1, 1 }, segment[3] = { 0, 0, 1 }, holiday[3] = { 12, 25, 1 };
    for (int k = 0; k < 3; ++k) {
        r[0x10B0 + k] = season[k];
        r[0x10DA + k] = segment[k];
        r[0x122A + k] = holiday[k];
    }
    const std::uint16_t dst[24] = { 1, 1, 3, 10, 2, 0, 60, 11, 3, 2, 0, 60, 3, 0, 2, 2, 0, 60, 11, 0, 1, 2, 0, 60 };
    for (int k = 0; k < 24; ++k)
        r[0x4000 + k] = dst[k];
    // Ten-year holidays from 2024 to 2025: Christmas on schedule 3 in 2024; the holiday-code row
    // 12/25/2024, code 3, schedule index 2.
    r[0x4100] = 1;
    r[0x4101] = 2024;
    r[0x4102] = 2025;
    r[0x4103] = 12;
    r[0x4104] = 25;
    r[0x4105] = 3;
    r[0x4103 + 90] = 2024;
    r[0x4103 + 91] = 1;
    r[0x415F + 90] = 2025;
    r[0xFB00] = 0x0C19;
    r[0xFB01] = 0x1803;
    r[0xFB64] = 2;
    return r;
}

void TOmbrel850Profile::ApplyTo(MeterSim& sim, int unit) const
{
    sim.AddUnit(unit);
    InstallWriteHooks(sim);
    const QVector<std::uint16_t> image = HoldingRegisters(unit);
    for (const auto& [first, end] : Spans)
        sim.SetHolding(unit, first, image.mid(first, end - first));
    Ombrel850LogSim::ApplyDataLogDefaults(sim, unit);
    const int relays = EightInputs() ? 4 : 2;
    const int inputs = EightInputs() ? 8 : 18;
    for (int k = 0; k < relays; ++k)
        sim.SetCoil(unit, k, false);
    for (int k = 0; k < inputs; ++k)
        sim.SetDiscrete(unit, k, false);
    // DI counters and readings.
    const int readings = EightInputs() ? 0x3A10 : 0x3A24;
    for (int n = 1; n <= inputs; ++n) {
        const std::int32_t count = n * DiCountStep;
        sim.SetLong(unit, 0x3A00 + 2 * (n - 1), static_cast<std::uint32_t>(count));
        const double perUnit = DiUnitValue / 100.0 / (DiPulse ? DiPulse : 1);
        sim.SetFloat(unit, readings + 2 * (n - 1), static_cast<float>(count * perUnit));
    }
    if (Readings)
        PutReadings(sim, unit);
    // The network module answers its MAC read at 254.
    if (!sim.HasUnit(254))
        sim.SetAlias(254, unit);
}

void TOmbrel850Profile::PutReadings(MeterSim& sim, int unit)
{
    // Incoming real-time: frequency, voltages, currents, powers, power factors.
    sim.SetFloat(unit, 0x2000, 50.0f);
    for (int k = 0; k < 8; ++k)
        sim.SetFloat(unit, 0x2002 + 2 * k, 230.0f + k / 10.0f);
    for (int k = 0; k < 4; ++k)
        sim.SetFloat(unit, 0x2012 + 2 * k, 5.0f + k);
    sim.SetFloat(unit, 0x201A, 3.0f);
    sim.SetFloat(unit, 0x201C, 0.3f);
    sim.SetFloat(unit, 0x201E, 3.5f);
    sim.SetFloat(unit, 0x2020, 0.95f);
    for (int k = 0; k < 3; ++k) {
        sim.SetFloat(unit, 0x2024 + 2 * k, 1.0f + k / 10.0f);
        sim.SetFloat(unit, 0x202A + 2 * k, 0.1f + k / 100.0f);
        sim.SetFloat(unit, 0x2030 + 2 * k, 1.2f + k / 10.0f);
        sim.SetFloat(unit, 0x2036 + 2 * k, 0.9f);
    }
    // Incoming demand: 15 quantities of 9 registers, the demand at +0 and the prediction at +2.
    for (int q = 0; q < 15; ++q) {
        sim.SetFloat(unit, 0x2D00 + 9 * q, 20.0f + q);
        sim.SetFloat(unit, 0x2D00 + 9 * q + 2, 40.0f + q);
    }
    // Incoming energies in tenths, and the TOU energies of the supply.
    for (int k = 0; k < 4; ++k) {
        sim.SetLong(unit, 0x2500 + 2 * k, static_cast<std::uint32_t>(10000 + k));
        sim.SetLong(unit, 0x2B00 + 2 * k, static_cast<std::uint32_t>(20000 + k));
        sim.SetLong(unit, 0x2B38 + 2 * k, static_cast<std::uint32_t>(30000 + k));
    }
    for (int k = 0; k < 20; ++k)
        sim.SetLong(unit, 0x2600 + 2 * k, static_cast<std::uint32_t>(5000 + k));
    // Channels 1-18.
    for (int c = 1; c <= 18; ++c) {
        const int rt = 0x2100 + 12 * (c - 1);
        sim.SetFloat(unit, rt, c + 0.5f);
        sim.SetFloat(unit, rt + 2, static_cast<float>(c));
        sim.SetFloat(unit, rt + 4, c / 10.0f);
        sim.SetFloat(unit, rt + 6, c + 0.25f);
        sim.SetFloat(unit, rt + 8, 0.9f);
        const int dm = 0x2D87 + 36 * (c - 1);
        for (int q = 0; q < 4; ++q) {
            sim.SetFloat(unit, dm + 9 * q, 10.0f * c + q / 10.0f);
            sim.SetFloat(unit, dm + 9 * q + 2, 10.0f * c + 1 + q / 10.0f);
        }
        sim.SetLong(unit, 0x2508 + 2 * (c - 1), static_cast<std::uint32_t>(1000 * c));
        sim.SetLong(unit, 0x2B08 + 2 * (c - 1), static_cast<std::uint32_t>(1000 * c + 1));
        sim.SetLong(unit, 0x2B40 + 2 * (c - 1), static_cast<std::uint32_t>(1000 * c + 2));
        for (int t = 0; t < 5; ++t)
            sim.SetLong(unit, 0x2628 + 10 * (c - 1) + 2 * t, static_cast<std::uint32_t>(1000 * c + 10 * t));
    }
    // Three-phase users 1-6.
    for (int n = 1; n <= 6; ++n) {
        const int rt = 0x21D8 + 10 * (n - 1);
        sim.SetFloat(unit, rt, 1000.0f + n);
        sim.SetFloat(unit, rt + 2, 100.0f + n);
        sim.SetFloat(unit, rt + 4, 1100.0f + n);
        sim.SetFloat(unit, rt + 6, 0.8f);
        const int dm = 0x300F + 27 * (n - 1);
        for (int q = 0; q < 3; ++q) {
            sim.SetFloat(unit, dm + 9 * q, 500.0f + 10 * n + q);
            sim.SetFloat(unit, dm + 9 * q + 2, 600.0f + 10 * n + q);
        }
        sim.SetLong(unit, 0x252C + 2 * (n - 1), static_cast<std::uint32_t>(90000 + n));
        sim.SetLong(unit, 0x2B2C + 2 * (n - 1), static_cast<std::uint32_t>(91000 + n));
        sim.SetLong(unit, 0x2B64 + 2 * (n - 1), static_cast<std::uint32_t>(92000 + n));
        for (int t = 0; t < 5; ++t)
            sim.SetLong(unit, 0x26DC + 10 * (n - 1) + 2 * t, static_cast<std::uint32_t>(10000 * n + t));
    }
}

void FillOmbrel850Profile(MeterSim& sim, int unit, const QString& model)
{
    // A meter tried by hand shows and logs something in every block.
    TOmbrel850Profile profile = TOmbrel850Profile::FromModelText(model);
    profile.Readings = true;
    profile.ApplyTo(sim, unit);
    // ... and logs of a meter that has run for a while: full SOE and alarm logs, thirty system
    // events, and records in all three data logs.
    const auto stamp = [](int minutes) {
        const QDateTime t = SimEventTime(minutes);
        return QVector<std::uint16_t> { static_cast<std::uint16_t>(t.date().year() - 2000),
            static_cast<std::uint16_t>(t.date().month()), static_cast<std::uint16_t>(t.date().day()),
            static_cast<std::uint16_t>(t.time().hour()), static_cast<std::uint16_t>(t.time().minute()),
            static_cast<std::uint16_t>(t.time().second()) };
    };
    for (int k = 1; k <= 20; ++k) {
        Ombrel850LogSim::SetSoeRecord(sim, unit, k,
            stamp(1380 - 47 * k)
                + QVector<std::uint16_t> {
                    0, static_cast<std::uint16_t>(37 * k % 256), static_cast<std::uint16_t>((k * 5) & 0xFF) });
        // Volts AN (parameter 1) above its limit: out and back in; the value in tenths of a percent.
        Ombrel850LogSim::SetAlarmRecord(sim, unit, k,
            QVector<std::uint16_t> {
                static_cast<std::uint16_t>(0x0100 | (k % 2)), 1, static_cast<std::uint16_t>(8 + k % 5) }
                + stamp(1400 - 61 * k) + QVector<std::uint16_t> { static_cast<std::uint16_t>(53 * k % 1000) });
    }
    for (int n = 1; n <= 30; ++n)
        Ombrel850LogSim::SetEventRecord(
            sim, unit, n, stamp(1430 - 41 * n) + QVector<std::uint16_t> { static_cast<std::uint16_t>(n % 13 + 1) });
    Ombrel850LogSim::SetNewest(sim, unit, 20, 20, 30);
    Ombrel850LogSim::SetDataLog(sim, unit, 1, { 0x2000, 0x2001, 0x2020, 0x2021 }, 5, 5);
    Ombrel850LogSim::SetDataLog(sim, unit, 2, { 0x2D00, 0x2D01, 0x2600, 0x2601 }, 5, 15);
    Ombrel850LogSim::SetDataLogRecords(sim, unit, 1, 500);
    Ombrel850LogSim::SetDataLogRecords(sim, unit, 2, 200);
}
