/*
 * Builds and runs the pages for a DC meter: real-time metering for the 620 and 640 groups, and
 * device information, all on a shared base page. Register replies enter through ShowRegisterReply,
 * which picks a handler by start register and word count; the handler formats word pairs into
 * labels. User actions go the other way: a click is confirmed or prompted for, then appended as
 * comma-separated hex text in Modbus style to the form's CommandQueue. The form also holds the
 * state shared by the pages, such as firmware version, group and counter flags. Constructors read
 * firmware and group once to hide what the meter lacks, so the form must know them before a page
 * is built.
 */
#include "frmFR6Pages.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "cstFerix600.h"
#include "frmFerix600.h"
#include "frmFerix600Form.h"
#include "glbFerix600Format.h"
#include "glbMain.h"

#include <QAbstractItemView>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

using namespace cstFerix600;

namespace {

// The cast is unchecked: the panel must already carry a QGridLayout when it gets here.
QGridLayout* GridOf(QWidget* panel)
{
    return static_cast<QGridLayout*>(panel->layout());
}

} // namespace

// ---- Page base ----

TFrameFR6Page::TFrameFR6Page(TFormFerix600& owner)
    : TFrameDevicePage(owner.PageHost, owner.Ferix600Form())
    , Owner(owner)
{
}

TFormFerix600Form& TFrameFR6Page::Form() const
{
    return Owner.Ferix600Form();
}

// A page that expects no register replies drops them here; the pages below override this with
// their own tables.
void TFrameFR6Page::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

// The list may be shorter than two entries; a relay without a value keeps the text it had. That
// text matters beyond display, because ToggleRelay reads the label to decide which way to switch.
void TFrameFR6Page::ShowCoilStatus(const QList<bool>& values)
{
    if (values.size() >= 1)
        ShowOnOff(LabelRO1, values[0]);
    if (values.size() >= 2)
        ShowOnOff(LabelRO2, values[1]);
}

void TFrameFR6Page::UpdatePageEnabling(bool running)
{
    // DeviceActions holds the buttons, entered by AddButton and AddSpeedButton, and the click
    // labels, entered by the page constructors. A control left out of it would stay usable while
    // the connection is stopped.
    for (QWidget* control : DeviceActions)
        control->setEnabled(running);
}

void TFrameFR6Page::Queue(const QString& request)
{
    // Appends only and waits for nothing, so a label keeps its old value until a later reply
    // brings the new one.
    Form().CommandQueue += request;
}

// Lets the user overwrite a 32-bit value held in two registers starting at reg. The label's
// present text seeds the input box, and unitMark tells where the number ends. Nothing is queued if
// the password check fails, the dialog is cancelled or the text doesn't convert.
void TFrameFR6Page::Preset(
    QLabel* label, const QString& unitMark, const char* caption, const char* prompt, std::uint16_t reg)
{
    if (!Form().CheckDevicePassword())
        return;
    QString value = label->text();
    const int cut = value.indexOf(unitMark);
    // With the mark " k", a label reading "12.34 kWh" is offered as "12.34". If the mark isn't
    // found, the whole text is offered.
    if (cut >= 0)
        value.truncate(cut);
    if (!InputTextDialog(QString::fromLatin1(caption), QString::fromLatin1(prompt), value, &Form().font()))
        return;
    // TextToHundredths reports bad input by throwing. Since it runs before Queue, a rejected text
    // leaves the queue untouched and only brings up the message.
    try {
        const std::int32_t hundredths = TextToHundredths(value);
        // Device 01, function 10 (write multiple registers), start register, two registers, four
        // data bytes. The literal before the register has no trailing comma, so the helpers must
        // bring their own. The unsigned cast keeps the bit pattern: -1 goes out as FFFFFFFF.
        Queue(QStringLiteral("01,10") + WordHexFields(reg) + QStringLiteral(",00,02,04")
            + LongHexFields(static_cast<std::uint32_t>(hundredths)));
    } catch (const std::exception& e) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromUtf8(e.what()));
    }
}

// Asks for the opposite of the state last shown, then queues a single-coil write. The relay number
// is one-based, the coil address zero-based.
void TFrameFR6Page::ToggleRelay(int relay, QLabel* state)
{
    // A missing label, or one that doesn't read exactly as the On text, counts as off, so the
    // offer is then to switch on.
    const bool on = state && state->text() == QLatin1String(cstFerix600::On);
    if (!Confirmed(QString::fromLatin1(on ? RelayOffText : RelayOnText).arg(relay)))
        return;
    // Relay 2 while off gives "01,05,00,01,FF,00"; while on, "01,05,00,01,00,00". FF00 and 0000
    // are the two values Modbus defines for a coil write. The address is written in decimal, which
    // equals hex for coils 0 and 1.
    Queue(QStringLiteral("01,05,00,%1,%2,00").arg(relay - 1, 2, 10, QLatin1Char('0')).arg(on ? "00" : "FF"));
}

// Returns x as the column and y as the row, the reverse of the row-first order that grid calls
// take. The widget must be an item of its parent's own grid.
QPoint TFrameFR6Page::CellOf(QWidget* value)
{
    QGridLayout* grid = GridOf(value->parentWidget());
    int row = 0;
    int column = 0;
    int rowSpan = 0;
    int columnSpan = 0;
    grid->getItemPosition(grid->indexOf(value), &row, &column, &rowSpan, &columnSpan);
    return { column, row };
}

// Hides or shows a value together with its caption, so that no caption is left standing alone. A
// value in column 0 has no cell before it and is switched by itself.
void TFrameFR6Page::ShowValue(QLabel* value, bool shown)
{
    const QPoint cell = CellOf(value);
    // The caption stands in the cell before its value.
    if (QLayoutItem* caption
        = cell.x() > 0 ? GridOf(value->parentWidget())->itemAtPosition(cell.y(), cell.x() - 1) : nullptr)
        if (QWidget* w = caption->widget())
            w->setVisible(shown);
    value->setVisible(shown);
}

// Takes the next two rows of the panel and puts a control button beside each state. The button row
// is looked up from the label, so the relays needn't start at row 0.
void TFrameFR6Page::AddRelays(QFrame* panel)
{
    LabelRO1 = AddValue(panel, QStringLiteral("Relay 1:"), QStringLiteral("LabelRO1"), 1);
    LabelRO2 = AddValue(panel, QStringLiteral("Relay 2:"), QStringLiteral("LabelRO2"), 1);
    for (int relay : { 1, 2 }) {
        QLabel* state = relay == 1 ? LabelRO1 : LabelRO2;
        QToolButton* button = AddSpeedButton(panel, CellOf(state).y(), 2, QStringLiteral("SpeedRO%1").arg(relay),
            QStringLiteral("Control"), QStringLiteral("Control Relay"));
        connect(button, &QToolButton::clicked, this, [this, relay, state] { ToggleRelay(relay, state); });
    }
}

namespace {
// Pixels at the 8 pt design size; changeEvent scales it for larger fonts.
constexpr int ValueWidth = 110;
}

// Does the base class's work and also records the value's column, so that changeEvent can widen it
// later. A value added through the base class directly would miss that.
QLabel* TFrameFR6Page::AddValue(QFrame* panel, const QString& caption, const QString& name, int columns)
{
    QLabel* value = TFrameDevicePage::AddValue(panel, caption, name, columns);
    KeepValueColumn(value);
    return value;
}

TDeviceClickLabel* TFrameFR6Page::AddClickValue(QFrame* panel, const QString& caption, const QString& name, int columns)
{
    TDeviceClickLabel* value = TFrameDevicePage::AddClickValue(panel, caption, name, columns);
    KeepValueColumn(value);
    return value;
}

void TFrameFR6Page::KeepValueColumn(QLabel* value)
{
    // The column holds the design width; the label itself may grow with its text.
    value->setMinimumWidth(0);
    QGridLayout* grid = GridOf(value->parentWidget());
    const int column = CellOf(value).x();
    grid->setColumnMinimumWidth(column, ValueWidth);
    // A column is entered once for each value in it. The repeats do no harm, since changeEvent
    // just sets the same width again.
    ValueColumns += { grid, column };
}

// Gives the spare width to an empty column just past the last one, which keeps captions and values
// together at the left. Call it after the last widget is added: a column added later would land on
// the stretching one.
void TFrameFR6Page::FinishPanels()
{
    // A panel with a list lets the list take its width.
    for (QFrame* panel : findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()); grid && !panel->findChild<QAbstractItemView*>())
            grid->setColumnStretch(grid->columnCount(), 1);
}

void TFrameFR6Page::changeEvent(QEvent* event)
{
    TFrameDevicePage::changeEvent(event);
    if (event->type() != QEvent::FontChange)
        return;
    // At 12 pt the ratio is 1.5 and the columns become 165 wide. Fonts under 8 pt, and fonts sized
    // in pixels, for which Qt reports -1, stay at 1.0, so a column never gets narrower than its
    // design width.
    const double ratio = std::max(1.0, font().pointSizeF() / 8.0);
    for (const auto& [grid, column] : ValueColumns)
        grid->setColumnMinimumWidth(column, static_cast<int>(ValueWidth * ratio));
}

QPushButton* TFrameFR6Page::AddButton(QFrame* panel, int row, int column, const QString& caption, const QString& name)
{
    auto* button = new QPushButton(caption, panel);
    button->setObjectName(name);
    GridOf(panel)->addWidget(button, row, column);
    // Every button of these pages sends to the meter: none goes while the connection is stopped.
    DeviceActions += button;
    MarkCommandControl(button);
    return button;
}

QToolButton* TFrameFR6Page::AddSpeedButton(
    QFrame* panel, int row, int column, const QString& name, const QString& caption, const QString& hint)
{
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    GridOf(panel)->addWidget(button, row, column);
    // Every button of these pages sends to the meter: none goes while the connection is stopped.
    DeviceActions += button;
    MarkCommandControl(button);
    return button;
}

// Puts one panel at the top left of the page and returns its grid for AddSettingsColumn to fill.
// The page's own layout must be a QVBoxLayout, as the casts are unchecked; the stretch below takes
// the remaining height.
QGridLayout* TFrameFR6Page::AddSettingsPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelSettings"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 4, 4, 4);
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 0, Qt::AlignTop | Qt::AlignLeft);
    static_cast<QVBoxLayout*>(layout())->addStretch(1);
    return grid;
}

// Top alignment lets columns of unequal height start level instead of being stretched. The column
// is counted from 0 but named from 1, so column 0 becomes PanelColumn1.
QGridLayout* TFrameFR6Page::AddSettingsColumn(QGridLayout* panel, int column)
{
    auto* groups = new QWidget(panel->parentWidget());
    groups->setObjectName(QStringLiteral("PanelColumn%1").arg(column + 1));
    auto* grid = new QGridLayout(groups);
    grid->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(groups, 0, column, Qt::AlignTop);
    return grid;
}

// ---- Real-time metering, 620 group ----

TFrameFR62_RTMetering::TFrameFR62_RTMetering(TFormFerix600& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR62_RTMetering"));
    QFrame* values = AddPanel(QStringLiteral("PanelValues"));
    LabelVa = AddValue(values, QStringLiteral("Voltage"), QStringLiteral("LabelVa"), 1);
    LabelIa = AddValue(values, QStringLiteral("Current"), QStringLiteral("LabelIa"), 1);
    LabelPsum = AddValue(values, QStringLiteral("Watt"), QStringLiteral("LabelPsum"), 1);
    LabelAO = AddValue(values, QStringLiteral("Analog Output:"), QStringLiteral("LabelAO"), 1);

    QFrame* energy = AddPanel(QStringLiteral("PanelEnergy"));
    LabelEp_total = AddClickValue(energy, QStringLiteral("kWh"), QStringLiteral("LabelEp_total"), 1);
    LabelEp_total->setToolTip(QStringLiteral("Click and modify it!"));
    ButtonClearEnergy = AddButton(energy, 0, 2, QStringLiteral("Reset Energy"), QStringLiteral("ButtonClearEnergy"));
    // AddButton enters its button by itself, but a click label has to be entered here for
    // UpdatePageEnabling to reach it.
    DeviceActions += LabelEp_total;
    // Register 0x0115 is also where the ShowEnergy reply starts, so a preset writes the same two
    // registers that this label displays.
    connect(LabelEp_total, &TDeviceClickLabel::Clicked, this,
        [this] { Preset(LabelEp_total, QStringLiteral(" k"), EnergyPresetCaption, EnergyPresetPrompt, 0x0115); });
    // This group is reset by writing a plain zero over the two energy registers at 0x0115; the 640
    // page writes to a separate reset register instead.
    connect(ButtonClearEnergy, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetEnergyText)))
            Queue(QStringLiteral("01,10,01,15,00,02,04,00,00,00,00"));
    });

    AddRelays(AddPanel(QStringLiteral("PanelRelays")));

    QFrame* inputs = AddPanel(QStringLiteral("PanelInputs"));
    for (int k = 0; k < 4; ++k)
        LabelDI[k] = AddValue(inputs, QStringLiteral("DI %1:").arg(k + 1), QStringLiteral("LabelDI%1").arg(k + 1));
    AddWidthReference();
    FinishPanels();
}

void TFrameFR62_RTMetering::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // ShowValues reads w[0] to w[7] and ShowEnergy w[0] and w[1] without checking the size, so the
    // counts 8 and 2 here must cover what the handlers index.
    static const TReplyCase<TFrameFR62_RTMetering> Cases[] = {
        { 0x0200, 8, 0, &TFrameFR62_RTMetering::ShowValues },
        { 0x0115, 2, 0, &TFrameFR62_RTMetering::ShowEnergy },
    };
    Dispatch<TFrameFR62_RTMetering>(*this, Cases, start, words);
}

// The analog output comes before the power in this block: words 4 and 5, then 6 and 7. The 640
// block has them the other way round, so the two handlers can't be swapped.
void TFrameFR62_RTMetering::ShowValues(std::uint16_t, const QList<std::uint16_t>& w)
{
    LabelVa->setText(FormatDcVoltage(w[0], w[1]));
    LabelIa->setText(FormatDcCurrent(w[2], w[3]));
    LabelAO->setText(FormatDcAnalogOutput(0, Form().AoTypeCode, w[4], w[5]));
    LabelPsum->setText(FormatDcPower(w[6], w[7]));
}

void TFrameFR62_RTMetering::ShowEnergy(std::uint16_t, const QList<std::uint16_t>& w)
{
    LabelEp_total->setText(FormatDcEnergy(w[0], w[1]));
}

// Bounded by both the four labels and the list, so a short list leaves the remaining labels as
// they were.
void TFrameFR62_RTMetering::ShowInputStatus(const QList<bool>& values)
{
    for (int k = 0; k < 4 && k < values.size(); ++k)
        ShowOnOff(LabelDI[k], values[k]);
}

// ---- Real-time metering, 640 group ----

namespace {

// The Max and Min list: its columns at the 8 pt design size.
const QList<std::pair<const char*, int>> MaxMinColumns
    = { { "Channel", 140 }, { "Maximum", 80 }, { "Time Stamp", 120 }, { "Minimum", 80 }, { "Time Stamp", 120 } };

// The energy or charge presets: four click values (tags 0, 2, 4, 6) of a panel.
struct TPresetRow {
    // Object names; the constructor also drops their first five characters to get the caption, so
    // each must begin with "Label".
    const char* Names[4];
    // The text at which the unit begins, handed to Preset to cut the number free.
    const char* UnitMark;
    const char* Caption;
    const char* Prompt;
    // Register of the first value. Each value takes two registers, so the tag 0, 2, 4 or 6 is
    // added to it: LabelE_total is at 0x0300 + 4 = 0x0304.
    std::uint16_t Base;
};
const TPresetRow EnergyPresets { { "LabelE_imp", "LabelE_exp", "LabelE_total", "LabelE_net" }, " k",
    EnergyPresetCaption, EnergyPresetPrompt, 0x0300 };
// The charges follow straight after the four energies: 0x0300 + 8 = 0x0308. ShowEnergies relies on
// this when it finds them from word 8 of a 16-word reply.
const TPresetRow ChargePresets { { "LabelQ_imp", "LabelQ_exp", "LabelQ_total", "LabelQ_net" }, " A",
    ChargePresetCaption, ChargePresetPrompt, 0x0308 };

} // namespace

TFrameFR64_RTMetering::TFrameFR64_RTMetering(TFormFerix600& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR64_RTMetering"));
    // Version 2.01 brings the charge panel, counter resets and the Max and Min list; 2.20 brings
    // the analog inputs. Widgets are created in any case and only hidden, so reply handlers can
    // write to them without a check.
    const QString firmware = Form().FirmwareVersion;
    const bool from201 = Ferix600FirmwareFrom(firmware, "2.01");
    const bool from220 = Ferix600FirmwareFrom(firmware, "2.20");

    QFrame* values = AddPanel(QStringLiteral("PanelValues"));
    LabelVa = AddValue(values, QStringLiteral("Voltage"), QStringLiteral("LabelVa"));
    LabelAO1 = AddValue(values, QStringLiteral("Analog Output 1:"), QStringLiteral("LabelAO1"));
    LabelIa = AddValue(values, QStringLiteral("Current"), QStringLiteral("LabelIa"));
    LabelAO2 = AddValue(values, QStringLiteral("Analog Output 2:"), QStringLiteral("LabelAO2"));
    LabelPsum = AddValue(values, QStringLiteral("Watt"), QStringLiteral("LabelPsum"));
    QFrame* inputs = AddPanel(QStringLiteral("PanelAnalogInputs"));
    LabelAI1 = AddValue(inputs, QStringLiteral("Analog Input 1:"), QStringLiteral("LabelAI1"));
    LabelAI2 = AddValue(inputs, QStringLiteral("Analog Input 2:"), QStringLiteral("LabelAI2"));
    if (!from220) {
        ShowValue(LabelAI1, false);
        ShowValue(LabelAI2, false);
        inputs->hide();
    }

    // Fills one panel with the four click values of a row and stores them in labels, which must
    // have room for four.
    const auto presets = [this](QFrame* panel, TDeviceClickLabel** labels, const TPresetRow& row) {
        for (int k = 0; k < 4; ++k) {
            // "LabelE_imp" gives the caption "E_imp".
            const QString name = QLatin1String(row.Names[k]);
            TDeviceClickLabel* label = AddClickValue(panel, name.mid(5), name, 1);
            label->setProperty("tag", 2 * k);
            label->setToolTip(QStringLiteral("Click and modify it!"));
            DeviceActions += label;
            labels[k] = label;
            // The row is captured by reference and used long after this constructor returns. That
            // holds because both rows are namespace constants; a local row would be left dangling.
            connect(label, &TDeviceClickLabel::Clicked, this, [this, label, &row] {
                Preset(label, QLatin1String(row.UnitMark), row.Caption, row.Prompt,
                    static_cast<std::uint16_t>(row.Base + label->property("tag").toInt()));
            });
        }
    };
    QFrame* energy = AddPanel(QStringLiteral("PanelEnergy"));
    presets(energy, LabelE, EnergyPresets);
    ButtonClearEnergy = AddButton(energy, 4, 1, QStringLiteral("Reset Energy"), QStringLiteral("ButtonClearEnergy"));
    // One register, 0x0122, takes the reset command; the energy registers themselves are not
    // written.
    connect(ButtonClearEnergy, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetEnergyText)))
            Queue(QStringLiteral("01,10,01,22,00,01,02,00,0A"));
    });

    PanelCharge = AddPanel(QStringLiteral("PanelCharge"));
    presets(PanelCharge, LabelQ, ChargePresets);
    ButtonClearCharge
        = AddButton(PanelCharge, 4, 1, QStringLiteral("Reset Charge"), QStringLiteral("ButtonClearCharge"));
    connect(ButtonClearCharge, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetChargeText)))
            Queue(QStringLiteral("01,10,01,27,00,01,02,00,0A"));
    });

    QFrame* io = AddPanel(QStringLiteral("PanelIO"));
    // The relays must come first: they fill rows 0 and 1, the inputs then get rows 2 and 3, and
    // the reset buttons below are placed on those rows by fixed numbers.
    AddRelays(io);
    LabelDI1 = AddValue(io, QStringLiteral("DI 1:"), QStringLiteral("LabelDI1"), 1);
    LabelDI2 = AddValue(io, QStringLiteral("DI 2:"), QStringLiteral("LabelDI2"), 1);
    SpeedClearDI1 = AddSpeedButton(
        io, 2, 2, QStringLiteral("SpeedClearDI1"), QStringLiteral("Reset"), QStringLiteral("Reset Counter"));
    SpeedClearDI2 = AddSpeedButton(
        io, 3, 2, QStringLiteral("SpeedClearDI2"), QStringLiteral("Reset"), QStringLiteral("Reset Counter"));
    for (int input : { 1, 2 })
        connect(input == 1 ? SpeedClearDI1 : SpeedClearDI2, &QToolButton::clicked, this, [this, input] {
            // Both counters share register 0x0126, and the value written picks the input: DI 2
            // sends "01,10,01,26,00,01,02,00,02".
            if (Confirmed(QString::fromLatin1(ResetCounterText).arg(input)))
                Queue(QStringLiteral("01,10,01,26,00,01,02,00,0%1").arg(input));
        });

    PanelMaxMin = AddPanel(QStringLiteral("PanelMaxMin"));
    ListViewMaxMin = AddListView(QStringLiteral("ListViewMaxMin"), MaxMinColumns,
        { QStringLiteral("Voltage"), QStringLiteral("Current"), QStringLiteral("Watt") }, PanelMaxMin);
    GridOf(PanelMaxMin)->addWidget(ListViewMaxMin, 0, 0, 1, 2);
    ButtonClearMaxandMin
        = AddButton(PanelMaxMin, 1, 0, QStringLiteral("Reset Max and Min "), QStringLiteral("ButtonClearMaxandMin"));
    connect(ButtonClearMaxandMin, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetMaxMinText)))
            Queue(QStringLiteral("01,10,01,28,00,01,02,00,0A"));
    });

    // Older firmware hides the list whatever the options say. From 2.01 on, it is hidden only if
    // the meter lacks the logging option.
    if (!from201) {
        PanelCharge->hide();
        SpeedClearDI1->hide();
        SpeedClearDI2->hide();
        PanelMaxMin->hide();
    } else if (!Form().LoggingOptionPresent) {
        PanelMaxMin->hide();
    }
    AddWidthReference();
    FinishPanels();
    // Needed once by hand, as changeEvent sizes the list only when the font changes. It comes
    // after the list has its rows, because the height is summed from them.
    SizeMaxMin();
}

void TFrameFR64_RTMetering::changeEvent(QEvent* event)
{
    TFrameFR6Page::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        SizeMaxMin();
}

void TFrameFR64_RTMetering::SizeMaxMin()
{
    // The columns keep their design widths at 8 pt, grow with the text, and always hold their
    // heading and a time stamp whole.
    const double ratio = std::max(1.0, font().pointSizeF() / 8.0);
    // Measured with digits as wide as a real stamp, plus 16 pixels so the text doesn't touch the
    // cell edges.
    const int stamp = ListViewMaxMin->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    QHeaderView* header = ListViewMaxMin->header();
    for (int c = 0; c < MaxMinColumns.size(); ++c) {
        int width = std::max(static_cast<int>(MaxMinColumns[c].second * ratio), header->sectionSizeHint(c));
        // Columns 2 and 4 are the two time stamps, as ordered in MaxMinColumns.
        if (c == 2 || c == 4)
            width = std::max(width, stamp);
        ListViewMaxMin->setColumnWidth(c, width);
    }
    // Three rows, no more.
    int height = header->sizeHint().height() + 2 * ListViewMaxMin->frameWidth() + 4;
    for (int r = 0; r < ListViewMaxMin->topLevelItemCount(); ++r)
        height += ListViewMaxMin->sizeHintForRow(r);
    // A visible scroll bar takes its height from the rows, so it is added to keep the last row in
    // view.
    if (ListViewMaxMin->horizontalScrollBar()->isVisible())
        height += ListViewMaxMin->horizontalScrollBar()->sizeHint().height();
    ListViewMaxMin->setFixedHeight(height);
}

void TFrameFR64_RTMetering::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The second count is another accepted length: 0x0200 comes with 10 words, or 14 with the
    // counters, and 0x0300 with 8, or 16 with the charges. Maxima and minima share one handler,
    // which tells them apart by the start register.
    static const TReplyCase<TFrameFR64_RTMetering> Cases[] = {
        { 0x0200, 10, 14, &TFrameFR64_RTMetering::ShowValues },
        { 0x0300, 8, 16, &TFrameFR64_RTMetering::ShowEnergies },
        { 0x0400, 15, 0, &TFrameFR64_RTMetering::ShowMaxMin },
        { 0x0460, 15, 0, &TFrameFR64_RTMetering::ShowMaxMin },
    };
    // The analog inputs make an 18-register block of the same start.
    if (start == 0x0200 && words.size() == 18)
        ShowValues(start, words);
    else
        Dispatch<TFrameFR64_RTMetering>(*this, Cases, start, words);
}

// Needs at least 10 words: voltage, current, power and two analog outputs, two words each.
// Counters follow in words 10 to 13 and analog inputs in 14 to 17, so an 18-word reply passes
// through both optional parts.
void TFrameFR64_RTMetering::ShowValues(std::uint16_t, const QList<std::uint16_t>& w)
{
    const TFormFerix600Form& form = Form();
    const int n = static_cast<int>(w.size());
    LabelVa->setText(FormatDcVoltage(w[0], w[1]));
    LabelIa->setText(FormatDcCurrent(w[2], w[3]));
    LabelPsum->setText(FormatDcPower(w[4], w[5]));
    LabelAO1->setText(FormatDcAnalogOutput(1, form.AoTypeCode, w[6], w[7]));
    LabelAO2->setText(FormatDcAnalogOutput(1, form.AoTypeCode, w[8], w[9]));
    if (n >= 14) {
        const auto counter = [](QLabel* label, QToolButton* reset, std::uint16_t hi, std::uint16_t lo) {
            // Blue again after an "ON"/"OFF" of the state input.
            MarkAsValue(label);
            label->setText(FormatUInt32(hi, lo));
            reset->show();
        };
        // LabelDI1 and LabelDI2 have two writers. This one acts only when the flag is 1,
        // ShowInputStatus only when it is 0, so a count and an ON/OFF state never overwrite each
        // other.
        if (form.Di1IsCounter == 1)
            counter(LabelDI1, SpeedClearDI1, w[10], w[11]);
        if (form.Di2IsCounter == 1)
            counter(LabelDI2, SpeedClearDI2, w[12], w[13]);
    }
    if (n == 18) {
        LabelAI1->setText(FormatDcAnalogInput(1, form.AiHardwareType, w[14], w[15]));
        LabelAI2->setText(FormatDcAnalogInput(1, form.AiHardwareType, w[16], w[17]));
    }
}

// Value k sits in words 2k and 2k + 1, its charge eight words further on: for k = 3, words 6 and
// 7, then 14 and 15. An 8-word reply leaves the charge labels unchanged.
void TFrameFR64_RTMetering::ShowEnergies(std::uint16_t, const QList<std::uint16_t>& w)
{
    for (int k = 0; k < 4; ++k)
        LabelE[k]->setText(FormatDcEnergy(w[2 * k], w[2 * k + 1]));
    if (w.size() == 16)
        for (int k = 0; k < 4; ++k)
            LabelQ[k]->setText(FormatDcCharge(w[8 + 2 * k], w[9 + 2 * k]));
}

void TFrameFR64_RTMetering::ShowMaxMin(std::uint16_t start, const QList<std::uint16_t>& w)
{
    // Maxima go to the Maximum and its time stamp, minima to the Minimum and its time stamp.
    const int firstColumn = start == 0x0400 ? 1 : 3;
    // The order must match the list's rows: Voltage, Current, Watt.
    QString (*const formats[3])(std::uint16_t, std::uint16_t) = { FormatDcVoltage, FormatDcCurrent, FormatDcPower };
    for (int row = 0; row < 3; ++row) {
        // Each row takes five words, two for the value and three for the packed time stamp, so
        // Watt uses words 10 to 14 of the 15.
        const int k = 5 * row;
        QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(row);
        SetCell(item, firstColumn, formats[row](w[k], w[k + 1]));
        SetCell(item, firstColumn + 1, PackedDateTimeText(w[k + 2], w[k + 3], w[k + 4]));
    }
}

// Writes a state only for an input that isn't set up as a counter, and hides its reset button,
// which ShowValues shows again once the input counts.
void TFrameFR64_RTMetering::ShowInputStatus(const QList<bool>& values)
{
    if (values.size() >= 1 && Form().Di1IsCounter == 0) {
        ShowOnOff(LabelDI1, values[0]);
        SpeedClearDI1->hide();
    }
    if (values.size() >= 2 && Form().Di2IsCounter == 0) {
        ShowOnOff(LabelDI2, values[1]);
        SpeedClearDI2->hide();
    }
}

// ---- Device information ----

TFrameFR6_DeviceInfo::TFrameFR6_DeviceInfo(TFormFerix600& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR6_DeviceInfo"));
    QFrame* info = AddPanel(QStringLiteral("PanelInfo"));
    LabelDevType = AddValue(info, QStringLiteral("Device Type"), QStringLiteral("LabelDevType"), 1);
    LabelSoftVersion = AddValue(info, QStringLiteral("Software Version"), QStringLiteral("LabelSoftVersion"), 1);
    LabelHardVersion = AddValue(info, QStringLiteral("Hardware Version"), QStringLiteral("LabelHardVersion"), 1);
    LabelAOType = AddValue(info, QStringLiteral("AO Type"), QStringLiteral("LabelAOType"), 1);
    ModifyDate = AddValue(info, QStringLiteral("Release Date"), QStringLiteral("ModifyDate"), 1);
    labelSerial = AddValue(info, QStringLiteral("Serial Number"), QStringLiteral("labelSerial"), 1);

    Panel116 = AddPanel(QStringLiteral("Panel116"));
    LabelDevRunTime = AddValue(Panel116, QStringLiteral("Device Run-Time"), QStringLiteral("LabelDevRunTime"), 1);
    LabelLoadRunTime = AddValue(Panel116, QStringLiteral("Load Run-Time"), QStringLiteral("LabelLoadRunTime"), 1);
    ButtonClearRunTime
        = AddButton(Panel116, 0, 2, QStringLiteral("Reset Device Run-Time"), QStringLiteral("ButtonClearRunTime"));
    ButtonResetLoadTime
        = AddButton(Panel116, 1, 2, QStringLiteral("Reset Load Run-Time"), QStringLiteral("ButtonResetLoadTime"));
    connect(ButtonClearRunTime, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetRunTimeText)))
            Queue(QStringLiteral("01,10,01,23,00,01,02,00,0A"));
    });
    connect(ButtonResetLoadTime, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetLoadTimeText)))
            Queue(QStringLiteral("01,10,01,24,00,01,02,00,0A"));
    });

    PanelClock = AddPanel(QStringLiteral("PanelClock"));
    QGridLayout* clock = GridOf(PanelClock);
    LabelDeviceTime = AddValue(PanelClock, QStringLiteral("Device Clock"), QStringLiteral("LabelDeviceTime"), 1);
    RadioButtonPCTime = new QRadioButton(QStringLiteral("Use PC Time"), PanelClock);
    RadioButtonPCTime->setObjectName(QStringLiteral("RadioButtonPCTime"));
    RadioButtonPCTime->setChecked(true);
    RadioButtonCustomTime = new QRadioButton(PanelClock);
    RadioButtonCustomTime->setObjectName(QStringLiteral("RadioButtonCustomTime"));
    DatePickerCustomTime = new QDateEdit(QDate::currentDate(), PanelClock);
    DatePickerCustomTime->setObjectName(QStringLiteral("DatePickerCustomTime"));
    DatePickerCustomTime->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    TimePickerCustomTime = new QTimeEdit(QTime::currentTime(), PanelClock);
    TimePickerCustomTime->setObjectName(QStringLiteral("TimePickerCustomTime"));
    TimePickerCustomTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    clock->addWidget(RadioButtonPCTime, 1, 0, 1, 2);
    auto* custom = new QWidget(PanelClock);
    custom->setObjectName(QStringLiteral("PanelCustomTime"));
    auto* customRow = new QHBoxLayout(custom);
    customRow->setContentsMargins(0, 0, 0, 0);
    RadioButtonCustomTime->setParent(custom);
    DatePickerCustomTime->setParent(custom);
    TimePickerCustomTime->setParent(custom);
    customRow->addWidget(RadioButtonCustomTime);
    customRow->addWidget(DatePickerCustomTime);
    customRow->addWidget(TimePickerCustomTime);
    customRow->addStretch(1);
    clock->addWidget(custom, 2, 0, 1, 3);
    ButtonCaliClock
        = AddButton(PanelClock, 3, 0, QStringLiteral("Set Device Clock"), QStringLiteral("ButtonCaliClock"));
    // With PC time nothing is queued here; only the form's ClockSyncPending flag is set. A custom
    // time is queued at once from the two pickers.
    connect(ButtonCaliClock, &QPushButton::clicked, this, [this] {
        if (!Confirmed(QString::fromLatin1(SetClockText)))
            return;
        // Writes six registers, 12 bytes, from 0x0284, the block that ShowClock displays. The
        // helpers take a full QDateTime but are used for one half each, so midnight and 2000-01-01
        // merely fill the half not wanted.
        if (RadioButtonCustomTime->isChecked())
            Queue(QStringLiteral("01,10,02,84,00,06,0C")
                + DateHexFields(QDateTime(DatePickerCustomTime->date(), QTime(0, 0)))
                + TimeHexFields(QDateTime(QDate(2000, 1, 1), TimePickerCustomTime->time())));
        else
            Form().ClockSyncPending = true;
    });

    // Group 0 loses release date, serial number, run-times and clock. The other group loses only
    // the clock, and only before firmware 2.01.
    if (Form().Group() == 0) {
        ShowValue(ModifyDate, false);
        ShowValue(labelSerial, false);
        Panel116->hide();
        PanelClock->hide();
    } else if (!Ferix600FirmwareFrom(Form().FirmwareVersion, "2.01")) {
        PanelClock->hide();
    }
    AddWidthReference();
    FinishPanels();
}

void TFrameFR6_DeviceInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using Page = TFrameFR6_DeviceInfo;
    static const TReplyCase<Page> Cases640[] = {
        { 0xF000, 9, 0, &Page::ShowIdentification },
        { 0xF040, 16, 0, &Page::ShowSerial },
        { 0xF200, 9, 10, &Page::ShowAOType },
        { 0x0280, 4, 0, &Page::ShowRunTimes },
        { 0x0284, 6, 0, &Page::ShowClock },
    };
    // Differs from the 640 table only at 0xF200, where this group's block has 6 words instead of 9
    // or 10.
    static const TReplyCase<Page> Cases620[] = {
        { 0xF000, 9, 0, &Page::ShowIdentification },
        { 0xF040, 16, 0, &Page::ShowSerial },
        { 0xF200, 6, 0, &Page::ShowAOType },
        { 0x0280, 4, 0, &Page::ShowRunTimes },
        { 0x0284, 6, 0, &Page::ShowClock },
    };
    if (Form().Group() == 1)
        Dispatch<Page>(*this, Cases640, start, words);
    else
        Dispatch<Page>(*this, Cases620, start, words);
}

// Nine words carry 18 characters, cut by position: 0 to 3 device type, 4 to 7 hardware version, 8
// to 11 software version, 12 to 17 release date. Hardware comes before software here, though the
// page lists them the other way.
void TFrameFR6_DeviceInfo::ShowIdentification(std::uint16_t, const QList<std::uint16_t>& w)
{
    const QString text = Ferix600IdentText({ w.constData(), static_cast<std::size_t>(w.size()) });
    LabelDevType->setText(PrintableText(text.left(4)) + QStringLiteral(" (") + Ferix600ModelName(text) + ')');
    LabelHardVersion->setText(PrintableText(text.mid(4, 4)));
    LabelSoftVersion->setText(PrintableText(text.mid(8, 4)));
    // The date holds a two-digit year, so the century is put in front.
    ModifyDate->setText(QStringLiteral("20") + PrintableText(text.mid(12, 6)));
}

void TFrameFR6_DeviceInfo::ShowSerial(std::uint16_t, const QList<std::uint16_t>& w)
{
    QString serial = Ferix600IdentText({ w.constData(), static_cast<std::size_t>(w.size()) });
    // A serial shorter than the 16-word field ends at a zero character; that and everything after
    // it is cut. Without one the whole field is shown.
    const int zero = serial.indexOf(QChar(0));
    if (zero >= 0)
        serial.truncate(zero);
    labelSerial->setText(serial);
}

// The groups code this differently. In group 1, w[0] of 1 means a current output and w[1] of 1 the
// range that starts above zero. In the other group, w[0] of 1 means voltage and w[1] isn't read.
// Any value but 1 falls to the other choice.
void TFrameFR6_DeviceInfo::ShowAOType(std::uint16_t, const QList<std::uint16_t>& w)
{
    if (Form().Group() == 1)
        LabelAOType->setText(w[0] == 1 ? (w[1] == 1 ? QStringLiteral("4 ~ 20mA") : QStringLiteral("0 ~ 20mA"))
                                       : (w[1] == 1 ? QStringLiteral("1 ~ 5V") : QStringLiteral("0 ~ 5V")));
    else
        LabelAOType->setText(w[0] == 1 ? QStringLiteral("0 ~ 5V") : QStringLiteral("4 ~ 20mA"));
}

// Run-times arrive as signed 32-bit counts of hundredths of an hour: 12345 is shown as 123.45.
void TFrameFR6_DeviceInfo::ShowRunTimes(std::uint16_t, const QList<std::uint16_t>& w)
{
    const QString hours = QString::fromLatin1(Hours);
    LabelDevRunTime->setText(FormatFixed(Int32FromRegisters(w[0], w[1]) / 100.0, 2) + ' ' + hours);
    LabelLoadRunTime->setText(FormatFixed(Int32FromRegisters(w[2], w[3]) / 100.0, 2) + ' ' + hours);
}

void TFrameFR6_DeviceInfo::ShowClock(std::uint16_t, const QList<std::uint16_t>& w)
{
    // One word for each part, from year to second; 7, 8, 9 in the last three reads 07:08:09. The
    // 16-bit words are promoted to int when passed, which is what %d expects.
    LabelDeviceTime->setText(QString::asprintf("%.4d-%.2d-%.2d %.2d:%.2d:%.2d", w[0], w[1], w[2], w[3], w[4], w[5]));
}
