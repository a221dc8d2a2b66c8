#pragma once

#include "QuorvaKFields.h"
#include "frmQuorvaKSettingsPage.h"

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

// The controls of one relay group (QEM-IOA, QEM-IOC, QEM-T).
struct TQKRelayControls {
    TQKRadioGroup* Type = nullptr;
    QRadioButton* Latch = nullptr;
    QRadioButton* Momentary = nullptr;
    QLineEdit* OnTime = nullptr;
};

// The controls of one analog output's transfer curve.
struct TQKCurveControls {
    QComboBox* Object = nullptr;
    QComboBox* Slope = nullptr;
    std::array<QLineEdit*, 4> Input {};
    std::array<QLineEdit*, 4> Output {};
};

// The I/O module settings pages: set 0 (page 18: QEM-IOA1, QEM-IOB1, QEM-IOC1, the relay module
// and the module-type panel) and set 1 (page 19: QEM-IOA2, QEM-IOB2, QEM-IOC2). The controls
// mirror the logic form's IOModuleSettings.
class TFrameQK_IOModulesSettings : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    TFrameQK_IOModulesSettings(const TQuorvaKPageOwner& owner, int set);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdateModuleDependents() override;

    void ButtonUpdateClick();
    void ButtonModuleTypeClick();
    // Greys the second and third points a slope does not use (they stay editable).
    void SlopeChanged(int output);

    const int Set;
    std::array<TQKRadioGroup*, 6> DiA {};
    std::array<TQKRadioGroup*, 4> DiB {};
    std::array<TQKRadioGroup*, 4> DiC {};
    QLineEdit* EditPulseA = nullptr;
    QLineEdit* EditPulseB = nullptr;
    QLineEdit* EditPulseC = nullptr;
    TQKRelayControls RelayA;
    TQKRelayControls RelayC;
    TQKRelayControls RelayT;
    TQKRadioGroup* DOType = nullptr;
    QLineEdit* EditDOPulseWidth = nullptr;
    QComboBox* ComboDO1Output = nullptr;
    QComboBox* ComboDO2Output = nullptr;
    QComboBox* ComboAOType = nullptr;
    QComboBox* ComboAIType = nullptr;
    std::array<TQKCurveControls, 2> Curves;
    QGroupBox* GroupCurves = nullptr;
    QGroupBox* GroupRelayModule = nullptr;
    QPushButton* ButtonUpdate = nullptr;

    // Module-type panel (page 18 only).
    QComboBox* ComboIOM1_Type = nullptr;
    QComboBox* ComboIOM3_Type = nullptr;
    QLabel* LabelIOM3_AIFlag = nullptr;
    QPushButton* ButtonModuleType = nullptr;
};

class TFrameQK_IOModules1Settings : public TFrameQK_IOModulesSettings {
    Q_OBJECT

public:
    explicit TFrameQK_IOModules1Settings(const TQuorvaKPageOwner& owner)
        : TFrameQK_IOModulesSettings(owner, 0)
    {
    }
};

class TFrameQK_IOModules2Settings : public TFrameQK_IOModulesSettings {
    Q_OBJECT

public:
    explicit TFrameQK_IOModules2Settings(const TQuorvaKPageOwner& owner)
        : TFrameQK_IOModulesSettings(owner, 1)
    {
    }
};
