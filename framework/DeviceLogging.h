#pragma once

#include "DeviceExchange.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

class TDeviceConnection;

// The logging vocabulary every device form, the logging run, its writers and the data log settings
// dialog share: what is logged, the values of a cycle, the settings, and a device as logging sees it.
// Plain values, usable without a window.

// Logging selections, in the order of LogItems.
enum TLogItem {
    liRealTime,
    liDemand,
    liEnergy,
    liTouEnergy,
    liPulseInput,
    liCounter,
    liAnalogInput,
    liThd,
    liHarmonics,
    liHarmonics32,
    liPhaseAngle,
    LogItemCount
};

// Item groups with a file of their own in split mode, in the order of GroupFileFlags.
enum TLogGroup {
    lgRealTime,
    lgDemand,
    lgEnergy,
    lgTouEnergy,
    lgPulseInput,
    lgCounter,
    lgAnalogInput,
    lgThd,
    lgVhs,
    lgIhs,
    lgVhs32,
    lgIhs32,
    LogGroupCount
};

// Log column of one pulse input channel; an empty name heads its column "Unused".
struct TPulseInputColumn {
    QString Name;
    QString Category;
    QString Ratio = QStringLiteral("1");
    QString Unit;
};

struct TAnalogInputColumn {
    QString Name;
    QString Category;
    QString Ratio = QStringLiteral("1");
    QString Unit;
    QString Offset = QStringLiteral("0");
};

// Value buffers of one monitoring cycle, filled by the family, written by the log writers.
struct TMonitoringValues {
    QList<double> RealTime;
    QList<double> Demand;
    QList<double> Energy;
    QList<double> TouEnergy;
    QList<double> PulseInput;
    QList<double> DiCounters;
    QList<bool> DiCounterFlags;
    QList<bool> DiStates;
    QList<double> AnalogInputs;
    QList<double> Thd;
    QList<double> VoltageHarmonics;
    QList<double> CurrentHarmonics;
    QList<double> VoltageHarmonics32;
    QList<double> CurrentHarmonics32;
    QList<double> PhaseAngles;
};

// A device's logging settings as the data log settings dialog and the log files see them; the
// items in the order of TLogItem.
struct TLoggingSettings {
    bool Enabled = false;
    std::array<bool, LogItemCount> Items {};
    int Interval = 15;
    bool IntervalInSeconds = false;
    bool DurationLimited = false;
    int Duration = 1;
    int FileFormat = 0;
    int ColumnName = 1;
    QString FileName;
    QString FilePath;
    QString DefaultFileName;
    // Written back by the dialog only for the Ombrel 850 (its split-file choice follows the items).
    std::array<bool, LogGroupCount> GroupFileFlags {};
    // Read only: what the files are built from.
    QString TemplateName;
    QString FirmwareVersion;
    QList<TPulseInputColumn> PulseInputColumns;
    QList<TAnalogInputColumn> AnalogInputColumns;
    QStringList GroupList; // multi-user meters: one entry per user
};

// Who a logged device is, for the dialog's row and default file name.
struct TLoggedIdentity {
    int TypeIndex = 0;
    int ModelIndex = 0;
    QString TypeName;
    QString Memo;
    int Address = 0;
    TDeviceConnection* Connection = nullptr;
};

// The logging clock and cycle of a device: references into its form, which the logging run drives.
struct TLoggingCycle {
    std::int64_t& ElapsedSeconds;
    std::int32_t& TickBase;
    bool& RecordDue;
    int& RecordIndex;
    bool& RecordWritten;
    QDateTime& FileStartTime;
    QString& FileDateText;
    const TCycleOpenFlag& CycleOpen; // read only: opening a cycle goes through the device
    QDateTime& NextRecordTime;
    int& LostCommands;
    int& LostCountLastRecord;
    int& LostCount; // the device's cumulative lost data
    bool& InSummaryLog;
    TBackgroundWorkFlag& ClockSyncPending;
};

// One device form as background data logging sees it, whatever its class: the logic form base and
// the X-series form implement it, so that the logging run, the summary log and the data log settings
// dialog need no case per class. Main thread only.
class TLoggedForm {
public:
    virtual ~TLoggedForm() = default;

    // Its request book-keeping, where its cycles' reads are queued; nullptr for none.
    virtual TDeviceExchange* LoggedExchange() { return nullptr; }
    virtual TLoggedIdentity LoggedIdentity() const = 0;
    // Logging is on and the device is attached to a connection.
    virtual bool LoggedAndAttached() const = 0;
    virtual TLoggingSettings LoggingSettings() const = 0;
    virtual void SetLoggingSettings(const TLoggingSettings& settings) = 0;
    // The caption shows the logging marker: rebuilt now, or after the exchange in progress.
    virtual void RefreshLoggedCaption(bool afterExchange) = 0;
    virtual TLoggingCycle LoggingCycle() = 0;
    virtual bool StartMonitoringCycle() = 0;
    virtual void EndMonitoringCycle() = 0;
    virtual int MonitoringCommandCount() = 0;
    virtual int LoggingIntervalSeconds() const = 0;
    virtual int LogRowLimit() const = 0;
    // The meter has identified itself, so that the logging reads and the widths of the value buffers
    // follow its own register map: no cycle opens before.
    virtual bool IdentityKnown() const = 0;
    // It is being asked who it is again: no cycle opens until it has answered and the blocks its
    // values are decoded with have been read again.
    virtual bool RenewingIdentity() const = 0;
    // The values of the current cycle: the device's own (user -1) or a user's of a multi-user meter,
    // and the received flags (13 of the device's groups, then 13 serving every user).
    virtual TMonitoringValues LoggedValues(int user) const = 0;
    virtual QDateTime LoggedRecordTime() const = 0; // NextRecordTime of the cycle
    virtual std::array<bool, 26> LoggedGroupsReceived() const = 0;
    // Logging start: the device window shows its first Readings page.
    virtual void ShowFirstReadingPage() = 0;
    // Logging stop without window refresh: the page reads queued meanwhile go.
    virtual void ClearCommandQueue() = 0;
};
