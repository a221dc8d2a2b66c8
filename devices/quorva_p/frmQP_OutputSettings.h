#pragma once

#include "frmQuorvaPSettingsPage.h"

class QPushButton;
class QRadioButton;

// The Digital I/O settings page (page index 9): relay output modes, energy pulses, alarm limits,
// the DI kinds and pulse constant, and on the older map the second port. One layout built by the
// page's kind; the three frame classes below name the kinds the page factory picks.
class TFrameQuorvaPOutputPage : public TFrameQuorvaPSettingsPage {
    Q_OBJECT

public:
    enum class TKind { QP, QP5, QP9 };

    void LoadSettings() override;
    void StoreSettings() override;
    void ButtonSetOutputSettingsClick();

    QPushButton* ButtonSetOutputSettings = nullptr;
    QRadioButton* RadioButtonROOutput0 = nullptr;
    QRadioButton* RadioButtonROOutput1 = nullptr;

protected:
    TFrameQuorvaPOutputPage(const TQuorvaPPageOwner& owner, TKind kind);

private:
    void Build();
    void AdaptToMeter();

    TKind PageKind;
};

// Models P3, P4 and P6 below firmware "2.01".
class TFrameQP_OutputSettings : public TFrameQuorvaPOutputPage {
    Q_OBJECT

public:
    explicit TFrameQP_OutputSettings(const TQuorvaPPageOwner& owner);
};

// The P5 below "3.01" and every model from "2.01" to "3.01".
class TFrameQP5_OutputSettings : public TFrameQuorvaPOutputPage {
    Q_OBJECT

public:
    explicit TFrameQP5_OutputSettings(const TQuorvaPPageOwner& owner);
};

// Every model from "3.01".
class TFrameQP9_OutputSettings : public TFrameQuorvaPOutputPage {
    Q_OBJECT

public:
    explicit TFrameQP9_OutputSettings(const TQuorvaPPageOwner& owner);
};
