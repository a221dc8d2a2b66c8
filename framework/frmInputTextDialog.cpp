/*
 * Runs a modal one-line prompt whose controls are placed by hand, each from the bottom edge of the
 * one above, so that the box follows its font and the height of the wrapped prompt. The caller's
 * string fills the edit at the start and is written back only after OK.
 */
#include "frmInputTextDialog.h"

#include "Prompts.h"

#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

bool InputTextDialog(const QString& caption, const QString& prompt, QString& value, const QFont* font)
{
    QDialog form;
    form.setObjectName(QStringLiteral("InputTextDialog"));
    form.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    if (font)
        form.setFont(*font);
    form.setWindowTitle(caption);

    // Dialog units, measured on the form's font.
    const QFontMetrics metrics(form.font());
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The mean over the 52 letters: 364 pixels in all give 7, so that dx(164) is 164 * 7 / 4 =
    // 287.
    const int averageWidth = metrics.horizontalAdvance(letters) / 52;
    const int height = metrics.height();
    // Multiplies before it divides, as integer division drops the rest: at 7 pixels dx(50) is 87,
    // while 7 / 4 taken first would leave 50.
    const auto dx = [averageWidth](int units) { return units * averageWidth / 4; };
    const auto dy = [height](int units) { return units * height / 8; };

    auto* label = new QLabel(prompt, &form);
    label->setObjectName(QStringLiteral("Prompt"));
    label->setWordWrap(true);
    label->setFixedWidth(dx(164));
    label->move(dx(8), dy(8));
    // The width is fixed by now, so only the height follows the wrapped lines; the edit's top is
    // taken from it.
    label->adjustSize();

    auto* edit = new QLineEdit(value, &form);
    edit->setObjectName(QStringLiteral("Edit"));
    edit->setMaxLength(255);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap of 5.
    edit->setGeometry(dx(8), label->geometry().bottom() + 1 + 5, dx(164), edit->sizeHint().height());
    edit->selectAll();

    const int buttonTop = edit->geometry().bottom() + 1 + 15;
    auto* ok = new QPushButton(QStringLiteral("OK"), &form);
    ok->setObjectName(QStringLiteral("OK"));
    ok->setGeometry(dx(38), buttonTop, dx(50), dy(14));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &form, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &form);
    cancel->setObjectName(QStringLiteral("Cancel"));
    cancel->setGeometry(dx(92), buttonTop, dx(50), dy(14));
    QObject::connect(cancel, &QPushButton::clicked, &form, &QDialog::reject);

    form.setFixedSize(dx(180), ok->geometry().bottom() + 1 + 13);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    edit->setFocus();

    if (Prompts::ShowModal(form) != QDialog::Accepted)
        return false;
    value = edit->text();
    return true;
}
