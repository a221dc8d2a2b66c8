/*
 * Turns a device's run of unanswered exchanges into the wait before its next attempt: each outcome
 * updates the counters, and WaitMs derives the wait from them when asked.
 */
#include "DeviceBackoff.h"

#include <algorithm>

void TDeviceBackoff::TimedOut(std::uint32_t attemptStart)
{
    // Stops counting once the bound is reached: the wait does not grow any more.
    Timeouts = std::min(Timeouts + 1, 64);
    Silences = std::min(Silences + 1, 64);
    LastAttempt = attemptStart;
    RefusedWaitMs = 0;
    Deferring = false;
}

void TDeviceBackoff::Refused(std::uint32_t attemptStart, std::uint32_t timeoutMs)
{
    // Must come first: it raises Silences and clears RefusedWaitMs, both set below.
    TimedOut(attemptStart);
    Silences = 0;
    RefusedWaitMs = timeoutMs;
}

std::uint32_t TDeviceBackoff::WaitMs(bool shared) const
{
    if (!shared || !BackedOff())
        return RefusedWaitMs;
    // Three silences give one doubling, 2000 ms; from seven on the maximum applies without
    // shifting.
    const int doublings = Silences - TimeoutsBeforeBackoff;
    const std::uint32_t wait = doublings >= 5 ? MaxWaitMs : std::min(MaxWaitMs, FirstWaitMs << doublings);
    return std::max(wait, RefusedWaitMs);
}
