#include "frmQKD_DataLogSettings.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmItemListPicker.h"
#include "frmQuorvaKForm.h"
#include "glbQuorvaKDataLog.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimeEdit>

using namespace cstQuorvaK;

namespace {

constexpr int ItemArea = 228;

QLabel* MakeLabel(QWidget* parent, const QString& text, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

} // namespace

TFrameQKD_DataLogSettingsPage::TFrameQKD_DataLogSettingsPage(TFormQuorvaK& owner, int log)
    : TFrameQuorvaKSettingsPage(owner)
    , LogIndex(log)
{
    const bool log4 = log == 3;
    const QString firmware = Form().FirmwareVersion;
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("PanelContent"));
    content->setMaximumWidth(765);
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
    ComboDataType->addItems(log4 ? QuorvaKDataLog4Categories() : QuorvaKDataLogCategories());
    ComboDataType->setCurrentIndex(0);
    grid->addWidget(ComboDataType, 1, 0);
    const TItemListPicker picker
        = AddItemListPicker(content, grid, 1, QStringLiteral("ListDataLog"), QStringLiteral("ListDataLogSet"), 220);
    ListDataLog = picker.Catalogue;
    ButtonAdd = picker.ButtonAdd;
    ButtonRemove = picker.ButtonRemove;
    ButtonClearAll = picker.ButtonClearAll;
    ListDataLogSet = picker.Chosen;

    // Registers and sectors.
    QGroupBox* sizes = AddGroup(grid, QStringLiteral("GroupRegisters"), QStringLiteral("Registers and Sectors"), 3, 0);
    auto* sizeGrid = static_cast<QGridLayout*>(sizes->layout());
    EditRegisters = AddCounterEdit(sizes, QStringLiteral("EditRegisters"));
    EditSectors
        = AddCounterEdit(sizes, QStringLiteral("EditSectors"), log4 ? QStringLiteral("50") : QStringLiteral("10"));
    sizeGrid->addWidget(MakeLabel(sizes, QStringLiteral("Registers")), 0, 0);
    sizeGrid->addWidget(EditRegisters, 0, 1);
    sizeGrid->addWidget(MakeLabel(sizes, QStringLiteral("Sectors")), 0, 2);
    sizeGrid->addWidget(EditSectors, 0, 3);
    if (!log4) {
        sizeGrid->addWidget(MakeLabel(sizes, QStringLiteral("(Drag the bar to control)")), 1, 0, 1, 4);
        TrackBar = new QSlider(Qt::Horizontal, sizes);
        TrackBar->setObjectName(QStringLiteral("TrackBar%1").arg(log + 1));
        TrackBar->setRange(0, 63);
        TrackBar->setPageStep(5);
        TrackBar->setTickInterval(1);
        TrackBar->setTickPosition(QSlider::TicksBelow);
        sizeGrid->addWidget(TrackBar, 2, 0, 1, 4);
        auto* scale = new QHBoxLayout;
        for (const char* mark : { "0", "10", "20", "30", "40", "50", "60", "63" }) {
            QLabel* label = MakeLabel(sizes, QString::fromLatin1(mark));
            ScaleLabels += label;
            scale->addWidget(label);
            scale->addStretch();
        }
        sizeGrid->addLayout(scale, 3, 0, 1, 4);
        connect(TrackBar, &QSlider::valueChanged, this, &TFrameQKD_DataLogSettingsPage::TrackBarChange);
    }

    QGroupBox* space = AddGroup(grid, QStringLiteral("GroupSpace"), QStringLiteral("Space Allocation"), 3, 2);
    auto* spaceGrid = static_cast<QGridLayout*>(space->layout());
    EditBytesUsed = AddCounterEdit(space, QStringLiteral("EditBytesUsed"));
    EditBytesRemaining = AddCounterEdit(space, QStringLiteral("EditBytesRemaining"));
    LabelMaxRecords = MakeLabel(space, QString(), QStringLiteral("LabelMaxRecords"));
    MarkAsValue(LabelMaxRecords);
    spaceGrid->addWidget(MakeLabel(space, QStringLiteral("Total Bytes Used")), 0, 0);
    spaceGrid->addWidget(EditBytesUsed, 0, 1);
    spaceGrid->addWidget(MakeLabel(space, QStringLiteral("Bytes Remaining")), 1, 0);
    spaceGrid->addWidget(EditBytesRemaining, 1, 1);
    spaceGrid->addWidget(MakeLabel(space, QStringLiteral("Max Records")), 2, 0);
    spaceGrid->addWidget(LabelMaxRecords, 2, 1);

    QGroupBox* other = AddGroup(grid, QStringLiteral("GroupOther"), QStringLiteral("Other"), 4, 2);
    EditInterval = AddEdit(other, QStringLiteral("Logging Interval"), QStringLiteral("EditInterval"),
        QStringLiteral("min"), log4 ? QStringLiteral("Range: 1~1440") : QStringLiteral("Range: 0~1440"));
    if (log4)
        EditInterval->setText(QStringLiteral("1"));
    AddUpDown(QStringLiteral("UpDownInterval"), EditInterval, log4 ? 1 : 0, 1440);

    // Logging mode: three buttons that exclude each other.
    QGroupBox* mode = AddGroup(grid, QStringLiteral("GroupMode"), QStringLiteral("Logging Mode"), 4, 0, 1, 2);
    auto* modeGrid = static_cast<QGridLayout*>(mode->layout());
    RadioContinuousMode
        = new QRadioButton(QStringLiteral("Start Logging Immediately, No Stop (first-in first-out)"), mode);
    RadioContinuousMode->setObjectName(QStringLiteral("RadioContinuousMode"));
    modeGrid->addWidget(RadioContinuousMode, 0, 0, 1, 6);
    RadioScheduledMode = new QRadioButton(QStringLiteral("Start Logging at"), mode);
    RadioScheduledMode->setObjectName(QStringLiteral("RadioScheduledMode"));
    EditScheduledHour = new QLineEdit(mode);
    EditScheduledHour->setObjectName(QStringLiteral("EditScheduledHour"));
    EditScheduledHour->setToolTip(QStringLiteral("Range: 0~23"));
    EditScheduledMinute = new QLineEdit(mode);
    EditScheduledMinute->setObjectName(QStringLiteral("EditScheduledMinute"));
    EditScheduledMinute->setToolTip(QStringLiteral("Range: 0~59"));
    auto* hourUpDown = new TQKUpDown(QStringLiteral("UpDownScheduledHour"), EditScheduledHour, 0, 23, mode);
    auto* minuteUpDown = new TQKUpDown(QStringLiteral("UpDownScheduledMinute"), EditScheduledMinute, 0, 59, mode);
    QLabel* hour = MakeLabel(mode, QStringLiteral("Hour"));
    QLabel* minute = MakeLabel(mode, QStringLiteral("Min, No Stop (first-in first-out)"));
    modeGrid->addWidget(RadioScheduledMode, 1, 0);
    modeGrid->addWidget(EditScheduledHour, 1, 1);
    modeGrid->addWidget(hourUpDown, 1, 2);
    modeGrid->addWidget(hour, 1, 3);
    modeGrid->addWidget(EditScheduledMinute, 1, 4);
    modeGrid->addWidget(minuteUpDown, 1, 5);
    modeGrid->addWidget(minute, 1, 6);
    ScheduledControls
        = { RadioScheduledMode, EditScheduledHour, hourUpDown, hour, EditScheduledMinute, minuteUpDown, minute };
    RadioIntervalMode = new QRadioButton(QStringLiteral("Start Logging at"), mode);
    RadioIntervalMode->setObjectName(QStringLiteral("RadioIntervalMode"));
    DatePickerStartTime = new QDateEdit(mode);
    DatePickerStartTime->setObjectName(QStringLiteral("DatePickerStartTime"));
    TimePickerStartTime = new QTimeEdit(mode);
    TimePickerStartTime->setObjectName(QStringLiteral("TimePickerStartTime"));
    TimePickerStartTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    DatePickerEndTime = new QDateEdit(mode);
    DatePickerEndTime->setObjectName(QStringLiteral("DatePickerEndTime"));
    TimePickerEndTime = new QTimeEdit(mode);
    TimePickerEndTime->setObjectName(QStringLiteral("TimePickerEndTime"));
    TimePickerEndTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    modeGrid->addWidget(RadioIntervalMode, 2, 0);
    modeGrid->addWidget(DatePickerStartTime, 2, 1, 1, 2);
    modeGrid->addWidget(TimePickerStartTime, 2, 3, 1, 2);
    modeGrid->addWidget(MakeLabel(mode, QStringLiteral("Stop at")), 3, 0, Qt::AlignRight);
    modeGrid->addWidget(DatePickerEndTime, 3, 1, 1, 2);
    modeGrid->addWidget(TimePickerEndTime, 3, 3, 1, 2);
    modeGrid->addWidget(MakeLabel(mode, QStringLiteral("(or till memory is full)")), 3, 5, 1, 2);

    ButtonUpdate = AddSendingButton(QStringLiteral("ButtonUpdate"), QStringLiteral("Update Device"), content);
    grid->addWidget(ButtonUpdate, 5, 2, Qt::AlignRight);

    connect(ComboDataType, &QComboBox::currentIndexChanged, this, &TFrameQKD_DataLogSettingsPage::ComboDataTypeChange);
    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameQKD_DataLogSettingsPage::ButtonAddClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFrameQKD_DataLogSettingsPage::ButtonRemoveClick);
    connect(ButtonClearAll, &QPushButton::clicked, this, &TFrameQKD_DataLogSettingsPage::ButtonClearAllClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQKD_DataLogSettingsPage::ButtonUpdateClick);

    if (!log4) {
        if (!FirmwareFrom(firmware, "3.01")) {
            for (QWidget* w : ScheduledControls)
                w->hide();
        } else {
            // From "3.01" the shared bar runs to 100.
            TrackBar->setRange(0, 100);
            TrackBar->setTickInterval(5);
            const char* marks[] = { "0", "20", "40", "60", "80", "100" };
            for (int k = 0; k < ScaleLabels.size(); ++k) {
                if (k < 6)
                    ScaleLabels[k]->setText(QString::fromLatin1(marks[k]));
                else
                    ScaleLabels[k]->hide();
            }
        }
    }
    // The blocks whose replies reload the page: the log's three settings blocks.
    static const std::uint16_t Headers[QuorvaKDataLogCount] = { 0x1100, 0x11C0, 0x1280, 0x1500 };
    ReloadOn(Headers[log], 2);
    ReloadOn(static_cast<std::uint16_t>(Headers[log] + 2), 117);
    ReloadOn(static_cast<std::uint16_t>(Headers[log] + 0xB2), 8);
    AddWidthReference();
    LoadSettings();
    ComboDataTypeChange();
}

TQuorvaKDataLogReadState& TFrameQKD_DataLogSettingsPage::Counters() const
{
    return Form().DataLogReadState[static_cast<std::size_t>(LogIndex)];
}

int TFrameQKD_DataLogSettingsPage::PreviousUpperEnd() const
{
    return LogIndex == 1 || LogIndex == 2 ? Form().DataLogSettings[static_cast<std::size_t>(LogIndex - 1)].TrackBar : 0;
}

void TFrameQKD_DataLogSettingsPage::UpdateMaxRecords()
{
    bool ok = false;
    const int registers = std::max(EditRegisters->text().trimmed().toInt(), 1);
    const int sectors = EditSectors->text().trimmed().toInt(&ok);
    const int record = (LogIndex == 3 ? 6 : 2) * registers + 12;
    LabelMaxRecords->setText(ok ? QString::number(static_cast<qint64>(sectors) * (65536 / record)) : QString());
}

void TFrameQKD_DataLogSettingsPage::ShowCounters()
{
    const TQuorvaKDataLogReadState& c = Counters();
    EditBytesUsed->setText(QString::number(c.ItemBytesChosen));
    EditBytesRemaining->setText(QString::number(c.BytesLeft));
    EditRegisters->setText(QString::number(c.ItemRegisters));
    UpdateMaxRecords();
}

void TFrameQKD_DataLogSettingsPage::TrackBarChange(int position)
{
    if (!TrackBar)
        return;
    // A log's sectors begin where the previous log's end.
    const int previous = PreviousUpperEnd();
    if (position < previous) {
        const QSignalBlocker blocker(TrackBar);
        TrackBar->setValue(previous);
        position = TrackBar->value();
    }
    EditSectors->setText(QString::number(position - (LogIndex == 0 ? 0 : previous)));
    UpdateMaxRecords();
}

void TFrameQKD_DataLogSettingsPage::ComboDataTypeChange()
{
    ListDataLog->clear();
    const int category = ComboDataType->currentIndex();
    ListDataLog->addItems(LogIndex == 3 ? QuorvaKDataLog4Parameters(category)
                                        : QuorvaKDataLogParameters(category, Form().FirmwareVersion));
}

void TFrameQKD_DataLogSettingsPage::ButtonAddClick()
{
    TQuorvaKDataLogReadState& c = Counters();
    const int category = ComboDataType->currentIndex();
    const int width = LogIndex == 3 ? DataLog4CategoryWidth(category) : DataLogCategoryWidth(category);
    const auto full = [this, &c, width] {
        return (!EditBytesRemaining->text().isEmpty() && c.BytesLeft < 1) || c.ItemRegisters + width > MaxRegisters();
    };
    const auto add = [this, &c, category, width](int i, const QString&) {
        const int reg = LogIndex == 3 ? DataLog4ItemRegister(category, i) : DataLogItemRegister(category, i);
        ListDataLogSet->addItem(DataLogItemEntry(reg));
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
    c.ItemRegisters -= RemoveSelectedItems(
        ListDataLogSet, [](const QString& entry) { return RegisterWordCount(DataLogEntryRegister(entry)); });
    c.ItemRegisters = std::max(c.ItemRegisters, 0);
    c.ItemBytesChosen = c.ItemRegisters * (LogIndex == 3 ? 6 : 2);
    c.BytesLeft = ItemArea - c.ItemBytesChosen;
    ShowCounters();
}

void TFrameQKD_DataLogSettingsPage::ButtonClearAllClick()
{
    ListDataLogSet->clear();
    TQuorvaKDataLogReadState& c = Counters();
    c.ItemRegisters = 0;
    c.ItemBytesChosen = 0;
    c.BytesLeft = ItemArea;
    ShowCounters();
}

void TFrameQKD_DataLogSettingsPage::ButtonUpdateClick()
{
    if (!EditBytesRemaining->text().isEmpty() && Counters().BytesLeft < 0) {
        Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption),
            QString::fromLatin1(DataLogTooManyText), PromptButtons::Ok);
        return;
    }
    if (!Confirmed(QString::fromLatin1(SendParametersQuestion)))
        return;
    if (Prompts::Message(PromptIcon::Warning, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(LogIndex == 3 ? DataLog4EraseNotice : DataLog123EraseNotice), PromptButtons::YesNo,
            PromptAnswer::No)
        != PromptAnswer::Yes)
        return;
    StoreSettings();
    Form().WriteDataLogSettings(LogIndex);
}

void TFrameQKD_DataLogSettingsPage::LoadSettings()
{
    TFormQuorvaKForm& form = Form();
    TQuorvaKDataLogSettings& s = form.DataLogSettings[static_cast<std::size_t>(LogIndex)];
    for (QDate* date : { &s.StartDate, &s.EndDate })
        if (!date->isValid())
            *date = QDate(2000, 1, 1);
    EditRegisters->setText(s.Registers);
    if (LogIndex != 3)
        EditSectors->setText(s.Sectors);
    EditInterval->setText(s.Interval);
    EditBytesUsed->setText(s.BytesUsed);
    EditBytesRemaining->setText(s.BytesRemaining);
    if (TrackBar) {
        // Moving the bar from here runs its handler as a drag does.
        if (TrackBar->value() != s.TrackBar)
            TrackBar->setValue(s.TrackBar);
    }
    SetRadioPair(s.LoggingTimer, RadioContinuousMode, RadioIntervalMode);
    DatePickerStartTime->setDate(s.StartDate);
    TimePickerStartTime->setTime(s.StartTime.isValid() ? s.StartTime : QTime(0, 0));
    DatePickerEndTime->setDate(s.EndDate);
    TimePickerEndTime->setTime(s.EndTime.isValid() ? s.EndTime : QTime(0, 0));
    if (s.LoggingTimer == 0 && s.ScheduledMode)
        RadioScheduledMode->setChecked(true);
    EditScheduledHour->setText(s.ScheduledHour);
    EditScheduledMinute->setText(s.ScheduledMinute);
    QStringList& items = form.DataLogItems[static_cast<std::size_t>(LogIndex)];
    items = TextToItemList(s.DataLogSet);
    ListDataLogSet->clear();
    ListDataLogSet->addItems(items);
    UpdateMaxRecords();
}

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
    s.LoggingTimer = RadioScheduledMode->isChecked() ? 0 : GetRadioPair(RadioContinuousMode, RadioIntervalMode);
    s.StartDate = DatePickerStartTime->date();
    s.StartTime = TimePickerStartTime->time();
    s.EndDate = DatePickerEndTime->date();
    s.EndTime = TimePickerEndTime->time();
    s.ScheduledMode = RadioScheduledMode->isChecked();
    s.ScheduledHour = EditScheduledHour->text();
    s.ScheduledMinute = EditScheduledMinute->text();
    QStringList items;
    for (int k = 0; k < ListDataLogSet->count(); ++k)
        items += ListDataLogSet->item(k)->text();
    form.DataLogItems[static_cast<std::size_t>(LogIndex)] = items;
    s.DataLogSet = ItemListToText(items);
    for (QDate* date : { &s.StartDate, &s.EndDate })
        if (!date->isValid())
            *date = QDate(2000, 1, 1);
}
