#pragma once

#include <QDateTime>
#include <cstdint>

// The one seam for time: a tick counter in milliseconds, the current local time, and sleep.
// The program uses the real clock; tests install a manual one so that day changes, fixed
// times of day and time-outs need no waiting.
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps like a 32-bit tick counter.
    virtual std::uint32_t TickCount() = 0;
    virtual QDateTime Now() = 0;
    virtual void Sleep(int ms) = 0;

    // The clock in use (the real one unless a test installed another).
    static Clock& Current();
    // Installs a clock; nullptr restores the real one. The caller keeps ownership.
    static void Install(Clock* clock);
};

class RealClock : public Clock {
public:
    std::uint32_t TickCount() override;
    QDateTime Now() override;
    void Sleep(int ms) override;
};

// A clock that moves only when told to. Sleep advances it instead of waiting.
class ManualClock : public Clock {
public:
    explicit ManualClock(const QDateTime& start = QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    std::uint32_t TickCount() override { return Ticks; }
    QDateTime Now() override { return Current; }
    void Sleep(int ms) override { Advance(ms); }

    void Advance(std::int64_t ms);
    void SetNow(const QDateTime& now); // moves the time of day without touching the ticks
    void SetTickCount(std::uint32_t ticks) { Ticks = ticks; }

private:
    QDateTime Current;
    std::uint32_t Ticks = 0;
};

// Installs a clock for the lifetime of the guard (tests).
class ClockScope {
public:
    explicit ClockScope(Clock& clock) { Clock::Install(&clock); }
    ~ClockScope() { Clock::Install(nullptr); }
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;
};
