#include "DeadlineTimer.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
