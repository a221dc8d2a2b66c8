/*
 * Builds the TOU settings page and keeps its controls in step with the form's TouSettings and
 * TouDstSettings. Text fields travel through one list of control and field pairs used in both
 * directions, while radio buttons and check boxes are shown and stored one by one. Replies for the
 * registered blocks reload the page, and the general block's reply also reports a fault. The
 * firmware version decides whether the per-season weekend controls are visible. Updating the
 * device writes the form's settings, but restoring defaults sends a temporary copy and leaves the
 * form's settings as they are.
 */
#include "frmQKT_TOUSettings.h"

#include "Prompts.h"
#include "cstQuorvaK.h"
#include "frmQuorvaKForm.h"
#include "frmTouPages.h"
#include "glbQuorvaKTou.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

QLineEdit* Edit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    return edit;
}

QGridLayout* Grid(QGroupBox* group)
{
    // The cast is unchecked, so the group must already have a grid layout, as those made by
    // AddGroup are used here.
    return static_cast<QGridLayout*>(group->layout());
}

const QString HintEntry = QStringLiteral("Format: MM-DD ID");

} // namespace

TFrameQKT_TOUSettings::TFrameQKT_TOUSettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("PanelContent"));
    TFrameDevicePage::CapToDesignWidth(content);
    layout()->addWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);

    QGroupBox* general = AddGroup(grid, QStringLiteral("GroupGeneral"), QStringLiteral("General"), 0, 0);
    TouPage::TakeTouCounts(*this, TouPage::AddTouCounts(general));

    QGroupBox* billing = AddGroup(grid, QStringLiteral("GroupBilling"), QStringLiteral("Monthly Billing Mode"), 0, 1);
    TouPage::TakeTouBilling(*this, TouPage::AddTouBilling(billing));
    TouPage::TakeTouRestore(*this, TouPage::AddTouRestore(billing, Grid(billing), Grid(billing)->rowCount()));
    MarkCommandControl(ButtonResetInitiallization);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
        &TFrameQKT_TOUSettings::ButtonResetInitiallizationClick);

    // DST: both formats side by side.
    QGroupBox* dst = AddGroup(grid, QStringLiteral("GroupDST"), QStringLiteral("Daylight Saving Time"), 1, 0, 1, 2);
    const TouPage::TDstControls dstControls = TouPage::AddDstRows(dst, false);
    CheckDSTEnable = dstControls.Enable;
    CBDSTFormat = dstControls.Format;

    QGroupBox* seasons = AddGroup(grid, QStringLiteral("GroupTimeZone"), QStringLiteral("TOU Seasons"), 2, 0);
    GroupZoneWeekends = AddGroup(grid, QStringLiteral("GroupZoneWeekends"), QString(), 2, 1);
    // Season n fills one line in two groups: its start in the seasons group, and its weekend
    // setting and schedule in row n of the group beside it. The labels and object names count from
    // 1, the arrays from 0, so n = 0 gives "EditZone1WeekSetting" in slot 0.
    for (int n = 0; n < 12; ++n) {
        const QString k = QString::number(n + 1);
        EditTimeZone[static_cast<std::size_t>(n)]
            = AddEdit(seasons, k + QLatin1Char('.'), QStringLiteral("EditTimeZone") + k, {}, HintEntry);
        auto* setting = Edit(GroupZoneWeekends, QStringLiteral("EditZone%1WeekSetting").arg(k),
            QStringLiteral("Setting - Range: 0~127"));
        auto* schedule = Edit(GroupZoneWeekends, QStringLiteral("EditZone%1WeekSchedule").arg(k),
            QStringLiteral("Schedule - Format: Su,Mo,Tu,We,Th,Fr,Sa"));
        // A schedule of every day is the widest it holds: the group gives up its place beside the
        // seasons rather than cut it.
        HoldToWidestText(schedule, QStringLiteral("Su,Mo,Tu,We,Th,Fr,Sa"));
        Grid(GroupZoneWeekends)->addWidget(new QLabel(k + QLatin1Char('.'), GroupZoneWeekends), n, 0);
        Grid(GroupZoneWeekends)->addWidget(setting, n, 1);
        Grid(GroupZoneWeekends)->addWidget(schedule, n, 2);
        EditZoneWeekSetting[static_cast<std::size_t>(n)] = setting;
        EditZoneWeekSchedule[static_cast<std::size_t>(n)] = schedule;
    }
    CheckWeekendsAlternative = new QCheckBox(QStringLiteral("Weekends (Alternative)"), content);
    CheckWeekendsAlternative->setObjectName(QStringLiteral("CheckWeekendsAlternative"));
    grid->addWidget(CheckWeekendsAlternative, 3, 1);

    QGroupBox* holidays = AddGroup(grid, QStringLiteral("GroupHolidays"), QStringLiteral("Holidays"), 4, 0, 1, 2);
    TouPage::TakeEdits(EditOfficialHoliday,
        TouPage::AddEntryGrid(holidays, QStringLiteral("EditOfficialHoliday"), 30, HintEntry,
            { .Lines = 10, .DownColumns = true, .Dot = true }));

    // The schedules stand in pairs from grid row 5, below the holidays in row 4. For s = 13 the
    // row is 5 + 13 / 2 = 11 and the column is 1, so the last pair ends just above the update
    // button in row 12. More schedules would need that button moved down.
    for (int s = 0; s < 14; ++s) {
        QGroupBox* schedule = AddGroup(grid, QStringLiteral("GroupSchedule%1").arg(s + 1),
            QStringLiteral("TOU Schedule #%1").arg(s + 1), 5 + s / 2, s % 2);
        TouPage::TakeEdits(EditDayTime[static_cast<std::size_t>(s)],
            TouPage::AddEntryGrid(schedule, QStringLiteral("EditDayTime%1_").arg(s + 1), 14,
                QStringLiteral("Format: HH:MM TT"), { .Lines = 7, .DownColumns = true, .Dot = true }));
    }
    ButtonSetTOUSetting
        = AddSendingButton(QStringLiteral("ButtonSetTOUSetting"), QStringLiteral("Update Device"), content);
    grid->addWidget(ButtonSetTOUSetting, 12, 1, Qt::AlignRight);
    connect(ButtonSetTOUSetting, &QPushButton::clicked, this, &TFrameQKT_TOUSettings::ButtonSetTOUSettingClick);

    AddWidthReference();
    ReloadOn(0x7700, 24);
    ReloadOn(0x7800, 15);
    // These 36 registers end at 0x7843, directly before the first schedule's run at 0x7844.
    ReloadOn(0x7820, 36);
    for (int s = 0; s < 14; ++s)
        ReloadOn(TouBlocks::RunBlock(0x7844, TouBlocks::ScheduleWordCount, s),
            TouBlocks::RunReadCount(s, TouBlocks::ScheduleWordCount));
    ReloadOn(0x7A90, 46);
    ReloadOn(0x7ABD, 45);
    ReloadOn(0x7F00, 97);
    // The constructor uses the firmware version known so far; IdentificationReceived applies the
    // layout again when the meter has identified itself.
    ApplyFirmwareLayout();
    LoadSettings();
}

void TFrameQKT_TOUSettings::ApplyFirmwareLayout()
{
    // Only the visibility changes. The hidden controls still take part in TextFields and in load
    // and store, so their values survive on older firmware instead of being lost by a store.
    const bool alternative = FirmwareFrom(Form().FirmwareVersion, "3.50");
    CheckWeekendsAlternative->setVisible(alternative);
    GroupZoneWeekends->setVisible(alternative);
}

void TFrameQKT_TOUSettings::IdentificationReceived()
{
    ApplyFirmwareLayout();
}

TouPage::TTextFields TFrameQKT_TOUSettings::TextFields()
{
    // The pairs point straight at strings inside the form, so the list is built afresh for each
    // load or store rather than kept. A text control added to this page must be added here too, or
    // it will be neither loaded nor stored.
    TQuorvaKTouSettings& t = Form().TouSettings;
    TouPage::TTextFields f = TouPage::TouTextFields(*this, t, Form().TouDstSettings);
    TouPage::AddPairs(f, EditZoneWeekSetting, t.ZoneWeekSetting);
    TouPage::AddPairs(f, EditZoneWeekSchedule, t.ZoneWeekSchedule);
    return f;
}

void TFrameQKT_TOUSettings::LoadSettings()
{
    const TQuorvaKTouSettings& t = Form().TouSettings;
    TouPage::LoadFields(TextFields(), TouPage::DstIndexFields(*this, Form().TouDstSettings));
    ShowRadioPair(t.BalanceType, RadioButtonEndofMonth, RadioButtonSettingDay);
    ShowFlag(CheckTOUEnable, t.TOUEnable);
    CheckResetInitialization->setChecked(t.ResetInitialization);
    ShowFlag(CheckWeekendsAlternative, t.WeekendsAlternative);
    CheckDSTEnable->setChecked(Form().TouDstSettings.DSTEnable);
}

void TFrameQKT_TOUSettings::StoreGeneral(TQuorvaKTouSettings& t) const
{
    TouPage::StoreTouGeneral(*this, t);
    // End of month comes first and setting day second, the same order as in LoadSettings. Changing
    // one without the other would swap the two billing modes between a store and the next load.
    StoreListIndex(RadioIndex({ RadioButtonEndofMonth, RadioButtonSettingDay }), t.BalanceType);
}

void TFrameQKT_TOUSettings::StoreSettings()
{
    TouPage::StoreFields(TextFields(), TouPage::DstIndexFields(*this, Form().TouDstSettings));
    TQuorvaKTouSettings& t = Form().TouSettings;
    // Works on the form's own settings here, but the target is a parameter so that the restore
    // command can fill a separate structure from the same controls.
    StoreGeneral(t);
    StoreFlag(CheckWeekendsAlternative, t.WeekendsAlternative);
    Form().TouDstSettings.DSTEnable = CheckDSTEnable->isChecked();
}

void TFrameQKT_TOUSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The base class handles the reply first, so its own work on the reply is not held up by the
    // fault message.
    TFrameQuorvaKSettingsPage::ShowRegisterReply(start, words);
    // Only a complete general block carries the status word: with 15 registers from 0x7800, index
    // 14 is the last one, 0x780E. The length test also keeps the access in range for a shorter
    // reply. No message appears when the word yields no fault text.
    if (start != 0x7800 || words.size() != 15)
        return;
    if (const auto text = QuorvaKTouFaultText(words.at(14)))
        Prompts::Message(
            PromptIcon::Confirm, QString::fromLatin1(cstQuorvaK::ConfirmCaption), *text, PromptButtons::Ok);
}

void TFrameQKT_TOUSettings::ButtonSetTOUSettingClick()
{
    ConfirmedWrite([this] { Form().WriteTouSettings(); });
}

void TFrameQKT_TOUSettings::ButtonResetInitiallizationClick()
{
    if (!Confirmed(QString::fromLatin1(cstQuorvaK::RestoreTouDefaultsQuestion)))
        return;
    // From the controls as they stand: nothing is stored.
    TQuorvaKTouSettings t;
    // Only the general part is filled in; seasons, holidays, schedules and weekend rules keep the
    // defaults of the new structure. The form's settings stay as they were, even if the page holds
    // unsaved edits.
    StoreGeneral(t);
    Form().WriteTouRestoreDefaults(t);
}
