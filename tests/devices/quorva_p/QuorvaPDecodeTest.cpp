/*
 * Feeds register blocks straight into the form, as if the meter had replied, and checks the
 * settings and logged values decoded from them. How a block is read depends on its start address
 * and word count together with the model, firmware version and current input type, so those are
 * set on the form before the block is delivered. Settings blocks are decoded at once, while the
 * monitoring blocks tested here store their values only inside a started cycle and mark their
 * group as received when its data is complete.
 */
#include "QuorvaPFormFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A block of `count` zero words with some set: { word index, value }.
QList<std::uint16_t> Block(int count, std::initializer_list<std::pair<int, std::uint16_t>> set = {})
{
    // Words not named in the set stay 0, so a case lists just the words it is about. An index must
    // be below the count, as the list does not grow.
    QList<std::uint16_t> words(count, 0);
    for (const auto& [index, value] : set)
        words[index] = value;
    return words;
}

// Starts every test on model 2. Tests that need another model call Create again and then set the
// firmware version and log items anew.
class QuorvaPDecode : public QuorvaPFormFixture {
protected:
    void SetUp() override
    {
        QuorvaPFormFixture::SetUp();
        Create(2, 8);
    }
};

// One reply and the form state it meets. The start address and the number of words matter as much
// as the contents: the same registers are laid out differently between models and versions, and a
// block of an unexpected length is ignored.
struct GeneralCase {
    const char* What;
    const char* Firmware;
    int Model;
    bool Network;
    int CurrentInputType;
    std::uint16_t Start;
    QList<std::uint16_t> Words;
    // Runs after the block was delivered and sees the form as const, so a check cannot disturb the
    // state that the loop examines next.
    std::function<void(const TFormQuorvaP5Form&)> Check;
};

TEST_F(QuorvaPDecode, GeneralBlocksOfBothMaps)
{
    const GeneralCase cases[] = {
        { "44 words change nothing", "3.01", 2, false, 0, 0x1000, Block(44, { { 1, 7 }, { 8, 1000 } }),
            [](const TFormQuorvaP5Form& f) {
                // The block from 0x1000 is taken at exactly 45 words. At 44 the 7 in word 1 would
                // be the address and the 1000 in word 8 the PT2, yet both fields keep their
                // initial values.
                EXPECT_TRUE(f.GeneralSettings.Address.isEmpty());
                EXPECT_DOUBLE_EQ(f.PtSecondary, 0.0);
            } },
        { "46 words change nothing", "3.01", 2, false, 0, 0x1000, Block(46, { { 1, 7 } }),
            [](const TFormQuorvaP5Form& f) { EXPECT_TRUE(f.GeneralSettings.Address.isEmpty()); } },
        { "password padded, serial", "3.01", 2, false, 0, 0x1000, Block(45, { { 0, 42 }, { 1, 7 } }),
            [](const TFormQuorvaP5Form& f) {
                EXPECT_EQ(f.GeneralSettings.Password, "0042");
                EXPECT_EQ(f.DevicePassword, "0042");
                EXPECT_EQ(f.GeneralSettings.Address, "7");
            } },
        { "password over the network", "3.01", 2, true, 0, 0x1000, Block(45, { { 0, 7 } }),
            [](const TFormQuorvaP5Form& f) {
                // Over the network the password is left out of the settings, but the form still
                // holds it in DevicePassword, padded to four digits.
                EXPECT_EQ(f.GeneralSettings.Password, "");
                EXPECT_EQ(f.DevicePassword, "0007");
            } },
        { "five-digit password", "3.01", 2, false, 0, 0x1000, Block(45, { { 0, 12345 } }),
            [](const TFormQuorvaP5Form& f) { EXPECT_EQ(f.GeneralSettings.Password, "12345"); } },
        { "PT1 100000 with PT2 1000", "3.01", 2, false, 0, 0x1000,
            Block(45, { { 6, 0x0001 }, { 7, 0x86A0 }, { 8, 1000 } }),
            [](const TFormQuorvaP5Form& f) {
                // PT1 spans two words, high word first: 0x000186A0 is 100000. Both PT values are
                // in tenths, giving 10000.0 and 100.0, and so a ratio of 100.
                EXPECT_EQ(f.GeneralSettings.PT1, "10000.0");
                EXPECT_EQ(f.GeneralSettings.PT2, "100.0");
                EXPECT_DOUBLE_EQ(f.PtSecondary, 100.0);
                EXPECT_DOUBLE_EQ(f.PtRatio, 100.0);
            } },
        // A fresh meter's 0 is no PT2 set: shown empty, as its range leaves 0 out.
        { "PT2 0 keeps the ratio", "3.01", 2, false, 0, 0x1000, Block(45, { { 7, 4000 } }),
            [](const TFormQuorvaP5Form& f) {
                EXPECT_EQ(f.GeneralSettings.PT2, "");
                EXPECT_DOUBLE_EQ(f.PtSecondary, 0.0);
                // A secondary of 0 cannot be divided by, so the ratio stays 1 even though PT1 was
                // read as 4000.
                EXPECT_DOUBLE_EQ(f.PtRatio, 1.0);
                EXPECT_DOUBLE_EQ(f.CtRatio, 1.0) << "CT2 0 too";
            } },
        { "input type 333: CT2 counts as 1 A", "3.01", 2, false, 333, 0x1000,
            Block(45, { { 9, 100 }, { 10, 5 }, { 11, 50 }, { 12, 5 } }),
            [](const TFormQuorvaP5Form& f) {
                // The type changes the calculation but not the displayed setting: CT2 is still
                // shown as 5, while the ratios are 100 / 1 and 50 / 1. With input type 1, in the
                // next case, the same words give 100 / 5 = 20.
                EXPECT_DOUBLE_EQ(f.CtSecondary, 1.0);
                EXPECT_DOUBLE_EQ(f.CtRatio, 100.0);
                EXPECT_EQ(f.GeneralSettings.CT2, "5");
                EXPECT_DOUBLE_EQ(f.NeutralCtRatio, 50.0);
            } },
        { "input type 1", "3.01", 2, false, 1, 0x1000, Block(45, { { 9, 100 }, { 10, 5 } }),
            [](const TFormQuorvaP5Form& f) { EXPECT_DOUBLE_EQ(f.CtRatio, 20.0); } },
        { "wiring 2LL and the wiring check", "3.01", 2, false, 0, 0x1000,
            Block(45, { { 4, 2 }, { 19, 1 }, { 15, 0x15 }, { 42, 10 }, { 43, 0x4C }, { 44, 0xFC18 } }),
            [](const TFormQuorvaP5Form& f) {
                EXPECT_TRUE(f.LineToLineWiring);
                EXPECT_EQ(f.EnergyResolution, 1);
                // The seals are single bits of word 15. 0x15 has bits 0, 2 and 4 set, which makes
                // three seals true and leaves CommCh2 clear.
                EXPECT_TRUE(f.GeneralSettings3.SealsCommCh1);
                EXPECT_FALSE(f.GeneralSettings3.SealsCommCh2);
                EXPECT_TRUE(f.GeneralSettings3.SealsDeviceRunTime);
                EXPECT_TRUE(f.GeneralSettings3.SealsClockandTOU);
                EXPECT_TRUE(f.GeneralSettings3.WiringCheckEnabled.On());
                // The load type arrives as a character code: 0x4C is 'L' and becomes 1.
                EXPECT_EQ(f.GeneralSettings3.WiringCheckLoadType, 1);
                // The power factor is a signed word in thousandths: 0xFC18 is -1000.
                EXPECT_EQ(f.GeneralSettings3.WiringCheckPF, "-1.000");
            } },
        { "wiring 1LL, check on by a word other than its 10, unknown load", "3.01", 2, false, 0, 0x1000,
            Block(45, { { 4, 4 }, { 42, 1 }, { 43, 'X' } }),
            [](const TFormQuorvaP5Form& f) {
                EXPECT_FALSE(f.LineToLineWiring);
                EXPECT_TRUE(f.GeneralSettings3.WiringCheckEnabled.On()) << "any word but 0 is on";
                EXPECT_EQ(f.GeneralSettings3.WiringCheckLoadType, 'X') << "the meter's own code, held";
            } },
        { "the meter's none of a load type", "3.01", 2, false, 0, 0x1000, Block(45, { { 4, 4 }, { 43, 0 } }),
            [](const TFormQuorvaP5Form& f) { EXPECT_EQ(f.GeneralSettings3.WiringCheckLoadType, -1); } },
        { "form A at 2.00 keeps CT2 as read", "2.00", 2, false, 333, 0x0100,
            Block(20, { { 8, 100 }, { 9, 5 }, { 18, 3 }, { 19, 1 } }),
            [](const TFormQuorvaP5Form& f) {
                // The block from 0x0100 has its own layout, here with CT1 and CT2 in words 8 and 9
                // instead of 9 and 10. Input type 333 has no effect at this version, so the ratio
                // is 100 / 5.
                EXPECT_DOUBLE_EQ(f.CtSecondary, 5.0);
                EXPECT_DOUBLE_EQ(f.CtRatio, 20.0);
                EXPECT_EQ(f.GeneralSettings.Parity, 3);
                EXPECT_EQ(f.GeneralSettings.VARPF, 1);
            } },
        { "form A at 2.01 takes CT2 as 1 A", "2.01", 0, false, 333, 0x0100, Block(20, { { 8, 100 }, { 9, 5 } }),
            [](const TFormQuorvaP5Form& f) { EXPECT_DOUBLE_EQ(f.CtRatio, 100.0); } },
        { "form A, PT1 100000", "2.50", 1, false, 0, 0x0100,
            Block(20, { { 0, 5 }, { 5, 0x0001 }, { 6, 0x86A0 }, { 7, 1000 }, { 3, 3 } }),
            [](const TFormQuorvaP5Form& f) {
                EXPECT_EQ(f.GeneralSettings.Password, "0005");
                EXPECT_EQ(f.GeneralSettings.PT1, "10000.0");
                EXPECT_EQ(f.GeneralSettings.PT2, "100.0");
                EXPECT_DOUBLE_EQ(f.PtRatio, 100.0);
                EXPECT_FALSE(f.LineToLineWiring) << "3 is 1LN in form A";
            } },
        { "form B: wiring 3 is 3LL", "1.50", 1, false, 0, 0x0100, Block(13, { { 3, 3 }, { 12, 15 } }),
            [](const TFormQuorvaP5Form& f) {
                // The same wiring code 3 that is not line to line in form A is line to line here,
                // so the code can't be judged without knowing the form.
                EXPECT_TRUE(f.LineToLineWiring);
                EXPECT_EQ(f.GeneralSettings.DemandWndInterval, "15");
            } },
        { "form B takes no 20 words", "1.50", 0, false, 0, 0x0100, Block(20, { { 1, 9 } }),
            [](const TFormQuorvaP5Form& f) { EXPECT_TRUE(f.GeneralSettings.Address.isEmpty()); } },
        { "form C: wiring 3 clears, no demand window", "1.50", 3, false, 0, 0x0100,
            Block(19, { { 3, 3 }, { 12, 15 }, { 18, 2 } }),
            [](const TFormQuorvaP5Form& f) {
                // Form C has 19 words. The 15 in word 12, which form B takes as its demand window,
                // must not end up there.
                EXPECT_FALSE(f.LineToLineWiring);
                EXPECT_TRUE(f.GeneralSettings.DemandWndInterval.isEmpty());
                EXPECT_EQ(f.GeneralSettings.Parity, 2);
            } },
        { "DO pulse width in 20 ms steps below 3.12", "3.11", 2, false, 0, 0x1900,
            Block(17, { { 0, 0x0005 }, { 6, 5 }, { 9, 10 } }),
            [](const TFormQuorvaP5Form& f) {
                // 5 steps of 20 ms are 100. The alarm delay of 10 becomes 3000, a factor of 300.
                EXPECT_EQ(f.OutputSettings.DOPulseWidth, "100");
                EXPECT_EQ(f.OutputSettings.DOAlarmDelay, "3000");
                // Bits 0 and 2 of 0x0005 mark inputs 1 and 3 as counters. The name column follows
                // the type: input 1 gets its configured name, while inputs 2 and 4 stay blank
                // although names are configured for them.
                EXPECT_EQ(f.OutputSettings.DI1Type, 1);
                EXPECT_EQ(f.OutputSettings.DI2Type, 0);
                EXPECT_EQ(f.OutputSettings.DI3Type, 1);
                EXPECT_EQ(f.OutputSettings.DI4Type, 0);
                EXPECT_EQ(f.PulseInputColumns[0].Name, "Gas");
                EXPECT_EQ(f.PulseInputColumns[1].Name, "");
                EXPECT_EQ(f.PulseInputColumns[3].Name, "");
                EXPECT_EQ(f.MonitoringValues.DiCounterFlags, (QList<bool> { true, false, true, false }));
            } },
        { "DO pulse width as read from A.01", "A.01", 2, false, 0, 0x1900, Block(17, { { 6, 5 } }),
            [](const TFormQuorvaP5Form& f) { EXPECT_EQ(f.OutputSettings.DOPulseWidth, "5"); } },
        { "DO control output 0", "3.12", 2, false, 0, 0x1912, Block(1),
            [](const TFormQuorvaP5Form& f) { EXPECT_EQ(f.GeneralSettings3.ROOutput, -1); } },
        { "IP texts", "3.01", 2, false, 0, 0x1C03,
            Block(13, { { 0, 1 }, { 1, 0xC0A8 }, { 2, 0x0001 }, { 3, 0x0A00 }, { 4, 0x0001 }, { 11, 502 } }),
            [](const TFormQuorvaP5Form& f) {
                EXPECT_TRUE(f.NetModuleSettings.MNet_AutoIP);
                // Each word holds two parts of the address, high byte first: 0xC0A8 is 192 and
                // 168. Parts are padded with spaces to three characters, so the text always has
                // the same width.
                EXPECT_EQ(f.NetModuleSettings.MNet_IPAddr, "192.168.  0.  1");
                EXPECT_EQ(f.NetModuleSettings.MNet_SubnetMask, " 10.  0.  0.  1");
                EXPECT_EQ(f.NetModuleSettings.MNet_ModbusPort, "502");
            } },
        { "mail contents, older form", "2.50", 2, false, 0, 0x2161, Block(63, { { 62, 0x8001 } }),
            [](const TFormQuorvaP5Form& f) {
                EXPECT_TRUE(f.NetModule2Settings.MNet_Mail_RealTimeMetering);
                EXPECT_TRUE(f.NetModule2Settings.MNet_Mail_SOEEvent);
                // The loop sets this flag before delivery. The older form has no bit for it and
                // must leave it as it was, whereas the same word 0x8001 is read as a different set
                // of flags in the newer form.
                EXPECT_TRUE(f.NetModule2Settings.MNet_Mail_PQEvent) << "kept";
            } },
        { "mail contents, newer form", "3.01", 2, false, 0, 0x1D61, Block(73, { { 72, 0x8001 } }),
            [](const TFormQuorvaP5Form& f) {
                EXPECT_TRUE(f.NetModule2Settings.MNet_Mail_PQEvent);
                EXPECT_FALSE(f.NetModule2Settings.MNet_Mail_SOEEvent);
            } },
        { "holiday codes", "3.01", 2, false, 0, 0xF600, Block(100, { { 2, 0x0C19 }, { 3, 0x1903 } }),
            [](const TFormQuorvaP5Form& f) {
                // Each holiday takes two words. The first pair is zero and still gives a text and
                // code 0. In the second, 0x0C19 is month 12 and day 25, and 0x1903 is year 25 and
                // code 3.
                EXPECT_EQ(f.HolidayCodes.ActualDate[0], "00/00/2000");
                EXPECT_EQ(f.HolidayCodes.HolidayCode[0], 0);
                EXPECT_EQ(f.HolidayCodes.ActualDate[1], "12/25/2025");
                EXPECT_EQ(f.HolidayCodes.HolidayCode[1], 3);
            } },
        { "digital outputs: 12 words change nothing", "2.50", 2, false, 0, 0x03C0, Block(12, { { 1, 1 } }),
            [](const TFormQuorvaP5Form& f) { EXPECT_EQ(f.OutputSettings.DO2Type, 0); } },
        { "digital outputs: 14 words set the second port", "2.50", 2, false, 0, 0x03C0,
            Block(14, { { 1, 1 }, { 3, 5 }, { 13, 19200 } }),
            [](const TFormQuorvaP5Form& f) {
                // The length decides again: 14 words are accepted where 12 were ignored. The pulse
                // width of 5 comes out as 100 here too, in steps of 20 ms.
                EXPECT_EQ(f.OutputSettings.DO2Type, 1);
                EXPECT_EQ(f.OutputSettings.DOPulseWidth, "100");
                EXPECT_EQ(f.OutputSettings.Baudrate2, "19200");
            } },
    };
    for (const GeneralCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Create comes first in each round, so that nothing decoded by an earlier case is left in
        // the form. The settings below then have to be in place before the delivery, since
        // decoding reads them.
        Create(c.Model, 8);
        Connection.Network = c.Network;
        Form->FirmwareVersion = c.Firmware;
        Form->CurrentInputType = c.CurrentInputType;
        Form->NetModule2Settings.MNet_Mail_PQEvent = true;
        Form->PulseInputSettings.Name = { "Gas", "Water", "Steam", "Air" };
        Form->DeliverRegisters(c.Start, c.Words);
        c.Check(*Form);
        // Guards the call to last() below, which must not be made on an empty list. The check
        // holds for ignored blocks as well: the window is told of them all the same.
        ASSERT_FALSE(CurrentWindow->Registers.isEmpty());
        EXPECT_EQ(CurrentWindow->Registers.last(), (std::pair<std::uint16_t, int> { c.Start, int(c.Words.size()) }))
            << "the window receives every reply";
        EXPECT_EQ(Form->ErrorCount, 0);
    }
}

TEST_F(QuorvaPDecode, TextsEndAtTheirFirstZeroByte)
{
    QList<std::uint16_t> words = Block(15);
    // Two characters go into each word, high byte first: "Aa", "Bb" and so on. No byte is zero, so
    // all 30 characters are kept.
    for (int k = 0; k < 15; ++k)
        words[k] = static_cast<std::uint16_t>(('A' + k) << 8 | ('a' + k));
    Form->DeliverRegisters(0x1D00, words);
    EXPECT_EQ(Form->NetModule2Settings.MNet_DeviceDescription.size(), 30);
    // The high byte is now zero, so the text ends before its first character. The empty result
    // also shows that the earlier description is replaced, not left standing.
    words[0] = 0x0041;
    Form->DeliverRegisters(0x2100, words);
    EXPECT_EQ(Form->NetModule2Settings.MNet_DeviceDescription, "");
    Form->DeliverRegisters(0xF060, { 0x00A1, 0xB2C3, 0x0004 });
    EXPECT_EQ(Form->NetModuleSettings.MacAddressText, "00-A1-B2-C3-00-04");
    EXPECT_EQ(Form->NetModuleSettings.MacAddressVisible, (std::array<bool, 2> { true, true }));
    // The rated current is in thousandths, so 1500 reads 1.5, while the rated voltage is taken as
    // it is.
    Form->DeliverRegisters(0x1080, { 220, 80, 60, 1500, 120, 10 });
    EXPECT_EQ(Form->GeneralSettings3.RatedI, "1.5");
    EXPECT_EQ(Form->GeneralSettings3.RatedU, "220");
}

TEST_F(QuorvaPDecode, OlderMapMonitoringBlocksStoreOnlyInsideACycle)
{
    Create(1, 0);
    Form->FirmwareVersion = "1.50";
    Form->DeliverRegisters(0x0156, Block(10, { { 1, 100 } }));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Energy[0], 0.0) << "no cycle";

    // The items are chosen before the cycle starts. Without a started cycle the energy block above
    // left its value at 0.
    Form->LogItems[liEnergy] = true;
    Form->LogItems[liCounter] = true;
    Form->LogItems[liPulseInput] = true;
    Form->LogItems[liHarmonics] = true;
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // Energies are 32-bit pairs in tenths, so words 0 and 1 give 100 / 10 = 10.0. The pair of
    // 0xFFFF words gives 4294967295 / 10; read as signed it would be -0.1.
    Form->DeliverRegisters(0x0156, Block(10, { { 1, 100 }, { 8, 0xFFFF }, { 9, 0xFFFF } }));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Energy[0], 10.0);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Energy[4], 429496729.5) << "unsigned below 3.01";
    EXPECT_TRUE(Form->CycleGroupReceived[lgEnergy]) << "a P4 below 2.01 reads no second block";

    Form->FirmwareVersion = "2.01";
    Form->StartMonitoringCycle();
    // From 2.01 the group needs a second block, from 0x0160, before it counts as received. Its
    // second pair, 20, lands in Energy[8] as 2.0.
    Form->DeliverRegisters(0x0156, Block(10));
    EXPECT_FALSE(Form->CycleGroupReceived[lgEnergy]);
    Form->DeliverRegisters(0x0160, Block(30, { { 3, 20 } }));
    EXPECT_TRUE(Form->CycleGroupReceived[lgEnergy]);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Energy[8], 2.0) << "export of phase a after the imports";

    Form->PulseInputColumns[0].Ratio = "2.5";
    // These counters are signed, unlike the energies above: two 0xFFFF words are -1. The ratio set
    // for column 0 does not touch input 1, which stays at 4.
    Form->DeliverRegisters(0x03A0, { 0xFFFF, 0xFFFF, 0, 4, 0, 0, 0, 0 });
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.DiCounters[0], -1.0);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.PulseInput[1], 4.0);
    Form->PulseInputColumns[1].Ratio = "2.5";
    // With its own ratio of 2.5, the count of 4 becomes 10.
    Form->DeliverRegisters(0x2160, { 0, 0, 0, 4, 0, 0, 0, 0 });
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.PulseInput[1], 10.0);
    EXPECT_TRUE(Form->CycleGroupReceived[lgPulseInput]);

    Form->DeliverRegisters(0x0406, Block(73, { { 0, 150 } }));
    EXPECT_FALSE(Form->CycleGroupReceived[lgVhs]) << "2.01 expects 91 words";
    // Harmonics are in hundredths, one per word: word 0 gives 1.5 and word 30 gives 2.5.
    Form->DeliverRegisters(0x0406, Block(91, { { 0, 150 }, { 30, 250 } }));
    EXPECT_TRUE(Form->CycleGroupReceived[lgVhs]);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.VoltageHarmonics[0], 1.5);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.VoltageHarmonics[30], 2.5);
}

TEST_F(QuorvaPDecode, APSixLogsOnlyItsCurrentsAndPowers)
{
    Create(3, 0);
    Form->FirmwareVersion = "2.50";
    Form->LogItems[liRealTime] = true;
    Form->LogItems[liDemand] = true;
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // -9 is a marker that the decoder would overwrite. Where it survives, the value was skipped,
    // although the block carries a frequency of 5000 and a voltage of 2300.
    Form->MonitoringValues.RealTime.fill(-9);
    Form->DeliverRegisters(0x0130, Block(37, { { 0, 5000 }, { 1, 2300 }, { 7, 5000 }, { 32, 100 } }));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.RealTime[25], -9) << "frequency not logged";
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.RealTime[0], -9) << "voltages not logged";
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.RealTime[6], 5.0);
    EXPECT_TRUE(Form->CycleGroupReceived[lgRealTime]);
    // Demand was chosen and word 32 is set, but on this model the group is still not marked as
    // received.
    EXPECT_FALSE(Form->CycleGroupReceived[lgDemand]);

    Create(2, 0);
    Form->FirmwareVersion = "2.50";
    Form->LogItems[liRealTime] = true;
    Form->LogItems[liDemand] = true;
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // Voltages are scaled to the primary side: 2300 in tenths is 230, and times 100 that gives
    // 23000. The frequency is in hundredths and unaffected by the ratio.
    Form->PtRatio = 100;
    Form->DeliverRegisters(0x0130, Block(37, { { 0, 5000 }, { 1, 2300 }, { 32, 100 } }));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.RealTime[25], 50.0);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.RealTime[0], 23000.0);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Demand[0], 10.0);
    EXPECT_TRUE(Form->CycleGroupReceived[lgDemand]);
}

} // namespace
