#include "frmQP5_TOUSettings.h"

#include "Prompts.h"
#include "cstQuorvaP.h"
#include "frmQuorvaP5.h"
#include "frmQuorvaP5Form.h"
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

QLineEdit* Edit(QWidget* parent, const QString& name, const QString& hint)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    return edit;
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption)
{
    auto* check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

QComboBox* Combo(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
    return combo;
}

QGridLayout* Grid(QGroupBox* group)
{
    return static_cast<QGridLayout*>(group->layout());
}

QWidget* Panel(QWidget* page, const QString& name)
{
    auto* panel = new QWidget(page);
    panel->setObjectName(name);
    panel->setMaximumWidth(TFrameDevicePage::PageWidth);
    page->layout()->addWidget(panel);
    return panel;
}

const QString HintEntry = QStringLiteral("Format: MM-DD ID");

// The general block is read with the meter's fault status word behind the fourteen it takes.
constexpr int GeneralReadCount = 15;

} // namespace

TFrameQP5_TOUSettings::TFrameQP5_TOUSettings(TFormQuorvaP5& owner)
    : TFrameQuorvaPSettingsPage(owner)
{
    QWidget* upper = Panel(this, QStringLiteral("Panel1"));
    auto* grid = new QGridLayout(upper);
    grid->setContentsMargins(4, 4, 4, 4);

    QGroupBox* general = AddGroup(grid, QStringLiteral("GroupGeneral"), QStringLiteral("General"), 0, 0, 2, 1);
    EditYearTimeZoneNum = AddEdit(general, QStringLiteral("Season Setting"), QStringLiteral("EditYearTimeZoneNum"), {},
        QStringLiteral("Range:0~12"));
    EditTariffNum = AddEdit(
        general, QStringLiteral("Tariff Setting"), QStringLiteral("EditTariffNum"), {}, QStringLiteral("Range: 0~3"));
    EditSpecialDayNum = AddEdit(general, QStringLiteral("Holiday Setting"), QStringLiteral("EditSpecialDayNum"), {},
        QStringLiteral("Range:0~30"));
    EditDailyMeterNum = AddEdit(general, QStringLiteral("Schedule Setting"), QStringLiteral("EditDailyMeterNum"), {},
        QStringLiteral("Range: 0~14"));
    EditDailyNum = AddEdit(
        general, QStringLiteral("Segment Setting"), QStringLiteral("EditDailyNum"), {}, QStringLiteral("Range: 0~14"));
    EditFaultStatusWord = AddEdit(general, QStringLiteral("Fault Status Word"), QStringLiteral("EditFaultStatusWord"));
    EditFaultStatusWord->setReadOnly(true);
    EditFaultStatusWord->setBackgroundRole(QPalette::Button);
    EditWeekend = AddEdit(
        general, QStringLiteral("Weekend Setting"), QStringLiteral("EditWeekend"), {}, QStringLiteral("Range: 0~127"));
    EditWeekendNum = AddEdit(general, QStringLiteral("Weekend Schedule"), QStringLiteral("EditWeekendNum"), {},
        QStringLiteral("Range: 0~14"));

    QGroupBox* billing = AddGroup(grid, QStringLiteral("GroupBilling"), QStringLiteral("Monthly Billing Mode"), 0, 1);
    RadioButtonEndofMonth = new QRadioButton(QStringLiteral("End of Month"), billing);
    RadioButtonEndofMonth->setObjectName(QStringLiteral("RadioButtonEndofMonth"));
    RadioButtonEndofMonth->setChecked(true);
    RadioButtonSettingDay = new QRadioButton(QStringLiteral("Assign"), billing);
    RadioButtonSettingDay->setObjectName(QStringLiteral("RadioButtonSettingDay"));
    Grid(billing)->addWidget(RadioButtonEndofMonth, 0, 0, 1, 2);
    Grid(billing)->addWidget(RadioButtonSettingDay, 1, 0, 1, 2);
    EditBalanceTime = AddEdit(
        billing, QStringLiteral("Time"), QStringLiteral("EditBalanceTime"), {}, QStringLiteral("Format: DD HH:MM:SS"));

    auto* flags = new QWidget(upper);
    auto* flagGrid = new QGridLayout(flags);
    CheckTOUEnable = Check(flags, QStringLiteral("CheckTOUEnable"), QStringLiteral("Enable TOU"));
    CheckResetInitialization
        = Check(flags, QStringLiteral("CheckResetInitialization"), QStringLiteral("Restore to Defaults"));
    ButtonResetInitiallization = new QPushButton(QStringLiteral("Restore to Defaults"), flags);
    ButtonResetInitiallization->setObjectName(QStringLiteral("ButtonResetInitiallization"));
    ButtonResetInitiallization->setEnabled(false);
    flagGrid->addWidget(CheckTOUEnable, 0, 0, 1, 2);
    flagGrid->addWidget(CheckResetInitialization, 1, 0);
    flagGrid->addWidget(ButtonResetInitiallization, 1, 1);
    grid->addWidget(flags, 1, 1);
    // The box enables the button also when LoadSettings ticks it.
    connect(CheckResetInitialization, &QCheckBox::toggled, ButtonResetInitiallization, &QPushButton::setEnabled);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
        &TFrameQP5_TOUSettings::ButtonResetInitiallizationClick);

    QGroupBox* dst = AddGroup(grid, QStringLiteral("GroupDST"), QStringLiteral("Daylight Saving Time"), 2, 0, 1, 2);
    CheckDSTEnable = Check(dst, QStringLiteral("CheckDSTEnable"), QStringLiteral("DST Enable"));
    CBDSTFormat = Combo(dst, QStringLiteral("CBDSTFormat"), { QStringLiteral("Format 1"), QStringLiteral("Format 2") });
    Grid(dst)->addWidget(CheckDSTEnable, 0, 0, 1, 2);
    Grid(dst)->addWidget(new QLabel(QStringLiteral("DST Format"), dst), 0, 2);
    Grid(dst)->addWidget(CBDSTFormat, 0, 3, 1, 2);
    const QStringList months = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    const QStringList weekdays = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };
    const QStringList weeks = { "1st", "2nd", "3rd", "4th", "5th" };
    int dstRow = 1;
    for (const char* side : { "Start", "End" }) {
        const QString s = QString::fromLatin1(side);
        const QString caption
            = s == QLatin1String("Start") ? QStringLiteral("DST Start") : QStringLiteral("DST Ending");
        auto* g = Grid(dst);
        g->addWidget(new QLabel(QStringLiteral("Format 1: ") + caption, dst), dstRow, 0);
        g->addWidget(Combo(dst, QStringLiteral("CBDST%1Month1").arg(s), months), dstRow, 1);
        g->addWidget(new QLabel(QStringLiteral("Day"), dst), dstRow, 2);
        g->addWidget(Edit(dst, QStringLiteral("EditDST%1Day1").arg(s), QStringLiteral("Range: 1~31")), dstRow, 3);
        g->addWidget(new QLabel(QStringLiteral("Hour"), dst), dstRow, 4);
        g->addWidget(Edit(dst, QStringLiteral("EditDST%1Hour1").arg(s), QStringLiteral("Range: 0~23")), dstRow, 5);
        g->addWidget(new QLabel(QStringLiteral("Min"), dst), dstRow, 6);
        g->addWidget(Edit(dst, QStringLiteral("EditDST%1Minute1").arg(s), QStringLiteral("Range: 0~59")), dstRow, 7);
        g->addWidget(new QLabel(QStringLiteral("Adjust Time"), dst), dstRow, 8);
        g->addWidget(Edit(dst, QStringLiteral("EditDST%1AjTime1").arg(s), QStringLiteral("Range: 1~120")), dstRow, 9);
        g->addWidget(new QLabel(QStringLiteral("Minutes"), dst), dstRow, 10);
        ++dstRow;
        g->addWidget(new QLabel(QStringLiteral("Format 2: ") + caption, dst), dstRow, 0);
        g->addWidget(Combo(dst, QStringLiteral("CBDST%1Month2").arg(s), months), dstRow, 1);
        g->addWidget(Combo(dst, QStringLiteral("CBDST%1WeekNum2").arg(s), weeks), dstRow, 2, 1, 2);
        g->addWidget(Combo(dst, QStringLiteral("CBDST%1Week2").arg(s), weekdays), dstRow, 4);
        g->addWidget(new QLabel(QStringLiteral("at"), dst), dstRow, 5);
        g->addWidget(Edit(dst, QStringLiteral("EditDST%1Hour2").arg(s), QStringLiteral("Range: 0~23")), dstRow, 6);
        g->addWidget(new QLabel(QStringLiteral(":"), dst), dstRow, 7);
        g->addWidget(Edit(dst, QStringLiteral("EditDST%1Minute2").arg(s), QStringLiteral("Range: 0~59")), dstRow, 8);
        g->addWidget(Edit(dst, QStringLiteral("EditDST%1AjTime2").arg(s), QStringLiteral("Range: 1~120")), dstRow, 9);
        g->addWidget(new QLabel(QStringLiteral("Minutes"), dst), dstRow, 10);
        ++dstRow;
    }

    QGroupBox* seasons = AddGroup(grid, QStringLiteral("GroupTimeZone"), QStringLiteral("TOU Seasons"), 3, 0, 1, 2);
    for (int n = 0; n < 12; ++n) {
        auto* edit = Edit(seasons, QStringLiteral("EditTimeZone%1").arg(n + 1), HintEntry);
        Grid(seasons)->addWidget(new QLabel(QString::number(n + 1), seasons), n / 6, 2 * (n % 6));
        Grid(seasons)->addWidget(edit, n / 6, 2 * (n % 6) + 1);
        EditTimeZone[static_cast<std::size_t>(n)] = edit;
    }
    QGroupBox* holidays = AddGroup(grid, QStringLiteral("GroupHolidays"), QStringLiteral("Holidays"), 4, 0, 1, 2);
    for (int n = 0; n < 30; ++n) {
        auto* edit = Edit(holidays, QStringLiteral("EditOfficialHoliday%1").arg(n + 1), HintEntry);
        Grid(holidays)->addWidget(new QLabel(QString::number(n + 1), holidays), n / 6, 2 * (n % 6));
        Grid(holidays)->addWidget(edit, n / 6, 2 * (n % 6) + 1);
        EditOfficialHoliday[static_cast<std::size_t>(n)] = edit;
    }

    QWidget* lower = Panel(this, QStringLiteral("Panel2"));
    auto* schedules = new QGridLayout(lower);
    schedules->setContentsMargins(4, 4, 4, 4);
    for (int s = 0; s < 14; ++s) {
        QGroupBox* schedule = AddGroup(schedules, QStringLiteral("GroupSchedule%1").arg(s + 1),
            QStringLiteral("TOU Schedule #%1").arg(s + 1), s, 0);
        for (int k = 0; k < 14; ++k) {
            auto* edit = Edit(
                schedule, QStringLiteral("EditDayTime%1_%2").arg(s + 1).arg(k + 1), QStringLiteral("Format: HH:MM ID"));
            Grid(schedule)->addWidget(new QLabel(QString::number(k + 1), schedule), k / 7, 2 * (k % 7));
            Grid(schedule)->addWidget(edit, k / 7, 2 * (k % 7) + 1);
            EditDayTime[static_cast<std::size_t>(s)][static_cast<std::size_t>(k)] = edit;
        }
    }
    ButtonSetTOUSetting
        = AddSendingButton(QStringLiteral("ButtonSetTOUSetting"), QStringLiteral("Update Device"), lower);
    schedules->addWidget(ButtonSetTOUSetting, 14, 0, Qt::AlignRight);
    connect(ButtonSetTOUSetting, &QPushButton::clicked, this, &TFrameQP5_TOUSettings::ButtonSetTOUSettingClick);

    AddWidthReference();
    // Both maps' blocks: the page reloads whichever the meter answers.
    for (const std::uint16_t offset : { 0x0000, 0x0920 }) {
        const auto at = [offset](int start) { return static_cast<std::uint16_t>(start + offset); };
        ReloadOn(offset ? 0x1100 : 0x0700, 24);
        ReloadOn(at(0x0800), GeneralReadCount);
        ReloadOn(at(0x0820), 36);
        for (int s = 0; s < 14; ++s)
            ReloadOn(at(0x0844 + 42 * s), s % 2 == 0 ? 43 : 42);
        ReloadOn(at(0x0A90), 46);
        ReloadOn(at(0x0ABD), 45);
    }
    LoadSettings();
}

std::vector<std::pair<QLineEdit*, QString*>> TFrameQP5_TOUSettings::TextFields()
{
    TQuorvaPTouSettings& t = Form().TouSettings;
    TQuorvaPTouDstSettings& d = Form().TouDstSettings;
    std::vector<std::pair<QLineEdit*, QString*>> f = { { EditYearTimeZoneNum, &t.YearTimeZoneNo },
        { EditTariffNum, &t.TariffNo }, { EditSpecialDayNum, &t.SpecialDayNo }, { EditDailyMeterNum, &t.DailyMeterNo },
        { EditDailyNum, &t.DailyNo }, { EditFaultStatusWord, &t.FaultStatusWord }, { EditWeekend, &t.Weekend },
        { EditWeekendNum, &t.WeekendNo }, { EditBalanceTime, &t.BalanceTime } };
    for (std::size_t n = 0; n < 12; ++n)
        f.emplace_back(EditTimeZone[n], &t.TimeZone[n]);
    for (std::size_t n = 0; n < 30; ++n)
        f.emplace_back(EditOfficialHoliday[n], &t.OfficialHoliday[n]);
    for (std::size_t s = 0; s < 14; ++s)
        for (std::size_t k = 0; k < 14; ++k)
            f.emplace_back(EditDayTime[s][k], &t.DayTime[s][k]);
    const std::pair<const char*, QString*> dst[]
        = { { "EditDSTStartDay1", &d.DSTStartDay1 }, { "EditDSTStartHour1", &d.DSTStartHour1 },
              { "EditDSTStartMinute1", &d.EditDSTStartMinute1 }, { "EditDSTStartAjTime1", &d.DSTStartAjTime1 },
              { "EditDSTEndDay1", &d.DSTEndDay1 }, { "EditDSTEndHour1", &d.DSTEndHour1 },
              { "EditDSTEndMinute1", &d.DSTEndMinute1 }, { "EditDSTEndAjTime1", &d.DSTEndAjTime1 },
              { "EditDSTStartHour2", &d.DSTStartHour2 }, { "EditDSTStartMinute2", &d.DSTStartMinute2 },
              { "EditDSTStartAjTime2", &d.DSTStartAjTime2 }, { "EditDSTEndHour2", &d.DSTEndHour2 },
              { "EditDSTEndMinute2", &d.DSTEndMinute2 }, { "EditDSTEndAjTime2", &d.DSTEndAjTime2 } };
    for (const auto& [name, field] : dst)
        f.emplace_back(findChild<QLineEdit*>(QLatin1String(name)), field);
    return f;
}

std::vector<std::pair<QComboBox*, int*>> TFrameQP5_TOUSettings::IndexFields()
{
    TQuorvaPTouDstSettings& d = Form().TouDstSettings;
    std::vector<std::pair<QComboBox*, int*>> f = { { CBDSTFormat, &d.DSTFormat } };
    const std::pair<const char*, int*> dst[]
        = { { "CBDSTStartMonth1", &d.DSTStartMonth1 }, { "CBDSTEndMonth1", &d.DSTEndMonth1 },
              { "CBDSTStartMonth2", &d.DSTStartMonth2 }, { "CBDSTStartWeek2", &d.DSTStartWeek2 },
              { "CBDSTStartWeekNum2", &d.DSTStartWeekNum2 }, { "CBDSTEndMonth2", &d.DSTEndMonth2 },
              { "CBDSTEndWeek2", &d.DSTEndWeek2 }, { "CBDSTEndWeekNum2", &d.DSTEndWeekNum2 } };
    for (const auto& [name, field] : dst)
        f.emplace_back(findChild<QComboBox*>(QLatin1String(name)), field);
    return f;
}

void TFrameQP5_TOUSettings::LoadSettings()
{
    const TQuorvaPTouSettings& t = Form().TouSettings;
    for (const auto& [edit, field] : TextFields())
        edit->setText(*field);
    for (const auto& [combo, field] : IndexFields())
        combo->setCurrentIndex(*field >= 0 && *field < combo->count() ? *field : -1);
    QuorvaP::SetRadioPair(t.BalanceType, *RadioButtonEndofMonth, *RadioButtonSettingDay);
    CheckTOUEnable->setChecked(t.TOUEnable);
    CheckResetInitialization->setChecked(t.ResetInitialization);
    CheckDSTEnable->setChecked(Form().TouDstSettings.DSTEnable);
}

void TFrameQP5_TOUSettings::StoreGeneral(TQuorvaPTouSettings& t) const
{
    t.YearTimeZoneNo = EditYearTimeZoneNum->text();
    t.TariffNo = EditTariffNum->text();
    t.SpecialDayNo = EditSpecialDayNum->text();
    t.DailyMeterNo = EditDailyMeterNum->text();
    t.DailyNo = EditDailyNum->text();
    t.Weekend = EditWeekend->text();
    t.WeekendNo = EditWeekendNum->text();
    t.BalanceTime = EditBalanceTime->text();
    t.BalanceType = QuorvaP::GetRadioPair(*RadioButtonEndofMonth, *RadioButtonSettingDay);
    t.TOUEnable = CheckTOUEnable->isChecked();
    t.ResetInitialization = CheckResetInitialization->isChecked();
}

void TFrameQP5_TOUSettings::StoreSettings()
{
    for (const auto& [edit, field] : TextFields())
        *field = edit->text();
    for (const auto& [combo, field] : IndexFields())
        *field = combo->currentIndex();
    StoreGeneral(Form().TouSettings);
    Form().TouDstSettings.DSTEnable = CheckDSTEnable->isChecked();
}

void TFrameQP5_TOUSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    TFrameQuorvaPSettingsPage::ShowRegisterReply(start, words);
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
    StoreGeneral(general);
    Form().WriteTouRestoreDefaults(general);
}
