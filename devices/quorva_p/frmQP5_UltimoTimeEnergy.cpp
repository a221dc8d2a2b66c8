/*
 * Shows the prior month's time-of-use energies as one grid of 25 clickable values. Dispatch passes
 * a matching register reply to ShowEnergies, which fills the labels in Energies, and PageTable
 * turns the same labels back into text lines. A click runs the other way: it asks for a value and
 * appends write requests to the form's CommandQueue.
 */
#include "frmQP5_UltimoTimeEnergy.h"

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

// ---- TFrameQP5_UltimoTimeEnergy ----

TFrameQP5_UltimoTimeEnergy::TFrameQP5_UltimoTimeEnergy(const TQuorvaPPageOwner& owner)
    : TFrameQPEnergyPage(owner)
{
    setObjectName(QStringLiteral("FrameQP5_UltimoTimeEnergy"));
    QFrame* panel2 = AddPanel(QStringLiteral("Panel2"));
    GroupBox2 = AddOldEnergyGrid(*this, panel2, QStringLiteral("GroupBox2"), QStringLiteral("Prior Month TOU"), "_last",
        Energies, [this](QWidget* parent, const QString& name, int tag) {
            // The label itself goes into the handler, because its tag is what tells the preset
            // which value was clicked.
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
    // Start and length must both fit: 50 registers for 25 labels, two to a value.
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
    // Without an entered value nothing is queued, so a cancelled prompt leaves the device alone.
    if (const auto value = PresetValue(label, false))
        Form().CommandQueue += TouEnergyPresetRequests(true, Tag(label), *value);
}
