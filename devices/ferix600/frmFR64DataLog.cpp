/*
 * Shows the state of the meter's data log, reads records into a grid and exports them. The form
 * holds the read itself, including the DataLogReading flag and the record numbers, while this page
 * starts or stops it and displays what each reply yields. A read goes from ButtonReadClick to the
 * form, then through a column reply that sets up the grid, then through window replies that append
 * rows until a step reports the end. RefreshReadControls has to run after each change of the
 * reading state, because the buttons and progress display are derived from it.
 */
#include "frmFR6Pages.h"

#include "ListExport.h"
#include "Prompts.h"
#include "cstFerix600.h"
#include "frmDeviceUI.h"
#include "frmFerix600.h"
#include "frmFerix600Form.h"
#include "glbMain.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimeEdit>

#include <cmath>

using namespace cstFerix600;

namespace {

// Sets the colour for all three palette groups, so the text stays blue when the window loses focus
// or the widget is disabled. WindowText serves the labels and Text the grid's cells; the other
// roles keep the widget's own colours.
void Blue(QWidget* widget)
{
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 255));
        palette.setColor(group, QPalette::Text, QColor(0, 0, 255));
    }
    widget->setPalette(palette);
}

// Text that is not a whole number counts as 0, so an empty label or edit needs no special case: "
// 42 " gives 42 and "4x" gives 0.
std::int64_t Integer(const QString& text)
{
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok ? value : 0;
}

// Days since 1899-12-30 with the fraction of the day, and back.
const QDateTime DayZero(QDate(1899, 12, 30), QTime(0, 0));

// Noon on the day after DayZero gives 1.5. As the unit is a day, minutes are obtained by
// multiplying by 1440.
double DateTimeValue(const QDateTime& t)
{
    return static_cast<double>(DayZero.msecsTo(t)) / 86400000.0;
}

QDateTime DateTimeOf(double value)
{
    // Rounds to the nearest millisecond; cutting off instead could turn a whole second into the
    // one before it through floating-point error.
    return DayZero.addMSecs(static_cast<qint64>(std::llround(value * 86400000.0)));
}

} // namespace

TFrameFR64_DataLog::TFrameFR64_DataLog(TFormFerix600& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR64_DataLog"));
    QGridLayout* status = AddPanel(QStringLiteral("PanelStatus"));
    LabelMaxRecords = AddValue(status, 0, 0, QStringLiteral("Max Records"), QStringLiteral("LabelMaxRecords"));
    LabelUsedRecords = AddValue(status, 1, 0, QStringLiteral("Used Records"), QStringLiteral("LabelUsedRecords"));
    LabelFirstRecordNum
        = AddValue(status, 0, 2, QStringLiteral("First Record Number"), QStringLiteral("LabelFirstRecordNum"));
    LabelLastRecordNum
        = AddValue(status, 1, 2, QStringLiteral("Last Record Number"), QStringLiteral("LabelLastRecordNum"));
    LabelFirstRecordTime
        = AddValue(status, 0, 4, QStringLiteral("First Record Time"), QStringLiteral("LabelFirstRecordTime"));
    LabelLastRecordTime
        = AddValue(status, 1, 4, QStringLiteral("Last Record Time"), QStringLiteral("LabelLastRecordTime"));
    LabelDataLogStatus
        = AddValue(status, 2, 0, QStringLiteral("Data Log Status"), QStringLiteral("LabelDataLogStatus"));
    ButtonClearDataLog
        = AddButton(status, 2, 4, QStringLiteral("Clear Data Log"), QStringLiteral("ButtonClearDataLog"));
    connect(ButtonClearDataLog, &QPushButton::clicked, this, &TFrameFR64_DataLog::ButtonClearDataLogClick);

    QGridLayout* read = AddPanel(QStringLiteral("PanelRead"));
    QWidget* panel = read->parentWidget();
    ComboReadRecordsCount = new QComboBox(panel);
    ComboReadRecordsCount->setObjectName(QStringLiteral("ComboReadRecordsCount"));
    // The item's position becomes the read mode that the handlers compare with 0 to 4.
    for (const char* mode : ReadModes)
        ComboReadRecordsCount->addItem(QString::fromLatin1(mode));
    ComboReadRecordsCount->setCurrentIndex(0);
    read->addWidget(ComboReadRecordsCount, 0, 0, 1, 2);
    LabelStartRecordNum = new QLabel(QStringLiteral("Start Record Number"), panel);
    LabelStartRecordNum->setObjectName(QStringLiteral("LabelStartRecordNum"));
    EditStartRecordNum = new QLineEdit(QStringLiteral("1"), panel);
    EditStartRecordNum->setObjectName(QStringLiteral("EditStartRecordNum"));
    EditStartRecordNum->setToolTip(QStringLiteral("Range: 1~2147483647"));
    EditStartRecordNum->setReadOnly(true);
    LabelStartTime = new QLabel(QStringLiteral("Start"), panel);
    LabelStartTime->setObjectName(QStringLiteral("LabelStartTime"));
    DatePickerStartTime = new QDateEdit(QDate(2000, 1, 1), panel);
    DatePickerStartTime->setObjectName(QStringLiteral("DatePickerStartTime"));
    DatePickerStartTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    TimePickerStartTime = new QTimeEdit(QTime(0, 0), panel);
    TimePickerStartTime->setObjectName(QStringLiteral("TimePickerStartTime"));
    TimePickerStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    // Hidden explicitly, as the start is first given as a record number.
    // ComboReadRecordsCountChange tests isHidden on these widgets to learn which form is in use;
    // isVisible would also be false whenever the page itself is not on screen.
    for (QWidget* w : std::initializer_list<QWidget*> { LabelStartTime, DatePickerStartTime, TimePickerStartTime })
        w->hide();
    read->addWidget(LabelStartRecordNum, 0, 2);
    read->addWidget(EditStartRecordNum, 0, 3);
    read->addWidget(LabelStartTime, 0, 4);
    read->addWidget(DatePickerStartTime, 0, 5);
    read->addWidget(TimePickerStartTime, 0, 6);
    ButtonRead = new QPushButton(QStringLiteral("Read"), panel);
    ButtonRead->setObjectName(QStringLiteral("ButtonRead"));
    ButtonStop = new QPushButton(QStringLiteral("Stop"), panel);
    ButtonStop->setObjectName(QStringLiteral("ButtonStop"));
    ButtonStop->setEnabled(false);
    ButtonSaveToFile = new QPushButton(QStringLiteral("Save to File"), panel);
    ButtonSaveToFile->setObjectName(QStringLiteral("ButtonSaveToFile"));
    read->addWidget(ButtonRead, 1, 0);
    read->addWidget(ButtonStop, 1, 1);
    read->addWidget(ButtonSaveToFile, 1, 2);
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
    read->addWidget(LabelDescription, 1, 3, 1, 2);
    // Shares its cells with LabelDescription; RefreshReadControls shows one or the other depending
    // on whether a read is going on.
    read->addWidget(ProgressRead, 1, 3, 1, 2);
    read->addWidget(LabelRemainingTime, 1, 5, 1, 2);
    // Connected after the list is filled and the other controls exist, since adding the first item
    // already changes the index and the handler uses the edits and pickers.
    connect(
        ComboReadRecordsCount, &QComboBox::currentIndexChanged, this, &TFrameFR64_DataLog::ComboReadRecordsCountChange);
    connect(ButtonRead, &QPushButton::clicked, this, &TFrameFR64_DataLog::ButtonReadClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TFrameFR64_DataLog::ButtonStopClick);
    connect(ButtonSaveToFile, &QPushButton::clicked, this, &TFrameFR64_DataLog::ButtonSaveToFileClick);

    StringGridDataLog = new QTableWidget(29, 10, this);
    StringGridDataLog->setObjectName(QStringLiteral("StringGridDataLog"));
    StringGridDataLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridDataLog->verticalHeader()->hide();
    StringGridDataLog->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Blue(StringGridDataLog);
    for (QLabel* label : { LabelMaxRecords, LabelUsedRecords, LabelFirstRecordNum, LabelLastRecordNum,
             LabelFirstRecordTime, LabelLastRecordTime, LabelDataLogStatus })
        Blue(label);
    FinishLayout();
    // The grid takes the room left below the panels.
    Column->insertWidget(Column->count() - 1, StringGridDataLog, 1);
    // pointSize is -1 for a font sized in pixels, hence the fallback to 8. Size 8 gives columns of
    // 50 and rows of 18; size 10 gives 62 and 20.
    const int size = font().pointSize() > 0 ? font().pointSize() : 8;
    StringGridDataLog->horizontalHeader()->setDefaultSectionSize(50 + 6 * size - 48);
    StringGridDataLog->verticalHeader()->setDefaultSectionSize(18 + size - 8);
    RefreshReadControls();
}

// Replies are recognised by start register and word count, and others are ignored. Column and
// window replies count only while the form is reading, so one that arrives after a stop adds
// nothing to the grid.
void TFrameFR64_DataLog::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    TFormFerix600Form& form = Form();
    const auto w = [&words](int k) { return words.value(k); };
    // The high word comes first: 0x0001 and 0x0002 give 65538. The cast before the shift keeps a
    // high word of 0x8000 or more from overflowing a signed int.
    const auto u32 = [&w](int k) { return static_cast<std::uint32_t>(w(k)) << 16 | w(k + 1); };
    if (start == 0x0700 && words.size() == 16) {
        // The logic form has taken the record numbers and the window size already.
        LabelMaxRecords->setText(QString::number(u32(0)));
        LabelUsedRecords->setText(QString::number(u32(2)));
        LabelLastRecordNum->setText(QString::number(u32(5)));
        LabelFirstRecordNum->setText(QString::number(u32(7)));
        LabelLastRecordTime->setText(PackedDateTimeText(w(9), w(10), w(11)));
        LabelFirstRecordTime->setText(PackedDateTimeText(w(12), w(13), w(14)));
        LabelDataLogStatus->setText(QString::fromLatin1((w(15) & 0xFF) == 0xFE ? BeingErasedText : NormalText));
    } else if (start == 0x0500 && words.size() == 37 && form.DataLogReading) {
        QString refusal;
        // The form checks the columns and returns the captions, filling refusal if the read cannot
        // go on. The controls are refreshed before the message, so they already show the new state
        // while the box is open.
        SetUpColumns(form.DataLogColumnsReceived(refusal));
        if (!refusal.isEmpty()) {
            RefreshReadControls();
            Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), refusal);
        }
    } else if (start == 0x0600 && words.size() == 124 && form.DataLogReading) {
        // The form turns the window into a step, of which each part is optional: a negative
        // Percent or NextStart, or an empty text, leaves its control unchanged. Rows are added
        // before the end and the message are handled, so the last window is in the grid when the
        // user reads the message.
        const TFormFerix600Form::TDataLogStep step = form.DataLogWindowReceived(words);
        AddRows(step.Rows);
        if (step.Percent >= 0)
            ProgressRead->setValue(step.Percent);
        if (!step.Remaining.isEmpty())
            LabelRemainingTime->setText(step.Remaining);
        if (!step.Description.isEmpty())
            LabelDescription->setText(step.Description);
        if (step.NextStart >= 0)
            EditStartRecordNum->setText(QString::number(step.NextStart));
        if (step.Ended)
            RefreshReadControls();
        if (!step.Message.isEmpty())
            Prompts::Message(step.Error ? PromptIcon::Error : PromptIcon::Information,
                QString::fromLatin1(step.Error ? ErrorCaption : PromptCaption), step.Message);
    }
}

void TFrameFR64_DataLog::UpdatePageEnabling(bool running)
{
    // The base class goes first so that the reading state has the last word on this page's
    // buttons.
    TFrameFR6Page::UpdatePageEnabling(running);
    RefreshReadControls();
}

// Derives the controls from two flags. Reading and stopping need a running connection, whereas
// saving and choosing a mode just need no read to be in progress.
void TFrameFR64_DataLog::RefreshReadControls()
{
    const bool running = Form().IsRunning();
    const bool reading = Form().DataLogReading;
    ButtonRead->setEnabled(running && !reading);
    ButtonStop->setEnabled(running && reading);
    ButtonSaveToFile->setEnabled(!reading);
    ComboReadRecordsCount->setEnabled(!reading);
    ComboReadRecordsCountChange();
    LabelDescription->setVisible(!reading);
    ProgressRead->setVisible(reading);
    LabelRemainingTime->setVisible(reading);
}

// Sets whether the start can be edited and, when the mode moves between record and time, converts
// the start from one to the other. The pickers' hidden state tells which form is current, so a
// repeated call with the same mode converts nothing and keeps what the user typed.
void TFrameFR64_DataLog::ComboReadRecordsCountChange()
{
    const int mode = ComboReadRecordsCount->currentIndex();
    const bool reading = Form().DataLogReading;
    const bool editable = mode >= 3 || ((mode == 1 || mode == 2) && !reading);
    EditStartRecordNum->setReadOnly(!editable);
    EditStartRecordNum->setBackgroundRole(editable ? QPalette::Base : QPalette::Button);
    EditStartRecordNum->setAutoFillBackground(!editable);
    const QDateTime firstTime = ParseDateTimeText(LabelFirstRecordTime->text());
    bool ok = false;
    const int interval = Form().LoggingInterval.trimmed().toInt(&ok);
    // An interval that cannot be parsed becomes 0; every time then maps to the first record, and
    // every record to the first record's time.
    const int minutesPerRecord = ok ? interval : 0;
    if ((mode == 0 || ((mode == 1 || mode == 2) && !reading)) && !DatePickerStartTime->isHidden()) {
        // From a time to the record logged then.
        LabelStartRecordNum->show();
        EditStartRecordNum->show();
        for (QWidget* w : std::initializer_list<QWidget*> { LabelStartTime, DatePickerStartTime, TimePickerStartTime })
            w->hide();
        const QDateTime chosen(DatePickerStartTime->date(), TimePickerStartTime->time());
        std::int64_t k = 0;
        // Whole intervals since the first record, any remainder dropped. With 15 minutes per
        // record and first record 101, a time 127 minutes after the first gives 127 / 15 = 8 and
        // so record 109. A time before the first record is raised to 0 intervals below, giving
        // 101.
        if (minutesPerRecord != 0)
            k = std::llround((DateTimeValue(chosen) - DateTimeValue(firstTime)) * 1440.0) / minutesPerRecord;
        EditStartRecordNum->setText(QString::number(std::max<std::int64_t>(k, 0) + Form().FirstRecordNumber));
    } else if (mode >= 3 && !EditStartRecordNum->isHidden()) {
        // From a record to the time it was logged.
        LabelStartRecordNum->hide();
        EditStartRecordNum->hide();
        for (QWidget* w : std::initializer_list<QWidget*> { LabelStartTime, DatePickerStartTime, TimePickerStartTime })
            w->show();
        // The reverse conversion: record 109 with first record 101 and 15 minutes per record lies
        // 8 * 15 = 120 minutes after the first record's time. Numbers below the first record use
        // that time itself.
        const std::int64_t b = Integer(EditStartRecordNum->text()) - Form().FirstRecordNumber;
        const double minutes = b < 0 ? 0.0 : static_cast<double>(b) * minutesPerRecord;
        double t = DateTimeValue(firstTime) + minutes / 1440.0;
        // Keeps the pickers from going below the start of the year 2000, also when the first
        // record's time is missing or earlier.
        t = std::max(t, DateTimeValue(QDateTime(QDate(2000, 1, 1), QTime(0, 0))));
        const QDateTime when = DateTimeOf(t);
        DatePickerStartTime->setDate(when.date());
        TimePickerStartTime->setTime(when.time());
    }
}

// Asks first, then settles the start record, clears the old result and hands the read to the form.
// Rows arrive later through ShowRegisterReply.
void TFrameFR64_DataLog::ButtonReadClick()
{
    if (Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(StartReadingText), PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    const int mode = ComboReadRecordsCount->currentIndex();
    if (mode >= 3) {
        // Mode 3 becomes 1 and mode 4 becomes 2. This must come before the start edit is read
        // below, as until then the edit does not hold the record for the chosen time.
        ComboReadRecordsCount->setCurrentIndex(mode - 2); // its change turns the time into a record
        ComboReadRecordsCountChange();
    }
    LabelDescription->clear();
    ProgressRead->setValue(0);
    LabelRemainingTime->clear();
    ClearGrid();
    // With an empty log there is nothing to ask for; the grid has been cleared by now, so old rows
    // do not stay behind.
    if (Integer(LabelUsedRecords->text()) == 0)
        return;
    QString refusal;
    if (!Form().StartDataLogRead(ComboReadRecordsCount->currentIndex(), Integer(EditStartRecordNum->text()), refusal)) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), refusal);
        return;
    }
    // Shows the start the form settled on, which need not be the number typed; then the controls
    // switch to the reading state.
    EditStartRecordNum->setText(QString::number(Form().ReadStartRecord));
    RefreshReadControls();
}

void TFrameFR64_DataLog::ButtonStopClick()
{
    // The form has to stop first, because the refresh reads its DataLogReading flag. Rows already
    // read stay in the grid and can be saved.
    Form().StopDataLogRead();
    RefreshReadControls();
}

void TFrameFR64_DataLog::ButtonClearDataLogClick()
{
    // The status labels are not touched here; they change with the next status reply.
    if (Confirmed(QString::fromLatin1(ClearLogText)))
        Queue(QString::fromLatin1(DataLogClearWrite));
}

void TFrameFR64_DataLog::ButtonSaveToFileClick()
{
    QString fileName;
    // The chooser returns the format and fills in the file name; None ends the method without
    // writing a file.
    switch (ListExport::ChooseExportFile(LabelDescription->text(), fileName)) {
    case ListExport::ExportFormat::Text:
        ListExport::ExportGridText(StringGridDataLog, fileName);
        break;
    case ListExport::ExportFormat::Csv:
        ListExport::ExportGridCsv(StringGridDataLog, fileName);
        break;
    case ListExport::ExportFormat::Workbook:
        ListExport::ExportGridExcel(StringGridDataLog, fileName);
        break;
    case ListExport::ExportFormat::None:
        break;
    }
}

// Empties the cells but keeps the row count. Resetting FilledRows makes the next rows start at the
// top again.
void TFrameFR64_DataLog::ClearGrid()
{
    StringGridDataLog->clearContents();
    StringGridDataLog->setHorizontalHeaderLabels(QStringList());
    FilledRows = 0;
}

// Prepares the grid for a new read, dropping old cells and headers and going back to one row,
// which AddRows extends as needed.
void TFrameFR64_DataLog::SetUpColumns(const QStringList& captions)
{
    StringGridDataLog->clear();
    StringGridDataLog->setColumnCount(static_cast<int>(captions.size()));
    StringGridDataLog->setRowCount(1);
    StringGridDataLog->setHorizontalHeaderLabels(captions);
    const int width = StringGridDataLog->horizontalHeader()->defaultSectionSize();
    // Column 1 gets two and a half times the default width and later ones one and a half: with a
    // default of 50, that is 125 and 75. Column 0 keeps its width.
    StringGridDataLog->setColumnWidth(1, width * 5 / 2);
    for (int c = 2; c < captions.size(); ++c)
        StringGridDataLog->setColumnWidth(c, width * 3 / 2);
    FilledRows = 0;
}

void TFrameFR64_DataLog::AddRows(const QList<QStringList>& rows)
{
    if (rows.isEmpty())
        return;
    // Only the new rows are touched: a long read never walks the rows it has.
    const int first = FilledRows;
    // With 10 rows filled and 2 new ones, first is 10, the grid grows to at least 12 rows and the
    // new cells go to rows 10 and 11.
    FilledRows += static_cast<int>(rows.size());
    if (StringGridDataLog->rowCount() < FilledRows)
        StringGridDataLog->setRowCount(FilledRows);
    // Cells beyond the grid's columns are dropped. The table takes ownership of each item and
    // deletes the one it replaces.
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < StringGridDataLog->columnCount(); ++c)
            StringGridDataLog->setItem(first + r, c, new QTableWidgetItem(rows[r][c]));
}
