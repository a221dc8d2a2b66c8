#pragma once

#include "QuorvaKReply.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

// Decoding of Quorva K register replies into the family's fields, by one table of every block the
// family decodes (glbReplyDispatch).

TQuorvaKIdentification DecodeQuorvaKIdentification(std::span<const std::uint16_t> words);
int DetectQuorvaKModel(const QString& modelCode, QChar variantDigit);
// "CR" and "CX" meters turn the first firmware digit into a letter: '1' -> 'A', '2' -> 'B'.
QString QuorvaKLetterFirmware(const QString& firmware);
// The message for an identification of another family, control characters removed from the code.
QString QuorvaKUnknownDeviceText(const QString& identificationText);
// The second port's and the Net Module 2 flags that follow from the firmware.
bool QuorvaKNetModule2UpdateAllowed(const QString& firmware, bool networkConnection);
bool QuorvaKSecondPortPresent(const QString& firmware);

// Every register block the family decodes.
std::span<const TQuorvaKReplyRow> QuorvaKReplyTable();

// The reply through the family's table (or another, in tests).
inline TReplyDispatchResult DispatchQuorvaKReply(
    TQuorvaKReply& reply, std::span<const TQuorvaKReplyRow> table = QuorvaKReplyTable())
{
    return DispatchReply(table, reply, reply.StartRegister, reply.Count());
}

// Decoders of this group, also callable alone.
void DecodeQuorvaKGeneralBlock(TQuorvaKReply& reply); // 1000/1D
void DecodeQuorvaKPort1Protocol(TQuorvaKReply& reply); // 0FFD/03
void DecodeQuorvaKPort1Parity(TQuorvaKReply& reply); // 0FFF/01
void DecodeQuorvaKReadingFlag(TQuorvaKReply& reply); // 101D/01 and /03
void DecodeQuorvaKDemandSubCycle(TQuorvaKReply& reply); // 1020/01
void DecodeQuorvaKNeutralCt(TQuorvaKReply& reply); // 1022/0B
void DecodeQuorvaKLoad(TQuorvaKReply& reply); // 102C/02
void DecodeQuorvaKModulePresence(TQuorvaKReply& reply); // 102E/0A
void DecodeQuorvaKAlarmBlock(TQuorvaKReply& reply); // 1046/58
void DecodeQuorvaKPort2(TQuorvaKReply& reply); // 102F/01 and /04
void DecodeQuorvaKPort2Parity(TQuorvaKReply& reply); // 1030/01
void DecodeQuorvaKPort2Protocol(TQuorvaKReply& reply); // 1038/01
void DecodeQuorvaKBidiEnergy(TQuorvaKReply& reply); // 1680/06
void DecodeQuorvaKWaveformSettings(TQuorvaKReply& reply); // 8001/0D
void DecodeQuorvaKWirelessTempSettings(TQuorvaKReply& reply); // 9200/03
void DecodeQuorvaKIdentificationBlock(TQuorvaKReply& reply); // F000/09
void DecodeQuorvaKMacAddress(TQuorvaKReply& reply); // F060/03
void DecodeQuorvaKHardwareVariant(TQuorvaKReply& reply); // F112/01
void DecodeQuorvaKCurrentInputKind(TQuorvaKReply& reply); // F1F0/02

// Log column names of the pulse and analog inputs: the configured name while the input counts
// pulses (pulse inputs only) and its module is present, else empty.
std::array<QString, 28> QuorvaKPulseColumnNames(const TQuorvaKFields& fields);
std::array<QString, 4> QuorvaKAnalogColumnNames(const TQuorvaKFields& fields);

// What an acknowledged write makes the device do before the device window sees it.
enum class TQuorvaKWriteAck {
    None,
    AddressChanged, // move to the address the write carried, pause 2000 ms, refresh the caption
    HolidayPrepared, // pause 2000 ms
    WaveformCleared, // captures to be re-read, command queue emptied
    EventLogCleared, // events to be re-read, command queue emptied
};
TQuorvaKWriteAck QuorvaKWriteAckAction(std::uint16_t startRegister, int count);
