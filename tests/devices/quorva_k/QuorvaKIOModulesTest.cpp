// The I/O module settings: decoding of 109E, 10C6 and 10D0, the write layouts of each firmware
// range through the logic form into the simulated meter, and the module-type writes.

#include "QuorvaKFormFixture.h"

#include "glbQuorvaKAlarms.h"
#include "glbQuorvaKIOModules.h"

#include <gtest/gtest.h>

namespace {

// ",HH,LL" per word.
QString W(std::initializer_list<int> words)
{
    // High byte first, each byte with a comma in front so the text can be hung on a request head:
    // 600 is 0x0258 and gives ",02,58".
    QString text;
    for (int w : words)
        text += QStringLiteral(",%1,%2")
                    .arg(w >> 8 & 0xFF, 2, 16, QLatin1Char('0'))
                    .arg(w & 0xFF, 2, 16, QLatin1Char('0'));
    return text.toUpper();
}

// Fill sets the form's fields, Write turns them into requests for one firmware, and Curve gives
// the words expected of an analog output. They share Form, so Create has to run first.
class QuorvaKIOModules : public QuorvaKFormFixture {
protected:
    // Distinct values in both sets; set 1 differs by its pulse constants.
    void Fill()
    {
        for (int s = 0; s < 2; ++s) {
            TQuorvaKIOModuleSet& m = Form->IOModuleSettings.Sets[static_cast<std::size_t>(s)];
            // Input modes go out as bits, the first input lowest: 1, 0, 1, 0, 0, 0 is 0x0005. In
            // the same way B's 0, 1, 0, 0 is 0x0002 and C's 0, 0, 0, 1 is 0x0008.
            m.A.DIType = { 1, 0, 1, 0, 0, 0 };
            m.A.DIPulseConst = QString::number(10 + s);
            m.A.ROType = 1;
            m.A.ROOutput = 1;
            m.A.ROMomentaryOnTime = "600";
            m.B.DIType = { 0, 1, 0, 0 };
            m.B.DIPulseConst = "20";
            m.B.DOType = 0;
            m.B.DOPulseWidth = "100";
            m.B.DO1Output = 1;
            m.B.DO2Output = 3;
            m.B.AOType = 2;
            for (int k = 0; k < 2; ++k) {
                TQuorvaKAnalogOutput& ao = m.B.AO[static_cast<std::size_t>(k)];
                ao.Object = 26 + k; // power factors, plain numbers
                // An index, not the register's word: 1 is written as 2, which is why Curve starts
                // with 2.
                ao.Slope = 1;
                ao.InputPoint = { "0", "0.5", "0.75", "1" };
                ao.OutputPoint = { "1", "2", "3", "5" };
            }
            m.C.DIType = { 0, 0, 0, 1 };
            m.C.DIPulseConst = "30";
            m.C.ROType = 0;
            m.C.ROOutput = 0;
            m.C.ROMomentaryOnTime = "50";
            m.C.AIType = 1;
        }
        Form->IOModuleSettings.MT = { 1, 1, "3000" };
    }

    QStringList Write(const QString& firmware, int set)
    {
        Create(1, 18);
        Form->FirmwareVersion = firmware;
        Fill();
        set == 0 ? Form->WriteIOModule1Settings() : Form->WriteIOModule2Settings();
        return Form->CommandQueue;
    }

    // The curve words of Fill(): slope 2, power factors 0, 0.5, 0.75, 1, outputs 1, 2, 3, 5 V.
    QString Curve() const
    {
        // Works on the Form left by the last Write, so at least one Write must come before a call.
        const TQuorvaKFormatInputs in = QuorvaKFormatInputs(*Form, Form->FirmwareVersion);
        QList<int> words { 2 };
        for (const char* p : { "0", "0.5", "0.75", "1" })
            words << static_cast<int>(ParseAoInputPoint(in, 26, p));
        // 5 V is 4096 counts, so 1 V is 819.2, 2 V is 1638.4 and 3 V is 2457.6, rounded to the
        // nearest whole count.
        words << 819 << 1638 << 2458 << 4096;
        QString text;
        for (int w : words)
            text += W({ w });
        return text;
    }
};

TEST_F(QuorvaKIOModules, WriteLayoutsByFirmware)
{
    // Register order: mode bits, pulse constant, output type, output mode, on time. In b the pulse
    // width stands before two output modes, which makes six words against five in a and c.
    const QString a = W({ 0x0005, 10, 1, 1, 600 });
    const QString b = W({ 0x0002, 20, 0, 100, 1, 3 });
    const QString c = W({ 0x0008, 30, 0, 0, 50 });
    // a and b are 11 words (0B) and end at 10A8. The analog range at 10A9 is left out, so c needs
    // a request of its own at 10AA.
    const QStringList below140 = { "01,10,10,9E,00,0B,16" + a + b, "01,10,10,AA,00,05,0A" + c,
        "01,10,10,C2,00,02,04" + W({ 26, 27 }), "01,03,10,9E,00,28" };
    EXPECT_EQ(Write("1.20", 0), below140) << "no analog ranges below 1.40";

    // One run of 5 + 6 + 1 + 5 + 1 = 18 words (hex 12) in 36 bytes (hex 24). The 2 is AOType and
    // the closing 1 is AIType.
    const QStringList from140 = { "01,10,10,9E,00,12,24" + a + b + W({ 2 }) + c + W({ 1 }),
        "01,10,10,C2,00,02,04" + W({ 26, 27 }), "01,03,10,9E,00,28" };
    EXPECT_EQ(Write("1.40", 0), from140);

    // Set 2 lies 18 words further on, at 10B0, and its objects two words on, at 10C4. The 11 is
    // the pulse constant by which Fill tells the sets apart.
    const QStringList set2 = { "01,10,10,B0,00,12,24" + W({ 0x0005, 11, 1, 1, 600 }) + b + W({ 2 }) + c + W({ 1 }),
        "01,10,10,C4,00,02,04" + W({ 26, 27 }), "01,03,10,9E,00,28" };
    EXPECT_EQ(Write("2.50", 1), set2);

    // The same 18 words, cut into seven requests without a gap between them (2, 3, 2, 4, 1, 2, 4).
    // A curve is a slope, four input and four output points, 9 words, so two make hex 12.
    const QStringList from301 = { "01,10,10,9E,00,02,04" + W({ 5, 10 }), "01,10,10,A0,00,03,06" + W({ 1, 1, 600 }),
        "01,10,10,A3,00,02,04" + W({ 2, 20 }), "01,10,10,A5,00,04,08" + W({ 0, 100, 1, 3 }),
        "01,10,10,A9,00,01,02" + W({ 2 }), "01,10,10,AA,00,02,04" + W({ 8, 30 }),
        "01,10,10,AC,00,04,08" + W({ 0, 0, 50, 1 }), "01,10,10,C2,00,02,04" + W({ 26, 27 }),
        "01,10,10,D0,00,12,24" + Curve() + Curve(), "01,03,10,9E,00,28", "01,03,10,D0,00,24" };
    EXPECT_EQ(Write("3.01", 0), from301);
    const QStringList relayModule = { "01,10,10,C6,00,03,06" + W({ 1, 1, 3000 }), "01,03,10,C6,00,03" };
    EXPECT_EQ(Write("A.01", 0), from301 + relayModule) << "the relay module from A.01";
    const QStringList set2From301 = Write("A.01", 1);
    // Eleven is the length of from301, so the two relay module requests are missing. Index 8 is
    // the curve write, at 10E2 = 10D0 + hex 12.
    ASSERT_EQ(set2From301.size(), 11) << "the relay module only with set 1";
    EXPECT_TRUE(set2From301[0].startsWith("01,10,10,B0,00,02,04"));
    EXPECT_TRUE(set2From301[8].startsWith("01,10,10,E2,00,12,24"));
}

struct RefusedCase {
    const char* Firmware;
    std::function<void(TQuorvaKIOModuleSettings&)> Change;
    const char* Text;
};

TEST_F(QuorvaKIOModules, ABadFieldQueuesNothing)
{
    // Limits are tried one step outside: 0, 19, 49 and 3001. "90" is a proper number, but 90 x
    // 4096 / 5 = 73728 is more than 16 bits hold. The last case spoils the relay module, whose
    // request comes after the others, and still none of those may be queued.
    const RefusedCase cases[] = {
        { "3.01", [](TQuorvaKIOModuleSettings& io) { io.Sets[0].A.DIPulseConst = "1x"; },
            "QEM-IOA1 DI Pulse Const: '1x' is not a valid number" },
        { "3.01", [](TQuorvaKIOModuleSettings& io) { io.Sets[0].C.ROMomentaryOnTime = "3001"; },
            "QEM-IOC1 On Time: '3001' is out of range (50~3000)" },
        { "1.20", [](TQuorvaKIOModuleSettings& io) { io.Sets[0].B.DOPulseWidth = "19"; },
            "QEM-IOB1 Pulse Width: '19' is out of range (20~1000)" },
        { "3.01", [](TQuorvaKIOModuleSettings& io) { io.Sets[0].A.DIPulseConst = "0"; },
            "QEM-IOA1 DI Pulse Const: '0' is out of range (1~65535)" },
        { "3.01", [](TQuorvaKIOModuleSettings& io) { io.Sets[0].A.ROOutput = -1; },
            "QEM-IOA1 RO Relay Control Output Mode: no item is selected" },
        { "3.01", [](TQuorvaKIOModuleSettings& io) { io.Sets[0].B.AO[1].OutputPoint[3] = "abc"; },
            "QEM-IOB1 AO 2 Output Point 4: 'abc' is not a valid number" },
        { "3.01", [](TQuorvaKIOModuleSettings& io) { io.Sets[0].B.AO[0].OutputPoint[0] = "90"; },
            "QEM-IOB1 AO 1 Output Point 1: '90' does not fit the meter's register" },
        { "A.01", [](TQuorvaKIOModuleSettings& io) { io.MT.ROMomentaryOnTime = "49"; },
            "QEM-T On Time: '49' is out of range (50~3000)" },
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.Text);
        // A new form for each case keeps one spoiled field from carrying over into the next.
        Create(1, 18);
        Form->FirmwareVersion = c.Firmware;
        Fill();
        c.Change(Form->IOModuleSettings);
        Asked->Answer(PromptAnswer::Ok);
        Form->WriteIOModule1Settings();
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Caption, "Error");
        EXPECT_EQ(Asked->Asked()[0].Text, c.Text);
        Asked->ClearAsked();
    }
    // Fields an older layout does not write are not checked.
    Create(1, 18);
    Form->FirmwareVersion = "1.20";
    Fill();
    Form->IOModuleSettings.Sets[0].B.AOType = -1;
    Form->IOModuleSettings.Sets[0].B.AO[0].InputPoint[1] = "?";
    Form->WriteIOModule1Settings();
    EXPECT_EQ(Form->CommandQueue.size(), 4);
}

TEST_F(QuorvaKIOModules, DecodesTheMeterBlocks)
{
    Create(4, 18);
    Form->FirmwareVersion = "A.01";
    Sim.SetHolding(5, 0x109E, 0x0025);
    Sim.SetHolding(5, 0x10A9, 0); // module 21 range 0 (mA)
    Sim.SetHolding(5, 0x10BB, 2); // module 22 range 2 (V)
    Sim.SetHolding(5, 0x10B5, 0x0001); // module 22 input 1 counts
    Sim.SetHolding(5, 0x10E2, 2); // module 22 AO1 dual slope
    // Output point 1 stands five words into a curve, after the slope and four input points: 10D5
    // for module 21, 10E7 for module 22. Both get 4096, so the range alone makes the difference
    // between 20 mA and 5 V.
    Sim.SetHolding(5, 0x10D5, 4096);
    Sim.SetHolding(5, 0x10E7, 4096);
    Sim.SetHolding(5, 0x10C8, 1500);
    // The 109E block goes first, since it brings the ranges by which the curve words are turned
    // into mA or V.
    Form->CommandQueue << "01,03,10,9E,00,28"
                       << "01,03,10,D0,00,24"
                       << "01,03,10,C6,00,03";
    Drain();

    const TQuorvaKIOModuleSettings& io = Form->IOModuleSettings;
    EXPECT_EQ(io.Sets[0].A.DIType, (std::array<int, 6> { 1, 0, 1, 0, 0, 1 }));
    // The order is module 11, 21, 31, 12, 22, 32; the first and fifth hold the words set above.
    EXPECT_EQ(Form->IOModuleReport.DiCounterMasks, (std::array<std::uint16_t, 6> { 0x0025, 5, 5, 5, 1, 5 }));
    EXPECT_EQ(io.Sets[0].A.ROMomentaryOnTime, "500");
    EXPECT_EQ(io.Sets[0].B.DOPulseWidth, "80");
    EXPECT_EQ(Form->AoTypeAsRead, 0);
    EXPECT_EQ(Form->IOModuleReport.AoTypes, (std::array<int, 2> { 0, 2 }));
    EXPECT_EQ(Form->IOModuleReport.AoObjects, (std::array<int, 4> { 1, 9, 1, 9 }));
    EXPECT_EQ(io.Sets[1].B.AO[0].Slope, 1) << "register 2 is Dual Slope";
    EXPECT_EQ(io.Sets[0].B.AO[0].OutputPoint[0], "20.000") << "mA at range 0";
    EXPECT_EQ(io.Sets[1].B.AO[0].OutputPoint[0], "5.000") << "V at range 2";
    EXPECT_EQ(io.MT.ROOutput, 1);
    EXPECT_EQ(io.MT.ROMomentaryOnTime, "1500");
    // Counter columns log only for inputs in counter mode: 111, 113, 116, ...
    const QList<bool>& flags = Form->MonitoringValues.DiCounterFlags;
    ASSERT_EQ(flags.size(), 28);
    // A set has 6 + 4 + 4 = 14 inputs, so module 22 input 1 has index 14 + 6 = 20.
    EXPECT_TRUE(flags[0] && flags[2] && flags[5] && flags[20]);
    EXPECT_FALSE(flags[1] || flags[3] || flags[21]);

    // An unsent range choice does not change how the meter's curve reads; the write sends the
    // slope back as 2.
    Form->IOModuleSettings.Sets[1].B.AOType = 0;
    Form->CommandQueue << "01,03,10,D0,00,24";
    Drain();
    EXPECT_EQ(io.Sets[1].B.AO[0].OutputPoint[0], "5.000");
    // Put back before the write, which sends this range as well as the curve.
    Form->IOModuleSettings.Sets[1].B.AOType = 2;
    Form->WriteIOModule2Settings();
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x10E2), 2);
    EXPECT_EQ(Sim.Holding(5, 0x10E7), 4096);

    // A reply of another length decodes nothing.
    Form->IOModuleSettings.Sets[0].A.DIPulseConst = "keep";
    // 20 words instead of the 40 asked for. "keep" is no number, so any decoding would replace it.
    Feed(0x109E, QVector<std::uint16_t>(20, 7));
    EXPECT_EQ(Form->IOModuleSettings.Sets[0].A.DIPulseConst, "keep");
}

TEST_F(QuorvaKIOModules, WrittenSettingsReadBackFromTheMeter)
{
    Meter.Firmware = "3.01";
    Create(1, 18);
    Form->FirmwareVersion = "3.01";
    Fill();
    Form->IOModuleSettings.Sets[0].A.DIType = { 0, 1, 0, 0, 0, 1 };
    Form->WriteIOModule1Settings();
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x109E), 0x0022);
    EXPECT_EQ(Sim.Holding(5, 0x10A2), 600);
    EXPECT_EQ(Sim.Holding(5, 0x10D0), 2);
    EXPECT_EQ(Form->IOModuleReport.DiCounterMasks[0], 0x0022);
    EXPECT_EQ(Form->IOModuleReport.AoTypes[0], 2);
    // Typed as "5", so the three decimals show that the field was filled again from the read-back.
    EXPECT_EQ(Form->IOModuleSettings.Sets[0].B.AO[1].OutputPoint[3], "5.000");
    // 10DC is input point 3 of the second curve: 10D0 + 9 for the first curve, + 1 for the slope,
    // + 2.
    EXPECT_EQ(Form->IOModuleSettings.Sets[0].B.AO[1].InputPoint[2],
        FormatAoInputPoint(QuorvaKFormatInputs(*Form, "3.01"), 27, static_cast<std::uint16_t>(Sim.Holding(5, 0x10DC))));
}

// The input points of signed objects (powers, power factors, their angles) are signed: what the
// page shows of a negative point ("-50.0 °" from 0xFE0C) is written back as the word it came as.
TEST_F(QuorvaKIOModules, SignedCurveInputPointsGoBackAsTheyCame)
{
    // These words have the top bit set: 0xFFF6 is -10, 0xFE0C is -500 and 0x8000 is -32768, the
    // lowest a signed word holds.
    const std::pair<int, std::uint16_t> cases[] = { { 14, 0xFFF6 }, { 26, 0xFE0C }, { 30, 0xFE0C }, { 33, 0x8000 } };
    for (const auto& [object, word] : cases) {
        SCOPED_TRACE(object);
        Create(1, 18);
        Form->FirmwareVersion = "A.01";
        Fill();
        const TQuorvaKFormatInputs in = QuorvaKFormatInputs(*Form, Form->FirmwareVersion);
        TQuorvaKAnalogOutput& ao = Form->IOModuleSettings.Sets[0].B.AO[0];
        ao.Object = object;
        const QString shown = FormatAoInputPoint(in, object, word);
        ASSERT_TRUE(shown.startsWith(QLatin1Char('-'))) << shown.toStdString();
        ao.InputPoint = { shown, shown, shown, shown };
        Form->WriteIOModule1Settings();
        EXPECT_TRUE(Asked->Asked().isEmpty()) << Asked->Asked().value(0).Text.toStdString();
        // filter() matches part of a request, so the slope and the four points must stand side by
        // side. One match, because the second curve keeps Fill's points.
        EXPECT_EQ(Form->CommandQueue.filter(W({ 2, word, word, word, word })).size(), 1)
            << Form->CommandQueue.join(' ').toStdString();
    }
}

TEST(QuorvaKModuleType, VendorFunctionByModel)
{
    // The two characters travel as ASCII, "A0" as 41,30. The function code in the second byte
    // hangs on the last argument: B0 for 0, 6A for 1 and 4.
    EXPECT_EQ(QuorvaKModuleTypeRequest(0xF200, "A0", 1), "01,6A,F2,00,00,01,02,41,30");
    EXPECT_EQ(QuorvaKModuleTypeRequest(0xF200, "D0", 0), "01,B0,F2,00,00,01,02,44,30");
    EXPECT_EQ(QuorvaKModuleTypeRequest(0xF202, "F1", 4), "01,6A,F2,02,00,01,02,46,31");
}

} // namespace
