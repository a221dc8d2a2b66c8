/*
 * Plays a connection's part in one request and reply between a device form and the simulated
 * meter, and expands the short read notation that tests compare requests with. ExchangeWithSim
 * frames the request the form hands out, has the simulator serve it and sorts the answer by
 * function code into the form's reply slots. Each way out calls ReplyFinished first, so the form's
 * turn is closed whether the reply arrived, was lost or came from another address. SentTo builds
 * full comma-separated requests from the notation, and Queued does so for address 1.
 */
#include "FamilyFormFixture.h"

#include "SmModbusRequest.h"

#include <algorithm>

QString ExchangeWithSim(TModbusDevice& form, MeterSim& sim, const FamilyFormOptions& options)
{
    QString request;
    if (!form.NextPriorityCommand(request))
        form.NextBackgroundCommand(request);
    if (request.isEmpty()) {
        form.ReplyFinished();
        return request;
    }
    QByteArray bytes;
    // The connection frames a request as its serial master does: the vendor writes from 0x80
    // by the old rules, every other one (0x6A included) by the newer ones.
    const bool oldRules = request.section(QLatin1Char(','), 1, 1).toInt(nullptr, 16) >= 0x80;
    EXPECT_TRUE(HexTextToBytes(request, oldRules ? pvOldFormat : pvGB19582_2008, bytes)) << request.toStdString();
    QVector<SimFault> faults;
    const std::optional<QByteArray> answer = sim.Serve(bytes, false, 0, &faults);
    // A broadcast awaits no reply: the exchange ends without one and without an error.
    if (!bytes.isEmpty() && bytes.at(0) == 0) {
        form.ReplyFinished();
        return request;
    }
    const bool dropped = std::any_of(faults.begin(), faults.end(), [&options](const SimFault& f) {
        return f.Kind == SimFault::NoReply || (options.CloseSocketDrops && f.Kind == SimFault::CloseSocket);
    });
    // An answer under three bytes has no room for address, function and one data byte, so it
    // counts as a missing one.
    if (!answer || answer->size() < 3 || dropped) {
        form.CountResponseError(true);
        form.ReplyFinished();
        return request;
    }
    const QByteArray& r = *answer;
    const auto byte = [&r](int k) { return static_cast<std::uint8_t>(r.at(k)); };
    const int unit = byte(0);
    const int function = byte(1);
    // The connection drops replies from other addresses; some families also take 254 on reads.
    if (unit != form.SlaveAddress() && !(options.Answers254 && unit == 254 && function == 0x03)) {
        form.ReplyFinished();
        return request;
    }
    // Read replies do not repeat their start register, so it is taken from the request: bytes 08
    // 00 give 0x0800.
    const auto first = static_cast<std::uint16_t>(
        static_cast<std::uint8_t>(bytes.at(2)) << 8 | static_cast<std::uint8_t>(bytes.at(3)));
    if (function & 0x80) {
        form.DeliverException(static_cast<std::uint8_t>(function & 0x7F), byte(2));
    } else if (function == 0x01 || function == 0x02) {
        // A bit reply states only its byte count, so the number of bits comes from the request.
        // Bits run from the lowest up: k = 10 is bit 2 of reply byte 4.
        const int count
            = static_cast<int>(static_cast<std::uint8_t>(bytes.at(4)) << 8 | static_cast<std::uint8_t>(bytes.at(5)));
        QList<bool> bits;
        for (int k = 0; k < count; ++k)
            bits += (byte(3 + k / 8) >> (k % 8) & 1) != 0;
        if (function == 0x01)
            form.DeliverCoilStatus(first, bits);
        else
            form.DeliverInputStatus(first, bits);
    } else if (function == 0x03) {
        QList<std::uint16_t> words;
        for (int k = 0; k < byte(2) / 2; ++k)
            words += static_cast<std::uint16_t>(byte(3 + 2 * k) << 8 | byte(4 + 2 * k));
        form.DeliverRegisters(first, words);
    } else if (function == 0x10 && r.size() >= 6) {
        form.DeliverWriteAck(
            static_cast<std::uint16_t>(byte(2) << 8 | byte(3)), static_cast<std::uint16_t>(byte(4) << 8 | byte(5)));
    } else {
        form.DeliverOtherReply(static_cast<std::uint8_t>(function));
    }
    form.ReplyFinished();
    return request;
}

QStringList Queued(const QString& notation)
{
    return SentTo(1, notation);
}

QStringList SentTo(int address, const QString& notation)
{
    QStringList out;
    for (const QString& token : notation.split(' ', Qt::SkipEmptyParts)) {
        if (token.contains(',')) {
            out += token;
            continue;
        }
        const QString start = token.section('/', 0, 0).toUpper();
        const QString count = token.section('/', 1, 1).toUpper();
        // The count fills only the low byte, so it is at most two digits. Address 11 is formatted
        // as "0b", and the final toUpper makes it "0B".
        out += QStringLiteral("%1,03,%2,%3,00,%4")
                   .arg(address, 2, 16, QLatin1Char('0'))
                   .arg(start.left(2), start.mid(2), count)
                   .toUpper();
    }
    return out;
}
