/*
 * Supplies the captions, questions and message texts of the family's pages as plain C strings,
 * which the pages turn into QString with fromLatin1, so a character outside Latin-1 would be shown
 * wrongly. Texts holding %1 or %2 are templates that have to be filled before they are shown. The
 * definitions are inline constexpr, so several source files can include them without a clash at
 * link time. Wording can be changed freely, but the order of an array's entries carries meaning.
 */
#pragma once

// User texts of the Ferix 600 DC family, kept in one place.
namespace cstFerix600 {

inline constexpr const char* SeriesCaption = "(Ferix 600 Series)";
inline constexpr const char* MonitoringTemplateName = "Mon_Ferix600";
// Position 0 is the 620 and position 1 the 640, so a device type of 15 or 16 has to be brought
// down to 0 or 1 before it can index this array.
inline constexpr const char* GroupTypeNames[2] = { "Ferix 620", "Ferix 640" };
inline constexpr const char* UnknownDeviceType = "Unknown device type '%1'";
inline constexpr const char* Unknown = "Unknown";
inline constexpr const char* Hours = "Hours";
inline constexpr const char* On = "ON";
inline constexpr const char* Off = "OFF";

// Captions of the family's message boxes.
inline constexpr const char* ConfirmCaption = "Confirm";
inline constexpr const char* PromptCaption = "Prompt";
// The data log page puts refusals and failed read steps under this caption; its other step
// messages go under PromptCaption.
inline constexpr const char* ErrorCaption = "Error";

inline constexpr const char* OverLimitText = "Parameters are over limit. Writing failed.";
inline constexpr const char* InvalidAddressText = "Invalid device address";
inline constexpr const char* SendParametersText = "Are you sure you want to send these parameters to the device?";
inline constexpr const char* DataLogBeingReadText
    = "The data log is being read. Please stop reading first if you want to go to other page!";
inline constexpr const char* ClearDataLogText
    = "Notice: This operation will clear data log. Are you sure you want to continue?";
inline constexpr const char* TooManyChannelsText = "The data log can hold 13 channels at most; %1 are chosen.";
// The limits are those of a signed 32-bit number counted in hundredths: 2147483647 / 100 =
// 21474836.47 and -2147483648 / 100 = -21474836.48.
inline constexpr const char* PresetRangeText
    = "The value %1 is out of range: the meter holds -21474836.48 to 21474836.47.";
inline constexpr const char* ImportNoSectionText
    = "The file holds no settings of this device type (section \"%1\"). Nothing was loaded.";

// Record log.
inline constexpr const char* RemainingText = "Remaining";
// Shown when the low byte of the log's status word is 0xFE; any other value gives NormalText.
inline constexpr const char* BeingErasedText = "Being erased";
inline constexpr const char* NormalText = "Normal";
inline constexpr const char* RecordNumberCaption = "Record Number";
inline constexpr const char* TimeCaption = "Time";
inline constexpr const char* StartReadingText = "Are you sure you want to start reading it?";
inline constexpr const char* ClearLogText = "Are you sure you want to clear data log?";
inline constexpr const char* UndefinedStatusText = "Undefined status. Please try again!";
inline constexpr const char* LogErasingText = "The data log is being erased. Please try again later!";
inline constexpr const char* InvalidStartText = "Invalid start record number. Please try again!";
// %1 stands for the record that came and %2 for the one requested, so the arguments must be filled
// in that order.
inline constexpr const char* WrongWindowText
    = "The meter kept answering with record %1 when record %2 was asked for. The read has stopped.";
inline constexpr const char* NoWindowText
    = "The meter reports %1 records per read window, which cannot be read with %2 channel(s). "
      "The read has stopped.";
// The position is the read mode. Modes 3 and 4 are modes 1 and 2 with the start given as a time,
// and the data log page subtracts 2 to get from one to the other, so the entries must keep this
// order.
inline constexpr const char* ReadModes[5] = { "Read newest 50 records", "Read 1000 records", "Read 64000 records",
    "Read 1000 records (Select Time)", "Read 64000 records (Select Time)" };

// Tree nodes.
namespace Node {
// The inner namespace keeps short names such as General and DataLog out of the pages that open
// cstFerix600 with a using directive.
inline constexpr const char* RealTimeMetering = "Real-Time Metering";
inline constexpr const char* DataLog = "Data Log";
inline constexpr const char* DeviceInformation = "Device Information";
inline constexpr const char* General = "General";
} // namespace Node

// Page questions.
inline constexpr const char* RelayOffText = "Are you sure you want to switch Relay %1 off?";
inline constexpr const char* RelayOnText = "Are you sure you want to switch Relay %1 on?";
inline constexpr const char* ResetEnergyText = "Are you sure you want to reset energy?";
inline constexpr const char* ResetChargeText = "Are you sure you want to reset charge?";
inline constexpr const char* ResetCounterText = "Are you sure you want to reset DI Counter %1?";
inline constexpr const char* ResetMaxMinText = "Are you sure you want to reset maximum and minimum records?";
inline constexpr const char* ResetRunTimeText = "Are you sure you want to reset Device Run-Time?";
inline constexpr const char* ResetLoadTimeText = "Are you sure you want to reset Load Run-Time?";
inline constexpr const char* SetClockText = "Are you sure you want to set device clock?";
inline constexpr const char* EnergyPresetCaption = "Initializing energy (Are you sure?)";
inline constexpr const char* EnergyPresetPrompt = "Please input new value: (kWh)";
inline constexpr const char* ChargePresetCaption = "Initializing charge (Are you sure?)";
inline constexpr const char* ChargePresetPrompt = "Please input new value: (Ah)";

} // namespace cstFerix600
