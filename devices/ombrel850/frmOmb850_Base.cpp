/*
 * Builds a page of live readings from two tables and fills it from five register blocks. The same
 * tables give the labels their names and tell which words of a reply belong to them, so both uses
 * stay in step. ShowPageReply checks a block's start and length and passes it on as incoming
 * values, channels or user totals. The user selected in the form decides which channels fill rows
 * A, B and C and, through UpdateUserRows, which rows are enabled. With Full off, only the active
 * powers are created and filled.
 */
#include "frmOmb850_Base.h"

#include "frmOmbrel850Form.h"
#include "glbOmbrel850Format.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>

using namespace Ombrel850;

namespace {

// The kinds of value a float pair shows.
enum TKind { kVoltage, kCurrent, kActive, kReactive, kApparent, kPowerFactor, kFrequency, kLoad };

struct TCell {
    // Position of the value's high word in the reply; the low word follows it. The last cell, at
    // 64, thus uses words 64 and 65 of the 66.
    int Offset;
    // Object name of the value label: the constructor creates the label under it and ShowIncoming
    // finds it by it.
    const char* Label;
    TKind Kind;
    bool Basic; // shown by the active-power-only page too
};

// Incoming block 2000 (66 registers).
const TCell Incoming[] = {
    { 0, "LabelF", kFrequency, false },
    { 2, "LabelU1", kVoltage, false },
    { 4, "LabelU2", kVoltage, false },
    { 6, "LabelU3", kVoltage, false },
    { 8, "LabelUNavg", kVoltage, false },
    { 10, "LabelU12", kVoltage, false },
    { 12, "LabelU23", kVoltage, false },
    { 14, "LabelU31", kVoltage, false },
    { 16, "LabelULavg", kVoltage, false },
    { 18, "LabelIL1", kCurrent, false },
    { 20, "LabelIL2", kCurrent, false },
    { 22, "LabelIL3", kCurrent, false },
    { 24, "LabelILavg", kCurrent, false },
    { 26, "LabelPin_S", kActive, true },
    { 28, "LabelQin_S", kReactive, false },
    { 30, "LabelSin_S", kApparent, false },
    { 32, "LabelPFin_S", kPowerFactor, false },
    { 34, "LabelLoadTotal", kLoad, false },
    { 36, "LabelPin_A", kActive, true },
    { 38, "LabelPin_B", kActive, true },
    { 40, "LabelPin_C", kActive, true },
    { 42, "LabelQin_A", kReactive, false },
    { 44, "LabelQin_B", kReactive, false },
    { 46, "LabelQin_C", kReactive, false },
    { 48, "LabelSin_A", kApparent, false },
    { 50, "LabelSin_B", kApparent, false },
    { 52, "LabelSin_C", kApparent, false },
    { 54, "LabelPFin_A", kPowerFactor, false },
    { 56, "LabelPFin_B", kPowerFactor, false },
    { 58, "LabelPFin_C", kPowerFactor, false },
    { 60, "LabelLoadA", kLoad, false },
    { 62, "LabelLoadB", kLoad, false },
    { 64, "LabelLoadC", kLoad, false },
};

// A channel's twelve registers: current, active, reactive, apparent power, power factor, load
// type; the value labels of a row are these prefixes with the row's suffix.
struct TUserValue {
    // Counted from the channel's first register, high word first; TotalOffset converts it for the
    // totals block.
    int Offset;
    const char* Prefix;
    const char* Caption; // caption label: this, then the row's letter or "Total", then "u"
    const char* CaptionText;
    TKind Kind;
    bool Basic;
    // Whether the row "Total" exists for this value. Current has none, neither as a label nor in
    // the totals block.
    bool InTotal;
};

// Six values of two registers fill a channel's twelve. The offsets also serve the totals, which
// keep the same order without the current.
const TUserValue UserValues[] = {
    { 0, "LabelIu_", "I", "I", kCurrent, false, false },
    { 2, "LabelPu_", "Watt", "Watt", kActive, true, true },
    { 4, "LabelQu_", "VAR", "VAR", kReactive, false, true },
    { 6, "LabelSu_", "VA", "VA", kApparent, false, true },
    { 8, "LabelPFu_", "PwrFactor", "Pwr Factor", kPowerFactor, false, true },
    { 10, "LabelLoadu_", "Load", "Load", kLoad, false, true },
};

// Runs parallel to RowCaption, but the last entries differ: the total of "Watt" has the value
// label "LabelPu_S" and the caption label "WattTotalu".
const char* const RowSuffix[4] = { "A", "B", "C", "S" };
const char* const RowCaption[4] = { "A", "B", "C", "Total" };

// The total of user u in block 21D8 (ten registers each): offsets of the five totals by value.
int TotalOffset(const TUserValue& v)
{
    // Active power goes from 2 to 0 and load type from 10 to 8. Current would give -2, so callers
    // must first test InTotal.
    return v.Offset - 2; // the totals have no current
}

// Only the three power kinds use the decimals; the other formats take just the two words.
QString Text(TKind kind, std::uint16_t high, std::uint16_t low, int decimals)
{
    switch (kind) {
    case kVoltage:
        return FormatFloatVoltage(high, low);
    case kCurrent:
        return FormatFloatCurrent(high, low);
    case kActive:
        return FormatFloatActivePower(high, low, decimals);
    case kReactive:
        return FormatFloatReactivePower(high, low, decimals);
    case kApparent:
        return FormatFloatApparentPower(high, low, decimals);
    case kPowerFactor:
        return FormatFloatPowerFactor(high, low);
    case kFrequency:
        return FormatFloatFrequency(high, low);
    case kLoad:
        return FormatFloatLoadType(high, low);
    }
    // Reached only by a value outside the enumeration, as the switch covers all its kinds.
    return {};
}

QString IncomingCaption(const char* label)
{
    // Fallback for a cell without an entry in the caption table: "LabelU1" would be captioned
    // "U1".
    const QString name = QString::fromLatin1(label).mid(5); // after "Label"
    return name;
}

} // namespace

// Expects users counted from 1. The result is the channels of phases A, B and C, also counted from
// 1.
std::array<int, 3> Ombrel850UserPhaseChannels(int user, int modelIndex)
{
    // Here a user's phases are neighbours: user 2 has channels 4, 5 and 6.
    if (modelIndex >= 2)
        return { 3 * user - 2, 3 * user - 1, 3 * user };
    // Here channels come in groups of nine, three users to a group, with a user's phases three
    // apart. User 2 has 2, 5 and 8; user 4 starts the second group with 10, 13 and 16; user 6 ends
    // it with 12, 15 and 18.
    const int a = 9 * ((user - 1) / 3) + (user - 1) % 3 + 1;
    return { a, a + 3, a + 6 };
}

TFrameOmbrel850Metering::TFrameOmbrel850Metering(const TOmbrel850PageOwner& owner, bool full)
    : TFrameOmbrel850UserPage(owner)
    , Full(full)
{
    // Incoming values: captions as the meter names them.
    static const std::pair<const char*, const char*> Captions[] = { { "LabelF", "Frequency" },
        { "LabelU1", "Volts AN" }, { "LabelU2", "Volts BN" }, { "LabelU3", "Volts CN" },
        { "LabelUNavg", "Volts LN Average" }, { "LabelU12", "Volts AB" }, { "LabelU23", "Volts BC" },
        { "LabelU31", "Volts CA" }, { "LabelULavg", "Volts LL Average" }, { "LabelIL1", "I A" }, { "LabelIL2", "I B" },
        { "LabelIL3", "I C" }, { "LabelILavg", "I Average" }, { "LabelPin_S", "Watt Total" },
        { "LabelQin_S", "VAR Total" }, { "LabelSin_S", "VA Total" }, { "LabelPFin_S", "Pwr Factor Total" },
        { "LabelLoadTotal", "Load Total" }, { "LabelPin_A", "Watt A" }, { "LabelPin_B", "Watt B" },
        { "LabelPin_C", "Watt C" }, { "LabelQin_A", "VAR A" }, { "LabelQin_B", "VAR B" }, { "LabelQin_C", "VAR C" },
        { "LabelSin_A", "VA A" }, { "LabelSin_B", "VA B" }, { "LabelSin_C", "VA C" }, { "LabelPFin_A", "Pwr Factor A" },
        { "LabelPFin_B", "Pwr Factor B" }, { "LabelPFin_C", "Pwr Factor C" }, { "LabelLoadA", "Load A" },
        { "LabelLoadB", "Load B" }, { "LabelLoadC", "Load C" } };
    // Compares the characters, not the pointers, since the two tables hold separate literals.
    const auto caption = [](const char* label) {
        for (const auto& [name, text] : Captions)
            if (qstrcmp(name, label) == 0)
                return QString::fromLatin1(text);
        return IncomingCaption(label);
    };

    QFrame* incoming = AddPanel(QStringLiteral("Panel2"), QStringLiteral("Incoming"));
    // The reduced page has one incoming panel, so both pointers name the same one and the loop
    // below needs no special case.
    QFrame* incomingPower = Full ? AddPanel(QStringLiteral("Panel3")) : incoming;
    for (const TCell& c : Incoming) {
        if (!Full && !c.Basic)
            continue;
        // Frequency goes with the powers, which leaves voltages, currents and load types in the
        // first panel.
        const bool power = c.Kind == kActive || c.Kind == kReactive || c.Kind == kApparent || c.Kind == kPowerFactor
            || c.Kind == kFrequency;
        AddValue(power ? incomingPower : incoming, caption(c.Label), QString::fromLatin1(c.Label));
    }
    // Panel names are numbered without a gap, so the user panels are 4 and 5 on the full page but
    // 3 and 4 on the reduced one.
    QFrame* users = AddPanel(Full ? QStringLiteral("Panel4") : QStringLiteral("Panel3"));
    AddUserCombo(users, 4);
    QFrame* userValues = Full ? AddPanel(QStringLiteral("Panel5")) : AddPanel(QStringLiteral("Panel4"));
    for (const TUserValue& v : UserValues) {
        if (!Full && !v.Basic)
            continue;
        // Currents and load types beside the combo, powers and power factors in their own panel.
        QFrame* panel = v.Kind == kCurrent || v.Kind == kLoad ? users : userValues;
        for (int row = 0; row < 4; ++row) {
            if (row == 3 && !v.InTotal)
                continue;
            // For active power in the last row this gives the text "Watt Total", the caption label
            // "WattTotalu" and the value label "LabelPu_S". UpdateUserRows and the Show methods
            // compose the same names, so a change here has to be made there too.
            AddNamedValue(panel,
                QStringLiteral("%1 %2").arg(QLatin1String(v.CaptionText), QLatin1String(RowCaption[row])),
                QStringLiteral("%1%2u").arg(QLatin1String(v.Caption), QLatin1String(RowCaption[row])),
                QLatin1String(v.Prefix) + QLatin1String(RowSuffix[row]), 4);
        }
    }
    // Each panel is read along its rows (phase after phase, a value's total at the row's end): a
    // narrow view refills fewer columns row by row.
    for (QFrame* panel : { incoming, incomingPower, users, userValues })
        MarkValuePairs(panel, 2, PairOrder::AlongRows);
    AddWidthReference();
    // An Ombrel 851 running as an 852 measures no line voltages.
    if (Full && Form().Ombrel851Variant)
        for (const char* name : { "LabelU12", "LabelU23", "LabelU31", "LabelULavg" })
            if (QLabel* label = Label(QLatin1String(name)))
                label->setEnabled(false);
    // Has to follow the creation of the labels, whose enabling it sets from the current selection.
    UpdateUserRows();
}

// A name without a label is skipped.
void TFrameOmbrel850Metering::Set(const QString& name, const QString& text)
{
    if (QLabel* label = Label(name))
        label->setText(text);
}

void TFrameOmbrel850Metering::UpdateUserRows()
{
    const TFormOmbrel850Form& f = Form();
    // One flag for each row in the order A, B, C, Total. A single channel uses row A alone, group
    // 2 leaves out C, and group 3 uses all four. Any other group leaves the enabling as it was.
    std::array<bool, 4> on {};
    // An entry without its channel (a damaged list) selects nothing either.
    if (f.SelectedUserIndex < 0 || f.SelectedUserGroup == 0)
        on = { false, false, false, false };
    else if (f.SelectedUserGroup == 1)
        on = { true, false, false, false };
    else if (f.SelectedUserGroup == 2)
        on = { true, true, false, true };
    else if (f.SelectedUserGroup == 3)
        on = { true, true, true, true };
    else
        return;
    // Covers the whole table, so it also passes names for which the constructor made no label,
    // such as "LabelIu_S" or, on the reduced page, the currents. EnableLabels has to cope with
    // those.
    for (const TUserValue& v : UserValues)
        for (int row = 0; row < 4; ++row)
            EnableLabels({ QLatin1String(v.Prefix) + QLatin1String(RowSuffix[row]),
                             QStringLiteral("%1%2u").arg(QLatin1String(v.Caption), QLatin1String(RowCaption[row])) },
                on[static_cast<std::size_t>(row)]);
}

void TFrameOmbrel850Metering::ShowPageReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    struct TBlock {
        std::uint16_t Start;
        int Count;
    };
    // Each of the three middle blocks carries six channels of twelve registers, 72 words; of the
    // 74 read at 0x2148 the last two are not used. The block at 0x21D8 holds ten registers for
    // each of six users.
    static constexpr TBlock Blocks[]
        = { { 0x2000, 66 }, { 0x2100, 72 }, { 0x2148, 74 }, { 0x2190, 72 }, { 0x21D8, 60 } };
    for (const TBlock& b : Blocks) {
        if (b.Start != start)
            continue;
        // The Show methods index the words without a check of their own, so a reply of another
        // length must stop here.
        if (words.size() != b.Count)
            return;
        // Everything not matched here or just below is one of the three channel blocks, because
        // only starts in the table get this far.
        if (start == 0x2000)
            ShowIncoming(words);
        else if (start == 0x21D8)
            ShowUserTotals(words);
        else
            ShowChannels(start, words);
        return;
    }
}

void TFrameOmbrel850Metering::ShowIncoming(const QList<std::uint16_t>& w)
{
    // The highest offset used is 64 + 1, which the length check in ShowPageReply covers.
    for (const TCell& c : Incoming)
        if (Full || c.Basic)
            Set(QString::fromLatin1(c.Label), Text(c.Kind, w[c.Offset], w[c.Offset + 1], Form().PowerDecimals));
}

// The offset is that of the channel's first word. Up to twelve words from there are read, so the
// caller must pass the start of a complete channel.
void TFrameOmbrel850Metering::ShowChannelRow(int row, const QList<std::uint16_t>& w, int offset)
{
    for (const TUserValue& v : UserValues)
        if (Full || v.Basic)
            Set(QLatin1String(v.Prefix) + QLatin1String(RowSuffix[row]),
                Text(v.Kind, w[offset + v.Offset], w[offset + v.Offset + 1], Form().PowerDecimals));
}

// A user's channels may lie in different blocks, so one reply can fill some rows and leave the
// rest to the next. For a single channel, the rows it lacks are blanked when block 0x2100 arrives,
// whichever block holds the channel itself.
void TFrameOmbrel850Metering::ShowChannels(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const TFormOmbrel850Form& f = Form();
    // An entry without its channel (a damaged list) selects nothing either.
    if (f.SelectedUserIndex < 0 || f.SelectedUserGroup == 0)
        return;
    // The first channel of the block: the three blocks bring channels 1-6, 7-12 and 13-18.
    const int first = start == 0x2100 ? 1 : start == 0x2148 ? 7 : 13;
    // Channel 0 means none: it lies below the first channel of every block, so its row is passed
    // over.
    std::array<int, 3> channels { 0, 0, 0 };
    if (f.SelectedUserGroup == 1) {
        // With group 1 the selected number is itself a channel, 1 to 18, and goes to row A.
        channels[0] = f.SelectedUserNumber >= 1 && f.SelectedUserNumber <= 18 ? f.SelectedUserNumber : 0;
    } else if ((f.SelectedUserGroup == 2 || f.SelectedUserGroup == 3) && f.SelectedUserNumber >= 1
        && f.SelectedUserNumber <= 6) {
        // The active-power-only page keeps the 8-input assignment.
        channels = Ombrel850UserPhaseChannels(f.SelectedUserNumber, Full ? f.ModelIndex : 0);
    } else {
        return;
    }
    // For user 2 with channels 2, 5 and 8, block 0x2100 fills row A from word 12 and row B from
    // word 48; block 0x2148 then fills row C from word 12, as 8 is its second channel.
    for (int row = 0; row < 3; ++row) {
        const int channel = channels[static_cast<std::size_t>(row)];
        if (channel >= first && channel < first + 6)
            ShowChannelRow(row, w, 12 * (channel - first));
    }
    // A single channel has no rows B, C and Total.
    if (f.SelectedUserGroup == 1 && start == 0x2100)
        for (const TUserValue& v : UserValues)
            if (Full || v.Basic)
                for (int row = 1; row < 4; ++row)
                    if (row < 3 || v.InTotal)
                        Set(QLatin1String(v.Prefix) + QLatin1String(RowSuffix[row]), QString());
}

// Fills the Total row only. A single channel has no total, so group 1 is turned away along with an
// empty selection.
void TFrameOmbrel850Metering::ShowUserTotals(const QList<std::uint16_t>& w)
{
    const TFormOmbrel850Form& f = Form();
    if (f.SelectedUserIndex < 0 || (f.SelectedUserGroup != 2 && f.SelectedUserGroup != 3))
        return;
    // A number outside 1-6 (only a damaged entry could give one) shows nothing.
    if (f.SelectedUserNumber < 1 || f.SelectedUserNumber > 6)
        return;
    // User 3 starts at word 20, with active power in words 20 and 21 and load type in 28 and 29.
    // User 6 ends at word 59, the last of the block, which is why the number must be checked
    // first.
    const int base = 10 * (f.SelectedUserNumber - 1);
    // The InTotal test keeps the current out, whose offset of -2 would reach into the previous
    // user's words, or before the block for user 1.
    for (const TUserValue& v : UserValues)
        if (v.InTotal && (Full || v.Basic))
            Set(QLatin1String(v.Prefix) + QLatin1String("S"),
                Text(v.Kind, w[base + TotalOffset(v)], w[base + TotalOffset(v) + 1], Form().PowerDecimals));
}
