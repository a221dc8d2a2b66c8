#pragma once

#include "glbMain.h"

#include <QString>

// PT and CT ratios: a transformer's primary over its secondary, the factor a meter's voltage,
// current and power registers are scaled by. One routine for the decoders (the ratios the pages
// show) and for the write builders, which scale a set point typed in primary units with the ratio
// the meter holds when the set point reaches it: the meter's own for one page, the one being sent
// for a Send All that sends the PT or CT too.
namespace TransformerRatio {

// A set point that no ratio can scale: its own reason ("cannot be scaled: no CT ratio ..."), which a
// builder passes on rather than calling the number invalid.
class ERatioError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// The ratio, or NaN when none can be computed (a secondary of 0, a value that is not a number).
double Of(double primary, double secondary);
// A ratio Of could compute.
bool Known(double ratio);
// The ratio a set point is scaled with: a ratio that is unknown, 0 or negative cannot scale one,
// and the set point is refused (ERatioError naming the ratio, "PT" or "CT"), never sent with
// another ratio.
double Required(double ratio, const char* name);
// A set point in primary units in the meter's secondary units: value / Required(ratio). Zero is zero
// under any ratio and needs none: a meter read with a PT or CT of 0 holds set points of 0, which go
// back as they came.
double ToSecondary(double value, double ratio, const char* name);

} // namespace TransformerRatio
