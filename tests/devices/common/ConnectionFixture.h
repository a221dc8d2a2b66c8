#pragma once

// A family's devices as the main window holds them: made by the device factory on a connection of
// the connection list, or attached with their real window to a real connection object that polls the
// simulated meter over Modbus TCP on 127.0.0.1 or over a pseudo-terminal.

#include "ConnectionRegistry.h"
#include "DeviceHost.h"
#include "FamilyFormFixture.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "RefreshingSchedulerHost.h"
#include "SchedulerHost.h"
#include "frmDevice.h"
#include "frmDeviceManager.h"
#include "frmDeviceUI.h"
#include "frmPModbus.h"
#include "frmPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

// The main window's device area and the connection list, as far as the factory uses them: one line.
template <class LineT = TestConnection> class FactoryHost : public TDeviceHost, public TConnectionRegistry {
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
        return name == Line.Name() ? const_cast<LineT*>(&Line) : nullptr;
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
    LineT Line;
    QList<TModbusDevice*> Attached;
};

// The family's real factory for the scope (so a model change rebuilds the window); the one before is
// put back at the end, with no model-change handler left behind.
class FamilyRegistration {
public:
    FamilyRegistration(TDeviceFamilyId family, TDeviceFamilyCreator (*registerFamily)())
        : Family(family)
        , Previous(registerFamily())
    {
    }
    ~FamilyRegistration()
    {
        RegisterDeviceFamily(Family, Previous);
        TFormDeviceLogic::SetModelChangeHandler(nullptr);
    }
    FamilyRegistration(const FamilyRegistration&) = delete;
    FamilyRegistration& operator=(const FamilyRegistration&) = delete;

private:
    TDeviceFamilyId Family;
    TDeviceFamilyCreator Previous;
};

// The Device Manager's rows as a person sees them on opening it: every column's text.
inline QList<QStringList> DeviceManagerRows()
{
    ScriptedPrompts prompts;
    QList<QStringList> rows;
    prompts.OnDialog([&rows](QDialog& dialog) {
        auto& manager = static_cast<TFormDeviceManager&>(dialog);
        for (int row = 0; row < manager.ListViewMeters->topLevelItemCount(); ++row) {
            QStringList cells;
            for (int c = 0; c < manager.ListViewMeters->columnCount(); ++c)
                cells += manager.ListViewMeters->topLevelItem(row)->text(c);
            rows += cells;
        }
        dialog.accept();
    });
    TFormDeviceManager manager;
    Prompts::ShowModal(manager);
    return rows;
}

// The first column of the Device Manager's rows (the device types), sorted.
inline QStringList DeviceManagerTypes()
{
    QStringList types;
    for (const QStringList& row : DeviceManagerRows())
        types += row.value(0);
    types.sort();
    return types;
}

// Starts the simulator on a line and aims the connection's master at it, polling briskly.
inline ::testing::AssertionResult ConnectToSim(TFormPModbus& conn, MeterSim& sim, bool network)
{
    constexpr int port = 3;
    conn.IsNetwork = network;
    if (network) {
        if (!sim.StartTcp())
            return ::testing::AssertionFailure() << "the simulator's TCP server did not start";
        conn.ModbusTcp->SetPort(sim.TcpPort());
        conn.ModbusTcp->QueryInterval = 20;
        conn.ModbusTcp->QueryTimeout = 1000;
        conn.ModbusTcp->SetConnectTimeout(2000);
    } else {
        if (!sim.StartRtu())
            return ::testing::AssertionFailure() << sim.LastError().toStdString();
        conn.ModbusRtu->SetPortPaths({ { port, sim.RtuPath() } });
        conn.ModbusRtu->SetPortNum(port);
        conn.ModbusRtu->QueryInterval = 20;
        conn.ModbusRtu->QueryTimeout = 1000;
    }
    return ::testing::AssertionSuccess();
}

// Stops the connection's polling (waiting for it to end), closes both lines and detaches its devices.
inline void Disconnect(TFormPModbus& conn)
{
    if (conn.Running) {
        conn.StopPolling();
        EXPECT_TRUE(QTest::qWaitFor([&conn] { return !conn.Running; }, 10000));
    }
    conn.ModbusRtu->Close();
    conn.ModbusTcp->Close();
    conn.DetachAllDevices();
}

// One device of a family at address 5, built with its real window and attached to a real connection
// that polls the simulated meter: over Modbus TCP, unless a fixture's Network() says otherwise. The
// family's factory is registered for the test, so that a model change rebuilds the window.
template <class FormT, class WindowT, class Base = ::testing::Test> class ConnectedFormFixture : public Base {
protected:
    ConnectedFormFixture(
        TDeviceFamilyId family, TDeviceFamilyCreator (*registerFamily)(), int model, const char* lineName = "Net")
        : Family(family)
        , RegisterFamily(registerFamily)
        , Model(model)
        , LineName(QString::fromLatin1(lineName))
    {
    }

    // Puts the meter into Sim (at address 5).
    virtual void LoadMeter() = 0;
    virtual bool Network() const { return true; }
    // What the device list sets on the form before it is attached.
    virtual void PrepareForm() { }

    void SetUp() override
    {
        Registration = std::make_unique<FamilyRegistration>(Family, RegisterFamily);
        LoadMeter();
        Conn.ConnectionName = LineName;
        ASSERT_TRUE(ConnectToSim(Conn, Sim, Network()));
        Form = std::make_unique<FormT>(nullptr, Model, DeviceWindowClassOf<WindowT>());
        Form->FormCreate();
        Form->DeviceAddress = 5;
        PrepareForm();
        Conn.AttachDevice(Form.get());
    }

    void TearDown() override
    {
        Disconnect(Conn);
        Form.reset();
        Registration.reset();
    }

    WindowT* Win() const { return Form && Form->DeviceWindow ? static_cast<WindowT*>(Form->DeviceWindow) : nullptr; }
    // A control of the page on show.
    template <class T> T* Find(const char* name) const
    {
        QWidget* page = Win() ? Win()->PageFrame : nullptr;
        return page ? page->template findChild<T*>(QLatin1String(name)) : nullptr;
    }
    QString Text(const char* name) const
    {
        const QLabel* label = Find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<no label>");
    }
    // A click on a node of the data tree.
    void Show(const char* node)
    {
        Win()->TreeViewData->setCurrentItem(Win()->TreeViewData->findItems(node, Qt::MatchExactly).value(0));
    }
    // The next password dialog is answered with this password.
    ScriptedPrompts& EnterPassword(const char* password)
    {
        return Asked.OnDialog([password](QDialog& dialog) {
            auto* prompt = qobject_cast<TFormPassword*>(&dialog);
            ASSERT_TRUE(prompt) << "the password was not asked for";
            prompt->EditPasswordInput->setText(QString::fromLatin1(password));
            prompt->accept();
        });
    }

    FormatSettingsOverride Neutral { FormatSettings() };
    ScriptedPrompts Asked;
    RefreshingSchedulerHost SchedulerHost;
    MeterSim Sim;
    TFormPModbus Conn;
    std::unique_ptr<FormT> Form;

private:
    TDeviceFamilyId Family;
    TDeviceFamilyCreator (*RegisterFamily)();
    int Model;
    QString LineName;
    std::unique_ptr<FamilyRegistration> Registration;
};
