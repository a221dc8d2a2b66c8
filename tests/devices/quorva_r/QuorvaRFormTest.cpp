// The X-series logic form against the simulated meter: addressing, the model check, the scaling,
// the settings decoding, the retry rules, the request schedule and the demand broadcast.

#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "QuorvaRFormFixture.h"
#include "frmPassword.h"
#include "glbQuorvaRReads.h"
#include "glbQuorvaRWrites.h"

#include <QLineEdit>

namespace {

using QuorvaRForm = QuorvaRFormFixture;

// The text of a function 03 request as the simulated meter logs it: address, function, then start
// and count, each split into high and low byte. Read(0x0400, 10) gives "05,03,04,00,00,0A".
QString Read(int start, int count, int address = 5)
{
    // Base 16 conversion yields lower-case digits, while the log holds upper-case ones, hence the
    // final toUpper.
    return QStringLiteral("%1,03,%2,%3,%4,%5")
        .arg(address, 2, 16, QLatin1Char('0'))
        .arg(start >> 8, 2, 16, QLatin1Char('0'))
        .arg(start & 0xFF, 2, 16, QLatin1Char('0'))
        .arg(count >> 8, 2, 16, QLatin1Char('0'))
        .arg(count & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Runs the identification at two addresses on one form, then checks what the second pass decoded.
// The expected values therefore belong to address 200, and the two blocks alone must be enough to
// fill ratios, password and settings.
TEST_F(QuorvaRForm, FirstRequestsCarryTheDeviceAddressWhateverItIs)
{
    Create(4);
    for (int address : { 17, 200 }) {
        // Both the fixture's unit 5 and the first pass's unit 17 are removed, so a request sent to
        // a stale address finds no meter.
        Sim.RemoveUnit(5);
        Sim.RemoveUnit(17);
        Meter.ApplyTo(Sim, address);
        Form->DeviceAddress = static_cast<std::uint8_t>(address);
        Form->ResetRequestQueues();
        ASSERT_TRUE(Form->QueueIdentifyAndPageReads());
        const QStringList sent = Drain();
        EXPECT_EQ(sent, QStringList({ Read(0x0400, 10, address), Read(0x1000, 19, address) }));
    }
    EXPECT_EQ(Form->CommStatus, 1);
    EXPECT_EQ(Form->ErrorCount, 0);
    EXPECT_DOUBLE_EQ(Form->PtRatio, 1.0);
    EXPECT_DOUBLE_EQ(Form->CtRatio, 40.0) << "CT1 200 on a 5 A meter";
    EXPECT_EQ(Form->DevicePassword, "1234");
    EXPECT_EQ(Form->Settings.General.PT1, "400.0");
    EXPECT_EQ(Form->Settings.General.Address, "200");

    // Not running: nothing is queued, not even the page's reads.
    Connection.Running = false;
    // Page 42 has a read of its own, at 0x052D, so the empty queue below is due to the stopped
    // connection and not to the page.
    Form->PageIndex = 42;
    EXPECT_FALSE(Form->QueuePageReads());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

// The loop tries each model against each code on a fresh form; the second part keeps one form and
// changes the meter under it, because the report-once state lives in the form.
TEST_F(QuorvaRForm, AMismatchIsReportedOncePerPeriodAndMarksTheCaption)
{
    FormatSettingsOverride neutral { FormatSettings() };
    // Which identification codes each model index accepts.
    const char* const codes[] = { "BA", "BB", "BC", "BD" };
    // Rows are the model index less one, columns follow codes. Model 1 takes BA and BD, while
    // model 4 takes only BD; model 1 with BB reads fits[0][1], which is false, so one message is
    // expected.
    const bool fits[4][4] = {
        { true, false, false, true },
        { false, true, false, true },
        { false, false, true, true },
        { false, false, false, true },
    };
    for (int model = 1; model <= 4; ++model) {
        for (int c = 0; c < 4; ++c) {
            Meter.ModelCode = QString::fromLatin1(codes[c]);
            Create(model);
            Asked->ClearAsked();
            const bool fit = fits[model - 1][c];
            // An answer is scripted only for a mismatch. The fixture fails on unexpected
            // questions, so a message for a fitting code is caught as well.
            if (!fit)
                Asked->Answer(PromptAnswer::Ok);
            Form->QueueIdentifyAndPageReads();
            Drain();
            EXPECT_EQ(Form->WrongDeviceType, !fit) << model << codes[c];
            EXPECT_EQ(Form->Caption().endsWith(" ?"), !fit) << Form->Caption().toStdString();
            EXPECT_EQ(Asked->Asked().size(), fit ? 0 : 1) << model << codes[c];
            if (!fit) {
                EXPECT_EQ(Asked->Asked()[0].Caption, "Feeder (COM1,5)");
                // The "01'" is joined after arg has run: written inside the pattern, "%101" would
                // be taken as the place marker %10 and not as %1 followed by text.
                EXPECT_EQ(Asked->Asked()[0].Text, QStringLiteral("Unknown device type '%1").arg(codes[c]) + "01'");
            }
            EXPECT_EQ(Form->ModelIndex, model) << "the model stays";
        }
    }

    // A second wrong identification asks nothing; a fitting one clears the mark; the next
    // mismatch is reported again.
    Meter.ModelCode = "BB";
    // The loop ended on a fitting pair with the list cleared, so the counts of questions below
    // start from zero.
    Create(1);
    Asked->Answer(PromptAnswer::Ok);
    Form->QueueIdentifyAndPageReads();
    Drain();
    Form->QueueIdentifyAndPageReads();
    Drain();
    EXPECT_EQ(Asked->Asked().size(), 1);
    // Only the identification registers change here. The form stays the same, which lets a fitting
    // answer end the period that the first mismatch began.
    Sim.SetHolding(5, 0x0400, TQuorvaRProfile::FromModelText("BA").IdentificationWords());
    Form->QueueIdentifyAndPageReads();
    Drain();
    EXPECT_FALSE(Form->WrongDeviceType);
    EXPECT_EQ(Form->Caption(), "Feeder (COM1,5)");
    Sim.SetHolding(5, 0x0400, TQuorvaRProfile::FromModelText("BC").IdentificationWords());
    Asked->Answer(PromptAnswer::Ok);
    Form->QueueIdentifyAndPageReads();
    Drain();
    EXPECT_EQ(Asked->Asked().size(), 2);

    // Unprintable characters are left out of the message.
    Create(1);
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::Ok);
    // The type text is taken from the first two words: 0x4242 is "BB" and 0x0130 is the byte 01
    // followed by "0". The 01 is dropped, leaving "BB0".
    Feed(0x0400, { 0x4242, 0x0130, 0x3132, 0x3334, 0x3536, 0, 0, 0, 0, 0 });
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, "Unknown device type 'BB0'");
}

// The rating digit arrives in the identification block and CT1 in the general block, so both are
// fed for each digit. With CT1 at 200, digits 2 and 4 divide by 1 and give 200; the others, the
// unknown 'x' included, divide by 5 and give 40.
TEST_F(QuorvaRForm, RatingDigitAndPtRegistersGiveTheRatios)
{
    Create(4);
    const std::pair<char, double> ratings[]
        = { { '1', 40.0 }, { '2', 200.0 }, { '3', 40.0 }, { '4', 200.0 }, { '5', 40.0 }, { 'x', 40.0 } };
    const auto list
        = [](const QVector<std::uint16_t>& words) { return QList<std::uint16_t>(words.cbegin(), words.cend()); };
    for (const auto& [digit, ctRatio] : ratings) {
        Meter.RatingDigit = QLatin1Char(digit);
        Feed(0x0400, list(Meter.IdentificationWords()));
        Feed(0x1000, list(Meter.GeneralBlock(5)));
        EXPECT_DOUBLE_EQ(Form->CtRatio, ctRatio) << digit;
    }
    QList<std::uint16_t> general = list(Meter.GeneralBlock(5));
    // PT1 takes two words, high then low, and PT2 the word after them: 0x0FA0 is 4000, and 4000 /
    // 1000 = 4.
    general[5] = 0x0000;
    general[6] = 0x0FA0;
    general[7] = 1000;
    Feed(0x1000, general);
    EXPECT_DOUBLE_EQ(Form->PtRatio, 4.0);
    general[7] = 0;
    // PT1 changes along with the zero PT2, so a ratio worked out again from either new value would
    // not stay at 4.
    general[6] = 0x2000;
    Feed(0x1000, general);
    EXPECT_DOUBLE_EQ(Form->PtRatio, 4.0) << "a PT2 of 0 leaves the ratio";
    // A general block of another length changes nothing.
    general[1] = 99;
    // One word short of the 19 expected. The altered address 99 must not be taken over, and the
    // odd length is not counted as an error.
    Feed(0x1000, general.mid(0, 18));
    EXPECT_EQ(Form->Settings.General.Address, "5");
    EXPECT_EQ(Form->ErrorCount, 0);
}

// Feeds blocks straight to the form and checks a few fields of each. Blocks taken from the
// simulated meter are changed only in the word under test.
TEST_F(QuorvaRForm, SettingsBlocksFillTheNamedFields)
{
    FormatSettingsOverride neutral { FormatSettings() };
    Create(4);
    QList<std::uint16_t> general = Block(0x1000, 19);
    // The password is a number in the first word and is shown padded to four digits: 42 becomes
    // "0042".
    general[0] = 42;
    Feed(0x1000, general);
    EXPECT_EQ(Form->Settings.General.Password, "0042");
    EXPECT_EQ(Form->DevicePassword, "0042");
    Connection.Network = true;
    Feed(0x1000, general);
    EXPECT_EQ(Form->Settings.General.Password, "") << "over the network it stays in the gate only";
    EXPECT_EQ(Form->DevicePassword, "0042");

    Feed(0x1009, Block(0x1009, 22));
    EXPECT_EQ(Form->Settings.DigitalIO.DOPulseWidth, "80");
    EXPECT_EQ(Form->Settings.DigitalIO.DO2Output, 2);
    // The sixth word is a bit mask for the demand method. 8 has only bit 3 set, so the method is
    // 3; 6 has bits 1 and 2 set and names no single method.
    Feed(0x1013, { 15, 0, 0, 0, 0, 8, 1 });
    EXPECT_EQ(Form->Settings.Demand.DemandCalculationMethod, 3);
    Feed(0x1013, { 15, 0, 0, 0, 0, 6, 1 });
    EXPECT_EQ(Form->Settings.Demand.DemandCalculationMethod, -6) << "two bits set: held as the word's negative";
    Feed(0x101D, Block(0x101D, 8));
    EXPECT_TRUE(Form->Settings.Alarm.Rules[1].Enabled);
    EXPECT_TRUE(Form->Settings.Alarm.Rules[0].ToDO1);
    EXPECT_TRUE(Form->Settings.Alarm.Rules[1].ToRO1);
    EXPECT_TRUE(Form->Settings.Alarm.RulePairs[0]);
    // Two bits for each input, lowest pair first: 0xE4 is 11 10 01 00 in binary, so the first
    // input gets 0 and the fourth gets 3.
    Feed(0x1025, { 0x00E4 });
    EXPECT_EQ(Form->Settings.Alarm.DITriggerWaveformCapture[0], 0);
    EXPECT_EQ(Form->Settings.Alarm.DITriggerWaveformCapture[3], 3);
    Feed(0x14F0, Block(0x14F0, 80));
    EXPECT_EQ(Form->Settings.Alarm.Rules[0].Items, 1);
    EXPECT_EQ(Form->Settings.Alarm.Rules[0].TargetValue, "250.0");
    EXPECT_EQ(Form->Settings.Alarm.Rules[0].Delay, "1000");
    Feed(0x1028, Block(0x1028, 20));
    // Times are held as a fraction of a day: 23:59 is 1439 minutes of 1440.
    EXPECT_DOUBLE_EQ(Form->Settings.Energy.EnergyFreezeAssignedTime, (23 * 60 + 59) / 1440.0);
    EXPECT_EQ(Form->Settings.Energy.TOUClearAssignedMonth, 0);
    Feed(0x32A8, Block(0x32A8, 22));
    EXPECT_EQ(Form->Settings.VoltageEligibility.Limits[0], "253.0");
    // Dates are held as days counted from 1899-12-30, with the time of day as the fraction.
    EXPECT_DOUBLE_EQ(Form->Settings.VoltageEligibility.VoltageEligibilityClearAssignedDate, 45292.0) << "2024-01-01";
    Feed(0x1027, { 30, 0 });
    EXPECT_EQ(Form->TrendIntervalMinutes, 30);
    EXPECT_EQ(Form->Settings.Other.TrendRecordTimeInterval, "30");
    // The total guards the key list: a setting added or dropped changes it.
    EXPECT_EQ(QuorvaR::SettingKeys(Form->Settings, "Quorva-R").size(), 383);
}

// Fields are filled one after another, so an impossible time leaves the earlier ones changed. The
// failure is shown to the user but not counted as a device error, and the raw block still goes to
// the window.
TEST_F(QuorvaRForm, ATimeNoClockHoldsStopsTheDecodingAndStillReachesTheWindow)
{
    Create(4, 47);
    QList<std::uint16_t> season = Block(0x1086, 75);
    Feed(0x1086, season);
    // The sector must be on at first, or finding it off after the bad block would prove nothing.
    ASSERT_TRUE(Form->Settings.Tou[0].Sectors[0].Enabled.On());
    season[11] = 0; // sector 1 off ...
    season[12] = 24; // ... and an hour of 24 in its start time
    season[19] = 0;
    Asked->Answer(PromptAnswer::Ok);
    Feed(0x1086, season);
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Caption, "Conversion Error");
    EXPECT_EQ(Asked->Asked()[0].Text, "Invalid argument to time/date encode");
    EXPECT_FALSE(Form->Settings.Tou[0].Sectors[0].Enabled.On()) << "set before the bad time";
    EXPECT_DOUBLE_EQ(Form->Settings.Tou[0].Sectors[7].ToTime, 0.0);
    EXPECT_EQ(CurrentWindow->Registers.last(), std::make_pair(std::uint16_t(0x1086), 75));
    EXPECT_EQ(Form->ErrorCount, 0);

    // A window that fails to show a reply: counted as a device error, polling goes on.
    CurrentWindow->FailOn = 0x4000;
    Form->PageIndex = 0;
    // Page 0 asks for this same block at each turn, so two exchanges give two failures and the
    // count goes from 1 to 2.
    EXPECT_EQ(Exchange(), Read(0x4000, 0x42));
    EXPECT_EQ(Form->ErrorCount, 1);
    EXPECT_EQ(Exchange(), Read(0x4000, 0x42));
    EXPECT_EQ(Form->ErrorCount, 2);
}

// Follows one form through its retry cases, so LostCount builds up from step to step: 0, then 1
// for the read, 2 for the write and 3 for the interleaved read.
TEST_F(QuorvaRForm, AReadIsSentFourTimesAtMostAndAWriteOnce)
{
    Create(4);
    Form->PageIndex = 42;
    // Three lost replies and a fourth send that is answered: each loss counts as an error, but the
    // request itself is not lost.
    Sim.FailNext(SimFault::NoReply, 3);
    Form->PriorityQueue.append(QuorvaR::IdentificationRead);
    EXPECT_EQ(Drain(), QStringList(4, Read(0x0400, 10)));
    EXPECT_EQ(Form->CommStatus, 1);
    EXPECT_EQ(Form->LostCount, 0);
    EXPECT_EQ(Form->ErrorCount, 3);
    EXPECT_EQ(Form->NoResponseCount, 3);

    // Four losses use up the sends; only then does the status become 2 and the request count as
    // lost.
    Sim.FailNext(SimFault::NoReply, 4);
    // Queued texts carry 00 as their address. The device's own is put in when they are sent, so
    // this one goes out starting with 05.
    Form->CommandQueue.append("00,03,05,2D,00,03");
    EXPECT_EQ(Drain(), QStringList(4, Read(0x052D, 3)));
    EXPECT_EQ(Form->CommStatus, 2);
    EXPECT_EQ(Form->LostCount, 1);
    EXPECT_EQ(Connection.Resets, 0) << "retries keep the link";

    // A write is sent once, and the user is told when it was not confirmed.
    Sim.FailNext(SimFault::NoReply, 1);
    Asked->Answer(PromptAnswer::Ok);
    Form->CommandQueue.append("00,10,10,80,00,06,0C,07,E8,00,01,00,01,00,00,00,00,00,00");
    EXPECT_EQ(Drain().size(), 1);
    EXPECT_EQ(Form->LostCount, 2);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text,
        "A command to the meter was given up after one attempt: the meter did not respond. It may not have been "
        "applied.");

    // The count of sends is the read's own: answers to the priority reads between its repeats do
    // not start it again, and the read queued behind it goes out after the fourth.
    Form->CommandQueue.append("00,03,05,2D,00,03");
    Form->CommandQueue.append("00,03,10,13,00,07");
    // Each pass loses one send of the read and then has a priority read answered. If that answer
    // cleared the count, the fourth pass would not be the last.
    for (int send = 1; send <= 4; ++send) {
        Sim.FailNext(SimFault::NoReply, 1);
        EXPECT_EQ(Exchange(), Read(0x052D, 3)) << send;
        Form->PriorityQueue.append("00,03,10,40,00,02");
        EXPECT_EQ(Exchange(), Read(0x1040, 2));
    }
    EXPECT_EQ(Form->LostCount, 3);
    EXPECT_EQ(Exchange(), Read(0x1013, 7));

    // A cyclic read that keeps failing goes back to the head of the command queue.
    Sim.FailNext(SimFault::NoReply, 1);
    EXPECT_EQ(Exchange(), Read(0x0400, 10));
    // The failed read is put back with the device address already filled in, and the next exchange
    // takes it from the queue.
    EXPECT_EQ(Form->CommandQueue, QStringList({ Read(0x0400, 10) }));
    EXPECT_EQ(Exchange(), Read(0x0400, 10));
    EXPECT_EQ(Form->CommStatus, 1);
}

// A page's blocks are read in turn, one for each exchange, and the blocks adjoin: on page 2,
// 0x411E plus 6 is 0x4124, and 0x4124 plus 0x6C is 0x4190. The fourth exchange is back at the
// first block.
TEST_F(QuorvaRForm, TheDemandPageRotatesAndAPageChangeStartsAgain)
{
    Create(4, 3);
    Form->PageIndex = 3;
    EXPECT_EQ(Exchange(), Read(0x4042, 8));
    EXPECT_EQ(Exchange(), Read(0x404A, 0x66));
    Form->PageIndex = 2;
    QStringList sent;
    for (int k = 0; k < 4; ++k)
        sent += Exchange();
    EXPECT_EQ(sent, QStringList({ Read(0x411E, 6), Read(0x4124, 0x6C), Read(0x4190, 0x56), Read(0x411E, 6) }));

    // A queued command restarts the rotation; the clock is set once the queue has emptied.
    Exchange();
    // The clock registers are zeroed so that the date found at the end can only come from the
    // write.
    Sim.SetHolding(5, 0x1080, QVector<std::uint16_t>(6, 0));
    Form->ClockSyncPending = true;
    Form->PageIndex = 42;
    Form->QueuePageReads();
    EXPECT_EQ(Exchange(), Read(0x052D, 3));
    // Six registers in 12 bytes (0C): 07E8 is 2024, then month 3, day 9, and 000D, 002D and 0007
    // for 13:45:07. It goes out after the page's queued read and before the cyclic ones.
    EXPECT_EQ(Exchange(), "05,10,10,80,00,06,0C,07,E8,00,03,00,09,00,0D,00,2D,00,07");
    EXPECT_EQ(Exchange(), Read(0x0400, 10));
    EXPECT_EQ(Exchange(), Read(0x1080, 6));
    EXPECT_EQ(Sim.Words(5, SimBank::Holding, 0x1080, 6), QVector<std::uint16_t>({ 2024, 3, 9, 13, 45, 7 }));

    // A settings page has no cyclic read: the turn hands out nothing and counts nothing.
    Form->PageIndex = 45;
    const int sent0 = Form->SentCount;
    const int status = Form->CommStatus;
    // An empty text means that no request was sent in this turn.
    EXPECT_EQ(Exchange(), "");
    EXPECT_EQ(Form->SentCount, sent0);
    EXPECT_EQ(Form->CommStatus, status);
}

// The broadcast is queued between two addressed reads, to show that it keeps its place and that
// the read after it still carries address 5.
TEST_F(QuorvaRForm, TheDemandSynchronisationIsABroadcastAmongAddressedRequests)
{
    Create(4, 2);
    Form->PageIndex = 2;
    Form->CommandQueue.append("00,03,10,13,00,07");
    Form->QueueDemandSyncBroadcast();
    Form->CommandQueue.append("00,03,10,40,00,02");
    const int status = Form->CommStatus;
    EXPECT_EQ(Exchange(), Read(0x1013, 7));
    // Modbus devices do not answer a broadcast, so the missing reply must count neither as an
    // error nor as a lost request.
    EXPECT_EQ(Exchange(), QuorvaR::DemandSyncBroadcast);
    EXPECT_EQ(Form->ErrorCount, 0);
    EXPECT_EQ(Form->LostCount, 0);
    // The addressed read before the broadcast may itself have raised the status from 0 to 1, so
    // that one change is allowed.
    EXPECT_EQ(Form->CommStatus, status == 0 ? 1 : status) << "the broadcast leaves the status";
    EXPECT_EQ(Exchange(), Read(0x1040, 2));
    EXPECT_EQ(Exchange(), Read(0x411E, 6));
    // filter matches part of a text, so this counts the requests that reached the meter with the
    // broadcast's start.
    EXPECT_EQ(Sim.RequestLog().filter("00,10,80,00").size(), 1);
}

// Acknowledgements are delivered by hand. The device moves only when an address is pending and the
// whole general block is acknowledged.
TEST_F(QuorvaRForm, AnAddressWriteMovesTheDeviceOnlyToAValidAddress)
{
    Create(4);
    // Taken before the first acknowledgement, so the 4000 ms checked below span both of them.
    const QDateTime before = Time.Now();
    Form->DeliverWriteAck(0x1000, 19);
    Form->ReplyFinished();
    EXPECT_EQ(Form->DeviceAddress, 5) << "no address was pending";
    Form->PendingDeviceAddress = 9;
    Form->DeliverWriteAck(0x1000, 19);
    Form->ReplyFinished();
    EXPECT_EQ(Form->DeviceAddress, 9);
    EXPECT_EQ(Form->Caption(), "Feeder (COM1,9)");
    EXPECT_EQ(before.msecsTo(Time.Now()), 4000) << "two pauses of two seconds";
    // An acknowledgement for a single register inside the general block leaves the address as it
    // is.
    Form->DeliverWriteAck(0x1001, 1);
    EXPECT_EQ(Form->DeviceAddress, 9);
}

// The steps depend on their order: the gate passes on a serial line, refuses while no password has
// been read, and asks for one only after the identification has brought it.
TEST_F(QuorvaRForm, TheNetworkPasswordGate)
{
    // Installed as the main window link until the test ends. Its PasswordAlways returns false,
    // without which the second check below could not pass unasked.
    PasswordOnce once;
    Create(4);
    EXPECT_TRUE(Form->CheckDevicePassword()) << "a serial line asks nothing";
    Connection.Network = true;
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->CheckDevicePassword()) << "nothing read yet";
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, TFormPassword::SPasswordNotRead());

    Form->QueueIdentifyAndPageReads();
    Drain();
    // Makes a handler that types the given text into the password dialog and accepts it.
    const auto type = [](const char* text) {
        return [text](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("EditPasswordInput")->setText(text);
            dialog.accept();
        };
    };
    // Two prompts follow one another: the dialog takes the wrong password, then the refusal
    // message needs the Ok.
    Asked->OnDialog(type("1111")).Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->CheckDevicePassword());
    EXPECT_EQ(Asked->Asked().last().Text, "Password is wrong. Can't send these parameters to the device!");
    EXPECT_EQ(Asked->Asked().last().Caption, "Confirm");
    Asked->OnDialog(type("1234"));
    EXPECT_TRUE(Form->CheckDevicePassword());
    const auto asked = Asked->Asked().size();
    EXPECT_TRUE(Form->CheckDevicePassword()) << "once per polling run";
    EXPECT_EQ(Asked->Asked().size(), asked);
    // Resetting the queues also forgets the password already given, so the dialog returns, and
    // cancelling it refuses the command.
    Form->ResetRequestQueues();
    Asked->OnDialog([](QDialog& dialog) { dialog.reject(); });
    EXPECT_FALSE(Form->CheckDevicePassword()) << "asked again after polling stopped";
}

} // namespace
