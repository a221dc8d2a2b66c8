#include "glbValueText.h"

#include "FormatSettings.h"

#include <cmath>

QString FiniteFixed(double v, int decimals)
{
    return std::isfinite(v) ? FormatFixed(v, decimals) : QString();
}

int DecimalsByMagnitude(double v, std::initializer_list<double> limits, int most)
{
    const double m = std::fabs(v);
    int decimals = most;
    for (double limit : limits) {
        if (m < limit)
            return decimals;
        --decimals;
    }
    return decimals;
}

QString WithUnit(const QString& number, const char* unit)
{
    return number.isEmpty() ? number : number + QLatin1String(unit);
}
