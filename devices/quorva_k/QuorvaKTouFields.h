#pragma once

#include "glbFlagWord.h"
#include "glbHolidayCodes.h"

#include <QString>
#include <array>

// The TOU calendar of a Quorva KT or KZ, named after the device-settings-file keys (a trailing
// "." of a key is not part of the name). Texts hold what the TOU page shows.
struct TQuorvaKTouSettings {
    QString YearTimeZoneNo; // seasons in use
    QString TariffNo;
    QString DailyNo; // segments per schedule
    QString DailyMeterNo; // schedules
    QString Weekend; // weekend day mask
    QString WeekendNo; // weekend schedule
    QString SpecialDayNo; // holidays in use
    TFlagWord TOUEnable;
    bool ResetInitialization = false;
    int BalanceType = 0; // 0 end of month, 1 on BalanceTime
    QString BalanceTime; // "DD HH:MM:SS"
    QString FaultStatusWord; // four hexadecimal digits, read only, not in the file
    std::array<QString, 12> TimeZone; // seasons, "MM-DD ID"
    std::array<std::array<QString, 14>, 14> DayTime; // [schedule][segment], "HH:MM TT"
    std::array<QString, 30> OfficialHoliday; // "MM-DD ID"
    TFlagWord WeekendsAlternative; // from firmware "3.50"
    std::array<QString, 12> ZoneWeekSetting; // "Zone"n"WeekSetting"
    std::array<QString, 12> ZoneWeekSchedule; // "Zone"n"WeekSchedule", "Su,Mo,Tu,We,Th,Fr,Sa"
};

// Daylight saving time: format 1 fixed dates, format 2 the n-th weekday of a month. Months,
// weekdays and week numbers are list indexes (January 0, Sunday 0, first 0).
struct TQuorvaKTouDstSettings {
    bool DSTEnable = false;
    int DSTFormat = 0;
    int DSTStartMonth1 = 0;
    QString DSTStartDay1, DSTStartHour1, EditDSTStartMinute1, DSTStartAjTime1;
    int DSTEndMonth1 = 0;
    QString DSTEndDay1, DSTEndHour1, DSTEndMinute1, DSTEndAjTime1;
    int DSTStartMonth2 = 0, DSTStartWeek2 = 0, DSTStartWeekNum2 = 0;
    QString DSTStartHour2, DSTStartMinute2, DSTStartAjTime2;
    int DSTEndMonth2 = 0, DSTEndWeek2 = 0, DSTEndWeekNum2 = 0;
    QString DSTEndHour2, DSTEndMinute2, DSTEndAjTime2;
};

// The ten-year holidays: year block k (0-9) holds Hiliday[k] ("Year"k"Hiliday"1..30, "MM-DD ID"),
// YearSettings[k] and HolidayNum[k] (keys "YearSettings"k+1 and "HolidayNum"k+1).
struct TQuorvaKTouHolidaySettings {
    TFlagWord HoliSetEnable;
    QString HolidayStartYear;
    QString HolidayEndYear;
    std::array<std::array<QString, 30>, 10> Hiliday;
    std::array<QString, 10> YearSettings;
    std::array<QString, 10> HolidayNum;
};

struct TQuorvaKTouFields {
    TQuorvaKTouSettings TouSettings;
    TQuorvaKTouDstSettings TouDstSettings;
    TQuorvaKTouHolidaySettings TouHolidaySettings;
    // The 50 holiday rules of the holiday-code dialog and of the meter's holiday-code table.
    THolidayCodeRows HolidayCodes;
    // The ten-year page's "Make Holiday Settings(10 Year)" is enabled; not in the file.
    bool HolidayCodeButtonEnabled = false;
};
