#pragma once

#include "frmQR_SettingsPage.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The General page (node "General"): password, address, baud rate, wiring, PT and CT, current
// directions and backlight. Over the network the password changes only through its dialog.
class TFrameQR_BaseSettings : public TFrameQRSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQR_BaseSettings(const TQuorvaRPageOwner& owner);
    void ButtonSetBaseSettingsClick();
    void ButtonChangePasswordClick();

    QLineEdit* EditPassword = nullptr;
    QLabel* LabelPassword = nullptr;
    QPushButton* ButtonChangePassword = nullptr;
    QPushButton* ButtonSetBaseSettings = nullptr;
};

// The Digital I/O page (node "Digital I/O"): DO energy pulses and relay output modes.
class TFrameQR_OutputSettings : public TFrameQRSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQR_OutputSettings(const TQuorvaRPageOwner& owner);
    void ButtonSetOutputSettingsClick();

    QPushButton* ButtonSetOutputSettings = nullptr;
};

// The Demand page (node "Demand"): intervals, demand type and DI synchronisation.
class TFrameQR_DemandSettings : public TFrameQRSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQR_DemandSettings(const TQuorvaRPageOwner& owner);
    void ButtonSetDemandSettingsClick();

    QPushButton* ButtonSetDemandSettings = nullptr;
};

// The Energy page (node "Energy"): energy type, VA method, freeze, TOU billing and reset, and four
// actions. The Quorva-R5 and R6 show only the energy type, VA method and real-time reset; their
// write still sends the TOU words held in the fields.
class TFrameQR_EnergySettings : public TFrameQRSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQR_EnergySettings(const TQuorvaRPageOwner& owner);
    void ButtonSetEnergySettingsClick();
    void ButtonEnergyFreezeClick();
    void ButtonRTEnergyClearClick();
    void ButtonTimeEnergyZoneSettingsDefaultClick();
    void ButtonTimeEnergyClearClick();

    QGroupBox* GroupBoxEnergyFreezeMode = nullptr;
    QGroupBox* GroupBoxTimeEnergy = nullptr;
    QGroupBox* GroupBoxTimeEnergyZone = nullptr;
    QPushButton* ButtonSetEnergySettings = nullptr;
};

// The Other page (node "Other"): max/min recording mode and the trending interval.
class TFrameQR_OtherSettings : public TFrameQRSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQR_OtherSettings(const TQuorvaRPageOwner& owner);
    void ButtonSetOtherSettingsClick();

    QGroupBox* GroupBoxTrend = nullptr;
    QPushButton* ButtonSetOtherSettings = nullptr;
};
