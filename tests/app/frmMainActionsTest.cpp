#include "IniFile.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "ShellOpen.h"
#include "TestFamilyFixture.h"
#include "TestUtil.h"
#include "frmCommPara.h"
#include "frmDevice.h"
#include "frmMain.h"
#include "frmPModbus.h"
#include "frmPortManager.h"
#include "glbMain.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The test family with its settings-file and send hooks recorded.
class TRecordingFamily : public TTestFamily {
public:
    using TTestFamily::TTestFamily;

    bool ImportResult = true;
    QStringList Exported; // "<file> <storeFromPage>"
    int SendAllCount = 0;

    bool ImportSettingsFile(const QString& fileName) override
    {
        TTestFamily::ImportSettingsFile(fileName);
        return ImportResult;
    }
    void ExportSettingsFile(const QString& fileName, bool storeFromPage) override
    {
        Exported << QStringLiteral("%1 %2").arg(fileName, storeFromPage ? "true" : "false");
    }
    void SendAllSettings() override { ++SendAllCount; }
};

// The real main window in a temporary program folder, with the test family standing in for the
// Quorva K types (8..12) and every question answered from a script.
class MainWindowActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Home = Dir.path() + QStringLiteral("/home/");
        ASSERT_TRUE(QDir().mkpath(Home));
        ExeFolder = Home;
        InstancePaths = QStringList(8);
        Script.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    }
    void TearDown() override
    {
        Window.reset();
        AppClosing = false;
    }

    void WriteIni(const QByteArray& text)
    {
        QFile f(Home + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Creates and shows the window; the start-up timer is left off unless asked for.
    void Start(bool keepTimer = false, const QStringList& arguments = {})
    {
        Window = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), arguments);
        Window->FormCreate();
        Window->show();
        if (!keepTimer)
            Window->TimerShowDialog()->stop();
        Window->UpdateActions();
    }
    QList<QWidget*> Forms() const { return MdiChildForms(true); }
    TRecordingFamily* Form(int i) const { return dynamic_cast<TRecordingFamily*>(Forms().value(i)); }
    QAction* Act(const char* name) const { return Window->Action(QString::fromLatin1(name)); }

    QTemporaryDir Dir;
    QString Home;
    ScriptedPrompts Script;
    TScopedFamily Family { dfQuorvaK, TestFamilyCreator<TRecordingFamily>() };
    std::unique_ptr<TFormOrblink> Window;
};

const QByteArray TwoConnections = "[Comm]\r\nComCount=2\r\n"
                                  "[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n"
                                  "[Port_1]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort=1\r\n";

QByteArray Devices(int count, const char* connection = "Line 1")
{
    QByteArray text = "[Monitoring]\r\nMonCount=" + QByteArray::number(count) + "\r\n";
    for (int n = 0; n < count; ++n)
        text += "[Meter_" + QByteArray::number(n) + "]\r\nPortID=" + connection
            + "\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=" + QByteArray::number(n + 1) + "\r\nDevMemo=M"
            + QByteArray::number(n) + "\r\nMonEnabled=1\r\n";
    return text;
}

TEST_F(MainWindowActionsTest, RestoresDevicesHighestSectionFirstAndDropsThoseWithoutConnection)
{
    WriteIni(TwoConnections
        + "[Monitoring]\r\nMonCount=4\r\n"
          "[Meter_0]\r\nPortID=Line 1\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=5\r\nDevMemo=Feeder\r\n"
          "MonEnabled=1\r\nMonIntervalMin=5000\r\n"
          "[Meter_1]\r\nPortID=Gone\r\nDevTypeIndex=8\r\nDevAddr=6\r\nDevMemo=Lost\r\nMonEnabled=1\r\n"
          "[Meter_3]\r\nPortID=Net\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=7\r\nDevMemo=Top\r\n"
          "MonEnabled=1\r\n");
    Start();
    ASSERT_EQ(Forms().size(), 2);
    // Created highest section first; the front window (first in the list) is the last created.
    EXPECT_EQ(Form(0)->DeviceMemo, "Feeder");
    EXPECT_EQ(Form(1)->DeviceMemo, "Top");
    EXPECT_EQ(Connections.value(0)->Devices.size(), 1);
    EXPECT_EQ(Connections.value(1)->Devices.size(), 1);
    TRecordingFamily* feeder = Form(0);
    EXPECT_EQ(feeder->LogInterval, 1440);
    EXPECT_EQ(feeder->LogFileName, "Feeder (Quorva K,Line 1,5)");
    EXPECT_EQ(feeder->DefaultLogFileName, feeder->LogFileName);
    EXPECT_EQ(feeder->LogFilePath, Home + "MonData");

    // The close writes the two back (the one without connection is gone) with their settings files.
    Script.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(Window->close());
    IniFile saved(Home + QStringLiteral("Logrift.ini"));
    EXPECT_EQ(saved.ReadInteger("Monitoring", "MonCount", -1), 2);
    QStringList memos { saved.ReadString("Meter_0", "DevMemo", ""), saved.ReadString("Meter_1", "DevMemo", "") };
    memos.sort();
    EXPECT_EQ(memos, QStringList({ "Feeder", "Top" }));
    EXPECT_EQ(saved.ReadString("Meter_0", "LogFileName", "x").isEmpty()
            + saved.ReadString("Meter_1", "LogFileName", "x").isEmpty(),
        2); // default names are saved empty
    EXPECT_EQ(feeder->Exported, QStringList({ Home + "PMT/Feeder (Line 1,5).pmt false" }))
        << feeder->Exported.join("; ").toStdString();
}

TEST_F(MainWindowActionsTest, AddAndDeleteDeviceThroughTheMenu)
{
    WriteIni(TwoConnections);
    Start();
    Window->UpdateActions();
    EXPECT_FALSE(Act("OperateDeleteDevice")->isEnabled());
    ASSERT_TRUE(Act("OperateAddDevice")->isEnabled());

    Script.OnDialog([](QDialog& dialog) {
        auto& add = static_cast<TFormDevice&>(dialog);
        add.ComboDevice->setCurrentIndex(add.ComboDevice->findText(DeviceTypeText(8)));
        add.ComboConn->setCurrentIndex(add.ComboConn->findText("Net"));
        add.EditDevAddr->setText("17");
        add.EditMemo->setText("Panel");
        add.ButtonOkClick();
    });
    Act("OperateAddDevice")->trigger();
    ASSERT_EQ(Forms().size(), 1);
    EXPECT_EQ(Form(0)->DeviceAddress, 17);
    EXPECT_EQ(Connections.value(1)->Devices.size(), 1);
    EXPECT_TRUE(Act("OperateDeleteDevice")->isEnabled());
    EXPECT_TRUE(Act("OperateStartComm")->isEnabled());

    // No keeps it; Yes detaches it and frees the window.
    const QString caption = Window->MdiArea()->currentSubWindow()->windowTitle();
    Script.Answer(PromptAnswer::No);
    Act("OperateDeleteDevice")->trigger();
    EXPECT_EQ(Forms().size(), 1);
    EXPECT_EQ(Script.Asked().last().Text,
        QStringLiteral("Are you sure you want to delete the device window '%1'?").arg(caption));
    Script.Answer(PromptAnswer::Yes);
    Act("OperateDeleteDevice")->trigger();
    EXPECT_TRUE(Forms().isEmpty());
    EXPECT_TRUE(Connections.value(1)->Devices.isEmpty());
    EXPECT_FALSE(Act("OperateStartComm")->isEnabled());
}

TEST_F(MainWindowActionsTest, WindowCountRuleMinimisesTheWindowLeftAndRebuildsItOnRestore)
{
    WriteIni("[Comm]\r\nComCount=2\r\nMaxMDIChildCount=3\r\n"
             "[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n"
             "[Port_1]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort=1\r\n"
        + Devices(4));
    Start();
    ASSERT_EQ(MaxDeviceWindows, 3);
    ASSERT_EQ(Forms().size(), 4);
    auto openWindows = [this] {
        QList<QMdiSubWindow*> open;
        for (QMdiSubWindow* sub : Window->MdiArea()->subWindowList())
            if (!sub->isMinimized())
                open << sub;
        return open;
    };
    // Each new window took the activation from the one before: the fourth made one too many, and
    // the window it left was minimised with its device window freed.
    ASSERT_EQ(openWindows().size(), 3);
    QMdiSubWindow* minimised = nullptr;
    for (QMdiSubWindow* sub : Window->MdiArea()->subWindowList())
        if (sub->isMinimized())
            minimised = sub;
    ASSERT_TRUE(minimised);
    auto* form = static_cast<TRecordingFamily*>(minimised->widget());
    EXPECT_FALSE(form->DeviceWindow);

    // Restored: its device window is built again, and the window it took the activation from goes.
    QMdiSubWindow* before = Window->MdiArea()->currentSubWindow();
    minimised->showNormal();
    Window->MdiArea()->setActiveSubWindow(minimised);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->DeviceWindow != nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return before->isMinimized(); }, 5000));
    EXPECT_EQ(openWindows().size(), 3);
    EXPECT_FALSE(static_cast<TRecordingFamily*>(before->widget())->DeviceWindow);

    // Within the limit nothing is minimised.
    Window->ApplyWindowCountLimit(openWindows().value(0));
    EXPECT_EQ(openWindows().size(), 3);
}

TEST_F(MainWindowActionsTest, CascadeRestoresMinimisedWindowsUpToTheLimit)
{
    struct Case {
        int Limit;
        int Windows;
        int Minimised; // the first n in child order
        int OpenAfter;
    };
    for (const Case c : { Case { 12, 10, 5, 10 }, Case { 2, 3, 0, 3 }, Case { 2, 3, 2, 2 } }) {
        WriteIni("[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n" + Devices(c.Windows));
        Start();
        const QList<QMdiSubWindow*> subs = Window->MdiArea()->subWindowList();
        ASSERT_EQ(subs.size(), c.Windows);
        MaxDeviceWindows = c.Limit;
        // Out of the maximised view first, or the area maximises the next one at once.
        for (QMdiSubWindow* sub : subs)
            sub->showNormal();
        for (int i = 0; i < c.Minimised; ++i)
            subs[i]->showMinimized();
        Window->WindowCascade();
        int open = 0;
        for (QMdiSubWindow* sub : subs)
            open += !sub->isMinimized();
        EXPECT_EQ(open, c.OpenAfter) << c.Limit << " " << c.Windows << " " << c.Minimised;
        Script.Answer(PromptAnswer::Yes);
        Window->close();
        Window.reset();
    }
}

TEST_F(MainWindowActionsTest, TextSizeButtonStepsThroughTheSizesAndScalesFrames)
{
    WriteIni(TwoConnections + Devices(1));
    Start();
    EXPECT_TRUE(Act("SetTextNormal")->isChecked());
    QList<int> points;
    for (int i = 0; i < 7; ++i) {
        Window->findChild<QToolButton*>("ToolTextSize1")->click();
        points << TFormOrblink::TextSizePoints(Window->TextSizeIndex);
    }
    EXPECT_EQ(points, QList<int>({ 10, 12, 16, 20, 24, 8, 10 }));
    EXPECT_TRUE(Act("SetTextLarge1")->isChecked());
    EXPECT_EQ(Window->NextTextSizeIndex, 3);

    QWidget frame;
    frame.setGeometry(0, 0, 200, 100);
    QWidget child(&frame);
    child.setGeometry(8, 16, 40, 20);
    Window->ApplyTextSize(&frame); // 10 pt
    EXPECT_EQ(frame.size(), QSize(250, 125));
    EXPECT_EQ(child.geometry(), QRect(10, 20, 50, 25));
    EXPECT_EQ(frame.font().pointSize(), 10);
}

TEST_F(MainWindowActionsTest, ExportImportAndSendGoThroughTheFamilyHooks)
{
    WriteIni(TwoConnections + Devices(1));
    Start();
    TRecordingFamily* form = Form(0);
    ASSERT_TRUE(form);

    // Export: confirm, propose the caption up to ")" as the name, store the page first.
    const QString target = Dir.path() + "/out.pmt";
    Script.Answer(PromptAnswer::Yes).AnswerFile(target);
    Act("ToolsExportDevicePara")->trigger();
    EXPECT_EQ(Script.Asked().last().Default, "M0 (Line 1,1).pmt");
    EXPECT_EQ(form->Exported, QStringList({ target + " true" }));
    Script.Answer(PromptAnswer::No);
    Act("ToolsExportDevicePara")->trigger();
    EXPECT_EQ(form->Exported.size(), 1);

    // Import: the success message only when the family reports success.
    Script.AnswerFile(target).Answer(PromptAnswer::Ok);
    Act("ToolsImportDevicePara")->trigger();
    EXPECT_EQ(Script.Asked().last().Text, "Load the device settings successfully.");
    form->ImportResult = false;
    Script.ClearAsked();
    Script.AnswerFile(target);
    Act("ToolsImportDevicePara")->trigger();
    EXPECT_EQ(Script.Asked().size(), 1);
    EXPECT_EQ(form->ImportedFiles, QStringList({ target, target }));

    // Import and update: asks to send even after a failed import; cancelled in the file dialog,
    // nothing further.
    Script.AnswerFile(target).Answer(PromptAnswer::Yes);
    Window->ToolsDeviceAllPara();
    EXPECT_EQ(form->SendAllCount, 1);
    Script.ClearAsked();
    Script.AnswerFile(QString());
    Window->ToolsDeviceAllPara();
    EXPECT_EQ(Script.Asked().size(), 1);
    EXPECT_EQ(form->SendAllCount, 1);
}

TEST_F(MainWindowActionsTest, ConnectionSettingsEditTheActiveDevicesConnectionElseTheSelectedOne)
{
    WriteIni(TwoConnections);
    Start();
    QStringList edited;
    auto record = [&edited](QDialog& dialog) {
        edited << dialog.findChild<QLineEdit*>("EditConnName")->text();
        dialog.reject();
    };
    Script.OnDialog(record);
    Act("SetConnSettings")->trigger(); // no device window: the entry selected in the Manager
    ASSERT_TRUE(CreateDeviceWindow([] {
        TNewDevice device;
        device.ConnectionName = "Net";
        device.TypeIndex = 8;
        device.Address = 4;
        return device;
    }()));
    Script.OnDialog(record);
    Act("SetConnSettings")->trigger();
    EXPECT_EQ(edited, QStringList({ "Line 1", "Net" }));
}

TEST_F(MainWindowActionsTest, HelpOpensTheHelpFileAndIsDisabledWithoutIt)
{
    RecordedShellOpen shell;
    Start();
    EXPECT_FALSE(Act("HelpContents")->isEnabled());
    Window.reset();
    QFile help(Home + "Logrift.pdf");
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    Start();
    ASSERT_TRUE(Act("HelpContents")->isEnabled());
    Act("HelpContents")->trigger();
    ASSERT_EQ(shell.Opened.size(), 1);
    EXPECT_EQ(shell.Opened[0].toLocalFile(), Home + "Logrift.pdf");
}

TEST_F(MainWindowActionsTest, ConnectAndDisconnectAgainstTheSimulator)
{
    MeterSim sim;
    sim.AddUnit(1);
    sim.AddUnit(2);
    ASSERT_TRUE(sim.StartTcp());
    ASSERT_TRUE(sim.StartRtu());
    WriteIni("[Comm]\r\nComCount=2\r\n"
             "[Port_0]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort="
        + QByteArray::number(sim.TcpPort())
        + "\r\nQueryInterval=20\r\n"
          "[Port_1]\r\nName=Line\r\nType=0\r\nPortNum=3\r\nBaudrate=9600\r\nParity=None 1\r\nQueryInterval=20\r\n"
          "[SerialPorts]\r\nCOM3="
        + sim.RtuPath().toUtf8()
        + "\r\n[Monitoring]\r\nMonCount=3\r\n"
          "[Meter_0]\r\nPortID=Net\r\nDevTypeIndex=8\r\nDevAddr=1\r\nDevMemo=A\r\n"
          "[Meter_1]\r\nPortID=Line\r\nDevTypeIndex=8\r\nDevAddr=2\r\nDevMemo=B\r\n"
          "[Meter_2]\r\nPortID=Line\r\nDevTypeIndex=8\r\nDevAddr=2\r\nDevMemo=C\r\n");
    Start();
    ASSERT_EQ(Forms().size(), 3);

    // Two devices at address 2 on "Line": nothing is connected.
    Script.Answer(PromptAnswer::Ok);
    Act("OperateStartComm")->trigger();
    EXPECT_EQ(Script.Asked().last().Text, "Device address in 'Line' does not allow duplicates");
    EXPECT_FALSE(Window->AnyConnectionRunning());

    // C leaves the line; its window stays, unattached.
    for (QWidget* form : Forms())
        if (auto* c = dynamic_cast<TRecordingFamily*>(form); c && c->DeviceMemo == "C")
            TConnectionRegistry::Current()->DetachDevice(*Connections[1], *c);
    EXPECT_EQ(Connections[1]->Devices.size(), 1);
    Script.ClearAsked();

    // Untested connections are tested first, in the test window.
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Act("OperateStartComm")->trigger();
    EXPECT_TRUE(Window->AnyConnectionRunning());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->AnyConnectionPolling(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            bool unit1 = false, unit2 = false;
            for (const QString& r : sim.RequestLog()) {
                unit1 |= r.startsWith("01,");
                unit2 |= r.startsWith("02,");
            }
            return unit1 && unit2;
        },
        10000));
    EXPECT_FALSE(Act("OperateAddDevice")->isEnabled());
    EXPECT_FALSE(Act("OperateDeleteDevice")->isEnabled());

    // Disconnect is refused while logging runs.
    Window->LoggingRunning = true;
    Script.Answer(PromptAnswer::Ok);
    Act("OperateStopComm")->trigger();
    EXPECT_EQ(Script.Asked().last().Text, "Please stop data logging before disconnecting.");
    EXPECT_TRUE(Window->AnyConnectionRunning());
    Window->LoggingRunning = false;
    Act("OperateStopComm")->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Window->AnyConnectionRunning(); }, 10000));
}

TEST_F(MainWindowActionsTest, StartupLeadsANewUserThroughConnectionAndDevice)
{
    MeterSim sim;
    sim.AddUnit(9);
    ASSERT_TRUE(sim.StartTcp());
    const int port = sim.TcpPort();
    Script.OnDialog([port](QDialog& dialog) {
        auto* name = dialog.findChild<QLineEdit*>("EditConnName");
        ASSERT_TRUE(name);
        name->setText("Bench");
        dialog.findChild<QWidget*>("RadioNet")->setProperty("checked", true);
        dialog.findChild<QLineEdit*>("EditHost")->setText("127.0.0.1");
        dialog.findChild<QLineEdit*>("EditTcpPort")->setText(QString::number(port));
        static_cast<TFormCommPara&>(dialog).ButtonOkClick();
    });
    Script.OnDialog([](QDialog& dialog) {
        auto& add = static_cast<TFormDevice&>(dialog);
        add.ComboDevice->setCurrentIndex(add.ComboDevice->findText(DeviceTypeText(8)));
        add.EditDevAddr->setText("9");
        add.ButtonOkClick();
    });
    Start(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Window->AnyConnectionRunning(); }, 10000));
    EXPECT_EQ(Window->PortManager()->EntryCount(), 1);
    EXPECT_EQ(Forms().size(), 1);
    EXPECT_EQ(Script.Pending(), 0);
    Window->OperateStopComm();
}

} // namespace
