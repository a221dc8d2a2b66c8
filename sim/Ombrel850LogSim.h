#pragma once

#include <QVector>
#include <cstdint>

class MeterSim;

// The SOE, alarm and system event logs of a simulated Ombrel 850. Each log keeps its records out of
// the way of the family's reads; a write of a record index to its selector (0x390A, 0x370B, 0x3808)
// puts that record into the record block (0x3900 x11, 0x3700 x12, 0x3800 x9) with the newest record
// number and the index echoed, as the meter does. A write of the clear register 0x0837 empties the
// logs of its bits (0x04 SOE, 0x08 alarm, 0x10 events) and, with bit 0x01, the energies.
//
// Data logs 1-3: each log's settings are its three blocks (header 0x1300 / 0x13C0 / 0x1480, register
// list, timing), written and read like any register. Records are made up from their numbers and
// the log's register list, so a test knows what any record holds (DataLogRecord): record r carries
// r, the time 2024-01-17 08:00 plus r intervals and per item a value of its own. A write of the
// 4-register window at 0x3B00 (log, count, first record) fills the 124-register window with the
// header (log, records in the window and the memory status, first record) and as many whole records
// as 240 bytes hold, none beyond the used ones; a read of its first 4 registers reports the status.
// The info blocks 0x3C00, 0x3D00, 0x3E00 are computed when read. A header write erases all three
// logs, which then hold the records a set-up log has logged (SetRecordsAfterSetup).
namespace Ombrel850LogSim {

// Installed once per simulator with the family's other hooks.
void InstallHooks(MeterSim& sim);

// SOE record 1-20: the time stamp (six registers), the two millisecond registers and the DI bits.
void SetSoeRecord(MeterSim& sim, int unit, int index, const QVector<std::uint16_t>& nineWords);
// Alarm record 1-20: state and limit, parameter, value, time stamp (six registers), milliseconds.
void SetAlarmRecord(MeterSim& sim, int unit, int index, const QVector<std::uint16_t>& tenWords);
// System event record 1-100: the time stamp (six registers) and the event code.
void SetEventRecord(MeterSim& sim, int unit, int number, const QVector<std::uint16_t>& sevenWords);
// The newest record number of each log.
void SetNewest(MeterSim& sim, int unit, int soe, int alarm, int event);

// Data log 0-2: its settings blocks (item registers, a two-register item as its address and the
// next), its used records and the memory status byte of all three logs.
void SetDataLog(
    MeterSim& sim, int unit, int log, const QVector<std::uint16_t>& itemRegisters, int sectors, int interval);
void SetDataLogRecords(MeterSim& sim, int unit, int log, std::uint32_t used);
std::uint32_t DataLogRecords(const MeterSim& sim, int unit, int log);
void SetDataLogStatus(MeterSim& sim, int unit, std::uint8_t status);
void SetRecordsAfterSetup(MeterSim& sim, int unit, std::uint32_t records);
// Bytes per record of a log's present settings (12 + 2 x item registers).
int DataLogRecordSize(const MeterSim& sim, int unit, int log);
// Record `record` of a log as the window holds it (without the window header).
QVector<std::uint16_t> DataLogRecord(const MeterSim& sim, int unit, int log, std::uint32_t record);
// What a new meter holds: log 1 records "Volts AN", "I A", "Watt Total", "Ep" and "THD V A" every 15
// minutes in 10 sectors and has 1000 records; logs 2 and 3 are empty; a set-up log holds 1000.
void ApplyDataLogDefaults(MeterSim& sim, int unit);

} // namespace Ombrel850LogSim
