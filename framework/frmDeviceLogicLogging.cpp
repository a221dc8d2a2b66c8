// The logged-device view of the logic form base (TLoggedForm).
#include "frmDeviceLogic.h"

TLoggedIdentity TFormDeviceLogic::LoggedIdentity() const
{
    return { DeviceTypeIndex, ModelIndex, DeviceTypeName, DeviceMemo, DeviceAddress, Connection };
}

// The snapshot is wider than what SetLoggingSettings takes back: TemplateName, FirmwareVersion,
// the two input column lists and GroupList go out only, so changing them in the returned struct
// does not change the device.
TLoggingSettings TFormDeviceLogic::LoggingSettings() const
{
    TLoggingSettings s;
    s.Enabled = LoggingEnabled;
    s.Items = LogItems;
    s.Interval = LogInterval;
    s.IntervalInSeconds = LogIntervalInSeconds;
    s.DurationLimited = LogDurationLimited;
    s.Duration = LogDuration;
    s.FileFormat = LogFileFormat;
    s.ColumnName = LogColumnName;
    s.FileName = LogFileName;
    s.FilePath = LogFilePath;
    s.DefaultFileName = DefaultLogFileName;
    s.GroupFileFlags = GroupFileFlags;
    s.TemplateName = MonitoringTemplateName;
    s.FirmwareVersion = FirmwareVersion;
    s.PulseInputColumns = PulseInputColumns;
    s.AnalogInputColumns = AnalogInputColumns;
    s.GroupList = LogGroupList;
    return s;
}

void TFormDeviceLogic::SetLoggingSettings(const TLoggingSettings& s)
{
    LoggingEnabled = s.Enabled;
    LogItems = s.Items;
    LogInterval = s.Interval;
    LogIntervalInSeconds = s.IntervalInSeconds;
    LogDurationLimited = s.DurationLimited;
    LogDuration = s.Duration;
    LogFileFormat = s.FileFormat;
    LogColumnName = s.ColumnName;
    LogFileName = s.FileName;
    LogFilePath = s.FilePath;
    DefaultLogFileName = s.DefaultFileName;
    GroupFileFlags = s.GroupFileFlags;
}

// After an exchange the flag only asks for the caption, which ReplyFinished then rebuilds;
// otherwise it is set at once. DeviceCaption is handed the old caption to build from.
void TFormDeviceLogic::RefreshLoggedCaption(bool afterExchange)
{
    if (afterExchange)
        CaptionRefreshPending = true;
    else
        SetCaption(DeviceCaption(Caption()));
}

// The values are matched by position, so their order must follow TLoggingCycle.
TLoggingCycle TFormDeviceLogic::LoggingCycle()
{
    return { LogElapsedSeconds, LogTickBase, RecordDue, RecordIndex, RecordWritten, LogFileStartTime, LogFileDateText,
        MonitoringCycleOpen, NextRecordTime, LostCommands, LostCountLastRecord, LostCount, InSummaryLog,
        ClockSyncPending };
}

// A negative user means the device's own values, otherwise it indexes the groups. With two groups,
// -1 gives MonitoringValues, 1 the second group, and 2 default-constructed values instead of a
// read past the end.
TMonitoringValues TFormDeviceLogic::LoggedValues(int user) const
{
    if (user < 0)
        return MonitoringValues;
    return user < MonitoringGroupValues.size() ? MonitoringGroupValues[user] : TMonitoringValues();
}

// Does nothing while the device has no window, as when it is minimised.
void TFormDeviceLogic::ShowFirstReadingPage()
{
    if (DeviceWindow)
        DeviceWindow->ShowFirstReadingPage();
}
