/*
 * Turns measured values into display text, with an empty string standing for no value: FiniteFixed
 * yields it and WithUnit passes it on, so no unit stands alone.
 */
#include "glbValueText.h"

#include "FormatSettings.h"

#include <cmath>
#include <cstdint>
#include <limits>

QString FiniteFixed(double v, int decimals)
{
    return std::isfinite(v) ? FormatFixed(v, decimals) : QString();
}

int DecimalsByMagnitude(double v, std::initializer_list<double> limits, int most)
{
    // With limits 10 and 100 and most 3, 5 gives 3, 50 gives 2 and 100 gives 1; the limits must
    // ascend.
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

QString LoadTypeCharacter(double v)
{
    if (!std::isfinite(v))
        return {};
    const double rounded = std::nearbyint(v);
    // Tested while still a double, since casting an out-of-range value is undefined.
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return {};
    const auto code = static_cast<std::int32_t>(rounded) & 0xFF;
    if (code < 0x20 || (code >= 0x7F && code < 0xA0))
        return {};
    return QString(QChar::fromLatin1(static_cast<char>(code)));
}
