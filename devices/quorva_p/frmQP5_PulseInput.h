#pragma once

#include "frmQuorvaPPage.h"

class QPushButton;

// "Pulse Input" (page index 12): the name, category, unit and ratio of each DI for data logging,
// kept by the program alone (settings file and log columns; nothing is sent to the meter).
// Read-only while data logging runs at its creation.
class TFrameQP5_PulseInputSettings : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQP5_PulseInputSettings(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void LoadSettings() override;
    void StoreSettings() override;

    void FillCategoryLists();
    void LockDuringLogging();
    void ButtonUpdateClick();
    void ButtonAdvancedClick();

    QPushButton* ButtonAdvanced = nullptr;
    QPushButton* ButtonUpdate = nullptr;

private:
    // Every ratio is checked before anything is stored; false (and a message) when one is no number.
    bool StorePage();
    void ShowDIKinds(std::uint16_t start, const QList<std::uint16_t>& words);
};
