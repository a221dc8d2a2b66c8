/*
 * Turns the password handed over by the base dialog into requests that suit the meter's firmware
 * and queues them on the form.
 */
#include "frmQKChangepassword.h"

#include "frmQuorvaKForm.h"

TFormQKChangepassword::TFormQKChangepassword(QWidget* owner, TFormQuorvaKForm& form)
    : TFormChangePassword(owner, form)
    , Form(form)
{
    setObjectName(QStringLiteral("FormQKChangepassword"));
}

void TFormQKChangepassword::QueuePasswordWrite(std::uint16_t password)
{
    Form.QueueRequests(QuorvaKPasswordRequests(password, Form.FirmwareVersion));
}
