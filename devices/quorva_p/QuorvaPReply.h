#pragma once

#include "QuorvaPFields.h"
#include "glbQuorvaPFormat.h"
#include "glbReplyDispatch.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

// A Quorva-P register reply as the decoders of every topic see it, apart from the table that names
// them all (glbQuorvaPDecode), so that a topic's decoders need not include that table.

// The meter's identification (block F000, 9 registers).
struct TQuorvaPIdentification {
    QString Text; // the 18 characters, high byte of each register first
    QString Firmware; // characters 9-12
    int DetectedModel = -1; // model index, -1 for a meter of another family
};

// One register reply as the table's decoders see it.
struct TQuorvaPReply {
    TQuorvaPFields& Fields;
    std::span<const std::uint16_t> Words;
    QString Firmware;
    int ModelIndex = 0;
    bool NetworkConnection = false; // the password read stays out of the Password field
    TReplyCycle Cycle {};

    // What the form applies after the decoder ran.
    std::optional<TQuorvaPIdentification> Identification {};
    std::optional<QString> DevicePassword {};

    TQuorvaPFormatInputs FormatInputs() const
    {
        return { Fields.PtRatio, Fields.CtRatio, Fields.NeutralCtRatio, Firmware };
    }
};

using TQuorvaPReplyRow = TReplyRow<TQuorvaPReply>;

// A table decoder made of a function of the reply, or of its fields alone, and its words.
template <auto Decode> void QuorvaPDecoder(TQuorvaPReply& reply)
{
    if constexpr (std::is_invocable_v<decltype(Decode), TQuorvaPFields&, std::span<const std::uint16_t>>)
        Decode(reply.Fields, reply.Words);
    else
        Decode(reply, reply.Words);
}
