#include "frmOmb850_TOUSettings.h"

#include "Prompts.h"
#include "cstOmbrel850.h"
#include "cstOmbrel850Tou.h"
#include "frmDeviceSettingsPage.h"
#include "frmOmbrel850.h"
#include "frmOmbrel850Form.h"
#include "glbOmbrel850Tou.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace cstOmbrel850;
namespace Layout = DeviceSettingsLayout;

namespace {

const char* const WeekendNames[7] = { "Mon", "Tues", "Wedn", "Thur", "Fri", "Sat", "Sun" };
const char* const WeekendCaptions[7] = { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" };
const QStringList Months = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
const QStringList WeekNums = { "1st", "2nd", "3rd", "4th", "5th" };
const QStringList WeekDays = { "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat" };

// The page's eight blocks with their exact counts.
bool IsTouBlock(std::uint16_t start, qsizetype count)
{
    static const std::pair<std::uint16_t, qsizetype> Blocks[] = { { 0x1090, 15 }, { 0x10B0, 84 }, { 0x1104, 85 },
        { 0x1158, 84 }, { 0x11AC, 85 }, { 0x1200, 42 }, { 0x122A, 90 }, { 0x4000, 24 } };
    for (const auto& [s, c] : Blocks)
        if (s == start && c == count)
            return true;
    return false;
}

void SetIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

QLineEdit* EntryEdit(
    QGroupBox* group, const QString& name, const QString& caption, int row, int column, const QString& hint)
{
    auto* grid = static_cast<QGridLayout*>(group->layout());
    grid->addWidget(new QLabel(caption, group), row, 2 * column);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(name);
    edit->setToolTip(hint);
    edit->setMaximumWidth(90);
    grid->addWidget(edit, row, 2 * column + 1);
    return edit;
}

} // namespace

TFrameOmb850_TOUSettings::TFrameOmb850_TOUSettings(TFormOmbrel850& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_TOUSettings"));

    // Panel 1: counts, weekend days, flags, billing and status.
    QFrame* panel1 = AddPanel(QStringLiteral("Panel1"));
    auto* grid1 = static_cast<QGridLayout*>(panel1->layout());
    QGroupBox* counts = Layout::AddGroup(grid1, QStringLiteral("GroupBoxTOUBasic"), QStringLiteral("TOU Basic"), 0, 0);
    EditYearTimeZoneNum = Layout::AddEdit(
        counts, QStringLiteral("Season Setting"), QStringLiteral("EditYearTimeZoneNum"), {}, "Range:1~14");
    EditDailyMeterNum = Layout::AddEdit(
        counts, QStringLiteral("Schedule Setting"), QStringLiteral("EditDailyMeterNum"), {}, "Range: 1~8");
    EditDailyNum
        = Layout::AddEdit(counts, QStringLiteral("Segment Setting"), QStringLiteral("EditDailyNum"), {}, "Range: 1~14");
    EditTariffNum
        = Layout::AddEdit(counts, QStringLiteral("Tariff Setting"), QStringLiteral("EditTariffNum"), {}, "Range: 1~4");
    EditWeekendNum = Layout::AddEdit(
        counts, QStringLiteral("Weekend Schedule"), QStringLiteral("EditWeekendNum"), {}, "Range: 1~8");
    EditSpecialDayNum = Layout::AddEdit(
        counts, QStringLiteral("Holiday Setting"), QStringLiteral("EditSpecialDayNum"), {}, "Range:0~30");

    QGroupBox* weekend
        = Layout::AddGroup(grid1, QStringLiteral("GroupBoxWeekend"), QStringLiteral("Weekend Day"), 0, 1);
    for (int d = 0; d < 7; ++d) {
        auto* box = new QCheckBox(QLatin1String(WeekendCaptions[d]), weekend);
        box->setObjectName(QStringLiteral("CheckBox") + QLatin1String(WeekendNames[d]));
        static_cast<QGridLayout*>(weekend->layout())->addWidget(box, d, 0);
        CheckBoxWeekend[static_cast<std::size_t>(d)] = box;
    }

    QGroupBox* status = Layout::AddGroup(grid1, QStringLiteral("GroupBoxStatus"), QStringLiteral("Status"), 0, 2);
    EditFaultStatusWord1
        = Layout::AddEdit(status, QStringLiteral("Fault Status Word 1"), QStringLiteral("EditFaultStatusWord1"));
    EditFaultStatusWord2
        = Layout::AddEdit(status, QStringLiteral("Fault Status Word 2"), QStringLiteral("EditFaultStatusWord2"));
    EditCurrentTariff = Layout::AddEdit(status, QStringLiteral("Current Tariff"), QStringLiteral("EditCurrentTariff"));
    for (QLineEdit* e : { EditFaultStatusWord1, EditFaultStatusWord2, EditCurrentTariff })
        e->setReadOnly(true);
    CheckTOUEnable = new QCheckBox(QStringLiteral("Enable TOU"), status);
    CheckTOUEnable->setObjectName(QStringLiteral("CheckTOUEnable"));
    CheckResetInitialization = new QCheckBox(QStringLiteral("Restore to Defaults"), status);
    CheckResetInitialization->setObjectName(QStringLiteral("CheckResetInitialization"));
    auto* statusGrid = static_cast<QGridLayout*>(status->layout());
    statusGrid->addWidget(CheckTOUEnable, 3, 0, 1, 2);
    statusGrid->addWidget(CheckResetInitialization, 4, 0, 1, 2);

    QGroupBox* billing = Layout::AddGroup(
        grid1, QStringLiteral("GroupBoxBilling"), QStringLiteral("Monthly Billing Mode"), 1, 0, 1, 3);
    auto* billingGrid = static_cast<QGridLayout*>(billing->layout());
    RadioButtonEndofMonth = new QRadioButton(QStringLiteral("End of Month"), billing);
    RadioButtonEndofMonth->setObjectName(QStringLiteral("RadioButtonEndofMonth"));
    RadioButtonSettingDay = new QRadioButton(QStringLiteral("Assign"), billing);
    RadioButtonSettingDay->setObjectName(QStringLiteral("RadioButtonSettingDay"));
    billingGrid->addWidget(RadioButtonEndofMonth, 0, 0);
    billingGrid->addWidget(RadioButtonSettingDay, 0, 1);
    EditBalanceDay = EntryEdit(billing, QStringLiteral("EditBalanceDay"), QStringLiteral("Day"), 0, 1, "Range: 1~28");
    EditBalanceHour
        = EntryEdit(billing, QStringLiteral("EditBalanceHour"), QStringLiteral("Hour"), 0, 2, "Range: 0~23");

    // Panel 2: seasons, holidays and the eight day schedules.
    QFrame* panel2 = AddPanel(QStringLiteral("Panel2"));
    auto* grid2 = static_cast<QGridLayout*>(panel2->layout());
    const QString entryHint = QStringLiteral("Format: MM-DD ID");
    QGroupBox* seasons
        = Layout::AddGroup(grid2, QStringLiteral("GroupBoxSeasons"), QStringLiteral("TOU Seasons"), 0, 0);
    for (int n = 1; n <= 14; ++n)
        EditTimeZone[static_cast<std::size_t>(n - 1)] = EntryEdit(seasons, QStringLiteral("EditTimeZone%1").arg(n),
            QStringLiteral("%1.").arg(n), (n - 1) % 7, (n - 1) / 7, entryHint);
    QGroupBox* holidays = Layout::AddGroup(grid2, QStringLiteral("GroupBoxHolidays"), QStringLiteral("Holidays"), 0, 1);
    for (int n = 1; n <= 30; ++n)
        EditOfficialHoliday[static_cast<std::size_t>(n - 1)]
            = EntryEdit(holidays, QStringLiteral("EditOfficialHoliday%1").arg(n), QStringLiteral("%1.").arg(n),
                (n - 1) % 10, (n - 1) / 10, entryHint);
    for (int s = 1; s <= 8; ++s) {
        QGroupBox* schedule = Layout::AddGroup(grid2, QStringLiteral("GroupBoxSchedule%1").arg(s),
            QStringLiteral("TOU Schedule #%1").arg(s), 1 + (s - 1) / 4, (s - 1) % 4);
        for (int k = 1; k <= 14; ++k)
            EditDayTime[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(k - 1)]
                = EntryEdit(schedule, QStringLiteral("EditDayTime%1_%2").arg(s).arg(k), QStringLiteral("%1.").arg(k),
                    k - 1, 0, QStringLiteral("Format: HH:MM TariffID"));
    }

    // Panel 3: daylight saving time.
    QFrame* panel3 = AddPanel(QStringLiteral("Panel3"));
    auto* grid3 = static_cast<QGridLayout*>(panel3->layout());
    QGroupBox* dst
        = Layout::AddGroup(grid3, QStringLiteral("GroupBoxDST"), QStringLiteral("Daylight Saving Time"), 0, 0, 1, 2);
    CheckDSTEnable = new QCheckBox(QStringLiteral("DST Enable"), dst);
    CheckDSTEnable->setObjectName(QStringLiteral("CheckDSTEnable"));
    static_cast<QGridLayout*>(dst->layout())->addWidget(CheckDSTEnable, 0, 0);
    CBDSTFormat = Layout::AddCombo(
        dst, QStringLiteral("DST Format"), QStringLiteral("CBDSTFormat"), { "Format 1", "Format 2" });
    QGroupBox* format1 = Layout::AddGroup(grid3, QStringLiteral("GroupBoxFormat1"), QStringLiteral("Format 1"), 1, 0);
    QGroupBox* format2 = Layout::AddGroup(grid3, QStringLiteral("GroupBoxFormat2"), QStringLiteral("Format 2"), 1, 1);
    const auto half = [&](QGroupBox* group, const QString& which, const QString& caption, int format) {
        if (format == 1) {
            Layout::AddCombo(group, caption, QStringLiteral("CBDST%1Month1").arg(which), Months);
            Layout::AddEdit(
                group, QStringLiteral("Day"), QStringLiteral("EditDST%1Day1").arg(which), {}, "Range: 1~31");
        } else {
            Layout::AddCombo(group, caption, QStringLiteral("CBDST%1Month2").arg(which), Months);
            Layout::AddCombo(group, QString(), QStringLiteral("CBDST%1WeekNum2").arg(which), WeekNums);
            Layout::AddCombo(group, QString(), QStringLiteral("CBDST%1Week2").arg(which), WeekDays);
        }
        const QString n = QString::number(format);
        Layout::AddEdit(group, format == 1 ? QStringLiteral("Hour") : QStringLiteral("at"),
            QStringLiteral("EditDST%1Hour").arg(which) + n, {}, "Range: 0~23");
        Layout::AddEdit(group, format == 1 ? QStringLiteral("Min") : QStringLiteral(":"),
            QStringLiteral("EditDST%1Minute").arg(which) + n, {}, "Range: 0~59");
        Layout::AddEdit(group, QStringLiteral("Adjust Time"), QStringLiteral("EditDST%1AjTime").arg(which) + n,
            QStringLiteral("Minutes"), "Range: 1~120");
    };
    half(format1, QStringLiteral("Start"), QStringLiteral("DST Start"), 1);
    half(format1, QStringLiteral("End"), QStringLiteral("DST Ending"), 1);
    half(format2, QStringLiteral("Start"), QStringLiteral("DST Start"), 2);
    half(format2, QStringLiteral("End"), QStringLiteral("DST Ending"), 2);
    const auto combo = [this](const char* name) { return findChild<QComboBox*>(QLatin1String(name)); };
    CBDSTStartMonth1 = combo("CBDSTStartMonth1");
    CBDSTEndMonth1 = combo("CBDSTEndMonth1");
    CBDSTStartMonth2 = combo("CBDSTStartMonth2");
    CBDSTEndMonth2 = combo("CBDSTEndMonth2");
    CBDSTStartWeekNum2 = combo("CBDSTStartWeekNum2");
    CBDSTEndWeekNum2 = combo("CBDSTEndWeekNum2");
    CBDSTStartWeek2 = combo("CBDSTStartWeek2");
    CBDSTEndWeek2 = combo("CBDSTEndWeek2");

    ButtonTOUSetting = new QPushButton(QStringLiteral("Update Device"), panel3);
    ButtonTOUSetting->setObjectName(QStringLiteral("ButtonTOUSetting"));
    ButtonResetInitiallization = new QPushButton(QStringLiteral("Restore to Defaults"), panel3);
    ButtonResetInitiallization->setObjectName(QStringLiteral("ButtonResetInitiallization"));
    grid3->addWidget(ButtonTOUSetting, 2, 0, Qt::AlignLeft);
    grid3->addWidget(ButtonResetInitiallization, 2, 1, Qt::AlignLeft);
    connect(ButtonTOUSetting, &QPushButton::clicked, this, &TFrameOmb850_TOUSettings::ButtonTOUSettingClick);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
        &TFrameOmb850_TOUSettings::ButtonResetInitiallizationClick);
    // A tick by hand or by LoadSettings enables the restore button at once.
    connect(
        CheckResetInitialization, &QCheckBox::toggled, this, &TFrameOmb850_TOUSettings::CheckResetInitializationClick);
    AddWidthReference();

    ButtonResetInitiallization->setEnabled(false);
    LoadSettings();
}

static QLineEdit* DstEdit(const QWidget* page, const char* name)
{
    return page->findChild<QLineEdit*>(QLatin1String(name));
}

void TFrameOmb850_TOUSettings::LoadSettings()
{
    const TOmbrel850TouSettings& t = Form().TouSettings;
    const TOmbrel850TouDstSettings& d = Form().TouDstSettings;
    EditYearTimeZoneNum->setText(t.YearTimeZoneNo);
    EditDailyMeterNum->setText(t.DailyMeterNo);
    EditDailyNum->setText(t.DailyNo);
    EditTariffNum->setText(t.TariffNo);
    const bool days[7] = { t.WKMon, t.WKTues, t.WKWedn, t.WKThur, t.WKFri, t.WKSat, t.WKSun };
    for (std::size_t k = 0; k < 7; ++k)
        CheckBoxWeekend[k]->setChecked(days[k]);
    EditWeekendNum->setText(t.WeekendNo);
    EditSpecialDayNum->setText(t.SpecialDayNo);
    EditFaultStatusWord1->setText(t.FaultStatusWord1);
    EditFaultStatusWord2->setText(t.FaultStatusWord2);
    EditCurrentTariff->setText(t.CurrentTariff);
    CheckTOUEnable->setChecked(t.TOUEnable);
    CheckResetInitialization->setChecked(t.ResetInitialization);
    TFormOmbrel850::CheckRadioByIndex(t.BalanceType, RadioButtonEndofMonth, RadioButtonSettingDay);
    EditBalanceDay->setText(t.BalanceDay);
    EditBalanceHour->setText(t.BalanceHour);
    for (std::size_t n = 0; n < 14; ++n)
        EditTimeZone[n]->setText(t.TimeZone[n]);
    for (std::size_t n = 0; n < 30; ++n)
        EditOfficialHoliday[n]->setText(t.OfficialHoliday[n]);
    for (std::size_t s = 0; s < 8; ++s)
        for (std::size_t k = 0; k < 14; ++k)
            EditDayTime[s][k]->setText(t.DayTime[s][k]);

    CheckDSTEnable->setChecked(d.DSTEnable);
    SetIndex(CBDSTFormat, d.DSTFormat);
    SetIndex(CBDSTStartMonth1, d.DSTStartMonth1);
    SetIndex(CBDSTEndMonth1, d.DSTEndMonth1);
    SetIndex(CBDSTStartMonth2, d.DSTStartMonth2);
    SetIndex(CBDSTEndMonth2, d.DSTEndMonth2);
    SetIndex(CBDSTStartWeekNum2, d.DSTStartWeekNum2);
    SetIndex(CBDSTEndWeekNum2, d.DSTEndWeekNum2);
    SetIndex(CBDSTStartWeek2, d.DSTStartWeek2);
    SetIndex(CBDSTEndWeek2, d.DSTEndWeek2);
    const std::pair<const char*, const QString*> texts[]
        = { { "EditDSTStartDay1", &d.DSTStartDay1 }, { "EditDSTStartHour1", &d.DSTStartHour1 },
              { "EditDSTStartMinute1", &d.DSTStartMinute1 }, { "EditDSTStartAjTime1", &d.DSTStartAjTime1 },
              { "EditDSTEndDay1", &d.DSTEndDay1 }, { "EditDSTEndHour1", &d.DSTEndHour1 },
              { "EditDSTEndMinute1", &d.DSTEndMinute1 }, { "EditDSTEndAjTime1", &d.DSTEndAjTime1 },
              { "EditDSTStartHour2", &d.DSTStartHour2 }, { "EditDSTStartMinute2", &d.DSTStartMinute2 },
              { "EditDSTStartAjTime2", &d.DSTStartAjTime2 }, { "EditDSTEndHour2", &d.DSTEndHour2 },
              { "EditDSTEndMinute2", &d.DSTEndMinute2 }, { "EditDSTEndAjTime2", &d.DSTEndAjTime2 } };
    for (const auto& [name, field] : texts)
        DstEdit(this, name)->setText(*field);
}

void TFrameOmb850_TOUSettings::StoreSettings()
{
    TOmbrel850TouSettings& t = Form().TouSettings;
    TOmbrel850TouDstSettings& d = Form().TouDstSettings;
    t.YearTimeZoneNo = EditYearTimeZoneNum->text();
    t.DailyMeterNo = EditDailyMeterNum->text();
    t.DailyNo = EditDailyNum->text();
    t.TariffNo = EditTariffNum->text();
    bool* days[7] = { &t.WKMon, &t.WKTues, &t.WKWedn, &t.WKThur, &t.WKFri, &t.WKSat, &t.WKSun };
    for (std::size_t k = 0; k < 7; ++k)
        *days[k] = CheckBoxWeekend[k]->isChecked();
    t.WeekendNo = EditWeekendNum->text();
    t.SpecialDayNo = EditSpecialDayNum->text();
    t.FaultStatusWord1 = EditFaultStatusWord1->text();
    t.FaultStatusWord2 = EditFaultStatusWord2->text();
    t.CurrentTariff = EditCurrentTariff->text();
    t.TOUEnable = CheckTOUEnable->isChecked();
    t.ResetInitialization = CheckResetInitialization->isChecked();
    t.BalanceType = TFormOmbrel850::CheckedRadioIndex(RadioButtonEndofMonth, RadioButtonSettingDay);
    t.BalanceDay = EditBalanceDay->text();
    t.BalanceHour = EditBalanceHour->text();
    for (std::size_t n = 0; n < 14; ++n)
        t.TimeZone[n] = EditTimeZone[n]->text();
    for (std::size_t n = 0; n < 30; ++n)
        t.OfficialHoliday[n] = EditOfficialHoliday[n]->text();
    for (std::size_t s = 0; s < 8; ++s)
        for (std::size_t k = 0; k < 14; ++k)
            t.DayTime[s][k] = EditDayTime[s][k]->text();

    d.DSTEnable = CheckDSTEnable->isChecked();
    d.DSTFormat = CBDSTFormat->currentIndex();
    d.DSTStartMonth1 = CBDSTStartMonth1->currentIndex();
    d.DSTEndMonth1 = CBDSTEndMonth1->currentIndex();
    d.DSTStartMonth2 = CBDSTStartMonth2->currentIndex();
    d.DSTEndMonth2 = CBDSTEndMonth2->currentIndex();
    d.DSTStartWeekNum2 = CBDSTStartWeekNum2->currentIndex();
    d.DSTEndWeekNum2 = CBDSTEndWeekNum2->currentIndex();
    d.DSTStartWeek2 = CBDSTStartWeek2->currentIndex();
    d.DSTEndWeek2 = CBDSTEndWeek2->currentIndex();
    const std::pair<const char*, QString*> texts[]
        = { { "EditDSTStartDay1", &d.DSTStartDay1 }, { "EditDSTStartHour1", &d.DSTStartHour1 },
              { "EditDSTStartMinute1", &d.DSTStartMinute1 }, { "EditDSTStartAjTime1", &d.DSTStartAjTime1 },
              { "EditDSTEndDay1", &d.DSTEndDay1 }, { "EditDSTEndHour1", &d.DSTEndHour1 },
              { "EditDSTEndMinute1", &d.DSTEndMinute1 }, { "EditDSTEndAjTime1", &d.DSTEndAjTime1 },
              { "EditDSTStartHour2", &d.DSTStartHour2 }, { "EditDSTStartMinute2", &d.DSTStartMinute2 },
              { "EditDSTStartAjTime2", &d.DSTStartAjTime2 }, { "EditDSTEndHour2", &d.DSTEndHour2 },
              { "EditDSTEndMinute2", &d.DSTEndMinute2 }, { "EditDSTEndAjTime2", &d.DSTEndAjTime2 } };
    for (const auto& [name, field] : texts)
        *field = DstEdit(this, name)->text();
}

void TFrameOmb850_TOUSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    if (!IsTouBlock(start, words.size()))
        return;
    LoadSettings();
    if (start != 0x1090)
        return;
    const QString faults = Ombrel850::TouFaultText(words.at(0), words.at(1));
    if (!faults.isEmpty())
        Prompts::Message(PromptIcon::Information, QString::fromLatin1(PromptCaption), faults, PromptButtons::Ok);
}

void TFrameOmb850_TOUSettings::UpdatePageEnabling(bool running)
{
    ButtonTOUSetting->setEnabled(running);
}

void TFrameOmb850_TOUSettings::ButtonTOUSettingClick()
{
    ConfirmedWrite([this] { Form().WriteTouSettings(); });
}

void TFrameOmb850_TOUSettings::ButtonResetInitiallizationClick()
{
    if (!Confirmed(QString::fromLatin1(RestoreTouQuestion)))
        return;
    QStringList requests { QStringLiteral("01,10,10,9E,00,01,02,00,01") };
    requests += Ombrel850::TouReads();
    Form().QueueRequests(requests);
}

void TFrameOmb850_TOUSettings::CheckResetInitializationClick()
{
    ButtonResetInitiallization->setEnabled(CheckResetInitialization->isChecked());
}
