// The Ombrel 850 TOU page, ten-year holiday page, holiday-code dialog and Send All, with the real
// device window on a simulated meter.

#include "Ombrel850WindowFixture.h"

#include "TouPageTestUtil.h"
#include "frmOmb850_TOUHolidayCodeDefination.h"
#include "frmOmb850_TOUSettings.h"
#include "frmOmb850_TenYearHoliday.h"
#include "glbOmbrel850Reads.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Shows the TOU and holiday pages in the device window and checks them against a simulated meter.
// Open selects a page and drains its reads, so a test starts from values that came from the meter.
// From there a test either calls Feed to hand the form a single reply block, or clicks a button
// and calls Drain to run the queued requests against Sim. Answers to message boxes and dialogs are
// scripted in Asked before the click that opens them. The Send All tests build on the same fixture
// but fill the settings without opening each page.
class Ombrel850TouPages : public Ombrel850Window {
protected:
    void Open(const char* node)
    {
        CreateWindowed(1);
        Start();
        Win()->PageControlIndex->setCurrentIndex(1);
        // The settings tree is on tab 1, and node is the last part of the path, such as "TOU". The
        // reads that follow the selection are run by Drain.
        Select(Win()->TreeViewSettings, QStringLiteral("Power Meter > ") + node);
        Drain();
    }
    // Gives null when another page is shown. The page is looked up on each call because PageFrame
    // changes with the selection, so a pointer kept from earlier may no longer be the current
    // page.
    TFrameOmb850_TOUSettings* Tou() const { return dynamic_cast<TFrameOmb850_TOUSettings*>(Win()->PageFrame); }
    TFrameOmb850_TenYearHoliday* Holidays() const
    {
        return dynamic_cast<TFrameOmb850_TenYearHoliday*>(Win()->PageFrame);
    }
    QLineEdit* Edit(const QString& name) const { return Win()->PageFrame->findChild<QLineEdit*>(name); }
    // Update Device with Yes to "Confirm" (a serial connection has no password gate).
    void UpdateDevice(QPushButton* button)
    {
        // The box opens during the click, so its answer has to be in place first.
        Asked->Answer(PromptAnswer::Yes);
        button->click();
    }
};

TEST_F(Ombrel850TouPages, TouPageShowsReloadsAndSends)
{
    Open("TOU");
    TFrameOmb850_TOUSettings* page = Tou();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->EditTimeZone[0]->text(), "01-01 01");
    EXPECT_TRUE(page->CheckBoxWeekend[6]->isChecked()) << "Sunday";
    EXPECT_TRUE(page->RadioButtonEndofMonth->isChecked());
    EXPECT_EQ(page->CBDSTStartMonth1->currentText(), "Mar");
    EXPECT_TRUE(page->ButtonTOUSetting->isEnabled());
    EXPECT_FALSE(page->ButtonResetInitiallization->isEnabled());

    // An accepted reply replaces unsent edits; one of another count does not.
    page->EditDayTime[7][0]->setText("11:11 02");
    page->EditTimeZone[0]->setText("05-05 05");
    // The eighth schedule has 14 segments of three registers, 42 in all. A reply of 41 is ignored
    // and the typed text stays.
    Feed(0x1200, QVector<std::uint16_t>(41, 0));
    EXPECT_EQ(page->EditDayTime[7][0]->text(), "11:11 02");
    Feed(0x1200, QVector<std::uint16_t>(42, 0));
    EXPECT_EQ(page->EditDayTime[7][0]->text(), "00:00 00");
    // The reply was for a day schedule, yet the season typed above is gone too: an accepted block
    // reloads the whole page from the stored settings.
    EXPECT_EQ(page->EditTimeZone[0]->text(), "01-01 01");

    // The restore tick enables its button at once and is sent by Update Device.
    page->CheckResetInitialization->click();
    EXPECT_TRUE(page->ButtonResetInitiallization->isEnabled());
    page->CheckResetInitialization->click();
    EXPECT_FALSE(page->ButtonResetInitiallization->isEnabled());
    // The third click leaves the box ticked, so the restore goes out with the update below.
    page->CheckResetInitialization->click();
    page->EditTimeZone[1]->setText("06-15 02");
    UpdateDevice(page->ButtonTOUSetting);
    ASSERT_FALSE(Form->CommandQueue.isEmpty());
    // A request is queued as hex bytes parted by commas, so this ending is the word 0x0001 twice.
    EXPECT_TRUE(Form->CommandQueue[0].endsWith(",00,01,00,01")) << Form->CommandQueue[0].toStdString();
    Drain();
    // This is the month of the second season, 6 from "06-15 02".
    EXPECT_EQ(Sim.Holding(5, 0x10B3), 6);
    EXPECT_EQ(Sim.Holding(5, 0x109E), 0) << "the meter took the restore";
    EXPECT_EQ(Tou()->EditTimeZone[1]->text(), "06-15 02");
    // The restore is a one-time order: once the meter has cleared its register, the read-back
    // unticks the box and disables the button again.
    EXPECT_FALSE(Tou()->CheckResetInitialization->isChecked());
    EXPECT_FALSE(Tou()->ButtonResetInitiallization->isEnabled());
}

TEST_F(Ombrel850TouPages, FaultBitsAreToldOnTheStatusBlock)
{
    Open("TOU");
    struct Case {
        std::uint16_t Word1;
        std::uint16_t Word2;
        const char* Text; // nullptr: no box
    };
    // Only low bits give a message here, as the 0xFF00 case shows. Bits of the second word count
    // from 0 and schedules from 1, so 0x0002, bit 1, names schedule 2. When both words have a
    // fault, the two lines share one box.
    const Case cases[] = { { 0, 0, nullptr }, { 0xFF00, 0xFF00, nullptr }, { 0x0008, 0, "Season number is exceed." },
        { 0x0001, 0x0002, "Tariff Number is error.\r\nSetting status of schedule number 2 is error." } };
    for (const Case& c : cases) {
        // Each case counts its own boxes, so those of the case before are dropped.
        Asked->ClearAsked();
        if (c.Text)
            Asked->Answer(PromptAnswer::Ok);
        // The block is fed at its full 15 registers. The two fault words come first and the others
        // are simply 1.
        QVector<std::uint16_t> header(15, 1);
        header[0] = c.Word1;
        header[1] = c.Word2;
        Feed(0x1090, header);
        if (!c.Text) {
            EXPECT_TRUE(Asked->Asked().isEmpty());
            continue;
        }
        ASSERT_EQ(Asked->Asked().size(), 1);
        EXPECT_EQ(Asked->Asked()[0].Caption, "Prompt");
        EXPECT_EQ(Asked->Asked()[0].Text, c.Text);
        // The word is shown in decimal, so 0x0008 appears as "8".
        EXPECT_EQ(Tou()->EditFaultStatusWord1->text(), QString::number(c.Word1));
    }
}

TEST_F(Ombrel850TouPages, TouPageStoresNoChoiceAsMinusOne)
{
    Open("TOU");
    TFrameOmb850_TOUSettings* page = Tou();
    // With neither billing button ticked the mode keeps what the field holds: -1 here, which the
    // writer refuses.
    Form->TouSettings.BalanceType = -1;
    // Qt does not let the checked button of an exclusive group be unchecked, so the group rule is
    // lifted first.
    page->RadioButtonEndofMonth->setAutoExclusive(false);
    page->RadioButtonEndofMonth->setChecked(false);
    page->StoreSettings();
    EXPECT_EQ(Form->TouSettings.BalanceType, -1);
    Form->TouDstSettings.DSTFormat = -1;
    Form->TouDstSettings.DSTStartMonth2 = -1;
    page->LoadSettings();
    // In a QComboBox the index -1 means that nothing is selected, so an unset field shows as an
    // empty choice and not as the first item.
    EXPECT_EQ(page->CBDSTFormat->currentIndex(), -1);
    EXPECT_EQ(page->CBDSTStartMonth2->currentIndex(), -1);
    // Yes is for the confirmation and Ok for the error box that follows it.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonTOUSetting->click();
    // The refusal comes before anything is queued, so the meter does not get part of the settings.
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[1].Caption, "Error");
}

TEST_F(Ombrel850TouPages, AnEntryOutsideItsFieldIsRefusedByItsNameAndNothingIsWritten)
{
    Open("TOU");
    TFrameOmb850_TOUSettings* page = Tou();
    ASSERT_TRUE(page);
    const auto drain = [this] { Drain(); };
    // Each row holds a field, a bad entry and the text expected for it. Array indexes count from 0
    // and the messages from 1, so EditTimeZone[13] is reported as season #14. The last row passes
    // a plain range check on the day and fails only because February has no day 30.
    TouPageTest::ExpectEntriesRefused(page->ButtonTOUSetting,
        {
            { page->EditTimeZone[13], "03-01 09", "TOU Seasons #14 Schedule: '09' is out of range (1~8)" },
            { page->EditDayTime[7][13], "23:30 05", "TOU Schedule #8 Segment 14 Tariff: '05' is out of range (1~4)" },
            { page->EditOfficialHoliday[29], "02-30 01", "Holidays #30 Day: '30' is not a day of month 2" },
        },
        *Asked, Sim, drain);

    // The selection puts another page in PageFrame, so the TOU page pointer must not be used from
    // here on.
    Select(Win()->TreeViewSettings, QStringLiteral("Power Meter > Ten Years Holiday"));
    Drain();
    TFrameOmb850_TenYearHoliday* holidays = Holidays();
    ASSERT_TRUE(holidays);
    // The pattern picks out write requests to slave 5, as this page writes with function 6A as
    // well as 10. Schedules run to 14 here, against 8 for the seasons, so 15 is the first value
    // refused.
    TouPageTest::ExpectEntriesRefused(holidays->ButtonUpdateDevice,
        { { holidays->EditHiliday[9][0], "12-25 15", "Year 10 Holiday #1 Schedule: '15' is out of range (1~14)" } },
        *Asked, Sim, drain, "^05,(10|6A),");
}

TEST_F(Ombrel850TouPages, HolidayPageTickRangeAndRefusal)
{
    Open("Ten Years Holiday");
    TFrameOmb850_TenYearHoliday* page = Holidays();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->CheckHoliSetEnable->isChecked());
    EXPECT_TRUE(page->ButtonHolidaySetting->isEnabled());
    EXPECT_EQ(page->EditHiliday[0][0]->text(), "12-25 03");
    // The tick acts on the button at once, with no request to the meter.
    page->CheckHoliSetEnable->click();
    EXPECT_FALSE(page->ButtonHolidaySetting->isEnabled());
    page->CheckHoliSetEnable->click();
    EXPECT_TRUE(page->ButtonHolidaySetting->isEnabled());

    // The three registers are the enable word, the start year and the end year.
    Feed(0x4100, { 0, 2024, 2025 });
    EXPECT_FALSE(page->CheckHoliSetEnable->isChecked());
    EXPECT_FALSE(page->ButtonHolidaySetting->isEnabled());
    // Any value but 0 counts as enabled, as 5 does here, not only 1.
    Feed(0x4100, { 5, 2024, 2025 });
    EXPECT_TRUE(page->CheckHoliSetEnable->isChecked());
    EXPECT_TRUE(page->ButtonHolidaySetting->isEnabled());
    // Year blocks only at their own counts (a year of its range in each).
    QVector<std::uint16_t> year(92, 1);
    // Thirty entries of three registers take offsets 0 to 89, and the year follows at 90.
    year[90] = 2024;
    // The block at 0x4103 has another count, so these 92 registers are ignored and the first year
    // keeps its entry. The block at 0x415F accepts the same data.
    Feed(0x4103, year);
    EXPECT_EQ(page->EditHiliday[0][0]->text(), "12-25 03");
    Feed(0x415F, year);
    // Month, day and schedule were all fed as 1.
    EXPECT_EQ(page->EditHiliday[1][0]->text(), "01-01 01");

    // Eleven years are refused, ten are sent.
    page->EditHolidayStartYear->setText("2015");
    page->EditHolidayEndYear->setText("2025");
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonUpdateDevice->click();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[1].Text, "The scope of Holiday-setting is more than 10!");
    EXPECT_EQ(Form->TouHolidaySettings.HolidayEndYear, "2025") << "the typed values stay stored";
    page->EditHolidayEndYear->setText("2024");
    UpdateDevice(page->ButtonUpdateDevice);
    // The count covers all that one accepted update queues, so it changes when a block is split in
    // another way or a read-back is added.
    EXPECT_EQ(Form->CommandQueue.size(), 27);
    Drain();
    EXPECT_EQ(Sim.Holding(5, 0x4101), 2015);
    // The page is fetched again after the drain, and the value shown has made the round trip
    // through the meter.
    EXPECT_EQ(Holidays()->EditHolidayEndYear->text(), "2024");
}

TEST_F(Ombrel850TouPages, DialogRowsFollowRepliesAndCloseStoresNothing)
{
    Open("Ten Years Holiday");
    TFrameOmb850_TenYearHoliday* page = Holidays();
    bool checked = false;
    // The handler runs while the dialog is open, inside the click below. A failed ASSERT leaves
    // only the handler, so the checked flag proves that it reached its end.
    Asked->OnDialog([&](QDialog& dialog) {
        auto* d = dynamic_cast<TFormOmb850_TOUHolidayCodeDefination*>(&dialog);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->objectName(), "TFormOmb850_TOUHolidayCodeDefination");
        // The object name differs from the member name, so a search by name has to use
        // "ButtonUpdateDevice".
        EXPECT_EQ(d->ButtonGenerate->objectName(), "ButtonUpdateDevice");
        EXPECT_TRUE(d->ButtonGenerate->isEnabled());
        EXPECT_EQ(d->EditActualDate[0]->text(), "12/25/2024");
        EXPECT_EQ(d->CBHolidayCode[0]->currentIndex(), 3);
        // The schedule list starts at 1, so index 2 is schedule 3. The code list starts at 0, so
        // its index is the code itself.
        EXPECT_EQ(d->CBSched[0]->currentIndex(), 2);
        d->EditActualDate[0]->setText("01/01/2030");
        // The table arrives while the dialog is open: its rows are replaced.
        QVector<std::uint16_t> dates(100, 0);
        dates[2] = 0x0704;
        // Row 2 takes registers 2 and 3. 0x0704 is July 4, and 0x0F01 is year 15 with code 1,
        // shown as 07/04/2015. Rows left at zero read as 00/00/2000.
        dates[3] = 0x0F01;
        Feed(0xFB00, dates);
        EXPECT_EQ(d->EditActualDate[0]->text(), "00/00/2000");
        EXPECT_EQ(d->EditActualDate[1]->text(), "07/04/2015");
        EXPECT_EQ(d->CBHolidayCode[1]->currentIndex(), 1);
        // Typed after the reply, so closing must drop this text and leave the stored date of the
        // reply.
        d->EditActualDate[1]->setText("02/02/2022");
        d->ButtonClose->click();
        checked = true;
    });
    page->ButtonHolidaySetting->click();
    EXPECT_TRUE(checked);
    // The page must not keep a pointer to a dialog that has closed.
    EXPECT_FALSE(page->HolidayCodeDialog);
    EXPECT_EQ(Form->HolidayCodes.ActualDate[1], "07/04/2015") << "Close stores nothing";
    EXPECT_EQ(page->EditYearSettings[0]->text(), "2024");
}

// One run of Generate with a single rule. Code and Sched are list indexes and not the values
// written: Sched 1 gives schedule 2, as in "07-04 2". Date is typed as it stands, so it can also
// test forms such as "7/4/2015".
struct GenerateCase {
    const char* Name;
    const char* Start;
    const char* End;
    const char* Date;
    int Code;
    int Sched;
    // Expected year texts and first entries of the first slots.
    QStringList Years;
    // Runs parallel to Years, and the check loops over the length of Years, so both lists need the
    // same length.
    QStringList FirstEntries;
};

TEST_F(Ombrel850TouPages, GenerateFillsThePage)
{
    // Code 1 repeats the date from its own year on: a 2015 date leaves 2014 empty and fills 2015
    // and 2016. Code 2 moves a date to the next Sunday unless it is one: Monday 03/02/2015 becomes
    // 03-08. Code 6 moves Saturday 08/01/2015 back to Friday 07-31, across the month. A date of
    // zeros still counts as a rule for 2000 and gives "00-00 1". An end before the start leaves no
    // years at all.
    const GenerateCase cases[] = {
        { "code 1 from its year on", "2014", "2016", "07/04/2015", 1, 1, { "2014", "2015", "2016" },
            { "00-00 00", "07-04 2", "07-04 2" } },
        { "code 0 in its year only", "2014", "2023", "01/01/2016", 0, 0, { "2014", "2015", "2016", "2017" },
            { "00-00 00", "00-00 00", "01-01 1", "00-00 00" } },
        { "code 2 on a Sunday", "2015", "2015", "03/01/2015", 2, 0, { "2015", "" }, { "03-01 1", "00-00 00" } },
        { "code 2 on a Monday", "2015", "2015", "03/02/2015", 2, 0, { "2015" }, { "03-08 1" } },
        { "code 6 on a Saturday, month before", "2015", "2015", "08/01/2015", 6, 0, { "2015" }, { "07-31 1" } },
        { "one-digit month and day", "2015", "2015", "7/4/2015", 0, 3, { "2015" }, { "07-04 4" } },
        { "a row read as empty", "2000", "2001", "00/00/2000", 0, 0, { "2000", "2001" }, { "00-00 1", "00-00 00" } },
        { "end before start", "2016", "2015", "07/04/2015", 1, 0, { "", "" }, { "00-00 00", "00-00 00" } },
    };
    Open("Ten Years Holiday");
    // The window stays open from case to case. The blank second year of the third case therefore
    // also shows that Generate clears slots an earlier case had filled.
    for (const GenerateCase& c : cases) {
        TFrameOmb850_TenYearHoliday* page = Holidays();
        page->EditHolidayStartYear->setText(c.Start);
        page->EditHolidayEndYear->setText(c.End);
        Asked->OnDialog([&c](QDialog& dialog) {
            auto* d = static_cast<TFormOmb850_TOUHolidayCodeDefination*>(&dialog);
            // The dialog opens with the stored rows, so all 50 dates are cleared to leave row 0 as
            // the only rule. A row without a date is skipped, whatever its lists show.
            for (std::size_t k = 0; k < 50; ++k)
                d->EditActualDate[k]->clear();
            d->EditActualDate[0]->setText(c.Date);
            d->CBHolidayCode[0]->setCurrentIndex(c.Code);
            d->CBSched[0]->setCurrentIndex(c.Sched);
            d->ButtonGenerate->click();
        });
        // The click returns only after the handler has pressed Generate and the dialog is closed,
        // so the page can be checked at once.
        page->ButtonHolidaySetting->click();
        for (int k = 0; k < c.Years.size(); ++k) {
            EXPECT_EQ(page->EditYearSettings[static_cast<std::size_t>(k)]->text(), c.Years[k]) << c.Name << " " << k;
            EXPECT_EQ(page->EditHiliday[static_cast<std::size_t>(k)][0]->text(), c.FirstEntries[k])
                << c.Name << " " << k;
        }
        // The date is stored just as typed, so "7/4/2015" does not become "07/04/2015".
        EXPECT_EQ(Form->HolidayCodes.ActualDate[0], c.Date) << "Generate stores the rows";
    }
}

TEST_F(Ombrel850TouPages, GenerateNamesFullYearsAndRefusesRowsWithoutChoice)
{
    Open("Ten Years Holiday");
    TFrameOmb850_TenYearHoliday* page = Holidays();
    page->EditHolidayStartYear->setText("2020");
    page->EditHolidayEndYear->setText("2021");
    // 29 yearly rules from 2020 and one for 2020 only: 2020 holds 30 and is named, 2021 holds 29.
    Asked->OnDialog([](QDialog& dialog) {
        auto* d = static_cast<TFormOmb850_TOUHolidayCodeDefination*>(&dialog);
        for (int k = 0; k < 50; ++k) {
            const auto r = static_cast<std::size_t>(k);
            // Rows 0 to 29 become 01/01/2020 to 01/30/2020, and the remaining 20 are left without
            // a date.
            d->EditActualDate[r]->setText(
                k < 30 ? QStringLiteral("01/%1/2020").arg(k + 1, 2, 10, QLatin1Char('0')) : QString());
            // Index 1 makes the first 29 rows yearly. Row 29 gets code 0, so it applies to 2020
            // alone.
            d->CBHolidayCode[r]->setCurrentIndex(k < 29 ? 1 : 0);
            d->CBSched[r]->setCurrentIndex(0);
        }
        d->ButtonGenerate->click();
    });
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonHolidaySetting->click();
    ASSERT_FALSE(Asked->Asked().isEmpty());
    EXPECT_EQ(Asked->Asked().back().Text, "In 2020, the extra holiday schedules is invalid.");
    // Thirty is the number of entries a year has room for.
    EXPECT_EQ(page->EditHolidayNum[0]->text(), "30");
    EXPECT_EQ(page->EditHolidayNum[1]->text(), "29");

    // A dated row without a code leaves the page as it was, but the rows are stored.
    Asked->ClearAsked();
    Asked->OnDialog([](QDialog& dialog) {
        auto* d = static_cast<TFormOmb850_TOUHolidayCodeDefination*>(&dialog);
        // The other rows are still those of the first run, so only row 0 lacks a choice, and that
        // one row is enough to refuse them all.
        d->EditActualDate[0]->setText("05/05/2020");
        d->CBHolidayCode[0]->setCurrentIndex(-1);
        d->ButtonGenerate->click();
    });
    Asked->Answer(PromptAnswer::Ok);
    page->ButtonHolidaySetting->click();
    EXPECT_EQ(Asked->Asked().back().Text, "The HolidayCode and SchedNum should not be null, please set the code.");
    // This entry is left from the first run, where row 0 was 01/01/2020 with schedule 1.
    EXPECT_EQ(page->EditHiliday[0][0]->text(), "01-01 1");
    // The rows are stored before they are checked, so the missing choice is now in the form's data
    // as -1.
    EXPECT_EQ(Form->HolidayCodes.HolidayCode[0], -1);
    // The writer refuses that row too, before anything is queued.
    Asked->ClearAsked();
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    page->ButtonUpdateDevice->click();
    // A row stored without a code stops the whole update, not just the holiday table.
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Asked->Asked().back().Caption, "Error");
}

// ---- Send All ----

class Ombrel850SendAll : public Ombrel850TouPages {
protected:
    // The device with every settings page read from the meter, as after an import.
    void Prepare(bool network = false)
    {
        // The connection type is set before the window exists. With a network connection the
        // password gate applies, and with the default it does not.
        Connection.Network = network;
        CreateWindowed(1);
        // The password and the meter's registers must be in place before Start, as the first polls
        // read them.
        Meter.Password = 1234;
        LoadMeter();
        Start();
        for (int page : { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 })
            Form->CommandQueue += Ombrel850PageReads(page, Form->PollState());
        Drain(200);
        // Boxes from the preparation are dropped, so that a test counts from index 0.
        Asked->ClearAsked();
    }
    // The step of each queued write, by its start register.
    static int StepOf(const QString& request)
    {
        // Fields 2 and 3 are the bytes of the start register: "05,10,41,01,..." gives "4101",
        // which is 0x4101 and thus step 11.
        const int start = request.section(',', 2, 3).remove(',').toInt(nullptr, 16);
        // Function 6A decides the step before any range is looked at, because its start registers,
        // such as 0xFB00, are in none of the ranges below.
        if (request.section(',', 1, 1) == "6A" || (start >= 0x4100 && start < 0x4500) || start == 0x08AE)
            return 11;
        // The register ranges of the steps do not overlap, so apart from the 6A test above, their
        // order does not matter.
        if ((start >= 0x1090 && start < 0x1290) || (start >= 0x4000 && start < 0x4100))
            return 10;
        if (start >= 0x1300 && start < 0x1600)
            return 7;
        if (start >= 0x00FF && start < 0x0300)
            return 5; // both network module pages
        if (start == 0x082B || start == 0x105B)
            return 4;
        if (start == 0x080F || start == 0x08B9 || start == 0x0828 || start == 0x082D)
            return 3; // DI, relays, event alarms
        if ((start >= 0x083F && start < 0x0887) || start == 0x0888 || start == 0x0889)
            return 2; // names, channels, wiring, CTs
        // Whatever no test above claims counts as step 1. A new write of a later page that is not
        // listed here would therefore look out of order in the sorted check.
        return 1;
    }
    QList<int> WriteSteps() const
    {
        QList<int> steps;
        for (const QString& r : Form->CommandQueue)
            if (r.section(',', 1, 1) != "03")
                steps += StepOf(r);
        return steps;
    }
};

TEST_F(Ombrel850SendAll, CleanRunQueuesEveryStepInOrder)
{
    Prepare();
    // The erase warning, then the network module's restart question twice (models 0-1).
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    Form->SendAllSettings();
    ASSERT_EQ(Asked->Asked().size(), 3);
    EXPECT_EQ(Asked->Asked()[0].Text, "Notice: Data Log 1, 2 and 3 will be erased!");
    const QList<int> steps = WriteSteps();
    // A step may queue several writes, so equal neighbours are fine, but a step must not come
    // after a higher one.
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    // These eight are all the values StepOf can return, so each kind of write has to appear at
    // least once.
    for (int step : { 1, 2, 3, 4, 5, 7, 10, 11 })
        EXPECT_TRUE(steps.contains(step)) << step;
    // The path keeps the last step that was reached, which here is the end of the run.
    EXPECT_EQ(Form->SendStepPath, "Power Meter > Ten Years Holiday");
    EXPECT_EQ(Win()->PageControlIndex->currentIndex(), 0) << "no page is shown";
    // The whole calendar reaches the meter.
    Form->TouSettings.TimeZone.fill(QString());
    // The seasons in the form were blanked just before, so the text checked below can only come
    // from the read-backs of this run.
    Drain(600);
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    // 0x18 is year 24 and 03 the code: the first row of the table, 12/25/2024 with code 3.
    EXPECT_EQ(Sim.Holding(5, 0xFB01), 0x1803);
    EXPECT_EQ(Form->TouSettings.TimeZone[0], "01-01 01");
}

TEST_F(Ombrel850SendAll, NoToTheEraseWarningLeavesTheDataLogsOut)
{
    Prepare();
    // The first No is for the erase warning and drops only the data log step. The other two
    // decline the module restarts, so those questions are still asked.
    Asked->Answer(PromptAnswer::No).Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    Form->SendAllSettings();
    const QList<int> steps = WriteSteps();
    EXPECT_FALSE(steps.contains(7));
    EXPECT_TRUE(steps.contains(10));
    EXPECT_TRUE(steps.contains(11));
}

TEST_F(Ombrel850SendAll, InvalidAddressRefusesTheWholeRun)
{
    Prepare();
    Form->GeneralSettings.Address = "0";
    // Yes is for the erase warning, which comes before any page is checked, and Ok closes the
    // error box.
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_EQ(Asked->Pending(), 0);
    ASSERT_EQ(Asked->Asked().size(), 2) << "no page after it asks anything";
    // The box names which of the addresses its text is about.
    EXPECT_TRUE(Asked->Asked()[1].Text.startsWith("Invalid device address\nAddress"))
        << Asked->Asked()[1].Text.toStdString();
    // The address belongs to the first step, and its refusal ends the run before a single write is
    // queued.
    EXPECT_EQ(WriteSteps(), QList<int>());
    EXPECT_EQ(Form->SendStepPath, "Power Meter > General");
}

TEST_F(Ombrel850SendAll, AFailingPageIsShownAndNothingOfTheRunIsQueued)
{
    Prepare();
    // Text that is no number fails only when the step turns it into registers, after the General
    // step has already passed.
    Form->UserAndCtSettings.ChCCT[4] = "five";
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[1].Caption, "Error");
    // Writes of the steps that passed are held back until the whole run is good, so a late failure
    // leaves the meter as it was.
    EXPECT_TRUE(Form->CommandQueue.isEmpty()) << "not even the General write";
    // The window moves to the failing page, so the user sees the field that has to be corrected.
    EXPECT_EQ(PageClass(), "TFrameOmb850_UserAndCTSettings");
    EXPECT_EQ(Form->SendStepPath, "Power Meter > User and CT");

    // A DI text that is no number: the DI page is shown, nothing of the run is queued.
    Prepare();
    // This time the failing step is a later one, and the result must be the same.
    Form->DigitalIOSettings.DIPulse[0] = "ten";
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    ASSERT_EQ(Asked->Asked().size(), 2);
    EXPECT_EQ(Asked->Asked()[1].Caption, "Error");
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
    EXPECT_EQ(Form->SendStepPath, "Power Meter > DI, RO and Event");
    // Tab 1 holds the settings tree. A run without errors leaves tab 0 showing.
    EXPECT_EQ(Win()->PageControlIndex->currentIndex(), 1);
}

TEST_F(Ombrel850SendAll, PasswordGateIsPassedOnce)
{
    Prepare(true);
    int dialogs = 0;
    Asked->OnDialog([&dialogs](QDialog& dialog) {
        ++dialogs;
        dialog.findChild<QLineEdit*>(QStringLiteral("EditPasswordInput"))->setText(QStringLiteral("1234"));
        dialog.accept();
    });
    Asked->Answer(PromptAnswer::Yes).Answer(PromptAnswer::No).Answer(PromptAnswer::No);
    Form->SendAllSettings();
    // Several steps write to the meter, but one accepted password covers them all.
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(WriteSteps().contains(11));

    // A wrong password sends nothing and asks nothing more.
    Form->CommandQueue.clear();
    // The accepted password is remembered by the form, so it is reset here to make the gate ask
    // again.
    Form->PasswordAccepted = false;
    Asked->ClearAsked();
    Asked->OnDialog([](QDialog& dialog) {
        // The meter was loaded with 1234, so this entry is refused.
        dialog.findChild<QLineEdit*>(QStringLiteral("EditPasswordInput"))->setText(QStringLiteral("9"));
        dialog.accept();
    });
    // Only one Ok is scripted, for the box about the password. The erase warning gets no answer
    // because the run ends at the gate, before that question.
    Asked->Answer(PromptAnswer::Ok);
    Form->SendAllSettings();
    EXPECT_TRUE(Form->CommandQueue.isEmpty());
}

} // namespace
