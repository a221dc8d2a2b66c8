/*
 * Keeps a workbook in memory as sheets of rows of cells, reads it from a file and writes it back.
 * Text cells hold an index into one string table shared by the sheets, so cells, Strings and
 * StringIds must be replaced together. Cell writes pass through WriteRow, which checks positions,
 * then Store, which turns a value into its stored form, then Put, which places it. Load fills a
 * second workbook the same way and takes its contents over only once the whole file has been read.
 * Sheets, rows and columns count from 1, and refused calls leave their reason in Error through
 * Fail.
 */
#include "Workbook.h"
#include "WorkbookBiff.h"
#include "WorkbookRead.h"

#include "FormatSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <memory>

WorkbookCell WorkbookCell::FromNumber(double value)
{
    WorkbookCell cell;
    cell.Kind = Type::Number;
    cell.Number = value;
    return cell;
}

WorkbookCell WorkbookCell::FromText(const QString& text)
{
    WorkbookCell cell;
    cell.Kind = Type::Text;
    cell.Text = text;
    return cell;
}

// A number gets the fewest digits that read back as the same value, with a point whatever the
// locale: 0.1 gives "0.1". A blank gives an empty text.
QString WorkbookCell::ToText() const
{
    switch (Kind) {
    case Type::Number:
        return QString::number(Number, 'g', QLocale::FloatingPointShortest);
    case Type::Text:
        return Text;
    case Type::Blank:
        break;
    }
    return {};
}

// Only the field that belongs to the kind is compared, so leftovers in the other one do not
// matter.
bool WorkbookCell::operator==(const WorkbookCell& other) const
{
    if (Kind != other.Kind)
        return false;
    if (Kind == Type::Number)
        return Number == other.Number;
    return Kind == Type::Blank || Text == other.Text;
}

bool Workbook::TextAsNumber(const QString& text, double* value, QChar decimalSeparator)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    auto digits = [&] {
        const qsizetype from = i;
        while (i < t.size() && t[i] >= u'0' && t[i] <= u'9')
            ++i;
        return i - from;
    };
    qsizetype mantissa = digits();
    if (i < t.size() && t[i] == decimalSeparator) {
        ++i;
        mantissa += digits();
    }
    // Digits on one side of the separator are enough: ",5" and "5," pass, a lone "-" or "," does
    // not.
    if (mantissa == 0)
        return false;
    if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
            ++i;
        // An exponent mark needs digits, so "1e" and "1e+" stay text.
        if (digits() == 0)
            return false;
    }
    if (i != t.size())
        return false;
    QString plain = t;
    if (decimalSeparator != u'.')
        plain.replace(decimalSeparator, u'.');
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false; // beyond the range of a number: stays text
    *value = v == 0 ? 0.0 : v;
    return true;
}

// Gives the reason a name is refused, or an empty text when it is fine. Whether another sheet has
// the name already is checked by the callers, CheckNewName and Load.
QString Workbook::SheetNameProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("A sheet name cannot be empty.");
    if (name.size() > MaxSheetNameLength)
        return QStringLiteral("The sheet name \"%1\" is longer than %2 characters.").arg(name).arg(MaxSheetNameLength);
    for (QChar c : name)
        if (QStringLiteral(":\\/?*[]").contains(c) || c.unicode() < 0x20)
            return QStringLiteral("The sheet name \"%1\" contains a character that sheet names cannot hold "
                                  "(: \\ / ? * [ ] or a control character).")
                .arg(name);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("The sheet name \"%1\" cannot begin or end with an apostrophe.").arg(name);
    return {};
}

Workbook::Workbook()
{
    New();
}

// Starts with one empty sheet and no path, so Save refuses until SaveAs or SaveAsNew has given a
// name.
void Workbook::New()
{
    Close();
    Opened = true;
    Sheets.push_back(Sheet { QStringLiteral("Sheet1"), {} });
}

void Workbook::Close()
{
    Opened = false;
    Path.clear();
    Sheets.clear();
    Strings.clear();
    StringIds.clear();
}

bool Workbook::Open(const QString& fileName)
{
    return Load(fileName, false);
}

bool Workbook::OpenTemplate(const QString& fileName)
{
    return Load(fileName, true);
}

// A failure leaves the open workbook as it was, apart from Error. A template leaves the path
// empty, so that a later Save cannot write over the template.
bool Workbook::Load(const QString& fileName, bool asTemplate)
{
    auto fail = [&](const QString& why) { return Fail(QStringLiteral("Cannot open \"%1\": %2.").arg(fileName, why)); };
    if (!QFileInfo(fileName).isFile())
        return fail(QStringLiteral("the file does not exist"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the file cannot be read"));
    if (file.size() > WorkbookRead::MaxFileSize)
        return fail(
            QStringLiteral("it is larger than this program opens (%1 MB)").arg(WorkbookRead::MaxFileSize >> 20));
    // Read once into memory, so that what is checked is what is read.
    const QByteArray bytes = file.readAll();
    file.close();
    QString why;
    const QByteArray stream = WorkbookRead::WorkbookStream(bytes, &why);
    if (stream.isEmpty())
        return fail(why);

    // What the opened sheets take is counted as they fill, so that no file can make an open take
    // more than a bounded amount of memory.
    Workbook loaded;
    // The constructor has made a "Sheet1", which must go before the file's own sheets are added.
    loaded.Sheets.clear();
    // Counted in bytes: the size of MaxCellSlots stored cells, from which sheets, rows, cells and
    // texts are all deducted.
    qint64 budget = WorkbookRead::MaxCellSlots * qint64(sizeof(StoredCell));
    bool overBudget = false;
    WorkbookRead::Sink sink;
    // A name that is not allowed or is taken already is replaced instead of failing the open. A
    // second sheet "Data" beside the first becomes "Sheet2", or "Sheet3" if that is taken too.
    sink.BeginSheet = [&](const QString& name) {
        Sheet sheet { name, {} };
        for (qsizetype k = qsizetype(loaded.Sheets.size()) + 1;
             !SheetNameProblem(sheet.Name).isEmpty() || loaded.SheetIndex(sheet.Name) > 0; ++k)
            sheet.Name = QStringLiteral("Sheet%1").arg(k);
        budget -= qint64(sizeof(Sheet)) + 2 * name.size();
        loaded.Sheets.push_back(std::move(sheet));
        // The flag is set here and in the cell callback, so that the failure below can tell a
        // spent budget from a damaged file.
        return !(overBudget = budget < 0);
    };
    sink.Cell = [&](const WorkbookRead::ReadCell& cell) {
        Sheet& sheet = loaded.Sheets.back();
        const size_t r = size_t(cell.Row - 1), c = size_t(cell.Column - 1);
        // The growth that Put would cause is charged before it happens. A cell at row 10, column 3
        // of a sheet with 4 rows costs 6 rows and 3 cell slots.
        if (r >= sheet.Rows.size())
            budget -= qint64(r + 1 - sheet.Rows.size()) * qint64(sizeof(sheet.Rows[0]));
        if (r >= sheet.Rows.size() || c >= sheet.Rows[r].size())
            budget -= qint64(c + 1 - (r < sheet.Rows.size() ? sheet.Rows[r].size() : 0)) * qint64(sizeof(StoredCell));
        // A text costs something only when Store has added it to the table; a repeated one is free
        // beyond its slot.
        const qsizetype strings = loaded.Strings.size();
        const StoredCell stored = loaded.Store(cell.Cell);
        if (loaded.Strings.size() > strings)
            budget -= 2 * loaded.Strings.back().size() + 64;
        // Checked before Put, so that a cell far out cannot make the rows grow beyond the budget.
        if ((overBudget = budget < 0))
            return false;
        loaded.Put(sheet, cell.Row, cell.Column, stored);
        return true;
    };
    if (!WorkbookRead::ReadWorkbookStream(stream, sink, &why))
        return fail(overBudget ? QStringLiteral("it holds more cells than this program can open") : why);

    // Nothing can fail from here on. The string table moves along with the sheets, whose text
    // cells index into it.
    Close();
    Opened = true;
    Sheets = std::move(loaded.Sheets);
    Strings = std::move(loaded.Strings);
    StringIds = std::move(loaded.StringIds);
    if (!asTemplate)
        Path = QFileInfo(fileName).absoluteFilePath();
    Error.clear();
    return true;
}

bool Workbook::Save()
{
    if (!CheckOpen())
        return false;
    if (Path.isEmpty())
        return Fail(QStringLiteral("The workbook has no file name yet; it must be saved under a name."));
    return SaveAs(Path);
}

bool Workbook::SaveAs(const QString& fileName)
{
    return SaveFile(fileName, false);
}

bool Workbook::SaveAsNew(const QString& fileName)
{
    return SaveFile(fileName, true);
}

// With asNew an existing file is refused; otherwise it is replaced. Both ways write to another
// file first, so a failed write never leaves half a workbook under the wanted name.
bool Workbook::SaveFile(const QString& fileName, bool asNew)
{
    if (!CheckOpen())
        return false;
    auto fail = [&](const QString& why) { return Fail(QStringLiteral("Cannot save \"%1\": %2").arg(fileName, why)); };
    if (fileName.isEmpty())
        return Fail(QStringLiteral("Cannot save a workbook without a file name."));
    QString error;
    if (asNew) {
        if (QFileInfo::exists(fileName))
            return fail(QStringLiteral("the file exists"));
        // In the same folder, so that the rename need not cross file systems. A leftover part file
        // of that name is overwritten.
        const QString part = fileName + QStringLiteral(".new");
        QFile file(part);
        // Unbuffered: a short write (a full disk) is then told.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return fail(file.errorString());
        const bool written = WriteCompoundFile(file, BuildBiffWorkbookStream(Sheets, Strings), &error);
        file.close();
        // Never over a file that appeared meanwhile.
        if (!written || !QFile::rename(part, fileName)) {
            // Reached after a failed write or a failed rename; the part file is of no use in
            // either case.
            QFile::remove(part);
            return fail(written ? QStringLiteral("the file cannot be put in place") : error);
        }
    } else {
        // The new file is written beside the old one and takes its place only once complete.
        QSaveFile file(fileName);
        // Unbuffered: a buffered QSaveFile can report a short write (a full disk) as a success.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(file.errorString());
        if (!WriteCompoundFile(file, BuildBiffWorkbookStream(Sheets, Strings), &error)) {
            // Drops the new file and keeps the old one.
            file.cancelWriting();
            return fail(error);
        }
        if (!file.commit())
            return fail(file.errorString());
    }
    // Set only after success, so a failed SaveAs leaves Save with the earlier file. The path is
    // absolute because the working folder may change before the next Save.
    Path = QFileInfo(fileName).absoluteFilePath();
    Error.clear();
    return true;
}

// Ignores case, so "data" finds "Data". Gives the sheet's number from 1, or 0 when there is none.
int Workbook::SheetIndex(const QString& name) const
{
    for (size_t i = 0; i < Sheets.size(); ++i)
        if (Sheets[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    return 0;
}

QString Workbook::SheetName(int sheet) const
{
    return sheet >= 1 && sheet <= SheetCount() ? Sheets[size_t(sheet - 1)].Name : QString();
}

// The new sheet takes the number given in before, and 0 appends it. With 3 sheets, 2 puts it
// between the first and the second, and 4 puts it at the end, as 0 does.
bool Workbook::AddSheet(const QString& name, int before)
{
    if (!CheckOpen() || !CheckNewName(name, 0))
        return false;
    if (before < 0 || before > SheetCount() + 1)
        return Fail(QStringLiteral("There is no sheet position %1.").arg(before));
    const size_t at = before == 0 ? Sheets.size() : size_t(before - 1);
    Sheets.insert(Sheets.begin() + qsizetype(at), Sheet { name, {} });
    return true;
}

bool Workbook::CopySheet(int sheet, int before)
{
    if (!CheckSheet(sheet))
        return false;
    if (before < 0 || before > SheetCount() + 1)
        return Fail(QStringLiteral("There is no sheet position %1.").arg(before));
    // A reference into Sheets, so the rows must be copied before the insert below, which may move
    // the elements.
    const Sheet& source = Sheets[size_t(sheet - 1)];
    // "Name (2)", shortening the name so that the copy's name stays within the limit.
    QString base = source.Name;
    // An earlier counter is taken off, so a copy of "Data (2)" becomes "Data (3)" and not "Data
    // (2) (2)".
    const QRegularExpressionMatch counted = QRegularExpression(QStringLiteral("^(.*) \\(\\d+\\)$")).match(base);
    if (counted.hasMatch())
        base = counted.captured(1);
    QString name;
    // Takes the first free number from 2 up, which may be lower than the source's: "Data (5)"
    // gives "Data (2)" if that is free. A longer suffix cuts the name shorter.
    for (int n = 2;; ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        name = base.left(MaxSheetNameLength - suffix.size()) + suffix;
        if (SheetIndex(name) == 0)
            break;
    }
    // The string indexes stay valid, since both sheets use the same table.
    Sheet copy { name, source.Rows };
    const size_t at = before == 0 ? Sheets.size() : size_t(before - 1);
    Sheets.insert(Sheets.begin() + qsizetype(at), std::move(copy));
    return true;
}

// The texts are entered with StringId and not through Store, so a text that looks like a number
// stays a text, as it was in the source.
bool Workbook::CopySheetFrom(const Workbook& other, int sheet, const QString& name, int before)
{
    if (!CheckOpen() || !CheckNewName(name, 0))
        return false;
    if (!other.Opened || sheet < 1 || sheet > other.SheetCount())
        return Fail(QStringLiteral("There is no sheet %1 to copy.").arg(sheet));
    if (before < 0 || before > SheetCount() + 1)
        return Fail(QStringLiteral("There is no sheet position %1.").arg(before));
    Sheet copy { name, other.Sheets[size_t(sheet - 1)].Rows };
    // Texts point into this workbook's string table.
    for (auto& row : copy.Rows)
        for (StoredCell& cell : row)
            if (cell.Kind == WorkbookCell::Type::Text)
                cell.StringIndex = StringId(other.Strings.at(cell.StringIndex));
    const size_t at = before == 0 ? Sheets.size() : size_t(before - 1);
    Sheets.insert(Sheets.begin() + qsizetype(at), std::move(copy));
    return true;
}

// The sheet itself is left out of the check for duplicates, so that a name can change only in
// case, "data" to "Data".
bool Workbook::RenameSheet(int sheet, const QString& name)
{
    if (!CheckSheet(sheet) || !CheckNewName(name, sheet))
        return false;
    Sheets[size_t(sheet - 1)].Name = name;
    return true;
}

bool Workbook::DeleteSheet(int sheet)
{
    if (!CheckSheet(sheet))
        return false;
    if (SheetCount() == 1)
        return Fail(QStringLiteral("A workbook must keep at least one sheet."));
    // The sheets after it move down one number. Its texts stay in the string table, so the indexes
    // in other sheets still hold.
    Sheets.erase(Sheets.begin() + (sheet - 1));
    return true;
}

// An empty sheet counts as one row; 0 means there is no such sheet. Put drops blank rows at the
// end, so the size is the last row with content.
int Workbook::UsedRowCount(int sheet) const
{
    if (sheet < 1 || sheet > SheetCount())
        return 0;
    return std::max<int>(1, int(Sheets[size_t(sheet - 1)].Rows.size()));
}

// Ends at the row's last cell that is not blank, so rows differ in length. A row or sheet that
// does not exist gives an empty list and sets no Error.
std::vector<WorkbookCell> Workbook::RowCells(int sheet, int row) const
{
    std::vector<WorkbookCell> cells;
    if (sheet < 1 || sheet > SheetCount() || row < 1 || size_t(row) > Sheets[size_t(sheet - 1)].Rows.size())
        return cells;
    const auto& stored = Sheets[size_t(sheet - 1)].Rows[size_t(row - 1)];
    cells.reserve(stored.size());
    for (const StoredCell& cell : stored) {
        if (cell.Kind == WorkbookCell::Type::Number)
            cells.push_back(WorkbookCell::FromNumber(cell.Number));
        else if (cell.Kind == WorkbookCell::Type::Text)
            cells.push_back(WorkbookCell::FromText(Strings.at(cell.StringIndex)));
        else
            cells.emplace_back();
    }
    return cells;
}

// A cell inside the sheet's limits but beyond what is stored is a blank and a success; only a
// position outside the limits fails, and then the caller's cell is not touched.
bool Workbook::ReadCell(int sheet, int row, int column, WorkbookCell* cell)
{
    if (!CheckCell(sheet, row, column))
        return false;
    *cell = WorkbookCell();
    const auto& rows = Sheets[size_t(sheet - 1)].Rows;
    if (size_t(row) > rows.size() || size_t(column) > rows[size_t(row - 1)].size())
        return true;
    const StoredCell& stored = rows[size_t(row - 1)][size_t(column - 1)];
    if (stored.Kind == WorkbookCell::Type::Number)
        *cell = WorkbookCell::FromNumber(stored.Number);
    else if (stored.Kind == WorkbookCell::Type::Text)
        *cell = WorkbookCell::FromText(Strings.at(stored.StringIndex));
    return true;
}

bool Workbook::WriteCell(int sheet, int row, int column, const WorkbookCell& cell)
{
    return WriteRow(sheet, row, column, { cell });
}

bool Workbook::WriteText(int sheet, int row, int column, const QString& text)
{
    return WriteRow(sheet, row, column, { WorkbookCell::FromText(text) });
}

bool Workbook::WriteNumber(int sheet, int row, int column, double value)
{
    return WriteRow(sheet, row, column, { WorkbookCell::FromNumber(value) });
}

// Everything is checked before the first cell is stored, so a refused row changes nothing. Four
// cells from column 3 are checked at columns 3 and 6, which covers those between. An empty list
// still has its position checked.
bool Workbook::WriteRow(int sheet, int row, int firstColumn, const QList<WorkbookCell>& cells)
{
    if (cells.isEmpty())
        return CheckCell(sheet, row, firstColumn);
    if (!CheckCell(sheet, row, firstColumn) || !CheckCell(sheet, row, firstColumn + int(cells.size()) - 1))
        return false;
    for (const WorkbookCell& cell : cells)
        if (cell.Kind == WorkbookCell::Type::Text && cell.Text.size() > MaxTextLength)
            return Fail(QStringLiteral("A cell text is longer than %1 characters.").arg(MaxTextLength));
    Sheet& target = Sheets[size_t(sheet - 1)];
    // A blank in the list clears the cell it falls on; it does not skip it.
    for (qsizetype i = 0; i < cells.size(); ++i)
        Put(target, row, firstColumn + int(i), Store(cells.at(i)));
    return true;
}

// Returns false so that callers can set the message and leave in one statement. Load and SaveFile
// clear the message on success; the edits here leave an older one standing.
bool Workbook::Fail(const QString& message)
{
    Error = message;
    return false;
}

bool Workbook::CheckOpen()
{
    return Opened || Fail(QStringLiteral("No workbook is open."));
}

bool Workbook::CheckSheet(int sheet)
{
    if (!CheckOpen())
        return false;
    if (sheet < 1 || sheet > SheetCount())
        return Fail(QStringLiteral("There is no sheet %1 (the workbook has %2).").arg(sheet).arg(SheetCount()));
    return true;
}

// Tests the limits of a sheet, not its used area. Put relies on it: a row or column of 0 would
// wrap to a huge index there.
bool Workbook::CheckCell(int sheet, int row, int column)
{
    if (!CheckSheet(sheet))
        return false;
    if (row < 1 || row > MaxRows)
        return Fail(QStringLiteral("Row %1 is outside the sheet (rows 1 to %2).").arg(row).arg(MaxRows));
    if (column < 1 || column > MaxColumns)
        return Fail(QStringLiteral("Column %1 is outside the sheet (columns 1 to %2).").arg(column).arg(MaxColumns));
    return true;
}

// For a new sheet exceptSheet is 0, which matches no existing sheet, as SheetIndex counts from 1.
bool Workbook::CheckNewName(const QString& name, int exceptSheet)
{
    const QString problem = SheetNameProblem(name);
    if (!problem.isEmpty())
        return Fail(problem);
    const int existing = SheetIndex(name);
    if (existing > 0 && existing != exceptSheet)
        return Fail(QStringLiteral("A sheet named \"%1\" exists already.").arg(Sheets[size_t(existing - 1)].Name));
    return true;
}

// Turns a value into its stored form, entering texts in the string table. What is stored may
// differ in kind from what was given.
Workbook::StoredCell Workbook::Store(const WorkbookCell& cell)
{
    StoredCell stored;
    double number = 0;
    switch (cell.Kind) {
    case WorkbookCell::Type::Blank:
        break;
    case WorkbookCell::Type::Number:
        // An infinite or undefined number is kept as the text "#NUM!", and a negative zero becomes
        // plain zero.
        if (std::isfinite(cell.Number)) {
            stored.Kind = WorkbookCell::Type::Number;
            stored.Number = cell.Number == 0 ? 0.0 : cell.Number;
        } else {
            stored.Kind = WorkbookCell::Type::Text;
            stored.StringIndex = StringId(QStringLiteral("#NUM!"));
        }
        break;
    case WorkbookCell::Type::Text:
        // An empty text counts as blank, so writing one clears the cell.
        if (cell.Text.isEmpty())
            break;
        // The text's spelling is lost when it converts: with a comma as separator "2,50" is stored
        // as the number 2.5.
        if (ConvertNumericTexts && TextAsNumber(cell.Text, &number, FormatSettings::Current().DecimalSeparator)) {
            stored.Kind = WorkbookCell::Type::Number;
            stored.Number = number;
        } else {
            stored.Kind = WorkbookCell::Type::Text;
            stored.StringIndex = StringId(cell.Text);
        }
        break;
    }
    return stored;
}

// Keeps the rule that no row ends with a blank and the sheet does not end with an empty row;
// UsedRowCount and RowCells depend on it.
void Workbook::Put(Sheet& sheet, int row, int column, const StoredCell& cell)
{
    auto& rows = sheet.Rows;
    const size_t r = size_t(row - 1), c = size_t(column - 1);
    if (cell.Kind == WorkbookCell::Type::Blank) {
        // A blank beyond the stored cells is there already, so nothing grows for it.
        if (r >= rows.size() || c >= rows[r].size())
            return;
        rows[r][c] = cell;
        // Keep neither a row nor the sheet ending with blanks.
        while (!rows[r].empty() && rows[r].back().Kind == WorkbookCell::Type::Blank)
            rows[r].pop_back();
        // The row just cleared may go here too. With content only in rows 1 and 5, clearing row 5
        // leaves one row.
        while (!rows.empty() && rows.back().empty())
            rows.pop_back();
        return;
    }
    // The gap fills with empty rows and blank cells: a first value at row 3, column 4 makes two
    // empty rows and a third with three blanks before it.
    if (r >= rows.size())
        rows.resize(r + 1);
    if (c >= rows[r].size())
        rows[r].resize(c + 1);
    rows[r][c] = cell;
}

// Equal texts share one entry. Entries are only appended, even when no cell uses them any longer,
// because removing one would shift the indexes that cells hold.
std::int32_t Workbook::StringId(const QString& text)
{
    const auto found = StringIds.constFind(text);
    if (found != StringIds.constEnd())
        return found.value();
    const auto id = std::int32_t(Strings.size());
    Strings.append(text);
    StringIds.insert(text, id);
    return id;
}
