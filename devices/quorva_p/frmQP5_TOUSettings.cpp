/*
 * Builds the page for time-of-use settings, from general counts and billing to seasons, holidays
 * and daily schedules. Shared helpers create the controls and hand them to the members. The values
 * live in the form, and load and store copy them through the same field lists. Blocks of two
 * address maps are registered for reload, and a reply with the general block can also raise a
 * fault message. Update Device has the form write its settings, while restoring defaults works
 * from a temporary set read from the controls.
 */
#include "frmQP5_TOUSettings.h"

#include "Prompts.h"
#include "cstQuorvaP.h"
#include "frmDeviceSettingsPage.h"
#include "frmQuorvaP5Form.h"
#include "frmTouPages.h"
#include "glbTouText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using namespace DeviceSettingsLayout;

// Appends to the page's existing layout, so panels appear in the order of the calls. The new panel
// has no layout yet; the caller must give it one.
QWidget* Panel(QWidget* page, const QString& name)
{
    auto* panel = new QWidget(page);
    panel->setObjectName(name);
    TFrameDevicePage::CapToDesignWidth(panel);
    page->layout()->addWidget(panel);
    return panel;
}

// Shared by seasons and holidays; the schedules have a time format of their own.
const QString HintEntry = QStringLiteral("Format: MM-DD ID");

// The general block is read with the meter's fault status word behind the fourteen it takes.
constexpr int GeneralReadCount = 15;

} // namespace

TFrameQP5_TOUSettings::TFrameQP5_TOUSettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPSettingsPage(owner)
{
    QWidget* upper = Panel(this, QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(upper);
    grid->setContentsMargins(4, 4, 4, 4);

    // Spans rows 0 and 1 of the first column, which leaves the second column to billing above and
    // the flags below.
    QGroupBox* general = AddGroup(grid, QStringLiteral("GroupGeneral"), QStringLiteral("General"), 0, 0, 2, 1);
    // This call sets the member pointers, so it must come before EditFaultStatusWord is used. The
    // same holds for TakeTouRestore and ButtonResetInitiallization.
    TouPage::TakeTouCounts(*this, TouPage::AddTouCounts(general));
    EditFaultStatusWord->setBackgroundRole(QPalette::Button);

    QGroupBox* billing = AddGroup(grid, QStringLiteral("GroupBilling"), QStringLiteral("Monthly Billing Mode"), 0, 1);
    TouPage::TakeTouBilling(*this, TouPage::AddTouBilling(billing));

    auto* flags = new QWidget(upper);
    TouPage::TakeTouRestore(*this, TouPage::AddTouRestore(flags, new QGridLayout(flags), 0));
    grid->addWidget(flags, 1, 1);
    // Restore to Defaults writes the meter's TOU block.
    MarkCommandControl(ButtonResetInitiallization);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
        &TFrameQP5_TOUSettings::ButtonResetInitiallizationClick);

    QGroupBox* dst = AddGroup(grid, QStringLiteral("GroupDST"), QStringLiteral("Daylight Saving Time"), 2, 0, 1, 2);
    const TouPage::TDstControls dstControls = TouPage::AddDstRows(dst, true);
    CheckDSTEnable = dstControls.Enable;
    CBDSTFormat = dstControls.Format;

    QGroupBox* seasons = AddGroup(grid, QStringLiteral("GroupTimeZone"), QStringLiteral("TOU Seasons"), 3, 0, 1, 2);
    TouPage::TakeEdits(
        EditTimeZone, TouPage::AddEntryGrid(seasons, QStringLiteral("EditTimeZone"), 12, HintEntry, { .Lines = 6 }));
    QGroupBox* holidays = AddGroup(grid, QStringLiteral("GroupHolidays"), QStringLiteral("Holidays"), 4, 0, 1, 2);
    TouPage::TakeEdits(EditOfficialHoliday,
        TouPage::AddEntryGrid(holidays, QStringLiteral("EditOfficialHoliday"), 30, HintEntry, { .Lines = 6 }));

    QWidget* lower = Panel(this, QStringLiteral("Panel2"));
    auto* schedules = new QGridLayout(lower);
    schedules->setContentsMargins(4, 4, 4, 4);
    // Indexes count from 0 and names from 1: s = 0 gives GroupSchedule1 and the name prefix
    // EditDayTime1_. The groups take rows 0 to 13, so the button goes into row 14.
    for (int s = 0; s < 14; ++s) {
        QGroupBox* schedule = AddGroup(schedules, QStringLiteral("GroupSchedule%1").arg(s + 1),
            QStringLiteral("TOU Schedule #%1").arg(s + 1), s, 0);
        TouPage::TakeEdits(EditDayTime[static_cast<std::size_t>(s)],
            TouPage::AddEntryGrid(schedule, QStringLiteral("EditDayTime%1_").arg(s + 1), 14,
                QStringLiteral("Format: HH:MM ID"), { .Lines = 7 }));
    }
    ButtonSetTOUSetting
        = AddSendingButton(QStringLiteral("ButtonSetTOUSetting"), QStringLiteral("Update Device"), lower);
    schedules->addWidget(ButtonSetTOUSetting, 14, 0, Qt::AlignRight);
    connect(ButtonSetTOUSetting, &QPushButton::clicked, this, &TFrameQP5_TOUSettings::ButtonSetTOUSettingClick);

    AddWidthReference();
    // Both maps' blocks: the page reloads whichever the meter answers.
    for (const std::uint16_t offset : { 0x0000, 0x0920 }) {
        // The second map lies 0x0920 higher: 0x0800 becomes 0x1120, the other address that
        // ShowRegisterReply accepts.
        const auto at = [offset](int start) { return static_cast<std::uint16_t>(start + offset); };
        // This block does not follow the common shift, which would give 0x1020, so both addresses
        // are written out.
        ReloadOn(offset ? 0x1100 : 0x0700, 24);
        ReloadOn(at(0x0800), GeneralReadCount);
        ReloadOn(at(0x0820), 36);
        // The schedules start at 0x0844, directly behind the 36 words read from 0x0820.
        for (int s = 0; s < 14; ++s)
            ReloadOn(at(TouBlocks::RunBlock(0x0844, TouBlocks::ScheduleWordCount, s)),
                TouBlocks::RunReadCount(s, TouBlocks::ScheduleWordCount));
        ReloadOn(at(0x0A90), 46);
        ReloadOn(at(0x0ABD), 45);
    }
    // Needs the controls built above. Called from a constructor, the virtual method resolves to
    // this class's version, even for a derived object.
    LoadSettings();
}

void TFrameQP5_TOUSettings::LoadSettings()
{
    const TQuorvaPTouSettings& t = Form().TouSettings;
    // Text fields and list indexes use the same lists as StoreSettings. The radio pair and check
    // boxes are set one by one, so a new flag needs a line here and one on the storing side.
    TouPage::LoadFields(TouPage::TouTextFields(*this, Form().TouSettings, Form().TouDstSettings),
        TouPage::DstIndexFields(*this, Form().TouDstSettings));
    SetRadioPair(t.BalanceType, *RadioButtonEndofMonth, *RadioButtonSettingDay);
    ShowFlag(CheckTOUEnable, t.TOUEnable);
    CheckResetInitialization->setChecked(t.ResetInitialization);
    CheckDSTEnable->setChecked(Form().TouDstSettings.DSTEnable);
}

// Takes its target as a parameter, so StoreSettings can fill the form's settings and the restore
// button a temporary set.
void TFrameQP5_TOUSettings::StoreGeneral(TQuorvaPTouSettings& t) const
{
    TouPage::StoreTouGeneral(*this, t);
    StoreListIndex(GetRadioPair(*RadioButtonEndofMonth, *RadioButtonSettingDay), t.BalanceType);
}

void TFrameQP5_TOUSettings::StoreSettings()
{
    TouPage::StoreFields(TouPage::TouTextFields(*this, Form().TouSettings, Form().TouDstSettings),
        TouPage::DstIndexFields(*this, Form().TouDstSettings));
    StoreGeneral(Form().TouSettings);
    Form().TouDstSettings.DSTEnable = CheckDSTEnable->isChecked();
}

void TFrameQP5_TOUSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The base class gets each reply first, before the filter below drops those that are not the
    // general block.
    TFrameQuorvaPSettingsPage::ShowRegisterReply(start, words);
    // Accepts the general block of either map, and only at full length, which guarantees that
    // words.at(14), the last of 15, exists.
    if ((start != 0x0800 && start != 0x1120) || words.size() != GeneralReadCount)
        return;
    if (const auto text = TouText::FaultStatusText(words.at(14)))
        Prompts::Message(
            PromptIcon::Confirm, QString::fromLatin1(cstQuorvaP::ConfirmCaption), *text, PromptButtons::Ok);
}

void TFrameQP5_TOUSettings::ButtonSetTOUSettingClick()
{
    ConfirmedWrite([this] { Form().WriteTouSettings(); });
}

void TFrameQP5_TOUSettings::ButtonResetInitiallizationClick()
{
    if (!Confirmed(QString::fromLatin1(cstQuorvaP::RestoreTouDefaultsQuestion)))
        return;
    // From the controls as they stand: the fields keep their values until the read-backs arrive.
    TQuorvaPTouSettings general;
    // Fills a local set, so reading the controls here leaves the form's TouSettings as it was;
    // members that StoreGeneral does not set keep their initial values.
    StoreGeneral(general);
    Form().WriteTouRestoreDefaults(general);
}
