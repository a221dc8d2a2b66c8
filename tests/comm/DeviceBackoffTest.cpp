#include "DeviceBackoff.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The waits grow from the second time-out in a row, stop at 30 s, count from the start of the last
// attempt across the tick counter's wrap, and the first reply ends them.
TEST(DeviceBackoff, WaitsGrowToTheBoundAndEndAtTheFirstReply)
{
    const std::uint32_t expected[] = { 0, 1000, 2000, 4000, 8000, 16000, 30000, 30000, 30000 };
    TDeviceBackoff backoff;
    std::uint32_t start = 0xFFFFF000u; // a few seconds before the counter wraps
    for (std::uint32_t wait : expected) {
        backoff.TimedOut(start);
        EXPECT_EQ(backoff.WaitMs(true), wait) << backoff.Timeouts;
        EXPECT_EQ(backoff.BackedOff(), wait > 0);
        if (wait > 0) {
            EXPECT_TRUE(backoff.Waiting(start, true));
            EXPECT_TRUE(backoff.Waiting(start + wait - 1, true));
            EXPECT_FALSE(backoff.Waiting(start + wait, true));
        }
        EXPECT_FALSE(backoff.Waiting(start + wait, true));
        EXPECT_FALSE(backoff.Waiting(start, false)) << "alone on its line nobody needs the turns";
        start += wait + 5000; // the next attempt once the wait is over, plus its own time-out
    }
    for (int i = 0; i < 100; ++i)
        backoff.TimedOut(start);
    EXPECT_EQ(backoff.WaitMs(true), 30000u);

    backoff.Answered();
    EXPECT_FALSE(backoff.BackedOff());
    EXPECT_FALSE(backoff.Waiting(start, true));
    backoff.TimedOut(start);
    EXPECT_FALSE(backoff.BackedOff()) << "one time-out after a reply is no reason to wait";
}

// A refused attempt (an identification refused, a gateway saying no meter answered) comes at once:
// the device keeps the pace of an unanswered read, the reply time-out, whoever is on its line. Alone
// that pace is all: the wait never grows. Among others the back-off grows as for time-outs.
TEST(DeviceBackoff, ARefusedAttemptKeepsThePaceOfAnUnansweredReadAndGrowsOnlyAmongOthers)
{
    constexpr std::uint32_t timeout = 5000;
    const std::uint32_t shared[] = { 5000, 5000, 5000, 5000, 8000, 16000, 30000, 30000 };
    TDeviceBackoff backoff;
    std::uint32_t start = 0xFFFFF000u;
    for (std::uint32_t wait : shared) {
        backoff.Refused(start, timeout);
        EXPECT_EQ(backoff.WaitMs(false), timeout) << backoff.Timeouts;
        EXPECT_EQ(backoff.WaitMs(true), wait) << backoff.Timeouts;
        EXPECT_TRUE(backoff.Waiting(start + timeout - 1, false));
        EXPECT_FALSE(backoff.Waiting(start + timeout, false));
        start += timeout;
    }
    // A time-out after the refusals: the pace goes, the back-off stays among others.
    backoff.TimedOut(start);
    EXPECT_EQ(backoff.WaitMs(false), 0u);
    EXPECT_EQ(backoff.WaitMs(true), 30000u);
    backoff.Answered();
    EXPECT_EQ(backoff.WaitMs(true), 0u);
}

} // namespace
