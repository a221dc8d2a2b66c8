#pragma once

#include "frmChangePassword.h"

class TFormQuorvaKForm;

// The Quorva K change-password dialog, opened by the General settings pages on a network
// connection: writes register 1000 and reads the General block back (and block 1022 from
// firmware "A.01"). The write carries no address, so the device stays where it is.
class TFormQKChangepassword : public TFormChangePassword {
    Q_OBJECT

public:
    TFormQKChangepassword(QWidget* owner, TFormQuorvaKForm& form);

protected:
    void QueuePasswordWrite(std::uint16_t password) override;

private:
    TFormQuorvaKForm& Form;
};
