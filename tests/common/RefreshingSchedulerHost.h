#pragma once

#include "SchedulerHost.h"

// The scheduler's view of the main window in a test: every device window is refreshed, no logging
// runs, the status line goes nowhere and the active device is the one the test names.
class RefreshingSchedulerHost : public TSchedulerHost {
public:
    RefreshingSchedulerHost() { Install(this); }
    ~RefreshingSchedulerHost() override { Install(nullptr); }
    RefreshingSchedulerHost(const RefreshingSchedulerHost&) = delete;
    RefreshingSchedulerHost& operator=(const RefreshingSchedulerHost&) = delete;

    const TModbusDevice* Active = nullptr;

    bool LoggingRunning() const override { return false; }
    bool NoWindowRefresh() const override { return false; }
    bool MultiwindowRefresh() const override { return true; }
    const TModbusDevice* ActiveDevice() const override { return Active; }
    QString StatusText(int) const override { return {}; }
    void SetStatusText(int, const QString&) override { }
    void UpdateErrorSummary() override { }
};
