#include "QuorvaRProfile.h"

#include "MeterSim.h"
#include "SimLive.h"

#include <QVariant>

namespace {

bool IsQuorvaRUnit(const MeterSim& sim, int unit)
{
    return sim.Text(unit, 0x0400, 1).startsWith(QLatin1Char('B'));
}

void InstallWriteHooks(MeterSim& sim)
{
    if (sim.property("QuorvaRWriteHooks").toBool())
        return;
    sim.setProperty("QuorvaRWriteHooks", true);
    // The voltage eligibility actions: 1 at 0x32AF resets the counters, 1 at 0x32B7 freezes them;
    // the meter clears the action register once done.
    sim.AddWriteHook(SimBank::Holding, 0x32AF, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaRUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x32AF) != 1)
            return;
        sim.SetHolding(w.Unit, 0x32AF, { 0 });
        sim.SetHolding(w.Unit, 0x32CE, QVector<std::uint16_t>(0x32F6 - 0x32CE + 8 * 4, 0));
    });
    sim.AddWriteHook(SimBank::Holding, 0x32B7, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaRUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x32B7) != 1)
            return;
        sim.SetHolding(w.Unit, 0x32B7, { 0 });
        // Times 0x32CE x 40 to 0x3316, ratios 0x32F6 x 32 to 0x333E.
        for (int k = 0; k < 40; ++k)
            sim.SetHolding(w.Unit, 0x3316 + k, { sim.Holding(w.Unit, 0x32CE + k) });
        for (int k = 0; k < 32; ++k)
            sim.SetHolding(w.Unit, 0x333E + k, { sim.Holding(w.Unit, 0x32F6 + k) });
        sim.SetHolding(w.Unit, 0x33AC, { 2024, 3, 9, 12, 0, 0 });
    });
    // 0x0A at 0x1014 resets this period's maxima and minima; the next measurement restarts them.
    sim.AddWriteHook(SimBank::Holding, 0x1014, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaRUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x1014) != 0x0A)
            return;
        for (const auto& [blocks, maximum] : QuorvaRMaxMinBlocks)
            SimResetMaxMinRows(sim, w.Unit, blocks, maximum);
        sim.SetHolding(w.Unit, 0x1014, 0);
    });
    // 1 at 0x103C resets the device run-time; the register reads 0 again.
    sim.AddWriteHook(SimBank::Holding, 0x103C, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaRUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x103C) != 1)
            return;
        sim.SetLong(w.Unit, 0x107D, 0);
        sim.SetHolding(w.Unit, 0x103C, 0);
    });
    // A clock written runs on from there.
    SimAcceptClockWrites(sim, 0x1080, false, IsQuorvaRUnit);
    // The meter answers at its new address once it has acknowledged the write.
    sim.AddWriteHook(SimBank::Holding, 0x1001, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaRUnit(sim, w.Unit))
            return;
        const int address = sim.Holding(w.Unit, 0x1001);
        if (address >= 1 && address <= 247 && address != w.Unit)
            sim.MoveUnit(w.Unit, address);
    });
}

QVector<std::uint16_t> Stamp(int y, int mo, int d, int h, int mi, int s)
{
    return { static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(mo), static_cast<std::uint16_t>(d),
        static_cast<std::uint16_t>(h), static_cast<std::uint16_t>(mi), static_cast<std::uint16_t>(s) };
}

// Fills `count` registers from `start` with values that grow by `step` from `first`.
void Ramp(MeterSim& sim, int unit, int start, int count, int first, int step)
{
    QVector<std::uint16_t> words;
    for (int k = 0; k < count; ++k)
        words.append(static_cast<std::uint16_t>(first + step * k));
    sim.SetHolding(unit, start, words);
}

// The meter's logs: alarm and SOE records, present and prior max/min, the trending ring (pointer at
// 100, newest record at 13:30:00) and five waveform captures.
void FillLogs(MeterSim& sim, int unit)
{
    QVector<std::uint16_t> alarms(160, 0);
    const QVector<std::uint16_t> alarm = QVector<std::uint16_t> { 0x0303, 1, 2510 } + Stamp(2024, 3, 9, 12, 0, 1);
    for (int k = 0; k < alarm.size(); ++k)
        alarms[k] = alarm[k];
    alarms[9] = 250;
    alarms[10] = 0x0100; // record 2: "In", limit 1, frequency
    sim.SetHolding(unit, 0x1540, alarms);
    QVector<std::uint16_t> soe(160, 0);
    const QVector<std::uint16_t> event = QVector<std::uint16_t> { 0x0005 } + Stamp(2024, 3, 9, 11, 0, 2);
    for (int k = 0; k < event.size(); ++k)
        soe[k] = event[k];
    soe[7] = 125;
    sim.SetHolding(unit, 0x15E0, soe);
    for (int start : { 0x41E6, 0x4295, 0x434A, 0x43F9 }) {
        QVector<std::uint16_t> records;
        for (int row = 0; row < 25; ++row)
            records
                += QVector<std::uint16_t> { static_cast<std::uint16_t>(2300 + row) } + Stamp(2024, 3, 8, 10, row, 0);
        sim.SetHolding(unit, start, records.mid(0, 91));
        sim.SetHolding(unit, start + 91, records.mid(91));
    }
    sim.SetHolding(unit, 0x2972, Stamp(2024, 3, 9, 13, 30, 0));
    QVector<std::uint16_t> ring;
    for (int r = 0; r < 336; ++r)
        ring += { static_cast<std::uint16_t>(5000 + r % 10), static_cast<std::uint16_t>(2300 + r),
            static_cast<std::uint16_t>(100 + r), static_cast<std::uint16_t>(2310 + r),
            static_cast<std::uint16_t>(110 + r), static_cast<std::uint16_t>(2320 + r),
            static_cast<std::uint16_t>(120 + r) };
    sim.SetHolding(unit, 0x2978, ring);
    for (int k = 0; k < 5; ++k) {
        QVector<std::uint16_t> record = Stamp(2024, 3, 9, 9, k, 0);
        record += { static_cast<std::uint16_t>(100 * k), static_cast<std::uint16_t>(k == 2 ? 0x0009 : 0),
            static_cast<std::uint16_t>(k == 1 ? 0x0003 : 0), static_cast<std::uint16_t>(k == 2 ? 1 : 0) };
        for (int i = 0; i < 960; ++i)
            record.append(static_cast<std::uint16_t>(i % 160 - 80 + 1000 * (i / 160 % 2)));
        sim.SetHolding(unit, 0x1680 + 970 * k, record);
    }
}

} // namespace

TQuorvaRProfile TQuorvaRProfile::FromModelText(const QString& model)
{
    TQuorvaRProfile profile;
    QString name = model.section(QLatin1Char(':'), 0, 0).trimmed();
    if (model.section(QLatin1Char(':'), 1, 1).trimmed().compare(QLatin1String("1A"), Qt::CaseInsensitive) == 0)
        profile.RatingDigit = QLatin1Char('2');
    if (name.startsWith(QLatin1String("Quorva-"), Qt::CaseInsensitive))
        name = name.mid(7);
    static const char* const Names[4] = { "R4", "R5", "R6", "R7" };
    static const char* const Codes[4] = { "BA", "BB", "BC", "BD" };
    for (int m = 0; m < 4; ++m)
        if (name.compare(QLatin1String(Names[m]), Qt::CaseInsensitive) == 0)
            profile.ModelCode = QString::fromLatin1(Codes[m]);
    if (name.size() == 2 && name.at(0).toUpper() == QLatin1Char('B'))
        profile.ModelCode = name.toUpper();
    return profile;
}

QString TQuorvaRProfile::IdentificationText() const
{
    return (ModelCode + QLatin1Char('0') + RatingDigit + Firmware + Software).leftJustified(20, QLatin1Char(' '));
}

QVector<std::uint16_t> TQuorvaRProfile::IdentificationWords() const
{
    const QByteArray text = IdentificationText().toLatin1();
    QVector<std::uint16_t> words;
    for (int k = 0; k < 10; ++k)
        words.append(static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(text.at(2 * k)) << 8 | static_cast<std::uint8_t>(text.at(2 * k + 1))));
    return words;
}

QVector<std::uint16_t> TQuorvaRProfile::GeneralBlock(int address) const
{
    QVector<std::uint16_t> w(19, 0);
    w[0] = Password;
    w[1] = static_cast<std::uint16_t>(address);
    w[2] = Baudrate;
    w[3] = VoltageWiring;
    w[4] = 0;
    w[5] = static_cast<std::uint16_t>(Pt1Tenths >> 16);
    w[6] = static_cast<std::uint16_t>(Pt1Tenths & 0xFFFF);
    w[7] = Pt2Tenths;
    w[8] = Ct1;
    w[18] = 5; // backlight minutes
    return w;
}

void TQuorvaRProfile::ApplyTo(MeterSim& sim, int unit) const
{
    InstallWriteHooks(sim);
    sim.AddUnit(unit);
    sim.SetHolding(unit, 0x0400, IdentificationWords());
    sim.SetHolding(unit, 0x052D, 0); // 50 Hz system
    sim.SetHolding(unit, 0x1000, GeneralBlock(unit));
    // Digital I/O (0x1009 x 22): energy pulses, 20 ms steps, relays in latch mode.
    QVector<std::uint16_t> io(22, 0);
    io[1] = 1;
    io[2] = 2;
    io[3] = 4;
    io[4] = 10;
    io[6] = 500;
    io[8] = 500;
    sim.SetHolding(unit, 0x1009, io);
    // Demand (0x1013 x 7): 15-minute period, sliding window, 1-minute sub-period.
    sim.SetHolding(unit, 0x1013, { 15, 0, 0, 0, 0, 1, 1 });
    sim.SetHolding(unit, 0x1015, 0);
    sim.SetHolding(unit, 0x101A, { 0, 0, 0 });
    sim.SetHolding(unit, 0x101D, { 1, 0, 0x0003, 0x0001, 0, 0x0002, 0, 0x01 });
    sim.SetHolding(unit, 0x1025, 0x0006);
    sim.SetHolding(unit, 0x1027, { 15, 0 });
    // Energy settings (0x1028 x 20): TOU on, billing on day 1 at 00:00:00, freeze at 23:59:00.
    sim.SetHolding(unit, 0x1028, { 1, 0, 0, 1, 1, 0, 0, 0, 1, 0, 23, 59, 0, 0, 0, 1, 1, 0, 0, 0 });
    sim.SetHolding(unit, 0x103D, 1);
    sim.SetHolding(unit, 0x103E, { 0, 0 });
    sim.SetHolding(unit, 0x1040, { 0, 1 });
    // Status flags and pointers, the run time in hundredths of an hour.
    sim.SetHolding(unit, 0x1046, 0x0005);
    sim.SetHolding(unit, 0x1078, { 3, 0, 7, 100, 0 });
    sim.SetLong(unit, 0x107D, QuorvaRRunTimeHundredths);
    // The meter's clock.
    sim.SetHolding(unit, 0x1080, Stamp(2024, 3, 9, 13, 45, 7));
    // TOU seasons: January 1 00:00:00 to December 31 23:59:59, one sector.
    for (int s = 0; s < 4; ++s) {
        QVector<std::uint16_t> season(76, 0);
        const QVector<std::uint16_t> head = { s == 0 ? std::uint16_t(1) : std::uint16_t(0), 1, 1, 0, 0, 0, 12, 31, 23,
            59, 59, 1, 8, 0, 0, 17, 0, 0, 1 };
        for (int k = 0; k < head.size(); ++k)
            season[k] = head[k];
        sim.SetHolding(unit, 0x1086 + 75 * s, season.mid(0, s % 2 ? 76 : 75));
    }
    // Alarm rules (0x14F0 x 80): rule 1 watches Volts AN above 250.0 V.
    QVector<std::uint16_t> rules(80, 0);
    for (int r = 0; r < 16; ++r)
        rules[5 * r + 1] = 1;
    rules[0] = 1;
    rules[2] = 2500;
    rules[3] = 100;
    sim.SetHolding(unit, 0x14F0, rules);
    // Voltage eligibility settings (0x32A8 x 22).
    sim.SetHolding(
        unit, 0x32A8, { 2530, 2070, 2530, 2070, 2530, 2070, 0, 0, 2024, 1, 1, 0, 0, 0, 0, 0, 2024, 1, 1, 0, 0, 0 });
    // Voltage eligibility counters: per period five durations (float ms: run time, A, B, C, all
    // three) and four ratios (32-bit, 1e-7 %); current day, month, year, cumulative, then the prior
    // day, month and year with the stamps of their ends, then the frozen copies.
    const auto eligibility = [&sim, unit](int times, int ratios, float runMs, std::uint32_t ratio) {
        for (int k = 0; k < 5; ++k)
            sim.SetFloat(unit, times + 2 * k, runMs - 1000.0f * static_cast<float>(k));
        for (int k = 0; k < 4; ++k)
            sim.SetLong(unit, ratios + 2 * k, ratio - static_cast<std::uint32_t>(k));
    };
    eligibility(0x32CE, 0x32F6, 36000000.0f, 999722222u); // 10 h
    eligibility(0x32D8, 0x32FE, 90000000.0f, 1000000000u); // 1 day 01:00:00, 100 %
    eligibility(0x32E2, 0x3306, 864000000.0f, 995000000u);
    eligibility(0x32EC, 0x330E, 1728000000.0f, 990000000u);
    eligibility(0x335E, 0x337C, 86400000.0f, 980000000u);
    eligibility(0x3368, 0x3384, 2592000000.0f, 970000000u);
    eligibility(0x3372, 0x338C, 31536000000.0f, 960000000u);
    sim.SetHolding(unit, 0x3394, Stamp(2024, 3, 8, 23, 59, 59));
    sim.SetHolding(unit, 0x339A, Stamp(2024, 2, 29, 23, 59, 59));
    sim.SetHolding(unit, 0x33A0, Stamp(2023, 12, 31, 23, 59, 59));
    eligibility(0x3316, 0x333E, 3600000.0f, 950000000u);
    eligibility(0x3320, 0x3346, 7200000.0f, 940000000u);
    eligibility(0x332A, 0x334E, 10800000.0f, 930000000u);
    eligibility(0x3334, 0x3356, 14400000.0f, 920000000u);
    // Real-time floats (0x4000 x 66), on the secondary side as the meter gives them: powers in W, var
    // and VA, so that with the CT's ratio they agree with the volts and amperes shown beside them.
    const float readings[33] = { 50.0f, 230.1f, 229.8f, 231.0f, 230.3f, 398.6f, 397.9f, 399.2f, 398.6f, 3.2f, 3.1f,
        3.3f, 3.2f, 0.1f, 700.0f, 680.0f, 720.0f, 2100.0f, 200.0f, 190.0f, 210.0f, 600.0f, 730.0f, 710.0f, 750.0f,
        2190.0f, 0.96f, 0.96f, 0.96f, 0.96f, 0.004f, 0.02f, 76.0f };
    for (int k = 0; k < 33; ++k)
        sim.SetFloat(unit, 0x4000 + 2 * k, readings[k]);
    // Unbalance floats for the sequence page, THD, spectra, demands, sequence and angles.
    sim.SetFloat(unit, 0x403C, 0.004f);
    sim.SetFloat(unit, 0x403E, 0.02f);
    Ramp(sim, unit, 0x4042, 8, 210, 15);
    Ramp(sim, unit, 0x404A, 102, 100, 3);
    Ramp(sim, unit, 0x40B0, 99, 200, 4);
    sim.SetHolding(unit, 0x411E, Stamp(2024, 3, 9, 13, 30, 0));
    for (int r = 0; r < 12; ++r) {
        QVector<std::uint16_t> record = { static_cast<std::uint16_t>(600 + r), static_cast<std::uint16_t>(650 + r),
            static_cast<std::uint16_t>(900 + r) };
        record += Stamp(2024, 3, 9, 10, r, 0);
        sim.SetHolding(unit, 0x4124 + 9 * r, record);
    }
    for (int r = 0; r < 9; ++r) {
        QVector<std::uint16_t> record = { static_cast<std::uint16_t>(2000 + r), static_cast<std::uint16_t>(2100 + r),
            static_cast<std::uint16_t>(2500 + r) };
        record += Stamp(2024, 3, 8, 9, r, 0);
        sim.SetHolding(unit, 0x4190 + 9 * r, record);
    }
    sim.SetHolding(unit, 0x4190 + 81, { 2200, 10, 300, 20, 2300 });
    sim.SetHolding(
        unit, 0x44A8, { 2300, 0, 5, -3 & 0xFFFF, 0, 0, 3200, static_cast<std::uint16_t>(-1200), 12, 4, 0, 0 });
    sim.SetHolding(unit, 0x44B4,
        { 1200, static_cast<std::uint16_t>(-1200), 300, 1500, static_cast<std::uint16_t>(-900), 1200, 0, 1200, 2400 });
    // Energies: each value register pair holds a growing count of tenths.
    Ramp(sim, unit, 0x11B2, 18, 0, 1);
    for (int k = 0; k < 9; ++k)
        sim.SetLong(unit, 0x11B2 + 2 * k, 123456u + 1000u * static_cast<unsigned>(k));
    sim.SetHolding(unit, 0x11C4, Stamp(2024, 3, 1, 0, 0, 0));
    sim.SetHolding(unit, 0x1300, Stamp(2024, 2, 29, 23, 59, 59));
    sim.SetHolding(unit, 0x33AC, Stamp(2024, 3, 9, 0, 0, 0));
    sim.SetHolding(unit, 0x4344, Stamp(2024, 2, 29, 23, 59, 59));
    for (int start : { 0x13F8, 0x1366, 0x148A, 0x12BC, 0x122A })
        for (int k = 0; k < 25; ++k)
            sim.SetLong(unit, start + 2 * k, 5000u + 10u * static_cast<unsigned>(k));
    for (int start : { 0x1398, 0x13B8, 0x13D8, 0x1306, 0x1326, 0x1346, 0x142A, 0x144A, 0x146A, 0x125C, 0x127C, 0x129C,
             0x11CA, 0x11EA, 0x120A })
        for (int k = 0; k < 16; ++k)
            sim.SetLong(unit, start + 2 * k, 1000u + 10u * static_cast<unsigned>(k));
    for (int k = 0; k < 9; ++k)
        sim.SetLong(unit, 0x12EE + 2 * k, 100000u + 100u * static_cast<unsigned>(k));
    // Relays off, inputs 1 and 3 on.
    sim.SetCoil(unit, 0, false);
    sim.SetCoil(unit, 1, false);
    for (int d = 0; d < 4; ++d)
        sim.SetDiscrete(unit, d, d % 2 == 0);
    FillLogs(sim, unit);
}

void FillQuorvaRProfile(MeterSim& sim, int unit, const QString& model)
{
    TQuorvaRProfile::FromModelText(model).ApplyTo(sim, unit);
}
