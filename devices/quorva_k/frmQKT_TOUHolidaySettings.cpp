#include "frmQKT_TOUHolidaySettings.h"

#include "Prompts.h"
#include "frmQKT_TOUHolidayCodeDefination.h"
#include "frmQuorvaKForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

#include <memory>

namespace {

const char* const Ordinals[10] = { "1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th" };

} // namespace

TFrameQKT_TOUHolidaySettings::TFrameQKT_TOUHolidaySettings(TFormQuorvaK& owner)
    : TFrameQuorvaKSettingsPage(owner)
{
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("PanelContent"));
    content->setMaximumWidth(765);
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
        // The year and count in a row of their own, so that the entry columns keep their widths.
        auto* head = new QHBoxLayout;
        g->addLayout(head, 0, 0, 1, 10);
        for (const auto& [caption, name, hint, target] :
            { std::tuple { "Settings Year", "EditYearSettings", "Range: 2000~2099", &EditYearSettings[slot] },
                std::tuple { "Holiday Number", "EditHolidayNum", "Range: 0~30", &EditHolidayNum[slot] } }) {
            auto* edit = new QLineEdit(year);
            edit->setObjectName(QLatin1String(name) + QString::number(k + 1));
            edit->setToolTip(QString::fromLatin1(hint));
            head->addWidget(new QLabel(QString::fromLatin1(caption), year));
            head->addWidget(edit);
            head->addSpacing(24);
            *target = edit;
        }
        head->addStretch();
        for (int i = 0; i < 30; ++i) {
            auto* edit = new QLineEdit(year);
            edit->setObjectName(QStringLiteral("EditYear%1Hiliday%2").arg(k).arg(i + 1));
            edit->setToolTip(QStringLiteral("Format: MM-DD ID"));
            g->addWidget(new QLabel(QString::number(i + 1) + QLatin1Char('.'), year), 1 + i / 5, 2 * (i % 5));
            g->addWidget(edit, 1 + i / 5, 2 * (i % 5) + 1);
            EditYearHiliday[slot][static_cast<std::size_t>(i)] = edit;
        }
    }
    ButtonHolidaySetting = new QPushButton(QStringLiteral("Make Holiday Settings(10 Year)"), content);
    ButtonHolidaySetting->setObjectName(QStringLiteral("ButtonHolidaySetting"));
    ButtonHolidaySetting->setEnabled(Form().HolidayCodeButtonEnabled);
    ButtonSetTOUHolidaySetting
        = AddSendingButton(QStringLiteral("ButtonSetTOUHolidaySetting"), QStringLiteral("Update Device"), content);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonHolidaySetting);
    buttons->addWidget(ButtonSetTOUHolidaySetting);
    grid->addLayout(buttons, 11, 0);
    connect(CheckHoliSetEnable, &QCheckBox::toggled, this, &TFrameQKT_TOUHolidaySettings::CheckHoliSetEnableClick);
    connect(
        ButtonHolidaySetting, &QPushButton::clicked, this, &TFrameQKT_TOUHolidaySettings::ButtonHolidaySettingClick);
    connect(ButtonSetTOUHolidaySetting, &QPushButton::clicked, this,
        &TFrameQKT_TOUHolidaySettings::ButtonSetTOUHolidaySettingClick);

    AddWidthReference();
    ReloadOn(0x7AEA, 3);
    for (int k = 0; k < 10; ++k)
        ReloadOn(static_cast<std::uint16_t>(0x7B00 + 92 * k), k % 2 == 0 ? 93 : 92);
    ReloadOn(0xF700, 100);
    ReloadOn(0xF764, 50);
    LoadSettings();
}

void TFrameQKT_TOUHolidaySettings::LoadSettings()
{
    const TQuorvaKTouHolidaySettings& h = Form().TouHolidaySettings;
    CheckHoliSetEnable->setChecked(h.HoliSetEnable);
    EditHolidayStartYear->setText(h.HolidayStartYear);
    EditHolidayEndYear->setText(h.HolidayEndYear);
    for (std::size_t k = 0; k < 10; ++k) {
        for (std::size_t i = 0; i < 30; ++i)
            EditYearHiliday[k][i]->setText(h.Hiliday[k][i]);
        EditYearSettings[k]->setText(h.YearSettings[k]);
        EditHolidayNum[k]->setText(h.HolidayNum[k]);
    }
    if (HolidayCodeDialog)
        HolidayCodeDialog->LoadRows();
}

void TFrameQKT_TOUHolidaySettings::StoreSettings()
{
    TQuorvaKTouHolidaySettings& h = Form().TouHolidaySettings;
    h.HoliSetEnable = CheckHoliSetEnable->isChecked();
    h.HolidayStartYear = EditHolidayStartYear->text();
    h.HolidayEndYear = EditHolidayEndYear->text();
    for (std::size_t k = 0; k < 10; ++k) {
        for (std::size_t i = 0; i < 30; ++i)
            h.Hiliday[k][i] = EditYearHiliday[k][i]->text();
        h.YearSettings[k] = EditYearSettings[k]->text();
        h.HolidayNum[k] = EditHolidayNum[k]->text();
    }
    if (HolidayCodeDialog)
        HolidayCodeDialog->StoreRows();
}

void TFrameQKT_TOUHolidaySettings::CheckHoliSetEnableClick()
{
    ButtonHolidaySetting->setEnabled(CheckHoliSetEnable->isChecked());
    Form().HolidayCodeButtonEnabled = CheckHoliSetEnable->isChecked();
}

void TFrameQKT_TOUHolidaySettings::ButtonHolidaySettingClick()
{
    auto dialog = std::make_unique<TFormQKT_TOUHolidayCodeDefination>(*this, Form().HolidayCodes);
    HolidayCodeDialog = dialog.get();
    const auto forget = qScopeGuard([this] { HolidayCodeDialog = nullptr; });
    Prompts::ShowModal(*dialog);
}

void TFrameQKT_TOUHolidaySettings::ButtonSetTOUHolidaySettingClick()
{
    ConfirmedWrite([this] { Form().WriteTouHolidaySettings(); });
}
