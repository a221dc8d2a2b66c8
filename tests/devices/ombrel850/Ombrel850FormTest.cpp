/*
 * Drives a device form against a simulated meter and checks what it queues, sends, decodes and
 * tells its window. The tests set the meter profile and the connection first, then call Create
 * with a model index and mostly a page, because both decide which requests follow. Exchange runs
 * one turn and returns the request sent, or an empty string when nothing went out; Drain runs the
 * queued requests through, and Feed hands a register block to the form without a request. Expected
 * requests are written out in full or in the short notation that Queued expands.
 */
#include "Ombrel850FormFixture.h"

#include "DeviceHost.h"
#include "glbOmbrel850Writes.h"

#include <gtest/gtest.h>

namespace {

class Ombrel850Form : public Ombrel850FormFixture {
protected:
    // The starts of `count` requests in turn ("2000"; "0000" for a coil or input read).
    QStringList Cycle(int count)
    {
        // Characters 6 to 10 of a request are the two start bytes, so "05,03,20,00,..." gives
        // "20,00" and then "2000". A turn that sends nothing adds an empty string.
        QStringList starts;
        for (int k = 0; k < count; ++k)
            starts += Exchange().mid(6, 5).remove(',');
        return starts;
    }
};

// The main window as far as the per-user logging rows ask it.
class LoggingHost : public TDeviceHost {
public:
    // The host registers itself for its own lifetime. The destructor must take it out again,
    // because it is a local of one test while the fixture's form outlives it.
    LoggingHost() { Install(this); }
    ~LoggingHost() override { Install(nullptr); }
    QMdiArea* DeviceArea() override { return nullptr; }
    bool LoggingRunning() const override { return Running; }
    void UpdateErrorSummary() override { }
    TDeviceTotals DeviceTotals() const override { return {}; }
    bool Running = false;
};

TEST_F(Ombrel850Form, NewFormDefaults)
{
    // Built without a connection or address, the form has only the family name to show as its
    // caption.
    TFormOmbrel850Form bare(nullptr, 0, {});
    EXPECT_EQ(bare.Caption(), "(Ombrel 850 Series)");
    Create(2);
    EXPECT_EQ(Form->MonitoringTemplateName, "Mon_Ombrel850");
    EXPECT_EQ(Form->SelectedUserIndex, -1);
    EXPECT_EQ(Form->MonitoringValues.RealTime.size(), 29);
    EXPECT_EQ(Form->MonitoringValues.Demand.size(), 30);
    EXPECT_EQ(Form->MonitoringValues.Energy.size(), 12);
    EXPECT_EQ(Form->MonitoringValues.TouEnergy.size(), 20);
    EXPECT_EQ(Form->MonitoringValues.DiCounterFlags, QList<bool>(18, true));
    ASSERT_EQ(Form->PulseInputColumns.size(), 18);
    EXPECT_EQ(Form->PulseInputColumns[17].Ratio, "1");
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings.DI_Ratio[17], 1.0);
    EXPECT_TRUE(Form->UserList.isEmpty());
    EXPECT_TRUE(Form->AcceptsRegistersFrom254());
}

// One meter identity and the result expected from it. CreatedAs is the model index the form starts
// with, which the identification may replace.
struct IdentCase {
    const char* Letters;
    char Digit;
    const char* Firmware;
    int CreatedAs;
    int Model; // -1: unrecognised
    bool Variant;
};

TEST_F(Ombrel850Form, IdentificationTakesTheModelAndQueuesTheFirstReads)
{
    // For "HC" with digit 1 the firmware decides: 2.10 and 2.20 stay model 0, while 2.05, 2.07 and
    // 2.45 run as model 1 with the variant flag, and 1.90 is unknown. The starting model has no
    // influence, as 2.10 created as 1 still ends as 0. "A.01" shows that a firmware text need not
    // be a number.
    const IdentCase cases[] = {
        { "HC", '1', "2.20", 0, 0, false },
        { "HC", '1', "2.07", 0, 1, true },
        { "HC", '1', "2.45", 2, 1, true },
        { "HC", '1', "2.05", 0, 1, true },
        { "HC", '1', "2.10", 1, 0, false },
        { "HC", '1', "1.90", 0, -1, false },
        { "HC", '2', "2.00", 1, -1, false },
        { "HC", '2', "2.01", 0, 1, false },
        { "HS", '1', "1.00", 3, 2, false },
        { "HS", '1', "A.01", 1, 2, false },
        { "HS", '2', "2.60", 2, -1, false },
        { "HX", '1', "2.60", 2, -1, false },
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(std::string(c.Letters) + c.Digit + " " + c.Firmware);
        Meter = TOmbrel850Profile {};
        Meter.Letters = c.Letters;
        Meter.Digit = QLatin1Char(c.Digit);
        Meter.Firmware = c.Firmware;
        Create(c.CreatedAs, 5); // the SOE page: no page reads
        // Only changes caused by the identification below may be counted.
        ModelChanges.clear();
        // The prompt opens inside the exchange, so its answer has to be waiting beforehand.
        if (c.Model < 0)
            Asked->Answer(PromptAnswer::Ok);
        ASSERT_TRUE(Form->QueueIdentifyAndPageReads());
        // 0x1B is 27 registers, the whole identification block.
        EXPECT_EQ(Exchange(), "05,03,F0,00,00,1B");
        EXPECT_EQ(Form->DetectedModelIndex, c.Model);
        EXPECT_EQ(Form->FirmwareVersion, c.Firmware);
        EXPECT_EQ(Form->Ombrel851Variant, c.Variant);
        EXPECT_EQ(ModelChanges, QList<int> { c.Model }) << "the first identification always rebuilds the window";
        // An unknown meter leaves the model index as created and queues only the identification
        // again. A known one queues the first block reads, with 08B9/38 added from model 2 up.
        if (c.Model < 0) {
            EXPECT_TRUE(Form->WrongDeviceType);
            EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,1B" });
            EXPECT_EQ(Form->ModelIndex, c.CreatedAs);
        } else {
            EXPECT_FALSE(Form->WrongDeviceType);
            EXPECT_EQ(Form->ModelIndex, c.Model);
            EXPECT_EQ(Form->PriorityQueue,
                Queued(c.Model >= 2 ? "0800/0F 083F/4A 0831/06 080F/1C 08B9/38" : "0800/0F 083F/4A 0831/06 080F/1C"));
        }
    }
}

TEST_F(Ombrel850Form, UnknownMeterIsToldOnceAndAskedAgain)
{
    // The control character is left out of the prompt, so these letters with digit 2 are shown as
    // 'Z-2'.
    Meter.Letters = "\x01Z";
    Create(1);
    Form->QueueIdentifyAndPageReads();
    Asked->Answer(PromptAnswer::Ok);
    Exchange();
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, "Unknown device type 'Z-2'");
    EXPECT_EQ(Asked->Asked()[0].Caption, "Feeder (COM1,5)");
    EXPECT_EQ(Asked->Asked()[0].Icon, PromptIcon::Error);
    EXPECT_FALSE(Form->DeviceWindow) << "no window while the type is wrong";
    Exchange();
    EXPECT_EQ(Asked->Asked().size(), 1) << "once per unrecognised period";
    EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,1B" });

    // The same identification again changes nothing; a changed firmware asks for a new window.
    Meter = TOmbrel850Profile {};
    // From here the simulator answers as a known meter, so the identification still in the
    // priority queue succeeds on the next exchange.
    LoadMeter();
    Exchange();
    EXPECT_FALSE(Form->WrongDeviceType);
    ModelChanges.clear();
    // Cleared by hand, so that the flag can only be set again by the blocks fed below.
    Form->ModelChangePending = false;
    Feed(0xF000, Sim.Words(5, SimBank::Holding, 0xF000, 27));
    EXPECT_FALSE(Form->ModelChangePending);
    // The firmware text starts at the fifth register of the identification block, and "2.61" fills
    // two registers with two characters each.
    Sim.SetText(5, 0xF004, "2.61", 2);
    Feed(0xF000, Sim.Words(5, SimBank::Holding, 0xF000, 27));
    EXPECT_EQ(ModelChanges, QList<int> { 1 });
}

TEST_F(Ombrel850Form, AReplyOfAnotherCountIsNotDecodedButShown)
{
    Create(1, 5);
    // One register short of the 27 that make an identification, so no text is decoded and no
    // follow-up read is queued.
    Feed(0xF000, Sim.Words(5, SimBank::Holding, 0xF000, 26));
    EXPECT_TRUE(Form->IdentificationText.isEmpty());
    EXPECT_TRUE(Form->PriorityQueue.isEmpty());
    // The block at 0831 is read with six registers; seven must leave the decimals alone, yet the
    // window still receives the start and the count.
    Feed(0x0831, { 5, 0, 5, 4, 0, 0, 0 });
    EXPECT_EQ(Form->PowerDecimals, 0);
    ASSERT_EQ(Window()->Registers.size(), 2);
    EXPECT_EQ(Window()->Registers[1], (std::pair<std::uint16_t, int> { 0x0831, 7 }));
    // A later block without its decoder yet is still shown.
    Feed(0x2000, QList<std::uint16_t>(66, 0));
    EXPECT_EQ(Window()->Registers.size(), 3);
}

// One page with the reads it should queue, in the notation of Queued. An empty Reads means that
// the page queues nothing.
struct PageCase {
    int Page;
    int Model;
    const char* Firmware;
    bool Network;
    const char* Reads;
};

TEST_F(Ombrel850Form, PageReadsFollowModelFirmwareAndConnection)
{
    // Neighbouring rows show the firmware limits. On page 10, 08AF is missing at 2.05 and present
    // at 2.10, and 083A joins at 2.60, while model 2 has both at 1.00. On page 14 a network
    // connection adds the read at address 254, given in full because it does not go to the
    // device's own address.
    const PageCase cases[] = {
        { 2, 0, "2.20", false, "083F/4A" },
        { 9, 0, "2.20", false, "F000/1B F040/10" },
        { 9, 2, "1.10", false, "F000/1B F040/10 F125/01 7000/0F 700F/0F" },
        { 10, 0, "2.05", false, "0800/0F 0831/06 0887/01" },
        { 10, 1, "2.10", false, "0800/0F 0831/06 0887/01 08AF/01" },
        { 10, 0, "2.60", false, "0800/0F 0831/06 0887/01 08AF/01 083A/01" },
        { 10, 2, "1.00", false, "0800/0F 08B1/08 0831/06 0887/01 08AF/01 083A/01" },
        { 11, 2, "1.00", false, "083F/4A 0889/12" },
        { 11, 3, "1.10", false, "083F/4A 0889/12 080D/01" },
        { 11, 1, "2.60", false, "083F/4A 0889/12" },
        { 14, 0, "2.50", false, "0102/0D" },
        { 14, 0, "2.60", true, "0102/0D fe,03,f0,60,00,03 02B0/02" },
        { 14, 2, "1.00", true, "0102/0D fe,03,f0,60,00,03 0110/04" },
        { 15, 2, "1.00", false, "0200/0F" },
        { 15, 1, "2.10", false, "0200/0F 020F/07 0216/4B 0261/3F" },
        { 15, 0, "2.20", false, "0200/0F 020F/07 0216/4B 0261/49" },
        { 6, 1, "2.60", false, "" },
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.Page << " model " << c.Model << " " << c.Firmware);
        Connection.Network = c.Network;
        Create(c.Model, c.Page);
        // No identification runs here, so the firmware that selects the reads is set directly. It
        // has to follow Create, which makes the form.
        Form->FirmwareVersion = c.Firmware;
        ASSERT_TRUE(Form->QueuePageReads());
        EXPECT_EQ(Form->CommandQueue, Queued(c.Reads));
    }
    // With the connection stopped the call returns false and queues nothing, unlike page 6 above,
    // which returns true with an empty queue.
    Connection.Running = false;
    Create(0, 2);
    EXPECT_FALSE(Form->QueuePageReads());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(Ombrel850Form, CyclicSequencesRepeat)
{
    Create(0, 2);
    Form->FirmwareVersion = "2.20";
    // Eleven reads make one round, so the twelfth turn must be the first start again. Model 1
    // below has two more, 2B38 and 2B00, and wraps on the fourteenth.
    EXPECT_EQ(Cycle(12), QString("2500 2600 2628 2664 26A0 26DC 2900 2928 2964 29A0 29DC 2500").split(' '))
        << "model index 0 has no user energies";
    Create(1, 2);
    Form->FirmwareVersion = "2.60";
    EXPECT_EQ(Cycle(14), QString("2500 2600 2628 2664 26A0 26DC 2900 2928 2964 29A0 29DC 2B38 2B00 2500").split(' '));
    Create(0, 9);
    Form->FirmwareVersion = "2.01";
    // Below 2.10 the third turn reads 1054 where 2.10 reads 08B0. Model 2 also reads 08F1 in the
    // fourth turn.
    EXPECT_EQ(Cycle(5), QString("1054 1050 1054 1054 1054").split(' '));
    Create(0, 9);
    Form->FirmwareVersion = "2.10";
    EXPECT_EQ(Cycle(5), QString("1054 1050 08B0 1054 1054").split(' '));
    Create(2, 9);
    Form->FirmwareVersion = "1.00";
    EXPECT_EQ(Cycle(4), QString("1054 1050 08B0 08F1").split(' '));
    Create(2, 1);
    // Coil and input reads both start at 0, so the starts cannot tell them apart. The next check
    // compares the full requests: function 01 for 2 coils, then function 02 for 0x12, that is 18,
    // inputs.
    EXPECT_EQ(Cycle(4), QStringList({ "0000", "0000", "3A00", "0000" }));
    EXPECT_EQ(Sent.mid(Sent.size() - 4, 2), QStringList({ "05,01,00,00,00,02", "05,02,00,00,00,12" }));
    Create(0, 12);
    EXPECT_TRUE(Exchange().isEmpty()) << "settings pages have no cyclic reads";
}

TEST_F(Ombrel850Form, ClockWriteTakesOneTurnAndThePageGoesOn)
{
    Create(1, 0);
    EXPECT_EQ(Cycle(2), QStringList({ "2000", "2100" }));
    // The write carries seven registers in 14 bytes: the year counted from 2000 (24 is 0x18),
    // month, day, hour, minute, second and weekday, with Saturday as 6.
    Form->ClockSyncPending = true;
    // Saturday 2024-03-09 13:45:07.
    EXPECT_EQ(Exchange(), "05,10,10,54,00,07,0E,00,18,00,03,00,09,00,0D,00,2D,00,07,00,06");
    EXPECT_FALSE(Form->ClockSyncPending);
    // The page goes on with its third start after 2000 and 2100, so the clock write has not used
    // up a place in the sequence.
    EXPECT_EQ(Cycle(1), QStringList { "2148" });
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x1054, 7), QVector<std::uint16_t>({ 24, 3, 9, 13, 45, 7, 6 }));

    // Without a device window only a pending clock write goes out.
    Form->FreeDeviceWindow();
    EXPECT_TRUE(Exchange().isEmpty());
    Form->ClockSyncPending = true;
    EXPECT_TRUE(Exchange().startsWith("05,10,10,54"));
}

TEST_F(Ombrel850Form, LogPagesReadTheirTwentyRecordsOverAndOver)
{
    Create(1, 6);
    // The first turn sends nothing and only fills the queue with 20 pairs of requests, hence 40.
    EXPECT_TRUE(Exchange().isEmpty());
    ASSERT_EQ(Form->CommandQueue.size(), 40);
    // Each pair writes a record number to 370B and then reads that record's 12 registers from
    // 3700. Pair 20 begins at index 38 with number 0x14. The leading 01 is a placeholder that
    // becomes the device's address on sending.
    EXPECT_EQ(Form->CommandQueue[0], "01,10,37,0B,00,01,02,00,01");
    EXPECT_EQ(Form->CommandQueue[1], "01,03,37,00,00,0C");
    EXPECT_EQ(Form->CommandQueue[38], "01,10,37,0B,00,01,02,00,14");
    Drain();
    EXPECT_TRUE(Exchange().isEmpty());
    EXPECT_EQ(Form->CommandQueue.size(), 40) << "the next round";
    Create(0, 5);
    Exchange();
    EXPECT_EQ(Form->CommandQueue.mid(0, 2), QStringList({ "01,10,39,0A,00,01,02,00,01", "01,03,39,00,00,0B" }));

    // The page is left: its records are asked no more, while what the user queued still goes.
    for (int k = 0; k < 3; ++k)
        Exchange();
    // The three turns sent both requests of record 1 and the record number of record 2. The next
    // turn is therefore the read of record 2, and its failure puts a record request back in the
    // queue.
    Form->QueueRequests({ "01,03,08,0D,00,01" });
    Sim.FailNext(SimFault::NoReply, 1);
    EXPECT_EQ(Exchange(), "05,03,39,00,00,0B") << "a record read that fails goes back to the queue";
    // Changing the page must drop the returned read and the remaining pairs, and leave only the
    // user's request.
    Window()->Page = 0;
    EXPECT_EQ(Exchange(), "05,03,08,0D,00,01");
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << Form->CommandQueue.join(' ').toStdString();
    // Left for no page at all (the window minimised) the same.
    Window()->Page = 6;
    Exchange();
    ASSERT_EQ(Form->CommandQueue.size(), 40);
    // Without a window there is no current page, so the 40 record requests just queued are
    // discarded unsent.
    Form->FreeDeviceWindow();
    EXPECT_TRUE(Exchange().isEmpty());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(Ombrel850Form, GeneralWriteMovesTheDeviceWhenTheMeterAcknowledges)
{
    Create(1, 10);
    Identify();
    EXPECT_EQ(Form->GeneralSettings.Address, "5");
    Form->GeneralSettings.Address = "9";
    // Taken before the write, so the difference measured below includes the pause that follows the
    // acknowledgement.
    const std::uint64_t before = Time.TickCount();
    Form->WriteGeneralSettings();
    // The new address only waits here. The write still has to go to 5, and DeviceAddress changes
    // once the meter has acknowledged it.
    EXPECT_EQ(Form->PendingDeviceAddress, 9);
    // The five registers from 0800 hold the new address 9, two zeros and both baud rates; 0x2580
    // is 9600.
    EXPECT_EQ(Exchange(), "05,10,08,00,00,05,0A,00,09,00,00,00,00,25,80,25,80");
    EXPECT_EQ(Form->DeviceAddress, 9);
    EXPECT_EQ(Time.TickCount() - before, 2000u) << "the meter's pause";
    EXPECT_EQ(Form->Caption(), "Feeder (COM1,9)");
    EXPECT_TRUE(Exchange().startsWith("09,10,08,05")) << "the next request goes to the new address";
    Drain();
    EXPECT_TRUE(Sim.HasUnit(9));
    EXPECT_FALSE(Sim.HasUnit(5));
    EXPECT_EQ(Form->GeneralSettings.Address, "9");
    EXPECT_EQ(Form->ErrorCount, 0);

    // An acknowledgement that no General write asked for keeps the address.
    Form->PendingDeviceAddress = 0;
    // Start and count match a real General write, so only the cleared pending address keeps the
    // device at 9.
    Form->DeliverWriteAck(0x0800, 5);
    Form->ReplyFinished();
    EXPECT_EQ(Form->DeviceAddress, 9);
}

TEST_F(Ombrel850Form, GeneralFieldsDecodeAndWriteBack)
{
    Meter = TOmbrel850Profile::ForModel(2, "1.10");
    // A register holds at most 65535, so 115200 is kept as a tenth, 11520 or 0x2D00.
    Meter.Baudrate = 11520;
    Meter.Password = 7;
    Connection.Network = true;
    Create(2, 10);
    Identify();
    // The reads of page 10 do not include these two, but WriteUserAndCtSettings writes the CT
    // ratios and the CT type back. Both are read first, so that the writes repeat the meter's own
    // values.
    Form->QueueRequests({ "01,03,08,89,00,12", "01,03,08,0D,00,01" });
    Drain();
    const TOmbrel850GeneralSettings& g = Form->GeneralSettings;
    EXPECT_EQ(g.Baudrate1, "115200");
    EXPECT_EQ(g.Address2, "2");
    EXPECT_TRUE(g.Password.isEmpty()) << "never shown over the network";
    EXPECT_EQ(Form->DevicePassword, "0007");
    EXPECT_EQ(Form->PowerDecimals, 3);
    EXPECT_EQ(g.RatingU, "220");
    EXPECT_EQ(g.DI_Syn_Sourse, 0);

    // The image of the settings registers is what the decode-write round trip leaves behind.
    const QVector<std::uint16_t> image = Sim.Words(5, SimBank::Holding, 0x0800, 0xF2);
    Form->WriteGeneralSettings();
    Form->WriteUserAndCtSettings();
    // A copy is needed, because draining the queue below sends the requests being checked.
    const QStringList queued = Form->CommandQueue;
    EXPECT_TRUE(queued.contains("01,10,08,00,00,05,0A,00,05,00,00,00,00,2D,00,2D,00")) << "115200 as 11520";
    // The password field is empty over the network, so the write takes the 7 decoded into
    // DevicePassword; otherwise the round trip would change the meter's password.
    EXPECT_TRUE(queued.contains("01,10,08,05,00,01,02,00,07")) << "the meter's own password";
    EXPECT_TRUE(queued.contains("01,10,08,B1,00,08,10,00,00,00,00,00,00,00,00,00,00,00,00,00,01,00,00"))
        << "DI1 is written as 1";
    EXPECT_TRUE(queued.contains("01,10,08,0D,00,01,02,00,64")) << "the CT type from 1.10";
    Drain();
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x0800, 0xF2), image);
    EXPECT_EQ(Form->ErrorCount, 0);
}

// Seals and NetModuleType tell whether the registers 08AF and 083A are expected to be written for
// this model and firmware.
struct GeneralGate {
    int Model;
    const char* Firmware;
    bool Seals;
    bool NetModuleType;
};

TEST_F(Ombrel850Form, GeneralWriteGatesAndRefusals)
{
    const GeneralGate gates[] = {
        { 0, "2.05", false, false },
        { 0, "2.10", true, false },
        { 1, "2.60", true, true },
        { 3, "1.00", true, true },
    };
    for (const GeneralGate& c : gates) {
        SCOPED_TRACE(testing::Message() << c.Model << " " << c.Firmware);
        Create(c.Model, 10);
        Form->FirmwareVersion = c.Firmware;
        Form->GeneralSettings.Address = "5";
        Form->GeneralSettings.Address2 = "6";
        // This single seal is bit 6, hence the 0x40 expected in 08AF. The module type set next is
        // a list index: 1 is written to 083A as 3.
        Form->GeneralSettingsSeals.SealsDeviceClock = true;
        Form->GeneralSettings.NetModuleType = 1;
        Form->GeneralSettings.Baudrate1 = Form->GeneralSettings.Baudrate2 = "9600";
        // Inside the ranges of every model.
        for (QString* text : { &Form->GeneralSettings.DemandCycle, &Form->GeneralSettings.DemandSubCycle,
                 &Form->GeneralSettings.BackLightTime, &Form->GeneralSettings.CycleStartTime,
                 &Form->GeneralSettings.RatingU, &Form->GeneralSettings.Password })
            *text = "1";
        Form->GeneralSettings.EnergyPulseConst = "800";
        Form->GeneralSettings.EnergyPulseWidth = "20";
        Form->GeneralSettings.CycleShowTime = "5";
        Form->GeneralSettings.PowerDecimal = "3";
        Form->WriteGeneralSettings();
        const QStringList& q = Form->CommandQueue;
        // A gated register is both written and read back, or neither, so the two requests are
        // checked against the same flag.
        EXPECT_EQ(q.contains("01,10,08,AF,00,01,02,00,40"), c.Seals);
        EXPECT_EQ(q.contains("01,03,08,AF,00,01"), c.Seals);
        EXPECT_EQ(q.contains("01,10,08,3A,00,01,02,00,03"), c.NetModuleType);
        EXPECT_EQ(q.contains("01,03,08,3A,00,01"), c.NetModuleType);
        EXPECT_EQ(q.contains("01,03,08,B1,00,08"), c.Model >= 2);
        EXPECT_EQ(q.contains("01,10,08,08,00,01,02,00,06"), c.Model >= 2) << "the port-2 address";
    }

    // A refusal queues nothing: addresses, a rate the register cannot hold, the password range, a text.
    struct Refusal {
        int Model;
        // A pointer to member lets one loop spoil a different field in each round.
        QString TOmbrel850GeneralSettings::*Field;
        const char* Value;
        const char* Message; // "" for the invalid address prompt
    };
    // Addresses 0 and 248 lie just outside the Modbus unit range of 1 to 247. The second address
    // is tried on model 2, because models below 2 do not write it.
    const Refusal refusals[] = {
        { 0, &TOmbrel850GeneralSettings::Address, "0", "" },
        { 0, &TOmbrel850GeneralSettings::Address, "248", "" },
        { 2, &TOmbrel850GeneralSettings::Address2, "248", "" },
        { 0, &TOmbrel850GeneralSettings::Baudrate1, "115200", "Baud Rate: '115200' is not an item of the list" },
        { 1, &TOmbrel850GeneralSettings::Password, "10000", "Password: '10000' is out of range (0~9999)" },
        { 2, &TOmbrel850GeneralSettings::RatingU, "70000", "Rated Voltage: '70000' is out of range (0~65535)" },
        { 2, &TOmbrel850GeneralSettings::EnergyPulseConst, "1k", "Energy Pulse Const: '1k' is not a valid number" },
        // A whole-number field takes no fraction: never rounded.
        { 2, &TOmbrel850GeneralSettings::EnergyPulseConst, "12.7", "Energy Pulse Const: '12.7' is not a whole number" },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.Value);
        Create(r.Model, 10);
        TOmbrel850GeneralSettings& g = Form->GeneralSettings;
        g.Address = "5";
        g.Address2 = "6";
        g.Baudrate1 = g.Baudrate2 = "9600";
        // Inside the ranges of every model.
        g.DemandCycle = g.DemandSubCycle = g.BackLightTime = g.CycleStartTime = g.RatingU = g.Password = "1";
        g.EnergyPulseConst = "800";
        g.EnergyPulseWidth = "20";
        g.CycleShowTime = "5";
        g.PowerDecimal = "3";
        // The other fields hold valid values by now, so a refusal can only come from this one.
        g.*r.Field = r.Value;
        Asked->ClearAsked();
        // A bad address is refused with a prompt and a normal return, the other fields with an
        // EConvertError whose text names the field.
        if (QString(r.Message).isEmpty()) {
            Asked->Answer(PromptAnswer::Ok);
            Form->WriteGeneralSettings();
            ASSERT_EQ(Asked->Asked().size(), 1);
            EXPECT_TRUE(Asked->Asked()[0].Text.startsWith("Invalid device address\n"))
                << Asked->Asked()[0].Text.toStdString();
            EXPECT_EQ(Asked->Asked()[0].Caption, "Prompt");
        } else {
            try {
                Form->WriteGeneralSettings();
                ADD_FAILURE() << "not refused";
            } catch (const EConvertError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), r.Message);
            }
        }
        // Both kinds of refusal must leave no request and no pending address, since a leftover
        // address could move the device on a later acknowledgement.
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        EXPECT_EQ(Form->PendingDeviceAddress, 0);
    }
}

TEST_F(Ombrel850Form, UserListFollowsChannelCodesAndWiring)
{
    LoggingHost host;
    Create(1, 11);
    // The block has 18 users of four registers each, then two more, the last of which (index 73)
    // is the wiring.
    QList<std::uint16_t> words(74, 0);
    // Fills the four registers of user n, counted from 1. A name takes three registers, high byte
    // first and padded with zeros: "Shop" gives 0x5368, 0x6F70 and 0. The fourth holds the enable
    // flag above the channel code, so 1 and 19 give 0x0113.
    const auto user = [&words](int n, const char* name, int enable, int code) {
        const QByteArray b = QByteArray(name).leftJustified(6, '\0');
        for (int k = 0; k < 3; ++k)
            words[4 * (n - 1) + k] = static_cast<std::uint16_t>(
                static_cast<std::uint8_t>(b[2 * k]) << 8 | static_cast<std::uint8_t>(b[2 * k + 1]));
        words[4 * (n - 1) + 3] = static_cast<std::uint16_t>(enable << 8 | code);
    };
    user(1, "Shop", 1, 1);
    user(2, "", 1, 18);
    user(3, "Plant", 1, 19);
    user(4, "Off", 0, 24);
    user(5, "None", 1, 0);
    user(6, "Bad", 1, 25);
    words[73] = 2;
    Feed(0x083F, words);
    // Codes 1 to 18 become CH101 to CH118, and with wiring 2 codes 19 to 24 become CH201 to CH206.
    // Codes 0 and 25 give no row, while a disabled user with a valid code keeps its row.
    EXPECT_EQ(Form->UserList, QStringList({ "Shop (CH101)", " (CH118)", "Plant (CH201)", "Off (CH206)" }));
    EXPECT_EQ(Form->UserAndCtSettings.UserName[2], "Plant");
    EXPECT_EQ(Form->UserAndCtSettings.UserCh[2], 19);
    EXPECT_FALSE(Form->UserAndCtSettings.EnableUser[3]);
    EXPECT_EQ(Form->UserAndCtSettings.Phase3Wiring, 2);
    EXPECT_EQ(Form->LogGroupList, Form->UserList);
    ASSERT_EQ(Form->MonitoringGroupValues.size(), 4);
    EXPECT_EQ(Form->MonitoringGroupValues[3].Demand.size(), 30);

    // The same block keeps the rows and their values; a change while logging runs waits.
    Form->MonitoringGroupValues[0].RealTime[0] = 42;
    Feed(0x083F, words);
    EXPECT_EQ(Form->MonitoringGroupValues[0].RealTime[0], 42);
    // Wiring 0 turns code 19 from CH201 into CH301, which changes the list without touching a name
    // or a code.
    words[73] = 0;
    host.Running = true;
    Feed(0x083F, words);
    // During logging only UserList follows the new wiring. LogGroupList and the collected values
    // keep the old rows, so a running log does not change under way.
    EXPECT_EQ(Form->UserList[2], "Plant (CH301)");
    EXPECT_EQ(Form->LogGroupList[2], "Plant (CH201)");
    EXPECT_EQ(Form->MonitoringGroupValues[0].RealTime[0], 42);
    host.Running = false;
    // The same block fed after logging has ended brings the waiting change through, and rebuilding
    // the rows resets the 42 to 0.
    Feed(0x083F, words);
    EXPECT_EQ(Form->LogGroupList[2], "Plant (CH301)");
    EXPECT_EQ(Form->MonitoringGroupValues[0].RealTime[0], 0);
}

TEST_F(Ombrel850Form, UserAndCtWrite)
{
    Create(2, 11);
    Form->FirmwareVersion = "1.10";
    TOmbrel850UserAndCtSettings& u = Form->UserAndCtSettings;
    u.UserName[0] = "Kitche";
    u.UserCh[0] = 3;
    u.EnableUser[0] = true;
    u.UserName[17] = "Z";
    u.UserCh[17] = 24;
    u.Phase3Wiring = 1;
    u.ChCCT.fill("100");
    u.ChCCT[17] = "250";
    u.CTType = "RCT";
    Form->WriteUserAndCtSettings();
    const QStringList& q = Form->CommandQueue;
    // Two writes for each of the 18 users make 36. The other six are the wiring, the CT ratios,
    // two reads back, and the CT type with its own read.
    ASSERT_EQ(q.size(), 36 + 6);
    EXPECT_EQ(q[0], "01,10,08,3F,00,03,06,4B,69,74,63,68,65");
    EXPECT_EQ(q[1], "01,10,08,42,00,01,02,01,03");
    // User 18 starts at 083F plus 17 times 4, which is 0883, and its code follows at 0886. It was
    // never enabled, so the high byte stays 0 above 0x18, the code 24.
    EXPECT_EQ(q[34], "01,10,08,83,00,03,06,5A,00,00,00,00,00");
    EXPECT_EQ(q[35], "01,10,08,86,00,01,02,00,18");
    EXPECT_EQ(q[36], "01,10,08,88,00,01,02,00,01");
    // 18 ratios take 0x12 registers or 0x24 bytes, from 100 (0x64) in the first to 250 (0xFA) in
    // the last.
    EXPECT_TRUE(q[37].startsWith("01,10,08,89,00,12,24,00,64,"));
    EXPECT_TRUE(q[37].endsWith(",00,FA"));
    EXPECT_EQ(q.mid(38),
        QStringList({ "01,03,08,3F,00,4A", "01,03,08,89,00,12", "01,10,08,0D,00,01,02,00,78", "01,03,08,0D,00,01" }));

    // No CT type below "1.10" or on the 8-input models; a CT that is no number queues nothing.
    for (auto [model, firmware] : { std::pair { 2, "1.00" }, std::pair { 1, "2.60" } }) {
        Create(model, 11);
        Form->FirmwareVersion = firmware;
        Form->UserAndCtSettings.ChCCT.fill("5");
        Form->UserAndCtSettings.CTType = "RCT";
        Form->WriteUserAndCtSettings();
        // The 42 requests above without the write and the read of the CT type.
        EXPECT_EQ(Form->CommandQueue.size(), 40);
    }
    // The last round left 40 requests, which would hide whether the refused write queued
    // something.
    Form->CommandQueue.clear();
    // The CT ratios come after the 36 user writes in the queue, so an empty queue shows that the
    // earlier writes are not left behind either.
    Form->UserAndCtSettings.ChCCT[9] = "x";
    EXPECT_THROW(Form->WriteUserAndCtSettings(), EConvertError);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // A name of seven characters is refused, never cut to six.
    Form->UserAndCtSettings.ChCCT[9] = "5";
    Form->UserAndCtSettings.UserName[3] = "Kitchen";
    EXPECT_THROW(Form->WriteUserAndCtSettings(), EConvertError);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(Ombrel850Form, CtTypeAndMacAddress)
{
    // The unknown code 7 comes last, when the text is still "333mV", so it also proves that an old
    // text is cleared.
    const std::pair<std::uint16_t, const char*> types[]
        = { { 80, "80mA" }, { 100, "100mA" }, { 120, "RCT" }, { 333, "333mV" }, { 7, "" } };
    Create(2, 14);
    for (const auto& [code, text] : types) {
        Feed(0x080D, { code });
        EXPECT_EQ(Form->UserAndCtSettings.CTType, text);
    }
    // Over the network the Net Module page reads the MAC at 254.
    Connection.Network = true;
    Create(0, 14);
    Form->FirmwareVersion = "2.20";
    Form->QueuePageReads();
    Drain();
    // The request to 254 is written in lower case, unlike the others, so the comparison ignores
    // case. Its three registers give the six bytes of the MAC.
    EXPECT_TRUE(Sent.join(' ').contains("fe,03,f0,60,00,03", Qt::CaseInsensitive));
    EXPECT_EQ(Form->MacAddressText, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(Form->MacAddressVisible, (std::array<bool, 2> { true, true }));
}

TEST_F(Ombrel850Form, InputStatesReachTheLogOnlyInACycle)
{
    Create(0, 1);
    const QList<bool> states = { true, false, true, true, false, false, false, true, true };
    // A reply is handed over in two steps, the data and then ReplyFinished. Outside a monitoring
    // cycle the window is told, but the logged states stay false.
    Form->DeliverInputStatus(0, states);
    Form->ReplyFinished();
    EXPECT_EQ(Form->MonitoringValues.DiStates, QList<bool>(18, false));
    EXPECT_EQ(Window()->Inputs, 1);
    // With the cycle open and counter logging switched on, the same reply is now also copied into
    // the monitoring values.
    Form->MonitoringCycleOpen = true;
    Form->LogItems[liCounter] = true;
    Form->DiMonitoringParts = { false, true };
    Form->DeliverInputStatus(0, states);
    Form->ReplyFinished();
    // The ninth state is delivered as true but must be stored as false, because model index 0
    // stops at eight inputs.
    EXPECT_EQ(Form->MonitoringValues.DiStates.mid(0, 9), states.mid(0, 8) + QList<bool> { false })
        << "8 inputs on model index 0";
    EXPECT_TRUE(Form->CycleGroupReceived[lgCounter]);
    EXPECT_EQ(Window()->Inputs, 2);
}

TEST_F(Ombrel850Form, StoppingPollingStopsADataLogRead)
{
    Create(1);
    // A waiting request makes the emptied queue meaningful. The three stop flags must rise even
    // though no data log read was started here.
    Form->CommandQueue += "01,03,08,00,00,0F";
    Form->ResetRequestQueues();
    EXPECT_EQ(Form->DataLogStopRequested, (std::array<bool, 3> { true, true, true }));
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(Ombrel850Form, HolidayPreparationPauses)
{
    Create(1);
    const std::uint64_t before = Time.TickCount();
    // 2222 is 0x08AE. Its acknowledgement brings the same 2000 pause as a General write, but the
    // device address stays 5 and the window still learns of the reply.
    Form->DeliverWriteAck(2222, 1);
    Form->ReplyFinished();
    EXPECT_EQ(Time.TickCount() - before, 2000u);
    EXPECT_EQ(Form->DeviceAddress, 5);
    EXPECT_EQ(Window()->WriteReplies, 1);
}

} // namespace
