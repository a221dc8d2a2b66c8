#include "frmFR6_Changepassword.h"

#include "frmFerix600Form.h"
#include "glbMain.h"

TFormFR6_Changepassword::TFormFR6_Changepassword(TFormFerix600Form& form, QWidget* owner)
    : TFormChangePassword(owner, form)
    , Form(form)
{
    setObjectName(QStringLiteral("FormFR6_Changepassword"));
}

void TFormFR6_Changepassword::QueuePasswordWrite(std::uint16_t password)
{
    Form.CommandQueue += QStringLiteral("01,10,01,00,00,01,02") + WordHexFields(password);
    Form.CommandQueue += Form.Group() == 1 ? QStringLiteral("01,03,01,00,00,22") : QStringLiteral("01,03,01,00,00,15");
    Form.PendingDeviceAddress = Form.DeviceAddress;
}
