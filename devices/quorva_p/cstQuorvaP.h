#pragma once

// User texts of the Quorva-P family, kept in one place.
namespace cstQuorvaP {

// The form's first caption, replaced by the device caption once the device is attached.
inline constexpr const char* SeriesCaption = "(Quorva-P Series)";
// Base names of the family's log templates in "TMPL/": the older register map, and from "3.01".
inline constexpr const char* MonitoringTemplateName = "Mon_Quorva-P";
inline constexpr const char* MonitoringTemplateName9 = "Mon_Quorva-P9";

// Model names by model index (the device type texts of the Add Device list).
inline constexpr const char* ModelNames[4] = { "Quorva-P3", "Quorva-P4", "Quorva-P5", "Quorva-P6" };

// Shown once per run of identifications that name no model of the family; %s is the device code.
inline constexpr const char* UnknownDeviceType = "Unknown device type '%s'";

// Captions and texts of the settings writes and the device-settings file.
inline constexpr const char* ConfirmCaption = "Confirm";
inline constexpr const char* PromptCaption = "Prompt";
inline constexpr const char* ErrorCaption = "Error";
inline constexpr const char* InvalidDeviceAddress = "Invalid device address";
inline constexpr const char* SendQuestion = "Are you sure you want to send these parameters to the device?";
inline constexpr const char* ResetEnergyQuestion = "Are you sure you want to reset energy?";
inline constexpr const char* RestartModuleQuestion = "Are you sure you want to restart QEM-Net module?";
inline constexpr const char* RestoreModuleQuestion
    = "Are you sure you want to restart QEM-Net module and restore all Net Module Settings to factory defaults?";
inline constexpr const char* ClearDICountersQuestion = "Are you sure you want to clear DI counters?";
// %1 the file, %2 the section this device reads.
inline constexpr const char* ForeignSettingsFile
    = "The file '%1' holds no Quorva-P settings (section [%2]); nothing was loaded.";
inline constexpr const char* SettingsFileNotWritten = "The settings could not be written to '%1'.";

// The TOU pages and the holiday-code dialog.
inline constexpr const char* HolidayRangeTooLong = "The scope of Holiday-setting is more than 10!";
inline constexpr const char* RestoreTouDefaultsQuestion = "Are you sure you want to restore TOU Settings to Defaults?";
inline constexpr const char* HolidayFullYears = "In %s,the extra holiday schedules is invalid";

} // namespace cstQuorvaP
