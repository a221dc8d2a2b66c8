#include "frmQP_Energy.h"

#include "FormatSettings.h"
#include "ListExport.h"
#include "Prompts.h"
#include "frmInputTextDialog.h"
#include "frmQuorvaP5.h"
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

constexpr const char* TagProperty = "Tag";
constexpr const char* ClickHint = "Click and modify it!";
constexpr const char* ResetEnergyQuestion = "Are you sure you want to reset energy?";

const char* const Tariffs[5] = { "Sharp", "Peak", "Valley", "Normal", "Total" };

using TPairFormat = QString (*)(const TQuorvaPFormatInputs&, std::uint16_t, std::uint16_t);
using TWordFormat = QString (*)(const TQuorvaPFormatInputs&, int);

QString Parenthesised(const QString& caption)
{
    return QLatin1Char('(') + caption + QLatin1Char(')');
}

QString TextOf(const QLabel* label)
{
    return label ? label->text() : QString();
}

// The caption a value label has on its page: the caption to its left, or in a table the row's
// caption and the column's heading ("Ep_imp Sharp").
QString ValueCaption(const QLabel* label)
{
    auto* grid = qobject_cast<QGridLayout*>(label->parentWidget() ? label->parentWidget()->layout() : nullptr);
    const int index = grid ? grid->indexOf(label) : -1;
    if (index < 0)
        return label->objectName();
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    const auto text = [grid](int r, int c) {
        QLayoutItem* item = r >= 0 && c >= 0 ? grid->itemAtPosition(r, c) : nullptr;
        auto* caption = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        return caption && !caption->property(TagProperty).isValid() ? caption->text().trimmed() : QString();
    };
    QString left = text(row, column - 1);
    if (left.endsWith(QLatin1Char(':')))
        left.chop(1);
    if (!left.isEmpty())
        return left;
    const QString caption = (text(row, 0) + QLatin1Char(' ') + text(0, column)).trimmed();
    return caption.isEmpty() ? label->objectName() : caption;
}

// The clear of one tariff's demand: its button and question, and the tariff (0 Sharp .. 4 Total).
struct TDemandClear {
    const char* Button;
    const char* Caption;
    const char* Question;
    int Tariff;
};

const TDemandClear DemandClears[5] = {
    { "ButtonClearSharp", "Clear Sharp", "Are you sure you want to reset the sharp demand?", 0 },
    { "ButtonClearPeak", "Clear Peak", "Are you sure you want to reset the peak demand?", 1 },
    { "ButtonClearValley", "Clear Valley", "Are you sure you want to reset the valley demand?", 2 },
    { "ButtonClearNormal", "Clear Normal", "Are you sure you want to reset the normal demand?", 3 },
    { "ButtonClearTotal", "Clear Total", "Are you sure you want to reset the total demand?", 4 },
};

} // namespace

// ---- TFrameQPEnergyPage ----

TFrameQPEnergyPage::TFrameQPEnergyPage(TFormQuorvaP5& owner)
    : TFrameQuorvaPPage(owner)
{
}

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
    if (!label || !label->isEnabled() || !Form().CheckDevicePassword())
        return std::nullopt;
    QString text = label->text();
    const qsizetype unit = text.indexOf(QLatin1String(" k"));
    if (unit >= 0)
        text.truncate(unit);
    const QFont pageFont = font();
    if (!InputTextDialog(QStringLiteral("Initializing energy (Are you sure?)"),
            QStringLiteral("Please input new value: (kWh/kvarh/kVAh)"), text, &pageFont))
        return std::nullopt;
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

void TFrameQPEnergyPage::ConfirmedCommand(const QString& question, const QStringList& requests)
{
    if (Confirmed(question))
        Form().CommandQueue += requests;
}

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
    label->setProperty(TagProperty, tag);
    label->setMinimumWidth(100);
    MarkAsValue(label);
    return label;
}

QLabel* TFrameQPEnergyPage::NewCaption(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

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
    static_cast<QGridLayout*>(panel->layout())->addWidget(button, 0, 0, Qt::AlignRight);
    connect(button, &QPushButton::clicked, this, &TFrameQPEnergyPage::ButtonSaveClick);
    return button;
}

// ---- TFrameQP5_RTEnergy ----

namespace {

// A value of the real-time page: its panel (0 totals, 1 per phase), grid place, caption, label,
// Tag from "3.01" and before (-1: hidden there).
struct TRTValue {
    int Panel;
    int Row;
    int Column;
    const char* Caption;
    const char* Name;
    int TagNew;
    int TagOld;
};

const TRTValue RTValues[] = {
    { 0, 0, 0, "Ep_imp", "LabelEp_imp", 0, 342 },
    { 0, 1, 0, "Ep_exp", "LabelEp_exp", 2, 344 },
    { 0, 2, 0, "Ep_total", "LabelEp_total", 4, -1 },
    { 0, 3, 0, "Ep_net", "LabelEp_net", 6, -1 },
    { 0, 4, 0, "Ep_q1", "LabelEp_q1", 8, -1 },
    { 0, 5, 0, "Ep_q2", "LabelEp_q2", 10, -1 },
    { 0, 6, 0, "Ep_q3", "LabelEp_q3", 12, -1 },
    { 0, 7, 0, "Ep_q4", "LabelEp_q4", 14, -1 },
    { 0, 0, 1, "Eq_imp", "LabelEq_imp", 16, 346 },
    { 0, 1, 1, "Eq_exp", "LabelEq_exp", 18, 348 },
    { 0, 2, 1, "Eq_total", "LabelEq_total", 20, -1 },
    { 0, 3, 1, "Eq_net", "LabelEq_net", 22, -1 },
    { 0, 4, 1, "Eq_q1", "LabelEq_q1", 24, -1 },
    { 0, 5, 1, "Eq_q2", "LabelEq_q2", 26, -1 },
    { 0, 6, 1, "Eq_q3", "LabelEq_q3", 28, -1 },
    { 0, 7, 1, "Eq_q4", "LabelEq_q4", 30, -1 },
    { 0, 0, 2, "Es_imp", "LabelEs_imp", 32, -1 },
    { 0, 1, 2, "Es_exp", "LabelEs_exp", 34, -1 },
    { 0, 2, 2, "Es_total", "LabelEs_total", 36, -1 },
    { 0, 3, 2, "Es_net", "LabelEs_net", 38, -1 },
    { 0, 4, 2, "Es_q1", "LabelEs_q1", 40, -1 },
    { 0, 5, 2, "Es_q2", "LabelEs_q2", 42, -1 },
    { 0, 6, 2, "Es_q3", "LabelEs_q3", 44, -1 },
    { 0, 7, 2, "Es_q4", "LabelEs_q4", 46, -1 },
    // Below "3.01" the apparent total sits where Es_imp is from "3.01".
    { 0, 0, 2, "Es", "LabelEs", -1, 350 },
    { 1, 0, 0, "Ep_imp_a", "LabelEpa_imp", 0, 0 },
    { 1, 1, 0, "Ep_imp_b", "LabelEpb_imp", 4, 4 },
    { 1, 2, 0, "Ep_imp_c", "LabelEpc_imp", 8, 8 },
    { 1, 3, 0, "Ep_exp_a", "LabelEpa_exp", 2, 2 },
    { 1, 4, 0, "Ep_exp_b", "LabelEpb_exp", 6, 6 },
    { 1, 5, 0, "Ep_exp_c", "LabelEpc_exp", 10, 10 },
    { 1, 0, 1, "Eq_imp_a", "LabelEqa_imp", 12, 12 },
    { 1, 1, 1, "Eq_imp_b", "LabelEqb_imp", 16, 16 },
    { 1, 2, 1, "Eq_imp_c", "LabelEqc_imp", 20, 20 },
    { 1, 3, 1, "Eq_exp_a", "LabelEqa_exp", 14, 14 },
    { 1, 4, 1, "Eq_exp_b", "LabelEqb_exp", 18, 18 },
    { 1, 5, 1, "Eq_exp_c", "LabelEqc_exp", 22, 22 },
    { 1, 0, 2, "Es_imp_a", "LabelEsa_imp", 24, -1 },
    { 1, 1, 2, "Es_imp_b", "LabelEsb_imp", 28, -1 },
    { 1, 2, 2, "Es_imp_c", "LabelEsc_imp", 32, -1 },
    { 1, 3, 2, "Es_exp_a", "LabelEsa_exp", 26, -1 },
    { 1, 4, 2, "Es_exp_b", "LabelEsb_exp", 30, -1 },
    { 1, 5, 2, "Es_exp_c", "LabelEsc_exp", 34, -1 },
    { 1, 0, 2, "Es_a", "LabelEsa", -1, 24 },
    { 1, 1, 2, "Es_b", "LabelEsb", -1, 26 },
    { 1, 2, 2, "Es_c", "LabelEsc", -1, 28 },
};

// The block 0x2080 in register order: 24 totals, then 18 per-phase values.
const char* const NewEnergyOrder[42] = { "LabelEp_imp", "LabelEp_exp", "LabelEp_total", "LabelEp_net", "LabelEp_q1",
    "LabelEp_q2", "LabelEp_q3", "LabelEp_q4", "LabelEq_imp", "LabelEq_exp", "LabelEq_total", "LabelEq_net",
    "LabelEq_q1", "LabelEq_q2", "LabelEq_q3", "LabelEq_q4", "LabelEs_imp", "LabelEs_exp", "LabelEs_total",
    "LabelEs_net", "LabelEs_q1", "LabelEs_q2", "LabelEs_q3", "LabelEs_q4", "LabelEpa_imp", "LabelEpa_exp",
    "LabelEpb_imp", "LabelEpb_exp", "LabelEpc_imp", "LabelEpc_exp", "LabelEqa_imp", "LabelEqa_exp", "LabelEqb_imp",
    "LabelEqb_exp", "LabelEqc_imp", "LabelEqc_exp", "LabelEsa_imp", "LabelEsa_exp", "LabelEsb_imp", "LabelEsb_exp",
    "LabelEsc_imp", "LabelEsc_exp" };

const char* const OldPhaseOrder[15] = { "LabelEpa_imp", "LabelEpa_exp", "LabelEpb_imp", "LabelEpb_exp", "LabelEpc_imp",
    "LabelEpc_exp", "LabelEqa_imp", "LabelEqa_exp", "LabelEqb_imp", "LabelEqb_exp", "LabelEqc_imp", "LabelEqc_exp",
    "LabelEsa", "LabelEsb", "LabelEsc" };

// The formatter of an energy by its label name: Ep active, Eq reactive, Es apparent.
TPairFormat EnergyFormat(const char* name, bool fine)
{
    const QLatin1String n(name);
    if (n.startsWith(QLatin1String("LabelEp")))
        return fine ? &FormatActiveEnergyFine : &FormatActiveEnergy;
    if (n.startsWith(QLatin1String("LabelEq")))
        return fine ? &FormatReactiveEnergyFine : &FormatReactiveEnergy;
    return fine ? &FormatApparentEnergyFine : &FormatApparentEnergy;
}

} // namespace

TFrameQP5_RTEnergy::TFrameQP5_RTEnergy(TFormQuorvaP5& owner)
    : TFrameQPEnergyPage(owner)
    , Gen3(FirmwareFrom(owner.QuorvaPForm().FirmwareVersion, "3.01"))
{
    setObjectName(QStringLiteral("FrameQP5_RTEnergy"));
    Panel25 = AddPanel(QStringLiteral("Panel25"));
    Panel1 = AddPanel(QStringLiteral("Panel1"));
    QFrame* panels[2] = { Panel25, Panel1 };
    for (const TRTValue& v : RTValues) {
        const int tag = Gen3 ? v.TagNew : v.TagOld;
        if (tag < 0)
            continue; // not on this firmware's page
        QFrame* panel = panels[v.Panel];
        auto* grid = static_cast<QGridLayout*>(panel->layout());
        auto* value = NewClickValue(panel, QLatin1String(v.Name), tag);
        grid->addWidget(NewCaption(panel, QLatin1String(v.Name) + QStringLiteral("Caption"), QLatin1String(v.Caption)),
            v.Row, v.Column * 2);
        grid->addWidget(value, v.Row, v.Column * 2 + 1);
        if (v.Panel == 0)
            connect(value, &TDeviceClickLabel::Clicked, this, [this, value] { LabelEp_impClick(value); });
        else
            connect(value, &TDeviceClickLabel::Clicked, this, [this, value] { LabelEpa_impClick(value); });
    }
    // At the foot of the totals panel, whose energies it resets.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ButtonClearEnergy = AddButton(buttons, QStringLiteral("ButtonClearEnergy"), QStringLiteral("Reset Energy"));
    MarkCommandControl(ButtonClearEnergy);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQP5_RTEnergy::ButtonClearEnergyClick);
    auto* totals = static_cast<QGridLayout*>(Panel25->layout());
    totals->addLayout(buttons, totals->rowCount(), 0, 1, totals->columnCount());
    // Caption and value pairs: they give up columns at large text sizes.
    MarkValuePairs(Panel25);
    MarkValuePairs(Panel1);

    Panel2 = AddPanel(QStringLiteral("Panel2"), QStringLiteral("Pulse Input"));
    auto* grid = static_cast<QGridLayout*>(Panel2->layout());
    const char* const heads[4] = { "Name", "Category", "Reading", "Unit" };
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(QLatin1String(heads[c]), Panel2), 1, c);
    for (int k = 1; k <= 4; ++k) {
        grid->addWidget(NewCaption(Panel2, QStringLiteral("LabelName%1").arg(k), {}), k + 1, 0);
        grid->addWidget(NewCaption(Panel2, QStringLiteral("LabelCategory%1").arg(k), {}), k + 1, 1);
        grid->addWidget(NewValue(Panel2, QStringLiteral("LabelReading%1").arg(k)), k + 1, 2);
        grid->addWidget(NewValue(Panel2, QStringLiteral("LabelUnit%1").arg(k)), k + 1, 3);
    }

    const int model = Form().ModelIndex;
    if (!Gen3) {
        if (model == 0) {
            Panel2->hide();
        } else if (model != 1 && model != 2) {
            Panel1->hide();
            Panel2->hide();
        }
    } else if (model == 3) {
        Panel1->hide();
        Panel2->hide();
    }
    AddWidthReference();
}

void TFrameQP5_RTEnergy::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP5_RTEnergy> Cases[] = {
        { 0x0156, 10, 0, &TFrameQP5_RTEnergy::ShowOldTotals },
        { 0x0160, 30, 0, &TFrameQP5_RTEnergy::ShowOldPhases },
        { 0x2080, 84, 0, &TFrameQP5_RTEnergy::ShowNewEnergies },
        { 0x03A0, 8, 0, &TFrameQP5_RTEnergy::ShowPulseInputs },
        { 0x2160, 8, 0, &TFrameQP5_RTEnergy::ShowPulseInputs },
    };
    Dispatch<TFrameQP5_RTEnergy>(*this, Cases, start, words);
}

void TFrameQP5_RTEnergy::SetLabel(const char* name, const QString& text)
{
    if (auto* label = findChild<QLabel*>(QLatin1String(name)))
        label->setText(text);
}

void TFrameQP5_RTEnergy::ShowOldTotals(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    const char* const names[5] = { "LabelEp_imp", "LabelEp_exp", "LabelEq_imp", "LabelEq_exp", "LabelEs" };
    for (int k = 0; k < 5; ++k)
        SetLabel(names[k], EnergyFormat(names[k], false)(in, words[2 * k], words[2 * k + 1]));
}

void TFrameQP5_RTEnergy::ShowOldPhases(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (int k = 0; k < 15; ++k)
        SetLabel(OldPhaseOrder[k], EnergyFormat(OldPhaseOrder[k], false)(in, words[2 * k], words[2 * k + 1]));
}

void TFrameQP5_RTEnergy::ShowNewEnergies(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    const bool fine = FineEnergies();
    for (int k = 0; k < 42; ++k)
        SetLabel(NewEnergyOrder[k], EnergyFormat(NewEnergyOrder[k], fine)(in, words[2 * k], words[2 * k + 1]));
}

void TFrameQP5_RTEnergy::ShowPulseInputs(std::uint16_t, const QList<std::uint16_t>& words)
{
    // Named inputs fill the rows in order; an unnamed input takes no row.
    const QList<TPulseInputColumn>& inputs = Form().PulseInputColumns;
    int row = 1;
    for (int k = 0; k < 4 && k < inputs.size() && row <= 4; ++k) {
        const TPulseInputColumn& input = inputs[k];
        if (input.Name.isEmpty())
            continue;
        const std::int32_t counter = SignedPairAt(words, 2 * k);
        // A ratio that is no number gives no reading rather than a wrong one.
        double ratio = 0;
        const bool known = TryStrToFloat(input.Ratio, ratio);
        SetLabel(qPrintable(QStringLiteral("LabelName%1").arg(row)), input.Name);
        SetLabel(qPrintable(QStringLiteral("LabelCategory%1").arg(row)), input.Category);
        SetLabel(
            qPrintable(QStringLiteral("LabelReading%1").arg(row)), known ? FloatToStr(ratio * counter) : QString());
        SetLabel(qPrintable(QStringLiteral("LabelUnit%1").arg(row)), input.Unit);
        ++row;
    }
}

void TFrameQP5_RTEnergy::UpdatePageEnabling(bool running)
{
    const bool lineToLine = Form().LineToLineWiring;
    for (const TRTValue& v : RTValues)
        if (v.Panel == 1)
            if (auto* label = findChild<QLabel*>(QLatin1String(v.Name)))
                label->setEnabled(running && !lineToLine);
}

void TFrameQP5_RTEnergy::UpdateReadOnlyState(bool)
{
    UpdatePageEnabling(Window().IsConnectionRunning());
}

void TFrameQP5_RTEnergy::ButtonClearEnergyClick()
{
    ConfirmedCommand(QString::fromLatin1(ResetEnergyQuestion), { EnergyResetWrite(Gen3) });
}

void TFrameQP5_RTEnergy::LabelEp_impClick(QLabel* label)
{
    if (const auto value = PresetValue(label, Gen3 && FineEnergies()))
        Form().CommandQueue += RealTimeEnergyPresetWrite(Gen3, false, Tag(label), *value);
}

void TFrameQP5_RTEnergy::LabelEpa_impClick(QLabel* label)
{
    if (const auto value = PresetValue(label, Gen3 && FineEnergies()))
        Form().CommandQueue += RealTimeEnergyPresetWrite(Gen3, true, Tag(label), *value);
}

// ---- TFrameQP_EnergyTHD ----

namespace {

const struct {
    int Row;
    int Column;
    const char* Caption;
    const char* Name;
    int Register;
} ThdEnergies[5] = {
    { 0, 0, "Ep_imp", "LabelEp_pos", 0x0156 },
    { 1, 0, "Ep_exp", "LabelEp_neg", 0x0158 },
    { 0, 1, "Eq_imp", "LabelEq_L", 0x015A },
    { 1, 1, "Eq_exp", "LabelEq_C", 0x015C },
    { 2, 0, "Es", "LabelEs", 0x015E },
};

const std::pair<const char*, const char*> ThdValues[6] = {
    { "THD Volts AN/AB", "LabelTHD_Va" },
    { "THD Volts BN/CA", "LabelTHD_Vb" },
    { "THD Volts CN/BC", "LabelTHD_Vc" },
    { "THD I A", "LabelTHD_Ia" },
    { "THD I B", "LabelTHD_Ib" },
    { "THD I C", "LabelTHD_Ic" },
};

} // namespace

TFrameQP_EnergyTHD::TFrameQP_EnergyTHD(TFormQuorvaP5& owner)
    : TFrameQPEnergyPage(owner)
{
    setObjectName(QStringLiteral("FrameQP_EnergyTHD"));
    QFrame* panel25 = AddPanel(QStringLiteral("Panel25"));
    auto* grid = static_cast<QGridLayout*>(panel25->layout());
    for (const auto& e : ThdEnergies) {
        auto* value = NewClickValue(panel25, QLatin1String(e.Name), e.Register);
        grid->addWidget(new QLabel(QLatin1String(e.Caption), panel25), e.Row, e.Column * 2);
        grid->addWidget(value, e.Row, e.Column * 2 + 1);
        connect(value, &TDeviceClickLabel::Clicked, this, [this, value] { LabelEp_posClick(value); });
    }
    ButtonClearEnergy = new QPushButton(QStringLiteral("Reset Energy"), panel25);
    ButtonClearEnergy->setObjectName(QStringLiteral("ButtonClearEnergy"));
    MarkCommandControl(ButtonClearEnergy);
    grid->addWidget(ButtonClearEnergy, 3, 3);
    connect(ButtonClearEnergy, &QPushButton::clicked, this, &TFrameQP_EnergyTHD::ButtonClearEnergyClick);

    QFrame* panel10 = AddPanel(QStringLiteral("Panel10"));
    auto* thd = static_cast<QGridLayout*>(panel10->layout());
    for (int k = 0; k < 6; ++k) {
        thd->addWidget(new QLabel(QLatin1String(ThdValues[k].first), panel10), k % 3, (k / 3) * 2);
        thd->addWidget(NewValue(panel10, QLatin1String(ThdValues[k].second)), k % 3, (k / 3) * 2 + 1);
    }
    AddWidthReference();
}

void TFrameQP_EnergyTHD::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP_EnergyTHD> Cases[] = {
        { 0x0156, 10, 0, &TFrameQP_EnergyTHD::ShowEnergies },
        { 0x0400, 6, 0, &TFrameQP_EnergyTHD::ShowThd },
    };
    Dispatch<TFrameQP_EnergyTHD>(*this, Cases, start, words);
}

void TFrameQP_EnergyTHD::ShowEnergies(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    const TPairFormat formats[5] = { &FormatActiveEnergy, &FormatActiveEnergy, &FormatReactiveEnergy,
        &FormatReactiveEnergy, &FormatApparentEnergy };
    for (int k = 0; k < 5; ++k)
        if (auto* label = findChild<QLabel*>(QLatin1String(ThdEnergies[k].Name)))
            label->setText(formats[k](in, words[2 * k], words[2 * k + 1]));
}

void TFrameQP_EnergyTHD::ShowThd(std::uint16_t, const QList<std::uint16_t>& words)
{
    for (int k = 0; k < 6; ++k)
        if (auto* label = findChild<QLabel*>(QLatin1String(ThdValues[k].second)))
            label->setText(PercentHundredthsText(words[k] / 100.0));
}

void TFrameQP_EnergyTHD::ButtonClearEnergyClick()
{
    ConfirmedCommand(QString::fromLatin1(ResetEnergyQuestion), { EnergyResetWrite(false) });
}

void TFrameQP_EnergyTHD::LabelEp_posClick(QLabel* label)
{
    // The Tag is the register itself.
    if (const auto value = PresetValue(label, false))
        Form().CommandQueue += EnergyPresetWrite(static_cast<std::uint16_t>(Tag(label)), *value);
}

// ---- TOU energies before "3.01" ----

namespace {

const char* const OldRowCaptions[5] = { "Ep_imp", "Ep_exp", "Eq_imp", "Eq_exp", "Es" };
const char* const OldRowNames[5] = { "LabelEp_pos_", "LabelEp_neg_", "Eq_L_", "Eq_C_", "LabelEs_" };
const char* const OldTariffNames[5] = { "sharp", "peak", "trough", "even", "total" };
const TPairFormat OldRowFormats[5]
    = { &FormatActiveEnergy, &FormatActiveEnergy, &FormatReactiveEnergy, &FormatReactiveEnergy, &FormatApparentEnergy };

const char* const OldDemandCaptions[6] = { "Watt Total", "VAR Total", "VA Total", "I A ", "I B", "I C" };
// The demand labels' row parts by tariff, with the capitalisation each column has.
const char* const OldDemandParts[6][5] = {
    { "Watt", "Watt", "Watt", "Watt", "Watt" },
    { "Var", "Var", "VAR", "VAR", "VAR" },
    { "Va", "VA", "VA", "VA", "VA" },
    { "Ia", "Ia", "Ia", "Ia", "IA" },
    { "Ib", "Ib", "Ib", "Ib", "Ib" },
    { "Ic", "Ic", "Ic", "Ic", "Ic" },
};
const TWordFormat OldDemandFormats[6] = { &FormatActivePower, &FormatReactivePower, &FormatApparentPower,
    &FormatCurrent, &FormatCurrent, &FormatCurrent };

// The group of five tariff columns and five energy rows of both older pages: Tag = 10 x column + 2 x row.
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

void ShowOldEnergies(const TQuorvaPFormatInputs& in, const QList<std::uint16_t>& words, std::array<QLabel*, 25>& labels)
{
    for (int t = 0; t < 25; ++t)
        if (QLabel* label = labels[static_cast<size_t>(t)])
            label->setText(OldRowFormats[t % 5](in, words[2 * t], words[2 * t + 1]));
}

} // namespace

TFrameQP5_SumTimeEnergy::TFrameQP5_SumTimeEnergy(TFormQuorvaP5& owner)
    : TFrameQPEnergyPage(owner)
{
    setObjectName(QStringLiteral("FrameQP5_SumTimeEnergy"));
    QFrame* panel4 = AddPanel(QStringLiteral("Panel4"));
    GroupBox1 = AddOldEnergyGrid(*this, panel4, QStringLiteral("GroupBox1"), QStringLiteral("Current Month TOU"), "",
        Energies, [this](QWidget* parent, const QString& name, int tag) {
            TDeviceClickLabel* label = NewClickValue(parent, name, tag);
            connect(label, &TDeviceClickLabel::Clicked, this, [this, label] { LabelEp_pos_sharpClick(label); });
            return label;
        });
    auto* outer = static_cast<QGridLayout*>(panel4->layout());
    outer->addWidget(GroupBox1, 0, 0);

    GroupBox3 = new QGroupBox(QStringLiteral("Demand"), GroupBox1);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    auto* grid = new QGridLayout(GroupBox3);
    grid->setHorizontalSpacing(12);
    for (int c = 0; c < 5; ++c)
        grid->addWidget(new QLabel(QLatin1String(Tariffs[c]), GroupBox3), 0, c + 1);
    for (int r = 0; r < 6; ++r) {
        grid->addWidget(
            new QLabel(QLatin1String(OldDemandCaptions[r]), GroupBox3), r + 1, 0, Qt::AlignLeft | Qt::AlignTop);
        for (int c = 0; c < 5; ++c) {
            const QString name
                = QStringLiteral("label") + QLatin1String(OldDemandParts[r][c]) + QLatin1String(Tariffs[c]);
            const auto k = static_cast<size_t>(6 * c + r);
            Demands[k] = NewValue(GroupBox3, name);
            DemandDates[k] = NewValue(GroupBox3, name + QStringLiteral("Date"));
            DemandTimes[k] = NewValue(GroupBox3, name + QStringLiteral("Time"));
            grid->addWidget(StackedCell(GroupBox3, { Demands[k], DemandDates[k], DemandTimes[k] }), r + 1, c + 1);
        }
    }
    MarkWrappingRows(GroupBox3, 1);
    auto* clears = new TWrapRow;
    for (const TDemandClear& clear : DemandClears) {
        auto* button = new QPushButton(QLatin1String(clear.Caption), GroupBox3);
        button->setObjectName(QLatin1String(clear.Button));
        MarkCommandControl(button);
        clears->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, clear] {
            ConfirmedCommand(QLatin1String(clear.Question), TouDemandClearRequests(false, clear.Tariff));
        });
    }
    grid->addLayout(clears, 7, 0, 1, 6);
    static_cast<QGridLayout*>(GroupBox1->layout())->addWidget(GroupBox3, 6, 0, 1, 6);

    AddSaveButton();
    AddWidthReference();
}

void TFrameQP5_SumTimeEnergy::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP5_SumTimeEnergy> Cases[] = {
        { 0x0200, 50, 0, &TFrameQP5_SumTimeEnergy::ShowEnergies },
        { 0x0500, 120, 0, &TFrameQP5_SumTimeEnergy::ShowDemands },
    };
    Dispatch<TFrameQP5_SumTimeEnergy>(*this, Cases, start, words);
}

void TFrameQP5_SumTimeEnergy::ShowEnergies(std::uint16_t, const QList<std::uint16_t>& words)
{
    ShowOldEnergies(Form().FormatInputs(), words, Energies);
}

void TFrameQP5_SumTimeEnergy::ShowDemands(std::uint16_t, const QList<std::uint16_t>& words)
{
    // A record is the demand, then its time stamp.
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (int k = 0; k < 30; ++k) {
        const qsizetype w = 4 * k;
        const auto i = static_cast<size_t>(k);
        Demands[i]->setText(OldDemandFormats[k % 6](in, words[w]));
        DemandDates[i]->setText(StampDateText(words[w + 1], words[w + 2]));
        DemandTimes[i]->setText(StampTimeText(words[w + 2], words[w + 3]));
    }
}

QList<QStringList> TFrameQP5_SumTimeEnergy::PageTable() const
{
    QList<QStringList> lines = OldEnergyLines(GroupBox1, Energies);
    lines += QStringList();
    QStringList head { Parenthesised(GroupBox3->title()) };
    for (const char* tariff : Tariffs)
        head += QLatin1String(tariff);
    lines += head;
    for (int r = 0; r < 6; ++r) {
        QStringList line { QLatin1String(OldDemandCaptions[r]) };
        for (int c = 0; c < 5; ++c)
            line += TextOf(Demands[static_cast<size_t>(6 * c + r)]);
        lines += line;
    }
    return lines;
}

void TFrameQP5_SumTimeEnergy::LabelEp_pos_sharpClick(QLabel* label)
{
    if (const auto value = PresetValue(label, false))
        Form().CommandQueue += TouEnergyPresetRequests(false, Tag(label), *value);
}

TFrameQP5_UltimoTimeEnergy::TFrameQP5_UltimoTimeEnergy(TFormQuorvaP5& owner)
    : TFrameQPEnergyPage(owner)
{
    setObjectName(QStringLiteral("FrameQP5_UltimoTimeEnergy"));
    QFrame* panel2 = AddPanel(QStringLiteral("Panel2"));
    GroupBox2 = AddOldEnergyGrid(*this, panel2, QStringLiteral("GroupBox2"), QStringLiteral("Prior Month TOU"), "_last",
        Energies, [this](QWidget* parent, const QString& name, int tag) {
            TDeviceClickLabel* label = NewClickValue(parent, name, tag);
            connect(label, &TDeviceClickLabel::Clicked, this, [this, label] { LabelEp_pos_sharp_lastClick(label); });
            return label;
        });
    static_cast<QGridLayout*>(panel2->layout())->addWidget(GroupBox2, 0, 0);
    AddSaveButton();
    AddWidthReference();
}

void TFrameQP5_UltimoTimeEnergy::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP5_UltimoTimeEnergy> Cases[] = {
        { 0x0232, 50, 0, &TFrameQP5_UltimoTimeEnergy::ShowEnergies },
    };
    Dispatch<TFrameQP5_UltimoTimeEnergy>(*this, Cases, start, words);
}

void TFrameQP5_UltimoTimeEnergy::ShowEnergies(std::uint16_t, const QList<std::uint16_t>& words)
{
    ShowOldEnergies(Form().FormatInputs(), words, Energies);
}

QList<QStringList> TFrameQP5_UltimoTimeEnergy::PageTable() const
{
    return OldEnergyLines(GroupBox2, Energies);
}

void TFrameQP5_UltimoTimeEnergy::LabelEp_pos_sharp_lastClick(QLabel* label)
{
    if (const auto value = PresetValue(label, false))
        Form().CommandQueue += TouEnergyPresetRequests(true, Tag(label), *value);
}

// ---- TOU energies from "3.01" ----

namespace {

const char* const NewRowCaptions[24] = { "Ep_imp", "Ep_exp", "Ep_total", "Ep_net", "Ep_q1", "Ep_q2", "Ep_q3", "Ep_q4",
    "Eq_imp", "Eq_exp", "Eq_total", "Eq_net", "Eq_q1", "Eq_q2", "Eq_q3", "Eq_q4", "Es_imp", "Es_exp", "Es_total",
    "Es_net", "Es_q1", "Es_q2", "Es_q3", "Es_q4" };
const char* const ColumnSuffixes[5] = { "_t1", "_t2", "_t3", "_t4", "_total" };

// "2" follows the quantity name in the incremental table, or the quadrant digit in the quadrant rows.
QString RowName(int row, bool incremental)
{
    const QString caption = QLatin1String(NewRowCaptions[row]);
    return incremental ? caption + QLatin1Char('2') : caption;
}

} // namespace

TFrameQP9TouEnergy::TFrameQP9TouEnergy(
    TFormQuorvaP5& owner, const char* month, std::uint16_t accBase, std::uint16_t incBase, bool presettable)
    : TFrameQPEnergyPage(owner)
    , AccBase(accBase)
    , IncBase(incBase)
{
    QFrame* panel4 = AddPanel(QStringLiteral("Panel4"));
    auto* outer = static_cast<QGridLayout*>(panel4->layout());
    GroupBoxAccTOU = AddTable(
        QStringLiteral("GroupBoxAccTOU"), QLatin1String(month) + QStringLiteral(" TOU (Accumulated)"), false);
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
    for (int b = 0; b < 3 && !table; ++b) {
        if (start == AccBase + 0x50 * b)
            table = &Accumulated;
        else if (start == IncBase + 0x50 * b)
            table = &Incremental;
        block = b;
    }
    if (!table)
        return;
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    const bool fine = FineEnergies();
    const TPairFormat formats[3][2] = {
        { &FormatActiveEnergy, &FormatActiveEnergyFine },
        { &FormatReactiveEnergy, &FormatReactiveEnergyFine },
        { &FormatApparentEnergy, &FormatApparentEnergyFine },
    };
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
    lines += QStringList();
    table(GroupBoxIncTOU, Incremental);
    return lines;
}

void TFrameQP9TouEnergy::LabelEp_imp2_t1Click(QLabel* label)
{
    if (const auto value = PresetValue(label, FineEnergies()))
        Form().CommandQueue += EnergyPresetWrite(static_cast<std::uint16_t>(IncBase + 2 * Tag(label)), *value);
}

TFrameQP9_SumTimeEnergy::TFrameQP9_SumTimeEnergy(TFormQuorvaP5& owner)
    : TFrameQP9TouEnergy(owner, "Current Month", 0x3500, 0x3800, true)
{
    setObjectName(QStringLiteral("FrameQP9_SumTimeEnergy"));
}

void TFrameQP9_SumTimeEnergy::UpdatePageEnabling(bool running)
{
    for (QLabel* label : IncrementalCaptions)
        label->setEnabled(running);
    for (QLabel* label : Incremental)
        label->setEnabled(running);
}

TFrameQP9_UltimoTimeEnergy::TFrameQP9_UltimoTimeEnergy(TFormQuorvaP5& owner)
    : TFrameQP9TouEnergy(owner, "Prior Month", 0x35F0, 0x38F0, false)
{
    setObjectName(QStringLiteral("FrameQP9_UltimoTimeEnergy"));
}

// ---- TFrameQP9_TouDemand ----

namespace {

const struct {
    const char* Caption;
    const char* Part;
    TWordFormat Format;
} DemandRows[10] = {
    { "Watt (imp)", "Watt_imp", &FormatActivePower },
    { "Watt (exp)", "Watt_exp", &FormatActivePower },
    { "VAR (imp)", "VAR_imp", &FormatReactivePower },
    { "VAR (exp)", "VAR_exp", &FormatReactivePower },
    { "VA (imp)", "VA_imp", &FormatApparentPower },
    { "VA (exp)", "VA_exp", &FormatApparentPower },
    { "I A", "Ia", &FormatCurrent },
    { "I B", "Ib", &FormatCurrent },
    { "I C", "Ic", &FormatCurrent },
    { "I N", "I4", &FormatNeutralCurrent },
};

} // namespace

TFrameQP9_TouDemand::TFrameQP9_TouDemand(TFormQuorvaP5& owner)
    : TFrameQPEnergyPage(owner)
{
    setObjectName(QStringLiteral("FrameQP9_TouDemand"));
    QFrame* panel4 = AddPanel(QStringLiteral("Panel4"));
    GroupBoxDmdTOU = new QGroupBox(QStringLiteral("Maximum Demand of TOU"), panel4);
    GroupBoxDmdTOU->setObjectName(QStringLiteral("GroupBoxDmdTOU"));
    static_cast<QGridLayout*>(panel4->layout())->addWidget(GroupBoxDmdTOU, 0, 0);
    auto* grid = new QGridLayout(GroupBoxDmdTOU);
    grid->setVerticalSpacing(0);
    grid->setHorizontalSpacing(12);
    const char* const heads[5] = { "LabelT1", "LabelT2", "LabelT3", "LabelT4", "LabelTtotal" };
    for (int c = 0; c < 5; ++c)
        grid->addWidget(NewCaption(GroupBoxDmdTOU, QLatin1String(heads[c]), QLatin1String(Tariffs[c])), 0, c + 1);
    for (int r = 0; r < 10; ++r) {
        grid->addWidget(NewCaption(GroupBoxDmdTOU, QStringLiteral("Label_") + QLatin1String(DemandRows[r].Part),
                            QLatin1String(DemandRows[r].Caption)),
            r + 1, 0, Qt::AlignLeft | Qt::AlignTop);
        for (int c = 0; c < 5; ++c) {
            const QString name
                = QStringLiteral("label") + QLatin1String(DemandRows[r].Part) + QLatin1String(ColumnSuffixes[c]);
            const auto k = static_cast<size_t>(5 * r + c);
            Values[k] = NewValue(GroupBoxDmdTOU, name);
            Dates[k] = NewValue(GroupBoxDmdTOU, name + QLatin1Char('d'));
            Times[k] = NewValue(GroupBoxDmdTOU, name + QLatin1Char('t'));
            grid->addWidget(StackedCell(GroupBoxDmdTOU, { Values[k], Dates[k], Times[k] }), r + 1, c + 1);
        }
    }
    // Where the page is narrower than the five tariffs, a row goes on under its first tariffs.
    MarkWrappingRows(GroupBoxDmdTOU, 1);
    auto* clears = new TWrapRow;
    for (const TDemandClear& clear : DemandClears) {
        auto* button = new QPushButton(QLatin1String(clear.Caption), GroupBoxDmdTOU);
        button->setObjectName(QLatin1String(clear.Button));
        MarkCommandControl(button);
        clears->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, clear] {
            ConfirmedCommand(QLatin1String(clear.Question), TouDemandClearRequests(true, clear.Tariff));
        });
    }
    grid->addLayout(clears, 11, 0, 1, 6);
    AddSaveButton();
    AddWidthReference();
}

void TFrameQP9_TouDemand::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP9_TouDemand> Cases[] = {
        { 0x3B00, 100, 0, &TFrameQP9_TouDemand::ShowRecords },
        { 0x3B64, 100, 0, &TFrameQP9_TouDemand::ShowRecords },
    };
    Dispatch<TFrameQP9_TouDemand>(*this, Cases, start, words);
}

void TFrameQP9_TouDemand::ShowRecords(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // A record is the time stamp, then the demand; rows 1-5 in the first block, 6-10 in the second.
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    const int first = start == 0x3B00 ? 0 : 25;
    for (int i = 0; i < 25; ++i) {
        const int k = first + i;
        const qsizetype w = 4 * i;
        const auto at = static_cast<size_t>(k);
        Values[at]->setText(DemandRows[k / 5].Format(in, words[w + 3]));
        Dates[at]->setText(StampDateText(words[w], words[w + 1]));
        Times[at]->setText(StampTimeText(words[w + 1], words[w + 2]));
    }
}

QList<QStringList> TFrameQP9_TouDemand::PageTable() const
{
    QList<QStringList> lines;
    QStringList head { Parenthesised(GroupBoxDmdTOU->title()) };
    for (const char* tariff : Tariffs)
        head += QLatin1String(tariff);
    lines += head;
    for (int r = 0; r < 10; ++r) {
        QStringList line { QLatin1String(DemandRows[r].Caption) };
        for (int c = 0; c < 5; ++c)
            line += TextOf(Values[static_cast<size_t>(5 * r + c)]);
        lines += line;
    }
    return lines;
}
