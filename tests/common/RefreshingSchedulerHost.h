#pragma once

#include "SchedulerHost.h"

// The scheduler's view of the main window in a test: every device window is refreshed, no logging
// runs and the status line goes nowhere.
class RefreshingSchedulerHost : public TSchedulerHost {
public:
    RefreshingSchedulerHost() { Install(this); }
    ~RefreshingSchedulerHost() override { Install(nullptr); }
    RefreshingSchedulerHost(const RefreshingSchedulerHost&) = delete;
    RefreshingSchedulerHost& operator=(const RefreshingSchedulerHost&) = delete;
    bool LoggingRunning() const override { return false; }
    bool NoWindowRefresh() const override { return false; }
    bool MultiwindowRefresh() const override { return true; }
    const TModbusDevice* ActiveDevice() const override { return nullptr; }
    QString StatusText(int) const override { return {}; }
    void SetStatusText(int, const QString&) override { }
    void UpdateErrorSummary() override { }
};
