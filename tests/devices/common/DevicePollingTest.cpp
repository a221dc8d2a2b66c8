// The cyclic turn of the logic base as every family's real form takes it: the clock write's turn,
// and the page's cyclic sequence built once per page and poll state rather than at every read.

#include "TestFamilyFixture.h"

#include "Clock.h"
#include "frmFerix600Form.h"
#include "frmOmbrel850Form.h"
#include "frmQuorvaForm.h"
#include "frmQuorvaKForm.h"
#include "frmQuorvaP5Form.h"
#include "frmQuorvaRForm.h"
#include "glbFerix600Reads.h"
#include "glbOmbrel850Reads.h"
#include "glbQuorvaPReads.h"
#include "glbQuorvaRReads.h"
#include "glbQuorvaReads.h"

#include <QSet>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>

namespace {

// One turn as a connection takes it for a single device; the reply answers the request without
// anything for the family to decode. Returns the request handed out ("" for none).
QString Turn(TModbusDevice& device)
{
    QString command;
    if (!device.NextPriorityCommand(command))
        device.NextBackgroundCommand(command);
    if (!command.isEmpty())
        device.DeliverOtherReply(static_cast<std::uint8_t>(command.section(',', 1, 1).toUInt(nullptr, 16)));
    device.ReplyFinished();
    return command;
}

// A family's form that counts the builds of its cyclic sequence.
template <class Form> class TCountingForm : public Form {
public:
    TCountingForm(TDeviceWindowClass windowClass, int& builds)
        : Form(nullptr, 0, std::move(windowClass))
        , Builds(builds)
    {
    }

protected:
    QStringList BuildCyclicSequence(int page) const override
    {
        ++Builds;
        return Form::BuildCyclicSequence(page);
    }

private:
    int& Builds;
};

// What a family's cyclic reads follow.
struct TPollState {
    int Page = 0;
    QString Firmware;
    int Model = 0;
    bool Network = false;
    int Extra = 0; // a family's own: Quorva K's sampling period
};

// A family form at address 5 on a connection of its own, with a window on a page.
struct TPolled {
    std::unique_ptr<TTestConnection> Connection = std::make_unique<TTestConnection>();
    std::shared_ptr<TTestDeviceWindow*> Window = std::make_shared<TTestDeviceWindow*>(nullptr);
    std::unique_ptr<int> Builds = std::make_unique<int>(0);
    std::unique_ptr<TFormDeviceLogic> Form;
};

using TExtraSetter = void (*)(TFormDeviceLogic& form, int value);

template <class Form> TPolled MakePolled()
{
    TPolled p;
    p.Form = std::make_unique<TCountingForm<Form>>(
        [slot = p.Window](TFormDeviceLogic& owner) {
            auto window = std::make_unique<TTestDeviceWindow>(owner.DeviceForm());
            *slot = window.get();
            return window;
        },
        *p.Builds);
    p.Form->FormCreate();
    p.Form->DeviceAddress = 5;
    p.Form->SetConnection(p.Connection.get());
    return p;
}

void Apply(TPolled& p, const TPollState& s, TExtraSetter setExtra)
{
    (*p.Window)->PageIndex = s.Page;
    p.Form->FirmwareVersion = s.Firmware;
    p.Form->ModelIndex = s.Model;
    p.Connection->Network = s.Network;
    if (setExtra)
        setExtra(*p.Form, s.Extra);
}

// ---- The clock write's turn ----

// A device under test: a logic form of the base, or the X-series form with its own turn.
struct TClockSubject {
    std::unique_ptr<TTestConnection> Connection = std::make_unique<TTestConnection>();
    std::unique_ptr<QObject> Owner;
    TModbusDevice* Device = nullptr;
    TBackgroundWorkFlag* ClockSyncPending = nullptr;
};

template <class Form> TClockSubject MakeClockSubject(int page, const QString& firmware, int model)
{
    TClockSubject s;
    auto window = std::make_shared<TTestDeviceWindow*>(nullptr);
    auto form = std::make_unique<Form>(nullptr, model, [window](TFormDeviceLogic& owner) {
        auto w = std::make_unique<TTestDeviceWindow>(owner.DeviceForm());
        *window = w.get();
        return w;
    });
    form->FormCreate();
    form->DeviceAddress = 5;
    form->FirmwareVersion = firmware;
    form->SetConnection(s.Connection.get());
    (*window)->PageIndex = page;
    s.Device = form.get();
    s.ClockSyncPending = &form->ClockSyncPending;
    s.Owner = std::move(form);
    return s;
}

TClockSubject MakeQuorvaRSubject(int page)
{
    TClockSubject s;
    auto form = std::make_unique<TFormQuorvaRForm>(nullptr, 4, TQuorvaRWindowClass());
    form->FormCreate();
    form->DeviceAddress = 5;
    form->SetConnection(s.Connection.get());
    form->PageIndex = page;
    s.Device = form.get();
    s.ClockSyncPending = &form->ClockSyncPending;
    s.Owner = std::move(form);
    return s;
}

// The clock write takes one turn of a page's rotation, and the rotation goes on where it was: the
// requests around it are those of a device that was never asked to set its clock.
TEST(DevicePolling, AClockWriteTakesOneTurnAndTheRotationResumesWhereItWas)
{
    ManualClock time(QDateTime(QDate(2024, 3, 9), QTime(13, 45, 7)));
    ClockScope timeScope(time);
    const QDateTime now = time.Now();
    const struct {
        const char* Family;
        std::function<TClockSubject()> Make;
        QString ClockWrite;
    } cases[] = {
        { "Quorva K", [] { return MakeClockSubject<TFormQuorvaKForm>(0, "3.02", 1); },
            QuorvaKClockWrite(now, "3.02", 1) },
        { "Quorva-P", [] { return MakeClockSubject<TFormQuorvaP5Form>(1, "3.02", 1); },
            QuorvaPClockWrite(now, "3.02", 1) },
        { "Ombrel 850", [] { return MakeClockSubject<TFormOmbrel850Form>(0, "2.10", 2); }, Ombrel850ClockWrite(now) },
        { "classic Quorva", [] { return MakeClockSubject<TFormQuorvaForm>(Quorva::pgThd, "2.00", 0); },
            Quorva::ClockWrite(now) },
        { "Ferix 600", [] { return MakeClockSubject<TFormFerix600Form>(fpRealTime, "1.50", 1); },
            Ferix600ClockWrite(now.date(), now.time()) },
        { "Quorva-R", [] { return MakeQuorvaRSubject(2); }, QuorvaR::ClockWrite(now) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Family);
        TClockSubject reference = c.Make();
        QStringList expected;
        for (int k = 0; k < 7; ++k)
            expected += Turn(*reference.Device);
        // The page rotates through several reads, so a lost or repeated step shows.
        ASSERT_GE(QSet<QString>(expected.begin(), expected.end()).size(), 3) << expected.join(' ').toStdString();

        TClockSubject subject = c.Make();
        QStringList sent;
        sent += Turn(*subject.Device);
        sent += Turn(*subject.Device);
        *subject.ClockSyncPending = true;
        const QString clock = Turn(*subject.Device);
        EXPECT_EQ(clock, "05" + c.ClockWrite.mid(2));
        EXPECT_FALSE(*subject.ClockSyncPending);
        for (int k = 0; k < 5; ++k)
            sent += Turn(*subject.Device);
        EXPECT_EQ(sent, expected);
    }
}

// ---- The cached cyclic sequence ----

// Each family's sequence is built again when the page or a part of the poll state changes, at the
// very turn after, and not at the turns between; every request is the one a form built in that
// state hands out at the same step.
TEST(DevicePolling, TheCyclicSequenceIsBuiltAgainOnlyWhenThePageOrThePollStateChanges)
{
    const TExtraSetter fastSampling
        = [](TFormDeviceLogic& form, int value) { static_cast<TFormQuorvaKForm&>(form).FastSamplingPeriod = value; };
    const struct {
        const char* Family;
        TPolled (*Make)();
        TPollState Start;
        TPollState Changed; // each part in turn
        TExtraSetter SetExtra;
    } cases[] = {
        { "Quorva K", MakePolled<TFormQuorvaKForm>, { 0, "1.30", 0, false, 0 }, { 39, "3.02", 1, true, 1 },
            fastSampling },
        { "Quorva-P", MakePolled<TFormQuorvaP5Form>, { 1, "2.05", 0, false }, { 2, "3.02", 1, true }, nullptr },
        { "Ombrel 850", MakePolled<TFormOmbrel850Form>, { 0, "2.00", 0, false }, { 1, "2.10", 2, true }, nullptr },
        { "classic Quorva", MakePolled<TFormQuorvaForm>, { Quorva::pgThd, "1.00", 0, false },
            { Quorva::pgMaxMin, "2.00", 1, true }, nullptr },
    };
    const struct {
        const char* Part;
        void (*Change)(TPollState& state, const TPollState& changed);
    } parts[] = {
        { "page", [](TPollState& s, const TPollState& c) { s.Page = c.Page; } },
        { "firmware", [](TPollState& s, const TPollState& c) { s.Firmware = c.Firmware; } },
        { "model", [](TPollState& s, const TPollState& c) { s.Model = c.Model; } },
        { "network connection", [](TPollState& s, const TPollState& c) { s.Network = c.Network; } },
        { "family's own state", [](TPollState& s, const TPollState& c) { s.Extra = c.Extra; } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Family);
        TPolled polled = c.Make();
        TPollState state = c.Start;
        int builds = 0;
        // The request of a form just built in `state`, at the subject's step.
        const auto checkTurn = [&] {
            TPolled twin = c.Make();
            Apply(twin, state, c.SetExtra);
            twin.Form->CyclicStep = polled.Form->CyclicStep;
            twin.Form->CyclicPageIndex = polled.Form->CyclicPageIndex;
            const QString expected = Turn(*twin.Form);
            EXPECT_EQ(Turn(*polled.Form), expected);
        };
        const auto turns = [&](const char* when) {
            SCOPED_TRACE(when);
            for (int k = 0; k < 4; ++k)
                checkTurn();
            EXPECT_EQ(*polled.Builds, builds) << "built at a turn with nothing changed";
        };

        Apply(polled, state, c.SetExtra);
        checkTurn();
        EXPECT_EQ(*polled.Builds, ++builds);
        turns("start");
        for (const auto& part : parts) {
            SCOPED_TRACE(part.Part);
            if (std::string_view(part.Part) == "family's own state" && !c.SetExtra)
                continue;
            part.Change(state, c.Changed);
            Apply(polled, state, c.SetExtra);
            checkTurn();
            EXPECT_EQ(*polled.Builds, ++builds) << "not built again after the change";
            turns("after the change");
        }
    }
}

// The Ombrel 850's log pages hand their turn to the record loop: nothing is built or handed out,
// the loop is queued.
TEST(DevicePolling, OmbrelLogPagesPollThroughTheirRecordLoop)
{
    TPolled polled = MakePolled<TFormOmbrel850Form>();
    for (int page : { 5, 6 }) {
        SCOPED_TRACE(page);
        polled.Form->CommandQueue.clear();
        Apply(polled, { page, "2.10", 2, false }, nullptr);
        const int builds = *polled.Builds;
        QString command = QStringLiteral("x");
        polled.Form->NextCyclicCommand(command);
        EXPECT_EQ(command, "");
        EXPECT_EQ(polled.Form->CommandQueue, Ombrel850RecordLoop(page));
        EXPECT_EQ(*polled.Builds, builds);
    }
}

} // namespace
