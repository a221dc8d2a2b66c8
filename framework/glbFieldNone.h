#pragma once

#include "glbSettingsField.h"

#include <QString>

// What a meter reports as "none" goes back as it came: domains that also take the meter's word for
// nothing set, which a read-back sent again, or a settings file the program wrote, carries.
namespace FieldDomain {

// A range that leaves out 0, on a register the meter holds at 0 until it is set: the page and the
// file show that 0 as an empty value (FieldNone::Text), which goes back as 0; 0 typed is refused.
inline TFieldDomain OrNotSet(TFieldDomain domain)
{
    domain.NotSet = true;
    return domain;
}

} // namespace FieldDomain

namespace FieldNone {

// The text of a register of an OrNotSet field: empty for the meter's 0.
inline QString Text(std::int64_t value)
{
    return value == 0 ? QString() : QString::number(value);
}
// The same for a field shown otherwise than as the register's number (tenths, steps).
inline QString Text(std::int64_t value, const QString& shown)
{
    return value == 0 ? QString() : shown;
}

} // namespace FieldNone
