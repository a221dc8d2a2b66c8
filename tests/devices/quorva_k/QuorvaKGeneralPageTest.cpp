// The General settings pages and the change-password dialog, driven as a user does: type into
// the edits, click the buttons, answer the questions, and see what the simulated meter received.

#include "QuorvaKWindowFixture.h"

#include "frmChangePassword.h"
#include "frmQK_BaseSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs the General settings pages inside the main window against a simulated meter and checks both
// the controls and the requests that arrive there. Open creates the window for a model and
// firmware profile and shows the page; a test then types, queues its answers, clicks, and lets
// Drain carry the queued commands to the meter and the replies back. Answers have to be queued
// before the click, because the questions come up while the click is still running. Show rebuilds
// the page, so a page pointer taken earlier must be assigned again, while Find looks controls up
// in the frame now on show. Variants are reached by changing the form's model and firmware fields
// before calling Show.
class QuorvaKGeneralPage : public QuorvaKWindowFixture {
protected:
    // Starts the window on a meter and shows the General page.
    TFrameQuorvaKGeneralPage* Open(int model, const char* profile)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Start();
        return Show();
    }
    TFrameQuorvaKGeneralPage* Show()
    {
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        // Through the group node, so that the General node is chosen anew and its page rebuilt.
        Select(Win()->TreeViewSettings, "Power Meter");
        Select(Win()->TreeViewSettings, "Power Meter > General");
        Drain();
        // The cast gives null when another kind of page is on show, which is why several tests
        // assert the pointer before using it.
        return qobject_cast<TFrameQuorvaKGeneralPage*>(Win()->PageFrame);
    }
    template <class T> T* Find(const char* name) const
    {
        // EXPECT_TRUE records a missing control but does not stop the test, so the null still goes
        // back to the caller.
        T* control = Win()->PageFrame->findChild<T*>(QLatin1String(name));
        EXPECT_TRUE(control) << name;
        return control;
    }
    void Type(const char* edit, const QString& text)
    {
        QLineEdit* e = Find<QLineEdit>(edit);
        // Selecting everything first makes the keys replace the old text instead of adding to it.
        // An empty text presses no key and would leave the old value in place. Key clicks pass
        // through the edit's own input handling, which setText would bypass.
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    QStringList Writes() const
    {
        QStringList writes;
        // Requests are logged as comma-separated hex bytes, so characters 3 and 4 are the function
        // code: "05,10,0F,FE" is unit 05 with function 10, the Modbus write of several registers.
        // Reads carry 03 there and are left out.
        for (const QString& r : Sim.RequestLog())
            if (r.mid(3, 2) == "10")
                writes += r;
        return writes;
    }
};

// The arrows of the page go round at the ends of their ranges.
TEST_F(QuorvaKGeneralPage, UpDownsGoRoundAtTheEndsOfTheirRanges)
{
    Open(1, "KD:3.01");
    const struct {
        const char* Edit;
        const char* UpDown;
        int Min;
        int Max;
    } rows[] = { { "EditDevAddr", "UpDownDevAddr", 1, 247 }, { "EditLightTime", "UpDownLightTime", 0, 120 },
        { "EditDemandTime", "UpDownDemandTime", 1, 30 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.UpDown);
        QLineEdit* edit = Find<QLineEdit>(row.Edit);
        // The temporary string lives until the end of the whole statement, so the pointer from
        // c_str() is valid for as long as Find needs it.
        auto* up = Find<QToolButton>((std::string(row.UpDown) + "Up").c_str());
        auto* down = Find<QToolButton>((std::string(row.UpDown) + "Down").c_str());
        ASSERT_TRUE(edit && up && down);
        // Each row starts at its maximum and crosses the end in both directions. For the device
        // address that is 247, up to 1, then down to 247 again.
        edit->setText(QString::number(row.Max));
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(edit->text(), QString::number(row.Min));
        QTest::mouseClick(down, Qt::LeftButton);
        EXPECT_EQ(edit->text(), QString::number(row.Max));
    }
}

TEST_F(QuorvaKGeneralPage, TypedValuesReachTheMeterAndThePageShowsWhatItHolds)
{
    TFrameQuorvaKGeneralPage* page = Open(1, "KD:3.01");
    // Model 1 with firmware 3.01 must get this page class; the same model with 2.05 gets a
    // different one in the variants test.
    ASSERT_TRUE(qobject_cast<TFrameQKN_BaseSettings*>(page));
    EXPECT_EQ(Find<QLineEdit>("EditCT1")->text(), "200");
    EXPECT_EQ(Find<QLineEdit>("EditPT1")->text(), "400.0");
    EXPECT_EQ(Find<QComboBox>("ComboBaudrate1")->currentText(), "9600");
    QLineEdit* password = Find<QLineEdit>("EditPassword");
    EXPECT_TRUE(password->isVisibleTo(page)) << "serial: the password is edited on the page";
    EXPECT_EQ(password->echoMode(), QLineEdit::Password) << "never shown in the clear";
    EXPECT_EQ(password->text(), "0000");
    EXPECT_FALSE(Find<QPushButton>("ButtonChangePassword")->isVisibleTo(page));
    EXPECT_TRUE(page->ButtonSetBaseSettings->isEnabled());

    Type("EditCT1", "250");
    Type("EditPT1", "400.25");
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetBaseSettings->click();
    // The question is already recorded here, before Drain: the click asks it and queues the
    // commands, and only the drain sends them.
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to send these parameters to the device?");
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x1008), 250);
    // PT1 takes two registers, 1005 and 1006, with the high word first and the voltage in tenths.
    EXPECT_EQ(Sim.Long(5, 0x1005), 4002u) << "400.25 V x 10 rounded to even";
    // Five registers from 0FFE, 0A (ten) data bytes: protocol 0, parity 0, password 0, address 1
    // and baud rate 2580 hex, which is 9600. The leading 05 is the unit the request is sent to,
    // not the address word being written.
    EXPECT_TRUE(Writes().contains("05,10,0F,FE,00,05,0A,00,00,00,00,00,00,00,01,25,80"));
    EXPECT_EQ(Form->DeviceAddress, 5) << "from 3.01 the device keeps its address";
    // The frame is fetched again after the drain, so the clicks below go to the page that is on
    // show by then.
    page = qobject_cast<TFrameQuorvaKGeneralPage*>(Win()->PageFrame);
    EXPECT_EQ(Find<QLineEdit>("EditPT1")->text(), "400.2") << "reloaded from the read-back";

    // A text that is not a number: one message naming the field, nothing sent.
    Sim.ClearLog();
    Type("EditCT1", "2x0");
    // Two answers are needed: Yes for the send question, then Ok for the error message that
    // follows it.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetBaseSettings->click();
    EXPECT_EQ(Asked->Asked().last().Caption, "Error");
    EXPECT_EQ(Asked->Asked().last().Text, "CT1: '2x0' is not a valid number");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // Draining with an empty queue shows that nothing was sent by another way either; the log was
    // cleared above, so any write found would be new.
    Drain();
    EXPECT_TRUE(Writes().isEmpty());

    // "Invalid device address": the edits hold what was typed, nothing is sent, and the refused
    // address stays out of the device's settings (a later Send All would take it from there).
    const QString held = Form->GeneralSettings.Address;
    // If the settings already held "248", the comparison after the refused send would prove
    // nothing.
    ASSERT_NE(held, "248");
    // CT1 still holds "2x0" from the step before. It gets a valid value again so that the address
    // is the only thing left to refuse.
    Type("EditCT1", "200");
    Type("EditDevAddr", "248");
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetBaseSettings->click();
    EXPECT_EQ(Asked->Asked().last().Text, "Invalid device address\nAddress");
    EXPECT_EQ(Find<QLineEdit>("EditDevAddr")->text(), "248");
    EXPECT_EQ(Form->GeneralSettings.Address, held);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // No sends while the connection is stopped.
    Connection.Running = false;
    // The enabling is worked out again by this call, after which the page's button has to follow
    // the stopped connection.
    Form->ForwardUpdatePageEnabling();
    EXPECT_FALSE(page->ButtonSetBaseSettings->isEnabled());
}

TEST_F(QuorvaKGeneralPage, AValueOutsideItsRegisterIsRefusedNamingTheFieldAndNothingIsSent)
{
    TFrameQuorvaKGeneralPage* page = Open(1, "KD:3.01");
    ASSERT_TRUE(page);
    // One bad entry: the edit to type into, the text, and the whole message expected, which names
    // the field and quotes the text as typed.
    struct Case {
        const char* Edit;
        const char* Typed;
        const char* Message;
    };
    // Most numbers lie just past a limit, such as 50001 against 50000 or 400.1 against 400, so a
    // limit that is off by one shows up. "12.7" lies inside the range of CT1, so only the
    // whole-number check can refuse it.
    const Case cases[] = {
        // Never rounded to 13.
        { "EditCT1", "12.7", "CT1: '12.7' is not a whole number" },
        // The ranges the page shows beside each edit.
        { "EditCT1", "50001", "CT1: '50001' is out of range (1~50000)" },
        { "EditCT2", "2", "CT2: '2' is not an item of the list" },
        { "EditPT2", "400.1", "PT2: '400.1' is out of range (50~400)" },
        // A typed 0 is refused; only the meter's own 0 (an empty edit) goes back.
        { "EditPT1", "0", "PT1: '0' is out of range (50~1000000)" },
        { "EditLightTime", "121", "Turn On the Backlight: '121' is out of range (0~120)" },
        { "EditDOPulseConstP", "60001", "DO Energy Pulse Const (Watt): '60001' is out of range (1~60000)" },
        { "EditDemandTime", "31", "Averaging Interval Window: '31' is out of range (1~30)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        // Every edit used by the table gets a valid value before the row's bad one is typed.
        // Otherwise the bad text of the row before would still be there and could be reported
        // instead.
        Type("EditPT1", "400.0");
        Type("EditPT2", "100.0");
        Type("EditCT1", "200");
        Type("EditCT2", "5");
        Type("EditLightTime", "10");
        Type("EditDOPulseConstP", "1000");
        Type("EditDemandTime", "15");
        Type(c.Edit, QString::fromLatin1(c.Typed));
        Sim.ClearLog();
        // Clearing the recorded questions ties last() to this row, so a message left from the row
        // before cannot satisfy the checks.
        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
        page->ButtonSetBaseSettings->click();
        EXPECT_EQ(Asked->Asked().last().Caption, "Error");
        EXPECT_EQ(Asked->Asked().last().Text, c.Message);
        EXPECT_TRUE(Form->CommandQueue.isEmpty());
        Drain();
        EXPECT_TRUE(Writes().isEmpty());
    }
}

// Walks one form through models and firmware versions and checks which page class is built and
// which controls it offers. The steps build on each other: the form's fields keep their values
// until a later step changes them.
TEST_F(QuorvaKGeneralPage, VariantsByModelAndFirmware)
{
    TFrameQuorvaKGeneralPage* page = Open(1, "KD:2.05");
    ASSERT_TRUE(qobject_cast<TFrameQKD_BaseSettings*>(page));
    EXPECT_TRUE(Find<QWidget>("ComboDevBaud2")->isVisibleTo(page));
    EXPECT_FALSE(Find<QWidget>("RadioGroupParity1")->isEnabled()) << "parities from 2.10";
    EXPECT_EQ(Find<QComboBox>("ComboVWire")->count(), 3);

    // The Quorva KD's shortened wiring lists keep the register values.
    Form->GeneralSettings.VoltageWiring = 3;
    Form->GeneralSettings.CurrentWiring = 2;
    page->LoadSettings();
    // The list has three entries, at positions 0 to 2, so wiring value 3 cannot be a position. The
    // page has to translate between value and entry when loading, and StoreSettings has to
    // translate back to the same 3 and 2.
    EXPECT_EQ(Find<QComboBox>("ComboVWire")->currentText(), "3LL");
    EXPECT_EQ(Find<QComboBox>("ComboIWire")->currentText(), "2CT");
    page->StoreSettings();
    EXPECT_EQ(Form->GeneralSettings.VoltageWiring, 3);
    EXPECT_EQ(Form->GeneralSettings.CurrentWiring, 2);

    Form->FirmwareVersion = "2.10";
    page = Show();
    EXPECT_TRUE(Find<QWidget>("RadioGroupParity1")->isEnabled());
    // The identification reply applies the rules to the page on show again.
    Form->FirmwareVersion = "2.05";
    Form->SecondPortPresent = false;
    // No Show here: the controls of the page already built must change when the identification
    // arrives.
    Win()->IdentificationReceived();
    EXPECT_FALSE(Find<QWidget>("RadioGroupParity2")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("ComboDevBaud2")->isEnabled());

    // A Quorva KZ below "3.01" gets the QK page, and its blocks reload it.
    Form->ModelIndex = Form->DetectedModelIndex = 4;
    Form->FirmwareVersion = "2.00";
    // Model and firmware are set before Show because the page class is picked while the page is
    // built.
    page = Show();
    ASSERT_TRUE(qobject_cast<TFrameQK_BaseSettings*>(page));
    EXPECT_FALSE(Find<QWidget>("ComboDevBaud2")->isVisibleTo(page)) << "no second port below 2.01";
    Sim.SetHolding(5, 0x1008, 321);
    Sim.SetHolding(5, 0x102F, 4800);
    // Queued commands start with 01 and the device's own address is put in on sending, so unit 5
    // of the simulator answers. The first command reads 1D hex, 29 registers, from 1000 to 101C
    // and so covers 1008; the second reads 102F alone. The edits must then change from the
    // replies, with no Show in between.
    Form->CommandQueue = QStringList { "01,03,10,00,00,1D", "01,03,10,2F,00,01" };
    Drain();
    EXPECT_EQ(Find<QLineEdit>("EditCT1")->text(), "321");
    EXPECT_EQ(Find<QComboBox>("ComboDevBaud2")->currentText(), "4800");

    struct ListCase {
        const char* Firmware;
        int Protocols2;
        int Bauds1;
        bool Bidi;
        bool Load;
    };
    // Each row adds to the one before: a fourth protocol at 3.66, a fifth with the load box at
    // 3.69, and a seventh baud rate with the bidirectional box at A.01. A version that starts with
    // a letter therefore counts as later than the 3.xx ones.
    const ListCase lists[] = {
        { "3.60", 3, 6, false, false },
        { "3.66", 4, 6, false, false },
        { "3.69", 5, 6, false, true },
        { "A.01", 5, 7, true, true },
    };
    Form->ModelIndex = Form->DetectedModelIndex = 2;
    for (const ListCase& c : lists) {
        SCOPED_TRACE(c.Firmware);
        Form->FirmwareVersion = c.Firmware;
        page = Show();
        ASSERT_TRUE(qobject_cast<TFrameQKN_BaseSettings*>(page));
        EXPECT_EQ(Find<QComboBox>("ComboProtocol2")->count(), c.Protocols2);
        EXPECT_EQ(Find<QComboBox>("ComboBaudrate1")->count(), c.Bauds1);
        EXPECT_EQ(Find<QWidget>("GroupBoxBidiEnergy")->isVisibleTo(page), c.Bidi);
        EXPECT_EQ(Find<QWidget>("GroupBoxLoadPercentage")->isVisibleTo(page), c.Load);
        EXPECT_TRUE(Find<QWidget>("GroupBoxDemandAlgorithmic")->isVisibleTo(page));
        EXPECT_TRUE(Find<QWidget>("CheckClockandTOU")->isVisibleTo(page)) << "a Quorva KT";
    }

    // DNP 3 on channel 1: addresses from 0, no up-down; Modbus gives both back.
    auto* protocol = Find<QComboBox>("ComboProtocol1");
    protocol->setCurrentIndex(1);
    EXPECT_EQ(Find<QWidget>("EditDevAddr")->toolTip(), "Range: 0~65534");
    EXPECT_FALSE(Find<QWidget>("UpDownDevAddr")->isEnabled());
    protocol->setCurrentIndex(0);
    EXPECT_EQ(Find<QWidget>("EditDevAddr")->toolTip(), "Range: 1~247");
    EXPECT_TRUE(Find<QWidget>("UpDownDevAddr")->isEnabled());

    // A sensor input makes the secondary CTs read-only, in mV.
    Form->CurrentInputType = 333;
    // The changed input type reaches the existing page through LoadSettings; the page is not
    // rebuilt.
    page->LoadSettings();
    EXPECT_TRUE(Find<QLineEdit>("EditCT2")->isReadOnly());
    EXPECT_TRUE(Find<QLineEdit>("EditCT42")->isReadOnly());
    EXPECT_EQ(Find<QLabel>("LabelCT2Unit")->text(), "mV");
    EXPECT_EQ(Find<QLabel>("LabelCT42Unit")->text(), "mV");
}

// One run of the dialog: the password the form holds for the device, the three texts typed, and
// the message expected.
struct PasswordCase {
    const char* Device;
    const char* Old;
    const char* New;
    const char* Repeat;
    const char* Message; // empty: the write is queued
};

TEST_F(QuorvaKGeneralPage, ChangePasswordChecksThenQueuesTheWrite)
{
    // Set before Open, so that the page is built for a network connection from the start.
    Connection.Network = true;
    TFrameQuorvaKGeneralPage* page = Open(4, "KZ:1.01");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->EditPassword->isVisibleTo(page)) << "network: the dialog changes the password";
    EXPECT_TRUE(page->ButtonChangePassword->isVisibleTo(page));
    // "12" against "0012" shows that the old password is compared as text, not as a number. In the
    // row without a device password the old one is empty too and would match, so that state needs
    // its own check. The accepted row comes last because the write it queues is the one drained
    // after the loop.
    const PasswordCase cases[] = {
        { "0012", "12", "0345", "0345", "Old password is incorrect" },
        { "0012", "0012", "0345", "0346", "The new password entered twice is inconsistent" },
        { "0012", "0012", "", "", "'' is not a valid password. Range: 0000~9999" },
        { "0012", "0012", "-1", "-1", "'-1' is not a valid password. Range: 0000~9999" },
        { "", "", "0345", "0345",
            "The device password has not been read from the device yet. Can't send the parameters to the device! "
            "Please try again when the device settings have been read." },
        { "0012", "0012", "0345", "0345", "" },
    };
    for (const PasswordCase& c : cases) {
        SCOPED_TRACE(c.Message);
        Form->CommandQueue.clear();
        Form->DevicePassword = c.Device;
        // The flag is set again for each row, so that a refused change can be seen to leave it
        // alone and an accepted one to clear it.
        Form->PasswordAccepted = true;
        Asked->ClearAsked();
        // The handler runs while the click below has the dialog open, so the captured row is still
        // alive. The cast is not checked at run time and relies on the password dialog being the
        // one that opens.
        Asked->OnDialog([&c](QDialog& dialog) {
            auto& d = static_cast<TFormChangePassword&>(dialog);
            d.EditOldPassword->setText(c.Old);
            d.EditNewPassword->setText(c.New);
            d.EditRepeatPassword->setText(c.Repeat);
            d.ButtonOK->click();
            EXPECT_FALSE(d.isVisible()) << "OK closes the dialog in every case";
        });
        if (*c.Message)
            Asked->Answer(PromptAnswer::Ok);
        page->ButtonChangePassword->click();
        // Nothing may be left over: each refused row uses up its Ok, and the accepted row shows no
        // message at all.
        EXPECT_EQ(Asked->Pending(), 0);
        if (*c.Message) {
            EXPECT_EQ(Asked->Asked().last().Text, c.Message);
            EXPECT_TRUE(Form->CommandQueue.isEmpty());
            EXPECT_TRUE(Form->PasswordAccepted);
        } else {
            // One register at 1000 is written with 0159 hex, which is 345, the number in "0345".
            // The two reads then fetch the blocks back.
            EXPECT_EQ(Form->CommandQueue,
                (QStringList { "01,10,10,00,00,01,02,01,59", "01,03,10,00,00,1D", "01,03,10,22,00,0B" }))
                << "A.01 reads block 1022 back too";
            EXPECT_FALSE(Form->PasswordAccepted) << "the next write asks again";
        }
    }
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x1000), 345);
    // The last row started with "0012", so the new value was taken over during the drain. The
    // register holds the plain number 345, and the form keeps it as four digits with the leading
    // zero.
    EXPECT_EQ(Form->DevicePassword, "0345");
    EXPECT_EQ(Form->DeviceAddress, 5);
}

} // namespace
