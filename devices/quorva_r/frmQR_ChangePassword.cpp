/*
 * Backs the shared password dialog with the device form's password state and puts the resulting
 * write on that form's command queue.
 */
#include "frmQR_ChangePassword.h"

#include "frmQuorvaRForm.h"
#include "glbQuorvaRWrites.h"

TFormQRChangePassword::TFormQRChangePassword(QWidget* owner, TFormQuorvaRForm& form)
    : TFormChangePassword(owner, form.DevicePassword, form.PasswordAccepted)
    , Form(form)
{
    setObjectName(QStringLiteral("FormQRChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
}

void TFormQRChangePassword::QueuePasswordWrite(std::uint16_t password)
{
    Form.CommandQueue += QuorvaR::PasswordRequests(password);
    // The password write leaves the meter's address unchanged.
    Form.PendingDeviceAddress = Form.DeviceAddress;
}
