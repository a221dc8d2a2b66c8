/*
 * Turns register pairs into the texts shown on pages and parsed again for monitoring. A pair is
 * joined high word first, either as an IEEE float for measured values or as a 32-bit integer for
 * counters and for quantities kept in hundredths. Measured values pass through a style that drops
 * decimals as the magnitude grows, and the page formatters then add the unit.
 */
#include "glbFerix600Format.h"

#include "FormatSettings.h"
#include "cstFerix600.h"
#include "glbValueText.h"

#include <bit>
#include <cmath>

namespace {

// The steps must be in ascending order, since the first bound above the magnitude decides. The
// test comes before rounding, so 99.996 in the voltage style still gets two decimals and shows as
// "100.00".
QString StyleText(double value, std::initializer_list<std::pair<double, int>> steps, int last)
{
    // Tested first because NaN compares false with every bound and would otherwise fall through to
    // the last format.
    if (!std::isfinite(value))
        return {};
    for (const auto& [below, decimals] : steps)
        if (std::fabs(value) < below)
            return FormatFixed(value, decimals);
    return FormatFixed(value, last);
}

} // namespace

float Ferix600Float(std::uint16_t high, std::uint16_t low)
{
    // Reinterprets the bits, without converting the number: 0x4120 and 0x0000 give 10.0.
    return std::bit_cast<float>(static_cast<std::uint32_t>(high) << 16 | low);
}

std::int32_t Int32FromRegisters(std::uint16_t high, std::uint16_t low)
{
    // Two's complement, so 0xFFFF and 0xFF9C give -100, which the energy formats show as -1.00.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
}

QString VoltageStyle(double value)
{
    return StyleText(value, { { 100, 2 }, { 1000, 1 } }, 0);
}

QString CurrentStyle(double value)
{
    return StyleText(value, { { 10, 3 }, { 100, 2 }, { 1000, 1 } }, 0);
}

QString PowerStyle(double value)
{
    // One decimal fewer for each tenfold step keeps six significant digits from 1 up to 100000:
    // 1234.5678 becomes "1234.57".
    return StyleText(value, { { 10, 5 }, { 100, 4 }, { 1000, 3 }, { 10000, 2 }, { 100000, 1 } }, 0);
}

QString FormatDcVoltage(std::uint16_t high, std::uint16_t low)
{
    return WithUnit(VoltageStyle(Ferix600Float(high, low)), " V");
}

QString FormatDcCurrent(std::uint16_t high, std::uint16_t low)
{
    return WithUnit(CurrentStyle(Ferix600Float(high, low)), " A");
}

QString FormatDcPower(std::uint16_t high, std::uint16_t low)
{
    return WithUnit(PowerStyle(Ferix600Float(high, low)), " kW");
}

QString FormatDcAnalogOutput(int group, int aoTypeCode, std::uint16_t high, std::uint16_t low)
{
    const double value = Ferix600Float(high, low);
    if (!std::isfinite(value))
        return {};
    // The type code has opposite meanings in the two groups: 1 is milliamps on the 640 and volts
    // on the 620. FormatAoType follows the same rule.
    const bool milliamps = group == 1 ? aoTypeCode == 1 : aoTypeCode != 1;
    return FormatFixed(value, 3) + (milliamps ? QStringLiteral(" mA") : QStringLiteral(" V"));
}

QString FormatDcAnalogInput(int group, int aiHardwareType, std::uint16_t high, std::uint16_t low)
{
    const double value = Ferix600Float(high, low);
    if (!std::isfinite(value))
        return {};
    // The 620 group's input is shown as a bare number, without a unit.
    if (group != 1)
        return FormatFixed(value, 3);
    return FormatFixed(value, 3) + (aiHardwareType == 1 ? QStringLiteral(" mA") : QStringLiteral(" V"));
}

QString FormatDcEnergy(std::uint16_t high, std::uint16_t low)
{
    return FormatFixed(Int32FromRegisters(high, low) / 100.0, 2) + QStringLiteral(" kWh");
}

QString FormatDcCharge(std::uint16_t high, std::uint16_t low)
{
    return FormatFixed(Int32FromRegisters(high, low) / 100.0, 2) + QStringLiteral(" Ah");
}

QString Ferix600::FormatUInt32(std::uint16_t high, std::uint16_t low)
{
    // Stays unsigned, unlike the energies, so a counter past 2147483647 does not turn negative.
    return QString::number(static_cast<std::uint32_t>(high) << 16 | low);
}

QString FormatAoLimit(int kind, float value)
{
    switch (kind) {
    case 0:
        return VoltageStyle(value);
    case 1:
        return CurrentStyle(value);
    case 2:
        return PowerStyle(value);
    default:
        return {};
    }
}

QString FormatAlarmSetpoint(int kind, float value)
{
    // Alarm variables are numbered one above the limit kinds, so 2 becomes kind 1, current. The
    // range check keeps 0 from being passed on as -1.
    return kind >= 1 && kind <= 3 ? FormatAoLimit(kind - 1, value) : QString();
}

QString FormatAoType(int group, std::uint16_t type, std::uint16_t range)
{
    if (group == 1)
        return type == 1 ? (range == 1 ? QStringLiteral("4 ~ 20mA") : QStringLiteral("0 ~ 20mA"))
                         : (range == 1 ? QStringLiteral("1 ~ 5V") : QStringLiteral("0 ~ 5V"));
    return type == 1 ? QStringLiteral("0 ~ 5V") : QStringLiteral("4 ~ 20mA");
}

QString FormatRunTime(std::uint16_t high, std::uint16_t low, const QString& hours)
{
    return FormatFixed(Int32FromRegisters(high, low) / 100.0, 2) + ' ' + hours;
}

QString FormatDeviceClock(const QList<std::uint16_t>& words)
{
    // Words missing from a short list read as 0, so three words give a date followed by 00:00:00.
    const auto w = [&words](int k) { return k < words.size() ? static_cast<int>(words.at(k)) : 0; };
    return QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", w(0), w(1), w(2), w(3), w(4), w(5));
}

QString FormatDataLogStatus(std::uint16_t word)
{
    // Only the low byte counts, so 0x01FE also reads as being erased.
    return QString::fromLatin1((word & 0xFF) == 0xFE ? cstFerix600::BeingErasedText : cstFerix600::NormalText);
}
