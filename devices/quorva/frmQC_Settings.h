#pragma once

#include "frmChangePassword.h"

#include "frmQuorvaPage.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// General settings (page 10): the General block's fields, Update Device and, on a network
// connection, Change Password in place of the password edit.
class TFrameQC_BaseSettings : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_BaseSettings(const TQuorvaPageOwner& owner);
    void LoadSettings() override;
    void StoreSettings() override;
    void UpdatePageEnabling(bool running) override;
    void ButtonSetBaseSettingsClick();
    void ButtonChangePasswordClick();

    QLineEdit* EditAddress = nullptr;
    QComboBox* ComboBaudrate = nullptr;
    QComboBox* ComboVoltage = nullptr;
    QComboBox* ComboCurrent = nullptr;
    QLineEdit* EditPT1 = nullptr;
    QLineEdit* EditPT2 = nullptr;
    QLineEdit* EditCT1 = nullptr;
    QLabel* LabelPassword = nullptr;
    QLineEdit* EditPassword = nullptr;
    QPushButton* ButtonChangePassword = nullptr;
    QLineEdit* EditBacklight = nullptr;
    QGroupBox* GroupDemand = nullptr;
    QLineEdit* EditDemandWnd = nullptr;
    QComboBox* ComboDO1 = nullptr;
    QComboBox* ComboDO2 = nullptr;
    QLineEdit* EditPulseWidth = nullptr;
    QLineEdit* EditPulseConst = nullptr;
    QRadioButton* RadioDOEnergy = nullptr;
    QRadioButton* RadioDOAlarm = nullptr;
    std::array<QRadioButton*, 2> RadioRO1 {};
    std::array<QRadioButton*, 2> RadioRO2 {};
    QLineEdit* EditRO1OnTime = nullptr;
    QLineEdit* EditRO2OnTime = nullptr;
    QPushButton* ButtonSetBaseSettings = nullptr;
};

// Alarm settings (page 11, Quorva-S): nine rules and the delay.
class TFrameQC_AlarmSettings : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_AlarmSettings(const TQuorvaPageOwner& owner);
    void LoadSettings() override;
    void StoreSettings() override;
    void UpdatePageEnabling(bool running) override;
    void ButtonSetAlarmSettingsClick();

    struct TRuleRow {
        QCheckBox* Enable = nullptr;
        QComboBox* Channel = nullptr;
        QComboBox* Condition = nullptr;
        QLineEdit* Setpoint = nullptr;
        QCheckBox* ToDO1 = nullptr;
        QCheckBox* ToDO2 = nullptr;
    };
    std::array<TRuleRow, 9> Rows {};
    QComboBox* ComboDelay = nullptr;
    QPushButton* ButtonSetAlarmSettings = nullptr;
};

// The change-password dialog of the General page: the shared dialog writing register 0x0100 alone
// and reading the General block back.
class TFormQCChangePassword : public TFormChangePassword {
    Q_OBJECT
public:
    TFormQCChangePassword(TFormQuorvaForm& form, QWidget* parent);

protected:
    void QueuePasswordWrite(std::uint16_t password) override;

private:
    TFormQuorvaForm& Form;
};
