#pragma once

#include "QuorvaPFields.h"
#include "frmQuorvaPSettingsPage.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

// The TOU settings page of the Quorva-P5 (page 10): counts, billing mode, daylight saving in both
// forms, 12 seasons, 30 holidays and 14 daily schedules of 14 segments. The controls mirror the
// logic form's TouSettings and TouDstSettings; each TOU read-back reloads the page, and the read of
// the general block reports the first fault bit of the meter's status word.
class TFrameQP5_TOUSettings : public TFrameQuorvaPSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQP5_TOUSettings(const TQuorvaPPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    void ButtonSetTOUSettingClick();
    void ButtonResetInitiallizationClick();

    QLineEdit* EditYearTimeZoneNum = nullptr;
    QLineEdit* EditTariffNum = nullptr;
    QLineEdit* EditSpecialDayNum = nullptr;
    QLineEdit* EditDailyMeterNum = nullptr;
    QLineEdit* EditDailyNum = nullptr;
    QLineEdit* EditFaultStatusWord = nullptr;
    QLineEdit* EditWeekend = nullptr;
    QLineEdit* EditWeekendNum = nullptr;
    QRadioButton* RadioButtonEndofMonth = nullptr;
    QRadioButton* RadioButtonSettingDay = nullptr;
    QLineEdit* EditBalanceTime = nullptr;
    QCheckBox* CheckTOUEnable = nullptr;
    QCheckBox* CheckResetInitialization = nullptr;
    QPushButton* ButtonResetInitiallization = nullptr;
    QCheckBox* CheckDSTEnable = nullptr;
    QComboBox* CBDSTFormat = nullptr;
    std::array<QLineEdit*, 12> EditTimeZone {};
    std::array<QLineEdit*, 30> EditOfficialHoliday {};
    std::array<std::array<QLineEdit*, 14>, 14> EditDayTime {};
    QPushButton* ButtonSetTOUSetting = nullptr;

private:
    // The counts, flags, billing mode and time as the controls stand.
    void StoreGeneral(TQuorvaPTouSettings& t) const;
};
