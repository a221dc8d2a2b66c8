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
inline constexpr const char* CurrentWiringTexts[3] = { "3CT", "1CT", "2CT" };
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
inline constexpr const char* BidiEnergyTexts[13]
    = { "Undefined", "Ep", "Ep_a", "Ep_b", "Ep_c", "Eq", "Eq_a", "Eq_b", "Eq_c", "Es", "Es_a", "Es_b", "Es_c" };
inline constexpr const char* ModuleSOETexts[7]
    = { "None", "QEM-IOA1", "QEM-IOB1", "QEM-IOC1", "QEM-IOA2", "QEM-IOB2", "QEM-IOC2" };

} // namespace cstQuorvaK
