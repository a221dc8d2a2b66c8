// The requests the pages' buttons queue (resets, clears, presets, relays, clocks, password writes),
// byte for byte as the meter takes them, so that a builder that moves a register, a count or a value
// shows here by name.

#include "glbFerix600Reads.h"
#include "glbFerix600Writes.h"

#include "RequestCases.h"

TEST(Ferix600PageRequests, ByteForByte)
{
    ExpectRequests({
        { { Ferix620EnergyResetWrite() }, { "01,10,01,15,00,02,04,00,00,00,00" } },
        { { Ferix600ResetWrite(TFerix600Reset::Energy640) }, { "01,10,01,22,00,01,02,00,0A" } },
        { { Ferix600ResetWrite(TFerix600Reset::DeviceRunTime) }, { "01,10,01,23,00,01,02,00,0A" } },
        { { Ferix600ResetWrite(TFerix600Reset::LoadRunTime) }, { "01,10,01,24,00,01,02,00,0A" } },
        { { Ferix600ResetWrite(TFerix600Reset::Charge) }, { "01,10,01,27,00,01,02,00,0A" } },
        { { Ferix600ResetWrite(TFerix600Reset::MaxMin) }, { "01,10,01,28,00,01,02,00,0A" } },
        { { Ferix600CounterResetWrite(1), Ferix600CounterResetWrite(2) },
            { "01,10,01,26,00,01,02,00,01", "01,10,01,26,00,01,02,00,02" } },
        { { Ferix600PresetWrite(0x0122, -200) }, { "01,10,01,22,00,02,04,FF,FF,FF,38" } },
        { { Ferix600RelayWrite(1, true), Ferix600RelayWrite(2, false) }, { "01,05,00,00,FF,00", "01,05,00,01,00,00" } },
        { Ferix600PasswordRequests(0x1234, 1), { "01,10,01,00,00,01,02,12,34", "01,03,01,00,00,22" } },
        { Ferix600PasswordRequests(7, 0), { "01,10,01,00,00,01,02,00,07", "01,03,01,00,00,15" } },
        { { Ferix600ClockWrite(PickedDate, PickedTime) },
            { "01,10,02,84,00,06,0C,07,E8,00,03,00,05,00,0E,00,07,00,09" } },
    });
}
