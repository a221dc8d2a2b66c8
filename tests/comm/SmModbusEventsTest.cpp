// Decoding of the reply layouts that no meter of the program answers on the line: file records
// and the old vendor functions. Both masters share this code.

#include "SmModbusEvents.h"
#include "ModbusEventLogFixture.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

namespace {

// Flattens each sub-response to type/file/record/length:words and joins them with spaces, so two
// of them read "6/4/1/2:0DFE 0020 6/3/9/2:33CD 0040". Data words are parted by spaces too; the
// slashes show where the next sub-response starts.
QString SubResps(const QVector<TFileSubResp>& subs)
{
    QStringList parts;
    for (const auto& s : subs)
        parts << QStringLiteral("%1/%2/%3/%4:%5")
                     .arg(s.RefType)
                     .arg(s.FileNumber)
                     .arg(s.RecordNumber)
                     .arg(s.RecordLength)
                     .arg(ModbusWords(s.RecordData));
    return parts.join(' ');
}

// Runs each request and reply pair through CheckModbusReply and then DispatchReply, as bytes
// without a CRC, and compares the one event that comes out.
TEST(ModbusReplyDecoding, FileRecordsAndVendorFunctions)
{
    // Some replies make sense only beside their request. The 14 reply holds just a length, a type
    // and data per part (05 06 0D FE 00 20), so file 4 and record 1 come from the request; the 28
    // reply likewise lacks its address 5.
    struct Case {
        const char* Name;
        const char* Request;
        const char* Reply;
        TProtocolVersion Version;
        const char* Event;
    } const cases[] = {
        { "14", "01 14 0E 06 00 04 00 01 00 02 06 00 03 00 09 00 02", "01 14 0C 05 06 0D FE 00 20 05 06 33 CD 00 40",
            pvGB19582_2008, "F14 1 6/4/1/2:0DFE 0020 6/3/9/2:33CD 0040" },
        { "15", "01 15 0D 06 00 04 00 07 00 03 06 AF 04 BE 10 0D", "01 15 0D 06 00 04 00 07 00 03 06 AF 04 BE 10 0D",
            pvGB19582_2008, "F15 1 6/4/7/3:06AF 04BE 100D" },
        { "28", "01 28 00 05 00 03", "01 28 03 61 62 63", pvOldFormat, "F28 1 5 abc" },
        { "83", "01 83 00 10 00 02", "01 83 00 10 00 04 AA AA BB BB", pvOldFormat, "F83 1 16 AAAA BBBB" },
        { "C3", "01 C3 00 10 00 02", "01 C3 00 08 00 01 00 02 11 11 22 22", pvOldFormat, "FC3 1 1 2 1111 2222" },
        { "C4", "01 C4", "01 C4 07 00 05", pvOldFormat, "FC4 7 5" },
        { "91", "01 91 01 00", "01 91", pvOldFormat, "F91" },
    };
    QStringList events;
    TSmModbusEvents e;
    e.OnF14Response = [&](QObject*, std::uint8_t s, const QVector<TFileSubResp>& subs) {
        events << QStringLiteral("F14 %1 %2").arg(s).arg(SubResps(subs));
    };
    e.OnF15Response = [&](QObject*, std::uint8_t s, const QVector<TFileSubResp>& subs) {
        events << QStringLiteral("F15 %1 %2").arg(s).arg(SubResps(subs));
    };
    e.OnF28Response = [&](QObject*, std::uint8_t s, std::uint16_t a, const QByteArray& v) {
        events << QStringLiteral("F28 %1 %2 %3").arg(s).arg(a).arg(QString::fromLatin1(v));
    };
    e.OnF83Response = [&](QObject*, std::uint8_t s, std::uint16_t a, const QVector<std::uint16_t>& v) {
        events << QStringLiteral("F83 %1 %2 %3").arg(s).arg(a).arg(ModbusWords(v));
    };
    e.OnFC3Response
        = [&](QObject*, std::uint8_t s, std::uint16_t st, std::uint16_t len, const QVector<std::uint16_t>& v) {
              events << QStringLiteral("FC3 %1 %2 %3 %4").arg(s).arg(st).arg(len).arg(ModbusWords(v));
          };
    // The first number comes from the reply's third byte, not from the unit address: 01 C4 07 00
    // 05 is logged as "FC4 7 5".
    e.OnFC4Response
        = [&](QObject*, std::uint8_t s, std::uint16_t st) { events << QStringLiteral("FC4 %1 %2").arg(s).arg(st); };
    e.OnF91Response = [&](QObject*) { events << QStringLiteral("F91"); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared per case so that the exact list comparison below also catches a second event or
        // one from the wrong handler.
        events.clear();
        const QByteArray q = BytesFromHex(QString::fromLatin1(c.Request));
        const QByteArray r = BytesFromHex(QString::fromLatin1(c.Reply));
        // The start value must survive the check, as none of these replies is an exception.
        int exceptionCode = -1;
        ASSERT_TRUE(CheckModbusReply(q, r, c.Version, exceptionCode));
        EXPECT_EQ(exceptionCode, -1);
        EXPECT_TRUE(e.DispatchReply(nullptr, q, r, c.Version));
        EXPECT_EQ(events, QStringList({ QString::fromLatin1(c.Event) }));
    }
}

TEST(ModbusReplyDecoding, RepliesThatDoNotAnswerTheRequest)
{
    // Each reply breaks one rule. In "14 short" the part length 05 promises a type and four data
    // bytes, but only two data bytes follow; in "C3 wrong length" the length says 8 and six bytes
    // follow; "83 wrong count" gives 2 bytes where two registers need 4.
    struct Case {
        const char* Name;
        const char* Request;
        const char* Reply;
        TProtocolVersion Version;
    } const cases[] = {
        { "14 wrong reference type", "01 14 07 06 00 04 00 01 00 01", "01 14 04 03 05 12 34", pvGB19582_2008 },
        { "14 short", "01 14 07 06 00 04 00 01 00 02", "01 14 06 05 06 12 34", pvGB19582_2008 },
        { "15 other echo", "01 15 09 06 00 04 00 07 00 01 06 AF", "01 15 09 06 00 04 00 07 00 01 06 AE",
            pvGB19582_2008 },
        { "83 wrong count", "01 83 00 10 00 02", "01 83 00 10 00 02 AA AA", pvOldFormat },
        { "C3 wrong length", "01 C3 00 10 00 01", "01 C3 00 08 00 01 00 02 11 11", pvOldFormat },
        { "03 byte count beyond the data", "01 03 00 00 00 02", "01 03 04 12 34", pvGB19582_2008 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int exceptionCode = -1;
        EXPECT_FALSE(CheckModbusReply(BytesFromHex(QString::fromLatin1(c.Request)),
            BytesFromHex(QString::fromLatin1(c.Reply)), c.Version, exceptionCode));
        // A refused reply must not pass for an exception, so the code stays untouched here as
        // well.
        EXPECT_EQ(exceptionCode, -1);
    }
}

} // namespace
