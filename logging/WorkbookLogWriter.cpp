#include "WorkbookLogWriter.h"

#include "FormatSettings.h"
#include "ProgramFolder.h"
#include "Workbook.h"
#include "WorkbookSaver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QString EofText = QStringLiteral("EOF");

bool CellIsEof(Workbook& book, int sheet, int row)
{
    WorkbookCell cell;
    return book.ReadCell(sheet, row, 1, &cell) && cell.Kind == WorkbookCell::Type::Text && cell.Text == EofText;
}

// A text as the spreadsheet application takes a typed one: a number when it reads fully as one.
WorkbookCell TypedText(const QString& text)
{
    double number = 0;
    if (Workbook::TextAsNumber(text, &number, FormatSettings::Current().DecimalSeparator))
        return WorkbookCell::FromNumber(number);
    return WorkbookCell::FromText(text);
}

} // namespace

TWorkbookLogWriter::TWorkbookLogWriter() = default;

TWorkbookLogWriter::~TWorkbookLogWriter()
{
    // The savers finish what they hold before they go.
    for (auto& saver : Savers)
        saver.reset();
}

QString TWorkbookLogWriter::BookPath(int sequence, bool users) const
{
    QString path = Settings.FilePath + '/' + Settings.FileName + '.' + DateText + '.';
    if (sequence > 1)
        path += QString::number(sequence) + '.';
    return path + (users ? QStringLiteral("Users.xls") : QStringLiteral("xls"));
}

QString TWorkbookLogWriter::WorkbookPath() const
{
    return BookPath(Sequence, false);
}

QString TWorkbookLogWriter::UsersWorkbookPath() const
{
    return Settings.UserParts.isEmpty() ? QString() : BookPath(Sequence, true);
}

QString TWorkbookLogWriter::TemplatePath() const
{
    const QString folder = Options.TemplateFolder.isEmpty() ? ProgramFolder() + "TMPL/" : Options.TemplateFolder;
    return QDir(folder).filePath(Settings.TemplateName + QStringLiteral(".xlt"));
}

bool TWorkbookLogWriter::SetInUse(int sequence) const
{
    return QFileInfo::exists(BookPath(sequence, false)) || QFileInfo::exists(BookPath(sequence, true));
}

bool TWorkbookLogWriter::Open(const TDeviceLogSettings& settings, const TLogOptions& options, const QString& dateText,
    bool continueToday, int& rows, QString& error)
{
    Settings = settings;
    Options = options;
    DateText = dateText;
    Sheets.clear();
    rows = 0;
    if (!std::any_of(Settings.UserGroups.begin(), Settings.UserGroups.end(), [](bool on) { return on; }))
        Settings.UserParts.clear(); // no sheet per user: no per-user workbook

    if (Settings.FilePath.isEmpty()) {
        error = QStringLiteral("No folder is set for the log files.");
        return false;
    }
    bool namesSafe = SafeLogNamePart(Settings.FileName) && !Settings.FileName.startsWith('.')
        && SafeLogNamePart(Settings.TemplateName);
    for (const QString& user : Settings.UserParts) {
        for (int group = 0; group < ItemGroupCount; ++group)
            namesSafe = namesSafe
                && (!Settings.UserGroups[group]
                    || Workbook::SheetNameProblem(user + '.' + ItemGroupName(group)).isEmpty());
    }
    if (!namesSafe) {
        error = QStringLiteral("The log file name \"%1\" cannot be used.").arg(Settings.FileName);
        return false;
    }

    int lastSet = 0;
    while (lastSet < 9999 && SetInUse(lastSet + 1))
        ++lastSet;
    if (continueToday && lastSet > 0 && TakeUp(lastSet, rows))
        return true;
    // A new set, under names that no file holds yet.
    rows = 0;
    return StartNew(lastSet + 1, error);
}

bool TWorkbookLogWriter::MakeSheets(Workbook& book, bool users, bool fixEof, QString& error)
{
    // The template, opened only when the workbook lacks a sheet.
    std::unique_ptr<Workbook> tmpl;
    const int userCount = users ? int(Settings.UserParts.size()) : 0;
    for (int user = users ? 0 : -1; user < (users ? userCount : 0); ++user) {
        const TItemGroupFlags& groups = user < 0 ? Settings.Groups : Settings.UserGroups;
        const QString prefix = user < 0 ? QString() : Settings.UserParts[user] + '.';
        for (int group = 0; group < ItemGroupCount; ++group) {
            if (!groups[group])
                continue;
            const QString name = prefix + ItemGroupName(group);
            int index = book.SheetIndex(name);
            if (index == 0) {
                if (!tmpl) {
                    tmpl = std::make_unique<Workbook>();
                    if (!tmpl->OpenTemplate(TemplatePath())) {
                        error = tmpl->LastError();
                        return false;
                    }
                }
                const int from = tmpl->SheetIndex(ItemGroupName(group));
                if (from == 0) {
                    error = QStringLiteral("The template \"%1\" has no sheet \"%2\".")
                                .arg(QDir::toNativeSeparators(TemplatePath()), ItemGroupName(group));
                    return false;
                }
                if (!book.CopySheetFrom(*tmpl, from, name)) {
                    error = book.LastError();
                    return false;
                }
                index = book.SheetCount();
            }
            TSheet sheet;
            sheet.User = user;
            sheet.Group = group;
            sheet.Index = index;
            sheet.UsedRows = book.UsedRowCount(index);
            sheet.EndsWithEof = CellIsEof(book, index, sheet.UsedRows);
            if (fixEof && Options.AppendEOFLine && !sheet.EndsWithEof && sheet.UsedRows < Workbook::MaxRows) {
                book.WriteText(index, ++sheet.UsedRows, 1, EofText);
                sheet.EndsWithEof = true;
            } else if (!Options.AppendEOFLine && sheet.EndsWithEof) {
                book.WriteCell(index, sheet.UsedRows, 1, WorkbookCell());
                sheet.UsedRows = book.UsedRowCount(index);
                sheet.EndsWithEof = false;
            }
            Sheets.push_back(sheet);
        }
    }
    return true;
}

void TWorkbookLogWriter::WriteInputHeaders(Workbook& book, const QString& prefix) const
{
    if (Settings.ColumnName != 0 && Settings.ColumnName != 1)
        return;
    const TItemGroupFlags& logged = prefix.isEmpty() ? Settings.Groups : Settings.UserGroups;
    for (const int group : { int(igPulseInput), int(igAnalogInput) }) {
        if (!logged[group])
            continue;
        const int sheet = book.SheetIndex(prefix + ItemGroupName(group));
        if (sheet == 0)
            continue;
        const QList<TLogInputColumn>& columns
            = group == igPulseInput ? Settings.PulseInputColumns : Settings.AnalogInputColumns;
        for (int i = 0; i < columns.size() && i + 2 <= Workbook::MaxColumns; ++i)
            book.WriteCell(sheet, 1, i + 2, TypedText(InputColumnTitle(columns[i], Settings.ColumnName)));
    }
}

bool TWorkbookLogWriter::TakeUp(int sequence, int& rows)
{
    Sequence = sequence;
    Sheets.clear();
    std::unique_ptr<Workbook> books[2];
    for (int users = 0; users < (Settings.UserParts.isEmpty() ? 1 : 2); ++users) {
        books[users] = std::make_unique<Workbook>();
        QString error;
        // A workbook that cannot be read back (damaged, not ours, too large to open) starts a new set.
        if (!books[users]->Open(BookPath(sequence, users == 1))
            || !MakeSheets(*books[users], users == 1, true, error)) {
            Sheets.clear();
            return false;
        }
        if (users == 0)
            WriteInputHeaders(*books[0], QString());
        else
            for (const QString& user : Settings.UserParts)
                WriteInputHeaders(*books[1], user + '.');
    }
    rows = 0;
    for (const TSheet& sheet : Sheets)
        rows = std::max(rows, sheet.UsedRows - (sheet.EndsWithEof ? 1 : 0));
    for (int users = 0; users < 2; ++users)
        Opened[users] = std::move(books[users]);
    StartSavers();
    return true;
}

bool TWorkbookLogWriter::StartNew(int sequence, QString& error)
{
    Sequence = sequence;
    Sheets.clear();
    auto tmpl = std::make_unique<Workbook>();
    if (!tmpl->OpenTemplate(TemplatePath())) {
        error = tmpl->LastError();
        return false;
    }
    auto book = std::make_unique<Workbook>();
    *book = *tmpl;
    if (!MakeSheets(*book, false, false, error))
        return false;
    WriteInputHeaders(*book, QString());

    std::unique_ptr<Workbook> usersBook;
    if (!Settings.UserParts.isEmpty()) {
        // The users' sheets, each user's in group order, copied from the template's group sheets, which
        // then go.
        usersBook = std::make_unique<Workbook>();
        *usersBook = *tmpl;
        const int templateSheets = usersBook->SheetCount();
        if (!MakeSheets(*usersBook, true, false, error))
            return false;
        for (int sheet = templateSheets; sheet >= 1; --sheet) {
            const QString name = usersBook->SheetName(sheet);
            for (int group = 0; group < ItemGroupCount; ++group) {
                if (name.compare(ItemGroupName(group), Qt::CaseInsensitive) == 0 && usersBook->SheetCount() > 1) {
                    usersBook->DeleteSheet(sheet);
                    break;
                }
            }
        }
        for (TSheet& sheet : Sheets) {
            if (sheet.User >= 0)
                sheet.Index = usersBook->SheetIndex(Settings.UserParts[sheet.User] + '.' + ItemGroupName(sheet.Group));
        }
        for (const QString& user : Settings.UserParts)
            WriteInputHeaders(*usersBook, user + '.');
    }

    if (!QDir().mkpath(Settings.FilePath)) {
        error = QStringLiteral("%1: the folder cannot be created").arg(QDir::toNativeSeparators(Settings.FilePath));
        return false;
    }
    // Saved at once, so that a folder that cannot take the file is told when the set opens.
    if (!book->SaveAs(BookPath(sequence, false))) {
        error = book->LastError();
        return false;
    }
    if (usersBook && !usersBook->SaveAs(BookPath(sequence, true))) {
        error = usersBook->LastError();
        QFile::remove(BookPath(sequence, false));
        return false;
    }
    Opened[0] = std::move(book);
    Opened[1] = std::move(usersBook);
    StartSavers();
    return true;
}

void TWorkbookLogWriter::StartSavers()
{
    BookSheets.clear();
    if (Workbook* book = Opened[0].get()) {
        for (int sheet = 1; sheet <= book->SheetCount(); ++sheet) {
            const int used = book->UsedRowCount(sheet);
            BookSheets.push_back({ book->SheetName(sheet), used, CellIsEof(*book, sheet, used) });
        }
    }
    for (int users = 0; users < 2; ++users) {
        Savers[users].reset();
        if (Opened[users]) {
            // A taken-up workbook may have had its "EOF" cells or titles changed: saved with the next rows.
            Savers[users] = std::make_unique<TWorkbookSaver>(std::move(Opened[users]), true);
        }
    }
}

void TWorkbookLogWriter::QueueRecord(const TLogRecord& record, int /*recordIndex*/)
{
    static const TLogGroupValues NotReceived;
    const WorkbookCell time = TypedText(DateTimeToStr(record.Time));
    const bool wordStates = Options.InsertEmptyRow || Options.AppendEOFLine;
    const int firstRow = std::max(Options.MonDataStartRow, 2);
    std::vector<TCellOp> ops[2];
    for (TSheet& sheet : Sheets) {
        const TLogGroupValues* values = &NotReceived;
        if (sheet.User < 0)
            values = &record.Groups[sheet.Group];
        else if (sheet.User < record.Users.size())
            values = &record.Users[sheet.User][sheet.Group];
        if (!values->Received && !Options.InsertEmptyRow)
            continue;
        const bool counter = sheet.Group == igCounter;
        const qsizetype width = std::min<qsizetype>(
            counter && !values->CounterFlags.isEmpty() ? values->CounterFlags.size() : values->Values.size(),
            Workbook::MaxColumns - 1);
        TCellOp op;
        op.Sheet = sheet.Index;
        op.Cells.reserve(width + 1);
        op.Cells.append(time);
        for (qsizetype i = 0; i < width; ++i) {
            if (!values->Received) {
                op.Cells.append(WorkbookCell());
            } else if (counter && !values->CounterFlags.value(i, true)) {
                const bool on = values->States.value(i, false);
                op.Cells.append(
                    wordStates ? WorkbookCell::FromText(on ? "ON" : "OFF") : WorkbookCell::FromNumber(on ? -1 : 0));
            } else {
                const double value = values->Values.value(i, std::nan(""));
                op.Cells.append(std::isfinite(value) ? WorkbookCell::FromNumber(value) : WorkbookCell());
            }
        }
        const int row = std::max(sheet.EndsWithEof ? sheet.UsedRows : sheet.UsedRows + 1, firstRow);
        if (row > Workbook::MaxRows)
            continue; // the sheet is full: the row limit keeps a set from getting here
        op.Row = row;
        std::vector<TCellOp>& target = ops[sheet.User < 0 ? 0 : 1];
        target.push_back(std::move(op));
        sheet.UsedRows = std::max(sheet.UsedRows, row);
        sheet.EndsWithEof = false;
        if (Options.AppendEOFLine && row < Workbook::MaxRows) {
            TCellOp eof;
            eof.Sheet = sheet.Index;
            eof.Row = row + 1;
            eof.Cells = { WorkbookCell::FromText(EofText) };
            target.push_back(std::move(eof));
            sheet.UsedRows = row + 1;
            sheet.EndsWithEof = true;
        }
    }
    for (int users = 0; users < 2; ++users) {
        if (Savers[users])
            Savers[users]->Append(std::move(ops[users]));
    }
}

bool TWorkbookLogWriter::Flush(QString& error)
{
    QStringList errors;
    for (const auto& saver : Savers) {
        if (!saver)
            continue;
        // The outcome of the last save over: a save of the rows now handed over is told by the next call.
        const QString reason = saver->FailedReason();
        if (!reason.isEmpty())
            errors.append(reason);
        saver->RequestSave();
    }
    if (!errors.isEmpty())
        error = errors.join('\n');
    return errors.isEmpty();
}

bool TWorkbookLogWriter::HasUnwritten() const
{
    return std::any_of(
        std::begin(Savers), std::end(Savers), [](const auto& saver) { return saver && saver->Unsaved(); });
}

bool TWorkbookLogWriter::Finish(QString& error)
{
    QStringList errors;
    for (const auto& saver : Savers) {
        QString reason;
        if (saver && !saver->Finish(reason))
            errors.append(reason);
    }
    if (!errors.isEmpty())
        error = errors.join('\n');
    return errors.isEmpty();
}

bool TWorkbookLogWriter::AddGroups(const TItemGroupFlags& groups, QString& error)
{
    std::shared_ptr<Workbook> tmpl;
    std::vector<TCellOp> ops;
    for (int group = 0; group < ItemGroupCount; ++group) {
        if (!groups[group] || Settings.Groups[group])
            continue;
        const QString name = ItemGroupName(group);
        TSheet sheet;
        sheet.Group = group;
        const auto known = std::find_if(BookSheets.begin(), BookSheets.end(),
            [&](const TKnownSheet& k) { return k.Name.compare(name, Qt::CaseInsensitive) == 0; });
        if (known != BookSheets.end()) {
            // The workbook has the sheet (from the template, or an earlier run of the day that knew more).
            sheet.Index = int(known - BookSheets.begin()) + 1;
            sheet.UsedRows = known->UsedRows;
            sheet.EndsWithEof = known->EndsWithEof;
            if (!Options.AppendEOFLine && sheet.EndsWithEof) {
                TCellOp clear;
                clear.Sheet = sheet.Index;
                clear.Row = sheet.UsedRows;
                clear.Cells = { WorkbookCell() };
                ops.push_back(std::move(clear));
                sheet.EndsWithEof = false;
            }
        } else {
            if (!tmpl) {
                tmpl = std::make_shared<Workbook>();
                if (!tmpl->OpenTemplate(TemplatePath())) {
                    error = tmpl->LastError();
                    return false;
                }
            }
            const int from = tmpl->SheetIndex(name);
            if (from == 0) {
                error = QStringLiteral("The template \"%1\" has no sheet \"%2\".")
                            .arg(QDir::toNativeSeparators(TemplatePath()), name);
                return false;
            }
            TCellOp op;
            op.From = tmpl;
            op.Sheet = from;
            op.NewSheet = name;
            ops.push_back(std::move(op));
            sheet.UsedRows = tmpl->UsedRowCount(from);
            BookSheets.push_back({ name, sheet.UsedRows, false });
            sheet.Index = int(BookSheets.size());
        }
        Settings.Groups[group] = true;
        // The device's own sheets stay first and in group order.
        const auto before = std::find_if(Sheets.begin(), Sheets.end(),
            [group](const TSheet& other) { return other.User >= 0 || other.Group > group; });
        Sheets.insert(before, sheet);
    }
    if (!ops.empty() && Savers[0])
        Savers[0]->Append(std::move(ops));
    return true;
}

void TWorkbookLogWriter::WaitUntilSettled()
{
    for (const auto& saver : Savers) {
        if (saver)
            saver->WaitUntilSettled();
    }
}

TWorkbookLogWriter::TSaveFigures TWorkbookLogWriter::SaveFigures() const
{
    TSaveFigures figures;
    for (const auto& saver : Savers) {
        if (!saver)
            continue;
        const TSaveFigures one = saver->SaveFigures();
        figures.Saves += one.Saves;
        figures.LongestSaveMs = std::max(figures.LongestSaveMs, one.LongestSaveMs);
        figures.MostRecordsUnsaved = std::max(figures.MostRecordsUnsaved, one.MostRecordsUnsaved);
    }
    return figures;
}
