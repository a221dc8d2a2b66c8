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

} // namespace cstQuorvaP
