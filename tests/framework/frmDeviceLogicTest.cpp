#include "TestFamilyFixture.h"

#include "Clock.h"
#include "DeviceFormWidget.h"
#include "Prompts.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const QString PageRead = QStringLiteral("01,03,10,00,00,1D");
const QString CoilWrite = QStringLiteral("01,05,00,00,FF,00");

// ---- Leading field ----

TEST(DeviceRequests, SlaveAddressGoesIntoTheLeadingFieldOfBothQueues)
{
    const struct {
        QString Queued;
        std::uint8_t Address;
        QString Sent;
    } cases[] = {
        { "99,03,F0,00,00,09", 5, "05,03,F0,00,00,09" }, // identification marker
        { "01,03,10,00,00,1D", 247, "F7,03,10,00,00,1D" }, { "f7,03,10,00,00,1D", 1, "01,03,10,00,00,1D" },
        { "0a,03,10,00,00,1D", 12, "0C,03,10,00,00,1D" }, { "fe,03,f0,60,00,03", 5, "fe,03,f0,60,00,03" }, // 254 passes
        { "00,06,00,10,00,01", 5, "00,06,00,10,00,01" }, // a broadcast stays one
        { "F8,03,10,00,00,01", 5, "F8,03,10,00,00,01" }, // 248..255 are no slave addresses
        { "x1,03,10,00,00,01", 5, "x1,03,10,00,00,01" }, // not hexadecimal: counts as 0
    };
    for (const auto& c : cases) {
        for (bool priority : { true, false }) {
            auto device = MakeDevice(c.Address);
            if (priority)
                device->PriorityQueue.append(c.Queued);
            else
                device->CommandQueue.append(c.Queued);
            QString sent;
            EXPECT_EQ(device->NextPriorityCommand(sent), priority);
            if (!priority)
                device->NextBackgroundCommand(sent);
            EXPECT_EQ(sent, c.Sent) << c.Queued.toStdString();
            EXPECT_EQ(device->LastCommand, c.Sent);
            EXPECT_EQ(device->LastCommandKind, priority ? ckPriority : ckCommandQueue);
            EXPECT_EQ(device->IdentificationPending, priority && c.Queued.startsWith("99"));
            EXPECT_EQ(device->SentCount, 1);
        }
    }
}

TEST(DeviceRequests, AddressOutsideTheSlaveRangeIsNeverPutIntoARequest)
{
    for (int address : { 0, 248, 255 }) {
        auto device = MakeDevice(static_cast<std::uint8_t>(address));
        device->PriorityQueue = QStringList { "99,03,F0,00,00,09", "fe,03,f0,60,00,03" };
        device->CommandQueue = QStringList { PageRead };
        device->CyclicReads[0] = QStringList { PageRead };

        QString sent;
        ASSERT_TRUE(device->NextPriorityCommand(sent));
        EXPECT_EQ(sent, "fe,03,f0,60,00,03") << address; // the marker is dropped, 254 still passes
        sent.clear();
        EXPECT_FALSE(device->NextPriorityCommand(sent));
        device->NextBackgroundCommand(sent); // queued read dropped, then the cyclic read dropped
        EXPECT_EQ(sent, "");
        EXPECT_EQ(device->SentCount, 1);
        EXPECT_EQ(device->LostCount, 3);
        EXPECT_EQ(device->CommStatus, csFailure);
        EXPECT_TRUE(device->CommandQueue.isEmpty());
    }
}

// ---- Order of requests ----

TEST(DeviceRequests, PriorityQueueDrainsBeforeQueuedThenCyclicReads)
{
    auto device = MakeDevice(7);
    device->CyclicReads[0] = QStringList { "01,03,20,00,00,02", "01,03,21,00,00,02" };
    device->CommandQueue = QStringList { "01,10,30,00,00,01,02,00,05", "01,03,30,00,00,01" };
    device->PriorityQueue = QStringList { "01,03,40,00,00,01" };
    QStringList sent;
    for (int i = 0; i < 6; ++i)
        sent << Exchange(*device);
    EXPECT_EQ(sent,
        QStringList({ "07,03,40,00,00,01", "07,10,30,00,00,01,02,00,05", "07,03,30,00,00,01", "07,03,20,00,00,02",
            "07,03,21,00,00,02", "07,03,20,00,00,02" }));

    device->PriorityQueue.append("01,03,50,00,00,01"); // a priority request comes before the next cyclic read
    EXPECT_EQ(Exchange(*device), "07,03,50,00,00,01");
    EXPECT_EQ(Exchange(*device), "07,03,21,00,00,02");
    EXPECT_EQ(device->SentCount, 8);
}

TEST(DeviceRequests, CyclicSequenceRestartsWhenThePageChanges)
{
    auto device = MakeDevice();
    device->CyclicReads[0] = QStringList { "01,03,00,00,00,01", "01,03,00,01,00,01" };
    device->CyclicReads[3] = QStringList { "01,03,03,00,00,01", "01,03,03,01,00,01" };
    EXPECT_EQ(Exchange(*device), "05,03,00,00,00,01");
    device->Window()->PageIndex = 3;
    EXPECT_EQ(Exchange(*device), "05,03,03,00,00,01");
    EXPECT_EQ(Exchange(*device), "05,03,03,01,00,01");
    device->Window()->PageIndex = 0;
    EXPECT_EQ(Exchange(*device), "05,03,00,00,00,01"); // back on the first page: from the start again
    EXPECT_EQ(device->CyclicPageIndex, 0);

    device->FreeDeviceWindow(); // minimised: reads go on for page -1
    device->CyclicReads[-1] = QStringList { "01,03,FF,00,00,01" };
    EXPECT_EQ(Exchange(*device), "05,03,FF,00,00,01");
    EXPECT_EQ(device->CyclicPageIndex, -1);
    EXPECT_EQ(device->CyclicStep, 1);
}

// Counts the asks for a cyclic read, and hands out a clock write when one is due, as the families do.
class TCountingFamily : public TTestFamily {
public:
    TCountingFamily()
        : TTestFamily(0, false)
    {
    }
    int Asked = 0;
    void NextCyclicCommand(QString& command) override
    {
        ++Asked;
        if (ClockSyncPending) {
            ClockSyncPending = false;
            command = QStringLiteral("01,10,10,40,00,06,0C");
            return;
        }
        TTestFamily::NextCyclicCommand(command);
    }
};

// A device without a window and nothing to send is asked once, not at every idle turn; whatever can
// give it something to send (a clock set, a request and its reply, another connection) is still sent
// at the next turn.
TEST(DeviceRequests, WindowlessDeviceWithNothingToSendIsNotAskedAgainUntilSomethingHappens)
{
    TCountingFamily device;
    device.FormCreate();
    device.DeviceAddress = 5;
    ASSERT_EQ(device.DeviceWindow, nullptr);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Exchange(device), "");
    EXPECT_EQ(device.Asked, 1);

    device.ClockSyncPending = true;
    EXPECT_EQ(Exchange(device), "05,10,10,40,00,06,0C");
    EXPECT_EQ(Exchange(device), "");
    EXPECT_EQ(device.Asked, 3); // after a request, asked once more

    // A reply to a priority request may change what the family reads (a firmware, a model).
    device.PriorityQueue.append(PageRead);
    EXPECT_EQ(Exchange(device), "05,03,10,00,00,1D");
    device.CyclicReads[-1] = QStringList { "01,03,FF,00,00,01" };
    EXPECT_EQ(Exchange(device), "05,03,FF,00,00,01");

    device.CyclicReads.clear();
    EXPECT_EQ(Exchange(device), "");
    const int asked = device.Asked;
    TTestConnection connection;
    device.SetConnection(&connection);
    device.CyclicReads[-1] = QStringList { "01,03,FE,00,00,01" };
    EXPECT_EQ(Exchange(device), "05,03,FE,00,00,01");
    EXPECT_EQ(device.Asked, asked + 1);
    device.SetConnection(nullptr);
}

// ---- Retries and give-up ----

TEST(DeviceRetries, FailedRequestIsSentFourTimesThenGivenUp)
{
    for (bool priority : { true, false }) {
        for (TOutcome failure : { TOutcome::NoReply, TOutcome::Damaged, TOutcome::NotDelivered }) {
            auto device = MakeDevice();
            TTestConnection connection;
            device->SetConnection(&connection);
            device->CyclicReads[0] = QStringList { "01,03,20,00,00,02" };
            if (priority)
                device->PriorityQueue.append(PageRead);
            else
                device->CommandQueue.append(PageRead);
            device->CommandQueue.append("01,03,30,00,00,01");

            for (int send = 1; send <= 4; ++send) {
                EXPECT_EQ(Exchange(*device, failure), "05,03,10,00,00,1D") << send;
                EXPECT_EQ(device->FailedSends(priority ? ckPriority : ckCommandQueue), send % 4);
                EXPECT_EQ(device->CommStatus, send < 4 ? csUnknown : csFailure);
            }
            EXPECT_EQ(device->LostCount, 1);
            EXPECT_EQ(device->LostCommands, priority ? 1 : 0);
            EXPECT_EQ(device->ErrorCount, 4);
            EXPECT_EQ(device->NoResponseCount, failure == TOutcome::NoReply ? 4 : 0);
            EXPECT_EQ(connection.LinkResets, 3); // before each repeat
            EXPECT_EQ(Exchange(*device), "05,03,30,00,00,01"); // moves on
            EXPECT_EQ(device->CommStatus, csNormal);
        }
    }
}

// The count of sends is the repeated request's own: answers to the logging cycle's reads between
// the repeats of a page read (they go first) do not start it again; the page read is given up after
// its fourth send and the confirmed write queued behind it goes out.
TEST(DeviceRetries, AnswersToOtherRequestsBetweenRepeatsKeepTheCount)
{
    auto device = MakeDevice();
    TTestConnection connection;
    device->SetConnection(&connection);
    device->CommandQueue.append(PageRead);
    device->CommandQueue.append("01,10,30,00,00,01,02,00,05");
    for (int send = 1; send <= 4; ++send) {
        EXPECT_EQ(Exchange(*device, TOutcome::NoReply), "05,03,10,00,00,1D") << send;
        device->PriorityQueue.append("01,03,40,00,00,01");
        EXPECT_EQ(Exchange(*device, TOutcome::Registers), "05,03,40,00,00,01");
        EXPECT_EQ(device->FailedSends(ckCommandQueue), send % 4);
    }
    EXPECT_EQ(device->LostCount, 1);
    EXPECT_EQ(Exchange(*device, TOutcome::WriteEcho), "05,10,30,00,00,01,02,00,05");
    EXPECT_EQ(device->CommStatus, csNormal);

    // An answer to the request itself ends its repeats: a later failure of it counts from the first.
    device->CommandQueue.append(PageRead);
    Exchange(*device, TOutcome::NoReply);
    Exchange(*device, TOutcome::NoReply);
    EXPECT_EQ(device->FailedSends(ckCommandQueue), 2);
    EXPECT_EQ(Exchange(*device, TOutcome::Registers), "05,03,10,00,00,1D");
    EXPECT_EQ(device->FailedSends(ckCommandQueue), 0);
    device->CommandQueue.append(PageRead);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Exchange(*device, TOutcome::NoReply), "05,03,10,00,00,1D");
    EXPECT_EQ(device->LostCount, 1);
    EXPECT_EQ(device->CommandQueue.first(), "05,03,10,00,00,1D"); // still to be repeated once more
}

// A write that reaches no meter is told, never kept in silence: one given up, with why, and the
// writes waiting while the meter is gone (its identification kept asking), which are dropped.
TEST(DeviceRetries, AWriteThatReachesNoMeterIsToldAndNeverKeptWaiting)
{
    const QString write = QStringLiteral("01,10,30,00,00,01,02,00,05");
    struct TCase {
        int Gateway; // the gateway's exception code, 0: no reply at all
        const char* Why;
    };
    for (const TCase& c : { TCase { 0x0B, "the gateway reports that the meter did not respond (exception 0Bh)" },
             TCase { 0x0A, "the gateway reports no path to the meter (exception 0Ah)" },
             TCase { 0, "the meter did not respond" } }) {
        SCOPED_TRACE(c.Why);
        ScriptedPrompts asked;
        asked.Answer(PromptAnswer::Ok).Answer(PromptAnswer::Ok);
        auto device = MakeDevice();
        device->CommandQueue.append(write);
        const auto fail = [&] {
            QString sent;
            if (!device->NextPriorityCommand(sent))
                device->NextBackgroundCommand(sent);
            if (c.Gateway)
                device->CountGatewayRefusal(c.Gateway);
            else
                device->CountResponseError(true);
            device->ReplyFinished();
            return sent;
        };
        for (int send = 1; send <= 4; ++send) {
            EXPECT_EQ(fail(), "05,10,30,00,00,01,02,00,05");
            EXPECT_EQ(asked.Asked().size(), send < 4 ? 0 : 1);
        }
        ASSERT_EQ(asked.Asked().size(), 1);
        EXPECT_EQ(asked.Asked()[0].Icon, PromptIcon::Warning);
        EXPECT_EQ(asked.Asked()[0].Text,
            QStringLiteral("A command to the meter was given up after 4 attempts: %1. It may not have been applied.")
                .arg(QLatin1String(c.Why)));
        EXPECT_TRUE(device->CommandQueue.isEmpty());

        // Confirmed while the meter is gone: it waits behind the identification, which is asked
        // for ever. Once that has used its sends, the writes go with a word; the reads stay.
        TTestConnection connection;
        device->SetConnection(&connection);
        ASSERT_TRUE(device->QueueIdentifyAndPageReads());
        device->CommandQueue.append(write);
        device->CommandQueue.append(PageRead);
        device->CommandQueue.append("01,06,30,10,00,01");
        const int lost = device->LostCount;
        for (int send = 1; send <= 4; ++send)
            EXPECT_EQ(fail(), "05,03,F0,00,00,09");
        EXPECT_EQ(device->CommandQueue, QStringList({ PageRead }));
        EXPECT_EQ(device->LostCount, lost + 2);
        ASSERT_EQ(asked.Asked().size(), 2);
        EXPECT_EQ(asked.Asked()[1].Text,
            QStringLiteral("2 commands waiting for the meter were not sent: %1.").arg(QLatin1String(c.Why)));
        EXPECT_EQ(fail(), "05,03,F0,00,00,09") << "the identification is still asked";
        EXPECT_EQ(asked.Asked().size(), 2);
        device->SetConnection(nullptr);
    }
}

TEST(DeviceRetries, WriteCoilIsNeverRepeated)
{
    for (bool priority : { true, false }) {
        ScriptedPrompts asked;
        asked.Answer(PromptAnswer::Ok);
        auto device = MakeDevice(5);
        TTestConnection connection;
        device->SetConnection(&connection);
        if (priority)
            device->PriorityQueue.append(CoilWrite);
        else
            device->CommandQueue.append(CoilWrite);
        EXPECT_EQ(Exchange(*device, TOutcome::NoReply), "05,05,00,00,FF,00");
        EXPECT_TRUE(device->PriorityQueue.isEmpty());
        EXPECT_TRUE(device->CommandQueue.isEmpty());
        EXPECT_EQ(device->LostCount, 1);
        EXPECT_EQ(device->FailedSends(priority ? ckPriority : ckCommandQueue), 0);
        EXPECT_EQ(device->CommStatus, csFailure);
        EXPECT_EQ(connection.LinkResets, 0);
        ASSERT_EQ(asked.Asked().size(), 1);
        EXPECT_EQ(asked.Asked()[0].Text,
            "A command to the meter was given up after one attempt: the meter did not respond. It may not have been "
            "applied.");
    }
}

// Writes given up one after another, inside their exchanges, while the word of the first waits to be
// shown or is open: each word names how many it tells, and together they tell every one.
TEST(DeviceRetries, WritesGivenUpWhileAWordWaitsOrIsOpenAreAllTold)
{
    ScriptedPrompts asked;
    auto device = MakeDevice(5);
    TTestConnection connection;
    device->SetConnection(&connection);
    const auto giveUp = [&] {
        const Prompts::ExchangeScope exchange(device.get());
        device->CommandQueue.append(CoilWrite);
        EXPECT_EQ(Exchange(*device, TOutcome::NoReply), "05,05,00,00,FF,00");
    };
    asked
        .Answer(PromptAnswer::Ok,
            [&] {
                giveUp();
                giveUp();
            })
        .Answer(PromptAnswer::Ok);
    for (int i = 0; i < 3; ++i)
        giveUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.Asked().size() == 2; }, 5000)) << asked.Asked().size();
    const QString why = QStringLiteral("one attempt: the meter did not respond");
    EXPECT_EQ(asked.Asked()[0].Text,
        "3 commands to the meter were given up after " + why + ". They may not have been applied.");
    EXPECT_EQ(asked.Asked()[1].Text,
        "2 commands to the meter were given up after " + why + ". They may not have been applied.");
    EXPECT_EQ(device->LostCount, 5);
}

// A device-settings file chosen while the meter changed under the chooser loads nothing into the
// window about to go for the meter now there, and the user is told so, not that it was loaded.
TEST(DeviceSettingsImport, AFileChosenWhileTheMeterChangedIsNotLoadedAndTheUserIsTold)
{
    ScriptedPrompts asked;
    auto device = MakeDevice(5);
    TTestConnection connection;
    device->SetConnection(&connection);
    asked.Answer(PromptAnswer::Yes, [&] { EXPECT_TRUE(device->HoldChangeBehindQuestion()); }).Answer(PromptAnswer::Ok);
    ASSERT_EQ(Prompts::Message(PromptIcon::Confirm, "Import", "Which file?", PromptButtons::YesNo), PromptAnswer::Yes);
    EXPECT_FALSE(TDeviceFormRef::Of(device.get()).ImportSettingsFile(QStringLiteral("settings.pmt")));
    EXPECT_TRUE(device->ImportedFiles.isEmpty());
    ASSERT_EQ(asked.Asked().size(), 2);
    EXPECT_EQ(asked.Asked()[1].Text,
        "The meter at COM1,5 has changed while a question was open; the device settings file was not loaded.");
    device->SetConnection(nullptr);
}

TEST(DeviceRetries, IdentificationIsRepeatedUntilAnswered)
{
    auto device = MakeDevice();
    TTestConnection connection;
    connection.Network = true;
    device->SetConnection(&connection);
    ASSERT_TRUE(device->QueueIdentifyAndPageReads());

    for (int send = 1; send <= 9; ++send) {
        EXPECT_EQ(Exchange(*device, TOutcome::NoReply), "05,03,F0,00,00,09") << send;
        EXPECT_EQ(device->CommStatus, send < 4 ? csUnknown : csFailure);
    }
    EXPECT_EQ(device->LostCount, 0);
    EXPECT_EQ(device->LostCommands, 0);
    EXPECT_EQ(connection.LinkResets, 7); // failures 1-3 of every four
    EXPECT_TRUE(device->IdentificationPending);

    EXPECT_EQ(Exchange(*device, TOutcome::Registers), "05,03,F0,00,00,09");
    EXPECT_FALSE(device->IdentificationPending);
    EXPECT_EQ(device->CommStatus, csNormal);
    EXPECT_TRUE(device->PriorityQueue.isEmpty());
}

// ---- Outcomes, status and counters ----

TEST(DeviceStatus, OutcomesMoveStatusAndCounters)
{
    auto device = MakeDevice();
    device->CyclicReads[0] = QStringList { PageRead };
    EXPECT_EQ(device->CommStatus, csUnknown);

    Exchange(*device, TOutcome::Exception); // an exception reply answers the request
    EXPECT_EQ(device->CommStatus, csNormal);
    EXPECT_EQ(device->Window()->Calls.last(), "Exception 16 2");
    for (int i = 0; i < 4; ++i)
        Exchange(*device, TOutcome::Damaged);
    EXPECT_EQ(device->CommStatus, csFailure);
    Exchange(*device, TOutcome::Registers);
    EXPECT_EQ(device->CommStatus, csNormal);
    EXPECT_EQ(device->SentCount, 6);
    EXPECT_EQ(device->ErrorCount, 4);

    device->LostCountLastRecord = 2;
    device->PollingEnded();
    EXPECT_EQ(device->CommStatus, csUnknown);
    EXPECT_EQ(device->LostCountLastRecord, 0);
    EXPECT_EQ(device->SentCount, 6); // counters are only cleared by the Device Manager
}

TEST(DeviceStatus, TurnWithoutRequestChangesNothing)
{
    auto device = MakeDevice();
    device->CommandQueue.append(PageRead);
    for (int i = 0; i < 4; ++i)
        Exchange(*device, TOutcome::NoReply);
    ASSERT_EQ(device->CommStatus, csFailure);
    const int sent = device->SentCount;

    // No cyclic read due, then a turn where only the priority queue was asked (the null query).
    EXPECT_EQ(Exchange(*device), "");
    QString none;
    EXPECT_FALSE(device->NextPriorityCommand(none));
    device->ReplyFinished();

    EXPECT_EQ(device->CommStatus, csFailure); // a silent meter stays "Failure"
    EXPECT_EQ(device->SentCount, sent);
    EXPECT_EQ(device->ErrorCount, 4);
    EXPECT_EQ(device->LastCommand, "");
}

TEST(DeviceStatus, ReplyThatIsNotTheAnswerCountsAsError)
{
    auto device = MakeDevice();
    device->CommandQueue = QStringList { CoilWrite, "01,06,00,10,00,01", "00,06,00,10,00,01" };
    EXPECT_EQ(Exchange(*device, TOutcome::WriteEcho), "05,05,00,00,FF,00"); // the coil echo answers it
    EXPECT_EQ(device->CommStatus, csNormal);
    device->DeliverOtherReply(0x05); // a stray echo with another function code is no answer
    EXPECT_EQ(Exchange(*device, TOutcome::NotDelivered), "05,06,00,10,00,01");
    EXPECT_EQ(device->ErrorCount, 1);
    EXPECT_EQ(device->NoResponseCount, 0);
    EXPECT_EQ(device->FailedSends(ckCommandQueue), 1);
    Exchange(*device, TOutcome::WriteEcho); // the repeat is answered
    EXPECT_EQ(device->CommStatus, csNormal);
    EXPECT_EQ(Exchange(*device, TOutcome::NotDelivered), "00,06,00,10,00,01"); // a broadcast awaits nothing
    EXPECT_EQ(device->ErrorCount, 1);
    EXPECT_EQ(device->FailedSends(ckCommandQueue), 0);
}

// ---- Replies to the device window and the model check ----

TEST(DeviceReplies, ForwardedToTheWindowByFunctionCode)
{
    auto device = MakeDevice();
    device->DeliverCoilStatus(0x10, { true, false });
    device->DeliverInputStatus(0x20, { true });
    device->DeliverRegisters(0x1000, { 1, 2, 3 });
    device->DeliverWriteAck(0x1039, 4);
    device->DeliverException(3, 2);
    EXPECT_EQ(device->Window()->Calls,
        QStringList({ "Coils 16 2", "Inputs 32 1", "Registers 4096 3", "Write 4153 4", "Exception 3 2" }));

    device->FreeDeviceWindow(); // without a window nothing is forwarded, nothing breaks
    device->DeliverRegisters(0x1000, { 1 });
    device->ForwardUpdatePageEnabling();
}

// A family whose decoding raises on one reply (a value it cannot convert).
class TThrowingFamily : public TTestFamily {
public:
    using TTestFamily::TTestFamily;
    void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) override
    {
        if (startAddr == 0x1000)
            throw std::invalid_argument("'x' is not a valid floating point value");
        TTestFamily::RegistersReceived(startAddr, values);
    }
    void WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount) override
    {
        if (startAddr == 0x1000)
            throw std::runtime_error("cannot show");
        TTestFamily::WriteAcknowledged(startAddr, dataCount);
    }
};

TEST(DeviceReplies, ReplyThatCannotBeDecodedCountsAsTheDevicesErrorAndPollingGoesOn)
{
    TTestMainWindow main;
    TThrowingFamily device;
    device.FormCreate();
    device.DeviceAddress = 5;
    device.CommandQueue = QStringList { PageRead, QStringLiteral("01,03,20,00,00,02") };
    EXPECT_EQ(Exchange(device), "05,03,10,00,00,1D");
    EXPECT_EQ(device.ErrorCount, 1);
    EXPECT_TRUE(main.RowRefreshes.contains(&device));
    EXPECT_EQ(device.CommStatus, csNormal) << "the meter answered: nothing to repeat";
    EXPECT_EQ(device.CommandQueue, QStringList { QStringLiteral("01,03,20,00,00,02") });

    EXPECT_NO_THROW(device.DeliverWriteAck(0x1000, 1));
    EXPECT_EQ(device.ErrorCount, 2);
    device.DeliverRegisters(0x2000, { 1, 2 });
    EXPECT_EQ(device.ErrorCount, 2);
    EXPECT_EQ(device.Window()->Calls.last(), "Registers 8192 2");
}

int ModelChanges = 0;
void CountModelChange(TFormDeviceLogic& form, int detected)
{
    ++ModelChanges;
    form.FreeDeviceWindow();
    form.ModelIndex = detected;
    form.ModelChangePending = false;
    form.CreateDeviceWindowFrame();
}

TEST(DeviceReplies, ModelCheckAfterRegisterReply)
{
    TFormDeviceLogic::SetModelChangeHandler(&CountModelChange);
    ModelChanges = 0;
    auto device = MakeDevice();
    device->DeliverRegisters(0x1000, { 1 });
    EXPECT_EQ(ModelChanges, 0);
    device->DetectedModelIndex = 2;
    device->DeliverRegisters(0x1000, { 1 });
    EXPECT_EQ(ModelChanges, 1);
    EXPECT_EQ(device->ModelIndex, 2);
    EXPECT_EQ(device->Window()->Calls, QStringList()); // a new window
    device->ModelChangePending = true;
    device->DeliverRegisters(0x1000, { 1 });
    EXPECT_EQ(ModelChanges, 2);
    TFormDeviceLogic::SetModelChangeHandler(nullptr);
}

// The form's focus edit is only a focus sink: focused, it shows no blinking text cursor, whose timer
// would wake an otherwise idle program twice a second.
TEST(DeviceWindow, FocusEditDoesNotBlink)
{
    auto device = MakeDevice(5, false); // no window class: the focus edit stays
    TDeviceFormWidget form(*device);
    form.show();
    form.activateWindow();
    struct TTimerCount : QObject {
        QObject* Edit = nullptr;
        int Count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Timer && (watched == Edit || watched->parent() == Edit))
                ++Count;
            return false;
        }
    } timers;
    timers.Edit = form.EditFocus;
    qApp->installEventFilter(&timers);
    form.EditFocus->setFocus();
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(form.EditFocus, &focusIn);
    EXPECT_FALSE(form.EditFocus->isHidden());
    // A blinking cursor's timer comes every half a second.
    EXPECT_FALSE(QTest::qWaitFor([&] { return timers.Count > 0; }, 1500));
    qApp->removeEventFilter(&timers);
}

TEST(DeviceWindow, FreedWindowComesBackWhenTheFormIsFocused)
{
    auto device = MakeDevice();
    TDeviceFormWidget form(*device);
    ASSERT_NE(device->DeviceWindow, nullptr);
    EXPECT_EQ(device->DeviceWindow->Widget()->parentWidget(), &form);
    EXPECT_TRUE(form.EditFocus->isHidden());
    device->FreeDeviceWindow();
    EXPECT_EQ(device->DeviceWindow, nullptr);
    EXPECT_FALSE(form.EditFocus->isHidden());
    form.show();
    form.activateWindow();
    form.EditFocus->setFocus();
    QFocusEvent focusIn(QEvent::FocusIn);
    QCoreApplication::sendEvent(form.EditFocus, &focusIn);
    EXPECT_NE(device->DeviceWindow, nullptr);
    EXPECT_TRUE(form.EditFocus->isHidden());

    device->FreeDeviceWindow();
    device->WrongDeviceType = true; // no window for a meter of another family
    device->CreateDeviceWindowFrame();
    EXPECT_EQ(device->DeviceWindow, nullptr);
}

TEST(DeviceWindow, LosingActivationInTheMdiAreaAppliesTheWindowLimit)
{
    TTestMainWindow main;
    QMdiArea area;
    auto first = MakeDevice(1);
    auto second = MakeDevice(2);
    auto* form1 = new TDeviceFormWidget(*first);
    QMdiSubWindow* sub1 = area.addSubWindow(form1);
    QMdiSubWindow* sub2 = area.addSubWindow(new TDeviceFormWidget(*second));
    area.show();
    area.setActiveSubWindow(sub1);
    area.setActiveSubWindow(sub2);
    EXPECT_TRUE(main.Deactivated.contains(form1));
    // The sub-windows and the forms in them go before the devices the test owns.
    delete sub1;
    delete sub2;
}

// ---- Caption ----

TEST(DeviceCaption, BuiltFromDescriptionConnectionAddressAndMarkers)
{
    TTestConnection com1;
    const struct {
        QString Old;
        bool Attached;
        std::uint8_t Address;
        bool Logged;
        bool Wrong;
        QString Expected;
    } cases[] = {
        { "(Quorva K Series)", true, 12, false, false, "Line 3 (COM1,12)" },
        { "(Quorva K Series)", true, 12, true, false, "Line 3 (COM1,12) *" },
        { "Line 3 (COM1,12)", false, 12, false, true, "Line 3 (12) ?" },
        { "Line 3 (COM1,12) * ?", true, 12, true, true, "Line 3 (COM1,12) *?" },
        { "Meter (COM1,1) *", true, 2, false, false, "Line 3 (COM1,2)" },
        { "Old (COM1,1) * note", true, 1, true, false, "Line 3 (COM1,1) * note" }, // text after the markers survives
        { "", false, 247, false, false, "Line 3 (247)" },
    };
    for (const auto& c : cases) {
        auto device = MakeDevice(c.Address);
        device->DeviceMemo = "Line 3";
        device->SetConnection(c.Attached ? &com1 : nullptr);
        device->LoggingEnabled = c.Logged;
        device->WrongDeviceType = c.Wrong;
        EXPECT_EQ(device->DeviceCaption(c.Old), c.Expected) << c.Old.toStdString();
    }
}

TEST(DeviceCaption, RebuiltAfterTheExchangeWhenAsked)
{
    auto device = MakeDevice(1);
    TTestConnection com1;
    device->SetConnection(&com1);
    device->SetCaption("Meter (COM1,1) *");
    device->DeviceAddress = 2;
    device->CaptionRefreshPending = true;
    EXPECT_TRUE(device->CaptionRefreshRequested());
    Exchange(*device); // nothing to send; the caption is still rebuilt
    EXPECT_EQ(device->Caption(), "Meter (COM1,2)");
    EXPECT_FALSE(device->CaptionRefreshPending);
}

// ---- Monitoring cycle ----

TEST(MonitoringCycle, ClosesWhenItsReadsAreDoneAndPostsTheRecordOnce)
{
    TTestMainWindow main;
    ManualClock clock(QDateTime(QDate(2026, 3, 1), QTime(10, 15, 42, 730)));
    ClockScope scope(clock);
    auto device = MakeDevice();
    device->RecordIndex = 41;
    device->CycleGroupReceived.fill(true);
    ASSERT_TRUE(device->StartMonitoringCycle());
    EXPECT_TRUE(device->IsMonitoringCycleOpen());
    EXPECT_EQ(device->CycleGroupReceived, decltype(device->CycleGroupReceived) {});
    EXPECT_EQ(device->NextRecordTime, QDateTime(QDate(2026, 3, 1), QTime(10, 15)));

    EXPECT_EQ(Exchange(*device, TOutcome::Registers), "05,03,40,00,00,20");
    for (int i = 0; i < 4; ++i)
        Exchange(*device, TOutcome::NoReply); // the second read is given up
    EXPECT_EQ(Exchange(*device, TOutcome::Registers), "05,03,42,00,00,08");
    EXPECT_TRUE(device->IsMonitoringCycleOpen());

    QString none;
    EXPECT_FALSE(device->NextPriorityCommand(none));
    EXPECT_FALSE(device->IsMonitoringCycleOpen());
    EXPECT_EQ(device->LostCountLastRecord, 1);
    EXPECT_TRUE(main.Received.empty()); // posted, not sent
    EXPECT_FALSE(device->NextPriorityCommand(none));
    QCoreApplication::processEvents();
    ASSERT_EQ(main.Received.size(), 1u);
    EXPECT_EQ(main.Received[0].Id, WM_USER + 111);
    EXPECT_EQ(main.Received[0].WParam, 41u);
    EXPECT_EQ(main.Received[0].LParam, reinterpret_cast<std::intptr_t>(static_cast<const QObject*>(device.get())));

    device->LogIntervalInSeconds = true;
    device->StartMonitoringCycle();
    EXPECT_EQ(device->NextRecordTime, QDateTime(QDate(2026, 3, 1), QTime(10, 15, 42)));
    EXPECT_EQ(device->LostCommands, 0);
}

TEST(MonitoringCycle, ForcedCloseCountsWhatIsLeftAsLost)
{
    TTestMainWindow main;
    auto device = MakeDevice();
    device->LoggingReads << "01,03,43,00,00,02";
    device->StartMonitoringCycle();
    for (int i = 0; i < 4; ++i)
        Exchange(*device, TOutcome::NoReply); // the first read is given up; three are left
    device->CommandQueue.append(PageRead);
    device->EndMonitoringCycle();
    EXPECT_EQ(device->LostCountLastRecord, 4);
    EXPECT_TRUE(device->PriorityQueue.isEmpty());
    EXPECT_EQ(device->CommandQueue.size(), 1);
    EXPECT_FALSE(device->IsMonitoringCycleOpen());
    QString none;
    EXPECT_FALSE(device->NextPriorityCommand(none));
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.Received.empty()); // the timer writes the record itself
}

TEST(MonitoringCycle, IntervalAndRowLimit)
{
    TTestMainWindow main;
    main.SheetRows = 64803;
    auto device = MakeDevice();
    const struct {
        int Interval;
        bool Seconds;
        int ExpectedSeconds;
        int ExpectedRows;
    } cases[] = { { 0, true, 1, 64803 + 64800 }, { 0, false, 1, 64803 + 64800 }, { 1, true, 1, 64803 + 64800 },
        { 2, true, 2, 64803 }, { 5, false, 300, 64803 }, { 1440, false, 86400, 64803 } };
    for (const auto& c : cases) {
        device->LogInterval = c.Interval;
        device->LogIntervalInSeconds = c.Seconds;
        EXPECT_EQ(device->LoggingIntervalSeconds(), c.ExpectedSeconds) << c.Interval;
        EXPECT_EQ(device->LogRowLimit(), c.ExpectedRows) << c.Interval;
    }
}

// ---- Connection control ----

TEST(DeviceQueues, StartQueuesIdentificationAndStopEmptiesTheQueues)
{
    auto device = MakeDevice();
    EXPECT_FALSE(device->QueuePageReads()); // not attached
    TTestConnection connection;
    connection.Running = false;
    device->SetConnection(&connection);
    EXPECT_FALSE(device->QueuePageReads());
    connection.Running = true;
    EXPECT_TRUE(device->QueueIdentifyAndPageReads());
    EXPECT_EQ(device->PriorityQueue, QStringList { TTestFamily::IdentificationRead });

    device->CommandQueue.append(PageRead);
    device->ClockSyncPending = device->PasswordAccepted = device->IdentificationPending = true;
    device->ResetRequestQueues();
    EXPECT_TRUE(device->PriorityQueue.isEmpty());
    EXPECT_TRUE(device->CommandQueue.isEmpty());
    EXPECT_FALSE(device->ClockSyncPending || device->PasswordAccepted || device->IdentificationPending);
}

} // namespace
