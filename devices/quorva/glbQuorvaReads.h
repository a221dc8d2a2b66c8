#pragma once

#include "DeviceLogging.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// What a classic meter is asked, as tables: the identification, the reads of each page, the cyclic
// reads of the page on show, the clock write and the reads of a logging cycle. Requests are hex
// texts with "01" (or "99" for the identification) in the address field.
namespace Quorva {

inline constexpr const char* IdentificationRead = "99,03,05,10,00,09";
inline constexpr const char* GeneralBlockRead = "01,03,01,00,00,13";

// Page indexes of the device window.
enum TPage {
    pgRealTime = 0,
    pgDigitalIO = 1,
    pgEnergy = 2,
    pgThd = 3,
    pgVoltageSpectrum = 4,
    pgCurrentSpectrum = 5,
    pgPhaseAngles = 6,
    pgMaxMin = 7,
    pgAlarmLog = 8,
    pgDeviceInformation = 9,
    pgGeneral = 10,
    pgAlarm = 11,
};

// Reads queued once when a page is chosen (none for -1 or a page without any).
QStringList PageReads(int page);
// The cyclic reads of a page in their order; empty for a page without any.
QStringList CyclicSequence(int page);
// The request due at `step` of the sequence; step moves on by one and wraps to 0 after the
// last. Empty (step unchanged) for an empty sequence.
QString TakeCyclic(const QStringList& sequence, int& step);
// The device clock write with the given time (year, month, day, hour, minute, second).
QString ClockWrite(const QDateTime& time);
QString ClockWrite(const QDate& date, const QTime& time);

// The reads of one logging cycle.
QStringList MonitoringReads(const std::array<bool, LogItemCount>& logItems, bool onlyLogThd);

} // namespace Quorva
