/*
 * Builds and fills the two TOU energy tables, accumulated and incremental, that the monthly pages
 * share; a derived page supplies only the month name, the two base registers and whether presets
 * are allowed. A label's tag, 5 x row + column, ties everything together: it is the index in the
 * label arrays, it follows from the place in a reply, and it gives the register that a preset
 * writes. Replies arrive in blocks of 80 registers, and ShowRegisterReply works out table and
 * block from the start address.
 */
#include "frmQP9_TouEnergy.h"

#include "frmQP_Energy.h"

#include "FormatSettings.h"
#include "ListExport.h"
#include "Prompts.h"
#include "frmQuorvaP5Form.h"
#include "glbEnergyPreset.h"
#include "glbMain.h"
#include "glbQuorvaPFormat.h"
#include "glbQuorvaPWrites.h"
#include "glbRegisterWords.h"

#include "WrapRow.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

using namespace QuorvaP;

using namespace QuorvaPEnergy;

// ---- TOU energies from "3.01" ----

namespace {

// Eight active, eight reactive and eight apparent rows, in register order. Each group of eight is
// one reply block with its own formatter, so rows cannot move between groups without changing
// ShowRegisterReply.
const char* const NewRowCaptions[24] = { "Ep_imp", "Ep_exp", "Ep_total", "Ep_net", "Ep_q1", "Ep_q2", "Ep_q3", "Ep_q4",
    "Eq_imp", "Eq_exp", "Eq_total", "Eq_net", "Eq_q1", "Eq_q2", "Eq_q3", "Eq_q4", "Es_imp", "Es_exp", "Es_total",
    "Es_net", "Es_q1", "Es_q2", "Es_q3", "Es_q4" };

// "2" follows the quantity name in the incremental table, or the quadrant digit in the quadrant rows.
QString RowName(int row, bool incremental)
{
    const QString caption = QLatin1String(NewRowCaptions[row]);
    return incremental ? caption + QLatin1Char('2') : caption;
}

} // namespace

TFrameQP9TouEnergy::TFrameQP9TouEnergy(
    const TQuorvaPPageOwner& owner, const char* month, std::uint16_t accBase, std::uint16_t incBase, bool presettable)
    : TFrameQPEnergyPage(owner)
    , AccBase(accBase)
    , IncBase(incBase)
{
    QFrame* panel4 = AddPanel(QStringLiteral("Panel4"));
    auto* outer = static_cast<QGridLayout*>(panel4->layout());
    GroupBoxAccTOU = AddTable(
        QStringLiteral("GroupBoxAccTOU"), QLatin1String(month) + QStringLiteral(" TOU (Accumulated)"), false);
    // The last argument makes the values clickable; it does not say which table is being built.
    GroupBoxIncTOU = AddTable(
        QStringLiteral("GroupBoxIncTOU"), QLatin1String(month) + QStringLiteral(" TOU (Incremental)"), presettable);
    outer->addWidget(GroupBoxAccTOU, 0, 0);
    outer->addWidget(GroupBoxIncTOU, 1, 0);
    AddSaveButton();
    AddWidthReference();
}

QGroupBox* TFrameQP9TouEnergy::AddTable(const QString& name, const QString& caption, bool incremental)
{
    auto* group = new QGroupBox(caption, this);
    group->setObjectName(name);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(2);
    // The widest values of two tariffs stay a blank apart at the largest text size.
    grid->setHorizontalSpacing(12);
    // The table is told by its name and not by the incremental argument, which is false for the
    // read-only month although that page has an incremental table too.
    const bool second = name == QLatin1String("GroupBoxIncTOU");
    const char* const heads[5] = { "LabelT1", "LabelT2", "LabelT3", "LabelT4", "LabelTtotal" };
    for (int c = 0; c < 5; ++c)
        grid->addWidget(NewCaption(group, QLatin1String(heads[c]) + (second ? QStringLiteral("2") : QString()),
                            QLatin1String(Tariffs[c])),
            0, c + 1);
    auto& labels = second ? Incremental : Accumulated;
    for (int r = 0; r < 24; ++r) {
        const QString row = RowName(r, second);
        QLabel* caption = NewCaption(group, QStringLiteral("Label_") + row, QLatin1String(NewRowCaptions[r]));
        grid->addWidget(caption, r + 1, 0);
        if (second)
            IncrementalCaptions[static_cast<size_t>(r)] = caption;
        for (int c = 0; c < 5; ++c) {
            // The tag also becomes the register offset of a preset, so it has to follow the
            // register order.
            const int tag = 5 * r + c;
            const QString labelName = QStringLiteral("Label") + row + QLatin1String(ColumnSuffixes[c]);
            QLabel* value = nullptr;
            if (incremental) {
                TDeviceClickLabel* click = NewClickValue(group, labelName, tag);
                connect(click, &TDeviceClickLabel::Clicked, this, [this, click] { LabelEp_imp2_t1Click(click); });
                value = click;
            } else {
                value = NewValue(group, labelName, tag);
            }
            // Either kind of label lands in the same array, so replies and export need not know
            // whether it is clickable.
            labels[static_cast<size_t>(tag)] = value;
            grid->addWidget(value, r + 1, c + 1);
        }
    }
    // Where the page is narrower than the five tariffs, a row goes on under its first tariffs.
    MarkWrappingRows(group, 1);
    return group;
}

void TFrameQP9TouEnergy::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Three blocks of 40 values per table: rows 0-7, 8-15, 16-23.
    if (words.size() != 80)
        return;
    std::array<QLabel*, 120>* table = nullptr;
    int block = -1;
    // The loop ends at the first match with block at that index. With IncBase 0x3800, a start of
    // 0x38A0 matches at b = 2 and selects the last eight rows of the incremental table.
    for (int b = 0; b < 3 && !table; ++b) {
        if (start == AccBase + 0x50 * b)
            table = &Accumulated;
        else if (start == IncBase + 0x50 * b)
            table = &Incremental;
        block = b;
    }
    // block is 2 here even without a match, so only the null table shows that the reply is not for
    // this page.
    if (!table)
        return;
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    const bool fine = FineEnergies();
    const TPairFormat formats[3][2] = {
        { &FormatActiveEnergy, &FormatActiveEnergyFine },
        { &FormatReactiveEnergy, &FormatReactiveEnergyFine },
        { &FormatApparentEnergy, &FormatApparentEnergyFine },
    };
    // In block 1, k = 3 is label 43, which is row 8 (Eq_imp), column 3, formatted as reactive
    // energy from words 6 and 7.
    for (int k = 0; k < 40; ++k)
        (*table)[static_cast<size_t>(40 * block + k)]->setText(
            formats[block][fine ? 1 : 0](in, words[2 * k], words[2 * k + 1]));
}

QList<QStringList> TFrameQP9TouEnergy::PageTable() const
{
    QList<QStringList> lines;
    const auto table = [&lines](const QGroupBox* group, const std::array<QLabel*, 120>& labels) {
        QStringList head { Parenthesised(group->title()) };
        for (const char* tariff : Tariffs)
            head += QLatin1String(tariff);
        lines += head;
        for (int r = 0; r < 24; ++r) {
            QStringList line { QLatin1String(NewRowCaptions[r]) };
            for (int c = 0; c < 5; ++c)
                line += TextOf(labels[static_cast<size_t>(5 * r + c)]);
            lines += line;
        }
    };
    table(GroupBoxAccTOU, Accumulated);
    // The empty line keeps the two tables apart in the export.
    lines += QStringList();
    table(GroupBoxIncTOU, Incremental);
    return lines;
}

void TFrameQP9TouEnergy::LabelEp_imp2_t1Click(QLabel* label)
{
    // Two registers per value: tag 43 on base 0x3800 writes to 0x3856, the address from which
    // ShowRegisterReply fills that label. Without an entered value nothing is queued.
    if (const auto value = PresetValue(label, FineEnergies()))
        Form().CommandQueue += EnergyPresetWrite(static_cast<std::uint16_t>(IncBase + 2 * Tag(label)), *value);
}
