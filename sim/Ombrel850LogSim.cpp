/*
 * Keeps a simulated meter's logs entirely in the simulator's own registers, so no state lives here
 * between calls. The Set functions store records, counts and settings; hooks on the selector,
 * window, info, header and clear registers then turn a client's write or read into the blocks it
 * sees. SOE, alarm and event records are stored and copied out, while data-log records are
 * computed on demand from their number and the log's register list. InstallHooks must run before
 * client access has these effects, and each hook acts only on units that identify as this family.
 */
#include "Ombrel850LogSim.h"

#include "MeterSim.h"
#include "SimDataLog.h"

#include <QDateTime>
#include <QVariant>

#include <algorithm>
#include <bit>

namespace {

// Where the simulated meter keeps its log records (outside every block the family reads).
constexpr int SoeStore = 0xC000; // 20 x 9
constexpr int AlarmStore = 0xC100; // 20 x 10
// The stores must not overlap: SOE ends at 0xC0B3, alarms at 0xC1C7 and events, with 700
// registers, at 0xC4BB, below the newest numbers at 0xC600.
constexpr int EventStore = 0xC200; // 100 x 7
constexpr int SoeNewest = 0xC600;
constexpr int AlarmNewest = 0xC601;
constexpr int EventNewest = 0x3807; // the meter's own register

struct TLog {
    int Selector;
    int Block;
    int Store;
    int Words; // stored words per record
    int Records;
    int Newest;
    std::uint16_t ClearBit;
};

// The order matters, as the Set functions pick their log by position. The selector hooks keep
// references to these entries, so the table has to outlive every simulator.
const TLog Logs[3] = {
    { 0x390A, 0x3900, SoeStore, 9, 20, SoeNewest, 0x04 },
    { 0x370B, 0x3700, AlarmStore, 10, 20, AlarmNewest, 0x08 },
    { 0x3808, 0x3800, EventStore, 7, 100, EventNewest, 0x10 },
};

// Hooks are registered by address, not by unit, so each one uses this test to leave other meters
// on the same simulator alone.
bool IsOmbrel850Unit(const MeterSim& sim, int unit)
{
    return sim.Text(unit, 0xF000, 1).startsWith(QLatin1Char('H'));
}

// Data logs: where the simulated meter keeps its record counts and status (outside the family's reads).
constexpr int DataLogUsedStore = 0xC700; // two registers per log
constexpr int DataLogStatusStore = 0xC706;
// Starts at 0xC707 because three two-register counts fill 0xC700-0xC705 and the status takes
// 0xC706.
constexpr int DataLogAfterSetupStore = 0xC707; // two registers
constexpr int DataLogWindow = 0x3B00;
const int DataLogHeaders[3] = { 0x1300, 0x13C0, 0x1480 };
const int DataLogInfos[3] = { 0x3C00, 0x3D00, 0x3E00 };

int DataLogRegisters(const MeterSim& sim, int unit, int log)
{
    // The header's high byte counts the listed registers and its low byte the sectors: 0x090A is 9
    // registers and 10 sectors.
    return sim.Holding(unit, DataLogHeaders[log]) >> 8;
}

bool OneRegisterItem(int reg)
{
    return (reg >= 0x3200 && reg <= 0x326B) || (reg >= 0x32A0 && reg <= 0x32D5) || (reg >= 0x3300 && reg <= 0x3533);
}

// Energies and the first DI counters are 32-bit counts; the other two-register items are floats.
bool CountItem(int reg)
{
    return (reg >= 0x2500 && reg <= 0x2B6F) || (reg >= 0x3A00 && reg <= 0x3A0F);
}

QDateTime DataLogRecordTime(const MeterSim& sim, int unit, int log, std::uint32_t record)
{
    // An interval of 0 counts as one minute, so records still get distinct times. At 15 minutes,
    // record 4 is stamped 09:00.
    const int interval = std::max<int>(sim.Holding(unit, DataLogHeaders[log] + 1), 1);
    return QDateTime(QDate(2024, 1, 17), QTime(8, 0)).addSecs(static_cast<qint64>(record) * interval * 60);
}

void FillDataLogWindow(MeterSim& sim, int unit)
{
    const int log = sim.Holding(unit, DataLogWindow) >> 8;
    const std::uint32_t start = sim.Long(unit, DataLogWindow + 2);
    // Four header registers and 120 data registers, the 240 bytes that limit the record count
    // below.
    QVector<std::uint16_t> window(124, 0);
    window[0] = sim.Holding(unit, DataLogWindow);
    window[2] = static_cast<std::uint16_t>(start >> 16);
    window[3] = static_cast<std::uint16_t>(start);
    int count = 0;
    if (log >= 0 && log <= 2) {
        const int size = Ombrel850LogSim::DataLogRecordSize(sim, unit, log);
        const std::uint32_t used = Ombrel850LogSim::DataLogRecords(sim, unit, log);
        // Only whole records fit: 9 listed registers make 30 bytes, so at most 8 records. The size
        // is at least 12, so the division is never by zero, and a record over 240 bytes gives a
        // count of 0.
        count = std::min<int>(sim.Holding(unit, DataLogWindow + 1) >> 8, 240 / size);
        // Testing start first keeps the unsigned subtraction from wrapping. With 1000 used, a
        // request for 8 from 995 gives 5, and one from 1000 gives none.
        count = start < used
            ? static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(count), used - start))
            : 0;
        for (int j = 0; j < count; ++j) {
            const QVector<std::uint16_t> record = Ombrel850LogSim::DataLogRecord(sim, unit, log, start + j);
            std::copy(record.begin(), record.end(), window.begin() + 4 + j * record.size());
        }
    }
    // The count actually delivered replaces the requested one. It is at most 240 / 12 = 20, so it
    // fits the high byte.
    window[1] = static_cast<std::uint16_t>(count << 8 | (sim.Holding(unit, DataLogStatusStore) & 0xFF));
    sim.SetHolding(unit, DataLogWindow, window);
}

void FillDataLogInfo(MeterSim& sim, int unit, int log)
{
    const std::uint32_t used = Ombrel850LogSim::DataLogRecords(sim, unit, log);
    // An empty log reports record 0's time as both first and last, since used - 1 would wrap.
    sim.SetHolding(unit, DataLogInfos[log],
        SimLogInfo(sim.Holding(unit, DataLogHeaders[log]) & 0xFF, Ombrel850LogSim::DataLogRecordSize(sim, unit, log),
            used, DataLogRecordTime(sim, unit, log, 0), DataLogRecordTime(sim, unit, log, used > 0 ? used - 1 : 0)));
}

void PutRecord(MeterSim& sim, int unit, const TLog& log, int index, const QVector<std::uint16_t>& words)
{
    if (index < 1 || index > log.Records)
        return;
    // Cutting or zero-padding to the exact length keeps a long record from spilling into its
    // neighbour and a short one from leaving old words behind.
    QVector<std::uint16_t> stored = words.mid(0, log.Words);
    stored.resize(log.Words);
    sim.SetHolding(unit, log.Store + log.Words * (index - 1), stored);
}

void Select(MeterSim& sim, int unit, const TLog& log, int index)
{
    // An index outside the log shows a record of zeros instead of reading another log's store.
    QVector<std::uint16_t> block(log.Words, 0);
    if (index >= 1 && index <= log.Records)
        for (int k = 0; k < log.Words; ++k)
            block[k] = sim.Holding(unit, log.Store + log.Words * (index - 1) + k);
    if (log.Selector == 0x3808) {
        // Events: the newest number follows the record; the selector itself ends the block.
        block += sim.Holding(unit, log.Newest);
    } else {
        // The index lands on the selector itself: for SOE, nine words and the newest number fill
        // 0x3900-0x3909, and 0x390A follows.
        block += sim.Holding(unit, log.Newest);
        block += static_cast<std::uint16_t>(index);
    }
    sim.SetHolding(unit, log.Block, block);
}

} // namespace

namespace Ombrel850LogSim {

void InstallHooks(MeterSim& sim)
{
    // Every unit given this profile comes through here, and a second set of hooks would do each
    // action twice.
    if (sim.property("Ombrel850LogHooks").toBool())
        return;
    sim.setProperty("Ombrel850LogHooks", true);
    for (const TLog& log : Logs)
        sim.AddWriteHook(SimBank::Holding, log.Selector, 1, [&sim, &log](const SimWrite& w) {
            // The index is read back from the register, so this relies on the write being stored
            // before the hook runs.
            if (IsOmbrel850Unit(sim, w.Unit))
                Select(sim, w.Unit, log, sim.Holding(w.Unit, log.Selector));
        });
    sim.AddWriteHook(SimBank::Holding, DataLogWindow, 4, [&sim](const SimWrite& w) {
        if (IsOmbrel850Unit(sim, w.Unit) && w.Start == DataLogWindow)
            FillDataLogWindow(sim, w.Unit);
    });
    // The status read (the window's first four registers) reports the memory as it is now.
    sim.AddReadHook(SimBank::Holding, DataLogWindow, 4, [&sim](int unit, int start, int) {
        // Only the low byte is refreshed; the high byte still holds the record count of the last
        // window fill.
        if (start == DataLogWindow && IsOmbrel850Unit(sim, unit))
            sim.SetHolding(unit, DataLogWindow + 1,
                static_cast<std::uint16_t>(
                    (sim.Holding(unit, DataLogWindow + 1) & 0xFF00) | (sim.Holding(unit, DataLogStatusStore) & 0xFF)));
    });
    for (int log = 0; log < 3; ++log) {
        sim.AddReadHook(SimBank::Holding, DataLogInfos[log], 12, [&sim, log](int unit, int start, int) {
            if (start == DataLogInfos[log] && IsOmbrel850Unit(sim, unit))
                FillDataLogInfo(sim, unit, log);
        });
        // A new set-up erases all three logs, which then hold what a set-up log has logged.
        sim.AddWriteHook(SimBank::Holding, DataLogHeaders[log], 1, [&sim, log](const SimWrite& w) {
            // Only a write that starts at the header erases; one starting at the interval or the
            // register list leaves the counts alone.
            if (!IsOmbrel850Unit(sim, w.Unit) || w.Start != DataLogHeaders[log])
                return;
            const std::uint32_t after = sim.Long(w.Unit, DataLogAfterSetupStore);
            // The register counts come from the headers as they now stand, so the log just set up
            // is included. With 1000 set and only logs 0 and 1 listing registers, the counts
            // become 1000, 1000 and 0.
            for (int other = 0; other < 3; ++other)
                SetDataLogRecords(sim, w.Unit, other, DataLogRegisters(sim, w.Unit, other) > 0 ? after : 0);
        });
    }
    sim.AddWriteHook(SimBank::Holding, 0x0837, 1, [&sim](const SimWrite& w) {
        if (!IsOmbrel850Unit(sim, w.Unit))
            return;
        // Bits combine: 0x0C empties the SOE and alarm logs in one write.
        const std::uint16_t bits = sim.Holding(w.Unit, 0x0837);
        // Energy: per kind the phases, total, 18 channels and 6 users; their TOU energies.
        if (bits & 0x01) {
            sim.SetHolding(w.Unit, 0x2500, QVector<std::uint16_t>(56, 0));
            sim.SetHolding(w.Unit, 0x2B00, QVector<std::uint16_t>(112, 0));
            sim.SetHolding(w.Unit, 0x2600, QVector<std::uint16_t>(280, 0));
        }
        for (const TLog& log : Logs)
            if (bits & log.ClearBit) {
                sim.SetHolding(w.Unit, log.Store, QVector<std::uint16_t>(log.Words * log.Records, 0));
                sim.SetHolding(w.Unit, log.Newest, 0);
            }
        // Back to 0, so a later read shows no pending clear.
        sim.SetHolding(w.Unit, 0x0837, 0);
    });
}

void SetSoeRecord(MeterSim& sim, int unit, int index, const QVector<std::uint16_t>& nineWords)
{
    PutRecord(sim, unit, Logs[0], index, nineWords);
}

void SetAlarmRecord(MeterSim& sim, int unit, int index, const QVector<std::uint16_t>& tenWords)
{
    PutRecord(sim, unit, Logs[1], index, tenWords);
}

void SetEventRecord(MeterSim& sim, int unit, int number, const QVector<std::uint16_t>& sevenWords)
{
    PutRecord(sim, unit, Logs[2], number, sevenWords);
}

// Storing a record does not move these numbers, so callers set them as well. The SOE and alarm
// numbers reach the client at the next selector write, the event number at once.
void SetNewest(MeterSim& sim, int unit, int soe, int alarm, int event)
{
    sim.SetHolding(unit, SoeNewest, static_cast<std::uint16_t>(soe));
    sim.SetHolding(unit, AlarmNewest, static_cast<std::uint16_t>(alarm));
    sim.SetHolding(unit, EventNewest, static_cast<std::uint16_t>(event));
}

void SetDataLog(
    MeterSim& sim, int unit, int log, const QVector<std::uint16_t>& itemRegisters, int sectors, int interval)
{
    const int header = DataLogHeaders[log];
    sim.SetHolding(unit, header,
        { static_cast<std::uint16_t>(itemRegisters.size() << 8 | (sectors & 0xFF)),
            static_cast<std::uint16_t>(interval) });
    // Writing the full list length zeroes what a longer earlier list left behind.
    QVector<std::uint16_t> items(117, 0);
    std::copy(
        itemRegisters.begin(), itemRegisters.begin() + std::min<qsizetype>(itemRegisters.size(), 117), items.begin());
    sim.SetHolding(unit, header + 2, items);
}

void SetDataLogRecords(MeterSim& sim, int unit, int log, std::uint32_t used)
{
    sim.SetLong(unit, DataLogUsedStore + 2 * log, used);
}

std::uint32_t DataLogRecords(const MeterSim& sim, int unit, int log)
{
    return sim.Long(unit, DataLogUsedStore + 2 * log);
}

void SetDataLogStatus(MeterSim& sim, int unit, std::uint8_t status)
{
    sim.SetHolding(unit, DataLogStatusStore, status);
}

void SetRecordsAfterSetup(MeterSim& sim, int unit, std::uint32_t records)
{
    sim.SetLong(unit, DataLogAfterSetupStore, records);
}

int DataLogRecordSize(const MeterSim& sim, int unit, int log)
{
    // The 12 fixed bytes are the record number, the time stamp and the closing zero register. This
    // must agree with what DataLogRecord builds, because the window fill places records by it.
    return 12 + 2 * DataLogRegisters(sim, unit, log);
}

QVector<std::uint16_t> DataLogRecord(const MeterSim& sim, int unit, int log, std::uint32_t record)
{
    const int registers = DataLogRegisters(sim, unit, log);
    QVector<std::uint16_t> r;
    r += static_cast<std::uint16_t>(record >> 16);
    r += static_cast<std::uint16_t>(record);
    r += SimLogStamp(DataLogRecordTime(sim, unit, log, record));
    for (int k = 0; k < registers; ++k) {
        const int reg = sim.Holding(unit, DataLogHeaders[log] + 2 + k);
        // The meter keeps a word per listed register: a value of two only where its second
        // register follows in the list.
        if (!OneRegisterItem(reg) && k + 1 < registers && sim.Holding(unit, DataLogHeaders[log] + 3 + k) == reg + 1) {
            // The value shows which record and list position it came from: a count at position 6
            // of record 5 is 5006, and a float in record 123 is 223.0. The high word goes first.
            const std::uint32_t bits = CountItem(reg)
                ? 1000 * record + static_cast<std::uint32_t>(k)
                : std::bit_cast<std::uint32_t>(static_cast<float>(200 + record % 100));
            r += static_cast<std::uint16_t>(bits >> 16);
            r += static_cast<std::uint16_t>(bits);
            // The second register's address has been used up with the value, so it must not
            // produce a word of its own.
            ++k;
        } else {
            // A two-register item listed without its second half also ends here, which keeps one
            // word per listed register. Position 8 of record 5 gives 13.
            r += static_cast<std::uint16_t>((record + static_cast<std::uint32_t>(k)) % 10000);
        }
    }
    r += 0;
    return r;
}

// Has to follow the copying of the profile's register image, which covers the settings blocks and
// would zero them again.
void ApplyDataLogDefaults(MeterSim& sim, int unit)
{
    SetDataLog(sim, unit, 0, { 0x2002, 0x2003, 0x2012, 0x2013, 0x201A, 0x201B, 0x2506, 0x2507, 0x3201 }, 10, 15);
    sim.SetHolding(unit, 0x13B2, { 0, 0x1801, 0x0100, 0, 0x1801, 0x0100, 0, 0 });
    for (int log = 1; log < 3; ++log)
        SetDataLog(sim, unit, log, {}, 0, 0);
    SetDataLogRecords(sim, unit, 0, 1000);
    SetDataLogRecords(sim, unit, 1, 0);
    SetDataLogRecords(sim, unit, 2, 0);
    SetDataLogStatus(sim, unit, 0);
    SetRecordsAfterSetup(sim, unit, 1000);
}

} // namespace Ombrel850LogSim
