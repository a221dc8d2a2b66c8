/*
 * Declares the prior month page, which adds only a constructor to its base.
 */
#pragma once

#include "frmQP9_TouEnergy.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

class TFrameQP9_UltimoTimeEnergy : public TFrameQP9TouEnergy {
    Q_OBJECT

public:
    explicit TFrameQP9_UltimoTimeEnergy(const TQuorvaPPageOwner& owner);
};
