/*
 * Moves pulse-input names, categories, units and ratios between four rows of controls and the
 * logic form's PulseInputSettings. The constructor builds the rows, fills their lists, loads the
 * stored values and applies the logging lock last. StorePage is the way back: it parses the
 * ratios, stores the rows and then has the form apply its columns. A register reply changes none
 * of these settings; it only passes each input's kind to its row.
 */
#include "frmQP5_PulseInput.h"

#include "DeviceHost.h"
#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "Prompts.h"
#include "cstQuorvaP.h"
#include "frmDeviceUI.h"
#include "frmPulseInputRows.h"
#include "frmQuorvaP5Form.h"
#include "glbMain.h"
#include "glbSettingsField.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TFrameQP5_PulseInputSettings::TFrameQP5_PulseInputSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPPage(owner)
{
    setObjectName(QStringLiteral("FrameQP5_PulseInputSettings"));
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const TPulseInputButtons buttons = AddPulseInputRows(panel, grid, 4, QStringLiteral("DI%1"));
    ButtonAdvanced = buttons.ButtonAdvanced;
    ButtonUpdate = buttons.ButtonUpdate;
    connect(ButtonAdvanced, &QPushButton::clicked, this, &TFrameQP5_PulseInputSettings::ButtonAdvancedClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQP5_PulseInputSettings::ButtonUpdateClick);
    AddWidthReference();
    ApplyTextSize(this);
    FillCategoryLists();
    LoadSettings();
    LockDuringLogging();
}

void TFrameQP5_PulseInputSettings::FillCategoryLists()
{
    FillPulseInputLists(*this, 4);
}

void TFrameQP5_PulseInputSettings::LoadSettings()
{
    const TQuorvaPPulseInputSettings& p = Form().PulseInputSettings;
    for (int k = 0; k < 4; ++k) {
        const auto n = static_cast<std::size_t>(k);
        ShowPulseInputRow(*this, k, p.Name[n], p.Category[n], p.Unit[n], FloatToStr(p.Ratio[n]));
    }
}

bool TFrameQP5_PulseInputSettings::StorePage()
{
    // Parsed into a local array, so that one bad text among the four leaves the form's stored rows
    // as they were.
    std::array<double, 4> ratios {};
    if (!ReadPulseInputRatios(*this, ratios, QString::fromLatin1(cstQuorvaP::ErrorCaption)))
        return false;
    TQuorvaPPulseInputSettings& p = Form().PulseInputSettings;
    for (int k = 0; k < 4; ++k) {
        const auto n = static_cast<std::size_t>(k);
        ReadPulseInputRow(*this, k, p.Name[n], p.Category[n], p.Unit[n]);
        p.Ratio[n] = ratios[n];
    }
    // Runs after the loop, so the form applies its columns from four complete rows.
    Form().ApplyPulseInputColumns();
    return true;
}

void TFrameQP5_PulseInputSettings::StoreSettings()
{
    // The result can be dropped: after a failed check nothing was stored.
    StorePage();
}

void TFrameQP5_PulseInputSettings::ButtonUpdateClick()
{
    // Nothing goes to the meter; the cleaned texts are shown.
    if (StorePage())
        LoadSettings();
}

void TFrameQP5_PulseInputSettings::ButtonAdvancedClick()
{
    if (!EditPulseInputLists(this))
        return;
    FillCategoryLists();
    // Shows the stored rows again over the refilled lists, so edits not yet stored are given up.
    LoadSettings();
}

void TFrameQP5_PulseInputSettings::LockDuringLogging()
{
    LockPulseInputsWhileLogging(*this);
}

void TFrameQP5_PulseInputSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQP5_PulseInputSettings> Cases[] = {
        TableCase<TFrameQP5_PulseInputSettings>(0x03D0, &TFrameQP5_PulseInputSettings::ShowDIKinds),
        TableCase<TFrameQP5_PulseInputSettings>(0x1900, &TFrameQP5_PulseInputSettings::ShowDIKinds),
    };
    Dispatch<TFrameQP5_PulseInputSettings>(*this, Cases, start, words);
}

void TFrameQP5_PulseInputSettings::ShowDIKinds(std::uint16_t, const QList<std::uint16_t>& words)
{
    // Bit k of the first word belongs to DI k+1: a word of 5 (binary 0101) passes true for DI1 and
    // DI3, false for DI2 and DI4.
    for (int k = 0; k < 4; ++k)
        ShowPulseInputKind(*this, k, ((words[0] >> k) & 1) != 0);
}
