#pragma once

#include "Ombrel850Fields.h"
#include "glbReplyDispatch.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

// An Ombrel 850 register reply as the decoders of every topic see it, apart from the table that names
// them all (glbOmbrel850Decode), so that a topic's decoders need not include that table.

// The meter's identification (block F000, 27 registers, of which 0-8 are read).
struct TOmbrel850Identification {
    QString Text; // 18 characters, high byte of each register first
    QString Firmware; // characters 9-12
    int DetectedModel = -1; // model index, -1 for a meter the family does not know
    bool Variant = false; // an "HC"/'1' meter of the firmware that runs as model index 1
};

// One register reply as the table's decoders see it.
struct TOmbrel850Reply {
    TOmbrel850Fields& Fields;
    std::span<const std::uint16_t> Words;
    int ModelIndex = 0;
    bool NetworkConnection = false; // the password read stays out of the Password field
    TReplyCycle Cycle {};

    // What the form applies after the decoder ran.
    std::optional<TOmbrel850Identification> Identification {};
    std::optional<QString> DevicePassword {};
    std::optional<QStringList> UserList {}; // from block 083F
};

using TOmbrel850ReplyRow = TReplyRow<TOmbrel850Reply>;
