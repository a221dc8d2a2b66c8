/*
 * Pins down how numbers, dates and times become text and are read back under given regional
 * settings. Most tests use one fixed set with a decimal comma and dotted dates, so their results
 * do not depend on the machine's locale. One test builds settings from named locales, and the last
 * replaces the settings behind the free functions for a single scope.
 */
#include "FormatSettings.h"

#include "TestUtil.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Regional settings as on a German system, written the way the program states formats.
FormatSettings Comma()
{
    FormatSettings fs;
    fs.DecimalSeparator = ',';
    fs.DateSeparator = '.';
    // The slash stands for DateSeparator and nn for minutes, so 3 February 2026 is written
    // 03.02.2026.
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.LongTimeFormat = "hh:nn:ss";
    fs.ShortTimeFormat = "hh:nn";
    return fs;
}

} // namespace

TEST(FormatSettings, FloatToStrIsTheShortestGeneralForm)
{
    // The text carries at most 15 significant digits, so 0.1 + 0.2, stored as 0.30000000000000004,
    // comes out as 0,3. Plain notation stops at 16 digits before the separator: 123456789012345 is
    // written out, 1e15 becomes 1E15. On the small side 0.00001 is still plain and 0.000009 is
    // 9E-6. Negative zero loses its sign.
    const FormatSettings fs = Comma();
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        { 1.5, "1,5" },
        { -0.0, "0" },
        { 1.0 / 3, "0,333333333333333" },
        { 0.1 + 0.2, "0,3" },
        { 123456789012345.0, "123456789012345" },
        { 1e15, "1E15" },
        { 1.5e20, "1,5E20" },
        { 0.0001, "0,0001" },
        { 0.00001, "0,00001" },
        { 0.000009, "9E-6" },
        { -2.5e-7, "-2,5E-7" },
        { std::numeric_limits<double>::quiet_NaN(), "NAN" },
        { -std::numeric_limits<double>::infinity(), "-INF" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fs.FloatToStr(c.Value), c.Text) << c.Value;
}

TEST(FormatSettings, FormatFixedRoundsExactHalvesAwayFromZero)
{
    const FormatSettings fs = Comma();
    // 0.125 and 2.5 are exact in binary, so they are true halves and show the rounding direction.
    // 59.99 shows a carry into the whole part.
    EXPECT_EQ(fs.FormatFixed(0.125, 2), "0,13");
    EXPECT_EQ(fs.FormatFixed(-0.125, 2), "-0,13");
    EXPECT_EQ(fs.FormatFixed(2.5, 0), "3");
    EXPECT_EQ(fs.FormatFixed(2.675, 2), "2,67"); // stored just below the half
    EXPECT_EQ(fs.FormatFixed(1234.5678, 3), "1234,568");
    EXPECT_EQ(fs.FormatFixed(59.99, 1), "60,0");
}

TEST(FormatSettings, TextToFloatTakesTheRegionalSeparatorOrAPoint)
{
    const FormatSettings fs = Comma();
    const struct {
        const char* Text;
        bool Ok;
        double Value;
    } cases[] = {
        { "1,5", true, 1.5 },
        { "1.5", true, 1.5 },
        { " -2,5E3 ", true, -2500 },
        { "+,5", true, 0.5 },
        { "7,", true, 7 },
        { "1e-2", true, 0.01 },
        { "", false, 0 },
        { ",", false, 0 },
        { "1e", false, 0 },
        { "1,5 kWh", false, 0 },
        { "1,2,3", false, 0 },
        { "1 000", false, 0 },
        { "abc", false, 0 },
        { "nan", false, 0 },
        { "inf", false, 0 },
        { "1e400", false, 0 },
    };
    for (const auto& c : cases) {
        // The start value matches no expected result, so a read that reports success without
        // storing a number is caught.
        double value = -99;
        EXPECT_EQ(fs.TryStrToFloat(c.Text, value), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
        }
        EXPECT_DOUBLE_EQ(fs.StrToFloatDef(c.Text, -1), c.Ok ? c.Value : -1) << c.Text;
    }
    // 0,333333333333333 reads back as a slightly different double than 1.0 / 3, so the round trip
    // is compared as text.
    double value = 0;
    EXPECT_TRUE(fs.TryStrToFloat(fs.FloatToStr(1.0 / 3), value));
    EXPECT_EQ(fs.FloatToStr(value), fs.FloatToStr(1.0 / 3));
}

TEST(FormatSettings, DatesAndTimesInTheRegionalFormats)
{
    const FormatSettings fs = Comma();
    const QDateTime morning(QDate(2026, 2, 3), QTime(8, 5, 9, 7));
    EXPECT_EQ(fs.DateTimeToStr(morning), "03.02.2026 08:05:09");
    // At midnight the time part is left out.
    EXPECT_EQ(fs.DateTimeToStr(QDateTime(QDate(2026, 2, 3), QTime(0, 0))), "03.02.2026");
    EXPECT_EQ(fs.DateToStr(morning.date()), "03.02.2026");
    EXPECT_EQ(fs.TimeToStr(morning.time()), "08:05:09");

    // The length of a run of letters sets the padding or the name form: d gives 3, ddd Tue, dddd
    // Tuesday. Quoted text is copied as it stands, and c joins the short date and the long time.
    const struct {
        const char* Format;
        const char* Text;
    } formats[] = {
        { "yyyymmdd", "20260203" },
        { "yyyy-mm-dd hh:mm:ss.zzz", "2026-02-03 08:05:09.007" }, // mm after an hour means minutes
        { "d/m/yy h:n:s", "3.2.26 8:5:9" },
        { "ddd, d mmm yyyy", "Tue, 3 Feb 2026" },
        { "dddd mmmm", "Tuesday February" },
        { "h:nn am/pm", "8:05 am" },
        { "'mm' hh\"h\"", "mm 08h" },
        { "c", "03.02.2026 08:05:09" },
    };
    for (const auto& f : formats)
        EXPECT_EQ(fs.FormatDateTime(f.Format, morning), f.Text) << f.Format;
    // The 12-hour clock writes hour 0 as 12 and hour 13 as 1.
    EXPECT_EQ(fs.FormatDateTime("hh:nn ampm", QDateTime(QDate(2026, 2, 3), QTime(0, 30))), "12:30 AM");
    EXPECT_EQ(fs.FormatDateTime("h a/p", QDateTime(QDate(2026, 2, 3), QTime(13, 0))), "1 p");
}

TEST(FormatSettings, ReadsWhatItWritesAndRefusesTheRest)
{
    // A two-digit year is placed in a century: 26 gives 2026, 75 gives 1975. A time alone gets the
    // date 30 December 1899, and a date alone gets midnight.
    const FormatSettings fs = Comma();
    const struct {
        const char* Text;
        bool Ok;
        QDateTime Value;
    } cases[] = {
        { "03.02.2026 08:05:09", true, QDateTime(QDate(2026, 2, 3), QTime(8, 5, 9)) },
        { " 3.2.2026  8:05 ", true, QDateTime(QDate(2026, 2, 3), QTime(8, 5)) },
        { "03.02.2026", true, QDateTime(QDate(2026, 2, 3), QTime(0, 0)) },
        { "03.02.26", true, QDateTime(QDate(2026, 2, 3), QTime(0, 0)) },
        { "03.02.75", true, QDateTime(QDate(1975, 2, 3), QTime(0, 0)) },
        { "08:05:09", true, QDateTime(QDate(1899, 12, 30), QTime(8, 5, 9)) },
        { "31.02.2026", false, {} },
        { "03.02.2026 25:00:00", false, {} },
        { "03.02.2026 08:05:09 x", false, {} },
        { "2026-02-03", false, {} },
        { "", false, {} },
    };
    for (const auto& c : cases) {
        QDateTime value;
        EXPECT_EQ(fs.TryStrToDateTime(c.Text, value), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(value, c.Value) << c.Text;
        }
    }

    QDateTime value;
    // Without separators the digits are split by the width of each specifier: 2026, 12, 13.
    ASSERT_TRUE(fs.TryParseDateTime("yyyymmdd", "20261213", value));
    EXPECT_EQ(value.date(), QDate(2026, 12, 13));
    ASSERT_TRUE(fs.TryParseDateTime("d mmm yyyy h:nn am/pm", "13 dec 2026 1:05 PM", value));
    EXPECT_EQ(value, QDateTime(QDate(2026, 12, 13), QTime(13, 5)));
    // 13 is outside the 12-hour clock, so the text is refused once a PM marker is expected.
    EXPECT_FALSE(fs.TryParseDateTime("h:nn am/pm", "13:05 PM", value));
}

TEST(FormatSettings, TakenFromALocale)
{
    const QDateTime afternoon(QDate(2026, 12, 13), QTime(13, 5, 9));
    const FormatSettings german = FormatSettings::FromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(german.DecimalSeparator, ',');
    EXPECT_EQ(german.DateSeparator, '.');
    // The locale's separator is held in DateSeparator, and the format carries a slash in its
    // place.
    EXPECT_EQ(german.ShortDateFormat, "dd/mm/yy");
    EXPECT_EQ(german.DateTimeToStr(afternoon), "13.12.26 13:05:09");

    const FormatSettings us = FormatSettings::FromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.DateTimeToStr(afternoon), "12/13/26 1:05:09 PM");
    QDateTime value;
    ASSERT_TRUE(us.TryStrToDateTime("12/13/26 1:05:09 PM", value));
    EXPECT_EQ(value, afternoon);

    // No regional settings at all: the neutral ones.
    const FormatSettings c = FormatSettings::FromLocale(QLocale::c());
    EXPECT_EQ(c.DecimalSeparator, '.');
    EXPECT_EQ(c.DateTimeToStr(afternoon), "2026-12-13 13:05:09");
}

TEST(FormatSettings, OverrideLastsForItsScope)
{
    // The text is recorded rather than fixed, so the test holds whatever settings are in force
    // before the override.
    const QString before = FloatToStr(1.5);
    {
        FormatSettingsOverride comma(Comma());
        EXPECT_EQ(FloatToStr(1.5), "1,5");
        EXPECT_EQ(StrToFloatDef("2,5", 0), 2.5);
        EXPECT_EQ(DateToStr(QDate(2026, 12, 13)), "13.12.2026");
    }
    EXPECT_EQ(FloatToStr(1.5), before);
}
