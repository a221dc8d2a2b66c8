#include "DeviceBackoff.h"

#include <algorithm>

void TDeviceBackoff::TimedOut(std::uint32_t attemptStart)
{
    // Stops counting once the bound is reached: the wait does not grow any more.
    Timeouts = std::min(Timeouts + 1, 64);
    LastAttempt = attemptStart;
}

std::uint32_t TDeviceBackoff::WaitMs() const
{
    if (!BackedOff())
        return 0;
    const int doublings = Timeouts - TimeoutsBeforeBackoff;
    if (doublings >= 5)
        return MaxWaitMs;
    return std::min(MaxWaitMs, FirstWaitMs << doublings);
}
