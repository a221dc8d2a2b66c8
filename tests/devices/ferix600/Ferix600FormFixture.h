#pragma once

#include "Clock.h"
#include "DeviceConnection.h"
#include "DeviceWindowLink.h"
#include "Ferix600Profile.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "frmFerix600Form.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// The connection a Ferix 600 form is attached to, as far as the form asks about it.
class TestConnection : public TDeviceConnection {
public:
    QString Name() const override { return QStringLiteral("COM1"); }
    bool IsNetworkConnection() const override { return Network; }
    bool IsRunning() const override { return Running; }
    void ResetNetworkLink() override { ++Resets; }

    bool Network = false;
    bool Running = true;
    int Resets = 0;
};

// A device window that shows a page index and records what it was handed.
class TestWindow : public TDeviceWindowLink {
public:
    explicit TestWindow(int page)
        : Page(page)
    {
    }
    QWidget* Widget() override { return &Frame; }
    int CurrentPageIndex() const override { return Page; }
    void PageFrameCreated() override { }
    void UpdatePageEnabling() override { }
    void HandleExceptionReply(std::uint8_t, int) override { }
    void HandleCoilStatus(std::uint16_t start, const QList<bool>&) override { Check(start); }
    void HandleInputStatus(std::uint16_t start, const QList<bool>&) override { Check(start); }
    void HandleRegisterReply(std::uint16_t start, const QList<std::uint16_t>& values) override
    {
        Registers.append({ start, static_cast<int>(values.size()) });
        Check(start);
        if (OnRegisters)
            OnRegisters(start, values);
    }
    void HandleWriteReply(std::uint16_t start, std::uint16_t) override
    {
        ++WriteReplies;
        Check(start);
    }
    void LoadSettingsToPage() override { }
    void StoreSettingsFromPage() override { }
    void ShowSettingsPage(const QString&) override { }

    int Page;
    QList<std::pair<std::uint16_t, int>> Registers;
    int WriteReplies = 0;
    // What a page does with a register reply, when a test plays the page.
    std::function<void(std::uint16_t, const QList<std::uint16_t>&)> OnRegisters;
    // A page that fails while showing a reply from this start register.
    std::optional<std::uint16_t> FailOn;

private:
    void Check(std::uint16_t start)
    {
        if (FailOn && *FailOn == start)
            throw std::runtime_error("page could not show the reply");
    }
    QWidget Frame;
};

// One Ferix 600 device at address 5 on a running serial connection, answered from a simulated
// meter's registers. Exchange() plays the connection's part for one request.
class Ferix600FormFixture : public ::testing::Test {
public:
    // Model changes the form asked for.
    static QList<int> ModelChanges;

protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the form for a model index, with the device window on the given page.
    void Create(int modelIndex, int page = 0);
    // Builds the form with its real device window (TFormFerix600).
    void CreateWithWindow(int modelIndex);

    // Puts Meter into the simulator as the unit at address 5.
    void LoadMeter();

    // One exchange, as the connection makes it: a priority request if there is one, else a
    // background request; the simulator serves it and its reply goes to the form's reply slots.
    // Returns the request sent (empty when nothing was due).
    QString Exchange();
    // Exchanges until both queues are empty (at most `limit`).
    QStringList Drain(int limit = 100);

    void Feed(std::uint16_t start, const QVector<std::uint16_t>& words);

    TestWindow* Window() const { return Form->DeviceWindow ? CurrentWindow : nullptr; }

    ManualClock Time { QDateTime(QDate(2024, 3, 9), QTime(13, 45, 7)) };
    std::unique_ptr<ClockScope> TimeScope;
    TestConnection Connection;
    TFerix600Profile Meter;
    MeterSim Sim;
    std::shared_ptr<TFerix600RecordLog> Log; // the simulated meter's record log (640 from 2.01 with the option)
    std::unique_ptr<TFormFerix600Form> Form;
    TestWindow* CurrentWindow = nullptr;
    int Page = 0;
    QStringList Sent;
    // Every question the form asks is answered from here; an unscripted one fails the test.
    std::unique_ptr<ScriptedPrompts> Asked;
};
