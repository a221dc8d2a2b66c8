#pragma once

#include "QuorvaKFields.h"

#include <QString>
#include <cstdint>

class QRadioButton;

// Quorva K register values as the program shows and logs them: one implementation for the device
// window's pages, the alarm texts, the data-log items and the logging values (which convert the
// text back, so the decimals chosen here are the logged resolution too).
//
// Every text that would show a value that is not a number or is infinite is empty, scaled
// values included: a meter that sends a NaN pattern shows a blank rather than "nan V", and
// logging reads no number back from it.

// What the formatters take from the logic form.
struct TQuorvaKFormatInputs {
    double PtRatio = 1.0;
    double CtRatio = 1.0;
    double NeutralCtRatio = 1.0;
    int HardwareVariant = 0; // 3 counts the frequency in 0.1 Hz
    QString Firmware; // signed 32-bit energies from "3.01"
};

TQuorvaKFormatInputs QuorvaKFormatInputs(const TQuorvaKFields& fields, const QString& firmware);
// The same with the ratios a set point is written with in place of the ratios shown.
TQuorvaKFormatInputs QuorvaKSetpointInputs(
    const TQuorvaKFields& fields, const QString& firmware, const TQuorvaKRatios& ratios);
// A sensor current input (kinds 333, 100 and 200) counts its CT secondary as 1.
bool QuorvaKSensorInput(int currentInputType);

// ---- Precision rules: a number to its text without unit (empty when not finite) ----
QString VoltageNumberText(double v);
QString CurrentNumberText(double v);
QString PowerNumberText(double v);
QString FloatVoltageNumberText(double v);
QString FloatCurrentNumberText(double v);
QString FloatPowerNumberText(double v);
QString PowerFactorNumberText(double v);
QString FrequencyNumberText(double v);
QString TemperatureNumberText(double v);
QString PercentTenthsNumberText(double v);
QString PercentHundredthsNumberText(double v);
QString IntegerNumberText(double v);
QString AnalogNumberText(double v);
QString EnergyNumberText(double v);
QString FineEnergyNumberText(double v);

// ---- One register (passed unsigned, 0..65535) ----
QString FormatVoltage(const TQuorvaKFormatInputs& in, int raw);
QString FormatCurrent(const TQuorvaKFormatInputs& in, int raw);
QString FormatNeutralCurrent(const TQuorvaKFormatInputs& in, int raw);
QString FormatActivePower(const TQuorvaKFormatInputs& in, int raw); // signed
QString FormatReactivePower(const TQuorvaKFormatInputs& in, int raw); // signed
QString FormatApparentPower(const TQuorvaKFormatInputs& in, int raw);
QString FormatPowerFactor(int raw); // signed
QString FormatFrequency(const TQuorvaKFormatInputs& in, int raw);
QString FormatTemperature(int raw); // 0x7FFF: "---"; signed
QString FormatPercent(int raw);
QString FormatPercentHundredths(int raw);
QString FormatLoadType(int raw);
QString FormatThousandths(int raw);
QString FormatTenths(int raw);
QString FormatAngleTenths(int tenths); // signed value in 0.1 degree

// ---- Two registers, high word first ----
QString FormatActiveEnergy(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);
QString FormatReactiveEnergy(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);
QString FormatApparentEnergy(std::uint16_t first, std::uint16_t second);
QString FormatActiveEnergyFine(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);
QString FormatReactiveEnergyFine(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);
QString FormatApparentEnergyFine(std::uint16_t first, std::uint16_t second);
QString FormatUInt32(std::uint16_t first, std::uint16_t second);

// An energy by its kind, in the fine form (0.001) at energy resolution 1, else in tenths.
enum class TQuorvaKEnergyKind { Active, Reactive, Apparent };
// Whether an energy register pair counts signed: active and reactive energies from firmware "3.01",
// apparent energies never. The formatters read the pairs so, and the presets take that range.
bool QuorvaKEnergySigned(TQuorvaKEnergyKind kind, const QString& firmware);
QString FormatEnergyOfKind(const TQuorvaKFormatInputs& in, TQuorvaKEnergyKind kind, int energyResolution,
    std::uint16_t first, std::uint16_t second);
// The kind of a bi-directional energy code (1-4 Ep.., 5-8 Eq.., 9-12 Es..); any other code has none
// and shows "--".
QString FormatBidiEnergy(
    const TQuorvaKFormatInputs& in, int code, int energyResolution, std::uint16_t first, std::uint16_t second);

// ---- IEEE single in two registers, high word first ----
QString FormatFloatVoltage(std::uint16_t first, std::uint16_t second);
QString FormatFloatCurrent(std::uint16_t first, std::uint16_t second);
QString FormatFloatActivePower(std::uint16_t first, std::uint16_t second);
QString FormatFloatReactivePower(std::uint16_t first, std::uint16_t second);
QString FormatFloatApparentPower(std::uint16_t first, std::uint16_t second);
QString FormatFloatPowerFactor(std::uint16_t first, std::uint16_t second);
QString FormatFloatFrequency(std::uint16_t first, std::uint16_t second);
QString FormatFloatPercent(std::uint16_t first, std::uint16_t second);
QString FormatFloatLoadType(std::uint16_t first, std::uint16_t second);
QString FormatFloatAnalogValue(std::uint16_t first, std::uint16_t second, bool milliampere);
QString FormatFloatVoltageScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);
QString FormatFloatCurrentScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);
QString FormatFloatNeutralCurrentScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);
QString FormatFloatActivePowerScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);
QString FormatFloatReactivePowerScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);
QString FormatFloatApparentPowerScaled(const TQuorvaKFormatInputs& in, std::uint16_t first, std::uint16_t second);

// What a float reading of the real-time blocks is; with the meter's reading flag it picks the
// plain formatter (primary values) or the scaled one (secondary values).
enum class TQuorvaKFloatKind {
    Frequency,
    Voltage,
    Current,
    NeutralCurrent,
    ActivePower,
    ReactivePower,
    ApparentPower,
    PowerFactor,
    Unbalance,
    LoadType,
};
QString FormatQuorvaKFloat(const TQuorvaKFormatInputs& in, TQuorvaKFloatKind kind, bool primaryReadings,
    std::uint16_t first, std::uint16_t second);

// ---- Conversions ----
float RegistersToFloat(std::uint16_t first, std::uint16_t second);
// The 16 bits, most significant first, as "0"/"1".
QString WordToBitText(std::uint16_t value);
// "YYYY-MM-DD" of the first two packed registers; nothing is validated.
QString FormatPackedDate(std::uint16_t first, std::uint16_t second);
// "hh:mm:ss" of the second and third packed registers.
QString FormatPackedTime(std::uint16_t second, std::uint16_t third);
QString FormatDeviceDateTime(std::uint16_t first, std::uint16_t second, std::uint16_t third);
// "," and at least two upper-case hex digits of the value taken as unsigned 16 bits.
QString ByteHexField(int value);
// A number with an optional unit times 10 or 1000, rounded half to even. Throws EConvertError
// for a text that is not a number or a result outside the 32-bit range.
std::int32_t TextToTenths(const QString& text);
std::int32_t TextToThousandths(const QString& text);
// Two radio buttons as one choice: 0 the first, 1 or more the second, a negative value nothing.
void SetRadioPair(int value, QRadioButton* first, QRadioButton* second);
// 0 first, 1 second, -1 neither.
int GetRadioPair(const QRadioButton* first, const QRadioButton* second);
