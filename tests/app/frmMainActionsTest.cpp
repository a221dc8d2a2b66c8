#include "DeviceFormWidget.h"
#include "IniFile.h"
#include "MainWindowFixture.h"
#include "MeterSim.h"
#include "ProgramHome.h"
#include "Prompts.h"
#include "ShellOpen.h"
#include "TestFamilyFixture.h"
#include "TestUtil.h"
#include "frmCommPara.h"
#include "frmDevice.h"
#include "frmDeviceManager.h"
#include "frmMain.h"
#include "frmOptions.h"
#include "frmPModbus.h"
#include "frmPortManager.h"
#include "glbMain.h"
#include "glbSettingsFileKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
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

    // Two settings read through the one settings-file reader, as every family's are.
    int Pt1 = 400;
    int Ct1 = 5;
    bool ImportSettingsFile(const QString& fileName) override
    {
        TTestFamily::ImportSettingsFile(fileName);
        if (!ImportResult)
            return false;
        TSettingsFileKeys keys;
        TSettingsFileKeyTable table(keys);
        table.Section("Meter");
        table.Add("PT1", &Pt1);
        table.Add("CT1", &Ct1);
        ReadSettingsFileKeys(IniFile(fileName), keys);
        return true;
    }
    void ExportSettingsFile(const QString& fileName, bool storeFromPage) override
    {
        Exported << QStringLiteral("%1 %2").arg(fileName, storeFromPage ? "true" : "false");
    }
    void SendAllSettings() override { ++SendAllCount; }
};

// The real main window in a temporary program folder, with the test family standing in for the
// Quorva K types (8..12) and every question answered from a script.
class MainWindowActionsTest : public MainWindowFixture {
protected:
    void WriteIni(const QByteArray& text)
    {
        QFile f(Home + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Creates and shows the window; the start-up timer is left off unless asked for.
    void Start(bool keepTimer = false, const QStringList& arguments = {})
    {
        if (keepTimer)
            Launch(arguments);
        else
            MainWindowFixture::Start(arguments);
    }
    QList<QWidget*> Forms() const { return MdiChildForms(true); }
    TRecordingFamily* Form(int i) const { return TDeviceFormWidget::DeviceOf<TRecordingFamily>(Forms().value(i)); }
    TScopedFamily Family { dfQuorvaK, TestFamilyCreator<TRecordingFamily>() };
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

// A device that is not logged is forgotten at close, unless "Remember all the windows before exiting
// progarm" is ticked in Options; a logged one is always remembered. The user's road: the option
// ticked or unticked, a device added through Add Device, the program closed and started again.
TEST_F(MainWindowActionsTest, ADeviceWithoutLoggingIsRememberedOnlyWhenAllWindowsAre)
{
    auto memos = [this] {
        QStringList list;
        for (QWidget* form : Forms())
            list << TDeviceFormWidget::DeviceOf<TRecordingFamily>(form)->DeviceMemo;
        list.sort();
        return list;
    };
    for (const bool allSaved : { false, true }) {
        SCOPED_TRACE(allSaved ? "ticked" : "not ticked");
        // The option starts the other way, so the user's click is what sets it.
        WriteIni("[Comm]\r\nComCount=2\r\nDeviceAllSaved=" + QByteArray(allSaved ? "0" : "1")
            + "\r\n[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n"
              "[Port_1]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort=1\r\n"
              "[Monitoring]\r\nMonCount=1\r\n"
              "[Meter_0]\r\nPortID=Line 1\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=5\r\n"
              "DevMemo=Logged\r\nMonEnabled=1\r\n");
        Start();
        Script.OnDialog([allSaved](QDialog& dialog) {
            auto& options = static_cast<TFormOptions&>(dialog);
            ASSERT_NE(options.CheckDeviceAllSaved->isChecked(), allSaved);
            options.CheckDeviceAllSaved->click();
            options.ButtonOk->click();
        });
        Act("SetOptions")->trigger();
        Script.OnDialog([](QDialog& dialog) {
            auto& add = static_cast<TFormDevice&>(dialog);
            add.ComboDevice->setCurrentIndex(add.ComboDevice->findText(DeviceTypeText(8)));
            add.ComboConn->setCurrentIndex(add.ComboConn->findText("Net"));
            add.EditDevAddr->setText("17");
            add.EditMemo->setText("Shown");
            add.ButtonOk->click();
        });
        Act("OperateAddDevice")->trigger();
        ASSERT_EQ(memos(), QStringList({ "Logged", "Shown" }));
        Close();

        // The next start brings back what was remembered, and nothing else.
        Start();
        EXPECT_EQ(memos(), allSaved ? QStringList({ "Logged", "Shown" }) : QStringList({ "Logged" }));
        Close();
    }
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
    // One too many for the limit: the first created was restored minimised, without a device
    // window (nor a sub-window: it is an icon of the area's strip).
    ASSERT_EQ(openWindows().size(), 3);
    ASSERT_EQ(Window->MdiArea()->subWindowList().size(), 3);
    auto* form = Form(3);
    ASSERT_TRUE(IsParkedDevice(form->DeviceForm()));
    EXPECT_FALSE(form->DeviceWindow);

    // Restored: its device window is built, and the window it took the activation from goes.
    QMdiSubWindow* before = Window->MdiArea()->currentSubWindow();
    ASSERT_TRUE(RestoreParkedDevice(form->DeviceForm()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->DeviceWindow != nullptr; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return before->isMinimized(); }, 5000));
    EXPECT_EQ(openWindows().size(), 3);
    EXPECT_FALSE(TDeviceFormWidget::DeviceOf<TRecordingFamily>(before->widget())->DeviceWindow);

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
        points << TFormOrblink::TextSizePoints(TextSizeIndex);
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

    // Import: the success message only when the family reports success and the file held every key.
    IniFile settings(target);
    settings.WriteInteger("Meter", "PT1", 380);
    settings.WriteInteger("Meter", "CT1", 1);
    ASSERT_TRUE(settings.UpdateFile());
    Script.AnswerFile(target).Answer(PromptAnswer::Ok);
    Act("ToolsImportDevicePara")->trigger();
    EXPECT_EQ(Script.Asked().last().Text, "Load the device settings successfully.");
    EXPECT_EQ(Script.Asked().last().Caption, "Prompt");
    EXPECT_EQ(Script.Asked().last().Icon, PromptIcon::None);
    EXPECT_EQ(form->Ct1, 1);
    // A key the file lacks is named and its setting left as it was, never set to a default.
    form->Ct1 = 5;
    settings.DeleteKey("Meter", "CT1");
    settings.WriteInteger("Meter", "PT1", 220);
    ASSERT_TRUE(settings.UpdateFile());
    Script.AnswerFile(target).Answer(PromptAnswer::Ok);
    Act("ToolsImportDevicePara")->trigger();
    EXPECT_FALSE(Script.Asked().last().Text.contains("successfully")) << Script.Asked().last().Text.toStdString();
    EXPECT_TRUE(Script.Asked().last().Text.contains("CT1")) << Script.Asked().last().Text.toStdString();
    EXPECT_TRUE(Script.Asked().last().Text.contains("left as they are"));
    EXPECT_EQ(Script.Asked().last().Icon, PromptIcon::Warning);
    EXPECT_EQ(form->Pt1, 220);
    EXPECT_EQ(form->Ct1, 5);
    form->ImportResult = false;
    Script.ClearAsked();
    Script.AnswerFile(target);
    Act("ToolsImportDevicePara")->trigger();
    EXPECT_EQ(Script.Asked().size(), 1);
    EXPECT_EQ(form->ImportedFiles, QStringList({ target, target, target }));

    // Import and update: a failed import sends nothing and asks nothing more; cancelled in the file
    // dialog, nothing further; a successful import asks, then sends.
    Script.ClearAsked();
    Script.AnswerFile(target);
    Window->ToolsDeviceAllPara();
    EXPECT_EQ(Script.Asked().size(), 1);
    EXPECT_EQ(form->SendAllCount, 0);
    Script.ClearAsked();
    Script.AnswerFile(QString());
    Window->ToolsDeviceAllPara();
    EXPECT_EQ(Script.Asked().size(), 1);
    EXPECT_EQ(form->SendAllCount, 0);
    form->ImportResult = true;
    // The file lacks CT1, whose setting the device cannot read from the meter first (its connection
    // does not poll): nothing is sent, and the user is told why.
    Script.ClearAsked();
    Script.AnswerFile(target).Answer(PromptAnswer::Ok).Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Window->ToolsDeviceAllPara();
    EXPECT_EQ(form->SendAllCount, 0);
    // The file, the loaded message naming CT1, the confirmation, the refusal.
    ASSERT_EQ(Script.Asked().size(), 4);
    EXPECT_EQ(Script.Asked().last().Caption, "Error");
    EXPECT_TRUE(Script.Asked().last().Text.startsWith("Nothing was sent") && Script.Asked().last().Text.contains("CT1"))
        << Script.Asked().last().Text.toStdString();
    settings.WriteInteger("Meter", "CT1", 1);
    ASSERT_TRUE(settings.UpdateFile());
    Script.AnswerFile(target).Answer(PromptAnswer::Ok).Answer(PromptAnswer::Yes);
    Window->ToolsDeviceAllPara();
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
    EXPECT_TRUE(Script.Asked().isEmpty());

    // A desktop without a PDF reader: Help says so and names the file, so it can be found by hand.
    shell.Result = false;
    Script.Answer(PromptAnswer::Ok);
    Act("HelpContents")->trigger();
    ASSERT_EQ(Script.Asked().size(), 1);
    EXPECT_EQ(Script.Asked()[0].Caption, "Prompt");
    EXPECT_TRUE(Script.Asked()[0].Text.contains("PDF"));
    EXPECT_TRUE(Script.Asked()[0].Text.contains(QFileInfo(Home + "Logrift.pdf").absoluteFilePath()))
        << Script.Asked()[0].Text.toStdString();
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
        if (auto* c = TDeviceFormWidget::DeviceOf<TRecordingFamily>(form); c && c->DeviceMemo == "C")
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

    // Started and stopped outside the menu (as an unattended start does), the actions follow, and no
    // timer keeps scanning for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Act("OperateStartComm")->isEnabled(); }, 5000));
    ASSERT_TRUE(Connections[0]->StartPolling());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Act("OperateStopComm")->isEnabled() && !Act("OperateStartComm")->isEnabled(); }, 5000));
    Connections[0]->StopPolling();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Act("OperateStartComm")->isEnabled(); }, 10000));
    EXPECT_FALSE(Window->findChild<QTimer*>(QStringLiteral("ActionUpdateTimer"))->isActive());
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

// ---- Nothing a user arranged is lost; every action does what it says ----

QList<QMdiSubWindow*> OpenSubWindows(QMdiArea* area)
{
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* sub : area->subWindowList())
        if (!sub->isMinimized())
            open << sub;
    return open;
}

QStringList Memos(const QList<QWidget*>& forms)
{
    QStringList memos;
    for (QWidget* form : forms)
        memos << TDeviceFormRef::Of(form).Memo();
    return memos;
}

// Presses and releases the mouse on the close box of a sub-window's own title bar.
void ClickCloseBox(QMdiSubWindow* sub)
{
    QStyleOptionTitleBar option;
    option.initFrom(sub);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = sub->windowFlags();
    option.titleBarState = sub->windowState();
    option.text = sub->windowTitle();
    QStyle* style = sub->style();
    const int border = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub);
    option.rect = QRect(border, border, sub->width() - 2 * border, height);
    const QRect box = style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub);
    ASSERT_TRUE(box.isValid());
    // The title bar knows the control under the mouse from the move that brought it there.
    QMouseEvent move(QEvent::MouseMove, QPointF(box.center()), sub->mapToGlobal(QPointF(box.center())), Qt::NoButton,
        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(sub, &move);
    QTest::mouseClick(sub, Qt::LeftButton, {}, box.center());
}

TEST_F(MainWindowActionsTest, TheSubWindowsCloseBoxPutsTheDeviceAsideAndDeletesNothing)
{
    WriteIni(TwoConnections + Devices(2));
    Start();
    ASSERT_EQ(Forms().size(), 2);
    QMdiSubWindow* sub = Window->MdiArea()->currentSubWindow();
    ASSERT_TRUE(sub);
    auto* form = TDeviceFormWidget::DeviceOf<TRecordingFamily>(sub->widget());
    sub->showNormal(); // its title bar is on show only out of the maximised view
    ClickCloseBox(sub);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sub->isMinimized(); }, 5000));
    // Still a device of its connection, minimised and without its device window; nothing asked.
    ASSERT_EQ(Forms().size(), 2);
    EXPECT_TRUE(Forms().contains(form->DeviceForm()));
    EXPECT_EQ(Connections.value(0)->Devices.size(), 2);
    EXPECT_FALSE(form->DeviceWindow);
    EXPECT_TRUE(Script.Asked().isEmpty());
    // Restored, it is whole again; the close remembers both devices.
    sub->showNormal();
    EXPECT_TRUE(form->DeviceWindow);
    Script.Answer(PromptAnswer::Yes);
    EXPECT_TRUE(Window->close());
    EXPECT_EQ(IniFile(Home + "Logrift.ini").ReadInteger("Monitoring", "MonCount", -1), 2);
}

TEST_F(MainWindowActionsTest, StartAndCloseKeepTheFileByteForByteAndEveryRememberedSection)
{
    ASSERT_TRUE(QDir().mkpath(Home + "logs"));
    const QByteArray rich = "; written by hand\r\n"
                            "[Comm]\r\nComCount=2\r\nMaxMDIChildCount=2\r\n"
                            "[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n"
                            "[Port_1]\r\nName=Net\r\nType=1\r\nHost=127.0.0.1\r\nPort=1\r\n"
                            "[SerialPorts]\r\nCOM3=/dev/ttyUSB7\r\n"
                            "[Site]\r\n; not ours\r\nOwner=Jörg Ångström\r\n"
                            "[Monitoring]\r\nMonCount=6\r\n"
                            "[Meter_0]\r\nPortID=Line 1\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=1\r\n"
                            "DevMemo=Ä-Feeder\r\nMonEnabled=1\r\nLogFilePath=/mnt/not-mounted-yet/logs\r\n"
                            "[Meter_1]\r\nPortID=Line 1\r\nDevTypeIndex=17\r\nDevTypeName=Ombrel 851\r\nDevAddr=2\r\n"
                            "DevMemo=Energy\r\nMonEnabled=1\r\nMonItems=1,1,0\r\nSomethingNew=7\r\n"
                            "[Meter_2]\r\nPortID=Net\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=3\r\n"
                            "DevMemo=B\r\nMonEnabled=1\r\n"
                            "[Meter_3]\r\nPortID=Line 1\r\nDevTypeIndex=8\r\nDevAddr=0\r\nDevMemo=Broadcast\r\n"
                            "[Meter_4]\r\nPortID=Line 1\r\nDevTypeIndex=9\r\nDevTypeName=Quorva KD\r\nDevAddr=4\r\n"
                            "DevMemo=C\r\nMonEnabled=1\r\nLogFilePath="
        + (Home + "logs").toUtf8()
        + "\r\n"
          "[Meter_5]\r\nPortID=Net\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=5\r\n"
          "DevMemo=D\r\nMonEnabled=1\r\n";
    WriteIni(rich);
    auto cycle = [this](int run) {
        SCOPED_TRACE(run);
        Script.ClearAsked();
        // The section of a family this program lacks, and the unaddressable one, are reported.
        Script.Answer(PromptAnswer::Ok).Answer(PromptAnswer::Ok);
        Start();
        EXPECT_EQ(Script.Asked().size(), 2);
        for (const AskedQuestion& q : Script.Asked())
            EXPECT_TRUE(q.Caption == "Warning" || q.Caption == "Error") << q.Text.toStdString();
        // The restore order: section 0 in front; the window limit holds from the start.
        EXPECT_EQ(Memos(Forms()), QStringList({ "Ä-Feeder", "B", "C", "D" }));
        EXPECT_EQ(OpenSubWindows(Window->MdiArea()).size(), 2);
        EXPECT_EQ(Window->MdiArea()->currentSubWindow()->widget(), Forms().value(0));
        EXPECT_EQ(Form(0)->LogFilePath, "/mnt/not-mounted-yet/logs");
        Script.ClearAsked();
        Script.Answer(PromptAnswer::Yes);
        EXPECT_TRUE(Window->close());
        Window.reset();
    };
    cycle(1);
    QFile file(Home + "Logrift.ini");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    cycle(2);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), first);
    file.close();

    // What the first close wrote: every section where it was, the ones this program cannot
    // restore exactly as read, the user's own lines and the log folder that is not there yet.
    IniFile saved(Home + "Logrift.ini");
    EXPECT_EQ(saved.ReadInteger("Monitoring", "MonCount", -1), 6);
    EXPECT_EQ(saved.ReadSectionValues("Meter_1"),
        QStringList({ "PortID=Line 1", "DevTypeIndex=17", "DevTypeName=Ombrel 851", "DevAddr=2", "DevMemo=Energy",
            "MonEnabled=1", "MonItems=1,1,0", "SomethingNew=7" }));
    EXPECT_EQ(saved.ReadSectionValues("Meter_3"),
        QStringList({ "PortID=Line 1", "DevTypeIndex=8", "DevAddr=0", "DevMemo=Broadcast" }));
    const QStringList memos { "Ä-Feeder", "Energy", "B", "Broadcast", "C", "D" };
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(saved.ReadString(QStringLiteral("Meter_%1").arg(n), "DevMemo", "?"), memos[n]) << n;
    EXPECT_EQ(saved.ReadString("Meter_0", "LogFilePath", "?"), "/mnt/not-mounted-yet/logs");
    EXPECT_EQ(saved.ReadString("Meter_4", "LogFilePath", "?"), Home + "logs");
    EXPECT_EQ(saved.ReadString("Site", "Owner", "?"), "Jörg Ångström");
    EXPECT_EQ(saved.ReadString("SerialPorts", "COM3", "?"), "/dev/ttyUSB7");
    EXPECT_TRUE(first.startsWith("; written by hand\r\n"));
    EXPECT_TRUE(first.contains("; not ours\r\n"));
}

TEST_F(MainWindowActionsTest, AStartBeyondTheWindowLimitBuildsOnlyTheVisibleWindows)
{
    int built = 0;
    TDeviceFamilyCreator creator = FamilyCreatorOf<TRecordingFamily>([&built](int model) {
        return std::make_unique<TRecordingFamily>(model, [&built](TFormDeviceLogic& owner) {
            ++built;
            return DeviceWindowClassOf<TTestPagedWindow>()(owner);
        });
    });
    TScopedFamily counting(dfQuorvaK, creator);
    WriteIni("[Comm]\r\nComCount=1\r\nMaxMDIChildCount=3\r\n[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n"
        + Devices(8));
    Start();
    Window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QCoreApplication::processEvents();
    ASSERT_EQ(Forms().size(), 8);
    EXPECT_EQ(Memos(Forms()), QStringList({ "M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7" }));
    EXPECT_EQ(built, 3);
    const QList<QMdiSubWindow*> open = OpenSubWindows(Window->MdiArea());
    ASSERT_EQ(open.size(), 3);
    for (int i = 0; i < 8; ++i) {
        auto* form = Form(i);
        EXPECT_EQ(form->DeviceWindow != nullptr, i < 3) << i;
        EXPECT_EQ(form->Connection, Connections.value(0)) << i; // a minimised device is still polled
    }
    EXPECT_EQ(Window->MdiArea()->currentSubWindow()->widget(), Forms().value(0));
    const QList<TRecordingFamily*> front3 { Form(0), Form(1), Form(2) }; // front first
    // The minimised ones have no sub-window: the area's strip shows them.
    EXPECT_EQ(Window->MdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(Window->DeviceWindowCount(), 8);
    // Every window shows its device's caption, the minimised ones' icons too (they draw the
    // form's title), and follows a new one.
    for (int i = 0; i < 8; ++i) {
        const auto* sub = qobject_cast<QMdiSubWindow*>(Form(i)->DeviceForm()->parentWidget());
        EXPECT_EQ(sub == nullptr, i >= 3) << i;
        EXPECT_EQ(IsParkedDevice(Form(i)->DeviceForm()), i >= 3) << i;
        EXPECT_EQ(sub ? sub->windowTitle() : Form(i)->DeviceForm()->windowTitle(), Form(i)->Caption()) << i;
        EXPECT_TRUE(Form(i)->Caption().startsWith(QStringLiteral("M%1 (").arg(i))) << i;
    }
    Form(6)->SetCaption(QStringLiteral("Renamed (Line 1)"));
    EXPECT_EQ(Form(6)->DeviceForm()->windowTitle(), "Renamed (Line 1)");

    // Only the front window builds its pages; the two behind it, covered by it, build theirs when
    // they are first drawn: on activation, or when the windows are arranged side by side.
    auto window = [&](int i) { return dynamic_cast<TTestPagedWindow*>(front3[i]->DeviceWindow); };
    auto pages = [&](int i) { return window(i) && window(i)->PageFrame; };
    ASSERT_TRUE(QTest::qWaitFor([&] { return pages(0); }, 5000));
    for (int i : { 1, 2 }) {
        ASSERT_TRUE(window(i));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window(i)->TimerOnShow->isActive(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(window(i)->FirstPagesDeferred) << i;
        EXPECT_FALSE(pages(i)) << i;
    }
    Window->MdiArea()->setActiveSubWindow(static_cast<QMdiSubWindow*>(front3[1]->DeviceForm()->parentWidget()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pages(1); }, 5000));
    EXPECT_FALSE(pages(2));
    Window->MdiArea()->tileSubWindows();
    EXPECT_TRUE(QTest::qWaitFor([&] { return pages(2); }, 5000));

    // A model change of a minimised device builds nothing; restoring it builds its window.
    TRecordingFamily* back = Form(7);
    ApplyDetectedModel(*back, 2);
    EXPECT_EQ(back->DeviceTypeIndex, 10);
    EXPECT_EQ(built, 3);
    EXPECT_FALSE(back->DeviceWindow);
    QMdiSubWindow* sub = RestoreParkedDevice(back->DeviceForm());
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->windowTitle(), back->Caption());
    EXPECT_TRUE(back->DeviceWindow);
    EXPECT_EQ(built, 4);
}

// A device the window limit kept minimised at start comes back whole along each road a user has to it.
TEST_F(MainWindowActionsTest, ADeviceStartedMinimisedComesBackWithItsPagesFromEachRoad)
{
    WriteIni("[Comm]\r\nComCount=1\r\nMaxMDIChildCount=3\r\n[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n"
        + Devices(8));
    Start();
    Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QCoreApplication::processEvents();
    QList<TRecordingFamily*> started; // front first: M0 .. M2 open, M3 .. M7 minimised
    for (int i = 0; i < 8; ++i)
        started << Form(i);
    ASSERT_EQ(Memos(Forms()), QStringList({ "M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7" }));
    QMdiArea* area = Window->MdiArea();
    // In front with its pages, and the window limit holds: the window it was left for is minimised.
    auto inFrontWithPages = [area](TRecordingFamily* form) {
        const QMdiSubWindow* front = area->currentSubWindow();
        auto* window = dynamic_cast<TTestPagedWindow*>(form->DeviceWindow);
        return front && front->widget() == form->DeviceForm() && !front->isMinimized() && window && window->PageFrame
            && OpenSubWindows(area).size() == 3;
    };
    for (int i = 3; i < 8; ++i)
        ASSERT_FALSE(started[i]->DeviceWindow) << i;

    // The Window list: the entry that carries the device's caption.
    auto* menu = Window->findChild<QMenu*>(QStringLiteral("MenuWindow"));
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* action : menu->actions())
        if (action->text().endsWith(started[7]->Caption()))
            entry = action;
    ASSERT_TRUE(entry);
    entry->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return inFrontWithPages(started[7]); }, 5000));

    // The Device Manager: the device's row, then "Select Window".
    bool selected = false;
    Script.OnDialog([&](QDialog& dialog) {
        auto* manager = qobject_cast<TFormDeviceManager*>(&dialog);
        ASSERT_TRUE(manager);
        const QList<QTreeWidgetItem*> rows
            = manager->ListViewMeters->findItems(QStringLiteral("M6"), Qt::MatchExactly, 3);
        ASSERT_EQ(rows.size(), 1);
        manager->ListViewMeters->setCurrentItem(rows.first());
        ASSERT_TRUE(manager->ButtonSelect->isEnabled());
        manager->ButtonSelect->click();
        selected = true;
    });
    Act("SetDeviceManager")->trigger();
    ASSERT_TRUE(selected);
    EXPECT_TRUE(QTest::qWaitFor([&] { return inFrontWithPages(started[6]); }, 5000));

    // Its icon: a double click on the minimised title bar the area's strip draws for it.
    auto subOf = [](QWidget* form) { return qobject_cast<QMdiSubWindow*>(form->parentWidget()); };
    ASSERT_TRUE(IsParkedDevice(started[5]->DeviceForm()));
    QWidget* strip = started[5]->DeviceForm()->parentWidget();
    const QRect icon = ParkedIconRect(started[5]->DeviceForm());
    ASSERT_TRUE(strip->isVisible() && strip->rect().contains(icon));
    QTest::mouseDClick(strip, Qt::LeftButton, {}, QPoint(icon.left() + icon.width() / 3, icon.center().y()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return inFrontWithPages(started[5]); }, 5000));

    // Its restore glyph.
    ASSERT_TRUE(IsParkedDevice(started[4]->DeviceForm()));
    const QRect restore = ParkedIconRect(started[4]->DeviceForm(), QStyle::SC_TitleBarNormalButton);
    ASSERT_TRUE(restore.isValid());
    QTest::mouseClick(started[4]->DeviceForm()->parentWidget(), Qt::LeftButton, {}, restore.center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return inFrontWithPages(started[4]); }, 5000));

    // The ones left behind gave up their windows; the ones still parked have none.
    for (TRecordingFamily* form : started)
        EXPECT_EQ(form->DeviceWindow != nullptr, subOf(form->DeviceForm()) && !subOf(form->DeviceForm())->isMinimized())
            << form->DeviceMemo.toStdString();
    EXPECT_TRUE(IsParkedDevice(started[3]->DeviceForm()));
}

// A device parked at start: its icon's close glyph does what a minimised window's close box does
// (it stays an icon, still polled, nothing asked), and a close and a restart keep every device.
TEST_F(MainWindowActionsTest, AParkedIconsCloseGlyphKeepsTheDeviceAndARestartKeepsEveryDevice)
{
    WriteIni("[Comm]\r\nComCount=1\r\nMaxMDIChildCount=2\r\n[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n"
        + Devices(4));
    Start();
    ASSERT_EQ(Memos(Forms()), QStringList({ "M0", "M1", "M2", "M3" }));
    TRecordingFamily* parked = Form(3);
    ASSERT_TRUE(IsParkedDevice(parked->DeviceForm()));
    const QRect close = ParkedIconRect(parked->DeviceForm(), QStyle::SC_TitleBarCloseButton);
    ASSERT_TRUE(close.isValid());
    QTest::mouseClick(parked->DeviceForm()->parentWidget(), Qt::LeftButton, {}, close.center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsParkedDevice(parked->DeviceForm()));
    EXPECT_FALSE(parked->DeviceWindow);
    EXPECT_EQ(Forms().size(), 4);
    EXPECT_EQ(Connections.value(0)->Devices.size(), 4);
    EXPECT_EQ(OpenSubWindows(Window->MdiArea()).size(), 2);
    EXPECT_TRUE(Script.Asked().isEmpty());

    auto closeAndRead = [this] {
        Script.Answer(PromptAnswer::Yes);
        EXPECT_TRUE(Window->close());
        Window.reset();
        QFile file(Home + "Logrift.ini");
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    const QByteArray first = closeAndRead();
    EXPECT_EQ(IniFile(Home + "Logrift.ini").ReadInteger("Monitoring", "MonCount", -1), 4);
    Start();
    EXPECT_EQ(Memos(Forms()), QStringList({ "M0", "M1", "M2", "M3" }));
    EXPECT_TRUE(IsParkedDevice(Form(2)->DeviceForm()) && IsParkedDevice(Form(3)->DeviceForm()));
    EXPECT_EQ(closeAndRead(), first);
}

// The parked icons share the grid of Qt's minimised sub-windows (the bottom row from the left, then
// the row above), in the places Qt's icons leave, and move when those come, go or move.
TEST_F(MainWindowActionsTest, ParkedIconsTakeTheFreePlacesOfTheGridOfMinimisedWindows)
{
    WriteIni("[Comm]\r\nComCount=1\r\nMaxMDIChildCount=4\r\n[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n"
        + Devices(12));
    Start();
    Window->resize(700, 600);
    QCoreApplication::processEvents();
    QMdiArea* area = Window->MdiArea();
    QWidget* viewport = area->viewport();
    ASSERT_EQ(area->subWindowList().size(), 4);
    auto parkedForms = [this] {
        QList<QWidget*> parked;
        for (QWidget* form : Forms())
            if (IsParkedDevice(form))
                parked << form;
        return parked;
    };
    auto parkedIcon = [](QWidget* form) { return ParkedIconRect(form).translated(form->parentWidget()->pos()); };
    // Every icon lies in the area, none on another, all of one size, and together they fill the
    // first places of the grid, Qt's first.
    auto checkIcons = [&](const char* when) {
        SCOPED_TRACE(when);
        QCoreApplication::processEvents();
        QList<QRect> qtIcons;
        for (QMdiSubWindow* sub : area->subWindowList())
            if (sub->isMinimized() && sub->isVisible())
                qtIcons << sub->geometry();
        QList<QRect> icons = qtIcons;
        for (QWidget* form : parkedForms())
            icons << parkedIcon(form);
        ASSERT_FALSE(icons.isEmpty());
        const QSize size = icons.first().size();
        const int perRow = std::max(1, viewport->width() / size.width());
        ASSERT_GT(icons.size(), perRow) << "more than one row";
        QSet<std::pair<int, int>> places;
        for (int slot = 0; slot < icons.size(); ++slot)
            places.insert({ (slot % perRow) * size.width(), viewport->height() - (slot / perRow + 1) * size.height() });
        for (int i = 0; i < icons.size(); ++i) {
            EXPECT_TRUE(viewport->rect().contains(icons[i])) << i;
            EXPECT_EQ(icons[i].size(), size) << i;
            EXPECT_TRUE(places.contains({ icons[i].x(), icons[i].y() })) << i;
            for (int j = 0; j < i; ++j)
                EXPECT_FALSE(icons[i].intersects(icons[j])) << i << " " << j;
        }
        // Qt's own icons take the first places, the bottom row from the left.
        for (const QRect& icon : qtIcons) {
            const int slot
                = (viewport->height() - icon.bottom() - 1) / size.height() * perRow + icon.x() / size.width();
            EXPECT_LT(slot, qtIcons.size());
        }
    };
    checkIcons("parked only");
    const QList<QMdiSubWindow*> open = OpenSubWindows(area);
    ASSERT_EQ(open.size(), 4);
    for (int i = 1; i < 4; ++i)
        open[i]->showMinimized();
    checkIcons("three minimised by the user");

    open[2]->showNormal();
    checkIcons("one of Qt's icons restored");
    Window->resize(560, 640);
    checkIcons("the area resized");

    // A double click on a parked icon at its place restores that device.
    const QList<QWidget*> parked = parkedForms();
    ASSERT_GE(parked.size(), 2);
    QWidget* form = parked[1];
    const QRect icon = ParkedIconRect(form);
    QTest::mouseDClick(
        form->parentWidget(), Qt::LeftButton, {}, QPoint(icon.left() + icon.width() / 3, icon.center().y()));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !IsParkedDevice(form) && area->currentSubWindow() && area->currentSubWindow()->widget() == form; },
        5000));
    checkIcons("a parked one restored");
    EXPECT_EQ(parkedForms().size(), parked.size() - 1);
}

TEST_F(MainWindowActionsTest, OptionsMinimiseTheWindowsFurthestDownAlsoWhenMaximised)
{
    WriteIni(TwoConnections + Devices(5));
    Start();
    ASSERT_EQ(OpenSubWindows(Window->MdiArea()).size(), 5);
    ASSERT_TRUE(Window->MdiArea()->currentSubWindow()->isMaximized());
    Script.OnDialog([](QDialog& dialog) {
        auto& options = static_cast<TFormOptions&>(dialog);
        options.EditMaxMDIChildCount->setText("2");
        options.ButtonOkClick();
    });
    Act("SetOptions")->trigger();
    // The main window is active again once the dialog has gone.
    Window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    QCoreApplication::processEvents();
    EXPECT_EQ(MaxDeviceWindows, 2);
    // Front first: the two in front stay, the three behind them are minimised without windows.
    EXPECT_EQ(Memos(Forms()), QStringList({ "M0", "M1", "M2", "M3", "M4" }));
    const QList<QMdiSubWindow*> open = OpenSubWindows(Window->MdiArea());
    ASSERT_EQ(open.size(), 2);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Form(i)->DeviceWindow != nullptr, i < 2) << i;
    EXPECT_EQ(Window->MdiArea()->currentSubWindow()->widget(), Forms().value(0));
}

TEST_F(MainWindowActionsTest, TextSizeScalesThePageOnShow)
{
    WriteIni(TwoConnections + Devices(1));
    Start();
    auto* window = dynamic_cast<TTestPagedWindow*>(Form(0)->DeviceWindow);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PageFrame != nullptr; }, 5000));
    Act("SetTextLarge2")->trigger(); // 12 pt
    ASSERT_TRUE(window->PageFrame);
    EXPECT_EQ(window->PageFrame->font().pointSize(), 12);
    auto* button = window->PageFrame->findChild<QPushButton*>("ButtonUpdate");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->geometry(), QRect(12, 24, 120, 36));
    // A page chosen afterwards comes at the same size.
    window->TreeViewData->setCurrentItem(TFormDeviceUI::FindNodeByPath(window->TreeViewData, "Demand"));
    EXPECT_EQ(window->PageFrame->objectName(), "Page2");
    EXPECT_EQ(window->PageFrame->font().pointSize(), 12);
}

// A device saved with type 20 (an Ombrel 850 model the type list does not offer): Device Properties
// shows its own type name, not the list's default entry.
TEST_F(MainWindowActionsTest, DevicePropertiesShowsTheTypeNameOfATypeWithoutAListEntry)
{
    const TScopedFamily ombrel { dfOmbrel850, TestFamilyCreator<TRecordingFamily>() };
    WriteIni(TwoConnections
        + "[Monitoring]\r\nMonCount=1\r\n[Meter_0]\r\nPortID=Line 1\r\nDevTypeIndex=20\r\n"
          "DevTypeName=Ombrel 862\r\nDevAddr=4\r\nDevMemo=Plant\r\nMonEnabled=1\r\n");
    Start();
    ASSERT_EQ(Forms().size(), 1);
    Window->UpdateActions();
    QImage shot;
    Script.OnDialog([&shot](QDialog& dialog) {
        auto& properties = static_cast<TFormDevice&>(dialog);
        EXPECT_EQ(properties.windowTitle(), "Device Properties");
        QComboBox* type = properties.ComboDevice;
        EXPECT_EQ(type->count(), 20);
        EXPECT_FALSE(type->isEnabled());
        EXPECT_EQ(type->currentIndex(), -1);
        EXPECT_NE(type->currentText(), "Quorva K");
        EXPECT_EQ(type->placeholderText(), "Ombrel 862");
        EXPECT_EQ(properties.EditDevAddr->text(), "4");
        EXPECT_EQ(properties.EditMemo->text(), "Plant");
        shot = type->grab().toImage();
        properties.ButtonOkClick();
    });
    Act("SetMeterPara")->trigger();
    EXPECT_FALSE(shot.isNull());
    if (const QByteArray path = qgetenv("LOGRIFT_SHOT"); !path.isEmpty())
        shot.save(QString::fromLocal8Bit(path));
    // OK changes nothing of the type.
    EXPECT_EQ(Form(0)->DeviceTypeIndex, 20);
    EXPECT_EQ(Form(0)->DeviceTypeName, "Ombrel 862");
}

// The address arrows of Add Device go round at the ends of 1-247.
TEST_F(MainWindowActionsTest, AddDeviceAddressArrowsGoRound)
{
    WriteIni(TwoConnections);
    Start();
    Window->UpdateActions();
    Script.OnDialog([](QDialog& dialog) {
        auto& add = static_cast<TFormDevice&>(dialog);
        auto* up = add.findChild<QToolButton*>("UpDownAddrUp");
        auto* down = add.findChild<QToolButton*>("UpDownAddrDown");
        ASSERT_TRUE(up && down);
        add.EditDevAddr->setText("247");
        QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(add.EditDevAddr->text(), "1");
        QTest::mouseClick(down, Qt::LeftButton);
        EXPECT_EQ(add.EditDevAddr->text(), "247");
        add.reject();
    });
    Act("OperateAddDevice")->trigger();
    EXPECT_TRUE(Forms().isEmpty());
}

TEST_F(MainWindowActionsTest, AddDeviceBringsTheNewDeviceToTheFront)
{
    WriteIni(TwoConnections + Devices(2));
    Start();
    QWidget* before = Forms().value(0);
    auto* window = dynamic_cast<TTestPagedWindow*>(TDeviceFormWidget::DeviceOf<TRecordingFamily>(before)->DeviceWindow);
    ASSERT_TRUE(window);
    window->TreeViewData->setFocus(); // the user was working in a device window
    QCoreApplication::processEvents();
    Script.OnDialog([](QDialog& dialog) {
        auto& add = static_cast<TFormDevice&>(dialog);
        add.EditDevAddr->setText("30");
        add.EditMemo->setText("New");
        add.ButtonOkClick();
    });
    Act("OperateAddDevice")->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(Forms().size(), 3);
    EXPECT_EQ(TDeviceFormRef::Of(Forms().value(0)).Memo(), "New");
    EXPECT_EQ(TDeviceFormRef::Of(Window->ActiveDeviceForm()).Memo(), "New");
}

TEST_F(MainWindowActionsTest, AConnectionsNewSettingsRebuildThePagesOfItsDevices)
{
    struct TCountingWindow : TTestPagedWindow {
        using TTestPagedWindow::TTestPagedWindow;
        int Created = 0;
        void PageFrameCreated() override
        {
            ++Created;
            TTestPagedWindow::PageFrameCreated();
        }
    };
    TScopedFamily counting(dfQuorvaK, FamilyCreatorOf<TRecordingFamily>([](int model) {
        return std::make_unique<TRecordingFamily>(model, DeviceWindowClassOf<TCountingWindow>());
    }));
    WriteIni(TwoConnections + Devices(1, "Net"));
    Start();
    auto* window = dynamic_cast<TCountingWindow*>(Form(0)->DeviceWindow);
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->PageFrame != nullptr; }, 5000));
    const int before = window->Created;
    Script.OnDialog([](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("EditQueryInterval")->setText("300");
        static_cast<TFormCommPara&>(dialog).ButtonOkClick();
    });
    Script.Answer(PromptAnswer::Ok); // the test of the changed connection finds no host
    Act("SetConnSettings")->trigger();
    EXPECT_EQ(window->Created, before + 1);
}

} // namespace
