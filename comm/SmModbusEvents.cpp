/*
 * Judges a Modbus reply by comparing it with its request, then turns a reply that passed into
 * typed event arguments. Control passes through two steps: CheckModbusReply tests lengths, byte
 * counts and echoed fields, and DispatchReply picks the event by the request's function code. The
 * order matters, because the decoding reads some reply bytes without testing the length again.
 * Start addresses and quantities are taken from the request, since a read reply does not carry
 * them. No state is kept between calls; the only members used are the assigned handlers.
 */
#include "SmModbusEvents.h"

namespace {

// The cast keeps a byte such as 0x85 at 133; a plain char may be signed and would give a negative
// number. The caller has to make sure the index exists.
int Byte(const QByteArray& b, int i)
{
    return static_cast<std::uint8_t>(b.at(i));
}
// High byte first, as Modbus sends its words: 0x01 0x2C gives 300.
std::uint16_t Word(const QByteArray& b, int i)
{
    return static_cast<std::uint16_t>((Byte(b, i) << 8) | Byte(b, i + 1));
}
int Size(const QByteArray& b)
{
    return static_cast<int>(b.size());
}

// Both ends of the range are included. A reply or request that stops before the last position
// counts as different, so the loop stays inside both arrays.
bool SameBytes(const QByteArray& r, const QByteArray& q, int from, int to)
{
    if (Size(r) <= to || Size(q) <= to)
        return false;
    for (int i = from; i <= to; ++i)
        if (r.at(i) != q.at(i))
            return false;
    return true;
}

// Read-file-record reply: per sub-request a length byte 2L + 1, the reference type and 2L data
// bytes; the byte count covers them all.
bool CheckFileRead(const QByteArray& q, const QByteArray& r)
{
    if (Size(q) < 3 || Size(r) < 3)
        return false;
    const int subRequests = Byte(q, 2) / 7;
    // Bytes of sub-responses accepted so far; the next one starts at 3 + k.
    int k = 0;
    for (int i = 0; i < subRequests; ++i) {
        // Covers the record length at 7i + 8 and 7i + 9 of the request, and the two leading bytes
        // of the sub-response.
        if (Size(q) < 7 * i + 10 || Size(r) < 5 + k)
            return false;
        const int len = Word(q, 7 * i + 8);
        if (Byte(r, 3 + k) != ((2 * len + 1) & 0xFF) || Byte(r, 4 + k) != Byte(q, 3 + 7 * i))
            return false;
        // The length byte itself plus the 2L + 1 it counts. Records of 2 and 3 words give k = 6 +
        // 8 = 14, so the reply needs at least 17 bytes.
        k += 2 * len + 2;
    }
    return Byte(r, 2) == (k & 0xFF) && Size(r) >= 3 + k;
}

// The reply holds only reference types and data, so file, record and length are read from the
// request entry at the same position. Relies on CheckFileRead having passed, as the byte count is
// read untested.
QVector<TFileSubResp> DecodeFileRead(const QByteArray& q, const QByteArray& r)
{
    QVector<TFileSubResp> subs;
    const int subRequests = Byte(q, 2) / 7;
    int pos = 3;
    for (int i = 0; i < subRequests; ++i) {
        TFileSubResp s;
        const int e = 3 + 7 * i;
        s.RefType = static_cast<std::uint8_t>(Byte(q, e));
        s.FileNumber = Word(q, e + 1);
        s.RecordNumber = Word(q, e + 3);
        s.RecordLength = Word(q, e + 5);
        pos += 2; // length and reference type of the sub-response
        for (int w = 0; w < s.RecordLength && pos + 1 < Size(r); ++w, pos += 2)
            s.RecordData.append(Word(r, pos));
        subs.append(s);
    }
    return subs;
}

// Works from the request alone: the check has already shown that the reply echoes it.
QVector<TFileSubResp> DecodeFileWrite(const QByteArray& q)
{
    QVector<TFileSubResp> subs;
    // The smaller of the promised and the actual end, so a byte count larger than the data cannot
    // lead past the array.
    const int end = std::min(Byte(q, 2) + 3, Size(q));
    int pos = 3;
    while (pos + 7 <= end) {
        TFileSubResp s;
        s.RefType = static_cast<std::uint8_t>(Byte(q, pos));
        s.FileNumber = Word(q, pos + 1);
        s.RecordNumber = Word(q, pos + 3);
        s.RecordLength = Word(q, pos + 5);
        pos += 7;
        for (int w = 0; w < s.RecordLength && pos + 1 < end; ++w, pos += 2)
            s.RecordData.append(Word(q, pos));
        subs.append(s);
    }
    return subs;
}

// Returns fewer than count values when the reply ends early.
QVector<std::uint16_t> Words(const QByteArray& r, int from, int count)
{
    QVector<std::uint16_t> values;
    values.reserve(count);
    for (int i = 0; i < count && from + 2 * i + 1 < Size(r); ++i)
        values.append(Word(r, from + 2 * i));
    return values;
}

// Values are packed from the lowest bit up: value 10 is bit 2 of byte 4, the second data byte.
QVector<bool> Bits(const QByteArray& r, int count)
{
    QVector<bool> values;
    values.reserve(count);
    for (int i = 0; i < count && 3 + i / 8 < Size(r); ++i)
        values.append(((Byte(r, 3 + i / 8) >> (i % 8)) & 1) != 0);
    return values;
}

template <typename Event, typename... Args> void Raise(const Event& event, Args&&... args)
{
    // A copy, so that a handler may reassign the event while it runs.
    if (Event handler = event)
        handler(std::forward<Args>(args)...);
}

} // namespace

// Apart from the exception test, the address and function of the reply are not compared here; the
// caller has to match those.
bool CheckModbusReply(const QByteArray& q, const QByteArray& r, TProtocolVersion version, int& exceptionCode)
{
    if (Size(q) < 2 || Size(r) < 2)
        return false;
    const int function = Byte(q, 1);
    // Function 0x03 fails with 0x83. For codes from 0x80 up the sum exceeds a byte, so this branch
    // cannot be taken.
    if (version == pvGB19582_2008 && Byte(r, 1) == function + 0x80) {
        exceptionCode = Size(r) > 2 ? Byte(r, 2) : 0;
        return false;
    }
    // The quantity for reads and multiple writes, but the written value for functions 05 and 06.
    const int n = Size(q) >= 6 ? Word(q, 4) : 0;
    switch (function) {
    case 0x01:
    case 0x02: {
        // Ten coils need 2 data bytes, so a reply of at least 5 bytes.
        const int count = (n + 7) / 8;
        return Size(r) >= 3 && Byte(r, 2) == (count & 0xFF) && Size(r) >= 3 + count;
    }
    case 0x03:
    case 0x04:
        // The count field is a single byte, hence the mask; the full length is tested separately.
        // 29 registers give a count of 58 and at least 61 bytes.
        return Size(r) >= 3 && Byte(r, 2) == ((2 * n) & 0xFF) && Size(r) >= 3 + 2 * n;
    case 0x05:
    case 0x06:
    case 0x0F:
    case 0x10:
        return SameBytes(r, q, 2, 5);
    case 0x6A:
        return version == pvGB19582_2008 ? SameBytes(r, q, 2, 5) : true;
    case 0x29:
    case 0x85:
    case 0xB0:
        return version == pvOldFormat ? SameBytes(r, q, 2, 5) : true;
    case 0x14:
        return CheckFileRead(q, r);
    case 0x15: {
        if (Size(q) < 3 || Size(r) < 3 || Byte(r, 2) != Byte(q, 2))
            return false;
        const int b = Byte(q, 2);
        return b == 0 || SameBytes(r, q, 3, b + 2);
    }
    default:
        break;
    }
    // From here on the codes are checked under the old rules only; the newer rules accept the rest
    // as they are.
    if (version == pvGB19582_2008)
        return true;
    switch (function) {
    case 0x28:
        return Size(r) >= 3 && Byte(r, 2) == (n & 0xFF) && Size(r) >= 3 + n;
    case 0x83:
        // Address echo, then a two-byte count, then data from byte 6: 100 registers give a count
        // of 200 and at least 206 bytes.
        return SameBytes(r, q, 2, 3) && Size(r) >= 6 && Word(r, 4) == ((2 * n) & 0xFFFF) && Size(r) >= 6 + 2 * n;
    case 0xC3:
        // The count includes the two words at bytes 4 and 6 ahead of the data: 10 values give 24,
        // and at least 28 bytes.
        return Size(r) >= 4 && Word(r, 2) == ((2 * n + 4) & 0xFFFF) && Size(r) >= 8 + 2 * n;
    case 0xC4:
        return Size(r) >= 5;
    default:
        return true;
    }
}

QString TSmModbusEvents::QueryText(QObject* Sender, bool NullTurn) const
{
    // One NUL character rather than an empty text: it parses to no bytes and so becomes the null
    // query, while the network master's BuildQuery returns on an empty text without building
    // anything.
    QString text;
    if (NullTurn)
        text = QString(QChar(u'\0'));
    else if (OnQueryData)
        OnQueryData(Sender, text);
    return text;
}

void TSmModbusEvents::RaiseException(QObject* sender, std::uint8_t slave, std::uint8_t funcCode, int code) const
{
    if (OnFExResponse)
        Raise(OnFExResponse, sender, slave, funcCode, code);
    else
        Raise(OnExceptionResponse, sender, slave, code);
}

void TSmModbusEvents::RaiseResponseError(QObject* sender) const
{
    Raise(OnResponseError, sender);
}
void TSmModbusEvents::RaiseAfterResponse(QObject* sender) const
{
    Raise(OnAfterResponse, sender);
}

// The codes common to both rule sets come first; what remains depends on the version. False tells
// the caller that the function has no event under these rules.
bool TSmModbusEvents::DispatchReply(
    QObject* sender, const QByteArray& q, const QByteArray& r, TProtocolVersion version) const
{
    if (Size(q) < 2)
        return false;
    const auto slave = static_cast<std::uint8_t>(Byte(q, 0));
    const int function = Byte(q, 1);
    const std::uint16_t startAddr = Size(q) >= 4 ? Word(q, 2) : 0;
    const std::uint16_t n = Size(q) >= 6 ? Word(q, 4) : 0;
    switch (function) {
    case 0x01:
        Raise(OnF01Response, sender, slave, startAddr, Bits(r, n));
        return true;
    case 0x02:
        Raise(OnF02Response, sender, slave, startAddr, Bits(r, n));
        return true;
    case 0x03:
        Raise(OnF03Response, sender, slave, startAddr, Words(r, 3, n));
        return true;
    case 0x04:
        Raise(OnF04Response, sender, slave, startAddr, Words(r, 3, n));
        return true;
    case 0x05:
        Raise(OnF05Response, sender, slave, startAddr, n);
        return true;
    case 0x06:
        Raise(OnF06Response, sender, slave, startAddr, n);
        return true;
    case 0x0F:
        Raise(OnF0FResponse, sender, slave, startAddr, n);
        return true;
    case 0x10:
        Raise(OnF10Response, sender, slave, startAddr, n);
        return true;
    case 0x14:
        Raise(OnF14Response, sender, slave, DecodeFileRead(q, r));
        return true;
    case 0x15:
        Raise(OnF15Response, sender, slave, DecodeFileWrite(q));
        return true;
    default:
        break;
    }
    if (version == pvGB19582_2008) {
        if (function != 0x6A)
            return false;
        Raise(OnF6AResponse, sender, slave, startAddr, n);
        return true;
    }
    switch (function) {
    case 0x28:
        Raise(OnF28Response, sender, slave, startAddr, r.mid(3, n));
        return true;
    case 0x29:
        Raise(OnF29Response, sender, slave, startAddr, n);
        return true;
    case 0x83:
        Raise(OnF83Response, sender, slave, startAddr, Words(r, 6, n));
        return true;
    case 0x85:
        Raise(OnF85Response, sender, slave, startAddr, n);
        return true;
    case 0x91:
        Raise(OnF91Response, sender);
        return true;
    case 0xB0:
        Raise(OnFB0Response, sender, slave, startAddr, n);
        return true;
    case 0xC3:
        Raise(OnFC3Response, sender, slave, Word(r, 4), Word(r, 6), Words(r, 8, n));
        return true;
    case 0xC4:
        // Unlike the other events, the address passed here is read from the reply, at byte 2, with
        // the status word behind it.
        Raise(OnFC4Response, sender, static_cast<std::uint8_t>(Byte(r, 2)), Word(r, 3));
        return true;
    default:
        return false;
    }
}
