#pragma once

#include "glbDataLogRecord.h"

#include "glbDataLogWindow.h"
#include "glbSettingsField.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

class IniFile;

// Register maps, reads, decoding, value formats, log channels, the device-settings file and the
// write builders of the Ferix 600 DC meters. Group 0 is the 620 group (Ferix 621-623), group 1
// the 640 group (Ferix 641-643). Nothing here needs a window; the logic form wires it up.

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

inline constexpr const char* Ferix600IdentificationRead = "99,03,F0,00,00,09";

// The 18 characters of block F000 (high byte first).
QString Ferix600IdentText(std::span<const std::uint16_t> words);
// The group of a model text: 0 ("GA", "GB", "GC"), 1 ("HF" with '1'-'3' as 4th character), -1.
int Ferix600DetectedGroup(const QString& identText);
// "Ferix 621" .. "Ferix 643", or "Unknown".
QString Ferix600ModelName(const QString& identText);
// The first reads after an identification of a group with a firmware.
QStringList Ferix600FirstReads(int group, const QString& firmware);

// ---- Reads ----

enum TFerix600Page { fpRealTime = 0, fpDeviceInfo = 1, fpGeneral = 2, fpDataLog = 3, fpDataLogSettings = 4 };

QStringList Ferix600PageReads(int page, int group, const QString& firmware);
// The cyclic read of the page on show at `step`, advancing the step; empty when the page has none.
QString Ferix600CyclicRead(int page, int group, const QString& firmware, int& step);
// The clock write with a date and time.
QString Ferix600ClockWrite(int year, int month, int day, int hour, int minute, int second);
// Reads of one monitoring cycle for the logged items.
QStringList Ferix600MonitoringReads(int group, const QString& firmware, bool realTime, bool energy);

// ---- Values ----

float Ferix600Float(std::uint16_t high, std::uint16_t low);
std::int32_t Int32FromRegisters(std::uint16_t high, std::uint16_t low);
QString VoltageStyle(double value);
QString CurrentStyle(double value);
QString PowerStyle(double value);

// The formatters of the pages; a float that is not a number gives an empty text.
QString FormatDcVoltage(std::uint16_t high, std::uint16_t low);
QString FormatDcCurrent(std::uint16_t high, std::uint16_t low);
QString FormatDcPower(std::uint16_t high, std::uint16_t low);
QString FormatDcAnalogOutput(int group, int aoTypeCode, std::uint16_t high, std::uint16_t low);
QString FormatDcAnalogInput(int group, int aiHardwareType, std::uint16_t high, std::uint16_t low);
QString FormatDcEnergy(std::uint16_t high, std::uint16_t low);
QString FormatDcCharge(std::uint16_t high, std::uint16_t low);
// In the family's namespace: the Quorva K family has a routine of the same name.
namespace Ferix600 {
QString FormatUInt32(std::uint16_t high, std::uint16_t low);
}
using Ferix600::FormatUInt32;
// 620 analog-output limit by AOObject (0 voltage, 1 current, 2 power); other kinds empty.
QString FormatAoLimit(int kind, float value);
// Alarm setpoint by alarm variable (1 voltage, 2 current, 3 power); other kinds empty.
QString FormatAlarmSetpoint(int kind, float value);

// ---- Log channels ----

int LogChannelCount();
std::uint16_t LogChannelRegister(int index);
QString LogChannelEntry(std::uint16_t reg);
QString LogChannelCaption(std::uint16_t reg);
std::uint16_t LogChannelEntryRegister(const QString& entry);
QString FormatLogChannelValue(std::uint16_t reg, std::uint16_t high, std::uint16_t low);
// The layout of a record-log record of the channel registers the meter lists (two a channel):
// the record number and time columns (the time's three words lead the record), then a column per
// channel, a channel the program does not name titled by its register.
TDataLogRecordLayout Ferix600DataLogLayout(std::span<const std::uint16_t> channelRegisters);

// ---- Record log (640 group) ----

inline constexpr const char* DataLogStatusRead = "01,03,07,00,00,10";
inline constexpr const char* DataLogSettingsRead = "01,03,05,00,00,25";
inline constexpr const char* DataLogWindowRead = "01,03,06,00,00,7C";
inline constexpr const char* DataLogClearWrite = "01,10,01,29,00,01,02,00,AA";
// The words a read window holds after its 4 head words.
inline constexpr int DataLogWindowWords = 120;
// A window that does not start at the record asked for is asked again at most this often.
inline constexpr int DataLogMaxRetries = 3;

// The write at 0x0600 that chooses the first record of the next window.
QString DataLogReadRequest(std::int64_t start, int recordsPerWindow);
// Records a read mode asks for: 50, 1000 or 64000.
int DataLogReadAmount(int mode);
// Whether a command belongs to a record-log read (window request, window, status or channel read).
bool IsDataLogReadCommand(const QString& command);
// "Remaining hh:mm:ss": DataLogRemainingText of glbDataLogWindow.

// ---- Decoding ----

// What a decoded reply tells the logic form beyond the fields.
struct TFerix600Decoded {
    std::optional<QString> Identification; // the 18 characters of F000
    std::optional<QString> DevicePassword; // four digits, leading zeros
    bool LoggingOptionChanged = false;
    // Monitoring values of the reply (display-rounded, NaN where the meter sent no number).
    std::optional<QList<double>> RealTime; // voltage, current, power
    std::optional<QList<double>> Energy; // 640: 4 or 8 values; 620: 1 value
};

// Decodes a register reply of a group into the fields (only with the listed register counts).
// `network`: the password is not kept as a setting.
TFerix600Decoded DecodeFerix600Reply(
    TFerix600Fields& f, int group, bool network, std::uint16_t start, std::span<const std::uint16_t> words);

// ---- Device-settings file ----

const char* Ferix600Section(int group);
// Reads the group's section into the fields (all keys but Address); false, changing nothing, when the
// file has no such section. Every key is checked against its field's domain first: ESettingsFieldError
// names the key and the value, and nothing is changed.
bool ReadFerix600Settings(const IniFile& ini, int group, TFerix600Fields& f);
void WriteFerix600Settings(IniFile& ini, int group, const TFerix600Fields& f);
// Float keys: written with ".", read with "." or ",".
QString Ferix600FloatText(double value);
bool Ferix600ParseFloat(const QString& text, double& value);
// The items of a comma text (quoted items may hold blanks and commas).
QStringList Ferix600CommaItems(const QString& text);
// The comma text of items (items with a blank, comma or quote in double quotes).
QString Ferix600CommaText(const QStringList& items);

// ---- Write builders ----

// The domains of the fields the write builders put in registers, by settings-file key, each named
// as its page shows it. A builder takes every value through its domain (SettingsField::Take), and an
// import checks every key against the same domain before anything of the file is taken.
struct TFerix620Domains {
    TKeyedDomain Password, Address, Baudrate, Imax, Umax, RO1Output, RO1MomentaryOnTime, RO2Output, RO2MomentaryOnTime,
        AOObject, BacklightTime, AlarmItems, AlarmOperator, AlarmDelay, AlarmOutput, AlarmSetpoint, LowLimit, HighLimit,
        VSensorInput, VSensorOutput;
    QList<TKeyedDomain> All() const;
};
struct TFerix640Domains {
    TKeyedDomain Password, Address, Baudrate, Parity, IMaxInput, IDividerOutput, ISensorType, VMaxInput, VSensorType,
        AO1Channel, AO1LLOpt, AO1LowLimit, AO1HLOpt, AO1HighLimit, AO2Channel, AO2LLOpt, AO2LowLimit, AO2HLOpt,
        AO2HighLimit, RO1Output, RO1MomentaryOnTime, RO1AlarmVar, RO1AlarmOperator, RO1AlarmDelay, RO1AlarmSetpoint,
        RO2Output, RO2MomentaryOnTime, RO2AlarmVar, RO2AlarmOperator, RO2AlarmDelay, RO2AlarmSetpoint, BacklightTime,
        DI1Type, DI2Type, RO1OutputObject, RO1DOPulseWidth, RO1DOPulseConst, RO2OutputObject, RO2DOPulseWidth,
        RO2DOPulseConst, AIType;
    QList<TKeyedDomain> All() const;
};
// Dates in days since 1899-12-30 (the meter's year byte holds 2000-2099), times in minutes of the day.
struct TFerix600DataLogDomains {
    TKeyedDomain LoggingMode, LoggingInterval, LogStartDate, LogStartTime, LogEndDate, LogEndTime, LogSchedulingTime,
        LoggingDestSet;
    QList<TKeyedDomain> All() const;
};
const TFerix620Domains& Ferix620Domains();
const TFerix640Domains& Ferix640Domains();
const TFerix600DataLogDomains& Ferix600DataLogDomains();

// What a general builder queues: the requests and the address the meter will answer at.
struct TFerix600Write {
    QStringList Requests;
    std::uint8_t NewAddress = 0;
    bool InvalidAddress = false; // refused with "Invalid device address": nothing to queue
};

// Every field is taken through its domain before anything is returned: a value outside it throws
// ESettingsFieldError naming the field as the page shows it, and nothing is built.
// `password` is the password word's text (the meter's password on a network connection).
TFerix600Write BuildDcGeneralSettings(const TFerix600Fields& f, const QString& password);
TFerix600Write BuildDcGeneralSettings640(const TFerix600Fields& f, const QString& password, const QString& firmware);
// The 37-register data-log block (hex fields) of the settings.
QString BuildDataLogBlock(const TFerix600Fields& f);

QString PackedDateTimeHexFields(double date, double time);
QString PackedTimeHexFields(double time);
double AlarmSetpointValue(int kind, const QString& text);
double AoLimitValue(int kind, const QString& text);
// A preset value refused (beyond what the meter holds).
class EFerix600Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Energy and charge presets: the number in hundredths as a 32-bit value; EConvertError for no number,
// EFerix600Refused for one beyond 32 bits.
std::int32_t TextToHundredths(const QString& text);
