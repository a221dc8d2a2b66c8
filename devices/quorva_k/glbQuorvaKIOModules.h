#pragma once

#include "QuorvaKReply.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKWrites.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The I/O module settings of the Quorva K: decoding of blocks 109E/28, 10C6/03 and 10D0/24, and
// the write builders of the two module sets (set 0: modules 11, 21, 31 and the relay module;
// set 1: modules 12, 22, 32), in the family's convert-then-lay-out form.

void DecodeQuorvaKIOModules(TQuorvaKReply& reply); // 109E/28
void DecodeQuorvaKRelayModule(TQuorvaKReply& reply); // 10C6/03
void DecodeQuorvaKAoCurves(TQuorvaKReply& reply); // 10D0/24

// The DI mode word of a module: bit k - 1 = the k-th input counts.
std::uint16_t QuorvaKDiModeWord(const int* types, int count);

// The registers a set's write carries.
struct TQuorvaKIOModuleWords {
    std::array<std::uint16_t, 18> Modules {}; // 109E-10AF (set 0), 10B0-10C1 (set 1)
    std::array<std::uint16_t, 2> Objects {}; // 10C2-10C3, 10C4-10C5
    std::array<std::uint16_t, 18> Curves {}; // 10D0-10E1, 10E2-10F3 (from "3.01")
    std::array<std::uint16_t, 3> Relay {}; // 10C6-10C8 (set 0 from "A.01")
};

// Step 1: every field the firmware's layout writes, checked. A text that is not a whole number, a
// value that does not fit its register, a choice without a selection or a curve point that is
// not a number throws EQuorvaKFieldError before anything is queued. The curve points convert by
// the object and range being sent.
// The domains of a set's fields by settings-file key; an empty firmware gives every field in its
// widest domain (what a settings file may hold). The curve points are scaled by their output's
// object and range: see QuorvaKAoPointDomain.
QList<TKeyedDomain> QuorvaKIOModuleDomains(int set, const QString& firmware);
// A curve point of analog output `output` (1, 2), point 1-4, in register units. An input point is
// signed where its output's `object` is (powers, power factors, angles), as the alarm set points are.
TFieldDomain QuorvaKAoPointDomain(int set, int output, int point, bool input, int object = 0);
TQuorvaKIOModuleWords ConvertQuorvaKIOModuleSettings(
    const TQuorvaKIOModuleSettings& io, int set, const TQuorvaKFormatInputs& in, const QString& firmware);
// Step 3: the writes of the firmware's layout and their read-backs.
QStringList QuorvaKIOModuleRequests(const TQuorvaKIOModuleWords& w, int set, const QString& firmware);

// The module-type registers F200-F202: the write of one type text ("A0", "D0", "C1", "F1") with
// the vendor function of the model (0x6A for model index 1-4, 0xB0 for 0), and the read-back.
QString QuorvaKModuleTypeRequest(std::uint16_t reg, const QString& type, int modelIndex);
inline constexpr const char* QuorvaKModuleTypeReadBack = "01,03,F2,00,00,03";
