/*
 * Converts between raw meter registers and the texts a user reads or types. Settings texts scale a
 * raw value by the PT and CT ratios and choose the decimals, display texts add a unit to them, and
 * encoders take a typed text back to the raw integer. For alarms, AlarmKind maps a parameter
 * number to a kind, and that kind selects the formatter, the unit and the encoder. A change of
 * scaling must therefore be made in the formatter and its encoder together, or a value read and
 * written back would change.
 */
#include "glbQuorvaRFormat.h"

#include "FormatSettings.h"
#include "cstQuorvaR.h"
#include "glbMain.h"
#include "glbTransformerRatio.h"
#include "glbValueText.h"

#include <QCoreApplication>
#include <QTime>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cmath>
#include <limits>

namespace QuorvaR {

namespace {

// Decimals by magnitude: the thresholds below which each further decimal is dropped.
QString Steps(double v, std::initializer_list<double> limits, int most)
{
    // The helpers below pass as many limits as decimals, one limit for each decimal to be dropped.
    return FiniteFixed(v, DecimalsByMagnitude(v, limits, most));
}

QString V16(double v)
{
    return Steps(v, { 1000 }, 1);
}

QString P16(double v)
{
    return Steps(v, { 10, 100, 1000 }, 3);
}

QString VF(double v)
{
    return Steps(v, { 1000, 10000 }, 2);
}

QString AF(double v)
{
    return Steps(v, { 10, 100, 1000, 10000 }, 4);
}

QString PF(double v)
{
    return Steps(v, { 10, 100, 1000, 10000, 100000 }, 5);
}

// A percentage of exactly 100 shows without decimals.
QString Percent(double v, int decimals)
{
    // The exact comparison is intended: 1000 / 10.0 is exactly 100, while 99.9 keeps its decimal.
    return v == 100.0 ? QStringLiteral("100") : FiniteFixed(v, decimals);
}

double Signed16(int raw)
{
    // Reads the low 16 bits as two's complement: 65535 gives -1 and 64536 gives -1000. Returning a
    // double keeps later divisions from cutting off the fraction.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(raw & 0xFFFF));
}

std::uint32_t Pair(std::uint16_t high, std::uint16_t low)
{
    // The high word is widened to unsigned before the shift, because a plain uint16_t would be
    // promoted to a signed int and could shift into its sign bit.
    return static_cast<std::uint32_t>(high) << 16 | low;
}

// The one character of a load type code; control characters and lone surrogates show nothing.
QString CharacterText(long long code)
{
    // Codes above 0xFFFF are refused before the cast, which would otherwise cut them down to an
    // unrelated character.
    if (code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code > 0xFFFF
        || (code >= 0xD800 && code <= 0xDFFF))
        return QString();
    return QString(QChar(static_cast<char16_t>(code)));
}

double Power(const TQuorvaRRatios& r, double raw)
{
    // Secondary power times both ratios, divided by 1000 for the kilo units: raw 500 with a PT
    // ratio of 100 and a CT ratio of 20 gives 1000 kW.
    return raw * r.PtRatio * r.CtRatio / 1000;
}

// Nearest integer, halves to the even neighbour; a value no 32-bit register pair holds is refused.
int RoundEven(double v)
{
    // NaN fails every comparison, so it needs the separate finite test to be refused.
    if (!std::isfinite(v) || v > std::numeric_limits<std::int32_t>::max() + 0.5
        || v < std::numeric_limits<std::int32_t>::min() - 0.5)
        throw EConvertError(
            QCoreApplication::translate("QuorvaR", "'%1' is not a valid value").arg(FloatToStr(v)).toStdString());
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and then put back. 2.5 becomes 2 and 3.5 becomes 4.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return static_cast<int>(r);
}

} // namespace

// ---- Display texts ----

QString FormatVoltage(const TQuorvaRRatios& r, int raw)
{
    // Built on the settings text, so that display and settings agree in scaling and decimals; the
    // other display functions with a settings counterpart do the same.
    return WithUnit(SettingTextVoltage(r, raw), " V");
}

QString FormatCurrent(const TQuorvaRRatios& r, int raw)
{
    return WithUnit(SettingTextCurrent(r, raw), " A");
}

QString FormatActivePower(const TQuorvaRRatios& r, int raw)
{
    return WithUnit(SettingTextActivePower(r, raw), " kW");
}

QString FormatReactivePower(const TQuorvaRRatios& r, int raw)
{
    return WithUnit(SettingTextReactivePower(r, raw), " kvar");
}

QString FormatApparentPower(const TQuorvaRRatios& r, int raw)
{
    return WithUnit(SettingTextApparentPower(r, raw), " kVA");
}

QString FormatPowerFactor(int raw)
{
    return SettingTextPowerFactor(raw);
}

QString FormatFrequency(int raw)
{
    return WithUnit(SettingTextFrequency(raw), " Hz");
}

QString FormatPercent(int raw)
{
    return WithUnit(SettingTextPercent(raw), " %");
}

QString FormatPercentHundredths(int raw)
{
    return WithUnit(SettingTextPercentHundredths(raw), " %");
}

QString FormatThousandths(int raw)
{
    return FiniteFixed(raw / 1000.0, 3);
}

QString FormatTenths(int raw)
{
    return FiniteFixed(raw / 10.0, 1);
}

QString FormatAngleTenths(int tenths)
{
    return FiniteFixed(tenths / 10.0, 1) + QLatin1Char(' ') + DegreeSign();
}

QString FormatLoadType(int raw)
{
    return CharacterText(raw);
}

QString FormatDelay(int raw)
{
    // One raw step is 10 ms, so 15 reads "150". The value is widened first so that the
    // multiplication cannot overflow an int.
    return QString::number(static_cast<long long>(raw) * 10);
}

QString FormatActiveEnergy(std::uint16_t high, std::uint16_t low)
{
    // The pair is an unsigned count of tenths, high word first: the words 1 and 0 make 65536,
    // shown as 6553.6 kWh.
    return WithUnit(FiniteFixed(Pair(high, low) / 10.0, 1), " kWh");
}

QString FormatReactiveEnergy(std::uint16_t high, std::uint16_t low)
{
    return WithUnit(FiniteFixed(Pair(high, low) / 10.0, 1), " kvarh");
}

QString FormatApparentEnergy(std::uint16_t high, std::uint16_t low)
{
    return WithUnit(FiniteFixed(Pair(high, low) / 10.0, 1), " kVAh");
}

QString FormatEligibilityRatio(std::uint16_t high, std::uint16_t low)
{
    // Unlike the energies, this pair is signed. A raw value of 1000000000 is exactly 100 and is
    // shown without decimals.
    const double v = static_cast<std::int32_t>(Pair(high, low)) / 10000000.0;
    return WithUnit(v == 100.0 ? QStringLiteral("100") : FiniteFixed(v, 7), " %");
}

// ---- Floats ----

float RegisterFloat(std::uint16_t high, std::uint16_t low)
{
    // The bits are reinterpreted, not converted: 0x3F80 followed by 0 is 1.0.
    return std::bit_cast<float>(Pair(high, low));
}

QString FormatFloatVoltageScaled(const TQuorvaRRatios& r, float value)
{
    // The float already holds volts, so only the ratio is applied; the integer register in
    // SettingTextVoltage counts tenths and is divided by 10 as well.
    return WithUnit(VF(value * r.PtRatio), " V");
}

QString FormatFloatCurrentScaled(const TQuorvaRRatios& r, float value)
{
    return WithUnit(AF(value * r.CtRatio), " A");
}

QString FormatFloatActivePowerScaled(const TQuorvaRRatios& r, float value)
{
    return WithUnit(PF(Power(r, value)), " kW");
}

QString FormatFloatReactivePowerScaled(const TQuorvaRRatios& r, float value)
{
    return WithUnit(PF(Power(r, value)), " kvar");
}

QString FormatFloatApparentPowerScaled(const TQuorvaRRatios& r, float value)
{
    return WithUnit(PF(Power(r, value)), " kVA");
}

QString FormatFloatPowerFactor(float value)
{
    return FiniteFixed(value, 3);
}

QString FormatFloatFrequency(float value)
{
    return WithUnit(FiniteFixed(value, 2), " Hz");
}

QString FormatFloatPercent(float value)
{
    // The float is a fraction of one: 0.5 shows as 50.0 % and 1.0 as 100 %.
    return WithUnit(Percent(static_cast<double>(value) * 100, 1), " %");
}

QString FormatFloatLoadType(float value)
{
    if (!std::isfinite(value))
        return QString();
    // Clamping comes before the conversion, since a float too large for the integer type has no
    // defined result. Both end values, -1 and 65536, are codes that CharacterText shows as
    // nothing.
    return CharacterText(static_cast<long long>(std::nearbyint(std::clamp(value, -1.0f, 65536.0f))));
}

QString FormatFloatDuration(float value, bool clockTime)
{
    // The value is in milliseconds and a day has 86400000 of them. Negative and non-finite values
    // give an empty text.
    const double days = static_cast<double>(value) / 86400000.0;
    if (!std::isfinite(days) || days < 0)
        return QString();
    const auto timeOfDay = [](double fraction) {
        // A fraction just under a full day can round up to 86400 seconds, which QTime would wrap
        // to midnight; the clamp shows 23:59:59 instead.
        const int seconds = std::clamp(static_cast<int>(std::round(fraction * 86400.0)), 0, 86399);
        return QTime(0, 0).addSecs(seconds).toString(QStringLiteral("hh:mm:ss"));
    };
    // As a clock time, a full day or more is shown as 24:00:00 and the number of days is dropped.
    if (clockTime)
        return days >= 1 ? QStringLiteral("24:00:00") : timeOfDay(days);
    // Whole days are split off first: 129600000 ms is 1.5 days, shown as 1 day and 12:00:00.
    const double whole = std::floor(days);
    return FiniteFixed(whole, 0) + QLatin1Char(' ') + QCoreApplication::translate("QuorvaR", cstQuorvaR::Days)
        + QLatin1Char(' ') + timeOfDay(days - whole);
}

// ---- Settings texts ----

QString SettingTextVoltage(const TQuorvaRRatios& r, int raw)
{
    // The register counts tenths of a volt on the secondary side: 2301 gives 230.1 with a PT ratio
    // of 1 and 23010 with 100.
    return V16(raw * r.PtRatio / 10);
}

QString SettingTextCurrent(const TQuorvaRRatios& r, int raw)
{
    // The register counts thousandths of an ampere: 5000 with a CT ratio of 20 gives 100 A.
    return P16(raw * r.CtRatio / 1000);
}

QString SettingTextActivePower(const TQuorvaRRatios& r, int raw)
{
    // Active and reactive power can be negative, so the word is read as signed. Apparent power
    // below takes it unsigned.
    return P16(Power(r, Signed16(raw)));
}

QString SettingTextReactivePower(const TQuorvaRRatios& r, int raw)
{
    return P16(Power(r, Signed16(raw)));
}

QString SettingTextApparentPower(const TQuorvaRRatios& r, int raw)
{
    return P16(Power(r, raw));
}

QString SettingTextPowerFactor(int raw)
{
    // Thousandths with a sign: 64586 is -950 and shows as -0.950.
    return FiniteFixed(Signed16(raw) / 1000, 3);
}

QString SettingTextFrequency(int raw)
{
    return FiniteFixed(raw / 100.0, 2);
}

QString SettingTextPercent(int raw)
{
    return Percent(raw / 10.0, 1);
}

QString SettingTextPercentHundredths(int raw)
{
    return Percent(raw / 100.0, 2);
}

QString SettingTextLoadType(int raw)
{
    // A settings field shows the code as a number, so 67 stays "67", while FormatLoadType shows
    // the character "C".
    return FiniteFixed(raw, 0);
}

// ---- Encoders ----

TQuorvaRRatios RatiosOf(double pt1, double pt2, double ct1, double ctRating)
{
    return { TransformerRatio::Of(pt1, pt2), TransformerRatio::Of(ct1, ctRating) };
}

int EncodeVoltageSetpoint(const TQuorvaRRatios& r, const QString& text)
{
    // Reverses SettingTextVoltage: 23010 V with a PT ratio of 100 is 230.1 V on the secondary side
    // and is written as 2301. Rounding also removes the small error left by the floating-point
    // division.
    return RoundEven(TransformerRatio::ToSecondary(ParseFloatWithUnit(text), r.PtRatio, "PT") * 10);
}

int EncodeCurrentSetpoint(const TQuorvaRRatios& r, const QString& text)
{
    return RoundEven(TransformerRatio::ToSecondary(ParseFloatWithUnit(text), r.CtRatio, "CT") * 1000);
}

int EncodePowerSetpoint(const TQuorvaRRatios& r, const QString& text)
{
    // Both ratios are taken out in turn, then kilo units become the register's units: 1000 kW with
    // ratios of 100 and 20 gives 0.5 and then 500.
    return RoundEven(TransformerRatio::ToSecondary(
                         TransformerRatio::ToSecondary(ParseFloatWithUnit(text), r.PtRatio, "PT"), r.CtRatio, "CT")
        * 1000);
}

int EncodeThousandths(const QString& text)
{
    return RoundEven(ParseFloatWithUnit(text) * 1000);
}

int EncodeHundredths(const QString& text)
{
    return RoundEven(ParseFloatWithUnit(text) * 100);
}

int EncodeTenths(const QString& text)
{
    return RoundEven(ParseFloatWithUnit(text) * 10);
}

int EncodeWhole(const QString& text)
{
    return RoundEven(ParseFloatWithUnit(text));
}

int EncodeAlarmDelay(const QString& text)
{
    // Units of 10 ms, rounded like every other setpoint (5 ms -> 0, 15 ms -> 2).
    return RoundEven(ParseIntWithUnit(text) / 10.0);
}

// ---- Alarm parameters ----

namespace {

// Groups parameters by how their register is scaled and which unit they carry. A new kind needs a
// case in both formatters and in the encoder, and an entry in the unit list if it has a unit.
enum TAlarmKind {
    akNone,
    akFrequency,
    akVoltage,
    akCurrent,
    akActive,
    akReactive,
    akApparent,
    akPowerFactor,
    akPercent,
    akLoadType,
    akThousandths,
    akTenths,
    akHundredths
};

// The numbers are positions in the alarm parameter list, so the ranges have to follow a change in
// that list.
TAlarmKind AlarmKind(int item)
{
    struct TRange {
        int First;
        int Last;
        TAlarmKind Kind;
    };
    static constexpr TRange Ranges[] = {
        { 0, 0, akFrequency },
        { 1, 8, akVoltage },
        { 9, 13, akCurrent },
        { 14, 17, akActive },
        { 242, 243, akActive },
        { 18, 21, akReactive },
        { 244, 245, akReactive },
        { 22, 25, akApparent },
        { 246, 246, akApparent },
        { 26, 29, akPowerFactor },
        { 30, 31, akPercent },
        { 32, 32, akLoadType },
        // Crest factors of the voltages and K factors of the currents.
        { 73, 73, akThousandths },
        { 107, 107, akThousandths },
        { 141, 141, akThousandths },
        { 175, 175, akTenths },
        { 208, 208, akTenths },
        { 241, 241, akTenths },
        // THD, harmonics, odd and even THD and THFF.
        { 33, 240, akHundredths },
    };
    // The first match wins. The wide range 33 to 240 also covers the crest and K factors at 73,
    // 107, 141, 175 and 208, so their single entries must stand before it.
    for (const TRange& range : Ranges)
        if (item >= range.First && item <= range.Last)
            return range.Kind;
    return akNone;
}

} // namespace

// Formats a value with its unit, where it has one; an unknown item gives an empty text.
QString FormatAlarmValue(const TQuorvaRRatios& r, int item, int raw)
{
    switch (AlarmKind(item)) {
    case akFrequency:
        return FormatFrequency(raw);
    case akVoltage:
        return FormatVoltage(r, raw);
    case akCurrent:
        return FormatCurrent(r, raw);
    case akActive:
        return FormatActivePower(r, raw);
    case akReactive:
        return FormatReactivePower(r, raw);
    case akApparent:
        return FormatApparentPower(r, raw);
    case akPowerFactor:
        return FormatPowerFactor(raw);
    case akPercent:
        return FormatPercent(raw);
    case akLoadType:
        return FormatLoadType(raw);
    case akThousandths:
        return FormatThousandths(raw);
    case akTenths:
        return FormatTenths(raw);
    case akHundredths:
        return FormatPercentHundredths(raw);
    case akNone:
        break;
    }
    return QString();
}

// The same choice as in FormatAlarmValue but without units, for an editable field. Thousandths and
// tenths share one function with the display because they have no unit there.
QString FormatAlarmTargetText(const TQuorvaRRatios& r, int item, int raw)
{
    switch (AlarmKind(item)) {
    case akFrequency:
        return SettingTextFrequency(raw);
    case akVoltage:
        return SettingTextVoltage(r, raw);
    case akCurrent:
        return SettingTextCurrent(r, raw);
    case akActive:
        return SettingTextActivePower(r, raw);
    case akReactive:
        return SettingTextReactivePower(r, raw);
    case akApparent:
        return SettingTextApparentPower(r, raw);
    case akPowerFactor:
        return SettingTextPowerFactor(raw);
    case akPercent:
        return SettingTextPercent(raw);
    case akLoadType:
        return SettingTextLoadType(raw);
    case akThousandths:
        return FormatThousandths(raw);
    case akTenths:
        return FormatTenths(raw);
    case akHundredths:
        return SettingTextPercentHundredths(raw);
    case akNone:
        break;
    }
    return QString();
}

QString AlarmSetpointUnit(int item)
{
    static constexpr std::pair<TAlarmKind, const char*> Units[]
        = { { akFrequency, "Hz" }, { akVoltage, "V" }, { akCurrent, "A" }, { akActive, "kW" }, { akReactive, "kvar" },
              { akApparent, "kVA" }, { akPercent, "%" }, { akHundredths, "%" } };
    const TAlarmKind kind = AlarmKind(item);
    for (const auto& [k, unit] : Units)
        if (k == kind)
            return QLatin1String(unit);
    // Power factor, load type, thousandths and tenths have no unit, and neither does an unknown
    // item.
    return QString();
}

void CheckAlarmSetpointUnit(int item, const QString& text)
{
    // What follows the number: nothing, or the parameter's own unit ("230 V", "230V").
    const QString t = text.trimmed();
    qsizetype end = t.size();
    // Walks back to the last digit, so "230 V" leaves "V". What stands before that digit is not
    // examined here but left to the number parser, as is an empty text.
    while (end > 0 && !t.at(end - 1).isDigit())
        --end;
    const QString rest = t.mid(end).trimmed();
    const QString unit = AlarmSetpointUnit(item);
    // Letter case is ignored, so "kw" passes for kW. For a parameter without a unit, anything
    // after the number is refused.
    if (rest.isEmpty() || (!unit.isEmpty() && rest.compare(unit, Qt::CaseInsensitive) == 0))
        return;
    throw EConvertError((unit.isEmpty() ? QStringLiteral("'%1' is not a number").arg(text)
                                        : QStringLiteral("'%1' is not a number of %2").arg(text, unit))
                            .toStdString());
}

int EncodeAlarmSetpoint(const TQuorvaRRatios& r, int item, const QString& text)
{
    // The number parsers are not told which parameter they serve, so a wrong unit such as "5 A"
    // for a voltage has to be refused before parsing.
    if (AlarmKind(item) != akNone)
        CheckAlarmSetpointUnit(item, text);
    switch (AlarmKind(item)) {
    case akFrequency:
        return EncodeHundredths(text);
    case akVoltage:
        return EncodeVoltageSetpoint(r, text);
    case akCurrent:
        return EncodeCurrentSetpoint(r, text);
    // The three powers share one encoder because they are scaled alike and differ only in their
    // unit, which has been checked above.
    case akActive:
    case akReactive:
    case akApparent:
        return EncodePowerSetpoint(r, text);
    case akPowerFactor:
    case akThousandths:
        return EncodeThousandths(text);
    case akPercent:
    case akTenths:
        return EncodeTenths(text);
    case akLoadType:
        return EncodeWhole(text);
    case akHundredths:
        return EncodeHundredths(text);
    case akNone:
        break;
    }
    // An unknown item encodes to 0, and its text is neither checked nor parsed.
    return 0;
}

bool AlarmSetpointSigned(int item)
{
    const TAlarmKind kind = AlarmKind(item);
    // These are the kinds whose texts are read through Signed16; the two places must agree on
    // which registers carry a sign.
    return kind == akActive || kind == akReactive || kind == akPowerFactor;
}

} // namespace QuorvaR
