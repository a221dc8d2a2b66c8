#pragma once

#include <QVector>
#include <cstdint>

class MeterSim;

// The data logs 1-4 of a simulated Quorva K. A log's settings are its three blocks (header
// 1100 / 11C0 / 1280 / 1500, item list, mode), written and read like any register. Its records
// are made up from their numbers and the log's item list, so a test knows what any record
// holds: record r carries r, the time 2024-01-17 08:00 plus r intervals, and per item word a
// value of its own (QuorvaKDataLogRecord). With live values the newest record is of the last
// interval before the clocks started and a float item holds what the load measured at the record's
// time: a record never changes, whenever it is read. The record count of each log and the memory's status
// byte are set by tests; a write of a log's header erases the log (logs 1-3 share one memory).
//
// The window written at 6000 (logs 1-3) or 6400 (log 4) fills the 124-register window there:
// the header (log, records in the window with the status byte, first record) and as many whole
// records as 240 bytes hold, none beyond the used ones. The info blocks 6100, 6200, 6300 and
// 6500 are computed when read: maximum records, used records, record size, first and last time.
// The network modules' blocks (0102, 0200-02A9, 0400) are written and read like any register;
// 2 written to the module command registers 101A and 040F restores a module's factory settings
// (automatic IP, ports 502 and 80, BACnet port 47808, node 0, 9600 bps, one info frame).
namespace QuorvaKDataLogSim {

// Installed once per simulator with the family's other hooks.
void InstallHooks(MeterSim& sim);
// The default contents of a unit: log 1 holds "Volts AN", "I A" and "Watt Total" every 15
// minutes in 10 sectors, with 1000 records; the other logs are empty.
void ApplyDefaults(MeterSim& sim, int unit);

void SetRecords(MeterSim& sim, int unit, int log, std::uint32_t used);
std::uint32_t Records(const MeterSim& sim, int unit, int log);
// The status byte of the memory of logs 1-3 (log4 false) or of log 4.
void SetStatus(MeterSim& sim, int unit, bool log4, std::uint8_t status);
// Sets a log's settings blocks: the item registers (two-register items as address and next),
// the sectors and the interval.
void SetSettings(
    MeterSim& sim, int unit, int log, const QVector<std::uint16_t>& itemRegisters, int sectors, int interval);
// Record `record` of a log as the window holds it (without the window header).
QVector<std::uint16_t> Record(const MeterSim& sim, int unit, int log, std::uint32_t record);
// Bytes per record of a log's present settings.
int RecordSize(const MeterSim& sim, int unit, int log);

} // namespace QuorvaKDataLogSim
