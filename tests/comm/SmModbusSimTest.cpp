// The serial master against the meter simulator on a pseudo-terminal.

#include "MeterSim.h"
#include "ModbusEventLogFixture.h"
#include "SmModbus.h"
#include "TestUtil.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Any number will do, as long as the path map and SetPortNum in SetUp agree on it.
constexpr int kPort = 3;

// Joins a master and a simulated meter through a pseudo-terminal. The master pulls its command
// texts from Commands, and what it reports is collected as text in Events, so a test compares
// lists of strings.
class SerialModbusSimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Sim.SetHolding(1, 0x1000, { 0x1234, 0xABCD });
        Sim.SetInput(1, 0x0008, 0x000A);
        // Coils 0x13 and 0x15 are on with 0x14 and 0x16 off, so a read of four from 0x13 shows
        // 1010 and would expose a reversed bit order.
        Sim.SetCoil(1, 0x13, true);
        Sim.SetCoil(1, 0x15, true);
        Sim.SetDiscrete(1, 0xC4, true);
        Sim.SetDiscrete(1, 0xC6, true);
        Sim.SetHolding(2, 0x1000, 0x0002);
        // Has to come before the master is set up, which needs the simulator's path. A failure
        // here also keeps the test body from running.
        ASSERT_TRUE(Sim.StartRtu()) << Sim.LastError().toStdString();

        Master = std::make_unique<TSmModbus>();
        Master->SetPortPaths({ { kPort, Sim.RtuPath() } });
        Master->SetPortNum(kPort);
        Master->SetBaudrate(19200);
        Master->SetParity(TParity::None);
        Master->SetStopBits(TStopBits::_2);
        Master->IgnoreNullQuery = true;
        Master->FrameInterval = 5;
        Master->QueryInterval = 30;
        // Must stay above the 150 of the delayed reply in MeterFaults and well below the 5000 that
        // Run waits.
        Master->QueryTimeout = 300;
        // Once Commands has run out, the master gets an empty text, which parses to the null
        // query.
        Master->OnQueryData
            = [this](QObject*, QString& text) { text = Commands.isEmpty() ? QString() : Commands.takeFirst(); };
        LogModbusEvents(*Master, Master->ErrorKind, Events, [this] { ++Exchanges; });
        Master->OnQueryFinish = [this](QObject*) { ++Finished; };
        ASSERT_TRUE(Master->Open()) << Master->OpenError().toStdString();
    }

    void TearDown() override
    {
        // The master goes first, so that its line is not taken away while it is still open.
        Master.reset();
        Sim.StopRtu();
    }

    // One single query; returns its events.
    QStringList Run(const QString& command, TProtocolVersion version = pvGB19582_2008)
    {
        Events.clear();
        Master->SetProtocolVersion(version);
        Commands = { command };
        // Exchanges keeps counting through a whole test, so the end of this query shows only as a
        // rise above the earlier value.
        const int before = Exchanges;
        if (!Master->StartQuerying(false))
            return { "not started" };
        // The exchange being counted is not enough: Querying must have dropped too, or the next
        // Run would start on a busy master. The texts "hung" and "not started" match no expected
        // list, so they fail the caller's comparison readably.
        if (!QTest::qWaitFor([&] { return Exchanges > before && !Master->Querying; }, 5000))
            return { "hung" };
        return Events;
    }

    MeterSim Sim;
    std::unique_ptr<TSmModbus> Master;
    QStringList Commands;
    QStringList Events;
    int Exchanges = 0;
    int Finished = 0;
};

TEST_F(SerialModbusSimTest, EveryFunctionTheProgramUses)
{
    // Addresses are logged in decimal (0x13 is 19, 0x1000 is 4096). The order of rows matters: 03
    // must read 1234 ABCD before 06 and 10 overwrite those registers.
    struct Case {
        const char* Command;
        TProtocolVersion Version;
        const char* Event;
    } const cases[] = {
        { "01,01,00,13,00,04", pvGB19582_2008, "F01 1 19 1010" },
        { "01,02,00,C4,00,03", pvGB19582_2008, "F02 1 196 101" },
        { "01,03,10,00,00,02", pvGB19582_2008, "F03 1 4096 1234 ABCD" },
        { "01,04,00,08,00,01", pvGB19582_2008, "F04 1 8 000A" },
        { "01,05,00,14,FF,00", pvGB19582_2008, "F05 1 20 ff00" },
        { "01,06,10,00,00,07", pvGB19582_2008, "F06 1 4096 7" },
        { "01,0F,00,20,00,03,01,05", pvGB19582_2008, "F0F 1 32 3" },
        { "01,10,10,01,00,02,04,00,0A,00,0B", pvGB19582_2008, "F10 1 4097 2" },
        { "01,6A,20,00,00,01,02,01,02", pvGB19582_2008, "F6A 1 8192 1" },
        { "01,B0,30,00,00,01,02,03,04", pvOldFormat, "FB0 1 12288 1" },
        { "02,03,10,00,00,01", pvOldFormat, "F03 2 4096 0002" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        EXPECT_EQ(
            Run(QString::fromLatin1(c.Command), c.Version), QStringList({ QString::fromLatin1(c.Event), "after" }));
        // Guards last(), which must not be called on an empty list.
        ASSERT_FALSE(Sim.RequestLog().isEmpty());
        EXPECT_EQ(Sim.RequestLog().last(), QString::fromLatin1(c.Command));
    }
    // The writes reached the meter.
    EXPECT_TRUE(Sim.Coil(1, 0x14));
    EXPECT_EQ(Sim.Holding(1, 0x1000), 7);
    // Function 10 started at 0x1001, so it replaced ABCD and left the 7 at 0x1000 alone.
    EXPECT_EQ(Sim.Words(1, SimBank::Holding, 0x1001, 2), QVector<std::uint16_t>({ 0x0A, 0x0B }));
    // The data byte 05 is 101 in binary, lowest bit first: 0x20 on, 0x21 off, 0x22 on.
    EXPECT_TRUE(Sim.Coil(1, 0x20));
    EXPECT_FALSE(Sim.Coil(1, 0x21));
    EXPECT_TRUE(Sim.Coil(1, 0x22));
    EXPECT_EQ(Sim.Holding(1, 0x3000), 0x0304);
}

TEST_F(SerialModbusSimTest, MeterFaults)
{
    // Error 1 is the outcome when nothing arrives, error 2 when a damaged reply does. An exception
    // under the old rules ends as error 1, since those expect no exception frame. A stray byte, a
    // split and a delay within the time-out must not cost the reply.
    struct Case {
        const char* Name;
        SimFault::TKind Kind;
        int Value;
        TProtocolVersion Version;
        const char* Event;
    } const cases[] = {
        { "no reply", SimFault::NoReply, 0, pvGB19582_2008, "error 1" },
        { "bad CRC", SimFault::BadCrc, 0, pvGB19582_2008, "error 2" },
        { "missing bytes", SimFault::MissingBytes, 1, pvGB19582_2008, "error 2" },
        { "extra bytes", SimFault::ExtraBytes, 2, pvGB19582_2008, "error 2" },
        { "exception", SimFault::Exception, 2, pvGB19582_2008, "FEx 1 3 2" },
        { "exception, old rules", SimFault::Exception, 2, pvOldFormat, "error 1" },
        { "stray byte", SimFault::StrayByte, 0x55, pvGB19582_2008, "F03 1 4096 1234 ABCD" },
        { "split", SimFault::Split, 3, pvGB19582_2008, "F03 1 4096 1234 ABCD" },
        { "late, within the time-out", SimFault::Delay, 150, pvGB19582_2008, "F03 1 4096 1234 ABCD" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Sim.FailNext(c.Kind, 1, c.Value);
        EXPECT_EQ(Run("01,03,10,00,00,02", c.Version), QStringList({ QString::fromLatin1(c.Event), "after" }));
        // A fault left over would strike the next case instead.
        EXPECT_EQ(Sim.PendingFaults(), 0);
    }
}

// A complete frame that cannot be the answer ends the exchange as soon as it is in, as an error; with a
// time-out far beyond the wait below, an exchange that waited for it would hang.
TEST_F(SerialModbusSimTest, RepliesThatAreNotTheAnswerEndTheWaitAtOnce)
{
    // Longer than the 5000 Run allows, so an exchange that sat out its time-out would come back as
    // "hung".
    Master->QueryTimeout = 60000;
    const auto fault = [](SimFault::TKind kind, int value) {
        SimFault f;
        f.Kind = kind;
        f.Value = value;
        f.Unit = 1;
        return f;
    };
    // The proper reply has 9 bytes. One register makes it 7, also the size of a one-register 04
    // reply; one byte less makes it 8, the size of a 06 acknowledgement.
    struct Case {
        const char* Name;
        QVector<SimFault> Faults;
    } const cases[] = {
        { "one register of two", { fault(SimFault::RegisterCount, 1) } },
        { "another function, shorter", { fault(SimFault::RegisterCount, 1), fault(SimFault::WrongFunction, 0x04) } },
        { "a write acknowledgement", { fault(SimFault::MissingBytes, 1), fault(SimFault::WrongFunction, 0x06) } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Only one query follows, so a case's faults are all queued before it.
        for (const SimFault& f : c.Faults)
            Sim.AddFault(f);
        EXPECT_EQ(Run("01,03,10,00,00,02"), QStringList({ "error 2", "after" }));
    }
    // The master goes on as before.
    EXPECT_EQ(Run("01,03,10,00,00,02"), QStringList({ "F03 1 4096 1234 ABCD", "after" }));
}

TEST_F(SerialModbusSimTest, BroadcastWritesEveryUnitAndAwaitsNothing)
{
    // Neither a reply event nor an error is logged, just the end of the exchange.
    EXPECT_EQ(Run("00,06,10,00,00,09"), QStringList({ "after" }));
    // The master does not wait for the meter, so the write may still be under way when Run
    // returns.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sim.Holding(2, 0x1000) == 9; }, 2000));
    EXPECT_EQ(Sim.Holding(1, 0x1000), 9);
}

TEST_F(SerialModbusSimTest, ContinuousPollingUntilStopped)
{
    // Far more commands than the four exchanges awaited, so the list does not run dry before the
    // stop. Even positions ask unit 1, odd ones unit 2.
    for (int i = 0; i < 50; ++i)
        Commands << (i % 2 ? "02,03,10,00,00,01" : "01,03,10,00,00,01");
    ASSERT_TRUE(Master->StartQuerying(true));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Exchanges >= 4; }, 5000));
    Master->StopQuerying();
    // An exchange may still be running at the stop; the counts below are compared only after the
    // finish is reported.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Finished == 1; }, 5000));
    EXPECT_EQ(Events.count("after"), Exchanges);
    // Unit 1 is asked first and so gets the odd one: five exchanges split into 3 and 2.
    EXPECT_EQ(Events.count("F03 1 4096 1234"), (Exchanges + 1) / 2);
    EXPECT_EQ(Events.count("F03 2 4096 0002"), Exchanges / 2);
    // The meter saw one request per exchange, with none repeated or sent after the last.
    EXPECT_EQ(Sim.Requests().size(), Exchanges);
}

} // namespace
