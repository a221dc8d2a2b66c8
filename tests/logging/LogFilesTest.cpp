/*
 * Checks the rules that log files follow: when a set's time span ends, how many rows it may hold,
 * how fields and numbers are written, and which item groups the log items switch on. Most tests
 * pass literal inputs to free functions and compare the results. The template test instead reads
 * files from a folder found relative to the executable, so it needs the build's template step to
 * have run first.
 */
#include "LogFiles.h"
#include "Workbook.h"

#include "TestUtil.h"

#include "FormatSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Only the date of the start counts, not its time of day: index 4 means three days, so a start on
// 15 March at 01:00 ends at midnight opening the 18th, and 23:00 on the 17th is still inside.
TEST(LogFiles, DurationEndsAtTheMidnightThatClosesTheChosenSpan)
{
    // The time defaults to 00:00:00, so a case given only a date sits exactly on the midnight
    // boundary, which already counts as elapsed.
    const auto at = [](int y, int m, int d, int h = 0, int n = 0, int s = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, n, s));
    };
    const struct {
        int Index;
        QDateTime Start;
        QDateTime Now;
        bool Elapsed;
    } cases[] = {
        // One week: the first Monday midnight after the start (2024-03-17 is a Sunday).
        { 0, at(2024, 3, 17, 20), at(2024, 3, 17, 23, 59, 59), false },
        { 0, at(2024, 3, 17, 20), at(2024, 3, 18), true },
        { 0, at(2024, 3, 18, 8), at(2024, 3, 24, 23, 59, 59), false },
        { 0, at(2024, 3, 18, 8), at(2024, 3, 25), true },
        // One month: the first of the next month, also from the 31st.
        { 1, at(2024, 1, 31, 10), at(2024, 1, 31, 23, 59), false },
        { 1, at(2024, 1, 31, 10), at(2024, 2, 1, 0, 0, 30), true },
        { 1, at(2024, 12, 5), at(2025, 1, 1), true },
        // n days: index n + 1.
        { 2, at(2024, 3, 15, 23, 59), at(2024, 3, 16, 0, 0, 30), true },
        { 4, at(2024, 3, 15, 1), at(2024, 3, 17, 23, 0), false },
        { 4, at(2024, 3, 15, 1), at(2024, 3, 18), true },
        { 46, at(2024, 3, 1), at(2024, 4, 15), true },
        // Any other index: never.
        { 47, at(2024, 3, 1), at(2030, 1, 1), false },
        { -1, at(2024, 3, 1), at(2030, 1, 1), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogDurationElapsed(c.Index, c.Start, c.Now), c.Elapsed)
            << c.Index << " " << c.Start.toString().toStdString() << " -> " << c.Now.toString().toStdString();
}

TEST(LogFiles, RowLimitFollowsTheSheetSizeAndDoublesAtOneSecond)
{
    TLogOptions options;
    EXPECT_EQ(ProgramRowLimit(options), 64803);
    EXPECT_EQ(LogRowLimit(options, 60), 64803);
    // One second adds the 64800 data rows again but not the three extra rows: 129603, not 129606.
    EXPECT_EQ(LogRowLimit(options, 1), 64803 + 64800);
    options.ExcelSheetMaxRow = 70000; // capped at a sheet's 65536 rows
    EXPECT_EQ(ProgramRowLimit(options), 65536);
    options.ExcelSheetMaxRow = 3;
    // Three sheet rows plus the same three extra rows.
    EXPECT_EQ(LogRowLimit(options, 900), 6);
    // A workbook sheet holds 65,536 rows at most: the doubling applies as far as they go.
    EXPECT_EQ(LogRowLimit(options, 1, lfWorkbook), 6 + 3);
    EXPECT_EQ(LogRowLimit(options, 900, lfWorkbook), 6);
    // 129603 would not fit a sheet, so the workbook limit stops at 65536; text has no such
    // ceiling.
    EXPECT_EQ(LogRowLimit(TLogOptions(), 1, lfWorkbook), 65536);
    EXPECT_EQ(LogRowLimit(TLogOptions(), 1, lfText), 64803 + 64800);
}

TEST(LogFiles, CsvFieldsAreQuotedAsRfc4180AndValuesKeepTheirDigits)
{
    EXPECT_EQ(QuoteCsvField("Volts AN", ','), "Volts AN");
    EXPECT_EQ(QuoteCsvField("Pump 1, north", ','), "\"Pump 1, north\"");
    // A quote inside the field is doubled and forces the outer quotes, even without a separator.
    EXPECT_EQ(QuoteCsvField("12\" pipe", ','), "\"12\"\" pipe\"");
    EXPECT_EQ(QuoteCsvField("two\r\nlines", ','), "\"two\r\nlines\"");
    // Only the separator in use matters, so a comma needs no quoting in a tab-separated file.
    EXPECT_EQ(QuoteCsvField("Pump 1, north", '\t'), "Pump 1, north");
    // The apostrophe keeps a spreadsheet from evaluating the field as a formula.
    EXPECT_EQ(QuoteCsvField("=cmd", ','), "'=cmd");
    EXPECT_EQ(QuoteCsvField("=cmd", '\t'), "=cmd");

    // Fixes the decimal point for the checks below, which would otherwise depend on the machine's
    // regional settings.
    FormatSettingsOverride neutral { FormatSettings() };
    EXPECT_EQ(LogValueText(230.46), "230.46");
    EXPECT_EQ(LogValueText(1234.6), "1234.6");
    EXPECT_EQ(LogValueText(-0.5), "-0.5");
    // The exponent form only below 0.00001 (and beyond 15 integer digits).
    const struct {
        // The magnitude decides, whatever the sign: 0.00001 itself stays in plain form, while
        // 0.0000099999 just below it turns into 9.9999E-6.
        double Value;
        const char* Text;
    } exponentCases[] = {
        { 0.000001, "1E-6" },
        { 0.0000099999, "9.9999E-6" },
        { -0.000009, "-9E-6" },
        { 0.00001, "0.00001" },
        { 0.00005, "0.00005" },
        { -0.00005, "-0.00005" },
        { 0.0000123456789012345, "0.0000123456789012345" },
        { 0.0000999, "0.0000999" },
        { 0.0001, "0.0001" },
        { 0.00012, "0.00012" },
        { 999999999999999.0, "999999999999999" },
        { 1e15, "1E15" },
        { -1.5e20, "-1.5E20" },
    };
    for (const auto& c : exponentCases)
        EXPECT_EQ(LogValueText(c.Value), c.Text) << c.Value;
    // A value that is no finite number gives an empty field.
    EXPECT_EQ(LogValueText(std::nan("")), "");
    EXPECT_EQ(LogValueText(std::numeric_limits<double>::infinity()), "");

    EXPECT_EQ(InputColumnTitle({ "Water", "m3" }, 0), "Water");
    EXPECT_EQ(InputColumnTitle({ "Water", "m3" }, 1), "Water(m3)");
    EXPECT_EQ(InputColumnTitle({ "Water", "" }, 1), "Water");
    // Without a name the unit is dropped too.
    EXPECT_EQ(InputColumnTitle({ "", "m3" }, 1), "Unused");
}

TEST(LogFiles, LogItemsChooseTheGroups)
{
    std::array<bool, 11> items {};
    items[8] = true; // harmonic spectrum alone: VHS and IHS
    TItemGroupFlags groups = ItemGroupsFromLogItems(items);
    EXPECT_TRUE(groups[igVhs] && groups[igIhs]);
    EXPECT_FALSE(groups[igVhs32] || groups[igIhs32]);
    items[9] = true;
    groups = ItemGroupsFromLogItems(items);
    EXPECT_TRUE(groups[igVhs32] && groups[igIhs32]);
    items[8] = false; // the second block needs the spectrum
    groups = ItemGroupsFromLogItems(items);
    EXPECT_FALSE(groups[igVhs32]);
}

// The build puts the templates in the program folder; each names the columns of a Quorva K group.
TEST(LogFiles, ShippedQuorvaKTemplatesNameEveryColumnOfTheirGroup)
{
    const QDir tmpl(QCoreApplication::applicationDirPath() + "/../bin/TMPL");
    // Value columns in group order, without the leading time column; hence the + 1 below.
    const int columns[ItemGroupCount] = { 32, 6, 24, 25, 28, 28, 4, 29, 90, 90, 96, 96, 6 };
    for (int group = 0; group < ItemGroupCount; ++group) {
        for (const char* ext : { ".txtt", ".csvt" }) {
            QFile file(tmpl.filePath("Mon_QuorvaK." + ItemGroupName(group) + ext));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            // The line end after the header would otherwise yield a second, empty part.
            const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n", Qt::SkipEmptyParts);
            ASSERT_EQ(lines.size(), 1) << file.fileName().toStdString();
            // A plain split, so a quoted title containing a comma would be counted as two.
            const QStringList titles = lines[0].split(QString(ext) == ".csvt" ? ',' : '\t');
            EXPECT_EQ(titles.size(), columns[group] + 1) << file.fileName().toStdString();
            EXPECT_EQ(titles.value(0), "Time");
        }
    }
    // The workbook template the build made from them: a sheet per group, its row 1 the text header.
    Workbook book;
    ASSERT_TRUE(book.OpenTemplate(tmpl.filePath("Mon_QuorvaK.xlt"))) << book.LastError().toStdString();
    ASSERT_EQ(book.SheetCount(), ItemGroupCount);
    for (int group = 0; group < ItemGroupCount; ++group) {
        QFile file(tmpl.filePath("Mon_QuorvaK." + ItemGroupName(group) + ".txtt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QStringList titles = QString::fromUtf8(file.readAll()).trimmed().split('\t');
        EXPECT_EQ(book.SheetName(group + 1), ItemGroupName(group));
        EXPECT_EQ(book.UsedRowCount(group + 1), 1);
        // Goes one column past the last title, where value() returns an empty string, so a surplus
        // title in the sheet fails too.
        for (int column = 1; column <= titles.size() + 1; ++column) {
            WorkbookCell cell;
            ASSERT_TRUE(book.ReadCell(group + 1, 1, column, &cell));
            EXPECT_EQ(cell.ToText(), titles.value(column - 1)) << column;
        }
    }
    Workbook summary;
    ASSERT_TRUE(summary.OpenTemplate(tmpl.filePath("Mon_Device.xlt")));
    // One sheet per summary part.
    EXPECT_EQ(summary.SheetCount(), 4);
}

} // namespace
