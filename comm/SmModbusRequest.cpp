/*
 * Turns a hex-text command into an RTU frame and works out from the request's own fields how long
 * its replies should be. ParseRequestText runs the steps in order: text to bytes, length rules by
 * version and address, removal of surplus bytes, then the CRC. A failure in the first two steps
 * ends in the null query instead of an error. The rule functions count lengths without CRC, and
 * ParseRequestText adds its two bytes at the end. The network master calls the first two steps
 * itself and adds its own header length.
 */
#include "SmModbusRequest.h"

#include <array>

namespace {

// Accepts both letter cases; -1 marks a character that is not a hex digit.
int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

int Byte(const QByteArray& b, int i) { return static_cast<std::uint8_t>(b.at(i)); }
int Word(const QByteArray& b, int i) { return (Byte(b, i) << 8) | Byte(b, i + 1); }
// Bytes needed for n packed bits: 8 bits take 1, 9 bits take 2.
int CeilDiv8(int n) { return (n + 7) / 8; }

// The rules of the newer rule set for a broadcast (address 0): only writes pass.
bool BroadcastLengths(const QByteArray& b, TRequestLengths& out)
{
    const int size = b.size();
    switch (Byte(b, 1)) {
    case 0x05:
    case 0x06:
        if (size < 6)
            return false;
        out.Request = 6;
        return true;
    case 0x0F:
        if (size < 7 || Word(b, 4) == 0 || CeilDiv8(Word(b, 4)) != Byte(b, 6))
            return false;
        out.Request = Byte(b, 6) + 7;
        return true;
    case 0x10:
    case 0x6A:
        // The byte count cannot exceed 255, so this comparison also refuses quantities above 127.
        if (size < 7 || Word(b, 4) == 0 || Byte(b, 6) != 2 * Word(b, 4))
            return false;
        out.Request = Byte(b, 6) + 7;
        return true;
    case 0x15:
        // Seven bytes are the header of one sub-request, the least a file write can hold.
        if (size < 3 || Byte(b, 2) < 7)
            return false;
        out.Request = Byte(b, 2) + 3;
        return true;
    default:
        return false;
    }
}

// Walks the sub-requests of a write-file-record request (7 header bytes and 2L data bytes
// each, from byte 3); they must end exactly at byte B + 3.
bool FileWriteSubRequestsFit(const QByteArray& b, bool oldFormat)
{
    // The caller must have checked that the request holds B + 3 bytes. With B = 11 the end is 14,
    // and one record of 2 words moves pos from 3 to 3 + 7 + 4 = 14, which fits.
    const int end = Byte(b, 2) + 3;
    int pos = 3;
    while (pos < end) {
        // The seven header bytes must fit before the record length inside them is read.
        if (pos + 7 > end)
            return false;
        const int len = Word(b, pos + 5);
        if (oldFormat && len == 0)
            return false;
        pos += 7 + 2 * len;
        if (oldFormat && pos > 254)
            return false;
    }
    // A record that claims more data than there is moves pos past the end, leaves the loop and
    // fails here.
    return pos == end;
}

bool NewFormatLengths(const QByteArray& b, TRequestLengths& out)
{
    const int size = b.size();
    // Address, function with its top bit set, and the exception code.
    out.Exception = 3;
    switch (Byte(b, 1)) {
    case 0x01:
    case 0x02:
        if (size < 6)
            return false;
        out.Request = 6;
        // The 3 is address, function and byte count; 10 inputs give 2 + 3 = 5.
        out.Reply = CeilDiv8(Word(b, 4)) + 3;
        return true;
    case 0x03:
    case 0x04:
        if (size < 6)
            return false;
        out.Request = 6;
        out.Reply = 2 * Word(b, 4) + 3;
        return true;
    case 0x05:
    case 0x06:
        if (size < 6)
            return false;
        out.Request = 6;
        out.Reply = 6;
        return true;
    case 0x0F:
    case 0x10:
    case 0x6A:
        if (size < 7)
            return false;
        // The byte count sets the length here; unlike the broadcast rules, it is not compared with
        // the quantity.
        out.Request = Byte(b, 6) + 7;
        out.Reply = 6;
        return true;
    case 0x14: {
        if (size < 3 || Byte(b, 2) < 7 || size < Byte(b, 2) + 3)
            return false;
        const int subs = Byte(b, 2) / 7;
        int reply = 3;
        // Each sub-response adds its length byte, reference type and 2L data bytes: records of 2
        // and 3 words give 3 + 6 + 8 = 17. The size test above keeps these reads inside the
        // request.
        for (int i = 0; i < subs; ++i)
            reply += 2 * Word(b, 7 * i + 8) + 2;
        out.Request = Byte(b, 2) + 3;
        out.Reply = reply;
        return true;
    }
    case 0x15:
        if (size < 3 || Byte(b, 2) < 7 || size < Byte(b, 2) + 3 || !FileWriteSubRequestsFit(b, false))
            return false;
        out.Request = Byte(b, 2) + 3;
        out.Reply = out.Request;
        return true;
    default:
        // The layout of other codes is not known here, so the whole text is taken as the request.
        out.Request = size;
        out.Reply = 3;
        out.CutToRequest = false;
        return true;
    }
}

// Stricter than the newer rules: codes without a case are refused, and most lengths are held to
// 254 bytes, which is 256 with the CRC. Exception stays 0, and address 0 gets no special
// treatment.
bool OldFormatLengths(const QByteArray& b, TRequestLengths& out)
{
    const int size = b.size();
    // The 0 for a short request is only a placeholder; the cases that use n test the size first.
    const int n = size >= 6 ? Word(b, 4) : 0;
    switch (Byte(b, 1)) {
    case 0x01:
    case 0x02:
        // The limit allows up to 2008 bits, which fill 251 data bytes.
        if (size < 6 || n == 0 || CeilDiv8(n) + 3 > 254)
            return false;
        out.Request = 6;
        out.Reply = CeilDiv8(n) + 3;
        return true;
    case 0x03:
    case 0x04:
        // The limit allows up to 125 registers: 2 * 125 + 3 = 253.
        if (size < 6 || n == 0 || 2 * n + 3 > 254)
            return false;
        out.Request = 6;
        out.Reply = 2 * n + 3;
        return true;
    case 0x05:
    case 0x85:
    case 0xC5:
        if (size < 6 || (n != 0x0000 && n != 0xFF00))
            return false;
        out.Request = 6;
        // For 0xC5 no reply is expected, which a length of 0 expresses.
        out.Reply = Byte(b, 1) == 0xC5 ? 0 : 6;
        return true;
    case 0x06:
        if (size < 6)
            return false;
        out.Request = 6;
        out.Reply = 6;
        return true;
    case 0x0F:
        if (size < 7 || n == 0 || CeilDiv8(n) != Byte(b, 6) || size < Byte(b, 6) + 7 || Byte(b, 6) + 7 > 254)
            return false;
        out.Request = Byte(b, 6) + 7;
        out.Reply = 6;
        return true;
    case 0x10:
    case 0xB0:
        // The limit allows up to 123 registers, as 246 + 7 = 253 fits and 124 registers would need
        // 255.
        if (size < 7 || n == 0 || Byte(b, 6) != 2 * n || size < Byte(b, 6) + 7 || Byte(b, 6) + 7 > 254)
            return false;
        out.Request = Byte(b, 6) + 7;
        out.Reply = 6;
        return true;
    case 0x14: {
        const int bc = size >= 3 ? Byte(b, 2) : 0;
        // The byte count must be a whole number of 7-byte entries, at most 35 of them, since 36
        // would make 255 bytes.
        if (size < 3 || bc < 7 || bc % 7 != 0 || size < bc + 3 || bc + 3 > 254)
            return false;
        int reply = 3;
        for (int i = 0; i < bc / 7; ++i) {
            const int len = Word(b, 7 * i + 8);
            if (len == 0)
                return false;
            reply += 2 * len + 2;
            if (reply > 254)
                return false;
        }
        out.Request = bc + 3;
        out.Reply = reply;
        return true;
    }
    case 0x15: {
        const int bc = size >= 3 ? Byte(b, 2) : 0;
        if (size < 3 || bc < 7 || size < bc + 3 || bc + 3 > 254 || !FileWriteSubRequestsFit(b, true))
            return false;
        out.Request = bc + 3;
        out.Reply = bc + 3;
        return true;
    }
    case 0x28:
        // Here n counts bytes, not words, so it is not doubled.
        if (size < 6 || n == 0 || n + 3 > 254)
            return false;
        out.Request = 6;
        out.Reply = n + 3;
        return true;
    case 0x29:
        // n is the length of the payload behind the six header bytes, and all of it must be
        // present.
        if (size < 6 || n == 0 || size < n + 6 || n + 6 > 254)
            return false;
        out.Request = n + 6;
        out.Reply = 6;
        return true;
    case 0x83:
        // The reply has a two-byte count, so the limit is far higher: 65534 bytes, or 65536 with
        // the CRC.
        if (size < 6 || n == 0 || 2 * n + 6 > 65534)
            return false;
        out.Request = 6;
        out.Reply = 2 * n + 6;
        return true;
    case 0x91: {
        const int bc = size >= 3 ? Byte(b, 2) : 0;
        if (size < 3 || size < bc + 3 || bc + 3 > 254)
            return false;
        out.Request = bc + 3;
        // The reply is just address and function.
        out.Reply = 2;
        return true;
    }
    case 0xC3:
        // Zero is allowed for n: the reply then consists of its 8 leading bytes.
        if (size < 6 || 2 * n + 8 > 65534)
            return false;
        out.Request = 6;
        out.Reply = 2 * n + 8;
        return true;
    case 0xC4:
        out.Request = 2;
        out.Reply = 5;
        return true;
    default:
        return false;
    }
}

// Hi holds the low half of each CRC value and Lo the high half, because the low half is sent
// first.
struct CrcTables {
    std::array<std::uint8_t, 256> Hi {};
    std::array<std::uint8_t, 256> Lo {};
};

// The two tables of the standard's table-driven method, derived from the reflected
// polynomial 0xA001 rather than typed in.
constexpr CrcTables MakeCrcTables()
{
    CrcTables t;
    for (int i = 0; i < 256; ++i) {
        // Each entry is the CRC of one byte value, worked out bit by bit. For i = 1 the result is
        // 0xC0C1, so Hi[1] is 0xC1 and Lo[1] is 0xC0.
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
        t.Hi[i] = static_cast<std::uint8_t>(crc & 0xFF);
        t.Lo[i] = static_cast<std::uint8_t>(crc >> 8);
    }
    return t;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

} // namespace

// On failure, bytes keeps what was read before the bad pair. A single character left at the end is
// ignored.
bool HexTextToBytes(const QString& text, TProtocolVersion version, QByteArray& bytes)
{
    bytes.clear();
    int pos = 0;
    while (text.size() - pos >= 2) {
        const int hi = HexDigit(text.at(pos));
        const int lo = HexDigit(text.at(pos + 1));
        if (hi < 0 || lo < 0)
            return false;
        bytes.append(static_cast<char>(hi * 16 + lo));
        // Steps over the two digits and one separator, whatever character that is: "01,03" and "01
        // 03" read the same.
        pos += 3;
        // Function 0x29 carries a text payload after its six header bytes.
        if (version == pvOldFormat && bytes.size() == 6 && Byte(bytes, 1) == 0x29) {
            // pos is already past the separator, so the rest is taken literally, one Latin-1 byte
            // per character, and not as hex.
            if (pos < text.size())
                bytes.append(text.mid(pos).toLatin1());
            break;
        }
    }
    return true;
}

bool RequestLengths(const QByteArray& bytes, TProtocolVersion version, TRequestLengths& lengths)
{
    // Clears results of an earlier call, as the rules set only the fields that differ from the
    // defaults.
    lengths = TRequestLengths {};
    // The rules read address and function without testing for them.
    if (bytes.size() < 2)
        return false;
    if (version == pvOldFormat)
        return OldFormatLengths(bytes, lengths);
    if (Byte(bytes, 0) == 0) {
        lengths.Broadcast = true;
        return BroadcastLengths(bytes, lengths);
    }
    return NewFormatLengths(bytes, lengths);
}

TModbusRequest NullRequest()
{
    // Every turn that sends nothing takes it: built once and shared.
    static const TModbusRequest null = [] {
        TModbusRequest r;
        // No CRC is added: IsNull recognises this request by its single zero byte.
        r.TxFrame = QByteArray(1, '\0');
        r.RequestFrame = r.TxFrame;
        return r;
    }();
    return null;
}

TModbusRequest ParseRequestText(const QString& text, TProtocolVersion version)
{
    QByteArray bytes;
    TRequestLengths lengths;
    if (!HexTextToBytes(text, version, bytes) || !RequestLengths(bytes, version, lengths))
        return NullRequest();

    // Must come before the CRC is added, or surplus text would be sent and counted in the
    // checksum.
    if (lengths.CutToRequest && bytes.size() > lengths.Request)
        bytes.truncate(lengths.Request);

    TModbusRequest r;
    r.RequestFrame = bytes;
    r.TxFrame = WithModbusCrc(bytes);
    // For "01,03,10,00,00,1D" the request is 6 + 2 = 8 bytes, the reply 61 + 2 = 63 and, under the
    // newer rules, the exception reply 3 + 2 = 5.
    r.RequestLen = lengths.Request + 2;
    // Zero has to stay zero, as it means that no reply is expected; adding the CRC would turn it
    // into a length of 2.
    r.ReplyLen = lengths.Reply > 0 ? lengths.Reply + 2 : 0;
    r.ExceptionLen = (version == pvGB19582_2008 && !lengths.Broadcast) ? lengths.Exception + 2 : 0;
    r.NoReplyExpected = lengths.Broadcast;
    r.StartByte = static_cast<std::uint8_t>(r.TxFrame.at(0));
    return r;
}

// Both halves start at 0xFF, so a count of 0 returns 0xFFFF.
std::uint16_t ModbusCrc16(const std::uint8_t* data, int count)
{
    std::uint8_t hi = 0xFF;
    std::uint8_t lo = 0xFF;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t index = hi ^ data[i];
        // hi must be set first: it needs the old lo, which the next line replaces.
        hi = lo ^ kCrcTables.Hi[index];
        lo = kCrcTables.Lo[index];
    }
    return static_cast<std::uint16_t>((hi << 8) | lo);
}

std::uint16_t ModbusCrc16(const QByteArray& data)
{
    return ModbusCrc16(reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<int>(data.size()));
}

// Works on a copy, so the bytes passed in stay without CRC; ParseRequestText keeps them that way
// as RequestFrame.
QByteArray WithModbusCrc(const QByteArray& bytes)
{
    const std::uint16_t crc = ModbusCrc16(bytes);
    QByteArray frame = bytes;
    frame.append(static_cast<char>(crc >> 8));
    frame.append(static_cast<char>(crc & 0xFF));
    return frame;
}
