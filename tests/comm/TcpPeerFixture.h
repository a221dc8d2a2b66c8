#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// A small TCP peer on 127.0.0.1 for the link's tests: it records what each connection sends
// and answers through a handler that the test sets.
class TcpPeer : public QObject {
public:
    TcpPeer();
    quint16 Port() const { return Server.serverPort(); }
    int Connections() const { return ConnectionCount; }
    QByteArray Received() const { return ReceivedBytes; }
    QTcpSocket* Current() const { return Socket; }
    void Send(const QByteArray& bytes);
    void CloseCurrent();

    // Called with each chunk received; default: nothing.
    std::function<void(const QByteArray&)> OnData;

private:
    QTcpServer Server;
    QPointer<QTcpSocket> Socket;
    QByteArray ReceivedBytes;
    int ConnectionCount = 0;
};

// A port on 127.0.0.1 with nothing listening: bound once, then released.
quint16 UnusedLoopbackPort();

// A listener on 127.0.0.1 whose accept queue is full, so that a further connect hangs
// (its SYN is dropped) until the client gives up.
class StalledListener {
public:
    // With no fillers the first connect is taken into the queue and every later one hangs.
    explicit StalledListener(int fillers = 4);
    ~StalledListener();
    StalledListener(const StalledListener&) = delete;
    StalledListener& operator=(const StalledListener&) = delete;
    quint16 Port() const { return ListenPort; }
    // Takes one connection out of the queue (and keeps it open), which makes room for one more;
    // false when none was waiting.
    bool AcceptOne();

private:
    int ListenFd = -1;
    QList<int> Fillers;
    quint16 ListenPort = 0;
};
