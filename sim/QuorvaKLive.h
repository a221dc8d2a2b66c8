#pragma once

#include <QVector>
#include <QtGlobal>

#include <array>
#include <utility>

class QDateTime;
struct TSimMeasurement;
class MeterSim;

// Writes a measurement into a simulated Quorva K's metering registers the way the meter keeps them:
// secondary values unless its reading flag asks for primary ones (PT and CT ratios from its General
// block), energies in the resolution it is set to, spectra and THD in hundredths of a percent.
void WriteQuorvaKLive(MeterSim& sim, int unit, const TSimMeasurement& m);

// The phase angles (0x42A0, 9 words) of a measurement.
void WriteQuorvaKPhaseAngles(MeterSim& sim, int unit, const TSimMeasurement& m);

// The max and min blocks (rows 0-12, rows 13-24) and whether they hold maxima.
extern const std::array<std::pair<std::array<int, 2>, bool>, 2> QuorvaKMaxMinBlocks;

// The energy totals and nets as the meter works them out from import and export.
void QuorvaKEnergyTotals(MeterSim& sim, int unit);

// The 36 floats of the real-time block for a measurement, at the unit's ratios.
QVector<float> QuorvaKRealTimeFloats(const MeterSim& sim, int unit, const TSimMeasurement& m);

// The tariff in force (0 Sharp .. 3 Normal) at `clock` by the unit's TOU calendar.
int QuorvaKTariff(const MeterSim& sim, int unit, const QDateTime& clock);
