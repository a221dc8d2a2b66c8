#pragma once

#include "glbMain.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

// Which requests a Quorva K meter is sent, apart from writes and logging reads: the reads of a
// page when it is shown, the cyclic reads that keep it current, the clock write and the reads
// that follow an identification. Everything here is a pure function of the meter's state.

// Firmware gates: FirmwareFrom (glbMain.h).

// "01,03,HH,LL,00,CC": a read of holding registers, address placeholder first.
QString QuorvaKRead(std::uint16_t start, std::uint16_t count);

// The General block reads most pages start with: 1000/1D, and 1022/0B from "A.01".
QStringList QuorvaKGeneralBlockReads(const QString& firmware);

// What the page and cyclic reads depend on.
struct TQuorvaKPollState {
    QString Firmware;
    int ModelIndex = 0;
    bool NetworkConnection = false;
    int FastSamplingPeriod = 0; // High-Speed Metering: 0 = 100 ms block, else 20 ms block
    bool operator==(const TQuorvaKPollState&) const = default;
};

// Reads queued when a page is shown, in order (empty for pages without any and for -1).
QStringList QuorvaKPageReads(int pageIndex, const TQuorvaKPollState& state);

// The cyclic read sequence of a page (empty for settings pages and for -1).
QStringList QuorvaKCyclicSequence(int pageIndex, const TQuorvaKPollState& state);

// Takes the request at the step and advances it: C1..Cn-1 at steps 1..n-1, else C0 with the step
// restarted. An empty sequence gives an empty text and leaves the step alone.
QString QuorvaKTakeCyclic(const QStringList& sequence, int& step);

// The clock write for the meter: with the weekday at 103F from "2.10" on models other than the
// Quorva K, else the six values at 1040.
QString QuorvaKClockWrite(const QDateTime& now, const QString& firmware, int modelIndex);

// Reads put on the priority queue after an identification of the family, in order.
QStringList QuorvaKIdentificationFollowUps(const QString& firmware);

// The identification read, marked "99" so that it is repeated until the meter answers.
inline constexpr const char* QuorvaKIdentificationRead = "99,03,F0,00,00,09";

// Settings groups each model has (model index 0 Quorva K .. 4 Quorva KZ); the send-all sequence,
// the monitoring cycle and the page trees follow them.
bool QuorvaKHasDataLogs(int modelIndex); // data logs 1-3
bool QuorvaKHasDataLog4(int modelIndex, const QString& firmware);
bool QuorvaKHasTou(int modelIndex); // TOU and ten-year holidays
bool QuorvaKHasWaveformSettings(int modelIndex);

// The energy block of a TOU energy page at `block` (0x7200 carries two registers more).
QString QuorvaKTouEnergyRead(std::uint16_t block);
// The maximum demand block of the current month's sharp, peak and valley tariffs.
QString QuorvaKTouDemandRead();
// The relay coils of the I/O modules: ten from "A.01" (the QEM-T relays included), else eight.
QString QuorvaKRelayCoilRead(const QString& firmware);
// The status block (alarm and SOE flags and pointers, run-time, modules).
QString QuorvaKStatusBlockRead();
// Whether the firmware names the device in block F050 ("3.15" on, but for "3.20" up to "3.30"),
// and that block's read.
bool QuorvaKHasDeviceNameBlock(const QString& firmware);
QString QuorvaKDeviceNameRead();
