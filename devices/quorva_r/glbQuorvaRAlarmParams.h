#pragma once

#include <QString>

// The alarm parameter list of the X-series (indexes 0-246): what an alarm rule watches and what an
// alarm log record names. Captions without their unit for the log; with the unit suffix as the
// alarm settings lists show them.

namespace QuorvaR {

// The caption of a parameter ("Frequency", "21st Harmonic V B"); empty outside 0-246.
QString AlarmParameterName(int index);
// The caption followed by its unit suffix ("Frequency (Hz)", "Load Type (Integer)").
QString AlarmParameterItem(int index);

} // namespace QuorvaR
