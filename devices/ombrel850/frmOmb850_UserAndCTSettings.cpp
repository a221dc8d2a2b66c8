/*
 * Shows 18 users and 18 channel currents side by side and exchanges them with the logic form's
 * UserAndCtSettings. LoadSettings fills the controls from that structure and StoreSettings writes
 * them back, both using the same zero-based index for the user or channel numbered one higher.
 * Combo boxes and the wiring group exchange list positions, so the order of their items is part of
 * the data. Whole replies for the page's three register blocks cause a reload, while the two
 * buttons send a write or a restore through the form.
 */
#include "frmOmb850_UserAndCTSettings.h"

#include "frmDeviceSettingsPage.h"
#include "glbOmbrel850Writes.h"

#include "cstOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using namespace cstOmbrel850;

namespace {

// The position in this list is what is exchanged with UserCh, so items must not be reordered: 0 is
// "None", 1 to 18 are "101" to "118", and 19 to 24 are the pairs "301/201" to "306/206".
QStringList ChannelItems()
{
    QStringList items { QStringLiteral("None") };
    for (int n = 101; n <= 118; ++n)
        items += QString::number(n);
    // One arg call replaces both %1 markers, so n = 2 gives "302/202", at position 20.
    for (int n = 1; n <= 6; ++n)
        items += QStringLiteral("30%1/20%1").arg(n);
    return items;
}

// The two CT types of the family the meter reports; none for any other.
QStringList CtTypesOf(const QString& type)
{
    // The meter's own type picks the family, and the result holds both members of it, so a user
    // can switch within the family but not across to the other one. The comparison is exact,
    // including case.
    const QStringList voltage = { QLatin1String(CtType333), QLatin1String(CtTypeRct) };
    const QStringList current = { QLatin1String(CtType80), QLatin1String(CtType100) };
    if (voltage.contains(type))
        return voltage;
    if (current.contains(type))
        return current;
    return {};
}

} // namespace

TFrameOmb850_UserAndCTSettings::TFrameOmb850_UserAndCTSettings(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_UserAndCTSettings"));
    QFrame* panel = AddPanel(QStringLiteral("Panel168"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());

    auto* users = new QGroupBox(QStringLiteral("User and Channel Mapping"), panel);
    users->setObjectName(QStringLiteral("GroupUsers"));
    auto* userGrid = new QGridLayout(users);
    userGrid->setVerticalSpacing(2);
    const QStringList headings = { "User\nID", "User\nName", "Channel", "Enable\nDisplay" };
    for (int c = 0; c < headings.size(); ++c)
        userGrid->addWidget(new QLabel(headings[c], users), 0, c);
    // Names are what the meter's display can show: six letters or digits.
    static const QRegularExpression NameCharacters(QStringLiteral("[A-Za-z0-9]{0,6}"));
    const QStringList channels = ChannelItems();
    // Control names and labels count from 1, the arrays from 0. Row 0 holds the headings, so user
    // n sits in grid row n and array slot n - 1.
    for (int n = 1; n <= 18; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        userGrid->addWidget(new QLabel(QStringLiteral("#%1").arg(n), users), n, 0);
        EditUserName[k] = new QLineEdit(users);
        EditUserName[k]->setObjectName(QStringLiteral("EditUserName%1").arg(n));
        EditUserName[k]->setMaxLength(6);
        EditUserName[k]->setToolTip(QStringLiteral("At most 6 chars (ASCII)"));
        // The validator restricts typing only. Text put in by LoadSettings is shown even if it
        // holds other characters, cut to the maximum length. The edit is the validator's parent
        // and deletes it.
        EditUserName[k]->setValidator(new QRegularExpressionValidator(NameCharacters, EditUserName[k]));
        // Room for six of the widest characters at every text size.
        FitToWidestText(EditUserName[k], QStringLiteral("WWWWWW"));
        userGrid->addWidget(EditUserName[k], n, 1);
        ComboUserCh[k] = new QComboBox(users);
        ComboUserCh[k]->setObjectName(QStringLiteral("ComboUser%1Ch").arg(n));
        ComboUserCh[k]->addItems(channels);
        userGrid->addWidget(ComboUserCh[k], n, 2);
        CheckEnableUser[k] = new QCheckBox(users);
        CheckEnableUser[k]->setObjectName(QStringLiteral("CheckEnableUser%1").arg(n));
        userGrid->addWidget(CheckEnableUser[k], n, 3);
    }
    // Room the group gets beside the taller CT column stays below the rows, not in the heading row.
    userGrid->setAlignment(Qt::AlignTop);
    // The users take rows 0 to 2 of column 0. The wiring and CT type groups share row 0 beside
    // them, the CT group takes rows 1 and 2, and the buttons follow in row 3.
    grid->addWidget(users, 0, 0, 3, 1);

    // The order of the captions matters because Phase3Wiring is exchanged as a position: 0 is
    // "1LN", 1 is "3LN" and 2 is "2LN", which is not the numeric order.
    RadioGroup3PhaseWiring = new TDeviceRadioGroup(QStringLiteral("RadioGroup3PhaseWiring"),
        QStringLiteral("Wiring of Three-phase User"), { "1LN", "3LN", "2LN" }, panel, 3);
    grid->addWidget(RadioGroup3PhaseWiring, 0, 1);
    GroupCTType = new QGroupBox(QStringLiteral("CT Type"), panel);
    GroupCTType->setObjectName(QStringLiteral("GroupCTType"));
    ComboCTType = new QComboBox(GroupCTType);
    ComboCTType->setObjectName(QStringLiteral("ComboCTType"));
    (new QGridLayout(GroupCTType))->addWidget(ComboCTType, 0, 0);
    grid->addWidget(GroupCTType, 0, 2);

    auto* cts = new QGroupBox(QStringLiteral("CT Model (Only for EM Module)"), panel);
    cts->setObjectName(QStringLiteral("GroupCTs"));
    auto* ctGrid = new QGridLayout(cts);
    ctGrid->setVerticalSpacing(2);
    // There is no heading row here, so channel 100 + n sits in row n - 1: n = 18 gives
    // "EditCh118CCT" in row 17 and slot 17.
    for (int n = 1; n <= 18; ++n) {
        const auto k = static_cast<std::size_t>(n - 1);
        ctGrid->addWidget(new QLabel(QStringLiteral("Channel %1").arg(100 + n), cts), n - 1, 0);
        EditChCCT[k] = new QLineEdit(cts);
        EditChCCT[k]->setObjectName(QStringLiteral("EditCh%1CCT").arg(100 + n));
        EditChCCT[k]->setToolTip(QStringLiteral("Range: 5~2000"));
        FitToWidestText(EditChCCT[k], QStringLiteral("2000"));
        ctGrid->addWidget(EditChCCT[k], n - 1, 1);
        ctGrid->addWidget(new QLabel(QStringLiteral("A (Full-scale)"), cts), n - 1, 2);
    }
    grid->addWidget(cts, 1, 1, 2, 2);

    ButtonSetUserSettings = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonSetUserSettings->setObjectName(QStringLiteral("ButtonSetUserSettings"));
    MarkCommandControl(ButtonSetUserSettings);
    ButtonResetInitiallization = new QPushButton(QStringLiteral("Restore to Defaults"), panel);
    ButtonResetInitiallization->setObjectName(QStringLiteral("ButtonResetInitiallization"));
    MarkCommandControl(ButtonResetInitiallization);
    grid->addWidget(ButtonSetUserSettings, 3, 0, Qt::AlignLeft);
    grid->addWidget(ButtonResetInitiallization, 3, 1, Qt::AlignLeft);
    connect(ButtonSetUserSettings, &QPushButton::clicked, this,
        &TFrameOmb850_UserAndCTSettings::ButtonSetUserSettingsClick);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
        &TFrameOmb850_UserAndCTSettings::ButtonResetInitiallizationClick);
    AddWidthReference();

    const TFormOmbrel850Form& form = Form();
    // Model and firmware are looked at once, while the page is built. ComboCTType still exists
    // when its group is hidden, so LoadSettings and StoreSettings can use it without checking the
    // model.
    if (form.ModelIndex <= 1 || !FirmwareFrom(form.FirmwareVersion, "1.10")) {
        // The wiring group takes the room of the hidden CT Type group: its right edge lines up with
        // that of the CT group below.
        GroupCTType->hide();
        // The group is taken out and placed again because its span has to grow from one column to
        // two.
        grid->removeWidget(RadioGroup3PhaseWiring);
        grid->addWidget(RadioGroup3PhaseWiring, 0, 1, 1, 2);
    }
    // Loading comes last because it writes to all the value controls created above.
    LoadSettings();
}

void TFrameOmb850_UserAndCTSettings::LoadSettings()
{
    const TOmbrel850UserAndCtSettings& u = Form().UserAndCtSettings;
    // The choices depend on the type just read, so the list is rebuilt at each load. This must
    // come before the findText call below, which can only find items already in the list.
    ComboCTType->clear();
    ComboCTType->addItems(CtTypesOf(u.CTType));
    for (std::size_t k = 0; k < 18; ++k) {
        EditUserName[k]->setText(u.UserName[k]);
        ShowListIndex(ComboUserCh[k], u.UserCh[k]);
        CheckEnableUser[k]->setChecked(u.EnableUser[k]);
        EditChCCT[k]->setText(u.ChCCT[k]);
    }
    RadioGroup3PhaseWiring->SetItemIndex(u.Phase3Wiring);
    // An exact match is required. When the type belongs to neither family the list is empty,
    // findText gives -1 and the combo box shows no choice.
    ComboCTType->setCurrentIndex(ComboCTType->findText(u.CTType, Qt::MatchExactly));
}

void TFrameOmb850_UserAndCTSettings::StoreSettings()
{
    TOmbrel850UserAndCtSettings& u = Form().UserAndCtSettings;
    for (std::size_t k = 0; k < 18; ++k) {
        u.UserName[k] = EditUserName[k]->text();
        // A channel the list has no item for (the meter's "no entry") goes back as it came.
        StoreListIndex(ComboUserCh[k]->currentIndex(), u.UserCh[k]);
        u.EnableUser[k] = CheckEnableUser[k]->isChecked();
        u.ChCCT[k] = EditChCCT[k]->text();
    }
    // The wiring goes through the same helper as the channels, so having no button selected is
    // handled in the same way as a channel without an item.
    StoreListIndex(RadioGroup3PhaseWiring->ItemIndex(), u.Phase3Wiring);
    u.CTType = ComboCTType->currentText();
}

void TFrameOmb850_UserAndCTSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The first two blocks are adjacent: 0x083F plus 74 registers is 0x0889, where the 18-register
    // block begins. Each one reloads the whole page from the form, so the form must have taken in
    // the reply beforehand.
    if ((start == 0x083F && words.size() == 74) || (start == 0x0889 && words.size() == 18)
        || (start == 0x080D && words.size() == 1))
        LoadSettings();
}

void TFrameOmb850_UserAndCTSettings::UpdatePageEnabling(bool running)
{
    // Only the two commands depend on the running state; the edits stay usable, so values can be
    // prepared beforehand.
    ButtonSetUserSettings->setEnabled(running);
    ButtonResetInitiallization->setEnabled(running);
}

void TFrameOmb850_UserAndCTSettings::ButtonSetUserSettingsClick()
{
    ConfirmedWrite([this] { Form().WriteUserAndCtSettings(); });
}

void TFrameOmb850_UserAndCTSettings::ButtonResetInitiallizationClick()
{
    // Declining leaves without queueing anything. This handler asks for itself because it queues
    // requests rather than going through ConfirmedWrite.
    if (!Confirmed(QString::fromLatin1(RestoreUserAndCtQuestion)))
        return;
    // The controls are not changed here. They keep the old values until the next LoadSettings, for
    // example after a matching reply.
    Form().QueueRequests(Ombrel850UserAndCtRestoreRequests());
}
