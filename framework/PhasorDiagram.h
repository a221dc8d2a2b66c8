#pragma once

#include "PaintedLabels.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

class QPainter;

// Phasor drawing shared by the families' phase-angle pages: a line from the centre at an angle
// (degrees, counter-clockwise from the right, y growing downwards as on screen), a filled arrow head
// and a label placed beside the tip by the quadrant it points into, kept inside what is drawn on and,
// on a widget that notes its labels, clear of the labels drawn before it.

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

// ---- Diagrams of the phase-angle and sequence pages ----

// A square drawing area; its painter draws the latest values on every repaint.
class TDevicePaintBox : public QWidget, public TPaintedLabels {
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter& canvas, int size)>;
    TDevicePaintBox(const QString& name, int size, QWidget* parent, Painter painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Painter Paint;
};

// Phase A of one symmetrical sequence: voltage (0.1 V) and current (0.001 A), real and imaginary parts.
struct TSequencePhasor {
    int Ur = 0, Ui = 0, Ir = 0, Ii = 0;
};

// What a sequence tab shows: |U| in volts, |I| in amperes and phi, the angle from V A to I A
// (clockwise, 0 when either is 0), and their texts.
struct TSequenceResult {
    double Voltage = 0;
    double Current = 0;
    double Phi = 0;
    QString VoltageText; // "%.1f V"
    QString CurrentText; // "%.3f A"
    QString PhiText; // "%.1f" and the degree sign
};
TSequenceResult SequenceResult(const TSequencePhasor& v);

// A sequence diagram in a square paint box of `size` pixels: V A at `angleA`, V B and V C at minus
// their offsets, the currents turned by phi; lengths scaled so that 120 % of the rated secondary
// reaches the box's edge (the magnitude itself when the secondary is 0).
void DrawSequenceDiagram(QPainter& canvas, int size, double angleA, double offsetB, double offsetC,
    const TSequencePhasor& v, double ptSecondary, double ctSecondary);

// The phase angle diagram of a square paint box of `size` pixels: the dotted circle, the voltages
// (the first at 0, the others at minus their angles in 0.1 degree) and the currents I A, I B, I C
// in yellow, green and red, all of one length.
void DrawPhaseAngleCircle(QPainter& canvas, int size, const QList<std::pair<QString, int>>& voltages,
    const std::array<std::int32_t, 3>& currents);

// ---- Parts of the phase-angle and sequence pages ----

// The symmetrical sequences, positive, negative and zero: the suffix of their value labels, their
// tab captions and the names of their paint boxes.
extern const char* const SequenceSuffixes[3];
extern const char* const SequenceTabCaptions[3];
extern const char* const SequencePaintBoxNames[3];
// Phase A of sequence `s` (0-2) in the 12 component registers: the voltage's real and imaginary
// parts of the three sequences, then the current's.
TSequencePhasor SequencePhasorOf(const std::array<std::int32_t, 12>& components, int s);
// "re + imj", each part right-aligned in six characters; a negative imaginary part keeps " + ".
QString PhasorText(int re, int im, double scale, int decimals);
// Shows sequence `s` on the labels of its tab ("LabelPS_Ua_" ... "LabelPS_UIa_" and its suffix):
// the magnitudes and phi belong to the values, so a tab not shown since the reply shows them too.
void ShowSequenceValues(QWidget& page, int s, const TSequencePhasor& v);
// The diagram of sequence `s`'s tab: V A at 0, V B and V C at the sequence's offsets.
void DrawSequenceTab(
    QPainter& canvas, int size, int s, const TSequencePhasor& v, double ptSecondary, double ctSecondary);
