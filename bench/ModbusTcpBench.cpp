// The network master against the meter simulator on loopback, next to libmodbus's client doing
// the same reads against the same simulator in the same run:
//   - flat out (query and frame intervals 0): exchanges per second;
//   - at the usual 200 ms query interval, both running at the same time: exchanges per second, and
//     the time from one request to the next (p50), which the exchange's own timing puts at the
//     interval plus the 1 ms wait at its end.
// Each with the link's latency, from the moment the request is built, before it is handed to the
// link, to the whole reply handed back to the master (libmodbus: one modbus_read_registers call),
// as p50 and p99. Flat out runs in rounds, the three clients in turn in each, and each round is set
// against its ceiling, the master's 1 ms wait after a complete reply plus the link's round trip
// (libmodbus's p50 in that round), and against libmodbus waiting the same 1 ms after each reply; the
// median of the rounds decides.
//
//   modbus_tcp_bench [flat-out reads] [paced reads] [interval ms] [flat-out rounds]   (default 2000 200 200 5)

#include "MasterReads.h"
#include "MeterSim.h"
#include "SmModbusTcp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

#include <modbus.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kRegisters = 10;
constexpr int kReplyBytes = 7 + 2 + 2 * kRegisters; // MBAP header, function and count, registers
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
    std::vector<double> LatencyMs;
    std::vector<double> SendToSendMs;
    double PerSecond() const { return Seconds > 0 ? Done / Seconds : 0; }
    // Adds another run's exchanges, time and latencies.
    void Pool(const Result& other)
    {
        Done += other.Done;
        Failed += other.Failed;
        Seconds += other.Seconds;
        LatencyMs.insert(LatencyMs.end(), other.LatencyMs.begin(), other.LatencyMs.end());
    }
    double Percentile(double p) const { return PercentileOf(LatencyMs, p); }
    static double PercentileOf(const std::vector<double>& values, double p)
    {
        if (values.empty())
            return 0;
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
        return sorted[std::min(at, sorted.size() - 1)];
    }
};

Result RunOurs(quint16 port, int reads, int intervalMs)
{
    TSmModbusTcp master;
    master.SetHost(QStringLiteral("127.0.0.1"));
    master.SetPort(port);
    master.QueryInterval = intervalMs;
    master.FrameInterval = 0;
    master.QueryTimeout = intervalMs + 1000;
    Result result;
    QElapsedTimer elapsed;
    qint64 sentAt = 0;
    int replyBytes = -1; // -1: no reply awaited
    // The link's latency is that of a reply shown as it comes (the device on show): a reply nothing
    // looks at before the end of the interval is held until then.
    master.OnArrivalWatched = [](QObject*) { return true; };
    master.OnRecvData = [&](QObject*, const QByteArray& chunk) {
        if (replyBytes < 0)
            return;
        replyBytes += static_cast<int>(chunk.size());
        if (replyBytes >= kReplyBytes) {
            result.LatencyMs.push_back(static_cast<double>(elapsed.nsecsElapsed() - sentAt) / 1e6);
            replyBytes = -1;
        }
    };
    if (!master.Open()) {
        std::fprintf(stderr, "cannot connect: %s\n", qPrintable(master.OpenError));
        return result;
    }
    // Stamped as the request is built, before the frame goes to the link's writer: stamped after,
    // the hand-over would fall outside the latency.
    const MasterReads run
        = RunMasterReads(master, QString::fromLatin1(kCommand), kRegisters, reads, elapsed, [&](qint64 now) {
              sentAt = now;
              replyBytes = 0;
          });
    result.Done = run.Done;
    result.Failed = run.Failed;
    result.Seconds = run.Seconds;
    result.SendToSendMs = run.SendToSendMs;
    master.Close();
    return result;
}

Result RunLibmodbus(quint16 port, int reads, int intervalMs, int waitAfterReplyMs = 0)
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
    const MasterReads run = waitAfterReplyMs > 0
        ? RunLibmodbusReadsWithoutSlack(ctx, kRegisters, reads, waitAfterReplyMs)
        : RunLibmodbusReads(ctx, kRegisters, reads, intervalMs);
    result.Done = run.Done;
    result.Failed = run.Failed;
    result.Seconds = run.Seconds;
    result.SendToSendMs = run.SendToSendMs;
    result.LatencyMs = run.LatencyMs;
    return result;
}

void Report(const char* what, const Result& ours, const Result& reference, bool latency)
{
    std::printf("%s\n", what);
    std::printf("  TSmModbusTcp : %8.1f exchanges/s (%d ok, %d failed, %.3f s)\n", ours.PerSecond(), ours.Done,
        ours.Failed, ours.Seconds);
    std::printf("  libmodbus    : %8.1f reads/s     (%d ok, %d failed, %.3f s)\n", reference.PerSecond(),
        reference.Done, reference.Failed, reference.Seconds);
    if (reference.PerSecond() > 0)
        std::printf("  ratio        : %8.4f (TSmModbusTcp / libmodbus)\n", ours.PerSecond() / reference.PerSecond());
    if (!latency)
        return;
    for (const double p : { 0.5, 0.99 }) {
        const double a = ours.Percentile(p);
        const double b = reference.Percentile(p);
        std::printf("  latency p%-3.0f : %7.3f ms TSmModbusTcp link, %7.3f ms libmodbus, ratio %.2f\n", p * 100, a, b,
            b > 0 ? a / b : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reads = BenchArgument(argc, argv, 1, 2000, 1);
    const int pacedReads = BenchArgument(argc, argv, 2, 200, 1);
    const int interval = BenchArgument(argc, argv, 3, 200, 1);
    const int roundCount = BenchArgument(argc, argv, 4, 5, 1);

    SimThread sim;
    sim.StartAndWait();
    if (sim.Port() == 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }

    // Flat out: the master and both libmodbus clients in turn, round after round.
    Result ours;
    Result reference;
    Result sameWaits;
    FlatOutRounds rounds;
    std::vector<std::string> roundLines;
    for (int round = 1; round <= roundCount; ++round) {
        const Result o = RunOurs(sim.Port(), reads, 0);
        const Result r = RunLibmodbus(sim.Port(), reads, 0);
        const Result w = RunLibmodbus(sim.Port(), reads, 0, 1);
        const double ceiling = 1000.0 / (1.0 + r.Percentile(0.5));
        rounds.Add(o.PerSecond() / ceiling, w.PerSecond() > 0 ? o.PerSecond() / w.PerSecond() : 0);
        char line[256];
        std::snprintf(line, sizeof line,
            "  round %-6d : %6.1f/s TSmModbusTcp, ceiling %6.1f/s (round trip %.3f ms): %.3f of it; same waits %6.1f/s: "
            "%.3f of it\n",
            round, o.PerSecond(), ceiling, r.Percentile(0.5), rounds.OfCeiling.back(), w.PerSecond(),
            rounds.OfSameWaits.back());
        roundLines.emplace_back(line);
        ours.Pool(o);
        reference.Pool(r);
        sameWaits.Pool(w);
    }
    // Paced, both run at once (libmodbus on a thread of its own, half an interval apart), so that
    // both see the same load on the machine.
    Result referencePaced;
    std::thread referenceThread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(interval / 2));
        referencePaced = RunLibmodbus(sim.Port(), pacedReads, interval);
    });
    const Result oursPaced = RunOurs(sim.Port(), pacedReads, interval);
    referenceThread.join();

    sim.quit();
    sim.wait();

    std::printf("reads of %d registers over Modbus TCP on 127.0.0.1\n", kRegisters);
    Report(qPrintable(QStringLiteral("flat out, %1 reads each in each of %2 rounds (the master, libmodbus, libmodbus "
                                     "waiting 1 ms after each reply, in turn)")
                          .arg(reads)
                          .arg(roundCount)),
        ours, reference, true);
    for (const std::string& line : roundLines)
        std::fputs(line.c_str(), stdout);
    // The ceiling, 1 / (1 ms wait + the link's round trip as libmodbus's p50), takes every wait as
    // exact; on a machine whose idle processors wake late no client reaches it. libmodbus waiting the
    // same 1 ms after each reply shows what the wake-ups leave.
    rounds.Print("TSmModbusTcp", 0.9);
    Report(qPrintable(QStringLiteral("every %1 ms, %2 reads each (ideal %3/s)")
                          .arg(interval)
                          .arg(pacedReads)
                          .arg(1000.0 / interval, 0, 'f', 1)),
        oursPaced, referencePaced, true);
    const double own = interval + 1.0;
    const double cadence = Result::PercentileOf(oursPaced.SendToSendMs, 0.5);
    std::printf(
        "  send to send : p50 %.3f ms TSmModbusTcp (the exchange's own timing %.0f ms, %.0f +/- 0.5 asked: %s), "
        "%.3f ms libmodbus\n",
        cadence, own, own, std::abs(cadence - own) <= 0.5 ? "met" : "not met",
        Result::PercentileOf(referencePaced.SendToSendMs, 0.5));
    const int flatOut = reads * roundCount;
    const bool complete = ours.Done == flatOut && reference.Done == flatOut && sameWaits.Done == flatOut
        && oursPaced.Done == pacedReads
        && referencePaced.Done == pacedReads;
    return complete ? 0 : 1;
}
