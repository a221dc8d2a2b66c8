// The connection object with several test meters on the runtime alone, against the meter simulator
// over TCP and over a pseudo-terminal.

#include "frmPModbus.h"
#include "Clock.h"
#include "DeadlineTimer.h"
#include "MeterSim.h"
#include "PModbusRegistry.h"
#include "Prompts.h"
#include "SchedulerHost.h"
#include "TestMeter.h"

#include <QEventLoop>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int kPort = 3;
const QString IdentRead = QStringLiteral("%1,03,F0,00,00,09");

class TSchedHost : public TSchedulerHost {
public:
    TSchedHost() { Install(this); }
    ~TSchedHost() override { Install(nullptr); }

    bool Logging = false;
    bool NoRefresh = false;
    bool EveryWindow = true;
    const TModbusDevice* Active = nullptr;
    QString Panels[3];
    int Summaries = 0;

    bool LoggingRunning() const override { return Logging; }
    bool NoWindowRefresh() const override { return NoRefresh; }
    bool MultiwindowRefresh() const override { return EveryWindow; }
    const TModbusDevice* ActiveDevice() const override { return Active; }
    QString StatusText(int panel) const override { return Panels[panel]; }
    void SetStatusText(int panel, const QString& text) override { Panels[panel] = text; }
    void UpdateErrorSummary() override { ++Summaries; }
};

// A family that also takes function-03 replies from address 254.
class TFamily254 : public TTestMeter {
public:
    bool AcceptsRegistersFrom254() const override { return true; }
};

// A meter that answers but is never recognised: its identification is asked again after every reply.
class TUnrecognisedFamily : public TTestMeter {
public:
    using TTestMeter::TTestMeter;
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override
    {
        TTestMeter::RegistersReceived(startAddr, values);
        if (startAddr == 0xF000)
            PriorityQueue.append(IdentificationRead);
    }
};

// A meter whose reply to each of its two reads queues the other: its priority requests never run
// out (and none is the same request again, which would let the others go first).
class TEndlessReads : public TTestMeter {
public:
    static inline const QString Read = QStringLiteral("01,03,00,10,00,02");
    static inline const QString Other = QStringLiteral("01,03,00,20,00,02");
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override
    {
        TTestMeter::RegistersReceived(startAddr, values);
        if (startAddr == 0x0010 || startAddr == 0x0020)
            PriorityQueue.append(startAddr == 0x0010 ? Other : Read);
    }
};

// A family whose identification read is asked until answered.
class TIdentifying : public TTestMeter {
public:
    TIdentifying()
        : TTestMeter(0, false)
    {
    }
    QStringList IdentificationReads() const override { return { IdentificationRead }; }
    bool IsIdentificationRequest(const QString& queued) const override { return queued == IdentificationRead; }
};

template <class Family = TTestMeter> std::unique_ptr<Family> Make(std::uint8_t address)
{
    auto device = std::make_unique<Family>();
    device->FormCreate();
    device->DeviceAddress = address;
    device->DeviceMemo = QStringLiteral("Meter");
    return device;
}

QStringList UnitsOf(const QStringList& log)
{
    QStringList units;
    for (const QString& text : log)
        units << text.left(2);
    return units;
}

class PModbusSimTest : public ::testing::TestWithParam<bool> {
protected:
    bool Network() const { return GetParam(); }

    void SetUp() override
    {
        for (int unit : { 1, 2, 3 })
            Sim.AddUnit(unit);
        Conn.ConnectionName = QStringLiteral("Line");
        Conn.IsNetwork = Network();
        if (Network()) {
            ASSERT_TRUE(Sim.StartTcp());
            Conn.ModbusTcp->SetPort(Sim.TcpPort());
            Conn.ModbusTcp->QueryInterval = 20;
            Conn.ModbusTcp->QueryTimeout = 1000; // tests of silent meters shorten it
            Conn.ModbusTcp->SetConnectTimeout(2000);
        } else {
            ASSERT_TRUE(Sim.StartRtu()) << Sim.LastError().toStdString();
            Conn.ModbusRtu->SetPortPaths({ { kPort, Sim.RtuPath() } });
            Conn.ModbusRtu->SetPortNum(kPort);
            Conn.ModbusRtu->QueryInterval = 20;
            Conn.ModbusRtu->QueryTimeout = 1000;
        }
    }

    void TearDown() override
    {
        Conn.ModbusRtu->Close();
        Conn.ModbusTcp->Close();
        Conn.DetachAllDevices();
    }

    void ShortTimeout()
    {
        Conn.ModbusRtu->QueryTimeout = 200;
        Conn.ModbusTcp->QueryTimeout = 250;
    }

    bool Open() { return Network() ? Conn.ModbusTcp->Open() : Conn.ModbusRtu->Open(); }
    // The master's turns so far, with a request or without (those not woken for included).
    long Turns() const { return Network() ? Conn.ModbusTcp->TurnsTaken() : Conn.ModbusRtu->TurnsTaken(); }

    template <class Family = TTestMeter> Family& Add(std::uint8_t address)
    {
        auto device = Make<Family>(address);
        Family& ref = *device;
        Conn.AttachDevice(&ref);
        Owned.push_back(std::move(device));
        return ref;
    }

    bool WaitFor(const std::function<bool()>& condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }
    // Meters 1-3, none with a window but `windowed` (0: none), which reads one block a turn.
    std::vector<TTestMeter*> AddMeters(std::uint8_t windowed = 0)
    {
        std::vector<TTestMeter*> meters;
        for (std::uint8_t unit : { 1, 2, 3 }) {
            auto device = std::make_unique<TTestMeter>(0, unit == windowed);
            device->FormCreate();
            device->DeviceAddress = unit;
            device->DeviceMemo = QStringLiteral("Meter");
            if (unit == windowed)
                device->CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
            Conn.AttachDevice(device.get());
            meters.push_back(device.get());
            Owned.push_back(std::move(device));
        }
        return meters;
    }
    // Polling runs, every meter has identified itself and a round has passed since.
    void StartIdentified(const std::vector<TTestMeter*>& meters)
    {
        ASSERT_TRUE(Open());
        ASSERT_TRUE(Conn.StartPolling());
        ASSERT_TRUE(WaitFor([&] {
            return std::all_of(meters.begin(), meters.end(), [](TTestMeter* m) { return m->CommStatus == csNormal; });
        }));
        const long identified = Turns();
        ASSERT_TRUE(WaitFor([&] { return Turns() >= identified + 6; }));
    }
    bool WaitIdle()
    {
        return WaitFor([this] { return !Conn.Running; });
    }

    TSchedHost Host;
    MeterSim Sim;
    TFormPModbus Conn;
    std::vector<std::unique_ptr<TTestMeter>> Owned;
};

INSTANTIATE_TEST_SUITE_P(Transport, PModbusSimTest, ::testing::Values(false, true),
    [](const auto& info) { return info.param ? std::string("Tcp") : std::string("Rtu"); });

TEST_P(PModbusSimTest, ServesPriorityFirstThenBackgroundInTurn)
{
    for (std::uint8_t address : { 1, 2, 3 })
        Add(address).CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([this] { return Sim.RequestLog().size() >= 9; }));
    const QStringList log = Sim.RequestLog().mid(0, 9);
    EXPECT_EQ(log.mid(0, 3), QStringList({ IdentRead.arg("01"), IdentRead.arg("02"), IdentRead.arg("03") }));
    EXPECT_EQ(log.mid(3),
        QStringList({ "01,03,00,10,00,02", "02,03,00,10,00,02", "03,03,00,10,00,02", "01,03,00,10,00,02",
            "02,03,00,10,00,02", "03,03,00,10,00,02" }));

    // Only the active device's window is refreshed; the others still get their priority reads.
    Host.EveryWindow = false;
    ASSERT_EQ(Conn.ActiveDevice, Owned[2].get()); // the one attached last
    Host.Active = Owned[2].get();
    Owned[0]->PriorityQueue << QStringLiteral("01,03,00,20,00,01");
    const int from = static_cast<int>(Sim.RequestLog().size());
    ASSERT_TRUE(WaitFor([&] { return Sim.RequestLog().size() >= from + 8; }));
    const QStringList later = Sim.RequestLog().mid(from + 2);
    EXPECT_TRUE(Sim.RequestLog().mid(from).contains("01,03,00,20,00,01"));
    EXPECT_EQ(UnitsOf(later).count("03"), later.size()) << later.join(' ').toStdString();

    // Traffic of the active device in the status bar: the reply of 2 registers is longer than shown.
    const int limit = Network() ? 12 : 8;
    ASSERT_TRUE(WaitFor([&] { return Host.Panels[2].endsWith("..."); }));
    EXPECT_TRUE(Host.Panels[1].startsWith("TXD:  ")) << Host.Panels[1].toStdString();
    EXPECT_FALSE(Host.Panels[1].contains("...")); // the request fits
    EXPECT_EQ(Host.Panels[1].size(), 6 + 3 * limit);
    EXPECT_EQ(Host.Panels[2].size(), 6 + 3 * limit + 3);

    EXPECT_TRUE(Conn.StopPolling());
    EXPECT_TRUE(WaitIdle());
    for (int k = 0; k < 3; ++k) // each caption is its own device's again
        EXPECT_EQ(Owned[k]->Caption(), QStringLiteral("Meter (Line,%1)").arg(k + 1));
}

TEST_P(PModbusSimTest, RoutesRepliesByFunctionAndAddress)
{
    Sim.SetAlias(254, 1);
    auto& plain = Add(1);
    auto& wide = Add<TFamily254>(2);
    plain.CommandQueue << "01,03,00,00,00,02"
                       << "01,01,00,00,00,02"
                       << "01,02,00,00,00,02"
                       << "01,10,00,20,00,01,02,00,05"
                       << "01,06,00,21,00,07"
                       << "01,03,00,30,00,01"
                       << "FE,03,00,00,00,02";
    wide.CommandQueue << "FE,03,00,00,00,02";
    Sim.AddFault({ SimFault::Exception, 2, 50, 1, 3, 0x30, 1 });
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor(
        [&] { return plain.CommandQueue.isEmpty() && plain.LostCount == 1 && !plain.FailedSends(ckCommandQueue); }));
    ASSERT_TRUE(WaitFor([&] { return wide.Window()->Calls.contains("Registers 0 2"); }));
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(plain.Window()->Calls.filter(QRegularExpression("^(Registers|Coils|Inputs|Write|Exception)")),
        QStringList(
            { "Registers 61440 9", "Registers 0 2", "Coils 0 2", "Inputs 0 2", "Write 32 1", "Exception 3 2" }));
    // The 254 reply reaches only the family that asks 254; for the other it is not the answer, so it
    // is counted and repeated like any failure, and finally lost.
    EXPECT_EQ(Sim.RequestLog().count("FE,03,00,00,00,02"), 1 + 4);
    EXPECT_EQ(plain.ErrorCount, 4);
    EXPECT_EQ(plain.NoResponseCount, 0);
    EXPECT_EQ(wide.ErrorCount, 0);
    EXPECT_EQ(wide.LostCount, 0);
}

// Another unit answering from 254 must not feed a device whose request went to its own address:
// only the request sent to 254 takes the reply from there.
TEST(PModbusRouting, RegistersFrom254AnswerOnlyARequestSentTo254)
{
    TFormPModbus conn;
    auto device = Make<TFamily254>(1);
    conn.AttachDevice(device.get());
    conn.Running = true;
    const QList<std::uint16_t> words { 7, 8 };

    device->CommandQueue << "01,03,10,00,00,02";
    QString request;
    conn.ModbusRtuQueryData(nullptr, request);
    ASSERT_EQ(request, "01,03,10,00,00,02");
    conn.ModbusRtuF03Response(nullptr, 254, 0x1000, words);
    EXPECT_FALSE(device->Window()->Calls.contains("Registers 4096 2"));
    conn.ModbusRtuF03Response(nullptr, 1, 0x1000, words);
    EXPECT_TRUE(device->Window()->Calls.contains("Registers 4096 2"));

    device->CommandQueue << "fe,03,f0,60,00,02";
    conn.ModbusRtuQueryData(nullptr, request);
    ASSERT_EQ(request, "fe,03,f0,60,00,02");
    conn.ModbusRtuF03Response(nullptr, 254, 0xF060, words);
    EXPECT_TRUE(device->Window()->Calls.contains("Registers 61536 2"));
    conn.Running = false;
    conn.DetachAllDevices();
}

// A gateway with nothing at 254 refuses the Net Module's MAC read with an exception. The refusal is
// dropped like any reply from another address, and the request stands as answered: sent once, no
// error, no link reset, and the device stays "Normal".
TEST_P(PModbusSimTest, ExceptionFromAddress254IsDroppedAndTheRequestStandsAnswered)
{
    Sim.AddUnit(254).Strict = true;
    auto& wide = Add<TFamily254>(1);
    auto& plain = Add(2);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return wide.CommStatus == csNormal && plain.CommStatus == csNormal; }));
    const int accepted = Network() ? Sim.TcpConnectionsAccepted() : 0;
    Sim.ClearLog();
    const QString macRead = QStringLiteral("FE,03,F0,60,00,03");
    wide.CommandQueue << macRead;
    plain.CommandQueue << macRead;
    ASSERT_TRUE(WaitFor([&] { return Sim.RequestLog().count(macRead) >= 2; }));
    const long turns = Turns();
    ASSERT_TRUE(WaitFor([&] { return Turns() >= turns + 4; })); // repeats would come now
    EXPECT_EQ(wide.CommStatus, csNormal);
    EXPECT_EQ(plain.CommStatus, csNormal);
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(Sim.RequestLog(), QStringList({ macRead, macRead }));
    for (TTestMeter* device : { static_cast<TTestMeter*>(&wide), &plain }) {
        EXPECT_EQ(device->ErrorCount, 0);
        EXPECT_EQ(device->LostCount, 0);
        EXPECT_TRUE(device->Window()->Calls.filter("Exception").isEmpty());
    }
    if (Network()) {
        EXPECT_EQ(Sim.TcpConnectionsAccepted(), accepted);
    }
}

TEST_P(PModbusSimTest, RepeatsFailedRequestsAndResetsTheLinkButNeverRepeatsACoilCommand)
{
    auto& meter = Add(1);
    ShortTimeout();
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal; }));
    const int accepted = Network() ? Sim.TcpConnectionsAccepted() : 0;
    Sim.ClearLog();
    Sim.AddFault({ SimFault::NoReply, 0, 50, 1, 3, 0x40, 2 });
    Sim.AddFault({ SimFault::NoReply, 0, 50, 1, 5, -1, 1 });
    ScriptedPrompts prompts;
    prompts.Answer(PromptAnswer::Ok); // the coil command given up is told
    meter.CommandQueue << "01,03,00,40,00,01"
                       << "01,05,00,00,FF,00"
                       << "01,03,00,41,00,01";
    ASSERT_TRUE(
        WaitFor([&] { return Sim.RequestLog().contains("01,03,00,41,00,01") && meter.CommandQueue.isEmpty(); }));
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());

    EXPECT_EQ(Sim.RequestLog(),
        QStringList({ "01,03,00,40,00,01", "01,03,00,40,00,01", "01,03,00,40,00,01", "01,05,00,00,FF,00",
            "01,03,00,41,00,01" }));
    EXPECT_EQ(meter.NoResponseCount, 3);
    EXPECT_EQ(meter.LostCount, 1); // the coil command
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Caption.isEmpty(), false);
    EXPECT_TRUE(prompts.Asked()[0].Text.contains("given up after one attempt"))
        << prompts.Asked()[0].Text.toStdString();
    if (Network()) {
        EXPECT_EQ(Sim.TcpConnectionsAccepted(), accepted + 2); // a new connection before each repeat
    }
}

// A meter that answers a read with fewer registers than asked: each answer fails as soon as it is in,
// so the read is sent four times and given up long before a single reply time-out has passed.
TEST_P(PModbusSimTest, ReplyThatIsNotTheAnswerIsRetriedAtOnceAndCounted)
{
    auto& meter = Add(1);
    Conn.ModbusRtu->QueryTimeout = 60000;
    Conn.ModbusTcp->QueryTimeout = 60000;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal; }));
    Sim.ClearLog();
    const int errors = meter.ErrorCount;
    Sim.AddFault({ SimFault::RegisterCount, 1, 50, 1, 3, 0x40, -1 });
    meter.CommandQueue << "01,03,00,40,00,02";
    ASSERT_TRUE(WaitFor([&] { return meter.LostCount == 1; }));
    EXPECT_EQ(meter.CommStatus, csFailure);
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Sim.RequestLog(), QStringList(4, "01,03,00,40,00,02"));
    EXPECT_EQ(meter.ErrorCount - errors, 4);
    EXPECT_EQ(meter.NoResponseCount, 0);
}

TEST_P(PModbusSimTest, SilentMeterDoesNotStopTheOthers)
{
    Sim.RemoveUnit(2);
    ShortTimeout();
    for (std::uint8_t address : { 1, 2, 3 })
        Add(address).CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([this] { return UnitsOf(Sim.RequestLog()).count("02") >= 5; }, 20000));
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());

    const QStringList units = UnitsOf(Sim.RequestLog());
    int last = -1;
    for (int i = 0; i < units.size(); ++i) {
        if (units[i] != "02")
            continue;
        if (last >= 0) {
            const QStringList between = units.mid(last + 1, i - last - 1);
            EXPECT_TRUE(between.contains("01") && between.contains("03")) << units.join(' ').toStdString();
        }
        last = i;
    }
    for (int k : { 0, 2 })
        EXPECT_TRUE(Owned[k]->Window()->Calls.contains("Registers 16 2")) << "live meter " << k;
    EXPECT_GE(Owned[1]->NoResponseCount, 5);
}

// A meter that keeps timing out is asked after 1, 2, 4, 8 and 16 s, then every 30 s of the program
// clock while its neighbour is served; its logging reads are dropped and counted while it waits (the
// identification it still needs stays), and its first reply brings it back to the normal rate.
TEST_P(PModbusSimTest, SilentMeterBacksOffAndComesBackAtItsFirstReply)
{
    ManualClock clock;
    ClockScope scope(clock);
    Sim.RemoveUnit(2);
    ShortTimeout();
    auto& live = Add(1);
    live.CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    auto& silent = Add(2);
    silent.CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    auto asked = [this](const char* unit) { return static_cast<int>(UnitsOf(Sim.RequestLog()).count(unit)); };
    // The live meter is served a few times more: the silent one had its chances to be asked.
    auto liveGoesOn = [&] {
        const int before = asked("01");
        return WaitFor([&] { return asked("01") >= before + 4; });
    };
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return silent.NoResponseCount == 2; }));
    ASSERT_TRUE(liveGoesOn());
    ASSERT_EQ(asked("02"), 2);

    // Logging reads that come while it waits are dropped at once, the cycle ends and the loss counts.
    silent.LoggingEnabled = true;
    live.LoggingEnabled = true;
    Host.Logging = true;
    const int lost = silent.LostCount;
    silent.StartMonitoringCycle();
    live.StartMonitoringCycle();
    ASSERT_TRUE(WaitFor([&] { return !silent.IsMonitoringCycleOpen() && !live.IsMonitoringCycleOpen(); }));
    EXPECT_EQ(silent.LostCountLastRecord, 3);
    EXPECT_EQ(silent.LostCount, lost + 3);
    EXPECT_EQ(silent.PriorityQueue.size(), 1) << "the identification stays for its next attempt";
    EXPECT_EQ(live.LostCountLastRecord, 0);
    EXPECT_EQ(asked("02"), 2);

    int attempts = 2;
    for (int wait : { 1000, 2000, 4000, 8000, 16000, 30000, 30000 }) {
        clock.Advance(wait - 1);
        ASSERT_TRUE(liveGoesOn());
        ASSERT_EQ(asked("02"), attempts) << "asked before its wait of " << wait << " ms was over";
        clock.Advance(1);
        ASSERT_TRUE(WaitFor([&] { return silent.NoResponseCount == attempts + 1; })) << wait;
        ++attempts;
    }
    EXPECT_EQ(asked("02"), attempts);

    // Back at its first reply: asked as often as its neighbour without the clock moving.
    Sim.AddUnit(2);
    clock.Advance(30000);
    ASSERT_TRUE(WaitFor([&] { return silent.CommStatus == csNormal; }));
    ASSERT_TRUE(WaitFor([&] { return asked("02") >= attempts + 5; }));
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
}

// A neighbour whose priority reads never run out (a line that cannot carry its logging): a meter
// backed off lets them go first once its wait is over, for 30 s (MaxDeferralMs) of the
// program clock and no longer. Not for a few choices: each costs the line a scan and the silent
// meter's attempt a whole time-out, so it would take nearly every other second of its line.
TEST_P(PModbusSimTest, ABackedOffMeterLetsItsNeighboursPriorityReadsGoFirstForABoundedTime)
{
    ManualClock clock;
    ClockScope scope(clock);
    Sim.RemoveUnit(2);
    ShortTimeout();
    auto& live = Add<TEndlessReads>(1);
    auto& silent = Add(2);
    auto asked = [this](const char* unit) { return static_cast<int>(UnitsOf(Sim.RequestLog()).count(unit)); };
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return silent.NoResponseCount == 2 && live.CommStatus == csNormal; }));
    live.PriorityQueue.append(TEndlessReads::Read);
    ASSERT_EQ(asked("02"), 2);

    // Its wait of 1 s is over; the neighbour's reads go first, on and on.
    clock.Advance(1000);
    int before = asked("01");
    ASSERT_TRUE(WaitFor([&] { return asked("01") >= before + 20; }));
    clock.Advance(30000 - 1);
    before = asked("01");
    ASSERT_TRUE(WaitFor([&] { return asked("01") >= before + 20; }));
    EXPECT_EQ(asked("02"), 2) << "asked between its neighbour's priority reads";
    // Then it has its turn, though the neighbour's reads have not run out.
    clock.Advance(1);
    EXPECT_TRUE(WaitFor([&] { return silent.NoResponseCount == 3; })) << "kept from its turn for good";
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
}

// A gateway's "no meter answered" (0x0A, 0x0B) is an outage of the meter, as a time-out is: counted
// as no response and as an error, repeated, given up and counted lost, and the status is Failure.
// Other exception codes answer the request, as before.
TEST_P(PModbusSimTest, AGatewaysNoMeterAnsweredIsAFailureAsATimeOutIs)
{
    struct {
        int Code;
        bool Outage;
    } const cases[] = { { 0x0B, true }, { 0x0A, true }, { 0x02, false }, { 0x04, false } };
    auto& meter = Add(1);
    ShortTimeout();
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal; }));
    const QString read = QStringLiteral("01,03,00,40,00,01");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        Sim.ClearFaults();
        Sim.ClearLog();
        const int errors = meter.ErrorCount;
        const int silent = meter.NoResponseCount;
        const int lost = meter.LostCount;
        Sim.AddFault({ SimFault::Exception, c.Code, 50, 1, 3, 0x40, -1 });
        meter.CommandQueue << read;
        ASSERT_TRUE(WaitFor([&] { return Sim.RequestLog().count(read) >= (c.Outage ? 4 : 1); }));
        const long turns = Turns();
        ASSERT_TRUE(WaitFor([&] { return Turns() >= turns + 4 && meter.CommandQueue.isEmpty(); }));
        EXPECT_EQ(Sim.RequestLog().count(read), c.Outage ? 4 : 1);
        EXPECT_EQ(meter.ErrorCount - errors, c.Outage ? 4 : 0);
        EXPECT_EQ(meter.NoResponseCount - silent, c.Outage ? 4 : 0);
        EXPECT_EQ(meter.LostCount - lost, c.Outage ? 1 : 0);
        EXPECT_EQ(meter.CommStatus, c.Outage ? csFailure : csNormal);
        // The meter answers again: Normal at its first reply.
        Sim.ClearFaults();
        const qsizetype asked = Sim.RequestLog().count(read);
        meter.CommandQueue << read;
        ASSERT_TRUE(WaitFor([&] { return Sim.RequestLog().count(read) > asked && meter.CommStatus == csNormal; }));
        const long answered = Turns();
        ASSERT_TRUE(WaitFor([&] { return Turns() >= answered + 2; }));
    }
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
}

// An identification refused by an exception reply (a gateway's 0x0B or 0x0A, a meter's 0x04, 0x06 or
// 0x02), alone on its line: asked again one reply time-out after each refusal, however long the
// refusals go on, so the meter is asked within one time-out of answering. Nobody else needs the
// turns: the wait does not grow.
TEST_P(PModbusSimTest, ARefusedIdentificationAloneOnItsLineKeepsThePaceOfAnUnansweredRead)
{
    ManualClock clock;
    ClockScope scope(clock);
    ShortTimeout();
    const int timeout = Network() ? Conn.ModbusTcp->QueryTimeout : Conn.ModbusRtu->QueryTimeout;
    TIdentifying& meter = Add<TIdentifying>(1);
    const QString identification = IdentRead.arg(1, 2, 10, QLatin1Char('0'));
    const auto asked = [&] { return static_cast<int>(Sim.RequestLog().count(identification)); };
    ASSERT_TRUE(Open());
    for (int code : { 0x0B, 0x0A, 0x04, 0x06, 0x02 }) {
        SCOPED_TRACE(code);
        Sim.ClearLog();
        Sim.AddFault({ SimFault::Exception, code, 50, 1, 3, 0xF000, -1 });
        ASSERT_TRUE(Conn.StartPolling());
        ASSERT_TRUE(WaitFor([&] { return asked() == 1; }));
        for (int attempt = 2; attempt <= 7; ++attempt) {
            clock.Advance(timeout - 1);
            const long turns = Turns();
            ASSERT_TRUE(WaitFor([&] { return Turns() >= turns + 4; }));
            ASSERT_EQ(asked(), attempt - 1) << "asked again before the reply time-out";
            clock.Advance(1);
            ASSERT_TRUE(WaitFor([&] { return asked() == attempt; })) << "not asked again at attempt " << attempt;
        }
        EXPECT_EQ(meter.CommStatus, csFailure);
        // The meter answers: asked within one reply time-out, and identified.
        Sim.ClearFaults();
        clock.Advance(timeout);
        ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal && !meter.IdentificationPending; }));
        EXPECT_TRUE(Conn.StopPolling());
        ASSERT_TRUE(WaitIdle());
    }
}

TEST_P(PModbusSimTest, UnrecognisedMeterDoesNotStopTheOthers)
{
    Add(1).CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    Add<TUnrecognisedFamily>(2);
    Add(3).CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([this] { return UnitsOf(Sim.RequestLog()).count("02") >= 6; }));
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
    for (int k : { 0, 2 })
        EXPECT_TRUE(Owned[k]->Window()->Calls.contains("Registers 16 2")) << "live meter " << k;
    const QStringList log = Sim.RequestLog();
    const int cyclic = static_cast<int>(log.count("01,03,00,10,00,02") + log.count("03,03,00,10,00,02"));
    EXPECT_GE(cyclic, 6) << log.join(' ').toStdString();
}

TEST_P(PModbusSimTest, OnlyLoggingReadsWhileLoggingWithoutWindowRefresh)
{
    auto& meter = Add(1);
    meter.CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    meter.LoggingEnabled = true;
    Host.Logging = true;
    Host.NoRefresh = true;
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(Conn.IsLoggingConnection());
    ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal; }));
    meter.StartMonitoringCycle();
    ASSERT_TRUE(WaitFor([&] { return !meter.IsMonitoringCycleOpen(); }));
    const long turns = Turns();
    ASSERT_TRUE(WaitFor([&] { return Turns() >= turns + 5; })); // idle exchanges
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Sim.RequestLog(),
        QStringList({ IdentRead.arg("01"), "01,03,40,00,00,20", "01,03,41,00,00,10", "01,03,42,00,00,08" }));
}

TEST_P(PModbusSimTest, StopWaitsForTheRequestInFlight)
{
    auto& meter = Add(1);
    meter.CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    Conn.ModbusRtu->QueryTimeout = 2000;
    Conn.ModbusTcp->QueryTimeout = 2000;
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Conn.StopPolling()); // not running
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal; }));
    Sim.AddFault({ SimFault::Delay, 300, 50, 1, 3, 0x10, 1 });
    ASSERT_TRUE(WaitFor([&] { return Sim.PendingFaults() == 0; })); // the delayed request is in flight
    meter.CommandQueue << "01,03,00,50,00,01";
    ASSERT_TRUE(Conn.StopPolling());
    EXPECT_FALSE(Conn.IsRunning());
    EXPECT_TRUE(Conn.Running);
    EXPECT_TRUE(meter.CommandQueue.isEmpty());
    EXPECT_FALSE(Conn.StartPolling()); // still stopping
    const int before = static_cast<int>(meter.Window()->Calls.count("Registers 16 2"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(meter.Window()->Calls.count("Registers 16 2"), before + 1); // the delayed reply was handled
    EXPECT_EQ(meter.CommStatus, csUnknown);
    EXPECT_FALSE(Sim.RequestLog().contains("01,03,00,50,00,01"));

    // A master that stopped querying by itself (its port was closed and opened again): the end of
    // polling runs at once.
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal; }));
    if (Network()) {
        Conn.ModbusTcp->Close();
        ASSERT_TRUE(Conn.ModbusTcp->Open());
    } else {
        Conn.ModbusRtu->Close();
        ASSERT_TRUE(Conn.ModbusRtu->Open());
    }
    ASSERT_TRUE(Conn.StopPolling());
    EXPECT_FALSE(Conn.Running);
}

// A meter may be replaced while its connection is stopped: started again, the connection asks it
// who it is before anything else, and no cycle opens until it has answered.
TEST_P(PModbusSimTest, AStoppedConnectionStartedAgainAsksWhoTheMeterIsFirst)
{
    auto& meter = Add<TIdentifying>(1);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal && !meter.RenewingIdentity(); }));
    ASSERT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
    const QString identification = QStringLiteral("01,03,F0,00,00,09");
    const qsizetype asked = Sim.RequestLog().count(identification);
    ASSERT_GT(asked, 0);
    ASSERT_TRUE(Conn.StartPolling());
    EXPECT_TRUE(meter.RenewingIdentity()) << "a cycle could open before the meter has said who it is";
    ASSERT_TRUE(WaitFor([&] { return Sim.RequestLog().count(identification) > asked; }));
    EXPECT_TRUE(WaitFor([&] { return !meter.RenewingIdentity(); }));
}

// A connection whose devices have nothing to send is not woken for its turns: over 40 turns its
// timer fires at most once (it fired for every turn before). Work given to a device meanwhile
// goes out at the next turn, as it did when every turn was woken for.
TEST_P(PModbusSimTest, IdleTurnsAreNotWokenForAndWorkGoesOutAtTheNextTurn)
{
    const std::vector<TTestMeter*> meters = AddMeters(); // no window: nothing to read cyclically
    TSmPollingCore* master = Network() ? static_cast<TSmPollingCore*>(Conn.ModbusTcp) : Conn.ModbusRtu;
    // After a round in which every background turn finds nothing, every turn is idle.
    StartIdentified(meters);
    if (HasFatalFailure())
        return;
    const qsizetype sent = Sim.RequestLog().size();

    auto* timer = master->findChild<TDeadlineTimer*>();
    ASSERT_NE(timer, nullptr);
    int firings = 0;
    QObject::connect(timer, &TDeadlineTimer::Expired, timer, [&] { ++firings; });
    const long from = master->TurnsTaken();
    ASSERT_TRUE(WaitFor([&] { return master->TurnsTaken() >= from + 40; }));
    EXPECT_LE(firings, 1);
    EXPECT_EQ(Sim.RequestLog().size(), sent);

    // A write queued for the second meter: the turns passed are taken at once, and the request goes
    // out in the turn after the one in progress.
    long sentInTurn = -1;
    const TRxTxDataEvent shown = master->OnSendData;
    master->OnSendData = [&, shown](QObject* sender, const QByteArray& data) {
        if (sentInTurn < 0)
            sentInTurn = master->Turns;
        shown(sender, data);
    };
    meters[1]->PriorityQueue.append(QStringLiteral("01,03,00,50,00,01"));
    const long eventTurn = master->Turns;
    EXPECT_EQ(eventTurn, master->TurnsTaken());
    ASSERT_TRUE(WaitFor([&] { return Sim.RequestLog().contains(QStringLiteral("02,03,00,50,00,01")); }));
    EXPECT_EQ(sentInTurn, eventTurn + 1);
    EXPECT_EQ(Sim.RequestLog().size(), sent + 1);
    master->OnSendData = shown;

    // Stopped while idle: the turn in progress ends at its own time, and polling ends.
    const long beforeStop = master->TurnsTaken();
    ASSERT_TRUE(WaitFor([&] { return master->TurnsTaken() >= beforeStop + 10; }));
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
    EXPECT_LE(master->Turns, master->TurnsTaken());
}

// The turns after a request that would send nothing are not woken for either: one meter of three
// reads its window, and each of its requests costs the line's timer two firings (the end of the
// exchange, the start of its next turn) where it cost three. Its requests still go out three turns
// apart, each turn the query interval and 1 ms, and work given meanwhile goes out at the next turn.
TEST_P(PModbusSimTest, TheTurnsAfterARequestAreNotWokenForWhenTheySendNothing)
{
    const std::vector<TTestMeter*> meters = AddMeters(1);
    TSmPollingCore* master = Network() ? static_cast<TSmPollingCore*>(Conn.ModbusTcp) : Conn.ModbusRtu;
    // Long enough for the serial reply to be in by the test at the end of the interval.
    master->QueryInterval = 40;
    StartIdentified(meters);
    if (HasFatalFailure())
        return;

    auto* timer = master->findChild<TDeadlineTimer*>();
    ASSERT_NE(timer, nullptr);
    int firings = 0;
    QObject::connect(timer, &TDeadlineTimer::Expired, timer, [&] { ++firings; });
    std::vector<std::int64_t> sends;
    long sentInTurn = -1;
    const TRxTxDataEvent shown = master->OnSendData;
    master->OnSendData = [&, shown](QObject* sender, const QByteArray& data) {
        sends.push_back(TSmPollingCore::MonotonicNs());
        if (sentInTurn < 0)
            sentInTurn = master->Turns;
        shown(sender, data);
    };
    const qsizetype from = Sim.RequestLog().size();
    ASSERT_TRUE(WaitFor([&] { return Sim.RequestLog().size() >= from + 20; }));
    const int requests = static_cast<int>(sends.size());
    const int fired = firings;
    EXPECT_LE(fired, 2 * requests + 2) << requests << " requests";
    EXPECT_EQ(UnitsOf(Sim.RequestLog().mid(from)).count(QStringLiteral("01")), Sim.RequestLog().size() - from);
    const std::int64_t turnNs = (master->QueryInterval + 1) * 1'000'000LL;
    // Measured over the whole run: one send held up by a loaded machine brings the next one nearer
    // on the line's own schedule, so a single gap may be short while the pace is right.
    ASSERT_GE(sends.size(), 2U);
    const auto gaps = static_cast<std::int64_t>(sends.size() - 1);
    EXPECT_GE(sends.back() - sends.front(), gaps * 3 * turnNs - 500'000) << sends.size() << " sends";

    // A write queued for the third meter: it goes out in the turn after the one in progress.
    sentInTurn = -1;
    const qsizetype before = Sim.RequestLog().size();
    meters[2]->PriorityQueue.append(QStringLiteral("01,03,00,50,00,01"));
    const long eventTurn = master->Turns;
    EXPECT_EQ(eventTurn, master->TurnsTaken());
    ASSERT_TRUE(WaitFor([&] { return Sim.RequestLog().mid(before).contains(QStringLiteral("03,03,00,50,00,01")); }));
    EXPECT_EQ(sentInTurn, eventTurn + 1);
    EXPECT_EQ(Sim.RequestLog().at(before), QStringLiteral("03,03,00,50,00,01"));
    master->OnSendData = shown;

    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
    EXPECT_LE(master->Turns, master->TurnsTaken());
}

// A meter that falls silent and answers again on a line that skips its idle turns. The line's time is
// the program clock, moved by what each exchange costs on a real line (a reply 200 ms, a time-out
// 3 s), and a logging cycle opens on both meters every 5 s of it: a line that stops taking turns
// stops its own time. After its run of no-replies the meter is asked who it is; waiting out its
// back-off it is passed by, and once it answers again it is identified and read again.
TEST_P(PModbusSimTest, ASilentMeterAnsweringAgainIsAskedWhoItIsWhileIdleTurnsAreSkipped)
{
    ManualClock clock;
    ClockScope scope(clock);
    TSmPollingCore* master = Network() ? static_cast<TSmPollingCore*>(Conn.ModbusTcp) : Conn.ModbusRtu;
    TSmModbusEvents& events
        = Network() ? static_cast<TSmModbusEvents&>(*Conn.ModbusTcp) : static_cast<TSmModbusEvents&>(*Conn.ModbusRtu);
    master->QueryInterval = 1;
    master->FrameInterval = 0;
    ShortTimeout();
    TIdentifying& healthy = Add<TIdentifying>(1);
    TIdentifying& meter = Add<TIdentifying>(2);

    std::int64_t elapsed = 0;
    std::int64_t nextCycle = 5000;
    std::int64_t until = 0;
    QEventLoop* waiting = nullptr;
    const TNotifyEvent scheduler = events.OnAfterResponse;
    events.OnAfterResponse = [&, scheduler](QObject* sender) {
        scheduler(sender);
        const std::uint8_t kind = Network() ? Conn.ModbusTcp->ErrorKind : Conn.ModbusRtu->ErrorKind;
        const std::int64_t cost = !master->TxFrame.isEmpty() && kind == ekNoReply ? 3000 : 200;
        clock.Advance(cost);
        elapsed += cost;
        while (nextCycle <= elapsed) {
            nextCycle += 5000;
            for (TIdentifying* device : { &healthy, &meter })
                if (!device->IsMonitoringCycleOpen())
                    device->StartMonitoringCycle();
        }
        if (waiting && elapsed >= until)
            waiting->quit();
    };
    // Runs until the line's time has moved on by `ms`; false when the line stops before.
    const auto runFor = [&](std::int64_t ms) {
        until = elapsed + ms;
        QEventLoop loop;
        waiting = &loop;
        QTimer bound;
        bound.setSingleShot(true);
        QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
        bound.start(60000);
        loop.exec();
        waiting = nullptr;
        return elapsed >= until;
    };
    const QString identification = IdentRead.arg(2, 2, 10, QLatin1Char('0'));
    const auto requestsTo2 = [&](const QString& text) { return static_cast<int>(Sim.RequestLog().count(text)); };

    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(runFor(10000)) << "the line's time stopped at " << elapsed << " ms";
    EXPECT_EQ(meter.CommStatus, csNormal);
    const int identified = requestsTo2(identification);
    EXPECT_GE(identified, 1);

    SimFault silent;
    silent.Kind = SimFault::NoReply;
    silent.Unit = 2;
    silent.Times = -1;
    Sim.AddFault(silent);
    ASSERT_TRUE(runFor(40000)) << "the line's time stopped at " << elapsed << " ms";
    EXPECT_EQ(meter.CommStatus, csFailure);
    EXPECT_GT(requestsTo2(identification), identified) << "asked who it is after its run of no-replies";

    Sim.ClearFaults();
    const qsizetype before = Sim.RequestLog().size();
    ASSERT_TRUE(runFor(40000)) << "the line's time stopped at " << elapsed << " ms";
    EXPECT_EQ(meter.CommStatus, csNormal);
    EXPECT_FALSE(meter.IdentificationPending);
    const QStringList after = Sim.RequestLog().mid(before);
    const qsizetype asked = after.indexOf(identification);
    ASSERT_GE(asked, 0) << "not asked who it is once it answered again";
    EXPECT_GE(after.mid(asked + 1).filter(QRegularExpression(QStringLiteral("^02,03,4"))).size(), 3)
        << "its logging reads";
    EXPECT_GE(after.filter(QRegularExpression(QStringLiteral("^01,03,4"))).size(), 12)
        << "the healthy meter's logging reads";
    events.OnAfterResponse = scheduler;
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
}

// Stopping must not depend on the devices: a connection whose last device went away stops by
// itself after the exchange in flight, and a stop asked without devices is carried out.
TEST_P(PModbusSimTest, ConnectionWithoutDevicesStops)
{
    auto& meter = Add(1);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal; }));
    Conn.DetachDevice(&meter);
    EXPECT_TRUE(Conn.StopPolling());
    EXPECT_FALSE(Conn.IsRunning());
    ASSERT_TRUE(WaitIdle());

    Conn.AttachDevice(&meter);
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return meter.CommStatus == csNormal; }));
    Owned.clear(); // the device window is closed: its form goes
    ASSERT_TRUE(Conn.Devices.isEmpty());
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(Conn.StopPolling()); // nothing left to stop

    // And the connection starts again with a new device.
    auto& next = Add(2);
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([&] { return next.CommStatus == csNormal; }));
    EXPECT_TRUE(Conn.StopPolling());
    ASSERT_TRUE(WaitIdle());
}

// ---- Without a line ----

class PModbusControlTest : public ::testing::Test {
protected:
    TTestMeter& Add(std::uint8_t address)
    {
        Owned.push_back(Make(address));
        Conn.AttachDevice(Owned.back().get());
        return *Owned.back();
    }

    TSchedHost Host;
    TFormPModbus Conn;
    std::vector<std::unique_ptr<TTestMeter>> Owned;
};

TEST_F(PModbusControlTest, AttachAndDetachKeepCaptionsAndTheActiveDevice)
{
    Conn.ConnectionName = QStringLiteral("COM7");
    auto& a = Add(5);
    EXPECT_EQ(a.Connection, &Conn);
    EXPECT_EQ(a.Caption(), "Meter (COM7,5)");
    EXPECT_FALSE(Conn.StartPolling()); // the port is not open
    Conn.DetachDevice(&a);
    EXPECT_EQ(a.Connection, nullptr);
    EXPECT_EQ(a.Caption(), "Meter (5)");
    EXPECT_EQ(Conn.ActiveDevice, nullptr);

    struct Case {
        int Detached;
        int Active; // -1: none
    };
    for (const Case c : { Case { 0, 1 }, Case { 1, 2 }, Case { 2, 1 } }) {
        Conn.DetachAllDevices();
        Owned.clear();
        for (std::uint8_t address : { 1, 2, 3 })
            Add(address);
        Conn.ActiveDevice = Owned[c.Detached].get();
        Conn.DetachDevice(Owned[c.Detached].get());
        EXPECT_EQ(Conn.ActiveDevice, Owned[c.Active].get()) << "detached " << c.Detached;
        EXPECT_EQ(Conn.Devices.size(), 2);
    }
    // A device form freed while attached leaves the list.
    Owned[0].reset();
    EXPECT_EQ(Conn.Devices.size(), 1);
    EXPECT_EQ(Conn.Devices.first(), Owned[1].get());
}

TEST_F(PModbusControlTest, DuplicateAddresses)
{
    auto& a = Add(5);
    auto& b = Add(6);
    EXPECT_TRUE(Conn.CheckUniqueAddresses());
    EXPECT_TRUE(Conn.IsAddressFree(5, &a));
    EXPECT_FALSE(Conn.IsAddressFree(5, &b));
    EXPECT_FALSE(Conn.IsAddressFree(5, nullptr));
    b.DeviceAddress = 5;
    EXPECT_FALSE(Conn.CheckUniqueAddresses());
    EXPECT_FALSE(Conn.IsAddressFree(5, &a));
    EXPECT_TRUE(Conn.IsAddressFree(7, &a));
}

TEST_F(PModbusControlTest, LoggingCapacity)
{
    struct Case {
        bool Network;
        bool NoRefresh;
        int Devices;
        int Seconds;
        bool Fits;
    };
    // Serial: 2 x 325 x 11 = 7150 ms (6500 without the window refresh); network: 625 x 11 = 6875 ms.
    for (const Case c : { Case { false, false, 2, 7, false }, Case { false, false, 2, 8, true },
             Case { false, true, 2, 7, true }, Case { true, false, 1, 7, true }, Case { true, false, 1, 6, false } }) {
        Conn.DetachAllDevices();
        Owned.clear();
        Conn.IsNetwork = c.Network;
        Host.NoRefresh = c.NoRefresh;
        for (int k = 0; k < c.Devices; ++k) {
            auto& device = Add(static_cast<std::uint8_t>(k + 1));
            device.LoggingReads = QStringList(10, QStringLiteral("01,03,40,00,00,20"));
            device.LoggingEnabled = true;
            device.LogIntervalInSeconds = true;
            device.LogInterval = k == 0 ? c.Seconds : 60;
        }
        Add(9).LogInterval = 1; // not logged: neither load nor interval
        EXPECT_EQ(Conn.CheckLoggingCapacity(), c.Fits) << c.Network << c.NoRefresh << c.Seconds;
    }

    Conn.ConnectionName = QStringLiteral("Line 2");
    Connections = { &Conn };
    ScriptedPrompts prompts;
    prompts.Answer(PromptAnswer::Ok);
    EXPECT_FALSE(CheckAllLoggingCapacity());
    ASSERT_EQ(prompts.Asked().size(), 1);
    EXPECT_EQ(prompts.Asked()[0].Caption, "Error");
    EXPECT_EQ(prompts.Asked()[0].Text, LoggingCapacityMessage("Line 2"));
    EXPECT_TRUE(prompts.Asked()[0].Text.contains("devices in 'Line 2', or"));
    Connections.clear();
}

TEST_F(PModbusControlTest, SerialRulesFollowTheFunctionCode)
{
    auto& a = Add(1);
    for (const auto& [text, version] : { std::pair { "01,83,00,00", pvOldFormat },
             std::pair { "01,03,10,00,00,1D", pvGB19582_2008 }, std::pair { "01,C4,01", pvOldFormat } }) {
        a.CommandQueue = { QString::fromLatin1(text) };
        QString request;
        Conn.ModbusRtuQueryData(nullptr, request);
        EXPECT_EQ(request, QString::fromLatin1(text));
        EXPECT_EQ(Conn.ModbusRtu->GetProtocolVersion(), version) << text;
        a.ReplyFinished();
    }
    a.CommandQueue.clear(); // the last one was put back as unanswered
    QString request;
    Conn.ModbusRtuQueryData(nullptr, request);
    EXPECT_EQ(request, QString(QChar(u'\0'))); // nothing due: the null query
}

// A device whose logging read is finally given up sits out the next choices, but it is still asked on
// the way, so that its logging cycle closes at once and not turns later.
TEST_F(PModbusControlTest, SittingOutDeviceClosesItsFinishedLoggingCycleOnTheWay)
{
    auto& logged = Add(1);
    const QString loggingRead = QStringLiteral("01,03,40,00,00,20");
    logged.LoggingReads = { loggingRead };
    for (std::uint8_t address : { 2, 3 })
        Add(address).CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    logged.StartMonitoringCycle();

    QStringList units;
    int turnsSinceGivenUp = -1;
    for (int turn = 0; turn < 30 && logged.IsMonitoringCycleOpen(); ++turn) {
        QString request;
        Conn.ModbusRtuQueryData(nullptr, request);
        if (turnsSinceGivenUp >= 0)
            ++turnsSinceGivenUp;
        if (!logged.IsMonitoringCycleOpen())
            break;
        units << request.left(2);
        if (request == loggingRead) {
            // A damaged reply: the meter is there, so it is repeated without a back-off.
            Conn.ModbusRtu->ErrorKind = ekDamaged;
            Conn.ModbusRtuResponseError(nullptr);
        } else {
            Conn.ModbusRtuF03Response(nullptr, static_cast<std::uint8_t>(request.left(2).toUInt(nullptr, 16)), 0x10,
                QVector<std::uint16_t>(2));
        }
        Conn.ModbusRtuAfterResponse(nullptr);
        if (logged.LostCount == 1 && turnsSinceGivenUp < 0)
            turnsSinceGivenUp = 0;
    }
    // Four attempts, the others served between them; the cycle closes at the first choice after.
    EXPECT_EQ(units.join(' '), "01 02 03 01 02 03 01 02 03 01");
    EXPECT_FALSE(logged.IsMonitoringCycleOpen());
    EXPECT_EQ(turnsSinceGivenUp, 1);
    EXPECT_EQ(logged.LostCountLastRecord, 1);
}

// The connection holds the caption of the device it serves and puts it back when the turn passes
// on; a caption rebuilt on request during an exchange is the one kept.
TEST_F(PModbusControlTest, TurnsLeaveEveryCaptionAsItsDeviceShowsIt)
{
    Conn.ConnectionName = QStringLiteral("Line");
    for (std::uint8_t address : { 1, 2, 3 })
        Add(address).CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02") };
    auto& b = *Owned[1];
    const auto captions = [&] {
        QStringList shown;
        for (const auto& device : Owned)
            shown << device->Caption();
        return shown.join(QLatin1Char('|'));
    };
    const QString before = captions();
    ASSERT_EQ(before, "Meter (Line,1)|Meter (Line,2)|Meter (Line,3)");
    QStringList served;
    for (int turn = 0; turn < 9; ++turn) {
        QString request;
        Conn.ModbusRtuQueryData(nullptr, request);
        const auto unit = static_cast<std::uint8_t>(request.left(2).toUInt(nullptr, 16));
        served << request.left(2);
        if (turn == 4) {
            ASSERT_EQ(Conn.CurrentDevice, &b);
            b.DeviceMemo = QStringLiteral("Boiler");
            b.RefreshLoggedCaption(true);
        }
        Conn.ModbusRtuF03Response(nullptr, unit, 0x10, QVector<std::uint16_t>(2));
        Conn.ModbusRtuAfterResponse(nullptr);
        EXPECT_EQ(captions(), turn < 4 ? before : "Meter (Line,1)|Boiler (Line,2)|Meter (Line,3)") << turn;
    }
    EXPECT_EQ(served.join(' '), "01 02 03 01 02 03 01 02 03");
}

TEST_F(PModbusControlTest, TrafficTextsShowTheFirstBytesOfTheActiveDevice)
{
    auto& a = Add(1);
    auto& b = Add(2);
    const QByteArray twenty(20, '\x11');
    for (const bool network : { false, true }) {
        Conn.IsNetwork = network;
        const int limit = network ? 12 : 8;
        Host.Active = &b; // the connection's active device: the one attached last
        Conn.ModbusRtuSendData(nullptr, twenty.left(limit));
        EXPECT_EQ(Host.Panels[1], "TXD:  " + QString("11 ").repeated(limit));
        Conn.ModbusRtuSendData(nullptr, twenty);
        EXPECT_EQ(Host.Panels[1], "TXD:  " + QString("11 ").repeated(limit) + "...");
        EXPECT_EQ(Host.Panels[2], "RXD:  ");
        for (int k = 0; k < 4; ++k)
            Conn.ModbusRtuRecvData(nullptr, twenty.mid(5 * k, 5));
        EXPECT_EQ(Host.Panels[2], "RXD:  " + QString("11 ").repeated(limit) + "...") << network;

        Host.Active = &a; // another device's window: nothing changes
        Conn.ModbusRtuSendData(nullptr, QByteArray(2, '\x22'));
        EXPECT_EQ(Host.Panels[2], "RXD:  " + QString("11 ").repeated(limit) + "...");
    }
}

// A device detached with the others keeps nothing of the connection: no mark in its list, no
// schedule to tell, so that a device going after its connection touches nothing of it.
TEST_F(PModbusControlTest, DevicesDetachedTogetherKeepNoMarkOrScheduleOfTheConnection)
{
    auto& a = Add(1);
    auto& b = Add(2);
    auto& c = Add(3);
    Conn.DetachAllDevices();
    for (TTestMeter* device : { &a, &b, &c }) {
        EXPECT_EQ(device->PriorityMark, nullptr) << int(device->DeviceAddress);
        EXPECT_EQ(device->Schedule, nullptr) << int(device->DeviceAddress);
    }
}

TEST_F(PModbusControlTest, RegistryReachesTheConnectionsOfTheList)
{
    TFormPModbus other;
    Conn.ConnectionName = QStringLiteral("COM1");
    other.ConnectionName = QStringLiteral("Plant");
    Connections = { &Conn, &other };
    TPModbusRegistry registry;
    EXPECT_EQ(registry.ConnectionNames(), QStringList({ "COM1", "Plant" }));
    ASSERT_EQ(registry.FindConnection("Plant"), &other);
    EXPECT_EQ(registry.FindConnection("plant"), nullptr);

    auto device = Make(7);
    registry.AttachDevice(other, *device);
    EXPECT_EQ(other.Devices, QList<TModbusDevice*>({ device.get() }));
    EXPECT_EQ(device->Caption(), "Meter (Plant,7)");
    EXPECT_FALSE(registry.IsAddressFree(other, 7, nullptr));
    EXPECT_TRUE(registry.IsAddressFree(other, 7, device.get()));
    EXPECT_FALSE(registry.AnyConnectionRunning());
    registry.DetachDevice(other, *device);
    EXPECT_TRUE(registry.Devices(other).isEmpty());
    EXPECT_EQ(device->Connection, nullptr);
    Connections.clear();
}

} // namespace

// ---- Priority marks: the devices passed by are the ones that had nothing to give ----

namespace {

// Counts how often its connection asks it for a priority request. With KeepAsking it never tells
// its connection it has no priority work, so it is asked at every choice, as every device was
// before the connection kept marks: the reference the marked run must match.
template <class Family> class TProbe : public Family {
public:
    TProbe(bool keepAsking, int& asked, bool window)
        : Family(0, window)
        , KeepAsking(keepAsking)
        , Asked(asked)
    {
    }
    bool NextPriorityCommand(QString& command) override
    {
        ++Asked;
        const bool handed = Family::NextPriorityCommand(command);
        if (KeepAsking)
            this->NotePriorityWork();
        return handed;
    }

private:
    bool KeepAsking;
    int& Asked;
};

struct TMarkCase {
    const char* Name;
    bool Windows; // every device but the first two has a window with cyclic reads
    bool EveryWindow; // else only the active device's window is refreshed
    bool Silent; // unit 3 never answers: it backs off
    bool Unrecognised; // unit 4 asks its identification again after every reply: it sits out
    bool Logging; // units 1 and 5 open a logging cycle every 7 turns
};

// Runs 120 turns of six devices, every reply given at once and the clock moved 200 ms a turn, with
// work arriving from outside now and then (a write queued from a window, a logging cycle); returns
// what went out and what each turn left behind.
QStringList RunMarkCase(const TMarkCase& c, bool reference, int& asked)
{
    TSchedHost host;
    host.EveryWindow = c.EveryWindow;
    TRecordingMainWindow main;
    ManualClock clock;
    ClockScope scope(clock);
    TFormPModbus conn;
    conn.ConnectionName = QStringLiteral("Line");
    std::vector<std::unique_ptr<TTestMeter>> devices;
    for (std::uint8_t unit = 1; unit <= 6; ++unit) {
        const bool window = c.Windows && unit > 2;
        std::unique_ptr<TTestMeter> device;
        if (unit == 4 && c.Unrecognised)
            device = std::make_unique<TProbe<TUnrecognisedFamily>>(reference, asked, window);
        else
            device = std::make_unique<TProbe<TTestMeter>>(reference, asked, window);
        device->FormCreate();
        device->DeviceAddress = unit;
        device->DeviceMemo = QStringLiteral("Meter");
        if (window)
            device->CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02"), QStringLiteral("01,03,00,20,00,04") };
        device->LoggingReads = { QStringLiteral("01,03,40,00,00,20"), QStringLiteral("01,03,41,00,00,10") };
        conn.AttachDevice(device.get());
        devices.push_back(std::move(device));
    }
    host.Active = devices[4].get();
    conn.DeviceFormActivate();
    conn.Running = true;
    conn.QueueAllDeviceReads();

    QStringList log;
    for (int turn = 0; turn < 120; ++turn) {
        if (c.Logging && turn % 7 == 0)
            for (int d : { 0, 4 })
                if (!devices[d]->IsMonitoringCycleOpen())
                    devices[d]->StartMonitoringCycle();
        if (turn % 11 == 5) // a write queued from a window, to a device that may have been passed by
            devices[turn % 6]->PriorityQueue.append(QStringLiteral("01,10,20,00,00,01,02,00,07"));
        QString request;
        conn.ModbusRtuQueryData(nullptr, request);
        const auto unit = static_cast<std::uint8_t>(request.left(2).toUInt(nullptr, 16));
        if (request.size() > 1) {
            if (c.Silent && unit == 3) {
                conn.ModbusRtu->ErrorKind = ekNoReply;
                conn.ModbusRtuResponseError(nullptr);
            } else if (request.mid(3, 2) == QLatin1String("10")) {
                conn.ModbusRtuF10Response(nullptr, unit, 0x2000, 1);
            } else {
                conn.ModbusRtuF03Response(nullptr, unit,
                    static_cast<std::uint16_t>(request.mid(6, 5).remove(',').toUInt(nullptr, 16)),
                    QVector<std::uint16_t>(static_cast<int>(request.mid(12, 5).remove(',').toUInt(nullptr, 16))));
            }
        }
        conn.ModbusRtuAfterResponse(nullptr);
        QString left;
        for (const auto& device : devices)
            left += QStringLiteral(" %1/%2/%3")
                        .arg(device->PriorityQueue.size())
                        .arg(device->IsMonitoringCycleOpen() ? 1 : 0)
                        .arg(device->LostCount);
        log << (request.size() > 1 ? request : QStringLiteral("-")) + left;
        clock.Advance(200);
    }
    log << QStringLiteral("records %1").arg(main.Received.size());
    conn.Running = false;
    conn.DetachAllDevices();
    return log;
}

} // namespace

// The connection passes by, without asking, a device that told it it had no priority work. Over
// windows or none, one window refreshed or all, a backed-off meter, a device sitting out and logging
// cycles opening, the requests, their order and what every device is left with are turn for turn
// those of asking every device every time.
TEST(PModbusPriorityMarks, SendTheSameRequestsInTheSameOrderAsAskingEveryDevice)
{
    const TMarkCase cases[] = {
        { "no windows", false, true, false, false, false },
        { "windows", true, true, false, false, false },
        { "active window only", true, false, false, false, false },
        { "backed-off meter", true, true, true, false, false },
        { "backed-off meter, active window only", true, false, true, false, false },
        { "sitting out", true, true, false, true, false },
        { "logging", false, true, false, false, true },
        { "all at once", true, true, true, true, true },
        { "all, active window only", true, false, true, true, true },
    };
    for (const TMarkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        int askedMarked = 0;
        int askedReference = 0;
        const QStringList marked = RunMarkCase(c, false, askedMarked);
        const QStringList reference = RunMarkCase(c, true, askedReference);
        ASSERT_EQ(marked.size(), reference.size());
        for (int turn = 0; turn < marked.size(); ++turn)
            ASSERT_EQ(marked[turn].toStdString(), reference[turn].toStdString()) << "turn " << turn;
        // The cases exercise what they name.
        if (c.Silent) {
            EXPECT_TRUE(marked.join('\n').contains(QStringLiteral("03,03"))) << "the silent meter was asked";
        }
        EXPECT_GT(marked.filter(QRegularExpression(QStringLiteral("^0[1-6],"))).size(), 10);
        // And the marks spared some of the asking.
        EXPECT_LT(askedMarked, askedReference);
    }
}

// ---- Turns not woken for: a connection whose next turns would send nothing skips them ----

namespace {

struct TCoastCase {
    const char* Name;
    bool Windows; // units 3 and 6 have a window with cyclic reads
    bool EveryWindow; // else only the active device's window is refreshed
    bool Silent; // unit 2 never answers: it backs off
    bool Logging; // units 1 and 5 open a logging cycle every 9 turns
    bool PriorityOnly; // logging without window refresh: only priority turns
};

// Runs 150 turns of six devices, every reply given at once and the clock moved 200 ms a turn, with
// work arriving from outside now and then, during a turn (after its choice): a priority write, a
// command queued, a caption to rebuild, a logging cycle. With `coast`, a turn that sends nothing
// asks the connection how many turns after it would send nothing too and skips them, as the
// master does, and so does the end of a turn that sent a request, for the turns from the next one
// on (`afterRequest` counts those skipped so); work arriving during them first takes the turns
// passed. Returns what each turn sent and left behind, and where the choice stood whenever work
// arrived and at the end.
QStringList RunCoastCase(const TCoastCase& c, bool coast, long& skipped, long& afterRequest)
{
    TSchedHost host;
    host.EveryWindow = c.EveryWindow;
    host.Logging = c.PriorityOnly;
    host.NoRefresh = c.PriorityOnly;
    TRecordingMainWindow main;
    ManualClock clock;
    ClockScope scope(clock);
    TFormPModbus conn;
    conn.ConnectionName = QStringLiteral("Line");
    std::vector<std::unique_ptr<TTestMeter>> devices;
    for (std::uint8_t unit = 1; unit <= 6; ++unit) {
        const bool window = c.Windows && (unit == 3 || unit == 6);
        auto device = std::make_unique<TTestMeter>(0, window);
        device->FormCreate();
        device->DeviceAddress = unit;
        device->DeviceMemo = QStringLiteral("Meter %1").arg(unit);
        device->LoggingEnabled = c.PriorityOnly && (unit == 1 || unit == 5);
        if (window)
            device->CyclicReads[0] = { QStringLiteral("01,03,00,10,00,02"), QStringLiteral("01,03,00,20,00,04") };
        device->LoggingReads = { QStringLiteral("01,03,40,00,00,20"), QStringLiteral("01,03,41,00,00,10") };
        conn.AttachDevice(device.get());
        devices.push_back(std::move(device));
    }
    host.Active = devices[4].get();
    conn.DeviceFormActivate();
    host.Active = nullptr;
    conn.ModbusRtu->PortOpen = true; // a logging connection is a running one with its port open
    conn.Running = true;
    conn.QueueAllDeviceReads();
    if (c.PriorityOnly && !conn.IsLoggingConnection())
        return { QStringLiteral("not a logging connection") };

    const auto where = [&](int turn) {
        QString text = QStringLiteral("at %1: index %2 current %3 saved '%4'")
                           .arg(turn)
                           .arg(conn.RoundRobinIndex)
                           .arg(conn.CurrentDevice ? conn.CurrentDevice->SlaveAddress() : 0)
                           .arg(conn.SavedCaption);
        for (const auto& device : devices)
            text += QStringLiteral(" '%1'").arg(device->Caption());
        return text;
    };
    const auto left = [&] {
        QString text;
        for (const auto& device : devices)
            text += QStringLiteral(" %1/%2/%3/%4")
                        .arg(device->PriorityQueue.size())
                        .arg(device->CommandQueue.size())
                        .arg(device->IsMonitoringCycleOpen() ? 1 : 0)
                        .arg(device->LostCount);
        return text;
    };
    // Work from outside, during turn `turn`; false when none comes.
    const auto work = [&](int turn, bool apply) {
        bool any = false;
        if (c.Logging && turn % 9 == 4) {
            any = true;
            for (int d : { 0, 4 })
                if (apply && !devices[d]->IsMonitoringCycleOpen())
                    devices[d]->StartMonitoringCycle();
        }
        if (turn % 23 == 11) {
            any = true;
            if (apply)
                devices[turn % 6]->PriorityQueue.append(QStringLiteral("01,10,20,00,00,01,02,00,07"));
        }
        if (turn % 17 == 8) {
            any = true;
            if (apply)
                devices[(turn + 1) % 6]->CommandQueue << QStringLiteral("01,03,00,50,00,01");
        }
        if (turn % 29 == 20) {
            any = true;
            if (apply) {
                devices[(turn + 2) % 6]->DeviceMemo = QStringLiteral("Renamed %1").arg(turn);
                devices[(turn + 2) % 6]->CaptionRefreshPending = true;
            }
        }
        return any;
    };

    QStringList log;
    long coastLeft = 0;
    int coastFrom = -1;
    bool fromRequest = false;
    skipped = 0;
    afterRequest = 0;
    for (int turn = 0; turn < 150; ++turn) {
        if (coastLeft > 0) {
            if (!work(turn, false)) {
                ++skipped;
                afterRequest += fromRequest ? 1 : 0;
                log << QStringLiteral("-") + left();
                if (--coastLeft == 0) {
                    // The last turn not woken for ends: the turns passed are taken, then its end.
                    conn.IdleTurnsPassed(turn - coastFrom);
                    conn.ModbusRtuAfterResponse(nullptr);
                }
                clock.Advance(200);
                continue;
            }
            // Work arrives during a turn not woken for: the turns passed are taken first, and the
            // turn in progress ends at its own time.
            conn.IdleTurnsPassed(turn - coastFrom);
            coastLeft = 0;
            log << where(turn);
            work(turn, true);
            conn.ModbusRtuAfterResponse(nullptr);
            log << QStringLiteral("-") + left();
            clock.Advance(200);
            continue;
        }
        QString request;
        conn.ModbusRtuQueryData(nullptr, request);
        if (work(turn, false)) {
            log << where(turn);
            work(turn, true);
        }
        const auto unit = static_cast<std::uint8_t>(request.left(2).toUInt(nullptr, 16));
        if (request.size() > 1) {
            if (c.Silent && unit == 2) {
                conn.ModbusRtu->ErrorKind = ekNoReply;
                conn.ModbusRtuResponseError(nullptr);
            } else if (request.mid(3, 2) == QLatin1String("10")) {
                conn.ModbusRtuF10Response(nullptr, unit, 0x2000, 1);
            } else {
                conn.ModbusRtuF03Response(nullptr, unit,
                    static_cast<std::uint16_t>(request.mid(6, 5).remove(',').toUInt(nullptr, 16)),
                    QVector<std::uint16_t>(static_cast<int>(request.mid(12, 5).remove(',').toUInt(nullptr, 16))));
            }
        }
        if (request.size() <= 1 && coast) {
            // The master asks right after a choice that sends nothing, before that turn's end.
            std::int64_t dueInMs = -1;
            long ahead = conn.IdleTurnsAhead(dueInMs);
            if (dueInMs >= 0)
                ahead = std::min<long>(ahead, dueInMs / 200 - 1);
            if (ahead > 0) {
                coastLeft = std::min<long>(ahead, 1000);
                coastFrom = turn;
                fromRequest = false;
                log << QStringLiteral("-") + left();
                clock.Advance(200);
                continue;
            }
        }
        conn.ModbusRtuAfterResponse(nullptr);
        log << (request.size() > 1 ? request : QStringLiteral("-")) + left();
        if (request.size() > 1 && coast) {
            // The master asks at the end of an exchange that sent a request, for the turns after it.
            std::int64_t dueInMs = -1;
            const long ahead = conn.IdleTurnsAhead(dueInMs, true);
            if (ahead > 0) {
                coastLeft = std::min<long>(ahead, 1000);
                coastFrom = turn;
                fromRequest = true;
            }
        }
        clock.Advance(200);
    }
    if (coastLeft > 0)
        conn.IdleTurnsPassed(150 - 1 - coastFrom);
    log << where(150);
    log << QStringLiteral("records %1, exchanges ended %2").arg(main.Received.size()).arg(host.Summaries);
    conn.Running = false;
    conn.ModbusRtu->PortOpen = false;
    conn.DetachAllDevices();
    return log;
}

} // namespace

// The turns a connection skips are exactly turns that would have sent nothing and changed nothing:
// over windows or none, every window refreshed or one, a backed-off meter, logging cycles and only
// priority turns, with work arriving during skipped turns, the requests, their order, what every
// device is left with, the captions and where the choice stands are turn for turn those of taking
// every turn.
TEST(PModbusIdleTurns, SkippedTurnsSendAndLeaveWhatTakingEveryTurnDoes)
{
    const TCoastCase cases[] = {
        { "no windows", false, true, false, false, false },
        { "windows", true, true, false, false, false },
        { "active window only", true, false, false, false, false },
        { "no windows, active window only", false, false, false, false, false },
        { "backed-off meter", true, true, true, false, false },
        { "backed-off meter, active window only", true, false, true, false, false },
        { "logging", false, true, false, true, false },
        { "only priority turns", true, true, false, true, true },
        { "all at once", true, true, true, true, false },
    };
    for (const TCoastCase& c : cases) {
        SCOPED_TRACE(c.Name);
        long skipped = 0;
        long afterRequest = 0;
        long none = 0;
        long noneAfterRequest = 0;
        const QStringList coasted = RunCoastCase(c, true, skipped, afterRequest);
        const QStringList reference = RunCoastCase(c, false, none, noneAfterRequest);
        ASSERT_EQ(none, 0);
        for (int i = 0; i < std::min(coasted.size(), reference.size()); ++i)
            ASSERT_EQ(coasted[i].toStdString(), reference[i].toStdString()) << "line " << i;
        ASSERT_EQ(coasted.size(), reference.size());
        // The cases exercise what they name: turns were skipped (while a meter waits out its back-off
        // only where no turn passes it by), and requests went out.
        if (!c.Silent || !c.EveryWindow) {
            EXPECT_GT(skipped, 5);
        }
        // Only priority turns: the turn after a logging read closes the cycle or sends the next read.
        if (!c.Silent && !c.PriorityOnly) {
            EXPECT_GT(afterRequest, 2) << "no turn after a request was skipped";
        }
        EXPECT_GT(coasted.filter(QRegularExpression(QStringLiteral("^0[1-6],"))).size(), 5);
        if (c.Silent) {
            EXPECT_TRUE(coasted.join('\n').contains(QStringLiteral("02,03"))) << "the silent meter was asked";
        }
    }
}
