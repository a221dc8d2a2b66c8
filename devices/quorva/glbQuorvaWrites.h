#pragma once

#include "DeviceExchange.h"
#include "QuorvaFields.h"
#include "glbQuorvaFormat.h"

#include <QString>
#include <QStringList>
#include <cstdint>

class IniFile;

// The classic meter's settings going out: the write builders (writes and their read-backs as hex
// texts) and the device-settings file section "Quorva". Every field is converted and checked before
// anything is built, so a refused field leaves nothing half queued.
namespace Quorva {

struct TWriteBuild {
    QStringList Requests; // empty when refused
    QString Error; // the user's message when refused
    bool InvalidAddress = false; // refused for the address alone
    int Address = 0;
};

// The General block 0x0100 (19 words) and its read-back; on the Quorva-S (model 1) also the demand
// window 0x0113 and its read-back. `password` is the text whose value is sent as the password word.
TWriteBuild BuildGeneralWrites(const TQuorvaGeneralSettings& g, const QString& password, int modelIndex);
// The ratios the meter holds once `g` is written (PT1 and PT2 as the General write converts them,
// CT1 over the meter's current input rating); NaN where one cannot be computed, a text that is no
// number included.
TRatios SentRatios(const TQuorvaGeneralSettings& g, double ctRating);
// The alarm block in two frames (0x0330-0x033F, 0x0340-0x034E) and its read-back.
TWriteBuild BuildAlarmWrites(const TQuorvaAlarmSettings& a, const TRatios& ratios);
// The registers these writes fill where a field holds less than the whole word (reserved bits, the
// meter's own).
const QList<TDeviceExchange::TRegisterBits>& SettingsFieldBits();

// Relay 1 or 2 switched on or off.
QString RelayWrite(int relay, bool on);
// An energy register pair (0x0156 + tag) preset to `tenths`, which EnergyTenthsFit has passed.
QString EnergyPresetWrite(int tag, std::uint32_t tenths);
// Every energy register pair (16 registers from 0x0156) set to zero.
QString EnergyResetWrite();
// The max and min values cleared (0x0A to 0x0114).
QString MaxMinResetWrite();
// The password write (register 0x0100 alone: the device keeps its address) and the General read-back.
QStringList PasswordRequests(std::uint16_t password);

inline constexpr const char* SettingsSection = "Quorva";
void WriteSettingsSection(IniFile& ini, const TQuorvaGeneralSettings& g, const TQuorvaAlarmSettings& a);
// Reads every key but "Address"; false (nothing changed) when the file has no "Quorva" section.
// Throws ESettingsFieldError (nothing changed) for a value outside its field's domain.
bool ReadSettingsSection(const IniFile& ini, TQuorvaGeneralSettings& g, TQuorvaAlarmSettings& a);

} // namespace Quorva
