#pragma once

#include "frmOmbrel850Page.h"

#include <array>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The TOU settings page (page 19): counts, weekend days, seasons, eight day schedules, holidays,
// the monthly billing point, daylight saving in both formats, the TOU enable and restore flags and
// the meter's fault words and current tariff. Every value lives in the logic form's TouSettings
// and TouDstSettings; each of the page's eight blocks reloads it when it arrives whole.
class TFrameOmb850_TOUSettings : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_TOUSettings(const TOmbrel850PageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonTOUSettingClick();
    void ButtonResetInitiallizationClick();

    QLineEdit* EditYearTimeZoneNum = nullptr;
    QLineEdit* EditDailyMeterNum = nullptr;
    QLineEdit* EditDailyNum = nullptr;
    QLineEdit* EditTariffNum = nullptr;
    QLineEdit* EditWeekendNum = nullptr;
    QLineEdit* EditSpecialDayNum = nullptr;
    QLineEdit* EditFaultStatusWord1 = nullptr;
    QLineEdit* EditFaultStatusWord2 = nullptr;
    QLineEdit* EditCurrentTariff = nullptr;
    // Monday .. Sunday.
    std::array<QCheckBox*, 7> CheckBoxWeekend {};
    QCheckBox* CheckTOUEnable = nullptr;
    QCheckBox* CheckResetInitialization = nullptr;
    QRadioButton* RadioButtonEndofMonth = nullptr;
    QRadioButton* RadioButtonSettingDay = nullptr;
    QLineEdit* EditBalanceDay = nullptr;
    QLineEdit* EditBalanceHour = nullptr;
    std::array<QLineEdit*, 14> EditTimeZone {};
    std::array<QLineEdit*, 30> EditOfficialHoliday {};
    std::array<std::array<QLineEdit*, 14>, 8> EditDayTime {};
    QCheckBox* CheckDSTEnable = nullptr;
    QComboBox* CBDSTFormat = nullptr;
    QComboBox* CBDSTStartMonth1 = nullptr;
    QComboBox* CBDSTEndMonth1 = nullptr;
    QComboBox* CBDSTStartMonth2 = nullptr;
    QComboBox* CBDSTEndMonth2 = nullptr;
    QComboBox* CBDSTStartWeekNum2 = nullptr;
    QComboBox* CBDSTEndWeekNum2 = nullptr;
    QComboBox* CBDSTStartWeek2 = nullptr;
    QComboBox* CBDSTEndWeek2 = nullptr;
    QPushButton* ButtonTOUSetting = nullptr;
    QPushButton* ButtonResetInitiallization = nullptr;

private:
    // Every text control with its field.
    std::vector<std::pair<QLineEdit*, QString*>> TextFields();
    // The weekend-day fields, Monday .. Sunday.
    std::array<bool*, 7> WeekendDays();
};
