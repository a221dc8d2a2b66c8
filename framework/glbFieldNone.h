#pragma once

#include "glbSettingsField.h"

// What a meter reports as "none" goes back as it came: domains that also take the meter's word for
// nothing set, which a read-back sent again, or a settings file the program wrote, carries.
namespace FieldDomain {

// A list the register holds from 1 (a month, a condition, an input, a curve): -1, the meter's 0
// with nothing chosen, is taken and goes back as 0.
inline TFieldDomain ListFromOne(const QString& caption, int items)
{
    return Whole(caption, -1, items - 1);
}

} // namespace FieldDomain
