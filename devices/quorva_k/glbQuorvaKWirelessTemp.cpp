/*
 * Carries wireless temperature sensors between text and registers. A typed MAC is parsed to eight
 * bytes, which together with a command number make up the write at 9400; the read queued behind it
 * covers seven words from the same address. In the other direction, record words and status words
 * become display text. The functions share no state.
 */
#include "glbQuorvaKWirelessTemp.h"

#include "glbMain.h"

#include <QStringList>

std::optional<std::array<std::uint8_t, 8>> ParseSensorMac(const QString& text)
{
    const QString line = text.trimmed();
    // Eight pairs and seven single separators.
    if (line.size() != 8 * 2 + 7)
        return std::nullopt;
    std::array<std::uint8_t, 8> mac {};
    for (int b = 0; b < 8; ++b) {
        // Separators sit at indexes 2, 5, 8 and so on, and may differ from one another within a
        // line.
        if (b > 0 && QStringLiteral(":-. ").indexOf(line.at(3 * b - 1)) < 0)
            return std::nullopt;
        bool ok = false;
        const uint value = line.mid(3 * b, 2).toUInt(&ok, 16);
        // toUInt also takes a sign or a leading space, so "+5" would pass as a byte without this
        // test of both characters.
        if (!ok || !line.at(3 * b).isLetterOrNumber() || !line.at(3 * b + 1).isLetterOrNumber())
            return std::nullopt;
        mac[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(value);
    }
    return mac;
}

QString SensorMacText(const std::array<std::uint8_t, 8>& mac)
{
    QStringList bytes;
    for (std::uint8_t b : mac)
        bytes += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return bytes.join(QLatin1Char('-'));
}

QString SensorMacText(const std::uint16_t* words)
{
    std::array<std::uint8_t, 8> mac {};
    for (int k = 0; k < 4; ++k) {
        mac[static_cast<std::size_t>(2 * k)] = static_cast<std::uint8_t>(words[k] >> 8);
        mac[static_cast<std::size_t>(2 * k + 1)] = static_cast<std::uint8_t>(words[k] & 0xFF);
    }
    return SensorMacText(mac);
}

QList<QString> QuorvaKSensorCommandRequests(const std::array<std::uint8_t, 8>& mac, int command)
{
    // Five registers, ten bytes: four words of MAC and one of command.
    QString write = QStringLiteral("01,10,94,00,00,05,0A");
    for (std::uint8_t b : mac)
        write += QStringLiteral(",%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    write += WordHexFields(static_cast<std::uint16_t>(command));
    return { write, QStringLiteral("01,03,94,00,00,07") };
}

QString SensorOperatingStatusText(std::uint16_t word)
{
    switch (word) {
    case 1:
        return QStringLiteral("Accepted");
    case 2:
        return QStringLiteral("Rejected");
    default:
        return QStringLiteral("Processing");
    }
}

QString SensorNetworkingStatusText(std::uint16_t word)
{
    switch (word) {
    case 1:
        return QStringLiteral("Not Connected");
    case 2:
        return QStringLiteral("Connected");
    case 3:
        return QStringLiteral("Connecting/Disconnecting");
    case 4:
        return QStringLiteral("Failed");
    default:
        return QStringLiteral("Unknown");
    }
}

std::array<QString, 7> SensorRowTexts(const std::uint16_t* r)
{
    // The words are joined unsigned and then read as signed, so FFFF 3CB0 is -50000 and shows as
    // -5.0.
    const auto temperature = static_cast<std::int32_t>(static_cast<std::uint32_t>(r[5]) << 16 | r[6]);
    // A battery word other than 1 reads "Low".
    return { SensorMacText(r + 1),
        QString::asprintf("%.1f", temperature / 10000.0) + QStringLiteral(" ") + DegreeCelsiusSign(),
        r[7] == 1 ? QStringLiteral("Good") : QStringLiteral("Low"), QString::number(r[8]),
        PackedDateTimeText(r[9], r[10], r[11]), QString::number(r[12]), QString::number(r[13]) };
}
