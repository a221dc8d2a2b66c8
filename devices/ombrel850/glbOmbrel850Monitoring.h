#pragma once

#include "DeviceLogging.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <span>

struct TOmbrel850Reply;

// Data logging of an Ombrel 850 meter: the reads of one monitoring cycle and the decoding of their
// replies into the device's monitoring values (the incoming supply, the DI counters and pulse
// inputs) and into each user's (from the channel and user blocks).
namespace Ombrel850 {

// The reads one cycle queues for the chosen groups, in order: real-time, demand, energy, TOU
// energy (each with its channel and user blocks when `withUsers`), the DI states ("Counter") and
// the DI counter block ("PulseInput" or "Counter"). Empty when no group of the family is chosen.
QStringList MonitoringReads(const std::array<bool, LogItemCount>& logItems, int modelIndex, bool withUsers);

// The reply of a monitoring read of real-time, demand, energy or TOU energy values, with the count
// of that read (the reply table checks it): the incoming part and every user's part.
void DecodeMonitoringBlock(TOmbrel850Reply& reply, std::uint16_t start);
// Block 0x3A00 of 32 or 72 registers.
void DecodeDiCounters(TOmbrel850Reply& reply);

// A user entry's channel kind (1 single channel, 2 three-phase "2LN", 3 other three-phase) and
// number (channel 1-18 or user 1-6), from its trailing " (CH" and three digits ")"; false for an
// entry that does not end so (it is not logged).
bool UserOfEntry(const QString& entry, int& kind, int& number);
// Channels 1-18 of phases A, B and C of three-phase user 1-6 on a model.
std::array<int, 3> UserPhaseChannels(int user, int modelIndex);

} // namespace Ombrel850
