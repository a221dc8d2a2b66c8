#pragma once

// The timed query loop shared by the serial and the network Modbus masters.
//
// How a transport plugs in: derive from TSmPollingCore and implement
//   - TransportOpen(): whether requests can be written now (the port or link is open);
//   - TransportWrite(frame): hand the frame to the transport's asynchronous write, false when refused;
//   - BeforeQuery() (optional): work at the start of every exchange, before the request is built
//     (the network master reconnects a broken link there, running the event loop meanwhile);
//     false, or querying aborted meanwhile, drops this start without asking for a request;
// and feed every received chunk, on the main thread, to CommReceiveData(). The protocol layer on top
// implements BuildQuery (sets TxFrame, StartByte, NoReplyExpected), CheckFrameComplete (sets
// ReplyComplete), ProcessResponse and, where the line speed matters, UpdateSendTime/UpdateFrameGap.
// Open/Close of the transport belong to the derived class; Close must call AbortQuerying().

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <vector>

// Sender; the bytes of one received chunk or one sent frame.
using TRxTxDataEvent = std::function<void(QObject* Sender, const QByteArray& Data)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

class TSmPollingCore : public QObject {
    Q_OBJECT
public:
    explicit TSmPollingCore(QObject* parent = nullptr);
    ~TSmPollingCore() override;

    // Starts single (Continuous false) or continuous querying; false when the transport is not open.
    bool StartQuerying(bool Continuous);
    // The exchange in progress completes, then querying ends with OnQueryFinish.
    void StopQuerying();
    // Ends querying at once, without OnQueryFinish.
    void AbortQuerying();
    // Hands a frame to the transport; OnSendData on success. Nothing is written for an empty frame.
    bool SendFrame(const QByteArray& Frame);

    // Every chunk the transport received, in order; ArrivedNs, when the transport knows it, is the
    // monotonic clock (ns) at which the bytes came off the wire, else the chunk counts as arriving now.
    void CommReceiveData(const QByteArray& Chunk, std::int64_t ArrivedNs = 0);

    // The monotonic clock the exchange's deadlines are taken on, in ns.
    static std::int64_t MonotonicNs();

    // Turns not woken for: a turn that sends nothing asks OnIdleTurnsAhead how many turns after it
    // would send nothing and change nothing too, and (DueInMs, -1 for none) in how many ms the
    // earliest work that no event will announce falls due (a back-off's wait ending); the turns are
    // bounded by both, and by a most in a row. The timer then runs to the end of the last of them,
    // each counted a turn long (the query interval and its waits), and OnIdleTurnsPassed tells the
    // owner how many have passed before a turn that may send is taken. After an exchange that sent a
    // request the same question is asked for the turns from the next one on (FromNextTurn), so the
    // pause after the exchange runs on through them: the turn that follows a request is not woken for
    // either. BringToNow ends such a run at once: the turns begun by now are passed, and the one in
    // progress ends at its own time. Whatever may give a device work calls it before the work is
    // asked for.
    void BringToNow();
    // Turns begun so far, those not woken for included.
    long TurnsTaken() const;

    int State = 0;
    bool Continuous = false;
    bool SuppressFinish = false;
    bool InQuery = false;
    bool Querying = false;
    int QueryInterval = 1000; // ms from one request to the next, at least
    int FrameInterval = 0; // ms of pause between the end of one exchange and the next request
    int QueryTimeout = 3000; // ms from a request to giving up its reply
    int SendTime = 0; // ms the request needs on the wire
    int FrameGap = 0; // ms of silence the line needs between frames
    QByteArray TxFrame;
    QByteArray RxBuffer;
    std::uint8_t StartByte = 0;
    int StartPos = 0; // 1-based position of StartByte in RxBuffer; 0 while not found
    bool Receiving = false;
    bool ReplyComplete = false;
    bool FrameCheck = false;
    bool IgnoreNullQuery = false;
    std::uint8_t NullChar = 0;
    bool NoReplyExpected = false;
    bool ExchangeLost = false; // the transport was lost during this exchange
    // More bytes arrived during this exchange than its longest reply can hold: the exchange has
    // failed (judged at once) and what went beyond was dropped.
    bool ReceiveOverflow = false;
    // The reply is whole and cut to its own length: nothing more is kept in this exchange.
    bool ReplyTaken = false;
    long Turns = 0; // exchanges begun, with a request or without

    TRxTxDataEvent OnRecvData;
    TRxTxDataEvent OnSendData;
    TNotifyEvent OnQueryFinish;
    std::function<long(QObject* Sender, std::int64_t& DueInMs, bool FromNextTurn)> OnIdleTurnsAhead;
    std::function<void(QObject* Sender, long Count)> OnIdleTurnsPassed;
    // Whether the reply to the request just built is shown as it arrives (OnRecvData of the device
    // on show): such a reply is announced at once, never held (see HoldReceived).
    std::function<bool(QObject* Sender)> OnArrivalWatched;
    // The link or port came back after it was lost (not closed or reset by us); raised before the
    // next request is built. Whatever answers now may be another meter, and the turns lost meanwhile
    // were the link's, not the meters'.
    std::function<void()> OnLinkRestored;

protected:
    virtual void BuildQuery() = 0;
    virtual void CheckFrameComplete(bool Initial);
    virtual void ProcessResponse();
    virtual void UpdateSendTime();
    virtual void UpdateFrameGap();
    // The most bytes the exchange in progress keeps: its longest reply, with whatever may come
    // before it. A peer that sends more cannot grow the buffer.
    virtual int ReceiveLimit() const = 0;
    // The length of the reply at the start of RxBuffer once it is all there, where the reply's own
    // header tells it (0: not told, as on a serial line). The exchange takes that reply and drops
    // whatever follows it until the exchange ends (a gateway's padding, a doubled reply).
    virtual int WholeReplyLength() const { return 0; }

    virtual bool TransportOpen() const = 0;
    virtual bool TransportWrite(const QByteArray& Frame) = 0;
    virtual bool BeforeQuery() { return true; }

    // A transport whose reader can keep what arrives, unannounced, until it is asked for it. Nothing
    // looks at a reply before the test at the end of the interval (QI - A), and one that has come by
    // then ends the exchange 1 ms later: the main thread is woken once, at that end, not also for the
    // reply. HoldReceived starts holding before a request goes out (false: the transport cannot);
    // TakeHeld ends it and hands over what arrived meanwhile, in order; ReleaseHeld ends it and
    // announces what is held as the transport announces any chunk.
    struct TReceived {
        QByteArray Data;
        std::int64_t ArrivedNs = 0;
    };
    virtual bool HoldReceived() { return false; }
    virtual std::vector<TReceived> TakeHeld() { return {}; }
    virtual void ReleaseHeld() { }

    // Clears the exchange fields when the transport is (re)opened.
    void ResetExchange();
    // The turn being built is one the owner said sends nothing, ended without being woken for: its
    // request is the null query, the owner's choice is not asked (see QueryText).
    bool NullTurn() const { return NullTurnBuilt; }
    // The line's timing changed (its speed): a turn that sends nothing is measured again before the
    // pause after a request runs on through such turns.
    void ForgetTurnLength() { NullTurnNs = 0; }
    // The transport was lost under the exchange in flight: it ends now, as "no response" unless its
    // reply was already complete.
    void TransportLost();

private:
    void StartQuery();
    // One step of the exchange; Due is the moment it was due (its deadline, or the send or the
    // reply's arrival that caused it), from which the next deadline is taken.
    void StateStep(std::int64_t Due);
    void AfterQuery(std::int64_t Due);
    // The outcome of the state-4 test is known already.
    bool ReplyDecided() const;

    // The waits of an exchange (states 1..6 and 99) and the pause before the next request share one
    // timer: at most one of them runs at a time. Each is an absolute deadline on the monotonic clock
    // taken from the moment its cause happened, so lateness never adds up from one wait to the next,
    // and the timer keeps it to the microsecond.
    enum class TArmed { None, Query, Frame };
    void Arm(TArmed What, std::int64_t DeadlineNs);
    void Disarm();
    void TimerExpired();
    bool QueryWaiting() const { return Armed == TArmed::Query; }
    // The exchange's outcome is known at `EndNs`: its end (state 100) is armed there; after a turn
    // that sent nothing, in continuous querying, the pause before the next request is served with it.
    void ArmEnd(std::int64_t EndNs);
    // The turns passed since the first turn not woken for began, at most all of them.
    long CoastPassed(std::int64_t NowNs) const;
    // The wait before the test at the end of the interval, while what arrives is held: its timer runs
    // to the end of an exchange answered in time, 1 ms past the test.
    bool HeldTest() const { return Holding && Armed == TArmed::Query && State == 3; }
    void HeldTestDue();
    // Holding ends; what is held is announced as any chunk is.
    void StopHolding();
    // Received chunks from `next` on that arrived by `untilNs`, fed in order; false when a handler freed us.
    bool FeedHeld(const std::vector<TReceived>& held, std::size_t& next, std::int64_t untilNs);

    class TDeadlineTimer* Timer = nullptr;
    TArmed Armed = TArmed::None;
    std::int64_t Deadline = 0;
    // The pause before the next request was served with the end of the exchange.
    bool PauseServed = false;
    // The transport holds what arrives for this exchange (HoldReceived).
    bool Holding = false;
    // The pause after a request runs on through the turns after it that send nothing: true when
    // taken, armed to the start of the first turn that may send.
    bool CoastThroughPause(std::int64_t StartNs);
    // The pause, and the turns not woken for after it, are over: the last of those turns ends (the
    // null query's end) and the next turn begins.
    void PauseCoastEnds();
    // Every turn not woken for has passed: the owner is told how many.
    void AllCoastTurnsPassed();

    // Turns not woken for: how many follow the one that began at CoastFrom, each TurnNs long. After a
    // request (the timer on the pause) the first of them is the turn after it, and CoastFrom is a
    // turn before its start.
    long CoastTurns = 0;
    std::int64_t CoastFrom = 0;
    std::int64_t TurnNs = 0;
    // One of those turns was passed while the pause ran: the end of the turn in progress is due when
    // the pause's timer expires.
    bool NullTurnEndDue = false;
    bool NullTurnBuilt = false;
    // A turn that sent nothing, as last measured at the interval and pause it was taken with.
    std::int64_t NullTurnNs = 0;
    int NullTurnInterval = 0;
    int NullTurnPause = 0;
};
