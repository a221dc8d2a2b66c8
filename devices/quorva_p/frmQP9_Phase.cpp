#include "frmQP9_Phase.h"

#include "FormatSettings.h"
#include "PhasorDiagram.h"
#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"
#include "glbQuorvaPFormat.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>

using namespace QuorvaP;

namespace {

const char* const SequenceNames[3] = { "pos", "neg", "zero" };
const char* const SequenceTabs[3] = { "Positive Sequence", "Negative Sequence", "Zero Sequence" };
const char* const PaintBoxNames[3] = { "PaintBoxPos", "PaintBoxNeg", "PaintBoxZero" };
// Offsets of V B and V C in each sequence.
const double OffsetsB[3] = { 120, 240, 0 };
const double OffsetsC[3] = { 240, 120, 0 };

// "re + imj", each part right-aligned in six characters; a negative imaginary part keeps " + ".
QString PhasorText(int re, int im, double scale, int decimals)
{
    const auto field = [decimals](double v) { return FormatFixed(v, decimals).rightJustified(6); };
    return field(re / scale) + QStringLiteral(" + ") + field(im / scale) + QLatin1Char('j');
}

TSequencePhasor SequenceOf(const std::array<std::int32_t, 12>& c, int s)
{
    const auto at = [&c](int k) { return static_cast<int>(c[static_cast<std::size_t>(k)]); };
    return { at(2 * s), at(2 * s + 1), at(6 + 2 * s), at(7 + 2 * s) };
}

} // namespace

// ---- TFrameQP9_PhaseAngle ----

TFrameQP9_PhaseAngle::TFrameQP9_PhaseAngle(TFormQuorvaP5& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP9_PhaseAngle"));
    QFrame* diagram = AddPanel(QStringLiteral("Panel142"));
    auto* grid = static_cast<QGridLayout*>(diagram->layout());
    grid->addWidget(new QLabel(QStringLiteral("Phasor Diagram"), diagram), 0, 0);
    PaintBoxPA = new TDevicePaintBox(QStringLiteral("PaintBoxPA"), 224, diagram,
        [this](QPainter& canvas, int size) { PaintBoxPAPaint(canvas, size); });
    grid->addWidget(PaintBoxPA, 1, 0);
    PanelPhaseAngleLN = AddPanel(QStringLiteral("PanelPhaseAngleLN"));
    const char* ln[6][2] = { { "Ph Angle V AN (V AN)", "LabelPA_Va_Va" }, { "Ph Angle V BN (V AN)", "LabelPA_Va_Vb" },
        { "Ph Angle V CN (V AN)", "LabelPA_Va_Vc" }, { "Ph Angle I A (V AN)", "LabelPA_Va_Ia" },
        { "Ph Angle I B (V AN)", "LabelPA_Va_Ib" }, { "Ph Angle I C (V AN)", "LabelPA_Va_Ic" } };
    for (const auto& row : ln)
        AddValue(PanelPhaseAngleLN, QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
    PanelPhaseAngleLL = AddPanel(QStringLiteral("PanelPhaseAngleLL"));
    const char* ll[6][2]
        = { { "Ph Angle V AB (V AB)", "LabelPA_Vab_Vab" }, { "Ph Angle V BC (V AB)", "LabelPA_Vab_Vbc" },
              { "Ph Angle V CA (V AB)", "LabelPA_Vab_Vca" }, { "Ph Angle I A (V AB)", "LabelPA_Vab_Ia" },
              { "Ph Angle I B (V AB)", "LabelPA_Vab_Ib" }, { "Ph Angle I C (V AB)", "LabelPA_Vab_Ic" } };
    for (const auto& row : ll)
        AddValue(PanelPhaseAngleLL, QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
    AddWidthReference();
    UpdateReadOnlyState(Form().LineToLineWiring);
}

void TFrameQP9_PhaseAngle::UpdateReadOnlyState(bool lineToLine)
{
    PanelPhaseAngleLN->setVisible(!lineToLine);
    PanelPhaseAngleLL->setVisible(lineToLine);
    PaintBoxPA->update();
}

void TFrameQP9_PhaseAngle::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The logic form has stored the angles while decoding the reply.
    if (start != 0x238C || words.size() != 5)
        return;
    TFormQuorvaP5Form& form = Form();
    form.PhaseAnglesFilled = true;
    PaintBoxPA->update();
    const TQuorvaPFormatInputs in = form.FormatInputs();
    const auto show = [this, &in](const char* name, int tenths) {
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setText(FormatAngleTenths(in, tenths));
    };
    show("LabelPA_Va_Va", 0);
    show("LabelPA_Vab_Vab", 0);
    const char* ln[5] = { "LabelPA_Va_Vb", "LabelPA_Va_Vc", "LabelPA_Va_Ia", "LabelPA_Va_Ib", "LabelPA_Va_Ic" };
    const char* ll[5] = { "LabelPA_Vab_Vbc", "LabelPA_Vab_Vca", "LabelPA_Vab_Ia", "LabelPA_Vab_Ib", "LabelPA_Vab_Ic" };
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
    DrawPhaseAngleCircle(canvas, size, voltages, { a[2], a[3], a[4] });
}

// ---- TFrameQP9_PhaseSequence ----

TFrameQP9_PhaseSequence::TFrameQP9_PhaseSequence(TFormQuorvaP5& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP9_PhaseSequence"));
    QFrame* unbalance = AddPanel(QStringLiteral("Panel5"));
    AddValue(unbalance, QStringLiteral("Unbalance V"), QStringLiteral("LabelU_unbl_seq"));
    AddValue(unbalance, QStringLiteral("Unbalance I"), QStringLiteral("LabelI_unbl_seq"));
    QFrame* tabs = AddPanel(QStringLiteral("Panel6"));
    PageControl1 = new QTabWidget(tabs);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    static_cast<QGridLayout*>(tabs->layout())->addWidget(PageControl1, 0, 0);
    for (int s = 0; s < 3; ++s) {
        auto* tab = new QWidget(PageControl1);
        auto* grid = new QGridLayout(tab);
        const QString name = QString::fromLatin1(SequenceNames[s]);
        PaintBoxes[s] = new TDevicePaintBox(QLatin1String(PaintBoxNames[s]), 322, tab,
            [this, s](QPainter& canvas, int size) { PaintSequence(canvas, size, s); });
        grid->addWidget(PaintBoxes[s], 0, 0, 6, 1);
        AddSequenceValues(grid, QString::fromLatin1(SequenceTabs[s]), name);
        PageControl1->addTab(tab, QString::fromLatin1(SequenceTabs[s]));
    }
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
    for (int k = 0; k < 12; ++k)
        form.SequenceComponents[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(words[k]);
    form.SequenceComponentsFilled = true;
    for (int s = 0; s < 3; ++s) {
        const TSequencePhasor v = SequenceOf(form.SequenceComponents, s);
        const QString name = QString::fromLatin1(SequenceNames[s]);
        findChild<QLabel*>(QStringLiteral("LabelPS_Ua_") + name)->setText(PhasorText(v.Ur, v.Ui, 10, 1));
        findChild<QLabel*>(QStringLiteral("LabelPS_Ia_") + name)->setText(PhasorText(v.Ir, v.Ii, 1000, 3));
        // As on the Quorva K: the magnitudes and phi belong to the values, so a tab not shown
        // since the reply does not show older ones.
        const TSequenceResult r = SequenceResult(v);
        findChild<QLabel*>(QStringLiteral("LabelPS_UaM_") + name)->setText(r.VoltageText);
        findChild<QLabel*>(QStringLiteral("LabelPS_IaM_") + name)->setText(r.CurrentText);
        findChild<QLabel*>(QStringLiteral("LabelPS_UIa_") + name)->setText(r.PhiText);
        PaintBoxes[s]->update();
    }
}

void TFrameQP9_PhaseSequence::PaintSequence(QPainter& canvas, int size, int s)
{
    const TFormQuorvaP5Form& form = Form();
    if (!form.SequenceComponentsFilled)
        return;
    const TSequencePhasor v = SequenceOf(form.SequenceComponents, s);
    DrawSequenceDiagram(canvas, size, 0, OffsetsB[s], OffsetsC[s], v, form.PtSecondary, form.CtSecondary);
}
