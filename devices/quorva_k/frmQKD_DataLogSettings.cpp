/*
 * Lets the user edit one data log's settings and send them to the meter, with one class serving
 * all four logs through LogIndex. The logic form holds the lasting state: the settings record, the
 * item list and the space counters. LoadSettings copies the record into the controls, and
 * StoreSettings copies it back when an update is sent. The add, remove and clear buttons change
 * the counters first, then ShowCounters writes them into the edits, whose texts UpdateMaxRecords
 * reads. The constructor has to create all controls before it loads, because LoadSettings writes
 * to nearly all of them.
 */
#include "frmQKD_DataLogSettings.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmDataLogSettingsParts.h"
#include "frmDeviceSettingsPage.h"
#include "frmItemListPicker.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKDataLog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>

using namespace cstQuorvaK;

namespace {

// Bytes a record has for its items. It agrees with MaxRegisters(): 114 registers of 2 bytes, or on
// log 4 38 registers of 6 bytes, both make 228. Change them together.
constexpr int ItemArea = 228;

QLabel* MakeLabel(QWidget* parent, const QString& text, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace

TFrameQKD_DataLogSettingsPage::TFrameQKD_DataLogSettingsPage(const TQuorvaKPageOwner& owner, int log)
    : TFrameQuorvaKSettingsPage(owner)
    , LogIndex(log)
{
    // `log` counts from 0, so 3 is log 4; the heading below adds 1 for the user.
    const bool log4 = log == 3;
    const QString firmware = Form().FirmwareVersion;
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("PanelContent"));
    TFrameDevicePage::CapToDesignWidth(content);
    layout()->addWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);

    auto* heading
        = MakeLabel(content, QStringLiteral("  Data Log %1 Settings ").arg(log + 1), QStringLiteral("LabelTitle"));
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    grid->addWidget(heading, 0, 0, 1, 3);

    // Parameters: the catalogue of a category, the buttons, the chosen items.
    ComboDataType = new QComboBox(content);
    ComboDataType->setObjectName(QStringLiteral("ComboDataType"));
    // The index in this combo is the category number handed to the catalogue, width and register
    // lookups, so the order of the entries matters.
    ComboDataType->addItems(log4 ? QuorvaKDataLog4Categories() : QuorvaKDataLogCategories());
    ComboDataType->setCurrentIndex(0);
    // Over the catalogue and the buttons beside it: the widest type's name at the largest text
    // size would hold the catalogue, and the page, wider than its view.
    grid->addWidget(ComboDataType, 1, 0, 1, 2, Qt::AlignLeft);
    const TItemListPicker picker
        = AddItemListPicker(content, grid, 1, QStringLiteral("ListDataLog"), QStringLiteral("ListDataLogSet"), 220);
    ListDataLog = picker.Catalogue;
    ButtonAdd = picker.ButtonAdd;
    ButtonRemove = picker.ButtonRemove;
    ButtonClearAll = picker.ButtonClearAll;
    ListDataLogSet = picker.Chosen;
    LetDataLogPickerWrap(grid, ListDataLogSet, 1);

    // The groups under the lists, beside one another where the page has room.
    QGridLayout* groups = AddDataLogGroupRows(grid, 3, 3);
    // Registers and sectors: logs 1-3 share one bar, from "3.01" one of 100 sectors.
    const TDataLogSizeGroup sizes
        = AddDataLogSizeGroup(groups, 0, log4 ? QString::number(QuorvaKDataLog4Sectors) : QStringLiteral("10"));
    EditRegisters = sizes.EditRegisters;
    EditSectors = sizes.EditSectors;
    // Log 4 gets no bar and TrackBar stays null, which is why the handler, LoadSettings and
    // StoreSettings test it first.
    if (!log4) {
        const QString name = QStringLiteral("TrackBar%1").arg(log + 1);
        TrackBar = FirmwareFrom(firmware, "3.01")
            ? AddSectorBar(sizes.Sizes, name, 100, 5, { "0", "20", "40", "60", "80", "100" }).TrackBar
            : AddSectorBar(sizes.Sizes, name, 63, 1, { "0", "10", "20", "30", "40", "50", "60", "63" }).TrackBar;
        // Connected before LoadSettings runs below, so a stored position that moves the bar also
        // passes through TrackBarChange.
        connect(TrackBar, &QSlider::valueChanged, this, &TFrameQKD_DataLogSettingsPage::TrackBarChange);
    }
    const TDataLogSpaceGroup space = AddDataLogSpaceGroup(groups, 0);
    EditBytesUsed = space.EditBytesUsed;
    EditBytesRemaining = space.EditBytesRemaining;
    LabelMaxRecords = space.LabelMaxRecords;
    MarkAsValue(LabelMaxRecords);

    QGroupBox* other = AddGroup(groups, QStringLiteral("GroupOther"), QStringLiteral("Other"), 1, 2);
    EditInterval = AddEdit(other, QStringLiteral("Logging Interval"), QStringLiteral("EditInterval"),
        QStringLiteral("min"), log4 ? QStringLiteral("Range: 1~1440") : QStringLiteral("Range: 0~1440"));
    // Log 4 has no interval of 0, so the edit starts at the lowest value of its range until
    // LoadSettings puts the stored text there.
    if (log4)
        EditInterval->setText(QStringLiteral("1"));
    HoldToWidestText(EditInterval, QStringLiteral("1440"));
    AddUpDown(QStringLiteral("UpDownInterval"), EditInterval, log4 ? 1 : 0, 1440);

    // Assigns only the TLoggingModeGroup part of this object, which fills the inherited control
    // pointers. They are null or unset before this line, so anything using the radio buttons, the
    // pickers or ScheduledControls has to come after it.
    static_cast<TLoggingModeGroup&>(*this) = AddLoggingModeGroup(groups, 1, TUpDownEnds::Wrap);
    // The scheduled start came with "3.01".
    if (!log4 && !FirmwareFrom(firmware, "3.01"))
        for (QWidget* w : ScheduledControls)
            w->hide();

    ButtonUpdate = AddSendingButton(QStringLiteral("ButtonUpdate"), QStringLiteral("Update Device"), content);
    groups->addWidget(ButtonUpdate, 2, 2, Qt::AlignRight);

    connect(ComboDataType, &QComboBox::currentIndexChanged, this, &TFrameQKD_DataLogSettingsPage::ComboDataTypeChange);
    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameQKD_DataLogSettingsPage::ButtonAddClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFrameQKD_DataLogSettingsPage::ButtonRemoveClick);
    connect(ButtonClearAll, &QPushButton::clicked, this, &TFrameQKD_DataLogSettingsPage::ButtonClearAllClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQKD_DataLogSettingsPage::ButtonUpdateClick);

    // The blocks whose replies reload the page: the log's three settings blocks.
    static const std::uint16_t Headers[QuorvaKDataLogCount] = { 0x1100, 0x11C0, 0x1280, 0x1500 };
    // Each block sits at a fixed distance from the log's header: for log 2 the three starts are
    // 0x11C0, 0x11C2 and 0x1272. `log` indexes the table unchecked and must be 0 to 3.
    ReloadOn(Headers[log], 2);
    ReloadOn(static_cast<std::uint16_t>(Headers[log] + 2), 117);
    ReloadOn(static_cast<std::uint16_t>(Headers[log] + 0xB2), 8);
    AddWidthReference();
    // A virtual call from a constructor reaches this class's own LoadSettings, even while one of
    // the four derived pages is being built.
    LoadSettings();
    // The combo got its entries before its signal was connected, so the catalogue has to be filled
    // once by hand.
    ComboDataTypeChange();
}

// Returns a reference into the form, so a change made through it is at once the shared state and
// outlasts the page.
TQuorvaKDataLogReadState& TFrameQKD_DataLogSettingsPage::Counters() const
{
    return Form().DataLogReadState[static_cast<std::size_t>(LogIndex)];
}

// Taken from the stored settings of the log before, not from that log's page, so a bar moved there
// counts only once it has been stored. Log 4 is not on the shared bar and gets 0.
int TFrameQKD_DataLogSettingsPage::PreviousUpperEnd() const
{
    return LogIndex == 1 || LogIndex == 2 ? Form().DataLogSettings[static_cast<std::size_t>(LogIndex - 1)].TrackBar : 0;
}

void TFrameQKD_DataLogSettingsPage::UpdateMaxRecords()
{
    // The last argument is the bytes one register takes in a record: 2 on logs 1-3, and 6 on log
    // 4, where an average, a maximum and a minimum are kept for it.
    LabelMaxRecords->setText(DataLogMaxRecordsText(EditRegisters->text(), EditSectors->text(), LogIndex == 3 ? 6 : 2));
}

void TFrameQKD_DataLogSettingsPage::ShowCounters()
{
    const TQuorvaKDataLogReadState& c = Counters();
    EditBytesUsed->setText(QString::number(c.ItemBytesChosen));
    EditBytesRemaining->setText(QString::number(c.BytesLeft));
    EditRegisters->setText(QString::number(c.ItemRegisters));
    // Has to come last, as it reads the register count back from the edit filled just above.
    UpdateMaxRecords();
}

void TFrameQKD_DataLogSettingsPage::TrackBarChange(int position)
{
    if (!TrackBar)
        return;
    // A log's sectors begin where the previous log's end.
    const int previous = PreviousUpperEnd();
    // The position HoldSectorBar returns replaces the one asked for. With the previous log ending
    // at 30 and the bar at 50, this log has 20 sectors.
    position = HoldSectorBar(TrackBar, position, previous);
    EditSectors->setText(QString::number(position - (LogIndex == 0 ? 0 : previous)));
    UpdateMaxRecords();
}

void TFrameQKD_DataLogSettingsPage::ComboDataTypeChange()
{
    // The row of an entry in this list is later used as its item number within the category, so
    // the list must keep the order it is filled in.
    ListDataLog->clear();
    const int category = ComboDataType->currentIndex();
    ListDataLog->addItems(LogIndex == 3 ? QuorvaKDataLog4Parameters(category)
                                        : QuorvaKDataLogParameters(category, Form().FirmwareVersion));
}

// Adds the selected catalogue entries to the record. AddSelectedItems is given two callbacks:
// `full` tells whether another item of this category still fits, and `add` enters one item and
// brings the counters up to date.
void TFrameQKD_DataLogSettingsPage::ButtonAddClick()
{
    TQuorvaKDataLogReadState& c = Counters();
    const int category = ComboDataType->currentIndex();
    const int width = LogIndex == 3 ? DataLog4CategoryWidth(category) : DataLogCategoryWidth(category);
    // The byte counter is consulted only when the remaining-bytes edit shows something; the
    // register limit holds in either case. With 113 registers chosen on log 1, an item of two
    // would make 115 and is refused, while an item of one makes 114 and fits.
    const auto full = [this, &c, width] {
        return (!EditBytesRemaining->text().isEmpty() && c.BytesLeft < 1) || c.ItemRegisters + width > MaxRegisters();
    };
    const auto add = [this, &c, category, width](int i, const QString&) {
        const int reg = LogIndex == 3 ? DataLog4ItemRegister(category, i) : DataLogItemRegister(category, i);
        ListDataLogSet->addItem(DataLogItemEntry(reg));
        // The total is updated with each item, so `full` sees it the next time it is asked. Going
        // from 10 to 12 registers gives 24 bytes used and 204 left on logs 1-3, or 72 used and 156
        // left on log 4. The cap keeps the bytes left from falling below 0.
        c.ItemRegisters = std::min(c.ItemRegisters + width, MaxRegisters());
        c.ItemBytesChosen = c.ItemRegisters * (LogIndex == 3 ? 6 : 2);
        c.BytesLeft = ItemArea - c.ItemBytesChosen;
        ShowCounters();
    };
    if (!AddSelectedItems(
            ListDataLog, ListDataLogSet, [this](int i) { return ListDataLog->item(i)->text(); }, DataLogEntryName, full,
            add))
        Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(DataLogParametersFullText), PromptButtons::Ok);
}

void TFrameQKD_DataLogSettingsPage::ButtonRemoveClick()
{
    TQuorvaKDataLogReadState& c = Counters();
    // The width of a removed entry comes from the register in its own text, not from the combo,
    // which may show another category by now.
    c.ItemRegisters -= RemoveSelectedItems(
        ListDataLogSet, [](const QString& entry) { return RegisterWordCount(DataLogEntryRegister(entry)); });
    // The count is kept apart from the list, so it is held at 0 should the removed widths add up
    // to more than it.
    c.ItemRegisters = std::max(c.ItemRegisters, 0);
    c.ItemBytesChosen = c.ItemRegisters * (LogIndex == 3 ? 6 : 2);
    c.BytesLeft = ItemArea - c.ItemBytesChosen;
    ShowCounters();
}

void TFrameQKD_DataLogSettingsPage::ButtonClearAllClick()
{
    ListDataLogSet->clear();
    TQuorvaKDataLogReadState& c = Counters();
    // An empty record: nothing chosen and the whole item area left, set directly rather than by
    // subtracting the entries.
    c.ItemRegisters = 0;
    c.ItemBytesChosen = 0;
    c.BytesLeft = ItemArea;
    ShowCounters();
}

// Sends the page to the meter after a space check and two questions. A refusal at any of them
// returns before the form's settings are touched.
void TFrameQKD_DataLogSettingsPage::ButtonUpdateClick()
{
    // Exactly 0 bytes left is a full record and may be sent; only a negative rest is stopped.
    if (!EditBytesRemaining->text().isEmpty() && Counters().BytesLeft < 0) {
        Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption),
            QString::fromLatin1(DataLogTooManyText), PromptButtons::Ok);
        return;
    }
    if (!Confirmed(QString::fromLatin1(SendParametersQuestion)))
        return;
    // Anything but a plain Yes, such as a closed box, cancels the update.
    if (Prompts::Message(PromptIcon::Warning, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(LogIndex == 3 ? DataLog4EraseNotice : DataLog123EraseNotice), PromptButtons::YesNo,
            PromptAnswer::No)
        != PromptAnswer::Yes)
        return;
    TFormQuorvaKForm& form = Form();
    // WriteDataLogSettings is given just the log's index, so the page's values have to reach the
    // form through StoreSettings.
    StagedPageUpdate(
        static_cast<TQuorvaKFields&>(form), form.CommandQueue, [this] { StoreSettings(); },
        [this, &form] { form.WriteDataLogSettings(LogIndex); });
}

void TFrameQKD_DataLogSettingsPage::LoadSettings()
{
    TFormQuorvaKForm& form = Form();
    TQuorvaKDataLogSettings& s = form.DataLogSettings[static_cast<std::size_t>(LogIndex)];
    // The pointers lead into the form's record, so an invalid date is replaced there as well as on
    // the page.
    for (QDate* date : { &s.StartDate, &s.EndDate })
        if (!date->isValid())
            *date = QDate(2000, 1, 1);
    EditRegisters->setText(s.Registers);
    // Log 4 keeps the fixed sector count its edit was given in the constructor.
    if (LogIndex != 3)
        EditSectors->setText(s.Sectors);
    EditInterval->setText(s.Interval);
    EditBytesUsed->setText(s.BytesUsed);
    EditBytesRemaining->setText(s.BytesRemaining);
    // Comes after the sectors edit is filled: a bar that moves recalculates that text, while a bar
    // already in place leaves the stored text standing.
    if (TrackBar) {
        // Moving the bar from here runs its handler as a drag does.
        if (TrackBar->value() != s.TrackBar)
            TrackBar->setValue(s.TrackBar);
    }
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is
    // lifted for that one call and then restored.
    if (s.LoggingTimer > 1) {
        // The meter's own mode, held: no mode of the page is checked for it.
        RadioScheduledMode->setAutoExclusive(false);
        RadioScheduledMode->setChecked(false);
        RadioScheduledMode->setAutoExclusive(true);
    }
    // Scheduled mode is also stored with LoggingTimer 0, so this may check the continuous button
    // first; the test of ScheduledMode further down then moves the choice.
    SetRadioPair(s.LoggingTimer, RadioContinuousMode, RadioIntervalMode);
    DatePickerStartTime->setDate(s.StartDate);
    // A missing time is shown as midnight, but the form's record is left as it is, unlike the
    // dates above.
    TimePickerStartTime->setTime(s.StartTime.isValid() ? s.StartTime : QTime(0, 0));
    DatePickerEndTime->setDate(s.EndDate);
    TimePickerEndTime->setTime(s.EndTime.isValid() ? s.EndTime : QTime(0, 0));
    if (s.LoggingTimer == 0 && s.ScheduledMode)
        RadioScheduledMode->setChecked(true);
    EditScheduledHour->setText(s.ScheduledHour);
    EditScheduledMinute->setText(s.ScheduledMinute);
    QStringList& items = form.DataLogItems[static_cast<std::size_t>(LogIndex)];
    // The stored text is split into entries once, for both the form's list and the one on screen.
    items = TextToItemList(s.DataLogSet);
    ListDataLogSet->clear();
    ListDataLogSet->addItems(items);
    // Needed even when the bar did not move, since the register count may have changed.
    UpdateMaxRecords();
}

// The reverse of LoadSettings: copies the controls into the form's record and sends nothing
// itself.
void TFrameQKD_DataLogSettingsPage::StoreSettings()
{
    TFormQuorvaKForm& form = Form();
    TQuorvaKDataLogSettings& s = form.DataLogSettings[static_cast<std::size_t>(LogIndex)];
    s.Registers = EditRegisters->text();
    s.Sectors = EditSectors->text();
    s.Interval = EditInterval->text();
    s.BytesUsed = EditBytesUsed->text();
    s.BytesRemaining = EditBytesRemaining->text();
    if (TrackBar)
        s.TrackBar = TrackBar->value();
    // Neither mode checked: the meter's own mode is kept as it came.
    if (RadioScheduledMode->isChecked())
        s.LoggingTimer = 0;
    else
        StoreListIndex(GetRadioPair(RadioContinuousMode, RadioIntervalMode), s.LoggingTimer);
    s.StartDate = DatePickerStartTime->date();
    s.StartTime = TimePickerStartTime->time();
    s.EndDate = DatePickerEndTime->date();
    s.EndTime = TimePickerEndTime->time();
    // This flag alone tells scheduled from continuous logging, as both are stored with
    // LoggingTimer 0.
    s.ScheduledMode = RadioScheduledMode->isChecked();
    s.ScheduledHour = EditScheduledHour->text();
    s.ScheduledMinute = EditScheduledMinute->text();
    const QStringList items = ListTexts(ListDataLogSet);
    // The items are kept in two forms that must agree: the list and the joined text that
    // LoadSettings splits again.
    form.DataLogItems[static_cast<std::size_t>(LogIndex)] = items;
    s.DataLogSet = ItemListToText(items);
    for (QDate* date : { &s.StartDate, &s.EndDate })
        if (!date->isValid())
            *date = QDate(2000, 1, 1);
}
