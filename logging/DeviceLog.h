#pragma once

#include "LogFiles.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

enum class TRecordOutcome {
    Written, // on disk
    Skipped, // stale index, beyond the row limit, already written, or no log file format
    Failed, // could not be saved: kept, and saved again by the next write of this device
    Refused // no room for it (the summary log past its last row): not written
};

// The log file set of one logged device and its row counter: opened when logging starts (taking up
// the day's files) and at every rollover, written once per record, closed when logging stops.
// The logging run owns one per logged device and drives it on the main thread:
//   start:    OpenLogFiles(settings, options, true)
//   each due record: RecordIndex + 1; when RolloverDue(now): OpenLogFiles(..., false), RecordIndex + 1;
//             RecordWritten := false when the cycle starts
//   record:   WriteLogRecord(index carried by the record, values); Failed counts as a logging failure
//   stop:     CloseLogFiles()
class TDeviceLog {
public:
    TDeviceLog();
    ~TDeviceLog();
    TDeviceLog(const TDeviceLog&) = delete;
    TDeviceLog& operator=(const TDeviceLog&) = delete;

    // Opens a set dated by the clock's now: continueToday takes up the day's set, false starts a new
    // one. Data still unsaved in the set being replaced is kept and saved with the next records.
    // False with a message when a template cannot be read or the set cannot be named.
    bool OpenLogFiles(
        const TDeviceLogSettings& settings, const TLogOptions& options, bool continueToday, QString& error);

    // Writes the record of row recordIndex when that is the current row, within the row limit and not
    // written yet; RecordWritten is set only once the rows are on disk.
    TRecordOutcome WriteLogRecord(int recordIndex, const TLogRecord& record, QString* error = nullptr);

    // Adds the files of the groups of `now` that the set lacks (the second spectrum blocks of a meter
    // whose firmware became known after the set opened); false with a message when a template is
    // missing.
    bool AddGroups(const TDeviceLogSettings& now, QString& error);

    // Rows built by `now` fit the headers of the open set: the same name, template, users and value
    // columns in every group the set logs. When not, a new set is due before the next record.
    bool Fits(const TDeviceLogSettings& now) const;
    // The record as the open set's headers have it: a group whose columns are not the set's (the meter's
    // map changed while its interval ran) keeps its row but no value, for none of it can be told to
    // belong to this set's meter. WriteLogRecord writes every record so.
    // emptied: the groups that had arrived and lost their values so.
    TLogRecord FitToSet(const TLogRecord& record, int* emptied = nullptr) const;

    // The set is to be renewed before the next record: the row passed the limit, or the file duration
    // is over.
    bool RolloverDue(const QDateTime& now) const;
    int LogRowLimit() const;

    // Saves what is still unsaved and lets the files go; false (with the reason) when some rows could
    // not be saved.
    bool CloseLogFiles(QString* error = nullptr);
    // The reasons of the groups the open set left out that were not told yet (each group is told
    // once a run, however often its set is opened again).
    // notices: where the groups this meter's firmware has no values for go, when given (not failures).
    QStringList NewlyLeftOut(QStringList* notices = nullptr);
    bool HasUnwritten() const;
    TLogWriter* Writer() const { return Current.get(); }

    QDateTime LogFileStartTime;
    QString LogDateText; // "yyyymmdd"
    int RecordIndex = 0; // row of the record being collected
    bool RecordWritten = false;

private:
    bool FlushRetired(QString& error);
    bool WidthsFit(const QList<TGroupWidths>& widths) const;
    // The value columns of the set's rows, fixed by its first record in this run (empty before).
    QList<TGroupWidths> SetWidths;

    TDeviceLogSettings Settings;
    TLogOptions Options;
    std::unique_ptr<TLogWriter> Current;
    std::vector<std::unique_ptr<TLogWriter>> Retired; // earlier sets with rows still unsaved
    int QueuedIndex = -1; // the row whose record the writer already holds
    TItemGroupFlags ToldLeftOut {};
};
