#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// Value texts of the Ombrel 850 family: register values as the pages, the logging and the data-log
// exports show them. Free functions of their arguments; the power formatters also take the
// meter's power decimals (TOmbrel850Fields::PowerDecimals). Units begin with a blank.
namespace Ombrel850 {

// The meter's clock (year in the century, month, day, hour, minute, second, weekday 0 Sunday) as
// "YYYY-MM-DD hh:mm:ss" and ", SUN" .. ", SAT" for a weekday the meter knows.
QString FormatClock(const QList<std::uint16_t>& words);
// The time stamp of a log record: six words from `first` (year in the century, month, day, hour,
// minute, second).
QString FormatRecordStamp(const QList<std::uint16_t>& words, int first);
// An SOE record: the milliseconds (two words, each a byte's worth) and the state of input `input`
// (0-7) in the inputs word, "ON" or "OFF".
QString FormatSoeMilliseconds(std::uint16_t high, std::uint16_t low);
QString FormatSoeInput(std::uint16_t inputs, int input);
// An alarm record's head word: bit 0 "Alarm" (else "Reset"), the high byte the record's number.
QString FormatAlarmRecordState(std::uint16_t head);
QString FormatAlarmRecordNumber(std::uint16_t head);
// The 18 characters of one record of the identification block (nine words from `first`).
QString IdentificationRecordText(const QList<std::uint16_t>& words, int first);

// A register / 10, "100" for exactly 100, else one decimal; then " %".
QString FormatPercent(std::uint16_t value);
// A register / 100, "100" for exactly 100, else two decimals; then " %".
QString FormatPercentHundredths(std::uint16_t value);
QString FormatThousandths(std::uint16_t value); // three decimals, no unit
QString FormatTenths(std::uint16_t value); // one decimal, no unit
// The value of an alarm record: the integer, with " %" unless the index is a frequency or
// power-factor parameter.
QString FormatAlarmRecordValue(int parameterIndex, std::int16_t value);
// True for the parameter indexes whose values carry no unit (frequency and power factors).
bool IsUnitlessParameter(int parameterIndex);

// Float pairs (high word first). NaN and infinity give an empty text.
double FloatOf(std::uint16_t high, std::uint16_t low);
QString FormatFloatVoltage(std::uint16_t high, std::uint16_t low);
QString FormatFloatCurrent(std::uint16_t high, std::uint16_t low);
QString FormatFloatActivePower(std::uint16_t high, std::uint16_t low, int powerDecimals);
QString FormatFloatReactivePower(std::uint16_t high, std::uint16_t low, int powerDecimals);
QString FormatFloatApparentPower(std::uint16_t high, std::uint16_t low, int powerDecimals);
QString FormatFloatPowerFactor(std::uint16_t high, std::uint16_t low);
QString FormatFloatFrequency(std::uint16_t high, std::uint16_t low);
// 1 "R", 2 "L", 3 "C" (nearest integer, halves to even); anything else empty.
QString FormatFloatLoadType(std::uint16_t high, std::uint16_t low);
QString FormatFloatPulseCount(std::uint16_t high, std::uint16_t low);
QString FormatTwoDecimals(double value);

// Signed 32-bit pairs (high word first) in tenths of a kWh, kvarh or kVAh.
std::int32_t LongOf(std::uint16_t high, std::uint16_t low);
QString FormatActiveEnergy(std::uint16_t high, std::uint16_t low);
QString FormatReactiveEnergy(std::uint16_t high, std::uint16_t low);
QString FormatApparentEnergy(std::uint16_t high, std::uint16_t low);

// An energy text (a number, optionally followed by its unit) in tenths, the nearest integer with
// halves to even: the raw value of the preset of the energy value `caption` names. A text that is
// no number, or a value beyond the signed 32-bit register pair, throws ESettingsFieldError naming
// the caption.
std::int32_t TakeEnergyPreset(const QString& caption, const QString& text);

} // namespace Ombrel850
