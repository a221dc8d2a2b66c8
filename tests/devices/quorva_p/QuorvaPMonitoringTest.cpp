/*
 * Checks which Modbus reads a logging cycle sends for a meter's model, firmware and ticked items,
 * and how the replies turn into logged values. The first test calls the function that lists the
 * reads; the others work on a form whose model and firmware are already set. They tick items,
 * start a cycle and feed register blocks by start address, then look at the stored values and at
 * the flags of the groups that are complete. A block is stored while a cycle is open, so
 * StartMonitoringCycle() has to come before Feed(). Firmware 3.01 is the border between the older
 * and the newer register map, which differ in addresses, block lengths and array sizes.
 */
#include "QuorvaPFormFixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

// Builds a reply of count zero words with a few of them set. An index counts from the block's
// start address, so index 2 in the block at 0x2180 is register 0x2182; it has to be below count.
QList<std::uint16_t> Block(int count, std::initializer_list<std::pair<int, std::uint16_t>> set = {})
{
    QList<std::uint16_t> words(count, 0);
    for (const auto& [index, value] : set)
        words[index] = value;
    return words;
}

// Turns a list of items into the flag array that QuorvaPMonitoringReads() takes, with the item's
// enum value as index. An item named twice does no harm.
std::array<bool, 11> Items(const std::vector<TLogItem>& items)
{
    std::array<bool, 11> out {};
    for (TLogItem item : items)
        out[static_cast<std::size_t>(item)] = true;
    return out;
}

// liHarmonics32 is left out on purpose: the form derives it from the spectrum item, the model and
// the firmware.
const std::vector<TLogItem> EveryItem
    = { liRealTime, liDemand, liEnergy, liTouEnergy, liPulseInput, liCounter, liThd, liHarmonics, liPhaseAngle };

// One row of the table below. Models 0 to 3 are the P3 to the P6, and Reads is the expected list
// in sending order.
struct ReadsCase {
    const char* What;
    int Model;
    const char* Firmware;
    std::vector<TLogItem> Logged;
    QStringList Reads;
};

TEST(QuorvaPMonitoringReads, ByItemModelAndFirmware)
{
    // Each command is unit, function, start address and count in hex: 21,80,00,62 reads 98
    // registers from 0x2180. The last seven reads before the phase angles are spectra of 0x3E = 62
    // registers, each starting where the one before ends, as 0x23E1 + 0x3E = 0x241F.
    const QStringList newerAll = { "01,03,21,80,00,62", "01,03,20,80,00,54", "01,03,35,00,00,50", "01,03,35,50,00,50",
        "01,03,35,A0,00,50", "01,02,00,00,00,04", "01,03,21,60,00,08", "01,03,23,C0,00,21", "01,03,23,E1,00,3E",
        "01,03,24,1F,00,3E", "01,03,24,5D,00,3E", "01,03,24,9B,00,3E", "01,03,24,D9,00,3E", "01,03,25,17,00,3E",
        "01,03,25,55,00,3E", "01,03,23,8C,00,05" };
    // The older map has no read for phase angles, though the item is ticked. The function 02
    // command reads the four digital inputs ahead of the counters.
    const QStringList olderAll = { "01,03,01,30,00,25", "01,03,01,56,00,0A", "01,03,01,60,00,1E", "01,03,02,00,00,32",
        "01,02,00,00,00,04", "01,03,03,A0,00,08", "01,03,04,00,00,06", "01,03,04,06,00,5B", "01,03,04,60,00,5A" };
    // On the older map the second spectrum read covers three phases of orders 2 and up: 3 x 30 =
    // 90 (5A) for 31 orders, 3 x 24 = 72 (48) for 25 and 3 x 14 = 42 (2A) for 15. The first read
    // starts at 0406, is one register longer and ends on the register where the second begins. An
    // empty list means that the model or firmware has nothing to read for the ticked items.
    const ReadsCase cases[] = {
        { "P6 at 3.01, every item", 3, "3.01", EveryItem, { "01,03,21,80,00,62", "01,03,20,80,00,54" } },
        { "P5 below 2.01: energy, TOU, counter", 2, "1.50", { liEnergy, liTouEnergy, liCounter },
            { "01,03,01,56,00,0A", "01,03,01,60,00,1E", "01,03,02,00,00,32", "01,02,00,00,00,04",
                "01,03,03,A0,00,08" } },
        { "P4 below 2.01: pulse input", 1, "1.50", { liPulseInput }, {} },
        { "P4 at 2.05: pulse input", 1, "2.05", { liPulseInput }, { "01,03,03,A0,00,08" } },
        { "P3: TOU only", 0, "3.01", { liTouEnergy }, {} },
        { "P3 below 2.01: real-time and demand in one read", 0, "1.50", { liRealTime, liDemand },
            { "01,03,01,30,00,25" } },
        { "P6 at 2.50: energy", 3, "2.50", { liEnergy }, { "01,03,01,56,00,0A" } },
        { "P4 below 2.01: spectra of 25 orders", 1, "1.50", { liHarmonics },
            { "01,03,04,06,00,49", "01,03,04,4E,00,48" } },
        { "P3 below 2.01: spectra of 15 orders", 0, "1.50", { liHarmonics },
            { "01,03,04,06,00,2B", "01,03,04,30,00,2A" } },
        { "P5 below 2.01: no harmonics", 2, "1.50", { liThd, liHarmonics }, {} },
        { "P5 at 3.01, every item", 2, "3.01", EveryItem, newerAll },
        { "P5 at A.01 counts as the newer map", 2, "A.01", EveryItem, newerAll },
        { "P5 at 2.01, every item", 2, "2.01", EveryItem, olderAll },
    };
    for (const ReadsCase& c : cases) {
        SCOPED_TRACE(c.What);
        // Comparing whole lists also fixes the order of the reads.
        EXPECT_EQ(QuorvaPMonitoringReads(Items(c.Logged), c.Firmware, c.Model), c.Reads);
    }
    EXPECT_EQ(newerAll.size(), 16);
    EXPECT_EQ(olderAll.size(), 9);
}

class QuorvaPMonitoring : public QuorvaPFormFixture {
protected:
    // A meter already identified with the firmware's arrays.
    void Identified(int model, const QString& firmware)
    {
        // The form has to exist before its fields are set, and the arrays are sized last because
        // their lengths depend on whether the firmware is 3.01 or later.
        Create(model, 0);
        Form->FirmwareVersion = firmware;
        Form->DetectedModelIndex = model;
        Form->SizeMonitoringArrays(FirmwareFrom(firmware, "3.01"));
    }
    void Log(std::initializer_list<TLogItem> items)
    {
        // Adds to what is already ticked. The tests call Identified() before they change to
        // another set of items.
        for (TLogItem item : items)
            Form->LogItems[item] = true;
    }
};

TEST_F(QuorvaPMonitoring, ACycleQueuesItsReadsAndOpensOnlyWithReads)
{
    Identified(2, "3.05");
    Log({ liRealTime, liTouEnergy });
    // Stands for a part left over from an earlier cycle, which the start has to clear.
    Form->MonitoringPartFlags[3] = true;
    // A command that is already waiting keeps its place, and the cycle's reads go behind it.
    Form->PriorityQueue = QStringList { "01,03,10,00,00,2D" };
    ASSERT_TRUE(Form->StartMonitoringCycle());
    EXPECT_TRUE(Form->MonitoringCycleOpen);
    EXPECT_EQ(Form->PriorityQueue,
        (QStringList {
            "01,03,10,00,00,2D", "01,03,21,80,00,62", "01,03,35,00,00,50", "01,03,35,50,00,50", "01,03,35,A0,00,50" }));
    EXPECT_FALSE(Form->MonitoringPartFlags[3]) << "parts of an earlier cycle do not count";
    // One read for real-time and three for TOU; the command that was waiting is not counted.
    EXPECT_EQ(Form->MonitoringCommandCount(), 4);

    // Items without reads for the model: no cycle.
    Identified(0, "3.01");
    Log({ liTouEnergy });
    EXPECT_FALSE(Form->StartMonitoringCycle());
    EXPECT_FALSE(Form->MonitoringCycleOpen);
    EXPECT_TRUE(Form->PriorityQueue.isEmpty());
    EXPECT_EQ(Form->MonitoringCommandCount(), 0);

    // A meter of another family: no cycle, but the capacity check still counts its reads.
    Identified(2, "3.01");
    Log({ liRealTime, liEnergy });
    // The form refuses the cycle, yet the count still gives two reads, one at 0x2180 and one at
    // 0x2080.
    Form->WrongDeviceType = true;
    EXPECT_FALSE(Form->StartMonitoringCycle());
    EXPECT_FALSE(Form->MonitoringCycleOpen);
    EXPECT_TRUE(Form->PriorityQueue.isEmpty());
    EXPECT_EQ(Form->MonitoringCommandCount(), 2);
}

TEST_F(QuorvaPMonitoring, TheSecondSpectrumBlockFollowsFirmwareAndModel)
{
    struct Case {
        int Model;
        const char* Firmware;
        bool Second;
    };
    for (const Case& c : { Case { 1, "3.01", true }, Case { 2, "3.10", true }, Case { 0, "3.01", false },
             Case { 3, "3.01", false }, Case { 2, "2.50", false } }) {
        SCOPED_TRACE(c.Firmware);
        Identified(c.Model, c.Firmware);
        Log({ liHarmonics });
        // Preset to the opposite of the expected value, so that the check fails if the call leaves
        // the flag alone.
        Form->LogItems[liHarmonics32] = !c.Second;
        // Called for its side effect: counting the commands also brings liHarmonics32 up to date.
        Form->MonitoringCommandCount();
        EXPECT_EQ(Form->LogItems[liHarmonics32], c.Second) << c.Model;
        Form->LogItems[liHarmonics] = false;
        Form->StartMonitoringCycle();
        EXPECT_FALSE(Form->LogItems[liHarmonics32]) << "follows the spectrum item";
    }
}

TEST_F(QuorvaPMonitoring, RealTimeAndDemandFloats)
{
    Identified(2, "3.01");
    // Floats arrive with the high word first: 0x43C8 followed by 0 is 400.0 and 0x447A followed by
    // 0 is 1000.0. Word 32 goes to real-time slot 12 and word 70 to demand slot 0, both turned
    // from W into kW.
    QList<std::uint16_t> words = Block(98, { { 2, 0x43C8 }, { 32, 0x447A }, { 70, 0x447A } });
    Feed(0x2180, words);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.RealTime[0], 0.0) << "outside a cycle nothing is stored";

    Log({ liRealTime, liDemand });
    ASSERT_TRUE(Form->StartMonitoringCycle());
    Feed(0x2180, words);
    // Refers to the list inside the form. After the next Identified() the values are read through
    // Form again.
    const QList<double>& rt = Form->MonitoringValues.RealTime;
    EXPECT_DOUBLE_EQ(rt[0], 400.0) << "400.0 V";
    EXPECT_DOUBLE_EQ(rt[12], 1.0) << "1000.0 W is 1 kW";
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Demand[0], 1.0);
    EXPECT_TRUE(Form->CycleGroupReceived[lgRealTime]);
    EXPECT_TRUE(Form->CycleGroupReceived[lgDemand]);

    // A float that is not a number stays empty; the rest of the block and its group are stored.
    words[2] = 0x7FC0;
    // 0x7FC0 as the high word makes a NaN. A new cycle is opened so that the group flags are
    // earned again.
    ASSERT_TRUE(Form->StartMonitoringCycle());
    Feed(0x2180, words);
    EXPECT_TRUE(std::isnan(rt[0]));
    EXPECT_DOUBLE_EQ(rt[12], 1.0);
    EXPECT_TRUE(Form->CycleGroupReceived[lgRealTime]);
    EXPECT_EQ(Form->ErrorCount, 0);

    // Demand only.
    Identified(1, "3.01");
    Log({ liDemand });
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // Real-time and demand share this block, so the real-time floats arrive although they are not
    // ticked. They must not be stored, and the slot is NaN, the mark of an empty value.
    Feed(0x2180, Block(98, { { 2, 0x43C8 }, { 70, 0x447A } }));
    EXPECT_FALSE(Form->CycleGroupReceived[lgRealTime]);
    EXPECT_TRUE(Form->CycleGroupReceived[lgDemand]);
    EXPECT_TRUE(std::isnan(Form->MonitoringValues.RealTime[0]));
}

TEST_F(QuorvaPMonitoring, APSixLeavesTheSlotsItHasNotEmpty)
{
    Identified(3, "3.01");
    Log({ liRealTime, liDemand });
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // The 98 words are 49 floats. The loop clears each low word, because 10.0 is 0x4120 followed
    // by 0.
    QList<std::uint16_t> words(98, 0x4120); // 10.0 in every float
    for (int k = 1; k < 98; k += 2)
        words[k] = 0;
    Feed(0x2180, words);
    const QList<double>& rt = Form->MonitoringValues.RealTime;
    for (int i = 0; i < rt.size(); ++i) {
        // The 18 slots a P6 fills. The others must be NaN even though the reply carries 10.0 for
        // them, so the model decides and not the data.
        const bool p6 = (i >= 8 && i <= 23) || i == 29 || i == 30;
        EXPECT_EQ(std::isnan(rt[i]), !p6) << "index " << i;
    }
    EXPECT_DOUBLE_EQ(rt[8], 10.0);
    EXPECT_TRUE(Form->CycleGroupReceived[lgRealTime]);
    // Demand is ticked and its words came in the same block, but a P6 has no demand group to
    // complete.
    EXPECT_FALSE(Form->CycleGroupReceived[lgDemand]);
}

TEST_F(QuorvaPMonitoring, EnergiesByResolutionAndTouInAnyOrder)
{
    Identified(2, "3.01");
    Log({ liEnergy, liTouEnergy });
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // Energies are 32-bit counts with the high word first: 0x3039 = 12345 becomes 1234.5 in steps
    // of 0.1. The slots do not follow the register order: word 51 lands in slot 27 and word 53 in
    // slot 25.
    Feed(0x2080, Block(84, { { 1, 0x3039 }, { 51, 7 }, { 53, 9 } }));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Energy[0], 1234.5);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Energy[27], 0.7) << "export of phase A after the imports";
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Energy[25], 0.9);
    EXPECT_TRUE(Form->CycleGroupReceived[lgEnergy]);
    // Resolution 1 counts in steps of 0.001, so the same 12345 is now 12.345. The TOU values below
    // use it too.
    Form->EnergyResolution = 1;
    Feed(0x2080, Block(84, { { 1, 0x3039 } }));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Energy[0], 12.345);

    // The three TOU blocks fill slots 0 to 19, 20 to 39 and 40 to 59, two words to a value. Word 1
    // of the second block is therefore slot 20 and word 39 of the third is slot 59. The group is
    // complete once all three are in, here with the first one last.
    Feed(0x3550, Block(80, { { 1, 5 } }));
    Feed(0x35A0, Block(80, { { 39, 6 } }));
    EXPECT_FALSE(Form->CycleGroupReceived[lgTouEnergy]);
    Feed(0x3500, Block(80));
    EXPECT_TRUE(Form->CycleGroupReceived[lgTouEnergy]);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.TouEnergy[20], 0.005);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.TouEnergy[59], 0.006);
}

TEST_F(QuorvaPMonitoring, SpectraThdAndAngles)
{
    Identified(1, "3.01");
    Log({ liHarmonics, liThd, liPhaseAngle });
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // A spectrum block holds 30 words for the first array and 32 for the second, in hundredths. In
    // the second phase, word 3 goes to slot 30 + 3 = 33 and word 30 to slot 32 of the other array.
    // 0xFFFF is read unsigned as 655.35.
    Feed(0x241F, Block(62, { { 3, 250 }, { 30, 0xFFFF } }));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.VoltageHarmonics[33], 2.5);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.VoltageHarmonics32[32], 655.35);
    Feed(0x23E1, Block(62));
    // Two of the three voltage phases are in, so the group is still open.
    EXPECT_FALSE(Form->CycleGroupReceived[lgVhs]);
    Feed(0x245D, Block(62));
    EXPECT_TRUE(Form->CycleGroupReceived[lgVhs]);
    EXPECT_TRUE(Form->CycleGroupReceived[lgVhs32]);
    for (std::uint16_t start : { 0x249B, 0x24D9, 0x2517 })
        Feed(start, Block(62));
    EXPECT_FALSE(Form->CycleGroupReceived[lgIhs]) << "the neutral has not come";
    // The neutral comes after three phases of 30 values, so its first word is slot 90.
    Feed(0x2555, Block(62, { { 0, 100 } }));
    EXPECT_TRUE(Form->CycleGroupReceived[lgIhs]);
    EXPECT_TRUE(Form->CycleGroupReceived[lgIhs32]);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.CurrentHarmonics[90], 1.0);

    // The scale changes within the block: distortion in hundredths, crest factors in thousandths,
    // K factors in tenths. Slots can also be offset from the words, as word 7 goes to slot 8 and
    // word 23 to slot 23.
    Feed(0x23C0, Block(33, { { 7, 1234 }, { 11, 1414 }, { 23, 15 } }));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Thd[8], 12.34) << "THD I N";
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Thd[12], 1.414) << "crest factor";
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Thd[23], 1.5) << "K factor";
    EXPECT_TRUE(Form->CycleGroupReceived[lgThd]);

    // Angles are signed tenths of a degree: 0xFB50 is -1200, or -120.0. The logged list puts a
    // fixed 0.0 in front, so the first register is slot 1.
    Feed(0x238C, { 0xFB50, 0, 0, 0, 0 });
    EXPECT_EQ(Form->PhaseAngles[0], -1200);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.PhaseAngles[0], 0.0);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.PhaseAngles[1], -120.0);
    EXPECT_TRUE(Form->CycleGroupReceived[12]);

    // The Quorva-P3 logs orders 2-31 only.
    Identified(0, "3.01");
    Log({ liHarmonics });
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // Word 40 lies beyond the first 30 words, in the part that a P3 does not log, so the 500 must
    // be dropped.
    for (std::uint16_t start : { 0x23E1, 0x241F, 0x245D })
        Feed(start, Block(62, { { 40, 500 } }));
    EXPECT_TRUE(Form->CycleGroupReceived[lgVhs]);
    EXPECT_FALSE(Form->CycleGroupReceived[lgVhs32]);
    EXPECT_FALSE(Form->CycleGroupReceived[lgIhs32]);
    EXPECT_TRUE(std::isnan(Form->MonitoringValues.VoltageHarmonics32[8]));
}

// A newer-map reply queued before the identification reported an older firmware: the arrays have
// the older sizes, and nothing is stored beyond them.
TEST_F(QuorvaPMonitoring, ANewerBlockNeverStoresBeyondTheOlderArrays)
{
    Identified(2, "2.50");
    Log({ liRealTime, liDemand, liEnergy, liTouEnergy, liThd, liHarmonics, liPhaseAngle });
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // The newer map's blocks for the items ticked above, with their full lengths.
    const struct {
        std::uint16_t Start;
        int Count;
    } blocks[] = { { 0x2180, 98 }, { 0x2080, 84 }, { 0x3500, 80 }, { 0x3550, 80 }, { 0x35A0, 80 }, { 0x23C0, 33 },
        { 0x23E1, 62 }, { 0x241F, 62 }, { 0x245D, 62 }, { 0x249B, 62 }, { 0x24D9, 62 }, { 0x2517, 62 }, { 0x2555, 62 },
        { 0x238C, 5 } };
    // Two words of 0x4000 make a valid float of about 2.0, so a value stored by mistake would not
    // pass for an empty one.
    for (const auto& b : blocks)
        Feed(b.Start, QList<std::uint16_t>(b.Count, 0x4000));
    EXPECT_EQ(Form->CycleGroupReceived, (std::array<bool, 26> {}));
    EXPECT_EQ(Form->MonitoringValues.RealTime.size(), 29);
    // Three phases of 30 orders; the older map has no room for the neutral that the newer one puts
    // at slot 90.
    EXPECT_EQ(Form->MonitoringValues.CurrentHarmonics.size(), 90);
    EXPECT_TRUE(std::isnan(Form->MonitoringValues.RealTime[0]));
    EXPECT_EQ(Form->ErrorCount, 0);
}

// A cycle closed by the timer keeps the identification read waiting behind its reads.
TEST_F(QuorvaPMonitoring, ClosingACycleKeepsTheIdentificationRead)
{
    Identified(2, "3.01");
    Log({ liRealTime, liEnergy });
    Form->PriorityQueue = QStringList { "99,03,F0,00,00,09" };
    ASSERT_TRUE(Form->StartMonitoringCycle());
    Form->EndMonitoringCycle();
    EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,09" });
    // The two reads of the cycle were still unsent: they are taken out of the queue and counted as
    // lost, while the identification read is neither removed nor counted.
    EXPECT_EQ(Form->LostCommands, 2);
    EXPECT_FALSE(Form->MonitoringCycleOpen);
}

} // namespace
