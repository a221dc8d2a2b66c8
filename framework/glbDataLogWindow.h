#pragma once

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
