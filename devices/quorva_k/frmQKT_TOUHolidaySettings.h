#pragma once

#include "frmQuorvaKSettingsPage.h"

#include <QLineEdit>

#include <array>
#include <utility>
#include <vector>

class TFormQKT_TOUHolidayCodeDefination;

// The ten-year holiday page (page 27, Quorva KT and KZ): the switch, the range of years and ten
// year groups of a year, a count and 30 holidays. "Make Holiday Settings(10 Year)" opens the
// holiday-code dialog, which can fill the groups from 50 rules. The controls mirror the logic
// form's TouHolidaySettings; the rules are its HolidayCodes.
class TFrameQKT_TOUHolidaySettings : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQKT_TOUHolidaySettings(const TQuorvaKPageOwner& owner);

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
    // The holiday-code dialog while it is open.
    TFormQKT_TOUHolidayCodeDefination* HolidayCodeDialog = nullptr;

private:
    // Every text control with its field.
    std::vector<std::pair<QLineEdit*, QString*>> TextFields();
};
