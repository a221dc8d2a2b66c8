// The requests the pages' buttons and replies queue (resets, clears, relays, log windows and their
// read-backs), byte for byte as the meter takes them, so that a builder that moves a register, a
// count or a value shows here by name.

#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"

#include "RequestCases.h"

TEST(QuorvaKPageRequests, ByteForByte)
{
    const QString zeros = QStringLiteral(",00");
    ExpectRequests({
        { { QuorvaKResetDemandWrite(), QuorvaKResetEnergyWrite(), QuorvaKResetMaxMinWrite(),
              QuorvaKResetRunTimeWrite() },
            { "01,10,10,0F,00,01,02,00,01", "01,10,10,16,00,01,02,00,01", "01,10,10,10,00,01,02,00,0A",
                "01,10,10,11,00,01,02,00,01" } },
        { QuorvaKTouDemandResetRequests(0), { "01,10,10,3A,00,01,02,00,0A", "01,03,75,00,00,60" } },
        { QuorvaKTouDemandResetRequests(4), { "01,10,10,3E,00,01,02,00,0A", "01,03,75,00,00,60" } },
        { { QuorvaKTouEnergyRead(0x7200), QuorvaKTouEnergyRead(0x7332) },
            { "01,03,72,00,00,34", "01,03,73,32,00,32" } },
        { { QuorvaKResetBidiEnergyWrite(), QuorvaKClearBidiSwitchingLogWrite() },
            { "01,10,16,86,00,01,02,00,01", "01,10,16,87,00,01,02,00,01" } },
        { QuorvaKBidiWindowRequests(1), { "01,10,6D,00,00,01,02,00,01", "01,03,6D,00,00,58" } },
        { QuorvaKBidiWindowRequests(300), { "01,10,6D,00,00,01,02,01,2C", "01,03,6D,00,00,58" } },
        { { QuorvaKResetDICountersWrite(0), QuorvaKResetDICountersWrite(5) },
            { "01,10,10,1C,00,01,02,00,01", "01,10,10,1C,00,01,02,00,06" } },
        { QuorvaKRelayRequests(0, true, "3.01"), { "01,05,00,00,FF,00", "01,01,00,00,00,08" } },
        { QuorvaKRelayRequests(9, false, "A.01"), { "01,05,00,09,00,00", "01,01,00,00,00,0A" } },
        { QuorvaKResetAlarmLogRequests("3.01"), { "01,10,10,21,00,01,02,00,0A", "01,03,10,2E,00,0A" } },
        { QuorvaKResetAlarmLogRequests("2.90"), { "01,10,10,1E,00,10,20" + zeros.repeated(32), "01,03,10,2E,00,0A" } },
        { { QuorvaKClearEventLogWrite() }, { "01,10,80,0F,00,01,02,00,55" } },
        { QuorvaKEventWindowRequests(41, 10), { "01,10,8C,FE,00,02,04,00,29,00,0A", "01,03,8C,FD,00,53" } },
        { { QuorvaKDeviceNameRead() }, { "01,03,F0,50,00,10" } },
    });
    // The firmware lines that name the device in block F050.
    for (const char* firmware : { "3.15", "3.18", "3.30", "3.53" })
        EXPECT_TRUE(QuorvaKHasDeviceNameBlock(QLatin1String(firmware))) << firmware;
    for (const char* firmware : { "", "3.01", "3.14", "3.20", "3.29" })
        EXPECT_FALSE(QuorvaKHasDeviceNameBlock(QLatin1String(firmware))) << firmware;
}
