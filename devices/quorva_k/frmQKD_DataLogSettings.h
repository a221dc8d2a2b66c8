#pragma once

#include "QuorvaKDataLogFields.h"
#include "frmDataLogSettingsParts.h"
#include "frmQuorvaKSettingsPage.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

// The settings page of one data log (pages 23-25 for logs 1-3, 35 for log 4): which parameters
// a record holds, the memory sectors, the interval and when logging starts and stops. Logs 1-3
// share one bar of sectors; log 4 always has 50. The controls mirror the logic form's
// DataLogSettings of the log, its item list and its space counters.
// The logging-mode controls (RadioContinuousMode ... TimePickerEndTime) come with TLoggingModeGroup.
class TFrameQKD_DataLogSettingsPage : public TFrameQuorvaKSettingsPage, public TLoggingModeGroup {
    Q_OBJECT

public:
    // `log` 0-3.
    TFrameQKD_DataLogSettingsPage(const TQuorvaKPageOwner& owner, int log);

    void LoadSettings() override;
    void StoreSettings() override;

    void TrackBarChange(int position);
    void ComboDataTypeChange();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonClearAllClick();
    void ButtonUpdateClick();

    int Log() const { return LogIndex; }
    // The largest item register count of a record (114, log 4: 38).
    int MaxRegisters() const { return LogIndex == 3 ? 38 : 114; }

    QComboBox* ComboDataType = nullptr;
    QListWidget* ListDataLog = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonRemove = nullptr;
    QPushButton* ButtonClearAll = nullptr;
    QListWidget* ListDataLogSet = nullptr;
    QLineEdit* EditRegisters = nullptr;
    QLineEdit* EditSectors = nullptr;
    QSlider* TrackBar = nullptr; // TrackBar1 .. TrackBar3; none on log 4's page
    QLineEdit* EditBytesUsed = nullptr;
    QLineEdit* EditBytesRemaining = nullptr;
    QLabel* LabelMaxRecords = nullptr;
    QLineEdit* EditInterval = nullptr;
    QPushButton* ButtonUpdate = nullptr;

private:
    // The upper end of the previous log on the shared bar (0 for log 1).
    int PreviousUpperEnd() const;
    void ShowCounters();
    void UpdateMaxRecords();
    TQuorvaKDataLogReadState& Counters() const;

    int LogIndex;
};

// The four pages by log.
class TFrameQKD_DataLog1Settings : public TFrameQKD_DataLogSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQKD_DataLog1Settings(const TQuorvaKPageOwner& owner)
        : TFrameQKD_DataLogSettingsPage(owner, 0)
    {
    }
};
class TFrameQKD_DataLog2Settings : public TFrameQKD_DataLogSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQKD_DataLog2Settings(const TQuorvaKPageOwner& owner)
        : TFrameQKD_DataLogSettingsPage(owner, 1)
    {
    }
};
class TFrameQKD_DataLog3Settings : public TFrameQKD_DataLogSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQKD_DataLog3Settings(const TQuorvaKPageOwner& owner)
        : TFrameQKD_DataLogSettingsPage(owner, 2)
    {
    }
};
class TFrameQKD_DataLog4Settings : public TFrameQKD_DataLogSettingsPage {
    Q_OBJECT
public:
    explicit TFrameQKD_DataLog4Settings(const TQuorvaKPageOwner& owner)
        : TFrameQKD_DataLogSettingsPage(owner, 3)
    {
    }
};
