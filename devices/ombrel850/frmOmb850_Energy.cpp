/*
 * Builds the energy page, fills it from register replies and turns clicks on values into counter
 * writes. Each value label gets an object name made of block, quantity, side, row and column, and
 * that name is the shared key: the show methods find labels by it, UpdatePageEnabling reads the
 * side from it and PresetRegister turns it back into an address. A reply enters at ShowPageReply,
 * which picks the block by its start address and checks the length. The user rows follow the
 * selection held in the form, which RowChannel translates into channels. Writes are queued on the
 * form after a password check.
 */
#include "frmOmb850_Energy.h"

#include "DeviceFormWidget.h"
#include "FormatSettings.h"
#include "Prompts.h"
#include "frmInputTextDialog.h"
#include "frmOmb850_Base.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"
#include "glbOmbrel850Format.h"
#include "glbOmbrel850Writes.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Ombrel850;

namespace {

// Real-time quantities: label stem, caption stem, block start, its register count.
struct TQuantity {
    const char* Stem; // "Ep", "Eq", "Es"
    std::uint16_t Block;
    // The length a reply must have. The rows use 56 registers, 2 x (4 incoming values + 18
    // channels + 6 users).
    int Count;
};
// Eq expects 58 words, two more than its rows use: 0x2B00 + 56 is already 0x2B38, where the Es
// block starts, so the last two are not shown as Eq.
const TQuantity Quantities[3] = { { "Ep", 0x2500, 56 }, { "Eq", 0x2B00, 58 }, { "Es", 0x2B38, 56 } };

// Row letters of the label names in the order of the real-time registers, with the total S last.
// The incoming TOU block has the total first, so an index into Rows does not fit there.
const char* const Rows[4] = { "A", "B", "C", "S" };
// Column part of the label names, in register order. ColumnCaptions holds the heading for the same
// index, so the two arrays must stay in step.
const char* const Columns[5] = { "Total", "T1", "T2", "T3", "T4" };
const char* const ColumnCaptions[5] = { "Total", "Sharp", "Peak", "Valley", "Normal" };
const char* const PresetCaptionProperty = "presetCaption";
// Rows of the incoming TOU block in register order: total, A, B, C.
const char* const TouRows[4] = { "S", "A", "B", "C" };

// The offsets in a real-time block: incoming A, B, C, total; channel n; user u.
constexpr int ChannelOffset = 8;
// Eighteen channels of two registers follow the incoming values: 8 + 2 x 18 = 44.
constexpr int UserOffset = 44;

// A text that is no row letter gives -1, which PresetRegister passes on as "no counter".
int RowIndex(const QString& row)
{
    for (int k = 0; k < 4; ++k)
        if (row == QLatin1String(Rows[k]))
            return k;
    return -1;
}

// The quantity is an index into Quantities; whatever is neither 0 nor 1 is formatted as apparent
// energy. The first word of a register pair is the high one.
QString EnergyText(int quantity, std::uint16_t high, std::uint16_t low)
{
    switch (quantity) {
    case 0:
        return FormatActiveEnergy(high, low);
    case 1:
        return FormatReactiveEnergy(high, low);
    default:
        return FormatApparentEnergy(high, low);
    }
}

} // namespace

// Lays the page out from top to bottom: the incoming supply, the strip with the user choice and
// the clear button, then the selected user. The form's ModelIndex must be set before the page is
// built, because the labels of unmeasured quantities are hidden only here.
TFrameOmb850_Energy::TFrameOmb850_Energy(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850UserPage(owner)
{
    QFrame* panel = AddPanel(QStringLiteral("Panel25"));
    // The cast relies on the panel's layout being a grid.
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    grid->addWidget(RealTimeGroup(QStringLiteral("GroupBox6"), "in"), 0, 0, 1, 5);
    grid->addWidget(TouGroup(QStringLiteral("GroupBox1"), "CM", "in"), 1, 0, 1, 5);
    grid->addWidget(TouGroup(QStringLiteral("GroupBox2"), "PM", "in"), 2, 0, 1, 5);
    auto* strip = new QFrame(panel);
    strip->setObjectName(QStringLiteral("PanelUser"));
    // The strip needs its grid before the button is placed, since the cast below takes the layout
    // from the strip.
    new QGridLayout(strip);
    AddUserCombo(strip);
    ButtonClearEnergy = new QPushButton(QStringLiteral("Clear Energy"), strip);
    ButtonClearEnergy->setObjectName(QStringLiteral("ButtonClearEnergy"));
    MarkCommandControl(ButtonClearEnergy);
    static_cast<QGridLayout*>(strip->layout())->addWidget(ButtonClearEnergy, 0, 4);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, [this] { ButtonClearEnergyClick(); });
    grid->addWidget(strip, 3, 0, 1, 5);
    grid->addWidget(RealTimeGroup(QStringLiteral("GroupBox3"), "u"), 4, 0, 1, 5);
    grid->addWidget(TouGroup(QStringLiteral("GroupBox4"), "CM", "u"), 5, 0, 1, 5);
    grid->addWidget(TouGroup(QStringLiteral("GroupBox5"), "PM", "u"), 6, 0, 1, 5);
    AddWidthReference();

    // Model index 0 measures active energy only.
    if (Form().ModelIndex == 0)
        for (const char* stem : { "Eq", "Es" })
            for (const char* side : { "in", "u" })
                for (const char* row : Rows) {
                    // Caption names differ by side, LabelRTEq_A for the incoming supply and
                    // LabelRTEqu_A for the user, and must match the names RealTimeGroup assigns.
                    const QString caption = QLatin1String(side) == QLatin1String("in")
                        ? QStringLiteral("LabelRT%1_%2").arg(QLatin1String(stem), QLatin1String(row))
                        : QStringLiteral("LabelRT%1u_%2").arg(QLatin1String(stem), QLatin1String(row));
                    // The labels are hidden, not deleted, so a lookup by name still finds them and
                    // the show methods need no case for the model.
                    for (const QString& name : { caption,
                             QStringLiteral("RT%1%2_%3")
                                 .arg(QLatin1String(stem), QLatin1String(side), QLatin1String(row)) })
                        if (QLabel* label = Label(name))
                            label->hide();
                }
    // Comes last because it addresses the user labels by name, so they have to exist by now.
    UpdateUserRows();
}

// Builds the box of one side, "in" or "u". PresetRegister and UpdatePageEnabling take the value
// names set here apart again, so their pattern cannot be changed in this place alone.
QGroupBox* TFrameOmb850_Energy::RealTimeGroup(const QString& name, const char* side)
{
    auto* box = new QGroupBox(QStringLiteral("Real Time"), this);
    box->setObjectName(name);
    auto* outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 0, 0, 0);
    // The three quantities stand side by side and stack where the view is too narrow for them.
    auto* pairs = new QFrame(box);
    pairs->setFrameShape(QFrame::NoFrame);
    outer->addWidget(pairs);
    auto* grid = new QGridLayout(pairs);
    // A blank between a caption and its value at every text size.
    grid->setHorizontalSpacing(12);
    const bool user = QLatin1String(side) == QLatin1String("u");
    for (int q = 0; q < 3; ++q) {
        const QString stem = QLatin1String(Quantities[q].Stem);
        for (int r = 0; r < 4; ++r) {
            const QString row = QLatin1String(Rows[r]);
            // The total row has the bare stem as its caption, while row A of Ep gives Ep_a.
            const QString captionText = r == 3 ? stem : stem + QLatin1Char('_') + row.toLower();
            auto* caption = new QLabel(captionText, pairs);
            caption->setObjectName(
                user ? QStringLiteral("LabelRT%1u_%2").arg(stem, row) : QStringLiteral("LabelRT%1_%2").arg(stem, row));
            const QString valueName = QStringLiteral("RT%1%2_%3").arg(stem, QLatin1String(side), row);
            auto* value = new TDeviceClickLabel(pairs);
            value->setObjectName(valueName);
            value->setMinimumWidth(130);
            value->setToolTip(QStringLiteral("Click and modify it!"));
            MarkAsValue(value);
            // The field a preset names when its value is refused.
            value->setProperty(PresetCaptionProperty, box->title() + QLatin1Char(' ') + captionText);
            // The lambda holds its own copy of valueName, because the local one ends with this
            // pass of the loop.
            connect(value, &TDeviceClickLabel::Clicked, this, [this, valueName] { PresetClick(valueName); });
            // Quantity q takes the grid columns 2q and 2q + 1, so Es stands in columns 4 and 5.
            grid->addWidget(caption, r, 2 * q);
            grid->addWidget(value, r, 2 * q + 1);
        }
    }
    MarkValuePairs(pairs);
    return box;
}

// Builds the box of one month and one side. The period decides the title, the names and whether
// the values can be clicked; everything but "CM" is treated as the prior month.
QGroupBox* TFrameOmb850_Energy::TouGroup(const QString& name, const char* period, const char* side)
{
    const bool current = QLatin1String(period) == QLatin1String("CM");
    auto* box = new QGroupBox(current ? QStringLiteral("Current Month TOU") : QStringLiteral("Prior Month TOU"), this);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(12);
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(QLatin1String(ColumnCaptions[c]), box), 0, c + 1);
    const bool user = QLatin1String(side) == QLatin1String("u");
    for (int r = 0; r < 4; ++r) {
        const QString row = QLatin1String(Rows[r]);
        auto* caption = new QLabel(r == 3 ? QStringLiteral("Ep") : QStringLiteral("Ep_") + row.toLower(), box);
        // The caption names are not uniform: LabelCMEpin_A and LabelPMEp_A for the incoming
        // supply, but LabelCMEpu_A and LabelPMEpu_A for the user. UpdateUserRows composes the user
        // names again and must agree with them.
        QString captionName;
        if (user)
            captionName = QStringLiteral("Label%1Epu_%2").arg(QLatin1String(period), row);
        else
            captionName = current ? QStringLiteral("LabelCMEpin_%1").arg(row) : QStringLiteral("LabelPMEp_%1").arg(row);
        caption->setObjectName(captionName);
        grid->addWidget(caption, r + 1, 0);
        // Each value under its own heading, so that a click presets the register the heading names.
        for (int c = 0; c < 5; ++c) {
            // Gives names such as CMEpu_B_T3. The side starts at index 4, as in the real-time
            // names, and UpdatePageEnabling counts on that.
            const QString valueName
                = QStringLiteral("%1Ep%2_%3_%4")
                      .arg(QLatin1String(period), QLatin1String(side), row, QLatin1String(Columns[c]));
            QLabel* value = nullptr;
            // Only current-month values take presets, so the prior month gets plain labels without
            // a click.
            if (current) {
                auto* click = new TDeviceClickLabel(box);
                click->setToolTip(QStringLiteral("Click and modify it!"));
                click->setProperty(PresetCaptionProperty,
                    QStringLiteral("%1 %2 %3").arg(box->title(), caption->text(), QLatin1String(ColumnCaptions[c])));
                connect(click, &TDeviceClickLabel::Clicked, this, [this, valueName] { PresetClick(valueName); });
                value = click;
            } else {
                value = new QLabel(box);
            }
            value->setObjectName(valueName);
            value->setMinimumWidth(110);
            MarkAsValue(value);
            grid->addWidget(value, r + 1, c + 1);
        }
    }
    // A row's last columns go on in a second line where the view is too narrow for them.
    MarkWrappingRows(box, 1);
    return box;
}

// A name without a label is passed over silently, so a misspelt name shows up only as a value that
// never changes.
void TFrameOmb850_Energy::SetValue(const QString& name, const QString& text)
{
    if (QLabel* label = Label(name))
        label->setText(text);
}

// The row must be 0 to 2, as it indexes the phase channels; callers handle the total row
// themselves. Group 1 is a single channel, 1 to 18, and has it in row A only. Groups 2 and 3 are
// users 1 to 6, whose channels depend on the model index. A number outside these ranges gives 0,
// like no selection.
int TFrameOmb850_Energy::RowChannel(int row) const
{
    const TFormOmbrel850Form& f = Form();
    if (f.SelectedUserIndex < 0)
        return 0;
    if (f.SelectedUserGroup == 1)
        return row == 0 && f.SelectedUserNumber >= 1 && f.SelectedUserNumber <= 18 ? f.SelectedUserNumber : 0;
    if ((f.SelectedUserGroup == 2 || f.SelectedUserGroup == 3) && f.SelectedUserNumber >= 1
        && f.SelectedUserNumber <= 6)
        return Ombrel850UserPhaseChannels(f.SelectedUserNumber, f.ModelIndex)[static_cast<std::size_t>(row)];
    return 0;
}

// Switches whole rows by the selected group: a single channel has row A, group 2 has A, B and the
// total, group 3 has all four. A group number not listed here leaves the rows as they were.
void TFrameOmb850_Energy::UpdateUserRows()
{
    const TFormOmbrel850Form& f = Form();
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
    // Each row gathers 18 names: caption and value for three real-time quantities, then a caption
    // and five columns for each of two months.
    for (int r = 0; r < 4; ++r) {
        const QString row = QLatin1String(Rows[r]);
        QStringList names;
        for (const TQuantity& q : Quantities)
            names << QStringLiteral("LabelRT%1u_%2").arg(QLatin1String(q.Stem), row)
                  << QStringLiteral("RT%1u_%2").arg(QLatin1String(q.Stem), row);
        for (const char* period : { "CM", "PM" }) {
            names << QStringLiteral("Label%1Epu_%2").arg(QLatin1String(period), row);
            for (const char* column : Columns)
                names << QStringLiteral("%1Epu_%2_%3").arg(QLatin1String(period), row, QLatin1String(column));
        }
        EnableLabels(names, on[static_cast<std::size_t>(r)]);
    }
}

void TFrameOmb850_Energy::UpdatePageEnabling(bool running)
{
    TFrameOmbrel850UserPage::UpdatePageEnabling(running);
    ButtonClearEnergy->setEnabled(running);
    // Incoming values follow the connection; user values are disabled when it stops and left to
    // the user rows when it runs.
    for (QLabel* label : findChildren<QLabel*>()) {
        const QString name = label->objectName();
        // Captions are skipped here, and the length check keeps the access to index 4 inside the
        // name.
        if (name.startsWith(QLatin1String("Label")) || name.size() < 6)
            continue;
        // RTEp, CMEp and PMEp are all four characters long, so the side follows at index 4: "in"
        // in RTEpin_A, "u" in CMEpu_S_T1.
        const bool incoming = name.mid(4, 2) == QLatin1String("in");
        const bool user = name.at(4) == QLatin1Char('u');
        if (!name.startsWith(QLatin1String("RTE")) && !name.startsWith(QLatin1String("CME"))
            && !name.startsWith(QLatin1String("PME")))
            continue;
        if (incoming)
            label->setEnabled(running);
        else if (user && !running)
            label->setEnabled(false);
    }
}

// The start address selects the block and the length must match exactly, because the show methods
// index the words without checking again. A reply with an unlisted start or another length changes
// nothing on the page.
void TFrameOmb850_Energy::ShowPageReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    for (int q = 0; q < 3; ++q)
        if (start == Quantities[q].Block) {
            if (w.size() == Quantities[q].Count)
                ShowRealTime(q, w);
            return;
        }
    struct TTouBlock {
        std::uint16_t Start;
        int Count;
        const char* Period;
        int Block; // -1 incoming, 0-2 channels 1-6, 7-12, 13-18, 3 users
    };
    // A channel or user block has six entries of ten registers, five columns of two words, so
    // 0x2628 + 60 = 0x2664 starts the next one. Where the count is 62, the last two words are not
    // shown.
    static constexpr TTouBlock TouBlocks[] = {
        { 0x2600, 40, "CM", -1 },
        { 0x2628, 62, "CM", 0 },
        { 0x2664, 60, "CM", 1 },
        { 0x26A0, 62, "CM", 2 },
        { 0x26DC, 60, "CM", 3 },
        { 0x2900, 40, "PM", -1 },
        { 0x2928, 62, "PM", 0 },
        { 0x2964, 60, "PM", 1 },
        { 0x29A0, 62, "PM", 2 },
        { 0x29DC, 60, "PM", 3 },
    };
    for (const TTouBlock& b : TouBlocks)
        if (b.Start == start) {
            if (w.size() != b.Count)
                return;
            if (b.Block < 0)
                ShowTouIncoming(b.Period, w);
            else
                ShowTouBlock(b.Period, b.Block, w);
            return;
        }
}

void TFrameOmb850_Energy::ShowRealTime(int q, const QList<std::uint16_t>& w)
{
    const QString stem = QLatin1String(Quantities[q].Stem);
    for (int r = 0; r < 4; ++r)
        SetValue(QStringLiteral("RT%1in_%2").arg(stem, QLatin1String(Rows[r])), EnergyText(q, w[2 * r], w[2 * r + 1]));
    const TFormOmbrel850Form& f = Form();
    if (f.SelectedUserIndex < 0)
        return;
    // Channel 5 stands at 8 + 2 x 4 = 16, in words 16 and 17. A row without a channel keeps the
    // text it has.
    for (int r = 0; r < 3; ++r)
        if (const int channel = RowChannel(r); channel > 0) {
            const int at = ChannelOffset + 2 * (channel - 1);
            SetValue(QStringLiteral("RT%1u_%2").arg(stem, QLatin1String(Rows[r])), EnergyText(q, w[at], w[at + 1]));
        }
    // A single channel fills only row A, so the others are emptied and show nothing left from an
    // earlier selection.
    if (f.SelectedUserGroup == 1) {
        for (int r = 1; r < 4; ++r)
            SetValue(QStringLiteral("RT%1u_%2").arg(stem, QLatin1String(Rows[r])), QString());
    } else if ((f.SelectedUserGroup == 2 || f.SelectedUserGroup == 3) && f.SelectedUserNumber >= 1
        && f.SelectedUserNumber <= 6) {
        // The totals of the users have registers of their own and are not summed here: user 3 is
        // at 44 + 2 x 2 = 48.
        const int at = UserOffset + 2 * (f.SelectedUserNumber - 1);
        SetValue(QStringLiteral("RT%1u_S").arg(stem), EnergyText(q, w[at], w[at + 1]));
    }
}

// Twenty values follow row by row, five columns each: i = 7 is row A, column T2, from words 14 and
// 15.
void TFrameOmb850_Energy::ShowTouIncoming(const char* period, const QList<std::uint16_t>& w)
{
    for (int i = 0; i < 20; ++i)
        SetValue(QStringLiteral("%1Epin_%2_%3")
                     .arg(QLatin1String(period), QLatin1String(TouRows[i / 5]), QLatin1String(Columns[i % 5])),
            FormatActiveEnergy(w[2 * i], w[2 * i + 1]));
}

void TFrameOmb850_Energy::ShowTouBlock(const char* period, int block, const QList<std::uint16_t>& w)
{
    const TFormOmbrel850Form& f = Form();
    if (f.SelectedUserIndex < 0)
        return;
    // An entry is ten words, a high and a low one for each column. Column T3 of entry 2 is in
    // words 26 and 27.
    const auto fillRow = [&](const char* row, int entry) {
        for (int c = 0; c < 5; ++c)
            SetValue(
                QStringLiteral("%1Epu_%2_%3").arg(QLatin1String(period), QLatin1String(row), QLatin1String(Columns[c])),
                FormatActiveEnergy(w[10 * entry + 2 * c], w[10 * entry + 2 * c + 1]));
    };
    // The last block holds user totals, so it is indexed by user number and fills row S alone.
    if (block == 3) {
        if ((f.SelectedUserGroup == 2 || f.SelectedUserGroup == 3) && f.SelectedUserNumber >= 1
            && f.SelectedUserNumber <= 6)
            fillRow("S", f.SelectedUserNumber - 1);
        return;
    }
    // Block 1 starts at channel 7, so channel 9 is its entry 2. Rows whose channel lies in another
    // block are left to the reply of that block.
    const int first = 1 + 6 * block;
    for (int r = 0; r < 3; ++r)
        if (const int channel = RowChannel(r); channel >= first && channel < first + 6)
            fillRow(Rows[r], channel - first);
    // A single channel has no rows B, C and S.
    if (f.SelectedUserGroup == 1 && block == 0)
        for (int r = 1; r < 4; ++r)
            for (const char* column : Columns)
                SetValue(QStringLiteral("%1Epu_%2_%3")
                             .arg(QLatin1String(period), QLatin1String(Rows[r]), QLatin1String(column)),
                    QString());
}

// Takes the name apart the way the group builders composed it and uses the same offsets as the
// show methods. The two must change together, or a click would write a counter other than the one
// displayed.
int TFrameOmb850_Energy::PresetRegister(const QString& name) const
{
    // Names: RT<Ep|Eq|Es><in|u>_<row>, CMEp<in|u>_<row>_<column>.
    const TFormOmbrel850Form& f = Form();
    const int n = f.SelectedUserNumber;
    // User names have "u" before the first underscore, as in RTEpu_A. Incoming names have "in"
    // there, so they cannot contain "u_".
    const bool userSide = name.contains(QLatin1String("u_"));
    const QString rowText = name.section(QLatin1Char('_'), 1, 1);
    const int row = RowIndex(rowText);
    if (row < 0)
        return -1;
    if (name.startsWith(QLatin1String("RT"))) {
        int q = -1;
        for (int k = 0; k < 3; ++k)
            if (name.mid(2, 2) == QLatin1String(Quantities[k].Stem))
                q = k;
        if (q < 0)
            return -1;
        const int base = Quantities[q].Block;
        // Rows is in register order for real-time values: RTEqin_B gives 0x2B00 + 2 = 0x2B02.
        if (!userSide)
            return base + 2 * row;
        if (row == 3)
            return n >= 1 && n <= 6 ? base + UserOffset + 2 * (n - 1) : -1;
        const int channel = RowChannel(row);
        return channel > 0 ? base + ChannelOffset + 2 * (channel - 1) : -1;
    }
    if (name.startsWith(QLatin1String("CMEp"))) {
        int column = -1;
        for (int c = 0; c < 5; ++c)
            if (name.section(QLatin1Char('_'), 2, 2) == QLatin1String(Columns[c]))
                column = c;
        if (column < 0)
            return -1;
        if (!userSide) {
            // Index 5 x row + column, rows in register order S, A, B, C.
            const int touRow = row == 3 ? 0 : row + 1;
            // CMEpin_A_T2 is row 1, column 2, which gives 0x2600 + 2 x 7 = 0x260E.
            return 0x2600 + 2 * (5 * touRow + column);
        }
        if (row == 3)
            return n >= 1 && n <= 6 ? 0x26DC + 10 * (n - 1) + 2 * column : -1;
        const int channel = RowChannel(row);
        // The three channel blocks follow one another without a gap, so one formula serves them
        // all: channel 9, column T3 gives 0x2628 + 80 + 6 = 0x267E.
        return channel > 0 ? 0x2628 + 10 * (channel - 1) + 2 * column : -1;
    }
    return -1;
}

// The register is looked up first, so a label without a counter asks for neither password nor
// value. The label is not changed here; the new reading comes with a later reply.
void TFrameOmb850_Energy::PresetClick(const QString& name)
{
    QLabel* label = Label(name);
    const int reg = PresetRegister(name);
    if (!label || reg < 0)
        return;
    // A preset changes the meter like every other write.
    if (!LogicForm().CheckDevicePassword())
        return;
    // The dialog is given the reading now shown as its text.
    QString text = label->text();
    const QFont font = TDeviceFormWidget::FontOf(LogicForm());
    if (!InputTextDialog(QStringLiteral("Initializing energy (Are you sure?)"),
            QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"), text, &font))
        return;
    std::int32_t value = 0;
    try {
        // A refused text arrives as an exception; its message is shown and nothing is queued.
        value = Ombrel850::TakeEnergyPreset(label->property(PresetCaptionProperty).toString(), text);
    } catch (const std::exception& e) {
        Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), QString::fromUtf8(e.what()));
        return;
    }
    // The cast loses nothing: negative results have returned above, and the addresses
    // PresetRegister forms stay far below 0x10000.
    Form().QueueRequests({ Ombrel850EnergyPresetWrite(static_cast<std::uint16_t>(reg), value) });
}

// The password comes before the question, and every answer but Yes ends without a write.
void TFrameOmb850_Energy::ButtonClearEnergyClick()
{
    if (!LogicForm().CheckDevicePassword())
        return;
    if (Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
            QStringLiteral("Are you sure you want to reset energy?"), PromptButtons::YesNo, PromptAnswer::No)
        != PromptAnswer::Yes)
        return;
    Form().QueueRequests({ Ombrel850ClearWrite(TOmbrel850Clear::Energy) });
}
