#pragma once

#include "frmDataLogGrid.h"
#include "frmFerix600Page.h"

#include <QStringList>

#include <utility>

class QComboBox;
class QDateEdit;
class QEvent;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimeEdit;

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
    explicit TFrameFR64_DataLog(const TFerix600PageOwner& owner);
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
