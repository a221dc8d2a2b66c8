/*
 * Shows the energies and maximum demands per tariff for the current or the prior month; the two
 * classes at the end differ in the month flag and the block addresses they pass. The constructor
 * builds tables whose label order follows the register order, so a reply, recognised by start and
 * length, can be spread over the labels by index alone. A click on an energy queues a preset and
 * then a read of that block, and a clear button queues a demand reset. Saving exports the label
 * texts as shown, leaving out hidden tables.
 */
#include "frmQKT_TouEnergy.h"

#include "ListExport.h"
#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmDevicePageFaces.h"
#include "frmInputTextDialog.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"

#include "WrapRow.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace cstQuorvaK;

namespace {

constexpr const char* TagProperty = "qkTag";
const char* const Tariffs[5] = { "Sharp", "Peak", "Valley", "Normal", "Total" };
// These parts go into the object names of the energy labels and differ from the captions: Valley
// is "trough" and Normal is "even". The order must stay that of Tariffs, since one index serves
// both.
const char* const TariffParts[5] = { "sharp", "peak", "trough", "even", "total" };
const char* const EnergyRows[5] = { "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Es" };
const char* const EnergyNames[5] = { "LabelEp_pos_", "LabelEp_neg_", "Eq_L_", "Eq_C_", "LabelEs_" };
const TQuorvaKEnergyKind EnergyKinds[5] = { TQuorvaKEnergyKind::Active, TQuorvaKEnergyKind::Active,
    TQuorvaKEnergyKind::Reactive, TQuorvaKEnergyKind::Reactive, TQuorvaKEnergyKind::Apparent };
const char* const DemandRows[8] = { "Watt (imp)", "Watt (exp)", "VAR (imp)", "VAR (exp)", "VA", "I A ", "I B", "I C" };
using V = TQuorvaKValueKind;
const V DemandKinds[8] = { V::ActivePower, V::ActivePower, V::ReactivePower, V::ReactivePower, V::ApparentPower,
    V::Current, V::Current, V::Current };

// The value label name of a demand row in a tariff's column; "Date" or "Time" for its stamps.
QString DemandName(int k, int t, const QString& stamp)
{
    // The stamp goes between the tariff and the direction: row 0, Sharp, "Date" gives
    // "labelWattSharpDate_imp". The upper and lower case varies with the tariff, so row 2 is
    // "labelVarPeak_L" for Peak but "labelVARValley_L" for Valley. ShowDemands finds the date and
    // time labels by these names, so building and looking up must both go through this function.
    const QString column = QString::fromLatin1(Tariffs[t]) + stamp;
    switch (k) {
    case 0:
        return QStringLiteral("labelWatt") + column + QStringLiteral("_imp");
    case 1:
        return QStringLiteral("labelWatt") + column + QStringLiteral("_exp");
    case 2:
    case 3:
        return (t >= 2 ? QStringLiteral("labelVAR") : QStringLiteral("labelVar")) + column
            + (k == 2 ? QStringLiteral("_L") : QStringLiteral("_C"));
    case 4:
        return (t == 0 ? QStringLiteral("labelVa") : QStringLiteral("labelVA")) + column;
    case 5:
        return (t == 4 ? QStringLiteral("labelIA") : QStringLiteral("labelIa")) + column;
    case 6:
        return QStringLiteral("labelIb") + column;
    default:
        return QStringLiteral("labelIc") + column;
    }
}

QLabel* HeaderLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

bool QuorvaKTouIncremental(const QString& firmware)
{
    // The upper ends of both gaps are outside them: "3.10" and "3.20" give false, while "3.15" and
    // "3.30" give true again. Anything before "2.35" gives false.
    return FirmwareFrom(firmware, "2.35") && !(FirmwareFrom(firmware, "3.01") && !FirmwareFrom(firmware, "3.15"))
        && !(FirmwareFrom(firmware, "3.20") && !FirmwareFrom(firmware, "3.30"));
}

TFrameQKTouEnergyPage::TFrameQKTouEnergyPage(const TQuorvaKPageOwner& owner, bool currentMonth, const TBlocks& blocks)
    : TFrameQuorvaKPage(owner)
    , CurrentMonth(currentMonth)
    , Blocks(blocks)
{
    // The clear-demand questions come without an icon.
    AskConfirmationsWithoutIcon(this);
    const QString month = currentMonth ? QStringLiteral("Current Month TOU") : QStringLiteral("Prior Month TOU");
    QFrame* panel = AddPanel(QStringLiteral("Panel4"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    GroupBox1 = EnergyTable(QStringLiteral("GroupBox1"), month + QStringLiteral(" (Accumulated)"), QString(),
        Accumulated, blocks.Accumulated);
    GroupBox4 = EnergyTable(QStringLiteral("GroupBox4"), month + QStringLiteral(" (Incremental)"),
        QStringLiteral("_Inc"), Incremental, blocks.Incremental);
    grid->addWidget(GroupBox1, 0, 0);
    grid->addWidget(GroupBox4, 1, 0);

    GroupBox3 = new QGroupBox(
        currentMonth ? QStringLiteral("Maximum Demand") : QStringLiteral("Prior Month Maximum Demand"), panel);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* demands = new QGridLayout(GroupBox3);
    demands->setHorizontalSpacing(12);
    for (int t = 0; t < 5; ++t)
        demands->addWidget(HeaderLabel(GroupBox3, QString::fromLatin1(Tariffs[t])), 0, t + 1);
    // The list is indexed tariff by tariff, but the cells below are made row by row. All 40 places
    // must exist beforehand so that each label can be set at 8 t + k, whatever the order of
    // creation.
    for (int t = 0; t < 5; ++t)
        for (int k = 0; k < 8; ++k)
            DemandValues += nullptr;
    for (int k = 0; k < 8; ++k) {
        demands->addWidget(
            new QLabel(QString::fromLatin1(DemandRows[k]), GroupBox3), 1 + k, 0, Qt::AlignLeft | Qt::AlignTop);
        for (int t = 0; t < 5; ++t) {
            QList<QWidget*> record;
            for (int s = 0; s < 3; ++s) {
                auto* label = new QLabel(GroupBox3);
                label->setObjectName(DemandName(k, t,
                    s == 0       ? QString()
                        : s == 1 ? QStringLiteral("Date")
                                 : QStringLiteral("Time")));
                label->setAlignment(Qt::AlignCenter);
                if (s == 0) {
                    MarkAsValue(label);
                    DemandValues[8 * t + k] = label;
                }
                record += label;
            }
            // A demand with its date and time moves as one where the rows wrap.
            demands->addWidget(StackedCell(GroupBox3, record), 1 + k, t + 1);
        }
    }
    // Where the page is narrower than the five tariffs, a row goes on under its first tariffs.
    MarkWrappingRows(GroupBox3, 1);
    // Row 9 is the first one below the header and the eight demand rows, and the buttons span all
    // six columns. On the prior-month page ClearButtons stays empty, so the loop that enables them
    // has nothing to do.
    if (currentMonth) {
        auto* row = new TWrapRow;
        for (int t = 0; t < 5; ++t) {
            auto* button = new QPushButton(QStringLiteral("Clear ") + QString::fromLatin1(Tariffs[t]), GroupBox3);
            button->setObjectName(QStringLiteral("ButtonClear") + QString::fromLatin1(Tariffs[t]));
            MarkCommandControl(button);
            connect(button, &QPushButton::clicked, this, [this, t] { ButtonClearClick(t); });
            row->addWidget(button);
            ClearButtons += button;
        }
        demands->addLayout(row, 9, 0, 1, 6);
    }
    grid->addWidget(GroupBox3, 2, 0);

    QFrame* savePanel = AddPanel(QStringLiteral("Panel1"));
    ButtonSave = new QPushButton(QStringLiteral("Save"), savePanel);
    ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
    ButtonSave->setToolTip(QStringLiteral("Save to File"));
    static_cast<QGridLayout*>(savePanel->layout())->addWidget(ButtonSave, 0, 0, Qt::AlignLeft);
    connect(ButtonSave, &QPushButton::clicked, this, &TFrameQKTouEnergyPage::ButtonSaveClick);
    AddWidthReference();

    // Which tables the firmware keeps, fixed when the page is built.
    const QString firmware = Form().FirmwareVersion;
    const bool incremental = QuorvaKTouIncremental(firmware);
    // A table the firmware does not keep is only hidden. Its labels still exist, so a matching
    // reply can fill them without a special case.
    GroupBox4->setVisible(incremental);
    // The prior month's demands need both conditions: "3.20" has no incremental energies and fails
    // the first, "3.40" passes it but fails the second, and "3.50" passes both. The current
    // month's demand table is not restricted.
    if (!currentMonth)
        GroupBox3->setVisible(incremental && FirmwareFrom(firmware, "3.50"));
}

QGroupBox* TFrameQKTouEnergyPage::EnergyTable(
    const QString& name, const QString& caption, const QString& suffix, QList<QLabel*>& labels, std::uint16_t block)
{
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    // The tariff heads stay a blank apart while the values are still empty.
    grid->setHorizontalSpacing(12);
    for (int t = 0; t < 5; ++t)
        grid->addWidget(HeaderLabel(box, QString::fromLatin1(Tariffs[t])), 0, t + 1);
    for (int q = 0; q < 5; ++q)
        grid->addWidget(new QLabel(QString::fromLatin1(EnergyRows[q]), box), q + 1, 0);
    for (int v = 0; v < 25; ++v) {
        // Labels are made tariff by tariff, five quantities each, as the registers are laid out.
        // Each energy takes two registers, so the tag 10 t + 2 q is the label's offset in its
        // block. Valley's Eq_exp (t = 2, q = 3) is label 13 with tag 26.
        const int t = v / 5;
        const int q = v % 5;
        auto* label = new TQKClickLabel(box);
        label->setObjectName(QString::fromLatin1(EnergyNames[q]) + QString::fromLatin1(TariffParts[t]) + suffix);
        label->setProperty(TagProperty, 10 * t + 2 * q);
        label->setToolTip(QStringLiteral("Click and modify it!"));
        label->setAlignment(Qt::AlignCenter);
        MarkAsValue(label);
        // The tag holds only an offset, so the block is captured by value to tell Preset whether
        // the accumulated or the incremental table was clicked.
        connect(label, &TQKClickLabel::Clicked, this, [this, label, block] { Preset(label, block); });
        grid->addWidget(label, q + 1, t + 1);
        labels += label;
    }
    MarkWrappingRows(box, 1);
    return box;
}

void TFrameQKTouEnergyPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    const int count = static_cast<int>(words.size());
    // The current month's accumulated block is expected with 52 registers and the prior month's
    // with 50. In both cases the 25 energies fill the first 50, and ShowEnergies ignores the rest.
    // A reply with any other length leaves the shown values alone.
    if (start == Blocks.Accumulated && count == (start == 0x7200 ? 52 : 50))
        ShowEnergies(words, Accumulated);
    else if (start == Blocks.Incremental && count == 50)
        ShowEnergies(words, Incremental);
    else if (start == Blocks.DemandLow && count == 96)
        ShowDemands(words, 0);
    else if (start == Blocks.DemandHigh && count == 64)
        ShowDemands(words, 3);
}

void TFrameQKTouEnergyPage::ShowEnergies(const QList<std::uint16_t>& words, const QList<QLabel*>& labels)
{
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    // Label v takes the register pair 2 v and 2 v + 1, so the reply must hold at least 50
    // registers; ShowRegisterReply checks that. The quantity, v % 5, decides the kind and with it
    // how the pair is formatted.
    for (int v = 0; v < 25; ++v)
        labels[v]->setText(
            FormatEnergyOfKind(in, EnergyKinds[v % 5], Form().EnergyResolution, words[2 * v], words[2 * v + 1]));
}

void TFrameQKTouEnergyPage::ShowDemands(const QList<std::uint16_t>& words, int firstTariff)
{
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    const int records = static_cast<int>(words.size()) / 4;
    for (int r = 0; r < records; ++r) {
        // In the high block, record 13 gives t = 3 + 13 / 8 = 4 and k = 5, the Total of phase A
        // current, which is DemandValues[37]. In the low block the same record belongs to Peak.
        const int t = firstTariff + r / 8;
        const int k = r % 8;
        DemandValues[8 * t + k]->setText(FormatQuorvaKValue(in, DemandKinds[k], words[4 * r]));
        // The value labels are reached by index, but the stamps are not kept in a list and are
        // looked up by name. The third register of a record goes to both the date and the time,
        // since the stamp is packed across register borders.
        if (auto* date = GroupBox3->findChild<QLabel*>(DemandName(k, t, QStringLiteral("Date"))))
            date->setText(FormatPackedDate(words[4 * r + 1], words[4 * r + 2]));
        if (auto* time = GroupBox3->findChild<QLabel*>(DemandName(k, t, QStringLiteral("Time"))))
            time->setText(FormatPackedTime(words[4 * r + 2], words[4 * r + 3]));
    }
}

void TFrameQKTouEnergyPage::UpdatePageEnabling(bool running)
{
    for (QLabel* label : Accumulated)
        label->setEnabled(running);
    for (QPushButton* button : ClearButtons)
        button->setEnabled(running);
}

void TFrameQKTouEnergyPage::Preset(QLabel* label, std::uint16_t block)
{
    // The enabled test comes first, so no password is asked for while the label is disabled.
    if (!label->isEnabled() || !Form().CheckDevicePassword())
        return;
    QString text = label->text();
    // The dialog starts with the bare number: "12.5 kWh" becomes "12.5". A text without a unit,
    // such as an empty label, is passed on unchanged.
    const qsizetype unit = text.indexOf(QLatin1String(" k"));
    if (unit >= 0)
        text.truncate(unit);
    const QFont pageFont = font();
    if (!InputTextDialog(QStringLiteral("Initializing energy (Are you sure?)"),
            QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"), text, &pageFont))
        return;
    // The tag is added to the block's start: 26 in the block at 0x7200 gives 0x721A. The same tag
    // is taken apart again below, 26 % 10 / 2 = 3 for Eq_exp and 26 / 10 = 2 for Valley.
    const auto address = static_cast<std::uint16_t>(block + label->property(TagProperty).toInt());
    QString request;
    try {
        // The fine scale belongs to resolution 1, which is the only other resolution the meter has.
        const int tag = label->property(TagProperty).toInt();
        const QString caption
            = QLatin1String(EnergyRows[tag % 10 / 2]) + QLatin1Char(' ') + QLatin1String(Tariffs[tag / 10]);
        request = QuorvaKEnergyPresetRequest(address, caption, EnergyKinds[tag % 10 / 2], text, Form().FirmwareVersion,
            Form().EnergyResolution == 0 ? 0 : 1);
    } catch (const EConvertError& error) {
        Prompts::Message(
            PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromUtf8(error.what()), PromptButtons::Ok);
        return;
    }
    // Both commands are queued only after the input was converted, so a rejected number sends
    // nothing. The read must follow the preset, or the page would show the value from before the
    // change.
    Form().CommandQueue.append(request);
    Form().CommandQueue.append(QuorvaKTouEnergyRead(block));
}

void TFrameQKTouEnergyPage::ButtonClearClick(int tariff)
{
    static const char* const Names[5] = { "sharp", "peak", "valley", "normal", "total" };
    // The tariff indexes the names directly and must be 0 to 4, in the order of Tariffs.
    if (!Confirmed(QStringLiteral("Are you sure you want to reset the %1 demand?").arg(QLatin1String(Names[tariff]))))
        return;
    Form().CommandQueue.append(QuorvaKTouDemandResetRequests(tariff));
}

QList<QStringList> TFrameQKTouEnergyPage::ExportRows() const
{
    QStringList tariffs;
    for (const char* tariff : Tariffs)
        tariffs += QString::fromLatin1(tariff);
    QList<QStringList> rows;
    // Each section starts with its title in brackets and the five tariffs. The labels are stored
    // by tariff but written by quantity, so a row steps through the list in fives: Eq_imp (q = 2)
    // takes labels 2, 7, 12, 17 and 22.
    const auto energySection = [&](const QGroupBox* box, const QList<QLabel*>& labels) {
        rows += QStringList { QLatin1Char('(') + box->title() + QLatin1Char(')') } + tariffs;
        for (int q = 0; q < 5; ++q) {
            QStringList row { QString::fromLatin1(EnergyRows[q]) };
            for (int t = 0; t < 5; ++t)
                row += labels[5 * t + q]->text();
            rows += row;
        }
    };
    energySection(GroupBox1, Accumulated);
    // Testing isHidden leaves out a table switched off for this firmware; isVisible would also be
    // false while the page itself is off screen. An empty row separates the sections.
    if (!GroupBox4->isHidden()) {
        rows += QStringList();
        energySection(GroupBox4, Incremental);
    }
    if (!GroupBox3->isHidden()) {
        rows += QStringList();
        rows += QStringList { QLatin1Char('(') + GroupBox3->title() + QLatin1Char(')') } + tariffs;
        for (int k = 0; k < 8; ++k) {
            QStringList row { QString::fromLatin1(DemandRows[k]) };
            // Only the demand values are exported, not their dates and times.
            for (int t = 0; t < 5; ++t)
                row += DemandValues[8 * t + k]->text();
            rows += row;
        }
    }
    return rows;
}

void TFrameQKTouEnergyPage::ButtonSaveClick()
{
    QString fileName;
    const ListExport::ExportKind kind = AskSaveFile(fileName);
    ListExport::ExportGrid(kind, ExportRows(), fileName);
}

// The demand blocks join, as 0x7500 plus 96 registers is 0x7560.
TFrameQKT_SumTimeEnergy::TFrameQKT_SumTimeEnergy(const TQuorvaKPageOwner& owner)
    : TFrameQKTouEnergyPage(owner, true, { 0x7200, 0x7300, 0x7500, 0x7560 })
{
    setObjectName(QStringLiteral("FrameQKT_SumTimeEnergy"));
}

// Both prior-month energy blocks start 50 registers after the current month's: 0x7200 plus 50 is
// 0x7232, and 0x7300 plus 50 is 0x7332.
TFrameQKT_UltimoTimeEnergy::TFrameQKT_UltimoTimeEnergy(const TQuorvaKPageOwner& owner)
    : TFrameQKTouEnergyPage(owner, false, { 0x7232, 0x7332, 0x7600, 0x7660 })
{
    setObjectName(QStringLiteral("FrameQKT_UltimoTimeEnergy"));
}
