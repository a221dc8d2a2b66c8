/*
 * Holds what the two General settings pages share, and converts between a relay's mode number and
 * its radio buttons. Values pass between the controls and the form's fields through the Bindings
 * table, while relays take their own way through LoadRelays and StoreRelays of the derived page.
 * Update Device hands a store step and a write step to StagedPageUpdate. The derived page must
 * call AddSecurityAndCommunication and AddButtons before ConnectionKnown, which uses their
 * controls without a null check.
 */
#include "frmFerix600SettingsPage.h"

#include "Prompts.h"
#include "WrapRow.h"
#include "cstFerix600.h"
#include "frmDevice.h"
#include "frmDeviceSettingsPage.h"
#include "frmFR6_Changepassword.h"
#include "frmFerix600Form.h"
#include "glbMain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>

using namespace cstFerix600;

namespace {

// A relay mode radio set: all unchecked for a mode none of them stands for.
void CheckOnly(QRadioButton* const* radios, int count, int index)
{
    // An exclusive group does not let its checked button be unchecked, so index -1 could not clear
    // the set without lifting the rule for the loop. The radios must already belong to a group.
    QButtonGroup* group = radios[0]->group();
    group->setExclusive(false);
    for (int k = 0; k < count; ++k)
        radios[k]->setChecked(k == index);
    group->setExclusive(true);
}

// The box a relay's mode radios sit in (in a row of their own).
QGroupBox* RelayBox(QRadioButton* radio)
{
    // Climbs two parents, from radio to row to box, as AddRadioRow builds them. Any other nesting
    // gives null, and the callers then fall back to CheckOnly.
    QWidget* row = radio->parentWidget();
    return row ? qobject_cast<QGroupBox*>(row->parentWidget()) : nullptr;
}

int CheckedIndex(QRadioButton* const* radios, int count)
{
    for (int k = 0; k < count; ++k)
        if (radios[k]->isChecked())
            return k;
    return -1;
}

} // namespace

int RelayModeFromRadios620(QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm)
{
    // The array order is the mode number: latch 0, momentary 1, alarm 2. RelayModeToRadios620 must
    // keep the same order.
    QRadioButton* radios[3] = { latch, momentary, alarm };
    return CheckedIndex(radios, 3);
}

void RelayModeToRadios620(int mode, QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm)
{
    // A mode past the radios is the meter's own: none is checked and the box's title shows it.
    if (auto* box = RelayBox(latch)) {
        ShowRadioIndex(*box, { latch, momentary, alarm }, mode);
        return;
    }
    QRadioButton* radios[3] = { latch, momentary, alarm };
    // With no box there is no title to show a foreign mode, so everything above 1 checks alarm:
    // mode 5 gives index 2, while a negative mode clears all three.
    CheckOnly(radios, 3, mode < 0 ? -1 : (mode > 1 ? 2 : mode));
}

int RelayModeFromRadios640(QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm, QRadioButton* pulse)
{
    // Same numbering as the 620 group, with pulse added as mode 3.
    QRadioButton* radios[4] = { latch, momentary, alarm, pulse };
    return CheckedIndex(radios, 4);
}

void RelayModeToRadios640(
    int mode, QRadioButton* latch, QRadioButton* momentary, QRadioButton* alarm, QRadioButton* pulse)
{
    if (auto* box = RelayBox(latch)) {
        ShowRadioIndex(*box, { latch, momentary, alarm, pulse }, mode);
        return;
    }
    QRadioButton* radios[4] = { latch, momentary, alarm, pulse };
    // Without a box, modes above 2 check pulse: mode 7 gives index 3.
    CheckOnly(radios, 4, mode < 0 ? -1 : (mode > 2 ? 3 : mode));
}

using namespace DeviceSettingsLayout;

using Ferix600::GridOf;

TFrameFR6GeneralBase::TFrameFR6GeneralBase(const TFerix600PageOwner& owner)
    : TFrameFR6Page(owner)
{
}

void TFrameFR6GeneralBase::AddSecurityAndCommunication(QGridLayout* grid, const QStringList& baudRates)
{
    QGroupBox* security = AddGroup(grid, QStringLiteral("GroupSecurity"), QStringLiteral("Security"), 0, 0);
    EditPassword = AddEdit(security, QStringLiteral("Password"), QStringLiteral("EditPassword"), QString(),
        QStringLiteral("Range: 0~9999"));
    EditPassword->setEchoMode(QLineEdit::Password);
    // AddEdit returns only the edit, so its caption is found by the name derived from the edit's.
    // ConnectionKnown needs it to hide caption and edit together.
    LabelPassword = findChild<QLabel*>(CaptionName(EditPassword->objectName()));

    QGroupBox* comm = AddGroup(grid, QStringLiteral("GroupCommunication"), QStringLiteral("Communication"), 1, 0);
    EditDevAddr = AddEdit(
        comm, QStringLiteral("Address"), QStringLiteral("EditDevAddr"), QString(), QStringLiteral("Range: 1~247"));
    // The limits match the range given in the edit's hint.
    UpDownAddr = AddUpDown(QStringLiteral("UpDownAddr"), EditDevAddr, 1, 247);
    ComboDevBaud
        = AddCombo(comm, QStringLiteral("Baud Rate"), QStringLiteral("ComboDevBaud"), baudRates, QStringLiteral("bps"));
}

void TFrameFR6GeneralBase::AddButtons(QGridLayout* grid, int row)
{
    auto* bar = new QFrame(grid->parentWidget());
    bar->setObjectName(QStringLiteral("PanelButtons"));
    // AddButton places its button through GridOf, so the bar needs its grid before the first
    // button is added. The bar spans two columns, and the given row should be free in both.
    bar->setLayout(new QGridLayout);
    bar->layout()->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(bar, row, 0, 1, 2, Qt::AlignLeft);
    ButtonUpdate = AddButton(bar, 0, 0, QStringLiteral("Update Device"), QStringLiteral("ButtonUpdate"));
    ButtonChangePassword
        = AddButton(bar, 0, 1, QStringLiteral("Change Password"), QStringLiteral("ButtonChangePassword"));
    connect(ButtonUpdate, &QPushButton::clicked, this, &TFrameFR6GeneralBase::ButtonUpdateClick);
    connect(ButtonChangePassword, &QPushButton::clicked, this, &TFrameFR6GeneralBase::ButtonChangePasswordClick);
}

void TFrameFR6GeneralBase::AddRadioRow(
    QGroupBox* group, QRadioButton** radios, const QStringList& captions, const QString& prefix)
{
    QGridLayout* grid = GridOf(group);
    // This nesting of radio, row and group is what RelayBox relies on.
    auto* row = new QWidget(group);
    row->setObjectName(prefix + QStringLiteral("Modes"));
    // The modes wrap onto a further line where the group is narrower than the row.
    auto* across = new TWrapRow(row);
    across->setContentsMargins(0, 0, 0, 0);
    // Each row gets its own button group, which keeps one relay's choice independent of the
    // other's and gives CheckOnly the group it needs.
    auto* buttons = new QButtonGroup(row);
    for (int k = 0; k < captions.size(); ++k) {
        // The caller's array must have room for one pointer per caption. Spaces are dropped for
        // the object name, so prefix "RO1" with caption "Pulse Output" gives "RO1PulseOutput".
        radios[k] = new QRadioButton(captions[k], row);
        radios[k]->setObjectName(prefix + QString(captions[k]).remove(' '));
        buttons->addButton(radios[k]);
        across->addWidget(radios[k]);
    }
    grid->addWidget(row, grid->rowCount(), 0, 1, 4);
}

void TFrameFR6GeneralBase::ConnectionKnown(bool network)
{
    // The password is asked for on a network, so it is not a setting there.
    ButtonChangePassword->setVisible(network);
    LabelPassword->setVisible(!network);
    EditPassword->setVisible(!network);
    // Hiding the row alone would leave an empty titled box, so the group goes with it.
    if (QWidget* security = findChild<QWidget*>(QStringLiteral("GroupSecurity")))
        security->setVisible(!network);
}

void TFrameFR6GeneralBase::LoadSettings()
{
    Bindings().Load(*this, Form());
    LoadRelays();
}

void TFrameFR6GeneralBase::StoreSettings()
{
    Bindings().Store(*this, Form());
    StoreRelays();
}

void TFrameFR6GeneralBase::ButtonUpdateClick()
{
    // A declined question returns before StoreSettings, leaving fields and queue as they were.
    if (!Confirmed(QString::fromLatin1(SendParametersText)))
        return;
    TFormFerix600Form& form = Form();
    // Write may throw for a value outside its field's domain. RunBuilder shows that error, and its
    // result is not used here.
    StagedPageUpdate(
        static_cast<TFerix600Fields&>(form), form.CommandQueue, [this] { StoreSettings(); },
        [this] { TFormFerix600Form::RunBuilder([this] { Write(); }); });
}

void TFrameFR6GeneralBase::ButtonChangePasswordClick()
{
    TFormFR6_Changepassword dialog(Form(), this);
    Prompts::ShowModal(dialog);
}
