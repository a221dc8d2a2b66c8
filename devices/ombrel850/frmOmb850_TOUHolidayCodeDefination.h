#pragma once

#include "frmTOUHolidayCodeDefination.h"

// The Ombrel 850's holiday-code definition dialog: the framework's dialog under the family's
// names, opened by the ten-year holiday page over the logic form's HolidayCodes.
class TFormOmb850_TOUHolidayCodeDefination : public TFormTOUHolidayCodeDefination {
    Q_OBJECT

public:
    TFormOmb850_TOUHolidayCodeDefination(QWidget& page, THolidayCodeRows& rows);
};
