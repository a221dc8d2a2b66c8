#pragma once

#include "QuorvaKFields.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>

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

// What one register of a max/min or demand record is, and its text by that kind.
enum class TQuorvaKValueKind {
    Voltage,
    Current,
    ActivePower,
    ReactivePower,
    ApparentPower,
    PowerFactor,
    Frequency,
    Percent,
    PercentHundredths,
};
QString FormatQuorvaKValue(const TQuorvaKFormatInputs& in, TQuorvaKValueKind kind, int raw);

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

// ---- Texts of the reading pages, unpacked from the registers they show ----

// Six registers from `first` (year, month, day, hour, minute, second) as "YYYY-MM-DD hh:mm:ss": a
// log record's stamp. What a short reply lacks counts as 0.
QString QuorvaKStampText(const QList<std::uint16_t>& words, int first);
// The device clock of block 103F (the weekday, 0 Sunday, before the stamp: ", SUN" .. ", SAT" after
// it, nothing for another value) or of block 1040 (the stamp alone).
QString QuorvaKClockText(std::uint16_t start, const QList<std::uint16_t>& words);
// The device run-time in hundredths of an hour (a signed pair), "12.34 Hours".
QString QuorvaKRunTimeText(std::uint16_t high, std::uint16_t low);
// The device temperature in signed tenths of a degree, "-1.5 °C".
QString QuorvaKDeviceTemperatureText(std::uint16_t raw);
// Bit `module` of the module word of the status block: the module is fitted; its text.
bool QuorvaKModuleFitted(std::uint16_t modules, int module);
QString QuorvaKModuleStatusText(bool fitted);
// The seal word (10 sealed) and its text.
bool QuorvaKSealed(std::uint16_t word);
QString QuorvaKSealText(bool sealed);
// "ON" or "OFF": an alarm rule's switch, a digital input's state.
QString OnOffText(bool on);
// The inputs in field, page-row and log-column order: their numbers ("111" .. "324", "311" ..
// "322") and their modules (positions in ModulePresent).
const std::array<const char*, 28>& QuorvaKPulseInputIds();
int QuorvaKPulseInputModule(int input);
const std::array<const char*, 4>& QuorvaKAnalogInputIds();
int QuorvaKAnalogInputModule(int input);
// The default frequency word: 1 "60 Hz", anything else "50 Hz".
QString QuorvaKDefaultFrequencyText(std::uint16_t word);

// The identification block F000 (nine registers, two characters each): model code, hardware and
// software version as the meter writes them (printable characters only), release date
// "20YY-MM-DD", and the whole text for the model name (QuorvaKModelName).
struct TQuorvaKIdentificationTexts {
    QString Text;
    QString ModelCode;
    QString Hardware;
    QString Software;
    QString ReleaseDate;
};
TQuorvaKIdentificationTexts QuorvaKIdentificationTexts(const QList<std::uint16_t>& words);
// The model name of an identification text, by its characters 1-2 (and 4).
QString QuorvaKModelName(const QString& identification);
// The texts of one module slot (8 characters): list caption ("B1 (QEM-IOB1 (A))", empty for
// an empty slot), hardware and software version ("1.02"). Slot is 1-10.
struct TQuorvaKModuleRow {
    QString Caption;
    QString Hardware;
    QString Software;
};
TQuorvaKModuleRow QuorvaKModuleRow(int slot, const QString& text);
// The module slots of block F009: ten with the 46-register reply, else eight; slot k (1 up) is the
// four registers of its entry.
QList<TQuorvaKModuleRow> QuorvaKModuleRows(const QList<std::uint16_t>& words);
// `count` registers of characters from `first`, cut at the first NUL (a serial number, a name).
QString QuorvaKNameText(const QList<std::uint16_t>& words, int first, int count);
// Whether the relay module named in entry 8 of block F009 (register 32) has relays: the
// temperature-only variants T0, T1 and T2 have none.
bool QuorvaKRelayModuleHasRelays(const QList<std::uint16_t>& words);

// The module types of block F200: the first module's choice (0 "A0", 1 "D0", else -1), the third's
// (0 "C", 1 "F", with a second character "0" or "1", else -1) and its AI flag (the low byte of
// register 2 where printable, else empty).
struct TQuorvaKModuleTypes {
    int First = -1;
    int Third = -1;
    QString AiFlag;
};
TQuorvaKModuleTypes QuorvaKModuleTypesOf(const QList<std::uint16_t>& words);

// Whether DI `input` (0-27, modules 11, 21, 31, 12, 22, 32 in turn) counts pulses, by the
// counter masks of the six modules (bit k the module's k-th input).
bool QuorvaKDiCounts(const std::array<std::uint16_t, 6>& masks, int input);

// An SOE record's DI `input` (0-5) in its state word, "ON" or "OFF"; the module its records come
// from (1-6, else "??").
QString QuorvaKSoeInputText(std::uint16_t states, int input);
QString QuorvaKSoeModuleText(std::uint16_t value);
// A newest-record pointer: below "3.01" a 0 means the last of `slotCount` slots.
QString QuorvaKNewestRecordText(std::uint16_t value, int slotCount, const QString& firmware);
// The reason word of an event: below "3.01" 1 "Voltage Sag", 2 "Voltage Swell", else nothing;
// from "3.01" the sag phases in bits 0-2 and the swell phases in bits 3-5 ("Voltage Sag (A/C)").
QString QuorvaKEventReasonText(std::uint16_t reason, const QString& firmware);

// A bi-directional switching mode: a DI of the modules ("DI 111 Control") or "Comm. Control";
// the metering direction word (1 "To Generator", else "To Grid").
QString QuorvaKSwitchingModeText(int mode);
QString QuorvaKBidiDirectionText(std::uint16_t word);

// A pulse input's counter (a pair, high word first) times its ratio text, and an analog input's
// register times its ratio less its offset: empty where a ratio or offset is no number.
QString QuorvaKPulseReadingText(std::uint16_t high, std::uint16_t low, const QString& ratio);
QString QuorvaKAnalogReadingText(std::uint16_t raw, const QString& ratio, const QString& offset);

// Four upper-case hex digits of a register ("00AB").
QString FormatHexWord(std::uint16_t word);
