/*
 * Fills fixed-row lists with alarm records, SOE records and max/min values as register replies
 * arrive. The shared base builds the button row and the list once; after that, ShowRegisterReply
 * recognizes a block by its start address and word count, cuts it into fixed-size records and
 * writes formatted cells into the existing rows. A reply that matches no block changes nothing. In
 * the two logs CellColour works from the column number and the cell text alone, so the column
 * order and the words written here must stay in step with its tests.
 */
#include "frmQR_LogLists.h"

#include "WrapRow.h"
#include "frmDeviceUI.h"
#include "glbQuorvaRWrites.h"
#include "glbRegisterWords.h"

#include "frmQuorvaRForm.h"
#include "glbMain.h"
#include "glbQuorvaRAlarmParams.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace QuorvaR;

namespace {

const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Blue(0, 0, 255);

QStringList Numbers(int count)
{
    QStringList rows;
    for (int n = 1; n <= count; ++n)
        rows << QString::number(n);
    return rows;
}

// The time stamp of six registers from `at`.
QString Stamp(const QList<std::uint16_t>& w, qsizetype at)
{
    return DateTimeText(w[at], w[at + 1], w[at + 2], w[at + 3], w[at + 4], w[at + 5]);
}

// The order is a contract: ShowRegisterReply derives the row from a record's place in the
// registers, and MaxMinValue picks the unit from the same row number. Moving a caption means
// changing both.
const QStringList MaxMinRows = { "Volts AN", "Volts BN", "Volts CN", "Volts AB", "Volts BC", "Volts CA", "I A", "I B",
    "I C", "Watt Total", "VAR Total", "VA Total", "Pwr Factor Total", "Frequency", "Del. Watt Total (Demand)",
    "Del. VAR Total (Demand)", "VA Total (Demand)", "Unbalance V", "Unbalance I", "THD Volts AN/AB", "THD Volts BN/CA",
    "THD Volts CN/BC", "THD I A", "THD I B", "THD I C" };

// A max/min value by the row's quantity.
QString MaxMinValue(const TQuorvaRRatios& r, int row, int raw)
{
    // The tests run from low rows to high, so each range relies on the earlier ones having
    // returned. Row 14, a watt demand, shares the format of row 9; rows 17 and 18 are unbalance,
    // and 19 to 24 fall through to hundredths of a percent.
    if (row <= 5)
        return FormatVoltage(r, raw);
    if (row <= 8)
        return FormatCurrent(r, raw);
    if (row == 9 || row == 14)
        return FormatActivePower(r, raw);
    if (row == 10 || row == 15)
        return FormatReactivePower(r, raw);
    if (row == 11 || row == 16)
        return FormatApparentPower(r, raw);
    if (row == 12)
        return FormatPowerFactor(raw);
    if (row == 13)
        return FormatFrequency(raw);
    if (row <= 18)
        return FormatPercent(raw);
    return FormatPercentHundredths(raw);
}

} // namespace

TFrameQR_LogList::TFrameQR_LogList(const TQuorvaRPageOwner& owner, const QString& name, const QString& listName,
    const QList<std::pair<const char*, int>>& columns, const QStringList& rows)
    : TFrameQuorvaRPage(owner)
{
    setObjectName(name);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelButtons"));
    Buttons = new TWrapRow(panel);
    Buttons->setContentsMargins(0, 0, 0, 0);
    static_cast<QVBoxLayout*>(layout())->addWidget(panel);
    List = AddListView(listName, columns, rows);
    // The Save button takes the list as an argument, so the list must exist first. The panel is
    // already in the layout by then, which keeps the buttons above the list.
    ButtonSave = AddSaveButton(panel, List);
    Buttons->addWidget(ButtonSave);
    ApplyTextSize(this);
}

void TFrameQR_LogList::SetRow(int row, const QStringList& cells)
{
    QTreeWidgetItem* item = List->topLevelItem(row);
    if (!item)
        return;
    // Column 0 holds the row's caption, so cell 0 goes to column 1.
    for (int c = 0; c < cells.size(); ++c)
        SetCell(item, c + 1, cells[c]);
}

// ---- Alarm log ----

TFrameQR_Alarm::TFrameQR_Alarm(const TQuorvaRPageOwner& owner)
    : TFrameQR_LogList(owner, QStringLiteral("FrameQR_Alarm"), QStringLiteral("ListViewAlarm"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 40 }, { "Alarm Channel", 114 }, { "Value", 102 },
            { "Status", 64 }, { "Limit ID", 64 } },
        Numbers(16))
{
}

void TFrameQR_Alarm::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    int first = -1;
    // The log comes in two adjoining blocks: 0x1540 plus 80 words is 0x1590. Each holds eight
    // records of ten words; word 80 of the second block is not used.
    if (start == 0x1540 && w.size() == 80)
        first = 0;
    else if (start == 0x1590 && w.size() == 81)
        first = 8;
    if (first < 0)
        return;
    for (int k = 0; k < 8; ++k) {
        // Within a record, word 0 holds the status and, in its high byte, the limit ID; word 1 is
        // the channel, word 2 its value, words 3 to 8 the time stamp and word 9 the milliseconds.
        const qsizetype at = 10 * k;
        const int item = w[at + 1];
        SetRow(first + k,
            { Stamp(w, at + 3), QString::number(w[at + 9]), AlarmParameterName(item),
                FormatAlarmValue(Ratios(), item, w[at + 2]), AlarmRecordStatusText(w[at]),
                QString::number(HighByte(w[at])) });
    }
}

QColor TFrameQR_Alarm::CellColour(const QTreeWidget*, int column, const QString& text) const
{
    if (column == 5)
        return text.contains(QLatin1String("Out")) ? Red : Green;
    return Blue;
}

// ---- SOE log ----

TFrameQR_SOE::TFrameQR_SOE(const TQuorvaRPageOwner& owner)
    : TFrameQR_LogList(owner, QStringLiteral("FrameQR_SOE"), QStringLiteral("ListViewSOE"),
        { { "No.", 36 }, { "Time Stamp", 126 }, { "ms", 48 }, { "DI 1", 48 }, { "DI 2", 48 }, { "DI 3", 48 },
            { "DI 4", 48 } },
        Numbers(20))
{
}

void TFrameQR_SOE::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    int first = -1;
    // Ten records of eight words per block; the second block again has one word that is not used.
    if (start == 0x15E0 && w.size() == 80)
        first = 0;
    else if (start == 0x1630 && w.size() == 81)
        first = 10;
    if (first < 0)
        return;
    for (int k = 0; k < 10; ++k) {
        const qsizetype at = 8 * k;
        QStringList cells = { Stamp(w, at + 1), QString::number(w[at + 7]) };
        // Bit 0 is DI 1 and bit 3 is DI 4, so a word of 5 shows DI 1 and DI 3 as ON.
        for (int d = 0; d < 4; ++d)
            cells << ((w[at] >> d) & 1 ? QStringLiteral("ON") : QStringLiteral("OFF"));
        SetRow(first + k, cells);
    }
}

QColor TFrameQR_SOE::CellColour(const QTreeWidget*, int column, const QString& text) const
{
    if (column >= 3)
        return text.contains(QLatin1String("ON")) ? Red : Green;
    return Blue;
}

// ---- Max and min ----

TFrameQR_MaxMin::TFrameQR_MaxMin(const TQuorvaRPageOwner& owner, bool prior)
    : TFrameQR_LogList(owner, prior ? QStringLiteral("FrameQR_LastMaxMin") : QStringLiteral("FrameQR_MaxMin"),
        prior ? QStringLiteral("ListViewLastMaxMin") : QStringLiteral("ListViewMaxMin"),
        { { "Channel", 114 }, { "Maximum", 90 }, { "Time Stamp", 126 }, { "Minimum", 90 }, { "Time Stamp", 126 } },
        MaxMinRows)
    , Prior(prior)
{
    // The prior period's page gets no reset button, and ButtonClearMaxMin stays null there.
    if (prior)
        return;
    ButtonClearMaxMin = new QPushButton(QStringLiteral("Reset Max and Min"), ButtonSave->parentWidget());
    ButtonClearMaxMin->setObjectName(QStringLiteral("ButtonClearMaxMin"));
    MarkCommandControl(ButtonClearMaxMin);
    Buttons->addWidget(ButtonClearMaxMin);
    connect(ButtonClearMaxMin, &QPushButton::clicked, this, [this] { ButtonClearMaxMinClick(); });
}

void TFrameQR_MaxMin::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& w)
{
    // Maxima and minima of rows 0-12 (91 registers) and 13-24 (84 registers).
    const std::uint16_t maxima[2] = { std::uint16_t(Prior ? 0x434A : 0x41E6), std::uint16_t(Prior ? 0x43A5 : 0x4241) };
    const std::uint16_t minima[2] = { std::uint16_t(Prior ? 0x43F9 : 0x4295), std::uint16_t(Prior ? 0x4454 : 0x42F0) };
    for (int part = 0; part < 2; ++part) {
        const int rows = part == 0 ? 13 : 12;
        // A reply can match just one of the four addresses; the length test then guards the reads
        // of seven words per row.
        const bool isMax = start == maxima[part];
        if ((!isMax && start != minima[part]) || w.size() != 7 * rows)
            continue;
        for (int k = 0; k < rows; ++k) {
            // In the second part k = 1 gives row 14, the delivered watt demand.
            const int row = 13 * part + k;
            const qsizetype at = 7 * k;
            QTreeWidgetItem* item = List->topLevelItem(row);
            SetCell(item, isMax ? 1 : 3, MaxMinValue(Ratios(), row, w[at]));
            SetCell(item, isMax ? 2 : 4, Stamp(w, at + 1));
        }
    }
}

void TFrameQR_MaxMin::UpdatePageEnabling(bool running)
{
    // Null on the prior period's page.
    if (ButtonClearMaxMin)
        ButtonClearMaxMin->setEnabled(running);
}

void TFrameQR_MaxMin::ButtonClearMaxMinClick()
{
    Command(QStringLiteral("Are you sure you want to reset all Maximum and Minimum registers?"),
        QuorvaR::ResetMaxMinWrite());
}
