/*
 * Declares the 620 settings page, which supplies the bindings, relay handling and write call that
 * its base class leaves to each group.
 */
#pragma once

#include "frmFerix600SettingsPage.h"

class QRadioButton;

// General settings of the 620 group.
class TFrameFR62_GeneralSettings : public TFrameFR6GeneralBase {
    Q_OBJECT

public:
    explicit TFrameFR62_GeneralSettings(const TFerix600PageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    // Latch, Momentary and Alarm, in that order; set in the constructor.
    QRadioButton* RO1[3];
    QRadioButton* RO2[3];

protected:
    const TDeviceBindings<TFerix600Fields>& Bindings() const override;
    void LoadRelays() override;
    void StoreRelays() override;
    void Write() override;
};
