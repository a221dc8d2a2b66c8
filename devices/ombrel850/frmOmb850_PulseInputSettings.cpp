/*
 * Edits the name, category, unit and ratio of each pulse input, with the form's PulseInputSettings
 * as the store. LoadSettings copies the store into the rows and StorePage copies the rows back,
 * then renews the matching log columns. A register reply changes just the kind shown for each row.
 * The two classes at the end differ in the number of inputs, 8 or 18, which also picks the
 * register block they listen for.
 */
#include "frmOmb850_PulseInputSettings.h"

#include "DeviceHost.h"
#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "Prompts.h"
#include "cstOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "frmPulseInputRows.h"
#include "glbMain.h"
#include "glbOmbrel850Settings.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

TFrameOmbrel850PulseInputPage::TFrameOmbrel850PulseInputPage(const TOmbrel850PageOwner& owner, int inputs)
    : TFrameOmbrel850Page(owner)
    , Inputs(inputs)
{
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const TPulseInputButtons buttons = AddPulseInputRows(panel, grid, Inputs, QStringLiteral("DI %1"));
    ButtonAdvanced = buttons.ButtonAdvanced;
    ButtonUpdate = buttons.ButtonUpdate;
    connect(ButtonAdvanced, &QPushButton::clicked, this, &TFrameOmbrel850PulseInputPage::ButtonAdvancedClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameOmbrel850PulseInputPage::ButtonUpdateClick);
    AddWidthReference();
    // The rows must exist before their lists are filled, and the lists before LoadSettings shows a
    // category and unit in them.
    FillPulseCategoryLists();
    LoadSettings();
    LockPulseInputsWhileLogging();
}

void TFrameOmbrel850PulseInputPage::FillPulseCategoryLists()
{
    FillPulseInputLists(*this, Inputs);
}

void TFrameOmbrel850PulseInputPage::LoadSettings()
{
    const TOmbrel850PulseInputSettings& p = Form().PulseInputSettings;
    for (int k = 0; k < Inputs; ++k) {
        const auto n = static_cast<std::size_t>(k);
        // Fifteen significant digits show 0.1 as 0.1, where seventeen would give
        // 0.10000000000000001.
        ShowPulseInputRow(
            *this, k, p.DI_Name[n], p.DI_Category[n], p.DI_Unit[n], QString::number(p.DI_Ratio[n], 'g', 15));
    }
}

bool TFrameOmbrel850PulseInputPage::StorePage()
{
    // 18 is the larger of the two input counts, so a page with more inputs needs a larger array.
    // With 8 inputs the span covers entries 0 to 7 and the rest are not used.
    std::array<double, 18> ratios {};
    if (!ReadPulseInputRatios(*this, std::span<double>(ratios.data(), static_cast<std::size_t>(Inputs)),
            QString::fromLatin1(cstOmbrel850::ErrorCaption)))
        return false;
    TFormOmbrel850Form& form = Form();
    TOmbrel850PulseInputSettings& p = form.PulseInputSettings;
    for (int k = 0; k < Inputs; ++k) {
        const auto n = static_cast<std::size_t>(k);
        ReadPulseInputRow(*this, k, p.DI_Name[n], p.DI_Category[n], p.DI_Unit[n]);
        p.DI_Ratio[n] = ratios[n];
    }
    // The page's inputs get their log columns again; a state input's column is unused.
    const QList<TPulseInputColumn> columns = Ombrel850::PulseInputColumnsOf(form);
    for (int k = 0; k < Inputs && k < columns.size(); ++k) {
        // Since k rises by one from 0, an append lands exactly at index k. Columns past this
        // page's inputs stay as they are.
        if (k >= form.PulseInputColumns.size())
            form.PulseInputColumns.append(columns[k]);
        else
            form.PulseInputColumns[k] = columns[k];
    }
    return true;
}

void TFrameOmbrel850PulseInputPage::StoreSettings()
{
    StorePage();
}

void TFrameOmbrel850PulseInputPage::ButtonUpdateClick()
{
    // Nothing goes to the meter; the cleaned texts are shown.
    if (StorePage())
        LoadSettings();
}

void TFrameOmbrel850PulseInputPage::ButtonAdvancedClick()
{
    if (!EditPulseInputLists(this))
        return;
    // The lists may have changed, so they are refilled first; the rows are then shown again from
    // the stored settings, not from what was typed.
    FillPulseCategoryLists();
    LoadSettings();
}

void TFrameOmbrel850PulseInputPage::LockPulseInputsWhileLogging()
{
    ::LockPulseInputsWhileLogging(*this);
}

void TFrameOmbrel850PulseInputPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    using P = TFrameOmbrel850PulseInputPage;
    // The block's start and word count both depend on the model: 28 words at 0x080F for 8 inputs,
    // 56 words at 0x08B9 for 18.
    const TReplyCase<P> cases[] = {
        { static_cast<std::uint16_t>(Inputs == 8 ? 0x080F : 0x08B9), Inputs == 8 ? 28 : 56, 0, &P::ShowDiKinds },
    };
    Dispatch<P>(*this, cases, start, words);
}

void TFrameOmbrel850PulseInputPage::ShowDiKinds(std::uint16_t, const QList<std::uint16_t>&)
{
    // The words are not read here: the kinds come from the form's DiIsState, which must be up to
    // date before the page gets the reply. The flag is inverted, so a state input is passed as
    // false.
    for (int k = 0; k < Inputs; ++k)
        ShowPulseInputKind(*this, k, !Form().DiIsState[static_cast<std::size_t>(k)]);
}

TFrameOmb850_PulseInputSettings::TFrameOmb850_PulseInputSettings(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850PulseInputPage(owner, 8)
{
    setObjectName(QStringLiteral("FrameOmb850_PulseInputSettings"));
}

TFrameOmb860_PulseInputSettings::TFrameOmb860_PulseInputSettings(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850PulseInputPage(owner, 18)
{
    setObjectName(QStringLiteral("FrameOmb860_PulseInputSettings"));
}
