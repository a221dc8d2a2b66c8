#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

// Which requests an Ombrel 850 meter is sent, apart from writes and logging reads: the reads of a
// page when it is shown, the cyclic reads that keep it current, the record loops of the log pages,
// the clock write and the reads that follow an identification. All pure functions.

// What the page and cyclic reads depend on.
struct TOmbrel850PollState {
    QString Firmware;
    int ModelIndex = 0; // 0-1: 8 DIs and 4 relays; 2-3: 18 DIs and 2 relays
    bool NetworkConnection = false;
};

// "01,03,HH,LL,00,CC": a read of holding registers, address placeholder first.
QString Ombrel850Read(std::uint16_t start, std::uint16_t count);

// Reads queued when a page is shown, in order (none for pages without any and for -1).
QStringList Ombrel850PageReads(int pageIndex, const TOmbrel850PollState& state);

// The cyclic sequence of a page: its default entry first, then steps 1, 2, ... (empty for pages
// without cyclic reads, the log pages 5 and 6 included).
QStringList Ombrel850CyclicSequence(int pageIndex, const TOmbrel850PollState& state);

// Takes the request at the step and advances it: entry k at step k (k >= 1), else the default
// entry with the step restarted. Energy on model index 0 skips the two user blocks of steps 11
// and 12. An empty sequence gives nothing and leaves the step alone.
QString Ombrel850TakeCyclic(const QStringList& sequence, int& step, int pageIndex, const TOmbrel850PollState& state);

// The SOE (page 5) and alarm (page 6) pages read their 20 records over and over: a write of the
// record index to the selector, then the read of the record. Empty for any other page.
QStringList Ombrel850RecordLoop(int pageIndex);
// True for a request of either page's record loop, whatever its address and record index.
bool IsOmbrel850RecordLoopRequest(const QString& request);

// The clock write: year modulo 100, month, day, hour, minute, second and the weekday (0 Sunday).
// The information block (12 registers) of record log `log` (0-2), at 0x3C00 and on.
QString Ombrel850DataLogInfoRead(int log);

QString Ombrel850ClockWrite(const QDateTime& when);
QString Ombrel850ClockWrite(const QDate& date, const QTime& time);

// Reads put on the priority queue after a recognised identification, in order.
QStringList Ombrel850FirstReads(int detectedModel);

// The identification read, marked "99" so that it is repeated until the meter answers.
inline constexpr const char* Ombrel850IdentificationRead = "99,03,F0,00,00,1B";
// The network module's MAC address, read from slave address 254.
inline constexpr const char* Ombrel850MacRead = "fe,03,f0,60,00,03";
