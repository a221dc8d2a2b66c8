#pragma once

#include "QuorvaKTouFields.h"
#include "frmQuorvaKSettingsPage.h"

#include <array>
#include <utility>
#include <vector>

class QRadioButton;

// The TOU settings page (page 26, Quorva KT and KZ): counts, billing, seasons, holidays, weekend
// rules (per season from firmware "3.50"), fourteen daily schedules and daylight saving time. The
// controls mirror the logic form's TouSettings and TouDstSettings. After each read of the general
// block the meter's fault status word is reported.
class TFrameQKT_TOUSettings : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQKT_TOUSettings(const TQuorvaKPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void IdentificationReceived() override;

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
    std::array<QLineEdit*, 12> EditTimeZone {};
    std::array<QLineEdit*, 12> EditZoneWeekSetting {};
    std::array<QLineEdit*, 12> EditZoneWeekSchedule {};
    QCheckBox* CheckWeekendsAlternative = nullptr;
    QGroupBox* GroupZoneWeekends = nullptr;
    std::array<QLineEdit*, 30> EditOfficialHoliday {};
    std::array<std::array<QLineEdit*, 14>, 14> EditDayTime {};
    QCheckBox* CheckDSTEnable = nullptr;
    QComboBox* CBDSTFormat = nullptr;
    QPushButton* ButtonSetTOUSetting = nullptr;

private:
    // The counts, flags and billing of the general block as the controls stand.
    void StoreGeneral(TQuorvaKTouSettings& t) const;
    // Every text control with its field.
    std::vector<std::pair<QLineEdit*, QString*>> TextFields();
    void ApplyFirmwareLayout();
};
