/*
 * Keeps the process-wide choice of clock in one atomic pointer that borrows its object: null means
 * the real clock, so Current has a clock to return even before the first Install.
 */
#include "Clock.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace {

RealClock& TheRealClock()
{
    static RealClock clock;
    return clock;
}

std::atomic<Clock*> Installed { nullptr };

} // namespace

Clock& Clock::Current()
{
    Clock* clock = Installed.load();
    return clock ? *clock : TheRealClock();
}

void Clock::Install(Clock* clock) { Installed.store(clock); }

std::uint32_t RealClock::TickCount()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return static_cast<std::uint32_t>(timer.elapsed());
}

QDateTime RealClock::Now() { return QDateTime::currentDateTime(); }

void RealClock::Sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

ManualClock::ManualClock(const QDateTime& start)
    : Current(start)
{
}

void ManualClock::Advance(std::int64_t ms)
{
    Current = Current.addMSecs(ms);
    // The cast wraps modulo 2^32, so a negative ms moves the ticks back: -1 becomes 4294967295,
    // and adding that subtracts one.
    Ticks += static_cast<std::uint32_t>(ms);
}

void ManualClock::SetNow(const QDateTime& now) { Current = now; }
