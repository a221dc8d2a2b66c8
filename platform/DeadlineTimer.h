#pragma once

#include <QObject>

#include <cstdint>

class TDeadlineQueue;

// A one-shot timer that expires at an absolute point on the monotonic clock, to the microsecond.
// Qt's own timers count whole milliseconds from the moment they are started, so a chain of short
// waits drifts by the lateness of each; a deadline taken from the wait's cause does not.
// The expiry reaches the thread the timer was made on as the signal Expired. Every timer of a
// thread shares one kernel timer, armed at the earliest deadline, so the thread's event loop
// watches one descriptor however many timers it holds. A timer stays on the thread it was made on.
class TDeadlineTimer : public QObject {
    Q_OBJECT
public:
    explicit TDeadlineTimer(QObject* parent = nullptr);
    ~TDeadlineTimer() override;

    // The clock the deadlines are counted on, in ns (CLOCK_MONOTONIC).
    static std::int64_t NowNs();

    // Expires at DeadlineNs, at once when it has passed already; replaces a deadline armed before.
    void Arm(std::int64_t DeadlineNs);
    // Nothing expires until armed again; an expiry already due but not yet delivered is dropped.
    void Cancel();
    bool Armed() const { return IsArmed; }
    std::int64_t Deadline() const { return DeadlineAt; }

signals:
    void Expired();

private:
    friend class TDeadlineQueue;

    TDeadlineQueue* Queue;
    bool IsArmed = false;
    std::int64_t DeadlineAt = 0;
    // Counts every arm and cancel: an expiry taken from the queue is delivered only while the
    // timer has not been armed again or cancelled since.
    std::uint64_t Generation = 0;
};
