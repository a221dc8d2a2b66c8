/*
 * Checks how edited settings become write frames, and how they are saved to and loaded from a
 * file. A test first fills the form from the simulated meter, edits fields, calls a Write method
 * or SendAllSettings and inspects the queue; draining it lets the meter store the values and the
 * form read them back. A field that cannot be converted stops the whole write with a prompt, so
 * nothing is queued. Model 0 has only the General block, while model 1 adds the demand window and
 * the alarm rules.
 */
#include "IniFile.h"
#include "QuorvaFormFixture.h"
#include "glbQuorvaWrites.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class QuorvaSettings : public QuorvaFormFixture {
protected:
    // The settings a General block read from the simulated meter gives, with a few edits.
    void ReadMeter(int model)
    {
        Meter.ModelCode = model == 1 ? "AA" : "AB";
        Meter.Pt1 = 100000;
        Meter.Pt2 = 100;
        Create(model);
        // The 99 shows that the unit byte of a queued request does not matter, since the meter at
        // the device's address still answers. The General block is read as a consequence of the
        // identification.
        Form->PriorityQueue += "99,03,05,10,00,09";
        Drain();
        ASSERT_EQ(Form->GeneralSettings.PT1, "100000");
    }
};

TEST_F(QuorvaSettings, GeneralWriteFramesAndReadBacksOnBothModels)
{
    ReadMeter(0);
    Form->GeneralSettings.PulseWidth = "1000";
    Form->GeneralSettings.DemandWndInterval = ""; // hidden on this model: not sent, not converted
    ASSERT_TRUE(Form->WriteGeneralSettings());
    ASSERT_EQ(Form->CommandQueue.size(), 2);
    // 0x13 = 19 registers from 0x0100, 0x26 = 38 bytes. PT1 takes two words (0001 86A0 = 100000),
    // PT2 is 0x64 = 100, and the pulse width of 1000 ms goes as 0x32 = 50 steps of 20 ms.
    EXPECT_EQ(Form->CommandQueue[0],
        "01,10,01,00,00,13,26,00,00,00,01,25,80,00,00,00,00,00,01,86,A0,00,64,00,05,00,00,00,01,00,03,00,32,03,E8,"
        "00,00,00,64,00,00,00,64,00,05");
    EXPECT_EQ(Form->CommandQueue[1], "01,03,01,00,00,13");

    // The first write is dropped unsent, so index 0 below is the new frame.
    Form->CommandQueue.clear();
    Form->GeneralSettings.PulseWidth = "30";
    Form->GeneralSettings.Address = "7";
    ASSERT_TRUE(Form->WriteGeneralSettings());
    // The seven header bytes take 21 characters and each register takes six, so this is register
    // 12, at 0x010C. 30 / 20 is 1.5, which is cut to 1.
    EXPECT_EQ(Form->CommandQueue[0].mid(21 + 6 * 12, 5), "00,01") << "30 ms is one step";
    EXPECT_EQ(Form->PendingDeviceAddress, 7);
    Drain();
    EXPECT_EQ(Form->DeviceAddress, 7);
    EXPECT_TRUE(Sim.HasUnit(7)) << "the meter moved with its new address";
    EXPECT_EQ(Sim.Holding(7, 0x010C), 1);

    ReadMeter(1);
    Form->GeneralSettings.DemandWndInterval = "30";
    ASSERT_TRUE(Form->WriteGeneralSettings());
    ASSERT_EQ(Form->CommandQueue.size(), 4);
    // The demand window lies outside the General block, at 0x0113, so it has its own write (30 is
    // 0x1E) and its own read-back.
    EXPECT_EQ(Form->CommandQueue[2], "01,10,01,13,00,01,02,00,1E");
    EXPECT_EQ(Form->CommandQueue[3], "01,03,01,13,00,01");
}

TEST_F(QuorvaSettings, RefusedFieldsQueueNothing)
{
    ReadMeter(1);
    struct Case {
        const char* Name;
        std::function<void(TQuorvaGeneralSettings&)> Edit;
        const char* Message;
    };
    // One field is spoiled per case and the rest stay as read, so the message can only come from
    // that field. The demand window case needs model 1, because model 0 does not convert it.
    const Case cases[] = {
        { "address", [](auto& g) { g.Address = "248"; }, "Invalid device address" },
        { "not a number", [](auto& g) { g.CT1 = "abc"; }, "CT1: 'abc' is not a valid number" },
        { "beyond 16 bits", [](auto& g) { g.PulseConst = "70000"; }, "1 Pulse =: '70000' is out of range" },
        { "no selection", [](auto& g) { g.DO1Output = -1; }, "DO 1 Output: no item is selected" },
        // (One its register holds is the meter's own and goes back as it came.)
        { "beyond the register", [](auto& g) { g.DO1Output = 65536; },
            "DO 1 Output: item 65536 is not in the list (0~8)" },
        { "a fraction", [](auto& g) { g.PT2 = "100.5"; }, "PT2: '100.5' is not a whole number" },
        { "demand window on the Quorva-S", [](auto& g) { g.DemandWndInterval = "0"; }, "is out of range (1~30)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TQuorvaGeneralSettings saved = Form->GeneralSettings;
        c.Edit(Form->GeneralSettings);
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->WriteGeneralSettings());
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        ASSERT_FALSE(Asked->Asked().isEmpty());
        EXPECT_TRUE(Asked->Asked().last().Text.contains(QLatin1String(c.Message)))
            << Asked->Asked().last().Text.toStdString();
        // Put back so that the next case starts from good settings again.
        Form->GeneralSettings = saved;
    }
}

TEST_F(QuorvaSettings, NetworkPasswordWordIsTheMetersOwn)
{
    Meter.Password = 12;
    ReadMeter(0);
    Connection.Network = true;
    // The first read was made without a network and kept the password. Delivering the block again
    // with Network set blanks the shown field, while DevicePassword keeps 0012.
    Form->DeliverRegisters(0x0100, [this] {
        const QVector<std::uint16_t> w = Sim.Words(5, SimBank::Holding, 0x0100, 19);
        return QList<std::uint16_t>(w.begin(), w.end());
    }());
    ASSERT_EQ(Form->GeneralSettings.Password, "");
    ASSERT_TRUE(Form->WriteGeneralSettings());
    // The password word is 0x0C = 12. Taking the blank field as 0 would change the meter's
    // password with every General write.
    EXPECT_TRUE(Form->CommandQueue[0].startsWith("01,10,01,00,00,13,26,00,0C,"));
}

TEST_F(QuorvaSettings, AlarmFramesOverNineRules)
{
    ReadMeter(1);
    // The meter's PT ratio, which the set points are written with: set points in volts as sent.
    Form->PtRatio = 1.0;
    Form->MeterRatios.PtRatio = 1.0;
    TQuorvaAlarmSettings& a = Form->AlarmSettings;
    a = {};
    a.AlarmDelay = 3;
    a.Rules[0] = { true, 29, 0, "-0.5", true, false };
    a.Rules[4] = { true, 1, 1, "250.0", false, true };
    a.Rules[8] = { false, 0, 1, "", false, false };
    ASSERT_TRUE(Form->WriteAlarmSettings());
    ASSERT_EQ(Form->CommandQueue.size(), 3);
    // The first four registers are the enable bits (0x11 for rules 0 and 4), the delay, the bits
    // for DO1 and the bits for DO2. Rules follow, three registers each; the first frame holds
    // rules 0 to 3.
    EXPECT_EQ(Form->CommandQueue[0],
        "01,10,03,30,00,10,20,00,11,00,03,00,01,00,10,00,1D,00,00,FE,0C,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,"
        "00,00,00");
    // Rules 4 to 8. 250.0 V is 2500 = 0x09C4, the nine zero words are the three untouched rules 5
    // to 7, and the empty set point of rule 8 goes as 0.
    EXPECT_EQ(Form->CommandQueue[1],
        "01,10,03,40,00,0F,1E,00,01,00,01,09,C4" + QString(",00,00").repeated(9) + ",00,00,00,01,00,00");
    EXPECT_EQ(Form->CommandQueue[2], "01,03,03,30,00,1F");
    Drain();
    EXPECT_EQ(Form->AlarmSettings.Rules[0].TargetValue, "-0.500") << "read back from the meter";
    EXPECT_EQ(Form->AlarmSettings.Rules[4].TargetValue, "250.0");
    EXPECT_EQ(Form->AlarmSettings.AlarmDelay, 3);

    // A set point beyond 16 bits after scaling is refused, not cut.
    Form->AlarmSettings.Rules[1] = { true, 1, 1, "9000", false, false };
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->WriteAlarmSettings());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_TRUE(Asked->Asked().last().Text.startsWith("Alarm #2 Setpoint:"))
        << Asked->Asked().last().Text.toStdString();
}

// A meter whose PT2 reads 0 has no PT ratio: its voltage set points are refused by name, never sent
// with the ratio shown before; a set point no ratio scales still goes.
TEST_F(QuorvaSettings, NoPtRatioRefusesTheSetpointsItScales)
{
    ReadMeter(1);
    // Changed in the meter behind the form's back; the General read queued next is what brings the
    // 0 in.
    Sim.SetHolding(5, 0x0107, 0);
    Form->CommandQueue += "01,03,01,00,00,13";
    Drain();
    ASSERT_EQ(Form->GeneralSettings.PT2, "") << "the meter's 0: not set";
    EXPECT_EQ(Form->PtRatio, 1000) << "the ratio shown keeps its value";
    Form->AlarmSettings = {};
    Form->AlarmSettings.Rules[0] = { true, 1, 1, "230", false, false };
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->WriteAlarmSettings());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(
        Asked->Asked().last().Text, "Alarm #1 Setpoint: cannot be scaled: no PT ratio (its primary or secondary is 0)");
    // Item 0 is the frequency, which takes no ratio, so the missing one does not matter.
    Form->AlarmSettings.Rules[0] = { true, 0, 1, "50", false, false };
    EXPECT_TRUE(Form->WriteAlarmSettings());
}

TEST_F(QuorvaSettings, SendAllOnEachModelAndAFieldThatDoesNotConvert)
{
    ReadMeter(0);
    Form->SendAllSettings();
    EXPECT_EQ(Form->CommandQueue.size(), 2) << "the Quorva has no alarm settings";
    // SendStepPath names the last group the run reached, which after a failure tells where it
    // stopped.
    EXPECT_EQ(Form->SendStepPath, "General");

    ReadMeter(1);
    // Model 1 converts this field, so it needs a value from 1 to 30 for the run to get through.
    Form->GeneralSettings.DemandWndInterval = "15";
    Form->SendAllSettings();
    // Four requests for General with the demand window, and three for the alarms.
    EXPECT_EQ(Form->CommandQueue.size(), 7);
    EXPECT_EQ(Form->SendStepPath, "Alarm");

    Form->CommandQueue.clear();
    // General converts without trouble and the alarms fail after it, so an empty queue shows that
    // the run is queued as a whole or not at all.
    Form->AlarmSettings.Rules[2] = { true, 1, 1, "high", false, false };
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "nothing of the run, the General writes included";
    EXPECT_EQ(Form->SendStepPath, "Alarm");
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
}

TEST_F(QuorvaSettings, FileRoundTripLeavesAddressAloneAndRefusesAForeignFile)
{
    ReadMeter(1);
    Form->AlarmSettings.Rules[3] = { true, 9, 1, "4.500", true, true };
    Form->GeneralSettings.Password = "0042";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("Feeder.pmt");
    {
        // The target file already holds a foreign section, which the export has to keep.
        QFile other(file);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("[Other]\r\nKept=1\r\n");
    }
    Form->ExportSettingsFile(file, false);
    // The file contains the password, so group and others must not be able to read it.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    const IniFile ini(file);
    EXPECT_EQ(ini.ReadString("Other", "Kept", ""), "1");
    const QStringList keys = ini.ReadSection("Quorva");
    // 19 General keys, six keys for each of the nine rules, and the delay. Rule numbers in keys
    // start at 1, so AlarmRule4 is Rules[3].
    ASSERT_EQ(keys.size(), 19 + 54 + 1);
    EXPECT_EQ(keys[0], "Password");
    EXPECT_EQ(keys[19], "AlarmRule1Enabled");
    EXPECT_EQ(keys.last(), "AlarmDelay");
    EXPECT_EQ(ini.ReadString("Quorva", "AlarmRule4ToDO2", ""), "1");

    const TQuorvaGeneralSettings general = Form->GeneralSettings;
    // Emptied so that what is checked after the import can only come from the file. The two
    // addresses differ on purpose, to show which one wins.
    Form->GeneralSettings = {};
    Form->AlarmSettings = {};
    Form->GeneralSettings.Address = "9";
    Form->DeviceAddress = 11;
    ASSERT_TRUE(Form->ImportSettingsFile(file));
    EXPECT_EQ(Form->GeneralSettings.Address, "11") << "the address the device is polled at, never the file's";
    EXPECT_EQ(Form->GeneralSettings.PT1, general.PT1);
    EXPECT_EQ(Form->GeneralSettings.Password, "0042");
    EXPECT_EQ(Form->AlarmSettings.Rules[3].TargetValue, "4.500");
    EXPECT_TRUE(Form->AlarmSettings.Rules[3].ToDO2);

    const QString foreign = dir.filePath("Other.pmt");
    {
        QFile other(foreign);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // The section name only begins like the expected one; a near match must not be taken for
        // it.
        other.write("[Quorva K]\r\nPT1=5\r\n");
    }
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->ImportSettingsFile(foreign));
    EXPECT_EQ(Form->GeneralSettings.PT1, general.PT1) << "nothing changed";

    // Import and Update Device after the refused import sends nothing and asks nothing; after a good
    // import the builders run again.
    Form->CommandQueue.clear();
    // Cleared so that an empty path afterwards proves that the run never started.
    Form->SendStepPath.clear();
    const qsizetype asked = Asked->Asked().size();
    Form->SendAllSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().size(), asked);
    EXPECT_TRUE(Form->SendStepPath.isEmpty());
    // A good import lifts the block left by the refused one, and the run reaches the alarm step
    // again.
    ASSERT_TRUE(Form->ImportSettingsFile(file));
    Form->SendAllSettings();
    EXPECT_EQ(Form->SendStepPath, "Alarm");
}

} // namespace
