#include "frmQP5_TOUHolidaySettings.h"

#include "Prompts.h"
#include "frmQP5_TOUHolidayCodeDefination.h"
#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

namespace {

using namespace DeviceSettingsLayout;

const char* const Ordinals[10] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th" };

} // namespace

TFrameQP5_TOUHolidaySettings::TFrameQP5_TOUHolidaySettings(TFormQuorvaP5& owner)
    : TFrameQuorvaPSettingsPage(owner)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("Panel1"));
    content->setMaximumWidth(PageWidth);
    layout()->addWidget(content);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(4, 4, 4, 4);

    QGroupBox* range = AddGroup(grid, QStringLiteral("GroupRange"), QString(), 0, 0);
    CheckHoliSetEnable = new QCheckBox(QStringLiteral("Enable Holidays Years Settings"), range);
    CheckHoliSetEnable->setObjectName(QStringLiteral("CheckHoliSetEnable"));
    static_cast<QGridLayout*>(range->layout())->addWidget(CheckHoliSetEnable, 0, 0, 1, 2);
    EditHolidayStartYear = AddEdit(range, QStringLiteral("Start Year"), QStringLiteral("EditHolidayStartYear"), {},
        QStringLiteral("Range: 2000~2099"));
    EditHolidayEndYear = AddEdit(range, QStringLiteral("Ending Year"), QStringLiteral("EditHolidayEndYear"), {},
        QStringLiteral("Range: 2000~2099"));

    for (int k = 0; k < 10; ++k) {
        QGroupBox* year = AddGroup(grid, QStringLiteral("GroupYear%1").arg(k + 1),
            QStringLiteral("%1 Year Holidays").arg(QString::fromLatin1(Ordinals[k])), 1 + k, 0);
        auto* g = static_cast<QGridLayout*>(year->layout());
        const auto slot = static_cast<std::size_t>(k);
        for (int i = 0; i < 30; ++i) {
            auto* edit = new QLineEdit(year);
            edit->setObjectName(QStringLiteral("EditYear%1Hiliday%2").arg(k).arg(i + 1));
            edit->setToolTip(QStringLiteral("Format: MM-DD ID"));
            g->addWidget(new QLabel(QString::number(i + 1), year), i / 6, 2 * (i % 6));
            g->addWidget(edit, i / 6, 2 * (i % 6) + 1);
            EditYearHiliday[slot][static_cast<std::size_t>(i)] = edit;
        }
        auto* foot = new QHBoxLayout;
        g->addLayout(foot, 5, 0, 1, 12);
        for (const auto& [caption, name, hint, target] :
            { std::tuple { "Settings Year", "EditYearSettings", "Range: 2000~2099", &EditYearSettings[slot] },
                std::tuple { "Holiday Number", "EditHolidayNum", "Range: 0~30", &EditHolidayNum[slot] } }) {
            auto* edit = new QLineEdit(year);
            edit->setObjectName(QLatin1String(name) + QString::number(k + 1));
            edit->setToolTip(QString::fromLatin1(hint));
            foot->addWidget(new QLabel(QString::fromLatin1(caption), year));
            foot->addWidget(edit);
            foot->addSpacing(24);
            *target = edit;
        }
        foot->addStretch();
    }
    ButtonHolidaySetting = new QPushButton(QStringLiteral("Make Holiday Settings(10 Year)"), content);
    ButtonHolidaySetting->setObjectName(QStringLiteral("ButtonHolidaySetting"));
    ButtonHolidaySetting->setEnabled(Form().HolidayButtonEnabled);
    ButtonSetTOUHolidaySetting
        = AddSendingButton(QStringLiteral("ButtonSetTOUHolidaySetting"), QStringLiteral("Update Device"), content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonHolidaySetting);
    buttons->addWidget(ButtonSetTOUHolidaySetting);
    grid->addLayout(buttons, 11, 0);
    // Runs whenever the box changes, also when LoadSettings changes it.
    connect(CheckHoliSetEnable, &QCheckBox::toggled, this, &TFrameQP5_TOUHolidaySettings::CheckHoliSetEnableClick);
    connect(
        ButtonHolidaySetting, &QPushButton::clicked, this, &TFrameQP5_TOUHolidaySettings::ButtonHolidaySettingClick);
    connect(ButtonSetTOUHolidaySetting, &QPushButton::clicked, this,
        &TFrameQP5_TOUHolidaySettings::ButtonSetTOUHolidaySettingClick);

    AddWidthReference();
    ReloadOn(0x0AEA, 3);
    ReloadOn(0x112F, 3);
    for (int k = 0; k < 10; ++k) {
        const int count = k % 2 == 0 ? 93 : 92;
        ReloadOn(static_cast<std::uint16_t>(0x0B00 + 92 * k), count);
        ReloadOn(static_cast<std::uint16_t>(0x1500 + 92 * k), count);
    }
    ReloadOn(0xF600, 100);
    ReloadOn(0xF664, 50);
    LoadSettings();
}

void TFrameQP5_TOUHolidaySettings::LoadSettings()
{
    const TQuorvaPTouHolidaySettings& h = Form().TouHolidaySettings;
    CheckHoliSetEnable->setChecked(h.HoliSetEnable);
    EditHolidayStartYear->setText(h.HolidayStartYear);
    EditHolidayEndYear->setText(h.HolidayEndYear);
    for (std::size_t k = 0; k < 10; ++k) {
        for (std::size_t i = 0; i < 30; ++i)
            EditYearHiliday[k][i]->setText(h.Years[k].Hiliday[i]);
        EditYearSettings[k]->setText(h.Years[k].YearSettings);
        EditHolidayNum[k]->setText(h.Years[k].HolidayNum);
    }
    if (CodeDialog)
        CodeDialog->LoadRows();
}

void TFrameQP5_TOUHolidaySettings::StoreSettings()
{
    TQuorvaPTouHolidaySettings& h = Form().TouHolidaySettings;
    h.HoliSetEnable = CheckHoliSetEnable->isChecked();
    h.HolidayStartYear = EditHolidayStartYear->text();
    h.HolidayEndYear = EditHolidayEndYear->text();
    for (std::size_t k = 0; k < 10; ++k) {
        for (std::size_t i = 0; i < 30; ++i)
            h.Years[k].Hiliday[i] = EditYearHiliday[k][i]->text();
        h.Years[k].YearSettings = EditYearSettings[k]->text();
        h.Years[k].HolidayNum = EditHolidayNum[k]->text();
    }
    if (CodeDialog)
        CodeDialog->StoreRows();
}

void TFrameQP5_TOUHolidaySettings::CheckHoliSetEnableClick()
{
    ButtonHolidaySetting->setEnabled(CheckHoliSetEnable->isChecked());
    Form().HolidayButtonEnabled = ButtonHolidaySetting->isEnabled();
}

void TFrameQP5_TOUHolidaySettings::ButtonHolidaySettingClick()
{
    auto dialog = std::make_unique<TFormQP5_TOUHolidayCodeDefination>(*this, Form().HolidayCodes);
    CodeDialog = dialog.get();
    const auto forget = qScopeGuard([this] { CodeDialog = nullptr; });
    Prompts::ShowModal(*dialog);
}

void TFrameQP5_TOUHolidaySettings::ButtonSetTOUHolidaySettingClick()
{
    ConfirmedWrite([this] { Form().WriteTouHolidaySettings(); });
}
