#pragma once

#include "ConnectionRegistry.h"
#include "DeviceConnection.h"
#include "DeviceHost.h"
#include "DeviceWindowLink.h"
#include "MainWindowLink.h"
#include "TestMeter.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDeviceUI.h"

#include <QMap>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <QDateTime>

#include <memory>
#include <ostream>
#include <vector>

inline void PrintTo(const QDateTime& value, std::ostream* os)
{
    *os << value.toString(Qt::ISODateWithMs).toStdString();
}

// The runtime's small meter family (TestMeter.h) with its windows as widgets, and the host, the
// connections and the paged window the framework's forms are tested with.

// Installs itself as the main window for its lifetime and records what reaches it; a device row
// refreshed also refreshes the row of the Device Manager on show, as the main window does.
class TTestMainWindow : public TRecordingMainWindow {
public:
    void RefreshDeviceRow(TModbusDevice& device) override;
};

// A device window that records every hook call, as a widget in its form.
class TTestDeviceWindow : public QWidget, public TTestWindowRecorder {
public:
    explicit TTestDeviceWindow(QWidget* parent)
        : QWidget(parent)
    {
    }

    QWidget* Widget() override { return this; }
};

// The runtime's test meter with a widget for its window, and the program's password prompt.
class TTestFamily : public TTestMeter {
public:
    explicit TTestFamily(int modelIndex = 0, bool withWindow = true);
    // With a window class of the caller's (e.g. DeviceWindowClassOf<TTestPagedWindow>()).
    TTestFamily(int modelIndex, TDeviceWindowClass windowClass);
};

// A created device (FormCreate done) at the given address, described "Meter".
std::unique_ptr<TTestFamily> MakeDevice(std::uint8_t address = 5, bool withWindow = true);

// How an exchange ends, as the connection reports it to the device.
enum class TOutcome {
    Registers, // a function-03 reply
    NoReply, // failure kind 1
    Damaged, // failure kind 2
    NotDelivered, // a reply from another address: the connection drops it
    Exception, // a Modbus exception reply
    WriteEcho, // a reply without a hook of its own, with the request's function code
    NoExchange, // the null query: nothing was sent
};

// One turn as the connection runs it for a single device: a priority request, else a background
// one; then the outcome; then ReplyFinished. Returns the request handed out ("" for none).
QString Exchange(TFormDeviceLogic& device, TOutcome outcome = TOutcome::Registers);

// ---- Connections, main window host and a paged device window ----

// The connection objects as a list of stand-in connections; attaching and detaching follow the
// scheduler's rules (connection set, caption rebuilt, order of attachment).
class TTestRegistry : public TConnectionRegistry {
public:
    TTestRegistry() { Install(this); }
    ~TTestRegistry() override { Install(nullptr); }

    // Adds a connection, serial unless `network`.
    TTestConnection& Add(const QString& name, bool network = false, bool running = false);

    QStringList ConnectionNames() const override;
    TDeviceConnection* FindConnection(const QString& name) const override;
    void AttachDevice(TDeviceConnection& connection, TModbusDevice& device) override;
    void DetachDevice(TDeviceConnection& connection, TModbusDevice& device) override;
    QList<TModbusDevice*> Devices(const TDeviceConnection& connection) const override;

    std::vector<std::unique_ptr<TTestConnection>> Connections;
    QMap<const TDeviceConnection*, QList<TModbusDevice*>> Attached;
};

// The main window's MDI area and totals; installs itself for its lifetime.
class TTestHost : public TDeviceHost {
public:
    TTestHost();
    ~TTestHost() override;

    QMdiArea* DeviceArea() override { return Area.get(); }
    bool LoggingRunning() const override { return Logging; }
    // Recounts the totals and refreshes the Device Manager on show, as the main window does.
    void UpdateErrorSummary() override;
    TDeviceTotals DeviceTotals() const override { return Totals; }

    std::unique_ptr<QMdiArea> Area;
    bool Logging = false;
    TDeviceTotals Totals;
    int SummaryUpdates = 0;
};

// A device window with two trees of leaves whose data (Qt::UserRole) is the page index:
//   Readings: Power Meter > Metering (0), Energy (1); Demand (2)
//   Settings: Power Meter > General (10), Log > Data Log 1 (11); Alarm (12)
// Page 99 has no frame. A page frame is a QWidget named "Page<index>" with a button
// "ButtonUpdate", enabled only while the connection polls. Hook calls are recorded in Calls.
class TTestPagedWindow : public TFormDeviceUI {
public:
    using TFormDeviceUI::TFormDeviceUI;

    QStringList Calls;

    void BuildPageTrees() override;
    QWidget* CreatePageFrame(int index) override;
    void UpdatePageEnabling() override;
    void TreeViewDataChange(QTreeWidgetItem* node) override;
    void TreeViewSettingsChange(QTreeWidgetItem* node) override;
    void HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
};

// Registers a family creator for the lifetime of the object; the one before comes back after.
class TScopedFamily {
public:
    TScopedFamily(TDeviceFamilyId family, TDeviceFamilyCreator creator);
    ~TScopedFamily();
    TScopedFamily(const TScopedFamily&) = delete;
    TScopedFamily& operator=(const TScopedFamily&) = delete;

private:
    TDeviceFamilyId Family;
    TDeviceFamilyCreator Previous;
};

// A creator of test-family forms with TTestPagedWindow windows, for any family id.
template <class Form = TTestFamily> TDeviceFamilyCreator TestFamilyCreator()
{
    TDeviceFamilyCreator creator = FamilyCreatorOf<Form>(
        [](int model) { return std::make_unique<Form>(model, DeviceWindowClassOf<TTestPagedWindow>()); });
    creator.SetAddressSetting
        = [](TFormDeviceLogic& form, int address) { static_cast<TTestFamily&>(form).AddressSetting = address; };
    return creator;
}
