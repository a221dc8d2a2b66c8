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

