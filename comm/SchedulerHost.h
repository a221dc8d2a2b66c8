#pragma once

#include <QString>

class QWidget;
class TModbusDevice;

// What the connection objects need of the main window. The main window implements it and installs
// itself; tests install a stand-in. Without one, logging is off, only the active device's window
// would be refreshed (there is none), and the status bar and error summary are left alone.
// Main thread only.
//
//   LoggingRunning()           data logging runs
//   NoWindowRefresh()          the option: while logging, send only the logging reads
//   MultiwindowRefresh()       the option: refresh every device window, not only the active one
//   ActiveDevice()             the device in the active MDI child, or nullptr
//   StatusText / SetStatusText the texts of the main window's status bar panels (1 TX, 2 RX)
//   UpdateErrorSummary()       recounts the devices' communication totals for the status bar
//   DeviceExchangeEnded(d)     after every exchange of device d (nullptr: of a device no longer
//                              served): the totals may have changed by d's status alone; by
//                              default UpdateErrorSummary
//   ConnectionStateChanged()   a connection started or stopped polling, or gained or lost a device:
//                              what the main window enables may have changed; by default nothing
class TSchedulerHost {
public:
    virtual ~TSchedulerHost() = default;

    virtual bool LoggingRunning() const = 0;
    virtual bool NoWindowRefresh() const = 0;
    virtual bool MultiwindowRefresh() const = 0;
    virtual const TModbusDevice* ActiveDevice() const = 0;
    virtual QString StatusText(int panel) const = 0;
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual void UpdateErrorSummary() = 0;
    virtual void DeviceExchangeEnded(TModbusDevice* device)
    {
        (void)device;
        UpdateErrorSummary();
    }
    virtual void ConnectionStateChanged() { }

    // The host in use, or nullptr.
    static TSchedulerHost* Current();
    // Installs the host; nullptr removes it. The caller keeps ownership.
    static void Install(TSchedulerHost* host);
};
