#pragma once

#include "LogFiles.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

struct TQuorvaKFields;
struct TQuorvaKReply;
struct TReplyCycle;

// Data logging of the Quorva K family: the reads of one monitoring cycle, the decoding of their
// replies into the monitoring value buffers, and the record that the logging run writes.
//
// Logged values are the texts the device window shows converted back to numbers, so a value
// carries the page's decimals and PT/CT scaling. A value whose text holds no number (a float
// that is NaN or infinite) is kept as NaN in its slot and logged as an empty field; the rest of
// the block is still taken.

// What the cycle's reads depend on.
struct TQuorvaKMonitoringInputs {
    std::array<bool, 11> LogItems {}; // TLogItem order
    QString Firmware;
    int ModelIndex = 0; // as the device was added: TOU energy only for KT (2) and KZ (4)
    int DetectedModelIndex = 0;
    bool OnlyLogThd = false; // [Monitoring] "OnlyLogTHD"
};

// The second spectrum block (harmonics 32-63): all meters but a Quorva K below firmware "3.01".
bool QuorvaKSecondSpectrumBlock(const QString& firmware, int detectedModelIndex);

// The reads of one cycle in the order they are queued, with "01" as the address field. The
// second-block item of `in.LogItems` is taken as given (the caller sets it first).
QStringList QuorvaKMonitoringReads(const TQuorvaKMonitoringInputs& in);

// Decoders of the monitoring blocks (rows of the reply dispatcher).
void DecodeQuorvaKMonRealTime(TQuorvaKReply& reply); // 4000/48
void DecodeQuorvaKMonDemandCurrents(TQuorvaKReply& reply); // 4600/06
void DecodeQuorvaKMonEnergyTotals(TQuorvaKReply& reply); // 4048/12
void DecodeQuorvaKMonEnergyPhases(TQuorvaKReply& reply); // 4620/1E
void DecodeQuorvaKMonTouEnergy(TQuorvaKReply& reply); // 7200/34
void DecodeQuorvaKMonThd(TQuorvaKReply& reply); // 405A/08
void DecodeQuorvaKMonVoltageHarmonics(TQuorvaKReply& reply); // 4062/66
void DecodeQuorvaKMonCurrentHarmonics(TQuorvaKReply& reply); // 40C8/63
void DecodeQuorvaKMonVoltageHarmonics32(TQuorvaKReply& reply); // 4500/60
void DecodeQuorvaKMonCurrentHarmonics32(TQuorvaKReply& reply); // 4560/60
void DecodeQuorvaKMonCounters(TQuorvaKReply& reply); // 4349/38
void DecodeQuorvaKMonAnalogInputs(TQuorvaKReply& reply); // 4381/18
void DecodeQuorvaKPhaseAngles(TQuorvaKReply& reply); // 42A0/09

// The DI states of a function-02 reply during a cycle with the DI counter selected.
void StoreQuorvaKDiStates(TQuorvaKFields& fields, const TReplyCycle& cycle, const QList<bool>& states);
