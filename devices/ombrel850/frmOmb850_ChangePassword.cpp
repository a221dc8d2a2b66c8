#include "frmOmb850_ChangePassword.h"

#include "frmOmbrel850Form.h"
#include "glbMain.h"

QStringList Ombrel850PasswordRequests(std::uint16_t password)
{
    return { QStringLiteral("01,10,08,05,00,01,02") + WordHexFields(password), QStringLiteral("01,03,08,00,00,0F") };
}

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
