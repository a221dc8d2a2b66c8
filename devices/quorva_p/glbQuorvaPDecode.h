#pragma once

#include "QuorvaPFields.h"
#include "glbQuorvaPFormat.h"
#include "glbReplyDispatch.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>

// Decoding of Quorva-P register replies into the family's fields, by one table of every block
// (glbReplyDispatch).

// The meter's identification (block F000, 9 registers).
struct TQuorvaPIdentification {
    QString Text; // the 18 characters, high byte of each register first
    QString Firmware; // characters 9-12
    int DetectedModel = -1; // model index, -1 for a meter of another family
};

TQuorvaPIdentification DecodeQuorvaPIdentification(std::span<const std::uint16_t> words);
// By characters 1-2 (and 4 for the "FP" and "FU" codes) of the identification text.
int DetectQuorvaPModel(const QString& identificationText);
// The message for an identification of another family, control characters removed from the code.
QString QuorvaPUnknownDeviceText(const QString& identificationText);

// A current input of the millivolt and milliampere kinds counts its CT secondary as 1 A (from "2.01").
bool QuorvaPOneAmpereSecondary(const QString& firmware, int currentInputType);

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

// Every block of both register maps by start register and exact word count. Where one start
// register has several forms, the form that applies (by firmware and model) is chosen first.
std::span<const TQuorvaPReplyRow> QuorvaPReplyTable();
