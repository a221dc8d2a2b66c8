/*
 * Runs a master over a pseudo-terminal and checks what it sends, which events it raises and how
 * long an exchange takes. The fixture feeds it a queue of command texts and turns its callbacks
 * into lists of frames, chunks, event texts and times. A test scripts the peer's answer, starts
 * one query through RunOnce or a continuous run, and waits in the Qt event loop. Further tests
 * need no fixture: timing arithmetic, parity settings, device paths, parity marks in received data
 * and the order of queued writes.
 */
#include "SmModbus.h"
#include "ModbusEventLogFixture.h"
#include "PtyPeerFixture.h"
#include "TestUtil.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kPort = 7;

// A reply frame from its bytes without CRC, written as hex text.
QByteArray Frame(const char* hexWithoutCrc)
{
    return WithModbusCrc(BytesFromHex(QString::fromLatin1(hexWithoutCrc)));
}

// Holds the peer, the master and the records. The callbacks capture this, so TearDown frees the
// master before the lists they write to are destroyed. SetUp leaves the port closed.
class SerialModbusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failure here leaves Master null and skips the test body, but TearDown still runs,
        // hence its check for null.
        ASSERT_TRUE(Peer.IsOpen());
        Master = std::make_unique<TSmModbus>();
        Master->SetPortPaths({ { kPort, Peer.SlavePath } });
        Master->SetPortNum(kPort);
        Master->SetBaudrate(19200);
        Master->SetDataBits(8);
        // A master starts with even parity, which the newer rules check; a pseudo-terminal carries
        // no parity bit, so parity is turned off.
        Master->SetParity(TParity::None);
        Master->SetStopBits(TStopBits::_1);
        Master->IgnoreNullQuery = true;
        Master->FrameInterval = 5;
        Master->QueryInterval = 50;
        Master->QueryTimeout = 300;
        Master->OnQueryData = [this](QObject*, QString& text) {
            Asked++;
            text = Commands.isEmpty() ? QString() : Commands.takeFirst();
        };
        Master->OnSendData = [this](QObject*, const QByteArray& data) {
            Sent.append(data);
            SendTimes.append(Clock.elapsed());
        };
        Master->OnRecvData = [this](QObject*, const QByteArray& data) { Chunks.append(data); };
        // The log ends an exchange with "after"; the callback stamps that moment in AfterTimes,
        // which RunOnce waits on.
        LogModbusEvents(*Master, Master->ErrorKind, Events, [this] { AfterTimes.append(Clock.elapsed()); });
        Master->OnQueryFinish = [this](QObject*) { Finished++; };
        Clock.start();
    }

    void TearDown() override
    {
        if (Master)
            Master->Close();
        Master.reset();
    }

    // The peer answers every request with the given frame.
    void AnswerWith(const QByteArray& reply, int delayMs = 0)
    {
        // The reply is captured by value because the handler stays in use after this call returns,
        // until a test replaces it.
        Peer.OnRequest = [this, reply, delayMs](const QByteArray&) {
            if (delayMs > 0)
                Peer.SendAfter(delayMs, reply);
            else
                Peer.Send(reply);
        };
    }

    // One single query of the command; waits for its end.
    bool RunOnce(const QString& command, TProtocolVersion version = pvGB19582_2008)
    {
        if (!Master->PortOpen && !Master->Open())
            return false;
        Master->SetProtocolVersion(version);
        Commands = { command };
        // AfterTimes may hold the ends of earlier queries, so the wait looks for one more than
        // now.
        const int before = AfterTimes.size();
        if (!Master->StartQuerying(false))
            return false;
        // Querying must clear as well, so that the next RunOnce meets an idle master. The 5 s
        // exceed the longest QueryTimeout set here, 3 s.
        return QTest::qWaitFor([&] { return AfterTimes.size() > before && !Master->Querying; }, 5000);
    }

    TPtyPeer Peer;
    std::unique_ptr<TSmModbus> Master;
    QStringList Commands;
    QStringList Events;
    QList<QByteArray> Sent;
    QList<QByteArray> Chunks;
    QList<qint64> SendTimes;
    QList<qint64> AfterTimes;
    QElapsedTimer Clock;
    int Asked = 0;
    int Finished = 0;
};

// Event holds the function, the slave, the start address and then the data or, for the write, the
// count. In the first case 0x0013 gives 19, and CD 01 read from the lowest bit of each byte gives
// 10110011 and then 10, the ten coils asked for.
struct GoodCase {
    const char* Command;
    TProtocolVersion Version;
    const char* Reply; // without CRC
    const char* Event;
};

// Exact reply bytes, decoded; every function against the simulator is in SmModbusSimTest.
TEST_F(SerialModbusTest, GoodExchangeRaisesTheEventOfItsFunction)
{
    const GoodCase cases[] = {
        { "01,01,00,13,00,0A", pvGB19582_2008, "01 01 02 CD 01", "F01 1 19 1011001110" },
        { "05,03,10,00,00,02", pvGB19582_2008, "05 03 04 12 34 AB CD", "F03 5 4096 1234 ABCD" },
        { "01,0F,00,13,00,0A,02,CD,01", pvGB19582_2008, "01 0F 00 13 00 0A", "F0F 1 19 10" },
        { "01,03,00,00,00,01", pvOldFormat, "01 03 02 00 07", "F03 1 0 0007" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        // The records pile up over the cases, so they are emptied; Peer.Requests is not, which is
        // why its last entry is compared below.
        Events.clear();
        Sent.clear();
        Chunks.clear();
        AnswerWith(Frame(c.Reply));
        ASSERT_TRUE(RunOnce(QString::fromLatin1(c.Command), c.Version));
        EXPECT_EQ(Events, QStringList({ QString::fromLatin1(c.Event), "after" }));
        EXPECT_EQ(Master->ErrorKind, 0);
        ASSERT_EQ(Sent.size(), 1);
        EXPECT_EQ(Sent.at(0), WithModbusCrc(BytesFromHex(QString::fromLatin1(c.Command))));
        EXPECT_EQ(Peer.Requests.last(), Sent.at(0));
        EXPECT_EQ(Chunks.join(), Frame(c.Reply));
    }
}

// The expected kinds are 1 for no usable answer, 2 for a damaged or foreign frame, 3 for an intact
// frame that does not fit the request, and 4 for an exception, logged as FEx with slave, function
// and code.
struct FailureCase {
    const char* Name;
    const char* Command;
    TProtocolVersion Version;
    QByteArray Reply; // as it arrives on the line
    int ErrorKind;
    const char* Event;
};

TEST_F(SerialModbusTest, FailedExchangeReportsItsKind)
{
    const QByteArray good = Frame("01 03 02 12 34");
    QByteArray badCrc = good;
    // The good frame has 7 bytes, five and the CRC; index 6 is the last CRC byte, and one flipped
    // bit makes the check fail.
    badCrc[6] = static_cast<char>(badCrc[6] ^ 0x01);
    // A byte count of 04 with two data bytes still makes 7 bytes with a valid CRC, so it is kind 3
    // and not 2. Four bytes of seven count as damage under the newer rules, while the 5-byte
    // exception counts as no reply under the old ones. Function 0x90 is 0x10 with the high bit
    // set, so FEx shows 16.
    const FailureCase cases[] = {
        { "no reply", "01,03,00,00,00,01", pvGB19582_2008, {}, 1, "error 1" },
        { "no reply, old rules", "01,B0,30,00,00,01,02,12,34", pvOldFormat, {}, 1, "error 1" },
        { "damaged CRC", "01,03,00,00,00,01", pvGB19582_2008, badCrc, 2, "error 2" },
        { "damaged CRC, old rules", "01,03,00,00,00,01", pvOldFormat, badCrc, 2, "error 2" },
        { "too short", "01,03,00,00,00,01", pvGB19582_2008, good.left(4), 2, "error 2" },
        // Cut after the expected 7 bytes, the CRC no longer checks.
        { "too long", "01,03,00,00,00,01", pvGB19582_2008, Frame("01 03 02 12 34 56 78"), 2, "error 2" },
        { "other slave", "01,03,00,00,00,01", pvGB19582_2008, Frame("02 03 02 12 34"), 2, "error 2" },
        { "other function", "01,03,00,00,00,01", pvGB19582_2008, Frame("01 04 02 12 34"), 2, "error 2" },
        { "wrong byte count", "01,03,00,00,00,01", pvGB19582_2008, Frame("01 03 04 12 34"), 3, "error 3" },
        { "wrong echo", "01,06,00,01,00,03", pvGB19582_2008, Frame("01 06 00 01 00 04"), 3, "error 3" },
        { "wrong echo, old rules", "01,B0,30,00,00,01,02,12,34", pvOldFormat, Frame("01 B0 30 01 00 01"), 3,
            "error 3" },
        { "exception", "01,03,00,00,00,01", pvGB19582_2008, Frame("01 83 02"), 4, "FEx 1 3 2" },
        { "exception after a stray byte", "01,10,00,00,00,01,02,00,01", pvGB19582_2008,
            QByteArray(1, 0) + Frame("01 90 04"), 4, "FEx 1 16 4" },
        // The old rules know no exception reply: it is shorter than any answer.
        { "exception, old rules", "01,03,00,00,00,01", pvOldFormat, Frame("01 83 02"), 1, "error 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Events.clear();
        AnswerWith(c.Reply);
        ASSERT_TRUE(RunOnce(QString::fromLatin1(c.Command), c.Version));
        EXPECT_EQ(Events, QStringList({ QString::fromLatin1(c.Event), "after" }));
        EXPECT_EQ(Master->ErrorKind, c.ErrorKind);
    }
}

TEST_F(SerialModbusTest, ExceptionGoesToOnExceptionResponseWithoutOnFExResponse)
{
    // Without the handler that also receives the function, the event falls back to one with slave
    // and code alone: 7 and 2.
    Master->OnFExResponse = nullptr;
    AnswerWith(Frame("07 83 02"));
    ASSERT_TRUE(RunOnce("07,03,00,00,00,01"));
    EXPECT_EQ(Events, QStringList({ "Ex 7 2", "after" }));
    EXPECT_EQ(Master->ExceptionCode, 2);
}

TEST_F(SerialModbusTest, LineErrorDamagesTheExchangeOnlyUnderTheNewerRules)
{
    // A pseudo-terminal cannot produce a parity error: the port's error event is raised directly.
    Peer.OnRequest = [this](const QByteArray&) {
        // The error comes before the reply, so it falls within the running exchange. The reply
        // itself is intact, so error 2 can stem from the line error alone.
        Master->CommReceiveError(CE_RXPARITY);
        Peer.Send(Frame("01 03 02 12 34"));
    };
    ASSERT_TRUE(RunOnce("01,03,00,00,00,01"));
    EXPECT_EQ(Events, QStringList({ "error 2", "after" }));

    Events.clear();
    ASSERT_TRUE(RunOnce("01,03,00,00,00,01", pvOldFormat));
    EXPECT_EQ(Events, QStringList({ "F03 1 0 1234", "after" }));

    // The next request starts clean.
    Events.clear();
    // The error of the previous exchange had no effect under the old rules; if it were kept, this
    // exchange under the newer rules would fail.
    AnswerWith(Frame("01 03 02 12 34"));
    ASSERT_TRUE(RunOnce("01,03,00,00,00,01"));
    EXPECT_EQ(Events, QStringList({ "F03 1 0 1234", "after" }));
}

TEST_F(SerialModbusTest, ReplyInChunksAfterAStrayByte)
{
    const QByteArray reply = QByteArray(1, 0) + Frame("01 03 04 12 34 56 78");
    const QList<QByteArray> pieces = { reply.left(2), reply.mid(2, 3), reply.mid(5) };
    // Each piece goes out once the master has taken the one before, so none run together.
    Peer.OnRequest = [this, pieces](const QByteArray&) { Peer.Send(pieces.at(0)); };
    // This replaces the fixture's recorder, so it appends the chunk itself. The new size is the
    // index of the next piece: after the first chunk it is 1, and piece 1 follows 10 ms later.
    Master->OnRecvData = [this, pieces](QObject*, const QByteArray& data) {
        Chunks.append(data);
        if (Chunks.size() < pieces.size())
            Peer.SendAfter(10, pieces.at(Chunks.size()));
    };
    Master->QueryInterval = 10; // the reply is complete only after the interval
    ASSERT_TRUE(RunOnce("01,03,00,00,00,02"));
    EXPECT_EQ(Events, QStringList({ "F03 1 0 1234 5678", "after" }));
    EXPECT_EQ(Chunks, pieces);
    // StartPos counts from 1: with one stray byte in front the frame begins at position 2.
    EXPECT_EQ(Master->StartPos, 2);
}

TEST_F(SerialModbusTest, BroadcastAwaitsNoReply)
{
    Master->QueryTimeout = 3000;
    ASSERT_TRUE(RunOnce("00,06,00,10,00,01"));
    EXPECT_EQ(Events, QStringList({ "after" }));
    EXPECT_EQ(Master->ErrorKind, 0);
    ASSERT_EQ(Sent.size(), 1);
    EXPECT_EQ(Sent.at(0), WithModbusCrc(BytesFromHex("00 06 00 10 00 01")));
    // Ends after the query interval, not at the time-out.
    EXPECT_LT(AfterTimes.at(0) - SendTimes.at(0), 1000);
}

TEST_F(SerialModbusTest, InvalidTextIsSkippedLikeTheNullQuery)
{
    ASSERT_TRUE(RunOnce("01,0G,00,00,00,01"));
    EXPECT_TRUE(Sent.isEmpty());
    EXPECT_TRUE(Peer.Requests.isEmpty());
    EXPECT_EQ(Events, QStringList({ "after" }));
}

TEST_F(SerialModbusTest, ContinuousQueryingRunsUntilStopped)
{
    AnswerWith(Frame("01 03 02 00 01"));
    ASSERT_TRUE(Master->Open());
    Commands = QStringList(100, "01,03,00,00,00,01");
    ASSERT_TRUE(Master->StartQuerying(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AfterTimes.size() >= 3; }, 5000));
    Master->StopQuerying();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished > 0; }, 5000));
    EXPECT_FALSE(Master->Querying);
    // Counted after the finish, since an exchange under way at the stop may still have ended. Each
    // command asked for must show up once as a request, a good answer and an end.
    const int exchanges = AfterTimes.size();
    EXPECT_EQ(Asked, exchanges);
    EXPECT_EQ(Peer.Requests.size(), exchanges);
    EXPECT_EQ(Events.count("F03 1 0 0001"), exchanges);
    // Nothing more after the end.
    QTest::qWait(150);
    EXPECT_EQ(AfterTimes.size(), exchanges);
    EXPECT_EQ(Finished, 1);
}

TEST_F(SerialModbusTest, AbortQueryingEndsAtOnceWithoutFinish)
{
    // The delay holds the reply back for 100 ms, so the abort falls between the request and its
    // answer.
    AnswerWith(Frame("01 03 02 00 01"), 100);
    ASSERT_TRUE(Master->Open());
    Commands = QStringList(100, "01,03,00,00,00,01");
    ASSERT_TRUE(Master->StartQuerying(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sent.size() == 1; }, 5000));
    Master->AbortQuerying();
    QTest::qWait(300);
    EXPECT_EQ(Sent.size(), 1);
    EXPECT_TRUE(AfterTimes.isEmpty());
    EXPECT_EQ(Finished, 0);
    // The port stays open and a new query runs.
    Events.clear();
    ASSERT_TRUE(RunOnce("01,03,00,00,00,01"));
    EXPECT_EQ(Events, QStringList({ "F03 1 0 0001", "after" }));
}

// An adapter unplugged mid-poll: the line hangs up. The port is closed once, the exchange in flight
// fails as "no response", nothing is sent or reported sent while the adapter is away, the thread
// stays idle, and the next exchange after the adapter is back opens the port again. Idle, a hung-up
// port is closed as well, and opening it (as "Test connection" does) really tries the device.
TEST_F(SerialModbusTest, HangUpClosesThePortUntilTheAdapterIsBack)
{
    Master->SetPortPaths({ { kPort, Peer.StablePath() } });
    Master->QueryInterval = 50;
    Master->QueryTimeout = 300;
    const QByteArray reply = Frame("01 03 02 00 01");
    const QString good = "F03 1 0 0001";
    Peer.OnRequest = [&](const QByteArray&) {
        // Requests already counts the one in hand: 1 and 2 are answered, 3 hangs up.
        if (Peer.Requests.size() < 3)
            Peer.Send(reply);
        else
            Peer.HangUp(); // unplugged while the third request waits for its reply
    };
    ASSERT_TRUE(Master->Open());
    Commands = QStringList(1000, "01,03,00,00,00,01");
    ASSERT_TRUE(Master->StartQuerying(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Master->PortOpen; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events.size() >= 6; }, 5000));
    EXPECT_EQ(Events.mid(0, 6), QStringList({ good, "after", good, "after", "error 1", "after" }));
    EXPECT_EQ(Sent.size(), 3);

    // Away: every exchange tries the device path in vain and sends nothing.
    const double cpuBefore = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    const int ended = static_cast<int>(AfterTimes.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return AfterTimes.size() >= ended + 3; }, 5000));
    // CPU seconds used per second of wall time: a loop that spins comes near 1, one that sleeps
    // between timers stays near 0.
    const double cpuShare = (ProcessCpuSeconds() - cpuBefore) / (static_cast<double>(wall.elapsed()) / 1000.0);
    EXPECT_LT(cpuShare, 0.3) << "the main thread spun on the dead port";
    EXPECT_FALSE(Master->PortOpen);
    EXPECT_EQ(Sent.size(), 3);
    EXPECT_TRUE(Master->Querying);
    EXPECT_EQ(Events.last(), "after");
    // Each exchange logs one "after", and the first two were good, so the errors are two fewer.
    EXPECT_EQ(Events.count("error 1"), Events.count("after") - 2);

    // Back: the next exchange opens the port again and polling goes on.
    Peer.OnRequest = [&](const QByteArray&) { Peer.Send(reply); };
    ASSERT_TRUE(Peer.ComeBack());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Events.count(good) >= 3; }, 5000));
    EXPECT_TRUE(Master->PortOpen);
    EXPECT_GE(Peer.Requests.size(), 4);

    // Unplugged while idle: closed all the same; an open fails while it is away and works once back.
    Master->AbortQuerying();
    Peer.HangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Master->PortOpen; }, 5000));
    EXPECT_FALSE(Master->Open());
    ASSERT_TRUE(Peer.ComeBack());
    EXPECT_TRUE(Master->Open());
    Events.clear();
    ASSERT_TRUE(RunOnce("01,03,00,00,00,01"));
    EXPECT_EQ(Events, QStringList({ good, "after" }));
}

TEST_F(SerialModbusTest, SingleQueryEndsWithoutFinishAndNeedsAnOpenPort)
{
    EXPECT_FALSE(Master->StartQuerying(false));
    AnswerWith(Frame("01 03 02 00 01"));
    ASSERT_TRUE(RunOnce("01,03,00,00,00,01"));
    EXPECT_EQ(Finished, 0);
    Master->Close();
    EXPECT_FALSE(Master->PortOpen);
    EXPECT_FALSE(Master->StartQuerying(true));
}

TEST_F(SerialModbusTest, MasterMayBeFreedFromItsOwnEvents)
{
    AnswerWith(Frame("01 03 02 00 01"));
    ASSERT_TRUE(Master->Open());
    Commands = QStringList(10, "01,03,00,00,00,01");
    // The handler frees the object that is calling it, and the callback with it, so the master may
    // not touch its members after the call. It also replaces the recorder, so the wait watches the
    // pointer instead of AfterTimes.
    Master->OnAfterResponse = [this](QObject*) { Master.reset(); };
    ASSERT_TRUE(Master->StartQuerying(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Master; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(Peer.Requests.size(), 1);
}

// Timing with generous bounds: the loop runs on real timers.
TEST_F(SerialModbusTest, QuickReplyWaitsForTheQueryInterval)
{
    Master->QueryInterval = 200;
    Master->FrameInterval = 5;
    Master->QueryTimeout = 3000;
    AnswerWith(Frame("01 03 02 00 01"), 40);
    ASSERT_TRUE(Master->Open());
    Commands = QStringList(2, "01,03,00,00,00,01");
    ASSERT_TRUE(Master->StartQuerying(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SendTimes.size() >= 2; }, 5000));
    Master->AbortQuerying();
    // A = max(FrameGap 2, FrameInterval 5) = 5: the exchange ends (its reply handled) about 195 ms
    // after the send, and the next request follows the pause of A ms after that.
    const qint64 exchange = AfterTimes.at(0) - SendTimes.at(0);
    // 195 ms less 10 for timer tolerance; the upper bound stays well below the 3000 ms time-out.
    EXPECT_GE(exchange, 185);
    EXPECT_LT(exchange, 1000);
    const qint64 pause = SendTimes.at(1) - AfterTimes.at(0);
    EXPECT_GE(pause, 4);
    EXPECT_LT(pause, 500);
    const qint64 cadence = SendTimes.at(1) - SendTimes.at(0);
    EXPECT_GE(cadence, 200);
    EXPECT_LT(cadence, 1000);
}

TEST_F(SerialModbusTest, LateReplyEndsTheWaitWhenComplete)
{
    Master->QueryInterval = 100;
    Master->QueryTimeout = 3000;
    // The reply comes after the 100 ms interval but long before the time-out, so its arrival
    // decides the end.
    AnswerWith(Frame("01 03 02 00 01"), 300);
    ASSERT_TRUE(RunOnce("01,03,00,00,00,01"));
    const qint64 exchange = AfterTimes.at(0) - SendTimes.at(0);
    EXPECT_GE(exchange, 290);
    EXPECT_LT(exchange, 1500);
    EXPECT_EQ(Events, QStringList({ "F03 1 0 0001", "after" }));
}

// An exception reply is complete when its few bytes are in: the master does not wait out the time-out
// for the longer answer, but only for a frame that really is the exception reply.
TEST_F(SerialModbusTest, ExceptionReplyEndsTheWaitAtOnce)
{
    Master->QueryInterval = 50;
    Master->QueryTimeout = 1500;
    QByteArray badCrc = Frame("01 83 02");
    badCrc[4] = static_cast<char>(badCrc[4] ^ 0x01);
    // The normal answer for two registers has 9 bytes and the exception 5, so a wait for the full
    // length would run into the time-out. The stray byte equals the slave address, so the address
    // alone cannot mark the start.
    struct Case {
        const char* Name;
        QByteArray Reply;
        bool AtOnce;
        const char* Event;
    } const cases[] = {
        { "exception", Frame("01 83 02"), true, "FEx 1 3 2" },
        { "after a stray byte", QByteArray(1, 0x01) + Frame("01 83 02"), true, "FEx 1 3 2" },
        { "bad CRC", badCrc, false, "error 2" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Events.clear();
        AfterTimes.clear();
        SendTimes.clear();
        AnswerWith(c.Reply, 20);
        ASSERT_TRUE(RunOnce("01,03,00,00,00,02"));
        EXPECT_EQ(Events, QStringList({ QString::fromLatin1(c.Event), "after" }));
        const qint64 exchange = AfterTimes.at(0) - SendTimes.at(0);
        // A reply accepted at 20 ms ends the exchange near the 50 ms interval; one that is not
        // accepted lasts until about 1500 ms.
        if (c.AtOnce)
            EXPECT_LT(exchange, 700);
        else
            EXPECT_GE(exchange, 1400);
    }
}

TEST_F(SerialModbusTest, NoReplyEndsAtTheTimeout)
{
    Master->QueryInterval = 50;
    Master->QueryTimeout = 300;
    ASSERT_TRUE(RunOnce("01,03,00,00,00,01"));
    const qint64 exchange = AfterTimes.at(0) - SendTimes.at(0);
    EXPECT_GE(exchange, 285);
    EXPECT_LT(exchange, 1500);
}

TEST_F(SerialModbusTest, NullQueryTakesOneQueryInterval)
{
    Master->QueryInterval = 200;
    ASSERT_TRUE(Master->Open());
    Commands = { QString(QChar(0)), "01,03,00,00,00,01" };
    AnswerWith(Frame("01 03 02 00 01"));
    ASSERT_TRUE(Master->StartQuerying(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SendTimes.size() >= 1; }, 5000));
    Master->AbortQuerying();
    EXPECT_EQ(Sent.size(), 1);
    ASSERT_GE(AfterTimes.size(), 1);
    // The skipped exchange still ran its interval and ended with OnAfterResponse.
    EXPECT_GE(AfterTimes.at(0), 180);
    EXPECT_GE(SendTimes.at(0), AfterTimes.at(0));
    EXPECT_EQ(Events.first(), "after");
}

class TimingModbus : public TSmModbus {
public:
    using TSmModbus::UpdateFrameGap;
    using TSmModbus::UpdateSendTime;
};

TEST(SerialModbusTiming, SendTimeAndFrameGapFollowTheBaudRate)
{
    // At 11 bits per character the gap is 3.5 characters, 38500 / baud in ms. The send time for 8
    // bytes includes that gap: 11.5 characters, 126500 / baud. At 9600 this gives 4.01 -> 4 and
    // 13.18 -> 13. Halves go to the even neighbour, so 2.5 becomes 2 but 3.5 becomes 4 and 11.5
    // becomes 12. The old rules use 0 for both.
    struct Case {
        int Baud;
        int RequestLen;
        TProtocolVersion Version;
        int SendTime;
        int FrameGap;
    } const cases[] = {
        { 19200, 8, pvGB19582_2008, 7, 2 },
        { 9600, 8, pvGB19582_2008, 13, 4 },
        { 15400, 8, pvGB19582_2008, 8, 2 }, // 38500 / 15400 = 2.5 -> 2
        { 50600, 8, pvGB19582_2008, 2, 1 }, // 126500 / 50600 = 2.5 -> 2
        { 11000, 8, pvGB19582_2008, 12, 4 }, // 3.5 -> 4
        { 19200, 8, pvOldFormat, 0, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Baud);
        TimingModbus m;
        m.SetBaudrate(c.Baud);
        m.SetProtocolVersion(c.Version);
        m.RequestLen = c.RequestLen;
        m.UpdateSendTime();
        m.UpdateFrameGap();
        EXPECT_EQ(m.SendTime, c.SendTime);
        EXPECT_EQ(m.FrameGap, c.FrameGap);
    }
}

TEST_F(SerialModbusTest, PortSettings)
{
    Master->SetDataBits(9);
    EXPECT_EQ(Master->GetDataBits(), 8);
    Master->SetDataBits(7);
    EXPECT_EQ(Master->GetDataBits(), 7);
    Master->SetDataBits(8);
    EXPECT_EQ(Master->PortName(), "COM7");

    for (auto stop : { TStopBits::_1, TStopBits::_2 }) {
        Master->SetStopBits(stop);
        ASSERT_TRUE(Master->Open());
        AnswerWith(Frame("01 03 02 00 01"));
        Events.clear();
        ASSERT_TRUE(RunOnce("01,03,00,00,00,01"));
        EXPECT_EQ(Events, QStringList({ "F03 1 0 0001", "after" }));
        Master->Close();
    }

    ASSERT_TRUE(Master->Open());
    Master->SetPortNum(kPort);
    EXPECT_TRUE(Master->PortOpen);
    Master->SetPortNum(kPort + 1);
    EXPECT_FALSE(Master->PortOpen);
    EXPECT_EQ(Master->PortName(), "COM8");
}

TEST_F(SerialModbusTest, UnknownOrBusyPortFailsOpen)
{
    Master->SetPortPaths({ { kPort, "/dev/logrift-no-such-port" } });
    EXPECT_FALSE(Master->Open());
    EXPECT_FALSE(Master->PortOpen);
    EXPECT_FALSE(Master->OpenError().isEmpty());

    Master->SetPortPaths({ { kPort, Peer.SlavePath } });
    ASSERT_TRUE(Master->Open());
    TSmModbus second;
    second.SetPortPaths({ { kPort, Peer.SlavePath } });
    second.SetPortNum(kPort);
    second.SetParity(TParity::None);
    EXPECT_FALSE(second.Open());
    Master->Close();
    EXPECT_TRUE(second.Open());
}

TEST(SerialModbusParity, ParityIsCheckedOnlyUnderTheNewerRulesWithAParityBit)
{
    TSmModbus m;
    EXPECT_EQ(m.GetParity(), TParity::Even);
    // Even parity and the newer rules are the defaults, so checking starts on; each later setter
    // must update it from both values.
    EXPECT_TRUE(m.Comm->GetParityCheck());
    m.SetProtocolVersion(pvOldFormat);
    EXPECT_FALSE(m.Comm->GetParityCheck());
    m.SetProtocolVersion(pvGB19582_2008);
    m.SetParity(TParity::None);
    EXPECT_FALSE(m.Comm->GetParityCheck());
    m.SetParity(TParity::Odd);
    EXPECT_TRUE(m.Comm->GetParityCheck());
}

TEST(SerialPortPaths, NumberToDevicePath)
{
    // Without an entry for the number, port n is /dev/ttyS(n-1); an entry for another number, 3
    // here, does not change port 4.
    EXPECT_EQ(TSmSerialPort::DevicePath(1, {}), "/dev/ttyS0");
    EXPECT_EQ(TSmSerialPort::DevicePath(4, { { 3, "/dev/ttyUSB0" } }), "/dev/ttyS3");
    EXPECT_EQ(TSmSerialPort::DevicePath(3, { { 3, "/dev/ttyUSB0" } }), "/dev/ttyUSB0");
}

} // namespace

namespace {

TEST(SerialPortParityCheck, MarkedBytesAreReportedAndUnmarked)
{
    struct Case {
        const char* Name;
        QList<QByteArray> Reads;
        QByteArray Data;
        unsigned Mask;
    } const cases[] = {
        { "plain", { BytesFromHex("01 03 02") }, BytesFromHex("01 03 02"), 0 },
        { "doubled 0xFF", { BytesFromHex("01 FF FF 02") }, BytesFromHex("01 FF 02"), 0 },
        { "marked byte", { BytesFromHex("01 FF 00 37 02") }, BytesFromHex("01 37 02"), CE_RXPARITY },
        { "mark split over reads",
            { BytesFromHex("01 FF"), BytesFromHex("00"), BytesFromHex("37 FF"), BytesFromHex("FF") },
            BytesFromHex("01 37 FF"), CE_RXPARITY },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The termios marking puts FF 00 before a byte with a parity error and doubles a real FF.
        // The pending bytes carry an unfinished mark to the next read: 01 FF gives 01 and keeps
        // FF, 00 adds to it, 37 then completes the bad byte, and the last two FF become one.
        QByteArray pending;
        QByteArray data;
        unsigned mask = 0;
        for (const auto& read : c.Reads)
            data += TSmSerialPort::Unmark(pending, read, mask);
        EXPECT_EQ(data, c.Data);
        EXPECT_EQ(mask, c.Mask);
        EXPECT_TRUE(pending.isEmpty());
    }
}

} // namespace

namespace {

// Writes go to the driver at once while nothing waits in the port's own queue. A line that does
// not drain fills the driver's buffer: what it does not take queues, and every later write must
// queue behind it, or its bytes would overtake.
TEST(SerialPortWrites, BytesKeepTheirOrderWhenTheDriverIsFull)
{
    // Non-blocking, because the port writes its queue from the event loop of this same thread: a
    // read that blocked would stop the writes it waits for.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    // Raw mode, or the terminal would translate or act on control bytes, and the pattern below
    // holds every value from 0 to 250.
    termios t {};
    ::tcgetattr(master, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(master, TCSANOW, &t);
    TSmSerialPort port;
    port.SetPortName(QString::fromLocal8Bit(::ptsname(master)));
    port.SetByteSize(8);
    port.SetParity(TParity::None);
    port.SetStopBits(TStopBits::_1);
    ASSERT_TRUE(port.StartComm()) << port.LastError.toStdString();

    QByteArray sent;
    for (int i = 0; i < 12; ++i) {
        // 32 KB each: more than a pseudo-terminal holds after a few of them.
        QByteArray chunk(32 * 1024, Qt::Uninitialized);
        // The pattern repeats every 251 bytes and each chunk starts 7 further on, so lost or
        // swapped blocks do not line up.
        for (qsizetype k = 0; k < chunk.size(); ++k)
            chunk[k] = static_cast<char>((i * 7 + k) % 251);
        ASSERT_TRUE(port.WriteCommData(chunk));
        sent += chunk;
    }
    // Short frames that could fit into a little free space: they show whether a later write waits
    // behind the backlog.
    for (const char* frame : { "01 03 00 00 00 0A", "02 10 00 01" }) {
        ASSERT_TRUE(port.WriteCommData(BytesFromHex(frame)));
        sent += BytesFromHex(frame);
    }

    QByteArray received;
    char buffer[65536];
    QElapsedTimer elapsed;
    elapsed.start();
    // Nothing has been read so far, so the backlog is still in place. The total is 12 x 32768 + 6
    // + 4 = 393226 bytes; the 20 s limit keeps a stuck write from hanging the test.
    while (received.size() < sent.size() && elapsed.elapsed() < 20000) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, n);
        else
            QTest::qWait(5); // the port writes its queue from the event loop
    }
    EXPECT_EQ(received.size(), sent.size());
    // Compared as a truth value, so a failure does not print some 390 KB.
    EXPECT_TRUE(received == sent);
    port.StopComm();
    ::close(master);
}

} // namespace
