/*
 * Checks how a command text becomes a Modbus request under two rule sets. One table drives
 * ParseRequestText and compares the frame with and without CRC, the lengths to expect and the
 * broadcast flag; rows without bytes must give the null query. The expected transmit frames are
 * built with WithModbusCrc, so the separate CRC test, which uses fixed values, is what keeps an
 * error in that helper from hiding in the table.
 */
#include "SmModbusRequest.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

struct RequestCase {
    // Hex pairs separated by commas. The data of function 29 is taken as characters instead: ABC
    // becomes 41 42 43.
    const char* Text;
    TProtocolVersion Version;
    const char* Bytes; // without CRC; nullptr = invalid (the null query)
    // Length on the line, including the two CRC bytes that Bytes leaves out: six bytes give 8.
    int RequestLen;
    // Whole reply with CRC. Reading 0x1D = 29 registers gives 3 + 58 + 2 = 63; nine coils need two
    // data bytes, so 3 + 2 + 2 = 7.
    int ReplyLen;
    // Address, function, code and CRC make 5. The old rule set has no exception replies, so its
    // rows hold 0.
    int ExceptionLen;
    // Compared with NoReplyExpected. A ReplyLen of 0 alone does not imply it: the C5 row has no
    // reply length and is still no broadcast.
    bool Broadcast;
};

constexpr auto GB = pvGB19582_2008;
constexpr auto OLD = pvOldFormat;

// Many rows sit in pairs or at a limit, so that one step further flips the result. The old rules
// take 0x7D = 125 registers and refuse 126, which the newer ones accept; they take 0x07D8 = 2008
// bits (251 bytes, reply 256) and refuse 2009. Address 0 is a broadcast under the newer rules,
// where reads are refused, but an ordinary address under the old ones. In rows with nullptr the
// numbers are not read.
const RequestCase kCases[] = {
    // Standard reads and writes under both rule sets.
    { "01,03,10,00,00,1D", GB, "01 03 10 00 00 1D", 8, 63, 5, false },
    { "01,03,10,00,00,1D", OLD, "01 03 10 00 00 1D", 8, 63, 0, false },
    { "01,03,00,00,00,7E", GB, "01 03 00 00 00 7E", 8, 257, 5, false },
    { "01,03,00,00,00,7E", OLD, nullptr, 0, 0, 0, false },
    { "01,03,00,00,00,7D", OLD, "01 03 00 00 00 7D", 8, 255, 0, false },
    { "01,03,00,00,00,00", OLD, nullptr, 0, 0, 0, false },
    { "01,04,00,00,00,02", GB, "01 04 00 00 00 02", 8, 9, 5, false },
    { "01,01,00,00,00,09", GB, "01 01 00 00 00 09", 8, 7, 5, false },
    { "01,02,00,00,07,D8", OLD, "01 02 00 00 07 D8", 8, 256, 0, false },
    { "01,02,00,00,07,D9", OLD, nullptr, 0, 0, 0, false },
    { "01,05,00,10,12,34", GB, "01 05 00 10 12 34", 8, 8, 5, false },
    { "01,05,00,10,12,34", OLD, nullptr, 0, 0, 0, false },
    { "01,05,00,10,FF,00", OLD, "01 05 00 10 FF 00", 8, 8, 0, false },
    { "01,C5,00,10,FF,00", OLD, "01 C5 00 10 FF 00", 8, 0, 0, false },
    { "01,85,00,10,00,00", OLD, "01 85 00 10 00 00", 8, 8, 0, false },
    { "01,06,00,10,00,01,55", GB, "01 06 00 10 00 01", 8, 8, 5, false },
    // Multiple writes: the byte count fixes the length, trailing bytes are dropped.
    { "01,10,00,00,00,02,04,00,01,00,02,99", GB, "01 10 00 00 00 02 04 00 01 00 02", 13, 8, 5, false },
    { "01,10,00,00,00,02,04,00,01,00,02,99", OLD, "01 10 00 00 00 02 04 00 01 00 02", 13, 8, 0, false },
    { "01,10,00,00,00,02,04,00,01", OLD, nullptr, 0, 0, 0, false }, // shorter than its byte count
    { "01,10,00,00,00,02,03,00,01,00", OLD, nullptr, 0, 0, 0, false }, // byte count not 2N
    { "01,B0,00,00,00,01,02,00,01", OLD, "01 B0 00 00 00 01 02 00 01", 11, 8, 0, false },
    { "01,6A,00,00,00,01,02,00,01", GB, "01 6A 00 00 00 01 02 00 01", 11, 8, 5, false },
    { "01,6A,00,00,00,01,02,00,01", OLD, nullptr, 0, 0, 0, false },
    { "01,0F,00,00,00,0A,02,FF,03", GB, "01 0F 00 00 00 0A 02 FF 03", 11, 8, 5, false },
    { "01,0F,00,00,00,0A,01,FF", OLD, nullptr, 0, 0, 0, false },
    { "01,0F,00,00,00,0A,02,FF,03", OLD, "01 0F 00 00 00 0A 02 FF 03", 11, 8, 0, false },
    // Broadcast under the newer rule set only.
    { "00,06,00,10,00,01", GB, "00 06 00 10 00 01", 8, 0, 0, true },
    { "00,03,00,00,00,01", GB, nullptr, 0, 0, 0, false },
    { "00,10,00,00,00,01,02,00,05", GB, "00 10 00 00 00 01 02 00 05", 11, 0, 0, true },
    { "00,10,00,00,00,00,00", GB, nullptr, 0, 0, 0, false },
    { "00,0F,00,00,00,09,02,FF,01", GB, "00 0F 00 00 00 09 02 FF 01", 11, 0, 0, true },
    { "00,0F,00,00,00,09,01,FF", GB, nullptr, 0, 0, 0, false },
    { "00,03,00,00,00,01", OLD, "00 03 00 00 00 01", 8, 7, 0, false },
    // Codes without a row: passed whole by the newer rules, refused by the old ones.
    { "01,2B,0E,01,00", GB, "01 2B 0E 01 00", 7, 5, 5, false },
    { "01,2B,0E,01,00", OLD, nullptr, 0, 0, 0, false },
    // File records: read 14 with two sub-requests of 2 and 3 registers.
    { "01,14,0E,06,00,04,00,01,00,02,06,00,04,00,02,00,03", GB, "01 14 0E 06 00 04 00 01 00 02 06 00 04 00 02 00 03",
        19, 3 + 6 + 8 + 2, 5, false },
    { "01,14,0E,06,00,04,00,01,00,02,06,00,04,00,02,00,00", OLD, nullptr, 0, 0, 0, false },
    { "01,14,08,06,00,04,00,01,00,02,00,00,00,00", OLD, nullptr, 0, 0, 0, false }, // not a multiple of 7
    { "01,15,0B,06,00,04,00,01,00,02,00,0A,00,0B", GB, "01 15 0B 06 00 04 00 01 00 02 00 0A 00 0B", 16, 16, 5, false },
    { "01,15,0B,06,00,04,00,01,00,01,00,0A,00,0B", GB, nullptr, 0, 0, 0, false }, // sub-request ends early
    // Vendor codes of the old rule set.
    { "01,28,00,00,00,10", OLD, "01 28 00 00 00 10", 8, 21, 0, false },
    { "01,29,00,00,00,03,ABC", OLD, "01 29 00 00 00 03 41 42 43", 11, 8, 0, false },
    { "01,29,00,00,00,04,ABC", OLD, nullptr, 0, 0, 0, false },
    { "01,83,00,00,01,00", OLD, "01 83 00 00 01 00", 8, 520, 0, false },
    { "01,91,02,AA,BB", OLD, "01 91 02 AA BB", 7, 4, 0, false },
    { "01,C3,00,00,00,00", OLD, "01 C3 00 00 00 00", 8, 10, 0, false },
    { "01,C4", OLD, "01 C4", 4, 7, 0, false },
    // Malformed texts.
    { "01,0G,00,00,00,01", GB, nullptr, 0, 0, 0, false },
    { "01", GB, nullptr, 0, 0, 0, false },
    { "", GB, nullptr, 0, 0, 0, false },
    { "01,03,00,00,00", GB, nullptr, 0, 0, 0, false },
    { "01,03,00,00,00,01,5", GB, "01 03 00 00 00 01", 8, 7, 5, false }, // a lone last character is ignored
    { "fe,03,10,00,00,01", GB, "FE 03 10 00 00 01", 8, 7, 5, false },
};

TEST(ModbusRequest, RuleTables)
{
    for (const RequestCase& c : kCases) {
        // The same text often appears under both rule sets, so the trace has to name the version
        // as well.
        SCOPED_TRACE(std::string(c.Text) + (c.Version == GB ? " (GB)" : " (old)"));
        const TModbusRequest r = ParseRequestText(QString::fromLatin1(c.Text), c.Version);
        if (!c.Bytes) {
            EXPECT_TRUE(r.IsNull());
            // The null query reports a request length of 1, not the 0 written in the table.
            EXPECT_EQ(r.RequestLen, 1);
            EXPECT_EQ(r.ReplyLen, 0);
            EXPECT_EQ(r.ExceptionLen, 0);
            EXPECT_FALSE(r.NoReplyExpected);
            // The checks below need real bytes; bytes.at(0) must not run on an empty array.
            continue;
        }
        const QByteArray bytes = BytesFromHex(QString::fromLatin1(c.Bytes));
        EXPECT_EQ(HexBytes(r.RequestFrame), HexBytes(bytes));
        EXPECT_EQ(HexBytes(r.TxFrame), HexBytes(WithModbusCrc(bytes)));
        EXPECT_EQ(r.RequestLen, c.RequestLen);
        EXPECT_EQ(r.ReplyLen, c.ReplyLen);
        EXPECT_EQ(r.ExceptionLen, c.ExceptionLen);
        EXPECT_EQ(r.NoReplyExpected, c.Broadcast);
        // The cast matters for addresses from 0x80 up: where char is signed, FE would otherwise
        // compare as -2.
        EXPECT_EQ(r.StartByte, static_cast<std::uint8_t>(bytes.at(0)));
    }
}

TEST(ModbusRequest, Crc16)
{
    // The reference example, and the one every Modbus document quotes.
    EXPECT_EQ(ModbusCrc16(BytesFromHex("01 03 00 00 00 01")), 0x840A);
    // The CRC value is already in line order, high byte first: 0x840A goes out as 84 0A.
    EXPECT_EQ(HexBytes(WithModbusCrc(BytesFromHex("01 03 00 00 00 01"))), "01 03 00 00 00 01 84 0A");
    EXPECT_EQ(HexBytes(WithModbusCrc(BytesFromHex("11 03 00 6B 00 03"))), "11 03 00 6B 00 03 76 87");
    // With no bytes to process, the start value of the CRC comes back unchanged.
    EXPECT_EQ(ModbusCrc16(QByteArray()), 0xFFFF);
    // A frame followed by its own CRC checks to zero.
    const QByteArray frame = WithModbusCrc(BytesFromHex("01 10 00 00 00 02 04 00 01 00 02"));
    // This lets a receiver run the CRC over a whole frame, its last two bytes included, and
    // compare with 0.
    EXPECT_EQ(ModbusCrc16(frame), 0);
}

} // namespace
