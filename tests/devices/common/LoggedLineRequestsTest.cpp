// Two meters of one family (units 7 and 8) on one line, logged every 5 s, in every family: on Modbus
// TCP, and on a serial line (a pseudo-terminal). The line's time is the program clock, moved by what
// each exchange costs on a real line (a reply 200 ms, a time-out 5 s), with the one-second logging
// tick run at every whole second it passes; the real exchanges go to the simulator with short waits.
//
// A page read nobody answers (the network module's MAC read at unit 254, or a block the meter leaves
// unanswered at its own address) while the device is logged: sent four times and given up, though
// the logging reads between its repeats are answered; the confirmed write queued behind it goes out,
// and the neighbour logs every row. A meter its gateway refuses (exception 0x0B) for 150 s: asked
// again at the pace of the time-out, and logged again within a time-out of answering. A meter that
// never answers (the Quorva K): backed off, so its neighbour's rows stay complete, and back at its
// first reply.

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

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int IntervalSeconds = 5;
constexpr std::int64_t ReplyMs = 200; // the connection's scan interval
constexpr std::int64_t TimeoutMs = 5000; // the network reply time-out
const QDateTime Start(QDate(2024, 3, 15), QTime(10, 0, 30));

using Host = TLoggedLineHost;

struct TFamilyCase {
    const char* Name;
    TDeviceFamilyCreator (*Register)();
    int TypeIndex;
    void (*Fill)(MeterSim& sim, int unit);
    // The page read left unanswered, as queued, and the unit and start address it goes to.
    const char* Read;
    int ReadUnit;
    int ReadAddress;
    bool Serial = false; // on a serial line, else on Modbus TCP
};

void PrintTo(const TFamilyCase& c, std::ostream* os)
{
    *os << c.Name;
}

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

constexpr const char* MacRead = "fe,03,f0,60,00,03"; // the network module's MAC address, at unit 254
constexpr const char* OwnRead = "01,03,01,02,00,0D"; // a block the meter leaves unanswered
constexpr const char* XSeriesRead = "00,03,32,A8,00,16"; // the X-series Voltage Eligibility settings page

// One case per family: a block the meter at its own address leaves unanswered.
const TFamilyCase OwnAddressCases[] = {
    { "QuorvaK", RegisterQuorvaKFamily, 8, FillK, OwnRead, 7, 0x0102 },
    { "QuorvaP", RegisterQuorvaPFamily, 6, FillP, OwnRead, 7, 0x0102 },
    { "Ombrel850", RegisterOmbrel850Family, 18, FillOmbrel, OwnRead, 7, 0x0102 },
    { "Ferix600", RegisterFerix600Family, 16, FillFerix, OwnRead, 7, 0x0102 },
    { "Quorva", RegisterQuorvaFamily, 13, FillQuorva, OwnRead, 7, 0x0102 },
    { "QuorvaR", RegisterQuorvaRFamily, 3, FillR, XSeriesRead, 7, 0x32A8 },
};
// On a serial line: a page read the meter at its own address leaves unanswered (the Quorva K's Net
// Module block).
const TFamilyCase SerialCases[] = {
    { "QuorvaK", RegisterQuorvaKFamily, 8, FillK, OwnRead, 7, 0x0102, true },
    { "QuorvaR", RegisterQuorvaRFamily, 3, FillR, XSeriesRead, 7, 0x32A8, true },
};
// Every family on a serial line.
const TFamilyCase EverySerialCase[] = {
    { "QuorvaK", RegisterQuorvaKFamily, 8, FillK, OwnRead, 7, 0x0102, true },
    { "QuorvaP", RegisterQuorvaPFamily, 6, FillP, OwnRead, 7, 0x0102, true },
    { "Ombrel850", RegisterOmbrel850Family, 18, FillOmbrel, OwnRead, 7, 0x0102, true },
    { "Ferix600", RegisterFerix600Family, 16, FillFerix, OwnRead, 7, 0x0102, true },
    { "Quorva", RegisterQuorvaFamily, 13, FillQuorva, OwnRead, 7, 0x0102, true },
    { "QuorvaR", RegisterQuorvaRFamily, 3, FillR, XSeriesRead, 7, 0x32A8, true },
};
// The families with a network module: its MAC read at 254, where nothing answers.
const TFamilyCase MacReadCases[] = {
    { "QuorvaK", RegisterQuorvaKFamily, 8, FillK, MacRead, 254, 0xF060 },
    { "QuorvaP", RegisterQuorvaPFamily, 6, FillP, MacRead, 254, 0xF060 },
    { "Ombrel850", RegisterOmbrel850Family, 18, FillOmbrel, MacRead, 254, 0xF060 },
};

// A request as the simulator logs it from `unit`: "07,03,01,02,00,0D".
QString AsSent(const QString& queued, int unit)
{
    return (QStringLiteral("%1").arg(unit, 2, 16, QLatin1Char('0')) + queued.mid(2)).toUpper();
}

class LoggedLine : public ::testing::TestWithParam<TFamilyCase> {
protected:
    void SetUp() override
    {
        const TFamilyCase& c = GetParam();
        // The family stays registered while the test runs, so that the factory's model change
        // handler knows its forms (else every reply would end their open logging cycle); whatever
        // was registered before comes back after.
        Previous = c.Register();
        TDeviceTypeEntry type {};
        ASSERT_TRUE(DeviceTypeOf(c.TypeIndex, type));
        Family = type.Family;
        Creator = RegisterDeviceFamily(Family, Previous);
        RegisterDeviceFamily(Family, Creator);
        Registered = true;
        ModelIndex = type.ModelIndex;

        ASSERT_TRUE(QDir(Dir.path()).mkpath("MonData"));
        Lan.Options.TemplateFolder = ShippedTemplateFolder() + "/";
        c.Fill(Sim, 7);
        c.Fill(Sim, 8);
        Sim.SetLogLimit(50000);

        Conn.ConnectionName = QStringLiteral("Net");
        Conn.IsNetwork = !c.Serial;
        if (c.Serial) {
            ASSERT_TRUE(Sim.StartRtu()) << Sim.LastError().toStdString();
            Conn.ModbusRtu->SetPortPaths({ { 3, Sim.RtuPath() } });
            Conn.ModbusRtu->SetPortNum(3);
            // The line's time counts a reply as on a line at 9600 Bd; the pseudo-terminal need not wait as long.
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
        if (c.Serial)
            shorten(*Conn.ModbusRtu);
        else
            shorten(*Conn.ModbusTcp);
        Seven = MakeMeter(7, QStringLiteral("Seven"));
        Eight = MakeMeter(8, QStringLiteral("Eight"));
        ASSERT_TRUE(Seven && Eight);
        // The user works in the window of unit 7: its queued requests take the background turns.
        Conn.ActiveDevice = Seven.get();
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

    // Windowless, as a logged device minimised: only the logging reads and what is queued go out.
    std::unique_ptr<TDeviceFormBase> MakeMeter(std::uint8_t address, const QString& name)
    {
        std::unique_ptr<TDeviceFormBase> made
            = Creator.CreateForm ? MakeLogicForm(address, name) : MakeXSeriesForm(address, name);
        if (!made)
            return made;
        Conn.AttachDevice(made.get());
        Lan.Logged.append(LoggedFormOf(made.get()));
        return made;
    }
    std::unique_ptr<TDeviceFormBase> MakeLogicForm(std::uint8_t address, const QString& name)
    {
        std::unique_ptr<TFormDeviceLogic> form = Creator.CreateForm(ModelIndex);
        if (!form)
            return form;
        form->HoldDeviceWindow = true;
        form->FormCreate();
        form->DeviceAddress = address;
        form->DeviceMemo = name;
        form->LoggingEnabled = true;
        form->LogItems[liRealTime] = true;
        form->LogItems[liEnergy] = LogEnergy;
        form->LogInterval = IntervalSeconds;
        form->LogIntervalInSeconds = true;
        form->LogFileFormat = 1; // CSV
        form->LogFilePath = Dir.filePath("MonData");
        form->LogFileName = name;
        Lan.Forms.append(form.get());
        return form;
    }
    std::unique_ptr<TDeviceFormBase> MakeXSeriesForm(std::uint8_t address, const QString& name)
    {
        auto form = std::make_unique<TFormQuorvaRForm>(nullptr, ModelIndex, TQuorvaRWindowClass {});
        form->FormCreate();
        form->DeviceAddress = address;
        form->DeviceMemo = name;
        form->LogEnabled = true;
        form->LogItems[0] = true; // real-time
        form->LogSettings.LogInterval = IntervalSeconds;
        form->LogSettings.LogIntervalInSeconds = true;
        form->LogSettings.LogFileFormat = 1; // CSV
        form->LogSettings.LogFilePath = Dir.filePath("MonData");
        form->LogSettings.LogFileName = name;
        return form;
    }
    static bool Identified(TDeviceFormBase& form) { return LoggedFormOf(&form)->IdentityKnown(); }

    void StartLogging()
    {
        ASSERT_TRUE(GetParam().Serial ? Conn.ModbusRtu->Open() : Conn.ModbusTcp->Open());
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
        if (ToldAt < 0 && !Asked.Asked().isEmpty())
            ToldAt = Elapsed;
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

    // The line times (ms from the start) at which requests starting with `prefix` went out.
    QList<std::int64_t> SentTimes(const QString& prefix) const
    {
        QList<std::int64_t> times;
        for (const auto& [at, text] : Requests)
            if (text.startsWith(prefix))
                times.append(at);
        return times;
    }

    // The data rows of a device's log of one item group, each with the line time (ms) of its stamp.
    QList<std::pair<std::int64_t, QStringList>> Rows(const QString& name, const QString& group = "Real-Time") const
    {
        QList<std::pair<std::int64_t, QStringList>> rows;
        const QDir folder(Dir.filePath("MonData"));
        for (const QString& file : folder.entryList({ name + ".*" + group + ".csv" }, QDir::Files)) {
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
    static bool Complete(const QStringList& row)
    {
        for (const QString& field : row)
            if (field.isEmpty())
                return false;
        return row.size() > 1;
    }
    // The rows stamped from `from` to `to` (line ms): one per interval, each complete.
    void ExpectEveryRowComplete(const QString& name, std::int64_t from, std::int64_t to) const
    {
        SCOPED_TRACE(name.toStdString());
        int seen = 0;
        for (const auto& [at, row] : Rows(name)) {
            if (at < from || at > to)
                continue;
            ++seen;
            EXPECT_TRUE(Complete(row)) << row.join(',').toStdString();
        }
        EXPECT_GE(seen, static_cast<int>((to - from) / (IntervalSeconds * 1000)) - 1);
    }

    // The logic forms log the Energy group too (set before SetUp).
    bool LogEnergy = false;
    QTemporaryDir Dir;
    ManualClock Clock { Start };
    ClockScope Scope { Clock };
    std::int64_t Elapsed = 0;
    std::int64_t NextSecond = 1000;
    std::int64_t Until = 0;
    QEventLoop* Waiting = nullptr;
    qsizetype Logged = 0;
    std::int64_t ToldAt = -1; // the line time at which the user was first told something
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
    std::unique_ptr<TDeviceFormBase> Seven;
    std::unique_ptr<TDeviceFormBase> Eight;
    std::unique_ptr<TLoggingRun> Run;
};

TEST_P(LoggedLine, AnUnansweredPageReadIsGivenUpAfterFourSendsAndTheWriteBehindItGoesOut)
{
    const TFamilyCase& c = GetParam();
    Asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    SimFault silent;
    silent.Unit = c.ReadUnit;
    silent.Function = 3;
    silent.Address = c.ReadAddress;
    silent.Times = -1;
    Sim.AddFault(silent);
    ASSERT_NO_FATAL_FAILURE(StartLogging());
    ASSERT_TRUE(RunFor(15000));
    ASSERT_TRUE(Identified(*Seven) && Identified(*Eight));

    // The page queues its read, then the user confirms a write.
    const QString write = QStringLiteral("01,06,7F,00,00,01");
    Seven->CommandQueue.append(QString::fromLatin1(c.Read));
    Seven->CommandQueue.append(write);
    const std::int64_t queuedAt = Elapsed;
    ASSERT_TRUE(RunFor(60000));

    const QString read = AsSent(QString::fromLatin1(c.Read), c.ReadUnit);
    const QList<std::int64_t> reads = SentTimes(read);
    EXPECT_EQ(reads.size(), 4) << "the read is given up after its fourth send";
    const QList<std::int64_t> writes = SentTimes(AsSent(write, 7));
    ASSERT_EQ(writes.size(), 1) << "the confirmed write goes out once";
    ASSERT_FALSE(reads.isEmpty());
    EXPECT_GT(writes.first(), reads.last());
    EXPECT_LT(writes.first() - queuedAt, 4 * (TimeoutMs + 2 * IntervalSeconds * 1000));
    // Logging reads of the device went out, and were answered, between the repeats.
    int between = 0;
    for (const auto& [at, text] : Requests)
        between += at > reads.first() && at < reads.last() && text.startsWith("07,03") && text != read ? 1 : 0;
    EXPECT_GT(between, 0);
    EXPECT_GE(Seven->LostCount, 1);

    ExpectEveryRowComplete(QStringLiteral("Eight"), queuedAt, Elapsed - IntervalSeconds * 1000);
}

using GatewayRefusal = LoggedLine;

TEST_P(GatewayRefusal, AMeterItsGatewayRefusesIsAskedAtTheTimeOutsPaceAndLoggedOnceItAnswers)
{
    Asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    ASSERT_NO_FATAL_FAILURE(StartLogging());
    ASSERT_TRUE(RunFor(15000));
    ASSERT_TRUE(Identified(*Seven) && Identified(*Eight));

    SimFault refused;
    refused.Kind = SimFault::Exception;
    refused.Value = 0x0B;
    refused.Unit = 7;
    refused.Times = -1;
    Sim.AddFault(refused);
    const std::int64_t outage = Elapsed;
    ASSERT_TRUE(RunFor(30000));
    // The user confirms a write meanwhile: it is sent within its retries or the user is told, and
    // it never goes out after that.
    const QString write = QStringLiteral("01,06,7F,00,00,01");
    Asked.Answer(PromptAnswer::Ok);
    Seven->CommandQueue.append(write);
    const std::int64_t confirmed = Elapsed;
    ASSERT_TRUE(RunFor(120000));
    ASSERT_EQ(Asked.Asked().size(), 1);
    EXPECT_TRUE(Asked.Asked()[0].Text.contains("exception 0Bh")) << Asked.Asked()[0].Text.toStdString();
    EXPECT_LE(ToldAt - confirmed, 4 * (TimeoutMs + 1000) + 2 * IntervalSeconds * 1000);
    for (const std::int64_t at : SentTimes(AsSent(write, 7)))
        EXPECT_LE(at, ToldAt) << "sent after the user was told it was not";
    Sim.ClearFaults();
    const std::int64_t back = Elapsed;
    ASSERT_TRUE(RunFor(30000));

    // Asked again at the time-out's pace all through the outage: never a gap of much more.
    std::int64_t last = outage;
    std::int64_t longest = 0;
    for (const std::int64_t at : SentTimes(QStringLiteral("07,"))) {
        if (at <= outage)
            continue;
        if (at > back) {
            EXPECT_LE(at - back, TimeoutMs + 1000) << "asked within a time-out of the gateway's return";
            break;
        }
        longest = std::max(longest, at - last);
        last = at;
    }
    EXPECT_LE(longest, TimeoutMs + 1000);
    EXPECT_EQ(Seven->CommStatus, csNormal);
    // Logged again from the interval after it answered; the neighbour throughout.
    ExpectEveryRowComplete(
        QStringLiteral("Seven"), back + TimeoutMs + IntervalSeconds * 1000, Elapsed - IntervalSeconds * 1000);
    ExpectEveryRowComplete(QStringLiteral("Eight"), outage, Elapsed - IntervalSeconds * 1000);
}

// Writes the user confirmed, queued as the family's page queues them, and then the meter falls
// silent for two and a half minutes: each write is either given up with a word or dropped with one
// while the meter is asked who it is, and none goes out once it answers again.
using WaitingWrites = LoggedLine;

TEST_P(WaitingWrites, AreToldAndNeverSentOnceTheMeterIsGivenUp)
{
    const TFamilyCase& c = GetParam();
    Asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    ASSERT_NO_FATAL_FAILURE(StartLogging());
    ASSERT_TRUE(RunFor(15000));
    ASSERT_TRUE(Identified(*Seven) && Identified(*Eight));

    SimFault silent;
    silent.Unit = 7;
    silent.Times = -1;
    Sim.AddFault(silent);
    // The leading field as the family queues a request: the X-series puts "00" for its own address.
    const QString lead = QString::fromLatin1(c.Read).left(2);
    QStringList writes;
    for (const char* reg : { "7F,00", "7F,01", "7F,02", "7F,03" })
        writes << lead + ",06," + reg + ",00,01";
    for (int i = 0; i < writes.size(); ++i)
        Asked.Answer(PromptAnswer::Ok);
    Seven->CommandQueue.append(writes);
    ASSERT_TRUE(RunFor(150000));
    Sim.ClearFaults();
    const std::int64_t back = Elapsed;
    ASSERT_TRUE(RunFor(60000));

    for (const QString& write : writes)
        for (const std::int64_t at : SentTimes(AsSent(write, 7)))
            EXPECT_LT(at, back) << write.toStdString() << " sent once the meter answered again";
    // Every write is named in a word: given up, or not sent.
    static const QRegularExpression many(QStringLiteral("^(\\d+) commands"));
    int told = 0;
    for (const AskedQuestion& q : Asked.Asked()) {
        const QRegularExpressionMatch m = many.match(q.Text);
        told += m.hasMatch() ? m.captured(1).toInt() : 1;
    }
    EXPECT_EQ(told, writes.size()) << Asked.Asked().size() << " words";
    EXPECT_EQ(Seven->CommStatus, csNormal);
}

// Unit 7 never answers; unit 8 does. Both log their Real-Time and Energy groups, and no window is
// open: the line's turns are theirs alone.
class SilentNeighbour : public LoggedLine {
protected:
    void SetUp() override
    {
        LogEnergy = true;
        LoggedLine::SetUp();
    }
};

TEST_P(SilentNeighbour, HealthyRowsStayCompleteAndTheSilentMeterComesBackAtItsFirstReply)
{
    Asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    Sim.RemoveUnit(7);
    Conn.ActiveDevice = nullptr;
    auto* silent = dynamic_cast<TFormDeviceLogic*>(Seven.get());
    ASSERT_TRUE(silent);
    ASSERT_NO_FATAL_FAILURE(StartLogging());

    // Five minutes of the line with the silent meter.
    ASSERT_TRUE(RunFor(300000));
    for (const char* group : { "Real-Time", "Energy" }) {
        int rows = 0;
        int complete = 0;
        for (const auto& [at, row] : Rows(QStringLiteral("Eight"), group)) {
            ++rows;
            complete += Complete(row) ? 1 : 0;
        }
        ASSERT_GE(rows, 58) << group;
        EXPECT_GE(complete * 10, rows * 9) << group << ": " << complete << " of " << rows << " rows complete";
        // Never identified: no cycle reads it with a map it may not have, so it has no rows yet.
        EXPECT_TRUE(Rows(QStringLiteral("Seven"), group).isEmpty()) << group;
    }
    // Asked after waits of 1, 2, 4, 8 and 16 s, then about every 30 s: not at every turn.
    const qsizetype silentRequests = SentTimes(QStringLiteral("07")).size();
    EXPECT_GE(silentRequests, 8);
    EXPECT_LE(silentRequests, 20);
    EXPECT_GT(silent->LostCountLastRecord, 0) << "each interval without it counts as a logging failure";
    EXPECT_EQ(Eight->CommStatus, csNormal);

    // It answers again: back at its first reply, its rows fill again.
    GetParam().Fill(Sim, 7);
    ASSERT_TRUE(RunFor(60000));
    EXPECT_EQ(silent->CommStatus, csNormal);
    EXPECT_FALSE(silent->FirmwareVersion.isEmpty()) << "its identification waited for it";
    for (const char* group : { "Real-Time", "Energy" }) {
        const auto rows = Rows(QStringLiteral("Seven"), group);
        ASSERT_GE(rows.size(), 5) << group;
        for (qsizetype i = rows.size() - 4; i < rows.size(); ++i)
            EXPECT_TRUE(Complete(rows[i].second))
                << group << " row " << i << ": " << rows[i].second.join(',').toStdString();
    }
}

std::string CaseName(const ::testing::TestParamInfo<TFamilyCase>& info)
{
    return std::string(info.param.Name);
}

INSTANTIATE_TEST_SUITE_P(OwnAddress, LoggedLine, ::testing::ValuesIn(OwnAddressCases), CaseName);
INSTANTIATE_TEST_SUITE_P(MacAt254, LoggedLine, ::testing::ValuesIn(MacReadCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Serial, LoggedLine, ::testing::ValuesIn(SerialCases), CaseName);
INSTANTIATE_TEST_SUITE_P(EveryFamily, GatewayRefusal, ::testing::ValuesIn(OwnAddressCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Tcp, WaitingWrites, ::testing::ValuesIn(OwnAddressCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Serial, WaitingWrites, ::testing::ValuesIn(EverySerialCase), CaseName);
INSTANTIATE_TEST_SUITE_P(QuorvaK, SilentNeighbour, ::testing::Values(OwnAddressCases[0]), CaseName);

} // namespace
