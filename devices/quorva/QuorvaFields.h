#pragma once

#include "glbQuorvaFormat.h"
#include "glbSettingsField.h"

#include <QString>
#include <array>
#include <cstdint>

// General settings of a classic meter, named by their settings-file keys. Numbers held as text
// are decimal integers.
struct TQuorvaGeneralSettings {
    QString Password;
    QString Address;
    QString Baudrate;
    int VoltageWiring = 0; // 0 "3LN", 1 "2LN", 2 "2LL"
    int CurrentWiring = 0; // 0 "3CT", 1 "1CT", 2 "2CT"
    QString PT1;
    QString PT2;
    QString CT1;
    int DOWorking = 0; // 0 energy pulse, 1 alarm
    int DO1Output = 0;
    int DO2Output = 0;
    QString PulseWidth; // ms
    QString PulseConst;
    int RO1Output = 0; // 0 latch, 1 momentary
    QString RO1OnTime;
    int RO2Output = 0;
    QString RO2OnTime;
    QString BacklightTime;
    QString DemandWndInterval;
};

struct TQuorvaAlarmRule {
    bool Enabled = false;
    int Items = 0; // alarm item 0..34
    int Operator = 0; // 0 less than, 1 greater than
    QString TargetValue; // the set point as shown, without unit
    bool ToDO1 = false;
    bool ToDO2 = false;
};

struct TQuorvaAlarmSettings {
    std::array<TQuorvaAlarmRule, 9> Rules;
    int AlarmDelay = 0; // steps of 300 ms
};

// The fields of a classic logic form that its decoder fills and its pages read.
struct TQuorvaFields {
    double PtRatio = 1.0;
    double CtRatio = 1.0;
    double PtSecondary = 0; // PT2 as read; 0 until the first General block
    double CtSecondary = 0; // rating of the current inputs; 0 until the first identification
    // The ratios the meter holds as last read (1.0 until then), for the set points written to it:
    // unlike the ratios shown, one a read could not compute (a secondary of 0) stays unknown (NaN)
    // and refuses the set points it scales.
    Quorva::TRatios MeterRatios;
    bool LineToLineWiring = false;
    std::uint8_t PendingDeviceAddress = 0;
    std::array<std::int32_t, 8> PhaseAngles {}; // 0.1 degree
    bool PhaseAnglesValid = false;
    TQuorvaGeneralSettings GeneralSettings;
    TQuorvaAlarmSettings AlarmSettings;
};

// What each settings field may put in its register, named as the pages show it, by file key.
namespace Quorva {
// The General block's fields and the demand window.
const QList<TKeyedDomain>& GeneralDomains();
// The alarm rules' fields (rule n's "AlarmRule" n "Items" and "Operator") and the alarm delay;
// a set point's domain depends on its item (AlarmTargetDomain).
const QList<TKeyedDomain>& AlarmDomains();
const TFieldDomain& DomainOf(const QList<TKeyedDomain>& domains, const char* key);
// The set point of rule n (1..9): its register is signed for the signed items.
TFieldDomain AlarmTargetDomain(int rule, bool signedItem);
} // namespace Quorva
