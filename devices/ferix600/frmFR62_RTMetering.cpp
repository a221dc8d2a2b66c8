/*
 * Shows the live values of the 620 group and offers its energy preset, energy reset and relay
 * controls. Replies arrive with a start register and words, and a table routes them to the method
 * that formats them into labels; input states come separately as a list of flags. User actions
 * that change the meter's energy go through Preset or a confirmed, queued write.
 */
#include "frmFR62_RTMetering.h"

#include "cstFerix600.h"
#include "frmFerix600Form.h"
#include "glbFerix600Format.h"
#include "glbFerix600Writes.h"

#include <QFrame>
#include <QPushButton>

using namespace cstFerix600;

TFrameFR62_RTMetering::TFrameFR62_RTMetering(const TFerix600PageOwner& owner)
    : TFrameFR6Page(owner)
{
    setObjectName(QStringLiteral("FrameFR62_RTMetering"));
    QFrame* values = AddPanel(QStringLiteral("PanelValues"));
    LabelVa = AddValue(values, QStringLiteral("Voltage"), QStringLiteral("LabelVa"), 1);
    LabelIa = AddValue(values, QStringLiteral("Current"), QStringLiteral("LabelIa"), 1);
    LabelPsum = AddValue(values, QStringLiteral("Watt"), QStringLiteral("LabelPsum"), 1);
    LabelAO = AddValue(values, QStringLiteral("Analog Output:"), QStringLiteral("LabelAO"), 1);

    QFrame* energy = AddPanel(QStringLiteral("PanelEnergy"));
    LabelEp_total = AddClickValue(energy, QStringLiteral("kWh"), QStringLiteral("LabelEp_total"), 1);
    LabelEp_total->setToolTip(QStringLiteral("Click and modify it!"));
    ButtonClearEnergy = AddButton(energy, 0, 2, QStringLiteral("Reset Energy"), QStringLiteral("ButtonClearEnergy"));
    DeviceActions += LabelEp_total;
    // 0x0115 is also the start of the reply that ShowEnergy displays, so preset and display refer
    // to the same register pair.
    connect(LabelEp_total, &TDeviceClickLabel::Clicked, this,
        [this] { Preset(LabelEp_total, QStringLiteral(" k"), EnergyPresetCaption, EnergyPresetPrompt, 0x0115); });
    connect(ButtonClearEnergy, &QPushButton::clicked, this, [this] {
        if (Confirmed(QString::fromLatin1(ResetEnergyText)))
            Queue(Ferix620EnergyResetWrite());
    });

    AddRelays(AddPanel(QStringLiteral("PanelRelays")));

    QFrame* inputs = AddPanel(QStringLiteral("PanelInputs"));
    for (int k = 0; k < 4; ++k)
        LabelDI[k] = AddValue(inputs, QStringLiteral("DI %1:").arg(k + 1), QStringLiteral("LabelDI%1").arg(k + 1));
    AddWidthReference();
    FinishPanels();
}

void TFrameFR62_RTMetering::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The word counts protect the handlers, which index w directly: ShowValues reads up to w[7]
    // and ShowEnergy up to w[1].
    static const TReplyCase<TFrameFR62_RTMetering> Cases[] = {
        { 0x0200, 8, 0, &TFrameFR62_RTMetering::ShowValues },
        { 0x0115, 2, 0, &TFrameFR62_RTMetering::ShowEnergy },
    };
    Dispatch<TFrameFR62_RTMetering>(*this, Cases, start, words);
}

void TFrameFR62_RTMetering::ShowValues(std::uint16_t, const QList<std::uint16_t>& w)
{
    // Each value takes two words. The analog output is third in the reply, at 0x0204, though it
    // stands last on the panel, and its format depends on the form's current AoTypeCode.
    LabelVa->setText(FormatDcVoltage(w[0], w[1]));
    LabelIa->setText(FormatDcCurrent(w[2], w[3]));
    LabelAO->setText(FormatDcAnalogOutput(0, Form().AoTypeCode, w[4], w[5]));
    LabelPsum->setText(FormatDcPower(w[6], w[7]));
}

void TFrameFR62_RTMetering::ShowEnergy(std::uint16_t, const QList<std::uint16_t>& w)
{
    LabelEp_total->setText(FormatDcEnergy(w[0], w[1]));
}

void TFrameFR62_RTMetering::ShowInputStatus(const QList<bool>& values)
{
    // A shorter list leaves the remaining labels as they were; entries past the fourth are
    // ignored.
    for (int k = 0; k < 4 && k < values.size(); ++k)
        ShowOnOff(LabelDI[k], values[k]);
}
