/*
 * Turns raw register words into the texts shown to the user, and a few typed texts back into raw
 * integers. A value is scaled by its fixed divisor and, where it is a secondary value, by the
 * ratios in TQuorvaKFormatInputs; a NumberText function then chooses the decimals and WithUnit
 * adds the unit. FormatQuorvaKValue, FormatQuorvaKFloat and FormatEnergyOfKind select the
 * formatter by kind. The later functions build texts for the reading pages from word lists and
 * fixed tables. Nothing but constant tables is kept between calls, so ratios, firmware and
 * hardware variant come from the caller.
 */
#include "glbQuorvaKFormat.h"

#include "FormatSettings.h"
#include "cstQuorvaK.h"
#include "glbMain.h"
#include "glbQuorvaKReads.h"
#include "glbRegisterWords.h"
#include "glbValueText.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Fixed decimals with the regional separator; a value that rounds to zero loses its sign.
QString Fixed(double v, int decimals)
{
    // NaN and infinity, which a float register pair can hold, give an empty text.
    if (!std::isfinite(v))
        return {};
    QString text = FormatFixed(v, decimals);
    if (text.startsWith(QLatin1Char('-'))) {
        // The test is made on the text because only rounding shows whether a value becomes zero:
        // -0.04 with one decimal is "-0.0" and turns into "0.0", while "-0.1" keeps its sign. Only
        // digits are compared, so the separator may be any character.
        bool allZero = true;
        for (QChar c : QStringView(text).mid(1))
            if (c.isDigit() && c != QLatin1Char('0'))
                allZero = false;
        if (allZero)
            text.remove(0, 1);
    }
    return text;
}

QString ByMagnitude(double v, std::initializer_list<double> limits, int most)
{
    // The number of decimals follows from the size of the value, with most as the upper bound.
    // Each caller here passes as many limits as most allows decimals.
    return Fixed(v, DecimalsByMagnitude(v, limits, most));
}

std::int16_t Signed16(int raw)
{
    // Reads the low 16 bits as two's complement: 0xFC18 gives -1000. An argument that is already
    // negative within the 16-bit range comes out unchanged.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw & 0xFFFF));
}

// An active or reactive energy: signed from firmware "3.01", unsigned below.
double EnergyRaw(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    const std::uint32_t raw = UnsignedPair(first, second);
    // Active stands for reactive energy too, as QuorvaKEnergySigned treats both alike. The pair
    // 0xFFFF, 0xFFFE is -2 when signed and 4294967294 when not; a double holds either exactly.
    return QuorvaKEnergySigned(TQuorvaKEnergyKind::Active, in.Firmware)
        ? static_cast<double>(static_cast<std::int32_t>(raw))
        : static_cast<double>(raw);
}

double Float(std::uint16_t first, std::uint16_t second)
{
    return static_cast<double>(RegistersToFloat(first, second));
}

QString CharacterOf(double v)
{
    return LoadTypeCharacter(v);
}

std::int32_t RoundedToInt32(double v, const QString& text)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(v); // the default rounding mode: halves to even
    // The range is checked before the cast, since converting a double outside the int32 range is
    // undefined in C++. The exception quotes the text the user typed, not the scaled number.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min()
        || rounded > std::numeric_limits<std::int32_t>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return static_cast<std::int32_t>(rounded);
}

} // namespace

TQuorvaKFormatInputs QuorvaKFormatInputs(const TQuorvaKFields& fields, const QString& firmware)
{
    // A copy of the current values: a ratio that changes in fields later does not reach inputs
    // made earlier. The ratios are the last known ones, not those in MeterRatios.
    TQuorvaKFormatInputs in;
    in.PtRatio = fields.PtRatio;
    in.CtRatio = fields.CtRatio;
    in.NeutralCtRatio = fields.NeutralCtRatio;
    in.HardwareVariant = fields.HardwareVariant;
    in.Firmware = firmware;
    return in;
}

TQuorvaKFormatInputs QuorvaKSetpointInputs(
    const TQuorvaKFields& fields, const QString& firmware, const TQuorvaKRatios& ratios)
{
    // Firmware and hardware variant still come from the device; only the three ratios are replaced
    // by those of the caller.
    TQuorvaKFormatInputs in = QuorvaKFormatInputs(fields, firmware);
    in.PtRatio = ratios.Pt;
    in.CtRatio = ratios.Ct;
    in.NeutralCtRatio = ratios.NeutralCt;
    return in;
}

bool QuorvaKSensorInput(int currentInputType)
{
    // The kinds for which the CT secondary counts as 1.0. DecodeQuorvaKGeneralBlock lists the same
    // three numbers in its switch, so a new kind has to be added in both places.
    return currentInputType == 333 || currentInputType == 100 || currentInputType == 200;
}

// ---- Precision rules ----

QString VoltageNumberText(double v)
{
    return ByMagnitude(v, { 1000 }, 1);
}

QString CurrentNumberText(double v)
{
    return ByMagnitude(v, { 10, 100, 1000 }, 3);
}

QString PowerNumberText(double v)
{
    return CurrentNumberText(v);
}

// The rules for float readings allow more decimals than those for integer registers: 2 against 1
// for voltage, 4 against 3 for current and 5 against 3 for power.
QString FloatVoltageNumberText(double v)
{
    return ByMagnitude(v, { 1000, 10000 }, 2);
}

QString FloatCurrentNumberText(double v)
{
    return ByMagnitude(v, { 10, 100, 1000, 10000 }, 4);
}

QString FloatPowerNumberText(double v)
{
    return ByMagnitude(v, { 10, 100, 1000, 10000, 100000 }, 5);
}

QString PowerFactorNumberText(double v)
{
    return Fixed(v, 3);
}

QString FrequencyNumberText(double v)
{
    return Fixed(v, 2);
}

QString TemperatureNumberText(double v)
{
    return Fixed(v, 1);
}

QString PercentTenthsNumberText(double v)
{
    // Exactly 100 is shown without decimals. The comparison is exact, which works for registers
    // because 1000 / 10.0 is precisely 100; a value such as 99.96 is not caught and goes through
    // the rounding.
    return v == 100.0 ? QStringLiteral("100") : Fixed(v, 1);
}

QString PercentHundredthsNumberText(double v)
{
    return v == 100.0 ? QStringLiteral("100") : Fixed(v, 2);
}

QString IntegerNumberText(double v)
{
    return Fixed(v, 0);
}

QString AnalogNumberText(double v)
{
    return Fixed(v, 3);
}

QString EnergyNumberText(double v)
{
    return Fixed(v, 1);
}

QString FineEnergyNumberText(double v)
{
    return Fixed(v, 3);
}

// ---- One register ----

QString FormatVoltage(const TQuorvaKFormatInputs& in, int raw)
{
    // The register holds tenths of a volt on the secondary side: raw 1000 with a PT ratio of 100
    // is 10000 V.
    return WithUnit(VoltageNumberText(raw * in.PtRatio / 10), " V");
}

QString FormatCurrent(const TQuorvaKFormatInputs& in, int raw)
{
    // The register holds thousandths of an ampere on the secondary side: raw 5000 with a CT ratio
    // of 20 is 100 A.
    return WithUnit(CurrentNumberText(raw * in.CtRatio / 1000), " A");
}

QString FormatNeutralCurrent(const TQuorvaKFormatInputs& in, int raw)
{
    // Same scale as the phase currents, but the neutral input may have a transformer of its own
    // and therefore a ratio of its own.
    return WithUnit(CurrentNumberText(raw * in.NeutralCtRatio / 1000), " A");
}

QString FormatActivePower(const TQuorvaKFormatInputs& in, int raw)
{
    // Power scales with both ratios, being voltage times current. The register is signed: with
    // both ratios 1, 0xFC18 is -1000 W and so -1 kW.
    return WithUnit(PowerNumberText(Signed16(raw) * in.PtRatio * in.CtRatio / 1000), " kW");
}

QString FormatReactivePower(const TQuorvaKFormatInputs& in, int raw)
{
    return WithUnit(PowerNumberText(Signed16(raw) * in.PtRatio * in.CtRatio / 1000), " kvar");
}

QString FormatApparentPower(const TQuorvaKFormatInputs& in, int raw)
{
    // Apparent power has no sign, so raw is used as it is: 0xFC18 counts as 64536 here, not as
    // -1000.
    return WithUnit(PowerNumberText(raw * in.PtRatio * in.CtRatio / 1000), " kVA");
}

QString FormatPowerFactor(int raw)
{
    return PowerFactorNumberText(Signed16(raw) / 1000.0);
}

QString FormatFrequency(const TQuorvaKFormatInputs& in, int raw)
{
    // Hardware variant 3 reports tenths of a hertz and the others hundredths, so 50 Hz is raw 500
    // or raw 5000.
    return WithUnit(FrequencyNumberText(raw / (in.HardwareVariant == 3 ? 10.0 : 100.0)), " Hz");
}

QString FormatTemperature(int raw)
{
    // 0x7FFF marks a missing reading and has to be caught before scaling, or it would appear as
    // about 327.7 degrees.
    if (raw == 0x7FFF)
        return QStringLiteral("---");
    // Signed hundredths of a degree, rounded to one decimal: raw 2350 is 23.5.
    return TemperatureNumberText(Signed16(raw) / 100.0) + QLatin1Char(' ') + DegreeCelsiusSign();
}

QString FormatPercent(int raw)
{
    return WithUnit(PercentTenthsNumberText(raw / 10.0), " %");
}

QString FormatPercentHundredths(int raw)
{
    return WithUnit(PercentHundredthsNumberText(raw / 100.0), " %");
}

QString FormatLoadType(int raw)
{
    return CharacterOf(raw);
}

QString FormatThousandths(int raw)
{
    return Fixed(raw / 1000.0, 3);
}

QString FormatTenths(int raw)
{
    return Fixed(raw / 10.0, 1);
}

QString FormatAngleTenths(int tenths)
{
    return Fixed(tenths / 10.0, 1) + QLatin1Char(' ') + DegreeSign();
}

// ---- Two registers ----

QString FormatActiveEnergy(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    // Energies come in tenths of a kWh here and in thousandths in the Fine variants;
    // FormatEnergyOfKind picks between them by the energy resolution. No transformer ratio is
    // applied in either.
    return WithUnit(EnergyNumberText(EnergyRaw(in, first, second) / 10), " kWh");
}

QString FormatReactiveEnergy(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    return WithUnit(EnergyNumberText(EnergyRaw(in, first, second) / 10), " kvarh");
}

QString FormatApparentEnergy(std::uint16_t first, std::uint16_t second)
{
    // Takes no inputs because apparent energy is unsigned on every firmware, so nothing about the
    // device matters.
    return WithUnit(EnergyNumberText(UnsignedPair(first, second) / 10.0), " kVAh");
}

QString FormatActiveEnergyFine(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FineEnergyNumberText(EnergyRaw(in, first, second) / 1000), " kWh");
}

QString FormatReactiveEnergyFine(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FineEnergyNumberText(EnergyRaw(in, first, second) / 1000), " kvarh");
}

QString FormatApparentEnergyFine(std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FineEnergyNumberText(UnsignedPair(first, second) / 1000.0), " kVAh");
}

QString FormatUInt32(std::uint16_t first, std::uint16_t second)
{
    return QString::number(UnsignedPair(first, second));
}

// ---- Floats ----

QString FormatFloatVoltage(std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FloatVoltageNumberText(Float(first, second)), " V");
}

QString FormatFloatCurrent(std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FloatCurrentNumberText(Float(first, second)), " A");
}

QString FormatFloatActivePower(std::uint16_t first, std::uint16_t second)
{
    // Float powers are in watts, hence the division by 1000 for kW. The formatters without Scaled
    // in their name take the value as primary and apply no ratio.
    return WithUnit(FloatPowerNumberText(Float(first, second) / 1000), " kW");
}

QString FormatFloatReactivePower(std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FloatPowerNumberText(Float(first, second) / 1000), " kvar");
}

QString FormatFloatApparentPower(std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FloatPowerNumberText(Float(first, second) / 1000), " kVA");
}

QString FormatFloatPowerFactor(std::uint16_t first, std::uint16_t second)
{
    return PowerFactorNumberText(Float(first, second));
}

QString FormatFloatFrequency(std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FrequencyNumberText(Float(first, second)), " Hz");
}

QString FormatFloatPercent(std::uint16_t first, std::uint16_t second)
{
    // The float is a fraction: 0.05 is shown as 5 percent, and exactly 1.0 reaches the short form
    // "100".
    return WithUnit(PercentTenthsNumberText(Float(first, second) * 100), " %");
}

QString FormatFloatLoadType(std::uint16_t first, std::uint16_t second)
{
    return CharacterOf(Float(first, second));
}

QString FormatFloatAnalogValue(std::uint16_t first, std::uint16_t second, bool milliampere)
{
    // The flag changes the unit only; the number is the same either way.
    return WithUnit(AnalogNumberText(Float(first, second)), milliampere ? " mA" : " V");
}

QString FormatFloatVoltageScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    // The Scaled variants take a secondary value and multiply it by the transformer ratio; used on
    // a primary value they would apply the ratio twice.
    return WithUnit(FloatVoltageNumberText(Float(first, second) * in.PtRatio), " V");
}

QString FormatFloatCurrentScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FloatCurrentNumberText(Float(first, second) * in.CtRatio), " A");
}

QString FormatFloatNeutralCurrentScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FloatCurrentNumberText(Float(first, second) * in.NeutralCtRatio), " A");
}

QString FormatFloatActivePowerScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    // Both ratios apply, as in FormatActivePower, and the division turns watts into kilowatts.
    return WithUnit(FloatPowerNumberText(Float(first, second) * in.PtRatio * in.CtRatio / 1000), " kW");
}

QString FormatFloatReactivePowerScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FloatPowerNumberText(Float(first, second) * in.PtRatio * in.CtRatio / 1000), " kvar");
}

QString FormatFloatApparentPowerScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    return WithUnit(FloatPowerNumberText(Float(first, second) * in.PtRatio * in.CtRatio / 1000), " kVA");
}

QString FormatQuorvaKFloat(const TQuorvaKFormatInputs& in, TQuorvaKFloatKind kind, bool primaryReadings,
    std::uint16_t first, std::uint16_t second)
{
    // With primaryReadings the ratios are already contained in the value. Frequency, power factor,
    // unbalance and load type do not depend on a transformer, so the flag is ignored for them.
    // Without a default case a compiler can warn when a new kind is not handled.
    switch (kind) {
    case TQuorvaKFloatKind::Frequency:
        return FormatFloatFrequency(first, second);
    case TQuorvaKFloatKind::Voltage:
        return primaryReadings ? FormatFloatVoltage(first, second) : FormatFloatVoltageScaled(in, first, second);
    case TQuorvaKFloatKind::Current:
        return primaryReadings ? FormatFloatCurrent(first, second) : FormatFloatCurrentScaled(in, first, second);
    case TQuorvaKFloatKind::NeutralCurrent:
        return primaryReadings ? FormatFloatCurrent(first, second) : FormatFloatNeutralCurrentScaled(in, first, second);
    case TQuorvaKFloatKind::ActivePower:
        return primaryReadings ? FormatFloatActivePower(first, second)
                               : FormatFloatActivePowerScaled(in, first, second);
    case TQuorvaKFloatKind::ReactivePower:
        return primaryReadings ? FormatFloatReactivePower(first, second)
                               : FormatFloatReactivePowerScaled(in, first, second);
    case TQuorvaKFloatKind::ApparentPower:
        return primaryReadings ? FormatFloatApparentPower(first, second)
                               : FormatFloatApparentPowerScaled(in, first, second);
    case TQuorvaKFloatKind::PowerFactor:
        return FormatFloatPowerFactor(first, second);
    case TQuorvaKFloatKind::Unbalance:
        return FormatFloatPercent(first, second);
    case TQuorvaKFloatKind::LoadType:
        return FormatFloatLoadType(first, second);
    }
    // Reached only by a value that is none of the kinds above.
    return {};
}

// ---- Conversions ----

float RegistersToFloat(std::uint16_t first, std::uint16_t second)
{
    // The bits are reinterpreted, not converted: 0x3F80, 0x0000 is 1.0. The first register is the
    // high half, as in the energy pairs.
    return std::bit_cast<float>(UnsignedPair(first, second));
}

QString WordToBitText(std::uint16_t value)
{
    QString text(16, QLatin1Char('0'));
    // The most significant bit stands on the left, hence 15 - bit: 0x0005 gives
    // "0000000000000101".
    for (int bit = 0; bit < 16; ++bit)
        if (value & (1u << bit))
            text[15 - bit] = QLatin1Char('1');
    return text;
}

QString FormatPackedDate(std::uint16_t first, std::uint16_t second)
{
    // Year since 2000 and month share the first register, and the day is the high byte of the
    // second: 0x1805 gives 2024 and "05". The bytes are not checked to form a valid date.
    return QStringLiteral("%1-%2-%3")
        .arg(2000 + (first >> 8))
        .arg(first & 0xFF, 2, 10, QLatin1Char('0'))
        .arg(second >> 8, 2, 10, QLatin1Char('0'));
}

QString FormatPackedTime(std::uint16_t second, std::uint16_t third)
{
    // Continues FormatPackedDate: the low byte of the second register is the hour, and the third
    // holds minute and second.
    return QStringLiteral("%1:%2:%3")
        .arg(second & 0xFF, 2, 10, QLatin1Char('0'))
        .arg(third >> 8, 2, 10, QLatin1Char('0'))
        .arg(third & 0xFF, 2, 10, QLatin1Char('0'));
}

QString FormatDeviceDateTime(std::uint16_t first, std::uint16_t second, std::uint16_t third)
{
    return PackedDateTimeText(first, second, third);
}

QString ByteHexField(int value)
{
    // Two digits are a minimum, not a limit: 10 gives ",0A" and 300 gives ",12C". A negative value
    // wraps to 16 bits first, so -1 gives ",FFFF".
    return QStringLiteral(",%1").arg(static_cast<std::uint16_t>(value), 2, 16, QLatin1Char('0')).toUpper();
}

std::int32_t TextToTenths(const QString& text)
{
    // The way back from a shown value to a register in tenths: "230.5" gives 2305. The product is
    // rounded rather than cut off, so that one lying just below a whole number in binary does not
    // lose a unit.
    return RoundedToInt32(ParseFloatWithUnit(text) * 10, text);
}

std::int32_t TextToThousandths(const QString& text)
{
    return RoundedToInt32(ParseFloatWithUnit(text) * 1000, text);
}

bool QuorvaKEnergySigned(TQuorvaKEnergyKind kind, const QString& firmware)
{
    return kind != TQuorvaKEnergyKind::Apparent && FirmwareFrom(firmware, "3.01");
}

QString FormatEnergyOfKind(const TQuorvaKFormatInputs& in, TQuorvaKEnergyKind kind, int energyResolution,
    std::uint16_t first, std::uint16_t second)
{
    const bool fine = energyResolution == 1;
    switch (kind) {
    case TQuorvaKEnergyKind::Active:
        return fine ? FormatActiveEnergyFine(in, first, second) : FormatActiveEnergy(in, first, second);
    case TQuorvaKEnergyKind::Reactive:
        return fine ? FormatReactiveEnergyFine(in, first, second) : FormatReactiveEnergy(in, first, second);
    // Leaves the switch for the common return below, which also serves any value outside the
    // enumeration.
    case TQuorvaKEnergyKind::Apparent:
        break;
    }
    return fine ? FormatApparentEnergyFine(first, second) : FormatApparentEnergy(first, second);
}

QString FormatBidiEnergy(
    const TQuorvaKFormatInputs& in, int code, int energyResolution, std::uint16_t first, std::uint16_t second)
{
    if (code < 1 || code > 12)
        return QStringLiteral("--");
    // The codes come in groups of four: 1-4 active, 5-8 reactive, 9-12 apparent. Code 0 and
    // anything above 12 have already been answered with "--".
    const auto kind = code <= 4 ? TQuorvaKEnergyKind::Active
        : code <= 8             ? TQuorvaKEnergyKind::Reactive
                                : TQuorvaKEnergyKind::Apparent;
    return FormatEnergyOfKind(in, kind, energyResolution, first, second);
}

QString FormatQuorvaKValue(const TQuorvaKFormatInputs& in, TQuorvaKValueKind kind, int raw)
{
    switch (kind) {
    case TQuorvaKValueKind::Voltage:
        return FormatVoltage(in, raw);
    case TQuorvaKValueKind::Current:
        return FormatCurrent(in, raw);
    case TQuorvaKValueKind::ActivePower:
        return FormatActivePower(in, raw);
    case TQuorvaKValueKind::ReactivePower:
        return FormatReactivePower(in, raw);
    case TQuorvaKValueKind::ApparentPower:
        return FormatApparentPower(in, raw);
    case TQuorvaKValueKind::PowerFactor:
        return FormatPowerFactor(raw);
    case TQuorvaKValueKind::Frequency:
        return FormatFrequency(in, raw);
    case TQuorvaKValueKind::Percent:
        return FormatPercent(raw);
    case TQuorvaKValueKind::PercentHundredths:
        return FormatPercentHundredths(raw);
    }
    return {};
}

// ---- Texts of the reading pages ----

namespace {

std::uint16_t WordAt(const QList<std::uint16_t>& words, int k)
{
    // A word beyond the reply reads as 0, so the stamp and clock texts can take a short word list
    // without indexing outside it.
    return k >= 0 && k < words.size() ? words[k] : std::uint16_t { 0 };
}

// "102" -> "1.02"
QString Version(const QString& digits)
{
    // An empty text stays empty instead of turning into a lone point.
    const QString v = PrintableText(digits);
    return v.isEmpty() ? v : v.left(1) + QLatin1Char('.') + v.mid(1);
}

QString Phases(std::uint16_t bits)
{
    QStringList phases;
    // Bits 0 to 2 are phases A to C: 5 gives "A/C".
    for (int p = 0; p < 3; ++p)
        if (bits >> p & 1)
            phases += QString(QChar('A' + p));
    return phases.join(QLatin1Char('/'));
}

} // namespace

QString QuorvaKStampText(const QList<std::uint16_t>& words, int first)
{
    return DateTimeText(WordAt(words, first), WordAt(words, first + 1), WordAt(words, first + 2),
        WordAt(words, first + 3), WordAt(words, first + 4), WordAt(words, first + 5));
}

QString QuorvaKClockText(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const char* const Days[7] = { ", SUN", ", MON", ", TUE", ", WED", ", THU", ", FRI", ", SAT" };
    // A reply starting at 0x103F has the weekday in front of the date, so the stamp begins one
    // word later; from other start registers it begins at word 0.
    const bool weekday = start == 0x103F;
    QString text = QuorvaKStampText(words, weekday ? 1 : 0);
    // Weekdays count from 0 for Sunday. Larger values add no day, and the check keeps the index
    // inside the table.
    if (weekday && WordAt(words, 0) <= 6)
        text += QLatin1String(Days[WordAt(words, 0)]);
    return text;
}

QString QuorvaKRunTimeText(std::uint16_t high, std::uint16_t low)
{
    // Hundredths of an hour in a signed register pair: 12345 is 123.45 hours.
    return FormatFixed(SignedPair(high, low) / 100.0, 2) + QStringLiteral(" Hours");
}

QString QuorvaKDeviceTemperatureText(std::uint16_t raw)
{
    // Signed tenths of a degree, unlike FormatTemperature, which expects hundredths and knows a
    // marker for a missing reading.
    return FormatFixed(static_cast<std::int16_t>(raw) / 10.0, 1) + QLatin1Char(' ') + DegreeCelsiusSign();
}

bool QuorvaKModuleFitted(std::uint16_t modules, int module)
{
    return (modules >> module & 1) != 0;
}

QString QuorvaKModuleStatusText(bool fitted)
{
    return fitted ? QStringLiteral("Available") : QStringLiteral("Not Available");
}

bool QuorvaKSealed(std::uint16_t word)
{
    // Each seal has a word of its own here, sealed at the value 10 and open at any other. The
    // reading flag block packs its seals as bits instead.
    return word == 10;
}

QString QuorvaKSealText(bool sealed)
{
    return sealed ? QStringLiteral("Sealed") : QStringLiteral("Open");
}

QString OnOffText(bool on)
{
    return on ? QStringLiteral("ON") : QStringLiteral("OFF");
}

namespace {

// Module of each pulse input, in input order 111-116, 211-214, 311-314, 121-126, 221-224, 321-324.
constexpr int PulseInputModule[28] = { qkModule11, qkModule11, qkModule11, qkModule11, qkModule11, qkModule11,
    qkModule21, qkModule21, qkModule21, qkModule21, qkModule31, qkModule31, qkModule31, qkModule31, qkModule12,
    qkModule12, qkModule12, qkModule12, qkModule12, qkModule12, qkModule22, qkModule22, qkModule22, qkModule22,
    qkModule32, qkModule32, qkModule32, qkModule32 };
// Module of each analog input, in the order of QuorvaKAnalogInputIds: two inputs on module 31,
// then two on 32.
constexpr int AnalogInputModule[4] = { qkModule31, qkModule31, qkModule32, qkModule32 };

} // namespace

const std::array<const char*, 28>& QuorvaKPulseInputIds()
{
    // The first two digits name the module and the last its input, so "213" is input 3 of module
    // 21. The position in the list is the input number used for PulseInputModule and in the log
    // columns, so these lists must keep one order.
    static const std::array<const char*, 28> Ids
        = { "111", "112", "113", "114", "115", "116", "211", "212", "213", "214", "311", "312", "313", "314", "121",
              "122", "123", "124", "125", "126", "221", "222", "223", "224", "321", "322", "323", "324" };
    return Ids;
}

int QuorvaKPulseInputModule(int input)
{
    // input must be 0 to 27; it is not checked.
    return PulseInputModule[input];
}

const std::array<const char*, 4>& QuorvaKAnalogInputIds()
{
    static const std::array<const char*, 4> Ids = { "311", "312", "321", "322" };
    return Ids;
}

int QuorvaKAnalogInputModule(int input)
{
    return AnalogInputModule[input];
}

QString QuorvaKDefaultFrequencyText(std::uint16_t word)
{
    return word == 1 ? QStringLiteral("60 Hz") : QStringLiteral("50 Hz");
}

TQuorvaKIdentificationTexts QuorvaKIdentificationTexts(const QList<std::uint16_t>& words)
{
    TQuorvaKIdentificationTexts id;
    // Nine registers give 18 characters: 0-3 model, 4-7 hardware, 8-11 software and 12-17 the
    // release date as two digits each for year, month and day. The positions are cut from the raw
    // text, and unprintable characters are dropped only afterwards, so they cannot shift a part.
    id.Text = RegisterCharsText(words, 0, 9);
    id.ModelCode = PrintableText(id.Text.left(4));
    id.Hardware = PrintableText(id.Text.mid(4, 4));
    id.Software = PrintableText(id.Text.mid(8, 4));
    id.ReleaseDate = QStringLiteral("20") + id.Text.mid(12, 2) + QLatin1Char('-') + id.Text.mid(14, 2)
        + QLatin1Char('-') + id.Text.mid(16, 2);
    return id;
}

QString QuorvaKModelName(const QString& identification)
{
    static const std::pair<const char*, const char*> Codes[]
        = { { "CA", "Quorva K" }, { "CD", "Quorva K" }, { "CB", "Quorva KD" }, { "CC", "Quorva KD" },
              { "CG", "Quorva KT" }, { "CH", "Quorva KT" }, { "CM", "Quorva KV" }, { "CN", "Quorva KV" } };
    // Two steps: most codes name the model directly, while the four shared ones need the fourth
    // character. "CD" is a Quorva K whatever follows, but "CU" becomes a Quorva KT only with '3'
    // in that place.
    const QString code = identification.left(2);
    for (auto [c, name] : Codes)
        if (code == QLatin1String(c))
            return QString::fromLatin1(name);
    if (code == "CP" || code == "CU" || code == "CR" || code == "CX") {
        static const std::pair<char, const char*> Variants[] = { { '1', "Quorva K" }, { '2', "Quorva KD" },
            { '3', "Quorva KT" }, { '4', "Quorva KV" }, { '6', "Quorva KZ" } };
        const QChar variant = identification.size() >= 4 ? identification.at(3) : QChar();
        for (auto [v, name] : Variants)
            if (variant == QLatin1Char(v))
                return QString::fromLatin1(name);
    }
    return QStringLiteral("Unknown");
}

TQuorvaKModuleRow QuorvaKModuleRow(int slot, const QString& text)
{
    const QChar kind = text.isEmpty() ? QChar() : text.at(0);
    QString name = QStringLiteral("Unknown");
    // The slot, counted from 1, decides how the first letter is read: slots 1-6 take I/O modules,
    // 7 and 8 network modules, 9 and 10 one kind each. A letter that does not belong to the slot
    // leaves the name at "Unknown".
    if (slot <= 6) {
        static const char* const IoNames[6]
            = { "QEM-IOA1", "QEM-IOB1", "QEM-IOC1", "QEM-IOA2", "QEM-IOB2", "QEM-IOC2" };
        // The place of the letter in "ABCDEF" is the index into IoNames. The name follows the
        // letter alone, not which of the six slots it was found in.
        const int k = QStringLiteral("ABCDEF").indexOf(kind);
        if (k >= 0 && !kind.isNull()) {
            name = QString::fromLatin1(IoNames[k]);
            // The second character tells voltage from current, but only for the B, C, E and F
            // modules: "C1" in one of these slots is "QEM-IOC1 (A)".
            const QChar variant = text.size() > 1 ? text.at(1) : QChar();
            if (QStringLiteral("BCEF").contains(kind) && variant == QLatin1Char('0'))
                name += QStringLiteral(" (V)");
            else if (QStringLiteral("BCEF").contains(kind) && variant == QLatin1Char('1'))
                name += QStringLiteral(" (A)");
        }
    } else if (slot <= 8) {
        if (kind == QLatin1Char('E'))
            name = QStringLiteral("QEM-Net");
        else if (kind == QLatin1Char('P'))
            name = QStringLiteral("QEM-Profi");
    } else if (slot == 9 && kind == QLatin1Char('T')) {
        name = QStringLiteral("QEM-T");
    } else if (slot == 10 && kind == QLatin1Char('R')) {
        name = QStringLiteral("QEM-RT");
    }
    TQuorvaKModuleRow row;
    const QString code = PrintableText(text.left(2));
    // An empty code leaves the caption empty, so an unused slot does not appear as "Unknown".
    row.Caption = code.isEmpty() ? code : code + QStringLiteral(" (") + name + QLatin1Char(')');
    // Eight characters for each slot: two of code, three of hardware and three of software
    // version. "A0102110" gives 1.02 and 1.10.
    row.Hardware = Version(text.mid(2, 3));
    row.Software = Version(text.mid(5, 3));
    return row;
}

QList<TQuorvaKModuleRow> QuorvaKModuleRows(const QList<std::uint16_t>& words)
{
    // First word of each slot's four-word text. The first eight follow one another, but slot 10
    // begins seven words after slot 9.
    static const int SlotWord[10] = { 0, 4, 8, 12, 16, 20, 24, 28, 32, 39 };
    // Only the 46-word reply reaches slots 9 and 10, whose last text ends at word 42.
    const int slotCount = words.size() == 46 ? 10 : 8;
    QList<TQuorvaKModuleRow> rows;
    for (int s = 0; s < slotCount; ++s)
        rows += QuorvaKModuleRow(s + 1, RegisterCharsText(words, SlotWord[s], 4));
    return rows;
}

QString QuorvaKNameText(const QList<std::uint16_t>& words, int first, int count)
{
    const QString text = RegisterCharsText(words, first, count);
    // The name ends at the first zero character; a name that fills all its registers has none and
    // is returned whole.
    const qsizetype end = text.indexOf(QChar(0));
    return end < 0 ? text : text.left(end);
}

bool QuorvaKRelayModuleHasRelays(const QList<std::uint16_t>& words)
{
    // Word 32 is where slot 9 begins in QuorvaKModuleRows. Three codes are known to have no
    // relays, and any other code counts as having them.
    const QString code = RegisterCharsText(words, 32, 1);
    return code != QLatin1String("T0") && code != QLatin1String("T1") && code != QLatin1String("T2");
}

TQuorvaKModuleTypes QuorvaKModuleTypesOf(const QList<std::uint16_t>& words)
{
    TQuorvaKModuleTypes types;
    // Guards the access to words[2] below; with a shorter list the types keep their defaults.
    if (words.size() < 3)
        return types;
    const QString first = RegisterCharsText(words, 0, 1);
    // 0 and 1 tell the two known module types apart, and -1 stands for any other code.
    types.First = first == QLatin1String("A0") ? 0 : (first == QLatin1String("D0") ? 1 : -1);
    const QString third = RegisterCharsText(words, 2, 1);
    const QChar kind = third.at(0);
    const bool known = third.at(1) == QLatin1Char('0') || third.at(1) == QLatin1Char('1');
    // The letter counts only when followed by '0' or '1': "C1" gives 0, "F0" gives 1 and "C2"
    // gives -1.
    types.Third = known && kind == QLatin1Char('C') ? 0 : (known && kind == QLatin1Char('F') ? 1 : -1);
    // The second character of the same code, passed on as text and left empty when it cannot be
    // printed.
    const QChar flag(LowByte(words[2]));
    types.AiFlag = flag.isPrint() ? QString(flag) : QString();
    return types;
}

bool QuorvaKDiCounts(const std::array<std::uint16_t, 6>& masks, int input)
{
    // The first input of modules 11, 21, 31, 12, 22, 32.
    static constexpr int FirstInput[6] = { 0, 6, 10, 14, 20, 24 };
    if (input < 0 || input >= 28)
        return false;
    // Steps down from the last module until its first input is not above the one sought; input 0
    // belongs to module 0, so the loop ends. Input 12 stops at module 2, whose first input is 10,
    // and tests bit 2 of that mask. The masks must be in the order of FirstInput.
    int module = 5;
    while (input < FirstInput[module])
        --module;
    return (masks[static_cast<std::size_t>(module)] >> (input - FirstInput[module]) & 1) != 0;
}

QString QuorvaKSoeInputText(std::uint16_t states, int input)
{
    return OnOffText((states >> input & 1) != 0);
}

QString QuorvaKSoeModuleText(std::uint16_t value)
{
    static const char* const Modules[6] = { "QEM-IOA1", "QEM-IOB1", "QEM-IOC1", "QEM-IOA2", "QEM-IOB2", "QEM-IOC2" };
    // Modules are numbered from 1, so the check also keeps 0 from indexing before the table.
    return value >= 1 && value <= 6 ? QString::fromLatin1(Modules[value - 1]) : QStringLiteral("??");
}

QString QuorvaKNewestRecordText(std::uint16_t value, int slotCount, const QString& firmware)
{
    // Below firmware 3.01 a 0 means the last slot, so with 16 slots it is shown as 16. From 3.01
    // on, 0 is shown as it is.
    const bool lastSlot = value == 0 && !FirmwareFrom(firmware, "3.01");
    return QString::number(lastSlot ? slotCount : static_cast<int>(value));
}

QString QuorvaKEventReasonText(std::uint16_t reason, const QString& firmware)
{
    // Before 3.01 the word is a plain code, 1 or 2, and other values give an empty text. Later it
    // is a set of bits, so the same number has another meaning and the firmware must be tested
    // first.
    if (!FirmwareFrom(firmware, "3.01")) {
        if (reason == 1)
            return QStringLiteral("Voltage Sag");
        if (reason == 2)
            return QStringLiteral("Voltage Swell");
        return {};
    }
    QString text;
    // Bits 0-2 are the phases with a sag, bits 3-5 those with a swell, and both may occur
    // together: 0x0011 gives "Voltage Sag (A); Voltage Swell (B)".
    const std::uint16_t sags = reason & 7;
    const std::uint16_t swells = reason >> 3 & 7;
    if (sags)
        text = QStringLiteral("Voltage Sag (") + Phases(sags) + QLatin1Char(')');
    if (swells) {
        if (!text.isEmpty())
            text += QStringLiteral("; ");
        text += QStringLiteral("Voltage Swell (") + Phases(swells) + QLatin1Char(')');
    }
    return text;
}

QString QuorvaKSwitchingModeText(int mode)
{
    // Modes run through the modules' inputs in the order 11, 21, 31, 12, 22, 32.
    struct TRange {
        int First, Last, Offset;
    };
    // Adding the offset of its range turns a mode into the input id: 7 + 204 is 211 and 28 + 296
    // is 324. Modes outside 1-28 match no range and mean control by communication.
    static const TRange Ranges[]
        = { { 1, 6, 110 }, { 7, 10, 204 }, { 11, 14, 300 }, { 15, 20, 106 }, { 21, 24, 200 }, { 25, 28, 296 } };
    for (const TRange& r : Ranges)
        if (mode >= r.First && mode <= r.Last)
            return QStringLiteral("DI %1 Control").arg(mode + r.Offset);
    return QStringLiteral("Comm. Control");
}

QString QuorvaKBidiDirectionText(std::uint16_t word)
{
    // Any word other than 1 takes the first text, so the index stays within 0 and 1.
    return QString::fromLatin1(cstQuorvaK::BidiDirectionTexts[word == 1 ? 1 : 0]);
}

QString QuorvaKPulseReadingText(std::uint16_t high, std::uint16_t low, const QString& ratio)
{
    double factor = 0;
    // The unsigned count times the configured ratio, which may carry a unit. A ratio that cannot
    // be read gives an empty text rather than 0.
    return TryParseFloatWithUnit(ratio, factor) ? FloatToStr(UnsignedPair(high, low) * factor) : QString();
}

QString QuorvaKAnalogReadingText(std::uint16_t raw, const QString& ratio, const QString& offset)
{
    double factor = 1;
    double shift = 0;
    // The offset is subtracted, not added: raw 1000 with ratio 0.01 and offset 2 gives 8. If
    // either text is not a number the result is empty.
    return TryStrToFloat(ratio, factor) && TryStrToFloat(offset, shift) ? FloatToStr(raw * factor - shift) : QString();
}

QString FormatHexWord(std::uint16_t word)
{
    return QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
}
