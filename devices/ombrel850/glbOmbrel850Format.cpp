/*
 * Turns raw register words into the texts shown for the meter, and parses an energy preset back
 * into its raw value. Word pairs are first joined by FloatOf or LongOf, and the small helpers
 * FloatText, EnergyText and PercentText then add decimals and unit, so one change there reaches
 * the formatters built on them. Nothing is kept between calls. Texts can be parsed back to numbers
 * elsewhere, so a change of decimals also changes such numbers.
 */
#include "glbOmbrel850Format.h"

#include "FormatSettings.h"
#include "cstOmbrel850.h"
#include "glbEnergyPreset.h"
#include "glbMain.h"
#include "glbRegisterWords.h"

#include <bit>
#include <cmath>
#include <limits>

using namespace cstOmbrel850;

namespace Ombrel850 {

namespace {

QString Unit(const char* unit)
{
    return QString::fromLatin1(unit);
}

QString PercentText(double value, int decimals)
{
    // The division by 10 or 100 gives exactly 100.0 at full scale, so comparing doubles for
    // equality works: register 1000 gives "100 %" through FormatPercent, while 853 gives "85.3 %".
    return (value == 100.0 ? QStringLiteral("100") : FormatFixed(value, decimals)) + Unit(UnitPercent);
}

// A float pair with `decimals` and a unit; empty for NaN and infinity.
QString FloatText(std::uint16_t high, std::uint16_t low, int decimals, const char* unit)
{
    const double value = FloatOf(high, low);
    // Must come before the formatting, because callers rely on an empty text to recognise a pair
    // that holds no number.
    if (!std::isfinite(value))
        return {};
    // A negative number of decimals counts as none, and a null unit leaves the bare number.
    return FormatFixed(value, decimals < 0 ? 0 : decimals) + (unit ? Unit(unit) : QString());
}

QString EnergyText(std::uint16_t high, std::uint16_t low, const char* unit)
{
    // Dividing by 10.0 rather than 10 keeps the tenth: the words 0x0000 and 0x04D3 make 1235,
    // shown as 123.5 and the unit.
    return FormatFixed(LongOf(high, low) / 10.0, 1) + Unit(unit);
}

} // namespace

QString FormatPercent(std::uint16_t value)
{
    return PercentText(value / 10.0, 1);
}

QString FormatPercentHundredths(std::uint16_t value)
{
    return PercentText(value / 100.0, 2);
}

QString FormatThousandths(std::uint16_t value)
{
    return FormatFixed(value / 1000.0, 3);
}

QString FormatTenths(std::uint16_t value)
{
    return FormatFixed(value / 10.0, 1);
}

bool IsUnitlessParameter(int i)
{
    if (i == 0 || i == 16 || i == 26 || i == 27 || i == 28)
        return true;
    // The power factor of every single channel and of every three-phase user.
    if (i >= 29 && i <= 118)
        return (i - 29) % 5 == 4;
    // Indexes 119 to 142 are six users of four values with the power factor last, so 122, 126 and
    // so on up to 142 match.
    if (i >= 119 && i <= 142)
        return (i - 119) % 4 == 3;
    return false;
}

QString FormatAlarmRecordValue(int parameterIndex, std::int16_t value)
{
    const QString text = QString::number(value);
    return IsUnitlessParameter(parameterIndex) ? text : text + Unit(UnitPercent);
}

double FloatOf(std::uint16_t high, std::uint16_t low)
{
    // The bits are reinterpreted, not converted: 0x3F80 and 0x0000 give 1.0. Widening the high
    // word to unsigned 32 bits first keeps the shift out of the sign bit of an int.
    return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(high) << 16 | low));
}

QString FormatFloatVoltage(std::uint16_t high, std::uint16_t low)
{
    return FloatText(high, low, 1, UnitVolt);
}

QString FormatFloatCurrent(std::uint16_t high, std::uint16_t low)
{
    return FloatText(high, low, 3, UnitAmpere);
}

QString FormatFloatActivePower(std::uint16_t high, std::uint16_t low, int powerDecimals)
{
    return FloatText(high, low, powerDecimals, UnitKw);
}

QString FormatFloatReactivePower(std::uint16_t high, std::uint16_t low, int powerDecimals)
{
    return FloatText(high, low, powerDecimals, UnitKvar);
}

QString FormatFloatApparentPower(std::uint16_t high, std::uint16_t low, int powerDecimals)
{
    return FloatText(high, low, powerDecimals, UnitKva);
}

QString FormatFloatPowerFactor(std::uint16_t high, std::uint16_t low)
{
    return FloatText(high, low, 3, nullptr);
}

QString FormatFloatFrequency(std::uint16_t high, std::uint16_t low)
{
    return FloatText(high, low, 2, UnitHz);
}

QString FormatFloatLoadType(std::uint16_t high, std::uint16_t low)
{
    // Compared as a number: a meter's float far outside any integer must not be cast to one.
    const double code = std::nearbyint(FloatOf(high, low));
    // NaN equals none of the codes and so falls through to the empty text.
    if (code == 1.0)
        return QStringLiteral("R");
    if (code == 2.0)
        return QStringLiteral("L");
    if (code == 3.0)
        return QStringLiteral("C");
    return {};
}

QString FormatFloatPulseCount(std::uint16_t high, std::uint16_t low)
{
    return FloatText(high, low, 2, nullptr);
}

QString FormatTwoDecimals(double value)
{
    return FormatFixed(value, 2);
}

std::int32_t LongOf(std::uint16_t high, std::uint16_t low)
{
    // Joined unsigned, then read as two's complement: 0xFFFF and 0xFFF6 give -10, which is -1.0 in
    // an energy text.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(high) << 16 | low);
}

QString FormatActiveEnergy(std::uint16_t high, std::uint16_t low)
{
    return EnergyText(high, low, UnitKwh);
}

QString FormatReactiveEnergy(std::uint16_t high, std::uint16_t low)
{
    return EnergyText(high, low, UnitKvarh);
}

QString FormatApparentEnergy(std::uint16_t high, std::uint16_t low)
{
    return EnergyText(high, low, UnitKvah);
}

std::int32_t TakeEnergyPreset(const QString& caption, const QString& text)
{
    // Tenths of the unit in a signed register pair.
    return static_cast<std::int32_t>(::TakeEnergyPreset(
        FieldDomain::Decimal(caption, 10, FieldDomain::SignedLongMin, FieldDomain::SignedLongMax), text));
}

QString FormatClock(const QList<std::uint16_t>& words)
{
    static const char* const Days[7] = { ", SUN", ", MON", ", TUE", ", WED", ", THU", ", FRI", ", SAT" };
    // Words that a short list lacks read as 0, so no index runs past its end.
    const auto w = [&words](int k) { return k < words.size() ? words.at(k) : std::uint16_t { 0 }; };
    QString text = DateTimeText(static_cast<std::uint16_t>(w(0) + 2000), w(1), w(2), w(3), w(4), w(5));
    // The check keeps the index inside Days; a weekday above 6 leaves the date and time without a
    // suffix.
    if (w(6) <= 6)
        text += QLatin1String(Days[w(6)]);
    return text;
}

QString FormatRecordStamp(const QList<std::uint16_t>& w, int first)
{
    // There is no length check here: the caller must supply six words from `first` on.
    return DateTimeText(static_cast<std::uint16_t>(2000 + w[first]), w[first + 1], w[first + 2], w[first + 3],
        w[first + 4], w[first + 5]);
}

QString FormatSoeMilliseconds(std::uint16_t high, std::uint16_t low)
{
    // The high word counts in steps of 256: 3 and 231 give 999.
    return QString::number(high * 256 + low);
}

QString FormatSoeInput(std::uint16_t inputs, int input)
{
    // The shift binds tighter than the mask, so input 2 of 0x0005 tests bit 2 and gives "ON".
    return QString::fromLatin1((inputs >> input & 1) ? "ON" : "OFF");
}

QString FormatAlarmRecordState(std::uint16_t head)
{
    return QString::fromLatin1((head & 1) ? "Alarm" : "Reset");
}

QString FormatAlarmRecordNumber(std::uint16_t head)
{
    return QString::number(HighByte(head));
}

QString IdentificationRecordText(const QList<std::uint16_t>& words, int first)
{
    return RegisterCharsText(words, first, 9);
}

} // namespace Ombrel850
