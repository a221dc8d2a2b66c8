// The builders of the phase-angle and sequence pages, shared by the families that show phasors.

#include "PhasorDiagram.h"
#include "frmDevicePage.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>

// Builds the measurement panels of a page and hands back the panels, paint box or tab control it
// made. Captions and names come from fixed tables, while the drawing is left to callbacks that the
// caller supplies and the paint boxes take over. The sequence builder ties the two together: one
// index picks a tab's caption, its value names, its slot in the caller's array and the number its
// callback receives.
std::pair<QFrame*, QFrame*> TFrameDevicePage::AddPhaseAnglePanels()
{
    static const char* const ln[6][2]
        = { { "Ph Angle V AN (V AN)", "LabelPA_Va_Va" }, { "Ph Angle V BN (V AN)", "LabelPA_Va_Vb" },
              { "Ph Angle V CN (V AN)", "LabelPA_Va_Vc" }, { "Ph Angle I A (V AN)", "LabelPA_Va_Ia" },
              { "Ph Angle I B (V AN)", "LabelPA_Va_Ib" }, { "Ph Angle I C (V AN)", "LabelPA_Va_Ic" } };
    static const char* const ll[6][2]
        = { { "Ph Angle V AB (V AB)", "LabelPA_Vab_Vab" }, { "Ph Angle V BC (V AB)", "LabelPA_Vab_Vbc" },
              { "Ph Angle V CA (V AB)", "LabelPA_Vab_Vca" }, { "Ph Angle I A (V AB)", "LabelPA_Vab_Ia" },
              { "Ph Angle I B (V AB)", "LabelPA_Vab_Ib" }, { "Ph Angle I C (V AB)", "LabelPA_Vab_Ic" } };
    QFrame* panelLN = AddPanel(QStringLiteral("PanelPhaseAngleLN"));
    for (const auto& row : ln)
        AddValue(panelLN, QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
    QFrame* panelLL = AddPanel(QStringLiteral("PanelPhaseAngleLL"));
    for (const auto& row : ll)
        AddValue(panelLL, QString::fromLatin1(row[0]), QString::fromLatin1(row[1]));
    // Both halves have the same type, so swapping them would still compile: the V AN panel goes
    // first, the V AB panel second.
    return { panelLN, panelLL };
}

TDevicePaintBox* TFrameDevicePage::AddPhasorDiagramPanel(std::function<void(QPainter& canvas, int size)> paint)
{
    QFrame* diagram = AddPanel(QStringLiteral("Panel142"));
    // The cast is unchecked and relies on AddPanel giving its panel a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(diagram->layout());
    grid->addWidget(new QLabel(QStringLiteral("Phasor Diagram"), diagram), 0, 0);
    auto* box = new TDevicePaintBox(QStringLiteral("PaintBoxPA"), 224, diagram, std::move(paint));
    grid->addWidget(box, 1, 0);
    return box;
}

// The array reference accepts exactly three boxes, matching the loop below, which fills every slot
// before returning.
QTabWidget* TFrameDevicePage::AddSequenceTabs(
    TDevicePaintBox* (&boxes)[3], std::function<void(QPainter& canvas, int size, int sequence)> paint)
{
    QFrame* unbalance = AddPanel(QStringLiteral("Panel5"));
    AddValue(unbalance, QStringLiteral("Unbalance V"), QStringLiteral("LabelU_unbl_seq"));
    AddValue(unbalance, QStringLiteral("Unbalance I"), QStringLiteral("LabelI_unbl_seq"));
    QFrame* tabs = AddPanel(QStringLiteral("Panel6"));
    auto* control = new QTabWidget(tabs);
    control->setObjectName(QStringLiteral("PageControl1"));
    static_cast<QGridLayout*>(tabs->layout())->addWidget(control, 0, 0);
    for (int s = 0; s < 3; ++s) {
        auto* tab = new QWidget(control);
        auto* grid = new QGridLayout(tab);
        // The lambda outlives this call, so it copies both the callback and the index; the second
        // tab, for example, calls paint with sequence 1.
        boxes[s] = new TDevicePaintBox(QLatin1String(SequencePaintBoxNames[s]), 322, tab,
            [paint, s](QPainter& canvas, int size) { paint(canvas, size, s); });
        // Spanning rows 0 to 5 lets rows in other columns stand beside the drawing.
        grid->addWidget(boxes[s], 0, 0, 6, 1);
        AddSequenceValues(grid, QString::fromLatin1(SequenceTabCaptions[s]), QString::fromLatin1(SequenceSuffixes[s]));
        control->addTab(tab, QString::fromLatin1(SequenceTabCaptions[s]));
    }
    return control;
}
