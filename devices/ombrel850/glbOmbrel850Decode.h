#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <span>

class TFormOmbrel850Form;

// Decoding of Ombrel 850 register replies into the logic form. One table holds every block the
// form decodes, by start register and exact word count; a block whose decoder belongs to later
// work is named with an empty slot. A reply of another count changes nothing.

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

using TOmbrel850Decoder = void (*)(TFormOmbrel850Form& form, std::span<const std::uint16_t> words);

struct TOmbrel850ReplyRow {
    std::uint16_t Start;
    int Count;
    TOmbrel850Decoder Decode; // nullptr while its group is not decoded yet
    const char* Decodes;
};

std::span<const TOmbrel850ReplyRow> Ombrel850ReplyTable();

enum class TOmbrel850Dispatch {
    NoCase, // no block of the family starts there
    CountRejected, // a block, but not with this count
    EmptySlot, // accepted, but its decoder is not built yet
    Decoded,
};

// Finds the reply's row and runs its decoder. What a decoder throws goes on to the caller.
TOmbrel850Dispatch DispatchOmbrel850Reply(
    TFormOmbrel850Form& form, std::uint16_t start, std::span<const std::uint16_t> words);
