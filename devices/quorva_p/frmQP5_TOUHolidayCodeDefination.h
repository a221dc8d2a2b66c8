#pragma once

#include "frmTOUHolidayCodeDefination.h"

// The Quorva-P5's holiday-code definition dialog: the framework's dialog under the family's names.
class TFormQP5_TOUHolidayCodeDefination : public TFormTOUHolidayCodeDefination {
    Q_OBJECT

public:
    TFormQP5_TOUHolidayCodeDefination(QWidget& page, THolidayCodeRows& rows);
};
