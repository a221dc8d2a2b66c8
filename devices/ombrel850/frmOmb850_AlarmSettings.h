#pragma once

#include "frmOmbrel850Page.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The Alarm settings page: the master switch and ten channels, each watching one parameter of a
// category against a set-point with a condition, a delay and an optional relay.
class TFrameOmb850_AlarmSettings : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_AlarmSettings(const TOmbrel850PageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    // Channel n's (0-9) parameter list follows its category.
    void ComboAlarmVarChange(int channel);
    void ButtonSetAlarmSettingsClick();

    QCheckBox* CheckEnabledAlarm = nullptr;
    std::array<QCheckBox*, 10> CheckEnabledAlarmCh {};
    std::array<QComboBox*, 10> ComboAlarmVar {};
    std::array<QComboBox*, 10> ComboAlarmVarDataType {};
    std::array<QComboBox*, 10> ComboAlarmCondition {};
    std::array<QLineEdit*, 10> EditAlarmTarget {};
    std::array<QLineEdit*, 10> EditAlarmDelay {};
    std::array<QComboBox*, 10> ComboAlarmOutputRO {};
    QPushButton* ButtonSetAlarmSettings = nullptr;

private:
    // Each channel's switch as the page last showed it from the fields: a channel the user switches
    // on must have a condition chosen, while one the meter keeps on goes back as the meter holds it.
    std::array<bool, 10> ShownOn {};
};
