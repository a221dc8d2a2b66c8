#pragma once

#include "glbSettingsField.h"

#include <QString>
#include <cstdint>

// The domain of an energy preset: a register pair counting 1/scale of the unit, as the family's
// energy pages read it back: signed 32-bit, or unsigned.
TFieldDomain EnergyPresetDomain(const QString& caption, double scale, bool signedPair);

// An energy preset as the energy pages of every family take it: the number typed with its unit
// after it ("100 kWh") times the scale of the register's Decimal domain, rounded halves to even
// and taken through the domain. A text that is no number is refused as "'...' is not a valid
// floating point value" (EConvertError, unnamed), a value beyond the register as not fitting it,
// named by the caption (ESettingsFieldError).
std::int64_t TakeEnergyPreset(const TFieldDomain& domain, const QString& text);
