// A meter's settings go back as they came: the Ferix 600's rig (see SettingsRoundTripFixture.h).

#include "Ferix600Profile.h"
#include "SettingsRoundTripFixture.h"
#include "frmFerix600.h"
#include "frmFerix600Form.h"
#include "glbFerix600Reads.h"
#include "glbFerix600Writes.h"

namespace {

struct Ferix600Rig {
    using Form = TFormFerix600Form;
    using Profile = TFerix600Profile;
    static constexpr const char* Name = "Ferix 640";
    static TTypedField TypedField() { return { "General", "EditLightTime", "4" }; }
    static FamilyFormOptions Options() { return {}; }
    static auto WindowClass() { return DeviceWindowClassOf<TFormFerix600>(); }
    static void Create(SettingsRoundTrip<Ferix600Rig>& t)
    {
        t.Meter = TFerix600Profile::FromModelText("643:2.20:L");
        t.Create(1, 2);
        t.Form->QueueIdentifyAndPageReads();
        t.Drain();
    }
    // Both settings pages' reads, whichever page is on show.
    static void ReadSettings(SettingsRoundTrip<Ferix600Rig>& t)
    {
        for (int page : { fpGeneral, fpDataLogSettings })
            t.Form->CommandQueue += Ferix600PageReads(page, t.Form->Group(), t.Form->FirmwareVersion);
        t.Drain();
    }
    // Data log settings other than the meter's are sent: their clearing of the log is confirmed, as
    // a user sending them would (the same ones ask nothing).
    static void Answer(SettingsRoundTrip<Ferix600Rig>& t)
    {
        if (BuildDataLogBlock(*t.Form).mid(6) != t.Form->DataLogBlockText.mid(6))
            t.Asked->Answer(PromptAnswer::Yes);
    }
    static QList<TRegisterRange> Kept() { return { { 0x0101, 2 }, { 0xF000, 0x300 } }; }
    // The channel words the count leaves unused.
    static QList<TWordRule> NoneWords()
    {
        QList<TWordRule> none;
        for (int r = 0x050B; r <= 0x0524; ++r)
            none.append({ r, 0xFFFF, 0xFFFF });
        return none;
    }
    // The numbers as the page ranges them (the set points stay 0).
    static QList<TRandomRange> RandomValues()
    {
        return { { 0x0100, 1, 0, 9999 }, // password
            { 0x0103, 1, 0, 3 }, // parity
            { 0x0104, 1, 20, 50000 }, { 0x0105, 1, 50, 100 }, { 0x0106, 1, 0, 1 }, // current input
            { 0x0107, 1, 5, 1200 }, { 0x0108, 1, 0, 1 }, // voltage input
            { 0x0109, 2, 0, 2 }, { 0x010B, 1, 0, 100 }, { 0x010C, 1, 0, 2 }, { 0x010D, 1, 0, 100 }, // AO1
            { 0x010E, 2, 0, 2 }, { 0x0110, 1, 0, 100 }, { 0x0111, 1, 0, 2 }, { 0x0112, 1, 0, 100 }, // AO2
            { 0x0113, 1, 0, 3 }, { 0x0114, 1, 300, 5000 }, { 0x0115, 1, 0, 3 }, { 0x0116, 1, 0, 1 },
            { 0x0117, 1, 0, 255 }, // relay 1
            { 0x011A, 1, 0, 3 }, { 0x011B, 1, 300, 5000 }, { 0x011C, 1, 0, 3 }, { 0x011D, 1, 0, 1 },
            { 0x011E, 1, 0, 255 }, // relay 2
            { 0x0121, 1, 1, 5 }, // backlight
            { 0x0125, 1, 0, 3 }, // input types
            { 0x012A, 1, 0, 3 }, { 0x012B, 1, 20, 1000 }, { 0x012C, 1, 1, 60000 }, // relay energy pulses
            { 0x012D, 1, 0, 3 }, { 0x012E, 1, 20, 1000 }, { 0x012F, 1, 1, 60000 }, { 0x0130, 1, 0, 1 }, // AI type
            { 0x0501, 1, 0, 2 }, { 0x0502, 1, 1, 1440 } }; // logging mode and interval
    }
    static QList<TFileValue> UnreadableValues()
    {
        return { { "Ferix 640", "DataLogEnabled", "yes" }, { "Ferix 640", "LogStartTime.Time", "noon" } };
    }
    // A parity and a relay mode beyond their lists.
    static QList<TUnlistedValue> Unlisted()
    {
        return { { 0x0103, 9, "Ferix 640", "Parity", "9" }, { 0x0113, 5, "Ferix 640", "RO1Output", "5" } };
    }
    static QList<TWordRule> SameWords()
    {
        // The channel words the count leaves unused are sent as 0xFFFF, which the meter keeps there.
        QList<TWordRule> same;
        for (int r = 0x050B; r <= 0x0524; ++r)
            same.append({ r, 0, 0xFFFF });
        return same;
    }
};

// The 620 group: one general page, no data log.
struct Ferix620Rig {
    using Form = TFormFerix600Form;
    using Profile = TFerix600Profile;
    static constexpr const char* Name = "Ferix 620";
    static TTypedField TypedField() { return { "General", "EditLightTime", "7" }; }
    static FamilyFormOptions Options() { return {}; }
    static auto WindowClass() { return DeviceWindowClassOf<TFormFerix600>(); }
    static void Create(SettingsRoundTrip<Ferix620Rig>& t)
    {
        t.Meter = TFerix600Profile::FromModelText("621:1.10");
        t.Create(0, 2);
        t.Form->QueueIdentifyAndPageReads();
        t.Drain();
    }
    // The General page's reads, whichever page is on show.
    static void ReadSettings(SettingsRoundTrip<Ferix620Rig>& t)
    {
        t.Form->CommandQueue += Ferix600PageReads(fpGeneral, t.Form->Group(), t.Form->FirmwareVersion);
        t.Drain();
    }
    static void Answer(SettingsRoundTrip<Ferix620Rig>&) { }
    static QList<TRegisterRange> Kept() { return { { 0x0101, 2 }, { 0xF000, 0x300 } }; }
    static QList<TWordRule> NoneWords() { return {}; }
    // The numbers as the page ranges them (the set point and the limits stay 0).
    static QList<TRandomRange> RandomValues()
    {
        return { { 0x0100, 1, 0, 9999 }, // password
            { 0x0103, 1, 1, 9999 }, { 0x0104, 1, 0, 100 }, // current divider
            { 0x0105, 1, 0, 2 }, { 0x0106, 1, 30, 5000 }, { 0x0107, 1, 0, 2 }, { 0x0108, 1, 30, 5000 }, // relays
            { 0x0109, 1, 0, 2 }, // AO channel
            { 0x010A, 1, 0, 120 }, // backlight
            { 0x010B, 1, 0, 3 }, { 0x010C, 1, 0, 1 }, { 0x010D, 1, 0, 255 }, { 0x010E, 1, 0, 2 }, // alarm
            { 0x0117, 1, 5, 1500 }, { 0x0118, 1, 5, 5 } }; // voltage sensor
    }
    static QList<TFileValue> UnreadableValues() { return { { "TD580", "AlarmItems", "yes" } }; }
    // The 620's General lists are its own baud rates (held to them, see the domain tests).
    static QList<TUnlistedValue> Unlisted() { return {}; }
    static QList<TWordRule> SameWords() { return {}; }
};

using Ferix600Rigs = ::testing::Types<Ferix600Rig, Ferix620Rig>;

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Ferix600, SettingsRoundTrip, Ferix600Rigs);
INSTANTIATE_TYPED_TEST_SUITE_P(Ferix600, SettingsOwnWords, Ferix600Rigs);
