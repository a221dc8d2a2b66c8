/*
 * Shows demand values for the incoming supply and for the selected user, and queues the command
 * that resets them. Labels are created under names built by CellName, and replies find them again
 * by the same names, so no table of label pointers is kept. ShowPageReply sorts each reply by
 * start register and length, and passes it on as records of nine registers to ShowRecord. Channel
 * and user blocks are matched against the user selected in the form, which also decides which rows
 * UpdateUserRows enables. A page that is not full shows active power only.
 */
#include "frmOmb850_Demand.h"

#include "frmOmb850_Base.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"
#include "glbOmbrel850Format.h"
#include "glbOmbrel850Writes.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

using namespace Ombrel850;

namespace {

// One index, 0-3, runs through both arrays and through the texts in ShowRecord, so their order
// must stay the same.
const char* const Endings[4] = { "_Dema", "_DemaMax", "_DemaMaxTime", "_DemaFore" };
const char* const Columns[4] = { "Current", "Maximum", "Time Stamp", "Prediction" };

// Rows of each panel, top to bottom: quantity letter and caption stem.
struct TRow {
    QChar Quantity;
    // A, B or C, or S for the total row; current has no total row.
    QChar Phase;
    const char* Caption;
};

const TRow Rows[] = {
    { 'I', 'A', "I A" },
    { 'I', 'B', "I B" },
    { 'I', 'C', "I C" },
    { 'P', 'A', "Watt A" },
    { 'P', 'B', "Watt B" },
    { 'P', 'C', "Watt C" },
    { 'P', 'S', "Watt Total" },
    { 'Q', 'A', "VAR A" },
    { 'Q', 'B', "VAR B" },
    { 'Q', 'C', "VAR C" },
    { 'Q', 'S', "VAR Total" },
    { 'S', 'A', "VA A" },
    { 'S', 'B', "VA B" },
    { 'S', 'C', "VA C" },
    { 'S', 'S', "VA Total" },
};

// Indexed by row in ShowChannelBlock and, shifted by one, for phases B and C of the incoming
// block.
const QChar Phases[3] = { 'A', 'B', 'C' };

// The single source of value label names, for creating as well as finding them: quantity P, side
// "u", phase A and ending 1 give "Pu_A_DemaMax".
QString CellName(QChar quantity, const char* side, QChar phase, int ending, bool basic)
{
    QString name = QStringLiteral("%1%2_%3%4")
                       .arg(quantity)
                       .arg(QLatin1String(side))
                       .arg(phase)
                       .arg(QLatin1String(Endings[ending]));
    // The active-power-only page spells its user-total time label so.
    if (basic && quantity == QLatin1Char('P') && QLatin1String(side) == QLatin1String("u") && phase == QLatin1Char('S')
        && ending == 2)
        name = QStringLiteral("Pu_S_DemaMaxtime");
    return name;
}

} // namespace

TFrameOmbrel850Demand::TFrameOmbrel850Demand(const TOmbrel850PageOwner& owner, bool full)
    : TFrameOmbrel850UserPage(owner)
    , Full(full)
{
    // Builds one side's table; it runs twice, with the user strip added in between so that it sits
    // between the two panels.
    const auto panel = [this](const QString& name, const char* side) {
        QFrame* frame = AddPanel(name);
        // A row's last columns go on in a second line where the view is too narrow for them.
        MarkWrappingRows(frame);
        auto* grid = static_cast<QGridLayout*>(frame->layout());
        auto* heading = new QLabel(QStringLiteral("Demand"), frame);
        QFont font = heading->font();
        font.setBold(true);
        font.setUnderline(true);
        heading->setFont(font);
        grid->addWidget(heading, 0, 0);
        for (int c = 0; c < 4; ++c)
            grid->addWidget(new QLabel(QLatin1String(Columns[c]), frame), 0, c + 1);
        int line = 1;
        for (const TRow& r : Rows) {
            if (!Shows(r.Quantity))
                continue;
            auto* caption = new QLabel(QLatin1String(r.Caption), frame);
            // Only the user side's captions get names, because RowNames has to find them for
            // enabling; the incoming rows are never disabled here.
            if (QLatin1String(side) == QLatin1String("u"))
                caption->setObjectName(QStringLiteral("Label%1u_%2").arg(r.Quantity).arg(r.Phase));
            grid->addWidget(caption, line, 0);
            for (int c = 0; c < 4; ++c) {
                auto* value = new QLabel(frame);
                value->setObjectName(CellName(r.Quantity, side, r.Phase, c, !Full));
                value->setMinimumWidth(c == 2 ? 140 : 110);
                MarkAsValue(value);
                grid->addWidget(value, line, c + 1);
            }
            ++line;
        }
    };
    panel(QStringLiteral("Panel1"), "in");
    QFrame* strip = AddPanel(QStringLiteral("Panel3"));
    AddUserCombo(strip);
    ButtonClearDema = new QPushButton(QStringLiteral("Clear Demand"), strip);
    ButtonClearDema->setObjectName(QStringLiteral("ButtonClearDema"));
    MarkCommandControl(ButtonClearDema);
    static_cast<QGridLayout*>(strip->layout())->addWidget(ButtonClearDema, 0, 4);
    connect(ButtonClearDema, &QPushButton::clicked, this, [this] { ButtonClearDemaClick(); });
    panel(QStringLiteral("Panel4"), "u");
    AddWidthReference();
    UpdateUserRows();
}

bool TFrameOmbrel850Demand::Shows(QChar quantity) const
{
    return Full || quantity == QLatin1Char('P');
}

QStringList TFrameOmbrel850Demand::RowNames(QChar quantity, QChar phase) const
{
    // The caption's name must match the one set in the constructor, so that it is enabled or
    // greyed together with its four values.
    QStringList names { QStringLiteral("Label%1u_%2").arg(quantity).arg(phase) };
    for (int c = 0; c < 4; ++c)
        names += CellName(quantity, "u", phase, c, !Full);
    return names;
}

void TFrameOmbrel850Demand::UpdateUserRows()
{
    const TFormOmbrel850Form& f = Form();
    // Flags for phase A, B, C and Total, in the order of AllPhases below. Group 1 is a single
    // channel and uses row A alone, group 2 adds B and Total, group 3 uses all four. An unknown
    // group returns early and leaves the rows as they are.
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
    static const QChar AllPhases[4] = { 'A', 'B', 'C', 'S' };
    for (const TRow& r : Rows)
        if (Shows(r.Quantity))
            for (int k = 0; k < 4; ++k)
                if (r.Phase == AllPhases[k])
                    EnableLabels(RowNames(r.Quantity, r.Phase), on[static_cast<std::size_t>(k)]);
}

void TFrameOmbrel850Demand::UpdatePageEnabling(bool running)
{
    TFrameOmbrel850UserPage::UpdatePageEnabling(running);
    ButtonClearDema->setEnabled(running);
}

// Shows one record of nine registers from `offset`: current demand in 0-1, prediction in 2-3,
// maximum in 4-5 and the packed time of the maximum in 6-8. It reads up to offset + 8 without a
// check of its own, so callers must have verified the length of the reply.
void TFrameOmbrel850Demand::ShowRecord(
    QChar quantity, const char* side, QChar phase, const QList<std::uint16_t>& w, int offset)
{
    if (!Shows(quantity))
        return;
    const int decimals = Form().PowerDecimals;
    // Each value takes two registers, the high word first; the quantity selects the formatter, and
    // whatever is not I, P or Q is formatted as apparent power.
    const auto value = [&](int k) {
        const std::uint16_t high = w[offset + k];
        const std::uint16_t low = w[offset + k + 1];
        switch (quantity.toLatin1()) {
        case 'I':
            return FormatFloatCurrent(high, low);
        case 'P':
            return FormatFloatActivePower(high, low, decimals);
        case 'Q':
            return FormatFloatReactivePower(high, low, decimals);
        default:
            return FormatFloatApparentPower(high, low, decimals);
        }
    };
    // Arranged by column, not by register: the maximum comes from offset 4 and the prediction from
    // offset 2, although the prediction is stored first.
    const QString texts[4]
        = { value(0), value(4), PackedDateTimeText(w[offset + 6], w[offset + 7], w[offset + 8]), value(2) };
    for (int c = 0; c < 4; ++c)
        if (QLabel* label = Label(CellName(quantity, side, phase, c, !Full)))
            label->setText(texts[c]);
}

void TFrameOmbrel850Demand::ShowPageReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    // Incoming: totals, then phase A (0x2D00); phases B and C (0x2D3F).
    if (start == 0x2D00) {
        // Seven records of nine registers: three totals, then I, P, Q and S of phase A from offset
        // 27. The last starts at 54 and ends with register 62.
        if (w.size() != 63)
            return;
        ShowRecord('P', "in", 'S', w, 0);
        ShowRecord('Q', "in", 'S', w, 9);
        ShowRecord('S', "in", 'S', w, 18);
        const QChar quantities[4] = { 'I', 'P', 'Q', 'S' };
        for (int k = 0; k < 4; ++k)
            ShowRecord(quantities[k], "in", 'A', w, 27 + 9 * k);
        return;
    }
    if (start == 0x2D3F) {
        if (w.size() != 72)
            return;
        const QChar quantities[4] = { 'I', 'P', 'Q', 'S' };
        // Each phase takes four records, 36 registers, so B starts at 0 and C at 36.
        for (int phase = 0; phase < 2; ++phase)
            for (int k = 0; k < 4; ++k)
                ShowRecord(quantities[k], "in", Phases[phase + 1], w, 36 * phase + 9 * k);
        return;
    }
    // Nine blocks, 72 registers apart, hold two channels each, 18 in all. Blocks with an even
    // index must come with 74 words and the others with 72; ShowChannelBlock uses the first 72 in
    // both cases.
    if (start >= 0x2D87 && start <= 0x2FC7 && (start - 0x2D87) % 72 == 0) {
        if (w.size() != ((start - 0x2D87) / 72 % 2 == 0 ? 74 : 72))
            return;
        ShowChannelBlock(start, w);
        return;
    }
    // Start and expected length of the three blocks of user totals, two users each. They lie 54
    // registers apart; the middle one is two words longer, and ShowUserBlock leaves these unread.
    static constexpr std::pair<std::uint16_t, int> UserBlocks[] = { { 0x300F, 54 }, { 0x3045, 56 }, { 0x307B, 54 } };
    for (const auto& [first, count] : UserBlocks)
        if (start == first && w.size() == count)
            ShowUserBlock(start, w);
}

void TFrameOmbrel850Demand::ShowChannelBlock(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const TFormOmbrel850Form& f = Form();
    // An entry without its channel (a damaged list) selects nothing either.
    if (f.SelectedUserIndex < 0 || f.SelectedUserGroup == 0)
        return;
    // The first of the block's two channels: 0x2D87 gives 1, 0x2DCF gives 3 and 0x2FC7 gives 17.
    const int first = 1 + 2 * ((start - 0x2D87) / 72);
    // Zero stands for no channel. It can never match below, since `first` is at least 1.
    std::array<int, 3> channels { 0, 0, 0 };
    if (f.SelectedUserGroup == 1) {
        if (f.SelectedUserNumber >= 1 && f.SelectedUserNumber <= 18)
            channels[0] = f.SelectedUserNumber;
    } else if ((f.SelectedUserGroup == 2 || f.SelectedUserGroup == 3) && f.SelectedUserNumber >= 1
        && f.SelectedUserNumber <= 6) {
        // Users of groups 2 and 3 are numbered 1-6 and have their phases mapped to channels; a
        // page that is not full always asks for the mapping of model index 0.
        channels = Ombrel850UserPhaseChannels(f.SelectedUserNumber, Full ? f.ModelIndex : 0);
    } else {
        return;
    }
    const QChar quantities[4] = { 'I', 'P', 'Q', 'S' };
    // A user's phases may lie in different blocks, so each reply fills only the rows whose channel
    // it carries. The second channel of a block starts at offset 36.
    for (int row = 0; row < 3; ++row) {
        const int channel = channels[static_cast<std::size_t>(row)];
        if (channel == first || channel == first + 1)
            for (int k = 0; k < 4; ++k)
                ShowRecord(quantities[k], "u", Phases[row], w, 36 * (channel - first) + 9 * k);
    }
    // A single channel has no rows B, C and Total.
    if (f.SelectedUserGroup == 1 && start == 0x2D87)
        for (const TRow& r : Rows)
            if (Shows(r.Quantity) && r.Phase != QLatin1Char('A'))
                for (int c = 0; c < 4; ++c)
                    if (QLabel* label = Label(CellName(r.Quantity, "u", r.Phase, c, !Full)))
                        label->clear();
}

void TFrameOmbrel850Demand::ShowUserBlock(std::uint16_t start, const QList<std::uint16_t>& w)
{
    const TFormOmbrel850Form& f = Form();
    // Only groups 2 and 3 have a Total row to fill; a single channel has none.
    if (f.SelectedUserIndex < 0 || (f.SelectedUserGroup != 2 && f.SelectedUserGroup != 3))
        return;
    const int first = 1 + 2 * ((start - 0x300F) / 54);
    const int user = f.SelectedUserNumber;
    if (user != first && user != first + 1)
        return;
    // Each user has three records, 27 registers, for P, Q and S. User 4 is the second of block
    // 0x3045, where `first` is 3, so its records start at 27, 36 and 45.
    const int base = 27 * (user - first);
    ShowRecord('P', "u", 'S', w, base);
    ShowRecord('Q', "u", 'S', w, base + 9);
    ShowRecord('S', "u", 'S', w, base + 18);
}

void TFrameOmbrel850Demand::ButtonClearDemaClick()
{
    // The reset is only queued here and the labels are left alone; they change when later replies
    // bring new values.
    if (Confirmed(QStringLiteral("Are you sure you want to reset demand?")))
        Form().QueueRequests({ Ombrel850ClearWrite(TOmbrel850Clear::Demand) });
}
