#pragma once

#include "DeviceLogging.h"
#include "QuorvaFields.h"
#include "glbQuorvaFormat.h"
#include "glbReplyDispatch.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>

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

// One register reply as the table's decoders see it. The logging blocks fill the values of the
// items the open cycle logs: the display texts read back (NaN when a text holds no number), the
// harmonic spectra the register value / 100.
struct TReply {
    TQuorvaFields& Fields;
    const QList<std::uint16_t>& Words;
    bool Network = false; // the password read stays out of the Password field
    TReplyCycle Cycle;

    // What the form applies after the decoder ran.
    std::optional<QString> DevicePassword {};
    std::optional<TIdentification> Identification {};

    TRatios Ratios() const { return { Fields.PtRatio, Fields.CtRatio }; }
};

// Every block of the register map, the ones only a page shows included.
std::span<const TReplyRow<TReply>> ReplyTable();
// The register count a block must have to be decoded or shown; 0 for a start register of no block.
int BlockCount(std::uint16_t start);

// The logging value of a display text: its number, NaN when it holds none.
double LoggedValue(const QString& text);

} // namespace Quorva
