/*
 * Implements four list pages: extremes, digital input changes, alarms and power quality events.
 * Each constructor creates a list with a fixed number of rows, and later replies only overwrite
 * cells, so the row count, the record size and the word count in the reply table must agree.
 * ShowRegisterReply matches a reply by start register and word count and hands it to the method
 * that unpacks its records. Replies also update the newest-record labels, while the clear buttons
 * ask first and then append a write to the form's command queue.
 */
#include "frmQP_Logs.h"

#include "frmDevicePageFaces.h"
#include "frmQuorvaP5Form.h"
#include "glbMain.h"
#include "glbQuorvaPFormat.h"
#include "glbQuorvaPWrites.h"

#include "WrapRow.h"
#include <QFrame>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace QuorvaP;

namespace {

const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
// Marks a cell for which the meter supplies no value or no time stamp.
const QString NoValue = QStringLiteral("  --");

constexpr const char* ResetMaxMinQuestion
    = "Are you sure you want to reset maximum and minimum and peak demand registers?";
constexpr const char* ClearAlarmQuestion = "Are you sure you want to clear all of the alarm record?";
constexpr const char* ClearPQEventQuestion = "Are you sure you want to clear all of the power quality event record?";

// Row captions count from 1 while row indexes count from 0, so caption "1" belongs to item 0.
QStringList Numbered(int rows)
{
    QStringList captions;
    for (int k = 1; k <= rows; ++k)
        captions += QString::number(k);
    return captions;
}

// The strip below a list: the newest record number (when the page has one) and the buttons; it
// wraps where the page is narrower than it.
TWrapRow* AddBottomPanel(QWidget* page, const char* caption, const char* valueName, QLabel** value)
{
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("PanelButtom"));
    TFrameDevicePage::CapToDesignWidth(panel);
    auto* row = new TWrapRow(panel);
    // Without a caption no value label is made and *value is left untouched, so such a caller may
    // pass null for the last two arguments.
    if (caption) {
        auto* captionLabel = new QLabel(QString::fromLatin1(caption), panel);
        *value = new QLabel(panel);
        (*value)->setObjectName(QLatin1String(valueName));
        (*value)->setMinimumWidth(40);
        // Blue by its palette, as every value: a style sheet of its own kept it from the text size.
        QPalette blue = (*value)->palette();
        blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
        (*value)->setPalette(blue);
        row->AddPair(captionLabel, *value);
    }
    // Placed before the callers add their buttons, so the stretch separates the record number from
    // them.
    row->addStretch();
    // The page must already have a vertical box layout, as the cast is unchecked. The strip goes
    // below whatever was added before, so the list has to be created first.
    static_cast<QVBoxLayout*>(page->layout())->addWidget(panel);
    return row;
}

QPushButton* AddButton(TWrapRow* row, const char* name, const char* text)
{
    // The row is a layout, so its parent widget is the panel it was installed on; that panel
    // becomes the button's parent.
    auto* button = new QPushButton(QString::fromLatin1(text), row->parentWidget());
    button->setObjectName(QLatin1String(name));
    row->addWidget(button);
    // The page's buttons reset or clear the meter's records.
    TFrameDevicePage::MarkCommandControl(button);
    return button;
}

// Reads three consecutive words starting at `at`; the caller makes sure that they exist.
QString Stamp(const QList<std::uint16_t>& w, int at)
{
    return PackedDateTimeText(w[at], w[at + 1], w[at + 2]);
}

// ---- Max and Min ----

const char* const MaxMinRows[31] = { "Volts AN", "Volts BN", "Volts CN", "Volts AB", "Volts BC", "Volts CA", "I A",
    "I B", "I C", "I N", "Watt Total", "VAR Total", "VA Total", "Pwr Factor Total", "Frequency", "Unbalance V",
    "Unbalance I", "THD Volts AN/AB", "THD Volts BN/CA", "THD Volts CN/BC", "THD I A", "THD I B", "THD I C", "THD I N",
    "Watt Total (Demand)", "VAR Total (Demand)", "VA Total (Demand)", "I A (Demand)", "I B (Demand)", "I C (Demand)",
    "I N (Demand)" };

using TFormatter = QString (*)(const TQuorvaPFormatInputs&, int);

// The formatter of a row of the full (31-row) list.
TFormatter RowFormatter(int row)
{
    // The tests run from low rows to high ones and each relies on the earlier returns. Rows are
    // those of MaxMinRows, so inserting a caption there means shifting the limits here too.
    if (row <= 5)
        return FormatVoltage;
    if (row <= 8 || (row >= 27 && row <= 29))
        return FormatCurrent;
    if (row == 9 || row == 30)
        return FormatNeutralCurrent;
    if (row == 10 || row == 24)
        return FormatActivePower;
    if (row == 11 || row == 25)
        return FormatReactivePower;
    if (row == 12 || row == 26)
        return FormatApparentPower;
    if (row == 13)
        return FormatPowerFactor;
    if (row == 14)
        return FormatFrequency;
    // Only rows 15 and 16, the two unbalances, can still match here; rows 17 to 23, the THD
    // values, fall through to the last return.
    if (row <= 16)
        return FormatPercent;
    return FormatPercentHundredths;
}

// The older blocks' demand maxima come as active power, reactive power, I A, I B, I C, apparent
// power: their rows of the 15-row list and formatters.
struct TOldDemand {
    // Index after the constructor has shortened the list, not an index into MaxMinRows.
    int Row;
    TFormatter Format;
};
// The order is that of the reply and the row is given explicitly because apparent power comes last
// in the block but is shown before the currents. Entry 2 is I A: MaxMinRows index 27, which
// becomes row 12 in the short list.
const TOldDemand OldDemands[6] = { { 9, FormatActivePower }, { 10, FormatReactivePower }, { 12, FormatCurrent },
    { 13, FormatCurrent }, { 14, FormatCurrent }, { 11, FormatApparentPower } };

} // namespace

// ---- TFrameQP5_MaxMin ----

TFrameQP5_MaxMin::TFrameQP5_MaxMin(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP5_MaxMin"));
    // Its reset and clear questions come without an icon.
    AskConfirmationsWithoutIcon(this);
    QStringList captions;
    for (const char* caption : MaxMinRows)
        captions += QString::fromLatin1(caption);
    ListViewMaxMin = AddListView(QStringLiteral("ListViewMaxMin"),
        { { "Channel", 150 }, { "Maximum", 80 }, { "Time Stamp", 120 }, { "Minimum", 80 }, { "Time Stamp", 120 } },
        captions);
    // A demand has a maximum only.
    for (int row = 24; row <= 30; ++row) {
        // Done while the list still has all 31 rows, because 24 to 30 are indexes of the full
        // list.
        SetCell(ListViewMaxMin->topLevelItem(row), 3, NoValue, true);
        SetCell(ListViewMaxMin->topLevelItem(row), 4, NoValue, true);
    }
    if (!FirmwareFrom(Form().FirmwareVersion, "3.01")) {
        // The older map has the voltages, currents and four demands only.
        delete ListViewMaxMin->takeTopLevelItem(30);
        // Removes from the bottom up, so the indexes still to be removed do not shift. Afterwards
        // the former rows 24 to 29 stand at 9 to 14, where OldDemands expects them.
        // takeTopLevelItem hands the item over to the caller, hence the delete.
        for (int row = 23; row >= 9; --row)
            delete ListViewMaxMin->takeTopLevelItem(row);
        ListViewMaxMin->setFixedHeight(257);
    }
    TWrapRow* row = AddBottomPanel(this, nullptr, nullptr, nullptr);
    ButtonClearMaxandMin = AddButton(row, "ButtonClearMaxandMin", "Reset Max and Min ");
    ButtonSave = AddSaveButton(row->parentWidget(), ListViewMaxMin);
    row->addWidget(ButtonSave);
    connect(ButtonClearMaxandMin, &QPushButton::clicked, this, &TFrameQP5_MaxMin::ButtonClearMaxandMinClick);
}

// The start register tells the layouts apart. 0x307C is 0x3000 + 124, so the minima follow
// directly after the 31 four-word maxima records.
void TFrameQP5_MaxMin::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameQP5_MaxMin;
    static const TReplyCase<P> cases[] = {
        { 0x0460, 25, 0, &P::ShowOldBlock },
        { 0x1000, 96, 0, &P::ShowStampedBlock },
        { 0x3000, 124, 0, &P::ShowMaxima },
        { 0x307C, 96, 0, &P::ShowMinima },
    };
    Dispatch<P>(*this, cases, start, words);
}

void TFrameQP5_MaxMin::SetRow(int row, int valueColumn, const QString& value, const QString& stamp)
{
    QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(row);
    // A row that the shortened list does not have is skipped, not treated as an error.
    if (!item)
        return;
    SetCell(item, valueColumn, value);
    // The stamp column always directly follows its value column: 1 and 2 for the maximum, 3 and 4
    // for the minimum.
    SetCell(item, valueColumn + 1, stamp);
}

// Block without time stamps: words 0 to 8 are maxima, 9 to 14 demand maxima and 16 to 24 minima;
// word 15 is not shown. The stamp cells therefore get NoValue.
void TFrameQP5_MaxMin::ShowOldBlock(std::uint16_t, const QList<std::uint16_t>& w)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (int row = 0; row < 9; ++row) {
        SetRow(row, 1, RowFormatter(row)(in, w[row]), NoValue);
        SetRow(row, 3, RowFormatter(row)(in, w[16 + row]), NoValue);
    }
    for (int k = 0; k < 6; ++k)
        SetRow(OldDemands[k].Row, 1, OldDemands[k].Format(in, w[9 + k]), NoValue);
}

// Records of four words, the value first and then its three stamp words: 0 to 8 are maxima, 9 to
// 14 demand maxima and 15 to 23 minima.
void TFrameQP5_MaxMin::ShowStampedBlock(std::uint16_t, const QList<std::uint16_t>& w)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (int row = 0; row < 9; ++row) {
        SetRow(row, 1, RowFormatter(row)(in, w[4 * row]), Stamp(w, 4 * row + 1));
        // Row 2 has its minimum in record 17: value at word 68, stamp at words 69 to 71.
        const int min = 4 * (15 + row);
        SetRow(row, 3, RowFormatter(row)(in, w[min]), Stamp(w, min + 1));
    }
    for (int k = 0; k < 6; ++k) {
        const int at = 4 * (9 + k);
        SetRow(OldDemands[k].Row, 1, OldDemands[k].Format(in, w[at]), Stamp(w, at + 1));
    }
}

// The field order differs from ShowStampedBlock: here the stamp comes first and the value is the
// fourth word. Row 24 has its stamp at words 96 to 98 and its value at word 99.
void TFrameQP5_MaxMin::ShowMaxima(std::uint16_t, const QList<std::uint16_t>& w)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (int row = 0; row < 31; ++row)
        SetRow(row, 1, RowFormatter(row)(in, w[4 * row + 3]), Stamp(w, 4 * row));
}

// Same record layout as the maxima, but only 24 records, since the demand rows 24 to 30 have no
// minimum.
void TFrameQP5_MaxMin::ShowMinima(std::uint16_t, const QList<std::uint16_t>& w)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (int row = 0; row < 24; ++row)
        SetRow(row, 3, RowFormatter(row)(in, w[4 * row + 3]), Stamp(w, 4 * row));
}

void TFrameQP5_MaxMin::UpdatePageEnabling(bool running)
{
    ButtonClearMaxandMin->setEnabled(running);
}

// The firmware test matches the one in the constructor, so the reset request is chosen for the
// same register map that the list was built for.
void TFrameQP5_MaxMin::ButtonClearMaxandMinClick()
{
    if (Confirmed(QString::fromLatin1(ResetMaxMinQuestion)))
        Form().CommandQueue += MaxMinResetWrite(FirmwareFrom(Form().FirmwareVersion, "3.01"));
}

// ---- TFrameQP5_SOE ----

TFrameQP5_SOE::TFrameQP5_SOE(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP5_SOE"));
    // The 20 rows are filled by two replies of ten records each.
    ListViewSOE = AddListView(QStringLiteral("ListViewSOE"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 50 }, { "DI 1", 50 }, { "DI 2", 48 }, { "DI 3", 48 },
            { "DI 4", 48 } },
        Numbered(20));
    TWrapRow* row = AddBottomPanel(this, "Newest SOE Record No.", "LabelSOEPointer", &LabelSOEPointer);
    ButtonSave = AddSaveButton(row->parentWidget(), ListViewSOE);
    row->addWidget(ButtonSave);
}

void TFrameQP5_SOE::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameQP5_SOE;
    // The first block is read with 51 words although ten records need 50. Its last word, at 0x0300
    // + 50 = 0x0332, is the first word of the second block, and FillSoeList ignores it. The newer
    // addresses overlap in the same way.
    static const TReplyCase<P> older[] = {
        { 0x0300, 51, 0, &P::ShowFirstBlock },
        { 0x0332, 50, 0, &P::ShowSecondBlock },
        { 0x0385, 1, 0, &P::ShowPointer },
    };
    static const TReplyCase<P> newer[] = {
        { 0x3200, 51, 0, &P::ShowFirstBlock },
        { 0x3232, 50, 0, &P::ShowSecondBlock },
        { 0x32C5, 1, 0, &P::ShowPointer },
    };
    if (FirmwareFrom(Form().FirmwareVersion, "3.01"))
        Dispatch<P>(*this, newer, start, words);
    else
        Dispatch<P>(*this, older, start, words);
}

void TFrameQP5_SOE::FillSoeList(const QList<std::uint16_t>& w, int firstRow)
{
    // A record has five words: three for the stamp, one for the milliseconds and one for the
    // inputs. The size test ends the loop before a record that is not complete, and the limit of
    // 10 leaves out a surplus word.
    for (int k = 0; k < 10 && 5 * k + 4 < w.size(); ++k) {
        QTreeWidgetItem* item = ListViewSOE->topLevelItem(firstRow + k);
        if (!item)
            return;
        SetCell(item, 1, Stamp(w, 5 * k));
        SetCell(item, 2, QString::number(w[5 * k + 3]));
        // One word holds the states of all four inputs; di counts from 0, so DI 1 is column 3.
        for (int di = 0; di < 4; ++di)
            SetCell(item, 3 + di, SoeInputText(w[5 * k + 4], di));
    }
}

void TFrameQP5_SOE::ShowFirstBlock(std::uint16_t, const QList<std::uint16_t>& words)
{
    FillSoeList(words, 0);
}

void TFrameQP5_SOE::ShowSecondBlock(std::uint16_t, const QList<std::uint16_t>& words)
{
    FillSoeList(words, 10);
}

void TFrameQP5_SOE::ShowPointer(std::uint16_t, const QList<std::uint16_t>& words)
{
    LabelSOEPointer->setText(QString::number(words[0]));
}

// Number, stamp and milliseconds are blue. In the input columns any text without a capital "ON" is
// green, an empty cell included.
QColor TFrameQP5_SOE::CellColour(const QTreeWidget*, int column, const QString& text) const
{
    if (column <= 2)
        return Blue;
    return text.contains(QLatin1String("ON")) ? Red : Green;
}

// ---- TFrameQP9_Alarm ----

TFrameQP9_Alarm::TFrameQP9_Alarm(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP9_Alarm"));
    // Its reset and clear questions come without an icon.
    AskConfirmationsWithoutIcon(this);
    ListViewAlarm = AddListView(QStringLiteral("ListViewAlarm"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 40 }, { "Alarm Channel", 114 }, { "Value", 102 },
            { "Status", 64 }, { "Limit ID", 64 } },
        Numbered(16));
    TWrapRow* row = AddBottomPanel(this, "Newest Alarm Record No.", "LabelAlarmPointer", &LabelAlarmPointer);
    ButtonClearLog = AddButton(row, "ButtonClearLog", "Clear Log");
    ButtonSave = AddSaveButton(row->parentWidget(), ListViewAlarm);
    row->addWidget(ButtonSave);
    connect(ButtonClearLog, &QPushButton::clicked, this, &TFrameQP9_Alarm::ButtonClearLogClick);
}

void TFrameQP9_Alarm::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameQP9_Alarm;
    // 16 records of 7 words make the 112; ShowRecords depends on this count, as it does no length
    // check.
    static const TReplyCase<P> cases[] = {
        { 0x3300, 112, 0, &P::ShowRecords },
        { 0x22C3, 1, 0, &P::ShowPointer },
    };
    Dispatch<P>(*this, cases, start, words);
}

// Words of a record: 0 to 2 stamp, 3 milliseconds, 4 state and limit, 5 channel code, 6 value.
void TFrameQP9_Alarm::ShowRecords(std::uint16_t, const QList<std::uint16_t>& w)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (int k = 0; k < 16; ++k) {
        QTreeWidgetItem* item = ListViewAlarm->topLevelItem(k);
        // Record 2 starts at word 14, so its channel code is word 19 and its value word 20.
        const int at = 7 * k;
        const int code = w[at + 5];
        SetCell(item, 1, Stamp(w, at));
        SetCell(item, 2, QString::number(w[at + 3]));
        SetCell(item, 3, AlarmChannelText(code));
        // The code goes along because the raw value can only be formatted once its channel is
        // known.
        SetCell(item, 4, FormatAlarmValue(in, code, w[at + 6]));
        // State and limit ID are both taken from word 4, each by its own decoder.
        SetCell(item, 5, AlarmStateText(w[at + 4]));
        SetCell(item, 6, AlarmLimitText(w[at + 4]));
    }
}

void TFrameQP9_Alarm::ShowPointer(std::uint16_t, const QList<std::uint16_t>& words)
{
    LabelAlarmPointer->setText(QString::number(words[0]));
}

// Only the Status column varies: red where the text contains "Out", otherwise green.
QColor TFrameQP9_Alarm::CellColour(const QTreeWidget*, int column, const QString& text) const
{
    if (column != 5)
        return Blue;
    return text.contains(QLatin1String("Out")) ? Red : Green;
}

void TFrameQP9_Alarm::UpdatePageEnabling(bool running)
{
    ButtonClearLog->setEnabled(running);
}

// Both log pages have a handler of this name; this one queues the alarm clear, after the user
// confirms.
void TFrameQP9_Alarm::ButtonClearLogClick()
{
    if (Confirmed(QString::fromLatin1(ClearAlarmQuestion)))
        Form().CommandQueue += AlarmLogClearWrite();
}

// ---- TFrameQP9_PQEvent ----

TFrameQP9_PQEvent::TFrameQP9_PQEvent(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP9_PQEvent"));
    // Its reset and clear questions come without an icon.
    AskConfirmationsWithoutIcon(this);
    ListViewPQEvent = AddListView(QStringLiteral("ListViewPQEvent"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 40 }, { "Reason", 268 } }, Numbered(16));
    TWrapRow* row = AddBottomPanel(this, "Newest Event Record No.", "LabelPQEventPointer", &LabelPQEventPointer);
    ButtonClearLog = AddButton(row, "ButtonClearLog", "Clear Log");
    ButtonSave = AddSaveButton(row->parentWidget(), ListViewPQEvent);
    row->addWidget(ButtonSave);
    connect(ButtonClearLog, &QPushButton::clicked, this, &TFrameQP9_PQEvent::ButtonClearLogClick);
}

void TFrameQP9_PQEvent::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameQP9_PQEvent;
    // 16 records of 5 words make the 80 that ShowRecords indexes without checking.
    static const TReplyCase<P> cases[] = {
        { 0x3400, 80, 0, &P::ShowRecords },
        { 0x22C4, 1, 0, &P::ShowPointer },
    };
    Dispatch<P>(*this, cases, start, words);
}

// Words of a record: 0 to 2 stamp, 3 milliseconds, 4 reason. Record 3 starts at word 15 and has
// its reason in word 19.
void TFrameQP9_PQEvent::ShowRecords(std::uint16_t, const QList<std::uint16_t>& w)
{
    for (int k = 0; k < 16; ++k) {
        QTreeWidgetItem* item = ListViewPQEvent->topLevelItem(k);
        const int at = 5 * k;
        SetCell(item, 1, Stamp(w, at));
        SetCell(item, 2, QString::number(w[at + 3]));
        SetCell(item, 3, PQEventReasonText(w[at + 4]));
    }
}

void TFrameQP9_PQEvent::ShowPointer(std::uint16_t, const QList<std::uint16_t>& words)
{
    LabelPQEventPointer->setText(QString::number(words[0]));
}

void TFrameQP9_PQEvent::UpdatePageEnabling(bool running)
{
    ButtonClearLog->setEnabled(running);
}

void TFrameQP9_PQEvent::ButtonClearLogClick()
{
    if (Confirmed(QString::fromLatin1(ClearPQEventQuestion)))
        Form().CommandQueue += PQEventLogClearWrite();
}
