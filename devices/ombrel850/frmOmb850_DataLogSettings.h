#pragma once

#include "frmDataLogSettingsParts.h"
#include "frmOmbrel850Page.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

// The settings page of data log 1, 2 or 3 (pages 16-18): which parameters a record holds (at most
// 114 registers), the log's share of the 100 sectors the three logs divide (logs 2 and 3 begin where
// the previous log ends), the interval and when logging starts and stops. The controls mirror the
// logic form's DataLogSettings of the log, its item list and its register count; Update Device warns
// that the meter erases all three logs when it takes new settings.
// The logging-mode controls (RadioContinuousMode ... TimePickerEndTime) come with TLoggingModeGroup.
class TFrameOmb850_DataLogSettings : public TFrameOmbrel850Page, public TLoggingModeGroup {
    Q_OBJECT

public:
    // `log` 1-3.
    TFrameOmb850_DataLogSettings(const TOmbrel850PageOwner& owner, int log);

    void LoadSettings() override;
    void StoreSettings() override;
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void TrackBarChange(int position);
    void ComboDataTypeChange();
    void ButtonAddClick();
    void ButtonRemoveClick();
    void ButtonClearAllClick();
    void ButtonUpdateClick();

    int Log() const { return LogNumber; }
    // The data type (0-12) of the type list's choice.
    int DataType() const;

    QComboBox* ComboDataType = nullptr;
    QListWidget* ListDataLog = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonRemove = nullptr;
    QPushButton* ButtonClearAll = nullptr;
    QListWidget* ListDataLogSet = nullptr;
    QLineEdit* EditRegisters = nullptr;
    QLineEdit* EditSectors = nullptr;
    QSlider* TrackBar = nullptr; // TrackBar1 .. TrackBar3
    QLineEdit* EditInterval = nullptr;
    QLineEdit* EditBytesUsed = nullptr;
    QLineEdit* EditBytesRemaining = nullptr;
    QLabel* LabelMaxRecords = nullptr;
    QPushButton* ButtonUpdate = nullptr;

private:
    // Where the log's sectors begin on the shared bar (0 for log 1).
    int PreviousTrackBar() const;
    void ShowCounters(int registers);
    void UpdateMaxRecords();

    int LogNumber;
};

class TFrameOmb850_DataLog1Settings : public TFrameOmb850_DataLogSettings {
    Q_OBJECT
public:
    explicit TFrameOmb850_DataLog1Settings(const TOmbrel850PageOwner& owner)
        : TFrameOmb850_DataLogSettings(owner, 1)
    {
    }
};
class TFrameOmb850_DataLog2Settings : public TFrameOmb850_DataLogSettings {
    Q_OBJECT
public:
    explicit TFrameOmb850_DataLog2Settings(const TOmbrel850PageOwner& owner)
        : TFrameOmb850_DataLogSettings(owner, 2)
    {
    }
};
class TFrameOmb850_DataLog3Settings : public TFrameOmb850_DataLogSettings {
    Q_OBJECT
public:
    explicit TFrameOmb850_DataLog3Settings(const TOmbrel850PageOwner& owner)
        : TFrameOmb850_DataLogSettings(owner, 3)
    {
    }
};
