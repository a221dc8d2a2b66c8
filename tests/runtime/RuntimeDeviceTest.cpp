// A device built on the runtime library alone (no widget, no device window) served by a real
// connection against the meter simulator over loopback TCP: its cyclic turn, a request that fails
// and is repeated, and the replies it takes.
#include "DeviceExchange.h"
#include "MeterSim.h"
#include "RefreshingSchedulerHost.h"
#include "SchedulerHost.h"
#include "frmPModbus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString ReadA = QStringLiteral("01,03,00,10,00,02");
const QString ReadB = QStringLiteral("01,03,00,20,00,01");

// The smallest device the request book-keeping makes: a page that polls `Cyclic` in turn, the retry
// rule as the logic form base applies it, and the register replies kept.
class TRuntimeDevice : public QObject, public TDeviceExchange {
public:
    TRuntimeDevice()
        : TDeviceExchange(static_cast<QObject&>(*this))
    {
    }

    QStringList Cyclic;
    QList<QPair<std::uint16_t, QList<std::uint16_t>>> Replies;
    QStringList GivenUp;
    std::uint8_t Address = 1;

    int PageOnShow() const override { return 0; }
    void NextCyclicCommand(QString& command) override
    {
        if (Cyclic.isEmpty())
            return;
        command = Cyclic.value(CyclicStep % Cyclic.size());
        CyclicStep = (CyclicStep + 1) % static_cast<int>(Cyclic.size());
    }
    bool PutAddress(QString& command) const override
    {
        if (!IsSlaveAddress(Address))
            return false;
        ReplaceAddressByte(command, Address);
        return true;
    }
    void CoilStatusReceived(std::uint16_t, const QList<bool>&) override { }
    void InputStatusReceived(std::uint16_t, const QList<bool>&) override { }
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override
    {
        Replies.append({ startAddr, values });
    }
    void WriteAcknowledged(std::uint16_t, std::uint16_t) override { }
    TDeviceConnection* LinkedConnection() const override { return Connection; }

    void ReplyFinished() override
    {
        if (!RequestInFlight)
            return;
        RequestInFlight = false;
        if (!ReplyError && !ReplyDelivered && !LastCommandIsBroadcast)
            CountResponseError(false);
        if (!ReplyError) {
            CommStatus = csNormal;
            RequestAnswered();
        } else if (RequestFailed(true) == TFailure::GivenUp) {
            GivenUp.append(LastCommand);
        }
    }
    std::uint8_t SlaveAddress() const override { return Address; }
    QString DeviceCaption(const QString& oldCaption) const override
    {
        return CaptionText(oldCaption, QStringLiteral("Runtime"), Connection, Address, false, false);
    }
    bool CaptionRefreshRequested() const override { return false; }
    QString Caption() const override { return Title; }
    void SetCaption(const QString& caption) override { Title = caption; }
    QWidget* DeviceForm() override { return nullptr; }
    void SetConnection(TDeviceConnection* connection) override { Connection = connection; }
    void ForwardUpdatePageEnabling() override { }
    bool QueueIdentifyAndPageReads() override { return true; }
    void ResetRequestQueues() override
    {
        CommandQueue.clear();
        PriorityQueue.clear();
        ForgetRepeats();
    }
    int MonitoringCommandCount() override { return 0; }
    int LoggingIntervalSeconds() const override { return 60; }
    bool IsLogged() const override { return false; }

private:
    TDeviceConnection* Connection = nullptr;
    QString Title;
};

class RuntimeDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        Sim.AddUnit(1);
        Sim.SetHolding(1, 0x10, QVector<std::uint16_t> { 7, 8 });
        Sim.SetHolding(1, 0x20, 9);
        ASSERT_TRUE(Sim.StartTcp());
        Conn.ConnectionName = QStringLiteral("Loop");
        Conn.IsNetwork = true;
        Conn.ModbusTcp->SetPort(Sim.TcpPort());
        Conn.ModbusTcp->QueryInterval = 20;
        Conn.ModbusTcp->QueryTimeout = 250;
        Conn.ModbusTcp->SetConnectTimeout(2000);
        Device.Cyclic = { ReadA, ReadB };
        Conn.AttachDevice(&Device);
    }
    void TearDown() override
    {
        Conn.StopPolling();
        WaitFor([this] { return !Conn.Running; });
        Conn.ModbusTcp->Close();
        Conn.DetachAllDevices();
    }
    // The first `count` requests the meter received, as one text.
    std::string Sent(int count) const
    {
        return Sim.RequestLog().mid(0, count).join(QStringLiteral(" | ")).toStdString();
    }
    static std::string Texts(const QStringList& requests) { return requests.join(QStringLiteral(" | ")).toStdString(); }
    static bool WaitFor(const std::function<bool()>& condition, int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    RefreshingSchedulerHost Host;
    MeterSim Sim;
    TFormPModbus Conn;
    TRuntimeDevice Device;
};

TEST_F(RuntimeDevice, TheCyclicTurnRepeatsAFailedReadUntilAnsweredAndTakesTheReplies)
{
    // The second read of the page goes unanswered twice: it is sent again at once, ahead of the
    // rotation, and its third send is answered.
    SimFault silent;
    silent.Kind = SimFault::NoReply;
    silent.Unit = 1;
    silent.Function = 3;
    silent.Address = 0x20;
    silent.Times = 2;
    Sim.AddFault(silent);

    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([this] { return Sim.RequestLog().size() >= 6; })) << Sim.RequestLog().join(' ').toStdString();
    EXPECT_EQ(Sent(6), Texts({ ReadA, ReadB, ReadB, ReadB, ReadA, ReadB }));
    ASSERT_TRUE(WaitFor([this] { return Device.Replies.size() >= 3; }));
    using TReply = QPair<std::uint16_t, QList<std::uint16_t>>;
    EXPECT_EQ(Device.Replies.mid(0, 3), (QList<TReply> { { 0x10, { 7, 8 } }, { 0x20, { 9 } }, { 0x10, { 7, 8 } } }));
    EXPECT_EQ(Device.NoResponseCount, 2);
    EXPECT_TRUE(Device.GivenUp.isEmpty());
    EXPECT_EQ(Device.CommunicationStatus(), csNormal);
}

TEST_F(RuntimeDevice, AReadUnansweredFourTimesIsGivenUpAndTheTurnGoesOn)
{
    SimFault silent;
    silent.Kind = SimFault::NoReply;
    silent.Unit = 1;
    silent.Function = 3;
    silent.Address = 0x20;
    silent.Times = TDeviceExchange::MaxSends;
    Sim.AddFault(silent);

    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([this] { return Sim.RequestLog().size() >= 7; })) << Sim.RequestLog().join(' ').toStdString();
    EXPECT_EQ(Sent(7), Texts({ ReadA, ReadB, ReadB, ReadB, ReadB, ReadA, ReadB }));
    EXPECT_EQ(Device.GivenUp.join(' ').toStdString(), ReadB.toStdString());
    EXPECT_EQ(Device.LostCount, 1);
}

} // namespace
