#pragma once

#include <QString>

class QFont;

// Modal one-line text prompt ("OK" / "Cancel"). On OK, value := the text entered and the result
// is true; otherwise value is left as it was.
bool InputTextDialog(const QString& caption, const QString& prompt, QString& value, const QFont* font = nullptr);
