#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// The two rule sets that check a request and fix the lengths of its replies.
// Vendor function codes (0x80 and above) are only known to the old rule set.
enum TProtocolVersion { pvOldFormat, pvGB19582_2008 };

// One request built from a hex-text command: the frame to send and what to expect back.
struct TModbusRequest {
    QByteArray TxFrame;      // address, function, data, CRC
    QByteArray RequestFrame; // the request bytes without CRC
    int RequestLen = 1;      // length of TxFrame as the rules fix it, CRC included
    int ReplyLen = 0;        // expected normal reply, CRC included; 0 = none expected
    int ExceptionLen = 0;    // expected exception reply, CRC included; 0 = not examined
    bool NoReplyExpected = false; // a broadcast
    std::uint8_t StartByte = 0;   // first byte of TxFrame, where the reply starts in the received data

    // The null query: one byte 0, which the masters skip.
    bool IsNull() const { return TxFrame.size() == 1 && TxFrame.at(0) == '\0'; }
};

// Hex-text command ("01,03,10,00,00,1D") to bytes, under the rule set's parsing rules.
// Returns false when a pair is not hexadecimal.
bool HexTextToBytes(const QString& text, TProtocolVersion version, QByteArray& bytes);

// Checks the request bytes against the rules of their function code and fixes the lengths
// (without CRC). Returns false for a request the rule set does not accept.
struct TRequestLengths {
    int Request = 0;
    int Reply = 0;
    int Exception = 0;
    bool Broadcast = false;
    bool CutToRequest = true; // false for codes the newer rule set passes whole
};
bool RequestLengths(const QByteArray& bytes, TProtocolVersion version, TRequestLengths& lengths);

// The whole build: text to RTU frame with CRC, or the null query for an invalid text.
TModbusRequest ParseRequestText(const QString& text, TProtocolVersion version);

// The null query: one byte 0, request length 1, nothing expected.
TModbusRequest NullRequest();

// Modbus RTU CRC-16 (table-driven). The byte that goes first on the wire is in the high half.
std::uint16_t ModbusCrc16(const std::uint8_t* data, int count);
std::uint16_t ModbusCrc16(const QByteArray& data);
// Appends the two CRC bytes in wire order.
QByteArray WithModbusCrc(const QByteArray& bytes);
