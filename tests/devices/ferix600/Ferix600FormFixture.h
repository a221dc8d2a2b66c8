#pragma once

#include "FamilyFormFixture.h"
#include "Ferix600Profile.h"
#include "frmFerix600Form.h"

#include <memory>

// One Ferix 600 device at address 5 on a running serial connection, answered from a simulated
// meter's registers and record log.
class Ferix600FormFixture : public FamilyFormFixture<TFormFerix600Form, TFerix600Profile> {
protected:
    Ferix600FormFixture()
        : FamilyFormFixture({})
    {
    }

    // Builds the form with its real device window (TFormFerix600).
    void CreateWithWindow(int modelIndex);

    // Puts Meter into the simulator as the unit at address 5.
    void LoadMeter() override;

    std::shared_ptr<TFerix600RecordLog> Log; // the simulated meter's record log (640 from 2.01 with the option)
};
