/*
 * Shows the meter's event records and reads them in windows of ten, each window being asked for
 * only when the reply before it has arrived. A reply goes through ShowRegisterReply to ShowEvents,
 * which fills the list and then queues the next window or ends the read. In mode 0 a reply leads
 * to a new request for the newest ten; in the other modes ButtonReadClick sets up the count and
 * the start that ShowEvents works through. That progress is kept in the form, and FinishEventRead
 * resets it on every way out of a running read.
 */
#include "frmQKF_EventLog.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

using namespace cstQuorvaK;

namespace {

// A full reply is 3 leading words and 10 records of 8 words, 83 in all. That 83, and the 9 used to
// find the newest ten, are written out below and have to change along with these.
constexpr int WindowRecords = 10;
constexpr int EventWords = 8;

void SetEditable(QLineEdit* edit, bool editable)
{
    // Read-only is separate from enabled: the mode decides the first, a running read the second.
    // The grey base colour makes the first visible.
    edit->setReadOnly(!editable);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, editable ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    edit->setPalette(palette);
}

} // namespace

TFrameQKF_EventLog::TFrameQKF_EventLog(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    // The top panel holds its controls in pairs (a caption and its value, two buttons that go
    // together), so that a narrow window stacks them in rows rather than leaving "Clear Log" beyond
    // its right edge.
    QFrame* top = AddPanel(QStringLiteral("Panel1"));
    top->setFrameShape(QFrame::NoFrame);
    // The cast is unchecked, so AddPanel has to supply a grid layout.
    auto* grid = static_cast<QGridLayout*>(top->layout());
    grid->addWidget(new QLabel(QStringLiteral("Newest Event Record No."), top), 0, 0);
    LabelEventPointer = new QLabel(top);
    LabelEventPointer->setObjectName(QStringLiteral("LabelEventPointer"));
    LabelEventPointer->setMinimumWidth(50);
    MarkAsValue(LabelEventPointer);
    grid->addWidget(LabelEventPointer, 0, 1);
    ComboDataCount = new QComboBox(top);
    ComboDataCount->setObjectName(QStringLiteral("ComboDataCount"));
    // The index of the entry is used directly as EventReadMode: 0, 1 and 2 in this order.
    ComboDataCount->addItems({ QStringLiteral("Read newest 10 records"), QStringLiteral("Read newest 50 records"),
        QStringLiteral("Read 1000 records") });
    ComboDataCount->setCurrentIndex(0);
    grid->addWidget(ComboDataCount, 0, 2);
    auto* startCaption = new QLabel(QStringLiteral("Start Record No."), top);
    startCaption->setObjectName(QStringLiteral("Label31"));
    grid->addWidget(startCaption, 0, 4);
    EditStartRecord = new QLineEdit(QStringLiteral("1"), top);
    EditStartRecord->setObjectName(QStringLiteral("EditStartRecord"));
    EditStartRecord->setToolTip(QStringLiteral("Range: 1~50000"));
    EditStartRecord->setMaximumWidth(70);
    SetEditable(EditStartRecord, false);
    grid->addWidget(EditStartRecord, 0, 5);
    const auto button = [top, grid](const char* name, const char* caption, int column) {
        auto* b = new QPushButton(QString::fromLatin1(caption), top);
        b->setObjectName(QString::fromLatin1(name));
        grid->addWidget(b, 0, column);
        return b;
    };
    ButtonRead = button("ButtonRead", "Read", 6);
    // Stays off until UpdatePageEnabling reports that the form is running.
    ButtonRead->setEnabled(false);
    ButtonStop = button("ButtonStop", "Stop", 7);
    ButtonStop->setEnabled(false);
    ProgressBar1 = new QProgressBar(top);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    grid->addWidget(ProgressBar1, 0, 10);
    // What is left of the row's width stays at its right.
    grid->setColumnStretch(12, 1);
    MarkValuePairs(top);

    // The columns stand in the order in which ShowEvents lists the texts of a record.
    ListViewEvent = AddListView(QStringLiteral("ListViewEvent"),
        { { "No.", 48 }, { "Time Stamp", 126 }, { "ms", 48 }, { "Reason", 90 }, { "Rating (V)", 80 },
            { "Threshold (%)", 80 }, { "Half-cycle", 66 } },
        {});
    ButtonSave = AddSaveButton(top, ListViewEvent);
    SaveFolder = QStringLiteral(".");
    grid->addWidget(ButtonSave, 0, 8);
    ButtonClearLog = button("ButtonClearLog", "Clear Log", 9);
    AddWidthReference();

    connect(ButtonRead, &QPushButton::clicked, this, &TFrameQKF_EventLog::ButtonReadClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TFrameQKF_EventLog::ButtonStopClick);
    MarkCommandControl(ButtonClearLog);
    connect(ButtonClearLog, &QPushButton::clicked, this, &TFrameQKF_EventLog::ButtonClearLogClick);
    connect(ComboDataCount, &QComboBox::currentIndexChanged, this, &TFrameQKF_EventLog::ComboDataCountChange);
    // The form outlives the page: the hook finds no page once it is gone.
    Form().EventReadGivenUp = [page = QPointer<TFrameQKF_EventLog>(this)] {
        if (page)
            page->WindowGivenUp();
    };
}

void TFrameQKF_EventLog::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQKF_EventLog> cases[] = { { 0x8CFD, 1, 83, &TFrameQKF_EventLog::ShowEvents } };
    Dispatch<TFrameQKF_EventLog>(*this, cases, start, words);
}

// Only queues the request; the records come back later through ShowRegisterReply.
void TFrameQKF_EventLog::RequestWindow(int first, int count)
{
    Form().QueueRequests(QuorvaKEventWindowRequests(first, count));
}

// Takes words[0] as the newest record number, words[1] as the number of the first record sent and
// words[2] as the count, with the records after them. A reply of another length than 83 updates
// the pointer but adds no records.
void TFrameQKF_EventLog::ShowEvents(std::uint16_t, const QList<std::uint16_t>& words)
{
    TFormQuorvaKForm& form = Form();
    // Read without a check, so a reply has to hold at least one word.
    const int newest = words[0];
    LabelEventPointer->setText(QString::number(newest));
    if (form.NewestEventRecord < 0)
        ListViewEvent->clear(); // the log was cleared
    form.NewestEventRecord = newest;
    if (newest > 0 && EventReadMode == 0) {
        // With 120 as the newest record this asks for 111 to 120; with only 4 records it asks for
        // 1 to 4.
        const int first = std::max(newest - 9, 1);
        RequestWindow(first, newest - first + 1);
    }

    if (words.size() == 83) {
        // The records in this reply only, whatever its count claims.
        const int records = std::min<int>(words[2], WindowRecords);
        for (int i = 0; i < records; ++i) {
            // Record 0 starts at word 3 and record 9 at word 75, which ends on word 82, the last
            // of the reply.
            const int w = 3 + EventWords * i;
            const QStringList texts
                = { QString::number(words[1] + i), PackedDateTimeText(words[w], words[w + 1], words[w + 2]),
                      QString::number(words[w + 3]), QuorvaKEventReasonText(words[w + 4], form.FirmwareVersion),
                      QString::number(words[w + 5]), QString::number(words[w + 6]), QString::number(words[w + 7]) };
            QTreeWidgetItem* item = nullptr;
            // Mode 0 reuses the rows by position and adds one only where the list is still
            // shorter. A read leaves `item` null, so each of its records becomes a new row at the
            // end.
            if (EventReadMode == 0)
                item = ListViewEvent->topLevelItem(i);
            else if (form.EventReadCount <= 0)
                continue; // no read running: the record is dropped
            const bool added = !item;
            if (added)
                item = new QTreeWidgetItem(ListViewEvent);
            for (int c = 0; c < texts.size(); ++c)
                SetCell(item, c, texts[c], added);
        }
        // Counts what actually arrived: 20 records of 50 put the bar at 40.
        if (EventReadMode > 0 && form.EventReadCount > 0) {
            form.EventsReceived += records;
            ProgressBar1->setValue(static_cast<int>(std::lround(100.0 * form.EventsReceived / form.EventReadCount)));
            // A window without records has nothing more to give: the read ends too.
            if (form.EventReadStop || form.EventsReceived >= form.EventReadCount || records == 0) {
                form.EventReadStop = true;
            } else {
                // Moves on by the records received, so a short window leaves no gap. A read of 23
                // records from 100 asks for 10 at 100, 10 at 110 and the last 3 at 120.
                form.EventReadStart += records;
                RequestWindow(form.EventReadStart, std::min(form.EventReadCount - form.EventsReceived, WindowRecords));
            }
        }
    }
    // Outside the block for records, so a Stop also takes effect on a reply that brings just the
    // pointer.
    if (form.EventReadStop)
        FinishEventRead();
}

void TFrameQKF_EventLog::FinishEventRead()
{
    TFormQuorvaKForm& form = Form();
    // Left set, the flag would end the next read at its first reply. The count of 0 makes
    // ShowEvents drop records that still arrive in modes 1 and 2.
    form.EventReadStop = false;
    form.EventReadCount = 0;
    ProgressBar1->hide();
    ComboDataCount->setEnabled(true);
    EditStartRecord->setEnabled(true);
    ButtonRead->setEnabled(true);
    ButtonStop->setEnabled(false);
}

void TFrameQKF_EventLog::WindowGivenUp()
{
    // The page is made idle first, so its controls are already back when the message appears.
    FinishEventRead();
    Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromLatin1(EventReadFailedText));
}

void TFrameQKF_EventLog::ButtonReadClick()
{
    TFormQuorvaKForm& form = Form();
    ListViewEvent->clear();
    // Nothing to read without a known newest record (none yet, or a clear not answered yet).
    if (form.NewestEventRecord <= 0 || EventReadMode == 0)
        return;
    // With 120 as the newest record, mode 1 reads 71 to 120. With 30 the start comes out as -19,
    // is raised to 1 below, and the count shrinks to 30.
    if (EventReadMode == 1) {
        form.EventReadCount = 50;
        form.EventReadStart = form.NewestEventRecord - 49;
    } else {
        bool ok = false;
        const int start = EditStartRecord->text().trimmed().toInt(&ok);
        form.EventReadCount = 1000;
        // Text that is no number gives 0, which the lower limit below turns into record 1.
        form.EventReadStart = ok ? start : 0;
        // A start beyond the newest record leaves nothing to read: the count goes back to 0 and no
        // window is queued.
        if (form.EventReadStart > form.NewestEventRecord) {
            form.EventReadCount = 0;
            return;
        }
    }
    form.EventReadStart = std::max(form.EventReadStart, 1);
    // At least 1 here, as the start cannot lie past the newest record. Starting at 500 with 1200
    // as the newest leaves 701, so the 1000 asked for become 701.
    const int remaining = form.NewestEventRecord - form.EventReadStart + 1;
    form.EventReadCount = std::min(form.EventReadCount, remaining);
    RequestWindow(form.EventReadStart, std::min(remaining, WindowRecords));
    form.EventsReceived = 0;
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // Locked during the read, so the mode cannot change between two windows.
    ComboDataCount->setEnabled(false);
    EditStartRecord->setEnabled(false);
    ButtonRead->setEnabled(false);
    ButtonStop->setEnabled(true);
}

void TFrameQKF_EventLog::ButtonStopClick()
{
    // Takes nothing off the queue: the next reply still adds its records, and then ShowEvents ends
    // the read.
    Form().EventReadStop = true;
}

void TFrameQKF_EventLog::ComboDataCountChange()
{
    EventReadMode = ComboDataCount->currentIndex();
    // Mode 0 overwrites rows by position, so rows left from a longer read would otherwise remain
    // under the newest ten. Read being enabled means that no read is using the list.
    if (EventReadMode == 0 && ButtonRead->isEnabled())
        ListViewEvent->clear();
    SetEditable(EditStartRecord, EventReadMode == 2);
}

void TFrameQKF_EventLog::ButtonClearLogClick()
{
    // The list is not emptied here; ShowEvents does that when it finds NewestEventRecord below 0.
    if (Confirmed(QString::fromLatin1(ClearEventLogQuestion)))
        Form().QueueRequests({ QuorvaKClearEventLogWrite() });
}

void TFrameQKF_EventLog::UpdatePageEnabling(bool running)
{
    ButtonRead->setEnabled(running);
    ButtonClearLog->setEnabled(running);
    // Off in both cases; ButtonReadClick turns it on when a read starts.
    ButtonStop->setEnabled(false);
}
