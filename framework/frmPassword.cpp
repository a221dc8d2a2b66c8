/*
 * Decides whether a write to a device may go ahead, asking for the password where needed.
 * PassDevicePasswordGate shows TFormPassword modally and compares the entry with the password the
 * caller passes in. Its result speaks for the present write, while `accepted`, which the caller
 * keeps between calls, spares later writes the prompt.
 */
#include "frmPassword.h"

#include "MainWindowLink.h"
#include "Prompts.h"
#include "cstMain.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormPassword::TFormPassword(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("FormPassword"));
    setWindowTitle(tr("Password"));

    Label1 = new QLabel(tr("Input device password:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));

    EditPasswordInput = new QLineEdit(this);
    EditPasswordInput->setObjectName(QStringLiteral("EditPasswordInput"));
    EditPasswordInput->setToolTip(tr("Range: 0000~9999"));
    EditPasswordInput->setMaxLength(4);
    EditPasswordInput->setEchoMode(QLineEdit::Password);
    // Typed characters show as "*" whatever the style's own mask character.
    EditPasswordInput->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    Label1->setBuddy(EditPasswordInput);

    ButtonOK = new QPushButton(tr("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    ButtonCancel = new QPushButton(tr("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    // Push buttons in a dialog are auto-default: without this, Cancel would become the default
    // button on getting the focus, and Enter would press it.
    ButtonCancel->setAutoDefault(false);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(EditPasswordInput);
    layout->addLayout(buttons);

    // 257 x 101 as designed, larger only when the font needs it.
    setFixedSize(layout->sizeHint().expandedTo(QSize(257, 101)));
    EditPasswordInput->setFocus();
}

// The text exactly as typed, neither trimmed nor turned into a number. It can still be read after
// the dialog has closed, as long as the object lives.
QString TFormPassword::Password() const
{
    return EditPasswordInput->text();
}

QString TFormPassword::SPasswordNotRead()
{
    return tr("The device password has not been read from the device yet. Can't send the parameters to the "
              "device! Please try again when the device settings have been read.");
}

bool PassDevicePasswordGate(QWidget* owner, bool network, const QString& devicePassword, bool& accepted,
    const QString& wrongCaption, const QString& wrongText)
{
    // Leaves before `accepted` is touched, so an earlier match stays remembered.
    if (!network)
        return true;
    bool result = true;
    // After a remembered match the whole prompt is skipped and the result stays true.
    if (!accepted) {
        if (devicePassword.isEmpty()) {
            // Nothing read from the meter to compare with: an empty entry must not open the way.
            Prompts::Message(PromptIcon::Prompt, QCoreApplication::translate("cstMain", cstMain::SCaptionPrompt),
                TFormPassword::SPasswordNotRead());
            result = false;
        } else {
            TFormPassword prompt(owner);
            if (Prompts::ShowModal(prompt) != QDialog::Accepted) {
                result = false;
            } else if (prompt.Password() == devicePassword) {
                // The comparison is between texts, so leading zeros count: "12" does not match
                // "0012".
                accepted = true;
            } else {
                Prompts::Message(PromptIcon::Prompt, wrongCaption, wrongText);
                result = false;
            }
        }
    }
    // Comes after the decision, so clearing `accepted` affects only the next call: a correct entry
    // with PasswordAlways() on returns true for this write and leaves `accepted` false. With no
    // main window to ask, the gate behaves as if the option were on.
    const TMainWindowLink* main = TMainWindowLink::Current();
    if (!main || main->PasswordAlways())
        accepted = false;
    return result;
}
