#pragma once

class QMdiArea;

// Device totals of the main window's status line and the Device Manager: devices with
// communication normal, with communication failure, logged while attached, with requests lost in
// their last logging record, and answering without having identified themselves.
struct TDeviceTotals {
    int CommNormal = 0;
    int CommFailure = 0;
    int LoggingEnabled = 0;
    int LoggingFailure = 0;
    int NotIdentified = 0;
};

// What the device factory, the Add Device dialog and the Device Manager need of the main window
// beyond TMainWindowLink. The main window implements it and installs itself; tests install a
// stand-in. Main thread only.
//
//   DeviceArea()           the MDI area whose children are the device forms
//   LoggingRunning()       data logging runs
//   UpdateErrorSummary()   recounts DeviceTotals, refreshes the status line and then the open
//                          Device Manager's totals (RefreshDeviceTotals)
//   DeviceTotals()         the totals as last counted (CountDeviceTotals in frmDeviceManager.h
//                          counts them)
class TDeviceHost {
public:
    virtual ~TDeviceHost() = default;

    virtual QMdiArea* DeviceArea() = 0;
    virtual bool LoggingRunning() const = 0;
    virtual void UpdateErrorSummary() = 0;
    virtual TDeviceTotals DeviceTotals() const = 0;

    // The host in use, or nullptr (no main window: devices cannot be created).
    static TDeviceHost* Current();
    // Installs the host; nullptr removes it. The caller keeps ownership.
    static void Install(TDeviceHost* host);
};
