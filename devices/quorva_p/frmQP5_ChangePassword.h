#pragma once

#include "frmChangePassword.h"

#include <QStringList>

class TFormQuorvaP5Form;

// The Quorva-P change-password dialog, opened by the General settings pages on a network
// connection. The write is one register, which the logic form's acknowledgement tells from a
// General write: it never moves the device to another address.
class TFormQP5_ChangePassword : public TFormChangePassword {
    Q_OBJECT

public:
    TFormQP5_ChangePassword(QWidget* owner, TFormQuorvaP5Form& form);

protected:
    void QueuePasswordWrite(std::uint16_t password) override;

private:
    TFormQuorvaP5Form& Form;
};
