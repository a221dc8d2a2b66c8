#pragma once

#include "frmDataLogGrid.h"
#include "frmOmbrel850Page.h"
#include "glbDataLogRecord.h"
#include "glbOmbrel850DataLog.h"

#include <QStringList>
#include <QVector>

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTreeView;
class QTimeEdit;

// The layout of a log's records: "No.", "Time", then a column per item of the meter's register
// list, a register the model does not name as its own column; `recordBytes` is the record size of
// the log's info block (0: the size the list gives).
TDataLogRecordLayout Ombrel850DataLogLayout(std::span<const std::uint16_t> listed, int modelIndex, int recordBytes);

// The records of one read: the raw words of each record by grid row (one row per record of the
// read, not per record of the log), formatted only when a cell is shown or saved.
class TOmbrel850DataLogRecords {
public:
    void Reset(
        const TDataLogRecordLayout& layout, std::int64_t rows, const Ombrel850::TOmbrel850LogValueFormat& format);
    int RowCount() const { return Rows; }
    int ColumnCount() const { return static_cast<int>(Columns.Titles.size()); }
    const QStringList& Titles() const { return Columns.Titles; }
    bool Filled(int row) const { return row >= 0 && row < Rows && Has[static_cast<std::size_t>(row)]; }
    QString Cell(int row, int column) const;
    int FirstFilledRow() const { return FirstFilled; }

    // Takes the records of a window reply (`words` from its header on) that says it holds `records`
    // records from record `windowStart`, the read's first record being `firstRecord`. Only records
    // wholly inside the reply's 120 record registers and rows of the read are taken. Returns the
    // rows written (first, last; -1 when none).
    std::pair<int, int> StoreWindow(
        std::span<const std::uint16_t> words, int records, std::int64_t windowStart, std::int64_t firstRecord);

    // What a file holds: the titles, then the record rows with the values stripped of their units;
    // text and CSV files stop at the first empty row, a workbook takes every row.
    QList<QStringList> ExportRows(bool stopAtEmptyRow) const;

private:
    TDataLogRecordLayout Columns;
    Ombrel850::TOmbrel850LogValueFormat Format;
    int Rows = 0;
    int FirstFilled = -1;
    std::vector<std::uint16_t> Words;
    std::vector<bool> Has;
};

// The grid's view of the records.
using TOmbrel850DataLogModel = TDataLogRecordsModel<TOmbrel850DataLogRecords>;

// The Data Log page (page 8): the state of the three logs, and the read of one of them window by
// window (the logic form queues each window; the page takes it in, and the log's info block that
// follows decides whether the next one is asked for), with progress, remaining time and Stop; the
// grid is saved as text, CSV or workbook. While a read runs the page cannot be left.
class TFrameOmb850_DataLog : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_DataLog(const TOmbrel850PageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    bool IsReadingLog() const override;

    void ButtonReadAllClick();
    // `asked` false when the page stops by itself (no question).
    void ButtonStopReadingClick(bool asked = true);
    void ComboDataCountChange();
    void ButtonSaveClick();

    // Sets the read's first and last record and the window start for a record-count mode 0-2.
    void ReadRange(int mode);
    // The page is ready again: Stop off, selectors and Read on, progress hidden.
    void FinishRead();
    int SelectedLog() const;

    QComboBox* ComboDataLog = nullptr;
    QComboBox* ComboDataCount = nullptr;
    QLabel* Label31 = nullptr;
    QLineEdit* EditStartRecord = nullptr;
    QLabel* Label10 = nullptr;
    QDateEdit* DatePickerStartTime = nullptr;
    QTimeEdit* TimePickerStartTime = nullptr;
    QPushButton* ButtonSave = nullptr;
    QLabel* LabelDescription = nullptr;
    QProgressBar* ProgressRead = nullptr;
    QLabel* LabelRemainingTime = nullptr;
    QPushButton* ButtonReadAll = nullptr;
    QPushButton* ButtonStopReading = nullptr;
    QTreeView* StringGridDataLog = nullptr;
    TOmbrel850DataLogModel* Model = nullptr;

private:
    void ShowWindow(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowInfo(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowProgress(int lastRow);
    void SetSelectorsEnabled(bool enabled);
    QLabel* LogLabel(const char* name, int log) const;
    TDataLogReadBar StartBar;
};
