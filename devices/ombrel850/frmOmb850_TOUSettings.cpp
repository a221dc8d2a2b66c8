/*
 * Builds the time-of-use page in three panels and moves its values between the widgets and the
 * form's TouSettings and TouDstSettings. TextFields and WeekendDays pair widgets with settings by
 * position, and LoadSettings and StoreSettings run over the same pairs in opposite directions. A
 * reply for one of the page's register blocks reloads the whole page from the form, and the first
 * block can also raise a fault message. The buttons write the settings, or restore the defaults
 * and read everything back.
 */
#include "frmOmb850_TOUSettings.h"

#include "Prompts.h"
#include "cstOmbrel850.h"
#include "cstOmbrel850Tou.h"
#include "frmDeviceSettingsPage.h"
#include "frmOmbrel850Form.h"
#include "frmTouPages.h"
#include "glbOmbrel850Tou.h"
#include "glbOmbrel850Writes.h"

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

// Both arrays run from Monday to Sunday, the order that CheckBoxWeekend and WeekendDays also use.
// These short forms end up in the object names, such as CheckBoxWedn, while the captions below are
// what the user sees.
const char* const WeekendNames[7] = { "Mon", "Tues", "Wedn", "Thur", "Fri", "Sat", "Sun" };
const char* const WeekendCaptions[7] = { "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday" };

// The page's eight blocks with their exact counts.
bool IsTouBlock(std::uint16_t start, qsizetype count)
{
    // Each pair is a start register and a word count, and both must match: 15 words at 0x1090 are
    // accepted, 14 words at the same start are not.
    static const std::pair<std::uint16_t, qsizetype> Blocks[] = { { 0x1090, 15 }, { 0x10B0, 84 }, { 0x1104, 85 },
        { 0x1158, 84 }, { 0x11AC, 85 }, { 0x1200, 42 }, { 0x122A, 90 }, { 0x4000, 24 } };
    for (const auto& [s, c] : Blocks)
        if (s == start && c == count)
            return true;
    return false;
}

// Adds a label and an edit side by side. The column counts such pairs, not grid columns: pair 1
// puts its label in grid column 2 and its edit in column 3. The group must already have a grid
// layout, because the cast is unchecked.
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

TFrameOmb850_TOUSettings::TFrameOmb850_TOUSettings(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
    setObjectName(QStringLiteral("FrameOmb850_TOUSettings"));

    // Panel 1: counts, weekend days, flags, billing and status.
    QFrame* panel1 = AddPanel(QStringLiteral("Panel1"));
    auto* grid1 = static_cast<QGridLayout*>(panel1->layout());
    QGroupBox* counts = Layout::AddGroup(grid1, QStringLiteral("GroupBoxTOUBasic"), QStringLiteral("TOU Basic"), 0, 0);
    // The upper limits in these hints match the entry grids of Panel 2: 14 seasons, 8 schedules,
    // 14 segments in each schedule and 30 holidays. Change a limit and its grid together.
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
        // The index d ties the box to its name, its caption, its grid row and its place in
        // CheckBoxWeekend, so Sunday is 6 in all of them.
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
    // These three show what the meter reports, so the user can't type in them. They are still part
    // of TextFields, and storing the page copies their text back unchanged.
    for (QLineEdit* e : { EditFaultStatusWord1, EditFaultStatusWord2, EditCurrentTariff })
        e->setReadOnly(true);
    CheckTOUEnable = new QCheckBox(QStringLiteral("Enable TOU"), status);
    CheckTOUEnable->setObjectName(QStringLiteral("CheckTOUEnable"));
    CheckResetInitialization = new QCheckBox(QStringLiteral("Restore to Defaults"), status);
    CheckResetInitialization->setObjectName(QStringLiteral("CheckResetInitialization"));
    auto* statusGrid = static_cast<QGridLayout*>(status->layout());
    // Rows 3 and 4 come after the three edits above, and each box spans the label and edit
    // columns. Another edit in this group means moving both rows down.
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
    // The radio buttons hold grid columns 0 and 1, so the pairs start at 1: Day takes columns 2
    // and 3, Hour takes 4 and 5.
    EditBalanceDay = EntryEdit(billing, QStringLiteral("EditBalanceDay"), QStringLiteral("Day"), 0, 1, "Range: 1~28");
    EditBalanceHour
        = EntryEdit(billing, QStringLiteral("EditBalanceHour"), QStringLiteral("Hour"), 0, 2, "Range: 0~23");

    // Panel 2: seasons, holidays and the eight day schedules.
    QFrame* panel2 = AddPanel(QStringLiteral("Panel2"));
    auto* grid2 = static_cast<QGridLayout*>(panel2->layout());
    const QString entryHint = QStringLiteral("Format: MM-DD ID");
    // The argument is the number of entries in one column: 14 seasons at 7 lines make two columns,
    // 30 holidays at 10 make three, and a schedule's 14 entries at 14 stay in one.
    const auto downColumns = [](int lines) {
        return TouPage::TEntryGrid { .Lines = lines, .DownColumns = true, .Dot = true, .MaxWidth = 90 };
    };
    QGroupBox* seasons
        = Layout::AddGroup(grid2, QStringLiteral("GroupBoxSeasons"), QStringLiteral("TOU Seasons"), 0, 0);
    TouPage::TakeEdits(
        EditTimeZone, TouPage::AddEntryGrid(seasons, QStringLiteral("EditTimeZone"), 14, entryHint, downColumns(7)));
    QGroupBox* holidays = Layout::AddGroup(grid2, QStringLiteral("GroupBoxHolidays"), QStringLiteral("Holidays"), 0, 1);
    TouPage::TakeEdits(EditOfficialHoliday,
        TouPage::AddEntryGrid(holidays, QStringLiteral("EditOfficialHoliday"), 30, entryHint, downColumns(10)));
    for (int s = 1; s <= 8; ++s) {
        // Row 0 holds the seasons and holidays, so the schedules fill rows 1 and 2, four to a row.
        // Schedule 4 lands at row 1, column 3, and schedule 5 at row 2, column 0.
        QGroupBox* schedule = Layout::AddGroup(grid2, QStringLiteral("GroupBoxSchedule%1").arg(s),
            QStringLiteral("TOU Schedule #%1").arg(s), 1 + (s - 1) / 4, (s - 1) % 4);
        // Schedules are numbered from 1 in names and captions but from 0 in the array: the edits
        // of schedule 3 have the name prefix EditDayTime3_ and are kept in EditDayTime[2].
        TouPage::TakeEdits(EditDayTime[static_cast<std::size_t>(s - 1)],
            TouPage::AddEntryGrid(schedule, QStringLiteral("EditDayTime%1_").arg(s), 14,
                QStringLiteral("Format: HH:MM TariffID"), downColumns(14)));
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
    // Builds the start or end half of one DST format. The object names come from the two
    // arguments: Start with format 2 gives CBDSTStartMonth2 and EditDSTStartHour2. The combo
    // lookups below depend on these exact names, so a change to the pattern must be made in both
    // places.
    const auto half = [&](QGroupBox* group, const QString& which, const QString& caption, int format) {
        if (format == 1) {
            Layout::AddCombo(group, caption, QStringLiteral("CBDST%1Month1").arg(which), TouPage::DstMonths());
            Layout::AddEdit(
                group, QStringLiteral("Day"), QStringLiteral("EditDST%1Day1").arg(which), {}, "Range: 1~31");
        } else {
            // Format 2 gives the change day as a week number and a weekday within the month, where
            // format 1 takes a day of the month. Only the first combo has a caption, so the three
            // read as one phrase.
            Layout::AddCombo(group, caption, QStringLiteral("CBDST%1Month2").arg(which), TouPage::DstMonths());
            Layout::AddCombo(group, QString(), QStringLiteral("CBDST%1WeekNum2").arg(which), TouPage::DstWeekNums());
            Layout::AddCombo(group, QString(), QStringLiteral("CBDST%1Week2").arg(which), TouPage::DstWeekDays());
        }
        // The format number goes on after arg() has replaced the placeholder, which lets both
        // formats share the hour, minute and adjust-time edits' code.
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
    // Finds a combo created by the lambda above, searching through the nested groups as well. It
    // gives null if no combo has that name, so these calls must come after all four halves are
    // built.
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
    MarkCommandControl(ButtonTOUSetting);
    ButtonResetInitiallization = new QPushButton(QStringLiteral("Restore to Defaults"), panel3);
    ButtonResetInitiallization->setObjectName(QStringLiteral("ButtonResetInitiallization"));
    MarkCommandControl(ButtonResetInitiallization);
    grid3->addWidget(ButtonTOUSetting, 2, 0, Qt::AlignLeft);
    grid3->addWidget(ButtonResetInitiallization, 2, 1, Qt::AlignLeft);
    connect(ButtonTOUSetting, &QPushButton::clicked, this, &TFrameOmb850_TOUSettings::ButtonTOUSettingClick);
    connect(ButtonResetInitiallization, &QPushButton::clicked, this,
        &TFrameOmb850_TOUSettings::ButtonResetInitiallizationClick);
    // Ties the restore button to its check box. UpdatePageEnabling leaves this button alone, so
    // its state does not follow the running flag there.
    TouPage::ConnectRestore(CheckResetInitialization, ButtonResetInitiallization);
    AddWidthReference();

    // Disabled before LoadSettings, not after: loading sets the check box that ConnectRestore has
    // linked to this button, and a later call here would override the result.
    ButtonResetInitiallization->setEnabled(false);
    LoadSettings();
}

// Lists each text edit with the setting it belongs to, for loading and storing alike, so a field
// added here works in both directions. The pointers lead into the form's live settings, which is
// why the list is built afresh for each call and not kept. Besides the 11 single fields there are
// 14 seasons, 30 holidays and 8 times 14, or 112, schedule entries, then the DST texts.
std::vector<std::pair<QLineEdit*, QString*>> TFrameOmb850_TOUSettings::TextFields()
{
    TOmbrel850TouSettings& t = Form().TouSettings;
    TouPage::TTextFields f = { { EditYearTimeZoneNum, &t.YearTimeZoneNo }, { EditDailyMeterNum, &t.DailyMeterNo },
        { EditDailyNum, &t.DailyNo }, { EditTariffNum, &t.TariffNo }, { EditWeekendNum, &t.WeekendNo },
        { EditSpecialDayNum, &t.SpecialDayNo }, { EditFaultStatusWord1, &t.FaultStatusWord1 },
        { EditFaultStatusWord2, &t.FaultStatusWord2 }, { EditCurrentTariff, &t.CurrentTariff },
        { EditBalanceDay, &t.BalanceDay }, { EditBalanceHour, &t.BalanceHour } };
    TouPage::AddPairs(f, EditTimeZone, t.TimeZone);
    TouPage::AddPairs(f, EditOfficialHoliday, t.OfficialHoliday);
    // Both sides use the same zero-based schedule index, so EditDayTime[7] goes with DayTime[7],
    // which is schedule 8.
    for (std::size_t s = 0; s < EditDayTime.size(); ++s)
        TouPage::AddPairs(f, EditDayTime[s], t.DayTime[s]);
    // The DST texts live in a separate settings struct but join the same list, so callers need no
    // second pass for them.
    const TouPage::TTextFields dst = TouPage::DstTextFields(*this, Form().TouDstSettings);
    f.insert(f.end(), dst.begin(), dst.end());
    return f;
}

std::array<bool*, 7> TFrameOmb850_TOUSettings::WeekendDays()
{
    TOmbrel850TouSettings& t = Form().TouSettings;
    // Must stay in Monday-to-Sunday order, because the callers match it to CheckBoxWeekend by
    // index alone.
    return { &t.WKMon, &t.WKTues, &t.WKWedn, &t.WKThur, &t.WKFri, &t.WKSat, &t.WKSun };
}

void TFrameOmb850_TOUSettings::LoadSettings()
{
    const TOmbrel850TouSettings& t = Form().TouSettings;
    // Texts and DST list choices go through the shared helper. The check boxes and radio buttons
    // are not in those two lists and are set one by one below.
    TouPage::LoadFields(TextFields(), TouPage::DstIndexFields(*this, Form().TouDstSettings));
    const std::array<bool*, 7> days = WeekendDays();
    for (std::size_t k = 0; k < 7; ++k)
        CheckBoxWeekend[k]->setChecked(*days[k]);
    ShowFlag(CheckTOUEnable, t.TOUEnable);
    CheckResetInitialization->setChecked(t.ResetInitialization);
    // The order of the two buttons defines the stored index, End of Month first and Assign second.
    // StoreSettings must name them in the same order, or the billing modes would swap.
    CheckRadioByIndex(t.BalanceType, RadioButtonEndofMonth, RadioButtonSettingDay);
    CheckDSTEnable->setChecked(Form().TouDstSettings.DSTEnable);
}

void TFrameOmb850_TOUSettings::StoreSettings()
{
    TOmbrel850TouSettings& t = Form().TouSettings;
    // Mirrors LoadSettings field for field; a widget handled in one and not in the other would
    // lose its value at the next load.
    TouPage::StoreFields(TextFields(), TouPage::DstIndexFields(*this, Form().TouDstSettings));
    const std::array<bool*, 7> days = WeekendDays();
    for (std::size_t k = 0; k < 7; ++k)
        *days[k] = CheckBoxWeekend[k]->isChecked();
    StoreFlag(CheckTOUEnable, t.TOUEnable);
    t.ResetInitialization = CheckResetInitialization->isChecked();
    StoreListIndex(CheckedRadioIndex(RadioButtonEndofMonth, RadioButtonSettingDay), t.BalanceType);
    Form().TouDstSettings.DSTEnable = CheckDSTEnable->isChecked();
}

void TFrameOmb850_TOUSettings::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Replies for other pages, or with another word count, are ignored before anything on the page
    // changes.
    if (!IsTouBlock(start, words.size()))
        return;
    // The page is filled from the form's settings, not from the words, so the form must have taken
    // in the reply first. One block reloads every field, and text not yet stored is replaced.
    LoadSettings();
    if (start != 0x1090)
        return;
    // The check above guarantees 15 words for this start, so the first two, the fault status
    // words, can be read without a further size test.
    const QString faults = Ombrel850::TouFaultText(words.at(0), words.at(1));
    if (!faults.isEmpty())
        Prompts::Message(PromptIcon::Information, QString::fromLatin1(PromptCaption), faults, PromptButtons::Ok);
}

void TFrameOmb850_TOUSettings::UpdatePageEnabling(bool running)
{
    // Update Device is available only while the device is running; the fields themselves stay open
    // for editing.
    ButtonTOUSetting->setEnabled(running);
}

void TFrameOmb850_TOUSettings::ButtonTOUSettingClick()
{
    // The write is handed over as a function, so ConfirmedWrite decides whether and when it runs.
    // The values sent come from the form, not from arguments given here.
    ConfirmedWrite([this] { Form().WriteTouSettings(); });
}

void TFrameOmb850_TOUSettings::ButtonResetInitiallizationClick()
{
    // A refusal leaves before any request is queued, so neither the meter nor the page changes.
    if (!Confirmed(QString::fromLatin1(RestoreTouQuestion)))
        return;
    // The restore goes ahead of the reads so that they fetch the values left by it. Their replies
    // come back through ShowRegisterReply, which brings the page up to date; with the order
    // reversed it would show the settings from before the restore.
    QStringList requests { Ombrel850TouRestoreWrite() };
    requests += Ombrel850::TouReads();
    Form().QueueRequests(requests);
}
