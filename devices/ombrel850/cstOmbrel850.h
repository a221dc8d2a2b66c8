#pragma once

// User texts of the Ombrel 850 family, kept in one place.
namespace cstOmbrel850 {

// The form's first caption, replaced by the device caption once the device is attached.
inline constexpr const char* SeriesCaption = "(Ombrel 850 Series)";
// Base name of the family's log templates in "TMPL/".
inline constexpr const char* MonitoringTemplateName = "Mon_Ombrel850";
// The name of a type-18 device whose meter is an Ombrel 851 of the firmware that runs as an 852.
inline constexpr const char* VariantName = "Ombrel 851";

// Captions of the family's message boxes.
inline constexpr const char* ConfirmCaption = "Confirm";
inline constexpr const char* PromptCaption = "Prompt";
inline constexpr const char* ErrorCaption = "Error";

// Shown once per run of identifications that name no model of the family; %s is the model part.
inline constexpr const char* UnknownDeviceType = "Unknown device type '%s'";
inline constexpr const char* InvalidAddressText = "Invalid device address";
inline constexpr const char* RestoreUserAndCtQuestion
    = "Are you sure you want to restore User and CT Settings to factory defaults?";
inline constexpr const char* RestoreNetModuleQuestion
    = "Are you sure you want to restart QEM-Net module and restore all Net Module Settings to factory defaults?";
inline constexpr const char* RestartNetModuleQuestion = "Are you sure you want to restart QEM-Net module?";
inline constexpr const char* OverLimitText = "Parameters are over limit. Writing failed.";
inline constexpr const char* SendParametersText = "Are you sure you want to send these parameters to the device?";
inline constexpr const char* DataLogBeingReadText
    = "The data log is being read. Please stop reading first if you want to go to other page!";
inline constexpr const char* RegistersWrongText
    = "The value of Registers is wrong. Please click the [Clear All] button, and try again.";

// The device-settings file.
inline constexpr const char* ForeignSettingsFile
    = "The file '%1' holds no settings of an Ombrel 850 meter; nothing was imported.";
inline constexpr const char* SettingsFileNotWritten = "The settings could not be written to '%1'.";
// %1 the file; %2 why, the setting named.
inline constexpr const char* SettingsFileNotSaved = "Nothing was saved to '%1': %2";

// Page names: the Readings tree, then the Settings tree ("Power Meter" and its pages, then "Pulse Input").
inline constexpr const char* ReadingsPages[10] = { "Real-Time Metering", "DI and RO", "Energy", "Demand", "Harmonics",
    "SOE Log", "Alarm Log", "System Event Log", "Data Log", "Device Information" };
inline constexpr const char* PowerMeterNode = "Power Meter";
inline constexpr const char* SettingsPages[11] = { "General", "User and CT", "DI, RO and Event", "Alarm", "Net Module",
    "Net Module 2", "Data Log 1", "Data Log 2", "Data Log 3", "TOU", "Ten Years Holiday" };
inline constexpr const char* PulseInputNode = "Pulse Input";

// Measurement names (monitor parameter names) and their sources.
inline constexpr const char* CategoryCaptions[4]
    = { "Real-Time Metering(Incoming)", "Real-Time Metering(User)", "Demand(Incoming)", "Demand(User)" };
inline constexpr const char* SourceR1 = "R1";
inline constexpr const char* SourceR2 = "R2";
inline constexpr const char* SourceD1 = "D1";
inline constexpr const char* SourceD2 = "D2";
inline constexpr const char* Incoming = "Incoming";

inline constexpr const char* RealTimeIncomingItems[29] = { "Frequency", "Volts AN", "Volts BN", "Volts CN",
    "Volts LN Average", "Volts AB", "Volts BC", "Volts CA", "Volts LL Average", "I A", "I B", "I C", "I Average",
    "Watt Total", "VAR Total", "VA Total", "Pwr Factor Total", "Watt A", "Watt B", "Watt C", "VAR A", "VAR B", "VAR C",
    "VA A", "VA B", "VA C", "Pwr Factor A", "Pwr Factor B", "Pwr Factor C" };
inline constexpr const char* RealTimeChannelItems[5] = { "I A", "Watt A", "VAR A", "VA A", "Pwr Factor A" };
inline constexpr const char* RealTimeUserItems[4] = { "Watt Total", "VAR Total", "VA Total", "Pwr Factor Total" };
inline constexpr const char* DemandIncomingItems[30]
    = { "Watt Total", "Watt Total (Pred.)", "VAR Total", "VAR Total (Pred.)", "VA Total", "VA Total (Pred.)", "I A",
          "I A (Pred.)", "Watt A", "Watt A (Pred.)", "VAR A", "VAR A (Pred.)", "VA A", "VA A (Pred.)", "I B",
          "I B (Pred.)", "Watt B", "Watt B (Pred.)", "VAR B", "VAR B (Pred.)", "VA B", "VA B (Pred.)", "I C",
          "I C (Pred.)", "Watt C", "Watt C (Pred.)", "VAR C", "VAR C (Pred.)", "VA C", "VA C (Pred.)" };
inline constexpr const char* DemandChannelItems[8]
    = { "I A", "I A (Pred.)", "Watt A", "Watt A (Pred.)", "VAR A", "VAR A (Pred.)", "VA A", "VA A (Pred.)" };
inline constexpr const char* DemandUserItems[6]
    = { "Watt Total", "Watt Total (Pred.)", "VAR Total", "VAR Total (Pred.)", "VA Total", "VA Total (Pred.)" };

// Value units (each begins with a blank).
inline constexpr const char* UnitPercent = " %";
inline constexpr const char* UnitVolt = " V";
inline constexpr const char* UnitAmpere = " A";
inline constexpr const char* UnitKw = " kW";
inline constexpr const char* UnitKvar = " kvar";
inline constexpr const char* UnitKva = " kVA";
inline constexpr const char* UnitHz = " Hz";
inline constexpr const char* UnitKwh = " kWh";
inline constexpr const char* UnitKvarh = " kvarh";
inline constexpr const char* UnitKvah = " kVAh";

// CT types of the 18-input models, by their register codes.
inline constexpr const char* CtType80 = "80mA";
inline constexpr const char* CtType100 = "100mA";
inline constexpr const char* CtTypeRct = "RCT";
inline constexpr const char* CtType333 = "333mV";

// DI and RO pages: relay switching and DI counter clearing (%1 is the relay or DI number).
inline constexpr const char* RelayOffQuestion = "Are you sure you want to switch Relay %1 off?";
inline constexpr const char* RelayOnQuestion = "Are you sure you want to switch Relay %1 on?";
inline constexpr const char* ClearDiQuestion = "Are you sure you want to reset DI %1 Counter?";
inline constexpr const char* SystemEvents[12]
    = { "Restart", "DI Synchronization Demand", "Command Synchronization Demand", "Reset Energy",
          "Reset Device Run-Time", "Reset Bettery Run-Time", "Modify System Parameters", "Set Initial Energy",
          "Modify TOU Settings", "Set Clock", "Reverse Power", "Reset DI Pulse Counter" };
inline constexpr const char* DiUnits[5] = { "t", "m3", "kWh", "RMB", "$" };

} // namespace cstOmbrel850
