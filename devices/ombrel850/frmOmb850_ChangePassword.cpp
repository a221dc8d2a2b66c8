/*
 * Supplies the Ombrel 850 part of the change-password dialog: the new password is turned into
 * write requests and queued on the form.
 */
#include "frmOmb850_ChangePassword.h"

#include "frmOmbrel850Form.h"
#include "glbOmbrel850Writes.h"

TFormOmb850_ChangePassword::TFormOmb850_ChangePassword(QWidget* owner, TFormOmbrel850Form& form)
    : TFormChangePassword(owner, form)
    , Form(form)
{
    setObjectName(QStringLiteral("FormOmb850_ChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
}

void TFormOmb850_ChangePassword::QueuePasswordWrite(std::uint16_t password)
{
    Form.QueueRequests(Ombrel850PasswordRequests(password));
}
