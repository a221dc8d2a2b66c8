/*
 * Turns raw meter registers into display texts and typed texts back into register values. Most
 * measured values pass through ItemNumber, which picks the scaling, the signedness and the unit by
 * kind; the public formatters and the alarm functions are thin entries to it. FormatWord selects a
 * formatter from a table's enumerator, and the alarm functions look up an item's kind in
 * AlarmItems by its number. ParseAlarmTarget runs the same scaling backwards, so a change to a
 * factor in one has to be made in the other. Nothing is kept between calls; the ratios come in as
 * a parameter and the number style from the current FormatSettings.
 */
#include "glbQuorvaFormat.h"

#include "FormatSettings.h"
#include "glbMain.h"
#include "glbTransformerRatio.h"

#include <cmath>

namespace Quorva {

namespace {

QString Fixed(double v, int decimals)
{
    return FormatSettings::Current().FormatFixed(v, decimals);
}

// Reinterprets the low 16 bits as two's complement: 65436 becomes -100. Going through the unsigned
// type first drops any higher bits of the int.
int Signed16(int raw)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw));
}

// Keeps only the low 16 bits, so a value that arrived negative, such as -1, is read as the
// register 65535.
int Unsigned16(int raw)
{
    return static_cast<std::uint16_t>(raw);
}

// The high word is widened before the shift, so a set top bit stays part of an unsigned number.
// With high 1 and low 0 the pair is 65536, which gives 6553.6.
double Energy(std::uint16_t high, std::uint16_t low)
{
    return (static_cast<std::uint32_t>(high) << 16 | low) / 10.0;
}

// How an alarm item's value is scaled and written.
enum class TItemKind { Frequency, Voltage, Current, ActivePower, ReactivePower, ApparentPower, PowerFactor, Percent };

struct TAlarmItem {
    const char* Name;
    const char* Suffix;
    TItemKind Kind;
};

using K = TItemKind;
// The position in this table is the item number the meter uses, 5 being "Volts AB", so the rows
// must keep their order. The suffix is only for the name lists; the unit behind a value comes from
// ItemNumber.
const TAlarmItem AlarmItems[AlarmItemCount] = {
    { "Frequency", " (Hz)", K::Frequency },
    { "Volts AN", " (V)", K::Voltage },
    { "Volts BN", " (V)", K::Voltage },
    { "Volts CN", " (V)", K::Voltage },
    { "Volts LN Average", " (V)", K::Voltage },
    { "Volts AB", " (V)", K::Voltage },
    { "Volts BC", " (V)", K::Voltage },
    { "Volts CA", " (V)", K::Voltage },
    { "Volts LL Average", " (V)", K::Voltage },
    { "I A", " (A)", K::Current },
    { "I B", " (A)", K::Current },
    { "I C", " (A)", K::Current },
    { "I Average", " (A)", K::Current },
    { "I N", " (A)", K::Current },
    { "Watt A", " (kW)", K::ActivePower },
    { "Watt B", " (kW)", K::ActivePower },
    { "Watt C", " (kW)", K::ActivePower },
    { "Watt Total", " (kW)", K::ActivePower },
    { "VAR A", " (kvar)", K::ReactivePower },
    { "VAR B", " (kvar)", K::ReactivePower },
    { "VAR C", " (kvar)", K::ReactivePower },
    { "VAR Total", " (kvar)", K::ReactivePower },
    { "VA A", " (kVA)", K::ApparentPower },
    { "VA B", " (kVA)", K::ApparentPower },
    { "VA C", " (kVA)", K::ApparentPower },
    { "VA Total", " (kVA)", K::ApparentPower },
    { "Pwr Factor A", "", K::PowerFactor },
    { "Pwr Factor B", "", K::PowerFactor },
    { "Pwr Factor C", "", K::PowerFactor },
    { "Pwr Factor Total", "", K::PowerFactor },
    { "Unbalance V", " (%)", K::Percent },
    { "Unbalance I", " (%)", K::Percent },
    { "Watt Demand", " (kW)", K::ActivePower },
    { "VAR Demand", " (kvar)", K::ReactivePower },
    { "VA Demand", " (kVA)", K::ApparentPower },
};

// Guards each lookup in AlarmItems, because item numbers can come from a register or a form and
// need not be valid.
bool ValidItem(int item)
{
    return item >= 0 && item < AlarmItemCount;
}

// The number text and the unit of an item's register value.
QString ItemNumber(const TRatios& r, TItemKind kind, int raw, QString& unit)
{
    // The power registers count thousandths of a kilo-unit on the secondary side, so both ratios
    // apply. With PT 1 and CT 20 the factor is 0.02, and a register of 2200 becomes 44 kW, written
    // with two decimals.
    const double power = r.PtRatio * r.CtRatio / 1000.0;
    switch (kind) {
    case K::Frequency:
        unit = QStringLiteral(" Hz");
        return Fixed(Unsigned16(raw) / 100.0, 2);
    case K::Voltage:
        unit = QStringLiteral(" V");
        return VoltageNumberText(Unsigned16(raw) * r.PtRatio / 10.0);
    case K::Current:
        unit = QStringLiteral(" A");
        return LoadNumberText(Unsigned16(raw) * r.CtRatio / 1000.0);
    case K::ActivePower:
        unit = QStringLiteral(" kW");
        // Active and reactive power and the power factor can be negative, so they are read as
        // signed; AlarmItemSigned has to name the same kinds.
        return LoadNumberText(Signed16(raw) * power);
    case K::ReactivePower:
        unit = QStringLiteral(" kvar");
        return LoadNumberText(Signed16(raw) * power);
    case K::ApparentPower:
        unit = QStringLiteral(" kVA");
        return LoadNumberText(Unsigned16(raw) * power);
    case K::PowerFactor:
        unit.clear();
        return Fixed(Signed16(raw) / 1000.0, 3);
    case K::Percent:
        unit = QStringLiteral(" %");
        return PercentTenthsNumberText(Unsigned16(raw) / 10.0);
    }
    // Reached only by a kind outside the enumeration, as every enumerator returns above.
    return {};
}

} // namespace

// The magnitude decides the decimals, so -1200 is written without any, just like 1200.
QString VoltageNumberText(double v)
{
    return Fixed(v, std::fabs(v) >= 1000 ? 0 : 1);
}

// Drops a decimal with each power of ten: 3 below 10, 2 below 100, 1 below 1000, then none. The
// choice is made before rounding, so 9.9996 still gets three decimals.
QString LoadNumberText(double v)
{
    const double m = std::fabs(v);
    return Fixed(v, m < 10 ? 3 : m < 100 ? 2 : m < 1000 ? 1 : 0);
}

// Full scale is written without decimals. The exact comparison works because a register of 1000
// divided by 10.0 is exactly 100.
QString PercentTenthsNumberText(double v)
{
    return v == 100 ? QStringLiteral("100") : Fixed(v, 1);
}

QString PercentHundredthsNumberText(double v)
{
    return v == 100 ? QStringLiteral("100") : Fixed(v, 2);
}

// The unit is an output of ItemNumber. The + takes it by reference and reads it after the call has
// filled it, so one expression is enough here and in the formatters below.
QString FormatVoltage(const TRatios& r, int raw)
{
    QString unit;
    return ItemNumber(r, K::Voltage, raw, unit) + unit;
}

QString FormatCurrent(const TRatios& r, int raw)
{
    QString unit;
    return ItemNumber(r, K::Current, raw, unit) + unit;
}

QString FormatActivePower(const TRatios& r, int raw)
{
    QString unit;
    return ItemNumber(r, K::ActivePower, raw, unit) + unit;
}

QString FormatReactivePower(const TRatios& r, int raw)
{
    QString unit;
    return ItemNumber(r, K::ReactivePower, raw, unit) + unit;
}

QString FormatApparentPower(const TRatios& r, int raw)
{
    QString unit;
    return ItemNumber(r, K::ApparentPower, raw, unit) + unit;
}

// Matches the power factor case of ItemNumber but needs neither ratios nor a unit.
QString FormatPowerFactor(int raw)
{
    return Fixed(Signed16(raw) / 1000.0, 3);
}

QString FormatFrequency(int raw)
{
    return Fixed(Unsigned16(raw) / 100.0, 2) + QStringLiteral(" Hz");
}

QString FormatPercent(int raw)
{
    return PercentTenthsNumberText(Unsigned16(raw) / 10.0) + QStringLiteral(" %");
}

QString FormatLoadType(int raw)
{
    // A register of 0 means no load type: nothing is shown rather than a NUL character.
    const int code = Unsigned16(raw);
    if (code == 0)
        return {};
    return QString(QChar(static_cast<char16_t>(code)));
}

// Counts in hundredths, unlike FormatPercent: a register of 1234 is 12.34 here and 123.4 there.
QString FormatPercentHundredths(int raw)
{
    return PercentHundredthsNumberText(Unsigned16(raw) / 100.0) + QStringLiteral(" %");
}

QString FormatThousandths(int raw)
{
    return Fixed(Unsigned16(raw) / 1000.0, 3);
}

QString FormatTenths(int raw)
{
    return Fixed(Unsigned16(raw) / 10.0, 1);
}

// Signed, so a register of 65236 reads as -300 and is shown as -30.0 degrees.
QString FormatAngleTenths(int raw)
{
    return Fixed(Signed16(raw) / 10.0, 1) + QLatin1Char(' ') + DegreeSign();
}

// The pair is unsigned and already a primary value here: no PT or CT ratio is applied.
QString FormatActiveEnergy(std::uint16_t high, std::uint16_t low)
{
    return Fixed(Energy(high, low), 1) + QStringLiteral(" kWh");
}

QString FormatReactiveEnergy(std::uint16_t high, std::uint16_t low)
{
    return Fixed(Energy(high, low), 1) + QStringLiteral(" kvarh");
}

// The ratios reach only the voltage, current and power formats; the others ignore them. There is
// no default case, and a value outside the enumeration gives an empty text.
QString FormatWord(TWordFormat format, const TRatios& r, int raw)
{
    using W = TWordFormat;
    switch (format) {
    case W::Voltage:
        return FormatVoltage(r, raw);
    case W::Current:
        return FormatCurrent(r, raw);
    case W::ActivePower:
        return FormatActivePower(r, raw);
    case W::ReactivePower:
        return FormatReactivePower(r, raw);
    case W::ApparentPower:
        return FormatApparentPower(r, raw);
    case W::PowerFactor:
        return FormatPowerFactor(raw);
    case W::Frequency:
        return FormatFrequency(raw);
    case W::Percent:
        return FormatPercent(raw);
    case W::PercentHundredths:
        return FormatPercentHundredths(raw);
    case W::Thousandths:
        return FormatThousandths(raw);
    case W::Tenths:
        return FormatTenths(raw);
    case W::LoadType:
        return FormatLoadType(raw);
    case W::AngleTenths:
        return FormatAngleTenths(raw);
    }
    return {};
}

QString AlarmItemName(int item)
{
    return ValidItem(item) ? QString::fromLatin1(AlarmItems[item].Name) : QString();
}

QString AlarmItemListSuffix(int item)
{
    return ValidItem(item) ? QString::fromLatin1(AlarmItems[item].Suffix) : QString();
}

QString FormatAlarmValue(const TRatios& r, int item, int raw)
{
    if (!ValidItem(item))
        return {};
    QString unit;
    return ItemNumber(r, AlarmItems[item].Kind, raw, unit) + unit;
}

// Leaves out the unit, but uses the same scaling as FormatAlarmValue, so a set point and a
// measured value of one item compare directly.
QString FormatAlarmTarget(const TRatios& r, int item, int raw)
{
    if (!ValidItem(item))
        return {};
    QString unit;
    return ItemNumber(r, AlarmItems[item].Kind, raw, unit);
}

// For example, a CT1 of 200 with inputs rated 5 A gives a current ratio of 40, while 1 A inputs
// give 200.
TRatios RatiosOf(double pt1, double pt2, double ct1, double ctRating)
{
    return { TransformerRatio::Of(pt1, pt2), TransformerRatio::Of(ct1, ctRating) };
}

// The write builder picks the permitted register range by this answer, so it must agree with the
// Signed16 cases in ItemNumber. Apparent power is unsigned.
bool AlarmItemSigned(int item)
{
    if (!ValidItem(item))
        return false;
    const TItemKind kind = AlarmItems[item].Kind;
    return kind == K::ActivePower || kind == K::ReactivePower || kind == K::PowerFactor;
}

// Undoes ItemNumber: the primary value goes back to the secondary side and is then multiplied to
// register units, so 49.5 Hz becomes 4950 and a power factor of -0.5 becomes -500. The result may
// lie outside 16 bits, which is why the return type is wider than a register.
std::int64_t ParseAlarmTarget(const TRatios& r, int item, const QString& text)
{
    if (!ValidItem(item) || text.trimmed().isEmpty())
        return 0;
    const double v = ParseFloatWithUnit(text);
    double scaled = 0;
    switch (AlarmItems[item].Kind) {
    case K::Frequency:
        scaled = v * 100;
        break;
    case K::Voltage:
        scaled = TransformerRatio::ToSecondary(v, r.PtRatio, "PT") * 10;
        break;
    case K::Current:
        scaled = TransformerRatio::ToSecondary(v, r.CtRatio, "CT") * 1000;
        break;
    case K::ActivePower:
    case K::ReactivePower:
    // Power was scaled by both ratios, so both are taken out, PT first and then CT.
    case K::ApparentPower:
        scaled
            = TransformerRatio::ToSecondary(TransformerRatio::ToSecondary(v, r.PtRatio, "PT"), r.CtRatio, "CT") * 1000;
        break;
    case K::PowerFactor:
        scaled = v * 1000;
        break;
    case K::Percent:
        scaled = v * 10;
        break;
    }
    // Halves go to the even neighbour (the default rounding mode). A ratio of 0 or a value beyond
    // any register is refused here rather than sent as something else.
    const double rounded = std::nearbyint(scaled);
    // The limit lies just below 2 to the 53rd, where a double still holds each whole number
    // exactly, and well inside the 64-bit range, so the cast below is defined. NaN and infinity
    // are caught by the first test.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 9e15)
        throw EConvertError(QStringLiteral("'%1' cannot be scaled to the meter's register (PT ratio %2, CT ratio %3)")
                                .arg(text)
                                .arg(r.PtRatio)
                                .arg(r.CtRatio)
                                .toStdString());
    return static_cast<std::int64_t>(rounded);
}

// Returns a double, so that a negative or oversized entry survives for EnergyTenthsFit to refuse
// before it is narrowed to 32 bits.
double ParseEnergyTenths(const QString& text)
{
    return std::nearbyint(ParseFloatWithUnit(text) * 10);
}

// The upper bound is the largest unsigned 32-bit number, which stands for 429496729.5 kWh. NaN and
// infinity do not fit either.
bool EnergyTenthsFit(double tenths)
{
    return std::isfinite(tenths) && tenths >= 0 && tenths <= 4294967295.0;
}

// The list must hold at least first + 6 words; the indexes are not checked here.
QString FormatWordsDateTime(const QList<std::uint16_t>& w, int first)
{
    return DateTimeText(w[first], w[first + 1], w[first + 2], w[first + 3], w[first + 4], w[first + 5]);
}

// Masks off the status bit: 0x8005 gives item 5, "Volts AB", with the status "In".
int AlarmRecordItem(std::uint16_t channelWord)
{
    return channelWord & 0x7FFF;
}

QString AlarmRecordStatus(std::uint16_t channelWord)
{
    return (channelWord & 0x8000) != 0 ? QStringLiteral("In") : QStringLiteral("Out");
}

// Stops after eight characters or at the end of a shorter list, so a ninth register is ignored and
// a short reply gives a short text.
QString InfoCodeText(const QList<std::uint16_t>& words)
{
    QString text;
    for (int k = 0; k < 8 && k < words.size(); ++k)
        text += QChar(static_cast<char16_t>(words[k] & 0xFF));
    return text;
}

// The cast makes values below zero work: 0xFFF6 is -10 tenths, shown as -1.0.
QString FormatTemperatureTenths(std::uint16_t word)
{
    return FormatSettings::Current().FormatFixed(static_cast<std::int16_t>(word) / 10.0, 1) + QLatin1Char(' ')
        + DegreeCelsiusSign();
}

QString FormatLineFrequency(std::uint16_t word)
{
    return word == 1 ? QStringLiteral("60 Hz") : QStringLiteral("50 Hz");
}

} // namespace Quorva
