/*
 * Builds the page for a meter's identity, status, clock and run-times, and sends the clock and
 * run-time commands. The constructor creates the values as labels with object names and the reply
 * handlers find them again by name, so the names must match in both places. A register reply
 * enters through ShowRegisterReply, which picks the handler that turns the words into label text.
 * Commands go the other way: a confirmed click queues a write in the form or sets a flag there.
 * The form's model index and firmware version decide which labels show.
 */
#include "frmOmb850_MeterInfo.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "WrapRow.h"
#include "cstOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"
#include "glbNetModule.h"
#include "glbOmbrel850Decode.h"
#include "glbOmbrel850Format.h"
#include "glbOmbrel850Writes.h"
#include "glbSettingsField.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <span>

namespace {

QString TextOf(const QList<std::uint16_t>& w)
{
    return RegisterText(std::span<const std::uint16_t>(w.constData(), static_cast<std::size_t>(w.size())));
}

// The register pair is one count in hundredths of an hour, high word first: a count of 12345 gives
// 123.45 Hours.
QString Hours(std::uint16_t high, std::uint16_t low)
{
    return FloatToStr(Ombrel850::LongOf(high, low) / 100.0) + QStringLiteral(" Hours");
}

// Only the active and inactive colour groups change. The disabled group keeps its own colour, so a
// label switched off, as ShowSealFunction can do, still looks greyed whatever was set here.
void Colour(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

TFrameOmb850_MeterInfo::TFrameOmb850_MeterInfo(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    QFrame* info = AddPanel(QStringLiteral("Panel2"));
    auto* grid = static_cast<QGridLayout*>(info->layout());
    // The box gets its grid at once because AddNamed casts the box's layout to a grid without a
    // check.
    const auto group = [info](const char* name, const char* title) {
        auto* box = new QGroupBox(QString::fromLatin1(title), info);
        box->setObjectName(QLatin1String(name));
        new QGridLayout(box);
        return box;
    };
    QGroupBox* device = group("GroupBox3", "Device");
    AddNamed(device, "Device Type", "Label3", "LabelDevName");
    AddNamed(device, "Hardware Version", "Label4", "LabelFirmVersion");
    AddNamed(device, "Software Version", "Label5", "LabelSoftVersion");
    AddNamed(device, "Release Date", "Label6", "ModifyDate");
    AddNamed(device, "Serial Number", "Label7", "labelSerial");
    AddNamed(device, "Seals Status", "Label11", "LabelSealStatus");
    AddNamed(device, "Allow Programming", "Label13", "LabelAllowProgram");
    AddNamed(device, "Model", "Label14", "LabelModel");
    AddNamed(device, "Manufacturer", "Label16", "LabelManufacturer");
    QGroupBox* display = group("GroupBox1", "Display Module");
    AddNamed(display, "Hardware Version", "Label20", "LabelDisplayFirmVersion");
    AddNamed(display, "Software Version", "Label21", "LabelDiaplaySoftVersion");
    AddNamed(display, "Release Date", "Label22", "LabelDisplayModifyDate");
    AddNamed(display, "Device Type", "Label23", "LabelDisplayModuleType");
    QGroupBox* net = group("GroupBoxNet", "Net Module");
    AddNamed(net, "Hardware Version", "Label30", "LabelNetFirmVersion");
    AddNamed(net, "Software Version", "Label31", "LabelNetSoftVersion");
    AddNamed(net, "Release Date", "Label32", "LabelNetModifyDate");
    AddNamed(net, "Device Type", "Label33", "LabelNetModuleType");
    grid->addWidget(device, 0, 0, 2, 1);
    grid->addWidget(display, 0, 1);
    grid->addWidget(net, 1, 1);

    QFrame* clock = AddPanel(QStringLiteral("Panel116"));
    auto* clockGrid = static_cast<QGridLayout*>(clock->layout());
    auto* values = new QWidget(clock);
    new QGridLayout(values);
    AddNamed(values, "Device Clock", "Label40", "DeviceClock");
    AddNamed(values, "Device Run-Time", "Label41", "LabelDevRunTime");
    AddNamed(values, "Battery Run-Time", "Lable11", "LableBatteryRunTime");
    clockGrid->addWidget(values, 0, 0, 1, 3);
    auto* choice = new QGroupBox(clock);
    choice->setObjectName(QStringLiteral("GroupBoxClock"));
    auto* choiceLayout = new QHBoxLayout(choice);
    // Qt keeps the two radio buttons exclusive because they share a parent. The custom one carries
    // no text; the date and time editors after it in the row show what it selects.
    RadioButtonPCTime = new QRadioButton(QStringLiteral("Use PC Time"), choice);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    RadioButtonPCTime->setChecked(true);
    RadioButtonCustomTime = new QRadioButton(choice);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    DatePickerCustomTime = new QDateEdit(QDate::currentDate(), choice);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    DatePickerCustomTime->setCalendarPopup(true);
    // The meter's clock counts the years of this century only.
    DatePickerCustomTime->setDateRange(QDate(2000, 1, 1), QDate(2099, 12, 31));
    DatePickerCustomTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    TimePickerCustomTime = new QTimeEdit(QTime::currentTime(), choice);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    TimePickerCustomTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    for (QWidget* w : std::initializer_list<QWidget*> {
             RadioButtonPCTime, RadioButtonCustomTime, DatePickerCustomTime, TimePickerCustomTime })
        choiceLayout->addWidget(w);
    clockGrid->addWidget(choice, 1, 0, 1, 3);
    const auto button = [clock](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), clock);
        b->setObjectName(QLatin1String(name));
        MarkCommandControl(b);
        return b;
    };
    ButtonCaliClock = button("ButtonCaliClock", "Set Device Clock");
    ButtonClearRunTime = button("ButtonClearRunTime", "Reset Device Run-Time");
    ButtonResetBetteryRunTime = button("ButtonResetBetteryRunTime", "Reset Battery Run-Time");
    // The buttons go on in a further line where the page is narrower than the three of them.
    auto* buttons = new QWidget(clock);
    auto* buttonRow = new TWrapRow(buttons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : { ButtonCaliClock, ButtonClearRunTime, ButtonResetBetteryRunTime }) {
        // The buttons were created under the clock panel and move to the row's own widget, whose
        // layout places them.
        b->setParent(buttons);
        buttonRow->addWidget(b);
    }
    clockGrid->addWidget(buttons, 2, 0, 1, 3);
    connect(ButtonCaliClock, &QPushButton::clicked, this, [this] { ButtonCaliClockClick(); });
    connect(ButtonClearRunTime, &QPushButton::clicked, this, [this] { ButtonClearRunTimeClick(); });
    connect(ButtonResetBetteryRunTime, &QPushButton::clicked, this, [this] { ButtonResetBetteryRunTimeClick(); });
    AddWidthReference();

    // This must come after the labels are made, as Find's result is used there unchecked.
    ApplySealVisibility();
    if (Form().ModelIndex >= 2) {
        // No battery on the 18-input models.
        for (QWidget* w : { static_cast<QWidget*>(Find("Lable11")), static_cast<QWidget*>(Find("LableBatteryRunTime")),
                 static_cast<QWidget*>(ButtonResetBetteryRunTime) })
            w->hide();
    } else {
        // These labels are hidden, not removed, so ShowProgramming, which uses its label
        // unchecked, still finds it on these models.
        for (const char* name :
            { "Label14", "LabelModel", "Label16", "LabelManufacturer", "Label13", "LabelAllowProgram" })
            Find(name)->hide();
    }
}

// Adds a caption and a value as the next row of the box's grid. A row holds exactly two widgets,
// so half the item count is the next free row: with two rows filled the count is 4 and the new
// pair goes to row 2, counted from 0. Any other widget added to such a grid would upset this.
QLabel* TFrameOmb850_MeterInfo::AddNamed(
    QWidget* box, const QString& caption, const char* captionName, const char* name)
{
    auto* grid = static_cast<QGridLayout*>(box->layout());
    const int row = grid->count() / 2;
    auto* text = new QLabel(caption, box);
    text->setObjectName(QLatin1String(captionName));
    auto* value = new QLabel(box);
    value->setObjectName(QLatin1String(name));
    value->setMinimumWidth(110);
    MarkAsValue(value);
    grid->addWidget(text, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

// Searches the whole tree below the page, so the panels and boxes in between do not matter. An
// unknown name gives null, and apart from SetText the callers do not check for it, so a label
// renamed in the constructor must be renamed in them too.
QLabel* TFrameOmb850_MeterInfo::Find(const char* name) const
{
    return findChild<QLabel*>(QLatin1String(name));
}

// A name without a label is passed over silently, so a misspelt name shows only as a value that
// stays empty.
void TFrameOmb850_MeterInfo::SetText(const char* name, const QString& text)
{
    if (QLabel* label = Find(name))
        label->setText(text);
}

// Decides anew on every call, so a hidden seal row comes back once the form holds a late enough
// firmware version. ShowIdentification calls it again for that reason. Models from index 2 show
// the row whatever the firmware.
void TFrameOmb850_MeterInfo::ApplySealVisibility()
{
    // The 8-input models report their seals from firmware "2.10".
    const bool shown = Form().ModelIndex >= 2 || FirmwareFrom(Form().FirmwareVersion, "2.10");
    Find("Label11")->setVisible(shown);
    Find("LabelSealStatus")->setVisible(shown);
}

void TFrameOmb850_MeterInfo::UpdatePageEnabling(bool running)
{
    for (QPushButton* b : { ButtonCaliClock, ButtonResetBetteryRunTime, ButtonClearRunTime })
        b->setEnabled(running);
}

void TFrameOmb850_MeterInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // A row pairs a start register and word count with its handler. Handlers index the words
    // without checking the size, so the count must cover the highest index used: ShowRunTimes
    // reads w[3] and needs its 4 words, 0x1050 to 0x1053, with the clock following at 0x1054.
    static const TReplyCase<TFrameOmb850_MeterInfo> Cases[] = {
        TableCase<TFrameOmb850_MeterInfo>(0xF000, &TFrameOmb850_MeterInfo::ShowIdentification),
        { 0xF040, 16, 0, &TFrameOmb850_MeterInfo::ShowSerial },
        { 0x7000, 15, 0, &TFrameOmb850_MeterInfo::ShowModel },
        { 0x700F, 15, 0, &TFrameOmb850_MeterInfo::ShowManufacturer },
        { 0xF125, 1, 0, &TFrameOmb850_MeterInfo::ShowSealFunction },
        { 0x08B0, 1, 0, &TFrameOmb850_MeterInfo::ShowSealState },
        { 0x08F1, 1, 0, &TFrameOmb850_MeterInfo::ShowProgramming },
        { 0x1050, 4, 0, &TFrameOmb850_MeterInfo::ShowRunTimes },
        { 0x1054, 7, 0, &TFrameOmb850_MeterInfo::ShowClock },
    };
    Dispatch<TFrameOmb850_MeterInfo>(*this, Cases, start, words);
}

// The reply holds records of one layout: characters 0-3 are the type, 4-7 the hardware version,
// 8-11 the software version and 12-17 the date as yymmdd. The meter's record is taken at 0, the
// display module's at 9 and the net module's at 18.
void TFrameOmb850_MeterInfo::ShowIdentification(std::uint16_t, const QList<std::uint16_t>& w)
{
    const QString meter = Ombrel850::IdentificationRecordText(w, 0);
    QString name = QStringLiteral("Unknown");
    // The name depends on the first two letters and the fourth character; the third is not looked
    // at. HC01 shows as HC01 (Ombrel 851), HS02 as HS02 (Unknown). The text must have at least
    // four characters, since at() takes no position past the end.
    const QString letters = meter.left(2);
    const QChar digit = meter.at(3);
    if (letters == QLatin1String("HC") && digit == QLatin1Char('1'))
        name = QStringLiteral("Ombrel 851");
    else if (letters == QLatin1String("HC") && digit == QLatin1Char('2'))
        name = QStringLiteral("Ombrel 852");
    else if (letters == QLatin1String("HS") && digit == QLatin1Char('1'))
        name = QStringLiteral("Ombrel 861");
    SetText("LabelDevName", PrintableText(meter.left(4)) + QStringLiteral(" (") + name + QLatin1Char(')'));
    SetText("LabelFirmVersion", PrintableText(meter.mid(4, 4)));
    SetText("LabelSoftVersion", PrintableText(meter.mid(8, 4)));
    SetText("ModifyDate",
        QStringLiteral("20") + PrintableText(meter.mid(12, 2)) + QLatin1Char('-') + PrintableText(meter.mid(14, 2))
            + QLatin1Char('-') + PrintableText(meter.mid(16, 2)));
    struct TModule {
        int First;
        const char* Type;
        const char* Hardware;
        const char* Software;
        const char* Date;
    };
    static const TModule Modules[] = {
        { 9, "LabelDisplayModuleType", "LabelDisplayFirmVersion", "LabelDiaplaySoftVersion", "LabelDisplayModifyDate" },
        { 18, "LabelNetModuleType", "LabelNetFirmVersion", "LabelNetSoftVersion", "LabelNetModifyDate" },
    };
    for (const TModule& m : Modules) {
        const QString record = Ombrel850::IdentificationRecordText(w, m.First);
        SetText(m.Type, PrintableText(record.left(4)));
        SetText(m.Hardware, PrintableText(record.mid(4, 4)));
        SetText(m.Software, PrintableText(record.mid(8, 4)));
        // The date is tested as a whole before it is cut: 231105 becomes 2023-11-05, while an
        // empty text leaves the label empty instead of showing a bare 20--.
        const QString date = PrintableText(record.mid(12, 6));
        SetText(m.Date,
            date.isEmpty() ? QString()
                           : QStringLiteral("20") + date.left(2) + QLatin1Char('-') + date.mid(2, 2) + QLatin1Char('-')
                    + date.mid(4, 2));
    }
    ApplySealVisibility();
}

void TFrameOmb850_MeterInfo::ShowSerial(std::uint16_t, const QList<std::uint16_t>& w)
{
    SetText("labelSerial", TextOf(w));
}

void TFrameOmb850_MeterInfo::ShowModel(std::uint16_t, const QList<std::uint16_t>& w)
{
    SetText("LabelModel", TextOf(w));
}

void TFrameOmb850_MeterInfo::ShowManufacturer(std::uint16_t, const QList<std::uint16_t>& w)
{
    SetText("LabelManufacturer", TextOf(w));
}

// Zero greys the status out but leaves its text. This and ShowSealState may run in either order,
// since one sets only the enabled state and the other only text and colour.
void TFrameOmb850_MeterInfo::ShowSealFunction(std::uint16_t, const QList<std::uint16_t>& w)
{
    Find("LabelSealStatus")->setEnabled(w[0] != 0);
}

// Exactly 10 means sealed; any other value shows as Open.
void TFrameOmb850_MeterInfo::ShowSealState(std::uint16_t, const QList<std::uint16_t>& w)
{
    QLabel* label = Find("LabelSealStatus");
    const bool sealed = w[0] == 10;
    label->setText(sealed ? QStringLiteral("Sealed") : QStringLiteral("Open"));
    Colour(label, sealed ? QColor(255, 0, 0) : QColor(0, 0, 255));
}

// The value 10 means yes here, with the colours reversed against the seal status: 10 is blue here
// and red there.
void TFrameOmb850_MeterInfo::ShowProgramming(std::uint16_t, const QList<std::uint16_t>& w)
{
    QLabel* label = Find("LabelAllowProgram");
    const bool allowed = w[0] == 10;
    label->setText(allowed ? QStringLiteral("Yes") : QStringLiteral("No"));
    Colour(label, allowed ? QColor(0, 0, 255) : QColor(255, 0, 0));
}

// The battery pair is used only for model index 0 and 1; on the other models the constructor has
// hidden its label.
void TFrameOmb850_MeterInfo::ShowRunTimes(std::uint16_t, const QList<std::uint16_t>& w)
{
    SetText("LabelDevRunTime", Hours(w[0], w[1]));
    if (Form().ModelIndex <= 1)
        SetText("LableBatteryRunTime", Hours(w[2], w[3]));
}

void TFrameOmb850_MeterInfo::ShowClock(std::uint16_t, const QList<std::uint16_t>& w)
{
    SetText("DeviceClock", Ombrel850::FormatClock(w));
}

// The two choices take different routes. A custom time is built into a write and queued at once,
// while PC time only sets ClockSyncPending and leaves the write to the form, so no time is fixed
// at the click.
void TFrameOmb850_MeterInfo::ButtonCaliClockClick()
{
    if (!Confirmed(QStringLiteral("Are you sure you want to set device clock?")))
        return;
    if (RadioButtonCustomTime->isChecked()) {
        // The write is built before QueueRequests is entered, so when building it throws
        // EConvertError nothing is queued and the user sees the error text.
        try {
            Form().QueueRequests(
                { Ombrel850CustomClockWrite(DatePickerCustomTime->date(), TimePickerCustomTime->time()) });
        } catch (const EConvertError& e) {
            Prompts::Message(
                PromptIcon::Error, QString::fromLatin1(cstOmbrel850::ErrorCaption), QString::fromUtf8(e.what()));
        }
    } else
        Form().ClockSyncPending = true;
}

// The click leaves the shown run-time alone; the label changes with the next run-time reply. The
// battery reset works the same way with its own clear command.
void TFrameOmb850_MeterInfo::ButtonClearRunTimeClick()
{
    if (Confirmed(QStringLiteral("Are you sure you want to reset device run-time?")))
        Form().QueueRequests({ Ombrel850ClearWrite(TOmbrel850Clear::RunTime) });
}

void TFrameOmb850_MeterInfo::ButtonResetBetteryRunTimeClick()
{
    if (Confirmed(QStringLiteral("Are you sure you want to reset battery run-time?")))
        Form().QueueRequests({ Ombrel850ClearWrite(TOmbrel850Clear::BatteryRunTime) });
}
