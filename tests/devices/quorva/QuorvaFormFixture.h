#pragma once

#include "Clock.h"
#include "DeviceConnection.h"
#include "DeviceWindowLink.h"
#include "FormatSettings.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "QuorvaProfile.h"
#include "frmQuorvaForm.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The connection a classic form is attached to, as far as the form asks about it.
class QcConnection : public TDeviceConnection {
public:
    QString Name() const override { return QStringLiteral("COM1"); }
    bool IsNetworkConnection() const override { return Network; }
    bool IsRunning() const override { return Running; }
    void ResetNetworkLink() override { }

    bool Network = false;
    bool Running = true;
};

// A device window that shows a page index and records the register replies it was handed.
class QcTestWindow : public TDeviceWindowLink {
public:
    explicit QcTestWindow(int page)
        : Page(page)
    {
    }
    QWidget* Widget() override { return &Frame; }
    int CurrentPageIndex() const override { return Page; }
    void PageFrameCreated() override { }
    void UpdatePageEnabling() override { }
    void HandleExceptionReply(std::uint8_t, int) override { }
    void HandleCoilStatus(std::uint16_t, const QList<bool>&) override { }
    void HandleInputStatus(std::uint16_t, const QList<bool>&) override { }
    void HandleRegisterReply(std::uint16_t start, const QList<std::uint16_t>&) override
    {
        if (FailOn == start)
            throw std::runtime_error("page could not show the reply");
    }
    void HandleWriteReply(std::uint16_t, std::uint16_t) override { }
    void LoadSettingsToPage() override { }
    void StoreSettingsFromPage() override { }
    void ShowSettingsPage(const QString&) override { }

    int Page;
    int FailOn = -1;

private:
    QWidget Frame;
};

// One classic device at address 5 on a running serial connection, answered by the simulator's
// "Quorva" profile. Exchange() plays the connection's part for one request.
class QuorvaFormFixture : public ::testing::Test {
public:
    static QList<int> ModelChanges;

protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the form with a test window on `page`, or with `windowClass` when given.
    void Create(int modelIndex, int page = 0, TDeviceWindowClass windowClass = {});
    void LoadMeter();
    // One exchange, as the connection makes it; returns the request sent (empty when none was due).
    QString Exchange();
    QStringList Drain(int limit = 100);
    bool ExchangeUntil(const std::function<bool()>& condition, int limit = 30);

    QcTestWindow* Window() const { return Form->DeviceWindow ? CurrentWindow : nullptr; }

    FormatSettingsOverride Neutral { FormatSettings() };
    ManualClock Time { QDateTime(QDate(2024, 3, 9), QTime(13, 45, 7)) };
    std::unique_ptr<ClockScope> TimeScope;
    QcConnection Connection;
    TQuorvaProfile Meter;
    MeterSim Sim;
    std::unique_ptr<TFormQuorvaForm> Form;
    QcTestWindow* CurrentWindow = nullptr;
    int Page = 0;
    std::unique_ptr<ScriptedPrompts> Asked;
};
