// The program's own start-up work until its first request reaches the meter, with 128 remembered
// Quorva K devices against 1 (both on the same eight network connections). Each start is a fresh
// process of this program (the same binary, started with "--start N"): it creates the application
// and the main window, restores the devices, tests the connections and connects, and reports the
// CPU time it used (all its threads) when the simulator, which runs here in the parent, has seen its
// first request. Waiting on sockets and timers does not count. Each case runs several times and
// the median is taken. The window limit (12) minimises the devices behind the front ones: they
// are restored without device windows, so 128 devices must not cost much more than one.
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaKFamily.h"
#include "SimProfiles.h"
#include "frmMain.h"
#include "frmPModbus.h"
#include "frmPortManager.h"
#include "glbMain.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int ConnectionCount = 8;
constexpr int Runs = 7;

double ProcessCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    auto ms
        = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

QByteArray Configuration(int devices, int port)
{
    QByteArray text = "[Comm]\r\nComCount=" + QByteArray::number(ConnectionCount) + "\r\n";
    for (int c = 0; c < ConnectionCount; ++c)
        text += "[Port_" + QByteArray::number(c) + "]\r\nName=Net" + QByteArray::number(c)
            + "\r\nType=1\r\nHost=127.0.0.1\r\nPort=" + QByteArray::number(port) + "\r\nQueryInterval=200\r\n";
    text += "[Monitoring]\r\nMonCount=" + QByteArray::number(devices) + "\r\n";
    for (int n = 0; n < devices; ++n)
        text += "[Meter_" + QByteArray::number(n) + "]\r\nPortID=Net" + QByteArray::number(n % ConnectionCount)
            + "\r\nDevTypeIndex=8\r\nDevTypeName=Quorva K\r\nDevAddr=" + QByteArray::number(n / ConnectionCount + 1)
            + "\r\nDevMemo=Meter " + QByteArray::number(n) + "\r\nMonEnabled=1\r\n";
    return text;
}

// The child: one start of the program in the folder given, until the parent says (a line on
// stdin) that the first request arrived; then it prints the CPU time used by then.
int Start(int argc, char** argv, const QString& folder)
{
    QApplication app(argc, argv);
    ExeFolder = folder + QStringLiteral("/home/");
    InstancePaths = QStringList(8);
    ScriptedPrompts prompts; // no question may stop a start
    prompts.Unexpected = [](const QString& what) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(what)); };
    RegisterQuorvaKFamily();

    TFormOrblink window(TInstanceRegistry(folder + QStringLiteral("/config")), {});
    window.FormCreate();
    window.show();
    window.TimerShowDialog()->stop();
    for (int i = 0; i < window.PortManager()->EntryCount(); ++i)
        window.PortManager()->TestConnection(i);
    window.OperateStartComm();
    std::printf("connected\n");
    std::fflush(stdout);

    // Told that the first request arrived (a line on stdin), with the program running meanwhile.
    QEventLoop wait;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &wait, &QEventLoop::quit);
    wait.exec();
    std::printf("%.3f\n", ProcessCpuMs());
    std::fflush(stdout);
    window.OperateStopComm();
    QElapsedTimer bound;
    bound.start();
    while (window.AnyConnectionRunning() && bound.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    AppClosing = true;
    return 0;
}

// The parent's side of one start: the child's CPU milliseconds at the first request; -1 on failure.
double StartOnce(MeterSim& sim, int devices, const QString& program)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + QStringLiteral("/home"));
    QFile ini(dir.path() + QStringLiteral("/home/Logrift.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return -1;
    ini.write(Configuration(devices, sim.TcpPort()));
    ini.close();
    sim.ClearLog();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(program, { QStringLiteral("--start"), dir.path() });
    if (!child.waitForStarted())
        return -1;
    QElapsedTimer bound;
    bound.start();
    while (sim.RequestLog().isEmpty() && bound.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const bool arrived = !sim.RequestLog().isEmpty();
    child.write("go\n");
    double used = -1;
    while (bound.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        child.waitForReadyRead(5);
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            bool ok = false;
            const double value = line.toDouble(&ok);
            if (ok)
                used = value;
        }
        if (used >= 0)
            break;
    }
    // The child disconnects while the simulator still serves it.
    while (child.state() != QProcess::NotRunning && bound.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        child.waitForFinished(5);
    }
    return arrived ? used : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && QByteArray(argv[1]) == "--start")
        return Start(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    MeterSim sim;
    for (int unit = 1; unit <= 128 / ConnectionCount; ++unit)
        ApplySimProfile(sim, unit, QStringLiteral("QuorvaK"));
    if (!sim.StartTcp()) {
        std::fprintf(stderr, "the simulator could not listen\n");
        return 1;
    }
    const QString program = QCoreApplication::applicationFilePath();
    std::vector<double> one;
    std::vector<double> many;
    for (int run = 0; run < Runs; ++run) {
        one.push_back(StartOnce(sim, 1, program));
        many.push_back(StartOnce(sim, 128, program));
        if (one.back() < 0 || many.back() < 0) {
            std::fprintf(stderr, "a start did not reach the simulator\n");
            return 1;
        }
    }
    const double a = Median(one);
    const double b = Median(many);
    std::printf("start-up work to the first request (CPU of the program's process, median of %d starts)\n", Runs);
    std::printf("  1 remembered device:    %8.1f ms\n", a);
    std::printf("  128 remembered devices: %8.1f ms\n", b);
    std::printf("  ratio 128/1:            %8.2f (target <= 2)\n", b / a);
    return 0;
}
