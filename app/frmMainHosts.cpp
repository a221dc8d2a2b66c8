/*
 * Joins the main window to the device, scheduler and Connection Manager code, which reach it
 * through installed host interfaces. The host object owns the connections, and each one is paired
 * with a link through which its settings are read and changed. Exchanges report device by device;
 * a changed share marks the totals stale, and a short timer then recounts them and refreshes the
 * error label and an open Device Manager. Status texts take a similar path, stored at once but
 * painted after a pause. Connections are freed before the hosts and the registry are uninstalled.
 */
#include "frmMainHosts.h"

#include "LoggingRun.h"
#include "ModbusDevice.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDeviceManager.h"
#include "frmMain.h"
#include "frmPModbus.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>

#include <algorithm>

TSmModbus& TPModbusLink::SerialMaster()
{
    return *Connection.ModbusRtu;
}

TSmModbusTcp& TPModbusLink::TcpMaster()
{
    return *Connection.ModbusTcp;
}

bool TPModbusLink::IsNetwork() const
{
    return Connection.IsNetwork;
}

void TPModbusLink::SetNetwork(bool network)
{
    Connection.IsNetwork = network;
}

bool TPModbusLink::Running() const
{
    return Connection.Running;
}

void TPModbusLink::Rename(const QString& name)
{
    // The name is stored before the captions are refreshed, so that a caption built from it shows
    // the new one.
    Connection.ConnectionName = name;
    Connection.RefreshDeviceCaptions();
}

void TPModbusLink::RefreshDevicePages()
{
    // The page on show of each device is told it was (re)created, so that it takes up the
    // connection's new settings as a page does when it is built.
    for (TModbusDevice* device : QList<TModbusDevice*>(Connection.Devices))
        if (auto* form = dynamic_cast<TFormDeviceLogic*>(device))
            form->ForwardPageFrameCreated();
}

TMainWindowHosts::TMainWindowHosts(TFormOrblink& main)
    : Main(main)
{
    SummaryTimer.setSingleShot(true);
    SummaryTimer.setInterval(SummaryDelayMs);
    QObject::connect(&SummaryTimer, &QTimer::timeout, [this] { RefreshErrorSummary(); });
    for (int panel = 0; panel < static_cast<int>(std::size(StatusPaintTimers)); ++panel) {
        QTimer& timer = StatusPaintTimers[panel];
        timer.setSingleShot(true);
        timer.setInterval(StatusPaintDelayMs);
        // Turning updates back on makes Qt repaint the label with whatever text it holds by then.
        // The panel is read again through its QPointer, which is null if the label has been
        // destroyed meanwhile.
        QObject::connect(&timer, &QTimer::timeout, [this, panel] {
            if (QLabel* label = StatusPanels[panel])
                label->setUpdatesEnabled(true);
        });
    }
    TDeviceHost::Install(this);
    TSchedulerHost::Install(this);
    TConnectionRegistry::Install(&Registry);
}

TMainWindowHosts::~TMainWindowHosts()
{
    // Connections go first, while the registry and both hosts are still installed. Each pointer is
    // then cleared only if it still refers to this object, so a host installed later by someone
    // else stays in place.
    FreeConnections();
    if (TConnectionRegistry::Current() == &Registry)
        TConnectionRegistry::Install(nullptr);
    if (TSchedulerHost::Current() == this)
        TSchedulerHost::Install(nullptr);
    if (TDeviceHost::Current() == this)
        TDeviceHost::Install(nullptr);
}

void TMainWindowHosts::FreeConnections()
{
    // Devices outlive their connections while the window is torn down: detach them first.
    for (TOwnedConnection& owned : Owned)
        owned.Connection->DetachAllDevices();
    Owned.clear();
}

QMdiArea* TMainWindowHosts::DeviceArea()
{
    return Main.MdiArea();
}

bool TMainWindowHosts::LoggingRunning() const
{
    return Main.LoggingRunning;
}

void TMainWindowHosts::UpdateErrorSummary()
{
    // With the shares forgotten, the next exchange of each device counts as a change even if its
    // state is the same as before.
    Shares.clear();
    MarkTotalsChanged();
}

void TMainWindowHosts::MarkTotalsChanged()
{
    TotalsChanged = true;
    // A running timer is not restarted, so a steady stream of changes cannot keep pushing the
    // refresh back: it comes about SummaryDelayMs after the first change.
    if (!SummaryTimer.isActive())
        SummaryTimer.start();
}

void TMainWindowHosts::DeviceExchangeEnded(TModbusDevice* device)
{
    if (!device) {
        UpdateErrorSummary();
        return;
    }
    const int status = device->CommunicationStatus();
    // For example, status 2 with lost records on a logged device gives 2 | 4 | 8 = 14. If its next
    // exchange has status 1 and nothing lost, the share is 1 | 8 = 9, which differs and marks the
    // totals.
    const quint8 share = (status == 1 ? 1 : 0) | (status == 2 ? 2 : 0) | (device->LostInLastRecord() > 0 ? 4 : 0)
        | (device->IsLogged() ? 8 : 0);
    const auto known = Shares.constFind(device);
    if (known != Shares.cend() && *known == share)
        return;
    Shares.insert(device, share);
    const QObject* object = device->FormObject();
    if (object && !WatchedDevices.contains(object)) {
        // Remembering the object keeps the handler to one per device, even after
        // UpdateErrorSummary has emptied Shares.
        WatchedDevices.insert(object);
        // A freed device leaves the totals.
        QObject::connect(object, &QObject::destroyed, &SummaryTimer, [this, device, object] {
            // Both pointers serve only as keys here. When destroyed is emitted the derived parts
            // of the device are already gone, so it must not be dereferenced.
            WatchedDevices.remove(object);
            Shares.remove(device);
            MarkTotalsChanged();
        });
    }
    MarkTotalsChanged();
}

void TMainWindowHosts::ConnectionStateChanged()
{
    Main.RequestActionUpdate();
}

TDeviceTotals TMainWindowHosts::DeviceTotals() const
{
    // The recount waits until someone asks, so several changes in a row cost one count. The cached
    // members are mutable because this is a const query.
    if (TotalsChanged) {
        Totals = CountDeviceTotals();
        TotalsChanged = false;
    }
    return Totals;
}

void TMainWindowHosts::RefreshErrorSummary()
{
    // A direct call does the pending work now, so the timer is stopped to avoid a second pass.
    SummaryTimer.stop();
    const TDeviceTotals totals = DeviceTotals();
    QLabel* label = Main.LabelError;
    const QString text = ErrorSummaryText(totals, Main.AnyConnectionRunning());
    if (label && text != label->text()) {
        label->setText(text);
        QPalette palette = label->palette();
        // The normal colour comes from the parent, because the label's own palette may still hold
        // the red of an earlier alarm.
        const QColor normal = label->parentWidget() ? label->parentWidget()->palette().color(QPalette::WindowText)
                                                    : palette.color(QPalette::WindowText);
        palette.setColor(QPalette::WindowText, ErrorSummaryAlarm(totals) ? QColor(Qt::red) : normal);
        label->setPalette(palette);
    }
    if (TFormDeviceManager* manager = TFormDeviceManager::Shown())
        manager->RefreshDeviceTotals();
}

bool TMainWindowHosts::NoWindowRefresh() const
{
    return Main.Options.NoWindowRefresh;
}

bool TMainWindowHosts::MultiwindowRefresh() const
{
    return Main.Options.MultiwindowRefresh;
}

const TModbusDevice* TMainWindowHosts::ActiveDevice() const
{
    return TDeviceFormRef::Of(Main.ActiveDeviceForm()).Device();
}

QLabel* TMainWindowHosts::StatusPanel(int panel) const
{
    if (panel < 0 || panel >= static_cast<int>(std::size(StatusPanels)))
        return Main.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel));
    // Looked up once: the traffic texts change on every exchange.
    QPointer<QLabel>& label = StatusPanels[panel];
    // The pointer is null before the first lookup and again after the label is destroyed; either
    // way the label is searched for by name.
    if (!label)
        label = Main.statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(panel));
    return label;
}

QString TMainWindowHosts::StatusText(int panel) const
{
    const QLabel* label = StatusPanel(panel);
    return label ? label->text() : QString();
}

void TMainWindowHosts::SetStatusText(int panel, const QString& text)
{
    QLabel* label = StatusPanel(panel);
    if (!label || label->text() == text)
        return;
    // The traffic texts change twice an exchange of the shown device: the request, then its reply a
    // moment later. The text is current at once, but the panel is drawn at most once per
    // StatusPaintDelayMs, so a quick reply shows in the same paint as its request (drawing the text
    // was the larger part of the main thread's work per exchange).
    if (label->updatesEnabled() && label->isVisible()) {
        // Updates go off before the text is set, so setText does not paint yet. With a request at
        // 0 ms and its reply at 5 ms, the second call finds updates already off and leaves the
        // timer alone, and the paint at about 20 ms shows the reply.
        label->setUpdatesEnabled(false);
        // Panels 0 to 2 have their own timer. Others use a one-shot call tied to the label, which
        // Qt drops if the label is destroyed first.
        if (panel >= 0 && panel < static_cast<int>(std::size(StatusPaintTimers)))
            StatusPaintTimers[panel].start();
        else
            QTimer::singleShot(StatusPaintDelayMs, label, [label] { label->setUpdatesEnabled(true); });
    }
    label->setText(text);
}

void TMainWindowHosts::AddConnection(const QString& name)
{
    // The earlier value is put back at the end rather than false, so a call made while AppClosing
    // is already true leaves it true. A return added in between would have to restore it too.
    const bool closing = AppClosing;
    AppClosing = true;
    TOwnedConnection owned;
    owned.Connection = std::make_unique<TFormPModbus>();
    owned.Connection->ConnectionName = name;
    owned.Link = std::make_unique<TPModbusLink>(*owned.Connection);
    // Connections holds a plain pointer and Owned the ownership. Moving the pair into the vector
    // moves only the smart pointers, so this pointer and the link's reference stay valid.
    Connections.append(owned.Connection.get());
    Owned.push_back(std::move(owned));
    AppClosing = closing;
}

TConnectionLink* TMainWindowHosts::FindConnection(const QString& name)
{
    // The search follows the order of Connections, then finds the owning entry to get its link.
    // The link still belongs to Owned, so callers must not keep it past RemoveConnection or
    // FreeConnections.
    for (const TFormPModbus* connection : Connections) {
        if (connection->ConnectionName != name)
            continue;
        for (TOwnedConnection& owned : Owned)
            if (owned.Connection.get() == connection)
                return owned.Link.get();
    }
    return nullptr;
}

void TMainWindowHosts::RemoveConnection(const QString& name)
{
    const auto found = std::find_if(
        Owned.begin(), Owned.end(), [&](const TOwnedConnection& o) { return o.Connection->ConnectionName == name; });
    if (found == Owned.end())
        return;
    const bool closing = AppClosing;
    AppClosing = true;
    // Devices can outlive their connection, so they are detached before it is destroyed. An
    // unknown name has already returned above, without touching AppClosing.
    found->Connection->DetachAllDevices();
    Owned.erase(found); // its destructor takes it out of Connections
    AppClosing = closing;
}

bool TMainWindowHosts::AnyConnectionRunning() const
{
    return Main.AnyConnectionRunning();
}
