// A meter's settings go back as they came, in five families' rigs (the Ferix 600's lives apart, its
// names clash with the Quorva K's); see SettingsRoundTripFixture.h.

#include "Ombrel850Profile.h"
#include "QuorvaKProfile.h"
#include "QuorvaPProfile.h"
#include "QuorvaProfile.h"
#include "QuorvaRFamily.h"
#include "QuorvaRProfile.h"
#include "SettingsRoundTripFixture.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "frmQuorva.h"
#include "frmQuorvaForm.h"
#include "frmQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"
#include "frmQuorvaRForm.h"
#include "glbOmbrel850Reads.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaPReads.h"
#include "glbQuorvaRReads.h"

namespace {

// ---- X-series ----

struct QuorvaRRig {
    using Form = TFormQuorvaRForm;
    using Profile = TQuorvaRProfile;
    static constexpr const char* Name = "Quorva-R7";
    static TTypedField TypedField() { return { "General", "EditCT1", "300" }; }
    static FamilyFormOptions Options() { return {}; }
    static auto WindowClass() { return QuorvaRWindowClass(); }
    static void Create(SettingsRoundTrip<QuorvaRRig>& t)
    {
        t.Create(4);
        t.Drain();
    }
    static void ReadSettings(SettingsRoundTrip<QuorvaRRig>& t)
    {
        for (int page = 43; page <= 50; ++page)
            t.Form->CommandQueue += QuorvaR::PageReads(page);
        t.Drain();
    }
    static void Answer(SettingsRoundTrip<QuorvaRRig>&) { }
    // The identification, and the address and baud rate the meter answers with.
    static QList<TRegisterRange> Kept() { return { { 0x0400, 10 }, { 0x1001, 2 } }; }
    static QList<TWordRule> NoneWords()
    {
        QList<TWordRule> none;
        // Alarm rules without a parameter, sectors without a tariff.
        for (int r = 0; r < 16; ++r)
            none.append({ 0x14F0 + 5 * r, 0xFFFF, 0xFFFF });
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < 8; ++k)
                none.append({ 0x1086 + 75 * s + 11 + 8 * k + 7, 0xFFFF, 0xFFFF });
        return none;
    }
    static QList<TRandomRange> RandomValues()
    {
        QList<TRandomRange> r = {
            { 0x1000, 1, 0, 9999 }, // password
            { 0x1003, 2, 0, 2 }, // wirings
            // The numbers as the pages range them.
            { 0x1005, 1, 1, 0x004B }, // PT1 tenths (50.0~500000.0 V), high word
            { 0x1006, 1, 0, 0xFFFF }, // PT1 low word
            { 0x1007, 1, 500, 4000 }, // PT2 tenths
            { 0x1008, 1, 1, 50000 }, // CT1
            { 0x1009, 3, 0, 1 }, // DO type, outputs
            { 0x100C, 1, 1, 50 }, // pulse width in 20 ms
            { 0x100D, 1, 1, 6000 }, // pulse constant
            { 0x100E, 1, 0, 1 }, // relay modes and times
            { 0x100F, 1, 50, 3000 },
            { 0x1010, 1, 0, 1 },
            { 0x1011, 1, 50, 3000 },
            { 0x1012, 1, 0, 120 }, // backlight
            { 0x1013, 1, 1, 60 }, // demand period
            { 0x1019, 1, 1, 60 }, // sub-interval
            { 0x101A, 3, 0, 1 }, // current directions
            { 0x1027, 1, 1, 60 }, // trend interval
            { 0x102B, 1, 0, 1 }, // billing mode
            { 0x102C, 1, 1, 31 }, // billing day
            { 0x102D, 1, 0, 23 }, // billing time
            { 0x102E, 2, 0, 59 },
            { 0x1040, 1, 0, 4 }, // DI sync
            { 0x1041, 1, 1, 3 },
        };
        for (int rule = 0; rule < 16; ++rule) {
            r.append({ 0x14F0 + 5 * rule, 1, 0, 40 }); // parameter
            r.append({ 0x14F0 + 5 * rule + 1, 1, 1, 3 }); // condition
            r.append({ 0x14F0 + 5 * rule + 3, 1, 0, 3000 }); // delay, 0~30000 ms
        }
        for (int s = 0; s < 4; ++s) {
            const int b = 0x1086 + 75 * s;
            r.append({ b + 1, 1, 1, 12 });
            r.append({ b + 2, 1, 1, 28 });
            r.append({ b + 3, 1, 0, 23 });
            r.append({ b + 6, 1, 1, 12 });
            r.append({ b + 7, 1, 1, 28 });
            r.append({ b + 8, 1, 0, 23 });
            for (int k = 0; k < 8; ++k)
                r.append({ b + 11 + 8 * k + 7, 1, 0, 3 });
        }
        return r;
    }
    static QList<TFileValue> UnreadableValues()
    {
        return { { "Quorva-R", "TOUSeason1FromTime", "25:00:00" }, { "Quorva-R", "EnergyFreezeAssignedTime", "7 pm" },
            { "Quorva-R", "EnabledTOU", "yes" }, { "Quorva-R", "VoltageEligibilityClearAssignedDate", "2024-02-30" },
            { "Quorva-R", "AlarmRule1Operator", "x" } };
    }
    // Baud rate, wirings and I A direction beyond their lists.
    static QList<TUnlistedValue> Unlisted()
    {
        return { { 0x1002, 57600, "Quorva-R", "Baudrate", "57600" }, { 0x1003, 7, "Quorva-R", "VoltageWiring", "7" },
            { 0x1004, 6, "Quorva-R", "CurrentWiring", "6" }, { 0x101A, 2, "Quorva-R", "IaDirection", "2" },
            // A demand method of two bits, held as its negative.
            { 0x1018, 6, "Quorva-R", "DemandCalculationMethod", "-6" } };
    }
    static QList<TWordRule> SameWords() { return {}; }
};

// ---- Classic Quorva ----

struct QuorvaRig {
    using Form = TFormQuorvaForm;
    using Profile = TQuorvaProfile;
    static constexpr const char* Name = "Quorva";
    static TTypedField TypedField() { return { "General", "EditCT1", "300" }; }
    static FamilyFormOptions Options() { return { .CloseSocketDrops = false, .RebuildOnUnknownModel = false }; }
    static auto WindowClass() { return DeviceWindowClassOf<TFormQuorva>(); }
    static void Create(SettingsRoundTrip<QuorvaRig>& t)
    {
        t.Meter.ModelCode = "AA";
        t.Meter.Address = 5;
        t.Create(1);
        t.Form->PriorityQueue += "99,03,05,10,00,09";
        t.Drain();
    }
    static void ReadSettings(SettingsRoundTrip<QuorvaRig>& t)
    {
        t.Form->CommandQueue += QStringList { "01,03,01,00,00,13", "01,03,01,13,00,01", "01,03,03,30,00,1F" };
        t.Drain();
    }
    static void Answer(SettingsRoundTrip<QuorvaRig>&) { }
    static QList<TRegisterRange> Kept() { return { { 0x0101, 2 }, { 0x0510, 0x20 } }; }
    static QList<TWordRule> NoneWords() { return {}; }
    static QList<TRandomRange> RandomValues()
    {
        // PT1 (its low word), PT2, CT1 and the demand window as the page ranges them.
        return { { 0x0100, 1, 0, 9999 }, { 0x0103, 1, 0, 2 }, { 0x0106, 1, 100, 0xFFFF }, { 0x0107, 1, 100, 400 },
            { 0x0108, 1, 5, 10000 }, { 0x0113, 1, 1, 30 } };
    }
    static QList<TFileValue> UnreadableValues()
    {
        return { { "Quorva", "AlarmRule1Enabled", "yes" }, { "Quorva", "AlarmRule2ToDO1", "true" } };
    }
    static QList<TUnlistedValue> Unlisted()
    {
        return { { 0x0102, 57600, "Quorva", "Baudrate", "57600" }, { 0x0103, 9, "Quorva", "VoltageWiring", "9" },
            { 0x010A, 12, "Quorva", "DO1Output", "12" } };
    }
    static QList<TWordRule> SameWords() { return {}; }
};

// ---- Quorva-P ----

// Both register maps: from firmware 3.01, and the older one below it.
template <bool NewMap> struct QuorvaPRigOf {
    using Rig = QuorvaPRigOf<NewMap>;
    using Form = TFormQuorvaP5Form;
    using Profile = TQuorvaPProfile;
    static constexpr const char* Name = NewMap ? "Quorva-P 3.01" : "Quorva-P 2.10";
    static TTypedField TypedField() { return { "General", "EditCT1", "300" }; }
    static FamilyFormOptions Options() { return { .Answers254 = true }; }
    static auto WindowClass() { return DeviceWindowClassOf<TFormQuorvaP5>(); }
    // The relay's mode is sent from firmware 3.12 only.
    static QList<const char*> NoChoice() { return { "ROOutput" }; }
    // The model with TOU, so that its TOU fields reach the meter too.
    static void Create(SettingsRoundTrip<Rig>& t)
    {
        t.Meter = TQuorvaPProfile::ForModel(2, NewMap ? "3.01" : "2.10");
        t.Meter.Address = 5;
        t.Create(2);
        t.Form->QueueIdentifyAndPageReads();
        t.Drain();
    }
    static void ReadSettings(SettingsRoundTrip<Rig>& t)
    {
        for (int page = 8; page <= 17; ++page)
            t.Form->CommandQueue += QuorvaPPageReads(page, t.Form->PollState());
        t.Drain(500);
    }
    // A reading type other than the meter's asks first whether its energies may be reset (the
    // user's Yes: the type the file holds is written); each network page asks whether the module
    // restarts.
    static void Answer(SettingsRoundTrip<Rig>& t)
    {
        if (t.Form->EnergyResolution != t.Form->GeneralSettings3.EnergyReadingType)
            t.Asked->Answer(PromptAnswer::Yes);
        t.Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    }
    static QList<TRegisterRange> Kept() { return { { 0x0101, 2 }, { 0x1001, 2 }, { 0xF000, 0x200 } }; }
    static QList<TWordRule> NoneWords() { return {}; }
    static QList<TRandomRange> RandomValues() { return {}; }
    // The wiring check is a key of the newer map only.
    static QList<TFileValue> UnreadableValues()
    {
        return { { "Quorva-P5", NewMap ? "WiringCheckEnabled" : "TOUEnable", "yes" } };
    }
    static QList<TUnlistedValue> Unlisted()
    {
        // The older map's words without an item are the choice walk's.
        if (!NewMap)
            return {};
        return { { 0x1002, 57600, "Quorva-P5", "Baudrate", "57600" }, { 0x1003, 9, "Quorva-P5", "Parity", "9" },
            { 0x1004, 7, "Quorva-P5", "VoltageWiring", "7" }, { 0x1010, 2, "Quorva-P5", "IaDirection", "2" } };
    }
    static QList<TWordRule> SameWords() { return {}; }
};

using QuorvaPRig = QuorvaPRigOf<true>;
using QuorvaP4MapRig = QuorvaPRigOf<false>;

// ---- Quorva K ----

// The newest firmware (the KZ's 1.01, read as A.01), and the older block below 3.01 on the KT,
// before 2.21 and from it (where 0x1017 is reserved too).
template <int Firmware> struct QuorvaKRigOf {
    using Rig = QuorvaKRigOf<Firmware>;
    using Form = TFormQuorvaKForm;
    using Profile = TQuorvaKProfile;
    static constexpr const char* Name
        = Firmware == 0 ? "Quorva K" : (Firmware == 1 ? "Quorva KT 2.10" : "Quorva KT 2.21");
    static TTypedField TypedField() { return { "Power Meter > General", "EditCT1", "300" }; }
    static FamilyFormOptions Options() { return { .Answers254 = true }; }
    static auto WindowClass() { return DeviceWindowClassOf<TFormQuorvaK>(); }
    // A data log's mode word 2 is its scheduled start on this firmware, which the file holds as
    // LoggingTimer 0 with ScheduledMode set: a file's 2 reaches the meter as that word and comes
    // back in that form, so the walk cannot compare it as a key of its own. An alarm channel's
    // type gives its set point's unit: a channel changed alone leaves a set point in another
    // unit (its held word, with the raw set point, is QuorvaKSendAll's).
    static QList<const char*> NotYetHeld() { return { "Log\\d_LoggingTimer", "AlarmRule\\d+Items" }; }
    // The demand type's word is sent through DemandCalculationMethod below firmware 3.60: the
    // DemandAlgorithmic key is the same register's other form.
    static QList<const char*> NoChoice() { return { "DemandAlgorithmic" }; }
    static void Create(SettingsRoundTrip<Rig>& t)
    {
        t.Meter = Firmware == 0 ? TQuorvaKProfile::FromModelText("KZ:1.01")
                                : TQuorvaKProfile::ForModel(2, Firmware == 1 ? "2.10" : "2.21");
        // A meter answers at the address its register holds: Send All writes back the one it is polled at.
        t.Meter.Address = 5;
        t.Create(Firmware == 0 ? 4 : 2);
        t.Form->QueueIdentifyAndPageReads();
        t.Drain();
    }
    static void ReadSettings(SettingsRoundTrip<Rig>& t)
    {
        for (int page : { 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 32, 33, 34, 35 })
            t.Form->CommandQueue += QuorvaKPageReads(page, t.Form->PollState());
        t.Drain(500);
    }
    // As a user restoring a file answers: DNP 3 on the first channel warns that the channel may
    // be lost, and a reading type other than the meter's asks to reset the energy (both meant, as
    // the file says them); then the network modules each ask about their restart (the BACnet
    // module's from 3.01).
    static void Answer(SettingsRoundTrip<Rig>& t)
    {
        if (t.Form->GeneralSettings.Protocol == 1)
            t.Asked->Answer(PromptAnswer::Yes);
        if (t.Form->EnergyResolution != t.Form->GeneralSettings.EnergyReadingType)
            t.Asked->Answer(PromptAnswer::Yes);
        t.Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No);
        if (FirmwareFrom(t.Form->FirmwareVersion, "3.01"))
            t.Asked->Answer(PromptAnswer::No);
    }
    // The identification and device information, the address and baud rate, the modules fitted.
    static QList<TRegisterRange> Kept() { return { { 0x1001, 2 }, { 0x1036, 1 }, { 0xF000, 0x1000 } }; }
    static QList<TRegisterRange> FlipLeaves() { return {}; }
    static QList<TWordRule> NoneWords() { return {}; }
    // Each from its field's domain: PT1's low word (its high word 0) and PT2 in
    // tenths of a volt, CT1, CT2 (1 or 5: 5), the pulse constants, backlight and demand minutes.
    static QList<TRandomRange> RandomValues()
    {
        return { { 0x1000, 1, 0, 9999 }, { 0x1006, 1, 500, 0xFFFF }, { 0x1007, 1, 500, 4000 }, { 0x1008, 1, 1, 50000 },
            { 0x1009, 1, 5, 5 }, { 0x100A, 2, 1, 6000 }, { 0x100C, 1, 0, 120 }, { 0x100D, 1, 1, 30 } };
    }
    static QList<TFileValue> UnreadableValues()
    {
        return { { "QuorvaKD", "SealsCommCh1", "yes" }, { "QuorvaKD", "Log1_StartTime", "25:00:00" },
            { "QuorvaKD", "Log1_StartDate", "2024-02-30" } };
    }
    static QList<TUnlistedValue> Unlisted()
    {
        return { { 0x1002, 57600, "QuorvaKD", "Baudrate", "57600" }, { 0x1003, 7, "QuorvaKD", "VoltageWiring", "7" },
            { 0x1004, 6, "QuorvaKD", "CurrentWiring", "6" } };
    }
    static QList<TWordRule> SameWords()
    {
        // The TOU write is opened by a command word no page reads.
        return { { 0x1039, 0, 1 } };
    }
};

using QuorvaKRig = QuorvaKRigOf<0>;

// ---- Ombrel 850 ----

// The 8-input model, and the 18-input one with its own input and pulse output blocks.
template <int Model> struct Ombrel850RigOf {
    using Rig = Ombrel850RigOf<Model>;
    using Form = TFormOmbrel850Form;
    using Profile = TOmbrel850Profile;
    static constexpr const char* Name = Model == 2 ? "Ombrel 861" : "Ombrel 850";
    static TTypedField TypedField() { return { "Power Meter > General", "EditBackLightTime", "7" }; }
    static FamilyFormOptions Options() { return { .Answers254 = true }; }
    static auto WindowClass() { return DeviceWindowClassOf<TFormOmbrel850>(); }
    // The data logs' item lists: their words past the log's count and their order are not yet kept.
    static QList<TRegisterRange> FlipLeaves() { return {}; }
    // The inputs and pulse outputs only the 18-input models have; an alarm's parameter group and a
    // data log's track bar, which other fields give.
    static QList<const char*> NoChoice()
    {
        return { "DO[3-6]PulseUser", "DI(9|1[0-8])Type", "DI(9|1[0-8])Units", "AlarmVar\\d+", "Log\\d_TrackBar" };
    }
    static void Create(SettingsRoundTrip<Rig>& t)
    {
        t.Meter = TOmbrel850Profile::ForModel(Model);
        t.Create(Model);
        t.Form->QueueIdentifyAndPageReads();
        t.Drain();
    }
    static void ReadSettings(SettingsRoundTrip<Rig>& t)
    {
        for (int page : { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 })
            t.Form->CommandQueue += Ombrel850PageReads(page, t.Form->PollState());
        t.Drain(200);
    }
    // The data logs' erase warning, then the network modules' restart question (the 18-input
    // model's second module takes its description alone and is not restarted).
    static void Answer(SettingsRoundTrip<Rig>& t)
    {
        t.Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No);
        if (Model != 2)
            t.Asked->Answer(PromptAnswer::No);
    }
    static QList<TRegisterRange> Kept() { return { { 0x0800, 1 }, { 0x0803, 1 }, { 0xF000, 0x200 } }; }
    static QList<TWordRule> NoneWords() { return {}; }
    static QList<TRandomRange> RandomValues() { return {}; }
    static QList<TFileValue> UnreadableValues()
    {
        return { { "Ombrel850", "MNet_Mail_Energy", "yes" }, { "Ombrel850", "Log1_StartTime", "7 pm" },
            { "Ombrel850", "Log1_StartDate", "2024-13-01" } };
    }
    // Channel 1's parity, user 4's channel code 25 (the meter's "no entry"), and data log 1's logging
    // mode 5 (its file form is no list: -1 stands for a log not read yet).
    static QList<TUnlistedValue> Unlisted()
    {
        return { { 0x0801, 9, "Ombrel850", "Parity1", "9" }, { 0x083F + 15, 25, "Ombrel850", "User4Ch", "25" },
            { 0x13B2, 5, "Ombrel850", "Log1_LoggingTimer", "5" } };
    }
    static QList<TWordRule> SameWords()
    {
        // The ten-year holidays' write is opened by a command word no page reads.
        return { { 0x08AE, 0, 1 } };
    }
};

using Ombrel850Rig = Ombrel850RigOf<1>;

} // namespace

using RoundTripRigs = ::testing::Types<QuorvaRRig, QuorvaRig, QuorvaPRig, QuorvaKRig, Ombrel850Rig, QuorvaP4MapRig>;
INSTANTIATE_TYPED_TEST_SUITE_P(Families, SettingsRoundTrip, RoundTripRigs);
using OwnWordsRigs = ::testing::Types<QuorvaRRig, QuorvaRig, QuorvaPRig, QuorvaP4MapRig, QuorvaKRig, Ombrel850Rig,
    QuorvaKRigOf<1>, QuorvaKRigOf<2>, Ombrel850RigOf<2>>;
INSTANTIATE_TYPED_TEST_SUITE_P(Families, SettingsOwnWords, OwnWordsRigs);
