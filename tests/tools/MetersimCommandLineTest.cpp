// metersim's command line as a person types it: a model the profile does not make and an unknown
// option are refused with what to do instead, and --fixed serves the live meter of one instant, read
// over a real socket.
#include "SmSerialPort.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

struct TRun {
    int Code = -1;
    QString Out;
    QString Err;
};

TRun RunMetersim(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(LOGRIFT_METERSIM), arguments);
    TRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.Code = process.exitCode();
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(MetersimCommandLine, AnUnknownModelOrOptionIsRefusedWithWhatToTypeInstead)
{
    // A model the family does not make: refused before anything is served, with the models.
    const TRun model = RunMetersim(
        { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--profile"), QStringLiteral("QuorvaK:KQ") });
    EXPECT_EQ(model.Code, 2) << model.Out.toStdString();
    EXPECT_TRUE(model.Err.contains(QLatin1String("unknown model KQ"))) << model.Err.toStdString();
    for (const char* known : { "K,", "KD", "KT", "KV", "KZ" })
        EXPECT_TRUE(model.Err.contains(QLatin1String(known))) << known << " in " << model.Err.toStdString();
    EXPECT_FALSE(model.Out.contains(QLatin1String("Modbus TCP"))) << "nothing served";

    // An option metersim does not know names the help.
    const TRun option = RunMetersim({ QStringLiteral("--tpc"), QStringLiteral("1502") });
    EXPECT_EQ(option.Code, 2);
    EXPECT_TRUE(option.Err.contains(QLatin1String("tpc"))) << option.Err.toStdString();
    EXPECT_TRUE(option.Err.contains(QLatin1String("metersim --help"))) << option.Err.toStdString();

    // The models each profile lists are taken (the help's own examples).
    for (const char* profile : { "QuorvaK:KZ:1.01", "QuorvaK:CR1", "QuorvaP:FP5:1.20", "Quorva:Quorva-S:1A",
             "Ferix600:Ferix 642:2.11:L", "Ombrel850:HC1:2.20", "QuorvaR:R5:1A", "Generic:anything" }) {
        const TRun help = RunMetersim({ QStringLiteral("--profile"), QString::fromLatin1(profile) });
        // Without --tcp or --rtu it stops after checking the profile.
        EXPECT_FALSE(help.Err.contains(QLatin1String("unknown"))) << profile << ": " << help.Err.toStdString();
    }
}

// The Quorva K models --help names are the ones a refusal names, and metersim takes each of them.
TEST(MetersimCommandLine, HelpAndRefusalListTheSameQuorvaKModels)
{
    const auto oneLine
        = [](QString text) { return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")); };
    const QString help = oneLine(RunMetersim({ QStringLiteral("--help") }).Out);
    const TRun refused = RunMetersim({ QStringLiteral("--profile"), QStringLiteral("QuorvaK:CR5") });
    EXPECT_EQ(refused.Code, 2);
    const auto listed = QRegularExpression(QStringLiteral("unknown model CR5 of profile QuorvaK \\(models: (.*)\\)"))
                            .match(oneLine(refused.Err));
    ASSERT_TRUE(listed.hasMatch()) << refused.Err.toStdString();
    const QString models = listed.captured(1).trimmed();
    EXPECT_TRUE(help.contains(QStringLiteral("QuorvaK: models ") + models)) << help.toStdString();

    // Every code with its variant digit that the list names, ranges ("CP1 .. CP4") spelt out.
    QStringList codes;
    auto it = QRegularExpression(QStringLiteral("\\b([A-Z]{2})(\\d)(?: \\.\\. \\1(\\d))?")).globalMatch(models);
    while (it.hasNext()) {
        const auto match = it.next();
        const int last = match.captured(3).isEmpty() ? match.captured(2).toInt() : match.captured(3).toInt();
        for (int digit = match.captured(2).toInt(); digit <= last; ++digit)
            codes.append(match.captured(1) + QString::number(digit));
    }
    EXPECT_GE(codes.size(), 10) << models.toStdString();
    for (const char* never : { "CR5", "CP6", "CU6" })
        EXPECT_FALSE(codes.contains(QLatin1String(never))) << never << " is listed: " << models.toStdString();
    for (const QString& code : codes) {
        const TRun taken = RunMetersim({ QStringLiteral("--profile"), QStringLiteral("QuorvaK:") + code });
        EXPECT_FALSE(taken.Err.contains(QLatin1String("unknown")))
            << code.toStdString() << ": " << taken.Err.toStdString();
    }
}

// A Modbus TCP read of holding registers from metersim.
QVector<std::uint16_t> ReadHolding(QTcpSocket& socket, int address, int count)
{
    static std::uint16_t transaction = 0;
    ++transaction;
    QByteArray request;
    for (int v : { transaction >> 8, transaction & 0xFF, 0, 0, 0, 6, 1, 3, address >> 8, address & 0xFF, count >> 8,
             count & 0xFF })
        request += static_cast<char>(v);
    socket.write(request);
    const int size = 9 + 2 * count;
    QByteArray reply;
    if (!QTest::qWaitFor(
            [&] {
                reply += socket.readAll();
                return reply.size() >= size;
            },
            10000))
        return {};
    QVector<std::uint16_t> words;
    for (int k = 0; k < count && 9 + 2 * k + 1 < reply.size(); ++k)
        words.append(static_cast<std::uint16_t>(
            static_cast<std::uint8_t>(reply[9 + 2 * k]) << 8 | static_cast<std::uint8_t>(reply[10 + 2 * k])));
    return words;
}

TEST(MetersimCommandLine, FixedServesTheLiveMeterOfOneInstant)
{
    QProcess process;
    process.start(
        QStringLiteral(LOGRIFT_METERSIM), { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--fixed") });
    ASSERT_TRUE(process.waitForStarted(20000));
    int port = 0;
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += process.readAllStandardOutput();
            const auto match
                = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(QString::fromUtf8(out));
            if (match.hasMatch())
                port = match.captured(1).toInt();
            return port > 0 || process.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_GT(port, 0) << process.readAllStandardError().toStdString();
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
    ASSERT_TRUE(socket.waitForConnected(10000));

    // The README's default meter, a Quorva K: 50 Hz and a phase voltage near 230 V (at its PT).
    const QVector<std::uint16_t> realTime = ReadHolding(socket, 0x4000, 4);
    ASSERT_EQ(realTime.size(), 4);
    const auto floatAt = [](const QVector<std::uint16_t>& w, int k) {
        return std::bit_cast<float>(static_cast<std::uint32_t>(w[2 * k]) << 16 | w[2 * k + 1]);
    };
    EXPECT_NEAR(floatAt(realTime, 0), 50.0f, 0.1f) << "frequency";
    const QVector<std::uint16_t> pt = ReadHolding(socket, 0x1005, 3);
    ASSERT_EQ(pt.size(), 3);
    const double ratio = static_cast<double>(static_cast<std::uint32_t>(pt[0]) << 16 | pt[1]) / pt[2];
    EXPECT_NEAR(floatAt(realTime, 1) * ratio, 230.0, 10.0) << "volts AN";
    // The phasors of a load, not all on one spot: V B and V C a third of a turn apart.
    const QVector<std::uint16_t> angles = ReadHolding(socket, 0x42A0, 5);
    ASSERT_EQ(angles.size(), 5);
    EXPECT_NEAR(angles[0], 1200, 30);
    EXPECT_NEAR(angles[1], 2400, 30);
    EXPECT_NE(angles[2], 0);
    // And it stays that instant.
    EXPECT_EQ(ReadHolding(socket, 0x4000, 4), realTime);
    process.terminate();
    process.waitForFinished(10000);
}

// A second metersim on a port the first one serves says what happened and what to do instead.
TEST(MetersimCommandLine, ASecondMetersimOnOnePortSaysWhatToDo)
{
    QProcess first;
    first.start(QStringLiteral(LOGRIFT_METERSIM), { QStringLiteral("--tcp"), QStringLiteral("0") });
    ASSERT_TRUE(first.waitForStarted(20000));
    int port = 0;
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += first.readAllStandardOutput();
            const auto match
                = QRegularExpression(QStringLiteral("127\\.0\\.0\\.1:(\\d+)")).match(QString::fromUtf8(out));
            if (match.hasMatch())
                port = match.captured(1).toInt();
            return port > 0 || first.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_GT(port, 0);
    QProcess second;
    second.start(QStringLiteral(LOGRIFT_METERSIM), { QStringLiteral("--tcp"), QString::number(port) });
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 1);
    const QString error = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(error.contains(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("stop it"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("--tcp %1").arg(port + 1))) << error.toStdString();
    first.terminate();
    first.waitForFinished(10000);
}

// The pseudo-terminal metersim --rtu offers is free for Logrift, although metersim keeps it open itself;
// the same port held by another program that takes no lock and no exclusive mode (a terminal program,
// here sleep) is refused, naming the program, and free again once it ends.
TEST(MetersimCommandLine, ItsRtuPortIsFreeUntilAnotherProgramHoldsIt)
{
    QProcess sim;
    sim.start(QStringLiteral(LOGRIFT_METERSIM), { QStringLiteral("--rtu") });
    ASSERT_TRUE(sim.waitForStarted(20000));
    QString path;
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            out += sim.readAllStandardOutput();
            const auto match = QRegularExpression(QStringLiteral("Modbus RTU on (\\S+)")).match(QString::fromUtf8(out));
            if (match.hasMatch())
                path = match.captured(1);
            return !path.isEmpty() || sim.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_FALSE(path.isEmpty()) << sim.readAllStandardError().toStdString();

    TSmSerialPort port;
    port.SetPortName(path);
    EXPECT_TRUE(port.StartComm()) << port.LastError.toStdString();
    port.StopComm();

    QProcess other;
    other.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("exec sleep 60 <>\"$0\""), path });
    ASSERT_TRUE(other.waitForStarted(10000));
    // Once sh has become sleep, the port is sleep's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(other.processId()));
            return comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "sleep";
        },
        10000));
    EXPECT_FALSE(port.StartComm());
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.LastError, QStringLiteral("%1: in use by sleep (pid %2)").arg(path).arg(other.processId()));

    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_TRUE(port.StartComm()) << port.LastError.toStdString();
    port.StopComm();
    sim.terminate();
    sim.waitForFinished(10000);
}

} // namespace
