/*
 * Declares a page that keeps pointers to its controls and leaves the settings themselves in the
 * form. The overrides are the page's entry points: loading, storing, register replies, the running
 * state and the kind of connection. The control pointers start as null and are set once, in the
 * constructor, before its closing LoadSettings uses them.
 */
#pragma once

#include "frmOmbrel850Page.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TDeviceRadioGroup;
class TDeviceUpDown;

// The General settings page: ports, password, rated voltage, VAR conventions, demand, display,
// energy pulse and its DO channels, DI-synchronised demand, net module type and seals. On a
// network connection the password is changed through its own dialog instead of the edit.
class TFrameOmb850_BaseSetting : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_BaseSetting(const TOmbrel850PageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ConnectionKnown(bool network) override;

    // Also called directly by LoadSettings, not only through the list's signal.
    void ComboDemandAlgorithmicChange();
    void ButtonSetBaseSettingsClick();
    void ButtonChangePasswordClick();

    QLineEdit* EditPassword = nullptr;
    QLabel* LabelPassword = nullptr;
    QPushButton* ButtonChangePassword = nullptr;
    QLineEdit* EditDevAddr = nullptr;
    QLineEdit* EditDevAddr2 = nullptr;
    // Kept so that the constructor can hide the arrows together with the Address 2 row.
    TDeviceUpDown* UpDownDevAddr2 = nullptr;
    QComboBox* ComboParity1 = nullptr;
    QComboBox* ComboParity2 = nullptr;
    QComboBox* ComboDevBaud1 = nullptr;
    QComboBox* ComboDevBaud2 = nullptr;
    QComboBox* ComboNetModuleType = nullptr;
    TDeviceRadioGroup* RGQCalcMethod = nullptr;
    TDeviceRadioGroup* RadioGroupVARPFConvention = nullptr;
    QLineEdit* EditRatingU = nullptr;
    QComboBox* ComboDemandAlgorithmic = nullptr;
    QLineEdit* EditDemandCycle = nullptr;
    QLineEdit* EditDemandSubCycle = nullptr;
    TDeviceUpDown* UpDownDemandSubCycle = nullptr;
    QLineEdit* ECycleStartTime = nullptr;
    QLineEdit* ECycleShowTime = nullptr;
    QLineEdit* EPowerDecimal = nullptr;
    QLineEdit* EditBackLightTime = nullptr;
    QLineEdit* EditEnergyPulseConst = nullptr;
    QLineEdit* EditEnergyPulseWidth = nullptr;
    // Element k belongs to DO k + 1 and to DOPulseUser[k] in the form's settings.
    std::array<QComboBox*, 6> ComboDOPulseUser {};
    QComboBox* DI_Syn_Sourse = nullptr;
    QComboBox* DI_TriggerContion = nullptr;
    QGroupBox* GroupSeals = nullptr;
    QCheckBox* CheckCommParam = nullptr;
    QCheckBox* CheckNetParam = nullptr;
    QCheckBox* CheckDeviceRunTime = nullptr;
    // Shares one place in the seals grid with CheckDeviceClock; the model decides which of the two
    // is visible.
    QCheckBox* CheckDICounters = nullptr;
    QCheckBox* CheckClockandTOU = nullptr;
    QCheckBox* CheckRORelated = nullptr;
    QCheckBox* CheckDeviceClock = nullptr;
    QPushButton* ButtonSetBaseSettings = nullptr;

private:
    void ShowBlock(std::uint16_t start, const QList<std::uint16_t>& words);
    // Returns the boxes in the fixed order that loading and storing rely on.
    std::array<QCheckBox*, 7> Seals() const;
};
