/*
 * Edits a meter's data log settings: the logged channels, the times of logging and whether it is
 * enabled. The values live in the form's fields; LoadSettings copies them into the controls and
 * StoreSettings copies them back, with dates and times kept as day numbers and day fractions.
 * Changes to the destination list stay on the page, and RefreshSpaceAllocation must follow each of
 * them to keep the space figures and delete buttons right. ButtonUpdateClick, once confirmed,
 * hands both the storing and the building of the writes to one staged update.
 */
#include "frmFR64_DataLogSettings.h"

#include "Prompts.h"
#include "SettingsPageHold.h"
#include "cstFerix600.h"
#include "frmDeviceSettingsPage.h"
#include "frmFerix600Form.h"
#include "glbFerix600DataLog.h"
#include "glbFerix600Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimeEdit>

#include <cmath>

using namespace cstFerix600;

namespace {

constexpr double Year2000 = 36526; // 2000-01-01 in days since 1899-12-30
const QDate DayZero(1899, 12, 30);

// Rounds down to the whole day, so a time part does not matter: 36526.75 still gives 2000-01-01.
QDate DateOf(double value)
{
    return DayZero.addDays(static_cast<qint64>(std::floor(value)));
}

// The reverse of DateOf for whole days. DayZero itself gives 0, the value that LoadSettings and
// StoreSettings treat as no date.
double DateValueOf(const QDate& date)
{
    return static_cast<double>(DayZero.daysTo(date));
}

// Takes the day fraction to the nearest second: 0.75 gives 64800 seconds, or 18:00. A fraction
// just below 1, such as 0.999999, rounds to 86400, and the remainder turns that into 00:00 instead
// of a time past the end of the day.
QTime TimeOf(double value)
{
    const double fraction = value - std::floor(value);
    return QTime(0, 0).addSecs(static_cast<int>(std::lround(fraction * 86400.0)) % 86400);
}

// The reverse of TimeOf: 06:00 is 21600 seconds and gives 0.25. The rounding in TimeOf makes up
// for fractions that a double cannot hold exactly.
double TimeValueOf(const QTime& time)
{
    return QTime(0, 0).secsTo(time) / 86400.0;
}

} // namespace

TFrameFR64_DataLogSettings::TFrameFR64_DataLogSettings(const TFerix600PageOwner& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR64_DataLogSettings"));
    QFrame* channels = AddPanel(QStringLiteral("PanelChannels"));
    auto* lists = static_cast<QGridLayout*>(channels->layout());
    ListBoxLoggingSoure = new QListWidget(channels);
    ListBoxLoggingSoure->setObjectName(QStringLiteral("ListBoxLoggingSoure"));
    ListBoxLoggingSoure->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Row k stands for channel k, and ButtonAddClick turns the row back into a register by that
    // index, so this list must keep its order and not be sorted. The first six characters of an
    // entry are left out here, while the destination list shows the entry in full.
    for (int k = 0; k < LogChannelCount(); ++k)
        ListBoxLoggingSoure->addItem(LogChannelEntry(LogChannelRegister(k)).mid(6));
    ButtonAdd = new QPushButton(QStringLiteral("Add >>"), channels);
    ButtonAdd->setObjectName(QStringLiteral("ButtonAdd"));
    ListBoxLoggingDest = new QListWidget(channels);
    ListBoxLoggingDest->setObjectName(QStringLiteral("ListBoxLoggingDest"));
    ListBoxLoggingDest->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ButtonDelete = new QPushButton(QStringLiteral("Delete"), channels);
    ButtonDelete->setObjectName(QStringLiteral("ButtonDelete"));
    ButtonDeleteAll = new QPushButton(QStringLiteral("Delete All"), channels);
    ButtonDeleteAll->setObjectName(QStringLiteral("ButtonDeleteAll"));
    lists->addWidget(ListBoxLoggingSoure, 0, 0, 3, 1);
    lists->addWidget(ButtonAdd, 0, 1, Qt::AlignTop);
    lists->addWidget(ListBoxLoggingDest, 0, 2, 3, 1);
    lists->addWidget(ButtonDelete, 0, 3, Qt::AlignTop);
    lists->addWidget(ButtonDeleteAll, 1, 3, Qt::AlignTop);
    // The lists span three rows and the last one takes the spare height, so the buttons stay
    // together at the top.
    lists->setRowStretch(2, 1);
    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameFR64_DataLogSettings::ButtonAddClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &TFrameFR64_DataLogSettings::ButtonDeleteClick);
    connect(ButtonDeleteAll, &QPushButton::clicked, this, &TFrameFR64_DataLogSettings::ButtonDeleteAllClick);

    QFrame* space = AddPanel(QStringLiteral("GroupSpaceAllocation"), QStringLiteral("Space Allocation"));
    LabelMaxRecords = AddValue(space, QStringLiteral("Max Records"), QStringLiteral("LabelMaxRecords"), 1);
    LabelRegistersUsed = AddValue(space, QStringLiteral("Registers Used"), QStringLiteral("LabelRegistersUsed"), 1);
    LabelRegistersRemaining
        = AddValue(space, QStringLiteral("Registers Remaining"), QStringLiteral("LabelRegistersRemaining"), 1);
    // The meter's logged channels, and what they leave of its memory.
    for (QWidget* shown : std::initializer_list<QWidget*> {
             ListBoxLoggingDest, LabelMaxRecords, LabelRegistersUsed, LabelRegistersRemaining })
        shown->setProperty(SettingsPageHold::MeterShownProperty, true);

    QFrame* timePanel = AddPanel(QStringLiteral("GroupTimeSetting"), QStringLiteral("Time Setting"));
    auto* time = static_cast<QGridLayout*>(timePanel->layout());
    ComboLoggingMode = new QComboBox(timePanel);
    ComboLoggingMode->setObjectName(QStringLiteral("ComboLoggingMode"));
    // The order matters: ComboLoggingModeChange tests for index 1 (Interval) and 2 (Scheduling),
    // and the same index is loaded from and stored in the form.
    ComboLoggingMode->addItems(
        { QStringLiteral("Continuous"), QStringLiteral("Interval"), QStringLiteral("Scheduling") });
    ComboLoggingMode->setToolTip(QStringList { QStringLiteral("Continuous: "),
        QStringLiteral("  Start logging immediately, No stop (first-in first-out)"), QStringLiteral("Scheduling: "),
        QStringLiteral("  Start logging at hh:mm, No stop (first-in first-out)"), QStringLiteral("Interval: "),
        QStringLiteral("  Start logging at yyyy-MM-dd hh:mm:ss, "),
        QStringLiteral("  Stop at yyyy-MM-dd hh:mm:ss (or till memory is full)") }
                                     .join(u'\n'));
    EditLoggingInterval = new QLineEdit(QStringLiteral("1"), timePanel);
    EditLoggingInterval->setObjectName(QStringLiteral("EditLoggingInterval"));
    EditLoggingInterval->setToolTip(QStringLiteral("Range: 1~1440"));
    DatePickerStartTime = new QDateEdit(QDate(2000, 1, 1), timePanel);
    DatePickerStartTime->setObjectName(QStringLiteral("DatePickerStartTime"));
    TimePickerStartTime = new QTimeEdit(QTime(0, 0), timePanel);
    TimePickerStartTime->setObjectName(QStringLiteral("TimePickerStartTime"));
    DatePickerEndTime = new QDateEdit(QDate(2000, 1, 1), timePanel);
    DatePickerEndTime->setObjectName(QStringLiteral("DatePickerEndTime"));
    TimePickerEndTime = new QTimeEdit(QTime(0, 0), timePanel);
    TimePickerEndTime->setObjectName(QStringLiteral("TimePickerEndTime"));
    TimePickerScheduling = new QTimeEdit(QTime(0, 0), timePanel);
    TimePickerScheduling->setObjectName(QStringLiteral("TimePickerScheduling"));
    for (QDateEdit* d : { DatePickerStartTime, DatePickerEndTime })
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The time pickers show hours and minutes, although the conversion functions work to the
    // second.
    for (QTimeEdit* t : { TimePickerStartTime, TimePickerEndTime, TimePickerScheduling })
        t->setDisplayFormat(QStringLiteral("HH:mm"));
    // Row 0 holds the panel's title.
    const auto caption = [timePanel, time](const char* text, int row) {
        time->addWidget(new QLabel(QString::fromLatin1(text), timePanel), row, 0);
    };
    caption("Logging Mode", 1);
    time->addWidget(ComboLoggingMode, 1, 1);
    caption("Logging Interval", 2);
    // The up-down stands right beside its edit.
    auto* interval = new QWidget(timePanel);
    interval->setObjectName(QStringLiteral("PanelLoggingInterval"));
    auto* across = new QHBoxLayout(interval);
    across->setContentsMargins(0, 0, 0, 0);
    across->setSpacing(2);
    // The edit moves from the panel to the small container that it shares with its up-down, which
    // is then built around it. The limits 1 and 1440 repeat the range in the tooltip, so change
    // them together.
    EditLoggingInterval->setParent(interval);
    UpDownLoggingInterval
        = new TDeviceUpDown(QStringLiteral("UpDownLoggingInterval"), EditLoggingInterval, 1, 1440, interval);
    across->addWidget(EditLoggingInterval, 1);
    across->addWidget(UpDownLoggingInterval);
    time->addWidget(interval, 2, 1);
    time->addWidget(new QLabel(QStringLiteral("min"), timePanel), 2, 2);
    caption("Start Time", 3);
    time->addWidget(DatePickerStartTime, 3, 1);
    time->addWidget(TimePickerStartTime, 3, 2);
    caption("End Time", 4);
    time->addWidget(DatePickerEndTime, 4, 1);
    time->addWidget(TimePickerEndTime, 4, 2);
    // The second Start Time belongs to Scheduling and has no date; the one in row 3 belongs to
    // Interval.
    caption("Start Time", 5);
    time->addWidget(TimePickerScheduling, 5, 1);
    time->setColumnStretch(4, 1);
    connect(
        ComboLoggingMode, &QComboBox::currentIndexChanged, this, &TFrameFR64_DataLogSettings::ComboLoggingModeChange);

    QFrame* bottom = AddPanel(QStringLiteral("PanelUpdate"));
    CheckDataLogEnabled = new QCheckBox(QStringLiteral("Enabled"), bottom);
    CheckDataLogEnabled->setObjectName(QStringLiteral("CheckDataLogEnabled"));
    static_cast<QGridLayout*>(bottom->layout())->addWidget(CheckDataLogEnabled, 0, 0);
    ButtonUpdate = AddButton(bottom, 0, 1, QStringLiteral("Update Device"), QStringLiteral("ButtonUpdate"));
    static_cast<QGridLayout*>(bottom->layout())->setColumnStretch(2, 1);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameFR64_DataLogSettings::ButtonUpdateClick);
    AddWidthReference();
    FinishPanels();
    // Gives Add something to work on from the start. Row 0 is used without a check, so there has
    // to be at least one channel.
    if (ListBoxLoggingSoure->selectedItems().isEmpty())
        ListBoxLoggingSoure->item(0)->setSelected(true);
    // Fills the page from the form at once, without waiting for a reply. It has to come last
    // because it touches controls from every panel.
    LoadSettings();
}

void TFrameFR64_DataLogSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Other blocks, and replies of another length at this address, leave the page alone. The words
    // are not read here: LoadSettings takes the form's fields, which must already hold the new
    // values. A matching reply replaces what the controls show, edits included.
    if (start == 0x0500 && words.size() == 37)
        LoadSettings();
}

void TFrameFR64_DataLogSettings::LoadSettings()
{
    TFerix600Fields& f = Form();
    // A zero date would show as 1899-12-30, so it becomes 2000-01-01. The change is made in the
    // form's field too, not just on the page.
    if (f.LogStartDate == 0)
        f.LogStartDate = Year2000;
    if (f.LogEndDate == 0)
        f.LogEndDate = Year2000;
    CheckDataLogEnabled->setChecked(f.DataLogEnabled);
    ListBoxLoggingDest->clear();
    ListBoxLoggingDest->addItems(Ferix600CommaItems(f.LoggingDestSet));
    // Must follow the filling of the list, since the figures come from its entry count.
    RefreshSpaceAllocation();
    ShowListIndex(ComboLoggingMode, f.LoggingMode);
    // Called directly because the combo box sends no signal when the loaded mode equals the one
    // already selected, and the pickers would then keep their old state.
    ComboLoggingModeChange();
    EditLoggingInterval->setText(f.LoggingInterval);
    DatePickerStartTime->setDate(DateOf(f.LogStartDate));
    TimePickerStartTime->setTime(TimeOf(f.LogStartTime));
    DatePickerEndTime->setDate(DateOf(f.LogEndDate));
    TimePickerEndTime->setTime(TimeOf(f.LogEndTime));
    TimePickerScheduling->setTime(TimeOf(f.LogSchedulingTime));
}

void TFrameFR64_DataLogSettings::StoreSettings()
{
    TFerix600Fields& f = Form();
    f.DataLogEnabled = CheckDataLogEnabled->isChecked();
    // The entries are joined in the order of the list, which is the order in which LoadSettings
    // puts them back.
    QStringList entries;
    for (int k = 0; k < ListBoxLoggingDest->count(); ++k)
        entries += ListBoxLoggingDest->item(k)->text();
    f.LoggingDestSet = Ferix600CommaText(entries);
    StoreListIndex(ComboLoggingMode->currentIndex(), f.LoggingMode);
    f.LoggingInterval = EditLoggingInterval->text();
    // The pickers are stored whatever the mode is, so dates and times that are disabled at the
    // moment keep their values in the form.
    f.LogStartDate = DateValueOf(DatePickerStartTime->date());
    f.LogStartTime = TimeValueOf(TimePickerStartTime->time());
    f.LogEndDate = DateValueOf(DatePickerEndTime->date());
    f.LogEndTime = TimeValueOf(TimePickerEndTime->time());
    f.LogSchedulingTime = TimeValueOf(TimePickerScheduling->time());
    // The same replacement as in LoadSettings: a picker left at 1899-12-30 gives 0 and is stored
    // as 2000-01-01.
    if (f.LogStartDate == 0)
        f.LogStartDate = Year2000;
    if (f.LogEndDate == 0)
        f.LogEndDate = Year2000;
}

void TFrameFR64_DataLogSettings::ComboLoggingModeChange()
{
    // Index 0 (Continuous) matches neither test, so it disables all five pickers; so does -1, when
    // nothing is selected.
    const int mode = ComboLoggingMode->currentIndex();
    for (QWidget* w : std::initializer_list<QWidget*> {
             DatePickerStartTime, TimePickerStartTime, DatePickerEndTime, TimePickerEndTime })
        w->setEnabled(mode == 1);
    TimePickerScheduling->setEnabled(mode == 2);
}

void TFrameFR64_DataLogSettings::ButtonAddClick()
{
    for (int k = 0; k < ListBoxLoggingSoure->count(); ++k) {
        if (!ListBoxLoggingSoure->item(k)->isSelected())
            continue;
        const QString entry = LogChannelEntry(LogChannelRegister(k));
        // A channel already in the list is skipped, so adding the same selection twice changes
        // nothing. The search uses the full entry, because that is the text the destination list
        // holds.
        if (ListBoxLoggingDest->findItems(entry, Qt::MatchExactly).isEmpty())
            ListBoxLoggingDest->addItem(entry);
    }
    RefreshSpaceAllocation();
}

void TFrameFR64_DataLogSettings::ButtonDeleteClick()
{
    // Deleting a QListWidgetItem also takes it out of its list, so no separate removal is needed.
    // selectedItems returns a list of its own, which stays valid while the items go.
    qDeleteAll(ListBoxLoggingDest->selectedItems());
    RefreshSpaceAllocation();
}

void TFrameFR64_DataLogSettings::ButtonDeleteAllClick()
{
    ListBoxLoggingDest->clear();
    RefreshSpaceAllocation();
}

void TFrameFR64_DataLogSettings::RefreshSpaceAllocation()
{
    const int entries = ListBoxLoggingDest->count();
    ButtonDelete->setEnabled(entries > 0);
    ButtonDeleteAll->setEnabled(entries > 0);
    // An empty list is counted as one channel for the record capacity, while the register figures
    // below use the real count of 0.
    const int n = entries == 0 ? 1 : entries;
    // The whole-number division comes first and drops its remainder before the factor 63. With 3
    // channels, 65536 / 20 is 3276, giving 206388 records; multiplying first would give 206438.
    // With 1 channel the result is 5461 * 63 = 344043.
    LabelMaxRecords->setText(QString::number(65536 / (4 * n + 8) * 63));
    LabelRegistersUsed->setText(QString::number(2 * entries));
    // Each entry takes 2 of 26 registers: 3 entries use 6 and leave 20, and 13 entries leave 0.
    LabelRegistersRemaining->setText(QString::number(26 - 2 * entries));
}

void TFrameFR64_DataLogSettings::ButtonUpdateClick()
{
    // Declining leaves the form's fields as they were and the edits still on the page.
    if (!Confirmed(QString::fromLatin1(SendParametersText)))
        return;
    TFormFerix600Form& form = Form();
    // The two callbacks keep their order of dependence visible: StoreSettings puts the page's
    // values into the fields, and WriteDataLogSettings builds the commands on the form that owns
    // those fields. The cast picks out the fields part of that same form, so both work on one
    // object.
    StagedPageUpdate(static_cast<TFerix600Fields&>(form), form.CommandQueue, [this] { StoreSettings(); },
        [&form] { TFormFerix600Form::RunBuilder([&form] { form.WriteDataLogSettings(); }); });
}
