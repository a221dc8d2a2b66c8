#include "SmPollingCore.h"

#include "DeadlineTimer.h"
#include "Prompts.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace {

constexpr std::int64_t Ms = 1'000'000;
// Turns not woken for in a row, at most: one turn in every 50 is taken (its end handled) however idle
// the line is, about one wake-up in 10 s at the default interval. Whatever keeps time apart from the
// line (a clock of the program's own, a due time held outside the devices) is met within those turns.
constexpr long MaxCoastTurns = 50;

} // namespace

TSmPollingCore::TSmPollingCore(QObject* parent)
    : QObject(parent)
    , Timer(new TDeadlineTimer(this))
{
    connect(Timer, &TDeadlineTimer::Expired, this, &TSmPollingCore::TimerExpired);
}

TSmPollingCore::~TSmPollingCore() = default;

std::int64_t TSmPollingCore::MonotonicNs()
{
    return TDeadlineTimer::NowNs();
}

void TSmPollingCore::Arm(TArmed what, std::int64_t deadlineNs)
{
    Armed = what;
    Deadline = deadlineNs;
    Timer->Arm(HeldTest() ? deadlineNs + Ms : deadlineNs);
}

void TSmPollingCore::Disarm()
{
    if (Armed == TArmed::None)
        return;
    Armed = TArmed::None;
    Timer->Cancel();
}

void TSmPollingCore::TimerExpired()
{
    // A box raised by what the exchange hands on waits for its end: its loop would hold the master.
    const Prompts::ExchangeScope exchange(this);
    if (HeldTest()) {
        HeldTestDue();
        return;
    }
    const TArmed what = Armed;
    Armed = TArmed::None;
    if (what == TArmed::Query)
        StateStep(Deadline);
    else if (what == TArmed::Frame && (CoastTurns > 0 || NullTurnEndDue))
        PauseCoastEnds();
    else if (what == TArmed::Frame)
        StartQuery();
}

void TSmPollingCore::CheckFrameComplete(bool) { }
void TSmPollingCore::ProcessResponse() { }
void TSmPollingCore::UpdateSendTime()
{
    SendTime = 0;
}
void TSmPollingCore::UpdateFrameGap()
{
    FrameGap = 0;
}

void TSmPollingCore::ResetExchange()
{
    InQuery = false;
    Receiving = false;
    Querying = false;
    Holding = false;
    StartPos = 0;
    TxFrame.clear();
    RxBuffer.clear();
    ReplyTaken = false;
    NullTurnNs = 0;
}

bool TSmPollingCore::StartQuerying(bool continuous)
{
    if (!TransportOpen())
        return false;
    const Prompts::ExchangeScope exchange(this);
    Continuous = continuous;
    SuppressFinish = !continuous;
    if (!Querying) {
        Querying = true;
        StartQuery();
    }
    return true;
}

void TSmPollingCore::StopQuerying()
{
    // The turn in progress ends at its own time, not at the end of the turns not woken for.
    BringToNow();
    Continuous = false;
    SuppressFinish = false;
}

void TSmPollingCore::AbortQuerying()
{
    Querying = false;
    Continuous = false;
    SuppressFinish = false;
    // The exchange cut off here never reaches its end: left set, a later start would be refused.
    InQuery = false;
    Receiving = false;
    // Also a pause already running, which would otherwise start one more exchange.
    Disarm();
    CoastTurns = 0;
    NullTurnEndDue = false;
    StopHolding();
}

void TSmPollingCore::StopHolding()
{
    if (!Holding)
        return;
    Holding = false;
    ReleaseHeld();
}

void TSmPollingCore::HeldTestDue()
{
    // What arrived meanwhile is taken in the order the exchange would have seen it: the chunks that
    // came before the test, the test (when the reply was not complete by then), the chunks after it
    // (whose arrival ends the time-out wait), and the end of the exchange when it is due by now.
    Holding = false;
    const std::vector<TReceived> held = TakeHeld();
    const std::int64_t test = Deadline;
    const QPointer<TSmPollingCore> self(this);
    std::size_t next = 0;
    if (!FeedHeld(held, next, test))
        return;
    if (QueryWaiting() && State == 3 && Deadline == test) {
        Armed = TArmed::None;
        StateStep(test);
        if (!self)
            return;
    }
    if (!FeedHeld(held, next, std::numeric_limits<std::int64_t>::max()))
        return;
    // A step due already is taken here rather than after one more turn of the event loop.
    while (QueryWaiting() && Deadline <= MonotonicNs()) {
        Timer->Cancel();
        TimerExpired();
        if (!self)
            return;
    }
}

bool TSmPollingCore::FeedHeld(const std::vector<TReceived>& held, std::size_t& next, std::int64_t untilNs)
{
    const QPointer<TSmPollingCore> self(this);
    for (; next < held.size() && held[next].ArrivedNs <= untilNs; ++next) {
        CommReceiveData(held[next].Data, held[next].ArrivedNs);
        if (!self)
            return false;
    }
    return true;
}

long TSmPollingCore::CoastPassed(std::int64_t nowNs) const
{
    if (CoastTurns <= 0 || TurnNs <= 0 || nowNs <= CoastFrom)
        return 0;
    return static_cast<long>(std::min<std::int64_t>((nowNs - CoastFrom) / TurnNs, CoastTurns));
}

long TSmPollingCore::TurnsTaken() const
{
    return Turns + CoastPassed(MonotonicNs());
}

void TSmPollingCore::BringToNow()
{
    const bool inPause = Armed == TArmed::Frame;
    if (CoastTurns <= 0 || !(QueryWaiting() || inPause))
        return;
    const long passed = CoastPassed(MonotonicNs());
    CoastTurns = 0;
    if (passed > 0) {
        Turns += passed;
        CoastFrom += passed * TurnNs;
        // After a request the turn in progress was never begun: it ends, as a null query's turn,
        // when the pause's timer expires. Still in the pause, the next turn begins as it would have.
        NullTurnEndDue = inPause;
        if (auto handler = OnIdleTurnsPassed)
            handler(this, passed);
    }
    const std::int64_t end = CoastFrom + TurnNs;
    if (end != Deadline)
        Arm(inPause ? TArmed::Frame : TArmed::Query, end);
}

bool TSmPollingCore::CoastThroughPause(std::int64_t startNs)
{
    // The turns are counted at the length a turn that sends nothing was last measured at.
    if (!OnIdleTurnsAhead || NullTurnNs <= 0 || NullTurnInterval != QueryInterval || NullTurnPause != FrameInterval)
        return false;
    std::int64_t dueMs = -1;
    long ahead = std::min(OnIdleTurnsAhead(this, dueMs, true), MaxCoastTurns);
    if (dueMs >= 0) {
        // Only turns that are over before that work falls due.
        const std::int64_t dueAt = MonotonicNs() + dueMs * Ms;
        ahead = std::min<std::int64_t>(ahead, std::max<std::int64_t>((dueAt - startNs) / NullTurnNs, 0));
    }
    if (ahead <= 0 || !Querying)
        return false;
    TurnNs = NullTurnNs;
    CoastFrom = startNs - TurnNs;
    CoastTurns = ahead;
    NullTurnEndDue = false;
    Arm(TArmed::Frame, startNs + ahead * TurnNs);
    return true;
}

void TSmPollingCore::AllCoastTurnsPassed()
{
    if (CoastTurns <= 0)
        return;
    const long passed = CoastTurns;
    CoastTurns = 0;
    Turns += passed;
    if (auto handler = OnIdleTurnsPassed)
        handler(this, passed);
}

void TSmPollingCore::PauseCoastEnds()
{
    const std::int64_t due = Deadline;
    AllCoastTurnsPassed();
    NullTurnEndDue = false;
    // The last of those turns ends as a turn that sent the null query does, then the next begins.
    NullTurnBuilt = true;
    BuildQuery();
    NullTurnBuilt = false;
    if (IgnoreNullQuery && TxFrame.size() == 1 && static_cast<std::uint8_t>(TxFrame.at(0)) == NullChar)
        TxFrame.clear();
    RxBuffer.clear();
    ReplyComplete = false;
    ReplyTaken = false;
    StartPos = 0;
    ExchangeLost = false;
    ReceiveOverflow = false;
    PauseServed = true;
    AfterQuery(due);
}

void TSmPollingCore::ArmEnd(std::int64_t endNs)
{
    State = 99;
    // A turn that sent nothing serves the pause before the next request with this one wait; after a
    // request the exchange ends first (its reply is handled then) and the pause follows.
    PauseServed = Continuous && TxFrame.isEmpty();
    Arm(TArmed::Query, endNs + (PauseServed ? std::max(FrameGap, FrameInterval) : 0) * Ms);
}

bool TSmPollingCore::SendFrame(const QByteArray& frame)
{
    if (!TransportOpen())
        return false;
    RxBuffer.clear();
    if (frame.isEmpty() || !TransportWrite(frame))
        return false;
    if (auto handler = OnSendData)
        handler(this, frame);
    return true;
}

void TSmPollingCore::TransportLost()
{
    if (!InQuery)
        return;
    if (Holding) {
        // What came before the loss is the exchange's, as it would have been had it been announced.
        Holding = false;
        std::size_t next = 0;
        if (!FeedHeld(TakeHeld(), next, std::numeric_limits<std::int64_t>::max()) || !InQuery)
            return;
    }
    ExchangeLost = true;
    Receiving = false;
    if (!ReplyComplete)
        RxBuffer.clear();
    if (QueryWaiting() && State == 5) {
        StateStep(MonotonicNs());
    } else if (QueryWaiting() && State == 3) {
        // The test at the end of the interval is decided now: straight on to the end after it.
        ArmEnd(Deadline + Ms);
    }
}

void TSmPollingCore::StartQuery()
{
    // The event loop may have run inside BeforeQuery: querying may have been aborted, or
    // another exchange started, meanwhile. Then no request is taken from the devices.
    if (!BeforeQuery() || !Querying)
        return;
    ++Turns;
    RxBuffer.clear();
    ReplyComplete = false;
    ReplyTaken = false;
    Receiving = true;
    StartPos = 0;
    NoReplyExpected = false;
    ExchangeLost = false;
    ReceiveOverflow = false;
    BuildQuery();
    if (IgnoreNullQuery && TxFrame.size() == 1 && static_cast<std::uint8_t>(TxFrame.at(0)) == NullChar)
        TxFrame.clear();
    PauseServed = false;
    CoastTurns = 0;
    // A reply that is not shown as it comes is held until the test at the end of the interval.
    Holding = !TxFrame.isEmpty() && !NoReplyExpected && !(OnArrivalWatched && OnArrivalWatched(this)) && HoldReceived();
    // The waits run from the moment the frame is handed on, not from when its handlers are done.
    const std::int64_t sent = MonotonicNs();
    SendFrame(TxFrame);
    State = 0;
    UpdateFrameGap();
    UpdateSendTime();
    InQuery = true;
    StateStep(sent);
    // No wait before the test (an interval shorter than the pause): nothing to hold for.
    if (Holding && !HeldTest())
        StopHolding();
}

bool TSmPollingCore::ReplyDecided() const
{
    return ReplyComplete || NoReplyExpected || TxFrame.isEmpty() || ExchangeLost;
}

// One step of the exchange. Measured from the send, the wait lasts at least until
// QueryInterval - A, and for an incomplete reply at most until QueryTimeout - A. Each wait ends at a
// deadline taken from the moment the step was due; a step whose outcome is known already is not
// woken for, the timer goes straight to the deadline after it.
void TSmPollingCore::StateStep(std::int64_t due)
{
    // A wait cut short by the reply: the next Arm takes its place, and a late expiry finds nothing armed.
    if (Armed == TArmed::Query)
        Armed = TArmed::None;
    ++State;
    if (!InQuery || !Querying)
        return;
    const int a = std::max(FrameGap, FrameInterval);
    const int b = std::max(SendTime + a, QueryInterval);
    switch (State) {
    case 1:
    case 2:
    case 3: {
        // State 1 waits SendTime, state 3 the rest of the interval: nothing is decided between them.
        const int w = QueryInterval - (SendTime + a);
        const std::int64_t test = due + (State == 1 ? SendTime : 0) * Ms + std::max(w, 0) * Ms;
        if (ReplyDecided()) {
            // Nothing to wait for at the test: on to its end at once.
            ArmEnd(test + Ms);
            if (TxFrame.isEmpty() && Continuous) {
                NullTurnNs = Deadline - due;
                NullTurnInterval = QueryInterval;
                NullTurnPause = FrameInterval;
            }
            if (TxFrame.isEmpty() && Continuous && OnIdleTurnsAhead) {
                // The turns after this one that would send nothing are not woken for: the timer
                // runs to the end of the last of them.
                std::int64_t dueMs = -1;
                long ahead = std::min(OnIdleTurnsAhead(this, dueMs, false), MaxCoastTurns);
                const std::int64_t turnNs = NullTurnNs;
                if (dueMs >= 0 && turnNs > 0) {
                    // A device has work due then: the turn that begins after that moment is woken
                    // for, so the timer runs at most to the last turn beginning before it.
                    const std::int64_t dueAt = MonotonicNs() + dueMs * Ms;
                    ahead = std::min<std::int64_t>(ahead, std::max<std::int64_t>((dueAt - due) / turnNs - 1, 0));
                }
                if (ahead > 0 && Querying && State == 99 && QueryWaiting()) {
                    CoastFrom = due;
                    TurnNs = turnNs;
                    CoastTurns = ahead;
                    Arm(TArmed::Query, due + (ahead + 1) * TurnNs);
                }
            }
            return;
        }
        State = 3;
        if (test > due) {
            Arm(TArmed::Query, test);
            return;
        }
        [[fallthrough]];
    }
    case 4:
        State = 4;
        if (ReplyDecided()) {
            ArmEnd(due + Ms);
            return;
        }
        [[fallthrough]];
    case 5: {
        State = 5;
        const int w = QueryTimeout - b;
        if (w > 0)
            Arm(TArmed::Query, due + w * Ms);
        else
            ArmEnd(due + Ms);
        return;
    }
    case 6:
        ArmEnd(due + Ms);
        return;
    case 100:
        InQuery = false;
        Receiving = false;
        StopHolding();
        // The turns not woken for have all passed; the last of them ends now.
        AllCoastTurnsPassed();
        AfterQuery(due);
        return;
    default:
        return;
    }
}

void TSmPollingCore::CommReceiveData(const QByteArray& chunk, std::int64_t arrivedNs)
{
    const Prompts::ExchangeScope exchange(this);
    if (auto handler = OnRecvData) {
        const QPointer<TSmPollingCore> self(this);
        handler(this, chunk);
        if (!self)
            return;
    }
    // Between exchanges nobody reads the buffer, and a chatty line must not grow it without end.
    // What follows a reply taken whole is not part of it, and not the start of the next one either.
    if (!Querying || ReplyTaken)
        return;
    const int oldLength = static_cast<int>(RxBuffer.size());
    const int room = std::max(0, ReceiveLimit() - oldLength);
    const QByteArrayView kept = QByteArrayView(chunk).first(std::min<qsizetype>(room, chunk.size()));
    RxBuffer.append(kept);
    const bool beyond = kept.size() < chunk.size() && Receiving;
    if (Receiving && FrameCheck) {
        bool initial = false;
        if (StartPos == 0) {
            const int at = static_cast<int>(kept.indexOf(static_cast<char>(StartByte)));
            if (at >= 0) {
                StartPos = oldLength + at + 1;
                initial = true;
            }
        }
        CheckFrameComplete(initial);
        const int whole = ReplyComplete ? WholeReplyLength() : 0;
        if (whole > 0) {
            RxBuffer.truncate(whole);
            ReplyTaken = true;
        }
    }
    if (beyond && !ReplyTaken) {
        // Bytes beyond the longest reply: whatever came is not the answer, and waiting longer
        // cannot change that.
        ReceiveOverflow = true;
        ReplyComplete = true;
    }
    if (!(ReplyComplete || !FrameCheck) || !QueryWaiting())
        return;
    if (State == 5) {
        // The reply's arrival ends the time-out wait; the wait after it runs from that moment.
        StateStep(arrivedNs > 0 ? arrivedNs : MonotonicNs());
    } else if (State == 3 && ReplyComplete) {
        // Complete before the test at the end of the interval: that test is decided, so the timer
        // goes straight to the end of the exchange after it.
        ArmEnd(Deadline + Ms);
    }
}

void TSmPollingCore::AfterQuery(std::int64_t due)
{
    if (InQuery || !Querying)
        return;
    const QPointer<TSmPollingCore> self(this);
    ProcessResponse();
    // An event handler may have aborted querying, closed the transport or freed the master meanwhile.
    if (!self || !Querying)
        return;
    if (Continuous) {
        const int d = std::max(FrameGap, FrameInterval);
        // Served with the end of the exchange already, the pause is not waited again. After a request
        // it runs on through the turns after it that send nothing.
        if (d > 0 && !PauseServed) {
            if (!CoastThroughPause(due + d * Ms))
                Arm(TArmed::Frame, due + d * Ms);
        } else {
            StartQuery();
        }
    } else {
        Querying = false;
        if (!SuppressFinish) {
            if (auto handler = OnQueryFinish)
                handler(this);
        }
    }
}
