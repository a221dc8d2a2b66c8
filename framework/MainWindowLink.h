#pragma once

#include "Messages.h"

#include <QStringList>

class QObject;
class QWidget;
class TModbusDevice;

// The record-ready message: a device's logging cycle has been read completely.
// wparam = the device's RecordIndex, lparam = the device as its object (TModbusDevice::FormObject, cast to
// intptr_t): a key to find the device by, never followed.
// The form may be gone by the time the message is handled: the receiver looks it up among its
// own device forms before it touches it.
constexpr unsigned WM_RECORD_READY = WM_USER + 111;

// What the framework and the families need of the main window. The main window implements it and
// installs itself; tests install a stand-in. Main thread only.
//
//   MessageReceiver()         the object that handles posted messages (WM_RECORD_READY)
//   RefreshDeviceRow(device)  the Device Manager, when it is open, refreshes the device's row
//   ApplyWindowCountLimit(f)  the visible-window limit, when a device form loses activation
//   MaxSheetRows()            the program-wide maximum row count of log sheets
//   ExcelSheetMaxRow()        the configured [Monitoring] "ExcelSheetMaxRow" (default 64800)
//   PasswordAlways()          the option [Comm] "PasswordAlways" (default on)
//   OnlyLogTHD()              the option [Monitoring] "OnlyLogTHD" (default off)
class TMainWindowLink {
public:
    virtual ~TMainWindowLink() = default;

    virtual QObject* MessageReceiver() = 0;
    virtual void RefreshDeviceRow(TModbusDevice& device) = 0;
    virtual void ApplyWindowCountLimit(QWidget* form) = 0;
    virtual int MaxSheetRows() const = 0;
    virtual int ExcelSheetMaxRow() const = 0;
    // [Comm] "PasswordAlways": ask the device password before every write, not once per connection run.
    virtual bool PasswordAlways() const { return true; }
    // [Monitoring] "OnlyLogTHD": harmonics (THD) logs only the totals, without the spectrum reads.
    virtual bool OnlyLogTHD() const { return false; }
    // [PulseInput]: the program-wide pulse-input categories and units.
    virtual QStringList PulseInputCategories() const { return {}; }
    virtual QStringList PulseInputUnits() const { return {}; }
    // Edits those two lists in the "Advanced Options" dialog; true when it closed with OK.
    virtual bool EditPulseInputLists(QWidget* owner)
    {
        Q_UNUSED(owner);
        return false;
    }
    // [AnalogInput]: the program-wide analog-input categories and units, and their dialog.
    virtual QStringList AnalogInputCategories() const { return {}; }
    virtual QStringList AnalogInputUnits() const { return {}; }
    virtual bool EditAnalogInputLists(QWidget* owner)
    {
        Q_UNUSED(owner);
        return false;
    }

    // The main window in use, or nullptr (no main window: nothing is posted or refreshed).
    static TMainWindowLink* Current();
    // Installs the main window; nullptr removes it. The caller keeps ownership.
    static void Install(TMainWindowLink* link);
};
