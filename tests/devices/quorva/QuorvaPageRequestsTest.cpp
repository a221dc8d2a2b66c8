// The requests the pages' buttons queue (resets, clears, presets, relays, clocks, password writes),
// byte for byte as the meter takes them, so that a builder that moves a register, a count or a value
// shows here by name.

#include "glbQuorvaReads.h"
#include "glbQuorvaWrites.h"

#include "RequestCases.h"

TEST(QuorvaPageRequests, ByteForByte)
{
    ExpectRequests({
        { { Quorva::RelayWrite(1, true), Quorva::RelayWrite(2, false) }, { "01,05,00,00,FF,00", "01,05,00,01,00,00" } },
        { { Quorva::EnergyPresetWrite(2, 4294967295u) }, { "01,10,01,58,00,02,04,FF,FF,FF,FF" } },
        { { Quorva::EnergyResetWrite() },
            { "01,10,01,56,00,10,20,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,"
              "00,00,00,00,00,00,00" } },
        { { Quorva::MaxMinResetWrite() }, { "01,10,01,14,00,01,02,00,0A" } },
        { Quorva::PasswordRequests(9999), { "01,10,01,00,00,01,02,27,0F", "01,03,01,00,00,13" } },
        { { Quorva::ClockWrite(PickedDate, PickedTime) },
            { "01,10,03,2A,00,06,0C,07,E8,00,03,00,05,00,0E,00,07,00,09" } },
    });
}
