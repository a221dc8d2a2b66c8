// The requests the pages' buttons queue (resets, clears, presets, relays, clocks, password writes),
// byte for byte as the meter takes them, so that a builder that moves a register, a count or a value
// shows here by name.

#include "glbOmbrel850Reads.h"
#include "glbOmbrel850Writes.h"

#include "RequestCases.h"

TEST(Ombrel850PageRequests, ByteForByte)
{
    // Each entry pairs the built requests with the expected bytes in hex. The clears share
    // register 0x0837 and differ by one bit, from 01 to 40. The preset 1234567 is 0x0012D687 and
    // goes out high word first as 00,12,D6,87. Relays count from 1 but coils from 0, so relay 4 is
    // coil 3, with FF00 for on and 0000 for off. Data log infos lie 0x100 registers apart, so log
    // 2 is read at 0x3E00.
    ExpectRequests({
        { { Ombrel850ClearWrite(TOmbrel850Clear::Energy), Ombrel850ClearWrite(TOmbrel850Clear::Demand),
              Ombrel850ClearWrite(TOmbrel850Clear::Soe), Ombrel850ClearWrite(TOmbrel850Clear::Alarm),
              Ombrel850ClearWrite(TOmbrel850Clear::Event), Ombrel850ClearWrite(TOmbrel850Clear::RunTime),
              Ombrel850ClearWrite(TOmbrel850Clear::BatteryRunTime) },
            { "01,10,08,37,00,01,02,00,01", "01,10,08,37,00,01,02,00,02", "01,10,08,37,00,01,02,00,04",
                "01,10,08,37,00,01,02,00,08", "01,10,08,37,00,01,02,00,10", "01,10,08,37,00,01,02,00,20",
                "01,10,08,37,00,01,02,00,40" } },
        { { Ombrel850EnergyPresetWrite(0x0900, 1234567) }, { "01,10,09,00,00,02,04,00,12,D6,87" } },
        { { Ombrel850RelayWrite(1, true), Ombrel850RelayWrite(4, false) },
            { "01,05,00,00,FF,00", "01,05,00,03,00,00" } },
        { Ombrel850PasswordRequests(0x0102), { "01,10,08,05,00,01,02,01,02", "01,03,08,00,00,0F" } },
        { { Ombrel850CustomClockWrite(PickedDate, PickedTime) },
            { "01,10,10,54,00,07,0E,00,18,00,03,00,05,00,0E,00,07,00,09,00,02" } },
        { Ombrel850NetModuleRestoreRequests(), { "01,10,00,FF,00,01,02,00,02", "01,03,01,02,00,0D" } },
        { { Ombrel850TouRestoreWrite() }, { "01,10,10,9E,00,01,02,00,01" } },
        { Ombrel850UserAndCtRestoreRequests(),
            { "01,10,08,AD,00,01,02,00,AA", "01,03,08,3F,00,4A", "01,03,08,89,00,12" } },
        { { Ombrel850EventSelectWrite(12), Ombrel850EventRecordRead() },
            { "01,10,38,08,00,01,02,00,0C", "01,03,38,00,00,09" } },
        { { Ombrel850DataLogInfoRead(0), Ombrel850DataLogInfoRead(2) }, { "01,03,3C,00,00,0C", "01,03,3E,00,00,0C" } },
    });
    // The selected record number does not matter to the check: 0 and 0x012C = 300 are both
    // recognised.
    for (const char* request : { "01,10,38,08,00,01,02,00,00", "01,10,38,08,00,01,02,01,2C", "01,03,38,00,00,09" })
        EXPECT_TRUE(IsOmbrel850EventRequest(QLatin1String(request))) << request;
    // Near misses: two registers written instead of one, ten read instead of nine, and a write to
    // another register that also clears events.
    for (const char* request :
        { "01,10,38,08,00,02,04,00,00,00,00", "01,03,38,00,00,0A", "01,10,08,37,00,01,02,00,10" })
        EXPECT_FALSE(IsOmbrel850EventRequest(QLatin1String(request))) << request;
}
