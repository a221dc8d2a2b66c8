/*
 * Plays the device end of a serial line on a pseudo-terminal, so that a test can receive requests
 * and send replies. The port is reached through a link whose name stays the same when the line is
 * hung up and opened again. Incoming bytes gather in a buffer until they form a frame with a valid
 * CRC, which is recorded and passed to the request handler. Reading and delayed sending depend on
 * a running event loop.
 */
#include "PtyPeerFixture.h"

#include "SmModbusRequest.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

TPtyPeer::TPtyPeer()
{
    if (!OpenLine())
        return;
    // The serial layer locks a port by its file name: the name must not clash with other tests.
    LinkPath = LinkDir.filePath(QStringLiteral("ttyLR%1-%2").arg(::getpid()).arg(SlavePath.section('/', -1)));
    QFile::link(SlavePath, LinkPath);
}

TPtyPeer::~TPtyPeer()
{
    HangUp();
}

bool TPtyPeer::OpenLine()
{
    char name[256] = {};
    termios tio {};
    // Raw mode passes bytes through unchanged, without echo or line-end conversion that would
    // corrupt binary frames.
    cfmakeraw(&tio);
    if (::openpty(&MasterFd, &SlaveFd, name, &tio, nullptr) != 0) {
        MasterFd = SlaveFd = -1;
        return false;
    }
    ::fcntl(MasterFd, F_SETFL, ::fcntl(MasterFd, F_GETFL) | O_NONBLOCK);
    SlavePath = QString::fromLocal8Bit(name);
    Buffer.clear();
    Notifier = new QSocketNotifier(MasterFd, QSocketNotifier::Read, this);
    connect(Notifier, &QSocketNotifier::activated, this, [this] { ReadAvailable(); });
    return true;
}

void TPtyPeer::HangUp()
{
    if (Notifier) {
        Notifier->setEnabled(false);
        Notifier->deleteLater();
        Notifier = nullptr;
    }
    if (MasterFd >= 0)
        ::close(MasterFd);
    if (SlaveFd >= 0)
        ::close(SlaveFd);
    MasterFd = SlaveFd = -1;
    if (!LinkPath.isEmpty())
        QFile::remove(LinkPath);
}

bool TPtyPeer::ComeBack()
{
    if (IsOpen() || !OpenLine())
        return false;
    // The new terminal may have another path; the old link name is pointed at it.
    return QFile::link(SlavePath, LinkPath);
}

void TPtyPeer::Send(const QByteArray& bytes)
{
    if (MasterFd >= 0 && !bytes.isEmpty()) {
        const auto written = ::write(MasterFd, bytes.constData(), static_cast<size_t>(bytes.size()));
        (void)written;
    }
}

void TPtyPeer::SendAfter(int ms, const QByteArray& bytes)
{
    QTimer::singleShot(ms, Qt::PreciseTimer, this, [this, bytes] { Send(bytes); });
}

void TPtyPeer::ReadAvailable()
{
    char chunk[512];
    for (;;) {
        // The descriptor is non-blocking, so read fails once everything is drained and the loop
        // ends.
        const auto n = ::read(MasterFd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        Buffer.append(chunk, static_cast<qsizetype>(n));
    }
    // The master writes a frame at once; a frame is complete when its CRC checks.
    if (Buffer.size() >= 3 && WithModbusCrc(Buffer.left(Buffer.size() - 2)) == Buffer) {
        const QByteArray frame = Buffer;
        Buffer.clear();
        Requests.append(frame);
        // The handler is copied first, so it may replace OnRequest while it runs.
        if (auto handler = OnRequest)
            handler(frame);
    }
}
