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
        EXPECT_EQ(backoff.WaitMs(), wait) << backoff.Timeouts;
        EXPECT_EQ(backoff.BackedOff(), wait > 0);
        if (wait > 0) {
            EXPECT_TRUE(backoff.Waiting(start));
            EXPECT_TRUE(backoff.Waiting(start + wait - 1));
            EXPECT_FALSE(backoff.Waiting(start + wait));
        }
        EXPECT_FALSE(backoff.Waiting(start + wait));
        start += wait + 5000; // the next attempt once the wait is over, plus its own time-out
    }
    for (int i = 0; i < 100; ++i)
        backoff.TimedOut(start);
    EXPECT_EQ(backoff.WaitMs(), 30000u);

    backoff.Answered();
    EXPECT_FALSE(backoff.BackedOff());
    EXPECT_FALSE(backoff.Waiting(start));
    backoff.TimedOut(start);
    EXPECT_FALSE(backoff.BackedOff()) << "one time-out after a reply is no reason to wait";
}

} // namespace
