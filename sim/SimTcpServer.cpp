#include "SimTcpServer.h"

#include "MeterSim.h"
#include "SimReply.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

SimTcpServer::SimTcpServer(MeterSim* sim)
    : QObject(sim)
    , Sim(sim)
    , Server(new QTcpServer(this))
{
    connect(Server, &QTcpServer::newConnection, this, &SimTcpServer::Accept);
}

SimTcpServer::~SimTcpServer()
{
    // Sockets go with this object; their disconnect signals must not reach a half-destroyed server.
    for (QTcpSocket* s : Buffers.keys())
        s->disconnect(this);
}

bool SimTcpServer::Start(std::uint16_t port)
{
    if (!Server->listen(QHostAddress::LocalHost, port)) {
        Error = Server->errorString();
        InUse = Server->serverError() == QAbstractSocket::AddressInUseError;
        return false;
    }
    return true;
}

std::uint16_t SimTcpServer::Port() const
{
    return Server->serverPort();
}

void SimTcpServer::Accept()
{
    while (QTcpSocket* s = Server->nextPendingConnection()) {
        ++Accepted;
        s->setParent(this);
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        Buffers.insert(s, QByteArray());
        connect(s, &QTcpSocket::readyRead, this, [this, s] { Read(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] { Drop(s); });
        if (s->bytesAvailable() > 0)
            Read(s);
    }
}

void SimTcpServer::Drop(QTcpSocket* socket)
{
    if (Buffers.remove(socket)) {
        socket->disconnect(this);
        socket->deleteLater();
    }
}

void SimTcpServer::Read(QTcpSocket* socket)
{
    if (!Buffers.contains(socket))
        return;
    Buffers[socket].append(socket->readAll());
    // The buffer is looked up again each round: serving a request runs test code, which may
    // accept or drop clients.
    for (;;) {
        auto it = Buffers.find(socket);
        if (it == Buffers.end() || it->size() < 7)
            return;
        QByteArray& buffer = *it;
        const int length = (static_cast<std::uint8_t>(buffer.at(4)) << 8) | static_cast<std::uint8_t>(buffer.at(5));
        // Unit id plus at least a function code, at most a full Modbus PDU: anything else means the
        // stream is out of step, and a real server drops such a client.
        if (length < 2 || length > 254) {
            Sim->BadFrameCount++;
            Drop(socket);
            socket->abort();
            return;
        }
        if (buffer.size() < 6 + length)
            return;
        const QByteArray frame = buffer.left(6 + length);
        buffer.remove(0, 6 + length);
        const int tid = (static_cast<std::uint8_t>(frame.at(0)) << 8) | static_cast<std::uint8_t>(frame.at(1));
        if (frame.at(2) != 0 || frame.at(3) != 0) { // not Modbus
            Sim->BadFrameCount++;
            continue;
        }
        QPointer<QTcpSocket> guard(socket);
        QVector<SimFault> faults;
        const auto reply = Sim->Serve(frame.mid(6), true, tid, &faults);
        if (!guard || !Buffers.contains(socket))
            return;
        if (!reply)
            continue;
        const SimReplyPlan plan = PlanTcpReply(*reply, tid, faults);
        if (plan.Close) {
            Drop(socket);
            socket->abort();
            return;
        }
        DispatchReply(socket, plan, [socket](const QByteArray& bytes) {
            socket->write(bytes);
            socket->flush();
        });
    }
}
