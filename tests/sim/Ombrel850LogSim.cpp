/*
 * Keeps three record logs in private holding registers and shows one record at a time through
 * write hooks. The setters fill the stores and the newest-record registers; a selector write then
 * copies the chosen record into the log's block, so a block shows changed records only after the
 * next selection. The Logs table drives selecting, storing and clearing alike.
 */
#include "Ombrel850LogSim.h"

#include "MeterSim.h"

#include <QVariant>

namespace {

// Where the simulated meter keeps its log records (outside every block the family reads).
constexpr int SoeStore = 0xC000; // 20 x 9
constexpr int AlarmStore = 0xC100; // 20 x 10
constexpr int EventStore = 0xC200; // 100 x 7
// The stores must not overlap: 100 event records of 7 words end at 0xC4BB, well below this
// register.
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

// The setters pick rows by position (0 SOE, 1 alarm, 2 events), and the hooks hold references to
// the rows, so the table must keep its order and outlive the simulator.
const TLog Logs[3] = {
    { 0x390A, 0x3900, SoeStore, 9, 20, SoeNewest, 0x04 },
    { 0x370B, 0x3700, AlarmStore, 10, 20, AlarmNewest, 0x08 },
    { 0x3808, 0x3800, EventStore, 7, 100, EventNewest, 0x10 },
};

bool IsOmbrel850Unit(const MeterSim& sim, int unit)
{
    return sim.Text(unit, 0xF000, 1).startsWith(QLatin1Char('H'));
}

// An index outside the log is ignored; a longer record is cut and a shorter one padded with zeros.
// SOE record 3 starts at 0xC000 + 9 * 2 = 0xC012.
void PutRecord(MeterSim& sim, int unit, const TLog& log, int index, const QVector<std::uint16_t>& words)
{
    if (index < 1 || index > log.Records)
        return;
    QVector<std::uint16_t> stored = words.mid(0, log.Words);
    stored.resize(log.Words);
    sim.SetHolding(unit, log.Store + log.Words * (index - 1), stored);
}

void Select(MeterSim& sim, int unit, const TLog& log, int index)
{
    // An index outside the log shows a record of zeros, still followed by the newest number.
    QVector<std::uint16_t> block(log.Words, 0);
    if (index >= 1 && index <= log.Records)
        for (int k = 0; k < log.Words; ++k)
            block[k] = sim.Holding(unit, log.Store + log.Words * (index - 1) + k);
    if (log.Selector == 0x3808) {
        // Events: the newest number follows the record; the selector itself ends the block.
        block += sim.Holding(unit, log.Newest);
    } else {
        block += sim.Holding(unit, log.Newest);
        block += static_cast<std::uint16_t>(index);
    }
    sim.SetHolding(unit, log.Block, block);
}

} // namespace

namespace Ombrel850LogSim {

void InstallHooks(MeterSim& sim)
{
    if (sim.property("Ombrel850LogHooks").toBool())
        return;
    sim.setProperty("Ombrel850LogHooks", true);
    for (const TLog& log : Logs)
        sim.AddWriteHook(SimBank::Holding, log.Selector, 1, [&sim, &log](const SimWrite& w) {
            // The index is read from the register, because a longer write may begin below the
            // selector.
            if (IsOmbrel850Unit(sim, w.Unit))
                Select(sim, w.Unit, log, sim.Holding(w.Unit, log.Selector));
        });
    sim.AddWriteHook(SimBank::Holding, 0x0837, 1, [&sim](const SimWrite& w) {
        if (!IsOmbrel850Unit(sim, w.Unit))
            return;
        // Bits combine: 0x14 empties the SOE log and the events in one write.
        const std::uint16_t bits = sim.Holding(w.Unit, 0x0837);
        for (const TLog& log : Logs)
            if (bits & log.ClearBit) {
                sim.SetHolding(w.Unit, log.Store, QVector<std::uint16_t>(log.Words * log.Records, 0));
                sim.SetHolding(w.Unit, log.Newest, 0);
            }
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

void SetNewest(MeterSim& sim, int unit, int soe, int alarm, int event)
{
    sim.SetHolding(unit, SoeNewest, static_cast<std::uint16_t>(soe));
    sim.SetHolding(unit, AlarmNewest, static_cast<std::uint16_t>(alarm));
    sim.SetHolding(unit, EventNewest, static_cast<std::uint16_t>(event));
}

} // namespace Ombrel850LogSim
