#pragma once

#include <QString>
#include <cstdint>

// X-series values as the program shows, logs and writes them: one implementation for the decoder,
// the device window's pages, the logging code and the write builders. Numbers use the regional
// decimal separator. Register words are passed as they arrive (0..65535); routines of signed
// registers take the low 16 bits as a signed number themselves. A float that is not a number or
// is infinite gives an empty text.

namespace QuorvaR {

// What the formatters take from the logic form.
struct TQuorvaRRatios {
    double PtRatio = 1.0;
    double CtRatio = 1.0;
};

// The ratios a meter with these transformers scales by: PT1 over PT2, CT1 over the current inputs'
// rating; NaN where one cannot be computed (TransformerRatio).
TQuorvaRRatios RatiosOf(double pt1, double pt2, double ct1, double ctRating);

// ---- Display texts (number and unit) ----
QString FormatVoltage(const TQuorvaRRatios& r, int raw);
QString FormatCurrent(const TQuorvaRRatios& r, int raw);
QString FormatActivePower(const TQuorvaRRatios& r, int raw);
QString FormatReactivePower(const TQuorvaRRatios& r, int raw);
QString FormatApparentPower(const TQuorvaRRatios& r, int raw);
QString FormatPowerFactor(int raw);
QString FormatFrequency(int raw);
QString FormatPercent(int raw);
QString FormatPercentHundredths(int raw);
QString FormatThousandths(int raw);
QString FormatTenths(int raw);
QString FormatAngleTenths(int tenths);
// The one character whose code the register holds; nothing for a control character.
QString FormatLoadType(int raw);
QString FormatDelay(int raw);
QString FormatActiveEnergy(std::uint16_t high, std::uint16_t low);
QString FormatReactiveEnergy(std::uint16_t high, std::uint16_t low);
QString FormatApparentEnergy(std::uint16_t high, std::uint16_t low);
QString FormatEligibilityRatio(std::uint16_t high, std::uint16_t low);

// ---- Floats (two registers, high word first) ----
float RegisterFloat(std::uint16_t high, std::uint16_t low);
QString FormatFloatVoltageScaled(const TQuorvaRRatios& r, float value);
QString FormatFloatCurrentScaled(const TQuorvaRRatios& r, float value);
QString FormatFloatActivePowerScaled(const TQuorvaRRatios& r, float value);
QString FormatFloatReactivePowerScaled(const TQuorvaRRatios& r, float value);
QString FormatFloatApparentPowerScaled(const TQuorvaRRatios& r, float value);
QString FormatFloatPowerFactor(float value);
QString FormatFloatFrequency(float value);
QString FormatFloatPercent(float value);
QString FormatFloatLoadType(float value);
// Milliseconds: with `clockTime` a time of day ("24:00:00" from a whole day on), else
// "<days> Days hh:nn:ss".
QString FormatFloatDuration(float value, bool clockTime);

// ---- Settings texts (no unit) ----
QString SettingTextVoltage(const TQuorvaRRatios& r, int raw);
QString SettingTextCurrent(const TQuorvaRRatios& r, int raw);
QString SettingTextActivePower(const TQuorvaRRatios& r, int raw);
QString SettingTextReactivePower(const TQuorvaRRatios& r, int raw);
QString SettingTextApparentPower(const TQuorvaRRatios& r, int raw);
QString SettingTextPowerFactor(int raw);
QString SettingTextFrequency(int raw);
QString SettingTextPercent(int raw);
QString SettingTextPercentHundredths(int raw);
QString SettingTextLoadType(int raw);

// ---- Encoders: settings text to register value, rounded half to even ----
// A text that is not a number, or a value no register pair can hold, throws EConvertError.
int EncodeVoltageSetpoint(const TQuorvaRRatios& r, const QString& text);
int EncodeCurrentSetpoint(const TQuorvaRRatios& r, const QString& text);
int EncodePowerSetpoint(const TQuorvaRRatios& r, const QString& text);
int EncodeThousandths(const QString& text);
int EncodeHundredths(const QString& text);
int EncodeTenths(const QString& text);
int EncodeWhole(const QString& text);
int EncodeAlarmDelay(const QString& text);

// ---- Alarm parameters 0-246 ----
inline constexpr int AlarmParameterCount = 247;
QString FormatAlarmValue(const TQuorvaRRatios& r, int item, int raw);
QString FormatAlarmTargetText(const TQuorvaRRatios& r, int item, int raw);
int EncodeAlarmSetpoint(const TQuorvaRRatios& r, int item, const QString& text);
// The unit a set point of alarm parameter `item` is shown in ("V", "kW", "%"; none for a power
// factor, the load type and the crest and K factors).
QString AlarmSetpointUnit(int item);
// A set point text may end in its parameter's unit, never in another ("0.25 kV" for a voltage is
// not 0.25 V): throws EConvertError for any other text after the number. EncodeAlarmSetpoint
// checks it first.
void CheckAlarmSetpointUnit(int item, const QString& text);
// The set-point register of a parameter holds a signed value (the powers and power factors).
bool AlarmSetpointSigned(int item);

} // namespace QuorvaR
