#include "SmModbusTcp.h"

#include <QPointer>

#include <algorithm>

namespace {

int Byte(const QByteArray& b, int i)
{
    return static_cast<std::uint8_t>(b.at(i));
}
int Size(const QByteArray& b)
{
    return static_cast<int>(b.size());
}

// Writes with the vendor codes that the meters acknowledge like function 16.
bool LikeFunction16(int function)
{
    return function == 0x10 || function == 0x6A || function == 0xB0;
}

} // namespace

bool ParseTcpRequestText(const QString& text, TTcpRequestLengths& out)
{
    out = TTcpRequestLengths {};
    QByteArray bytes;
    if (!HexTextToBytes(text, pvGB19582_2008, bytes) || bytes.size() < 2)
        return false;
    const int function = Byte(bytes, 1);
    TRequestLengths lengths;
    if (Byte(bytes, 0) == 0 && (function == 0x0F || LikeFunction16(function))) {
        // A broadcast multiple write needs its header only; the quantity is not checked
        // against the byte count here.
        if (bytes.size() < 7)
            return false;
        lengths.Request = Byte(bytes, 6) + 7;
        lengths.Broadcast = true;
    } else if (function == 0xB0) {
        // The meters acknowledge 0xB0 with the layout of function 16; under the general rule
        // for unknown codes the 12-byte acknowledgement would fail every time.
        if (bytes.size() < 7)
            return false;
        lengths.Request = Byte(bytes, 6) + 7;
        lengths.Reply = 6;
        lengths.Exception = 3;
    } else if (!RequestLengths(bytes, pvGB19582_2008, lengths)) {
        return false;
    }
    if (lengths.CutToRequest && bytes.size() > lengths.Request)
        bytes.truncate(lengths.Request);
    out.Bytes = bytes;
    out.Broadcast = lengths.Broadcast;
    out.RequestLen = lengths.Request + 6;
    out.ReplyLen = lengths.Reply > 0 ? lengths.Reply + 6 : 0;
    out.ExceptionLen = lengths.Exception > 0 && !lengths.Broadcast ? lengths.Exception + 6 : 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// TSmPollingTcp

TSmPollingTcp::TSmPollingTcp(QObject* parent)
    : TSmPollingCore(parent)
    , Client(new TSmTcpClient(this))
    , Link(new TSmCommTcp(this))
{
    QueryInterval = 1000;
    FrameInterval = 0;
    QueryTimeout = 10000;
    Link->SetCTClient(Client);
    Link->OnReceiveData = [this](const QByteArray& data) { CommReceiveData(data, Link->DeliveredArrivalNs()); };
    Link->OnDisconnected = [this](bool byPeer) {
        // A reset of our own marked the link broken when it was made; its notice may come after the
        // link is back, and must not mark the new one.
        if (!byPeer)
            return;
        // A drop by the peer counts however late its notice comes, also after a reset of our own
        // (a time-out of the request the peer dropped the link on): whatever answers on the link
        // that comes back may be another meter.
        if (LinkOpen)
            LinkDropped = true;
        MarkLinkBroken();
    };
}

TSmPollingTcp::~TSmPollingTcp()
{
    Close();
    Link->OnReceiveData = nullptr;
    Link->OnDisconnected = nullptr;
}

void TSmPollingTcp::SetHost(const QString& value)
{
    if (value == Client->Host())
        return;
    Close();
    Client->SetHost(value);
}

void TSmPollingTcp::SetPort(int value)
{
    if (value == Client->Port())
        return;
    Close();
    Client->SetPort(value);
}

bool TSmPollingTcp::Open()
{
    if (LinkOpen)
        return true;
    // A second open from the event loop run by the first one's connect waits for nothing.
    if (Opening)
        return false;
    ResetExchange();
    LinkBroken = false;
    LinkDropped = false;
    OpenError.clear();
    Opening = true;
    QPointer<TSmPollingTcp> self(this);
    QString error;
    try {
        Link->Open();
    } catch (const std::exception& e) {
        error = QString::fromLocal8Bit(e.what());
    } catch (...) {
        error = QStringLiteral("Connect failed.");
    }
    if (!self)
        return false;
    Opening = false;
    OpenError = error;
    LinkOpen = error.isEmpty() && Link->IsOpen();
    return LinkOpen;
}

bool TSmPollingTcp::OpenDisconnected()
{
    if (LinkOpen)
        return true;
    if (Opening)
        return false;
    ResetExchange();
    OpenError.clear();
    try {
        Link->OpenUnconnected();
    } catch (...) {
        return false;
    }
    LinkOpen = Link->IsOpen();
    LinkBroken = LinkOpen;
    return LinkOpen;
}

void TSmPollingTcp::Close()
{
    AbortQuerying();
    // Ends a connect that is waiting in Open or in the reconnect of a request.
    Client->AbortConnect();
    if (LinkOpen) {
        Link->Close();
        LinkOpen = false;
    }
}

void TSmPollingTcp::MarkLinkBroken()
{
    // The next turn connects again: turns not woken for end here.
    BringToNow();
    LinkBroken = true;
}

void TSmPollingTcp::ResetLink()
{
    Client->Disconnect();
    MarkLinkBroken();
}

bool TSmPollingTcp::HoldReceived()
{
    return LinkOpen && Link->HoldReceived();
}

std::vector<TSmPollingCore::TReceived> TSmPollingTcp::TakeHeld()
{
    std::vector<TReceived> held;
    for (TSmThreadData& chunk : Link->TakeHeld())
        held.push_back({ std::move(chunk.Data), chunk.ArrivedNs });
    return held;
}

bool TSmPollingTcp::BeforeQuery()
{
    // A start from inside the event loop of a reconnect: the waiting one carries on.
    if (Reconnecting)
        return false;
    if (!AutoConnect || !LinkBroken)
        return true;
    Reconnecting = true;
    QPointer<TSmPollingTcp> self(this);
    bool connected = false;
    try {
        connected = Link->Connect();
    } catch (...) {
        // A failed reconnect is silent: the exchange times out as "no response".
    }
    if (!self)
        return false;
    Reconnecting = false;
    if (connected) {
        LinkBroken = false;
        if (LinkDropped) {
            LinkDropped = false;
            if (auto restored = OnLinkRestored)
                restored();
            if (!self)
                return false;
        }
    }
    // Closed and opened again meanwhile, and a new exchange already under way.
    return !InQuery;
}

// ---------------------------------------------------------------------------------------------
// TSmModbusTcp

TSmModbusTcp::TSmModbusTcp(QObject* parent)
    : TSmPollingTcp(parent)
{
    Client->SetPort(502);
    IgnoreNullQuery = true;
    FrameCheck = true;
    NullChar = 0;
}

TSmModbusTcp::~TSmModbusTcp() = default;

bool TSmModbusTcp::Open()
{
    TransactionId = -1;
    return TSmPollingTcp::Open();
}

void TSmModbusTcp::BuildQuery()
{
    const QString text = QueryText(this, NullTurn());
    if (text.isEmpty())
        return;
    TTcpRequestLengths request;
    if (!ParseTcpRequestText(text, request)) {
        const TModbusRequest null = NullRequest();
        TxFrame = null.TxFrame;
        RequestFrame = null.RequestFrame;
        RequestLen = 1;
        ReplyLen = 0;
        ExceptionLen = 0;
        NoReplyExpected = false;
        StartByte = static_cast<std::uint8_t>(TxFrame.at(0));
        return;
    }
    TransactionId = AutoMsgId ? (TransactionId + 1 > 0xFFFF ? 0 : TransactionId + 1) : 0;
    // The length field counts the bytes that follow it, which is the request length less the
    // header whenever the text holds every byte its byte count promises.
    const int length = Size(request.Bytes);
    QByteArray frame;
    frame.reserve(6 + length);
    frame.append(static_cast<char>((TransactionId >> 8) & 0xFF));
    frame.append(static_cast<char>(TransactionId & 0xFF));
    frame.append('\0');
    frame.append('\0');
    frame.append(static_cast<char>((length >> 8) & 0xFF));
    frame.append(static_cast<char>(length & 0xFF));
    frame.append(request.Bytes);
    TxFrame = frame;
    RequestFrame = request.Bytes;
    RequestLen = request.RequestLen;
    ReplyLen = request.ReplyLen;
    ExceptionLen = request.ExceptionLen;
    NoReplyExpected = request.Broadcast;
    StartByte = static_cast<std::uint8_t>(TxFrame.at(0));
}

void TSmModbusTcp::CheckFrameComplete(bool)
{
    if ((StartPos > 0 && RxBuffer.size() >= StartPos + ReplyLen - 1) || OwnFrameArrived())
        ReplyComplete = true;
}

// A reply that carries the request's ids is complete once all the bytes its length field counts
// are there, whatever it holds: an exception, another function, another count. It is judged then,
// not at the end of the time-out.
bool TSmModbusTcp::OwnFrameArrived() const
{
    if (Size(RxBuffer) < 8 || Size(TxFrame) < 8)
        return false;
    for (int i : { 0, 1, 2, 3, 6 })
        if (RxBuffer.at(i) != TxFrame.at(i))
            return false;
    const int length = (Byte(RxBuffer, 4) << 8) | Byte(RxBuffer, 5);
    return Size(RxBuffer) >= 6 + length;
}

// A reply with the request's ids is as long as its header says: a gateway that pads its frames, or
// sends one twice, adds bytes that are not part of it.
int TSmModbusTcp::WholeReplyLength() const
{
    if (!OwnFrameArrived())
        return 0;
    return 6 + ((Byte(RxBuffer, 4) << 8) | Byte(RxBuffer, 5));
}

// The reply starts with the first byte received, so the longest one it may be is all there is room
// for; nothing is expected back from a broadcast or the null query.
int TSmModbusTcp::ReceiveLimit() const
{
    if (NoReplyExpected || TxFrame.isEmpty())
        return 0;
    return std::max({ ReplyLen, ExceptionLen, 0 });
}

// The reply must start with the first byte received: the request's transaction and protocol
// ids and unit id, its function (or the exception flag), and a length field that matches both
// the bytes received and the length expected.
bool TSmModbusTcp::HeaderMatches()
{
    if (Size(RxFrame) < 8 || Size(TxFrame) < 8)
        return false;
    for (int i : { 0, 1, 2, 3, 6 })
        if (RxFrame.at(i) != TxFrame.at(i))
            return false;
    const int function = Byte(TxFrame, 7);
    const int replyFunction = Byte(RxFrame, 7);
    if (replyFunction != function && replyFunction != function + 0x80)
        return false;
    if (Size(RxFrame) > ReplyLen)
        RxFrame.truncate(ReplyLen);
    const int length = (Byte(RxFrame, 4) << 8) | Byte(RxFrame, 5);
    if (Size(RxFrame) - 6 != length)
        return false;
    return length == (replyFunction == function ? ReplyLen : ExceptionLen) - 6;
}

void TSmModbusTcp::ProcessResponse()
{
    RxFrame = RxBuffer;
    Reply.clear();
    ErrorKind = ekNone;
    ExceptionCode = -1;
    NoData = RxFrame.isEmpty();
    const int received = Size(RxFrame);
    const int function = Size(RequestFrame) >= 2 ? Byte(RequestFrame, 1) : 0;
    // 0xB0 is checked and decoded like function 16, which the shared rules do under the old set.
    const TProtocolVersion rules = function == 0xB0 ? pvOldFormat : pvGB19582_2008;

    if (NoReplyExpected || ReplyLen <= 0 || Size(RequestFrame) < 2) {
        // A broadcast, the null query or an invalid request: nothing to examine.
    } else if (received == 0) {
        ErrorKind = ekNoReply;
    } else if (ReceiveOverflow || (received < 8 && received < ExceptionLen)) {
        ErrorKind = ekDamaged;
    } else if (!HeaderMatches()) {
        ErrorKind = ekDamaged;
    } else {
        Reply = RxFrame.mid(6);
        if (Byte(Reply, 1) != function) {
            ExceptionCode = Byte(Reply, 2);
            ErrorKind = ekException;
        } else if (!CheckModbusReply(RequestFrame, Reply, rules, ExceptionCode)) {
            ErrorKind = ekNotAnswer;
        }
    }

    const auto slave = static_cast<std::uint8_t>(Size(RequestFrame) > 0 ? Byte(RequestFrame, 0) : 0);
    if (ErrorKind == ekException)
        RaiseException(this, slave, static_cast<std::uint8_t>(function), ExceptionCode);
    else if (ErrorKind != ekNone)
        RaiseResponseError(this);
    else if (!Reply.isEmpty())
        DispatchReply(this, RequestFrame, Reply, rules);
    RaiseAfterResponse(this);
}
