#pragma once

#include "frmChangePassword.h"

class TFormQuorvaRForm;

// The X-series change-password dialog: the shared dialog writing register 0x1000 alone and reading
// the General block back. The device stays at its address when the meter acknowledges the write.
class TFormQRChangePassword : public TFormChangePassword {
    Q_OBJECT

public:
    TFormQRChangePassword(QWidget* owner, TFormQuorvaRForm& form);

protected:
    void QueuePasswordWrite(std::uint16_t password) override;

private:
    TFormQuorvaRForm& Form;
};
