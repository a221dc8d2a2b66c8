/*
 * Keeps one device's log set open and writes its records row by row, each row once. Opening a set
 * makes a writer the current one and moves a predecessor with unsaved rows to a retired list,
 * which every accepted record tries to flush first. A record is queued once and then flushed, so a
 * failed save is repeated without queuing the row again. The first record queued fixes the column
 * widths of the set, and later records are fitted to them. The caller advances RecordIndex and
 * clears RecordWritten between records.
 */
#include "DeviceLog.h"

#include "Clock.h"

#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>

namespace {

// The hourglass while a set opens; the normal cursor comes back however the opening ends.
class TWaitCursor {
public:
    TWaitCursor()
        : Shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        // Override cursors form a stack, so Shown makes the destructor pop exactly what was pushed
        // here; without a GUI application neither call is made.
        if (Shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor()
    {
        if (Shown)
            QGuiApplication::restoreOverrideCursor();
    }
    // A copy would restore the cursor a second time.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool Shown;
};

} // namespace

TDeviceLog::TDeviceLog() = default;
TDeviceLog::~TDeviceLog() = default;

bool TDeviceLog::OpenLogFiles(
    const TDeviceLogSettings& settings, const TLogOptions& options, bool continueToday, QString& error)
{
    TWaitCursor wait;
    Settings = settings;
    Options = options;
    LogFileStartTime = Clock::Current().Now();
    LogDateText = LogFileStartTime.toString(QStringLiteral("yyyyMMdd"));
    // Row numbers start over in a new set; a stale index could equal a new row and keep its record
    // from being queued.
    QueuedIndex = -1;
    SetWidths.clear();
    // Done before the new writer is opened, so unsaved rows survive even when opening fails; until
    // a set opens, records are then skipped.
    if (Current && Current->HasUnwritten())
        Retired.push_back(std::move(Current));
    Current.reset();
    // Holds the row before the first record, as the caller adds 1: a start row of 5 gives 4, and
    // the first record lands in row 5.
    RecordIndex = std::max(options.MonDataStartRow, 2) - 1;

    std::unique_ptr<TLogWriter> writer = MakeLogWriter(settings.FileFormat);
    if (!writer)
        return true; // a format without files logs nothing
    int rows = 0;
    if (!writer->Open(settings, options, LogDateText, continueToday, rows, error))
        return false;
    // When the writer reports 120 rows already present, the next record goes to row 121.
    RecordIndex = std::max(RecordIndex, rows);
    Current = std::move(writer);
    return true;
}

TRecordOutcome TDeviceLog::WriteLogRecord(int recordIndex, const TLogRecord& record, QString* error)
{
    recordIndex = std::max(recordIndex, 2);
    RecordIndex = std::max(RecordIndex, 2);
    // With a row limit of 100 the last row accepted is 98; RolloverDue uses the same bound.
    if (recordIndex != RecordIndex || recordIndex > LogRowLimit() - 2 || RecordWritten || !Current)
        return TRecordOutcome::Skipped;
    // A failure here does not hold up the current record: the retired writer stays in the list and
    // is tried again with the next one.
    QString retiredError;
    FlushRetired(retiredError);
    // After a failed flush the writer still holds this row, so a repeated call goes straight to
    // the flush and its record argument is not used.
    if (QueuedIndex != recordIndex) {
        // The interval has its row whatever became of the meter: a row under another heading would be read
        // as the wrong quantities, so the columns that changed stay empty instead.
        if (SetWidths.isEmpty())
            SetWidths = RecordWidths(record);
        Current->QueueRecord(FitToSet(record), recordIndex);
        QueuedIndex = recordIndex;
    }
    QString writeError;
    if (!Current->Flush(writeError)) {
        if (error)
            *error = writeError;
        return TRecordOutcome::Failed;
    }
    RecordWritten = true;
    return TRecordOutcome::Written;
}

bool TDeviceLog::AddGroups(const TDeviceLogSettings& now, QString& error)
{
    const TItemGroupFlags& groups = now.Groups;
    // The groups taken in bring their widths; those of the set's own groups are the same (Fits).
    if (now.Widths.size() == SetWidths.size()) {
        for (qsizetype set = 0; set < SetWidths.size(); ++set) {
            for (int group = 0; group < ItemGroupCount; ++group) {
                if (set == 0 && groups[group] && !Settings.Groups[group])
                    SetWidths[set][group] = now.Widths[set][group];
            }
        }
    }
    bool lacking = false;
    for (int group = 0; group < ItemGroupCount; ++group) {
        // Reads the old flag, so it has to come before the merge in the next line.
        lacking = lacking || (groups[group] && !Settings.Groups[group]);
        Settings.Groups[group] = Settings.Groups[group] || groups[group];
    }
    return !lacking || !Current || Current->AddGroups(groups, error);
}

bool TDeviceLog::Fits(const TDeviceLogSettings& now) const
{
    if (!Current)
        return true;
    return now.FileName == Settings.FileName && now.TemplateName == Settings.TemplateName
        && now.UserParts == Settings.UserParts && WidthsFit(now.Widths);
}

TLogRecord TDeviceLog::FitToSet(const TLogRecord& record, int* emptied) const
{
    if (emptied)
        *emptied = 0;
    const QList<TGroupWidths> widths = RecordWidths(record);
    if (SetWidths.isEmpty() || WidthsFit(widths))
        return record;
    TLogRecord fitted = record;
    // Entry 0 of SetWidths belongs to the device itself and the rest to the users, hence one less;
    // the return above guarantees it is not empty.
    fitted.Users.resize(SetWidths.size() - 1);
    for (qsizetype set = 0; set < SetWidths.size(); ++set) {
        TLogGroupRecord& groups = set == 0 ? fitted.Groups : fitted.Users[set - 1];
        const TItemGroupFlags& logged = set == 0 ? Settings.Groups : Settings.UserGroups;
        for (int group = 0; group < ItemGroupCount; ++group) {
            const int width = SetWidths[set][group];
            // value() gives a default entry where the record has fewer sets than the files,
            // instead of reading past the end.
            if (logged[group] && widths.value(set)[group] != width) {
                if (emptied && groups[group].Received)
                    ++*emptied;
                TLogGroupValues empty;
                // The blank takes the width of the set, not of the record: a group of 10 values in
                // a set with 8 columns becomes 8 NaN, so the groups after it stay under their
                // headings.
                empty.Values = QList<double>(width, std::nan(""));
                groups[group] = empty;
            }
        }
    }
    return fitted;
}

bool TDeviceLog::WidthsFit(const QList<TGroupWidths>& widths) const
{
    // Nothing has been fixed yet, or nothing is known of the new rows, so there is no conflict to
    // report.
    if (SetWidths.isEmpty() || widths.isEmpty())
        return true;
    if (widths.size() != SetWidths.size())
        return false;
    for (qsizetype set = 0; set < widths.size(); ++set) {
        const TItemGroupFlags& logged = set == 0 ? Settings.Groups : Settings.UserGroups;
        for (int group = 0; group < ItemGroupCount; ++group) {
            if (logged[group] && widths[set][group] != SetWidths[set][group])
                return false;
        }
    }
    return true;
}

bool TDeviceLog::RolloverDue(const QDateTime& now) const
{
    // Meant to be asked after the caller has advanced RecordIndex: with a limit of 100, row 98 is
    // still written and row 99 calls for a new set.
    return RecordIndex > LogRowLimit() - 2
        || (Settings.DurationLimited && LogDurationElapsed(Settings.Duration, LogFileStartTime, now));
}

int TDeviceLog::LogRowLimit() const
{
    // The leading :: reaches the free function, which this member of the same name would otherwise
    // hide.
    return ::LogRowLimit(Options, Settings.IntervalSeconds, Settings.FileFormat);
}

bool TDeviceLog::FlushRetired(QString& error)
{
    bool ok = true;
    // The iterator moves on only where the writer is kept, since erase already returns the next
    // one. One failure does not stop the others; error ends up with the last reason.
    for (auto it = Retired.begin(); it != Retired.end();) {
        QString reason;
        if (!(*it)->Flush(reason)) {
            ok = false;
            error = reason;
            ++it;
        } else if ((*it)->HasUnwritten()) {
            ++it; // its save is still under way
        } else {
            it = Retired.erase(it);
        }
    }
    return ok;
}

bool TDeviceLog::CloseLogFiles(QString* error)
{
    QString reason;
    bool ok = true;
    for (const auto& retired : Retired)
        ok = retired->Finish(reason) && ok;
    if (Current && !Current->Finish(reason))
        ok = false;
    if (!ok && error)
        *error = reason;
    // The writers are released even after a failure, so a failed close cannot be repeated.
    Retired.clear();
    Current.reset();
    QueuedIndex = -1;
    return ok;
}

bool TDeviceLog::HasUnwritten() const
{
    // A retired set counts as unwritten until FlushRetired has removed it, even if its save has
    // ended meanwhile.
    return (Current && Current->HasUnwritten()) || !Retired.empty();
}

namespace {

// A group as the user knows it: what its values are, and the item of Data Log Settings that logs it.
struct TGroupWords {
    QString Values;
    QString Item;
};

TGroupWords GroupWords(int group)
{
    // The position of a pair is its group number, so the order here must follow the numbering of
    // the groups.
    static const char* const Words[ItemGroupCount][2]
        = { { "real-time values", "Real-Time Metering" }, { "demand values", "Demand" },
              { "real-time energy values", "Energy (Real-Time)" }, { "TOU energy values", "Energy (TOU)" },
              { "pulse inputs", "Pulse Input" }, { "DI counters", "DI Counter" }, { "analog inputs", "Analog Input" },
              { "THD values", "Harmonics (THD)" }, { "voltage harmonics", "Harmonic Spectrum" },
              { "current harmonics", "Harmonic Spectrum" }, { "higher voltage harmonics", "Harmonic Spectrum" },
              { "higher current harmonics", "Harmonic Spectrum" }, { "phase angles", "Phase Angles" } };
    if (group < 0 || group >= ItemGroupCount)
        return {};
    return { QString::fromLatin1(Words[group][0]), QString::fromLatin1(Words[group][1]) };
}

} // namespace

QStringList TDeviceLog::NewlyLeftOut(QStringList* notices)
{
    QStringList reasons;
    if (!Current)
        return reasons;
    for (const TLogWriter::TLeftOutGroup& left : Current->LeftOut()) {
        // The range test comes first because the group indexes ToldLeftOut. Opening a set does not
        // clear those flags, so a group stays told across rollovers.
        if (left.Group < 0 || left.Group >= ItemGroupCount || ToldLeftOut[static_cast<std::size_t>(left.Group)])
            continue;
        ToldLeftOut[static_cast<std::size_t>(left.Group)] = true;
        if (left.TemplateLacksGroup) {
            // Not a fault of the files: the map this meter's firmware has holds no such values.
            const TGroupWords words = GroupWords(left.Group);
            (notices ? *notices : reasons)
                .append(QStringLiteral("\"%1\": this meter's firmware has no %2; untick %3.")
                            .arg(Settings.FileName, words.Values, words.Item));
            continue;
        }
        reasons.append(QStringLiteral("%1\n\"%2\" of \"%3\" is not logged; the other groups are.")
                           .arg(left.Reason, ItemGroupName(left.Group), Settings.FileName));
    }
    return reasons;
}
