/*
 * Adds the requests for a new meter password to the logic form's command queue, built for the
 * firmware version and model index the form holds then.
 */
#include "frmQP5_ChangePassword.h"

#include "frmQuorvaP5Form.h"
#include "glbQuorvaPWrites.h"

TFormQP5_ChangePassword::TFormQP5_ChangePassword(QWidget* owner, TFormQuorvaP5Form& form)
    : TFormChangePassword(owner, form)
    , Form(form)
{
    setObjectName(QStringLiteral("FormQP5_ChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
}

void TFormQP5_ChangePassword::QueuePasswordWrite(std::uint16_t password)
{
    Form.CommandQueue += QuorvaP::PasswordRequests(password, Form.FirmwareVersion, Form.ModelIndex);
}
