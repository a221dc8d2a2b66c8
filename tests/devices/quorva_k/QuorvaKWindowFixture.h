#pragma once

#include "FamilyWindowFixture.h"
#include "QuorvaKFormFixture.h"
#include "frmQuorvaK.h"

// A Quorva K device with its real device window, on the simulated meter of a profile text
// ("KZ:1.01", see TQuorvaKProfile::FromModelText).
class QuorvaKWindowFixture : public FamilyWindowFixture<QuorvaKFormFixture, TFormQuorvaK> {
protected:
    void CreateWindowed(
        int modelIndex, const QString& profile, TDeviceWindowClass windowClass = DeviceWindowClassOf<TFormQuorvaK>());
    // Exchanges until the condition holds (at most `limit` requests).
    bool ExchangeUntil(const std::function<bool()>& condition, int limit = 20)
    {
        return QuorvaKFormFixture::ExchangeUntil(condition, limit);
    }
};
