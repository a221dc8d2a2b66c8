#pragma once

#include "FamilyFormFixture.h"
#include "QuorvaRProfile.h"
#include "frmQuorvaRForm.h"

// One X-series device at address 5 on a running serial connection, answered from a simulated
// meter's registers.
class QuorvaRFormFixture : public FamilyFormFixture<TFormQuorvaRForm, TQuorvaRProfile> {
protected:
    QuorvaRFormFixture()
        : FamilyFormFixture({ .FailUnexpectedQuestions = true })
    {
    }

    // The registers of a block as the simulated meter holds them.
    QList<std::uint16_t> Block(int start, int count) const
    {
        const QVector<std::uint16_t> words = Sim.Words(5, SimBank::Holding, start, count);
        return QList<std::uint16_t>(words.cbegin(), words.cend());
    }
};
