// Three meters of one family (units 1, 2 and 3) on one line, logged every 5 s with more than the
// line reads in an interval, in every family and through every kind of outage: the simulator's
// listener closed longer than the connect time-out and opened again on the same port, the link
// dropped at every request, every meter silent, the gateway refusing every meter (0x0B), and on a
// serial line the peer's pseudo-terminal gone and back. Once the outage ends every device is asked
// again, has values in its rows again within two intervals, and its Device Manager counts go on.
// And an overloaded line loses its groups in turn: over a run, every group file has values.
//
// The line's time is the program clock, moved by what each exchange costs on a real line (a reply
// 200 ms, a time-out 5 s), with the one-second logging tick run at every whole second it passes;
// the real exchanges go to the simulator with short waits.

#include "Clock.h"
#include "DeviceFormWidget.h"
#include "Ferix600Family.h"
#include "Ferix600Profile.h"
#include "FormatSettings.h"
#include "LoggedLineFixture.h"
#include "LoggingRun.h"
#include "MainWindowLink.h"
#include "Messages.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "Ombrel850Profile.h"
#include "Prompts.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaKProfile.h"
#include "QuorvaPFamily.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "QuorvaRFamily.h"
#include "QuorvaRProfile.h"
#include "SchedulerHost.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmPModbus.h"
#include "frmQuorvaRForm.h"
#include "glbQuorvaRLogging.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int IntervalSeconds = 5;
constexpr std::int64_t IntervalMs = IntervalSeconds * 1000;
constexpr std::int64_t ReplyMs = 200; // the connection's scan interval
constexpr std::int64_t TimeoutMs = 5000; // the network reply time-out
const QDateTime Start(QDate(2024, 3, 15), QTime(10, 0, 30));
const int Units[] = { 1, 2, 3 };

using Host = TLoggedLineHost;

struct TFamily {
    const char* Name;
    TDeviceFamilyCreator (*Register)();
    int TypeIndex;
    void (*Fill)(MeterSim& sim, int unit);
    QStringList Groups; // the group files logged
};

void FillK(MeterSim& s, int u)
{
    FillQuorvaKProfile(s, u, QStringLiteral("K:3.02"));
}
void FillP(MeterSim& s, int u)
{
    FillQuorvaPProfile(s, u, QStringLiteral("P5:3.05"));
}
void FillQuorva(MeterSim& s, int u)
{
    FillQuorvaProfile(s, u, QStringLiteral("Quorva"));
}
void FillFerix(MeterSim& s, int u)
{
    FillFerix600Profile(s, u, QStringLiteral("643"));
}
void FillOmbrel(MeterSim& s, int u)
{
    FillOmbrel850Profile(s, u, QStringLiteral("852"));
}
void FillR(MeterSim& s, int u)
{
    FillQuorvaRProfile(s, u, QStringLiteral("R7"));
}

const TFamily Ombrel852 { "Ombrel852", RegisterOmbrel850Family, 18, FillOmbrel, { "Real-Time", "Demand", "Energy" } };
const TFamily Families[] = {
    Ombrel852,
    { "QuorvaK", RegisterQuorvaKFamily, 8, FillK, { "Real-Time", "Demand", "Energy" } },
    { "QuorvaP", RegisterQuorvaPFamily, 6, FillP, { "Real-Time", "Demand", "Energy" } },
    { "Ferix600", RegisterFerix600Family, 16, FillFerix, { "Real-Time", "Energy" } }, // no demand values
    { "Quorva", RegisterQuorvaFamily, 13, FillQuorva, { "Real-Time", "Demand", "Energy" } },
    { "QuorvaR", RegisterQuorvaRFamily, 3, FillR, { "Real-Time", "Demand", "Energy" } },
};

enum class TOutage { ListenerClosed, LinkDropped, Silence, GatewayRefusal, RtuPeerGone };

struct TOutageCase {
    TFamily Family;
    TOutage Outage;
    std::int64_t LengthMs;
};

const char* OutageName(TOutage outage)
{
    switch (outage) {
    case TOutage::ListenerClosed:
        return "ListenerClosed";
    case TOutage::LinkDropped:
        return "LinkDropped";
    case TOutage::Silence:
        return "Silence";
    case TOutage::GatewayRefusal:
        return "GatewayRefusal";
    case TOutage::RtuPeerGone:
        return "RtuPeerGone";
    }
    return "";
}

void PrintTo(const TOutageCase& c, std::ostream* os)
{
    *os << c.Family.Name << "/" << OutageName(c.Outage);
}

class LinkOutage : public ::testing::TestWithParam<TOutageCase> {
protected:
    void SetUp() override
    {
        const TOutageCase& c = GetParam();
        Serial = c.Outage == TOutage::RtuPeerGone;
        // The family stays registered while the test runs (the factory's model change handler
        // knows its forms); whatever was registered before comes back after.
        Previous = c.Family.Register();
        TDeviceTypeEntry type {};
        ASSERT_TRUE(DeviceTypeOf(c.Family.TypeIndex, type));
        Family = type.Family;
        Creator = RegisterDeviceFamily(Family, Previous);
        RegisterDeviceFamily(Family, Creator);
        Registered = true;
        ModelIndex = type.ModelIndex;

        ASSERT_TRUE(QDir(Dir.path()).mkpath("MonData"));
        Lan.Options.TemplateFolder = ShippedTemplateFolder() + "/";
        for (const int unit : Units)
            c.Family.Fill(Sim, unit);
        Sim.SetLogLimit(100000);

        Conn.ConnectionName = QStringLiteral("Net");
        Conn.IsNetwork = !Serial;
        if (Serial) {
            ASSERT_TRUE(Sim.StartRtu()) << Sim.LastError().toStdString();
            ASSERT_TRUE(PlugIn());
            Conn.ModbusRtu->SetPortPaths({ { 3, PortName() } });
            Conn.ModbusRtu->SetPortNum(3);
            Conn.ModbusRtu->SetBaudrate(115200);
        } else {
            ASSERT_TRUE(Sim.StartTcp());
            Conn.ModbusTcp->SetPort(Sim.TcpPort());
            Conn.ModbusTcp->SetConnectTimeout(2000);
        }
        // Short real waits; the program clock counts what they would cost on a real line.
        const auto shorten = [this](auto& master) {
            master.QueryInterval = 1;
            master.FrameInterval = 0;
            master.QueryTimeout = 300;
            const auto scheduler = master.OnAfterResponse;
            master.OnAfterResponse = [this, scheduler, &master](QObject* sender) {
                scheduler(sender);
                AfterExchange(!master.TxFrame.isEmpty(), master.ErrorKind == ekNoReply);
            };
        };
        if (Serial)
            shorten(*Conn.ModbusRtu);
        else
            shorten(*Conn.ModbusTcp);
        for (const int unit : Units) {
            Meters.push_back(MakeMeter(static_cast<std::uint8_t>(unit), Name(Meters.size())));
            ASSERT_TRUE(Meters.back());
        }
        Conn.ActiveDevice = nullptr;
        Run = std::make_unique<TLoggingRun>(Lan);
        Lan.Run = Run.get();
    }

    void TearDown() override
    {
        if (Run)
            Run->StopDataLogging();
        if (Conn.Running) {
            Conn.StopPolling();
            EXPECT_TRUE(QTest::qWaitFor([this] { return !Conn.Running; }, 10000));
        }
        Conn.ModbusRtu->Close();
        Conn.ModbusTcp->Close();
        Conn.DetachAllDevices();
        Lan.Run = nullptr;
        if (Registered) {
            RegisterDeviceFamily(Family, Previous);
            TFormDeviceLogic::SetModelChangeHandler(nullptr);
        }
    }

    // Windowless, as a logged device minimised: only the logging reads go out.
    std::unique_ptr<TDeviceFormBase> MakeMeter(std::uint8_t address, const QString& name)
    {
        std::unique_ptr<TDeviceFormBase> made;
        if (Creator.CreateForm) {
            std::unique_ptr<TFormDeviceLogic> form = Creator.CreateForm(ModelIndex);
            if (!form)
                return made;
            form->HoldDeviceWindow = true;
            form->FormCreate();
            form->DeviceAddress = address;
            form->DeviceMemo = name;
            form->LoggingEnabled = true;
            form->LogItems[liRealTime] = true;
            form->LogItems[liDemand] = Logs("Demand");
            form->LogItems[liEnergy] = true;
            form->LogInterval = IntervalSeconds;
            form->LogIntervalInSeconds = true;
            form->LogFileFormat = 1; // CSV
            form->LogFilePath = Dir.filePath("MonData");
            form->LogFileName = name;
            Lan.Forms.append(form.get());
            made = std::move(form);
        } else {
            auto form = std::make_unique<TFormQuorvaRForm>(nullptr, ModelIndex, TQuorvaRWindowClass {});
            form->FormCreate();
            form->DeviceAddress = address;
            form->DeviceMemo = name;
            form->LogEnabled = true;
            for (const QuorvaR::TQuorvaRLogItem item : { QuorvaR::qliRealTime, QuorvaR::qliDemand, QuorvaR::qliEnergy })
                form->LogItems[item] = true;
            form->LogSettings.LogInterval = IntervalSeconds;
            form->LogSettings.LogIntervalInSeconds = true;
            form->LogSettings.LogFileFormat = 1; // CSV
            form->LogSettings.LogFilePath = Dir.filePath("MonData");
            form->LogSettings.LogFileName = name;
            made = std::move(form);
        }
        Conn.AttachDevice(made.get());
        Lan.Logged.append(LoggedFormOf(made.get()));
        return made;
    }

    void StartLogging()
    {
        if (Serial) {
            // Opened as the program opens a port it lost: another test process's program may hold a
            // terminal for a moment after its own peer has gone.
            ASSERT_TRUE(QTest::qWaitFor([this] { return Conn.ModbusRtu->Open(); }, 3000))
                << Conn.ModbusRtu->OpenError().toStdString();
        } else {
            ASSERT_TRUE(Conn.ModbusTcp->Open());
        }
        ASSERT_TRUE(Conn.StartPolling());
        ASSERT_TRUE(Run->OperateStartMonitor());
        // The ticks come with the line's time, not with the run's own one-second timer.
        const_cast<QTimer&>(Run->MonitoringTimer()).stop();
    }

    // One exchange has ended: the program clock moves by its cost on a real line, every whole second
    // passed gets its logging tick, and the requests the simulator took are stamped with the line's
    // time at which they went out.
    void AfterExchange(bool sent, bool noReply)
    {
        const QStringList log = Sim.RequestLog();
        for (qsizetype k = Logged; k < log.size(); ++k)
            Requests.append({ Elapsed, log[k] });
        Logged = log.size();
        const std::int64_t cost = sent && noReply ? TimeoutMs : ReplyMs;
        const std::int64_t end = Elapsed + cost;
        while (NextSecond <= end) {
            Clock.Advance(NextSecond - Elapsed);
            Elapsed = NextSecond;
            NextSecond += 1000;
            if (Run->LoggingRunning())
                Run->MonitoringTimerTimer();
        }
        Clock.Advance(end - Elapsed);
        Elapsed = end;
        if (Waiting && Elapsed >= Until)
            Waiting->quit();
    }

    // Runs the event loop until the line's time has moved on by `ms`; false when that takes too long.
    bool RunFor(std::int64_t ms)
    {
        Until = Elapsed + ms;
        QEventLoop loop;
        Waiting = &loop;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(240000);
        loop.exec();
        Waiting = nullptr;
        return Elapsed >= Until;
    }

    // The data rows of a device's log of one group, each with the line time (ms) of its stamp.
    QList<std::pair<std::int64_t, QStringList>> Rows(const QString& name, const QString& group) const
    {
        QList<std::pair<std::int64_t, QStringList>> rows;
        const QDir folder(Dir.filePath("MonData"));
        for (const QString& file : folder.entryList({ name + ".*." + group + ".csv" }, QDir::Files)) {
            QFile f(folder.filePath(file));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                if (lines[i] == "EOF")
                    continue;
                const QStringList fields = lines[i].split(',');
                const QDateTime at = QDateTime::fromString(fields.value(0), "yyyy-MM-dd HH:mm:ss");
                rows.append({ at.isValid() ? Start.msecsTo(at) : -1, fields });
            }
        }
        return rows;
    }
    static bool HasValue(const QStringList& row)
    {
        for (qsizetype i = 1; i < row.size(); ++i)
            if (!row[i].isEmpty())
                return true;
        return false;
    }
    // The stamps (line ms) of the rows of `name` with a value in any of its group files.
    QSet<std::int64_t> RowsWithValues(const QString& name) const
    {
        QSet<std::int64_t> stamps;
        for (const QString& group : GetParam().Family.Groups)
            for (const auto& [at, row] : Rows(name, group))
                if (HasValue(row))
                    stamps.insert(at);
        return stamps;
    }
    qsizetype RequestsTo(int unit, std::int64_t from) const
    {
        const QString prefix = QStringLiteral("%1,").arg(unit, 2, 10, QLatin1Char('0'));
        qsizetype count = 0;
        for (const auto& [at, text] : Requests)
            count += at >= from && text.startsWith(prefix) ? 1 : 0;
        return count;
    }

    void BeginOutage()
    {
        switch (GetParam().Outage) {
        case TOutage::ListenerClosed:
            Port = Sim.TcpPort();
            Sim.StopTcp();
            break;
        case TOutage::LinkDropped:
            AddFaultForAll(SimFault::CloseSocket);
            break;
        case TOutage::Silence:
            AddFaultForAll(SimFault::NoReply);
            break;
        case TOutage::GatewayRefusal:
            AddFaultForAll(SimFault::Exception, 0x0B);
            break;
        case TOutage::RtuPeerGone:
            // Unplugged: the port's name goes with the adapter.
            QFile::remove(PortName());
            Sim.StopRtu();
            break;
        }
    }
    bool EndOutage()
    {
        Sim.ClearFaults();
        switch (GetParam().Outage) {
        case TOutage::ListenerClosed:
            return Sim.StartTcp(Port);
        case TOutage::RtuPeerGone:
            // Plugged in again: the port's name leads to the peer anew.
            return Sim.StartRtu() && PlugIn();
        default:
            return true;
        }
    }
    void AddFaultForAll(SimFault::TKind kind, int value = 0)
    {
        SimFault fault;
        fault.Kind = kind;
        fault.Value = value;
        fault.Times = -1;
        for (const int unit : Units) {
            fault.Unit = unit;
            Sim.AddFault(fault);
        }
    }

    // The port's name as an adapter's is: it leads to the simulator's pseudo-terminal while that is
    // plugged in. The terminal's own number is not used: once let go, another test process may be
    // given it at once, and the program, opening its port again, would reach that test's meters.
    QString PortName() const { return Dir.filePath(QStringLiteral("ttyMeters")); }
    bool PlugIn() const { return QFile::link(Sim.RtuPath(), PortName()); }
    // What the line says of itself, for a failure's message.
    std::string LineState() const
    {
        if (!Serial)
            return Conn.ModbusTcp->LinkOpen ? "link open" : "link closed";
        const TSmPolling& rtu = *Conn.ModbusRtu;
        return (rtu.PortOpen ? std::string("port open") : std::string("port closed"))
            + (rtu.PortLost ? ", lost: " : ", ") + rtu.OpenError().toStdString();
    }
    bool Logs(const char* group) const { return GetParam().Family.Groups.contains(QLatin1String(group)); }
    static QString Name(std::size_t i) { return QStringLiteral("Meter%1").arg(Units[i]); }

    bool Serial = false;
    std::uint16_t Port = 0;
    QTemporaryDir Dir;
    ManualClock Clock { Start };
    ClockScope Scope { Clock };
    std::int64_t Elapsed = 0;
    std::int64_t NextSecond = 1000;
    std::int64_t Until = 0;
    QEventLoop* Waiting = nullptr;
    qsizetype Logged = 0;
    QList<std::pair<std::int64_t, QString>> Requests;
    FormatSettingsOverride Neutral { FormatSettings() };
    ScriptedPrompts Asked;
    Host Lan;
    MeterSim Sim;
    TFormPModbus Conn;
    TDeviceFamilyCreator Creator;
    TDeviceFamilyCreator Previous;
    TDeviceFamilyId Family = DeviceFamilyCount;
    bool Registered = false;
    int ModelIndex = 0;
    std::vector<std::unique_ptr<TDeviceFormBase>> Meters;
    std::unique_ptr<TLoggingRun> Run;
};

TEST_P(LinkOutage, EveryDeviceIsAskedAgainAndHasValuesWithinTwoIntervals)
{
    const TOutageCase& c = GetParam();
    // Writes given up during the outage are not this test's; nothing is queued, so none is told.
    Asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    ASSERT_NO_FATAL_FAILURE(StartLogging());
    ASSERT_TRUE(RunFor(15000));
    for (std::size_t i = 0; i < Meters.size(); ++i)
        ASSERT_TRUE(LoggedFormOf(Meters[i].get())->IdentityKnown()) << Name(i).toStdString();

    BeginOutage();
    ASSERT_TRUE(RunFor(c.LengthMs));
    ASSERT_TRUE(EndOutage()) << Sim.LastError().toStdString();
    const std::int64_t back = Elapsed;
    std::vector<int> sentAtBack;
    for (const auto& meter : Meters)
        sentAtBack.push_back(meter->SentCount);
    ASSERT_TRUE(RunFor(2 * IntervalMs));
    std::vector<int> sentSettled;
    for (const auto& meter : Meters)
        sentSettled.push_back(meter->SentCount);
    ASSERT_TRUE(RunFor(4 * IntervalMs));

    for (std::size_t i = 0; i < Meters.size(); ++i) {
        const TDeviceFormBase& meter = *Meters[i];
        SCOPED_TRACE(Name(i).toStdString());
        EXPECT_GT(RequestsTo(Units[i], back), 0) << "asked again after the outage; " << LineState();
        // Its rows have values again within two intervals of the outage's end, and later ones too
        // (on a line this loaded not every row has a value in every file: the losses go round).
        const QSet<std::int64_t> withValues = RowsWithValues(Name(i));
        int soon = 0;
        int later = 0;
        for (const std::int64_t at : withValues) {
            soon += at >= back - IntervalMs && at <= back + 2 * IntervalMs ? 1 : 0;
            later += at > back + 2 * IntervalMs ? 1 : 0;
        }
        EXPECT_GT(soon, 0) << "no row with a value within two intervals of " << back << " ms";
        EXPECT_GT(later, 0) << "no row with a value after " << back + 2 * IntervalMs << " ms";
        // The Device Manager's counts go on.
        EXPECT_GT(sentSettled[i], sentAtBack[i]);
        EXPECT_GT(meter.SentCount, sentSettled[i]);
    }
}

// Three Ombrel 852 logging Real-Time, Demand and Energy every 5 s: more reads than the line carries
// in an interval. What is lost falls on every group in turn: over a run every group file of every
// meter has values, and every interval still has its row.
using OverloadedLine = LinkOutage;

TEST_P(OverloadedLine, EveryGroupHasValuesOverARunAndEveryIntervalItsRow)
{
    const TOutageCase& c = GetParam();
    Asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    ASSERT_NO_FATAL_FAILURE(StartLogging());
    ASSERT_TRUE(RunFor(20000));
    const std::int64_t from = Elapsed;
    ASSERT_TRUE(RunFor(c.LengthMs));
    for (std::size_t i = 0; i < Meters.size(); ++i) {
        SCOPED_TRACE(Name(i).toStdString());
        EXPECT_GT(Meters[i]->LostCount, 0) << "the line is overloaded";
        // Every file of the meter, its own groups' and its users' (the Ombrel 852 splits them).
        const QDir folder(Dir.filePath("MonData"));
        const QStringList files = folder.entryList({ Name(i) + ".*.csv" }, QDir::Files);
        EXPECT_GE(files.size(), c.Family.Groups.size());
        for (const QString& file : files) {
            QFile f(folder.filePath(file));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
            int rows = 0;
            int withValues = 0;
            for (qsizetype k = 1; k < lines.size(); ++k) {
                const QStringList row = lines[k].split(',');
                const QDateTime at = QDateTime::fromString(row.value(0), "yyyy-MM-dd HH:mm:ss");
                if (!at.isValid() || Start.msecsTo(at) < from)
                    continue;
                ++rows;
                withValues += HasValue(row) ? 1 : 0;
            }
            EXPECT_GE(rows, c.LengthMs / IntervalMs - 1) << file.toStdString() << ": a row for every interval";
            EXPECT_GT(withValues, 0) << file.toStdString() << ": " << rows << " rows, none with a value";
        }
    }
}

std::vector<TOutageCase> OutageCases()
{
    std::vector<TOutageCase> cases;
    for (const TFamily& family : Families)
        for (const TOutage outage : { TOutage::ListenerClosed, TOutage::LinkDropped, TOutage::Silence,
                 TOutage::GatewayRefusal, TOutage::RtuPeerGone })
            cases.push_back({ family, outage, 45000 });
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<TOutageCase>& info)
{
    return std::string(info.param.Family.Name) + "_" + OutageName(info.param.Outage);
}

INSTANTIATE_TEST_SUITE_P(EveryFamily, LinkOutage, ::testing::ValuesIn(OutageCases()), CaseName);
// No outage here: only the family and the length of the run count.
INSTANTIATE_TEST_SUITE_P(Ombrel852, OverloadedLine,
    ::testing::Values(TOutageCase { Ombrel852, TOutage::Silence, 120000 }),
    [](const ::testing::TestParamInfo<TOutageCase>& info) { return std::string(info.param.Family.Name); });

} // namespace
