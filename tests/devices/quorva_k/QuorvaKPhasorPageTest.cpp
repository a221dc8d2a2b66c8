// Phase angle and sequence component pages: the diagrams on a recording painter, the pages against
// the simulated meter.

#include "QuorvaKWindowFixture.h"

#include "QuorvaKPhasors.h"
#include "frmQK_Phasors.h"
#include "glbMain.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QTabWidget>
#include <QTextItem>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// A paint device that keeps what was drawn on it: lines, polygons (arrow heads), ellipses and texts.
class RecordingEngine : public QPaintEngine {
public:
    // Baseline is the point handed to the engine, the left end of the text's baseline, and not a
    // corner of its box.
    struct Text {
        QString Value;
        QPointF Baseline;
        QColor Colour;
    };
    struct Polygon {
        QPolygonF Points;
        QColor Colour;
    };

    // Claims all features, so that QPainter hands the drawing over as it is instead of emulating
    // parts of it by other calls.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    // QPainter becomes active only if begin returns true.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // The painter reports state changes here before it draws. Only the pen is kept, as every
    // recorded colour is the pen's; a change of brush or font leaves no trace.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyPen)
            Pen = state.pen();
    }
    // Has to exist because the base class declares it pure virtual; pixmaps are not recorded.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int k = 0; k < count; ++k)
            Lines += { lines[k], Pen.color() };
    }
    // Integer lines go into the same list as the others, so a test need not know which overload
    // the painter chose.
    void drawLines(const QLine* lines, int count) override
    {
        for (int k = 0; k < count; ++k)
            Lines += { QLineF(lines[k]), Pen.color() };
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        Polygons += { QPolygonF(QList<QPointF>(points, points + count)), Pen.color() };
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QList<QPointF> f;
        for (int k = 0; k < count; ++k)
            f += QPointF(points[k]);
        // Hands over to the overload above, so the polygon is recorded once and in one form.
        drawPolygon(f.constData(), count, mode);
    }
    void drawEllipse(const QRectF& rect) override { Ellipses += rect; }
    void drawEllipse(const QRect& rect) override { Ellipses += QRectF(rect); }
    void drawTextItem(const QPointF& p, const QTextItem& item) override { Texts += { item.text(), p, Pen.color() }; }
    // Paths are dropped, so a shape drawn as a path would be missing from the lists.
    void drawPath(const QPainterPath&) override { }
    Type type() const override { return QPaintEngine::User; }

    struct Line {
        QLineF Value;
        QColor Colour;
    };
    QPen Pen;
    QList<Line> Lines;
    QList<Polygon> Polygons;
    QList<QRectF> Ellipses;
    QList<Text> Texts;

    // Gives the first text equal to value, or null if none was drawn. The pointer leads into Texts
    // and holds only as long as that list is unchanged.
    const Text* FindText(const QString& value) const
    {
        for (const Text& t : Texts)
            if (t.Value == value)
                return &t;
        return nullptr;
    }
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(int size)
        : Size(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &Engine; }
    // Describes a square of Size pixels at 96 dpi with a pixel ratio of 1, so coordinates reach
    // the engine unscaled.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return Size;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt asks for this ratio as a fixed-point integer, so a ratio of 1 is the scale factor
            // itself.
            return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
    // Mutable because paintEngine is const but has to return a pointer the painter can draw
    // through.
    mutable RecordingEngine Engine;
    int Size;
};

// Measures one side of an arrow head, from its first point to its second, so a polygon needs at
// least two points.
double Length(const QPolygonF& head)
{
    return QLineF(head[0], head[1]).length();
}

TEST(QuorvaKPhasors, PhaseAngleDiagramGeometry)
{
    RecordingDevice device(224);
    {
        // The inner block ends the painter before the recording is read and before the device goes
        // away.
        QPainter canvas(&device);
        // Angles are in tenths of a degree: 1200 is 120.0 and -300 is -30.0.
        std::array<std::int32_t, 9> a {};
        a[0] = 1200;
        a[1] = 2400;
        a[2] = -300;
        DrawPhaseAngleDiagram(canvas, 224, a, false, true);
        EXPECT_EQ(canvas.pen().color(), QColor(Qt::black)) << "ends with a black pen";
    }
    const RecordingEngine& e = device.Engine;
    ASSERT_EQ(e.Ellipses.size(), 1);
    EXPECT_EQ(e.Ellipses[0].toRect().topLeft(), QPoint(20, 20)); // c 112, R 91.67
    // One line a phasor, in drawing order: the voltages at 0 to 2, the currents at 3 to 5.
    ASSERT_EQ(e.Lines.size(), 6);
    // V B at -120 degrees, that is 240: down and to the left, its caption centred below the tip.
    const QPointF tip = e.Lines[1].Value.p2();
    // 91.67 * cos 240 is -45.8 and 91.67 * sin 240 is -79.4, rounded to whole pixels. The y axis
    // of the screen points down, so the negative sine is added to 112.
    EXPECT_EQ(tip, QPointF(112 - 46, 112 + 79));
    const RecordingEngine::Text* vb = e.FindText("V B");
    ASSERT_TRUE(vb);
    EXPECT_GT(vb->Baseline.y(), tip.y() + 3);
    EXPECT_LT(vb->Baseline.x(), tip.x());
    // I A at -(-30) = 30 degrees, yellow, its caption to the right.
    EXPECT_EQ(e.Lines[3].Value.p2(), QPointF(112 + 79, 112 - 46));
    EXPECT_EQ(e.Lines[3].Colour, QColor(255, 255, 0));
    EXPECT_GT(e.FindText("I A")->Baseline.x(), 112 + 79);
    for (const auto& head : e.Polygons)
        EXPECT_NEAR(Length(head.Points), 8, 0.75) << "every phasor is longer than 10 pixels";
}

TEST(QuorvaKPhasors, HeadsAndCaptionPlaces)
{
    // The cases sit on the borders. At exactly 45 and 315 degrees the caption is above or below,
    // and a tenth of a degree nearer to 0 it moves to the right. A length of 10 still has the
    // small head of 4, while 10.5 has the full head of 8.
    struct Case {
        double Degrees;
        double Length;
        double Head;
        const char* Place;
    } cases[] = {
        { 45, 50, 8, "above" },
        { 315, 50, 8, "below" },
        { 44.9, 50, 8, "right" },
        { 315.1, 50, 8, "right" },
        { 180, 10, 4, "left" },
        { 90, 10.5, 8, "above" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Degrees);
        RecordingDevice device(200);
        {
            QPainter canvas(&device);
            DrawPhasor(canvas, QPoint(100, 100), c.Degrees, c.Length, false, QStringLiteral("X"));
        }
        const RecordingEngine& e = device.Engine;
        ASSERT_EQ(e.Polygons.size(), 1);
        EXPECT_NEAR(Length(e.Polygons[0].Points), c.Head, 0.75);
        const QPointF tip = e.Lines.at(0).Value.p2();
        const QPointF text = e.Texts.at(0).Baseline;
        const int w = QFontMetrics(QGuiApplication::font()).horizontalAdvance(QStringLiteral("X"));
        // A caption above or below is centred and so starts less than its own width left of the
        // tip. That is why "left" needs more than the width w, and why the height is compared only
        // after both sides are ruled out.
        const QString place = text.x() > tip.x() ? "right"
            : text.x() < tip.x() - w - 1         ? "left"
            : text.y() < tip.y()                 ? "above"
                                                 : "below";
        EXPECT_EQ(place, c.Place);
    }
}

TEST(QuorvaKPhasors, SequenceExampleAndZeroCurrent)
{
    // Voltage parts are in tenths of a volt, current parts in milliamperes. The magnitude of 5000
    // and -100 is 5001, shown as 5.001 A; the current's angle is -1.1 degrees, so the voltage
    // leads it by 1.1.
    const TQKSequenceResult r = QuorvaKSequenceResult({ 2300, 0, 5000, -100 });
    EXPECT_EQ(r.VoltageText, "230.0 V");
    EXPECT_EQ(r.CurrentText, "5.001 A");
    EXPECT_EQ(r.PhiText, "1.1 " + DegreeSign());
    EXPECT_EQ(QuorvaKSequenceResult({ 2300, 0, 5000, 0 }).PhiText, "360.0 " + DegreeSign()) << "exactly in phase";
    // Without current there is no angle to compare, and the text is 0.0 instead of the 360.0 of
    // the case above.
    EXPECT_EQ(QuorvaKSequenceResult({ 2300, 0, 0, 0 }).PhiText, "0.0 " + DegreeSign());
    EXPECT_DOUBLE_EQ(static_cast<double>(PhasorMagnitude(3, -4)), 5.0);
    EXPECT_DOUBLE_EQ(NormalizeAngle(-120), 240);
    EXPECT_DOUBLE_EQ(NormalizeAngle(720), 0);

    // Zero current: each current phasor lies at the centre with a head of 4; 100 V secondary reaches
    // R = 160 / 1.2 of a 322-pixel box.
    RecordingDevice device(322);
    {
        QPainter canvas(&device);
        // 1000 tenths are 100.0 V, the same as the 100 passed as the secondary voltage, so the
        // voltage phasors reach the full radius.
        DrawSequenceDiagram(canvas, 322, 0, 120, 240, { 1000, 0, 0, 0 }, 100, 5);
    }
    const RecordingEngine& e = device.Engine;
    EXPECT_EQ(e.Ellipses.size(), 4);
    ASSERT_EQ(e.Lines.size(), 6);
    EXPECT_NEAR(e.Lines[0].Value.length(), 160 / 1.2, 1);
    EXPECT_EQ(e.Lines[2].Value.p2(),
        QPointF(161 + std::lround(133.33 * std::cos(120 * M_PI / 180)),
            161 - std::lround(133.33 * std::sin(120 * M_PI / 180))))
        << "V C at -240 degrees";
    // Heads are drawn in the order of the lines, so index k means the same phasor in both lists.
    for (int k = 3; k < 6; ++k) {
        EXPECT_EQ(e.Lines[k].Value.length(), 0);
        EXPECT_NEAR(Length(e.Polygons[k].Points), 4, 0.75);
    }
}

class QuorvaKPhasorPages : public QuorvaKWindowFixture {
protected:
    // The optional meter function changes the simulated meter, and LoadMeter applies it before
    // Start, so that the program meets the changed wiring from its first request on.
    void Open(int model, const char* profile, const char* node, const std::function<void()>& meter = {})
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        if (meter) {
            meter();
            LoadMeter();
        }
        Start();
        Select(Win()->TreeViewData, QString::fromLatin1(node));
        Drain();
    }
    // Asks whether the widget would show if the page did, so the result does not depend on the
    // window being on screen.
    bool Visible(QWidget* widget) const { return widget->isVisibleTo(Win()->PageFrame); }
};

TEST_F(QuorvaKPhasorPages, PhaseAngleLabelsByWiring)
{
    Open(1, "KD:3.01", "Phase Angles");
    auto* page = qobject_cast<TFrameQK_PhaseAngle*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    EXPECT_TRUE(Visible(page->PanelPhaseAngleLN));
    EXPECT_FALSE(Visible(page->PanelPhaseAngleLL));
    // The registers are unsigned, so -300 is stored in two's complement as FED4 and has to be read
    // back as signed.
    Sim.SetHolding(5, 0x42A0, { 1200, 2400, static_cast<std::uint16_t>(-300), 0, 0 });
    ASSERT_TRUE(ExchangeUntil([this] { return !Label("LabelPA_Va_Ia")->text().isEmpty(); }));
    // The first wait may end with values read before SetHolding; this one lasts until the new ones
    // are shown.
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelPA_Va_Vb")->text() == "120.0 " + DegreeSign(); }));
    EXPECT_EQ(Label("LabelPA_Va_Vc")->text(), "240.0 " + DegreeSign());
    EXPECT_EQ(Label("LabelPA_Va_Ia")->text(), "-30.0 " + DegreeSign());
    EXPECT_EQ(Label("LabelPA_Va_Va")->text(), "0.0 " + DegreeSign());
    EXPECT_TRUE(Form->PhaseAngleValid);
    EXPECT_FALSE(page->PaintBoxPA->grab().isNull());
}

TEST_F(QuorvaKPhasorPages, LineToLineBelow301HasNoVca)
{
    // Wiring 2 makes the page show the line-to-line panel in place of the line-to-neutral one.
    Open(1, "KD:2.50", "Phase Angles", [this] { Meter.VoltageWiring = 2; });
    auto* page = qobject_cast<TFrameQK_PhaseAngle*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    EXPECT_TRUE(Visible(page->PanelPhaseAngleLL));
    EXPECT_FALSE(Visible(Label("LabelPA_Vab_Vca")));
    // The angle of V BC comes first and the three currents follow it; the wait below looks at the
    // last of them, 300 as 30.0.
    Sim.SetHolding(5, 0x42A5, { 1200, 100, 200, 300 });
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelPA_Vab_Ic")->text() == "30.0 " + DegreeSign(); }));
    EXPECT_EQ(Label("LabelPA_Vab_Vbc")->text(), "120.0 " + DegreeSign());

    RecordingDevice device(224);
    {
        QPainter canvas(&device);
        // Runs the page's own paint routine on the recorder, so the angles just read decide what
        // is drawn.
        page->PaintBoxPAPaint(canvas, 224);
    }
    EXPECT_EQ(device.Engine.Lines.size(), 5) << "V AB, V BC and the three currents";
    EXPECT_FALSE(device.Engine.FindText("V CA"));
}

TEST_F(QuorvaKPhasorPages, SequenceComponentsAndUnbalance)
{
    Open(4, "KZ:1.01", "Sequence Component");
    auto* page = qobject_cast<TFrameQK_PhaseSequence*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    // The unbalance is a fraction: 0.0123 is 1.23 percent, shown as 1.2 %.
    Sim.SetFloat(5, 0x403C, 0.0123f);
    // A value that is not a number has to leave its label empty.
    Sim.SetFloat(5, 0x403E, std::numeric_limits<float>::quiet_NaN());
    // Real and imaginary parts alternate, six registers for the voltages and then six for the
    // currents, with the positive sequence first in both.
    Sim.SetHolding(5, 0x4294, { 2300, 0, 0, 0, 0, 0, 5000, static_cast<std::uint16_t>(-100), 0, 0, 0, 0 });
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelPS_UIa_pos")->text() == "1.1 " + DegreeSign(); }));
    // A second wait, since the unbalance floats lie in registers far from the components, and one
    // label being filled says nothing about the other.
    ASSERT_TRUE(ExchangeUntil([this] { return Label("LabelU_unbl_seq")->text() == "1.2 %"; }));
    EXPECT_EQ(Label("LabelI_unbl_seq")->text(), "");
    EXPECT_EQ(Label("LabelPS_UaM_pos")->text(), "230.0 V");
    EXPECT_EQ(Label("LabelPS_IaM_pos")->text(), "5.001 A");
    EXPECT_EQ(Label("LabelPS_Ua_pos")->text(), " 230.0 +    0.0j");
    EXPECT_EQ(Label("LabelPS_Ia_pos")->text(), " 5.000 + -0.100j");
    // The negative sequence has no current, so its angle is 0.0 here too.
    EXPECT_EQ(Label("LabelPS_UIa_neg")->text(), "0.0 " + DegreeSign());
    EXPECT_TRUE(Form->SequenceComponentsValid);
    page->PageControl1->setCurrentIndex(2);
    // Grabbing renders the paint box, which runs its paint code once for the third tab.
    EXPECT_FALSE(page->PaintBoxes[2]->grab().isNull());
}

} // namespace
