#pragma once

#include "FamilyFormFixture.h"
#include "QuorvaPProfile.h"
#include "frmQuorvaP5Form.h"

// One Quorva-P device at address 5 on a running serial connection, answered from a simulated
// meter's registers (also at 254, which this family takes on reads).
class QuorvaPFormFixture : public FamilyFormFixture<TFormQuorvaP5Form, TQuorvaPProfile> {
protected:
    QuorvaPFormFixture()
        : FamilyFormFixture({ .Answers254 = true })
    {
    }
};
