#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <array>
#include <cstdint>

// What the Quorva K logic form keeps about the meter's four data logs: their settings, as the
// settings pages show them, and the state of a record read in progress.

inline constexpr int QuorvaKDataLogCount = 4;

// The settings of one data log, named after the device-settings-file keys ("Log1_Registers").
struct TQuorvaKDataLogSettings {
    QString Registers; // item registers per record
    QString Sectors; // 64 KiB memory sectors
    QString Interval; // minutes
    QString BytesUsed;
    QString BytesRemaining;
    int LoggingTimer = 0; // 0 start at once, no stop; 1 between start and end; -1 no mode chosen
    int TrackBar = 0; // upper end of the log's sectors on the shared bar (logs 1-3)
    QDate StartDate { 2000, 1, 1 };
    QTime StartTime { 0, 0 };
    QDate EndDate { 2000, 1, 1 };
    QTime EndTime { 0, 0 };
    bool ScheduledMode = false; // start at ScheduledHour:ScheduledMinute, no stop (LoggingTimer 0)
    QString ScheduledHour;
    QString ScheduledMinute;
    QString DataLogSet; // the item list, every entry followed by ";"
};

// The state of one data log apart from its settings.
struct TQuorvaKDataLogReadState {
    // Space counters of the settings page: item registers per record (the meter's count once its
    // header block is decoded), item bytes chosen and the bytes left of 228.
    int ItemRegisters = 0;
    int ItemBytesChosen = 0;
    int BytesLeft = 228;
    // Set by a settings write; the next status reply of the log's memory checks the record size.
    bool SettingsWritten = false;

    // Retrieval: the window last requested or shown, sizes and counts from the info block.
    int RecordsPerWindow = 1;
    int WindowStart = 0;
    int RecordSize = 0; // bytes per record, taken when a read starts
    int ItemBytes = 0; // record size - 12, from the info block
    std::int64_t UsedRecords = 0;
    std::int64_t MaxRecords = 0;
    int WindowCounter = 0; // windows requested after the first
    bool ContinuePending = false; // a window was shown and its info read is on its way
    int LastRequestedStart = -1; // first record of the last window requested, -1 none
    bool Reading = false;
    bool StopRequested = true;
    int MemoryStatus = 0; // low byte of the window header's status word
};

// The read in progress (one at a time) and the decoding of the settings blocks.
struct TQuorvaKDataLogRead {
    int ReadWindowStart = 0;
    int ReadRecordsPerWindow = 1;
    int ReadFirstRecord = 0;
    int ReadLastRecord = -1;
    std::int64_t ReadRecordCount = 0;
    int CurrentLog = -1; // 0-3: the log whose item list names the grid's columns
    int DecodingLog = -1; // 0-3: the log whose header block was decoded last
    bool SettingsRead = false; // the last settings block a reading page asks for has been decoded
};

// The custom read list's settings, named after their device-settings-file keys
// ("CustomRead_BytesUsed"); the items themselves are CustomReadItems.
struct TQuorvaKCustomReadSettings {
    QString BytesUsed;
    QString BytesRemaining;
    QString DataSet; // every entry followed by ";"
};
