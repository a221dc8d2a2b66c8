#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// The value formats of the Ferix 600 pages and logs.

float Ferix600Float(std::uint16_t high, std::uint16_t low);
std::int32_t Int32FromRegisters(std::uint16_t high, std::uint16_t low);
QString VoltageStyle(double value);
QString CurrentStyle(double value);
QString PowerStyle(double value);

// The formatters of the pages; a float that is not a number gives an empty text.
QString FormatDcVoltage(std::uint16_t high, std::uint16_t low);
QString FormatDcCurrent(std::uint16_t high, std::uint16_t low);
QString FormatDcPower(std::uint16_t high, std::uint16_t low);
QString FormatDcAnalogOutput(int group, int aoTypeCode, std::uint16_t high, std::uint16_t low);
QString FormatDcAnalogInput(int group, int aiHardwareType, std::uint16_t high, std::uint16_t low);
QString FormatDcEnergy(std::uint16_t high, std::uint16_t low);
QString FormatDcCharge(std::uint16_t high, std::uint16_t low);
// In the family's namespace: the Quorva K family has a routine of the same name.
namespace Ferix600 {
QString FormatUInt32(std::uint16_t high, std::uint16_t low);
}
using Ferix600::FormatUInt32;
// 620 analog-output limit by AOObject (0 voltage, 1 current, 2 power); other kinds empty.
QString FormatAoLimit(int kind, float value);
// Alarm setpoint by alarm variable (1 voltage, 2 current, 3 power); other kinds empty.
QString FormatAlarmSetpoint(int kind, float value);
// The analog output's type by its two words (type, range); the 640 group (1) has four, the 620 two.
QString FormatAoType(int group, std::uint16_t type, std::uint16_t range);
// A run time in hundredths of an hour, two decimals and `hours` after a blank.
QString FormatRunTime(std::uint16_t high, std::uint16_t low, const QString& hours);
// Year, month, day, hour, minute and second words as "YYYY-MM-DD hh:mm:ss".
QString FormatDeviceClock(const QList<std::uint16_t>& words);
// The record log's state word: "Being erased" while the meter erases it (low byte 0xFE), else "Normal".
QString FormatDataLogStatus(std::uint16_t word);
