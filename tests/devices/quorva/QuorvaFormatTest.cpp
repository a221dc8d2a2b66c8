/*
 * Checks the conversions between raw registers and shown text in both directions, without a form
 * or a meter. Formatting applies the fixed scale and the PT and CT ratios, then adds the unit;
 * parsing divides by the ratio again and returns the raw value. The ratios are passed in with each
 * call, so the cases do not depend on one another.
 */
#include "FormatSettings.h"
#include "glbMain.h"
#include "glbQuorvaFormat.h"

#include <gtest/gtest.h>

using namespace Quorva;

namespace {

class QuorvaFormat : public ::testing::Test {
protected:
    // Held for the length of each test, so the expected texts can rely on a point as the decimal
    // separator.
    FormatSettingsOverride Neutral { FormatSettings() };
};

TEST_F(QuorvaFormat, ScaledAndPlainValues)
{
    const TRatios one { 1, 1 };
    const TRatios pt100 { 100, 1 };
    const TRatios ct200 { 1, 200 };
    struct Case {
        QString Got;
        const char* Want;
    };
    // Decimals shrink as the value grows: 5.000, 12.34, 1000. Active power is signed, so 0xFFFF is
    // -1 and shows -0.001 kW, while apparent power is unsigned and 0xFFF0 is 65520. Energy takes
    // two registers, high word first: (1, 0) is 65536 tenths, or 6553.6.
    const Case cases[] = {
        { FormatVoltage(one, 2305), "230.5 V" },
        { FormatVoltage(pt100, 2305), "23050 V" },
        { FormatCurrent(one, 5000), "5.000 A" },
        { FormatCurrent(one, 12340), "12.34 A" },
        { FormatCurrent(ct200, 5000), "1000 A" },
        { FormatActivePower(one, 0xFFFF), "-0.001 kW" },
        { FormatActivePower(TRatios { 100, 200 }, 0xFFFF), "-20.00 kW" },
        { FormatReactivePower(one, 1500), "1.500 kvar" },
        { FormatApparentPower(one, 0xFFF0), "65.52 kVA" },
        { FormatPowerFactor(0xFC18), "-1.000" },
        { FormatPowerFactor(873), "0.873" },
        { FormatFrequency(5000), "50.00 Hz" },
        { FormatPercent(1000), "100 %" },
        { FormatPercent(999), "99.9 %" },
        { FormatPercentHundredths(10000), "100 %" },
        { FormatPercentHundredths(215), "2.15 %" },
        { FormatThousandths(1414), "1.414" },
        { FormatTenths(15), "1.5" },
        { FormatLoadType('L'), "L" },
        { FormatLoadType(0), "" },
        { FormatActiveEnergy(0, 12345), "1234.5 kWh" },
        { FormatReactiveEnergy(1, 0), "6553.6 kvarh" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Got, QString::fromUtf8(c.Want));
    // 0xFB50 is -1200 as a signed word, in tenths of a degree.
    EXPECT_EQ(FormatAngleTenths(0xFB50), QStringLiteral("-120.0 ") + DegreeSign());
}

TEST_F(QuorvaFormat, AlarmItemsNameFormatAndParse)
{
    const TRatios one { 1, 1 };
    EXPECT_EQ(AlarmItemName(0), "Frequency");
    EXPECT_EQ(AlarmItemName(34), "VA Demand");
    EXPECT_EQ(AlarmItemListSuffix(26), "");
    EXPECT_EQ(AlarmItemListSuffix(31), " (%)");
    EXPECT_EQ(FormatAlarmValue(one, 1, 2300), "230.0 V");
    EXPECT_EQ(FormatAlarmTarget(one, 1, 2300), "230.0");
    // Items run from 0 to 34. An index just outside either end gives empty text or 0, even when
    // the text to parse is a good number.
    for (int outside : { -1, 35 }) {
        EXPECT_EQ(AlarmItemName(outside), "");
        EXPECT_EQ(FormatAlarmValue(one, outside, 1), "");
        EXPECT_EQ(FormatAlarmTarget(one, outside, 1), "");
        EXPECT_EQ(ParseAlarmTarget(one, outside, "5"), 0);
    }
    EXPECT_EQ(ParseAlarmTarget(one, 1, ""), 0);
    EXPECT_EQ(ParseAlarmTarget(one, 1, "230.0"), 2300);
    // Parsing undoes the ratio before the scale: 23050 / 100 is 230.5 V, stored as 2305.
    EXPECT_EQ(ParseAlarmTarget(TRatios { 100, 1 }, 1, "23050"), 2305);
    EXPECT_EQ(ParseAlarmTarget(one, 26, "-0.5"), -500);
    // A negative set point goes into its register as two's complement: 65536 - 500 is 0xFE0C.
    EXPECT_EQ(static_cast<std::uint16_t>(ParseAlarmTarget(one, 26, "-0.5")), 0xFE0C);
    EXPECT_EQ(ParseAlarmTarget(one, 0, "50.00"), 5000);
    EXPECT_EQ(ParseAlarmTarget(TRatios { 1, 200 }, 17, "200"), 1000);
    // 0.25 in tenths is 2.5, which lies halfway between 2 and 3.
    EXPECT_EQ(ParseAlarmTarget(one, 30, "0.25"), 2) << "halves to the even neighbour";
    EXPECT_THROW(ParseAlarmTarget(one, 1, "abc"), EConvertError);
}

TEST_F(QuorvaFormat, EnergyPresetFitsTheRegisterPair)
{
    EXPECT_EQ(ParseEnergyTenths("10"), 100);
    // A unit after the number is accepted, so text as the page shows it can be parsed again.
    EXPECT_EQ(ParseEnergyTenths("1234.5 kWh"), 12345);
    EXPECT_TRUE(EnergyTenthsFit(0));
    // The largest value two 16-bit registers hold is 2^32 - 1; one more does not fit, and neither
    // does a negative one.
    EXPECT_TRUE(EnergyTenthsFit(4294967295.0));
    EXPECT_FALSE(EnergyTenthsFit(4294967296.0));
    EXPECT_FALSE(EnergyTenthsFit(-10));
    EXPECT_THROW(ParseEnergyTenths("ten"), EConvertError);
}

} // namespace
