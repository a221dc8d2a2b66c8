#include "SimRtuPort.h"

#include "MeterSim.h"
#include "SimReply.h"
#include "SmModbusRequest.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Length of a request from its first bytes, CRC included: 0 when more bytes are needed to tell,
// -1 when the function code gives no length (then a silence ends the frame).
int RequestLength(const QByteArray& b)
{
    if (b.size() < 2)
        return 0;
    switch (static_cast<std::uint8_t>(b.at(1))) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
        return 8;
    case 0x0F:
    case 0x10:
    case 0x6A:
    case 0xB0:
        return b.size() < 7 ? 0 : 9 + static_cast<std::uint8_t>(b.at(6));
    default:
        return -1;
    }
}

bool CrcOk(const QByteArray& frame)
{
    return frame.size() >= 4 && WithModbusCrc(frame.left(frame.size() - 2)) == frame;
}

} // namespace

SimRtuPort::SimRtuPort(MeterSim* sim)
    : QObject(sim)
    , Sim(sim)
    , Silence(new QTimer(this))
{
    Silence->setSingleShot(true);
    Silence->setInterval(SilenceMs);
    connect(Silence, &QTimer::timeout, this, &SimRtuPort::SilenceElapsed);
}

SimRtuPort::~SimRtuPort()
{
    Close();
}

bool SimRtuPort::Open()
{
    if (::openpty(&MasterFd, &SlaveFd, nullptr, nullptr, nullptr) != 0) {
        Error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    char name[256] = {};
    if (::ttyname_r(SlaveFd, name, sizeof name) != 0) {
        Error = QString::fromLocal8Bit(std::strerror(errno));
        Close();
        return false;
    }
    SlavePath = QString::fromLocal8Bit(name);
    // Raw bytes both ways: no echo, no line editing, no CR/LF translation.
    termios tio {};
    ::tcgetattr(SlaveFd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(SlaveFd, TCSANOW, &tio);
    ::fcntl(MasterFd, F_SETFL, ::fcntl(MasterFd, F_GETFL) | O_NONBLOCK);
    ::fcntl(MasterFd, F_SETFD, FD_CLOEXEC);
    ::fcntl(SlaveFd, F_SETFD, FD_CLOEXEC);

    ReadNotifier = std::make_unique<QSocketNotifier>(MasterFd, QSocketNotifier::Read);
    connect(ReadNotifier.get(), &QSocketNotifier::activated, this, &SimRtuPort::ReadMaster);
    WriteNotifier = std::make_unique<QSocketNotifier>(MasterFd, QSocketNotifier::Write);
    WriteNotifier->setEnabled(false);
    connect(WriteNotifier.get(), &QSocketNotifier::activated, this, &SimRtuPort::FlushOutput);
    return true;
}

void SimRtuPort::Close()
{
    ReadNotifier.reset(); // notifiers must go before their descriptor is closed
    WriteNotifier.reset();
    if (MasterFd >= 0)
        ::close(MasterFd);
    if (SlaveFd >= 0)
        ::close(SlaveFd);
    MasterFd = SlaveFd = -1;
}

void SimRtuPort::ReadMaster()
{
    char chunk[512];
    for (;;) {
        const ssize_t n = ::read(MasterFd, chunk, sizeof chunk);
        if (n > 0) {
            Input.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // EAGAIN: all read; EIO cannot happen while the slave side is held open
    }
    // No request is this long: a line that never falls silent is noise, not a frame to wait for.
    if (Input.size() > 1024) {
        Input.clear();
        Sim->BadFrameCount++;
    }
    if (!Input.isEmpty())
        Silence->start();
    ParseFrames();
}

void SimRtuPort::ParseFrames()
{
    for (;;) {
        const int length = RequestLength(Input);
        if (length <= 0 || Input.size() < length)
            return; // wait for more bytes or for the silence
        const QByteArray frame = Input.left(length);
        if (!CrcOk(frame))
            return; // damaged: the silence discards it
        Input.remove(0, length);
        Serve(frame.left(length - 2));
        if (Input.isEmpty())
            Silence->stop();
    }
}

void SimRtuPort::SilenceElapsed()
{
    if (Input.isEmpty())
        return;
    const QByteArray frame = Input;
    Input.clear();
    // A code of unknown length ends here; a known one that is still here was short or damaged.
    if (RequestLength(frame) < 0 && CrcOk(frame))
        Serve(frame.left(frame.size() - 2));
    else
        Sim->BadFrameCount++;
}

void SimRtuPort::Serve(const QByteArray& frame)
{
    QVector<SimFault> faults;
    const auto reply = Sim->Serve(frame, false, -1, &faults);
    if (!reply)
        return;
    DispatchReply(this, PlanRtuReply(*reply, faults), [this](const QByteArray& bytes) { Write(bytes); });
}

void SimRtuPort::Write(const QByteArray& bytes)
{
    Output.append(bytes);
    FlushOutput();
}

void SimRtuPort::FlushOutput()
{
    while (!Output.isEmpty() && MasterFd >= 0) {
        const ssize_t n = ::write(MasterFd, Output.constData(), Output.size());
        if (n > 0) {
            Output.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        break; // the line is full: go on when it drains
    }
    if (WriteNotifier)
        WriteNotifier->setEnabled(!Output.isEmpty());
}
