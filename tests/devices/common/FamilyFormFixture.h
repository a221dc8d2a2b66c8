#pragma once

#include "Clock.h"
#include "DeviceConnection.h"
#include "DeviceFormWidget.h"
#include "DeviceWindowLink.h"
#include "MeterSim.h"
#include "Prompts.h"
#include "frmDeviceLogic.h"
#include "frmPassword.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

// The connection a family's form is attached to, as far as the form asks about it.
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
    void HandleInputStatus(std::uint16_t start, const QList<bool>&) override
    {
        ++Inputs;
        Check(start);
    }
    void HandleRegisterReply(std::uint16_t start, const QList<std::uint16_t>& values) override
    {
        Registers.append({ start, static_cast<int>(values.size()) });
        if (OnRegisters)
            OnRegisters(start, values);
        Check(start);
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
    int Inputs = 0;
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

// How a family's connection and device factory differ from the next one's.
struct FamilyFormOptions {
    // The meter also answers reads at 254, and the connection takes those replies.
    bool Answers254 = false;
    // A simulated socket close loses the reply like a missing one.
    bool CloseSocketDrops = true;
    // The window is built again even when the meter's model was not recognised.
    bool RebuildOnUnknownModel = true;
    // The fixture itself fails the test on an unscripted question.
    bool FailUnexpectedQuestions = false;
};

// One exchange, as the connection makes it: a priority request if there is one, else a background
// request; the simulator serves it and its reply goes to the form's reply slots. Returns the
// request sent (empty when nothing was due).
QString ExchangeWithSim(TModbusDevice& form, MeterSim& sim, const FamilyFormOptions& options);

// Function-03 reads written short, "0800/0F" -> "01,03,08,00,00,0F" (a token with commas is taken as it
// stands): requests as queued, address placeholder first.
QStringList Queued(const QString& notation);
// The same, as the device at address `address` sends them.
QStringList SentTo(int address, const QString& notation);

// The window class a family's form is built with: the logic base's, unless the form (one with a
// logic class of its own) names its own.
template <class FormT, class = void> struct FormWindowClass {
    using Type = TDeviceWindowClass;
};
template <class FormT> struct FormWindowClass<FormT, std::void_t<typename FormT::TWindowClass>> {
    using Type = typename FormT::TWindowClass;
};

// One device of a family at address 5 on a running serial connection, answered from a simulated
// meter's registers. Exchange() plays the connection's part for one request.
template <class FormT, class ProfileT> class FamilyFormFixture : public ::testing::Test {
public:
    // Model changes the form asked for.
    inline static QList<int> ModelChanges;

protected:
    explicit FamilyFormFixture(FamilyFormOptions options)
        : Options(options)
    {
    }

    void SetUp() override
    {
        TimeScope = std::make_unique<ClockScope>(Time);
        ModelChanges.clear();
        TFormDeviceLogic::SetModelChangeHandler(Options.RebuildOnUnknownModel ? ApplyModel : ApplyKnownModel);
        // The program's password prompt, as the device factory installs it.
        TDeviceFormBase::SetPasswordGate(&PassDevicePasswordGate);
        Asked = std::make_unique<ScriptedPrompts>();
        if (Options.FailUnexpectedQuestions)
            Asked->Unexpected = [](const QString& q) { ADD_FAILURE() << "unexpected question: " << q.toStdString(); };
    }

    void TearDown() override
    {
        FormHost.reset();
        Form.reset();
        TFormDeviceLogic::SetModelChangeHandler(nullptr);
        Asked.reset();
        TimeScope.reset();
    }

    // Builds the form for a model index, with a test window on `page`, or with `windowClass` when given.
    void Create(int modelIndex, int page = 0, typename FormWindowClass<FormT>::Type windowClass = {})
    {
        Page = page;
        if (!windowClass)
            windowClass = [this](auto&) {
                auto window = std::make_unique<TestWindow>(Page);
                CurrentWindow = window.get();
                return window;
            };
        Form = std::make_unique<FormT>(nullptr, modelIndex, std::move(windowClass));
        HostForm();
        Form->FormCreate();
        Form->DeviceAddress = 5;
        Form->DeviceMemo = QStringLiteral("Feeder");
        Form->SetConnection(&Connection);
        Form->SetCaption(Form->DeviceCaption(Form->Caption()));
        LoadMeter();
    }

    // Gives the form the widget that hosts it in the program (its window is built in it, with the form's
    // font and size); the device stays the fixture's.
    void HostForm()
    {
        FormHost.reset();
        if (Form)
            FormHost = std::make_unique<TDeviceFormWidget>(*Form);
    }

    // Puts Meter into the simulator as the unit at address 5 (also answering at 254 where the family does).
    virtual void LoadMeter()
    {
        Sim.RemoveUnit(5);
        Meter.ApplyTo(Sim, 5);
        if (Options.Answers254)
            Sim.SetAlias(254, 5);
    }

    QString Exchange()
    {
        QString request = ExchangeWithSim(*Form, Sim, Options);
        if (!request.isEmpty())
            Sent += request;
        return request;
    }

    // Exchanges until both queues are empty (at most `limit`).
    QStringList Drain(int limit = 100)
    {
        QStringList sent;
        while (limit-- > 0 && (!Form->PriorityQueue.isEmpty() || !Form->CommandQueue.isEmpty()))
            sent += Exchange();
        return sent;
    }

    // Exchanges until `condition` holds (at most `limit`); false when it never did.
    bool ExchangeUntil(const std::function<bool()>& condition, int limit = 30)
    {
        while (!condition()) {
            if (limit-- <= 0)
                return false;
            Exchange();
        }
        return true;
    }

    void Feed(std::uint16_t start, const QVector<std::uint16_t>& words) { Form->DeliverRegisters(start, words); }

    TestWindow* Window() const { return Form->DeviceWindow ? CurrentWindow : nullptr; }

    FamilyFormOptions Options;
    ManualClock Time { QDateTime(QDate(2024, 3, 9), QTime(13, 45, 7)) };
    std::unique_ptr<ClockScope> TimeScope;
    TestConnection Connection;
    ProfileT Meter;
    MeterSim Sim;
    std::unique_ptr<FormT> Form;
    std::unique_ptr<TDeviceFormWidget> FormHost;
    TestWindow* CurrentWindow = nullptr;
    int Page = 0;
    QStringList Sent;
    // Every question the form asks is answered from here; an unscripted one fails the test.
    std::unique_ptr<ScriptedPrompts> Asked;

private:
    // What the device factory does when a meter identifies as another model: the window goes, the
    // model of the family is taken, and the window is built again (not while the type is wrong).
    static void ApplyModel(TFormDeviceLogic& form, int detected)
    {
        ModelChanges.append(detected);
        form.FreeDeviceWindow();
        if (detected >= 0)
            form.ModelIndex = detected;
        form.ModelChangePending = false;
        form.CreateDeviceWindowFrame();
    }
    // The same, for a family whose window stays down while the model is unknown.
    static void ApplyKnownModel(TFormDeviceLogic& form, int detected)
    {
        ModelChanges.append(detected);
        form.FreeDeviceWindow();
        if (detected >= 0)
            form.ModelIndex = detected;
        form.ModelChangePending = false;
        if (detected >= 0)
            form.CreateDeviceWindowFrame();
    }
};
