#pragma once

#include "glbFlagWord.h"
#include "glbHolidayCodes.h"
#include "glbNetModule.h"
#include "glbSettingsFileKeys.h"

#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <span>
#include <variant>

// The state one Quorva-P logic form keeps about its meter, apart from what every device keeps.
// The logic form derives from this, so pages, decoders and writers name the fields on the form.
//
// Settings fields are named after their device-settings-file keys and hold values the way the
// pages show them: typed numbers as texts, list choices as item indexes, check boxes as flags.
// A key that C++ cannot spell (a full stop, an index) is given by QuorvaPSettingKeys().

struct TQuorvaPGeneralSettings {
    QString Password;
    QString Address;
    QString Baudrate;
    int VoltageWiring = 0;
    int CurrentWiring = 0;
    int Parity = 0;
    QString PT1;
    QString PT2;
    QString CT1;
    QString CT2;
    int PowerQCalculationMethod = 0;
    QString BacklightTime;
    QString DemandWndInterval;
    int VARPF = 0;
};

// Meters from firmware "3.01".
struct TQuorvaPGeneralSettings3 {
    QString CT41;
    QString CT42;
    int IaDirection = 0;
    int IbDirection = 0;
    int IcDirection = 0;
    int INValueType = 0;
    int EnergyReadingType = 0;
    bool SealsCommCh1 = false;
    bool SealsCommCh2 = false;
    bool SealsDeviceRunTime = false;
    bool SealsDICounters = false;
    bool SealsClockandTOU = false;
    int DemandType = 0;
    QString DemandSubCycle;
    // The meter's word for the wiring check on is 10.
    static constexpr std::uint16_t WiringCheckOnWord = 10;
    TFlagWord WiringCheckEnabled;
    QString WiringCheckPF;
    int WiringCheckLoadType = 0;
    QString Address2;
    QString RatedU;
    QString RatedI;
    QString SAGLevel;
    QString SAGHalfcycle;
    QString VFailLevel;
    QString OverILevel;
    int ROOutput = 0;
};

struct TQuorvaPOutputSettings {
    int DO1Type = 0;
    int DO2Type = 0;
    int DO1Output = 0;
    int DO2Output = 0;
    QString DOPulseWidth;
    QString DOPulseConst;
    int DO1AlarmItems = 0;
    int DO1AlarmOperator = 0;
    QString DO1AlarmSetpoint;
    int DO2AlarmItems = 0;
    int DO2AlarmOperator = 0;
    QString DO2AlarmSetpoint;
    QString DOAlarmDelay;
    int AlarmBacklight = 0;
    QString Baudrate2;
    int Parity2 = 0;
    int DI1Type = 0;
    int DI2Type = 0;
    int DI3Type = 0;
    int DI4Type = 0;
    QString DIPulseConst;

    int DIType(int channel) const; // channel 0-3
    void SetDIType(int channel, int type);
};

struct TQuorvaPNetModuleSettings : TNetModuleSettings {
    // Not in the settings file: the module's MAC and the visibility of its two labels.
    QString MacAddressText;
    std::array<bool, 2> MacAddressVisible {};
};

struct TQuorvaPNetModule2Settings {
    QString MNet_DeviceDescription;
    int MNet_Language = 0;
    QString MNet_Password;
    QString MNet_MailFrom;
    QString MNet_MailTo1;
    QString MNet_MailTo2;
    QString MNet_MailTo3;
    QString MNet_MailSubject;
    QString MNet_MailInterval;
    QString MNet_MailServer;
    QString MNet_SMTPUserName;
    QString MNet_SMTPUserPassword;
    bool MNet_Mail_RealTimeMetering = false;
    bool MNet_Mail_Energy = false;
    bool MNet_Mail_Harmonics = false;
    bool MNet_Mail_Sequence = false;
    bool MNet_Mail_MaxandMin = false;
    bool MNet_Mail_AlarmRecord = false;
    bool MNet_Mail_SOERecord = false;
    bool MNet_Mail_PQRecord = false;
    bool MNet_Mail_AlarmEvent = false;
    bool MNet_Mail_SOEEvent = false;
    bool MNet_Mail_PQEvent = false;
};

// A mail content of the module's content word: its field and its bit.
struct TQuorvaPMailContent {
    bool TQuorvaPNetModule2Settings::*Field;
    int Bit;
};
// The contents the word holds: eleven from firmware "3.01", six before it (no sequence, alarm or
// PQ contents).
std::span<const TQuorvaPMailContent> QuorvaPMailContents(bool firmware3);

// Keys "YearTimeZoneNo." .. "SpecialDayNo." end with a full stop; "TimeZone1".."TimeZone12",
// "OfficialHoliday1".."30", "DayTime1_1".."DayTime14_14" (schedule, then segment).
struct TQuorvaPTouSettings {
    QString YearTimeZoneNo;
    QString TariffNo;
    QString DailyNo;
    QString DailyMeterNo;
    QString Weekend;
    QString WeekendNo;
    QString SpecialDayNo;
    TFlagWord TOUEnable;
    bool ResetInitialization = false;
    QString BalanceTime;
    QString FaultStatusWord; // shown only: never written, not in the settings file
    int BalanceType = 0;
    std::array<QString, 12> TimeZone;
    std::array<QString, 30> OfficialHoliday;
    std::array<std::array<QString, 14>, 14> DayTime; // [schedule - 1][segment - 1]
};

struct TQuorvaPTouDstSettings {
    bool DSTEnable = false;
    int DSTFormat = 0;
    int DSTStartMonth1 = 0;
    QString DSTStartDay1;
    QString DSTStartHour1;
    QString EditDSTStartMinute1;
    QString DSTStartAjTime1;
    int DSTEndMonth1 = 0;
    QString DSTEndDay1;
    QString DSTEndHour1;
    QString DSTEndMinute1;
    QString DSTEndAjTime1;
    int DSTStartMonth2 = 0;
    int DSTStartWeek2 = 0;
    int DSTStartWeekNum2 = 0;
    QString DSTStartHour2;
    QString DSTStartMinute2;
    QString DSTStartAjTime2;
    int DSTEndMonth2 = 0;
    int DSTEndWeek2 = 0;
    int DSTEndWeekNum2 = 0;
    QString DSTEndHour2;
    QString DSTEndMinute2;
    QString DSTEndAjTime2;
};

// The ten-year holiday table.
using TQuorvaPHolidayYear = THolidayYear;
using TQuorvaPTouHolidaySettings = TTenYearHolidaySettings;

// The rows of the holiday-code definition dialog: keys "ActualDate"n, "HolidayCode"n, "Sched"n of
// the shared holiday-code section.
using TQuorvaPHolidayCodes = THolidayCodeRows;

// Kept by the program alone: keys "DI"k"_Name", "_Ratio", "_Category", "_Unit".
struct TQuorvaPPulseInputSettings {
    std::array<QString, 4> Name;
    std::array<double, 4> Ratio { 1.0, 1.0, 1.0, 1.0 };
    std::array<QString, 4> Category;
    std::array<QString, 4> Unit;
};

// PT, CT and neutral CT ratios; NaN where one cannot be computed (TransformerRatio). A meter not
// read yet scales by 1, as its values are shown.
struct TQuorvaPRatios {
    double Pt = 1.0;
    double Ct = 1.0;
    double NeutralCt = 1.0;
};

struct TQuorvaPFields {
    // Scaling to primary values, derived from the General blocks.
    double PtRatio = 1.0;
    double CtRatio = 1.0;
    double NeutralCtRatio = 1.0;
    double PtSecondary = 0.0;
    double CtSecondary = 0.0;
    double NeutralCtSecondary = 0.0;
    // The ratios the meter holds as last read, for the set points written to it: unlike the ratios
    // shown, one a read could not compute (a secondary of 0) stays unknown and refuses the set
    // points it scales.
    TQuorvaPRatios MeterRatios;
    int CurrentInputType = 0;
    bool LineToLineWiring = false;
    int EnergyResolution = 0; // 1: energies in 0.001 units
    std::uint8_t PendingDeviceAddress = 0;
    std::array<std::int32_t, 12> SequenceComponents {};
    bool SequenceComponentsFilled = false;
    std::array<std::int32_t, 5> PhaseAngles {}; // 0.1 degree
    bool PhaseAnglesFilled = false;
    std::array<bool, 14> MonitoringPartFlags {};

    TQuorvaPGeneralSettings GeneralSettings;
    TQuorvaPGeneralSettings3 GeneralSettings3;
    TQuorvaPOutputSettings OutputSettings;
    TQuorvaPNetModuleSettings NetModuleSettings;
    TQuorvaPNetModule2Settings NetModule2Settings;
    TQuorvaPTouSettings TouSettings;
    TQuorvaPTouDstSettings TouDstSettings;
    TQuorvaPTouHolidaySettings TouHolidaySettings;
    bool HolidayButtonEnabled = false; // not in the settings file
    TQuorvaPHolidayCodes HolidayCodes;
    TQuorvaPPulseInputSettings PulseInputSettings;
};

// Every settings field under its file key, in the file's key order: the order of the blocks, but
// "Parity" before "VoltageWiring", "BalanceType" before "BalanceTime" and the pulse-input ratios
// after the units. The meter's settings go in section "Quorva-P5" (the firmware-3 keys only with
// `firmware3`), the program's own pulse-input settings in "QuorvaP5_PulseInput".
TSettingsFileKeys QuorvaPSettingKeys(TQuorvaPFields& fields, bool firmware3 = true);
