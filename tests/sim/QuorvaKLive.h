#pragma once

struct TSimMeasurement;
class MeterSim;

// Writes a measurement into a simulated Quorva K's metering registers the way the meter keeps them:
// secondary values unless its reading flag asks for primary ones (PT and CT ratios from its General
// block), energies in the resolution it is set to, spectra and THD in hundredths of a percent.
void WriteQuorvaKLive(MeterSim& sim, int unit, const TSimMeasurement& m);
