/*
 * Builds three variants of a meter information page on a common base that creates the captioned
 * values, the reset commands and the clock controls. Constructors first create every value and
 * then hide those the model or firmware lacks, so replies can be shown without asking which
 * variant is active. Values are found by object name, with the caption under the same name plus
 * "Caption". Replies pass through each page's table, which for two of the pages is preceded by a
 * shared one, to Show methods that decode the words into labels. Commands ask for confirmation
 * before they reach the form's queue or set its clock flag.
 */
#include "frmQP_MeterInfo.h"

#include "frmQuorvaP5Form.h"
#include "glbMain.h"
#include "glbNetModule.h"
#include "glbQuorvaPFormat.h"
#include "glbQuorvaPReads.h"
#include "glbQuorvaPWrites.h"
#include "glbRegisterWords.h"

#include "WrapRow.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

#include <span>

using namespace QuorvaP;

namespace {

// Serves both for hiding the module values and for resetting them to dashes, so a name added here
// takes part in both.
const char* const ModuleRows[] = { "LabelModuleType", "LabelMoHardVersion", "LabelMoSoftVersion", "LabelProfibusAddr" };

// The text of `count` registers from words[first] (the reply holds them: its count is exact).
QString TextAt(const QList<std::uint16_t>& words, int first, int count)
{
    return RegisterText(std::span<const std::uint16_t>(words.constData(), static_cast<std::size_t>(words.size()))
                            .subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

// Sets the active and inactive groups only, so the label keeps its own colour for the disabled
// state.
void SetColour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

// ---- TFrameQPMeterInfo ----

TFrameQPMeterInfo::TFrameQPMeterInfo(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
}

namespace {

// A line of the run-times panel (a caption, its value and its command), which wraps as whole pairs
// where the page is narrower than it; the lines stand one under another in the panel's first column.
TWrapRow* TimesLine(QFrame* panel, int row)
{
    // The value and the command of one line arrive in separate calls, so the line is looked up
    // first and created only by the first call for that row.
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    if (QLayoutItem* item = grid->itemAtPosition(row, 0))
        if (auto* line = dynamic_cast<TWrapRow*>(item->layout()))
            return line;
    // Created without a parent; addLayout below places it under the grid, which then owns it.
    auto* line = new TWrapRow;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(grid->horizontalSpacing());
    grid->addLayout(line, row, 0);
    return line;
}

} // namespace

// Creates a caption and a value and returns the value, so the caller can move or restyle it. The
// name must be unique within the page, because later updates look the label up by it.
QLabel* TFrameQPMeterInfo::Value(QFrame* panel, int row, int column, const char* caption, const char* name)
{
    auto* text = new QLabel(QString::fromLatin1(caption), panel);
    // HideValue and AlignTimesCaptions rely on this suffix.
    text->setObjectName(QLatin1String(name) + QStringLiteral("Caption"));
    auto* value = new QLabel(panel);
    value->setObjectName(QLatin1String(name));
    value->setMinimumWidth(120);
    MarkAsValue(value);
    // On the run-times panel the pair joins the wrapping line of its row, and the column argument
    // is ignored.
    if (panel->objectName() == QLatin1String(TimesPanel)) {
        TimesLine(panel, row)->AddPair(text, value);
        return value;
    }
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    // Pair column 1 becomes grid column 2 for the caption and 3 for the value.
    grid->addWidget(text, row, column * 2);
    grid->addWidget(value, row, column * 2 + 1);
    // Its second column goes under the first where the page is narrower than both.
    MarkValuePairs(panel);
    return value;
}

// Collects the captions by their name suffix, so it covers only those that exist when it is
// called.
void TFrameQPMeterInfo::AlignTimesCaptions(QFrame* panel)
{
    QList<QWidget*> captions;
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (label->objectName().endsWith(QStringLiteral("Caption")))
            captions += label;
    AlignCaptions(captions);
}

// The request is built together with the page and copied into the click handler, so each confirmed
// click queues the same text.
QPushButton* TFrameQPMeterInfo::Command(
    QFrame* panel, int row, const char* caption, const char* name, const char* question, const QString& request)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), panel);
    button->setObjectName(QLatin1String(name));
    MarkCommandControl(button);
    TimesLine(panel, row)->addWidget(button);
    // The question is captured as a bare pointer, so it has to outlive the button; the callers
    // pass string literals.
    connect(button, &QPushButton::clicked, this, [this, question, request] {
        // No read-back: the page's cyclic reads show the new values.
        if (Confirmed(QString::fromLatin1(question)))
            Form().CommandQueue += request;
    });
    return button;
}

// Takes up two lines, `row` for the clock and `row` + 1 for the time source. Call it after the
// panel's other values, because it ends by aligning the captions present by then.
void TFrameQPMeterInfo::AddClockRow(QFrame* panel, int row)
{
    Value(panel, row, 0, "Device Clock", "LabelDeviceTime");
    ButtonCaliClock = new QPushButton(QStringLiteral("Set Device Clock"), panel);
    ButtonCaliClock->setObjectName(QStringLiteral("ButtonCaliClock"));
    MarkCommandControl(ButtonCaliClock);
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameQPMeterInfo::ButtonCaliClockClick);
    TimesLine(panel, row)->addWidget(ButtonCaliClock);

    GroupBox20 = new QGroupBox(panel);
    GroupBox20->setObjectName(QStringLiteral("GroupBox20"));
    auto* box = new QGridLayout(GroupBox20);
    RadioButtonPCTime = new QRadioButton(QStringLiteral("Use PC Time"), GroupBox20);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    // The computer's time is the default source. Both radio buttons share the group box as parent,
    // which makes them exclude each other.
    RadioButtonPCTime->setChecked(true);
    RadioButtonCustomTime = new QRadioButton(GroupBox20);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    // The pickers start at the turn of the century, not at today.
    DatePickerCustomTime = new QDateEdit(QDate(2000, 1, 1), GroupBox20);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    DatePickerCustomTime->setCalendarPopup(true);
    TimePickerCustomTime = new QTimeEdit(QTime(0, 0, 0), GroupBox20);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    TimePickerCustomTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    box->addWidget(RadioButtonPCTime, 0, 0, 1, 3);
    box->addWidget(RadioButtonCustomTime, 1, 0);
    box->addWidget(DatePickerCustomTime, 1, 1);
    box->addWidget(TimePickerCustomTime, 1, 2);
    // Under the clock's line, where a narrow page cannot push it out of view.
    TimesLine(panel, row + 1)->addWidget(GroupBox20);
    AlignTimesCaptions(panel);
}

// Also works for a button or a group box: these have no caption label, so the second search simply
// finds nothing.
void TFrameQPMeterInfo::HideValue(const char* name)
{
    if (auto* control = findChild<QWidget*>(QLatin1String(name)))
        control->hide();
    if (auto* caption = findChild<QLabel*>(QLatin1String(name) + QStringLiteral("Caption")))
        caption->hide();
}

// A name the page does not have is ignored. This lets the shared handlers run on pages with
// different sets of labels.
void TFrameQPMeterInfo::SetText(const char* name, const QString& text)
{
    if (auto* label = findChild<QLabel*>(QLatin1String(name)))
        label->setText(text);
}

// Reports whether the control is hidden within the page, not whether it is on screen: a value of a
// page that is itself not displayed still counts as shown. An unknown name gives false.
bool TFrameQPMeterInfo::IsShown(const char* name) const
{
    auto* control = findChild<QWidget*>(QLatin1String(name));
    return control && control->isVisibleTo(const_cast<TFrameQPMeterInfo*>(this));
}

void TFrameQPMeterInfo::UpdatePageEnabling(bool running)
{
    // Each page supplies its own button names through EnabledCommands; a command missing from that
    // list is not switched with the connection.
    for (const QString& name : EnabledCommands())
        if (auto* button = findChild<QWidget*>(name))
            button->setEnabled(running);
    // The module is read again while the connection runs.
    if (running && ModuleDashesWhileRunning())
        for (const char* name : ModuleRows)
            SetText(name, QStringLiteral("--"));
}

// Two ways to set the clock: the computer's time is only flagged here and sent later, while a
// custom time is queued at once as a finished write.
void TFrameQPMeterInfo::ButtonCaliClockClick()
{
    if (!Confirmed(QStringLiteral("Are you sure you want to set device clock?")))
        return;
    if (!RadioButtonCustomTime->isChecked()) {
        // The logic form sends the computer's time as its next cyclic request.
        Form().ClockSyncPending = true;
        return;
    }
    // The register and the presence of a weekday depend on the page, so both come from its own
    // methods.
    Form().CommandQueue += QuorvaPClockWriteAt(
        ClockRegister(), DatePickerCustomTime->date(), TimePickerCustomTime->time(), ClockWriteHasWeekday());
}

// The pages name their type and hardware labels differently, so these names come from methods
// while the software and release date labels are fixed.
void TFrameQPMeterInfo::ShowIdentification(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPIdentificationTexts id = IdentificationTextsOf(words);
    // With the model enabled, type "A" and model "B" are shown as "A (B)".
    SetText(DeviceTypeLabel(),
        DeviceTypeWithModel() ? id.DeviceType + QStringLiteral(" (") + id.Model + QLatin1Char(')') : id.DeviceType);
    SetText(HardwareLabel(), id.Hardware);
    SetText("LabelSoftVersion", id.Software);
    SetText("LabelReleaseDate", id.ReleaseDate);
}

void TFrameQPMeterInfo::ShowSerialNumber(std::uint16_t, const QList<std::uint16_t>& words)
{
    SetText("LabelSerialNo", TextAt(words, 0, 16));
}

// Two registers, 0xF010 and 0xF025, lead here. A reply without a known module changes nothing, so
// it cannot wipe what the other one has shown.
void TFrameQPMeterInfo::ShowModule(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPModule module = ModuleOf(words);
    if (!module.Known)
        return;
    SetText("LabelModuleType", module.Type);
    SetText("LabelMoHardVersion", module.Hardware);
    SetText("LabelMoSoftVersion", module.Software);
}

// Two register pairs: words 0 and 1 hold the device time, words 2 and 3 the load time.
void TFrameQPMeterInfo::ShowRunTimes(std::uint16_t, const QList<std::uint16_t>& words)
{
    SetText("LabelDevRunTime", RunTimeText(SignedPairAt(words, 0), 1));
    SetText("LabelLoadRunTime", RunTimeText(SignedPairAt(words, 2), 1));
}

void TFrameQPMeterInfo::ShowClock(std::uint16_t, const QList<std::uint16_t>& words)
{
    SetText("LabelDeviceTime", ClockText(words));
}

void TFrameQPMeterInfo::ShowSystemFrequency(std::uint16_t, const QList<std::uint16_t>& words)
{
    SetText("LabelSysFreq", SystemFrequencyText(words[0]));
}

void TFrameQPMeterInfo::ShowProfibusAddress(const QList<std::uint16_t>& words)
{
    // Only a Profibus module has the address: the module reply must have been shown first.
    auto* module = findChild<QLabel*>(QStringLiteral("LabelModuleType"));
    // The emptiness test is needed because ShowOldMapReply calls this without checking the word
    // count. The module is recognised by the text that ShowModule wrote, so a changed type text
    // would stop the address from appearing.
    if (!words.isEmpty() && module && module->text().contains(QLatin1String("QEM-Profi")))
        SetText("LabelProfibusAddr", QString::number(words[0]));
}

// ---- TFrameQP_MeterInfo ----

TFrameQP_MeterInfo::TFrameQP_MeterInfo(const TQuorvaPPageOwner& owner)
    : TFrameQPMeterInfo(owner)
{
    setObjectName(QStringLiteral("FrameQP_MeterInfo"));
    QFrame* info = AddPanel(QStringLiteral("Panel120"));
    Value(info, 0, 0, "Device Type", "LabelDevName");
    // Shares its grid cell with "Module Type" on the next line. The firmware branch below hides
    // one or both, so the two never show together.
    Value(info, 0, 1, "Default Frequency", "LabelSysFreq");
    Value(info, 0, 1, "Module Type", "LabelModuleType");
    Value(info, 1, 0, "Hardware Version", "LabelFirmVersion");
    Value(info, 1, 1, "Hardware Version", "LabelMoHardVersion");
    Value(info, 2, 0, "Software Version", "LabelSoftVersion");
    Value(info, 2, 1, "Software Version", "LabelMoSoftVersion");
    Value(info, 3, 0, "Release Date", "LabelReleaseDate");
    Value(info, 4, 0, "Serial Number", "LabelSerialNo");
    Value(info, 4, 1, "QEM-Profi Address", "LabelProfibusAddr");
    QFrame* times = AddPanel(QLatin1String(TimesPanel));
    Value(times, 0, 0, "Device Run-Time", "LabelDevRunTime");
    Command(times, 0, "Reset Device Run-Time", "ButtonClearRunTime", "Are you sure you want to reset Device Run-Time?",
        DeviceRunTimeResetWrite(false));
    // Stands on the same line as "Load Run-Time"; the branches below leave just one of the two
    // visible.
    Value(times, 1, 0, "Device Temperature", "LabelDevTemp");
    Value(times, 1, 0, "Load Run-Time", "LabelLoadRunTime");
    Command(times, 1, "Reset Load Run-Time", "ButtonClearLoadRunTime", "Are you sure you want to reset Load Run-Time?",
        LoadRunTimeResetWrite(false));
    AddClockRow(times, 2);
    AddWidthReference();

    const int model = Form().ModelIndex;
    // Below 2.01 the module values go and the default frequency stays. Model 1 then keeps load
    // time and clock, while the others show the temperature instead.
    if (!FirmwareFrom(Form().FirmwareVersion, "2.01")) {
        for (const char* name : ModuleRows)
            HideValue(name);
        if (model == 1) {
            HideValue("LabelDevTemp");
        } else {
            // Hiding GroupBox20 also hides the radio buttons and pickers inside it. The two
            // buttons are listed separately because they are not part of a value.
            for (const char* name : { "LabelReleaseDate", "LabelSerialNo", "LabelLoadRunTime", "LabelDeviceTime",
                     "GroupBox20", "ButtonClearLoadRunTime", "ButtonCaliClock" })
                HideValue(name);
        }
    } else {
        HideValue("LabelSysFreq");
        HideValue("LabelDevTemp");
        // From 2.01 on, only model 1 keeps the module values.
        if (model != 1)
            for (const char* name : ModuleRows)
                HideValue(name);
    }
}

// The clock request carries a weekday from firmware 2.01 on; below that it is built without one.
bool TFrameQP_MeterInfo::ClockWriteHasWeekday() const
{
    return FirmwareFrom(Form().FirmwareVersion, "2.01");
}

// The load time button has another name here than on the other two pages, so the lists cannot be
// exchanged.
QStringList TFrameQP_MeterInfo::EnabledCommands() const
{
    return { QStringLiteral("ButtonClearRunTime"), QStringLiteral("ButtonClearLoadRunTime"),
        QStringLiteral("ButtonCaliClock") };
}

void TFrameQP_MeterInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The shared registers are tried first; the page's own table sees only what the shared one did
    // not take.
    if (ShowOldMapReply(start, words))
        return;
    // The clock entry gives two word counts, 6 and 7, and ShowOldClock tells them apart by size.
    // The other two entries accept one length each.
    static const TReplyCase<TFrameQP_MeterInfo> Cases[] = {
        { 0x047C, 2, 0, &TFrameQP_MeterInfo::ShowDeviceRunTime },
        { 0x0184, 6, 7, &TFrameQP_MeterInfo::ShowOldClock },
        { 0xF009, 1, 0, &TFrameQP_MeterInfo::ShowTemperature },
    };
    Dispatch<TFrameQP_MeterInfo>(*this, Cases, start, words);
}

void TFrameQP_MeterInfo::ShowDeviceRunTime(std::uint16_t, const QList<std::uint16_t>& words)
{
    SetText("LabelDevRunTime", RunTimeText(SignedPairAt(words, 0), 1));
}

void TFrameQP_MeterInfo::ShowOldClock(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Seven words are the layout the shared ShowClock reads; the six-word reply has its own text
    // function.
    if (words.size() == 7)
        return ShowClock(start, words);
    SetText("LabelDeviceTime", OldClockText(words));
}

void TFrameQP_MeterInfo::ShowTemperature(std::uint16_t, const QList<std::uint16_t>& words)
{
    SetText("LabelDevTemp", TemperatureText(words[0]));
}

// ---- TFrameQP5_MeterInfo ----

TFrameQP5_MeterInfo::TFrameQP5_MeterInfo(const TQuorvaPPageOwner& owner)
    : TFrameQPMeterInfo(owner)
{
    setObjectName(QStringLiteral("FrameQP5_MeterInfo"));
    QFrame* info = AddPanel(QStringLiteral("Panel147"));
    Value(info, 0, 0, "Device Type", "LabelDevType");
    // Shares its grid cell with "Module Type"; the firmware test below makes sure that at most one
    // of them is visible.
    Value(info, 0, 1, "Default Frequency", "LabelSysFreq");
    Value(info, 0, 1, "Module Type", "LabelModuleType");
    Value(info, 1, 0, "Hardware Version", "LabelHardVersion");
    Value(info, 1, 1, "Hardware Version", "LabelMoHardVersion");
    Value(info, 2, 0, "Software Version", "LabelSoftVersion");
    Value(info, 2, 1, "Software Version", "LabelMoSoftVersion");
    Value(info, 3, 0, "Release Date", "LabelReleaseDate");
    Value(info, 4, 0, "Serial Number", "LabelSerialNo");
    Value(info, 4, 1, "QEM-Profi Address", "LabelProfibusAddr");
    QFrame* times = AddPanel(QLatin1String(TimesPanel));
    Value(times, 0, 0, "Device Run-Time", "LabelDevRunTime");
    Command(times, 0, "Reset Device Run-Time", "ButtonClearRunTime", "Are you sure you want to reset Device Run-Time?",
        DeviceRunTimeResetWrite(false));
    Value(times, 1, 0, "Load Run-Time", "LabelLoadRunTime");
    Command(times, 1, "Reset Load Run-Time", "ButtonResetLoadTime", "Are you sure you want to reset Load Run-Time?",
        LoadRunTimeResetWrite(false));
    AddClockRow(times, 2);

    const int model = Form().ModelIndex;
    if (!FirmwareFrom(Form().FirmwareVersion, "2.01")) {
        for (const char* name : ModuleRows)
            HideValue(name);
        // Below 2.01 only model 2 keeps the clock.
        if (model != 2) {
            for (const char* name : { "LabelDeviceTime", "GroupBox20", "ButtonCaliClock" })
                HideValue(name);
            // The panel is shortened because its two clock lines are now empty.
            times->setFixedHeight(114);
        }
    } else {
        HideValue("LabelSysFreq");
        // The frequency is already hidden, so for models other than 2 the upper right cell shows
        // nothing.
        if (model != 2)
            for (const char* name : ModuleRows)
                HideValue(name);
    }
    AddWidthReference();
}

QStringList TFrameQP5_MeterInfo::EnabledCommands() const
{
    return { QStringLiteral("ButtonClearRunTime"), QStringLiteral("ButtonResetLoadTime"),
        QStringLiteral("ButtonCaliClock") };
}

void TFrameQP5_MeterInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if (ShowOldMapReply(start, words))
        return;
    // Only the clock is specific to this page, and it is accepted with seven words only.
    static const TReplyCase<TFrameQP5_MeterInfo> Cases[] = {
        { 0x0184, 7, 0, &TFrameQP5_MeterInfo::ShowClock },
    };
    Dispatch<TFrameQP5_MeterInfo>(*this, Cases, start, words);
}

// Handles the registers that two of the pages have in common. Returns true when the reply was
// taken, which tells the caller to leave its own table alone.
bool TFrameQPMeterInfo::ShowOldMapReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Handled before the table and for any length, so ShowProfibusAddress tests for an empty reply
    // itself.
    if (start == 0xFF00) {
        ShowProfibusAddress(words);
        return true;
    }
    // The word counts protect the handlers, which index without checks: ShowRunTimes, for
    // instance, reads two pairs and so needs all four words.
    static const TReplyCase<TFrameQPMeterInfo> Cases[] = {
        { 0x0180, 4, 0, &TFrameQPMeterInfo::ShowRunTimes },
        TableCase<TFrameQPMeterInfo>(0xF000, &TFrameQPMeterInfo::ShowIdentification),
        { 0xF010, 4, 0, &TFrameQPMeterInfo::ShowModule },
        { 0xF025, 4, 0, &TFrameQPMeterInfo::ShowModule },
        { 0xF040, 16, 0, &TFrameQPMeterInfo::ShowSerialNumber },
        { 0xF100, 3, 0, &TFrameQPMeterInfo::ShowSystemFrequency },
    };
    return Dispatch<TFrameQPMeterInfo>(*this, Cases, start, words);
}

// ---- TFrameQP9_MeterInfo ----

TFrameQP9_MeterInfo::TFrameQP9_MeterInfo(const TQuorvaPPageOwner& owner)
    : TFrameQPMeterInfo(owner)
{
    setObjectName(QStringLiteral("FrameQP9_MeterInfo"));
    QFrame* info = AddPanel(QStringLiteral("Panel147"));
    Value(info, 0, 0, "Device Type", "LabelDevType");
    Value(info, 0, 1, "Module Type", "LabelModuleType");
    Value(info, 1, 0, "Hardware Version", "LabelHardVersion");
    Value(info, 1, 1, "Hardware Version", "LabelMoHardVersion");
    Value(info, 2, 0, "Software Version", "LabelSoftVersion");
    Value(info, 2, 1, "Software Version", "LabelMoSoftVersion");
    Value(info, 3, 0, "Release Date", "LabelReleaseDate");
    // The module's release date exists only on this page, so it is not part of ModuleRows and has
    // to be named separately where module values are hidden or dashed.
    Value(info, 3, 1, "Release Date", "LabelMoReleaseDate");
    Value(info, 4, 0, "Manufacturer", "LabelManufacturer");
    Value(info, 5, 0, "Model", "LabelModel");
    Value(info, 6, 0, "Options", "LabelOptions");
    Value(info, 7, 0, "Serial Number", "LabelSerialNo");
    QFrame* times = AddPanel(QLatin1String(TimesPanel));
    Value(times, 0, 0, "Device Total Run-Time", "LabelDevTotalRunTime");
    Command(times, 0, "Reset Device Total Run-Time", "ButtonClearTotalRunTime",
        "Are you sure you want to reset Device Total Run-Time?", TotalRunTimeResetWrite());
    Value(times, 1, 0, "Device Run-Time", "LabelDevRunTime");
    // The resets shared with the other two pages are built with true here and with false there, so
    // the lines cannot be copied across unchanged.
    Command(times, 1, "Reset Device Run-Time", "ButtonClearRunTime", "Are you sure you want to reset Device Run-Time?",
        DeviceRunTimeResetWrite(true));
    Value(times, 2, 0, "Load Run-Time", "LabelLoadRunTime");
    Command(times, 2, "Reset Load Run-Time", "ButtonResetLoadTime", "Are you sure you want to reset Load Run-Time?",
        LoadRunTimeResetWrite(true));
    // The three run-time lines use rows 0 to 2, so the clock takes rows 3 and 4.
    AddClockRow(times, 3);

    QFrame* checks = AddPanel(QStringLiteral("Panel38"));
    auto* grid = static_cast<QGridLayout*>(checks->layout());
    auto* wiring = new QLabel(QStringLiteral("Results of Wiring Check"), checks);
    // Named by the caption pattern so that HideValue("MemoWiringCheck") removes the heading along
    // with the memo.
    wiring->setObjectName(QStringLiteral("MemoWiringCheckCaption"));
    grid->addWidget(wiring, 0, 0, 1, 2);
    MemoWiringCheck = new QPlainTextEdit(checks);
    MemoWiringCheck->setObjectName(QStringLiteral("MemoWiringCheck"));
    MemoWiringCheck->setReadOnly(true);
    MemoWiringCheck->setFrameShape(QFrame::NoFrame);
    MemoWiringCheck->setFixedSize(217, 89);
    QPalette palette = MemoWiringCheck->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    MemoWiringCheck->setPalette(palette);
    // The memo covers rows 1 to 3 of grid columns 0 and 1. The seal and tariff values use pair
    // column 1, which is grid columns 2 and 3, and stay clear of it.
    grid->addWidget(MemoWiringCheck, 1, 0, 3, 2);
    QLabel* seal = Value(checks, 0, 1, "Seals Status", "LabelSealStatus");
    Value(checks, 1, 1, "Current Tariff", "LabelCurrentTariff");

    const int model = Form().ModelIndex;
    // Models 0 and 1 lose only the tariff, model 2 keeps everything, and models from 3 on lose the
    // module, wiring and tariff values.
    if (model <= 1) {
        HideValue("LabelCurrentTariff");
    } else if (model >= 3) {
        for (const char* name : { "LabelModuleType", "LabelMoHardVersion", "LabelMoSoftVersion", "LabelMoReleaseDate",
                 "MemoWiringCheck", "LabelCurrentTariff" })
            HideValue(name);
        // "Seals Status" moves to the first column.
        QLabel* caption = findChild<QLabel*>(QStringLiteral("LabelSealStatusCaption"));
        // Taken out of the grid before being added again, so that neither label keeps its old
        // cell. The target cells are free to the eye because the wiring heading there was hidden
        // above.
        grid->removeWidget(caption);
        grid->removeWidget(seal);
        grid->addWidget(caption, 0, 0);
        grid->addWidget(seal, 0, 1);
    }
    AddWidthReference();
}

QStringList TFrameQP9_MeterInfo::EnabledCommands() const
{
    return { QStringLiteral("ButtonClearTotalRunTime"), QStringLiteral("ButtonClearRunTime"),
        QStringLiteral("ButtonResetLoadTime"), QStringLiteral("ButtonCaliClock") };
}

void TFrameQP9_MeterInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Each count matches the highest word its handler reads: 13 words for the clock and three
    // run-time pairs, 40 for the three manufacturer texts.
    static const TReplyCase<TFrameQP9_MeterInfo> Cases[] = {
        { 0x2280, 13, 0, &TFrameQP9_MeterInfo::ShowClockAndRunTimes },
        { 0x22C0, 3, 0, &TFrameQP9_MeterInfo::ShowWiringCheck },
        TableCase<TFrameQP9_MeterInfo>(0xF000, &TFrameQP9_MeterInfo::ShowIdentification),
        { 0xF010, 7, 0, &TFrameQP9_MeterInfo::ShowNewModule },
        { 0xF025, 7, 0, &TFrameQP9_MeterInfo::ShowNewModule },
        { 0xF040, 16, 0, &TFrameQP9_MeterInfo::ShowSerialNumber },
        { 0xF068, 40, 0, &TFrameQP9_MeterInfo::ShowManufacturer },
    };
    Dispatch<TFrameQP9_MeterInfo>(*this, Cases, start, words);
}

// The clock is read from the front of the block. The pairs at 7, 9 and 11 are total, load and
// device time, an order that differs from the one on the page.
void TFrameQP9_MeterInfo::ShowClockAndRunTimes(std::uint16_t start, const QList<std::uint16_t>& words)
{
    ShowClock(start, words);
    SetText("LabelDevTotalRunTime", RunTimeText(SignedPairAt(words, 7), 2));
    SetText("LabelLoadRunTime", RunTimeText(SignedPairAt(words, 9), 2));
    SetText("LabelDevRunTime", RunTimeText(SignedPairAt(words, 11), 2));
}

// Word 0 holds the wiring result, word 1 the seals and word 2 the tariff.
void TFrameQP9_MeterInfo::ShowWiringCheck(std::uint16_t, const QList<std::uint16_t>& words)
{
    // An unchanged memo is not rewritten (it keeps the user's scroll position and selection).
    const QString text = WiringCheckText(words[0]);
    // Compares with the text stored as a property, not with the memo's content, because the line
    // ends are converted before display and the two could differ. A memo hidden for the model is
    // left alone.
    if (MemoWiringCheck->isVisibleTo(this) && MemoWiringCheck->property("wiringText").toString() != text) {
        MemoWiringCheck->setProperty("wiringText", text);
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        MemoWiringCheck->setPlainText(shown);
    }
    // Used without a null test, so the constructor must go on creating this label for every model.
    auto* seal = findChild<QLabel*>(QStringLiteral("LabelSealStatus"));
    const bool sealed = Sealed(words[1]);
    seal->setText(sealed ? QStringLiteral("Sealed") : QStringLiteral("Open"));
    SetColour(seal, sealed ? QColor(255, 0, 0) : QColor(0, 0, 255));
    SetText("LabelCurrentTariff", CurrentTariffText(words[2]));
}

// Unlike ShowModule, an unknown module replaces all four values with dashes, so data of an earlier
// module does not stay on screen.
void TFrameQP9_MeterInfo::ShowNewModule(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPModule module = ModuleOf(words);
    if (!module.Known) {
        for (const char* name : { "LabelModuleType", "LabelMoHardVersion", "LabelMoSoftVersion", "LabelMoReleaseDate" })
            SetText(name, QStringLiteral("--"));
        return;
    }
    SetText("LabelModuleType", module.Type);
    SetText("LabelMoHardVersion", module.Hardware);
    SetText("LabelMoSoftVersion", module.Software);
    SetText("LabelMoReleaseDate", module.ReleaseDate);
}

// Three texts lie end to end in 40 words: manufacturer 0 to 15, model 16 to 31 and options 32 to
// 39.
void TFrameQP9_MeterInfo::ShowManufacturer(std::uint16_t, const QList<std::uint16_t>& words)
{
    SetText("LabelManufacturer", TextAt(words, 0, 16));
    SetText("LabelModel", TextAt(words, 16, 16));
    SetText("LabelOptions", TextAt(words, 32, 8));
}
