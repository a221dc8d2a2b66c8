/*
 * Shows the maximum demand of ten quantities under five tariff columns, each cell stacking value,
 * date and time. The three label arrays share one index, 5 x row + column, and the registers
 * follow the same order, so ShowRecords can place a record by its position alone. Two replies of
 * 100 registers fill the upper and the lower five rows. PageTable reads the value labels back for
 * export, and the clear buttons queue their commands after a confirmation.
 */
#include "frmQP9_TouDemand.h"

#include "frmQP_Energy.h"

#include "FormatSettings.h"
#include "ListExport.h"
#include "Prompts.h"
#include "frmQuorvaP5Form.h"
#include "glbEnergyPreset.h"
#include "glbMain.h"
#include "glbQuorvaPFormat.h"
#include "glbQuorvaPWrites.h"
#include "glbRegisterWords.h"

#include "WrapRow.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using namespace QuorvaP;

using namespace QuorvaPEnergy;

// ---- TFrameQP9_TouDemand ----

namespace {

// The order is that of the records in the registers, since ShowRecords finds the row as k / 5.
// Moving a row here would put its caption and format on another quantity's demand.
const struct {
    const char* Caption;
    const char* Part;
    TWordFormat Format;
} DemandRows[10] = {
    { "Watt (imp)", "Watt_imp", &FormatActivePower },
    { "Watt (exp)", "Watt_exp", &FormatActivePower },
    { "VAR (imp)", "VAR_imp", &FormatReactivePower },
    { "VAR (exp)", "VAR_exp", &FormatReactivePower },
    { "VA (imp)", "VA_imp", &FormatApparentPower },
    { "VA (exp)", "VA_exp", &FormatApparentPower },
    { "I A", "Ia", &FormatCurrent },
    { "I B", "Ib", &FormatCurrent },
    { "I C", "Ic", &FormatCurrent },
    { "I N", "I4", &FormatNeutralCurrent },
};

} // namespace

TFrameQP9_TouDemand::TFrameQP9_TouDemand(const TQuorvaPPageOwner& owner)
    : TFrameQPEnergyPage(owner)
{
    setObjectName(QStringLiteral("FrameQP9_TouDemand"));
    QFrame* panel4 = AddPanel(QStringLiteral("Panel4"));
    GroupBoxDmdTOU = new QGroupBox(QStringLiteral("Maximum Demand of TOU"), panel4);
    GroupBoxDmdTOU->setObjectName(QStringLiteral("GroupBoxDmdTOU"));
    static_cast<QGridLayout*>(panel4->layout())->addWidget(GroupBoxDmdTOU, 0, 0);
    auto* grid = new QGridLayout(GroupBoxDmdTOU);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(12);
    const char* const heads[5] = { "LabelT1", "LabelT2", "LabelT3", "LabelT4", "LabelTtotal" };
    for (int c = 0; c < 5; ++c)
        grid->addWidget(NewCaption(GroupBoxDmdTOU, QLatin1String(heads[c]), QLatin1String(Tariffs[c])), 0, c + 1);
    for (int r = 0; r < 10; ++r) {
        grid->addWidget(NewCaption(GroupBoxDmdTOU, QStringLiteral("Label_") + QLatin1String(DemandRows[r].Part),
                            QLatin1String(DemandRows[r].Caption)),
            r + 1, 0, Qt::AlignLeft | Qt::AlignTop);
        for (int c = 0; c < 5; ++c) {
            const QString name
                = QStringLiteral("label") + QLatin1String(DemandRows[r].Part) + QLatin1String(ColumnSuffixes[c]);
            // Row 2, column 3 gives 13, the index under which ShowRecords later finds the same
            // cell.
            const auto k = static_cast<size_t>(5 * r + c);
            Values[k] = NewValue(GroupBoxDmdTOU, name);
            // The suffixes keep the three object names of a cell apart: plain for the value, "d"
            // for the date, "t" for the time.
            Dates[k] = NewValue(GroupBoxDmdTOU, name + QLatin1Char('d'));
            Times[k] = NewValue(GroupBoxDmdTOU, name + QLatin1Char('t'));
            grid->addWidget(StackedCell(GroupBoxDmdTOU, { Values[k], Dates[k], Times[k] }), r + 1, c + 1);
        }
    }
    // Where the page is narrower than the five tariffs, a row goes on under its first tariffs.
    MarkWrappingRows(GroupBoxDmdTOU, 1);
    auto* clears = new TWrapRow;
    for (const TDemandClear& clear : DemandClears) {
        auto* button = new QPushButton(QLatin1String(clear.Caption), GroupBoxDmdTOU);
        button->setObjectName(QLatin1String(clear.Button));
        MarkCommandControl(button);
        clears->addWidget(button);
        // The entry is captured by copy, so each button keeps its own question and tariff after
        // the loop has moved on.
        connect(button, &QPushButton::clicked, this, [this, clear] {
            ConfirmedCommand(QLatin1String(clear.Question), TouDemandClearRequests(true, clear.Tariff));
        });
    }
    // Row 0 holds the headings and rows 1 to 10 the quantities, so the buttons go in row 11 across
    // all six columns.
    grid->addLayout(clears, 11, 0, 1, 6);
    AddSaveButton();
    AddWidthReference();
}

void TFrameQP9_TouDemand::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Each block holds 25 records of 4 registers, and 0x3B00 + 100 is 0x3B64, where the second one
    // starts.
    static const TReplyCase<TFrameQP9_TouDemand> Cases[] = {
        { 0x3B00, 100, 0, &TFrameQP9_TouDemand::ShowRecords },
        { 0x3B64, 100, 0, &TFrameQP9_TouDemand::ShowRecords },
    };
    Dispatch<TFrameQP9_TouDemand>(*this, Cases, start, words);
}

void TFrameQP9_TouDemand::ShowRecords(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // A record is the time stamp, then the demand; rows 1-5 in the first block, 6-10 in the second.
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    const int first = start == 0x3B00 ? 0 : 25;
    for (int i = 0; i < 25; ++i) {
        // For the block at 0x3B64, i = 7 gives k = 32: row 6 (I A), column 2, read from words 28
        // to 31.
        const int k = first + i;
        const qsizetype w = 4 * i;
        const auto at = static_cast<size_t>(k);
        Values[at]->setText(DemandRows[k / 5].Format(in, words[w + 3]));
        // The middle stamp word goes into both the date and the time text, so the two calls
        // overlap on words[w + 1].
        Dates[at]->setText(StampDateText(words[w], words[w + 1]));
        Times[at]->setText(StampTimeText(words[w + 1], words[w + 2]));
    }
}

QList<QStringList> TFrameQP9_TouDemand::PageTable() const
{
    QList<QStringList> lines;
    QStringList head { Parenthesised(GroupBoxDmdTOU->title()) };
    for (const char* tariff : Tariffs)
        head += QLatin1String(tariff);
    lines += head;
    for (int r = 0; r < 10; ++r) {
        QStringList line { QLatin1String(DemandRows[r].Caption) };
        // Only the demands are exported; the date and time labels are left out of the table.
        for (int c = 0; c < 5; ++c)
            line += TextOf(Values[static_cast<size_t>(5 * r + c)]);
        lines += line;
    }
    return lines;
}
