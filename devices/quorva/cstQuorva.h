#pragma once

// User texts of the classic Quorva family (Quorva, Quorva-S and their -G variants), kept in one place.
namespace cstQuorva {

// The form's first caption, replaced by the device caption once the device is attached.
inline constexpr const char* SeriesCaption = "(Quorva Series)";
// Base name of the family's log templates in "TMPL/".
inline constexpr const char* MonitoringTemplateName = "Mon_Quorva";
inline constexpr const char* ModelNames[2] = { "Quorva", "Quorva-S" };

inline constexpr const char* UnknownDeviceType = "Unknown device type '%s'";
inline constexpr const char* Unknown = "Unknown";
inline constexpr const char* PromptCaption = "Prompt";
inline constexpr const char* ConfirmCaption = "Confirm";
inline constexpr const char* ErrorCaption = "Error";

// Tree nodes.
namespace Node {
inline constexpr const char* RealTimeMetering = "Real-Time Metering";
inline constexpr const char* DigitalIO = "Digital I/O";
inline constexpr const char* Energy = "Energy";
inline constexpr const char* Harmonics = "Harmonics";
inline constexpr const char* Thd = "THD";
inline constexpr const char* VoltageSpectrum = "Voltage Spectrum";
inline constexpr const char* CurrentSpectrum = "Current Spectrum";
inline constexpr const char* PhaseAngles = "Phase Angles";
inline constexpr const char* MaxAndMin = "Max and Min";
inline constexpr const char* AlarmLog = "Alarm Log";
inline constexpr const char* DeviceInformation = "Device Information";
inline constexpr const char* General = "General";
inline constexpr const char* Alarm = "Alarm";
// Removed (by contained text) on every model but the Quorva-S.
inline constexpr const char* Spectrum = "Spectrum";
} // namespace Node

// Questions of the reading pages.
inline constexpr const char* Relay1OnQuestion = "Are you sure you want to switch Relay 1 on?";
inline constexpr const char* Relay1OffQuestion = "Are you sure you want to switch Relay 1 off?";
inline constexpr const char* Relay2OnQuestion = "Are you sure you want to switch Relay 2 on?";
inline constexpr const char* Relay2OffQuestion = "Are you sure you want to switch Relay 2 off?";
inline constexpr const char* EnergyPresetCaption = "Initializing energy (Are you sure?)";
inline constexpr const char* EnergyPresetPrompt = "Please input new value: (kWh/kvarh)";
inline constexpr const char* EnergyPresetRange
    = "The energy value must be between 0 and 429496729.5 (kWh/kvarh); nothing was sent.";
inline constexpr const char* ResetEnergyQuestion = "Are you sure you want to reset energy?";
inline constexpr const char* ResetMaxMinQuestion = "Are you sure you want to reset maximum and minimum registers?";
inline constexpr const char* SetClockQuestion = "Are you sure you want to set device clock?";

inline constexpr const char* ForeignSettingsFile
    = "The file '%1' holds no settings of a Quorva meter; nothing was imported.";
inline constexpr const char* SettingsFileNotWritten = "The settings could not be written to '%1'.";

inline constexpr const char* ListSaveFilter = "Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv|Excel file (*.xls)|*.xls";

} // namespace cstQuorva
