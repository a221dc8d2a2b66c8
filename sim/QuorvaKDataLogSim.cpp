#include "QuorvaKDataLogSim.h"

#include "MeterSim.h"
#include "QuorvaKLive.h"
#include "SimDataLog.h"
#include "SimLive.h"

#include <QDateTime>

#include <algorithm>
#include <bit>
#include <optional>

namespace {

// Where the simulated meter keeps its record counts and status bytes (outside every block the
// family reads).
constexpr int UsedStore = 0xC000; // two registers per log
constexpr int StatusStore = 0xC010; // logs 1-3, then log 4
// The load the records were measured on: the address the meter had when it was made, kept with it
// when it moves, so a moved meter's records stay as they are.
constexpr int LoadStore = 0xC012;

const int Headers[4] = { 0x1100, 0x11C0, 0x1280, 0x1500 };
const int Infos[4] = { 0x6100, 0x6200, 0x6300, 0x6500 };

bool IsQuorvaKUnit(const MeterSim& sim, int unit)
{
    return sim.Text(unit, 0xF000, 1).startsWith(QLatin1Char('C'));
}

int Window(int log)
{
    return log == 3 ? 0x6400 : 0x6000;
}

bool TwoRegisters(int reg)
{
    return (reg >= 0x4000 && reg <= 0x4059) || (reg >= 0x4600 && reg <= 0x463D) || (reg >= 0x4349 && reg <= 0x4380)
        || (reg >= 0x4389 && reg <= 0x4398);
}

bool FloatItem(int reg)
{
    return (reg >= 0x4000 && reg <= 0x4046) || (reg >= 0x4600 && reg <= 0x4604) || (reg >= 0x4389 && reg <= 0x4397);
}

int Registers(const MeterSim& sim, int unit, int log)
{
    return sim.Holding(unit, Headers[log]) >> 8;
}

int Interval(const MeterSim& sim, int unit, int log)
{
    return std::max<int>(sim.Holding(unit, Headers[log] + 1), 1);
}

std::uint32_t Used(const MeterSim& sim, int unit, int log)
{
    return sim.Long(unit, UsedStore + 2 * log);
}

// With fixed values the records start at a known time; with live values the newest is the last
// interval before the clocks started. Either way a record's time is fixed: the meter stored it
// then, and neither a clock that runs on nor one set later moves it.
QDateTime RecordTime(const MeterSim& sim, int unit, int log, std::uint32_t record)
{
    const qint64 interval = Interval(sim, unit, log) * 60;
    if (!sim.LiveValues())
        return QDateTime(QDate(2024, 1, 17), QTime(8, 0)).addSecs(static_cast<qint64>(record) * interval);
    const QDateTime started = sim.ClocksStarted();
    const QDateTime midnight(started.date(), QTime(0, 0));
    const QDateTime newest = midnight.addSecs(midnight.secsTo(started) / interval * interval);
    const qint64 back = static_cast<qint64>(Used(sim, unit, log)) - 1 - static_cast<qint64>(record);
    return newest.addSecs(-back * interval);
}

// A record's value of a real-time float item: what the load measured at the record's time, a
// function of that time alone.
std::optional<float> LiveFloat(const MeterSim& sim, int unit, int reg, const QDateTime& time)
{
    if (!sim.LiveValues() || reg < 0x4000 || reg > 0x4046)
        return std::nullopt;
    const QVector<float> floats
        = QuorvaKRealTimeFloats(sim, unit, SimRecordedMeasurement(sim.Holding(unit, LoadStore), time));
    return floats.value((reg - 0x4000) / 2);
}

// The status byte in the window header, whatever was last written there.
void PutStatus(MeterSim& sim, int unit, int log)
{
    const int window = Window(log);
    const std::uint16_t status = sim.Holding(unit, StatusStore + (log == 3 ? 1 : 0));
    sim.SetHolding(unit, window + 1, static_cast<std::uint16_t>((sim.Holding(unit, window + 1) & 0xFF00) | status));
}

void FillWindow(MeterSim& sim, int unit, int base)
{
    const int logIndex = sim.Holding(unit, base) >> 8;
    const int log = base == 0x6400 ? 3 : logIndex;
    QVector<std::uint16_t> window(124, 0);
    window[0] = sim.Holding(unit, base);
    const std::uint32_t start
        = static_cast<std::uint32_t>(sim.Holding(unit, base + 2)) << 16 | sim.Holding(unit, base + 3);
    window[2] = sim.Holding(unit, base + 2);
    window[3] = sim.Holding(unit, base + 3);
    int count = 0;
    if (log >= 0 && log <= 3) {
        const int size = QuorvaKDataLogSim::RecordSize(sim, unit, log);
        const std::uint32_t used = QuorvaKDataLogSim::Records(sim, unit, log);
        const int wanted = sim.Holding(unit, base + 1) >> 8;
        count = std::min(wanted, 240 / size);
        count = start < used ? static_cast<int>(std::min<std::uint32_t>(count, used - start)) : 0;
        for (int j = 0; j < count; ++j) {
            const QVector<std::uint16_t> record = QuorvaKDataLogSim::Record(sim, unit, log, start + j);
            std::copy(record.begin(), record.end(), window.begin() + 4 + j * record.size());
        }
    }
    const std::uint16_t status = sim.Holding(unit, StatusStore + (base == 0x6400 ? 1 : 0));
    window[1] = static_cast<std::uint16_t>(count << 8 | status);
    sim.SetHolding(unit, base, window);
}

void FillInfo(MeterSim& sim, int unit, int log)
{
    const std::uint32_t used = QuorvaKDataLogSim::Records(sim, unit, log);
    sim.SetHolding(unit, Infos[log],
        SimLogInfo(sim.Holding(unit, Headers[log]) & 0xFF, QuorvaKDataLogSim::RecordSize(sim, unit, log), used,
            RecordTime(sim, unit, log, 0), RecordTime(sim, unit, log, used > 0 ? used - 1 : 0)));
}

} // namespace

namespace QuorvaKDataLogSim {

int RecordSize(const MeterSim& sim, int unit, int log)
{
    return 12 + (log == 3 ? 6 : 2) * Registers(sim, unit, log);
}

std::uint32_t Records(const MeterSim& sim, int unit, int log)
{
    return sim.Long(unit, UsedStore + 2 * log);
}

void SetRecords(MeterSim& sim, int unit, int log, std::uint32_t used)
{
    sim.SetLong(unit, UsedStore + 2 * log, used);
}

void SetStatus(MeterSim& sim, int unit, bool log4, std::uint8_t status)
{
    sim.SetHolding(unit, StatusStore + (log4 ? 1 : 0), status);
    PutStatus(sim, unit, log4 ? 3 : 0);
}

void SetSettings(
    MeterSim& sim, int unit, int log, const QVector<std::uint16_t>& itemRegisters, int sectors, int interval)
{
    const int header = Headers[log];
    sim.SetHolding(unit, header,
        { static_cast<std::uint16_t>(itemRegisters.size() << 8 | (sectors & 0xFF)),
            static_cast<std::uint16_t>(interval) });
    QVector<std::uint16_t> items(117, 0);
    std::copy(
        itemRegisters.begin(), itemRegisters.begin() + std::min<qsizetype>(itemRegisters.size(), 117), items.begin());
    sim.SetHolding(unit, header + 2, items);
}

QVector<std::uint16_t> Record(const MeterSim& sim, int unit, int log, std::uint32_t record)
{
    const int registers = Registers(sim, unit, log);
    QVector<std::uint16_t> r;
    r += static_cast<std::uint16_t>(record >> 16);
    r += static_cast<std::uint16_t>(record);
    const QDateTime time = RecordTime(sim, unit, log, record);
    r += SimLogStamp(time);
    // Log 4 holds the averages, then the maxima, then the minima.
    for (int block = 0; block < (log == 3 ? 3 : 1); ++block) {
        for (int k = 0; k < registers; ++k) {
            const int reg = sim.Holding(unit, Headers[log] + 2 + k);
            // The meter keeps a word per listed register: a value of two only where its second
            // register follows in the list.
            if (TwoRegisters(reg) && k + 1 < registers && sim.Holding(unit, Headers[log] + 3 + k) == reg + 1) {
                std::uint32_t bits = 1000 * record + static_cast<std::uint32_t>(k) + static_cast<std::uint32_t>(block);
                if (const auto live = LiveFloat(sim, unit, reg, time))
                    bits = std::bit_cast<std::uint32_t>(*live * (block == 1 ? 1.02f : block == 2 ? 0.98f : 1.0f));
                else if (FloatItem(reg))
                    bits = std::bit_cast<std::uint32_t>(static_cast<float>(200 + record % 100 + 10 * block));
                r += static_cast<std::uint16_t>(bits >> 16);
                r += static_cast<std::uint16_t>(bits);
                ++k;
            } else {
                r += static_cast<std::uint16_t>((record + static_cast<std::uint32_t>(k + block)) % 10000);
            }
        }
    }
    r += 0;
    return r;
}

void ApplyDefaults(MeterSim& sim, int unit)
{
    sim.SetHolding(unit, LoadStore, static_cast<std::uint16_t>(unit));
    SetSettings(sim, unit, 0, { 0x4002, 0x4003, 0x4012, 0x4013, 0x4022, 0x4023 }, 10, 15);
    sim.SetHolding(unit, 0x11B2, { 0, 0x1801, 0x0100, 0, 0x1801, 0x0100, 0, 0 });
    for (int log = 1; log < 4; ++log)
        SetSettings(sim, unit, log, {}, 0, 0);
    SetRecords(sim, unit, 0, 1000);
    for (int log = 1; log < 4; ++log)
        SetRecords(sim, unit, log, 0);
    SetStatus(sim, unit, false, 0);
    SetStatus(sim, unit, true, 0);
    // The BACnet module's MAC address.
    sim.SetHolding(unit, 0x0411, { 0x0012, 0x34AB, 0xCDF0 });
}

void InstallHooks(MeterSim& sim)
{
    // Network modules: 2 in the command register restores the module's factory settings; the
    // register reads 0 again.
    sim.AddWriteHook(SimBank::Holding, 0x101A, 1, [&sim](const SimWrite& w) {
        if (IsQuorvaKUnit(sim, w.Unit) && w.Start == 0x101A && w.Values.value(0) == 2)
            sim.SetHolding(w.Unit, 0x0102, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 502, 80 });
    });
    sim.AddWriteHook(SimBank::Holding, 0x040F, 1, [&sim](const SimWrite& w) {
        if (!IsQuorvaKUnit(sim, w.Unit) || w.Start != 0x040F)
            return;
        if (w.Values.value(0) == 2)
            sim.SetHolding(w.Unit, 0x0400, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 47808, 0, 0, 1 });
        sim.SetHolding(w.Unit, 0x040F, 0);
    });
    for (int base : { 0x6000, 0x6400 })
        sim.AddWriteHook(SimBank::Holding, base, 4, [&sim, base](const SimWrite& w) {
            if (IsQuorvaKUnit(sim, w.Unit) && w.Start == base)
                FillWindow(sim, w.Unit, base);
        });
    for (int log = 0; log < 4; ++log) {
        sim.AddReadHook(SimBank::Holding, Infos[log], 12, [&sim, log](int unit, int start, int) {
            if (start == Infos[log] && IsQuorvaKUnit(sim, unit))
                FillInfo(sim, unit, log);
        });
        // A new set-up erases the log; logs 1-3 share their memory.
        sim.AddWriteHook(SimBank::Holding, Headers[log], 1, [&sim, log](const SimWrite& w) {
            if (!IsQuorvaKUnit(sim, w.Unit) || w.Start != Headers[log])
                return;
            for (int other = 0; other < 4; ++other)
                if ((other == 3) == (log == 3))
                    SetRecords(sim, w.Unit, other, 0);
        });
    }
}

} // namespace QuorvaKDataLogSim
