#pragma once

#include <QVector>
#include <cstdint>

class MeterSim;

// The SOE, alarm and system event logs of a simulated Ombrel 850. Each log keeps its records out of
// the way of the family's reads; a write of a record index to its selector (0x390A, 0x370B, 0x3808)
// puts that record into the record block (0x3900 x11, 0x3700 x12, 0x3800 x9) with the newest record
// number and the index echoed, as the meter does. A write of the clear register 0x0837 empties the
// logs of its bits (0x04 SOE, 0x08 alarm, 0x10 events).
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

} // namespace Ombrel850LogSim
