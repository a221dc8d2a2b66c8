#pragma once

#include "frmQuorvaPSettingsPage.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Net Module" (page index 16): the QEM-Net module's address mode and addresses, ports, MAC
// address (shown on a network connection), "Restore to Defaults".
class TFrameQPN_NetModuleSettings : public TFrameQuorvaPSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQPN_NetModuleSettings(const TQuorvaPPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ConnectionKnown(bool network) override;

    void RadioAutoIPClick();
    void ButtonSetNetModuleSettingsClick();
    void ButtonResetInitiallizationClick();

    QRadioButton* RadioAutoIP = nullptr;
    QRadioButton* RadioManualIP = nullptr;
    QLabel* LabelMACAddr = nullptr;
    QLabel* LabelMACAddrCaption = nullptr;
};

// "Net Module 2" (page index 17): description, module password and mail settings.
class TFrameQPN_NetModuleSettings2 : public TFrameQuorvaPSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQPN_NetModuleSettings2(const TQuorvaPPageOwner& owner);

    void LoadSettings() override;
    void StoreSettings() override;
    void ButtonSetNetModuleSettingsClick();
};
