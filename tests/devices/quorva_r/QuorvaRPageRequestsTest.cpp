// The requests the pages' buttons queue (resets, clears, presets, relays, clocks, password writes),
// byte for byte as the meter takes them, so that a builder that moves a register, a count or a value
// shows here by name.

#include "glbQuorvaRReads.h"
#include "glbQuorvaRWrites.h"

#include "RequestCases.h"

TEST(QuorvaRPageRequests, ByteForByte)
{
    using namespace QuorvaR;
    const QString zeros = QStringLiteral(",00");
    ExpectRequests({
        { { ClearAlarmFlagsWrite() }, { "00,10,10,60,00,10,20" + zeros.repeated(32) } },
        { { ClearSoeFlagsWrite() }, { "00,10,10,47,00,14,28" + zeros.repeated(40) } },
        { { ClearWaveFlagsWrite() }, { "00,10,10,5B,00,05,0A" + zeros.repeated(10) } },
        { { ResetRunTimeWrite() }, { "00,10,10,3C,00,01,02,00,01" } },
        { { ResetMaxMinWrite() }, { "00,10,10,14,00,01,02,00,0A" } },
        { { ClearDemandMemoryWrite(), ClearDemandPeakWrite() },
            { "00,10,10,16,00,01,02,00,01", "00,10,10,17,00,01,02,00,01" } },
        { { TimeRecordPointerWrite(335) }, { "00,10,10,70,00,01,02,01,4F" } },
        { { CaptureWaveWrite() }, { "00,10,10,26,00,01,02,00,01" } },
        { { EnergyPresetWrite(0x1100, 4294967295u) }, { "00,10,11,00,00,02,04,FF,FF,FF,FF" } },
        { { RelayWrite(1, true), RelayWrite(2, false) }, { "00,05,00,00,FF,00", "00,05,00,01,00,00" } },
        { { ClockWrite(PickedDate, PickedTime) }, { "00,10,10,80,00,06,0C,07,E8,00,03,00,05,00,0E,00,07,00,09" } },
    });
}
