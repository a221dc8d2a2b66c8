/*
 * Turns a list, a grid or ready rows of texts into a text, CSV or workbook file. ListRows and
 * GridRows flatten a widget into rows of strings, captions first; WriteLines then writes both line
 * formats through a function that makes one line, and WriteWorkbook fills and opens a workbook.
 * For a save with a dialog, ChooseExportFile yields the name and kind, and ExportGrid passes the
 * rows to the writer of that kind. No state is kept between calls, and a null widget is answered
 * with false without a message.
 */
#include "ListExport.h"

#include "FormatSettings.h"
#include "Prompts.h"
#include "ShellOpen.h"
#include "Workbook.h"
#include "cstMain.h"
#include "glbCsvText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

// Looks the text up in the translation context "cstMain"; without a translation Qt gives back the
// source text.
QString Text(const char* text)
{
    return QCoreApplication::translate("cstMain", text);
}

void ShowError(const QString& text)
{
    Prompts::Message(PromptIcon::Error, Text(cstMain::SCaptionError), text);
}

// `line` formats one row without its line end; the CRLF is added here, so the last line has one
// too. The whole file is built in memory first, which gives the byte count the write is checked
// against.
bool WriteLines(const QList<QStringList>& rows, const QString& fileName, QString (*line)(const QStringList&))
{
    QByteArray bytes;
    for (const QStringList& row : rows)
        bytes += (line(row) + QStringLiteral("\r\n")).toUtf8();

    // QSaveFile writes to a temporary file and renames it on commit, so a failure before that
    // leaves an existing file as it was.
    QSaveFile file(fileName);
    // Unbuffered: a buffered QSaveFile can report a write cut short by a full disk as a success.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size();
    if (written)
        written = file.commit();
    else
        file.cancelWriting();
    if (!written)
        ShowError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, file.errorString()));
    return written;
}

// Declared ahead because the Excel exporters call it before its body, which stands in the second
// unnamed namespace below.
bool WriteWorkbook(const QList<QStringList>& rows, const QString& fileName);

bool Export(const QTreeWidget* list, const QString& fileName, QString (*line)(const QStringList&))
{
    if (!list)
        return false;
    return WriteLines(ListExport::ListRows(*list), fileName, line);
}

} // namespace

QList<QStringList> ListExport::ListRows(const QTreeWidget& list)
{
    // Columns in the order the user sees them; captions and cells go by the same column.
    QList<int> columns;
    const QHeaderView* header = list.header();
    for (int visual = 0; visual < list.columnCount(); ++visual) {
        // Maps the place on screen to the model's column: with columns A, B, C and C dragged to
        // the front, the places 0, 1, 2 give 2, 0, 1. Hidden columns are not skipped.
        const int logical = header ? header->logicalIndex(visual) : visual;
        columns.append(logical >= 0 ? logical : visual);
    }

    QList<QStringList> rows;
    rows.reserve(list.topLevelItemCount() + 1);
    QStringList captions;
    const QTreeWidgetItem* headerItem = list.headerItem();
    for (int column : columns)
        captions.append(headerItem ? headerItem->text(column) : QString());
    rows.append(captions);
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        QStringList fields;
        fields.reserve(columns.size());
        for (int column : columns)
            fields.append(item->text(column));
        rows.append(fields);
    }
    return rows;
}

QString ListExport::TextLine(const QStringList& fields)
{
    QStringList cleaned;
    cleaned.reserve(fields.size());
    for (QString field : fields) {
        // The pair goes first so that it becomes one blank: "a\r\nb" gives "a b", while the loop
        // below alone would leave two.
        field.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        for (QChar& c : field)
            if (c == u'\t' || c == u'\r' || c == u'\n')
                c = u' ';
        cleaned.append(field);
    }
    return cleaned.join(u'\t');
}

bool ListExport::ExportListText(const QTreeWidget* list, const QString& fileName)
{
    return Export(list, fileName, &TextLine);
}

bool ListExport::ExportListCsv(const QTreeWidget* list, const QString& fileName)
{
    return Export(list, fileName, &CsvLine);
}

bool ListExport::ExportListExcel(const QTreeWidget* list, const QString& fileName)
{
    // The list is tested first, so a null list never brings up the Excel message.
    if (!list || !CheckExcelAvailable())
        return false;
    return WriteWorkbook(ListRows(*list), fileName);
}

QList<QStringList> ListExport::GridRows(const QTableWidget& grid)
{
    QList<QStringList> rows;
    QStringList captions;
    for (int c = 0; c < grid.columnCount(); ++c) {
        const QTableWidgetItem* header = grid.horizontalHeaderItem(c);
        captions.append(header ? header->text() : QString());
    }
    rows.append(captions);
    for (int r = 0; r < grid.rowCount(); ++r) {
        const QTableWidgetItem* first = grid.item(r, 0);
        // An empty first cell ends the table: with rows 0 to 2 filled, row 3 empty and row 4
        // filled, the captions and rows 0 to 2 are returned and row 4 is left out.
        if (!first || first->text().isEmpty())
            break;
        QStringList fields;
        fields.reserve(grid.columnCount());
        for (int c = 0; c < grid.columnCount(); ++c) {
            // A cell that was never set has no item; it still adds an empty field, so later cells
            // stay under their captions.
            const QTableWidgetItem* item = grid.item(r, c);
            fields.append(item ? item->text() : QString());
        }
        rows.append(fields);
    }
    return rows;
}

bool ListExport::ExportGridText(const QTableWidget* grid, const QString& fileName)
{
    return grid && WriteLines(GridRows(*grid), fileName, &TextLine);
}

bool ListExport::ExportGridCsv(const QTableWidget* grid, const QString& fileName)
{
    return grid && WriteLines(GridRows(*grid), fileName, &CsvLine);
}

bool ListExport::ExportGridExcel(const QTableWidget* grid, const QString& fileName)
{
    if (!grid || !CheckExcelAvailable())
        return false;
    return WriteWorkbook(GridRows(*grid), fileName);
}

ListExport::ExportKind ListExport::ChooseExportFile(
    const QString& proposedName, QString& fileName, const QString& defaultExt, const QString& folder)
{
    FileDialogOptions options;
    // The order of the filters is the numbering ChosenExportKind switches on (1 text, 2 CSV, 3
    // Excel); change both together.
    options.Filter = QStringLiteral("Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv|Excel file (*.xls)|*.xls");
    options.DefaultExt = defaultExt;
    options.FileName = proposedName;
    options.InitialDir = folder;
    options.OverwritePrompt = true;
    const FileChoice choice = Prompts::SaveFile(options);
    fileName.clear();
    if (!choice.Accepted())
        return ExportKind::None;
    fileName = choice.FileName;
    const ExportKind kind = ChosenExportKind(fileName, choice.FilterIndex);
    // Without a kind the name is emptied too, so a caller never gets a name with None.
    if (kind == ExportKind::None)
        fileName.clear();
    return kind;
}

namespace {

bool WriteWorkbook(const QList<QStringList>& rows, const QString& fileName)
{
    Workbook book;
    bool saved = true;
    // Stops at the first row that fails, so LastError below still tells of that row.
    for (qsizetype r = 0; saved && r < rows.size(); ++r) {
        QList<WorkbookCell> cells;
        cells.reserve(rows[r].size());
        for (const QString& text : rows[r])
            cells.append(WorkbookCell::FromText(text));
        // The row number counts from 1 while r counts from 0: the captions in rows[0] go to row 1.
        saved = book.WriteRow(1, int(r) + 1, 1, cells);
    }
    if (saved)
        saved = book.SaveAs(fileName);
    if (!saved) {
        ShowError(book.LastError());
        return false;
    }
    // The file is saved by now, so the answer stays true whatever comes of opening it.
    ShellOpen::OpenFile(book.FileName());
    return true;
}

} // namespace

// Rows go out as given: no captions are added, and an empty list becomes an empty line.
bool ListExport::ExportGridText(const QList<QStringList>& rows, const QString& fileName)
{
    return WriteLines(rows, fileName, &TextLine);
}

bool ListExport::ExportGridCsv(const QList<QStringList>& rows, const QString& fileName)
{
    return WriteLines(rows, fileName, &CsvLine);
}

bool ListExport::ExportGridExcel(const QList<QStringList>& rows, const QString& fileName)
{
    return CheckExcelAvailable() && WriteWorkbook(rows, fileName);
}

ListExport::ExportKind ListExport::ChosenExportKind(QString& fileName, int filterIndex)
{
    // Only the part from the last dot counts: "a.b.CSV" is CSV, while "data.v2" with filter 3
    // becomes "data.v2.xls". A dot in a folder name, as in "/a.b/list", gives ".b/list", which
    // matches none of the three, so the filter decides.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot >= 0 ? fileName.mid(dot) : QString();
    if (extension.compare(QLatin1String(".txt"), Qt::CaseInsensitive) == 0)
        return ExportKind::Text;
    if (extension.compare(QLatin1String(".csv"), Qt::CaseInsensitive) == 0)
        return ExportKind::Csv;
    if (extension.compare(QLatin1String(".xls"), Qt::CaseInsensitive) == 0)
        return ExportKind::Excel;
    switch (filterIndex) {
    case 1:
        fileName += QLatin1String(".txt");
        return ExportKind::Text;
    case 2:
        fileName += QLatin1String(".csv");
        return ExportKind::Csv;
    case 3:
        fileName += QLatin1String(".xls");
        return ExportKind::Excel;
    default:
        return ExportKind::None;
    }
}

bool ListExport::ExportGrid(ExportKind kind, const QList<QStringList>& rows, const QString& fileName)
{
    switch (kind) {
    case ExportKind::Text:
        return ExportGridText(rows, fileName);
    case ExportKind::Csv:
        return ExportGridCsv(rows, fileName);
    case ExportKind::Excel:
        return ExportGridExcel(rows, fileName);
    case ExportKind::None:
        break;
    }
    return false;
}

bool ListExport::SavePageTable(const QList<QStringList>& rows, const QString& proposedName)
{
    QString fileName;
    const ExportKind kind = ChooseExportFile(proposedName, fileName);
    // None ends here without a message, before anything is written.
    return kind != ExportKind::None && ExportGrid(kind, rows, fileName);
}

bool ListExport::CheckExcelAvailable()
{
    if (Workbook::CheckAvailable())
        return true;
    ShowError(Text(cstMain::SExcelNotInstalled));
    return false;
}
