#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class TDeviceWindowLink;

// What a device needs of the widget that hosts it in the main window (TDeviceFormBase): its title,
// whether it is put aside, a place for the device window, and the settings-page hold that lives with
// the window. A device without one (the runtime's, a test's) keeps its caption itself and builds its
// window standing alone. Main thread only.
//
//   Widget()          the host itself: how the main window, its lists and the connection's
//                     active-window rule know the device
//   Title/SetTitle    the host's title, which is the device's caption
//   IsMinimised()     the device is put aside (it has no device window then)
//   WindowAttached    the device built its window: the host shows it in place of its focus edit
//   WindowFreed       the window went: the focus edit is back
//   AddressChanged    the device moved: the settings pages shown for the former meter are held
//   PageShownAnew     then, its image of the meter forgotten, the page on show is built anew
//   DeviceGone        the device is being destroyed (a host that does not own it lets go)
//   the rest          the settings-page hold and a Send All reading first (SettingsPageHold,
//                     SendAllReadFirst), which wait for the device's reads
class TDeviceFrame {
public:
    virtual ~TDeviceFrame() = default;

    virtual QWidget* Widget() = 0;
    virtual QString Title() const = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual bool IsMinimised() const = 0;
    virtual void WindowAttached(TDeviceWindowLink& window) = 0;
    virtual void WindowFreed() = 0;
    virtual void AddressChanged() = 0;
    virtual void PageShownAnew() = 0;
    virtual void PageReadsQueued(const QStringList& reads) = 0;
    virtual void ReadAnswered(const QString& command) = 0;
    virtual void ReadGivenUp(const QString& command) = 0;
    virtual bool PageHeld() = 0;
    // The device is being destroyed: the frame lets go of it.
    virtual void DeviceGone() = 0;
};
