// A meter's settings go back as they came: the Ferix 600's rig (see SettingsRoundTripFixture.h).

#include "Ferix600Profile.h"
#include "SettingsRoundTripFixture.h"
#include "frmFerix600Form.h"

namespace {

struct Ferix600Rig {
    using Form = TFormFerix600Form;
    using Profile = TFerix600Profile;
    static constexpr const char* Name = "Ferix 640";
    static FamilyFormOptions Options() { return {}; }
    static void Create(SettingsRoundTrip<Ferix600Rig>& t)
    {
        t.Meter = TFerix600Profile::FromModelText("643:2.20:L");
        t.Create(1, 2);
        t.Form->QueueIdentifyAndPageReads();
        t.Drain();
    }
    static void ReadSettings(SettingsRoundTrip<Ferix600Rig>& t)
    {
        t.Form->QueuePageReads();
        t.Form->PriorityQueue += "01,03,05,00,00,25";
        t.Drain();
    }
    // The data log settings are sent: their clearing of the log is confirmed.
    static void Answer(SettingsRoundTrip<Ferix600Rig>& t) { t.Asked->Answer(PromptAnswer::Yes); }
    static QList<TRegisterRange> Kept() { return { { 0x0101, 2 }, { 0xF000, 0x300 } }; }
    // The channel words the count leaves unused.
    static QList<TWordRule> NoneWords()
    {
        QList<TWordRule> none;
        for (int r = 0x050B; r <= 0x0524; ++r)
            none.append({ r, 0xFFFF, 0xFFFF });
        return none;
    }
    static QList<TRandomRange> RandomValues() { return {}; }
    static QList<TFileValue> UnreadableValues()
    {
        return { { "Ferix 640", "DataLogEnabled", "yes" }, { "Ferix 640", "LogStartTime.Time", "noon" } };
    }
    static QList<TWordRule> SameWords()
    {
        // A start or end date of none (month 0) is sent as 1 January 2000; the channel words the
        // count leaves unused are sent as 0xFFFF, which the meter keeps there.
        QList<TWordRule> same
            = { { 0x0503, 0, 0x0001 }, { 0x0504, 0, 0x0100 }, { 0x0506, 0, 0x0001 }, { 0x0507, 0, 0x0100 } };
        for (int r = 0x050B; r <= 0x0524; ++r)
            same.append({ r, 0, 0xFFFF });
        return same;
    }
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Ferix600, SettingsRoundTrip, ::testing::Types<Ferix600Rig>);
