/*
 * Declares a settings page that holds its widgets as public members and gives each of its buttons
 * a handler of its own. Showing a register reply, loading and storing override the base page, so
 * code that knows only the base type can drive them.
 */
#pragma once

#include "frmDeviceSettingsPage.h"
#include "frmFerix600Page.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimeEdit;

// The record log's settings (Settings "Data Log", 640 group): channels, space allocation, mode and
// time window, Enabled, and Update Device through WriteDataLogSettings.
class TFrameFR64_DataLogSettings : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR64_DataLogSettings(const TFerix600PageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void LoadSettings() override;
    void StoreSettings() override;

    // The handlers from here down are plain public members, not declared as slots: they connect by
    // member pointer, not through SLOT strings.
    void ComboLoggingModeChange();
    void ButtonAddClick();
    void ButtonDeleteClick();
    void ButtonDeleteAllClick();
    void RefreshSpaceAllocation();
    void ButtonUpdateClick();

    // None of these pointers has an initialiser, so the constructor must set each one before
    // anything reads it.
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
