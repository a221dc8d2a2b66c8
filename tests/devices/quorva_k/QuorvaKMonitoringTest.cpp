/*
 * Tests the path of a Quorva K logging cycle, from the choice of Modbus reads for the selected
 * items to the values in the written logs. Starting a cycle fills the form's priority queue; the
 * replies fill MonitoringValues and mark item groups as received; MonitoringRecord turns that
 * state into the record that the logs are written from. Some tests let the simulated meter answer,
 * others feed register words straight to the form, and the last drives the whole logging run by
 * timer ticks. A form must exist, with firmware and log items set, before its cycle starts.
 */
#include "QuorvaKFormFixture.h"

#include "DeviceLog.h"
#include "FamilyLogChecks.h"
#include "FormatSettings.h"
#include "LoggingRun.h"
#include "TestUtil.h"
#include "glbQuorvaKMonitoring.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <bit>

#include <cmath>

namespace {

using Items = std::array<bool, 11>;

// Turns a list of items into the flag array the form uses, indexed by the item's enum value. The
// index is not range-checked, so an item numbered 11 or more would write past the array; a
// repeated item does no harm.
Items Select(std::initializer_list<TLogItem> items)
{
    // The braces set every flag to false; without them the flags not named in the list would be
    // indeterminate.
    Items out {};
    for (TLogItem item : items)
        out[item] = true;
    return out;
}

struct ReadsCase {
    const char* Name;
    Items LogItems;
    const char* Firmware;
    // The cases give Model and Detected the same value throughout, so they do not show which of
    // the two decides when they differ.
    int Model;
    int Detected;
    bool OnlyLogThd;
    QStringList Reads; // start/count of each read, function 02 as "02"
};

// Shortens queued commands for comparison: "01,03,40,5A,00,08" becomes "405A/08". The address and
// the high byte of the count are dropped, so a count above FF would look like a smaller one. A
// command with fewer than six fields would index out of range, unless its function is 02.
QStringList Short(const QStringList& reads)
{
    QStringList out;
    for (const QString& r : reads) {
        const QStringList f = r.split(',');
        out += f[1] == "02" ? QStringLiteral("02") : f[2] + f[3] + "/" + f[5];
    }
    return out;
}

TEST(QuorvaKMonitoringReads, PerSelectionFirmwareAndModel)
{
    const Items spectrum = Select({ liHarmonics, liHarmonics32 });
    // Firmware limits are tested from both sides: demand gains the 4600 read at 1.40 but not at
    // 1.39, energy the 4620 read at 3.02 but not at 3.01. Blocks needed by two items are read
    // once, as 4000 is for real-time and demand, and 4349 for counter and pulse. THD alone still
    // fetches both spectrum blocks, because each phase's THD words lie at its end, unless
    // OnlyLogThd is set.
    const ReadsCase cases[] = {
        { "nothing", {}, "3.01", 0, 0, false, {} },
        { "TOU on a Quorva K", Select({ liTouEnergy }), "3.01", 0, 0, false, {} },
        { "TOU on a KV", Select({ liTouEnergy }), "3.50", 3, 3, false, {} },
        { "TOU on a KT", Select({ liTouEnergy }), "3.50", 2, 2, false, { "7200/34" } },
        { "demand below 1.40", Select({ liDemand }), "1.39", 0, 0, false, { "4000/48" } },
        { "demand from 1.40", Select({ liDemand }), "1.40", 0, 0, false, { "4000/48", "4600/06" } },
        { "real-time and demand share a read", Select({ liRealTime, liDemand }), "1.39", 0, 0, false, { "4000/48" } },
        { "energy at 3.01", Select({ liEnergy }), "3.01", 0, 0, false, { "4048/12" } },
        { "energy at 3.02", Select({ liEnergy }), "3.02", 0, 0, false, { "4620/1E", "4048/12" } },
        { "counter", Select({ liCounter }), "3.01", 0, 0, false, { "02", "4349/38" } },
        { "pulse", Select({ liPulseInput }), "3.01", 0, 0, false, { "4349/38" } },
        { "THD with spectrum reads", Select({ liThd }), "3.01", 0, 0, false, { "405A/08", "4062/66", "40C8/63" } },
        { "THD only", Select({ liThd }), "3.01", 0, 0, true, { "405A/08" } },
        { "spectrum, second block", spectrum, "A.01", 4, 4, false, { "4062/66", "40C8/63", "4500/60", "4560/60" } },
        { "all",
            Select({ liRealTime, liDemand, liEnergy, liTouEnergy, liPulseInput, liCounter, liAnalogInput, liThd,
                liHarmonics, liHarmonics32, liPhaseAngle }),
            "3.40", 4, 4, false,
            { "4000/48", "4600/06", "4620/1E", "4048/12", "7200/34", "02", "4349/38", "4381/18", "405A/08", "4062/66",
                "40C8/63", "4500/60", "4560/60", "42A0/09" } },
    };
    for (const ReadsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TQuorvaKMonitoringInputs in;
        in.LogItems = c.LogItems;
        in.Firmware = c.Firmware;
        in.ModelIndex = c.Model;
        in.DetectedModelIndex = c.Detected;
        in.OnlyLogThd = c.OnlyLogThd;
        // List equality also covers order and duplicates, so moving a read within the cycle fails
        // here even if the same blocks are fetched.
        EXPECT_EQ(Short(QuorvaKMonitoringReads(in)), c.Reads);
    }
}

using QuorvaKMonitoring = QuorvaKFormFixture;

TEST_F(QuorvaKMonitoring, CycleQueuesItsReadsAndCountsThem)
{
    Create(0);
    Form->FirmwareVersion = "2.50";
    Form->DetectedModelIndex = 0;
    // liHarmonics32 is left out on purpose: counting the commands sets or clears that flag in
    // LogItems itself, as the checks after each count show.
    Form->LogItems = Select({ liHarmonics });
    // A Quorva K below 3.01 has no second spectrum block: two reads, and the item stays clear.
    EXPECT_EQ(Form->MonitoringCommandCount(), 2);
    EXPECT_FALSE(Form->LogItems[liHarmonics32]);
    Form->FirmwareVersion = "A.01";
    // The letter version counts as new enough for the second block: 4062 and 40C8 as before, plus
    // 4500 and 4560, make four reads.
    EXPECT_EQ(Form->MonitoringCommandCount(), 4);
    EXPECT_TRUE(Form->LogItems[liHarmonics32]);

    // A meter known to be of another type gets no cycle at all: the start is refused before
    // anything is queued, and the cycle is not left open.
    Form->WrongDeviceType = true;
    EXPECT_FALSE(Form->StartMonitoringCycle());
    EXPECT_TRUE(Form->PriorityQueue.isEmpty());
    EXPECT_FALSE(Form->MonitoringCycleOpen);

    Form->WrongDeviceType = false;
    Form->LogItems = Select({ liTouEnergy }); // model 0 never reads TOU energy
    EXPECT_FALSE(Form->StartMonitoringCycle());
    EXPECT_FALSE(Form->MonitoringCycleOpen);

    Form->LogItems = Select({ liThd });
    // A leftover from an earlier cycle is planted here, so that the check for 0 below proves the
    // reset and not just an untouched buffer.
    Form->MonitoringValues.Thd[20] = 7.0;
    ASSERT_TRUE(Form->StartMonitoringCycle());
    EXPECT_TRUE(Form->MonitoringCycleOpen);
    // The counts follow from the phase layout: 66 hex is 102 words, three voltage phases of 34,
    // and 63 hex is 99 words, three current phases of 33.
    EXPECT_EQ(Form->PriorityQueue, QStringList({ "01,03,40,5A,00,08", "01,03,40,62,00,66", "01,03,40,C8,00,63" }));
    EXPECT_EQ(Form->MonitoringValues.Thd[20], 0.0) << "THD values start each cycle at 0";
}

// A logging cycle against the simulated meter, as the connection plays it out.
class QuorvaKLoggedCycle : public QuorvaKFormFixture {
protected:
    void SetUp() override
    {
        QuorvaKFormFixture::SetUp();
        Create(0);
        // At 3.02 both firmware-dependent reads, 4600 for the demand currents and 4620 for the
        // energies per phase, are part of the cycle, so the values set there are really fetched.
        Form->FirmwareVersion = "3.02";
        Form->PrimaryReadings = true;
        Sim.SetFloat(5, 0x4002, 230.456f); // Volts AN
        Sim.SetFloat(5, 0x4012, 1234.5678f); // I A
        Sim.SetFloat(5, 0x4014, 5.12349f); // I B
        Sim.SetFloat(5, 0x4000, 50.01f); // frequency
        Sim.SetFloat(5, 0x4042, 12500.0f); // Watt total demand, sent in W
        Sim.SetFloat(5, 0x4600, 4.25f); // I A demand
        Sim.SetLong(5, 0x4048, 123456); // Ep_imp, 0.1 kWh
        Sim.SetLong(5, 0x4620, 2000); // Ep_imp A
        // Angles are signed tenths of a degree: FFF6 is -10 as a 16-bit signed number and gives
        // -1.0, while 1200 gives 120.0.
        Sim.SetHolding(5, 0x42A0, { 0xFFF6, 1200 }); // V BN -1.0, V CN 120.0 degrees
        // A counter takes two words, so the one with index 3 starts six words into the block. With
        // the ratio 0.5 set below, its count of 77 gives a pulse value of 38.5.
        Sim.SetLong(5, 0x4349 + 2 * 3, 77); // counter of DI 114
        Sim.SetDiscrete(5, 3, true);
        Form->PulseInputColumns[3].Name = "Water";
        Form->PulseInputColumns[3].Ratio = "0.5";
        Form->LogItems = Select({ liRealTime, liDemand, liEnergy, liPhaseAngle, liCounter, liPulseInput });
    }

    // Runs the cycle until the device finds its priority queue empty and closes it.
    void RunCycle()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after RunCycle still run and may fail as well.
        ASSERT_TRUE(Form->StartMonitoringCycle());
        Drain();
        QString none;
        // Draining the queue does not itself count as the end: the cycle closes when the device
        // next asks for a command and finds none.
        EXPECT_FALSE(Form->NextPriorityCommand(none));
        EXPECT_FALSE(Form->MonitoringCycleOpen);
    }
};

TEST_F(QuorvaKLoggedCycle, ValuesAreThoseThePagesShow)
{
    RunCycle();
    const TLogRecord record = MonitoringRecord(*Form);
    EXPECT_EQ(record.Time, QDateTime(QDate(2024, 3, 9), QTime(13, 45, 0)));
    const auto& g = record.Groups;
    for (TItemGroup group : { igRealTime, igDemand, igEnergy, igPhaseAngle, igCounter, igPulseInput })
        EXPECT_TRUE(g[group].Received) << ItemGroupName(group).toStdString();
    EXPECT_FALSE(g[igThd].Received);
    // Values are logged with the rounding of the display, here five significant digits: 230.456
    // becomes 230.46, 1234.5678 becomes 1234.6 and 5.12349 becomes 5.1235.
    EXPECT_DOUBLE_EQ(g[igRealTime].Values[0], 230.46);
    EXPECT_DOUBLE_EQ(g[igRealTime].Values[8], 1234.6);
    EXPECT_DOUBLE_EQ(g[igRealTime].Values[9], 5.1235);
    EXPECT_DOUBLE_EQ(g[igRealTime].Values[28], 50.01);
    // Power is sent in W and logged in thousands, so 12500 becomes 12.5.
    EXPECT_DOUBLE_EQ(g[igDemand].Values[0], 12.5);
    EXPECT_DOUBLE_EQ(g[igDemand].Values[3], 4.25);
    // Energies arrive as whole tenths: 123456 gives 12345.6. The per-phase values come from the
    // other block, 4620, and start at slot 9, where 2000 gives 200.0.
    EXPECT_DOUBLE_EQ(g[igEnergy].Values[0], 12345.6);
    EXPECT_DOUBLE_EQ(g[igEnergy].Values[9], 200.0);
    // Slot 0 is the reference and stays 0; the first word of the block goes to slot 1.
    EXPECT_EQ(g[igPhaseAngle].Values, QList<double>({ 0.0, -1.0, 120.0, 0.0, 0.0, 0.0 }));
    EXPECT_DOUBLE_EQ(g[igCounter].Values[3], 77.0);
    EXPECT_TRUE(g[igCounter].States[3]);
    EXPECT_FALSE(g[igCounter].States[2]);
    EXPECT_DOUBLE_EQ(g[igPulseInput].Values[3], 38.5);
    EXPECT_EQ(Form->LostCountLastRecord, 0);
}

TEST_F(QuorvaKLoggedCycle, HarmonicSpectraAndTheirThdColumnsPerPhase)
{
    // Voltage phases are 34 words apart, current phases 33; each phase ends with its THD words.
    Sim.SetHolding(5, 0x4062 + 34 * 1 + 5, 123); // V B harmonic 7
    // The four THD words of a voltage phase do not share one scale or keep their order: 250, 260
    // and 333 are hundredths, but 1500 is thousandths and gives 1.5. The word at 20 hex goes to
    // slot 15 and the one at 21 hex to slot 14.
    Sim.SetHolding(5, 0x4062 + 34 * 1 + 0x1E, 250);
    Sim.SetHolding(5, 0x4062 + 34 * 1 + 0x1F, 260);
    Sim.SetHolding(5, 0x4062 + 34 * 1 + 0x20, 1500);
    Sim.SetHolding(5, 0x4062 + 34 * 1 + 0x21, 333);
    Sim.SetHolding(5, 0x40C8 + 33 * 2 + 7, 45); // I C harmonic 9
    Sim.SetHolding(5, 0x40C8 + 33 * 2 + 0x1E, 410);
    Sim.SetHolding(5, 0x40C8 + 33 * 2 + 0x1F, 420);
    // The third THD word of a current phase is in tenths, so 77 gives 7.7, while the two before it
    // are in hundredths.
    Sim.SetHolding(5, 0x40C8 + 33 * 2 + 0x20, 77);
    Form->LogItems = Select({ liThd, liHarmonics });
    RunCycle();
    const TLogRecord record = MonitoringRecord(*Form);
    const auto& g = record.Groups;
    ASSERT_TRUE(g[igVhs].Received);
    ASSERT_TRUE(g[igIhs].Received);
    // The record keeps 30 harmonics per phase, starting with the second, without the THD words
    // between phases. Harmonic 7 of phase B is therefore at 30 + 5, and the same harmonic of phase
    // A must stay 0.
    EXPECT_DOUBLE_EQ(g[igVhs].Values[30 + 5], 1.23);
    EXPECT_DOUBLE_EQ(g[igVhs].Values[5], 0.0);
    EXPECT_DOUBLE_EQ(g[igIhs].Values[60 + 7], 0.45);
    const QList<double>& thd = Form->MonitoringValues.Thd;
    EXPECT_DOUBLE_EQ(thd[12], 2.5);
    EXPECT_DOUBLE_EQ(thd[13], 2.6);
    EXPECT_DOUBLE_EQ(thd[14], 3.33);
    EXPECT_DOUBLE_EQ(thd[15], 1.5);
    EXPECT_DOUBLE_EQ(thd[26], 4.1);
    EXPECT_DOUBLE_EQ(thd[27], 4.2);
    EXPECT_DOUBLE_EQ(thd[28], 7.7);
}

TEST_F(QuorvaKLoggedCycle, DroppedBlockLeavesItsGroupEmptyAndCountsTheLoss)
{
    // The energy totals never answer: retried, given up, and the Energy group stays empty.
    Sim.AddFault({ SimFault::NoReply, 0, 50, 5, 3, 0x4048, -1 });
    RunCycle();
    EXPECT_EQ(Form->LostCountLastRecord, 1);
    const TLogRecord record = MonitoringRecord(*Form);
    // Energy needs both of its blocks. The per-phase block at 4620 does answer, yet the whole
    // group is dropped, so slot 9 is empty too and no row mixes read and missing values.
    EXPECT_FALSE(record.Groups[igEnergy].Received);
    ASSERT_EQ(record.Groups[igEnergy].Values.size(), 24);
    for (double v : record.Groups[igEnergy].Values)
        EXPECT_TRUE(std::isnan(v));
    EXPECT_TRUE(record.Groups[igRealTime].Received);
    EXPECT_EQ(LogValueText(record.Groups[igEnergy].Values[9]), "") << "logged as an empty field";
}

// An identification read waiting behind the cycle's reads stays queued when the cycle is closed,
// so a meter that has to identify itself again still is asked while logging runs.
TEST_F(QuorvaKLoggedCycle, ClosingACycleKeepsTheIdentificationRead)
{
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // Taken before the identification read is added, since only the cycle's own reads may count as
    // lost.
    const int queued = static_cast<int>(Form->PriorityQueue.size());
    Form->QueueIdentifyAndPageReads();
    ASSERT_EQ(Form->PriorityQueue.size(), queued + 1);
    const QString identification = Form->PriorityQueue.last();
    // In the queue, identification reads start with 99 and the cycle's reads with 01, which tells
    // them apart when the cycle is closed.
    ASSERT_TRUE(identification.startsWith("99"));
    Form->EndMonitoringCycle();
    EXPECT_EQ(Form->PriorityQueue, QStringList { identification });
    EXPECT_EQ(Form->LostCountLastRecord, queued);
}

TEST_F(QuorvaKLoggedCycle, CycleClosedWithReadsLeftCountsThemLost)
{
    ASSERT_TRUE(Form->StartMonitoringCycle());
    const int queued = static_cast<int>(Form->PriorityQueue.size());
    Exchange();
    Exchange();
    Form->EndMonitoringCycle();
    // This selection at firmware 3.02 queues seven reads; two are answered, so five are lost. The
    // answered ones are 4000 and 4600, which is why real-time is complete and energy is not.
    EXPECT_EQ(Form->LostCountLastRecord, queued - 2);
    EXPECT_TRUE(Form->PriorityQueue.isEmpty());
    EXPECT_FALSE(Form->MonitoringCycleOpen);
    const TLogRecord record = MonitoringRecord(*Form);
    EXPECT_TRUE(record.Groups[igRealTime].Received);
    EXPECT_FALSE(record.Groups[igEnergy].Received);
}

// Replies fed straight to the form during an open cycle.
class QuorvaKMonitoringDecode : public QuorvaKFormFixture {
protected:
    // Creates a new form on each call, so settings made on the form before it do not carry over;
    // tests set ratios and wiring afterwards.
    void Open(const Items& items, const QString& firmware)
    {
        Create(0);
        Form->FirmwareVersion = firmware;
        Form->LogItems = items;
        ASSERT_TRUE(Form->StartMonitoringCycle());
    }
    // Splits a float into two registers, high word first, as the form expects them: 2.0 is
    // 40000000 hex and becomes 4000, 0000.
    static QVector<std::uint16_t> FloatWords(float value)
    {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        return { static_cast<std::uint16_t>(bits >> 16), static_cast<std::uint16_t>(bits & 0xFFFF) };
    }
};

TEST_F(QuorvaKMonitoringDecode, DemandCurrentsScaledOnTheFirmwareThatSendsSecondaryValues)
{
    struct Case {
        const char* Firmware;
        double Expected; // 2 A read, CT ratio 40
    };
    // The rule is no simple minimum version: 3.18 and 3.19 take the value as sent, 3.25 multiplies
    // by the CT ratio again (2 A x 40 = 80 A), and 3.40 does not.
    const Case cases[] = { { "3.17", 80.0 }, { "3.18", 2.0 }, { "3.19", 2.0 }, { "3.25", 80.0 }, { "3.40", 2.0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Firmware);
        Open(Select({ liDemand }), c.Firmware);
        Form->PrimaryReadings = true;
        Form->CtRatio = 40;
        QVector<std::uint16_t> words = FloatWords(2.0f) + FloatWords(2.0f) + FloatWords(2.0f);
        Feed(0x4600, words);
        EXPECT_DOUBLE_EQ(Form->MonitoringValues.Demand[3], c.Expected);
        EXPECT_FALSE(Form->CycleGroupReceived[igDemand]) << "the powers are still missing";
        // Demand is complete only with both blocks. They are fed here in the reverse of the queue
        // order, so completeness must not depend on which comes last.
        Feed(0x4000, QVector<std::uint16_t>(72, 0));
        EXPECT_TRUE(Form->CycleGroupReceived[igDemand]);
    }
}

TEST_F(QuorvaKMonitoringDecode, CountersNeedTheStatesAndAngleFollowLineToLineWiring)
{
    Open(Select({ liCounter, liPhaseAngle }), "2.00");
    // 56 words hold 28 two-word counters, matching the 28 input states delivered next; the group
    // is marked only when both are there.
    Feed(0x4349, QVector<std::uint16_t>(56, 0));
    EXPECT_FALSE(Form->CycleGroupReceived[igCounter]) << "DI states not yet received";
    Form->DeliverInputStatus(0, QList<bool>(28, true));
    EXPECT_TRUE(Form->CycleGroupReceived[igCounter]);

    Form->LineToLineWiring = true;
    Feed(0x42A0, { 10, 20, 30, 40, 50, 60, 70, 80, 90 });
    // With line-to-line wiring the angles come from the sixth to ninth words instead of the first
    // ones: 60 goes to slot 1, and 70, 80 and 90 to slots 3 to 5. Slot 2 has no source and stays
    // 0.
    EXPECT_EQ(Form->MonitoringValues.PhaseAngles, QList<double>({ 0.0, 6.0, 0.0, 7.0, 8.0, 9.0 }));
    EXPECT_EQ(Form->PhaseAngles[8], 90);
}

TEST_F(QuorvaKMonitoringDecode, NotANumberLeavesOneEmptySlotAndKeepsTheRest)
{
    Open(Select({ liRealTime }), "3.02");
    Form->PrimaryReadings = true;
    QVector<std::uint16_t> words(72, 0);
    // 7FC00000 hex is a quiet NaN in IEEE 754. It must blank just its own value: the neighbour is
    // kept, the group still counts as received, and no communication error is counted.
    const QVector<std::uint16_t> nan = { 0x7FC0, 0x0000 };
    const QVector<std::uint16_t> volts = FloatWords(231.0f);
    words[2] = nan[0]; // Volts AN: 4002
    words[3] = nan[1];
    words[4] = volts[0]; // Volts BN: 4004
    words[5] = volts[1];
    Feed(0x4000, words);
    EXPECT_TRUE(std::isnan(Form->MonitoringValues.RealTime[0]));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.RealTime[1], 231.0);
    EXPECT_TRUE(Form->CycleGroupReceived[igRealTime]);
    EXPECT_EQ(Form->ErrorCount, 0);

    // Outside a cycle nothing is taken.
    Form->EndMonitoringCycle();
    // The block of zeros would replace the 231.0 if the closed cycle still accepted replies.
    Feed(0x4000, QVector<std::uint16_t>(72, 0));
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.RealTime[1], 231.0);
}

} // namespace

namespace {

TEST_F(QuorvaKMonitoring, TemplatesTitleEveryColumnOfTheValueBuffers)
{
    Create(0);
    const TLogRecord record = MonitoringRecord(*Form);
    std::vector<int> groups;
    // Runs over the enum's whole range, so a group added later is checked against the templates
    // without a change here.
    for (int group = 0; group < ItemGroupCount; ++group)
        groups.push_back(group);
    ExpectTemplatesTitleEveryColumn("Mon_QuorvaK", record, groups);
}

// The values of a cycle as they reach a CSV log: what the page shows, and an empty row for a lost block.
TEST_F(QuorvaKLoggedCycle, LoggedIntoCsvFilesAsThePageShowsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The fault has to be in place before the cycle runs, as the record is built from what that
    // cycle received.
    Sim.AddFault({ SimFault::NoReply, 0, 50, 5, 3, 0x4048, -1 });
    RunCycle();

    ASSERT_TRUE(
        LogOneCsvRecord(*Form, Form->LogItems, Form->MonitoringTemplateName, dir.path(), "Feeder (Quorva K,COM1,5)"));
    const auto rows = [&](const char* group) {
        return CsvLogRows(dir.filePath(QStringLiteral("Feeder (Quorva K,COM1,5).20240309.%1.csv").arg(group)));
    };
    const QStringList realTime = rows("Real-Time");
    ASSERT_GE(realTime.size(), 2);
    const QStringList fields = realTime[1].split(',');
    // A row has one leading field before the values, so value 0 is in field 1 and value 8 in field
    // 9; 33 fields mean 32 values.
    ASSERT_EQ(fields.size(), 33);
    EXPECT_EQ(fields[1], "230.46");
    EXPECT_EQ(fields[9], "1234.6");
    const QStringList energy = rows("Energy");
    ASSERT_GE(energy.size(), 2);
    // Cutting off the leading field leaves 24 empty values, which are joined by 23 commas.
    EXPECT_EQ(energy[1].section(',', 1), QString(23, ',')) << "an empty row for the lost block";
}

} // namespace

namespace {

// A Quorva K logged by the logging run; the main window's part is played by this host.
class QuorvaKLoggingRun : public QuorvaKFormFixture {
protected:
    class Host : public TLoggingHost {
    public:
        // Plain pointers: the fixture owns the form, and being the base class it outlives this
        // list.
        QList<TFormDeviceLogic*> Forms;
        TLogOptions Options;
        int ErrorSummaries = 0;
        QList<TFormDeviceLogic*> DeviceForms() const override { return Forms; }
        bool CheckLoggingCapacity() override { return true; }
        bool StartedWithParameters() const override { return true; }
        TLogOptions LogOptions() const override { return Options; }
        bool AutoTime() const override { return false; }
        bool NoWindowRefresh() const override { return false; }
        void LoggingStateChanged(bool) override { }
        void UpdateErrorSummary() override { ++ErrorSummaries; }
    };

    // Steps the clock and the timer together, one second at a time; a single jump of ten seconds
    // would give the logging run just one timer call.
    void Tick(int seconds)
    {
        for (int s = 0; s < seconds; ++s) {
            Time.Advance(1000);
            Run.MonitoringTimerTimer();
        }
    }

    QStringList LogLines() const
    {
        QFile file(Dir.filePath("Feeder.20240309.Real-Time.txt"));
        // A missing file gives one marker line, so the line counts in the test fail and the marker
        // shows up in the message.
        if (!file.open(QIODevice::ReadOnly))
            return { "<missing>" };
        return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    }

    QTemporaryDir Dir;
    FormatSettingsOverride Formats { FormatSettings() };
    Host Main;
    // Must stay below Main: the run refers to the host, so the host has to be built first and
    // destroyed last.
    TLoggingRun Run { Main };
};

TEST_F(QuorvaKLoggingRun, AMeterOfAnotherTypeGetsNoRowsAndKeepsBeingAskedWhoItIs)
{
    Create(0);
    Form->IdentificationText = Meter.IdentificationText(); // the meter has told who it is
    Form->FirmwareVersion = "3.02";
    Form->LoggingEnabled = true;
    Form->LogItems = Select({ liRealTime });
    Form->LogInterval = 10;
    Form->LogIntervalInSeconds = true;
    Form->LogFilePath = Dir.path();
    Form->LogFileName = "Feeder";
    Main.Forms = { Form.get() };
    Main.Options.TemplateFolder = ShippedTemplateFolder();
    ASSERT_TRUE(Run.OperateStartMonitor());
    Drain(); // the first cycle is read

    // The meter on that address now answers as something else.
    Meter.ModelCode = "QZ";
    LoadMeter();
    Form->QueueIdentifyAndPageReads();
    // The answer is prepared before the exchange, because the form asks about the wrong type while
    // it handles the reply.
    Asked->Answer(PromptAnswer::Ok);
    // The read waits in the queue with 99 in front and goes out with the meter's address, 5.
    EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
    ASSERT_TRUE(Form->WrongDeviceType);
    Tick(10); // the first record is written; no cycle opens for the next
    // The three lines are the header, the record read before the meter changed, and EOF.
    EXPECT_EQ(LogLines().size(), 3) << LogLines().join(" | ").toStdString();
    for (int interval = 0; interval < 3; ++interval) {
        Tick(10);
        EXPECT_FALSE(Form->MonitoringCycleOpen);
        EXPECT_GT(Form->LostCountLastRecord, 0);
        // Exact equality also shows that repeated intervals do not pile up further identification
        // reads.
        EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,09" }) << "still asked who it is";
    }
    EXPECT_EQ(LogLines().size(), 3) << "header, the one record read, EOF";
    EXPECT_GT(Main.ErrorSummaries, 0);

    // Back to a Quorva K: its cycles open again.
    Meter.ModelCode = "CA";
    LoadMeter();
    // No new request is needed: the identification read still waiting in the queue goes out and
    // clears the wrong-type state.
    EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
    EXPECT_FALSE(Form->WrongDeviceType);
    Tick(10);
    EXPECT_TRUE(Form->MonitoringCycleOpen);
    Drain();
    Tick(10);
    // A record is written at the interval after its cycle was read, so the first tick of ten
    // seconds only opened the cycle. This one adds the second record: header, two records, EOF.
    EXPECT_EQ(LogLines().size(), 4);
    Run.StopDataLogging();
}

} // namespace
