/*
 * Plays the main window's part for logging tests that run without one. Constructing the host
 * registers it as scheduler host and main window link, and destroying it withdraws both. A test
 * fills the public lists, options and run pointer, which the overrides read back; the other
 * queries give fixed answers. Messages addressed to the object named by MessageReceiver() arrive
 * in customEvent, which hands them to the logging run.
 */
#pragma once

// For the tests that log several meters of one line against the simulator.

#include "DeviceLogging.h"
#include "LoggingHost.h"
#include "LoggingRun.h"
#include "MainWindowLink.h"
#include "Messages.h"
#include "SchedulerHost.h"
#include "frmDeviceLogic.h"

#include <QObject>

// The main window as the connection object, the devices and the logging run see it.
class TLoggedLineHost : public QObject, public TSchedulerHost, public TMainWindowLink, public TLoggingHost {
public:
    TLoggedLineHost()
    {
        TSchedulerHost::Install(this);
        TMainWindowLink::Install(this);
    }
    ~TLoggedLineHost() override
    {
        // Clears both registrations without checking who holds them, so two hosts must not overlap
        // in lifetime.
        TSchedulerHost::Install(nullptr);
        TMainWindowLink::Install(nullptr);
    }

    // False until a test sets Run, and again once it resets it to null.
    bool LoggingRunning() const override { return Run && Run->LoggingRunning(); }
    bool NoWindowRefresh() const override { return false; }
    bool MultiwindowRefresh() const override { return false; }
    const TModbusDevice* ActiveDevice() const override { return nullptr; }
    QString StatusText(int) const override { return {}; }
    void SetStatusText(int, const QString&) override { }
    void UpdateErrorSummary() override { }

    QObject* MessageReceiver() override { return this; }
    void RefreshDeviceRow(TModbusDevice&) override { }
    void ApplyWindowCountLimit(QWidget*) override { }
    int MaxSheetRows() const override { return 65536; }
    int ExcelSheetMaxRow() const override { return 64800; }
    bool PasswordAlways() const override { return true; }

    QList<TFormDeviceLogic*> DeviceForms() const override { return Forms; }
    QList<TLoggedForm*> LoggedForms() const override { return Logged; }
    bool CheckLoggingCapacity() override { return true; }
    bool StartedWithParameters() const override { return true; }
    TLogOptions LogOptions() const override { return Options; }
    bool AutoTime() const override { return false; }
    void LoggingStateChanged(bool) override { }
    void RefreshLoggingTimes() override { }

    // Plain pointers, not owned here: a listed form must outlive its use through these lists.
    QList<TFormDeviceLogic*> Forms;
    QList<TLoggedForm*> Logged; // the logic forms and the X-series forms
    TLogOptions Options;
    TLoggingRun* Run = nullptr;

protected:
    void customEvent(QEvent* event) override
    {
        // The message's kind is not checked: each one is taken as a finished record, and dropped
        // while Run is null.
        if (const TMessage* message = Messages::FromEvent(event); message && Run)
            Run->HandleRecordReady(message->WParam, message->LParam);
    }
};
