#include "LoggingRun.h"

#include <cmath>

#include "Clock.h"
#include "DeviceLogging.h"
#include "LogFileNames.h"
#include "Prompts.h"
#include "cstMain.h"
#include "glbMain.h"

#include <algorithm>
#include <limits>

namespace {

const QString FailedTemplateText = QStringLiteral("Failed to open the template - ");

QList<TLogInputColumn> InputColumns(const auto& columns)
{
    QList<TLogInputColumn> result;
    for (const auto& column : columns)
        result.append({ column.Name, column.Unit });
    return result;
}

} // namespace

bool IsLoggedDevice(const TLoggedForm& form)
{
    return form.LoggedAndAttached();
}

TDeviceLogSettings DeviceLogSettings(const TLoggedForm& form)
{
    const TLoggingSettings s = form.LoggingSettings();
    TDeviceLogSettings settings;
    settings.FilePath = s.FilePath;
    settings.FileName = CleanLogFileName(s.FileName, s.DefaultFileName);
    settings.FileFormat = s.FileFormat;
    settings.ColumnName = s.ColumnName;
    settings.TemplateName = s.TemplateName;
    settings.Groups = ItemGroupsFromLogItems(s.Items);
    settings.PulseInputColumns = InputColumns(s.PulseInputColumns);
    settings.AnalogInputColumns = InputColumns(s.AnalogInputColumns);
    settings.IntervalSeconds = form.LoggingIntervalSeconds();
    settings.DurationLimited = s.DurationLimited;
    settings.Duration = s.Duration;
    for (const QString& user : s.GroupList)
        settings.UserParts.append(CleanFileName(user));
    for (int group = 0; group < LogGroupCount && group < ItemGroupCount; ++group)
        settings.UserGroups[static_cast<std::size_t>(group)] = s.GroupFileFlags[static_cast<std::size_t>(group)];
    settings.Widths = RecordWidths(MonitoringRecord(form));
    return settings;
}

namespace {

// One set of value buffers as a record's groups; receivedFrom: the first of the 13 received flags.
TLogGroupRecord GroupRecord(const std::array<bool, 26>& received, const TMonitoringValues& values, int receivedFrom)
{
    TLogGroupRecord groups;
    const QList<double>* groupValues[ItemGroupCount]
        = { &values.RealTime, &values.Demand, &values.Energy, &values.TouEnergy, &values.PulseInput, &values.DiCounters,
              &values.AnalogInputs, &values.Thd, &values.VoltageHarmonics, &values.CurrentHarmonics,
              &values.VoltageHarmonics32, &values.CurrentHarmonics32, &values.PhaseAngles };
    for (int group = 0; group < ItemGroupCount; ++group) {
        TLogGroupValues& target = groups[group];
        target.Received = received[static_cast<std::size_t>(receivedFrom + group)];
        // What is left from an earlier cycle must not pass for this one's values.
        const QList<double>& arrived = *groupValues[group];
        target.Values = target.Received ? arrived : QList<double>(arrived.size(), std::nan(""));
    }
    TLogGroupValues& counter = groups[igCounter];
    counter.CounterFlags = values.DiCounterFlags;
    counter.States = counter.Received ? values.DiStates : QList<bool>(values.DiStates.size(), false);
    return groups;
}

} // namespace

TLogRecord MonitoringRecord(const TLoggedForm& form, bool empty)
{
    TLogRecord record;
    record.Time = form.LoggedRecordTime();
    std::array<bool, 26> received = form.LoggedGroupsReceived();
    if (empty)
        received.fill(false);
    record.Groups = GroupRecord(received, form.LoggedValues(-1), 0);
    // Multi-user meters: flags 14-26 serve every user.
    const qsizetype users = form.LoggingSettings().GroupList.size();
    for (int user = 0; user < users; ++user)
        record.Users.append(GroupRecord(received, form.LoggedValues(user), ItemGroupCount));
    return record;
}

QString ErrorSummaryText(const TDeviceTotals& totals, bool anyConnectionRunning)
{
    if (!anyConnectionRunning)
        return {};
    QString text = QStringLiteral("Com Failure= ") + QString::number(totals.CommFailure) + QStringLiteral(", ")
        + QStringLiteral("Log Failure= ") + QString::number(totals.LoggingFailure);
    // Meters that answer as the wrong type are named only when there are any.
    if (totals.NotIdentified > 0)
        text += QStringLiteral(", Not identified= ") + QString::number(totals.NotIdentified);
    return text;
}

bool ErrorSummaryAlarm(const TDeviceTotals& totals)
{
    return totals.CommFailure > 0 || totals.LoggingFailure > 0 || totals.NotIdentified > 0;
}

TLoggingRun::TLoggingRun(TLoggingHost& host, QObject* parent)
    : QObject(parent)
    , Host(host)
{
    Timer.setInterval(1000);
    Timer.setTimerType(Qt::PreciseTimer);
    connect(&Timer, &QTimer::timeout, this, &TLoggingRun::MonitoringTimerTimer);
    // A precise single shot, so that it never ends before the aligning second has come.
    AlignTimer.setSingleShot(true);
    AlignTimer.setTimerType(Qt::PreciseTimer);
    connect(&AlignTimer, &QTimer::timeout, this, &TLoggingRun::AlignmentTimerTimer);
}

TLoggingRun::~TLoggingRun()
{
    Timer.stop();
    AlignTimer.stop();
    for (TLoggedDevice& device : Devices)
        device.Log->CloseLogFiles();
}

bool TLoggingRun::OperateStartMonitor()
{
    if (Running)
        return true;
    if (!Host.CheckLoggingCapacity())
        return false;
    if (!Host.StartedWithParameters()
        && Prompts::Message(PromptIcon::Confirm, QStringLiteral("Confirm"),
               QStringLiteral("Are you sure you want to start data logging?"), PromptButtons::YesNo)
            != PromptAnswer::Yes)
        return false;

    const QList<TLoggedForm*> forms = Host.LoggedForms();
    for (TLoggedForm* form : forms)
        form->ShowFirstReadingPage();

    Options = Host.LogOptions();
    Devices.clear();
    QStringList folderFailures;
    QStringList openFailures;
    QStringList leftOut;
    QStringList notices;
    Summary.Choose(forms, Options.MonSumEnabled);
    for (TLoggedForm* form : forms) {
        if (!IsLoggedDevice(*form))
            continue;
        TLoggedDevice device;
        device.Alive = form->LoggedExchange()->FormObject();
        device.Form = form;
        device.Log = std::make_unique<TDeviceLog>();
        const TDeviceLogSettings settings = DeviceLogSettings(*form);
        QString error;
        if (!MakeLogFolder(settings.FilePath, error)) {
            // The device keeps the user's folder: its rows wait in memory, counted as a logging
            // failure, and go out once the folder can be made.
            folderFailures.append(error);
            form->LoggingCycle().LostCountLastRecord = std::max(form->LoggingCycle().LostCountLastRecord, 1);
        }
        if (!device.Log->OpenLogFiles(settings, Options, true, error)) {
            // This device is not logged; the others are.
            openFailures.append(FailedTemplateText + "\n" + error);
            device.Log->CloseLogFiles();
            Summary.Release(form);
            continue;
        }
        leftOut += device.Log->NewlyLeftOut(&notices);
        Devices.push_back(std::move(device));
        SyncForm(Devices.back());
        form->LoggingCycle().ElapsedSeconds = -1;
    }
    if (Devices.empty() && !openFailures.isEmpty()) {
        // Not one set could be opened: there is nothing to log.
        StopDataLogging();
        Host.ReportLoggingError(openFailures.join(QLatin1Char('\n')));
        return false;
    }
    if (Summary.MemberCount() > 0) {
        Summary.DateText = Summary.FirstMember()->LoggingCycle().FileDateText;
        QString error;
        if (!Summary.Open(Options, true, error)) {
            OpenFailed(error);
            return false;
        }
        // The summed devices and the summary go on in step, from the furthest of them.
        int row = std::max(Summary.RowIndex, std::max(Options.MonDataStartRow, 2) - 1);
        for (const TLoggedDevice& device : Devices) {
            if (Summary.IsMember(device.Form))
                row = std::max(row, device.Log->RecordIndex);
        }
        Summary.RowIndex = row;
        for (TLoggedDevice& device : Devices) {
            if (Summary.IsMember(device.Form)) {
                device.Log->RecordIndex = row;
                SyncForm(device);
            }
        }
    }

    SummaryWriteFailing = false;
    Running = true;
    Host.LoggingStateChanged(true);
    Timer.start();
    MonitoringTimerTimer();
    // What the user is to learn at the start is told once logging runs: the timer goes on ticking
    // while a box waits for its click.
    const QStringList told = folderFailures + openFailures + leftOut;
    if (!told.isEmpty()) {
        Host.UpdateErrorSummary();
        Host.ReportLoggingError(told.join(QLatin1Char('\n')));
    }
    if (!notices.isEmpty() && Running)
        Host.ReportLoggingNotice(notices.join(QLatin1Char('\n')));
    // Workbooks are rewritten while logging runs: a person at the program is warned once per start
    // against opening them by double click; an unattended start has nobody to warn.
    const bool workbooks = std::any_of(Devices.begin(), Devices.end(), [](const TLoggedDevice& device) {
        return IsLive(device) && device.Form->LoggingSettings().FileFormat == lfWorkbook;
    });
    if (workbooks && Running && !Host.StartedWithParameters())
        Prompts::Message(
            PromptIcon::Warning, QStringLiteral("Warning"), QString::fromLatin1(cstMain::SExcelDoubleClickWarning));
    return true;
}

void TLoggingRun::StopDataLogging()
{
    Timer.stop();
    AlignTimer.stop();
    if (Host.NoWindowRefresh()) {
        for (TLoggedForm* form : Host.LoggedForms())
            form->ClearCommandQueue();
    }
    QString failures;
    for (TLoggedDevice& device : Devices) {
        if (IsLive(device) && IsLoggedDevice(*device.Form)) {
            device.Form->EndMonitoringCycle();
            device.Form->LoggingCycle().LostCountLastRecord = 0;
        }
        QString error;
        if (!device.Log->CloseLogFiles(&error))
            failures += (failures.isEmpty() ? QString() : QStringLiteral("\n")) + error;
    }
    Devices.clear();
    QString summaryError;
    if (!Summary.Close(&summaryError))
        failures += (failures.isEmpty() ? QString() : QStringLiteral("\n")) + summaryError;
    const bool wasRunning = Running;
    Running = false;
    if (wasRunning)
        Host.LoggingStateChanged(false);
    // Rows still unsaved are lost now: say so instead of dropping them silently.
    if (!failures.isEmpty())
        Host.ReportLoggingError(failures);
}

bool TLoggingRun::IsTicking(const TLoggedDevice& device) const
{
    return IsLive(device) && !device.Aligning && IsLoggedDevice(*device.Form);
}

void TLoggingRun::MonitoringTimerTimer()
{
    if (!Running)
        return;
    DropClosedDevices();

    // 1. Record clocks, all read at one moment: devices of one interval fall due at the same ticks, however
    // long the walk over them takes.
    const std::uint32_t ticks = Clock::Current().TickCount();
    for (TLoggedDevice& device : Devices) {
        if (IsTicking(device))
            TickLoggingClock(device, ticks);
    }
    // 2. Daily clock correction.
    if (Host.AutoTime())
        DailyClockCorrection();
    // 3. Late cycles: closed with their unsent reads counted as lost, and written with what arrived.
    // A record that cannot be written does not keep the other devices from theirs.
    for (TLoggedDevice& device : Devices) {
        if (!IsTicking(device))
            continue;
        const TLoggingCycle cycle = device.Form->LoggingCycle();
        if (cycle.RecordDue && device.AwaitingIdentity) {
            // The interval went by without the meter telling who it is: nothing was read for it. Once
            // rows were logged, the outage shows in the files as much as in the counts: an empty row
            // holds no value of a meter that may have been replaced.
            device.AwaitingIdentity = false;
            CountIntervalLost(device);
            if (device.RowsBegun && cycle.ElapsedSeconds != 0)
                WriteEmptyRecord(device, cycle.RecordIndex);
        }
        if (cycle.RecordDue && cycle.ElapsedSeconds != 0 && device.CycleStarted
            && (cycle.CycleOpen || !cycle.RecordWritten)) {
            // The reads still waiting (the link down, the meter silent) are lost data as much as an
            // interval of a meter not yet identified: they count in the device's total as well.
            const int lostBefore = cycle.LostCommands;
            device.Form->EndMonitoringCycle();
            cycle.LostCount += std::max(cycle.LostCommands - lostBefore, 0);
            WriteRecord(device, cycle.RecordIndex);
        }
    }
    WriteSummaryRowWhenComplete(Summary.RowIndex);
    // 4. The next row.
    bool summedDue = false;
    QDateTime summaryRowTime;
    for (TLoggedDevice& device : Devices) {
        if (IsTicking(device) && device.Form->LoggingCycle().RecordDue) {
            ++device.Log->RecordIndex;
            device.RowTime = GridRowTime(device);
            SyncForm(device);
            if (Summary.IsMember(device.Form) && !summedDue) {
                summedDue = true;
                summaryRowTime = device.RowTime;
            }
        }
    }
    if (summedDue) {
        // The summary's row belongs to the interval, whenever its members' cycles open in it.
        ++Summary.RowIndex;
        Summary.StartRow(summaryRowTime);
    }
    // 5. Rollover.
    const QDateTime now = Clock::Current().Now();
    bool summaryRenewed = false;
    for (TLoggedDevice& device : Devices) {
        if (!IsTicking(device) || !device.Form->LoggingCycle().RecordDue || !device.Log->RolloverDue(now))
            continue;
        TLoggedForm& form = *device.Form;
        QString error;
        if (!device.Log->OpenLogFiles(DeviceLogSettings(form), Options, false, error)) {
            LeaveOutDevice(device, error);
            continue;
        }
        TellLeftOutGroups(device);
        ++device.Log->RecordIndex;
        SyncForm(device);
        if (Summary.IsMember(device.Form) && !summaryRenewed) {
            // The summary rolls over with its devices, under the new date.
            summaryRenewed = true;
            Summary.DateText = device.Log->LogDateText;
            if (!Summary.Open(Options, false, error)) {
                OpenFailed(error);
                return;
            }
            ++Summary.RowIndex;
        }
        form.LoggingCycle().ElapsedSeconds = form.LoggingIntervalSeconds();
    }
    if (!summaryRenewed && (Summary.RolloverDue() || (summedDue && Summary.NamesChanged()))) {
        // Full before its members (their limit doubles at a 1 s interval): a log of its own, numbered
        // under their date, so that no row of theirs goes without its summary row. So with a member renamed
        // (another model came in its place): the rows before stay under the name they were logged as.
        for (const TLoggedDevice& device : Devices) {
            if (IsLive(device) && Summary.IsMember(device.Form)) {
                Summary.DateText = device.Log->LogDateText;
                break;
            }
        }
        QString error;
        if (!Summary.Open(Options, false, error)) {
            OpenFailed(error);
            return;
        }
        ++Summary.RowIndex;
    }
    // 6. The settings dialog's times.
    Host.RefreshLoggingTimes();
    // 7. New cycles. A meter that has not told who it is yet gets its cycle once it has, within the
    // interval: reads chosen and values sized by a map it may not have would fill the row with the
    // wrong quantities. So does one asked again after an outage, once its ratios are read again.
    for (TLoggedDevice& device : Devices) {
        if (!IsTicking(device) || device.Form->LoggingCycle().CycleOpen)
            continue;
        if (!device.Form->LoggingCycle().RecordDue && !device.AwaitingIdentity)
            continue;
        if (!device.Form->IdentityKnown() || device.Form->RenewingIdentity()) {
            device.AwaitingIdentity = true;
            device.CycleStarted = false;
            continue;
        }
        device.AwaitingIdentity = false;
        if (!StartCycle(device))
            return;
    }
}

QDateTime TLoggingRun::GridRowTime(TLoggedDevice& device) const
{
    const TLoggingCycle cycle = device.Form->LoggingCycle();
    const QDateTime now = Clock::Current().Now();
    const std::uint32_t base = static_cast<std::uint32_t>(cycle.TickBase);
    QDateTime time;
    if (device.GridTime.isValid())
        time = device.GridTime.addMSecs(static_cast<qint64>(base - device.GridTicks));
    // The first record sets the grid; so does a clock that was set since (the rows follow the clock).
    if (!time.isValid() || std::abs(time.msecsTo(now)) > 2000) {
        const QTime t = now.time();
        device.GridTime = QDateTime(now.date(), QTime(t.hour(), t.minute(), t.second()));
        device.GridTicks = base;
        time = device.GridTime;
    }
    if (!device.Form->LoggingSettings().IntervalInSeconds) {
        const QTime t = time.time();
        time = QDateTime(time.date(), QTime(t.hour(), t.minute()));
    }
    return time;
}

void TLoggingRun::WriteEmptyRecord(TLoggedDevice& device, int recordIndex)
{
    TLoggedForm& form = *device.Form;
    const TLoggingCycle cycle = form.LoggingCycle();
    // Stamped with its interval, not with a cycle that never opened.
    cycle.NextRecordTime = device.RowTime;
    device.Log->RecordWritten = false;
    cycle.RecordWritten = false;
    const TLogRecord record = MonitoringRecord(form, true);
    WriteRecord(device, recordIndex, &record);
}

void TLoggingRun::CountIntervalLost(TLoggedDevice& device)
{
    const TLoggingCycle cycle = device.Form->LoggingCycle();
    cycle.LostCommands = std::max(device.Form->MonitoringCommandCount(), 1);
    cycle.LostCountLastRecord = cycle.LostCommands;
    cycle.LostCount += cycle.LostCommands;
    Host.UpdateErrorSummary();
}

bool TLoggingRun::StartCycle(TLoggedDevice& device)
{
    TLoggedForm& form = *device.Form;
    TDeviceExchange* exchange = form.LoggedExchange();
    const qsizetype queued = exchange ? exchange->PriorityQueue.size() : 0;
    device.CycleStarted = form.StartMonitoringCycle();
    // What the line cannot read in an interval falls on every group in turn.
    if (device.CycleStarted && exchange)
        exchange->OrderCycleReads(queued);
    const TLoggingCycle cycle = form.LoggingCycle();
    if (!device.CycleStarted) {
        // No reads for this interval (a meter of another type or model, nothing left to log): its
        // row stays empty rather than repeating the last record, and it counts as lost so that the
        // error label tells.
        CountIntervalLost(device);
        return true;
    }
    device.Log->RecordWritten = false;
    cycle.RecordWritten = false;
    // The row stands on its interval's grid, also when the cycle opens late in it (the meter told who
    // it is only now).
    if (device.RowTime.isValid())
        cycle.NextRecordTime = device.RowTime;
    const TDeviceLogSettings now = DeviceLogSettings(form);
    QString error;
    if (!device.Log->Fits(now)) {
        // The meter's map is not the one the set's headers were made for (its firmware became known,
        // its users changed): a new set from the right templates, so that no row stands under the
        // wrong heading.
        if (!device.Log->OpenLogFiles(now, Options, false, error)) {
            LeaveOutDevice(device, error);
            return true;
        }
        TellLeftOutGroups(device);
        ++device.Log->RecordIndex;
        SyncForm(device);
        return true;
    }
    // The cycle may read more than when the files were opened (the second spectrum blocks, once the
    // meter's firmware is known): those groups get their files now, not at the next rollover.
    if (!device.Log->AddGroups(now, error)) {
        LeaveOutDevice(device, error);
        return true;
    }
    TellLeftOutGroups(device);
    return true;
}

void TLoggingRun::TickLoggingClock(TLoggedDevice& device, std::uint32_t ticks)
{
    TLoggedForm& loggedForm = *device.Form;
    const TLoggingCycle form = loggedForm.LoggingCycle();
    Clock& clock = Clock::Current();
    if (form.ElapsedSeconds == -1 && !loggedForm.LoggingSettings().IntervalInSeconds && !device.Aligned) {
        // The first minute-based record keeps away from the minute boundary (second 5 of the current
        // or the next minute), without blocking: the device waits for a single-shot timer.
        const int second = clock.Now().time().second();
        const int waitMs = second < 5 ? (5 - second) * 1000 : second > 54 ? (65 - second) * 1000 : 0;
        if (waitMs > 0) {
            device.Aligning = true;
            form.RecordDue = false;
            if (!AlignTimer.isActive())
                AlignTimer.start(waitMs);
            return;
        }
    }
    if (form.ElapsedSeconds == -1) {
        form.ElapsedSeconds = 0;
        form.RecordDue = true;
        form.TickBase = static_cast<std::int32_t>(ticks / 1000 * 1000);
        return;
    }
    // Whole seconds since the last record, with 100 ms of tolerance for the timer's jitter; unsigned,
    // so that the tick counter's wrap does not matter.
    const std::uint32_t base = static_cast<std::uint32_t>(form.TickBase);
    const std::int64_t elapsed = (ticks + 100u - base) / 1000u;
    const std::int64_t interval = loggedForm.LoggingIntervalSeconds();
    form.ElapsedSeconds = form.ElapsedSeconds / interval * interval + elapsed;
    form.RecordDue = elapsed >= interval;
    if (form.RecordDue)
        form.TickBase = static_cast<std::int32_t>((ticks + 100u) / 1000u * 1000u);
}

void TLoggingRun::AlignmentTimerTimer()
{
    bool any = false;
    for (TLoggedDevice& device : Devices) {
        if (device.Aligning) {
            device.Aligning = false;
            device.Aligned = true;
            any = true;
        }
    }
    if (any)
        MonitoringTimerTimer();
}

void TLoggingRun::DailyClockCorrection()
{
    const QTime time = Clock::Current().Now().time();
    if (time < QTime(3, 30) || time >= QTime(4, 0)) {
        ClockSetToday = false;
        return;
    }
    if (ClockSetToday)
        return;
    ClockSetToday = true;
    for (TLoggedForm* form : Host.LoggedForms())
        form->LoggingCycle().ClockSyncPending = true;
}

void TLoggingRun::HandleRecordReady(std::uintptr_t recordIndex, std::intptr_t named)
{
    if (!Running || named == 0 || recordIndex > static_cast<std::uintptr_t>(std::numeric_limits<int>::max()))
        return;
    // The device may have been deleted since the message was posted: only a live device of the run is
    // touched, found by comparing addresses, never by following the message's pointer.
    for (TLoggedDevice& device : Devices) {
        if (IsLive(device) && reinterpret_cast<std::intptr_t>(device.Alive.data()) == named) {
            if (IsLoggedDevice(*device.Form)) {
                WriteRecord(device, static_cast<int>(recordIndex));
                // The summary's own row: a member's set may have been renewed apart from the others.
                WriteSummaryRowWhenComplete(Summary.RowIndex);
            }
            return;
        }
    }
}

TDeviceLog* TLoggingRun::DeviceLogOf(const TLoggedForm* form) const
{
    for (const TLoggedDevice& device : Devices) {
        if (IsLive(device) && device.Form == form)
            return device.Log.get();
    }
    return nullptr;
}

void TLoggingRun::WriteRecord(TLoggedDevice& device, int recordIndex, const TLogRecord* record)
{
    TLoggedForm& form = *device.Form;
    QString error;
    // Values read under a map the set was not made for are left out of the row, and count as lost.
    int emptied = 0;
    const TLogRecord fitted = device.Log->FitToSet(record ? *record : MonitoringRecord(form), &emptied);
    const TRecordOutcome outcome = device.Log->WriteLogRecord(recordIndex, fitted, &error);
    // The summary row holds what the member's files hold (a record not saved yet goes out with the next).
    if (outcome == TRecordOutcome::Written || outcome == TRecordOutcome::Failed)
        Summary.TakeRecordCells(&form, SummaryDeviceCells(form.LoggingSettings(), fitted));
    if (outcome == TRecordOutcome::Written && emptied > 0) {
        ++form.LoggingCycle().LostCountLastRecord;
        Host.UpdateErrorSummary();
    }
    if (outcome == TRecordOutcome::Written) {
        device.WriteFailing = false;
        device.RowsBegun = true;
        form.LoggingCycle().RecordWritten = true;
        if (Summary.IsMember(&form))
            ++Summary.RecordsWritten;
    } else if (outcome == TRecordOutcome::Refused) {
        ++form.LoggingCycle().LostCountLastRecord;
        Host.UpdateErrorSummary();
    } else if (outcome == TRecordOutcome::Failed) {
        // The writer keeps the rows and saves them with the device's next write; until then the
        // device shows as a logging failure.
        ++form.LoggingCycle().LostCountLastRecord;
        Host.UpdateErrorSummary();
        WriteFailed(device.WriteFailing, error);
    }
}

void TLoggingRun::WriteFailed(bool& failing, const QString& error)
{
    if (failing)
        return;
    failing = true;
    QStringList lines = error.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    Host.ReportLogWriteFailure(QStringLiteral("Log file not written: %1").arg(lines.join(QStringLiteral("; "))));
}

void TLoggingRun::WriteSummaryRowWhenComplete(int row)
{
    const int live = Summary.LiveMemberCount();
    if (!Options.MonSumEnabled || live == 0 || Summary.RecordsWritten < live)
        return;
    Summary.RecordsWritten = -9999;
    QString error;
    const TRecordOutcome outcome = Summary.WriteRow(row, &error);
    if (outcome == TRecordOutcome::Written)
        SummaryWriteFailing = false;
    if (outcome == TRecordOutcome::Failed || outcome == TRecordOutcome::Refused) {
        WriteFailed(SummaryWriteFailing, error);
        // Kept, and saved with the next row (a refused row is lost, and told); meanwhile a logging failure
        // of the summed devices.
        for (TLoggedDevice& device : Devices) {
            if (IsLive(device) && Summary.IsMember(device.Form))
                ++device.Form->LoggingCycle().LostCountLastRecord;
        }
        Host.UpdateErrorSummary();
    }
}

void TLoggingRun::OpenFailed(const QString& error)
{
    StopDataLogging();
    Host.ReportLoggingError(FailedTemplateText + "\n" + error);
}

void TLoggingRun::LeaveOutDevice(TLoggedDevice& device, const QString& error)
{
    TLoggedForm* form = device.Form;
    if (IsLive(device)) {
        if (form->LoggingCycle().CycleOpen)
            form->EndMonitoringCycle();
        ++form->LoggingCycle().LostCountLastRecord;
        Summary.Release(form);
    }
    // Dropped from the run at the next tick, its unsaved rows saved then.
    device.CycleStarted = false;
    device.Alive.clear();
    Host.UpdateErrorSummary();
    Host.ReportLogWriteFailure(FailedTemplateText + "\n" + error + "\nThis device is no longer logged.");
}

void TLoggingRun::TellLeftOutGroups(TLoggedDevice& device)
{
    const QStringList reasons = device.Log->NewlyLeftOut();
    if (!reasons.isEmpty())
        Host.ReportLogWriteFailure(reasons.join(QLatin1Char('\n')));
}

void TLoggingRun::SyncForm(TLoggedDevice& device)
{
    const TLoggingCycle form = device.Form->LoggingCycle();
    form.RecordIndex = device.Log->RecordIndex;
    form.RecordWritten = device.Log->RecordWritten;
    form.FileStartTime = device.Log->LogFileStartTime;
    form.FileDateText = device.Log->LogDateText;
}

void TLoggingRun::DropClosedDevices()
{
    for (auto it = Devices.begin(); it != Devices.end();) {
        if (IsLive(*it)) {
            ++it;
            continue;
        }
        it->Log->CloseLogFiles();
        it = Devices.erase(it);
    }
}
