/*
 * Supplies the Quorva K's object names, button names and message text to the shared holiday-code
 * dialog, whose constructor receives them with the page and the rule rows.
 */
#include "frmQKT_TOUHolidayCodeDefination.h"

namespace {

const THolidayCodeDialogStyle QuorvaKStyle { .ObjectName = "TFormQKT_TOUHolidayCodeDefination",
    .GenerateButtonName = "ButtonSetTOUHolidayCodeDefSettings",
    .PageUpdateButtonName = "ButtonSetTOUHolidaySetting",
    .FullYearsText = "In %s, the extra holiday schedules is invalid",
    .SaveLoadFirst = false };

} // namespace

TFormQKT_TOUHolidayCodeDefination::TFormQKT_TOUHolidayCodeDefination(QWidget& page, THolidayCodeRows& rows)
    : TFormTOUHolidayCodeDefination(page, rows, QuorvaKStyle)
{
}
