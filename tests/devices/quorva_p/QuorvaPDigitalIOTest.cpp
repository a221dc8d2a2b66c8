// The Digital I/O pages with the real device window on a simulated meter: input and relay states,
// relay control, the DI counters and their clearing, and the output settings page.

#include "QuorvaPPageFixture.h"
#include "frmQP5_DIDO.h"
#include "frmQP_OutputSettings.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using QuorvaPDigitalIO = QuorvaPPageFixture;

TEST_F(QuorvaPDigitalIO, RelaysAndControlsFollowTheFirmware)
{
    struct TCase {
        const char* Firmware;
        bool Relays;
        bool Control;
    };
    for (const TCase& c :
        { TCase { "3.11", true, false }, TCase { "3.12", true, true }, TCase { "2.00", false, false } }) {
        OpenPage(2, c.Firmware, "Digital I/O", false);
        ASSERT_TRUE(qobject_cast<TFrameQP5_DIDO*>(Shown())) << c.Firmware;
        EXPECT_EQ(Visible("LabelDO1"), c.Relays) << c.Firmware;
        EXPECT_EQ(Visible("LabelDO2Caption"), c.Relays) << c.Firmware;
        EXPECT_EQ(Visible("SpeedDO1"), c.Control) << c.Firmware;
        EXPECT_EQ(Visible("SpeedDO2"), c.Control) << c.Firmware;
    }
}

TEST_F(QuorvaPDigitalIO, StatesCountersAndClearing)
{
    OpenPage(2, "3.12", "Digital I/O", false);
    // The page's cyclic reads bring the states and the counters.
    Sim.SetDiscrete(5, 2, true);
    Sim.SetCoil(5, 1, true);
    for (int k = 0; k < 6; ++k)
        Exchange();
    EXPECT_EQ(Text("LabelDI3"), "ON");
    EXPECT_EQ(Text("LabelDI1"), "OFF");
    EXPECT_EQ(Text("LabelDO2"), "ON");
    EXPECT_EQ(Text("LabelDI4Counter"), "44");
    // A short coil reply is shown as far as it goes.
    Win()->HandleCoilStatus(0, { false });
    EXPECT_EQ(Text("LabelDO1"), "OFF");
    EXPECT_EQ(Text("LabelDO2"), "ON");

    // "Clear DI Counters": No queues nothing; Yes the clear and the counters' read-back.
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::No);
    Child<QPushButton>("ButtonClearDICounters")->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearDICounters")->click();
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,19,02,00,01,02,00,0A", "01,03,21,60,00,08" }));
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to clear DI counters?");
    Drain();
    EXPECT_EQ(Text("LabelDI4Counter"), "0");
    EXPECT_EQ(Sim.Holding(5, 0x2167), 0);

    // Below "3.01" the older map's registers.
    OpenPage(1, "2.50", "Digital I/O", false);
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearDICounters")->click();
    EXPECT_EQ(Form->CommandQueue, (QStringList { "01,10,03,D2,00,01,02,00,0A", "01,03,03,A0,00,08" }));
}

// On a network connection the counters are cleared only with the meter's password, asked first.
TEST_F(QuorvaPDigitalIO, ANetworkClearOfTheCountersAsksForThePasswordFirst)
{
    OpenPage(2, "3.12", "Digital I/O", false, true);
    ASSERT_EQ(Form->DevicePassword, "0012");
    const auto enter = [this](const char* password) {
        Asked->OnDialog([password](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>("EditPasswordInput");
            ASSERT_TRUE(edit);
            edit->setText(QString::fromLatin1(password));
            dialog.accept();
        });
    };
    Form->CommandQueue.clear();
    enter("0013");
    Asked->Answer(PromptAnswer::Ok);
    Child<QPushButton>("ButtonClearDICounters")->click();
    EXPECT_TRUE(Asked->Asked().last().Text.contains("Password is wrong"));
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    Asked->ClearAsked();
    enter("0012");
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonClearDICounters")->click();
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[0].Kind, AskKind::Dialog);
    EXPECT_EQ(Asked->Asked()[1].Text, "Are you sure you want to clear DI counters?");
    EXPECT_EQ(Form->CommandQueue.size(), 2);
}

TEST_F(QuorvaPDigitalIO, RelayControlAsksByTheShownState)
{
    OpenPage(2, "3.12", "Digital I/O", false);
    Form->CommandQueue.clear();
    // A relay whose state has not come yet is offered to be switched on.
    Child<QLabel>("LabelDO1")->clear();
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("SpeedDO1")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to switch Relay 1 on?");
    EXPECT_EQ(Asked->Asked().last().Caption, "Prompt");
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,05,00,00,FF,00" });
    Drain();
    EXPECT_TRUE(Sim.Coil(5, 0));

    Win()->HandleCoilStatus(0, { true, true });
    Asked->Answer(PromptAnswer::No);
    Child<QPushButton>("SpeedDO2")->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to switch Relay 2 off?");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("SpeedDO2")->click();
    EXPECT_EQ(Form->CommandQueue, QStringList { "01,05,00,01,00,00" });
}

TEST_F(QuorvaPDigitalIO, OutputSettingsPagesByFirmware)
{
    OpenPage(2, "2.00", "Digital I/O");
    ASSERT_TRUE(qobject_cast<TFrameQP5_OutputSettings*>(Shown()));
    EXPECT_EQ(Text("LabelDOPulseConst"), "1 Pulse =");
    EXPECT_EQ(Text("LabelDOPulseConstUnit"), "* 0.1kWh/kvarh");
    EXPECT_FALSE(Items("ComboDevBaud").contains("57600"));
    OpenPage(1, "2.01", "Digital I/O");
    EXPECT_EQ(Text("LabelDOPulseConst"), "1 kWh/kvarh =");
    EXPECT_EQ(Text("LabelDOPulseConstUnit"), "Pulse");
    EXPECT_TRUE(Items("ComboDevBaud").contains("57600"));
    EXPECT_TRUE(Child<QLineEdit>("EditDevAddr")->isReadOnly());

    OpenPage(1, "3.11", "Digital I/O");
    ASSERT_TRUE(qobject_cast<TFrameQP9_OutputSettings*>(Shown()));
    EXPECT_EQ(Child<TDeviceRadioGroup>("RadioGroupDO1Type")->ItemCount(), 4);
    EXPECT_FALSE(Visible("GroupBox12"));
    OpenPage(1, "3.12", "Digital I/O");
    EXPECT_EQ(Child<TDeviceRadioGroup>("RadioGroupDO2Type")->ItemCount(), 5);
    EXPECT_TRUE(Visible("GroupBox12"));
    EXPECT_TRUE(Child<QRadioButton>("RadioButtonROOutput0")->isChecked()) << "the meter's latch mode";
}

TEST_F(QuorvaPDigitalIO, UpdateDeviceWritesThePageAndReloadsIt)
{
    OpenPage(1, "3.12", "Digital I/O");
    Child<QLineEdit>("EditDOPulseConst")->setText("2000");
    Child<QRadioButton>("RadioButtonROOutput1")->setChecked(true);
    Child<TDeviceRadioGroup>("RadioGroupDI2Type")->SetItemIndex(1);
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonSetOutputSettings")->click();
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x1905), 2000);
    EXPECT_EQ(Sim.Holding(5, 0x1912), 2) << "Momentary";
    EXPECT_EQ(Sim.Holding(5, 0x1900), 0x0007);
    EXPECT_EQ(Form->OutputSettings.DOPulseConst, "2000");
    EXPECT_EQ(Form->GeneralSettings3.ROOutput, 1);

    // A constant that does not fit is refused with its name, and nothing is queued.
    Child<QLineEdit>("EditDOPulseConst")->setText("60001");
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Child<QPushButton>("ButtonSetOutputSettings")->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().last().Text, "DO Pulse Constant: '60001' is out of range (1~60000)");
}

// A limit's set point is held as its item's register holds it: voltage, frequency and the other
// unsigned items take no negative value, active and reactive power and PF take no value beyond
// signed 16 bits. Refused by the limit's caption with nothing queued; taken values reach the meter.
TEST_F(QuorvaPDigitalIO, AlarmLimitSetPointsTakeTheRangeOfTheirItem)
{
    struct TCase {
        int Item;
        const char* Setpoint;
        int Register; // -1: refused
    };
    const TCase cases[] = {
        { 2, "-5", -1 }, // Volts AN
        { 29, "40", -1 }, // Pwr Factor A: 40000 thousandths
        { 29, "-0.5", 0x10000 - 500 }, { 1, "600", 60000 }, // Frequency: hundredths up to 65535
    };
    OpenPage(1, "3.12", "Digital I/O");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Setpoint);
        Child<QComboBox>("ComboDO1AlarmVar")->setCurrentIndex(c.Item);
        Child<QLineEdit>("EditDO1AlarmSetpoint")->setText(QString::fromLatin1(c.Setpoint));
        Form->CommandQueue.clear();
        Asked->Answer(PromptAnswer::Yes);
        if (c.Register < 0)
            Asked->Answer(PromptAnswer::Ok);
        Child<QPushButton>("ButtonSetOutputSettings")->click();
        if (c.Register < 0) {
            EXPECT_TRUE(Form->CommandQueue.isEmpty());
            const QString refusal = Asked->Asked().last().Text;
            EXPECT_TRUE(refusal.startsWith("Limit 1 Setpoint: '")) << refusal.toStdString();
            continue;
        }
        Drain();
        EXPECT_EQ(Sim.Holding(5, 0x190A), c.Item);
        EXPECT_EQ(Sim.Holding(5, 0x190C), c.Register);
    }
    // A negative active power goes out in two's complement, whatever the ratios.
    Child<QComboBox>("ComboDO1AlarmVar")->setCurrentIndex(20);
    Child<QLineEdit>("EditDO1AlarmSetpoint")->setText("-5");
    Asked->Answer(PromptAnswer::Yes);
    Child<QPushButton>("ButtonSetOutputSettings")->click();
    Drain();
    EXPECT_GE(Sim.Holding(5, 0x190C), 0x8000);
}

} // namespace
