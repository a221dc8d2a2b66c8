// Alarm parameter types and conversions, and the alarm settings write through the logic form into
// the simulated meter and back.

#include "QuorvaKFormFixture.h"

#include "glbMain.h"
#include "glbQuorvaKAlarms.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Checks how alarm set points, delays and analog output points turn from typed text into register
// words and back, and how the alarm settings travel to the simulated meter. Inputs bundles what
// the conversions depend on: the ratios, with the CT ratio used for the neutral too, the hardware
// variant, and the firmware, which decides which types exist. The conversion tests call free
// functions directly. The tests on QuorvaKAlarmWrite change Form->AlarmSettings, call
// WriteAlarmSettings and look at the queue, which holds the complete write or, after a refusal,
// nothing.
TQuorvaKFormatInputs Inputs(const char* firmware, double pt = 1, double ct = 1, int variant = 0)
{
    TQuorvaKFormatInputs in;
    in.PtRatio = pt;
    in.CtRatio = ct;
    in.NeutralCtRatio = ct;
    in.HardwareVariant = variant;
    in.Firmware = QString::fromLatin1(firmware);
    return in;
}

// Text and Entry probe the two directions separately, so Entry need not match Raw. An empty Text
// with Written 0 marks a type that the firmware does not have.
struct SetpointCase {
    const char* Firmware;
    int Variant;
    int Type;
    std::uint16_t Raw;
    const char* Text; // FormatAlarmSetpoint of Raw
    const char* Entry; // the text typed
    std::int64_t Written; // ParseAlarmValue of Entry
};

TEST(QuorvaKAlarmConversions, SetpointsByTypeFirmwareAndVariant)
{
    // Signed types read the word as two's complement: 0xFC18 is 64536 - 65536 = -1000, shown as
    // -1.000. Variant 3 moves the decimal point of type 0, so 5000 reads 500.00 and an entry of 50
    // is written as 500. Types 32 and 41 round a half to the even neighbour: 2.5 gives 2, 3.5
    // gives 4. A unit after the number, as in 12.5 %, is accepted.
    const SetpointCase cases[] = {
        { "3.01", 0, 0, 5000, "50.00", "50", 5000 },
        { "3.01", 3, 0, 5000, "500.00", "50", 500 },
        { "3.01", 0, 30, 1000, "100", "12.5 %", 125 },
        { "3.01", 0, 30, 125, "12.5", "100", 1000 },
        { "3.01", 0, 26, 0xFC18, "-1.000", "-1", -1000 },
        { "3.01", 0, 52, 1, "1", "1", 1 },
        { "2.99", 0, 52, 1, "", "1", 0 },
        { "1.30", 0, 48, 100, "", "5", 0 },
        { "1.40", 0, 48, 100, "0.100", "5", 5000 },
        { "A.01", 0, 85, 0xFFF6, "-10", "-10", -10 },
        { "A.01", 0, 82, 0xFF9C, "-1.0", "-1", -100 },
        { "A.01", 0, 110, 1, "1", "1", 1 },
        { "3.01", 0, 110, 1, "", "1", 0 },
        { "A.01", 0, 121, 1, "", "1", 0 },
        { "3.01", 0, 32, 2, "2", "2.5", 2 },
        { "3.01", 0, 41, 4000, "4000", "3.5", 4 },
        { "3.01", 0, 35, 10000, "100", "1.25", 125 },
    };
    for (const SetpointCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 type %2 raw %3").arg(c.Firmware).arg(c.Type).arg(c.Raw).toStdString());
        const TQuorvaKFormatInputs in = Inputs(c.Firmware, 1, 1, c.Variant);
        EXPECT_EQ(FormatAlarmSetpoint(in, c.Type, c.Raw), c.Text);
        EXPECT_EQ(ParseAlarmValue(in, c.Type, c.Entry), c.Written);
    }
}

TEST(QuorvaKAlarmConversions, RatiosScaleVoltsAmpsAndPower)
{
    const TQuorvaKFormatInputs in = Inputs("3.01", 100, 40);
    EXPECT_EQ(ParseAlarmValue(in, 1, "22000"), 2200);
    EXPECT_EQ(FormatAlarmSetpoint(in, 1, 2200), "22000");
    // -8 over CT 40 is -0.2, stored in thousandths as -200, the word 0xFF38. Type 22 reads the
    // same word as 65336, and 65336 x 40 / 1000 gives 2613.
    EXPECT_EQ(ParseAlarmValue(Inputs("3.01", 1, 40), 17, "-8"), -200);
    EXPECT_EQ(FormatAlarmSetpoint(Inputs("3.01", 1, 40), 17, 0xFF38), "-8.000");
    EXPECT_EQ(FormatAlarmSetpoint(Inputs("3.01", 1, 40), 22, 0xFF38), "2613") << "VA is unsigned";
    EXPECT_EQ(ParseAlarmValue(in, 9, "400 A"), 10000);

    // A ratio of 0 cannot be divided by: the text is refused like one that is not a number.
    EXPECT_THROW(ParseAlarmValue(Inputs("3.01", 0, 1), 1, "230"), EConvertError);
    EXPECT_THROW(ParseAlarmValue(in, 1, "abc"), EConvertError);
    EXPECT_THROW(ParseAlarmValue(in, 60, "1.5"), EConvertError) << "integer-only types take whole numbers";
}

TEST(QuorvaKAlarmConversions, LogValuesDelaysAndAnalogOutputPoints)
{
    const TQuorvaKFormatInputs a01 = Inputs("A.01");
    // The log value of type 85 is divided by 100 and gets its unit, while the set point made from
    // the same word 0xFFF6 reads a plain -10.
    EXPECT_EQ(FormatAlarmValue(a01, 85, 0xFFF6), "-0.1 " + DegreeCelsiusSign());
    EXPECT_EQ(FormatAlarmValue(a01, 110, 1), "Good");
    EXPECT_EQ(FormatAlarmValue(a01, 110, 2), "Low");
    EXPECT_EQ(FormatAlarmValue(a01, 52, 1), "ON");
    EXPECT_EQ(FormatAlarmValue(a01, 51, 0xFFEC), "-2.0 " + DegreeSign());
    EXPECT_EQ(FormatAlarmValue(Inputs("2.50"), 52, 1), "");

    // Delays are stored in steps of 10 ms with halves to even: 25 is 2.5 steps and becomes 2, 35
    // is 3.5 and becomes 4. 600000 gives 60000, which still fits one register.
    EXPECT_EQ(ParseAlarmDelay("30000"), 3000);
    EXPECT_EQ(FormatAlarmDelay(3000), "30000");
    EXPECT_EQ(ParseAlarmDelay("25"), 2);
    EXPECT_EQ(ParseAlarmDelay("35 ms"), 4);
    EXPECT_EQ(ParseAlarmDelay("600000"), 60000);
    EXPECT_THROW(ParseAlarmDelay("2.5"), EConvertError);

    // For 1 and 3 the entries 20 and 5 both map to 4096. For 4 there is no value in either
    // direction: parsing gives 0 and formatting an empty text.
    EXPECT_EQ(ParseAoOutputPoint(1, "20"), 4096);
    EXPECT_EQ(ParseAoOutputPoint(3, "5"), 4096);
    EXPECT_EQ(ParseAoOutputPoint(4, "5"), 0);
    EXPECT_EQ(FormatAoOutputPoint(4, 100), "");
    EXPECT_EQ(FormatAoOutputPoint(0, 4096), "20.000");
    const QString angle = FormatAoInputPoint(Inputs("2.10"), 31, 0xFE0C);
    EXPECT_EQ(angle, "-50.0 " + DegreeSign());
    // The parser may return a signed number, -500 here; masking it to 16 bits gives the register
    // word 0xFE0C.
    EXPECT_EQ(ParseAoInputPoint(Inputs("2.10"), 31, angle) & 0xFFFF, 0xFE0C);
    EXPECT_EQ(ParseAoInputPoint(Inputs("2.10"), 1, "23"), 230);
}

TEST(QuorvaKAlarmConversions, ParameterListsByFirmware)
{
    // A type number is the index in this list, so the size is the first number the firmware lacks.
    // With 1.30 that is 48, the type that has an empty text in the set point table; A.01 ends at
    // 120.
    EXPECT_EQ(QuorvaKAlarmTypeItems("1.30").size(), 48);
    EXPECT_EQ(QuorvaKAlarmTypeItems("1.40").size(), 51);
    EXPECT_EQ(QuorvaKAlarmTypeItems("3.01").size(), 80);
    const QStringList a01 = QuorvaKAlarmTypeItems("A.01");
    ASSERT_EQ(a01.size(), 121);
    EXPECT_EQ(a01[0], "Frequency (Hz)");
    EXPECT_EQ(a01[29], "Pwr Factor Total");
    EXPECT_EQ(a01[51], "Reverse Phase Sequence (Integer)");
    EXPECT_EQ(a01[52], "DI 111 (Integer)");
    EXPECT_EQ(a01[58], "DI 211 (Integer)");
    EXPECT_EQ(a01[66], "DI 121 (Integer)");
    EXPECT_EQ(a01[79], "DI 324 (Integer)");
    EXPECT_EQ(a01[82], "Temperature 3 (" + DegreeCelsiusSign() + ")");
    EXPECT_EQ(a01[85], "W/Temperature 1 (" + DegreeCelsiusSign() + ")");
    EXPECT_EQ(a01[120], "W/Battery Status 18 (Integer)");
    EXPECT_EQ(QuorvaKAlarmTypeName(52, "2.50"), "");
    EXPECT_EQ(QuorvaKAlarmTypeName(85, "A.05"), "W/Temperature 1");
}

class QuorvaKAlarmWrite : public QuorvaKFormFixture {
protected:
    void SetUp() override
    {
        QuorvaKFormFixture::SetUp();
        Create(0, 20);
        Form->FirmwareVersion = "3.01";
        // An empty delay is refused as not being a number, and one refused rule stops the whole
        // write. The rules a test leaves alone therefore need a 0 in both text fields.
        for (TQuorvaKAlarmRule& r : Form->AlarmSettings.Rules) {
            r.TargetValue = "0";
            r.Delay = "0";
        }
    }
};

TEST_F(QuorvaKAlarmWrite, ExactRequestsAndReadBackThroughTheMeter)
{
    // a, r1 and r2 are references into the form, so at the end of the test they show the read-back
    // without being fetched again.
    TQuorvaKAlarmSettings& a = Form->AlarmSettings;
    a.AlarmEnabled = TFlagWord(1);
    a.Rules[15].Enabled = true;
    a.Rules[15].ToDO[2] = true;
    a.And[7] = true;
    TQuorvaKAlarmRule& r1 = a.Rules[0];
    r1.Items = 1;
    r1.Operator = 2;
    r1.TargetValue = "22000";
    r1.Delay = "25";
    r1.ToRO = 4;
    TQuorvaKAlarmRule& r2 = a.Rules[1];
    r2.Items = 17;
    r2.TargetValue = "-8";
    r2.Delay = "35";
    // The meter's ratios, which the set points are written with.
    Form->PtRatio = 100;
    Form->CtRatio = 40;
    Form->MeterRatios = { 100, 40, 40 };
    // The longest delay the page of this firmware offers.
    a.Rules[2].Delay = "30000";

    Form->WriteAlarmSettings();
    const QStringList& q = Form->CommandQueue;
    // The 16 rules go out first, as 16 x 5 = 80 words from 0x104E, then the 8 flag words from
    // 0x1046, then one read of the 88 words together.
    ASSERT_EQ(q.size(), 3);
    // Rule 1: Volts AN, less than (3), 22000 V at PT 100 = 2200, 25 ms = 2 (halves to even), RO 312.
    // Rule 2: Watt Total -8 kW at PT 100 x CT 40 = -2 raw; 35 ms = 4.
    EXPECT_TRUE(q[0].startsWith("01,10,10,4E,00,50,A0,00,01,00,03,08,98,00,02,00,04,"
                                "00,11,00,01,FF,FE,00,04,00,00,00,00,00,01,00,00,0B,B8,00,00"))
        << q[0].toStdString();
    EXPECT_EQ(q[1], "01,10,10,46,00,08,10,00,01,00,00,80,00,00,80,00,00,00,00,80,00,00,00");
    EXPECT_EQ(q[2], "01,03,10,46,00,58");

    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x1048), 0x8000);
    EXPECT_EQ(Sim.Holding(5, 0x1049), 0x0080);
    EXPECT_EQ(Sim.Holding(5, 0x1050), 2200);

    // The read-back replaces every field with what the meter holds.
    a = TQuorvaKAlarmSettings {};
    QList<std::uint16_t> block;
    for (int w = 0; w < 88; ++w)
        block += Sim.Holding(5, 0x1046 + w);
    Form->RegistersReceived(0x1046, block);
    EXPECT_TRUE(a.AlarmEnabled.On());
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(a.Rules[static_cast<std::size_t>(k)].Enabled, k == 15);
    EXPECT_TRUE(a.And[7]);
    EXPECT_FALSE(a.And[6]);
    EXPECT_TRUE(a.Rules[15].ToDO[2]);
    EXPECT_EQ(r1.Operator, 2);
    EXPECT_EQ(r1.TargetValue, "22000");
    // The 25 typed was stored as 2 steps of 10 ms, so it comes back as 20, and 35 comes back as
    // 40.
    EXPECT_EQ(r1.Delay, "20");
    EXPECT_EQ(r1.ToRO, 4);
    EXPECT_EQ(r2.TargetValue, "-8.000");
    EXPECT_EQ(r2.Delay, "40");
    EXPECT_EQ(a.Rules[2].Delay, "30000");
}

// A set point no ratio can scale (the neutral CT's registers read 0): read from the meter and left
// as it is, it goes back as the word it came as; changed, it is refused with that reason.
TEST_F(QuorvaKAlarmWrite, AnUnscalableSetpointGoesBackAsItCame)
{
    // Rule 16 starts at word 75. Its five words are item, operator, set point, delay and relay
    // output, so 4000 sits at word 77, the one looked up in the request below.
    Sim.SetHolding(5, 0x104E + 5 * 15, { 13, 1, 4000, 0, 0 });
    // The third ratio is the neutral CT's. With none to apply, the set point is shown unscaled:
    // 4000 / 1000 = 4.000.
    Form->MeterRatios = { 1, 1, std::numeric_limits<double>::quiet_NaN() };
    QList<std::uint16_t> block;
    for (int w = 0; w < 88; ++w)
        block += Sim.Holding(5, 0x1046 + w);
    Form->RegistersReceived(0x1046, block);
    TQuorvaKAlarmRule& rule = Form->AlarmSettings.Rules[15];
    ASSERT_EQ(rule.Items, 13);
    EXPECT_EQ(rule.TargetValue, "4.000");

    Form->WriteAlarmSettings();
    EXPECT_TRUE(Asked->Asked().isEmpty()) << Asked->Asked().value(0).Text.toStdString();
    ASSERT_EQ(Form->CommandQueue.size(), 3);
    EXPECT_EQ(RequestDataWord(Form->CommandQueue[0], 0x104E, 0x50, 5 * 15 + 2), 4000);

    Form->CommandQueue.clear();
    rule.TargetValue = "5";
    Asked->Answer(PromptAnswer::Ok);
    Form->WriteAlarmSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text,
        "Alarm #16 Setpoint: cannot be scaled: no neutral CT ratio (its primary or secondary is 0)");
}

TEST_F(QuorvaKAlarmWrite, ARuleThatCannotBeWrittenQueuesNothing)
{
    struct Case {
        std::function<void(TQuorvaKAlarmRule&)> Change;
        const char* Text;
    };
    const Case cases[] = {
        { [](TQuorvaKAlarmRule& r) { r.Items = -1; }, "Alarm #5 Alarm Channel: no item is selected" },
        // -1 is the meter's 0, no setting, and every word past the list goes back as it came: only
        // a word beyond the register is refused.
        { [](TQuorvaKAlarmRule& r) { r.Operator = 0xFFFF; }, "Alarm #5 Setting: item 65535 is not in the list (0~2)" },
        { [](TQuorvaKAlarmRule& r) { r.ToRO = -1; }, "Alarm #5 Relay Output: no item is selected" },
        { [](TQuorvaKAlarmRule& r) { r.TargetValue = "high"; }, "Alarm #5 Setpoint: 'high' is not a valid number" },
        { [](TQuorvaKAlarmRule& r) { r.TargetValue = "70000"; },
            "Alarm #5 Setpoint: '70000' does not fit the meter's register" },
        { [](TQuorvaKAlarmRule& r) { r.TargetValue = "-1"; },
            "Alarm #5 Setpoint: '-1' does not fit the meter's register" },
        { [](TQuorvaKAlarmRule& r) {
             // Item 17 is signed, so its limit is 32767: at ratios of 1, 40 becomes 40000, which
             // an unsigned register would still hold.
             r.Items = 17;
             r.TargetValue = "40";
         },
            "Alarm #5 Setpoint: '40' does not fit the meter's register" },
        // Checked as typed: 30001 ms would round to the 10 ms step of 30000.
        { [](TQuorvaKAlarmRule& r) { r.Delay = "30001"; }, "Alarm #5 Delay (ms): '30001' is out of range (0~30000)" },
        { [](TQuorvaKAlarmRule& r) { r.Delay = ""; }, "Alarm #5 Delay (ms): '' is not a valid number" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Rebuilt for each case, so that a single change is at fault. The other 15 rules stay
        // valid from SetUp, and the message has to name #5, the rule at index 4.
        Form->AlarmSettings.Rules[4] = TQuorvaKAlarmRule {};
        Form->AlarmSettings.Rules[4].TargetValue = "0";
        Form->AlarmSettings.Rules[4].Delay = "0";
        c.Change(Form->AlarmSettings.Rules[4]);
        Asked->Answer(PromptAnswer::Ok);
        Form->WriteAlarmSettings();
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Caption, "Error");
        EXPECT_EQ(Asked->Asked()[0].Text, c.Text);
        Asked->ClearAsked();
    }
}

} // namespace
