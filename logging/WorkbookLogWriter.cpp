/*
 * Logs device records into one set of workbooks per date text and sequence number: one for the
 * device's own sheets and, when user groups are logged, a second with a sheet per user and group.
 * Open takes up the last set or builds a new one from the template, and both ways end in
 * UseSheets, which fills Sheets with the place where each sheet goes on. QueueRecord then turns a
 * record into cell changes using those row counts, and Flush moves the changes into the journals
 * and may start a merge. The two elements of Books and the entry arrays run in parallel: index 0
 * is the device's workbook, index 1 the users'. Finish or the destructor writes what is still
 * pending before the workbooks are let go.
 */
#include "WorkbookLogWriter.h"

#include "FormatSettings.h"
#include "ProgramFolder.h"
#include "Workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

const QString EofText = QStringLiteral("EOF");

// A text as the spreadsheet application takes a typed one: a number when it reads fully as one.
WorkbookCell TypedText(const QString& text)
{
    double number = 0;
    // The decimal separator of the current format settings goes into the test, so whether a text
    // becomes a number or stays text can depend on those settings.
    if (Workbook::TextAsNumber(text, &number, FormatSettings::Current().DecimalSeparator))
        return WorkbookCell::FromNumber(number);
    return WorkbookCell::FromText(text);
}

// Taken from the steady clock, so a change of the system time cannot distort a measured span. Only
// the difference of two values means anything.
qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Looks for journals under the file name plus a dot, so a log called "Line" does not pick up the
// workbooks of "Line2". An empty folder or a name unfit for a file ends the call silently.
void RecoverWorkbookJournals(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || !SafeLogNamePart(fileName))
        return;
    for (const QString& book : WorkbookJournal::BooksWithJournals(folder, fileName + '.'))
        WorkbookJournal::MergeLeftJournals(book);
}

TWorkbookLogWriter::TWorkbookLogWriter() = default;

TWorkbookLogWriter::~TWorkbookLogWriter()
{
    // Whatever the journals hold is merged in the background; nothing waits for it here.
    for (TJournalledBook& book : Books) {
        // A last try to get pending records into the journal; nobody is left to receive the reason
        // if it fails.
        QString error;
        book.WriteJournal(error);
    }
    Release();
}

// The sequence number shows up only from the second set on. With DateText "D" and FileName "Line",
// set 1 is "Line.D.xls" and the users' workbook of set 2 is "Line.D.2.Users.xls".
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

// Empty when no user is logged, which is also the case after Open found every user group switched
// off and cleared UserParts.
QString TWorkbookLogWriter::UsersWorkbookPath() const
{
    return Settings.UserParts.isEmpty() ? QString() : BookPath(Sequence, true);
}

QString TWorkbookLogWriter::TemplatePath() const
{
    const QString folder = Options.TemplateFolder.isEmpty() ? ProgramFolder() + "TMPL/" : Options.TemplateFolder;
    return QDir(folder).filePath(Settings.TemplateName + QStringLiteral(".xlt"));
}

// Looks at both names whatever the present settings are: a users' workbook written while users
// were logged still occupies its number, even if only the device's workbook is wanted now.
bool TWorkbookLogWriter::SetInUse(int sequence) const
{
    for (const bool users : { false, true }) {
        const QString path = BookPath(sequence, users);
        // Journals without their workbook still name the set: a new workbook there would take them in.
        if (QFileInfo::exists(path) || !WorkbookJournal::JournalsOf(path).isEmpty())
            return true;
    }
    return false;
}

// Lets the former set go, checks the settings, then takes up the last set or starts the next one.
// On return, rows is 0 for a new set, otherwise the highest row in use on a logged sheet, not
// counting an "EOF" line. False comes with the reason in error.
bool TWorkbookLogWriter::Open(const TDeviceLogSettings& settings, const TLogOptions& options, const QString& dateText,
    bool continueToday, int& rows, QString& error)
{
    Release();
    Settings = settings;
    Options = options;
    DateText = dateText;
    Sheets.clear();
    LeftOutGroups.clear();
    rows = 0;
    // Has to come before the name checks and the set-up, since an empty UserParts is what the
    // other methods read as "no users' workbook".
    if (!std::any_of(Settings.UserGroups.begin(), Settings.UserGroups.end(), [](bool on) { return on; }))
        Settings.UserParts.clear(); // no sheet per user: no per-user workbook

    if (Settings.FilePath.isEmpty()) {
        error = QStringLiteral("No folder is set for the log files.");
        return false;
    }
    // These names become parts of file paths, and a leading dot is refused for the log file name.
    // For users the whole sheet name, user, dot and group, is tested, because a user part that is
    // fine alone may not be once the group name is added. Only the groups logged per user count.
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

    // Counts up to the first free number and does not look past a gap: with sets 1, 2 and 4
    // present, lastSet is 2 and a new set becomes 3. The bound of 9999 keeps the search finite.
    int lastSet = 0;
    while (lastSet < 9999 && SetInUse(lastSet + 1))
        ++lastSet;
    // Only the last set is ever continued. If it cannot be taken up, logging goes on in a new set
    // with the next number, and the failed attempt is not reported.
    bool opened = continueToday && lastSet > 0 && TakeUp(lastSet, rows);
    if (!opened) {
        rows = 0;
        opened = StartNew(lastSet + 1, error);
    }
    // Journals of the device's other sets, left by a copy that died, go into their workbooks meanwhile.
    const QString current[2] = { QFileInfo(Books[0].FilePath()).absoluteFilePath(),
        Books[1].IsOpen() ? QFileInfo(Books[1].FilePath()).absoluteFilePath() : QString() };
    for (const QString& book : WorkbookJournal::BooksWithJournals(Settings.FilePath, Settings.FileName + '.')) {
        const QString path = QFileInfo(book).absoluteFilePath();
        // The journals of the set just opened are left to its own books. If no set was opened,
        // nothing is excluded.
        if (!opened || (path != current[0] && path != current[1]))
            WorkbookJournal::MergeLeftJournals(path);
    }
    return opened;
}

// Hands each input title to put, which decides where it goes: into a workbook in memory for a new
// set, into a journal entry for one taken up. An empty prefix selects the device's groups, a user
// prefix the groups logged per user. With a ColumnName other than 0 or 1 no title is passed on,
// and row 1 stays as it is.
void TWorkbookLogWriter::InputHeaders(
    const QString& prefix, const std::function<void(const QString&, int, const WorkbookCell&)>& put) const
{
    if (Settings.ColumnName != 0 && Settings.ColumnName != 1)
        return;
    const TItemGroupFlags& logged = prefix.isEmpty() ? Settings.Groups : Settings.UserGroups;
    for (const int group : { int(igPulseInput), int(igAnalogInput) }) {
        if (!logged[group])
            continue;
        const QList<TLogInputColumn>& columns
            = group == igPulseInput ? Settings.PulseInputColumns : Settings.AnalogInputColumns;
        // Column 1 holds the time, so input 0 has its title in column 2, input 1 in column 3, and
        // so on up to the last column a sheet can have.
        for (int i = 0; i < columns.size() && i + 2 <= Workbook::MaxColumns; ++i)
            put(prefix + ItemGroupName(group), i + 2,
                WorkbookCell::FromText(InputColumnTitle(columns[i], Settings.ColumnName)));
    }
}

// Appends one TSheet to Sheets for each logged group that Books[users] has or can get from the
// template, in user and then group order. Sheets is not cleared here; the callers do that.
// Additions and "EOF" changes go into entry, while the sheet ends are updated at once, so with
// fixEof the caller must append the entry or the row counts run ahead of the workbook. A group
// that cannot be had is left out, and the result is still true.
bool TWorkbookLogWriter::UseSheets(int users, bool fixEof, TJournalEntry& entry, QString& /*error*/)
{
    std::vector<TSheetEnd>& ends = Books[users].Sheets();
    // The template, opened only when the workbook lacks a sheet.
    std::unique_ptr<Workbook> tmpl;
    const int userCount = users ? int(Settings.UserParts.size()) : 0;
    // For the device's workbook the loop runs once with user -1, the mark of a sheet that belongs
    // to no user; for the users' workbook it runs from 0 to userCount - 1.
    for (int user = users ? 0 : -1; user < (users ? userCount : 0); ++user) {
        const TItemGroupFlags& groups = user < 0 ? Settings.Groups : Settings.UserGroups;
        const QString prefix = user < 0 ? QString() : Settings.UserParts[user] + '.';
        for (int group = 0; group < ItemGroupCount; ++group) {
            if (!groups[group])
                continue;
            const QString name = prefix + ItemGroupName(group);
            const auto found = std::find_if(ends.begin(), ends.end(),
                [&](const TSheetEnd& end) { return end.Name.compare(name, Qt::CaseInsensitive) == 0; });
            // Sheet indexes count from 1. For a name that was not found this is one past the last
            // sheet, which is where a new one is added.
            int index = int(found - ends.begin()) + 1;
            if (found == ends.end()) {
                // A group whose sheet cannot be had from the template is left out; the others are logged.
                QString reason;
                // tmpl is set only once the template is open, so after a failure the next missing
                // group tries again and is left out with its own reason.
                if (!tmpl) {
                    auto opened = std::make_unique<Workbook>();
                    if (!LogTemplateFits(TemplatePath(), MaxWorkbookTemplateSize, reason)) {
                        LeaveOut(group, reason);
                        continue;
                    }
                    if (!opened->OpenTemplate(TemplatePath())) {
                        LeaveOut(group, opened->LastError());
                        continue;
                    }
                    tmpl = std::move(opened);
                }
                const int from = tmpl->SheetIndex(ItemGroupName(group));
                if (from == 0) {
                    LeaveOut(group,
                        QStringLiteral("The template \"%1\" has no sheet \"%2\".")
                            .arg(QDir::toNativeSeparators(TemplatePath()), ItemGroupName(group)),
                        ShippedSetLacksGroup(Options, Settings.TemplateName, group));
                    continue;
                }
                index = int(ends.size()) + 1;
                entry.AddSheet(index, name);
                // The template sheet travels as plain cell changes, row by row, so the journal
                // alone is enough to recreate it when merged.
                for (int row = 1; row <= tmpl->UsedRowCount(from); ++row) {
                    const std::vector<WorkbookCell> cells = tmpl->RowCells(from, row);
                    if (!cells.empty())
                        entry.SetCells(index, row, 1, QList<WorkbookCell>(cells.begin(), cells.end()));
                }
                TSheetEnd end = WorkbookJournal::SheetEndOf(*tmpl, from);
                end.Name = name;
                ends.push_back(end);
            }
            // Taken only now, because the push_back above may move the elements of ends and would
            // leave an earlier reference dangling.
            TSheetEnd& end = ends[size_t(index - 1)];
            TSheet sheet;
            sheet.User = user;
            sheet.Group = group;
            sheet.Index = index;
            sheet.UsedRows = end.UsedRows;
            sheet.EndsWithEof = end.EndsWithEof;
            // Brings the end of the sheet in line with the option. Switched on, a sheet used up to
            // row 5 gets "EOF" in row 6 and UsedRows becomes 6; a sheet already filled to the last
            // row gets none. Switched off, the cell is blanked and UsedRows falls back to
            // RowsWithoutEof, which need not be just one row less.
            if (fixEof && Options.AppendEOFLine && !sheet.EndsWithEof && sheet.UsedRows < Workbook::MaxRows) {
                entry.SetCells(index, ++sheet.UsedRows, 1, { WorkbookCell::FromText(EofText) });
                sheet.EndsWithEof = true;
            } else if (!Options.AppendEOFLine && sheet.EndsWithEof) {
                entry.SetCells(index, sheet.UsedRows, 1, { WorkbookCell() });
                sheet.UsedRows = end.RowsWithoutEof;
                sheet.EndsWithEof = false;
            }
            end.UsedRows = sheet.UsedRows;
            end.EndsWithEof = sheet.EndsWithEof;
            // While an "EOF" line stands, the earlier count without it is kept for a later
            // removal; without one, both counts are the same. QueueRecord later moves on only the
            // TSheet, not this end.
            end.RowsWithoutEof = sheet.EndsWithEof ? end.RowsWithoutEof : sheet.UsedRows;
            Sheets.push_back(sheet);
        }
    }
    return true;
}

// Takes up the workbooks of an existing set and brings their "EOF" lines and input titles in line
// with the present settings. On false Sheets is empty, and Open goes on to start a new set.
bool TWorkbookLogWriter::TakeUp(int sequence, int& rows)
{
    Sequence = sequence;
    Sheets.clear();
    TJournalEntry entries[2];
    for (int users = 0; users < (Settings.UserParts.isEmpty() ? 1 : 2); ++users) {
        QString error;
        if (!Books[users].TakeUp(BookPath(sequence, users == 1), error)) {
            Sheets.clear();
            return false;
        }
        if (!UseSheets(users, true, entries[users], error)) {
            Sheets.clear();
            return false;
        }
        // Row 1 of the sheet with this name, compared without regard to case. If the workbook has
        // no such sheet the title is dropped.
        auto put = [&](const QString& name, int column, const WorkbookCell& cell) {
            for (size_t i = 0; i < Books[users].Sheets().size(); ++i)
                if (Books[users].Sheets()[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                    entries[users].SetCells(int(i) + 1, 1, column, { cell });
        };
        if (users == 0)
            InputHeaders(QString(), put);
        else
            for (const QString& user : Settings.UserParts)
                InputHeaders(user + '.', put);
    }
    rows = 0;
    // Rows in use, title rows included. A sheet with UsedRows 6 whose last row is "EOF" counts as
    // 5, and the fullest sheet decides.
    for (const TSheet& sheet : Sheets)
        rows = std::max(rows, sheet.UsedRows - (sheet.EndsWithEof ? 1 : 0));
    // The "EOF" cells and titles changed on taking up go to the journal at once.
    for (int users = 0; users < 2; ++users) {
        if (!entries[users].IsEmpty()) {
            Books[users].Append(entries[users]);
            QString error;
            // A failure is not passed on: the entry stays pending in the book and goes with the
            // next write.
            Books[users].WriteJournal(error);
        }
    }
    return true;
}

// Builds the set in memory from the template, works out its sheets and saves the files last. A
// template that does not fit or open, or a set without a sheet to log, is therefore found before
// any workbook file is written.
bool TWorkbookLogWriter::StartNew(int sequence, QString& error)
{
    Sequence = sequence;
    Sheets.clear();
    if (!LogTemplateFits(TemplatePath(), MaxWorkbookTemplateSize, error))
        return false;
    auto tmpl = std::make_unique<Workbook>();
    if (!tmpl->OpenTemplate(TemplatePath())) {
        error = tmpl->LastError();
        return false;
    }
    Workbook books[2];
    books[0] = *tmpl;
    // Titles are what the user typed: "1E05" or "1234" stays a title, not a number.
    books[0].SetConvertNumericTexts(false);
    auto put = [&](Workbook& book) {
        return [&book](const QString& name, int column, const WorkbookCell& cell) {
            // SheetIndex gives 0 for a sheet the template lacks, and its titles are then skipped.
            if (const int sheet = book.SheetIndex(name))
                book.WriteCell(sheet, 1, column, cell);
        };
    };
    InputHeaders(QString(), put(books[0]));
    if (!Settings.UserParts.isEmpty()) {
        // The users' sheets, each user's in group order, copied from the template's group sheets, which
        // then go.
        books[1] = *tmpl;
        books[1].SetConvertNumericTexts(false);
        // Counted before the users' sheets are added behind them, so the removal below looks at
        // the template's own sheets only.
        const int templateSheets = books[1].SheetCount();
        for (const QString& user : Settings.UserParts) {
            for (int group = 0; group < ItemGroupCount; ++group) {
                if (!Settings.UserGroups[group])
                    continue;
                const int from = tmpl->SheetIndex(ItemGroupName(group));
                if (from == 0)
                    continue; // left out when the users' sheets are taken up
                if (!books[1].CopySheetFrom(*tmpl, from, user + '.' + ItemGroupName(group))) {
                    error = books[1].LastError();
                    return false;
                }
            }
        }
        // From the last to the first, since a deletion shifts the sheets behind it. The test of
        // SheetCount keeps the workbook from losing its last sheet, for instance when the template
        // lacks every group logged per user.
        for (int sheet = templateSheets; sheet >= 1; --sheet) {
            const QString name = books[1].SheetName(sheet);
            for (int group = 0; group < ItemGroupCount; ++group) {
                if (name.compare(ItemGroupName(group), Qt::CaseInsensitive) == 0 && books[1].SheetCount() > 1) {
                    books[1].DeleteSheet(sheet);
                    break;
                }
            }
        }
        for (const QString& user : Settings.UserParts)
            InputHeaders(user + '.', put(books[1]));
    }

    if (!QDir().mkpath(Settings.FilePath)) {
        error = QStringLiteral("%1: the folder cannot be created").arg(QDir::toNativeSeparators(Settings.FilePath));
        return false;
    }
    const int bookCount = Settings.UserParts.isEmpty() ? 1 : 2;
    for (int users = 0; users < bookCount; ++users) {
        std::vector<TSheetEnd> ends;
        for (int sheet = 1; sheet <= books[users].SheetCount(); ++sheet)
            ends.push_back(WorkbookJournal::SheetEndOf(books[users], sheet));
        // Attached before UseSheets, which reads the sheet ends from the book. The entry is thrown
        // away: the sheets are already in the workbook that is saved below, and with fixEof false
        // no "EOF" line is added.
        Books[users].Attach(BookPath(sequence, users == 1), std::move(ends));
        TJournalEntry none;
        if (!UseSheets(users, false, none, error))
            return false;
    }
    if (NothingLeft(!Sheets.empty(), error)) {
        Release();
        return false;
    }
    // Saved at once, so that a folder that cannot take the file is told when the set opens; not waiting for
    // the disk, since a rollover makes the set while logging (its records go to the journal the same way).
    for (int users = 0; users < bookCount; ++users) {
        if (!books[users].SaveAsNew(Books[users].FilePath())) {
            error = books[users].LastError();
            // The device's workbook was saved in the round before. Left behind, it would be half a
            // set and make SetInUse report this number as taken.
            if (users == 1)
                QFile::remove(Books[0].FilePath());
            Release();
            return false;
        }
    }
    return true;
}

// Turns one record into rows, at most one per sheet, and hands them to the books as pending
// entries; the disk is not touched until Flush. The row counts advance here already, which fits
// because entries the journal refuses stay pending and keep their rows.
void TWorkbookLogWriter::QueueRecord(const TLogRecord& record, int /*recordIndex*/)
{
    // Stands in for a user the record has no values for, so that such a sheet is handled like any
    // group that was not received.
    static const TLogGroupValues NotReceived;
    Trace = TRecordTrace();
    const qint64 start = SteadyNs();
    const WorkbookCell time = TypedText(DateTimeToStr(record.Time));
    const bool wordStates = Options.InsertEmptyRow || Options.AppendEOFLine;
    // Row 1 holds the titles, so data starts at row 2 at the earliest, even if a smaller start row
    // is set.
    const int firstRow = std::max(Options.MonDataStartRow, 2);
    TJournalEntry entries[2];
    QList<WorkbookCell> cells;
    for (TSheet& sheet : Sheets) {
        const TLogGroupValues* values = &NotReceived;
        if (sheet.User < 0)
            values = &record.Groups[sheet.Group];
        else if (sheet.User < record.Users.size())
            values = &record.Users[sheet.User][sheet.Group];
        // With InsertEmptyRow a group that was not received still gets a row, holding the time and
        // blanks, which keeps the sheets in step. Without it the sheet gets no row for this
        // record.
        if (!values->Received && !Options.InsertEmptyRow)
            continue;
        const bool counter = sheet.Group == igCounter;
        // Counters may mix counts and on/off states, so their flags, when there are any, give the
        // number of columns. One column less than the maximum, because the time takes the first.
        const qsizetype width = std::min<qsizetype>(
            counter && !values->CounterFlags.isEmpty() ? values->CounterFlags.size() : values->Values.size(),
            Workbook::MaxColumns - 1);
        cells.clear();
        cells.reserve(width + 1);
        cells.append(time);
        for (qsizetype i = 0; i < width; ++i) {
            if (!values->Received) {
                cells.append(WorkbookCell());
            } else if (counter && !values->CounterFlags.value(i, true)) {
                const bool on = values->States.value(i, false);
                cells.append(
                    wordStates ? WorkbookCell::FromText(on ? "ON" : "OFF") : WorkbookCell::FromNumber(on ? -1 : 0));
            } else {
                // A missing value becomes NaN here and, like an infinite one, ends up as a blank
                // cell rather than a number.
                const double value = values->Values.value(i, std::nan(""));
                cells.append(std::isfinite(value) ? WorkbookCell::FromNumber(value) : WorkbookCell());
            }
        }
        // The record takes over the row of the "EOF" line, if there is one: with "EOF" in row 6 it
        // goes to row 6 and "EOF" moves to 7, while a sheet used up to row 5 without "EOF" also
        // gets row 6. A start row further down wins over both, so an almost empty sheet with a
        // start row of 10 begins at 10.
        const int row = std::max(sheet.EndsWithEof ? sheet.UsedRows : sheet.UsedRows + 1, firstRow);
        if (row > Workbook::MaxRows)
            continue; // the sheet is full: the row limit keeps a set from getting here
        TJournalEntry& entry = entries[sheet.User < 0 ? 0 : 1];
        entry.SetCells(sheet.Index, row, 1, cells);
        sheet.UsedRows = std::max(sheet.UsedRows, row);
        sheet.EndsWithEof = false;
        // In the very last row there is no room below, so the sheet ends without "EOF".
        if (Options.AppendEOFLine && row < Workbook::MaxRows) {
            entry.SetCells(sheet.Index, row + 1, 1, { WorkbookCell::FromText(EofText) });
            sheet.UsedRows = row + 1;
            sheet.EndsWithEof = true;
        }
    }
    for (int users = 0; users < 2; ++users)
        Books[users].Append(entries[users]);
    Trace.QueueNs = SteadyNs() - start;
}

// Writes the pending entries of both books; trouble with one does not keep the other from being
// written. False may also mean only that an earlier merge failed, with the records themselves in
// the journal. The reasons are joined, one per line.
bool TWorkbookLogWriter::Flush(QString& error)
{
    QStringList errors;
    int notOnDisk = 0;
    for (TJournalledBook& book : Books) {
        QString reason;
        if (!book.WriteJournal(reason, &Trace))
            errors.append(reason);
        // Read after the write, so it is 0 when the journal took everything. The larger of the two
        // books counts, not their sum, as one record can go to both.
        notOnDisk = std::max(notOnDisk, book.UnwrittenRecords());
        book.MaybeMerge(false, &Trace);
        // The rows are safe in the journal, but the workbook file could not take them: told once.
        if (const QString failed = book.UntoldMergeError(); !failed.isEmpty())
            errors.append(failed);
    }
    MostNotOnDisk = std::max(MostNotOnDisk, notOnDisk);
    if (!errors.isEmpty())
        error = errors.join('\n');
    return errors.isEmpty();
}

bool TWorkbookLogWriter::HasUnwritten() const
{
    return std::any_of(
        std::begin(Books), std::end(Books), [](const TJournalledBook& book) { return book.HasUnwritten(); });
}

void TWorkbookLogWriter::Release()
{
    for (TJournalledBook& book : Books)
        book.Release();
}

// Ends the logging. The books are let go only if both have everything in their journals; otherwise
// they stay open with their pending entries, so that another call can try again, and false comes
// back with the reasons.
bool TWorkbookLogWriter::Finish(QString& error)
{
    QStringList errors;
    for (TJournalledBook& book : Books) {
        QString reason;
        if (!book.WriteJournal(reason))
            errors.append(reason);
    }
    if (!HasUnwritten()) {
        Release();
        // Most workbooks are merged by then (also those of sets rolled over before); a large one goes on
        // merging after the stop.
        WorkbookJournal::WaitForMergesAtStop();
    }
    if (!errors.isEmpty())
        error = errors.join('\n');
    return errors.isEmpty();
}

// Adds groups to the set being logged without starting a new one. Groups already logged are
// ignored, and without an open workbook there is nothing to do.
bool TWorkbookLogWriter::AddGroups(const TItemGroupFlags& groups, QString& error)
{
    if (!Books[0].IsOpen())
        return true;
    TItemGroupFlags adding {};
    for (int group = 0; group < ItemGroupCount; ++group) {
        adding[group] = groups[group] && !Settings.Groups[group];
        Settings.Groups[group] = Settings.Groups[group] || groups[group];
    }
    // Only the new groups' sheets, with the device's own sheets kept first and in group order.
    const TItemGroupFlags had = [&] {
        TItemGroupFlags before = Settings.Groups;
        for (int group = 0; group < ItemGroupCount; ++group)
            before[group] = before[group] && !adding[group];
        return before;
    }();
    // UseSheets works on Settings.Groups and appends to Sheets, so for this one call the first
    // holds only the new groups and the second is empty. Otherwise the existing sheets would be
    // listed twice. Both are put back afterwards.
    std::vector<TSheet> kept;
    kept.swap(Sheets);
    TItemGroupFlags logged = Settings.Groups;
    Settings.Groups = adding;
    TJournalEntry entry;
    const bool made = UseSheets(0, true, entry, error);
    Settings.Groups = logged;
    if (!made) {
        Settings.Groups = had;
        Sheets = std::move(kept);
        return false;
    }
    for (const TSheet& sheet : Sheets) {
        // Inserts before the first sheet that belongs to a user or has a higher group number. With
        // groups 0 and 3 present, a new group 2 gives 0, 2, 3 and then the users' sheets.
        const auto before = std::find_if(kept.begin(), kept.end(),
            [&](const TSheet& other) { return other.User >= 0 || other.Group > sheet.Group; });
        kept.insert(before, sheet);
    }
    Sheets = std::move(kept);
    Books[0].Append(entry);
    QString reason;
    Books[0].WriteJournal(reason); // or with the next record
    return true;
}

void TWorkbookLogWriter::WaitUntilSettled()
{
    for (TJournalledBook& book : Books)
        book.WaitUntilSettled();
}

// Merges are added up over both books, while the longest merge is the maximum of the two. The
// count of records not on disk is the peak that Flush has seen, not the present state.
TWorkbookLogWriter::TSaveFigures TWorkbookLogWriter::SaveFigures() const
{
    TSaveFigures figures;
    for (const TJournalledBook& book : Books) {
        figures.Merges += book.Merges();
        figures.LongestMergeMs = std::max(figures.LongestMergeMs, book.LongestMergeMs());
    }
    figures.MostRecordsNotOnDisk = MostNotOnDisk;
    return figures;
}
