#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// One cell value as the spreadsheet holds it: blank, a number or a text.
struct WorkbookCell {
    enum class Type : std::uint8_t { Blank, Number, Text };

    Type Kind = Type::Blank;
    double Number = 0;
    QString Text;

    static WorkbookCell FromNumber(double value);
    static WorkbookCell FromText(const QString& text);

    bool IsBlank() const { return Kind == Type::Blank; }
    // The text of a text cell, the shortest exact decimal of a number, "" for a blank.
    QString ToText() const;
    bool operator==(const WorkbookCell& other) const;
};

// An in-memory workbook of named sheets that reads .xls/.xlt files and saves Excel 97-2003 workbooks
// (the file format -4143 of the spreadsheet application). Sheets, rows and columns count from 1 as in the
// spreadsheet application. Every operation answers false on failure and leaves the reason in LastError();
// nothing throws.
class Workbook {
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxSheetNameLength = 31;
    // Less than the spreadsheet application's 32767: a longer text would span more than two records of the
    // file, which some readers (libfreexl) cannot read back.
    static constexpr int MaxTextLength = 8000;
    // What callers show when workbooks cannot be written at all.
    static constexpr const char* NotInstalledMessage = "Microsoft Excel not installed";

    // Workbooks are written by this program itself, so they are always available.
    static bool CheckAvailable() { return true; }

    // Whether a text reads fully as a number (optional sign, digits with at most one decimal separator,
    // optional exponent, surrounding blanks ignored), as the spreadsheet application takes a typed text.
    static bool TextAsNumber(const QString& text, double* value, QChar decimalSeparator = u'.');
    // Empty text when the name may be given to a sheet, else the reason it may not.
    static QString SheetNameProblem(const QString& name);

    // A new workbook with one empty sheet "Sheet1" and no file name.
    Workbook();

    void New();
    // Opens a workbook file; it is saved back under the same name. A file that is damaged, not an Excel
    // 97-2003 workbook, protected, or larger than WorkbookRead's bounds is refused with the reason.
    bool Open(const QString& fileName);
    // Opens a template (or any workbook) as a new workbook without a file name: save it with SaveAs.
    bool OpenTemplate(const QString& fileName);
    // Drops the workbook without saving; every later call fails until New or Open.
    void Close();
    bool IsOpen() const { return Opened; }

    // Empty while the workbook has never been saved or opened by name.
    QString FileName() const { return Path; }
    bool Save();
    // Saves under a new name, which the workbook then keeps.
    bool SaveAs(const QString& fileName);
    // Saves as a file that does not exist yet, which then appears whole ("<file>.new" until then), handed
    // to the system without waiting for the disk, as a log's lines are: for a file made while logging.
    bool SaveAsNew(const QString& fileName);

    int SheetCount() const { return int(Sheets.size()); }
    // 1-based index of the sheet of that name (compared without case), 0 when there is none.
    int SheetIndex(const QString& name) const;
    QString SheetName(int sheet) const;
    // before: the index the new sheet takes (1 = first); 0 appends it.
    bool AddSheet(const QString& name, int before = 0);
    // Copies a sheet to index before (0 = at the end), named as the spreadsheet application names a copy:
    // "Name (2)", "Name (3)" ...
    bool CopySheet(int sheet, int before = 0);
    // Copies a sheet of another workbook to index before (0 = at the end) under the given name.
    bool CopySheetFrom(const Workbook& other, int sheet, const QString& name, int before = 0);
    bool RenameSheet(int sheet, const QString& name);
    // A workbook keeps at least one sheet.
    bool DeleteSheet(int sheet);

    // Number of the last row holding a value; 1 for an empty sheet, as the spreadsheet application reports
    // the used range of an empty sheet. 0 for a sheet that does not exist.
    int UsedRowCount(int sheet) const;

    bool ReadCell(int sheet, int row, int column, WorkbookCell* cell);
    // The cells of one row, column 1 first, without trailing blanks (none for a row or sheet that does not
    // exist): for walking a whole sheet.
    std::vector<WorkbookCell> RowCells(int sheet, int row) const;
    // A text that reads fully as a number (with the regional decimal separator of FormatSettings) is stored
    // as that number, an empty text as a blank. A number that
    // is not finite cannot be stored in the file and becomes the text "#NUM!".
    bool WriteCell(int sheet, int row, int column, const WorkbookCell& cell);
    bool WriteText(int sheet, int row, int column, const QString& text);
    bool WriteNumber(int sheet, int row, int column, double value);
    // Writes cells to columns firstColumn, firstColumn + 1, ... of one row; nothing is written when any of
    // them would fall outside the sheet.
    bool WriteRow(int sheet, int row, int firstColumn, const QList<WorkbookCell>& cells);
    // Off, text cells are stored as texts whatever they read as: for a caller that has decided the types
    // itself, and for use away from the main thread, where the regional formats must not be read.
    void SetConvertNumericTexts(bool convert) { ConvertNumericTexts = convert; }

    QString LastError() const { return Error; }

    // Stored form of a cell: text cells point into the workbook's string table.
    struct StoredCell {
        double Number = 0;
        std::int32_t StringIndex = -1;
        WorkbookCell::Type Kind = WorkbookCell::Type::Blank;
    };
    struct Sheet {
        QString Name;
        // Row r - 1, column c - 1. Neither a row nor the list ends with blanks.
        std::vector<std::vector<StoredCell>> Rows;
    };

private:
    bool Load(const QString& fileName, bool asTemplate);
    bool SaveFile(const QString& fileName, bool asNew);
    bool Fail(const QString& message);
    bool CheckOpen();
    bool CheckSheet(int sheet);
    bool CheckCell(int sheet, int row, int column);
    bool CheckNewName(const QString& name, int exceptSheet);
    StoredCell Store(const WorkbookCell& cell);
    void Put(Sheet& sheet, int row, int column, const StoredCell& cell);
    std::int32_t StringId(const QString& text);

    bool Opened = false;
    bool ConvertNumericTexts = true;
    QString Path;
    QString Error;
    std::vector<Sheet> Sheets;
    QStringList Strings;
    QHash<QString, std::int32_t> StringIds;
};
