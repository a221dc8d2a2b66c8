/*
 * Fills a fixed table of harmonic readings, one row per channel and one column per order, from
 * twelve register blocks. The constructor creates the rows and captions up front, so a reply only
 * rewrites cells. The start address of a reply gives its block number, and the block table turns
 * that into a row and a number format. Replies with a foreign address or an unexpected length are
 * dropped without touching the table.
 */
#include "frmQK_HarmonicAmpAng.h"

#include "frmQuorvaKForm.h"
#include "glbQuorvaKFormat.h"

#include "GridFontSizing.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr int Orders = 62; // 2nd to 63rd
constexpr std::uint16_t FirstBlock = 0x6E00;
constexpr int BlockStride = 62;

enum class TChannelKind { Voltage, Current, Angle };

// The blocks run through all amplitudes first and then all angles, while the rows alternate the
// two, hence the explicit row. Block 7 starts at 0x6E00 + 434 = 0x6FB2 and fills row 3, "Harmonic
// V B Angle".
struct TChannel {
    int Row;
    TChannelKind Kind;
};

// Block k (start 0x6E00 + 62k): its row and how its registers read.
const TChannel Channels[12] = {
    { 0, TChannelKind::Voltage },
    { 2, TChannelKind::Voltage },
    { 4, TChannelKind::Voltage },
    { 6, TChannelKind::Current },
    { 8, TChannelKind::Current },
    { 10, TChannelKind::Current },
    { 1, TChannelKind::Angle },
    { 3, TChannelKind::Angle },
    { 5, TChannelKind::Angle },
    { 7, TChannelKind::Angle },
    { 9, TChannelKind::Angle },
    { 11, TChannelKind::Angle },
};

// Indexed by TChannel::Row, not by block number: a change of order here needs the same change in
// Channels.
const char* const RowCaptions[12]
    = { "Harmonic V A Amplitude", "Harmonic V A Angle", "Harmonic V B Amplitude", "Harmonic V B Angle",
          "Harmonic V C Amplitude", "Harmonic V C Angle", "Harmonic I A Amplitude", "Harmonic I A Angle",
          "Harmonic I B Amplitude", "Harmonic I B Angle", "Harmonic I C Amplitude", "Harmonic I C Angle" };

} // namespace

QString HarmonicOrderCaption(int order)
{
    // The last two columns have always been spelled so.
    if (order == 62)
        return QStringLiteral("62th");
    if (order == 63)
        return QStringLiteral("63st");
    // The tens digit keeps 11, 12 and 13 on "th": 12 has tens 1 and stays "12th", while 22 has
    // tens 2 and becomes "22nd".
    const int tens = order % 100 / 10;
    const int ones = order % 10;
    const char* suffix = "th";
    if (tens != 1) {
        if (ones == 1)
            suffix = "st";
        else if (ones == 2)
            suffix = "nd";
        else if (ones == 3)
            suffix = "rd";
    }
    return QString::number(order) + QLatin1String(suffix);
}

TFrameQK_HarmonicAmpAng::TFrameQK_HarmonicAmpAng(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_HarmonicAmpAng"));
    QFrame* panel = AddPanel(QStringLiteral("PanelList"));
    ListViewHarmonic = new QTreeWidget(panel);
    ListViewHarmonic->setObjectName(QStringLiteral("ListViewHarmonic"));
    ListViewHarmonic->setRootIsDecorated(false);
    ListViewHarmonic->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewHarmonic->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewHarmonic->header()->setSectionsClickable(false);
    QStringList columns { QStringLiteral("Channel") };
    for (int order = 2; order <= 63; ++order)
        columns += HarmonicOrderCaption(order);
    ListViewHarmonic->setHeaderLabels(columns);
    for (const char* caption : RowCaptions) {
        auto* item = new QTreeWidgetItem(ListViewHarmonic, { QString::fromLatin1(caption) });
        // Column 0 holds the caption, so the orders take columns 1 to 62 and the loop includes
        // Orders itself.
        for (int c = 0; c <= Orders; ++c)
            item->setForeground(c, QColor(0, 0, 255));
    }
    // Held to its rows, which grow with the text size: the list never scrolls up and down.
    ListViewHarmonic->setFixedHeight(320);
    SizeListByFont(ListViewHarmonic);
    // A column per order: read by scrolling along the orders, each column whole.
    MarkScrollsSideways(ListViewHarmonic);
    FitColumns(ListViewHarmonic);
    static_cast<QGridLayout*>(panel->layout())->addWidget(ListViewHarmonic, 0, 0);
    QFrame* savePanel = AddPanel(QStringLiteral("Panel118"));
    ButtonSave = AddSaveButton(savePanel, ListViewHarmonic);
    static_cast<QGridLayout*>(savePanel->layout())->addWidget(ButtonSave, 0, 0, Qt::AlignLeft);
    AddWidthReference();
}

void TFrameQK_HarmonicAmpAng::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The lower bound has to be tested first. The subtraction is done in int, so 0x6DC2 would give
    // -62, pass the remainder test and lead to block -1.
    if (start < FirstBlock || (start - FirstBlock) % BlockStride != 0)
        return;
    const int block = (start - FirstBlock) / BlockStride;
    if (block >= 12)
        return;
    // The meter answers every other block with one register more than the table uses.
    const int expected = block % 2 == 0 ? Orders + 1 : Orders;
    // Even blocks must bring 63 words and odd ones 62. The loop below stops at 62, so the extra
    // word is never shown.
    if (words.size() != expected)
        return;
    const TChannel& channel = Channels[block];
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    QTreeWidgetItem* item = ListViewHarmonic->topLevelItem(channel.Row);
    // Word k belongs to order k + 2 and column k + 1: word 0 is the 2nd order in column 1, word 61
    // the 63rd in column 62.
    for (int k = 0; k < Orders; ++k) {
        const int raw = words[k];
        const QString text = channel.Kind == TChannelKind::Voltage ? FormatVoltage(in, raw)
            : channel.Kind == TChannelKind::Current                ? FormatCurrent(in, raw)
                                                                   : FormatAngleTenths(raw);
        if (item->text(k + 1) != text)
            item->setText(k + 1, text);
    }
}
