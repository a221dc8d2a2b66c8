#include "IpAddressEdit.h"

#include <QLineEdit>

void MakeIpAddressEdit(QLineEdit* edit)
{
    // Optional digits with a blank as the empty place: a text of blank-padded parts keeps its
    // blanks where they are. With "_" as the empty place the mask would drop the leading blanks
    // and pull the digits left ("10_.0__.0__.1__").
    edit->setInputMask(QStringLiteral("000.000.000.000; "));
}

QString ShownEditText(const QLineEdit* edit)
{
    return edit->inputMask().isEmpty() ? edit->text() : edit->displayText();
}
