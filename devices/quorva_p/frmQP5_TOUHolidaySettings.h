#pragma once

#include "frmQuorvaPSettingsPage.h"

#include <array>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;
class TFormQP5_TOUHolidayCodeDefination;

// The ten-year holiday page of the Quorva-P5 (page 11): the switch, the range of years and ten
// year groups of a year, a count and 30 holidays. "Make Holiday Settings(10 Year)" opens the
// holiday-code dialog, which fills the groups from up to 50 rules. The controls mirror the logic
// form's TouHolidaySettings; the rules are its HolidayCodes.
class TFrameQP5_TOUHolidaySettings : public TFrameQuorvaPSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQP5_TOUHolidaySettings(const TQuorvaPPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;

    void CheckHoliSetEnableClick();
    void ButtonHolidaySettingClick();
    void ButtonSetTOUHolidaySettingClick();

    QCheckBox* CheckHoliSetEnable = nullptr;
    QLineEdit* EditHolidayStartYear = nullptr;
    QLineEdit* EditHolidayEndYear = nullptr;
    std::array<QLineEdit*, 10> EditYearSettings {};
    std::array<QLineEdit*, 10> EditHolidayNum {};
    std::array<std::array<QLineEdit*, 30>, 10> EditYearHiliday {};
    QPushButton* ButtonHolidaySetting = nullptr;
    QPushButton* ButtonSetTOUHolidaySetting = nullptr;
    // The holiday-code dialog while it is shown.
    TFormQP5_TOUHolidayCodeDefination* CodeDialog = nullptr;

private:
    // Every text control with its field.
    std::vector<std::pair<QLineEdit*, QString*>> TextFields();
};
