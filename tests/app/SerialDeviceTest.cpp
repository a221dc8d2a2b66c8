// A serial device picked by its name in the connection settings, on the road a user takes: New
// Connection, close (the choice is written), start again (the choice comes back), and the port opens.
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "frmCommPara.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

using SerialDeviceTest = MainWindowFixture;

TEST_F(SerialDeviceTest, APseudoTerminalIsOfferedByItsNameAndComesBackAfterARestart)
{
    MeterSim sim;
    sim.AddUnit(1);
    ASSERT_TRUE(sim.StartRtu());
    const QString pty = sim.RtuPath();
    ASSERT_TRUE(pty.startsWith("/dev/pts/"));

    Start();
    Script.OnDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TFormCommPara&>(dialog);
        const int item = form.ComboPortName->findText(pty);
        ASSERT_GE(item, 0) << "the port list does not offer " << pty.toStdString();
        EXPECT_GT(item, form.ComboPortName->findText("COM128")); // after the numbered ports
        form.ComboPortName->setCurrentIndex(item);
        // The name follows the device, without the "/" a connection name cannot hold.
        EXPECT_EQ(form.EditConnName->text(), pty.mid(5).remove('/'));
        form.ButtonOk->click();
    });
    Window->RunNewConnection();
    ASSERT_EQ(Script.Pending(), 0);
    // Tested at once: the device opened.
    EXPECT_TRUE(Script.Asked().size() == 1) << Script.Asked().last().Text.toStdString();
    Close();

    IniFile ini(Home + QStringLiteral("Logrift.ini"));
    const int port = ini.ReadInteger("Port_0", "PortNum", 0);
    ASSERT_GE(port, 1);
    ASSERT_LE(port, 128);
    EXPECT_EQ(ini.ReadString("SerialPorts", QStringLiteral("COM%1").arg(port), QString()), pty);
    EXPECT_EQ(ini.ReadString("Port_0", "Name", QString()), pty.mid(5).remove('/'));

    // Started again, the dialog shows the device by its name, and a hand-written key still counts.
    Start();
    Script.OnDialog([&](QDialog& dialog) {
        auto& form = dynamic_cast<TFormCommPara&>(dialog);
        EXPECT_EQ(form.ComboPortName->currentText(), pty);
        dialog.reject();
    });
    Window->RunEditConnection(0);
    EXPECT_EQ(Script.Pending(), 0);
    Close();
    EXPECT_EQ(IniFile(Home + QStringLiteral("Logrift.ini"))
                  .ReadString("SerialPorts", QStringLiteral("COM%1").arg(port), QString()),
        pty);
}

TEST(SerialDevices, ListedByNameOnceSortedWithoutTheBuiltInPorts)
{
    QTemporaryDir dev;
    const QDir d(dev.path());
    for (const char* name : { "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS3", "tty1", "pts/ptmx", "pts/4",
             "serial/by-id/usb-FTDI_X-port0" }) {
        QDir().mkpath(QFileInfo(d.filePath(name)).path());
        QFile f(d.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const TPortPathMap keys { { 3, d.filePath("ttyUSB2") }, { 7, "/dev/ttyUSB9" } };
    EXPECT_EQ(TFormCommPara::ListSerialDevices(keys, dev.path()),
        QStringList({ "/dev/ttyUSB9", d.filePath("pts/4"), d.filePath("serial/by-id/usb-FTDI_X-port0"),
            d.filePath("ttyACM0"), d.filePath("ttyUSB2"), d.filePath("ttyUSB10") }));

    // A device named by a key keeps its number; a new one gets a free number from the top.
    TPortPathMap paths = keys;
    EXPECT_EQ(TFormCommPara::PortNumberFor(d.filePath("ttyUSB2"), paths), 3);
    EXPECT_EQ(TFormCommPara::PortNumberFor("/dev/ttyS1", paths), 2);
    const int added = TFormCommPara::PortNumberFor(d.filePath("ttyACM0"), paths);
    EXPECT_GT(added, 100);
    EXPECT_EQ(paths.value(added), d.filePath("ttyACM0"));
    EXPECT_EQ(TFormCommPara::PortNumberFor(d.filePath("ttyACM0"), paths), added);
}

} // namespace
