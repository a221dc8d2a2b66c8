#include "SmSerialPort.h"

#include "PortHolder.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

TSmSerialPort::TSmSerialPort(QObject* parent)
    : QObject(parent)
    , Port(new QSerialPort(this))
{
    connect(Port, &QSerialPort::readyRead, this, [this] { ReadAvailable(); });
    connect(Port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError error) { PortError(error); });
}

TSmSerialPort::~TSmSerialPort() = default;

QString TSmSerialPort::DevicePath(int portNum, const TPortPathMap& paths)
{
    const auto it = paths.constFind(portNum);
    if (it != paths.constEnd() && !it.value().trimmed().isEmpty())
        return it.value().trimmed();
    return QStringLiteral("/dev/ttyS%1").arg(portNum - 1);
}

QString TSmSerialPort::OpenFailure(const QString& Path)
{
    // QSerialPort says "Permission denied" also for a port that another connection holds, so the
    // reason is told from the device itself.
    if (!QFileInfo::exists(Path))
        return Path + QStringLiteral(": no such device");
    if (::access(QFile::encodeName(Path).constData(), R_OK | W_OK) != 0)
        return Path + QStringLiteral(": permission denied");
    if (const auto holder = FindPortHolder(Path))
        return HeldBy(Path, *holder);
    return Path + QStringLiteral(": in use by another connection or program");
}

QString TSmSerialPort::HeldBy(const QString& Path, const TPortHolder& Holder)
{
    return Path + QStringLiteral(": in use by %1 (pid %2)").arg(Holder.Name).arg(Holder.Pid);
}

bool TSmSerialPort::StartComm()
{
    LastError.clear();
    if (Port->isOpen())
        return true;
    if (PortName.isEmpty()) {
        LastError = QStringLiteral("no port name");
        return false;
    }
    Pending.clear();
    HangupPending = false;
    Port->setPortName(PortName);
    // QSerialPort opens exclusively (a lock file and TIOCEXCL), so a port another exclusive user holds
    // fails here.
    if (!Port->open(QIODevice::ReadWrite)) {
        LastError = OpenFailure(PortName);
        return false;
    }
    // A program that took neither opened it all the same; it shows only among the open files. Looked for
    // once the port is ours exclusively, so nobody can open it between the look and the use.
    if (const auto holder = FindPortHolder(PortName)) {
        LastError = HeldBy(PortName, *holder);
        Port->close();
        return false;
    }
    if (!ApplySettings()) {
        LastError = Port->errorString();
        Port->close();
        return false;
    }
    Port->clearError();
    return true;
}

void TSmSerialPort::StopComm()
{
    if (Port->isOpen())
        Port->close();
    Pending.clear();
    HangupPending = false;
}

// An unplugged adapter (a hang-up) makes every read fail at once, over and over: left open, the port
// would keep the main thread busy reporting it. A resource error, or a read error on a line that has
// hung up, closes the port once.
void TSmSerialPort::PortError(int error)
{
    if (HangupPending || !Port->isOpen())
        return;
    if (error != QSerialPort::ResourceError && !(error == QSerialPort::ReadError && HungUp()))
        return;
    HangupPending = true;
    LastError = Port->errorString();
    // Closed from the event loop rather than from inside the port's own notification.
    QMetaObject::invokeMethod(
        this, [this] { Hangup(); }, Qt::QueuedConnection);
}

bool TSmSerialPort::HungUp() const
{
    pollfd p { static_cast<int>(Port->handle()), POLLIN, 0 };
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void TSmSerialPort::Hangup()
{
    // Closed, or closed and opened again, meanwhile.
    if (!HangupPending)
        return;
    const QString error = LastError;
    StopComm();
    LastError = error;
    if (auto handler = OnRequestHangup)
        handler();
}

bool TSmSerialPort::IsOpen() const
{
    return Port->isOpen();
}

bool TSmSerialPort::WriteCommData(const QByteArray& data)
{
    if (data.isEmpty() || !Port->isOpen())
        return false;
    // With nothing of ours still queued, the bytes go to the driver now: queued, they would wait for
    // the next turn of the event loop, and the frame's timing runs from the send.
    qsizetype taken = 0;
    if (Port->bytesToWrite() == 0) {
        const ssize_t n = ::write(static_cast<int>(Port->handle()), data.constData(), static_cast<size_t>(data.size()));
        if (n > 0)
            taken = n;
        if (taken == data.size())
            return true;
    }
    // What the driver did not take, or could not (its buffer full, or an error the port then reports),
    // goes through the port's own queue behind it.
    return Port->write(data.constData() + taken, data.size() - taken) == data.size() - taken;
}

namespace {

QSerialPort::Parity QtParity(TParity p)
{
    switch (p) {
    case TParity::Odd:
        return QSerialPort::OddParity;
    case TParity::Even:
        return QSerialPort::EvenParity;
    case TParity::Mark:
        return QSerialPort::MarkParity;
    case TParity::Space:
        return QSerialPort::SpaceParity;
    case TParity::None:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits QtStopBits(TStopBits s)
{
    switch (s) {
    case TStopBits::_1_5:
        return QSerialPort::OneAndHalfStop;
    case TStopBits::_2:
        return QSerialPort::TwoStop;
    case TStopBits::_1:
        break;
    }
    return QSerialPort::OneStop;
}

} // namespace

bool TSmSerialPort::ApplySettings()
{
    if (!Port->isOpen())
        return true;
    return Port->setBaudRate(BaudRate) && Port->setDataBits(static_cast<QSerialPort::DataBits>(ByteSize))
        && Port->setParity(QtParity(Parity)) && Port->setStopBits(QtStopBits(StopBits))
        && Port->setFlowControl(RtsCtsFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl)
        && ApplyParityCheck();
}

// QSerialPort passes bytes with parity errors on unchecked. With checking on, the line
// discipline marks them (0xFF 0x00 byte; a real 0xFF arrives doubled), and Unmark reports them.
bool TSmSerialPort::ApplyParityCheck()
{
    if (!Port->isOpen())
        return true;
    termios tio {};
    if (::tcgetattr(Port->handle(), &tio) != 0)
        return false;
    const bool check = ParityCheck && Parity != TParity::None;
    if (check) {
        tio.c_iflag |= INPCK | PARMRK;
        tio.c_iflag &= ~(IGNPAR | ISTRIP);
    } else {
        tio.c_iflag &= ~(INPCK | PARMRK);
    }
    return ::tcsetattr(Port->handle(), TCSANOW, &tio) == 0;
}

void TSmSerialPort::SetBaudRate(int baud)
{
    BaudRate = baud;
    ApplySettings();
}

void TSmSerialPort::SetByteSize(int bits)
{
    ByteSize = (bits >= 5 && bits <= 8) ? bits : 8;
    ApplySettings();
}

void TSmSerialPort::SetParity(TParity value)
{
    Parity = value;
    ApplySettings();
}

void TSmSerialPort::SetParityCheck(bool on)
{
    ParityCheck = on;
    ApplyParityCheck();
}

void TSmSerialPort::SetStopBits(TStopBits value)
{
    StopBits = value;
    ApplySettings();
}

void TSmSerialPort::SetRtsCtsFlow(bool on)
{
    RtsCtsFlow = on;
    ApplySettings();
}

QByteArray TSmSerialPort::Unmark(QByteArray& pending, const QByteArray& raw, unsigned& errorMask)
{
    const QByteArray data = pending + raw;
    pending.clear();
    QByteArray out;
    out.reserve(data.size());
    const auto size = data.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = data.at(i);
        if (static_cast<std::uint8_t>(c) != 0xFF) {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 >= size) {
            pending = data.mid(i);
            break;
        }
        const auto next = static_cast<std::uint8_t>(data.at(i + 1));
        if (next == 0xFF) {
            out.append(c);
            i += 2;
        } else if (next == 0x00) {
            if (i + 2 >= size) {
                pending = data.mid(i);
                break;
            }
            errorMask |= CE_RXPARITY;
            out.append(data.at(i + 2));
            i += 3;
        } else {
            out.append(c);
            ++i;
        }
    }
    return out;
}

void TSmSerialPort::ReadAvailable()
{
    QByteArray data = Port->readAll();
    if (data.isEmpty())
        return;
    unsigned errorMask = 0;
    if (ParityCheck && Parity != TParity::None)
        data = Unmark(Pending, data, errorMask);
    if (errorMask != 0) {
        if (auto handler = OnReceiveError)
            handler(errorMask);
    }
    if (!data.isEmpty()) {
        if (auto handler = OnReceiveData)
            handler(data);
    }
}
