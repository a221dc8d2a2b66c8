#pragma once

#include "frmChangePassword.h"
#include "frmDataLogGrid.h"
#include "frmDevicePage.h"
#include "frmDeviceSettingsPage.h"
#include "glbFerix600.h"

#include <QGroupBox>
#include <QLabel>
#include <QPoint>
#include <QWidget>

#include <cstdint>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QProgressBar;
class QTableView;
class QListWidget;
class QCheckBox;
class QToolButton;
class QTreeWidget;
class QGridLayout;
class TFormFerix600;
class TFormFerix600Form;
struct TFerix600Fields;

// The base of every page of the DC device window: built with the window as owner and its PageHost as
// parent; it reaches the logic form through the window. The window calls the hooks for the page on show.
// The panels, value labels, lists and the confirmation are the framework's.
class TFrameFR6Page : public TFrameDevicePage {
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

protected:
    void Queue(const QString& request);
    // A value preset: the label's number in an input dialog, then a 32-bit write at `reg`.
    void Preset(QLabel* label, const QString& unitMark, const char* caption, const char* prompt, std::uint16_t reg);
    void ToggleRelay(int relay, QLabel* state);
    // Shows or hides a value label of a panel together with its caption.
    static void ShowValue(QLabel* value, bool shown);
    // A device action beside the value in `row` of a panel (or at `column` of it).
    QPushButton* AddButton(QFrame* panel, int row, int column, const QString& caption, const QString& name);
    QToolButton* AddSpeedButton(
        QFrame* panel, int row, int column, const QString& name, const QString& caption, const QString& hint);
    // The cell (column, row) of a widget in its panel's grid.
    static QPoint CellOf(QWidget* value);
    // "Relay 1:" and "Relay 2:" with their states (LabelRO1, LabelRO2) and Control buttons
    // (SpeedRO1, SpeedRO2) that switch them after the question.
    void AddRelays(QFrame* panel);
    // The framework's value labels, in columns at least the design width (110 pixels at 8 pt, grown
    // with the text size) and never narrower than the value they show.
    QLabel* AddValue(QFrame* panel, const QString& caption, const QString& name, int columns = 2);
    TDeviceClickLabel* AddClickValue(QFrame* panel, const QString& caption, const QString& name, int columns = 2);
    // After the panels: their contents stand at the left, the room to the right stays free.
    void FinishPanels();
    void changeEvent(QEvent* event) override;
    // The panel of a settings page: a grid of titled groups, outside the framework's width cap so
    // that its groups take the room their texts need at every text size.
    QGridLayout* AddSettingsPanel();
    // A column of groups in the settings panel; each column keeps its groups at their own heights.
    static QGridLayout* AddSettingsColumn(QGridLayout* panel, int column);

    // Controls enabled while the connection polls.
    QList<QWidget*> DeviceActions;
    QLabel* LabelRO1 = nullptr;
    QLabel* LabelRO2 = nullptr;

private:
    void KeepValueColumn(QLabel* value);
    TFormFerix600& Owner;
    QList<std::pair<QGridLayout*, int>> ValueColumns;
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
    QLabel* LabelDI[4];

private:
    void ShowValues(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowEnergy(std::uint16_t start, const QList<std::uint16_t>& words);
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
    QFrame* PanelCharge;
    QFrame* PanelMaxMin;
    QTreeWidget* ListViewMaxMin;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowValues(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowMaxMin(std::uint16_t start, const QList<std::uint16_t>& words);
    void SizeMaxMin();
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
    QFrame* Panel116;
    QFrame* PanelClock;

private:
    void ShowIdentification(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSerial(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowAOType(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowRunTimes(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowClock(std::uint16_t start, const QList<std::uint16_t>& words);
};

// The records of one read as the grid shows and saves them: the captions, then a row per record
// (record number, time, channel values), kept as the logic form formatted them.
class TFerix600DataLogRecords {
public:
    // Columns under `titles` and `blankRows` empty rows (before a read, or as a read starts).
    void Reset(const QStringList& titles, int blankRows);
    // A read's columns: the captions and one empty row.
    void Reset(const QStringList& titles);
    // Appends a window's rows; returns the rows written (first, last).
    std::pair<int, int> Append(const QList<QStringList>& rows);
    int RowCount() const;
    int ColumnCount() const { return Columns; }
    const QStringList& Titles() const { return Captions; }
    QString Cell(int row, int column) const;
    int FilledRows() const { return static_cast<int>(Rows.size()); }
    // What a file holds: the captions, then the rows; text and CSV files stop at the first empty row,
    // a workbook takes every row.
    QList<QStringList> ExportRows(bool stopAtEmptyRow) const;

private:
    QStringList Captions;
    QList<QStringList> Rows;
    int Columns = 0;
    int Blank = 0;
};
using TFerix600DataLogModel = TDataLogRecordsModel<TFerix600DataLogRecords>;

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
    int RecordRows() const;
    // The text of a grid cell, as shown.
    QString GridCell(int row, int column) const;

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
    QTableView* StringGridDataLog;
    TFerix600DataLogModel* Model;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowStatus(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowColumns(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowWindow(std::uint16_t start, const QList<std::uint16_t>& words);
    // The grid's cells follow the text size: default width 50 + 6f - 48, height 18 + f - 8.
    void SizeGrid();
    void SizeColumns();
};

// The record log's settings (Settings "Data Log", 640 group): channels, space allocation, mode and
// time window, Enabled, and Update Device through WriteDataLogSettings.
class TFrameFR64_DataLogSettings : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR64_DataLogSettings(TFormFerix600& owner);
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
    TDeviceUpDown* UpDownLoggingInterval;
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

class TFrameFR62_GeneralSettings : public TFrameFR6GeneralBase {
    Q_OBJECT

public:
    explicit TFrameFR62_GeneralSettings(TFormFerix600& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    QRadioButton* RO1[3];
    QRadioButton* RO2[3];

protected:
    const TDeviceBindings<TFerix600Fields>& Bindings() const override;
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
    const TDeviceBindings<TFerix600Fields>& Bindings() const override;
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
