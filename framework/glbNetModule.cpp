#include "glbNetModule.h"

#include <QByteArray>
#include <QStringList>

QString RegisterText(std::span<const std::uint16_t> words)
{
    QByteArray bytes;
    for (std::uint16_t word : words) {
        for (int c : { word >> 8, word & 0xFF }) {
            if (c == 0)
                return QString::fromLatin1(bytes);
            bytes += static_cast<char>(c);
        }
    }
    return QString::fromLatin1(bytes);
}

QString IpRegistersToText(std::uint16_t first, std::uint16_t second)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(first >> 8, 3)
        .arg(first & 0xFF, 3)
        .arg(second >> 8, 3)
        .arg(second & 0xFF, 3);
}

QString MacRegistersText(std::span<const std::uint16_t> words)
{
    QString digits;
    for (std::uint16_t word : words)
        digits += QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    QStringList groups;
    for (qsizetype k = 0; k < digits.size(); k += 2)
        groups += digits.mid(k, 2);
    return groups.join(QLatin1Char('-'));
}

void DecodeNetModuleAddressing(TNetModuleSettings& n, std::span<const std::uint16_t> w)
{
    n.MNet_AutoIP = w[0] == 1;
    n.MNet_IPAddr = IpRegistersToText(w[1], w[2]);
    n.MNet_SubnetMask = IpRegistersToText(w[3], w[4]);
    n.MNet_Gateway = IpRegistersToText(w[5], w[6]);
    n.MNet_DNS1 = IpRegistersToText(w[7], w[8]);
    n.MNet_DNS2 = IpRegistersToText(w[9], w[10]);
    n.MNet_ModbusPort = QString::number(w[11]);
    n.MNet_WebPort = QString::number(w[12]);
}

void PadNetModuleAddresses(TNetModuleSettings& n)
{
    for (QString* text : { &n.MNet_IPAddr, &n.MNet_SubnetMask, &n.MNet_Gateway, &n.MNet_DNS1, &n.MNet_DNS2 })
        *text = text->rightJustified(15, QLatin1Char(' '));
}

QList<TKeyedDomain> NetModuleTextDomains(const QString& prefix, bool longSmtpPassword)
{
    using FieldDomain::AsciiText;
    using FieldDomain::Text;
    const auto key = [&prefix](const char* name) { return prefix + QLatin1String(name); };
    return { { key("DeviceDescription"), Text(QStringLiteral("Device Description"), 15) },
        { key("Password"), AsciiText(QStringLiteral("Password"), 6) },
        { key("MailFrom"), Text(QStringLiteral("Mail From"), 15) },
        { key("MailTo1"), Text(QStringLiteral("Mail To #1"), 20) },
        { key("MailTo2"), Text(QStringLiteral("Mail To #2"), 20) },
        { key("MailTo3"), Text(QStringLiteral("Mail To #3"), 20) },
        { key("MailSubject"), Text(QStringLiteral("Mail Subject"), 15) },
        { key("MailServer"), Text(QStringLiteral("Mail Server"), 20) },
        { key("SMTPUserName"), Text(QStringLiteral("SMTP User Name"), 20) },
        { key("SMTPUserPassword"), AsciiText(QStringLiteral("SMTP User Password"), longSmtpPassword ? 16 : 6) } };
}
