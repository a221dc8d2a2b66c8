// The Quorva-P5's TOU and ten-year holiday pages with the real device window, driven as a user
// does: type into the tables, tick, click "Update Device" or "Restore to Defaults", open the
// holiday-code dialog and click its buttons; then compare what the simulated meter received and
// what the pages show after the read-backs.

#include "IniFile.h"
#include "QuorvaPPageFixture.h"
#include "TouPageTestUtil.h"
#include "frmQP5_TOUHolidayCodeDefination.h"
#include "frmQP5_TOUHolidaySettings.h"
#include "frmQP5_TOUSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using TouPageTest::ExpectEntriesRefused;
using TouPageTest::Type;
using TouPageTest::WriteWords;

// Drives the TOU and TOU Holiday pages inside the real device window and checks both ends: the
// registers of the simulated meter at unit 5 and the texts on the page. A test opens a page, types
// or clicks, and scripts the answers to coming prompts before the click that raises them, because
// that click runs the prompt to its end. The click leaves commands in the form's queue, and Drain
// carries them to the meter and brings the read-backs to the page. Queued commands start with 01,
// while the meter's request log shows the same commands with its address 05.
class QuorvaPTouPages : public QuorvaPPageFixture {
protected:
    // Model index 2 is the P5. The cast gives null when the shown page is of another type, so each
    // test asserts the result before using it. The firmware text decides which register map the
    // page's commands use.
    TFrameQP5_TOUSettings* OpenTou(const char* firmware = "3.01")
    {
        OpenPage(2, QString::fromLatin1(firmware), QStringLiteral("TOU"));
        return qobject_cast<TFrameQP5_TOUSettings*>(Shown());
    }
    TFrameQP5_TOUHolidaySettings* OpenHolidays(const char* firmware = "3.01")
    {
        OpenPage(2, QString::fromLatin1(firmware), QStringLiteral("TOU Holiday"));
        return qobject_cast<TFrameQP5_TOUHolidaySettings*>(Shown());
    }
    // Finds an edit by its object name on the page shown now, so it must be called again after the
    // page is rebuilt. A missing name is reported as a failure with that name, and null is
    // returned.
    QLineEdit* Edit(const QString& name) const
    {
        auto* edit = Shown()->findChild<QLineEdit*>(name);
        EXPECT_TRUE(edit) << name.toStdString();
        return edit;
    }
    // Callers take the log's size just before a click and pass it as the start, so that requests
    // from opening the page or from an earlier loop round are left out.
    QString Logged(const QString& prefix, qsizetype from) const
    {
        return TouPageTest::LoggedRequest(Sim.RequestLog(), prefix, from);
    }
    // Dialogs are left out, so a test that opens the holiday-code dialog can still compare the
    // whole list of messages, and an empty list means that no message box came up.
    QStringList Messages() const
    {
        QStringList texts;
        for (const AskedQuestion& q : Asked->Asked())
            if (q.Kind != AskKind::Dialog)
                texts += q.Text;
        return texts;
    }
};

TEST_F(QuorvaPTouPages, TouTablesTypedOnThePageReachTheMeterAndComeBack)
{
    auto* page = OpenTou();
    ASSERT_TRUE(page);
    Sim.SetHolding(5, 0x1107, 0);
    Sim.SetHolding(5, 0x1112, 13);
    // The two registers were changed behind the page's back, so the daylight saving block is read
    // again: 0x18 = 24 registers from 0x1100. 0x1107 is word 7, the end month of format 1, and
    // 0x1112 is word 18, the end month of format 2. The 13 fits no list entry and shows as the
    // placeholder of the box.
    Form->CommandQueue += "01,03,11,00,00,18";
    Drain();
    EXPECT_EQ(Shown()->findChild<QComboBox*>("CBDSTEndMonth2")->placeholderText(), "13");
    EXPECT_EQ(page->EditYearTimeZoneNum->text(), "1");
    EXPECT_EQ(page->EditTimeZone[0]->text(), "01-01 01");
    EXPECT_EQ(page->EditDayTime[0][0]->text(), "00:00 01");
    EXPECT_EQ(page->EditFaultStatusWord->text(), "0000");
    EXPECT_TRUE(page->EditFaultStatusWord->isReadOnly());
    EXPECT_FALSE(page->ButtonResetInitiallization->isEnabled());
    EXPECT_TRUE(page->ButtonSetTOUSetting->isEnabled());

    Type(page->EditYearTimeZoneNum, "2");
    // One-digit parts are accepted on input. The second season starts at 0x1140 + 3, so month 6 is
    // expected at 0x1143 and schedule 3 at 0x1145.
    Type(page->EditTimeZone[1], "6-1 3");
    // The last segment of the last schedule: each segment takes three registers, so segment 14
    // begins at word 13 * 3 = 39 of the block at 0x1386, with the hour at +39 and the minute at
    // +40.
    Type(page->EditDayTime[13][13], "8:30 2");
    Type(page->EditOfficialHoliday[29], "12-25 4");
    Type(page->EditBalanceTime, "5 0:0:0");
    page->RadioButtonSettingDay->click();
    page->CheckDSTEnable->click();
    // List positions count from 0 and the meter's months and week numbers from 1: index 2 must
    // arrive as 3 at 0x1102, and index 4 in the next line as 5 at 0x110E.
    Shown()->findChild<QComboBox*>("CBDSTStartMonth1")->setCurrentIndex(2);
    Shown()->findChild<QComboBox*>("CBDSTStartWeekNum2")->setCurrentIndex(4);
    for (const char* e :
        { "EditDSTStartDay1", "EditDSTStartHour1", "EditDSTStartMinute1", "EditDSTStartAjTime1", "EditDSTEndDay1",
            "EditDSTEndHour1", "EditDSTEndMinute1", "EditDSTEndAjTime1", "EditDSTStartHour2", "EditDSTStartMinute2",
            "EditDSTStartAjTime2", "EditDSTEndHour2", "EditDSTEndMinute2", "EditDSTEndAjTime2" })
        Type(Edit(QLatin1String(e)), "1");
    Asked->Answer(PromptAnswer::Yes);
    const auto from = Sim.RequestLog().size();
    page->ButtonSetTOUSetting->click();
    EXPECT_EQ(Messages(), QStringList { "Are you sure you want to send these parameters to the device?" });
    Drain();
    // The general block is written as 0x0E = 14 registers, 0x1C = 28 bytes. Word 0 is the typed 2,
    // word 9 the setting-day choice, and the last four are the billing time 5 0:0:0. The fault
    // status word at 0x112E is read as a fifteenth register but is not part of the write.
    const QList<int> general = WriteWords(Logged("05,10,11,20,00,0E,1C", from));
    EXPECT_EQ(general, (QList<int> { 2, 1, 1, 1, 0, 0, 0, 1, 0, 1, 5, 0, 0, 0 }));
    EXPECT_EQ(Sim.Holding(5, 0x1143), 6);
    EXPECT_EQ(Sim.Holding(5, 0x1145), 3);
    EXPECT_EQ(Sim.Holding(5, 0x1386 + 39), 8);
    EXPECT_EQ(Sim.Holding(5, 0x1386 + 40), 30);
    // The thirty holidays are split into two blocks of fifteen. Holiday 30 is therefore entry 15
    // of the block at 0x13DD and starts at word 14 * 3 = 42, where the month stands.
    EXPECT_EQ(Sim.Holding(5, 0x13DD + 42), 12);
    EXPECT_EQ(Sim.Holding(5, 0x1100), 1);
    EXPECT_EQ(Sim.Holding(5, 0x1102), 3);
    // Months the meter counts from 1: its 0 (nothing chosen) and a word past the twelve go back as they came.
    EXPECT_EQ(Sim.Holding(5, 0x1107), 0);
    EXPECT_EQ(Sim.Holding(5, 0x1112), 13);
    EXPECT_EQ(Sim.Holding(5, 0x110E), 5);
    // The page shows what the meter read back, in its two-digit form.
    EXPECT_EQ(page->EditTimeZone[1]->text(), "06-01 03");
    EXPECT_EQ(page->EditDayTime[13][13]->text(), "08:30 02");
    EXPECT_EQ(page->EditBalanceTime->text(), "05 00:00:00");
    EXPECT_TRUE(page->RadioButtonSettingDay->isChecked());
    EXPECT_TRUE(page->CheckDSTEnable->isChecked());

    // A read-back of another length does not reload the page.
    Type(page->EditTimeZone[1], "7-1 1");
    // 0x23 asks for 35 registers, while the season block is 12 * 3 = 36. Such a reply is not taken
    // as the seasons, so the text being typed must stay as it is, without the two-digit form a
    // reload would give.
    Form->CommandQueue += "01,03,11,40,00,23";
    Drain();
    EXPECT_EQ(page->EditTimeZone[1]->text(), "7-1 1");
}

// The weekend word's bits past the seven days are the meter's: the page shows the days, an
// untouched Update writes the word back as it came, typed days keep the meter's other bits, and a
// typed value past the days is refused by the range the page gives.
TEST_F(QuorvaPTouPages, AWeekendWordKeepsTheMetersBitsPastTheDays)
{
    auto* page = OpenTou();
    ASSERT_TRUE(page);
    // This makes 0x80C1. The seven day bits are 0x41 = 65, which is what the page shows; bits 7
    // and 15 belong to the meter. Typing 2 later replaces just the day bits, giving 0x8080 | 0x02
    // = 0x8082.
    Sim.SetHolding(5, 0x1124, std::uint16_t { 0x8080 | 0x41 });
    Form->CommandQueue += "01,03,11,20,00,0F";
    Drain();
    EXPECT_EQ(page->EditWeekend->text(), "65");
    // Clears the earlier questions first, so that the exact comparison of messages sees the one
    // confirmation of this round even though the lambda runs twice.
    const auto update = [&] {
        Asked->ClearAsked();
        Asked->Answer(PromptAnswer::Yes);
        page->ButtonSetTOUSetting->click();
        Drain();
        EXPECT_EQ(Messages(), QStringList { "Are you sure you want to send these parameters to the device?" });
    };
    update();
    EXPECT_EQ(Sim.Holding(5, 0x1124), 0x80C1);
    Type(page->EditWeekend, "2");
    update();
    EXPECT_EQ(Sim.Holding(5, 0x1124), 0x8082);
    const auto drain = [this] { Drain(); };
    ExpectEntriesRefused(page->ButtonSetTOUSetting,
        { { page->EditWeekend, "128", "Weekend Setting: '128' is out of range (0~127)" } }, *Asked, Sim, drain);
}

TEST_F(QuorvaPTouPages, AnEntryOutsideItsFieldIsRefusedByItsNameAndNothingIsWritten)
{
    auto* page = OpenTou();
    ASSERT_TRUE(page);
    const auto drain = [this] { Drain(); };
    // The entries are the last of their tables, which checks the numbering in the messages: index
    // 11 is named season 12, and [13][13] is schedule 14, segment 14. In each text just one part
    // is out of range, and the message has to name that part.
    ExpectEntriesRefused(page->ButtonSetTOUSetting,
        {
            { page->EditTimeZone[11], "12-32 01", "TOU Seasons 12 Day: '32' is out of range (1~31)" },
            { page->EditDayTime[13][13], "08:75 02",
                "TOU Schedule #14 Segment 14 Minute: '75' is out of range (0~59)" },
            { page->EditOfficialHoliday[29], "12-25 15", "Holidays 30 Schedule: '15' is out of range (1~14)" },
        },
        *Asked, Sim, drain);

    Select(Win()->TreeViewSettings, QStringLiteral("TOU Holiday"));
    Drain();
    auto* holidays = qobject_cast<TFrameQP5_TOUHolidaySettings*>(Shown());
    ASSERT_TRUE(holidays);
    Type(holidays->EditHolidayStartYear, "2024");
    Type(holidays->EditHolidayEndYear, "2025");
    // The pattern covers both write functions, since the holiday page sends its years with 0x10
    // and its code table with 0x6A. In the edit's name the year counts from 0 and the entry from
    // 1, so EditYear1Hiliday7 is reported as the seventh holiday of the second year.
    ExpectEntriesRefused(holidays->ButtonSetTOUHolidaySetting,
        { { Edit("EditYear1Hiliday7"), "13-01 01", "2nd Year Holidays 7 Month: '13' is out of range (1~12)" } }, *Asked,
        Sim, drain, "^05,(10|6A),");
}

TEST_F(QuorvaPTouPages, RestoreToDefaultsWritesThePagesValuesAtTheLayoutOfTheFirmware)
{
    struct TCase {
        const char* Firmware;
        const char* Write;
        const char* FirstRead;
        const char* LastRead;
    };
    // Firmware 2.50 has its general block at 0x0800 and its last holidays at 0x0ABD; 3.01 has them
    // at 0x1120 and 0x13DD. A.01 must get the newer map as well, so a version beginning with a
    // letter does not count as an old one.
    const TCase cases[] = {
        { "2.50", "05,10,08,00,00,0E,1C", "01,03,08,00,00,0F", "01,03,0A,BD,00,2D" },
        { "3.01", "05,10,11,20,00,0E,1C", "01,03,11,20,00,0F", "01,03,13,DD,00,2D" },
        { "A.01", "05,10,11,20,00,0E,1C", "01,03,11,20,00,0F", "01,03,13,DD,00,2D" },
    };
    for (const TCase& c : cases) {
        auto* page = OpenTou(c.Firmware);
        ASSERT_TRUE(page) << c.Firmware;
        // The box ticked by the meter's own value enables the button.
        Form->TouSettings.ResetInitialization = true;
        // Puts the form's values on the page without a read from the meter, so that the button's
        // state can be checked for both values of the flag.
        Win()->LoadSettingsToPage();
        EXPECT_TRUE(page->ButtonResetInitiallization->isEnabled());
        Form->TouSettings.ResetInitialization = false;
        Win()->LoadSettingsToPage();
        EXPECT_FALSE(page->ButtonResetInitiallization->isEnabled());

        Type(page->EditYearTimeZoneNum, "3");
        Type(page->EditBalanceTime, "5 0:0:0"); // one-digit parts
        page->CheckTOUEnable->click(); // off
        page->CheckResetInitialization->click();
        ASSERT_TRUE(page->ButtonResetInitiallization->isEnabled());
        Asked->Answer(PromptAnswer::Yes);
        const auto from = Sim.RequestLog().size();
        page->ButtonResetInitiallization->click();
        EXPECT_EQ(Messages(), QStringList { "Are you sure you want to restore TOU Settings to Defaults?" });
        // The page says 3 seasons by now, yet the form keeps its 1: Restore builds its command
        // from the page's texts and leaves the stored settings alone until the meter is read back.
        EXPECT_EQ(Form->TouSettings.YearTimeZoneNo, "1") << "nothing stored";
        // One write of the general block and eighteen reads: the general block, the seasons,
        // fourteen schedules and two holiday blocks. The daylight saving block, which a normal
        // Update also reads, is missing here.
        ASSERT_EQ(Form->CommandQueue.size(), 19);
        EXPECT_EQ(Form->CommandQueue[1], c.FirstRead);
        EXPECT_EQ(Form->CommandQueue.last(), c.LastRead) << "daylight saving is not read";
        Drain();
        // Word 7 is the TOU switch, clicked off, and word 8 the reset flag, ticked on; the typed 3
        // and the 5 days of the billing time travel with them.
        EXPECT_EQ(WriteWords(Logged(QString::fromLatin1(c.Write), from)),
            (QList<int> { 3, 1, 1, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 0 }));
        // The meter took its defaults and the page shows them.
        EXPECT_EQ(page->EditYearTimeZoneNum->text(), "1");
        EXPECT_TRUE(page->CheckTOUEnable->isChecked());
        EXPECT_FALSE(page->ButtonResetInitiallization->isEnabled());
        Asked->ClearAsked();
    }
}

TEST_F(QuorvaPTouPages, FaultStatusWordReportsItsFirstBitAfterEachReadOfTheGeneralBlock)
{
    auto* page = OpenTou();
    ASSERT_TRUE(page);
    // 0x0081 has bits 0 and 7 set, and 0x0080 on its own gives no message, so the tariff text
    // comes from bit 0. A word with more than one bit set still raises a single message.
    const std::tuple<std::uint16_t, const char*> cases[] = {
        { 0x0081, "Tariff Number is error." },
        { 0x0080, nullptr },
        { 0x1000, "Weekend Setting Number is error." },
        { 0x0208, "Setting status of Season Number is error." },
    };
    for (const auto& [word, text] : cases) {
        Asked->ClearAsked();
        Sim.SetHolding(5, 0x112E, word);
        // An answer is scripted just for the words that raise a message, so that none is left over
        // for the next case.
        if (text)
            Asked->Answer(PromptAnswer::Ok);
        Form->CommandQueue += "01,03,11,20,00,0F";
        Drain();
        EXPECT_EQ(Messages(), text ? QStringList { QString::fromLatin1(text) } : QStringList()) << word;
        if (text) {
            EXPECT_EQ(Asked->Asked()[0].Caption, "Confirm");
        }
        EXPECT_EQ(page->EditFaultStatusWord->text(), QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper());
    }
    // The read-only text goes back into its field with the page.
    page->EditFaultStatusWord->setText("ABCD");
    page->StoreSettings();
    EXPECT_EQ(Form->TouSettings.FaultStatusWord, "ABCD");
}

TEST_F(QuorvaPTouPages, HolidayRulesGeneratedInTheDialogAreSentAndReadBack)
{
    auto* page = OpenHolidays();
    ASSERT_TRUE(page);
    TouPageTest::EnableHolidayYears(*page, Form->HolidayButtonEnabled, "2024", "2026");

    // Two rules: Christmas 2024 every year on schedule 5, and a one-off on schedule 14; the other
    // 48 rows are the meter's empty ones.
    Asked->OnDialog([](QDialog& d) {
        const TouPageTest::TRule rules[] = { { "12/25/2024", 1, 4 }, { "7/4/2025", 0, 13 } };
        TouPageTest::GenerateRules(
            static_cast<TFormTOUHolidayCodeDefination&>(d), "TFormQP5_TOUHolidayCodeDefination", rules);
    });
    // The click returns after the dialog has closed, so the callback above has run completely by
    // the next line and the page's pointer to the dialog must be empty again.
    page->ButtonHolidaySetting->click();
    EXPECT_EQ(Asked->Pending(), 0);
    EXPECT_FALSE(page->CodeDialog);
    // Year tables count from 0: 2025 holds the recurring 12-25 and the one-off 07-04, hence a
    // count of 2. The range covers three years, so the fourth table has no year and empty entries.
    // Generated schedules have no leading zero; the read-back adds it.
    TouPageTest::ExpectEditTexts(*page,
        { { "EditYearSettings1", "2024" }, { "EditHolidayNum2", "2" }, { "EditYear0Hiliday1", "12-25 5" },
            { "EditYear1Hiliday2", "07-04 14" }, { "EditYear2Hiliday1", "12-25 5" }, { "EditYearSettings4", "" },
            { "EditYear3Hiliday1", "00-00 00" } });
    EXPECT_EQ(Form->HolidayCodes.ActualDate[0], "12/25/2024") << "Generate stores the rules";

    Asked->Answer(PromptAnswer::Yes);
    page->ButtonSetTOUHolidaySetting->click();
    // Thirteen writes and the thirteen reads that follow them: the switch with the year range, ten
    // year tables, and the code table in two blocks.
    ASSERT_EQ(Form->CommandQueue.size(), 26);
    Drain();
    // The second year starts at 0x1500 + 92 = 0x155C; its second entry has the month at +3 and the
    // schedule at +5, and the count stands at +91. In the code table 0x0C19 is month 12, day 25,
    // and 0x1801 is year 24 with code 1. Schedules follow from 0xF664 as list positions, so
    // schedule 14 is stored as 13.
    TouPageTest::ExpectHoldings(Sim, 5,
        { { 0x112F, 1 }, { 0x1130, 2024 }, { 0x155C + 3, 7 }, { 0x155C + 5, 14 }, { 0x155C + 91, 2 },
            { 0xF600, 0x0C19 }, { 0xF601, 0x1801 }, { 0xF603, 0x1900 }, { 0xF665, 13 } });
    // Read back: the meter's two-digit form.
    EXPECT_EQ(Edit("EditYear0Hiliday1")->text(), "12-25 05");
    EXPECT_EQ(Form->HolidayCodes.ActualDate[1], "07/04/2025");

    // The flag survives a rebuild of the page; the box comes from the meter.
    Form->TouHolidaySettings.HoliSetEnable = TFlagWord();
    // The flag and the switch are set against each other on purpose of the check: after the page
    // is rebuilt, the button must follow the flag while the box follows the switch.
    Form->HolidayButtonEnabled = true;
    Win()->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(Win()->TreeViewSettings, "TOU"));
    Win()->TreeViewSettings->setCurrentItem(TFormDeviceUI::FindNodeByPath(Win()->TreeViewSettings, "TOU Holiday"));
    page = qobject_cast<TFrameQP5_TOUHolidaySettings*>(Shown());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->CheckHoliSetEnable->isChecked());
    EXPECT_TRUE(page->ButtonHolidaySetting->isEnabled());
}

TEST_F(QuorvaPTouPages, StoreWhileTheDialogIsOpenStoresItsRowsAndARowWithoutACodeIsRefused)
{
    auto* page = OpenHolidays("2.50");
    ASSERT_TRUE(page);
    page->CheckHoliSetEnable->click();
    Type(page->EditHolidayStartYear, "2024");
    Type(page->EditHolidayEndYear, "2024");
    Asked->OnDialog([this, page](QDialog& d) {
        auto& dialog = static_cast<TFormTOUHolidayCodeDefination&>(d);
        dialog.EditActualDate[0]->setText("1/1/2024");
        dialog.CBHolidayCode[0]->setCurrentIndex(-1);
        // The callback runs while the dialog is open, so storing the page must also take the
        // dialog's rows, including the -1 of a row whose code is not selected. No check is made at
        // this point; the refusal comes on sending.
        Win()->StoreSettingsFromPage();
        EXPECT_EQ(Form->HolidayCodes.ActualDate[0], "1/1/2024");
        EXPECT_EQ(Form->HolidayCodes.HolidayCode[0], -1);
        EXPECT_EQ(Form->TouHolidaySettings.HolidayStartYear, "2024");
        // A read-back meanwhile refreshes the dialog's rows too.
        Sim.SetHolding(5, 0xF602, { 0x0C19, 0x1801 });
        // 0x64 = 100 registers are the fifty rows of two words each. The words put at 0xF602 are
        // row 2, so its edit in the open dialog has to change to 12/25/2024.
        Form->CommandQueue += "01,03,F6,00,00,64";
        Drain();
        EXPECT_EQ(dialog.EditActualDate[1]->text(), "12/25/2024");
        EXPECT_EQ(page->CodeDialog, &dialog);
        dialog.ButtonClose->click();
    });
    page->ButtonHolidaySetting->click();
    EXPECT_FALSE(page->CodeDialog);
    // Closed: the page alone is stored.
    Form->HolidayCodes.ActualDate[0] = "1/1/2024";
    // With the dialog closed there are no rows to collect, so a date and code put straight into
    // the form must survive StoreSettings.
    Form->HolidayCodes.HolidayCode[0] = -1;
    page->StoreSettings();
    EXPECT_EQ(Form->HolidayCodes.ActualDate[0], "1/1/2024");

    // A dated row without a code goes nowhere: the message, and nothing queued.
    Asked->ClearAsked();
    // Two prompts come in this order: the question whether to send, then the refusal. That is why
    // the refusal is looked up as message 1 below; value() gives an empty text if it did not come.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetTOUHolidaySetting->click();
    EXPECT_EQ(Messages().value(1), "Holiday Code 1 Code: no item is selected");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());

    // A range the page accepts and the writer refuses.
    Form->HolidayCodes.HolidayCode[0] = 0;
    // The row is made complete, so the range is the one thing left to refuse: 2020 to 2030 is
    // eleven years counting both ends.
    Form->HolidayCodes.Sched[0] = 0;
    Type(page->EditHolidayStartYear, "2020");
    Type(page->EditHolidayEndYear, "2030");
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonSetTOUHolidaySetting->click();
    EXPECT_EQ(Messages().value(1), "The scope of Holiday-setting is more than 10!");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

// One rule in the dialog, generated over a range; what the page's year tables show.
struct TGenerateCase {
    // Becomes the last part of the test's name, where GoogleTest allows letters and digits, and it
    // must be unique among the cases.
    const char* Name;
    const char* Start;
    const char* End;
    const char* Date;
    // Position in the dialog's list, with -1 for no selection. The schedule below is a position
    // too, so 13 shows as schedule 14 in the year tables.
    int Code;
    int Sched;
    // Expected: per table year k, its text, count and first entry (empty: not checked).
    std::vector<std::tuple<int, const char*, const char*, const char*>> Years;
    const char* Message; // besides none
};

// Adds the parameter to the page fixture, so the generated cases use the same open, lookup and
// message helpers as the plain tests.
class QuorvaPHolidayGenerate : public QuorvaPTouPages, public ::testing::WithParamInterface<TGenerateCase> { };

TEST_P(QuorvaPHolidayGenerate, FillsThePagesYearTables)
{
    const TGenerateCase& c = GetParam();
    auto* page = OpenHolidays();
    ASSERT_TRUE(page);
    page->CheckHoliSetEnable->click();
    Type(page->EditHolidayStartYear, QString::fromLatin1(c.Start));
    Type(page->EditHolidayEndYear, QString::fromLatin1(c.End));
    Asked->OnDialog([&c](QDialog& d) {
        auto& dialog = static_cast<TFormTOUHolidayCodeDefination&>(d);
        dialog.EditActualDate[0]->setText(QString::fromLatin1(c.Date));
        dialog.CBHolidayCode[0]->setCurrentIndex(c.Code);
        dialog.CBSched[0]->setCurrentIndex(c.Sched);
        // The other forty-nine rows are emptied, so what appears in the year tables comes from the
        // case's single rule.
        for (std::size_t k = 1; k < dialog.EditActualDate.size(); ++k)
            dialog.EditActualDate[k]->clear(); // fewer than 50 rules
        dialog.ButtonGenerate->click();
    });
    if (c.Message)
        Asked->Answer(PromptAnswer::Ok);
    page->ButtonHolidaySetting->click();
    EXPECT_EQ(Messages(), c.Message ? QStringList { QString::fromLatin1(c.Message) } : QStringList());
    for (const auto& [k, year, count, first] : c.Years) {
        // The edits number differently: year and count edits from 1, the year in the entry edits
        // from 0. Table 0 is thus EditYearSettings1, EditHolidayNum1 and EditYear0Hiliday1.
        EXPECT_EQ(Edit(QStringLiteral("EditYearSettings%1").arg(k + 1))->text(), year) << k;
        EXPECT_EQ(Edit(QStringLiteral("EditHolidayNum%1").arg(k + 1))->text(), count) << k;
        EXPECT_EQ(Edit(QStringLiteral("EditYear%1Hiliday1").arg(k))->text(), first) << k;
    }
}

// Code 0 holds for one year and code 1 for each year of the range. The others shift by weekday:
// with code 2, 2 January 2012 is a Monday and moves to Sunday the 8th, and in 2013 the same date,
// a Wednesday, moves to Sunday the 6th. Code 5 moves Sunday 1 January 2012 to Monday, and code 6
// moves Saturday 31 December 2011 back to Friday.
INSTANTIATE_TEST_SUITE_P(Cases, QuorvaPHolidayGenerate,
    ::testing::Values(
        TGenerateCase { "OnceInItsYearOnly", "2024", "2033", "3/1/2025", 0, 0,
            { { 0, "2024", "0", "00-00 00" }, { 1, "2025", "1", "03-01 1" }, { 2, "2026", "0", "00-00 00" } },
            nullptr },
        TGenerateCase { "EveryYearFromTheFirst", "2024", "2033", "1/1/2024", 1, 13,
            { { 0, "2024", "1", "01-01 14" }, { 9, "2033", "1", "01-01 14" } }, nullptr },
        // The framework's generator lets a recurring rule dated before the range recur in it.
        TGenerateCase { "DatedBeforeTheRangeRecursInIt", "2024", "2033", "1/1/2022", 1, 0,
            { { 0, "2024", "1", "01-01 1" } }, nullptr },
        TGenerateCase { "FiveYearsLeaveTheOthersEmpty", "2010", "2014", "1/1/2010", 1, 0,
            { { 4, "2014", "1", "01-01 1" }, { 5, "", "0", "00-00 00" }, { 9, "", "0", "00-00 00" } }, nullptr },
        TGenerateCase { "SundayStaysMondayMovesOnToSunday", "2012", "2013", "1/2/2012", 2, 0,
            { { 0, "2012", "1", "01-08 1" }, { 1, "2013", "1", "01-06 1" } }, nullptr },
        TGenerateCase { "SaturdayToFridayAcrossTheYear", "2011", "2011", "12/31/2011", 6, 0,
            { { 0, "2011", "1", "12-30 1" } }, nullptr },
        TGenerateCase {
            "SundayToMonday", "2012", "2012", "1/1/2012", 5, 0, { { 0, "2012", "1", "01-02 1" } }, nullptr },
        TGenerateCase { "ARowWithoutACodeLeavesThePage", "2024", "2033", "1/1/2024", -1, 0,
            { { 0, "", "0", "00-00 00" } }, "The HolidayCode and SchedNum should not be null, please set the code." },
        TGenerateCase { "MoreThanTenYearsGenerateNothing", "2024", "2040", "1/1/2024", 1, 0,
            { { 0, "", "0", "00-00 00" } }, "The scope of Holiday-setting is more than 10!" }),
    [](const ::testing::TestParamInfo<TGenerateCase>& info) { return std::string(info.param.Name); });

TEST_F(QuorvaPTouPages, FullYearsAreNamedInTheOrderTheyFilled)
{
    auto* page = OpenHolidays();
    ASSERT_TRUE(page);
    page->CheckHoliSetEnable->click();
    Type(page->EditHolidayStartYear, "2024");
    Type(page->EditHolidayEndYear, "2025");
    Asked->OnDialog([](QDialog& d) {
        auto& dialog = static_cast<TFormTOUHolidayCodeDefination&>(d);
        // Twenty one-off rules in 2025, ten recurring from 2024 (2025 is full), twenty one-off in 2024.
        for (std::size_t k = 0; k < 50; ++k) {
            // Rows 1 to 20 are 1/1 to 1/20 of 2025, rows 21 to 30 are 2/1 to 2/10 recurring from
            // 2024, and rows 31 to 50 are 3/1 to 3/20 of 2024. So 2025 reaches its 30 entries at
            // row 30 and 2024 at row 50, which gives the order 2025,2024 in the message.
            const int kind = k < 20 ? 0 : (k < 30 ? 1 : 2);
            const int day = static_cast<int>(k) + 1 - (kind == 0 ? 0 : (kind == 1 ? 20 : 30));
            dialog.EditActualDate[k]->setText(
                QStringLiteral("%1/%2/%3").arg(kind + 1).arg(day).arg(kind == 0 ? 2025 : 2024));
            dialog.CBHolidayCode[k]->setCurrentIndex(kind == 1 ? 1 : 0);
            dialog.CBSched[k]->setCurrentIndex(0);
        }
        dialog.ButtonGenerate->click();
    });
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonHolidaySetting->click();
    EXPECT_EQ(Messages(), QStringList { "In 2025,2024,the extra holiday schedules is invalid" });
    EXPECT_EQ(Edit("EditHolidayNum1")->text(), "30");
    EXPECT_EQ(Edit("EditHolidayNum2")->text(), "30");
    EXPECT_EQ(Edit("EditYear1Hiliday30")->text(), "02-10 1");
    EXPECT_EQ(Edit("EditYear0Hiliday30")->text(), "03-20 1");
}

TEST_F(QuorvaPTouPages, SaveKeepsOtherSectionsAndLoadReadsASettingsFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("codes.pmt");
    {
        // The file exists beforehand with a foreign section and with another key in the section
        // that Save uses; both must still be there afterwards.
        IniFile ini(file);
        ini.WriteString("Other", "Key", "kept");
        ini.WriteString("Quorva-P5", "CT1", "150");
        ASSERT_TRUE(ini.UpdateFile());
    }
    auto* page = OpenHolidays();
    ASSERT_TRUE(page);
    page->CheckHoliSetEnable->click();
    Asked->OnDialog([](QDialog& d) {
        auto& dialog = static_cast<TFormTOUHolidayCodeDefination&>(d);
        EXPECT_EQ(dialog.findChild<QPushButton*>("ButtonSave")->text(), "Save");
        // Index 2 is the third row, and the keys in the file count from 1, so it is saved under
        // ActualDate3, HolidayCode3 and Sched3.
        dialog.EditActualDate[2]->setText("5/1/2026");
        dialog.CBHolidayCode[2]->setCurrentIndex(3);
        dialog.CBSched[2]->setCurrentIndex(7);
        dialog.ButtonSave->click();
        dialog.ButtonClose->click();
    });
    // The file choice is scripted before the click, because the Save inside the dialog asks for it
    // while that click is still running.
    Asked->AnswerFile(file);
    page->ButtonHolidaySetting->click();
    const IniFile saved(file);
    EXPECT_EQ(saved.ReadString("Other", "Key", ""), "kept");
    EXPECT_EQ(saved.ReadString("Quorva-P5", "CT1", ""), "150");
    EXPECT_EQ(saved.ReadString("Quorva-P5", "ActualDate3", ""), "5/1/2026");
    // The default -5 is neither a list position nor the -1 of an empty selection, so a key that
    // was not written cannot pass for a saved value.
    EXPECT_EQ(saved.ReadInteger("Quorva-P5", "HolidayCode3", -5), 3);
    EXPECT_EQ(saved.ReadInteger("Quorva-P5", "Sched3", -5), 7);
    EXPECT_EQ(Form->HolidayCodes.ActualDate[2], "00/00/2000") << "Close stores nothing";

    // A device-settings file exported by the program loads as a holiday-code file.
    const QString exported = dir.filePath("device.pmt");
    Form->HolidayCodes.ActualDate[4] = "11/11/2027";
    Form->HolidayCodes.HolidayCode[4] = 1;
    Form->HolidayCodes.Sched[4] = 2;
    Form->ExportSettingsFile(exported, false);
    // Empties the form after the export, so the values the dialog shows after Load can come from
    // the file alone.
    Form->HolidayCodes = {};
    Asked->OnDialog([](QDialog& d) {
        auto& dialog = static_cast<TFormTOUHolidayCodeDefination&>(d);
        dialog.ButtonLoad->click();
        EXPECT_EQ(dialog.EditActualDate[4]->text(), "11/11/2027");
        EXPECT_EQ(dialog.CBHolidayCode[4]->currentIndex(), 1);
        EXPECT_EQ(dialog.CBSched[4]->currentIndex(), 2);
        dialog.ButtonClose->click();
    });
    Asked->AnswerFile(exported);
    page->ButtonHolidaySetting->click();
    EXPECT_EQ(Asked->Pending(), 0);
}

} // namespace
