/*
 * Converts the network module's settings between meter registers and the texts of the settings,
 * and checks those texts before they are sent. Reading goes through DecodeNetModuleAddressing,
 * which expects the 13-register block that NetModuleBlockRequests reads back. Writing goes the
 * other way: TakeNetModuleSettings checks the texts against their domains and yields words, from
 * which NetModuleBlockRequests builds the requests. The domain lists are matched to fields by
 * position in places, so their order matters. CheckNetModuleAddressFile applies the same address
 * rules to a settings file.
 */
#include "glbNetModule.h"

#include "IniFile.h"
#include "glbMain.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>

QString RegisterText(std::span<const std::uint16_t> words)
{
    QByteArray bytes;
    for (std::uint16_t word : words) {
        for (int c : { word >> 8, word & 0xFF }) {
            // The first zero byte ends the text, in either half of a word: 0x4142, 0x4300 gives
            // "ABC". Without one, the whole span is text.
            if (c == 0)
                return QString::fromLatin1(bytes);
            bytes += static_cast<char>(c);
        }
    }
    return QString::fromLatin1(bytes);
}

QString IpRegistersToText(std::uint16_t first, std::uint16_t second)
{
    // Every part is padded with blanks to three characters, so the text is always 15 long: 0xC0A8,
    // 0x0105 gives "192.168.  1.  5".
    return QStringLiteral("%1.%2.%3.%4")
        .arg(first >> 8, 3)
        .arg(first & 0xFF, 3)
        .arg(second >> 8, 3)
        .arg(second & 0xFF, 3);
}

QString MacRegistersText(std::span<const std::uint16_t> words)
{
    QString digits;
    // The four-digit padding keeps the pairs below aligned: 0x001A, 0x2B3C gives "00-1A-2B-3C".
    for (std::uint16_t word : words)
        digits += QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    QStringList groups;
    for (qsizetype k = 0; k < digits.size(); k += 2)
        groups += digits.mid(k, 2);
    return groups.join(QLatin1Char('-'));
}

void DecodeNetModuleAddressing(TNetModuleSettings& n, std::span<const std::uint16_t> w)
{
    // The span needs at least 13 words, as indexing does not check. Word 0 is the automatic flag,
    // where only exactly 1 counts, words 1 to 10 hold five addresses of two words each, and 11 and
    // 12 the ports.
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
    // The prefix goes before every key, so one list serves differently prefixed settings.
    // longSmtpPassword changes only the last entry, from 6 to 16.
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

QList<TKeyedDomain> NetModuleAddressDomains(const QString& prefix)
{
    // TakeNetModuleAddresses picks these by index, so the order must match the texts it is given:
    // address, mask, gateway, then the two DNS servers. Each domain covers one part of an address,
    // 0 to 255, not the whole.
    static const std::pair<const char*, const char*> Addresses[5]
        = { { "IPAddr", "IP Address" }, { "SubnetMask", "Subnet Mask" }, { "Gateway", "Default Gateway" },
              { "DNS1", "Preferred DNS Server" }, { "DNS2", "Alternate DNS Server" } };
    QList<TKeyedDomain> d;
    for (const auto& [key, caption] : Addresses)
        d.append({ prefix + QLatin1String(key), FieldDomain::Whole(QString::fromLatin1(caption), 0, 255) });
    return d;
}

QList<TKeyedDomain> NetModulePortDomains()
{
    // TakeNetModuleSettings takes the Modbus port from index 0 and the web port from index 1; keep
    // this order.
    return { { QStringLiteral("MNet_ModbusPort"), FieldDomain::Whole(QStringLiteral("Modbus Port")) },
        { QStringLiteral("MNet_WebPort"), FieldDomain::Whole(QStringLiteral("Web Port (HTTP)")) } };
}

TFieldDomain NetModuleMailIntervalDomain(const QString& caption)
{
    // The permitted values are 0 and 5 to 1440. The gap at 1 to 4 is why they are listed one by
    // one instead of given as a range.
    QList<std::int64_t> minutes { 0 };
    for (std::int64_t m = 5; m <= 1440; ++m)
        minutes.append(m);
    return FieldDomain::OneOf(caption, minutes);
}

std::array<std::uint16_t, 2> TakeIpAddress(const TFieldDomain& part, const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    // A part left blank in the masked edit makes no address at all.
    const bool blank = std::any_of(parts.begin(), parts.end(), [](const QString& p) { return p.trimmed().isEmpty(); });
    // split keeps empty parts, so "1..2.3" has four parts and only the blank test catches it,
    // while "10.0.1" fails on the count. The message quotes the whole address, since no single
    // part is to blame.
    if (parts.size() != 4 || blank) {
        SettingsField::TDomainProbe::Record(part);
        throw ESettingsFieldError(
            part.Caption, QStringLiteral("%1: '%2' is not a valid IP address").arg(part.Caption, text));
    }
    std::array<std::uint16_t, 4> bytes {};
    for (std::size_t k = 0; k < 4; ++k)
        bytes[k] = SettingsField::WordOf(SettingsField::Take(part, parts[static_cast<qsizetype>(k)]));
    return { static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]),
        static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]) };
}

std::array<std::uint16_t, 10> TakeNetModuleAddresses(const std::array<const QString*, 5>& texts)
{
    const QList<TKeyedDomain> domains = NetModuleAddressDomains();
    std::array<std::uint16_t, 10> words {};
    for (std::size_t k = 0; k < texts.size(); ++k) {
        const auto [first, second] = TakeIpAddress(domains[static_cast<qsizetype>(k)].Domain, *texts[k]);
        // Address k fills words 2k and 2k + 1, the same order that DecodeNetModuleAddressing reads
        // from register 1 on.
        words[2 * k] = first;
        words[2 * k + 1] = second;
    }
    return words;
}

TNetModuleWords TakeNetModuleSettings(const TNetModuleSettings& n)
{
    TNetModuleWords w;
    w.AutoIP = n.MNet_AutoIP;
    // With automatic IP the address texts are not looked at, so unfinished ones do not block the
    // write. The ports are checked in both cases.
    if (!n.MNet_AutoIP)
        w.Addresses = TakeNetModuleAddresses(
            { &n.MNet_IPAddr, &n.MNet_SubnetMask, &n.MNet_Gateway, &n.MNet_DNS1, &n.MNet_DNS2 });
    const QList<TKeyedDomain> ports = NetModulePortDomains();
    w.ModbusPort = SettingsField::WordOf(SettingsField::Take(ports[0].Domain, n.MNet_ModbusPort));
    w.WebPort = SettingsField::WordOf(SettingsField::Take(ports[1].Domain, n.MNet_WebPort));
    return w;
}

QString NetModuleAddressRequest(std::uint16_t base, bool autoIP, const std::array<std::uint16_t, 10>& addresses)
{
    // Only the flag register is written here, so the addresses passed in are ignored and their
    // registers are not touched.
    if (autoIP)
        return RegisterWriteRequest(base, { 1 });
    // The braces make a list holding one 0, the flag for manual addresses; parentheses would make
    // an empty list and shift every address down a register. With the ten address words the
    // request covers 11 registers.
    QList<std::uint16_t> words { 0 };
    for (std::uint16_t w : addresses)
        words.append(w);
    return RegisterWriteRequest(base, words);
}

QStringList NetModuleBlockRequests(std::uint16_t base, const TNetModuleWords& w)
{
    // The ports start at base + 0x0B, after the flag and ten address words. They have their own
    // request because the address request may be only one register long. The read of 0x0D
    // registers comes last, so it returns the block after both writes.
    return { NetModuleAddressRequest(base, w.AutoIP, w.Addresses),
        RegisterWriteRequest(static_cast<std::uint16_t>(base + 0x0B), { w.ModbusPort, w.WebPort }),
        RegisterReadRequest(base, 0x0D) };
}

void CheckNetModuleAddressFile(const IniFile& ini, const QString& section, const QString& prefix)
{
    // With automatic IP settings the addresses are never sent.
    if (ini.ReadBool(section, prefix + QStringLiteral("AutoIP"), false))
        return;
    for (const TKeyedDomain& d : NetModuleAddressDomains(prefix)) {
        // A missing key reads as empty and is skipped below. A partly typed address such as
        // "192.168. . " contains digits, so it goes on to the check.
        const QString value = ini.ReadString(section, d.Key, QString());
        // An address never typed (the masked edit's blanks and dots) is the builder's to refuse.
        if (value.trimmed().isEmpty() || !std::any_of(value.begin(), value.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        // The whole address fits its two registers; its parts are what is checked.
        SettingsField::CheckFileValue(
            FieldDomain::Whole(d.Domain.Caption, 0, FieldDomain::Long), d.Key, value, [&d, &value] {
                const auto words = TakeIpAddress(d.Domain, value);
                return static_cast<std::int64_t>(words[0]) << 16 | words[1];
            });
    }
}
