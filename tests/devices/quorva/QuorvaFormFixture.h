#pragma once

#include "FamilyFormFixture.h"
#include "FormatSettings.h"
#include "QuorvaProfile.h"
#include "frmQuorvaForm.h"

// The classic family's names for the shared test connection and window.
using QcConnection = TestConnection;
using QcTestWindow = TestWindow;

// One classic device at address 5 on a running serial connection, answered by the simulator's
// "Quorva" profile. A model the meter does not name leaves the window down.
class QuorvaFormFixture : public FamilyFormFixture<TFormQuorvaForm, TQuorvaProfile> {
protected:
    QuorvaFormFixture()
        : FamilyFormFixture(
            { .CloseSocketDrops = false, .RebuildOnUnknownModel = false, .FailUnexpectedQuestions = true })
    {
    }

    FormatSettingsOverride Neutral { FormatSettings() };
};
