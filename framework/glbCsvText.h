#pragma once

#include <QString>
#include <QStringList>

// One CSV field. A text that a spreadsheet would open as a formula (it starts with "=", "+", "-" or "@"
// and is not a number such as "-5.2") gets a leading apostrophe; then a field holding a comma, a double
// quote or a line break is quoted, its quotes doubled. List exports and log files write their CSV fields
// with it.
QString CsvField(const QString& text);
// One CSV line of CsvField fields.
QString CsvLine(const QStringList& fields);
