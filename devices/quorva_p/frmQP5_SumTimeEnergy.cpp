/*
 * Builds a page of time-of-use energies and demands, fills it from register replies, and turns
 * clicks into preset and clear requests. The constructor creates the value labels and keeps them
 * in arrays. The later methods find a label by its index alone, so the layout loops, the reply
 * decoding and the exported table must agree on one numbering. Replies go through a case table to
 * the energy or the demand method, which write label texts and store no values of their own.
 */
#include "frmQP5_SumTimeEnergy.h"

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

// ---- TFrameQP5_SumTimeEnergy ----

namespace {

// Row r means the same quantity here and in the two tables below, so a reordered row has to move
// in all three. The captions serve both the screen and PageTable.
const char* const OldDemandCaptions[6] = { "Watt Total", "VAR Total", "VA Total", "I A ", "I B", "I C" };
// The demand labels' row parts by tariff, with the capitalisation each column has.
const char* const OldDemandParts[6][5] = {
    { "Watt", "Watt", "Watt", "Watt", "Watt" },
    { "Var", "Var", "VAR", "VAR", "VAR" },
    { "Va", "VA", "VA", "VA", "VA" },
    { "Ia", "Ia", "Ia", "Ia", "IA" },
    { "Ib", "Ib", "Ib", "Ib", "Ib" },
    { "Ic", "Ic", "Ic", "Ic", "Ic" },
};
// Picked with k % 6 in ShowDemands; the three currents share one formatter.
const TWordFormat OldDemandFormats[6] = { &FormatActivePower, &FormatReactivePower, &FormatApparentPower,
    &FormatCurrent, &FormatCurrent, &FormatCurrent };

} // namespace

TFrameQP5_SumTimeEnergy::TFrameQP5_SumTimeEnergy(const TQuorvaPPageOwner& owner)
    : TFrameQPEnergyPage(owner)
{
    setObjectName(QStringLiteral("FrameQP5_SumTimeEnergy"));
    QFrame* panel4 = AddPanel(QStringLiteral("Panel4"));
    GroupBox1 = AddOldEnergyGrid(*this, panel4, QStringLiteral("GroupBox1"), QStringLiteral("Current Month TOU"), "",
        Energies, [this](QWidget* parent, const QString& name, int tag) {
            // The label is captured by pointer and passed on, so one handler serves the whole grid
            // and tells the energies apart by their Tag.
            TDeviceClickLabel* label = NewClickValue(parent, name, tag);
            connect(label, &TDeviceClickLabel::Clicked, this, [this, label] { LabelEp_pos_sharpClick(label); });
            return label;
        });
    // The cast is unchecked and relies on the panel already having a grid layout; the cast of
    // GroupBox1's layout further down does the same.
    auto* outer = static_cast<QGridLayout*>(panel4->layout());
    outer->addWidget(GroupBox1, 0, 0);

    GroupBox3 = new QGroupBox(QStringLiteral("Demand"), GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* grid = new QGridLayout(GroupBox3);
    grid->setHorizontalSpacing(12);
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(QLatin1String(Tariffs[c]), GroupBox3), 0, c + 1);
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(
            new QLabel(QLatin1String(OldDemandCaptions[r]), GroupBox3), r + 1, 0, Qt::AlignLeft | Qt::AlignTop);
        for (int c = 0; c < 5; ++c) {
            const QString name
                = QStringLiteral("label") + QLatin1String(OldDemandParts[r][c]) + QLatin1String(Tariffs[c]);
            // Six quantities per tariff: column 2, row 3 gives 6 * 2 + 3 = 15, the I A demand of
            // the third tariff. This must stay the order of the records in the reply, because
            // ShowDemands fills the arrays straight through.
            const auto k = static_cast<size_t>(6 * c + r);
            Demands[k] = NewValue(GroupBox3, name);
            DemandDates[k] = NewValue(GroupBox3, name + QStringLiteral("Date"));
            DemandTimes[k] = NewValue(GroupBox3, name + QStringLiteral("Time"));
            grid->addWidget(StackedCell(GroupBox3, { Demands[k], DemandDates[k], DemandTimes[k] }), r + 1, c + 1);
        }
    }
    MarkWrappingRows(GroupBox3, 1);
    auto* clears = new TWrapRow;
    for (const TDemandClear& clear : DemandClears) {
        auto* button = new QPushButton(QLatin1String(clear.Caption), GroupBox3);
        button->setObjectName(QLatin1String(clear.Button));
        MarkCommandControl(button);
        clears->addWidget(button);
        // Copies clear, because the loop's reference is out of scope by the time the button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, clear] {
            ConfirmedCommand(QLatin1String(clear.Question), TouDemandClearRequests(false, clear.Tariff));
        });
    }
    // Row 7 comes after the heading and six quantity rows; the six columns are the caption and
    // five tariffs.
    grid->addLayout(clears, 7, 0, 1, 6);
    static_cast<QGridLayout*>(GroupBox1->layout())->addWidget(GroupBox3, 6, 0, 1, 6);

    AddSaveButton();
    AddWidthReference();
}

void TFrameQP5_SumTimeEnergy::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The demand entry names 120 words, 30 records of 4. ShowDemands reads up to words[119]
    // without a check of its own, so it depends on a reply of that length.
    static const TReplyCase<TFrameQP5_SumTimeEnergy> Cases[] = {
        TableCase<TFrameQP5_SumTimeEnergy>(0x0200, &TFrameQP5_SumTimeEnergy::ShowEnergies),
        { 0x0500, 120, 0, &TFrameQP5_SumTimeEnergy::ShowDemands },
    };
    Dispatch<TFrameQP5_SumTimeEnergy>(*this, Cases, start, words);
}

void TFrameQP5_SumTimeEnergy::ShowEnergies(std::uint16_t, const QList<std::uint16_t>& words)
{
    ShowOldEnergies(Form().FormatInputs(), words, Energies);
}

void TFrameQP5_SumTimeEnergy::ShowDemands(std::uint16_t, const QList<std::uint16_t>& words)
{
    // A record is the demand, then its time stamp.
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (int k = 0; k < 30; ++k) {
        // The middle stamp word feeds both texts. For k = 8, w is 32: word 32 is the demand, shown
        // as apparent power since 8 % 6 = 2, words 33 and 34 give the date, 34 and 35 the time.
        const qsizetype w = 4 * k;
        const auto i = static_cast<size_t>(k);
        Demands[i]->setText(OldDemandFormats[k % 6](in, words[w]));
        DemandDates[i]->setText(StampDateText(words[w + 1], words[w + 2]));
        DemandTimes[i]->setText(StampTimeText(words[w + 2], words[w + 3]));
    }
}

// Takes the demands from the label texts, so the table holds what the page shows at that moment.
// An empty row separates energies from demands, and the demand dates and times are left out.
QList<QStringList> TFrameQP5_SumTimeEnergy::PageTable() const
{
    QList<QStringList> lines = OldEnergyLines(GroupBox1, Energies);
    lines += QStringList();
    QStringList head { Parenthesised(GroupBox3->title()) };
    for (const char* tariff : Tariffs)
        head += QLatin1String(tariff);
    lines += head;
    for (int r = 0; r < 6; ++r) {
        QStringList line { QLatin1String(OldDemandCaptions[r]) };
        for (int c = 0; c < 5; ++c)
            line += TextOf(Demands[static_cast<size_t>(6 * c + r)]);
        lines += line;
    }
    return lines;
}

void TFrameQP5_SumTimeEnergy::LabelEp_pos_sharpClick(QLabel* label)
{
    // Nothing is queued when PresetValue returns no value. The tag sent along is twice the label's
    // index, so tag 6 belongs to Energies[3].
    if (const auto value = PresetValue(label, false))
        Form().CommandQueue += TouEnergyPresetRequests(false, Tag(label), *value);
}
