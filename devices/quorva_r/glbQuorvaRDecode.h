#pragma once

#include "QuorvaRFields.h"
#include "glbQuorvaRFormat.h"
#include "glbReplyDispatch.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>

// What the decoder knows of and writes into an X-series meter's form: the model check, the PT and
// CT scaling, the password and wiring read from the general block, and the settings fields.
struct TQuorvaRMeterState {
    int ModelIndex = 1; // 1 Quorva-R4 .. 4 Quorva-R7
    bool WrongDeviceType = false;
    bool CaptionDirty = false;
    // The identification and the general settings (the ratios every logged value is scaled by) have
    // been answered.
    bool IdentificationKnown = false;
    bool RatiosKnown = false;
    // The identification text last answered (empty before the first).
    QString IdentificationText;
    double PtRatio = 1.0;
    double CtRatio = 1.0;
    double PtSecondary = 0.0;
    double CurrentInputRating = 0.0;
    bool Wiring2LL = false;
    QString DevicePassword;
    int TrendIntervalMinutes = 0;
    TQuorvaRSettings Settings;

    // The ratios the meter holds as last read (1.0 until then), for the set points written to it:
    // unlike the ratios shown, one a read could not compute (a secondary of 0) stays unknown (NaN)
    // and refuses the set points it scales.
    QuorvaR::TQuorvaRRatios MeterRatios;
    // While Send All builds its pages: the ratios the meter holds once the run's General write is in.
    std::optional<QuorvaR::TQuorvaRRatios> RunRatios;

    QuorvaR::TQuorvaRRatios Ratios() const { return { PtRatio, CtRatio }; }
    // What a set point typed in primary units is scaled by when it is written.
    QuorvaR::TQuorvaRRatios SetpointRatios() const { return RunRatios.value_or(MeterRatios); }
};

namespace QuorvaR {

// What a decoded reply asks of the form beyond its fields.
struct TDecodeOutcome {
    bool Decoded = false; // the start register and word count named a block of the table
    bool ShowUnknownType = false; // a mismatch period began: show the message with UnknownCode
    QString UnknownCode; // the first four characters of the identification, printable only
    // The identification differs from the one answered before in its model, rating or firmware
    // (characters 1-7): another meter answers at the address.
    bool OtherMeter = false;
    bool LoggingBlock = false; // a block whose values only a logging cycle takes
};

// The reply a decoder of the table takes: the meter's state and the words.
struct TReply;
// Every block the family decodes, by start register and word count.
std::span<const TReplyRow<TReply>> ReplyTable();

// True when the model code fits the model index ("BD", the Quorva-R7, fits every index).
bool ModelCodeFits(int modelIndex, const QString& code);

// Decodes a function-03 reply into the state when its start register and word count name a block
// of the family's table. `networkConnection`: the password read stays out of the Password field.
// A time or date no clock holds throws ETimeDateEncodeError; fields set before it keep their new
// values.
TDecodeOutcome DecodeRegisters(
    TQuorvaRMeterState& state, std::uint16_t start, std::span<const std::uint16_t> words, bool networkConnection);

// The word counts the table decodes the block at `start` with on every meter (BlockCounts).
std::vector<int> ReplyTableCounts(std::uint16_t start);

} // namespace QuorvaR
