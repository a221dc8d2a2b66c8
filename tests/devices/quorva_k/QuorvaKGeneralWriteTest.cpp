// The General settings write: its three register layouts, checks and questions, through the logic
// form and into the simulated meter.

#include "QuorvaKFormFixture.h"

#include "FormatSettings.h"

#include <gtest/gtest.h>

namespace {

// ",HH,LL" per word.
QString W(std::initializer_list<int> words)
{
    // Each word begins with a comma so that the result can be added straight after a command
    // header: 4002 is 0FA2 hex and gives ",0F,A2". Only the low 16 bits of a word are kept.
    QString text;
    for (int w : words)
        text += QStringLiteral(",%1,%2")
                    .arg(w >> 8 & 0xFF, 2, 16, QLatin1Char('0'))
                    .arg(w & 0xFF, 2, 16, QLatin1Char('0'));
    return text.toUpper();
}

// Checks the exact commands that WriteGeneralSettings queues for a filled settings record. Fill
// sets the record and Write runs one whole case on a new form and returns the queue without
// sending it, so the expected lists show commands with the leading 01 they carry before sending.
// Tests that need the meter's reaction call Drain themselves.
class QuorvaKGeneralWrite : public QuorvaKFormFixture {
protected:
    // A page full of distinct values; PT1 400.25 is written as 4002 (4002.5 rounded to even).
    void Fill()
    {
        TQuorvaKGeneralSettings& g = Form->GeneralSettings;
        g.Password = "0012";
        g.Address = "9";
        g.Baudrate = "19200";
        g.Parity1 = 1;
        g.Parity2 = 2;
        g.VoltageWiring = 3;
        g.CurrentWiring = 2;
        g.PT1 = "400.25";
        g.PT2 = "100.0";
        g.CT1 = "200";
        g.CT2 = "5";
        g.DOPulseConstP = "1000";
        g.DOPulseConstQ = "2000";
        g.BacklightTime = "60";
        g.DemandPeriod = "15";
        g.DemandCalculationMethod = 1;
        g.DemandAlgorithmic = 3;
        g.DemandSubCycle = "5";
        g.IaDirection = 1;
        g.IbDirection = 0;
        g.IcDirection = 1;
        g.VARPFConvention = 1;
        g.EnergyMode = 1;
        g.PowerQCalculationMethod = 1;
        g.EnergyReadingType = 0;
        g.ModuleSOEEnabled = 2;
        g.RTReadingFlag = 1;
        g.Baudrate2 = "38400";
        g.Address2 = "7";
        g.Protocol = 0;
        g.Protocol2 = 2;
        g.SealsCommCh1 = true;
        g.SealsDICounters = true;
        g.LoadPercentage = 1;
        g.RatedLoadWatt = "1200";
        g.CT41 = "100";
        g.CT42 = "1";
        g.INValueType = 1;
        g.BidiEnergyEnabled = TFlagWord(1);
        g.BidiEnergyEnergy1 = 1;
        g.BidiEnergyEnergy2 = 5;
        g.BidiEnergyEnergy3 = 9;
        g.BidiEnergySwitching = 3;
        g.BidiEnergyDirection = 1;
        // Equal to EnergyReadingType above, so a plain write raises no energy question. Tests that
        // want the question make the two differ.
        Form->EnergyResolution = 0;
    }

    // Registers 1000-101C below "3.01" with the values of Fill().
    static QString Block(int energyMode, int energyType = 0)
    {
        // 29 words, one for each register in order. PT1 fills two of them, 0 and 4002, at 1005 and
        // 1006. The parameters stand at positions 23 and 25 counted from 0, which are registers
        // 1017 and 1019.
        return W({ 12, 9, 19200, 3, 2, 0, 4002, 1000, 200, 5, 1000, 2000, 60, 15, 2, 0, 0, 0, 1, 0, 1, 1, 0, energyMode,
            1, energyType, 0, 2, 0 });
    }

    QStringList Write(const QString& firmware, int model)
    {
        // A new form for each call starts with its own queue, so lists from different firmware
        // versions never mix. Fill has to come after Create because it writes into that form.
        Create(model, 17);
        Form->FirmwareVersion = firmware;
        Fill();
        Form->WriteGeneralSettings();
        return Form->CommandQueue;
    }
};

TEST_F(QuorvaKGeneralWrite, LayoutsByFirmwareAndModel)
{
    // 1D hex is 29 registers and 3A hex is 58, two bytes for each of them. A count that does not
    // fit Block would make every list built on this header wrong.
    const QString layoutA = "01,10,10,00,00,1D,3A" + Block(1);
    // Each write is followed by a read of the same registers, so the form ends up with what the
    // meter really took. 9600 in the last write is hex for 38400, the second port's baud rate.
    const QStringList a210 = { layoutA, "01,03,10,00,00,1D", "01,10,10,1D,00,01,02,00,01", "01,03,10,1D,00,01",
        "01,10,10,2F,00,01,02,96,00", "01,03,10,2F,00,01" };
    EXPECT_EQ(Write("2.10", 0), a210) << "the Quorva K gets no parity writes";
    // Parity sits outside the main block here: channel 1 in 0FFF, just before it, and channel 2 in
    // 1030.
    const QStringList parity
        = { "01,10,0F,FF,00,01,02,00,01", "01,03,0F,FF,00,01", "01,10,10,30,00,01,02,00,02", "01,03,10,30,00,01" };
    EXPECT_EQ(Write("2.10", 1), a210 + parity);
    // The first four commands are the block and 101D with their read-backs. The cut drops the pair
    // for 102F, and the parity pairs are not added either.
    EXPECT_EQ(Write("2.00", 1), a210.mid(0, 4)) << "no second port below 2.01";

    // From "2.21": parity and the block in one write, register 1017 always 0.
    EXPECT_EQ(Write("2.50", 0),
        (QStringList { "01,10,0F,FF,00,1E,3C,00,01" + Block(0), "01,03,0F,FF,00,01", "01,03,10,00,00,1D",
            "01,10,10,1D,00,01,02,00,01", "01,03,10,1D,00,01", "01,10,10,2F,00,02,04,96,00,00,02", "01,03,10,2F,00,01",
            "01,03,10,30,00,01" }));

    // From "3.01": groups, two channels, seals.
    const QStringList c301 = { "01,10,0F,FE,00,05,0A" + W({ 0, 1, 12, 9, 19200 }),
        "01,10,10,03,00,09,12" + W({ 3, 2, 0, 4002, 1000, 200, 5, 1000, 2000 }), "01,10,10,0C,00,01,02,00,3C",
        "01,10,10,0D,00,02,04,00,0F,00,02", "01,10,10,12,00,08,10" + W({ 1, 0, 1, 1, 0, 1, 1, 0 }),
        "01,10,10,1B,00,01,02,00,02", "01,10,10,1D,00,02,04,00,01,00,09", "01,10,10,2F,00,03,06,96,00,00,02,00,07",
        "01,10,10,38,00,01,02,00,02", "01,03,0F,FD,00,03", "01,03,10,00,00,1D", "01,03,10,1D,00,03",
        "01,03,10,2F,00,04", "01,03,10,38,00,01" };
    EXPECT_EQ(Write("3.01", 4), c301);
    QStringList c360 = c301;
    // Register 100E now carries DemandAlgorithmic, 3, instead of the 2 sent by earlier versions,
    // and 1020 carries the sub-cycle of 5. That pair goes in right after it, so the order of the
    // two inserts matters.
    c360.replace(3, "01,10,10,0D,00,02,04,00,0F,00,03");
    c360.insert(4, "01,10,10,20,00,01,02,00,05");
    c360.insert(5, "01,03,10,20,00,01");
    EXPECT_EQ(Write("3.60", 1), c360);
    // 04B0 hex is 1200, the rated load, followed by the load percentage setting 1 in the next
    // register.
    const QStringList load = { "01,10,10,2C,00,02,04,04,B0,00,01", "01,03,10,2C,00,02" };
    EXPECT_EQ(Write("3.67", 1), c360 + load);
    // 1022 and 1023 hold CT41 and CT42 (64 hex is 100) and 1027 the INValueType; one read of 11
    // registers from 1022 covers both writes. The six words at 1680 are the bidirectional energy
    // settings, in the order Fill sets them.
    const QStringList neutralAndBidi = { "01,10,10,22,00,02,04,00,64,00,01", "01,10,10,27,00,01,02,00,01",
        "01,03,10,22,00,0B", "01,10,16,80,00,06,0C" + W({ 1, 1, 5, 9, 3, 1 }), "01,03,16,80,00,06" };
    EXPECT_EQ(Write("A.01", 4), c360 + load + neutralAndBidi);
    EXPECT_TRUE(Asked->Asked().isEmpty()) << "nothing to ask with valid addresses and the meter's energy type";
}

TEST_F(QuorvaKGeneralWrite, BaudRate115200FitsOnlyFromFirmware301)
{
    Create(1, 17);
    Fill();
    Form->GeneralSettings.Baudrate = "115200";
    Form->GeneralSettings.Baudrate2 = "115200";
    Form->FirmwareVersion = "3.01";
    Form->WriteGeneralSettings();
    ASSERT_FALSE(Form->CommandQueue.isEmpty());
    // 115200 is more than the 65535 a register can hold, so it goes out as a tenth: 11520, which
    // is 2D00 hex. Cut to 16 bits it would have been C200 hex.
    EXPECT_EQ(Form->CommandQueue[0], "01,10,0F,FE,00,05,0A,00,00,00,01,00,0C,00,09,2D,00");
    // Command 7 is the group starting at 102F, and the second port's baud rate uses the same
    // tenth.
    EXPECT_TRUE(Form->CommandQueue[7].startsWith("01,10,10,2F,00,03,06,2D,00"));

    // Below "3.01" the register cannot hold it: refused, never truncated.
    Form->CommandQueue.clear();
    Form->FirmwareVersion = "2.50";
    Asked->Answer(PromptAnswer::Ok);
    Form->WriteGeneralSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // One question in all: the write for 3.01 before it asked nothing, and the refused one shows a
    // single error.
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Caption, "Error");
    EXPECT_EQ(Asked->Asked()[0].Text, "Baud Rate: '115200' is not an item of the list");
}

// One refused write. Change spoils the filled record, so apart from what it sets every field is
// valid and the message can come from nothing else.
struct RefusedCase {
    const char* Firmware;
    std::function<void(TQuorvaKGeneralSettings&)> Change;
    const char* Caption;
    const char* Text;
};

TEST_F(QuorvaKGeneralWrite, ABadFieldOrAddressQueuesNothing)
{
    // The caption tells two kinds of refusal apart: "Prompt" for a number that is no allowed
    // address, "Error" for the other fields and for an address that is not a number. "99999999999"
    // is too large for 32 bits and still counts as a bad address, not as bad text.
    const RefusedCase cases[] = {
        { "2.50", [](TQuorvaKGeneralSettings& g) { g.Address = "248"; }, "Prompt", "Invalid device address\nAddress" },
        { "2.50", [](TQuorvaKGeneralSettings& g) { g.Address = "99999999999"; }, "Prompt",
            "Invalid device address\nAddress" },
        { "2.50", [](TQuorvaKGeneralSettings& g) { g.Address = "9a"; }, "Error",
            "Address: '9a' is not a valid number" },
        { "2.10", [](TQuorvaKGeneralSettings& g) { g.Address = "0"; }, "Prompt", "Invalid device address\nAddress" },
        { "3.01", [](TQuorvaKGeneralSettings& g) { g.Address = "0"; }, "Prompt", "Invalid device address\nAddress" },
        { "3.01", [](TQuorvaKGeneralSettings& g) { g.Address2 = "300"; }, "Prompt",
            "Invalid device address\nAddress (Channel 2)" },
        // Only the meter's own 0 (an empty edit) goes back; a typed 0 is refused.
        { "3.01", [](TQuorvaKGeneralSettings& g) { g.Address2 = "0"; }, "Prompt",
            "Invalid device address\nAddress (Channel 2)" },
        { "3.01",
            [](TQuorvaKGeneralSettings& g) {
                // With this protocol addresses reach up to 65534, so 65535 is the first one
                // refused; with protocol 0 the "248" above is already too high.
                g.Protocol = 1;
                g.Address = "65535";
            },
            "Prompt", "Invalid device address\nAddress" },
        { "2.50", [](TQuorvaKGeneralSettings& g) { g.CT1 = "2OO"; }, "Error", "CT1: '2OO' is not a valid number" },
        { "3.01", [](TQuorvaKGeneralSettings& g) { g.CT1 = "0"; }, "Error", "CT1: '0' is out of range (1~50000)" },
        { "3.01", [](TQuorvaKGeneralSettings& g) { g.CT1 = "50001"; }, "Error",
            "CT1: '50001' is out of range (1~50000)" },
        { "2.50", [](TQuorvaKGeneralSettings& g) { g.Parity2 = -1; }, "Error", "Parity2: no item is selected" },
        // (An empty one is the meter's "not set" 0 and goes back as it came.)
        // (A rate its register holds is the meter's own and goes back as it came.)
        { "2.10", [](TQuorvaKGeneralSettings& g) { g.Baudrate2 = "70000"; }, "Error",
            "Baud Rate 2: '70000' is not an item of the list" },
        { "A.01", [](TQuorvaKGeneralSettings& g) { g.BidiEnergySwitching = -1; }, "Error",
            "Switching Mode: no item is selected" },
        { "3.01", [](TQuorvaKGeneralSettings& g) { g.PT1 = "-1"; }, "Error", "PT1: '-1' is out of range (50~1000000)" },
        { "2.10", [](TQuorvaKGeneralSettings& g) { g.Password = "10000"; }, "Error",
            "Password: '10000' is out of range (0~9999)" },
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.Text);
        Create(1, 17);
        Form->FirmwareVersion = c.Firmware;
        Fill();
        c.Change(Form->GeneralSettings);
        // A field is checked before any question: the energy question never comes.
        Form->GeneralSettings.EnergyReadingType = 1;
        // Just one answer is queued, for the one message expected. The energy type set above
        // differs from the form's 0 and would otherwise raise a second question.
        Asked->Answer(PromptAnswer::Ok);
        Form->WriteGeneralSettings();
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Caption, c.Caption);
        EXPECT_EQ(Asked->Asked()[0].Text, c.Text);
        EXPECT_EQ(Form->EnergyResolution, 0) << "nothing changed";
        // The recorded questions outlive the form, so they are cleared to let the next row count
        // from nothing.
        Asked->ClearAsked();
    }
}

TEST_F(QuorvaKGeneralWrite, DnpAddressZeroAsksTheChannelQuestion)
{
    Create(4, 17);
    Form->FirmwareVersion = "3.01";
    Fill();
    // Under protocol 1 address 0 is allowed but needs a confirmation; under protocol 0 the same
    // "0" is refused outright, as the cases above show.
    Form->GeneralSettings.Protocol = 1;
    Form->GeneralSettings.Address = "0";
    Asked->Answer(PromptAnswer::No);
    Form->WriteGeneralSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
    EXPECT_TRUE(Asked->Asked()[0].Text.startsWith("Warning: If you are using the communication channel 1"));

    Asked->Answer(PromptAnswer::Yes);
    Form->WriteGeneralSettings();
    ASSERT_FALSE(Form->CommandQueue.isEmpty());
    // The words are protocol 1, parity 1, password 12, address 0 and 4B00 hex, which is 19200:
    // after Yes the zero is written as it was entered.
    EXPECT_EQ(Form->CommandQueue[0], "01,10,0F,FE,00,05,0A,00,01,00,01,00,0C,00,00,4B,00");
}

TEST_F(QuorvaKGeneralWrite, EnergyQuestionDecidesRegister1019)
{
    Create(0, 17);
    Form->FirmwareVersion = "2.10";
    Fill();
    // The meter counts with type 1 while the page asks for 0. This difference raises the question,
    // since changing the type resets the energy.
    Form->EnergyResolution = 1;
    Form->GeneralSettings.EnergyReadingType = 0;
    Asked->Answer(PromptAnswer::No);
    Form->WriteGeneralSettings();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to reset energy?");
    EXPECT_EQ(Form->CommandQueue.value(0), "01,10,10,00,00,1D,3A" + Block(1, 1)) << "No writes the meter's type back";
    EXPECT_EQ(Form->EnergyResolution, 1);

    // Without this the first command would still be the one from the write answered with No.
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    Form->WriteGeneralSettings();
    EXPECT_EQ(Form->CommandQueue.value(0), "01,10,10,00,00,1D,3A" + Block(1, 0));
    EXPECT_EQ(Form->EnergyResolution, 0);
}

TEST_F(QuorvaKGeneralWrite, NetworkWritesTheMetersPasswordAndTheMeterMovesBelow301)
{
    // The simulated meter's version is set before Create, and the form gets the same one, so the
    // layout sent is one the meter knows.
    Meter.Firmware = "2.50";
    Connection.Network = true;
    Create(0, 17);
    Form->FirmwareVersion = "2.50";
    Fill();
    Form->DevicePassword = "0033";
    Form->GeneralSettings.Password.clear(); // emptied on a network connection
    Form->WriteGeneralSettings();
    ASSERT_EQ(Form->CommandQueue.size(), 8);
    // 0021 hex is 33, taken from DevicePassword because the page's own password is empty; 0009
    // after it is the new address. The size of 8 is the number of commands in the layout for 2.50.
    EXPECT_TRUE(Form->CommandQueue[0].startsWith("01,10,0F,FF,00,1E,3C,00,01,00,21,00,09"));
    const QStringList sent = Drain();
    // Nothing had read the block: it is read first, so its reserved words go back as the meter holds them.
    EXPECT_EQ(sent.value(0), "05,03,0F,FF,00,1E") << "the block read at the old address first";
    EXPECT_EQ(sent.value(1).left(8), "05,10,0F") << "sent at the old address";
    EXPECT_EQ(sent.value(2), "09,03,0F,FF,00,01") << "the read-backs go to the new one";
    // The form changes its own address while draining. If it stayed at 5, the read-backs would ask
    // a unit that has moved to 9 and the no-response count would rise.
    EXPECT_EQ(Form->DeviceAddress, 9);
    EXPECT_EQ(Form->Caption(), "Feeder (COM1,9)");
    EXPECT_TRUE(Sim.HasUnit(9));
    EXPECT_EQ(Form->ErrorCount + Form->NoResponseCount, 0);
    EXPECT_EQ(Form->GeneralSettings.Address, "9") << "read back from the meter";
}

TEST_F(QuorvaKGeneralWrite, From301TheDeviceKeepsItsAddress)
{
    Meter.Firmware = "3.01";
    Create(1, 17);
    Form->FirmwareVersion = "3.01";
    Fill();
    Form->WriteGeneralSettings();
    Drain();
    // The opposite of the case below 3.01: register 1001 takes the new address 9, but the unit
    // goes on answering at 5. The error counts of 0 show that the read-backs sent after the write
    // were still answered.
    EXPECT_EQ(Form->DeviceAddress, 5);
    EXPECT_EQ(Sim.Holding(5, 0x1001), 9) << "the meter holds the new channel-1 address";
    EXPECT_EQ(Form->ErrorCount + Form->NoResponseCount, 0);
}

} // namespace
