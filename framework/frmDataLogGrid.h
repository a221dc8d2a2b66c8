#pragma once

#include <QAbstractTableModel>
#include <QDateTime>

#include <cstdint>
#include <span>

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimeEdit;
class QTreeView;
class QWidget;

// What the data-log reading pages of the meter families share: the record grid's model, the
// widgets of the read bar, the log state boxes and the start record <-> start time sums.

// The record grid: a view over a family's decoded records, formatted only when a cell is shown or
// saved. The records are reached through the four hooks below.
class TDataLogGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // The rows first..last took new records (nothing for first < 0).
    void RowsChanged(int first, int last);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    virtual int RecordRows() const = 0;
    virtual int RecordColumns() const = 0;
    virtual QString RecordCell(int row, int column) const = 0;
    virtual QString RecordTitle(int column) const = 0;
};

// The grid model over one family's records: R has Reset(...), RowCount(), ColumnCount(),
// Cell(row, column) and Titles().
template <class R> class TDataLogRecordsModel final : public TDataLogGridModel {
public:
    explicit TDataLogRecordsModel(QObject* parent)
        : TDataLogGridModel(parent)
    {
    }

    R& Records() { return Data; }
    const R& Records() const { return Data; }
    template <class... A> void Reset(const A&... args)
    {
        beginResetModel();
        Data.Reset(args...);
        endResetModel();
    }
    // Rows first..last are added by `change` (a grid that grows with each window of a read).
    template <class F> void InsertRows(int first, int last, F&& change)
    {
        beginInsertRows({}, first, last);
        change(Data);
        endInsertRows();
    }

private:
    int RecordRows() const override { return Data.RowCount(); }
    int RecordColumns() const override { return Data.ColumnCount(); }
    QString RecordCell(int row, int column) const override { return Data.Cell(row, column); }
    QString RecordTitle(int column) const override { return Data.Titles().value(column); }

    R Data;
};

// The start selectors and progress widgets of a read bar, by their page names.
struct TDataLogReadBar {
    QLabel* Label31 = nullptr;
    QLineEdit* EditStartRecord = nullptr;
    QLabel* Label10 = nullptr;
    QDateEdit* DatePickerStartTime = nullptr;
    QTimeEdit* TimePickerStartTime = nullptr;
    QLabel* LabelDescription = nullptr;
    QProgressBar* ProgressRead = nullptr;
    QLabel* LabelRemainingTime = nullptr;
};
// Adds "Start Record Num" with its edit and the hidden start date and time to row 0 of `bar` from
// `column` on (moved past them), and the description, progress and remaining time to row 1.
TDataLogReadBar AddDataLogReadBar(QWidget* parent, QGridLayout* bar, int& column);
// The read buttons: "Read" ("ButtonReadAll") and "Stop" ("ButtonStopReading"), both disabled until
// the log's settings are in, and "Save to File" ("ButtonSave"), in row 0 of `bar` from `column` on
// (moved past them); `saveFirst` puts Save before the other two.
struct TDataLogReadButtons {
    QPushButton* ButtonReadAll = nullptr;
    QPushButton* ButtonStopReading = nullptr;
    QPushButton* ButtonSave = nullptr;
};
TDataLogReadButtons AddDataLogReadButtons(QWidget* parent, QGridLayout* bar, int& column, bool saveFirst);
// A change of the record-count mode (0-2 by start record, 3-4 by start time): the start record edit
// takes typing from mode 1 on, and moving between the two kinds of start shows the other
// selectors with the start carried over by the log's interval from its first record time. A log
// whose records are not numbered from 1 gives the number of its first record.
void DataLogCountModeChanged(const TDataLogReadBar& bar, const QWidget* page, int mode, const QDateTime& firstRecord,
    int intervalMinutes, std::int64_t firstRecordNumber = 1);
// The start record edit takes typing only in the modes that use it; it looks greyed otherwise.
void SetDataLogEditable(QLineEdit* edit, bool editable);
// One box per log from `firstLog` to `lastLog` ("Data Log n", object name "DataLogn"), each with
// the captions and value labels named name + (log + 1), each marked by the page's `markAsValue`.
QWidget* AddDataLogStateBoxes(QWidget* parent, int firstLog, int lastLog, std::span<const char* const> captions,
    std::span<const char* const> names, void (*markAsValue)(QLabel*));
// The grid's look: no row numbers, fixed rows, read-only; its cells designed at 8 pt follow its
// font (SizeGridByFont), the time and item columns with them.
void SetUpDataLogGrid(QTableView* grid, int rowHeight, int columnWidth);
// After a reset: the time column 2.5 and the item columns 1.5 default widths, each at least as
// wide as its title.
void SizeDataLogColumns(QTableView* grid, int columns);
// The record list of the Quorva K and Ombrel 850 data logs over `model`: a report list (a record a
// row, its number first), read-only, that follows the text size and keeps its columns in its view
// as every report list of the pages does (TFrameDevicePage::FitColumns): too narrow, it wraps its
// headings and cells at their blanks, and a record whose columns do not fit even so goes on in
// further lines. Its columns are given the widths of the grid's design (SizeDataLogColumns).
void SetUpDataLogList(QTreeView* list, QAbstractItemModel* model);
void SizeDataLogColumns(QTreeView* list, int columns);

