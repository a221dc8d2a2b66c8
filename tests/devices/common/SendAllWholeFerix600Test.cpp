// Send All whole or nothing: the Ferix 600's rig (see SendAllWholeFixture.h).

#include "Ferix600Profile.h"
#include "SendAllWholeFixture.h"
#include "frmFerix600Form.h"

namespace {

// Supplies the Ferix 600 to the shared typed test, which calls Prepare, then PageByPage for the
// expected queue, then Answer and SpoilLast around its two Send All runs.
struct Ferix600Rig {
    using Form = TFormFerix600Form;
    using Profile = TFerix600Profile;
    static FamilyFormOptions Options() { return {}; }
    static void Prepare(SendAllWhole<Ferix600Rig>& t)
    {
        t.Meter = TFerix600Profile::FromModelText("643:2.20:L");
        t.Create(1, 2);
        t.Form->QueueIdentifyAndPageReads();
        t.Drain();
        t.Form->QueuePageReads();
        t.Form->PriorityQueue += "01,03,05,00,00,25";
        t.Drain();
    }
    // Nothing is scripted because this family's run asks nothing; the fixture itself adds the Ok
    // for the refusal message.
    static void Answer(SendAllWhole<Ferix600Rig>&) { }
    static void PageByPage(SendAllWhole<Ferix600Rig>& t)
    {
        t.Form->WriteDcGeneralSettings640();
        t.Form->WriteDataLogSettings();
    }
    static QString SpoilLast(SendAllWhole<Ferix600Rig>& t)
    {
        // The General page comes first and still builds, so this refusal must discard requests
        // already prepared.
        t.Form->LoggingInterval = "1.5";
        return "Logging Interval";
    }
    static constexpr const char* LastPage = "Data Log";
};

} // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Ferix600, SendAllWhole, ::testing::Types<Ferix600Rig>);
