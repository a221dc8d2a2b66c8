/*
 * Checks the parameter tables and value texts of the Ombrel850 family without a window or a meter.
 * The first two tests walk one flat parameter index, 0 to 352, from index to name and category and
 * back, on model indexes 0 to 3. The other two check how raw registers become display text and how
 * typed energy text becomes a register value in tenths. The alarm texts use the same flat index as
 * the names, so a shift in the tables also changes which alarm values carry a percent sign.
 */
#include "FormatSettings.h"
#include "glbMain.h"
#include "glbOmbrel850Format.h"
#include "glbOmbrel850Names.h"
#include "glbSettingsField.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

using namespace Ombrel850;

namespace {

// Takes the upper half of the float's IEEE 754 bits, the word the two-register formatters expect
// first. 5.0f is 0x40A00000, so Hi gives 0x40A0 and Lo gives 0x0000.
std::uint16_t Hi(float f)
{
    return static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(f) >> 16);
}
std::uint16_t Lo(float f)
{
    return static_cast<std::uint16_t>(std::bit_cast<std::uint32_t>(f) & 0xFFFF);
}

struct NameCase {
    int Model;
    int Index;
    bool WithSource;
    const char* Name;
    const char* Category;
};

// The rows sit around the edges of the four index ranges: 0 to 28, 29 to 142, 143 to 172 and 173
// to 352. In the second range a channel takes five indexes, so the current of CH101 is 29 and that
// of CH102 is 34; from 119 on come the user totals, four to a user. The category follows from the
// index alone, which is why an index without a name on model 0 still has one.
TEST(Ombrel850Names, NamesCategoriesAndSources)
{
    const NameCase cases[] = {
        { 1, 0, true, "R1> Frequency (Incoming)", "Real-Time Metering(Incoming)" },
        { 1, 0, false, "Frequency", "Real-Time Metering(Incoming)" },
        { 0, 0, true, "", "Real-Time Metering(Incoming)" },
        { 0, 30, false, "Watt A (CH101)", "Real-Time Metering(User)" },
        { 2, 31, true, "R2> VAR A (CH101)", "Real-Time Metering(User)" },
        { 2, 29, false, "I A (CH101)", "Real-Time Metering(User)" },
        { 2, 34, false, "I A (CH102)", "Real-Time Metering(User)" },
        { 3, 118, false, "Pwr Factor A (CH118)", "Real-Time Metering(User)" },
        { 1, 119, false, "Watt Total (CH301/201)", "Real-Time Metering(User)" },
        { 1, 142, false, "Pwr Factor Total (CH306/206)", "Real-Time Metering(User)" },
        { 0, 142, false, "", "Real-Time Metering(User)" },
        { 1, 143, true, "D1> Watt Total (Incoming)", "Demand(Incoming)" },
        { 0, 168, false, "Watt C (Pred.)", "Demand(Incoming)" },
        { 0, 169, false, "", "Demand(Incoming)" },
        { 1, 173, false, "I A (CH101)", "Demand(User)" },
        { 1, 316, true, "D2> VA A (Pred.) (CH118)", "Demand(User)" },
        { 0, 175, false, "Watt A (CH101)", "Demand(User)" },
        { 1, 317, false, "Watt Total (CH301/201)", "Demand(User)" },
        { 1, 352, false, "VA Total (Pred.) (CH306/206)", "Demand(User)" },
        { 1, 353, false, "", "" },
        { 1, -1, true, "", "" },
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.Model << " index " << c.Index);
        EXPECT_EQ(MonitorParameterName(c.Model, c.Index, c.WithSource), c.Name);
        EXPECT_EQ(MonitorParameterCategory(c.Index), c.Category);
    }
    // 0 is the number of the first group and also the answer for a text that matches no group, so
    // the result alone does not tell the two apart.
    EXPECT_EQ(MonitoringGroupIndex("Demand(User)"), 3);
    EXPECT_EQ(MonitoringGroupIndex("Demand(Incoming)"), 2);
    EXPECT_EQ(MonitoringGroupIndex("demand(user)"), 0) << "exact";
    EXPECT_EQ(MonitoringGroupIndex(""), 0);
}

TEST(Ombrel850Names, EveryNamedIndexMapsBackToItselfOnEveryModel)
{
    // Rows are model indexes, columns are categories. Row 0 adds up to 4 + 24 + 8 + 48 = 84 and
    // the others to 29 + 114 + 30 + 180 = 353, the totals expected below, so a parameter added to
    // the tables changes both places.
    const int counts[4][4] = { { 4, 24, 8, 48 }, { 29, 114, 30, 180 }, { 29, 114, 30, 180 }, { 29, 114, 30, 180 } };
    for (int model = 0; model < 4; ++model) {
        int named = 0;
        for (int i = 0; i < MonitorParameterCount; ++i) {
            const QString name = MonitorParameterName(model, i, false);
            if (name.isEmpty())
                continue;
            ++named;
            const int category = MonitoringGroupIndex(MonitorParameterCategory(i));
            EXPECT_EQ(MonitorParameterIndex(model, category, name), i) << model << " " << name.toStdString();
        }
        EXPECT_EQ(named, model == 0 ? 84 : 353);
        for (int category = 0; category < 4; ++category) {
            QStringList items;
            ASSERT_TRUE(FillAlarmVariableList(model, category, items));
            EXPECT_EQ(items.size(), counts[model][category]) << model << " " << category;
        }
    }
    // Real-time and demand share names, so the category has to pick between 30 and 175. A name not
    // found in its category gives 0, which is also the index of "Frequency".
    EXPECT_EQ(MonitorParameterIndex(1, 1, "Watt A (CH101)"), 30);
    EXPECT_EQ(MonitorParameterIndex(1, 3, "Watt A (CH101)"), 175);
    EXPECT_EQ(MonitorParameterIndex(1, 0, "Watt A (CH101)"), 0);
    EXPECT_EQ(MonitorParameterIndex(1, 4, "Watt A (CH101)"), 0);
    EXPECT_EQ(MonitorParameterIndex(0, 0, "Frequency"), 0) << "not named on model index 0";

    QStringList items { "kept" };
    // A category outside 0 to 3 is refused with the list untouched. A valid one replaces the
    // content: after the next successful call "kept" no longer stands first.
    EXPECT_FALSE(FillAlarmVariableList(2, 4, items));
    EXPECT_FALSE(FillAlarmVariableList(2, -1, items));
    EXPECT_EQ(items, QStringList { "kept" });
    ASSERT_TRUE(FillAlarmVariableList(2, 3, items));
    EXPECT_EQ(items.first(), "I A (CH101)");
    EXPECT_EQ(items[1], "I A (Pred.) (CH101)");
    EXPECT_EQ(items.last(), "VA Total (Pred.) (CH306/206)");
}

// The text is made by a callable, so formatting runs inside the loop while the settings override
// is in force. Name labels the row that fails.
struct FormatCase {
    const char* Name;
    std::function<QString()> Format;
    const char* Text;
};

TEST(Ombrel850Format, ValueTexts)
{
    const FormatSettingsOverride neutral { FormatSettings() };
    // Built from bit patterns: an exponent of all ones with a nonzero fraction is NaN, with a zero
    // fraction it is infinity.
    const float nan = std::bit_cast<float>(0x7FC00000u);
    const float inf = std::bit_cast<float>(0x7F800000u);
    // Full scale drops the decimals: 1000 tenths give "100 %", 999 give "99.9 %". Alarm values are
    // percentages except for frequency (0) and power factors (118, 142). A load type of 2.5 still
    // reads "L", so a half is not rounded up, and values outside the three types give an empty
    // text. Energy is a signed 32-bit count of tenths, high word first: 0xFFFFFFFB is -5 and reads
    // "-0.5 kWh", 0x00010000 is 65536 and reads "6553.6".
    const FormatCase cases[] = {
        { "percent 1000", [] { return FormatPercent(1000); }, "100 %" },
        { "percent 999", [] { return FormatPercent(999); }, "99.9 %" },
        { "percent 0", [] { return FormatPercent(0); }, "0.0 %" },
        { "hundredths 10000", [] { return FormatPercentHundredths(10000); }, "100 %" },
        { "hundredths 9995", [] { return FormatPercentHundredths(9995); }, "99.95 %" },
        { "hundredths 123", [] { return FormatPercentHundredths(123); }, "1.23 %" },
        { "thousandths", [] { return FormatThousandths(1414); }, "1.414" },
        { "tenths", [] { return FormatTenths(15); }, "1.5" },
        { "alarm 9", [] { return FormatAlarmRecordValue(9, -12); }, "-12 %" },
        { "alarm 143", [] { return FormatAlarmRecordValue(143, 5); }, "5 %" },
        { "alarm 118", [] { return FormatAlarmRecordValue(118, 95); }, "95" },
        { "alarm 117", [] { return FormatAlarmRecordValue(117, 95); }, "95 %" },
        { "alarm 142", [] { return FormatAlarmRecordValue(142, 95); }, "95" },
        { "alarm 0", [] { return FormatAlarmRecordValue(0, 50); }, "50" },
        { "voltage", [] { return FormatFloatVoltage(Hi(230.04f), Lo(230.04f)); }, "230.0 V" },
        { "current", [] { return FormatFloatCurrent(Hi(5.0f), Lo(5.0f)); }, "5.000 A" },
        { "power 3", [] { return FormatFloatActivePower(Hi(12.3456f), Lo(12.3456f), 3); }, "12.346 kW" },
        { "power 4", [] { return FormatFloatReactivePower(Hi(12.3456f), Lo(12.3456f), 4); }, "12.3456 kvar" },
        { "power 0", [] { return FormatFloatApparentPower(Hi(12.3456f), Lo(12.3456f), 0); }, "12 kVA" },
        { "pf", [] { return FormatFloatPowerFactor(Hi(0.9876f), Lo(0.9876f)); }, "0.988" },
        { "frequency", [] { return FormatFloatFrequency(Hi(50.0f), Lo(50.0f)); }, "50.00 Hz" },
        { "frequency NaN", [nan] { return FormatFloatFrequency(Hi(nan), Lo(nan)); }, "" },
        { "voltage inf", [inf] { return FormatFloatVoltage(Hi(inf), Lo(inf)); }, "" },
        { "power NaN", [nan] { return FormatFloatActivePower(Hi(nan), Lo(nan), 3); }, "" },
        { "load 1.49", [] { return FormatFloatLoadType(Hi(1.49f), Lo(1.49f)); }, "R" },
        { "load 2.5", [] { return FormatFloatLoadType(Hi(2.5f), Lo(2.5f)); }, "L" },
        { "load 3", [] { return FormatFloatLoadType(Hi(3.0f), Lo(3.0f)); }, "C" },
        { "load 0", [] { return FormatFloatLoadType(0, 0); }, "" },
        { "load 4", [] { return FormatFloatLoadType(Hi(4.0f), Lo(4.0f)); }, "" },
        { "load NaN", [nan] { return FormatFloatLoadType(Hi(nan), Lo(nan)); }, "" },
        { "pulses", [] { return FormatFloatPulseCount(Hi(12.5f), Lo(12.5f)); }, "12.50" },
        { "two decimals", [] { return FormatTwoDecimals(3.14159); }, "3.14" },
        { "kWh -5", [] { return FormatActiveEnergy(0xFFFF, 0xFFFB); }, "-0.5 kWh" },
        { "kWh -10", [] { return FormatActiveEnergy(0xFFFF, 0xFFF6); }, "-1.0 kWh" },
        { "kvarh", [] { return FormatReactiveEnergy(0x0001, 0x0000); }, "6553.6 kvarh" },
        { "kVAh min", [] { return FormatApparentEnergy(0x8000, 0x0000); }, "-214748364.8 kVAh" },
    };
    for (const FormatCase& f : cases)
        EXPECT_EQ(f.Format(), f.Text) << f.Name;
}

TEST(Ombrel850Format, EnergyTextParsesBackToTenths)
{
    const FormatSettingsOverride neutral { FormatSettings() };
    // The number is scaled by ten and rounded, with or without a unit behind it. 0.25 becomes 2.5
    // and rounds to 2, 1.75 becomes 17.5 and rounds to 18. The lowest 32-bit value still fits,
    // while 214748364.8 would be 2147483648, one more than the signed pair can hold.
    EXPECT_EQ(TakeEnergyPreset("Real Time Ep", "123.4 kWh"), 1234);
    EXPECT_EQ(TakeEnergyPreset("Real Time Ep", "-5 kWh"), -50);
    EXPECT_EQ(TakeEnergyPreset("Real Time Ep", "0.25"), 2) << "halves to the even neighbour";
    EXPECT_EQ(TakeEnergyPreset("Real Time Ep", "1.75"), 18);
    EXPECT_EQ(TakeEnergyPreset("Real Time Ep", "-214748364.8 kWh"), -2147483648);
    EXPECT_THROW(TakeEnergyPreset("Real Time Ep", ""), EConvertError);
    EXPECT_THROW(TakeEnergyPreset("Real Time Ep", "kWh"), EConvertError);
    EXPECT_THROW(TakeEnergyPreset("Real Time Ep", "214748364.8"), EConvertError) << "beyond the register pair";
    // Far beyond it too: refused by the field, never cut to 32 bits.
    try {
        TakeEnergyPreset("Real Time Ep", "99999999999999999999");
        // Reached only if the call returns. An exception of another type passes the handler below
        // and fails the test as well.
        ADD_FAILURE() << "taken";
    } catch (const ESettingsFieldError& e) {
        EXPECT_EQ(
            QString::fromUtf8(e.what()), "Real Time Ep: '99999999999999999999' does not fit the meter's register");
    }
}

} // namespace
