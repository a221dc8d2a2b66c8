#pragma once

#include "QuorvaFields.h"
#include "frmDeviceLogic.h"
#include "glbQuorvaFormat.h"

#include <QList>
#include <QString>
#include <cstdint>

// Decoding of a classic meter's register blocks into the logic form's fields and into the values of
// a logging cycle. Free functions over plain data, so that they run without a window or a meter.
namespace Quorva {

// The identification block 0x0510 (9 registers): one character per register (its low byte).
struct TIdentification {
    QString Text; // 8 characters
    QString Firmware; // characters 1-4
    QString ModelCode; // characters 5-6
    int DetectedModel = -1; // 0 Quorva (AB, AD), 1 Quorva-S (AA, AC), -1 any other code
    double CtSecondary = 5.0; // 1.0 for a 1 A meter of a known code
};
TIdentification ParseIdentification(const QList<std::uint16_t>& words);
// Characters 5-8 with anything outside ' '..'~' removed, as the unknown-type message shows them.
QString PrintableCode(const QString& text);
// "Quorva-S", "Quorva" ... and " 5A" / " 1A" by character 8; "Unknown" for another code.
QString ModelNameOfCode(const QString& identification);

// Block 0x0100 (19 registers): the General settings, the ratios and the wiring flag. The device
// password text is returned through `devicePassword`; on a network connection the setting's own
// Password is cleared.
void DecodeGeneralBlock(TQuorvaFields& f, const QList<std::uint16_t>& words, bool network, QString& devicePassword);
// Block 0x0113 (1 register).
void DecodeDemandInterval(TQuorvaFields& f, const QList<std::uint16_t>& words);
// Block 0x0330 (31 registers): the nine alarm rules and the delay.
void DecodeAlarmBlock(TQuorvaFields& f, const QList<std::uint16_t>& words);

// The register count a block must have to be decoded; 0 for a start register the family does not decode.
int BlockCount(std::uint16_t start);

// The logging values of a monitoring block, for the selected items, into `values`, marking the
// groups that arrived. Values are the display texts read back (NaN when a text holds no number),
// the harmonic spectra the register value / 100. Returns false for a block that is not one of them.
bool DecodeMonitoringBlock(std::uint16_t start, const QList<std::uint16_t>& words, const TRatios& ratios,
    const std::array<bool, LogItemCount>& logItems, TMonitoringValues& values, std::array<bool, 26>& received);

// The logging value of a display text: its number, NaN when it holds none.
double LoggedValue(const QString& text);

} // namespace Quorva
