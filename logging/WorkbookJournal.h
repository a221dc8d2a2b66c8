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
// How a sheet of a workbook in memory (a template) ends.
TSheetEnd SheetEndOf(const Workbook& book, int sheet);
// Journals of the workbook that no log appends to: merged in the background.
void MergeLeftJournals(const QString& book);
// Stopping logs waits a short while for their last merges; the journals keep the rows when it is over
// first, also when the program ends before. The logs stopped together share one wait: what a stop waits
// is taken from a budget that fills again as time passes.
void WaitForMergesAtStop();
constexpr int StopWaitMs = 800;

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

// What writing records through a journal did on the calling thread, and how long each step took.
struct TJournalTrace {
    qint64 OpenNs = 0; // a journal opened
    qint64 WriteNs = 0; // the entries written to the journal
    qint64 MergeNs = 0; // a journal closed and a merge asked for
    bool OpenedJournal = false;
    bool MadeJournal = false; // created here, not made ahead by the merging thread
    bool Sealed = false;
    bool MergeRunning = false; // a merge of the workbook was asked for or under way
};

// One log workbook written through its journal: every log that writes a workbook (the device logs, the
// summary log) hands each record's changes here; they reach the journal at once and the merging thread
// writes the file anew from them, so nothing of the rows stays in memory. Main thread only.
class TJournalledBook {
public:
    TJournalledBook() = default;
    // What the journal holds is merged in the background; what could not be written to it is lost.
    ~TJournalledBook();
    TJournalledBook(const TJournalledBook&) = delete;
    TJournalledBook& operator=(const TJournalledBook&) = delete;

    bool IsOpen() const { return !Path.isEmpty(); }
    const QString& FilePath() const { return Path; }
    // A workbook file just made (its sheets as made): its records go to a new journal.
    void Attach(const QString& path, std::vector<TSheetEnd> sheets);
    // Takes up a workbook file: a merge of it still under way ends first, and rows journalled by a copy
    // that died go into it before anything else is written. False (nothing attached) when another copy
    // of the program logs into it or it cannot be read back (damaged, not ours): its journals stay.
    bool TakeUp(const QString& path, QString& error);
    // How the workbook's sheets end, with what was appended.
    std::vector<TSheetEnd>& Sheets() { return Ends; }

    // One record's changes, written to the journal by WriteJournal.
    void Append(const TJournalEntry& entry);
    // False with the reason when the journal cannot take them: they stay and go with the next write.
    bool WriteJournal(QString& error, TJournalTrace* trace = nullptr);
    bool HasUnwritten() const { return !Pending.isEmpty(); }
    int UnwrittenRecords() const { return PendingRecords; }
    // Closes the journal and asks for its merge, unless a merge is under way or rests (`now`: anyway).
    void MaybeMerge(bool now, TJournalTrace* trace = nullptr);
    // The reason the last merge failed, once: the rows are safe in the journal, the file lacks them.
    QString UntoldMergeError();
    // Lets the workbook go: its journal is merged in the background, an empty one goes.
    void Release();
    // Has everything journalled merged and waits until that is over (tests and the benchmarks).
    void WaitUntilSettled();
    int Merges() const;
    double LongestMergeMs() const;

private:
    bool OpenJournal(QString& error, TJournalTrace& trace);

    QString Path;
    std::shared_ptr<TBookJournals> Journals;
    std::vector<TSheetEnd> Ends; // every sheet of the workbook, in order
    std::unique_ptr<QFile> Journal;
    int Generation = 0;
    int Entries = 0; // in the open journal
    QByteArray Pending; // entries not yet in the journal
    int PendingRecords = 0;
};
