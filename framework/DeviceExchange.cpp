#include "DeviceExchange.h"

#include "DeviceConnection.h"
#include "MainWindowLink.h"
#include "Messages.h"
#include "Prompts.h"
#include "cstMain.h"

#include <QCoreApplication>
#include <QHash>

#include <exception>

QString TDeviceExchange::FunctionField(const QString& command)
{
    return command.section(QLatin1Char(','), 1, 1).trimmed();
}

void TDeviceExchange::ReplaceAddressByte(QString& command, std::uint8_t address)
{
    command.replace(0, 2, QStringLiteral("%1").arg(address, 2, 16, QLatin1Char('0')).toUpper());
}

QString TDeviceExchange::CaptionText(const QString& oldCaption, const QString& memo,
    const TDeviceConnection* connection, std::uint8_t address, bool logged, bool wrongType)
{
    QString t = oldCaption;
    for (QChar mark : { QLatin1Char(')'), QLatin1Char('*'), QLatin1Char('?') })
        t.remove(0, t.indexOf(mark) + 1); // nothing when the mark is missing (index -1)
    QString markers;
    if (logged)
        markers += QLatin1Char('*');
    if (wrongType)
        markers += QLatin1Char('?');
    if (!markers.isEmpty())
        t.prepend(QLatin1Char(' ') + markers);
    t.prepend(QString::number(address) + QLatin1Char(')'));
    if (connection)
        t.prepend(connection->Name() + QLatin1Char(','));
    return memo + QStringLiteral(" (") + t;
}

// ---- Requests ----

void TDeviceExchange::BeginTurn()
{
    LastCommandKind = ckCyclic;
    ReplyError = false;
    GatewayRefusal = 0;
    LastFailureNoReply = false;
    RequestInFlight = false;
    ReplyDelivered = false;
}

void TDeviceExchange::HandOut(const QString& command)
{
    // Another request than the one being repeated from its queue (the queue was emptied, or the
    // repeats ended): its sends are counted from the first.
    TRepeats& repeats = RepeatsOf(LastCommandKind);
    if (repeats.Request != command)
        repeats = TRepeats {};
    LastCommand = command;
    // Address 0 with a standard function code: no reply is awaited.
    bool ok = false;
    const int function = FunctionField(command).toInt(&ok, 16);
    LastCommandIsBroadcast = command.startsWith(QLatin1String("00")) && ok && function < 0x80;
    RequestInFlight = true;
    NotePriorityWork();
    ++DeviceEvents;
    ++SentCount;
    RefreshRow();
}

void TDeviceExchange::DropUnaddressable(bool fromPriority)
{
    ++LostCount;
    if (fromPriority)
        ++LostCommands;
    CommStatus = csFailure;
    RefreshRow();
}

void TDeviceExchange::RefreshRow()
{
    if (TMainWindowLink* main = TMainWindowLink::Current())
        main->RefreshDeviceRow(DeviceForm());
}

void TDeviceExchange::NextBackgroundCommand(QString& command)
{
    BeginTurn();
    command.clear();
    // The meter changed under an open question: nothing queued or polled for the one before goes out.
    if (MeterChangedUnderQuestion()) {
        LastCommand.clear();
        return;
    }
    while (!CommandQueue.isEmpty()) {
        QString next = CommandQueue.takeFirst();
        if (next.isEmpty())
            continue;
        if (QueuedRequestTaken(next) && !PutAddress(next)) {
            DropUnaddressable(false);
            continue;
        }
        command = next;
        LastCommandKind = ckCommandQueue;
        HandOut(next);
        return;
    }
    const int page = PageOnShow();
    if (page != CyclicPageIndex) {
        CyclicPageIndex = page;
        CyclicStep = 0;
    }
    // A turn that hands out nothing is not a request: nothing is counted and the status stays.
    LastCommand.clear();
    // Without a window, a device whose last ask found nothing and changed nothing finds nothing
    // again until something happens to it (a request or reply, a clock set, another connection):
    // the turns of an idle connection build no request text and walk no read table.
    if (page < 0 && CyclicIdleMark == DeviceEvents && !ClockSyncPending)
        return;
    const int step = CyclicStep;
    const qsizetype queued = CommandQueue.size();
    const qsizetype priority = PriorityQueue.size();
    const bool clockSync = ClockSyncPending;
    QString next;
    NextCyclicCommand(next);
    LastCommand.clear();
    if (next.isEmpty()) {
        if (page < 0 && !clockSync && !ClockSyncPending && step == CyclicStep && queued == CommandQueue.size()
            && priority == PriorityQueue.size())
            CyclicIdleMark = DeviceEvents;
        return;
    }
    if (!PutAddress(next)) {
        DropUnaddressable(false);
        return;
    }
    command = next;
    HandOut(next);
}

bool TDeviceExchange::NextPriorityCommand(QString& command)
{
    BeginTurn();
    while (!PriorityQueue.isEmpty()) {
        const QString queued = PriorityQueue.takeFirst();
        if (queued.isEmpty())
            continue;
        QString next = queued;
        if (!PutAddress(next)) {
            DropUnaddressable(true);
            continue;
        }
        LastQueued = queued;
        LastIdentifying = IsIdentificationRequest(queued);
        if (LastIdentifying) {
            IdentificationPending = true;
            IdentificationAsked = true;
        }
        command = next;
        LastCommandKind = ckPriority;
        HandOut(next);
        return true;
    }
    CloseFinishedCycle();
    // The meter has answered who it is, and what its answer asked for has been read.
    if (!IdentificationPending)
        IdentityRenewal = false;
    // Nothing queued, no cycle open, nothing in flight: asked again before something changes
    // that, it would do all this again for nothing.
    NotePriorityIdle();
    return false;
}

void TDeviceExchange::SkipPriorityTurn()
{
    PriorityQueue.removeAll(QString());
    if (PriorityQueue.isEmpty())
        CloseFinishedCycle();
}

void TDeviceExchange::CloseFinishedCycle()
{
    if (!MonitoringCycleOpen)
        return;
    LostCountLastRecord = LostCommands;
    MonitoringCycleOpen = false;
    // Posted, so that the record is written after the exchange being handled now.
    if (TMainWindowLink* main = TMainWindowLink::Current())
        Messages::Post(main->MessageReceiver(), WM_RECORD_READY, static_cast<std::uintptr_t>(RecordIndex),
            reinterpret_cast<std::intptr_t>(DeviceForm()));
}

// ---- Replies ----

template <typename TWork> void TDeviceExchange::Delivered(TWork work)
{
    ReplyDelivered = true;
    NotePriorityWork();
    ++DeviceEvents;
    // A reply is handled from the connection's event: nothing its decoding or display raises may
    // reach the event loop. It counts as an error of the device; polling goes on. A box it raises
    // is the device's own, shown after the exchange.
    const Prompts::BoxOwner own(&ExchangeForm);
    try {
        work();
    } catch (...) {
        CountReplyFailure();
    }
}

void TDeviceExchange::CountReplyFailure()
{
    ++ErrorCount;
    RefreshRow();
}

void TDeviceExchange::DeliverCoilStatus(std::uint16_t startAddr, const QList<bool>& values)
{
    const int errors = ErrorCount;
    Delivered([&] { CoilStatusReceived(startAddr, values); });
    if (ErrorCount == errors)
        ReadAnswered(LastCommand);
}

void TDeviceExchange::DeliverInputStatus(std::uint16_t startAddr, const QList<bool>& values)
{
    const int errors = ErrorCount;
    Delivered([&] { InputStatusReceived(startAddr, values); });
    if (ErrorCount == errors)
        ReadAnswered(LastCommand);
}

void TDeviceExchange::DeliverRegisters(std::uint16_t startAddr, const QList<std::uint16_t>& values)
{
    const int errors = ErrorCount;
    Delivered([&] { RegistersReceived(startAddr, values); });
    if (ErrorCount == errors)
        ReadAnswered(LastCommand);
}

void TDeviceExchange::DeliverWriteAck(std::uint16_t startAddr, std::uint16_t dataCount)
{
    Delivered([&] { WriteAcknowledged(startAddr, dataCount); });
}

bool TDeviceExchange::DeliverException(std::uint8_t funcCode, int exceptionCode)
{
    // A meter refuses a read it cannot serve yet: nothing was identified. (A gateway's 0x0A or 0x0B
    // for a meter that is off never gets here: the connection counts it as a failure.) So does a
    // meter, busy or failing for now (0x04, 0x05, 0x06), that refuses a read its answer asked for
    // while it is asked again after an outage: its ratios are not known yet, and it is asked again.
    const bool forNow = exceptionCode == 0x04 || exceptionCode == 0x05 || exceptionCode == 0x06;
    const bool refused = RequestInFlight && LastCommandKind == ckPriority
        && (LastIdentifying || (forNow && IdentityRenewal && !MonitoringCycleOpen));
    Delivered([&] { ExceptionReceived(funcCode, exceptionCode); });
    if (refused)
        CountResponseError(false);
    return !refused;
}

void TDeviceExchange::ExceptionReceived(std::uint8_t funcCode, int exceptionCode)
{
    Q_UNUSED(funcCode);
    Q_UNUSED(exceptionCode);
}

void TDeviceExchange::DeliverOtherReply(std::uint8_t funcCode)
{
    // A reply without a hook of its own (a coil or single-register write echo) answers the request
    // when it carries the request's function code.
    bool ok = false;
    if (FunctionField(LastCommand).toInt(&ok, 16) == funcCode && ok)
        ReplyDelivered = true;
    NotePriorityWork();
}

void TDeviceExchange::DeliverDroppedReply()
{
    ReplyDelivered = true;
    NotePriorityWork();
}

void TDeviceExchange::CountGatewayRefusal(int exceptionCode)
{
    GatewayRefusal = exceptionCode;
    CountResponseError(true);
}

void TDeviceExchange::CountResponseError(bool noReply)
{
    ReplyError = true;
    NotePriorityWork();
    LastFailureNoReply = noReply;
    if (noReply)
        ++NoResponseCount;
    ++ErrorCount;
}

void TDeviceExchange::PollingEnded()
{
    CommStatus = csUnknown;
    LostCountLastRecord = 0;
    IdentificationAsked = false;
    IdentityRenewal = false;
}

int TDeviceExchange::CommunicationStatus() const
{
    // A meter that answers but has not identified itself as one of the device's type (another
    // family's meter at the address) is never logged: it must not look healthy.
    if (CommStatus == csNormal && IdentificationAsked && !MeterIdentified())
        return csNotIdentified;
    return CommStatus;
}

bool TDeviceExchange::KeepAskingIdentification()
{
    if (LastCommandKind != ckPriority)
        return false;
    if (IdentificationPending) {
        PriorityQueue.prepend(RepeatedPriorityRequest());
        return true;
    }
    // A read the meter's answer asked for (its ratios, wiring, map) went unanswered while it is asked
    // again who it is after an outage: rows read now would be decoded with what the replaced meter
    // held. It is asked again from the start (its answer queues those reads anew); no cycle opens
    // meanwhile.
    if (!IdentityRenewal || MonitoringCycleOpen)
        return false;
    const QStringList reads = IdentificationReads();
    if (reads.isEmpty())
        return false;
    PriorityQueue = reads;
    return true;
}

// ---- The retry rule ----

void TDeviceExchange::FinishExchange(TFinishRule rule)
{
    if (!RequestInFlight)
        return;
    RequestInFlight = false;
    if (LastCommandIsBroadcast && !rule.BroadcastEnds)
        return;
    // Neither a reply for us nor a reported failure: whatever came was not the answer.
    if (!ReplyError && !ReplyDelivered && !LastCommandIsBroadcast)
        CountResponseError(false);
    if (!ReplyError) {
        CommStatus = csNormal;
        RequestAnswered();
        IdentificationPending = false;
        return;
    }
    // A coil command is never repeated: switching a relay twice is not harmless.
    const bool coil = FunctionField(LastCommand) == QLatin1String("05");
    const bool repeatable = !coil && (rule.RepeatWrites || !IsWriteRequest());
    switch (RequestFailed(repeatable)) {
    case TFailure::Repeated:
        RequestRepeated();
        break;
    case TFailure::GivenUp:
        CommandGivenUp(LastCommand);
        break;
    case TFailure::StillAsking:
        break;
    }
}

void TDeviceExchange::RequestAnswered()
{
    RepeatsOf(LastCommandKind) = TRepeats {};
}

void TDeviceExchange::ForgetRepeats()
{
    PriorityRepeats = TRepeats {};
    QueuedRepeats = TRepeats {};
}

TDeviceExchange::TFailure TDeviceExchange::RequestFailed(bool repeatable)
{
    const bool priority = LastCommandKind == ckPriority;
    TRepeats& repeats = RepeatsOf(LastCommandKind);
    if (repeats.Request != LastCommand)
        repeats = TRepeats { LastCommand, 0, LastCommandKind == ckCyclic };
    const int sends = ++repeats.Failures;
    const bool ownTurn = repeats.OwnTurn;
    if (repeatable && sends < MaxSends) {
        if (priority)
            PriorityQueue.prepend(RepeatedPriorityRequest());
        else
            CommandQueue.prepend(LastCommand);
        return TFailure::Repeated;
    }
    repeats = TRepeats {};
    CommStatus = csFailure;
    if (KeepAskingIdentification()) {
        DropQueuedWrites();
        return TFailure::StillAsking;
    }
    if (priority)
        ++LostCommands;
    ++LostCount;
    // The user is told of what a page or the user queued; the clock write comes again by itself.
    if (IsWriteRequest() && !ownTurn) {
        const QString attempts = sends == 1 ? QCoreApplication::translate("cstMain", cstMain::SOneAttempt)
                                            : QCoreApplication::translate("cstMain", cstMain::SAttempts).arg(sends);
        TellWritesNotSent(
            QCoreApplication::translate("cstMain", cstMain::SCommandGivenUp).arg(attempts, FailureReason()));
    }
    ReadGivenUp(LastCommand);
    return TFailure::GivenUp;
}

bool TDeviceExchange::IsWriteRequest() const
{
    if (LastCommandIsBroadcast)
        return false;
    bool ok = false;
    const int function = FunctionField(LastCommand).toInt(&ok, 16);
    return ok && (function == 0x05 || function == 0x06 || function == 0x0F || function == 0x10);
}

QString TDeviceExchange::FailureReason() const
{
    if (GatewayRefusal == 0x0B)
        return QCoreApplication::translate("cstMain", cstMain::SGatewayMeterNoResponse);
    if (GatewayRefusal == 0x0A)
        return QCoreApplication::translate("cstMain", cstMain::SGatewayNoPath);
    if (LastFailureNoReply)
        return QCoreApplication::translate("cstMain", cstMain::SMeterNoResponse);
    return QCoreApplication::translate("cstMain", cstMain::SReplyNotTheAnswer);
}

void TDeviceExchange::TellWritesNotSent(const QString& what) const
{
    // Raised within the exchange, the box is shown after it and holds up nothing.
    const QString caption = Caption();
    const qsizetype close = caption.indexOf(QLatin1Char(')'));
    Prompts::Message(PromptIcon::Warning, close < 0 ? caption : caption.left(close + 1), what);
}

void TDeviceExchange::DropQueuedWrites()
{
    qsizetype dropped = 0;
    QStringList kept;
    for (const QString& request : std::as_const(CommandQueue)) {
        bool ok = false;
        const int function = FunctionField(request).toInt(&ok, 16);
        const bool write = ok && (function == 0x05 || function == 0x06 || function == 0x0F || function == 0x10);
        if (write && !request.startsWith(QLatin1String("00")))
            ++dropped;
        else
            kept.append(request);
    }
    if (dropped == 0)
        return;
    CommandQueue = kept;
    LostCount += static_cast<int>(dropped);
    RefreshRow();
    const QString waiting = dropped == 1
        ? QCoreApplication::translate("cstMain", cstMain::SOneCommandWaiting)
        : QCoreApplication::translate("cstMain", cstMain::SCommandsWaiting).arg(dropped);
    TellWritesNotSent(QCoreApplication::translate("cstMain", cstMain::SCommandsNotSent).arg(waiting, FailureReason()));
}

void TDeviceExchange::EndCycleReads()
{
    if (!MonitoringCycleOpen)
        return;
    const int dropped = DropCycleReads();
    LostCommands += dropped;
    LostCount += dropped;
    CloseFinishedCycle();
    if (dropped > 0)
        RefreshRow();
}

void TDeviceExchange::MeterMayHaveChanged()
{
    IdentityRenewal = true;
    EndCycleReads();
    if (RequestInFlight && LastCommandKind == ckPriority && LastIdentifying)
        return;
    for (const QString& queued : std::as_const(PriorityQueue))
        if (IsIdentificationRequest(queued))
            return;
    const QStringList reads = IdentificationReads();
    if (!reads.isEmpty())
        PriorityQueue = reads + PriorityQueue;
}

int TDeviceExchange::DropCycleReads()
{
    QStringList kept;
    int dropped = 0;
    bool resumeFound = false;
    for (int i = 0; i < PriorityQueue.size(); ++i) {
        const QString& request = PriorityQueue.at(i);
        // The identification as queued, or handed out and put back at the head for its next attempt.
        const bool identification = IsIdentificationRequest(request)
            || (IdentificationPending && i == 0 && LastCommandKind == ckPriority && request == LastCommand);
        if (identification) {
            kept.append(request);
            continue;
        }
        ++dropped;
        if (resumeFound)
            continue;
        // A read being repeated went back with the device's address in: the rest of it tells.
        for (qsizetype k = 0; k < CycleReads.size(); ++k)
            if (QStringView(CycleReads.at(k)).mid(2) == QStringView(request).mid(2)) {
                CycleReadsResume = k;
                resumeFound = true;
                break;
            }
    }
    PriorityQueue = kept;
    return dropped;
}

void TDeviceExchange::OrderCycleReads(qsizetype from)
{
    const qsizetype resume = std::exchange(CycleReadsResume, 0);
    if (from < 0 || from >= PriorityQueue.size())
        return;
    const QStringList reads = PriorityQueue.mid(from);
    if (reads != CycleReads) {
        CycleReads = reads;
        return;
    }
    if (resume <= 0 || resume >= reads.size())
        return;
    QStringList ordered = PriorityQueue.mid(0, from);
    ordered += reads.mid(resume);
    ordered += reads.mid(0, resume);
    PriorityQueue = ordered;
}

// ---- A meter identified while a question is open ----

bool TDeviceExchange::HoldChangeBehindQuestion(std::function<void()> rebuild)
{
    if (!WaitForQuestions(std::move(rebuild)))
        return false;
    // A Send All run asking its questions would queue for the meter that was there.
    TSendAllRun::QueuesReset(*this);
    // A password taken for the meter that was there lets nothing through to the one now there.
    PasswordAccepted = false;
    ChangeHeld = true;
    return true;
}

bool TDeviceExchange::RebuildBehindQuestion(std::function<void()> rebuild)
{
    return WaitForQuestions(std::move(rebuild));
}

bool TDeviceExchange::WaitForQuestions(std::function<void()> rebuild)
{
    if (Prompts::QuestionsOpen() == 0)
        return false;
    // One window is built, for the meter identified last.
    if (rebuild)
        HeldRebuild = std::move(rebuild);
    if (!ReleaseWaiting) {
        ReleaseWaiting = true;
        Prompts::WhenNoQuestionOpen(&ExchangeForm, [this] { ReleaseAfterQuestions(); });
    }
    return true;
}

void TDeviceExchange::ReleaseAfterQuestions()
{
    ReleaseWaiting = false;
    const bool changed = std::exchange(ChangeHeld, false);
    if (changed) {
        // Whatever was queued, before the question or by its answer, was meant for the meter that was there.
        CommandQueue.clear();
        PasswordAccepted = false;
    }
    if (const std::function<void()> rebuild = std::exchange(HeldRebuild, {}))
        rebuild();
    ++DeviceEvents;
    NoteBackgroundWork();
    if (!changed)
        return;
    const TDeviceConnection* connection = LinkedConnection();
    const QString where
        = (connection ? connection->Name() + QLatin1Char(',') : QString()) + QString::number(SlaveAddress());
    TellWritesNotSent(
        QCoreApplication::translate("cstMain", cstMain::SMeterChangedNothingSent).replace(QLatin1String("%s"), where));
}

TDeviceExchange::~TDeviceExchange() = default;

// ---- Send All ----

namespace {

// The open Send All run of each device (main thread only).
QHash<const TDeviceExchange*, TSendAllRun*>& OpenSendAllRuns()
{
    static QHash<const TDeviceExchange*, TSendAllRun*> runs;
    return runs;
}

} // namespace

TSendAllRun::TSendAllRun(TDeviceExchange& device)
    : Device(device)
    , ExceptionsAtStart(std::uncaught_exceptions())
{
    // A Send All started while another waits on a question holds its own requests.
    Outer = OpenSendAllRuns().value(&device, nullptr);
    OpenSendAllRuns().insert(&device, this);
}

TSendAllRun::~TSendAllRun()
{
    if (std::uncaught_exceptions() > ExceptionsAtStart)
        Refused = true;
    Close();
}

bool TSendAllRun::Close()
{
    if (Closed)
        return false;
    Closed = true;
    if (Outer)
        OpenSendAllRuns().insert(&Device, Outer);
    else
        OpenSendAllRuns().remove(&Device);
    if (Refused)
        return false;
    Device.CommandQueue += Held;
    for (const std::function<void()>& queued : std::as_const(AfterQueued))
        queued();
    return true;
}

void TSendAllRun::QueuesReset(const TDeviceExchange& device)
{
    for (TSendAllRun* run = Of(device); run; run = run->Outer)
        run->Refuse();
}

TSendAllRun* TSendAllRun::Of(const TDeviceExchange& device)
{
    return OpenSendAllRuns().value(&device, nullptr);
}

bool TSendAllRun::RefuseOpen(const TDeviceExchange& device)
{
    TSendAllRun* run = Of(device);
    if (run)
        run->Refuse();
    return run != nullptr;
}

void TSendAllRun::Queue(TDeviceExchange& device, const QStringList& requests, const std::function<void()>& queued)
{
    if (TSendAllRun* run = Of(device)) {
        run->Held += requests;
        if (queued)
            run->AfterQueued.append(queued);
        return;
    }
    device.CommandQueue += requests;
    if (queued)
        queued();
}

bool TDeviceExchange::ConnectionRunning() const
{
    const TDeviceConnection* connection = LinkedConnection();
    return connection && connection->IsRunning();
}
