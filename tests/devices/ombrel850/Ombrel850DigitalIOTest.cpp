/*
 * Checks how the registers for digital inputs, relays and event alarms are decoded into
 * DigitalIOSettings and written back. Open has the simulated meter identify itself as the wanted
 * model, which loads the first settings. Tests then either Feed a block to the decoder, or change
 * the settings, call WriteDigitalIOSettings and compare CommandQueue. The models differ in where
 * the inputs live: the 8-input one keeps them with the relays in the block at 0x080F, the 18-input
 * one in a block of their own at 0x08B9.
 */
#include "Ombrel850FormFixture.h"

#include "glbMain.h"
#include "glbOmbrel850DigitalIO.h"

#include <gtest/gtest.h>

namespace {

class Ombrel850DigitalIO : public Ombrel850FormFixture {
protected:
    // The meter's DI, relay and event blocks as the identification reads them.
    void Open(int model)
    {
        // The meter has to carry the model's letters and digit before Identify runs. Values a test
        // wants read, such as DiTypes, must likewise be set before Open.
        const TOmbrel850Profile identity = TOmbrel850Profile::ForModel(model);
        Meter.Letters = identity.Letters;
        Meter.Digit = identity.Digit;
        Create(model, 5);
        Identify();
    }
    // A reference to the form's live settings, so it also shows what later Feed calls change.
    const TOmbrel850DigitalIOSettings& Io() const { return Form->DigitalIOSettings; }
};

TEST_F(Ombrel850DigitalIO, EightInputBlockGivesKindsUnitsColumnsAndCounterFlags)
{
    // Bits 0 and 2 make DI1 and DI3 counters; a clear bit means a state input.
    Meter.DiTypes = 0x0005;
    // Unit values are hundredths, so 1234 is shown as 12.34.
    Meter.DiUnitValue = 1234;
    Open(0);
    // Set before the Feed, because decoding gives the column of a counter input its name and that
    // of a state input an empty one.
    Form->PulseInputSettings.DI_Name.fill(QStringLiteral("Meter"));
    Form->PulseInputSettings.DI_Name[0] = QStringLiteral("Gas");
    // DI8 with a unit code the meter does not know.
    Sim.SetHolding(5, 0x0827, 0);
    Feed(0x080F, Sim.Words(5, SimBank::Holding, 0x080F, 28));

    const QList<bool> counters = { true, false, true, false, false, false, false, false };
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k + 1);
        const auto n = static_cast<std::size_t>(k);
        EXPECT_EQ(Io().DIType[n], counters[k] ? 1 : 0);
        EXPECT_EQ(Form->DiIsState[n], !counters[k]);
        EXPECT_EQ(Form->MonitoringValues.DiCounterFlags[k], counters[k]);
        EXPECT_EQ(Form->PulseInputColumns[k].Name, counters[k] ? Form->PulseInputSettings.DI_Name[n] : QString());
        EXPECT_EQ(Io().DIPulse[n], "10");
        EXPECT_EQ(Io().DIdimension[n], "12.34");
    }
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "Gas");
    EXPECT_EQ(Form->DiCounterUnit[0], "m3");
    // DIUnits is the meter's unit code less one, so code 0 becomes -1, no choice.
    EXPECT_EQ(Io().DIUnits[0], 1);
    EXPECT_EQ(Form->DiCounterUnit[7], "") << "unit code 0";
    EXPECT_EQ(Io().DIUnits[7], -1);
    EXPECT_EQ(Form->MonitoringValues.DiCounterFlags[8], true) << "DI 9-18 keep their flags on an 8-input model";
    // Relays: type bit 1 (relay 2 an alarm output), pulse width.
    EXPECT_EQ(Io().ROType, (std::array<int, 4> { 0, 1, 0, 0 }));
    EXPECT_EQ(Io().ROPulseWidth, "500");
}

TEST_F(Ombrel850DigitalIO, EighteenInputModelTakesItsDisFromTheirOwnBlock)
{
    Meter.DiTypes = 0x20001; // DI1 and DI18
    Open(2);
    EXPECT_EQ(Io().DIType[0], 1);
    EXPECT_EQ(Io().DIType[16], 0);
    EXPECT_EQ(Io().DIType[17], 1);
    EXPECT_FALSE(Form->DiIsState[17]);
    EXPECT_EQ(Form->DiCounterUnit[17], "m3");
    EXPECT_EQ(Form->MonitoringValues.DiCounterFlags[17], true);
    EXPECT_EQ(Form->MonitoringValues.DiCounterFlags[16], false);

    // 0x080F on this model changes the relays only.
    QVector<std::uint16_t> block(28, 0);
    // If this model took its inputs from here, DI1 to DI8 would become counters and the pulse
    // count of DI1 would be 77.
    block[0] = 0x00FF;
    block[1] = 77;
    // Words 25 to 27 hold relay types, output modes and pulse width: 0x0003 marks relays 1 and 2,
    // 0x0001 relay 1.
    block[25] = 0x0003;
    block[26] = 0x0001;
    block[27] = 321;
    Feed(0x080F, block);
    EXPECT_EQ(Io().DIType[1], 0);
    EXPECT_EQ(Io().DIPulse[0], "10");
    EXPECT_TRUE(Form->DiIsState[1]);
    EXPECT_EQ(Io().ROType, (std::array<int, 4> { 1, 1, 0, 0 }));
    EXPECT_EQ(Io().ROOutMode, (std::array<int, 4> { 1, 0, 0, 0 }));
    EXPECT_EQ(Io().ROPulseWidth, "321");
}

TEST_F(Ombrel850DigitalIO, EventBlockGivesEnablesRelaysAndOutputTime)
{
    Open(0);
    // Word 0 has one enable bit per channel: 0x0801 is indexes 0 and 11. Words 1 and 2 give each
    // channel two bits, eight channels to a word: 0x0004 sets index 1 to 1, while 0x0081 sets
    // index 8 to 1 and index 11 to 2. Word 3 is the output time.
    Feed(0x082D, { 0x0801, 0xC000 | 0x0004, 0x0081, 10 });
    EXPECT_TRUE(Io().EventAlarmCh[0]);
    EXPECT_TRUE(Io().EventAlarmCh[11]);
    EXPECT_FALSE(Io().EventAlarmCh[1]);
    EXPECT_EQ(Io().EventAlarmOutputRO[1], 1);
    EXPECT_EQ(Io().EventAlarmOutputRO[7], 3) << "bits 14 and 15";
    EXPECT_EQ(Io().EventAlarmOutputRO[8], 1);
    EXPECT_EQ(Io().EventAlarmOutputRO[11], 2);
    EXPECT_EQ(Io().ROOutPutTime, "10");
}

TEST_F(Ombrel850DigitalIO, WriteLaysOutTheBlocksAndReadsThemBack)
{
    Open(0);
    TOmbrel850DigitalIOSettings& d = Form->DigitalIOSettings;
    d.DIType = {};
    d.DIType[0] = 1;
    d.DIType[2] = 1;
    d.DIPulse.fill(QStringLiteral("1"));
    d.DIPulse[0] = QStringLiteral("65535");
    d.DIdimension.fill(QStringLiteral("0"));
    d.DIdimension[0] = QStringLiteral("2.5");
    d.DIdimension[1] = QStringLiteral("0.125"); // halfway: to the even 12
    // The largest unit value that fits a word: 65535 hundredths.
    d.DIdimension[2] = QStringLiteral("655.35");
    d.DIUnits.fill(0);
    d.DIUnits[1] = -1;
    d.ROType = { 1, 0, 1, 0 };
    d.ROOutMode = { 0, 1, 0, 0 };
    d.ROPulseWidth = QStringLiteral("100");
    d.EventAlarmCh = {};
    d.EventAlarmCh[0] = true;
    d.EventAlarmOutputRO.fill(0);
    d.EventAlarmOutputRO[7] = 3;
    d.EventAlarmOutputRO[8] = 2;
    d.ROOutPutTime = QStringLiteral("60000");
    Form->CommandQueue.clear();
    Form->WriteDigitalIOSettings();
    // The input frame is 25 registers: types, pulse counts, unit values (2.5 goes out as 250,
    // 00,FA) and unit codes. Relays at 0x0828 and events at 0x082D have frames of their own, and
    // 0x082B and 0x082C between them are not written. One read of 28 registers then covers inputs
    // and relays together.
    EXPECT_EQ(Form->CommandQueue,
        QStringList({ "01,10,08,0F,00,19,32,00,05,FF,FF,00,01,00,01,00,01,00,01,00,01,00,01,00,01,"
                      "00,FA,00,0C,FF,FF,00,00,00,00,00,00,00,00,00,00,"
                      "00,01,00,00,00,01,00,01,00,01,00,01,00,01,00,01",
            "01,10,08,28,00,03,06,00,05,00,02,00,64", "01,10,08,2D,00,04,08,00,01,C0,00,00,02,EA,60",
            "01,03,08,0F,00,1C", "01,03,08,2D,00,04" }));

    // Through the meter and back: the fields hold what it took.
    Drain();
    // Decoding formats with two decimals, so the text can differ from what was entered.
    EXPECT_EQ(Form->DigitalIOSettings.DIdimension[0], "2.50");
    EXPECT_EQ(Form->DigitalIOSettings.DIdimension[1], "0.12");
    EXPECT_EQ(Form->DigitalIOSettings.DIPulse[0], "65535");
    EXPECT_EQ(Form->DigitalIOSettings.EventAlarmOutputRO[7], 3);
    EXPECT_EQ(Form->DigitalIOSettings.ROOutPutTime, "60000");
    EXPECT_EQ(Form->DiCounterUnit[0], "t");
}

TEST_F(Ombrel850DigitalIO, EighteenInputWriteCarriesEveryInput)
{
    Open(2);
    TOmbrel850DigitalIOSettings& d = Form->DigitalIOSettings;
    d.DIType = {};
    d.DIType[16] = 1; // DI17: bit 0 of the second word
    d.ROOutPutTime = QStringLiteral("10"); // the event block is read by its page only
    Form->CommandQueue.clear();
    Form->WriteDigitalIOSettings();
    ASSERT_EQ(Form->CommandQueue.size(), 6);
    // 0x38 is 56 registers: two type words and three words for each of 18 inputs, 112 bytes. The
    // low type word goes first, so DI17 appears as 00,01 in the second.
    EXPECT_TRUE(Form->CommandQueue[0].startsWith("01,10,08,B9,00,38,70,00,00,00,01,00,0A"));
    // The seven header fields hold six commas, and each data byte adds one.
    EXPECT_EQ(Form->CommandQueue[0].count(','), 6 + 112);
    // Inputs and relays lie in separate blocks on this model, so three reads follow the writes.
    EXPECT_EQ(Form->CommandQueue.mid(3), Queued("080F/1C 08B9/38 082D/04"));
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x08BA), 1);
    EXPECT_EQ(Form->DigitalIOSettings.DIType[16], 1);
}

struct RefusedCase {
    const char* What;
    void (*Change)(TOmbrel850DigitalIOSettings&);
};

TEST_F(Ombrel850DigitalIO, AFieldItCannotWriteQueuesNothing)
{
    // 65536 and 655.36 are the first values past a 16-bit word, the second counted in hundredths.
    // Relay and event fields are included because their frames follow the input frame: a write
    // that queued block by block would leave that one behind.
    const RefusedCase cases[] = {
        { "pulse count above 65535", [](TOmbrel850DigitalIOSettings& d) { d.DIPulse[3] = "65536"; } },
        { "unit value above 655.35", [](TOmbrel850DigitalIOSettings& d) { d.DIdimension[7] = "655.36"; } },
        { "negative unit value", [](TOmbrel850DigitalIOSettings& d) { d.DIdimension[0] = "-1"; } },
        { "pulse count not a number", [](TOmbrel850DigitalIOSettings& d) { d.DIPulse[0] = "1O"; } },
        { "pulse width not a number (relay block)", [](TOmbrel850DigitalIOSettings& d) { d.ROPulseWidth = "x"; } },
        { "output time (event block)", [](TOmbrel850DigitalIOSettings& d) { d.ROOutPutTime = "70000"; } },
        { "event output without a choice", [](TOmbrel850DigitalIOSettings& d) { d.EventAlarmOutputRO[11] = -1; } },
    };
    Open(0);
    const TOmbrel850DigitalIOSettings read = Io();
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Starting again from the settings as read keeps one case's change out of the next.
        Form->DigitalIOSettings = read;
        c.Change(Form->DigitalIOSettings);
        Form->CommandQueue.clear();
        EXPECT_THROW(Form->WriteDigitalIOSettings(), EConvertError);
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }
}

TEST_F(Ombrel850DigitalIO, ClearRequestsSetTheInputsBit)
{
    // Input n sets bit n - 1, counted over two words: 1 to 16 at 0x0838, then 17 and 18 from bit 0
    // again at 0x0839. Input 9 is bit 8, hence 01,00.
    EXPECT_EQ(Ombrel850::ClearDiCounterRequest(1), "01,10,08,38,00,01,02,00,01");
    EXPECT_EQ(Ombrel850::ClearDiCounterRequest(9), "01,10,08,38,00,01,02,01,00");
    EXPECT_EQ(Ombrel850::ClearDiCounterRequest(16), "01,10,08,38,00,01,02,80,00");
    EXPECT_EQ(Ombrel850::ClearDiCounterRequest(17), "01,10,08,39,00,01,02,00,01");
    EXPECT_EQ(Ombrel850::ClearDiCounterRequest(18), "01,10,08,39,00,01,02,00,02");
    // An input past 18 gives an empty string in place of a frame.
    EXPECT_EQ(Ombrel850::ClearDiCounterRequest(19), "");
}

} // namespace
