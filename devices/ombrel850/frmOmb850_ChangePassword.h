#pragma once

#include "frmChangePassword.h"

#include <QStringList>

class TFormOmbrel850Form;

// The Ombrel 850 change-password dialog, opened by the General page on a network connection. The
// write is one register apart from the address, so it never moves the device, and a General write
// still waiting for its acknowledgement keeps the address it carries.
class TFormOmb850_ChangePassword : public TFormChangePassword {
    Q_OBJECT

public:
    TFormOmb850_ChangePassword(QWidget* owner, TFormOmbrel850Form& form);

protected:
    void QueuePasswordWrite(std::uint16_t password) override;

private:
    TFormOmbrel850Form& Form;
};
