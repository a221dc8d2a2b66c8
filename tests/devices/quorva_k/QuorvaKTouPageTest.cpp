// The TOU and ten-year holiday pages driven as a user does: type into the tables, tick, click
// "Update Device" or "Restore to Defaults", open the holiday-code dialog and click its buttons,
// and compare what the simulated meter received and what the pages show after the read-backs.

#include "QuorvaKWindowFixture.h"

#include "TestUtil.h"
#include "TouPageTestUtil.h"
#include "frmQKT_TOUHolidayCodeDefination.h"
#include "frmQKT_TOUHolidaySettings.h"
#include "frmQKT_TOUSettings.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using TouPageTest::ExpectEntriesRefused;
using TouPageTest::Type;
using TouPageTest::WriteWords;

// Opens a settings page by its tree node, types into its controls, clicks its buttons and compares
// the queued commands, the simulator's request log and its registers with what the page shows
// afterwards. Queued commands begin with 01, while the log shows them sent to unit 5, so the tests
// expect different prefixes in the two places. Confirmations and dialog handlers are scripted
// before the click that raises them. Drain() then runs the queue, and only after it can read-back
// values be expected on the page.
class QuorvaKTouPages : public QuorvaKWindowFixture {
protected:
    template <class Page> Page* Open(const char* profile, const char* node, int model = 2)
    {
        CreateWindowed(model, QString::fromLatin1(profile));
        Start();
        Win()->PageControlIndex->setCurrentWidget(Win()->TabSheetParaSet);
        Select(Win()->TreeViewSettings, "Power Meter");
        Select(Win()->TreeViewSettings, QStringLiteral("Power Meter > ") + QString::fromLatin1(node));
        Drain();
        // Null when the node opened a page of another type, so the tests assert the result before
        // using it.
        return qobject_cast<Page*>(Win()->PageFrame);
    }
    template <class T = QLineEdit> T* Find(const QString& name) const
    {
        T* control = Win()->PageFrame->findChild<T*>(name);
        // A missing control is recorded as a failure under its name, but the null pointer is still
        // returned.
        EXPECT_TRUE(control) << name.toStdString();
        return control;
    }
    // `from` is an index into the request log; taking the log's size before a click leaves out the
    // requests made while the page was opening.
    QString LoggedRequest(const QString& prefix, qsizetype from = 0) const
    {
        return TouPageTest::LoggedRequest(Sim.RequestLog(), prefix, from);
    }
};

TEST_F(QuorvaKTouPages, TouTablesTypedOnThePageReachTheMeterAndComeBack)
{
    auto* page = Open<TFrameQKT_TOUSettings>("KT:3.50", "TOU");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->EditYearTimeZoneNum->text(), "1");
    EXPECT_EQ(page->EditTimeZone[0]->text(), "01-01 01");
    EXPECT_EQ(page->EditDayTime[0][0]->text(), "00:00 01");
    EXPECT_EQ(page->EditFaultStatusWord->text(), "0000");
    EXPECT_TRUE(page->EditFaultStatusWord->isReadOnly());
    EXPECT_TRUE(page->CheckWeekendsAlternative->isVisibleTo(page));
    EXPECT_FALSE(page->ButtonResetInitiallization->isEnabled());

    Type(page->EditYearTimeZoneNum, "2");
    // Entries may be typed without leading zeros; the read-back later shows the two-digit form,
    // here "06-01 03".
    Type(page->EditTimeZone[1], "6-1 3");
    Type(page->EditDayTime[1][1], "8:30 2");
    Type(page->EditOfficialHoliday[0], "12-25 4");
    Type(page->EditBalanceTime, "5 8:0:0");
    page->RadioButtonSettingDay->click();
    Find<QComboBox>("CBDSTStartMonth1")->setCurrentIndex(2);
    Find<QComboBox>("CBDSTEndWeek2")->setCurrentIndex(6);
    Type(Find("EditDSTStartMinute1"), "30");
    Type(page->EditZoneWeekSetting[0], "65");
    Type(page->EditZoneWeekSchedule[0], "1,2,3");
    page->CheckWeekendsAlternative->click();
    // A ticked "Restore to Defaults" box does not ask the meter for its defaults on Update Device.
    page->CheckResetInitialization->click();
    EXPECT_TRUE(page->ButtonResetInitiallization->isEnabled());
    Asked->Answer(PromptAnswer::Yes);
    const auto from = Sim.RequestLog().size();
    page->ButtonSetTOUSetting->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to send these parameters to the device?");
    Drain();
    // The write covers 14 registers (0x0E, 28 bytes) although reads of this block ask for 15: the
    // last one, 0x780E, is the fault status word, which the page only displays.
    const QList<int> general = WriteWords(LoggedRequest("05,10,78,00,00,0E,1C", from));
    ASSERT_EQ(general.size(), 14);
    EXPECT_EQ(general[0], 2);
    // Word 8 is the one that asks for the defaults; it stays 0 here although the box is ticked,
    // and is 1 only when the restore button sends the block.
    EXPECT_EQ(general[8], 0) << "word 8";
    EXPECT_EQ(general[9], 1);
    EXPECT_EQ(Sim.Holding(5, 0x7800), 2);
    // A season takes three words, month, day and schedule, so season 2 starts at 0x7823 with month
    // 6 and has its schedule 3 at 0x7825.
    EXPECT_EQ(Sim.Holding(5, 0x7823), 6);
    EXPECT_EQ(Sim.Holding(5, 0x7825), 3);
    // Schedule 2 starts at 0x786E and a segment is hour, minute and a third word, so segment 2 has
    // its hour at +3 and its minute at +4.
    EXPECT_EQ(Sim.Holding(5, 0x786E + 3), 8);
    EXPECT_EQ(Sim.Holding(5, 0x786E + 4), 30);
    EXPECT_EQ(Sim.Holding(5, 0x7A92), 4);
    EXPECT_EQ(Sim.Holding(5, 0x780A), 5);
    // The month is sent as the list index plus one, index 2 giving 3, while the end week below is
    // sent as the index itself, 6.
    EXPECT_EQ(Sim.Holding(5, 0x7702), 3);
    EXPECT_EQ(Sim.Holding(5, 0x7705), 30);
    EXPECT_EQ(Sim.Holding(5, 0x7713), 6);
    EXPECT_EQ(Sim.Holding(5, 0x7F00), 1);
    EXPECT_EQ(Sim.Holding(5, 0x7F01), 65);
    // Each season has eight words from 0x7F01: the weekend days, then seven schedules. The third
    // schedule typed, 3, is therefore at 0x7F04.
    EXPECT_EQ(Sim.Holding(5, 0x7F04), 3);
    // What the page shows is what the meter read back.
    EXPECT_EQ(page->EditTimeZone[1]->text(), "06-01 03");
    EXPECT_EQ(page->EditDayTime[1][1]->text(), "08:30 02");
    EXPECT_EQ(page->EditBalanceTime->text(), "05 08:00:00");
    // Three schedules were typed for seven days; the rest are sent as zeros and come back as 00.
    EXPECT_EQ(page->EditZoneWeekSchedule[0]->text(), "01,02,03,00,00,00,00");
    EXPECT_TRUE(page->RadioButtonSettingDay->isChecked());
    // The read-back after an update also unticks the box and so disables the restore button again.
    EXPECT_FALSE(page->CheckResetInitialization->isChecked());
    EXPECT_FALSE(page->ButtonResetInitiallization->isEnabled());
}

// A weekend word's bits past the seven days are the meter's: the page shows the days, an untouched
// Update writes the word back as it came, typed days keep the meter's other bits, and a typed value
// past the days is refused by the range the page gives.
TEST_F(QuorvaKTouPages, AWeekendWordKeepsTheMetersBitsPastTheDays)
{
    auto* page = Open<TFrameQKT_TOUSettings>("KT:3.50", "TOU");
    ASSERT_TRUE(page);
    // The low seven bits are the days: 0x41 shows as 65, and the upper part 0xFF80 must survive
    // each update below.
    Sim.SetHolding(5, 0x7804, std::uint16_t { 0xFF80 | 0x41 });
    Sim.SetHolding(5, 0x7F00, std::uint16_t { 1 });
    Sim.SetHolding(5, 0x7F01, std::uint16_t { 0x0080 | 0x03 });
    Sim.SetHolding(5, 0x7F09, std::uint16_t { 0x4000 });
    // The registers were changed behind the page's back, so both blocks are read again before the
    // page can show them or keep their upper bits.
    Form->CommandQueue += QStringList { "01,03,78,00,00,0F", "01,03,7F,00,00,61" };
    Drain();
    EXPECT_EQ(page->EditWeekend->text(), "65");
    EXPECT_EQ(page->EditZoneWeekSetting[0]->text(), "3");
    EXPECT_EQ(page->EditZoneWeekSetting[1]->text(), "0");
    const auto update = [&] {
        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Yes);
        page->ButtonSetTOUSetting->click();
        Drain();
        // Exactly one prompt, the confirmation: a refusal or an error message would raise the
        // count.
        EXPECT_EQ(Asked->Asked().size(), 1);
    };
    update();
    EXPECT_EQ(Sim.Holding(5, 0x7804), 0xFFC1);
    EXPECT_EQ(Sim.Holding(5, 0x7F01), 0x0083);
    EXPECT_EQ(Sim.Holding(5, 0x7F09), 0x4000);
    Type(page->EditWeekend, "1");
    Type(page->EditZoneWeekSetting[0], "127");
    Type(page->EditZoneWeekSetting[1], "64");
    update();
    // Typed days replace only the low seven bits: 0xFF80 | 1 = 0xFF81, 0x0080 | 127 = 0x00FF and
    // 0x4000 | 64 = 0x4040.
    EXPECT_EQ(Sim.Holding(5, 0x7804), 0xFF81);
    EXPECT_EQ(Sim.Holding(5, 0x7F01), 0x00FF);
    EXPECT_EQ(Sim.Holding(5, 0x7F09), 0x4040);
    // The shared helper is no member of the fixture, so it gets Drain() wrapped in a callable.
    const auto drain = [this] { Drain(); };
    ExpectEntriesRefused(page->ButtonSetTOUSetting,
        { { page->EditWeekend, "128", "Weekend Setting: '128' is out of range (0~127)" },
            { page->EditZoneWeekSetting[0], "255", "Season 1 Weekend Setting: '255' is out of range (0~127)" } },
        *Asked, Sim, drain);
}

TEST_F(QuorvaKTouPages, AnEntryOutsideItsFieldIsRefusedByItsNameAndNothingIsWritten)
{
    auto* page = Open<TFrameQKT_TOUSettings>("KT:3.50", "TOU");
    ASSERT_TRUE(page);
    const auto drain = [this] { Drain(); };
    ExpectEntriesRefused(page->ButtonSetTOUSetting,
        {
            { page->EditTimeZone[2], "13-01 02", "TOU Season 3 Month: '13' is out of range (1~12)" },
            { page->EditDayTime[4][6], "25:00 01", "TOU Schedule #5 Segment 7 Hour: '25' is out of range (0~23)" },
            { page->EditOfficialHoliday[0], "04-31 01", "Holiday 1 Day: '31' is not a day of month 4" },
            { page->EditZoneWeekSchedule[1], "1,2,15", "Season 2 Weekend Schedule Tu: '15' is out of range (0~14)" },
            // The billing time by its parts: a day of three digits is not read as other pairs.
            { page->EditBalanceTime, "32 25:61:99", "Monthly Billing Time Day: '32' is out of range (1~31)" },
            { page->EditBalanceTime, "123 12:00:00", "Monthly Billing Time Day: '123' is out of range (1~31)" },
            { page->EditBalanceTime, "01 24:00:00", "Monthly Billing Time Hour: '24' is out of range (0~23)" },
            { page->EditBalanceTime, "01 12:60:00", "Monthly Billing Time Minute: '60' is out of range (0~59)" },
            { page->EditBalanceTime, "01 12:00:60", "Monthly Billing Time Second: '60' is out of range (0~59)" },
            { page->EditBalanceTime, "01 12:00",
                "Monthly Billing Time: '01 12:00' is not a time of the form DD HH:MM:SS" },
        },
        *Asked, Sim, drain);
    // Restore to Defaults takes the page's billing time through the same check.
    page->CheckResetInitialization->click();
    ExpectEntriesRefused(page->ButtonResetInitiallization,
        { { page->EditBalanceTime, "123 12:00:00", "Monthly Billing Time Day: '123' is out of range (1~31)" } }, *Asked,
        Sim, drain);
    // Unticks the box again, so the update below starts from the page's usual state.
    page->CheckResetInitialization->click();
    // The meter's own empty entries go back as it gave them.
    Type(page->EditTimeZone[2], "00-00 00");
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetTOUSetting->click();
    Drain();
    EXPECT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Sim.Holding(5, 0x7826), 0);

    Select(Win()->TreeViewSettings, "Power Meter > Ten Years Holiday");
    Drain();
    auto* holidays = qobject_cast<TFrameQKT_TOUHolidaySettings*>(Win()->PageFrame);
    ASSERT_TRUE(holidays);
    Type(Find("EditHolidayStartYear"), "2024");
    Type(Find("EditHolidayEndYear"), "2025");
    // The year in a control's name counts from 0 and the holiday from 1, hence "2 Year Holiday 30"
    // for EditYear1Hiliday30. The pattern covers both functions this page writes with, 10 and 6A,
    // so that neither may appear in the log.
    ExpectEntriesRefused(holidays->ButtonSetTOUHolidaySetting,
        { { Find("EditYear1Hiliday30"), "02-30 01", "2 Year Holiday 30 Day: '30' is not a day of month 2" } }, *Asked,
        Sim, drain, "^05,(10|6A),");
}

TEST_F(QuorvaKTouPages, RestoreToDefaultsSendsTheControlsWithWordEight)
{
    auto* page = Open<TFrameQKT_TOUSettings>("KT:3.50", "TOU");
    ASSERT_TRUE(page);
    Type(page->EditYearTimeZoneNum, "3");
    page->CheckTOUEnable->click(); // off
    page->CheckResetInitialization->click();
    Asked->Answer(PromptAnswer::Yes);
    const auto from = Sim.RequestLog().size();
    page->ButtonResetInitiallization->click();
    EXPECT_EQ(Asked->Asked().value(0).Text, "Are you sure you want to restore TOU Settings to Defaults?");
    // The typed 3 must not reach the form's stored settings: it travels in the write only, and the
    // meter's answer decides what is kept.
    EXPECT_EQ(Form->TouSettings.YearTimeZoneNo, "1") << "nothing stored";
    // Checked before Drain() empties the queue: one write followed by twenty more commands, among
    // them the reads that bring the defaults back to the page.
    ASSERT_EQ(Form->CommandQueue.size(), 21);
    EXPECT_EQ(Form->CommandQueue[1], "01,03,78,00,00,0F");
    EXPECT_EQ(Form->CommandQueue[2], "01,03,77,00,00,18");
    EXPECT_EQ(Form->CommandQueue[20], "01,03,7F,00,00,61");
    Drain();
    const QList<int> words = WriteWords(LoggedRequest("05,10,78,00,00,0E,1C", from));
    ASSERT_EQ(words.size(), 14);
    // The block carries the controls as they stand, 3 seasons and word 7 at 0 for the unticked TOU
    // box, with word 8 set to 1 as the request for defaults.
    EXPECT_EQ(words[0], 3);
    EXPECT_EQ(words[7], 0);
    EXPECT_EQ(words[8], 1);
    // The simulated meter took its defaults and the page shows them.
    EXPECT_EQ(page->EditYearTimeZoneNum->text(), "1");
    EXPECT_TRUE(page->CheckTOUEnable->isChecked());
}

TEST_F(QuorvaKTouPages, FaultStatusWordIsReportedAfterEachReadOfTheGeneralBlock)
{
    // A clear status also keeps the read made while the page opens from raising a prompt that the
    // counts below would include.
    Meter.TouFaultStatus = 0; // set below, on the unit
    auto* page = Open<TFrameQKT_TOUSettings>("KT:3.50", "TOU");
    ASSERT_TRUE(page);
    // Bits 3 and 9 are set, and a single prompt is expected for the read.
    Sim.SetHolding(5, 0x780E, 0x0208);
    Asked->Answer(PromptAnswer::Ok);
    Form->CommandQueue += "01,03,78,00,00,0F";
    Drain();
    ASSERT_EQ(Asked->Asked().size(), 1);
    EXPECT_EQ(Asked->Asked()[0].Text, "Setting status of Season Number is error.");
    EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
    EXPECT_EQ(page->EditFaultStatusWord->text(), "0208");
    Sim.SetHolding(5, 0x780E, 0x0080);
    Form->CommandQueue += "01,03,78,00,00,0F";
    Drain();
    // The count is not cleared in between, so it staying at 1 means that the second read raised
    // nothing, while the edit still follows the new word.
    EXPECT_EQ(Asked->Asked().size(), 1) << "bit 7 carries no message";
    EXPECT_EQ(page->EditFaultStatusWord->text(), "0080");
}

TEST_F(QuorvaKTouPages, Below350TheSeasonWeekendsAreHiddenAndNotSent)
{
    // 3.49 is the last version below the limit; the other tests open 3.50, where the season
    // weekends are shown and sent.
    auto* page = Open<TFrameQKT_TOUSettings>("KT:3.49", "TOU");
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->CheckWeekendsAlternative->isVisibleTo(page));
    EXPECT_FALSE(page->GroupZoneWeekends->isVisibleTo(page));
    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetTOUSetting->click();
    EXPECT_EQ(Form->CommandQueue.size(), 38);
    EXPECT_FALSE(Form->CommandQueue.join(' ').contains("7F,00"));
}

TEST_F(QuorvaKTouPages, HolidayCodesGeneratedInTheDialogAreSentAndReadBack)
{
    auto* page = Open<TFrameQKT_TOUHolidaySettings>("KZ:1.01", "Ten Years Holiday", 4);
    ASSERT_TRUE(page);
    TouPageTest::EnableHolidayYears(*page, Form->HolidayCodeButtonEnabled, "2024", "2026");

    // Three rules: code 3 from Christmas 2024, code 6 from July 4, 2025, and code 1 after the range.
    Asked->OnDialog([](QDialog& d) {
        // The last number is a list index, one below the schedule shown: index 2 appears as
        // schedule 3 and index 0 as schedule 1.
        const TouPageTest::TRule rules[] = { { "12/25/2024", 3, 2 }, { "7/4/2025", 6, 0 }, { "01/01/2030", 1, 5 } };
        TouPageTest::GenerateRules(
            static_cast<TFormTOUHolidayCodeDefination&>(d), "TFormQKT_TOUHolidayCodeDefination", rules);
    });
    page->ButtonHolidaySetting->click();
    // Nothing left pending proves that the dialog really opened and the handler ran.
    EXPECT_EQ(Asked->Pending(), 0);
    EXPECT_FALSE(page->HolidayCodeDialog);
    // The rules give a different day each year: 12-30 in 2024 and 12-29 in 2025 are both Mondays,
    // 07-04 in 2025 and 07-03 in 2026 both Fridays. The second rule starts in 2025, so 2024 has
    // one holiday and 2025 two. The rule for 2030 adds nothing, and a range of three years leaves
    // the fourth year empty.
    TouPageTest::ExpectEditTexts(*page,
        { { "EditYearSettings1", "2024" }, { "EditHolidayNum1", "1" }, { "EditYear0Hiliday1", "12-30 3" },
            { "EditHolidayNum2", "2" }, { "EditYear1Hiliday1", "12-29 3" }, { "EditYear1Hiliday2", "07-04 1" },
            { "EditYear2Hiliday2", "07-03 1" }, { "EditYearSettings4", "" } });
    EXPECT_EQ(Form->HolidayCodes.ActualDate[1], "7/4/2025") << "Generate stores the rules";
    EXPECT_EQ(Form->TouHolidaySettings.YearSettings[0], "") << "the table waits for Update Device";

    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetTOUHolidaySetting->click();
    ASSERT_EQ(Form->CommandQueue.size(), 27);
    EXPECT_EQ(Form->CommandQueue[0], "01,10,10,39,00,01,02,00,01");
    Drain();
    // A year takes 92 words: 30 holidays of three words, with the count at +91. 2026 therefore
    // starts at 0x7B00 + 2 * 92 = 0x7BB8, and its second holiday, 07-03, at +3. A rule is two
    // packed words: 0x0704 is month 7 and day 4, 0x1906 is year 25 and code 6.
    TouPageTest::ExpectHoldings(Sim, 5,
        { { 0x7AEA, 1 }, { 0x7AEB, 2024 }, { 0x7AEC, 2026 }, { 0x7B00, 12 }, { 0x7B01, 30 }, { 0x7B02, 3 },
            { 0x7B00 + 91, 1 }, { 0x7BB8 + 3, 7 }, { 0x7BB8 + 4, 3 }, { 0xF702, 0x0704 }, { 0xF703, 0x1906 },
            { 0xF764, 2 } });
    // Fifty words, one for each rule, hold the schedules as list indexes: 2, 0, 5 and 47 zeros.
    // The rule beyond the year range is sent too, though it produced no holiday.
    EXPECT_TRUE(Sim.RequestLog().contains("05,6A,F7,64,00,32,64,00,02,00,00,00,05" + QString(",00,00").repeated(47)));
    // Read back: the meter's two-digit form.
    EXPECT_EQ(Find("EditYear0Hiliday1")->text(), "12-30 03");
    EXPECT_EQ(Find("EditYearSettings2")->text(), "2025");
    EXPECT_EQ(Form->HolidayCodes.ActualDate[1], "07/04/2025");

    // Unticked and stored (as an export does), the page made anew keeps the button disabled.
    page->CheckHoliSetEnable->click();
    EXPECT_FALSE(page->ButtonHolidaySetting->isEnabled());
    page->StoreSettings();
    Select(Win()->TreeViewSettings, "Power Meter > TOU");
    Select(Win()->TreeViewSettings, "Power Meter > Ten Years Holiday");
    // Choosing another node replaced the page, so the earlier pointer must not be used any more.
    page = qobject_cast<TFrameQKT_TOUHolidaySettings*>(Win()->PageFrame);
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->ButtonHolidaySetting->isEnabled());
}

TEST_F(QuorvaKTouPages, AReloadWhileTheDialogIsOpenReplacesItsRowsAndCloseStoresNothing)
{
    auto* page = Open<TFrameQKT_TOUHolidaySettings>("KT:3.50", "Ten Years Holiday");
    ASSERT_TRUE(page);
    page->CheckHoliSetEnable->click();
    // December 25 (0x0C, 0x19), then year 24 and code 3, the rule expected in the dialog's first
    // row after the reload.
    Sim.SetHolding(5, 0xF700, { 0x0C19, 0x1803 });
    Asked->OnDialog([this](QDialog& d) {
        auto& dialog = static_cast<TFormTOUHolidayCodeDefination&>(d);
        dialog.EditActualDate[0]->setText("1/1/2024");
        // Reads 0x64 = 100 registers, two for each of the 50 rules, while the dialog is still
        // open; the reply overwrites the date typed just before.
        Form->CommandQueue += "01,03,F7,00,00,64";
        Drain();
        EXPECT_EQ(dialog.EditActualDate[0]->text(), "12/25/2024");
        EXPECT_EQ(dialog.CBHolidayCode[0]->currentText(), "3");
        dialog.EditActualDate[1]->setText("2/2/2024");
        dialog.ButtonClose->click();
    });
    page->ButtonHolidaySetting->click();
    EXPECT_EQ(Asked->Pending(), 0);
    // The second row was typed after the reload and left with Close, so the form keeps the date it
    // had and not 2/2/2024.
    EXPECT_EQ(Form->HolidayCodes.ActualDate[1], "00/00/2000");
}

} // namespace
