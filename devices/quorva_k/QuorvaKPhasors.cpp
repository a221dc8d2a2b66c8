#include "QuorvaKPhasors.h"

#include "FormatSettings.h"
#include "glbMain.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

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
    const double a = std::acos(std::clamp(re / magnitude, -1.0, 1.0)) * 180 / std::numbers::pi;
    return im < 0 ? 360 - a : a;
}

} // namespace

TQKSequenceResult QuorvaKSequenceResult(const TQKSequenceValues& v)
{
    TQKSequenceResult result;
    const double u = static_cast<double>(PhasorMagnitude(v.Ur, v.Ui));
    const double i = static_cast<double>(PhasorMagnitude(v.Ir, v.Ii));
    const double angleU = AngleOf(v.Ur, v.Ui, u);
    const double angleI = AngleOf(v.Ir, v.Ii, i);
    result.Phi = u == 0 || i == 0 ? 0 : 360 - NormalizeAngle(std::nearbyint((angleI - angleU) * 10) / 10);
    result.Voltage = u / 10;
    result.Current = i / 1000;
    result.VoltageText = FormatFixed(result.Voltage, 1) + QStringLiteral(" V");
    result.CurrentText = FormatFixed(result.Current, 3) + QStringLiteral(" A");
    result.PhiText = FormatFixed(result.Phi, 1) + QLatin1Char(' ') + DegreeSign();
    return result;
}

void DrawPhaseAngleDiagram(
    QPainter& canvas, int size, const std::array<std::int32_t, 9>& a, bool lineToLine, bool from301)
{
    const double c = size / 2.0;
    const double r = (size / 2.0 - 2) / 1.2;
    canvas.setBrush(Qt::NoBrush);
    SetPen(canvas, Qt::black, 1, Qt::DotLine);
    Circle(canvas, c, r);
    canvas.setBrush(canvas.background());
    const QPoint centre(Rnd(c), Rnd(c));
    const auto phasor = [&](const QColor& colour, int width, double tenths, const char* caption) {
        SetPen(canvas, colour, width);
        DrawPhasor(canvas, centre, -tenths / 10.0, r, false, QString::fromLatin1(caption));
    };
    if (!lineToLine) {
        phasor(Qt::black, 2, 0, "V A");
        phasor(Qt::black, 2, a[0], "V B");
        phasor(Qt::black, 2, a[1], "V C");
    } else {
        phasor(Qt::black, 2, 0, "V AB");
        phasor(Qt::black, 2, from301 ? a[0] : a[5], "V BC");
        if (from301)
            phasor(Qt::black, 2, a[1], "V CA");
    }
    const int first = lineToLine && !from301 ? 6 : 2;
    phasor(Yellow, 1, a[first], "I A");
    phasor(Green, 1, a[first + 1], "I B");
    phasor(Red, 1, a[first + 2], "I C");
    SetPen(canvas, Qt::black, 1);
}

void DrawSequenceDiagram(QPainter& canvas, int size, double angleA, double offsetB, double offsetC,
    const TQKSequenceValues& v, double ptSecondary, double ctSecondary)
{
    const TQKSequenceResult s = QuorvaKSequenceResult(v);
    const double u = static_cast<double>(PhasorMagnitude(v.Ur, v.Ui));
    const double i = static_cast<double>(PhasorMagnitude(v.Ir, v.Ii));
    const double c = size / 2.0;
    const double f = size / 2.0 - 1;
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
    DrawPhasor(canvas, centre, -(angleA + s.Phi), currentLength, false, QStringLiteral("I A"));
    SetPen(canvas, Green, 1);
    DrawPhasor(canvas, centre, -(offsetB + s.Phi), currentLength, false, QStringLiteral("I B"));
    SetPen(canvas, Red, 1);
    DrawPhasor(canvas, centre, -(offsetC + s.Phi), currentLength, false, QStringLiteral("I C"));
    SetPen(canvas, Qt::black, 1);
}
