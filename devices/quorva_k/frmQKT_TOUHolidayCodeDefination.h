#pragma once

#include "frmTOUHolidayCodeDefination.h"

// The Quorva K's holiday-code definition dialog: the framework's dialog under the family's names.
class TFormQKT_TOUHolidayCodeDefination : public TFormTOUHolidayCodeDefination {
    Q_OBJECT

public:
    TFormQKT_TOUHolidayCodeDefination(QWidget& page, THolidayCodeRows& rows);
};
