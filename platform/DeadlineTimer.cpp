#include "DeadlineTimer.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

TDeadlineTimer::TDeadlineTimer(QObject* parent)
    : QObject(parent)
    , Fd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (Fd >= 0) {
        Notifier = new QSocketNotifier(Fd, QSocketNotifier::Read, this);
        connect(Notifier, &QSocketNotifier::activated, this, &TDeadlineTimer::Fired);
    }
}

TDeadlineTimer::~TDeadlineTimer()
{
    delete Notifier;
    if (Fd >= 0)
        ::close(Fd);
}

std::int64_t TDeadlineTimer::NowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void TDeadlineTimer::Arm(std::int64_t deadlineNs)
{
    IsArmed = true;
    DeadlineAt = deadlineNs;
    itimerspec spec {};
    // A deadline already past fires at once (0 would disarm the timer instead).
    const std::int64_t at = std::max<std::int64_t>(deadlineNs, 1);
    spec.it_value.tv_sec = static_cast<time_t>(at / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(at % 1'000'000'000);
    ::timerfd_settime(Fd, TFD_TIMER_ABSTIME, &spec, nullptr);
}

void TDeadlineTimer::Cancel()
{
    if (!IsArmed)
        return;
    IsArmed = false;
    const itimerspec off {};
    // Disarming also takes back an expiry the notifier has not read yet.
    ::timerfd_settime(Fd, TFD_TIMER_ABSTIME, &off, nullptr);
}

void TDeadlineTimer::Fired()
{
    std::uint64_t expirations = 0;
    if (::read(Fd, &expirations, sizeof expirations) < 0 && errno == EAGAIN)
        return; // cancelled or armed again after it fired
    if (!IsArmed)
        return;
    IsArmed = false;
    emit Expired();
}
