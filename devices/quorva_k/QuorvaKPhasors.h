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
// One sequence of V A (0.1 V) and I A (0.001 A), and what its tab shows: the framework's.
using TQKSequenceValues = TSequencePhasor;
using TQKSequenceResult = TSequenceResult;
inline TQKSequenceResult QuorvaKSequenceResult(const TQKSequenceValues& v)
{
    return SequenceResult(v);
}

// The phase angle diagram of a square paint box of `size` pixels: registers a0..a8 of block 42A0.
void DrawPhaseAngleDiagram(
    QPainter& canvas, int size, const std::array<std::int32_t, 9>& angles, bool lineToLine, bool from301);
