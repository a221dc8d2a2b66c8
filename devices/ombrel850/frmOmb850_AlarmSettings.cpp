/*
 * Shows the meter's ten alarm rules as rows of controls and copies them to and from the form's
 * AlarmSettings. LoadSettings goes from the fields to the controls, StoreSettings the other way,
 * and the arrival of the channel block triggers a reload. A write goes through ConfirmedWrite,
 * whose step checks the fields before it calls the form. ShownOn links the two directions: it
 * keeps the switches as last loaded, so that the check can tell a channel newly switched on from
 * one that was already on.
 */
#include "frmOmb850_AlarmSettings.h"

#include "cstOmbrel850.h"
#include "frmDeviceSettingsPage.h"
#include "frmOmbrel850Form.h"
#include "glbOmbrel850Names.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace cstOmbrel850;

namespace {

// Qt selects the first entry when items are added to an empty combo, so a caller that wants no
// selection has to set index -1 afterwards.
QComboBox* Combo(const QString& name, const QStringList& items, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    return combo;
}

// An index without an entry clears the selection: with the four categories, 3 selects the last
// one, while 4 or -1 leaves the combo blank.
void SelectIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// The condition of a channel switched on at the page: one must be chosen.
void RefuseSwitchedOnWithoutCondition(const TOmbrel850AlarmSettings& a, const std::array<bool, 10>& shownOn)
{
    // The first offending channel ends the check by an exception. A channel that was already on
    // when loaded passes even without a condition, so it does not block the writing of the others.
    for (std::size_t k = 0; k < 10; ++k)
        if (a.EnabledAlarmCh[k] && !shownOn[k] && a.AlarmCondition[k] < 0) {
            const QString caption = QStringLiteral("Alarm #%1 Setting").arg(k + 1);
            throw ESettingsFieldError(caption, caption + QStringLiteral(": no item is selected"));
        }
}

} // namespace

TFrameOmb850_AlarmSettings::TFrameOmb850_AlarmSettings(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_AlarmSettings"));
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    // The cast is unchecked and relies on AddPanel giving its panel a grid layout.
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    CheckEnabledAlarm = new QCheckBox(QStringLiteral("Enable Alarm"), panel);
    CheckEnabledAlarm->setObjectName(QStringLiteral("CheckEnabledAlarm"));
    grid->addWidget(CheckEnabledAlarm, 0, 0, 1, 3);
    const QStringList headings
        = { "Limit\nID", "Enable", "Alarm Channel", "", "Setting", "Setpoint", "Delay (ms)", "Output" };
    // Row 0 holds the master switch, so the headings take row 1. The fourth heading is blank
    // because "Alarm Channel" covers both the category and the parameter beside it.
    for (int c = 0; c < headings.size(); ++c)
        grid->addWidget(new QLabel(headings[c], panel), 1, c);
    QStringList categories;
    for (const char* caption : CategoryCaptions)
        categories += QString::fromLatin1(caption);
    const QStringList outputs = Form().ModelIndex >= 2 ? QStringList { "None", "RO1", "RO2" }
                                                       : QStringList { "None", "RO1", "RO2", "RO3", "RO4" };
    // Captions and object names count from 1, the arrays from 0, and the rows start below the
    // headings: channel 10 has index 9 and row 11, which leaves row 12 for the button.
    for (int n = 1; n <= 10; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        const int row = n + 1;
        grid->addWidget(new QLabel(QStringLiteral("#%1").arg(n), panel), row, 0);
        CheckEnabledAlarmCh[k] = new QCheckBox(panel);
        CheckEnabledAlarmCh[k]->setObjectName(QStringLiteral("CheckEnabledAlarmCh%1").arg(n));
        grid->addWidget(CheckEnabledAlarmCh[k], row, 1);
        ComboAlarmVar[k] = Combo(QStringLiteral("ComboAlarmVar%1").arg(n), categories, panel);
        grid->addWidget(ComboAlarmVar[k], row, 2);
        // Starts empty, since its entries depend on the category; ComboAlarmVarChange fills it.
        ComboAlarmVarDataType[k] = Combo(QStringLiteral("ComboAlarmVar%1DataType").arg(n), {}, panel);
        grid->addWidget(ComboAlarmVarDataType[k], row, 3);
        ComboAlarmCondition[k] = Combo(QStringLiteral("ComboAlarmCondition%1").arg(n), { "  >", "  =", "  <" }, panel);
        grid->addWidget(ComboAlarmCondition[k], row, 4);
        EditAlarmTarget[k] = new QLineEdit(panel);
        EditAlarmTarget[k]->setObjectName(QStringLiteral("EditAlarmTarget%1").arg(n));
        EditAlarmTarget[k]->setToolTip(QStringLiteral("Please enter the percentage of the rated value!"));
        grid->addWidget(EditAlarmTarget[k], row, 5);
        EditAlarmDelay[k] = new QLineEdit(panel);
        EditAlarmDelay[k]->setObjectName(QStringLiteral("EditAlarmDelay%1").arg(n));
        EditAlarmDelay[k]->setToolTip(QStringLiteral("Range: 0~30000"));
        grid->addWidget(EditAlarmDelay[k], row, 6);
        ComboAlarmOutputRO[k] = Combo(QStringLiteral("ComboAlarmOutputRO_%1").arg(n), outputs, panel);
        grid->addWidget(ComboAlarmOutputRO[k], row, 7);
        // The activated signal comes only from a choice by the user, not from setCurrentIndex, so
        // LoadSettings has to call ComboAlarmVarChange itself.
        connect(ComboAlarmVar[k], &QComboBox::activated, this, [this, n] { ComboAlarmVarChange(n - 1); });
    }
    ButtonSetAlarmSettings = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonSetAlarmSettings->setObjectName(QStringLiteral("ButtonSetAlarmSettings"));
    MarkCommandControl(ButtonSetAlarmSettings);
    grid->addWidget(ButtonSetAlarmSettings, 12, 0, 1, 3, Qt::AlignLeft);
    connect(
        ButtonSetAlarmSettings, &QPushButton::clicked, this, &TFrameOmb850_AlarmSettings::ButtonSetAlarmSettingsClick);
    // A rule goes on in a second line where the view is too narrow for its columns.
    MarkWrappingRows(panel);
    AddWidthReference();
    // Comes last because it writes to every control created above.
    LoadSettings();
}

void TFrameOmb850_AlarmSettings::ComboAlarmVarChange(int channel)
{
    const auto k = static_cast<std::size_t>(channel);
    QStringList items;
    // Without a list for this category and model the combo keeps the entries and choice it had.
    if (!Ombrel850::FillAlarmVariableList(Form().ModelIndex, ComboAlarmVar[k]->currentIndex(), items))
        return;
    ComboAlarmVarDataType[k]->clear();
    ComboAlarmVarDataType[k]->addItems(items);
    // Undoes Qt's automatic choice of the first entry; otherwise a change of category would
    // silently pick a parameter.
    ComboAlarmVarDataType[k]->setCurrentIndex(-1);
}

// Within a channel the order matters: the category is selected first, then the parameter list is
// rebuilt from it, and only then can the stored parameter be looked up in that list.
void TFrameOmb850_AlarmSettings::LoadSettings()
{
    const TOmbrel850AlarmSettings& a = Form().AlarmSettings;
    ShowFlag(CheckEnabledAlarm, a.AlarmEnabled);
    for (std::size_t k = 0; k < 10; ++k) {
        CheckEnabledAlarmCh[k]->setChecked(a.EnabledAlarmCh[k]);
        // Taken from the field, not from the user's clicks; StoreSettings leaves it alone, so a
        // channel switched on counts as new until the next load.
        ShownOn[k] = a.EnabledAlarmCh[k];
        SelectIndex(ComboAlarmVar[k], a.AlarmVar[k]);
        ComboAlarmVarChange(static_cast<int>(k));
        // The parameter is kept as text, as its position changes with the category's list. A text
        // that is not in the list gives -1 from findText and so no selection.
        ComboAlarmVarDataType[k]->setCurrentIndex(
            a.AlarmVarDataType[k].isEmpty() ? -1 : ComboAlarmVarDataType[k]->findText(a.AlarmVarDataType[k]));
        // Conditions count from 1.
        ShowListIndex(ComboAlarmCondition[k], a.AlarmCondition[k], 1);
        // An output past the relays is the meter's, shown held.
        ShowListIndex(ComboAlarmOutputRO[k], a.AlarmOutputRO[k]);
        EditAlarmTarget[k]->setText(a.AlarmTarget[k]);
        EditAlarmDelay[k]->setText(a.AlarmDelay[k]);
    }
}

void TFrameOmb850_AlarmSettings::StoreSettings()
{
    TOmbrel850AlarmSettings& a = Form().AlarmSettings;
    StoreFlag(CheckEnabledAlarm, a.AlarmEnabled);
    for (std::size_t k = 0; k < 10; ++k) {
        a.EnabledAlarmCh[k] = CheckEnabledAlarmCh[k]->isChecked();
        a.AlarmVar[k] = ComboAlarmVar[k]->currentIndex();
        // With nothing selected this stores an empty text, which LoadSettings turns back into no
        // selection.
        a.AlarmVarDataType[k] = ComboAlarmVarDataType[k]->currentText();
        StoreListIndex(ComboAlarmCondition[k]->currentIndex(), a.AlarmCondition[k]);
        StoreListIndex(ComboAlarmOutputRO[k]->currentIndex(), a.AlarmOutputRO[k]);
        a.AlarmTarget[k] = EditAlarmTarget[k]->text();
        a.AlarmDelay[k] = EditAlarmDelay[k]->text();
    }
}

// A reply with another start or length leaves the page as it is. A reload replaces what was typed
// but not yet stored.
void TFrameOmb850_AlarmSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The switch block is read first, so the channel block brings both.
    if (start == 0x105B && words.size() == 50)
        LoadSettings();
}

void TFrameOmb850_AlarmSettings::UpdatePageEnabling(bool running)
{
    ButtonSetAlarmSettings->setEnabled(running);
}

void TFrameOmb850_AlarmSettings::ButtonSetAlarmSettingsClick()
{
    // The check reads the form's fields, not the controls, so these must hold the page's values by
    // then. Its exception leaves the lambda before WriteAlarmSettings is reached.
    ConfirmedWrite([this] {
        RefuseSwitchedOnWithoutCondition(Form().AlarmSettings, ShownOn);
        Form().WriteAlarmSettings();
    });
}
