#pragma once

#include <QString>
#include <QStringList>

class QTableWidget;
class QTreeWidget;

// Saving a list view (a QTreeWidget in report style: column captions, then one row per top-level item,
// its caption in the first column and its sub-items in the others) as tab-separated text, CSV or a
// workbook. Every file starts with a header row of the column captions; columns go in the order shown.
// A failure is shown to the user (caption "Error") and answered false; nothing throws.
namespace ListExport {

// The rows of a list as texts: the captions first, then one row per item (an item without a text
// for a column gives an empty field).
QList<QStringList> ListRows(const QTreeWidget& list);

// One line of tab-separated text: tabs and line breaks inside a field become blanks, so that a field
// never moves to another column or line.
QString TextLine(const QStringList& fields);
// CSV fields and lines: glbCsvText.h (the log files write theirs with it too).

// Text and CSV files are UTF-8 with CRLF after every line. An existing file is replaced only once the
// new one has been written completely.
bool ExportListText(const QTreeWidget* list, const QString& fileName);
bool ExportListCsv(const QTreeWidget* list, const QString& fileName);
// A new workbook, saved as an Excel 97-2003 file and then opened with the desktop's default
// application, as the saved workbook used to be left open in the spreadsheet application.
bool ExportListExcel(const QTreeWidget* list, const QString& fileName);

// The same for a grid of cells (one list per row; an empty list is an empty row), as pages that show
// tables rather than lists save them.
bool ExportGridText(const QList<QStringList>& rows, const QString& fileName);
bool ExportGridCsv(const QList<QStringList>& rows, const QString& fileName);
bool ExportGridExcel(const QList<QStringList>& rows, const QString& fileName);

// Which export a save dialog's answer asks for, with the "Text file|CSV file|Excel file" filter list:
// the chosen name's extension (".txt", ".csv", ".xls", any case) decides and the name is kept;
// otherwise the chosen filter (1, 2, 3) does and its extension is appended to the name.
enum class ExportKind { None, Text, Csv, Excel };
ExportKind ChosenExportKind(QString& fileName, int filterIndex);
// Writes the grid in the chosen kind; false for None.
bool ExportGrid(ExportKind kind, const QList<QStringList>& rows, const QString& fileName);

// ---- Grids ----

// The rows of a grid (QTableWidget) as texts: the column captions first, then the grid's rows up to
// the first whose first cell is empty. Text, CSV and workbook files of a grid hold these rows.
QList<QStringList> GridRows(const QTableWidget& grid);
bool ExportGridText(const QTableWidget* grid, const QString& fileName);
bool ExportGridCsv(const QTableWidget* grid, const QString& fileName);
bool ExportGridExcel(const QTableWidget* grid, const QString& fileName);

// The save dialog of a list or grid ("Text file (*.txt)|*.txt|CSV file (*.csv)|*.csv|Excel file
// (*.xls)|*.xls", default extension "xls", asks before overwriting) with a proposed file name; the
// export and the final name follow ChosenExportKind. None when cancelled. `folder`: where the
// dialog opens (empty: where the last one was left).
ExportKind ChooseExportFile(const QString& proposedName, QString& fileName,
    const QString& defaultExt = QStringLiteral("xls"), const QString& folder = {});

// The Save of a page that shows tables (a page table: lines of cells, an empty list an empty line):
// the save dialog, then the text, CSV or workbook file of ChooseExportFile's choice. A failed save
// has been shown to the user; false then and when cancelled.
bool SavePageTable(const QList<QStringList>& rows, const QString& proposedName = {});

// Whether workbooks can be written; shows "Microsoft Excel not installed" (caption "Error") when not.
bool CheckExcelAvailable();

} // namespace ListExport
