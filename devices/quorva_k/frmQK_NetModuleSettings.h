#pragma once

#include "frmQuorvaKSettingsPage.h"

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

// The IP settings both module pages share: automatic or manual, five masked IPv4 edits.
class TQKIpSettingsGroup : public QObject {
    Q_OBJECT

public:
    TQKIpSettingsGroup(QGroupBox* group);

    void Load(bool autoIP, const std::array<QString, 5>& addresses);
    void Store(bool& autoIP, std::array<QString*, 5> addresses) const;
    void RadioAutoIPClick();

    QRadioButton* RadioAutoIP = nullptr;
    QRadioButton* RadioManualIP = nullptr;
    // MaskEditIP, MaskEditSubnet, MaskEditGateway, MaskEditDNS1, MaskEditDNS2.
    std::array<QLineEdit*, 5> MaskEdits {};
};

// The QEM-Net page (page 21): IP settings, Modbus and web ports, the module's MAC address (on a
// network connection from firmware "2.01"), Update Device with the restart question, Restore to
// Defaults.
class TFrameQK_NetModuleSettings : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQK_NetModuleSettings(const TQuorvaKPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ButtonSetNetModuleSettingsClick();
    void ButtonResetInitiallizationClick();

    TQKIpSettingsGroup* Ip = nullptr;
    QLineEdit* EditModbusPort = nullptr;
    QLineEdit* EditWebPort = nullptr;
    QLabel* LabelMACAddr = nullptr;
    QLabel* LabelMACAddrCaption = nullptr;
    QPushButton* ButtonSetNetModuleSettings = nullptr;
    QPushButton* ButtonResetInitiallization = nullptr;
};

// The QEM-BACnet page (page 33): IP settings, BACnet port, MAC address and the MS/TP line.
class TFrameQKN_BACnetModuleSettings : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQKN_BACnetModuleSettings(const TQuorvaKPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ButtonSetBACnetModuleSettingsClick();
    void ButtonResetInitiallizationClick();

    TQKIpSettingsGroup* Ip = nullptr;
    QLineEdit* EditBACnetPort = nullptr;
    QLabel* LabelMACAddrCaption = nullptr;
    QLineEdit* EditNodeAddr = nullptr;
    QComboBox* ComboBaudrate = nullptr;
    QLineEdit* EditMaxInfoFrames = nullptr;
    QPushButton* ButtonSetBACnetModuleSettings = nullptr;
    QPushButton* ButtonResetInitiallization = nullptr;
};

// The QEM-Net mail page (page 22): description, module password and the e-mail reports. Update
// Device is offered from firmware "2.10", below it only on a serial line.
class TFrameQK_NetModuleSettings2 : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQK_NetModuleSettings2(const TQuorvaKPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void UpdatePageEnabling(bool running) override;
    void IdentificationReceived() override;
    void ButtonSetNetModuleSettingsClick();

    QLineEdit* EditDeviceDescription = nullptr;
    QComboBox* ComboLanguage = nullptr;
    QLineEdit* EditPassword = nullptr;
    QLineEdit* EditMailFrom = nullptr;
    QLineEdit* EditMailTo1 = nullptr;
    QLineEdit* EditMailTo2 = nullptr;
    QLineEdit* EditMailTo3 = nullptr;
    QLineEdit* EditMailSubject = nullptr;
    QLineEdit* EditMailInterval = nullptr;
    QLineEdit* EditMailServer = nullptr;
    QLineEdit* EditSMTPUserName = nullptr;
    QLineEdit* EditSMTPUserPassword = nullptr;
    std::array<QCheckBox*, 11> CheckMail {};
    QPushButton* ButtonSetNetModuleSettings = nullptr;

private:
    void ApplyFirmware();
    bool Running = false;
};
