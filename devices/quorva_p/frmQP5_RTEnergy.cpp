/*
 * Shows the meter's energies and scaled pulse counters, and queues energy resets and presets. The
 * firmware generation, fixed at construction, picks from one table which labels exist and which
 * tag each carries. Register replies are dispatched by block to handlers that walk the words in
 * pairs and find their labels by name, so the names in the table and in the order lists must
 * agree. A click on an energy goes the other way: the label's tag tells the preset write which
 * energy is meant.
 */
#include "frmQP5_RTEnergy.h"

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

// ---- TFrameQP5_RTEnergy ----

namespace {

// A value of the real-time page: its panel (0 totals, 1 per phase), grid place, caption, label,
// Tag from "3.01" and before (-1: hidden there).
struct TRTValue {
    int Panel;
    int Row;
    int Column;
    const char* Caption;
    const char* Name;
    // A tag is also what a click hands to the preset write, so changing one changes the register
    // that a preset reaches.
    int TagNew;
    int TagOld;
};

// Tags go up by two because an energy takes two registers. The old totals carry register
// addresses: 342 is 0x0156, the start of the block ShowOldTotals reads. The other tags count words
// from the start of their own group, so Ep_imp_b with 4 is the third pair of the per-phase values.
// Two entries may share a grid place only if no firmware gives both a tag.
const TRTValue RTValues[] = {
    { 0, 0, 0, "Ep_imp", "LabelEp_imp", 0, 342 },
    { 0, 1, 0, "Ep_exp", "LabelEp_exp", 2, 344 },
    { 0, 2, 0, "Ep_total", "LabelEp_total", 4, -1 },
    { 0, 3, 0, "Ep_net", "LabelEp_net", 6, -1 },
    { 0, 4, 0, "Ep_q1", "LabelEp_q1", 8, -1 },
    { 0, 5, 0, "Ep_q2", "LabelEp_q2", 10, -1 },
    { 0, 6, 0, "Ep_q3", "LabelEp_q3", 12, -1 },
    { 0, 7, 0, "Ep_q4", "LabelEp_q4", 14, -1 },
    { 0, 0, 1, "Eq_imp", "LabelEq_imp", 16, 346 },
    { 0, 1, 1, "Eq_exp", "LabelEq_exp", 18, 348 },
    { 0, 2, 1, "Eq_total", "LabelEq_total", 20, -1 },
    { 0, 3, 1, "Eq_net", "LabelEq_net", 22, -1 },
    { 0, 4, 1, "Eq_q1", "LabelEq_q1", 24, -1 },
    { 0, 5, 1, "Eq_q2", "LabelEq_q2", 26, -1 },
    { 0, 6, 1, "Eq_q3", "LabelEq_q3", 28, -1 },
    { 0, 7, 1, "Eq_q4", "LabelEq_q4", 30, -1 },
    { 0, 0, 2, "Es_imp", "LabelEs_imp", 32, -1 },
    { 0, 1, 2, "Es_exp", "LabelEs_exp", 34, -1 },
    { 0, 2, 2, "Es_total", "LabelEs_total", 36, -1 },
    { 0, 3, 2, "Es_net", "LabelEs_net", 38, -1 },
    { 0, 4, 2, "Es_q1", "LabelEs_q1", 40, -1 },
    { 0, 5, 2, "Es_q2", "LabelEs_q2", 42, -1 },
    { 0, 6, 2, "Es_q3", "LabelEs_q3", 44, -1 },
    { 0, 7, 2, "Es_q4", "LabelEs_q4", 46, -1 },
    // Below "3.01" the apparent total sits where Es_imp is from "3.01".
    { 0, 0, 2, "Es", "LabelEs", -1, 350 },
    { 1, 0, 0, "Ep_imp_a", "LabelEpa_imp", 0, 0 },
    { 1, 1, 0, "Ep_imp_b", "LabelEpb_imp", 4, 4 },
    { 1, 2, 0, "Ep_imp_c", "LabelEpc_imp", 8, 8 },
    { 1, 3, 0, "Ep_exp_a", "LabelEpa_exp", 2, 2 },
    { 1, 4, 0, "Ep_exp_b", "LabelEpb_exp", 6, 6 },
    { 1, 5, 0, "Ep_exp_c", "LabelEpc_exp", 10, 10 },
    { 1, 0, 1, "Eq_imp_a", "LabelEqa_imp", 12, 12 },
    { 1, 1, 1, "Eq_imp_b", "LabelEqb_imp", 16, 16 },
    { 1, 2, 1, "Eq_imp_c", "LabelEqc_imp", 20, 20 },
    { 1, 3, 1, "Eq_exp_a", "LabelEqa_exp", 14, 14 },
    { 1, 4, 1, "Eq_exp_b", "LabelEqb_exp", 18, 18 },
    { 1, 5, 1, "Eq_exp_c", "LabelEqc_exp", 22, 22 },
    { 1, 0, 2, "Es_imp_a", "LabelEsa_imp", 24, -1 },
    { 1, 1, 2, "Es_imp_b", "LabelEsb_imp", 28, -1 },
    { 1, 2, 2, "Es_imp_c", "LabelEsc_imp", 32, -1 },
    { 1, 3, 2, "Es_exp_a", "LabelEsa_exp", 26, -1 },
    { 1, 4, 2, "Es_exp_b", "LabelEsb_exp", 30, -1 },
    { 1, 5, 2, "Es_exp_c", "LabelEsc_exp", 34, -1 },
    { 1, 0, 2, "Es_a", "LabelEsa", -1, 24 },
    { 1, 1, 2, "Es_b", "LabelEsb", -1, 26 },
    { 1, 2, 2, "Es_c", "LabelEsc", -1, 28 },
};

// The block 0x2080 in register order: 24 totals, then 18 per-phase values.
const char* const NewEnergyOrder[42] = { "LabelEp_imp", "LabelEp_exp", "LabelEp_total", "LabelEp_net", "LabelEp_q1",
    "LabelEp_q2", "LabelEp_q3", "LabelEp_q4", "LabelEq_imp", "LabelEq_exp", "LabelEq_total", "LabelEq_net",
    "LabelEq_q1", "LabelEq_q2", "LabelEq_q3", "LabelEq_q4", "LabelEs_imp", "LabelEs_exp", "LabelEs_total",
    "LabelEs_net", "LabelEs_q1", "LabelEs_q2", "LabelEs_q3", "LabelEs_q4", "LabelEpa_imp", "LabelEpa_exp",
    "LabelEpb_imp", "LabelEpb_exp", "LabelEpc_imp", "LabelEpc_exp", "LabelEqa_imp", "LabelEqa_exp", "LabelEqb_imp",
    "LabelEqb_exp", "LabelEqc_imp", "LabelEqc_exp", "LabelEsa_imp", "LabelEsa_exp", "LabelEsb_imp", "LabelEsb_exp",
    "LabelEsc_imp", "LabelEsc_exp" };

// The block 0x0160 in register order: import and export alternate for active and reactive energy,
// while apparent energy has one value per phase. Position times two gives the old tag, as for
// LabelEsa at 12 with tag 24.
const char* const OldPhaseOrder[15] = { "LabelEpa_imp", "LabelEpa_exp", "LabelEpb_imp", "LabelEpb_exp", "LabelEpc_imp",
    "LabelEpc_exp", "LabelEqa_imp", "LabelEqa_exp", "LabelEqb_imp", "LabelEqb_exp", "LabelEqc_imp", "LabelEqc_exp",
    "LabelEsa", "LabelEsb", "LabelEsc" };

// The formatter of an energy by its label name: Ep active, Eq reactive, Es apparent.
TPairFormat EnergyFormat(const char* name, bool fine)
{
    // The prefix also matches the per-phase names, since LabelEpa_imp starts with LabelEp too.
    const QLatin1String n(name);
    if (n.startsWith(QLatin1String("LabelEp")))
        return fine ? &FormatActiveEnergyFine : &FormatActiveEnergy;
    if (n.startsWith(QLatin1String("LabelEq")))
        return fine ? &FormatReactiveEnergyFine : &FormatReactiveEnergy;
    // Every name that matched neither prefix is formatted as apparent energy, so another kind of
    // energy would need its own test before this.
    return fine ? &FormatApparentEnergyFine : &FormatApparentEnergy;
}

} // namespace

TFrameQP5_RTEnergy::TFrameQP5_RTEnergy(const TQuorvaPPageOwner& owner)
    : TFrameQPEnergyPage(owner)
    , Gen3(FirmwareFrom(owner.Form.FirmwareVersion, "3.01"))
{
    setObjectName(QStringLiteral("FrameQP5_RTEnergy"));
    Panel25 = AddPanel(QStringLiteral("Panel25"));
    Panel1 = AddPanel(QStringLiteral("Panel1"));
    QFrame* panels[2] = { Panel25, Panel1 };
    for (const TRTValue& v : RTValues) {
        // Gen3 is already set by the initializer list, so the whole page follows one generation.
        const int tag = Gen3 ? v.TagNew : v.TagOld;
        if (tag < 0)
            continue; // not on this firmware's page
        QFrame* panel = panels[v.Panel];
        auto* grid = static_cast<QGridLayout*>(panel->layout());
        auto* value = NewClickValue(panel, QLatin1String(v.Name), tag);
        // Each table column takes two grid columns, caption then value: column 2 fills grid
        // columns 4 and 5.
        grid->addWidget(NewCaption(panel, QLatin1String(v.Name) + QStringLiteral("Caption"), QLatin1String(v.Caption)),
            v.Row, v.Column * 2);
        grid->addWidget(value, v.Row, v.Column * 2 + 1);
        // The panel decides the handler because tags repeat between the panels: from "3.01" both
        // Ep_imp and Ep_imp_a have tag 0, and only the handler tells them apart.
        if (v.Panel == 0)
            connect(value, &TDeviceClickLabel::Clicked, this, [this, value] { LabelEp_impClick(value); });
        else
            connect(value, &TDeviceClickLabel::Clicked, this, [this, value] { LabelEpa_impClick(value); });
    }
    // At the foot of the totals panel, whose energies it resets.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonClearEnergy = AddButton(buttons, QStringLiteral("ButtonClearEnergy"), QStringLiteral("Reset Energy"));
    MarkCommandControl(ButtonClearEnergy);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQP5_RTEnergy::ButtonClearEnergyClick);
    auto* totals = static_cast<QGridLayout*>(Panel25->layout());
    // rowCount is taken after the values are placed, so the button lands below the last of them;
    // added earlier, it would share a row with energies.
    totals->addLayout(buttons, totals->rowCount(), 0, 1, totals->columnCount());
    // Caption and value pairs: they give up columns at large text sizes.
    MarkValuePairs(Panel25);
    MarkValuePairs(Panel1);

    Panel2 = AddPanel(QStringLiteral("Panel2"), QStringLiteral("Pulse Input"));
    auto* grid = static_cast<QGridLayout*>(Panel2->layout());
    const char* const heads[4] = { "Name", "Category", "Reading", "Unit" };
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(QLatin1String(heads[c]), Panel2), 1, c);
    // The heads are in grid row 1, so input row k goes to grid row k + 1.
    for (int k = 1; k <= 4; ++k) {
        grid->addWidget(NewCaption(Panel2, QStringLiteral("LabelName%1").arg(k), {}), k + 1, 0);
        grid->addWidget(NewCaption(Panel2, QStringLiteral("LabelCategory%1").arg(k), {}), k + 1, 1);
        grid->addWidget(NewValue(Panel2, QStringLiteral("LabelReading%1").arg(k)), k + 1, 2);
        grid->addWidget(NewValue(Panel2, QStringLiteral("LabelUnit%1").arg(k)), k + 1, 3);
    }

    // Before "3.01", model index 0 keeps the per-phase panel but has no pulse inputs, 1 and 2 keep
    // both, and any other index loses both. From "3.01" only index 3 loses both. The labels of a
    // hidden panel still exist, so replies can go on setting their texts.
    const int model = Form().ModelIndex;
    if (!Gen3) {
        if (model == 0) {
            Panel2->hide();
        } else if (model != 1 && model != 2) {
            Panel1->hide();
            Panel2->hide();
        }
    } else if (model == 3) {
        Panel1->hide();
        Panel2->hide();
    }
    AddWidthReference();
}

void TFrameQP5_RTEnergy::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The addresses cover both register maps. The two counter blocks share one handler because it
    // reads the same layout from either: one signed pair per input.
    static const TReplyCase<TFrameQP5_RTEnergy> Cases[] = {
        TableCase<TFrameQP5_RTEnergy>(0x0156, &TFrameQP5_RTEnergy::ShowOldTotals),
        TableCase<TFrameQP5_RTEnergy>(0x0160, &TFrameQP5_RTEnergy::ShowOldPhases),
        TableCase<TFrameQP5_RTEnergy>(0x2080, &TFrameQP5_RTEnergy::ShowNewEnergies),
        TableCase<TFrameQP5_RTEnergy>(0x03A0, &TFrameQP5_RTEnergy::ShowPulseInputs),
        TableCase<TFrameQP5_RTEnergy>(0x2160, &TFrameQP5_RTEnergy::ShowPulseInputs),
    };
    Dispatch<TFrameQP5_RTEnergy>(*this, Cases, start, words);
}

void TFrameQP5_RTEnergy::SetLabel(const char* name, const QString& text)
{
    // A label that this firmware's page did not create is skipped silently. A misspelt name is
    // skipped in the same way, so a value that stays blank may come from the name lists.
    if (auto* label = findChild<QLabel*>(QLatin1String(name)))
        label->setText(text);
}

void TFrameQP5_RTEnergy::ShowOldTotals(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    const char* const names[5] = { "LabelEp_imp", "LabelEp_exp", "LabelEq_imp", "LabelEq_exp", "LabelEs" };
    // Value k is in words 2k and 2k + 1, so LabelEq_imp at k = 2 reads words 4 and 5, and the five
    // values need ten words. The older blocks are always shown with the normal formatters, never
    // the fine ones.
    for (int k = 0; k < 5; ++k)
        SetLabel(names[k], EnergyFormat(names[k], false)(in, words[2 * k], words[2 * k + 1]));
}

void TFrameQP5_RTEnergy::ShowOldPhases(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    // Fifteen pairs, so the reply must hold 30 words.
    for (int k = 0; k < 15; ++k)
        SetLabel(OldPhaseOrder[k], EnergyFormat(OldPhaseOrder[k], false)(in, words[2 * k], words[2 * k + 1]));
}

void TFrameQP5_RTEnergy::ShowNewEnergies(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    // Asked again for each reply, so a changed answer takes effect with the next block.
    const bool fine = FineEnergies();
    // The 42 pairs need 84 words. The per-phase values begin at k = 24, word 48, which is where
    // their tags start again from 0.
    for (int k = 0; k < 42; ++k)
        SetLabel(NewEnergyOrder[k], EnergyFormat(NewEnergyOrder[k], fine)(in, words[2 * k], words[2 * k + 1]));
}

void TFrameQP5_RTEnergy::ShowPulseInputs(std::uint16_t, const QList<std::uint16_t>& words)
{
    // Named inputs fill the rows in order; an unnamed input takes no row.
    const QList<TPulseInputColumn>& inputs = Form().PulseInputColumns;
    // The row and the input index advance separately: if DI1 has no name and DI2 has one, DI2's
    // counter, still read from words 2 and 3, is shown in row 1.
    int row = 1;
    for (int k = 0; k < 4 && k < inputs.size() && row <= 4; ++k) {
        const TPulseInputColumn& input = inputs[k];
        if (input.Name.isEmpty())
            continue;
        const std::int32_t counter = SignedPairAt(words, 2 * k);
        // A ratio that is no number gives no reading rather than a wrong one.
        double ratio = 0;
        // The ratio is kept as text in the column, so it is parsed here. With a ratio of 0.5, a
        // counter of 120 reads 60.
        const bool known = TryStrToFloat(input.Ratio, ratio);
        // The pointer from qPrintable lives only until the end of this statement, which is long
        // enough because SetLabel uses the name at once.
        SetLabel(qPrintable(QStringLiteral("LabelName%1").arg(row)), input.Name);
        SetLabel(qPrintable(QStringLiteral("LabelCategory%1").arg(row)), input.Category);
        SetLabel(
            qPrintable(QStringLiteral("LabelReading%1").arg(row)), known ? FloatToStr(ratio * counter) : QString());
        SetLabel(qPrintable(QStringLiteral("LabelUnit%1").arg(row)), input.Unit);
        ++row;
    }
}

void TFrameQP5_RTEnergy::UpdatePageEnabling(bool running)
{
    // Under line-to-line wiring the per-phase values stay disabled even while the connection runs.
    // The totals are not touched here, and table entries without a label on this firmware are
    // passed over.
    const bool lineToLine = Form().LineToLineWiring;
    for (const TRTValue& v : RTValues)
        if (v.Panel == 1)
            if (auto* label = findChild<QLabel*>(QLatin1String(v.Name)))
                label->setEnabled(running && !lineToLine);
}

void TFrameQP5_RTEnergy::UpdateReadOnlyState(bool)
{
    // The argument is ignored: enabling follows the connection state and the wiring, both read
    // afresh from the form.
    UpdatePageEnabling(Form().ConnectionRunning());
}

void TFrameQP5_RTEnergy::ButtonClearEnergyClick()
{
    // The write is built before the question is answered, and it depends on nothing but the
    // firmware generation.
    ConfirmedCommand(QString::fromLatin1(ResetEnergyQuestion), { EnergyResetWrite(Gen3) });
}

void TFrameQP5_RTEnergy::LabelEp_impClick(QLabel* label)
{
    // Without a value nothing is queued. Fine resolution counts only from "3.01", matching the
    // display: the older blocks are shown in the normal format, so a preset for them must be taken
    // in that format too.
    if (const auto value = PresetValue(label, Gen3 && FineEnergies()))
        Form().CommandQueue += RealTimeEnergyPresetWrite(Gen3, false, Tag(label), *value);
}

void TFrameQP5_RTEnergy::LabelEpa_impClick(QLabel* label)
{
    if (const auto value = PresetValue(label, Gen3 && FineEnergies()))
        Form().CommandQueue += RealTimeEnergyPresetWrite(Gen3, true, Tag(label), *value);
}
