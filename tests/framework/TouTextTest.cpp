// The shared TOU and holiday text conversions, the holiday-code rules and file, and the
// holiday-code dialog driven through its buttons on a page of the three families' shape.

#include "IniFile.h"
#include "Prompts.h"
#include "frmTOUHolidayCodeDefination.h"
#include "glbHolidayCodes.h"
#include "glbMain.h"
#include "glbTouText.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace TouText;

namespace {

// Each table row holds a lambda instead of a ready value, so a conversion runs inside the loop and
// a mismatch is reported under the row's name.
TEST(TouText, ConversionsBothWays)
{
    // Compacting puts one zero in front of a part shorter than two characters, so "3" becomes "03"
    // and an empty part becomes a single "0". That is why "1--3" gives the five characters 01003.
    // The field functions then write each pair as hex: "12252024" becomes 0C, 19, 18, with the
    // century dropped. A week always yields seven words: missing days and unreadable items become
    // 0, and an eighth item is ignored.
    const struct {
        const char* Name;
        std::function<QString()> Got;
        const char* Want;
    } cases[] = {
        { "compact season without zeros", [] { return CompactDateTimeText("3-1 2"); }, "030102" },
        { "compact segment", [] { return CompactDateTimeText("23:59 3"); }, "235903" },
        { "compact billing time", [] { return CompactDateTimeText("5 8:0:0"); }, "05080000" },
        { "blank in front", [] { return CompactDateTimeText(" \t3-1 2"); }, "030102" },
        { "compact date", [] { return CompactDateTimeText("1/2/2024"); }, "01022024" },
        { "empty part", [] { return CompactDateTimeText("1--3"); }, "01003" },
        { "empty text", [] { return CompactDateTimeText(""); }, "0" },
        { "three words", [] { return DigitPairsToThreeWordFields("030102"); }, ",00,03,00,01,00,02" },
        { "billing words", [] { return DigitPairsToWordFields("05080000"); }, ",00,05,00,08,00,00,00,00" },
        { "holiday bytes", [] { return HolidayDateToByteFields("12252024"); }, ",0C,19,18" },
        { "short week", [] { return WeekScheduleToWordFields("1,2,3"); },
            ",00,01,00,02,00,03,00,00,00,00,00,00,00,00" },
        { "bad week item", [] { return WeekScheduleToWordFields("1,x,3,4,5,6,7,8"); },
            ",00,01,00,00,00,03,00,04,00,05,00,06,00,07" },
        { "two digits", [] { return TwoDigitText(7) + TwoDigitText(150); }, "07150" },
        { "season text", [] { return FormatMonthDayId(12, 25, 7); }, "12-25 07" },
        { "segment text", [] { return FormatTimeTariff(6, 30, 1); }, "06:30 01" },
        { "holiday table date", [] { return FormatHolidayTableDate(0x0C19, 0x1803); }, "12/25/2024" },
        { "week schedule",
            [] {
                // Seven words, one for each day; the last value, 14, shows that two-digit ids pass
                // through unpadded.
                const std::uint16_t w[7] = { 1, 2, 3, 4, 5, 6, 14 };
                return FormatWeekSchedule(w);
            },
            "01,02,03,04,05,06,14" },
        { "date", [] { return FormatMonthDayYear(QDate(2024, 3, 5)); }, "03/05/2024" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Got(), QString::fromLatin1(c.Want)) << c.Name;
    EXPECT_EQ(ParseMonthDayYear("03/05/2024"), QDate(2024, 3, 5));
    // The text has the right shape but February 2024 ends on the 29th, so the calendar check is
    // what refuses it.
    EXPECT_THROW(ParseMonthDayYear("02/30/2024"), EConvertError);
    EXPECT_THROW(DigitPairsToThreeWordFields("0301"), EConvertError) << "a missing part";
    try {
        // Compacting does not check for digits: "3-x 2" becomes "030x02", and the error appears
        // only when the pair "0x" is converted, which is why the message quotes "0x" and not "x".
        DigitPairsToThreeWordFields(CompactDateTimeText("3-x 2"));
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'0x' is not a valid integer value");
    }
}

// Fills the rows from the front in the order given; the list must not be longer than the row
// arrays, as the loop does not check k. Codes and schedules are stored as given, with the schedule
// counted from zero.
THolidayCodeRows Rules(std::initializer_list<std::tuple<const char*, int, int>> rows)
{
    THolidayCodeRows r;
    std::size_t k = 0;
    for (const auto& [date, code, sched] : rows) {
        r.ActualDate[k] = QString::fromLatin1(date);
        r.HolidayCode[k] = code;
        r.Sched[k] = sched;
        ++k;
    }
    // Continues from the k the first loop stopped at, so Rules({}) yields a table with no dates
    // and no choices at all.
    for (; k < r.ActualDate.size(); ++k) { // never filled in: no choice either
        r.HolidayCode[k] = -1;
        r.Sched[k] = -1;
    }
    return r;
}

TEST(TouText, EntriesAreTakenPartByPartInsideTheirRows)
{
    // The last arguments bound the id: seasons take schedules up to 14, and segments take tariffs
    // from 0 to 3. The row's title becomes the start of its refusal messages.
    const QList<TKeyedDomain> rows = MonthDayIdRows("TimeZone1", "TOU Season 1", 14)
        + TimeTariffRows("DayTime1_1", "TOU Schedule #1 Segment 1", 0, 3);
    using W = std::array<std::uint16_t, 3>;
    // The forms typed and read back: parts at their separators, one digit or two, or digit pairs.
    for (const auto& [text, words] : { std::pair { "03-01 02", W { 3, 1, 2 } }, std::pair { "3-1 2", W { 3, 1, 2 } },
             std::pair { " 10-1 12 ", W { 10, 1, 12 } }, std::pair { "030102", W { 3, 1, 2 } },
             std::pair { "0301 02", W { 3, 1, 2 } }, std::pair { "02-29 01", W { 2, 29, 1 } },
             std::pair { "00-00 00", W { 0, 0, 0 } } })
        EXPECT_EQ(TakeMonthDayId(rows, "TimeZone1", text), words) << text;
    // The all-zero entry is accepted as a whole although month 00 is refused in "00-01 01" below.
    // "02-29 01" passes because an entry without a year cannot rule out a leap day.
    EXPECT_EQ(TakeTimeTariff(rows, "DayTime1_1", "8:30 2"), (W { 8, 30, 2 }));
    EXPECT_EQ(TakeTimeTariff(rows, "DayTime1_1", "00:00 00"), (W { 0, 0, 0 })) << "the meter's empty entry";
    // Turns a refusal into its message and success into an empty string, so the table below can
    // hold both. Any other exception type passes through and fails the test.
    const auto refusal = [&rows](const std::function<void()>& take) {
        try {
            take();
        } catch (const ESettingsFieldError& e) {
            return QString::fromStdString(e.what());
        }
        return QString();
    };
    // The shape is checked before the parts: "0301" lacks its third pair and gets the form
    // message, while "03-x 02" has three parts and gets a message naming the Day. The day is
    // checked against its month, so 31 is refused for month 11.
    for (const auto& [text, message] : {
             // Read digit by digit (as the Ombrel 850 once did) this was October 11, schedule 2.
             std::pair { "10-1 12", "" },
             std::pair { "10-1 15", "TOU Season 1 Schedule: '15' is out of range (1~14)" },
             std::pair { "00-01 01", "TOU Season 1 Month: '00' is out of range (1~12)" },
             std::pair { "11-31 01", "TOU Season 1 Day: '31' is not a day of month 11" },
             std::pair { "", "TOU Season 1: '' is not an entry of the form MM-DD ID" },
             std::pair { "0301", "TOU Season 1: '0301' is not an entry of the form MM-DD ID" },
             std::pair { "03-x 02", "TOU Season 1 Day: 'x' is not a valid number" },
         })
        EXPECT_EQ(refusal([&] { TakeMonthDayId(rows, "TimeZone1", text); }), message) << text;
    EXPECT_EQ(refusal([&] { TakeTimeTariff(rows, "DayTime1_1", "12:60 1"); }),
        "TOU Schedule #1 Segment 1 Minute: '60' is out of range (0~59)");

    // A file's entry is refused naming key and value; an unknown key stays the file's own.
    QTemporaryDir dir;
    IniFile ini(dir.filePath("s.ini"));
    ini.WriteString("T", "TimeZone1", "03-01 02");
    ini.WriteString("T", "Other", "13-13 13");
    // DayTime1_1 has a row but is not in the file yet, and that is no error either. Other holds a
    // value that would be out of range, but no row has its key.
    EXPECT_NO_THROW(CheckFileEntries(ini, "T", rows));
    ini.WriteString("T", "DayTime1_1", "24:00 01");
    EXPECT_EQ(refusal([&] { CheckFileEntries(ini, "T", rows); }),
        "The settings file's value DayTime1_1=24:00 01 is refused: TOU Schedule #1 Segment 1 Hour: '24' is out of "
        "range "
        "(0~23)");
}

// Slots within a year follow the order of the rules, not of the dates, so the expected positions
// below depend on the order of the list passed in.
TEST(HolidayCodes, RulesPlacedByCodeAndYear)
{
    // Code 2 from a Monday, code 6 from a Saturday (and on a Sunday the next year), code 1 dated
    // before the range, code 0 in its own year only, code 3 from a Sunday across the year's end.
    const THolidayGenerateResult r
        = GenerateHolidayYears(Rules({ { "01/02/2023", 2, 0 }, { "07/04/2020", 6, 1 }, { "7/4/2015", 1, 2 },
                                   { "01/01/2021", 0, 13 }, { "12/31/2023", 3, 4 } }),
            "2020", "2023");
    ASSERT_EQ(r.Outcome, THolidayGenerateOutcome::Generated);
    const THolidayYearTable& t = r.Table;
    EXPECT_EQ(t.YearTexts[0], "2020");
    EXPECT_EQ(t.YearTexts[3], "2023");
    EXPECT_EQ(t.YearTexts[4], "");
    // The rules dated 2021 and 2023 add nothing here, because a rule has no effect in years before
    // its own date.
    EXPECT_EQ(t.YearCounts[0], 2); // 7/4/2015 code 1 and 07/04/2020 code 6
    // July 4, 2020 is a Saturday, so code 6 moves it back to Friday the 3rd. The text shows the
    // schedule counted from one: the stored 1 appears as 2.
    EXPECT_EQ(t.YearHolidays[0][0], "07-03 2");
    EXPECT_EQ(t.YearHolidays[0][1], "07-04 3");
    EXPECT_EQ(t.YearHolidays[1][0], "07-05 2") << "a Sunday moves to the Monday";
    // The code 0 rule takes the third slot, after the two recurring ones, although its date is the
    // earliest of the year.
    EXPECT_EQ(t.YearHolidays[1][2], "01-01 14");
    EXPECT_EQ(t.YearCounts[1], 3);
    // January 2, 2023 is a Monday, and code 2 places the holiday on the Sunday six days later.
    EXPECT_EQ(t.YearHolidays[3][0], "01-08 1");
    // December 31, 2023 is a Sunday, so code 3 moves it to January 1. The text carries no year, so
    // the entry still counts among those of 2023.
    EXPECT_EQ(t.YearHolidays[3][3], "01-01 5") << "moved into the next year, kept in its slot";
    EXPECT_EQ(t.YearCounts[4], 0);
    // Years outside the range keep an empty year text, a count of 0 and the all-zero entry in
    // their slots.
    EXPECT_EQ(t.YearHolidays[4][0], "00-00 00");
    EXPECT_TRUE(t.FullYears.isEmpty());
}

TEST(HolidayCodes, FullYearsMissingChoicesAndRanges)
{
    // Thirty rules in 2024 fill it; a thirty-first is left out; a recurring rule goes on after it.
    THolidayCodeRows rows = Rules({});
    // Code 0 keeps these thirty dates in 2024 alone, so 2025 starts empty and the recurring rule
    // below gets its first slot.
    for (int n = 0; n < 30; ++n) {
        rows.ActualDate[static_cast<std::size_t>(n)] = QStringLiteral("01/%1/2024").arg(n + 1, 2, 10, QLatin1Char('0'));
        rows.HolidayCode[static_cast<std::size_t>(n)] = 0;
        rows.Sched[static_cast<std::size_t>(n)] = 0;
    }
    rows.ActualDate[30] = QStringLiteral("12/25/2024");
    rows.HolidayCode[30] = 1;
    rows.Sched[30] = 1;
    THolidayGenerateResult r = GenerateHolidayYears(rows, "2024", "2025");
    EXPECT_EQ(r.Outcome, THolidayGenerateOutcome::Generated);
    // The count stops at thirty: the December rule finds no slot in 2024, yet it is not dropped
    // for 2025.
    EXPECT_EQ(r.Table.YearCounts[0], 30);
    EXPECT_EQ(r.Table.YearHolidays[0][29], "01-30 1");
    EXPECT_EQ(r.Table.FullYears, QStringList { "2024" });
    EXPECT_EQ(r.Table.YearHolidays[1][0], "12-25 2");

    // A dated row without a schedule stops the table; undated rows never do.
    rows = Rules({ { "12/25/2024", 3, -1 } });
    EXPECT_EQ(GenerateHolidayYears(rows, "2024", "2024").Outcome, THolidayGenerateOutcome::MissingChoice);
    rows = Rules({ { "", 3, -1 }, { "12/25/2024", 1, 0 } });
    // The undated first row also has schedule -1, so this shows that the date is looked at before
    // the choices.
    EXPECT_EQ(GenerateHolidayYears(rows, "2024", "2024").Outcome, THolidayGenerateOutcome::Generated);

    // 2020 to 2030 is eleven years with both ends counted, one more than the table holds.
    EXPECT_EQ(GenerateHolidayYears(rows, "2020", "2030").Outcome, THolidayGenerateOutcome::RangeTooLong);
    r = GenerateHolidayYears(rows, "2025", "2024");
    // A range that ends before it starts covers no year, so even the first slot stays unused.
    EXPECT_EQ(r.Table.YearTexts[0], "");
    EXPECT_EQ(r.Table.YearCounts[0], 0);
    EXPECT_THROW(GenerateHolidayYears(rows, "20x0", "2024"), EConvertError);
    // 2025 is not a leap year, so the rule's own date cannot be encoded and the error reaches the
    // caller.
    EXPECT_THROW(GenerateHolidayYears(Rules({ { "02/29/2025", 2, 0 } }), "2025", "2025"), EConvertError);
}

// A ten-year page as the three families lay it out, as far as the dialog uses it.
class HolidayPage : public QWidget {
public:
    HolidayPage()
    {
        for (const QString& name : { QStringLiteral("EditHolidayStartYear"), QStringLiteral("EditHolidayEndYear") })
            Add(name);
        // The numbering is mixed and has to match what the dialog looks up: year texts and counts
        // are numbered from 1, but the year in the entry names starts at 0. EditYear1Hiliday30 is
        // therefore the thirtieth entry of the second year, next to EditHolidayNum2. The spelling
        // "Hiliday" is part of the name.
        for (int k = 0; k < 10; ++k) {
            Add(QStringLiteral("EditYearSettings%1").arg(k + 1));
            Add(QStringLiteral("EditHolidayNum%1").arg(k + 1));
            for (int i = 0; i < 30; ++i)
                Add(QStringLiteral("EditYear%1Hiliday%2").arg(k).arg(i + 1));
        }
        Update = new QPushButton(this);
        Update->setObjectName(QStringLiteral("ButtonUpdateDevice"));
    }
    // Returns null for a name that does not exist, and the tests use the result unchecked, so
    // names must match exactly.
    QLineEdit* Edit(const QString& name) const { return findChild<QLineEdit*>(name); }
    QPushButton* Update = nullptr;

private:
    void Add(const QString& name)
    {
        new QLineEdit(this);
        // The edit just created with this parent is the last child, so back() is that edit.
        children().back()->setObjectName(name);
    }
};

// The dialog's Generate button and the page's update button share one object name here, so a
// search by name has to start from the right widget. The %s in FullYearsText is replaced by the
// full years.
const THolidayCodeDialogStyle OmbrelLike { .ObjectName = "TFormOmb850_TOUHolidayCodeDefination",
    .GenerateButtonName = "ButtonUpdateDevice",
    .PageUpdateButtonName = "ButtonUpdateDevice",
    .FullYearsText = "In %s, the extra holiday schedules is invalid.",
    .SaveLoadFirst = false };

TEST(HolidayCodeDialog, SaveKeepsOtherSectionsAndLoadReadsMissingChoicesAsNone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("codes.pmt");
    {
        // The inner block closes the file before the dialog reads and rewrites it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[QuorvaKT]\r\nTariffNo.=4\r\n[Quorva-P5]\r\nActualDate1=01/01/2000\r\nOther=7\r\n");
    }
    HolidayPage page;
    THolidayCodeRows rows = Rules({ { "12/25/2024", 3, 2 }, { "07/04/2020", 6, 13 } });
    ScriptedPrompts asked;
    // The file name has to be queued before the click, because the prompt takes its answer while
    // the click is being handled.
    asked.AnswerFile(file);
    TFormTOUHolidayCodeDefination dialog(page, rows, OmbrelLike);
    EXPECT_EQ(dialog.objectName(), "TFormOmb850_TOUHolidayCodeDefination");
    ASSERT_TRUE(dialog.findChild<QPushButton*>("ButtonUpdateDevice"));
    dialog.EditActualDate[2]->setText("1/1/2025"); // typed, not stored: Save writes the controls
    dialog.ButtonSave->click();
    const IniFile saved(file);
    EXPECT_EQ(saved.ReadString("QuorvaKT", "TariffNo.", ""), "4");
    EXPECT_EQ(saved.ReadString("Quorva-P5", "Other", ""), "7");
    // The date of 2000 that was in the file is replaced, while the unrelated key Other in the same
    // section survives.
    EXPECT_EQ(saved.ReadString("Quorva-P5", "ActualDate1", ""), "12/25/2024");
    EXPECT_EQ(saved.ReadString("Quorva-P5", "ActualDate3", ""), "1/1/2025");
    // Keys count rows from 1, but the value is the stored schedule counted from zero: 13 here is
    // shown as "14" in the list after loading.
    EXPECT_EQ(saved.ReadInteger("Quorva-P5", "Sched2", 0), 13);
    // The default of 0 differs from the expected -1, so this passes only if the key was really
    // written for a row without a choice.
    EXPECT_EQ(saved.ReadInteger("Quorva-P5", "HolidayCode3", 0), -1);
    EXPECT_EQ(rows.ActualDate[2], "") << "Save stores nothing";

    // Load back into a fresh dialog; a file without the code keys gives no choice, not "0".
    THolidayCodeRows empty;
    TFormTOUHolidayCodeDefination other(page, empty, OmbrelLike);
    asked.AnswerFile(file);
    other.ButtonLoad->click();
    EXPECT_EQ(other.EditActualDate[0]->text(), "12/25/2024");
    EXPECT_EQ(other.CBHolidayCode[0]->currentText(), "3");
    EXPECT_EQ(other.CBSched[1]->currentText(), "14");
    EXPECT_EQ(other.EditActualDate[2]->text(), "1/1/2025");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[quorva-p5]\r\nActualDate1=12/25/2024\r\n");
    }
    asked.AnswerFile(file);
    other.ButtonLoad->click();
    // The earlier load had selected code 3 in this row, so -1 shows that loading clears a choice
    // the file does not give.
    EXPECT_EQ(other.CBHolidayCode[0]->currentIndex(), -1);
    EXPECT_EQ(other.CBSched[0]->currentIndex(), -1);
    // Each click used up exactly the answers queued for it, so no prompt was skipped.
    EXPECT_EQ(asked.Pending(), 0);
}

TEST(HolidayCodeDialog, GenerateFillsThePageStoresTheRowsAndWarnsOfFullYears)
{
    HolidayPage page;
    page.Edit("EditHolidayStartYear")->setText("2024");
    page.Edit("EditHolidayEndYear")->setText("2025");
    // Must be set before the dialog is built, which is when the state of its own Generate button
    // is checked below.
    page.Update->setEnabled(false);
    THolidayCodeRows rows;
    TFormTOUHolidayCodeDefination dialog(page, rows, OmbrelLike);
    EXPECT_FALSE(dialog.ButtonGenerate->isEnabled()) << "follows the page's Update Device";
    EXPECT_EQ(dialog.CBHolidayCode[0]->currentIndex(), 0);
    // The code lists stay at index 0, their start value for default rows, so these rules apply in
    // 2025 alone. Thirty of them fill that year exactly, which is already enough for the warning.
    for (int n = 0; n < 30; ++n) {
        dialog.EditActualDate[static_cast<std::size_t>(n)]->setText(QStringLiteral("3/%1/2025").arg(n + 1));
        dialog.CBSched[static_cast<std::size_t>(n)]->setCurrentIndex(1);
    }
    for (int n = 30; n < 50; ++n) { // rows left without a date take no part
        dialog.CBHolidayCode[static_cast<std::size_t>(n)]->setCurrentIndex(-1);
        dialog.CBSched[static_cast<std::size_t>(n)]->setCurrentIndex(-1);
    }
    ScriptedPrompts asked;
    asked.Answer(PromptAnswer::Ok);
    // The handler is called directly because click() does nothing on a disabled button, and
    // Generate is disabled here.
    dialog.ButtonGenerateClick();
    ASSERT_EQ(asked.Asked().size(), 1);
    EXPECT_EQ(asked.Asked()[0].Text, "In 2025, the extra holiday schedules is invalid.");
    EXPECT_EQ(asked.Asked()[0].Caption, "Confirm");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(page.Edit("EditYearSettings1")->text(), "2024");
    // The rules are all dated 2025, so 2024 is in range with no holidays: its year is shown, its
    // count is 0 and its slots hold the all-zero entry.
    EXPECT_EQ(page.Edit("EditHolidayNum1")->text(), "0");
    EXPECT_EQ(page.Edit("EditYearSettings3")->text(), "");
    EXPECT_EQ(page.Edit("EditHolidayNum2")->text(), "30");
    EXPECT_EQ(page.Edit("EditYear1Hiliday30")->text(), "03-30 2");
    EXPECT_EQ(page.Edit("EditYear0Hiliday1")->text(), "00-00 00");
    // The rows keep the text as typed, without a leading zero, while the page entry for the same
    // date is padded to "03-30".
    EXPECT_EQ(rows.ActualDate[29], "3/30/2025");
    EXPECT_EQ(rows.Sched[49], -1);

    // A dated row without a schedule: the message, the page stays, the rows are stored.
    dialog.CBSched[0]->setCurrentIndex(-1);
    dialog.EditActualDate[0]->setText("1/1/2024");
    asked.Answer(PromptAnswer::Ok);
    dialog.ButtonGenerateClick();
    // Index 1, because the list of asked prompts still holds the warning from the first run.
    EXPECT_EQ(asked.Asked()[1].Text, "The HolidayCode and SchedNum should not be null, please set the code.");
    EXPECT_EQ(page.Edit("EditHolidayNum2")->text(), "30");
    EXPECT_EQ(rows.ActualDate[0], "1/1/2024");

    // More than ten years is refused before anything is generated.
    page.Edit("EditHolidayEndYear")->setText("2034");
    asked.ClearAsked();
    asked.Answer(PromptAnswer::Ok);
    dialog.ButtonGenerateClick();
    // Row 0 still lacks a schedule, yet just the range message appears, so the range is checked
    // before the rows.
    ASSERT_EQ(asked.Asked().size(), 1);
    EXPECT_EQ(asked.Asked()[0].Text, "The scope of Holiday-setting is more than 10!");
    EXPECT_EQ(page.Edit("EditYearSettings1")->text(), "2024");
}

TEST(HolidayCodeDialog, AnErrorLeavesThePageAndStillNamesTheFullYears)
{
    HolidayPage page;
    page.Edit("EditHolidayStartYear")->setText("2025");
    page.Edit("EditHolidayEndYear")->setText("2026");
    // A marker value: thirty holidays are generated for 2025 before the error, so a page written
    // early would show 30 here.
    page.Edit("EditHolidayNum1")->setText("7");
    THolidayCodeRows rows = Rules({});
    for (std::size_t n = 0; n < 30; ++n) {
        rows.ActualDate[n] = QStringLiteral("4/%1/2025").arg(n + 1);
        rows.HolidayCode[n] = 0;
        rows.Sched[n] = 0;
    }
    rows.ActualDate[30] = "02/29/2026"; // no such day for a weekday rule
    rows.HolidayCode[30] = 2;
    rows.Sched[30] = 0;
    TFormTOUHolidayCodeDefination dialog(page, rows, OmbrelLike);
    ScriptedPrompts asked;
    // Two answers, since the warning about full years and the error message are separate prompts,
    // shown in that order.
    asked.Answer(PromptAnswer::Ok).Answer(PromptAnswer::Ok);
    dialog.ButtonGenerate->click();
    ASSERT_EQ(asked.Asked().size(), 2);
    EXPECT_EQ(asked.Asked()[0].Text, "In 2025, the extra holiday schedules is invalid.");
    EXPECT_EQ(asked.Asked()[1].Text, "Invalid argument to date encode");
    EXPECT_EQ(asked.Asked()[1].Caption, "Error");
    EXPECT_EQ(page.Edit("EditHolidayNum1")->text(), "7") << "the page is not changed";
    // The dialog closes as accepted even though generation failed, so the result alone does not
    // tell a caller that the page was filled.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

} // namespace
