#include "DeviceFormBase.h"

#include "MainWindowLink.h"
#include "SendAllReadFirst.h"
#include "SettingsPageHold.h"
#include "frmDevice.h"
#include "frmDeviceUI.h"

#include <QEvent>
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
    event->ignore();
    sub->showMinimized();
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->ApplyWindowCountLimit(nullptr);
    return true;
}

void DeviceSubWindow::Watch(QWidget& form, QPointer<QMdiSubWindow>& watchedSub, std::function<void()> activated,
    std::function<void()> deactivated, std::function<void()> restored)
{
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    if (!sub || sub == watchedSub)
        return;
    if (watchedSub) {
        QObject::disconnect(watchedSub, nullptr, &form, nullptr);
        watchedSub->removeEventFilter(&form);
    }
    watchedSub = sub;
    sub->installEventFilter(&form);
    QObject::connect(sub, &QMdiSubWindow::windowStateChanged, &form,
        [activated = std::move(activated), deactivated = std::move(deactivated), restored = std::move(restored)](
            Qt::WindowStates before, Qt::WindowStates now) {
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                activated();
            if ((before & Qt::WindowActive) && !(now & Qt::WindowActive))
                deactivated();
            // Back from minimised: the device window is built again.
            if ((before & Qt::WindowMinimized) && !(now & Qt::WindowMinimized))
                restored();
        });
}

TDeviceFormBase::TDeviceFormBase(QWidget* parent)
    : QWidget(parent)
    , TDeviceExchange(static_cast<QWidget&>(*this))
{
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
}

TDeviceFormBase::~TDeviceFormBase()
{
    // Its connection forgets it now, while it is still a device form.
    if (Schedule)
        Schedule->DeviceGone(*this);
    QObject::disconnect(CaptionWatch);
}

void TDeviceFormBase::WatchCaption() const
{
    if (CaptionWatch)
        return;
    CaptionShown = windowTitle();
    CaptionWatch = QObject::connect(
        this, &QWidget::windowTitleChanged, this, [this](const QString& title) { CaptionShown = title; });
}

QString TDeviceFormBase::Caption() const
{
    WatchCaption();
    return CaptionShown;
}

void TDeviceFormBase::SetCaption(const QString& caption)
{
    WatchCaption();
    // What setWindowTitle itself would skip: the same non-empty title again.
    if (!caption.isEmpty() && caption == CaptionShown)
        return;
    setWindowTitle(caption);
}

void TDeviceFormBase::FormDeactivate()
{
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->ApplyWindowCountLimit(this);
}

void TDeviceFormBase::EditFocusEnter()
{
    BuildDeviceWindow();
}

bool TDeviceFormBase::IsMinimised() const
{
    const auto* sub = qobject_cast<const QMdiSubWindow*>(parentWidget());
    // A device parked minimised at start has no sub-window until it is restored.
    return sub ? sub->isMinimized() : IsParkedDevice(this);
}

void TDeviceFormBase::AttachDeviceWindow(std::unique_ptr<TDeviceWindowLink> made, TDeviceWindowLink*& window)
{
    if (!made)
        return;
    EditFocus->hide();
    // A device with a window reads its page: its connection's turns are woken for it again.
    NoteBackgroundWork();
    OwnedWindow = std::move(made);
    window = OwnedWindow.get();
    QWidget* frame = window->Widget();
    if (frame->parentWidget() != this)
        frame->setParent(this);
    ClientLayout->addWidget(frame);
    frame->show();
}

void TDeviceFormBase::AddressChanged(bool polling)
{
    SettingsPageHold::AddressChanged(*this);
    ForgetMeterImage();
    if (OwnedWindow)
        if (auto* parts = dynamic_cast<TDeviceWindowParts*>(OwnedWindow->Widget()))
            ShowSelectedPage(*parts, true);
    if (polling)
        MeterMayHaveChanged();
}

void TDeviceFormBase::ReadAnswered(const QString& command)
{
    SettingsPageHold::ReadAnswered(*this, command);
    SendAllReadFirst::ReadAnswered(*this, command);
}

void TDeviceFormBase::ReadGivenUp(const QString& command)
{
    SendAllReadFirst::ReadGivenUp(*this, command);
}

void TDeviceFormBase::FreeAttachedWindow(TDeviceWindowLink*& window)
{
    std::unique_ptr<TDeviceWindowLink> going = std::move(OwnedWindow);
    window = nullptr;
    going.reset();
    if (EditFocus)
        EditFocus->show();
}

bool TDeviceFormBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditFocus && event->type() == QEvent::FocusIn)
        EditFocusEnter();
    if (DeviceSubWindow::PutAsideOnClose(watched, event, WatchedSubWindow))
        return true;
    return QWidget::eventFilter(watched, event);
}

bool TDeviceFormBase::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange)
        WatchSubWindow();
    else if (event->type() == QEvent::WindowActivate)
        NoteActivated();
    return QWidget::event(event);
}

void TDeviceFormBase::WatchSubWindow()
{
    DeviceSubWindow::Watch(
        *this, WatchedSubWindow, [this] { NoteActivated(); }, [this] { FormDeactivate(); },
        [this] { BuildDeviceWindow(); });
}
