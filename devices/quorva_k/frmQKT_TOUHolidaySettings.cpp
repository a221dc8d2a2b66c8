/*
 * Builds the ten-year holiday page from the shared TouPage helpers and moves its values between
 * the controls and the form's TouHolidaySettings. The constructor creates the controls, connects
 * them, names the register blocks whose replies concern the page, and loads last. Loading and
 * storing both go through TextFields, so a text control missing from that list would be neither
 * shown nor kept. A write to the meter is handed to ConfirmedWrite, which runs the form's write.
 */
#include "frmQKT_TOUHolidaySettings.h"

#include "Prompts.h"
#include "frmQKT_TOUHolidayCodeDefination.h"
#include "frmQuorvaKForm.h"
#include "frmTouPages.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <tuple>

namespace {

const char* const Ordinals[10] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th" };

} // namespace

TFrameQKT_TOUHolidaySettings::TFrameQKT_TOUHolidaySettings(const TQuorvaKPageOwner& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("PanelContent"));
    TFrameDevicePage::CapToDesignWidth(content);
    layout()->addWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);

    QGroupBox* range = AddGroup(grid, QStringLiteral("GroupRange"), QString(), 0, 0);
    const TouPage::THolidayRangeControls years = TouPage::AddHolidayRange(range);
    CheckHoliSetEnable = years.HoliSetEnable;
    EditHolidayStartYear = years.StartYear;
    EditHolidayEndYear = years.EndYear;

    // Year group k stands in grid row 1 + k, below the range in row 0: the tenth year (k = 9)
    // takes row 10, which leaves row 11 for the buttons. The same k picks the slot in the control
    // arrays, so the order of the groups is the order of the years in the settings.
    for (int k = 0; k < 10; ++k) {
        QGroupBox* year = AddGroup(grid, QStringLiteral("GroupYear%1").arg(k + 1),
            QStringLiteral("%1 Year Holidays").arg(QString::fromLatin1(Ordinals[k])), 1 + k, 0);
        const auto slot = static_cast<std::size_t>(k);
        std::tie(EditYearSettings[slot], EditHolidayNum[slot]) = TouPage::AddYearHead(year, k, 0, 10);
        TouPage::TakeEdits(
            EditYearHiliday[slot], TouPage::AddYearHolidays(year, k, { .Lines = 5, .Dot = true, .FirstRow = 1 }));
    }
    std::tie(ButtonHolidaySetting, ButtonSetTOUHolidaySetting)
        = TouPage::AddHolidayButtons(content, grid, 11, Form().HolidayCodeButtonEnabled, [this, content] {
              return AddSendingButton(
                  QStringLiteral("ButtonSetTOUHolidaySetting"), QStringLiteral("Update Device"), content);
          });
    connect(CheckHoliSetEnable, &QCheckBox::toggled, this, &TFrameQKT_TOUHolidaySettings::CheckHoliSetEnableClick);
    connect(
        ButtonHolidaySetting, &QPushButton::clicked, this, &TFrameQKT_TOUHolidaySettings::ButtonHolidaySettingClick);
    connect(ButtonSetTOUHolidaySetting, &QPushButton::clicked, this,
        &TFrameQKT_TOUHolidaySettings::ButtonSetTOUHolidaySettingClick);

    AddWidthReference();
    ReloadOn(0x7AEA, 3);
    // Both the start and the read length of a year's run depend on k, so each of the ten years is
    // registered by itself.
    for (int k = 0; k < 10; ++k)
        ReloadOn(TouBlocks::RunBlock(0x7B00, TouBlocks::HolidayYearWordCount, k),
            TouBlocks::RunReadCount(k, TouBlocks::HolidayYearWordCount));
    // The two ranges join without a gap: 0xF700 plus 100 is 0xF764, so together they cover 150
    // registers.
    ReloadOn(0xF700, 100);
    ReloadOn(0xF764, 50);
    LoadSettings();
}

TouPage::TTextFields TFrameQKT_TOUHolidaySettings::TextFields()
{
    return TouPage::HolidayTextFields(Form().TouHolidaySettings, EditHolidayStartYear, EditHolidayEndYear,
        EditYearSettings, EditHolidayNum, EditYearHiliday);
}

void TFrameQKT_TOUHolidaySettings::LoadSettings()
{
    TouPage::LoadHolidayPage(
        CheckHoliSetEnable, Form().TouHolidaySettings.HoliSetEnable, TextFields(), HolidayCodeDialog);
}

void TFrameQKT_TOUHolidaySettings::StoreSettings()
{
    TouPage::StoreHolidayPage(
        CheckHoliSetEnable, Form().TouHolidaySettings.HoliSetEnable, TextFields(), HolidayCodeDialog);
}

void TFrameQKT_TOUHolidaySettings::CheckHoliSetEnableClick()
{
    ButtonHolidaySetting->setEnabled(CheckHoliSetEnable->isChecked());
    // Kept in the form because a page built later takes the button's starting state from it.
    Form().HolidayCodeButtonEnabled = CheckHoliSetEnable->isChecked();
}

void TFrameQKT_TOUHolidaySettings::ButtonHolidaySettingClick()
{
    // Load and store are given the same HolidayCodeDialog pointer, so it must be null whenever no
    // dialog is open.
    TouPage::ShowHolidayCodeDialog<TFormQKT_TOUHolidayCodeDefination>(
        *this, Form().HolidayCodes, HolidayCodeDialog, [](auto&) {});
}

void TFrameQKT_TOUHolidaySettings::ButtonSetTOUHolidaySettingClick()
{
    ConfirmedWrite([this] { Form().WriteTouHolidaySettings(); });
}
