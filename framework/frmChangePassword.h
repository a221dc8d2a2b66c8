#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QPushButton;
class TFormDeviceLogic;

// The change-password dialog of a meter reached over a network connection: the old password,
// the new one and the new one again. OK checks the old one against the password last read from
// the meter and the two new entries against each other, then has the family queue the write
// (QueuePasswordWrite) and makes the next write ask for the password again. OK closes the
// dialog in every case, after its message if one was shown; Cancel closes it without effect.
// Families derive from it and name the register and the blocks read back.
class TFormChangePassword : public QDialog {
    Q_OBJECT

public:
    TFormChangePassword(QWidget* owner, TFormDeviceLogic& device);
    // A family with a logic class of its own: its password as read and the flag of its gate.
    TFormChangePassword(QWidget* owner, const QString& devicePassword, bool& passwordAccepted);

    void ButtonOKClick();

    QLineEdit* EditOldPassword = nullptr;
    QLineEdit* EditNewPassword = nullptr;
    QLineEdit* EditRepeatPassword = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    // Appends the write of the new password (0-9999) and its read-backs to the command queue.
    virtual void QueuePasswordWrite(std::uint16_t password) = 0;

private:
    const QString& DevicePassword;
    bool& PasswordAccepted;
};
