#pragma once

#include "QuorvaKDataLogFields.h"
#include "QuorvaKNetModuleFields.h"
#include "QuorvaKTouFields.h"
#include "QuorvaKWaveformFields.h"
#include "glbFlagWord.h"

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
    TFlagWord BidiEnergyEnabled;
    int BidiEnergyEnergy1 = 0;
    int BidiEnergyEnergy2 = 0;
    int BidiEnergyEnergy3 = 0;
    int BidiEnergySwitching = 0;
    int BidiEnergyDirection = 0;
};

// I/O module settings (blocks 109E-10C8 and 10D0-10F3). Each module keeps its fields under its
// settings-file prefix: M11.DIType[0] is key "M11_DI1Type", M21.AO[1].InputPoint[2] is
// "M21_AO2InputPoint3". Texts are what the edits show; integers the register value of a choice
// (-1 for none).
struct TQuorvaKRelayOutputs {
    int ROType = 0; // 0 relay control, 1 alarm
    int ROOutput = 0; // 0 latch, 1 momentary
    QString ROMomentaryOnTime; // ms
};

// QEM-IOA (modules 11, 12): six digital inputs and two relays.
struct TQuorvaKModuleA : TQuorvaKRelayOutputs {
    std::array<int, 6> DIType {}; // 0 state, 1 counter
    QString DIPulseConst;
};

// One analog output's transfer curve.
struct TQuorvaKAnalogOutput {
    int Object = 0; // parameter type driving the output
    int Slope = 0; // 0 single, 1 dual, 2 triple
    std::array<QString, 4> InputPoint;
    std::array<QString, 4> OutputPoint;
};

// QEM-IOB (modules 21, 22): four digital inputs, two digital outputs, two analog outputs.
struct TQuorvaKModuleB {
    std::array<int, 4> DIType {};
    QString DIPulseConst;
    int DOType = 0; // 0 energy pulse, 1 alarm
    QString DOPulseWidth; // ms
    int DO1Output = 0;
    int DO2Output = 0;
    int AOType = 0; // 0 0~20mA, 1 4~20mA, 2 0~5V, 3 1~5V
    std::array<TQuorvaKAnalogOutput, 2> AO;
};

// QEM-IOC (modules 31, 32): four digital inputs, two relays, two analog inputs.
struct TQuorvaKModuleC : TQuorvaKRelayOutputs {
    std::array<int, 4> DIType {};
    QString DIPulseConst;
    int AIType = 0;
};

// The modules of one settings page: set 0 is 11, 21, 31; set 1 is 12, 22, 32.
struct TQuorvaKIOModuleSet {
    TQuorvaKModuleA A;
    TQuorvaKModuleB B;
    TQuorvaKModuleC C;
};

struct TQuorvaKIOModuleSettings {
    std::array<TQuorvaKIOModuleSet, 2> Sets;
    TQuorvaKRelayOutputs MT; // relay module QEM-T

    // The 28 modes in the order of the pulse inputs: 111-116, 211-214, 311-314, 121-126, 221-224, 321-324.
    std::array<int, 28> DiTypesInInputOrder() const;
};

// What the meter last reported of its modules (block 109E), apart from the settings fields:
// the decoder alone sets these.
struct TQuorvaKIOModuleReport {
    // DI mode words of modules 11, 21, 31, 12, 22, 32: bit n set = input n + 1 counts pulses.
    std::array<std::uint16_t, 6> DiCounterMasks {};
    std::array<int, 2> AoTypes {}; // analog output range of modules 21 and 22
    std::array<int, 4> AoObjects {}; // module 21 AO1, AO2, module 22 AO1, AO2
    std::array<int, 2> AiTypes {}; // analog input range of modules 31 and 32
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
    // The set point as the meter's last read gave it (its type, word and text; -1 none read): an
    // untouched set point that no ratio can scale (a neutral CT of 0) goes back as that word.
    int ReadType = -1;
    int ReadWord = -1;
    QString ReadText;
};

struct TQuorvaKAlarmSettings {
    TFlagWord AlarmEnabled;
    TFlagWord BacklightFlickerEnabled;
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
    TFlagWord VSagEnabled;
    QString VSagLevel; // %
    QString VSagHalfcycle;
    TFlagWord VSwellEnabled;
    QString VSwellValue; // %
    TFlagWord OverCurrentEnabled;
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

// PT, CT and neutral CT ratios; NaN where one cannot be computed (TransformerRatio). A meter not
// read yet scales by 1, as its values are shown.
struct TQuorvaKRatios {
    double Pt = 1.0;
    double Ct = 1.0;
    double NeutralCt = 1.0;
};

// The groups that arrive in two replies; a group counts as received once both parts arrived in
// the same cycle.
struct TQuorvaKMonitoringParts {
    bool DemandPowersReceived = false;
    bool DemandCurrentsReceived = false;
    bool EnergyTotalsReceived = false;
    bool EnergyPhasesReceived = false;
    bool DiStatesReceived = false;
    bool DiCountersReceived = false;
};

struct TQuorvaKFields : TQuorvaKTouFields {
    QString IdentText;
    QString ModelCodeText;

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
    TQuorvaKRatios MeterRatios;
    std::array<bool, 2> CurrentInputFlags {}; // current input kind 333, kind 100
    int CurrentInputType = 0;
    int Ct2Raw = 0;
    int HardwareVariant = 0;
    bool LineToLineWiring = false;
    bool PrimaryReadings = false;
    int EnergyResolution = 0;
    int FastSamplingPeriod = 0;
    // Parts of the two-reply logging groups received in the open cycle.
    TQuorvaKMonitoringParts MonitoringPartFlags;
    // Registers 42A0-42A8 in 0.1 degree: entry n (1-9) at index n - 1.
    std::array<std::int32_t, 9> PhaseAngles {};
    std::array<bool, 8> ModulePresent {};

    TQuorvaKGeneralSettings GeneralSettings;
    TQuorvaKIOModuleSettings IOModuleSettings;
    TQuorvaKIOModuleReport IOModuleReport;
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
    // The registers of data logs 1-4 as the meter lists them (its records hold one word each).
    std::array<QList<std::uint16_t>, 4> DataLogListedRegisters;
    QStringList CustomReadItems;
    TQuorvaKCustomReadSettings CustomReadSettings;
    std::array<TQuorvaKDataLogReadState, 4> DataLogReadState;
    std::array<TQuorvaKDataLogSettings, 4> DataLogSettings;
    TQuorvaKDataLogRead DataLogRead;
    // Analog output range of I/O module 21 as read from the meter (below 2: mA), for log items;
    // the 109E decoder sets it with IOModuleReport.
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
