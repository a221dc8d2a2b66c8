#pragma once

#include "LogFiles.h"

#include <QList>

class TFormDeviceLogic;
class TLoggedForm;

// What the logging run needs of the main window. The main window implements it and hands itself to
// its TLoggingRun; tests implement a stand-in. Main thread only.
//
//   DeviceForms()             the live logic forms, in the MDI order (front window first)
//   LoggedForms()             the live device forms of every kind (the X-series too), in that order
//   CheckLoggingCapacity()    every connection can carry its logging reads in time; at the first one
//                             that cannot, the capacity message is shown and the answer is false
//                             (by default the connection objects' own check, CheckAllLoggingCapacity)
//   StartedWithParameters()   the program was started with command-line parameters (no question)
//   LogOptions()              the [Monitoring] options that shape the log files
//   AutoTime()                [Monitoring] "AutoTime": the meters' clocks are set once a day
//   NoWindowRefresh()         only the logging reads are sent while logging runs
//   LoggingStateChanged(on)   logging started or stopped: mirror LoggingRunning, refresh the actions
//   UpdateErrorSummary()      recount the device totals and rewrite the status line's error label
//   RefreshLoggingTimes()     the open data log settings dialog refreshes its used and remaining times
//                             (by default FormMonitorPara, when it is open)
//   ReportLoggingError(text)  a failure that stopped logging
//   ReportLogWriteFailure(t)  log files that could not be written, once per run of failures
//   ReportLoggingNotice(t)    what the user should know of the logging just started, nothing failed
class TLoggingHost {
public:
    virtual ~TLoggingHost() = default;

    virtual QList<TFormDeviceLogic*> DeviceForms() const = 0;
    // Every device form that may be logged, of either kind; by default the logic forms above.
    virtual QList<TLoggedForm*> LoggedForms() const;
    virtual bool CheckLoggingCapacity();
    virtual bool StartedWithParameters() const = 0;
    virtual TLogOptions LogOptions() const = 0;
    virtual bool AutoTime() const = 0;
    virtual bool NoWindowRefresh() const = 0;
    virtual void LoggingStateChanged(bool running) = 0;
    virtual void UpdateErrorSummary() = 0;
    virtual void RefreshLoggingTimes();
    // A logging failure the user must learn of; by default an error box. A program started with
    // parameters has nobody to click it and puts it on its status line instead.
    virtual void ReportLoggingError(const QString& text);
    // Rows that could not be saved, with the files and the reasons, once when a device's files start
    // failing (the failures themselves are counted): nothing waits for a click while rows pile up. By
    // default on standard error; the main window puts it on its status line.
    virtual void ReportLogWriteFailure(const QString& text);
    // Something the user should know that is no failure (a group the meter has no values for is not
    // logged); by default a notice box, on the status line when started with parameters.
    virtual void ReportLoggingNotice(const QString& text);
};
