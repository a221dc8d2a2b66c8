#pragma once

#include "glbNetModule.h"

#include <QString>
#include <array>

// The settings of the Quorva K's network modules, named after their device-settings-file keys.
// Address texts hold four decimal parts of three characters each, blank-padded on the left
// ("192.168.  1.  2").

// QEM-Net: IP settings and ports ("MNet_..."), the block every family's network module shares.
using TQuorvaKNetModuleSettings = TNetModuleSettings;

// The mail contents in the order of the page's check boxes, and their bits in register 029F.
inline constexpr int QuorvaKMailContentCount = 11;
inline constexpr int QuorvaKMailContentBits[QuorvaKMailContentCount] = { 15, 14, 13, 12, 11, 10, 9, 8, 2, 1, 0 };

// QEM-Net: description, password and e-mail reports ("MNet2_...").
struct TQuorvaKNetModule2Settings {
    QString DeviceDescription;
    int Language = 0; // 0 English, 1 Chinese (Simplified)
    QString Password;
    QString MailFrom;
    QString MailTo1;
    QString MailTo2;
    QString MailTo3;
    QString MailSubject;
    QString MailInterval;
    QString MailServer;
    QString SMTPUserName;
    QString SMTPUserPassword;
    // "MNet2_Mail_RealTimeMetering" .. "MNet2_Mail_TOUBillEvent".
    std::array<bool, QuorvaKMailContentCount> MailContents {};
};

// QEM-BACnet ("MBACnet_..."); the MAC address is shown only.
struct TQuorvaKBACnetModuleSettings {
    bool AutoIP = false;
    QString IPAddr;
    QString SubnetMask;
    QString Gateway;
    QString DNS1;
    QString DNS2;
    QString BACnetPort;
    QString NodeAddr;
    QString Baudrate; // "9600", "19200", "38400", "76800"
    QString MaxInfoFrames;
    QString BacnetMacAddressText;
};
