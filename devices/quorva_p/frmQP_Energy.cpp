/*
 * Builds the value labels, tariff grid and buttons that the Quorva-P energy pages share, and moves
 * data between them and the device form. Register words become label texts in ShowOldEnergies, and
 * OldEnergyLines reads those texts back as table lines. Both work on the label array that
 * AddOldEnergyGrid fills, so the grid has to be built first. In the other direction, PresetValue
 * turns a label's text, edited by the user, into a register value for its caller, while
 * ConfirmedCommand appends ready requests to the form's queue.
 */
#include "frmQP_Energy.h"

#include "FormatSettings.h"
#include "ListExport.h"
#include "Prompts.h"
#include "frmInputTextDialog.h"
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

namespace {

// Besides holding a number, the mere presence of this property marks a label as a value;
// ValueCaption relies on that to tell values from captions.
constexpr const char* TagProperty = "Tag";
constexpr const char* ClickHint = "Click and modify it!";

// The caption a value label has on its page: the caption to its left, or in a table the row's
// caption and the column's heading ("Ep_imp Sharp").
QString ValueCaption(const QLabel* label)
{
    auto* grid = qobject_cast<QGridLayout*>(label->parentWidget() ? label->parentWidget()->layout() : nullptr);
    const int index = grid ? grid->indexOf(label) : -1;
    // A label outside a grid layout has no neighbours to read, so its object name has to serve.
    if (index < 0)
        return label->objectName();
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    const auto text = [grid](int r, int c) {
        QLayoutItem* item = r >= 0 && c >= 0 ? grid->itemAtPosition(r, c) : nullptr;
        auto* caption = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        // A neighbour that carries a Tag is itself a value, and its changing number must not be
        // taken for a caption.
        return caption && !caption->property(TagProperty).isValid() ? caption->text().trimmed() : QString();
    };
    QString left = text(row, column - 1);
    if (left.endsWith(QLatin1Char(':')))
        left.chop(1);
    if (!left.isEmpty())
        return left;
    // Reached when the left neighbour is a value or nothing. For the label at row 1, column 2 of
    // the old tariff grid, the left cell is a value, so row caption and heading give "Ep_imp
    // Peak".
    const QString caption = (text(row, 0) + QLatin1Char(' ') + text(0, column)).trimmed();
    return caption.isEmpty() ? label->objectName() : caption;
}

} // namespace

namespace QuorvaPEnergy {

QString Parenthesised(const QString& caption)
{
    return QLatin1Char('(') + caption + QLatin1Char(')');
}

QString TextOf(const QLabel* label)
{
    return label ? label->text() : QString();
}

const TDemandClear DemandClears[5] = {
    { "ButtonClearSharp", "Clear Sharp", "Are you sure you want to reset the sharp demand?", 0 },
    { "ButtonClearPeak", "Clear Peak", "Are you sure you want to reset the peak demand?", 1 },
    { "ButtonClearValley", "Clear Valley", "Are you sure you want to reset the valley demand?", 2 },
    { "ButtonClearNormal", "Clear Normal", "Are you sure you want to reset the normal demand?", 3 },
    { "ButtonClearTotal", "Clear Total", "Are you sure you want to reset the total demand?", 4 },
};

// These tables share the row order of the register block, and OldTariffNames follows the column
// order of Tariffs. Changing the order of one alone would put energies under the wrong caption or
// format.
const char* const OldRowCaptions[5] = { "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Es" };
const char* const OldRowNames[5] = { "LabelEp_pos_", "LabelEp_neg_", "Eq_L_", "Eq_C_", "LabelEs_" };
const char* const OldTariffNames[5] = { "sharp", "peak", "trough", "even", "total" };
const TPairFormat OldRowFormats[5]
    = { &FormatActiveEnergy, &FormatActiveEnergy, &FormatReactiveEnergy, &FormatReactiveEnergy, &FormatApparentEnergy };

QGroupBox* AddOldEnergyGrid(TFrameQPEnergyPage& page, QWidget* parent, const QString& name, const QString& caption,
    const char* suffix, std::array<QLabel*, 25>& labels,
    const std::function<QLabel*(QWidget*, const QString&, int)>& make)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(12);
    for (int c = 0; c < 5; ++c) {
        grid->addWidget(new QLabel(QLatin1String(Tariffs[c]), group), 0, c + 1);
        // What the demand group below needs goes to the tariff columns, not to the captions'.
        grid->setColumnStretch(c + 1, 1);
    }
    for (int r = 0; r < 5; ++r) {
        grid->addWidget(new QLabel(QLatin1String(OldRowCaptions[r]), group), r + 1, 0);
        for (int c = 0; c < 5; ++c) {
            // Tags count registers, two per energy, column by column. Column 2 (Valley), row 3
            // (Eq_exp) gives tag 26 and so label index 13.
            const int tag = 10 * c + 2 * r;
            QLabel* label = make(
                group, QLatin1String(OldRowNames[r]) + QLatin1String(OldTariffNames[c]) + QLatin1String(suffix), tag);
            labels[static_cast<size_t>(tag / 2)] = label;
            grid->addWidget(label, r + 1, c + 1);
        }
    }
    // Where the page is narrower than the five tariffs, a row goes on under its first tariffs.
    TFrameDevicePage::MarkWrappingRows(group, 1);
    Q_UNUSED(page);
    return group;
}

// The first line holds the group title and tariff headings, then one line follows per energy row.
// The labels are stored by column, so a row is collected in steps of five: row 3 reads indexes 3,
// 8, 13, 18 and 23.
QList<QStringList> OldEnergyLines(const QGroupBox* group, const std::array<QLabel*, 25>& labels)
{
    QList<QStringList> lines;
    QStringList head { Parenthesised(group->title()) };
    for (const char* tariff : Tariffs)
        head += QLatin1String(tariff);
    lines += head;
    for (int r = 0; r < 5; ++r) {
        QStringList line { QLatin1String(OldRowCaptions[r]) };
        for (int c = 0; c < 5; ++c)
            line += TextOf(labels[static_cast<size_t>(5 * c + r)]);
        lines += line;
    }
    return lines;
}

// Label t takes words 2t and 2t + 1, so a full grid needs at least 50 words. The remainder t % 5
// is the energy row: label 13 uses words 26 and 27 with the format of row 3, reactive energy. Null
// labels are skipped.
void ShowOldEnergies(const TQuorvaPFormatInputs& in, const QList<std::uint16_t>& words, std::array<QLabel*, 25>& labels)
{
    for (int t = 0; t < 25; ++t)
        if (QLabel* label = labels[static_cast<size_t>(t)])
            label->setText(OldRowFormats[t % 5](in, words[2 * t], words[2 * t + 1]));
}

} // namespace QuorvaPEnergy

// ---- TFrameQPEnergyPage ----

TFrameQPEnergyPage::TFrameQPEnergyPage(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
}

// Zero is also a valid tag, so the result alone does not tell a missing label from the first
// register.
int TFrameQPEnergyPage::Tag(const QLabel* label)
{
    return label ? label->property(TagProperty).toInt() : 0;
}

bool TFrameQPEnergyPage::FineEnergies() const
{
    return Form().EnergyResolution == 1;
}

void TFrameQPEnergyPage::ButtonSaveClick()
{
    ListExport::SavePageTable(PageTable());
}

std::optional<std::uint32_t> TFrameQPEnergyPage::PresetValue(QLabel* label, bool thousandths)
{
    // The order matters: a null or disabled label ends here before the password check is run.
    if (!label || !label->isEnabled() || !Form().CheckDevicePassword())
        return std::nullopt;
    QString text = label->text();
    // Cuts the unit so that the entry starts with the bare number: "12.3 kWh" becomes "12.3". The
    // search for " k" covers kWh, kvarh and kVAh alike; a text without it is offered whole.
    const qsizetype unit = text.indexOf(QLatin1String(" k"));
    if (unit >= 0)
        text.truncate(unit);
    const QFont pageFont = font();
    if (!InputTextDialog(QStringLiteral("Initializing energy (Are you sure?)"),
            QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"), text, &pageFont))
        return std::nullopt;
    // In tenths, an entry of 12.3 becomes 123; in thousandths it becomes 12300. Thousandths are
    // always signed, tenths only where the firmware version says so. The cast keeps a negative
    // value's two's complement bits, so -1 becomes 0xFFFFFFFF.
    try {
        // A register pair in thousandths or tenths, signed as the page reads it back.
        return static_cast<std::uint32_t>(
            TakeEnergyPreset(EnergyPresetDomain(ValueCaption(label), thousandths ? 1000 : 10,
                                 thousandths || QuorvaP::EnergySigned(Form().FirmwareVersion)),
                text));
    } catch (const EConvertError& error) {
        Prompts::Message(PromptIcon::Error, QStringLiteral("Error"), QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// The requests join the end of the queue in the given order, which keeps a write ahead of its
// read-back. Nothing is sent from here.
void TFrameQPEnergyPage::ConfirmedCommand(const QString& question, const QStringList& requests)
{
    if (Confirmed(question))
        Form().CommandQueue += requests;
}

// The click is not connected here; the page that creates the label has to do that.
TDeviceClickLabel* TFrameQPEnergyPage::NewClickValue(QWidget* parent, const QString& name, int tag)
{
    auto* label = new TDeviceClickLabel(parent);
    label->setObjectName(name);
    label->setProperty(TagProperty, tag);
    label->setToolTip(QString::fromLatin1(ClickHint));
    label->setMinimumWidth(100);
    MarkAsValue(label);
    return label;
}

QLabel* TFrameQPEnergyPage::NewValue(QWidget* parent, const QString& name, int tag)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Set even for the default tag 0, since without the property ValueCaption would treat this
    // label as a caption.
    label->setProperty(TagProperty, tag);
    label->setMinimumWidth(100);
    MarkAsValue(label);
    return label;
}

// Gets no Tag, which is what lets ValueCaption use its text to name a neighbouring value.
QLabel* TFrameQPEnergyPage::NewCaption(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The button is returned unconnected, unlike the one from AddSaveButton.
QPushButton* TFrameQPEnergyPage::AddButton(QLayout* row, const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

QPushButton* TFrameQPEnergyPage::AddSaveButton()
{
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    auto* button = new QPushButton(QStringLiteral("Save"), panel);
    button->setObjectName(QStringLiteral("ButtonSave"));
    button->setToolTip(QStringLiteral("Save to File"));
    // The cast is unchecked and depends on AddPanel giving its panel a QGridLayout.
    static_cast<QGridLayout*>(panel->layout())->addWidget(button, 0, 0, Qt::AlignRight);
    connect(button, &QPushButton::clicked, this, &TFrameQPEnergyPage::ButtonSaveClick);
    return button;
}
