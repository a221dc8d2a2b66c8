#include "SmModbus.h"

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves to even.
int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

int Byte(const QByteArray& b, int i)
{
    return static_cast<std::uint8_t>(b.at(i));
}
int Size(const QByteArray& b)
{
    return static_cast<int>(b.size());
}

bool CrcMatches(const QByteArray& frame)
{
    if (frame.size() < 3)
        return false;
    const std::uint16_t crc = ModbusCrc16(frame.left(frame.size() - 2));
    return Byte(frame, Size(frame) - 2) == (crc >> 8) && Byte(frame, Size(frame) - 1) == (crc & 0xFF);
}

} // namespace

TSmModbus::TSmModbus(QObject* parent)
    : TSmPolling(parent)
{
    FrameCheck = true;
    NullChar = 0;
    Comm->SetParity(TParity::Even);
    UpdateParityCheck();
}

TSmModbus::~TSmModbus() = default;

void TSmModbus::SetProtocolVersion(TProtocolVersion value)
{
    ProtocolVersion = value;
    UpdateParityCheck();
}

void TSmModbus::SetParity(TParity value)
{
    TSmPolling::SetParity(value);
    UpdateParityCheck();
}

void TSmModbus::UpdateParityCheck()
{
    Comm->SetParityCheck(ProtocolVersion == pvGB19582_2008 && Comm->GetParity() != TParity::None);
}

void TSmModbus::CommReceiveError(unsigned eventMask)
{
    if (ProtocolVersion == pvGB19582_2008 && (eventMask & (CE_OVERRUN | CE_RXPARITY | CE_FRAME)) != 0)
        LineError = true;
}

void TSmModbus::BuildQuery()
{
    LineError = false;
    const QString text = QueryText(this, NullTurn());
    if (text.isEmpty())
        return;
    const TModbusRequest request = ParseRequestText(text, ProtocolVersion);
    TxFrame = request.TxFrame;
    RequestFrame = request.RequestFrame;
    RequestLen = request.RequestLen;
    ReplyLen = request.ReplyLen;
    ExceptionLen = request.ExceptionLen;
    NoReplyExpected = request.NoReplyExpected;
    StartByte = request.StartByte;
}

void TSmModbus::CheckFrameComplete(bool)
{
    if (StartPos > 0 && (RxBuffer.size() >= StartPos + ReplyLen - 1 || ExceptionReplyArrived() || OwnFrameArrived()))
        ReplyComplete = true;
}

// A frame from the request's address at the reply's start whose function and count fields tell
// its length, complete with a valid CRC, ends the wait whatever it holds (another function, another
// count): waiting longer cannot make it the answer. An RTU frame has no length of its own, so one
// whose fields do not tell it waits as before.
bool TSmModbus::OwnFrameArrived() const
{
    if (ProtocolVersion != pvGB19582_2008 || Size(RequestFrame) < 2)
        return false;
    const int at = StartPos - 1;
    const int size = Size(RxBuffer);
    if (at + 3 > size)
        return false;
    int length = 0;
    switch (Byte(RxBuffer, at + 1)) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x14:
    case 0x15:
        length = Byte(RxBuffer, at + 2) + 5;
        break;
    case 0x05:
    case 0x06:
    case 0x0F:
    case 0x10:
    case 0x6A:
        length = 8;
        break;
    default:
        return false; // exception replies have their own test
    }
    return size - at >= length && CrcMatches(RxBuffer.mid(at, length));
}

int TSmModbus::ReceiveLimit() const
{
    // Line noise before the reply is searched past, up to one frame's worth of it.
    constexpr int LeadingNoise = 256;
    const int longest = std::max(ReplyLen, ExceptionLen);
    if (longest <= 0 || TxFrame.isEmpty() || (NoReplyExpected && ProtocolVersion == pvGB19582_2008))
        return 0;
    return longest + LeadingNoise;
}

// An exception reply is shorter than the answer, and the meter sends nothing after it: it is
// complete once the first frame that starts like a reply to this request (as ExtractReply finds
// it) carries the exception flag, its whole length and a valid CRC.
bool TSmModbus::ExceptionReplyArrived() const
{
    if (ProtocolVersion != pvGB19582_2008 || ExceptionLen <= 0 || Size(RequestFrame) < 2)
        return false;
    const int address = Byte(RequestFrame, 0);
    const int function = Byte(RequestFrame, 1);
    const int size = Size(RxBuffer);
    for (int i = StartPos - 1; i + 1 < size; ++i) {
        if (Byte(RxBuffer, i) != address)
            continue;
        const int b1 = Byte(RxBuffer, i + 1);
        if (b1 == function)
            return false;
        if (b1 == function + 0x80)
            return size - i >= ExceptionLen && CrcMatches(RxBuffer.mid(i, ExceptionLen));
    }
    return false;
}

bool TSmModbus::LineTimingApplies() const
{
    return FrameCheck && Mode == tmRtu && ProtocolVersion == pvGB19582_2008 && GetBaudrate() > 0;
}

void TSmModbus::UpdateSendTime()
{
    SendTime = LineTimingApplies() ? RoundHalfEven((RequestLen + 3.5) * 11 * 1000 / GetBaudrate()) : 0;
}

void TSmModbus::UpdateFrameGap()
{
    FrameGap = LineTimingApplies() ? RoundHalfEven(38500.0 / GetBaudrate()) : 0;
}

// Finds the reply in RxFrame past any stray leading bytes and checks its CRC. A frame shorter than
// the length it must have counts as incomplete.
bool TSmModbus::ExtractReply()
{
    const bool gb = ProtocolVersion == pvGB19582_2008;
    const int address = Byte(RequestFrame, 0);
    const int function = Byte(RequestFrame, 1);
    while (Size(RxFrame) >= 2) {
        const int b1 = Byte(RxFrame, 1);
        if (Byte(RxFrame, 0) == address && (b1 == function || (gb && b1 == function + 0x80))) {
            const int length = b1 == function ? ReplyLen : ExceptionLen;
            if (Size(RxFrame) < length)
                return false;
            RxFrame.truncate(length);
            if (!CrcMatches(RxFrame))
                return false;
            Reply = RxFrame.left(length - 2);
            return true;
        }
        const int size = Size(RxFrame);
        if (gb ? (size <= ReplyLen && size <= ExceptionLen) : size <= ReplyLen)
            return false;
        RxFrame.remove(0, 1);
    }
    return false;
}

void TSmModbus::ProcessResponse()
{
    RxFrame = RxBuffer;
    Reply.clear();
    ErrorKind = ekNone;
    ExceptionCode = -1;
    const int received = Size(RxFrame);
    const bool gb = ProtocolVersion == pvGB19582_2008;

    if ((gb && NoReplyExpected) || ReplyLen <= 0 || Size(RequestFrame) < 2) {
        // A broadcast, the null query or an invalid request: nothing to examine.
    } else if (gb && received == 0) {
        ErrorKind = ekNoReply;
    } else if (ReceiveOverflow) {
        ErrorKind = ekDamaged;
    } else if (gb && (LineError || (received < ReplyLen && received < ExceptionLen))) {
        ErrorKind = ekDamaged;
    } else if (!gb && received < ReplyLen) {
        // Under the old rules an exception reply is shorter than any reply: no answer.
        ErrorKind = ekNoReply;
    } else if (!ExtractReply()) {
        ErrorKind = ekDamaged;
    } else if (!CheckModbusReply(RequestFrame, Reply, ProtocolVersion, ExceptionCode)) {
        ErrorKind = ExceptionCode != -1 ? ekException : ekNotAnswer;
    }

    if (ErrorKind == ekException)
        RaiseException(this, static_cast<std::uint8_t>(Byte(RequestFrame, 0)),
            static_cast<std::uint8_t>(Byte(RequestFrame, 1)), ExceptionCode);
    else if (ErrorKind != ekNone)
        RaiseResponseError(this);
    else if (!Reply.isEmpty())
        DispatchReply(this, RequestFrame, Reply, ProtocolVersion);
    RaiseAfterResponse(this);
}
