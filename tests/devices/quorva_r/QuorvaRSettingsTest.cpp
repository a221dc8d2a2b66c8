// The X-series Settings pages against the simulated meter: what each page reads and shows, what
// "Update Device" sends, the address change, the password gate and dialog over the network, the
// refused fields, and the device-settings file.

#include "ConnectionFixture.h"
#include "DeviceFormWidget.h"
#include "FormatSettings.h"
#include "IniFile.h"
#include "MainWindowLink.h"
#include "ProgramHome.h"
#include "QuorvaRFamily.h"
#include "QuorvaRFormFixture.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceUI.h"
#include "frmMain.h"
#include "frmPModbus.h"
#include "frmPassword.h"
#include "frmQR_ChangePassword.h"
#include "frmQR_Settings.h"
#include "frmQuorvaR.h"
#include "glbQuorvaRReads.h"
#include "glbQuorvaRWrites.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Adds the password script to the window fixture that the page tests share. Those tests have one
// rhythm: open a model, select a page, drain the queued reads, edit the widgets, queue the
// answers, click, then look at the queue or at the simulator.
class QuorvaRSettings : public QuorvaRWindowFixture {
protected:
    // Types a password into the gate's prompt.
    static ScriptedPrompts::DialogScript Type(const char* text)
    {
        // The lambda keeps the pointer and not the characters, and runs later when the dialog
        // opens, so the text must live that long. String literals do.
        return [text](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("EditPasswordInput")->setText(text);
            dialog.accept();
        };
    }
};

// ---- The five pages ----

TEST_F(QuorvaRSettings, EachPageReadsShowsAndSendsItsRegisters)
{
    // One row for each page, used in the order of its fields: Reads is compared before anything is
    // sent, ShowAndEdit runs once the replies are in, Sent is compared with the simulator's log,
    // and After looks at the page once the read-backs are in.
    struct Case {
        const char* Node;
        int Model;
        const char* Frame;
        const char* Button;
        // Requests as queued, in hex bytes without a checksum. "00,03,10,00,00,13" is function 3
        // from register 0x1000 for 0x13 = 19 registers. The leading 00 holds the place of the unit
        // address, which is filled in on sending.
        QStringList Reads;
        // What the page shows after its reads, then what the user changes.
        std::function<void()> ShowAndEdit;
        // Requests as the simulator received them, now with unit 05 in front.
        // "05,10,10,15,00,01,02,00,01" is function 0x10 at register 0x1015: one register, two
        // bytes, value 1. The order counts too: the writes come first and the reads that refresh
        // the page last.
        QStringList Sent;
        // What the page shows after the read-backs.
        std::function<void()> After;
    };
    // The General write shows the scaling. PT1 "100000.0" goes out in tenths as 1000000 =
    // 0x000F4240 over two registers, and PT2 "100.0" as 1000 = 0x03E8. Password 1234 is 0x04D2,
    // baud rate 19200 is 0x4B00 and the untouched CT1 of 200 is 0x00C8. The ratio expected
    // afterwards is 100000 / 100 = 1000.
    const Case cases[] = {
        { "General", 4, "FrameQR_BaseSettings", "ButtonSetBaseSettings", { "00,03,10,00,00,13", "00,03,10,1A,00,03" },
            [this] {
                EXPECT_EQ(Find<QLineEdit>("EditPassword")->text(), "1234");
                EXPECT_EQ(Find<QLineEdit>("EditPassword")->echoMode(), QLineEdit::Password);
                EXPECT_FALSE(Find<QPushButton>("ButtonChangePassword")->isVisibleTo(Page()));
                EXPECT_EQ(Find<QComboBox>("ComboDevBaud")->currentText(), "9600");
                EXPECT_EQ(Find<QLineEdit>("EditPT1")->text(), "400.0");
                Find<QComboBox>("ComboDevBaud")->setCurrentText("19200");
                Find<QLineEdit>("EditPT1")->setText("100000.0");
                Find<QLineEdit>("EditPT2")->setText("100.0");
                Find<TDeviceRadioGroup>("RadioGroupIcDirection")->SetItemIndex(1);
            },
            { "05,10,10,00,00,09,12,04,D2,00,05,4B,00,00,00,00,00,00,0F,42,40,03,E8,00,C8",
                "05,10,10,12,00,01,02,00,00", "05,10,10,1A,00,03,06,00,00,00,00,00,01", "05,03,10,00,00,13",
                "05,03,10,1A,00,03" },
            [this] {
                EXPECT_EQ(Find<QComboBox>("ComboDevBaud")->currentText(), "19200");
                EXPECT_EQ(Find<TDeviceRadioGroup>("RadioGroupIcDirection")->ItemIndex(), 1);
                EXPECT_DOUBLE_EQ(Form->PtRatio, 1000.0);
            } },
        { "Digital I/O", 4, "FrameQR_OutputSettings", "ButtonSetOutputSettings", { "00,03,10,09,00,16" },
            [this] {
                EXPECT_EQ(Find<QLineEdit>("EditDOPulseWidth")->text(), "80");
                EXPECT_TRUE(Find<QRadioButton>("RadioButtonRO1Output0")->isChecked());
                // 30 ms is one and a half units of 20 ms. One unit is kept, so the page shows 20
                // after the read-back and not the text typed here.
                Find<QLineEdit>("EditDOPulseWidth")->setText("30");
                Find<QRadioButton>("RadioButtonRO2Output1")->setChecked(true);
                Find<TDeviceRadioGroup>("RadioGroupROWorkings")->SetItemIndex(1);
            },
            { "05,10,10,09,00,09,12,00,00,00,01,00,02,00,01,00,0A,00,00,01,F4,00,01,01,F4",
                "05,10,10,1E,00,01,02,00,01", "05,03,10,09,00,16" },
            [this] {
                EXPECT_EQ(Find<QLineEdit>("EditDOPulseWidth")->text(), "20") << "units of 20 ms";
                EXPECT_TRUE(Find<QRadioButton>("RadioButtonRO2Output1")->isChecked());
            } },
        { "Demand", 1, "FrameQR_DemandSettings", "ButtonSetDemandSettings",
            { "00,03,10,13,00,07", "00,03,10,40,00,02" },
            [this] {
                EXPECT_EQ(Find<QLineEdit>("EditDemandTime")->text(), "15");
                EXPECT_EQ(Find<TDeviceRadioGroup>("RadioGroupDemandAlgorithmic")->ItemIndex(), 0);
                Find<TDeviceRadioGroup>("RadioGroupDemandAlgorithmic")->SetItemIndex(3);
                // Both lists are set to index 2, yet the two words at 0x1040 go out as 2 and 3. An
                // index in a list is therefore not always the value of its register.
                Find<QComboBox>("ComboDISyncDemandSelect")->setCurrentIndex(2);
                Find<QComboBox>("ComboDISyncDemandCondition")->setCurrentIndex(2);
            },
            { "05,10,10,13,00,01,02,00,0F", "05,10,10,18,00,02,04,00,08,00,01", "05,10,10,40,00,02,04,00,02,00,03",
                "05,03,10,13,00,07", "05,03,10,40,00,02" },
            [this] {
                EXPECT_EQ(Find<TDeviceRadioGroup>("RadioGroupDemandAlgorithmic")->ItemIndex(), 3);
                EXPECT_EQ(Find<QComboBox>("ComboDISyncDemandCondition")->currentText(), "Any Change");
            } },
        { "Energy", 4, "FrameQR_EnergySettings", "ButtonSetEnergySettings",
            { "00,03,10,28,00,14", "00,03,10,3E,00,02" },
            [this] {
                EXPECT_TRUE(Find<QCheckBox>("CheckEnabledTimeEnergy")->isChecked());
                EXPECT_EQ(Find<QTimeEdit>("TimePickerEnergyFreezeMode1")->time(), QTime(23, 59, 0));
                EXPECT_TRUE(Find<QRadioButton>("RadioButtonEnergyFreezeMode1")->isChecked());
                // The lists count from 0 and the meter's months from 1, so index 11 goes out as
                // 0x000C. The write at 0x1037 carries month 12, day 1 and the time 01:02:03 as
                // five separate words.
                Find<QComboBox>("ComboTimeEnergyClearMode1_M")->setCurrentIndex(11);
                Find<QTimeEdit>("TimePickerTimeEnergyClearMode1")->setTime(QTime(1, 2, 3));
                Find<TDeviceRadioGroup>("RadioGroupSPowerMode")->SetItemIndex(1);
            },
            { "05,10,10,28,00,01,02,00,01", "05,10,10,2B,00,06,0C,00,01,00,01,00,00,00,00,00,00,00,01",
                "05,10,10,32,00,04,08,00,17,00,3B,00,00,00,00", "05,10,10,37,00,05,0A,00,0C,00,01,00,01,00,02,00,03",
                "05,10,10,3E,00,02,04,00,00,00,01", "05,03,10,28,00,14", "05,03,10,3E,00,02" },
            [this] {
                EXPECT_EQ(Find<QComboBox>("ComboTimeEnergyClearMode1_M")->currentText(), "Dec") << "month + 1";
                EXPECT_EQ(Find<QTimeEdit>("TimePickerTimeEnergyClearMode1")->time(), QTime(1, 2, 3));
            } },
        { "Other", 4, "FrameQR_OtherSettings", "ButtonSetOtherSettings", { "00,03,10,15,00,01", "00,03,10,27,00,02" },
            [this] {
                EXPECT_EQ(Find<QLineEdit>("EditRecordInterval")->text(), "15");
                Find<TDeviceRadioGroup>("RadioGroupMaxMinStat")->SetItemIndex(1);
                Find<QLineEdit>("EditRecordInterval")->setText("5");
            },
            { "05,10,10,15,00,01,02,00,01", "05,10,10,27,00,01,02,00,05", "05,03,10,15,00,01", "05,03,10,27,00,02" },
            [this] { EXPECT_EQ(Find<QLineEdit>("EditRecordInterval")->text(), "5"); } },
    };
    // Each row opens its own form for its model, so nothing typed on one page reaches the next
    // row.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Node);
        OpenAndIdentify(c.Model);
        SelectSettings(QString::fromLatin1(c.Node));
        ASSERT_EQ(Page()->objectName(), c.Frame);
        // Selecting the page has only queued its reads at this point. Drain() then sends them, and
        // the widgets hold the meter's values from there on.
        EXPECT_EQ(Form->CommandQueue, c.Reads) << "read once on selection";
        Drain();
        c.ShowAndEdit();
        // Empties the log of the identify and page reads, so that the comparison below sees only
        // what the button caused.
        Sim.ClearLog();
        // Answers are queued ahead of the click, because the click handler asks its question
        // before it returns.
        Asked->Answer(PromptAnswer::Yes);
        Click(c.Button);
        EXPECT_EQ(Asked->Asked().last().Text, "Are you sure you want to send these parameters to the device?");
        EXPECT_EQ(Asked->Asked().last().Caption, "Confirm");
        Drain();
        EXPECT_EQ(Sim.RequestLog(), c.Sent);
        c.After();
    }
}

// Two ways of sending nothing: the user declines the question, or the connection is down and the
// button cannot be pressed at all.
TEST_F(QuorvaRSettings, NoOrAClosedConnectionSendsNothing)
{
    OpenAndIdentify(4);
    SelectSettings("Other");
    Drain();
    Asked->Answer(PromptAnswer::No);
    Click("ButtonSetOtherSettings");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    Connection.Running = false;
    // The flag was changed behind the form's back, so the page has to be told to work out its
    // buttons again.
    Form->RefreshPageEnabling();
    EXPECT_FALSE(Find<QPushButton>("ButtonSetOtherSettings")->isEnabled());
}

// Hiding a group on model 2 must not change the shape of the write. The widgets are out of sight,
// but the request list is as long as on model 4.
TEST_F(QuorvaRSettings, ModelsHideWhatTheyLackAndTheEnergyWriteStillSendsTheTouWords)
{
    OpenAndIdentify(2);
    SelectSettings("Energy");
    Drain();
    auto* page = dynamic_cast<TFrameQR_EnergySettings*>(Page());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->GroupBoxTimeEnergy->isVisibleTo(page));
    EXPECT_FALSE(page->GroupBoxEnergyFreezeMode->isVisibleTo(page));
    EXPECT_FALSE(page->GroupBoxTimeEnergyZone->isVisibleTo(page));
    // The button stands beside the calculation method, clear of it.
    const auto* method = page->findChild<QWidget*>(QStringLiteral("RadioGroupSPowerMode"));
    ASSERT_TRUE(method);
    // Widgets get their final geometry when their layout runs. Activating both layouts here
    // settles the positions without waiting for the event loop.
    page->layout()->activate();
    page->ButtonSetEnergySettings->parentWidget()->layout()->activate();
    const QRect button = page->ButtonSetEnergySettings->geometry();
    EXPECT_GE(button.left(), method->geometry().right());
    // The two vertical ranges must overlap, which is what "beside" means here. The check before it
    // keeps the button to the right of the box.
    EXPECT_TRUE(button.top() <= method->geometry().bottom() && button.bottom() >= method->geometry().top());
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonSetEnergySettings");
    // Five writes and two read-backs, the same count as the Energy row for model 4 has in the test
    // of the five pages.
    EXPECT_EQ(Form->CommandQueue.size(), 7);
    EXPECT_EQ(Form->CommandQueue.value(0), "00,10,10,28,00,01,02,00,01");
    // Takes the unsent requests away, so that they do not mix with those of the next page.
    Form->CommandQueue.clear();

    SelectSettings("Other");
    EXPECT_FALSE(dynamic_cast<TFrameQR_OtherSettings*>(Page())->GroupBoxTrend->isVisibleTo(Page()));
}

// Every action button is compared with the whole queue, so a stray request fails as surely as a
// wrong one. Freezing and clearing the Time of Use registers also queue the 20-register read from
// 0x1028, which refreshes the page. The other two queue a single write.
TEST_F(QuorvaRSettings, EnergyActionsSendOnlyTheirOwnRequests)
{
    OpenAndIdentify(4);
    SelectSettings("Energy");
    Drain();
    // A freeze time typed but not sent stays on the page only.
    Find<QTimeEdit>("TimePickerEnergyFreezeMode1")->setTime(QTime(5, 0, 0));
    struct Case {
        const char* Button;
        const char* Question;
        QStringList Queued;
    };
    const Case cases[] = {
        { "ButtonEnergyFreeze", "Are you sure you want to start freezing energy?",
            { "00,10,10,30,00,02,04,00,00,00,01", "00,03,10,28,00,14" } },
        { "ButtonRTEnergyClear", "Are you sure you want to reset real-time energy?", { "00,10,10,2A,00,01,02,00,01" } },
        { "ButtonTimeEnergyZoneSettingsDefault",
            "Are you sure you want to restore TOU schedules settings to factory defaults?",
            { "00,10,10,29,00,01,02,00,01" } },
        { "ButtonTimeEnergyClear", "Are you sure you want to reset all Time of Use registers?",
            { "00,10,10,35,00,02,04,00,00,00,01", "00,03,10,28,00,14" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Button);
        Asked->Answer(PromptAnswer::Yes);
        Click(c.Button);
        EXPECT_EQ(Asked->Asked().last().Text, c.Question);
        EXPECT_EQ(Form->CommandQueue, c.Queued);
        // The queue is emptied without sending, so the simulator stays as it was until the real
        // freeze below.
        Form->CommandQueue.clear();
    }
    // The freeze and its read-back: the mode comes back "At Once", the typed time is not sent.
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonEnergyFreeze");
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x1030), 0);
    // Register 0x1032 holds the hour of the freeze time. It is still the meter's 23 and not the 5
    // typed on the page.
    EXPECT_EQ(Sim.Holding(5, 0x1032), 23);
    EXPECT_TRUE(Find<QRadioButton>("RadioButtonEnergyFreezeMode0")->isChecked());
}

// ---- Address and refused fields ----

TEST_F(QuorvaRSettings, AnAddressChangeIsFollowedToTheNewUnit)
{
    OpenAndIdentify(4);
    SelectSettings("General");
    Drain();
    Find<QLineEdit>("EditDevAddr")->setText("9");
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonSetBaseSettings");
    // The new address is only noted while the write waits in the queue. DeviceAddress changes once
    // the queue has been worked through.
    EXPECT_EQ(Form->PendingDeviceAddress, 9);
    Sim.ClearLog();
    Drain();
    EXPECT_EQ(Form->DeviceAddress, 9);
    EXPECT_EQ(Form->Caption(), "Feeder (COM1,9)");
    EXPECT_TRUE(Sim.HasUnit(9));
    // The first request is skipped because it is the write that carries the new address and so
    // still goes to unit 5. Those behind it were queued with 00 in front and are addressed when
    // sent, so they already go to unit 9.
    EXPECT_EQ(Sim.RequestLog().mid(1),
        QStringList({ "09,10,10,12,00,01,02,00,00", "09,10,10,1A,00,03,06,00,00,00,00,00,00", "09,03,10,00,00,13",
            "09,03,10,1A,00,03" }));
    EXPECT_EQ(Find<QLineEdit>("EditDevAddr")->text(), "9");

    // Out of range: a box, nothing queued, nothing pending.
    for (const char* address : { "0", "248", "" }) {
        // Modbus units run from 1 to 247, so 0 and 248 are the nearest values on either side of
        // the range. The empty text stands for a field without a number.
        Find<QLineEdit>("EditDevAddr")->setText(address);
        // Two answers are needed: Yes to the question about sending, then Ok to the box that
        // refuses the field.
        Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        Click("ButtonSetBaseSettings");
        EXPECT_EQ(Asked->Asked().last().Text, "Invalid device address\nAddress");
        EXPECT_EQ(Asked->Asked().last().Caption, "Prompt");
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
    }
    // Still the 9 from the accepted change above. The refused attempts leave it alone.
    EXPECT_EQ(Form->PendingDeviceAddress, 9);
}

TEST_F(QuorvaRSettings, AFieldThatDoesNotFitItsRegisterIsRefusedByName)
{
    // A rate the list lacks is the meter's own: shown as it is, and sent back as it came.
    Meter.Baudrate = 1234;
    OpenAndIdentify(4);
    SelectSettings("General");
    Drain();
    // A rate that is not in the list leaves the box without a selection and appears as its
    // placeholder text. The page can therefore tell "the meter's own value" from a choice the user
    // made.
    EXPECT_EQ(Find<QComboBox>("ComboDevBaud")->currentIndex(), -1);
    EXPECT_EQ(Find<QComboBox>("ComboDevBaud")->placeholderText(), "1234");
    // Changes the register in the simulator only. The page has already been read and does not
    // notice, but the fresh reads in the loop below will find a rate the list does have.
    Sim.SetHolding(5, 0x1002, 9600);
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonSetBaseSettings");
    EXPECT_EQ(Form->CommandQueue.filter(QStringLiteral(",04,D2")).size(), 1)
        << Form->CommandQueue.join(' ').toStdString();
    // A single prompt means that only the sending was confirmed and no field was refused.
    EXPECT_EQ(Asked->Asked().size(), 1) << Asked->Asked().last().Text.toStdString();
    Form->CommandQueue.clear();
    Find<QComboBox>("ComboDevBaud")->setCurrentText("9600");

    struct Case {
        const char* Edit;
        const char* Text;
        const char* Field;
    };
    // Several texts lie just past a limit. CT1 has a 16-bit register, so 65536 is one too many.
    // PT1 is sent in tenths over 32 bits, and 429496729.6 gives 4294967296, one more than fits.
    const Case cases[] = {
        { "EditPassword", "-1", "Password" },
        { "EditCT1", "-5", "CT1" },
        { "EditCT1", "65536", "CT1" },
        { "EditCT1", "12.7", "CT1" }, // a whole number: refused, never rounded
        { "EditPT1", "429496729.6", "PT1" },
        { "EditPT2", "abc", "PT2" },
        { "EditLightTime", "", "Turn On the Backlight" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edit);
        Form->CommandQueue.clear();
        // Empties the settings and reads them afresh, so that the bad text of the row before is
        // replaced and only the field under test can be the cause of a refusal.
        Form->Settings = TQuorvaRSettings();
        Form->QueueIdentifyAndPageReads();
        Drain();
        Find<QLineEdit>(c.Edit)->setText(c.Text);
        Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        Click("ButtonSetBaseSettings");
        // One bad field holds back the whole page. The writes and reads for its good fields are
        // not queued either.
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        EXPECT_TRUE(Asked->Asked().last().Text.startsWith(QLatin1String(c.Field) + QLatin1Char(':')))
            << Asked->Asked().last().Text.toStdString();
    }

    // No choice in a radio pair or list of these pages, and no value read for it.
    SelectSettings("Digital I/O");
    Drain();
    // -1 stands for "no item chosen". It is put straight into the settings and loaded into the
    // widgets, since no read from the meter produced it here.
    Form->Settings.DigitalIO.RO1Output = -1;
    Win()->LoadSettingsToPage();
    EXPECT_FALSE(Find<QRadioButton>("RadioButtonRO1Output0")->isChecked());
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Click("ButtonSetOutputSettings");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().last().Text, "RO1 Output Mode: no item is selected");
}

// A relay mode the meter holds without a radio button for it is shown in the box's title with
// neither chosen, and the untouched page's Update sends it back as it came.
TEST_F(QuorvaRSettings, ARelayModeWithoutAnItemGoesBackAsItCame)
{
    OpenAndIdentify(4);
    // Set after the form has opened but before the page is selected, so the page's first read
    // already finds the 5. Neither radio button has that value.
    Sim.SetHolding(5, 0x100E, std::uint16_t { 5 });
    SelectSettings("Digital I/O");
    Drain();
    EXPECT_EQ(Find<QGroupBox>("GroupBoxRO1Output")->title(), "RO1 Output Mode (meter: 5)");
    EXPECT_FALSE(Find<QRadioButton>("RadioButtonRO1Output0")->isChecked());
    EXPECT_FALSE(Find<QRadioButton>("RadioButtonRO1Output1")->isChecked());
    Form->CommandQueue.clear();
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonSetOutputSettings");
    EXPECT_EQ(Asked->Asked().size(), 1) << Asked->Asked().last().Text.toStdString();
    const QStringList writes = Form->CommandQueue.filter(QStringLiteral(",10,10,09,00,09,12,"));
    ASSERT_EQ(writes.size(), 1) << Form->CommandQueue.join(' ').toStdString();
    // Cuts one register out of the request text. Seven fields come first: unit, function, two for
    // the register, two for the count and one for the byte count. Register 0x100E is five words
    // after 0x1009, so its two bytes start at field 7 + 2 * 5 = 17.
    EXPECT_EQ(writes.first().split(QLatin1Char(',')).mid(7 + 2 * 5, 2).join(QLatin1Char(',')), "00,05");

    // A click is the user's choice: the title loses the meter's value.
    Find<QRadioButton>("RadioButtonRO1Output1")->click();
    EXPECT_EQ(Find<QGroupBox>("GroupBoxRO1Output")->title(), "RO1 Output Mode");
}

// ---- Over the network ----

TEST_F(QuorvaRSettings, TheGateOverTheNetworkAndTheMetersOwnPassword)
{
    PasswordOnce once;
    // Set before the form opens, so that identifying the meter and building the page both happen
    // as for a network connection. There the page offers the change button in place of the
    // password field, the reverse of the serial case.
    Connection.Network = true;
    OpenAndIdentify(4);
    SelectSettings("General");
    Drain();
    EXPECT_TRUE(Find<QPushButton>("ButtonChangePassword")->isVisibleTo(Page()));
    EXPECT_FALSE(Find<QLineEdit>("EditPassword")->isVisibleTo(Page()));
    EXPECT_EQ(Form->Settings.General.Password, "") << "the password read stays in the gate";

    // Scripts are used up in order. The password dialog comes before the confirmation, so a wrong
    // password needs only an Ok for the message that follows.
    Asked->OnDialog(Type("1111")).Answer(PromptAnswer::Ok);
    Click("ButtonSetBaseSettings");
    EXPECT_EQ(Asked->Asked().last().Text, "Password is wrong. Can't send these parameters to the device!");
    // Cancelling the dialog ends the matter without another message, so no further answer is
    // queued.
    Asked->OnDialog([](QDialog& d) { d.reject(); });
    Click("ButtonSetBaseSettings");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    Asked->OnDialog(Type("1234")).Answer(PromptAnswer::Yes);
    Click("ButtonSetBaseSettings");
    // Three writes and two read-backs. The first carries 0x04D2 = 1234 although the page's own
    // settings hold no password: it is taken from the form's DevicePassword.
    ASSERT_EQ(Form->CommandQueue.size(), 5);
    EXPECT_TRUE(Form->CommandQueue.first().startsWith("00,10,10,00,00,09,12,04,D2,")) << "the meter's password";
    Form->CommandQueue.clear();
    const auto asked = Asked->Asked().size();
    Asked->Answer(PromptAnswer::Yes);
    Click("ButtonSetBaseSettings");
    EXPECT_EQ(Asked->Asked().size(), asked + 1) << "the password is asked once per run";
    Form->CommandQueue.clear();

    // Before the meter's password is known, the General write cannot carry it.
    Form->DevicePassword.clear();
    // The write is called on the form directly, without the page's button. The only prompt is
    // therefore the one that refuses the password field, and one Ok is enough.
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->WriteGeneralSettings());
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_TRUE(Asked->Asked().last().Text.startsWith("Password:"));
}

// Runs an address change and a password change through the same queue. The second is queued before
// the first has been sent, so it must neither undo the new address nor go to the old one.
TEST_F(QuorvaRSettings, APasswordChangeKeepsTheNewAddressAndTheNextWriteAsksAgain)
{
    PasswordOnce once;
    Connection.Network = true;
    OpenAndIdentify(4);
    SelectSettings("General");
    Drain();
    Asked->OnDialog(Type("1234")).Answer(PromptAnswer::Yes);
    // Queues a General update that moves the meter to unit 9. It is left undrained on purpose, and
    // its five requests stay at the front of the queue.
    Find<QLineEdit>("EditDevAddr")->setText("9");
    Click("ButtonSetBaseSettings");

    // Makes a script that fills the three fields and presses OK, so the dialog runs its own
    // checks. The cast is not checked at run time, so use it only where the prompt is the password
    // change dialog. The captured pointers need texts that are still alive when the dialog opens.
    const auto change = [](const char* old, const char* first, const char* second) {
        return [=](QDialog& dialog) {
            auto& d = static_cast<TFormQRChangePassword&>(dialog);
            EXPECT_EQ(d.windowTitle(), "Change Password");
            EXPECT_EQ(d.EditNewPassword->echoMode(), QLineEdit::Password);
            d.EditOldPassword->setText(old);
            d.EditNewPassword->setText(first);
            d.EditRepeatPassword->setText(second);
            d.ButtonOK->click();
        };
    };
    // A wrong old password (without its leading digits) and two different new ones queue nothing.
    Asked->OnDialog(change("234", "4321", "4321")).Answer(PromptAnswer::Ok);
    Click("ButtonChangePassword");
    EXPECT_EQ(Asked->Asked().last().Text, "Old password is incorrect");
    Asked->OnDialog(change("1234", "4321", "4322")).Answer(PromptAnswer::Ok);
    Click("ButtonChangePassword");
    EXPECT_EQ(Asked->Asked().last().Text, "The new password entered twice is inconsistent");
    // The five requests of the General update are still there and nothing was added by the two
    // failed attempts.
    EXPECT_EQ(Form->CommandQueue.size(), 5);

    Asked->OnDialog(change("1234", "4321", "4321"));
    Click("ButtonChangePassword");
    // Only register 0x1000 is written, with 4321 = 0x10E1. The 19-register read behind it brings
    // the new password back into the form.
    EXPECT_EQ(Form->CommandQueue.mid(5), QStringList({ "00,10,10,00,00,01,02,10,E1", "00,03,10,00,00,13" }));
    EXPECT_EQ(Form->PendingDeviceAddress, 5) << "queued while the device was still at 5";
    Drain();
    EXPECT_EQ(Form->DeviceAddress, 9) << "the password write does not move the device back";
    // The queue ran in order: the General write moved the meter from 5 to 9, then the password
    // write, addressed on sending, went to unit 9.
    EXPECT_EQ(Sim.Holding(9, 0x1000), 4321);
    EXPECT_EQ(Form->DevicePassword, "4321");

    const auto asked = Asked->Asked().size();
    Asked->OnDialog(Type("4321")).Answer(PromptAnswer::Yes);
    Click("ButtonSetBaseSettings");
    // Two prompts, the password dialog and the confirmation. Had the earlier password still
    // counted, there would be just one.
    EXPECT_EQ(Asked->Asked().size(), asked + 2) << "the password is asked again";
    EXPECT_TRUE(Form->CommandQueue.first().startsWith("00,10,10,00,00,09,12,10,E1,00,09,"));
}

// ---- Builders of the other three pages ----

TEST(QuorvaRWrites, AlarmTouAndEligibilityWordsAndTheirRefusals)
{
    FormatSettingsOverride neutral { FormatSettings() };
    TQuorvaRMeterState state;
    TQuorvaRSettings& s = state.Settings;
    // Gives all rules values that fit, so that a result or a refusal below can only come from the
    // entries changed afterwards.
    for (TQuorvaRAlarmRule& rule : s.Alarm.Rules) {
        rule.Items = 1;
        rule.TargetValue = QStringLiteral("230");
        rule.Delay = QStringLiteral("1000 ms");
    }
    s.Alarm.Rules[0].Items = 29; // power factor
    s.Alarm.Rules[0].TargetValue = "-5";
    s.Alarm.Rules[0].Delay = "15";
    s.Alarm.Rules[0].Operator = 2;
    // A rule without an item keeps its place in the block. Its item goes out as FFFF and its
    // target as 0, so the text "not read" is never parsed into a refusal.
    s.Alarm.Rules[1].Items = -1;
    s.Alarm.Rules[1].TargetValue = "not read";
    s.Alarm.Rules[2].Enabled = true;
    s.Alarm.Rules[2].ToRO2 = true;
    s.Alarm.RulePairs[2] = true;
    s.Alarm.DITriggerWaveformCapture[1] = 3;
    QStringList alarm = QuorvaR::AlarmSettingsRequests(state);
    ASSERT_EQ(alarm.size(), 9);
    // The inputs share one word. Entry 1 holds 3, which lands two bits up: 3 * 4 = 12 = 0x0C.
    EXPECT_EQ(alarm.at(1), "00,10,10,25,00,01,02,00,0C");
    // All 16 rules go out in one block of 16 * 5 = 80 = 0x50 words. In rule 0, item 29 is 0x001D,
    // operator 2 goes out as 3, the target -5 in thousandths is -5000 = 0xEC78, and a delay of 15
    // ms becomes 2 units of 10 ms. In rule 1, "1000 ms" gives 100 = 0x0064.
    EXPECT_TRUE(alarm.at(2).startsWith("00,10,14,F0,00,50,A0,00,1D,00,03,EC,78,00,02,00,00,FF,FF,00,01,00,00,00,64,"))
        << alarm.at(2).toStdString();
    // Three flag words with one bit for each rule or pair. Each of the three flags set at index 2
    // gives 1 shifted left by two, which is 4.
    EXPECT_EQ(alarm.at(3), "00,10,10,1F,00,06,0C,00,04,00,00,00,00,00,00,00,04,00,04");
    EXPECT_EQ(alarm.mid(5),
        QStringList({ "00,03,10,1D,00,08", "00,03,10,3D,00,01", "00,03,14,F0,00,50", "00,03,10,25,00,01" }));
    s.Alarm.Rules[15].TargetValue = "7000"; // 70000 tenths of a volt: no register holds it
    EXPECT_THROW(QuorvaR::AlarmSettingsRequests(state), ESettingsFieldError);

    for (TQuorvaRTouSeason& season : s.Tou) {
        season.FromDay = QStringLiteral("1");
        season.ToDay = QStringLiteral("31");
    }
    // Months count from 0 in the settings and from 1 in the registers. 11 becomes 0x000C here, and
    // the untouched start month 0 becomes 1. The day 31 and the time 23:59:59 follow as 0x1F,
    // 0x17, 0x3B and 0x3B.
    s.Tou[0].ToMonth = 11;
    s.Tou[0].ToTime = EncodeTimeValue(23, 59, 59);
    // A sector without a tariff is allowed and goes out as FFFF, further along the same write.
    s.Tou[0].Sectors[0].Tariff = -1;
    const QStringList tou = QuorvaR::TouSettingsRequests(state);
    ASSERT_EQ(tou.size(), 8);
    EXPECT_TRUE(
        tou.at(0).startsWith("00,10,10,86,00,4B,96,00,00,00,01,00,01,00,00,00,00,00,00,00,0C,00,1F,00,17,00,3B,00,3B,"
                             "00,00,00,00,00,00,00,00,00,00,00,00,00,00,FF,FF,"))
        << tou.at(0).toStdString();
    EXPECT_EQ(tou.mid(4),
        QStringList({ "00,03,10,86,00,4B", "00,03,10,D1,00,4C", "00,03,11,1C,00,4B", "00,03,11,67,00,4C" }));
    s.Tou[3].ToDay = "32";
    EXPECT_THROW(QuorvaR::TouSettingsRequests(state), ESettingsFieldError) << "day 32 queues no season";

    for (QString& limit : s.VoltageEligibility.Limits)
        limit = QStringLiteral("230");
    s.VoltageEligibility.VoltageEligibilityClearAssignedDate = EncodeDateValue(2024, 5, 6);
    // A date that was never set still has to fill its registers. It goes out as 2000-01-01, which
    // is 07D0, 0001, 0001 in the write at 0x32B8.
    s.VoltageEligibility.VoltageEligibilityFreezeAssignedDate = NoDateValue;
    // Limits are typed as primary volts and sent as secondary tenths: 230 * 10 / 100 = 23 =
    // 0x0017.
    state.MeterRatios.PtRatio = 100;
    const QStringList ve = QuorvaR::VoltageEligibilitySettingsRequests(state);
    EXPECT_EQ(ve.value(0), "00,10,32,A8,00,07,0E,00,17,00,17,00,17,00,17,00,17,00,17,00,00");
    EXPECT_EQ(ve.value(1), "00,10,32,B0,00,07,0E,07,E8,00,05,00,06,00,00,00,00,00,00,00,00");
    EXPECT_EQ(ve.value(2), "00,10,32,B8,00,06,0C,07,D0,00,01,00,01,00,00,00,00,00,00");
    EXPECT_EQ(ve.value(3), "00,03,32,A8,00,16");
    // Unlike an alarm item or a tariff, a mode of -1 has no register value of its own and is
    // refused.
    s.VoltageEligibility.VoltageEligibilityClearMode = -1;
    EXPECT_THROW(QuorvaR::VoltageEligibilitySettingsRequests(state), ESettingsFieldError);
}

// ---- The device-settings file ----

class QuorvaRSettingsFile : public QuorvaRFormFixture {
protected:
    QString Path(const char* name) const { return Dir.path() + QLatin1Char('/') + QLatin1String(name); }
    // A file that cannot be opened reads as empty, so the comparison of its text fails instead.
    static QByteArray Contents(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper only, and
    // the calling test runs on.
    static void Write(const QString& path, const QByteArray& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QTemporaryDir Dir;
    FormatSettingsOverride Neutral { FormatSettings() };
};

// No reads are drained here, so the file shows the defaults of a form that has not heard from a
// meter: empty texts, zero numbers and the fallback date.
TEST_F(QuorvaRSettingsFile, AFreshFormWritesEveryKeyInOrderTwiceAlike)
{
    Create(4);
    const QString file = Path("fresh.pmt");
    Form->ExportSettingsFile(file, false);
    const QByteArray text = Contents(file);
    // Splitting at the line feed leaves the carriage return on each line and an empty last entry
    // behind the final line end. Both are part of the expected values.
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_EQ(lines.size(), 1 + 383 + 1 + 1) << "the section, its keys, an empty line, the end of the last line";
    EXPECT_EQ(lines.at(0), "[Quorva-R]\r");
    EXPECT_EQ(lines.at(1), "Password=\r");
    EXPECT_EQ(lines.at(2), "Address=\r");
    EXPECT_EQ(lines.at(4), "VoltageWiring=0\r");
    EXPECT_TRUE(lines.contains("EnergyFreezeAssignedTime=00:00:00\r"));
    EXPECT_TRUE(lines.contains("VoltageEligibilityClearAssignedDate=2000-01-01\r"));
    EXPECT_EQ(lines.at(383), "TrendRecordTimeInterval=\r");
    EXPECT_EQ(lines.at(384), "\r");
    EXPECT_EQ(lines.at(385), "");
    const TSettingsFileKeys keys = QuorvaR::SettingKeys(Form->Settings, "Quorva-R");
    for (int k = 0; k < keys.size(); ++k)
        EXPECT_TRUE(lines.at(k + 1).startsWith(keys.at(k).Key.toLatin1() + '=')) << k;
    // Dates are day counts from 1899-12-30, and 36526 is 2000-01-01.
    EXPECT_DOUBLE_EQ(Form->Settings.VoltageEligibility.VoltageEligibilityFreezeAssignedDate, 36526.0);
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions())
        << "readable by its owner only";
    // The second export finds its own section already there and must replace it, not add another.
    Form->ExportSettingsFile(file, false);
    EXPECT_EQ(Contents(file), text);
}

TEST_F(QuorvaRSettingsFile, ARoundTripRestoresAllButAddressAndKeepsForeignSections)
{
    Create(4);
    // Everything the meter holds, as the pages read it.
    for (int page = 43; page <= 50; ++page)
        Form->CommandQueue += QuorvaR::PageReads(page);
    // Sends the queued reads of the pages in one go, so the settings hold the simulator's values
    // before they are changed and exported.
    Drain();
    Form->Settings.Tou[2].Sectors[1].Tariff = -1;
    Form->Settings.Alarm.Rules[3].TargetValue = "12.5";
    // Adds a fraction that the file cannot hold, since times are written as hh:mm:ss. 07:08:09 is
    // second 25689, so the 25689.4 stored here comes back as 25689.
    Form->Settings.Tou[0].FromTime = EncodeTimeValue(7, 8, 9) + 0.4 / 86400;
    const QString file = Path("round.pmt");
    // Two sections of other owners, with a comment and no empty line between them. The export
    // keeps both, puts an empty line after each and adds its own section at the end.
    Write(file, "[Quorva-P5]\r\nPT1=1\r\n; a comment\r\n[Other]\r\nA=1\r\n");
    Form->ExportSettingsFile(file, false);
    const QByteArray text = Contents(file);
    EXPECT_TRUE(text.startsWith("[Quorva-P5]\r\nPT1=1\r\n; a comment\r\n\r\n[Other]\r\nA=1\r\n\r\n[Quorva-R]\r\n"))
        << text.left(80).data();
    EXPECT_FALSE(text.contains("Password=1234")) << "the password is never written";

    // A copy to compare with, since the form's settings are emptied next. It must outlive the list
    // built from it, whose fields point into it.
    TQuorvaRSettings exported = Form->Settings;
    Form->Settings = TQuorvaRSettings();
    // Values the import must treat differently: the address is replaced by the one in use, while
    // the password stays because the file has none to give.
    Form->Settings.General.Address = "77";
    Form->Settings.General.Password = "1234";
    ASSERT_TRUE(Form->ImportSettingsFile(file));
    EXPECT_EQ(Form->Settings.General.Address, "5") << "not the file's: the address the device is polled at";
    const TSettingsFileKeys imported = QuorvaR::SettingKeys(Form->Settings, "Quorva-R");
    const TSettingsFileKeys before = QuorvaR::SettingKeys(exported, "Quorva-R");
    // Both lists are walked by index, which works only while they have equal length and order.
    ASSERT_EQ(imported.size(), before.size());
    for (qsizetype k = 0; k < imported.size(); ++k) {
        const TSettingsFileKey& key = imported.at(k);
        if (key.Key == "Address")
            continue;
        // Returns the day count behind a time or a date field, or null for the other kinds, which
        // the branches further down compare by their own type.
        const auto dayCount = [](const TSettingsFileKey& f) -> const double* {
            if (const auto* time = std::get_if<TDayCountTime>(&f.Field))
                return time->Value;
            if (const auto* date = std::get_if<TDayCountDate>(&f.Field))
                return date->Value;
            return nullptr;
        };
        // The stored value is cut to whole seconds before comparing, as the file does. The small
        // amount added first keeps a time that floating point left just under a full second from
        // dropping to the one before.
        if (const double* value = dayCount(key))
            EXPECT_EQ(std::lround(*value * 86400), std::lround(std::floor(*dayCount(before.at(k)) * 86400 + 1e-6)))
                << key.Key.toStdString();
        else if (const auto* text = std::get_if<QString*>(&key.Field))
            EXPECT_EQ(**text, *std::get<QString*>(before.at(k).Field)) << key.Key.toStdString();
        else if (const auto* number = std::get_if<int*>(&key.Field))
            EXPECT_EQ(**number, *std::get<int*>(before.at(k).Field)) << key.Key.toStdString();
        else if (const auto* flag = std::get_if<TFlagWord*>(&key.Field))
            EXPECT_EQ((*flag)->Word, std::get<TFlagWord*>(before.at(k).Field)->Word) << key.Key.toStdString();
        else
            EXPECT_EQ(*std::get<bool*>(key.Field), *std::get<bool*>(before.at(k).Field)) << key.Key.toStdString();
    }
    EXPECT_EQ(Form->Settings.Tou[2].Sectors[1].Tariff, -1);
    EXPECT_EQ(Form->Settings.General.Password, "1234") << "a file without a password keeps the one in use";
}

// Starts from settings that differ from the defaults, then imports a file with a few keys in odd
// spellings. What the file names must change, and what it lacks must stay.
TEST_F(QuorvaRSettingsFile, ImportKeepsWhatTheFileLacksReadsCaseBlindKeysAndRefusesForeignFiles)
{
    Create(4);
    Form->Settings.General.CT1 = "200";
    Form->Settings.DigitalIO.DOType = 1;
    const QString partial = Path("partial.pmt");
    Write(partial,
        "[QUORVA-R]\r\nct1 = 500\r\nEnabledTou=7\r\nVoltageEligibilityClearAssignedDate=1899-12-30\r\n"
        "VoltageEligibilityFreezeAssignedDate=\r\nEnergyFreezeAssignedTime=12:34:56\r\n"
        "TOUClearAssignedTime=\r\n");
    ASSERT_TRUE(Form->ImportSettingsFile(partial));
    EXPECT_EQ(Form->Settings.General.CT1, "500");
    EXPECT_EQ(Form->Settings.DigitalIO.DOType, 1) << "a missing key leaves its setting as it was";
    // The file says 7, so a flag counts as on for more than the value 1.
    EXPECT_TRUE(Form->Settings.Energy.EnabledTOU.On());
    // 1899-12-30 is day 0 and stands for "no date". It and the empty date both become 2000-01-01,
    // while an empty time becomes 0, which is midnight.
    EXPECT_DOUBLE_EQ(Form->Settings.VoltageEligibility.VoltageEligibilityClearAssignedDate, 36526.0);
    EXPECT_DOUBLE_EQ(Form->Settings.VoltageEligibility.VoltageEligibilityFreezeAssignedDate, 36526.0);
    EXPECT_DOUBLE_EQ(Form->Settings.Energy.EnergyFreezeAssignedTime, EncodeTimeValue(12, 34, 56));
    EXPECT_DOUBLE_EQ(Form->Settings.Energy.TOUClearAssignedTime, 0.0);

    const QString foreign = Path("foreign.pmt");
    Write(foreign, "[Quorva-P5]\r\nCT1=5\r\n");
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->ImportSettingsFile(foreign));
    EXPECT_TRUE(Asked->Asked().last().Text.contains("holds no Quorva-R device settings"));
    EXPECT_EQ(Form->Settings.General.CT1, "500") << "nothing changed";
    // A path without a file raises a message as well, so an answer has to be waiting for it.
    Asked->Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Form->ImportSettingsFile(Path("missing.pmt")));
    EXPECT_EQ(Form->Settings.General.CT1, "500");
}

TEST_F(QuorvaRSettingsFile, AValueOutsideItsFieldRefusesTheWholeFile)
{
    Create(4);
    Form->Settings.General.CT1 = "200";
    const QString file = Path("outside.pmt");
    // The 16-bit limit is met in several forms: 65536 directly, and PT2 "6553.6" as 65536 tenths.
    // CT1 takes whole numbers only, so 12.7 is not rounded to fit.
    for (const char* line : { "DO1Output=65536", "AlarmRule2Items=999", "Baudrate=65536", "CT1=12.7", "PT2=6553.6" }) {
        SCOPED_TRACE(line);
        // A good line stands before the bad one. If values were taken over as they were read,
        // DOType would already be 1 when the bad line stopped the import.
        Write(file, QByteArray("[Quorva-R]\r\nDOType=1\r\n") + line + "\r\n");
        Asked->Answer(PromptAnswer::Ok);
        EXPECT_FALSE(Form->ImportSettingsFile(file));
        EXPECT_TRUE(Asked->Asked().last().Text.contains(QLatin1String(line)))
            << Asked->Asked().last().Text.toStdString();
        EXPECT_EQ(Form->Settings.General.CT1, "200") << "nothing of the file taken";
        EXPECT_EQ(Form->Settings.DigitalIO.DOType, 0);
    }
}

TEST_F(QuorvaRSettingsFile, ExportWithTheStoreFlagTakesThePageOnShow)
{
    // Unlike the other tests of this fixture, this one needs a real window, because the flag
    // decides whether the page's widgets are stored first.
    Create(4, 0, QuorvaRWindowClass());
    ASSERT_TRUE(QTest::qWaitFor([this] { return PageOnShow(*Form) != nullptr; }, 5000));
    auto* window = dynamic_cast<TFormQuorvaR*>(Form->DeviceFrame);
    window->PageControlIndex->setCurrentWidget(window->TabSheetParaSet);
    window->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(window->TreeViewSettings, "Other"));
    Drain();
    // Typed into the widget only. The settings still hold the 15 read from the meter, and that is
    // what the export without the flag writes.
    PageOnShow(*Form)->findChild<QLineEdit*>("EditRecordInterval")->setText("33");
    Form->ExportSettingsFile(Path("closing.pmt"), false);
    EXPECT_TRUE(Contents(Path("closing.pmt")).contains("TrendRecordTimeInterval=15\r\n"));
    Form->ExportSettingsFile(Path("export.pmt"), true);
    EXPECT_TRUE(Contents(Path("export.pmt")).contains("TrendRecordTimeInterval=33\r\n"));
    // An import reloads the page on show.
    Write(Path("in.pmt"), "[Quorva-R]\r\nTrendRecordTimeInterval=44\r\n");
    // Importing must also refresh the widget, which still shows the 33 typed before.
    ASSERT_TRUE(Form->ImportSettingsFile(Path("in.pmt")));
    EXPECT_EQ(PageOnShow(*Form)->findChild<QLineEdit*>("EditRecordInterval")->text(), "44");
    // A file that cannot be written: a message, nothing raised.
    Asked->Answer(PromptAnswer::Ok);
    Form->ExportSettingsFile(Path("no/such/folder.pmt"), false);
    EXPECT_TRUE(Asked->Asked().last().Text.startsWith("The device settings could not be written"));
}

// ---- Through the main window ----

TEST(QuorvaRSettingsMainWindow, StartUpImportExportImportAndTheCloseTimeSave)
{
    QTemporaryDir dir;
    const QString home = UseProgramHome(dir);
    ASSERT_FALSE(home.isEmpty());
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("PMT")));
    ScriptedPrompts script;
    const TDeviceFamilyCreator previous = RegisterQuorvaRFamily();
    {
        QFile f(home + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(
            "[Comm]\r\nComCount=1\r\nDeviceAllSaved=1\r\n[Port_0]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\n"
            "Port=502\r\n[Monitoring]\r\nMonCount=1\r\n"
            "[Meter_0]\r\nPortID=Net\r\nDevTypeIndex=3\r\nDevTypeName=Quorva-R7\r\nDevAddr=3\r\nDevMemo=Feeder\r\n");
    }
    // The file name is made from the form's caption, so it must match the memo, the port name and
    // the address in the ini file above. Otherwise start-up would not find the file.
    const QString saved = DeviceSettingsFileName(QStringLiteral("Feeder (Net,3)"));
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Only three keys are given. The address 99 is there to show that an import does not take
        // it over.
        f.write("[Quorva-R]\r\nAddress=99\r\nTrendRecordTimeInterval=42\r\nCT1=300\r\n");
    }
    const QString exported = dir.path() + QStringLiteral("/exported.pmt");
    {
        auto window
            = std::make_unique<TFormOrblink>(TInstanceRegistry(dir.path() + QStringLiteral("/config")), QStringList());
        window->FormCreate();
        window->show();
        window->UpdateActions();
        window->TimerShowDialog()->stop();
        auto* form = TDeviceFormWidget::DeviceOf<TFormQuorvaRForm>(MdiChildForms(true).value(0));
        ASSERT_TRUE(form);
        EXPECT_EQ(form->Settings.Other.TrendRecordTimeInterval, "42") << "imported at start-up";
        EXPECT_EQ(form->Settings.General.Address, "3") << "the device's own address";

        // The export asks a question first and for the file name second, so the answers are queued
        // in that order.
        script.Answer(PromptAnswer::Yes).AnswerFile(exported);
        window->Action(QStringLiteral("ToolsExportDevicePara"))->trigger();
        EXPECT_EQ(IniFile(exported).ReadString("Quorva-R", "CT1", ""), "300");

        // Spoils the value in memory, so that the 300 seen after the import can only have come
        // from the file.
        form->Settings.General.CT1 = "1";
        script.AnswerFile(exported).Answer(PromptAnswer::Ok);
        window->Action(QStringLiteral("ToolsImportDevicePara"))->trigger();
        EXPECT_EQ(script.Asked().last().Text, "Load the device settings successfully.");
        EXPECT_EQ(form->Settings.General.CT1, "300");

        // "Import and Update Device" reaches the form's Send All, whose one password gate refuses:
        // the meter's password was never read over this network connection.
        const QStringList before = form->CommandQueue;
        // Four prompts in order: the file, the message that it was loaded, the question about
        // sending all pages, and the refusal by the gate.
        script.AnswerFile(exported).Answer(PromptAnswer::Ok).Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        window->ToolsDeviceAllPara();
        ASSERT_GE(script.Asked().size(), 2);
        EXPECT_EQ(script.Asked().at(script.Asked().size() - 2).Text,
            "Are you sure you want to send the parameters of all pages to the device?");
        EXPECT_EQ(script.Asked().last().Text, TFormPassword::SPasswordNotRead());
        EXPECT_EQ(form->CommandQueue, before);
        // Held in memory only. Finding 400 in the file afterwards shows that closing the window
        // saved it.
        form->Settings.General.CT1 = "400";

        script.Answer(PromptAnswer::Yes); // quit
        EXPECT_TRUE(window->close());
    }
    AppClosing = false;
    RegisterDeviceFamily(dfQuorvaR, previous);
    const IniFile pmt(saved);
    EXPECT_EQ(pmt.ReadString("Quorva-R", "CT1", ""), "400") << "saved into PMT/ on closing";
    EXPECT_EQ(pmt.ReadString("Quorva-R", "Address", ""), "3");
    // The file began with three keys. The save on closing writes the full set.
    EXPECT_EQ(pmt.ReadSection("Quorva-R").size(), 383);
}

// ---- Over a real Modbus TCP connection ----

TEST(QuorvaRSettingsOverTcp, APersonSendsTheGeneralSettingsWithTheMetersPassword)
{
    FormatSettingsOverride neutral { FormatSettings() };
    RefreshingSchedulerHost scheduler;
    ScriptedPrompts asked;
    // A prompt without a scripted answer fails the test here, with its text in the message.
    asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    MeterSim sim;
    TQuorvaRProfile::FromModelText(QStringLiteral("R7")).ApplyTo(sim, 7);
    ASSERT_TRUE(sim.StartTcp());
    TFormPModbus conn;
    conn.ConnectionName = QStringLiteral("Net");
    conn.IsNetwork = true;
    conn.ModbusTcp->SetPort(sim.TcpPort());
    conn.ModbusTcp->QueryInterval = 20;
    conn.ModbusTcp->QueryTimeout = 1000;
    conn.ModbusTcp->SetConnectTimeout(2000);
    auto form = std::make_unique<TFormQuorvaRForm>(nullptr, 4, QuorvaRWindowClass());
    // As the program shows it: in its form, with the program's password prompt.
    TDeviceFormWidget host(*form);
    // The gate is set on the base class and so applies to all device forms, not to this one alone.
    TDeviceFormBase::SetPasswordGate(&PassDevicePasswordGate);
    form->FormCreate();
    form->DeviceAddress = 7;
    form->DeviceMemo = QStringLiteral("Feeder");
    conn.AttachDevice(form.get());
    ASSERT_TRUE(conn.ModbusTcp->Open());
    ASSERT_TRUE(conn.StartPolling());
    // The password gate compares with this value, so it must have been read before the button is
    // pressed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->DevicePassword == "1234"; }, 10000));
    auto* window = dynamic_cast<TFormQuorvaR*>(form->DeviceFrame);
    ASSERT_TRUE(window);
    // The window's first show has built its first page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->TimerOnShow->isActive() && PageOnShow(*form); }, 10000));
    window->PageControlIndex->setCurrentWidget(window->TabSheetParaSet);
    // The page is looked up on each call, since it changes when another tab or node is selected.
    // Without a page or a field the result is null, which the waits test before using it.
    const auto find = [&form](const char* name) {
        return PageOnShow(*form) ? PageOnShow(*form)->findChild<QLineEdit*>(QLatin1String(name)) : nullptr;
    };
    // Typing must wait until the read has filled the field, or the reply would overwrite the text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find("EditCT1") && find("EditCT1")->text() == "200"; }, 10000));
    find("EditCT1")->setText("300");
    asked
        .OnDialog([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("EditPasswordInput")->setText("1234");
            dialog.accept();
        })
        .Answer(PromptAnswer::Yes);
    auto* update = PageOnShow(*form)->findChild<QPushButton*>("ButtonSetBaseSettings");
    ASSERT_TRUE(update && update->isEnabled());
    update->click();
    // CT1 is the ninth word of the General block, so it sits at 0x1000 + 8.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim.Holding(7, 0x1008) == 300; }, 10000));
    EXPECT_EQ(sim.Holding(7, 0x1000), 1234) << "the meter's own password written back";
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->CommandQueue.isEmpty() && find("EditCT1"); }, 10000));
    EXPECT_EQ(find("EditCT1")->text(), "300");
    // Taken down in order: polling is stopped and seen to end, then the line is closed and the
    // form detached. The form is destroyed before the connection, which must not hold on to it by
    // then.
    conn.StopPolling();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !conn.Running; }, 10000));
    conn.ModbusTcp->Close();
    conn.DetachAllDevices();
}

} // namespace
