/*
 * Joins a device to an optional host frame: calls that concern the screen go to the frame when
 * there is one and are otherwise skipped, or answered from the device's own state. The caption
 * lives in one place at a time, the frame's title or OwnCaption, and SetFrame carries it across. A
 * window and a frame may arrive in either order; whichever comes second puts the window into the
 * host.
 */
#include "DeviceFormBase.h"

#include "DeviceLogging.h"

namespace {

TDeviceFormBase::TPasswordGate PasswordGate = nullptr;

} // namespace

TDeviceFormBase::TDeviceFormBase(QObject* parent)
    : QObject(parent)
    , TDeviceExchange(static_cast<QObject&>(*this))
{
}

TDeviceFormBase::~TDeviceFormBase()
{
    // Its connection forgets it now, while it is still a device; so does its host.
    if (Schedule)
        Schedule->DeviceGone(*this);
    if (Frame)
        Frame->DeviceGone();
}

QString TDeviceFormBase::Caption() const
{
    return Frame ? Frame->Title() : OwnCaption;
}

void TDeviceFormBase::SetCaption(const QString& caption)
{
    if (Frame)
        Frame->SetTitle(caption);
    else
        OwnCaption = caption;
}

void TDeviceFormBase::SetFrame(TDeviceFrame* frame)
{
    if (frame == Frame)
        return;
    // Read before the pointer changes: a device that moves from host A straight to host B brings
    // A's title along, and one left without a host keeps it.
    if (Frame)
        OwnCaption = Frame->Title();
    Frame = frame;
    if (!Frame)
        return;
    Frame->SetTitle(OwnCaption);
    if (OwnedWindow)
        Frame->WindowAttached(*OwnedWindow);
}

void TDeviceFormBase::AddressChanged(bool polling)
{
    if (Frame)
        Frame->AddressChanged();
    ForgetMeterImage();
    if (Frame)
        Frame->PageShownAnew();
    if (polling)
        MeterMayHaveChanged();
}

void TDeviceFormBase::SetPasswordGate(TPasswordGate gate)
{
    PasswordGate = gate;
}

bool TDeviceFormBase::PassPasswordGate(
    bool network, const QString& devicePassword, bool& accepted, const QString& wrongCaption, const QString& wrongText)
{
    // A connection that is not over the network passes unasked, and `accepted` is left as it was.
    if (!network)
        return true;
    return PasswordGate && PasswordGate(DeviceForm(), network, devicePassword, accepted, wrongCaption, wrongText);
}

void TDeviceFormBase::ReadAnswered(const QString& command)
{
    if (Frame)
        Frame->ReadAnswered(command);
}

void TDeviceFormBase::ReadGivenUp(const QString& command)
{
    if (Frame)
        Frame->ReadGivenUp(command);
}

void TDeviceFormBase::PageReadsQueued(const QStringList& reads)
{
    if (Frame)
        Frame->PageReadsQueued(reads);
}

void TDeviceFormBase::AttachDeviceWindow(std::unique_ptr<TDeviceWindowLink> made, TDeviceWindowLink*& window)
{
    if (!made)
        return;
    // A device with a window reads its page: its connection's turns are woken for it again.
    NoteBackgroundWork();
    OwnedWindow = std::move(made);
    window = OwnedWindow.get();
    if (Frame)
        Frame->WindowAttached(*window);
}

void TDeviceFormBase::FreeAttachedWindow(TDeviceWindowLink*& window)
{
    // Moved out first, so OwnedWindow and the link are both null already while the window's
    // destructor runs; the host hears of it only afterwards.
    std::unique_ptr<TDeviceWindowLink> going = std::move(OwnedWindow);
    window = nullptr;
    going.reset();
    if (Frame)
        Frame->WindowFreed();
}

TLoggedForm* LoggedFormOf(TDeviceFormBase* device)
{
    return dynamic_cast<TLoggedForm*>(device);
}
