#include "DeadlineTimer.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::int64_t Ms = 1'000'000;

// Records the clock at each expiry of a timer.
struct Expiries {
    explicit Expiries(TDeadlineTimer& timer)
    {
        QObject::connect(&timer, &TDeadlineTimer::Expired, &timer, [this] { At.push_back(TDeadlineTimer::NowNs()); });
    }
    std::vector<std::int64_t> At;
};

TEST(DeadlineTimer, ExpiresOnceNotBeforeItsDeadlineAndAtOnceWhenPast)
{
    TDeadlineTimer timer;
    Expiries seen(timer);
    const std::int64_t deadline = TDeadlineTimer::NowNs() + 20 * Ms;
    timer.Arm(deadline);
    EXPECT_TRUE(timer.Armed());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.At.empty(); }, 10000));
    EXPECT_GE(seen.At[0], deadline);
    EXPECT_FALSE(timer.Armed());

    // A deadline gone by already is served at the next turn of the event loop, not taken as "off".
    timer.Arm(TDeadlineTimer::NowNs() - 5 * Ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.At.size() == 2; }, 10000));
    timer.Arm(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.At.size() == 3; }, 10000));

    // One shot: nothing more comes without a new deadline (checked against a later timer's expiry).
    TDeadlineTimer later;
    Expiries laterSeen(later);
    later.Arm(TDeadlineTimer::NowNs() + 30 * Ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !laterSeen.At.empty(); }, 10000));
    EXPECT_EQ(seen.At.size(), 3u);
}

TEST(DeadlineTimer, ArmingAgainMovesTheDeadlineEitherWay)
{
    TDeadlineTimer timer;
    Expiries seen(timer);
    // Moved earlier: the first deadline is forgotten.
    const std::int64_t start = TDeadlineTimer::NowNs();
    timer.Arm(start + 60'000 * Ms);
    timer.Arm(start + 10 * Ms);
    EXPECT_EQ(timer.Deadline(), start + 10 * Ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.At.empty(); }, 10000));
    EXPECT_GE(seen.At[0], start + 10 * Ms);

    // Moved later, even after the first deadline has passed but before its expiry was delivered.
    const std::int64_t now = TDeadlineTimer::NowNs();
    timer.Arm(now - Ms);
    const std::int64_t moved = now + 40 * Ms;
    timer.Arm(moved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.At.size() == 2; }, 10000));
    EXPECT_GE(seen.At[1], moved);
}

TEST(DeadlineTimer, CancelDropsEvenAnExpiryAlreadyDue)
{
    TDeadlineTimer timer;
    Expiries seen(timer);
    timer.Arm(TDeadlineTimer::NowNs() + 5 * Ms);
    timer.Cancel();
    TDeadlineTimer due;
    Expiries dueSeen(due);
    // Past its deadline when cancelled: the kernel has counted the expiry, the event loop not yet.
    due.Arm(TDeadlineTimer::NowNs() - Ms);
    due.Cancel();
    EXPECT_FALSE(due.Armed());

    TDeadlineTimer witness;
    Expiries witnessSeen(witness);
    witness.Arm(TDeadlineTimer::NowNs() + 40 * Ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !witnessSeen.At.empty(); }, 10000));
    EXPECT_TRUE(seen.At.empty());
    EXPECT_TRUE(dueSeen.At.empty());

    // A cancelled timer can be armed again.
    timer.Arm(TDeadlineTimer::NowNs());
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.At.size() == 1; }, 10000));
}

// The kernel timers the process holds, as the descriptors it has open.
int KernelTimers()
{
    int count = 0;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : fds.entryList(QDir::Files | QDir::System))
        if (QFileInfo(fds.filePath(fd)).symLinkTarget().contains(QLatin1String("timerfd")))
            ++count;
    return count;
}

// Many timers on one thread share one kernel timer, and each still expires once, not before its own
// deadline, whatever the order they were armed in; moved and cancelled deadlines hold as for one
// timer. The kernel timer goes with the thread's last timer.
TEST(DeadlineTimer, TimersOfAThreadShareOneKernelTimerAndKeepTheirOwnDeadlines)
{
    const int before = KernelTimers();
    constexpr int Count = 16;
    std::vector<std::unique_ptr<TDeadlineTimer>> timers;
    std::vector<std::unique_ptr<Expiries>> seen;
    std::vector<std::int64_t> deadlines(Count);
    const std::int64_t start = TDeadlineTimer::NowNs();
    for (int k = 0; k < Count; ++k) {
        timers.push_back(std::make_unique<TDeadlineTimer>());
        seen.push_back(std::make_unique<Expiries>(*timers.back()));
        // Armed out of order, two of them at the same moment.
        deadlines[k] = start + ((k * 7) % Count) * 3 * Ms + (k == 5 ? 0 : 1);
        timers[k]->Arm(deadlines[k]);
    }
    EXPECT_EQ(KernelTimers(), before + 1);
    timers[3]->Cancel();
    deadlines[4] = start + 70 * Ms; // the earliest moved behind every other
    timers[4]->Arm(deadlines[4]);
    deadlines[9] = start; // and one moved earlier
    timers[9]->Arm(deadlines[9]);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int k = 0; k < Count; ++k)
                if (k != 3 && seen[k]->At.empty())
                    return false;
            return true;
        },
        10000));
    for (int k = 0; k < Count; ++k) {
        SCOPED_TRACE(k);
        if (k == 3) {
            EXPECT_TRUE(seen[k]->At.empty());
            continue;
        }
        ASSERT_EQ(seen[k]->At.size(), 1u);
        EXPECT_GE(seen[k]->At[0], deadlines[k]);
        EXPECT_FALSE(timers[k]->Armed());
    }
    timers.clear();
    EXPECT_EQ(KernelTimers(), before);
}

// What a handler does to other timers due in the same wake-up holds: one cancelled, one deleted and
// one moved later are not delivered then, and the handler's own timer may be armed again.
TEST(DeadlineTimer, AHandlerMayCancelDeleteOrMoveTimersDueWithIt)
{
    TDeadlineTimer first;
    TDeadlineTimer cancelled;
    TDeadlineTimer moved;
    auto deleted = std::make_unique<TDeadlineTimer>();
    Expiries firstSeen(first);
    Expiries cancelledSeen(cancelled);
    Expiries movedSeen(moved);
    bool deletedFired = false;
    QObject::connect(deleted.get(), &TDeadlineTimer::Expired, [&] { deletedFired = true; });
    std::int64_t later = 0;
    QObject::connect(&first, &TDeadlineTimer::Expired, [&] {
        if (firstSeen.At.size() > 1)
            return;
        cancelled.Cancel();
        deleted.reset();
        later = TDeadlineTimer::NowNs() + 20 * Ms;
        moved.Arm(later);
        first.Arm(TDeadlineTimer::NowNs());
    });
    // All four past due: the first to expire is the earliest.
    const std::int64_t past = TDeadlineTimer::NowNs() - 10 * Ms;
    first.Arm(past);
    cancelled.Arm(past + 1);
    deleted->Arm(past + 2);
    moved.Arm(past + 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstSeen.At.size() == 2 && !movedSeen.At.empty(); }, 10000));
    EXPECT_TRUE(cancelledSeen.At.empty());
    EXPECT_FALSE(deletedFired);
    ASSERT_EQ(movedSeen.At.size(), 1u);
    EXPECT_GE(movedSeen.At[0], later);
}

// A thread of its own has its own kernel timer; its timers expire on it, and the last of them may
// be deleted by its own expiry.
TEST(DeadlineTimer, EachThreadHasItsOwnAndTheLastTimerMayDeleteItselfOnExpiry)
{
    std::atomic<bool> onItsThread { false };
    std::atomic<std::int64_t> expiredAt { 0 };
    std::int64_t deadline = 0;
    QThread* thread = QThread::create([&] {
        QEventLoop loop;
        auto* timer = new TDeadlineTimer;
        QObject::connect(timer, &TDeadlineTimer::Expired, [&, timer] {
            onItsThread = QThread::currentThread() == timer->thread();
            expiredAt = TDeadlineTimer::NowNs();
            delete timer;
            loop.quit();
        });
        deadline = TDeadlineTimer::NowNs() + 15 * Ms;
        timer->Arm(deadline);
        loop.exec();
    });
    TDeadlineTimer here;
    Expiries hereSeen(here);
    thread->start();
    here.Arm(TDeadlineTimer::NowNs() + 5 * Ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread->isFinished() && !hereSeen.At.empty(); }, 10000));
    thread->wait();
    delete thread;
    EXPECT_TRUE(onItsThread);
    EXPECT_GE(expiredAt.load(), deadline);
}

} // namespace

// A handler that runs an event loop of its own (a dialog, a blocking connect) leaves the thread's
// other timers running: one due during that loop and one armed inside it expire while it runs, and
// after it the timers go on as before. (The kernel timer is armed again once per wake-up, after the
// handlers; a handler's loop must not find it unarmed.)
TEST(DeadlineTimer, TimersKeepExpiringWhileAHandlerRunsItsOwnEventLoop)
{
    TDeadlineTimer outer;
    TDeadlineTimer during;
    TDeadlineTimer inside;
    Expiries duringSeen(during);
    Expiries insideSeen(inside);
    bool nestedDone = false;
    // How often the thread woke while the handler's loop ran: a few times for the two timers, not
    // over and over for a kernel timer left ready and unarmed.
    int wakeUps = 0;
    QObject::connect(&outer, &TDeadlineTimer::Expired, &outer, [&] {
        during.Arm(TDeadlineTimer::NowNs() + 20 * Ms);
        QEventLoop loop;
        QObject::connect(
            QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &loop, [&] { ++wakeUps; });
        QObject::connect(
            &during, &TDeadlineTimer::Expired, &loop, [&] { inside.Arm(TDeadlineTimer::NowNs() + 10 * Ms); });
        QObject::connect(&inside, &TDeadlineTimer::Expired, &loop, &QEventLoop::quit);
        loop.exec();
        nestedDone = true;
    });
    outer.Arm(TDeadlineTimer::NowNs() + 5 * Ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nestedDone; }, 10000));
    EXPECT_EQ(duringSeen.At.size(), 1u);
    EXPECT_EQ(insideSeen.At.size(), 1u);
    EXPECT_LT(wakeUps, 50);

    // And afterwards, as before.
    during.Arm(TDeadlineTimer::NowNs() + 5 * Ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return duringSeen.At.size() == 2; }, 10000));
}
