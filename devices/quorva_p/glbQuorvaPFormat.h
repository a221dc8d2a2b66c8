#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <cstdint>

// Quorva-P values as the program shows, logs and writes them: one implementation for the
// decoders, the device window's pages and the write builders. Numbers use the regional decimal
// separator. Register values are passed as they arrive (0..65535); routines of signed registers
// take the low 16 bits as a signed number themselves.

// The routines live in namespace QuorvaP: other families have routines of the same names.

// What the formatters take from the logic form.
namespace QuorvaP {

struct TQuorvaPFormatInputs {
    double PtRatio = 1.0;
    double CtRatio = 1.0;
    double NeutralCtRatio = 1.0;
    QString Firmware; // signed 32-bit energies and the 52-item alarm list from "3.01"
};

// Energy register pairs count unsigned below firmware "3.01", signed from it (the fine energies,
// which only those firmwares have, always signed); the energy pages' presets take the same range.
bool EnergySigned(const QString& firmware);

// ---- Digits: a value to its number text ----
QString VoltageDigits(double v);
QString CurrentDigits(double v);
QString PowerDigits(double v);
QString PowerFactorDigits(double v);
QString FrequencyDigits(double v);
QString PercentDigits(double v);
QString PercentHundredthsDigits(double v);
QString LoadTypeDigits(double v);
QString EnergyDigits(double v);
QString EnergyFineDigits(double v);

// ---- Value texts: number text and unit ----
QString VoltageText(double v);
QString CurrentText(double v);
QString ActivePowerText(double v);
QString ReactivePowerText(double v);
QString ApparentPowerText(double v);
QString PowerFactorText(double v);
QString FrequencyText(double v);
QString PercentText(double v);
QString PercentHundredthsText(double v);
QString ActiveEnergyText(double v);
QString ReactiveEnergyText(double v);
QString ApparentEnergyText(double v);
QString ActiveEnergyFineText(double v);
QString ReactiveEnergyFineText(double v);
QString ApparentEnergyFineText(double v);
QString LoadTypeText(double v);

// ---- One register ----
QString FormatVoltage(const TQuorvaPFormatInputs& in, int raw);
QString FormatCurrent(const TQuorvaPFormatInputs& in, int raw);
QString FormatNeutralCurrent(const TQuorvaPFormatInputs& in, int raw);
QString FormatActivePower(const TQuorvaPFormatInputs& in, int raw); // signed
QString FormatReactivePower(const TQuorvaPFormatInputs& in, int raw); // signed
QString FormatApparentPower(const TQuorvaPFormatInputs& in, int raw);
QString FormatPowerFactor(const TQuorvaPFormatInputs& in, int raw); // signed
QString FormatFrequency(const TQuorvaPFormatInputs& in, int raw);
QString FormatPercent(const TQuorvaPFormatInputs& in, int raw);
QString FormatPercentHundredths(const TQuorvaPFormatInputs& in, int raw);
QString FormatThousandths(const TQuorvaPFormatInputs& in, int raw);
QString FormatTenths(const TQuorvaPFormatInputs& in, int raw);
QString FormatAngleTenths(const TQuorvaPFormatInputs& in, int raw); // signed
QString FormatLoadType(const TQuorvaPFormatInputs& in, int raw);

// ---- Register pairs, high word first ----
QString FormatActiveEnergy(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatReactiveEnergy(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatApparentEnergy(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatActiveEnergyFine(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatReactiveEnergyFine(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatApparentEnergyFine(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);

// ---- Float pairs (primary values; NaN and infinities give an empty text) ----
QString FormatFloatVoltage(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatFloatCurrent(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatFloatActivePower(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatFloatReactivePower(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatFloatApparentPower(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatFloatPowerFactor(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatFloatFrequency(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatFloatPercent(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);
QString FormatFloatLoadType(const TQuorvaPFormatInputs& in, std::uint16_t high, std::uint16_t low);

// ---- Set-point numbers (no unit) ----
QString FormatVoltageNumber(const TQuorvaPFormatInputs& in, int raw);
QString FormatCurrentNumber(const TQuorvaPFormatInputs& in, int raw);
QString FormatNeutralCurrentNumber(const TQuorvaPFormatInputs& in, int raw);
QString FormatActivePowerNumber(const TQuorvaPFormatInputs& in, int raw);
QString FormatReactivePowerNumber(const TQuorvaPFormatInputs& in, int raw);
QString FormatApparentPowerNumber(const TQuorvaPFormatInputs& in, int raw);
QString FormatPowerFactorNumber(const TQuorvaPFormatInputs& in, int raw);
QString FormatFrequencyNumber(const TQuorvaPFormatInputs& in, int raw);
QString FormatPercentNumber(const TQuorvaPFormatInputs& in, int raw);
QString FormatPercentHundredthsNumber(const TQuorvaPFormatInputs& in, int raw);

// ---- Alarms ----
// Alarm-log value with its unit by the item code of the "3.01" list (0 and above 51: empty).
QString FormatAlarmValue(const TQuorvaPFormatInputs& in, int code, int raw);
// DO alarm set-point without unit, by the list of the firmware in use (outside it: empty).
QString FormatAlarmSetpoint(const TQuorvaPFormatInputs& in, int code, int raw);
// The register value of a set-point text (0 outside the list); throws EConvertError.
std::int32_t ParseAlarmValue(const TQuorvaPFormatInputs& in, int code, const QString& text);
// How the set-point register of an alarm item (by the list of the firmware) holds its value:
// signed 16-bit for active and reactive power and power factor, unsigned for every other item;
// Scaled where the PT or CT ratios divide the typed value.
struct TAlarmSetpointForm {
    bool Signed = false;
    bool Scaled = false;
};
TAlarmSetpointForm AlarmSetpointForm(const QString& firmware, int code);
QString FormatAlarmDelay(int raw); // milliseconds: raw x 300
std::int32_t ParseAlarmDelay(const QString& text); // throws EConvertError

// ---- Text to register: scaled, rounded halves to even; throw EConvertError for a text that is
// not a number, and refuse a ratio of 0 with the same message ----
std::int32_t TextToVoltageRegister(const TQuorvaPFormatInputs& in, const QString& text);
std::int32_t TextToCurrentRegister(const TQuorvaPFormatInputs& in, const QString& text);
std::int32_t TextToNeutralCurrentRegister(const TQuorvaPFormatInputs& in, const QString& text);
std::int32_t TextToPowerRegister(const TQuorvaPFormatInputs& in, const QString& text);
std::int32_t TextToPowerFactorRegister(const QString& text);
std::int32_t TextToFrequencyRegister(const QString& text);
std::int32_t TextToPercentRegister(const QString& text);
std::int32_t TextToPercentHundredthsRegister(const QString& text);
std::int32_t TextToTenths(const QString& text);
std::int32_t TextToThousandths(const QString& text);

// ---- Dates, times and command texts ----
QString CompactDateTimeText(const QString& text);
QString ByteHexField(int value);
QString DigitPairsToWordFields(const QString& text);
QString ThreeDigitPairsToWordFields(const QString& text);
QString DateDigitsToByteFields(const QString& text);
QString FormatPackedDate(std::uint16_t first, std::uint16_t second);
QString FormatPackedTime(std::uint16_t first, std::uint16_t second);
QString FormatPackedMonthDayYear(std::uint16_t first, std::uint16_t second);
QString FormatMonthDayIdText(int a, int b, int c);
QString FormatTimeIdText(int a, int b, int c);
QDate ParseMonthDayYear(const QString& text); // throws EConvertError for a date that does not exist
QString FormatMonthDayYear(const QDate& date);
QString FormatTwoDigits(int value);
QString WordToBitText(int value);

// ---- Words of the energy, log and information pages ----
// "YYYY-MM-DD" and "hh:mm:ss" of a demand time stamp (year - 2000 and month, day and hour,
// minute and second, high byte first).
QString StampDateText(std::uint16_t yearMonth, std::uint16_t dayHour);
QString StampTimeText(std::uint16_t dayHour, std::uint16_t minuteSecond);
// The channel name of an alarm parameter code (1-51); empty for a code without one.
QString AlarmChannelText(int code);
// An alarm record's state word: "In" when its low byte is 0, else "Out"; the limit (1 up) is its
// high byte + 1.
QString AlarmStateText(std::uint16_t word);
QString AlarmLimitText(std::uint16_t word);
// "Voltage Sag (A/C); Phase Seq. Error (V)" for the flags 0x0205; empty without a flag.
QString PQEventReasonText(std::uint16_t flags);
// Input `input` (0-3) of an SOE record's DI states: "ON" or "OFF".
QString SoeInputText(std::uint16_t states, int input);
// The 7-register device clock (year, month, day, hour, minute, second, weekday):
// "2024-03-05 14:07:09, TUE"; a weekday outside 0-6 adds nothing.
QString ClockText(const QList<std::uint16_t>& words);
// The 6-register clock of the oldest P3 and P4: "2024-03-05 9:07:05", the hour without a leading 0.
QString OldClockText(const QList<std::uint16_t>& words);
// The wiring check (word 0 of block 0x22C0): one line per fault, "OK" without one.
QString WiringCheckText(std::uint16_t word);
// The model name of an identification text (two-letter code, and the fourth character of "FP"/"FU").
QString ModelNameOf(const QString& identification);
// The seals (10 sealed) and the current tariff (0-3 Sharp .. Normal, empty outside).
bool Sealed(std::uint16_t word);
QString CurrentTariffText(std::uint16_t word);
// A run-time in 1/10 (decimals 1) or 1/100 (decimals 2) hours: "12.5 Hours".
QString RunTimeText(std::int32_t value, int decimals);
// The meter's temperature in tenths of a degree (signed): "-1.5 °C".
QString TemperatureText(std::uint16_t word);
// The default frequency: 1 is "60 Hz", anything else "50 Hz".
QString SystemFrequencyText(std::uint16_t word);

// The identification block (0xF000, 9 registers): device type, hardware and software versions,
// printable characters only, the release date ("20YY-MM-DD") and the model name.
struct TQuorvaPIdentificationTexts {
    QString DeviceType;
    QString Hardware;
    QString Software;
    QString ReleaseDate;
    QString Model;
};
TQuorvaPIdentificationTexts IdentificationTextsOf(const QList<std::uint16_t>& words);

// A module block (4 registers before "3.01", 7 from it): its type "NN (QEM-Net)" or "NN (QEM-Profi)"
// by the first character ("E", "P"; anything else is no module: Known false), the versions
// "1.00" and, from 7 registers, the release date.
struct TQuorvaPModule {
    bool Known = false;
    QString Type;
    QString Hardware;
    QString Software;
    QString ReleaseDate;
};
TQuorvaPModule ModuleOf(const QList<std::uint16_t>& words);

} // namespace QuorvaP

using QuorvaP::TQuorvaPFormatInputs;
