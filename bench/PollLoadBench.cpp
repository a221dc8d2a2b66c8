// CPU time per exchange of the whole program polling 128 Quorva K meters on 8 network connections
// (16 on each), next to libmodbus clients doing the same exchanges against the same simulated
// meters in the same run.
//
// Ours: the real main window, restored from a "Logrift.ini" with 8 connections and 128 devices
// (dealt to the connections in turn), the device windows it opens (12) spread over the connections
// and every one refreshed (MultiwindowRefresh), each connection polling at the given query
// interval. The requests the simulator received in each measured window are recorded, and then
// replayed by 8 libmodbus clients (one per connection, each at the same interval), so that both do
// the same exchanges. Ours is the process's CPU time less the simulator thread's (the client's own
// cost), libmodbus's that of its clients' request loops; the figures with the simulator's share
// added are printed too. Several windows (rounds) are measured back to back and each replayed; the
// median round's ratio decides. Each window is replayed a second time by clients that make the
// program's turns and waits too (see RunLibmodbus), to tell what those cost any poller here from
// the program's own work.
//
// The simulated meters keep fixed values (no live refresh), so that a read costs the peer next to
// nothing and the figures are the master's; the peer's CPU per request is printed to show it.
// Judged: the median round's ratio (at most 3.5 asked) and the highest round's (at most 5), and
// the idle program (every window closed, nothing logged): main-thread wake-ups per second per
// connection (at most 1).
//
// A round of 20 s holds about 72 requests, and its ratio swung from 2.75 to 7.23 on one quiet host;
// rounds of 60 s stayed within 2.97-3.72, so three of them decide in one run (8-10 minutes).
//
//   bench_poll_load [seconds] [interval ms] [least warm-up seconds] [rounds]     (default 60 200 20 3)

#include "MasterReads.h"
#include "MeterSim.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "frmDeviceLogic.h"
#include "frmMain.h"
#include "frmPModbus.h"
#include "glbMain.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <modbus.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <pthread.h>
#include <set>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kConnections = 8;
constexpr int kDevicesPerConnection = 16;
constexpr int kDevices = kConnections * kDevicesPerConnection;
constexpr int kFrameInterval = 5; // a network connection's pause after an exchange

// Devices are dealt to the connections in turn, so that the windows the main window opens (the
// first devices of the list, 12 at most) are spread over the connections, as a user watching a
// site's meters would have them, rather than all queued behind one connection.
int ConnectionOfUnit(int unit)
{
    return (unit - 1) % kConnections;
}

double CpuSeconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The simulated meters on a thread of their own, so that libmodbus's blocking clients can talk to
// them too and their CPU time can be told apart.
class SimThread : public QThread {
public:
    quint16 Port() const { return ListenPort; }
    void StartAndWait()
    {
        start();
        Ready.acquire();
    }
    double CpuSeconds() const
    {
        clockid_t clock {};
        if (pthread_getcpuclockid(Handle, &clock) != 0)
            return 0;
        return ::CpuSeconds(clock);
    }
    long Requests() const { return Count.load(); }
    long Tid() const { return ThreadId; }
    // Starts (forgetting what was recorded before) or stops recording the requests received.
    void Record(bool on)
    {
        std::lock_guard lock(RecordLock);
        if (on && !Recording)
            Log.clear();
        Recording = on;
    }
    std::vector<QString> Recorded() const
    {
        std::lock_guard lock(RecordLock);
        return Log;
    }

protected:
    void run() override
    {
        Handle = pthread_self();
        ThreadId = static_cast<long>(::syscall(SYS_gettid));
        MeterSim sim;
        sim.SetLogLimit(0);
        for (int unit = 1; unit <= kDevices; ++unit) {
            TQuorvaKProfile profile = TQuorvaKProfile::FromModelText(QStringLiteral("K"));
            profile.Address = static_cast<std::uint16_t>(unit);
            profile.ApplyTo(sim, unit);
        }
        QObject::connect(&sim, &MeterSim::RequestReceived, [this](const QString& text) {
            ++Count;
            std::lock_guard lock(RecordLock);
            if (Recording)
                Log.push_back(text);
        });
        sim.StartTcp();
        ListenPort = sim.TcpPort();
        Ready.release();
        exec();
    }

private:
    QSemaphore Ready;
    quint16 ListenPort = 0;
    pthread_t Handle {};
    long ThreadId = 0;
    std::atomic<long> Count { 0 };
    mutable std::mutex RecordLock;
    bool Recording = false;
    std::vector<QString> Log;
};

// Voluntary context switches (a thread going to sleep, so one wake-up each) per thread, from /proc,
// the simulator's left out. Counted only for threads present in both snapshots: one that started or
// ended between them would count from or to nothing.
struct WakeUps {
    std::map<long, long> ByThread;
    static WakeUps Take(long skipTid)
    {
        WakeUps w;
        for (const QString& task :
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const long tid = task.toLong();
            if (tid == skipTid)
                continue;
            QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
            if (!status.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("voluntary_ctxt_switches:"))
                    w.ByThread[tid] = line.mid(24).trimmed().toLong();
        }
        return w;
    }
};

struct Figures {
    long Exchanges = 0; // requests on the wire, as the simulator received them
    long Turns = 0; // the masters' turns, with a request or without (libmodbus: its requests)
    double CpuSeconds = 0; // the process less the simulator
    double SimSeconds = 0; // the simulator
    double WallSeconds = 0;
    double MainSeconds = 0; // the main thread alone
    long MainWakeUps = 0;
    long OtherWakeUps = 0;
    double PerExchange(long n) const
    {
        return Exchanges > 0 ? static_cast<double>(n) / static_cast<double>(Exchanges) : 0;
    }
    double PerExchangeMs(double seconds) const
    {
        return Exchanges > 0 ? seconds * 1000 / static_cast<double>(Exchanges) : 0;
    }
    double CpuPerExchangeMs() const { return PerExchangeMs(CpuSeconds); }
    double CpuPerTurnMs() const { return Turns > 0 ? CpuSeconds * 1000 / static_cast<double>(Turns) : 0; }
    double WithSimPerExchangeMs() const { return PerExchangeMs(CpuSeconds + SimSeconds); }
    double CorePercent() const { return WallSeconds > 0 ? CpuSeconds * 100 / WallSeconds : 0; }
};

// Voluntary context switches of the calling thread: one per time it went to sleep and was woken.
long ThreadWakeUps()
{
    rusage usage {};
    ::getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// What one wake-up of a sleeping thread costs on this machine, in CPU microseconds: a thread that
// only sleeps to a deadline and wakes, `count` times `periodMs` apart. Every wake-up of a poller
// costs at least this, whatever it does once awake.
double BareWakeUpMicroseconds(int count, int periodMs)
{
    double cpu = 0;
    std::thread sleeper([&] {
        const double start = ::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto from = std::chrono::steady_clock::now();
        for (int i = 1; i <= count; ++i)
            std::this_thread::sleep_until(from + std::chrono::milliseconds(i * periodMs));
        cpu = ::CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
    });
    sleeper.join();
    return cpu * 1e6 / count;
}

long TurnsSoFar()
{
    long turns = 0;
    for (const TFormPModbus* connection : Connections)
        turns += connection->ModbusTcp->TurnsTaken();
    return turns;
}

std::vector<long> TurnsByConnection()
{
    std::vector<long> turns;
    for (const TFormPModbus* connection : Connections)
        turns.push_back(connection->ModbusTcp->TurnsTaken());
    return turns;
}

// Process CPU less the simulator's, and the simulator's request count, at one moment.
struct Snapshot {
    double Cpu = 0;
    double Sim = 0;
    long Requests = 0;
    long Turns = 0;
    std::chrono::steady_clock::time_point At;
    double Main = 0;
    WakeUps Wakes;
    // The wake-up count walks /proc: done before the clocks are read at a window's start and after
    // they are read at its end, so that the walk is never charged to the window.
    static Snapshot Start(const SimThread& simulator, long turns)
    {
        WakeUps wakes = WakeUps::Take(simulator.Tid());
        Snapshot s = Clocks(simulator, turns);
        s.Wakes = std::move(wakes);
        return s;
    }
    static Snapshot End(const SimThread& simulator, long turns)
    {
        Snapshot s = Clocks(simulator, turns);
        s.Wakes = WakeUps::Take(simulator.Tid());
        return s;
    }

private:
    static Snapshot Clocks(const SimThread& simulator, long turns)
    {
        const double sim = simulator.CpuSeconds();
        return { ::CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - sim, sim, simulator.Requests(), turns,
            std::chrono::steady_clock::now(), ::CpuSeconds(CLOCK_THREAD_CPUTIME_ID), {} };
    }
};

Figures Between(const Snapshot& a, const Snapshot& b, bool turnsAreRequests = false)
{
    Figures f { b.Requests - a.Requests, b.Turns - a.Turns, b.Cpu - a.Cpu, b.Sim - a.Sim,
        std::chrono::duration<double>(b.At - a.At).count(), b.Main - a.Main, 0, 0 };
    if (turnsAreRequests)
        f.Turns = f.Exchanges;
    const long self = static_cast<long>(::getpid());
    for (const auto& [tid, count] : b.Wakes.ByThread) {
        const auto before = a.Wakes.ByThread.find(tid);
        if (before == a.Wakes.ByThread.end())
            continue;
        (tid == self ? f.MainWakeUps : f.OtherWakeUps) += count - before->second;
    }
    return f;
}

void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool WriteIni(const QString& home, quint16 port, int interval)
{
    QByteArray ini
        = "[Comm]\r\nComCount=" + QByteArray::number(kConnections) + "\r\nMultiwindowRefresh=1\r\nDeviceAllSaved=1\r\n";
    for (int c = 0; c < kConnections; ++c)
        ini += "[Port_" + QByteArray::number(c) + "]\r\nName=Net" + QByteArray::number(c)
            + "\r\nType=1\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(port)
            + "\r\nQueryInterval=" + QByteArray::number(interval) + "\r\n";
    ini += "[Monitoring]\r\nMonCount=" + QByteArray::number(kDevices) + "\r\n";
    for (int n = 0; n < kDevices; ++n)
        ini += "[Meter_" + QByteArray::number(n) + "]\r\nPortID=Net" + QByteArray::number(ConnectionOfUnit(n + 1))
            + "\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=" + QByteArray::number(n + 1) + "\r\nDevMemo=M"
            + QByteArray::number(n) + "\r\n";
    QFile file(home + QStringLiteral("Logrift.ini"));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(ini) == ini.size();
}

// The device windows open, and on how many connections.
struct OpenWindows {
    int Windows = 0;
    int Connections = 0;
    int Reading = 0; // of them reading their page when the measure starts
    static OpenWindows Count()
    {
        OpenWindows open;
        for (TFormPModbus* connection : ::Connections) {
            int here = 0;
            for (TModbusDevice* device : connection->Devices)
                if (auto* logic = dynamic_cast<TFormDeviceLogic*>(device); logic && logic->DeviceWindow)
                    ++here;
            open.Windows += here;
            open.Connections += here > 0 ? 1 : 0;
        }
        return open;
    }
};

// Measures `rounds` windows of `seconds` back to back; each window's figures and the requests the
// simulator received in it.
std::vector<Figures> RunOurs(SimThread& sim, const QString& root, int seconds, int rounds, int interval, int warmUp,
    std::vector<std::vector<QString>>& recorded, std::vector<std::vector<long>>& turns, Figures& idle,
    OpenWindows& windows)
{
    const QString home = root + QStringLiteral("/home/");
    QDir().mkpath(home + QStringLiteral("TMPL"));
    ExeFolder = home;
    InstancePaths = QStringList(TInstanceRegistry::MaxInstances);
    if (!WriteIni(home, sim.Port(), interval)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(home));
        return {};
    }
    auto window = std::make_unique<TFormOrblink>(TInstanceRegistry(root + QStringLiteral("/config")), QStringList());
    window->FormCreate();
    window->show();
    RunEventLoop(500); // the first show restores the devices
    // The windows behind the front one build their pages when first drawn: bring each to the front
    // once, so that every open window is refreshed as a user who looked at them all would have it.
    if (QMdiArea* area = window->MdiArea()) {
        QMdiSubWindow* front = area->activeSubWindow();
        for (QMdiSubWindow* sub : area->subWindowList())
            if (!sub->isMinimized()) {
                area->setActiveSubWindow(sub);
                RunEventLoop(50);
            }
        area->setActiveSubWindow(front);
        RunEventLoop(50);
    }
    int started = 0;
    for (TFormPModbus* connection : Connections) {
        if (connection->ModbusTcp->Open() && connection->StartPolling())
            ++started;
    }
    if (started != kConnections)
        std::fprintf(stderr, "only %d of %d connections polling\n", started, kConnections);

    // Identification, the settings reads and the first reads of every page build and fill the device
    // windows: a connection asks one of its 16 devices a turn, so a window's queued reads take many
    // seconds, and that start-up work is not the cost of an exchange. The measure starts once every
    // window's device is past it, reading its page (the Real-Time Metering block), two minutes at most.
    RunEventLoop(warmUp * 1000);
    windows = OpenWindows::Count();
    std::set<int> reading;
    sim.Record(true);
    for (int waited = 0; waited < 240 && static_cast<int>(reading.size()) < windows.Windows; ++waited) {
        RunEventLoop(500);
        for (const QString& request : sim.Recorded())
            if (request.mid(2) == QLatin1String(",03,40,00,00,48"))
                reading.insert(request.left(2).toInt(nullptr, 16));
    }
    windows.Reading = static_cast<int>(reading.size());
    sim.Record(false);
    std::vector<Figures> measured;
    for (int round = 0; round < rounds; ++round) {
        sim.Record(true);
        std::vector<long> turnsBefore = TurnsByConnection();
        const Snapshot before = Snapshot::Start(sim, TurnsSoFar());
        RunEventLoop(seconds * 1000);
        const Snapshot after = Snapshot::End(sim, TurnsSoFar());
        std::vector<long> turnsAfter = TurnsByConnection();
        sim.Record(false);
        measured.push_back(Between(before, after));
        recorded.push_back(sim.Recorded());
        for (std::size_t c = 0; c < turnsAfter.size() && c < turnsBefore.size(); ++c)
            turnsAfter[c] -= turnsBefore[c];
        turns.push_back(turnsAfter);
    }

    // Idle: every device window closed, so that no device has anything to send (the identification is
    // done and nothing is queued); the connections go on polling.
    for (TFormPModbus* connection : Connections)
        for (TModbusDevice* device : connection->Devices)
            if (auto* logic = dynamic_cast<TFormDeviceLogic*>(device))
                logic->FreeDeviceWindow();
    // What was queued before (identification, page reads) still drains: idle starts when a whole second
    // passes without a request on the wire (30 s at most).
    RunEventLoop(1000);
    for (int waited = 0; waited < 30; ++waited) {
        const long sent = sim.Requests();
        RunEventLoop(1000);
        if (sim.Requests() == sent)
            break;
    }
    const Snapshot idleBefore = Snapshot::Start(sim, TurnsSoFar());
    RunEventLoop(std::max(2, seconds / 2) * 1000);
    idle = Between(idleBefore, Snapshot::End(sim, TurnsSoFar()));

    for (TFormPModbus* connection : Connections)
        connection->StopPolling();
    RunEventLoop(500);
    window.reset();
    AppClosing = false;
    return measured;
}

QByteArray BytesOf(const QString& hexText)
{
    QByteArray bytes;
    for (const QString& pair : hexText.split(QLatin1Char(',')))
        bytes.append(static_cast<char>(pair.toInt(nullptr, 16)));
    return bytes;
}

// One client per connection, each sending its connection's share of the recorded requests, one
// per interval, as the program's master does. Its CPU is that of the clients' request loops alone:
// a window of a few requests a client would otherwise charge each request with a share of the
// client's thread start and connect, which a poller running for hours pays once.
// processCpuSeconds: the whole process less the simulator over the same run, for comparison.
//
// With `sameWaits` (the program's turns of each connection in the window), each client makes the
// waits the program's exchange makes instead: a turn every interval + 1 ms, as many as the
// connection took, its requests spread over them; a turn with a request wakes for its send, its
// reply and the end of the exchange (the interval less the frame pause, plus 1 ms, after the send),
// a turn without one only at its start. What is left between the two is the work of a turn.
Figures RunLibmodbus(SimThread& sim, const std::vector<QString>& recorded, int interval, long& failed,
    double& processCpuSeconds, const std::vector<long>* sameWaits = nullptr)
{
    std::vector<std::vector<QByteArray>> perConnection(kConnections);
    for (const QString& text : recorded) {
        const QByteArray bytes = BytesOf(text);
        const int unit = static_cast<std::uint8_t>(bytes.at(0));
        if (unit >= 1 && unit <= kDevices)
            perConnection[ConnectionOfUnit(unit)].push_back(bytes);
    }
    std::atomic<long> failures { 0 };
    std::mutex loopLock;
    double loopSeconds = 0;
    long loopWakeUps = 0;
    const Snapshot before = Snapshot::Start(sim, 0);
    std::vector<std::thread> clients;
    for (int c = 0; c < kConnections; ++c) {
        clients.emplace_back([&, c] {
            modbus_t* ctx = modbus_new_tcp("127.0.0.1", sim.Port());
            if (!ctx || modbus_connect(ctx) != 0) {
                failures += static_cast<long>(perConnection[c].size());
                if (ctx)
                    modbus_free(ctx);
                return;
            }
            std::uint8_t reply[MODBUS_TCP_MAX_ADU_LENGTH];
            const double loopStart = ::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            const long wakeStart = ThreadWakeUps();
            const auto start = std::chrono::steady_clock::now();
            const auto exchange = [&](const QByteArray& request) {
                const auto* raw = reinterpret_cast<const std::uint8_t*>(request.constData());
                if (modbus_send_raw_request(ctx, raw, static_cast<int>(request.size())) < 0
                    || modbus_receive_confirmation(ctx, reply) < 0)
                    ++failures;
            };
            const std::vector<QByteArray>& requests = perConnection[c];
            if (!sameWaits) {
                long i = 0;
                for (const QByteArray& request : requests) {
                    std::this_thread::sleep_until(start + std::chrono::milliseconds(i++ * interval));
                    exchange(request);
                }
            } else {
                const long turns = std::max<long>(
                    c < static_cast<int>(sameWaits->size()) ? (*sameWaits)[c] : 0, static_cast<long>(requests.size()));
                const auto turn = std::chrono::milliseconds(interval + 1);
                const auto end = std::chrono::milliseconds(std::max(interval - kFrameInterval, 0) + 1);
                std::size_t next = 0;
                for (long k = 0; k < turns; ++k) {
                    const auto at = start + k * turn;
                    std::this_thread::sleep_until(at);
                    // Request j goes in turn j * turns / requests: spread as evenly as the program's were.
                    if (next < requests.size()
                        && k == static_cast<long>(next) * turns / static_cast<long>(requests.size())) {
                        exchange(requests[next++]);
                        std::this_thread::sleep_until(at + end);
                    }
                }
            }
            const double loopEnd = ::CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            const long wakeEnd = ThreadWakeUps();
            {
                std::lock_guard lock(loopLock);
                loopSeconds += loopEnd - loopStart;
                loopWakeUps += wakeEnd - wakeStart;
            }
            modbus_close(ctx);
            modbus_free(ctx);
        });
    }
    for (std::thread& t : clients)
        t.join();
    const Snapshot after = Snapshot::End(sim, 0);
    failed = failures.load();
    Figures figures = Between(before, after, true);
    processCpuSeconds = figures.CpuSeconds;
    figures.CpuSeconds = loopSeconds;
    figures.MainWakeUps = loopWakeUps;
    figures.OtherWakeUps = 0;
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = BenchArgument(argc, argv, 1, 60, 1);
    const int interval = BenchArgument(argc, argv, 2, 200, 1);
    const int warmUp = BenchArgument(argc, argv, 3, 20, 0);
    const int rounds = BenchArgument(argc, argv, 4, 3, 1);
    RegisterQuorvaKFamily();

    QTemporaryDir dir;
    SimThread sim;
    sim.StartAndWait();
    if (sim.Port() == 0) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }

    std::vector<std::vector<QString>> recorded;
    std::vector<std::vector<long>> turns;
    Figures idle;
    OpenWindows windows;
    const std::vector<Figures> ours
        = RunOurs(sim, dir.path(), seconds, rounds, interval, warmUp, recorded, turns, idle, windows);
    // Each window's requests replayed by libmodbus, window by window, after the program has gone.
    std::vector<Figures> references;
    std::vector<Figures> sameWaits;
    std::vector<long> failures;
    std::vector<double> referenceProcesses;
    for (std::size_t r = 0; r < recorded.size(); ++r) {
        long failed = 0;
        double process = 0;
        references.push_back(RunLibmodbus(sim, recorded[r], interval, failed, process));
        long failedSameWaits = 0;
        double unused = 0;
        sameWaits.push_back(RunLibmodbus(sim, recorded[r], interval, failedSameWaits, unused, &turns[r]));
        failures.push_back(failed + failedSameWaits);
        referenceProcesses.push_back(process);
    }

    sim.quit();
    sim.wait();

    std::printf("%d Quorva K meters on %d Modbus TCP connections, query interval %d ms, %d device windows open on %d "
                "connections (%d reading their page), %d rounds of %d s measured after at least %d s\n",
        kDevices, kConnections, interval, windows.Windows, windows.Connections, windows.Reading, rounds, seconds,
        warmUp);
    std::vector<double> ratios;
    std::vector<double> ofSameWaits;
    std::vector<double> oursMs;
    std::vector<double> referenceMs;
    bool complete = !ours.empty();
    for (std::size_t r = 0; r < ours.size(); ++r) {
        const Figures& mine = ours[r];
        const Figures& reference = references[r];
        std::printf("  round %zu\n", r + 1);
        std::printf(
            "  Logrift   : %6ld requests on the wire in %ld turns, %7.3f s CPU, %7.3f ms CPU per request on the "
            "wire, %.3f ms per turn (%.3f ms per request with the simulator's)\n",
            mine.Exchanges, mine.Turns, mine.CpuSeconds, mine.CpuPerExchangeMs(), mine.CpuPerTurnMs(),
            mine.WithSimPerExchangeMs());
        std::printf("              main thread %.3f ms CPU per request; wake-ups per request: main thread %.2f, "
                    "other threads %.2f\n",
            mine.PerExchangeMs(mine.MainSeconds), mine.PerExchange(mine.MainWakeUps),
            mine.PerExchange(mine.OtherWakeUps));
        std::printf("  libmodbus : %6ld requests, %7.3f s CPU, %7.3f ms CPU per request (%.3f ms with the simulator's; "
                    "%ld failed); its request loops alone, the whole process less the simulator %.3f ms per request\n",
            reference.Exchanges, reference.CpuSeconds, reference.CpuPerExchangeMs(), reference.WithSimPerExchangeMs(),
            failures[r], reference.PerExchangeMs(referenceProcesses[r]));
        std::printf("              wake-ups per request: %.2f\n", reference.PerExchange(reference.MainWakeUps));
        const Figures& same = sameWaits[r];
        std::printf("  same waits: libmodbus making the program's waits and turns: %7.3f ms CPU per request, wake-ups "
                    "per request %.2f; Logrift at %.2f of it\n",
            same.CpuPerExchangeMs(), same.PerExchange(same.MainWakeUps),
            same.CpuPerExchangeMs() > 0 ? mine.CpuPerExchangeMs() / same.CpuPerExchangeMs() : 0.0);
        if (same.CpuPerExchangeMs() > 0)
            ofSameWaits.push_back(mine.CpuPerExchangeMs() / same.CpuPerExchangeMs());
        complete = complete && mine.Exchanges > 0 && failures[r] == 0;
        if (reference.CpuPerExchangeMs() <= 0)
            continue;
        const double ratio = mine.CpuPerExchangeMs() / reference.CpuPerExchangeMs();
        std::printf(
            "  ratio     : %6.2f (Logrift / libmodbus, CPU per request on the wire; %.2f with the simulator's)\n",
            ratio, mine.WithSimPerExchangeMs() / reference.WithSimPerExchangeMs());
        ratios.push_back(ratio);
        oursMs.push_back(mine.CpuPerExchangeMs());
        referenceMs.push_back(reference.CpuPerExchangeMs());
    }
    // One window's figure on a virtual machine swings with the host, on both sides: the median round decides,
    // and no round may go far above it.
    if (!ratios.empty()) {
        const double ratio = FlatOutRounds::Median(ratios);
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        std::printf("  median    : %6.2f of %zu rounds (%.2f-%.2f); at most 3.5 asked: %s; highest round at most 5 "
                    "asked: %s; Logrift %.3f ms, libmodbus %.3f ms CPU per request, medians\n",
            ratio, ratios.size(), *low, *high, ratio <= 3.5 ? "met" : "not met", *high <= 5 ? "met" : "not met",
            FlatOutRounds::Median(oursMs), FlatOutRounds::Median(referenceMs));
        std::printf(
            "              Logrift at %.2f of libmodbus making the same waits and turns, median of the rounds\n",
            FlatOutRounds::Median(ofSameWaits));
        std::vector<double> simMs;
        for (const Figures& mine : ours)
            simMs.push_back(mine.PerExchangeMs(mine.SimSeconds));
        std::printf(
            "  the peer  : %.3f ms CPU per request (the simulated meters, fixed values), median of the rounds\n",
            FlatOutRounds::Median(simMs));
    }
    // Sleeps as long as the query interval (a longer sleep wakes dearer here): the price of a wake-up
    // that neither side can go below.
    std::printf("  this host : a thread's wake-up after %d ms of sleep costs %.1f us of CPU (median of 3 runs of 10)\n",
        interval, [&] {
            std::vector<double> runs;
            for (int i = 0; i < 3; ++i)
                runs.push_back(BareWakeUpMicroseconds(10, interval));
            return FlatOutRounds::Median(runs);
        }());
    const double idleWakeUps
        = idle.WallSeconds > 0 ? static_cast<double>(idle.MainWakeUps) / idle.WallSeconds / kConnections : 0.0;
    std::printf("  idle      : every device window closed, %.1f s: %ld requests on the wire in %ld turns, %.2f %% of a "
                "core (under 1 %% asked: %s), %.2f wake-ups per turn on the main thread\n",
        idle.WallSeconds, idle.Exchanges, idle.Turns, idle.CorePercent(), idle.CorePercent() < 1 ? "met" : "not met",
        idle.Turns > 0 ? static_cast<double>(idle.MainWakeUps) / static_cast<double>(idle.Turns) : 0.0);
    std::printf("              main-thread wake-ups %.2f per second per connection (%ld in all; at most 1 asked: %s)\n",
        idleWakeUps, idle.MainWakeUps, idleWakeUps <= 1 ? "met" : "not met");
    return complete ? 0 : 1;
}
