/*
 * Reads the meter's data logs window by window into a grid and lets the user save it.
 * ButtonReadAllClick checks the input, fixes the record range and asks for the first window.
 * Replies come in through ShowRegisterReply: ShowWindow stores the records and, for the window
 * last asked for, queues a read of the log's information block; ShowInfo then asks for the next
 * window or ends the read. The progress lives in DataLogRead and DataLogReadState on the form, so
 * a new page has to reset it. The normal end, a stop and a failure all pass through FinishRead.
 */
#include "frmQKD_DataLog.h"

#include "DeviceConnection.h"
#include "ListExport.h"
#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbDataLogWindow.h"
#include "glbMain.h"
#include "glbRegisterWords.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeView>

#include <algorithm>
#include <cmath>

using namespace cstQuorvaK;

namespace {

// Fills the %d by plain replacement, since QString::arg knows only %1 and the like. The number is
// shown as given, so callers with an index from 0 add 1.
QString LogText(const char* text, int number)
{
    return QString::fromLatin1(text).replace(QLatin1String("%d"), QString::number(number));
}

void Tell(const QString& text)
{
    Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption), text, PromptButtons::Ok);
}

} // namespace

// ---- Page ----

TFrameQKD_DataLogPage::TFrameQKD_DataLogPage(const TQuorvaKPageOwner& owner, bool log4)
    : TFrameQuorvaKPage(owner)
    , Log4(log4)
{
    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel2"));
    auto* bar = new QGridLayout(top);
    bar->setContentsMargins(4, 4, 4, 4);
    int column = 0;
    // Only one of the two widgets is built: the log list for logs 1 to 3, the fixed label for log
    // 4. Code shared by both pages must test ComboDataLog or Log4 before using either.
    if (!log4) {
        ComboDataLog = new QComboBox(top);
        ComboDataLog->setObjectName(QStringLiteral("ComboDataLog"));
        ComboDataLog->addItems(
            { QStringLiteral("Data Log 1 "), QStringLiteral("Data Log 2 "), QStringLiteral("Data Log 3 ") });
        ComboDataLog->setCurrentIndex(0);
        bar->addWidget(ComboDataLog, 0, column++);
    } else {
        LabelDataLog = new QLabel(QStringLiteral("Data Log 4"), top);
        LabelDataLog->setObjectName(QStringLiteral("LabelDataLog"));
        bar->addWidget(LabelDataLog, 0, column++);
    }
    ComboDataCount = new QComboBox(top);
    ComboDataCount->setObjectName(QStringLiteral("ComboDataCount"));
    // The order matters: index 0 needs no start record, 1 and 2 take one, and 3 and 4 are the same
    // two sizes with a start time. ButtonReadAllClick subtracts 2 to get from a time entry to its
    // record entry.
    ComboDataCount->addItems({ QStringLiteral("Read newest 50 records"), QStringLiteral("Read 1000 records"),
        QStringLiteral("Read 64000 records"), QStringLiteral("Read 1000 records (Select Time)"),
        QStringLiteral("Read 64000 records (Select Time)") });
    ComboDataCount->setCurrentIndex(0);
    bar->addWidget(ComboDataCount, 0, column++);
    const TDataLogReadBar w = StartBar = AddDataLogReadBar(top, bar, column);
    Label31 = w.Label31;
    EditStartRecord = w.EditStartRecord;
    Label10 = w.Label10;
    DatePickerStartTime = w.DatePickerStartTime;
    TimePickerStartTime = w.TimePickerStartTime;
    LabelDescription = w.LabelDescription;
    ProgressRead = w.ProgressRead;
    LabelRemainingTime = w.LabelRemainingTime;
    const TDataLogReadButtons buttons = AddDataLogReadButtons(top, bar, column, false);
    ButtonReadAll = buttons.ButtonReadAll;
    ButtonStopReading = buttons.ButtonStopReading;
    ButtonSave = buttons.ButtonSave;
    layout()->addWidget(top);

    Model = new TQuorvaKDataLogModel(this);
    StringGridDataLog = new QTreeView(this);
    SetUpDataLogList(StringGridDataLog, Model);
    layout()->addWidget(StringGridDataLog);

    // The memory state of the page's logs.
    static const char* const captions[] = { "Record Size", "First Record Time Stamp", "Last Record Time Stamp",
        "Max Records", "Used Records", "Window Status" };
    static const char* const names[] = { "LabelRecordSize", "LabelFirstRecord", "LabelLastRecord", "LabelMaxRecords",
        "LabelUsedRecord", "LabelWindowStatus" };
    QWidget* bottom = AddDataLogStateBoxes(this, log4 ? 3 : 0, log4 ? 3 : 2, captions, names, &MarkAsValue);
    layout()->addWidget(bottom);
    AddWidthReference();

    connect(ButtonReadAll, &QPushButton::clicked, this, &TFrameQKD_DataLogPage::ButtonReadAllClick);
    connect(ButtonStopReading, &QPushButton::clicked, this, [this] { ButtonStopReadingClick(true); });
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQKD_DataLogPage::ButtonSaveClick);
    // Connected after the list was filled and its index set, so building the page does not run the
    // handler, which reads the state labels.
    connect(ComboDataCount, &QComboBox::currentIndexChanged, this, &TFrameQKD_DataLogPage::ComboDataCountChange);

    // Every new page starts with every log stopped and no window asked for.
    TFormQuorvaKForm& form = Form();
    form.DataLogRead.SettingsRead = false;
    for (TQuorvaKDataLogReadState& s : form.DataLogReadState) {
        s.ContinuePending = false;
        s.Reading = false;
        s.StopRequested = true;
        s.LastRequestedStart = -1;
    }
    // The form outlives the page: the hook finds no page once it is gone.
    form.DataLogReadGivenUp = [page = QPointer<TFrameQKD_DataLogPage>(this)] {
        if (page)
            page->ReadGivenUp();
    };
}

// Gives the log as an index from 0, which the form's arrays use. A list without a selection
// reports -1, and the lower bound turns that into log 0.
int TFrameQKD_DataLogPage::SelectedLog() const
{
    return Log4 ? 3 : std::max(ComboDataLog->currentIndex(), 0);
}

QString TFrameQKD_DataLogPage::LogName() const
{
    return Log4 ? LabelDataLog->text() : ComboDataLog->currentText();
}

// Label names end in the log number counted from 1, so "LabelMaxRecords" with log 0 finds
// "LabelMaxRecords1". The result is null for a log the page does not show, for example log 3 on
// the page of logs 1 to 3.
QLabel* TFrameQKD_DataLogPage::LogLabel(const char* name, int log) const
{
    return findChild<QLabel*>(QString::fromLatin1(name) + QString::number(log + 1));
}

// The stop button doubles as the page's reading flag: ButtonReadAllClick enables it and FinishRead
// disables it.
bool TFrameQKD_DataLogPage::IsReadingLog() const
{
    return ButtonStopReading->isEnabled();
}

void TFrameQKD_DataLogPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameQKD_DataLogPage;
    // The information rows ask for 12 words because ShowInfo reads up to words[11] without a
    // length check of its own.
    static const TReplyCase<P> logs[] = {
        { 0x6000, 4, 124, &P::ShowWindow },
        { 0x6100, 12, 0, &P::ShowInfo },
        { 0x6200, 12, 0, &P::ShowInfo },
        { 0x6300, 12, 0, &P::ShowInfo },
    };
    static const TReplyCase<P> log4[] = {
        { 0x6400, 4, 124, &P::ShowWindow },
        { 0x6500, 12, 0, &P::ShowInfo },
    };
    // Each page uses the table of its own logs only. ShowInfo writes to the log's labels without a
    // null check, so a block of a log the page lacks must not reach it.
    if (Log4)
        Dispatch<P>(*this, log4, start, words);
    else
        Dispatch<P>(*this, logs, start, words);
}

// The choices are locked during a read because ShowWindow asks SelectedLog again at each reply; a
// changed selection would file the records under another log.
void TFrameQKD_DataLogPage::SetSelectorsEnabled(bool enabled)
{
    ButtonReadAll->setEnabled(enabled);
    if (ComboDataLog)
        ComboDataLog->setEnabled(enabled);
    ComboDataCount->setEnabled(enabled);
    EditStartRecord->setEnabled(enabled);
}

void TFrameQKD_DataLogPage::ShowWindow(std::uint16_t start, const QList<std::uint16_t>& words)
{
    TFormQuorvaKForm& form = Form();
    // The window at 0x6000 is shared by logs 0 to 2 and the one at 0x6400 belongs to log 3, so the
    // head of a reply is copied to every log of its range.
    const int first = start == 0x6400 ? 3 : 0;
    const int last = start == 0x6400 ? 3 : 2;
    const TDataLogWindowHead head = DataLogWindowHeadOf(words);
    const int status = head.MemoryStatus;
    for (int log = first; log <= last; ++log) {
        TQuorvaKDataLogReadState& s = form.DataLogReadState[static_cast<std::size_t>(log)];
        s.MemoryStatus = status;
        s.RecordsPerWindow = head.RecordsPerWindow;
    }
    // One log with a setting error is enough to stop the handling for all logs that share the
    // window.
    bool errors = false;
    for (int log = first; log <= last; ++log)
        errors = errors || QuorvaKDataLogSettingError(status, log + 1);
    for (int log = first; log <= last; ++log)
        if (QLabel* label = LogLabel("LabelWindowStatus", log))
            label->setText(QuorvaKDataLogStatusText(status, log + 1));
    // Leaves before the window start is stored or a record is taken, so such a reply neither
    // changes the grid nor moves a running read on.
    if (status == 255 || status == 170 || status == 187 || errors) {
        ButtonReadAll->setEnabled(true);
        if (ComboDataLog)
            ComboDataLog->setEnabled(true);
        ComboDataCount->setEnabled(true);
        return;
    }
    if (form.DataLogRead.SettingsRead)
        ButtonReadAll->setEnabled(true);
    const int windowStart = static_cast<int>(head.WindowStart);
    for (int log = first; log <= last; ++log)
        form.DataLogReadState[static_cast<std::size_t>(log)].WindowStart = windowStart;
    // A reply of just the head carries no records; it has refreshed the status and window start,
    // and there is nothing to store.
    if (words.size() <= 4)
        return;

    const int n = SelectedLog();
    TQuorvaKDataLogReadState& s = form.DataLogReadState[static_cast<std::size_t>(n)];
    // Only the window last asked for moves the read on; -1 means none was asked for. The next
    // window is not requested here: the information block is read first, and ShowInfo continues
    // when it arrives with ContinuePending set.
    if (s.LastRequestedStart >= 0 && s.WindowStart == s.LastRequestedStart) {
        form.QueueRequests({ QuorvaKDataLogInfoRead(n) });
        s.ContinuePending = true;
    }
    TQuorvaKDataLogRead& read = form.DataLogRead;
    // From here the meter's own count of records per window applies, replacing the estimate that
    // ButtonReadAllClick made from the record size.
    read.ReadRecordsPerWindow = s.RecordsPerWindow;
    read.ReadWindowStart = s.WindowStart;
    read.CurrentLog = n;
    const auto [firstRow, lastRow]
        = Model->Records().StoreWindow(words, read.ReadRecordsPerWindow, read.ReadWindowStart, read.ReadFirstRecord);
    Model->RowsChanged(firstRow, lastRow);
    // ShowSummary divides by the records per window and reads the cell of lastRow, so both must be
    // usable.
    if (read.ReadRecordsPerWindow >= 1 && lastRow >= 0)
        ShowSummary(lastRow);
}

void TFrameQKD_DataLogPage::ShowSummary(int lastRow)
{
    TFormQuorvaKForm& form = Form();
    const TQuorvaKDataLogRead& read = form.DataLogRead;
    const TQuorvaKDataLogRecords& records = Model->Records();
    // Both ends of the range count, hence the 1: records 101 to 1100 are 1000. The lower bound of
    // 1 keeps the total usable as a divisor.
    const std::int64_t total = std::max<std::int64_t>(read.ReadLastRecord - read.ReadFirstRecord + 1, 1);
    // The first record on show: the grid's first row, or the first row filled so far when the
    // meter's first window did not begin at the read's first record.
    const QString first = records.Cell(records.FirstFilledRow(), 0);
    LabelDescription->setText(
        LogName() + QStringLiteral(" (") + first + QLatin1Char('~') + records.Cell(lastRow, 0) + QLatin1Char(')'));
    // With first record 101, a window starting at 201 and 10 records per window, 201 + 10 - 101 =
    // 110 records are done.
    const std::int64_t done = read.ReadWindowStart + read.ReadRecordsPerWindow - read.ReadFirstRecord;
    ProgressRead->setValue(DataLogProgressPercent(done, total));
    const TDeviceConnection* connection = form.Connection;
    const int windowTime
        = connection ? QuorvaKDataLogWindowTime(connection->QueryIntervalMs(), connection->IsNetworkConnection()) : 0;
    // The total less the records done: 1000 + 101 - 201 - 10 = 890. At 10 per window that is 89
    // windows, and at 500 ms each 44.5 seconds, which llround makes 45.
    const std::int64_t remaining = total + read.ReadFirstRecord - read.ReadWindowStart - read.ReadRecordsPerWindow;
    const double seconds = static_cast<double>(remaining) / read.ReadRecordsPerWindow * windowTime / 1000.0;
    LabelRemainingTime->setText(QuorvaKDataLogRemainingText(std::llround(seconds)));
}

void TFrameQKD_DataLogPage::ShowInfo(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The blocks of logs 0 to 2 lie 0x100 apart, so 0x6300 gives 2. Log 3 needs its own case, as
    // the formula would turn 0x6500 into 4.
    const int log = start == 0x6500 ? 3 : (start - 0x6100) / 0x100;
    TFormQuorvaKForm& form = Form();
    TQuorvaKDataLogReadState& s = form.DataLogReadState[static_cast<std::size_t>(log)];
    s.MaxRecords = UnsignedPairAt(words, 0);
    s.UsedRecords = UnsignedPairAt(words, 2);
    s.ItemBytes = words[4] - 12;
    LogLabel("LabelMaxRecords", log)->setText(QString::number(s.MaxRecords));
    LogLabel("LabelUsedRecord", log)->setText(QString::number(s.UsedRecords));
    // ButtonReadAllClick reads the record size back from this label, so it must stay a bare number
    // without a unit.
    LogLabel("LabelRecordSize", log)->setText(QString::number(words[4]));
    LogLabel("LabelFirstRecord", log)->setText(FormatDeviceDateTime(words[6], words[7], words[8]));
    LogLabel("LabelLastRecord", log)->setText(FormatDeviceDateTime(words[9], words[10], words[11]));
    // Information blocks also arrive outside a read; only one that follows an awaited window may
    // move the read on.
    if (!s.ContinuePending)
        return;
    s.ContinuePending = false;
    // The sum is the first record after the window. With last record 1100, a window of 10 from
    // 1091 gives 1101 and ends the read, while one from 1081 gives 1091 and goes on.
    if (form.DataLogRead.ReadLastRecord < s.WindowStart + s.RecordsPerWindow) {
        FinishRead();
        return;
    }
    // A read that has no next window (a window without records) ends here too.
    if (!form.ContinueDataLogRead(log, s.WindowCounter) && s.Reading)
        FinishRead();
}

void TFrameQKD_DataLogPage::FinishRead()
{
    // The check keeps a log number outside the array from being used as an index when no read has
    // set one.
    if (const int log = Form().DataLogRead.CurrentLog; log >= 0 && log < QuorvaKDataLogCount)
        Form().DataLogReadState[static_cast<std::size_t>(log)].Reading = false;
    ButtonStopReading->setEnabled(false);
    SetSelectorsEnabled(true);
    ProgressRead->hide();
    LabelRemainingTime->hide();
}

// Frees the controls before the message appears, so the page is already idle while the user reads
// it.
void TFrameQKD_DataLogPage::ReadGivenUp()
{
    FinishRead();
    Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromLatin1(DataLogReadFailedText));
}

// Needs ReadRecordCount to be set and the start text to be checked beforehand, since toLongLong
// turns a text that is no number into 0. The window position starts at the first record of the
// range.
void TFrameQKD_DataLogPage::SelectReadRange(int index)
{
    TQuorvaKDataLogRead& read = Form().DataLogRead;
    const auto [first, last]
        = DataLogReadRange(index, read.ReadRecordCount, EditStartRecord->text().trimmed().toLongLong());
    read.ReadFirstRecord = static_cast<int>(first);
    read.ReadLastRecord = static_cast<int>(last);
    read.ReadWindowStart = static_cast<int>(first);
}

void TFrameQKD_DataLogPage::ButtonReadAllClick()
{
    TFormQuorvaKForm& form = Form();
    const int n = SelectedLog();
    // The decision rests on the label's text, so this wording and "Setting Error" below must match
    // what QuorvaKDataLogStatusText returns.
    if (LogLabel("LabelWindowStatus", n)->text() == QLatin1String("Memory is being erased")) {
        Tell(QString::fromLatin1(DataLogErasingText));
        return;
    }
    if (LogLabel("LabelWindowStatus", n)->text() == QLatin1String("Setting Error")) {
        Tell(LogText(DataLogRecordSizeWrongText, n + 1));
        return;
    }
    if (Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(DataLogReadQuestion), PromptButtons::YesNo)
        != PromptAnswer::Yes)
        return;
    // A start time becomes the start record it stands for.
    if (ComboDataCount->currentIndex() >= 3)
        ComboDataCount->setCurrentIndex(ComboDataCount->currentIndex() - 2);

    TQuorvaKDataLogReadState& s = form.DataLogReadState[static_cast<std::size_t>(n)];
    TQuorvaKDataLogRead& read = form.DataLogRead;
    const std::int64_t used = s.UsedRecords;
    // An empty log ends through the stop path without a question. Past this point at least one
    // record exists, which the clamp below relies on for its upper bound.
    if (used <= 0) {
        ButtonStopReadingClick(false);
        return;
    }
    // Refused before anything is queued: no size to divide by, or a start outside the log.
    const int recordSize = LogLabel("LabelRecordSize", n)->text().trimmed().toInt();
    if (recordSize <= 0) {
        Tell(LogText(DataLogNoRecordSizeText, n + 1));
        return;
    }
    if (ComboDataCount->currentIndex() > 0) {
        bool ok = false;
        const qint64 start = EditStartRecord->text().trimmed().toLongLong(&ok);
        if (!ok || start < 1 || start > used) {
            Tell(QString::fromLatin1(DataLogStartRecordText).replace(QLatin1String("%d"), QString::number(used)));
            return;
        }
    }

    LabelDescription->setText(LogName());
    ProgressRead->setValue(0);
    LabelRemainingTime->clear();
    ButtonStopReading->setEnabled(true);
    SetSelectorsEnabled(false);
    read.SettingsRead = false;
    // Cleared for all logs, so that a late reply to an earlier read is not taken for a window of
    // this one.
    for (TQuorvaKDataLogReadState& each : form.DataLogReadState) {
        each.LastRequestedStart = -1;
        each.ContinuePending = false;
    }
    read.CurrentLog = n;
    read.ReadRecordCount = used;
    s.Reading = true;
    s.StopRequested = false;
    s.WindowCounter = 0;
    s.RecordSize = recordSize;
    // An estimate until the first reply: 240 / 44 gives 5 records, a size of 300 gives 0 and is
    // raised to 1, and a log with 3 records limits it to 3.
    s.RecordsPerWindow = static_cast<int>(std::clamp<std::int64_t>(240 / recordSize, 1, used));
    read.ReadRecordsPerWindow = s.RecordsPerWindow;
    // Must follow the record count set above and come before the grid is sized, which uses the
    // first and last record found here.
    SelectReadRange(ComboDataCount->currentIndex());

    // The grid holds the rows of the chosen range.
    const QList<std::uint16_t>& listed = form.DataLogListedRegisters[static_cast<std::size_t>(n)];
    const TDataLogRecordLayout columns = QuorvaKDataLogLayout(listed, Log4, recordSize);
    Model->Reset(columns, read.ReadLastRecord - read.ReadFirstRecord + 1, form.DataLogFormat());
    SizeDataLogColumns(StringGridDataLog, static_cast<int>(columns.Titles.size()));

    ProgressRead->show();
    LabelRemainingTime->show();
    // Comes last, when range, state and grid are ready for the reply. The later windows are
    // requested from ShowInfo.
    form.RequestDataLogRecords(n, 0);
}

void TFrameQKD_DataLogPage::ButtonStopReadingClick(bool asked)
{
    if (asked
        && Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
               QString::fromLatin1(DataLogStopQuestion), PromptButtons::YesNo)
            != PromptAnswer::Yes)
        return;
    // Marks every log, not just the selected one, so no read is left free to go on.
    for (TQuorvaKDataLogReadState& s : Form().DataLogReadState)
        s.StopRequested = true;
    FinishRead();
}

void TFrameQKD_DataLogPage::ComboDataCountChange()
{
    const int log = SelectedLog();
    // The interval is kept as text; one that is empty or no number becomes 0.
    const int interval = Form().DataLogSettings[static_cast<std::size_t>(log)].Interval.trimmed().toInt();
    DataLogCountModeChanged(StartBar, this, ComboDataCount->currentIndex(),
        ParseDateTimeText(LogLabel("LabelFirstRecord", log)->text()), interval);
}

void TFrameQKD_DataLogPage::ButtonSaveClick()
{
    QString fileName;
    const ListExport::ExportKind kind = ListExport::ChooseExportFile(LabelDescription->text(), fileName);
    // Choosing no file gives None and nothing is written. The rows come from the model's records,
    // not from what the list has in view.
    if (kind != ListExport::ExportKind::None)
        ListExport::ExportGrid(kind, Model->Records().ExportRows(), fileName);
}
