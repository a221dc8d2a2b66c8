// Register words unpacked the way every family's pages and logs read them, and the request texts
// the pages' commands are built from.

#include "glbRegisterWords.h"

#include <gtest/gtest.h>

TEST(RegisterWords, PairsBytesAndCharacters)
{
    EXPECT_EQ(UnsignedPair(0xFFFF, 0xFF38), 0xFFFFFF38u);
    EXPECT_EQ(SignedPair(0xFFFF, 0xFF38), -200);
    EXPECT_EQ(SignedPair(0x0001, 0x0002), 65538);
    const QList<std::uint16_t> words { 0x0012, 0xD687, 0x4131 };
    EXPECT_EQ(UnsignedPairAt(words, 0), 1234567u);
    EXPECT_EQ(UnsignedPairAt(words, 2), 0u); // the reply is a word short
    EXPECT_EQ(SignedPairAt(words, -1), 0);
    EXPECT_EQ(HighByte(0xA1B2), 0xA1);
    EXPECT_EQ(LowByte(0xA1B2), 0xB2);
    // High byte first, every byte as it came (a NUL included), no further than the reply.
    EXPECT_EQ(RegisterCharsText({ 0x4142, 0x4300, 0x4445 }, 0, 3), QString::fromLatin1("ABC\0DE", 6));
    EXPECT_EQ(RegisterCharsText({ 0x4142, 0x4344 }, 1, 5), QStringLiteral("CD"));
    EXPECT_EQ(RegisterCharsText({ 0xE94C }, 0, 1), QString::fromLatin1("\xE9L"));
}

TEST(RegisterWords, AlarmRecordStatus)
{
    const std::pair<std::uint16_t, const char*> cases[] = {
        { 0x0000, "In" }, { 0x0001, "Out" }, { 0x0002, "AND In" }, { 0x0003, "AND Out" },
        { 0x0701, "Out" }, // the high byte is the record's number
    };
    for (const auto& [word, text] : cases)
        EXPECT_EQ(AlarmRecordStatusText(word), QLatin1String(text)) << word;
}

TEST(RegisterWords, DataLogWindowHead)
{
    const TDataLogWindowHead head = DataLogWindowHeadOf({ 0x0200, 0x0CBB, 0x0001, 0x0002, 0x1234 });
    EXPECT_EQ(head.Log, 2);
    EXPECT_EQ(head.MemoryStatus, 0xBB);
    EXPECT_EQ(head.RecordsPerWindow, 12);
    EXPECT_EQ(head.WindowStart, 65538u);
    const TDataLogWindowHead shortHead = DataLogWindowHeadOf({ 0x0100 });
    EXPECT_EQ(shortHead.Log, 1);
    EXPECT_EQ(shortHead.MemoryStatus, 0);
    EXPECT_EQ(shortHead.WindowStart, 0u);
}

TEST(RegisterWords, LongAndCoilWriteRequests)
{
    const std::pair<QString, const char*> cases[] = {
        { LongWriteRequest(0x0115, 0), "01,10,01,15,00,02,04,00,00,00,00" },
        { LongWriteRequest(0x2080, 0xFFFFFF38), "01,10,20,80,00,02,04,FF,FF,FF,38" },
        { CoilWriteRequest(0, true), "01,05,00,00,FF,00" },
        { CoilWriteRequest(3, false), "01,05,00,03,00,00" },
        { CoilWriteRequest(0x0112, true), "01,05,01,12,FF,00" },
    };
    for (const auto& [request, expected] : cases)
        EXPECT_EQ(request, QLatin1String(expected));
}
