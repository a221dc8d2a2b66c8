#pragma once

#include "FamilyFormFixture.h"
#include "QuorvaKProfile.h"
#include "frmQuorvaKForm.h"

// One Quorva K device at address 5 on a running serial connection, answered from a simulated
// meter's registers (also at 254, which this family takes on reads).
class QuorvaKFormFixture : public FamilyFormFixture<TFormQuorvaKForm, TQuorvaKProfile> {
protected:
    QuorvaKFormFixture()
        : FamilyFormFixture({ .Answers254 = true })
    {
    }
};
