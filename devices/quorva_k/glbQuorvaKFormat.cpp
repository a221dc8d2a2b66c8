#include "glbQuorvaKFormat.h"

#include "FormatSettings.h"
#include "glbMain.h"
#include "glbQuorvaKReads.h"
#include "glbValueText.h"

#include <QRadioButton>

#include <bit>
#include <cmath>
#include <limits>

namespace {

// Fixed decimals with the regional separator; a value that rounds to zero loses its sign.
QString Fixed(double v, int decimals)
{
    if (!std::isfinite(v))
        return {};
    QString text = FormatFixed(v, decimals);
    if (text.startsWith(QLatin1Char('-'))) {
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
    return Fixed(v, DecimalsByMagnitude(v, limits, most));
}

std::int16_t Signed16(int raw)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw & 0xFFFF));
}

std::uint32_t ULong(std::uint16_t first, std::uint16_t second)
{
    return static_cast<std::uint32_t>(first) << 16 | second;
}

// An active or reactive energy: signed from firmware "3.01", unsigned below.
double EnergyRaw(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    const std::uint32_t raw = ULong(first, second);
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
    const double rounded = std::nearbyint(v); // the default rounding mode: halves to even
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<std::int32_t>::min()
        || rounded > std::numeric_limits<std::int32_t>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return static_cast<std::int32_t>(rounded);
}

} // namespace

TQuorvaKFormatInputs QuorvaKFormatInputs(const TQuorvaKFields& fields, const QString& firmware)
{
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
    TQuorvaKFormatInputs in = QuorvaKFormatInputs(fields, firmware);
    in.PtRatio = ratios.Pt;
    in.CtRatio = ratios.Ct;
    in.NeutralCtRatio = ratios.NeutralCt;
    return in;
}

bool QuorvaKSensorInput(int currentInputType)
{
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
    return WithUnit(VoltageNumberText(raw * in.PtRatio / 10), " V");
}

QString FormatCurrent(const TQuorvaKFormatInputs& in, int raw)
{
    return WithUnit(CurrentNumberText(raw * in.CtRatio / 1000), " A");
}

QString FormatNeutralCurrent(const TQuorvaKFormatInputs& in, int raw)
{
    return WithUnit(CurrentNumberText(raw * in.NeutralCtRatio / 1000), " A");
}

QString FormatActivePower(const TQuorvaKFormatInputs& in, int raw)
{
    return WithUnit(PowerNumberText(Signed16(raw) * in.PtRatio * in.CtRatio / 1000), " kW");
}

QString FormatReactivePower(const TQuorvaKFormatInputs& in, int raw)
{
    return WithUnit(PowerNumberText(Signed16(raw) * in.PtRatio * in.CtRatio / 1000), " kvar");
}

QString FormatApparentPower(const TQuorvaKFormatInputs& in, int raw)
{
    return WithUnit(PowerNumberText(raw * in.PtRatio * in.CtRatio / 1000), " kVA");
}

QString FormatPowerFactor(int raw)
{
    return PowerFactorNumberText(Signed16(raw) / 1000.0);
}

QString FormatFrequency(const TQuorvaKFormatInputs& in, int raw)
{
    return WithUnit(FrequencyNumberText(raw / (in.HardwareVariant == 3 ? 10.0 : 100.0)), " Hz");
}

QString FormatTemperature(int raw)
{
    if (raw == 0x7FFF)
        return QStringLiteral("---");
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
    return WithUnit(EnergyNumberText(EnergyRaw(in, first, second) / 10), " kWh");
}

QString FormatReactiveEnergy(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
    return WithUnit(EnergyNumberText(EnergyRaw(in, first, second) / 10), " kvarh");
}

QString FormatApparentEnergy(std::uint16_t first, std::uint16_t second)
{
    return WithUnit(EnergyNumberText(ULong(first, second) / 10.0), " kVAh");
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
    return WithUnit(FineEnergyNumberText(ULong(first, second) / 1000.0), " kVAh");
}

QString FormatUInt32(std::uint16_t first, std::uint16_t second)
{
    return QString::number(ULong(first, second));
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
    return WithUnit(PercentTenthsNumberText(Float(first, second) * 100), " %");
}

QString FormatFloatLoadType(std::uint16_t first, std::uint16_t second)
{
    return CharacterOf(Float(first, second));
}

QString FormatFloatAnalogValue(std::uint16_t first, std::uint16_t second, bool milliampere)
{
    return WithUnit(AnalogNumberText(Float(first, second)), milliampere ? " mA" : " V");
}

QString FormatFloatVoltageScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second)
{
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
    return {};
}

// ---- Conversions ----

float RegistersToFloat(std::uint16_t first, std::uint16_t second)
{
    return std::bit_cast<float>(ULong(first, second));
}

QString WordToBitText(std::uint16_t value)
{
    QString text(16, QLatin1Char('0'));
    for (int bit = 0; bit < 16; ++bit)
        if (value & (1u << bit))
            text[15 - bit] = QLatin1Char('1');
    return text;
}

QString FormatPackedDate(std::uint16_t first, std::uint16_t second)
{
    return QStringLiteral("%1-%2-%3")
        .arg(2000 + (first >> 8))
        .arg(first & 0xFF, 2, 10, QLatin1Char('0'))
        .arg(second >> 8, 2, 10, QLatin1Char('0'));
}

QString FormatPackedTime(std::uint16_t second, std::uint16_t third)
{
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
    return QStringLiteral(",%1").arg(static_cast<std::uint16_t>(value), 2, 16, QLatin1Char('0')).toUpper();
}

std::int32_t TextToTenths(const QString& text)
{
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
    const auto kind = code <= 4 ? TQuorvaKEnergyKind::Active
        : code <= 8             ? TQuorvaKEnergyKind::Reactive
                                : TQuorvaKEnergyKind::Apparent;
    return FormatEnergyOfKind(in, kind, energyResolution, first, second);
}

void SetRadioPair(int value, QRadioButton* first, QRadioButton* second)
{
    if (value < 0 || !first || !second)
        return;
    (value == 0 ? first : second)->setChecked(true);
    (value == 0 ? second : first)->setChecked(false);
}

int GetRadioPair(const QRadioButton* first, const QRadioButton* second)
{
    if (first && first->isChecked())
        return 0;
    if (second && second->isChecked())
        return 1;
    return -1;
}
