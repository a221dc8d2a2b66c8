#pragma once

#include "QuorvaKFields.h"
#include "glbReplyDispatch.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

// Decoding of Quorva K register replies into the family's fields, by one table of every block the
// family decodes (glbReplyDispatch).

// A reply value that the decoders cannot use (not a number, out of range, a count that does not
// fit). The device counts it as an error and goes on polling.
class EQuorvaKDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The meter's identification (block F000, 9 registers).
struct TQuorvaKIdentification {
    QString Text; // the 18 characters, high byte of each register first
    QString DeviceCode; // characters 1-4: shown as the model and compared for a model change
    QString ModelCode; // characters 1-2
    QChar VariantDigit; // character 4
    QString RawFirmware; // characters 9-12 as read
    QString Firmware; // the same after the letter rule of the "CR" and "CX" codes
    int DetectedModel = -1; // model index, -1 for a meter of another family
};

TQuorvaKIdentification DecodeQuorvaKIdentification(std::span<const std::uint16_t> words);
int DetectQuorvaKModel(const QString& modelCode, QChar variantDigit);
// "CR" and "CX" meters turn the first firmware digit into a letter: '1' -> 'A', '2' -> 'B'.
QString QuorvaKLetterFirmware(const QString& firmware);
// The message for an identification of another family, control characters removed from the code.
QString QuorvaKUnknownDeviceText(const QString& identificationText);
// The second port's and the Net Module 2 flags that follow from the firmware.
bool QuorvaKNetModule2UpdateAllowed(const QString& firmware, bool networkConnection);
bool QuorvaKSecondPortPresent(const QString& firmware);

// One register reply as the decoders see it.
struct TQuorvaKReply {
    TQuorvaKReply(std::uint16_t start, std::span<const std::uint16_t> words, TQuorvaKFields& fields,
        const QString& firmware, bool networkConnection)
        : StartRegister(start)
        , Words(words)
        , Fields(fields)
        , Firmware(firmware)
        , NetworkConnection(networkConnection)
    {
    }

    std::uint16_t StartRegister = 0;
    std::span<const std::uint16_t> Words;
    TQuorvaKFields& Fields;
    QString Firmware; // after the letter rule
    bool NetworkConnection = false;
    TReplyCycle Cycle; // the device's logging cycle, which the monitoring blocks fill

    // What the form applies to its base after the decoder ran.
    std::optional<QString> DevicePassword;
    std::optional<TQuorvaKIdentification> Identification;
    bool ColumnNamesChanged = false;
    bool CounterFlagsChanged = false; // the DI modes changed: which inputs log counters

    int Count() const { return static_cast<int>(Words.size()); }
    // Checked reads of the reply's words: a word beyond the reply, a float that is not a number
    // or a count beyond its limit throws EQuorvaKDecodeError, which the dispatcher catches.
    std::uint16_t Word(int k) const;
    std::uint32_t ULong(int k) const; // words k and k + 1, high word first
    std::int32_t Long(int k) const;
    float Float(int k) const; // IEEE single, high word first; may be NaN
    double FiniteFloat(int k) const; // the same where a number is needed
    int CheckedCount(int value, int limit) const; // 0..limit
};

using TQuorvaKReplyRow = TReplyRow<TQuorvaKReply>;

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
// The inputs in field, page-row and log-column order: their numbers ("111" .. "324", "311" ..
// "322") and their modules (positions in ModulePresent).
const std::array<const char*, 28>& QuorvaKPulseInputIds();
int QuorvaKPulseInputModule(int input);
const std::array<const char*, 4>& QuorvaKAnalogInputIds();
int QuorvaKAnalogInputModule(int input);

// What an acknowledged write makes the device do before the device window sees it.
enum class TQuorvaKWriteAck {
    None,
    AddressChanged, // move to the address the write carried, pause 2000 ms, refresh the caption
    HolidayPrepared, // pause 2000 ms
    WaveformCleared, // captures to be re-read, command queue emptied
    EventLogCleared, // events to be re-read, command queue emptied
};
TQuorvaKWriteAck QuorvaKWriteAckAction(std::uint16_t startRegister, int count);
