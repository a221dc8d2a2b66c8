// A classic meter on a real connection: the connection object polls the simulated meter over a
// pseudo-terminal (Modbus RTU) or over Modbus TCP on 127.0.0.1; and the factory's device types 13-14.

#include "ConnectionRegistry.h"
#include "DeviceHost.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaFamily.h"
#include "QuorvaProfile.h"
#include "SchedulerHost.h"
#include "frmPModbus.h"
#include "frmPassword.h"
#include "frmQC_Settings.h"
#include "frmQuorva.h"
#include "frmQuorvaForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

constexpr int kPort = 3;

class Host : public TSchedulerHost {
public:
    Host() { Install(this); }
    ~Host() override { Install(nullptr); }
    bool LoggingRunning() const override { return false; }
    bool NoWindowRefresh() const override { return false; }
    bool MultiwindowRefresh() const override { return true; }
    QWidget* ActiveDeviceForm() const override { return nullptr; }
    QString StatusText(int) const override { return {}; }
    void SetStatusText(int, const QString&) override { }
    void UpdateErrorSummary() override { }
};

class QuorvaOnConnection : public ::testing::TestWithParam<bool> {
protected:
    bool Network() const { return GetParam(); }

    void SetUp() override
    {
        Previous = RegisterQuorvaFamily(); // the real model change: the window is rebuilt
        TQuorvaProfile meter = TQuorvaProfile::FromModelText(QStringLiteral("Quorva-S:1A"));
        meter.Pt1 = 10000;
        meter.Pt2 = 100;
        meter.Ct1 = 1000;
        meter.Address = 5;
        meter.Password = 12;
        meter.ApplyTo(Sim, 5);
        Conn.ConnectionName = QStringLiteral("Line");
        Conn.IsNetwork = Network();
        if (Network()) {
            ASSERT_TRUE(Sim.StartTcp());
            Conn.ModbusTcp->SetPort(Sim.TcpPort());
            Conn.ModbusTcp->QueryInterval = 20;
            Conn.ModbusTcp->QueryTimeout = 1000;
            Conn.ModbusTcp->SetConnectTimeout(2000);
        } else {
            ASSERT_TRUE(Sim.StartRtu()) << Sim.LastError().toStdString();
            Conn.ModbusRtu->SetPortPaths({ { kPort, Sim.RtuPath() } });
            Conn.ModbusRtu->SetPortNum(kPort);
            Conn.ModbusRtu->QueryInterval = 20;
            Conn.ModbusRtu->QueryTimeout = 1000;
        }
        Form = std::make_unique<TFormQuorvaForm>(nullptr, 0, DeviceWindowClassOf<TFormQuorva>());
        Form->FormCreate();
        Form->DeviceAddress = 5;
        Form->DeviceTypeIndex = 13;
        Form->DeviceTypeName = QStringLiteral("Quorva");
        Conn.AttachDevice(Form.get());
    }

    void TearDown() override
    {
        if (Conn.Running) {
            Conn.StopPolling();
            EXPECT_TRUE(QTest::qWaitFor([this] { return !Conn.Running; }, 10000));
        }
        Conn.ModbusRtu->Close();
        Conn.ModbusTcp->Close();
        Conn.DetachAllDevices();
        Form.reset();
        RegisterDeviceFamily(dfQuorva, Previous);
        TFormDeviceLogic::SetModelChangeHandler(nullptr);
    }

    QString Text(const char* name) const
    {
        QWidget* page = Form->DeviceWindow ? static_cast<TFormQuorva*>(Form->DeviceWindow)->PageFrame : nullptr;
        const QLabel* label = page ? page->findChild<QLabel*>(QLatin1String(name)) : nullptr;
        return label ? label->text() : QStringLiteral("<no label>");
    }

    FormatSettingsOverride Neutral { FormatSettings() };
    ScriptedPrompts Asked;
    Host SchedulerHost;
    MeterSim Sim;
    TFormPModbus Conn;
    std::unique_ptr<TFormQuorvaForm> Form;
    TDeviceFamilyCreator Previous;
};

TEST_P(QuorvaOnConnection, QuorvaReportingAQuorvaSBecomesOneAndShowsScaledValues)
{
    ASSERT_TRUE(Network() ? Conn.ModbusTcp->Open() : Conn.ModbusRtu->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Text("LabelVa") == "23050 V"; }, 15000))
        << Text("LabelVa").toStdString();
    EXPECT_EQ(Form->ModelIndex, 1);
    EXPECT_EQ(Form->DeviceTypeName, "Quorva-S");
    EXPECT_DOUBLE_EQ(Form->CtSecondary, 1.0);
    EXPECT_EQ(Text("LabelIa"), "4950 A") << "CT 1000 A : 1 A";
    QStringList nodes;
    auto* window = static_cast<TFormQuorva*>(Form->DeviceWindow);
    for (QTreeWidgetItemIterator it(window->TreeViewData); *it; ++it)
        nodes += (*it)->text(0);
    EXPECT_TRUE(nodes.contains("Voltage Spectrum"));
    EXPECT_TRUE(nodes.contains("Alarm Log"));
    EXPECT_EQ(window->TreeViewSettings->topLevelItemCount(), 2);
}

// The meter's password guards writes on network connections only.
using QuorvaPasswordOnNetwork = QuorvaOnConnection;

TEST_P(QuorvaPasswordOnNetwork, GeneralPagePasswordGateAndChangePassword)
{
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->ModelIndex == 1 && Form->DevicePassword == "0012"; }, 15000));
    auto* window = static_cast<TFormQuorva*>(Form->DeviceWindow);
    // The rebuilt window selects its first pages once its start timer has run.
    ASSERT_TRUE(QTest::qWaitFor([window] { return !window->TimerOnShow->isActive() && window->PageFrame; }, 5000));
    window->PageControlIndex->setCurrentIndex(1);
    window->TreeViewSettings->setCurrentItem(window->TreeViewSettings->topLevelItem(0));
    auto* page = qobject_cast<TFrameQC_BaseSettings*>(window->PageFrame);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->EditPassword->isVisibleTo(page));
    ASSERT_TRUE(QTest::qWaitFor([page] { return page->EditPT1->text() == "10000"; }, 10000));

    // A wrong password sends nothing.
    const auto password = [this](const char* text) {
        Asked.OnDialog([text](QDialog& dialog) {
            static_cast<TFormPassword&>(dialog).EditPasswordInput->setText(QString::fromLatin1(text));
            dialog.accept();
        });
    };
    password("9999");
    Asked.Answer(PromptAnswer::Ok); // the wrong-password message
    page->ButtonSetBaseSettings->click();
    EXPECT_EQ(Asked.Pending(), 0);
    for (const QString& queued : Form->CommandQueue)
        EXPECT_FALSE(queued.startsWith("01,10")) << queued.toStdString();

    // 0012 to 0034: the word 34 at 0x0100, its read-back, and the next write asks again.
    Asked.OnDialog([](QDialog& dialog) {
        auto& d = static_cast<TFormQCChangePassword&>(dialog);
        d.EditOld->setText(QStringLiteral("0012"));
        d.EditNew->setText(QStringLiteral("0034"));
        d.EditConfirm->setText(QStringLiteral("0034"));
        d.ButtonOK->click();
    });
    page->ButtonChangePassword->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Form->DevicePassword == "0034"; }, 10000));
    EXPECT_EQ(Sim.Holding(5, 0x0100), 34);
    EXPECT_TRUE(Sim.RequestLog().contains("05,10,01,00,00,01,02,00,22"));
    EXPECT_EQ(Form->DeviceAddress, 5);
    password("0034");
    Asked.Answer(PromptAnswer::No);
    ASSERT_EQ(window->PageFrame, page) << "still on the General page";
    page->ButtonSetBaseSettings->click();
    EXPECT_EQ(Asked.Pending(), 0) << "asked for the new password, then the question";
}

INSTANTIATE_TEST_SUITE_P(Tcp, QuorvaPasswordOnNetwork, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Transport, QuorvaOnConnection, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tcp" : "Pty"; });

// The main window's device area and the connection list, as far as the factory uses them.
class FactoryHost : public TDeviceHost, public TConnectionRegistry {
public:
    FactoryHost()
    {
        TDeviceHost::Install(this);
        TConnectionRegistry::Install(this);
    }
    ~FactoryHost() override
    {
        Area.closeAllSubWindows();
        TDeviceHost::Install(nullptr);
        TConnectionRegistry::Install(nullptr);
    }
    QMdiArea* DeviceArea() override { return &Area; }
    bool LoggingRunning() const override { return false; }
    void UpdateErrorSummary() override { }
    TDeviceTotals DeviceTotals() const override { return {}; }
    QStringList ConnectionNames() const override { return { Line.Name() }; }
    TDeviceConnection* FindConnection(const QString& name) const override
    {
        return name == Line.Name() ? const_cast<TFormPModbus*>(&Line) : nullptr;
    }
    void AttachDevice(TDeviceConnection& connection, TModbusDevice& device) override
    {
        Attached.append(&device);
        device.SetConnection(&connection);
    }
    void DetachDevice(TDeviceConnection&, TModbusDevice& device) override
    {
        Attached.removeAll(&device);
        device.SetConnection(nullptr);
    }
    QList<TModbusDevice*> Devices(const TDeviceConnection&) const override { return Attached; }

    QMdiArea Area;
    TFormPModbus Line;
    QList<TModbusDevice*> Attached;
};

TEST(QuorvaFamily, DeviceTypes13And14CreateTheFormWithItsWindow)
{
    const TDeviceFamilyCreator before = RegisterQuorvaFamily();
    {
        FactoryHost host;
        host.Line.ConnectionName = QStringLiteral("COM1");
        for (int type = 13; type <= 14; ++type) {
            TNewDevice device;
            device.ConnectionName = host.Line.Name();
            device.TypeIndex = type;
            device.Address = static_cast<std::uint8_t>(type);
            auto* form = dynamic_cast<TFormQuorvaForm*>(CreateDeviceWindow(device));
            ASSERT_TRUE(form) << type;
            EXPECT_EQ(form->ModelIndex, type - 13);
            EXPECT_EQ(form->MonitoringTemplateName, "Mon_Quorva");
            EXPECT_EQ(form->MonitoringValues.RealTime.size(), 32);
            EXPECT_TRUE(dynamic_cast<TFormQuorva*>(form->DeviceWindow)) << type;
        }
        EXPECT_EQ(host.Attached.size(), 2);
        for (TModbusDevice* device : host.Attached)
            device->SetConnection(nullptr);
    }
    RegisterDeviceFamily(dfQuorva, before);
    TFormDeviceLogic::SetModelChangeHandler(nullptr);
}

} // namespace
