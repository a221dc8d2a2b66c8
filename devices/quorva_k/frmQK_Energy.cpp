/*
 * Shows energy totals, per-phase energies and pulse input readings from register replies, and lets
 * the user preset an energy by clicking its value. The two tables of labels drive both directions:
 * the constructor creates the labels from them, and the reply handlers format word pairs by the
 * same index. Each label carries its register tag, caption and kind as properties, from which
 * Preset builds the write request. Presets and the reset go onto the form's command queue, and the
 * labels change only when a later reply brings new values.
 */
#include "frmQK_Energy.h"

#include "DeviceFormWidget.h"
#include "GridFontSizing.h"
#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmInputTextDialog.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKReads.h"
#include "glbQuorvaKWrites.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

using namespace cstQuorvaK;

namespace {

// First register of the per-phase energies, used both to recognise their reply and as the base of
// their preset addresses.
constexpr std::uint16_t PhaseBlock = 0x4620;
constexpr const char* TagProperty = "qkTag";
// The value's caption on the page, which names it when a preset is refused.
constexpr const char* CaptionProperty = "qkCaption";
// Its energy kind, which with the firmware decides the preset's range.
constexpr const char* KindProperty = "qkKind";

// One clickable energy value. Name becomes the label's object name, and Kind selects the format of
// the reading as well as the preset's range.
struct TEnergyLabel {
    const char* Caption;
    const char* Name;
    TQuorvaKEnergyKind Kind;
};

constexpr auto A = TQuorvaKEnergyKind::Active;
constexpr auto Q = TQuorvaKEnergyKind::Reactive;
constexpr auto S = TQuorvaKEnergyKind::Apparent;

// In register order: label k shows words 2k and 2k+1 of its block.
const TEnergyLabel Totals[9] = {
    { "Ep_imp", "LabelEp_pos", A },
    { "Ep_exp", "LabelEp_neg", A },
    { "Eq_imp", "LabelEq_L", Q },
    { "Eq_exp", "LabelEq_C", Q },
    { "Ep_total", "LabelEp_total", A },
    { "Ep_net", "LabelEp_net", A },
    { "Eq_total", "LabelEq_total", Q },
    { "Eq_net", "LabelEq_net", Q },
    { "Es", "LabelEs", S },
};

// Entry k lies at PhaseBlock + 2k. Ep_exp_c is entry 5, so it shows words 10 and 11 and is preset
// at 0x4620 + 10 = 0x462A.
const TEnergyLabel Phases[15] = {
    { "Ep_imp_a", "LabelEpa_imp", A },
    { "Ep_exp_a", "LabelEpa_exp", A },
    { "Ep_imp_b", "LabelEpb_imp", A },
    { "Ep_exp_b", "LabelEpb_exp", A },
    { "Ep_imp_c", "LabelEpc_imp", A },
    { "Ep_exp_c", "LabelEpc_exp", A },
    { "Eq_imp_a", "LabelEqa_L", Q },
    { "Eq_exp_a", "LabelEqa_C", Q },
    { "Eq_imp_b", "LabelEqb_L", Q },
    { "Eq_exp_b", "LabelEqb_C", Q },
    { "Eq_imp_c", "LabelEqc_L", Q },
    { "Eq_exp_c", "LabelEqc_C", Q },
    { "Es_a", "LabelEsa_en", S },
    { "Es_b", "LabelEsb_en", S },
    { "Es_c", "LabelEsc_en", S },
};

QLabel* Caption(QFrame* panel, const QString& text)
{
    auto* caption = new QLabel(text, panel);
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    return caption;
}

// A value frame with its caption on a row of its own, then the grid of values from row 1.
QFrame* CaptionedPanel(QFrame* panel, const QString& caption)
{
    // The cast is unchecked, so the panel passed in must already have a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    grid->addWidget(Caption(panel, caption), 0, 0, 1, 4);
    return panel;
}

} // namespace

// Builds the totals, phase and pulse input panels. Labels are appended in table order, because the
// reply handlers pair TotalLabels[k] and PhaseLabels[k] with entry k of their table.
TFrameQK_Energy::TFrameQK_Energy(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKPage(owner)
{
    setObjectName(QStringLiteral("FrameQK_Energy"));

    // The value grids start below their caption rows: a nested frame takes the values.
    QFrame* top = AddPanel(QStringLiteral("Panel25"));
    CaptionedPanel(top, QStringLiteral("Power Meter"));
    auto* totals = new QFrame(top);
    totals->setLayout(new QGridLayout);
    static_cast<QGridLayout*>(top->layout())->addWidget(totals, 1, 0, 1, 4);
    for (int k = 0; k < 9; ++k) {
        TQKClickLabel* value
            = AddClickValue(totals, QString::fromLatin1(Totals[k].Caption), QString::fromLatin1(Totals[k].Name), 3);
        // The tag of a total is its full register address: Es, entry 8, gets 0x4048 + 16 = 0x4058.
        value->setProperty(TagProperty, 0x4048 + 2 * k);
        value->setProperty(CaptionProperty, QString::fromLatin1(Totals[k].Caption));
        value->setProperty(KindProperty, static_cast<int>(Totals[k].Kind));
        connect(value, &TQKClickLabel::Clicked, this, [this, value] { LabelEp_posClick(value); });
        TotalLabels += value;
    }
    ButtonClearEnergy = new QPushButton(QStringLiteral("Reset Energy"), top);
    ButtonClearEnergy->setObjectName(QStringLiteral("ButtonClearEnergy"));
    static_cast<QGridLayout*>(top->layout())->addWidget(ButtonClearEnergy, 2, 0);

    Panel2 = AddPanel(QStringLiteral("Panel2"));
    auto* phases = new QFrame(Panel2);
    phases->setLayout(new QGridLayout);
    static_cast<QGridLayout*>(Panel2->layout())->addWidget(phases, 0, 0);
    for (int k = 0; k < 15; ++k) {
        TQKClickLabel* value
            = AddClickValue(phases, QString::fromLatin1(Phases[k].Caption), QString::fromLatin1(Phases[k].Name), 3);
        // Here the tag is only an offset, to which LabelEpa_impClick adds PhaseBlock. Swapping the
        // two click handlers would therefore write to wrong registers.
        value->setProperty(TagProperty, 2 * k);
        value->setProperty(CaptionProperty, QString::fromLatin1(Phases[k].Caption));
        value->setProperty(KindProperty, static_cast<int>(Phases[k].Kind));
        value->setToolTip(QStringLiteral("Click and modify it!"));
        connect(value, &TQKClickLabel::Clicked, this, [this, value] { LabelEpa_impClick(value); });
        PhaseLabels += value;
    }
    // Decided once, from the firmware version known when the page is created. The labels exist
    // even while the panel is hidden, so code that indexes PhaseLabels needs no firmware check.
    Panel2->setVisible(FirmwareFrom(Form().FirmwareVersion, "3.02"));

    QFrame* bottom = AddPanel(QStringLiteral("Panel1"));
    CaptionedPanel(bottom, QStringLiteral("Pulse Input"));
    ListViewPulseInput = new QTreeWidget(bottom);
    ListViewPulseInput->setObjectName(QStringLiteral("ListViewPulseInput"));
    ListViewPulseInput->setRootIsDecorated(false);
    ListViewPulseInput->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListViewPulseInput->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewPulseInput->setHeaderLabels(
        { QStringLiteral("Name"), QStringLiteral("Category"), QStringLiteral("Reading"), QStringLiteral("Unit") });
    ListViewPulseInput->setMinimumHeight(220);
    // Grid lines, and rows as tall as their wrapped cells when the columns wrap to the view.
    SizeListByFont(ListViewPulseInput);
    FitColumns(ListViewPulseInput);
    static_cast<QGridLayout*>(bottom->layout())->addWidget(ListViewPulseInput, 1, 0, 1, 4);
    AddWidthReference();

    MarkCommandControl(ButtonClearEnergy);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQK_Energy::ButtonClearEnergyClick);
}

// The handlers index the words without checking the length. ShowTotals needs 18 words, ShowPhases
// 30 and ShowPulseInputs 56, so a case must not let a shorter reply through.
void TFrameQK_Energy::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQK_Energy> cases[] = {
        TableCase<TFrameQK_Energy>(0x4048, &TFrameQK_Energy::ShowTotals),
        { PhaseBlock, 30, 0, &TFrameQK_Energy::ShowPhases },
        TableCase<TFrameQK_Energy>(0x4349, &TFrameQK_Energy::ShowPulseInputs),
    };
    Dispatch<TFrameQK_Energy>(*this, cases, start, words);
}

void TFrameQK_Energy::ShowTotals(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    for (int k = 0; k < 9; ++k)
        TotalLabels[k]->setText(
            FormatEnergyOfKind(in, Totals[k].Kind, Form().EnergyResolution, words[2 * k], words[2 * k + 1]));
}

void TFrameQK_Energy::ShowPhases(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaKFormatInputs in = QuorvaKFormatInputs(Form(), Form().FirmwareVersion);
    for (int k = 0; k < 15; ++k)
        PhaseLabels[k]->setText(
            FormatEnergyOfKind(in, Phases[k].Kind, Form().EnergyResolution, words[2 * k], words[2 * k + 1]));
}

// Fills one row for each input that has a name, leaving no blank rows for the others. The names,
// categories, ratios and units come from the form, the counts from the reply.
void TFrameQK_Energy::ShowPulseInputs(std::uint16_t, const QList<std::uint16_t>& words)
{
    const QList<TPulseInputColumn>& columns = Form().PulseInputColumns;
    int skipped = 0;
    for (int k = 0; k < 28; ++k) {
        // value() returns a default column when k is past the end of the list, so a short list is
        // handled like unnamed inputs.
        const TPulseInputColumn column = columns.value(k);
        if (column.Name.isEmpty()) {
            ++skipped;
            continue;
        }
        // A ratio that is not a number leaves the reading blank rather than showing a wrong one.
        const QString reading = QuorvaKPulseReadingText(words[2 * k], words[2 * k + 1], column.Ratio);
        // The row moves up by the inputs skipped so far, while the words are still indexed by k.
        // If only input 1 is unnamed, input 2 reads words 4 and 5 but goes to row 1.
        const int row = k - skipped;
        // Rows are created only when missing, so later replies update the existing ones in place.
        while (ListViewPulseInput->topLevelItemCount() < row + 1)
            new QTreeWidgetItem(ListViewPulseInput);
        QTreeWidgetItem* item = ListViewPulseInput->topLevelItem(row);
        item->setText(0, column.Name);
        item->setText(1, column.Category);
        item->setText(2, reading);
        item->setText(3, column.Unit);
        item->setForeground(2, QColor(0, 0, 255));
    }
}

// Phase values are also disabled under line-to-line wiring. This blocks their presets too, since
// Preset refuses a disabled label.
void TFrameQK_Energy::UpdatePageEnabling(bool running)
{
    for (QLabel* label : TotalLabels)
        label->setEnabled(running);
    ButtonClearEnergy->setEnabled(running);
    for (QLabel* label : PhaseLabels)
        label->setEnabled(running && !Form().LineToLineWiring);
}

// Runs the whole enabling again with the current connection state, because the wiring is only one
// of the two conditions for the phase labels.
void TFrameQK_Energy::UpdateWiringDependentLabels()
{
    UpdatePageEnabling(Form().ConnectionRunning());
}

void TFrameQK_Energy::LabelEp_posClick(QLabel* label)
{
    Preset(label, static_cast<std::uint16_t>(label->property(TagProperty).toInt()));
}

void TFrameQK_Energy::LabelEpa_impClick(QLabel* label)
{
    Preset(label, static_cast<std::uint16_t>(PhaseBlock + label->property(TagProperty).toInt()));
}

// Asks for a new value and queues its write. Nothing is queued if the label is disabled, the
// password check fails, the dialog is cancelled or the value is refused.
void TFrameQK_Energy::Preset(QLabel* label, std::uint16_t address)
{
    // The enabled test comes first, so a click on a disabled label never reaches the password
    // check.
    if (!label->isEnabled() || !Form().CheckDevicePassword())
        return;
    // The dialog starts from the shown value without its unit: "123.4 kWh" is cut at " k" to
    // "123.4". The same search fits kvarh and kVAh, and a text without a unit is kept whole.
    QString text = label->text();
    const qsizetype unit = text.indexOf(QLatin1String(" k"));
    if (unit >= 0)
        text.truncate(unit);
    const QFont font = TDeviceFormWidget::FontOf(Form());
    if (!InputTextDialog(QStringLiteral("Initializing energy (Are you sure?)"),
            QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"), text, &font))
        return;
    // Declared outside the try block so that it is appended only after the conversion has
    // succeeded. An EConvertError shows its message and returns with the queue unchanged.
    QString request;
    try {
        request = QuorvaKEnergyPresetRequest(address, label->property(CaptionProperty).toString(),
            static_cast<TQuorvaKEnergyKind>(label->property(KindProperty).toInt()), text, Form().FirmwareVersion,
            Form().EnergyResolution);
    } catch (const EConvertError& error) {
        Prompts::Message(
            PromptIcon::Error, QString::fromLatin1(ErrorCaption), QString::fromUtf8(error.what()), PromptButtons::Ok);
        return;
    }
    Form().CommandQueue.append(request);
}

void TFrameQK_Energy::ButtonClearEnergyClick()
{
    if (Confirmed(QStringLiteral("Are you sure you want to reset energy?")))
        Form().CommandQueue.append(QuorvaKResetEnergyWrite());
}
