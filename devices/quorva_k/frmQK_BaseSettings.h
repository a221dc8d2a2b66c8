#pragma once

#include "frmQuorvaKSettingsPage.h"

class QLabel;
class QPushButton;

// The General settings page (page 17) in its three variants, chosen when the page is created:
// QKN from firmware "3.01" (two channels, seals, new demand types, load, neutral CTs,
// bi-directional energy), QKD below it for the Quorva KD, KT and KV (parities, shortened wiring
// lists), QK for the others. One class builds all three from the variant; firmware rules hide
// groups and shorten lists from their end, so stored item indexes keep their meaning.
class TFrameQuorvaKGeneralPage : public TFrameQuorvaKSettingsPage {
    Q_OBJECT

public:
    enum class TVariant { QK, QKD, QKN };

    TFrameQuorvaKGeneralPage(const TQuorvaKPageOwner& owner, TVariant variant);

    void LoadSettings() override;
    void StoreSettings() override;
    void IdentificationReceived() override;
    void ConnectionKnown(bool network) override;

    void ButtonSetBaseSettingsClick();
    void ButtonChangePasswordClick();
    // QKN: DNP 3 on channel 1 takes addresses from 0 and has no up-down.
    void ComboProtocol1Change();

    const TVariant Variant;
    QPushButton* ButtonSetBaseSettings = nullptr;
    QPushButton* ButtonChangePassword = nullptr;
    QLineEdit* EditPassword = nullptr;
    QLabel* Label388 = nullptr; // "Password"

private:
    void Build();
    void ApplyFirmwareRules();
    void ShowCurrentInputType();
};

class TFrameQK_BaseSettings : public TFrameQuorvaKGeneralPage {
    Q_OBJECT
public:
    explicit TFrameQK_BaseSettings(const TQuorvaKPageOwner& owner);
};

class TFrameQKD_BaseSettings : public TFrameQuorvaKGeneralPage {
    Q_OBJECT
public:
    explicit TFrameQKD_BaseSettings(const TQuorvaKPageOwner& owner);
};

class TFrameQKN_BaseSettings : public TFrameQuorvaKGeneralPage {
    Q_OBJECT
public:
    explicit TFrameQKN_BaseSettings(const TQuorvaKPageOwner& owner);
};

// The General page class the window creates for page 17.
TFrameQuorvaKPage* CreateQuorvaKGeneralPage(TQuorvaKPageOwner& owner);
