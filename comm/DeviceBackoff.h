#pragma once

// How often a device that keeps timing out is asked. Every exchange it does not answer costs its
// line the whole reply time-out, so a silent meter would take turns away from its healthy
// neighbours: after two time-outs in a row it waits 1 s before it is asked again, then 2, 4, 8 and
// 16 s, and from then on 30 s, each counted from the start of its last attempt. Its first good reply
// ends the back-off. Other failures (a damaged reply) show that the meter is there and change
// nothing. Times are tick counts of the program's Clock, in milliseconds (unsigned, so their wrap
// does not matter).
//
// The connection object keeps one per device and applies it only while the line has other devices
// to give the turns to (TFormPModbus).

#include <cstdint>

class TDeviceBackoff {
public:
    static constexpr int TimeoutsBeforeBackoff = 2;
    static constexpr std::uint32_t FirstWaitMs = 1000;
    static constexpr std::uint32_t MaxWaitMs = 30000;

    // An exchange that started at `attemptStart` ended without any reply.
    void TimedOut(std::uint32_t attemptStart);
    // The device answered.
    void Answered() { *this = TDeviceBackoff {}; }

    // The device keeps timing out: it is asked only after its wait, and after the other devices.
    bool BackedOff() const { return Timeouts >= TimeoutsBeforeBackoff; }
    // Its wait is not over at `now`.
    bool Waiting(std::uint32_t now) const { return BackedOff() && now - LastAttempt < WaitMs(); }
    // The wait after the last time-out (0 while not backed off).
    std::uint32_t WaitMs() const;

    int Timeouts = 0; // in a row
    std::uint32_t LastAttempt = 0;
};
