#pragma once

#include "QuorvaKFields.h"
#include "frmQuorvaKSettingsPage.h"

#include <array>

class QPushButton;

// The Alarm settings page (page 20): the 16 alarm rules of the meter, the pairs joined with AND
// and the two global switches. The controls mirror the logic form's AlarmSettings; set-points
// stay text here and are converted by the form's write.
class TFrameQK_AlarmSettings : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQK_AlarmSettings(const TQuorvaKPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;

    void ButtonSetAlarmSettingsClick();
    // The parameter of rule `rule` (1..16) changed: its condition and set-point follow the
    // parameter's rules (hidden for the phase sequence, fixed for inputs and temperatures).
    void ComboAlarmVarChange(int rule);

    struct TRow {
        QCheckBox* Enabled = nullptr;
        QComboBox* Var = nullptr;
        QComboBox* Condition = nullptr;
        QLineEdit* Target = nullptr;
        QLineEdit* Delay = nullptr;
        std::array<QCheckBox*, 4> DO {};
        QComboBox* RO = nullptr;
    };
    QCheckBox* CheckEnabledAlarm = nullptr;
    QCheckBox* CheckEnabledAlarmFlashlight = nullptr;
    std::array<TRow, QuorvaKAlarmRuleCount> Rows;
    std::array<QCheckBox*, QuorvaKAlarmRuleCount / 2> AndChecks {};
    QPushButton* ButtonSetAlarmSettings = nullptr;

private:
    void Build();
};
