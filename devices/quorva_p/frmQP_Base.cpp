/*
 * Builds the Real-Time Metering pages from constant tables of cells and fills their value labels
 * from register replies. The shared constructor turns a frame's runs of cells into panels,
 * captions and value labels, and the label's object name is then the only link between layout and
 * data. A reply goes through ShowRegisterReply to ShowWords or ShowFloats, which walk WordValues
 * or FloatValues, look labels up by name and skip those the frame lacks. The three frame
 * constructors choose their runs and then hide parts according to firmware or model. A name
 * changed in one table must be changed in the others too.
 */
#include "frmQP_Base.h"

#include "frmQuorvaP5Form.h"
#include "glbMain.h"
#include "glbQuorvaPFormat.h"
#include "glbQuorvaPWrites.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace QuorvaP;

namespace {

// Runs of cells that several frames lay out alike; a frame's table is its runs in order.
const TQuorvaPMeteringCell VoltsAndCurrents[] = {
    { "Panel147", 0, 0, "Volts AN", "LabelVa" },
    { "Panel147", 0, 1, "Volts AB", "LabelVab" },
    { "Panel147", 0, 2, "I A", "LabelIa" },
    { "Panel147", 1, 0, "Volts BN", "LabelVb" },
    { "Panel147", 1, 1, "Volts BC", "LabelVbc" },
    { "Panel147", 1, 2, "I B", "LabelIb" },
    { "Panel147", 2, 0, "Volts CN", "LabelVc" },
    { "Panel147", 2, 1, "Volts CA", "LabelVca" },
    { "Panel147", 2, 2, "I C", "LabelIc" },
};

// Shared by the three frames. Rows 0 to 2 hold the phases and row 3 the totals, with active,
// reactive and apparent power from left to right.
const TQuorvaPMeteringCell Powers[] = {
    { "Panel148", 0, 0, "Watt A", "LabelPa" },
    { "Panel148", 0, 1, "VAR A", "LabelQa" },
    { "Panel148", 0, 2, "VA A", "LabelSa" },
    { "Panel148", 1, 0, "Watt B", "LabelPb" },
    { "Panel148", 1, 1, "VAR B", "LabelQb" },
    { "Panel148", 1, 2, "VA B", "LabelSb" },
    { "Panel148", 2, 0, "Watt C", "LabelPc" },
    { "Panel148", 2, 1, "VAR C", "LabelQc" },
    { "Panel148", 2, 2, "VA C", "LabelSc" },
    { "Panel148", 3, 0, "Watt Total", "LabelPsum" },
    { "Panel148", 3, 1, "VAR Total", "LabelQsum" },
    { "Panel148", 3, 2, "VA Total", "LabelSsum" },
};

// Used by the P3/P4 frame and the P5 frame. Column 3 of row 1 is left free here; QP5Predictions
// puts the neutral demand there.
const TQuorvaPMeteringCell Demands[] = {
    { "Panel173", 0, 0, "Dmd Watt Total", "LabelDmd_Psum" },
    { "Panel173", 0, 1, "Dmd VAR Total", "LabelDmd_Qsum" },
    { "Panel173", 0, 2, "Dmd VA Total", "LabelDmd_Ssum" },
    { "Panel173", 1, 0, "Dmd I A", "LabelDmd_Ia" },
    { "Panel173", 1, 1, "Dmd I B", "LabelDmd_Ib" },
    { "Panel173", 1, 2, "Dmd I C", "LabelDmd_Ic" },
};

// Continues Panel147 of VoltsAndCurrents as its row 3, so this run must directly follow that one
// in the frame's list. None of these four labels has an entry in WordValues; they are filled by
// the float block alone.
const TQuorvaPMeteringCell QP5Averages[] = {
    { "Panel147", 3, 0, "Volts LN Average", "LabelVnavg" },
    { "Panel147", 3, 1, "Volts LL Average", "LabelVlavg" },
    { "Panel147", 3, 2, "I Average", "LabelIavg" },
    { "Panel147", 3, 3, "I Total", "LabelItotal" },
};

// Differs from QPFactors in two places: I N stands at row 0, column 2 and Load Type at row 1,
// column 1, where QPFactors has them the other way round.
const TQuorvaPMeteringCell QP5Factors[] = {
    { "Panel149", 0, 0, "Pwr Factor A", "LabelPFa" },
    { "Panel149", 0, 1, "Frequency", "LabelF" },
    { "Panel149", 0, 2, "I N", "LabelIn" },
    { "Panel149", 1, 0, "Pwr Factor B", "LabelPFb" },
    { "Panel149", 1, 1, "Load Type", "LabelRT" },
    { "Panel149", 2, 0, "Pwr Factor C", "LabelPFc" },
    { "Panel149", 2, 1, "Unbalance V", "LabelU_unbl" },
    { "Panel149", 3, 0, "Pwr Factor Total", "LabelPFavg" },
    { "Panel149", 3, 1, "Unbalance I", "LabelI_unbl" },
};

// The first cell still belongs to Panel173, so the run must come straight after Demands; the next
// cell's new panel name then opens Panel174. These values are found only in the float block.
const TQuorvaPMeteringCell QP5Predictions[] = {
    { "Panel173", 1, 3, "Dmd I N", "LabelDmd_I4" },
    // Row 0 of the prediction panel holds its title.
    { "Panel174", 1, 0, "Dmd Watt Total", "LabelPredDmd_Psum" },
    { "Panel174", 1, 1, "Dmd VAR Total", "LabelPredDmd_Qsum" },
    { "Panel174", 1, 2, "Dmd VA Total", "LabelPredDmd_Ssum" },
    { "Panel174", 2, 0, "Dmd I A", "LabelPredDmd_Ia" },
    { "Panel174", 2, 1, "Dmd I B", "LabelPredDmd_Ib" },
    { "Panel174", 2, 2, "Dmd I C", "LabelPredDmd_Ic" },
    { "Panel174", 2, 3, "Dmd I N", "LabelPredDmd_I4" },
};

// The P6 page's own version of Panel147, without voltage cells. It reuses the label names of the
// other frames, so the same value tables fill it.
const TQuorvaPMeteringCell QP6Currents[] = {
    { "Panel147", 0, 0, "I A", "LabelIa" },
    { "Panel147", 0, 1, "I N", "LabelIn" },
    { "Panel147", 1, 0, "I B", "LabelIb" },
    { "Panel147", 2, 0, "I C", "LabelIc" },
    { "Panel147", 3, 0, "I Average", "LabelIavg" },
    { "Panel147", 4, 0, "I Total", "LabelItotal" },
};

const TQuorvaPMeteringCell QPFactors[] = {
    { "Panel149", 0, 0, "Pwr Factor A", "LabelPFa" },
    { "Panel149", 0, 1, "Frequency", "LabelF" },
    { "Panel149", 0, 2, "Load Type", "LabelRT" },
    { "Panel149", 1, 0, "Pwr Factor B", "LabelPFb" },
    { "Panel149", 1, 1, "I N", "LabelIn" },
    { "Panel149", 2, 0, "Pwr Factor C", "LabelPFc" },
    { "Panel149", 2, 1, "Unbalance V", "LabelU_unbl" },
    { "Panel149", 3, 0, "Pwr Factor Total", "LabelPFavg" },
    { "Panel149", 3, 1, "Unbalance I", "LabelI_unbl" },
};

// ShowInputStatus builds these names from LabelDI and the numbers 1 to 4, so the numbering must
// stay without gaps.
const TQuorvaPMeteringCell QPInputs[] = {
    { "Panel20", 0, 0, "DI 1:", "LabelDI1" },
    { "Panel20", 0, 1, "DI 2:", "LabelDI2" },
    { "Panel20", 0, 2, "DI 3:", "LabelDI3" },
    { "Panel20", 0, 3, "DI 4:", "LabelDI4" },
};

using TCells = std::span<const TQuorvaPMeteringCell>;

// Disabled with line-to-line wiring: there is no neutral to measure against.
const char* const QPPerPhase[] = { "LabelVa", "LabelVb", "LabelVc", "LabelPa", "LabelPb", "LabelPc", "LabelQa",
    "LabelQb", "LabelQc", "LabelSa", "LabelSb", "LabelSc", "LabelPFa", "LabelPFb", "LabelPFc", "LabelIn" };
// The names of QPPerPhase plus the line-to-neutral average and the neutral current's demand and
// predicted demand.
const char* const QP5PerPhase[] = { "LabelVa", "LabelVb", "LabelVc", "LabelVnavg", "LabelPa", "LabelPb", "LabelPc",
    "LabelQa", "LabelQb", "LabelQc", "LabelSa", "LabelSb", "LabelSc", "LabelPFa", "LabelPFb", "LabelPFc", "LabelIn",
    "LabelDmd_I4", "LabelPredDmd_I4" };
// No voltages or power factors here, as the P6 page has no such labels.
const char* const QP6PerPhase[]
    = { "LabelPa", "LabelPb", "LabelPc", "LabelQa", "LabelQb", "LabelQc", "LabelSa", "LabelSb", "LabelSc", "LabelIn" };

using TWordFormat = QString (*)(const TQuorvaPFormatInputs&, int);
using TFloatFormat = QString (*)(const TQuorvaPFormatInputs&, std::uint16_t, std::uint16_t);

// Block 0x0130, 37 words: the word, its label and whether the P6 frame takes it. Word 30 is not shown.
struct TWordValue {
    // Index into the reply, counted from the block's start: word 7 is register 0x0137.
    int Word;
    // Object name of the value label; a frame without such a label skips the entry.
    const char* Name;
    TWordFormat Format;
    // Looked at only on a frame built with currentsAndPowersOnly.
    bool OnP6;
};

// LabelIn is marked false here but true in FloatValues, so the P6 frame shows the neutral current
// from the float block only.
const TWordValue WordValues[] = {
    { 0, "LabelF", &FormatFrequency, false },
    { 1, "LabelVa", &FormatVoltage, false },
    { 2, "LabelVb", &FormatVoltage, false },
    { 3, "LabelVc", &FormatVoltage, false },
    { 4, "LabelVab", &FormatVoltage, false },
    { 5, "LabelVbc", &FormatVoltage, false },
    { 6, "LabelVca", &FormatVoltage, false },
    { 7, "LabelIa", &FormatCurrent, true },
    { 8, "LabelIb", &FormatCurrent, true },
    { 9, "LabelIc", &FormatCurrent, true },
    { 10, "LabelIn", &FormatCurrent, false },
    { 11, "LabelPa", &FormatActivePower, true },
    { 12, "LabelPb", &FormatActivePower, true },
    { 13, "LabelPc", &FormatActivePower, true },
    { 14, "LabelPsum", &FormatActivePower, true },
    { 15, "LabelQa", &FormatReactivePower, true },
    { 16, "LabelQb", &FormatReactivePower, true },
    { 17, "LabelQc", &FormatReactivePower, true },
    { 18, "LabelQsum", &FormatReactivePower, true },
    { 19, "LabelSsum", &FormatApparentPower, true },
    { 20, "LabelPFa", &FormatPowerFactor, false },
    { 21, "LabelPFb", &FormatPowerFactor, false },
    { 22, "LabelPFc", &FormatPowerFactor, false },
    { 23, "LabelPFavg", &FormatPowerFactor, false },
    { 24, "LabelU_unbl", &FormatPercent, false },
    { 25, "LabelI_unbl", &FormatPercent, false },
    { 26, "LabelRT", &FormatLoadType, false },
    { 27, "LabelSa", &FormatApparentPower, true },
    { 28, "LabelSb", &FormatApparentPower, true },
    { 29, "LabelSc", &FormatApparentPower, true },
    { 31, "LabelDmd_Ssum", &FormatApparentPower, false },
    { 32, "LabelDmd_Psum", &FormatActivePower, false },
    { 33, "LabelDmd_Qsum", &FormatReactivePower, false },
    { 34, "LabelDmd_Ia", &FormatCurrent, false },
    { 35, "LabelDmd_Ib", &FormatCurrent, false },
    { 36, "LabelDmd_Ic", &FormatCurrent, false },
};

// Block 0x2180, 98 words: float pair k at words 2k, 2k + 1. Pair 12 is not shown.
struct TFloatValue {
    // Number of the value, not of its first word: pair 9 is read from words 18 and 19, registers
    // 0x2192 and 0x2193.
    int Pair;
    const char* Name;
    TFloatFormat Format;
    // Same rule as in TWordValue, but set separately for this block.
    bool OnP6;
};

// The last pair, 48, uses words 96 and 97 and so ends the block of 98. Where a label also stands
// in WordValues, for example LabelVa, both blocks write to it and the reply that came last is
// shown.
const TFloatValue FloatValues[] = {
    { 0, "LabelF", &FormatFloatFrequency, false },
    { 1, "LabelVa", &FormatFloatVoltage, false },
    { 2, "LabelVb", &FormatFloatVoltage, false },
    { 3, "LabelVc", &FormatFloatVoltage, false },
    { 4, "LabelVnavg", &FormatFloatVoltage, false },
    { 5, "LabelVab", &FormatFloatVoltage, false },
    { 6, "LabelVbc", &FormatFloatVoltage, false },
    { 7, "LabelVca", &FormatFloatVoltage, false },
    { 8, "LabelVlavg", &FormatFloatVoltage, false },
    { 9, "LabelIa", &FormatFloatCurrent, true },
    { 10, "LabelIb", &FormatFloatCurrent, true },
    { 11, "LabelIc", &FormatFloatCurrent, true },
    { 13, "LabelIn", &FormatFloatCurrent, true },
    { 14, "LabelItotal", &FormatFloatCurrent, true },
    { 15, "LabelIavg", &FormatFloatCurrent, true },
    { 16, "LabelPa", &FormatFloatActivePower, true },
    { 17, "LabelPb", &FormatFloatActivePower, true },
    { 18, "LabelPc", &FormatFloatActivePower, true },
    { 19, "LabelPsum", &FormatFloatActivePower, true },
    { 20, "LabelQa", &FormatFloatReactivePower, true },
    { 21, "LabelQb", &FormatFloatReactivePower, true },
    { 22, "LabelQc", &FormatFloatReactivePower, true },
    { 23, "LabelQsum", &FormatFloatReactivePower, true },
    { 24, "LabelSa", &FormatFloatApparentPower, true },
    { 25, "LabelSb", &FormatFloatApparentPower, true },
    { 26, "LabelSc", &FormatFloatApparentPower, true },
    { 27, "LabelSsum", &FormatFloatApparentPower, true },
    { 28, "LabelPFa", &FormatFloatPowerFactor, false },
    { 29, "LabelPFb", &FormatFloatPowerFactor, false },
    { 30, "LabelPFc", &FormatFloatPowerFactor, false },
    { 31, "LabelPFavg", &FormatFloatPowerFactor, false },
    { 32, "LabelU_unbl", &FormatFloatPercent, false },
    { 33, "LabelI_unbl", &FormatFloatPercent, false },
    { 34, "LabelRT", &FormatFloatLoadType, false },
    { 35, "LabelDmd_Psum", &FormatFloatActivePower, false },
    { 36, "LabelDmd_Qsum", &FormatFloatReactivePower, false },
    { 37, "LabelDmd_Ssum", &FormatFloatApparentPower, false },
    { 38, "LabelDmd_Ia", &FormatFloatCurrent, false },
    { 39, "LabelDmd_Ib", &FormatFloatCurrent, false },
    { 40, "LabelDmd_Ic", &FormatFloatCurrent, false },
    { 41, "LabelDmd_I4", &FormatFloatCurrent, false },
    { 42, "LabelPredDmd_Psum", &FormatFloatActivePower, false },
    { 43, "LabelPredDmd_Qsum", &FormatFloatReactivePower, false },
    { 44, "LabelPredDmd_Ssum", &FormatFloatApparentPower, false },
    { 45, "LabelPredDmd_Ia", &FormatFloatCurrent, false },
    { 46, "LabelPredDmd_Ib", &FormatFloatCurrent, false },
    { 47, "LabelPredDmd_Ic", &FormatFloatCurrent, false },
    { 48, "LabelPredDmd_I4", &FormatFloatCurrent, false },
};

constexpr const char* ResetDemandQuestion = "Are you sure you want to reset demand registers?";

} // namespace

// Builds the panels and labels before the derived constructor's body runs, so that body can look
// them up by name. PerPhase only refers to the name list and does not copy it; the lists passed in
// are static tables, so they outlive the page.
TFrameQPMetering::TFrameQPMetering(const TQuorvaPPageOwner& owner,
    std::initializer_list<std::span<const TQuorvaPMeteringCell>> cells, std::span<const char* const> perPhase,
    bool currentsAndPowersOnly)
    : TFrameQuorvaPPage(owner)
    , PerPhase(perPhase)
    , CurrentsAndPowersOnly(currentsAndPowersOnly)
{
    // Carried across runs, so a run whose first cell names the panel still open goes on filling
    // it.
    QFrame* panel = nullptr;
    for (std::span<const TQuorvaPMeteringCell> run : cells)
        for (const TQuorvaPMeteringCell& cell : run) {
            // A new panel opens when the name differs from the panel in use, not when it is new to
            // the page. Cells of one panel must therefore stand together: Panel147 cells placed
            // after Panel148 would make a second Panel147.
            if (!panel || panel->objectName() != QLatin1String(cell.Panel)) {
                panel = AddPanel(QString::fromLatin1(cell.Panel));
                MarkValuePairs(panel);
            }
            // The cast relies on AddPanel giving the panel a grid layout.
            auto* grid = static_cast<QGridLayout*>(panel->layout());
            auto* caption = new QLabel(QString::fromLatin1(cell.Caption), panel);
            // CaptionOf finds the caption by this suffix: LabelVa has LabelVaCaption.
            caption->setObjectName(QLatin1String(cell.Name) + QStringLiteral("Caption"));
            auto* value = new QLabel(panel);
            value->setObjectName(QLatin1String(cell.Name));
            // The label has no text until a reply arrives; the minimum width keeps its column from
            // collapsing until then.
            value->setMinimumWidth(80);
            MarkAsValue(value);
            // A table column takes two grid columns, caption and value: I Total in table column 3
            // lies in grid columns 6 and 7.
            grid->addWidget(caption, cell.Row, cell.Column * 2);
            grid->addWidget(value, cell.Row, cell.Column * 2 + 1);
        }
}

// Gives null when the page has no such caption, which HideValue checks for.
QLabel* TFrameQPMetering::CaptionOf(const char* name) const
{
    return findChild<QLabel*>(QLatin1String(name) + QStringLiteral("Caption"));
}

// The hidden labels remain children of the page, so replies still write to the value. Either of
// the two may be missing.
void TFrameQPMetering::HideValue(const char* name)
{
    if (auto* value = findChild<QLabel*>(QLatin1String(name)))
        value->hide();
    if (QLabel* caption = CaptionOf(name))
        caption->hide();
}

void TFrameQPMetering::LimitPanelWidths()
{
    AddWidthReference();
}

void TFrameQPMetering::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The case list is built at the first reply and then shared by the metering frames; a further
    // block needs a line here and a handler of the same signature.
    static const TReplyCase<TFrameQPMetering> Cases[] = {
        TableCase<TFrameQPMetering>(0x0130, &TFrameQPMetering::ShowWords),
        TableCase<TFrameQPMetering>(0x2180, &TFrameQPMetering::ShowFloats),
    };
    Dispatch<TFrameQPMetering>(*this, Cases, start, words);
}

// Formats the 16-bit block into the labels. Two filters apply: on the P6 frame an entry must have
// OnP6 set, and on every frame a label of that name must exist. The table reads up to index 36, so
// the list must hold the whole block.
void TFrameQPMetering::ShowWords(std::uint16_t, const QList<std::uint16_t>& words)
{
    // Taken once per reply, so its values are all formatted with the same inputs.
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (const TWordValue& v : WordValues)
        if (!CurrentsAndPowersOnly || v.OnP6)
            if (auto* label = findChild<QLabel*>(QLatin1String(v.Name)))
                label->setText(v.Format(in, words[v.Word]));
}

// Works like ShowWords on pairs of words, handed to the formatter in register order: LabelPsum is
// pair 19 and gets words 38 and 39. The older frame is turned away first because it has labels of
// the same names, which the float values would otherwise overwrite.
void TFrameQPMetering::ShowFloats(std::uint16_t, const QList<std::uint16_t>& words)
{
    // The older frame of the P3 and P4 has no float values.
    if (qobject_cast<TFrameQP_Base*>(this))
        return;
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    for (const TFloatValue& v : FloatValues)
        if (!CurrentsAndPowersOnly || v.OnP6)
            if (auto* label = findChild<QLabel*>(QLatin1String(v.Name)))
                label->setText(v.Format(in, words[2 * v.Pair], words[2 * v.Pair + 1]));
}

// Greys out the value labels in PerPhase and enables them again when the wiring changes back. Only
// the values are touched, not the captions, and a disabled label still receives new text from
// replies.
void TFrameQPMetering::UpdateReadOnlyState(bool lineToLine)
{
    for (const char* name : PerPhase)
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setEnabled(!lineToLine);
}

// ---- TFrameQP_Base ----

TFrameQP_Base::TFrameQP_Base(const TQuorvaPPageOwner& owner)
    : TFrameQPMetering(owner,
        { TCells(VoltsAndCurrents), TCells(Powers), TCells(QPFactors), TCells(Demands), TCells(QPInputs) }, QPPerPhase,
        false)
{
    setObjectName(QStringLiteral("FrameQP_Base"));
    // Created by the base constructor from the QPInputs run; the visibility line below uses it
    // directly, so that run must stay in the list.
    Panel20 = findChild<QFrame*>(QStringLiteral("Panel20"));
    // The discrete-input display colours the states itself.
    for (const char* name : { "LabelDI1", "LabelDI2", "LabelDI3", "LabelDI4" })
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setPalette(palette());
    LimitPanelWidths();
    // Only the P4 of the oldest firmware shows its inputs here.
    Panel20->setVisible(Form().ModelIndex == 1 && !FirmwareFrom(Form().FirmwareVersion, "2.01"));
}

// Labels are numbered from 1 and the list from 0: values[2] goes to LabelDI3. Entries past the
// fourth are ignored. The labels are filled even while Panel20 is hidden.
void TFrameQP_Base::ShowInputStatus(const QList<bool>& values)
{
    // A short reply is shown as far as it goes.
    for (int k = 0; k < 4 && k < values.size(); ++k)
        ShowOnOff(findChild<QLabel*>(QStringLiteral("LabelDI%1").arg(k + 1)), values[k]);
}

// ---- TFrameQP5_Base ----

TFrameQP5_Base::TFrameQP5_Base(const TQuorvaPPageOwner& owner)
    : TFrameQPMetering(owner,
        { TCells(VoltsAndCurrents), TCells(QP5Averages), TCells(Powers), TCells(QP5Factors), TCells(Demands),
            TCells(QP5Predictions) },
        QP5PerPhase, false)
{
    setObjectName(QStringLiteral("FrameQP5_Base"));
    // Made by the base constructor from the QP5Predictions run and used below without a check.
    Panel174 = findChild<QFrame*>(QStringLiteral("Panel174"));
    auto* title = new QLabel(QStringLiteral("Prediction:"), Panel174);
    title->setObjectName(QStringLiteral("LabelPrediction"));
    // Row 0 is left free by the table; the title spans the caption and value columns of the first
    // cell.
    static_cast<QGridLayout*>(Panel174->layout())->addWidget(title, 0, 0, 1, 2);

    ButtonResetDemand = new QPushButton(QStringLiteral("Reset Demand"), this);
    ButtonResetDemand->setObjectName(QStringLiteral("ButtonResetDemand"));
    MarkCommandControl(ButtonResetDemand);
    connect(ButtonResetDemand, &QPushButton::clicked, this, &TFrameQP5_Base::ButtonResetDemandClick);
    // The button stands at the right of the two demand panels it acts on, not at the page's far edge.
    auto* column = static_cast<QVBoxLayout*>(layout());
    auto* demandPanel = findChild<QFrame*>(QStringLiteral("Panel173"));
    // The position must be read before the panel is taken out; afterwards indexOf would give -1
    // and the new row would land at the end of the page.
    const int at = column->indexOf(demandPanel);
    // removeWidget only takes the panels out of the column. They stay children of the page, so
    // they can go into the inner layout below and still be found by name.
    column->removeWidget(demandPanel);
    column->removeWidget(Panel174);
    auto* demands = new QVBoxLayout;
    // Keeps the gap between the two panels as it was in the page's column.
    demands->setSpacing(column->spacing());
    demands->addWidget(demandPanel);
    demands->addWidget(Panel174);
    auto* beside = new QHBoxLayout;
    beside->addLayout(demands, 1);
    beside->addWidget(ButtonResetDemand, 0, Qt::AlignBottom);
    // Spare width goes to this stretch and to the demand panels, not to the button, which has
    // factor 0.
    beside->addStretch(1);
    // With both panels removed, this index is the place where Panel173 stood, so the panels above
    // keep their order.
    column->insertLayout(at, beside);

    // The values hidden here have no entry in WordValues, and the prediction panel is filled only
    // from the float block. What remains on the page can be filled from block 0x0130 alone.
    if (!FirmwareFrom(Form().FirmwareVersion, "3.01")) {
        for (const char* name : { "LabelVnavg", "LabelVlavg", "LabelIavg", "LabelItotal", "LabelDmd_I4" })
            HideValue(name);
        Panel174->hide();
        ButtonResetDemand->hide();
    }
    LimitPanelWidths();
}

// Ties the reset button to the running state; the value labels are left as they are.
void TFrameQP5_Base::UpdatePageEnabling(bool running)
{
    ButtonResetDemand->setEnabled(running);
}

// The write is only appended to the form's queue, and only after the user confirms; declining
// leaves the queue as it was.
void TFrameQP5_Base::ButtonResetDemandClick()
{
    // No read-back: the demands change with the next cyclic reads.
    if (Confirmed(QString::fromLatin1(ResetDemandQuestion)))
        Form().CommandQueue += DemandResetWrite();
}

// ---- TFrameQP6_Base ----

TFrameQP6_Base::TFrameQP6_Base(const TQuorvaPPageOwner& owner)
    : TFrameQPMetering(owner, { TCells(QP6Currents), TCells(Powers) }, QP6PerPhase, true)
{
    setObjectName(QStringLiteral("FrameQP6_Base"));
    // Block 0x0130 gives the P6 frame none of these three: the average and the total have no entry
    // in WordValues, and LabelIn is not marked for the P6 there.
    if (!FirmwareFrom(Form().FirmwareVersion, "3.01"))
        for (const char* name : { "LabelIavg", "LabelItotal", "LabelIn" })
            HideValue(name);
    LimitPanelWidths();
}
