/*
 * Supplies the fixed wording of the family's pages as compile-time C strings; nothing here runs or
 * keeps state. Lists such as the wiring and protocol texts are plain arrays whose index is a raw
 * value, so the order of entries carries meaning and an index must be checked before use. Messages
 * carry their gaps in two styles: %1 to %4 suit QString::arg, while %s and %d must be replaced by
 * the caller. The data log page converts its texts with fromLatin1, so those must stay within
 * Latin-1 or they show wrong characters.
 */
#pragma once

#include <QString>

// User texts of the Quorva K family, kept in one place.
namespace cstQuorvaK {

// The form's first caption, replaced by the device caption once the device is attached.
inline constexpr const char* SeriesCaption = "(Quorva K Series)";
// Base name of the family's log templates in "TMPL/".
inline constexpr const char* MonitoringTemplateName = "Mon_QuorvaK";

// Model names by model index (the device type texts of the Add Device list).
inline constexpr const char* ModelNames[5] = { "Quorva K", "Quorva KD", "Quorva KT", "Quorva KV", "Quorva KZ" };

// Shown once per run of identifications that name no model of the family; %s is the device code.
inline constexpr const char* UnknownDeviceType = "Unknown device type '%s'";

// Page texts of the General group, by register value.
inline constexpr const char* ParityTexts[4] = { "Even", "Odd", "None 2", "None 1" };
// The order is that of the register value, not of the number of CTs: 0 shows "3CT", 1 shows "1CT"
// and 2 shows "2CT". Sorting the list would mislabel the wiring.
inline constexpr const char* CurrentWiringTexts[3] = { "3CT", "1CT", "2CT" };
// A list of two texts takes only the indexes 0 and 1. The array does no check of its own, so any
// other register value has to be caught before the lookup.
inline constexpr const char* DirectionTexts[2] = { "Positive", "Negative" };
inline constexpr const char* ConventionTexts[2] = { "IEC", "IEEE" };
inline constexpr const char* EnergyModeTexts[2] = { "Fundamental", "Fund. + Harm." };
inline constexpr const char* PowerQMethodTexts[2] = { "Method 1 (True)", "Method 2 (Generalized)" };
inline constexpr const char* ReadingFlagTexts[2] = { "Secondary", "Primary" };
inline constexpr const char* LoadPercentageTexts[2] = { "Current", "Watt Total" };
inline constexpr const char* INValueTypeTexts[2] = { "Calculated", "Measured" };
inline constexpr const char* ProtocolTexts[2] = { "Modbus", "DNP 3" };
inline constexpr const char* Protocol2Texts[5] = { "Default", "BACnet", "MESH", "WIFI", "WEB2" };
inline constexpr const char* BidiDirectionTexts[2] = { "To Grid", "To Generator" };
// Entry 0 stands alone, then come three groups of four: the plain quantity followed by its a, b
// and c entries. The index is 1 + 4 * group + place, so "Eq_b" is 1 + 4 + 2 = 7 and the last
// entry, "Es_c", is 12.
inline constexpr const char* BidiEnergyTexts[13]
    = { "Undefined", "Ep", "Ep_a", "Ep_b", "Ep_c", "Eq", "Eq_a", "Eq_b", "Eq_c", "Es", "Es_a", "Es_b", "Es_c" };
// After "None" the three modules of set 1 come first and those of set 2 follow, so the same letter
// lies three entries apart: 2 is "QEM-IOB1" and 5 is "QEM-IOB2".
inline constexpr const char* ModuleSOETexts[7]
    = { "None", "QEM-IOA1", "QEM-IOB1", "QEM-IOC1", "QEM-IOA2", "QEM-IOB2", "QEM-IOC2" };

// ---- Device window ----

// Tree node texts: the same text is used wherever a node is built, compared or deleted.
namespace Node {
// Some node texts are the beginning of others, such as "Real-Time" here, "Data Log" of "Data Log
// 4" and "Net Module" of "Net Module 2". A node must therefore be compared by its whole text,
// since a match on the beginning would find the wrong one.
inline constexpr const char* RealTimeMetering = "Real-Time Metering";
inline constexpr const char* HighSpeedMetering = "High-Speed Metering";
inline constexpr const char* Energy = "Energy";
inline constexpr const char* RealTime = "Real-Time";
inline constexpr const char* CurrentMonthTou = "Current Month TOU";
inline constexpr const char* PriorMonthTou = "Prior Month TOU";
inline constexpr const char* BiDirectional = "Bi-directional";
inline constexpr const char* Harmonics = "Harmonics";
inline constexpr const char* Thd = "THD";
inline constexpr const char* VoltageSpectrum = "Voltage Spectrum";
inline constexpr const char* CurrentSpectrum = "Current Spectrum";
inline constexpr const char* AmplitudeAndAngle = "Amplitude and Angle";
inline constexpr const char* SequenceComponent = "Sequence Component";
inline constexpr const char* PhaseAngles = "Phase Angles";
// The asterisk belongs to the text shown and is no wildcard; a search that treats it as a pattern
// would not match this node literally.
inline constexpr const char* IOModules1 = "I/O Modules *1";
inline constexpr const char* IOModules2 = "I/O Modules *2";
inline constexpr const char* WirelessTemperature = "Wireless Temperature";
inline constexpr const char* MaxAndMin = "Max and Min";
inline constexpr const char* SoeLog = "SOE Log";
inline constexpr const char* AlarmLog = "Alarm Log";
inline constexpr const char* WaveformLog = "Waveform Log";
inline constexpr const char* EventLog = "Event Log";
inline constexpr const char* DataLog = "Data Log";
inline constexpr const char* DataLog4 = "Data Log 4";
inline constexpr const char* SystemStatus = "System Status";
inline constexpr const char* DeviceInformation = "Device Information";
inline constexpr const char* PowerMeter = "Power Meter";
inline constexpr const char* General = "General";
inline constexpr const char* Alarm = "Alarm";
inline constexpr const char* Waveform = "Waveform";
inline constexpr const char* NetModule = "Net Module";
inline constexpr const char* NetModule2 = "Net Module 2";
inline constexpr const char* BacnetModule = "BACnet Module";
inline constexpr const char* CustomRead = "Custom Read";
// Logs 1 to 3 have nodes of their own here, while "Data Log" and "Data Log 4" are separate texts
// above. Changing one of them leaves the others as they are.
inline constexpr const char* DataLog1 = "Data Log 1";
inline constexpr const char* DataLog2 = "Data Log 2";
inline constexpr const char* DataLog3 = "Data Log 3";
inline constexpr const char* Tou = "TOU";
inline constexpr const char* TenYearsHoliday = "Ten Years Holiday";
inline constexpr const char* PulseInput = "Pulse Input";
inline constexpr const char* AnalogInput = "Analog Input";
} // namespace Node

inline constexpr const char* ConfirmCaption = "Confirm";
// Goes with notices that have only an Ok button, while ConfirmCaption heads the Yes/No questions,
// as the data log page uses them.
inline constexpr const char* PromptCaption = "Prompt";
inline constexpr const char* OverLimitText = "Parameters are over limit. Writing failed.";
inline constexpr const char* DataLogBeingReadText
    = "The data log is being read. Please stop reading first if you want to go to other page!";
inline constexpr const char* ResetDemandQuestion = "Are you sure you want to reset demand registers?";

// ---- Settings writes ----

inline constexpr const char* ErrorCaption = "Error";
// A field that cannot be written: %1 the field, %2 the text, %3 and %4 the range.
inline constexpr const char* FieldNotNumberText = "%1: '%2' is not a valid number";
// With a field "Ratio", the text "70000" and the range 1 to 65535 this reads "Ratio: '70000' is
// out of range (1~65535)".
inline constexpr const char* FieldOutOfRangeText = "%1: '%2' is out of range (%3~%4)";
// Has only the gap for the field, because an empty selection leaves no text or range to quote.
inline constexpr const char* FieldNoChoiceText = "%1: no item is selected";
// The limits here are in the register's raw units, so they can differ from the numbers the user
// typed when a field is scaled.
inline constexpr const char* FieldNoFitText = "%1: '%2' does not fit the meter's register (%3~%4 raw)";
inline constexpr const char* SendParametersQuestion = "Are you sure you want to send these parameters to the device?";
inline constexpr const char* InvalidDeviceAddressText = "Invalid device address";
// The literal is broken within a sentence, and the compiler joins the pieces without adding
// anything. The space at the end of the first piece keeps "you" and "sure" apart.
inline constexpr const char* Dnp3AddressQuestion
    = "Warning: If you are using the communication channel 1, it will lose the communication connection. Are you "
      "sure you want to continue?";
inline constexpr const char* ResetEnergyQuestion = "Are you sure you want to reset energy?";

// Device-settings file and Send All.
inline constexpr const char* SettingsFileRefusedText
    = "The file '%1' could not be read or holds no Quorva K device settings. Nothing was changed.";
inline constexpr const char* SettingsFileNotWrittenText = "The device settings could not be written to '%1'.";
// Names the groups that were left out and has no gap to fill, so the wording has to be changed by
// hand if the set of groups skipped for another model changes.
inline constexpr const char* OtherModelNotSentText
    = "The device settings file was written for another model: its General, I/O module, alarm and module "
      "settings were not loaded, so nothing is sent.";

// System status page.
inline constexpr const char* SetClockQuestion = "Are you sure you want to set device clock?";
inline constexpr const char* ResetRunTimeQuestion = "Are you sure you want to reset Device Run-Time?";
// The gap is %s, which QString::arg does not recognise; the module's name has to be put in by
// replacing those two characters.
inline constexpr const char* ResetDICountersQuestion = "Are you sure you want to reset DI Counters of %s module?";
inline constexpr const char* RestartNetModuleQuestion = "Are you sure you want to restart QEM-Net module?";

// Alarms and the meter's logs.
inline constexpr const char* AlarmFieldName = "Alarm #%1 %2";
// Both gaps are filled in order: 3 and "Delay" give "Alarm #3 Delay".
inline constexpr const char* ResetMaxMinQuestion = "Are you sure you want to reset maximum and minimum registers?";
inline constexpr const char* ResetAlarmLogQuestion = "Are you sure you want to reset all Alarm Log flags?";
inline constexpr const char* ClearEventLogQuestion = "Are you sure you want to clear all of the event record?";
inline constexpr const char* EventReadFailedText
    = "The meter did not answer a window of the event log. Reading stopped.";

// Data logs.
inline constexpr const char* DataLogRegistersWrongText
    = "The value of Registers is wrong. Please click the [Clear All] button, and try again.";
// The %d is the log number as the user counts it. The data log page works with indexes from 0 and
// passes the index plus 1, so index 0 reads "Data Log 1".
inline constexpr const char* DataLogRecordSizeWrongText
    = "The value of Record Size is wrong. Please set Data Log %d Settings again.";
inline constexpr const char* DataLogParametersFullText = "Data Log Parameters are full.";
inline constexpr const char* DataLogTooManyText = "Too many Data Log Parameters!";
// Logs 1 to 3 share one notice and log 4 has its own, the same split as on the data log page,
// where 0x6000 serves the first three and 0x6400 the fourth.
inline constexpr const char* DataLog123EraseNotice = "Notice: Data Log 1, 2 and 3 will be erased!";
inline constexpr const char* DataLog4EraseNotice = "Notice: Data Log 4 will be erased!";
// Longer than the status text "Memory is being erased" that the data log page compares its label
// with, so the two cannot stand in for each other.
inline constexpr const char* DataLogErasingText = "Memory is being erased, please wait and try later.";
inline constexpr const char* DataLogReadQuestion = "Are you sure you want to read the data log?";
// Asked only when the user presses the stop button; a stop the page makes itself skips the
// question.
inline constexpr const char* DataLogStopQuestion = "Are you sure you want to stop reading the data log?";
inline constexpr const char* DataLogReadFailedText
    = "The meter did not answer a window of the data log. Reading stopped.";
inline constexpr const char* DataLogNoRecordSizeText
    = "The record size of Data Log %d is not known yet. Please wait until the log's information is shown.";
// Here %d is the number of used records, not a log number. The lower limit 1 is part of the text
// and has to agree with the check in ButtonReadAllClick.
inline constexpr const char* DataLogStartRecordText = "Start Record Num must be a number from 1 to %d.";

// Custom read list.
inline constexpr const char* CustomReadFullText = "Read Parameters are full.";
inline constexpr const char* CustomReadTooManyText = "Too many Read Parameters!";
// Network modules.
inline constexpr const char* RestartBACnetModuleQuestion = "Are you sure you want to restart QEM-BACnet module?";
inline constexpr const char* RestoreNetModuleQuestion
    = "Are you sure you want to restart QEM-Net module and restore all Net Module Settings to factory defaults?";
// Restoring also restarts the module, so this question names both effects, while
// RestartBACnetModuleQuestion covers the restart alone.
inline constexpr const char* RestoreBACnetModuleQuestion = "Are you sure you want to restart QEM-BACnet module and "
                                                           "restore all BACnet Module Settings to factory defaults?";
inline constexpr const char* CustomReadBytesWrongText
    = "The value of Bytes Used is wrong. Please click the [Clear All] button, and try again.";

// TOU and ten-year holidays.
inline constexpr const char* HolidaySpanText = "The scope of Holiday-setting is more than 10!";
inline constexpr const char* RestoreTouDefaultsQuestion = "Are you sure you want to restore TOU Settings to Defaults?";

} // namespace cstQuorvaK
