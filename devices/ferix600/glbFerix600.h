#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <span>

// The settings fields, the firmware gates and the model identification of the Ferix 600 DC meters.
// Group 0 is the 620 group (Ferix 621-623), group 1 the 640 group (Ferix 641-643). The reads, the
// reply decoding, the value formats, the record log, the device-settings file and the write builders
// are in glbFerix600Reads, ...Decode, ...Format, ...DataLog, ...Settings and ...Writes. Nothing here
// needs a window; the logic form wires it up.

// The settings the meter holds, one field per settings-file key; texts hold decimal numbers as the
// meter sent them.
struct TFerix600Fields {
    // General, both groups.
    QString Password;
    QString Address;
    QString Baudrate;
    int RO1Output = 0;
    QString RO1MomentaryOnTime;
    int RO2Output = 0;
    QString RO2MomentaryOnTime;
    QString BacklightTime;
    // General, 620 group.
    QString Imax;
    QString Umax;
    int AOObject = 0;
    int AlarmItems = 0;
    int AlarmOperator = 0;
    QString AlarmDelay;
    int AlarmOutput = 0;
    QString AlarmSetpoint;
    QString LowLimit;
    QString HighLimit;
    QString VSensorInput;
    QString VSensorOutput;
    // General, 640 group.
    int Parity = 0;
    QString IMaxInput;
    QString IDividerOutput;
    int ISensorType = 0;
    QString VMaxInput;
    int VSensorType = 0;
    int AO1Channel = 0;
    int AO1LLOpt = 0;
    QString AO1LowLimit;
    int AO1HLOpt = 0;
    QString AO1HighLimit;
    int AO2Channel = 0;
    int AO2LLOpt = 0;
    QString AO2LowLimit;
    int AO2HLOpt = 0;
    QString AO2HighLimit;
    int RO1AlarmVar = 0;
    int RO1AlarmOperator = 0;
    QString RO1AlarmDelay;
    QString RO1AlarmSetpoint;
    int RO2AlarmVar = 0;
    int RO2AlarmOperator = 0;
    QString RO2AlarmDelay;
    QString RO2AlarmSetpoint;
    int DI1Type = 0;
    int DI2Type = 0;
    int RO1OutputObject = 0;
    QString RO1DOPulseWidth;
    QString RO1DOPulseConst;
    int RO2OutputObject = 0;
    QString RO2DOPulseWidth;
    QString RO2DOPulseConst;
    int AIType = 0;
    // Data-log settings (640 group); dates and times in days since 1899-12-30.
    bool DataLogEnabled = false;
    int LoggingMode = 0;
    QString LoggingInterval;
    double LogStartDate = 36526;
    double LogStartTime = 0;
    double LogEndDate = 36526;
    double LogEndTime = 0;
    double LogSchedulingTime = 0;
    QString LoggingDestSet;

    // Meter state read with the settings.
    std::uint8_t PendingDeviceAddress = 0;
    int AoTypeCode = 0;
    int CurrentInputCode = 0;
    bool LoggingOptionPresent = false;
    int Di1IsCounter = 0;
    int Di2IsCounter = 0;
    int AiHardwareType = 0;
    QList<std::uint16_t> LogChannelRegisters;
    QString DataLogBlockText;
    // Record log (read by the data-log page).
    bool DataLogReading = false;
    int FirstRecordNumber = 0;
    int LastRecordNumber = 0;
    int RecordsPerWindow = 0;
    int NextRecordNumber = 0;
    int ReadStartRecord = 0;
    int DataLogReadMode = 0; // the read's item of the page's mode list (0-2)
    int DataLogRetries = 0; // windows in a row that did not start at NextRecordNumber
};

// Firmware gates: the firmware text compared as a plain string.
bool Ferix600FirmwareFrom(const QString& firmware, const char* gate);

// ---- Identification ----

// The 18 characters of block F000 (high byte first).
QString Ferix600IdentText(std::span<const std::uint16_t> words);
// The group of a model text: 0 ("GA", "GB", "GC"), 1 ("HF" with '1'-'3' as 4th character), -1.
int Ferix600DetectedGroup(const QString& identText);
// "Ferix 621" .. "Ferix 643", or "Unknown".
QString Ferix600ModelName(const QString& identText);
