/*
 * Shows the SOE, alarm and system event logs as three list pages, each with a bottom panel for the
 * newest record number and the buttons. Replies go from ShowRegisterReply through a table of start
 * addresses and lengths to a handler. SOE and alarm records carry their own index and go straight
 * to a fixed row. Event records are placed by counting: a newest-record reply makes
 * ButtonReadEventClick queue a select write and a read for each record, and ShowRecord relies on
 * the answers coming in that order. The clear buttons ask first, then queue a write on the form.
 */
#include "frmOmb850_Logs.h"

#include "frmOmbrel850Form.h"
#include "glbMain.h"
#include "glbOmbrel850Format.h"
#include "glbOmbrel850Names.h"
#include "glbOmbrel850Writes.h"

#include "WrapRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace {

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Lime(0, 255, 0);

// The clear register's bits of the three logs.

// The SOE and alarm lists always hold their 20 rows.
constexpr int LogRows = 20;
// The meter keeps 100 system events.
constexpr int EventRecords = 100;

// Counts from 1, so the captions equal the record indexes the meter uses; a count of 0 gives an
// empty list.
QStringList Numbered(int count)
{
    QStringList captions;
    for (int k = 1; k <= count; ++k)
        captions += QString::number(k);
    return captions;
}

// Six registers: year - 2000, month, day, hour, minute, second.
// The bottom panel: the pointer caption and its blue value label on the left, the buttons at the
// right; it wraps where the page is narrower than it.
QFrame* AddBottomPanel(QWidget* page, const QString& name, const QString& caption, const QString& valueName,
    QLabel*& value, TWrapRow*& row)
{
    auto* panel = new QFrame(page);
    panel->setObjectName(name);
    row = new TWrapRow(panel);
    row->setContentsMargins(8, 4, 8, 4);
    auto* captionLabel = new QLabel(caption, panel);
    value = new QLabel(panel);
    value->setObjectName(valueName);
    value->setMinimumWidth(40);
    // Blue by its palette, as every value: a style sheet of its own kept it from the text size.
    QPalette blue = value->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    value->setPalette(blue);
    row->AddPair(captionLabel, value);
    // What the caller adds to the row after this stretch stands at the right, so the caption and
    // value must be added before it.
    row->addStretch();
    // The cast relies on the page having a QVBoxLayout by now, so the list has to be set up before
    // the panel.
    static_cast<QVBoxLayout*>(page->layout())->addWidget(panel);
    return panel;
}

// Leaves the click unconnected; each page connects its own buttons.
QPushButton* AddButton(QFrame* panel, TWrapRow* row, const char* name, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), panel);
    button->setObjectName(QLatin1String(name));
    row->addWidget(button);
    return button;
}

// The record index of an SOE or alarm reply as a list row; -1 for an index without a row.
int RecordRow(std::uint16_t index)
{
    // Index 1 is row 0 and index 20 is row 19, while 0 and 21 give -1 and the record is dropped.
    return index >= 1 && index <= LogRows ? index - 1 : -1;
}

} // namespace

// ---- SOE ----

TFrameOmb850_SOE::TFrameOmb850_SOE(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_SOE"));
    // ShowRecord and CellColour address these columns by number, so an inserted column shifts
    // both. The list also has to exist before AddSaveButton is given it.
    ListViewSOE = AddListView(QStringLiteral("ListViewSOE"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 40 }, { "DI 1", 48 }, { "DI 2", 48 }, { "DI 3", 48 },
            { "DI 4", 48 }, { "DI 5", 48 }, { "DI 6", 48 }, { "DI 7", 48 }, { "DI 8", 48 } },
        Numbered(LogRows));
    TWrapRow* row = nullptr;
    QFrame* panel = AddBottomPanel(this, QStringLiteral("PanelPointer"), QStringLiteral("Newest SOE Record No."),
        QStringLiteral("LabelSOENewestPointer"), LabelSOENewestPointer, row);
    ButtonClearSOE = AddButton(panel, row, "ButtonClearSOE", "Clear SOE");
    MarkCommandControl(ButtonClearSOE);
    ButtonSave = AddSaveButton(panel, ListViewSOE);
    row->addWidget(ButtonSave);
    connect(ButtonClearSOE, &QPushButton::clicked, this, &TFrameOmb850_SOE::ButtonClearSOEClick);
    AddWidthReference();
}

void TFrameOmb850_SOE::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // ShowRecord reads up to w[10], so the length of 11 must not be made smaller.
    static const TReplyCase<TFrameOmb850_SOE> cases[] = { { 0x3900, 11, 0, &TFrameOmb850_SOE::ShowRecord } };
    Dispatch<TFrameOmb850_SOE>(*this, cases, start, words);
}

void TFrameOmb850_SOE::ShowRecord(std::uint16_t, const QList<std::uint16_t>& w)
{
    // The index echoes the selector written just before; one without a row is no record of ours.
    const int row = RecordRow(w[10]);
    if (row < 0)
        return;
    // The item exists because the list was built with 20 rows and the row is 0 to 19 here.
    QTreeWidgetItem* item = ListViewSOE->topLevelItem(row);
    // The stamp takes words 0 to 5, the milliseconds 6 and 7, the inputs 8, the newest record
    // number 9 and the record's index 10.
    SetCell(item, 1, Ombrel850::FormatRecordStamp(w, 0));
    SetCell(item, 2, Ombrel850::FormatSoeMilliseconds(w[6], w[7]));
    // All eight inputs come from the one word w[8]. DI 1 goes to column 3 and DI 8 to column 10.
    for (int k = 0; k < 8; ++k)
        SetCell(item, 3 + k, Ombrel850::FormatSoeInput(w[8], k));
    LabelSOENewestPointer->setText(QString::number(w[9]));
}

void TFrameOmb850_SOE::UpdatePageEnabling(bool running)
{
    // Only clearing is tied to the connection here; the save button is left as it is.
    ButtonClearSOE->setEnabled(running);
}

// The input columns are coloured by their text, so ON and OFF must be spelt as FormatSoeInput
// gives them, in capitals. Other texts stay blue, like the number, stamp and milliseconds.
QColor TFrameOmb850_SOE::CellColour(const QTreeWidget*, int column, const QString& text) const
{
    if (column < 3)
        return Blue;
    if (text.contains(QLatin1String("ON")))
        return Red;
    return text.contains(QLatin1String("OFF")) ? Lime : Blue;
}

void TFrameOmb850_SOE::ButtonClearSOEClick()
{
    if (Confirmed(QStringLiteral("Are you sure you want to clear SOE log?")))
        Form().QueueRequests({ Ombrel850ClearWrite(TOmbrel850Clear::Soe) });
}

// ---- Alarm ----

TFrameOmb850_Alarm::TFrameOmb850_Alarm(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_Alarm"));
    ListViewAlarm = AddListView(QStringLiteral("ListViewAlarm"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 40 }, { "Alarm Channel", 138 }, { "Value", 90 },
            { "Status", 64 }, { "Limit ID", 52 } },
        Numbered(LogRows));
    TWrapRow* row = nullptr;
    QFrame* panel = AddBottomPanel(this, QStringLiteral("Panel19"), QStringLiteral("Newest Alarm Record No."),
        QStringLiteral("LabelAlarmPointer"), LabelAlarmPointer, row);
    ButtonClearAlarm = AddButton(panel, row, "ButtonClearAlarm", "Clear Alarm");
    MarkCommandControl(ButtonClearAlarm);
    ButtonSave = AddSaveButton(panel, ListViewAlarm);
    row->addWidget(ButtonSave);
    connect(ButtonClearAlarm, &QPushButton::clicked, this, &TFrameOmb850_Alarm::ButtonClearAlarmClick);
    AddWidthReference();
}

void TFrameOmb850_Alarm::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameOmb850_Alarm> cases[] = { { 0x3700, 12, 0, &TFrameOmb850_Alarm::ShowRecord } };
    Dispatch<TFrameOmb850_Alarm>(*this, cases, start, words);
}

// The order differs from the SOE record: word 0 has the state and the limit number, 1 the
// parameter, 2 the value, 3 to 8 the stamp, 9 the milliseconds, 10 the newest record number and 11
// the index.
void TFrameOmb850_Alarm::ShowRecord(std::uint16_t, const QList<std::uint16_t>& w)
{
    const int row = RecordRow(w[11]);
    if (row < 0)
        return;
    QTreeWidgetItem* item = ListViewAlarm->topLevelItem(row);
    SetCell(item, 1, Ombrel850::FormatRecordStamp(w, 3));
    SetCell(item, 2, QString::number(w[9]));
    SetCell(item, 3, Ombrel850::MonitorParameterName(Form().ModelIndex, w[1], true));
    // The value is signed, so the cast is needed: the word 0xFFFF is -1, not 65535.
    SetCell(item, 4, Ombrel850::FormatAlarmRecordValue(w[1], static_cast<std::int16_t>(w[2])));
    SetCell(item, 5, Ombrel850::FormatAlarmRecordState(w[0]));
    SetCell(item, 6, Ombrel850::FormatAlarmRecordNumber(w[0]));
    LabelAlarmPointer->setText(QString::number(w[10]));
}

void TFrameOmb850_Alarm::UpdatePageEnabling(bool running)
{
    ButtonClearAlarm->setEnabled(running);
}

// Only the Status column is coloured by its text; a status with neither word stays blue like the
// other columns.
QColor TFrameOmb850_Alarm::CellColour(const QTreeWidget*, int column, const QString& text) const
{
    if (column != 5)
        return Blue;
    if (text.contains(QLatin1String("Alarm")))
        return Red;
    return text.contains(QLatin1String("Reset")) ? Lime : Blue;
}

void TFrameOmb850_Alarm::ButtonClearAlarmClick()
{
    if (Confirmed(QStringLiteral("Are you sure you want to clear alarm log?")))
        Form().QueueRequests({ Ombrel850ClearWrite(TOmbrel850Clear::Alarm) });
}

// ---- System events ----

TFrameOmb850_Event::TFrameOmb850_Event(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_Event"));
    // Unlike the other two lists this one starts without rows, and ShowRecord adds them as records
    // arrive.
    ListViewEvent = AddListView(
        QStringLiteral("ListViewEvent"), { { "No.", 36 }, { "Time Stamp", 126 }, { "System Event ", 260 } }, {});
    TWrapRow* row = nullptr;
    QFrame* panel = AddBottomPanel(this, QStringLiteral("PanelPointer"), QStringLiteral("Newest Record No."),
        QStringLiteral("LabelAlarmPointer"), LabelAlarmPointer, row);
    ButtonClearEvent = AddButton(panel, row, "ButtonClearEvent", "Clear Event");
    MarkCommandControl(ButtonClearEvent);
    ButtonSave = AddSaveButton(panel, ListViewEvent);
    row->addWidget(ButtonSave);
    RadioNewest20 = new QRadioButton(QStringLiteral("Newest 20 Records"), panel);
    RadioNewest20->setObjectName(QStringLiteral("RadioNewest20"));
    // Both radio buttons have the panel as parent, so Qt lets only one be checked. This one is the
    // choice at the start.
    RadioNewest20->setChecked(true);
    RadioAllRecords = new QRadioButton(QStringLiteral("All Records"), panel);
    RadioAllRecords->setObjectName(QStringLiteral("RadioAllRecords"));
    row->addWidget(RadioNewest20);
    row->addWidget(RadioAllRecords);
    ButtonReadEvent = AddButton(panel, row, "ButtonReadEvent", "Retrieve Event");
    StopReading = AddButton(panel, row, "StopReading", "Stop");
    StopReading->setEnabled(false);
    connect(ButtonClearEvent, &QPushButton::clicked, this, &TFrameOmb850_Event::ButtonClearEventClick);
    // True marks a click by the user; ShowPointer calls the same method with false.
    connect(ButtonReadEvent, &QPushButton::clicked, this, [this] { ButtonReadEventClick(true); });
    connect(StopReading, &QPushButton::clicked, this, &TFrameOmb850_Event::StopReadingClick);
    AddWidthReference();
}

// Codes count from 1, so 8 gives "Set Initial Energy". Code 0 and codes above 12 give an empty
// text, and the record still gets its row.
QString TFrameOmb850_Event::EventText(int code)
{
    static const char* const Texts[] = { "Restart", "DI Synchronization Demand", "Command Synchronization Demand",
        "Reset Energy", "Reset Device Run-Time", "Reset Battery Run-Time", "Modify System Parameters",
        "Set Initial Energy", "Modify TOU Settings", "Set Clock", "Reverse Power", "Reset DI Pulse Counter" };
    if (code < 1 || code > static_cast<int>(std::size(Texts)))
        return {};
    return QString::fromLatin1(Texts[code - 1]);
}

bool TFrameOmb850_Event::IsEventRecordRequest(const QString& request)
{
    return IsOmbrel850EventRequest(request);
}

void TFrameOmb850_Event::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // 0x3807 is word 7 of the record at 0x3800, so the newest record number arrives by both
    // replies, as w[0] in the first and w[7] in the second.
    static const TReplyCase<TFrameOmb850_Event> cases[] = {
        { 0x3807, 1, 0, &TFrameOmb850_Event::ShowPointer },
        { 0x3800, 9, 0, &TFrameOmb850_Event::ShowRecord },
    };
    Dispatch<TFrameOmb850_Event>(*this, cases, start, words);
}

// The number is stored before the call, because the range of records to read is worked out from
// it.
void TFrameOmb850_Event::ShowPointer(std::uint16_t, const QList<std::uint16_t>& w)
{
    LabelAlarmPointer->setText(QString::number(w[0]));
    NewestRecordNumber = w[0];
    ButtonReadEventClick(false);
}

// Works in two steps. A click only prepares an "All Records" read, and the next newest-record
// reply, with byUser false, queues the requests. With "Newest 20 Records" a click does nothing,
// since each such reply refreshes the list by itself.
void TFrameOmb850_Event::ButtonReadEventClick(bool byUser)
{
    int count = 0;
    if (RadioNewest20->isChecked()) {
        if (byUser)
            return;
        // A newest number of 57 gives 37 and reads records 38 to 57. A number of 5 gives -15, so
        // the read starts at record 1 and takes only 5.
        FirstRecordIndex = NewestRecordNumber - 20;
        count = 20;
        if (FirstRecordIndex < 0) {
            FirstRecordIndex = 0;
            count = NewestRecordNumber;
        }
        // Rows are normally overwritten in place; the list is cleared only when it has more rows
        // than this read fills, as after a read of all records.
        if (count < ListViewEvent->topLevelItemCount())
            ListViewEvent->clear();
    } else {
        if (byUser) {
            // The read starts at the next newest-record reply.
            EnableReadControls(false);
            StopReading->setEnabled(true);
            return;
        }
        // The enabled Stop button doubles as the sign that a read was asked for. Without it a
        // newest-record reply would start one unasked.
        if (!StopReading->isEnabled())
            return;
        FirstRecordIndex = 0;
        count = EventRecords;
        ListViewEvent->clear();
    }
    // ShowRecord numbers the replies from here, so this must be the first record queued below.
    NextRowNumber = FirstRecordIndex + 1;
    QStringList requests;
    for (int i = FirstRecordIndex + 1; i <= FirstRecordIndex + count; ++i) {
        // The read request is the same for every record, so the select write has to stand directly
        // before it.
        requests += Ombrel850EventSelectWrite(static_cast<std::uint16_t>(i));
        requests += Ombrel850EventRecordRead();
    }
    Form().QueueRequests(requests);
}

// The record's number is taken from NextRowNumber, not from the reply, so each reply must advance
// it by exactly one.
void TFrameOmb850_Event::ShowRecord(std::uint16_t, const QList<std::uint16_t>& w)
{
    if (NextRowNumber > EventRecords)
        return;
    const QString stamp = Ombrel850::FormatRecordStamp(w, 0);
    const QString text = EventText(w[6]);
    // With FirstRecordIndex at 37, record 38 goes to row 0 and record 57 to row 19.
    const int position = NextRowNumber - FirstRecordIndex - 1;
    if (position < 0)
        return;
    QTreeWidgetItem* item = ListViewEvent->topLevelItem(position);
    const bool added = !item;
    // A new item is appended at the end, which is the wanted position as long as the rows are
    // filled in order.
    if (added)
        item = new QTreeWidgetItem(ListViewEvent);
    SetCell(item, 0, QString::number(NextRowNumber), added);
    SetCell(item, 1, stamp, added);
    SetCell(item, 2, text, added);
    ++NextRowNumber;
    LabelAlarmPointer->setText(QString::number(w[7]));
    NewestRecordNumber = w[7];
    // Record 100 is the last one an "All Records" read queues, so its arrival gives the controls
    // back.
    if (NextRowNumber > EventRecords) {
        EnableReadControls(true);
        StopReading->setEnabled(false);
    }
}

// Disabling Stop also keeps the next newest-record reply from starting the read again. Rows
// already read stay in the list.
void TFrameOmb850_Event::StopReadingClick()
{
    EnableReadControls(true);
    StopReading->setEnabled(false);
    // Only this page's record reads go: writes confirmed on other pages stay queued.
    Form().CommandQueue.removeIf(&TFrameOmb850_Event::IsEventRecordRequest);
}

// Retrieve needs a running connection as well; the choice between the two ranges does not.
void TFrameOmb850_Event::EnableReadControls(bool enabled)
{
    ButtonReadEvent->setEnabled(enabled && Form().ConnectionRunning());
    RadioNewest20->setEnabled(enabled);
    RadioAllRecords->setEnabled(enabled);
}

void TFrameOmb850_Event::ShowWriteReply(std::uint16_t start)
{
    // The meter took the clear command: its event log is empty now.
    if (start == 0x0837)
        ListViewEvent->clear();
}

void TFrameOmb850_Event::UpdatePageEnabling(bool running)
{
    // Polling that starts or stops ends an "All Records" read.
    EnableReadControls(true);
    ButtonClearEvent->setEnabled(running);
    // Stands after EnableReadControls so that the state passed in has the last word over the one
    // the form reports.
    ButtonReadEvent->setEnabled(running);
    StopReading->setEnabled(false);
}

// The event text takes the normal text colour of the list's palette, or the page's own when no
// list is given.
QColor TFrameOmb850_Event::CellColour(const QTreeWidget* list, int column, const QString&) const
{
    if (column < 2)
        return Blue;
    return list ? list->palette().color(QPalette::Text) : palette().color(QPalette::Text);
}

// The list is not emptied here but in ShowWriteReply, after the meter has answered the write.
void TFrameOmb850_Event::ButtonClearEventClick()
{
    if (Confirmed(QStringLiteral("Are you sure you want to clear event log?")))
        Form().QueueRequests({ Ombrel850ClearWrite(TOmbrel850Clear::Event) });
}
