// Exchanges per second of the network master against the meter simulator on loopback, with the
// smallest intervals, next to the same number of reads done by libmodbus's client against the
// same simulator in the same run.
//
//   modbus_tcp_bench [reads]      (default 200)

#include "MeterSim.h"
#include "SmModbusTcp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <modbus.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kRegisters = 10;
const char* const kCommand = "01,03,00,00,00,0A";

// The simulator runs on a thread of its own so that libmodbus's blocking client can talk to it.
class SimThread : public QThread {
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
        MeterSim sim;
        sim.SetLogLimit(0);
        sim.AddUnit(1);
        for (int i = 0; i < kRegisters; ++i)
            sim.SetHolding(1, i, static_cast<std::uint16_t>(i));
        sim.StartTcp();
        ListenPort = sim.TcpPort();
        Ready.release();
        exec();
    }

private:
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

    SimThread sim;
    sim.StartAndWait();
    if (sim.Port() == 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }

    const Result ours = RunOurs(sim.Port(), reads);
    const Result reference = RunLibmodbus(sim.Port(), reads);

    sim.quit();
    sim.wait();

    std::printf("reads of %d registers over Modbus TCP on 127.0.0.1, %d each\n", kRegisters, reads);
    std::printf("TSmModbusTcp : %8.1f exchanges/s (%d ok, %d failed, %.3f s)\n", ours.PerSecond(), ours.Done,
        ours.Failed, ours.Seconds);
    std::printf("libmodbus    : %8.1f reads/s     (%d ok, %d failed, %.3f s)\n", reference.PerSecond(), reference.Done,
        reference.Failed, reference.Seconds);
    if (reference.PerSecond() > 0)
        std::printf("ratio        : %8.4f (TSmModbusTcp / libmodbus)\n", ours.PerSecond() / reference.PerSecond());
    return ours.Done == reads && reference.Done == reads ? 0 : 1;
}
