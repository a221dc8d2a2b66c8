/*
 * Supplies the shared holiday-code dialog with this family's object name, button names and texts;
 * the behaviour comes from the base class, which works on the caller's page and rows.
 */
#include "frmOmb850_TOUHolidayCodeDefination.h"

#include "cstOmbrel850Tou.h"

namespace {

const THolidayCodeDialogStyle Ombrel850Style { .ObjectName = cstOmbrel850::HolidayCodeDialogName,
    .GenerateButtonName = "ButtonUpdateDevice",
    .PageUpdateButtonName = "ButtonUpdateDevice",
    .FullYearsText = cstOmbrel850::HolidayFullYearsText,
    .SaveLoadFirst = false };

} // namespace

TFormOmb850_TOUHolidayCodeDefination::TFormOmb850_TOUHolidayCodeDefination(QWidget& page, THolidayCodeRows& rows)
    : TFormTOUHolidayCodeDefination(page, rows, Ombrel850Style)
{
}
