/*
 * Builds a page with five energies and six THD percentages and fills both panels from register
 * replies. Dispatch picks a handler by the reply's start register, and the handler finds its
 * labels by the object names listed in the two tables, so table order, reply order and names have
 * to stay in step. Clicking an energy label goes the other way: an accepted preset value is
 * appended to the form's command queue as a write.
 */
#include "frmQP_EnergyTHD.h"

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

// ---- TFrameQP_EnergyTHD ----

namespace {

// Entry k also fixes the reply position: its value is the register pair at words 2k and 2k + 1.
// Eq_exp is entry 3, so it takes words 6 and 7, which agrees with 0x0156 + 6 = 0x015C.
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

// Entry k takes word k of the 0x0400 reply, so reordering the entries would put values beside the
// wrong captions.
const std::pair<const char*, const char*> ThdValues[6] = {
    { "THD Volts AN/AB", "LabelTHD_Va" },
    { "THD Volts BN/CA", "LabelTHD_Vb" },
    { "THD Volts CN/BC", "LabelTHD_Vc" },
    { "THD I A", "LabelTHD_Ia" },
    { "THD I B", "LabelTHD_Ib" },
    { "THD I C", "LabelTHD_Ic" },
};

} // namespace

TFrameQP_EnergyTHD::TFrameQP_EnergyTHD(const TQuorvaPPageOwner& owner)
    : TFrameQPEnergyPage(owner)
{
    setObjectName(QStringLiteral("FrameQP_EnergyTHD"));
    QFrame* panel25 = AddPanel(QStringLiteral("Panel25"));
    auto* grid = static_cast<QGridLayout*>(panel25->layout());
    for (const auto& e : ThdEnergies) {
        auto* value = NewClickValue(panel25, QLatin1String(e.Name), e.Register);
        // A table column covers two grid columns, caption then value: column 1 uses grid columns 2
        // and 3.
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
        // Three rows to a side: k = 4 gives row 1, caption column 2 and value column 3.
        thd->addWidget(new QLabel(QLatin1String(ThdValues[k].first), panel10), k % 3, (k / 3) * 2);
        thd->addWidget(NewValue(panel10, QLatin1String(ThdValues[k].second)), k % 3, (k / 3) * 2 + 1);
    }
    AddWidthReference();
}

void TFrameQP_EnergyTHD::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP_EnergyTHD> Cases[] = {
        TableCase<TFrameQP_EnergyTHD>(0x0156, &TFrameQP_EnergyTHD::ShowEnergies),
        TableCase<TFrameQP_EnergyTHD>(0x0400, &TFrameQP_EnergyTHD::ShowThd),
    };
    Dispatch<TFrameQP_EnergyTHD>(*this, Cases, start, words);
}

// Reads words 0 to 9 with no length check of its own, so a reply routed here must hold five pairs.
void TFrameQP_EnergyTHD::ShowEnergies(std::uint16_t, const QList<std::uint16_t>& words)
{
    const TQuorvaPFormatInputs in = Form().FormatInputs();
    // Kept in the order of ThdEnergies, because the formatter is chosen by position and not by
    // name.
    const TPairFormat formats[5] = { &FormatActiveEnergy, &FormatActiveEnergy, &FormatReactiveEnergy,
        &FormatReactiveEnergy, &FormatApparentEnergy };
    for (int k = 0; k < 5; ++k)
        if (auto* label = findChild<QLabel*>(QLatin1String(ThdEnergies[k].Name)))
            label->setText(formats[k](in, words[2 * k], words[2 * k + 1]));
}

// A raw word counts hundredths of a percent: 523 is passed on as 5.23. Words 0 to 5 are needed.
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

// Queues nothing when PresetValue yields no value. A click on Es, for example, queues a write to
// register 0x015E.
void TFrameQP_EnergyTHD::LabelEp_posClick(QLabel* label)
{
    // The Tag is the register itself.
    if (const auto value = PresetValue(label, false))
        Form().CommandQueue += EnergyPresetWrite(static_cast<std::uint16_t>(Tag(label)), *value);
}
