/*
 * Translates the meter's alarm and analog-output registers into page texts and back, and builds
 * the requests that write the alarm block. The value conversions branch on a parameter type
 * number, and their ranges must agree: a set point formatted in one scale has to parse back in the
 * same one. DecodeQuorvaKAlarmWords fills the settings from 88 words and remembers the raw word
 * and text of the set points. ConvertQuorvaKAlarmSettings checks edited settings against the field
 * domains and yields words, which QuorvaKAlarmRequests turns into two writes and a read-back.
 * Ratios, hardware variant and firmware come in with the inputs; no state is kept here.
 */
#include "glbQuorvaKAlarms.h"

#include "cstQuorvaK.h"
#include "glbFieldNone.h"
#include "glbMain.h"
#include "glbQuorvaKReads.h"
#include "glbTransformerRatio.h"

#include <cmath>
#include <limits>

using namespace cstQuorvaK;

namespace {

// The index is the type number, so entries cannot be reordered or inserted: the type ranges tested
// further down count on this order. Types from 48 up get their names by rule in
// QuorvaKAlarmTypeName.
const char* const BaseNames[48] = { "Frequency", "Volts AN", "Volts BN", "Volts CN", "Volts LN Average", "Volts AB",
    "Volts BC", "Volts CA", "Volts LL Average", "I A", "I B", "I C", "I Average", "I N", "Watt A", "Watt B", "Watt C",
    "Watt Total", "VAR A", "VAR B", "VAR C", "VAR Total", "VA A", "VA B", "VA C", "VA Total", "Pwr Factor A",
    "Pwr Factor B", "Pwr Factor C", "Pwr Factor Total", "Unbalance V", "Unbalance I", "Load Type", "THD Volts AN/AB",
    "THD Volts BN/CA", "THD Volts CN/BC", "THD Volts Average", "THD I A", "THD I B", "THD I C", "THD I Average",
    "AI 311", "AI 312", "AI 321", "AI 322", "Watt Demand", "VAR Demand", "VA Demand" };

// The 28 module inputs of types 52-79, in their order.
QString DigitalInputName(int index)
{
    // Pairs of a module and its number of inputs. Type 66 arrives as index 14: 6, 4 and 4 are
    // taken off for modules 11, 21 and 31, which leaves 0, the first input of module 12, "DI 121".
    static const int modules[6][2] = { { 11, 6 }, { 21, 4 }, { 31, 4 }, { 12, 6 }, { 22, 4 }, { 32, 4 } };
    for (const auto& m : modules) {
        if (index < m[1]) {
            // Module 11 is "11x", module 12 "12x": the hundreds digit is the module's row.
            const int group = m[0] % 10 == 1 ? m[0] / 10 * 100 + 10 : m[0] / 10 * 100 + 20;
            return QStringLiteral("DI %1").arg(group + index + 1);
        }
        index -= m[1];
    }
    // Reached for an index of 28 or more; the caller passes 0 to 27.
    return {};
}

bool Between(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

// The type exists on this firmware.
bool Offered(int type, const QString& firmware)
{
    return type >= 0 && type < QuorvaKAlarmTypeCount(firmware);
}

// Types whose set point must be typed as a bare whole number: ParseAlarmValue sends them to
// PlainInteger, which refuses a fraction or a unit.
bool IntegerOnly(int type)
{
    return Between(type, 51, 79) || Between(type, 103, 120);
}

// Reads the word as two's complement, so 0xFE0C is -500. The set-point formatter must apply it to
// the same types that QuorvaKAlarmTypeSigned names, or the text and the accepted range would
// disagree.
std::int16_t Signed16(std::uint16_t raw)
{
    return static_cast<std::int16_t>(raw);
}

// Nearest integer with halves to even (the current rounding mode).
std::int64_t Rounded(double v, const QString& text)
{
    // 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(v);
    // Infinity and NaN fail the first test. The bound lies just under 2 to the power 53, up to
    // which a double holds whole numbers exactly, and it keeps the cast below within 64 bits.
    if (!std::isfinite(r) || std::fabs(r) > 9.0e15)
        throw EConvertError(QStringLiteral("'%1' is not a valid number").arg(text).toStdString());
    return static_cast<std::int64_t>(r);
}

std::int64_t PlainInteger(const QString& text)
{
    bool ok = false;
    // Base 10 is fixed, so a 0x prefix is refused and a leading zero does not switch to octal.
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return v;
}

QString FieldName(int rule, const char* column)
{
    return QString::fromLatin1(AlarmFieldName).arg(rule).arg(QLatin1String(column));
}

// Rules count from 1 in keys: rule 5 with "Items" gives "AlarmRule5Items". QuorvaKAlarmDomains
// stores its domains under these keys and ConvertQuorvaKAlarmSettings looks them up by the same
// ones.
QString RuleKey(int rule, const char* name)
{
    return QStringLiteral("AlarmRule%1%2").arg(rule).arg(QLatin1String(name));
}

} // namespace

int QuorvaKAlarmTypeCount(const QString& firmware)
{
    // The newest threshold is tested first; in the opposite order a new firmware would stop at an
    // older, shorter list.
    if (FirmwareFrom(firmware, "A.01"))
        return 121;
    if (FirmwareFrom(firmware, "3.01"))
        return 80;
    if (FirmwareFrom(firmware, "1.40"))
        return 51;
    return 48;
}

QString QuorvaKAlarmTypeName(int type, const QString& firmware)
{
    // This check lets the ladder below test upper bounds alone: negative and too large types are
    // already gone, and each step relies on the ones before it.
    if (!Offered(type, firmware))
        return {};
    if (type < 48)
        return QString::fromLatin1(BaseNames[type]);
    // Type 49 is one past 'A' and gives "Dmd I B".
    if (type <= 50)
        return QStringLiteral("Dmd I %1").arg(QChar('A' + (type - 48)));
    if (type == 51)
        return QStringLiteral("Reverse Phase Sequence");
    if (type <= 79)
        return DigitalInputName(type - 52);
    if (type <= 84)
        return QStringLiteral("Temperature %1").arg(type - 79);
    if (type <= 102)
        return QStringLiteral("W/Temperature %1").arg(type - 84);
    // Types 103 to 120 remain, numbered 1 to 18.
    return QStringLiteral("W/Battery Status %1").arg(type - 102);
}

QString QuorvaKAlarmTypeItem(int type, const QString& firmware)
{
    const QString name = QuorvaKAlarmTypeName(type, firmware);
    // An empty name marks a type that is not offered, and it stays empty instead of becoming a
    // bare unit.
    if (name.isEmpty())
        return name;
    const QString integer = QStringLiteral(" (Integer)");
    const QString celsius = QStringLiteral(" (") + DegreeCelsiusSign() + QLatin1Char(')');
    if (type == 0)
        return name + " (Hz)";
    if (type <= 8)
        return name + " (V)";
    if (type <= 13 || Between(type, 48, 50))
        return name + " (A)";
    if (type <= 17 || type == 45)
        return name + " (kW)";
    if (type <= 21 || type == 46)
        return name + " (kvar)";
    if (type <= 25 || type == 47)
        return name + " (kVA)";
    if (type <= 29)
        return name;
    if (type <= 31 || Between(type, 33, 40))
        return name + " (%)";
    // IntegerOnly covers 51-79 and 103-120 here, so that 80-102 are what is left for the last
    // line.
    if (type == 32 || Between(type, 41, 44) || IntegerOnly(type))
        return name + integer;
    return name + celsius; // 80-102
}

QStringList QuorvaKAlarmTypeItems(const QString& firmware)
{
    QStringList items;
    for (int type = 0; type < QuorvaKAlarmTypeCount(firmware); ++type)
        items += QuorvaKAlarmTypeItem(type, firmware);
    return items;
}

// Decides between the signed and the unsigned register range in QuorvaKAlarmSetpointDomain.
// Apparent power (22-25, 47) is unsigned although the other powers are signed.
bool QuorvaKAlarmTypeSigned(int type)
{
    return Between(type, 14, 21) || Between(type, 26, 29) || type == 45 || type == 46 || Between(type, 80, 102);
}

QString FormatAlarmSetpoint(const TQuorvaKFormatInputs& in, int type, std::uint16_t raw)
{
    if (!Offered(type, in.Firmware))
        return {};
    // Scale of one power count, with both ratios applied: a PT ratio of 100 and a CT ratio of 20
    // give 2, so a raw 0xFE0C (-500) shows as -1000.
    const double power = in.PtRatio * in.CtRatio / 1000;
    // The frequency step depends on the hardware: 50 Hz is the word 500 on variant 3 and 5000 on
    // the others. ParseAlarmValue makes the same choice.
    if (type == 0)
        return FrequencyNumberText(raw / (in.HardwareVariant == 3 ? 10.0 : 100.0));
    if (type <= 8)
        return VoltageNumberText(raw * in.PtRatio / 10);
    if (type <= 12 || Between(type, 48, 50))
        return CurrentNumberText(raw * in.CtRatio / 1000);
    // The neutral current has its own CT ratio, so type 13 must stay out of the range above.
    if (type == 13)
        return CurrentNumberText(raw * in.NeutralCtRatio / 1000);
    if (type <= 21 || type == 45 || type == 46)
        return PowerNumberText(Signed16(raw) * power);
    if (type <= 25 || type == 47)
        return PowerNumberText(raw * power);
    if (type <= 29)
        return PowerFactorNumberText(Signed16(raw) / 1000.0);
    if (type <= 31)
        return PercentTenthsNumberText(raw / 10.0);
    if (type == 32)
        return IntegerNumberText(raw);
    if (type <= 40)
        return PercentHundredthsNumberText(raw / 100.0);
    // Types 80-84 count hundredths of a degree and 85-102 whole degrees, so a word of 2500 is 25
    // for the first group and 2500 for the second.
    if (Between(type, 80, 84))
        return TemperatureNumberText(Signed16(raw) / 100.0);
    if (Between(type, 85, 102))
        return QString::number(Signed16(raw));
    return QString::number(raw); // 41-44, 51-79, 103-120
}

// Undoes FormatAlarmSetpoint step by step: the unit is stripped, the ratio taken out, and the
// result multiplied up to register counts. With a PT ratio of 10, 2300 V becomes 230 and then the
// word 2300.
std::int64_t ParseAlarmValue(const TQuorvaKFormatInputs& in, int type, const QString& text)
{
    if (!Offered(type, in.Firmware))
        return 0;
    // Must come before the float parser, which would let a fraction through to be rounded.
    if (IntegerOnly(type))
        return PlainInteger(text);
    const double v = ParseFloatWithUnit(text);
    if (type == 0)
        return Rounded(v * (in.HardwareVariant == 3 ? 10 : 100), text);
    if (type <= 8)
        return Rounded(TransformerRatio::ToSecondary(v, in.PtRatio, "PT") * 10, text);
    if (type <= 12 || Between(type, 48, 50))
        return Rounded(TransformerRatio::ToSecondary(v, in.CtRatio, "CT") * 1000, text);
    if (type == 13)
        return Rounded(TransformerRatio::ToSecondary(v, in.NeutralCtRatio, "neutral CT") * 1000, text);
    // PT and CT are taken out one after the other, so each ratio is checked under its own label.
    // With ratios 100 and 20, 1000 kW becomes 10, then 0.5, then 500 counts.
    if (type <= 25 || Between(type, 45, 47))
        return Rounded(
            TransformerRatio::ToSecondary(TransformerRatio::ToSecondary(v, in.PtRatio, "PT"), in.CtRatio, "CT") * 1000,
            text);
    if (type <= 29)
        return Rounded(v * 1000, text);
    if (type <= 31)
        return Rounded(v * 10, text);
    if (Between(type, 33, 40) || Between(type, 80, 84))
        return Rounded(v * 100, text);
    return Rounded(v, text); // 32, 41-44, 85-102
}

// Uses the same type numbers as the set points, but here a logged reading gets its unit, and types
// without a measured quantity get words such as on or off.
QString FormatAlarmValue(const TQuorvaKFormatInputs& in, int type, std::uint16_t raw)
{
    if (!Offered(type, in.Firmware))
        return {};
    if (type == 0)
        return FormatFrequency(in, raw);
    if (type <= 8)
        return FormatVoltage(in, raw);
    if (type <= 12 || Between(type, 48, 50))
        return FormatCurrent(in, raw);
    if (type == 13)
        return FormatNeutralCurrent(in, raw);
    if (type <= 17 || type == 45)
        return FormatActivePower(in, raw);
    if (type <= 21 || type == 46)
        return FormatReactivePower(in, raw);
    if (type <= 25 || type == 47)
        return FormatApparentPower(in, raw);
    if (type <= 29)
        return FormatPowerFactor(raw);
    if (type <= 31)
        return FormatPercent(raw);
    if (type == 32)
        return FormatLoadType(raw);
    if (type <= 40)
        return FormatPercentHundredths(raw);
    // Only 41-44 arrive here, because 45-50 have returned above.
    if (type <= 44)
        return QString::number(raw);
    if (type == 51)
        return FormatAngleTenths(Signed16(raw));
    // Covers the digital inputs 52-79: any nonzero word counts as on.
    if (type <= 79)
        return OnOffText(raw != 0);
    if (type <= 102)
        return FormatTemperature(raw);
    // For types 103-120 the word 1 alone means good; 0 and anything above 1 read as low.
    return raw == 1 ? QStringLiteral("Good") : QStringLiteral("Low");
}

QString FormatAlarmDelay(std::uint16_t raw)
{
    return QString::number(raw * 10);
}

std::int64_t ParseAlarmDelay(const QString& text)
{
    // Goes to the nearest 10 ms step with ties to even: 25 ms gives 2 steps and 35 ms gives 4.
    return Rounded(ParseIntWithUnit(text) / 10.0, text);
}

QString FormatAoInputPoint(const TQuorvaKFormatInputs& in, int object, std::uint16_t raw)
{
    // The first 30 objects are types that even the shortest list of 48 holds, so the firmware
    // cannot blank them here.
    if (Between(object, 0, 29))
        return FormatAlarmSetpoint(in, object, raw);
    // The angle is signed: 0xFF9C is -100 tenths, or -10 degrees.
    if (Between(object, 30, 33))
        return FormatAngleTenths(Signed16(raw));
    return {};
}

std::int64_t ParseAoInputPoint(const TQuorvaKFormatInputs& in, int object, const QString& text)
{
    if (Between(object, 0, 29))
        return ParseAlarmValue(in, object, text);
    if (Between(object, 30, 33))
        return Rounded(ParseFloatWithUnit(text) * 10, text);
    return 0;
}

QString FormatAoOutputPoint(int range, std::uint16_t raw)
{
    // 4096 counts stand for 20 mA here, and for 5 V with the divisor of the next range.
    // ParseAoOutputPoint multiplies by the same factors, so both functions must change together.
    if (Between(range, 0, 1))
        return AnalogNumberText(raw / 204.8);
    if (Between(range, 2, 3))
        return AnalogNumberText(raw / 819.2);
    return {};
}

std::int64_t ParseAoOutputPoint(int range, const QString& text)
{
    if (Between(range, 0, 1))
        return Rounded(ParseFloatWithUnit(text) * 204.8, text);
    if (Between(range, 2, 3))
        return Rounded(ParseFloatWithUnit(text) * 819.2, text);
    return 0;
}

QList<TKeyedDomain> QuorvaKAlarmDomains(const QString& firmware)
{
    using namespace FieldDomain;
    QList<TKeyedDomain> d;
    for (int rule = 1; rule <= QuorvaKAlarmRuleCount; ++rule) {
        // Every type of the newest list, and any word past them held (QuorvaKAlarmTypeHeld); an
        // older firmware's list is strict, as a newer type's set point is in a unit it lacks.
        const int types = QuorvaKAlarmTypeCount(firmware);
        d.append({ RuleKey(rule, "Items"),
            types > QuorvaKAlarmLastType ? List(FieldName(rule, "Alarm Channel"), types)
                                         : StrictList(FieldName(rule, "Alarm Channel"), types, AlarmChannelReason) });
        // The register counts conditions from 1 and the settings from 0; the shift is made when
        // words are converted and decoded.
        d.append({ RuleKey(rule, "Operator"), FieldDomain::ListFromOne(FieldName(rule, "Setting"), 3) });
        // Checked in milliseconds as typed, before they become 10 ms steps: the page's range of
        // the meter's firmware (an unidentified meter's page shows the smaller one).
        d.append({ RuleKey(rule, "Delay"),
            Whole(FieldName(rule, "Delay (ms)"), 0, FirmwareFrom(firmware, "A.01") ? 600000 : 30000) });
        d.append({ RuleKey(rule, "ToRO"), List(FieldName(rule, "Relay Output"), 11) });
    }
    return d;
}

// The lower bound is the newest list's last type, not that of the meter's firmware: type 100 on a
// meter offering 80 types is not held and fails the strict list.
bool QuorvaKAlarmTypeHeld(int type)
{
    return type > QuorvaKAlarmLastType && type <= FieldDomain::Word;
}

TFieldDomain QuorvaKAlarmRawSetpointDomain(int rule)
{
    return FieldDomain::Whole(FieldName(rule, "Setpoint"), 0, FieldDomain::Word);
}

// The limits apply to the scaled register value, not to the number typed, so the highest text
// accepted changes with the ratios.
TFieldDomain QuorvaKAlarmSetpointDomain(int rule, int type)
{
    using namespace FieldDomain;
    return QuorvaKAlarmTypeSigned(type) ? Decimal(FieldName(rule, "Setpoint"), 1, SignedWordMin, SignedWordMax)
                                        : Decimal(FieldName(rule, "Setpoint"), 1, 0, Word);
}

// Builds the complete set of words or throws at the first field that fails, so a caller gets no
// half-filled result.
TQuorvaKAlarmWords ConvertQuorvaKAlarmSettings(const TQuorvaKAlarmSettings& a, const TQuorvaKFormatInputs& in)
{
    const QList<TKeyedDomain> d = QuorvaKAlarmDomains(in.Firmware);
    // The words start at zero, which the bitwise ORs below rely on.
    TQuorvaKAlarmWords w;
    w.Global[0] = a.AlarmEnabled.Word;
    w.Global[1] = a.BacklightFlickerEnabled.Word;
    for (int k = 0; k < QuorvaKAlarmRuleCount; ++k) {
        const TQuorvaKAlarmRule& r = a.Rules[static_cast<std::size_t>(k)];
        const int rule = k + 1;
        // Rule 5 has k = 4 and the bit 0x10. The same bit marks the rule in the enable word and in
        // the four output words 4 to 7.
        const auto bit = static_cast<std::uint16_t>(1u << k);
        if (r.Enabled)
            w.Global[2] |= bit;
        for (int d = 0; d < 4; ++d)
            if (r.ToDO[static_cast<std::size_t>(d)])
                w.Global[static_cast<std::size_t>(4 + d)] |= bit;

        // A channel the meter holds without a type goes back as it came, its set point as its raw word.
        const bool held = QuorvaKAlarmTypeHeld(r.Items);
        // A held type skips the domain lookup and keeps its word unchanged.
        const auto type = held ? static_cast<std::uint16_t>(r.Items)
                               : static_cast<std::uint16_t>(QuorvaKField::Take(d, RuleKey(rule, "Items"), r.Items));
        const auto condition = static_cast<std::uint16_t>(QuorvaKField::Take(d, RuleKey(rule, "Operator"), r.Operator));
        const auto relay = static_cast<std::uint16_t>(QuorvaKField::Take(d, RuleKey(rule, "ToRO"), r.ToRO));
        // The set point in register units, as the type and the ratios scale it.
        // An untouched set point that no ratio can scale (a neutral CT of 0) goes back as the word it
        // came as; one the user changed is refused with the reason.
        const bool untouched = r.ReadWord >= 0 && r.ReadType == type && r.TargetValue == r.ReadText;
        // Kept in 64 bits because a parsed value may exceed a register until its domain has
        // checked it.
        std::int64_t setpoint = 0;
        try {
            if (held)
                setpoint = SettingsField::Take(QuorvaKAlarmRawSetpointDomain(rule), r.TargetValue);
            else
                setpoint = QuorvaKField::Converted(QuorvaKAlarmSetpointDomain(rule, type), r.TargetValue,
                    [&] { return ParseAlarmValue(in, type, r.TargetValue); });
        } catch (const ESettingsFieldError&) {
            // An untouched text is still converted first, and the stored word is used just when
            // that fails. Rethrowing keeps the message that names the field.
            if (!untouched)
                throw;
            setpoint = r.ReadWord;
        }
        // Typed in milliseconds, sent in steps of 10 ms.
        const TFieldDomain& delayDomain = QuorvaKField::DomainOf(d, RuleKey(rule, "Delay"));
        int milliseconds = 0;
        if (!TryParseIntWithUnit(r.Delay, milliseconds))
            throw EQuorvaKFieldError(
                delayDomain.Caption, QString::fromLatin1(FieldNotNumberText).arg(delayDomain.Caption, r.Delay));
        // The domain check comes before the division, so its limits are in milliseconds. The
        // longest delay, 600000 ms, becomes 60000 steps and still fits 16 bits.
        const auto delay = static_cast<std::int64_t>(std::nearbyint(
            static_cast<double>(SettingsField::Take(delayDomain, std::int64_t { milliseconds })) / 10.0));

        // Five words per rule: rule 5 starts at index 20. DecodeQuorvaKAlarmWords reads the same
        // order, shifted by the 8 global words.
        auto* words = &w.Rules[static_cast<std::size_t>(5 * k)];
        words[0] = type;
        words[1] = static_cast<std::uint16_t>(condition + 1);
        // The domain has already limited the value, so the mask just turns a negative into its
        // two's complement word: -500 becomes 0xFE0C.
        words[2] = static_cast<std::uint16_t>(setpoint & 0xFFFF);
        words[3] = static_cast<std::uint16_t>(delay);
        words[4] = relay;
    }
    // There are half as many And flags as rules; they fill word 3 from bit 0 up.
    for (int j = 0; j < QuorvaKAlarmRuleCount / 2; ++j)
        if (a.And[static_cast<std::size_t>(j)])
            w.Global[3] |= static_cast<std::uint16_t>(1u << j);
    return w;
}

QStringList QuorvaKAlarmRequests(const TQuorvaKAlarmWords& w)
{
    // The rule table stands ahead of the global words, which hold the enable bits, so the list
    // puts a rule's content before its activation. The final request reads hex 58, or 88,
    // registers: 8 global and 80 for the rules, the size DecodeQuorvaKAlarmWords takes.
    return { QuorvaKWriteRequest(0x104E, QList<std::uint16_t>(w.Rules.begin(), w.Rules.end())),
        QuorvaKWriteRequest(0x1046, QList<std::uint16_t>(w.Global.begin(), w.Global.end())),
        QStringLiteral("01,03,10,46,00,58") };
}

void DecodeQuorvaKAlarmWords(
    TQuorvaKAlarmSettings& a, const TQuorvaKFormatInputs& in, const std::array<std::uint16_t, 88>& words)
{
    a.AlarmEnabled = TFlagWord(words[0]);
    a.BacklightFlickerEnabled = TFlagWord(words[1]);
    for (int k = 0; k < QuorvaKAlarmRuleCount; ++k) {
        TQuorvaKAlarmRule& r = a.Rules[static_cast<std::size_t>(k)];
        const auto bit = static_cast<std::uint16_t>(1u << k);
        r.Enabled = (words[2] & bit) != 0;
        for (int d = 0; d < 4; ++d)
            r.ToDO[static_cast<std::size_t>(d)] = (words[static_cast<std::size_t>(4 + d)] & bit) != 0;
        // Rule 5 begins at word 28, after the 8 global words and 20 words of rules 1 to 4.
        const auto b = static_cast<std::size_t>(8 + 5 * k);
        r.Items = words[b];
        // A register word of 0 becomes -1, which is no item of the list.
        r.Operator = words[b + 1] - 1;
        // A type that is neither held nor offered by this firmware gets an empty text.
        r.TargetValue = QuorvaKAlarmTypeHeld(words[b]) ? QString::number(words[b + 2])
                                                       : FormatAlarmSetpoint(in, words[b], words[b + 2]);
        // These three let ConvertQuorvaKAlarmSettings recognise an unedited set point. ReadText
        // must copy the text just formatted, since the comparison is by exact string.
        r.ReadType = words[b];
        r.ReadWord = words[b + 2];
        r.ReadText = r.TargetValue;
        r.Delay = FormatAlarmDelay(words[b + 3]);
        r.ToRO = words[b + 4];
    }
    for (int j = 0; j < QuorvaKAlarmRuleCount / 2; ++j)
        a.And[static_cast<std::size_t>(j)] = (words[3] >> j & 1) != 0;
}
