#pragma once

#include "QuorvaKDataLogFields.h"
#include "QuorvaKNetModuleFields.h"
#include "glbQuorvaKWaveform.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// The state one Quorva K logic form keeps about its meter, apart from what every device keeps.
// The logic form derives from this, so pages and decoders name the fields on the form itself.

// The General page's settings, named after their device-settings-file keys. Texts hold what the
// page shows in an edit box, integers the register value of a list choice.
struct TQuorvaKGeneralSettings {
    QString Password;
    QString Address;
    QString Baudrate;
    int Parity1 = 0;
    int VoltageWiring = 0;
    int CurrentWiring = 0;
    QString PT1;
    QString PT2;
    QString CT1;
    QString CT2;
    QString DOPulseConstP;
    QString DOPulseConstQ;
    QString BacklightTime;
    QString DemandPeriod;
    int DemandCalculationMethod = 0;
    int DemandAlgorithmic = 0;
    int IaDirection = 0;
    int IbDirection = 0;
    int IcDirection = 0;
    int VARPFConvention = 0;
    int EnergyMode = 0;
    int PowerQCalculationMethod = 0;
    int EnergyReadingType = 0;
    int ModuleSOEEnabled = 0;
    int RTReadingFlag = 0;
    bool SealsCommCh1 = false;
    bool SealsCommCh2 = false;
    bool SealsDeviceRunTime = false;
    bool SealsDICounters = false;
    bool SealsClockandTOU = false;
    QString DemandSubCycle;
    QString CT41;
    QString CT42;
    int INValueType = 0;
    QString RatedLoadWatt;
    int LoadPercentage = 0;
    QString Baudrate2;
    int Parity2 = 0;
    QString Address2;
    int Protocol = 0;
    int Protocol2 = 0;
    bool BidiEnergyEnabled = false;
    int BidiEnergyEnergy1 = 0;
    int BidiEnergyEnergy2 = 0;
    int BidiEnergyEnergy3 = 0;
    int BidiEnergySwitching = 0;
    int BidiEnergyDirection = 0;
};

// I/O module settings. Only the digital-input modes are here so far: the log column names
// depend on them.
struct TQuorvaKIOModuleSettings {
    int M11_DI1Type = 0, M11_DI2Type = 0, M11_DI3Type = 0, M11_DI4Type = 0, M11_DI5Type = 0, M11_DI6Type = 0;
    int M21_DI1Type = 0, M21_DI2Type = 0, M21_DI3Type = 0, M21_DI4Type = 0;
    int M31_DI1Type = 0, M31_DI2Type = 0, M31_DI3Type = 0, M31_DI4Type = 0;
    int M12_DI1Type = 0, M12_DI2Type = 0, M12_DI3Type = 0, M12_DI4Type = 0, M12_DI5Type = 0, M12_DI6Type = 0;
    int M22_DI1Type = 0, M22_DI2Type = 0, M22_DI3Type = 0, M22_DI4Type = 0;
    int M32_DI1Type = 0, M32_DI2Type = 0, M32_DI3Type = 0, M32_DI4Type = 0;

    // The 28 modes in the order of the pulse inputs: 111-116, 211-214, 311-314, 121-126, 221-224, 321-324.
    std::array<int, 28> DiTypesInInputOrder() const;
};

// The alarm rules (register block 1046-109D), named after the settings-file keys: rule k of the
// page ("#k") is Rules[k - 1], the pair of rules 2j+1 and 2j+2 is And[j].
inline constexpr int QuorvaKAlarmRuleCount = 16;

struct TQuorvaKAlarmRule {
    bool Enabled = false;
    int Items = 0; // parameter type, -1 nothing chosen
    int Operator = 0; // 0 greater than, 1 equal to, 2 less than
    QString TargetValue;
    QString Delay; // milliseconds
    std::array<bool, 4> ToDO {}; // DO211, DO212, DO221, DO222
    int ToRO = 0; // 0 none, 1..10 the relay outputs
};

struct TQuorvaKAlarmSettings {
    bool AlarmEnabled = false;
    bool BacklightFlickerEnabled = false;
    std::array<TQuorvaKAlarmRule, QuorvaKAlarmRuleCount> Rules;
    std::array<bool, QuorvaKAlarmRuleCount / 2> And {}; // pair 2j+1 / 2j+2 joined
};

// Wireless temperature module settings (block 9200, 3 registers), decimal texts.
struct TQuorvaKWirelessTempSettings {
    QString WTUpdateInterval; // minutes
    QString WTAlarmUpdateInterval; // minutes
    QString WTAlarmTemp; // degrees C, signed
};

// Waveform capture triggers (block 8001, 13 registers). The 14 digital-input triggers are kept in
// input order (settings-file keys "DI111Wave" .. "DI116Wave", "DI211Wave" .. "DI214Wave",
// "DI311Wave" .. "DI314Wave"): 0 disabled, 1 off to on, 2 on to off, 3 any change, -1 no choice.
inline constexpr int QuorvaKWaveTriggerCount = 14;

struct TQuorvaKWaveformSettings {
    std::array<int, QuorvaKWaveTriggerCount> DIWave {};
    QString RatedUWave; // V
    QString RatedIWave; // A, with a fraction
    bool VSagEnabled = false;
    QString VSagLevel; // %
    QString VSagHalfcycle;
    bool VSwellEnabled = false;
    QString VSwellValue; // %
    bool OverCurrentEnabled = false;
    QString OverCurrentValue; // %
    int WaveSamplingType = 0; // 0 64 points, 1 128 points
};

// One pulse input (digital input in counter mode) as the user named it for logging.
struct TQuorvaKPulseInput {
    QString Name;
    QString Category;
    QString Unit;
    double Ratio = 1.0;
};

struct TQuorvaKAnalogInput {
    QString Name;
    QString Category;
    QString Unit;
    double Ratio = 1.0;
    double Offset = 0.0;
};

// Positions in ModulePresent (register 1036 bits 0-7).
enum TQuorvaKModule {
    qkModule11,
    qkModule12,
    qkModule21,
    qkModule22,
    qkModule31,
    qkModule32,
    qkRelayModule,
    qkWirelessTempModule
};

struct TQuorvaKFields {
    QString IdentText;
    QString ModelCodeText;

    // Scaling to primary values, derived from the General blocks.
    double PtRatio = 1.0;
    double CtRatio = 1.0;
    double NeutralCtRatio = 1.0;
    double PtSecondary = 0.0;
    double CtSecondary = 0.0;
    double NeutralCtSecondary = 0.0;
    std::array<bool, 2> CurrentInputFlags {}; // current input kind 333, kind 100
    int CurrentInputType = 0;
    int Ct2Raw = 0;
    int HardwareVariant = 0;
    bool LineToLineWiring = false;
    bool PrimaryReadings = false;
    int EnergyResolution = 0;
    int FastSamplingPeriod = 0;
    std::array<bool, 8> ModulePresent {};

    TQuorvaKGeneralSettings GeneralSettings;
    TQuorvaKIOModuleSettings IOModuleSettings;
    TQuorvaKAlarmSettings AlarmSettings;
    TQuorvaKWirelessTempSettings WirelessTempSettings;
    TQuorvaKWaveformSettings WaveformSettings;

    TQuorvaKNetModuleSettings NetModuleSettings;
    TQuorvaKNetModule2Settings NetModule2Settings;
    TQuorvaKBACnetModuleSettings BACnetModuleSettings;
    QString MacAddressText;
    bool MacLabelVisible = false;
    bool MacValueVisible = false;
    bool NetModule2UpdateAllowed = false;
    bool SecondPortPresent = false;

    // Selected items of data logs 1-4 and of the custom read list, as "ADDR: name" entries.
    std::array<QStringList, 4> DataLogItems;
    QStringList CustomReadItems;
    TQuorvaKCustomReadSettings CustomReadSettings;
    std::array<TQuorvaKDataLogReadState, 4> DataLogReadState;
    std::array<TQuorvaKDataLogSettings, 4> DataLogSettings;
    TQuorvaKDataLogRead DataLogRead;
    // Analog output range of I/O module 21 as read from the meter (below 2: mA), for log items.
    int AoTypeAsRead = 0;

    // Waveform Log page: the listing and retrieval state (NewestRecord -1 = to be read again).
    TQuorvaKWaveformLogState WaveformLogState;
    // Event Log page: events in the meter (-1 = to be read again) and the read in progress.
    int NewestEventRecord = 0;
    int EventReadStart = 0;
    int EventReadCount = 0;
    int EventsReceived = 0;
    bool EventReadStop = false;

    std::array<TQuorvaKPulseInput, 28> PulseInputSettings;
    std::array<TQuorvaKAnalogInput, 4> AnalogInputSettings;
};
