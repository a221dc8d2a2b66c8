#pragma once

#include "ConnectionManagerHost.h"
#include "DeviceHost.h"
#include "PModbusRegistry.h"
#include "SchedulerHost.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>
#include <vector>

class QLabel;
class TFormOrblink;
class TFormPModbus;

// One connection object as the Connection Manager drives it.
class TPModbusLink : public TConnectionLink {
public:
    explicit TPModbusLink(TFormPModbus& connection)
        : Connection(connection)
    {
    }

    TSmModbus& SerialMaster() override;
    TSmModbusTcp& TcpMaster() override;
    bool IsNetwork() const override;
    void SetNetwork(bool network) override;
    bool Running() const override;
    void Rename(const QString& name) override;
    void RefreshDevicePages() override;

    TFormPModbus& Connection;
};

// What the device factory, the connection objects and the Connection Manager need of the main
// window, kept apart from it so that their names do not meet the window's own fields. It owns the
// connection objects (Connections lists the same, in the Manager's order) and installs the hosts
// and the connection registry for the main window's lifetime.
class TMainWindowHosts : public TDeviceHost, public TSchedulerHost, public TConnectionManagerHost {
public:
    explicit TMainWindowHosts(TFormOrblink& main);
    ~TMainWindowHosts() override;

    // TDeviceHost
    QMdiArea* DeviceArea() override;
    bool LoggingRunning() const override;
    // Marks the totals as changed. They are counted again when asked for, and the error label
    // and an open Device Manager's totals follow within SummaryDelayMs (or at once through
    // RefreshErrorSummary).
    void UpdateErrorSummary() override;
    TDeviceTotals DeviceTotals() const override;
    // Counts the totals again when they changed, and writes the error label's text and colour and
    // the open Device Manager's totals.
    void RefreshErrorSummary();
    static constexpr int SummaryDelayMs = 250;

    // TSchedulerHost
    bool NoWindowRefresh() const override;
    bool MultiwindowRefresh() const override;
    const TModbusDevice* ActiveDevice() const override;
    QString StatusText(int panel) const override;
    void SetStatusText(int panel, const QString& text) override;
    // The longest a status panel's new text waits to be drawn.
    static constexpr int StatusPaintDelayMs = 20;
    // After every exchange: the totals are marked changed only when the share of the device
    // served changed, so a poll costs nothing that grows with the number of devices.
    void DeviceExchangeEnded(TModbusDevice* device) override;
    // The main window's actions follow.
    void ConnectionStateChanged() override;

    // TConnectionManagerHost
    void AddConnection(const QString& name) override;
    TConnectionLink* FindConnection(const QString& name) override;
    void RemoveConnection(const QString& name) override;
    bool AnyConnectionRunning() const override;

    // Detaches every device and frees every connection object.
    void FreeConnections();

private:
    struct TOwnedConnection {
        std::unique_ptr<TFormPModbus> Connection;
        std::unique_ptr<TPModbusLink> Link;
    };

    QLabel* StatusPanel(int panel) const;
    void MarkTotalsChanged();

    TFormOrblink& Main;
    TPModbusRegistry Registry;
    mutable TDeviceTotals Totals;
    mutable bool TotalsChanged = true;
    QTimer SummaryTimer;
    // Each device's share of the totals as its last exchange left it (bits: normal, failure,
    // log failure, logged). Forgotten whenever the totals change by other means.
    QHash<const TModbusDevice*, quint8> Shares;
    QSet<const QObject*> WatchedDevices;
    mutable QPointer<QLabel> StatusPanels[3];
    // Each panel's pause between paints: one timer per panel, started again, not made anew.
    QTimer StatusPaintTimers[3];
    std::vector<TOwnedConnection> Owned;
};
