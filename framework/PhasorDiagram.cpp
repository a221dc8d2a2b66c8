#include "PhasorDiagram.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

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
    return { from.x() + static_cast<int>(std::lround(length * std::cos(a))),
        from.y() - static_cast<int>(std::lround(length * std::sin(a))) };
}

} // namespace

long double PhasorMagnitude(long double x, long double y)
{
    return std::sqrt(x * x + y * y);
}

double NormalizeDegrees(double degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    double a = std::fmod(degrees, 360.0);
    if (a < 0)
        a += 360.0;
    return a >= 360.0 ? 0 : a;
}

QPoint PhasorTip(QPoint centre, double degrees, double length)
{
    return Offset(centre, NormalizeDegrees(degrees), length);
}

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
    const QPoint at = PhasorLabelPosition(tip, a, size);
    const QBrush before = canvas.brush();
    canvas.setBrush(Qt::NoBrush);
    canvas.drawText(QRect(at, size), Qt::AlignLeft | Qt::AlignTop, label);
    canvas.setBrush(before);
}
