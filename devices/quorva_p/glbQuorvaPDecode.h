#pragma once

#include <QString>
#include <cstdint>
#include <span>

class TFormQuorvaP5Form;

// Decoding of Quorva-P register replies into the logic form. One table holds every block of both
// register maps by start register and exact word count; a block whose decoder belongs to later
// work is named with an empty slot. Blocks are chosen by start and count alone, except where one
// start register has several forms: then the form is chosen first (by firmware and model) and the
// count compared with that form's.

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

using TQuorvaPDecoder = void (*)(TFormQuorvaP5Form& form, std::span<const std::uint16_t> words);
// Whether a form of a block applies to the meter (nullptr: always).
using TQuorvaPFormTest = bool (*)(const TFormQuorvaP5Form& form);

struct TQuorvaPReplyRow {
    std::uint16_t Start;
    int Count;
    TQuorvaPFormTest When;
    TQuorvaPDecoder Decode; // nullptr while its group is not decoded yet
    const char* Decodes;
};

std::span<const TQuorvaPReplyRow> QuorvaPReplyTable();

enum class TQuorvaPDispatch {
    NoCase, // no block of the family starts there
    CountRejected, // a block, but not with this count (or not in the form that applies)
    EmptySlot, // accepted, but its decoder is not built yet
    Decoded,
};

// Finds the reply's row and runs its decoder. What a decoder throws goes on to the caller.
TQuorvaPDispatch DispatchQuorvaPReply(
    TFormQuorvaP5Form& form, std::uint16_t start, std::span<const std::uint16_t> words);
