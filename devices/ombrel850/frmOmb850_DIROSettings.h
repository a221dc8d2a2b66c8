#pragma once

#include "frmOmbrel850Page.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The DI, RO and Event settings page (page index 12): per DI its type, pulse count, unit value,
// unit and a Clear button; per relay its type and output mode; the relay pulse width and alarm
// output time; the twelve system-event alarms and their relays. One design for the 8-input models
// (DI1-DI8, RO1-RO4) and the 18-input models (DI1-DI18, RO1-RO2, in a scroll box).
class TFrameOmbrel850DIROSettingsPage : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    TFrameOmbrel850DIROSettingsPage(const TOmbrel850PageOwner& owner, int inputs, int relays);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    // The user picked a type for DI n (1-based): its counter fields follow the choice.
    void ComboDITypeChange(int input);
    void ButtonClearDIClick(int input);
    void ButtonSetDIROSettingsClick();

    const int Inputs;
    const int Relays;
    std::array<QComboBox*, 18> ComboDIType {};
    std::array<QLineEdit*, 18> EditDIPulse {};
    std::array<QLineEdit*, 18> EditDIdimension {};
    std::array<QComboBox*, 18> ComboBoDIUnits {};
    std::array<QPushButton*, 18> ButtonClearDI {};
    std::array<QComboBox*, 4> ComboBoROType {};
    std::array<QComboBox*, 4> ComboBoROOutMode {};
    QLineEdit* EditROPulseWidth = nullptr;
    QLineEdit* EditROOutPutTime = nullptr;
    std::array<QCheckBox*, 12> CheckEnabledEventAlarmCh {};
    std::array<QComboBox*, 12> CBEventAlarmOutputRO {};
    QPushButton* ButtonSetDIROSettings = nullptr;

private:
    void EnableCounterFields(int input, bool counter);
    void ReloadInputs(std::uint16_t start, const QList<std::uint16_t>& words);
    void ReloadEvents(std::uint16_t start, const QList<std::uint16_t>& words);
};

class TFrameOmb850_DIROandEventAlarmSettings : public TFrameOmbrel850DIROSettingsPage {
    Q_OBJECT

public:
    explicit TFrameOmb850_DIROandEventAlarmSettings(const TOmbrel850PageOwner& owner);
};

class TFrameOmb860_DIROandEventAlarmSettings : public TFrameOmbrel850DIROSettingsPage {
    Q_OBJECT

public:
    explicit TFrameOmb860_DIROandEventAlarmSettings(const TOmbrel850PageOwner& owner);
};
