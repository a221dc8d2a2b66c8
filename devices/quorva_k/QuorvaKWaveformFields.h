#pragma once

#include <QString>

// The waveform capture log's transfer state, kept on the logic form with the family's fields
// (glbQuorvaKWaveform holds the rules that move it).
struct TQuorvaKWaveformLogState {
    int NewestRecord = -1; // newest capture the meter reported, -1 none yet
    int RetrievalRow = 0; // list row of the record being fetched
    QString SampleText; // samples gathered, each preceded by ";"
    int WindowsLeft = 0; // sample windows still missing
    double VoltageCoefficient = 0;
    double CurrentCoefficient = 0;
    int WindowNumber = 0; // retrieving: window expected next; listing: first record of the next directory window
    int RecordsPerWindow = 1;
    int WindowTotal = 0;
    int WindowsDone = 0;
    bool Retrieving = false; // a G2 or G3 retrieval runs
    bool RetrievalEnded = false; // to end at the next reply
    bool Points128 = false; // G3: the record being fetched has 128 points per cycle
};
