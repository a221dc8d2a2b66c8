/*
 * Builds the register reads of one logging cycle and decodes their replies into numbers for the
 * supply, the digital inputs and each user. The Reads table drives both directions:
 * MonitoringReads queues its rows, and DecodeMonitoringBlock finds a reply's row again by start
 * and count. Values pass through the page formatters and are parsed back, so the log holds the
 * rounded figures that a page shows. Part flags in the reply's Fields collect over several
 * replies, and a group is marked as received once its range of parts is set. The queue order
 * matters, because the last real-time user block uses values decoded from earlier ones.
 */
#include "glbOmbrel850Monitoring.h"

#include "FormatSettings.h"
#include "Ombrel850Reply.h"
#include "glbMain.h"
#include "glbOmbrel850Format.h"
#include "glbOmbrel850Reads.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Ombrel850 {

namespace {

using TWords = std::span<const std::uint16_t>;

// One read of a cycle: its group (a TLogItem, also the index of its MonitoringPartFlags array),
// its part flag, whether it is queued only with users, and the block.
struct TReadRow {
    // Also the index into IncomingParts and UserParts, so those tables must follow the numbering
    // of the group constants.
    int Group;
    int Part;
    // False for energy rows even though they carry user values too: supply, channels and users
    // share those blocks.
    bool UsersOnly;
    std::uint16_t Start;
    std::uint16_t Count;
};

// Some counts reach two registers into the next row: 74 from 0x2148 ends after 0x2191, while the
// next row starts at 0x2190. Channel and user blocks are decoded only when they lie wholly in a
// reply, so the overlap yields no half-read block. Start and count together identify a row;
// changing either changes both the request and the reply that is recognised.
const TReadRow Reads[] = {
    { liRealTime, 0, false, 0x2000, 66 },
    { liRealTime, 1, true, 0x2100, 72 },
    { liRealTime, 2, true, 0x2148, 74 },
    { liRealTime, 3, true, 0x2190, 72 },
    { liRealTime, 4, true, 0x21D8, 60 },
    { liDemand, 0, false, 0x2D00, 63 },
    { liDemand, 1, false, 0x2D3F, 72 },
    { liDemand, 2, true, 0x2D87, 74 },
    { liDemand, 3, true, 0x2DCF, 72 },
    { liDemand, 4, true, 0x2E17, 74 },
    { liDemand, 5, true, 0x2E5F, 72 },
    { liDemand, 6, true, 0x2EA7, 74 },
    { liDemand, 7, true, 0x2EEF, 72 },
    { liDemand, 8, true, 0x2F37, 74 },
    { liDemand, 9, true, 0x2F7F, 72 },
    { liDemand, 10, true, 0x2FC7, 74 },
    { liDemand, 11, true, 0x300F, 54 },
    { liDemand, 12, true, 0x3045, 56 },
    { liDemand, 13, true, 0x307B, 54 },
    { liEnergy, 0, false, 0x2500, 56 },
    { liEnergy, 1, false, 0x2B00, 58 },
    { liEnergy, 2, false, 0x2B38, 56 },
    { liTouEnergy, 0, false, 0x2600, 40 },
    { liTouEnergy, 1, true, 0x2628, 62 },
    { liTouEnergy, 2, true, 0x2664, 60 },
    { liTouEnergy, 3, true, 0x26A0, 62 },
    { liTouEnergy, 4, true, 0x26DC, 60 },
};

const TReadRow* ReadOf(std::uint16_t start, std::size_t count)
{
    // Both must match, so a reply of another length finds no row and is dropped by
    // DecodeMonitoringBlock.
    for (const TReadRow& row : Reads)
        if (row.Start == start && row.Count == count)
            return &row;
    return nullptr;
}

// The part flags a group's incoming values and its per-user values need: [first, last].
struct TPartRange {
    int First;
    int Last;
};
// Indexed by group. The incoming demand, for example, is complete with parts 0 and 1, since its
// table runs on into the block at 0x2D3F.
constexpr TPartRange IncomingParts[4] = { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 0, 0 } };
// Energy needs parts 0 to 2 for users as well as for the supply, one block for each kind of
// energy.
constexpr TPartRange UserParts[4] = { { 1, 4 }, { 2, 13 }, { 0, 2 }, { 1, 4 } };
// The received flags of the per-user groups follow the device's 13 item groups.
constexpr std::size_t UserReceivedFlags = 13;

// Selects the formatter, and with it the decimals to which a logged value is rounded.
enum class TConv { Voltage, Current, Active, Reactive, Apparent, PowerFactor, Frequency, Ep, Eq, Es };

// A value as the pages show it, read back as a number; NaN when the text is none (a float pair
// holding NaN or infinity shows empty), so that the log leaves its cell empty.
double Shown(const QString& text)
{
    double value = 0;
    return TryParseFloatWithUnit(text, value) ? value : std::nan("");
}

// Reads two words from `at` without a check, so the caller must have made sure that the pair lies
// in the reply. Going through the text is deliberate in effect: a voltage of 230.04 is logged as
// 230.0, as shown.
double Convert(const TOmbrel850Fields& f, TConv conv, TWords w, std::size_t at)
{
    const std::uint16_t high = w[at];
    const std::uint16_t low = w[at + 1];
    switch (conv) {
    case TConv::Voltage:
        return Shown(FormatFloatVoltage(high, low));
    case TConv::Current:
        return Shown(FormatFloatCurrent(high, low));
    case TConv::Active:
        return Shown(FormatFloatActivePower(high, low, f.PowerDecimals));
    case TConv::Reactive:
        return Shown(FormatFloatReactivePower(high, low, f.PowerDecimals));
    case TConv::Apparent:
        return Shown(FormatFloatApparentPower(high, low, f.PowerDecimals));
    case TConv::PowerFactor:
        return Shown(FormatFloatPowerFactor(high, low));
    case TConv::Frequency:
        return Shown(FormatFloatFrequency(high, low));
    case TConv::Ep:
        return Shown(FormatActiveEnergy(high, low));
    case TConv::Eq:
        return Shown(FormatReactiveEnergy(high, low));
    case TConv::Es:
        return Shown(FormatApparentEnergy(high, low));
    }
    return std::nan("");
}

// An index outside the array is dropped, so a shorter value array loses the extra values instead
// of being overrun.
void Put(QList<double>& values, int index, double value)
{
    if (index >= 0 && index < values.size())
        values[index] = value;
}

// Returns a reference, so that writes land in the cycle's own arrays. The default stands for TOU
// energy, the one remaining group in Reads.
QList<double>& GroupValues(TMonitoringValues& v, int group)
{
    switch (group) {
    case liRealTime:
        return v.RealTime;
    case liDemand:
        return v.Demand;
    case liEnergy:
        return v.Energy;
    default:
        return v.TouEnergy;
    }
}

// ---- The incoming supply ----

struct TIncoming {
    // The slot in the group's value array; a demand prediction goes 15 slots further on.
    int Index;
    // The address of the high word; the low word follows it.
    std::uint16_t Register;
    TConv Conv;
};

// Sorted by slot, not by address: slot 15 comes from 0x201A, slot 14 from 0x2028. The order is
// free because each row is located by its own address.
const TIncoming RealTimeIncoming[] = {
    { 0, 0x2002, TConv::Voltage },
    { 1, 0x2004, TConv::Voltage },
    { 2, 0x2006, TConv::Voltage },
    { 3, 0x2008, TConv::Voltage },
    { 4, 0x200A, TConv::Voltage },
    { 5, 0x200C, TConv::Voltage },
    { 6, 0x200E, TConv::Voltage },
    { 7, 0x2010, TConv::Voltage },
    { 8, 0x2012, TConv::Current },
    { 9, 0x2014, TConv::Current },
    { 10, 0x2016, TConv::Current },
    { 11, 0x2018, TConv::Current },
    { 12, 0x2024, TConv::Active },
    { 13, 0x2026, TConv::Active },
    { 14, 0x2028, TConv::Active },
    { 15, 0x201A, TConv::Active },
    { 16, 0x202A, TConv::Reactive },
    { 17, 0x202C, TConv::Reactive },
    { 18, 0x202E, TConv::Reactive },
    { 19, 0x201C, TConv::Reactive },
    { 20, 0x2030, TConv::Apparent },
    { 21, 0x2032, TConv::Apparent },
    { 22, 0x2034, TConv::Apparent },
    { 23, 0x201E, TConv::Apparent },
    { 24, 0x2036, TConv::PowerFactor },
    { 25, 0x2038, TConv::PowerFactor },
    { 26, 0x203A, TConv::PowerFactor },
    { 27, 0x2020, TConv::PowerFactor },
    { 28, 0x2000, TConv::Frequency },
};

// Demand quantities of 9 registers from 0x2D00 (the demand, then the prediction at +2).
const TIncoming DemandIncoming[] = {
    { 6, 0x2D00, TConv::Active },
    { 10, 0x2D09, TConv::Reactive },
    { 14, 0x2D12, TConv::Apparent },
    { 0, 0x2D1B, TConv::Current },
    { 3, 0x2D24, TConv::Active },
    { 7, 0x2D2D, TConv::Reactive },
    { 11, 0x2D36, TConv::Apparent },
    { 1, 0x2D3F, TConv::Current },
    { 4, 0x2D48, TConv::Active },
    { 8, 0x2D51, TConv::Reactive },
    { 12, 0x2D5A, TConv::Apparent },
    { 2, 0x2D63, TConv::Current },
    { 5, 0x2D6C, TConv::Active },
    { 9, 0x2D75, TConv::Reactive },
    { 13, 0x2D7E, TConv::Apparent },
};

// One table serves three replies, and each reply takes the rows it covers. The 58 registers from
// 0x2B00 also include the pair at 0x2B38, so slot 8 is filled by that reply and again by the next.
const TIncoming EnergyIncoming[] = {
    { 0, 0x2500, TConv::Ep },
    { 1, 0x2502, TConv::Ep },
    { 2, 0x2504, TConv::Ep },
    { 3, 0x2506, TConv::Ep },
    { 4, 0x2B00, TConv::Eq },
    { 5, 0x2B02, TConv::Eq },
    { 6, 0x2B04, TConv::Eq },
    { 7, 0x2B06, TConv::Eq },
    { 8, 0x2B38, TConv::Es },
    { 9, 0x2B3A, TConv::Es },
    { 10, 0x2B3C, TConv::Es },
    { 11, 0x2B3E, TConv::Es },
};

bool Within(std::uint16_t start, TWords w, int reg, int size)
{
    // Calculated in int, so the end address cannot wrap at 16 bits. The end is exclusive: 63
    // registers from 0x2D00 allow a value to end at 0x2D3F.
    return reg >= start && reg + size <= start + static_cast<int>(w.size());
}

// Every row of a table whose value lies in the reply (demand: with its prediction).
void DecodeIncoming(const TOmbrel850Fields& f, std::span<const TIncoming> table, std::uint16_t start, TWords w,
    QList<double>& out, int predictedOffset = 0)
{
    for (const TIncoming& row : table) {
        // With a prediction the row needs four registers, so the demand and its prediction are
        // taken together or not at all.
        if (!Within(start, w, row.Register, predictedOffset ? predictedOffset + 2 : 2))
            continue;
        const auto at = static_cast<std::size_t>(row.Register - start);
        Put(out, row.Index, Convert(f, row.Conv, w, at));
        // For example, the demand at 0x2D00 goes to slot 6 and its prediction at 0x2D02 to slot
        // 21.
        if (predictedOffset)
            Put(out, row.Index + 15, Convert(f, row.Conv, w, at + static_cast<std::size_t>(predictedOffset)));
    }
}

// Makes no bounds check: it needs all 40 registers, which the count in the matching Reads row
// ensures.
void DecodeTouIncoming(const TOmbrel850Fields& f, TWords w, QList<double>& out)
{
    // Five values each for the total and phases A-C: total, Sharp, Peak, Valley, Normal. Phase p
    // takes indexes 5p-5p+4 (tariffs, then its total); the totals over the phases take 15-19.
    for (int block = 0; block < 4; ++block) {
        // Blocks 0 to 3 start at slots 15, 0, 5 and 10, because the meter sends the total first
        // and the array keeps it last.
        const int first = block == 0 ? 15 : 5 * (block - 1);
        const auto at = static_cast<std::size_t>(10 * block);
        // The total leads its block but closes its five slots: in block 2 it moves from register
        // 20 to slot 9, and the tariffs from registers 22 to 28 go to slots 5 to 8.
        Put(out, first + 4, Convert(f, TConv::Ep, w, at));
        for (int t = 0; t < 4; ++t)
            Put(out, first + t, Convert(f, TConv::Ep, w, at + 2 + 2 * static_cast<std::size_t>(t)));
    }
}

void DecodeIncomingPart(TOmbrel850Reply& r, const TReadRow& row, TWords w)
{
    const TOmbrel850Fields& f = r.Fields;
    // DecodeMonitoringBlock has already checked this pointer.
    TMonitoringValues& v = *r.Cycle.Values;
    switch (row.Group) {
    case liRealTime:
        DecodeIncoming(f, RealTimeIncoming, row.Start, w, v.RealTime);
        break;
    case liDemand:
        DecodeIncoming(f, DemandIncoming, row.Start, w, v.Demand, 2);
        break;
    case liEnergy:
        DecodeIncoming(f, EnergyIncoming, row.Start, w, v.Energy);
        break;
    default:
        DecodeTouIncoming(f, w, v.TouEnergy);
        break;
    }
}

// ---- Channels and users ----

// Where a group keeps a channel's and a three-phase user's values, and where they go in a
// user's array: a single-channel user's slot, phase p's slot (+ p x PhaseStride) and the user
// block's slot of each quantity (-1: not in that block).
struct TUserLayout {
    // The address of channel 1; channel n starts ChannelSize x (n - 1) registers further on.
    // UserBase and UserSize work the same way.
    int ChannelBase;
    int ChannelSize;
    int UserBase;
    int UserSize;
    // How many entries of the arrays below are in use; the rest are filler and are not read.
    int Quantities;
    std::array<int, 5> Offsets; // of the quantities in a channel block
    std::array<TConv, 5> Convs;
    // Also the target of a three-phase user's block, so a user's total lands where a single
    // channel keeps its value.
    std::array<int, 5> SingleSlots;
    // The slot for phase 0; later phases follow at PhaseStride.
    std::array<int, 5> PhaseSlots;
    int PhaseStride;
    std::array<int, 5> UserOffsets; // of the quantities in a user block, -1 for none
    int PredictedOffset; // demand: the prediction 2 registers on, 15 slots on
};

using C = TConv;

// The user block has no current, hence the -1. For active power the phases take slots 12 to 14 and
// the user's total slot 15.
const TUserLayout RealTimeUsers { 0x2100, 12, 0x21D8, 10, 5, { 0, 2, 4, 6, 8 },
    { C::Current, C::Active, C::Reactive, C::Apparent, C::PowerFactor }, { 8, 15, 19, 23, 27 }, { 8, 12, 16, 20, 24 },
    1, { -1, 0, 2, 4, 6 }, 0 };
// Each quantity spans 9 registers, four to a channel and three to a user. Slots 0 to 14 hold
// demands and 15 to 29 the predictions. The fifth entries are filler.
const TUserLayout DemandUsers { 0x2D87, 36, 0x300F, 27, 4, { 0, 9, 18, 27, 0 },
    { C::Current, C::Active, C::Reactive, C::Apparent, C::Current }, { 0, 6, 10, 14, 0 }, { 0, 3, 7, 11, 0 }, 1,
    { -1, 0, 9, 18, -1 }, 2 };
// The three energy layouts share one array of 12 slots: 0 to 3 here, 4 to 7 for EqUsers and 8 to
// 11 for EsUsers, each with three phases and then the total.
const TUserLayout EpUsers { 0x2508, 2, 0x252C, 2, 1, { 0 }, { C::Ep }, { 3 }, { 0 }, 1, { 0 }, 0 };
const TUserLayout EqUsers { 0x2B08, 2, 0x2B2C, 2, 1, { 0 }, { C::Eq }, { 7 }, { 4 }, 1, { 0 }, 0 };
const TUserLayout EsUsers { 0x2B40, 2, 0x2B64, 2, 1, { 0 }, { C::Es }, { 11 }, { 8 }, 1, { 0 }, 0 };
// The stride of 5 keeps a phase's five values together, in the same arrangement that
// DecodeTouIncoming uses. The first quantity is the total and goes to the last slot of its five.
const TUserLayout TouUsers { 0x2628, 10, 0x26DC, 10, 5, { 0, 2, 4, 6, 8 }, { C::Ep, C::Ep, C::Ep, C::Ep, C::Ep },
    { 19, 15, 16, 17, 18 }, { 4, 0, 1, 2, 3 }, 5, { 0, 2, 4, 6, 8 }, 0 };

const TUserLayout& LayoutOf(const TReadRow& row)
{
    switch (row.Group) {
    case liRealTime:
        return RealTimeUsers;
    case liDemand:
        return DemandUsers;
    case liEnergy:
        // All three energy reads have the same group, so the start address tells them apart.
        return row.Start == 0x2500 ? EpUsers : row.Start == 0x2B00 ? EqUsers : EsUsers;
    default:
        return TouUsers;
    }
}

void PutQuantity(
    const TOmbrel850Fields& f, const TUserLayout& l, TWords w, std::size_t at, TConv conv, int slot, QList<double>& out)
{
    // The caller has checked the whole channel or user block, which covers the prediction too.
    Put(out, slot, Convert(f, conv, w, at));
    if (l.PredictedOffset)
        Put(out, slot + 15, Convert(f, conv, w, at + static_cast<std::size_t>(l.PredictedOffset)));
}

// Channel c's values into a user's array: as a single channel (phase -1) or as phase p.
void PutChannel(const TOmbrel850Fields& f, const TUserLayout& l, std::uint16_t start, TWords w, int channel, int phase,
    QList<double>& out)
{
    const int base = l.ChannelBase + l.ChannelSize * (channel - 1);
    // Skipping here is normal: callers try each channel against each reply, and only the reply
    // that holds the whole block fills it. The limit of 18 also keeps a wrong number from reading
    // user blocks as channels.
    if (channel < 1 || channel > 18 || !Within(start, w, base, l.ChannelSize))
        return;
    for (std::size_t q = 0; q < static_cast<std::size_t>(l.Quantities); ++q) {
        // In TOU energy, the total of phase 2 goes to slot 4 + 5 x 2 = 14.
        const int slot = phase < 0 ? l.SingleSlots[q] : l.PhaseSlots[q] + l.PhaseStride * phase;
        PutQuantity(f, l, w, static_cast<std::size_t>(base - start + l.Offsets[q]), l.Convs[q], slot, out);
    }
}

void PutUserBlock(
    const TOmbrel850Fields& f, const TUserLayout& l, std::uint16_t start, TWords w, int user, QList<double>& out)
{
    // User 3 of the demand starts at 0x300F + 27 x 2 = 0x3045, the first register of the next
    // read.
    const int base = l.UserBase + l.UserSize * (user - 1);
    if (user < 1 || user > 6 || !Within(start, w, base, l.UserSize))
        return;
    for (std::size_t q = 0; q < static_cast<std::size_t>(l.Quantities); ++q)
        if (l.UserOffsets[q] >= 0)
            PutQuantity(
                f, l, w, static_cast<std::size_t>(base - start + l.UserOffsets[q]), l.Convs[q], l.SingleSlots[q], out);
}

double RoundThousandths(double value)
{
    // Three decimals, the same as a shown current. NaN stays NaN, so an average with a missing
    // current is missing too.
    return std::round(value * 1000.0) / 1000.0;
}

// With the user block of real-time values: the voltages and frequency of the supply, and the
// average current of the user's own currents.
void PutRealTimeCommon(const TMonitoringValues& values, int kind, QList<double>& out)
{
    // Relies on the block at 0x2000 having been decoded earlier in the cycle; Reads queues it
    // first.
    const QList<double>& incoming = values.RealTime;
    for (int k : { 0, 1, 2, 3, 4, 5, 6, 7, 28 })
        if (k < incoming.size())
            Put(out, k, incoming[k]);
    // The code below indexes slots 8 to 11 directly, without the bounds check in Put.
    if (out.size() <= 11)
        return;
    // Slot 11 is the average current. A single channel repeats its own, kind 2 averages two phases
    // and the rest three: 1, 2 and 2 give 1.667.
    if (kind == 1)
        out[11] = out[8];
    else if (kind == 2)
        out[11] = RoundThousandths((out[8] + out[9]) / 2);
    else
        out[11] = RoundThousandths((out[8] + out[9] + out[10]) / 3);
}

void DecodeUserParts(TOmbrel850Reply& r, const TReadRow& row, TWords w)
{
    const TOmbrel850Fields& f = r.Fields;
    const QStringList& entries = *r.Cycle.GroupList;
    QList<TMonitoringValues>& groupValues = *r.Cycle.GroupValues;
    const TUserLayout& l = LayoutOf(row);
    // The entries and their values are parallel lists, so an entry that is skipped still keeps its
    // place; the shorter list ends the loop.
    for (qsizetype entry = 0; entry < entries.size() && entry < groupValues.size(); ++entry) {
        int kind = 0;
        int number = 0;
        if (!UserOfEntry(entries[entry], kind, number))
            continue;
        QList<double>& out = GroupValues(groupValues[entry], row.Group);
        if (kind == 1) {
            PutChannel(f, l, row.Start, w, number, -1, out);
        } else {
            // A user's phases may arrive in different replies. User 1 on models 0-1 has channels
            // 1, 4 and 7: the first two are in the block at 0x2100, the third in the one at
            // 0x2148. Each reply adds what it holds.
            const std::array<int, 3> channels = UserPhaseChannels(number, r.ModelIndex);
            for (int p = 0; p < 3; ++p)
                PutChannel(f, l, row.Start, w, channels[static_cast<std::size_t>(p)], p, out);
            PutUserBlock(f, l, row.Start, w, number, out);
        }
        // This is the last real-time read, so the phase currents needed for the average are
        // already in place when replies come in queue order.
        if (row.Start == 0x21D8)
            PutRealTimeCommon(*r.Cycle.Values, kind, out);
    }
}

bool PartsSet(const QList<bool>& flags, TPartRange range)
{
    for (int k = range.First; k <= range.Last; ++k)
        if (k >= flags.size() || !flags[k])
            return false;
    return true;
}

double RatioOf(const QString& text)
{
    bool ok = false;
    double ratio = text.trimmed().toDouble(&ok);
    // The first attempt takes a decimal point; the second follows the current format settings. If
    // both fail, NaN makes the product NaN instead of logging a false zero.
    if (!ok && !FormatSettings::Current().TryStrToFloat(text.trimmed(), ratio))
        return std::nan("");
    return ratio;
}

} // namespace

QStringList MonitoringReads(const std::array<bool, LogItemCount>& logItems, int modelIndex, bool withUsers)
{
    QStringList reads;
    // Table order is queue order, which the decoding of the last real-time block depends on.
    for (const TReadRow& row : Reads)
        if (logItems[static_cast<std::size_t>(row.Group)] && (!row.UsersOnly || withUsers))
            reads += Ombrel850Read(row.Start, row.Count);
    const bool eightInputs = modelIndex <= 1;
    // The last field is the number of inputs in hexadecimal, so 12 means 18.
    if (logItems[liCounter])
        reads += QString::fromLatin1(eightInputs ? "01,02,00,00,00,08" : "01,02,00,00,00,12");
    // Both groups use the same counter block, so it is queued once even when both are chosen.
    if (logItems[liPulseInput] || logItems[liCounter])
        reads += Ombrel850Read(0x3A00, eightInputs ? 32 : 72);
    return reads;
}

void DecodeMonitoringBlock(TOmbrel850Reply& r, std::uint16_t start)
{
    const TReplyCycle& c = r.Cycle;
    const std::span<const std::uint16_t> words = r.Words;
    const TReadRow* row = ReadOf(start, words.size());
    // Without an open cycle and its targets the reply is dropped, and no part flag changes.
    if (!row || !c.Open || !c.Values || !c.GroupValues || !c.GroupList)
        return;
    const auto group = static_cast<std::size_t>(row->Group);
    const bool incoming = !row->UsersOnly && c.Logs(row->Group);
    // Users are logged independently of the supply, so one reply may serve either or both.
    const bool users = group < c.GroupFileFlags.size() && c.GroupFileFlags[group];
    if (incoming)
        DecodeIncomingPart(r, *row, words);
    if (users)
        DecodeUserParts(r, *row, words);
    // Leaves the part flag alone when nothing was decoded, so a flag stands for values that were
    // taken.
    if (!incoming && !users)
        return;
    QList<bool>& parts = r.Fields.MonitoringPartFlags[group];
    if (row->Part < parts.size())
        parts[row->Part] = true;
    if (c.Logs(row->Group) && PartsSet(parts, IncomingParts[group]))
        c.Mark(row->Group);
    // The flags of the user groups sit 13 places after those of the supply. With an empty user
    // list there is nothing to mark.
    if (users && !c.GroupList->isEmpty() && PartsSet(parts, UserParts[group]))
        c.Mark(static_cast<int>(UserReceivedFlags) + row->Group);
}

void DecodeDiCounters(TOmbrel850Reply& r)
{
    const TReplyCycle& c = r.Cycle;
    const std::span<const std::uint16_t> w = r.Words;
    const bool counter = c.Logs(liCounter);
    const bool pulse = c.Logs(liPulseInput);
    if (!counter && !pulse)
        return;
    // Only what the reply holds: a short reply on an 18-input model leaves the last inputs alone.
    const int inputs = std::min(r.ModelIndex <= 1 ? 8 : 18, static_cast<int>(w.size() / 2));
    TMonitoringValues& v = *c.Values;
    // Stands in when the cycle has no pulse columns, so the loop needs no null check; it must
    // outlive the reference below.
    const QList<TPulseInputColumn> noColumns;
    const QList<TPulseInputColumn>& columns = c.PulseInputColumns ? *c.PulseInputColumns : noColumns;
    for (int i = 0; i < inputs; ++i) {
        const auto at = static_cast<std::size_t>(2 * i);
        // Each input takes two registers, read as a signed 32-bit count.
        const auto count = static_cast<double>(LongOf(w[at], w[at + 1]));
        if (counter)
            Put(v.DiCounters, i, count);
        // Inputs without a named column are left out. A count of 250 with a ratio of 0.1 is logged
        // as 25.
        if (pulse && i < columns.size() && !columns[i].Name.isEmpty())
            Put(v.PulseInput, i, count * RatioOf(columns[i].Ratio));
    }
    if (counter) {
        // The counter group has two parts and this block is the second; it marks the group only if
        // part 0 is already set.
        r.Fields.DiMonitoringParts[1] = true;
        if (r.Fields.DiMonitoringParts[0])
            c.Mark(lgCounter);
    }
    // Pulse inputs depend on this block alone, so they are complete at once.
    if (pulse)
        c.Mark(lgPulseInput);
}

bool UserOfEntry(const QString& entry, int& kind, int& number)
{
    static const QRegularExpression Tail(QStringLiteral(" \\(CH([1-3])([0-9]{2})\\)$"));
    const QRegularExpressionMatch m = Tail.match(entry);
    // Both outputs are overwritten even when the result is false, so callers must test the result
    // before using them.
    kind = m.hasMatch() ? m.captured(1).toInt() : 0;
    number = m.hasMatch() ? m.captured(2).toInt() : 0;
    // An entry ending in " (CH107)" is channel 7 and one ending in " (CH206)" is user 6, while "
    // (CH207)" is refused because users stop at 6.
    const int last = kind == 1 ? 18 : 6;
    return kind != 0 && number >= 1 && number <= last;
}

std::array<int, 3> UserPhaseChannels(int user, int modelIndex)
{
    // On these models a user's phases are neighbours: user 2 has channels 4, 5 and 6.
    if (modelIndex >= 2)
        return { 3 * user - 2, 3 * user - 1, 3 * user };
    // Here channels come in groups of nine, with phases three apart. User 2 has channels 2, 5 and
    // 8; user 4 moves to the second group with 10, 13 and 16.
    const int a = user <= 3 ? user : user + 6;
    return { a, a + 3, a + 6 };
}

} // namespace Ombrel850
