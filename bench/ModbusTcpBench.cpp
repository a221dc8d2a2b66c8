// Exchanges per second of the network master against a Modbus TCP slave on loopback, with the
// smallest intervals, next to the same number of reads done by libmodbus's client against the
// same slave in the same run.
//
//   modbus_tcp_bench [reads]      (default 200)

#include "SmModbusTcp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <modbus.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRegisters = 10;
const char* const kCommand = "01,03,00,00,00,0A";

// The slave runs on a thread of its own so that libmodbus's blocking client can talk to it.
// Unit 1 answers function 03 with register n = n; nothing else is served.
class SlaveThread : public QThread {
public:
    quint16 Port() const { return ListenPort; }
    void StartAndWait()
    {
        start();
        Ready.acquire();
    }

protected:
    void run() override
    {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        ListenPort = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                socket->setParent(&server);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { Serve(socket); });
            }
        });
        Ready.release();
        exec();
    }

private:
    static void Serve(QTcpSocket* socket)
    {
        auto& pending = Pending[socket];
        pending += socket->readAll();
        while (pending.size() >= 12) {
            const auto byte = [&](int i) { return static_cast<std::uint8_t>(pending.at(i)); };
            const int length = (byte(4) << 8) | byte(5);
            if (pending.size() < 6 + length)
                return;
            const int start = (byte(8) << 8) | byte(9);
            const int count = std::min((byte(10) << 8) | byte(11), 125);
            QByteArray reply = pending.left(4);
            const int replyLength = 3 + 2 * count;
            reply.append(static_cast<char>(replyLength >> 8));
            reply.append(static_cast<char>(replyLength & 0xFF));
            reply.append(pending.mid(6, 2));
            reply.append(static_cast<char>(2 * count));
            for (int i = 0; i < count; ++i) {
                reply.append(static_cast<char>(((start + i) >> 8) & 0xFF));
                reply.append(static_cast<char>((start + i) & 0xFF));
            }
            socket->write(reply);
            pending.remove(0, 6 + length);
        }
    }

    static inline QHash<QTcpSocket*, QByteArray> Pending;
    QSemaphore Ready;
    quint16 ListenPort = 0;
};

struct Result {
    int Done = 0;
    int Failed = 0;
    double Seconds = 0;
    double PerSecond() const { return Seconds > 0 ? Done / Seconds : 0; }
};

Result RunOurs(quint16 port, int reads)
{
    TSmModbusTcp master;
    master.SetHost(QStringLiteral("127.0.0.1"));
    master.SetPort(port);
    master.QueryInterval = 0;
    master.FrameInterval = 0;
    master.QueryTimeout = 1000;
    Result result;
    QEventLoop loop;
    QElapsedTimer elapsed;
    master.OnQueryData = [](QObject*, QString& text) { text = QString::fromLatin1(kCommand); };
    master.OnF03Response = [&](QObject*, std::uint8_t, std::uint16_t, const QVector<std::uint16_t>& values) {
        if (values.size() == kRegisters)
            ++result.Done;
        else
            ++result.Failed;
    };
    master.OnResponseError = [&](QObject*) { ++result.Failed; };
    master.OnAfterResponse = [&](QObject*) {
        if (result.Done + result.Failed == reads)
            master.StopQuerying();
    };
    master.OnQueryFinish = [&](QObject*) { loop.quit(); };
    if (!master.Open()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(master.OpenError));
        return result;
    }
    elapsed.start();
    master.StartQuerying(true);
    loop.exec();
    result.Seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    master.Close();
    return result;
}

Result RunLibmodbus(quint16 port, int reads)
{
    Result result;
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    if (!ctx || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "libmodbus cannot connect\n");
        if (ctx)
            modbus_free(ctx);
        return result;
    }
    modbus_set_slave(ctx, 1);
    std::uint16_t values[kRegisters];
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < reads; ++i) {
        if (modbus_read_registers(ctx, 0, kRegisters, values) == kRegisters)
            ++result.Done;
        else
            ++result.Failed;
    }
    result.Seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
    modbus_close(ctx);
    modbus_free(ctx);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;

    SlaveThread slave;
    slave.StartAndWait();

    const Result ours = RunOurs(slave.Port(), reads);
    const Result reference = RunLibmodbus(slave.Port(), reads);

    slave.quit();
    slave.wait();

    std::printf("reads of %d registers over Modbus TCP on 127.0.0.1, %d each\n", kRegisters, reads);
    std::printf("TSmModbusTcp : %8.1f exchanges/s (%d ok, %d failed, %.3f s)\n", ours.PerSecond(), ours.Done,
        ours.Failed, ours.Seconds);
    std::printf("libmodbus    : %8.1f reads/s     (%d ok, %d failed, %.3f s)\n", reference.PerSecond(), reference.Done,
        reference.Failed, reference.Seconds);
    if (reference.PerSecond() > 0)
        std::printf("ratio        : %8.4f (TSmModbusTcp / libmodbus)\n", ours.PerSecond() / reference.PerSecond());
    return ours.Done == reads && reference.Done == reads ? 0 : 1;
}
