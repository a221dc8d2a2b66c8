#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

// Which requests an X-series meter is sent apart from writes and logging reads: the
// identification reads, the one-off reads of a page when it is shown, the cyclic reads that keep
// the page on show current and the clock write. Every request is written with "00" as its
// address byte; the logic form puts the device address in when it hands the request out.

namespace QuorvaR {

// Page indexes of the device window: 0-42 Readings, 43-50 Settings.
inline constexpr int PageCount = 51;
inline constexpr int FirstSettingsPage = 43;

// The identification and the general block, queued when polling starts.
inline constexpr const char* IdentificationRead = "00,03,04,00,00,0A";
inline constexpr const char* GeneralRead = "00,03,10,00,00,13";
// The demand synchronisation: a broadcast to every meter of the line.
inline constexpr const char* DemandSyncBroadcast = "00,10,80,00,00,01,02,FF,00";

// Reads queued when the page is shown (empty for pages without any).
QStringList PageReads(int pageIndex);
// The cyclic reads of a page, first read first (empty for the Settings pages and outside 0-42).
const QStringList& CyclicReads(int pageIndex);
// The read at the step and the step advanced: read k at step k (1 <= k <= n), else the first read
// with the rotation restarted. Empty, and the step left alone, for a page without cyclic reads.
QString TakeCyclicRead(int pageIndex, int& step);
// The clock write of the meter's date and time.
QString ClockWrite(const QDateTime& now);
QString ClockWrite(const QDate& date, const QTime& time);

} // namespace QuorvaR
