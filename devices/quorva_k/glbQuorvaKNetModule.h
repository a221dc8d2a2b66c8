#pragma once

#include "QuorvaKNetModuleFields.h"
#include "glbNetModule.h"
#include "glbSettingsField.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <utility>

struct TQuorvaKReply;

// The network modules of the Quorva K (QEM-Net and QEM-BACnet): decoding of their blocks, the IP
// texts and the three settings writes, callable without a window. Each write converts every field
// first (EQuorvaKFieldError names the field that cannot be written) and then lays out the whole
// request list; the restart question is the form's.

// The SMTP password takes 32 characters (73 registers from 0261) from "3.15" below "3.20" and
// from "3.31"; else 12 (63 registers).
bool QuorvaKLongMailForm(const QString& firmware);

void DecodeQuorvaKNetModule(TQuorvaKReply& reply); // 0102 / 13
void DecodeQuorvaKNetModuleDescription(TQuorvaKReply& reply); // 0200 / 15
void DecodeQuorvaKNetModuleLanguage(TQuorvaKReply& reply); // 020F / 7
void DecodeQuorvaKNetModuleMailTo(TQuorvaKReply& reply); // 0216 / 75
void DecodeQuorvaKNetModuleMail(TQuorvaKReply& reply); // 0261 / 63 or 73
void DecodeQuorvaKBACnetModule(TQuorvaKReply& reply); // 0400 / 20

// The domains of the three module pages' fields, by settings-file key. The SMTP password takes
// 32 characters in the long mail form, else 12: a settings file is checked against the longer one,
// a write against the meter's own. The QEM-Net IP settings are the shared block at 0102
// (TakeNetModuleSettings, NetModuleBlockRequests).
QList<TKeyedDomain> QuorvaKNetModuleDomains(bool longMailForm = true);
inline constexpr std::uint16_t QuorvaKNetModuleBase = 0x0102;

// QEM-Net mail blocks: below "2.10" written with function B0, from "2.10" with 16; the long form
// by firmware.
// The texts are their registers' words, two characters a register.
struct TQuorvaKNetModule2Words {
    QList<std::uint16_t> DeviceDescription;
    std::uint16_t Language = 0;
    QList<std::uint16_t> Password;
    QList<std::uint16_t> MailTo; // Mail From and Mail To #1-#3
    QList<std::uint16_t> MailSubjectServerUser; // Mail Subject, Mail Server, SMTP User Name
    QList<std::uint16_t> SMTPUserPassword; // 6 registers, or 16 in the long mail form
    std::uint16_t MailInterval = 0;
    std::uint16_t MailContents = 0;
};
TQuorvaKNetModule2Words ConvertQuorvaKNetModule2Settings(const TQuorvaKNetModule2Settings& s, const QString& firmware);
QStringList QuorvaKNetModule2Requests(const TQuorvaKNetModule2Words& w, const QString& firmware);

// QEM-BACnet: IP settings, port, node address, baud code, max info frames, read-back.
struct TQuorvaKBACnetModuleWords {
    bool AutoIP = false;
    std::array<std::uint16_t, 10> Addresses {};
    std::uint16_t BACnetPort = 0;
    std::uint16_t NodeAddr = 0;
    std::uint16_t BaudCode = 0;
    std::uint16_t MaxInfoFrames = 0;
};
inline const QStringList QuorvaKBACnetBaudRates
    = { QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("76800") };
TQuorvaKBACnetModuleWords ConvertQuorvaKBACnetModuleSettings(const TQuorvaKBACnetModuleSettings& s);
QStringList QuorvaKBACnetModuleRequests(const TQuorvaKBACnetModuleWords& w);

// Restarts and restores.
inline constexpr const char* QuorvaKNetModuleRestart = "01,10,10,1A,00,01,02,00,01";
inline constexpr const char* QuorvaKNetModuleRestore = "01,10,10,1A,00,01,02,00,02";
inline constexpr const char* QuorvaKNetModuleRead = "01,03,01,02,00,0D";
inline constexpr const char* QuorvaKBACnetModuleRestart = "01,10,04,0F,00,01,02,00,01";
inline constexpr const char* QuorvaKBACnetModuleRestore = "01,10,04,0F,00,01,02,00,02";
inline constexpr const char* QuorvaKBACnetModuleRead = "01,03,04,00,00,14";
