/*
 * Lays out a range of years and ten groups of yearly holidays, and copies between these controls
 * and the holiday settings held by the form. One list pairs each text control with its string, and
 * loading and storing both use it. Register replies of the listed blocks reload the page. The
 * holiday-code dialog takes part in load and store through CodeDialog.
 */
#include "frmQP5_TOUHolidaySettings.h"

#include "Prompts.h"
#include "frmQP5_TOUHolidayCodeDefination.h"
#include "frmQuorvaP5Form.h"
#include "frmTouPages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

using namespace DeviceSettingsLayout;

const char* const Ordinals[10] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th" };

} // namespace

TFrameQP5_TOUHolidaySettings::TFrameQP5_TOUHolidaySettings(const TQuorvaPPageOwner& owner)
    : TFrameQuorvaPSettingsPage(owner)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("Panel1"));
    TFrameDevicePage::CapToDesignWidth(content);
    layout()->addWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);

    QGroupBox* range = AddGroup(grid, QStringLiteral("GroupRange"), QString(), 0, 0);
    const TouPage::THolidayRangeControls years = TouPage::AddHolidayRange(range);
    CheckHoliSetEnable = years.HoliSetEnable;
    EditHolidayStartYear = years.StartYear;
    EditHolidayEndYear = years.EndYear;

    for (int k = 0; k < 10; ++k) {
        // Year k sits in grid row 1 + k, between the range in row 0 and the buttons in row 11. For
        // k = 0 the group is GroupYear1, titled "1st Year Holidays".
        QGroupBox* year = AddGroup(grid, QStringLiteral("GroupYear%1").arg(k + 1),
            QStringLiteral("%1 Year Holidays").arg(QString::fromLatin1(Ordinals[k])), 1 + k, 0);
        const auto slot = static_cast<std::size_t>(k);
        TouPage::TakeEdits(EditYearHiliday[slot], TouPage::AddYearHolidays(year, k, { .Lines = 6 }));
        std::tie(EditYearSettings[slot], EditHolidayNum[slot]) = TouPage::AddYearHead(year, k, 5, 12);
    }
    // The button's state comes from the form, because the box emits toggled only on a change: if
    // LoadSettings sets the state it already has, CheckHoliSetEnableClick does not run.
    std::tie(ButtonHolidaySetting, ButtonSetTOUHolidaySetting)
        = TouPage::AddHolidayButtons(content, grid, 11, Form().HolidayButtonEnabled, [this, content] {
              return AddSendingButton(
                  QStringLiteral("ButtonSetTOUHolidaySetting"), QStringLiteral("Update Device"), content);
          });
    // Runs whenever the box changes, also when LoadSettings changes it.
    connect(CheckHoliSetEnable, &QCheckBox::toggled, this, &TFrameQP5_TOUHolidaySettings::CheckHoliSetEnableClick);
    connect(
        ButtonHolidaySetting, &QPushButton::clicked, this, &TFrameQP5_TOUHolidaySettings::ButtonHolidaySettingClick);
    connect(ButtonSetTOUHolidaySetting, &QPushButton::clicked, this,
        &TFrameQP5_TOUHolidaySettings::ButtonSetTOUHolidaySettingClick);

    AddWidthReference();
    ReloadOn(0x0AEA, 3);
    ReloadOn(0x112F, 3);
    // Each year is registered under two bases, 0x0B00 and 0x1500, so a reply from either one
    // refreshes the page.
    for (int k = 0; k < 10; ++k) {
        const int count = TouBlocks::RunReadCount(k, TouBlocks::HolidayYearWordCount);
        ReloadOn(TouBlocks::RunBlock(0x0B00, TouBlocks::HolidayYearWordCount, k), count);
        ReloadOn(TouBlocks::RunBlock(0x1500, TouBlocks::HolidayYearWordCount, k), count);
    }
    // 0xF600 + 100 is 0xF664, so these two reads form one unbroken run of 150 words.
    ReloadOn(0xF600, 100);
    ReloadOn(0xF664, 50);
    // Has to come last: it fills the controls created above, and a change of the box reaches
    // ButtonHolidaySetting through the connected slot.
    LoadSettings();
}

TouPage::TTextFields TFrameQP5_TOUHolidaySettings::TextFields()
{
    // The pairs point at the form's own strings, so storing through them changes the form's
    // settings directly.
    return TouPage::HolidayTextFields(Form().TouHolidaySettings, EditHolidayStartYear, EditHolidayEndYear,
        EditYearSettings, EditHolidayNum, EditYearHiliday);
}

void TFrameQP5_TOUHolidaySettings::LoadSettings()
{
    TouPage::LoadHolidayPage(CheckHoliSetEnable, Form().TouHolidaySettings.HoliSetEnable, TextFields(), CodeDialog);
}

void TFrameQP5_TOUHolidaySettings::StoreSettings()
{
    TouPage::StoreHolidayPage(CheckHoliSetEnable, Form().TouHolidaySettings.HoliSetEnable, TextFields(), CodeDialog);
}

void TFrameQP5_TOUHolidaySettings::CheckHoliSetEnableClick()
{
    ButtonHolidaySetting->setEnabled(CheckHoliSetEnable->isChecked());
    // isEnabled also takes the parent widgets into account, so with a disabled page the form keeps
    // false even if the box is checked.
    Form().HolidayButtonEnabled = ButtonHolidaySetting->isEnabled();
}

void TFrameQP5_TOUHolidaySettings::ButtonHolidaySettingClick()
{
    TouPage::ShowHolidayCodeDialog<TFormQP5_TOUHolidayCodeDefination>(
        *this, Form().HolidayCodes, CodeDialog, [](auto&) {});
}

void TFrameQP5_TOUHolidaySettings::ButtonSetTOUHolidaySettingClick()
{
    ConfirmedWrite([this] { Form().WriteTouHolidaySettings(); });
}
