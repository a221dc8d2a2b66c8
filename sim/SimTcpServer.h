#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <cstdint>

class MeterSim;
class QTcpServer;
class QTcpSocket;

// Modbus TCP on 127.0.0.1: any number of clients, requests framed by the MBAP header,
// replies echoing the transaction id.
class SimTcpServer : public QObject {
    Q_OBJECT
public:
    explicit SimTcpServer(MeterSim* sim);
    ~SimTcpServer() override;

    bool Start(std::uint16_t port);
    std::uint16_t Port() const;
    int ConnectionsAccepted() const { return Accepted; }
    int ClientsOpen() const { return static_cast<int>(Buffers.size()); }
    QString ErrorText() const { return Error; }
    // The last Start failed because something listens on that port already.
    bool PortInUse() const { return InUse; }

private:
    void Accept();
    void Read(QTcpSocket* socket);
    void Drop(QTcpSocket* socket);

    MeterSim* Sim;
    QTcpServer* Server;
    QHash<QTcpSocket*, QByteArray> Buffers;
    int Accepted = 0;
    QString Error;
    bool InUse = false;
};
