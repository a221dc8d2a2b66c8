#pragma once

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
