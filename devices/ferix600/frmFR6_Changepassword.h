#pragma once

#include "frmChangePassword.h"

#include <cstdint>

class QWidget;
class TFormFerix600Form;

// The DC meter's change-password dialog (General pages, network connection): writes register 0x0100
// alone and reads the General block back; the write carries no address, so the device stays put.
class TFormFR6_Changepassword : public TFormChangePassword {
    Q_OBJECT

public:
    TFormFR6_Changepassword(TFormFerix600Form& form, QWidget* owner);

protected:
    void QueuePasswordWrite(std::uint16_t password) override;

private:
    TFormFerix600Form& Form;
};
