#pragma once

#include "frmOmbrel850Page.h"

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The Net Module page: the QEM-Net module's IP mode, addresses and ports, with the MAC (network
// connections), WiFi and second addresses shown read-only; Update Device and Restore to Defaults.
class TFrameOmb850_NetModuleSettings : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_NetModuleSettings(const TOmbrel850PageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ConnectionKnown(bool network) override;

    void RadioAutoIPClick();
    void ButtonUpdateClick();
    void ButtonResetInitiallizationClick();

    QRadioButton* RadioAutoIP = nullptr;
    QRadioButton* RadioManualIP = nullptr;
    QLineEdit* MaskEditIP = nullptr;
    QLineEdit* MaskEditSubnet = nullptr;
    QLineEdit* MaskEditGateway = nullptr;
    QLineEdit* MaskEditDNS1 = nullptr;
    QLineEdit* MaskEditDNS2 = nullptr;
    QLineEdit* EditModbusPort = nullptr;
    QLineEdit* EditWebPort = nullptr;
    QLabel* LabelMACAddr = nullptr;
    QLabel* LabelMACAddrCaption = nullptr;
    QGroupBox* GroupBoxWiFi = nullptr;
    QLabel* LabelWiFiIPAddr = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* LabelIPAddr2 = nullptr;
    QPushButton* ButtonUpdate = nullptr;
    QPushButton* ButtonResetInitiallization = nullptr;

private:
    std::array<QLineEdit*, 5> Addresses() const;
};

// The Net Module 2 page: the module's description and, on models 0-1, its language, password and
// mail reports.
class TFrameOmb850_NetModuleSettings2 : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_NetModuleSettings2(const TOmbrel850PageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonUpdateClick();

    QLineEdit* EditDeviceDescription = nullptr;
    QComboBox* ComboLanguage = nullptr;
    QLineEdit* EditPassword = nullptr;
    QLineEdit* EditMailFrom = nullptr;
    std::array<QLineEdit*, 3> EditMailTo {};
    QLineEdit* EditMailSubject = nullptr;
    QLineEdit* EditMailInterval = nullptr;
    QLineEdit* EditMailServer = nullptr;
    QLineEdit* EditSMTPUserName = nullptr;
    QLineEdit* EditSMTPUserPassword = nullptr;
    QGroupBox* GroupMail = nullptr;
    // Meter Parameter, Energy, Harmonics, Demand, System Record, Alarm Record, SOE Record, TOU
    // Current Month (never shown), System Event, Alarm Event, SOE Event.
    std::array<QCheckBox*, 11> CheckMail {};
    QPushButton* ButtonUpdate = nullptr;

private:
    std::array<bool*, 11> MailFlags() const;
};
