#include "QuorvaKProfile.h"

#include "MeterSim.h"
#include "QuorvaKDataLogSim.h"
#include "QuorvaKLive.h"
#include "SimLive.h"
#include "SimProfiles.h"

#include <QVariant>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <memory>

namespace {

// Two characters per register, the first in the high byte, padded with 0.
void PutText(QVector<std::uint16_t>& r, int address, const QString& text, int registers)
{
    const QByteArray bytes = text.toLatin1();
    for (int k = 0; k < registers; ++k) {
        const auto byte = [&bytes](int i) { return i < bytes.size() ? static_cast<std::uint8_t>(bytes[i]) : 0; };
        r[address + k] = static_cast<std::uint16_t>(byte(2 * k) << 8 | byte(2 * k + 1));
    }
}

// The firmware a unit reports, after the letter rule of the "CR" and "CX" codes ("1.01" is A.01).
QString UnitFirmware(const MeterSim& sim, int unit)
{
    const QString code = sim.Text(unit, 0xF000, 1);
    QString firmware = sim.Text(unit, 0xF004, 2);
    if ((code == QLatin1String("CR") || code == QLatin1String("CX")) && !firmware.isEmpty() && firmware.at(0).isDigit())
        firmware[0] = QChar(firmware.at(0).unicode() - u'1' + u'A');
    return firmware;
}

// Where the simulated meter keeps its event records (outside every block the family reads).
constexpr int EventStore = 0xA000;
constexpr int MaxEvents = 1000;

bool IsQuorvaKUnit(const MeterSim& sim, int unit)
{
    return sim.Text(unit, 0xF000, 1).startsWith(QLatin1Char('C'));
}

// ---- Waveform capture log ----
// Capture n (from 1) is made up from its number, so any newest number a test sets is served.
// The newest number sits at 801E (below "3.01") or in word 3 of the window at 8E00 / 8F00.

enum class WaveLayout { G1, G2, G3 };

WaveLayout UnitWaveLayout(const MeterSim& sim, int unit)
{
    const QString firmware = UnitFirmware(sim, unit);
    if (firmware >= QLatin1String("A.01"))
        return WaveLayout::G3;
    return firmware >= QLatin1String("3.01") ? WaveLayout::G2 : WaveLayout::G1;
}

int WaveBase(WaveLayout layout)
{
    return layout == WaveLayout::G3 ? 0x8F00 : 0x8E00;
}

int NewestCapture(const MeterSim& sim, int unit)
{
    const WaveLayout layout = UnitWaveLayout(sim, unit);
    return layout == WaveLayout::G1 ? sim.Holding(unit, 0x801E) : sim.Holding(unit, WaveBase(layout) + 3);
}

void SetNewestCapture(MeterSim& sim, int unit, int newest)
{
    const WaveLayout layout = UnitWaveLayout(sim, unit);
    if (layout == WaveLayout::G1)
        sim.SetHolding(unit, 0x801E, static_cast<std::uint16_t>(newest));
    else
        sim.SetHolding(unit, WaveBase(layout) + 2, { 11, static_cast<std::uint16_t>(newest) });
}

// The 14 header words of capture n: the time, a manual, DI or sag trigger by turns.
std::array<std::uint16_t, 14> CaptureHeader(int n, WaveLayout layout)
{
    std::array<std::uint16_t, 14> h {};
    const std::uint16_t time[7]
        = { 2024, 1, 17, 8, static_cast<std::uint16_t>(n % 60), 0, static_cast<std::uint16_t>(10 * n % 1000) };
    std::copy(time, time + 7, h.begin());
    switch (n % 3) {
    case 0:
        h[7] = 1;
        break;
    case 1:
        h[8] = 0x0009; // DI 111 off to on, DI 112 on to off
        break;
    default:
        h[11] = layout == WaveLayout::G1 ? 1 : 5; // phases A and C
        break;
    }
    return h;
}

// Sample m of sample-text block b (12 blocks of `perBlock`): a sine of `perCycle` points.
std::uint16_t CaptureSample(int block, int m, int perBlock, int perCycle)
{
    const int channel = block % 6;
    const int position = block / 6 * perBlock + m;
    const double amplitude = channel < 3 ? 8000 : 3000;
    const double angle = 2 * 3.14159265358979 * (position % perCycle) / perCycle - channel % 3 * 2.0943951;
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(amplitude * std::sin(angle))));
}

void PutFloat(QVector<std::uint16_t>& words, int at, float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    words[at] = static_cast<std::uint16_t>(bits >> 16);
    words[at + 1] = static_cast<std::uint16_t>(bits & 0xFFFF);
}

// The 68-register window of record `record`, window `window` (0: the directory from `record`).
void FillWaveWindow(MeterSim& sim, int unit, int record, int window)
{
    const WaveLayout layout = UnitWaveLayout(sim, unit);
    const bool g3 = layout == WaveLayout::G3;
    const int newest = NewestCapture(sim, unit);
    const int perCycle = g3 && sim.Holding(unit, 0x800A) == 1 ? 128 : 64;
    const int sampleWindows = perCycle == 128 ? 240 : 120;
    QVector<std::uint16_t> w(68, 0);
    w[0] = static_cast<std::uint16_t>(record);
    w[1] = static_cast<std::uint16_t>(window);
    w[3] = static_cast<std::uint16_t>(newest);
    const bool valid = record >= 1 && record <= newest && window <= sampleWindows + 1;
    w[2] = valid ? 11 : 0;
    if (valid && window == 0) {
        for (int j = 0; j < (g3 ? 2 : 4) && record + j <= newest; ++j) {
            const auto h = CaptureHeader(record + j, layout);
            std::copy(h.begin(), h.end(), w.begin() + (g3 ? 10 + 22 * j : 4 + 16 * j));
        }
    } else if (valid && window == 1) {
        const auto h = CaptureHeader(record, layout);
        std::copy(h.begin(), h.end(), w.begin() + (g3 ? 10 : 4));
        if (g3) {
            PutFloat(w, 4, 50.0f);
            PutFloat(w, 6, 0.03f);
            PutFloat(w, 8, 0.001f);
        }
    } else if (valid) {
        const int perBlock = sampleWindows / 12 * 64;
        for (int k = 0; k < 64; ++k) {
            const int index = (window - 2) * 64 + k;
            w[4 + k] = CaptureSample(index / perBlock, index % perBlock, perBlock, perCycle);
        }
    }
    sim.SetHolding(unit, WaveBase(layout), w);
}

// Where each unit's window read stands: a repeated read moves on to the next window.
struct WaveCursor {
    bool Read = false;
};

void InstallWaveHooks(MeterSim& sim)
{
    auto cursors = std::make_shared<std::map<int, WaveCursor>>();
    // G1: the record select fills the header and the 3072 samples.
    sim.AddWriteHook(SimBank::Holding, 0x801F, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit))
            return;
        const int n = sim.Holding(w.Unit, 0x801F);
        QVector<std::uint16_t> block(16 + 3072, 0);
        if (n >= 1 && n <= sim.Holding(w.Unit, 0x801E)) {
            const auto h = CaptureHeader(n, WaveLayout::G1);
            std::copy(h.begin(), h.end(), block.begin());
            for (int k = 0; k < 3072; ++k)
                block[16 + k] = CaptureSample(k / 256, k % 256, 256, 32);
        }
        sim.SetHolding(w.Unit, 0x8020, block);
    });
    // G2 and G3: record and window written, the window filled.
    for (int base : { 0x8E00, 0x8F00 }) {
        sim.AddWriteHook(SimBank::Holding, base, 2, [&sim, cursors, base](const SimWrite& w) {
            if (!IsQuorvaKUnit(sim, w.Unit) || WaveBase(UnitWaveLayout(sim, w.Unit)) != base)
                return;
            (*cursors)[w.Unit].Read = false;
            FillWaveWindow(sim, w.Unit, sim.Holding(w.Unit, base), sim.Holding(w.Unit, base + 1));
        });
        sim.AddReadHook(SimBank::Holding, base, 68, [&sim, cursors, base](int unit, int start, int count) {
            if (start != base || count != 68 || !IsQuorvaKUnit(sim, unit)
                || WaveBase(UnitWaveLayout(sim, unit)) != base)
                return;
            WaveCursor& cursor = (*cursors)[unit];
            if (cursor.Read) {
                int record = sim.Holding(unit, base);
                int window = sim.Holding(unit, base + 1);
                if (window == 0)
                    record += UnitWaveLayout(sim, unit) == WaveLayout::G3 ? 2 : 4;
                else
                    ++window;
                FillWaveWindow(sim, unit, record, window);
            }
            cursor.Read = true;
        });
    }
    // Sensor commands: the operation block 9400 tells the command's result for that sensor;
    // register 940F set to 1 makes the module reject them.
    sim.AddWriteHook(SimBank::Holding, 0x9400, 5, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit))
            return;
        const bool rejected = sim.Holding(w.Unit, 0x940F) == 1;
        const int command = sim.Holding(w.Unit, 0x9404);
        sim.SetHolding(w.Unit, 0x9405,
            { static_cast<std::uint16_t>(rejected ? 2 : 1), static_cast<std::uint16_t>(command == 1 ? 2 : 1) });
    });
    // 0xAA at 8000 captures now; 0x55 at 800E empties the log.
    sim.AddWriteHook(SimBank::Holding, 0x8000, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x8000) != 0xAA)
            return;
        SetNewestCapture(sim, w.Unit, NewestCapture(sim, w.Unit) + 1);
        sim.SetHolding(w.Unit, 0x8000, 0);
    });
    sim.AddWriteHook(SimBank::Holding, 0x800E, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x800E) != 0x55)
            return;
        SetNewestCapture(sim, w.Unit, 0);
        sim.SetHolding(w.Unit, 0x800E, 0);
    });
}

// The TOU calendar a meter holds after "Restore to Defaults": one season from January 1 on
// schedule 1, one segment from 00:00 on tariff 1, TOU on, billing at the end of the month, DST off
// (format 1 from the last Sunday of March to October), ten-year holidays off.
QList<std::pair<int, QVector<std::uint16_t>>> TouDefaults()
{
    QVector<std::uint16_t> general(14, 0);
    general[0] = 1; // seasons
    general[1] = 1; // schedules
    general[2] = 1; // segments
    general[3] = 1; // tariffs
    general[7] = 1; // TOU on
    general[10] = 1; // billing day
    QVector<std::uint16_t> seasons(36, 0);
    seasons[0] = 1;
    seasons[1] = 1;
    seasons[2] = 1;
    QVector<std::uint16_t> dst(24, 0);
    for (int k : { 2, 7, 12, 18 })
        dst[k] = 1;
    for (int k : { 14, 20 })
        dst[k] = 5;
    QList<std::pair<int, QVector<std::uint16_t>>> blocks { { 0x7800, general }, { 0x7820, seasons }, { 0x7700, dst } };
    for (int s = 0; s < 14; ++s) {
        QVector<std::uint16_t> schedule(42, 0);
        schedule[2] = 1; // tariff 1 from 00:00
        blocks.append({ 0x7844 + 42 * s, schedule });
    }
    blocks.append({ 0x7A90, QVector<std::uint16_t>(90, 0) });
    blocks.append({ 0x7F00, QVector<std::uint16_t>(97, 0) });
    return blocks;
}

void InstallWriteHooks(MeterSim& sim)
{
    if (sim.property("QuorvaKWriteHooks").toBool())
        return;
    sim.setProperty("QuorvaKWriteHooks", true);
    InstallWaveHooks(sim);
    QuorvaKDataLogSim::InstallHooks(sim);
    // The channel-1 address: below "3.01" the meter answers at its new address once it has
    // acknowledged the write; from "3.01" it keeps the channel the program talks on.
    sim.AddWriteHook(SimBank::Holding, 0x1001, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || UnitFirmware(sim, w.Unit) >= QLatin1String("3.01"))
            return;
        const int address = sim.Holding(w.Unit, 0x1001);
        if (address >= 1 && address <= 247)
            sim.MoveUnit(w.Unit, address);
    });
    // Command registers: 1 starts the action, the register reads 0 again.
    sim.AddWriteHook(SimBank::Holding, 0x1011, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x1011) != 1)
            return;
        sim.SetHolding(w.Unit, 0x1034, { 0, 0 });
        sim.SetHolding(w.Unit, 0x1011, 0);
    });
    // 0x0A at 1010 resets the maxima and minima; the next measurement restarts them.
    sim.AddWriteHook(SimBank::Holding, 0x1010, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x1010) != 0x0A)
            return;
        for (const auto& [blocks, maximum] : QuorvaKMaxMinBlocks)
            SimResetMaxMinRows(sim, w.Unit, blocks, maximum);
        SimResetExtremes(sim, w.Unit, 0x4606, 3, true);
        sim.SetHolding(w.Unit, 0x1010, 0);
    });
    // A clock written (with or without the weekday) runs on from there.
    sim.AddWriteHook(SimBank::Holding, 0x103F, 7, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit))
            return;
        const QVector<std::uint16_t> t = sim.Words(w.Unit, SimBank::Holding, 0x1040, 6);
        const QDateTime time(QDate(t[0], t[1], t[2]), QTime(t[3], t[4], t[5]));
        if (time.isValid())
            sim.SetDeviceClock(w.Unit, time);
    });
    // With live values the totals and nets follow import and export, also after a preset of either.
    sim.AddReadHook(SimBank::Holding, 0x4048, 18, [&sim](int unit, int, int) {
        if (sim.LiveValues() && IsQuorvaKUnit(sim, unit))
            QuorvaKEnergyTotals(sim, unit);
    });
    // Energy resets: the totals and per-phase energies (1016) and the bi-directional energies (1686).
    sim.AddWriteHook(SimBank::Holding, 0x1016, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x1016) != 1)
            return;
        sim.SetHolding(w.Unit, 0x4048, QVector<std::uint16_t>(18, 0));
        sim.SetHolding(w.Unit, 0x4620, QVector<std::uint16_t>(30, 0));
        sim.SetHolding(w.Unit, 0x1016, 0);
    });
    sim.AddWriteHook(SimBank::Holding, 0x1686, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x1686) != 1)
            return;
        sim.SetHolding(w.Unit, 0x4080, QVector<std::uint16_t>(12, 0));
        sim.SetHolding(w.Unit, 0x1686, 0);
    });
    // 10 written to 103A + t clears the current month's maximum demands of tariff t (Sharp, Peak and
    // Valley at 7500, Normal and Total at 7560; eight records of a value and a packed stamp each).
    for (int t = 0; t < 5; ++t)
        sim.AddWriteHook(SimBank::Holding, 0x103A + t, 1, [&sim, t](const SimWrite& w) {
            if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x103A + t) != 10)
                return;
            SimClearExtremes(sim, w.Unit, 0x7500 + 32 * t, 8, { TSimExtremeForm::Packed });
            sim.SetHolding(w.Unit, 0x103A + t, 0);
        });
    // Clearing the switching log.
    sim.AddWriteHook(SimBank::Holding, 0x1687, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x1687) != 1)
            return;
        SetQuorvaKSwitchingLog(sim, w.Unit, {});
        sim.SetHolding(w.Unit, 0x1687, 0);
    });
    // The first record wanted, written at 6D00: the 88-word window from 6D00 shows it and up to four
    // more (word 1, the newest record number at 6D01, stays as it is).
    sim.AddWriteHook(SimBank::Holding, 0x6D00, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || w.Start != 0x6D00)
            return;
        const QList<QVector<std::uint16_t>> log = QuorvaKSwitchingLog(sim, w.Unit);
        const int first = sim.Holding(w.Unit, 0x6D00);
        QVector<std::uint16_t> window(87, 0);
        int count = 0;
        for (int k = first; k >= 1 && k <= log.size() && count < 5; ++k, ++count)
            for (int i = 0; i < 17 && i < log[k - 1].size(); ++i)
                window[2 + 17 * count + i] = log[k - 1][i];
        window[1] = static_cast<std::uint16_t>(17 * count);
        sim.SetHolding(w.Unit, 0x6D02, window.mid(1));
    });
    // The event window: first record and count written, the 83-register reply filled.
    sim.AddWriteHook(SimBank::Holding, 0x8CFE, 2, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit))
            return;
        const int newest = sim.Holding(w.Unit, 0x8CFD);
        const int first = sim.Holding(w.Unit, 0x8CFE);
        int count = std::min<int>(sim.Holding(w.Unit, 0x8CFF), 10);
        if (first < 1 || first > newest)
            count = 0;
        count = std::min(count, newest - first + 1);
        QVector<std::uint16_t> window(82, 0);
        window[0] = static_cast<std::uint16_t>(first);
        window[1] = static_cast<std::uint16_t>(count);
        for (int i = 0; i < count; ++i)
            for (int k = 0; k < 8; ++k)
                window[2 + 8 * i + k] = sim.Holding(w.Unit, EventStore + 8 * (first - 1 + i) + k);
        sim.SetHolding(w.Unit, 0x8CFE, window);
    });
    sim.AddWriteHook(SimBank::Holding, 0x800F, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x800F) != 0x55)
            return;
        sim.SetHolding(w.Unit, 0x8CFD, 0);
        sim.SetHolding(w.Unit, 0x800F, 0);
    });
    // Alarm-log flags reset from "3.01": the new-record flag clears.
    sim.AddWriteHook(SimBank::Holding, 0x1021, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x1021) != 0x0A)
            return;
        sim.SetHolding(w.Unit, 0x102E, static_cast<std::uint16_t>(sim.Holding(w.Unit, 0x102E) & ~1u));
        sim.SetHolding(w.Unit, 0x1021, 0);
    });
    // 1 in word 8 of the TOU general block restores the calendar's defaults; the fault status word
    // stays as it was.
    sim.AddWriteHook(SimBank::Holding, 0x7808, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || sim.Holding(w.Unit, 0x7808) != 1)
            return;
        for (const auto& [start, words] : TouDefaults())
            sim.SetHolding(w.Unit, start, words);
    });
    // 0x1039 prepares the ten-year holiday write.
    for (int command : { 0x101A, 0x101C, 0x1039 })
        sim.AddWriteHook(SimBank::Holding, command, 1, [&sim, command](const SimWrite& w) {
            if (IsQuorvaKUnit(sim, w.Unit))
                sim.SetHolding(w.Unit, command, 0);
        });
}

const char* SwitchingLogProperty(int unit)
{
    static thread_local QByteArray name;
    name = "QuorvaKSwitchingLog" + QByteArray::number(unit);
    return name.constData();
}

} // namespace

void SetQuorvaKSwitchingLog(MeterSim& sim, int unit, const QList<QVector<std::uint16_t>>& records)
{
    sim.setProperty(SwitchingLogProperty(unit), QVariant::fromValue(records));
    sim.SetHolding(unit, 0x6D01, static_cast<std::uint16_t>(records.size()));
}

QList<QVector<std::uint16_t>> QuorvaKSwitchingLog(const MeterSim& sim, int unit)
{
    return sim.property(SwitchingLogProperty(unit)).value<QList<QVector<std::uint16_t>>>();
}

QVector<std::uint16_t> QuorvaKSwitchingRecord(
    const QDateTime& time, int mode, bool toGenerator, const std::array<std::uint32_t, 6>& energies)
{
    const QDate d = time.date();
    const QTime t = time.time();
    QVector<std::uint16_t> r { static_cast<std::uint16_t>((d.year() - 2000) << 8 | d.month()),
        static_cast<std::uint16_t>(d.day() << 8 | t.hour()), static_cast<std::uint16_t>(t.minute() << 8 | t.second()),
        static_cast<std::uint16_t>(mode), static_cast<std::uint16_t>(toGenerator ? 1 : 0) };
    for (std::uint32_t e : energies)
        r += { static_cast<std::uint16_t>(e >> 16), static_cast<std::uint16_t>(e & 0xFFFF) };
    return r;
}

TQuorvaKProfile TQuorvaKProfile::ForModel(int modelIndex, const QString& firmware)
{
    static const char* const Codes[5] = { "CA", "CB", "CG", "CM", "CR" };
    TQuorvaKProfile profile;
    const int model = modelIndex >= 0 && modelIndex < 5 ? modelIndex : 0;
    profile.ModelCode = QString::fromLatin1(Codes[model]);
    profile.VariantDigit = model == 4 ? QLatin1Char('6') : QLatin1Char('0');
    profile.Firmware = firmware;
    return profile;
}

QString TQuorvaKProfile::IdentificationText() const
{
    return SimIdentificationText(ModelCode, VariantDigit, Firmware);
}

QVector<std::uint16_t> TQuorvaKProfile::IdentificationWords() const
{
    const QByteArray bytes = IdentificationText().toLatin1();
    QVector<std::uint16_t> words;
    for (int k = 0; k + 1 < bytes.size(); k += 2)
        words += static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(bytes[k]) << 8 | static_cast<std::uint8_t>(bytes[k + 1]));
    return words;
}

QVector<std::uint16_t> TQuorvaKProfile::HoldingRegisters() const
{
    QVector<std::uint16_t> r(0x10000, 0);
    const QVector<std::uint16_t> ident = IdentificationWords();
    for (int k = 0; k < ident.size(); ++k)
        r[0xF000 + k] = ident[k];

    r[0x0FFD] = 0;
    r[0x0FFE] = 0; // port 1 protocol: Modbus
    r[0x0FFF] = 0; // port 1 parity: Even
    r[0x1000] = Password;
    r[0x1001] = Address;
    r[0x1002] = Baudrate;
    r[0x1003] = VoltageWiring;
    r[0x1004] = CurrentWiring;
    r[0x1005] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(Pt1Tenths) >> 16);
    r[0x1006] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(Pt1Tenths) & 0xFFFF);
    r[0x1007] = Pt2Tenths;
    r[0x1008] = Ct1;
    r[0x1009] = Ct2;
    r[0x100A] = 1000; // active energy pulse constant
    r[0x100B] = 1000; // reactive energy pulse constant
    r[0x100C] = 60; // backlight time
    r[0x100D] = 15; // demand period
    r[0x100E] = 1; // sliding window demand
    r[0x1019] = EnergyReadingType;
    r[0x101D] = RTReadingFlag;
    r[0x1020] = 1;
    r[0x1022] = Ct41;
    r[0x1023] = Ct42;
    r[0x102C] = 100;
    r[0x102F] = Baudrate2;
    r[0x1031] = 2; // port 2 address
    r[0x1036] = ModulePresence;
    r[0x101F] = SealWord;
    r[0x1034] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(RunTimeHundredths) >> 16);
    r[0x1035] = static_cast<std::uint16_t>(static_cast<std::uint32_t>(RunTimeHundredths) & 0xFFFF);
    r[0x1037] = static_cast<std::uint16_t>(TemperatureTenths);
    for (int k = 0; k < 7; ++k)
        r[0x103F + k] = Clock[k];
    r[0xFF00] = ProfiAddress;
    // Slots 1-8 in words 0-31, slot 9 in words 32-35, slot 10 in words 39-42.
    static const int SlotWord[10] = { 0, 4, 8, 12, 16, 20, 24, 28, 32, 39 };
    for (int slot = 0; slot < 10 && slot < ModuleSlots.size(); ++slot)
        PutText(r, 0xF009 + SlotWord[slot], ModuleSlots[slot], 4);
    PutText(r, 0xF040, SerialNumber, 16);
    PutText(r, 0xF050, DeviceName, 16);
    for (int k = 0; k < 3; ++k)
        r[0xF060 + k] = Mac[k];
    r[0xF112] = HardwareVariant;
    // I/O module settings 109E-10F3 (both sets alike): inputs 1 and 3 count, pulse constant 1,
    // latching relays with 500 ms on time, 80 ms energy pulses, 4-20 mA outputs driven by Volts
    // AN and I A on a single slope, 0-20 mA inputs; the relay module alike; module types at F200.
    for (int set = 0; set < 2; ++set) {
        const int b = 0x109E + 18 * set;
        const std::uint16_t words[18] = { 0x0005, 1, 0, 0, 500, 0x0005, 1, 0, 80, 1, 2, 1, 0x0005, 1, 0, 0, 500, 0 };
        for (int k = 0; k < 18; ++k)
            r[b + k] = words[k];
        r[0x10C2 + 2 * set] = 1;
        r[0x10C3 + 2 * set] = 9;
    }
    r[0x10C6] = 0;
    r[0x10C7] = 1;
    r[0x10C8] = 500;
    for (int curve = 0; curve < 4; ++curve) {
        const int c = 0x10D0 + 9 * curve;
        const std::uint16_t words[9] = { 1, 0, 1000, 2000, 3000, 819, 1638, 2458, 4096 };
        for (int k = 0; k < 9; ++k)
            r[c + k] = words[k];
    }
    r[0xF200] = 0x4130; // "A0"
    r[0xF202] = 0x4330; // "C0"
    r[0xF1F0] = CurrentInputType;
    for (const auto& [start, words] : TouDefaults())
        std::copy(words.begin(), words.end(), r.begin() + start);
    r[0x780E] = TouFaultStatus;

    // Samples of the logs: maxima and minima of every channel, two alarm and two SOE records.
    const std::uint16_t stamp[6] = { 2024, 1, 16, 23, 59, 30 };
    for (int block : { 0x4136, 0x4191, 0x41E5, 0x4240, 0x4606 })
        for (int channel = 0; channel < (block == 0x4606 ? 3 : 13); ++channel) {
            r[block + 7 * channel] = static_cast<std::uint16_t>(block < 0x41E5 || block == 0x4606 ? 2300 : 2100);
            for (int k = 0; k < 6; ++k)
                r[block + 7 * channel + 1 + k] = stamp[k];
        }
    const std::uint16_t alarms[2][10]
        = { { 0x0101, 1, 2400, 2024, 1, 16, 10, 20, 30, 125 }, { 0x0100, 1, 2290, 2024, 1, 16, 10, 21, 0, 500 } };
    const std::uint16_t soe[2][8] = { { 2024, 1, 16, 9, 0, 1, 250, 0x0001 }, { 2024, 1, 16, 9, 0, 5, 750, 0x0000 } };
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 10; ++k)
            r[0x42A9 + 10 * i + k] = alarms[i][k];
        for (int k = 0; k < 8; ++k)
            r[0x4399 + 8 * i + k] = soe[i][k];
    }
    r[0x43E9 + 80] = 1; // SOE records of QEM-IOA1
    r[0x102E] = 1; // a new alarm record
    r[0x102E + 4] = 2;
    r[0x102E + 5] = 2;
    // A sample alarm rule: Volts AN above 240 V (secondary x 10 at the PT ratio), 1 s.
    r[0x1046] = 1;
    r[0x1048] = 1;
    for (int rule = 0; rule < 16; ++rule)
        r[0x104F + 5 * rule] = 1; // greater than
    r[0x104E] = 1;
    r[0x104F] = 1;
    r[0x1050] = 2400;
    r[0x1051] = 100;

    // Waveform capture triggers (8001-800D): DI 111 off to on, sag at 90 % for 4 half-cycles,
    // swell at 110 %, over-current at 120 %, 220 V and 5 A rated.
    r[0x8001] = 1;
    r[0x8004] = 220;
    r[0x8005] = 1;
    r[0x8006] = 90;
    r[0x8007] = 4;
    r[0x8009] = 110;
    r[0x800B] = 5000;
    r[0x800C] = 1;
    r[0x800D] = 120;
    // Wireless temperature module settings (9200-9202): 5 min, 1 min in alarm, 80 degrees.
    r[0x9200] = 5;
    r[0x9201] = 1;
    r[0x9202] = 80;
    // The module (9100: MAC, PAN ID, channel, local address) and two sensors (9204, 15 words each).
    const std::uint16_t module[7] = { 0x0012, 0x4B00, 0x0001, 0x0203, 0x1A2B, 15, 0x0001 };
    std::copy(module, module + 7, r.begin() + 0x9100);
    r[0x9203] = 2;
    for (int s = 0; s < 2; ++s) {
        const std::uint32_t tenThousandths = 253000 + 10000 * static_cast<std::uint32_t>(s); // 25.3, 26.3 degrees
        const std::uint16_t sensor[15] = { 0, 0x0012, 0x4B00, 0x0A0B, static_cast<std::uint16_t>(0x0C01 + s),
            static_cast<std::uint16_t>(tenThousandths >> 16), static_cast<std::uint16_t>(tenThousandths & 0xFFFF), 1,
            static_cast<std::uint16_t>(80 - s), 0x1801, 0x1108, 0x0530, 12, 3, 0 };
        std::copy(sensor, sensor + 15, r.begin() + 0x9204 + 15 * s);
    }

    const int events = static_cast<int>(std::min<qsizetype>(Events.size(), MaxEvents));
    r[0x8CFD] = static_cast<std::uint16_t>(events);
    for (int n = 0; n < events; ++n)
        for (int k = 0; k < 8; ++k)
            r[EventStore + 8 * n + k] = Events[n][static_cast<std::size_t>(k)];
    return r;
}

QVector<std::uint16_t> TQuorvaKProfile::Block(std::uint16_t start, int count) const
{
    const QVector<std::uint16_t> r = HoldingRegisters();
    return r.mid(start, qMin(count, 0x10000 - start));
}

const QList<std::pair<int, int>>& TQuorvaKProfile::RegisterSpans()
{
    static const QList<std::pair<int, int>> Spans {
        { 0x0102, 0x010F }, // Net Module
        { 0x0200, 0x02AA }, // Net Module 2
        { 0x0400, 0x0414 }, // BACnet module
        { 0x0FFD, 0x1700 }, // General, I/O modules, alarms, data-log settings, bi-directional energy
        { 0x3000, 0x3420 }, // high-speed metering
        { 0x4000, 0x4700 }, // metering, energy, harmonics, logs of SOE and alarms
        { 0x6000, 0x8000 }, // data-log windows, custom read, amplitudes, TOU energy and settings, holidays
        { 0x8000, 0x9410 }, // waveform and event logs, I/O module extras, wireless temperature
        { 0xF000, 0xF800 }, // identification, device information, holiday codes
        { 0xFF00, 0xFF01 }, // system status
    };
    return Spans;
}

void TQuorvaKProfile::ApplyTo(MeterSim& sim, int unit) const
{
    sim.AddUnit(unit);
    InstallWriteHooks(sim);
    const QVector<std::uint16_t> image = HoldingRegisters();
    for (const auto& [first, end] : RegisterSpans())
        sim.SetHolding(unit, first, image.mid(first, end - first));
    SetEvents(sim, unit, Events);
    SetNewestCapture(sim, unit, Captures);
    QuorvaKDataLogSim::ApplyDefaults(sim, unit);
    for (int k = 0; k < 10; ++k)
        sim.SetCoil(unit, k, false);
    for (int k = 0; k < 28; ++k)
        sim.SetDiscrete(unit, k, false);
    // The network module answers its MAC read at 254.
    if (!sim.HasUnit(254))
        sim.SetAlias(254, unit);
}

void TQuorvaKProfile::SetQemTCode(MeterSim& sim, int unit, const QString& code)
{
    sim.SetText(unit, 0xF009 + 32, code.left(2), 1);
}

TQuorvaKProfile TQuorvaKProfile::FromModelText(const QString& model)
{
    QString name = model.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString firmware = model.section(QLatin1Char(':'), 1, 1).trimmed();
    if (name.startsWith(QLatin1String("Quorva "), Qt::CaseInsensitive))
        name = name.mid(7).trimmed();
    static const char* const Names[5] = { "K", "KD", "KT", "KV", "KZ" };
    for (int m = 0; m < 5; ++m)
        if (name.compare(QLatin1String(Names[m]), Qt::CaseInsensitive) == 0)
            return ForModel(
                m, firmware.isEmpty() ? (m == 4 ? QStringLiteral("1.01") : QStringLiteral("3.01")) : firmware);
    TQuorvaKProfile profile;
    if (name.isEmpty()) {
        // No model named: the newest meter, on which every page of the family exists.
        profile.ModelCode = QStringLiteral("CR");
        profile.VariantDigit = QLatin1Char('1');
        profile.Firmware = firmware.isEmpty() ? QStringLiteral("1.01") : firmware;
        return profile;
    }
    if (name.size() >= 2) {
        profile.ModelCode = name.left(2).toUpper();
        if (name.size() >= 3)
            profile.VariantDigit = name.at(2);
    }
    if (!firmware.isEmpty())
        profile.Firmware = firmware;
    return profile;
}

void FillQuorvaKProfile(MeterSim& sim, int unit, const QString& model)
{
    TQuorvaKProfile profile = TQuorvaKProfile::FromModelText(model);
    profile.ModulePresence = 0x45; // QEM-IOA1, QEM-IOB1 and QEM-T, as the module slots list them
    profile.ApplyTo(sim, unit);
    // Its phasors stand apart as the meter's at its first instant do, not all on one spot.
    WriteQuorvaKPhaseAngles(sim, unit, TSimLoadModel(static_cast<unsigned>(unit)).At(0));
    // A meter tried by hand has records in every data log: frequency and power factor every 5
    // minutes, demand every 15, and the voltages of the fourth log every minute.
    QuorvaKDataLogSim::SetSettings(sim, unit, 1, { 0x4000, 0x4001, 0x403A, 0x403B }, 5, 5);
    QuorvaKDataLogSim::SetSettings(sim, unit, 2, { 0x4042, 0x4043, 0x4044, 0x4045 }, 5, 15);
    QuorvaKDataLogSim::SetSettings(sim, unit, 3, { 0x4002, 0x4003, 0x4004, 0x4005, 0x4006, 0x4007 }, 10, 1);
    QuorvaKDataLogSim::SetRecords(sim, unit, 1, 500);
    QuorvaKDataLogSim::SetRecords(sim, unit, 2, 200);
    QuorvaKDataLogSim::SetRecords(sim, unit, 3, 800);
}

QList<std::array<std::uint16_t, 8>> TQuorvaKProfile::SampleEvents(int count)
{
    QList<std::array<std::uint16_t, 8>> events;
    for (int n = 0; n < count; ++n) {
        const int minute = n % 60;
        events.append({ static_cast<std::uint16_t>(24 << 8 | 1), static_cast<std::uint16_t>(17 << 8 | 8),
            static_cast<std::uint16_t>(minute << 8 | 30), static_cast<std::uint16_t>(10 * n % 1000),
            static_cast<std::uint16_t>(n % 2 ? 0x0008 : 0x0001), 230, static_cast<std::uint16_t>(n % 2 ? 110 : 90),
            static_cast<std::uint16_t>(n + 2) });
    }
    return events;
}

void TQuorvaKProfile::SetEvents(MeterSim& sim, int unit, const QList<std::array<std::uint16_t, 8>>& events)
{
    const int count = static_cast<int>(std::min<qsizetype>(events.size(), MaxEvents));
    QVector<std::uint16_t> store(8 * MaxEvents, 0);
    for (int n = 0; n < count; ++n)
        for (int k = 0; k < 8; ++k)
            store[8 * n + k] = events[n][static_cast<std::size_t>(k)];
    sim.SetHolding(unit, EventStore, store);
    sim.SetHolding(unit, 0x8CFD, static_cast<std::uint16_t>(count));
}

void TQuorvaKProfile::SetCaptures(MeterSim& sim, int unit, int count)
{
    SetNewestCapture(sim, unit, count);
}

void TQuorvaKProfile::SetSensorCommandsAccepted(MeterSim& sim, int unit, bool accepted)
{
    sim.SetHolding(unit, 0x940F, static_cast<std::uint16_t>(accepted ? 0 : 1));
}
