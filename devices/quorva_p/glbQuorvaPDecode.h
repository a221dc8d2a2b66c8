#pragma once

#include "QuorvaPReply.h"

#include <QString>
#include <cstdint>
#include <span>

// Decoding of Quorva-P register replies into the family's fields, by one table of every block
// (glbReplyDispatch).

TQuorvaPIdentification DecodeQuorvaPIdentification(std::span<const std::uint16_t> words);
// By characters 1-2 (and 4 for the "FP" and "FU" codes) of the identification text.
int DetectQuorvaPModel(const QString& identificationText);
// The message for an identification of another family, control characters removed from the code.
QString QuorvaPUnknownDeviceText(const QString& identificationText);

// A current input of the millivolt and milliampere kinds counts its CT secondary as 1 A (from "2.01").
bool QuorvaPOneAmpereSecondary(const QString& firmware, int currentInputType);

// Every block of both register maps by start register and exact word count. Where one start
// register has several forms, the form that applies (by firmware and model) is chosen first.
std::span<const TQuorvaPReplyRow> QuorvaPReplyTable();
