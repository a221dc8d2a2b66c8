#pragma once

#include "frmQR_SettingsPage.h"

class QPushButton;

// The Voltage Eligibility Ratio page (node "Voltage Eligibility Ratio"): the eligible band of each
// phase in primary volts, when the counters are reset and frozen, and the two actions that reset or
// freeze them at once.
class TFrameQR_VEligibilitySettings : public TFrameQRSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQR_VEligibilitySettings(const TQuorvaRPageOwner& owner);
    void ButtonSetVEligibilitySettingsClick();
    void ButtonVEligibilityClearClick();
    void ButtonVEligibilityFreezeClick();

    QPushButton* ButtonSetVEligibilitySettings = nullptr;
};
