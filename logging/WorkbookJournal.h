#pragma once

#include "Workbook.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The journal of a log workbook: what its sheets received since the workbook file was last written whole,
// one entry per record, appended beside the workbook ("name.yyyymmdd.xls.<n>.jnl") the moment the record is
// logged. The workbook file itself is written anew from the file and its journals away from the main thread
// (a merge), row by row, so that neither memory nor the main thread's work grows with the rows; a journal
// goes only once the new file has replaced the old one. Each change sets cells or adds a sheet that is
// missing, so merging a journal once more into a file that already holds it changes nothing: a copy that
// died at any moment leaves a workbook and journals whose merge holds every record once, in order.

// One record's changes to one workbook, framed so that an entry cut short by a crash is recognised.
class TJournalEntry {
public:
    // The sheet at index `sheet` (from 1) is named `name`: added at the end unless the workbook has it.
    void AddSheet(int sheet, const QString& name);
    // Cells of one row from firstColumn on; a blank clears its cell.
    void SetCells(int sheet, int row, int firstColumn, const QList<WorkbookCell>& cells);
    bool IsEmpty() const { return Payload.isEmpty(); }
    // The entry as it goes into the journal file.
    QByteArray Framed() const;

private:
    QByteArray Payload;
};

// How a sheet of a workbook ends, as a log writer takes it up.
struct TSheetEnd {
    QString Name;
    int UsedRows = 1; // the last row holding a value, 1 for an empty sheet
    bool EndsWithEof = false; // column A of that row holds "EOF"
    int RowsWithoutEof = 1; // the last used row once that "EOF" cell is cleared
};

namespace WorkbookJournal {

QString JournalPath(const QString& book, int generation);
// The journals of a workbook on disk, oldest first.
QStringList JournalsOf(const QString& book);
// The workbooks of a log folder that have journals: those whose file names start with prefix.
QStringList BooksWithJournals(const QString& folder, const QString& prefix);
// A journal that a log writer appends to holds a lock while it is open: one of another copy of the program
// (or of this one) is in use and not merged.
bool InUse(const QString& journal);
bool HoldForAppending(QFile& journal);
// The file a merge writes before it takes the workbook's place.
QString MergePath(const QString& book);

// Writes the workbook anew from its file and the journals (in order), puts it in place of the file in one
// step and then deletes the journals. The file must exist. ends (optional) receives how its sheets end.
// False with the reason, the workbook and the journals untouched.
bool Merge(const QString& book, const QStringList& journals, std::vector<TSheetEnd>* ends, QString* error);
// How the sheets of a workbook file end, read row by row.
bool ScanSheets(const QString& book, std::vector<TSheetEnd>& ends, QString* error);

} // namespace WorkbookJournal

// The journals of one workbook that are closed and wait for their merge, shared by the log writer (which
// closes them) and the merging thread.
struct TBookJournals {
    explicit TBookJournals(const QString& book)
        : Book(book)
    {
    }
    const QString Book;
    std::mutex Mutex;
    QStringList Sealed; // closed journals, oldest first
    bool Wanted = false; // a merge is asked for
    bool Busy = false; // asked for or running
    QString Current; // the journal the writer appends to: never merged while open
    // The next journal, created (and locked) by the merging thread so that the writer never creates a file
    // while it logs: WantReady names it, Ready holds it open once made.
    QString WantReady;
    std::unique_ptr<QFile> Ready;
    double LastMergeMs = 0;
    double LongestMergeMs = 0;
    qint64 RestUntilMs = 0; // steady clock: no merge asked for by the writer before
    int Merges = 0;
    QString LastError; // of the last merge, empty when it succeeded
    bool ErrorTold = true; // the writer has told LastError
};

// The one thread of the program that merges journals into their workbooks, one workbook at a time in the
// order asked. It outlives the log writers, so stopping the logging does not wait for a merge; at the end
// of the program it finishes what was asked.
class TWorkbookMerger {
public:
    static TWorkbookMerger& Instance();
    ~TWorkbookMerger();
    // The one state of a workbook's journals in this program.
    std::shared_ptr<TBookJournals> Book(const QString& path);
    // Merges the workbook's sealed journals (again, when a merge of it is under way).
    void Request(const std::shared_ptr<TBookJournals>& book);
    // Waits until no merge of this workbook (every workbook, for an empty name) is asked for or running;
    // false when timeoutMs (negative: no limit) passed first.
    bool WaitIdle(const QString& book = QString(), int timeoutMs = -1);

private:
    TWorkbookMerger();
    void Run();

    std::mutex Mutex;
    std::condition_variable Wake;
    std::condition_variable Idle;
    std::deque<std::shared_ptr<TBookJournals>> Queue;
    std::shared_ptr<TBookJournals> Running;
    std::vector<std::weak_ptr<TBookJournals>> Books;
    bool Stopping = false;
    std::thread Thread;
};
