/*
 * Queues the password write on the logic form and keeps the current device address as the pending
 * one, since this write does not change it.
 */
#include "frmFR6_Changepassword.h"

#include "frmFerix600Form.h"
#include "glbFerix600Writes.h"

TFormFR6_Changepassword::TFormFR6_Changepassword(TFormFerix600Form& form, QWidget* owner)
    : TFormChangePassword(owner, form)
    , Form(form)
{
    setObjectName(QStringLiteral("FormFR6_Changepassword"));
}

void TFormFR6_Changepassword::QueuePasswordWrite(std::uint16_t password)
{
    Form.CommandQueue += Ferix600PasswordRequests(password, Form.Group());
    Form.PendingDeviceAddress = Form.DeviceAddress;
}
