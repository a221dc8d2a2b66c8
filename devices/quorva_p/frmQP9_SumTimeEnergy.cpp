/*
 * Sets up the shared TOU energy page for the current month, with accumulated values from 0x3500
 * and incremental ones from 0x3800, the latter open to presets. Replies and export are handled by
 * the base class.
 */
#include "frmQP9_SumTimeEnergy.h"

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

// ---- TFrameQP9_SumTimeEnergy ----

TFrameQP9_SumTimeEnergy::TFrameQP9_SumTimeEnergy(const TQuorvaPPageOwner& owner)
    : TFrameQP9TouEnergy(owner, "Current Month", 0x3500, 0x3800, true)
{
    setObjectName(QStringLiteral("FrameQP9_SumTimeEnergy"));
}

void TFrameQP9_SumTimeEnergy::UpdatePageEnabling(bool running)
{
    // Qt delivers no mouse clicks to a disabled widget, so greying the values also blocks their
    // presets.
    for (QLabel* label : IncrementalCaptions)
        label->setEnabled(running);
    for (QLabel* label : Incremental)
        label->setEnabled(running);
}
