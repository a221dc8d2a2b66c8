#pragma once

#include "DeviceExchange.h"
#include "DeviceFrame.h"
#include "DeviceWindowLink.h"

#include <QObject>
#include <QString>

#include <memory>

class QWidget;
class TLoggedForm;

// What every device is, whatever its logic class (the logic form base, the X-series form): a plain
// object with the request book-keeping (TDeviceExchange) and its device window when it has one. In
// the program a widget hosts it in an MDI child (TDeviceFormWidget, its TDeviceFrame): the caption is
// the host's title and the window fills the host. Without a host (the runtime's, a test's) it keeps
// its caption itself and its window stands alone. Main thread only.
class TDeviceFormBase : public QObject, public TDeviceExchange {
    Q_OBJECT

public:
    explicit TDeviceFormBase(QObject* parent = nullptr);
    ~TDeviceFormBase() override;

    // The widget that hosts the device (nullptr without one), and the host's title as the device's caption.
    QWidget* DeviceForm() const { return Frame ? Frame->Widget() : nullptr; }
    QString Caption() const override;
    void SetCaption(const QString& caption) override;

    // The host, or nullptr. A host sets itself when it takes the device and clears itself as it goes;
    // the caption the device had goes to the new host's title.
    TDeviceFrame* HostFrame() const { return Frame; }
    void SetFrame(TDeviceFrame* frame);

    // Builds the device window where the form's rules allow it (the host asks when it is focused or
    // restored); nothing by default.
    virtual void BuildDeviceWindow() { }
    // The device is put aside in its host (minimised): a minimised device has no device window.
    bool IsMinimised() const { return Frame && Frame->IsMinimised(); }
    // The device's address or connection changed: the page on show is built anew, without the
    // values of the meter that was there, and the meter now at the address identifies itself (at
    // once while `polling`; else when polling starts).
    void AddressChanged(bool polling);

    // The page's reads were queued (`reads`): a page the host holds after a move waits for them.
    void PageReadsQueued(const QStringList& reads);

    // The device's saved settings file was refused when it was restored at start: it stays as it
    // was (the close does not write what the device held instead over it) until a file is taken.
    bool SavedSettingsRefused = false;

    // The meter's password before a write over a network connection: the program's gate asks for it
    // (PassDevicePasswordGate, installed by the device factory). Without one, a network write is refused.
    // A wrong password is told with `wrongCaption` and `wrongText`.
    using TPasswordGate = bool (*)(QWidget* owner, bool network, const QString& devicePassword, bool& accepted,
        const QString& wrongCaption, const QString& wrongText);
    static void SetPasswordGate(TPasswordGate gate);
    bool PassPasswordGate(bool network, const QString& devicePassword, bool& accepted, const QString& wrongCaption,
        const QString& wrongText);

protected:
    // A settings page the device holds after a move and a Send All reading first (the host's) wait
    // for such answers.
    void ReadAnswered(const QString& command) override;
    void ReadGivenUp(const QString& command) override;
    // The settings page on show is held after a move (its fields show none of the meter's values).
    bool PageHeld() const { return Frame && Frame->PageHeld(); }
    // Takes `made` as the device window and puts it into the host; `window` is set to the link to it.
    void AttachDeviceWindow(std::unique_ptr<TDeviceWindowLink> made, TDeviceWindowLink*& window);
    // Frees the device window (the link is cleared first: the window may look at it while it goes).
    void FreeAttachedWindow(TDeviceWindowLink*& window);

private:
    TDeviceFrame* Frame = nullptr;
    // The caption while no host shows it.
    QString OwnCaption;
    std::unique_ptr<TDeviceWindowLink> OwnedWindow;
};

// The logged-device view of a device, or nullptr.
TLoggedForm* LoggedFormOf(TDeviceFormBase* device);
