#pragma once

#include "QuorvaKFields.h"
#include "glbReplyDispatch.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

// A Quorva K register reply as the decoders of every topic see it, apart from the table that names
// them all (glbQuorvaKDecode), so that a topic's decoders need not include that table.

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
