/*
 * Accepts clients on a free loopback port and opens one upstream connection for each. Request
 * bytes are copied straight through, while the reply stream is cut into whole frames that pass
 * through Reply, if it is set. When one side disconnects, the other is closed too. It all runs in
 * socket signal handlers, so the thread must run an event loop.
 */
#include "TcpReplyRelay.h"

#include <QHostAddress>

TcpReplyRelay::TcpReplyRelay(std::uint16_t upstreamPort)
    : UpstreamPort(upstreamPort)
{
    connect(&Server, &QTcpServer::newConnection, this, &TcpReplyRelay::Accept);
    Server.listen(QHostAddress::LocalHost, 0);
}

TcpReplyRelay::~TcpReplyRelay()
{
    // The sockets go first, while the state their handlers use is still there.
    for (const auto& pair : Pairs)
        for (QTcpSocket* socket : { pair->Client.data(), pair->Upstream.data() })
            if (socket) {
                socket->disconnect(this);
                delete socket;
            }
}

void TcpReplyRelay::Accept()
{
    while (QTcpSocket* client = Server.nextPendingConnection()) {
        // The handlers below capture the bare pointer; a Pair has its own heap block, so it stays
        // put when the vector grows.
        Pairs.push_back(std::make_unique<Pair>());
        Pair* pair = Pairs.back().get();
        pair->Client = client;
        client->setParent(this);
        pair->Upstream = new QTcpSocket(this);
        pair->Upstream->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        pair->Upstream->connectToHost(QHostAddress::LocalHost, UpstreamPort);
        connect(client, &QTcpSocket::readyRead, this, [pair] {
            // Buffered by the socket until the upstream connection is made.
            if (pair->Upstream)
                pair->Upstream->write(pair->Client->readAll());
        });
        connect(client, &QTcpSocket::disconnected, this, [pair] {
            if (pair->Upstream)
                pair->Upstream->disconnectFromHost();
        });
        connect(pair->Upstream, &QTcpSocket::readyRead, this, [this, pair] { Forward(*pair); });
        connect(pair->Upstream, &QTcpSocket::disconnected, this, [pair] {
            if (pair->Client)
                pair->Client->disconnectFromHost();
        });
    }
}

void TcpReplyRelay::Forward(Pair& pair)
{
    pair.Pending += pair.Upstream->readAll();
    while (pair.Pending.size() >= 6) {
        // Bytes 4 and 5 count what follows the first six: 0 and 6 there mean a frame of 12 bytes,
        // and with 11 buffered the rest is awaited.
        const int length
            = (static_cast<std::uint8_t>(pair.Pending.at(4)) << 8) | static_cast<std::uint8_t>(pair.Pending.at(5));
        if (pair.Pending.size() < 6 + length)
            return;
        const QByteArray frame = pair.Pending.left(6 + length);
        pair.Pending.remove(0, 6 + length);
        const QByteArray out = Reply ? Reply(frame, Relayed) : frame;
        // Raised after the call, so Reply sees 0 first; a doubled frame counts once.
        ++Relayed;
        if (pair.Client)
            pair.Client->write(out);
    }
}
