/*
 * Declares the 640 group's page on top of the shared general page, which calls the protected
 * overrides to load, store and send.
 */
#pragma once

#include "frmFerix600SettingsPage.h"

class QComboBox;
class QRadioButton;

// General settings of the 640 group.
class TFrameFR64_GeneralSettings : public TFrameFR6GeneralBase {
    Q_OBJECT

public:
    explicit TFrameFR64_GeneralSettings(const TFerix600PageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void LoadSettings() override;

    // Index is the mode: latch, momentary, alarm, energy pulse.
    QRadioButton* RO1[4];
    QRadioButton* RO2[4];
    QComboBox* ComboAIType = nullptr;

protected:
    const TDeviceBindings<TFerix600Fields>& Bindings() const override;
    void LoadRelays() override;
    void StoreRelays() override;
    void Write() override;
};
