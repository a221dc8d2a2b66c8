#pragma once

#include "QuorvaKFields.h"
#include "frmQuorvaKSettingsPage.h"

#include <array>

class QLabel;
class QPushButton;

// The waveform capture settings page (page 32, Quorva KV and KZ): which digital-input edges,
// voltage sags and swells and over-currents make the meter capture a waveform, the rated values
// the thresholds refer to and, from firmware "A.01", the points per cycle. The controls mirror
// the logic form's WaveformSettings.
class TFrameQKF_WaveSettings : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQKF_WaveSettings(const TQuorvaKPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ButtonUpdateClick();

    // DI 111-116, 211-214, 311-314 in input order.
    std::array<QComboBox*, QuorvaKWaveTriggerCount> ComboDI {};
    QLineEdit* EditRatedU = nullptr;
    QLineEdit* EditRatedI = nullptr;
    QCheckBox* CheckVSag = nullptr;
    QLineEdit* EditSAGLevel = nullptr;
    QLineEdit* EditSAGHalfcycle = nullptr;
    QCheckBox* CheckVSwell = nullptr;
    QLineEdit* EditVSwell = nullptr;
    QCheckBox* CheckOverCurrent = nullptr;
    QLineEdit* EditOverCurrent = nullptr;
    QComboBox* ComboSamplingType = nullptr;
    QPushButton* ButtonUpdate = nullptr;
};
