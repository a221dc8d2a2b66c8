#pragma once

#include "Ombrel850Fields.h"
#include "glbReplyDispatch.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

// Decoding of Ombrel 850 register replies into the family's fields, by one table of every block
// (glbReplyDispatch). A reply of another count changes nothing.

// The meter's identification (block F000, 27 registers, of which 0-8 are read).
struct TOmbrel850Identification {
    QString Text; // 18 characters, high byte of each register first
    QString Firmware; // characters 9-12
    int DetectedModel = -1; // model index, -1 for a meter the family does not know
    bool Variant = false; // an "HC"/'1' meter of the firmware that runs as model index 1
};

TOmbrel850Identification DecodeOmbrel850Identification(std::span<const std::uint16_t> words);
// By the model letters (characters 1-2), digit (character 4) and firmware (characters 9-12).
int DetectOmbrel850Model(const QString& identificationText, bool& variant);
// The message for an unrecognised identification, with the model part cleaned of control characters.
QString Ombrel850UnknownDeviceText(const QString& identificationText);
// The entries of the user list from block 083F (74 registers): for every user with a valid
// channel code its name, " (CH", the channel number and ")".
QStringList Ombrel850UserList(std::span<const std::uint16_t> words);
// The channel number of a channel code (1-18: 101-118; 19-24: 201-206 with wiring "2LN" (2),
// else 301-306); 0 for any other code.
int Ombrel850ChannelNumber(int code, int phase3Wiring);
// The net module type's register word and its field: "Web" (0) is the word 0, "WiFi" (1) the
// word 3; any other word is the meter's own and held as itself, the word 1 (the WiFi item's index)
// as 3 and back, so that every word goes back as it came.
int Ombrel850NetModuleTypeField(std::uint16_t word);
std::uint16_t Ombrel850NetModuleTypeWord(std::int64_t field);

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

// Every block the family decodes, by start register and exact word count.
std::span<const TOmbrel850ReplyRow> Ombrel850ReplyTable();
