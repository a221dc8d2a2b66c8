#pragma once

#include "frmOmbrel850Page.h"

class QPushButton;

// "Pulse Input" (page index 21): the name, category, unit and ratio of each DI for the program's
// pulse-input log, kept by the program alone (settings file and log columns; nothing is sent to
// the meter). One design for DI 1-8 and DI 1-18; read-only while data logging runs at its creation.
class TFrameOmbrel850PulseInputPage : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    TFrameOmbrel850PulseInputPage(const TOmbrel850PageOwner& owner, int inputs);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void LoadSettings() override;
    void StoreSettings() override;

    void FillPulseCategoryLists();
    void LockPulseInputsWhileLogging();
    void ButtonUpdateClick();
    void ButtonAdvancedClick();

    const int Inputs;
    QPushButton* ButtonAdvanced = nullptr;
    QPushButton* ButtonUpdate = nullptr;

private:
    // Every ratio is checked before anything is stored; false (and a message) when one is no number.
    bool StorePage();
    void ShowDiKinds(std::uint16_t start, const QList<std::uint16_t>& words);
};

class TFrameOmb850_PulseInputSettings : public TFrameOmbrel850PulseInputPage {
    Q_OBJECT

public:
    explicit TFrameOmb850_PulseInputSettings(const TOmbrel850PageOwner& owner);
};

class TFrameOmb860_PulseInputSettings : public TFrameOmbrel850PulseInputPage {
    Q_OBJECT

public:
    explicit TFrameOmb860_PulseInputSettings(const TOmbrel850PageOwner& owner);
};
