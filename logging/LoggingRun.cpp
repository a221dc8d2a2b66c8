#include "LoggingRun.h"

#include <cmath>

#include "Clock.h"
#include "LogFileNames.h"
#include "Prompts.h"
#include "frmDeviceLogic.h"
#include "frmDeviceUI.h"
#include "glbMain.h"

#include <QTabWidget>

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

// The device window's Readings tab with its first page on show.
void ShowFirstReadingPage(TFormDeviceLogic& form)
{
    if (!form.DeviceWindow)
        return;
    auto* window = dynamic_cast<TFormDeviceUI*>(form.DeviceWindow->Widget());
    if (!window)
        return;
    if (window->PageControlIndex && window->TabSheetDataView)
        window->PageControlIndex->setCurrentWidget(window->TabSheetDataView);
    if (window->TreeViewData)
        TFormDeviceUI::SelectFirstNodeAtLevel(window->TreeViewData, -1);
}

} // namespace

bool IsLoggedDevice(const TFormDeviceLogic& form)
{
    return form.LoggingEnabled && form.Connection;
}

TDeviceLogSettings DeviceLogSettings(const TFormDeviceLogic& form)
{
    TDeviceLogSettings settings;
    settings.FilePath = form.LogFilePath;
    settings.FileName = CleanLogFileName(form.LogFileName, form.DefaultLogFileName);
    settings.FileFormat = form.LogFileFormat;
    settings.ColumnName = form.LogColumnName;
    settings.TemplateName = form.MonitoringTemplateName;
    settings.Groups = ItemGroupsFromLogItems(form.LogItems);
    settings.PulseInputColumns = InputColumns(form.PulseInputColumns);
    settings.AnalogInputColumns = InputColumns(form.AnalogInputColumns);
    settings.IntervalSeconds = form.LoggingIntervalSeconds();
    settings.DurationLimited = form.LogDurationLimited;
    settings.Duration = form.LogDuration;
    for (const QString& user : form.LogGroupList)
        settings.UserParts.append(CleanFileName(user));
    for (int group = 0; group < LogGroupCount && group < ItemGroupCount; ++group)
        settings.UserGroups[static_cast<std::size_t>(group)] = form.GroupFileFlags[static_cast<std::size_t>(group)];
    return settings;
}

namespace {

// One set of value buffers as a record's groups; receivedFrom: the first of the 13 received flags.
TLogGroupRecord GroupRecord(const TFormDeviceLogic& form, const TMonitoringValues& values, int receivedFrom)
{
    TLogGroupRecord groups;
    const QList<double>* groupValues[ItemGroupCount]
        = { &values.RealTime, &values.Demand, &values.Energy, &values.TouEnergy, &values.PulseInput, &values.DiCounters,
              &values.AnalogInputs, &values.Thd, &values.VoltageHarmonics, &values.CurrentHarmonics,
              &values.VoltageHarmonics32, &values.CurrentHarmonics32, &values.PhaseAngles };
    for (int group = 0; group < ItemGroupCount; ++group) {
        TLogGroupValues& target = groups[group];
        target.Received = form.CycleGroupReceived[static_cast<std::size_t>(receivedFrom + group)];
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

TLogRecord MonitoringRecord(const TFormDeviceLogic& form)
{
    TLogRecord record;
    record.Time = form.NextRecordTime;
    record.Groups = GroupRecord(form, form.MonitoringValues, 0);
    // Multi-user meters: flags 14-26 serve every user.
    for (int user = 0; user < form.LogGroupList.size(); ++user) {
        static const TMonitoringValues None;
        const TMonitoringValues& values
            = user < form.MonitoringGroupValues.size() ? form.MonitoringGroupValues[user] : None;
        record.Users.append(GroupRecord(form, values, ItemGroupCount));
    }
    return record;
}

QString ErrorSummaryText(const TDeviceTotals& totals, bool anyConnectionRunning)
{
    if (!anyConnectionRunning)
        return {};
    return QStringLiteral("Com Failure= ") + QString::number(totals.CommFailure) + QStringLiteral(", ")
        + QStringLiteral("Log Failure= ") + QString::number(totals.LoggingFailure);
}

bool ErrorSummaryAlarm(const TDeviceTotals& totals)
{
    return totals.CommFailure > 0 || totals.LoggingFailure > 0;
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

    const QList<TFormDeviceLogic*> forms = Host.DeviceForms();
    for (TFormDeviceLogic* form : forms)
        ShowFirstReadingPage(*form);

    Options = Host.LogOptions();
    Devices.clear();
    Summary.Choose(forms, Options.MonSumEnabled);
    for (TFormDeviceLogic* form : forms) {
        if (!IsLoggedDevice(*form))
            continue;
        TLoggedDevice device;
        device.Form = form;
        device.Log = std::make_unique<TDeviceLog>();
        QString error;
        const bool opened = device.Log->OpenLogFiles(DeviceLogSettings(*form), Options, true, error);
        Devices.push_back(std::move(device));
        if (!opened) {
            OpenFailed(error);
            return false;
        }
        SyncForm(Devices.back());
        form->LogElapsedSeconds = -1;
    }
    if (Summary.MemberCount() > 0) {
        Summary.DateText = Summary.FirstMember()->LogFileDateText;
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

    Running = true;
    Host.LoggingStateChanged(true);
    Timer.start();
    MonitoringTimerTimer();
    return true;
}

void TLoggingRun::StopDataLogging()
{
    Timer.stop();
    AlignTimer.stop();
    if (Host.NoWindowRefresh()) {
        for (TFormDeviceLogic* form : Host.DeviceForms())
            form->CommandQueue.clear();
    }
    QString failures;
    for (TLoggedDevice& device : Devices) {
        if (device.Form && IsLoggedDevice(*device.Form)) {
            device.Form->EndMonitoringCycle();
            device.Form->LostCountLastRecord = 0;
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
    return device.Form && !device.Aligning && IsLoggedDevice(*device.Form);
}

void TLoggingRun::MonitoringTimerTimer()
{
    if (!Running)
        return;
    DropClosedDevices();

    // 1. Record clocks.
    for (TLoggedDevice& device : Devices) {
        if (device.Form && !device.Aligning && IsLoggedDevice(*device.Form))
            TickLoggingClock(device);
    }
    // 2. Daily clock correction.
    if (Host.AutoTime())
        DailyClockCorrection();
    // 3. Late cycles: closed with their unsent reads counted as lost, and written with what arrived.
    // A record that cannot be written does not keep the other devices from theirs.
    for (TLoggedDevice& device : Devices) {
        if (!IsTicking(device))
            continue;
        TFormDeviceLogic& form = *device.Form;
        if (form.RecordDue && form.LogElapsedSeconds != 0 && device.CycleStarted
            && (form.MonitoringCycleOpen || !form.RecordWritten)) {
            form.EndMonitoringCycle();
            WriteRecord(device, form.RecordIndex);
        }
    }
    WriteSummaryRowWhenComplete(Summary.RowIndex);
    // 4. The next row.
    bool summedDue = false;
    for (TLoggedDevice& device : Devices) {
        if (IsTicking(device) && device.Form->RecordDue) {
            ++device.Log->RecordIndex;
            SyncForm(device);
            summedDue = summedDue || Summary.IsMember(device.Form);
        }
    }
    if (summedDue)
        ++Summary.RowIndex;
    // 5. Rollover.
    const QDateTime now = Clock::Current().Now();
    bool summaryRenewed = false;
    for (TLoggedDevice& device : Devices) {
        if (!IsTicking(device) || !device.Form->RecordDue || !device.Log->RolloverDue(now))
            continue;
        TFormDeviceLogic& form = *device.Form;
        QString error;
        if (!device.Log->OpenLogFiles(DeviceLogSettings(form), Options, false, error)) {
            OpenFailed(error);
            return;
        }
        ++device.Log->RecordIndex;
        SyncForm(device);
        if (Summary.IsMember(&form) && !summaryRenewed) {
            // The summary rolls over with its devices, under the new date.
            summaryRenewed = true;
            Summary.DateText = device.Log->LogDateText;
            if (!Summary.Open(Options, false, error)) {
                OpenFailed(error);
                return;
            }
            ++Summary.RowIndex;
        }
        form.LogElapsedSeconds = form.LoggingIntervalSeconds();
    }
    // 6. The settings dialog's times.
    Host.RefreshLoggingTimes();
    // 7. New cycles.
    bool summaryStarted = false;
    for (TLoggedDevice& device : Devices) {
        if (!IsTicking(device) || !device.Form->RecordDue || device.Form->MonitoringCycleOpen)
            continue;
        if (!StartCycle(device))
            return;
        if (!summaryStarted && device.CycleStarted && Summary.IsMember(device.Form)) {
            summaryStarted = true;
            Summary.RowTime = device.Form->NextRecordTime;
            Summary.RecordsWritten = 0;
            Summary.RowWritten = false;
        }
    }
}

bool TLoggingRun::StartCycle(TLoggedDevice& device)
{
    TFormDeviceLogic& form = *device.Form;
    device.CycleStarted = form.StartMonitoringCycle();
    if (!device.CycleStarted) {
        // No reads for this interval (a meter of another type or model, nothing left to log): its
        // row stays empty rather than repeating the last record, and it counts as lost so that the
        // error label tells.
        form.LostCommands = std::max(form.MonitoringCommandCount(), 1);
        form.LostCountLastRecord = form.LostCommands;
        Host.UpdateErrorSummary();
        return true;
    }
    device.Log->RecordWritten = false;
    form.RecordWritten = false;
    // The cycle may read more than when the files were opened (the second spectrum blocks, once the
    // meter's firmware is known): those groups get their files now, not at the next rollover.
    QString error;
    if (!device.Log->AddGroups(ItemGroupsFromLogItems(form.LogItems), error)) {
        StopDataLogging();
        Host.ReportLoggingError(FailedTemplateText + "\n" + error);
        return false;
    }
    return true;
}

void TLoggingRun::TickLoggingClock(TLoggedDevice& device)
{
    TFormDeviceLogic& form = *device.Form;
    Clock& clock = Clock::Current();
    if (form.LogElapsedSeconds == -1 && !form.LogIntervalInSeconds && !device.Aligned) {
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
    const std::uint32_t ticks = clock.TickCount();
    if (form.LogElapsedSeconds == -1) {
        form.LogElapsedSeconds = 0;
        form.RecordDue = true;
        form.LogTickBase = static_cast<std::int32_t>(ticks / 1000 * 1000);
        return;
    }
    // Whole seconds since the last record, with 100 ms of tolerance for the timer's jitter; unsigned,
    // so that the tick counter's wrap does not matter.
    const std::uint32_t base = static_cast<std::uint32_t>(form.LogTickBase);
    const std::int64_t elapsed = (ticks + 100u - base) / 1000u;
    const std::int64_t interval = form.LoggingIntervalSeconds();
    form.LogElapsedSeconds = form.LogElapsedSeconds / interval * interval + elapsed;
    form.RecordDue = elapsed >= interval;
    if (form.RecordDue)
        form.LogTickBase = static_cast<std::int32_t>((ticks + 100u) / 1000u * 1000u);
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
    for (TFormDeviceLogic* form : Host.DeviceForms())
        form->ClockSyncPending = true;
}

void TLoggingRun::HandleRecordReady(std::uintptr_t recordIndex, std::intptr_t form)
{
    if (!Running || form == 0 || recordIndex > static_cast<std::uintptr_t>(std::numeric_limits<int>::max()))
        return;
    // The form may have been closed since the message was posted: only a live device of the run is
    // touched, found by comparing addresses, never by following the message's pointer.
    for (TLoggedDevice& device : Devices) {
        if (device.Form && reinterpret_cast<std::intptr_t>(static_cast<QWidget*>(device.Form.data())) == form) {
            if (IsLoggedDevice(*device.Form)) {
                WriteRecord(device, static_cast<int>(recordIndex));
                WriteSummaryRowWhenComplete(static_cast<int>(recordIndex));
            }
            return;
        }
    }
}

TDeviceLog* TLoggingRun::DeviceLogOf(const TFormDeviceLogic* form) const
{
    for (const TLoggedDevice& device : Devices) {
        if (device.Form && device.Form.data() == form)
            return device.Log.get();
    }
    return nullptr;
}

void TLoggingRun::WriteRecord(TLoggedDevice& device, int recordIndex)
{
    TFormDeviceLogic& form = *device.Form;
    const TRecordOutcome outcome = device.Log->WriteLogRecord(recordIndex, MonitoringRecord(form));
    if (outcome == TRecordOutcome::Written) {
        form.RecordWritten = true;
        if (Summary.IsMember(&form))
            ++Summary.RecordsWritten;
    } else if (outcome == TRecordOutcome::Failed) {
        // The writer keeps the rows and saves them with the device's next write; until then the
        // device shows as a logging failure.
        ++form.LostCountLastRecord;
        Host.UpdateErrorSummary();
    }
}

void TLoggingRun::WriteSummaryRowWhenComplete(int row)
{
    const int live = Summary.LiveMemberCount();
    if (!Options.MonSumEnabled || live == 0 || Summary.RecordsWritten < live)
        return;
    Summary.RecordsWritten = -9999;
    if (Summary.WriteRow(row) == TRecordOutcome::Failed) {
        // Kept, and saved with the next row; meanwhile a logging failure of the summed devices.
        for (TLoggedDevice& device : Devices) {
            if (device.Form && Summary.IsMember(device.Form))
                ++device.Form->LostCountLastRecord;
        }
        Host.UpdateErrorSummary();
    }
}

void TLoggingRun::OpenFailed(const QString& error)
{
    StopDataLogging();
    Host.ReportLoggingError(FailedTemplateText + "\n" + error);
}

void TLoggingRun::SyncForm(TLoggedDevice& device)
{
    TFormDeviceLogic& form = *device.Form;
    form.RecordIndex = device.Log->RecordIndex;
    form.RecordWritten = device.Log->RecordWritten;
    form.LogFileStartTime = device.Log->LogFileStartTime;
    form.LogFileDateText = device.Log->LogDateText;
}

void TLoggingRun::DropClosedDevices()
{
    for (auto it = Devices.begin(); it != Devices.end();) {
        if (it->Form) {
            ++it;
            continue;
        }
        it->Log->CloseLogFiles();
        it = Devices.erase(it);
    }
}
