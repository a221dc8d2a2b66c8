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

// A refused attempt (an identification refused, a gateway saying no meter answered) comes at once
// and costs the line no time-out: the device keeps the pace of an unanswered read, the reply
// time-out, whoever is on its line, and the wait never grows. Only time-outs grow it; a refusal
// ends their run, and so does an answer.
TEST(DeviceBackoff, ARefusedAttemptKeepsThePaceOfAnUnansweredReadAloneOrAmongOthers)
{
    constexpr std::uint32_t timeout = 5000;
    TDeviceBackoff backoff;
    std::uint32_t start = 0xFFFFF000u;
    for (int i = 0; i < 12; ++i) {
        backoff.Refused(start, timeout);
        for (bool shared : { false, true }) {
            EXPECT_EQ(backoff.WaitMs(shared), timeout) << i;
            EXPECT_TRUE(backoff.Waiting(start + timeout - 1, shared));
            EXPECT_FALSE(backoff.Waiting(start + timeout, shared));
        }
        EXPECT_FALSE(backoff.BackedOff());
        start += timeout;
    }
    EXPECT_EQ(backoff.Timeouts, 12) << "still a run without an answer: the meter is asked who it is";
    // Time-outs after the refusals: the pace goes, and the back-off grows from the second among others.
    backoff.TimedOut(start);
    EXPECT_EQ(backoff.WaitMs(false), 0u);
    EXPECT_EQ(backoff.WaitMs(true), 0u);
    backoff.TimedOut(start);
    EXPECT_EQ(backoff.WaitMs(true), 1000u);
    backoff.TimedOut(start);
    EXPECT_EQ(backoff.WaitMs(true), 2000u);
    // A refusal again: back at the time-out's pace.
    backoff.Refused(start, timeout);
    EXPECT_EQ(backoff.WaitMs(true), timeout);
    backoff.Answered();
    EXPECT_EQ(backoff.WaitMs(true), 0u);
}

} // namespace
