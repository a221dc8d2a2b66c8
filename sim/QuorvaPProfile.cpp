#include "QuorvaPProfile.h"

#include "MeterSim.h"
#include "SimLive.h"
#include "SimProfiles.h"

#include <QVariant>

#include <algorithm>
#include <bit>
#include <iterator>
#include <vector>

namespace {

void PutText(QVector<std::uint16_t>& r, int address, const QString& text, int registers)
{
    const QByteArray bytes = text.toLatin1();
    for (int k = 0; k < registers; ++k) {
        const auto byte = [&bytes](int i) { return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0; };
        r[address + k] = static_cast<std::uint16_t>(byte(2 * k) << 8 | byte(2 * k + 1));
    }
}

std::uint16_t High(std::int32_t value)
{
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) >> 16);
}

std::uint16_t Low(std::int32_t value)
{
    return static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFF);
}

bool IsQuorvaPUnit(const MeterSim& sim, int unit)
{
    return sim.Text(unit, 0xF000, 1).startsWith(QLatin1Char('F'));
}

// The TOU general block, the first season and the first segment of schedule 1 as the meter
// restores them, at the general block's start of a map (the seasons follow 0x20 up, the first
// schedule 0x44 up).
void PutTouDefaults(QVector<std::uint16_t>& r, int general)
{
    const std::uint16_t words[14] = { 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0 };
    for (int k = 0; k < 14; ++k)
        r[general + k] = words[k];
    std::fill(r.begin() + general + 0x20, r.begin() + general + 0x20 + 36 + 14 * 42 + 90, 0);
    r[general + 0x20] = 1;
    r[general + 0x21] = 1;
    r[general + 0x22] = 1;
    r[general + 0x44 + 2] = 1;
}

void InstallWriteHooks(MeterSim& sim)
{
    if (sim.property("QuorvaPWriteHooks").toBool())
        return;
    sim.setProperty("QuorvaPWriteHooks", true);
    // The clock of either map, written, runs on from there.
    for (int reg : { 0x0184, 0x2280 })
        SimAcceptClockWrites(sim, reg, false, IsQuorvaPUnit);
    // The channel-1 address of either map: the meter answers at its new address once it has
    // acknowledged the write.
    for (int reg : { 0x0101, 0x1001 })
        sim.AddWriteHook(SimBank::Holding, reg, 1, [&sim, reg](const SimWrite& w) {
            if (!IsQuorvaPUnit(sim, w.Unit))
                return;
            const int address = sim.Holding(w.Unit, reg);
            if (address >= 1 && address <= 247 && address != w.Unit)
                sim.MoveUnit(w.Unit, address);
        });
    // 10 in the counter-clear register of either map clears the four DI counters; the register
    // reads 0 again.
    for (const auto& [reg, counters] : { std::pair { 0x03D2, 0x03A0 }, std::pair { 0x1902, 0x2160 } })
        sim.AddWriteHook(SimBank::Holding, reg, 1, [&sim, reg, counters](const SimWrite& w) {
            if (!IsQuorvaPUnit(sim, w.Unit))
                return;
            if (sim.Holding(w.Unit, reg) == 10)
                sim.SetHolding(w.Unit, counters, QVector<std::uint16_t>(8, 0));
            sim.SetHolding(w.Unit, reg, static_cast<std::uint16_t>(0));
        });
    // Reset Energy of either map: 1 and 10 in the command pair clears the energies of that map;
    // the pair reads 0 again.
    for (const auto& [reg, blocks] :
        { std::pair { 0x010E, std::pair { 0x0156, 40 } }, std::pair { 0x1019, std::pair { 0x2080, 84 } } })
        sim.AddWriteHook(SimBank::Holding, reg, 2, [&sim, reg, blocks](const SimWrite& w) {
            if (!IsQuorvaPUnit(sim, w.Unit))
                return;
            if (sim.Holding(w.Unit, reg) == 1 && sim.Holding(w.Unit, reg + 1) == 10)
                sim.SetHolding(w.Unit, blocks.first, QVector<std::uint16_t>(blocks.second, 0));
            sim.SetHolding(w.Unit, reg, QVector<std::uint16_t>(2, 0));
        });
    // 10 in a tariff's demand clear (Sharp, Peak, Valley, Normal, Total) clears that tariff's
    // maximum demand records: older map 0x0114-0x0118 (six records of the tariff at 0x0500),
    // newer map 0x101F-0x1023 (one record per quantity row at 0x3B00); the register reads 0 again.
    for (int tariff = 0; tariff < 5; ++tariff)
        for (bool newer : { false, true }) {
            const int reg = (newer ? 0x101F : 0x0114) + tariff;
            sim.AddWriteHook(SimBank::Holding, reg, 1, [&sim, reg, tariff, newer](const SimWrite& w) {
                if (!IsQuorvaPUnit(sim, w.Unit))
                    return;
                if (sim.Holding(w.Unit, reg) == 10) {
                    if (newer)
                        for (int row = 0; row < 10; ++row)
                            SimClearExtremes(
                                sim, w.Unit, 0x3B00 + 4 * (5 * row + tariff), 1, { TSimExtremeForm::Packed, true });
                    else
                        SimClearExtremes(sim, w.Unit, 0x0500 + 24 * tariff, 6, { TSimExtremeForm::Packed });
                }
                sim.SetHolding(w.Unit, reg, static_cast<std::uint16_t>(0));
            });
        }
    // 10 in Reset Max and Min of the unit's map (0x010D older, 0x1024 newer) restarts its maxima and
    // minima; the register reads 0 again.
    for (const auto& [reg, newer] : { std::pair { 0x010D, false }, std::pair { 0x1024, true } })
        sim.AddWriteHook(SimBank::Holding, reg, 1, [&sim, reg, newer](const SimWrite& w) {
            // Each register is the command in its own map only: in the older one 0x1024 holds a record.
            if (!IsQuorvaPUnit(sim, w.Unit)
                || (sim.Text(w.Unit, 0xF000, 9).mid(8, 4) >= QLatin1String("3.01")) != newer)
                return;
            if (sim.Holding(w.Unit, reg) == 10)
                ResetQuorvaPMaxMin(sim, w.Unit);
            sim.SetHolding(w.Unit, reg, static_cast<std::uint16_t>(0));
        });
    // 10 in a run-time reset clears that run time: device and load of the older map (0x0110,
    // 0x0111; the oldest Quorva-P3 keeps its device run time at 0x047C too), total, load and device
    // of the newer map (0x101B-0x101D). The register keeps what was written.
    for (const auto& [reg, pairs] : { std::pair { 0x0110, std::vector { 0x0180, 0x047C } },
             std::pair { 0x0111, std::vector { 0x0182 } }, std::pair { 0x101B, std::vector { 0x2287 } },
             std::pair { 0x101C, std::vector { 0x2289 } }, std::pair { 0x101D, std::vector { 0x228B } } })
        sim.AddWriteHook(SimBank::Holding, reg, 1, [&sim, reg, pairs](const SimWrite& w) {
            if (!IsQuorvaPUnit(sim, w.Unit))
                return;
            // From firmware 2.01 the current spectra lie at 0x047C.
            const bool oldest = sim.Text(w.Unit, 0xF000, 9).mid(8, 4) < QLatin1String("2.01");
            if (sim.Holding(w.Unit, reg) == 10)
                for (int pair : pairs)
                    if (pair != 0x047C || oldest)
                        sim.SetHolding(w.Unit, pair, QVector<std::uint16_t>(2, 0));
        });
    // The TOU restore flag of either map: 1 brings the meter's TOU defaults back; it reads 0 again.
    for (int general : { 0x0800, 0x1120 })
        sim.AddWriteHook(SimBank::Holding, general + 8, 1, [&sim, general](const SimWrite& w) {
            if (!IsQuorvaPUnit(sim, w.Unit))
                return;
            if (sim.Holding(w.Unit, general + 8) == 1) {
                QVector<std::uint16_t> image(0x10000, 0);
                PutTouDefaults(image, general);
                sim.SetHolding(w.Unit, general, image.mid(general, 14));
                sim.SetHolding(w.Unit, general + 0x20, image.mid(general + 0x20, 36 + 14 * 42 + 90));
            }
            sim.SetHolding(w.Unit, general + 8, static_cast<std::uint16_t>(0));
        });
    // The network module's control register of either map: 1 restarts the module, 2 restarts it
    // with its factory settings (automatic addresses, ports 502 and 80); it reads 0 again.
    for (const auto& [reg, block] : { std::pair { 0x0119, 0x2002 }, std::pair { 0x1C02, 0x1C03 } })
        sim.AddWriteHook(SimBank::Holding, reg, 1, [&sim, reg, block](const SimWrite& w) {
            if (!IsQuorvaPUnit(sim, w.Unit))
                return;
            if (sim.Holding(w.Unit, reg) == 2) {
                QVector<std::uint16_t> defaults(13, 0);
                defaults[0] = 1;
                defaults[11] = 502;
                defaults[12] = 80;
                sim.SetHolding(w.Unit, block, defaults);
            }
            sim.SetHolding(w.Unit, reg, static_cast<std::uint16_t>(0));
        });
}

} // namespace

TQuorvaPProfile TQuorvaPProfile::ForModel(int modelIndex, const QString& firmware)
{
    static const char* const Codes[4] = { "FA", "FD", "FE", "FL" };
    TQuorvaPProfile profile;
    profile.ModelCode = QString::fromLatin1(Codes[modelIndex >= 0 && modelIndex < 4 ? modelIndex : 2]);
    profile.Firmware = firmware;
    return profile;
}

TQuorvaPProfile TQuorvaPProfile::FromModelText(const QString& model)
{
    QString name = model.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString firmware = model.section(QLatin1Char(':'), 1, 1).trimmed();
    if (name.startsWith(QLatin1String("Quorva-"), Qt::CaseInsensitive))
        name = name.mid(7).trimmed();
    const QString fw = firmware.isEmpty() ? QStringLiteral("3.12") : firmware;
    static const char* const Names[4] = { "P3", "P4", "P5", "P6" };
    for (int m = 0; m < 4; ++m)
        if (name.compare(QLatin1String(Names[m]), Qt::CaseInsensitive) == 0)
            return ForModel(m, fw);
    TQuorvaPProfile profile = ForModel(2, fw);
    if (name.size() >= 2) {
        profile.ModelCode = name.left(2).toUpper();
        if (name.size() >= 3)
            profile.VariantDigit = name.at(2);
    }
    return profile;
}

QString TQuorvaPProfile::IdentificationText() const
{
    return SimIdentificationText(ModelCode, VariantDigit, Firmware);
}

QVector<std::uint16_t> TQuorvaPProfile::IdentificationWords() const
{
    QVector<std::uint16_t> words(9, 0);
    PutText(words, 0, IdentificationText(), 9);
    return words;
}

QVector<std::uint16_t> TQuorvaPProfile::HoldingRegisters() const
{
    QVector<std::uint16_t> r(0x10000, 0);
    PutText(r, 0xF000, IdentificationText(), 9);

    // The older map's General block: 13, 19 or 20 registers by model and firmware.
    r[0x0100] = Password;
    r[0x0101] = Address;
    r[0x0102] = Baudrate;
    r[0x0103] = VoltageWiring;
    r[0x0104] = CurrentWiring;
    r[0x0105] = High(Pt1Tenths);
    r[0x0106] = Low(Pt1Tenths);
    r[0x0107] = Pt2Tenths;
    r[0x0108] = Ct1;
    r[0x0109] = Ct2;
    r[0x010B] = 60; // backlight minutes
    r[0x010C] = 15; // demand window
    r[0x0112] = Parity;
    // Digital I/O of the older map.
    r[0x03C2] = 1000; // DO pulse constant
    r[0x03C3] = DOPulseWidth;
    r[0x03CD] = 9600; // second port
    r[0x03D0] = DITypes;
    r[0x03D1] = 1;
    // DI counters (32 bits each): 11, 22, 33, 44. Below 3.01 the newer map's counter and
    // real-time blocks are not there: the network module's older mail block (0x2161) is.
    const bool newerMap = Firmware.left(4) >= QLatin1String("3.01");
    for (int k = 0; k < 4; ++k) {
        r[0x03A0 + 2 * k + 1] = static_cast<std::uint16_t>(11 * (k + 1));
        if (newerMap)
            r[0x2160 + 2 * k + 1] = static_cast<std::uint16_t>(11 * (k + 1));
    }

    // The newer map's General block and rated values.
    r[0x1000] = Password;
    r[0x1001] = Address;
    r[0x1002] = Baudrate;
    r[0x1003] = Parity;
    r[0x1004] = VoltageWiring;
    r[0x1005] = CurrentWiring;
    r[0x1006] = High(Pt1Tenths);
    r[0x1007] = Low(Pt1Tenths);
    r[0x1008] = Pt2Tenths;
    r[0x1009] = Ct1;
    r[0x100A] = Ct2;
    r[0x100B] = Ct41;
    r[0x100C] = Ct42;
    r[0x1015] = 15; // demand window
    r[0x1016] = 1; // demand sub-interval
    r[0x1025] = 60; // backlight minutes
    r[0x1027] = 2; // channel 2 address
    r[0x1028] = 9600;
    r[0x102B] = 'R';
    r[0x102C] = 1000; // wiring check power factor
    r[0x1080] = 220;
    r[0x1083] = 5000; // rated current 5 A
    // Digital I/O of the newer map.
    r[0x1900] = DITypes;
    r[0x1901] = 1;
    r[0x1905] = 1000;
    // From "3.12" the meter counts the width in ms, before it in 20 ms steps.
    r[0x1906]
        = Firmware.left(4) >= QLatin1String("3.12") ? static_cast<std::uint16_t>(20 * DOPulseWidth) : DOPulseWidth;
    r[0x1912] = 1; // latch

    // The TOU calendar of both maps.
    for (int general : { 0x0800, 0x1120 }) {
        PutTouDefaults(r, general);
        r[general + 14] = TouFaultStatus;
    }

    // Current input type (both maps) and the network module of both maps.
    r[0xF085] = CurrentInputType;
    r[0xF0C5] = CurrentInputType;
    for (int base : { 0x1C03, 0x2002 }) {
        r[base + 1] = IpAddress[0];
        r[base + 2] = IpAddress[1];
        r[base + 3] = 0xFFFF;
        r[base + 4] = 0xFF00;
        r[base + 11] = 502;
        r[base + 12] = 80;
    }
    PutText(r, 0x1D00, QStringLiteral("Quorva-P"), 15);
    PutText(r, 0x2100, QStringLiteral("Quorva-P"), 15);
    for (int k = 0; k < 3; ++k)
        r[0xF060 + k] = Mac[k];

    // Real-time values: the older map's 16-bit block and the newer map's floats.
    const std::uint16_t words[] = { 5000, 2200, 2201, 2202, 3811, 3812, 3813, 1000, 1001, 1002, 5 };
    for (int k = 0; k < static_cast<int>(std::size(words)); ++k)
        r[0x0130 + k] = words[k];
    const float floats[]
        = { 50.0f, 220.0f, 220.1f, 220.2f, 220.1f, 381.1f, 381.2f, 381.3f, 381.2f, 5.0f, 5.01f, 5.02f };
    for (int k = 0; newerMap && k < static_cast<int>(std::size(floats)); ++k) {
        const auto bits = std::bit_cast<std::uint32_t>(floats[k]);
        r[0x2180 + 2 * k] = static_cast<std::uint16_t>(bits >> 16);
        r[0x2180 + 2 * k + 1] = static_cast<std::uint16_t>(bits & 0xFFFF);
    }
    // The rest of the newer map's real-time and demand floats: 10 k for float k.
    for (int k = static_cast<int>(std::size(floats)); newerMap && k < 49; ++k) {
        const auto bits = std::bit_cast<std::uint32_t>(10.0f * static_cast<float>(k));
        r[0x2180 + 2 * k] = static_cast<std::uint16_t>(bits >> 16);
        r[0x2180 + 2 * k + 1] = static_cast<std::uint16_t>(bits & 0xFFFF);
    }
    // The newer map's THD and harmonic factors (100 + r hundredths), the phase angles (tenths of
    // a degree: V BN -120.0, V CN 120.0, I A -5.0, I B -125.0, I C 117.0) and the seven spectra,
    // order h of block b holding 100 (b + 1) + h hundredths.
    for (int k = 0; k < 33; ++k)
        r[0x23C0 + k] = static_cast<std::uint16_t>(100 + k);
    const std::int16_t angles[] = { -1200, 1200, -50, -1250, 1170 };
    for (int k = 0; k < 5; ++k)
        r[0x238C + k] = static_cast<std::uint16_t>(angles[k]);
    for (int b = 0; b < 7; ++b)
        for (int h = 2; h <= 63; ++h)
            r[0x23E1 + 62 * b + h - 2] = static_cast<std::uint16_t>(100 * (b + 1) + h);
    // Device information: run times, the clock of both maps (a writable 2024-03-09 13:45:07,
    // Saturday), wiring check, seal and tariff, serial number, manufacturer and model.
    r[0x0181] = 1234; // device run time, tenths of an hour
    r[0x0183] = 567; // load run time
    const std::uint16_t clock[] = { 2024, 3, 9, 13, 45, 7, 6 };
    for (int k = 0; k < 7; ++k) {
        r[0x0184 + k] = clock[k];
        r[0x2280 + k] = clock[k];
    }
    r[0x2288] = 12345; // total run time, hundredths of an hour
    r[0x228A] = 2500;
    r[0x228C] = 6000;
    r[0x22C2] = 3; // tariff: Normal
    // Energies. Older map (unsigned tenths): totals 123.4 kWh, 5.6 kWh, 78.9 kvarh, 1.2 kvarh,
    // 200.0 kVAh, per-phase values 1.0, 2.0, ... 15.0; TOU energies of Tag t: t + 1 (current month)
    // and 2 (t + 1) (prior month) tenths; THD of voltages and currents in hundredths.
    const std::int32_t oldTotals[] = { 1234, 56, 789, 12, 2000 };
    for (int k = 0; k < 5; ++k) {
        r[0x0156 + 2 * k] = High(oldTotals[k]);
        r[0x0157 + 2 * k] = Low(oldTotals[k]);
    }
    for (int k = 0; k < 15; ++k)
        r[0x0161 + 2 * k] = static_cast<std::uint16_t>(10 * (k + 1));
    for (int t = 0; t < 50; t += 2) {
        r[0x0201 + t] = static_cast<std::uint16_t>(t + 1);
        r[0x0233 + t] = static_cast<std::uint16_t>(2 * (t + 1));
    }
    const std::uint16_t thd[] = { 250, 260, 270, 1000, 1010, 1020 };
    for (int k = 0; k < 6; ++k)
        r[0x0400 + k] = thd[k];
    // Older maximum demands: 30 records (demand, then 2014-05-28 09:30:45), demand 100 (k + 1).
    for (int k = 0; k < 30; ++k) {
        r[0x0500 + 4 * k] = static_cast<std::uint16_t>(100 * (k + 1));
        r[0x0501 + 4 * k] = 0x0E05;
        r[0x0502 + 4 * k] = 0x1C09;
        r[0x0503 + 4 * k] = 0x1E2D;
    }
    // Newer map (signed): 42 energies of 1001 (k + 1) units, the TOU tables 0x3500 (current
    // month), 0x35F0 (prior month) with 1000 + Tag, 0x3800 and 0x38F0 with 2000 + Tag, and 50
    // demand records (2014-12-31 23:59:59, then 10 (k + 1)).
    for (int k = 0; k < 42; ++k) {
        r[0x2080 + 2 * k] = High(1001 * (k + 1));
        r[0x2081 + 2 * k] = Low(1001 * (k + 1));
    }
    for (int t = 0; t < 120; ++t)
        for (const auto& [base, value] : { std::pair { 0x3500, 1000 }, std::pair { 0x35F0, 1000 },
                 std::pair { 0x3800, 2000 }, std::pair { 0x38F0, 2000 } })
            r[base + 2 * t + 1] = static_cast<std::uint16_t>(value + t);
    for (int k = 0; k < 50; ++k) {
        r[0x3B00 + 4 * k] = 0x0E0C;
        r[0x3B01 + 4 * k] = 0x1F17;
        r[0x3B02 + 4 * k] = 0x3B3B;
        r[0x3B03 + 4 * k] = static_cast<std::uint16_t>(10 * (k + 1));
    }
    // Logs: one SOE record of each map (2024-03-09 13:45:07.120, DI 1 and DI 3 on), one alarm
    // record (Volts AN 230.0 V, out of limit 1) and one power-quality event (sag on A and C, voltage
    // sequence), each the newest record 1.
    const std::uint16_t stamp[] = { 0x1803, 0x090D, 0x2D07 };
    for (int base : { 0x0300, 0x3200, 0x3300, 0x3400 })
        for (int k = 0; k < 3; ++k)
            r[base + k] = stamp[k];
    for (int base : { 0x0300, 0x3200 }) {
        r[base + 3] = 120;
        r[base + 4] = 0x0005;
    }
    r[0x3303] = 250;
    r[0x3304] = 0x0001;
    r[0x3305] = 2;
    r[0x3306] = 2300;
    r[0x3403] = 80;
    r[0x3404] = 0x0205;
    for (int pointer : { 0x0385, 0x32C5, 0x22C3, 0x22C4 })
        r[pointer] = 1;
    PutText(r, 0xF040, QStringLiteral("QP-000123"), 16);
    PutText(r, 0xF068, QStringLiteral("Logrift Meters"), 16);
    // Model text kept short: the input type block starts at 0xF080.
    PutText(r, 0xF078, QStringLiteral("Quorva-P"), 4);
    return r;
}

QVector<std::uint16_t> TQuorvaPProfile::Block(std::uint16_t start, int count) const
{
    return HoldingRegisters().mid(start, qMin(count, 0x10000 - start));
}

const QList<std::pair<int, int>>& TQuorvaPProfile::RegisterSpans()
{
    static const QList<std::pair<int, int>> Spans {
        { 0x0100, 0x0600 }, // older map: General, metering, energy, TOU energy, SOE, digital I/O, harmonics
        { 0x0700, 0x0F00 }, // older map: TOU and holiday settings
        { 0x1000, 0x1E00 }, // newer map: settings, TOU, holidays, digital I/O, network module
        { 0x2000, 0x2600 }, // newer map: metering, energy, harmonics; older map: network module
        { 0x3000, 0x3C00 }, // newer map: max and min, logs, TOU energy and demand
        { 0xF000, 0xF200 }, // identification and device information
        { 0xF600, 0xF700 }, // holiday codes
        { 0xFF00, 0xFF01 },
    };
    return Spans;
}

void TQuorvaPProfile::ApplyTo(MeterSim& sim, int unit) const
{
    sim.AddUnit(unit);
    InstallWriteHooks(sim);
    const QVector<std::uint16_t> image = HoldingRegisters();
    for (const auto& [first, end] : RegisterSpans())
        sim.SetHolding(unit, first, image.mid(first, end - first));
    for (int k = 0; k < 2; ++k)
        sim.SetCoil(unit, k, false);
    for (int k = 0; k < 4; ++k)
        sim.SetDiscrete(unit, k, false);
    // The network module answers its MAC read at 254.
    if (!sim.HasUnit(254))
        sim.SetAlias(254, unit);
}

void FillQuorvaPProfile(MeterSim& sim, int unit, const QString& model)
{
    TQuorvaPProfile::FromModelText(model).ApplyTo(sim, unit);
}
