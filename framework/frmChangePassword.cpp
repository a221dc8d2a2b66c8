/*
 * Builds the change-password dialog and, on OK, runs its entries through a chain of tests in which
 * the first failure shows its message and the last branch queues the write. The password read from
 * the meter and the flag that it was accepted are held as references to the owner's variables, so
 * the comparison uses the value at the moment of the click and the flag is cleared at its source.
 * A subclass supplies the write itself.
 */
#include "frmChangePassword.h"

#include "Prompts.h"
#include "frmDeviceLogic.h"
#include "frmPassword.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes one masked entry of at most four characters. The length is limited here, but digits are
// not enforced, so ButtonOKClick has to reject letters.
QLineEdit* PasswordEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(4);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    edit->setToolTip(QStringLiteral("Range: 0000~9999"));
    return edit;
}

} // namespace

TFormChangePassword::TFormChangePassword(QWidget* owner, TFormDeviceLogic& device)
    : TFormChangePassword(owner, device.DevicePassword, device.PasswordAccepted)
{
}

// Both arguments are kept by reference: the string and the flag must outlive the dialog, and a
// temporary string would leave DevicePassword dangling.
TFormChangePassword::TFormChangePassword(QWidget* owner, const QString& devicePassword, bool& passwordAccepted)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , DevicePassword(devicePassword)
    , PasswordAccepted(passwordAccepted)
{
    setObjectName(QStringLiteral("FormChangepassword"));
    setWindowTitle(tr("Change password"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        font.setFamily(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    setFont(font);

    EditOldPassword = PasswordEdit(QStringLiteral("EditOldPassword"), this);
    EditNewPassword = PasswordEdit(QStringLiteral("EditNewPassword"), this);
    EditRepeatPassword = PasswordEdit(QStringLiteral("EditRepeatPassword"), this);
    auto* grid = new QGridLayout;
    int row = 0;
    for (auto [caption, edit] :
        { std::pair { tr("Old password: "), EditOldPassword }, std::pair { tr("New password: "), EditNewPassword },
            std::pair { tr("Confirm new password:"), EditRepeatPassword } }) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row++, 1);
    }

    ButtonOK = new QPushButton(tr("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormChangePassword::ButtonOKClick);
    ButtonCancel = new QPushButton(tr("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setAutoDefault(false);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Taken after the layout is filled, so larger text can enlarge the window, while 257 by 171
    // remains its least size.
    setFixedSize(layout->sizeHint().expandedTo(QSize(257, 171)));
    EditOldPassword->setFocus();
}

void TFormChangePassword::ButtonOKClick()
{
    const auto tell = [](PromptIcon icon, const QString& caption, const QString& text) {
        Prompts::Message(icon, caption, text, PromptButtons::Ok);
    };
    bool ok = false;
    // Base 10 keeps leading zeros harmless: "0042" becomes 42. Empty text or letters leave ok
    // false, and "-5" converts but fails the range test below. Two empty new entries match each
    // other and are stopped there too.
    const int password = EditNewPassword->text().toInt(&ok, 10);
    if (DevicePassword.isEmpty()) {
        // Nothing read from the meter to compare with: an empty old password must not pass.
        tell(PromptIcon::Prompt, tr("Prompt"), TFormPassword::SPasswordNotRead());
    } else if (EditOldPassword->text() != DevicePassword) {
        // Compared as text, so "12" does not match a stored "0012".
        tell(PromptIcon::Confirm, tr("Confirm"), tr("Old password is incorrect"));
    } else if (EditNewPassword->text() != EditRepeatPassword->text()) {
        tell(PromptIcon::Confirm, tr("Confirm"), tr("The new password entered twice is inconsistent"));
    } else if (!ok || password < 0 || password > 9999) {
        tell(PromptIcon::Error, tr("Error"),
            tr("'%1' is not a valid password. Range: 0000~9999").arg(EditNewPassword->text()));
    } else {
        // The tests above leave 0 to 9999, which fits 16 bits without loss.
        QueuePasswordWrite(static_cast<std::uint16_t>(password));
        // The next write on this connection asks for the new password.
        PasswordAccepted = false;
    }
    accept();
}
