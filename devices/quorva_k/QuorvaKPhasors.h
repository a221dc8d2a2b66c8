#pragma once

#include "PhasorDiagram.h"

#include <QString>
#include <array>
#include <cstdint>

class QPainter;

// The Quorva K's phasor diagrams, drawn with the shared phasor routine (framework/PhasorDiagram):
// the phase angles against the reference voltage, and the ideal voltage set of one symmetrical
// sequence with its currents turned by the measured angle between V A and I A.

// Degrees in [0, 360).
inline double NormalizeAngle(double degrees)
{
    return NormalizeDegrees(degrees);
}

// One sequence of V A (0.1 V) and I A (0.001 A), real and imaginary parts.
struct TQKSequenceValues {
    int Ur = 0, Ui = 0, Ir = 0, Ii = 0;
};

// What a sequence tab shows: |U| in volts, |I| in amperes and phi, the angle from V A to I A
// (clockwise, 0 when either is 0), and their texts.
struct TQKSequenceResult {
    double Voltage = 0;
    double Current = 0;
    double Phi = 0;
    QString VoltageText; // "%.1f V"
    QString CurrentText; // "%.3f A"
    QString PhiText; // "%.1f" and the degree sign
};
TQKSequenceResult QuorvaKSequenceResult(const TQKSequenceValues& v);

// The phase angle diagram of a square paint box of `size` pixels: registers a0..a8 of block 42A0.
void DrawPhaseAngleDiagram(
    QPainter& canvas, int size, const std::array<std::int32_t, 9>& angles, bool lineToLine, bool from301);

// A sequence diagram in a square paint box of `size` pixels: V A at `angleA`, V B and V C at minus
// their offsets, the currents turned by phi; lengths scaled so that 120 % of the rated secondary
// reaches the box's edge (the magnitude itself when the secondary is 0).
void DrawSequenceDiagram(QPainter& canvas, int size, double angleA, double offsetB, double offsetC,
    const TQKSequenceValues& v, double ptSecondary, double ctSecondary);
