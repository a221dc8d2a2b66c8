#pragma once

#include "glbMain.h"

#include <QList>
#include <QString>
#include <cstdint>

// Settings fields turned into register values before anything is written: a write reaches the
// meter whole or not at all. Each conversion names the field the user knows and throws
// ESettingsFieldError (an EConvertError) instead of cutting a value to 16 bits or sending an
// empty list choice as 0xFFFF.
class ESettingsFieldError : public EConvertError {
public:
    ESettingsFieldError(const QString& field, const QString& message);
    QString Field;
};

namespace SettingsField {
// A decimal whole number from `min` to `max` (the text trimmed).
std::int64_t Integer(const QString& text, const QString& field, std::int64_t min, std::int64_t max);
std::uint16_t Word(const QString& text, const QString& field, std::uint16_t max = 0xFFFF);
// A decimal number (regional separator or ".") times `scale`, rounded to the nearest integer with
// halves to even, from `min` to `max` (given in register units).
std::int64_t Scaled(const QString& text, const QString& field, double scale, std::int64_t min, std::int64_t max);
// The item index of a list or radio group: -1 (nothing chosen) is refused.
std::uint16_t Choice(int index, const QString& field);
// A value already in register units (a set-point made by a family's converter) checked against
// its register.
std::int64_t Checked(std::int64_t value, const QString& field, std::int64_t min, std::int64_t max);
} // namespace SettingsField

// "01,10,SSSS,CCCC,BB" and the data words: a write of registers, address placeholder first.
QString RegisterWriteRequest(std::uint16_t start, const QList<std::uint16_t>& words);
// The same laid out for the vendor table write (function 0x6A) of the holiday-code tables.
QString TableWriteRequest(std::uint16_t start, const QList<std::uint16_t>& words);
// "01,03,SSSS,CCCC": a read of holding registers, address placeholder first.
QString RegisterReadRequest(std::uint16_t start, std::uint16_t count);
// The data word `word` of a function-16 request text (as queued or sent) that writes `count`
// registers from `start`; -1 when the request is another one.
int RequestDataWord(const QString& request, std::uint16_t start, std::uint16_t count, int word);
// A text field of `registers` registers, two 8-bit characters each, high byte first: longer texts
// are cut, shorter ones filled with zero bytes (the words of StringHexFields).
QList<std::uint16_t> TextRegisterWords(const QString& text, int registers);
