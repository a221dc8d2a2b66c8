/*
 * Puts a device's password gate through its cases: when it lets a write pass, what it asks, and
 * what it remembers. The fixture joins a main window, a connection and a device, and the scripted
 * prompts play the user. Replies are queued before CheckDevicePassword is called, because the
 * prompt is answered while that call runs. The outcome hangs on the connection's Network flag, the
 * main window's AskPasswordAlways and the device's PasswordAccepted.
 */
#include "TestFamilyFixture.h"

#include "Prompts.h"
#include "cstMain.h"
#include "frmPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString MeterPassword = QStringLiteral("0427");

enum class Entry { None, Right, Wrong, Empty, Cancel };

// Types into the prompt as a user does and presses OK, or presses Cancel.
ScriptedPrompts::DialogScript Typing(Entry entry)
{
    // The script runs later, when the prompt opens, so the entry is captured by value. A failed
    // ASSERT leaves only this lambda; the test itself goes on.
    return [entry](QDialog& dialog) {
        auto* prompt = qobject_cast<TFormPassword*>(&dialog);
        ASSERT_NE(prompt, nullptr);
        if (entry == Entry::Cancel) {
            QTest::mouseClick(prompt->ButtonCancel, Qt::LeftButton);
            return;
        }
        // Empty types nothing but still presses OK, which the gate has to treat as a wrong
        // password and not as a cancel.
        const QString typed = entry == Entry::Right ? MeterPassword : entry == Entry::Wrong ? "0428" : "";
        QTest::keyClicks(prompt->EditPasswordInput, typed);
        QTest::mouseClick(prompt->ButtonOK, Qt::LeftButton);
    };
}

class DevicePasswordTest : public ::testing::Test {
protected:
    DevicePasswordTest()
    {
        Device->SetConnection(&Connection);
        Device->DevicePassword = MeterPassword;
        Prompts.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    }

    TTestMainWindow MainWindow;
    // Declared before Device, so the connection outlives the device that was given its address.
    TTestConnection Connection;
    std::unique_ptr<TTestFamily> Device = MakeDevice();
    ScriptedPrompts Prompts;
};

// Serial passes unasked, even when the password was not read. On a network an unread password is
// refused at once with a message; otherwise the entry decides, and a cancel is refused without a
// message.
TEST_F(DevicePasswordTest, GateBySerialOrNetworkOptionAndAnswer)
{
    const QString wrong = QString::fromUtf8(cstMain::SWrongPassword);
    const QString notRead = TFormPassword::SPasswordNotRead();
    const struct {
        const char* Name;
        bool Network;
        bool Always;
        bool PasswordRead;
        Entry Typed; // None: no prompt expected
        bool Passes;
        QString Message; // empty: no message box
        // True only for a right entry with the option off; a pass over serial or with the option
        // on is not remembered.
        bool AcceptedAfter;
    } cases[] = {
        { "serial", false, true, true, Entry::None, true, {}, false },
        { "serial, option off", false, false, true, Entry::None, true, {}, false },
        { "serial, password not read", false, true, false, Entry::None, true, {}, false },
        { "network right", true, true, true, Entry::Right, true, {}, false },
        { "network wrong", true, true, true, Entry::Wrong, false, wrong, false },
        { "network empty entry", true, true, true, Entry::Empty, false, wrong, false },
        { "network cancel", true, true, true, Entry::Cancel, false, {}, false },
        { "network not read", true, true, false, Entry::None, false, notRead, false },
        { "network right, option off", true, false, true, Entry::Right, true, {}, true },
        { "network wrong, option off", true, false, true, Entry::Wrong, false, wrong, false },
        { "network cancel, option off", true, false, true, Entry::Cancel, false, {}, false },
        { "network not read, option off", true, false, false, Entry::None, false, notRead, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Connection.Network = c.Network;
        MainWindow.AskPasswordAlways = c.Always;
        Device->DevicePassword = c.PasswordRead ? MeterPassword : QString();
        // The rows share one device. Without this reset the acceptance from "network right, option
        // off" would carry into the next row, whose wrong entry would then not be asked for.
        Device->PasswordAccepted = false;
        Prompts.ClearAsked();
        if (c.Typed != Entry::None)
            Prompts.OnDialog(Typing(c.Typed));
        if (!c.Message.isEmpty())
            Prompts.Answer(PromptAnswer::Ok);

        EXPECT_EQ(Device->CheckDevicePassword(), c.Passes);
        EXPECT_EQ(Device->PasswordAccepted, c.AcceptedAfter);
        EXPECT_EQ(Prompts.Pending(), 0);
        const QList<AskedQuestion>& asked = Prompts.Asked();
        // The two conditions add up to the number of prompts: a wrong entry gives 1 + 1 = 2, a
        // cancel 1 + 0 = 1, a serial row 0. Where both appear, the dialog is first and the message
        // last.
        ASSERT_EQ(asked.size(), (c.Typed != Entry::None) + !c.Message.isEmpty());
        if (c.Typed != Entry::None) {
            EXPECT_EQ(asked.first().Kind, AskKind::Dialog);
            EXPECT_EQ(asked.first().Caption, "Password");
        }
        if (!c.Message.isEmpty()) {
            EXPECT_EQ(asked.last().Kind, AskKind::Message);
            EXPECT_EQ(asked.last().Caption, "Prompt");
            EXPECT_EQ(asked.last().Text, c.Message);
            EXPECT_EQ(asked.last().Buttons, PromptButtons::Ok);
        }
    }
}

// A right entry sets PasswordAccepted, so the second and third calls pass unasked.
// ResetRequestQueues drops the acceptance and the next call prompts again, taking the total from 1
// to 2.
TEST_F(DevicePasswordTest, OptionOffAsksOncePerConnectionRun)
{
    Connection.Network = true;
    MainWindow.AskPasswordAlways = false;
    Prompts.OnDialog(Typing(Entry::Right));
    EXPECT_TRUE(Device->CheckDevicePassword());
    EXPECT_TRUE(Device->CheckDevicePassword());
    EXPECT_TRUE(Device->CheckDevicePassword());
    EXPECT_EQ(Prompts.Asked().size(), 1);

    Device->ResetRequestQueues(); // the connection stopped polling
    Prompts.OnDialog(Typing(Entry::Cancel));
    EXPECT_FALSE(Device->CheckDevicePassword());
    EXPECT_EQ(Prompts.Asked().size(), 2);
}

// Nothing is remembered with the option on, so two calls use up two scripted entries.
TEST_F(DevicePasswordTest, OptionOnAsksBeforeEveryWrite)
{
    Connection.Network = true;
    Prompts.OnDialog(Typing(Entry::Right)).OnDialog(Typing(Entry::Right));
    EXPECT_TRUE(Device->CheckDevicePassword());
    EXPECT_TRUE(Device->CheckDevicePassword());
    EXPECT_EQ(Prompts.Asked().size(), 2);
}

TEST_F(DevicePasswordTest, NoMainWindowAsksEveryTimeAndNoConnectionPasses)
{
    Connection.Network = true;
    {
        // Constructing a second main window displaces the fixture's, so destroying it leaves none
        // registered.
        TTestMainWindow replaced; // gone with this scope: no main window is left
    }
    Prompts.OnDialog(Typing(Entry::Right)).OnDialog(Typing(Entry::Right));
    EXPECT_TRUE(Device->CheckDevicePassword());
    EXPECT_TRUE(Device->CheckDevicePassword());
    EXPECT_EQ(Prompts.Asked().size(), 2);

    // No connection counts like serial: the total staying at 2 shows that nothing was asked.
    auto detached = MakeDevice();
    EXPECT_TRUE(detached->CheckDevicePassword());
    EXPECT_EQ(Prompts.Asked().size(), 2);
}

TEST_F(DevicePasswordTest, PromptHidesTheTypingAndTakesFourCharacters)
{
    Connection.Network = true;
    Prompts.OnDialog([](QDialog& dialog) {
        auto* prompt = qobject_cast<TFormPassword*>(&dialog);
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->EditPasswordInput->echoMode(), QLineEdit::Password);
        EXPECT_EQ(prompt->EditPasswordInput->toolTip(), "Range: 0000~9999");
        EXPECT_EQ(prompt->Label1->text(), "Input device password:");
        // A fifth character is not taken, so the meter's four-digit password still matches.
        QTest::keyClicks(prompt->EditPasswordInput, MeterPassword + "9");
        // Five keys were sent, 04279, and four asterisks show that the last was refused.
        EXPECT_EQ(prompt->EditPasswordInput->displayText(), "****");
        QTest::keyClick(prompt->EditPasswordInput, Qt::Key_Return); // OK is the default button
    });
    EXPECT_TRUE(Device->CheckDevicePassword());
}

} // namespace
