/*
 * Hosts a device in a widget inside an MDI sub-window and turns events of that sub-window into
 * calls on the device. Focus on EditFocus, or a return from minimised, asks the device to build
 * its window, which comes back through WindowAttached and fills the layout. Deactivating or
 * closing the sub-window applies the main window's window count limit. Calls to the device go
 * through Hosted, which is null once the device has gone; Owned is set only when the widget also
 * deletes the device.
 */
#include "DeviceFormWidget.h"

#include "DeviceFormBase.h"
#include "DeviceLogging.h"
#include "MainWindowLink.h"
#include "SendAllReadFirst.h"
#include "SettingsPageHold.h"
#include "frmDevice.h"
#include "frmDeviceUI.h"

#include <QEvent>
#include <QFont>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QVBoxLayout>

bool DeviceSubWindow::PutAsideOnClose(QObject* watched, QEvent* event, const QPointer<QMdiSubWindow>& sub)
{
    // A device form lives until the user deletes it ("Delete Current Device" asks first). Deleting and
    // shutting down free the sub-window without a close request. The pointer is looked at only for a
    // close request: while a sub-window is being destroyed it is no sub-window any more.
    if (event->type() != QEvent::Close || !sub || watched != sub)
        return false;
    // Ignoring the request keeps the sub-window open, and returning true from the filter keeps the
    // event from its own close handling.
    event->ignore();
    sub->showMinimized();
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->ApplyWindowCountLimit(nullptr);
    return true;
}

// Runs at every parent change, so it returns early for a parent that is no sub-window or is
// watched already; otherwise one state change would call the handlers twice.
void DeviceSubWindow::Watch(QWidget& form, QPointer<QMdiSubWindow>& watchedSub, std::function<void()> activated,
    std::function<void()> deactivated, std::function<void()> restored)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    if (!sub || sub == watchedSub)
        return;
    if (watchedSub) {
        // The null signal and slot stand for all connections from the old sub-window to this form,
        // so its later state changes no longer reach the device.
        QObject::disconnect(watchedSub, nullptr, &form, nullptr);
        watchedSub->removeEventFilter(&form);
    }
    watchedSub = sub;
    sub->installEventFilter(&form);
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, &form,
        [activated = std::move(activated), deactivated = std::move(deactivated), restored = std::move(restored)](
            Qt::WindowStates before, Qt::WindowStates now) {
            // The signal comes for any state change, so each handler looks for its own flag
            // flipping. Active to active and maximised calls none of them; minimised to active
            // calls activated, then restored.
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                activated();
            if ((before & Qt::WindowActive) && !(now & Qt::WindowActive))
                deactivated();
            // Back from minimised: the device window is built again.
            if ((before & Qt::WindowMinimized) && !(now & Qt::WindowMinimized))
                restored();
        });
}

// Hosted is read from Owned, so Owned must stay declared before Hosted in the class.
TDeviceFormWidget::TDeviceFormWidget(std::unique_ptr<TDeviceFormBase> device, QWidget* parent)
    : QWidget(parent)
    , Owned(std::move(device))
    , Hosted(Owned.get())
{
    Build();
}

// The device belongs to someone else here, and either side may go first: the destructor clears the
// device's frame, and the device's own destructor calls DeviceGone.
TDeviceFormWidget::TDeviceFormWidget(TDeviceFormBase& device, QWidget* parent)
    : QWidget(parent)
    , Hosted(&device)
{
    Build();
}

namespace {

QFont FormFont()
{
    return QFont(QStringLiteral("Tahoma"), 8);
}

} // namespace

QFont TDeviceFormWidget::FontOf(const TDeviceFormBase& device)
{
    const auto* frame = dynamic_cast<const TDeviceFormWidget*>(device.HostFrame());
    return frame ? frame->font() : FormFont();
}

void TDeviceFormWidget::Build()
{
    setObjectName(QStringLiteral("DeviceForm"));
    resize(764, 459);
    setFont(FormFont());
    ClientLayout = new QVBoxLayout(this);
    ClientLayout->setContentsMargins(0, 0, 0, 0);
    ClientLayout->setSpacing(0);
    EditFocus = new QLineEdit(this);
    EditFocus->setObjectName(QStringLiteral("EditFocus"));
    EditFocus->setGeometry(0, 0, 121, 21);
    EditFocus->setFrame(false);
    // Only a focus sink: read-only, it shows no text cursor, whose blinking would wake the program
    // twice a second while nothing else happens.
    EditFocus->setReadOnly(true);
    EditFocus->setAutoFillBackground(false);
    QPalette palette = EditFocus->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    EditFocus->setPalette(palette);
    EditFocus->installEventFilter(this);
    // Comes last because it calls straight back into this widget: SetTitle, and WindowAttached if
    // the device already has a window, which needs ClientLayout and EditFocus.
    Hosted->SetFrame(this);
}

TDeviceFormWidget::~TDeviceFormWidget()
{
    QObject::disconnect(CaptionWatch);
    // The device's destructor calls DeviceGone on this widget, which clears Hosted and
    // WindowWidget, so nothing is left to detach.
    if (Owned) {
        // The device and its window go while the form they live in is still whole.
        Owned.reset();
        return;
    }
    if (!Hosted)
        return;
    // A device kept elsewhere keeps its window, standing alone.
    if (WindowWidget && WindowWidget->parentWidget() == this)
        WindowWidget->setParent(nullptr);
    // The device reads Title() during this call to take its caption back, so the widget must still
    // be able to answer.
    Hosted->SetFrame(nullptr);
}

TDeviceFormBase* TDeviceFormWidget::DeviceOf(const QWidget* window)
{
    const auto* form = qobject_cast<const TDeviceFormWidget*>(window);
    return form ? form->Hosted : nullptr;
}

// Copies the title at the first need, then lets the signal keep the copy current, so a title set
// directly through setWindowTitle is seen too.
void TDeviceFormWidget::WatchCaption() const
{
    if (CaptionWatch)
        return;
    CaptionShown = windowTitle();
    CaptionWatch = QObject::connect(
        this, &QWidget::windowTitleChanged, this, [this](const QString& title) { CaptionShown = title; });
}

QString TDeviceFormWidget::Title() const
{
    WatchCaption();
    return CaptionShown;
}

void TDeviceFormWidget::SetTitle(const QString& title)
{
    // The comparison below needs CaptionShown filled, which happens only once the watch has
    // started.
    WatchCaption();
    // What setWindowTitle itself would skip: the same non-empty title again.
    if (!title.isEmpty() && title == CaptionShown)
        return;
    setWindowTitle(title);
}

void TDeviceFormWidget::FormDeactivate()
{
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->ApplyWindowCountLimit(this);
}

void TDeviceFormWidget::EditFocusEnter()
{
    if (Hosted)
        Hosted->BuildDeviceWindow();
}

bool TDeviceFormWidget::IsMinimised() const
{
    const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
    // A device parked minimised at start has no sub-window until it is restored.
    return sub ? sub->isMinimized() : IsParkedDevice(this);
}

void TDeviceFormWidget::WindowAttached(TDeviceWindowLink& window)
{
    EditFocus->hide();
    QWidget* frame = window.Widget();
    WindowWidget = frame;
    if (frame->parentWidget() != this)
        frame->setParent(this);
    ClientLayout->addWidget(frame);
    // Needed after setParent, which hides a widget even if it was visible before.
    frame->show();
}

// With the focus sink visible again, the next focus on it asks the device for a new window.
void TDeviceFormWidget::WindowFreed()
{
    WindowWidget = nullptr;
    if (EditFocus)
        EditFocus->show();
}

void TDeviceFormWidget::AddressChanged()
{
    SettingsPageHold::AddressChanged(*this);
}

void TDeviceFormWidget::PageShownAnew()
{
    // The cast gives null when there is no window or it is of another kind; then there is no page
    // to show.
    if (auto* parts = dynamic_cast<TDeviceWindowParts*>(WindowWidget.data()))
        ShowSelectedPage(*parts, true);
}

void TDeviceFormWidget::PageReadsQueued(const QStringList& reads)
{
    SettingsPageHold::PageReadsQueued(*this, reads);
}

void TDeviceFormWidget::ReadAnswered(const QString& command)
{
    SettingsPageHold::ReadAnswered(*this, command);
    SendAllReadFirst::ReadAnswered(*this, command);
}

void TDeviceFormWidget::ReadGivenUp(const QString& command)
{
    SendAllReadFirst::ReadGivenUp(*this, command);
}

bool TDeviceFormWidget::PageHeld()
{
    return SettingsPageHold::PageHeld(*this);
}

// Called from the device's destructor, so the device is only forgotten here and not called any
// more.
void TDeviceFormWidget::DeviceGone()
{
    Hosted = nullptr;
    WindowWidget = nullptr;
}

// Serves two watched objects: EditFocus, whose focus event still goes on to it, and the
// sub-window, whose close request is swallowed.
bool TDeviceFormWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFocus && event->type() == QEvent::FocusIn)
        EditFocusEnter();
    if (DeviceSubWindow::PutAsideOnClose(watched, event, WatchedSubWindow))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TDeviceFormWidget::event(QEvent* event)
{
    // Being put into a sub-window arrives here as a change of parent, which is when the watch
    // moves to the new one.
    if (event->type() == QEvent::ParentChange)
        WatchSubWindow();
    else if (event->type() == QEvent::WindowActivate && Hosted)
        Hosted->NoteActivated();
    return QWidget::event(event);
}

void TDeviceFormWidget::WatchSubWindow()
{
    DeviceSubWindow::Watch(
        *this, WatchedSubWindow,
        [this] {
            if (Hosted)
                Hosted->NoteActivated();
        },
        [this] { FormDeactivate(); }, [this] { EditFocusEnter(); });
}

// Null or a widget that is no device form gives nullptr, as does a form whose device has gone:
// both casts pass null through.
TLoggedForm* LoggedFormOf(const QWidget* form)
{
    return dynamic_cast<TLoggedForm*>(TDeviceFormWidget::DeviceOf(form));
}
