#pragma once

#include "glbSettingsField.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <span>

class IniFile;

// The network module that the Quorva K, Quorva-P and Ombrel 850 carry: the texts its registers
// hold and its IP block, decoded the same way for every family.

// Two characters per register, high byte first, up to the first zero byte.
QString RegisterText(std::span<const std::uint16_t> words);
// "%3d.%3d.%3d.%3d" of the four bytes of two registers, high byte first.
QString IpRegistersToText(std::uint16_t first, std::uint16_t second);
// "00-A1-B2-C3-00-04" from the three MAC registers.
QString MacRegistersText(std::span<const std::uint16_t> words);

// IP settings and ports, named after their device-settings-file keys. Address texts hold four
// parts of three characters each, blank-padded on the left ("192.168.  1.  2").
struct TNetModuleSettings {
    bool MNet_AutoIP = false;
    QString MNet_IPAddr;
    QString MNet_SubnetMask;
    QString MNet_Gateway;
    QString MNet_DNS1;
    QString MNet_DNS2;
    QString MNet_ModbusPort;
    QString MNet_WebPort;
};

// The IP block (13 registers): automatic flag, five addresses of two registers, Modbus and web port.
void DecodeNetModuleAddressing(TNetModuleSettings& n, std::span<const std::uint16_t> words);

// The domains of the module's texts under their settings-file keys (`prefix` + "DeviceDescription",
// ...), as every family's page shows them: description, sender and subject 15 registers, the
// addresses, server and user name 20, the passwords printable ASCII, the module's 6 registers and
// the SMTP one's 6 or, in the long mail form, 16.
QList<TKeyedDomain> NetModuleTextDomains(const QString& prefix, bool longSmtpPassword);

// Calls add(key, field) for every settings-file key of the block, in the file's order.
template <class Add> void ForEachNetModuleKey(TNetModuleSettings& n, Add&& add)
{
    add("MNet_AutoIP", &n.MNet_AutoIP);
    add("MNet_IPAddr", &n.MNet_IPAddr);
    add("MNet_SubnetMask", &n.MNet_SubnetMask);
    add("MNet_Gateway", &n.MNet_Gateway);
    add("MNet_DNS1", &n.MNet_DNS1);
    add("MNet_DNS2", &n.MNet_DNS2);
    add("MNet_ModbusPort", &n.MNet_ModbusPort);
    add("MNet_WebPort", &n.MNet_WebPort);
}

// A settings file loses the leading blanks of the address texts; the masked edits need them back.
void PadNetModuleAddresses(TNetModuleSettings& n);

// ---- Writing the IP block ----

// The five addresses by settings-file key (`prefix` "MNet_" or "MBACnet_" followed by "IPAddr",
// "SubnetMask", "Gateway", "DNS1", "DNS2"), each with the domain of one of its four parts (0-255)
// under the caption the page shows.
QList<TKeyedDomain> NetModuleAddressDomains(const QString& prefix = QStringLiteral("MNet_"));
// "MNet_ModbusPort" and "MNet_WebPort": a register each.
QList<TKeyedDomain> NetModulePortDomains();
// Minutes between the module's mails: 5~1440, or 0 for none.
TFieldDomain NetModuleMailIntervalDomain(const QString& caption = QStringLiteral("Mail Sending Interval"));

// The two registers of an address text, high byte first: each of its four parts (blanks around it
// ignored, as the masked edits leave them) taken through `part`; a text of other than four parts
// is refused naming the caption.
std::array<std::uint16_t, 2> TakeIpAddress(const TFieldDomain& part, const QString& text);
// The ten registers of the five address texts, in the order of NetModuleAddressDomains.
std::array<std::uint16_t, 10> TakeNetModuleAddresses(const std::array<const QString*, 5>& texts);

// The block's registers, every field taken through its domain; the addresses only when they are
// set by hand (with the automatic flag the meter is sent the flag alone).
struct TNetModuleWords {
    bool AutoIP = false;
    std::array<std::uint16_t, 10> Addresses {};
    std::uint16_t ModbusPort = 0;
    std::uint16_t WebPort = 0;
};
TNetModuleWords TakeNetModuleSettings(const TNetModuleSettings& n);
// The writes of the block at `base` (the flag alone, or the flag cleared and the five addresses;
// then the two ports) and its read-back.
QStringList NetModuleBlockRequests(std::uint16_t base, const TNetModuleWords& w);
// The IP write alone: the flag, or the flag cleared and the addresses.
QString NetModuleAddressRequest(std::uint16_t base, bool autoIP, const std::array<std::uint16_t, 10>& addresses);

// The address keys of `section` checked against their domains before a settings file is taken in:
// ESettingsFieldError names the key and the value. An empty value is left to the builder.
void CheckNetModuleAddressFile(
    const IniFile& ini, const QString& section, const QString& prefix = QStringLiteral("MNet_"));
