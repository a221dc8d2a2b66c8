// The serial master over a pseudo-terminal whose far end answers at the pace of a real line: a
// request's reply leaves only when the request and the reply would both have crossed the wire at the
// line speed (11 bits a character: 8 data bits, no parity, 2 stop bits). Next to libmodbus's RTU
// client doing the same reads against the same far end. For each line speed:
//   - flat out (query interval 0, frame interval 5 as on a connection), in rounds, the master and
//     libmodbus (flat out, and making the same wait and pause after each reply) in turn in each:
//     exchanges per second, against the ceiling of the exchange's own timing (the wire time of
//     request and reply, the 1 ms wait after the complete reply and the pause before the next
//     request) and against libmodbus making the same waits; the median of the rounds decides;
//   - at a 200 ms query interval: the time from one request to the next (p50), which the exchange's
//     own timing puts at the interval plus the 1 ms wait.
//
//   modbus_rtu_bench [flat-out reads] [paced reads] [interval ms] [flat-out rounds]   (default 200 50 200 5)

#include "MasterReads.h"
#include "SmModbus.h"
#include "SmModbusRequest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRegisters = 10;
constexpr int kRequestBytes = 8;
constexpr int kReplyBytes = 5 + 2 * kRegisters;
constexpr int kBitsPerChar = 11;
constexpr int kFrameInterval = 5;
constexpr int kPort = 3;
const char* const kCommand = "01,03,00,00,00,0A";
// How much of the wait for a reply's moment the far end spins instead of sleeping.
constexpr std::chrono::microseconds kSpun { 300 };

double WireMs(int bytes, int baud)
{
    return bytes * kBitsPerChar * 1000.0 / baud;
}

// The far end of the line: a pseudo-terminal read and answered on a thread of its own.
class PacedSlave {
public:
    explicit PacedSlave(int baud)
        : Baud(baud)
    {
        Master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (Master < 0 || ::grantpt(Master) != 0 || ::unlockpt(Master) != 0)
            return;
        Path = QString::fromLocal8Bit(::ptsname(Master));
        termios t {};
        ::tcgetattr(Master, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(Master, TCSANOW, &t);
        // Held open, so that the far end never sees a hang-up between the clients.
        Keep = ::open(Path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QByteArray body("\x01\x03", 2);
        body.append(static_cast<char>(2 * kRegisters));
        for (int i = 0; i < kRegisters; ++i)
            body.append('\0').append(static_cast<char>(i));
        Reply = WithModbusCrc(body);
        Thread = std::thread([this] { Run(); });
    }
    ~PacedSlave()
    {
        Stop = true;
        if (Thread.joinable())
            Thread.join();
        if (Keep >= 0)
            ::close(Keep);
        if (Master >= 0)
            ::close(Master);
    }
    PacedSlave(const PacedSlave&) = delete;
    PacedSlave& operator=(const PacedSlave&) = delete;

    QString SlavePath() const { return Path; }
    // How late, on average (ms), the replies left after their paced moment since the last call: the
    // far end's own wake-up and the write that hands the reply over, which every client of this line
    // pays on top of the wire time.
    double TakeMeanLateMs()
    {
        const long long late = LateNs.exchange(0);
        const long long replies = Replies.exchange(0);
        return replies > 0 ? static_cast<double>(late) / static_cast<double>(replies) / 1e6 : 0;
    }

private:
    void Run()
    {
        // A line has no timer slack: the reply leaves when its wire time is up, not up to 50 us later.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        QByteArray input;
        std::chrono::steady_clock::time_point first;
        while (!Stop) {
            pollfd p { Master, POLLIN, 0 };
            if (::poll(&p, 1, 50) <= 0)
                continue;
            char buffer[256];
            const ssize_t n = ::read(Master, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            if (input.isEmpty())
                first = std::chrono::steady_clock::now();
            input.append(buffer, n);
            if (input.size() < kRequestBytes)
                continue;
            input.clear();
            // The request crosses the line, the meter answers at once, the reply crosses the line.
            const double ms = WireMs(kRequestBytes + kReplyBytes, Baud);
            const auto due = first + std::chrono::microseconds(static_cast<long>(ms * 1000));
            // A wire is punctual, a sleeping thread on this machine wakes 0.1 ms late or more: the last
            // stretch is spun, so that the line's own lateness is not charged to every client of it.
            std::this_thread::sleep_until(due - kSpun);
            while (std::chrono::steady_clock::now() < due) { }
            [[maybe_unused]] const ssize_t written = ::write(Master, Reply.constData(), Reply.size());
            // Stamped once the write is back: on a virtual machine the write that wakes the
            // pseudo-terminal's worker can stall for milliseconds, and the reply with it.
            LateNs
                += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - due).count();
            ++Replies;
        }
    }

    int Baud;
    int Master = -1;
    int Keep = -1;
    QString Path;
    QByteArray Reply;
    std::atomic<bool> Stop { false };
    std::atomic<long long> LateNs { 0 };
    std::atomic<long long> Replies { 0 };
    std::thread Thread;
};

struct Result {
    int Done = 0;
    int Failed = 0;
    double Seconds = 0;
    std::vector<double> SendToSendMs;
    double PerSecond() const { return Seconds > 0 ? Done / Seconds : 0; }
    double SendToSendP50() const
    {
        if (SendToSendMs.empty())
            return 0;
        std::vector<double> sorted = SendToSendMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

Result RunOurs(const QString& path, int baud, int reads, int intervalMs)
{
    TSmModbus master;
    master.SetPortPaths({ { kPort, path } });
    master.SetPortNum(kPort);
    master.SetBaudrate(baud);
    master.SetParity(TParity::None);
    master.SetStopBits(TStopBits::_2);
    master.IgnoreNullQuery = true;
    master.QueryInterval = intervalMs;
    master.FrameInterval = kFrameInterval;
    master.QueryTimeout = intervalMs + 1000;
    Result result;
    if (!master.Open()) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(master.OpenError()));
        return result;
    }
    QElapsedTimer elapsed;
    const MasterReads run = RunMasterReads(master, QString::fromLatin1(kCommand), kRegisters, reads, elapsed);
    result.Done = run.Done;
    result.Failed = run.Failed;
    result.Seconds = run.Seconds;
    result.SendToSendMs = run.SendToSendMs;
    master.Close();
    return result;
}

Result RunLibmodbus(const QString& path, int baud, int reads, int waitAfterReplyMs = 0)
{
    Result result;
    modbus_t* ctx = modbus_new_rtu(path.toLocal8Bit().constData(), baud, 'N', 8, 2);
    if (!ctx || modbus_connect(ctx) != 0) {
        std::fprintf(stderr, "libmodbus cannot open %s\n", qPrintable(path));
        if (ctx)
            modbus_free(ctx);
        return result;
    }
    modbus_set_slave(ctx, 1);
    const MasterReads run = waitAfterReplyMs > 0
        ? RunLibmodbusReadsWithoutSlack(ctx, kRegisters, reads, waitAfterReplyMs)
        : RunLibmodbusReads(ctx, kRegisters, reads, 0);
    result.Done = run.Done;
    result.Failed = run.Failed;
    result.Seconds = run.Seconds;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int reads = BenchArgument(argc, argv, 1, 200, 1);
    const int pacedReads = BenchArgument(argc, argv, 2, 50, 2);
    const int interval = BenchArgument(argc, argv, 3, 200, 1);
    const int roundCount = BenchArgument(argc, argv, 4, 5, 1);
    bool complete = true;
    std::printf("reads of %d registers over Modbus RTU on a paced pseudo-terminal (%d bits a character)\n", kRegisters,
        kBitsPerChar);
    for (const int baud : { 115200, 9600 }) {
        PacedSlave slave(baud);
        if (slave.SlavePath().isEmpty()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return 1;
        }
        const int pause = std::max(kFrameInterval, static_cast<int>(std::nearbyint(38500.0 / baud)));
        const double wire = WireMs(kRequestBytes + kReplyBytes, baud);
        const double ceiling = 1000.0 / (wire + 1.0 + pause);
        std::printf("%d Bd\n", baud);
        std::printf("  ceiling      : %7.2f exchanges/s (wire %.2f ms + 1 ms + pause %d ms)\n", ceiling, wire, pause);
        // Flat out: the master and both libmodbus clients in turn, round after round. The far end's
        // lateness is its own wake-up and the write that hands the reply over, which every client of
        // this line pays on top of the wire time; libmodbus making the same wait and pause after each
        // reply shows what this machine's wake-ups leave of the ceiling, and libmodbus flat out the
        // delay the pseudo-terminal and the threads on both ends add.
        FlatOutRounds rounds;
        for (int round = 1; round <= roundCount; ++round) {
            slave.TakeMeanLateMs();
            const Result ours = RunOurs(slave.SlavePath(), baud, reads, 0);
            const double farEndLate = slave.TakeMeanLateMs();
            const Result reference = RunLibmodbus(slave.SlavePath(), baud, reads);
            slave.TakeMeanLateMs();
            const Result sameWaits = RunLibmodbus(slave.SlavePath(), baud, reads, 1 + pause);
            const double farEndLateSameWaits = slave.TakeMeanLateMs();
            rounds.Add(
                ours.PerSecond() / ceiling, sameWaits.PerSecond() > 0 ? ours.PerSecond() / sameWaits.PerSecond() : 0);
            const double line = reference.PerSecond() > 0 ? 1000.0 / reference.PerSecond() : 0;
            std::printf("  round %-6d : %6.2f/s TSmModbus (%d ok, %d failed): %.3f of the ceiling (%.3f with the far "
                        "end's %.3f ms in it); same waits %6.2f/s (far end %.3f ms late): %.3f of it; the line as "
                        "libmodbus finds it %.2f ms an exchange: %.3f of that ceiling\n",
                round, ours.PerSecond(), ours.Done, ours.Failed, rounds.OfCeiling.back(),
                ours.PerSecond() * (wire + farEndLate + 1.0 + pause) / 1000.0, farEndLate, sameWaits.PerSecond(),
                farEndLateSameWaits, rounds.OfSameWaits.back(), line,
                line > 0 ? ours.PerSecond() * (line + 1.0 + pause) / 1000.0 : 0.0);
            complete = complete && ours.Done == reads && reference.Done == reads && sameWaits.Done == reads;
        }
        rounds.Print("TSmModbus", 0.95);
        const Result paced = RunOurs(slave.SlavePath(), baud, pacedReads, interval);
        const double own = interval + 1.0;
        std::printf("  send to send : p50 %.3f ms every %d ms (the exchange's own timing %.0f ms, +/- 0.5 asked: %s)\n",
            paced.SendToSendP50(), interval, own, std::abs(paced.SendToSendP50() - own) <= 0.5 ? "met" : "not met");
        complete = complete && paced.Done == pacedReads;
    }
    return complete ? 0 : 1;
}
