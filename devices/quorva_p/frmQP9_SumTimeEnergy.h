#pragma once

#include "frmQP9_TouEnergy.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

class TFrameQP9_SumTimeEnergy : public TFrameQP9TouEnergy {
    Q_OBJECT

public:
    explicit TFrameQP9_SumTimeEnergy(const TQuorvaPPageOwner& owner);
    // Presets need a polling connection: the incremental table is greyed otherwise.
    void UpdatePageEnabling(bool running) override;
};
