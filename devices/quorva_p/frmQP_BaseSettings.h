#pragma once

#include "frmQuorvaPSettingsPage.h"

class QLabel;
class QLineEdit;
class QPushButton;

// The General settings page (page index 8) of every Quorva-P generation: one layout built by the
// page's kind, the fields bound to their controls by one table, the password edit on a serial
// connection and the "Change Password" button on a network one. The four frame classes below
// name the kinds the window's page factory picks by firmware and model.
class TFrameQuorvaPGeneralPage : public TFrameQuorvaPSettingsPage {
    Q_OBJECT

public:
    enum class TKind { QP, QP5, QP6, QP9 };

    void LoadSettings() override;
    void StoreSettings() override;
    void ConnectionKnown(bool network) override;

    void ButtonSetBaseSettingClick();
    void ButtonChangePasswordClick();
    void EditSAGHalfcycleChange();

    TKind Kind() const { return PageKind; }

    QLabel* LabelPassword = nullptr;
    QLineEdit* EditPassword = nullptr;
    QPushButton* ButtonChangePassword = nullptr;
    QPushButton* ButtonSetBaseSetting = nullptr;

protected:
    TFrameQuorvaPGeneralPage(const TQuorvaPPageOwner& owner, TKind kind);

private:
    void Build();
    void AdaptToMeter();
    void ShowCurrentInputType();
    // The edits of the groups the model hides get numbers the write builder takes.
    void NormaliseHiddenGroups();

    TKind PageKind;
};

// Models P3 and P4 below firmware "2.01".
class TFrameQP_BaseSettings : public TFrameQuorvaPGeneralPage {
    Q_OBJECT

public:
    explicit TFrameQP_BaseSettings(const TQuorvaPPageOwner& owner);
};

// The P5 below "3.01" and every model from "2.01" to "3.01".
class TFrameQP5_BaseSettings : public TFrameQuorvaPGeneralPage {
    Q_OBJECT

public:
    explicit TFrameQP5_BaseSettings(const TQuorvaPPageOwner& owner);
};

// The P6 below "2.01".
class TFrameQP6_BaseSettings : public TFrameQuorvaPGeneralPage {
    Q_OBJECT

public:
    explicit TFrameQP6_BaseSettings(const TQuorvaPPageOwner& owner);
};

// Every model from "3.01".
class TFrameQP9_BaseSettings : public TFrameQuorvaPGeneralPage {
    Q_OBJECT

public:
    explicit TFrameQP9_BaseSettings(const TQuorvaPPageOwner& owner);
};
