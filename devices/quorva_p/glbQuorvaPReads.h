#pragma once

#include "glbMain.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// Which requests a Quorva-P meter is sent, apart from writes and logging reads: the reads of a
// page when it is shown, the cyclic reads that keep it current, the clock write and the reads
// that follow an identification. Everything here is a pure function of the meter's state.

// Firmware generations: below "2.01", "2.01" up to below "3.01" (both the older register map),
// and from "3.01" (the newer map).
enum TQuorvaPGeneration { qpGen1 = 1, qpGen2 = 2, qpGen3 = 4 };
TQuorvaPGeneration QuorvaPGeneration(const QString& firmware);

// What the page and cyclic reads depend on.
struct TQuorvaPPollState {
    QString Firmware;
    int ModelIndex = 0;
    bool NetworkConnection = false;
};

// "01,03,HH,LL,00,CC": a read of holding registers, address placeholder first.
QString QuorvaPRead(std::uint16_t start, std::uint16_t count);

// Reads queued when a page is shown, in order (empty for pages without any and for -1).
QStringList QuorvaPPageReads(int pageIndex, const TQuorvaPPollState& state);

// The cyclic read sequence of a page, reset entry first (empty for pages without any and -1).
QStringList QuorvaPCyclicSequence(int pageIndex, const TQuorvaPPollState& state);

// Takes the request at the step and advances it: entry k at step k (k >= 1), else the reset entry
// with the step restarted. Device Information on firmware 2.01-3.00 for model index 0 or 3
// cycles through its first two entries only. An empty sequence leaves the step alone.
QString QuorvaPTakeCyclic(const QStringList& sequence, int& step, int pageIndex, const TQuorvaPPollState& state);

// The clock write: year, month, day, hour, minute, second and, in the 7-register form, the
// weekday (0 Sunday).
QString QuorvaPClockWrite(const QDateTime& now, const QString& firmware, int modelIndex);
// The clock write of a picked date and time to the clock block at `start` (0x0184 of the older map,
// 0x2280 of the newer): 7 registers with the weekday, or 6 without.
QString QuorvaPClockWriteAt(std::uint16_t start, const QDate& date, const QTime& time, bool weekday);

// Reads put on the priority queue after a known identification, in order.
QStringList QuorvaPFirstReads(const QString& firmware, int detectedModel);

// The identification read, marked "99" so that it is repeated until the meter answers.
inline constexpr const char* QuorvaPIdentificationRead = "99,03,F0,00,00,09";
// The network module's MAC address, read from slave address 254.
inline constexpr const char* QuorvaPMacRead = "fe,03,f0,60,00,03";

// ---- Data logging ----

// The second spectrum block (orders 32-63) is logged only from "3.01" and for the P4 and P5.
bool QuorvaPSecondSpectrumBlock(const QString& firmware, int detectedModel);

// The reads of one monitoring cycle for the logging selections (in the order of the logic form's
// LogItems: real-time, demand, energy, TOU energy, pulse input, DI counter, analog input, THD,
// spectrum, second spectrum block, phase angles), in the order they are queued. Its size is what a
// cycle of the device costs.
QStringList QuorvaPMonitoringReads(const std::array<bool, 11>& logItems, const QString& firmware, int modelIndex);
