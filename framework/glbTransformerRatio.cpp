/*
 * Divides primary by secondary and lets NaN carry a failed division onward, so that it surfaces
 * when a nonzero set point has to be scaled.
 */
#include "glbTransformerRatio.h"

#include "glbMain.h"

#include <cmath>
#include <limits>

namespace TransformerRatio {

double Of(double primary, double secondary)
{
    if (!std::isfinite(primary) || !std::isfinite(secondary) || secondary == 0)
        return std::numeric_limits<double>::quiet_NaN();
    return primary / secondary;
}

bool Known(double ratio)
{
    return std::isfinite(ratio);
}

double Required(double ratio, const char* name)
{
    // Zero and negative ratios need their own test, because Of returns them as ordinary finite
    // numbers that Known accepts.
    if (!Known(ratio) || ratio <= 0)
        throw ERatioError(QStringLiteral("cannot be scaled: no %1 ratio (its primary or secondary is 0)")
                              .arg(QLatin1String(name))
                              .toStdString());
    return ratio;
}

double ToSecondary(double value, double ratio, const char* name)
{
    if (value == 0)
        return 0;
    return value / Required(ratio, name);
}

} // namespace TransformerRatio
