#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

// Device log files: what the logging run hands over for one logged device (its settings, the
// program-wide [Monitoring] options and one record at a time), and the shared rules of the log
// formats. The writers themselves sit behind TLogWriter, one kind per file format.

// Item groups, in the fixed order of files, worksheets and records.
enum TItemGroup {
    igRealTime,
    igDemand,
    igEnergy,
    igTouEnergy,
    igPulseInput,
    igCounter,
    igAnalogInput,
    igThd,
    igVhs,
    igIhs,
    igVhs32,
    igIhs32,
    igPhaseAngle,
    ItemGroupCount
};

using TItemGroupFlags = std::array<bool, ItemGroupCount>;
// Per group, the number of value columns after the time column.
using TGroupWidths = std::array<int, ItemGroupCount>;

// "Real-Time", "Demand", ... "PhaseAngle": the group's part of file and sheet names.
QString ItemGroupName(int group);

// The groups chosen by the eleven logging items (real-time, demand, energy, TOU energy, pulse input,
// DI counter, analog input, THD, harmonic spectrum, second spectrum block, phase angles): the
// spectrum item turns on VHS and IHS, and VHS32 and IHS32 need the second block as well.
TItemGroupFlags ItemGroupsFromLogItems(const std::array<bool, 11>& logItems);

enum TLogFileFormat { lfText = 0, lfCsv = 1, lfWorkbook = 2 };

// Title source of one pulse or analog input column.
struct TLogInputColumn {
    QString Name;
    QString Unit;
};

// The logging settings of one device, as the settings dialog keeps them.
struct TDeviceLogSettings {
    QString FilePath; // LogFilePath: the folder, without a trailing delimiter
    QString FileName; // LogFileName
    int FileFormat = lfText; // LogFileFormat
    int ColumnName = 1; // LogColumnName: 0 name, 1 name with unit, other: no input columns
    QString TemplateName; // MonitoringTemplateName, e.g. "Mon_QuorvaK"
    TItemGroupFlags Groups {}; // the device's own logged groups
    // Multi-user meters: one file-name part per user (the LogGroupList entries after
    // CleanFileName), and the groups logged per user.
    QStringList UserParts;
    TItemGroupFlags UserGroups {};
    QList<TLogInputColumn> PulseInputColumns;
    QList<TLogInputColumn> AnalogInputColumns;
    // The value columns the device's rows, then each user's, would have now; empty when not known
    // (nothing is checked then).
    QList<TGroupWidths> Widths;
    int IntervalSeconds = 900; // LoggingIntervalSeconds
    bool DurationLimited = false; // LogDurationLimited
    int Duration = 0; // LogDuration: 0 one week, 1 one month, 2..46 one to 45 days
};

// The [Monitoring] options of the main window that shape every device's files.
struct TLogOptions {
    int MonDataStartRow = 2;
    int ExcelSheetMaxRow = 64800;
    // The templates the program ships (its resources): a group their set has no template for is one the
    // meter's map lacks, not a file gone missing.
    QString ShippedTemplateFolder = QStringLiteral(":/program/TMPL/");
    bool InsertEmptyRow = true;
    bool AppendEOFLine = true;
    bool MonSumEnabled = false; // the summary log is kept
    QString TemplateFolder; // empty: the program folder's "TMPL/"
};

// The values of one group in one record.
struct TLogGroupValues {
    bool Received = false; // the group's reply arrived in this cycle
    QList<double> Values; // one column each; not finite (NaN, infinite) gives an empty field
    // "Counter" only: per DI, whether it counts (its value is logged) or is a state input.
    QList<bool> CounterFlags;
    QList<bool> States;
};

using TLogGroupRecord = std::array<TLogGroupValues, ItemGroupCount>;

struct TLogRecord {
    QDateTime Time; // NextRecordTime of the cycle
    TLogGroupRecord Groups;
    QList<TLogGroupRecord> Users; // one per TDeviceLogSettings::UserParts entry
};

// The value columns a record gives each group: the device's, then each user's.
QList<TGroupWidths> RecordWidths(const TLogRecord& record);

// Rows of a file set: the program-wide count, and a device's, which is larger at a 1 s interval.
int ProgramRowLimit(const TLogOptions& options);
int LogRowLimit(const TLogOptions& options, int intervalSeconds);

// Whether a file set opened at fileStart has reached the duration chosen by durationIndex at now.
bool LogDurationElapsed(int durationIndex, const QDateTime& fileStart, const QDateTime& now);

// A device's row limit by its file format: a workbook sheet holds no more than 65,536 rows, so the 1 s
// addition applies to a workbook only as far as that.
int LogRowLimit(const TLogOptions& options, int intervalSeconds, int fileFormat);

// A CSV field (separator ","), as ListExport::CsvField writes it: a text that would open as a formula
// gets a leading apostrophe, and one holding a comma, a double quote or a line break is quoted with inner
// quotes doubled. Any other separator leaves the text as it is.
QString QuoteCsvField(const QString& text, QChar separator);

// A logged number: the shortest general form with the regional decimal separator; empty when the
// value is not a number or infinite.
QString LogValueText(double value);

// A file name part that cannot leave its folder or stand for one.
bool SafeLogNamePart(const QString& part);

// Title of an input column in a header: name, or name(unit); "Unused" without a name.
QString InputColumnTitle(const TLogInputColumn& column, int columnName);

// The program's own template set `templateName` has no template for the group: the meter's map (its
// firmware) has no such values.
bool ShippedSetLacksGroup(const TLogOptions& options, const QString& templateName, int group);

// Log templates hold the header lines of new files and nothing more: the shipped text templates are
// a line of a few hundred bytes, a workbook template a sheet per group with a header row. A larger
// file is refused rather than read, so that a wrong file in "TMPL/" cannot take the memory of its
// size (and more) each time a set opens.
constexpr qint64 MaxTextTemplateSize = qint64(1) << 20;
constexpr qint64 MaxWorkbookTemplateSize = qint64(16) << 20;
// A regular file of at most `limit` bytes; false with the file and the reason otherwise (missing,
// a folder or device, too large).
bool LogTemplateFits(const QString& path, qint64 limit, QString& error);
// The lines of a text or CSV template (UTF-8, or Latin-1 when it is not), read no further than
// MaxTextTemplateSize; false with the file and the reason when it cannot be used.
bool ReadLogTemplate(const QString& path, QStringList& lines, QString& error);

// One device's file set in one format. The device log opens it, hands it each record once
// (QueueRecord), and asks it to put everything queued on disk (Flush) until that succeeds, so that a
// failed save loses nothing and a retry writes nothing twice.
class TLogWriter {
public:
    virtual ~TLogWriter() = default;
    // Opens the set dated dateText: continueToday takes up the day's set, else a new set is started.
    // rows is the number of rows the set already holds (header rows included, no "EOF" line).
    virtual bool Open(const TDeviceLogSettings& settings, const TLogOptions& options, const QString& dateText,
        bool continueToday, int& rows, QString& error)
        = 0;
    virtual void QueueRecord(const TLogRecord& record, int recordIndex) = 0;
    virtual bool Flush(QString& error) = 0;
    // Rows handed over are not on disk yet (queued, being saved, or their save failed).
    virtual bool HasUnwritten() const = 0;
    // Puts everything on disk before the set is let go, waiting for a save under way; false with the
    // reason when rows could not be saved.
    virtual bool Finish(QString& error) { return !HasUnwritten() || Flush(error); }
    // The device's own groups among `groups` that the set lacks get their files in it (taken up when
    // they exist, else from their templates): a group that became known only after the set opened.
    // A group that cannot be had is left out (LeftOut).
    virtual bool AddGroups(const TItemGroupFlags& groups, QString& error) = 0;

    // The groups left out of the set since it was opened, because they cannot be logged (no template
    // for them, or one that cannot be read): the set logs every other group. Per group its reason.
    struct TLeftOutGroup {
        int Group = 0;
        QString Reason;
        // The set's template has nothing for the group: the meter's map (its firmware) has no such values.
        bool TemplateLacksGroup = false;
    };
    const QList<TLeftOutGroup>& LeftOut() const { return LeftOutGroups; }

protected:
    void LeaveOut(int group, const QString& reason, bool templateLacksGroup = false);
    // Every group of the set was left out (none kept): it has nothing to log. True with the reasons in `error`.
    bool NothingLeft(bool anyKept, QString& error) const;
    QList<TLeftOutGroup> LeftOutGroups;
};

// The writer of a file format; nullptr for a format that has none (the caller says why).
std::unique_ptr<TLogWriter> MakeLogWriter(int fileFormat);
