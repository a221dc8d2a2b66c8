/*
 * Builds ten year groups of edits and moves their text to and from the logic form's
 * TouHolidaySettings. TextFields ties the edits to their strings, and LoadSettings and
 * StoreSettings both pass on that one table, so the two directions stay in step. A register reply
 * leads to a reload only when it is one whole holiday block. The holiday-code dialog shares the
 * page's load and store calls through HolidayCodeDialog.
 */
#include "frmOmb850_TenYearHoliday.h"

#include "Prompts.h"
#include "frmDeviceSettingsPage.h"
#include "frmOmb850_TOUHolidayCodeDefination.h"
#include "frmOmbrel850Form.h"
#include "frmTouPages.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Layout = DeviceSettingsLayout;

namespace {

const char* const Ordinals[10] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th" };

// The page's thirteen blocks with their exact counts (the even year blocks one register longer).
bool IsHolidayBlock(std::uint16_t start, qsizetype count)
{
    // Start and length must both match, so a reply that starts at a holiday address but is shorter
    // or longer does not reload the page.
    if ((start == 0x4100 && count == 3) || (start == 0xFB00 && count == 100) || (start == 0xFB64 && count == 50))
        return true;
    // Once the start fits one of the ten year blocks, the length alone decides, since no later
    // block can have the same start.
    for (int k = 0; k < 10; ++k)
        if (start == TouBlocks::RunBlock(0x4103, TouBlocks::HolidayYearWordCount, k))
            return count == TouBlocks::RunReadCount(k, TouBlocks::HolidayYearWordCount);
    return false;
}

} // namespace

TFrameOmb850_TenYearHoliday::TFrameOmb850_TenYearHoliday(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_TenYearHoliday"));
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());

    QGroupBox* range = Layout::AddGroup(
        grid, QStringLiteral("GroupBoxHolidayYears"), QStringLiteral("Holidays Years Settings"), 0, 0, 1, 2);
    const TouPage::THolidayRangeControls years = TouPage::AddHolidayRange(range);
    CheckHoliSetEnable = years.HoliSetEnable;
    EditHolidayStartYear = years.StartYear;
    EditHolidayEndYear = years.EndYear;
    ButtonHolidaySetting = new QPushButton(QStringLiteral("Make Holiday Settings(10 Year)"), range);
    ButtonHolidaySetting->setObjectName(QStringLiteral("ButtonHolidaySetting"));
    static_cast<QGridLayout*>(range->layout())->addWidget(ButtonHolidaySetting, 3, 0, 1, 2);

    for (int k = 0; k < 10; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        // The groups fill rows 1 to 5 in pairs: k = 3 gives row 1 + 3 / 2 = 2, column 1. The last
        // one, k = 9, lands in row 5, which leaves row 6 for Update Device.
        QGroupBox* year = Layout::AddGroup(grid, QStringLiteral("GroupBoxYear%1").arg(k + 1),
            QStringLiteral("%1 Year Holidays").arg(QLatin1String(Ordinals[k])), 1 + k / 2, k % 2);
        // The seventh year's "Settings Year" edit has no hint on the meter's page.
        EditYearSettings[slot]
            = Layout::AddEdit(year, QStringLiteral("Settings Year"), QStringLiteral("EditYearSettings%1").arg(k + 1),
                {}, k == 6 ? QString() : QStringLiteral("Range: 2000~2099"));
        EditHolidayNum[slot] = Layout::AddEdit(
            year, QStringLiteral("Holiday Number"), QStringLiteral("EditHolidayNum%1").arg(k + 1), {}, "Range: 0~30");
        TouPage::TakeEdits(EditHiliday[slot],
            TouPage::AddYearHolidays(
                year, k, { .Lines = 10, .DownColumns = true, .Dot = true, .FirstRow = 2, .MaxWidth = 90 }));
    }
    ButtonUpdateDevice = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonUpdateDevice->setObjectName(QStringLiteral("ButtonUpdateDevice"));
    MarkCommandControl(ButtonUpdateDevice);
    grid->addWidget(ButtonUpdateDevice, 6, 0, Qt::AlignLeft);
    // The toggled signal also fires when code changes the tick, not just on a user's click, so the
    // handler can run during a load too unless signals are blocked.
    connect(CheckHoliSetEnable, &QCheckBox::toggled, this, &TFrameOmb850_TenYearHoliday::CheckHoliSetEnableClick);
    connect(ButtonHolidaySetting, &QPushButton::clicked, this, &TFrameOmb850_TenYearHoliday::ButtonHolidaySettingClick);
    connect(ButtonUpdateDevice, &QPushButton::clicked, this, &TFrameOmb850_TenYearHoliday::ButtonUpdateDeviceClick);
    AddWidthReference();
    // This must stay last: loading touches the tick, the button and every edit made above.
    LoadSettings();
}

std::vector<std::pair<QLineEdit*, QString*>> TFrameOmb850_TenYearHoliday::TextFields()
{
    // The pairs point straight at strings inside the form's settings. They are built anew for each
    // load or store and are not kept.
    return TouPage::HolidayTextFields(Form().TouHolidaySettings, EditHolidayStartYear, EditHolidayEndYear,
        EditYearSettings, EditHolidayNum, EditHiliday);
}

void TFrameOmb850_TenYearHoliday::LoadSettings()
{
    const TFormOmbrel850Form& f = Form();
    // The button's enabled state is kept in the form apart from the tick, so a page built later
    // gets it back as it was stored.
    ButtonHolidaySetting->setEnabled(f.HoliSetButtonEnabled);
    TouPage::LoadHolidayPage(CheckHoliSetEnable, f.TouHolidaySettings.HoliSetEnable, TextFields(), HolidayCodeDialog);
}

void TFrameOmb850_TenYearHoliday::StoreSettings()
{
    TFormOmbrel850Form& f = Form();
    f.HoliSetButtonEnabled = ButtonHolidaySetting->isEnabled();
    TouPage::StoreHolidayPage(CheckHoliSetEnable, f.TouHolidaySettings.HoliSetEnable, TextFields(), HolidayCodeDialog);
}

void TFrameOmb850_TenYearHoliday::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // The words are not decoded here. The reload reads the form, so the form must already have
    // taken in this reply for the new values to show.
    if (IsHolidayBlock(start, words.size()))
        LoadSettings();
}

void TFrameOmb850_TenYearHoliday::UpdatePageEnabling(bool running)
{
    ButtonUpdateDevice->setEnabled(running);
}

void TFrameOmb850_TenYearHoliday::CheckHoliSetEnableClick()
{
    ButtonHolidaySetting->setEnabled(CheckHoliSetEnable->isChecked());
}

void TFrameOmb850_TenYearHoliday::ButtonHolidaySettingClick()
{
    // HolidayCodeDialog is a QPointer and turns null by itself when the dialog is destroyed, so
    // the page does not keep a dangling pointer for its later loads and stores.
    TouPage::ShowHolidayCodeDialog<TFormOmb850_TOUHolidayCodeDefination>(
        *this, Form().HolidayCodes, HolidayCodeDialog, [this](TFormOmb850_TOUHolidayCodeDefination& dialog) {
            // Generate follows this page's Update Device (the dialog's own Generate button shares its name).
            dialog.ButtonGenerate->setEnabled(ButtonUpdateDevice->isEnabled());
        });
}

void TFrameOmb850_TenYearHoliday::ButtonUpdateDeviceClick()
{
    // No edit text is passed along: the write is a call on the form, and ConfirmedWrite gets it as
    // a lambda to run.
    ConfirmedWrite([this] { Form().WriteTouHolidaySettings(); });
}
