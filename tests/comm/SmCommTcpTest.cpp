#include "SmCommTcp.h"
#include "TcpPeerFixture.h"
#include "TestUtil.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class SmCommTcpTest : public ::testing::Test {
protected:
    SmCommTcpTest()
    {
        Client.SetPort(Peer.Port());
        Link.SetCTClient(&Client);
        Link.ConnectTimeout = 2000;
        Link.OnReceiveData = [this](const QByteArray& data) {
            Chunks.append(data);
            OnMainThread = OnMainThread && QThread::currentThread() == qApp->thread();
        };
        Link.OnDisconnected = [this](bool) {
            ++Lost;
            OnMainThread = OnMainThread && QThread::currentThread() == qApp->thread();
        };
    }

    QByteArray AllReceived() const { return Chunks.join(); }

    TcpPeer Peer;
    TSmTcpClient Client;
    TSmCommTcp Link;
    QList<QByteArray> Chunks;
    int Lost = 0;
    bool OnMainThread = true;
};

TEST_F(SmCommTcpTest, CarriesBytesBothWaysAndAnnouncesOnTheMainThread)
{
    EXPECT_FALSE(Link.Write(BytesFromHex("01 02"))) << "a closed link queues nothing";
    Link.Open();
    ASSERT_TRUE(Link.IsOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 1; }, 5000));

    EXPECT_FALSE(Link.Write(QByteArray()));
    ASSERT_TRUE(Link.Write(BytesFromHex("00 00 00 00 00 06 01 03 10 00 00 1D")));
    ASSERT_TRUE(Link.Write(BytesFromHex("AA BB")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Received().size() == 14; }, 5000));
    EXPECT_EQ(HexBytes(Peer.Received()), "00 00 00 00 00 06 01 03 10 00 00 1D AA BB");

    // A wake-up of the writer with nothing queued must not end it.
    Link.Shared().Signal.notify_all();
    ASSERT_TRUE(Link.Write(BytesFromHex("CC")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Received().size() == 15; }, 5000));
    EXPECT_TRUE(Link.IsOpen());

    Peer.Send(BytesFromHex("01 02 03"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllReceived().size() == 3; }, 5000));
    EXPECT_EQ(HexBytes(AllReceived()), "01 02 03");
    EXPECT_TRUE(OnMainThread);
    EXPECT_EQ(Lost, 0);
}

// A reader round that began while replies were held and ends after they were let go joins the
// buffer already announced: one round stays in flight to the main thread, the bytes in order.
TEST_F(SmCommTcpTest, ARoundEndingAfterTheHoldIsLetGoJoinsTheAnnouncedBuffer)
{
    Link.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 1; }, 5000));
    ASSERT_TRUE(Link.HoldReceived());
    Peer.Send(BytesFromHex("01 02"));
    const auto queued = [&] {
        std::lock_guard lock(Link.Shared().Lock);
        return Link.Shared().RxList.size();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return queued() == 1; }, 5000));
    Link.ReleaseHeld();
    // The round's bytes, pushed as the reader does when its read returns.
    ASSERT_TRUE(Link.Shared().PushRx(TSmThreadData { BytesFromHex("03"), 0 }));
    EXPECT_EQ(queued(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllReceived().size() == 3; }, 5000));
    EXPECT_EQ(HexBytes(AllReceived()), "01 02 03");
    EXPECT_EQ(Chunks.size(), 1);
}

// A round still on its way to the main thread when the next exchange wants its reply held: the
// hold is refused, so later rounds join that round rather than queue behind it (two rounds in flight
// under a flooding peer).
TEST_F(SmCommTcpTest, NoHoldWhileAnAnnouncedRoundWaitsToBeTaken)
{
    Link.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 1; }, 5000));
    const auto queued = [&] {
        std::lock_guard lock(Link.Shared().Lock);
        return Link.Shared().RxList.size();
    };
    // Pushed as the reader does; no event is handled until the end, so the round stays untaken.
    ASSERT_TRUE(Link.Shared().PushRx(TSmThreadData { BytesFromHex("01"), 0 }));
    EXPECT_FALSE(Link.HoldReceived());
    ASSERT_TRUE(Link.Shared().PushRx(TSmThreadData { BytesFromHex("02"), 0 }));
    EXPECT_EQ(queued(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllReceived().size() == 2; }, 5000));
    EXPECT_EQ(HexBytes(AllReceived()), "01 02");
    // Taken: the next exchange holds again.
    EXPECT_TRUE(Link.HoldReceived());
    Link.ReleaseHeld();
}

TEST_F(SmCommTcpTest, SegmentsFarApartArriveAsTwoChunks)
{
    Link.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 1; }, 5000));
    Peer.Send(BytesFromHex("00 01 00 00"));
    QTimer::singleShot(300, &Peer, [&] { Peer.Send(BytesFromHex("00 05 01 03 02 12 34")); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllReceived().size() == 11; }, 5000));
    ASSERT_EQ(Chunks.size(), 2);
    EXPECT_EQ(HexBytes(Chunks[0]), "00 01 00 00");
    EXPECT_EQ(HexBytes(Chunks[1]), "00 05 01 03 02 12 34");
}

TEST_F(SmCommTcpTest, PeerClosingIsALostLinkAndConnectBuildsItAgain)
{
    Link.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 1; }, 5000));
    Peer.CloseCurrent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lost == 1; }, 5000));
    EXPECT_TRUE(OnMainThread);
    EXPECT_FALSE(Client.Connected());
    // The link stays open: its threads run on, and the owner connects again.
    EXPECT_TRUE(Link.IsOpen());
    ASSERT_TRUE(Link.Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 2; }, 5000));
    ASSERT_TRUE(Link.Write(BytesFromHex("11 22")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Received() == BytesFromHex("11 22"); }, 5000));
    Peer.Send(BytesFromHex("33"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllReceived() == BytesFromHex("33"); }, 5000));
    EXPECT_EQ(Lost, 1);
}

TEST_F(SmCommTcpTest, RefusedConnectionRaisesAndLeavesTheLinkClosed)
{
    Client.SetPort(UnusedLoopbackPort());
    EXPECT_THROW(Link.Open(), ESmSocketError);
    EXPECT_FALSE(Link.IsOpen());
    EXPECT_FALSE(Link.Shared().Reader);
    EXPECT_FALSE(Link.Shared().Writer);
}

TEST_F(SmCommTcpTest, HostNamesAreLookedUp)
{
    // The peer listens on 127.0.0.1 only, so this also shows that IPv4 is tried first.
    Client.SetHost(QStringLiteral("localhost"));
    Link.Open();
    EXPECT_TRUE(Link.IsOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 1; }, 5000));
}

TEST_F(SmCommTcpTest, ConnectKeepsTheEventLoopRunningUntilItsTimeout)
{
    StalledListener stalled;
    Client.SetPort(stalled.Port());
    Link.ConnectTimeout = 400;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_THROW(Link.Open(), ESmSocketError);
    EXPECT_GE(elapsed.elapsed(), 350);
    EXPECT_GT(ticks, 3) << "the window must keep repainting while connecting";
    EXPECT_FALSE(Link.IsOpen());
}

// A connect that completes while a loop nested above its own runs (a modal question) cannot return
// until that loop ends. Meanwhile the thread must stay idle, and the finished connect must not turn
// into a time-out when the wait outlasts it.
TEST_F(SmCommTcpTest, ConnectFinishingUnderANestedLoopLeavesTheThreadIdle)
{
    StalledListener stalled(1); // the queue is full: the client's SYN is dropped until room is made
    Client.SetPort(stalled.Port());
    Link.ConnectTimeout = 2000;
    bool nested = false;
    bool completed = false;
    double cpuShare = 1.0;
    QTimer::singleShot(0, [&] {
        nested = Client.Connecting();
        // The modal question: its own loop, ended a while after the peer has taken the connection.
        QEventLoop modal;
        QElapsedTimer wall;
        double cpuAtStart = 0;
        ASSERT_TRUE(stalled.AcceptOne()); // room for the client's next SYN, about a second from now
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, &modal, [&] {
            if (!stalled.AcceptOne())
                return;
            watch.stop();
            completed = true;
            cpuAtStart = ProcessCpuSeconds();
            wall.start();
            QTimer::singleShot(1200, &modal, [&] {
                cpuShare = (ProcessCpuSeconds() - cpuAtStart) / (static_cast<double>(wall.elapsed()) / 1000.0);
                modal.quit();
            });
        });
        watch.start(10);
        QTimer::singleShot(10000, &modal, [&] { modal.quit(); });
        modal.exec();
    });
    EXPECT_NO_THROW(Link.Open()) << "a finished connect is no time-out";
    EXPECT_TRUE(nested) << "the question was asked while the connect waited";
    EXPECT_TRUE(completed);
    EXPECT_TRUE(Link.IsOpen());
    EXPECT_LT(cpuShare, 0.3) << "the main thread spun while the question was open";
}

TEST_F(SmCommTcpTest, CloseWhileThreadsWaitEndsBoth)
{
    Link.Open();
    ASSERT_TRUE(Link.IsOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 1; }, 5000));
    Link.Close();
    EXPECT_FALSE(Link.IsOpen());
    EXPECT_FALSE(Link.Shared().Reader);
    EXPECT_FALSE(Link.Shared().Writer);
    EXPECT_FALSE(Client.Connected());
    EXPECT_FALSE(Link.Write(BytesFromHex("01")));
    // Its own disconnect is not announced after the close.
    QCoreApplication::processEvents();
    EXPECT_EQ(Lost, 0);

    // And it opens again.
    Link.Open();
    EXPECT_TRUE(Link.IsOpen());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 2; }, 5000));
}

// The reader waits on the socket, not through a pause: with a PollPause far longer than any
// bound below, every reply still arrives as soon as it was sent, also on a connection made
// while the reader had no socket to wait on.
TEST_F(SmCommTcpTest, RepliesArriveWithoutWaitingOutThePollPause)
{
    Link.Shared().PollPause = 60000;
    Link.Shared().ReadTimeout = 60000;
    Peer.OnData = [this](const QByteArray& request) { Peer.Send(request + BytesFromHex("AA")); };
    Link.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 1; }, 5000));
    for (int i = 0; i < 5; ++i) {
        const QByteArray request(1, static_cast<char>(i));
        ASSERT_TRUE(Link.Write(request));
        ASSERT_TRUE(QTest::qWaitFor([&] { return AllReceived().endsWith(request + BytesFromHex("AA")); }, 5000))
            << "exchange " << i;
    }

    Peer.CloseCurrent();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lost == 1; }, 5000));
    ASSERT_TRUE(Link.Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 2; }, 5000));
    ASSERT_TRUE(Link.Write(BytesFromHex("42")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllReceived().endsWith(BytesFromHex("42 AA")); }, 5000));
}

// A stop ends a reader that waits on a silent socket, or on no socket at all, without waiting
// out its round (here a minute) or needing the connection dropped under it.
TEST_F(SmCommTcpTest, AStopEndsAReaderWaitingOnASilentSocket)
{
    for (const bool connected : { true, false }) {
        SCOPED_TRACE(connected ? "silent socket" : "no socket");
        Link.Shared().PollPause = 60000;
        Link.Shared().ReadTimeout = 60000;
        Chunks.clear();
        Link.Open();
        ASSERT_TRUE(Link.IsOpen());
        ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() > 0 && Peer.Current(); }, 5000));
        // Something read first, so that the reader is into its next round's wait.
        Peer.Send(BytesFromHex("01"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return AllReceived() == BytesFromHex("01"); }, 5000));
        if (!connected) {
            Client.Disconnect();
            QCoreApplication::processEvents();
        }
        Link.Shared().SetFlag(&TSmThreadGlobal::ReaderStop, true);
        EXPECT_TRUE(Link.Shared().Reader->WaitFinished(5000));
        EXPECT_EQ(Client.Connected(), connected) << "the stop alone ended it";
        Link.Close();
        EXPECT_FALSE(Link.IsOpen());
    }
}

// An idle reader costs nothing: it waits for its socket or a wake-up without a round limit, even
// with a PollPause of 1 ms. Only a round begun while a reply is awaited is bounded by PollPause; once
// the reply is read the reader is idle again, and a stop still ends it at once.
TEST_F(SmCommTcpTest, AnIdleReaderSleepsUntilDataOrAWakeUp)
{
    Link.Shared().PollPause = 1;
    Link.Shared().ReadTimeout = 1;
    const auto rounds = [this] {
        std::lock_guard lock(Link.Shared().Lock);
        return Link.Shared().ReaderRounds;
    };
    Link.Open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Connections() == 1 && rounds() > 0; }, 5000));
    long before = rounds();
    EXPECT_FALSE(QTest::qWaitFor([&] { return rounds() > before + 1; }, 100)) << "idle rounds while nothing was sent";

    // A request out, its reply not yet back: a wake-up now starts bounded rounds, one per PollPause.
    ASSERT_TRUE(Link.Write(BytesFromHex("07")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Peer.Received() == BytesFromHex("07"); }, 5000));
    Link.Shared().SetFlag(&TSmThreadGlobal::Polling, true);
    before = rounds();
    EXPECT_TRUE(QTest::qWaitFor([&] { return rounds() > before + 5; }, 5000)) << "no bounded rounds while awaited";

    Peer.Send(BytesFromHex("07 01"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllReceived() == BytesFromHex("07 01"); }, 5000));
    // The round that read the reply may be followed by one more at most, which waits without limit.
    before = rounds();
    EXPECT_FALSE(QTest::qWaitFor([&] { return rounds() > before + 1; }, 100)) << "idle rounds after the reply";

    QElapsedTimer stop;
    stop.start();
    Link.Shared().SetFlag(&TSmThreadGlobal::ReaderStop, true);
    EXPECT_TRUE(Link.Shared().Reader->WaitFinished(5000));
    EXPECT_LT(stop.elapsed(), 1000);
    Link.Close();
}

// A peer that reads nothing for a while: the kernel takes only part of a large write. The main
// thread hands on what fits and goes on at once; the writer sends the rest, later writes queue
// behind it, and once the peer reads, everything arrives whole and in order. With the writer idle
// again, the next write goes straight out.
TEST(SmCommTcpSlowPeerTest, AWriteTheKernelDoesNotTakeAtOnceArrivesWholeAndInOrder)
{
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    TSmTcpClient client;
    client.SetPort(ntohs(address.sin_port));
    TSmCommTcp link;
    link.SetCTClient(&client);
    link.ConnectTimeout = 2000;
    int lost = 0;
    link.OnDisconnected = [&](bool) { ++lost; };
    link.Open();
    ASSERT_TRUE(link.IsOpen());
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    QByteArray expected;
    const auto pattern = [](int size, int seed) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 31 + seed * 7 + i / 253) & 0xFF);
        return bytes;
    };
    const QByteArray large = pattern(8 << 20, 1);
    ASSERT_TRUE(link.Write(large));
    expected += large;
    {
        std::lock_guard lock(link.Shared().Lock);
        ASSERT_TRUE(!link.Shared().TxList.empty() || link.Shared().Writing)
            << "the kernel took all of it: the peer's buffers are larger than this test assumes";
    }
    for (int i = 2; i < 6; ++i) {
        const QByteArray more = pattern(i * 1000, i);
        ASSERT_TRUE(link.Write(more));
        expected += more;
    }

    QByteArray received;
    received.reserve(expected.size());
    const auto readAll = [&](qsizetype total) {
        char buffer[65536];
        while (received.size() < total) {
            pollfd p { peer, POLLIN, 0 };
            if (::poll(&p, 1, 10000) <= 0)
                return;
            const ssize_t n = ::read(peer, buffer, sizeof buffer);
            if (n <= 0)
                return;
            received.append(buffer, n);
        }
    };
    readAll(expected.size());
    ASSERT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected) << "bytes lost, doubled or out of order";

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard lock(link.Shared().Lock);
            return link.Shared().TxList.empty() && !link.Shared().Writing;
        },
        5000));
    ASSERT_TRUE(link.Write(BytesFromHex("5A A5")));
    expected += BytesFromHex("5A A5");
    readAll(expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_EQ(lost, 0);

    link.Close();
    ::close(peer);
    ::close(listener);
}

TEST_F(SmCommTcpTest, ChangingTheClientClosesAnOpenLink)
{
    Link.Open();
    ASSERT_TRUE(Link.IsOpen());
    Link.SetCTClient(&Client);
    EXPECT_TRUE(Link.IsOpen()) << "the same client changes nothing";

    TSmTcpClient other;
    other.SetPort(Peer.Port());
    Link.SetCTClient(&other);
    EXPECT_FALSE(Link.IsOpen());
    EXPECT_FALSE(Client.Connected());

    {
        TSmTcpClient shortLived;
        shortLived.SetPort(Peer.Port());
        Link.SetCTClient(&shortLived);
        Link.Open();
        EXPECT_TRUE(Link.IsOpen());
    }
    // A client freed under an open link closes it and is forgotten.
    EXPECT_EQ(Link.CTClient(), nullptr);
    EXPECT_FALSE(Link.IsOpen());
}

} // namespace
