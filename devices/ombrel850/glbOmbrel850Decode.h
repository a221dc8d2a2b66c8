#pragma once

#include "Ombrel850Reply.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>

// Decoding of Ombrel 850 register replies into the family's fields, by one table of every block
// (glbReplyDispatch). A reply of another count changes nothing.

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

// Every block the family decodes, by start register and exact word count.
std::span<const TOmbrel850ReplyRow> Ombrel850ReplyTable();
