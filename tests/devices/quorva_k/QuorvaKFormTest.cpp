/*
 * Follows the form's conversation with a meter: identification and its follow-up reads, the reads
 * a page queues once or repeats, clock correction, write acknowledgements and failures in the
 * window. A test fills in the Meter, calls Create with a model index and a page, then steps with
 * Exchange or Drain and compares the requests sent. Expected reads are written in shorthand, start
 * and register count in hex, so 101D/03 goes to device 5 as 05,03,10,1D,00,03. Where only the
 * reply matters, Feed, a Deliver call or WriteAcknowledged hands it over without a request.
 */
#include "QuorvaKFormFixture.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

using QuorvaKForm = QuorvaKFormFixture;

TEST_F(QuorvaKForm, NewFormDefaults)
{
    // Built without a window maker, since only the caption a form has before it knows its device
    // is looked at.
    TFormQuorvaKForm bare(nullptr, 0, {});
    EXPECT_EQ(bare.Caption(), "(Quorva K Series)");
    Create(0);
    EXPECT_EQ(Form->Caption(), "Feeder (COM1,5)") << "the series caption gives way to the device caption";
    EXPECT_EQ(Form->MonitoringTemplateName, "Mon_QuorvaK");
    EXPECT_DOUBLE_EQ(Form->PtRatio, 1.0);
    EXPECT_DOUBLE_EQ(Form->CtRatio, 1.0);
    EXPECT_DOUBLE_EQ(Form->NeutralCtRatio, 1.0);
    ASSERT_EQ(Form->PulseInputColumns.size(), 28);
    ASSERT_EQ(Form->AnalogInputColumns.size(), 4);
    // The last entry of each list is checked, index 27 of 28 and 3 of 4, so defaults that stop
    // short of the end would show.
    EXPECT_EQ(Form->PulseInputColumns[27].Ratio, "1");
    EXPECT_EQ(Form->AnalogInputColumns[3].Offset, "0");
    EXPECT_DOUBLE_EQ(Form->PulseInputSettings[27].Ratio, 1.0);
    EXPECT_DOUBLE_EQ(Form->AnalogInputSettings[3].Offset, 0.0);
    EXPECT_TRUE(Form->PulseInputSettings[0].Name.isEmpty());
    EXPECT_EQ(Form->MonitoringValues.RealTime.size(), 32);
    EXPECT_EQ(Form->MonitoringValues.VoltageHarmonics32.size(), 96);
    EXPECT_EQ(Form->MonitoringValues.DiCounterFlags, QList<bool>(28, true));
    EXPECT_TRUE(Form->AcceptsRegistersFrom254());
}

// Model is the index expected from the answer; FollowUps holds the expected reads in sending
// order, as start/count in hex.
struct IdentCase {
    const char* Code;
    char Variant;
    const char* Firmware;
    int Model;
    const char* FollowUps;
};

TEST_F(QuorvaKForm, IdentificationOfEachModelQueuesItsFollowUpsInOrder)
{
    // The rows differ in which optional reads appear. Firmware 3.00 on CA and 2.10 on CC leave out
    // F1F0 and F112, while 1022/0B comes with CX and CR alone. Those two report 1.xx and still get
    // the longest list, because such a version is taken as a letter version, as the next test
    // shows with A.01.
    const IdentCase cases[] = {
        { "CA", '0', "3.00", 0, "1000/1D 101D/01 102E/0A 109E/28" },
        { "CC", '0', "2.10", 1, "1000/1D 101D/01 102E/0A 109E/28" },
        { "CH", '0', "3.50", 2, "F1F0/02 F112/01 1000/1D 101D/01 102E/0A 109E/28" },
        { "CU", '4', "3.67", 3, "F1F0/02 F112/01 1000/1D 101D/01 102E/0A 109E/28" },
        { "CX", '6', "1.01", 4, "F1F0/02 F112/01 1000/1D 1022/0B 101D/01 102E/0A 109E/28" },
        { "CR", '2', "1.05", 1, "F1F0/02 F112/01 1000/1D 1022/0B 101D/01 102E/0A 109E/28" },
    };
    for (const IdentCase& c : cases) {
        SCOPED_TRACE(std::string(c.Code) + c.Variant + " " + c.Firmware);
        Meter.ModelCode = c.Code;
        Meter.VariantDigit = QLatin1Char(c.Variant);
        Meter.Firmware = c.Firmware;
        // Starts as model 0 in each round, so any other index has to come from the meter's answer.
        Create(0, 8); // the Phase Angles page: its first read is the General block
        Sent.clear();
        ModelChanges.clear();
        ASSERT_TRUE(Form->QueueIdentifyAndPageReads());
        EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,09" });

        // The leading 99 marks an identification request; the device address takes its place on
        // sending.
        EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
        EXPECT_EQ(Form->DetectedModelIndex, c.Model);
        EXPECT_EQ(Form->ModelIndex, c.Model);
        EXPECT_EQ(ModelChanges, QList<int> { c.Model }) << "the first identification always rebuilds the window";
        EXPECT_NE(Window(), nullptr);
        EXPECT_EQ(Form->IdentificationText, Meter.IdentificationText());
        EXPECT_EQ(Form->IdentText, Meter.IdentificationText());
        EXPECT_FALSE(Form->WrongDeviceType);

        // The follow-ups go out before the page's reads (queued before the firmware was known),
        // then the page's cyclic read follows.
        const QStringList all = Drain();
        const QStringList followUps = SentTo(5, c.FollowUps);
        ASSERT_GE(all.size(), followUps.size());
        EXPECT_EQ(all.mid(0, followUps.size()), followUps);
        // The page's own 1000/1D still goes out although a follow-up has just read the same block:
        // requests are not merged.
        EXPECT_EQ(all.mid(followUps.size()), SentTo(5, "1000/1D"));
        EXPECT_EQ(Exchange(), "05,03,42,A0,00,09");
        EXPECT_EQ(Form->CommStatus, csNormal);
    }
}

TEST_F(QuorvaKForm, LetterFirmwarePassesEveryGate)
{
    Meter.ModelCode = "CR";
    Meter.VariantDigit = '2';
    // The form takes this CR meter's 1.01 as A.01. That passes gates which the plain number would
    // miss, such as the clock block with the weekday, wanted from 2.10.
    Meter.Firmware = "1.01";
    Meter.CurrentInputType = 333;
    Meter.HardwareVariant = 7;
    Create(0, 15);
    Form->QueueIdentifyAndPageReads();
    Drain();
    EXPECT_EQ(Form->FirmwareVersion, "A.01");
    EXPECT_EQ(Form->ModelIndex, 1);
    EXPECT_TRUE(Form->NetModule2UpdateAllowed);
    EXPECT_TRUE(Form->SecondPortPresent);
    EXPECT_EQ(Form->CurrentInputType, 333);
    EXPECT_EQ(Form->HardwareVariant, 7);
    EXPECT_DOUBLE_EQ(Form->CtRatio, 200.0) << "sensor input: the CT secondary is taken as 1";
    // System Status on a KD from "2.10": the clock block with the weekday.
    EXPECT_EQ(Exchange(), "05,03,10,3F,00,07");
}

TEST_F(QuorvaKForm, OldFirmwareClearsTheInputKindAndHardwareVariant)
{
    Meter.Firmware = "2.05";
    Meter.ModelCode = "CB";
    Create(1, 17);
    // Both fields get stale values first; otherwise the zeros below would hold even if
    // identification left them alone.
    Form->CurrentInputType = 333;
    Form->HardwareVariant = 4;
    // Firmware 2.05 lies below 2.10, so the kind of connection decides whether the module update
    // is allowed.
    Connection.Network = true;
    Feed(0xF000, Meter.IdentificationWords());
    EXPECT_EQ(Form->CurrentInputType, 0);
    EXPECT_EQ(Form->HardwareVariant, 0);
    EXPECT_FALSE(Form->NetModule2UpdateAllowed) << "below 2.10 only on a serial connection";
    EXPECT_TRUE(Form->SecondPortPresent);
}

TEST_F(QuorvaKForm, UnknownCodeThenAValidOne)
{
    Create(2, 0);
    Meter.ModelCode = "QZ";
    Meter.VariantDigit = '1';
    // The code was changed after Create, so the new fields have to be loaded before the next
    // exchange.
    LoadMeter();
    Form->QueueIdentifyAndPageReads();
    // The answer must be scripted beforehand, because the prompt comes up while Exchange is still
    // delivering the reply.
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
    EXPECT_TRUE(Form->WrongDeviceType);
    EXPECT_EQ(Form->DetectedModelIndex, -1);
    EXPECT_EQ(Form->ModelIndex, 2) << "nothing but the window changes";
    EXPECT_EQ(Window(), nullptr);
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Caption, "Feeder (COM1,5)");
    EXPECT_EQ(Asked->Asked()[0].Text, "Unknown device type 'QZ-1'");
    EXPECT_EQ(Asked->Asked()[0].Icon, PromptIcon::Error);
    EXPECT_EQ(Asked->Asked()[0].Buttons, PromptButtons::Ok);
    EXPECT_EQ(Form->Caption(), "Feeder (COM1,5) ?");
    EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,09" }) << "asked again, no follow-ups";

    // A second wrong answer says nothing more and keeps asking.
    EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
    EXPECT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,09" });

    // The first valid answer clears the mark, restores the caption and builds the window.
    Meter.ModelCode = "CG";
    LoadMeter();
    EXPECT_EQ(Exchange(), "05,03,F0,00,00,09");
    EXPECT_FALSE(Form->WrongDeviceType);
    EXPECT_EQ(Form->ModelIndex, 2);
    EXPECT_NE(Window(), nullptr);
    EXPECT_EQ(Form->Caption(), "Feeder (COM1,5)");
    // The follow-ups that the wrong answers held back are queued now, and the identification
    // request is gone from the queue.
    EXPECT_EQ(Form->PriorityQueue, Queued("F1F0/02 F112/01 1000/1D 101D/01 102E/0A 109E/28"));
    EXPECT_EQ(Asked->Asked().size(), 1);
}

TEST_F(QuorvaKForm, OnlyAChangedIdentificationRebuildsTheWindow)
{
    Meter.ModelCode = "CB";
    Create(1, 16);
    // Handed over without a request, so the queue afterwards holds just what the identification
    // itself added.
    Feed(0xF000, Meter.IdentificationWords());
    EXPECT_EQ(ModelChanges, QList<int> { 1 });
    // The Device Information page reads F000/09 without the "99" mark: the identification runs
    // again and queues its follow-ups once more, but an unchanged meter keeps its window.
    Form->PriorityQueue.clear();
    TestWindow* before = Window();
    Feed(0xF000, Meter.IdentificationWords());
    EXPECT_EQ(ModelChanges, QList<int> { 1 });
    EXPECT_EQ(Window(), before);
    EXPECT_EQ(Form->PriorityQueue, Queued("F1F0/02 F112/01 1000/1D 101D/01 102E/0A 109E/28"));
    // Another firmware counts as a change.
    Meter.Firmware = "3.02";
    Feed(0xF000, Meter.IdentificationWords());
    // The index is 1 both times: a change in the identification is enough for a rebuild, even when
    // the model stays the same.
    EXPECT_EQ(ModelChanges, (QList<int> { 1, 1 }));
}

TEST_F(QuorvaKForm, PageReadsNeedARunningConnectionAndAWindow)
{
    Meter.Firmware = "3.01";
    Create(0, 0);
    // Set by hand in place of an identification, because the choice of page reads depends on the
    // firmware.
    Form->FirmwareVersion = "3.01";
    Connection.Running = false;
    EXPECT_FALSE(Form->QueueIdentifyAndPageReads());
    EXPECT_EQ(Form->PriorityQueue, QStringList { "99,03,F0,00,00,09" }) << "identification is queued regardless";
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    Connection.Running = true;
    Form->PriorityQueue.clear();
    EXPECT_TRUE(Form->QueuePageReads());
    EXPECT_EQ(Form->CommandQueue, Queued("1000/1D 101D/03"));

    // Two pages in quick succession: both pages' reads, in order, nothing merged.
    CurrentWindow->Page = 21;
    Connection.Network = true;
    Form->QueuePageReads();
    EXPECT_EQ(Form->CommandQueue, Queued("1000/1D 101D/03 0102/0D fe,03,f0,60,00,03"));
    EXPECT_EQ(Drain(), SentTo(5, "1000/1D 101D/03 0102/0D fe,03,f0,60,00,03"));

    // Without a window (minimised) nothing is queued and only a pending clock write goes out.
    Form->FreeDeviceWindow();
    // The call still reports success without a window; false is kept for a connection that is not
    // running.
    EXPECT_TRUE(Form->QueuePageReads());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Exchange(), "");
    Form->ClockSyncPending = true;
    // Six registers in 12 bytes (0C): 07E8 is the year 2024, then month 3, day 9, 0D for 13 hours,
    // 2D for 45 minutes and 7 seconds.
    EXPECT_EQ(Exchange(), "05,10,10,40,00,06,0C,07,E8,00,03,00,09,00,0D,00,2D,00,07")
        << "model index 0 keeps the old clock layout";
}

TEST_F(QuorvaKForm, MacAddressOnlyOnANetworkConnection)
{
    Create(1, 21);
    Form->FirmwareVersion = "2.01";
    Form->QueuePageReads();
    EXPECT_EQ(Drain(), SentTo(5, "0102/0D"));
    EXPECT_TRUE(Form->MacAddressText.isEmpty());

    // Nothing but the connection kind changes between the two rounds, so the added request can
    // come from nowhere else.
    Connection.Network = true;
    Form->QueuePageReads();
    EXPECT_EQ(Drain(), SentTo(5, "0102/0D fe,03,f0,60,00,03"));
    EXPECT_EQ(Form->MacAddressText, "00-12-34-AB-CD-EF");
    EXPECT_EQ(Sim.RequestLog().last(), "FE,03,F0,60,00,03") << "sent as it stands, answered from 254";
    EXPECT_TRUE(Form->MacValueVisible);
}

TEST_F(QuorvaKForm, CyclicRotationAndClockCorrection)
{
    Create(1, 1);
    Form->FirmwareVersion = "3.02";
    QStringList sent;
    // One turn more than the page has reads, so the fourth request shows the rotation starting
    // over at 4048.
    for (int k = 0; k < 4; ++k)
        sent += Exchange();
    EXPECT_EQ(sent, SentTo(5, "4048/12 4620/1E 4349/38 4048/12"));

    // The clock write takes the next turn; the read that was due follows.
    Form->ClockSyncPending = true;
    // From 103F there are seven registers in 14 bytes (0E), the weekday first: 6 is Saturday, for
    // 9 March 2024. The remaining six words are the same as in the old layout.
    EXPECT_EQ(Exchange(), "05,10,10,3F,00,07,0E,00,06,07,E8,00,03,00,09,00,0D,00,2D,00,07");
    EXPECT_FALSE(Form->ClockSyncPending);
    // The rotation kept its place: 4048 went out last, so 4620 is next despite the write in
    // between.
    EXPECT_EQ(Exchange(), "05,03,46,20,00,1E");

    // Old firmware: the six values at 1040.
    Form->FirmwareVersion = "2.09";
    Form->ClockSyncPending = true;
    EXPECT_EQ(Exchange(), "05,10,10,40,00,06,0C,07,E8,00,03,00,09,00,0D,00,2D,00,07");

    // Another page starts its own sequence at C0; a settings page has none.
    CurrentWindow->Page = 6;
    // Both indexes are set so that the form counts as an identified model 0; the firmware is still
    // 2.09 from above.
    Form->ModelIndex = Form->DetectedModelIndex = 0;
    EXPECT_EQ(Exchange(), "05,03,40,C8,00,63");
    EXPECT_EQ(Exchange(), "05,03,40,C8,00,63") << "Quorva K below 3.01: one read only";
    Form->FirmwareVersion = "3.01";
    EXPECT_EQ(Exchange(), "05,03,45,60,00,60");
    CurrentWindow->Page = 20;
    EXPECT_EQ(Exchange(), "");
}

TEST_F(QuorvaKForm, IOModulePagesPollCoilsAndInputs)
{
    Create(1, 9);
    Form->FirmwareVersion = "3.67";
    QStringList sent;
    // Four requests make up the round and the fifth is the first again. The count 1C asks for 28
    // inputs.
    for (int k = 0; k < 5; ++k)
        sent += Exchange();
    EXPECT_EQ(sent, SentTo(5, "05,01,00,00,00,08 05,02,00,00,00,1C 4381/18 4349/38 05,01,00,00,00,08"));
    Form->FirmwareVersion = "A.01";
    sent.clear();
    CurrentWindow->Page = 10;
    for (int k = 0; k < 5; ++k)
        sent += Exchange();
    // With the letter firmware, page 10 asks for ten coils (0A) instead of eight and has a fifth
    // read at 9000, so five turns do not yet wrap around.
    EXPECT_EQ(sent, SentTo(5, "05,01,00,00,00,0A 05,02,00,00,00,1C 4381/18 4349/38 9000/05"));
    EXPECT_EQ(Form->ErrorCount, 0);
}

TEST_F(QuorvaKForm, GeneralBlocksThroughTheForm)
{
    Meter.Password = 12;
    Meter.Firmware = "1.01";
    Meter.ModelCode = "CX";
    Meter.VariantDigit = '6';
    // These two give the neutral ratio checked below, 100 / 1 = 100, separate from the phase ratio
    // of 40.
    Meter.Ct41 = 100;
    Meter.Ct42 = 1;
    Meter.ModulePresence = 0x0011;
    Connection.Network = true;
    Create(4, 17);
    // One pulse and one analog input get a name, to see which of them reach the column lists:
    // Water does, Tank does not.
    Form->PulseInputSettings[0].Name = "Water";
    Form->IOModuleSettings.Sets[0].A.DIType[0] = 1;
    Form->AnalogInputSettings[2].Name = "Tank";
    Form->QueueIdentifyAndPageReads();
    Drain();
    // The rebuilt window shows its page again, now with the firmware known.
    Form->QueuePageReads();
    EXPECT_EQ(Drain(), SentTo(5, "0FFD/03 1000/1D 1022/0B 101D/03 102F/04 1038/01 1020/01 102C/02 1680/06"));
    // The meter's number 12 is kept as text filled up to four digits.
    EXPECT_EQ(Form->DevicePassword, "0012");
    EXPECT_EQ(Form->GeneralSettings.Password, "") << "never shown on a network connection";
    EXPECT_EQ(Form->GeneralSettings.PT1, "400.0");
    EXPECT_DOUBLE_EQ(Form->PtRatio, 4.0);
    EXPECT_DOUBLE_EQ(Form->CtRatio, 40.0);
    EXPECT_DOUBLE_EQ(Form->NeutralCtRatio, 100.0);
    EXPECT_EQ(Form->PulseInputColumns[0].Name, "Water");
    EXPECT_EQ(Form->AnalogInputColumns[2].Name, "") << "module 32 is absent";
    EXPECT_EQ(Form->ErrorCount, 0);
}

TEST_F(QuorvaKForm, WriteAcknowledgements)
{
    Create(1, 31);
    const std::uint32_t t0 = Time.TickCount();
    // The meter takes its new address with the write of the channel-1 address (word 1 at 1000).
    Sim.AddWriteHook(SimBank::Holding, 0x1000, 29, [this](const SimWrite&) { Sim.MoveUnit(5, 9); });
    // 1D is 29 registers and 3A is 58 bytes. Words 0 and 1 are written out as 0 and 9, and the
    // loop adds the other 27 as zeros.
    QString block = "01,10,10,00,00,1D,3A,00,00,00,09";
    for (int k = 2; k < 29; ++k)
        block += ",00,00";
    Form->CommandQueue = QStringList { block, "01,03,10,00,00,1D" };
    // The queued request starts with 01, which gives way to the current address 5. The new address
    // 9 applies only once the acknowledgement is in.
    EXPECT_EQ(Exchange(), "05" + block.mid(2));
    EXPECT_EQ(Form->DeviceAddress, 9);
    EXPECT_EQ(Time.TickCount() - t0, 2000u);
    EXPECT_EQ(Form->Caption(), "Feeder (COM1,9)");
    EXPECT_EQ(Exchange(), "09,03,10,00,00,1D") << "the next request goes to the new address";
    EXPECT_EQ(CurrentWindow->WriteReplies, 1);
    EXPECT_EQ(CurrentWindow->Registers.last(), std::make_pair(std::uint16_t { 0x1000 }, 29));
    EXPECT_EQ(Form->CommStatus, csNormal);

    // The address comes from the acknowledged write itself: the port 1 parity write of the oldest
    // layout moves nothing, the 30-register write at 0FFF moves to its word 2.
    Form->LastCommand = "09,10,0F,FF,00,01,02,00,01";
    Form->WriteAcknowledged(0x0FFF, 1);
    EXPECT_EQ(Form->DeviceAddress, 9);
    // The words are 1, 0 and 000C, then 27 zeros, which makes the 30 (1E) registers; word 2 is the
    // new address 12.
    Form->LastCommand = "09,10,0F,FF,00,1E,3C,00,01,00,00,00,0C" + QString(",00,00").repeated(27);
    Form->WriteAcknowledged(0x0FFF, 30);
    EXPECT_EQ(Form->DeviceAddress, 12);
    // From "3.01" (write at 0FFE) and for the password alone the device keeps its address, and an
    // address outside 1..247 is never taken.
    Form->LastCommand = "0C,10,0F,FE,00,05,0A,00,00,00,00,00,00,00,21,25,80";
    Form->WriteAcknowledged(0x0FFE, 5);
    EXPECT_EQ(Form->DeviceAddress, 12);
    Form->LastCommand = "0C,10,10,00,00,01,02,00,21";
    Form->WriteAcknowledged(0x1000, 1);
    EXPECT_EQ(Form->DeviceAddress, 12);
    // F8 is 248, one above the highest address allowed, in the same word that carried the 9
    // before.
    Form->LastCommand = "0C,10,10,00,00,1D,3A,00,00,00,F8" + QString(",00,00").repeated(27);
    Form->WriteAcknowledged(0x1000, 29);
    EXPECT_EQ(Form->DeviceAddress, 12);

    // Holiday preparation: only the pause.
    const std::uint32_t t1 = Time.TickCount();
    Form->WriteAcknowledged(0x1039, 1);
    EXPECT_EQ(Time.TickCount() - t1, 2000u);

    // Clearing a log empties the command queue so that the list is read again.
    Form->CommandQueue = QStringList { "01,03,8C,FD,00,53" };
    // A known record number is put in first, so the -1 below shows that the position in the list
    // was forgotten.
    Form->NewestEventRecord = 40;
    Form->WriteAcknowledged(0x800F, 1);
    EXPECT_EQ(Form->NewestEventRecord, -1);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Form->CommandQueue = QStringList { "01,03,8F,02,00,02" };
    Form->WaveformLogState.NewestRecord = 3;
    Form->WriteAcknowledged(0x800E, 1);
    EXPECT_EQ(Form->WaveformLogState.NewestRecord, -1);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // Any other write: nothing but the window.
    Form->CommandQueue = QStringList { "01,03,10,9E,00,28" };
    Form->WriteAcknowledged(0x109E, 2);
    EXPECT_EQ(Form->CommandQueue.size(), 1);
}

TEST_F(QuorvaKForm, AReplyThatCannotBeShownIsCountedAndPollingGoesOn)
{
    Create(1, 0);
    Form->FirmwareVersion = "3.01";
    // Makes the test window fail on the block starting at 1000, after the form has taken its own
    // values from it.
    CurrentWindow->FailOn = 0x1000;
    Form->CommandQueue = Queued("1000/1D 101D/03");
    EXPECT_NO_THROW(Exchange());
    EXPECT_EQ(Form->ErrorCount, 1);
    EXPECT_DOUBLE_EQ(Form->PtRatio, 4.0) << "the form still decoded the block";
    EXPECT_EQ(Form->CommStatus, csNormal) << "the meter answered: nothing to repeat";
    EXPECT_EQ(Exchange(), "05,03,10,1D,00,03");
    EXPECT_EQ(Form->ErrorCount, 1);

    CurrentWindow->FailOn = 0x800E;
    EXPECT_NO_THROW(Form->DeliverWriteAck(0x800E, 1));
    // Zero is the start of both the input and the coil reply, so each fails in the window. With
    // the register block and the write before them, the count reaches 4.
    CurrentWindow->FailOn = 0;
    EXPECT_NO_THROW(Form->DeliverInputStatus(0, QList<bool>(28, false)));
    EXPECT_NO_THROW(Form->DeliverCoilStatus(0, QList<bool>(8, false)));
    EXPECT_EQ(Form->ErrorCount, 4);
}

TEST_F(QuorvaKForm, ResetEndsRetrievalAndEmptiesTheQueues)
{
    Create(1, 14);
    // One log is marked as being read, so the loop below fails if the reset misses it.
    Form->DataLogReadState[2].StopRequested = false;
    Form->EventReadStop = true;
    Form->EventReadCount = 50;
    Form->PriorityQueue = QStringList { "99,03,F0,00,00,09" };
    Form->CommandQueue = QStringList { "01,03,60,00,00,04" };
    Form->ClockSyncPending = true;
    Form->ResetRequestQueues();
    for (const TQuorvaKDataLogReadState& log : Form->DataLogReadState)
        EXPECT_TRUE(log.StopRequested);
    // The stop flags end up opposite ways: set for the data logs, cleared for the events together
    // with their count.
    EXPECT_FALSE(Form->EventReadStop);
    EXPECT_EQ(Form->EventReadCount, 0);
    EXPECT_TRUE(Form->PriorityQueue.isEmpty());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_FALSE(Form->ClockSyncPending);
}

} // namespace
