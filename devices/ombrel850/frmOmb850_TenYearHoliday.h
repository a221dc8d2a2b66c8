#pragma once

#include "frmOmbrel850Page.h"

#include <QPointer>

#include <array>
#include <utility>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TFormOmb850_TOUHolidayCodeDefination;

// The ten-year holiday page (page 20): the enable tick, the first and last year, and per year slot
// its year, holiday count and 30 entries ("MM-DD ID"); "Make Holiday Settings(10 Year)" opens the
// holiday-code dialog, which generates the slots from the logic form's holiday rules. Update
// Device sends the slots and the rules with WriteTouHolidaySettings.
class TFrameOmb850_TenYearHoliday : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_TenYearHoliday(const TOmbrel850PageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void CheckHoliSetEnableClick();
    void ButtonHolidaySettingClick();
    void ButtonUpdateDeviceClick();

    QCheckBox* CheckHoliSetEnable = nullptr;
    QLineEdit* EditHolidayStartYear = nullptr;
    QLineEdit* EditHolidayEndYear = nullptr;
    std::array<std::array<QLineEdit*, 30>, 10> EditHiliday {};
    std::array<QLineEdit*, 10> EditYearSettings {};
    std::array<QLineEdit*, 10> EditHolidayNum {};
    QPushButton* ButtonHolidaySetting = nullptr;
    QPushButton* ButtonUpdateDevice = nullptr;
    // The holiday-code dialog while it is open from this page.
    QPointer<TFormOmb850_TOUHolidayCodeDefination> HolidayCodeDialog;

private:
    // Every text control with its field.
    std::vector<std::pair<QLineEdit*, QString*>> TextFields();
};
