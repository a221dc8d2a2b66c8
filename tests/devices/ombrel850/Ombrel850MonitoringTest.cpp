/*
 * Tests a logging cycle from the reads it queues to the stored values and the CSV files written
 * from them. StartMonitoringCycle puts the reads of the chosen groups into the priority queue,
 * replies fill MonitoringValues for the supply and MonitoringGroupValues for each logged user, and
 * the cycle closes when its reads are answered or given up. Received flags per group then decide
 * whether MonitoringRecord hands out values or NaN. The fixture describes the simulated meter,
 * identifies it and chooses the groups before a cycle is run, and the stored slots follow the
 * order of the log columns.
 */
#include "Ombrel850FormFixture.h"

#include "DeviceHost.h"
#include "DeviceLog.h"
#include "FormatSettings.h"
#include "LoggingRun.h"
#include "TestUtil.h"
#include "glbOmbrel850Monitoring.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The main window as far as the per-user logging rows ask it.
class RunningHost : public TDeviceHost {
public:
    // Registers itself as the program's host for as long as it lives, so there can be one at a
    // time. Running is false until a test sets it, which is how a test plays a logging run in
    // progress.
    RunningHost() { Install(this); }
    ~RunningHost() override { Install(nullptr); }
    QMdiArea* DeviceArea() override { return nullptr; }
    bool LoggingRunning() const override { return Running; }
    void UpdateErrorSummary() override { }
    TDeviceTotals DeviceTotals() const override { return {}; }
    bool Running = false;
};

constexpr int UserFlag = 13; // the per-user received flags follow the 13 device groups

class Ombrel850Monitoring : public Ombrel850FormFixture {
protected:
    // A meter of `model` with distinct readings and the given users, identified, with the groups
    // chosen (the per-user flags follow them as the logging dialog keeps them).
    void Open(int model, const std::vector<TOmbrel850Profile::TUser>& users = {},
        const std::vector<TLogItem>& items = { liRealTime, liDemand, liEnergy, liTouEnergy })
    {
        const TOmbrel850Profile::TUser none { "", false, 0 };
        // Just the identity is copied from the model's profile. Settings a test makes on Meter
        // before calling Open, such as DiTypes or Phase3Wiring, therefore stay in force.
        const TOmbrel850Profile identity = TOmbrel850Profile::ForModel(model);
        Meter.Letters = identity.Letters;
        Meter.Digit = identity.Digit;
        Meter.Readings = true;
        // Some tests call Open more than once, so the slots are cleared before the new users go
        // in. Three are prepared here. The number in a user entry is the channel itself from 1 to
        // 18; above that, 18 is taken off to get the multi-phase user, so 20 is user 2.
        Meter.Users = { none, none, none };
        std::size_t k = 0;
        for (const TOmbrel850Profile::TUser& u : users)
            Meter.Users[k++] = u;
        Create(model, 99); // a page without reads: only the cycle's reads go out
        Identify();
        Choose(items);
    }
    void Choose(const std::vector<TLogItem>& items)
    {
        // Starts from no groups, so a second call replaces the choice of the first. The four
        // groups that have per-user files use the same position in LogItems and GroupFileFlags,
        // which lets one index copy the flag across.
        Form->LogItems = {};
        for (TLogItem item : items)
            Form->LogItems[item] = true;
        for (int g : { lgRealTime, lgDemand, lgEnergy, lgTouEnergy })
            Form->GroupFileFlags[g] = Form->LogItems[g];
    }
    // One cycle: opened, every read exchanged until it closes by the record-ready rule.
    QStringList RunCycle()
    {
        // Cleared first, so the returned list holds this cycle's requests, repeats included. A
        // cycle that refuses to start, or is still open after 200 exchanges, fails the calling
        // test.
        Sent.clear();
        EXPECT_TRUE(Form->StartMonitoringCycle());
        EXPECT_TRUE(ExchangeUntil([this] { return !Form->MonitoringCycleOpen; }, 200));
        return Sent;
    }
    // The entry is the position in LogGroupList. The result refers to the form's own list, so it
    // shows later replies too; a copy is needed to keep an earlier state.
    const QList<double>& User(int entry, int group) const
    {
        const TMonitoringValues& v = Form->MonitoringGroupValues[entry];
        return group == liRealTime ? v.RealTime
            : group == liDemand    ? v.Demand
            : group == liEnergy    ? v.Energy
                                   : v.TouEnergy;
    }
    RunningHost Host;
    FormatSettingsOverride Neutral { FormatSettings() };
};

// ---- The cycle's reads ----

struct ReadsCase {
    const char* What;
    int Model;
    bool Users;
    std::vector<TLogItem> Items;
    int Count;
    const char* Last; // the last read queued
};

// Pulse inputs and DI counters share the block at 0x3A00. Pulse input alone needs that one read,
// the counter group adds the read of the input states in front of it, and both together still take
// two. The block length follows the model: 0x20 is 32 registers for 8 inputs, 0x48 is 72 for 18,
// four per input in both cases. Users add reads of their own: on model 0 demand grows from 2 reads
// to 14.
TEST_F(Ombrel850Monitoring, ReadsFollowTheGroupsTheUsersAndTheModel)
{
    const ReadsCase cases[] = {
        { "all six, no users", 0, false, { liRealTime, liDemand, liEnergy, liTouEnergy, liPulseInput, liCounter }, 9,
            "01,03,3A,00,00,20" },
        { "all six with users", 0, true, { liRealTime, liDemand, liEnergy, liTouEnergy, liPulseInput, liCounter }, 29,
            "01,03,3A,00,00,20" },
        { "18-input model", 2, false, { liPulseInput, liCounter }, 2, "01,03,3A,00,00,48" },
        { "pulse input alone", 0, false, { liPulseInput }, 1, "01,03,3A,00,00,20" },
        { "counter alone", 0, false, { liCounter }, 2, "01,03,3A,00,00,20" },
        { "real-time with users", 2, true, { liRealTime }, 5, "01,03,21,D8,00,3C" },
        { "demand with users", 0, true, { liDemand }, 14, "01,03,30,7B,00,36" },
    };
    for (const ReadsCase& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Users)
            Open(c.Model, { { "Shop", true, 1 } }, c.Items);
        else
            Open(c.Model, {}, c.Items);
        EXPECT_EQ(Form->LogGroupList.isEmpty(), !c.Users);
        // The queue has to start empty, otherwise its size could not be compared with the count.
        // MonitoringCommandCount and StartMonitoringCycle must agree, so a read added to one
        // belongs in the other.
        ASSERT_TRUE(Form->PriorityQueue.isEmpty());
        EXPECT_EQ(Form->MonitoringCommandCount(), c.Count);
        EXPECT_TRUE(Form->StartMonitoringCycle());
        EXPECT_EQ(Form->PriorityQueue.size(), c.Count);
        EXPECT_EQ(Form->PriorityQueue.last(), c.Last);
        EXPECT_TRUE(Form->MonitoringCycleOpen);
        if (c.Items.front() == liCounter) {
            EXPECT_EQ(Form->PriorityQueue.first(), "01,02,00,00,00,08");
        }
    }
    // In queue order: the supply's real-time, demand, energy and TOU reads.
    Open(0, {}, { liRealTime, liDemand, liEnergy, liTouEnergy });
    // The seven reads split into one for real-time, two for demand, three for energy and one for
    // TOU. Several tests below rely on this split and on TOU being last.
    Form->StartMonitoringCycle();
    EXPECT_EQ(Form->PriorityQueue, Queued("2000/42 2D00/3F 2D3F/48 2500/38 2B00/3A 2B38/38 2600/28"));
}

TEST_F(Ombrel850Monitoring, NoCycleWithoutAGroupOrForAMeterOfAnotherType)
{
    // Neither of these groups leads to a read on this meter, and a cycle without reads does not
    // open.
    Open(0, {}, { liThd, liHarmonics });
    EXPECT_EQ(Form->MonitoringCommandCount(), 0);
    EXPECT_FALSE(Form->StartMonitoringCycle());
    EXPECT_FALSE(Form->MonitoringCycleOpen);
    EXPECT_TRUE(Form->PriorityQueue.isEmpty());

    Choose({ liRealTime });
    Form->WrongDeviceType = true;
    Form->CycleGroupReceived[0] = true;
    // A command already waiting and a flag from an earlier cycle must survive the refusal, so the
    // device type has to be checked before anything is reset.
    Form->PriorityQueue = { "01,03,08,00,00,0F" };
    EXPECT_FALSE(Form->StartMonitoringCycle());
    EXPECT_EQ(Form->PriorityQueue, QStringList { "01,03,08,00,00,0F" });
    EXPECT_TRUE(Form->CycleGroupReceived[0]) << "nothing is cleared";
    EXPECT_EQ(Form->MonitoringCommandCount(), 1) << "the count does not ask the device type";
}

// ---- The incoming supply and the DI counters ----

TEST_F(Ombrel850Monitoring, SupplyValuesAreStoredAsThePagesShowThem)
{
    Open(0);
    // Values are stored rounded to the decimals of the display: 230.04 becomes 230.0 and 1.23456
    // becomes 1.235. Slots do not simply follow the registers: 0x2012 lies eight floats after
    // 0x2002 and lands in slot 8, but 0x201A, twelve floats after it, lands in slot 15. Energy
    // arrives as signed tenths, so 12 is stored as 1.2.
    Sim.SetFloat(5, 0x2002, 230.04f);
    Sim.SetFloat(5, 0x2012, 1.23456f);
    Sim.SetFloat(5, 0x201A, 12.34567f);
    Sim.SetLong(5, 0x2506, 12);
    Sim.SetLong(5, 0x2B06, static_cast<std::uint32_t>(-10));
    RunCycle();
    // A reference, so the second cycle further down shows in it without being fetched again.
    const TMonitoringValues& v = Form->MonitoringValues;
    EXPECT_DOUBLE_EQ(v.RealTime[0], 230.0);
    EXPECT_DOUBLE_EQ(v.RealTime[8], 1.235);
    EXPECT_DOUBLE_EQ(v.RealTime[15], 12.346) << "power decimals 3";
    EXPECT_DOUBLE_EQ(v.RealTime[28], 50.0);
    EXPECT_DOUBLE_EQ(v.Energy[3], 1.2);
    EXPECT_DOUBLE_EQ(v.Energy[7], -1.0);
    // The 30 demand slots are fifteen values followed by their fifteen predictions, so a
    // prediction sits 15 slots after its value: 6 and 21.
    EXPECT_DOUBLE_EQ(v.Demand[6], 20.0) << "Watt Total at 2D00";
    EXPECT_DOUBLE_EQ(v.Demand[21], 40.0) << "its prediction";
    EXPECT_DOUBLE_EQ(v.Demand[0], 23.0) << "I A at 2D1B";
    EXPECT_DOUBLE_EQ(v.Demand[2], 31.0) << "I C at 2D63, in the second block";
    // TOU slots come in fives, four tariffs and then their total: phase A in 0 to 4, B in 5 to 9,
    // C in 10 to 14 and the sum of the phases' group in 15 to 19.
    EXPECT_DOUBLE_EQ(v.TouEnergy[19], 500.0) << "Ep Total";
    EXPECT_DOUBLE_EQ(v.TouEnergy[15], 500.1) << "Ep Sharp";
    EXPECT_DOUBLE_EQ(v.TouEnergy[4], 500.5) << "Ep_a Total";
    EXPECT_DOUBLE_EQ(v.TouEnergy[0], 500.6) << "Ep_a Sharp";
    EXPECT_DOUBLE_EQ(v.TouEnergy[14], 501.5) << "Ep_c Total";
    for (int g : { lgRealTime, lgDemand, lgEnergy, lgTouEnergy })
        EXPECT_TRUE(Form->CycleGroupReceived[g]) << g;

    // Four decimals once the meter says so.
    Form->PowerDecimals = 4;
    RunCycle();
    EXPECT_DOUBLE_EQ(v.RealTime[15], 12.3457);
}

TEST_F(Ombrel850Monitoring, ACycleClosedByTheTimerKeepsAWaitingIdentification)
{
    Open(0, {}, { liRealTime, liEnergy });
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // One of the four reads is answered here, which leaves the three energy reads in the queue.
    EXPECT_EQ(Exchange(), "05,03,20,00,00,42");
    Form->PriorityQueue.prepend("99,03,F0,00,00,1B"); // the meter is to identify itself again
    // Ending the cycle takes its leftover reads out of the queue and counts them as lost. The
    // identification in front of them belongs to no cycle, so it stays and is not counted.
    Form->EndMonitoringCycle();
    EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,1B" });
    EXPECT_EQ(Form->LostCountLastRecord, 3) << "the three energy reads";
    EXPECT_FALSE(Form->MonitoringCycleOpen);
    EXPECT_TRUE(Form->CycleGroupReceived[lgRealTime]);
    EXPECT_FALSE(Form->CycleGroupReceived[lgEnergy]);
}

TEST_F(Ombrel850Monitoring, AValueThatIsNoNumberIsStoredAsNaNAndTheRestOfTheReplyCounts)
{
    Open(0);
    // The two registers feed slots 1 and 9. NaN and infinity are both stored as NaN, and the
    // neighbouring slot 2 must still be filled from the same reply.
    Sim.SetFloat(5, 0x2004, std::nanf(""));
    Sim.SetFloat(5, 0x2014, INFINITY);
    RunCycle();
    const QList<double>& rt = Form->MonitoringValues.RealTime;
    EXPECT_TRUE(std::isnan(rt[1]));
    EXPECT_TRUE(std::isnan(rt[9]));
    EXPECT_DOUBLE_EQ(rt[2], 230.2);
    EXPECT_TRUE(Form->CycleGroupReceived[lgRealTime]);
    // The log leaves its cells empty.
    const TLogRecord record = MonitoringRecord(*Form);
    EXPECT_TRUE(std::isnan(record.Groups[igRealTime].Values[1]));
}

TEST_F(Ombrel850Monitoring, DemandOrEnergyWithABlockLostIsNotReceived)
{
    Open(0);
    // The fault swallows four requests for this block: the first and its three repeats. With a
    // smaller number a repeat would get through and nothing would be lost. The read then counts
    // once in the lost count, however often it was sent.
    Sim.AddFault({ SimFault::NoReply, 0, 50, 5, 3, 0x2B38, 4 });
    const QStringList sent = RunCycle();
    EXPECT_EQ(sent.count("05,03,2B,38,00,38"), 4) << "sent again three times, then given up";
    EXPECT_FALSE(Form->CycleGroupReceived[lgEnergy]);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.Energy[0], 1000.0) << "the blocks that came are stored";
    EXPECT_TRUE(Form->CycleGroupReceived[lgDemand]);
    EXPECT_EQ(Form->LostCountLastRecord, 1);
}

TEST_F(Ombrel850Monitoring, ALostLastReadStillClosesTheCycle)
{
    Open(0);
    // TOU is the last read in the queue, so no later reply can close the cycle. Giving up on a
    // read has to run the same closing check as an answer does.
    Sim.AddFault({ SimFault::NoReply, 0, 50, 5, 3, 0x2600, 4 });
    RunCycle();
    EXPECT_FALSE(Form->MonitoringCycleOpen);
    EXPECT_FALSE(Form->CycleGroupReceived[lgTouEnergy]);
    EXPECT_TRUE(Form->CycleGroupReceived[lgEnergy]);
    EXPECT_EQ(Form->LostCountLastRecord, 1);
    EXPECT_TRUE(std::isnan(MonitoringRecord(*Form).Groups[igTouEnergy].Values[19])) << "written empty";
}

TEST_F(Ombrel850Monitoring, DiCountersAndPulseInputs)
{
    // Bits 0 and 2 make the first and third inputs pulse counters; the others report a state. It
    // has to be set before Open, which loads the meter from it.
    Meter.DiTypes = 0x0005;
    Open(0, {}, { liPulseInput, liCounter });
    Form->PulseInputSettings.DI_Name[0] = "Gas";
    Form->PulseInputSettings.DI_Name[1] = "Unused"; // a state input: no column
    Form->PulseInputSettings.DI_Name[2] = "Water";
    // Hands the form the simulator's settings registers directly, so the input types are known
    // before the cycle runs.
    Feed(0x080F, Sim.Words(5, SimBank::Holding, 0x080F, 28));
    Form->PulseInputColumns[2].Ratio = "0.5";
    // A marker value: if the cycle wrote to the slot of a state input, the 7 would be gone.
    Form->MonitoringValues.PulseInput[1] = 7;
    // The counter is read as a signed 32-bit number, so 0xFFFFFFFE becomes -2.
    Sim.SetLong(5, 0x3A02, 0xFFFFFFFE); // DI2: the top bit set reads negative
    Sim.SetDiscrete(5, 1, true);
    RunCycle();
    const TMonitoringValues& v = Form->MonitoringValues;
    EXPECT_DOUBLE_EQ(v.DiCounters[0], 100);
    EXPECT_DOUBLE_EQ(v.DiCounters[1], -2);
    EXPECT_DOUBLE_EQ(v.DiCounters[7], 800);
    EXPECT_DOUBLE_EQ(v.DiCounters[8], 0) << "DI 9-18 of an 8-input model keep zero";
    EXPECT_TRUE(v.DiStates[1]);
    EXPECT_DOUBLE_EQ(v.PulseInput[0], 100);
    EXPECT_DOUBLE_EQ(v.PulseInput[1], 7) << "a state input keeps its value";
    // The third counter holds 300, and 300 * 0.5 = 150. The first has no ratio set here and keeps
    // its 100.
    EXPECT_DOUBLE_EQ(v.PulseInput[2], 150) << "counter x ratio";
    EXPECT_TRUE(Form->CycleGroupReceived[lgCounter]);
    EXPECT_TRUE(Form->CycleGroupReceived[lgPulseInput]);

    // Pulse input alone: no counters, no states, "Counter" not received.
    Choose({ liPulseInput });
    // The counter changes after the first cycle. The pulse slot follows to 555, while the DI
    // counter slot keeps the 100 from before, because that group is no longer chosen.
    Sim.SetLong(5, 0x3A00, 555);
    RunCycle();
    EXPECT_DOUBLE_EQ(v.PulseInput[0], 555);
    EXPECT_DOUBLE_EQ(v.DiCounters[0], 100);
    EXPECT_TRUE(Form->CycleGroupReceived[lgPulseInput]);
    EXPECT_FALSE(Form->CycleGroupReceived[lgCounter]);
}

TEST_F(Ombrel850Monitoring, AShortCounterReplyOnAnEighteenInputModelFillsWhatItHolds)
{
    Open(2, {}, { liCounter });
    Form->StartMonitoringCycle();
    Form->MonitoringValues.DiCounters[16] = 17;
    // Eighteen counters at two registers each would need 36 words; 32 hold sixteen. The marker in
    // slot 16 shows that the reply's length, and not the model's input count, limits what is
    // written.
    QVector<std::uint16_t> words(32, 0);
    for (int i = 0; i < 16; ++i)
        words[2 * i + 1] = static_cast<std::uint16_t>(i + 1);
    // Given to the form without passing through the simulator, which would answer with the full
    // block.
    Feed(0x3A00, words);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.DiCounters[15], 16);
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.DiCounters[16], 17) << "nothing past the reply";
    EXPECT_DOUBLE_EQ(Form->MonitoringValues.DiCounters[17], 0);
}

// ---- Users ----

TEST_F(Ombrel850Monitoring, ThreePhaseUserOnAnEighteenInputModel)
{
    Open(2, { { "Office", true, 20 } }); // user 2, "3LN"
    ASSERT_EQ(Form->LogGroupList, QStringList { "Office (CH302)" });
    RunCycle();
    const QList<double>& rt = User(0, liRealTime);
    // The simulated channel n reads n + 0.5 for its current and n for its active power, so the
    // numbers show which channels were used. Slots 8 to 10 hold the currents and 11 their mean;
    // after that come three phases and a total for each quantity.
    EXPECT_EQ(rt.mid(8, 3), QList<double>({ 4.5, 5.5, 6.5 })) << "channels 4-6";
    EXPECT_EQ(rt.mid(12, 3), QList<double>({ 4, 5, 6 }));
    EXPECT_EQ(rt.mid(16, 3), QList<double>({ 0.4, 0.5, 0.6 }));
    EXPECT_EQ(rt.mid(20, 3), QList<double>({ 4.25, 5.25, 6.25 }));
    EXPECT_EQ(rt.mid(24, 3), QList<double>({ 0.9, 0.9, 0.9 }));
    // The totals are the meter's own and are not added up from the phases: channels 4 to 6 would
    // give 4 + 5 + 6 = 15, not 1002.
    EXPECT_DOUBLE_EQ(rt[15], 1002) << "the user block's totals";
    EXPECT_DOUBLE_EQ(rt[19], 102);
    EXPECT_DOUBLE_EQ(rt[23], 1102);
    EXPECT_DOUBLE_EQ(rt[27], 0.8);
    EXPECT_DOUBLE_EQ(rt[11], 5.5) << "the mean of its currents";
    EXPECT_EQ(rt.mid(0, 8), Form->MonitoringValues.RealTime.mid(0, 8)) << "the supply's voltages";
    EXPECT_DOUBLE_EQ(rt[28], 50.0);

    const QList<double>& dm = User(0, liDemand);
    EXPECT_DOUBLE_EQ(dm[0], 40.0);
    EXPECT_DOUBLE_EQ(dm[15], 41.0);
    EXPECT_DOUBLE_EQ(dm[2], 60.0);
    EXPECT_DOUBLE_EQ(dm[5], 60.1);
    EXPECT_DOUBLE_EQ(dm[13], 60.3);
    EXPECT_DOUBLE_EQ(dm[6], 520) << "user 2's total";
    EXPECT_DOUBLE_EQ(dm[21], 620);
    EXPECT_DOUBLE_EQ(dm[29], 622);
    const QList<double>& en = User(0, liEnergy);
    // Energy slots come in fours, three phases and the total, once for each of the three kinds of
    // energy.
    EXPECT_EQ(en, QList<double>({ 400, 500, 600, 9000.2, 400.1, 500.1, 600.1, 9100.2, 400.2, 500.2, 600.2, 9200.2 }));
    const QList<double>& tou = User(0, liTouEnergy);
    EXPECT_EQ(tou.mid(0, 5), QList<double>({ 401, 402, 403, 404, 400 })) << "phase A: tariffs, then its total";
    EXPECT_EQ(tou.mid(10, 5), QList<double>({ 601, 602, 603, 604, 600 }));
    EXPECT_EQ(tou.mid(15, 5), QList<double>({ 2000.1, 2000.2, 2000.3, 2000.4, 2000 }));
    for (int g : { lgRealTime, lgDemand, lgEnergy, lgTouEnergy })
        EXPECT_TRUE(Form->CycleGroupReceived[UserFlag + g]) << g;
}

TEST_F(Ombrel850Monitoring, ThreePhaseUserOnAnEightInputModelTakesItsPhasesAcrossTheReads)
{
    Open(0, { { "Lift", true, 23 } }); // user 5
    ASSERT_EQ(Form->LogGroupList, QStringList { "Lift (CH305)" });
    Form->StartMonitoringCycle();
    QMap<QString, QList<double>> after;
    // The user's demand is copied after every exchange, keyed by the start address in the request,
    // which shows the read that filled a slot. An empty request means nothing more was sent, and
    // the break then keeps the loop from running forever.
    while (Form->MonitoringCycleOpen) {
        const QString read = Exchange();
        after[read.mid(6, 5)] = User(0, liDemand);
        if (read.isEmpty())
            break;
    }
    EXPECT_DOUBLE_EQ(after["2E,EF"][0], 110.0) << "phase A from channel 11";
    EXPECT_DOUBLE_EQ(after["2E,EF"][1], 0.0);
    EXPECT_DOUBLE_EQ(after["2F,37"][1], 140.0) << "phase B from channel 14";
    EXPECT_DOUBLE_EQ(after["2F,C7"][2], 170.0) << "phase C from channel 17";
    // All three phases are known by now, but the total stays 0 until the read at 0x307B, because
    // it is not computed from them.
    EXPECT_DOUBLE_EQ(after["30,45"][6], 0.0);
    EXPECT_DOUBLE_EQ(after["30,7B"][6], 550.0) << "totals from the users 5-6 block";
    EXPECT_EQ(User(0, liRealTime).mid(8, 3), QList<double>({ 11.5, 14.5, 17.5 }));
}

TEST_F(Ombrel850Monitoring, TwoPhaseUserAveragesTwoCurrents)
{
    // Needed before Open, since the wiring decides how the user is named: the same number 20 gives
    // CH202 here and CH302 otherwise. The third channel is still stored, but the mean leaves it
    // out.
    Meter.Phase3Wiring = 2;
    Open(2, { { "Pump", true, 20 } });
    ASSERT_EQ(Form->LogGroupList, QStringList { "Pump (CH202)" });
    RunCycle();
    EXPECT_DOUBLE_EQ(User(0, liRealTime)[10], 6.5) << "phase C stored";
    EXPECT_DOUBLE_EQ(User(0, liRealTime)[11], 5.0) << "(4.5 + 5.5) / 2";
}

TEST_F(Ombrel850Monitoring, SingleChannelUserFillsTheTotalSlots)
{
    Open(2, { { "Cafe", true, 13 } });
    ASSERT_EQ(Form->LogGroupList, QStringList { "Cafe (CH113)" });
    RunCycle();
    const QList<double>& rt = User(0, liRealTime);
    EXPECT_DOUBLE_EQ(rt[8], 13.5);
    EXPECT_DOUBLE_EQ(rt[11], 13.5) << "its own current";
    // A single channel writes its power to the total slot 15 and leaves the phase slot 12 at 0.
    // Its current goes to both places, slot 8 and the mean in slot 11.
    EXPECT_DOUBLE_EQ(rt[15], 13);
    EXPECT_DOUBLE_EQ(rt[19], 1.3);
    EXPECT_DOUBLE_EQ(rt[23], 13.25);
    EXPECT_DOUBLE_EQ(rt[27], 0.9);
    EXPECT_DOUBLE_EQ(rt[9], 0) << "unfilled slots stay";
    EXPECT_DOUBLE_EQ(rt[12], 0);
    const QList<double>& dm = User(0, liDemand);
    // The same rule for demand: current in slot 0, the three powers in the total slots 6, 10 and
    // 14, and the predictions 15 slots further on.
    EXPECT_EQ((QList<double> { dm[0], dm[6], dm[10], dm[14], dm[15], dm[21] }),
        QList<double>({ 130, 130.1, 130.2, 130.3, 131, 131.1 }));
    EXPECT_DOUBLE_EQ(dm[1], 0);
    const QList<double>& en = User(0, liEnergy);
    EXPECT_EQ((QList<double> { en[3], en[7], en[11], en[0] }), QList<double>({ 1300, 1300.1, 1300.2, 0 }));
    EXPECT_EQ(User(0, liTouEnergy).mid(15, 5), QList<double>({ 1301, 1302, 1303, 1304, 1300 }));
    EXPECT_DOUBLE_EQ(User(0, liTouEnergy)[0], 0);
}

TEST_F(Ombrel850Monitoring, OneLostDemandReadLeavesEveryUsersDemandNotReceived)
{
    Open(2, { { "Cafe", true, 13 }, { "Shop", true, 1 } });
    // The users share one received flag per group. A single lost user demand read therefore
    // withholds that group for both users, even where the values did arrive.
    Sim.AddFault({ SimFault::NoReply, 0, 50, 5, 3, 0x2F37, 4 });
    RunCycle();
    EXPECT_FALSE(Form->CycleGroupReceived[UserFlag + lgDemand]);
    EXPECT_TRUE(Form->CycleGroupReceived[lgDemand]) << "the supply's demand came";
    EXPECT_TRUE(Form->CycleGroupReceived[UserFlag + lgRealTime]);
    EXPECT_DOUBLE_EQ(User(1, liDemand)[0], 10.0) << "the other user's values are stored";
}

TEST_F(Ombrel850Monitoring, UsersAddedWhileLoggingRunsWaitForTheNextRun)
{
    Open(0, { { "Shop", true, 1 } });
    Host.Running = true;
    Sim.SetText(5, 0x0843, "Bar", 3);
    Sim.SetHolding(5, 0x0846, 0x0102);
    Feed(0x083F, Sim.Words(5, SimBank::Holding, 0x083F, 74));
    // The user list follows the meter at once, while the logged groups and their value lists keep
    // the size they had when logging started. Entry numbers would otherwise stop matching the
    // files of the running log.
    EXPECT_EQ(Form->UserList.size(), 2);
    EXPECT_EQ(Form->LogGroupList, QStringList { "Shop (CH101)" });
    RunCycle();
    EXPECT_DOUBLE_EQ(User(0, liRealTime)[8], 1.5);
    EXPECT_EQ(Form->MonitoringGroupValues.size(), 1);
}

TEST_F(Ombrel850Monitoring, WithoutUsersNoPerUserFlag)
{
    Open(0);
    RunCycle();
    for (int g : { lgRealTime, lgDemand, lgEnergy, lgTouEnergy })
        EXPECT_FALSE(Form->CycleGroupReceived[UserFlag + g]);
}

TEST(Ombrel850UserEntries, KindAndNumberFromTheEntrysEnd)
{
    int kind = 0;
    int number = 0;
    // The channel is read from the last bracket, so a name with brackets of its own does no harm.
    // Channels beyond 118 and users beyond 6 are refused, as is an entry without the suffix.
    EXPECT_TRUE(Ombrel850::UserOfEntry("A(1) (CH305)", kind, number));
    EXPECT_EQ(kind, 3);
    EXPECT_EQ(number, 5);
    EXPECT_FALSE(Ombrel850::UserOfEntry("Shop (CH119)", kind, number));
    EXPECT_FALSE(Ombrel850::UserOfEntry("Shop (CH207)", kind, number));
    EXPECT_FALSE(Ombrel850::UserOfEntry("Shop", kind, number));
    // On model indexes 0 and 1 the phases of a user lie three channels apart within blocks of
    // nine: user 2 has 2, 5 and 8, and user 4 opens the second block with 10, 13 and 16. On model
    // index 2 they are adjacent, so user 6 has 16 to 18.
    EXPECT_EQ(Ombrel850::UserPhaseChannels(2, 0), (std::array<int, 3> { 2, 5, 8 }));
    EXPECT_EQ(Ombrel850::UserPhaseChannels(4, 1), (std::array<int, 3> { 10, 13, 16 }));
    EXPECT_EQ(Ombrel850::UserPhaseChannels(6, 2), (std::array<int, 3> { 16, 17, 18 }));
}

// ---- Log files ----

TEST_F(Ombrel850Monitoring, CsvFilesOfTheDeviceAndEachUser)
{
    // The slash stays in the logged group's name but is dropped from the file name, so the files
    // below are looked up as "Offi".
    Open(2, { { "Cafe", true, 13 }, { "Of/fi", true, 20 } });
    ASSERT_EQ(Form->LogGroupList, QStringList({ "Cafe (CH113)", "Of/fi (CH302)" }));
    // Set after Open and before the files are opened, because the log takes its settings from the
    // form at that point.
    Form->LogItems[liCounter] = true;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Form->LogFilePath = dir.path();
    Form->LogFileName = "Mains";
    Form->LogFileFormat = lfCsv;
    TLogOptions options;
    options.TemplateFolder = ShippedTemplateFolder();
    TDeviceLog log;
    QString error;
    ASSERT_TRUE(log.OpenLogFiles(DeviceLogSettings(*Form), options, true, error)) << error.toStdString();
    for (int round = 0; round < 2; ++round) {
        // The second round loses a TOU channel read.
        if (round == 1)
            Sim.AddFault({ SimFault::NoReply, 0, 50, 5, 3, 0x2664, 4 });
        RunCycle();
        // The test does the bookkeeping around each record itself: it moves the index on and marks
        // the new record as not yet written before asking for the write.
        log.RecordIndex += 1;
        log.RecordWritten = false;
        EXPECT_EQ(log.WriteLogRecord(log.RecordIndex, MonitoringRecord(*Form)), TRecordOutcome::Written);
        Time.Advance(60000);
    }
    EXPECT_EQ(Form->LostCountLastRecord, 1);
    ASSERT_TRUE(log.CloseLogFiles());

    const auto rows = [&](const QString& part) {
        QFile file(dir.filePath("Mains.20240309." + part + ".csv"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        // Row 0 is the header and the records follow. Skipping empty parts drops the piece behind
        // the last line break.
        return QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
    };
    const QStringList device = rows("Real-Time");
    ASSERT_GE(device.size(), 3);
    EXPECT_TRUE(device[0].startsWith("Time,Volts AN (V),"));
    // The time plus 29 values. Slot i therefore stands in column i + 1: frequency, slot 28, is
    // column 29.
    EXPECT_EQ(device[1].split(',').size(), 30);
    EXPECT_EQ(device[1].split(',')[1], "230");
    EXPECT_EQ(device[1].split(',')[29], "50");
    const QStringList counter = rows("Counter");
    ASSERT_GE(counter.size(), 2);
    EXPECT_EQ(counter[1].split(',').mid(1, 3), QStringList({ "100", "OFF", "300" })) << "counts, or a state";

    const QStringList cafe = rows("Cafe (CH113).Real-Time");
    ASSERT_GE(cafe.size(), 3);
    EXPECT_EQ(cafe[1].split(',')[9], "13.5");
    const QStringList office = rows("Offi (CH302).Energy(TOU)");
    ASSERT_GE(office.size(), 3);
    ASSERT_EQ(office[2].split(',').size(), 21) << office[2].toStdString();
    EXPECT_EQ(office[1].split(',')[1], "401");
    EXPECT_EQ(office[2].split(',').size(), 21);
    // One lost TOU read empties the user's whole TOU row, although the row itself is still written
    // with its 21 fields. The energy file of the same record is not affected.
    EXPECT_EQ(office[2].split(',').mid(1), QStringList(20, "")) << "the lost read leaves the row empty";
    EXPECT_EQ(rows("Offi (CH302).Energy")[2].split(',')[1], "400");
    EXPECT_FALSE(QFile::exists(dir.filePath("Mains.20240309.Cafe (CH113).Counter.csv"))) << "no per-user DI files";
}

} // namespace
