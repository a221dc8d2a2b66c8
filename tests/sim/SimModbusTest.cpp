// The simulator against libmodbus, an independent client, over both transports. libmodbus blocks,
// so it runs on a worker thread while this thread's event loop serves it.
#include "MeterSim.h"
#include "SmModbusRequest.h"

#include <QTest>
#include <gtest/gtest.h>
#include <modbus.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

enum class Link { Tcp, Rtu };

// Runs `work` on a worker thread and spins the event loop until it has finished.
void OffThread(const std::function<void()>& work)
{
    // Set on the worker and polled on this thread, hence atomic. A failed ASSERT inside the work
    // only returns from that lambda, so the flag is still set and the wait ends at once.
    std::atomic<bool> done { false };
    std::thread worker([&] {
        work();
        done = true;
    });
    // The wait keeps processing events, and that is what lets the simulator answer. A plain join
    // here would leave the blocked client without replies.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000));
    worker.join();
}

// Reads exactly `count` bytes from a descriptor, or what arrived within the time-out.
QByteArray ReadRaw(int fd, int count, int timeoutMs = 5000)
{
    // The time-out starts anew with each poll, so it limits the gap between pieces and not the
    // whole read. On a time-out, an error or a closed link the caller gets fewer bytes and has to
    // check the size.
    QByteArray got;
    while (got.size() < count) {
        pollfd p { fd, POLLIN, 0 };
        if (::poll(&p, 1, timeoutMs) <= 0)
            break;
        char buf[300];
        // Never asks for more than is still missing, so bytes of a following reply stay in the
        // descriptor.
        const ssize_t n = ::read(fd, buf, static_cast<size_t>(qMin<qsizetype>(sizeof buf, count - got.size())));
        if (n <= 0)
            break;
        got.append(buf, n);
    }
    return got;
}

// Sets unit 1 and a short reply time-out and connects; frees the context and gives nullptr when it cannot.
modbus_t* Connected(modbus_t* ctx)
{
    if (!ctx)
        return nullptr;
    modbus_set_slave(ctx, 1);
    // Zero seconds plus 400000 microseconds: 0.4 s. The tests with a silent unit or a lost reply
    // wait this long, and a delayed or split reply has to arrive within it.
    modbus_set_response_timeout(ctx, 0, 400000);
    if (modbus_connect(ctx) != 0) {
        modbus_free(ctx);
        return nullptr;
    }
    return ctx;
}

class SimModbus : public ::testing::TestWithParam<Link> {
protected:
    // Fills the registers before the link starts, so the first request already finds them. Unit 2
    // is strict and gets no registers, which makes any read from it an illegal address.
    void SetUp() override
    {
        Sim.SetHolding(1, 0x1000, { 0x1234, 0x5678, 0x9ABC });
        Sim.SetInput(1, 0x0020, { 0x0102, 0x0304 });
        Sim.SetCoil(1, 1, true);
        Sim.SetDiscrete(1, 2, true);
        Sim.AddUnit(2).Strict = true;
        if (GetParam() == Link::Tcp)
            ASSERT_TRUE(Sim.StartTcp()) << Sim.LastError().toStdString();
        else
            ASSERT_TRUE(Sim.StartRtu()) << Sim.LastError().toStdString();
    }
    // A connected libmodbus client for unit 1 with a short reply time-out; owned by the caller.
    modbus_t* NewClient() const
    {
        // The temporary byte array with the path lives until the end of the whole expression, so
        // the pointer stays valid while the context is made.
        return Connected(GetParam() == Link::Tcp
                ? modbus_new_tcp("127.0.0.1", Sim.TcpPort())
                : modbus_new_rtu(Sim.RtuPath().toLocal8Bit().constData(), 9600, 'N', 8, 1));
    }
    // Closes and frees the context on every way out of the worker's lambda, also when an ASSERT
    // leaves it early. It accepts the nullptr that a failed connection gives.
    struct Client {
        explicit Client(modbus_t* c)
            : Ctx(c)
        {
        }
        ~Client()
        {
            if (Ctx) {
                modbus_close(Ctx);
                modbus_free(Ctx);
            }
        }
        modbus_t* Ctx;
    };
    // A function-16 style vendor write through libmodbus, read back raw: libmodbus does not know
    // the acknowledgement's length of a vendor code. Returns unit id, function and data.
    QByteArray VendorWrite(modbus_t* ctx, const QByteArray& request) const
    {
        // The request holds unit id, function and data. libmodbus adds the TCP header or the CRC
        // itself.
        if (modbus_send_raw_request(
                ctx, reinterpret_cast<const uint8_t*>(request.constData()), static_cast<int>(request.size()))
            < 0)
            return {};
        const int fd = modbus_get_socket(ctx);
        if (GetParam() == Link::Tcp) {
            // The acknowledgement is a 7-byte header ending in the unit id, then function, address
            // and count: 7 + 1 + 2 + 2 = 12. Dropping the first 6 bytes leaves it starting at the
            // unit id, as on RTU.
            const QByteArray frame = ReadRaw(fd, 12);
            return frame.size() == 12 ? frame.mid(6) : QByteArray();
        }
        const QByteArray frame = ReadRaw(fd, 8);
        // Six bytes of content and two of CRC. Computing the CRC again over the first six must
        // give the same frame; otherwise the result is empty and the caller's comparison fails.
        return frame.size() == 8 && WithModbusCrc(frame.left(6)) == frame ? frame.left(6) : QByteArray();
    }
    MeterSim Sim;
};

TEST_P(SimModbus, ServesEveryFunctionToLibmodbus)
{
    OffThread([&] {
        Client c(NewClient());
        ASSERT_NE(c.Ctx, nullptr);
        uint8_t bits[4] = {};
        ASSERT_EQ(modbus_read_bits(c.Ctx, 0, 3, bits), 3);
        // Only coil 1 is on, so coils 0 to 2 read 0, 1, 0 and the sum is 0 + 2 + 0 = 2.
        EXPECT_EQ(bits[0] + 2 * bits[1] + 4 * bits[2], 2);
        ASSERT_EQ(modbus_read_input_bits(c.Ctx, 1, 2, bits), 2);
        EXPECT_EQ(bits[0] + 2 * bits[1], 2);
        uint16_t regs[3] = {};
        ASSERT_EQ(modbus_read_registers(c.Ctx, 0x1000, 3, regs), 3);
        EXPECT_EQ(regs[2], 0x9ABC);
        ASSERT_EQ(modbus_read_input_registers(c.Ctx, 0x20, 2, regs), 2);
        EXPECT_EQ(regs[1], 0x0304);
        EXPECT_EQ(modbus_write_bit(c.Ctx, 5, 1), 1);
        EXPECT_EQ(modbus_write_register(c.Ctx, 0x1001, 0x4321), 1);
        const uint8_t coils[3] = { 1, 0, 1 };
        EXPECT_EQ(modbus_write_bits(c.Ctx, 8, 3, coils), 3);
        const uint16_t words[2] = { 0x0A0B, 0x0C0D };
        EXPECT_EQ(modbus_write_registers(c.Ctx, 0x2000, 2, words), 2);
        // Function 0x6A writes one register, 0x55AA at 0x3000. The acknowledgement repeats unit,
        // function, address and count without the data.
        EXPECT_EQ(VendorWrite(c.Ctx, QByteArray::fromHex("016A300000010255AA")), QByteArray::fromHex("016A30000001"));
        EXPECT_EQ(VendorWrite(c.Ctx, QByteArray::fromHex("01B0310000010277EE")), QByteArray::fromHex("01B031000001"));

        // Exceptions: an unset register of a strict unit, an unknown function.
        modbus_set_slave(c.Ctx, 2);
        EXPECT_EQ(modbus_read_registers(c.Ctx, 0, 1, regs), -1);
        EXPECT_EQ(errno, EMBXILADD);
        modbus_set_slave(c.Ctx, 1);
        uint8_t id[16];
        EXPECT_EQ(modbus_report_slave_id(c.Ctx, sizeof id, id), -1);
        EXPECT_EQ(errno, EMBXILFUN);
        // A unit that does not exist stays silent.
        modbus_set_slave(c.Ctx, 9);
        EXPECT_EQ(modbus_read_registers(c.Ctx, 0x1000, 1, regs), -1);
        EXPECT_EQ(errno, ETIMEDOUT);
    });
    // The worker has been joined by now, so the simulator's state can be read here without a race.
    EXPECT_TRUE(Sim.Coil(1, 5));
    EXPECT_EQ(Sim.Holding(1, 0x1001), 0x4321);
    EXPECT_EQ(Sim.Words(1, SimBank::Coils, 8, 3), QVector<std::uint16_t>({ 1, 0, 1 }));
    // The first register is the high word: 0x0A0B and 0x0C0D give 0x0A0B0C0D.
    EXPECT_EQ(Sim.Long(1, 0x2000), 0x0A0B0C0Du);
    EXPECT_EQ(Sim.Holding(1, 0x3000), 0x55AA);
    EXPECT_EQ(Sim.Holding(1, 0x3100), 0x77EE);
    const QStringList log = Sim.RequestLog();
    // Ten requests that succeed, two answered with an exception and one to the absent unit 9. The
    // silent one is logged as well, as the last entry.
    ASSERT_EQ(log.size(), 13);
    EXPECT_EQ(log[2], "01,03,10,00,00,03");
    EXPECT_EQ(log[8], "01,6A,30,00,00,01,02,55,AA");
    EXPECT_EQ(log[12], "09,03,10,00,00,01");
    EXPECT_EQ(Sim.BadFrames(), 0);
}

// The first two faults name no function and hit the first two reads in the order queued. The other
// two are tied to functions 0x04 and 0x06, so they wait for the input read and the register write.
TEST_P(SimModbus, FaultsReachTheClient)
{
    Sim.FailNext(SimFault::NoReply);
    Sim.FailNext(SimFault::Delay, 1, 100);
    SimFault split;
    split.Kind = SimFault::Split;
    split.Value = 3;
    split.PauseMs = 50;
    split.Function = 0x04;
    Sim.AddFault(split);
    SimFault busy;
    busy.Kind = SimFault::Exception;
    busy.Value = 4;
    busy.Function = 0x06;
    Sim.AddFault(busy);
    OffThread([&] {
        Client c(NewClient());
        ASSERT_NE(c.Ctx, nullptr);
        uint16_t regs[3] = {};
        EXPECT_EQ(modbus_read_registers(c.Ctx, 0x1000, 1, regs), -1);
        EXPECT_EQ(errno, ETIMEDOUT);
        EXPECT_EQ(modbus_read_registers(c.Ctx, 0x1000, 3, regs), 3); // delayed, within the time-out
        EXPECT_EQ(regs[0], 0x1234);
        EXPECT_EQ(modbus_read_input_registers(c.Ctx, 0x20, 2, regs), 2); // split
        EXPECT_EQ(regs[0], 0x0102);
        EXPECT_EQ(modbus_write_register(c.Ctx, 0x1000, 1), -1);
        // Exception code 4 is what libmodbus reports as EMBXSFAIL.
        EXPECT_EQ(errno, EMBXSFAIL);
    });
    EXPECT_EQ(Sim.Holding(1, 0x1000), 0x1234); // the refused write was not carried out
    EXPECT_EQ(Sim.PendingFaults(), 0);
}

INSTANTIATE_TEST_SUITE_P(Links, SimModbus, ::testing::Values(Link::Tcp, Link::Rtu),
    [](const auto& info) { return info.param == Link::Tcp ? "Tcp" : "Rtu"; });

// Faults that only one transport knows.
TEST(SimModbusRtu, BadCrcIsAnErrorAtTheClient)
{
    MeterSim sim;
    sim.SetHolding(1, 0, 7);
    ASSERT_TRUE(sim.StartRtu());
    sim.FailNext(SimFault::BadCrc);
    OffThread([&] {
        modbus_t* ctx = Connected(modbus_new_rtu(sim.RtuPath().toLocal8Bit().constData(), 19200, 'N', 8, 1));
        ASSERT_NE(ctx, nullptr);
        uint16_t reg = 0;
        EXPECT_EQ(modbus_read_registers(ctx, 0, 1, &reg), -1);
        EXPECT_EQ(errno, EMBBADCRC);
        // The fault was used up by the first reply, so the same read now succeeds.
        EXPECT_EQ(modbus_read_registers(ctx, 0, 1, &reg), 1);
        EXPECT_EQ(reg, 7);
        modbus_close(ctx);
        modbus_free(ctx);
    });
}

TEST(SimModbusTcp, ServesClientsAtOnceAndSurvivesFaultsOnTheLink)
{
    MeterSim sim;
    sim.SetHolding(1, 0, 7);
    sim.SetHolding(1, 1, 8);
    ASSERT_TRUE(sim.StartTcp());
    const int port = sim.TcpPort();
    OffThread([&] {
        modbus_t* a = modbus_new_tcp("127.0.0.1", port);
        modbus_t* b = modbus_new_tcp("127.0.0.1", port);
        ASSERT_TRUE(a && b);
        modbus_set_slave(a, 1);
        modbus_set_slave(b, 1);
        ASSERT_EQ(modbus_connect(a), 0);
        ASSERT_EQ(modbus_connect(b), 0);
        uint16_t reg = 0;
        // Alternating between two open connections, with a different register for each, would show
        // a reply that went to the wrong client.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(modbus_read_registers(a, 0, 1, &reg), 1);
            EXPECT_EQ(reg, 7);
            EXPECT_EQ(modbus_read_registers(b, 1, 1, &reg), 1);
            EXPECT_EQ(reg, 8);
        }
        modbus_close(a);
        modbus_free(a);
        modbus_close(b);
        modbus_free(b);
    });
    EXPECT_EQ(sim.TcpConnectionsAccepted(), 2);
    // libmodbus numbers each client's requests on its own: the replies carried them back.
    QVector<int> tids;
    for (const SimRequest& r : sim.Requests())
        tids.append(r.TransactionId);
    // Three rounds with two clients. libmodbus refuses a reply with a foreign transaction id, so
    // the successful reads above already prove that the ids match.
    EXPECT_EQ(tids.size(), 6);

    sim.FailNext(SimFault::WrongTransactionId);
    sim.FailNext(SimFault::CloseSocket);
    OffThread([&] {
        modbus_t* ctx = Connected(modbus_new_tcp("127.0.0.1", port));
        ASSERT_NE(ctx, nullptr);
        uint16_t reg = 0;
        EXPECT_EQ(modbus_read_registers(ctx, 0, 1, &reg), -1);
        // The reply arrives, but its id does not match the request, so this is bad data and not a
        // time-out.
        EXPECT_EQ(errno, EMBBADDATA);
        EXPECT_EQ(modbus_read_registers(ctx, 0, 1, &reg), -1); // the connection is dropped
        modbus_close(ctx);
        // The same context is used again after the close, and the simulator must accept it as a
        // new connection.
        ASSERT_EQ(modbus_connect(ctx), 0);
        EXPECT_EQ(modbus_read_registers(ctx, 0, 1, &reg), 1);
        modbus_close(ctx);
        modbus_free(ctx);
    });
    // Two clients from the first part, then one connection before the drop and one after it.
    EXPECT_EQ(sim.TcpConnectionsAccepted(), 4);
    // The simulator notices a closed client only while events are processed, so the count needs a
    // wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.TcpClientsOpen() == 0; }, 5000));
}

} // namespace
