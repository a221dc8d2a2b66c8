/*
 * Plays the far end of a TCP link in tests, once as a peer that records and answers, once as a
 * listener that leaves connects hanging. The peer works through Qt signals, so it needs a running
 * event loop. The listener uses plain sockets, whose descriptors it owns until its destructor
 * closes them.
 */
#include "TcpPeerFixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TcpPeer::TcpPeer()
{
    Server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&Server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = Server.nextPendingConnection()) {
            ++ConnectionCount;
            s->setParent(this);
            // The newest connection is the one Send and CloseCurrent act on; older ones are not
            // closed here and are still recorded.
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
        // Tries to write at once instead of waiting for the event loop.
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
        // Non-blocking, so that connect returns although the handshake may not finish.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        Fillers.append(fd);
    }
}

bool StalledListener::AcceptOne()
{
    pollfd p { ListenFd, POLLIN, 0 };
    // A zero time-out just asks; accept4 on this blocking listener would otherwise wait.
    if (::poll(&p, 1, 0) != 1)
        return false;
    const int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    Fillers.append(fd);
    return true;
}

StalledListener::~StalledListener()
{
    for (int fd : Fillers)
        ::close(fd);
    ::close(ListenFd);
}
