// The connection settings dialog: naming rules, checks and messages, and the port list.

#include "frmCommPara.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "SmSerialPort.h"
#include "TestUtil.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Prompts is declared before Form, so the scripted answers are in place before the dialog is built
// and go away after it. The dialog lists ports without probing them, and only COM5 is mapped to a
// device of its own.
class CommPara : public ::testing::Test {
protected:
    // Sets the name and runs the OK handler, then returns a copy of the settings. It checks with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    TConnectionSettings Confirm(const QString& name)
    {
        Form.EditConnName->setText(name);
        Form.ButtonOkClick();
        EXPECT_EQ(Form.result(), QDialog::Accepted);
        return Form.Result;
    }
    // The port must be in the list: for an unknown name findText gives -1, which would clear the
    // selection.
    void ChoosePort(const QString& port) { Form.ComboPortName->setCurrentIndex(Form.ComboPortName->findText(port)); }

    ScriptedPrompts Prompts;
    TFormCommPara Form { false, { { 5, QStringLiteral("/dev/ttyUSB0") } } };
};

TEST_F(CommPara, StartsFromCom4AndShowsTheMappedDevice)
{
    Form.Prepare(true, nullptr, {}, false, false);
    EXPECT_EQ(Form.windowTitle(), "New Connection");
    // COM1 has index 0, so index 127 shows that the numbered ports come first and without a gap.
    EXPECT_EQ(Form.ComboPortName->findText("COM128"), 127); // then the devices by name
    EXPECT_EQ(Form.ComboPortName->currentText(), "COM4");
    EXPECT_EQ(Form.EditConnName->text(), "COM4");
    EXPECT_EQ(Form.ComboBaudrate->currentText(), "19200");
    EXPECT_EQ(Form.ComboParity->currentText(), "None 1");
    // COM4 has no entry in the map and gets the built-in path, which counts from 0. COM5 would be
    // /dev/ttyS4 by that rule, but its entry wins.
    EXPECT_EQ(Form.LabelDevicePath->text(), "/dev/ttyS3");
    ChoosePort("COM5");
    EXPECT_EQ(Form.LabelDevicePath->text(), "/dev/ttyUSB0");
}

TEST_F(CommPara, NameFollowsPortAndHostUntilTypedOver)
{
    Form.Prepare(true, nullptr, {}, false, false);
    ChoosePort("COM7");
    EXPECT_EQ(Form.EditConnName->text(), "COM7");
    Form.RadioNet->setChecked(true);
    EXPECT_EQ(Form.EditConnName->text(), "127.0.0.1");
    Form.EditHost->setText("10.0.0.9");
    EXPECT_EQ(Form.EditConnName->text(), "10.0.0.9");
    Form.RadioSerial->setChecked(true);
    // The suggestion is made again from the port still selected, not from the host shown before.
    EXPECT_EQ(Form.EditConnName->text(), "COM7");

    // This text differs from what the dialog filled in, so from here on neither the port nor the
    // type may replace it.
    Form.EditConnName->setText("Panel A");
    ChoosePort("COM8");
    Form.RadioNet->setChecked(true);
    EXPECT_EQ(Form.EditConnName->text(), "Panel A");
}

TEST_F(CommPara, KeyFilterDropsRefusedCharactersAndOkCleansPastedOnes)
{
    Form.Prepare(true, nullptr, {}, false, false);
    Form.show();
    Form.EditConnName->clear();
    Form.EditConnName->setFocus();
    // Typed key by key to pass through the filter; the blank inside the name is allowed and stays.
    QTest::keyClicks(Form.EditConnName, "a/b:c\"d(e)*+,;<=>?[\\]|f g");
    EXPECT_EQ(Form.EditConnName->text(), "abcdef g");

    // Setting the text bypasses the key filter, as pasting does, so OK has to remove the slash and
    // the outer blanks itself, and does so without a message.
    EXPECT_EQ(Confirm("  Line/2  ").Name, "Line2");
    EXPECT_TRUE(Prompts.Asked().isEmpty());
}

TEST_F(CommPara, EmptyOrDuplicateNameKeepsTheDialogOpen)
{
    Form.Prepare(true, nullptr, { "COM4", "Panel" }, false, false);
    Form.show();
    // The name is cleaned before it is checked: " / " ends up empty and is invalid, while " Pan/el
    // " becomes "Panel" and collides with the existing name.
    for (const QString& name : { QStringLiteral(" / "), QStringLiteral("Panel"), QStringLiteral(" Pan/el ") }) {
        Form.EditConnName->setText(name);
        // The answer has to be queued before OK is pressed, because the message is shown and
        // answered inside that call.
        Prompts.Answer(PromptAnswer::Ok);
        Form.ButtonOkClick();
        EXPECT_TRUE(Form.isVisible()) << name.toStdString();
    }
    ASSERT_EQ(Prompts.Asked().size(), 3);
    EXPECT_EQ(Prompts.Asked()[0].Text, "Invalid name");
    EXPECT_EQ(Prompts.Asked()[0].Caption, "Prompt");
    EXPECT_EQ(Prompts.Asked()[0].Icon, PromptIcon::Information);
    EXPECT_EQ(Prompts.Asked()[1].Text, "Name already in use");
    EXPECT_EQ(Prompts.Asked()[2].Text, "Name already in use");
    // Letter case counts: "panel" is another name.
    EXPECT_EQ(Confirm("panel").Name, "panel");
}

TEST_F(CommPara, EditKeepsItsOwnNameAndUnlistedSerialValues)
{
    TConnectionSettings start;
    start.Name = "Old";
    start.PortNum = 200; // not in the list: the first port
    start.Baudrate = 14400; // not in the list: "600"
    start.Parity = "Mark"; // no parity shown
    Form.Prepare(false, &start, { "Other" }, false, false);
    EXPECT_EQ(Form.windowTitle(), "Connection Settings");
    EXPECT_EQ(Form.ComboPortName->currentText(), "COM1");
    EXPECT_EQ(Form.ComboBaudrate->currentText(), "600");
    EXPECT_EQ(Form.ComboParity->currentIndex(), -1);
    // The list of names in use holds only the other connections, so keeping the old name is not a
    // duplicate.
    const TConnectionSettings saved = Confirm("Old");
    // What the dialog shows is what it saves: values it cannot list are replaced, and the parity,
    // with nothing selected, becomes empty.
    EXPECT_EQ(saved.PortNum, 1);
    EXPECT_EQ(saved.Baudrate, 600);
    EXPECT_EQ(saved.Parity, "");
}

TEST_F(CommPara, NumbersAreReadWithTheirDefaultsAndLimits)
{
    struct Case {
        const char* Interval;
        int IntervalRead;
        const char* Port;
        int PortRead;
    };
    // Text that is not a number gives the default, 200 for the interval and 502 for the port. The
    // interval is held between 0 and 60000, so -5 becomes 0 and 70000 becomes 60000, whereas a
    // negative port falls back to 502.
    const Case cases[] = {
        { "250", 250, "1502", 1502 },
        { "x", 200, "x", 502 },
        { "-5", 0, "-1", 502 },
        { "70000", 60000, "99999", 99999 },
        { "", 200, "", 502 },
    };
    TConnectionSettings start;
    start.Name = "Net";
    start.Network = true;
    start.Parity = "Odd"; // left over from a former serial setting
    for (const Case& c : cases) {
        // Fills the form again from the same settings, so nothing typed in one case reaches the
        // next.
        Form.Prepare(false, &start, {}, false, false);
        Form.EditQueryInterval->setText(c.Interval);
        Form.EditTcpPort->setText(c.Port);
        Form.EditHost->setText(" 10.1.2.3/ ");
        const TConnectionSettings saved = Confirm("Net");
        EXPECT_EQ(saved.QueryInterval, c.IntervalRead) << c.Interval;
        EXPECT_EQ(saved.Port, c.PortRead) << c.Port;
        EXPECT_EQ(saved.Host, "10.1.2.3");
        // For a network connection the serial lists are not written back, so the old parity
        // survives, unlike in the serial edit above.
        EXPECT_EQ(saved.Parity, "Odd");
    }
}

TEST_F(CommPara, RunningConnectionsLeaveOnlyTheScanInterval)
{
    TConnectionSettings start;
    start.Name = "COM4";
    // The fourth argument locks everything that defines the connection; the radio button of the
    // current type and the scan interval stay usable.
    Form.Prepare(false, &start, {}, true, false);
    for (QWidget* w : QList<QWidget*> { Form.EditConnName, Form.ComboPortName, Form.ComboBaudrate, Form.ComboParity,
             Form.EditHost, Form.EditTcpPort, Form.RadioNet })
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(Form.RadioSerial->isEnabled());
    EXPECT_TRUE(Form.EditQueryInterval->isEnabled());

    // The fifth argument does the reverse and locks only the scan interval. The same form is used
    // again, so Prepare must also enable what the call before had disabled.
    Form.Prepare(false, &start, {}, false, true);
    EXPECT_TRUE(Form.EditConnName->isEnabled());
    EXPECT_TRUE(Form.RadioNet->isEnabled());
    EXPECT_FALSE(Form.EditQueryInterval->isEnabled());
}

TEST_F(CommPara, HelpTextFollowsTheType)
{
    Form.Prepare(true, nullptr, {}, false, false);
    // One answer for each help box; a box is answered from this queue while ImageHelpClick runs.
    Prompts.Answer(PromptAnswer::Ok).Answer(PromptAnswer::Ok);
    Form.ImageHelpClick();
    Form.RadioNet->setChecked(true);
    Form.ImageHelpClick();
    ASSERT_EQ(Prompts.Asked().size(), 2);
    EXPECT_EQ(Prompts.Asked()[0].Caption, "Help - Com Port");
    EXPECT_TRUE(Prompts.Asked()[0].Text.startsWith("How to find communication port (comm. port):"));
    EXPECT_EQ(Prompts.Asked()[1].Caption, "Help - IP Address");
    EXPECT_TRUE(Prompts.Asked()[1].Text.startsWith("1. Connecting from an external network"));
}

// Ports 1 and 2 are pseudo-terminals, one of them held open; the rest lead nowhere.
TEST(CommParaPorts, OnlyIdlePortsAreListed)
{
    QTemporaryDir dir;
    MeterSim busySim;
    MeterSim idleSim;
    ASSERT_TRUE(busySim.StartRtu());
    ASSERT_TRUE(idleSim.StartRtu());
    TPortPathMap paths { { 1, busySim.RtuPath() }, { 2, idleSim.RtuPath() } };
    // Every number gets a path, because one without an entry would fall back to a built-in path
    // and could find a real port of the machine running the test.
    for (int n = 3; n <= 128; ++n)
        paths.insert(n, dir.filePath(QStringLiteral("none%1").arg(n)));

    TSmSerialPort holder;
    holder.SetPortName(busySim.RtuPath());
    // The port must really be open, or COM1 would count as idle and the next check would mean
    // nothing.
    ASSERT_TRUE(holder.StartComm()) << holder.LastError.toStdString();

    EXPECT_EQ(TFormCommPara::ListPorts(true, paths), QStringList { "COM2" });
    // The probe closes the port again: it is still free to open.
    TSmSerialPort user;
    user.SetPortName(idleSim.RtuPath());
    EXPECT_TRUE(user.StartComm());
    user.StopComm();

    TFormCommPara form(true, paths);
    ScriptedPrompts prompts;
    form.Prepare(true, nullptr, {}, false, false);
    // The usual COM4 is not among the idle ports, so the one port that is listed gets selected and
    // also supplies the name.
    EXPECT_EQ(form.ComboPortName->currentText(), "COM2");
    EXPECT_EQ(form.EditConnName->text(), "COM2");
    EXPECT_TRUE(form.ButtonOk->isEnabled());

    holder.StopComm();
    // Each call probes the ports afresh, so COM1 is back as soon as its holder has closed it.
    EXPECT_EQ(TFormCommPara::ListPorts(true, paths), (QStringList { "COM1", "COM2" }));

    // No port at all: a serial connection cannot be confirmed, a network one can.
    TPortPathMap nowhere;
    for (int n = 1; n <= 128; ++n)
        nowhere.insert(n, dir.filePath(QStringLiteral("none%1").arg(n)));
    TFormCommPara empty(true, nowhere);
    empty.Prepare(true, nullptr, {}, false, false);
    EXPECT_FALSE(empty.ButtonOk->isEnabled());
    // Changing the type decides anew whether OK is available, since a network connection needs no
    // port.
    empty.RadioNet->setChecked(true);
    EXPECT_TRUE(empty.ButtonOk->isEnabled());
}

} // namespace
