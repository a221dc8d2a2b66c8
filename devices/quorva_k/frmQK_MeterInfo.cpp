/*
 * Shows what the meter reports about itself: labels in a panel and a ten-row module list, built in
 * the constructor and filled as register replies come in. ShowRegisterReply looks a reply up in a
 * table by its start register and passes its words to the matching handler. The labels are not
 * kept as members; handlers find them again by object name, so a name changed in the constructor
 * must change in its handler too. The identification reply leaves the model code text in the form,
 * and the device name reply builds on that text.
 */
#include "frmQK_MeterInfo.h"

#include "GridFontSizing.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>

TFrameQK_MeterInfo::TFrameQK_MeterInfo(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_MeterInfo"));
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    AddValue(panel, QStringLiteral("Device Type"), QStringLiteral("LabelDevName"));
    AddValue(panel, QStringLiteral("Hardware Version"), QStringLiteral("LabelFirmVersion"));
    AddValue(panel, QStringLiteral("Software Version"), QStringLiteral("LabelSoftVersion"));
    AddValue(panel, QStringLiteral("Release Date"), QStringLiteral("LabelReleaseDate"));
    QLabel* frequency = AddValue(panel, QStringLiteral("Default Frequency"), QStringLiteral("LabelSysFreq"));
    AddValue(panel, QStringLiteral("Serial Number"), QStringLiteral("LabelSerialNo"));
    // Decided once, from the firmware version the form holds while the page is built. The label is
    // hidden rather than deleted, so ShowFrequency can still find it by name and set its text.
    if (FirmwareFrom(Form().FirmwareVersion, "3.01")) {
        frequency->hide();
        // Its caption sits just before it in the grid.
        auto* grid = static_cast<QGridLayout*>(panel->layout());
        // Layout items keep the order in which they were added, so the item before the value is
        // its caption. If the label were not in the grid, indexOf would give -1 and itemAt(-2)
        // null, which the test below lets pass.
        const int index = grid->indexOf(frequency);
        if (QLayoutItem* caption = grid->itemAt(index - 1); caption && caption->widget())
            caption->widget()->hide();
    }

    ListViewModule = new QTreeWidget(this);
    ListViewModule->setObjectName(QStringLiteral("ListViewModule"));
    // Grid lines, and rows as tall as their wrapped cells when the columns wrap to the view.
    SizeListByFont(ListViewModule);
    FitColumns(ListViewModule);
    ListViewModule->setRootIsDecorated(false);
    ListViewModule->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewModule->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewModule->setHeaderLabels(
        { QStringLiteral("Module Type"), QStringLiteral("Hardware Version"), QStringLiteral("Software Version") });
    ListViewModule->setColumnWidth(0, 294);
    ListViewModule->setColumnWidth(1, 126);
    ListViewModule->setColumnWidth(2, 126);
    TFrameDevicePage::CapToDesignWidth(ListViewModule);
    QPalette palette = ListViewModule->palette();
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    ListViewModule->setPalette(palette);
    // The ten blank rows are made here and none are added later: ShowModules only rewrites their
    // cells by row number.
    for (int k = 0; k < 10; ++k)
        new QTreeWidgetItem(ListViewModule, { QString(), QString(), QString() });
    layout()->addWidget(ListViewModule);
    AddWidthReference();
}

void TFrameQK_MeterInfo::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Each entry ties a start register to the member that shows that block: a reply starting at
    // 0xF112 goes to ShowFrequency, for example. The table holds member pointers and is built
    // once, so Dispatch also needs the page itself.
    static const TReplyCase<TFrameQK_MeterInfo> cases[] = {
        TableCase<TFrameQK_MeterInfo>(0xF000, &TFrameQK_MeterInfo::ShowIdentification),
        { 0xF009, 32, 46, &TFrameQK_MeterInfo::ShowModules },
        { 0xF040, 16, 0, &TFrameQK_MeterInfo::ShowSerialNumber },
        { 0xF050, 16, 0, &TFrameQK_MeterInfo::ShowDeviceName },
        { 0xF112, 3, 0, &TFrameQK_MeterInfo::ShowFrequency },
    };
    Dispatch<TFrameQK_MeterInfo>(*this, cases, start, words);
}

// Decodes the identification block in one go and spreads its texts over the labels. The device
// type takes one of two ways: a further read whose reply ShowDeviceName handles, or a name derived
// from the identification text at once.
void TFrameQK_MeterInfo::ShowIdentification(std::uint16_t, const QList<std::uint16_t>& words)
{
    TFormQuorvaKForm& form = Form();
    const TQuorvaKIdentificationTexts id = QuorvaKIdentificationTexts(words);
    // Kept in the form because ShowDeviceName needs it when the later reply arrives, and that
    // reply carries only the name.
    form.ModelCodeText = id.ModelCode;
    findChild<QLabel*>(QStringLiteral("LabelFirmVersion"))->setText(id.Hardware);
    findChild<QLabel*>(QStringLiteral("LabelSoftVersion"))->setText(id.Software);
    findChild<QLabel*>(QStringLiteral("LabelReleaseDate"))->setText(id.ReleaseDate);
    const QString& firmware = form.FirmwareVersion;
    // These firmware lines name the device in block F050.
    if (QuorvaKHasDeviceNameBlock(firmware))
        form.CommandQueue += QuorvaKDeviceNameRead();
    else
        findChild<QLabel*>(QStringLiteral("LabelDevName"))
            ->setText(form.ModelCodeText + QStringLiteral(" (") + QuorvaKModelName(id.Text) + QLatin1Char(')'));
}

// Decoded row s goes into list row s. The decoder must not return more rows than the constructor
// made, since topLevelItem gives null past the last one; list rows beyond the decoded ones keep
// their text.
void TFrameQK_MeterInfo::ShowModules(std::uint16_t, const QList<std::uint16_t>& words)
{
    const QList<TQuorvaKModuleRow> rows = QuorvaKModuleRows(words);
    for (int s = 0; s < rows.size(); ++s) {
        const TQuorvaKModuleRow& row = rows[s];
        QTreeWidgetItem* item = ListViewModule->topLevelItem(s);
        item->setText(0, row.Caption);
        item->setText(1, row.Hardware);
        item->setText(2, row.Software);
    }
}

// Below firmware "1.40" the label is blanked even though a reply came, so the words are not shown
// as a serial number there.
void TFrameQK_MeterInfo::ShowSerialNumber(std::uint16_t, const QList<std::uint16_t>& words)
{
    findChild<QLabel*>(QStringLiteral("LabelSerialNo"))
        ->setText(FirmwareFrom(Form().FirmwareVersion, "1.40") ? QuorvaKNameText(words, 0, 16) : QString());
}

// Answers the read queued by ShowIdentification, which has stored the model code by then. The
// label takes the same "code (name)" shape as in the other branch there, with the name taken from
// this block.
void TFrameQK_MeterInfo::ShowDeviceName(std::uint16_t, const QList<std::uint16_t>& words)
{
    findChild<QLabel*>(QStringLiteral("LabelDevName"))
        ->setText(Form().ModelCodeText + QStringLiteral(" (") + QuorvaKNameText(words, 0, 16) + QLatin1Char(')'));
}

// Only the first word of the reply is used, so the block must hold at least one.
void TFrameQK_MeterInfo::ShowFrequency(std::uint16_t, const QList<std::uint16_t>& words)
{
    findChild<QLabel*>(QStringLiteral("LabelSysFreq"))->setText(QuorvaKDefaultFrequencyText(words[0]));
}
