#include "SmModbusTcp.h"
#include "MeterSim.h"
#include "TcpPeerFixture.h"
#include "TcpReplyRelay.h"
#include "TestUtil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct NetworkRequestCase {
    const char* Text;
    const char* Bytes; // unit id and PDU; nullptr = refused
    int RequestLen;
    int ReplyLen;
    int ExceptionLen;
    bool Broadcast;
};

TEST(SmModbusTcpRequestTest, LengthsIncludeTheHeader)
{
    const NetworkRequestCase cases[] = {
        { "01,03,10,00,00,1D", "01 03 10 00 00 1D", 12, 67, 9, false },
        { "01,10,00,00,00,02,04,00,01,00,02,99", "01 10 00 00 00 02 04 00 01 00 02", 17, 12, 9, false },
        // The vendor writes are acknowledged like function 16.
        { "01,B0,00,00,00,01,02,00,01", "01 B0 00 00 00 01 02 00 01", 15, 12, 9, false },
        { "01,6A,00,00,00,01,02,00,01", "01 6A 00 00 00 01 02 00 01", 15, 12, 9, false },
        { "01,B0,00,00,00", nullptr, 0, 0, 0, false },
        // A broadcast multiple write needs its header only.
        { "00,10,00,00,00,02,01,AA", "00 10 00 00 00 02 01 AA", 14, 0, 0, true },
        { "00,0F,00,00,00,09,03,FF,01,00", "00 0F 00 00 00 09 03 FF 01 00", 16, 0, 0, true },
        { "00,10,00,00,00,02", nullptr, 0, 0, 0, false },
        { "00,06,00,10,00,01", "00 06 00 10 00 01", 12, 0, 0, true },
        { "00,03,00,00,00,01", nullptr, 0, 0, 0, false },
        { "01,2B,0E,01,00", "01 2B 0E 01 00", 11, 9, 9, false },
        { "01,0G,00,00,00,01", nullptr, 0, 0, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TTcpRequestLengths r;
        const bool accepted = ParseTcpRequestText(QString::fromLatin1(c.Text), r);
        ASSERT_EQ(accepted, c.Bytes != nullptr);
        if (!accepted)
            continue;
        EXPECT_EQ(HexBytes(r.Bytes), QString::fromLatin1(c.Bytes));
        EXPECT_EQ(r.RequestLen, c.RequestLen);
        EXPECT_EQ(r.ReplyLen, c.ReplyLen);
        EXPECT_EQ(r.ExceptionLen, c.ExceptionLen);
        EXPECT_EQ(r.Broadcast, c.Broadcast);
    }
}

class SmModbusTcpTest : public ::testing::Test {
protected:
    SmModbusTcpTest()
    {
        Sim.AddUnit(1);
        for (int i = 0; i < 0x40; ++i) {
            Sim.SetHolding(1, i, static_cast<std::uint16_t>(0x100 + i));
            Sim.SetHolding(1, 0x1000 + i, static_cast<std::uint16_t>(0x1100 + i));
        }
        EXPECT_TRUE(Sim.StartTcp());
        Master.SetHost(QStringLiteral("127.0.0.1"));
        Master.SetPort(Sim.TcpPort());
        Master.QueryInterval = 20;
        Master.FrameInterval = 5;
        Master.QueryTimeout = 400;
        Master.SetConnectTimeout(2000);
        Master.OnQueryData = [this](QObject*, QString& text) {
            ++Queries;
            text = Command;
        };
        Master.OnRecvData = [this](QObject*, const QByteArray&) { ++Chunks; };
        Master.OnSendData = [this](QObject*, const QByteArray& frame) { Frames << frame; };
        Master.OnResponseError = [this](QObject*) { Events << QStringLiteral("error %1").arg(Master.ErrorKind); };
        Master.OnFExResponse = [this](QObject*, std::uint8_t slave, std::uint8_t function, int code) {
            Events << QStringLiteral("exception %1 %2 %3").arg(slave).arg(function).arg(code);
        };
        Master.OnF03Response = [this](
                                   QObject*, std::uint8_t slave, std::uint16_t start, const QVector<std::uint16_t>& v) {
            Events
                << QStringLiteral("F03 %1 %2 %3 %4").arg(slave).arg(start, 4, 16).arg(v.size()).arg(v.value(0), 4, 16);
        };
        const auto write = [this](const char* name) {
            return [this, name](QObject*, std::uint8_t slave, std::uint16_t start, std::uint16_t count) {
                Events
                    << QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name)).arg(slave).arg(start, 4, 16).arg(count);
            };
        };
        Master.OnF10Response = write("F10");
        Master.OnFB0Response = write("FB0");
        Master.OnF6AResponse = write("F6A");
        Master.OnAfterResponse = [this](QObject*) {
            ++Finished;
            OnMainThread = OnMainThread && QThread::currentThread() == qApp->thread();
        };
    }

    // One single query with the given command; returns what it raised.
    QString Exchange(const QString& command)
    {
        Command = command;
        Events.clear();
        const int before = Finished;
        EXPECT_TRUE(Master.StartQuerying(false));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Finished > before && !Master.Querying; }, 10000));
        return Events.join(QStringLiteral("; "));
    }

    // The frame the master sent, and the transaction id the simulator read from it.
    QString SentHeader(int i) const { return HexBytes(Frames.value(i).left(6)); }
    int ReceivedId(int i) const { return Sim.Requests().value(i).TransactionId; }
    void Fail(SimFault::TKind kind, int value = 0, int pauseMs = 50)
    {
        SimFault f;
        f.Kind = kind;
        f.Value = value;
        f.PauseMs = pauseMs;
        Sim.AddFault(f);
    }

    MeterSim Sim;
    TSmModbusTcp Master;
    QString Command = QStringLiteral("01,03,10,00,00,1D");
    QStringList Events;
    QList<QByteArray> Frames;
    int Queries = 0;
    int Chunks = 0;
    int Finished = 0;
    bool OnMainThread = true;
};

TEST_F(SmModbusTcpTest, FirstRequestCarriesIdZeroAndIdsCountAndWrap)
{
    ASSERT_TRUE(Master.Open());
    EXPECT_EQ(Exchange("01,03,10,00,00,1D"), "F03 1 1000 29 1100");
    EXPECT_EQ(HexBytes(Frames.value(0)), "00 00 00 00 00 06 01 03 10 00 00 1D");
    EXPECT_EQ(Sim.RequestLog().value(0), "01,03,10,00,00,1D");
    EXPECT_EQ(ReceivedId(0), 0);
    EXPECT_EQ(Master.ReplyLen, 67);
    EXPECT_EQ(Master.ErrorKind, ekNone);
    EXPECT_EQ(Exchange("01,03,00,10,00,02"), "F03 1   10 2  110");
    EXPECT_EQ(SentHeader(1), "00 01 00 00 00 06");

    // An invalid text sends nothing and uses no identifier.
    EXPECT_EQ(Exchange("01,0G,00"), "");
    EXPECT_EQ(Frames.size(), 2);
    EXPECT_EQ(Sim.Requests().size(), 2);
    EXPECT_EQ(Master.TransactionId, 1);

    Master.TransactionId = 0xFFFE;
    Exchange("01,03,00,00,00,01");
    Exchange("01,03,00,00,00,01");
    EXPECT_EQ(SentHeader(2), "FF FF 00 00 00 06");
    EXPECT_EQ(SentHeader(3), "00 00 00 00 00 06");
    EXPECT_EQ(ReceivedId(2), 0xFFFF);
    EXPECT_EQ(ReceivedId(3), 0);

    Master.AutoMsgId = false;
    Exchange("01,03,00,00,00,01");
    EXPECT_EQ(SentHeader(4), "00 00 00 00 00 06");

    // The same host keeps the link; a new open numbers from 0 again.
    Master.SetHost(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(Master.LinkOpen);
    Master.AutoMsgId = true;
    Master.Close();
    ASSERT_TRUE(Master.Open());
    EXPECT_EQ(Exchange("01,03,00,00,00,01"), "F03 1    0 1  100");
    EXPECT_EQ(SentHeader(5), "00 00 00 00 00 06");
    EXPECT_TRUE(OnMainThread);
}

TEST_F(SmModbusTcpTest, RepliesAreCheckedAndFailuresClassified)
{
    struct Case {
        std::optional<SimFault::TKind> Fault;
        int Value;
        const char* Events;
        int Kind;
    };
    const Case cases[] = {
        { std::nullopt, 0, "F03 1 1000 29 1100", ekNone },
        { SimFault::BadLengthField, 0, "error 2", ekDamaged },
        { SimFault::MissingBytes, 2, "error 2", ekDamaged },
        { SimFault::ExtraBytes, 2, "error 2", ekDamaged },
        { SimFault::WrongTransactionId, 0, "error 2", ekDamaged },
        { SimFault::Exception, 2, "exception 1 3 2", ekException },
        { SimFault::NoReply, 0, "error 1", ekNoReply },
        // Two segments with a pause longer than the link's read time-out.
        { SimFault::Split, 5, "F03 1 1000 29 1100", ekNone },
    };
    ASSERT_TRUE(Master.Open());
    Master.QueryTimeout = 600;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Events);
        if (c.Fault)
            Fail(*c.Fault, c.Value, 200);
        Chunks = 0;
        EXPECT_EQ(Exchange("01,03,10,00,00,1D"), QString::fromLatin1(c.Events));
        EXPECT_EQ(Master.ErrorKind, c.Kind);
        EXPECT_EQ(Master.NoData, c.Kind == ekNoReply);
        if (c.Fault == SimFault::Split) {
            EXPECT_EQ(Chunks, 2);
        }
    }
    EXPECT_EQ(Sim.TcpConnectionsAccepted(), 1);
}

TEST_F(SmModbusTcpTest, ExceptionReplyEndsTheWaitAtOnce)
{
    ASSERT_TRUE(Master.Open());
    Master.QueryTimeout = 3000;
    for (const char* command : { "01,03,10,00,00,1D", "01,10,00,00,00,01,02,00,05" }) {
        SCOPED_TRACE(command);
        Fail(SimFault::Exception, 2);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_EQ(Exchange(QString::fromLatin1(command)),
            QStringLiteral("exception 1 %1 2").arg(QString::fromLatin1(command).mid(3, 2).toInt(nullptr, 16)));
        EXPECT_LT(elapsed.elapsed(), 1000) << "the exception is complete long before the time-out";
    }
}

// A complete reply that cannot be the answer ends the exchange as soon as it is in, as an error; with a
// time-out far beyond the wait of Exchange, an exchange that waited for it would hang.
TEST_F(SmModbusTcpTest, RepliesThatAreNotTheAnswerEndTheWaitAtOnce)
{
    ASSERT_TRUE(Master.Open());
    Master.QueryTimeout = 60000;
    struct Case {
        const char* Name;
        QVector<std::pair<SimFault::TKind, int>> Faults;
    } const cases[] = {
        { "5 registers of 29", { { SimFault::RegisterCount, 5 } } },
        { "another function", { { SimFault::RegisterCount, 5 }, { SimFault::WrongFunction, 0x04 } } },
        { "a byte count beyond the frame", { { SimFault::MissingBytes, 2 } } },
        { "more than the reply can hold", { { SimFault::ExtraBytes, 2 } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const auto& [kind, value] : c.Faults) {
            SimFault f;
            f.Kind = kind;
            f.Value = value;
            f.Unit = 1;
            Sim.AddFault(f);
        }
        EXPECT_EQ(Exchange("01,03,10,00,00,1D"), "error 2");
        EXPECT_LE(Master.RxBuffer.size(), Master.ReplyLen);
    }
    EXPECT_EQ(Exchange("01,03,10,00,00,1D"), "F03 1 1000 29 1100");
}

// A gateway that pads every reply, or sends one twice in one segment: the reply is taken at the length
// its header gives and what follows it is dropped, so continuous querying raises what it raises with a
// plain peer, an exception reply included, and nothing is taken into the next exchange. With a time-out
// far beyond the wait below, an exchange that waited on the extra bytes would hang.
TEST_F(SmModbusTcpTest, BytesAfterAWholeReplyAreDropped)
{
    const struct Case {
        const char* Name;
        TcpReplyRelay::Rewrite Reply;
    } cases[] = {
        { "plain", nullptr },
        { "two stray bytes after every reply", TcpReplyRelay::PadTwoBytes },
        { "the second reply doubled", TcpReplyRelay::DoubledWhere([](int i) { return i == 1; }) },
        { "every reply doubled", TcpReplyRelay::DoubledWhere([](int) { return true; }) },
    };
    const QStringList commands = { "01,03,10,00,00,1D", "01,03,00,10,00,02", "01,10,00,00,00,01,02,00,05",
        "01,10,00,00,00,01,02,00,05", "01,03,10,00,00,1D" };
    Master.QueryTimeout = 60000;
    QStringList plain;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TcpReplyRelay relay(Sim.TcpPort());
        ASSERT_TRUE(relay.Listening());
        relay.Reply = c.Reply;
        Master.SetPort(relay.Port());
        ASSERT_TRUE(Master.Open());
        // The first write is refused by the meter.
        SimFault refused;
        refused.Kind = SimFault::Exception;
        refused.Value = 2;
        refused.Function = 0x10;
        Sim.AddFault(refused);
        Sim.ClearLog();
        Events.clear();
        int next = 0;
        Master.OnQueryData
            = [&](QObject*, QString& text) { text = next < commands.size() ? commands.at(next++) : QString(QChar(0)); };
        ASSERT_TRUE(Master.StartQuerying(true));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Events.size() >= commands.size(); }, 20000));
        Master.StopQuerying();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Master.Querying; }, 10000));
        Master.Close();
        if (plain.isEmpty()) {
            plain = Events;
            EXPECT_EQ(plain.size(), commands.size());
            EXPECT_FALSE(plain.join(';').contains("error")) << plain.join(';').toStdString();
            EXPECT_TRUE(plain.contains("exception 1 16 2"));
        }
        EXPECT_EQ(Events, plain);
        EXPECT_EQ(Sim.RequestLog(), commands) << "each request once";
        EXPECT_EQ(relay.Replies(), commands.size());
    }
}

// A reply that nothing shows as it comes is taken at the test at the end of the interval, not as it
// arrives (the main thread is woken once for the exchange), and the exchange keeps its timing: it ends
// 1 ms after the test when the reply came by then, 1 ms after the reply's arrival when it came later.
// A reply whose arrival is watched (the status bar of the device on show) is taken as it comes.
TEST_F(SmModbusTcpTest, AReplyNotWatchedWaitsForTheEndOfTheIntervalAndTheTimingHolds)
{
    ASSERT_TRUE(Master.Open());
    Master.QueryInterval = 200;
    Master.FrameInterval = 5;
    Master.QueryTimeout = 1000;
    struct Case {
        const char* Name;
        bool Watched;
        std::optional<SimFault> Fault;
        int EndMs; // when the exchange ends, from the send
    };
    const auto fault = [](SimFault::TKind kind, int value, int pauseMs = 50) {
        SimFault f;
        f.Kind = kind;
        f.Value = value;
        f.PauseMs = pauseMs;
        return std::optional<SimFault>(f);
    };
    const Case cases[] = {
        { "a quick reply", false, std::nullopt, 196 },
        { "a quick reply watched", true, std::nullopt, 196 },
        { "a reply in two pieces before the test", false, fault(SimFault::Split, 5, 80), 196 },
        { "the second piece after the test", false, fault(SimFault::Split, 5, 260), 261 },
        { "a slow reply", false, fault(SimFault::Delay, 300), 301 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Fault)
            Sim.AddFault(*c.Fault);
        QElapsedTimer clock;
        qint64 sent = -1;
        qint64 firstTaken = -1;
        qint64 ended = -1;
        Master.OnArrivalWatched = [&](QObject*) { return c.Watched; };
        Master.OnSendData = [&](QObject*, const QByteArray&) { sent = clock.nsecsElapsed(); };
        Master.OnRecvData = [&](QObject*, const QByteArray&) {
            if (firstTaken < 0)
                firstTaken = clock.nsecsElapsed();
        };
        const auto after = Master.OnAfterResponse;
        Master.OnAfterResponse = [&](QObject* sender) {
            ended = clock.nsecsElapsed();
            after(sender);
        };
        clock.start();
        EXPECT_EQ(Exchange("01,03,10,00,00,1D"), "F03 1 1000 29 1100");
        Master.OnAfterResponse = after;
        ASSERT_GE(sent, 0);
        ASSERT_GE(firstTaken, sent);
        const double takenMs = (firstTaken - sent) / 1e6;
        const double endMs = (ended - sent) / 1e6;
        if (c.Watched)
            EXPECT_LT(takenMs, 100) << "a watched reply is taken as it comes";
        else
            EXPECT_GE(takenMs, 194.5) << "taken before anything looks at it";
        EXPECT_GE(endMs, c.EndMs - 0.5);
        EXPECT_LT(endMs, c.EndMs + 40);
    }
    Master.OnArrivalWatched = nullptr;
}

// A peer on a thread of its own that takes one connection and sends bytes as fast as the socket
// takes them, until it is destroyed.
class FloodingPeer {
public:
    FloodingPeer()
    {
        Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(Listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(Listener, 1) != 0
            || ::getsockname(Listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        PortNumber = ntohs(address.sin_port);
        Thread = std::thread([this] {
            const int fd = ::accept(Listener, nullptr, nullptr);
            if (fd < 0)
                return;
            Accepted = fd;
            const std::string chunk(65536, '\x5A');
            while (!Stop) {
                const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                Sent += n;
            }
            ::close(fd);
        });
    }
    ~FloodingPeer()
    {
        Stop = true;
        ::shutdown(Listener, SHUT_RDWR);
        // A send blocked on a reader that has stopped reading ends here.
        if (Accepted >= 0)
            ::shutdown(Accepted, SHUT_RDWR);
        if (Thread.joinable())
            Thread.join();
        ::close(Listener);
    }
    FloodingPeer(const FloodingPeer&) = delete;
    FloodingPeer& operator=(const FloodingPeer&) = delete;

    int Port() const { return PortNumber; }
    std::atomic<long long> Sent { 0 };
    std::atomic<bool> Stop { false };

private:
    int Listener = -1;
    std::atomic<int> Accepted { -1 };
    int PortNumber = 0;
    std::thread Thread;
};

long ResidentKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

// A peer flooding the link holds at most one read round on its way to the main thread, and each
// exchange keeps no more than its longest reply: memory stays flat however long it goes on.
TEST_F(SmModbusTcpTest, FloodingPeerCostsNoMemory)
{
    FloodingPeer peer;
    ASSERT_GT(peer.Port(), 0);
    Master.SetPort(peer.Port());
    Master.QueryTimeout = 60000;
    ASSERT_TRUE(Master.Open());
    qsizetype mostQueued = 0;
    qsizetype mostKept = 0;
    long long received = 0;
    Master.OnRecvData = [&](QObject*, const QByteArray& chunk) {
        received += chunk.size();
        std::lock_guard lock(Master.Link->Shared().Lock);
        mostQueued = std::max(mostQueued, static_cast<qsizetype>(Master.Link->Shared().RxList.size()));
    };
    int errors = 0;
    Master.OnResponseError = [&](QObject*) { errors += Master.ErrorKind == ekDamaged; };
    // Each exchange ends as soon as its buffer is full. (Resident memory is printed, not judged: the
    // sanitizers keep freed blocks for a while.)
    const long long target = 256LL << 20;
    // Run by an event loop that waits in the dispatcher, as the program's does: qWaitFor's pauses
    // between its passes would throttle the flood.
    QEventLoop loop;
    Master.OnAfterResponse = [&](QObject*) {
        ++Finished;
        mostKept = std::max(mostKept, Master.RxBuffer.size());
        if (received >= target && Finished >= 20)
            loop.quit();
    };
    const long before = ResidentKiB("VmRSS:");
    ASSERT_TRUE(Master.StartQuerying(true));
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_GE(received, target);
    const long peak = ResidentKiB("VmHWM:");
    const long after = ResidentKiB("VmRSS:");
    std::cout << "Flood of " << (received >> 20) << " MiB over " << Finished << " exchanges: resident " << before
              << " KiB before, " << after << " KiB after, peak " << peak << " KiB" << std::endl;
    EXPECT_LE(mostQueued, 1) << "one read round in flight to the main thread";
    EXPECT_LE(mostKept, Master.ReplyLen);
    EXPECT_EQ(errors, Finished);
    // Stopped while the peer still floods: the exchange in flight fills up and ends at once. A peer
    // that fell silent first could leave it waiting out its minute-long time-out.
    Master.StopQuerying();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Master.Querying; }, 10000));
    peer.Stop = true;
    Master.Close();
}

// Aborted in the middle of an exchange (the link reset meanwhile), the master is idle again: the next
// start reconnects and sends its request.
TEST_F(SmModbusTcpTest, AbortInTheMiddleOfAnExchangeLeavesNoExchangeBehind)
{
    ASSERT_TRUE(Master.Open());
    Master.QueryTimeout = 3000;
    Fail(SimFault::NoReply);
    Command = QStringLiteral("01,03,00,00,00,01");
    ASSERT_TRUE(Master.StartQuerying(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.Requests().size() == 1; }, 5000));
    Master.ResetLink();
    Master.AbortQuerying();
    EXPECT_FALSE(Master.InQuery);
    EXPECT_EQ(Exchange("01,03,00,00,00,01"), "F03 1    0 1  100");
    EXPECT_EQ(Frames.size(), 2);
    EXPECT_EQ(Sim.TcpConnectionsAccepted(), 2);
}

TEST_F(SmModbusTcpTest, VendorWritesSucceedWithTheFunction16Layout)
{
    ASSERT_TRUE(Master.Open());
    EXPECT_EQ(Exchange("01,B0,10,00,00,01,02,00,05"), "FB0 1 1000 1");
    EXPECT_EQ(Master.ReplyLen, 12);
    EXPECT_EQ(Exchange("01,6A,20,00,00,02,04,00,05,00,06"), "F6A 1 2000 2");
    EXPECT_EQ(Exchange("01,10,30,00,00,01,02,00,05"), "F10 1 3000 1");
    EXPECT_EQ(HexBytes(Frames.value(0)), "00 00 00 00 00 09 01 B0 10 00 00 01 02 00 05");
    EXPECT_EQ(Sim.Holding(1, 0x1000), 5);
    EXPECT_EQ(Sim.Holding(1, 0x2001), 6);
}

TEST_F(SmModbusTcpTest, SimulatorClosingTheSocketBreaksTheLinkAndTheNextRequestConnectsAgain)
{
    ASSERT_TRUE(Master.Open());
    Fail(SimFault::CloseSocket);
    EXPECT_EQ(Exchange("01,03,00,00,00,01"), "error 1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Master.LinkBroken; }, 5000)) << "link lost on the main thread";
    EXPECT_TRUE(Master.LinkOpen);

    EXPECT_EQ(Exchange("01,03,00,00,00,01"), "F03 1    0 1  100");
    EXPECT_EQ(Sim.TcpConnectionsAccepted(), 2);
    EXPECT_FALSE(Master.LinkBroken);
    EXPECT_EQ(SentHeader(1), "00 01 00 00 00 06") << "numbering goes on across a reconnect";

    // A reset by the connection does the same.
    Master.ResetLink();
    EXPECT_EQ(Exchange("01,03,00,00,00,01"), "F03 1    0 1  100");
    EXPECT_EQ(Sim.TcpConnectionsAccepted(), 3);
}

// The notice of a link reset of our own is posted: handled after a reconnect that finished without it, it
// would mark the new link dropped, and every meter on it would be asked who it is again. The connect
// waits in the event loop, so the notice is taken while the link is still the broken one; only a drop
// by the peer is told as one.
TEST_F(SmModbusTcpTest, OurOwnResetBeforeARetryIsNoDroppedLink)
{
    int restored = 0;
    Master.OnLinkRestored = [&] { ++restored; };
    ASSERT_TRUE(Master.Open());
    for (int k = 1; k <= 3; ++k) {
        // Reset and reconnected in one go, as a retry after a time-out is.
        Master.ResetLink();
        EXPECT_EQ(Exchange("01,03,00,00,00,01"), "F03 1    0 1  100");
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(Master.LinkBroken);
        EXPECT_EQ(Exchange("01,03,00,00,00,01"), "F03 1    0 1  100");
        EXPECT_EQ(Sim.TcpConnectionsAccepted(), 1 + k) << "one connect per reset";
    }
    EXPECT_EQ(restored, 0);

    // The peer's drop is told once the link is back, also when the reset after the time-out of the
    // request it dropped the link on came first.
    Fail(SimFault::CloseSocket);
    EXPECT_EQ(Exchange("01,03,00,00,00,01"), "error 1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Master.LinkBroken; }, 5000));
    Master.ResetLink();
    EXPECT_EQ(Exchange("01,03,00,00,00,01"), "F03 1    0 1  100");
    EXPECT_EQ(restored, 1);
    TcpPeer peer;
    Master.SetPort(peer.Port());
    ASSERT_TRUE(Master.Open());
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.Connections() == 1; }, 5000));
    peer.CloseCurrent();
    // Before the loss is heard on this thread.
    QThread::msleep(50);
    Master.ResetLink();
    EXPECT_EQ(Exchange("01,03,00,00,00,01"), "error 1");
    EXPECT_EQ(peer.Connections(), 2);
    EXPECT_EQ(restored, 2);
}

TEST_F(SmModbusTcpTest, RefusedConnectionFailsTheOpen)
{
    Master.SetPort(UnusedLoopbackPort());
    EXPECT_FALSE(Master.Open());
    EXPECT_FALSE(Master.LinkOpen);
    EXPECT_FALSE(Master.OpenError.isEmpty());
    EXPECT_FALSE(Master.StartQuerying(true));
    EXPECT_EQ(Queries, 0);
}

TEST_F(SmModbusTcpTest, ReconnectKeepsTheLoopRunningAndStartsNoOtherExchange)
{
    StalledListener stalled(0);
    Master.SetPort(stalled.Port());
    Master.SetConnectTimeout(500);
    ASSERT_TRUE(Master.Open());
    Master.ResetLink();

    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!Master.Client->Connecting())
            return;
        ++ticks;
        // Restarting while the connect waits must not start a second exchange.
        Master.AbortQuerying();
        Master.StartQuerying(false);
        Master.StartQuerying(true);
        Master.StopQuerying();
    });
    ticker.start(20);
    EXPECT_EQ(Exchange("01,03,00,00,00,01"), "error 1");
    EXPECT_GT(ticks, 3);
    EXPECT_EQ(Queries, 1);
    EXPECT_TRUE(Master.LinkBroken) << "a failed reconnect leaves the link broken";
}

TEST_F(SmModbusTcpTest, CloseEndsAWaitingReconnectAndBothThreads)
{
    StalledListener stalled(0);
    Master.SetPort(stalled.Port());
    Master.SetConnectTimeout(5000);
    ASSERT_TRUE(Master.Open());
    Master.ResetLink();
    QTimer::singleShot(100, &Master, [&] { Master.Close(); });
    ASSERT_TRUE(Master.StartQuerying(true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Master.LinkOpen; }, 3000));
    EXPECT_FALSE(Master.Querying);
    EXPECT_EQ(Queries, 0) << "no request is taken once the link is closed";
    EXPECT_FALSE(Master.Link->Shared().Reader);
    EXPECT_FALSE(Master.Link->Shared().Writer);

    // Closing an open link while its threads wait ends them too.
    Master.SetPort(Sim.TcpPort());
    ASSERT_TRUE(Master.Open());
    ASSERT_TRUE(Master.StartQuerying(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished >= 2; }, 5000));
    Master.Close();
    EXPECT_FALSE(Master.Link->IsOpen());
    EXPECT_FALSE(Master.Link->Shared().Reader);
    EXPECT_FALSE(Master.Link->Shared().Writer);
}

} // namespace
