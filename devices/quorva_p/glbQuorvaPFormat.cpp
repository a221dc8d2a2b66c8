#include "glbQuorvaPFormat.h"

#include "FormatSettings.h"
#include "glbMain.h"
#include "glbRegisterWords.h"
#include "glbTouText.h"
#include "glbTransformerRatio.h"
#include "glbValueText.h"

#include <bit>
#include <cmath>
#include <limits>

namespace QuorvaP {

namespace {

// Four steps by magnitude: below 10 three decimals, below 100 two, below 1000 one, else none.
QString FourSteps(double v)
{
    return FiniteFixed(v, DecimalsByMagnitude(v, { 10, 100, 1000 }, 3));
}

double Signed16(int raw)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw & 0xFFFF));
}

double Unsigned16(int raw)
{
    return static_cast<std::uint16_t>(raw & 0xFFFF);
}

// Energies count unsigned below firmware "3.01", signed from it.
double EnergyPair(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low)
{
    return EnergySigned(in.Firmware) ? static_cast<double>(SignedPair(high, low))
                                     : static_cast<double>(UnsignedPair(high, low));
}

double FloatPair(std::uint16_t high, std::uint16_t low)
{
    return static_cast<double>(std::bit_cast<float>(UnsignedPair(high, low)));
}

QString TwoDigits(int value)
{
    const QString text = QString::number(value);
    return text.size() < 2 ? QLatin1Char('0') + text : text;
}

[[noreturn]] void NotAFloat(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text).toStdString());
}

[[noreturn]] void NotAnInteger(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
}

// The register value nearest to the scaled number, halves to the even neighbour. A value that
// fits no register is refused like a text that is not a number.
std::int32_t Rounded(double value, const QString& text)
{
    const double r = std::nearbyint(value);
    if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min()
        || r > std::numeric_limits<std::int32_t>::max())
        NotAFloat(text);
    return static_cast<std::int32_t>(r);
}

// A ratio of 0 (a meter whose PT or CT settings read 0) turns no text into a register.
int StrictInt(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        NotAnInteger(text);
    return value;
}

// Alarm items by code.
enum class TAlarmKind {
    None,
    Frequency,
    Voltage,
    Current,
    NeutralCurrent,
    ActivePower,
    ReactivePower,
    ApparentPower,
    PowerFactor,
    Percent,
    PercentHundredths,
    PhaseSequence
};

TAlarmKind AlarmKind3(int code)
{
    if (code == 1)
        return TAlarmKind::Frequency;
    if (code >= 2 && code <= 9)
        return TAlarmKind::Voltage;
    if ((code >= 10 && code <= 12) || code == 15 || code == 16 || (code >= 38 && code <= 40))
        return TAlarmKind::Current;
    if (code == 13 || code == 14 || code == 41)
        return TAlarmKind::NeutralCurrent;
    if ((code >= 17 && code <= 20) || code == 35)
        return TAlarmKind::ActivePower;
    if ((code >= 21 && code <= 24) || code == 36)
        return TAlarmKind::ReactivePower;
    if ((code >= 25 && code <= 28) || code == 37)
        return TAlarmKind::ApparentPower;
    if (code >= 29 && code <= 32)
        return TAlarmKind::PowerFactor;
    if (code == 33 || code == 34)
        return TAlarmKind::Percent;
    if (code >= 42 && code <= 50)
        return TAlarmKind::PercentHundredths;
    if (code == 51)
        return TAlarmKind::PhaseSequence;
    return TAlarmKind::None;
}

// The older list: the neutral current (code 10) scales with the CT ratio like the phases.
TAlarmKind AlarmKindOld(int code)
{
    if (code == 0)
        return TAlarmKind::Frequency;
    if (code >= 1 && code <= 6)
        return TAlarmKind::Voltage;
    if ((code >= 7 && code <= 10) || (code >= 28 && code <= 30))
        return TAlarmKind::Current;
    if ((code >= 11 && code <= 14) || code == 26)
        return TAlarmKind::ActivePower;
    if ((code >= 15 && code <= 18) || code == 27)
        return TAlarmKind::ReactivePower;
    if (code == 19 || (code >= 31 && code <= 34))
        return TAlarmKind::ApparentPower;
    if (code >= 20 && code <= 23)
        return TAlarmKind::PowerFactor;
    if (code == 24 || code == 25)
        return TAlarmKind::Percent;
    return TAlarmKind::None;
}

TAlarmKind AlarmKindOf(const QString& firmware, int code)
{
    return FirmwareFrom(firmware, "3.01") ? AlarmKind3(code) : AlarmKindOld(code);
}

TAlarmKind AlarmKindOf(const TQuorvaPFormatInputs& in, int code)
{
    return AlarmKindOf(in.Firmware, code);
}

// How each kind's set point register holds its value, as the set-point number routines read it.
struct TAlarmKindForm {
    TAlarmKind Kind;
    TAlarmSetpointForm Form;
};
constexpr TAlarmKindForm AlarmKindForms[] = {
    { TAlarmKind::None, { false, false } },
    { TAlarmKind::Frequency, { false, false } },
    { TAlarmKind::Voltage, { false, true } },
    { TAlarmKind::Current, { false, true } },
    { TAlarmKind::NeutralCurrent, { false, true } },
    { TAlarmKind::ActivePower, { true, true } },
    { TAlarmKind::ReactivePower, { true, true } },
    { TAlarmKind::ApparentPower, { false, true } },
    { TAlarmKind::PowerFactor, { true, false } },
    { TAlarmKind::Percent, { false, false } },
    { TAlarmKind::PercentHundredths, { false, false } },
    { TAlarmKind::PhaseSequence, { false, false } },
};

} // namespace

bool EnergySigned(const QString& firmware)
{
    return FirmwareFrom(firmware, "3.01");
}

// ---- Digits ----

QString VoltageDigits(double v)
{
    return std::fabs(v) >= 1000 ? FiniteFixed(v, 0) : FiniteFixed(v, 1);
}

QString CurrentDigits(double v)
{
    return FourSteps(v);
}

QString PowerDigits(double v)
{
    return FourSteps(v);
}

QString PowerFactorDigits(double v)
{
    return FiniteFixed(v, 3);
}

QString FrequencyDigits(double v)
{
    return FiniteFixed(v, 2);
}

QString PercentDigits(double v)
{
    return v == 100.0 ? QStringLiteral("100") : FiniteFixed(v, 1);
}

QString PercentHundredthsDigits(double v)
{
    return v == 100.0 ? QStringLiteral("100") : FiniteFixed(v, 2);
}

QString LoadTypeDigits(double v)
{
    return FiniteFixed(v, 0);
}

QString EnergyDigits(double v)
{
    return FiniteFixed(v, 1);
}

QString EnergyFineDigits(double v)
{
    return FiniteFixed(v, 3);
}

// ---- Value texts ----

QString VoltageText(double v)
{
    return WithUnit(VoltageDigits(v), " V");
}
QString CurrentText(double v)
{
    return WithUnit(CurrentDigits(v), " A");
}
QString ActivePowerText(double v)
{
    return WithUnit(PowerDigits(v), " kW");
}
QString ReactivePowerText(double v)
{
    return WithUnit(PowerDigits(v), " kvar");
}
QString ApparentPowerText(double v)
{
    return WithUnit(PowerDigits(v), " kVA");
}
QString PowerFactorText(double v)
{
    return PowerFactorDigits(v);
}
QString FrequencyText(double v)
{
    return WithUnit(FrequencyDigits(v), " Hz");
}
QString PercentText(double v)
{
    return WithUnit(PercentDigits(v), " %");
}
QString PercentHundredthsText(double v)
{
    return WithUnit(PercentHundredthsDigits(v), " %");
}
QString ActiveEnergyText(double v)
{
    return WithUnit(EnergyDigits(v), " kWh");
}
QString ReactiveEnergyText(double v)
{
    return WithUnit(EnergyDigits(v), " kvarh");
}
QString ApparentEnergyText(double v)
{
    return WithUnit(EnergyDigits(v), " kVAh");
}
QString ActiveEnergyFineText(double v)
{
    return WithUnit(EnergyFineDigits(v), " kWh");
}
QString ReactiveEnergyFineText(double v)
{
    return WithUnit(EnergyFineDigits(v), " kvarh");
}
QString ApparentEnergyFineText(double v)
{
    return WithUnit(EnergyFineDigits(v), " kVAh");
}

QString LoadTypeText(double v)
{
    // The meter sends a character code: shown as the other families show it.
    return LoadTypeCharacter(v);
}

// ---- One register ----

QString FormatVoltage(const TQuorvaPFormatInputs& in, int raw)
{
    return VoltageText(Unsigned16(raw) * in.PtRatio / 10);
}
QString FormatCurrent(const TQuorvaPFormatInputs& in, int raw)
{
    return CurrentText(Unsigned16(raw) * in.CtRatio / 1000);
}
QString FormatNeutralCurrent(const TQuorvaPFormatInputs& in, int raw)
{
    return CurrentText(Unsigned16(raw) * in.NeutralCtRatio / 1000);
}
QString FormatActivePower(const TQuorvaPFormatInputs& in, int raw)
{
    return ActivePowerText(Signed16(raw) * in.PtRatio * in.CtRatio / 1000);
}
QString FormatReactivePower(const TQuorvaPFormatInputs& in, int raw)
{
    return ReactivePowerText(Signed16(raw) * in.PtRatio * in.CtRatio / 1000);
}
QString FormatApparentPower(const TQuorvaPFormatInputs& in, int raw)
{
    return ApparentPowerText(Unsigned16(raw) * in.PtRatio * in.CtRatio / 1000);
}
QString FormatPowerFactor(const TQuorvaPFormatInputs&, int raw)
{
    return FiniteFixed(Signed16(raw) / 1000, 3);
}
QString FormatFrequency(const TQuorvaPFormatInputs&, int raw)
{
    return WithUnit(FiniteFixed(Unsigned16(raw) / 100, 2), " Hz");
}
QString FormatPercent(const TQuorvaPFormatInputs&, int raw)
{
    return PercentText(Unsigned16(raw) / 10);
}
QString FormatPercentHundredths(const TQuorvaPFormatInputs&, int raw)
{
    return PercentHundredthsText(Unsigned16(raw) / 100);
}
QString FormatThousandths(const TQuorvaPFormatInputs&, int raw)
{
    return FiniteFixed(Unsigned16(raw) / 1000, 3);
}
QString FormatTenths(const TQuorvaPFormatInputs&, int raw)
{
    return FiniteFixed(Unsigned16(raw) / 10, 1);
}
QString FormatAngleTenths(const TQuorvaPFormatInputs&, int raw)
{
    return FiniteFixed(Signed16(raw) / 10, 1) + QLatin1Char(' ') + DegreeSign();
}
QString FormatLoadType(const TQuorvaPFormatInputs&, int raw)
{
    return LoadTypeText(Unsigned16(raw));
}

// ---- Register pairs ----

QString FormatActiveEnergy(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low)
{
    return ActiveEnergyText(EnergyPair(in, high, low) / 10);
}
QString FormatReactiveEnergy(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low)
{
    return ReactiveEnergyText(EnergyPair(in, high, low) / 10);
}
QString FormatApparentEnergy(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low)
{
    return ApparentEnergyText(EnergyPair(in, high, low) / 10);
}
QString FormatActiveEnergyFine(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return ActiveEnergyFineText(static_cast<double>(SignedPair(high, low)) / 1000);
}
QString FormatReactiveEnergyFine(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return ReactiveEnergyFineText(static_cast<double>(SignedPair(high, low)) / 1000);
}
QString FormatApparentEnergyFine(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return ApparentEnergyFineText(static_cast<double>(SignedPair(high, low)) / 1000);
}

// ---- Float pairs ----

QString FormatFloatVoltage(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return VoltageText(FloatPair(high, low));
}
QString FormatFloatCurrent(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return CurrentText(FloatPair(high, low));
}
QString FormatFloatActivePower(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return ActivePowerText(FloatPair(high, low) / 1000);
}
QString FormatFloatReactivePower(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return ReactivePowerText(FloatPair(high, low) / 1000);
}
QString FormatFloatApparentPower(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return ApparentPowerText(FloatPair(high, low) / 1000);
}
QString FormatFloatPowerFactor(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return PowerFactorText(FloatPair(high, low));
}
QString FormatFloatFrequency(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return FrequencyText(FloatPair(high, low));
}
QString FormatFloatPercent(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return PercentText(FloatPair(high, low) * 100);
}
QString FormatFloatLoadType(const TQuorvaPFormatInputs&, std::uint16_t high, std::uint16_t low)
{
    return LoadTypeText(FloatPair(high, low));
}

// ---- Set-point numbers ----

QString FormatVoltageNumber(const TQuorvaPFormatInputs& in, int raw)
{
    return VoltageDigits(Unsigned16(raw) * in.PtRatio / 10);
}
QString FormatCurrentNumber(const TQuorvaPFormatInputs& in, int raw)
{
    return CurrentDigits(Unsigned16(raw) * in.CtRatio / 1000);
}
QString FormatNeutralCurrentNumber(const TQuorvaPFormatInputs& in, int raw)
{
    return CurrentDigits(Unsigned16(raw) * in.NeutralCtRatio / 1000);
}
QString FormatActivePowerNumber(const TQuorvaPFormatInputs& in, int raw)
{
    return PowerDigits(Signed16(raw) * in.PtRatio * in.CtRatio / 1000);
}
QString FormatReactivePowerNumber(const TQuorvaPFormatInputs& in, int raw)
{
    return PowerDigits(Signed16(raw) * in.PtRatio * in.CtRatio / 1000);
}
QString FormatApparentPowerNumber(const TQuorvaPFormatInputs& in, int raw)
{
    return PowerDigits(Unsigned16(raw) * in.PtRatio * in.CtRatio / 1000);
}
QString FormatPowerFactorNumber(const TQuorvaPFormatInputs&, int raw)
{
    return FiniteFixed(Signed16(raw) / 1000, 3);
}
QString FormatFrequencyNumber(const TQuorvaPFormatInputs&, int raw)
{
    return FiniteFixed(Unsigned16(raw) / 100, 2);
}
QString FormatPercentNumber(const TQuorvaPFormatInputs&, int raw)
{
    return PercentDigits(Unsigned16(raw) / 10);
}
QString FormatPercentHundredthsNumber(const TQuorvaPFormatInputs&, int raw)
{
    return PercentHundredthsDigits(Unsigned16(raw) / 100);
}

// ---- Alarms ----

QString FormatAlarmValue(const TQuorvaPFormatInputs& in, int code, int raw)
{
    switch (AlarmKind3(code)) {
    case TAlarmKind::Frequency:
        return FormatFrequency(in, raw);
    case TAlarmKind::Voltage:
        return FormatVoltage(in, raw);
    case TAlarmKind::Current:
        return FormatCurrent(in, raw);
    case TAlarmKind::NeutralCurrent:
        return FormatNeutralCurrent(in, raw);
    case TAlarmKind::ActivePower:
        return FormatActivePower(in, raw);
    case TAlarmKind::ReactivePower:
        return FormatReactivePower(in, raw);
    case TAlarmKind::ApparentPower:
        return FormatApparentPower(in, raw);
    case TAlarmKind::PowerFactor:
        return FormatPowerFactor(in, raw);
    case TAlarmKind::Percent:
        return FormatPercent(in, raw);
    case TAlarmKind::PercentHundredths:
        return FormatPercentHundredths(in, raw);
    case TAlarmKind::PhaseSequence:
        return FormatAngleTenths(in, raw);
    case TAlarmKind::None:
        break;
    }
    return {};
}

QString FormatAlarmSetpoint(const TQuorvaPFormatInputs& in, int code, int raw)
{
    switch (AlarmKindOf(in, code)) {
    case TAlarmKind::Frequency:
        return FormatFrequencyNumber(in, raw);
    case TAlarmKind::Voltage:
        return FormatVoltageNumber(in, raw);
    case TAlarmKind::Current:
        return FormatCurrentNumber(in, raw);
    case TAlarmKind::NeutralCurrent:
        return FormatNeutralCurrentNumber(in, raw);
    case TAlarmKind::ActivePower:
        return FormatActivePowerNumber(in, raw);
    case TAlarmKind::ReactivePower:
        return FormatReactivePowerNumber(in, raw);
    case TAlarmKind::ApparentPower:
        return FormatApparentPowerNumber(in, raw);
    case TAlarmKind::PowerFactor:
        return FormatPowerFactorNumber(in, raw);
    case TAlarmKind::Percent:
        return FormatPercentNumber(in, raw);
    case TAlarmKind::PercentHundredths:
        return FormatPercentHundredthsNumber(in, raw);
    case TAlarmKind::PhaseSequence:
        return QString::number(raw);
    case TAlarmKind::None:
        break;
    }
    return {};
}

std::int32_t ParseAlarmValue(const TQuorvaPFormatInputs& in, int code, const QString& text)
{
    switch (AlarmKindOf(in, code)) {
    case TAlarmKind::Frequency:
        return TextToFrequencyRegister(text);
    case TAlarmKind::Voltage:
        return TextToVoltageRegister(in, text);
    case TAlarmKind::Current:
        return TextToCurrentRegister(in, text);
    case TAlarmKind::NeutralCurrent:
        return TextToNeutralCurrentRegister(in, text);
    case TAlarmKind::ActivePower:
    case TAlarmKind::ReactivePower:
    case TAlarmKind::ApparentPower:
        return TextToPowerRegister(in, text);
    case TAlarmKind::PowerFactor:
        return TextToPowerFactorRegister(text);
    case TAlarmKind::Percent:
        return TextToPercentRegister(text);
    case TAlarmKind::PercentHundredths:
        return TextToPercentHundredthsRegister(text);
    case TAlarmKind::PhaseSequence:
        return StrictInt(text);
    case TAlarmKind::None:
        break;
    }
    return 0;
}

TAlarmSetpointForm AlarmSetpointForm(const QString& firmware, int code)
{
    const TAlarmKind kind = AlarmKindOf(firmware, code);
    for (const TAlarmKindForm& k : AlarmKindForms)
        if (k.Kind == kind)
            return k.Form;
    return {};
}

QString FormatAlarmDelay(int raw)
{
    return QString::number(static_cast<std::int64_t>(raw) * 300);
}

std::int32_t ParseAlarmDelay(const QString& text)
{
    return ParseIntWithUnit(text) / 300;
}

// ---- Text to register ----

std::int32_t TextToVoltageRegister(const TQuorvaPFormatInputs& in, const QString& text)
{
    const double v = ParseFloatWithUnit(text);
    return Rounded(TransformerRatio::ToSecondary(v, in.PtRatio, "PT") * 10, text);
}
std::int32_t TextToCurrentRegister(const TQuorvaPFormatInputs& in, const QString& text)
{
    const double v = ParseFloatWithUnit(text);
    return Rounded(TransformerRatio::ToSecondary(v, in.CtRatio, "CT") * 1000, text);
}
std::int32_t TextToNeutralCurrentRegister(const TQuorvaPFormatInputs& in, const QString& text)
{
    const double v = ParseFloatWithUnit(text);
    return Rounded(TransformerRatio::ToSecondary(v, in.NeutralCtRatio, "neutral CT") * 1000, text);
}
std::int32_t TextToPowerRegister(const TQuorvaPFormatInputs& in, const QString& text)
{
    const double v = ParseFloatWithUnit(text);
    return Rounded(
        TransformerRatio::ToSecondary(TransformerRatio::ToSecondary(v, in.PtRatio, "PT"), in.CtRatio, "CT") * 1000,
        text);
}
std::int32_t TextToPowerFactorRegister(const QString& text)
{
    return Rounded(ParseFloatWithUnit(text) * 1000, text);
}
std::int32_t TextToFrequencyRegister(const QString& text)
{
    return Rounded(ParseFloatWithUnit(text) * 100, text);
}
std::int32_t TextToPercentRegister(const QString& text)
{
    return Rounded(ParseFloatWithUnit(text) * 10, text);
}
std::int32_t TextToPercentHundredthsRegister(const QString& text)
{
    return Rounded(ParseFloatWithUnit(text) * 100, text);
}
std::int32_t TextToTenths(const QString& text)
{
    return Rounded(ParseFloatWithUnit(text) * 10, text);
}
std::int32_t TextToThousandths(const QString& text)
{
    return Rounded(ParseFloatWithUnit(text) * 1000, text);
}

// ---- Dates, times and command texts (the TOU and holiday texts are the framework's, shared by every family) ----

QString CompactDateTimeText(const QString& text)
{
    return TouText::CompactDateTimeText(text);
}

QString ByteHexField(int value)
{
    return QLatin1Char(',') + QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

QString DigitPairsToWordFields(const QString& text)
{
    return TouText::DigitPairsToWordFields(text);
}

QString ThreeDigitPairsToWordFields(const QString& text)
{
    return TouText::DigitPairsToThreeWordFields(text);
}

QString DateDigitsToByteFields(const QString& text)
{
    return TouText::HolidayDateToByteFields(text);
}

QString FormatPackedDate(std::uint16_t first, std::uint16_t second)
{
    return QString::number(2000 + (first >> 8)) + QLatin1Char('-') + TwoDigits(first & 0xFF) + QLatin1Char('-')
        + TwoDigits(second >> 8);
}

QString FormatPackedTime(std::uint16_t first, std::uint16_t second)
{
    return TwoDigits(first & 0xFF) + QLatin1Char(':') + TwoDigits(second >> 8) + QLatin1Char(':')
        + TwoDigits(second & 0xFF);
}

QString FormatPackedMonthDayYear(std::uint16_t first, std::uint16_t second)
{
    return TouText::FormatHolidayTableDate(first, second);
}

QString FormatMonthDayIdText(int a, int b, int c)
{
    return TouText::FormatMonthDayId(
        static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c));
}

QString FormatTimeIdText(int a, int b, int c)
{
    return TouText::FormatTimeTariff(
        static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b), static_cast<std::uint16_t>(c));
}

QDate ParseMonthDayYear(const QString& text)
{
    return TouText::ParseMonthDayYear(text);
}

QString FormatMonthDayYear(const QDate& date)
{
    return TouText::FormatMonthDayYear(date);
}

QString FormatTwoDigits(int value)
{
    return TwoDigits(value);
}

QString WordToBitText(int value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 16, 2, QLatin1Char('0'));
}

// ---- Words of the energy, log and information pages ----

namespace {

const char* const AlarmChannels[52] = { nullptr, "Frequency", "Volts AN", "Volts BN", "Volts CN", "Volts LN Average",
    "Volts AB", "Volts BC", "Volts CA", "Volts LL Average", "I A", "I B", "I C", "---", "I N", "I Total", "I Average",
    "Watt A", "Watt B", "Watt C", "Watt Total", "VAR A", "VAR B", "VAR C", "VAR Total", "VA A", "VA B", "VA C",
    "VA Total", "Pwr Factor A", "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total", "Unbalance V", "Unbalance I",
    "Dmd Watt Total", "Dmd VAR Total", "Dmd VA Total", "Dmd I A", "Dmd I B", "Dmd I C", "Dmd I N", "THD Volts AN/AB",
    "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average", "THD I A", "THD I B", "THD I C", "THD I N",
    "THD I Average", "Reverse Phase Sequence" };

// Characters `from`.. (counted from 1) of an identification or module text.
QString Chars(const QString& text, int from, int count)
{
    return text.mid(from - 1, count);
}

// "1" and "00" give "1.00": a dot after the first character of a version.
QString Dotted(const QString& text)
{
    return text.isEmpty() ? text : text.left(1) + QLatin1Char('.') + text.mid(1);
}

// "20YY-MM-DD" of the six date characters from `from`.
QString ReleaseDateAt(const QString& text, int from)
{
    return QStringLiteral("20") + Chars(text, from, 2) + QLatin1Char('-') + Chars(text, from + 2, 2) + QLatin1Char('-')
        + Chars(text, from + 4, 2);
}

} // namespace

QString StampDateText(std::uint16_t yearMonth, std::uint16_t dayHour)
{
    return QString::number(2000 + HighByte(yearMonth)) + QLatin1Char('-') + TwoDigits(LowByte(yearMonth))
        + QLatin1Char('-') + TwoDigits(HighByte(dayHour));
}

QString StampTimeText(std::uint16_t dayHour, std::uint16_t minuteSecond)
{
    return TwoDigits(LowByte(dayHour)) + QLatin1Char(':') + TwoDigits(HighByte(minuteSecond)) + QLatin1Char(':')
        + TwoDigits(LowByte(minuteSecond));
}

QString AlarmChannelText(int code)
{
    return code >= 1 && code <= 51 ? QString::fromLatin1(AlarmChannels[code]) : QString();
}

QString AlarmStateText(std::uint16_t word)
{
    return LowByte(word) == 0 ? QStringLiteral("In") : QStringLiteral("Out");
}

QString AlarmLimitText(std::uint16_t word)
{
    return QString::number(HighByte(word) + 1);
}

QString PQEventReasonText(std::uint16_t flags)
{
    struct TGroup {
        const char* Name;
        int FirstBit;
        const char* Letters[3];
    };
    static constexpr TGroup Groups[] = {
        { "Voltage Sag", 0, { "A", "B", "C" } },
        { "Over-Current", 3, { "A", "B", "C" } },
        { "Voltage Fail", 6, { "A", "B", "C" } },
        { "Phase Seq. Error", 9, { "V", "I", nullptr } },
    };
    QString reason;
    for (const TGroup& group : Groups) {
        QStringList set;
        for (int k = 0; k < 3 && group.Letters[k]; ++k)
            if (flags >> (group.FirstBit + k) & 1)
                set += QString::fromLatin1(group.Letters[k]);
        if (set.isEmpty())
            continue;
        if (!reason.isEmpty())
            reason += QStringLiteral("; ");
        reason += QString::fromLatin1(group.Name) + QStringLiteral(" (") + set.join('/') + QLatin1Char(')');
    }
    return reason;
}

QString SoeInputText(std::uint16_t states, int input)
{
    return (states >> input & 1) ? QStringLiteral("ON") : QStringLiteral("OFF");
}

QString ClockText(const QList<std::uint16_t>& w)
{
    static const char* const Days[7] = { ", SUN", ", MON", ", TUE", ", WED", ", THU", ", FRI", ", SAT" };
    QString text = QString::number(w[0]) + QLatin1Char('-') + TwoDigits(w[1]) + QLatin1Char('-') + TwoDigits(w[2])
        + QLatin1Char(' ') + TwoDigits(w[3]) + QLatin1Char(':') + TwoDigits(w[4]) + QLatin1Char(':') + TwoDigits(w[5]);
    if (w[6] < 7)
        text += QLatin1String(Days[w[6]]);
    return text;
}

QString OldClockText(const QList<std::uint16_t>& w)
{
    return QString::asprintf("%.4d-%.2d-%.2d %d:%.2d:%.2d", w[0], w[1], w[2], w[3], w[4], w[5]);
}

QString WiringCheckText(std::uint16_t word)
{
    static const std::pair<int, const char*> Faults[] = {
        { 14, "V A lacked phase" },
        { 13, "V B lacked phase" },
        { 12, "V C lacked phase" },
        { 10, "V A wired error" },
        { 9, "V B wired error" },
        { 8, "V C wired error" },
        { 6, "I A reversed" },
        { 5, "I B reversed" },
        { 4, "I C reversed" },
        { 2, "I A wired error" },
        { 1, "I B wired error" },
        { 0, "I C wired error" },
    };
    QString text;
    for (const auto& [bit, fault] : Faults)
        if (word >> bit & 1)
            text += QLatin1String(fault) + QStringLiteral("\r\n");
    return text.isEmpty() ? QStringLiteral("OK") : text;
}

QString ModelNameOf(const QString& id)
{
    static const std::pair<const char*, const char*> Codes[] = {
        { "FA", "Quorva-P1" },
        { "FB", "Quorva-P2" },
        { "FC", "Quorva-P3" },
        { "FD", "Quorva-P4" },
        { "FE", "Quorva-P5" },
        { "FL", "Quorva-P6" },
    };
    const QString code = id.left(2);
    QString name = QStringLiteral("Unknown");
    for (const auto& [c, n] : Codes)
        if (code == QLatin1String(c))
            name = QLatin1String(n);
    if ((code == QLatin1String("FP") || code == QLatin1String("FU")) && id.size() >= 4) {
        const QChar variant = id.at(3);
        if (variant >= QLatin1Char('1') && variant <= QLatin1Char('6'))
            name = QStringLiteral("Quorva-P") + variant;
    }
    return name;
}

bool Sealed(std::uint16_t word)
{
    return word == 10;
}

QString CurrentTariffText(std::uint16_t word)
{
    static const char* const Tariffs[4] = { "Sharp", "Peak", "Valley", "Normal" };
    return word < 4 ? QString::fromLatin1(Tariffs[word]) : QString();
}

QString RunTimeText(std::int32_t value, int decimals)
{
    return QString::number(value / (decimals == 2 ? 100.0 : 10.0), 'f', decimals) + QStringLiteral(" Hours");
}

QString TemperatureText(std::uint16_t word)
{
    return QString::number(static_cast<std::int16_t>(word) / 10.0, 'f', 1) + QLatin1Char(' ') + DegreeCelsiusSign();
}

QString SystemFrequencyText(std::uint16_t word)
{
    return word == 1 ? QStringLiteral("60 Hz") : QStringLiteral("50 Hz");
}

TQuorvaPIdentificationTexts IdentificationTextsOf(const QList<std::uint16_t>& words)
{
    const QString id = RegisterCharsText(words, 0, 9);
    return { PrintableText(Chars(id, 1, 4)), PrintableText(Chars(id, 5, 4)), PrintableText(Chars(id, 9, 4)),
        ReleaseDateAt(id, 13), ModelNameOf(id) };
}

TQuorvaPModule ModuleOf(const QList<std::uint16_t>& words)
{
    const QString text = RegisterCharsText(words, 0, 7);
    TQuorvaPModule module;
    QString kind;
    if (text.startsWith(QLatin1Char('E')))
        kind = QStringLiteral("QEM-Net");
    else if (text.startsWith(QLatin1Char('P')))
        kind = QStringLiteral("QEM-Profi");
    else
        return module;
    module.Known = true;
    const QString code = PrintableText(Chars(text, 1, 2));
    module.Type = code.isEmpty() ? code : code + QStringLiteral(" (") + kind + QLatin1Char(')');
    module.Hardware = Dotted(PrintableText(Chars(text, 3, 3)));
    module.Software = Dotted(PrintableText(Chars(text, 6, 3)));
    module.ReleaseDate = ReleaseDateAt(text, 9);
    return module;
}

} // namespace QuorvaP
