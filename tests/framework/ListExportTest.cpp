/*
 * Exports a tree list as tab-separated text, CSV and workbook, and compares what lands on disk
 * with what the list shows. The fixture fills the list with awkward cells; the tests write into a
 * temporary folder and read the results back as raw bytes, through an outside CSV reader or
 * through Workbook. Message boxes and requests to open a file are recorded, so a test can also
 * tell whether an export stayed quiet or reported its failure. The last test swaps in the real
 * dialogs and works the save dialog from a timer.
 */
#include "ListExport.h"
#include "FormatSettings.h"
#include "ListSaveDialog.h"
#include "PromptDialogs.h"
#include "ShellOpen.h"
#include "TestUtil.h"
#include "Workbook.h"
#include "glbCsvText.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Gives a marker for a file that cannot be opened, so a missing export does not pass for an empty
// one.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ListExportTest : public ::testing::Test {
protected:
    ListExportTest()
    {
        Prompts.Unexpected = [](const QString& what) { ADD_FAILURE() << what.toStdString(); };
        // The headers and rows cover what the formats treat specially: comma, double quote, tab,
        // line break and non-ASCII characters, besides empty cells and a row without sub-items.
        List.setHeaderLabels({ "Time", "Value, kW", "Note \"A\"", QString::fromUtf8("Température") });
        AddItem({ "2026-12-13 14:00:00", "12.5", "", QString::fromUtf8("21.5 °C") });
        AddItem({ "2026-12-13 14:15:00", "", "line1\r\nline2", QString::fromUtf8("Ω µ") });
        AddItem({ "a\tb", "1,234", "say \"hi\"", "" });
        AddItem({ "only caption" }); // no sub-items at all
    }

    void AddItem(const QStringList& texts) { new QTreeWidgetItem(&List, texts); }
    QString PathOf(const QString& name) const { return Dir.filePath(name); }

    QTemporaryDir Dir;
    QTreeWidget List;
    ScriptedPrompts Prompts;
    RecordedShellOpen Opened;
    FormatSettingsOverride Neutral { FormatSettings() }; // '.' as decimal separator
};

// In the text file a tab or line break inside a field becomes one space, which keeps the fields in
// their columns. CSV keeps both, quotes a field that holds a comma, quote or line break, and
// doubles inner quotes. A row without sub-items still gets its separators: "only caption" is
// followed by three. Neither file starts with a byte order mark.
TEST_F(ListExportTest, TextAndCsvFilesHoldEveryFieldInItsColumn)
{
    const QByteArray text = QString::fromUtf8("Time\tValue, kW\tNote \"A\"\tTempérature\r\n"
                                              "2026-12-13 14:00:00\t12.5\t\t21.5 °C\r\n"
                                              "2026-12-13 14:15:00\t\tline1 line2\tΩ µ\r\n"
                                              "a b\t1,234\tsay \"hi\"\t\r\n"
                                              "only caption\t\t\t\r\n")
                                .toUtf8();
    const QByteArray csv = QString::fromUtf8("Time,\"Value, kW\",\"Note \"\"A\"\"\",Température\r\n"
                                             "2026-12-13 14:00:00,12.5,,21.5 °C\r\n"
                                             "2026-12-13 14:15:00,,\"line1\r\nline2\",Ω µ\r\n"
                                             "a\tb,\"1,234\",\"say \"\"hi\"\"\",\r\n"
                                             "only caption,,,\r\n")
                               .toUtf8();
    // An existing, longer file is replaced whole.
    for (const char* name : { "list.txt", "list.csv" }) {
        QFile old(PathOf(name));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // 4096 bytes exceed either expected output, so a writer that did not truncate would leave
        // x's at the end.
        old.write(QByteArray(4096, 'x'));
    }
    EXPECT_TRUE(ListExport::ExportListText(&List, PathOf("list.txt")));
    EXPECT_TRUE(ListExport::ExportListCsv(&List, PathOf("list.csv")));
    EXPECT_EQ(FileBytes(PathOf("list.txt")), text);
    EXPECT_EQ(FileBytes(PathOf("list.csv")), csv);
    EXPECT_TRUE(Prompts.Asked().isEmpty());
    EXPECT_TRUE(Opened.Opened.isEmpty());

    // An independent CSV reader gets the list back field for field (each field as hex of its UTF-8).
    QProcess python;
    // newline='' hands the reader the line break inside the quoted field unchanged. Hex keeps the
    // output plain ASCII ("Time" prints as 54696d65), and the closing bar makes trailing empty
    // fields visible.
    python.start("/usr/bin/python3",
        { "-c",
            "import csv, sys\n"
            "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
            "    print(' '.join(field.encode().hex() for field in row) + '|')\n",
            PathOf("list.csv") });
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QByteArray expected;
    for (const QStringList& row : ListExport::ListRows(List)) {
        QByteArrayList fields;
        for (const QString& field : row)
            fields << field.toUtf8().toHex();
        expected += fields.join(' ') + "|\n";
    }
    EXPECT_EQ(python.readAllStandardOutput(), expected);
}

// A field starting with =, +, - or @ gets an apostrophe in front unless the whole field is a
// number: "-5.2" stays, while "-2.5 kW" and a lone "-" are marked. A sign further in, as in "a=b",
// changes nothing. Headers follow the same rule, and the apostrophe lands inside any quotes.
TEST_F(ListExportTest, CsvTextThatWouldOpenAsAFormulaGetsAnApostropheAndNumbersStay)
{
    QTreeWidget list;
    list.setHeaderLabels({ "=Name", "Value" });
    const struct {
        const char* Field;
        const char* Csv;
    } cases[] = {
        { "=1+1", "'=1+1" },
        { "=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"" },
        { "+49 30 1234", "'+49 30 1234" },
        { "-2.5 kW", "'-2.5 kW" },
        { "@SUM(A1)", "'@SUM(A1)" },
        { "-", "'-" },
        { "-5.2", "-5.2" },
        { "+3", "+3" },
        { "-1.5E-6", "-1.5E-6" },
        { "a=b", "a=b" },
        { "", "" },
    };
    QByteArray csv = "'=Name,Value\r\n";
    QByteArray text = "=Name\tValue\r\n";
    for (const auto& c : cases) {
        new QTreeWidgetItem(&list, { "x", c.Field });
        csv += QByteArray("x,") + c.Csv + "\r\n";
        text += QByteArray("x\t") + c.Field + "\r\n";
    }
    EXPECT_TRUE(ListExport::ExportListCsv(&list, PathOf("formula.csv")));
    EXPECT_EQ(FileBytes(PathOf("formula.csv")), csv);
    EXPECT_TRUE(ListExport::ExportListText(&list, PathOf("formula.txt")));
    EXPECT_EQ(FileBytes(PathOf("formula.txt")), text) << "tab-separated text stays as shown";

    // A number in the regional form is a number too.
    FormatSettings comma;
    // With a comma as decimal separator "-5,2" is a number and gets no apostrophe, though its
    // comma still forces quotes; the unit in "-5,2 kW" makes it text again.
    comma.DecimalSeparator = ',';
    FormatSettingsOverride regional { comma };
    EXPECT_EQ(CsvField("-5,2"), "\"-5,2\"");
    EXPECT_EQ(CsvField("-5,2 kW"), "\"'-5,2 kW\"");
}

TEST_F(ListExportTest, EmptyListGivesTheHeaderAloneAndMovedColumnsKeepTheirCells)
{
    QTreeWidget empty;
    empty.setHeaderLabels({ "No.", "Event" });
    EXPECT_TRUE(ListExport::ExportListText(&empty, PathOf("empty.txt")));
    EXPECT_TRUE(ListExport::ExportListCsv(&empty, PathOf("empty.csv")));
    EXPECT_EQ(FileBytes(PathOf("empty.txt")), "No.\tEvent\r\n");
    EXPECT_EQ(FileBytes(PathOf("empty.csv")), "No.,Event\r\n");

    // The export follows the columns as displayed, not their logical index, so 12.5 now comes
    // before the time. The line break that opens the last check ties the match to the start of a
    // row.
    List.header()->moveSection(1, 0); // the user dragged "Value, kW" to the front
    EXPECT_TRUE(ListExport::ExportListText(&List, PathOf("moved.txt")));
    EXPECT_TRUE(FileBytes(PathOf("moved.txt")).startsWith("Value, kW\tTime\t"));
    EXPECT_TRUE(FileBytes(PathOf("moved.txt")).contains("\r\n12.5\t2026-12-13 14:00:00\t\t"));
}

TEST_F(ListExportTest, WorkbookReadsBackAndIsOpenedForTheUser)
{
    const QString path = PathOf("list.xls");
    EXPECT_TRUE(ListExport::ExportListExcel(&List, path));
    EXPECT_TRUE(Prompts.Asked().isEmpty());
    ASSERT_EQ(Opened.Opened.size(), 1);
    EXPECT_EQ(Opened.Opened.first(), QUrl::fromLocalFile(path));

    Workbook book;
    ASSERT_TRUE(book.Open(path)) << book.LastError().toStdString();
    ASSERT_EQ(book.SheetCount(), 1);
    EXPECT_EQ(book.UsedRowCount(1), 5);
    const QList<QStringList> rows = ListExport::ListRows(List);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            WorkbookCell cell;
            // Workbook cells count from 1 and the row list from 0: rows[1][1], "12.5", is read at
            // row 2, column 2.
            ASSERT_TRUE(book.ReadCell(1, r + 1, c + 1, &cell));
            EXPECT_EQ(cell.ToText(), rows[r][c]) << r + 1 << "," << c + 1;
            EXPECT_EQ(cell.IsBlank(), rows[r][c].isEmpty());
        }
    }
    WorkbookCell number;
    ASSERT_TRUE(book.ReadCell(1, 2, 2, &number));
    EXPECT_EQ(number, WorkbookCell::FromNumber(12.5)); // as the spreadsheet application takes a typed number

    QTreeWidget empty;
    empty.setHeaderLabels({ "No.", "Event" });
    // A list without items still yields its header row, hence a row count of 1.
    ASSERT_TRUE(ListExport::ExportListExcel(&empty, PathOf("empty.xls")));
    ASSERT_TRUE(book.Open(PathOf("empty.xls")));
    EXPECT_EQ(book.UsedRowCount(1), 1);
    WorkbookCell caption;
    ASSERT_TRUE(book.ReadCell(1, 1, 2, &caption));
    EXPECT_EQ(caption.ToText(), "Event");
}

// A failed export returns false, shows one error box and leaves nothing at the path. Three rows
// fail because the folder does not exist; the wide list fails in an existing folder, with 257
// columns against a limit of 256.
TEST_F(ListExportTest, FailuresAreShownAndLeaveNoFile)
{
    const QString noFolder = PathOf("missing/list");
    QTreeWidget wide;
    wide.setColumnCount(Workbook::MaxColumns + 1);
    const struct {
        const char* Name;
        bool (*Export)(const QTreeWidget*, const QString&);
        const QTreeWidget* Source;
        QString Path;
        QString Says;
    } cases[] = {
        { "text", &ListExport::ExportListText, &List, noFolder + ".txt", "Cannot create file" },
        { "csv", &ListExport::ExportListCsv, &List, noFolder + ".csv", "Cannot create file" },
        { "workbook", &ListExport::ExportListExcel, &List, noFolder + ".xls", "Cannot save" },
        { "workbook too wide", &ListExport::ExportListExcel, &wide, PathOf("wide.xls"), "Column 257" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Prompts.ClearAsked();
        Prompts.Answer(PromptAnswer::Ok);
        EXPECT_FALSE(c.Export(c.Source, c.Path));
        ASSERT_EQ(Prompts.Asked().size(), 1);
        EXPECT_EQ(Prompts.Asked().first().Caption, "Error");
        EXPECT_EQ(Prompts.Asked().first().Icon, PromptIcon::Error);
        EXPECT_TRUE(Prompts.Asked().first().Text.contains(c.Says)) << Prompts.Asked().first().Text.toStdString();
        EXPECT_FALSE(QFile::exists(c.Path));
    }
    // A workbook that was not saved must not be opened for the user either.
    EXPECT_TRUE(Opened.Opened.isEmpty());
}

// The Save of a list page in the real save dialog: the user picks a file type and types a name
// without an extension. The file written is of that type and has its extension.
TEST_F(ListExportTest, SaveWritesTheChosenFileTypeUnderABareName)
{
    // The real dialogs replace the scripted prompts, which have to be put back before this object
    // goes out of scope. The class name needs its leading colons because the fixture's member
    // Prompts hides it.
    QtPrompts dialogs;
    ::Prompts* scripted = ::Prompts::Install(&dialogs);
    const struct {
        int Down; // presses of the Down key in the file type list, from "Text file"
        const char* Name;
        QByteArray Start;
    } cases[] = {
        { 0, "text", "Time\tValue, kW\t" },
        { 1, "csv", "Time,\"Value, kW\"," },
        { 2, "excel", QByteArray::fromHex("D0CF11E0A1B11AE1") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString typed = PathOf(c.Name);
        // SaveListWithDialog blocks until the dialog closes, so the user's actions are queued
        // first and run in the dialog's own event loop. The references stay valid because the
        // locals outlive that call.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            // These are object names inside Qt's own file dialog; a native dialog would not offer
            // such widgets.
            auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_TRUE(types && name);
            for (int k = 0; k < c.Down; ++k)
                QTest::keyClick(types, Qt::Key_Down);
            name->setText(typed);
            // QFileDialog declares accept protected, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        EXPECT_TRUE(SaveListWithDialog(&List, QStringLiteral("xls")));
        const QString extension = QStringList { ".txt", ".csv", ".xls" }.at(c.Down);
        EXPECT_TRUE(FileBytes(typed + extension).startsWith(c.Start))
            << FileBytes(typed + extension).left(40).toStdString();
        // The call passes "xls" in each case, yet the chosen type must win: no .xls may appear
        // beside text.txt or csv.csv. The excel case looks for a stray .txt instead.
        EXPECT_FALSE(QFile::exists(typed + (c.Down == 2 ? ".txt" : ".xls")));
    }
    ::Prompts::Install(scripted);
}

} // namespace
