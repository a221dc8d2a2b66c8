#pragma once

#include "glbFlagWord.h"
#include "glbHolidayCodes.h"
#include "glbNetModule.h"
#include "glbSettingsFileKeys.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <variant>

// The state one Ombrel 850 logic form keeps about its meter, apart from what every device keeps.
// The logic form derives from this, so pages, decoders and writers name the fields on the form.
//
// Settings fields are named after their device-settings-file keys and hold values the way the
// pages show them: typed numbers as texts, list choices as item indexes, check boxes as flags.
// The eighteen numbered keys of a kind are arrays (index n-1 for key n).

// Users and the first CT of every channel are 18 of a kind.
inline constexpr int Ombrel850Users = 18;
inline constexpr int Ombrel850Channels = 18;

// General page: ports, password, energy pulse, DO pulse channels, demand, display, VAR
// convention, rated voltage, seals, net module type.
struct TOmbrel850GeneralSettings {
    QString Password; // four digits; empty on a network connection
    QString RatingU;
    QString Address;
    QString Address2; // models 2-3
    int Parity1 = 0; // 0 "Even", 1 "Odd", 2 "None2", 3 "None1"
    int Parity2 = 0;
    QString Baudrate1;
    QString Baudrate2;
    // DO1PulseUser .. DO6PulseUser (DO3-DO6 on models 2-3): 0 none, 1-18 CH101-118, 19-24 users,
    // 25-28 incoming, 29 demand and 30 second indication.
    std::array<int, 6> DOPulseUser {};
    QString EnergyPulseConst;
    QString EnergyPulseWidth;
    int DI_TriggerContion = 0;
    int DI_Syn_Sourse = 0; // 0 = DI1; the register holds this + 1
    int VARPFConvention = 0;
    int QCalcMethod = 0;
    int DemandAlgorithmic = 0;
    QString DemandCycle;
    QString DemandSubCycle;
    QString CycleStartTime;
    QString CycleShowTime;
    QString PowerDecimal;
    QString BackLightTime;
    int NetModuleType = 0; // 0 "Web", 1 "WiFi"
};

// Seal options of register 0x08AF, bits 0-6 in this order.
struct TOmbrel850GeneralSettingsSeals {
    bool SealsCommParam = false;
    bool SealsNetParam = false;
    bool SealsDeviceRunTime = false;
    bool SealsDICounters = false;
    bool SealsClockandTOU = false;
    bool SealsRORelated = false;
    bool SealsDeviceClock = false;
};

// User and CT page. Keys: "UserName" n, "User" n "Ch", "EnableUser" n, "Ch" (100 + n) "CCT".
struct TOmbrel850UserAndCtSettings {
    std::array<QString, Ombrel850Users> UserName; // at most six ASCII characters
    std::array<int, Ombrel850Users> UserCh {}; // 0 none, 1-18 "101"-"118", 19-24 "301/201"-"306/206"
    std::array<bool, Ombrel850Users> EnableUser {};
    int Phase3Wiring = 0; // 0 "1LN", 1 "3LN", 2 "2LN"
    QString CTType; // "80mA", "100mA", "RCT", "333mV" or empty (models 2-3)
    std::array<QString, Ombrel850Channels> ChCCT; // CT of channels 101-118
};

// DI, relay and event-alarm block. Keys "DI" n "Type", "DI" n "Pulse", "DI" n "dimension", "DI" n
// "Units", "RO" n "Type", "RO" n "OutMode", "EventAlarmCh" n, "EventAlarmOutputRO_" n.
struct TOmbrel850DigitalIOSettings {
    std::array<int, 18> DIType {};
    std::array<QString, 18> DIPulse;
    std::array<QString, 18> DIdimension;
    std::array<int, 18> DIUnits {};
    QString ROOutPutTime;
    QString ROPulseWidth;
    std::array<int, 4> ROType {};
    std::array<int, 4> ROOutMode {};
    std::array<bool, 12> EventAlarmCh {};
    std::array<int, 12> EventAlarmOutputRO {};
};

// Alarm channels 1-10. Keys "EnabledAlarmCh" n, "AlarmVar" n, "AlarmVar" n "DataType",
// "AlarmCondition" n, "AlarmOutputRO_" n, "AlarmTarget" n, "AlarmDelay" n.
struct TOmbrel850AlarmSettings {
    TFlagWord AlarmEnabled;
    std::array<bool, 10> EnabledAlarmCh {};
    std::array<int, 10> AlarmVar {};
    std::array<QString, 10> AlarmVarDataType;
    std::array<int, 10> AlarmCondition {};
    std::array<int, 10> AlarmOutputRO {};
    std::array<QString, 10> AlarmTarget;
    std::array<QString, 10> AlarmDelay;
};

// Network module, addresses and ports ("MNet_" keys).
using TOmbrel850NetModuleSettings = TNetModuleSettings;

// Network module, description, web password and mail.
struct TOmbrel850NetModule2Settings {
    QString MNet_DeviceDescription;
    int MNet_Language = 0;
    QString MNet_Password;
    QString MNet_MailFrom;
    std::array<QString, 3> MNet_MailTo;
    QString MNet_MailSubject;
    QString MNet_MailInterval;
    QString MNet_MailServer;
    QString MNet_SMTPUserName;
    QString MNet_SMTPUserPassword;
    bool MNet_Mail_RealTimeMetering = false;
    bool MNet_Mail_Energy = false;
    bool MNet_Mail_Harmonics = false;
    bool MNet_Mail_Demand = false;
    bool MNet_Mail_SystemRecord = false;
    bool MNet_Mail_AlarmRecord = false;
    bool MNet_Mail_SOERecord = false;
    bool MNet_Mail_TOUCurrMonth = false;
    bool MNet_Mail_SystemEvent = false;
    bool MNet_Mail_AlarmEvent = false;
    bool MNet_Mail_SOEEvent = false;
};

// TOU calendar. "DayTime" d "_" k is DayTime[d-1][k-1].
struct TOmbrel850TouSettings {
    QString YearTimeZoneNo;
    QString TariffNo;
    QString DailyNo;
    QString DailyMeterNo;
    bool WKMon = false;
    bool WKTues = false;
    bool WKWedn = false;
    bool WKThur = false;
    bool WKFri = false;
    bool WKSat = false;
    bool WKSun = false;
    QString WeekendNo;
    QString SpecialDayNo;
    QString FaultStatusWord1;
    QString FaultStatusWord2;
    QString CurrentTariff;
    TFlagWord TOUEnable;
    bool ResetInitialization = false;
    int BalanceType = 0;
    QString BalanceDay;
    QString BalanceHour;
    std::array<QString, 14> TimeZone;
    std::array<QString, 30> OfficialHoliday;
    std::array<std::array<QString, 14>, 8> DayTime;
};

// Daylight saving: form 1 by date, form 2 by week.
struct TOmbrel850TouDstSettings {
    bool DSTEnable = false;
    int DSTFormat = 0;
    int DSTStartMonth1 = 0;
    QString DSTStartDay1, DSTStartHour1, DSTStartMinute1, DSTStartAjTime1;
    int DSTEndMonth1 = 0;
    QString DSTEndDay1, DSTEndHour1, DSTEndMinute1, DSTEndAjTime1;
    int DSTStartMonth2 = 0, DSTStartWeek2 = 0, DSTStartWeekNum2 = 0;
    QString DSTStartHour2, DSTStartMinute2, DSTStartAjTime2;
    int DSTEndMonth2 = 0, DSTEndWeek2 = 0, DSTEndWeekNum2 = 0;
    QString DSTEndHour2, DSTEndMinute2, DSTEndAjTime2;
};

// Ten-year holidays.
using TOmbrel850HolidayYear = THolidayYear;
using TOmbrel850TouHolidaySettings = TTenYearHolidaySettings;

// The holiday-code table, as the holiday-code dialog's file holds it: the rows the framework's
// holiday-code dialog edits.
using TOmbrel850HolidayCodes = THolidayCodeRows;

// Kept by the program only, for the pulse-input logs: "DI" n "_Name", "_Category", "_Unit", "_Ratio".
struct TOmbrel850PulseInputSettings {
    std::array<QString, 18> DI_Name;
    std::array<QString, 18> DI_Category;
    std::array<QString, 18> DI_Unit;
    std::array<double, 18> DI_Ratio {};
};

// One data log's settings (file keys "Log1_" ... with the log's number); dates and times in days
// since 1899-12-30.
struct TOmbrel850DataLogSettings {
    QString Registers; // item registers per record, at most 114
    QString Sectors;
    QString Interval; // minutes
    QString BytesUsed;
    QString BytesRemaining;
    int LoggingTimer = -1; // 0 immediately, 1 start and stop times, -1 none chosen
    int TrackBar = 0; // the sectors of logs 1 to this one added up
    double StartDate = 36526.0; // 2000-01-01
    double StartTime = 0;
    double EndDate = 36526.0;
    double EndTime = 0;
    bool ScheduledMode = false; // with LoggingTimer 0: start at the scheduled hour and minute
    QString ScheduledHour;
    QString ScheduledMinute;
    QString DataLogSet; // the item list, each entry followed by ";"
};

// The record read of a data log (logs 0-2 here as on the wire); record numbers are 0-based.
struct TOmbrel850DataLogReadState {
    int RecordsPerWindow = 0; // of the window last requested or shown
    std::array<int, 3> PerWindowCount {};
    std::int64_t WindowStart = 0;
    std::array<std::int64_t, 3> NextWindowStart {};
    std::int64_t RecordsInLog = 0;
    std::int64_t FirstRecord = 0;
    std::int64_t LastRecord = 0;
};

struct TOmbrel850Fields {
    // Identification: an "HC" meter with digit 1 of the firmware that runs as an Ombrel 852
    // without harmonics.
    bool Ombrel851Variant = false;
    // The User selector of the metering, demand, energy and harmonics pages: item index (-1 none),
    // group (1 channel, 2 or 3 three-phase user) and the two digits after it.
    int SelectedUserIndex = -1;
    int SelectedUserGroup = 1;
    int SelectedUserNumber = 1;
    // The address sent by the last General write; the device takes it when the meter
    // acknowledges the write at 0x0800.
    std::uint8_t PendingDeviceAddress = 0;
    std::array<int, 10> AlarmItemIndex {};
    // Power decimals (3 or 4) as read; 0 until block 0x0831 arrived.
    int PowerDecimals = 0;
    std::array<bool, 18> DiIsState {};
    std::array<QString, 18> DiCounterUnit;
    // One flag per read of the real-time, demand, energy and TOU-energy logging groups.
    std::array<QList<bool>, 4> MonitoringPartFlags;
    // DI states and DI counters of this cycle arrived.
    std::array<bool, 2> DiMonitoringParts {};
    // One entry per user with a valid channel: name, " (CH", channel number, ")".
    QStringList UserList;
    // A data-log read in progress stops at its next step (logs 1-3).
    std::array<bool, 3> DataLogStopRequested {};
    // Data logs 1-3: settings, item lists ("2000: R1> Frequency (Incoming)"), item registers and
    // bytes remaining as decoded, used records, and the start of the window asked for last (-1 none).
    std::array<TOmbrel850DataLogSettings, 3> DataLogSettings;
    std::array<QStringList, 3> DataLogItemLists;
    // The registers of logs 1-3 as the meter lists them (its records hold one word each).
    std::array<QList<std::uint16_t>, 3> DataLogListedRegisters;
    std::array<int, 3> DataLogItemRegisters {};
    std::array<int, 3> DataLogBytesRemaining {};
    std::array<std::uint32_t, 3> DataLogUsedRecords {};
    std::array<std::int64_t, 3> DataLogLastWindowStart { -1, -1, -1 };
    // The log (1-3) whose header arrived last: its item-list block follows; 0 before any.
    int DataLogListTarget = 0;
    // The header of log 3 was decoded.
    bool DataLogSettingsComplete = false;
    // The record read and, per log, what the info block and the window replies report.
    TOmbrel850DataLogReadState DataLogReadState;
    std::array<int, 3> DataLogRecordSize {}; // bytes, 12 + 2 x item registers
    std::array<std::uint32_t, 3> DataLogMaxRecords {};
    std::array<int, 3> DataLogWindowsRead {};
    std::array<bool, 3> DataLogReading {};
    std::array<int, 3> DataLogMemoryStatus {}; // 255 fault, 170 erasing, 187 ready, else normal
    // The window asked for has come: the log's info block that follows decides what comes next.
    std::array<bool, 3> DataLogInfoRereadPending {};
    // The log (0-2) whose records the Data Log page's grid holds; -1 before a read.
    int DataLogReadLog = -1;

    TOmbrel850UserAndCtSettings UserAndCtSettings;
    TOmbrel850GeneralSettings GeneralSettings;
    TOmbrel850GeneralSettingsSeals GeneralSettingsSeals;
    // Net Module page, read-only and not in the settings file.
    QString MacAddressText;
    std::array<bool, 2> MacAddressVisible {};
    // Net Module page, read-only: "%3d.%3d.%3d.%3d" texts of the WiFi address and the second
    // address (models 2-3).
    QString WifiIpAddressText;
    QString IpAddress2Text;
    TOmbrel850DigitalIOSettings DigitalIOSettings;
    TOmbrel850AlarmSettings AlarmSettings;
    TOmbrel850NetModuleSettings NetModuleSettings;
    TOmbrel850NetModule2Settings NetModule2Settings;
    TOmbrel850TouSettings TouSettings;
    TOmbrel850TouDstSettings TouDstSettings;
    TOmbrel850TouHolidaySettings TouHolidaySettings;
    TOmbrel850HolidayCodes HolidayCodes;
    // The enabled state of the ten-year holiday page's "Make Holiday Settings(10 Year)" button: set
    // with HoliSetEnable by block 0x4100, kept by the page, never written to the meter.
    bool HoliSetButtonEnabled = false;
    TOmbrel850PulseInputSettings PulseInputSettings;
};

// Every key of the device-settings file with its field, in the file's order: the three sections
// "Ombrel850", "Quorva-P5" and "Ombrel850_PulseInput".
TSettingsFileKeys Ombrel850SettingKeys(TOmbrel850Fields& fields);
