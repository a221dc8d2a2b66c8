/*
 * Gives the shared holiday-code dialog this family's object names, full-years text and a layout
 * flag, and passes the page and rule rows on to the base class.
 */
#include "frmQP5_TOUHolidayCodeDefination.h"

#include "cstQuorvaP.h"

namespace {

const THolidayCodeDialogStyle QuorvaPStyle { .ObjectName = "TFormQP5_TOUHolidayCodeDefination",
    .GenerateButtonName = "ButtonSetTOUHolidayCodeDefSettings",
    .PageUpdateButtonName = "ButtonSetTOUHolidaySetting",
    .FullYearsText = cstQuorvaP::HolidayFullYears,
    .SaveLoadFirst = true };

} // namespace

TFormQP5_TOUHolidayCodeDefination::TFormQP5_TOUHolidayCodeDefination(QWidget& page, THolidayCodeRows& rows)
    : TFormTOUHolidayCodeDefination(page, rows, QuorvaPStyle)
{
}
