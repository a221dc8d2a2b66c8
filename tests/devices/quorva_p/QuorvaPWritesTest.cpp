#include "FormatSettings.h"
#include "QuorvaPFormFixture.h"
#include "frmPassword.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The General page's fields of a Quorva-P with every value of each layout set.
void FillGeneral(TFormQuorvaP5Form& f)
{
    TQuorvaPGeneralSettings& g = f.GeneralSettings;
    g.Password = "1234";
    g.Address = "9";
    g.Baudrate = "19200";
    g.Parity = 3;
    g.VoltageWiring = 1;
    g.CurrentWiring = 0;
    g.PT1 = "400.0";
    g.PT2 = "100.0";
    g.CT1 = "200";
    g.CT2 = "5";
    g.PowerQCalculationMethod = 1;
    g.BacklightTime = "60";
    g.DemandWndInterval = "15";
    g.VARPF = 1;
    TQuorvaPGeneralSettings3& g3 = f.GeneralSettings3;
    g3.CT41 = "100";
    g3.CT42 = "5";
    g3.INValueType = 1;
    g3.SealsCommCh1 = true;
    g3.SealsClockandTOU = true;
    g3.IbDirection = 1;
    g3.DemandType = 2;
    g3.DemandSubCycle = "1";
    g3.Address2 = "3";
    g3.WiringCheckEnabled = TFlagWord(10);
    g3.WiringCheckLoadType = 0;
    g3.WiringCheckPF = "-0.5";
    g3.RatedU = "220";
    g3.SAGLevel = "80";
    g3.VFailLevel = "20";
    g3.RatedI = "5";
    g3.OverILevel = "120";
    g3.SAGHalfcycle = "10";
    f.OutputSettings.Baudrate2 = "9600";
    f.OutputSettings.Parity2 = 1;
}

void FillDigitalIO(TFormQuorvaP5Form& f)
{
    TQuorvaPOutputSettings& o = f.OutputSettings;
    o.DI1Type = 1;
    o.DI3Type = 1;
    o.DIPulseConst = "1";
    o.DO2Type = 1;
    o.DOPulseConst = "1000";
    o.DOPulseWidth = "100";
    o.DO1Output = 1;
    o.DOAlarmDelay = "600";
    o.DO1AlarmItems = 2; // "Volts AN (V)" of the newer list
    o.DO1AlarmOperator = 1;
    o.DO1AlarmSetpoint = "220";
    o.DO2AlarmItems = 2;
    o.DO2AlarmSetpoint = "230";
    o.Baudrate2 = "9600";
    o.Parity2 = 1;
    o.AlarmBacklight = 1;
}

const QString Older13 = "01,10,01,00,00,0D,1A,04,D2,00,09,4B,00,00,01,00,00,00,00,0F,A0,03,E8,00,C8,00,05,00,01,00,"
                        "3C,00,0F";

const QString Older20 = "01,10,01,00,00,14,28" + Older13.mid(20) + ",00,00,00,00,00,00,00,00,00,00,00,03,00,01";

class QuorvaPWrites : public QuorvaPFormFixture {
protected:
    void Make(int model, const QString& firmware, int page = 8)
    {
        Create(model, page);
        Form->FirmwareVersion = firmware;
        FillGeneral(*Form);
        FillDigitalIO(*Form);
        Form->CommandQueue.clear();
        Form->PriorityQueue.clear();
        Asked->ClearAsked();
    }
    QStringList Messages() const
    {
        QStringList texts;
        for (const AskedQuestion& q : Asked->Asked())
            texts += q.Text;
        return texts;
    }
    FormatSettingsOverride Neutral { FormatSettings() };
};

struct TGeneralCase {
    int Model;
    const char* Firmware;
    QStringList Requests;
};

TEST_F(QuorvaPWrites, GeneralWritesFollowFirmwareAndModel)
{
    const TGeneralCase cases[] = {
        { 0, "2.00", { Older13, "01,03,01,00,00,0D" } },
        { 2, "2.00", { Older20, "01,03,01,00,00,14" } },
        { 3, "1.90",
            { "01,10,01,00,00,0C,18,04,D2,00,09,4B,00,00,01,00,00,00,00,0F,A0,03,E8,00,C8,00,05,00,01,00,3C",
                "01,10,01,12,00,01,02,00,03", "01,03,01,00,00,13" } },
        // "A.01" ranks above "3.01".
        { 2, "A.01",
            { "01,10,10,00,00,04,08,04,D2,00,09,4B,00,00,03",
                "01,10,10,04,00,10,20,00,01,00,00,00,00,0F,A0,03,E8,00,C8,00,05,00,64,00,05,00,01,00,01,00,11,00,00,"
                "00,01,00,00,00,00",
                "01,10,10,25,00,01,02,00,3C", "01,10,10,14,00,04,08,00,02,00,0F,00,01,00,01",
                "01,10,10,26,00,04,08,00,00,00,03,25,80,00,01", "01,10,10,2A,00,03,06,00,0A,00,52,FE,0C",
                "01,10,10,80,00,06,0C,00,DC,00,50,00,14,13,88,00,78,00,0A", "01,03,10,00,00,2D",
                "01,03,10,80,00,06" } },
        // A P3 from "3.01" has no rated values; a P6 neither demand, second port nor wiring check.
        { 0, "3.01",
            { "01,10,10,00,00,04,08,04,D2,00,09,4B,00,00,03",
                "01,10,10,04,00,10,20,00,01,00,00,00,00,0F,A0,03,E8,00,C8,00,05,00,64,00,05,00,01,00,01,00,11,00,00,"
                "00,01,00,00,00,00",
                "01,10,10,25,00,01,02,00,3C", "01,10,10,14,00,04,08,00,02,00,0F,00,01,00,01",
                "01,10,10,26,00,04,08,00,00,00,03,25,80,00,01", "01,10,10,2A,00,03,06,00,0A,00,52,FE,0C",
                "01,03,10,00,00,2D", "01,03,10,80,00,06" } },
        { 3, "3.01",
            { "01,10,10,00,00,04,08,04,D2,00,09,4B,00,00,03",
                "01,10,10,04,00,10,20,00,01,00,00,00,00,0F,A0,03,E8,00,C8,00,05,00,64,00,05,00,01,00,01,00,11,00,00,"
                "00,01,00,00,00,00",
                "01,10,10,25,00,01,02,00,3C", "01,03,10,00,00,2D", "01,03,10,80,00,06" } },
    };
    for (const TGeneralCase& c : cases) {
        Make(c.Model, c.Firmware);
        EXPECT_TRUE(Form->WriteGeneralPage()) << c.Firmware;
        EXPECT_EQ(Form->CommandQueue, c.Requests) << c.Model << " " << c.Firmware;
        EXPECT_TRUE(Asked->Asked().isEmpty()) << c.Firmware;
        EXPECT_EQ(Form->PendingDeviceAddress, 9);
    }
}

TEST_F(QuorvaPWrites, ALoadTypeOutsideRLCIsSentAsTheMetersNone)
{
    // A meter that reported none of R, L, C: the General write and Send All still go, with the
    // meter's none (0) as it came.
    Make(2, "3.01");
    Form->GeneralSettings3.WiringCheckLoadType = -1;
    EXPECT_TRUE(Form->WriteGeneralPage());
    EXPECT_TRUE(Form->CommandQueue.contains("01,10,10,2A,00,03,06,00,0A,00,00,FE,0C"))
        << Form->CommandQueue.join(' ').toStdString();
    EXPECT_TRUE(Asked->Asked().isEmpty());
    Make(2, "3.01");
    Form->GeneralSettings3.WiringCheckLoadType = 2;
    EXPECT_TRUE(Form->WriteGeneralPage());
    EXPECT_TRUE(Form->CommandQueue.contains("01,10,10,2A,00,03,06,00,0A,00,43,FE,0C"));
}

TEST_F(QuorvaPWrites, AddressPasswordAndEnergyQuestion)
{
    // Addresses outside 1..247 are refused with the one prompt; 247 goes.
    for (const char* address : { "0", "248", "x" }) {
        Make(0, "2.00");
        Form->GeneralSettings.Address = address;
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->WriteGeneralPage());
        EXPECT_TRUE(Form->CommandQueue.isEmpty()) << address;
        EXPECT_EQ(Messages(), QStringList { "Invalid device address\nAddress" }) << address;
    }
    Make(0, "2.00");
    Form->GeneralSettings.Address = "247";
    EXPECT_TRUE(Form->WriteGeneralPage());
    EXPECT_TRUE(Form->CommandQueue.first().startsWith("01,10,01,00,00,0D,1A,04,D2,00,F7"));

    // On a network connection the meter's own password goes out, whatever the setting holds.
    Make(0, "2.00");
    Connection.Network = true;
    Form->DevicePassword = "0042";
    EXPECT_TRUE(Form->WriteGeneralPage());
    EXPECT_TRUE(Form->CommandQueue.first().startsWith("01,10,01,00,00,0D,1A,00,2A,00,09"));
    Connection.Network = false;

    // A new energy reading type asks; No writes the old one back, Yes the new one.
    for (const PromptAnswer answer : { PromptAnswer::No, PromptAnswer::Yes }) {
        Make(2, "3.01");
        Form->EnergyResolution = 1;
        Form->GeneralSettings3.EnergyReadingType = 0;
        Asked->Answer(answer);
        EXPECT_TRUE(Form->WriteGeneralPage());
        EXPECT_EQ(Messages(), QStringList { "Are you sure you want to reset energy?" });
        const bool yes = answer == PromptAnswer::Yes;
        EXPECT_TRUE(Form->CommandQueue[1].endsWith(yes ? ",00,00" : ",00,01")) << Form->CommandQueue[1].toStdString();
        EXPECT_EQ(Form->EnergyResolution, yes ? 0 : 1);
    }
}

struct TRefusal {
    int Model;
    const char* Firmware;
    std::function<void(TFormQuorvaP5Form&)> Edit;
    const char* Message;
};

TEST_F(QuorvaPWrites, AFieldThatDoesNotFitIsRefusedAndNothingIsQueued)
{
    const TRefusal cases[] = {
        { 0, "2.00", [](auto& f) { f.GeneralSettings.CT1 = "50001"; }, "CT1: '50001' is out of range (1~50000)" },
        { 0, "2.00", [](auto& f) { f.GeneralSettings.CT2 = "2"; }, "CT2: '2' is not an item of the list" },
        { 0, "2.00", [](auto& f) { f.GeneralSettings.Password = "10000"; },
            "Password: '10000' is out of range (0~9999)" },
        // The rate "57600" that the older page's list lacks is stored as an empty choice.
        { 0, "2.00", [](auto& f) { f.GeneralSettings.Baudrate = ""; }, "Baud Rate: no item is selected" },
        { 0, "2.00", [](auto& f) { f.GeneralSettings.Baudrate = "115200"; },
            "Baud Rate: '115200' is not an item of the list" },
        // The older page's list ends at 38400; 57600 the meter holds goes back as it came, but a
        // rate beyond the register is none.
        { 0, "2.00", [](auto& f) { f.GeneralSettings.Baudrate = "65536"; },
            "Baud Rate: '65536' is not an item of the list" },
        { 2, "2.50", [](auto& f) { f.GeneralSettings.Parity = -1; }, "Parity: no item is selected" },
        // A choice beyond what its register holds (one the register holds without an item is the
        // meter's own, which goes back as it came); a file could hold any number.
        { 0, "2.00", [](auto& f) { f.GeneralSettings.VoltageWiring = 65536; },
            "Voltage: item 65536 is not in the list (0~3)" },
        { 2, "3.01", [](auto& f) { f.GeneralSettings.VoltageWiring = 65536; },
            "Voltage: item 65536 is not in the list (0~4)" },
        { 2, "3.01", [](auto& f) { f.GeneralSettings3.DemandType = 65536; },
            "Demand Type: item 65536 is not in the list (0~3)" },
        { 2, "3.01", [](auto& f) { f.GeneralSettings.VARPF = 65536; },
            "VAR/PF  Convention: item 65536 is not in the list (0~1)" },
        { 0, "2.00", [](auto& f) { f.GeneralSettings.PT1 = "abc"; }, "PT1: 'abc' is not a valid number" },
        // A field of a later block of the newer map: the earlier blocks are not queued either.
        { 2, "3.01", [](auto& f) { f.GeneralSettings3.WiringCheckPF = "abc"; },
            "Expected Power Factor: 'abc' is not a valid number" },
        { 2, "3.01", [](auto& f) { f.GeneralSettings3.RatedU = "401"; },
            "Rated Voltage: '401' is out of range (50~400)" },
    };
    for (const TRefusal& c : cases) {
        Make(c.Model, c.Firmware);
        c.Edit(*Form);
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->WriteGeneralPage());
        EXPECT_TRUE(Form->CommandQueue.isEmpty()) << c.Message;
        EXPECT_EQ(Messages(), QStringList { c.Message });
    }
}

// An empty number says what the field takes, not that a list has no item chosen.
TEST_F(QuorvaPWrites, AnEmptyMailIntervalNamesWhatItTakes)
{
    Make(2, "3.01");
    Form->NetModule2Settings.MNet_Language = 0;
    Form->NetModule2Settings.MNet_MailInterval = "";
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->WriteNetModuleSettings2());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Messages(), QStringList { "Mail Sending Interval: no value is given (0, 5~1440)" });
}

// The module channel's baud rate 0, which the newer map takes as "not set", is what an older map's
// meter holds without an item: it goes back as it came.
TEST_F(QuorvaPWrites, AModuleChannelRateOfZeroGoesBackAsItCame)
{
    Make(1, "3.00");
    Form->OutputSettings.Baudrate2 = "0";
    EXPECT_TRUE(Form->WriteDigitalIOSettings()) << Messages().join(' ').toStdString();
    const QStringList writes = Form->CommandQueue.filter(QStringLiteral("01,10,03,CD,"));
    ASSERT_EQ(writes.size(), 1) << Form->CommandQueue.join(' ').toStdString();
    const int count = writes.first().startsWith(QStringLiteral("01,10,03,CD,00,03")) ? 3 : 1;
    EXPECT_EQ(RequestDataWord(writes.first(), 0x03CD, static_cast<std::uint16_t>(count), 0), 0);
}

struct TDigitalCase {
    int Model;
    const char* Firmware;
    QStringList Requests;
};

TEST_F(QuorvaPWrites, DigitalIOWritesFollowFirmwareAndModel)
{
    const TDigitalCase cases[] = {
        { 1, "3.01",
            { "01,10,19,00,00,02,04,00,05,00,01", "01,10,19,03,00,06,0C,00,00,00,01,03,E8,00,05,00,01,00,00",
                "01,10,19,09,00,08,10,00,02,00,02,00,01,08,98,00,02,00,00,08,FC,00,01", "01,03,19,00,00,11" } },
        // From "3.12" the pulse width goes out in ms and the relay mode follows (Latch is 1).
        { 1, "3.12",
            { "01,10,19,00,00,02,04,00,05,00,01", "01,10,19,03,00,06,0C,00,00,00,01,03,E8,00,64,00,01,00,00",
                "01,10,19,09,00,08,10,00,02,00,02,00,01,08,98,00,02,00,00,08,FC,00,01", "01,03,19,00,00,11",
                "01,10,19,12,00,01,02,00,01", "01,03,19,12,00,01" } },
    };
    for (const TDigitalCase& c : cases) {
        Make(c.Model, c.Firmware, 9);
        EXPECT_TRUE(Form->WriteDigitalIOSettings());
        EXPECT_EQ(Form->CommandQueue, c.Requests) << c.Firmware;
    }

    // The older map: the second port and DI block from "2.01" (or on a P5), else the baud rate alone.
    Make(1, "2.50", 9);
    EXPECT_TRUE(Form->WriteDigitalIOSettings());
    ASSERT_EQ(Form->CommandQueue.size(), 7);
    EXPECT_TRUE(Form->CommandQueue[0].startsWith("01,10,03,C0,00,0D,1A,00,00,00,01,03,E8,00,05,00,01,00,00,00,02"));
    EXPECT_EQ(Form->CommandQueue.mid(1),
        (QStringList { "01,10,03,CD,00,03,06,25,80,00,01,00,01", "01,10,03,D0,00,02,04,00,05,00,01",
            "01,03,03,D0,00,02", "01,03,03,C0,00,0D", "01,03,03,CD,00,03", "01,03,01,00,00,14" }));
    Make(0, "2.00", 9);
    EXPECT_TRUE(Form->WriteDigitalIOSettings());
    ASSERT_EQ(Form->CommandQueue.size(), 3);
    EXPECT_EQ(Form->CommandQueue.mid(1), (QStringList { "01,10,03,CD,00,01,02,25,80", "01,03,03,C0,00,0E" }));

    // Refused before anything is queued: the three builders that once left half their writes.
    const TRefusal refusals[] = {
        { 1, "3.01", [](auto& f) { f.OutputSettings.DOPulseConst = "x"; },
            "DO Pulse Constant: 'x' is not a valid number" },
        { 1, "3.01", [](auto& f) { f.OutputSettings.DIPulseConst = "65536"; },
            "DI Pulse Const: '65536' is out of range (1~65535)" },
        // (-1 is the meter's 0, which goes back as it came: below it no word stands.)
        { 1, "3.12", [](auto& f) { f.GeneralSettings3.ROOutput = -2; }, "DO Control Output: no item is selected" },
        { 1, "3.01", [](auto& f) { f.OutputSettings.DO2Type = -1; }, "DO2 Type: no item is selected" },
    };
    for (const TRefusal& c : refusals) {
        Make(c.Model, c.Firmware, 9);
        c.Edit(*Form);
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->WriteDigitalIOSettings());
        EXPECT_TRUE(Form->CommandQueue.isEmpty()) << c.Message;
        EXPECT_EQ(Messages(), QStringList { c.Message });
    }

    // The relay mode is counted from 1: the meter's 0 and a word past the two modes go back as they came.
    for (const auto& [field, request] :
        { std::pair { -1, "01,10,19,12,00,01,02,00,00" }, std::pair { 6, "01,10,19,12,00,01,02,00,07" } }) {
        Make(1, "3.12", 9);
        Form->GeneralSettings3.ROOutput = field;
        EXPECT_TRUE(Form->WriteDigitalIOSettings());
        EXPECT_TRUE(Form->CommandQueue.contains(QString::fromLatin1(request))) << field;
    }
}

TEST_F(QuorvaPWrites, NetModuleAddressesPortsAndRestart)
{
    Make(1, "3.01", 16);
    TQuorvaPNetModuleSettings n;
    n.MNet_IPAddr = "192.168.  1. 10";
    n.MNet_SubnetMask = "255.255.255.  0";
    n.MNet_Gateway = "192.168.  1.  1";
    n.MNet_DNS1 = "  8.  8.  8.  8";
    n.MNet_DNS2 = "  0.  0.  0.  0";
    n.MNet_ModbusPort = "502";
    n.MNet_WebPort = "80";
    Form->NetModuleSettings = n;
    Asked->Answer(PromptAnswer::No);
    EXPECT_TRUE(Form->WriteNetModuleSettings());
    EXPECT_EQ(Form->CommandQueue,
        (QStringList { "01,10,1C,03,00,0B,16,00,00,C0,A8,01,0A,FF,FF,FF,00,C0,A8,01,01,08,08,08,08,00,00,00,00",
            "01,10,1C,0E,00,02,04,01,F6,00,50", "01,03,1C,03,00,0D" }));
    EXPECT_EQ(Messages(), QStringList { "Are you sure you want to restart QEM-Net module?" });

    // Automatic addresses: one register, below "3.01" at 0x2002; Yes restarts the module.
    Make(1, "2.10", 16);
    Form->NetModuleSettings = n;
    Form->NetModuleSettings.MNet_AutoIP = true;
    Form->NetModuleSettings.MNet_IPAddr = "   .   .   .   ";
    Asked->Answer(PromptAnswer::Yes);
    EXPECT_TRUE(Form->WriteNetModuleSettings());
    EXPECT_EQ(Form->CommandQueue,
        (QStringList { "01,10,20,02,00,01,02,00,01", "01,10,20,0D,00,02,04,01,F6,00,50", "01,03,20,02,00,0D",
            "01,10,01,19,00,01,02,00,01" }));

    for (const auto& [ip, message] : { std::pair { "192.168.  1.256", "IP Address: '256' is out of range (0~255)" },
             std::pair { "   .   .   .   ", "IP Address: '   .   .   .   ' is not a valid IP address" } }) {
        Make(1, "3.01", 16);
        Form->NetModuleSettings = n;
        Form->NetModuleSettings.MNet_IPAddr = ip;
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->WriteNetModuleSettings());
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        EXPECT_EQ(Messages(), QStringList { message }) << "no restart question either";
    }
}

TEST_F(QuorvaPWrites, NetModule2TextsAreFilledOrRefusedAndFlagsFollowTheMap)
{
    Make(2, "3.01", 17);
    TQuorvaPNetModule2Settings n;
    n.MNet_DeviceDescription = QString(31, 'A') + "B";
    n.MNet_Password = "pw";
    n.MNet_MailInterval = "60";
    n.MNet_Mail_RealTimeMetering = true;
    n.MNet_Mail_Sequence = true;
    n.MNet_Mail_PQEvent = true;
    Form->NetModule2Settings = n;
    // Longer than its 15 registers: refused, never cut.
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->WriteNetModuleSettings2());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Messages(), QStringList { "Device Description: the text has 32 characters; the meter takes at most 30" });
    n.MNet_DeviceDescription.chop(2);
    Form->NetModule2Settings = n;
    Asked->Answer(PromptAnswer::No);
    EXPECT_TRUE(Form->WriteNetModuleSettings2());
    const QStringList& q = Form->CommandQueue;
    ASSERT_EQ(q.size(), 8);
    EXPECT_EQ(q[0], "01,10,1D,00,00,0F,1E" + QString(",41").repeated(30));
    EXPECT_EQ(q[1], "01,10,1D,0F,00,07,0E,00,00,70,77" + QString(",00").repeated(10)) << "filled with zero bytes";
    EXPECT_TRUE(q[3].startsWith("01,10,1D,61,00,49,92"));
    EXPECT_TRUE(q[3].endsWith(",00,3C,90,01"));
    EXPECT_EQ(
        q.mid(4), (QStringList { "01,03,1D,00,00,0F", "01,03,1D,0F,00,07", "01,03,1D,16,00,4B", "01,03,1D,61,00,49" }));

    // Below "3.01": 63 registers in the last block and only the older map's six flags.
    Make(2, "2.10", 17);
    Form->NetModule2Settings = n;
    Form->NetModule2Settings.MNet_MailInterval = "abc";
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->WriteNetModuleSettings2());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Form->NetModule2Settings.MNet_MailInterval = "60";
    Asked->Answer(PromptAnswer::No);
    EXPECT_TRUE(Form->WriteNetModuleSettings2());
    EXPECT_TRUE(Form->CommandQueue[3].startsWith("01,10,21,61,00,3F,7E"));
    EXPECT_TRUE(Form->CommandQueue[3].endsWith(",00,3C,80,00"));
    EXPECT_EQ(Form->CommandQueue.last(), "01,03,21,61,00,3F");
}

TEST_F(QuorvaPWrites, TheNewAddressTravelsWithItsOwnWrite)
{
    // The simulated meter moves to the written address and the device follows it.
    Meter = TQuorvaPProfile::FromModelText("P5:3.01");
    Make(2, "3.01");
    EXPECT_TRUE(Form->WriteGeneralPage());
    // A password change queued behind it carries no address and must not take the device back.
    Form->CommandQueue += "01,10,10,00,00,01,02,00,07";
    Drain();
    EXPECT_EQ(Form->DeviceAddress, 9);
    EXPECT_TRUE(Sim.HasUnit(9));
    EXPECT_TRUE(Sent.contains("09,03,10,00,00,2D")) << Sent.join(' ').toStdString();
    EXPECT_TRUE(Sent.contains("09,10,10,00,00,01,02,00,07"));
    EXPECT_EQ(Sim.Holding(9, 0x1000), 7);
    EXPECT_EQ(Form->CommStatus, csNormal);
    EXPECT_EQ(Form->GeneralSettings.Address, "9");

    // Older map: the Digital I/O write at 0x03CD carries no address either.
    Make(1, "2.50", 9);
    Form->DeviceAddress = 5;
    Form->LastCommand = "05,10,03,CD,00,03,06,25,80,00,01,00,01";
    Form->DeliverWriteAck(0x03CD, 3);
    EXPECT_EQ(Form->DeviceAddress, 5);
    Form->LastCommand = Older13;
    Form->DeliverWriteAck(0x0100, 13);
    EXPECT_EQ(Form->DeviceAddress, 9);
}

TEST_F(QuorvaPWrites, SendAllQueuesTheModelsPagesOrShowsTheRefusedOne)
{
    // A P3 at 2.50: the General page alone, no page shown, nothing asked.
    Make(0, "2.50");
    Form->SendAllSettings();
    EXPECT_EQ(Form->CommandQueue, (QStringList { Older20, "01,03,01,00,00,14" }));
    EXPECT_EQ(Form->SendStepPath, "General");
    EXPECT_TRUE(Asked->Asked().isEmpty());

    // A P4 at 3.01 with a pulse constant that is no number: nothing of the run is queued, the
    // General page that built included; the Digital I/O page is the one shown with the message.
    Make(1, "3.01");
    Form->OutputSettings.DOPulseConst = "many";
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Form->SendStepPath, "Digital I/O");
    EXPECT_EQ(Messages(), QStringList { "DO Pulse Constant: 'many' is not a valid number" });

    // Every group of a P4 at 3.01, each network page asking once about the restart.
    Make(1, "3.01");
    Form->NetModuleSettings.MNet_AutoIP = true;
    Form->NetModuleSettings.MNet_ModbusPort = "502";
    Form->NetModuleSettings.MNet_WebPort = "80";
    Form->NetModule2Settings.MNet_MailInterval = "0";
    Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    Form->SendAllSettings();
    EXPECT_EQ(Form->SendStepPath, "Net Module 2");
    EXPECT_EQ(Messages().size(), 2);
    EXPECT_EQ(Form->CommandQueue.size(), 9 + 4 + 3 + 8);

    // An invalid address refuses the whole run: nothing is queued and no later group asks anything.
    Make(1, "3.01");
    Form->GeneralSettings.Address = "0";
    Form->OutputSettings.DOPulseConst = "10";
    Form->NetModuleSettings.MNet_AutoIP = true;
    Form->NetModuleSettings.MNet_ModbusPort = "502";
    Form->NetModuleSettings.MNet_WebPort = "80";
    Form->NetModule2Settings.MNet_MailInterval = "0";
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Pending(), 0);
    EXPECT_EQ(Form->CommandQueue, QStringList());
    EXPECT_EQ(Form->SendStepPath, "General");
}

TEST_F(QuorvaPWrites, SendAllPassesThePasswordGateOnceOverANetwork)
{
    Make(1, "3.01");
    Connection.Network = true;
    Form->DevicePassword = "0042";
    const auto enter = [this](const char* password) {
        Asked->OnDialog([password](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("EditPasswordInput")->setText(password);
            dialog.accept();
        });
    };
    enter("1111");
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "a wrong password sends nothing";

    Form->NetModuleSettings.MNet_AutoIP = true;
    Form->NetModuleSettings.MNet_ModbusPort = "502";
    Form->NetModuleSettings.MNet_WebPort = "80";
    Form->NetModule2Settings.MNet_MailInterval = "0";
    Asked->ClearAsked();
    enter("0042");
    Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    Form->SendAllSettings();
    int dialogs = 0;
    for (const AskedQuestion& q : Asked->Asked())
        dialogs += q.Kind == AskKind::Dialog;
    EXPECT_EQ(dialogs, 1) << "asked once for every group";
    EXPECT_FALSE(Form->CommandQueue.isEmpty());
    EXPECT_TRUE(Form->CommandQueue.first().startsWith("01,10,10,00,00,04,08,00,2A")) << "the meter's own password";
}

} // namespace
