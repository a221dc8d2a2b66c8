#include "frmQK_Phasors.h"

#include "FormatSettings.h"
#include "QuorvaKPhasors.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const char* const SequenceNames[3] = { "pos", "neg", "zero" };
const char* const SequenceTabs[3] = { "Positive Sequence", "Negative Sequence", "Zero Sequence" };
// Offsets of V B and V C in each sequence.
const double OffsetsB[3] = { 120, 240, 0 };
const double OffsetsC[3] = { 240, 120, 0 };

QString PhasorText(int re, int im, double scale, int decimals)
{
    const auto field = [decimals](double v) { return FormatFixed(v, decimals).rightJustified(6); };
    return field(re / scale) + QStringLiteral(" + ") + field(im / scale) + QLatin1Char('j');
}

} // namespace

// ---- TFrameQK_PhaseAngle ----

TFrameQK_PhaseAngle::TFrameQK_PhaseAngle(TFormQuorvaK& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_PhaseAngle"));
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
    for (const auto& row : ll) {
        QLabel* value = AddValue(PanelPhaseAngleLL, QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
        if (QLatin1String(row[1]) == QLatin1String("LabelPA_Vab_Vca")
            && !FirmwareFrom(Form().FirmwareVersion, "3.01")) {
            // No V CA below "3.01": the caption (the label before it in the grid) goes with it.
            auto* grid = static_cast<QGridLayout*>(PanelPhaseAngleLL->layout());
            grid->itemAt(grid->indexOf(value) - 1)->widget()->hide();
            value->hide();
        }
    }
    QFrame* diagram = AddPanel(QStringLiteral("Panel142"));
    auto* grid = static_cast<QGridLayout*>(diagram->layout());
    grid->addWidget(new QLabel(QStringLiteral("Phasor Diagram"), diagram), 0, 0);
    PaintBoxPA = new TQKPaintBox(QStringLiteral("PaintBoxPA"), 224, diagram,
        [this](QPainter& canvas, int size) { PaintBoxPAPaint(canvas, size); });
    grid->addWidget(PaintBoxPA, 1, 0);
    AddWidthReference();
}

void TFrameQK_PhaseAngle::UpdateWiringDependentLabels()
{
    PanelPhaseAngleLN->setVisible(!Form().LineToLineWiring);
    PanelPhaseAngleLL->setVisible(Form().LineToLineWiring);
}

void TFrameQK_PhaseAngle::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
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

TFrameQK_PhaseSequence::TFrameQK_PhaseSequence(TFormQuorvaK& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_PhaseSequence"));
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
        PaintBoxes[s] = new TQKPaintBox(QStringLiteral("PaintBox")
                + (s == 0        ? QStringLiteral("Pos")
                        : s == 1 ? QStringLiteral("Neg")
                                 : QStringLiteral("Zero")),
            322, tab, [this, s](QPainter& canvas, int size) { PaintSequence(canvas, size, s); });
        grid->addWidget(PaintBoxes[s], 0, 0, 6, 1);
        AddSequenceValues(grid, QString::fromLatin1(SequenceTabs[s]), name);
        PageControl1->addTab(tab, QString::fromLatin1(SequenceTabs[s]));
    }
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
    findChild<QLabel*>(QStringLiteral("LabelU_unbl_seq"))->setText(FormatFloatPercent(words[0], words[1]));
    findChild<QLabel*>(QStringLiteral("LabelI_unbl_seq"))->setText(FormatFloatPercent(words[2], words[3]));
}

void TFrameQK_PhaseSequence::ShowComponents(std::uint16_t, const QList<std::uint16_t>& words)
{
    TFormQuorvaKForm& form = Form();
    for (int k = 0; k < 12; ++k)
        form.SequenceComponents[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(words[k]);
    form.SequenceComponentsValid = true;
    const auto& c = form.SequenceComponents;
    for (int s = 0; s < 3; ++s) {
        const QString name = QString::fromLatin1(SequenceNames[s]);
        findChild<QLabel*>(QStringLiteral("LabelPS_Ua_") + name)
            ->setText(PhasorText(c[static_cast<std::size_t>(2 * s)], c[static_cast<std::size_t>(2 * s + 1)], 10, 1));
        findChild<QLabel*>(QStringLiteral("LabelPS_Ia_") + name)
            ->setText(
                PhasorText(c[static_cast<std::size_t>(6 + 2 * s)], c[static_cast<std::size_t>(7 + 2 * s)], 1000, 3));
        // The magnitudes and phi belong to the values, not to the painting: a hidden tab shows them too.
        const TQKSequenceResult r
            = QuorvaKSequenceResult({ c[static_cast<std::size_t>(2 * s)], c[static_cast<std::size_t>(2 * s + 1)],
                c[static_cast<std::size_t>(6 + 2 * s)], c[static_cast<std::size_t>(7 + 2 * s)] });
        findChild<QLabel*>(QStringLiteral("LabelPS_UaM_") + name)->setText(r.VoltageText);
        findChild<QLabel*>(QStringLiteral("LabelPS_IaM_") + name)->setText(r.CurrentText);
        findChild<QLabel*>(QStringLiteral("LabelPS_UIa_") + name)->setText(r.PhiText);
        PaintBoxes[s]->update();
    }
}

void TFrameQK_PhaseSequence::PaintSequence(QPainter& canvas, int size, int s)
{
    const TFormQuorvaKForm& form = Form();
    if (!form.SequenceComponentsValid)
        return;
    const auto& c = form.SequenceComponents;
    const TQKSequenceValues v { c[static_cast<std::size_t>(2 * s)], c[static_cast<std::size_t>(2 * s + 1)],
        c[static_cast<std::size_t>(6 + 2 * s)], c[static_cast<std::size_t>(7 + 2 * s)] };
    DrawSequenceDiagram(canvas, size, 0, OffsetsB[s], OffsetsC[s], v, form.PtSecondary, form.CtSecondary);
}
