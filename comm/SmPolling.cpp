/*
 * Runs the base class's timed query loop over a serial port. Received bytes pass from the port's
 * handler into the current exchange. A hang-up sets PortLost, and the check before the next query
 * then reopens the port, while a deliberate Close clears that mark.
 */
#include "SmPolling.h"

#include <QPointer>

TSmPolling::TSmPolling(QObject* parent)
    : TSmPollingCore(parent)
    , Comm(new TSmSerialPort(this))
{
    Comm->SetPortName(TSmSerialPort::DevicePath(PortNum, PortPaths));
    Comm->OnReceiveData = [this](const QByteArray& data) { CommReceiveData(data); };
    Comm->OnReceiveError = [this](unsigned mask) { CommReceiveError(mask); };
    Comm->OnRequestHangup = [this] { CommRequestHangup(); };
}

TSmPolling::~TSmPolling()
{
    // The port's handlers point back here; nothing may arrive while the members go away.
    Comm->OnReceiveData = nullptr;
    Comm->OnReceiveError = nullptr;
    Comm->OnRequestHangup = nullptr;
    Comm->StopComm();
}

bool TSmPolling::Open()
{
    if (!PortOpen) {
        ResetExchange();
        Comm->SetPortName(TSmSerialPort::DevicePath(PortNum, PortPaths));
        PortOpen = Comm->StartComm();
        // A failed open keeps an earlier loss marked, so querying can still retry; it never marks
        // one itself.
        PortLost = PortLost && !PortOpen;
    }
    return PortOpen;
}

void TSmPolling::Close()
{
    // Cleared even when the port is already down, or a later query would reopen it.
    PortLost = false;
    AbortQuerying();
    if (PortOpen) {
        Comm->StopComm();
        PortOpen = false;
    }
}

void TSmPolling::SetPortNum(std::uint16_t value)
{
    if (value != PortNum)
        Close();
    PortNum = value;
}

std::uint16_t TSmPolling::GetDataBits() const
{
    const int bits = Comm->GetByteSize();
    // Sizes outside 5 to 8 read as 0.
    return (bits >= 5 && bits <= 8) ? static_cast<std::uint16_t>(bits) : 0;
}

void TSmPolling::SetParity(TParity value)
{
    Comm->SetParity(value);
}

void TSmPolling::CommReceiveError(unsigned) { }

void TSmPolling::CommRequestHangup()
{
    // A hang-up after Close must not mark the port lost.
    if (!PortOpen)
        return;
    PortOpen = false;
    PortLost = true;
    // The next turn opens the port again: turns not woken for end here.
    BringToNow();
    TransportLost();
}

bool TSmPolling::BeforeQuery()
{
    if (PortLost && !PortOpen) {
        Comm->SetPortName(TSmSerialPort::DevicePath(PortNum, PortPaths));
        PortOpen = Comm->StartComm();
        PortLost = !PortOpen;
        if (PortOpen) {
            QPointer<TSmPolling> self(this);
            // The handler may delete this object; returning false then stops StartQuery before it
            // touches a member.
            if (auto restored = OnLinkRestored)
                restored();
            if (!self)
                return false;
        }
    }
    // Also true when reopening failed: the send is refused, and the next turn tries again.
    return true;
}
