#pragma once

#include <QPoint>
#include <QSize>
#include <QString>

class QPainter;

// Phasor drawing shared by the families' phase-angle pages: a line from the centre at an angle
// (degrees, counter-clockwise from the right, y growing downwards as on screen), a filled arrow head
// and a label placed beside the tip by the quadrant it points into.

// The length of (x, y), in extended precision.
long double PhasorMagnitude(long double x, long double y);
// The angle brought into [0, 360).
double NormalizeDegrees(double degrees);
// The tip of a phasor of `length` at `degrees` from `centre`, each offset rounded to a pixel.
QPoint PhasorTip(QPoint centre, double degrees, double length);
// Where a label of `textSize` goes next to a tip for a phasor at `degrees` (already normalised):
// above for 45..135, left for 135..225, below for 225..315, else right.
QPoint PhasorLabelPosition(QPoint tip, double degrees, QSize textSize);
// The filled triangle of a head of `length` with a half-angle of 15 degrees at `point`, pointing
// along `degrees` (away from it when `outward` is set).
void DrawArrowHead(QPainter& canvas, QPoint point, double degrees, double length, bool outward);
// One phasor in the pen's colour: line, head (at the centre when `noTip`), and the label when not empty.
void DrawPhasor(QPainter& canvas, QPoint centre, double degrees, double length, bool noTip, const QString& label);
