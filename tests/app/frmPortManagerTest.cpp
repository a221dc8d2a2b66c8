// The Connection Manager over real masters: new, edit, delete and the connection tests against the
// meter simulator on a pseudo-terminal and on TCP, and against a port where nothing listens.

#include "frmPortManager.h"
#include "ConnectionHostFixture.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "TestUtil.h"
#include "frmCommPara.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// What the message on a host that cannot be reached says to check.
const char* const HostAdvice
    = ". Please check the host address and the port, and that the meter or gateway is switched on and connected.";

constexpr int MeterPort = 3; // "COM3": the simulator's pseudo-terminal
constexpr int NoPort = 7; // "COM7": a path where nothing is

// Tests build both the loaded and the expected settings here, so a field not named below holds the
// same default on either side of a comparison.
TConnectionSettings Serial(const QString& name, int port, int baud = 19200, const QString& parity = "None 1")
{
    TConnectionSettings s;
    s.Name = name;
    s.PortNum = port;
    s.Baudrate = baud;
    s.Parity = parity;
    return s;
}

TConnectionSettings Network(const QString& name, int port, const QString& host = "127.0.0.1")
{
    TConnectionSettings s;
    s.Name = name;
    s.Network = true;
    s.Host = host;
    s.Port = port;
    // A network entry is loaded without a parity text, and
    // LoadsCleanedEntriesUpToTheLimitAndGivesThemBack expects it to come back just as empty.
    s.Parity.clear();
    return s;
}

// A loopback port with nothing listening on it.
int RefusedPort()
{
    // Port 0 lets the system pick a free port. The number is read while the server still listens;
    // the server closes on return, and from then on a connection to that port is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// Each test gets its own simulator, port map, settings dialog and manager. Manager is built on
// Host and Para, and so is declared after them: members are destroyed in reverse order, which
// takes the manager down first.
class PortManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Slave 1 holds 0x1234 in register 0x1000, the one value that
        // NewSerialConnectionIsTestedAndLeftOpenForUse reads back.
        Sim.SetHolding(1, 0x1000, { 0x1234 });
        ASSERT_TRUE(Sim.StartRtu()) << Sim.LastError().toStdString();
        // The simulator's path is known only once StartRtu has succeeded, so the map is filled
        // here. COM5 and COM7 lead to names that do not exist in the temporary directory, which
        // makes their open errors predictable.
        Paths = { { MeterPort, Sim.RtuPath() }, { NoPort, Dir.filePath("nothing") }, { 5, Dir.filePath("nothing5") } };
        Para = std::make_unique<TFormCommPara>(false, Paths);
        Manager = std::make_unique<TFormPortManager>(Host, *Para);
    }

    // Fills the list and then gives every entry its connection in the host, which Host.Find needs.
    // No entry is tested by this, so the statuses stay empty until a test asks for one.
    void Load(const QList<TConnectionSettings>& list)
    {
        Manager->LoadConnections(list);
        for (int i = 0; i < Manager->EntryCount(); ++i)
            Manager->CreateConnection(i);
    }

    // The settings dialog, filled by fill and confirmed.
    void OnSettings(std::function<void(TFormCommPara&)> fill)
    {
        // The handler runs later, when the manager opens the dialog, so this must be called before
        // the button click. By then OnSettings has returned, which is why fill is captured by
        // value.
        Prompts.OnDialog([this, fill](QDialog&) {
            fill(*Para);
            Para->ButtonOkClick();
        });
    }

    QTemporaryDir Dir;
    MeterSim Sim;
    TPortPathMap Paths;
    ScriptedPrompts Prompts;
    TestConnectionHost Host;
    std::unique_ptr<TFormCommPara> Para;
    std::unique_ptr<TFormPortManager> Manager;
};

TEST_F(PortManager, NewSerialConnectionIsTestedAndLeftOpenForUse)
{
    Load({});
    OnSettings([](TFormCommPara& form) {
        form.ComboPortName->setCurrentIndex(form.ComboPortName->findText("COM3"));
        form.ComboParity->setCurrentIndex(form.ComboParity->findText("None 2"));
    });
    ASSERT_TRUE(Manager->ButtonNewClick());
    // Asked() records dialogs as well as message boxes, so the settings dialog comes first and an
    // error after it is entry 1.
    EXPECT_EQ(Prompts.Asked().first().Caption, "New Connection");
    ASSERT_EQ(Manager->EntryCount(), 1);
    EXPECT_EQ(Manager->SelectedIndex(), 0);
    // The test typed no name: choosing the port supplied "COM3". The baud rate was left as the
    // dialog showed it.
    EXPECT_EQ(Manager->EntrySettings(0), Serial("COM3", 3, 19200, "None 2"));
    EXPECT_EQ(Manager->EntryStatus(0), "Available");
    ASSERT_EQ(Host.Names(), QStringList { "COM3" });

    // The port stays open: the connection reads the meter through it.
    TSmModbus& master = Host.Find("COM3")->Serial;
    // "None 2" carries two settings in one text: no parity, and two stop bits.
    EXPECT_EQ(master.GetStopBits(), TStopBits::_2);
    QVector<std::uint16_t> words;
    // In hex: slave 1, function 3, start address 0x1000, one register. The simulator answers with
    // the 0x1234 set in SetUp.
    QString command = "01,03,10,00,00,01";
    // The exchange hands the command out once and leaves an empty text for later calls, so the
    // read is not repeated.
    master.OnQueryData = [&](QObject*, QString& text) { text = std::exchange(command, QString()); };
    master.OnF03Response = [&](QObject*, std::uint8_t, std::uint16_t, const QVector<std::uint16_t>& v) { words = v; };
    ASSERT_TRUE(master.StartQuerying(false));
    // The wait runs the event loop, without which the reply would not be delivered. It ends as
    // soon as words is filled; ten seconds is only the upper bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !words.isEmpty(); }, 10000));
    EXPECT_EQ(words, QVector<std::uint16_t> { 0x1234 });
}

TEST_F(PortManager, NewStartsFromTheSelectedEntryAndLeavesItAlone)
{
    Load({ Serial("COM4", 4, 9600, "Odd") });
    OnSettings([](TFormCommPara& form) {
        EXPECT_EQ(form.ComboBaudrate->currentText(), "9600");
        EXPECT_EQ(form.ComboParity->currentText(), "Odd");
        EXPECT_EQ(form.EditConnName->text(), "COM4");
        form.ComboPortName->setCurrentIndex(form.ComboPortName->findText("COM5"));
    });
    Prompts.Answer(PromptAnswer::Ok); // COM5 leads nowhere
    ASSERT_TRUE(Manager->ButtonNewClick());

    EXPECT_EQ(Manager->EntrySettings(0), Serial("COM4", 4, 9600, "Odd"));
    // Baud rate and parity came over from the selected entry, while the name followed the port
    // from COM4 to COM5.
    EXPECT_EQ(Manager->EntrySettings(1), Serial("COM5", 5, 9600, "Odd"));
    EXPECT_EQ(Manager->EntryStatus(1), "Not Available");
    EXPECT_EQ(Manager->EntryStatus(0), "");
    EXPECT_EQ(Host.Names(), (QStringList { "COM4", "COM5" }));
    ASSERT_EQ(Prompts.Asked().size(), 2);
    EXPECT_EQ(Prompts.Asked()[1].Caption, "Error");
    EXPECT_EQ(Prompts.Asked()[1].Icon, PromptIcon::Error);
    EXPECT_EQ(Prompts.Asked()[1].Text,
        QString("Cannot open the serial port 'COM5' (%1: no such device)").arg(Dir.filePath("nothing5")));
}

// A port that cannot be opened is named by its device path beside "COM" n, with the reason: held by
// another connection on the same pseudo-terminal, or missing.
TEST_F(PortManager, AnOpenFailureNamesTheDeviceAndWhy)
{
    Load({ Serial("First", MeterPort), Serial("Second", MeterPort), Serial("Missing", NoPort) });
    // A successful test leaves the port open, and that is what makes the test of the second entry
    // fail below.
    Manager->TestConnection(0);
    EXPECT_EQ(Manager->EntryStatus(0), "Available");
    // The answer is queued before the call, because the error box comes up inside TestConnection.
    Prompts.Answer(PromptAnswer::Ok);
    Manager->TestConnection(1);
    EXPECT_EQ(Manager->EntryStatus(1), "Not Available");
    ASSERT_EQ(Prompts.Asked().size(), 1);
    EXPECT_EQ(Prompts.Asked().last().Text,
        QString("Cannot open the serial port 'COM3' (%1: in use by another connection or program)").arg(Sim.RtuPath()));
    Prompts.Answer(PromptAnswer::Ok);
    Manager->TestConnection(2);
    ASSERT_EQ(Prompts.Asked().size(), 2);
    EXPECT_EQ(Prompts.Asked().last().Text,
        QString("Cannot open the serial port 'COM7' (%1: no such device)").arg(Dir.filePath("nothing")));
}

// A program that opened the meter's port without a lock or exclusive mode (a terminal program; here
// sleep) is found: the test says "Not Available" and names it, and the port is free once it ends.
TEST_F(PortManager, APortAnotherProgramHoldsIsNamedWithThatProgram)
{
    QProcess other;
    // The path is passed as $0 and opened for reading and writing as standard input. exec then
    // replaces the shell with sleep under the same process id, so processId() is the holder's.
    other.start("sh", { "-c", "exec sleep 60 <>\"$0\"", Sim.RtuPath() });
    ASSERT_TRUE(other.waitForStarted(10000));
    // waitForStarted may return while the shell is still running. The redirection is done before
    // exec, so once the process is called "sleep" the port is held and the name in the expected
    // message is right.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile comm(QString("/proc/%1/comm").arg(other.processId()));
            return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "sleep";
        },
        10000));
    Load({ Serial("Meter", MeterPort) });
    Prompts.Answer(PromptAnswer::Ok);
    Manager->TestConnection(0);
    EXPECT_EQ(Manager->EntryStatus(0), "Not Available");
    ASSERT_EQ(Prompts.Asked().size(), 1);
    EXPECT_EQ(Prompts.Asked().last().Text,
        QString("Cannot open the serial port 'COM3' (%1: in use by sleep (pid %2))")
            .arg(Sim.RtuPath())
            .arg(other.processId()));

    // The port is released only when the process has ended, hence the wait before the second test.
    // That one succeeds and needs no queued answer.
    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    Manager->TestConnection(0);
    EXPECT_EQ(Manager->EntryStatus(0), "Available");
}

// On a desktop whose font is larger than the one the list was laid out for, a status is still shown
// whole in its column ("Not Av..." would be no status at all).
TEST_F(PortManager, StatusIsShownWholeInALargerFont)
{
    const QFont before = QApplication::font();
    QFont large = before;
    large.setPointSize(12);
    QApplication::setFont(large);
    // The fixture's manager was built under the old font. A new one is needed for the columns to
    // be laid out with the large font.
    Manager = std::make_unique<TFormPortManager>(Host, *Para);
    Load({ Serial("Missing", NoPort) });
    Prompts.Answer(PromptAnswer::Ok);
    Manager->TestConnection(0);
    ASSERT_EQ(Manager->EntryStatus(0), "Not Available");
    QTreeWidget* list = Manager->ListViewPorts;
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    // Column 2 holds the status. Only widths are compared below, so the height of 20 has no
    // bearing on the result.
    option.rect = QRect(0, 0, list->columnWidth(2), 20);
    option.text = Manager->EntryStatus(0);
    option.features = QStyleOptionViewItem::HasDisplay;
    // The style gives the room left for the text after its own margins, which is less than the
    // column width. Comparing the column width itself could pass while the text is still cut.
    const QRect text = list->style()->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
    EXPECT_GE(text.width(), list->fontMetrics().horizontalAdvance(option.text)) << list->columnWidth(2);
    // The form goes before the font is restored, so the change back does not reach it.
    Manager.reset();
    QApplication::setFont(before);
}

TEST_F(PortManager, DuplicateNameIsRefusedButAnEntryKeepsItsOwn)
{
    Load({ Serial("A", NoPort), Serial("B", NoPort) });
    // OnSettings does not fit here: the refused OK must leave the dialog open, so the handler
    // checks that and then cancels. The cancel is what makes ButtonNewClick return false.
    Prompts.OnDialog([this](QDialog& dialog) {
        Para->EditConnName->setText("B");
        Para->ButtonOkClick();
        EXPECT_TRUE(dialog.isVisible());
        dialog.reject();
    });
    Prompts.Answer(PromptAnswer::Ok);
    EXPECT_FALSE(Manager->ButtonNewClick());
    EXPECT_EQ(Prompts.Asked()[1].Text, "Name already in use");
    EXPECT_EQ(Manager->EntryCount(), 2);

    Manager->SelectEntry(1);
    // The spaces are trimmed before the name is compared and stored. The result equals the name of
    // the edited entry itself, which does not count as a duplicate.
    OnSettings([](TFormCommPara& form) { form.EditConnName->setText(" B "); });
    Prompts.Answer(PromptAnswer::Ok); // the test of COM7 fails
    EXPECT_TRUE(Manager->ButtonEditClick());
    EXPECT_EQ(Manager->EntryName(1), "B");
}

TEST_F(PortManager, ParityTextsReachTheSerialMaster)
{
    struct Case {
        const char* Text;
        TParity Parity;
        TStopBits Stop;
    };
    const Case cases[] = {
        { "None 1", TParity::None, TStopBits::_1 }, { "None 2", TParity::None, TStopBits::_2 },
        { "Odd", TParity::Odd, TStopBits::_1 }, { "Even", TParity::Even, TStopBits::_1 },
        { "Mark", TParity::Even, TStopBits::_1 }, // hand-edited: read as even
    };
    QList<TConnectionSettings> list;
    for (const Case& c : cases)
        list << Serial(c.Text, NoPort, 4800, c.Text);
    Load(list);
    for (const Case& c : cases) {
        // Each entry was named after its parity text, so the text also finds its connection.
        const TSmModbus& master = Host.Find(c.Text)->Serial;
        EXPECT_EQ(master.GetParity(), c.Parity) << c.Text;
        EXPECT_EQ(master.GetStopBits(), c.Stop) << c.Text;
        EXPECT_EQ(master.GetBaudrate(), 4800);
        EXPECT_EQ(master.GetPortNum(), NoPort);
        EXPECT_EQ(master.GetDataBits(), 8);
    }
}

TEST_F(PortManager, EditRenamesAndSwitchesToNetworkThenReportsARefusedHost)
{
    Load({ Serial("COM3", MeterPort) });
    // Opened by hand so that the check on PortOpen below can show the edit closing it.
    ASSERT_TRUE(Host.Find("COM3")->Serial.Open());
    const int refused = RefusedPort();
    OnSettings([refused](TFormCommPara& form) {
        EXPECT_EQ(form.windowTitle(), "Connection Settings");
        form.RadioNet->setChecked(true);
        form.EditTcpPort->setText(QString::number(refused));
        form.EditConnName->setText("Panel");
    });
    Prompts.Answer(PromptAnswer::Ok);
    ASSERT_TRUE(Manager->ButtonEditClick());

    // Finding it under the new name shows that the rename reached the host's connection and not
    // only the list.
    TestConnection* connection = Host.Find("Panel");
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->Network);
    EXPECT_FALSE(connection->Serial.PortOpen); // the serial port is given up
    EXPECT_EQ(connection->Tcp.GetHost(), "127.0.0.1");
    EXPECT_EQ(connection->Tcp.GetPort(), refused);
    EXPECT_GE(connection->PagesRefreshed, 2);
    EXPECT_EQ(Manager->EntryStatus(0), "Not Available");
    EXPECT_EQ(Manager->EntrySettings(0).Parity, "None 1"); // kept from the serial setting
    ASSERT_EQ(Prompts.Asked().size(), 2);
    EXPECT_EQ(Prompts.Asked()[1].Caption, "Error");
    EXPECT_EQ(
        Prompts.Asked()[1].Text, QString("Cannot connect the host '127.0.0.1' at %1%2").arg(refused).arg(HostAdvice));
}

TEST_F(PortManager, NetworkConnectionToTheMeterIsAvailable)
{
    ASSERT_TRUE(Sim.StartTcp());
    // 70000 is above the highest port, 65535. Cut to 16 bits it would become 70000 - 65536 = 4464,
    // a valid port of something else.
    Load({ Network("Live", Sim.TcpPort()), Network("Wide", 70000) });
    Manager->TestConnection(0);
    EXPECT_EQ(Manager->EntryStatus(0), "Available");
    EXPECT_TRUE(Host.Find("Live")->Tcp.LinkOpen);

    // A port beyond 16 bits is never tried (truncated, it would reach some other port).
    Prompts.Answer(PromptAnswer::Ok);
    Manager->TestConnection(1);
    EXPECT_EQ(Manager->EntryStatus(1), "Not Available");
    EXPECT_EQ(Prompts.Asked().last().Text, QString("Cannot connect the host '127.0.0.1' at 70000") + HostAdvice);
}

TEST_F(PortManager, WhileAConnectionRunsOnlyTheScanIntervalChanges)
{
    Load({ Serial("COM3", MeterPort), Serial("Spare", NoPort) });
    // Only the flag is set; no polling is started. Nothing announces the change, so the buttons
    // are updated explicitly below.
    Host.Find("COM3")->IsRunning = true;
    Manager->SelectEntry(0);
    Manager->UpdateConnectionButtons();
    EXPECT_FALSE(Manager->ButtonNew->isEnabled());
    EXPECT_FALSE(Manager->ButtonDelete->isEnabled());
    EXPECT_TRUE(Manager->ButtonEdit->isEnabled());

    OnSettings([](TFormCommPara& form) {
        EXPECT_FALSE(form.ComboPortName->isEnabled());
        EXPECT_FALSE(form.EditConnName->isEnabled());
        form.EditQueryInterval->setText("750");
    });
    ASSERT_TRUE(Manager->ButtonEditClick());
    EXPECT_EQ(Host.Find("COM3")->Serial.QueryInterval, 750);
    EXPECT_EQ(Manager->EntryStatus(0), ""); // a running connection is not tested
}

TEST_F(PortManager, DeleteAsksAndSelectsTheEntryThatMovesUp)
{
    Load({ Serial("A", NoPort), Serial("B", MeterPort), Serial("C", NoPort) });
    // The port is held open here so that the end of the first deletion can prove it was released.
    ASSERT_TRUE(Host.Find("B")->Serial.Open());
    Manager->SelectEntry(1);
    Prompts.Answer(PromptAnswer::No);
    EXPECT_FALSE(Manager->ButtonDeleteClick());
    EXPECT_EQ(Manager->EntryCount(), 3);

    Prompts.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(Manager->ButtonDeleteClick());
    EXPECT_EQ(Prompts.Asked().last().Caption, "Confirm");
    EXPECT_EQ(Prompts.Asked().last().Text, "Are you sure you want to delete the connection?");
    EXPECT_EQ(Host.Removed, QStringList { "B" });
    EXPECT_EQ(Host.Names(), (QStringList { "A", "C" }));
    // With A, B, C and index 1 deleted, C moves up to index 1 and is selected. Deleting C, the
    // last one, leaves nothing to move up, so the selection falls back to A.
    EXPECT_EQ(Manager->EntryName(Manager->SelectedIndex()), "C");
    // The deleted connection let go of its port.
    TSmSerialPort port;
    port.SetPortName(Sim.RtuPath());
    // Opening would fail if the deleted connection still held the port, as
    // AnOpenFailureNamesTheDeviceAndWhy shows.
    EXPECT_TRUE(port.StartComm());

    Prompts.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(Manager->ButtonDeleteClick());
    EXPECT_EQ(Manager->EntryName(Manager->SelectedIndex()), "A");
    Prompts.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(Manager->ButtonDeleteClick());
    // An empty list has no selection, which is reported as -1 and turns Delete and Edit off.
    EXPECT_EQ(Manager->SelectedIndex(), -1);
    EXPECT_FALSE(Manager->ButtonDelete->isEnabled());
    EXPECT_FALSE(Manager->ButtonEdit->isEnabled());
}

TEST_F(PortManager, LoadsCleanedEntriesUpToTheLimitAndGivesThemBack)
{
    QList<TConnectionSettings> list { Serial(" Line/1 ", 2, 14400, "Mark"), Network("Net", 1502, " 10.0.0.1/ ") };
    // Two entries plus 130 make 132, four more than the 128 the list takes.
    for (int i = 0; i < 130; ++i)
        list << Serial(QString("P%1").arg(i), 1);
    // Called directly instead of through Load: only the list is checked, so no connections are
    // created.
    Manager->LoadConnections(list);
    EXPECT_EQ(Manager->EntryCount(), 128);
    EXPECT_EQ(Manager->SelectedIndex(), 0);
    EXPECT_FALSE(Manager->ButtonNew->isEnabled());
    const QList<TConnectionSettings> back = Manager->ConnectionSettingsList();
    // The slash and the outer spaces are gone from the name, but "Mark" comes back as written,
    // although the serial master reads it as even.
    EXPECT_EQ(back[0], Serial("Line1", 2, 14400, "Mark"));
    EXPECT_EQ(back[1], Network("Net", 1502, "10.0.0.1"));
}

} // namespace
