#include "glbEnergyPreset.h"

#include "glbMain.h"

#include <cmath>

TFieldDomain EnergyPresetDomain(const QString& caption, double scale, bool signedPair)
{
    return signedPair ? FieldDomain::Decimal(caption, scale, FieldDomain::SignedLongMin, FieldDomain::SignedLongMax)
                      : FieldDomain::Decimal(caption, scale, 0, FieldDomain::Long);
}

std::int64_t TakeEnergyPreset(const TFieldDomain& d, const QString& text)
{
    // A text that is no number is refused in the conversion's own words, as the preset dialog asked
    // for a number only; a number the register cannot hold is refused naming the value.
    const double scaled = std::nearbyint(ParseFloatWithUnit(text) * d.Scale);
    return SettingsField::TakeConverted(d, text, [&scaled, &d]() -> std::int64_t {
        // A value beyond any register stands one past the domain, which refuses it.
        if (!(scaled >= static_cast<double>(d.Min)))
            return d.Min - 1;
        if (!(scaled <= static_cast<double>(d.Max)))
            return d.Max + 1;
        return static_cast<std::int64_t>(scaled);
    });
}
