#pragma once

#include <QByteArray>
#include <QString>

// Bytes as spaced upper-case hex ("01 03 10 00"), for readable test expectations.
QString HexBytes(const QByteArray& bytes);
// The reverse: "01 03 10" or "01,03,10" to bytes.
QByteArray BytesFromHex(const QString& text);
// CPU time the whole process has used so far, in seconds: a spinning thread shows here, where a
// wall-clock measure would not tell busy from waiting.
double ProcessCpuSeconds();

#include <ostream>
// Readable QString and QByteArray values in GoogleTest failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << b.toHex(' ').toStdString(); }
