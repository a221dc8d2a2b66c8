/*
 * Runs the program-side pages for pulse and analog inputs on one shared base, which lays out a
 * grid row per input and moves texts between its widgets and the logic form. A derived constructor
 * must fill the category and unit lists before it loads, because a stored text can only be
 * selected if its entry exists, and it applies the logging lock last. Storing parses the numbers
 * first and touches the form only when all of them pass. Which rows can be edited follows the
 * module presence in the form and, for pulse inputs, the counter masks that arrive with a register
 * reply.
 */
#include "frmQK_InputSettings.h"

#include "DeviceHost.h"
#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmDeviceUI.h"
#include "frmQuorvaKForm.h"
#include "glbMain.h"
#include "glbQuorvaKFormat.h"
#include "glbQuorvaKWrites.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// A number typed into a ratio or offset edit: the regional form, or ".".
bool ReadNumber(const QString& text, double& value)
{
    bool ok = TryStrToFloat(text.trimmed(), value);
    if (!ok)
        value = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(value);
}

// The order of the heads has to match the order in which the constructor adds a row's cells: the
// input label, the type for pulse inputs, then name, category, unit, ratio and, for analog inputs,
// offset.
const QStringList PulseHeads = { "DI Name", "DI Type", "Name", "Category", "Unit", "Ratio" };
const QStringList AnalogHeads = { "AI Name", "Name", "Category", "Unit", "Ratio", "Offset" };

} // namespace

// ---- shared ----

TFrameQKInputSettingsPage::TFrameQKInputSettingsPage(const TQuorvaKPageOwner& owner, TKind kind)
    : TFrameQuorvaKPage(owner)
    , Kind(kind)
{
    const bool pulse = kind == TKind::Pulse;
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    Grid = static_cast<QGridLayout*>(panel->layout());
    const QStringList& heads = pulse ? PulseHeads : AnalogHeads;
    for (int c = 0; c < heads.size(); ++c)
        Grid->addWidget(new QLabel(heads[c], panel), 0, c);
    // Load and store use the row number as index into the form's settings, so the count and the
    // order of the ids must agree with those arrays. Grid row 0 holds the heads, which puts input
    // k in grid row k + 1.
    const int count = pulse ? 28 : 4;
    const QString prefix = pulse ? QStringLiteral("DI") : QStringLiteral("AI");
    for (int k = 0; k < count; ++k) {
        TRow row;
        row.Id = QString::fromLatin1(pulse ? QuorvaKPulseInputIds()[static_cast<std::size_t>(k)]
                                           : QuorvaKAnalogInputIds()[static_cast<std::size_t>(k)]);
        const QString key = prefix + row.Id;
        int c = 0;
        Grid->addWidget(new QLabel(prefix + QLatin1Char('_') + row.Id, panel), k + 1, c++);
        if (pulse) {
            row.Type = new QLabel(panel);
            row.Type->setObjectName(QStringLiteral("Label") + key);
            Grid->addWidget(row.Type, k + 1, c++);
        }
        row.Name = new QLineEdit(panel);
        row.Name->setObjectName(QStringLiteral("Edit") + key);
        if (pulse)
            row.Name->setMaxLength(40);
        row.Category = new QComboBox(panel);
        row.Category->setObjectName(QStringLiteral("ComboBox") + key);
        row.Unit = new QComboBox(panel);
        row.Unit->setObjectName(QStringLiteral("ComboBox") + key + QStringLiteral("_Unit"));
        row.Ratio = new QLineEdit(panel);
        row.Ratio->setObjectName(QStringLiteral("Edit") + key + QStringLiteral("_Ratio"));
        QList<QWidget*> cells { row.Name, row.Category, row.Unit, row.Ratio };
        if (!pulse) {
            row.Offset = new QLineEdit(panel);
            row.Offset->setObjectName(QStringLiteral("Edit") + key + QStringLiteral("_Offset"));
            cells += row.Offset;
        }
        for (QWidget* w : cells)
            Grid->addWidget(w, k + 1, c++);
        Rows.push_back(row);
    }
    ButtonAdvanced = new QPushButton(QStringLiteral("Advanced Options ..."), panel);
    ButtonAdvanced->setObjectName(QStringLiteral("ButtonAdvanced"));
    ButtonUpdate = new QPushButton(QStringLiteral("Apply"), panel);
    ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    // For pulse inputs this is grid row 28 + 2 = 30, where the derived page also puts its module
    // choice (columns 0 and 1) and its reset button (column 2); columns 3 and 5 stay clear of
    // them.
    Grid->addWidget(ButtonAdvanced, count + 2, 3);
    Grid->addWidget(ButtonUpdate, count + 2, 5);
    // Where the page is narrower than a row, the row's fields after its name go on below it.
    MarkWrappingRows(panel, 1);
    connect(ButtonAdvanced, &QPushButton::clicked, this, &TFrameQKInputSettingsPage::ButtonAdvancedClick);
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameQKInputSettingsPage::ButtonUpdateClick);
}

// Clearing a combo box drops its selection, so LoadSettings has to follow each call. Without a
// main window link the lists end up empty and no category or unit can be selected.
void TFrameQKInputSettingsPage::FillCategoryLists()
{
    TMainWindowLink* main = TMainWindowLink::Current();
    const bool pulse = Kind == TKind::Pulse;
    QStringList categories;
    QStringList units;
    if (main) {
        categories = pulse ? main->PulseInputCategories() : main->AnalogInputCategories();
        units = pulse ? main->PulseInputUnits() : main->AnalogInputUnits();
    }
    for (TRow& row : Rows) {
        row.Category->clear();
        row.Category->addItems(categories);
        row.Unit->clear();
        row.Unit->addItems(units);
    }
}

void TFrameQKInputSettingsPage::LoadSettings()
{
    const TFormQuorvaKForm& form = Form();
    // MatchFixedString ignores case, so a stored "water" selects an entry "Water". A text that is
    // not in the list gives -1, which shows no selection instead of a wrong entry.
    const auto select = [](QComboBox* combo, const QString& text) {
        combo->setCurrentIndex(text.isEmpty() ? -1 : combo->findText(text, Qt::MatchFixedString));
    };
    for (std::size_t k = 0; k < Rows.size(); ++k) {
        TRow& row = Rows[k];
        if (Kind == TKind::Pulse) {
            const TQuorvaKPulseInput& in = form.PulseInputSettings[k];
            row.Name->setText(in.Name);
            select(row.Category, in.Category);
            select(row.Unit, in.Unit);
            row.Ratio->setText(FloatToStr(in.Ratio));
        } else {
            const TQuorvaKAnalogInput& in = form.AnalogInputSettings[k];
            row.Name->setText(in.Name);
            select(row.Category, in.Category);
            select(row.Unit, in.Unit);
            row.Ratio->setText(FloatToStr(in.Ratio));
            row.Offset->setText(FloatToStr(in.Offset));
        }
    }
}

bool TFrameQKInputSettingsPage::StorePage()
{
    const QString prefix = Kind == TKind::Pulse ? QStringLiteral("DI") : QStringLiteral("AI");
    // Parsed values wait here until the whole page has passed, so that a failure in the last row
    // can't leave the form half updated.
    std::vector<double> ratios(Rows.size());
    std::vector<double> offsets(Rows.size());
    // Ratios first, then offsets, each in row order: the first bad text is the one named.
    const auto check = [&](bool offset) {
        for (std::size_t k = 0; k < Rows.size(); ++k) {
            QLineEdit* edit = offset ? Rows[k].Offset : Rows[k].Ratio;
            double& value = offset ? offsets[k] : ratios[k];
            if (ReadNumber(edit->text(), value))
                continue;
            const QString field = prefix + Rows[k].Id + (offset ? QStringLiteral("_Offset") : QStringLiteral("_Ratio"));
            Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstQuorvaK::ErrorCaption),
                QString::fromLatin1(cstQuorvaK::FieldNotNumberText).arg(field, edit->text()), PromptButtons::Ok);
            return false;
        }
        return true;
    };
    // The offset pass must be kept to analog pages: in pulse rows Offset is null and check would
    // dereference it.
    if (!check(false) || (Kind == TKind::Analog && !check(true)))
        return false;

    TFormQuorvaKForm& form = Form();
    for (std::size_t k = 0; k < Rows.size(); ++k) {
        const TRow& row = Rows[k];
        // A ratio of 0 would log nothing but zeros: it counts as 1.
        const double ratio = ratios[k] == 0 ? 1.0 : ratios[k];
        const QString name = CleanCategoryName(row.Name->text());
        const QString category
            = CleanCategoryName(row.Category->currentIndex() < 0 ? QString() : row.Category->currentText());
        const QString unit = CleanCategoryName(row.Unit->currentIndex() < 0 ? QString() : row.Unit->currentText());
        if (Kind == TKind::Pulse)
            form.PulseInputSettings[k] = { name, category, unit, ratio };
        else
            form.AnalogInputSettings[k] = { name, category, unit, ratio, offsets[k] };
    }
    // Comes after the loop so that the columns are rebuilt from the complete new settings and not
    // from a mix of old and new rows.
    form.RebuildInputColumns();
    return true;
}

void TFrameQKInputSettingsPage::StoreSettings()
{
    StorePage();
}

// Reloads only after a successful store; after a failed one it would replace the text to be
// corrected with the old value. A typed ratio of 0 comes back as 1.
void TFrameQKInputSettingsPage::ButtonUpdateClick()
{
    // Nothing goes to the meter; the page then shows the cleaned texts and the ratios as numbers.
    if (StorePage())
        LoadSettings();
}

void TFrameQKInputSettingsPage::ButtonAdvancedClick()
{
    TMainWindowLink* main = TMainWindowLink::Current();
    if (!main)
        return;
    const bool accepted = Kind == TKind::Pulse ? main->EditPulseInputLists(this) : main->EditAnalogInputLists(this);
    if (!accepted)
        return;
    // Refilling loses the selections, so the rows are loaded again from the form. This also
    // replaces edits that were not applied yet.
    FillCategoryLists();
    LoadSettings();
}

void TFrameQKInputSettingsPage::LockWhileLogging()
{
    TDeviceHost* host = TDeviceHost::Current();
    if (!host || !host->LoggingRunning())
        return;
    // Decided once at creation; the module choice and the counter reset stay usable.
    Locked = true;
    // Locked has to be set first, since SetRowEnabled combines it with its argument. Passing true
    // here disables the widgets but keeps their Base background role.
    for (TRow& row : Rows)
        SetRowEnabled(row, true);
    ButtonAdvanced->setEnabled(false);
    ButtonUpdate->setEnabled(false);
}

void TFrameQKInputSettingsPage::SetRowEnabled(TRow& row, bool enabled)
{
    for (QWidget* w : { static_cast<QWidget*>(row.Name), static_cast<QWidget*>(row.Category),
             static_cast<QWidget*>(row.Unit), static_cast<QWidget*>(row.Ratio), static_cast<QWidget*>(row.Offset) }) {
        if (!w)
            continue;
        w->setEnabled(enabled && !Locked);
        w->setBackgroundRole(enabled ? QPalette::Base : QPalette::Button);
        w->setAutoFillBackground(!enabled);
    }
}

// ---- Pulse Input ----

TFrameQK_PulseInputSettings::TFrameQK_PulseInputSettings(const TQuorvaKPageOwner& owner)
    : TFrameQKInputSettingsPage(owner, TKind::Pulse)
{
    setObjectName(QStringLiteral("FrameQK_PulseInputSettings"));
    ComboDIModule = new QComboBox(this);
    ComboDIModule->setObjectName(QStringLiteral("ComboDIModule"));
    // The position in this list is what the reset command receives, so the entries must keep their
    // order: "QEM-IOC1", for example, is passed as index 2.
    ComboDIModule->addItems({ "QEM-IOA1", "QEM-IOB1", "QEM-IOC1", "QEM-IOA2", "QEM-IOB2", "QEM-IOC2" });
    ComboDIModule->setCurrentIndex(0);
    ButtonResetDICounters = new QPushButton(QStringLiteral("Reset DI Counters"), this);
    ButtonResetDICounters->setObjectName(QStringLiteral("ButtonResetDICounters"));
    Grid->addWidget(ComboDIModule, 30, 0, 1, 2);
    Grid->addWidget(ButtonResetDICounters, 30, 2);
    MarkCommandControl(ButtonResetDICounters);
    connect(
        ButtonResetDICounters, &QPushButton::clicked, this, &TFrameQK_PulseInputSettings::ButtonResetDICountersClick);
    AddWidthReference();
    ApplyTextSize(this);
    FillCategoryLists();
    LoadSettings();
    LockWhileLogging();
}

void TFrameQK_PulseInputSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    static const TReplyCase<TFrameQK_PulseInputSettings> Cases[] = {
        TableCase<TFrameQK_PulseInputSettings>(0x109E, &TFrameQK_PulseInputSettings::ShowDITypes),
    };
    Dispatch<TFrameQK_PulseInputSettings>(*this, Cases, start, words);
}

void TFrameQK_PulseInputSettings::ShowDITypes(std::uint16_t, const QList<std::uint16_t>&)
{
    // The form has decoded the block into the reported counter masks before the page sees it.
    TypesKnown = true;
    UpdateRows();
}

// A module change before the first DI type reply needs no handling, because ShowDITypes later runs
// UpdateRows, which reads the module presence afresh.
void TFrameQK_PulseInputSettings::UpdateModuleDependents()
{
    if (TypesKnown)
        UpdateRows();
}

// The type label follows the counter mask alone, while editing needs both a counting input and a
// present module. An input that counts on an absent module reads "Counter" but stays greyed.
void TFrameQK_PulseInputSettings::UpdateRows()
{
    const TFormQuorvaKForm& form = Form();
    for (int k = 0; k < 28; ++k) {
        const bool counter = QuorvaKDiCounts(form.IOModuleReport.DiCounterMasks, k);
        TRow& row = Rows[static_cast<std::size_t>(k)];
        row.Type->setText(counter ? QStringLiteral("Counter") : QStringLiteral("State"));
        SetRowEnabled(row, counter && form.ModulePresent[static_cast<std::size_t>(QuorvaKPulseInputModule(k))]);
    }
}

void TFrameQK_PulseInputSettings::ButtonResetDICountersClick()
{
    const QString question = QString::fromLatin1(cstQuorvaK::ResetDICountersQuestion)
                                 .replace(QLatin1String("%s"), ComboDIModule->currentText());
    if (!Confirmed(question))
        return;
    Form().CommandQueue << QuorvaKResetDICountersWrite(ComboDIModule->currentIndex());
}

// ---- Analog Input ----

TFrameQK_AnalogInputSettings::TFrameQK_AnalogInputSettings(const TQuorvaKPageOwner& owner)
    : TFrameQKInputSettingsPage(owner, TKind::Analog)
{
    setObjectName(QStringLiteral("FrameQK_AnalogInputSettings"));
    AddWidthReference();
    ApplyTextSize(this);
    FillCategoryLists();
    LoadSettings();
    LockWhileLogging();
}

// Analog inputs have no type to wait for, so module presence alone decides, from the first call
// on.
void TFrameQK_AnalogInputSettings::UpdateModuleDependents()
{
    const std::array<bool, 8>& present = Form().ModulePresent;
    for (int k = 0; k < 4; ++k)
        SetRowEnabled(
            Rows[static_cast<std::size_t>(k)], present[static_cast<std::size_t>(QuorvaKAnalogInputModule(k))]);
}
