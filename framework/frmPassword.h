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
