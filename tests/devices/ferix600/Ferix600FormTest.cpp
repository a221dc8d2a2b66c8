// The Ferix 600 logic form against the simulated meter: identification and group, reads by group,
// firmware and option, decoding, monitoring values, the write builders and the settings file.

#include "DeviceLog.h"
#include "FamilyLogChecks.h"
#include "Ferix600FormFixture.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "LoggingRun.h"
#include "TestUtil.h"
#include "frmPassword.h"
#include "glbFerix600DataLog.h"
#include "glbFerix600Reads.h"
#include "glbFerix600Settings.h"
#include "glbMain.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cmath>

namespace {

class Ferix600Form : public Ferix600FormFixture {
protected:
    // A meter of a model and firmware, identified and its first reads answered.
    void Identified(int modelIndex, const QString& model, int page = 0)
    {
        // Meter is chosen before Create, so that the simulator answers as this model from the
        // first request on.
        Meter = TFerix600Profile::FromModelText(model);
        Create(modelIndex, page);
        Form->QueueIdentifyAndPageReads();
        // Whatever was sent while creating the form is dropped, so FirstSent begins with the
        // identification.
        Sent.clear();
        Drain();
        // Copied now because the second Drain adds the page's reads to Sent.
        FirstSent = Sent;
        // Then the reads of the page on show, with the firmware known.
        Form->QueuePageReads();
        Drain();
    }
    QStringList FirstSent;
    // As a member it lasts as long as the test. The texts compared below are written with a
    // decimal point, whatever the machine's own settings are.
    FormatSettingsOverride Neutral { FormatSettings() };
};

TEST_F(Ferix600Form, FirstReadsFollowGroupFirmwareAndOption)
{
    // Added is the group the device is created as, Group the one it must have once the meter has
    // answered. They differ in the last case.
    struct Case {
        int Added;
        const char* Model;
        QStringList Expected;
        int Group;
        bool Option;
    };
    // A read is address, function, start register and count: this one asks the meter at address 5
    // for 9 registers from 0xF000.
    const QString ident = "05,03,F0,00,00,09";
    const Case cases[] = {
        { 0, "621:1.10", { ident, "05,03,F2,00,00,06", "05,03,01,00,00,15" }, 0, false },
        { 1, "641:1.50", { ident, "05,03,F2,00,00,09", "05,03,01,00,00,22" }, 1, false },
        { 1, "642:2.01", { ident, "05,03,F2,00,00,0A", "05,03,01,25,00,01", "05,03,01,00,00,22" }, 1, false },
        { 1, "643:2.20:L", { ident, "05,03,F2,00,00,0A", "05,03,01,25,00,01", "05,03,01,00,00,22" }, 1, true },
        // Added as a 620, the meter answers as a 640: the reads are the 640's and the group changes.
        { 0, "642:2.11:L", { ident, "05,03,F2,00,00,0A", "05,03,01,25,00,01", "05,03,01,00,00,22" }, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Model);
        // The cases share one fixture, so changes recorded for the case before would otherwise
        // satisfy the check at the end.
        ModelChanges.clear();
        Identified(c.Added, QLatin1String(c.Model));
        EXPECT_EQ(FirstSent, c.Expected);
        EXPECT_EQ(Form->ModelIndex, c.Group);
        EXPECT_EQ(Form->LoggingOptionPresent, c.Option);
        EXPECT_EQ(Form->DevicePassword, "1234");
        // Every identification rebuilt the window once it knew the firmware; a group change took the group.
        ASSERT_FALSE(ModelChanges.isEmpty());
        EXPECT_EQ(ModelChanges.last(), c.Group);
    }
}

TEST_F(Ferix600Form, PageReadsFollowFirmware)
{
    Identified(1, "643:2.20:L", 2);
    Form->CommandQueue.clear();
    Form->QueuePageReads();
    // Queued commands start with 01, and the device's own address takes that place on sending: the
    // same read appears as "05,03,01,00,00,22" in the test above.
    EXPECT_EQ(Form->CommandQueue,
        QStringList({ "01,03,01,00,00,22", "01,03,01,25,00,01", "01,03,01,2A,00,06", "01,03,F2,0A,00,01",
            "01,03,01,30,00,01" }));
    // At 2.10 the read at 0x0125 stays, and the three after it, at 0x012A, 0xF20A and 0x0130, drop
    // out.
    Form->FirmwareVersion = "2.10";
    Form->CommandQueue.clear();
    Form->QueuePageReads();
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,03,01,00,00,22", "01,03,01,25,00,01" }));
    Connection.Running = false;
    Form->CommandQueue.clear();
    // With the connection stopped the call reports false and leaves the queue empty, so nothing
    // waits for the next connect.
    EXPECT_FALSE(Form->QueuePageReads());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(Ferix600Form, UnknownModelTellsOnceAndAsksAgain)
{
    Meter = TFerix600Profile::FromModelText("641:2.01");
    Create(1);
    // The 18 characters fill 9 registers, two to a register, which is just what the identification
    // reads. The message below quotes the first four of them.
    Sim.SetText(5, 0xF000, "HF-41.002.01240315", 9); // "HF" with '4': no such meter
    Asked->Answer(PromptAnswer::Ok);
    Form->QueueIdentifyAndPageReads();
    // Single exchanges instead of Drain: after an unknown answer the form queues the
    // identification again, so the queue does not run empty.
    Exchange();
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, "Unknown device type 'HF-4'");
    EXPECT_TRUE(Asked->Asked()[0].Caption.endsWith(')'));
    EXPECT_TRUE(Form->WrongDeviceType);
    EXPECT_EQ(Form->PriorityQueue, QStringList({ "99,03,F0,00,00,09" }));
    Exchange();
    EXPECT_EQ(Asked->Asked().size(), 1) << "told once per change into the wrong state";
    EXPECT_EQ(Form->PriorityQueue, QStringList({ "99,03,F0,00,00,09" }));
    // While the device type is wrong, no monitoring cycle may start, since its reads depend on a
    // known group.
    EXPECT_FALSE(Form->StartMonitoringCycle());
}

TEST_F(Ferix600Form, RealTimeCycleOfA640BelowFirmware201)
{
    Identified(1, "641:1.50");
    QStringList cycle;
    // Six turns over a cycle of four reads show the wrap: turns 4 and 5 repeat turns 0 and 1.
    for (int k = 0; k < 6; ++k) {
        QString command;
        Form->NextCyclicCommand(command);
        cycle += command;
    }
    EXPECT_EQ(cycle,
        QStringList({ "01,03,02,00,00,0A", "01,01,00,00,00,02", "01,02,00,00,00,02", "01,03,03,00,00,08",
            "01,03,02,00,00,0A", "01,01,00,00,00,02" }));

    // From 2.20 the counters and analog inputs come with the block, and maxima and minima follow energy.
    Form->FirmwareVersion = "2.20";
    // The six turns above left the step at 2, in the middle of the cycle, so it is put back to the
    // start.
    Form->CyclicStep = 0;
    cycle.clear();
    // The cycle now has six reads, and the seventh turn shows it beginning again.
    for (int k = 0; k < 7; ++k) {
        QString command;
        Form->NextCyclicCommand(command);
        cycle += command;
    }
    EXPECT_EQ(cycle,
        QStringList({ "01,03,02,00,00,12", "01,01,00,00,00,02", "01,02,00,00,00,02", "01,03,03,00,00,10",
            "01,03,04,00,00,0F", "01,03,04,60,00,0F", "01,03,02,00,00,12" }));

    // The clock write takes a turn when asked for, without moving the step.
    Form->ClockSyncPending = true;
    // The write covers 6 registers from 0x0284, 12 bytes (0C). The words 07E8, 0003, 0009, 000D,
    // 002D and 0007 are 2024, 3, 9, 13, 45 and 7: 2024-03-09 13:45:07.
    QString command;
    Form->NextCyclicCommand(command);
    EXPECT_EQ(command, "01,10,02,84,00,06,0C,07,E8,00,03,00,09,00,0D,00,2D,00,07");
    // The flag falls as soon as the command is handed out, so the clock is written once per
    // request.
    EXPECT_FALSE(Form->ClockSyncPending);
}

// The other pages' turns: each case's commands from step 0 on, and the step after them (a page
// without cyclic reads of its own leaves it alone, the 620 information page counts its turns).
TEST(Ferix600Cycles, EachPageGroupAndFirmware)
{
    // Commands also sets the number of turns taken, and StepAfter is the step left behind by the
    // last of them.
    struct Case {
        int Page;
        int Group;
        const char* Firmware;
        QStringList Commands;
        int StepAfter;
    };
    const Case cases[] = {
        { fpRealTime, 0, "1.10",
            { "01,03,02,00,00,08", "01,01,00,00,00,02", "01,02,00,00,00,04", "01,03,01,15,00,02", "01,03,02,00,00,08" },
            1 },
        { fpRealTime, 1, "2.01",
            { "01,03,02,00,00,0E", "01,01,00,00,00,02", "01,02,00,00,00,02", "01,03,03,00,00,10", "01,03,04,00,00,0F",
                "01,03,04,60,00,0F", "01,03,02,00,00,0E" },
            1 },
        { fpDeviceInfo, 1, "2.01", { "01,03,02,80,00,04", "01,03,02,84,00,06", "01,03,02,80,00,04" }, 1 },
        { fpDeviceInfo, 1, "1.50", { "01,03,02,80,00,04", "01,03,02,80,00,04", "01,03,02,80,00,04" }, 1 },
        { fpDeviceInfo, 0, "1.10", { "", "" }, 2 },
        { fpDataLog, 1, "2.20", { "01,03,07,00,00,10", "01,03,07,00,00,10" }, 2 },
        { fpGeneral, 1, "2.20", { "", "" }, 0 },
        { fpDataLogSettings, 1, "2.20", { "" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.Page << ", group " << c.Group << ", " << c.Firmware);
        // One step variable is carried through the turns of a case. Four reads taken five times
        // run 0, 1, 2, 3, 0 and leave it at 1. The 640 information page has two steps, so three
        // turns end at 1 as well, even at 1.50, where both steps give the same read.
        int step = 0;
        QStringList commands;
        for (int k = 0; k < c.Commands.size(); ++k)
            commands += Ferix600CyclicRead(c.Page, c.Group, QLatin1String(c.Firmware), step);
        EXPECT_EQ(commands, c.Commands);
        EXPECT_EQ(step, c.StepAfter);
    }
}

TEST_F(Ferix600Form, MonitoringValuesCarryTheDisplayRounding)
{
    Identified(1, "643:2.01:L");
    Form->LogItems[liRealTime] = true;
    Form->LogItems[liEnergy] = true;
    EXPECT_EQ(Form->MonitoringCommandCount(), 2);
    // A float takes two registers, so the current, RealTime[1], lies at 0x0202, after the voltage
    // at 0x0200.
    Sim.SetFloat(5, 0x0202, std::nanf(""));
    ASSERT_TRUE(Form->StartMonitoringCycle());
    // One read per chosen log item, and they go into the priority queue, not into the queue of
    // commands.
    EXPECT_EQ(Form->PriorityQueue, QStringList({ "01,03,02,00,00,0A", "01,03,03,00,00,10" }));
    Drain();
    // A reference, not a copy: the checks after the second cycle below must see the values that
    // cycle brought.
    const TMonitoringValues& v = Form->MonitoringValues;
    EXPECT_DOUBLE_EQ(v.RealTime[0], 230.4); // 230.45 as a float, shown with one decimal
    EXPECT_TRUE(std::isnan(v.RealTime[1])) << "a current that is not a number logs as an empty field";
    EXPECT_DOUBLE_EQ(v.RealTime[2], 1.18106);
    const double energy[8] = { 1234.56, 23.45, 1258.01, 1211.11, 987.65, 4.32, 991.97, 983.33 };
    for (int k = 0; k < 8; ++k)
        EXPECT_DOUBLE_EQ(v.Energy[k], energy[k]) << k;
    EXPECT_TRUE(Form->CycleGroupReceived[0]);
    EXPECT_TRUE(Form->CycleGroupReceived[2]);

    // Below 2.01 only the four energies come.
    Form->FirmwareVersion = "1.50";
    // Cleared so that values of the first cycle cannot pass for new ones. Energy[3] must then be
    // filled again while Energy[4], which is not read below 2.01, stays 0.
    Form->MonitoringValues.Energy.fill(0.0);
    ASSERT_TRUE(Form->StartMonitoringCycle());
    Drain();
    EXPECT_DOUBLE_EQ(v.Energy[3], 1211.11);
    EXPECT_DOUBLE_EQ(v.Energy[4], 0.0);
}

TEST_F(Ferix600Form, DecodesTheGeneralBlocks)
{
    Identified(0, "621:1.10");
    EXPECT_EQ(Form->Password, "1234");
    EXPECT_EQ(Form->Umax, "75 mV");
    EXPECT_EQ(Form->AlarmSetpoint, "200.0");
    EXPECT_EQ(Form->HighLimit, "400.0");
    // The password is shown with four digits, so 42 must come out as "0042".
    Sim.SetHolding(5, 0x0100, 42);
    Sim.SetHolding(5, 0xF205, 0); // no current input: Umax reads "0"
    // Both blocks are read again because the changed registers lie apart: 0xF205 is the last of
    // the six from 0xF200, and 0x0100 is the first of the other block.
    Form->PriorityQueue += QStringList({ "01,03,F2,00,00,06", "01,03,01,00,00,15" });
    Drain();
    EXPECT_EQ(Form->Password, "0042");
    EXPECT_EQ(Form->DevicePassword, "0042");
    EXPECT_EQ(Form->Umax, "0");

    // On a network the password is only the meter's, never a setting.
    Connection.Network = true;
    // The same block as before, now over a network: the settings field becomes empty while
    // DevicePassword keeps the value for checking.
    Form->PriorityQueue += "01,03,01,00,00,15";
    Drain();
    EXPECT_EQ(Form->Password, "");
    EXPECT_EQ(Form->DevicePassword, "0042");
}

// ---- Write builders ----

TEST_F(Ferix600Form, GeneralWriteOf640QueuesByFirmware)
{
    Identified(1, "643:2.20:L", 2);
    Form->CommandQueue.clear();
    Form->WriteDcGeneralSettings640();
    const QStringList queued = Form->CommandQueue;
    ASSERT_EQ(queued.size(), 9);
    // 9 registers from 0x0100 make 18 bytes (12 in hex). The first word, 04D2, is the password
    // 1234 and the second, 0005, the address.
    EXPECT_EQ(queued[0], "01,10,01,00,00,09,12,04,D2,00,05,25,80,00,03,01,F4,00,4B,00,00,03,E8,00,00");
    EXPECT_TRUE(queued[1].startsWith("01,10,01,09,00,19,32,00,01,00,00,00,0A,00,00,00,5A"));
    // 0x43480000 is a single-precision 200.0: exponent 134 - 127 = 7 and fraction 1.5625, and
    // 1.5625 * 128 = 200.
    EXPECT_TRUE(queued[1].contains(",43,48,00,00,")) << "RO1 setpoint 200.0";
    // The first two writes share one read-back: 9 + 25 registers are the 34 (22 in hex) from
    // 0x0100. Each of the three later blocks is a write followed by its own read.
    EXPECT_EQ(queued.mid(2),
        QStringList({ "01,03,01,00,00,22", "01,10,01,25,00,01,02,00,01", "01,03,01,25,00,01",
            "01,10,01,2A,00,06,0C,00,01,00,50,03,E8,00,00,00,50,03,E8", "01,03,01,2A,00,06",
            "01,10,01,30,00,01,02,00,00", "01,03,01,30,00,01" }));
    // The written address is remembered for the moment the write is acknowledged. It equals the
    // present one here, so nothing moves.
    EXPECT_EQ(Form->PendingDeviceAddress, 5);

    Form->FirmwareVersion = "1.50";
    Form->CommandQueue.clear();
    Form->WriteDcGeneralSettings640();
    // The three write and read pairs at 0x0125, 0x012A and 0x0130 drop out at 1.50: 9 - 6 = 3.
    EXPECT_EQ(Form->CommandQueue.size(), 3);
}

TEST_F(Ferix600Form, BuildersCheckEveryFieldBeforeQueuing)
{
    Identified(1, "643:2.20:L", 2);
    Form->CommandQueue.clear();
    // Break spoils one field of a good set, and Named is the part of the refusal that must tell
    // the user which field it was.
    struct Case {
        std::function<void(TFerix600Fields&)> Break;
        const char* Named;
    };
    // Each refusal names the field as the page shows it.
    const Case cases[] = {
        // A field of the last block, which is queued after the first ones.
        { [](TFerix600Fields& f) { f.RO2DOPulseConst = "70000"; }, "RO2 Pulse Constant: '70000' is out of range" },
        { [](TFerix600Fields& f) { f.AIType = -1; }, "AI Type: no item is selected" },
        { [](TFerix600Fields& f) { f.Parity = -1; }, "Parity: no item is selected" },
        { [](TFerix600Fields& f) { f.Baudrate = "115200"; }, "Baud Rate: '115200' is not an item of the list" },
        { [](TFerix600Fields& f) { f.IMaxInput = "-5"; }, "Current Rated Input: '-5' is out of range" },
        { [](TFerix600Fields& f) { f.Password = "12345"; }, "Password: '12345' is out of range (0~9999)" },
        { [](TFerix600Fields& f) { f.RO1AlarmSetpoint = "1e39"; }, "RO1 Setpoint:" },
        { [](TFerix600Fields& f) { f.VMaxInput = "abc"; }, "Voltage Rated Input: 'abc' is not a valid number" },
    };
    const TFerix600Fields good = *Form;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Named);
        // Assigns the fields part of the form alone, so that each case starts with one bad field
        // and the rest of the form keeps its state.
        static_cast<TFerix600Fields&>(*Form) = good;
        c.Break(*Form);
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(TFormFerix600Form::RunBuilder([this] { Form->WriteDcGeneralSettings640(); }));
        ASSERT_FALSE(Asked->Asked().isEmpty());
        EXPECT_TRUE(Asked->Asked().last().Text.contains(QLatin1String(c.Named)))
            << Asked->Asked().last().Text.toStdString();
        // The block at 0x0130 is queued last, so a bad pulse constant leaves the queue empty only
        // if every field is checked before the first command is added.
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }

    // An invalid address is refused with its own message, nothing queued and no error raised.
    static_cast<TFerix600Fields&>(*Form) = good;
    // Modbus gives single devices the addresses 1 to 247, so 248 is the first value past the
    // range.
    Form->Address = "248";
    Asked->Answer(PromptAnswer::Ok);
    // True here, unlike the refusals above: the builder shows its own message and returns
    // normally, so RunBuilder has no error to report.
    EXPECT_TRUE(TFormFerix600Form::RunBuilder([this] { Form->WriteDcGeneralSettings640(); }));
    EXPECT_EQ(Asked->Asked().last().Text, "Invalid device address\nAddress");
    EXPECT_EQ(Asked->Asked().last().Caption, "Prompt");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(Ferix600Form, GeneralWriteOf620)
{
    Identified(0, "621:1.10", 2);
    Form->CommandQueue.clear();
    Form->Umax = "12 mV";
    Form->AlarmItems = 0; // None: the setpoint goes as 0.0
    Form->AlarmSetpoint = "whatever";
    Form->WriteDcGeneralSettings();
    ASSERT_EQ(Form->CommandQueue.size(), 5);
    // 17 registers (11 in hex) make 34 bytes (22 in hex). The fifth word, 000C, is the 12 of "12
    // mV", sent without its unit.
    EXPECT_EQ(Form->CommandQueue[0],
        "01,10,01,00,00,11,22,04,D2,00,05,25,80,00,C8,00,0C,00,00,01,F4,00,00,01,F4,00,00,00,3C,00,00,00,00,00,05,00,"
        "00,"
        "00,00,00,00");
    // Two floats. The setpoint goes as 0.0 without its text being parsed, or "whatever" would have
    // been refused. 43C80000 is the high limit: 1.5625 * 256 = 400.0.
    EXPECT_EQ(Form->CommandQueue[1], "01,10,01,11,00,04,08,00,00,00,00,43,C8,00,00");
    EXPECT_EQ(Form->CommandQueue.mid(2),
        QStringList({ "01,03,01,00,00,15", "01,10,01,17,00,02,04,03,E8,00,05", "01,03,01,17,00,02" }));
}

TEST_F(Ferix600Form, PresetValues)
{
    EXPECT_EQ(TextToHundredths("1234.56"), 123456);
    // 123456 is 0x0001E240, written high byte first with a comma before each byte, so that it can
    // be appended to a command.
    EXPECT_EQ(LongHexFields(static_cast<std::uint32_t>(TextToHundredths("1234.56"))), ",00,01,E2,40");
    // The text after the number is ignored and the sign is kept: -0.5 * 100 = -50.
    EXPECT_EQ(TextToHundredths("-0.5 kWh"), -50);
    // This is the largest signed 32-bit number, and one hundredth more must be refused instead of
    // wrapping to a negative value.
    EXPECT_EQ(TextToHundredths("21474836.47"), 2147483647);
    EXPECT_THROW(TextToHundredths("21474836.48"), EFerix600Refused);
    EXPECT_THROW(TextToHundredths("1e30"), EFerix600Refused);
    // Text that is no number raises a different exception from a number that does not fit.
    EXPECT_THROW(TextToHundredths("abc"), EConvertError);
}

TEST_F(Ferix600Form, NewAddressTravelsWithItsOwnWrite)
{
    Identified(1, "641:2.01", 2);
    Form->CommandQueue.clear();
    Form->Address = "7";
    Form->WriteDcGeneralSettings640();
    // A password change queued after it keeps the address of the meter at that time.
    Form->CommandQueue += "01,10,01,00,00,01,02,00,2A";
    // Puts back the address a later write would have recorded. The change to 7 must still happen,
    // which shows that it travels with its own write and is not taken from this field at the
    // acknowledgement.
    Form->PendingDeviceAddress = 5;
    Drain();
    EXPECT_EQ(Form->DeviceAddress, 7);
    EXPECT_TRUE(Sim.HasUnit(7));
    // 0x002A is 42. Finding it in unit 7 shows that the second write was addressed after the first
    // had taken effect.
    EXPECT_EQ(Sim.Holding(7, 0x0100), 42);
    EXPECT_EQ(Sent.last(), "07,10,01,00,00,01,02,00,2A");
}

TEST_F(Ferix600Form, SendAllAsksForThePasswordOnce)
{
    Identified(1, "643:2.20:L", 2);
    // The General page does not read the data-log block. It is fetched here because the data-log
    // write is compared with the block last read.
    Form->PriorityQueue += "01,03,05,00,00,25";
    Drain();
    // Set after the reads: the settings field was filled on the serial line, and from here on the
    // password has to be asked for.
    Connection.Network = true;
    Form->CommandQueue.clear();
    Form->LoggingMode = 2; // the data-log block differs: the clear question comes
    // The handler stands ready before SendAllSettings, which opens the dialog and waits for it
    // inside the call.
    Asked->OnDialog([](QDialog& dialog) {
        static_cast<TFormPassword&>(dialog).EditPasswordInput->setText("1234");
        dialog.accept();
    });
    Asked->Answer(PromptAnswer::Yes);
    Form->SendAllSettings();
    // No prepared answer is left over, so the password dialog and the clear question both came up.
    EXPECT_EQ(Asked->Pending(), 0);
    int dialogs = 0;
    for (const AskedQuestion& q : Asked->Asked())
        dialogs += q.Kind == AskKind::Dialog ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    // Nine General commands, as in GeneralWriteOf640QueuesByFirmware, then the data-log write and
    // its read-back.
    EXPECT_EQ(Form->CommandQueue.size(), 11);
    EXPECT_TRUE(Form->CommandQueue[0].startsWith("01,10,01,00,00,09,12,04,D2")) << "the meter's password";
    // 37 registers (25 in hex) make 74 bytes (4A in hex). The second word, 0002, is the
    // LoggingMode set above.
    EXPECT_TRUE(Form->CommandQueue[9].startsWith("01,10,05,00,00,25,4A,00,01,00,02,00,0F,18,03,05,0A,1E,00"));
    EXPECT_EQ(Form->CommandQueue[10], "01,03,05,00,00,25");

    // A wrong password sends nothing.
    Form->PasswordAccepted = false;
    Form->CommandQueue.clear();
    // An accepted password is remembered, so the dialog comes up again just because
    // PasswordAccepted was cleared.
    Asked->OnDialog([](QDialog& dialog) {
        static_cast<TFormPassword&>(dialog).EditPasswordInput->setText("1111");
        dialog.accept();
    });
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

TEST_F(Ferix600Form, DataLogBlockAndItsQuestion)
{
    Identified(1, "643:2.20:L", 4);
    EXPECT_EQ(Form->LoggingDestSet, "\"0200: Voltage\",\"0300: E_imp\"");
    Form->CommandQueue.clear();
    // Unchanged: only the read-back.
    Form->WriteDataLogSettings();
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,03,05,00,00,25" }));
    // Only the enable word changed: no question, the word is written alone.
    Form->CommandQueue.clear();
    Form->DataLogEnabled = false;
    Form->WriteDataLogSettings();
    EXPECT_EQ(Form->CommandQueue, QStringList({ "01,10,05,00,00,01,02,00,00", "01,03,05,00,00,25" }));
    // The scheduling time changed: asked; No queues nothing at all.
    Form->LogSchedulingTime = 9.0 / 24;
    // Times are fractions of a day, so 9.0 / 24 is 09:00. Emptying the queue also removes the
    // enable write, which was not sent, so an empty queue after No means that this part is held
    // back as well.
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::No);
    Form->WriteDataLogSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().last().Icon, PromptIcon::Warning);

    TFerix600Fields f;
    f.LoggingInterval = "5";
    const QString none = BuildDataLogBlock(f);
    // An unused channel slot is filled with FFFF. With no channel chosen, 52 bytes of FF stand for
    // 26 empty slots.
    EXPECT_EQ(none.count(",FF"), 52);
    QStringList all;
    for (int k = 0; k < LogChannelCount(); ++k)
        all += LogChannelEntry(LogChannelRegister(k));
    f.LoggingDestSet = "\"" + all.join("\",\"") + "\"";
    // Every known channel together fills the slots exactly, so no FF is left.
    EXPECT_EQ(BuildDataLogBlock(f).count(",FF"), 0);
    f.LoggingDestSet += ",\"0200: Voltage\"";
    // A repeated entry on top of the full list is refused with an exception and not silently cut
    // off.
    EXPECT_THROW(BuildDataLogBlock(f), ESettingsFieldError);
}

// ---- Settings file ----

TEST_F(Ferix600Form, SettingsFileRoundTrip)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/Feeder.pmt";
    Identified(1, "643:2.20:L", 2);
    Form->PriorityQueue += "01,03,05,00,00,25";
    Drain();
    Form->LogStartTime = 0.4375; // 10:30
    Form->ExportSettingsFile(file, false);
    const QFileDevice::Permissions permissions = QFile::permissions(file);
    EXPECT_TRUE(permissions & QFileDevice::ReadOwner);
    // The mask covers Qt's group and other bits (0x0070 and 0x0007). The owner bits, 0x7000, lie
    // outside it.
    EXPECT_EQ(permissions & 0x00FF, 0) << "the file holds the password: no one else may read it";
    const IniFile written(file);
    EXPECT_EQ(written.ReadString("Ferix 640", "Address", ""), "5");
    EXPECT_EQ(written.ReadString("Ferix 640", "LogStartTime.Time", ""), "0.4375");
    // Dates are day numbers in which 2000-01-01 is 36526. 45356 is 8830 days later: 2024-03-05.
    EXPECT_EQ(written.ReadString("Ferix 640", "LogStartTime.Date", ""), "45356");

    const TFerix600Fields exported = *Form;
    // Emptied first, so that the values compared below can come from nowhere but the file.
    static_cast<TFerix600Fields&>(*Form) = TFerix600Fields();
    Form->Address = "9";
    // The file says 5, the field 9 and the polled address 11. Three different numbers show which
    // one wins.
    Form->DeviceAddress = 11;
    ASSERT_TRUE(Form->ImportSettingsFile(file));
    EXPECT_EQ(Form->Address, "11") << "the address the device is polled at, never the file's";
    EXPECT_EQ(Form->RO1AlarmSetpoint, exported.RO1AlarmSetpoint);
    EXPECT_EQ(Form->LoggingDestSet, exported.LoggingDestSet);
    EXPECT_EQ(Form->Parity, exported.Parity);
    EXPECT_DOUBLE_EQ(Form->LogStartTime, 0.4375);
    EXPECT_DOUBLE_EQ(Form->LogStartDate, exported.LogStartDate);

    // A comma as decimal separator is read too; an empty date reads as 2000-01-01.
    IniFile edited(file);
    edited.WriteString("Ferix 640", "LogEndTime.Time", "0,5");
    edited.WriteString("Ferix 640", "LogEndTime.Date", "");
    ASSERT_TRUE(edited.UpdateFile());
    ASSERT_TRUE(Form->ImportSettingsFile(file));
    EXPECT_DOUBLE_EQ(Form->LogEndTime, 0.5);
    EXPECT_DOUBLE_EQ(Form->LogEndDate, 36526);

    // A file of the other group is refused and changes nothing.
    const TFerix600Fields before = *Form;
    IniFile other(dir.path() + "/Other.pmt");
    other.WriteString("TD580", "Imax", "100");
    // The file is valid in itself but has no section for this form's group, which is what the
    // refusal names.
    ASSERT_TRUE(other.UpdateFile());
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->ImportSettingsFile(other.FileName()));
    EXPECT_TRUE(Asked->Asked().last().Text.contains("\"Ferix 640\""));
    EXPECT_EQ(Form->LoggingDestSet, before.LoggingDestSet);
    EXPECT_EQ(Form->VMaxInput, before.VMaxInput);
    // Send All, which follows the import, sends nothing after a refused one.
    Form->CommandQueue.clear();
    Form->SendAllSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // A successful import lifts the block that the refused one put on Send All.
    ASSERT_TRUE(Form->ImportSettingsFile(file));
    Asked->Answer(PromptAnswer::No); // the edited log times would clear the log: not now
    Form->SendAllSettings();
    // No to the clear question leaves out the data-log part alone; the nine General commands stay
    // queued.
    EXPECT_EQ(Form->CommandQueue.size(), 9) << "the General writes and read-backs";
}

TEST_F(Ferix600Form, AFileValueOutsideItsDomainIsRefusedAndNothingIsSent)
{
    QTemporaryDir dir;
    const QString file = dir.path() + "/Feeder.pmt";
    Identified(1, "643:2.20:L", 2);
    Form->PriorityQueue += "01,03,05,00,00,25";
    Drain();
    Form->ExportSettingsFile(file, false);
    IniFile edited(file);
    // Two keys are spoiled at once. The message may name either, since the order in which they are
    // checked is not part of the rule.
    edited.WriteString("Ferix 640", "RO1AlarmVar", "7");
    edited.WriteString("Ferix 640", "IMaxInput", "12.7");
    edited.WriteString("Ferix 640", "Unknown", "kept");
    ASSERT_TRUE(edited.UpdateFile());

    const TFerix600Fields before = *Form;
    Form->CommandQueue.clear();
    // Taken before the import, so that a write from the import or from Send All would both show up
    // after this point.
    const int writes = Sim.RequestLog().size();
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->ImportSettingsFile(file));
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_TRUE(
        Asked->Asked().last().Text.contains("IMaxInput=12.7") || Asked->Asked().last().Text.contains("RO1AlarmVar=7"))
        << Asked->Asked().last().Text.toStdString();
    // IMaxInput and RO1AlarmVar are compared with the copy taken before, so values from the file
    // would show here.
    EXPECT_EQ(Form->IMaxInput, before.IMaxInput) << "nothing of a refused file is taken";
    EXPECT_EQ(Form->RO1AlarmVar, before.RO1AlarmVar);
    Form->SendAllSettings();
    Drain();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    for (const QString& sent : Sim.RequestLog().mid(writes))
        EXPECT_NE(sent.mid(3, 2), "10") << "written after a refused import: " << sent.toStdString();

    // Exporting keeps the key the program does not know.
    Form->ExportSettingsFile(file, false);
    // The export goes over the file that already exists, and its unknown key must survive that.
    EXPECT_EQ(IniFile(file).ReadString("Ferix 640", "Unknown", ""), "kept");
}

// ---- Logging ----

// A logged cycle as it reaches the CSV logs written from the family's templates.
TEST_F(Ferix600Form, LoggedIntoTheFamilyTemplates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Identified(1, "643:2.20:L");
    Form->LogItems[liRealTime] = true;
    Form->LogItems[liEnergy] = true;
    // 0x0204 is the third float from 0x0200, the power. The cycle must still be logged with that
    // field empty.
    Sim.SetFloat(5, 0x0204, std::nanf(""));
    ASSERT_TRUE(Form->StartMonitoringCycle());
    Drain();

    EXPECT_EQ(Form->MonitoringTemplateName, "Mon_Ferix600");
    ASSERT_TRUE(
        LogOneCsvRecord(*Form, Form->LogItems, Form->MonitoringTemplateName, dir.path(), "Feeder (Ferix 640,COM1,5)"));
    // The file name is made of the device caption, the date and the group, so each logged group
    // has a file of its own.
    const auto rows = [&](const char* group) {
        return CsvLogRows(dir.filePath(QStringLiteral("Feeder (Ferix 640,COM1,5).20240309.%1.csv").arg(group)));
    };
    const QStringList realTime = rows("Real-Time");
    // A header and at least one record must be there before either line is indexed.
    ASSERT_GE(realTime.size(), 2);
    EXPECT_EQ(realTime[0], "Time,Voltage (V),Current (A),Watt (kW)");
    // section(',', 1) cuts off the time, the first field. The trailing comma that remains is the
    // empty power field.
    EXPECT_EQ(realTime[1].section(',', 1), "230.4,5.125,") << "a power that is not a number is an empty field";
    const QStringList energy = rows("Energy");
    ASSERT_GE(energy.size(), 2);
    // Eight commas separate nine titles: the time and eight energies.
    EXPECT_EQ(energy[0].count(','), 8);
    EXPECT_EQ(energy[1].section(',', 1), "1234.56,23.45,1258.01,1211.11,987.65,4.32,991.97,983.33");
}

} // namespace

// The base's reply guard: a reply the window cannot show counts one error of the device, the
// window still got it, and the next exchanges go on.
TEST_F(Ferix600Form, AReplyThatFailsCountsOneErrorAndPollingGoesOn)
{
    Identified(1, "643:2.01:L");
    // Compared as a difference, so errors counted while identifying would not disturb the checks.
    const int errors = Form->ErrorCount;
    Window()->FailOn = 0x0300;
    // Hands over 16 registers as a reply to the read at 0x0300, the one the window is told to fail
    // on.
    Feed(0x0300, QVector<std::uint16_t>(16, 0));
    EXPECT_EQ(Form->ErrorCount, errors + 1);
    ASSERT_FALSE(Window()->Registers.isEmpty());
    EXPECT_EQ(Window()->Registers.back().first, 0x0300);
    const int writes = Window()->WriteReplies;
    Window()->FailOn = 0x0200;
    // The acknowledgement of a write is guarded in the same way: one more error, and the window's
    // count of write replies still goes up.
    Form->DeliverWriteAck(0x0200, 2);
    EXPECT_EQ(Form->ErrorCount, errors + 2);
    EXPECT_EQ(Window()->WriteReplies, writes + 1);
    Window()->FailOn.reset();
    Form->QueuePageReads();
    Drain();
    // With the failure switched off, further reads leave the count where it was, so the form has
    // recovered by itself.
    EXPECT_EQ(Form->ErrorCount, errors + 2);
}
