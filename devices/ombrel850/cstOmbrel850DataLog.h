#pragma once

// User texts of the Ombrel 850 data-log pages (reading page and the three settings pages).
namespace cstOmbrel850 {

inline constexpr const char* DataLogNames[3] = { "Data Log 1 ", "Data Log 2 ", "Data Log 3 " };
inline constexpr const char* DataLogCountItems[5] = { "Read newest 50 records", "Read 1000 records",
    "Read 64000 records", "Read 1000 records (Select Time)", "Read 64000 records (Select Time)" };

inline constexpr const char* DataLogReadQuestion = "Are you sure you want to read the data log?";
inline constexpr const char* DataLogStopQuestion = "Are you sure you want to stop reading the data log?";
inline constexpr const char* DataLogErasingText = "Memory is being erased, please wait and try later.";
// Refusals of a read that has nothing sensible to ask for.
inline constexpr const char* DataLogNoRecordSizeText
    = "The record size of Data Log %1 is not known yet. Please wait until the log's information is shown.";
inline constexpr const char* DataLogStartRecordText = "Start Record Num must be a number from 1 to %1.";

// The memory status of a window reply.
inline constexpr const char* StatusFault = "Fault";
inline constexpr const char* StatusErasing = "Memory is being erased";
inline constexpr const char* StatusReady = "Memory is ready";
inline constexpr const char* StatusNormal = "Normal";

// Settings pages.
inline constexpr const char* DataLogParametersFullText = "Data Log Parameters are full.";
inline constexpr const char* DataLogTooManyText = "Too many Data Log Parameters!";
inline constexpr const char* DataLogEraseNotice = "Notice: Data Log 1, 2 and 3 will be erased!";

} // namespace cstOmbrel850
