#pragma once

#include "DeviceHost.h"
#include "DeviceLog.h"
#include "LoggingHost.h"
#include "SummaryLog.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

class TLoggedForm;

// Background data logging of the main window: start and stop, the one-second monitoring tick that
// makes records due, closes late cycles, moves the rows on, rolls the files over and starts new
// cycles, the record-ready message, and the daily clock correction. Main thread only.
//
// The main window owns one, built with itself as the host, and calls:
//   OperateStartMonitor()          its "Start Data Logging" action (also the "/L" start)
//   StopDataLogging()              its "Stop Data Logging" action after the question, and at close
//   HandleRecordReady(w, l)        its WM_RECORD_READY handler, with the message's parameters
//   LoggingRunning()               to enable the actions and refuse closing and disconnecting
//   ErrorSummaryText/Alarm(...)    in its UpdateErrorSummary, for the text and colour of LabelError
class TLoggingRun : public QObject {
    Q_OBJECT
public:
    explicit TLoggingRun(TLoggingHost& host, QObject* parent = nullptr);
    ~TLoggingRun() override;

    bool LoggingRunning() const { return Running; }

    // Checks the capacity, asks unless started with parameters, shows every device window's first
    // reading page, opens the log files of every logged device, starts the timer and runs the first
    // tick. True when logging runs.
    bool OperateStartMonitor();
    // Ends the open cycles, closes every log file and stops the timer; safe to call when stopped.
    void StopDataLogging();

    // The one-second tick (public so that tests drive it on the manual clock).
    void MonitoringTimerTimer();
    // The single-shot wait that moves the first minute-based record off the minute boundary is over.
    void AlignmentTimerTimer();
    // WM_RECORD_READY: the cycle of the device named by `device` (its object) was read completely for row
    // recordIndex.
    void HandleRecordReady(std::uintptr_t recordIndex, std::intptr_t device);

    const QTimer& MonitoringTimer() const { return Timer; }
    const QTimer& AlignmentTimer() const { return AlignTimer; }
    // The log files of a device taking part in the run, or nullptr.
    TDeviceLog* DeviceLogOf(const TLoggedForm* form) const;
    // The summary log of the run (no members when it is not kept).
    const TSummaryLog& SummaryLog() const { return Summary; }

    // The daily clock-correction request was given in the current 03:30-04:00 window.
    bool ClockSetToday = false;

private:
    struct TLoggedDevice {
        QPointer<const QObject> Alive; // the device, as an object: its life
        TLoggedForm* Form = nullptr; // valid while Alive is
        std::unique_ptr<TDeviceLog> Log;
        bool Aligning = false; // waiting for the first minute-based record to be moved off the boundary
        bool Aligned = false;
        // The cycle of the current row opened: only then is there a record to write for it.
        bool CycleStarted = false;
        // The record is due but the meter has not identified itself yet: the cycle opens once it has.
        bool AwaitingIdentity = false;
        // Its last write failed: the failure was told, the next ones are only counted until a write
        // succeeds again.
        bool WriteFailing = false;
        // A record of this run reached its row: an interval the meter cannot be read in from now on
        // still gets its (empty) row.
        bool RowsBegun = false;
        // The interval grid: the whole second of the first record and the tick count it stands on.
        QDateTime GridTime;
        std::uint32_t GridTicks = 0;
        // The time stamp of the current row, on the grid, whenever its cycle opens.
        QDateTime RowTime;
    };

    bool IsTicking(const TLoggedDevice& device) const;
    static bool IsLive(const TLoggedDevice& device) { return device.Alive && device.Form; }
    // ticks: the tick count of this monitoring tick.
    void TickLoggingClock(TLoggedDevice& device, std::uint32_t ticks);
    void DailyClockCorrection();
    // The device's record of the cycle, or `record` when given.
    void WriteRecord(TLoggedDevice& device, int recordIndex, const TLogRecord* record = nullptr);
    // The summary row, once every summed device has written its record of the cycle.
    void WriteSummaryRowWhenComplete(int row);
    void OpenFailed(const QString& error);
    // The device's files cannot be opened: it leaves the run (its rows still unsaved go to disk), is
    // counted as a logging failure and told; every other device goes on.
    void LeaveOutDevice(TLoggedDevice& device, const QString& error);
    // The groups the device's set left out that were not told yet, told without waiting for a click.
    void TellLeftOutGroups(TLoggedDevice& device);
    // Tells of rows that could not be saved, once per run of failures (`failing` remembers the run).
    void WriteFailed(bool& failing, const QString& error);
    // Starts the cycle of the device's due record; false when logging had to stop.
    bool StartCycle(TLoggedDevice& device);
    // Nothing was read for the device's interval: it shows as a logging failure.
    void CountIntervalLost(TLoggedDevice& device);
    // The row of an interval nothing could be read in, while the meter is asked again who it is.
    void WriteEmptyRecord(TLoggedDevice& device, int recordIndex);
    // The grid time of the record made due at this tick.
    QDateTime GridRowTime(TLoggedDevice& device) const;
    void SyncForm(TLoggedDevice& device);
    void DropClosedDevices();

    TLoggingHost& Host;
    TLogOptions Options;
    bool Running = false;
    QTimer Timer;
    QTimer AlignTimer;
    std::vector<TLoggedDevice> Devices; // in the MDI order (front window first) at the start
    TSummaryLog Summary;
    bool SummaryWriteFailing = false;
};

// A device takes part in logging when its logging is on and it is attached to a connection.
bool IsLoggedDevice(const TLoggedForm& form);
// The logging settings of a device as its log files need them.
TDeviceLogSettings DeviceLogSettings(const TLoggedForm& form);
// The record of the device's current cycle, stamped with NextRecordTime: per item group whether it
// arrived and its values (NaN in every column of a group that did not arrive).
TLogRecord MonitoringRecord(const TLoggedForm& form, bool empty = false);

// The text of the main window's error label: "Com Failure= N, Log Failure= M" while a connection
// runs, else empty; Alarm: the text is shown in red.
QString ErrorSummaryText(const TDeviceTotals& totals, bool anyConnectionRunning);
bool ErrorSummaryAlarm(const TDeviceTotals& totals);
