// Background data logging of an X-series meter: the logged-device view of its form, the logging
// cycle and the values its replies give. The files are written by the shared logging run.
#include "frmQuorvaRForm.h"

#include "Clock.h"
#include "LogFiles.h"
#include "MainWindowLink.h"
#include "glbQuorvaRReads.h"

namespace {

// Keeps a meter's logging setup in step with the shared logging types and polls the meter one
// cycle at a time. Starting a cycle queues the reads for the chosen items and resets LogCycle. The
// group methods then hand LogCycle's values and received flags over in the shared numbering, and
// ending the cycle drops the reads still waiting and settles the lost count. Both index tables are
// read by position, so their order must match the family's own item and group numbering.
constexpr const char* TemplateName = "Mon_Quorva-R";

// The family's five selections and the shared item order.
constexpr int SharedItem[QuorvaR::QuorvaRLogItemCount] = { liRealTime, liDemand, liThd, liHarmonics, liEnergy };
// The family's six groups and the shared item groups (received flags, record groups).
constexpr int SharedGroup[QuorvaR::QuorvaRLogGroupCount] = { igRealTime, igDemand, igEnergy, igThd, igVhs, igIhs };

// False when there is no main window link, so logging then reads the items as chosen.
bool OnlyLogThd()
{
    const TMainWindowLink* main = TMainWindowLink::Current();
    return main && main->OnlyLogTHD();
}

QList<double> GroupValues(const QuorvaR::TLogValues& values, int group)
{
    // The span picks one group's slice of the flat value array: First 10 with Count 3 gives
    // entries 10, 11 and 12, in that order.
    const QuorvaR::TLogGroupSpan span = QuorvaR::LogGroupSpan(group);
    QList<double> list;
    list.reserve(span.Count);
    for (int i = 0; i < span.Count; ++i)
        list.append(values[static_cast<std::size_t>(span.First + i)]);
    return list;
}

} // namespace

TLoggedIdentity TFormQuorvaRForm::LoggedIdentity() const
{
    return { DeviceTypeIndex, ModelIndex, DeviceTypeName, DeviceMemo, DeviceAddress, Connection };
}

TLoggingSettings TFormQuorvaRForm::LoggingSettings() const
{
    TLoggingSettings s;
    s.Enabled = LogEnabled;
    // SetLoggingSettings uses the same table the other way round, so a selection survives the
    // round trip. Shared items this family lacks are not set here.
    for (int k = 0; k < QuorvaR::QuorvaRLogItemCount; ++k)
        s.Items[static_cast<std::size_t>(SharedItem[k])] = LogItems[static_cast<std::size_t>(k)];
    s.Interval = LogSettings.LogInterval;
    s.IntervalInSeconds = LogSettings.LogIntervalInSeconds;
    s.DurationLimited = LogSettings.LogDurationLimited;
    s.Duration = LogSettings.LogDuration;
    s.FileFormat = LogSettings.LogFileFormat;
    s.ColumnName = LogSettings.LogColumnName;
    s.FileName = LogSettings.LogFileName;
    s.FilePath = LogSettings.LogFilePath;
    s.DefaultFileName = DefaultLogFileName;
    s.TemplateName = QString::fromLatin1(TemplateName);
    return s;
}

void TFormQuorvaRForm::SetLoggingSettings(const TLoggingSettings& s)
{
    // The enabled flag is held twice, here and in LogSettings.LoggingEnabled. LoggingSettings
    // reports this one, so both must be set together.
    LogEnabled = s.Enabled;
    for (int k = 0; k < QuorvaR::QuorvaRLogItemCount; ++k)
        LogItems[static_cast<std::size_t>(k)] = s.Items[static_cast<std::size_t>(SharedItem[k])];
    LogSettings.LoggingEnabled = s.Enabled;
    LogSettings.MonItems = MonItemsText();
    LogSettings.LogInterval = s.Interval;
    LogSettings.LogIntervalInSeconds = s.IntervalInSeconds;
    LogSettings.LogDurationLimited = s.DurationLimited;
    LogSettings.LogDuration = s.Duration;
    LogSettings.LogFileFormat = s.FileFormat;
    LogSettings.LogColumnName = s.ColumnName;
    LogSettings.LogFileName = s.FileName;
    LogSettings.LogFilePath = s.FilePath;
    DefaultLogFileName = s.DefaultFileName;
}

void TFormQuorvaRForm::RefreshLoggedCaption(bool afterExchange)
{
    if (afterExchange)
        CaptionDirty = true;
    else
        SetCaption(DeviceCaption(Caption()));
}

TLoggingCycle TFormQuorvaRForm::LoggingCycle()
{
    // The values are matched by position, so their order must follow TLoggingCycle.
    return { ElapsedSeconds, TickBase, RecordDue, RecordIndex, RecordWritten, FileStartTime, FileDateText,
        MonitoringCycleOpen, NextRecordTime, LostCommands, LostCountLastRecord, LostCount, SummaryMember,
        ClockSyncPending };
}

int TFormQuorvaRForm::MonitoringCommandCount()
{
    return static_cast<int>(QuorvaR::LoggingReads(LogItems, OnlyLogThd()).size());
}

bool TFormQuorvaRForm::StartMonitoringCycle()
{
    // A meter of another type gives no row: its registers are not this family's.
    if (WrongDeviceType)
        return false;
    // Read once, so the queued reads and LogCycle work from the same choice.
    const bool onlyLogThd = OnlyLogThd();
    const QStringList reads = QuorvaR::LoggingReads(LogItems, onlyLogThd);
    if (reads.isEmpty())
        return false;
    PriorityQueue.append(reads);
    LogCycle.Start(LogItems, onlyLogThd);
    // The count restarts with each cycle, because EndMonitoringCycle adds to it.
    LostCommands = 0;
    MonitoringCycleOpen = true;
    RecordWritten = false;
    QDateTime now = Clock::Current().Now();
    const QTime time = now.time();
    // Cuts the record time to its interval's unit, milliseconds always dropped: 14:05:37.420
    // becomes 14:05:37 when the interval is in seconds, otherwise 14:05:00.
    now.setTime(QTime(time.hour(), time.minute(), LogSettings.LogIntervalInSeconds ? time.second() : 0));
    NextRecordTime = now;
    return true;
}

void TFormQuorvaRForm::EndMonitoringCycle()
{
    // The identification reads wait for the meter, not for the cycle: they stay, uncounted.
    LostCommands += DropCycleReads();
    // Copied only after the dropped reads are added: 2 already lost and 3 dropped give 5.
    LostCountLastRecord = LostCommands;
    MonitoringCycleOpen = false;
}

int TFormQuorvaRForm::LogRowLimit() const
{
    TMainWindowLink* main = TMainWindowLink::Current();
    const int maxSheetRows = main ? main->MaxSheetRows() : 65536;
    // A workbook sheet holds no more rows, whatever the interval.
    if (LoggingIntervalSeconds() != 1 || LogSettings.LogFileFormat == 2)
        return maxSheetRows;
    // Without a main window link this is 65536 + 64800 = 130336 rows.
    return maxSheetRows + (main ? main->ExcelSheetMaxRow() : 64800);
}

TMonitoringValues TFormQuorvaRForm::LoggedValues(int user) const
{
    TMonitoringValues values;
    // Only a negative user gets the meter's values; 0 and above get an untouched result.
    if (user >= 0)
        return values;
    const QuorvaR::TLogValues& v = LogCycle.Values;
    values.RealTime = GroupValues(v, QuorvaR::qlgRealTime);
    values.Demand = GroupValues(v, QuorvaR::qlgDemand);
    values.Energy = GroupValues(v, QuorvaR::qlgEnergy);
    values.Thd = GroupValues(v, QuorvaR::qlgThd);
    values.VoltageHarmonics = GroupValues(v, QuorvaR::qlgVhs);
    values.CurrentHarmonics = GroupValues(v, QuorvaR::qlgIhs);
    return values;
}

std::array<bool, 26> TFormQuorvaRForm::LoggedGroupsReceived() const
{
    // Starts all false, so shared groups this family lacks read as not received.
    std::array<bool, 26> received {};
    for (int group = 0; group < QuorvaR::QuorvaRLogGroupCount; ++group)
        received[static_cast<std::size_t>(SharedGroup[group])] = LogCycle.GroupReceived(group);
    return received;
}

void TFormQuorvaRForm::ShowFirstReadingPage()
{
    if (TQuorvaRWindowHooks* window = WindowHooks())
        window->ShowFirstReadingPage();
}
