#pragma once

#include "DeviceExchange.h"
#include "DeviceWindowLink.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QEvent;
class QLineEdit;
class QMdiSubWindow;
class QVBoxLayout;

// The sub-window of a device form, watched by the form: its own close box only puts the device aside
// (minimised, the window count rule applied), and a form whose parent changed watches its new one.
namespace DeviceSubWindow {
// True when `event` was the watched sub-window's close request, which this has turned into minimising.
bool PutAsideOnClose(QObject* watched, QEvent* event, const QPointer<QMdiSubWindow>& sub);
// Watches the form's parent if it is a new sub-window: `activated` when it becomes the active one,
// `deactivated` when it stops being it, `restored` when it comes back from minimised.
void Watch(QWidget& form, QPointer<QMdiSubWindow>& watchedSub, std::function<void()> activated,
    std::function<void()> deactivated, std::function<void()> restored);
} // namespace DeviceSubWindow

// What every device form is, whatever its logic class (the logic form base, the X-series form): a
// widget in an MDI child that its device window fills, with the request book-keeping; the
// borderless edit that holds the focus while there is no device window, so that focusing the form
// again builds the window again; and the watched sub-window (DeviceSubWindow), whose activation the
// form tells its connection (TModbusDevice::NoteActivated). Main thread only.
class TDeviceFormBase : public QWidget, public TDeviceExchange {
    Q_OBJECT

public:
    explicit TDeviceFormBase(QWidget* parent);
    ~TDeviceFormBase() override;

    // The connection's view of the form as a window: itself, and its title as the device's caption.
    QWidget* DeviceForm() override { return this; }
    QString Caption() const override;
    void SetCaption(const QString& caption) override;

    // The form lost activation: the main window applies its visible-window limit.
    void FormDeactivate();
    void EditFocusEnter();
    // The form's sub-window is minimised (a minimised device has no device window).
    bool IsMinimised() const;
    // The device's address or connection changed: the page on show is built anew, without the
    // values of the meter that was there, and the meter now at the address identifies itself (at
    // once while `polling`; else when polling starts).
    void AddressChanged(bool polling);

    QLineEdit* EditFocus = nullptr;
    // The device's saved settings file was refused when it was restored at start: it stays as it
    // was (the close does not write what the device held instead over it) until a file is taken.
    bool SavedSettingsRefused = false;

protected:
    // A settings page the device holds after a move (SettingsPageHold) and a Send All reading first
    // (SendAllReadFirst) wait for such answers.
    void ReadAnswered(const QString& command) override;
    void ReadGivenUp(const QString& command) override;
    // Builds the device window where the form's rules allow it; nothing by default.
    virtual void BuildDeviceWindow() { }
    // Puts `made` into the form in place of the edit; `window` is set to the link to it.
    void AttachDeviceWindow(std::unique_ptr<TDeviceWindowLink> made, TDeviceWindowLink*& window);
    // Frees the device window (the link is cleared first: the window may look at it while it goes).
    void FreeAttachedWindow(TDeviceWindowLink*& window);

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void WatchSubWindow();
    // From the first use on, CaptionShown follows the form's title.
    void WatchCaption() const;
    // The form's title as last shown: the connection takes and puts back the caption of the device
    // it serves at every turn, and this spares it the walk through the widget's own data.
    mutable QString CaptionShown;
    mutable QMetaObject::Connection CaptionWatch;

    QVBoxLayout* ClientLayout = nullptr;
    std::unique_ptr<TDeviceWindowLink> OwnedWindow;
    QPointer<QMdiSubWindow> WatchedSubWindow;
};
