/*
 * Checks Workbook by building books in memory, saving them to a temporary folder and reading them
 * back. ModelDump renders the book in memory, while FreexlDump and XlrdDump render a saved file
 * through two other readers. The three share one line format and one order (sheet, row, column),
 * so a plain list comparison exposes a lost, changed or misplaced cell. Other tests give the book
 * bad names, positions, files or too little disk space, then check that the call fails with a
 * message and that what was there before is still there.
 */
#include "Workbook.h"
#include "FormatSettings.h"
#include "WorkbookBiff.h"

#include "FileSizeLimit.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <freexl.h>

// Dumps in failure messages: one line each, long lines cut.
inline void PrintTo(const QStringList& lines, std::ostream* os)
{
    // GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace
    // of QStringList; inside the unnamed namespace below it would not be found.
    for (const QString& line : lines.mid(0, 20))
        *os << "\n  " << line.left(120).toStdString();
    // The number is the length of the whole list, not of the part left out: 25 lines print 20 and
    // then "... 25 lines".
    if (lines.size() > 20)
        *os << "\n  ... " << lines.size() << " lines";
}

namespace {

QString NumberText(double v)
{
    return QString::number(v, 'g', 17);
}

// The N or T keeps the number 5 apart from the text "5". Whatever is not a number is written as
// text, so callers must leave blank cells out themselves.
QString CellLine(int row, int column, const WorkbookCell& cell)
{
    const QString where = QStringLiteral("%1,%2:").arg(row).arg(column);
    if (cell.Kind == WorkbookCell::Type::Number)
        return where + "N:" + NumberText(cell.Number);
    return where + "T:" + cell.Text;
}

// What the workbook holds, one line per sheet and per non-blank cell.
QStringList ModelDump(Workbook& book, int columns = Workbook::MaxColumns)
{
    QStringList lines;
    for (int s = 1; s <= book.SheetCount(); ++s) {
        lines << "== " + book.SheetName(s);
        // The order of rows and columns must match the other two dumps, because the lists are
        // compared position by position. With the default column count, a sheet of full height
        // costs 65536 x 256 = 16,777,216 reads; pass a smaller count for tall sheets.
        for (int r = 1; r <= book.UsedRowCount(s); ++r)
            for (int c = 1; c <= columns; ++c) {
                WorkbookCell cell;
                // EXPECT and not ASSERT, since a fatal assertion returns without a value and so
                // cannot be used in a function that returns one.
                EXPECT_TRUE(book.ReadCell(s, r, c, &cell));
                if (!cell.IsBlank())
                    lines << CellLine(r, c, cell);
            }
    }
    return lines;
}

// The same, read straight from the file by libfreexl.
QStringList FreexlDump(const QString& path)
{
    const void* handle = nullptr;
    // A failed open comes back as a single line that no real dump contains, so a comparison with
    // expected cells fails and shows the path.
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return { "freexl cannot open " + path };
    QStringList lines;
    unsigned int sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    for (unsigned int s = 0; s < sheets; ++s) {
        const char* name = nullptr;
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_get_worksheet_name(handle, quint16(s), &name);
        // The calls for dimensions and cell values take no sheet index; they work on the sheet
        // selected here, so this has to come first in each round.
        freexl_select_active_worksheet(handle, quint16(s));
        freexl_worksheet_dimensions(handle, &rows, &columns);
        lines << "== " + QString::fromUtf8(name);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                // libfreexl counts rows and columns from 0, hence the + 1. It may hand over a
                // whole number as an integer; both number types go through FromNumber, so how the
                // file encodes a number does not show in the dump. Null cells are skipped as
                // blanks are in ModelDump.
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    lines << "bad cell";
                else if (v.type == FREEXL_CELL_INT)
                    lines << CellLine(int(r) + 1, c + 1, WorkbookCell::FromNumber(v.value.int_value));
                else if (v.type == FREEXL_CELL_DOUBLE)
                    lines << CellLine(int(r) + 1, c + 1, WorkbookCell::FromNumber(v.value.double_value));
                else if (v.type != FREEXL_CELL_NULL)
                    lines << CellLine(int(r) + 1, c + 1, WorkbookCell::FromText(QString::fromUtf8(v.value.text_value)));
            }
    }
    // The lines hold their own copies of the names and texts, so they outlive the handle.
    freexl_close(handle);
    return lines;
}

// The same through Debian's xlrd, an independent reader.
QStringList XlrdDump(const QString& path)
{
    // Prints the same line format as CellLine, with positions raised from 0-based to 1-based. Only
    // numbers and texts are printed: a cell that xlrd takes for a date, a truth value or an error
    // is missing from the dump, which then differs from the expected one.
    static const char* script = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    print("== " + sheet.name)
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_NUMBER:
                print("%d,%d:N:%s" % (r + 1, c + 1, format(cell.value, ".17g")))
            elif cell.ctype == xlrd.XL_CELL_TEXT:
                print("%d,%d:T:%s" % (r + 1, c + 1, cell.value))
)";
    QProcess python;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Python would otherwise choose the encoding of piped output from the locale, while the output
    // is decoded as UTF-8 below.
    env.insert("PYTHONIOENCODING", "utf-8");
    python.setProcessEnvironment(env);
    python.start("/usr/bin/python3", { "-c", script, path });
    // Waits up to two minutes. The exit code means something only once the process has finished,
    // so the wait is tested first; a script error ends up in the returned line and so in the
    // failure message.
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return { "xlrd failed: " + QString::fromUtf8(python.readAllStandardError()) };
    QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split('\n');
    // The output ends with a line break, which leaves an empty last entry after the split. Since
    // lines are split at line breaks, a cell text that contains one would not compare equal to its
    // ModelDump line.
    lines.removeLast();
    return lines;
}

QStringList Lines(const QStringList& all, qsizetype from, qsizetype count)
{
    return all.mid(from, count);
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder. The
// tests that list the folder's files rely on that.
class WorkbookTest : public ::testing::Test {
protected:
    QString PathOf(const QString& name) const { return Dir.filePath(name); }
    QTemporaryDir Dir;
    FormatSettingsOverride Neutral { FormatSettings() }; // '.' as decimal separator
};

TEST_F(WorkbookTest, SheetsOfNumbersAndTextsReadBackByFreexlAndXlrd)
{
    Workbook book;
    ASSERT_TRUE(book.RenameSheet(1, "Real-Time"));
    ASSERT_TRUE(book.WriteRow(1, 1, 1,
        { WorkbookCell::FromText("Time"), WorkbookCell::FromText("Zähler µ°"), WorkbookCell::FromText("Ω 漢字"),
            WorkbookCell::FromText("Ua (V)") }));
    ASSERT_TRUE(book.WriteRow(1, 2, 1,
        { WorkbookCell::FromText("13.12.2026 14:00:00"), WorkbookCell::FromNumber(230.46), WorkbookCell::FromNumber(-5),
            WorkbookCell::FromNumber(3.141592653589793) }));
    // Blank cells in the middle, a value far out, and every number encoding.
    ASSERT_TRUE(book.WriteRow(1, 4, 1,
        { WorkbookCell::FromText("x"), {}, WorkbookCell::FromNumber(1e300), WorkbookCell::FromNumber(0.1),
            WorkbookCell::FromNumber(123456789012.0), WorkbookCell::FromNumber(-0.75) }));
    // The last column a sheet has. Rows 3, 5 and 6 stay empty, so the used row count of 7 checked
    // below comes from this cell alone.
    ASSERT_TRUE(book.WriteNumber(1, 7, 256, 1.0 / 3));

    // Enough distinct strings, and strings long enough, to need CONTINUE records in both widths.
    ASSERT_TRUE(book.AddSheet("Zähler µ°"));
    // Each string gets a row of its own while the column cycles through 1, 2 and 3: "text 4 ä"
    // lands in row 5, column 2. All 1500 differ, so sharing equal strings cannot shrink the table.
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(book.WriteText(2, i + 1, 1 + i % 3, QStringLiteral("text %1 ä").arg(i)));
    ASSERT_TRUE(book.WriteText(2, 1, 5, QString(Workbook::MaxTextLength, u'a')));
    // The closing Ω does not fit in 8 bits, so this text cannot be stored in single bytes
    // throughout, unlike the one above, which has the same length.
    ASSERT_TRUE(book.WriteText(2, 2, 5, QString(Workbook::MaxTextLength - 1, u'b') + "Ω"));
    ASSERT_TRUE(book.WriteText(2, 3, 5, QString(5000, u'c')));
    ASSERT_TRUE(book.WriteText(2, 4, 5, QString(3000, u'µ')));
    // Characters outside the basic plane are two UTF-16 units, which a record boundary must not part.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(book.WriteText(2, i + 1, 6, QString(i, u'p') + QString::fromUtf8("😀").repeated(2000)));
    // Position 1 puts the sheet in front and moves the others back: "Real-Time" is now sheet 2 and
    // "Zähler µ°" sheet 3, the numbers used after reopening.
    ASSERT_TRUE(book.AddSheet("Empty", 1));

    const QString path = PathOf("several.xls");
    ASSERT_TRUE(book.SaveAs(path)) << book.LastError().toStdString();
    EXPECT_EQ(book.FileName(), path);

    // The expected lines come from the book itself, so a value already wrong in memory would match
    // the file. The literal lines checked next guard against that.
    const QStringList expected = ModelDump(book);
    EXPECT_EQ(Lines(expected, 0, 2), QStringList({ "== Empty", "== Real-Time" }));
    EXPECT_TRUE(expected.contains("1,2:T:Zähler µ°"));
    EXPECT_TRUE(expected.contains("2,4:N:3.1415926535897931"));
    EXPECT_TRUE(expected.contains("7,256:N:" + NumberText(1.0 / 3)));
    EXPECT_EQ(FreexlDump(path), expected);
    EXPECT_EQ(XlrdDump(path), expected);

    Workbook reopened;
    ASSERT_TRUE(reopened.Open(path)) << reopened.LastError().toStdString();
    EXPECT_EQ(reopened.FileName(), path);
    EXPECT_EQ(ModelDump(reopened), expected);
    // A sheet without cells still counts one used row, not zero.
    EXPECT_EQ(reopened.UsedRowCount(1), 1);
    EXPECT_EQ(reopened.UsedRowCount(2), 7);
    // Names are looked up without regard to case, beyond ASCII too: Ä finds ä.
    EXPECT_EQ(reopened.SheetIndex("zÄhler µ°"), 3);
}

TEST_F(WorkbookTest, FullHeightSheetInALargeFile)
{
    Workbook book;
    // The added seventh keeps the values from being whole numbers, so they cannot be stored in a
    // short integer form.
    for (int row = 1; row <= Workbook::MaxRows; ++row)
        ASSERT_TRUE(book.WriteNumber(1, row, 1, row + 1 / 7.0));
    ASSERT_TRUE(
        book.WriteRow(1, Workbook::MaxRows, 2, { WorkbookCell::FromText("last"), WorkbookCell::FromNumber(7) }));
    EXPECT_FALSE(book.WriteNumber(1, Workbook::MaxRows + 1, 1, 1));
    EXPECT_EQ(book.LastError(), "Row 65537 is outside the sheet (rows 1 to 65536).");
    // Long texts make the file large enough to need more than the 109 allocation sectors of the header.
    ASSERT_TRUE(book.AddSheet("Texts"));
    // The leading row number makes each text different, so none are merged as shared strings. Even
    // "1000" plus the filler stays one character below the limit.
    for (int row = 1; row <= 1000; ++row)
        ASSERT_TRUE(book.WriteText(2, row, 1, QString::number(row) + QString(Workbook::MaxTextLength - 5, u'x')));
    const QString path = PathOf("full.xls");
    ASSERT_TRUE(book.SaveAs(path)) << book.LastError().toStdString();
    // The header lists 109 allocation sectors; each has 512 bytes, or 128 entries of four bytes,
    // and each entry stands for one sector of 512 bytes. Together they cover 109 x 128 x 512 =
    // 7,143,424 bytes, so a larger file must list further allocation sectors outside the header.
    EXPECT_GT(QFileInfo(path).size(), 109 * 128 * 512);

    const QStringList viaFreexl = FreexlDump(path);
    // One heading, 65536 numbers, two more cells in the last row, a second heading and 1000 texts:
    // 66540 lines. Fatal, because the checks below pick lines by position.
    ASSERT_EQ(viaFreexl.size(), 1 + Workbook::MaxRows + 2 + 1 + 1000);
    // The heading has index 0, so row n of column 1 has index n. The slice starts at row 65535 and
    // takes in the three cells of the last row.
    EXPECT_EQ(viaFreexl.mid(Workbook::MaxRows - 1, 4),
        QStringList({ "65535,1:N:" + NumberText(65535 + 1 / 7.0), "65536,1:N:" + NumberText(65536 + 1 / 7.0),
            "65536,2:T:last", "65536,3:N:7" }));
    EXPECT_EQ(viaFreexl.last(), "1000,1:T:1000" + QString(Workbook::MaxTextLength - 5, u'x'));
    EXPECT_EQ(XlrdDump(path), viaFreexl);

    Workbook reopened;
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_EQ(reopened.UsedRowCount(1), Workbook::MaxRows);
    EXPECT_EQ(reopened.UsedRowCount(2), 1000);
}

TEST_F(WorkbookTest, TemplateOpenedFilledAndSavedUnderNewName)
{
    const QString templatePath = PathOf("Mon_Test.xlt");
    {
        Workbook maker;
        ASSERT_TRUE(maker.RenameSheet(1, "Real-Time"));
        ASSERT_TRUE(maker.WriteRow(1, 1, 1, { WorkbookCell::FromText("Time"), WorkbookCell::FromText("Ua") }));
        ASSERT_TRUE(maker.AddSheet("PulseInput"));
        ASSERT_TRUE(maker.WriteText(2, 1, 1, "Time"));
        ASSERT_TRUE(maker.SaveAs(templatePath));
    }
    // Taken before the template is used, to show at the end that filling and saving the copy left
    // the template file alone.
    const QStringList templateDump = FreexlDump(templatePath);

    Workbook book;
    ASSERT_TRUE(book.OpenTemplate(templatePath)) << book.LastError().toStdString();
    // A book opened from a template has no file name, so Save has no target and must fail until
    // SaveAs supplies one.
    EXPECT_TRUE(book.FileName().isEmpty());
    EXPECT_FALSE(book.Save());
    EXPECT_FALSE(book.LastError().isEmpty());

    // What a per-user log does with the template: copies in front, renamed, bare sheets deleted.
    ASSERT_TRUE(book.CopySheet(book.SheetIndex("real-time"), 1));
    EXPECT_EQ(book.SheetName(1), "Real-Time (2)");
    ASSERT_TRUE(book.RenameSheet(1, "u1.Real-Time"));
    // Looked up by name, because the copy in front has moved the original from position 1 to 2.
    ASSERT_TRUE(book.DeleteSheet(book.SheetIndex("Real-Time")));
    ASSERT_TRUE(book.WriteText(book.SheetIndex("PulseInput"), 1, 2, "P1 (kWh)"));
    // The append pattern: the template's heading fills row 1, so the new data goes to row 2.
    const int used = book.UsedRowCount(1);
    EXPECT_EQ(used, 1);
    ASSERT_TRUE(
        book.WriteRow(1, used + 1, 1, { WorkbookCell::FromText("13.12.2026"), WorkbookCell::FromText("230.5") }));

    const QString logPath = PathOf("log.20261213.xls");
    ASSERT_TRUE(book.SaveAs(logPath)) << book.LastError().toStdString();
    EXPECT_EQ(book.FileName(), logPath);
    // The row was written as two texts, but "230.5" reads fully as a number and is stored as one,
    // while "13.12.2026" with its two points stays text. WriteRow converts just as WriteText does.
    const QStringList expected = { "== u1.Real-Time", "1,1:T:Time", "1,2:T:Ua", "2,1:T:13.12.2026", "2,2:N:230.5",
        "== PulseInput", "1,1:T:Time", "1,2:T:P1 (kWh)" };
    EXPECT_EQ(XlrdDump(logPath), expected);
    EXPECT_EQ(FreexlDump(templatePath), templateDump);

    // Taken up again later by name, and saved in place.
    Workbook again;
    ASSERT_TRUE(again.Open(logPath));
    ASSERT_TRUE(again.WriteText(1, 3, 1, "EOF"));
    ASSERT_TRUE(again.Save()) << again.LastError().toStdString();
    EXPECT_TRUE(FreexlDump(logPath).contains("3,1:T:EOF"));
}

// The whole text must read as a number under the decimal separator in force; otherwise it is kept
// unchanged as text.
TEST_F(WorkbookTest, TextThatReadsFullyAsNumberIsStoredAsNumber)
{
    struct Case {
        const char* Text;
        QChar Separator;
        WorkbookCell Stored;
    };
    // The separator decides: "230,46" is a number with a comma set and a text with a point set.
    // Blanks around a number are accepted, an empty text gives a blank cell, and "1e400" stays
    // text because it exceeds the range of a double. Hexadecimal, "inf", "nan" and non-ASCII
    // digits stay text as well.
    const Case cases[] = {
        { "230.46", u'.', WorkbookCell::FromNumber(230.46) },
        { "-5", u'.', WorkbookCell::FromNumber(-5) },
        { "1e3", u'.', WorkbookCell::FromNumber(1000) },
        { "+.5E-1", u'.', WorkbookCell::FromNumber(0.05) },
        { " 7 ", u'.', WorkbookCell::FromNumber(7) },
        { "5.", u'.', WorkbookCell::FromNumber(5) },
        { "00123", u'.', WorkbookCell::FromNumber(123) },
        { "-0", u'.', WorkbookCell::FromNumber(0) },
        { "230,46", u',', WorkbookCell::FromNumber(230.46) },
        { "", u'.', WorkbookCell() },
        { "230,46", u'.', WorkbookCell::FromText("230,46") },
        { "230.46", u',', WorkbookCell::FromText("230.46") },
        { "12abc", u'.', WorkbookCell::FromText("12abc") },
        { "0x10", u'.', WorkbookCell::FromText("0x10") },
        { "1e", u'.', WorkbookCell::FromText("1e") },
        { "-", u'.', WorkbookCell::FromText("-") },
        { ".", u'.', WorkbookCell::FromText(".") },
        { "1.2.3", u'.', WorkbookCell::FromText("1.2.3") },
        { "1e400", u'.', WorkbookCell::FromText("1e400") },
        { "inf", u'.', WorkbookCell::FromText("inf") },
        { "nan", u'.', WorkbookCell::FromText("nan") },
        { "١٢", u'.', WorkbookCell::FromText("١٢") },
        { "ON", u'.', WorkbookCell::FromText("ON") },
    };
    for (const Case& c : cases) {
        FormatSettings regional;
        regional.DecimalSeparator = c.Separator;
        // Applies on top of the fixture's neutral settings and lives until the end of this round,
        // so it covers the write as well as the read.
        FormatSettingsOverride use(regional);
        Workbook book;
        ASSERT_TRUE(book.WriteText(1, 1, 1, QString::fromUtf8(c.Text)));
        WorkbookCell cell;
        ASSERT_TRUE(book.ReadCell(1, 1, 1, &cell));
        EXPECT_EQ(cell, c.Stored) << c.Text << " read as " << cell.ToText().toStdString();
    }

    // Numbers that cannot live in the file keep their row instead of failing it.
    Workbook book;
    ASSERT_TRUE(book.WriteRow(1, 1, 1, { WorkbookCell::FromNumber(qQNaN()), WorkbookCell::FromNumber(qInf()) }));
    WorkbookCell cell;
    ASSERT_TRUE(book.ReadCell(1, 1, 2, &cell));
    EXPECT_EQ(cell, WorkbookCell::FromText("#NUM!"));
}

TEST_F(WorkbookTest, SheetNamesAndCellLimits)
{
    Workbook book;
    // The longest name allowed: 31 characters are accepted below, and one more is refused.
    const QString longest(31, u'n');
    // The last entry is refused because a new book already has a "Sheet1", and names that differ
    // only in case count as equal.
    for (const QString& bad :
        { QString(), longest + "n", QString("a:b"), QString("a\\b"), QString("a/b"), QString("a?b"), QString("a*b"),
            QString("a[b"), QString("a]b"), QString("'quoted'"), QString("tab\t"), QString("SHEET1") }) {
        EXPECT_FALSE(book.AddSheet(bad)) << bad.toStdString();
        EXPECT_FALSE(book.LastError().isEmpty());
    }
    EXPECT_FALSE(book.AddSheet("a:b"));
    EXPECT_EQ(book.LastError(),
        "The sheet name \"a:b\" contains a character that sheet names cannot hold (: \\ / ? * [ ] or a control "
        "character).");
    for (const QString& good : { longest, QString("Zähler µ°"), QString("Energy(TOU)"), QString("u1.Real-Time") })
        EXPECT_TRUE(book.AddSheet(good)) << book.LastError().toStdString();
    // The first sheet plus the four good names; a refused name that had still added a sheet would
    // show up here.
    EXPECT_EQ(book.SheetCount(), 5);
    EXPECT_TRUE(book.RenameSheet(1, "sheet1")); // its own name in another case
    EXPECT_FALSE(book.RenameSheet(1, "energy(tou)"));

    // A copy of a 31-character name shortens the name to fit.
    ASSERT_TRUE(book.CopySheet(2));
    // The suffix takes four characters, so 27 of the 31 remain: 27 + 4 = 31.
    EXPECT_EQ(book.SheetName(6), QString(27, u'n') + " (2)");
    ASSERT_TRUE(book.CopySheet(6));
    // Copying a copy counts its number up instead of adding a second suffix.
    EXPECT_EQ(book.SheetName(7), QString(27, u'n') + " (3)");

    struct Cell {
        int Sheet, Row, Column;
    };
    // Each entry breaks one bound and keeps the other two valid. The book has seven sheets by now,
    // so 8 is the first sheet number past the end.
    for (const Cell& c : { Cell { 0, 1, 1 }, Cell { 8, 1, 1 }, Cell { 1, 0, 1 }, Cell { 1, 65537, 1 }, Cell { 1, 1, 0 },
             Cell { 1, 1, 257 } }) {
        WorkbookCell cell;
        EXPECT_FALSE(book.WriteNumber(c.Sheet, c.Row, c.Column, 1));
        EXPECT_FALSE(book.ReadCell(c.Sheet, c.Row, c.Column, &cell));
        EXPECT_FALSE(book.LastError().isEmpty());
    }
    // A row that would run past the last column writes nothing at all.
    EXPECT_FALSE(book.WriteRow(
        1, 3, 255, { WorkbookCell::FromNumber(1), WorkbookCell::FromNumber(2), WorkbookCell::FromNumber(3) }));
    EXPECT_EQ(book.LastError(), "Column 257 is outside the sheet (columns 1 to 256).");
    // Columns 255 and 256 would have fitted. A count of 1 instead of 3 shows that they were not
    // written either, so the range is checked before the first cell changes.
    EXPECT_EQ(book.UsedRowCount(1), 1);
    EXPECT_FALSE(book.WriteText(1, 1, 1, QString(Workbook::MaxTextLength + 1, u'x')));

    // Blank writes shrink the used range again.
    ASSERT_TRUE(book.WriteNumber(1, 9, 3, 1));
    EXPECT_EQ(book.UsedRowCount(1), 9);
    // An empty text clears the cell; with row 9 blank again, the count falls back to the 1 of an
    // empty sheet.
    ASSERT_TRUE(book.WriteText(1, 9, 3, ""));
    EXPECT_EQ(book.UsedRowCount(1), 1);

    // The fatal assertion also ends the loop if a deletion fails; with EXPECT it would run
    // forever. The last sheet cannot be deleted.
    while (book.SheetCount() > 1)
        ASSERT_TRUE(book.DeleteSheet(1));
    EXPECT_FALSE(book.DeleteSheet(1));
    book.Close();
    EXPECT_FALSE(book.WriteNumber(1, 1, 1, 1));
    EXPECT_EQ(book.LastError(), "No workbook is open.");
}

TEST_F(WorkbookTest, FailuresLeaveFilesAndWorkbookIntact)
{
    const QString path = PathOf("kept.xls");
    Workbook book;
    ASSERT_TRUE(book.WriteText(1, 1, 1, "old"));
    ASSERT_TRUE(book.SaveAs(path));
    const QStringList old = FreexlDump(path);

    // A disk that fills up while the new file is written: the old file stays as it was.
    for (int row = 1; row <= 5000; ++row)
        ASSERT_TRUE(book.WriteText(1, row, 2, QStringLiteral("new text %1").arg(row)));
    // Starts as true, so the check below passes only if Save really returned false.
    bool saved2 = true;
    {
        // The 5000 texts have at least 10 characters each, over 50,000 in all, so the file cannot
        // fit in 20000 bytes. The block ends the limit before the checks run, and the result is
        // carried out in saved2.
        TFileSizeLimit full(20000);
        ASSERT_TRUE(full.Active);
        saved2 = book.Save();
    }
    EXPECT_FALSE(saved2);
    EXPECT_TRUE(book.LastError().startsWith("Cannot save \"" + path + "\": ")) << book.LastError().toStdString();
    EXPECT_EQ(FreexlDump(path), old);
    // Also shows that the failed save left no partial or temporary file in the folder.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({ "kept.xls" }));

    // Files that are not workbooks, or missing, are refused with the reason; the open workbook stays.
    QFile text(PathOf("notes.xls"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("Time\tValue\r\n");
    text.close();
    for (const QString& name : { PathOf("notes.xls"), PathOf("missing.xls") }) {
        EXPECT_FALSE(book.Open(name));
        EXPECT_TRUE(book.LastError().startsWith("Cannot open \"" + name + "\": ")) << book.LastError().toStdString();
        EXPECT_EQ(book.FileName(), path);
        WorkbookCell cell;
        // This row was never saved, since the save above failed. Finding it shows that a refused
        // Open keeps even the unsaved contents of the book.
        ASSERT_TRUE(book.ReadCell(1, 5000, 2, &cell));
        EXPECT_EQ(cell.Text, "new text 5000");
    }
    // A valid file whose text spans three records (which libfreexl would read past its buffer) reads whole,
    // and a file cut short is refused.
    const QString longText = PathOf("long.xls");
    {
        // Builds the stream directly, without going through WriteText. Stored positions count from
        // 0, so this cell reads back as 1,1. A BIFF8 record holds at most 8224 bytes; two hold
        // 16448, so 20000 single-byte characters need a third.
        std::vector<Workbook::Sheet> sheets { { "Sheet1",
            { { Workbook::StoredCell { 0, 0, WorkbookCell::Type::Text } } } } };
        // The block closes the file when it ends, so all bytes are on disk before xlrd and
        // Workbook read it.
        QFile out(longText);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        QString error;
        ASSERT_TRUE(WriteCompoundFile(out, BuildBiffWorkbookStream(sheets, { QString(20000, u'y') }), &error));
    }
    EXPECT_EQ(XlrdDump(longText), QStringList({ "== Sheet1", "1,1:T:" + QString(20000, u'y') }));
    Workbook longBook;
    ASSERT_TRUE(longBook.Open(longText)) << longBook.LastError().toStdString();
    WorkbookCell longCell;
    ASSERT_TRUE(longBook.ReadCell(1, 1, 1, &longCell));
    EXPECT_EQ(longCell.Text, QString(20000, u'y'));
    QFile whole(path);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(PathOf("cut.xls"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    EXPECT_FALSE(book.Open(cut.fileName()));
    EXPECT_FALSE(book.LastError().isEmpty());

    EXPECT_FALSE(book.SaveAs(PathOf("no such folder/x.xls")));
    EXPECT_FALSE(book.LastError().isEmpty());
}

TEST_F(WorkbookTest, SavedAsNewOnlyWhereNoFileIsAndOnlyWhole)
{
    Workbook book;
    ASSERT_TRUE(book.WriteText(1, 1, 1, "first"));
    ASSERT_TRUE(book.WriteNumber(1, 2, 2, 230.5));
    const QString path = PathOf("set.xls");
    ASSERT_TRUE(book.SaveAsNew(path)) << book.LastError().toStdString();
    // SaveAsNew keeps the absolute form of the path as the book's file name.
    EXPECT_EQ(book.FileName(), QFileInfo(path).absoluteFilePath());
    // An ordinary save of the same book serves as the measure for the file SaveAsNew wrote. It is
    // removed again, because the folder listing at the end expects "set.xls" alone.
    ASSERT_TRUE(book.SaveAs(PathOf("reference.xls")));
    const QStringList first = FreexlDump(path);
    EXPECT_EQ(first, FreexlDump(PathOf("reference.xls")));
    QFile::remove(PathOf("reference.xls"));

    // A file of that name is kept as it is.
    ASSERT_TRUE(book.WriteText(1, 1, 1, "second"));
    // The book now holds "second" in memory, so an overwritten file would give a different dump
    // from the first.
    EXPECT_FALSE(book.SaveAsNew(path));
    EXPECT_TRUE(book.LastError().startsWith("Cannot save \"" + path + "\": ")) << book.LastError().toStdString();
    EXPECT_EQ(FreexlDump(path), first);

    // A disk that fills up: no file appears, and nothing is left beside.
    for (int row = 1; row <= 5000; ++row)
        ASSERT_TRUE(book.WriteText(1, row, 2, QStringLiteral("new text %1").arg(row)));
    bool saved = true;
    {
        TFileSizeLimit full(20000);
        ASSERT_TRUE(full.Active);
        saved = book.SaveAsNew(PathOf("full.xls"));
    }
    EXPECT_FALSE(saved);
    // Neither "full.xls" nor a temporary file may remain, although writing had begun when the
    // limit was reached.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList({ "set.xls" }));
}

} // namespace
