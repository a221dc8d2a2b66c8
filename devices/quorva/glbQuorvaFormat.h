#pragma once

#include <QList>
#include <QString>
#include <cstdint>

// Classic Quorva register values as the program shows, logs and writes them. One unit of free
// functions: the pages, the alarm texts, the logging values (the display text read back) and the
// write builders all use it, so a value has the same decimals and PT/CT scaling everywhere.
namespace Quorva {

// What the scaled formats take from the logic form.
struct TRatios {
    double PtRatio = 1.0;
    double CtRatio = 1.0;
};

// The ratios a meter with these transformers scales by: PT1 over PT2, CT1 over the current inputs'
// rating; NaN where one cannot be computed (TransformerRatio).
TRatios RatiosOf(double pt1, double pt2, double ct1, double ctRating);

// ---- Number rules (text without unit) ----
QString VoltageNumberText(double v);
QString LoadNumberText(double v);
QString PercentTenthsNumberText(double v);
QString PercentHundredthsNumberText(double v);

// ---- One register, passed unsigned (0..65535); "signed" ones take it as a 16-bit signed value ----
QString FormatVoltage(const TRatios& r, int raw);
QString FormatCurrent(const TRatios& r, int raw);
QString FormatActivePower(const TRatios& r, int raw); // signed
QString FormatReactivePower(const TRatios& r, int raw); // signed
QString FormatApparentPower(const TRatios& r, int raw);
QString FormatPowerFactor(int raw); // signed
QString FormatFrequency(int raw);
QString FormatPercent(int raw);
// The character whose code the register holds; nothing for 0 (no load type).
QString FormatLoadType(int raw);
QString FormatPercentHundredths(int raw);
QString FormatThousandths(int raw);
QString FormatTenths(int raw);
QString FormatAngleTenths(int raw); // signed
// Two registers, high word first, unsigned, in 0.1 kWh / kvarh.
QString FormatActiveEnergy(std::uint16_t high, std::uint16_t low);
QString FormatReactiveEnergy(std::uint16_t high, std::uint16_t low);

// The formats by name, for the tables that say which word goes through which.
enum class TWordFormat {
    Voltage,
    Current,
    ActivePower,
    ReactivePower,
    ApparentPower,
    PowerFactor,
    Frequency,
    Percent,
    PercentHundredths,
    Thousandths,
    Tenths,
    LoadType,
    AngleTenths,
};
QString FormatWord(TWordFormat format, const TRatios& r, int raw);

// ---- Alarm items 0..34 ----
inline constexpr int AlarmItemCount = 35;
// The channel name ("Volts AN"); empty outside 0..34.
QString AlarmItemName(int item);
// The unit the Alarm page appends to the name in its lists (" (V)"); empty outside 0..34.
QString AlarmItemListSuffix(int item);
// The item's value with its unit; empty outside 0..34.
QString FormatAlarmValue(const TRatios& r, int item, int raw);
// The same number without unit (an alarm set point); empty outside 0..34.
QString FormatAlarmTarget(const TRatios& r, int item, int raw);
// Whether the item's register is signed (the powers and the power factor).
bool AlarmItemSigned(int item);
// A set point typed by the user back to its register value (halves to the even neighbour);
// 0 for an empty text or an item outside 0..34. Throws EConvertError for a text that is not a
// number and for one that cannot be scaled (a ratio of 0, a value far beyond any register): the
// caller checks the result against the register.
std::int64_t ParseAlarmTarget(const TRatios& r, int item, const QString& text);
// An energy text (kWh or kvarh, unit allowed) in 0.1 units, rounded like ParseAlarmTarget.
// Throws EConvertError for a text that is not a number.
double ParseEnergyTenths(const QString& text);
// Whether a preset in 0.1 units fits the meter's unsigned register pair.
bool EnergyTenthsFit(double tenths);

// ---- Words of the logs and the meter information ----
// Six words from `first` (year, month, day, hour, minute, second) as "YYYY-MM-DD hh:mm:ss".
QString FormatWordsDateTime(const QList<std::uint16_t>& words, int first);
// An alarm record's channel word: bit 15 is the status ("In" when set, else "Out"), the item the
// number below it, so an "In" record keeps its name.
int AlarmRecordItem(std::uint16_t channelWord);
QString AlarmRecordStatus(std::uint16_t channelWord);
// The eight-character identification text of the information block: the low byte of each word.
QString InfoCodeText(const QList<std::uint16_t>& words);
// The meter's temperature in tenths of a degree (signed), one decimal and the Celsius sign.
QString FormatTemperatureTenths(std::uint16_t word);
// The line frequency setting: 1 is "60 Hz", anything else "50 Hz".
QString FormatLineFrequency(std::uint16_t word);

} // namespace Quorva
