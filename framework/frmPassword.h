#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The device password prompt shown by the password gate before a write to a meter on a network
// connection. Its owner is the device's logic form; it opens centred on the main window.
class TFormPassword : public QDialog {
    Q_OBJECT

public:
    explicit TFormPassword(QWidget* owner);

    // The typed password.
    QString Password() const;

    // Why a write is refused while the meter's password has not been read yet.
    static QString SPasswordNotRead();

    QLabel* Label1 = nullptr;
    QLineEdit* EditPasswordInput = nullptr;
    QPushButton* ButtonOK = nullptr;
    QPushButton* ButtonCancel = nullptr;
};

// The device password gate before a write: off a network connection it passes; on one the typed
// password must match `devicePassword`, the one read from the meter (nothing read: refused). A
// match is remembered in `accepted` until the connection restarts, unless the option asks before
// every write. A mismatch is told with `wrongCaption` and `wrongText`.
bool PassDevicePasswordGate(QWidget* owner, bool network, const QString& devicePassword, bool& accepted,
    const QString& wrongCaption, const QString& wrongText);
