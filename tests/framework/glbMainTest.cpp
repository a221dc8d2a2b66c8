/*
 * Feeds small text helpers fixed inputs and compares exact results: values as hex fields, split
 * fields, numbers with units, date texts, cleaned names and column letters. Several tests are
 * tables walked by one loop, where EXPECT lets the remaining rows run after a failure. Many inputs
 * sit at an edge, such as empty text, a missing separator or a value out of range. The last test
 * drives a modal dialog through scripted answers, which must be queued before the dialog opens.
 */
#include "glbMain.h"
#include "frmInputTextDialog.h"

#include "TestFamilyFixture.h"
#include "TestUtil.h"

#include "FormatSettings.h"
#include "Prompts.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Each byte brings its own leading comma, so a result can be appended straight to a text that
// already has fields.
TEST(HexFields, ValuesBecomeUpperCaseByteFieldsHighByteFirst)
{
    // The date gives three 16-bit words: 2019 is 07,E3, month 5 is 00,05 and day 31 is 00,1F. The
    // time does the same with hour, minute and second.
    const QDateTime at(QDate(2019, 5, 31), QTime(12, 42, 7, 999));
    // The number given to StringHexFields counts words of two characters. With 2, "AB" is padded
    // with zeros to four bytes and "ABCDE" loses its E.
    const struct {
        QString Actual;
        QString Expected;
    } cases[] = {
        { WordHexFields(4096), ",10,00" },
        { WordHexFields(65535), ",FF,FF" },
        { WordHexFields(0xABCD), ",AB,CD" },
        { LongHexFields(1), ",00,00,00,01" },
        { LongHexFields(0xDEADBEEF), ",DE,AD,BE,EF" },
        { FloatHexFields(1.0f), ",3F,80,00,00" },
        { FloatHexFields(-2.5f), ",C0,20,00,00" },
        { DateHexFields(at), ",07,E3,00,05,00,1F" },
        { TimeHexFields(at), ",00,0C,00,2A,00,07" }, // milliseconds dropped
        { StringHexFields("AB", 2), ",41,42,00,00" },
        { StringHexFields("ABCDE", 2), ",41,42,43,44" },
        { StringHexFields("", 1), ",00,00" },
        { StringHexFields("A", 0), "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Actual, c.Expected);
}

TEST(TakeField, SplitsAtTheFirstSeparatorOrTakesAll)
{
    // An empty text and a leading separator both give an empty field, so only the rest tells them
    // apart. A comma is plain text to the semicolon variant.
    const struct {
        QString Text;
        bool Semicolon;
        QString Field;
        QString Rest;
    } cases[] = {
        { "1,0,1", false, "1", "0,1" },
        { "1", false, "1", "" },
        { ",x", false, "", "x" },
        { "", false, "", "" },
        { "a;b;", true, "a", "b;" },
        { "a,b", true, "a,b", "" },
    };
    for (const auto& c : cases) {
        // The helpers shorten the text in place, hence the copy. The field starts as "old" to show
        // that it is overwritten even when nothing is found.
        QString text = c.Text;
        QString field = "old";
        if (c.Semicolon)
            TakeSemicolonField(text, field);
        else
            TakeCommaField(text, field);
        EXPECT_EQ(field, c.Field) << c.Text.toStdString();
        EXPECT_EQ(text, c.Rest) << c.Text.toStdString();
    }
}

TEST(ParseWithUnit, TrailingUnitIgnoredAndNonNumbersRefused)
{
    EXPECT_DOUBLE_EQ(ParseFloatWithUnit("  12.5 kV  "), 12.5);
    EXPECT_DOUBLE_EQ(ParseFloatWithUnit("230V"), 230);
    EXPECT_DOUBLE_EQ(ParseFloatWithUnit("-0.75 %"), -0.75);
    EXPECT_DOUBLE_EQ(ParseFloatWithUnit("3."), 3);
    EXPECT_EQ(ParseIntWithUnit("100 ms"), 100);
    EXPECT_EQ(ParseIntWithUnit("-4A"), -4);

    // Only what follows the number is dropped: letters in front are refused, and so is a second
    // decimal point.
    for (const char* bad : { "", "   ", "kV", "abc1x", "1.2.3" })
        EXPECT_THROW(ParseFloatWithUnit(bad), EConvertError) << bad;
    // A fraction is not taken for a unit, so "12.5" is refused rather than cut to 12.
    for (const char* bad : { "", "12.5", "x" })
        EXPECT_THROW(ParseIntWithUnit(bad), EConvertError) << bad;
    try {
        ParseIntWithUnit("V");
    } catch (const EConvertError& e) {
        // The message quotes the text as it was passed in, not what is left once the unit is
        // removed.
        EXPECT_STREQ(e.what(), "'V' is not a valid integer value");
    }
}

TEST(ParseWithUnit, UsesTheRegionalDecimalSeparator)
{
    FormatSettings comma;
    comma.DecimalSeparator = ',';
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, before the parsing below.
    FormatSettingsOverride scope(comma);
    EXPECT_DOUBLE_EQ(ParseFloatWithUnit("12,5 kV"), 12.5);
    EXPECT_THROW(ParseFloatWithUnit("1,2,3"), EConvertError);
}

TEST(DateTimeTexts, PrintWithFallbacksForInvalidParts)
{
    // Each word packs two values, high byte first: 0x1305 is year 19 and month 5, 0x1F0C is day 31
    // and hour 12, 0x2A07 is minute 42 and second 7. The year counts from 2000.
    EXPECT_EQ(PackedDateTimeText(0x1305, 0x1F0C, 0x2A07), "2019-05-31 12:42:07");
    EXPECT_EQ(PackedDateTimeText(0, 0, 0), "0001-01-01 00:00:00"); // month and day 0
    EXPECT_EQ(PackedDateTimeText(0x1802, 0x1D17, 0x3B3B), "2024-02-29 23:59:59");
    EXPECT_EQ(PackedDateTimeText(0x1902, 0x1D18, 0x0000), "0001-01-01 00:00:00"); // 2025-02-29, hour 24
    EXPECT_EQ(DateTimeText(2020, 13, 1, 10, 60, 0), "0001-01-01 00:00:00");
    EXPECT_EQ(DateTimeText(2020, 12, 31, 10, 5, 9), "2020-12-31 10:05:09");
    // The year is padded to four digits.
    EXPECT_EQ(DateTimeToText(QDateTime(QDate(987, 6, 5), QTime(4, 3, 2))), "0987-06-05 04:03:02");
    EXPECT_EQ(DateTimeToText(QDateTime()), "0001-01-01 00:00:00");
}

TEST(DateTimeTexts, ParseReadsPrintedTextsBackAndFallsBackPartwise)
{
    const QDate zero(1, 1, 1);
    // Date and time fall back separately, so one bad half leaves the other intact. In "7:8:09" the
    // minute is one character wide, so the second is read as "0" and the 9 is lost.
    const struct {
        QString Text;
        QDateTime Expected;
    } cases[] = {
        { "2019-05-31 12:42:07", QDateTime(QDate(2019, 5, 31), QTime(12, 42, 7)) },
        { "0001-01-01 00:00:00", QDateTime(zero, QTime(0, 0)) },
        { "2019-02-30 10:00:00", QDateTime(zero, QTime(10, 0)) }, // no such day
        { "2019-05-31 24:00:00", QDateTime(QDate(2019, 5, 31), QTime(0, 0)) }, // no such hour
        { "10:11:12", QDateTime(zero, QTime(10, 11, 12)) }, // no date at all
        { "2019-05-31", QDateTime(zero, QTime(0, 0)) }, // no blank after the date
        { "2019-05-31 7:8:09", QDateTime(QDate(2019, 5, 31), QTime(7, 8, 0)) }, // second cut to the minute's width
        { "2019-05-31 12:42:07.250", QDateTime(QDate(2019, 5, 31), QTime(12, 42, 7)) },
        { "x-05-31 12:42:07", QDateTime(zero, QTime(0, 0)) }, // the time is looked for after the blank only
        { "", QDateTime(zero, QTime(0, 0)) },
        { "junk", QDateTime(zero, QTime(0, 0)) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDateTimeText(c.Text), c.Expected) << c.Text.toStdString();
    EXPECT_EQ(ParseDateTimeText(DateTimeText(2031, 1, 2, 3, 4, 5)), QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5)));
}

TEST(Cleaners, DeleteTheirSetAfterTrimmingBlanks)
{
    const QString high = QString::fromUtf8("Zähler\u00A0€");
    // Characters are deleted, not replaced, so different names can end up equal: as file names,
    // "a/b" and "ab" both give "ab". Inner blanks stay, except in host texts.
    const struct {
        QString Actual;
        QString Expected;
    } cases[] = {
        { CleanDeviceMemo("  Main (Feeder) 1  "), "Main Feeder 1" },
        { CleanDeviceMemo("a\"b*c/d:e<f>g?h[i\\j]k|l+m,n"), "abcdefghijkl+m,n" },
        { CleanFileName("log (1): a/b*?.txt"), "log (1) ab.txt" },
        { CleanConnectionName(" Port+1, (A)=B; x "), "Port1 AB x" },
        { CleanHostText(" my host@10.0.0.1#x_y-z~ "), "myhost10.0.0.1x_y-z" },
        { CleanCategoryName("Gas!.m3 <main>"), "Gasm3 main" }, { CleanDeviceMemo(high), high }, // above 127 survives
        { CleanHostText("a\tb\x7f"), "a\tb\x7f" }, // control characters survive
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.Actual, c.Expected);
}

TEST(ColumnLetters, CountLikeSpreadsheetColumns)
{
    // There is no digit for zero: 26 is Z, 27 is 1 * 26 + 1 and gives AA, 52 is 1 * 26 + 26 and
    // gives AZ. Columns below 1 give an empty text.
    const struct {
        int Column;
        const char* Letters;
    } cases[] = { { -3, "" }, { 0, "" }, { 1, "A" }, { 26, "Z" }, { 27, "AA" }, { 28, "AB" }, { 52, "AZ" },
        { 53, "BA" }, { 702, "ZZ" }, { 703, "AAA" }, { 16384, "XFD" } };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnLetters(c.Column), c.Letters) << c.Column;
}

TEST(SmallTexts, BytesAsHexAndDegreeSigns)
{
    // Each byte is followed by a blank, the last one included.
    EXPECT_EQ(BytesToHexText(BytesFromHex("01 03 0a ff")), "01 03 0A FF ");
    EXPECT_EQ(BytesToHexText({}), "");
    EXPECT_EQ(DegreeSign(), QString::fromUtf8("°"));
    // Either spelling passes: a degree sign followed by C, or the single combined character.
    EXPECT_TRUE(DegreeCelsiusSign() == QString::fromUtf8("°C") || DegreeCelsiusSign() == QString::fromUtf8("℃"));
}

TEST(InputTextDialog, OkTakesTheTextCancelKeepsTheValue)
{
    ScriptedPrompts prompts;
    prompts.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
    QString seen;
    prompts
        .OnDialog([&seen](QDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>("Edit");
            // The selected text equals the old value, which shows that the dialog opens with all
            // of it selected and typing replaces it.
            seen = dialog.windowTitle() + "|" + dialog.findChild<QLabel*>("Prompt")->text() + "|" + edit->selectedText()
                + "|" + QString::number(edit->maxLength());
            edit->setText("Feeder 2");
            dialog.findChild<QPushButton*>("OK")->click();
        })
        .OnDialog([](QDialog& dialog) {
            // Changes the text before cancelling, to prove that an edit is dropped and not merely
            // that nothing was typed.
            dialog.findChild<QLineEdit*>("Edit")->setText("ignored");
            dialog.findChild<QPushButton*>("Cancel")->click();
        });

    QString value = "Feeder 1";
    EXPECT_TRUE(InputTextDialog("Rename", "New name:", value));
    EXPECT_EQ(seen, "Rename|New name:|Feeder 1|255");
    EXPECT_EQ(value, "Feeder 2");
    EXPECT_FALSE(InputTextDialog("Rename", "New name:", value));
    EXPECT_EQ(value, "Feeder 2");
}

} // namespace
