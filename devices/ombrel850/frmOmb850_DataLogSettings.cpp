/*
 * Fills, checks and sends the settings of one data log, with the logic form as the shared store
 * behind the controls. LoadSettings copies the form's settings into the controls, on construction
 * and again when a matching register reply arrives; StoreSettings copies them back when the user
 * updates the device. The register and byte counters are an exception: adding, removing or
 * clearing parameters writes them to the form at once through ShowCounters. The sector bar depends
 * on the stored bar position of the log before it, so the three pages are linked through the form.
 * An update passes two questions before storing and writing are handed to StagedPageUpdate.
 */
#include "frmOmb850_DataLogSettings.h"

#include "Prompts.h"
#include "cstOmbrel850.h"
#include "cstOmbrel850DataLog.h"
#include "frmDataLogSettingsParts.h"
#include "frmDeviceSettingsPage.h"
#include "frmItemListPicker.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"
#include "glbOmbrel850DataLog.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace cstOmbrel850;
using namespace DeviceSettingsLayout;

namespace {

constexpr int ItemArea = 228; // item bytes a record holds
// Two bytes a register, so 114 registers fill the 228 item bytes exactly; ShowCounters and the
// check in ButtonAddClick rely on the two constants agreeing.
constexpr int MaxRegisters = 114;
constexpr double Year2000 = 36526.0; // 2000-01-01 in days since 1899-12-30
// The date that StoreSettings pairs with a bare time of day when it stores StartTime and EndTime.
const QDate DayZero(1899, 12, 30);

// The entry's text after its address.
QString EntryName(const QString& entry)
{
    // Cuts at the first ": " only, so a name that contains the same two characters keeps them. An
    // entry without an address comes back whole.
    const qsizetype colon = entry.indexOf(QLatin1String(": "));
    return colon >= 0 ? entry.mid(colon + 2) : entry;
}

// Tells a one-register entry from a two-register one by its text alone, since a list entry does
// not keep its data type. It is the counterpart of the `type >= 11` test in ButtonAddClick: both
// must give an entry the same width, or the register count drifts as entries are added and
// removed.
bool HarmonicEntry(const QString& entry)
{
    return entry.contains(QLatin1String("H1> ")) || entry.contains(QLatin1String("H2> "));
}

} // namespace

TFrameOmb850_DataLogSettings::TFrameOmb850_DataLogSettings(const TOmbrel850PageOwner& owner, int log)
    : TFrameOmbrel850Page(owner)
    , LogNumber(std::clamp(log, 1, 3))
{
    // LogNumber is already clamped to 1-3 here, which keeps the index LogNumber - 1 used
    // throughout within the form's three logs.
    setObjectName(QStringLiteral("FrameOmb850_DataLog%1Settings").arg(LogNumber));
    QFrame* panel = AddPanel(QStringLiteral("PanelContent"));
    // The panel takes the page's height, so that its lists grow into the room below them.
    layout()->setAlignment(panel, Qt::Alignment());
    auto* grid = static_cast<QGridLayout*>(panel->layout());

    auto* heading = new QLabel(QStringLiteral("  Data Log %1 Settings  ").arg(LogNumber), panel);
    heading->setObjectName(QStringLiteral("LabelTitle"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    grid->addWidget(heading, 0, 0, 1, 3);

    // Parameters: the catalogue of a data type, the buttons, the log's entries.
    ComboDataType = new QComboBox(panel);
    ComboDataType->setObjectName(QStringLiteral("ComboDataType"));
    for (int type = 0; type < Ombrel850::DataLogTypeCount; ++type)
        ComboDataType->addItem(Ombrel850::DataLogTypeCaption(type));
    // The models without harmonics offer no harmonic types (the last two).
    const TFormOmbrel850Form& form = Form();
    if (form.ModelIndex == 0 || form.Ombrel851Variant) {
        // The higher index goes first: removing 11 first would move the last type down to 11 and
        // leave nothing at 12.
        ComboDataType->removeItem(12);
        ComboDataType->removeItem(11);
    }
    ComboDataType->setCurrentIndex(0);
    // Over the catalogue and the buttons beside it: the widest type's name at the largest text
    // size would hold the catalogue, and the page, wider than its view.
    grid->addWidget(ComboDataType, 1, 0, 1, 2, Qt::AlignLeft);
    const TItemListPicker picker
        = AddItemListPicker(panel, grid, 1, QStringLiteral("ListDataLog"), QStringLiteral("ListDataLogSet"), 220);
    ListDataLog = picker.Catalogue;
    ButtonAdd = picker.ButtonAdd;
    ButtonRemove = picker.ButtonRemove;
    ButtonClearAll = picker.ButtonClearAll;
    ListDataLogSet = picker.Chosen;
    LetDataLogPickerWrap(grid, ListDataLogSet, 1);

    // The groups under the lists, beside one another where the page has room.
    QGridLayout* groups = AddDataLogGroupRows(grid, 3, 3);
    // Registers and sectors: the shared bar of 100 sectors.
    const TDataLogSizeGroup sizes = AddDataLogSizeGroup(groups, 0, QStringLiteral("10"));
    EditRegisters = sizes.EditRegisters;
    EditSectors = sizes.EditSectors;
    TrackBar = AddSectorBar(
        sizes.Sizes, QStringLiteral("TrackBar%1").arg(LogNumber), 100, 5, { "0", "20", "40", "60", "80", "100" })
                   .TrackBar;
    const TDataLogSpaceGroup space = AddDataLogSpaceGroup(groups, 0);
    EditBytesUsed = space.EditBytesUsed;
    EditBytesRemaining = space.EditBytesRemaining;
    LabelMaxRecords = space.LabelMaxRecords;
    MarkAsValue(LabelMaxRecords);

    QGroupBox* other = AddGroup(groups, QStringLiteral("GroupOther"), QStringLiteral("Other"), 1, 2);
    EditInterval = AddEdit(other, QStringLiteral("Logging Interval"), QStringLiteral("EditInterval"),
        QStringLiteral("min"), QStringLiteral("Range: 0~1440"));
    HoldToWidestText(EditInterval, QStringLiteral("1440"));
    AddUpDown(QStringLiteral("UpDownInterval"), EditInterval, 0, 1440);

    // Assigns only the TLoggingModeGroup part of this object, so the radios, dates and times just
    // created become members of the page itself.
    static_cast<TLoggingModeGroup&>(*this) = AddLoggingModeGroup(groups, 1, TUpDownEnds::Stop);

    ButtonUpdate = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    MarkCommandControl(ButtonUpdate);
    groups->addWidget(ButtonUpdate, 2, 2, Qt::AlignRight);

    // The handlers are connected before LoadSettings runs, because moving the bar there counts on
    // TrackBarChange to work out the sectors. The type list got its index before its handler was
    // connected, so the catalogue is filled by the explicit ComboDataTypeChange call at the end.
    connect(TrackBar, &QSlider::valueChanged, this, &TFrameOmb850_DataLogSettings::TrackBarChange);
    connect(ComboDataType, &QComboBox::currentIndexChanged, this, &TFrameOmb850_DataLogSettings::ComboDataTypeChange);
    connect(ButtonAdd, &QPushButton::clicked, this, &TFrameOmb850_DataLogSettings::ButtonAddClick);
    connect(ButtonRemove, &QPushButton::clicked, this, &TFrameOmb850_DataLogSettings::ButtonRemoveClick);
    connect(ButtonClearAll, &QPushButton::clicked, this, &TFrameOmb850_DataLogSettings::ButtonClearAllClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameOmb850_DataLogSettings::ButtonUpdateClick);
    AddWidthReference();
    LoadSettings();
    ComboDataTypeChange();
}

int TFrameOmb850_DataLogSettings::DataType() const
{
    // The types left out on some models are the last two, so an item's position is its type.
    return ComboDataType->currentIndex();
}

// Reads the stored position of the log before this one, not the live bar of its page: log 3 looks
// at index 1, which is log 2. A move on another page therefore counts here only once it has
// reached the form.
int TFrameOmb850_DataLogSettings::PreviousTrackBar() const
{
    return LogNumber == 1 ? 0 : Form().DataLogSettings[static_cast<std::size_t>(LogNumber - 2)].TrackBar;
}

// Works from the texts in the two edits, so a caller has to set these before calling.
void TFrameOmb850_DataLogSettings::UpdateMaxRecords()
{
    LabelMaxRecords->setText(DataLogMaxRecordsText(EditRegisters->text(), EditSectors->text(), 2));
}

// Keeps the form's counters and the three edits in step; every change of the item list ends here.
// The count is held to 0-114, so the remaining bytes stay within 0-228. With 10 registers, 20
// bytes are used and 208 remain.
void TFrameOmb850_DataLogSettings::ShowCounters(int registers)
{
    TFormOmbrel850Form& form = Form();
    const auto n = static_cast<std::size_t>(LogNumber - 1);
    registers = std::clamp(registers, 0, MaxRegisters);
    form.DataLogItemRegisters[n] = registers;
    form.DataLogBytesRemaining[n] = ItemArea - 2 * registers;
    EditRegisters->setText(QString::number(registers));
    EditBytesUsed->setText(QString::number(2 * registers));
    EditBytesRemaining->setText(QString::number(form.DataLogBytesRemaining[n]));
    UpdateMaxRecords();
}

void TFrameOmb850_DataLogSettings::TrackBarChange(int position)
{
    // A log's sectors begin where the previous log's end.
    const int previous = PreviousTrackBar();
    // The position HoldSectorBar returns replaces the one the signal brought, and the sector count
    // is taken from it. Bar positions are cumulative ends: if log 1 ends at 30 and the bar of log
    // 2 stands at 70, log 2 has 40 sectors.
    position = HoldSectorBar(TrackBar, position, previous);
    EditSectors->setText(QString::number(position - previous));
    UpdateMaxRecords();
}

void TFrameOmb850_DataLogSettings::ComboDataTypeChange()
{
    QStringList names;
    // The old catalogue is cleared only after a new one has been found, so a type without a list
    // leaves the catalogue as it was.
    if (Ombrel850::FillDataLogParameterList(Form().ModelIndex, DataType(), names)) {
        ListDataLog->clear();
        ListDataLog->addItems(names);
    }
}

void TFrameOmb850_DataLogSettings::ButtonAddClick()
{
    const TFormOmbrel850Form& form = Form();
    const int type = DataType();
    // Types 11 and 12, the harmonic ones, take one register an entry; the other types take two.
    const int width = type >= 11 ? 1 : 2;
    const auto n = static_cast<std::size_t>(LogNumber - 1);
    // Reads the form's counters at each call rather than a copy, so entries added earlier in the
    // same click count too. At 113 registers a two-register entry would make 115 and is refused,
    // while a one-register entry still fits at 114.
    const auto full = [this, &form, n, width] {
        return (!EditBytesRemaining->text().isEmpty() && form.DataLogBytesRemaining[n] <= 0)
            || form.DataLogItemRegisters[n] + width > MaxRegisters;
    };
    const auto add = [this, &form, n, width](int, const QString& entry) {
        const std::uint16_t reg = Ombrel850::DataLogNameToRegister(form.ModelIndex, entry);
        // The address is four hex digits, zero-padded and in capitals, as in "2D00: " before the
        // name. Only this prefix is put in capitals; the name keeps its case. EntryName depends on
        // the colon and space to take the prefix off again.
        ListDataLogSet->addItem(QStringLiteral("%1: ").arg(reg, 4, 16, QLatin1Char('0')).toUpper() + entry);
        ShowCounters(form.DataLogItemRegisters[n] + width);
    };
    // The catalogue's text is not used as it stands: the entry's name also depends on the data
    // type chosen.
    const auto nameOf
        = [this, type](int i) { return Ombrel850::DataLogTypeEntryName(type, ListDataLog->item(i)->text()); };
    if (!AddSelectedItems(ListDataLog, ListDataLogSet, nameOf, EntryName, full, add))
        Prompts::Message(PromptIcon::Confirm, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(DataLogParametersFullText), PromptButtons::Ok);
}

void TFrameOmb850_DataLogSettings::ButtonRemoveClick()
{
    int registers = Form().DataLogItemRegisters[static_cast<std::size_t>(LogNumber - 1)];
    // The callback gives the registers an entry occupies, and the sum for the removed entries is
    // taken off the count. From 10 registers, removing one ordinary and one harmonic entry leaves
    // 7.
    registers -= RemoveSelectedItems(ListDataLogSet, [](const QString& entry) { return HarmonicEntry(entry) ? 1 : 2; });
    ShowCounters(std::max(registers, 0));
}

void TFrameOmb850_DataLogSettings::ButtonClearAllClick()
{
    ListDataLogSet->clear();
    ShowCounters(0);
}

void TFrameOmb850_DataLogSettings::ButtonUpdateClick()
{
    TFormOmbrel850Form& form = Form();
    // The stored counter is consulted only while the edit shows a figure; an empty edit does not
    // block the update.
    if (!EditBytesRemaining->text().isEmpty()
        && form.DataLogBytesRemaining[static_cast<std::size_t>(LogNumber - 1)] < 0) {
        Prompts::Message(PromptIcon::Prompt, QString::fromLatin1(PromptCaption),
            QString::fromLatin1(DataLogTooManyText), PromptButtons::Ok);
        return;
    }
    if (!Confirmed(QString::fromLatin1(SendParametersText)))
        return;
    // A second question of its own, because the update costs the user recorded data. Any answer
    // but Yes ends here, before the form's settings or the queue are touched.
    if (Prompts::Message(PromptIcon::Warning, QString::fromLatin1(ConfirmCaption),
            QString::fromLatin1(DataLogEraseNotice), PromptButtons::YesNo, PromptAnswer::No)
        != PromptAnswer::Yes)
        return;
    // Storing and writing are passed as two steps, so that the write is built from what
    // StoreSettings has put into the form. A conversion error thrown on the way is shown as a
    // message and does not escape into Qt's signal handling.
    try {
        StagedPageUpdate(
            static_cast<TOmbrel850Fields&>(form), form.CommandQueue, [this] { StoreSettings(); },
            [this, &form] { form.WriteDataLogSettings(LogNumber); });
    } catch (const EConvertError& error) {
        Prompts::Message(
            PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromUtf8(error.what()), PromptButtons::Ok);
    }
}

void TFrameOmb850_DataLogSettings::LoadSettings()
{
    TFormOmbrel850Form& form = Form();
    // A reference into the form: the default put in place of a zero date below changes the stored
    // settings, not just what is displayed.
    TOmbrel850DataLogSettings& s = form.DataLogSettings[static_cast<std::size_t>(LogNumber - 1)];
    for (double* date : { &s.StartDate, &s.EndDate })
        if (*date == 0)
            *date = Year2000;
    EditRegisters->setText(s.Registers);
    EditSectors->setText(s.Sectors);
    EditInterval->setText(s.Interval);
    EditBytesUsed->setText(s.BytesUsed);
    EditBytesRemaining->setText(s.BytesRemaining);
    if (s.LoggingTimer < 0 || s.LoggingTimer > 1) {
        // Neither choice (or the meter's own mode, held): the radios of the group are cleared together.
        for (QRadioButton* radio : { RadioContinuousMode, RadioScheduledMode, RadioIntervalMode }) {
            // Qt does not let the checked button of an exclusive group be unchecked, so
            // exclusivity is switched off for the moment of clearing and restored at once.
            radio->setAutoExclusive(false);
            radio->setChecked(false);
            radio->setAutoExclusive(true);
        }
    }
    // Index 0 is continuous and 1 is interval. Scheduled mode has no index of its own: it is
    // stored as 0 with the ScheduledMode flag, so its radio has to be set after this call, further
    // down.
    CheckRadioByIndex(s.LoggingTimer, RadioContinuousMode, RadioIntervalMode);
    // Moving the bar from here runs its handler as a drag does.
    if (TrackBar->value() != s.TrackBar)
        TrackBar->setValue(s.TrackBar);
    const QDateTime start = Ombrel850::DataLogDateTime(s.StartDate);
    const QDateTime end = Ombrel850::DataLogDateTime(s.EndDate);
    DatePickerStartTime->setDate(start.date());
    TimePickerStartTime->setTime(Ombrel850::DataLogDateTime(s.StartTime).time());
    DatePickerEndTime->setDate(end.date());
    TimePickerEndTime->setTime(Ombrel850::DataLogDateTime(s.EndTime).time());
    if (s.LoggingTimer == 0 && s.ScheduledMode)
        RadioScheduledMode->setChecked(true);
    EditScheduledHour->setText(s.ScheduledHour);
    EditScheduledMinute->setText(s.ScheduledMinute);
    // The item list exists twice in the form, as a string list and as the text in DataLogSet; here
    // the text is the source and the list is rebuilt from it.
    QStringList& items = form.DataLogItemLists[static_cast<std::size_t>(LogNumber - 1)];
    items = Ombrel850::TextToItemList(s.DataLogSet);
    ListDataLogSet->clear();
    ListDataLogSet->addItems(items);
    // Needed even after the bar has been set, since its handler does not run when the position is
    // unchanged.
    UpdateMaxRecords();
}

void TFrameOmb850_DataLogSettings::StoreSettings()
{
    TFormOmbrel850Form& form = Form();
    TOmbrel850DataLogSettings& s = form.DataLogSettings[static_cast<std::size_t>(LogNumber - 1)];
    s.Registers = EditRegisters->text();
    s.Sectors = EditSectors->text();
    s.Interval = EditInterval->text();
    s.BytesUsed = EditBytesUsed->text();
    s.BytesRemaining = EditBytesRemaining->text();
    // Neither mode checked: the meter's own mode is kept as it came.
    if (RadioScheduledMode->isChecked())
        s.LoggingTimer = 0;
    else
        StoreListIndex(CheckedRadioIndex(RadioContinuousMode, RadioIntervalMode), s.LoggingTimer);
    s.TrackBar = TrackBar->value();
    s.StartDate = Ombrel850::DataLogDays(DatePickerStartTime->date());
    // Dates and times are kept in separate fields; the time goes in with day zero, so that no
    // calendar date is mixed into it.
    s.StartTime = Ombrel850::DataLogDays(DayZero, TimePickerStartTime->time());
    s.EndDate = Ombrel850::DataLogDays(DatePickerEndTime->date());
    s.EndTime = Ombrel850::DataLogDays(DayZero, TimePickerEndTime->time());
    s.ScheduledMode = RadioScheduledMode->isChecked();
    s.ScheduledHour = EditScheduledHour->text();
    s.ScheduledMinute = EditScheduledMinute->text();
    const QStringList items = ListTexts(ListDataLogSet);
    // Both forms of the item list are written together, so that the next LoadSettings finds them
    // equal.
    form.DataLogItemLists[static_cast<std::size_t>(LogNumber - 1)] = items;
    s.DataLogSet = Ombrel850::ItemListToText(items);
    // A date on or before day zero gives a value of 0 or less and is replaced by 2000-01-01, the
    // same default LoadSettings uses for an unset date.
    for (double* date : { &s.StartDate, &s.EndDate })
        if (*date <= 0)
            *date = Year2000;
}

void TFrameOmb850_DataLogSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // A reply counts only if both its start and its length match one of this log's three blocks: 2
    // words of header, 117 of list or 8 of timing. The words are not decoded here; LoadSettings
    // refills the whole page from the form, replacing edits that have not been stored.
    const std::uint16_t header = Ombrel850::DataLogHeaderRegister(LogNumber);
    if ((start == header && words.size() == 2)
        || (start == Ombrel850::DataLogListRegister(LogNumber) && words.size() == 117)
        || (start == Ombrel850::DataLogTimingRegister(LogNumber) && words.size() == 8))
        LoadSettings();
}

void TFrameOmb850_DataLogSettings::UpdatePageEnabling(bool running)
{
    // Only the update depends on `running`; the parameter lists and edits can be used either way.
    ButtonUpdate->setEnabled(running);
}
