// X-series value texts and setpoint encoders: digit rules, units, signs and the edges of each rule.

#include "FormatSettings.h"
#include "glbMain.h"
#include "glbQuorvaRFormat.h"

#include <gtest/gtest.h>

#include <limits>

using namespace QuorvaR;

namespace {

// Default-constructed format settings stay in force for the length of each test, so the expected
// texts can be written with a decimal point whatever the regional settings of the machine.
class QuorvaRFormat : public ::testing::Test {
protected:
    FormatSettingsOverride Neutral { FormatSettings() };
};

// Each row pairs a raw register value with the exact text expected, at or next to a point where
// the number of decimals, the sign or the unit changes. For example 2300 is 230.0 V at ratio 1,
// but 2300 x 100 / 10 = 23000 V at PT ratio 100, where the decimal is dropped.
TEST_F(QuorvaRFormat, SixteenBitTextsFollowTheirDigitRules)
{
    const TQuorvaRRatios one;
    const TQuorvaRRatios pt100 { 100.0, 1.0 };
    const TQuorvaRRatios ct40 { 1.0, 40.0 };
    struct Case {
        QString Got;
        const char* Want;
    };
    // The same bits are read differently by quantity: 0x8000 is signed for reactive power (-32768,
    // so -32.77 kvar) and unsigned for apparent power (32.77 kVA). Two-register values come high
    // word first: 0x3B9ACA00 is 1000000000 and gives a plain 100 %, while one count less needs all
    // its decimals.
    const Case cases[] = {
        { FormatVoltage(one, 2300), "230.0 V" },
        { FormatVoltage(pt100, 2300), "23000 V" },
        { FormatVoltage(one, 9999), "999.9 V" },
        { FormatCurrent(one, 5000), "5.000 A" },
        { FormatCurrent(ct40, 5000), "200.0 A" },
        { FormatActivePower(one, 0xFF38), "-0.200 kW" },
        { FormatReactivePower(one, 0x8000), "-32.77 kvar" },
        { FormatApparentPower(one, 0x8000), "32.77 kVA" },
        { FormatPowerFactor(0xFC18), "-1.000" },
        { FormatFrequency(5000), "50.00 Hz" },
        { FormatPercent(1000), "100 %" },
        { FormatPercent(999), "99.9 %" },
        { FormatPercentHundredths(10000), "100 %" },
        { FormatPercentHundredths(9999), "99.99 %" },
        { FormatThousandths(1414), "1.414" },
        { FormatTenths(25), "2.5" },
        { FormatDelay(35), "350" },
        { FormatLoadType(76), "L" },
        { FormatLoadType(7), "" },
        { FormatActiveEnergy(0xFFFF, 0xFFFF), "429496729.5 kWh" },
        { FormatReactiveEnergy(0, 15), "1.5 kvarh" },
        { FormatApparentEnergy(1, 0), "6553.6 kVAh" },
        { FormatEligibilityRatio(0x3B9A, 0xCA00), "100 %" },
        { FormatEligibilityRatio(0x3B9A, 0xC9FF), "99.9999999 %" },
        { SettingTextVoltage(one, 2300), "230.0" },
        { SettingTextLoadType(67), "67" },
        { SettingTextPercentHundredths(10000), "100" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Got, QString::fromUtf8(c.Want));
    EXPECT_EQ(FormatAngleTenths(-1205), QStringLiteral("-120.5 ") + DegreeSign());
}

// Voltage scales by the first ratio, current by the second and power by both, with power also
// going from W to kW: -100 x 2 x 10 / 1000 = -2.00000 kW. The decimals shrink as the scaled value
// grows, so 120000 kVA has none.
TEST_F(QuorvaRFormat, FloatsScaleByTheRatiosAndEmptyWhenNotANumber)
{
    const TQuorvaRRatios r { 2.0, 10.0 };
    EXPECT_EQ(FormatFloatVoltageScaled(r, 230.125f), "460.25 V");
    EXPECT_EQ(FormatFloatVoltageScaled(r, 6000.0f), "12000 V");
    EXPECT_EQ(FormatFloatCurrentScaled(r, 0.5f), "5.0000 A");
    EXPECT_EQ(FormatFloatActivePowerScaled(r, -100.0f), "-2.00000 kW");
    EXPECT_EQ(FormatFloatApparentPowerScaled(r, 6000000.0f), "120000 kVA");
    EXPECT_EQ(FormatFloatPercent(1.0f), "100 %");
    // Rounding to two decimals happens before the text is made, so 49.996 must not show as 49.99.
    EXPECT_EQ(FormatFloatFrequency(49.996f), "50.00 Hz");
    EXPECT_EQ(FormatFloatLoadType(67.0f), "C");
    EXPECT_EQ(FormatFloatLoadType(10.0f), "") << "a control character";
    // Infinity has to be caught as well as NaN; a formatter that tested only for NaN would print
    // it or convert it to an integer.
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() }) {
        EXPECT_EQ(FormatFloatVoltageScaled(r, bad), "");
        EXPECT_EQ(FormatFloatPowerFactor(bad), "");
        EXPECT_EQ(FormatFloatLoadType(bad), "");
        EXPECT_EQ(FormatFloatDuration(bad, false), "");
    }
    // The high word comes first: 0x43660000 is 1.796875 x 2^7 = 230.
    EXPECT_EQ(RegisterFloat(0x4366, 0x0000), 230.0f);
}

// The input is in milliseconds. The flag picks the clock form, in which 25 hours come out as
// 24:00:00; without it the whole days are split off and the rest is shown as a clock time.
TEST_F(QuorvaRFormat, DurationsInClockAndDaysForm)
{
    const float hours25 = 25.0f * 3600000.0f;
    EXPECT_EQ(FormatFloatDuration(hours25, true), "24:00:00");
    EXPECT_EQ(FormatFloatDuration(hours25, false), "1 Days 01:00:00");
    // A float near 273906000 has steps of 32, so the argument is really 273905984, 16 ms short of
    // the full second. The expected 06 therefore also shows that seconds are rounded, not cut off.
    EXPECT_EQ(FormatFloatDuration((3 * 86400 + 4 * 3600 + 5 * 60 + 6) * 1000.0f, false), "3 Days 04:05:06");
    EXPECT_EQ(FormatFloatDuration(3723000.0f, true), "01:02:03");
}

// The encoders reverse the formatters: the typed value is divided by the ratio and multiplied back
// to register counts. 200 A at CT ratio 40 is 200 x 1000 / 40 = 5000, and 400 V at PT ratio 4 is
// 400 x 10 / 4 = 1000.
TEST_F(QuorvaRFormat, EncodersDropTheUnitAndRoundHalvesToEven)
{
    const TQuorvaRRatios one;
    EXPECT_EQ(EncodeVoltageSetpoint(one, "230.0 V"), 2300);
    EXPECT_EQ(EncodeVoltageSetpoint({ 4.0, 1.0 }, "400"), 1000);
    EXPECT_EQ(EncodeCurrentSetpoint({ 1.0, 40.0 }, "200 A"), 5000);
    EXPECT_EQ(EncodePowerSetpoint({ 2.0, 5.0 }, "-1 kW"), -100);
    // 0.25 gives 2.5 counts and 0.75 gives 7.5; both are exact in binary, so these are true halves
    // and go to the even neighbours 2 and 8.
    EXPECT_EQ(EncodeTenths("0.25"), 2);
    EXPECT_EQ(EncodeTenths("0.75"), 8);
    EXPECT_EQ(EncodeHundredths("50.00 Hz"), 5000);
    EXPECT_EQ(EncodeWhole("76"), 76);
    EXPECT_EQ(EncodeAlarmDelay("350 ms"), 35);
    EXPECT_EQ(EncodeAlarmDelay("1000 ms"), 100);
    EXPECT_EQ(EncodeAlarmDelay("5"), 0) << "half to even";
    EXPECT_EQ(EncodeAlarmDelay("15"), 2);
    EXPECT_THROW(EncodeTenths("abc"), EConvertError);
    EXPECT_THROW(EncodeThousandths("1e300"), EConvertError) << "no register holds it";
}

// The item number alone decides scale and unit, and each row checks three directions: raw to text
// with unit, raw to edit text, and edit text back to raw. Item 32 shows a letter as its value but
// its character code as target, since the code is what gets encoded. Items without a formatter
// give empty texts and encode to 0, whatever was typed.
TEST_F(QuorvaRFormat, AlarmParametersChooseTheirFormatter)
{
    const TQuorvaRRatios r { 1.0, 40.0 };
    struct Case {
        int Item;
        int Raw;
        const char* Value;
        const char* Target;
        const char* Text;
        int Encoded;
    };
    const Case cases[] = {
        { 0, 5000, "50.00 Hz", "50.00", "50.00", 5000 },
        { 1, 2300, "230.0 V", "230.0", "230.0", 2300 },
        { 13, 125, "5.000 A", "5.000", "5.000", 125 },
        { 243, 100, "4.000 kW", "4.000", "4.000", 100 },
        { 246, 100, "4.000 kVA", "4.000", "4.000", 100 },
        { 29, 950, "0.950", "0.950", "0.950", 950 },
        { 31, 55, "5.5 %", "5.5", "5.5", 55 },
        { 32, 76, "L", "76", "76", 76 },
        { 73, 1414, "1.414", "1.414", "1.414", 1414 },
        { 241, 25, "2.5", "2.5", "2.5", 25 },
        { 33, 250, "2.50 %", "2.50", "2.50", 250 },
        { 240, 10000, "100 %", "100", "100", 10000 },
        { 247, 1, "", "", "1", 0 },
        { -1, 1, "", "", "1", 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatAlarmValue(r, c.Item, c.Raw), QString::fromUtf8(c.Value)) << c.Item;
        EXPECT_EQ(FormatAlarmTargetText(r, c.Item, c.Raw), QString::fromUtf8(c.Target)) << c.Item;
        EXPECT_EQ(EncodeAlarmSetpoint(r, c.Item, QString::fromUtf8(c.Text)), c.Encoded) << c.Item;
    }
}

} // namespace
