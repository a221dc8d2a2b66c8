/*
 * Turns measured voltages and currents into phasor diagrams and label texts. Both diagrams scale
 * their values to pixels and degrees, then pass each phasor to DrawPhasor, which finds the tip,
 * draws line and head, and has TPaintedLabels::Place settle where the name goes. SequenceResult
 * feeds both the value labels and the sequence diagram, so the phi shown is the phi drawn. Colours
 * travel through the canvas's pen, so the pen must be set before each phasor. The paint box clears
 * its noted labels and sets the background before its painter runs.
 */
#include "PhasorDiagram.h"

#include "FormatSettings.h"
#include "glbMain.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

double Radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

QPoint Offset(QPoint from, double degrees, double length)
{
    const double a = Radians(degrees);
    // Sine is subtracted because y grows downwards: 10 long at 90 degrees from (50, 50) ends at
    // (50, 40).
    return { from.x() + static_cast<int>(std::lround(length * std::cos(a))),
        from.y() - static_cast<int>(std::lround(length * std::sin(a))) };
}

} // namespace

long double PhasorMagnitude(long double x, long double y)
{
    // The parameters are already long double, so squaring large register values cannot overflow an
    // int.
    return std::sqrt(x * x + y * y);
}

double NormalizeDegrees(double degrees)
{
    // NaN or infinity would otherwise pass through fmod as NaN and reach lround.
    if (!std::isfinite(degrees))
        return 0;
    double a = std::fmod(degrees, 360.0);
    // fmod keeps the sign of its input: -120 stays -120 and becomes 240 here.
    if (a < 0)
        a += 360.0;
    // A tiny negative angle plus 360 rounds to exactly 360, which is outside the range.
    return a >= 360.0 ? 0 : a;
}

QPoint PhasorTip(QPoint centre, double degrees, double length)
{
    return Offset(centre, NormalizeDegrees(degrees), length);
}

// Expects an angle in [0, 360): -90 would fall through to the right-hand case, while 270 goes
// below. The 3 keeps a gap in pixels between tip and text.
QPoint PhasorLabelPosition(QPoint tip, double a, QSize textSize)
{
    const int w = textSize.width();
    const int t = textSize.height();
    if (a >= 45 && a <= 135)
        return { tip.x() - w / 2, tip.y() - t - 3 };
    if (a > 135 && a < 225)
        return { tip.x() - w - 3, tip.y() - t / 2 };
    if (a >= 225 && a <= 315)
        return { tip.x() - w / 2, tip.y() + 3 };
    return { tip.x() + 3, tip.y() - t / 2 };
}

void DrawArrowHead(QPainter& canvas, QPoint point, double degrees, double length, bool outward)
{
    // The two rear corners lie in this direction from the point, 15 degrees to either side: back
    // along the line for a head at the tip, out along it for one at the centre.
    const double back = outward ? degrees : degrees + 180;
    const QPolygon head { point, Offset(point, NormalizeDegrees(back + 15), length),
        Offset(point, NormalizeDegrees(back - 15), length) };
    const QBrush before = canvas.brush();
    canvas.setBrush(canvas.pen().color());
    canvas.drawPolygon(head);
    canvas.setBrush(before);
}

void DrawPhasor(QPainter& canvas, QPoint centre, double degrees, double length, bool noTip, const QString& label)
{
    const double a = NormalizeDegrees(degrees);
    const QPoint tip = Offset(centre, a, length);
    canvas.drawLine(centre, tip);
    DrawArrowHead(canvas, noTip ? centre : tip, a, length > 10 ? 8 : 4, noTip);
    if (label.isEmpty())
        return;
    const QFontMetrics metrics(canvas.font());
    const QSize size(metrics.horizontalAdvance(label), metrics.height());
    // Place may shift the box away from labels noted earlier, so the text is drawn at the returned
    // rectangle, not the wanted one.
    const QRect at = TPaintedLabels::Place(canvas.device(), label, QRect(PhasorLabelPosition(tip, a, size), size));
    const QBrush before = canvas.brush();
    canvas.setBrush(Qt::NoBrush);
    canvas.drawText(at, Qt::AlignLeft | Qt::AlignTop, label);
    canvas.setBrush(before);
}

// ---- Diagrams ----

namespace {

const QColor Yellow(255, 255, 0);
const QColor Green(0, 255, 0);
const QColor Red(255, 0, 0);

// Halves to even, as the diagram's geometry is defined.
int Rnd(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

void Circle(QPainter& canvas, double c, double r)
{
    // Both corners belong to the QRect: c = 100 and r = 80 give corners at 20 and 180, 161 pixels
    // wide.
    canvas.drawEllipse(QRect(QPoint(Rnd(c - r), Rnd(c - r)), QPoint(Rnd(c + r), Rnd(c + r))));
}

void SetPen(QPainter& canvas, const QColor& colour, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(colour);
    pen.setWidth(width);
    pen.setStyle(style);
    canvas.setPen(pen);
}

double AngleOf(double re, double im, double magnitude)
{
    if (magnitude == 0)
        return 0;
    // Rounding can push the ratio just past 1, where acos gives NaN. acos covers only 0 to 180, so
    // the sign of `im` picks the half: (0, -5) gives 90, then 270.
    const double a = std::acos(std::clamp(re / magnitude, -1.0, 1.0)) * 180 / std::numbers::pi;
    return im < 0 ? 360 - a : a;
}

} // namespace

TDevicePaintBox::TDevicePaintBox(const QString& name, int size, QWidget* parent, Painter painter)
    : QWidget(parent)
    , Paint(std::move(painter))
{
    setObjectName(name);
    setFixedSize(size, size);
    setAutoFillBackground(true);
}

void TDevicePaintBox::paintEvent(QPaintEvent*)
{
    // Labels left from the last paint would count as occupied and push the same names aside.
    ClearPaintedLabels();
    QPainter canvas(this);
    // The diagrams take their brush from canvas.background().
    canvas.setBackground(palette().window());
    Paint(canvas, height());
}

TSequenceResult SequenceResult(const TSequencePhasor& v)
{
    TSequenceResult result;
    const double u = static_cast<double>(PhasorMagnitude(v.Ur, v.Ui));
    const double i = static_cast<double>(PhasorMagnitude(v.Ir, v.Ii));
    const double angleU = AngleOf(v.Ur, v.Ui, u);
    const double angleI = AngleOf(v.Ir, v.Ii, i);
    // Rounded to 0.1 degree before normalising, so 359.96 wraps to 0. Voltage (1200, 0) and
    // current (866, -500) differ by 330.0, giving phi 30.0; equal angles give 360, not 0.
    result.Phi = u == 0 || i == 0 ? 0 : 360 - NormalizeDegrees(std::nearbyint((angleI - angleU) * 10) / 10);
    result.Voltage = u / 10;
    result.Current = i / 1000;
    result.VoltageText = FormatFixed(result.Voltage, 1) + QStringLiteral(" V");
    result.CurrentText = FormatFixed(result.Current, 3) + QStringLiteral(" A");
    result.PhiText = FormatFixed(result.Phi, 1) + QLatin1Char(' ') + DegreeSign();
    return result;
}

void DrawPhaseAngleCircle(QPainter& canvas, int size, const QList<std::pair<QString, int>>& voltages,
    const std::array<std::int32_t, 3>& currents)
{
    const double c = size / 2.0;
    // For a size of 244 the radius is (122 - 2) / 1.2 = 100, leaving room outside the circle for
    // names.
    const double r = (size / 2.0 - 2) / 1.2;
    canvas.setBrush(Qt::NoBrush);
    SetPen(canvas, Qt::black, 1, Qt::DotLine);
    Circle(canvas, c, r);
    canvas.setBrush(canvas.background());
    const QPoint centre(Rnd(c), Rnd(c));
    const auto phasor = [&](const QColor& colour, int width, double tenths, const QString& caption) {
        SetPen(canvas, colour, width);
        DrawPhasor(canvas, centre, -tenths / 10.0, r, false, caption);
    };
    // Voltages go first: their names get first choice of place, and the thinner current lines stay
    // visible on top of them.
    for (const auto& [caption, tenths] : voltages)
        phasor(Qt::black, 2, tenths, caption);
    phasor(Yellow, 1, currents[0], QStringLiteral("I A"));
    phasor(Green, 1, currents[1], QStringLiteral("I B"));
    phasor(Red, 1, currents[2], QStringLiteral("I C"));
    SetPen(canvas, Qt::black, 1);
}

void DrawSequenceDiagram(QPainter& canvas, int size, double angleA, double offsetB, double offsetC,
    const TSequencePhasor& v, double ptSecondary, double ctSecondary)
{
    const TSequenceResult s = SequenceResult(v);
    const double u = static_cast<double>(PhasorMagnitude(v.Ur, v.Ui));
    const double i = static_cast<double>(PhasorMagnitude(v.Ir, v.Ii));
    const double c = size / 2.0;
    const double f = size / 2.0 - 1;
    // u is in 0.1 V, hence the 10. With size 242, f is 120; a secondary of 120 and u = 1200 give
    // 1200 / 1440 * 120 = 100, exactly the outer dotted circle. Larger values are not cut off and
    // may run past the edge.
    const double voltageLength = ptSecondary != 0 ? u / (1.2 * ptSecondary * 10) * f : u;
    const double currentLength = ctSecondary != 0 ? i / (1.2 * ctSecondary * 1000) * f : i;
    canvas.setBrush(Qt::NoBrush);
    SetPen(canvas, Qt::black, 1, Qt::DotLine);
    const double r = f / 1.2;
    for (double k : { 1.0, 0.8, 0.6, 0.4 })
        Circle(canvas, c, k * r);
    canvas.setBrush(canvas.background());
    const QPoint centre(Rnd(c), Rnd(c));
    SetPen(canvas, Qt::black, 2);
    DrawPhasor(canvas, centre, angleA, voltageLength, false, QStringLiteral("V A"));
    DrawPhasor(canvas, centre, -offsetB, voltageLength, false, QStringLiteral("V B"));
    DrawPhasor(canvas, centre, -offsetC, voltageLength, false, QStringLiteral("V C"));
    SetPen(canvas, Yellow, 1);
    // Phi counts clockwise and drawing angles counter-clockwise, hence the minus: with angleA 0
    // and phi 30, I A points to -30.
    DrawPhasor(canvas, centre, -(angleA + s.Phi), currentLength, false, QStringLiteral("I A"));
    SetPen(canvas, Green, 1);
    DrawPhasor(canvas, centre, -(offsetB + s.Phi), currentLength, false, QStringLiteral("I B"));
    SetPen(canvas, Red, 1);
    DrawPhasor(canvas, centre, -(offsetC + s.Phi), currentLength, false, QStringLiteral("I C"));
    SetPen(canvas, Qt::black, 1);
}

// ---- Parts of the phase-angle and sequence pages ----

const char* const SequenceSuffixes[3] = { "pos", "neg", "zero" };
// The index `s` also selects the offsets in DrawSequenceTab and the registers in SequencePhasorOf,
// so their order must stay the same.
const char* const SequenceTabCaptions[3] = { "Positive Sequence", "Negative Sequence", "Zero Sequence" };
const char* const SequencePaintBoxNames[3] = { "PaintBoxPos", "PaintBoxNeg", "PaintBoxZero" };

TSequencePhasor SequencePhasorOf(const std::array<std::int32_t, 12>& components, int s)
{
    const auto at = [&components](int k) { return static_cast<int>(components[static_cast<std::size_t>(k)]); };
    // For s = 1 this reads registers 2, 3, 8 and 9; `s` is not checked and must be 0 to 2.
    return { at(2 * s), at(2 * s + 1), at(6 + 2 * s), at(7 + 2 * s) };
}

QString PhasorText(int re, int im, double scale, int decimals)
{
    // Padding only widens: a text longer than six characters is kept whole and shifts what
    // follows.
    const auto field = [decimals](double v) { return FormatFixed(v, decimals).rightJustified(6); };
    return field(re / scale) + QStringLiteral(" + ") + field(im / scale) + QLatin1Char('j');
}

void ShowSequenceValues(QWidget& page, int s, const TSequencePhasor& v)
{
    const QString suffix = QString::fromLatin1(SequenceSuffixes[s]);
    const auto show = [&page, &suffix](const char* name, const QString& text) {
        // A label the page does not have is skipped.
        if (auto* label = page.findChild<QLabel*>(QLatin1String(name) + suffix))
            label->setText(text);
    };
    show("LabelPS_Ua_", PhasorText(v.Ur, v.Ui, 10, 1));
    show("LabelPS_Ia_", PhasorText(v.Ir, v.Ii, 1000, 3));
    const TSequenceResult r = SequenceResult(v);
    show("LabelPS_UaM_", r.VoltageText);
    show("LabelPS_IaM_", r.CurrentText);
    show("LabelPS_UIa_", r.PhiText);
}

void DrawSequenceTab(
    QPainter& canvas, int size, int s, const TSequencePhasor& v, double ptSecondary, double ctSecondary)
{
    // Offsets of V B and V C in each sequence.
    static const double OffsetsB[3] = { 120, 240, 0 };
    // Negative sequence swaps B and C; in zero sequence all three voltages coincide, and Place
    // separates their names.
    static const double OffsetsC[3] = { 240, 120, 0 };
    DrawSequenceDiagram(canvas, size, 0, OffsetsB[s], OffsetsC[s], v, ptSecondary, ctSecondary);
}
