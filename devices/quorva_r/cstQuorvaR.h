#pragma once

// User texts of the X-series (Quorva-R) family, kept in one place.
namespace cstQuorvaR {

// The form's first caption, replaced by the device caption once the device is attached.
inline constexpr const char* SeriesCaption = "(Quorva-R Series)";

// Model names by model index 1-4 (index 0 unused).
inline constexpr const char* ModelNames[5] = { "", "Quorva-R4", "Quorva-R5", "Quorva-R6", "Quorva-R7" };

// Shown once per run of identifications that do not fit the model; %s is the device code.
inline constexpr const char* UnknownDeviceType = "Unknown device type '%s'";

// The password gate.
inline constexpr const char* PasswordWrong = "Password is wrong. Can't send these parameters to the device!";
inline constexpr const char* CaptionConfirm = "Confirm";

// A time or date in a reply that no clock can hold.
inline constexpr const char* TimeDateEncode = "Invalid argument to time/date encode";
inline constexpr const char* CaptionConversionError = "Conversion Error";

// The days of a duration ("3 Days 04:05:06").
inline constexpr const char* Days = "Days";

} // namespace cstQuorvaR

namespace cstQuorvaR {

// Command questions of the reading pages.
inline constexpr const char* RelayOn = "Are you sure you want to switch Relay %1 on?";
inline constexpr const char* RelayOff = "Are you sure you want to switch Relay %1 off?";
inline constexpr const char* ClearDemandMemory
    = "Are you sure you want to reset all demand registers, including peak demand registers?";
inline constexpr const char* ClearDemandPeak = "Are you sure you want to reset peak demand registers?";
inline constexpr const char* SyncDemand
    = "Are you sure you want to synchronize demand calculation of all the devices on the bus?";
inline constexpr const char* ClearAlarmFlag = "Are you sure you want to reset all Alarm Log flags?";
inline constexpr const char* ClearSOEFlag = "Are you sure you want to reset all SOE Log flags?";
inline constexpr const char* ClearWaveFlag = "Are you sure you want to reset all Waveform Log flags?";
inline constexpr const char* TimeRecStat = "Are you sure you want to reset the Trending Log flag?";
inline constexpr const char* DevRunTimeClear = "Are you sure you want to reset Device Run-Time?";
inline constexpr const char* CaliClock = "Are you sure you want to set device clock?";

// The energy preset.
inline constexpr const char* PresetCaption = "Initializing energy (Are you sure?)";
inline constexpr const char* PresetPrompt = "Please input new value: (kWh/kvarh/kVAh)";
inline constexpr const char* CaptionError = "Error";

// Log retrieval.
inline constexpr const char* WaveRetrievalFailed = "Failed to retrieve Waveform Log";
inline constexpr const char* TrendRetrievalFailed = "Failed to retrieve Trending Log";

} // namespace cstQuorvaR

namespace cstQuorvaR {

// The Settings tree, one node per settings group in the groups' order.
inline constexpr const char* SettingsNodes[8]
    = { "General", "Digital I/O", "Demand", "Energy", "TOU Schedules", "Alarm", "Voltage Eligibility Ratio", "Other" };

// Settings writes and the device-settings file.
inline constexpr const char* InvalidDeviceAddress = "Invalid device address";
inline constexpr const char* SendQuestion = "Are you sure you want to send these parameters to the device?";
inline constexpr const char* SettingsSection = "Quorva-R";
inline constexpr const char* ForeignSettingsFile
    = "The file '%1' holds no Quorva-R device settings (section [Quorva-R]). Nothing was loaded.";
inline constexpr const char* SettingsFileNotWritten = "The device settings could not be written to '%1'.";

// Energy page actions.
inline constexpr const char* StartFreezing = "Are you sure you want to start freezing energy?";
inline constexpr const char* ResetRealTimeEnergy = "Are you sure you want to reset real-time energy?";
inline constexpr const char* RestoreTouDefaults
    = "Are you sure you want to restore TOU schedules settings to factory defaults?";
inline constexpr const char* ResetTou = "Are you sure you want to reset all Time of Use registers?";

} // namespace cstQuorvaR

namespace cstQuorvaR {

// Voltage eligibility actions and the send of all pages.
inline constexpr const char* ResetEligibility
    = "Are you sure you want to reset all Voltage Eligibility Ratio registers?";
inline constexpr const char* FreezeEligibility = "Are you sure you want to start freezing Voltage Eligibility Ratio?";
inline constexpr const char* SendAllNoConnection = "The device is attached to no connection. No settings were sent.";

} // namespace cstQuorvaR
