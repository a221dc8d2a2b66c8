#pragma once

#include "QuorvaKWaveformFields.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The meter's waveform capture log: its three register layouts, the reason texts, the scaling of
// the samples, and the listing and retrieval rules. Callable without a window: the page shows
// what TQuorvaKWaveformLog holds, and the logic form keeps the transfer state, so a reply that
// arrives after the page was left still updates it.

// The register layout of the capture log by firmware: G1 below "3.01", G2 up to "A.01", G3 from.
enum class TQuorvaKWaveGeneration { G1, G2, G3 };
TQuorvaKWaveGeneration QuorvaKWaveGeneration(const QString& firmware);

// What the sample scaling needs of the logic form.
struct TQuorvaKWaveScaling {
    QString Firmware;
    double PtRatio = 1;
    double CtRatio = 1;
    std::array<bool, 2> CurrentInputFlags {}; // kind 333, kind 100
    int CurrentInputType = 0;
    int Ct2Raw = 0;
};

// Dividers of the G2 samples.
double QuorvaKWaveKV(const QString& firmware);
double QuorvaKWaveKI(const TQuorvaKWaveScaling& s);
// One sample of sample-text block `block` (0-2 and 6-8 voltages, 3-5 and 9-11 currents) as the
// shortest decimal text of volts to 0.1 or amperes to 0.001 (halves to even); outside the
// blocks 0.
QString QuorvaKWaveSampleText(TQuorvaKWaveGeneration gen, const TQuorvaKWaveScaling& s,
    const TQuorvaKWaveformLogState& state, int block, std::int16_t raw);

// The reason of a capture from its 14 header words ("Manual trigger; Trigger by DI 111 from OFF
// to ON; Trigger by Voltage Sag (A/C)").
QString QuorvaKWaveReasonText(const std::uint16_t* header, TQuorvaKWaveGeneration gen);

// One capture record as the list shows it.
struct TQuorvaKWaveRow {
    TQuorvaKWaveRow() = default;
    TQuorvaKWaveRow(const QString& caption)
        : Caption(caption)
    {
    }
    QString Caption;
    QString Stamp; // time stamp
    QString Ms;
    QString Reason;
    QString Data; // the sample text once retrieved
    QString Hz; // G3: frequency, voltage and current coefficients
    QString Uk;
    QString Ik;
};

// Requests of the log.
QStringList QuorvaKWaveG1RecordRequests(int record);
QString QuorvaKWaveSelectRequest(TQuorvaKWaveGeneration gen, int record, int window);
QString QuorvaKWaveWindowRead(TQuorvaKWaveGeneration gen);
inline constexpr const char* QuorvaKWaveCaptureRequest = "01,10,80,00,00,01,02,00,AA";
inline constexpr const char* QuorvaKWaveClearRequest = "01,10,80,0E,00,01,02,00,55";

// The rows of the page and the rules of listing and retrieval. Each handler returns the
// requests to add to the command queue.
class TQuorvaKWaveformLog {
public:
    TQuorvaKWaveformLog(TQuorvaKWaveformLogState& state, TQuorvaKWaveGeneration gen);

    TQuorvaKWaveGeneration Generation() const { return Gen; }
    TQuorvaKWaveformLogState& State() const { return S; }

    // Newest record status (0x801E/1 and /18 in G1, 0x8E02 or 0x8F02/2).
    QStringList StatusReply(const QList<std::uint16_t>& words, const TQuorvaKWaveScaling& scaling);
    // A 68-word window of G2 or G3.
    QStringList WindowReply(const QList<std::uint16_t>& words, const TQuorvaKWaveScaling& scaling);
    // "Retrieve Waveform" for the row: false when the row is not a record the meter holds.
    bool Retrieve(int row, bool points128, QStringList& requests);
    void Stop() { S.RetrievalEnded = true; }
    // The retrieval has ended: the view restores itself and clears this.
    bool EndedNow = false;
    // "Retrieve Waveform" may be offered again (the list is complete).
    bool ListComplete = false;

    QList<TQuorvaKWaveRow> Rows;
    QString StatusCaption;
    int Progress = 0;

private:
    void UpdateRow(int row, const std::uint16_t* header, const QString& caption);
    void EndRetrieval();
    QStringList SelectAndRead(int record, int window) const;

    TQuorvaKWaveformLogState& S;
    TQuorvaKWaveGeneration Gen;
};

// A G1 sample block (64 words from 0x8030 + 64 i), whatever page is on show: the samples join
// the state's text. True when it was the last block of the record (the leading ";" is gone).
bool QuorvaKWaveG1SampleBlock(TQuorvaKWaveformLogState& state, const TQuorvaKWaveScaling& scaling, std::uint16_t start,
    const QList<std::uint16_t>& words);
bool IsQuorvaKWaveG1SampleBlock(std::uint16_t start, int count);
// Requests of a G1 retrieval as sent (any address field): a sample block read, or the record
// select at 801F and the header read at 801E.
bool IsQuorvaKWaveG1SampleRead(const QString& request);
bool IsQuorvaKWaveG1Request(const QString& request);
