/*
 * Builds the reading pages of a Quorva form, fills them from register replies and turns clicks
 * into device commands. Each constructor creates its widgets under fixed object names, many of
 * them from the row tables below, and those names are how later code finds the labels again. A
 * reply reaches a page's ShowRegisterReply with its start address; the page compares that address
 * with the blocks it knows and ignores the rest. In the other direction, click handlers ask the
 * user first and then append a write to the form's CommandQueue, or set ClockSyncPending, without
 * talking to the device themselves. Ratios, phase angles, wiring and model index live on the form
 * and are shared through it.
 */
#include "frmQC_Readings.h"

#include "DeviceFormWidget.h"
#include "FormatSettings.h"
#include "GridFontSizing.h"
#include "HarmonicBarChart.h"
#include "ListSaveDialog.h"
#include "PhasorDiagram.h"
#include "Prompts.h"
#include "cstQuorva.h"
#include "frmDeviceUI.h"
#include "frmInputTextDialog.h"
#include "frmQuorvaForm.h"
#include "glbMain.h"
#include "glbQuorvaReads.h"
#include "glbQuorvaWrites.h"

#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <cmath>

using namespace Quorva;
using W = TWordFormat;

namespace {

// One shown word: panel, caption, label name, word of the block and its format.
struct TShownWord {
    // Object name of the panel. Neighbouring rows with the same name share one panel, see
    // BuildPanels.
    const char* Panel;
    const char* Caption;
    // Object name given to the value label and searched for again when a reply is shown, so it
    // must be unique within the page.
    const char* Name;
    // Index into the words of the reply, counted from the block's start address and not a register
    // address itself. With block 0x0130, word 14 is register 0x013E.
    int Word;
    TWordFormat Format;
};

// Fills the labels of one table from one block. A label that is not found, or whose word lies
// beyond the reply, is skipped and keeps its old text: with 20 words, rows of word 20 and up stay
// as they were. There is no lower bound check, so the angle tables with word -1 must not be passed
// here; TFrameQC_PhaseAngle fills those itself.
void ShowWords(
    const TFrameQuorvaPage& page, std::span<const TShownWord> rows, const QList<std::uint16_t>& words, const TRatios& r)
{
    for (const TShownWord& row : rows)
        if (auto* label = page.findChild<QLabel*>(QLatin1String(row.Name)); label && row.Word < words.size())
            label->setText(FormatWord(row.Format, r, words[row.Word]));
}

// Block 0x0130 on the Real-Time Metering page.
const TShownWord RealTimeRows[] = {
    { "PanelVoltage", "Volts AN", "LabelVa", 1, W::Voltage },
    { "PanelVoltage", "Volts BN", "LabelVb", 2, W::Voltage },
    { "PanelVoltage", "Volts CN", "LabelVc", 3, W::Voltage },
    { "PanelVoltage", "Volts LN Average", "LabelVlnavg", 4, W::Voltage },
    { "PanelVoltage", "Volts AB", "LabelVab", 5, W::Voltage },
    { "PanelVoltage", "Volts BC", "LabelVbc", 6, W::Voltage },
    { "PanelVoltage", "Volts CA", "LabelVca", 7, W::Voltage },
    { "PanelVoltage", "Volts LL Average", "LabelVllavg", 8, W::Voltage },
    { "PanelVoltage", "I A", "LabelIa", 9, W::Current },
    { "PanelVoltage", "I B", "LabelIb", 10, W::Current },
    { "PanelVoltage", "I C", "LabelIc", 11, W::Current },
    { "PanelVoltage", "I Average", "LabelIavg", 12, W::Current },
    { "PanelVoltage", "I N", "LabelIn", 13, W::Current },
    { "PanelPower", "Watt A", "LabelPa", 14, W::ActivePower },
    { "PanelPower", "Watt B", "LabelPb", 15, W::ActivePower },
    { "PanelPower", "Watt C", "LabelPc", 16, W::ActivePower },
    { "PanelPower", "Watt Total", "LabelPsum", 17, W::ActivePower },
    { "PanelPower", "VAR A", "LabelQa", 18, W::ReactivePower },
    { "PanelPower", "VAR B", "LabelQb", 19, W::ReactivePower },
    { "PanelPower", "VAR C", "LabelQc", 20, W::ReactivePower },
    { "PanelPower", "VAR Total", "LabelQsum", 21, W::ReactivePower },
    { "PanelPower", "VA A", "LabelSa", 22, W::ApparentPower },
    { "PanelPower", "VA B", "LabelSb", 23, W::ApparentPower },
    { "PanelPower", "VA C", "LabelSc", 24, W::ApparentPower },
    { "PanelPower", "VA Total", "LabelSsum", 25, W::ApparentPower },
    { "PanelPower", "Pwr Factor A", "LabelPFa", 26, W::PowerFactor },
    { "PanelPower", "Pwr Factor B", "LabelPFb", 27, W::PowerFactor },
    { "PanelPower", "Pwr Factor C", "LabelPFc", 28, W::PowerFactor },
    { "PanelPower", "Pwr Factor Total", "LabelPFsum", 29, W::PowerFactor },
    { "PanelOther", "Frequency", "LabelF", 0, W::Frequency },
    { "PanelOther", "Unbalance V", "LabelU_unbl", 30, W::Percent },
    { "PanelOther", "Unbalance I", "LabelI_unbl", 31, W::Percent },
    { "PanelOther", "Load Type", "LabelLoadType", 32, W::LoadType },
    { "PanelDemand", "Dmd Watt Total", "LabelDmd_Psum", 33, W::ActivePower },
    { "PanelDemand", "Dmd VAR Total", "LabelDmd_Qsum", 34, W::ReactivePower },
    { "PanelDemand", "Dmd VA Total", "LabelDmd_Ssum", 35, W::ApparentPower },
};

// Disabled with line-to-line wiring: there is no neutral to measure against.
const char* const PerPhaseLabels[] = { "LabelVa", "LabelVb", "LabelVc", "LabelVlnavg", "LabelPa", "LabelPb", "LabelPc",
    "LabelQa", "LabelQb", "LabelQc", "LabelSa", "LabelSb", "LabelSc", "LabelPFa", "LabelPFb", "LabelPFc", "LabelIn" };

// Builds a page's panels from its rows, panel by panel in table order.
void BuildPanels(TFrameQuorvaPage& page, std::span<const TShownWord> rows, int columns)
{
    // Remembers the panel being filled, so a row is compared with the row before it only.
    QFrame* panel = nullptr;
    for (const TShownWord& row : rows) {
        // A changed name starts a new panel. The rows of a panel must therefore stand together in
        // the table: a name that came back later would create a second panel with the same object
        // name, and findChild would return just one of the two.
        if (!panel || panel->objectName() != QLatin1String(row.Panel))
            panel = page.AddPanel(QString::fromLatin1(row.Panel));
        page.AddValue(panel, QString::fromLatin1(row.Caption), QString::fromLatin1(row.Name), columns);
    }
}

// Block 0x0168 on the THD page, then the per-phase parts of blocks 0x0170 and 0x01D6.
const TShownWord ThdTotalRows[] = {
    { "PanelTHD", "THD Volts AN/AB", "LabelTHD_Va", 0, W::PercentHundredths },
    { "PanelTHD", "THD I A", "LabelTHD_Ia", 4, W::PercentHundredths },
    { "PanelTHD", "THD Volts BN/CA", "LabelTHD_Vb", 1, W::PercentHundredths },
    { "PanelTHD", "THD I B", "LabelTHD_Ib", 5, W::PercentHundredths },
    { "PanelTHD", "THD Volts CN/BC", "LabelTHD_Vc", 2, W::PercentHundredths },
    { "PanelTHD", "THD I C", "LabelTHD_Ic", 6, W::PercentHundredths },
    { "PanelTHD", "THD Volts Average", "LabelTHD_Vavg", 3, W::PercentHundredths },
    { "PanelTHD", "THD I Average", "LabelTHD_Iavg", 7, W::PercentHundredths },
};
// The block holds 34 words per phase: 30 harmonics, which TFrameQC_Spectrum draws, then the four
// values shown here. Phase B is thus at 34 + 30 = 64 and phase C at 68 + 30 = 98.
const TShownWord ThdVoltageRows[] = {
    { "PanelTHD_V", "Odd THD V A", "LabelOddTHD_Va", 30, W::PercentHundredths },
    { "PanelTHD_V", "Even THD V A", "LabelEvenTHD_Va", 31, W::PercentHundredths },
    { "PanelTHD_V", "Crest Factor V A", "LabelCF_Va", 32, W::Thousandths },
    { "PanelTHD_V", "THFF V A", "LabelTHFF_Va", 33, W::PercentHundredths },
    { "PanelTHD_V", "Odd THD V B", "LabelOddTHD_Vb", 64, W::PercentHundredths },
    { "PanelTHD_V", "Even THD V B", "LabelEvenTHD_Vb", 65, W::PercentHundredths },
    { "PanelTHD_V", "Crest Factor V B", "LabelCF_Vb", 66, W::Thousandths },
    { "PanelTHD_V", "THFF V B", "LabelTHFF_Vb", 67, W::PercentHundredths },
    { "PanelTHD_V", "Odd THD V C", "LabelOddTHD_Vc", 98, W::PercentHundredths },
    { "PanelTHD_V", "Even THD V C", "LabelEvenTHD_Vc", 99, W::PercentHundredths },
    { "PanelTHD_V", "Crest Factor V C", "LabelCF_Vc", 100, W::Thousandths },
    { "PanelTHD_V", "THFF V C", "LabelTHFF_Vc", 101, W::PercentHundredths },
};
// The current block has one value less per phase, a stride of 33 words: phase B starts its values
// at 33 + 30 = 63, phase C at 66 + 30 = 96. The stride must agree with the one in
// TFrameQC_Spectrum::ShowRegisterReply.
const TShownWord ThdCurrentRows[] = {
    { "PanelTHD_I", "Odd THD I A", "LabelOddTHD_Ia", 30, W::PercentHundredths },
    { "PanelTHD_I", "Even THD I A", "LabelEvenTHD_Ia", 31, W::PercentHundredths },
    { "PanelTHD_I", "K Factor I A", "LabelKF_Ia", 32, W::Tenths },
    { "PanelTHD_I", "Odd THD I B", "LabelOddTHD_Ib", 63, W::PercentHundredths },
    { "PanelTHD_I", "Even THD I B", "LabelEvenTHD_Ib", 64, W::PercentHundredths },
    { "PanelTHD_I", "K Factor I B", "LabelKF_Ib", 65, W::Tenths },
    { "PanelTHD_I", "Odd THD I C", "LabelOddTHD_Ic", 96, W::PercentHundredths },
    { "PanelTHD_I", "Even THD I C", "LabelEvenTHD_Ic", 97, W::PercentHundredths },
    { "PanelTHD_I", "K Factor I C", "LabelKF_Ic", 98, W::Tenths },
};

// Block 0x039D on the Phase Angles page: word -1 is the reference (always 0).
const TShownWord AngleRowsLN[] = {
    { "PanelLN", "Ph Angle V AN (V AN)", "LabelAngle_Va", -1, W::AngleTenths },
    { "PanelLN", "Ph Angle V BN (V AN)", "LabelAngle_Vb", 0, W::AngleTenths },
    { "PanelLN", "Ph Angle V CN (V AN)", "LabelAngle_Vc", 1, W::AngleTenths },
    { "PanelLN", "Ph Angle I A (V AN)", "LabelAngle_Ia", 2, W::AngleTenths },
    { "PanelLN", "Ph Angle I B (V AN)", "LabelAngle_Ib", 3, W::AngleTenths },
    { "PanelLN", "Ph Angle I C (V AN)", "LabelAngle_Ic", 4, W::AngleTenths },
};
// Line-to-line wiring uses words 5 to 7 of the same block and has no row for I B.
// TPhasorBox::paintEvent picks the same words by number, so a change here has to be made there
// too.
const TShownWord AngleRowsLL[] = {
    { "PanelLL", "Ph Angle V AB (V AB)", "LabelAngle_Vab", -1, W::AngleTenths },
    { "PanelLL", "Ph Angle V BC (V AB)", "LabelAngle_Vbc", 5, W::AngleTenths },
    { "PanelLL", "Ph Angle I A (V AB)", "LabelAngle_Ia_LL", 6, W::AngleTenths },
    { "PanelLL", "Ph Angle I C (V AB)", "LabelAngle_Ic_LL", 7, W::AngleTenths },
};

// The Max and Min rows: channel and format of the value.
struct TMaxMinRow {
    const char* Channel;
    TWordFormat Format;
};
// The order is that of the records in the reply: row i formats the record at word 7 * i. The same
// table supplies the row names of the list, which keeps names and values in step. The count 17 is
// repeated as the loop limit in FillMaxMinRows.
const TMaxMinRow MaxMinRows[17] = {
    { "Volts AN", W::Voltage },
    { "Volts BN", W::Voltage },
    { "Volts CN", W::Voltage },
    { "Volts AB", W::Voltage },
    { "Volts BC", W::Voltage },
    { "Volts CA", W::Voltage },
    { "I A", W::Current },
    { "I B", W::Current },
    { "I C", W::Current },
    { "Watt Total", W::ActivePower },
    { "VAR Total", W::ReactivePower },
    { "VA Total", W::ApparentPower },
    { "Pwr Factor Total", W::PowerFactor },
    { "Frequency", W::Frequency },
    { "Watt Total (Demand)", W::ActivePower },
    { "VAR Total (Demand)", W::ReactivePower },
    { "VA Total (Demand)", W::ApparentPower },
};

// A sub-item (column `column` + 1) written only when its text changed.
void SetSubItem(QTreeWidgetItem* item, int column, const QString& text, const QColor& colour)
{
    // The name or number in tree column 0 is never touched here, hence the + 1: sub-item 0 is tree
    // column 1.
    if (item->text(column + 1) != text)
        item->setText(column + 1, text);
    item->setForeground(column + 1, colour);
}

// Creates a flat list whose rows all exist from the start, with `rows` as the texts of column 0.
// The fill functions write sub-items into these rows and stop at the last one; they never add a
// row, so the number of names passed here limits what can be shown.
QTreeWidget* MakeList(QWidget* parent, const QString& name, const QStringList& columns, const QStringList& rows)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    // Grid lines, and rows as tall as their wrapped cells when the columns wrap to the view.
    SizeListByFont(list);
    TFrameDevicePage::FitColumns(list);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    for (const QString& row : rows)
        new QTreeWidgetItem(list, { row });
    // The leading name column is a little wider than the value columns.
    for (int c = 0; c < columns.size(); ++c)
        list->setColumnWidth(c, c == 0 ? 140 : 130);
    return list;
}

// Only an explicit Yes lets the caller go on; whatever else the prompt returns counts as a
// refusal.
bool Ask(const char* caption, const char* question)
{
    return Prompts::Message(
               PromptIcon::Confirm, QString::fromLatin1(caption), QString::fromLatin1(question), PromptButtons::YesNo)
        == PromptAnswer::Yes;
}

// The button belongs to `parent`; the layout only places it, so `layout` has to end up in that
// same parent.
QPushButton* AddButton(QWidget* parent, QLayout* layout, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    layout->addWidget(button);
    return button;
}

} // namespace

// Writes one of the two halves of the list, and the other half keeps its texts, because maxima and
// minima arrive in separate blocks. A record is 7 words, the value followed by six words of time
// stamp. Record 2, for example, has its value in word 14 and its time in words 15 to 20.
void FillMaxMinRows(QTreeWidget* list, const QList<std::uint16_t>& words, bool minima, const TRatios& r)
{
    const QColor blue(0, 0, 255);
    // The last test asks for the whole record, so a short reply ends the loop before a partly
    // received record. All 17 records need 119 words.
    for (int i = 0; i < 17 && i < list->topLevelItemCount() && 7 * i + 6 < words.size(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // Maxima go to sub-items 0 and 1, minima to 2 and 3, which are tree columns 1, 2 and 3, 4.
        const int column = minima ? 2 : 0;
        SetSubItem(item, column, FormatWord(MaxMinRows[i].Format, r, words[7 * i]), blue);
        SetSubItem(item, column + 1, FormatWordsDateTime(words, 7 * i + 1), blue);
    }
}

// Shows up to nine alarm records of 8 words each. The records start at word 1, not 0: record 0 has
// channel and status in word 1, its value in word 2 and its time from word 3; record 1 has them in
// words 9, 10 and from 11.
void FillAlarmLogRows(QTreeWidget* list, const QList<std::uint16_t>& words, const TRatios& r)
{
    const QColor blue(0, 0, 255);
    // The highest word of a record is 8 * rec + 8, so nine records need 73 words. A shorter reply
    // leaves the remaining rows unchanged.
    for (int rec = 0; rec < 9 && rec < list->topLevelItemCount() && 8 * rec + 8 < words.size(); ++rec) {
        QTreeWidgetItem* item = list->topLevelItem(rec);
        const std::uint16_t channelWord = words[8 * rec + 1];
        // One word carries both the channel and the status of the record. The channel is needed
        // twice, for the name and for choosing how the value is formatted.
        const int channel = AlarmRecordItem(channelWord);
        SetSubItem(item, 0, FormatWordsDateTime(words, 8 * rec + 3), blue);
        SetSubItem(item, 1, AlarmItemName(channel), blue);
        SetSubItem(item, 2, FormatAlarmValue(r, channel, words[8 * rec + 2]), blue);
        const QString status = AlarmRecordStatus(channelWord);
        // The colour follows from the status text, with case respected: a text containing "Out" is
        // red, any other dark green. Rewording the status texts would change the colours.
        SetSubItem(item, 3, status, status.contains(QLatin1String("Out")) ? QColor(Qt::red) : QColor(Qt::darkGreen));
    }
}

// ---- Real-Time Metering ----

TFrameQC_Base::TFrameQC_Base(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_Base"));
    BuildPanels(*this, RealTimeRows, 4);
    // The panel was created by BuildPanels from the rows naming "PanelDemand"; renaming it in the
    // table would make this lookup return null.
    PanelDemand = findChild<QFrame*>(QStringLiteral("PanelDemand"));
    // Decided once, here, so the form's ModelIndex must be set before the page is created. The
    // labels of a hidden panel still exist and are still filled.
    PanelDemand->setVisible(Form().ModelIndex == 1);
    AddWidthReference();
}

void TFrameQC_Base::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if (start == 0x0130)
        ShowWords(*this, RealTimeRows, words, Form().Ratios());
}

void TFrameQC_Base::ApplyWiring(bool lineToLine)
{
    // Only the enabled state changes. The texts go on being written by ShowWords, and a later call
    // with false enables the same labels again.
    for (const char* name : PerPhaseLabels)
        if (QLabel* label = Value(name))
            label->setEnabled(!lineToLine);
}

// ---- Digital I/O ----

TFrameQC_DIDO::TFrameQC_DIDO(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_DIDO"));
    QFrame* relays = AddPanel(QStringLiteral("PanelRelay"), QStringLiteral("Relay Output"));
    AddValue(relays, QStringLiteral("Relay 1:"), QStringLiteral("LabelDO1"), 1);
    AddValue(relays, QStringLiteral("Relay 2:"), QStringLiteral("LabelDO2"), 1);
    // The cast is unchecked and relies on AddPanel giving its panels a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(relays->layout());
    SpeedDO1 = new QPushButton(QStringLiteral("Control"), relays);
    SpeedDO1->setObjectName(QStringLiteral("SpeedDO1"));
    SpeedDO2 = new QPushButton(QStringLiteral("Control"), relays);
    SpeedDO2->setObjectName(QStringLiteral("SpeedDO2"));
    grid->addWidget(SpeedDO1, 1, 2);
    grid->addWidget(SpeedDO2, 2, 2);
    connect(SpeedDO1, &QPushButton::clicked, this, &TFrameQC_DIDO::SpeedDO1Click);
    connect(SpeedDO2, &QPushButton::clicked, this, &TFrameQC_DIDO::SpeedDO2Click);
    QFrame* inputs = AddPanel(QStringLiteral("PanelDI"), QStringLiteral("Digital Input"));
    for (int k = 1; k <= 4; ++k)
        AddValue(inputs, QStringLiteral("DI %1:").arg(k), QStringLiteral("LabelDI%1").arg(k), 1);
    AddWidthReference();
}

void TFrameQC_DIDO::ShowCoilStatus(const QList<bool>& values)
{
    // Coil 0 is relay 1. A shorter list leaves the other label as it was and extra values are
    // ignored. SwitchRelay later reads the relay state back from these label texts.
    for (int k = 0; k < 2 && k < values.size(); ++k)
        ShowOnOff(findChild<QLabel*>(QStringLiteral("LabelDO%1").arg(k + 1)), values[k]);
}

void TFrameQC_DIDO::ShowInputStatus(const QList<bool>& values)
{
    for (int k = 0; k < 4 && k < values.size(); ++k)
        ShowOnOff(findChild<QLabel*>(QStringLiteral("LabelDI%1").arg(k + 1)), values[k]);
}

void TFrameQC_DIDO::UpdatePageEnabling(bool running)
{
    // Both buttons follow `running`; the state labels are left alone and keep what was last shown.
    SpeedDO1->setEnabled(running);
    SpeedDO2->setEnabled(running);
}

void TFrameQC_DIDO::SpeedDO1Click()
{
    SwitchRelay(1);
}

void TFrameQC_DIDO::SpeedDO2Click()
{
    SwitchRelay(2);
}

// Asks for and queues the opposite of the state now shown for `relay`, which is 1 or 2. With
// LabelDO2 showing "ON", the question is Relay2OffQuestion and the queued command is RelayWrite(2,
// false). The password comes first, so without it no question appears.
void TFrameQC_DIDO::SwitchRelay(int relay)
{
    TFormQuorvaForm& form = Form();
    if (!form.CheckDevicePassword())
        return;
    const QLabel* state = findChild<QLabel*>(QStringLiteral("LabelDO%1").arg(relay));
    // The state comes from the label's text, not from a new read. Any text but "ON", including
    // that of a label not filled yet, counts as off, and the user is then asked about switching
    // on.
    const bool on = state && state->text() == QLatin1String("ON");
    const char* question = relay == 1 ? (on ? cstQuorva::Relay1OffQuestion : cstQuorva::Relay1OnQuestion)
                                      : (on ? cstQuorva::Relay2OffQuestion : cstQuorva::Relay2OnQuestion);
    if (!Ask(cstQuorva::PromptCaption, question))
        return;
    form.CommandQueue.append(Quorva::RelayWrite(relay, !on));
}

// ---- Energy ----

namespace {

struct TEnergyRow {
    const char* Caption;
    const char* Name;
    // Chooses between FormatActiveEnergy and FormatReactiveEnergy for the row.
    bool Active;
};
// The order is that of the register pairs in block 0x0156: row k takes words 2 * k and 2 * k + 1.
// The position also sets the label's Tag, so moving a row changes both what it shows and which
// value a click presets.
const TEnergyRow EnergyRows[8] = {
    { "Ep_imp", "LabelEp_imp", true },
    { "Ep_exp", "LabelEp_exp", true },
    { "Eq_imp", "LabelEq_imp", false },
    { "Eq_exp", "LabelEq_exp", false },
    { "Ep_total", "LabelEp_total", true },
    { "Ep_net", "LabelEp_net", true },
    { "Eq_total", "LabelEq_total", false },
    { "Eq_net", "LabelEq_net", false },
};

} // namespace

TFrameQC_RTEnergy::TFrameQC_RTEnergy(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_RTEnergy"));
    QFrame* panel = AddPanel(QStringLiteral("PanelEnergy"), QStringLiteral("Energy"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    for (int k = 0; k < 8; ++k) {
        auto* label = new TClickLabel(panel);
        label->setObjectName(QString::fromLatin1(EnergyRows[k].Name));
        // Word offset of this value's pair within the energy block, handed to EnergyPresetWrite
        // when the user enters a new value. Eq_total, k = 6, gets 12.
        label->Tag = 2 * k;
        label->setCursor(Qt::PointingHandCursor);
        label->setMinimumWidth(140);
        MarkAsValue(label);
        // Two values share a grid row, each taking a caption and a value column. For k = 5 the
        // caption goes to row 3, column 2 and the value to column 3.
        grid->addWidget(new QLabel(QString::fromLatin1(EnergyRows[k].Caption), panel), 1 + k / 2, (k % 2) * 2);
        grid->addWidget(label, 1 + k / 2, (k % 2) * 2 + 1);
        // One handler serves the eight labels, so the lambda passes on which one was clicked.
        connect(label, &TClickLabel::Clicked, this, [this, label] { LabelEp_posClick(label); });
        // Appended in table order: ShowRegisterReply uses the same index for the label, the row
        // and the words.
        EnergyLabels.append(label);
    }
    ButtonClearEnergy = new QPushButton(QStringLiteral("Reset Energy"), panel);
    ButtonClearEnergy->setObjectName(QStringLiteral("ButtonClearEnergy"));
    grid->addWidget(ButtonClearEnergy, 5, 3);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQC_RTEnergy::ButtonClearEnergyClick);
    // Its caption and value pairs give up a column at large text sizes.
    MarkValuePairs(panel);
    AddWidthReference();
}

// Shows the eight counters. Each is a 32-bit number in two words, the high word first. The loop
// reads words 0 to 15 without a size test, so the block must arrive with at least 16 words.
void TFrameQC_RTEnergy::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if (start != 0x0156)
        return;
    for (int k = 0; k < 8; ++k) {
        const std::uint16_t high = words[2 * k];
        const std::uint16_t low = words[2 * k + 1];
        EnergyLabels[k]->setText(
            EnergyRows[k].Active ? FormatActiveEnergy(high, low) : FormatReactiveEnergy(high, low));
    }
}

void TFrameQC_RTEnergy::UpdatePageEnabling(bool running)
{
    for (TClickLabel* label : EnergyLabels)
        label->setEnabled(running);
    ButtonClearEnergy->setEnabled(running);
}

// Presets the clicked counter. The shown value is offered for editing, parsed to tenths, checked
// against the range of the register pair and then queued. Cancelling, a text that cannot be parsed
// or a value out of range ends the method with nothing queued.
void TFrameQC_RTEnergy::LabelEp_posClick(TClickLabel* label)
{
    TFormQuorvaForm& form = Form();
    if (!form.CheckDevicePassword())
        return;
    QString text = label->text();
    // Cuts the unit off, so that the input starts with the bare number: "123.4 kWh" becomes
    // "123.4". Without " k" in the text the whole label text is offered.
    const int unit = text.indexOf(QLatin1String(" k"));
    if (unit >= 0)
        text = text.left(unit);
    // Kept in a local variable because the dialog receives its address, which must stay valid
    // until the call returns.
    const QFont font = TDeviceFormWidget::FontOf(form);
    if (!InputTextDialog(QString::fromLatin1(cstQuorva::EnergyPresetCaption),
            QString::fromLatin1(cstQuorva::EnergyPresetPrompt), text, &font))
        return;
    // Counted in tenths, as the registers are: 123.4 becomes 1234. A double can hold numbers
    // beyond 32 bits exactly enough for the range check below to see them.
    double tenths = 0;
    try {
        // Unreadable input is reported by an exception, whose text is shown to the user as it is.
        tenths = ParseEnergyTenths(text);
    } catch (const EConvertError& e) {
        Prompts::Message(
            PromptIcon::Error, QString::fromLatin1(cstQuorva::ErrorCaption), QString::fromStdString(e.what()));
        return;
    }
    // A value the register pair cannot hold would be sent wrapped: refuse it.
    if (!EnergyTenthsFit(tenths)) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstQuorva::ErrorCaption),
            QString::fromLatin1(cstQuorva::EnergyPresetRange));
        return;
    }
    // The cast must stay behind the range check: converting a double outside the range of the
    // target type is undefined in C++. The largest value that fits is 4294967295 tenths, the
    // 429496729.5 named in the message.
    form.CommandQueue.append(Quorva::EnergyPresetWrite(label->Tag, static_cast<std::uint32_t>(tenths)));
}

void TFrameQC_RTEnergy::ButtonClearEnergyClick()
{
    if (!Confirmed(QString::fromLatin1(cstQuorva::ResetEnergyQuestion)))
        return;
    Form().CommandQueue.append(Quorva::EnergyResetWrite());
}

// ---- THD ----

TFrameQC_THD_total::TFrameQC_THD_total(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_THD_total"));
    BuildPanels(*this, ThdTotalRows, 2);
    BuildPanels(*this, ThdVoltageRows, 4);
    BuildPanels(*this, ThdCurrentRows, 3);
    PanelVoltagePart = findChild<QFrame*>(QStringLiteral("PanelTHD_V"));
    PanelCurrentPart = findChild<QFrame*>(QStringLiteral("PanelTHD_I"));
    // The per-phase panels are built for every model and merely hidden when ModelIndex is not 1,
    // so a reply for them finds its labels in either case.
    PanelVoltagePart->setVisible(Form().ModelIndex == 1);
    PanelCurrentPart->setVisible(Form().ModelIndex == 1);
    AddWidthReference();
}

void TFrameQC_THD_total::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameQC_THD_total;
    // Maps each block's start address to the method that shows it. The table holds only addresses
    // and member pointers, no page, so one static copy serves each instance.
    static const TReplyCase<P> cases[] = {
        TableCase<P>(0x0168, &P::ShowTotals),
        TableCase<P>(0x0170, &P::ShowVoltageParts),
        TableCase<P>(0x01D6, &P::ShowCurrentParts),
    };
    Dispatch<P>(*this, cases, start, words);
}

void TFrameQC_THD_total::ShowTotals(std::uint16_t, const QList<std::uint16_t>& words)
{
    ShowWords(*this, ThdTotalRows, words, Form().Ratios());
}

void TFrameQC_THD_total::ShowVoltageParts(std::uint16_t, const QList<std::uint16_t>& words)
{
    ShowWords(*this, ThdVoltageRows, words, Form().Ratios());
}

void TFrameQC_THD_total::ShowCurrentParts(std::uint16_t, const QList<std::uint16_t>& words)
{
    ShowWords(*this, ThdCurrentRows, words, Form().Ratios());
}

// ---- Spectra ----

TFrameQC_Spectrum::TFrameQC_Spectrum(const TQuorvaPageOwner& owner, bool current)
    : TFrameQuorvaPage(owner)
    , Current(current)
{
    // One class serves both spectra. `Current` is fixed at construction and decides the titles,
    // the object names and, in ShowRegisterReply, the block and its stride.
    setObjectName(current ? QStringLiteral("FrameQC_THD_I") : QStringLiteral("FrameQC_THD_V"));
    static const char* const VoltageTitles[3] = { "Harmonic Spectrum Volts AN/AB (2nd~31st)",
        "Harmonic Spectrum Volts BN/CA (2nd~31st)", "Harmonic Spectrum Volts CN/BC (2nd~31st)" };
    static const char* const CurrentTitles[3] = { "Harmonic Spectrum I A (2nd~31st)",
        "Harmonic Spectrum I B (2nd~31st)", "Harmonic Spectrum I C (2nd~31st)" };
    static const char* const VoltageSuffix[3] = { "Va", "Vb", "Vc" };
    static const char* const CurrentSuffix[3] = { "Ia", "Ib", "Ic" };
    for (int k = 0; k < 3; ++k) {
        const QString suffix = QString::fromLatin1(current ? CurrentSuffix[k] : VoltageSuffix[k]);
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("PanelChart_") + suffix);
        auto* row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        auto* chart = new THarmonicBarChart(QString::fromLatin1(current ? CurrentTitles[k] : VoltageTitles[k]), panel);
        chart->setObjectName(QStringLiteral("ChartTHD_") + suffix);
        chart->setMinimumHeight(150);
        row->addWidget(chart, 1);
        auto* buttons = new QVBoxLayout;
        auto* up = new QToolButton(panel);
        up->setObjectName(QStringLiteral("SpBtnUp_") + suffix);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(panel);
        down->setObjectName(QStringLiteral("SpBtnDown_") + suffix);
        down->setArrowType(Qt::DownArrow);
        buttons->addWidget(up);
        buttons->addWidget(down);
        buttons->addStretch(1);
        row->addLayout(buttons);
        // The buttons change only the top of this chart's left axis; the bars stay. The lambda
        // captures the chart itself, as each phase has its own chart and its own scale.
        connect(
            up, &QToolButton::clicked, this, [chart] { chart->SetLeftMaximum(SpectrumScaleUp(chart->LeftMaximum())); });
        connect(down, &QToolButton::clicked, this,
            [chart] { chart->SetLeftMaximum(SpectrumScaleDown(chart->LeftMaximum())); });
        // The equal stretch lets the three charts share the height of the page. The cast relies on
        // the page having a QVBoxLayout.
        static_cast<QVBoxLayout*>(layout())->addWidget(panel, 1);
        // Index k is the phase, which ShowRegisterReply uses to find the words for the chart.
        Charts[static_cast<std::size_t>(k)] = chart;
    }
    // Must follow the loop, since SetChartFontSizes goes through Charts and needs the three
    // pointers set.
    SetChartFontSizes(font().pointSize());
}

void TFrameQC_Spectrum::SetChartFontSizes(int points)
{
    for (THarmonicBarChart* chart : Charts)
        chart->SetFontSizes(points);
}

void TFrameQC_Spectrum::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The voltage and the current page each accept their own block and ignore the other's.
    if (start != (Current ? 0x01D6 : 0x0170))
        return;
    // Words from one phase to the next: 30 harmonics plus 3 further values for current, or plus 4
    // for voltage. The rows in ThdCurrentRows and ThdVoltageRows show those further values.
    const int stride = Current ? 33 : 34;
    for (int phase = 0; phase < 3; ++phase) {
        THarmonicBarChart* chart = Charts[static_cast<std::size_t>(phase)];
        // AddValue appends, so without clearing first each reply would add its bars behind the old
        // ones.
        chart->Clear();
        // Two empty bars first, so that each harmonic stands at its order.
        chart->AddValue(0);
        chart->AddValue(0);
        // Word h of a phase is the harmonic of order h + 2, in hundredths: 1234 is drawn as 12.34.
        // For the current of phase B the 2nd harmonic is word 33 and the 31st word 62. The highest
        // word read is 97 for voltage and 95 for current.
        for (int h = 0; h < 30; ++h)
            chart->AddValue(words[stride * phase + h] / 100.0);
    }
}

// ---- Phase Angles ----

TPhasorBox::TPhasorBox(TFormQuorvaForm& form, QWidget* parent)
    : QWidget(parent)
    , Form(form)
{
    // The box keeps a reference to the form and reads the angles from it on each paint, so the
    // form has to outlive it.
    setObjectName(QStringLiteral("PaintBoxPA"));
    setMinimumSize(220, 220);
}

void TPhasorBox::paintEvent(QPaintEvent*)
{
    // Drawn lists what this paint puts on the canvas, one "label@degrees" entry per phasor. It is
    // cleared before the early return, so an empty diagram leaves no entries from an earlier one.
    Drawn.clear();
    ClearPaintedLabels();
    if (!Form.PhaseAnglesValid)
        return;
    QPainter canvas(this);
    const int h = height();
    // The height alone sets size and position: x uses h / 2 as well, which keeps the circle at the
    // left of a box wider than it is high.
    const QPoint centre(h / 2, h / 2);
    // Dividing by 1.2 leaves a margin around the circle. At a height of 220 the radius is (110 -
    // 2) / 1.2 = 90, with 20 pixels left to the edge.
    const double r = (h / 2.0 - 2) / 1.2;
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 1, Qt::DotLine));
    canvas.drawEllipse(QPointF(centre), r, r);
    canvas.setPen(QPen(Qt::black, 2, Qt::SolidLine));
    // Tenths of a degree to degrees, by word number of block 0x039D: 1200 gives 120.0.
    const auto angle = [this](int k) { return Form.PhaseAngles[static_cast<std::size_t>(k)] / 10.0; };
    // Draws one phasor and records it. Callers pass the reply's angles negated, with the reference
    // voltage at 0, so a word 0 of 1200 puts V B at -120 degrees.
    const auto draw = [&](double degrees, const char* label) {
        DrawPhasor(canvas, centre, degrees, r, false, QString::fromLatin1(label));
        Drawn += QStringLiteral("%1@%2").arg(QString::fromLatin1(label)).arg(NormalizeDegrees(degrees));
    };
    const bool ll = Form.LineToLineWiring;
    // The wiring selects which words are used: 0 to 4 against V AN, or 5 to 7 against V AB, the
    // same split as in AngleRowsLN and AngleRowsLL.
    if (ll) {
        draw(0, "V AB");
        draw(-angle(5), "V BC");
    } else {
        draw(0, "V A");
        draw(-angle(0), "V B");
        draw(-angle(1), "V C");
    }
    canvas.setPen(QPen(Qt::yellow, 1));
    draw(-angle(ll ? 6 : 2), "I A");
    // The line-to-line part of the block has no angle for I B, so that phasor is left out there.
    if (!ll) {
        canvas.setPen(QPen(Qt::green, 1));
        draw(-angle(3), "I B");
    }
    canvas.setPen(QPen(Qt::red, 1));
    draw(-angle(ll ? 7 : 4), "I C");
    canvas.setPen(QPen(Qt::black, 1));
}

TFrameQC_PhaseAngle::TFrameQC_PhaseAngle(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_PhaseAngle"));
    auto* diagram = new QFrame(this);
    diagram->setObjectName(QStringLiteral("PanelDiagram"));
    auto* row = new QHBoxLayout(diagram);
    auto* title = new QLabel(QStringLiteral("Phasor Diagram"), diagram);
    PaintBoxPA = new TPhasorBox(Form(), diagram);
    auto* column = new QVBoxLayout;
    column->addWidget(title);
    column->addWidget(PaintBoxPA);
    row->addLayout(column);
    static_cast<QVBoxLayout*>(layout())->addWidget(diagram, 0, Qt::AlignTop);
    // Both panels are built here and neither is hidden; ApplyWiring chooses which one is visible.
    BuildPanels(*this, AngleRowsLN, 1);
    BuildPanels(*this, AngleRowsLL, 1);
    PanelLN = findChild<QFrame*>(QStringLiteral("PanelLN"));
    PanelLL = findChild<QFrame*>(QStringLiteral("PanelLL"));
    AddWidthReference();
}

// Stores the angles on the form, where TPhasorBox reads them, and writes them to the labels. Words
// 0 to 7 are read without a size test, so the block must hold at least eight.
void TFrameQC_PhaseAngle::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if (start != 0x039D)
        return;
    TFormQuorvaForm& form = Form();
    // The words are signed tenths of a degree. Without the cast a negative angle would come out as
    // a large positive one: 0xFB50 is 64336 unsigned but -1200, that is -120.0 degrees, as a
    // 16-bit signed number.
    for (int k = 0; k < 8; ++k)
        form.PhaseAngles[static_cast<std::size_t>(k)] = static_cast<std::int16_t>(words[k]);
    // Until this is set the diagram stays empty, as paintEvent returns early.
    form.PhaseAnglesValid = true;
    PaintBoxPA->update();
    const TRatios r = form.Ratios();
    // Fills both panels, the hidden one too, so a change of wiring shows figures from the latest
    // reply. Rows with word -1 are the reference and get a fixed 0.
    for (const auto rows : { std::span<const TShownWord>(AngleRowsLN), std::span<const TShownWord>(AngleRowsLL) })
        for (const TShownWord& row : rows)
            if (QLabel* label = Value(row.Name))
                label->setText(FormatWord(row.Format, r, row.Word < 0 ? 0 : words[row.Word]));
}

// Swaps the two panels and repaints the diagram. The paint takes the wiring from the form's
// LineToLineWiring, not from this parameter, so the form's flag must agree with `lineToLine` by
// the time the box is painted.
void TFrameQC_PhaseAngle::ApplyWiring(bool lineToLine)
{
    PanelLL->setVisible(lineToLine);
    PanelLN->setVisible(!lineToLine);
    PaintBoxPA->update();
}

// ---- Max and Min ----

TFrameQC_MaxMin::TFrameQC_MaxMin(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_MaxMin"));
    QStringList channels;
    // Taking the names from MaxMinRows makes list row i the row that FillMaxMinRows fills from
    // record i.
    for (const TMaxMinRow& row : MaxMinRows)
        channels += QString::fromLatin1(row.Channel);
    ListViewMaxMin = MakeList(this, QStringLiteral("ListViewMaxMin"),
        { QStringLiteral("Channel"), QStringLiteral("Maximum"), QStringLiteral("Time Stamp"), QStringLiteral("Minimum"),
            QStringLiteral("Time Stamp") },
        channels);
    static_cast<QVBoxLayout*>(layout())->addWidget(ListViewMaxMin, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonClearMaxMin
        = AddButton(this, buttons, QStringLiteral("ButtonClearMaxMin"), QStringLiteral("Reset Max and Min"));
    ButtonSave = AddButton(this, buttons, QStringLiteral("ButtonSave"), QStringLiteral("Save"));
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(ButtonClearMaxMin, &QPushButton::clicked, this, &TFrameQC_MaxMin::ButtonClearMaxMinClick);
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQC_MaxMin::ButtonSaveClick);
    TFrameDevicePage::CapToDesignWidth(ListViewMaxMin);
    ListViewMaxMin->viewport()->update();
}

void TFrameQC_MaxMin::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameQC_MaxMin;
    // Both blocks have the same layout and share a handler, which tells them apart by the start
    // address. They are 0x02B0 - 0x0239 = 119 words apart, just the 17 records of 7 words.
    static const TReplyCase<P> cases[] = {
        TableCase<P>(0x0239, &P::ShowRecords),
        TableCase<P>(0x02B0, &P::ShowRecords),
    };
    Dispatch<P>(*this, cases, start, words);
}

void TFrameQC_MaxMin::ShowRecords(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Block 0x02B0 holds the minima, 0x0239 the maxima.
    FillMaxMinRows(ListViewMaxMin, words, start == 0x02B0, Form().Ratios());
}

void TFrameQC_MaxMin::UpdatePageEnabling(bool running)
{
    // The Save button is not switched, since it works on the rows already in the list.
    ButtonClearMaxMin->setEnabled(running);
}

void TFrameQC_MaxMin::ButtonClearMaxMinClick()
{
    TFormQuorvaForm& form = Form();
    // The order matters: the question is asked only after the password check has passed, and a
    // failure of either leaves the queue untouched.
    if (!form.CheckDevicePassword() || !Ask(cstQuorva::PromptCaption, cstQuorva::ResetMaxMinQuestion))
        return;
    form.CommandQueue.append(Quorva::MaxMinResetWrite());
}

void TFrameQC_MaxMin::ButtonSaveClick()
{
    SaveList(ListViewMaxMin);
}

// ---- Alarm Log ----

TFrameQC_Alarm::TFrameQC_Alarm(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_Alarm"));
    QStringList numbers;
    // Nine rows, matching the nine records FillAlarmLogRows can show; record 0 stands in the row
    // numbered 1.
    for (int k = 1; k <= 9; ++k)
        numbers += QString::number(k);
    ListViewAlarm = MakeList(this, QStringLiteral("ListViewAlarm"),
        { QStringLiteral("No."), QStringLiteral("Time Stamp"), QStringLiteral("Alarm Channel"), QStringLiteral("Value"),
            QStringLiteral("Status") },
        numbers);
    static_cast<QVBoxLayout*>(layout())->addWidget(ListViewAlarm, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonSave = AddButton(this, buttons, QStringLiteral("ButtonSave"), QStringLiteral("Save"));
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQC_Alarm::ButtonSaveClick);
    TFrameDevicePage::CapToDesignWidth(ListViewAlarm);
    ListViewAlarm->viewport()->update();
}

void TFrameQC_Alarm::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if (start == 0x0354)
        FillAlarmLogRows(ListViewAlarm, words, Form().Ratios());
}

void TFrameQC_Alarm::ButtonSaveClick()
{
    SaveListWithDialog(ListViewAlarm);
}

// ---- Device Information ----

TFrameQC_MeterInfo::TFrameQC_MeterInfo(const TQuorvaPageOwner& owner)
    : TFrameQuorvaPage(owner)
{
    setObjectName(QStringLiteral("FrameQC_MeterInfo"));
    QFrame* info = AddPanel(QStringLiteral("PanelInfo"));
    // ShowClock, ShowIdentification and ShowFrequency look these labels up by name and use the
    // result without a null test, so a label renamed here must be renamed there as well.
    AddValue(info, QStringLiteral("Device Clock"), QStringLiteral("LabelClock"), 1);
    AddValue(info, QStringLiteral("Software Version"), QStringLiteral("LabelVersion"), 1);
    AddValue(info, QStringLiteral("Device Type"), QStringLiteral("LabelDeviceType"), 1);
    AddValue(info, QStringLiteral("Default Frequency"), QStringLiteral("LabelFrequency"), 1);
    AddValue(info, QStringLiteral("Device Temperature"), QStringLiteral("LabelTemperature"), 1);

    QFrame* clock = AddPanel(QStringLiteral("PanelClock"));
    auto* grid = static_cast<QGridLayout*>(clock->layout());
    // Qt makes radio buttons with the same parent exclusive, so testing RadioCustomTime alone is
    // enough in ButtonCaliClockClick.
    RadioPCTime = new QRadioButton(QStringLiteral("Use PC Time"), clock);
    RadioPCTime->setObjectName(QStringLiteral("RadioPCTime"));
    RadioPCTime->setChecked(true);
    RadioCustomTime = new QRadioButton(QStringLiteral("Custom"), clock);
    RadioCustomTime->setObjectName(QStringLiteral("RadioCustomTime"));
    // Both pickers start with the PC's date and time at the moment the page is built and do not
    // run on from there.
    DateTimePickerDate = new QDateEdit(QDate::currentDate(), clock);
    DateTimePickerDate->setObjectName(QStringLiteral("DateTimePickerDate"));
    DateTimePickerDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePickerTime = new QTimeEdit(QTime::currentTime(), clock);
    DateTimePickerTime->setObjectName(QStringLiteral("DateTimePickerTime"));
    DateTimePickerTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ButtonCaliClock = new QPushButton(QStringLiteral("Set Device Clock"), clock);
    ButtonCaliClock->setObjectName(QStringLiteral("ButtonCaliClock"));
    grid->addWidget(RadioPCTime, 0, 0);
    grid->addWidget(RadioCustomTime, 1, 0);
    grid->addWidget(DateTimePickerDate, 1, 1);
    grid->addWidget(DateTimePickerTime, 1, 2);
    grid->addWidget(ButtonCaliClock, 2, 0);
    connect(ButtonCaliClock, &QPushButton::clicked, this, &TFrameQC_MeterInfo::ButtonCaliClockClick);
    AddWidthReference();
}

void TFrameQC_MeterInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameQC_MeterInfo;
    static const TReplyCase<P> cases[] = {
        TableCase<P>(0x032A, &P::ShowClock),
        TableCase<P>(0x0510, &P::ShowIdentification),
        TableCase<P>(0x052D, &P::ShowFrequency),
    };
    Dispatch<P>(*this, cases, start, words);
}

void TFrameQC_MeterInfo::ShowClock(std::uint16_t, const QList<std::uint16_t>& w)
{
    // Needs six words, passed on in the order in which they arrive.
    Value("LabelClock")->setText(DateTimeText(w[0], w[1], w[2], w[3], w[4], w[5]));
}

void TFrameQC_MeterInfo::ShowIdentification(std::uint16_t, const QList<std::uint16_t>& w)
{
    // The identification text is split by position: characters 0 to 3 are the version, 4 to 7 the
    // device type. A text "0123ABCD" would show "0123" and "ABCD". Word 8 is the temperature in
    // tenths, so the block must have at least nine words.
    const QString text = InfoCodeText(w);
    Value("LabelVersion")->setText(PrintableText(text.left(4)));
    // The pieces go through PrintableText for display, while the model name in brackets is looked
    // up from the unaltered full text.
    Value("LabelDeviceType")
        ->setText(PrintableText(text.mid(4, 4)) + QStringLiteral(" (") + ModelNameOfCode(text) + QLatin1Char(')'));
    Value("LabelTemperature")->setText(FormatTemperatureTenths(w[8]));
}

void TFrameQC_MeterInfo::ShowFrequency(std::uint16_t, const QList<std::uint16_t>& w)
{
    Value("LabelFrequency")->setText(FormatLineFrequency(w[0]));
}

void TFrameQC_MeterInfo::UpdatePageEnabling(bool running)
{
    ButtonCaliClock->setEnabled(running);
}

// Sets the device clock after password and question, in one of two ways: a custom time is queued
// as a write with the values the pickers hold now, the PC time is only requested through a flag on
// the form.
void TFrameQC_MeterInfo::ButtonCaliClockClick()
{
    TFormQuorvaForm& form = Form();
    if (!form.CheckDevicePassword() || !Ask(cstQuorva::PromptCaption, cstQuorva::SetClockQuestion))
        return;
    if (RadioCustomTime->isChecked()) {
        form.CommandQueue.append(Quorva::ClockWrite(DateTimePickerDate->date(), DateTimePickerTime->time()));
    } else {
        // No write is queued and no time is taken here; the flag only records that a clock setting
        // is wanted.
        form.ClockSyncPending = true;
    }
}
