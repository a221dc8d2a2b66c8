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
    if (Workbook::TextAsNumber(text, &number, FormatSettings::Current().DecimalSeparator))
        return WorkbookCell::FromNumber(number);
    return WorkbookCell::FromText(text);
}

qint64 SteadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The end of a sheet held in memory.
TSheetEnd EndOf(const Workbook& book, int sheet)
{
    TSheetEnd end;
    end.Name = book.SheetName(sheet);
    end.UsedRows = book.UsedRowCount(sheet);
    const std::vector<WorkbookCell> last = book.RowCells(sheet, end.UsedRows);
    end.EndsWithEof = !last.empty() && last[0].Kind == WorkbookCell::Type::Text && last[0].Text == EofText;
    end.RowsWithoutEof = end.UsedRows;
    if (end.EndsWithEof && last.size() == 1) {
        end.RowsWithoutEof = 1;
        for (int row = end.UsedRows - 1; row > 1; --row) {
            if (!book.RowCells(sheet, row).empty()) {
                end.RowsWithoutEof = row;
                break;
            }
        }
    }
    return end;
}

// Journals that wait for their merge: merged in the background.
void MergeLeftJournals(const QString& book)
{
    auto state = TWorkbookMerger::Instance().Book(book);
    {
        std::lock_guard lock(state->Mutex);
        for (const QString& journal : WorkbookJournal::JournalsOf(book)) {
            const QString path = QFileInfo(journal).absoluteFilePath();
            if (path != state->Current && !state->Sealed.contains(path) && !WorkbookJournal::InUse(path))
                state->Sealed.append(path);
        }
        if (state->Sealed.isEmpty())
            return;
    }
    TWorkbookMerger::Instance().Request(state);
}

} // namespace

void RecoverWorkbookJournals(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty() || !SafeLogNamePart(fileName))
        return;
    for (const QString& book : WorkbookJournal::BooksWithJournals(folder, fileName + '.'))
        MergeLeftJournals(book);
}

TWorkbookLogWriter::TWorkbookLogWriter() = default;

TWorkbookLogWriter::~TWorkbookLogWriter()
{
    // Whatever the journals hold is merged in the background; nothing waits for it here.
    for (TBook& book : Books) {
        QString error;
        WriteJournal(book, error);
    }
    Release();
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
    for (const bool users : { false, true }) {
        const QString path = BookPath(sequence, users);
        // Journals without their workbook still name the set: a new workbook there would take them in.
        if (QFileInfo::exists(path) || !WorkbookJournal::JournalsOf(path).isEmpty())
            return true;
    }
    return false;
}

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
    bool opened = continueToday && lastSet > 0 && TakeUp(lastSet, rows);
    if (!opened) {
        rows = 0;
        opened = StartNew(lastSet + 1, error);
    }
    // Journals of the device's other sets, left by a copy that died, go into their workbooks meanwhile.
    const QString current[2] = { QFileInfo(Books[0].Path).absoluteFilePath(),
        Books[1].Path.isEmpty() ? QString() : QFileInfo(Books[1].Path).absoluteFilePath() };
    for (const QString& book : WorkbookJournal::BooksWithJournals(Settings.FilePath, Settings.FileName + '.')) {
        const QString path = QFileInfo(book).absoluteFilePath();
        if (!opened || (path != current[0] && path != current[1]))
            MergeLeftJournals(path);
    }
    return opened;
}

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
        for (int i = 0; i < columns.size() && i + 2 <= Workbook::MaxColumns; ++i)
            put(prefix + ItemGroupName(group), i + 2, TypedText(InputColumnTitle(columns[i], Settings.ColumnName)));
    }
}

bool TWorkbookLogWriter::UseSheets(int users, bool fixEof, TJournalEntry& entry, QString& /*error*/)
{
    TBook& book = Books[users];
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
            const auto found = std::find_if(book.Sheets.begin(), book.Sheets.end(),
                [&](const TSheetEnd& end) { return end.Name.compare(name, Qt::CaseInsensitive) == 0; });
            int index = int(found - book.Sheets.begin()) + 1;
            if (found == book.Sheets.end()) {
                // A group whose sheet cannot be had from the template is left out; the others are logged.
                QString reason;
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
                            .arg(QDir::toNativeSeparators(TemplatePath()), ItemGroupName(group)));
                    continue;
                }
                index = int(book.Sheets.size()) + 1;
                entry.AddSheet(index, name);
                for (int row = 1; row <= tmpl->UsedRowCount(from); ++row) {
                    const std::vector<WorkbookCell> cells = tmpl->RowCells(from, row);
                    if (!cells.empty())
                        entry.SetCells(index, row, 1, QList<WorkbookCell>(cells.begin(), cells.end()));
                }
                TSheetEnd end = EndOf(*tmpl, from);
                end.Name = name;
                book.Sheets.push_back(end);
            }
            TSheetEnd& end = book.Sheets[size_t(index - 1)];
            TSheet sheet;
            sheet.User = user;
            sheet.Group = group;
            sheet.Index = index;
            sheet.UsedRows = end.UsedRows;
            sheet.EndsWithEof = end.EndsWithEof;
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
            end.RowsWithoutEof = sheet.EndsWithEof ? end.RowsWithoutEof : sheet.UsedRows;
            Sheets.push_back(sheet);
        }
    }
    return true;
}

void TWorkbookLogWriter::Attach(int users, const QString& path)
{
    TBook& book = Books[users];
    book.Path = path;
    book.Journals = TWorkbookMerger::Instance().Book(path);
    book.Generation = 0;
    for (const QString& journal : WorkbookJournal::JournalsOf(path))
        book.Generation = std::max(book.Generation, journal.section('.', -2, -2).toInt());
    book.Entries = 0;
    book.Pending.clear();
    book.PendingRecords = 0;
}

bool TWorkbookLogWriter::TakeUp(int sequence, int& rows)
{
    Sequence = sequence;
    Sheets.clear();
    TJournalEntry entries[2];
    for (int users = 0; users < (Settings.UserParts.isEmpty() ? 1 : 2); ++users) {
        const QString path = BookPath(sequence, users == 1);
        TWorkbookMerger& merger = TWorkbookMerger::Instance();
        auto state = merger.Book(path);
        // A merge of this workbook still under way (an earlier run of this program) ends first.
        merger.WaitIdle(path);
        QFile::remove(WorkbookJournal::MergePath(path));
        const QStringList journals = WorkbookJournal::JournalsOf(path);
        // A journal in use: another copy of the program logs into this set.
        if (std::any_of(journals.begin(), journals.end(), WorkbookJournal::InUse)) {
            Sheets.clear();
            return false;
        }
        std::vector<TSheetEnd> ends;
        QString error;
        // Rows journalled by a copy that died go into the workbook before anything else is written. A
        // workbook that cannot be read back (damaged, not ours) starts a new set; its journals stay.
        const bool read = journals.isEmpty() ? WorkbookJournal::ScanSheets(path, ends, &error)
                                             : WorkbookJournal::Merge(path, journals, &ends, &error);
        if (!read) {
            Sheets.clear();
            return false;
        }
        {
            std::lock_guard lock(state->Mutex);
            state->Sealed.clear();
        }
        Attach(users, path);
        Books[users].Sheets = std::move(ends);
        if (!UseSheets(users, true, entries[users], error)) {
            Sheets.clear();
            return false;
        }
        auto put = [&](const QString& name, int column, const WorkbookCell& cell) {
            for (size_t i = 0; i < Books[users].Sheets.size(); ++i)
                if (Books[users].Sheets[i].Name.compare(name, Qt::CaseInsensitive) == 0)
                    entries[users].SetCells(int(i) + 1, 1, column, { cell });
        };
        if (users == 0)
            InputHeaders(QString(), put);
        else
            for (const QString& user : Settings.UserParts)
                InputHeaders(user + '.', put);
    }
    rows = 0;
    for (const TSheet& sheet : Sheets)
        rows = std::max(rows, sheet.UsedRows - (sheet.EndsWithEof ? 1 : 0));
    // The "EOF" cells and titles changed on taking up go to the journal at once.
    for (int users = 0; users < 2; ++users) {
        if (!entries[users].IsEmpty()) {
            Append(users, entries[users]);
            QString error;
            WriteJournal(Books[users], error);
        }
    }
    return true;
}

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
    auto put = [&](Workbook& book) {
        return [&book](const QString& name, int column, const WorkbookCell& cell) {
            if (const int sheet = book.SheetIndex(name))
                book.WriteCell(sheet, 1, column, cell);
        };
    };
    InputHeaders(QString(), put(books[0]));
    if (!Settings.UserParts.isEmpty()) {
        // The users' sheets, each user's in group order, copied from the template's group sheets, which
        // then go.
        books[1] = *tmpl;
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
        Attach(users, BookPath(sequence, users == 1));
        for (int sheet = 1; sheet <= books[users].SheetCount(); ++sheet)
            Books[users].Sheets.push_back(EndOf(books[users], sheet));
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
        if (!books[users].SaveAsNew(Books[users].Path)) {
            error = books[users].LastError();
            if (users == 1)
                QFile::remove(Books[0].Path);
            Release();
            return false;
        }
    }
    return true;
}

void TWorkbookLogWriter::Append(int users, const TJournalEntry& entry)
{
    TBook& book = Books[users];
    if (book.Path.isEmpty() || entry.IsEmpty())
        return;
    book.Pending.append(entry.Framed());
    ++book.PendingRecords;
}

bool TWorkbookLogWriter::OpenJournal(TBook& book, QString& error)
{
    std::unique_ptr<QFile> journal;
    // The next journal as the merging thread made it; else made here (the first of a set), under a number
    // no file has, which the merging thread may have taken meanwhile.
    for (int tries = 0; !journal && tries < 1000; ++tries) {
        const QString path = QFileInfo(WorkbookJournal::JournalPath(book.Path, book.Generation + 1)).absoluteFilePath();
        {
            std::lock_guard lock(book.Journals->Mutex);
            if (book.Journals->Ready && book.Journals->Ready->fileName() == path)
                journal = std::move(book.Journals->Ready);
        }
        if (journal)
            break;
        auto made = std::make_unique<QFile>(path);
        // Unbuffered: each record goes to the system as it is written, like the text logs' lines.
        if (made->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            WorkbookJournal::HoldForAppending(*made);
            journal = std::move(made);
            Trace.MadeJournal = true;
        } else if (QFileInfo::exists(path)) {
            ++book.Generation;
        } else {
            error = QStringLiteral("Cannot save \"%1\": %2")
                        .arg(QDir::toNativeSeparators(book.Path), made->errorString());
            return false;
        }
    }
    if (!journal) {
        error = QStringLiteral("Cannot save \"%1\": no journal can be made").arg(QDir::toNativeSeparators(book.Path));
        return false;
    }
    const QString path = journal->fileName();
    book.Journal = std::move(journal);
    ++book.Generation;
    book.Entries = 0;
    std::lock_guard lock(book.Journals->Mutex);
    book.Journals->Current = path;
    book.Journals->WantReady
        = QFileInfo(WorkbookJournal::JournalPath(book.Path, book.Generation + 1)).absoluteFilePath();
    return true;
}

bool TWorkbookLogWriter::WriteJournal(TBook& book, QString& error)
{
    if (book.Pending.isEmpty())
        return true;
    if (!book.Journal) {
        const qint64 start = SteadyNs();
        Trace.OpenedJournal = true;
        const bool opened = OpenJournal(book, error);
        Trace.OpenNs += SteadyNs() - start;
        if (!opened)
            return false;
    }
    QFile& journal = *book.Journal;
    const qint64 start = SteadyNs();
    const qint64 before = journal.size();
    const qint64 written = journal.write(book.Pending);
    Trace.WriteNs += SteadyNs() - start;
    if (written != book.Pending.size()) {
        // A part of an entry would end the journal for a merge: it goes, and the whole is written again.
        error = QStringLiteral("Cannot save \"%1\": %2")
                    .arg(QDir::toNativeSeparators(book.Path),
                        written < 0 ? journal.errorString() : QStringLiteral("the disk is full"));
        journal.resize(before);
        journal.seek(before);
        return false;
    }
    book.Entries += book.PendingRecords;
    book.Pending.clear();
    book.PendingRecords = 0;
    return true;
}

void TWorkbookLogWriter::MaybeMerge(TBook& book, bool now)
{
    if (book.Path.isEmpty())
        return;
    const qint64 start = SteadyNs();
    struct TTimed {
        qint64 Start;
        qint64& Into;
        ~TTimed() { Into += SteadyNs() - Start; }
    } timed { start, Trace.MergeNs };
    {
        std::lock_guard lock(book.Journals->Mutex);
        Trace.MergeRunning = Trace.MergeRunning || book.Journals->Busy;
        if (!now && (book.Journals->Busy || SteadyMs() < book.Journals->RestUntilMs))
            return;
        if (book.Entries > 0 && book.Journal) {
            Trace.Sealed = true;
            // The next record goes to the next journal, so that the merge reads a closed one.
            book.Journals->Sealed.append(QFileInfo(book.Journal->fileName()).absoluteFilePath());
            book.Journals->Current.clear();
            book.Journal.reset();
            book.Entries = 0;
        }
        if (book.Journals->Sealed.isEmpty())
            return;
    }
    TWorkbookMerger::Instance().Request(book.Journals);
}

void TWorkbookLogWriter::QueueRecord(const TLogRecord& record, int /*recordIndex*/)
{
    static const TLogGroupValues NotReceived;
    Trace = TRecordTrace();
    const qint64 start = SteadyNs();
    const WorkbookCell time = TypedText(DateTimeToStr(record.Time));
    const bool wordStates = Options.InsertEmptyRow || Options.AppendEOFLine;
    const int firstRow = std::max(Options.MonDataStartRow, 2);
    TJournalEntry entries[2];
    QList<WorkbookCell> cells;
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
                const double value = values->Values.value(i, std::nan(""));
                cells.append(std::isfinite(value) ? WorkbookCell::FromNumber(value) : WorkbookCell());
            }
        }
        const int row = std::max(sheet.EndsWithEof ? sheet.UsedRows : sheet.UsedRows + 1, firstRow);
        if (row > Workbook::MaxRows)
            continue; // the sheet is full: the row limit keeps a set from getting here
        TJournalEntry& entry = entries[sheet.User < 0 ? 0 : 1];
        entry.SetCells(sheet.Index, row, 1, cells);
        sheet.UsedRows = std::max(sheet.UsedRows, row);
        sheet.EndsWithEof = false;
        if (Options.AppendEOFLine && row < Workbook::MaxRows) {
            entry.SetCells(sheet.Index, row + 1, 1, { WorkbookCell::FromText(EofText) });
            sheet.UsedRows = row + 1;
            sheet.EndsWithEof = true;
        }
    }
    for (int users = 0; users < 2; ++users)
        Append(users, entries[users]);
    Trace.QueueNs = SteadyNs() - start;
}

bool TWorkbookLogWriter::Flush(QString& error)
{
    QStringList errors;
    int notOnDisk = 0;
    for (TBook& book : Books) {
        QString reason;
        if (!WriteJournal(book, reason))
            errors.append(reason);
        notOnDisk = std::max(notOnDisk, book.PendingRecords);
        MaybeMerge(book, false);
        if (book.Journals) {
            // The rows are safe in the journal, but the workbook file could not take them: told once.
            std::lock_guard lock(book.Journals->Mutex);
            if (!book.Journals->ErrorTold) {
                book.Journals->ErrorTold = true;
                errors.append(book.Journals->LastError);
            }
        }
    }
    MostNotOnDisk = std::max(MostNotOnDisk, notOnDisk);
    if (!errors.isEmpty())
        error = errors.join('\n');
    return errors.isEmpty();
}

bool TWorkbookLogWriter::HasUnwritten() const
{
    return std::any_of(std::begin(Books), std::end(Books), [](const TBook& book) { return !book.Pending.isEmpty(); });
}

void TWorkbookLogWriter::Release()
{
    for (TBook& book : Books) {
        if (book.Path.isEmpty())
            continue;
        MaybeMerge(book, true);
        std::unique_ptr<QFile> ready;
        {
            std::lock_guard lock(book.Journals->Mutex);
            book.Journals->Current.clear();
            book.Journals->WantReady.clear();
            ready = std::move(book.Journals->Ready);
        }
        // Journals that hold nothing to merge go.
        for (QFile* empty : { book.Journal.get(), ready.get() }) {
            if (empty) {
                empty->close();
                QFile::remove(empty->fileName());
            }
        }
        book.Journal.reset();
        book.Path.clear();
        book.Journals.reset();
        book.Sheets.clear();
        book.Pending.clear();
        book.PendingRecords = 0;
    }
}

bool TWorkbookLogWriter::Finish(QString& error)
{
    QStringList errors;
    for (TBook& book : Books) {
        QString reason;
        if (!WriteJournal(book, reason))
            errors.append(reason);
    }
    if (!HasUnwritten()) {
        Release();
        // Most workbooks are merged by then (also those of sets rolled over before); a large one goes on
        // merging after the stop. The logs stopped together share one wait: what a stop waits is taken from
        // a budget that fills again as time passes.
        static qint64 budget = FinishWaitMs;
        static qint64 lastEnd = 0;
        const qint64 start = SteadyMs();
        budget = std::min<qint64>(FinishWaitMs, budget + (start - lastEnd));
        TWorkbookMerger::Instance().WaitIdle(QString(), int(std::max<qint64>(budget, 0)));
        lastEnd = SteadyMs();
        budget -= lastEnd - start;
    }
    if (!errors.isEmpty())
        error = errors.join('\n');
    return errors.isEmpty();
}

bool TWorkbookLogWriter::AddGroups(const TItemGroupFlags& groups, QString& error)
{
    if (Books[0].Path.isEmpty())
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
        const auto before = std::find_if(kept.begin(), kept.end(),
            [&](const TSheet& other) { return other.User >= 0 || other.Group > sheet.Group; });
        kept.insert(before, sheet);
    }
    Sheets = std::move(kept);
    Append(0, entry);
    QString reason;
    WriteJournal(Books[0], reason); // or with the next record
    return true;
}

void TWorkbookLogWriter::WaitUntilSettled()
{
    for (TBook& book : Books) {
        MaybeMerge(book, true);
        if (!book.Path.isEmpty())
            TWorkbookMerger::Instance().WaitIdle(book.Path);
    }
}

TWorkbookLogWriter::TSaveFigures TWorkbookLogWriter::SaveFigures() const
{
    TSaveFigures figures;
    for (const TBook& book : Books) {
        if (!book.Journals)
            continue;
        std::lock_guard lock(book.Journals->Mutex);
        figures.Merges += book.Journals->Merges;
        figures.LongestMergeMs = std::max(figures.LongestMergeMs, book.Journals->LongestMergeMs);
    }
    figures.MostRecordsNotOnDisk = MostNotOnDisk;
    return figures;
}
