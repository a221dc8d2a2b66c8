/*
 * Shows live electrical values, demands and analog inputs as labels, and offers a button that
 * resets the demands. One table drives the page: the constructor makes a panel and a label per
 * row, and the reply handlers find those labels again by object name and fill them from the words
 * of a register block. ShowRegisterReply sends a reply to the handler for its start address. The
 * formatting inputs and the primary or secondary choice are taken from the form at each reply, so
 * a changed setting shows with the next one. The table is also handed out through
 * QuorvaKMeteringTable for the high-speed page.
 */
#include "frmQK_Base.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

using K = TQuorvaKFloatKind;
// The high-speed page tests for the same -2 under a name of its own, so both constants must change
// together. A -1 in that column is different: the row is on that page, but its 20 ms block has no
// value for it.
constexpr int Gone = -2; // not on the high-speed page

// Rows of one panel must stay next to each other, since the constructor opens a new panel whenever
// the name changes. The PanelDmd_I rows must stay last, because the last panel made is the one
// kept for hiding. Row order is also the order in which values are added to a panel. Names must be
// unique, as the labels are looked up by them. Each value takes two words: Volts AN is read from
// words 2 and 3 of block 0x4000, or words 0 and 1 of the 20 ms block.
const TQuorvaKMeteringRow MeteringTable[] = {
    { "Panel147", "Volts AN", "LabelVa_float", K::Voltage, 0x4000, 2, 0 },
    { "Panel147", "Volts BN", "LabelVb_float", K::Voltage, 0x4000, 4, 2 },
    { "Panel147", "Volts CN", "LabelVc_float", K::Voltage, 0x4000, 6, 4 },
    { "Panel147", "Volts LN Average", "LabelVnavg_float", K::Voltage, 0x4000, 8, 18 },
    { "Panel147", "Volts AB", "LabelVab_float", K::Voltage, 0x4000, 10, 6 },
    { "Panel147", "Volts BC", "LabelVbc_float", K::Voltage, 0x4000, 12, 8 },
    { "Panel147", "Volts CA", "LabelVca_float", K::Voltage, 0x4000, 14, 10 },
    { "Panel147", "Volts LL Average", "LabelVlavg_float", K::Voltage, 0x4000, 16, 20 },
    { "Panel147", "I A", "LabelIa_float", K::Current, 0x4000, 18, 12 },
    { "Panel147", "I B", "LabelIb_float", K::Current, 0x4000, 20, 14 },
    { "Panel147", "I C", "LabelIc_float", K::Current, 0x4000, 22, 16 },
    { "Panel147", "I Average", "LabelIavg_float", K::Current, 0x4000, 24, 22 },
    { "Panel148", "Watt A", "LabelPa_float", K::ActivePower, 0x4000, 28, -1 },
    { "Panel148", "Watt B", "LabelPb_float", K::ActivePower, 0x4000, 30, -1 },
    { "Panel148", "Watt C", "LabelPc_float", K::ActivePower, 0x4000, 32, -1 },
    { "Panel148", "Watt Total", "LabelPsum_float", K::ActivePower, 0x4000, 34, 24 },
    { "Panel148", "VAR A", "LabelQa_float", K::ReactivePower, 0x4000, 36, -1 },
    { "Panel148", "VAR B", "LabelQb_float", K::ReactivePower, 0x4000, 38, -1 },
    { "Panel148", "VAR C", "LabelQc_float", K::ReactivePower, 0x4000, 40, -1 },
    { "Panel148", "VAR Total", "LabelQsum_float", K::ReactivePower, 0x4000, 42, 26 },
    { "Panel148", "VA A", "LabelSa_float", K::ApparentPower, 0x4000, 44, -1 },
    { "Panel148", "VA B", "LabelSb_float", K::ApparentPower, 0x4000, 46, -1 },
    { "Panel148", "VA C", "LabelSc_float", K::ApparentPower, 0x4000, 48, -1 },
    { "Panel148", "VA Total", "LabelSsum_float", K::ApparentPower, 0x4000, 50, -1 },
    { "Panel149", "Pwr Factor A", "LabelPFa_float", K::PowerFactor, 0x4000, 52, -1 },
    { "Panel149", "Pwr Factor B", "LabelPFb_float", K::PowerFactor, 0x4000, 54, -1 },
    { "Panel149", "Pwr Factor C", "LabelPFc_float", K::PowerFactor, 0x4000, 56, -1 },
    { "Panel149", "Pwr Factor Total", "LabelPFavg_float", K::PowerFactor, 0x4000, 58, -1 },
    { "Panel149", "I N", "LabelIn_float", K::NeutralCurrent, 0x4000, 26, -1 },
    { "Panel149", "Frequency", "LabelF_float", K::Frequency, 0x4000, 0, 28 },
    { "Panel149", "Unbalance V", "LabelU_unbl_float", K::Unbalance, 0x4000, 60, Gone },
    { "Panel149", "Unbalance I", "LabelI_unbl_float", K::Unbalance, 0x4000, 62, Gone },
    { "Panel149", "Load Type", "LabelRT_float", K::LoadType, 0x4000, 64, Gone },
    { "Panel2", "Dmd Watt Total", "LabelDmd_Psum_float", K::ActivePower, 0x4000, 66, Gone },
    { "Panel2", "Dmd VAR Total", "LabelDmd_Qsum_float", K::ReactivePower, 0x4000, 68, Gone },
    { "Panel2", "Dmd VA Total", "LabelDmd_Ssum_float", K::ApparentPower, 0x4000, 70, Gone },
    { "PanelDmd_I", "Dmd I A", "LabelDmd_Ia_float", K::Current, 0x4600, 0, Gone },
    { "PanelDmd_I", "Dmd I B", "LabelDmd_Ib_float", K::Current, 0x4600, 2, Gone },
    { "PanelDmd_I", "Dmd I C", "LabelDmd_Ic_float", K::Current, 0x4600, 4, Gone },
};

// Disabled with line-to-line wiring: there is no neutral to measure against.
const char* const PerPhaseLabels[]
    = { "LabelVa_float", "LabelVb_float", "LabelVc_float", "LabelVnavg_float", "LabelPa_float", "LabelPb_float",
          "LabelPc_float", "LabelQa_float", "LabelQb_float", "LabelQc_float", "LabelSa_float", "LabelSb_float",
          "LabelSc_float", "LabelPFa_float", "LabelPFb_float", "LabelPFc_float", "LabelIn_float" };

// The demand currents are primary values only where the firmware reports them so.
bool DemandCurrentsFollowReadingFlag(const QString& firmware)
{
    // Two separate ranges: from 3.18 up to but not including 3.20, and from 3.36 on. So 3.19
    // follows the reading flag, 3.25 does not, and 3.36 does again.
    return (FirmwareFrom(firmware, "3.18") && !FirmwareFrom(firmware, "3.20")) || FirmwareFrom(firmware, "3.36");
}

} // namespace

std::span<const TQuorvaKMeteringRow> QuorvaKMeteringTable()
{
    return MeteringTable;
}

// Leaves the label as it is when there is nothing to show: no label found, a negative word for a
// value the block lacks, or a reply too short for both words. Callers can therefore pass a
// findChild result and a table entry unchecked.
void ShowMeteringValue(QLabel* label, const TQuorvaKFormatInputs& in, TQuorvaKFloatKind kind, bool primary,
    const QList<std::uint16_t>& words, int word)
{
    // Both words must be inside the reply. With 60 words, word 58 passes because 59 is the last
    // index, while word 60 is skipped.
    if (label && word >= 0 && word + 1 < words.size())
        label->setText(FormatQuorvaKFloat(in, kind, primary, words[word], words[word + 1]));
}

TFrameQK_Base::TFrameQK_Base(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_Base"));
    QFrame* panel = nullptr;
    for (const TQuorvaKMeteringRow& row : MeteringTable) {
        // Starts a panel at the first row and at each change of panel name; the rows after it join
        // the same panel.
        if (!panel || panel->objectName() != QLatin1String(row.Panel)) {
            panel = AddPanel(QString::fromLatin1(row.Panel));
            if (panel->objectName() == QLatin1String("Panel147")) {
                auto* title = new QLabel(QStringLiteral("Power Meter"), panel);
                // The cast relies on AddPanel giving the panel a grid layout, as do the other
                // casts of this constructor.
                static_cast<QGridLayout*>(panel->layout())->addWidget(title, 0, 0, 1, 8);
                panel->setProperty("pageCells", 4);
            }
        }
        AddValue(panel, QString::fromLatin1(row.Caption), QString::fromLatin1(row.Name), 4);
    }
    // The loop ends on the demand current rows, so the last panel is theirs. ShowDemandPanel needs
    // this pointer, so it is called after this point.
    PanelDmd_I = panel;

    auto* panel149 = findChild<QFrame*>(QStringLiteral("Panel149"));
    ButtonResetDemand = new QPushButton(QStringLiteral("Reset Demand"), panel149);
    ButtonResetDemand->setObjectName(QStringLiteral("ButtonResetDemand"));
    // Panel149 holds nine values, four to a row, so the ninth stands alone in row 2. The button
    // takes the last two of the eight columns in that row.
    static_cast<QGridLayout*>(panel149->layout())->addWidget(ButtonResetDemand, 2, 6, 1, 2);
    MarkCommandControl(ButtonResetDemand);
    connect(ButtonResetDemand, &QPushButton::clicked, this, &TFrameQK_Base::ButtonResetDemandClick);

    // Analog inputs: headings, then four rows filled by the named channels in turn.
    QFrame* analog = AddPanel(QStringLiteral("Panel1"));
    auto* grid = static_cast<QGridLayout*>(analog->layout());
    grid->addWidget(new QLabel(QStringLiteral("Analog Input"), analog), 0, 0);
    const char* headings[] = { "Name", "Category", "Reading", "Unit" };
    const char* columns[] = { "LabelName", "LabelCategory", "LabelReading", "LabelUnit" };
    for (int c = 0; c < 4; ++c) {
        grid->addWidget(new QLabel(QString::fromLatin1(headings[c]), analog), 1, c);
        for (int r = 1; r <= 4; ++r) {
            auto* label = new QLabel(analog);
            // Names such as "LabelReading1" are the keys ShowAnalogInputs uses. The number is the
            // display row from 1, not the channel; grid rows 0 and 1 hold the title and the
            // headings.
            label->setObjectName(QString::fromLatin1(columns[c]) + QString::number(r));
            if (c >= 2)
                MarkAsValue(label);
            grid->addWidget(label, r + 1, c);
        }
    }
    AddWidthReference();
    ShowDemandPanel();
}

void TFrameQK_Base::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Chooses the handler by the start address of the block. The table holds no object state, so a
    // single static copy serves every instance.
    static const TReplyCase<TFrameQK_Base> cases[] = {
        TableCase<TFrameQK_Base>(0x4000, &TFrameQK_Base::ShowRealTime),
        TableCase<TFrameQK_Base>(0x4600, &TFrameQK_Base::ShowDemandCurrents),
        TableCase<TFrameQK_Base>(0x4381, &TFrameQK_Base::ShowAnalogInputs),
    };
    Dispatch<TFrameQK_Base>(*this, cases, start, words);
}

void TFrameQK_Base::ShowRealTime(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TFormQuorvaKForm& form = Form();
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(form, form.FirmwareVersion);
    for (const TQuorvaKMeteringRow& row : MeteringTable)
        if (row.Block == 0x4000)
            ShowMeteringValue(
                findChild<QLabel*>(QLatin1String(row.Name)), in, row.Kind, form.PrimaryReadings, words, row.Word);
}

void TFrameQK_Base::ShowDemandCurrents(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TFormQuorvaKForm& form = Form();
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(form, form.FirmwareVersion);
    // Primary values need both the user's choice and a firmware that reports demand currents that
    // way; otherwise they are formatted as secondary.
    const bool primary = form.PrimaryReadings && DemandCurrentsFollowReadingFlag(form.FirmwareVersion);
    for (const TQuorvaKMeteringRow& row : MeteringTable)
        if (row.Block == 0x4600)
            ShowMeteringValue(findChild<QLabel*>(QLatin1String(row.Name)), in, row.Kind, primary, words, row.Word);
}

// Fills the display rows from the top with the channels that have a name, at most four. Channel
// and row are counted apart: if just the second and fourth channels are named, row 1 shows
// words[5] and row 2 shows words[7]. The reply must reach the word of the last named channel,
// since the index is not checked here.
void TFrameQK_Base::ShowAnalogInputs(std::uint16_t, const QList<std::uint16_t>& words)
{
    const QList<TAnalogInputColumn>& channels = Form().AnalogInputColumns;
    int row = 1;
    for (int channel = 0; channel < channels.size() && channel < 4 && row <= 4; ++channel) {
        const TAnalogInputColumn& input = channels[channel];
        if (input.Name.isEmpty())
            continue;
        // The row advances only here, after the name check, so an unnamed channel leaves no gap.
        const QString n = QString::number(row++);
        // A ratio or offset that is not a number leaves the reading empty rather than wrong.
        findChild<QLabel*>(QStringLiteral("LabelName") + n)->setText(input.Name);
        findChild<QLabel*>(QStringLiteral("LabelCategory") + n)->setText(input.Category);
        // The word follows the channel, not the display row; the first channel's reading is in
        // word 4.
        findChild<QLabel*>(QStringLiteral("LabelReading") + n)
            ->setText(QuorvaKAnalogReadingText(words[4 + channel], input.Ratio, input.Offset));
        findChild<QLabel*>(QStringLiteral("LabelUnit") + n)->setText(input.Unit);
    }
}

// The firmware version decides whether the demand currents are shown, so the panel is checked
// again once the meter has identified itself.
void TFrameQK_Base::IdentificationReceived()
{
    ShowDemandPanel();
}

void TFrameQK_Base::ShowDemandPanel()
{
    // Hides or shows the whole panel; its labels exist either way, so a reply for block 0x4600
    // still finds them.
    PanelDmd_I->setVisible(FirmwareFrom(Form().FirmwareVersion, "1.40"));
}

void TFrameQK_Base::UpdatePageEnabling(bool running)
{
    ButtonResetDemand->setEnabled(running);
}

// Greys the labels and keeps their text. Names without a label on the page are passed over.
void TFrameQK_Base::UpdateWiringDependentLabels()
{
    const bool lineToNeutral = !Form().LineToLineWiring;
    for (const char* name : PerPhaseLabels)
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setEnabled(lineToNeutral);
}

// Nothing is queued unless the user confirms the question.
void TFrameQK_Base::ButtonResetDemandClick()
{
    // No read-back: the demands change with the next cyclic read.
    if (Confirmed(QString::fromLatin1(cstQuorvaK::ResetDemandQuestion)))
        Form().QueueRequests({ QuorvaKResetDemandWrite() });
}
