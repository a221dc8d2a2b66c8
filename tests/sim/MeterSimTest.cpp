/*
 * Checks the simulator's Modbus behaviour by sending raw requests and comparing the reply bytes,
 * then looking at the stored values. Every test starts from a fresh simulator with the same two
 * units, but requests within a test build on each other, so their order matters. Requests and
 * replies are written without a checksum. Hooks, aliases, logging and injected faults each get a
 * test of their own.
 */
#include "MeterSim.h"
#include "TestUtil.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Unit 1 with a little of everything; unit 2 strict with one register.
class MeterSimEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        Sim.SetHolding(1, 0x1000, { 0x1234, 0x5678 });
        Sim.SetInput(1, 0x0010, 0xABCD);
        for (int i : { 0, 2, 3, 9 })
            Sim.SetCoil(1, i, true);
        Sim.SetDiscrete(1, 8, true);
        // A strict unit knows only the registers that were set: reading 4 works, while reading 4
        // and 5 together gives exception 02. Unit 1 reads 0 for registers never set.
        Sim.AddUnit(2).Strict = true;
        Sim.SetHolding(2, 0x0004, 0x0042);
    }
    // Reply bytes as spaced hex, "-" for no reply.
    QString Ask(const char* request)
    {
        // Silence is an expected result in several tests, so it gets its own text instead of an
        // empty string.
        const auto reply = Sim.Serve(BytesFromHex(QString::fromLatin1(request)), false, -1);
        return reply ? HexBytes(*reply) : QStringLiteral("-");
    }
    MeterSim Sim;
};

struct ServeCase {
    const char* Request;
    const char* Reply;
};

TEST_F(MeterSimEngine, AnswersEachFunctionAndRefusesWhatModbusRefuses)
{
    // Coils 0, 2, 3 and 9 are on, lowest bit first, which makes 0x0D and 0x02. An exception reply
    // carries the function with its top bit set, 0x03 becoming 0x83. The refused counts lie just
    // past the Modbus limits: 0x7E is 126 registers where 125 are allowed, 0x07D1 is 2001 coils
    // where 2000 are. Others announce a byte count that doesn't suit the quantity or the bytes
    // sent. Functions 0x6A and 0xB0 are expected to write registers just as 0x10 does.
    const ServeCase cases[] = {
        { "01 01 00 00 00 0A", "01 01 02 0D 02" },
        { "01 02 00 08 00 01", "01 02 01 01" },
        { "01 03 10 00 00 02", "01 03 04 12 34 56 78" },
        { "01 03 FF FF 00 01", "01 03 02 00 00" }, // the last address, never set: reads 0
        { "01 04 00 10 00 01", "01 04 02 AB CD" },
        { "01 05 00 20 FF 00", "01 05 00 20 FF 00" },
        { "01 06 10 05 00 07", "01 06 10 05 00 07" },
        { "01 0F 00 30 00 0A 02 CD 01", "01 0F 00 30 00 0A" },
        { "01 10 10 10 00 02 04 00 0A 01 02", "01 10 10 10 00 02" },
        { "01 6A 20 00 00 01 02 11 22", "01 6A 20 00 00 01" },
        { "01 B0 30 00 00 02 04 33 44 55 66", "01 B0 30 00 00 02" },
        // Exceptions.
        { "01 2B 0E 01 00", "01 AB 01" },
        { "01 11", "01 91 01" },
        { "01 03 00 00 00 00", "01 83 03" },
        { "01 03 00 00 00 7E", "01 83 03" },
        { "01 03 FF FF 00 02", "01 83 02" },
        { "01 01 00 00 07 D1", "01 81 03" },
        { "01 05 00 00 12 34", "01 85 03" },
        { "01 10 00 00 00 02 03 00 01 00", "01 90 03" },
        { "01 10 00 00 00 02 04 00 01 00", "01 90 03" },
        { "01 0F 00 00 00 0A 01 FF", "01 8F 03" },
        { "02 03 00 04 00 01", "02 03 02 00 42" },
        { "02 03 00 04 00 02", "02 83 02" },
        { "02 06 00 05 00 01", "02 86 02" },
        // Nobody answers for a unit that does not exist, or a broadcast.
        { "09 03 10 00 00 01", "-" },
        { "00 03 10 00 00 01", "-" },
    };
    // All cases run on one simulator, so the writes among them are still there for the checks
    // after the loop.
    for (const auto& c : cases)
        EXPECT_EQ(Ask(c.Request), QString::fromLatin1(c.Reply)) << c.Request;

    EXPECT_TRUE(Sim.Coil(1, 0x20));
    EXPECT_EQ(Sim.Holding(1, 0x1005), 7);
    // 0xCD is 11001101 and is read from its lowest bit: 1, 0, 1, 1, 0, 0, 1, 1. The last two coils
    // come from 0x01.
    EXPECT_EQ(Sim.Words(1, SimBank::Coils, 0x30, 10), QVector<std::uint16_t>({ 1, 0, 1, 1, 0, 0, 1, 1, 1, 0 }));
    EXPECT_EQ(Sim.Words(1, SimBank::Holding, 0x1010, 2), QVector<std::uint16_t>({ 0x000A, 0x0102 }));
    EXPECT_EQ(Sim.Holding(1, 0x2000), 0x1122);
    EXPECT_EQ(Sim.Long(1, 0x3000), 0x33445566u);
    EXPECT_FALSE(Sim.HasUnit(9));
    // Refused writes change nothing.
    EXPECT_EQ(Sim.Holding(1, 0x0000), 0);
    // Asks for the key itself, since a value of 0 wouldn't show whether the register had been
    // created.
    EXPECT_FALSE(Sim.Unit(2)->Holding.contains(5));
}

TEST_F(MeterSimEngine, BroadcastWritesEveryUnitWithoutReply)
{
    EXPECT_EQ(Ask("00 06 00 04 00 2A"), "-");
    EXPECT_EQ(Ask("00 10 00 06 00 01 02 00 07"), "-");
    for (int unit : { 1, 2 }) {
        EXPECT_EQ(Sim.Holding(unit, 4), 0x2A) << unit;
    }
    // Register 6 is new to both units: unit 1 accepts it, strict unit 2 doesn't.
    EXPECT_EQ(Sim.Holding(1, 6), 7);
    EXPECT_FALSE(Sim.Unit(2)->Holding.contains(6)); // strict: refused quietly
}

TEST_F(MeterSimEngine, WriteHookMovesTheUnitAfterTheOldAddressAcknowledges)
{
    QVector<SimWrite> seen;
    Sim.AddWriteHook(SimBank::Holding, 0x0100, 1, [this, &seen](const SimWrite& w) {
        seen.append(w);
        // The write starts at 0xFF, so the new address is Values[1], which is 5.
        Sim.MoveUnit(w.Unit, w.Values[0x100 - w.Start]);
    });
    EXPECT_EQ(Ask("01 06 00 FF 00 05"), "01 06 00 FF 00 05"); // next to the range: no hook
    EXPECT_EQ(Ask("01 10 00 FF 00 02 04 00 00 00 05"), "01 10 00 FF 00 02");
    // Stops the test here if the count is wrong, because the lines below index into the list.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].Function, 0x10);
    EXPECT_EQ(seen[0].Start, 0xFF);
    EXPECT_FALSE(Sim.HasUnit(1));
    // The registers moved along with the unit: 0x1000 still holds 0x1234.
    EXPECT_EQ(Ask("05 03 10 00 00 01"), "05 03 02 12 34");
    EXPECT_EQ(Ask("01 03 10 00 00 01"), "-");
}

TEST_F(MeterSimEngine, AliasAnswersUnderItsOwnId)
{
    Sim.SetAlias(254, 1);
    EXPECT_EQ(Ask("FE 03 10 00 00 01"), "FE 03 02 12 34");
    // A target of -1 removes the alias.
    Sim.SetAlias(254, -1);
    EXPECT_EQ(Ask("FE 03 10 00 00 01"), "-");
}

TEST_F(MeterSimEngine, ValuesGoHighWordFirstAndTextsHighByteFirst)
{
    // Unit 3 isn't added first; setting a value creates it.
    Sim.SetFloat(3, 0x10, 1.0f);
    Sim.SetLong(3, 0x12, 0x00010002u, SimBank::Input);
    Sim.SetText(3, 0x20, "AB C", 4);
    EXPECT_EQ(Sim.Words(3, SimBank::Holding, 0x10, 2), QVector<std::uint16_t>({ 0x3F80, 0x0000 }));
    EXPECT_EQ(Sim.Words(3, SimBank::Input, 0x12, 2), QVector<std::uint16_t>({ 0x0001, 0x0002 }));
    EXPECT_EQ(Sim.Words(3, SimBank::Holding, 0x20, 4), QVector<std::uint16_t>({ 0x4142, 0x2043, 0, 0 }));
    EXPECT_EQ(Sim.Float(3, 0x10), 1.0f);
    EXPECT_EQ(Sim.Long(3, 0x12, SimBank::Input), 0x00010002u);
    EXPECT_EQ(Sim.Text(3, 0x20, 4), "AB C");
    Sim.SetText(3, 0x30, "ABC"); // odd length: one 0 byte ends it
    EXPECT_EQ(Sim.Words(3, SimBank::Holding, 0x30, 2), QVector<std::uint16_t>({ 0x4142, 0x4300 }));
}

TEST_F(MeterSimEngine, LogsEveryRequestInCommandTextForm)
{
    QSignalSpy spy(&Sim, &MeterSim::RequestReceived);
    // Lower-case digits check that the log writes hex in capitals. The next two requests get no
    // reply and must be logged all the same.
    Ask("01 03 10 00 00 1d");
    Ask("09 03 10 00 00 01");
    Ask("00 06 00 04 00 2a");
    const QStringList expected { "01,03,10,00,00,1D", "09,03,10,00,00,01", "00,06,00,04,00,2A" };
    EXPECT_EQ(Sim.RequestLog(), expected);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toString(), expected[0]);
    // Lowering the limit drops the oldest entry at once, and the next request pushes out another.
    Sim.SetLogLimit(2);
    EXPECT_EQ(Sim.RequestLog(), expected.mid(1));
    Ask("01 03 00 00 00 01");
    EXPECT_EQ(Sim.RequestLog(), QStringList({ expected[2], "01,03,00,00,00,01" }));
}

TEST_F(MeterSimEngine, FaultsMatchByFunctionAndAddressAndRunOut)
{
    SimFault f;
    f.Kind = SimFault::Exception;
    f.Value = 4;
    f.Function = 0x03;
    f.Address = 0x1001;
    f.Times = 2;
    Sim.AddFault(f);
    // Matches any request and is used up by the read of 0x1000, which the fault above doesn't
    // cover.
    Sim.FailNext(SimFault::Exception, 1, 6);
    EXPECT_EQ(Ask("09 03 10 01 00 01"), "-"); // a missing unit takes no fault
    EXPECT_EQ(Ask("01 03 10 00 00 01"), "01 83 06");
    EXPECT_EQ(Ask("01 03 10 01 00 01"), "01 83 04");
    // Another function, so the fault on 0x03 neither strikes nor loses a turn. The write goes
    // through, and its value 1 shows up in the last read once both turns are spent.
    EXPECT_EQ(Ask("01 06 10 01 00 01"), "01 06 10 01 00 01");
    EXPECT_EQ(Ask("01 03 10 01 00 01"), "01 83 04");
    EXPECT_EQ(Ask("01 03 10 01 00 01"), "01 03 02 00 01");
    EXPECT_EQ(Sim.PendingFaults(), 0);
}

} // namespace
