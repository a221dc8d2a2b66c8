/*
 * Shows the energies and switching log that arrive as register replies, and queues the requests
 * and writes on the form's command queue. ShowRegisterReply hands each reply to one of three
 * handlers by its start address. The log fills in steps: a pointer reply makes ShowPointer request
 * the window after the last row, and ShowWindow appends it when it fits there. The list's row
 * count is the only record of progress, so rows must stay contiguous from record 1. Energy texts
 * also depend on the settings and resolution that the form holds when a reply arrives.
 */
#include "frmQK_BidiEnergy.h"

#include "GridFontSizing.h"
#include "cstQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKWrites.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Three time stamp words, the switching mode, the direction and six energies of two words each: 3
// + 1 + 1 + 12 = 17.
constexpr int RecordWords = 17;
// Three header words and five whole records fill it exactly: 3 + 5 * 17 = 88.
constexpr int WindowWords = 88;
// The records a window can hold after its three header words.
constexpr int WindowRecords = (WindowWords - 3) / RecordWords;

// Object names by which ShowEnergies finds the labels again, in the order of the reply's word
// pairs. The captions below must keep the same order, and a name that matches no label would give
// a null pointer there.
const char* const EnergyLabels[6] = { "LabelEnergy1ToGrid", "LabelEnergy1ToGenerator", "LabelEnergy2ToGrid",
    "LabelEnergy2ToGenerator", "LabelEnergy3ToGrid", "LabelEnergy3ToGenerator" };
const char* const EnergyCaptions[6] = { "Energy 1 (To Grid)", "Energy 1 (To Generator)", "Energy 2 (To Grid)",
    "Energy 2 (To Generator)", "Energy 3 (To Grid)", "Energy 3 (To Generator)" };

} // namespace

// Builds three panels: the energies, the log and the newest record number. The log's ten columns
// must stay in the order in which ShowWindow fills a row.
TFrameQK_BidiEnergy::TFrameQK_BidiEnergy(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_BidiEnergy"));
    QFrame* top = AddPanel(QStringLiteral("Panel25"));
    for (int k = 0; k < 6; ++k)
        AddValue(top, QString::fromLatin1(EnergyCaptions[k]), QString::fromLatin1(EnergyLabels[k]));
    ButtonClearBidiEnergy = new QPushButton(QStringLiteral("Reset Bidi Energy"), top);
    ButtonClearBidiEnergy->setObjectName(QStringLiteral("ButtonClearBidiEnergy"));
    static_cast<QGridLayout*>(top->layout())->addWidget(ButtonClearBidiEnergy, 3, 0);

    QFrame* middle = AddPanel(QStringLiteral("PanelList"));
    ListViewBidiEnergy = new QTreeWidget(middle);
    ListViewBidiEnergy->setObjectName(QStringLiteral("ListViewBidiEnergy"));
    ListViewBidiEnergy->setRootIsDecorated(false);
    ListViewBidiEnergy->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewBidiEnergy->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewBidiEnergy->header()->setSectionsClickable(false);
    QStringList columns { QStringLiteral("No."), QStringLiteral("Time Stamp"), QStringLiteral("Switching Mode"),
        QStringLiteral("Metering Direction") };
    for (const char* caption : EnergyCaptions)
        columns += QString::fromLatin1(caption);
    ListViewBidiEnergy->setHeaderLabels(columns);
    ListViewBidiEnergy->setMinimumHeight(260);
    // Grid lines, and rows as tall as their wrapped cells when the columns wrap to the view.
    SizeListByFont(ListViewBidiEnergy);
    FitColumns(ListViewBidiEnergy);
    static_cast<QGridLayout*>(middle->layout())->addWidget(ListViewBidiEnergy, 0, 0);

    QFrame* bottom = AddPanel(QStringLiteral("PanelPointer"));
    AddValue(bottom, QStringLiteral("Newest Switching Record No."), QStringLiteral("LabelBidiEnergyPointer"));
    ButtonClearBidiEnergyLog = new QPushButton(QStringLiteral("Clear Bidi Energy Switching Log"), bottom);
    ButtonClearBidiEnergyLog->setObjectName(QStringLiteral("ButtonClearBidiEnergyLog"));
    static_cast<QGridLayout*>(bottom->layout())->addWidget(ButtonClearBidiEnergyLog, 1, 0, 1, 2);
    ButtonSave = AddSaveButton(bottom, ListViewBidiEnergy);
    static_cast<QGridLayout*>(bottom->layout())->addWidget(ButtonSave, 1, 2);
    AddWidthReference();

    MarkCommandControl(ButtonClearBidiEnergy);
    connect(ButtonClearBidiEnergy, &QPushButton::clicked, this, &TFrameQK_BidiEnergy::ButtonClearBidiEnergyClick);
    MarkCommandControl(ButtonClearBidiEnergyLog);
    connect(ButtonClearBidiEnergyLog, &QPushButton::clicked, this, &TFrameQK_BidiEnergy::ButtonClearBidiEnergyLogClick);
}

void TFrameQK_BidiEnergy::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQK_BidiEnergy> cases[] = {
        { 0x4080, 12, 0, &TFrameQK_BidiEnergy::ShowEnergies },
        { 0x6D01, 1, 0, &TFrameQK_BidiEnergy::ShowPointer },
        { 0x6D00, WindowWords, 0, &TFrameQK_BidiEnergy::ShowWindow },
    };
    Dispatch<TFrameQK_BidiEnergy>(*this, cases, start, words);
}

// Takes an index from 0 to 2. Callers pass k / 2, since To Grid and To Generator share one
// setting: values 2 and 3 both use energy 2.
int TFrameQK_BidiEnergy::EnergyCode(int energy) const
{
    const TQuorvaKGeneralSettings& g = Form().GeneralSettings;
    return energy == 0 ? g.BidiEnergyEnergy1 : energy == 1 ? g.BidiEnergyEnergy2 : g.BidiEnergyEnergy3;
}

void TFrameQK_BidiEnergy::ShowEnergies(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    for (int k = 0; k < 6; ++k)
        findChild<QLabel*>(QLatin1String(EnergyLabels[k]))
            ->setText(FormatBidiEnergy(in, EnergyCode(k / 2), Form().EnergyResolution, words[2 * k], words[2 * k + 1]));
}

// Each pointer reply requests at most one window, so a long log loads over several replies. With 5
// rows and a newest number of 12, the request starts at record 6.
void TFrameQK_BidiEnergy::ShowPointer(std::uint16_t, const QList<std::uint16_t>& words)
{
    const int newest = words[0];
    findChild<QLabel*>(QStringLiteral("LabelBidiEnergyPointer"))->setText(QString::number(newest));
    // Records are added without gaps from 1, so the count is also the number of the last record
    // loaded.
    const int rows = ListViewBidiEnergy->topLevelItemCount();
    if (rows < newest) {
        // The window that begins at the next record.
        Form().CommandQueue.append(QuorvaKBidiWindowRequests(rows + 1));
    } else if (newest == 0 && rows > 0) {
        ListViewBidiEnergy->clear(); // the log was cleared on the meter
    }
}

// Word 0 is the number of the window's first record, word 2 the length of its records in words.
void TFrameQK_BidiEnergy::ShowWindow(std::uint16_t, const QList<std::uint16_t>& words)
{
    const int first = words[0];
    // Keeps the list free of gaps and duplicates. With 10 rows only a window starting at 11 is
    // taken, so a second reply to the same request is dropped once the first has added its rows.
    if (ListViewBidiEnergy->topLevelItemCount() + 1 != first)
        return;
    // A window claiming more records than it can hold shows only those it holds.
    const int count = qMin(static_cast<int>(words[2]) / RecordWords, WindowRecords);
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    const int resolution = Form().EnergyResolution;
    for (int i = 0; i < count; ++i) {
        // For the fifth record r is 3 + 17 * 4 = 71, and its last energy word is r + 16 = 87, the
        // final word of the window.
        const int r = 3 + RecordWords * i;
        QStringList row { QString::number(first + i), PackedDateTimeText(words[r], words[r + 1], words[r + 2]),
            QuorvaKSwitchingModeText(words[r + 3]), QuorvaKBidiDirectionText(words[r + 4]) };
        for (int k = 0; k < 6; ++k)
            row += FormatBidiEnergy(in, EnergyCode(k / 2), resolution, words[r + 5 + 2 * k], words[r + 6 + 2 * k]);
        auto* item = new QTreeWidgetItem(ListViewBidiEnergy, row);
        for (int c = 0; c < row.size(); ++c)
            item->setForeground(c, QColor(0, 0, 255));
    }
}

void TFrameQK_BidiEnergy::UpdatePageEnabling(bool running)
{
    ButtonClearBidiEnergy->setEnabled(running);
    ButtonClearBidiEnergyLog->setEnabled(running);
}

// Queues the write only after confirmation. The labels are left alone and change with the next
// energy reply.
void TFrameQK_BidiEnergy::ButtonClearBidiEnergyClick()
{
    if (Confirmed(QStringLiteral("Are you sure you want to reset bi-directional energy?")))
        Form().CommandQueue.append(QuorvaKResetBidiEnergyWrite());
}

// The rows stay until ShowPointer sees a newest number of 0, so the list follows the meter rather
// than the click.
void TFrameQK_BidiEnergy::ButtonClearBidiEnergyLogClick()
{
    if (Confirmed(QStringLiteral("Are you sure you want to clear all of the bi-directional energy switching record?")))
        Form().CommandQueue.append(QuorvaKClearBidiSwitchingLogWrite());
}
