#pragma once

#include "frmDeviceSettingsPage.h"
#include "frmFerix600Page.h"

#include <QGroupBox>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
struct TFerix600Fields;

// What both General pages share: the password row, Update Device and Change Password, and the
// binding of controls to fields that LoadSettings and StoreSettings walk.
class TFrameFR6GeneralBase : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR6GeneralBase(const TFerix600PageOwner& owner);
    void ConnectionKnown(bool network) override;
    void LoadSettings() override;
    void StoreSettings() override;
    void ButtonUpdateClick();
    void ButtonChangePasswordClick();

    QLabel* LabelPassword = nullptr;
    QLineEdit* EditPassword = nullptr;
    QLineEdit* EditDevAddr = nullptr;
    TDeviceUpDown* UpDownAddr = nullptr;
    QComboBox* ComboDevBaud = nullptr;
    QLineEdit* EditLightTime = nullptr;
    TDeviceUpDown* UpDownLightTime = nullptr;
    QPushButton* ButtonUpdate = nullptr;
    QPushButton* ButtonChangePassword = nullptr;

protected:
    // The "Security" and "Communication" groups at the top of the first column.
    void AddSecurityAndCommunication(QGridLayout* grid, const QStringList& baudRates);
    // "Update Device" and "Change Password" in a row of the page's grid.
    void AddButtons(QGridLayout* grid, int row);
    // A group's radio buttons (a relay's modes) in the group's next row, across.
    static void AddRadioRow(
        QGroupBox* group, QRadioButton** radios, const QStringList& captions, const QString& prefix);
    virtual const TDeviceBindings<TFerix600Fields>& Bindings() const = 0;
    virtual void LoadRelays() = 0;
    virtual void StoreRelays() = 0;
    virtual void Write() = 0;
};

// Relay-mode radios of the General pages: the checked radio's index, -1 for none, and back.
int RelayModeFromRadios620(QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm);
void RelayModeToRadios620(int mode, QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm);
int RelayModeFromRadios640(QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm, QRadioButton* pulse);
void RelayModeToRadios640(
    int mode, QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm, QRadioButton* pulse);
