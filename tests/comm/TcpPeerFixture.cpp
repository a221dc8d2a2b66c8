#include "TcpPeerFixture.h"

#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TcpPeer::TcpPeer()
{
    Server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&Server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = Server.nextPendingConnection()) {
            ++ConnectionCount;
            s->setParent(this);
            Socket = s;
            QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] {
                const QByteArray chunk = s->readAll();
                ReceivedBytes += chunk;
                if (OnData)
                    OnData(chunk);
            });
        }
    });
}

void TcpPeer::Send(const QByteArray& bytes)
{
    if (Socket) {
        Socket->write(bytes);
        Socket->flush();
    }
}

void TcpPeer::CloseCurrent()
{
    if (Socket)
        Socket->abort();
}

quint16 UnusedLoopbackPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

StalledListener::StalledListener(int fillers)
{
    ListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(ListenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(ListenFd, 0);
    socklen_t len = sizeof a;
    ::getsockname(ListenFd, reinterpret_cast<sockaddr*>(&a), &len);
    ListenPort = ntohs(a.sin_port);
    // Connections that are never accepted fill the queue.
    for (int i = 0; i < fillers; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        Fillers.append(fd);
    }
}

StalledListener::~StalledListener()
{
    for (int fd : Fillers)
        ::close(fd);
    ::close(ListenFd);
}

ModbusPeer::ModbusPeer()
{
    OnData = [this](const QByteArray& chunk) {
        Pending += chunk;
        while (Pending.size() >= 6) {
            const int length = (static_cast<std::uint8_t>(Pending.at(4)) << 8) | static_cast<std::uint8_t>(Pending.at(5));
            if (Pending.size() < 6 + length)
                return;
            const QByteArray request = Pending.left(6 + length);
            Pending.remove(0, 6 + length);
            Serve(request);
        }
    };
}

void ModbusPeer::Serve(const QByteArray& request)
{
    Requests.append(request);
    const TFault fault = Faults.isEmpty() ? None : Faults.takeFirst();
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(request.at(i)); };
    const int function = request.size() > 7 ? byte(7) : 0;
    QByteArray pdu;
    if (fault == Exception) {
        pdu.append(static_cast<char>(function | 0x80));
        pdu.append('\x02');
    } else if (function == 0x03 && request.size() >= 12) {
        const int start = (byte(8) << 8) | byte(9);
        const int count = (byte(10) << 8) | byte(11);
        pdu.append('\x03');
        pdu.append(static_cast<char>(2 * count));
        for (int i = 0; i < count; ++i) {
            const int value = (start + i + 0x100) & 0xFFFF;
            pdu.append(static_cast<char>(value >> 8));
            pdu.append(static_cast<char>(value & 0xFF));
        }
    } else {
        // Writes are acknowledged in the layout of function 16: the address and quantity echoed.
        pdu = request.mid(7, 5);
    }
    QByteArray reply = request.left(4);
    const int length = static_cast<int>(pdu.size()) + 1 + (fault == WrongLength ? 1 : 0);
    reply.append(static_cast<char>(length >> 8));
    reply.append(static_cast<char>(length & 0xFF));
    reply.append(request.at(6));
    reply.append(pdu);
    if (fault == StaleId)
        reply[1] = static_cast<char>(reply.at(1) + 1);
    switch (fault) {
    case NoReply:
        return;
    case CloseSocket:
        CloseCurrent();
        return;
    case Split:
        Send(reply.left(5));
        QTimer::singleShot(SplitPauseMs, this, [this, rest = reply.mid(5)] { Send(rest); });
        return;
    default:
        Send(reply);
    }
}
