/*
 * Reads one of three logs from the device window by window and shows the records in a grid that
 * can be exported. ButtonReadAllClick checks the request, fixes the record range, sizes the store
 * and asks for the first window. Each window reply reaches ShowWindow, which stores its rows and,
 * when the window start matches the one noted on the form, asks for the log's info again; ShowInfo
 * then continues the read or ends it through FinishRead. The progress of the read lives in the
 * form and is shared by these steps, while TOmbrel850DataLogRecords keeps raw registers and turns
 * them into text only when a cell is wanted.
 */
#include "frmOmb850_DataLog.h"

#include "DeviceConnection.h"
#include "ListExport.h"
#include "Prompts.h"
#include "cstOmbrel850.h"
#include "cstOmbrel850DataLog.h"
#include "frmOmbrel850Form.h"
#include "glbDataLogWindow.h"
#include "glbMain.h"
#include "glbOmbrel850Reads.h"
#include "glbRegisterWords.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace cstOmbrel850;

namespace {

// Registers of records in a window reply, after its 4-register header.
constexpr int WindowRecordWords = 120;

void Tell(const QString& text)
{
    Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption), text, PromptButtons::Ok);
}

// Anything but Yes counts as a refusal.
bool Asked(const char* question)
{
    return Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption), QString::fromLatin1(question),
               PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

} // namespace

// ---- Columns and records ----

TDataLogRecordLayout Ombrel850DataLogLayout(std::span<const std::uint16_t> listed, int modelIndex, int recordBytes)
{
    // The catalogue functions take only a register, so each lambda carries the model index along
    // by value.
    const TDataLogCatalogue catalogue { [modelIndex](
                                            std::uint16_t reg) { return Ombrel850::DataLogEntryName(modelIndex, reg); },
        [modelIndex](std::uint16_t reg) { return Ombrel850::RegisterWordCount(modelIndex, reg); } };
    // Record number (2 words) and time stamp (3), the items, one trailing word.
    return DataLogRecordLayout(listed, catalogue, { QStringLiteral("No."), QStringLiteral("Time") }, 5, 1, recordBytes);
}

// Forgets all earlier rows. Words becomes one flat, zeroed block of Rows times RecordWords
// registers, and Has notes which rows have really arrived, since a zeroed row would otherwise look
// like a record.
void TOmbrel850DataLogRecords::Reset(
    const TDataLogRecordLayout& layout, std::int64_t rows, const Ombrel850::TOmbrel850LogValueFormat& format)
{
    Columns = layout;
    Format = format;
    // Clamped before the cast, so a huge count cannot overflow int and a negative one gives an
    // empty grid. A range of 70000 records keeps 64000 rows; StoreWindow skips the records beyond
    // them.
    Rows = static_cast<int>(std::clamp<std::int64_t>(rows, 0, 64000));
    FirstFilled = -1;
    Words.assign(static_cast<std::size_t>(Rows) * static_cast<std::size_t>(Columns.RecordWords), 0);
    Has.assign(static_cast<std::size_t>(Rows), false);
}

// Builds the text from the raw registers at each call. A row that has not arrived, or a column
// outside the layout, gives an empty string.
QString TOmbrel850DataLogRecords::Cell(int row, int column) const
{
    if (!Filled(row) || column < 0 || column >= ColumnCount())
        return {};
    // Rows lie one after another: with 20 registers a record, row 3 starts at register 60.
    const std::uint16_t* r
        = Words.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(Columns.RecordWords);
    // The first two columns come from registers 0 to 4 of the record, so a stored record must be
    // at least five registers long.
    if (column == 0)
        return QString::number(UnsignedPair(r[0], r[1]));
    if (column == 1)
        return PackedDateTimeText(r[2], r[3], r[4]);
    // Item indexes start after the lead columns. An item for which the record has no words shows
    // as empty text.
    const int item = column - Columns.LeadColumns;
    const std::span<const std::uint16_t> value = Columns.ValueWords(r, item);
    return value.empty() ? QString() : Ombrel850::FormatLogItemValue(Columns.Items[item].Register, value, Format);
}

// Expects the whole reply including its header. Record k of the window has the number windowStart
// + k, and its row is that number less firstRecord. Returns the first and last row stored, or -1
// and -1 if none was.
std::pair<int, int> TOmbrel850DataLogRecords::StoreWindow(
    std::span<const std::uint16_t> words, int records, std::int64_t windowStart, std::int64_t firstRecord)
{
    const std::size_t size = static_cast<std::size_t>(Columns.RecordWords);
    // Takes the shorter of the real reply and a full window of 124 registers, so a short reply is
    // not read past its end.
    const std::size_t end = std::min<std::size_t>(words.size(), 4 + WindowRecordWords);
    int first = -1;
    int last = -1;
    for (int k = 0; k < records; ++k) {
        // A record is copied only if it fits completely, whatever count the caller passes. With 20
        // registers each, record 5 covers 104 to 123 and fits; record 6 would start at 124 and
        // ends the loop.
        const std::size_t at = 4 + static_cast<std::size_t>(k) * size;
        if (at + size > end)
            break;
        // With firstRecord 100 and windowStart 98, records 0 and 1 give rows -2 and -1 and are
        // skipped, and record 2 lands in row 0. Skipping rather than stopping matters here, as
        // later records may still be in range.
        const std::int64_t row = windowStart + k - firstRecord;
        if (row < 0 || row >= Rows)
            continue;
        std::copy_n(words.begin() + static_cast<std::ptrdiff_t>(at), size,
            Words.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::int64_t>(size)));
        Has[static_cast<std::size_t>(row)] = true;
        if (first < 0)
            first = static_cast<int>(row);
        last = static_cast<int>(row);
        // Keeps the lowest row filled so far, in whatever order the windows arrive.
        if (FirstFilled < 0 || row < FirstFilled)
            FirstFilled = static_cast<int>(row);
    }
    return { first, last };
}

// The titles come first. A row that has not arrived either ends the export or becomes an empty
// line, which keeps the later rows at their places. Units are stripped from the item columns only,
// not from the record number and time.
QList<QStringList> TOmbrel850DataLogRecords::ExportRows(bool stopAtEmptyRow) const
{
    QList<QStringList> rows { Columns.Titles };
    for (int row = 0; row < Rows; ++row) {
        if (!Filled(row)) {
            if (stopAtEmptyRow)
                break;
            rows += QStringList();
            continue;
        }
        QStringList line { Cell(row, 0), Cell(row, 1) };
        for (int c = 2; c < ColumnCount(); ++c)
            line += StripUnitText(Cell(row, c));
        rows += line;
    }
    return rows;
}

// ---- Page ----

TFrameOmb850_DataLog::TFrameOmb850_DataLog(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_DataLog"));

    // The state of the three logs.
    static const char* const captions[] = { "Max Records", "Used Records", "Record Size", "Window Status",
        "First Record Time Stamp", "Last Record Time Stamp" };
    // LogLabel finds the labels by these stems plus the log's number, and its callers use the
    // result directly. A stem changed here must be changed in those calls too.
    static const char* const names[] = { "LabelMaxRecords", "LabelUsedRecord", "LabelRecordSize", "LabelWindowStatus",
        "LabelFirstRecord", "LabelLastRecord" };
    QWidget* states = AddDataLogStateBoxes(this, 0, 2, captions, names, &MarkAsValue);
    layout()->addWidget(states);

    // The read: log, range, buttons, progress.
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel2"));
    auto* bar = new QGridLayout(top);
    bar->setContentsMargins(4, 4, 4, 4);
    int column = 0;
    ComboDataLog = new QComboBox(top);
    ComboDataLog->setObjectName(QStringLiteral("ComboDataLog"));
    for (const char* name : DataLogNames)
        ComboDataLog->addItem(QString::fromLatin1(name));
    ComboDataLog->setCurrentIndex(0);
    bar->addWidget(ComboDataLog, 0, column++);
    ComboDataCount = new QComboBox(top);
    ComboDataCount->setObjectName(QStringLiteral("ComboDataCount"));
    for (const char* item : DataLogCountItems)
        ComboDataCount->addItem(QString::fromLatin1(item));
    ComboDataCount->setCurrentIndex(0);
    bar->addWidget(ComboDataCount, 0, column++);
    // The bar is also kept whole in StartBar, because ComboDataCountChange hands it on as one
    // value.
    const TDataLogReadBar w = StartBar = AddDataLogReadBar(top, bar, column);
    Label31 = w.Label31;
    EditStartRecord = w.EditStartRecord;
    Label10 = w.Label10;
    DatePickerStartTime = w.DatePickerStartTime;
    TimePickerStartTime = w.TimePickerStartTime;
    LabelDescription = w.LabelDescription;
    ProgressRead = w.ProgressRead;
    LabelRemainingTime = w.LabelRemainingTime;
    const TDataLogReadButtons buttons = AddDataLogReadButtons(top, bar, column, true);
    ButtonReadAll = buttons.ButtonReadAll;
    ButtonStopReading = buttons.ButtonStopReading;
    ButtonSave = buttons.ButtonSave;
    layout()->addWidget(top);

    auto* gridPanel = new QWidget(this);
    gridPanel->setObjectName(QStringLiteral("PanelGrid"));
    auto* gridLayout = new QVBoxLayout(gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    Model = new TOmbrel850DataLogModel(this);
    StringGridDataLog = new QTreeView(gridPanel);
    SetUpDataLogList(StringGridDataLog, Model);
    gridLayout->addWidget(StringGridDataLog);
    layout()->addWidget(gridPanel);
    AddWidthReference();

    connect(ButtonReadAll, &QPushButton::clicked, this, &TFrameOmb850_DataLog::ButtonReadAllClick);
    connect(ButtonStopReading, &QPushButton::clicked, this, [this] { ButtonStopReadingClick(true); });
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameOmb850_DataLog::ButtonSaveClick);
    // Connected after the list has been filled and set to its first item, so building the page
    // does not run the handler.
    connect(ComboDataCount, &QComboBox::currentIndexChanged, this, &TFrameOmb850_DataLog::ComboDataCountChange);

    // Every new page starts with every log stopped and no window asked for.
    TFormOmbrel850Form& form = Form();
    form.DataLogSettingsComplete = false;
    form.DataLogInfoRereadPending.fill(false);
    form.DataLogReading.fill(false);
    form.DataLogStopRequested.fill(true);
    form.DataLogLastWindowStart.fill(-1);
}

// An empty selection has index -1 and counts as log 0, so the result can always index the arrays
// with one slot per log.
int TFrameOmb850_DataLog::SelectedLog() const
{
    return std::clamp(ComboDataLog->currentIndex(), 0, 2);
}

// Logs count from 0 but label names from 1: LabelMaxRecords with log 0 finds LabelMaxRecords1.
QLabel* TFrameOmb850_DataLog::LogLabel(const char* name, int log) const
{
    return findChild<QLabel*>(QString::fromLatin1(name) + QString::number(log + 1));
}

// The Stop button's enabled state is the page's own mark of a running read: ButtonReadAllClick
// sets it and FinishRead clears it. Enabling that button for another reason would change this
// answer.
bool TFrameOmb850_DataLog::IsReadingLog() const
{
    return ButtonStopReading->isEnabled();
}

void TFrameOmb850_DataLog::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameOmb850_DataLog;
    // The three info blocks share one handler, which works out the log from the start address. The
    // table is the same for each page and can be static.
    static const TReplyCase<P> cases[] = {
        TableCase<P>(0x3B00, &P::ShowWindow),
        TableCase<P>(0x3C00, &P::ShowInfo),
        TableCase<P>(0x3D00, &P::ShowInfo),
        TableCase<P>(0x3E00, &P::ShowInfo),
    };
    Dispatch<P>(*this, cases, start, words);
}

// Locks the log, the range and a second start while a read runs, because the arriving windows are
// placed by the values chosen at its start.
void TFrameOmb850_DataLog::SetSelectorsEnabled(bool enabled)
{
    ButtonReadAll->setEnabled(enabled);
    ComboDataLog->setEnabled(enabled);
    ComboDataCount->setEnabled(enabled);
    EditStartRecord->setEnabled(enabled);
}

void TFrameOmb850_DataLog::ShowWindow(std::uint16_t, const QList<std::uint16_t>& words)
{
    TFormOmbrel850Form& form = Form();
    TOmbrel850DataLogReadState& read = form.DataLogReadState;
    const TDataLogWindowHead head = DataLogWindowHeadOf(words);
    // A log number above 2 becomes -1, which ends the handling below before it can index an array.
    const int log = head.Log <= 2 ? head.Log : -1;
    const int status = head.MemoryStatus;
    // The status is taken as that of all three logs, so one reply updates every slot and all three
    // status labels.
    form.DataLogMemoryStatus.fill(status);
    read.PerWindowCount.fill(head.RecordsPerWindow);

    const char* text = status == 255 ? StatusFault
        : status == 170              ? StatusErasing
        : status == 187              ? StatusReady
                                     : StatusNormal;
    for (int k = 0; k < 3; ++k)
        LogLabel("LabelWindowStatus", k)->setText(QString::fromLatin1(text));
    // A fault, an erasing or a ready memory ends the chain: no info read, no further window.
    if (status == 255 || status == 170 || status == 187) {
        ButtonReadAll->setEnabled(true);
        ComboDataLog->setEnabled(true);
        ComboDataCount->setEnabled(true);
        return;
    }
    // ButtonReadAllClick clears this flag, so the windows of a read do not unlock the button by
    // themselves.
    if (form.DataLogSettingsComplete)
        ButtonReadAll->setEnabled(true);
    read.NextWindowStart.fill(head.WindowStart);
    // Only a full window, 4 header and 120 record registers, goes further. A shorter reply has
    // still updated the status and the window start above.
    if (words.size() != 124 || log < 0)
        return;

    const auto n = static_cast<std::size_t>(log);
    // A noted start of -1 means that no window has been noted, and it never matches. On a match
    // the info block is read again, and the pending flag tells ShowInfo that this reply has to
    // move the read on.
    if (form.DataLogLastWindowStart[n] >= 0 && read.NextWindowStart[n] == form.DataLogLastWindowStart[n]) {
        form.QueueRequests({ Ombrel850DataLogInfoRead(log) });
        form.DataLogInfoRereadPending[n] = true;
    }
    // The grid holds the columns of the log being read; a window of another log is not its.
    if (log != form.DataLogReadLog)
        return;
    // These single values describe the log in the grid, so they are set only after the log has
    // been checked. ShowProgress reads them.
    read.RecordsPerWindow = read.PerWindowCount[n];
    read.WindowStart = read.NextWindowStart[n];
    const std::span<const std::uint16_t> reply(words.constData(), static_cast<std::size_t>(words.size()));
    const auto [first, last]
        = Model->Records().StoreWindow(reply, read.RecordsPerWindow, read.WindowStart, read.FirstRecord);
    Model->RowsChanged(first, last);
    // ShowProgress divides by the records per window and reads the last stored row, so both must
    // exist.
    if (read.RecordsPerWindow > 0 && last >= 0)
        ShowProgress(last);
}

// Sets the description to the log's name with the first and last record number. ButtonSaveClick
// later passes this text to the choice of the export file.
void TFrameOmb850_DataLog::ShowProgress(int lastRow)
{
    TFormOmbrel850Form& form = Form();
    const TOmbrel850DataLogReadState& read = form.DataLogReadState;
    const TOmbrel850DataLogRecords& records = Model->Records();
    // Row 0 can still be missing when a later window arrived first; the lowest filled row then
    // gives the first number.
    const int firstRow = records.Filled(0) ? 0 : records.FirstFilledRow();
    LabelDescription->setText(ComboDataLog->currentText() + QStringLiteral(" (") + records.Cell(firstRow, 0)
        + QLatin1Char('~') + records.Cell(lastRow, 0) + QLatin1Char(')'));
    // Both ends of the range count: records 101 to 200 are 100. The lower limit of 1 keeps the
    // total usable as a divisor.
    const std::int64_t total = std::max<std::int64_t>(read.LastRecord + 1 - read.FirstRecord, 1);
    // With FirstRecord 101, a window at 141 and 6 records a window, 46 of 100 records are done.
    const std::int64_t done = read.WindowStart + read.RecordsPerWindow - read.FirstRecord;
    ProgressRead->setValue(DataLogProgressPercent(done, total));
    const TDeviceConnection* connection = form.Connection;
    const int windowTime
        = connection ? DataLogWindowTime(connection->QueryIntervalMs(), connection->IsNetworkConnection()) : 0;
    // Remaining records become windows, and windows become time: 54 records at 6 a window and 500
    // ms a window make 4.5 seconds, which llround turns into 5. Without a connection the window
    // time is 0.
    const double seconds = static_cast<double>(total - done) / read.RecordsPerWindow * windowTime / 1000.0;
    LabelRemainingTime->setText(DataLogRemainingText(std::llround(seconds)));
}

// Uses registers 0 to 11, so the reply case must not let a shorter block through.
void TFrameOmb850_DataLog::ShowInfo(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Block 0x3C00 gives log 0, 0x3D00 log 1 and 0x3E00 log 2.
    const int log = (start - 0x3C00) / 0x100;
    const auto n = static_cast<std::size_t>(log);
    TFormOmbrel850Form& form = Form();
    form.DataLogMaxRecords[n] = UnsignedPairAt(words, 0);
    form.DataLogUsedRecords[n] = UnsignedPairAt(words, 2);
    LogLabel("LabelMaxRecords", log)->setText(QString::number(form.DataLogMaxRecords[n]));
    LogLabel("LabelUsedRecord", log)->setText(QString::number(form.DataLogUsedRecords[n]));
    LogLabel("LabelRecordSize", log)->setText(QString::number(words[4]));
    LogLabel("LabelFirstRecord", log)->setText(PackedDateTimeText(words[6], words[7], words[8]));
    LogLabel("LabelLastRecord", log)->setText(PackedDateTimeText(words[9], words[10], words[11]));
    // An info reply that no window asked for only refreshes the labels.
    if (!form.DataLogInfoRereadPending[n])
        return;
    // Cleared before the decision, so one repeated info read moves the chain on by one step at
    // most.
    form.DataLogInfoRereadPending[n] = false;
    // With LastRecord 200 and 6 records a window, a window at 194 ends with record 199 and the
    // read goes on; a window at 195 ends with 200 and the read is finished.
    const TOmbrel850DataLogReadState& read = form.DataLogReadState;
    // The window reached the end of the read, or the meter has no more records to give.
    if (read.NextWindowStart[n] + read.PerWindowCount[n] > read.LastRecord || read.PerWindowCount[n] < 1) {
        FinishRead();
        return;
    }
    // If the form does not continue, no further reply would end the read, so the controls are
    // released here.
    if (!form.ContinueDataLogRead(log, form.DataLogWindowsRead[n]))
        FinishRead();
}

// The common end of a finished, a stopped and an empty read. The rows already stored stay in the
// grid, so a partial read can still be saved.
void TFrameOmb850_DataLog::FinishRead()
{
    TFormOmbrel850Form& form = Form();
    // The log number lives in the form and is checked before it is used as an index.
    if (form.DataLogReadLog >= 0 && form.DataLogReadLog <= 2)
        form.DataLogReading[static_cast<std::size_t>(form.DataLogReadLog)] = false;
    ButtonStopReading->setEnabled(false);
    SetSelectorsEnabled(true);
    ProgressRead->hide();
    LabelRemainingTime->hide();
}

// Needs RecordsInLog to be set first. Text that is not a number gives a start of 0;
// ButtonReadAllClick has refused that already for the modes that use a start record.
void TFrameOmb850_DataLog::ReadRange(int mode)
{
    TOmbrel850DataLogReadState& read = Form().DataLogReadState;
    const TDataLogReadRange range
        = DataLogReadRange(mode, read.RecordsInLog, EditStartRecord->text().trimmed().toLongLong());
    // Both begin at the same record. WindowStart then moves with the replies, while FirstRecord
    // stays as the record that belongs to row 0.
    read.WindowStart = range.First;
    read.FirstRecord = range.First;
    read.LastRecord = range.Last;
}

void TFrameOmb850_DataLog::ButtonReadAllClick()
{
    TFormOmbrel850Form& form = Form();
    const int log = SelectedLog();
    const auto n = static_cast<std::size_t>(log);
    // The status label is the source here; ShowWindow writes the same text constant into it.
    if (LogLabel("LabelWindowStatus", log)->text() == QLatin1String(StatusErasing)) {
        Tell(QString::fromLatin1(DataLogErasingText));
        return;
    }
    if (!Asked(DataLogReadQuestion))
        return;
    // A start time becomes the start record it stands for.
    if (ComboDataCount->currentIndex() >= 3)
        ComboDataCount->setCurrentIndex(ComboDataCount->currentIndex() - 2);
    // Read only after the change above: index 3 has become 1 and index 4 has become 2, and
    // ComboDataCountChange has already run through the change signal.
    const int mode = ComboDataCount->currentIndex();
    const std::int64_t used = form.DataLogUsedRecords[n];
    if (used > 0) {
        // Refused before anything changes: no size to measure a window by, or a start outside the log.
        const int recordSize = LogLabel("LabelRecordSize", log)->text().trimmed().toInt();
        // A label without a number gives 0 and is refused as well. The size is a divisor further
        // down, so it must be positive.
        if (recordSize <= 0) {
            Tell(QString::fromLatin1(DataLogNoRecordSizeText).arg(log + 1));
            return;
        }
        // Mode 0 needs no start record. The other modes need one from 1 to the number of used
        // records.
        if (mode > 0) {
            bool ok = false;
            const qint64 start = EditStartRecord->text().trimmed().toLongLong(&ok);
            if (!ok || start < 1 || start > used) {
                Tell(QString::fromLatin1(DataLogStartRecordText).arg(used));
                return;
            }
        }
        form.DataLogRecordSize[n] = recordSize;
    }

    LabelDescription->setText(ComboDataLog->currentText());
    ProgressRead->setValue(0);
    LabelRemainingTime->clear();
    ButtonStopReading->setEnabled(true);
    SetSelectorsEnabled(false);
    // Cleared before the first request, so that marks left by an earlier read are not taken for
    // this one's.
    form.DataLogSettingsComplete = false;
    form.DataLogLastWindowStart.fill(-1);
    form.DataLogInfoRereadPending.fill(false);
    form.DataLogReadLog = log;
    TOmbrel850DataLogReadState& read = form.DataLogReadState;
    read.RecordsInLog = used;
    const TDataLogRecordLayout columns
        = Ombrel850DataLogLayout(form.DataLogListedRegisters[n], form.ModelIndex, form.DataLogRecordSize[n]);
    // An empty log shows just the column titles. Stopping without a question takes back the button
    // states set a few lines above.
    if (used == 0) {
        Model->Reset(columns, 0, Ombrel850::TOmbrel850LogValueFormat {});
        ButtonStopReadingClick(false);
        return;
    }
    form.DataLogReading[n] = true;
    form.DataLogStopRequested[n] = false;
    form.DataLogWindowsRead[n] = 0;
    // A window carries 120 registers, which is 240 bytes. Records of 40 bytes give 6 a window; a
    // size over 240 would give 0 and is raised to 1, and a log with 4 records limits the count to
    // 4.
    read.PerWindowCount[n] = static_cast<int>(std::clamp<std::int64_t>(240 / form.DataLogRecordSize[n], 1, used));
    read.RecordsPerWindow = read.PerWindowCount[n];
    // Comes before the grid is reset, because the number of rows is taken from the range it sets.
    ReadRange(mode);

    // The grid holds the rows of the read.
    Ombrel850::TOmbrel850LogValueFormat format;
    format.ModelIndex = form.ModelIndex;
    // Without a positive number of decimals in the form, three are used.
    format.PowerDecimals = form.PowerDecimals > 0 ? form.PowerDecimals : 3;
    format.DiIsState = form.DiIsState;
    format.DiCounterUnit = form.DiCounterUnit;
    // Both ends are included, so records 101 to 200 need 100 rows.
    Model->Reset(columns, read.LastRecord - read.FirstRecord + 1, format);
    SizeDataLogColumns(StringGridDataLog, static_cast<int>(columns.Titles.size()));

    ProgressRead->show();
    LabelRemainingTime->show();
    // Requested last: the reply is placed by the range and rows prepared above.
    form.RequestDataLogRecords(log, 0);
}

// The Stop button passes true and asks the user first. ButtonReadAllClick passes false for an
// empty log, where there is nothing to interrupt.
void TFrameOmb850_DataLog::ButtonStopReadingClick(bool asked)
{
    if (asked && !Asked(DataLogStopQuestion))
        return;
    Form().DataLogStopRequested.fill(true);
    FinishRead();
}

void TFrameOmb850_DataLog::ComboDataCountChange()
{
    const int log = SelectedLog();
    // An interval that is blank or not a number becomes 0.
    const int interval = Form().DataLogSettings[static_cast<std::size_t>(log)].Interval.trimmed().toInt();
    DataLogCountModeChanged(StartBar, this, ComboDataCount->currentIndex(),
        ParseDateTimeText(LogLabel("LabelFirstRecord", log)->text()), interval);
}

void TFrameOmb850_DataLog::ButtonSaveClick()
{
    QString fileName;
    const ListExport::ExportKind kind = ListExport::ChooseExportFile(LabelDescription->text(), fileName);
    if (kind == ListExport::ExportKind::None)
        return;
    // An Excel export keeps missing records as empty rows; the other kinds end at the first
    // missing one.
    ListExport::ExportGrid(kind, Model->Records().ExportRows(kind != ListExport::ExportKind::Excel), fileName);
}
