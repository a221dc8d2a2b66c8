// A device built on the runtime library alone (no widget, no device window) served by a real
// connection against the meter simulator over loopback TCP: its cyclic turn, a request that fails
// and is repeated, and the replies it takes.
#include "CyclicTurn.h"
#include "DeviceExchange.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "RefreshingSchedulerHost.h"
#include "SchedulerHost.h"
#include "frmPModbus.h"
#include "glbSettingsField.h"

#include <QObject>
#include <QTest>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <functional>

namespace {

const QString ReadA = QStringLiteral("01,03,00,10,00,02");
const QString ReadB = QStringLiteral("01,03,00,20,00,01");
const QString ReadC = QStringLiteral("01,03,00,28,00,01");
const QString ClockWrite = QStringLiteral("01,10,00,30,00,01,02,00,2A");
const QString Broadcast = QStringLiteral("00,06,00,30,00,07");

// The smallest device the request book-keeping makes: a page whose cyclic sequence (ReadA, ReadB;
// ReadC once SequenceKey is 1, nothing at 2) the runtime cyclic turn polls, the end of an exchange
// as the runtime library applies it under Rule, and the register replies kept.
class TRuntimeDevice : public QObject, public TDeviceExchange, private TCyclicSource {
public:
    TRuntimeDevice()
        : TDeviceExchange(static_cast<QObject&>(*this))
    {
    }

    int SequenceKey = 0;
    mutable int Builds = 0;
    int Repeats = 0;
    QList<QPair<std::uint16_t, QList<std::uint16_t>>> Replies;
    QStringList GivenUp;
    std::uint8_t Address = 1;
    TFinishRule Rule;
    // The status as the end of the last broadcast left it.
    int StatusAfterBroadcast = -1;

    void ReplyFinished() override
    {
        const bool broadcast = RequestInFlight && LastCommand == Broadcast;
        FinishExchange(Rule);
        if (broadcast)
            StatusAfterBroadcast = CommStatus;
    }
    int PageOnShow() const override { return 0; }
    void NextCyclicCommand(QString& command) override { Turn.Next(command); }
    bool PutAddress(QString& command) const override
    {
        if (command.startsWith(QLatin1String("00")))
            return true; // a broadcast goes out as queued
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
    // Settings registers of the rebase test: a word with four field bits, a flag, a reserved
    // register, a date whose none the meter holds as zero, a word of eight field bits no read brings,
    // a reserved register the meter will not give, and a value its page shows with its low byte as
    // 0x32 that no read brings.
    TFieldBits FieldBitsOf(std::uint16_t reg) const override
    {
        static const QList<TRegisterBits> bits
            = { { 0x40, Reserved(0x000F) }, { 0x41, FlagWord() }, { 0x42, Reserved() },
                  { 0x44, NoneDate(TFieldBits::TDate::Bytes) }, { 0x50, Reserved(0x00FF) }, { 0x60, Reserved() },
                  { 0x70, ShownAs(1, [](const QList<std::uint16_t>& meter) {
                       return QList<std::uint16_t> { static_cast<std::uint16_t>((meter.at(0) & 0xFF00) | 0x32) };
                   }) } };
        return FieldBitsIn(bits, reg);
    }

    void RequestRepeated() override { ++Repeats; }
    void CommandGivenUp(const QString& command) override { GivenUp.append(command); }
    std::uint8_t SlaveAddress() const override { return Address; }
    QString DeviceCaption(const QString& oldCaption) const override
    {
        return CaptionText(oldCaption, QStringLiteral("Runtime"), Connection, Address, false, false);
    }
    bool CaptionRefreshRequested() const override { return false; }
    QString Caption() const override { return Title; }
    void SetCaption(const QString& caption) override { Title = caption; }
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
    QString ClockWriteRequest(const QDateTime&) const override { return ClockWrite; }
    TCyclicPollKey CyclicPollKey(int page) const override
    {
        TCyclicPollKey key;
        key.Page = page;
        key.Extra = SequenceKey;
        return key;
    }
    QStringList BuildCyclicSequence(int) const override
    {
        ++Builds;
        if (SequenceKey == 2)
            return {};
        return SequenceKey == 0 ? QStringList { ReadA, ReadB } : QStringList { ReadC };
    }
    QString TakeCyclicStep(const QStringList& sequence, int& step, int) const override
    {
        if (sequence.isEmpty())
            return {};
        const QString request = sequence.value(step % sequence.size());
        step = (step + 1) % static_cast<int>(sequence.size());
        return request;
    }

    TDeviceConnection* Connection = nullptr;
    QString Title;
    TCyclicTurn Turn { *this, *this };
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
    static bool WaitFor(const std::function<bool()>& condition, int ms = 10000) { return QTest::qWaitFor(condition, ms); }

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
    EXPECT_EQ(Device.Repeats, 2);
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
    EXPECT_EQ(Device.Repeats, 3);
}

// A program without widgets installs no dialogs: a word to the user goes to the log (a message box there
// would need a QApplication), a question is answered as a box closed without a choice, and the
// polling goes on.
QStringList LoggedWarnings;

TEST_F(RuntimeDevice, WithoutDialogsAWordGoesToTheLogAQuestionIsDeclinedAndThePollingGoesOn)
{
    LoggedWarnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
              if (type == QtWarningMsg)
                  LoggedWarnings.append(text);
          });
    const QString write = QStringLiteral("01,10,00,30,00,01,02,00,05");
    SimFault silent;
    silent.Kind = SimFault::NoReply;
    silent.Unit = 1;
    silent.Function = 0x10;
    silent.Address = 0x30;
    silent.Times = TDeviceExchange::MaxSends;
    Sim.AddFault(silent);

    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    Device.CommandQueue += write;
    const bool told = WaitFor(
        [] { return LoggedWarnings.join('\n').contains(QStringLiteral("A command to the meter was given up after")); });
    const qsizetype sent = Sim.RequestLog().size();
    const bool pollingOn = WaitFor([&] { return Sim.RequestLog().size() >= sent + 2; });
    const PromptAnswer answer = Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
        QStringLiteral("Apply?"), PromptButtons::YesNo, PromptAnswer::Yes);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(told) << LoggedWarnings.join('\n').toStdString();
    EXPECT_TRUE(pollingOn) << Texts(Sim.RequestLog());
    EXPECT_EQ(Sim.RequestLog().count(write), TDeviceExchange::MaxSends);
    EXPECT_EQ(answer, PromptAnswer::No);
    EXPECT_TRUE(LoggedWarnings.contains(QStringLiteral("Confirm: Apply?")));
}

TEST_F(RuntimeDevice, TheCyclicSequenceIsBuiltOnceUntilItsKeyChangesAndAClockWriteTakesOneTurn)
{
    Sim.SetHolding(1, 0x28, 5);
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    ASSERT_TRUE(WaitFor([this] { return Sim.RequestLog().size() >= 5; }));
    EXPECT_EQ(Sent(5), Texts({ ReadA, ReadB, ReadA, ReadB, ReadA }));
    EXPECT_EQ(Device.Builds, 1) << "built again with nothing changed";

    // The clock write goes out once, and the rotation goes on where it was.
    Device.ClockSyncPending = true;
    ASSERT_TRUE(WaitFor([this] {
        const QStringList log = Sim.RequestLog();
        const qsizetype at = log.indexOf(ClockWrite);
        return at >= 0 && log.size() >= at + 4;
    }));
    const QStringList log = Sim.RequestLog();
    const qsizetype at = log.indexOf(ClockWrite);
    ASSERT_GE(at, 1);
    const QString before = log.at(at - 1);
    const QString after = before == ReadA ? ReadB : ReadA;
    EXPECT_EQ(Texts(log.mid(at - 1, 5)), Texts({ before, ClockWrite, after, before, after }));
    EXPECT_EQ(Sim.Holding(1, 0x30), 0x2A);
    EXPECT_EQ(Device.Builds, 1);

    // Another key: the sequence is built again, once.
    Device.SequenceKey = 1;
    ASSERT_TRUE(WaitFor([this] { return Sim.RequestLog().count(ReadC) >= 3; }));
    const QStringList tail = Sim.RequestLog();
    EXPECT_EQ(Texts(tail.mid(tail.indexOf(ReadC), 3)), Texts({ ReadC, ReadC, ReadC }));
    EXPECT_EQ(Device.Builds, 2);
    EXPECT_EQ(Device.CommunicationStatus(), csNormal);
}

// A broadcast awaits no reply. Under the base's rule its end counts as an answered request's; under
// the X-series form's it moves nothing.
TEST_F(RuntimeDevice, ABroadcastsEndMovesTheStatusOnlyWhereTheRuleSaysSo)
{
    Device.SequenceKey = 2;
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    const struct {
        bool BroadcastEnds;
        int Status;
    } cases[] = { { false, csUnknown }, { true, csNormal } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.BroadcastEnds);
        Device.Rule.BroadcastEnds = c.BroadcastEnds;
        Device.StatusAfterBroadcast = -1;
        Device.CommandQueue += Broadcast;
        ASSERT_TRUE(WaitFor([this] { return Device.StatusAfterBroadcast >= 0; }));
        EXPECT_EQ(Device.StatusAfterBroadcast, c.Status);
    }
    EXPECT_EQ(Device.ErrorCount, 0);
}

// A settings write changes only the bits its fields hold: the rest of each register goes back as
// the meter holds it, a flag's word is its field's (the meter's own as read, or a file's), a date of
// none the meter's zero; a
// register no read brought is read first, and one the meter will not give keeps the builder's word.
TEST_F(RuntimeDevice, ASettingsWriteKeepsWhatNoFieldHolds)
{
    Device.SequenceKey = 2;
    Sim.SetHolding(1, 0x40, QVector<std::uint16_t> { 0x00E5, 3, 0x33, 7, 0, 0x0012 });
    Sim.SetHolding(1, 0x50, 0xAB12);
    Sim.SetHolding(1, 0x60, 0x4444);
    Sim.SetHolding(1, 0x70, 0x0533);
    SimFault refused;
    refused.Kind = SimFault::Exception;
    refused.Value = 2;
    refused.Unit = 1;
    refused.Function = 3;
    refused.Address = 0x60;
    refused.Times = 100;
    Sim.AddFault(refused);
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());
    Device.CommandQueue += RegisterReadRequest(0x40, 6);
    ASSERT_TRUE(WaitFor([this] { return !Device.Replies.isEmpty(); }));

    const auto meter = [this](int start, int count) {
        QList<std::uint16_t> words;
        for (int r = start; r < start + count; ++r)
            words.append(Sim.Holding(1, r));
        return words;
    };
    const struct {
        const char* Name;
        std::uint16_t Start;
        QList<std::uint16_t> Built;
        QList<std::uint16_t> Meter;
    } cases[] = {
        // The builder's words of an untouched page: the field bits as read, the flag's word as read,
        // the date of none as 1 January 2000.
        { "untouched", 0x40, { 0x0005, 3, 0, 7, 0x0001, 0x0112 }, { 0x00E5, 3, 0x33, 7, 0, 0x0012 } },
        // A file's word for the flag goes over the meter's other one.
        { "the flag's word from a file", 0x41, { 5 }, { 5 } },
        { "each field changed", 0x40, { 0x000A, 0, 0, 8, 0x1803, 0x0409 }, { 0x00EA, 0, 0x33, 8, 0x1803, 0x0409 } },
        { "the flag ticked again", 0x41, { 1 }, { 1 } },
        { "a register no read brought", 0x50, { 0x0034 }, { 0xAB34 } },
        { "a register the meter will not give", 0x60, { 0x0001 }, { 0x0001 } },
        // No word of the meter's to go back: the builder's (a missing word counted as 0 went back as 0).
        { "a value shown with less, no read brought", 0x70, { 0x0032 }, { 0x0032 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString write = RegisterWriteRequest(c.Start, c.Built);
        TSendAllRun::Queue(Device, { write });
        ASSERT_TRUE(WaitFor([&] { return Device.CommandQueue.isEmpty() && meter(c.Start, c.Built.size()) == c.Meter; }))
            << Texts(Sim.RequestLog());
    }
    const QStringList log = Sim.RequestLog();
    // The block no read brought is read just before its write, once.
    const qsizetype write50 = log.indexOf(RegisterWriteRequest(0x50, { 0xAB34 }));
    ASSERT_GT(write50, 0);
    EXPECT_EQ(log.at(write50 - 1), RegisterReadRequest(0x50, 1));
    EXPECT_EQ(log.count(RegisterReadRequest(0x50, 1)), 1);
    std::printf("[ rebase ] %d requests, %d registers in the image\n", static_cast<int>(log.size()),
        static_cast<int>(Device.MeterImage().size()));
}

// The block of a write is read for it, and then the link drops on another meter's request: when it
// is back, every meter may be another one and its image is forgotten. The write is not given up for
// words its read had brought: its block is read again, from the meter now there, and it goes out.
TEST_F(RuntimeDevice, AWriteWhoseReadWasForgottenWithTheImageReadsItsBlockAgain)
{
    ScriptedPrompts asked;
    asked.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    Device.SequenceKey = 2;
    Sim.SetHolding(1, 0x50, 0xAB12);
    Sim.AddUnit(2);
    Sim.SetHolding(2, 0x10, QVector<std::uint16_t> { 7, 8 });
    TRuntimeDevice neighbour;
    neighbour.Address = 2;
    neighbour.SequenceKey = 2;
    Conn.AttachDevice(&neighbour);
    // The neighbour's turn comes between the read of the block and the write: the link drops on it.
    SimFault dropped;
    dropped.Kind = SimFault::CloseSocket;
    dropped.Unit = 2;
    dropped.Times = 1;
    Sim.AddFault(dropped);
    neighbour.CommandQueue += ReadA;
    const QString write = RegisterWriteRequest(0x50, { 0x0034 });
    TSendAllRun::Queue(Device, { write });
    ASSERT_TRUE(Conn.ModbusTcp->Open());
    ASSERT_TRUE(Conn.StartPolling());

    const bool written = WaitFor([&] { return Sim.RequestLog().contains(RegisterWriteRequest(0x50, { 0xAB34 })); });
    Conn.StopPolling();
    WaitFor([this] { return !Conn.Running; });
    Conn.DetachDevice(&neighbour);
    const QStringList log = Sim.RequestLog();
    ASSERT_TRUE(written) << Texts(log);
    EXPECT_EQ(Sim.Holding(1, 0x50), 0xAB34);
    // The block was read for the write, the link dropped on the neighbour, and the block was read again.
    const qsizetype first = log.indexOf(RegisterReadRequest(0x50, 1));
    const qsizetype drop = log.indexOf(QStringLiteral("02,03,00,10,00,02"));
    const qsizetype at = log.indexOf(RegisterWriteRequest(0x50, { 0xAB34 }));
    EXPECT_TRUE(first >= 0 && first < drop && drop < at) << Texts(log);
    EXPECT_GT(log.mid(0, at).lastIndexOf(RegisterReadRequest(0x50, 1)), drop) << Texts(log);
    EXPECT_EQ(Device.LostCount, 0);
    EXPECT_TRUE(asked.Asked().isEmpty()) << asked.Asked().first().Text.toStdString();
}

} // namespace
