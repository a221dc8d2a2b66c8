#pragma once

#include "DeviceFormBase.h"
#include "DeviceFrame.h"

#include <QFont>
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

// The widget that hosts a device (any TDeviceFormBase) in an MDI child of the main window: the device
// form as the main window, its lists and the user meet it. Its title is the device's caption; the
// device window fills it; the borderless edit holds the focus while there is no device window, so that
// focusing the form again builds the window again; and the watched sub-window (DeviceSubWindow), whose
// activation the form tells its connection (TModbusDevice::NoteActivated). It owns the device it was
// given, or hosts one that someone else keeps until it goes. Main thread only.
class TDeviceFormWidget : public QWidget, public TDeviceFrame {
    Q_OBJECT

public:
    TDeviceFormWidget(std::unique_ptr<TDeviceFormBase> device, QWidget* parent = nullptr);
    TDeviceFormWidget(TDeviceFormBase& device, QWidget* parent = nullptr);
    ~TDeviceFormWidget() override;

    // The device a window hosts: `window` a device form, else nullptr.
    static TDeviceFormBase* DeviceOf(const QWidget* window);
    // The same, when it is a `T`.
    template <class T> static T* DeviceOf(const QWidget* window) { return dynamic_cast<T*>(DeviceOf(window)); }

    // The font of the form that hosts `device` (what its dialogs are shown in), or the one a form
    // starts with when it has no host.
    static QFont FontOf(const TDeviceFormBase& device);

    // The form lost activation: the main window applies its visible-window limit.
    void FormDeactivate();
    void EditFocusEnter();

    QLineEdit* EditFocus = nullptr;

    // The device's frame (TDeviceFrame).
    QWidget* Widget() override { return this; }
    QString Title() const override;
    void SetTitle(const QString& title) override;
    bool IsMinimised() const override;
    void WindowAttached(TDeviceWindowLink& window) override;
    void WindowFreed() override;
    void AddressChanged() override;
    void PageShownAnew() override;
    void PageReadsQueued(const QStringList& reads) override;
    void ReadAnswered(const QString& command) override;
    void ReadGivenUp(const QString& command) override;
    bool PageHeld() override;
    void DeviceGone() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Build();
    void WatchSubWindow();
    // From the first use on, CaptionShown follows the form's title.
    void WatchCaption() const;
    // The form's title as last shown: the connection takes and puts back the caption of the device
    // it serves at every turn, and this spares it the walk through the widget's own data.
    mutable QString CaptionShown;
    mutable QMetaObject::Connection CaptionWatch;

    std::unique_ptr<TDeviceFormBase> Owned;
    TDeviceFormBase* Hosted = nullptr;
    QVBoxLayout* ClientLayout = nullptr;
    QPointer<QWidget> WindowWidget;
    QPointer<QMdiSubWindow> WatchedSubWindow;
};

// The logged-device view of a device form (a window hosting a device), or nullptr.
TLoggedForm* LoggedFormOf(const QWidget* form);
