#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <span>
#include <type_traits>
#include <vector>

// The one table of the register blocks a family decodes and the one loop that runs a register reply
// through it. `TReply` is the family's reply: its words, the fields its decoders fill and what they
// hand back to the logic form; decoders take it alone, so that none needs a window to run.

using TReplyWords = std::span<const std::uint16_t>;

struct TMonitoringValues;
struct TPulseInputColumn;
struct TAnalogInputColumn;

// The device's logging cycle as a decoder fills it: which items are logged, the value buffers and
// the groups that have arrived, pointing into the logic form. A reply decoded without a form behind
// it (a decoder's own test) has no cycle open.
struct TReplyCycle {
    bool Open = false;
    std::span<const bool> Items; // by TLogItem
    TMonitoringValues* Values = nullptr;
    std::span<bool> GroupsReceived; // by item group
    QList<TPulseInputColumn>* PulseInputColumns = nullptr; // a DI kind names or clears its column
    const QList<TAnalogInputColumn>* AnalogInputColumns = nullptr;
    // Multi-user meters: the values of each user's entry and the items logged per user.
    QList<TMonitoringValues>* GroupValues = nullptr;
    const QStringList* GroupList = nullptr;
    std::span<const bool> GroupFileFlags;

    // A cycle is open and logs the item.
    bool Logs(int item) const
    {
        return Open && Values && item >= 0 && static_cast<std::size_t>(item) < Items.size()
            && Items[static_cast<std::size_t>(item)];
    }
    void Mark(int group) const
    {
        if (group >= 0 && static_cast<std::size_t>(group) < GroupsReceived.size())
            GroupsReceived[static_cast<std::size_t>(group)] = true;
    }
};

// The cycle of a logic form (TFormDeviceLogic or one like it).
template <class TForm> TReplyCycle ReplyCycleOf(TForm& form)
{
    return { static_cast<bool>(form.MonitoringCycleOpen), form.LogItems, &form.MonitoringValues,
        form.CycleGroupReceived, &form.PulseInputColumns, &form.AnalogInputColumns, &form.MonitoringGroupValues,
        &form.LogGroupList, form.GroupFileFlags };
}

// One block: its start register, the word counts it is decoded with, its decoder and what it holds.
// Where one start register has several forms (by firmware, model or meter group), `When` picks the
// form that applies; a reply is compared with the counts of that form only.
template <class TReply> struct TReplyRow {
    std::uint16_t Start = 0;
    std::array<int, 3> Counts {}; // the accepted word counts; 0 fills the places left
    void (*Decode)(TReply& reply) = nullptr;
    const char* Decodes = "";
    bool (*When)(const TReply& reply) = nullptr; // nullptr: every meter

    bool Accepts(int count) const { return count > 0 && std::ranges::find(Counts, count) != Counts.end(); }
};

// The word counts the rows of `start` accept on every meter; none when `table` has no row there, or
// a row that applies to some meters only (`When`): its counts are a meter's, not the block's.
template <class TReply>
std::vector<int> BlockCounts(std::type_identity_t<std::span<const TReplyRow<TReply>>> table, std::uint16_t start)
{
    std::vector<int> counts;
    for (const TReplyRow<TReply>& row : table) {
        if (row.Start != start)
            continue;
        if (row.When)
            return {};
        for (int count : row.Counts)
            if (count > 0 && std::ranges::find(counts, count) == counts.end())
                counts.push_back(count);
    }
    return counts;
}

enum class TReplyOutcome {
    NoCase, // the family decodes no block that starts there
    CountRejected, // a block of the family, but not with this count (or not in the form that applies)
    Decoded,
    DecodeFailed, // the decoder threw: Error says why
};

struct TReplyDispatchResult {
    TReplyOutcome Outcome = TReplyOutcome::NoCase;
    const char* Decodes = nullptr; // the block's description, once one was found
    QString Error;
    // What the decoder threw, for a caller that tells one failure from another or lets it go on.
    std::exception_ptr Failure;
};

// Finds the reply's row and runs its decoder. A decoder that throws is caught here, whatever it
// throws: the caller counts the failure, and the reply still goes on to the device window. Fields a
// decoder set before it threw keep their new values.
template <class TReply>
TReplyDispatchResult DispatchReply(
    std::type_identity_t<std::span<const TReplyRow<TReply>>> table, TReply& reply, std::uint16_t start, int count)
{
    TReplyDispatchResult result;
    for (const TReplyRow<TReply>& row : table) {
        if (row.Start != start || (row.When && !row.When(reply)))
            continue;
        result.Outcome = TReplyOutcome::CountRejected;
        if (!row.Accepts(count))
            continue;
        result.Decodes = row.Decodes;
        try {
            row.Decode(reply);
            result.Outcome = TReplyOutcome::Decoded;
        } catch (const std::exception& e) {
            result.Outcome = TReplyOutcome::DecodeFailed;
            result.Error = QString::fromLocal8Bit(e.what());
            result.Failure = std::current_exception();
        } catch (...) {
            result.Outcome = TReplyOutcome::DecodeFailed;
            result.Error = QStringLiteral("unknown decoding failure");
            result.Failure = std::current_exception();
        }
        return result;
    }
    return result;
}
