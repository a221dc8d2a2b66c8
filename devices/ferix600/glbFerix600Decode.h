#pragma once

#include "glbFerix600.h"
#include "glbReplyDispatch.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// The decoding of Ferix 600 register replies into the fields: one table holds every block decoded, by
// start register, group and register count.

// What a decoded reply tells the logic form beyond the fields.
struct TFerix600Decoded {
    std::optional<QString> Identification; // the 18 characters of F000
    std::optional<QString> DevicePassword; // four digits, leading zeros
    bool LoggingOptionChanged = false;
    // Monitoring values of the reply (display-rounded, NaN where the meter sent no number).
    std::optional<QList<double>> RealTime; // voltage, current, power
    std::optional<QList<double>> Energy; // 640: 4 or 8 values; 620: 1 value
};

// The reply a decoder of the table takes: the fields, the group and the words.
struct TFerix600Reply;
// Every block the family decodes, by start register, group and word count.
std::span<const TReplyRow<TFerix600Reply>> Ferix600ReplyTable();

// Decodes a register reply of a group into the fields (only with the listed register counts).
// `network`: the password is not kept as a setting.
TFerix600Decoded DecodeFerix600Reply(
    TFerix600Fields& f, int group, bool network, std::uint16_t start, std::span<const std::uint16_t> words);

// The word counts the table decodes the block at `start` with in both groups (BlockCounts).
std::vector<int> Ferix600ReplyTableCounts(std::uint16_t start);
