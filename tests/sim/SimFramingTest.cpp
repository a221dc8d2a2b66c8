// Exact bytes on the wire: framing of requests and the shape of faulty replies, seen through the
// program's own kinds of port (QSerialPort on the pseudo-terminal, QTcpSocket on loopback).
#include "MeterSim.h"
#include "SmModbusRequest.h"
#include "TestUtil.h"

#include <QSerialPort>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* text)
{
    return BytesFromHex(QString::fromLatin1(text));
}

class SimRtuFraming : public ::testing::Test {
protected:
    // Register 0 of unit 1 holds 7, the value that the good replies in these tests carry. The
    // fatal asserts stop a test here if the pseudo-terminal cannot be served or opened.
    void SetUp() override
    {
        Sim.SetHolding(1, 0, 7);
        ASSERT_TRUE(Sim.StartRtu());
        Port.setPortName(Sim.RtuPath());
        Port.setBaudRate(9600);
        Port.setParity(QSerialPort::NoParity);
        Port.setStopBits(QSerialPort::OneStop);
        ASSERT_TRUE(Port.open(QIODevice::ReadWrite)) << Port.errorString().toStdString();
        QObject::connect(&Port, &QSerialPort::readyRead, [this] { Received += Port.readAll(); });
    }
    // Sends raw bytes and waits until `expect` bytes have come back.
    QByteArray Exchange(const QByteArray& bytes, int expect)
    {
        // Bytes left from an earlier exchange would otherwise count towards this reply.
        Received.clear();
        Port.write(bytes);
        (void)QTest::qWaitFor([&] { return Received.size() >= expect; }, 5000);
        // After a timeout this returns whatever came, so the caller's comparison fails and prints
        // the actual bytes.
        return Received;
    }
    MeterSim Sim;
    QSerialPort Port;
    QByteArray Received;
};

TEST_F(SimRtuFraming, FaultsShapeTheReplyFrame)
{
    const QByteArray request = WithModbusCrc(Hex("01 03 00 00 00 01"));
    const QByteArray good = WithModbusCrc(Hex("01 03 02 00 07"));
    QByteArray badCrc = good;
    // The good frame has 7 bytes, so 5 and 6 are its CRC; the data stays intact.
    badCrc[5] = static_cast<char>(~badCrc.at(5));
    badCrc[6] = static_cast<char>(~badCrc.at(6));
    struct Case {
        SimFault::TKind Kind;
        int Value;
        QByteArray Reply;
    };
    // Extra and missing bytes come with a CRC computed over the changed frame, so only the byte
    // count of 2 betrays them. A split reply must still add up to the good frame. The exception
    // sets the high bit of the function code: 03 becomes 83.
    const Case cases[] = {
        { SimFault::StrayByte, 0x00, Hex("00") + good },
        { SimFault::ExtraBytes, 2, WithModbusCrc(Hex("01 03 02 00 07 A5 A5")) },
        { SimFault::MissingBytes, 1, WithModbusCrc(Hex("01 03 02 00")) },
        { SimFault::BadCrc, 0, badCrc },
        { SimFault::Split, 3, good },
        { SimFault::Exception, 6, WithModbusCrc(Hex("01 83 06")) },
    };
    for (const Case& c : cases) {
        Sim.FailNext(c.Kind, 1, c.Value);
        EXPECT_EQ(Exchange(request, static_cast<int>(c.Reply.size())), c.Reply) << c.Kind;
    }
}

TEST_F(SimRtuFraming, RequestsEndByLengthOrSilenceAndDamageIsDropped)
{
    const QByteArray request = WithModbusCrc(Hex("01 03 00 00 00 01"));
    const QByteArray good = WithModbusCrc(Hex("01 03 02 00 07"));
    // In two pieces.
    Received.clear();
    Port.write(request.left(3));
    // Running the event loop between the writes lets the first three bytes leave on their own.
    QTest::qWait(0);
    Port.write(request.mid(3));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Received == good; }, 5000));
    // Two at once.
    EXPECT_EQ(Exchange(request + request, 2 * good.size()), good + good);
    // A damaged request is dropped at the silence; the next one is served.
    QByteArray damaged = request;
    // Byte 7 is the second CRC byte; flipping one bit leaves address and function readable but the
    // check wrong.
    damaged[7] = static_cast<char>(damaged.at(7) ^ 0x01);
    Received.clear();
    Port.write(damaged);
    // Waiting for the count matters: a request sent earlier would run into the damaged bytes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Sim.BadFrames() == 1; }, 5000));
    EXPECT_EQ(Exchange(request, good.size()), good);
    // A code of unknown length ends at the silence and is refused as an illegal function.
    EXPECT_EQ(Exchange(WithModbusCrc(Hex("01 2B 0E 01 00")), 5), WithModbusCrc(Hex("01 AB 01")));
    // The reply is exactly one exception frame: 2B with the high bit set is AB, then code 01 and
    // the CRC.
    EXPECT_EQ(Received.size(), 5);
    // Five requests are logged: the one in two pieces, the pair, the one after the damage and the
    // unknown code. The damaged frame does not appear.
    EXPECT_EQ(Sim.RequestLog(),
        QStringList(
            { "01,03,00,00,00,01", "01,03,00,00,00,01", "01,03,00,00,00,01", "01,03,00,00,00,01", "01,2B,0E,01,00" }));
}

// The same register is read over TCP, where a header with transaction number and length takes the
// place of the CRC.
TEST(SimTcpFraming, FaultsShapeTheReplyFrameAndTheStreamIsFramedByTheHeader)
{
    MeterSim sim;
    sim.SetHolding(1, 0, 7);
    ASSERT_TRUE(sim.StartTcp());
    QTcpSocket socket;
    QByteArray received;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, sim.TcpPort());
    ASSERT_TRUE(socket.waitForConnected(5000));
    auto exchange = [&](const QByteArray& bytes, int expect) {
        received.clear();
        socket.write(bytes);
        (void)QTest::qWaitFor([&] { return received.size() >= expect; }, 5000);
        return received;
    };
    const QByteArray request = Hex("12 34 00 00 00 06 01 03 00 00 00 01");
    struct Case {
        SimFault::TKind Kind;
        int Value;
        const char* Reply;
    };
    // The length field counts the unit id and what follows it, so a good reply says 5. Extra and
    // missing bytes adjust it to 6 and 4, whereas the bad length says 6 with only 5 bytes behind
    // it.
    const Case cases[] = {
        { SimFault::WrongTransactionId, 0, "12 35 00 00 00 05 01 03 02 00 07" },
        { SimFault::BadLengthField, 0, "12 34 00 00 00 06 01 03 02 00 07" },
        { SimFault::ExtraBytes, 1, "12 34 00 00 00 06 01 03 02 00 07 A5" },
        { SimFault::MissingBytes, 1, "12 34 00 00 00 04 01 03 02 00" },
        { SimFault::Split, 4, "12 34 00 00 00 05 01 03 02 00 07" },
        { SimFault::Exception, 2, "12 34 00 00 00 03 01 83 02" },
    };
    for (const Case& c : cases) {
        sim.FailNext(c.Kind, 1, c.Value);
        const QByteArray want = Hex(c.Reply);
        EXPECT_EQ(exchange(request, static_cast<int>(want.size())), want) << c.Kind;
    }
    // Two requests in one segment, then one in two segments.
    const QByteArray second = Hex("00 07 00 00 00 06 01 03 00 00 00 01");
    // Two replies of 11 bytes come back in request order, each with its own transaction number.
    EXPECT_EQ(exchange(request + second, 22), Hex("12 34 00 00 00 05 01 03 02 00 07 00 07 00 00 00 05 01 03 02 00 07"));
    received.clear();
    // Five bytes end in the middle of the length field, so the receiver cannot know the frame size
    // until the rest arrives.
    socket.write(second.left(5));
    socket.flush();
    QTest::qWait(0);
    socket.write(second.mid(5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return received.size() == 11; }, 5000));
    // A header whose length cannot be Modbus ends the connection.
    socket.write(Hex("00 01 00 00 00 00 01"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    // A length of 0 cannot even cover the unit id, so the header counts as one bad frame and the
    // client is dropped.
    EXPECT_EQ(sim.BadFrames(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sim.TcpClientsOpen() == 0; }, 5000));
}

} // namespace
