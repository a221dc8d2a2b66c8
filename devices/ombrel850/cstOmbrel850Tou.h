#pragma once

// User texts of the Ombrel 850 TOU, ten-year holiday and Send All work.
namespace cstOmbrel850 {

inline constexpr const char* HolidayRangeText = "The scope of Holiday-setting is more than 10!";
inline constexpr const char* RestoreTouQuestion = "Are you sure you want to restore TOU Settings to factory defaults?";
inline constexpr const char* HolidayCodeDialogName = "TFormOmb850_TOUHolidayCodeDefination";
inline constexpr const char* HolidayFullYearsText = "In %s, the extra holiday schedules is invalid.";

// The TOU page's fault report: bits 0-7 of register 0x1090, then bits 0-7 of 0x1091.
inline constexpr const char* TouFaultTexts[16] = { "Tariff Number is error.", "Segment setting number is error.",
    "Schedule setting number is error.", "Season number is exceed.", "Setting of season parameter is error.",
    "Holiday number is exceed.", "Setting of holiday is error.", "Weekend day setting is error.",
    "Setting status of schedule number 1 is error.", "Setting status of schedule number 2 is error.",
    "Setting status of schedule number 3 is error.", "Setting status of schedule number 4 is error.",
    "Setting status of schedule number 5 is error.", "Setting status of schedule number 6 is error.",
    "Setting status of schedule number 7 is error.", "Setting status of schedule number 8 is error." };

} // namespace cstOmbrel850
