#include "frmOmb850_TenYearHoliday.h"

#include "Prompts.h"
#include "frmDeviceSettingsPage.h"
#include "frmOmb850_TOUHolidayCodeDefination.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include <memory>

namespace Layout = DeviceSettingsLayout;

namespace {

const char* const Ordinals[10] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th" };

// The page's thirteen blocks with their exact counts (the even year blocks one register longer).
bool IsHolidayBlock(std::uint16_t start, qsizetype count)
{
    if ((start == 0x4100 && count == 3) || (start == 0xFB00 && count == 100) || (start == 0xFB64 && count == 50))
        return true;
    for (int k = 0; k < 10; ++k)
        if (start == 0x4103 + 92 * k)
            return count == (k % 2 == 0 ? 93 : 92);
    return false;
}

} // namespace

TFrameOmb850_TenYearHoliday::TFrameOmb850_TenYearHoliday(TFormOmbrel850& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_TenYearHoliday"));
    QFrame* panel = AddPanel(QStringLiteral("Panel1"));
    auto* grid = static_cast<QGridLayout*>(panel->layout());

    QGroupBox* range = Layout::AddGroup(
        grid, QStringLiteral("GroupBoxHolidayYears"), QStringLiteral("Holidays Years Settings"), 0, 0, 1, 2);
    CheckHoliSetEnable = new QCheckBox(QStringLiteral("Enable Holidays Years Settings"), range);
    CheckHoliSetEnable->setObjectName(QStringLiteral("CheckHoliSetEnable"));
    static_cast<QGridLayout*>(range->layout())->addWidget(CheckHoliSetEnable, 0, 0, 1, 2);
    EditHolidayStartYear = Layout::AddEdit(
        range, QStringLiteral("Start Year"), QStringLiteral("EditHolidayStartYear"), {}, "Range: 2000~2099");
    EditHolidayEndYear = Layout::AddEdit(
        range, QStringLiteral("Ending Year"), QStringLiteral("EditHolidayEndYear"), {}, "Range: 2000~2099");
    ButtonHolidaySetting = new QPushButton(QStringLiteral("Make Holiday Settings(10 Year)"), range);
    ButtonHolidaySetting->setObjectName(QStringLiteral("ButtonHolidaySetting"));
    static_cast<QGridLayout*>(range->layout())->addWidget(ButtonHolidaySetting, 3, 0, 1, 2);

    for (int k = 0; k < 10; ++k) {
        const auto slot = static_cast<std::size_t>(k);
        QGroupBox* year = Layout::AddGroup(grid, QStringLiteral("GroupBoxYear%1").arg(k + 1),
            QStringLiteral("%1 Year Holidays").arg(QLatin1String(Ordinals[k])), 1 + k / 2, k % 2);
        // The seventh year's "Settings Year" edit has no hint on the meter's page.
        EditYearSettings[slot]
            = Layout::AddEdit(year, QStringLiteral("Settings Year"), QStringLiteral("EditYearSettings%1").arg(k + 1),
                {}, k == 6 ? QString() : QStringLiteral("Range: 2000~2099"));
        EditHolidayNum[slot] = Layout::AddEdit(
            year, QStringLiteral("Holiday Number"), QStringLiteral("EditHolidayNum%1").arg(k + 1), {}, "Range: 0~30");
        auto* entries = static_cast<QGridLayout*>(year->layout());
        for (int n = 1; n <= 30; ++n) {
            const int row = 2 + (n - 1) % 10;
            const int column = 2 * ((n - 1) / 10);
            entries->addWidget(new QLabel(QStringLiteral("%1.").arg(n), year), row, column);
            auto* edit = new QLineEdit(year);
            edit->setObjectName(QStringLiteral("EditYear%1Hiliday%2").arg(k).arg(n));
            edit->setToolTip(QStringLiteral("Format: MM-DD ID"));
            edit->setMaximumWidth(90);
            entries->addWidget(edit, row, column + 1);
            EditHiliday[slot][static_cast<std::size_t>(n - 1)] = edit;
        }
    }
    ButtonUpdateDevice = new QPushButton(QStringLiteral("Update Device"), panel);
    ButtonUpdateDevice->setObjectName(QStringLiteral("ButtonUpdateDevice"));
    grid->addWidget(ButtonUpdateDevice, 6, 0, Qt::AlignLeft);
    connect(CheckHoliSetEnable, &QCheckBox::toggled, this, &TFrameOmb850_TenYearHoliday::CheckHoliSetEnableClick);
    connect(ButtonHolidaySetting, &QPushButton::clicked, this, &TFrameOmb850_TenYearHoliday::ButtonHolidaySettingClick);
    connect(ButtonUpdateDevice, &QPushButton::clicked, this, &TFrameOmb850_TenYearHoliday::ButtonUpdateDeviceClick);
    AddWidthReference();
    LoadSettings();
}

void TFrameOmb850_TenYearHoliday::LoadSettings()
{
    const TFormOmbrel850Form& f = Form();
    const TOmbrel850TouHolidaySettings& h = f.TouHolidaySettings;
    ButtonHolidaySetting->setEnabled(f.HoliSetButtonEnabled);
    CheckHoliSetEnable->setChecked(h.HoliSetEnable);
    EditHolidayStartYear->setText(h.HolidayStartYear);
    EditHolidayEndYear->setText(h.HolidayEndYear);
    for (std::size_t k = 0; k < 10; ++k) {
        for (std::size_t n = 0; n < 30; ++n)
            EditHiliday[k][n]->setText(h.Years[k].Hiliday[n]);
        EditYearSettings[k]->setText(h.Years[k].YearSettings);
        EditHolidayNum[k]->setText(h.Years[k].HolidayNum);
    }
    if (HolidayCodeDialog)
        HolidayCodeDialog->LoadRows();
}

void TFrameOmb850_TenYearHoliday::StoreSettings()
{
    TFormOmbrel850Form& f = Form();
    TOmbrel850TouHolidaySettings& h = f.TouHolidaySettings;
    f.HoliSetButtonEnabled = ButtonHolidaySetting->isEnabled();
    h.HoliSetEnable = CheckHoliSetEnable->isChecked();
    h.HolidayStartYear = EditHolidayStartYear->text();
    h.HolidayEndYear = EditHolidayEndYear->text();
    for (std::size_t k = 0; k < 10; ++k) {
        for (std::size_t n = 0; n < 30; ++n)
            h.Years[k].Hiliday[n] = EditHiliday[k][n]->text();
        h.Years[k].YearSettings = EditYearSettings[k]->text();
        h.Years[k].HolidayNum = EditHolidayNum[k]->text();
    }
    if (HolidayCodeDialog)
        HolidayCodeDialog->StoreRows();
}

void TFrameOmb850_TenYearHoliday::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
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
    auto dialog = std::make_unique<TFormOmb850_TOUHolidayCodeDefination>(*this, Form().HolidayCodes);
    // Generate follows this page's Update Device (the dialog's own Generate button shares its name).
    dialog->ButtonGenerate->setEnabled(ButtonUpdateDevice->isEnabled());
    HolidayCodeDialog = dialog.get();
    const auto forget = qScopeGuard([this] { HolidayCodeDialog = nullptr; });
    Prompts::ShowModal(*dialog);
}

void TFrameOmb850_TenYearHoliday::ButtonUpdateDeviceClick()
{
    ConfirmedWrite([this] { Form().WriteTouHolidaySettings(); });
}
