#pragma once

#include "LogFiles.h"
#include "WorkbookJournal.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Workbook log files: one workbook per file set, "name.yyyymmdd.xls", with a sheet per logged item group,
// and for multi-user meters a second one, "name.yyyymmdd.Users.xls", with the sheets "user.group". A new
// set starts from the template "TMPL/<template>.xlt" (a sheet per group); a record adds one row per
// group below the last used row, and with "EOF" on keeps the text "EOF" in column A under it.
//
// A record reaches the disk the moment it is logged, as one entry appended to the workbook's journal
// (WorkbookJournal.h), as the text logs append their lines. The workbook file is written anew from itself
// and the journal by the merging thread, row by row, one merge at a time, resting as long as a merge took
// before the next; the main thread only appends. Taking up a set first merges a journal left by a copy
// that died, and opening logs merges the journals of the device's other sets in the background.
//
// A file that holds records is never overwritten: a new set on a date that has one is numbered,
// "name.yyyymmdd.2.xls", as the text logs are.
class TWorkbookLogWriter : public TLogWriter {
public:
    TWorkbookLogWriter();
    ~TWorkbookLogWriter() override;

    bool Open(const TDeviceLogSettings& settings, const TLogOptions& options, const QString& dateText,
        bool continueToday, int& rows, QString& error) override;
    void QueueRecord(const TLogRecord& record, int recordIndex) override;
    bool Flush(QString& error) override;
    bool HasUnwritten() const override;
    // Puts what is queued into the journal and has the workbooks merged; waits for that merge a short
    // while only: the journals keep the rows until it is over, also when the program ends before.
    bool Finish(QString& error) override;
    bool AddGroups(const TItemGroupFlags& groups, QString& error) override;

    // The file names of the set in use (the per-user one empty without users).
    QString WorkbookPath() const;
    QString UsersWorkbookPath() const;

    // Has everything journalled merged and waits until that is over (tests and the benchmark).
    void WaitUntilSettled();

    struct TSaveFigures {
        int Merges = 0; // workbook files written anew from their journals
        double LongestMergeMs = 0;
        int MostRecordsNotOnDisk = 0; // records handed over whose journal entries were not written
    };
    TSaveFigures SaveFigures() const;

    // What the last record's write did on the calling thread, and how long each step took (the benchmark
    // tells its slowest records by it).
    struct TRecordTrace : TJournalTrace {
        qint64 QueueNs = 0; // the rows built into journal entries
    };
    TRecordTrace LastTrace() const { return Trace; }

    // How long Finish waits for the last merge.
    static constexpr int FinishWaitMs = WorkbookJournal::StopWaitMs;

private:
    struct TSheet {
        int User = -1; // -1: one of the device's own groups
        int Group = 0;
        int Index = 0; // in its workbook, from 1
        int UsedRows = 1; // the last used row, as the sheet's used range tells it
        bool EndsWithEof = false;
    };
    QString BookPath(int sequence, bool users) const;
    QString TemplatePath() const;
    bool SetInUse(int sequence) const;
    bool TakeUp(int sequence, int& rows);
    bool StartNew(int sequence, QString& error);
    bool UseSheets(int users, bool fixEof, TJournalEntry& entry, QString& error);
    void InputHeaders(
        const QString& prefix, const std::function<void(const QString&, int, const WorkbookCell&)>& put) const;
    void Release();

    TDeviceLogSettings Settings;
    TLogOptions Options;
    QString DateText;
    int Sequence = 1;
    std::vector<TSheet> Sheets;
    TJournalledBook Books[2]; // device and per-user workbook
    int MostNotOnDisk = 0;
    TRecordTrace Trace;
};

// Merges, in the background, the journals that a copy that died left beside the workbooks of a device's
// log folder (prefix: the device's log file name and "."), as the program starts.
void RecoverWorkbookJournals(const QString& folder, const QString& fileName);
