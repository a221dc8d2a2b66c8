// The wireless temperature module's sensor MACs, command requests and record texts.

#include "QuorvaKFormFixture.h"
#include "glbMain.h"
#include "glbQuorvaKWirelessTemp.h"

#include <gtest/gtest.h>

namespace {

// A MAC has to be eight pairs of hex digits with one separator between neighbours. Colons, lower
// case and outer spaces are accepted on input, and the text form comes back in upper case with
// dashes.
TEST(QuorvaKWirelessTemp, OnlyEightHexPairsAddressASensor)
{
    const auto mac = ParseSensorMac(" a1:b2:c3:d4:e5:f6:07:08 ");
    ASSERT_TRUE(mac);
    EXPECT_EQ(SensorMacText(*mac), "A1-B2-C3-D4-E5-F6-07-08");
    // A Modbus write of five registers from 0x9400, which makes 0A (ten) data bytes: eight for the
    // MAC, then the command word, 4 for delete.
    EXPECT_EQ(
        QuorvaKSensorCommandRequests(*mac, scDelete).value(0), "01,10,94,00,00,05,0A,A1,B2,C3,D4,E5,F6,07,08,00,04");
    // The second request reads seven registers back, 0x9400 to 0x9406, so it covers the status
    // words at 0x9405 and 0x9406.
    EXPECT_EQ(QuorvaKSensorCommandRequests(*mac, scDelete).value(1), "01,03,94,00,00,07");
    // A typo would otherwise be read with zeros in place of the bad pairs: refused instead.
    for (const char* typo : { "A1-B2-C3-D4-E5-F6-07", "A1-B2-C3-D4-E5-F6-07-0G", "A1-B2-C3-D4-E5-F6-07-08-09",
             "A1B2C3D4E5F60708", "A1-B2-C3-D4-E5-F6-07--8", "A1-B2-C3-D4-E5-F6-07-+8", "" })
        EXPECT_FALSE(ParseSensorMac(QString::fromLatin1(typo))) << typo;
}

TEST(QuorvaKWirelessTemp, SensorRecordAndOperationTexts)
{
    // Words 1 to 4 carry the MAC, words 5 and 6 a signed 32-bit temperature with the high word
    // first: 0xFFFF3CB0 is -50000. The time is packed one part to a byte in words 9 to 11: 0x1801
    // is 2024-01, 0x1108 is day 17, hour 8, and 0x0530 is 05:48.
    const std::uint16_t record[15]
        = { 0, 0x0012, 0x4B00, 0x1A2B, 0x3C4D, 0xFFFF, 0x3CB0, 1, 87, 0x1801, 0x1108, 0x0530, 12, 3, 0 };
    const std::array<QString, 7> texts = SensorRowTexts(record);
    EXPECT_EQ(texts[0], "00-12-4B-00-1A-2B-3C-4D");
    EXPECT_EQ(texts[1], "-5.0 " + DegreeCelsiusSign()); // -50000 x 0.0001
    EXPECT_EQ(texts[2], "Good");
    EXPECT_EQ(texts[3], "87");
    EXPECT_EQ(texts[4], "2024-01-17 08:05:48");
    EXPECT_EQ(texts[5], "12");
    EXPECT_EQ(SensorOperatingStatusText(2), "Rejected");
    EXPECT_EQ(SensorOperatingStatusText(9), "Processing");
    EXPECT_EQ(SensorNetworkingStatusText(3), "Connecting/Disconnecting");
    EXPECT_EQ(SensorNetworkingStatusText(0), "Unknown");
}

class QuorvaKSensorCommands : public QuorvaKFormFixture {
protected:
    void SetUp() override
    {
        QuorvaKFormFixture::SetUp();
        Create(0, 40);
    }
};

TEST_F(QuorvaKSensorCommands, TheModuleAcceptsOrRejectsACommand)
{
    const auto mac = ParseSensorMac("00-12-4B-00-0A-0B-0C-01");
    ASSERT_TRUE(mac);
    Form->QueueRequests(QuorvaKSensorCommandRequests(*mac, scConnect));
    Drain();
    EXPECT_EQ(SensorMacText(*mac), "00-12-4B-00-0A-0B-0C-01");
    // The command word follows the four MAC words.
    EXPECT_EQ(Sim.Holding(5, 0x9404), 1);
    EXPECT_EQ(SensorOperatingStatusText(Sim.Holding(5, 0x9405)), "Accepted");
    EXPECT_EQ(SensorNetworkingStatusText(Sim.Holding(5, 0x9406)), "Connected");

    TQuorvaKProfile::SetSensorCommandsAccepted(Sim, 5, false);
    Form->QueueRequests(QuorvaKSensorCommandRequests(*mac, scDelete));
    Drain();
    EXPECT_EQ(SensorOperatingStatusText(Sim.Holding(5, 0x9405)), "Rejected");

    // The module's sensor records as the simulated meter holds them.
    std::uint16_t record[15];
    // Records are 15 words long from 0x9204 on, so adding 15 skips the first and copies the
    // second, 0x9213 to 0x9221.
    for (int k = 0; k < 15; ++k)
        record[k] = Sim.Holding(5, 0x9204 + 15 + k);
    EXPECT_EQ(SensorRowTexts(record)[1], "26.3 " + DegreeCelsiusSign());
    EXPECT_EQ(Sim.Holding(5, 0x9203), 2);
}

} // namespace
