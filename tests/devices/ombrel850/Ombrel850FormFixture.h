#pragma once

#include "FamilyFormFixture.h"
#include "Ombrel850Profile.h"
#include "frmOmbrel850Form.h"

// One Ombrel 850 device at address 5 on a running serial connection, answered from a simulated
// meter's registers (also at 254, which this family takes on reads).
class Ombrel850FormFixture : public FamilyFormFixture<TFormOmbrel850Form, TOmbrel850Profile> {
protected:
    Ombrel850FormFixture()
        : FamilyFormFixture({ .Answers254 = true })
    {
    }

    // Identifies the meter as the fixture's Meter and reads the first blocks.
    void Identify()
    {
        Form->QueueIdentifyAndPageReads();
        Drain();
    }
};
