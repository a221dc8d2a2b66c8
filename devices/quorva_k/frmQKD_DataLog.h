#pragma once

#include "frmDataLogGrid.h"
#include "frmQuorvaKPage.h"
#include "glbQuorvaKDataLog.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class QTimeEdit;

// The record grid of a data-log page.
using TQuorvaKDataLogModel = TDataLogRecordsModel<TQuorvaKDataLogRecords>;

// The data-log reading pages: page 14 reads logs 1-3 (chosen in ComboDataLog) and shows the
// memory state of all three; page 36 reads log 4, whose records hold an average, a maximum and a
// minimum per item. A read runs window by window: the logic form queues each window
// (RequestDataLogRecords), the page shows it and the log's info block that follows decides
// whether the next window is asked for. Stop, the end of the range or a window the meter never
// answered ends it; the grid can then be saved as text, CSV or workbook.
class TFrameQKD_DataLogPage : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    TFrameQKD_DataLogPage(const TQuorvaKPageOwner& owner, bool log4);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    bool IsReadingLog() const override;

    void ButtonReadAllClick();
    // `asked` false when the read itself stops (no question).
    void ButtonStopReadingClick(bool asked = true);
    void ComboDataCountChange();
    void ButtonSaveClick();

    // The log being read or chosen: 0-2, or 3 on the log 4 page.
    int SelectedLog() const;
    // The page is ready again: Stop off, selectors and Read on, progress hidden.
    void FinishRead();

    QComboBox* ComboDataLog = nullptr; // page 14 only
    QLabel* LabelDataLog = nullptr; // page 36 only
    QComboBox* ComboDataCount = nullptr;
    QLabel* Label31 = nullptr;
    QLineEdit* EditStartRecord = nullptr;
    QLabel* Label10 = nullptr;
    QDateEdit* DatePickerStartTime = nullptr;
    QTimeEdit* TimePickerStartTime = nullptr;
    QPushButton* ButtonReadAll = nullptr;
    QPushButton* ButtonStopReading = nullptr;
    QPushButton* ButtonSave = nullptr;
    QLabel* LabelDescription = nullptr;
    QProgressBar* ProgressRead = nullptr;
    QLabel* LabelRemainingTime = nullptr;
    QTreeView* StringGridDataLog = nullptr;
    TQuorvaKDataLogModel* Model = nullptr;

private:
    void ShowWindow(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowInfo(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSummary(int lastRow);
    void SelectReadRange(int index);
    void SetSelectorsEnabled(bool enabled);
    void ReadGivenUp();
    QLabel* LogLabel(const char* name, int log) const;
    QString LogName() const;
    TDataLogReadBar StartBar;

    bool Log4;
};

class TFrameQKD_DataLog : public TFrameQKD_DataLogPage {
    Q_OBJECT
public:
    explicit TFrameQKD_DataLog(const TQuorvaKPageOwner& owner)
        : TFrameQKD_DataLogPage(owner, false)
    {
    }
};

class TFrameQKD_DataLog4 : public TFrameQKD_DataLogPage {
    Q_OBJECT
public:
    explicit TFrameQKD_DataLog4(const TQuorvaKPageOwner& owner)
        : TFrameQKD_DataLogPage(owner, true)
    {
    }
};
