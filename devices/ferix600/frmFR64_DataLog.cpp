/*
 * Shows a meter's data log on one page: status values, a row of read controls, and a grid that
 * fills window by window. Register replies come in through ShowRegisterReply, which picks a
 * handler by start address; the status handler fills labels, while the column and window handlers
 * do nothing unless a read is running. The form holds that state in DataLogReading, so the page
 * calls RefreshReadControls after a read starts, stops or ends. The column reply has to come
 * before the windows, because it resets the grid to which they append.
 */
#include "frmFR64_DataLog.h"

#include "ListExport.h"
#include "Prompts.h"
#include "cstFerix600.h"
#include "frmDeviceUI.h"
#include "frmFerix600Form.h"
#include "glbFerix600DataLog.h"
#include "glbFerix600Format.h"
#include "glbMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace cstFerix600;

namespace {

// Text that is not a whole number, empty text included, counts as 0. ButtonReadClick relies on
// this: an empty LabelUsedRecords stops a read just as a count of 0 does.
std::int64_t Integer(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// The grid's size before any read: ten columns, the heading row and 29 rows.
constexpr int StartColumns = 10;
constexpr int StartRows = 29;

} // namespace

// ---- The records of the grid ----

void TFerix600DataLogRecords::Reset(const QStringList& titles, int blankRows)
{
    Captions = titles;
    Rows.clear();
    Columns = static_cast<int>(titles.size());
    // A lower limit for RowCount. The empty rows are not stored, so records take their places as
    // Append fills Rows.
    Blank = blankRows;
}

void TFerix600DataLogRecords::Reset(const QStringList& titles)
{
    Reset(titles, 1);
}

std::pair<int, int> TFerix600DataLogRecords::Append(const QList<QStringList>& rows)
{
    // An empty window writes nothing, and -1 for both ends keeps that apart from a write to row 0.
    if (rows.isEmpty())
        return { -1, -1 };
    const int first = FilledRows();
    Rows += rows;
    // With 40 rows held and 10 appended, this returns 40 and 49.
    return { first, FilledRows() - 1 };
}

int TFerix600DataLogRecords::RowCount() const
{
    // Records replace blank rows instead of following them: 12 records over 1 blank row make 12
    // rows, and 12 records over 29 blank rows still make 29.
    return std::max(FilledRows(), Blank);
}

QString TFerix600DataLogRecords::Cell(int row, int column) const
{
    // Blank rows lie past the end of Rows and so read as empty text. A column past the end of a
    // short row also gives empty text, because value() checks the index.
    return row >= 0 && row < FilledRows() ? Rows[row].value(column) : QString();
}

QList<QStringList> TFerix600DataLogRecords::ExportRows(bool stopAtEmptyRow) const
{
    QList<QStringList> out { Captions };
    out += Rows;
    // Blank rows exist only as a count, so they are added here as empty lists: 12 records in a
    // grid of 29 rows give 17 of them.
    if (!stopAtEmptyRow)
        for (int r = FilledRows(); r < RowCount(); ++r)
            out += QStringList();
    return out;
}

// ---- The page ----

TFrameFR64_DataLog::TFrameFR64_DataLog(const TFerix600PageOwner& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR64_DataLog"));
    QFrame* status = AddPanel(QStringLiteral("PanelStatus"));
    LabelMaxRecords = AddValue(status, QStringLiteral("Max Records"), QStringLiteral("LabelMaxRecords"));
    LabelUsedRecords = AddValue(status, QStringLiteral("Used Records"), QStringLiteral("LabelUsedRecords"));
    LabelFirstRecordNum
        = AddValue(status, QStringLiteral("First Record Number"), QStringLiteral("LabelFirstRecordNum"));
    LabelLastRecordNum = AddValue(status, QStringLiteral("Last Record Number"), QStringLiteral("LabelLastRecordNum"));
    LabelFirstRecordTime
        = AddValue(status, QStringLiteral("First Record Time"), QStringLiteral("LabelFirstRecordTime"));
    LabelLastRecordTime = AddValue(status, QStringLiteral("Last Record Time"), QStringLiteral("LabelLastRecordTime"));
    LabelDataLogStatus = AddValue(status, QStringLiteral("Data Log Status"), QStringLiteral("LabelDataLogStatus"));
    // The button takes its row from the status label, so the two stay in line if a value is added
    // above them.
    ButtonClearDataLog = AddButton(status, CellOf(LabelDataLogStatus).y(), 3, QStringLiteral("Clear Data Log"),
        QStringLiteral("ButtonClearDataLog"));
    connect(ButtonClearDataLog, &QPushButton::clicked, this, &TFrameFR64_DataLog::ButtonClearDataLogClick);

    QFrame* panel = AddPanel(QStringLiteral("PanelRead"));
    auto* read = static_cast<QGridLayout*>(panel->layout());
    ComboReadRecordsCount = new QComboBox(panel);
    ComboReadRecordsCount->setObjectName(QStringLiteral("ComboReadRecordsCount"));
    for (const char* mode : ReadModes)
        ComboReadRecordsCount->addItem(QString::fromLatin1(mode));
    ComboReadRecordsCount->setCurrentIndex(0);
    read->addWidget(ComboReadRecordsCount, 0, 0, 1, 3);
    LabelStartRecordNum = new QLabel(QStringLiteral("Start Record Number"), panel);
    LabelStartRecordNum->setObjectName(QStringLiteral("LabelStartRecordNum"));
    EditStartRecordNum = new QLineEdit(QStringLiteral("1"), panel);
    EditStartRecordNum->setObjectName(QStringLiteral("EditStartRecordNum"));
    EditStartRecordNum->setToolTip(QStringLiteral("Range: 1~2147483647"));
    // Matches the list's first entry, since mode 0 keeps the start record locked in
    // ComboReadRecordsCountChange.
    SetDataLogEditable(EditStartRecordNum, false);
    LabelStartTime = new QLabel(QStringLiteral("Start"), panel);
    LabelStartTime->setObjectName(QStringLiteral("LabelStartTime"));
    DatePickerStartTime = new QDateEdit(QDate(2000, 1, 1), panel);
    DatePickerStartTime->setObjectName(QStringLiteral("DatePickerStartTime"));
    DatePickerStartTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    TimePickerStartTime = new QTimeEdit(QTime(0, 0), panel);
    TimePickerStartTime->setObjectName(QStringLiteral("TimePickerStartTime"));
    TimePickerStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QWidget* w : std::initializer_list<QWidget*> { LabelStartTime, DatePickerStartTime, TimePickerStartTime })
        w->hide();
    read->addWidget(LabelStartRecordNum, 0, 3);
    read->addWidget(EditStartRecordNum, 0, 4);
    read->addWidget(LabelStartTime, 0, 5);
    read->addWidget(DatePickerStartTime, 0, 6);
    read->addWidget(TimePickerStartTime, 0, 7);
    ButtonRead = new QPushButton(QStringLiteral("Read"), panel);
    ButtonRead->setObjectName(QStringLiteral("ButtonRead"));
    ButtonStop = new QPushButton(QStringLiteral("Stop"), panel);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setEnabled(false);
    // A read writes the record to start from.
    MarkCommandControl(ButtonRead);
    ButtonSaveToFile = new QPushButton(QStringLiteral("Save to File"), panel);
    ButtonSaveToFile->setObjectName(QStringLiteral("ButtonSaveToFile"));
    read->addWidget(ButtonRead, 1, 0);
    read->addWidget(ButtonStop, 1, 1);
    read->addWidget(ButtonSaveToFile, 1, 2);
    // The description shows between reads, the progress and the remaining time during one.
    LabelDescription = new QLabel(panel);
    LabelDescription->setObjectName(QStringLiteral("LabelDescription"));
    ProgressRead = new QProgressBar(panel);
    ProgressRead->setObjectName(QStringLiteral("ProgressRead"));
    ProgressRead->setRange(0, 100);
    ProgressRead->setValue(0);
    ProgressRead->hide();
    LabelRemainingTime = new QLabel(panel);
    LabelRemainingTime->setObjectName(QStringLiteral("LabelRemainingTime"));
    LabelRemainingTime->hide();
    // The description spans columns 3 to 7, and the progress bar (3 and 4) and the remaining time
    // (5 to 7) lie over the same cells. RefreshReadControls therefore shows either the first or
    // the other two.
    read->addWidget(LabelDescription, 1, 3, 1, 5);
    read->addWidget(ProgressRead, 1, 3, 1, 2);
    read->addWidget(LabelRemainingTime, 1, 5, 1, 3);
    read->setColumnStretch(8, 1);
    // Connected once the read controls exist, because ComboReadRecordsCountChange uses the labels,
    // pickers and progress widgets created above.
    connect(
        ComboReadRecordsCount, &QComboBox::currentIndexChanged, this, &TFrameFR64_DataLog::ComboReadRecordsCountChange);
    connect(ButtonRead, &QPushButton::clicked, this, &TFrameFR64_DataLog::ButtonReadClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TFrameFR64_DataLog::ButtonStopClick);
    connect(ButtonSaveToFile, &QPushButton::clicked, this, &TFrameFR64_DataLog::ButtonSaveToFileClick);
    AddWidthReference();
    FinishPanels();

    StringGridDataLog = new QTableView(this);
    Model = new TFerix600DataLogModel(StringGridDataLog);
    // Before a read the columns every record has stand under their headings; the logged channels
    // take their places when a read brings the meter's column list.
    QStringList startTitles { QString::fromLatin1(RecordNumberCaption), QString::fromLatin1(TimeCaption) };
    // The number of titles sets the number of columns, so the two named ones are padded with eight
    // empty titles to make ten.
    while (startTitles.size() < StartColumns)
        startTitles += QString();
    Model->Reset(startTitles, StartRows);
    StringGridDataLog->setModel(Model);
    SetUpDataLogGrid(StringGridDataLog, 18, 50);
    StringGridDataLog->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    SizeColumns();
    // The grid takes the room left below the panels.
    auto* column = static_cast<QVBoxLayout*>(layout());
    // The grid goes in just before the column's last item and takes the spare height, while that
    // last item gives up its stretch. The count is read again after the insert, so both lines
    // refer to the same last item.
    column->insertWidget(column->count() - 1, StringGridDataLog, 1);
    column->setStretch(column->count() - 1, 0);
    for (QLabel* label : { LabelMaxRecords, LabelUsedRecords, LabelFirstRecordNum, LabelLastRecordNum,
             LabelFirstRecordTime, LabelLastRecordTime, LabelDataLogStatus })
        MarkAsValue(label);
    RefreshReadControls();
}

void TFrameFR64_DataLog::changeEvent(QEvent* event)
{
    TFrameFR6Page::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        SizeGrid();
}

void TFrameFR64_DataLog::SizeGrid()
{
    // A font sized in pixels has a point size of -1, and 8 stands in for it. At size 8 a cell is
    // 50 wide and 18 high, the values given to SetUpDataLogGrid; at size 10 it is 62 by 20.
    const int size = font().pointSize() > 0 ? font().pointSize() : 8;
    StringGridDataLog->verticalHeader()->setDefaultSectionSize(18 + size - 8);
    StringGridDataLog->horizontalHeader()->setDefaultSectionSize(50 + 6 * size - 48);
    SizeColumns();
}

void TFrameFR64_DataLog::SizeColumns()
{
    const int columns = Model->columnCount();
    if (columns < 2)
        return;
    SizeDataLogColumns(StringGridDataLog, columns);
}

// Leaves blank rows out, so the result is also the index where the next record goes, which is how
// ShowWindow uses it.
int TFrameFR64_DataLog::RecordRows() const
{
    return Model->Records().FilledRows();
}

QString TFrameFR64_DataLog::GridCell(int row, int column) const
{
    return Model->data(Model->index(row, column)).toString();
}

void TFrameFR64_DataLog::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameFR64_DataLog> Cases[] = {
        TableCase<TFrameFR64_DataLog>(0x0700, &TFrameFR64_DataLog::ShowStatus),
        TableCase<TFrameFR64_DataLog>(0x0500, &TFrameFR64_DataLog::ShowColumns),
        { 0x0600, 124, 0, &TFrameFR64_DataLog::ShowWindow },
    };
    Dispatch<TFrameFR64_DataLog>(*this, Cases, start, words);
}

void TFrameFR64_DataLog::ShowStatus(std::uint16_t, const QList<std::uint16_t>& w)
{
    // The logic form has taken the record numbers and the window size already.
    LabelMaxRecords->setText(FormatUInt32(w[0], w[1]));
    LabelUsedRecords->setText(FormatUInt32(w[2], w[3]));
    LabelLastRecordNum->setText(FormatUInt32(w[5], w[6]));
    LabelFirstRecordNum->setText(FormatUInt32(w[7], w[8]));
    LabelLastRecordTime->setText(PackedDateTimeText(w[9], w[10], w[11]));
    LabelFirstRecordTime->setText(PackedDateTimeText(w[12], w[13], w[14]));
    LabelDataLogStatus->setText(FormatDataLogStatus(w[15]));
}

void TFrameFR64_DataLog::ShowColumns(std::uint16_t, const QList<std::uint16_t>&)
{
    TFormFerix600Form& form = Form();
    // Outside a read the reset below would wipe the records already in the grid, so the block is
    // ignored then.
    if (!form.DataLogReading)
        return;
    QString refusal;
    // The words are not used here; the form supplies the captions. The reset comes before the
    // refusal is looked at, so a refused read also replaces the old records and titles.
    Model->Reset(form.DataLogColumnsReceived(refusal));
    SizeColumns();
    if (!refusal.isEmpty()) {
        // The controls follow the form's state before the message opens, so they are already right
        // while it is up.
        RefreshReadControls();
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), refusal);
    }
}

void TFrameFR64_DataLog::ShowWindow(std::uint16_t, const QList<std::uint16_t>& words)
{
    TFormFerix600Form& form = Form();
    // Drops a window that arrives when the form no longer counts a read as running, for instance
    // after a stop.
    if (!form.DataLogReading)
        return;
    const TFormFerix600Form::TDataLogStep step = form.DataLogWindowReceived(words);
    if (!step.Rows.isEmpty()) {
        // The first window takes the empty row the columns came with; later ones add rows.
        const int before = Model->rowCount();
        const int first = RecordRows();
        const int after = first + static_cast<int>(step.Rows.size());
        // The inserted range covers just the growth of the grid, while the callback appends all of
        // the step's rows; the difference is the blank rows that records take over. If nothing
        // grows, the records are appended without an insert.
        if (after > before)
            Model->InsertRows(before, after - 1, [&step](TFerix600DataLogRecords& r) { r.Append(step.Rows); });
        else
            Model->Records().Append(step.Rows);
        Model->RowsChanged(first, std::min(before, after) - 1);
    }
    // A negative number or an empty text in the step means there is nothing new to show, so 0
    // percent is a real value and is displayed.
    if (step.Percent >= 0)
        ProgressRead->setValue(step.Percent);
    if (!step.Remaining.isEmpty())
        LabelRemainingTime->setText(step.Remaining);
    if (!step.Description.isEmpty())
        LabelDescription->setText(step.Description);
    if (step.NextStart >= 0)
        EditStartRecordNum->setText(QString::number(step.NextStart));
    // Comes after the texts are set, because the refresh makes the description visible again in
    // place of the progress.
    if (step.Ended)
        RefreshReadControls();
    // Shown last, so the grid, the labels and the buttons are up to date when the message opens.
    if (!step.Message.isEmpty())
        Prompts::Message(step.Error ? PromptIcon::Error : PromptIcon::Information,
            QString::fromLatin1(step.Error ? ErrorCaption : PromptCaption), step.Message);
}

void TFrameFR64_DataLog::UpdatePageEnabling(bool running)
{
    // The base page goes first, so the rules for the read controls have the last word over its
    // general enabling.
    TFrameFR6Page::UpdatePageEnabling(running);
    RefreshReadControls();
}

void TFrameFR64_DataLog::RefreshReadControls()
{
    const bool running = Form().IsRunning();
    const bool reading = Form().DataLogReading;
    // Read and Stop both need a running form and are never enabled together. Saving needs no
    // running form, just that no read is changing the records.
    ButtonRead->setEnabled(running && !reading);
    ButtonStop->setEnabled(running && reading);
    ButtonSaveToFile->setEnabled(!reading);
    ComboReadRecordsCount->setEnabled(!reading);
    // Called even if the list has not changed, because the start record's lock also depends on
    // whether a read is running.
    ComboReadRecordsCountChange();
    // Set after the call above, which hands these same three widgets to a helper, so these lines
    // decide what is finally visible.
    LabelDescription->setVisible(!reading);
    ProgressRead->setVisible(reading);
    LabelRemainingTime->setVisible(reading);
}

void TFrameFR64_DataLog::ComboReadRecordsCountChange()
{
    // Mode 0 keeps the start record locked, modes 1 and 2 open it between reads, and modes from 3
    // up open it in either case.
    const int mode = ComboReadRecordsCount->currentIndex();
    bool ok = false;
    const int interval = Form().LoggingInterval.trimmed().toInt(&ok);
    const TDataLogReadBar bar { LabelStartRecordNum, EditStartRecordNum, LabelStartTime, DatePickerStartTime,
        TimePickerStartTime, LabelDescription, ProgressRead, LabelRemainingTime };
    // The first record's time is parsed back from its label, so it is as recent as the last status
    // reply. A logging interval that is not a number is passed on as 0.
    DataLogCountModeChanged(
        bar, this, mode, ParseDateTimeText(LabelFirstRecordTime->text()), ok ? interval : 0, Form().FirstRecordNumber);
    // A running read keeps its start.
    SetDataLogEditable(EditStartRecordNum, mode >= 3 || ((mode == 1 || mode == 2) && !Form().DataLogReading));
}

void TFrameFR64_DataLog::ButtonReadClick()
{
    if (Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(StartReadingText), PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    const int mode = ComboReadRecordsCount->currentIndex();
    // Modes from 3 up start from a time and are swapped for their record number counterparts: 3
    // becomes 1 and 4 becomes 2. StartDataLogRead is then given the swapped mode.
    if (mode >= 3) {
        ComboReadRecordsCount->setCurrentIndex(mode - 2); // its change turns the time into a record
        ComboReadRecordsCountChange();
    }
    LabelDescription->clear();
    ProgressRead->setValue(0);
    LabelRemainingTime->clear();
    // Keeps the titles and the row count but drops the records, so 40 filled rows become 40 blank
    // ones and the grid holds its size until the columns arrive.
    Model->Reset(Model->Records().Titles(), Model->rowCount());
    // Tested after the clearing, so a read of an empty log leaves an empty grid and starts
    // nothing.
    if (Integer(LabelUsedRecords->text()) == 0)
        return;
    QString refusal;
    // The list index is read again because the swap above may have changed it. A start record that
    // is not a number goes in as 0.
    if (!Form().StartDataLogRead(ComboReadRecordsCount->currentIndex(), Integer(EditStartRecordNum->text()), refusal)) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), refusal);
        return;
    }
    // Shows the start the form settled on, which need not be the number that was typed.
    EditStartRecordNum->setText(QString::number(Form().ReadStartRecord));
    RefreshReadControls();
}

void TFrameFR64_DataLog::ButtonStopClick()
{
    Form().StopDataLogRead();
    // Stopping changes the form's state, and the buttons follow it only through this call.
    RefreshReadControls();
}

void TFrameFR64_DataLog::ButtonClearDataLogClick()
{
    // The write is just queued here. The status labels keep their values until a later status
    // reply, and the grid keeps its records.
    if (Confirmed(QString::fromLatin1(ClearLogText)))
        Queue(QString::fromLatin1(DataLogClearWrite));
}

void TFrameFR64_DataLog::ButtonSaveToFileClick()
{
    QString fileName;
    const ListExport::ExportKind kind = ListExport::ChooseExportFile(LabelDescription->text(), fileName);
    // The rows come from the stored records and not from the table view, so the file does not
    // depend on column widths or selection.
    ListExport::ExportGrid(kind, Model->Records().ExportRows(kind != ListExport::ExportKind::Excel), fileName);
}
