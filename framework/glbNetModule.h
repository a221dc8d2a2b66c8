#pragma once

#include "glbSettingsField.h"

#include <QString>
#include <cstdint>
#include <span>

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
