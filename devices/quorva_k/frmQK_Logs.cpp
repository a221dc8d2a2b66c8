/*
 * Shows three lists filled from register replies: maxima and minima, the SOE records and the alarm
 * log. Each constructor creates a list with a fixed set of rows and a strip below it; afterwards
 * ShowRegisterReply routes a block by its start address to a method that overwrites the cells in
 * place. A list is spread over several blocks, so the filling methods work out the first row from
 * the address and then step through records of equal length. The reset buttons only queue requests
 * on the form after a confirmation and leave the cells as they are.
 */
#include "frmQK_Logs.h"

#include "cstQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKAlarms.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"
#include "glbRegisterWords.h"

#include "WrapRow.h"
#include <QGridLayout>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace cstQuorvaK;

namespace {

const QColor Red(255, 0, 0);
const QColor Green(0, 255, 0);
const QColor Blue(0, 0, 255);

QStringList Numbered(int count)
{
    QStringList captions;
    for (int k = 1; k <= count; ++k)
        captions += QString::number(k);
    return captions;
}

// A strip of buttons and labels below a list; it wraps where the page is narrower than it.
TWrapRow* AddStrip(QWidget* page)
{
    auto* strip = new TWrapRow;
    strip->setContentsMargins(4, 4, 4, 4);
    // The strip goes to the end of the page's layout, so the list has to be added first. The
    // unchecked cast needs that layout to be a box layout.
    static_cast<QBoxLayout*>(page->layout())->addLayout(strip);
    return strip;
}

QLabel* AddCaptioned(QWidget* page, TWrapRow* strip, const QString& caption, const QString& name)
{
    auto* captionLabel = new QLabel(caption, page);
    auto* value = new QLabel(page);
    value->setObjectName(name);
    value->setMinimumWidth(40);
    QPalette palette = value->palette();
    palette.setColor(QPalette::WindowText, Blue);
    value->setPalette(palette);
    strip->AddPair(captionLabel, value);
    return value;
}

void SetLabel(QLabel* label, const QString& text, const QColor& colour)
{
    label->setText(text);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

// ---- Max/min ----

using V = TQuorvaKValueKind;

struct TMaxMinRow {
    const char* Caption;
    TQuorvaKValueKind Kind;
};

// The position in this table is both the list row and the channel's place in the register blocks:
// rows 0 to 12 come from the first block of maxima or minima, 13 to 24 from the second and 25 to
// 27 from the demand current block. Moving an entry would put values under the wrong caption.
// FillDemandCurrentRows formats its rows as currents without looking at Kind.
const TMaxMinRow MaxMinRows[28] = { { "Volts AN", V::Voltage }, { "Volts BN", V::Voltage }, { "Volts CN", V::Voltage },
    { "Volts AB", V::Voltage }, { "Volts BC", V::Voltage }, { "Volts CA", V::Voltage }, { "I A", V::Current },
    { "I B", V::Current }, { "I C", V::Current }, { "Watt Total", V::ActivePower }, { "VAR Total", V::ReactivePower },
    { "VA Total", V::ApparentPower }, { "Pwr Factor Total", V::PowerFactor }, { "Frequency", V::Frequency },
    { "Watt Total (Demand)", V::ActivePower }, { "VAR Total (Demand)", V::ReactivePower },
    { "VA Total (Demand)", V::ApparentPower }, { "Unbalance V", V::Percent }, { "Unbalance I", V::Percent },
    { "THD Volts AN/AB", V::PercentHundredths }, { "THD Volts BN/CA", V::PercentHundredths },
    { "THD Volts CN/BC", V::PercentHundredths }, { "THD I A", V::PercentHundredths },
    { "THD I B", V::PercentHundredths }, { "THD I C", V::PercentHundredths }, { "I A (Demand)", V::Current },
    { "I B (Demand)", V::Current }, { "I C (Demand)", V::Current } };

} // namespace

// ---- TFrameQK_MaxMin ----

TFrameQK_MaxMin::TFrameQK_MaxMin(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    QStringList captions;
    for (const TMaxMinRow& row : MaxMinRows)
        captions += QString::fromLatin1(row.Caption);
    // The demand currents come from "1.40" on; below it their rows stay empty.
    if (!FirmwareFrom(Form().FirmwareVersion, "1.40"))
        for (int k = 25; k < 28; ++k)
            captions[k].clear();
    // The last three rows are created even when their captions are blank, so that topLevelItem(25)
    // to topLevelItem(27) exist for FillDemandCurrentRows.
    ListViewMaxMin = AddListView(QStringLiteral("ListViewMaxMin"),
        { { "Channel", 114 }, { "Maximum", 90 }, { "Time Stamp", 126 }, { "Minimum", 90 }, { "Time Stamp", 126 } },
        captions);
    TWrapRow* strip = AddStrip(this);
    ButtonClearMaxMin = new QPushButton(QStringLiteral("Reset Max and Min"), this);
    ButtonClearMaxMin->setObjectName(QStringLiteral("ButtonClearMaxMin"));
    MarkCommandControl(ButtonClearMaxMin);
    connect(ButtonClearMaxMin, &QPushButton::clicked, this, &TFrameQK_MaxMin::ButtonClearMaxMinClick);
    ButtonSave = AddSaveButton(this, ListViewMaxMin);
    strip->addStretch();
    strip->addWidget(ButtonClearMaxMin);
    strip->addWidget(ButtonSave);
    AddWidthReference();
}

void TFrameQK_MaxMin::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Each channel takes 7 words, so 91 words carry 13 channels, 84 carry 12 and 21 the three
    // demand currents. The first four blocks adjoin: 0x4136 + 91 = 0x4191.
    static const TReplyCase<TFrameQK_MaxMin> cases[] = {
        { 0x4136, 91, 0, &TFrameQK_MaxMin::FillMaxMinRows },
        { 0x4191, 84, 0, &TFrameQK_MaxMin::FillMaxMinRows },
        { 0x41E5, 91, 0, &TFrameQK_MaxMin::FillMaxMinRows },
        { 0x4240, 84, 0, &TFrameQK_MaxMin::FillMaxMinRows },
        { 0x4606, 21, 0, &TFrameQK_MaxMin::FillDemandCurrentRows },
    };
    Dispatch<TFrameQK_MaxMin>(*this, cases, start, words);
}

void TFrameQK_MaxMin::FillMaxMinRows(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The start address decides both the columns and the rows. With 0x4240 and k = 2 the value is
    // words[14], a minimum for row 13 + 2 = 15, "VAR Total (Demand)"; it goes to column 3 and its
    // stamp, from words[15] on, to column 4.
    const bool minima = start == 0x41E5 || start == 0x4240;
    const int firstRow = start == 0x4136 || start == 0x41E5 ? 0 : 13;
    const int channels = firstRow == 0 ? 13 : 12;
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    const int column = minima ? 3 : 1;
    for (int k = 0; k < channels; ++k) {
        const int row = firstRow + k;
        QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(row);
        SetCell(item, column, FormatQuorvaKValue(in, MaxMinRows[row].Kind, words[7 * k]));
        SetCell(item, column + 1, QuorvaKStampText(words, 7 * k + 1));
    }
}

void TFrameQK_MaxMin::FillDemandCurrentRows(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    for (int j = 0; j < 3; ++j) {
        QTreeWidgetItem* item = ListViewMaxMin->topLevelItem(25 + j);
        SetCell(item, 1, FormatCurrent(in, words[7 * j]), true);
        SetCell(item, 2, QuorvaKStampText(words, 7 * j + 1), true);
        // The meter keeps no minimum of the demand currents.
        SetCell(item, 3, QStringLiteral("  --"), true);
        SetCell(item, 4, QStringLiteral("  --"), true);
    }
}

void TFrameQK_MaxMin::UpdatePageEnabling(bool running)
{
    ButtonClearMaxMin->setEnabled(running);
}

void TFrameQK_MaxMin::ButtonClearMaxMinClick()
{
    if (Confirmed(QString::fromLatin1(ResetMaxMinQuestion)))
        Form().QueueRequests({ QuorvaKResetMaxMinWrite() });
}

// ---- TFrameQK_SOE ----

TFrameQK_SOE::TFrameQK_SOE(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    ListViewSOE = AddListView(QStringLiteral("ListViewSOE"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 48 }, { "DI 1", 48 }, { "DI 2", 48 }, { "DI 3", 48 },
            { "DI 4", 48 }, { "DI 5", 48 }, { "DI 6", 48 } },
        Numbered(20));
    TWrapRow* strip = AddStrip(this);
    LabelSOEPointer
        = AddCaptioned(this, strip, QStringLiteral("Newest SOE Record No."), QStringLiteral("LabelSOEPointer"));
    LabelSOEModule = AddCaptioned(this, strip, QStringLiteral("SOE Records from"), QStringLiteral("LabelSOEModule"));
    ButtonSave = AddSaveButton(this, ListViewSOE);
    strip->addStretch();
    strip->addWidget(ButtonSave);
    AddWidthReference();
}

void TFrameQK_SOE::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Ten records of 8 words make 80; the second block has one word more, which tells the module
    // the records come from.
    static const TReplyCase<TFrameQK_SOE> cases[] = {
        TableCase<TFrameQK_SOE>(0x102E, &TFrameQK_SOE::ShowStatus),
        { 0x4399, 80, 0, &TFrameQK_SOE::FillSoeList },
        { 0x43E9, 81, 0, &TFrameQK_SOE::FillSoeList },
    };
    Dispatch<TFrameQK_SOE>(*this, cases, start, words);
}

void TFrameQK_SOE::ShowStatus(std::uint16_t, const QList<std::uint16_t>& words)
{
    // The block at 0x102E serves this page and the alarm page. Here word 5 is the SOE pointer, and
    // 20 has to agree with the number of rows the constructor creates.
    LabelSOEPointer->setText(QuorvaKNewestRecordText(words[5], 20, Form().FirmwareVersion));
}

void TFrameQK_SOE::FillSoeList(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Each record is a stamp, the milliseconds in word 6 and the inputs in word 7. For start
    // 0x43E9 and i = 3 that means row 13, a stamp from words[24] on, milliseconds in words[30] and
    // all six inputs from words[31].
    const int firstRow = start == 0x4399 ? 0 : 10;
    for (int i = 0; i < 10; ++i) {
        QTreeWidgetItem* item = ListViewSOE->topLevelItem(firstRow + i);
        SetCell(item, 1, QuorvaKStampText(words, 8 * i));
        SetCell(item, 2, QString::number(words[8 * i + 6]));
        for (int j = 0; j < 6; ++j)
            SetCell(item, 3 + j, QuorvaKSoeInputText(words[8 * i + 7], j));
    }
    // Index 80 exists only in the longer second block; the first ends at words[79], so reading it
    // there would run past the list.
    if (start == 0x43E9)
        LabelSOEModule->setText(QuorvaKSoeModuleText(words[80]));
}

QColor TFrameQK_SOE::CellColour(const QTreeWidget*, int column, const QString& text) const
{
    // Columns from 3 on are the inputs. The test is case-sensitive, so red depends on
    // QuorvaKSoeInputText writing "ON"; other text, an empty cell included, gets green.
    if (column < 3)
        return Blue;
    return text.contains(QLatin1String("ON")) ? Red : Green;
}

// ---- TFrameQK_Alarm ----

TFrameQK_Alarm::TFrameQK_Alarm(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    ListViewAlarm = AddListView(QStringLiteral("ListViewAlarm"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 40 }, { "Alarm Channel", 114 }, { "Value", 102 },
            { "Status", 64 }, { "Limit ID", 64 } },
        Numbered(16));
    TWrapRow* strip = AddStrip(this);
    LabelNewAlarm = AddCaptioned(this, strip, QStringLiteral("New Alarm Record?"), QStringLiteral("LabelNewAlarm"));
    LabelAlarmPointer
        = AddCaptioned(this, strip, QStringLiteral("Newest Alarm Record No."), QStringLiteral("LabelAlarmPointer"));
    ButtonClearAlarmFlag = new QPushButton(QStringLiteral("Reset Alarm Log"), this);
    ButtonClearAlarmFlag->setObjectName(QStringLiteral("ButtonClearAlarmFlag"));
    MarkCommandControl(ButtonClearAlarmFlag);
    connect(ButtonClearAlarmFlag, &QPushButton::clicked, this, &TFrameQK_Alarm::ButtonClearAlarmFlagClick);
    ButtonSave = AddSaveButton(this, ListViewAlarm);
    strip->addStretch();
    strip->addWidget(ButtonClearAlarmFlag);
    strip->addWidget(ButtonSave);
    AddWidthReference();
}

void TFrameQK_Alarm::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Eight records of 10 words need 80 words; FillAlarmLogRows reads no further than words[79],
    // so the extra word in the first block goes unused.
    static const TReplyCase<TFrameQK_Alarm> cases[] = {
        TableCase<TFrameQK_Alarm>(0x102E, &TFrameQK_Alarm::ShowStatus),
        { 0x42A9, 81, 0, &TFrameQK_Alarm::FillAlarmLogRows },
        { 0x42F9, 80, 0, &TFrameQK_Alarm::FillAlarmLogRows },
    };
    Dispatch<TFrameQK_Alarm>(*this, cases, start, words);
}

void TFrameQK_Alarm::ShowStatus(std::uint16_t, const QList<std::uint16_t>& words)
{
    // Only bit 0 of the first status word is the new-alarm flag: 0x0003 shows "Yes", 0x0002 shows
    // "No".
    if (words[0] & 1)
        SetLabel(LabelNewAlarm, QStringLiteral("Yes"), Red);
    else
        SetLabel(LabelNewAlarm, QStringLiteral("No"), Blue);
    LabelAlarmPointer->setText(QuorvaKNewestRecordText(words[4], 16, Form().FirmwareVersion));
}

void TFrameQK_Alarm::FillAlarmLogRows(std::uint16_t start, const QList<std::uint16_t>& words)
{
    const int firstRow = start == 0x42A9 ? 0 : 8;
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    for (int i = 0; i < 8; ++i) {
        // Start of record i in the block. For 0x42F9 and i = 2, w is 20 and the row is 8 + 2 = 10,
        // shown as No. 11: status and limit in words[20], channel in words[21], value in
        // words[22], stamp from words[23] on and milliseconds in words[29].
        const int w = 10 * i;
        QTreeWidgetItem* item = ListViewAlarm->topLevelItem(firstRow + i);
        SetCell(item, 1, QuorvaKStampText(words, w + 3));
        SetCell(item, 2, QString::number(words[w + 9]));
        SetCell(item, 3, QuorvaKAlarmTypeName(words[w + 1], in.Firmware));
        SetCell(item, 4, FormatAlarmValue(in, words[w + 1], words[w + 2]));
        SetCell(item, 5, AlarmRecordStatusText(words[w]));
        // The record's first word serves two columns: its high byte is the limit ID, so 0x0301
        // gives 3, while AlarmRecordStatusText turns the same word into the status.
        SetCell(item, 6, QString::number(HighByte(words[w])));
    }
}

QColor TFrameQK_Alarm::CellColour(const QTreeWidget*, int column, const QString& text) const
{
    // Column 5 is the status, whose text comes from AlarmRecordStatusText; the red colour depends
    // on its wording containing "Out". Moving the column in the constructor needs a change here
    // too.
    if (column != 5)
        return Blue;
    return text.contains(QLatin1String("Out")) ? Red : Green;
}

void TFrameQK_Alarm::UpdatePageEnabling(bool running)
{
    ButtonClearAlarmFlag->setEnabled(running);
}

void TFrameQK_Alarm::ButtonClearAlarmFlagClick()
{
    if (!Confirmed(QString::fromLatin1(ResetAlarmLogQuestion)))
        return;
    // The requests depend on the firmware version, so they are built at the click from the version
    // the form holds then.
    Form().QueueRequests(QuorvaKResetAlarmLogRequests(Form().FirmwareVersion));
}
