/*
 * Shows live readings of the 640 group and offers resets and presets for its counters.
 * ShowRegisterReply picks a handler by start address and length, and that handler formats pairs of
 * 16-bit words into labels or list cells. The digital input labels are fed from two sides: counts
 * come with the register block, on and off states through ShowInputStatus, and the form's
 * Di1IsCounter and Di2IsCounter decide which of the two may write. Resets are queued only after
 * the user confirms.
 */
#include "frmFR64_RTMetering.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "cstFerix600.h"
#include "frmFerix600Form.h"
#include "glbFerix600Format.h"
#include "glbFerix600Writes.h"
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

using Ferix600::GridOf;

namespace {

// The Max and Min list: its columns at the 8 pt design size.
const QList<std::pair<const char*, int>> MaxMinColumns
    = { { "Channel", 140 }, { "Maximum", 80 }, { "Time Stamp", 120 }, { "Minimum", 80 }, { "Time Stamp", 120 } };

// The energy or charge presets: four click values (tags 0, 2, 4, 6) of a panel.
struct TPresetRow {
    // Object names of the four labels. The visible caption is the name without its first five
    // letters, so each has to begin with "Label".
    const char* Names[4];
    const char* UnitMark;
    const char* Caption;
    const char* Prompt;
    // Register of the first value. Each value takes two registers, so the fourth energy value is
    // at 0x0300 + 6 = 0x0306 and the charges start right behind it at 0x0308.
    std::uint16_t Base;
};
const TPresetRow EnergyPresets { { "LabelE_imp", "LabelE_exp", "LabelE_total", "LabelE_net" }, " k",
    EnergyPresetCaption, EnergyPresetPrompt, 0x0300 };
const TPresetRow ChargePresets { { "LabelQ_imp", "LabelQ_exp", "LabelQ_total", "LabelQ_net" }, " A",
    ChargePresetCaption, ChargePresetPrompt, 0x0308 };

} // namespace

TFrameFR64_RTMetering::TFrameFR64_RTMetering(const TFerix600PageOwner& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR64_RTMetering"));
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
    // The two labels are created on any firmware, so the pointers ShowValues writes to are valid
    // even where the panel is hidden.
    if (!from220) {
        ShowValue(LabelAI1, false);
        ShowValue(LabelAI2, false);
        inputs->hide();
    }

    // Fills a panel with four clickable values. The click handler keeps a reference to row, so row
    // must outlive the page; the two rows passed in are constants at namespace scope and do.
    const auto presets = [this](QFrame* panel, TDeviceClickLabel** labels, const TPresetRow& row) {
        for (int k = 0; k < 4; ++k) {
            const QString name = QLatin1String(row.Names[k]);
            TDeviceClickLabel* label = AddClickValue(panel, name.mid(5), name, 1);
            // The tag is the value's register offset: 0, 2, 4 or 6. The handler adds it to Base to
            // get the register to preset.
            label->setProperty("tag", 2 * k);
            label->setToolTip(QStringLiteral("Click and modify it!"));
            DeviceActions += label;
            labels[k] = label;
            connect(label, &TDeviceClickLabel::Clicked, this, [this, label, &row] {
                Preset(label, QLatin1String(row.UnitMark), row.Caption, row.Prompt,
                    static_cast<std::uint16_t>(row.Base + label->property("tag").toInt()));
            });
        }
    };
    QFrame* energy = AddPanel(QStringLiteral("PanelEnergy"));
    presets(energy, LabelE, EnergyPresets);
    ButtonClearEnergy = AddButton(energy, 4, 1, QStringLiteral("Reset Energy"), QStringLiteral("ButtonClearEnergy"));
    connect(ButtonClearEnergy, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetEnergyText)))
            Queue(Ferix600ResetWrite(TFerix600Reset::Energy640));
    });

    PanelCharge = AddPanel(QStringLiteral("PanelCharge"));
    presets(PanelCharge, LabelQ, ChargePresets);
    ButtonClearCharge
        = AddButton(PanelCharge, 4, 1, QStringLiteral("Reset Charge"), QStringLiteral("ButtonClearCharge"));
    connect(ButtonClearCharge, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetChargeText)))
            Queue(Ferix600ResetWrite(TFerix600Reset::Charge));
    });

    QFrame* io = AddPanel(QStringLiteral("PanelIO"));
    AddRelays(io);
    LabelDI1 = AddValue(io, QStringLiteral("DI 1:"), QStringLiteral("LabelDI1"), 1);
    LabelDI2 = AddValue(io, QStringLiteral("DI 2:"), QStringLiteral("LabelDI2"), 1);
    SpeedClearDI1 = AddSpeedButton(
        io, 2, 2, QStringLiteral("SpeedClearDI1"), QStringLiteral("Reset"), QStringLiteral("Reset Counter"));
    SpeedClearDI2 = AddSpeedButton(
        io, 3, 2, QStringLiteral("SpeedClearDI2"), QStringLiteral("Reset"), QStringLiteral("Reset Counter"));
    // input is captured by value, so each button keeps its own number for the question and for the
    // reset command.
    for (int input : { 1, 2 })
        connect(input == 1 ? SpeedClearDI1 : SpeedClearDI2, &QToolButton::clicked, this, [this, input] {
            if (Confirmed(QString::fromLatin1(ResetCounterText).arg(input)))
                Queue(Ferix600CounterResetWrite(input));
        });

    PanelMaxMin = AddPanel(QStringLiteral("PanelMaxMin"));
    ListViewMaxMin = AddListView(QStringLiteral("ListViewMaxMin"), MaxMinColumns,
        { QStringLiteral("Voltage"), QStringLiteral("Current"), QStringLiteral("Watt") }, PanelMaxMin);
    // Sized by SizeMaxMin to three rows and whole time stamps, read by scrolling sideways where
    // the view is narrower.
    MarkScrollsSideways(ListViewMaxMin);
    GridOf(PanelMaxMin)->addWidget(ListViewMaxMin, 0, 0, 1, 2);
    ButtonClearMaxandMin
        = AddButton(PanelMaxMin, 1, 0, QStringLiteral("Reset Max and Min "), QStringLiteral("ButtonClearMaxandMin"));
    connect(ButtonClearMaxandMin, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetMaxMinText)))
            Queue(Ferix600ResetWrite(TFerix600Reset::MaxMin));
    });

    // Without firmware 2.01 the charges, the counter resets and the Max and Min list are all
    // hidden. With it, only the list still depends on the logging option.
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
    // Comes last because it measures the finished list, its header and its rows.
    SizeMaxMin();
}

// Column widths and list height are computed from the font, so they must be worked out again
// whenever it changes.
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
    const int stamp = ListViewMaxMin->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16;
    QHeaderView* header = ListViewMaxMin->header();
    for (int c = 0; c < MaxMinColumns.size(); ++c) {
        int width = std::max(static_cast<int>(MaxMinColumns[c].second * ratio), header->sectionSizeHint(c));
        if (c == 2 || c == 4)
            width = std::max(width, stamp);
        ListViewMaxMin->setColumnWidth(c, width);
    }
    // Three rows, no more.
    int height = header->sizeHint().height() + 2 * ListViewMaxMin->frameWidth() + 4;
    for (int r = 0; r < ListViewMaxMin->topLevelItemCount(); ++r)
        height += ListViewMaxMin->sizeHintForRow(r);
    if (ListViewMaxMin->horizontalScrollBar()->isVisible())
        height += ListViewMaxMin->horizontalScrollBar()->sizeHint().height();
    ListViewMaxMin->setFixedHeight(height);
}

void TFrameFR64_RTMetering::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Each case holds a start address, the word counts its handler can take and the handler. The
    // handlers index the words unchecked up to the shortest count, as ShowValues does up to w[9],
    // so a shorter count must not be added here alone.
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

// The block is read high word first: voltage, current and power in words 0 to 5, the analog
// outputs in 6 to 9, the input counters in 10 to 13 and the analog inputs in 14 to 17. The later
// parts are touched only when the block is long enough.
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
        // Counts are shown only where the flag is exactly 1, and ShowInputStatus acts only on 0.
        // With any other value neither of them touches the label.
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

// Value k sits in words 2k and 2k + 1, in the order of the preset names. The long block adds the
// charges from word 8 on, so the last charge is in words 14 and 15. A block of 8 words leaves the
// charge labels as they were.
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
    // The order of these formatters must match the list's rows: voltage, current, watt.
    QString (*const formats[3])(std::uint16_t, std::uint16_t) = { FormatDcVoltage, FormatDcCurrent, FormatDcPower };
    for (int row = 0; row < 3; ++row) {
        // Each row takes five words, two for the value and three for its time stamp. Row 2 starts
        // at word 10 and ends at 14, the last of the 15.
        const int k = 5 * row;
        QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(row);
        SetCell(item, firstColumn, formats[row](w[k], w[k + 1]));
        SetCell(item, firstColumn + 1, PackedDateTimeText(w[k + 2], w[k + 3], w[k + 4]));
    }
}

// Shows inputs set up as state inputs and hides their counter reset, which has no use there. Each
// input is checked against the list's length, so a list with one value updates only the first.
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
