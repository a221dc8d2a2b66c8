#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// What the meters' record-log reads share: the size of a record window, the value texts of a
// record grid as files take them, and the remaining time of a read.

// Records in a window from `start` of a read ending at `lastRecord`: 240 bytes' worth, no further
// than the read's end and never across a 64 KiB sector of the log memory; at least 1. A record
// size below 1 counts as 1 (the callers refuse a read without a record size).
int DataLogWindowSize(std::int64_t start, std::int64_t lastRecord, int recordSize);
// The text without surrounding blanks and, when longer than one character, without the trailing
// characters that are not digits ("12.5 kWh" -> "12.5", "R" stays "R").
QString StripUnitText(const QString& text);
// "Remaining hh:mm:ss" (a negative time counts as 0).
QString DataLogRemainingText(std::int64_t seconds);
// Milliseconds one window of a read takes (window write, window read, info read) on a connection
// with this query interval: at least 425 ms x 2.4 on a network, 300 ms x 2.5 on a serial line.
int DataLogWindowTime(int queryIntervalMs, bool network);

// The first and last record (0-based) of a read in count mode 0 (the newest 50), 1 (1000 from
// `startRecord`) or 2 (64000 from it) of a log holding `used` records.
struct TDataLogReadRange {
    std::int64_t First = 0;
    std::int64_t Last = 0;
};
TDataLogReadRange DataLogReadRange(int mode, std::int64_t used, std::int64_t startRecord);
// The start record that time `t` stands for in a log of `intervalMinutes` whose first record, number
// `firstNumber`, is at `firstRecord` (the first record without an interval or before it).
std::int64_t DataLogStartRecordAt(
    const QDateTime& firstRecord, int intervalMinutes, const QDateTime& t, std::int64_t firstNumber = 1);
// The time of record `startRecord` when the first, number `firstNumber`, is at `firstRecord`; no
// earlier than the first record nor than 2000-01-01 00:00:00.
QDateTime DataLogStartTimeOf(
    const QDateTime& firstRecord, int intervalMinutes, std::int64_t startRecord, std::int64_t firstNumber = 1);
// Percent done of a read of `total` records with `done` read (0-100).
int DataLogProgressPercent(std::int64_t done, std::int64_t total);
