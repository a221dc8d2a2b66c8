/*
 * Shows 33 distortion values on three panels, driven by one table that ties each reply word to its
 * panel, grid place, label name and formatter. The constructor walks the table to create the
 * labels, and ShowThd walks it again for each reply to fill them. The label's object name is the
 * link between the two passes, so a value is added or moved by editing its table entry alone.
 */
#include "frmQP_Harmonics.h"

#include "frmQuorvaP5Form.h"
#include "glbQuorvaPFormat.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

using namespace QuorvaP;

namespace {

using TWordFormat = QString (*)(const TQuorvaPFormatInputs&, int);

// One value of the THD page: its word of block 0x23C0, panel, grid place, caption and formatter.
struct TThdCell {
    // An index into the reply, not a register address: word 11 is register 0x23CB.
    int Word;
    int Panel; // 0 totals, 1 voltage parts, 2 current parts
    int Row;
    // Counts caption and value pairs, so the constructor doubles it to get the grid column.
    int Column;
    const char* Caption;
    const char* Name;
    TWordFormat Format;
};

// Words 0 to 32 appear once each and every entry carries its own index, so the order of the
// entries has no effect on which value lands where. The names must stay unique, because ShowThd
// looks the labels up by them.
const TThdCell ThdCells[] = {
    { 0, 0, 0, 0, "THD Volts AN/AB", "LabelTHD_Va", &FormatPercentHundredths },
    { 1, 0, 1, 0, "THD Volts BN/CA", "LabelTHD_Vb", &FormatPercentHundredths },
    { 2, 0, 2, 0, "THD Volts CN/BC", "LabelTHD_Vc", &FormatPercentHundredths },
    { 3, 0, 3, 0, "THD Volts Average", "LabelTHD_Vavg", &FormatPercentHundredths },
    { 4, 0, 0, 1, "THD I A", "LabelTHD_Ia", &FormatPercentHundredths },
    { 5, 0, 1, 1, "THD I B", "LabelTHD_Ib", &FormatPercentHundredths },
    { 6, 0, 2, 1, "THD I C", "LabelTHD_Ic", &FormatPercentHundredths },
    { 7, 0, 0, 3, "THD I N", "LabelTHD_I4", &FormatPercentHundredths },
    { 8, 0, 3, 1, "THD I Average", "LabelTHD_Iavg", &FormatPercentHundredths },
    { 9, 1, 0, 0, "Odd THD V A", "LabelTHD_Va_odd", &FormatPercentHundredths },
    { 10, 1, 1, 0, "Even THD V A", "LabelTHD_Va_even", &FormatPercentHundredths },
    { 11, 1, 3, 0, "Crest Factor V A", "LabelTHD_Va_crest", &FormatThousandths },
    { 12, 1, 2, 0, "THFF V A", "LabelTHD_Va_thff", &FormatPercentHundredths },
    { 13, 1, 0, 1, "Odd THD V B", "LabelTHD_Vb_odd", &FormatPercentHundredths },
    { 14, 1, 1, 1, "Even THD V B", "LabelTHD_Vb_even", &FormatPercentHundredths },
    { 15, 1, 3, 1, "Crest Factor V B", "LabelTHD_Vb_crest", &FormatThousandths },
    { 16, 1, 2, 1, "THFF V B", "LabelTHD_Vb_thff", &FormatPercentHundredths },
    { 17, 1, 0, 2, "Odd THD V C", "LabelTHD_Vc_odd", &FormatPercentHundredths },
    { 18, 1, 1, 2, "Even THD V C", "LabelTHD_Vc_even", &FormatPercentHundredths },
    { 19, 1, 3, 2, "Crest Factor V C", "LabelTHD_Vc_crest", &FormatThousandths },
    { 20, 1, 2, 2, "THFF V C", "LabelTHD_Vc_thff", &FormatPercentHundredths },
    { 21, 2, 0, 0, "Odd THD I A", "LabelTHD_Ia_odd", &FormatPercentHundredths },
    { 22, 2, 1, 0, "Even THD I A", "LabelTHD_Ia_even", &FormatPercentHundredths },
    { 23, 2, 2, 0, "K Factor I A", "LabelTHD_Ia_K", &FormatTenths },
    { 24, 2, 0, 1, "Odd THD I B", "LabelTHD_Ib_odd", &FormatPercentHundredths },
    { 25, 2, 1, 1, "Even THD I B", "LabelTHD_Ib_even", &FormatPercentHundredths },
    { 26, 2, 2, 1, "K Factor I B", "LabelTHD_Ib_K", &FormatTenths },
    { 27, 2, 0, 2, "Odd THD I C", "LabelTHD_Ic_odd", &FormatPercentHundredths },
    { 28, 2, 1, 2, "Even THD I C", "LabelTHD_Ic_even", &FormatPercentHundredths },
    { 29, 2, 2, 2, "K Factor I C", "LabelTHD_Ic_K", &FormatTenths },
    { 30, 2, 0, 3, "Odd THD I N", "LabelTHD_I4_odd", &FormatPercentHundredths },
    { 31, 2, 1, 3, "Even THD I N", "LabelTHD_I4_even", &FormatPercentHundredths },
    { 32, 2, 2, 3, "K Factor I N", "LabelTHD_I4_K", &FormatTenths },
};

} // namespace

TFrameQP9_THD_total::TFrameQP9_THD_total(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP9_THD_total"));
    // The array order is what the Panel field indexes, so a further panel belongs at the end.
    QFrame* panels[3] = { AddPanel(QStringLiteral("PanelTHD_total")), AddPanel(QStringLiteral("PanelTHD_V_part")),
        AddPanel(QStringLiteral("PanelTHD_I_part")) };
    for (const TThdCell& cell : ThdCells) {
        QFrame* panel = panels[cell.Panel];
        auto* grid = static_cast<QGridLayout*>(panel->layout());
        auto* value = new QLabel(panel);
        value->setObjectName(QLatin1String(cell.Name));
        value->setMinimumWidth(80);
        MarkAsValue(value);
        grid->addWidget(new QLabel(QLatin1String(cell.Caption), panel), cell.Row, cell.Column * 2);
        // "THD I N" has pair column 3, so its caption sits in grid column 6 and its value in 7;
        // pair column 2 of that panel is left empty.
        grid->addWidget(value, cell.Row, cell.Column * 2 + 1);
    }
    // Caption and value pairs: they give up columns at large text sizes.
    for (QFrame* panel : panels)
        MarkValuePairs(panel);
    AddWidthReference();
}

void TFrameQP9_THD_total::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP9_THD_total> Cases[] = {
        TableCase<TFrameQP9_THD_total>(0x23C0, &TFrameQP9_THD_total::ShowThd),
    };
    Dispatch<TFrameQP9_THD_total>(*this, Cases, start, words);
}

// Indexes up to word 32 without a length check, so it relies on a full 33-word reply. The scale
// comes from each cell's formatter, which lets percentages, crest factors and K factors share one
// loop.
void TFrameQP9_THD_total::ShowThd(std::uint16_t, const QList<std::uint16_t>& words)
{
    // Fetched once per reply, so all cells are formatted from the same inputs.
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (const TThdCell& cell : ThdCells)
        if (auto* label = findChild<QLabel*>(QLatin1String(cell.Name)))
            label->setText(cell.Format(in, words[cell.Word]));
}
