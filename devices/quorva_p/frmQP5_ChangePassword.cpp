#include "frmQP5_ChangePassword.h"

#include "frmQuorvaP5Form.h"
#include "glbMain.h"

QStringList QuorvaPPasswordRequests(std::uint16_t password, const QString& firmware, int modelIndex)
{
    const QString value = WordHexFields(password);
    if (FirmwareFrom(firmware, "3.01"))
        return { QStringLiteral("01,10,10,00,00,01,02") + value, QStringLiteral("01,03,10,00,00,2D") };
    QString readBack;
    if (FirmwareFrom(firmware, "2.01") || modelIndex == 2)
        readBack = QStringLiteral("01,03,01,00,00,14");
    else if (modelIndex <= 1)
        readBack = QStringLiteral("01,03,01,00,00,0D");
    else
        readBack = QStringLiteral("01,03,01,00,00,13");
    return { QStringLiteral("01,10,01,00,00,01,02") + value, readBack };
}

TFormQP5_ChangePassword::TFormQP5_ChangePassword(QWidget* owner, TFormQuorvaP5Form& form)
    : TFormChangePassword(owner, form)
    , Form(form)
{
    setObjectName(QStringLiteral("FormQP5_ChangePassword"));
    setWindowTitle(QStringLiteral("Change Password"));
}

void TFormQP5_ChangePassword::QueuePasswordWrite(std::uint16_t password)
{
    Form.CommandQueue += QuorvaPPasswordRequests(password, Form.FirmwareVersion, Form.ModelIndex);
}
