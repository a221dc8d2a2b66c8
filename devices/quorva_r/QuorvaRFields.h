#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include "glbFlagWord.h"
#include "glbMain.h"

#include <array>

// The X-series settings fields, one per key of the family's device-settings file (383), in eight
// groups (one per Settings page), each named after its key. The decoder fills them from the
// meter's settings blocks, the Settings pages load and store them, the settings file keeps them
// (its key table is QuorvaR::SettingKeys). Every value is empty, 0, false or 0.0 until something
// sets it. Times and dates are day counts from 30 December 1899 (see EncodeTimeValue); a date
// of 0 stands for no date.

struct TQuorvaRGeneralFields {
    QString Password;
    QString Address;
    QString Baudrate;
    int VoltageWiring = 0;
    int CurrentWiring = 0;
    QString PT1;
    QString PT2;
    QString CT1;
    int IaDirection = 0;
    int IbDirection = 0;
    int IcDirection = 0;
    QString BacklightTime;
};

struct TQuorvaRDigitalIOFields {
    int DOType = 0;
    int DO1Output = 0;
    int DO2Output = 0;
    QString DOPulseWidth;
    QString DOPulseConst;
    int ROType = 0;
    int RO1Output = 0;
    QString RO1MomentaryOnTime;
    int RO2Output = 0;
    QString RO2MomentaryOnTime;
};

struct TQuorvaRDemandFields {
    QString DemandPeriod;
    QString DemandSubperiod;
    int DemandCalculationMethod = 0;
    int DISyncDemandSelect = 0;
    int DISyncDemandCondition = 0;
};

struct TQuorvaREnergyFields {
    int EnergyMode = 0;
    int PowerSCalculationMethod = 0;
    int EnergyFreezeMode = 0;
    double EnergyFreezeAssignedTime = 0.0;
    TFlagWord EnabledTOU;
    int TOUMonthlyBalanceMode = 0;
    QString TOUMonthlyBalanceAssignedDay;
    double TOUMonthlyBalanceAssignedTime = 0.0;
    int TOUClearMode = 0;
    int TOUClearAssignedMonth = 0;
    QString TOUClearAssignedDay;
    double TOUClearAssignedTime = 0.0;
};

// "TOUSeason<n>Sector<k>...".
struct TQuorvaRTouSector {
    TFlagWord Enabled;
    double FromTime = 0.0;
    double ToTime = 0.0;
    int Tariff = 0;
};

// "TOUSeason<n>...".
struct TQuorvaRTouSeason {
    TFlagWord Enabled;
    int FromMonth = 0;
    QString FromDay;
    double FromTime = 0.0;
    int ToMonth = 0;
    QString ToDay;
    double ToTime = 0.0;
    std::array<TQuorvaRTouSector, 8> Sectors;
};

// "AlarmRule<n>...".
struct TQuorvaRAlarmRule {
    bool Enabled = false;
    int Items = 0;
    int Operator = 0;
    QString TargetValue;
    QString Delay;
    bool ToDO1 = false;
    bool ToDO2 = false;
    bool ToRO1 = false;
    bool ToRO2 = false;
    TFlagWord CaptureWaveform;
};

struct TQuorvaRAlarmFields {
    TFlagWord AlarmEnabled;
    TFlagWord BacklightFlickerEnabled;
    std::array<TQuorvaRAlarmRule, 16> Rules;
    // "AlarmRule1And2" .. "AlarmRule15And16".
    std::array<bool, 8> RulePairs {};
    // "DI1TriggerWaveformCapture" .. "DI4TriggerWaveformCapture".
    std::array<int, 4> DITriggerWaveformCapture {};
};

struct TQuorvaRVoltageEligibilityFields {
    // "UaEligibleUpperLimit", "UaEligibleLowerLimit", then Ub's and Uc's: the meter's order.
    std::array<QString, 6> Limits;
    int VoltageEligibilityClearMode = 0;
    double VoltageEligibilityClearAssignedDate = 0.0;
    double VoltageEligibilityClearAssignedTime = 0.0;
    int VoltageEligibilityFreezeMode = 0;
    double VoltageEligibilityFreezeAssignedDate = 0.0;
    double VoltageEligibilityFreezeAssignedTime = 0.0;
};

struct TQuorvaROtherFields {
    int MaxMinStatisticMode = 0;
    QString TrendRecordTimeInterval;
};

struct TQuorvaRSettings {
    TQuorvaRGeneralFields General;
    TQuorvaRDigitalIOFields DigitalIO;
    TQuorvaRDemandFields Demand;
    TQuorvaREnergyFields Energy;
    std::array<TQuorvaRTouSeason, 4> Tou;
    TQuorvaRAlarmFields Alarm;
    TQuorvaRVoltageEligibilityFields VoltageEligibility;
    TQuorvaROtherFields Other;
};

// The Settings node of settings group `group` (one page each, in the groups' order); empty outside.
QString QuorvaRSettingsNodeText(int group);

// The keys of the voltage limits, in the order of TQuorvaRVoltageEligibilityFields::Limits.
inline constexpr const char* EligibilityLimitKeys[6] = { "UaEligibleUpperLimit", "UaEligibleLowerLimit",
    "UbEligibleUpperLimit", "UbEligibleLowerLimit", "UcEligibleUpperLimit", "UcEligibleLowerLimit" };

// A time or date in a reply that no clock can hold (an hour of 24, a month of 13).
class ETimeDateEncodeError : public EConvertError {
public:
    using EConvertError::EConvertError;
};

// Date-time values are day counts from 30 December 1899 (day 0), the fraction the time of day.
// Both throw ETimeDateEncodeError for a time or date no clock holds.
double EncodeTimeValue(int hour, int minute, int second);
double EncodeDateValue(int year, int month, int day);
// The time of day of a date-time value (milliseconds dropped), and its date (invalid when none).
QTime TimeOfValue(double value);
QDate DateOfValue(double value);
// 1 January 2000: the date that stands for "no date".
inline constexpr double NoDateValue = 36526.0;
