/*
 * Holds two pages that show phase relations as text and as diagrams. A register reply updates the
 * labels at once and then calls update() on the paint boxes, whose callbacks draw later from data
 * kept in the form, not from the reply. Each kind of data has a filled flag in the form, and the
 * callbacks draw nothing until it is set. The angle page also switches its panel and voltage names
 * by the form's wiring setting.
 */
#include "frmQP9_Phase.h"

#include "FormatSettings.h"
#include "PhasorDiagram.h"
#include "frmQuorvaP5Form.h"
#include "glbQuorvaPFormat.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

#include <tuple>

using namespace QuorvaP;

// ---- TFrameQP9_PhaseAngle ----

TFrameQP9_PhaseAngle::TFrameQP9_PhaseAngle(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP9_PhaseAngle"));
    PaintBoxPA = AddPhasorDiagramPanel([this](QPainter& canvas, int size) { PaintBoxPAPaint(canvas, size); });
    std::tie(PanelPhaseAngleLN, PanelPhaseAngleLL) = AddPhaseAnglePanels();
    AddWidthReference();
    // Must come last of the set-up, since it uses both panels and the paint box.
    UpdateReadOnlyState(Form().LineToLineWiring);
}

void TFrameQP9_PhaseAngle::UpdateReadOnlyState(bool lineToLine)
{
    PanelPhaseAngleLN->setVisible(!lineToLine);
    PanelPhaseAngleLL->setVisible(lineToLine);
    // The diagram names its voltages by the wiring, so a change of wiring needs a repaint too.
    PaintBoxPA->update();
}

void TFrameQP9_PhaseAngle::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The logic form has stored the angles while decoding the reply.
    if (start != 0x238C || words.size() != 5)
        return;
    TFormQuorvaP5Form& form = Form();
    // Set before the repaint is requested, because PaintBoxPAPaint leaves the canvas empty while
    // the flag is false.
    form.PhaseAnglesFilled = true;
    PaintBoxPA->update();
    const TQuorvaPFormatInputs in = form.FormatInputs();
    const auto show = [this, &in](const char* name, int tenths) {
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setText(FormatAngleTenths(in, tenths));
    };
    // The first voltage is the reference, so its own angle is a fixed 0 and is not among the five
    // in the reply.
    show("LabelPA_Va_Va", 0);
    show("LabelPA_Vab_Vab", 0);
    const char* ln[5] = { "LabelPA_Va_Vb", "LabelPA_Va_Vc", "LabelPA_Va_Ia", "LabelPA_Va_Ib", "LabelPA_Va_Ic" };
    const char* ll[5] = { "LabelPA_Vab_Vbc", "LabelPA_Vab_Vca", "LabelPA_Vab_Ia", "LabelPA_Vab_Ib", "LabelPA_Vab_Ic" };
    // Entries 0 and 1 are the other two voltages, 2 to 4 the currents. Both panels are filled, the
    // hidden one as well, so a later change of wiring shows current text without a new reply.
    for (int k = 0; k < 5; ++k) {
        // Angles outside the 16-bit range cannot come from the meter.
        const int angle = static_cast<int>(form.PhaseAngles[static_cast<std::size_t>(k)]);
        show(ln[k], angle);
        show(ll[k], angle);
    }
}

void TFrameQP9_PhaseAngle::PaintBoxPAPaint(QPainter& canvas, int size)
{
    const TFormQuorvaP5Form& form = Form();
    if (!form.PhaseAnglesFilled)
        return;
    const auto& a = form.PhaseAngles;
    const bool ll = form.LineToLineWiring;
    const QList<std::pair<QString, int>> voltages {
        { ll ? QStringLiteral("V AB") : QStringLiteral("V A"), 0 },
        { ll ? QStringLiteral("V BC") : QStringLiteral("V B"), static_cast<int>(a[0]) },
        { ll ? QStringLiteral("V CA") : QStringLiteral("V C"), static_cast<int>(a[1]) },
    };
    // The voltages above start with the fixed 0 and take a[0] and a[1]; the remaining three
    // entries are the currents.
    DrawPhaseAngleCircle(canvas, size, voltages, { a[2], a[3], a[4] });
}

// ---- TFrameQP9_PhaseSequence ----

TFrameQP9_PhaseSequence::TFrameQP9_PhaseSequence(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP9_PhaseSequence"));
    PageControl1
        = AddSequenceTabs(PaintBoxes, [this](QPainter& canvas, int size, int s) { PaintSequence(canvas, size, s); });
    AddWidthReference();
}

void TFrameQP9_PhaseSequence::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP9_PhaseSequence> Cases[] = {
        { 0x2020, 2, 0, &TFrameQP9_PhaseSequence::ShowUnbalance },
        { 0x2380, 12, 0, &TFrameQP9_PhaseSequence::ShowComponents },
    };
    Dispatch<TFrameQP9_PhaseSequence>(*this, Cases, start, words);
}

void TFrameQP9_PhaseSequence::ShowUnbalance(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    findChild<QLabel*>(QStringLiteral("LabelU_unbl_seq"))->setText(FormatPercent(in, words[0]));
    findChild<QLabel*>(QStringLiteral("LabelI_unbl_seq"))->setText(FormatPercent(in, words[1]));
}

void TFrameQP9_PhaseSequence::ShowComponents(std::uint16_t, const QList<std::uint16_t>& words)
{
    TFormQuorvaP5Form& form = Form();
    // The registers carry signed values: 0xFFFF has to become -1 here, not 65535.
    for (int k = 0; k < 12; ++k)
        form.SequenceComponents[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(words[k]);
    form.SequenceComponentsFilled = true;
    for (int s = 0; s < 3; ++s) {
        // The labels are written now, while the diagram is drawn at the next paint event from the
        // same stored components.
        ShowSequenceValues(*this, s, SequencePhasorOf(form.SequenceComponents, s));
        PaintBoxes[s]->update();
    }
}

void TFrameQP9_PhaseSequence::PaintSequence(QPainter& canvas, int size, int s)
{
    const TFormQuorvaP5Form& form = Form();
    if (!form.SequenceComponentsFilled)
        return;
    DrawSequenceTab(canvas, size, s, SequencePhasorOf(form.SequenceComponents, s), form.PtSecondary, form.CtSecondary);
}
