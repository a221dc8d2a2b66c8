#include "DeadlineTimer.h"

#include <QAbstractEventDispatcher>
#include <QPointer>
#include <QSocketNotifier>
#include <QVarLengthArray>

#include <algorithm>
#include <ctime>
#include <set>
#include <sys/timerfd.h>
#include <unistd.h>
#include <utility>

// The deadlines of one thread's timers, in order, and the one kernel timer (a timerfd watched by a
// QSocketNotifier) armed at the earliest. Made with the thread's first timer, gone with its last.
class TDeadlineQueue {
public:
    static TDeadlineQueue* Acquire()
    {
        if (!Current)
            Current = new TDeadlineQueue(&Current);
        ++Current->Users;
        return Current;
    }
    void Release()
    {
        if (--Users > 0)
            return;
        if (*Slot == this)
            *Slot = nullptr;
        if (Delivering)
            Orphaned = true; // deleted once the expiries it is delivering are out
        else
            delete this;
    }

    void Add(TDeadlineTimer* timer)
    {
        Due.insert({ timer->DeadlineAt, timer });
        Changed();
    }
    void Remove(TDeadlineTimer* timer)
    {
        if (Due.erase({ timer->DeadlineAt, timer }) > 0)
            Changed();
    }
    // Changes a queued timer's deadline (Add and Remove in one, one kernel call at most).
    void Move(TDeadlineTimer* timer, std::int64_t deadline)
    {
        Due.erase({ timer->DeadlineAt, timer });
        timer->DeadlineAt = deadline;
        Due.insert({ deadline, timer });
        Changed();
    }

private:
    explicit TDeadlineQueue(TDeadlineQueue** slot)
        : Slot(slot)
        , Fd(::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
    {
        if (Fd >= 0) {
            Notifier = new QSocketNotifier(Fd, QSocketNotifier::Read);
            QObject::connect(Notifier, &QSocketNotifier::activated, Notifier, [this] { Deliver(); });
            // A handler that runs an event loop of its own (a dialog, a blocking connect) must not
            // leave the kernel timer unarmed while that loop sleeps.
            if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
                BlockWatch = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, Notifier, [this] {
                    if (Stale)
                        Rearm();
                });
        }
    }
    ~TDeadlineQueue()
    {
        QObject::disconnect(BlockWatch);
        // Gone from within the notifier's own signal (the last timer deleted by a handler), the
        // notifier itself goes once that signal has returned.
        if (Notifier && Orphaned) {
            Notifier->setEnabled(false);
            Notifier->deleteLater();
        } else {
            delete Notifier;
        }
        if (Fd >= 0)
            ::close(Fd);
    }

    // While expiries are delivered, the handlers' arms and cancels only mark the kernel timer stale:
    // it is armed once when they are done (or before the thread sleeps in a handler's own loop).
    void Changed()
    {
        if (Delivering)
            Stale = true;
        else
            Rearm();
    }

    // The kernel timer follows the earliest deadline; with none left it is disarmed, so an idle
    // thread is not woken for nothing.
    void Rearm()
    {
        Stale = false;
        const bool any = !Due.empty();
        const std::int64_t next = any ? Due.begin()->first : 0;
        if (!any && Fired) {
            // Nothing to arm it for: its count is read, so that it stops reading as ready.
            Fired = false;
            std::uint64_t expirations = 0;
            [[maybe_unused]] const ssize_t got = ::read(Fd, &expirations, sizeof expirations);
            return;
        }
        if (any == KernelArmed && next == KernelAt && !Fired)
            return;
        Fired = false; // arming clears the count
        KernelArmed = any;
        KernelAt = next;
        itimerspec spec {};
        if (any) {
            // A deadline already past expires at once (0 would disarm the timer instead).
            const std::int64_t at = std::max<std::int64_t>(next, 1);
            spec.it_value.tv_sec = static_cast<time_t>(at / 1'000'000'000);
            spec.it_value.tv_nsec = static_cast<long>(at % 1'000'000'000);
        }
        ::timerfd_settime(Fd, TFD_TIMER_ABSTIME, &spec, nullptr);
    }

    // Every timer whose deadline has come expires, earliest first; a handler may arm, cancel or
    // delete any timer, those still to be delivered included. One call into the kernel a wake-up:
    // the timer is armed again once the handlers are done, at the earliest deadline they left, and
    // its count is read only when nothing is left to arm it for (arming clears it too).
    void Deliver()
    {
        // One shot: spent, and ready until armed again or read.
        KernelArmed = false;
        Fired = true;
        const std::int64_t now = TDeadlineTimer::NowNs();
        // Held on the stack for the few timers a thread has, so that a wake-up allocates nothing.
        QVarLengthArray<std::pair<QPointer<TDeadlineTimer>, std::uint64_t>, 16> due;
        while (!Due.empty() && Due.begin()->first <= now) {
            TDeadlineTimer* timer = Due.begin()->second;
            Due.erase(Due.begin());
            timer->IsArmed = false;
            due.emplace_back(timer, timer->Generation);
        }
        const bool outer = !Delivering;
        Delivering = true;
        Stale = true;
        for (const auto& [timer, generation] : due)
            if (timer && timer->Generation == generation)
                emit timer->Expired();
        if (!outer)
            return;
        Delivering = false;
        if (Orphaned) {
            delete this;
            return;
        }
        Rearm();
    }

    inline static thread_local TDeadlineQueue* Current = nullptr;
    TDeadlineQueue** Slot;
    int Users = 0;
    int Fd = -1;
    QSocketNotifier* Notifier = nullptr;
    QMetaObject::Connection BlockWatch;
    std::set<std::pair<std::int64_t, TDeadlineTimer*>> Due;
    bool KernelArmed = false;
    std::int64_t KernelAt = 0;
    bool Delivering = false;
    bool Stale = false; // the kernel timer may not follow the earliest deadline
    bool Fired = false; // it expired and has been neither read nor armed since
    bool Orphaned = false;
};

TDeadlineTimer::TDeadlineTimer(QObject* parent)
    : QObject(parent)
    , Queue(TDeadlineQueue::Acquire())
{
}

TDeadlineTimer::~TDeadlineTimer()
{
    if (IsArmed)
        Queue->Remove(this);
    Queue->Release();
}

std::int64_t TDeadlineTimer::NowNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void TDeadlineTimer::Arm(std::int64_t deadlineNs)
{
    ++Generation;
    if (IsArmed) {
        Queue->Move(this, deadlineNs);
        return;
    }
    IsArmed = true;
    DeadlineAt = deadlineNs;
    Queue->Add(this);
}

void TDeadlineTimer::Cancel()
{
    // Also drops an expiry taken from the queue but not delivered yet.
    ++Generation;
    if (!IsArmed)
        return;
    IsArmed = false;
    Queue->Remove(this);
}
