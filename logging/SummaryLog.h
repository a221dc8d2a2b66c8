#pragma once

#include "DeviceLog.h"
#include "LogFiles.h"
#include "TextLogWriter.h"
#include "WorkbookJournal.h"

#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TLoggedForm;
class QWidget;
struct TLoggingSettings;

// Parts of the summary log, in the order of files and sheets.
enum TSummaryPart { spEpImp, spEpExp, spEpTotal, spDmdP, SummaryPartCount };

// "EP_IMP", "EP_EXP", "EP_TOTAL", "DMD_P".
QString SummaryPartName(int part);

// A summed device's cell of each part in the current cycle: a number, or none when the device logs the
// quantity and its reply did not arrive (or the device is gone). A device that does not log the quantity
// gives 0. The values come from the device's energy and demand arrays by its family.
using TSummaryCells = std::array<std::optional<double>, SummaryPartCount>;
TSummaryCells SummaryDeviceCells(const TLoggedForm* form);
// The cells of a record the device wrote, read by its settings (family map, firmware, items) then.
TSummaryCells SummaryDeviceCells(const TLoggingSettings& settings, const TLogRecord& record);

// The summary log ("Tallyfold"): per logging cycle one row per part with the part's value of every
// summed device and their sum, as text or CSV files (one per part: folder/yyyymmdd.part.txt) or one
// workbook (folder/yyyymmdd.xls, a sheet per part), in the folder and format of the first summed
// device. The logging run chooses the members at start, opens the log, asks for the row once every
// member has written its record, reopens it at rollover and closes it at stop. Main thread only.
//
// Files that hold rows are never overwritten: a new log on a date that has one is numbered
// (yyyymmdd.2.EP_IMP.txt, yyyymmdd.2.xls), and a row that cannot be saved stays and goes out with the
// next save. The workbook's rows go through its journal, as the device logs' do (WorkbookJournal.h):
// on the disk the moment they are written, and never held in memory.
class TSummaryLog {
public:
    static constexpr int MaxColumns = 256; // "Time", one per device, "Sum"

    TSummaryLog();
    ~TSummaryLog();
    TSummaryLog(const TSummaryLog&) = delete;
    TSummaryLog& operator=(const TSummaryLog&) = delete;

    // Chooses the summed devices among the forms in window order (InSummaryLog is set on each, cleared on
    // the others): logged devices that log energy or demand with the interval, unit, duration, format and
    // folder of the first; none when the summary is off.
    void Choose(const QList<TLoggedForm*>& forms, bool enabled);
    int MemberCount() const { return int(Members.size()); }
    // Members still open: a closed one writes no record, so the row does not wait for it.
    int LiveMemberCount() const;
    bool IsMember(const TLoggedForm* form) const;
    // A member whose own files cannot be had writes no more records: its column stays, empty, and the
    // rows no longer wait for it.
    void Release(const TLoggedForm* form);
    TLoggedForm* FirstMember() const;

    // Opens the log dated DateText: continueToday takes up the day's log, else a new one is started from
    // the templates. False with a message when a template cannot be read or the log cannot be created.
    bool Open(const TLogOptions& options, bool continueToday, QString& error);
    // The member wrote its record of the current row: its cells are those of that record, so the row holds
    // what the member's own files hold for the interval, whatever became of its meter since.
    void TakeRecordCells(const TLoggedForm* form, const TSummaryCells& cells);
    // The row moves on: no member has written its record of it yet.
    void StartRow(const QDateTime& time);
    // Writes the row of the current cycle when `row` is the current one and it is not written yet. A row
    // the log has no room for is Refused, with the reason. A member that wrote no record for it has empty
    // cells.
    TRecordOutcome WriteRow(int row, QString* error = nullptr);
    // The current row is past the log's own row limit: a new log must open before it is written. The
    // members' limit may be larger (twice at a 1 s interval), so the summary cannot wait for them.
    bool RolloverDue() const;
    // A member's log file name is no longer the one above its column (its meter was replaced by another
    // model, and the name follows the type): a new log, whose header names it as it is now, must open
    // before the next row, so that no row stands under the name of a meter that was not there.
    bool NamesChanged() const;
    // Saves what is left and lets the files go; false with the reason when rows could not be saved.
    bool Close(QString* error = nullptr);

    // The files of the log in use (one per part, or the workbook), for tests.
    QStringList Files() const;
    bool HasPart(int part) const;

    QString DateText; // "yyyymmdd"
    int RowIndex = 0; // the current row; after opening, the last used one
    QDateTime RowTime;
    int RecordsWritten = 0; // members whose record of the cycle is written; -9999 once the row was asked for
    bool RowWritten = false;

private:
    struct TPartSheet {
        int UsedRows = 1;
        bool EndsWithEof = false;
    };

    QString PartPath(int sequence, int part) const;
    QString BookPath(int sequence) const;
    bool SetInUse(int sequence) const;
    QStringList HeaderCells() const;
    bool OpenText(bool continueToday, QString& error);
    bool TakeUpText(int sequence, int& rows);
    bool OpenWorkbook(bool continueToday, QString& error);
    bool TakeUpWorkbook(int sequence, int& rows);
    bool PrepareSheets(bool fixEof, QString& error);
    bool FlushText(QString& error);
    // The members' log file names as they are now (a closed member keeps its last).
    QStringList CurrentNames() const;

    struct TMember {
        QPointer<const QObject> Alive; // the device, as an object
        TLoggedForm* Form = nullptr; // valid while Alive is
        TLoggedForm* Live() const { return Alive ? Form : nullptr; }
        std::optional<TSummaryCells> RowCells; // of its record of the current row
    };
    std::vector<TMember> Members;
    QStringList Names; // the members' log file names, in column order
    bool Energy = false;
    bool Demand = false;
    int Format = lfText;
    QString Folder;
    TLogOptions Options;
    int Sequence = 1;
    bool Opened = false;
    std::array<TLogTextFile, SummaryPartCount> TextFiles;
    std::vector<std::unique_ptr<TLogTextFile>> RetiredText; // earlier logs' unsaved rows
    std::array<TPartSheet, SummaryPartCount> Sheets;
    std::unique_ptr<TJournalledBook> Book;
    std::vector<std::unique_ptr<TJournalledBook>> RetiredBooks; // earlier logs' rows the journal did not take
};

// Merges, in the background, the journals that a copy that died left beside the summary workbooks of a log
// folder, as the program starts.
void RecoverSummaryJournals(const QString& folder);
