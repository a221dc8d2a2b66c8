#pragma once

#include "frmChangePassword.h"
#include "frmDevicePage.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include <cstdint>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QProgressBar;
class QTableWidget;
class QListWidget;
class QCheckBox;
class QToolButton;
class QTreeWidget;
class QVBoxLayout;
class QGridLayout;
class TFormFerix600;
class TFormFerix600Form;
struct TFerix600Fields;

// The base of every page of the DC device window: built with the window as owner and its PageHost as
// parent; it reaches the logic form through the window. The window calls the hooks for the page on show.
class TFrameFR6Page : public QWidget {
    Q_OBJECT

public:
    explicit TFrameFR6Page(TFormFerix600& owner);

    TFormFerix600& Window() const { return Owner; }
    TFormFerix600Form& Form() const;

    virtual void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words);
    virtual void ShowCoilStatus(const QList<bool>& values);
    virtual void ShowInputStatus(const QList<bool>& values) { Q_UNUSED(values); }
    virtual void UpdatePageEnabling(bool running);
    virtual void ConnectionKnown(bool network) { Q_UNUSED(network); }
    virtual void LoadSettings() { }
    virtual void StoreSettings() { }
    virtual bool IsSettingsPage() const { return false; }

protected:
    // Password gate and the "Confirm" question; true when the action may go ahead.
    bool Confirmed(const QString& question);
    void Queue(const QString& request);
    // A value preset: the label's number in an input dialog, then a 32-bit write at `reg`.
    void Preset(QLabel* label, const QString& unitMark, const char* caption, const char* prompt, std::uint16_t reg);
    void ToggleRelay(int relay, QLabel* state);
    static void ShowState(QLabel* label, bool on);

    QGridLayout* AddPanel(const QString& name, const QString& title = QString());
    QLabel* AddValue(QGridLayout* grid, int row, int column, const QString& caption, const QString& name);
    QPushButton* AddButton(QGridLayout* grid, int row, int column, const QString& caption, const QString& name);
    void FinishLayout();

    // Controls enabled while the connection polls.
    QList<QWidget*> DeviceActions;
    QLabel* LabelRO1 = nullptr;
    QLabel* LabelRO2 = nullptr;
    QVBoxLayout* Column = nullptr;

private:
    TFormFerix600& Owner;
};

// Real-time metering of the 620 group.
class TFrameFR62_RTMetering : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR62_RTMetering(TFormFerix600& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ShowInputStatus(const QList<bool>& values) override;

    QLabel* LabelVa;
    QLabel* LabelIa;
    QLabel* LabelPsum;
    QLabel* LabelAO;
    TDeviceClickLabel* LabelEp_total;
    QPushButton* ButtonClearEnergy;
    QToolButton* SpeedRO1;
    QToolButton* SpeedRO2;
    QLabel* LabelDI[4];
};

// Real-time metering of the 640 group.
class TFrameFR64_RTMetering : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR64_RTMetering(TFormFerix600& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ShowInputStatus(const QList<bool>& values) override;

    QLabel* LabelVa;
    QLabel* LabelIa;
    QLabel* LabelPsum;
    QLabel* LabelAO1;
    QLabel* LabelAO2;
    QLabel* LabelAI1;
    QLabel* LabelAI2;
    QLabel* LabelDI1;
    QLabel* LabelDI2;
    QToolButton* SpeedClearDI1;
    QToolButton* SpeedClearDI2;
    TDeviceClickLabel* LabelE[4];
    TDeviceClickLabel* LabelQ[4];
    QPushButton* ButtonClearEnergy;
    QPushButton* ButtonClearCharge;
    QPushButton* ButtonClearMaxandMin;
    QToolButton* SpeedRO1;
    QToolButton* SpeedRO2;
    QWidget* PanelCharge;
    QWidget* PanelMaxMin;
    QTreeWidget* ListViewMaxMin;

private:
    void ShowMaxMin(const QList<std::uint16_t>& words, int firstColumn);
};

// Device information of both groups.
class TFrameFR6_DeviceInfo : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR6_DeviceInfo(TFormFerix600& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    QLabel* LabelDevType;
    QLabel* LabelSoftVersion;
    QLabel* LabelHardVersion;
    QLabel* LabelAOType;
    QLabel* ModifyDate;
    QLabel* labelSerial;
    QLabel* LabelDevRunTime;
    QLabel* LabelLoadRunTime;
    QLabel* LabelDeviceTime;
    QPushButton* ButtonClearRunTime;
    QPushButton* ButtonResetLoadTime;
    QPushButton* ButtonCaliClock;
    QRadioButton* RadioButtonPCTime;
    QRadioButton* RadioButtonCustomTime;
    QDateEdit* DatePickerCustomTime;
    QTimeEdit* TimePickerCustomTime;
    QWidget* Panel116;
    QWidget* PanelClock;
};

// The record log of the 640 group (Readings "Data Log"): its status, the read window by window into
// the grid, Stop, Clear and Save. The read's state lives in the logic form; the window hands the page
// the status block always and the channel list and the windows while a read runs.
class TFrameFR64_DataLog : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR64_DataLog(TFormFerix600& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void RefreshReadControls();
    void ComboReadRecordsCountChange();
    void ButtonReadClick();
    void ButtonStopClick();
    void ButtonClearDataLogClick();
    void ButtonSaveToFileClick();
    // Rows of the grid that hold records.
    int RecordRows() const { return FilledRows; }

    QLabel* LabelMaxRecords;
    QLabel* LabelUsedRecords;
    QLabel* LabelFirstRecordNum;
    QLabel* LabelLastRecordNum;
    QLabel* LabelFirstRecordTime;
    QLabel* LabelLastRecordTime;
    QLabel* LabelDataLogStatus;
    QPushButton* ButtonClearDataLog;
    QComboBox* ComboReadRecordsCount;
    QLabel* LabelStartRecordNum;
    QLineEdit* EditStartRecordNum;
    QLabel* LabelStartTime;
    QDateEdit* DatePickerStartTime;
    QTimeEdit* TimePickerStartTime;
    QPushButton* ButtonRead;
    QPushButton* ButtonStop;
    QPushButton* ButtonSaveToFile;
    QLabel* LabelDescription;
    QProgressBar* ProgressRead;
    QLabel* LabelRemainingTime;
    QTableWidget* StringGridDataLog;

private:
    void SetUpColumns(const QStringList& captions);
    void AddRows(const QList<QStringList>& rows);
    void ClearGrid();
    int FilledRows = 0;
};

// The record log's settings (Settings "Data Log", 640 group): channels, space allocation, mode and
// time window, Enabled, and Update Device through WriteDataLogSettings.
class TFrameFR64_DataLogSettings : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR64_DataLogSettings(TFormFerix600& owner);
    bool IsSettingsPage() const override { return true; }
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void LoadSettings() override;
    void StoreSettings() override;

    void ComboLoggingModeChange();
    void ButtonAddClick();
    void ButtonDeleteClick();
    void ButtonDeleteAllClick();
    void RefreshSpaceAllocation();
    void ButtonUpdateClick();

    QListWidget* ListBoxLoggingSoure;
    QPushButton* ButtonAdd;
    QListWidget* ListBoxLoggingDest;
    QPushButton* ButtonDelete;
    QPushButton* ButtonDeleteAll;
    QLabel* LabelMaxRecords;
    QLabel* LabelRegistersUsed;
    QLabel* LabelRegistersRemaining;
    QComboBox* ComboLoggingMode;
    QLineEdit* EditLoggingInterval;
    QDateEdit* DatePickerStartTime;
    QTimeEdit* TimePickerStartTime;
    QDateEdit* DatePickerEndTime;
    QTimeEdit* TimePickerEndTime;
    QTimeEdit* TimePickerScheduling;
    QCheckBox* CheckDataLogEnabled;
    QPushButton* ButtonUpdate;
};

// What both General pages share: the password row, Update Device and Change Password, and the
// binding of controls to fields that LoadSettings and StoreSettings walk.
class TFrameFR6GeneralBase : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR6GeneralBase(TFormFerix600& owner);
    bool IsSettingsPage() const override { return true; }
    void ConnectionKnown(bool network) override;
    void LoadSettings() override;
    void StoreSettings() override;
    void ButtonUpdateClick();
    void ButtonChangePasswordClick();

    QLabel* LabelPassword = nullptr;
    QLineEdit* EditPassword = nullptr;
    QLineEdit* EditDevAddr = nullptr;
    QComboBox* ComboDevBaud = nullptr;
    QLineEdit* EditLightTime = nullptr;
    QPushButton* ButtonUpdate = nullptr;
    QPushButton* ButtonChangePassword = nullptr;

protected:
    QLineEdit* Edit(QGridLayout* grid, int row, int column, const QString& caption, const QString& name,
        const QString& hint, QString TFerix600Fields::*field, const QString& unit = QString());
    QComboBox* Combo(QGridLayout* grid, int row, int column, const QString& caption, const QString& name,
        const QStringList& items, int TFerix600Fields::*field);
    TDeviceRadioGroup* Radios(QGridLayout* grid, int row, int column, const QString& name, const QString& caption,
        const QStringList& items, int TFerix600Fields::*field, int columns = 1);
    void AddButtons(QGridLayout* grid, int row);
    virtual void LoadRelays() = 0;
    virtual void StoreRelays() = 0;
    virtual void Write() = 0;

private:
    QList<std::pair<QLineEdit*, QString TFerix600Fields::*>> Edits;
    QList<std::pair<QComboBox*, int TFerix600Fields::*>> Combos;
    QList<std::pair<TDeviceRadioGroup*, int TFerix600Fields::*>> RadioGroups;
};

class TFrameFR62_GeneralSettings : public TFrameFR6GeneralBase {
    Q_OBJECT

public:
    explicit TFrameFR62_GeneralSettings(TFormFerix600& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    QRadioButton* RO1[3];
    QRadioButton* RO2[3];

protected:
    void LoadRelays() override;
    void StoreRelays() override;
    void Write() override;
};

class TFrameFR64_GeneralSettings : public TFrameFR6GeneralBase {
    Q_OBJECT

public:
    explicit TFrameFR64_GeneralSettings(TFormFerix600& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void LoadSettings() override;

    QRadioButton* RO1[4];
    QRadioButton* RO2[4];
    QComboBox* ComboAIType = nullptr;

protected:
    void LoadRelays() override;
    void StoreRelays() override;
    void Write() override;
};

// The DC meter's change-password dialog (General pages, network connection): writes register 0x0100
// alone and reads the General block back; the write carries no address, so the device stays put.
class TFormFR6_Changepassword : public TFormChangePassword {
    Q_OBJECT

public:
    TFormFR6_Changepassword(TFormFerix600Form& form, QWidget* owner);

protected:
    void QueuePasswordWrite(std::uint16_t password) override;

private:
    TFormFerix600Form& Form;
};
