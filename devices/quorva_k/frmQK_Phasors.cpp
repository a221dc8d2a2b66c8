/*
 * Shows the meter's phase angles and symmetrical components on two pages, as text labels and as
 * phasor diagrams. A register reply enters through ShowRegisterReply, which sets the labels and
 * asks the paint boxes to redraw. The paint callbacks run later and take their data from the form,
 * not from the reply, so the values and their valid flag must be in the form by then. Until that
 * flag is set the callbacks draw nothing.
 */
#include "frmQK_Phasors.h"

#include "FormatSettings.h"
#include "QuorvaKPhasors.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <tuple>

// ---- TFrameQK_PhaseAngle ----

TFrameQK_PhaseAngle::TFrameQK_PhaseAngle(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_PhaseAngle"));
    std::tie(PanelPhaseAngleLN, PanelPhaseAngleLL) = AddPhaseAnglePanels();
    if (!FirmwareFrom(Form().FirmwareVersion, "3.01")) {
        // No V CA below "3.01": the caption (the label before it in the grid) goes with it.
        auto* value = PanelPhaseAngleLL->findChild<QLabel*>(QStringLiteral("LabelPA_Vab_Vca"));
        // The lookup by index - 1 relies on the caption being added to the grid directly before
        // its value; an item placed between them would be hidden instead.
        auto* grid = static_cast<QGridLayout*>(PanelPhaseAngleLL->layout());
        grid->itemAt(grid->indexOf(value) - 1)->widget()->hide();
        value->hide();
    }
    PaintBoxPA = AddPhasorDiagramPanel([this](QPainter& canvas, int size) { PaintBoxPAPaint(canvas, size); });
    AddWidthReference();
}

void TFrameQK_PhaseAngle::UpdateWiringDependentLabels()
{
    // One panel is shown at a time. ShowRegisterReply writes the labels of both whatever the
    // wiring, so the panel that appears here already holds the texts of the last reply.
    PanelPhaseAngleLN->setVisible(!Form().LineToLineWiring);
    PanelPhaseAngleLL->setVisible(Form().LineToLineWiring);
}

void TFrameQK_PhaseAngle::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The words serve only to recognise the reply. The angles come from form.PhaseAngles, which
    // must already hold this reply's values when the method runs.
    if (start != 0x42A0 || words.size() != 9)
        return;
    TFormQuorvaKForm& form = Form();
    form.PhaseAngleValid = true;
    PaintBoxPA->update();
    const auto& a = form.PhaseAngles;
    const auto show = [this](const char* name, int tenths) {
        findChild<QLabel*>(QLatin1String(name))->setText(FormatAngleTenths(tenths));
    };
    show("LabelPA_Va_Va", 0);
    show("LabelPA_Vab_Vab", 0);
    const char* ln[5] = { "LabelPA_Va_Vb", "LabelPA_Va_Vc", "LabelPA_Va_Ia", "LabelPA_Va_Ib", "LabelPA_Va_Ic" };
    for (int k = 0; k < 5; ++k)
        show(ln[k], a[static_cast<std::size_t>(k)]);
    // From "3.01" both panels show entries 0 to 4. Below it the line-to-line panel has four
    // entries of its own, 5 to 8, with no V CA among them: k = 1 puts entry 6 into LabelPA_Vab_Ia.
    if (FirmwareFrom(form.FirmwareVersion, "3.01")) {
        const char* ll[5]
            = { "LabelPA_Vab_Vbc", "LabelPA_Vab_Vca", "LabelPA_Vab_Ia", "LabelPA_Vab_Ib", "LabelPA_Vab_Ic" };
        for (int k = 0; k < 5; ++k)
            show(ll[k], a[static_cast<std::size_t>(k)]);
    } else {
        const char* ll[4] = { "LabelPA_Vab_Vbc", "LabelPA_Vab_Ia", "LabelPA_Vab_Ib", "LabelPA_Vab_Ic" };
        for (int k = 0; k < 4; ++k)
            show(ll[k], a[static_cast<std::size_t>(5 + k)]);
    }
}

void TFrameQK_PhaseAngle::PaintBoxPAPaint(QPainter& canvas, int size)
{
    const TFormQuorvaKForm& form = Form();
    if (form.PhaseAngleValid)
        DrawPhaseAngleDiagram(
            canvas, size, form.PhaseAngles, form.LineToLineWiring, FirmwareFrom(form.FirmwareVersion, "3.01"));
}

// ---- TFrameQK_PhaseSequence ----

TFrameQK_PhaseSequence::TFrameQK_PhaseSequence(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_PhaseSequence"));
    PageControl1
        = AddSequenceTabs(PaintBoxes, [this](QPainter& canvas, int size, int s) { PaintSequence(canvas, size, s); });
    AddWidthReference();
}

void TFrameQK_PhaseSequence::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQK_PhaseSequence> cases[] = {
        { 0x403C, 4, 0, &TFrameQK_PhaseSequence::ShowUnbalance },
        { 0x4294, 12, 0, &TFrameQK_PhaseSequence::ShowComponents },
    };
    Dispatch<TFrameQK_PhaseSequence>(*this, cases, start, words);
}

void TFrameQK_PhaseSequence::ShowUnbalance(std::uint16_t, const QList<std::uint16_t>& words)
{
    // Each percentage takes two consecutive words: 0 and 1 for the voltage, 2 and 3 for the
    // current.
    findChild<QLabel*>(QStringLiteral("LabelU_unbl_seq"))->setText(FormatFloatPercent(words[0], words[1]));
    findChild<QLabel*>(QStringLiteral("LabelI_unbl_seq"))->setText(FormatFloatPercent(words[2], words[3]));
}

void TFrameQK_PhaseSequence::ShowComponents(std::uint16_t, const QList<std::uint16_t>& words)
{
    TFormQuorvaKForm& form = Form();
    // The components are signed 16-bit values, so the cast turns 0xFFFF into -1 rather than 65535.
    // They are kept in the form because PaintSequence needs them again at each repaint.
    for (int k = 0; k < 12; ++k)
        form.SequenceComponents[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(words[k]);
    form.SequenceComponentsValid = true;
    for (int s = 0; s < 3; ++s) {
        ShowSequenceValues(*this, s, SequencePhasorOf(form.SequenceComponents, s));
        PaintBoxes[s]->update();
    }
}

void TFrameQK_PhaseSequence::PaintSequence(QPainter& canvas, int size, int s)
{
    const TFormQuorvaKForm& form = Form();
    if (!form.SequenceComponentsValid)
        return;
    DrawSequenceTab(canvas, size, s, SequencePhasorOf(form.SequenceComponents, s), form.PtSecondary, form.CtSecondary);
}
