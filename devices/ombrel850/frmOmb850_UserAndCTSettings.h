#pragma once

#include "frmOmbrel850Page.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDeviceRadioGroup;

// The User and CT settings page: 18 named users with their channel and display flag, the wiring
// of the three-phase users, the CT type (models 2-3 from "1.10") and the full-scale current of
// every channel; Update Device and Restore to Defaults.
class TFrameOmb850_UserAndCTSettings : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_UserAndCTSettings(const TOmbrel850PageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonSetUserSettingsClick();
    void ButtonResetInitiallizationClick();

    std::array<QLineEdit*, 18> EditUserName {};
    std::array<QComboBox*, 18> ComboUserCh {};
    std::array<QCheckBox*, 18> CheckEnableUser {};
    TDeviceRadioGroup* RadioGroup3PhaseWiring = nullptr;
    QGroupBox* GroupCTType = nullptr;
    QComboBox* ComboCTType = nullptr;
    std::array<QLineEdit*, 18> EditChCCT {};
    QPushButton* ButtonSetUserSettings = nullptr;
    QPushButton* ButtonResetInitiallization = nullptr;
};
