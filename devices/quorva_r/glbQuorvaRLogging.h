#pragma once

#include "glbQuorvaRFormat.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <span>

// The logging side of an X-series meter: the reads of one logging cycle and the 276 logged values
// decoded from their replies, in six item groups (real-time, demand, energy, THD, voltage and
// current spectra). The values carry the precision of the displayed texts.

namespace QuorvaR {

inline constexpr int LogValueCount = 276;
using TLogValues = std::array<double, LogValueCount>;

// The five logging selections of the family, in the order of its "MonItems".
enum TQuorvaRLogItem { qliRealTime, qliDemand, qliThd, qliSpectra, qliEnergy, QuorvaRLogItemCount };
using TQuorvaRLogItems = std::array<bool, QuorvaRLogItemCount>;

// The six item groups, in the order of worksheets and received flags.
enum TQuorvaRLogGroup { qlgRealTime, qlgDemand, qlgEnergy, qlgThd, qlgVhs, qlgIhs, QuorvaRLogGroupCount };
struct TLogGroupSpan {
    int First;
    int Count;
};
TLogGroupSpan LogGroupSpan(int group);

// The requests of one cycle, in the order they are queued.
QStringList LoggingReads(const TQuorvaRLogItems& items, bool onlyLogThd);

// One logging cycle's gathering: the values and which of the cycle's blocks have arrived.
class TLoggingCycleValues {
public:
    // A new cycle: every value empty (NaN) until its block arrives; with THD logged and the
    // spectrum blocks not read ("OnlyLogTHD"), the THD values from those blocks are 0.
    void Start(const TQuorvaRLogItems& items, bool onlyLogThd);
    // Takes a logging block of the selected groups; false for any other reply.
    bool Take(const TQuorvaRRatios& ratios, std::uint16_t start, std::span<const std::uint16_t> words);
    // A group counts as received once all its blocks have arrived (the demand group has two).
    bool GroupReceived(int group) const;

    TLogValues Values {};

private:
    TQuorvaRLogItems Items {};
    unsigned Arrived = 0; // one bit per logging block
};

} // namespace QuorvaR
