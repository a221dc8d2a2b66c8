#include "SmPollingCore.h"

#include <QPointer>
#include <QTimerEvent>

#include <algorithm>

TSmPollingCore::TSmPollingCore(QObject* parent)
    : QObject(parent)
{
}

TSmPollingCore::~TSmPollingCore() = default;

void TSmPollingCore::timerEvent(QTimerEvent* event)
{
    // Both are single-shot: stopped before their step runs, which may start them again.
    if (event->timerId() == QueryTimer.timerId()) {
        QueryTimer.stop();
        StateStep();
    } else if (event->timerId() == FrameTimer.timerId()) {
        FrameTimer.stop();
        StartQuery();
    } else {
        QObject::timerEvent(event);
    }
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
    StartPos = 0;
    TxFrame.clear();
    RxBuffer.clear();
}

bool TSmPollingCore::StartQuerying(bool continuous)
{
    if (!TransportOpen())
        return false;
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
    QueryTimer.stop();
    // A pause already running would otherwise start one more exchange.
    FrameTimer.stop();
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
    ExchangeLost = true;
    Receiving = false;
    if (!ReplyComplete)
        RxBuffer.clear();
    if (QueryTimer.isActive() && State == 5)
        StateStep();
}

void TSmPollingCore::StartQuery()
{
    // The event loop may have run inside BeforeQuery: querying may have been aborted, or
    // another exchange started, meanwhile. Then no request is taken from the devices.
    if (!BeforeQuery() || !Querying)
        return;
    RxBuffer.clear();
    ReplyComplete = false;
    Receiving = true;
    StartPos = 0;
    NoReplyExpected = false;
    ExchangeLost = false;
    ReceiveOverflow = false;
    BuildQuery();
    if (IgnoreNullQuery && TxFrame.size() == 1 && static_cast<std::uint8_t>(TxFrame.at(0)) == NullChar)
        TxFrame.clear();
    SendFrame(TxFrame);
    State = 0;
    UpdateFrameGap();
    UpdateSendTime();
    InQuery = true;
    StateStep();
}

void TSmPollingCore::Wait(int ms)
{
    QueryTimer.start(ms, Qt::PreciseTimer, this);
}

// One step of the exchange. Measured from the send, the wait lasts at least until
// QueryInterval - A, and for an incomplete reply at most until QueryTimeout - A.
void TSmPollingCore::StateStep()
{
    QueryTimer.stop();
    ++State;
    if (!InQuery || !Querying)
        return;
    const int a = std::max(FrameGap, FrameInterval);
    const int b = std::max(SendTime + a, QueryInterval);
    switch (State) {
    case 1:
        if (SendTime > 0) {
            Wait(SendTime);
            return;
        }
        [[fallthrough]];
    case 2:
    case 3: {
        State = 3;
        const int w = QueryInterval - (SendTime + a);
        if (w > 0) {
            Wait(w);
            return;
        }
        [[fallthrough]];
    }
    case 4:
        State = 4;
        if (ReplyComplete || NoReplyExpected || TxFrame.isEmpty() || ExchangeLost) {
            State = 99;
            Wait(1);
            return;
        }
        [[fallthrough]];
    case 5: {
        State = 5;
        const int w = QueryTimeout - b;
        if (w > 0) {
            Wait(w);
        } else {
            State = 99;
            Wait(1);
        }
        return;
    }
    case 6:
        State = 99;
        Wait(1);
        return;
    case 100:
        InQuery = false;
        Receiving = false;
        AfterQuery();
        return;
    default:
        return;
    }
}

void TSmPollingCore::CommReceiveData(const QByteArray& chunk)
{
    if (auto handler = OnRecvData) {
        const QPointer<TSmPollingCore> self(this);
        handler(this, chunk);
        if (!self)
            return;
    }
    // Between exchanges nobody reads the buffer, and a chatty line must not grow it without end.
    if (!Querying)
        return;
    const int oldLength = static_cast<int>(RxBuffer.size());
    const int room = std::max(0, ReceiveLimit() - oldLength);
    const QByteArrayView kept = QByteArrayView(chunk).first(std::min<qsizetype>(room, chunk.size()));
    RxBuffer.append(kept);
    if (kept.size() < chunk.size() && Receiving) {
        // Bytes beyond the longest reply: whatever came is not the answer, and waiting longer
        // cannot change that.
        ReceiveOverflow = true;
        ReplyComplete = true;
    } else if (Receiving && FrameCheck) {
        bool initial = false;
        if (StartPos == 0) {
            const int at = static_cast<int>(kept.indexOf(static_cast<char>(StartByte)));
            if (at >= 0) {
                StartPos = oldLength + at + 1;
                initial = true;
            }
        }
        CheckFrameComplete(initial);
    }
    if ((ReplyComplete || !FrameCheck) && QueryTimer.isActive() && State == 5)
        StateStep();
}

void TSmPollingCore::AfterQuery()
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
        if (d > 0)
            FrameTimer.start(d, Qt::PreciseTimer, this);
        else
            StartQuery();
    } else {
        Querying = false;
        if (!SuppressFinish) {
            if (auto handler = OnQueryFinish)
                handler(this);
        }
    }
}
