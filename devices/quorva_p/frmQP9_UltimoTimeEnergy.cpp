/*
 * Sets up the shared TOU energy page for the prior month. Its bases 0x35F0 and 0x38F0 lie directly
 * behind the current month's three 0x50 blocks, and the final false makes the incremental values
 * plain labels that cannot be clicked.
 */
#include "frmQP9_UltimoTimeEnergy.h"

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

// ---- TFrameQP9_UltimoTimeEnergy ----

TFrameQP9_UltimoTimeEnergy::TFrameQP9_UltimoTimeEnergy(const TQuorvaPPageOwner& owner)
    : TFrameQP9TouEnergy(owner, "Prior Month", 0x35F0, 0x38F0, false)
{
    setObjectName(QStringLiteral("FrameQP9_UltimoTimeEnergy"));
}
