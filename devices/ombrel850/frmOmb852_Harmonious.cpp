/*
 * Fills a grid of 7 rows and 37 columns with harmonic figures: row 0 holds headings, rows 1 to 3
 * the incoming voltages and rows 4 to 6 the currents of the selected user. ShowPageReply sorts
 * replies by start address and exact length and hands them to one of three methods that write the
 * cells. UpdateUserRows resets the current rows to blanks or dashes for the selection, and later
 * replies fill them in. RowChannels links the two sides by telling which channel, if any, belongs
 * to each current row.
 */
#include "frmOmb852_Harmonious.h"

#include "frmOmb850_Base.h"
#include "frmOmbrel850Form.h"
#include "glbOmbrel850Format.h"

#include "GridFontSizing.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>

using namespace Ombrel850;

namespace {

// Dashes mark a cell that has no figure for this row or selection, as distinct from a blank, which
// means no harmonic or nothing received yet.
const QString NotApplicable = QStringLiteral("  --");

// The tens digit is checked first because 11, 12 and 13 take "th" in spite of their last digit: 12
// gives "12th", while 22 gives "22nd" and 31 gives "31st".
QString OrderText(int order)
{
    const int tens = order % 100 / 10;
    const int last = order % 10;
    const char* suffix = "th";
    if (tens != 1 && last == 1)
        suffix = "st";
    else if (tens != 1 && last == 2)
        suffix = "nd";
    else if (tens != 1 && last == 3)
        suffix = "rd";
    return QString::number(order) + QLatin1String(suffix);
}

QString Harmonic(std::uint16_t value)
{
    // No harmonic: a blank cell.
    return value == 0 ? QString() : FormatPercentHundredths(value);
}

// The channel harmonic blocks: start, count; each holds three channels of 31 registers.
constexpr std::pair<std::uint16_t, int> HarmonicBlocks[6]
    = { { 0x3300, 93 }, { 0x335D, 94 }, { 0x33BA, 93 }, { 0x3417, 94 }, { 0x3474, 93 }, { 0x34D1, 99 } };

} // namespace

TFrameOmb852_Harmonious::TFrameOmb852_Harmonious(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850UserPage(owner)
{
    QFrame* incoming = AddPanel(QStringLiteral("Panel10"));
    AddValue(incoming, QStringLiteral("Unbalance V"), QStringLiteral("LabelU_unbl"), 3);
    AddValue(incoming, QStringLiteral("THD Volts Average"), QStringLiteral("LabelTHD_Vavg"), 3);
    AddValue(incoming, QStringLiteral("Unbalance I"), QStringLiteral("LabelI_unbl"), 3);
    QFrame* user = AddPanel(QStringLiteral("Panel2"));
    AddUserCombo(user, 2);
    // These two label names are used again as text in UpdateUserRows and ShowHarmonics, so a
    // rename has to be made in all three places.
    AddNamedValue(user, QStringLiteral("Unbalance I"), QStringLiteral("LabelUbI"), QStringLiteral("LabelIu_unbl"), 2);

    QFrame* gridPanel = AddPanel(QStringLiteral("Panel1"));
    // The 37 columns are one for row headings, six for the factors and thirty for orders 2 to 31.
    // The 7 rows are one for headings, three for voltages and three for currents.
    StringGridUI = new QTableWidget(7, 37, gridPanel);
    StringGridUI->setObjectName(QStringLiteral("StringGridUI"));
    StringGridUI->setToolTip(QStringLiteral("Note: Blank means no harmonic!"));
    StringGridUI->horizontalHeader()->hide();
    StringGridUI->verticalHeader()->hide();
    StringGridUI->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridUI->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Column widths and row heights follow the font (the text size comes after the page is built):
    // 50 and 18 at 8 pt; the row headings twice and the figures one and a half default widths.
    SizeGridByFont(StringGridUI, 18, 50, [grid = StringGridUI] {
        // With a default width of 50 the heading column becomes 100 and the six factor columns 75
        // each, while the order columns keep 50.
        const int width = grid->horizontalHeader()->defaultSectionSize();
        grid->setColumnWidth(0, 2 * width);
        for (int c = 1; c <= 6; ++c)
            grid->setColumnWidth(c, 3 * width / 2);
        grid->setMinimumHeight(7 * grid->verticalHeader()->defaultSectionSize() + 24);
    });
    static_cast<QGridLayout*>(gridPanel->layout())->addWidget(StringGridUI, 0, 0);

    // Every cell exists, so the grid can be read and coloured cell by cell.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 37; ++c)
            SetCell(c, r, QString());
    static const char* const Headings[6] = { "THD", "Odd THD", "Even THD", "THFF", "Crest Factor", "K Factor" };
    for (int c = 1; c <= 6; ++c)
        SetCell(c, 0, QLatin1String(Headings[c - 1]));
    // Order 2 goes to column 7 and order 31 to column 36. The reply methods rely on the same
    // layout when they write to column 7 + k.
    for (int order = 2; order <= 31; ++order)
        SetCell(order + 5, 0, OrderText(order));
    static const char* const RowHeadings[6]
        = { "Harmonic V A", "Harmonic V B", "Harmonic V C", "Harmonic I A", "Harmonic I B", "Harmonic I C" };
    for (int r = 1; r <= 6; ++r)
        SetCell(0, r, QLatin1String(RowHeadings[r - 1]));
    // Headings stand out like fixed cells.
    for (int c = 0; c < 37; ++c)
        StringGridUI->item(0, c)->setBackground(palette().button());
    // item() would return null for a cell never set, so the colouring depends on the loop above
    // that creates every cell.
    for (int r = 1; r < 7; ++r)
        StringGridUI->item(r, 0)->setBackground(palette().button());
    FitColumns(StringGridUI);
    // Voltage rows have no K factor. ShowIncoming leaves column 6 alone, so these dashes stay for
    // the life of the page.
    for (int r = 1; r <= 3; ++r)
        SetCell(6, r, NotApplicable);
    AddWidthReference();
    UpdateUserRows();
}

// Column comes before row here and in SetCell, the reverse of QTableWidget's own order. A cell
// without an item reads as empty text.
QString TFrameOmb852_Harmonious::Cell(int column, int row) const
{
    const QTableWidgetItem* item = StringGridUI->item(row, column);
    return item ? item->text() : QString();
}

// Creates the item on first use, after which the table owns it. Later calls change only its text,
// so a heading's background survives, and unchanged text is not set again, which spares needless
// change signals.
void TFrameOmb852_Harmonious::SetCell(int column, int row, const QString& text)
{
    QTableWidgetItem* item = StringGridUI->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        StringGridUI->setItem(row, column, item);
    }
    if (item->text() != text)
        item->setText(text);
}

void TFrameOmb852_Harmonious::UpdateUserRows()
{
    const TFormOmbrel850Form& f = Form();
    const auto fill = [this](int row, const QString& text) {
        for (int c = 1; c <= 36; ++c)
            SetCell(c, row, text);
    };
    const auto labels = [this](bool enabled) {
        EnableLabels({ QStringLiteral("LabelUbI"), QStringLiteral("LabelIu_unbl") }, enabled);
    };
    // Without a usable selection the three rows are dashed across all 36 columns, so the step for
    // columns 4 and 5 at the end is not needed.
    if (f.SelectedUserIndex < 0 || f.SelectedUserGroup == 0) {
        labels(false);
        for (int r = 4; r <= 6; ++r)
            fill(r, NotApplicable);
        return;
    }
    // The group number equals the number of current rows opened for figures: group 1 blanks row 4,
    // group 2 rows 4 and 5, group 3 all three. The unbalance labels are enabled from group 2 on,
    // as one phase alone has no unbalance.
    if (f.SelectedUserGroup == 1) {
        labels(false);
        fill(4, QString());
        fill(5, NotApplicable);
        fill(6, NotApplicable);
    } else if (f.SelectedUserGroup == 2) {
        labels(true);
        fill(4, QString());
        fill(5, QString());
        fill(6, NotApplicable);
    } else if (f.SelectedUserGroup == 3) {
        labels(true);
        for (int r = 4; r <= 6; ++r)
            fill(r, QString());
    }
    // THFF and crest factor are not shown for currents. This must follow the fills above, which
    // would otherwise overwrite the dashes with blanks.
    for (int r = 4; r <= 6; ++r) {
        SetCell(4, r, NotApplicable);
        SetCell(5, r, NotApplicable);
    }
}

// Channels count from 1, and 0 fails the range checks of both callers, so that row is skipped.
// User 5 of group 1 gives { 5, 0, 0 } and fills row 4 only. The flag tells harmonic blocks from
// the factor block, as the two treat the third row of group 2 differently.
std::array<int, 3> TFrameOmb852_Harmonious::RowChannels(bool harmonicBlocks) const
{
    const TFormOmbrel850Form& f = Form();
    std::array<int, 3> channels { 0, 0, 0 };
    if (f.SelectedUserIndex < 0)
        return channels;
    const int n = f.SelectedUserNumber;
    if (f.SelectedUserGroup == 1) {
        if (n >= 1 && n <= 18)
            channels[0] = n;
    } else if ((f.SelectedUserGroup == 2 || f.SelectedUserGroup == 3) && n >= 1 && n <= 6) {
        channels = Ombrel850UserPhaseChannels(n, f.ModelIndex);
        // Row C belongs to group 3; on the 18-input models the harmonic blocks fill it for group 2 too.
        if (f.SelectedUserGroup == 2 && (!harmonicBlocks || f.ModelIndex <= 1))
            channels[2] = 0;
    }
    return channels;
}

void TFrameOmb852_Harmonious::ShowPageReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    // The exact length is checked before any word is read because the methods below index without
    // checks of their own. A known start with a wrong length is dropped.
    if (start == 0x3200) {
        if (w.size() == 108)
            ShowIncoming(w);
        return;
    }
    if (start == 0x32A0) {
        if (w.size() == 54)
            ShowFactors(w);
        return;
    }
    // The starts lie 93 registers apart (0x3300 + 93 = 0x335D), which is three channels of 31.
    // ShowHarmonics does not use the 94th word of the longer blocks, but it does read the six
    // extra words of the last one.
    for (int b = 0; b < 6; ++b)
        if (start == HarmonicBlocks[b].first) {
            if (w.size() == HarmonicBlocks[b].second)
                ShowHarmonics(b, w);
            return;
        }
}

void TFrameOmb852_Harmonious::ShowIncoming(const QList<std::uint16_t>& w)
{
    if (QLabel* label = Label(QStringLiteral("LabelU_unbl")))
        label->setText(FormatPercent(w[0]));
    if (QLabel* label = Label(QStringLiteral("LabelTHD_Vavg")))
        label->setText(FormatPercentHundredths(w[4]));
    if (QLabel* label = Label(QStringLiteral("LabelI_unbl")))
        label->setText(FormatPercent(w[95]));
    // Phase p = 1 takes its THD from w[2], its orders from w[35] to w[64] and its factors from
    // w[100] to w[103]. For p = 2 the last index is 107, the end of the 108 words.
    for (int p = 0; p < 3; ++p) {
        const int row = p + 1;
        SetCell(1, row, FormatPercentHundredths(w[1 + p]));
        for (int k = 0; k < 30; ++k)
            SetCell(7 + k, row, Harmonic(w[5 + 30 * p + k]));
        SetCell(2, row, FormatPercentHundredths(w[96 + 4 * p]));
        SetCell(3, row, FormatPercentHundredths(w[97 + 4 * p]));
        // The words arrive with the crest factor before THFF, the reverse of the column order, so
        // columns 5 and 4 are filled crosswise.
        SetCell(5, row, FormatThousandths(w[98 + 4 * p]));
        SetCell(4, row, FormatPercentHundredths(w[99 + 4 * p]));
    }
}

void TFrameOmb852_Harmonious::ShowFactors(const QList<std::uint16_t>& w)
{
    const std::array<int, 3> channels = RowChannels(false);
    for (int r = 0; r < 3; ++r) {
        const int channel = channels[static_cast<std::size_t>(r)];
        if (channel < 1 || channel > 18)
            continue;
        // Each channel has three words: odd THD, even THD and K factor. Channel 18 starts at 51
        // and ends at 53, the last of the 54 words.
        const int at = 3 * (channel - 1);
        SetCell(2, 4 + r, FormatPercentHundredths(w[at]));
        SetCell(3, 4 + r, FormatPercentHundredths(w[at + 1]));
        SetCell(6, 4 + r, FormatTenths(w[at + 2]));
    }
}

// Each block serves only the rows whose channel lies in it, so a user whose channels span two
// blocks is completed by two replies. For the unbalance, user 4 of a three-phase group reads w[93
// + 4 - 1] = w[96] of the last block.
void TFrameOmb852_Harmonious::ShowHarmonics(int block, const QList<std::uint16_t>& w)
{
    const TFormOmbrel850Form& f = Form();
    if (f.SelectedUserIndex < 0)
        return;
    // Block 0 covers channels 1 to 3 and block 5 channels 16 to 18. Channel 8 falls in block 2,
    // where first is 7, so its THD is w[31] and its orders run from w[32] to w[61].
    const int first = 3 * block + 1;
    const std::array<int, 3> channels = RowChannels(true);
    for (int r = 0; r < 3; ++r) {
        const int channel = channels[static_cast<std::size_t>(r)];
        if (channel < first || channel > first + 2)
            continue;
        const int at = 31 * (channel - first);
        SetCell(1, 4 + r, FormatPercentHundredths(w[at]));
        for (int k = 0; k < 30; ++k)
            SetCell(7 + k, 4 + r, Harmonic(w[at + 1 + k]));
    }
    // The last block carries the unbalance of the three-phase users.
    if (block == 5 && (f.SelectedUserGroup == 2 || f.SelectedUserGroup == 3) && f.SelectedUserNumber >= 1
        && f.SelectedUserNumber <= 6)
        if (QLabel* label = Label(QStringLiteral("LabelIu_unbl")))
            label->setText(FormatPercent(w[93 + f.SelectedUserNumber - 1]));
}
