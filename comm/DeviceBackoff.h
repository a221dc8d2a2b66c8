#pragma once

// How often a device that keeps timing out is asked. Every exchange it does not answer costs its
// line the whole reply time-out, so a silent meter would take turns away from its healthy
// neighbours: after two time-outs in a row it waits 1 s before it is asked again, then 2, 4, 8 and
// 16 s, and from then on 30 s, each counted from the start of its last attempt. Its first good reply
// ends the back-off. A refusal (a gateway saying that no meter answered, an identification refused)
// comes back at once and costs the line one scan, not a time-out: the device is asked again at the
// pace of the time-out, alone or among others, and the back-off does not grow. Other failures (a
// damaged reply) show that the meter is there and change nothing. Times are tick counts of the
// program's Clock, in milliseconds (unsigned, so their wrap does not matter).
//
// The connection object keeps one per device and applies the back-off only while the line has
// other devices to give the turns to (TFormPModbus); a refused attempt's pace applies always. A
// time-out while no other device of the line answers either (the link is down, the gateway or every
// meter is off) is booked as a refusal: nobody needs the turns, so every device is asked again at
// the time-out's pace and back within one of the line's return. A device whose wait is over lets the
// others' priority requests go first, so that its time-out does not fall between their logging
// reads; for MaxDeferralMs at most (program clock), so that neighbours whose reads never run out (an
// overloaded line) do not keep it waiting for good. The bound is time, not choices: a neighbour's
// read costs the line a scan and the device's attempt a whole time-out, so a bound of a few choices
// gave a silent meter nearly every other second of its line.

#include <cstdint>

class TDeviceBackoff {
public:
    static constexpr int TimeoutsBeforeBackoff = 2;
    // A meter that has not answered this many exchanges in a row (a request and all its repeats) may
    // come back as another one: asked to identify itself again once, when the run reaches it.
    static constexpr int TimeoutsBeforeReidentifying = 4;
    static constexpr std::uint32_t FirstWaitMs = 1000;
    static constexpr std::uint32_t MaxWaitMs = 30000;
    // How long a device whose wait is over lets the others' priority requests go first: longer than
    // a logging interval's reads on a line that carries them, so only an overloaded line reaches it.
    static constexpr std::uint32_t MaxDeferralMs = 30000;

    // An exchange that started at `attemptStart` ended without any reply.
    void TimedOut(std::uint32_t attemptStart);
    // An exchange that started at `attemptStart` was answered at once by a reply that leaves it
    // unanswered (an identification refused by an exception reply, a gateway saying that no meter
    // answered): one of the run of exchanges without an answer, and the device is not asked again
    // before the reply time-out `timeoutMs` would have ended it, alone or among others: at the pace
    // of an unanswered read. It cost the line no time-out, so it ends a run of silences.
    void Refused(std::uint32_t attemptStart, std::uint32_t timeoutMs);
    // The device answered.
    void Answered() { *this = TDeviceBackoff {}; }

    // The device keeps timing out: it is asked only after its wait, and after the other devices.
    bool BackedOff() const { return Silences >= TimeoutsBeforeBackoff; }
    // The wait after the last attempt; `shared`: other devices on the line need the turns. Alone on
    // its line a device only keeps the pace of a refused attempt (nobody needs the turns, so the
    // back-off does not grow); among others the back-off its time-outs grew, at least that pace. 0: no
    // wait.
    std::uint32_t WaitMs(bool shared) const;
    // Its wait is not over at `now`.
    bool Waiting(std::uint32_t now, bool shared) const
    {
        const std::uint32_t wait = WaitMs(shared);
        return wait > 0 && now - LastAttempt < wait;
    }
    // The last attempt was refused (see Refused).
    bool Paced() const { return RefusedWaitMs > 0; }

    // The device's wait is over and a choice of its connection at `now` passed it by for the others'
    // priority requests; the first such choice since its last attempt starts the deferral.
    void Deferred(std::uint32_t now)
    {
        if (!Deferring) {
            Deferring = true;
            DeferredSince = now;
        }
    }
    // It has let the others go first for MaxDeferralMs since its last attempt: not deferred again.
    bool DeferralOver(std::uint32_t now) const { return Deferring && now - DeferredSince >= MaxDeferralMs; }

    int Timeouts = 0; // exchanges without an answer in a row, refusals included
    int Silences = 0; // time-outs in a row since the last refusal or answer
    std::uint32_t LastAttempt = 0;
    std::uint32_t RefusedWaitMs = 0; // since the last attempt was refused
    bool Deferring = false; // passed by since the last attempt (see Deferred)
    std::uint32_t DeferredSince = 0;
};
