#include "DeviceExchange.h"

#include "DeviceConnection.h"
#include "MainWindowLink.h"
#include "Messages.h"
#include "Prompts.h"
#include "cstMain.h"
#include "glbNetModule.h"
#include "glbSettingsField.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>

#include <algorithm>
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

TRequestKind RequestKindOf(const QString& request, bool zeroIsBroadcast)
{
    bool ok = false;
    const int function = request.section(QLatin1Char(','), 1, 1).trimmed().toInt(&ok, 16);
    if (!ok)
        return TRequestKind::Read;
    if (zeroIsBroadcast && function < 0x80 && request.startsWith(QLatin1String("00")))
        return TRequestKind::Broadcast;
    switch (function) {
    case 0x05:
        return TRequestKind::Coil;
    case 0x06:
    case 0x0F:
    case 0x10:
    case 0x6A:
    case 0xB0:
        return TRequestKind::Write;
    default:
        return TRequestKind::Read;
    }
}

TRequestKind QueuedKindOf(const TDeviceExchange& device, const QString& request)
{
    return device.QueuedKind(request);
}

void TDeviceExchange::BeginTurn()
{
    LastCommandKind = ckCyclic;
    ReplyError = false;
    GatewayRefusal = 0;
    LastFailureNoReply = false;
    RequestInFlight = false;
    ReplyDelivered = false;
}

void TDeviceExchange::HandOut(const QString& command, TRequestKind kind)
{
    // Another request than the one being repeated from its queue (the queue was emptied, or the
    // repeats ended): its sends are counted from the first.
    TRepeats& repeats = RepeatsOf(LastCommandKind);
    if (repeats.Request != command)
        repeats = TRepeats {};
    LastCommand = command;
    LastRequestKind = kind;
    LastCommandIsBroadcast = kind == TRequestKind::Broadcast;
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
        main->RefreshDeviceRow(*this);
}

void TDeviceExchange::NextBackgroundCommand(QString& command)
{
    BeginTurn();
    command.clear();
    // The meter changed under an open question: nothing queued or polled for the one before goes out.
    if (AnswerHeld) {
        LastCommand.clear();
        return;
    }
    while (!CommandQueue.isEmpty()) {
        TRequestKind kind = TRequestKind::Read;
        QString next = CommandQueue.takeFirst(&kind);
        if (next.isEmpty())
            continue;
        if (const qsizetype pending = PendingRebase.indexOf(next); pending >= 0) {
            int function = 0;
            std::uint16_t start = 0;
            std::uint16_t count = 0;
            if (!ImageAsked.contains(next) && !MissingWords(next).isEmpty()
                && RegisterSpan(next, function, start, count)) {
                // The words its reserved bits and flags keep are not known: its block is read first.
                ImageAsked.append(next);
                CommandQueue.prepend(next, kind);
                next = RegisterReadRequest(start, count);
                kind = TRequestKind::Read;
                ImageReads.append(next.mid(2));
            } else {
                PendingRebase.removeAt(pending);
                ImageAsked.removeOne(next);
                if (!SettingsWriteTaken(next))
                    continue;
            }
        }
        // A read for the image is told apart only while it is the request in flight.
        if (!ImageReads.contains(next.mid(2)))
            ImageReads.clear();
        QueuedRequestTaken();
        // A broadcast goes out as queued, to every meter of the line.
        if (kind != TRequestKind::Broadcast && !PutAddress(next)) {
            DropUnaddressable(false);
            continue;
        }
        command = next;
        LastCommandKind = ckCommandQueue;
        HandOut(next, kind);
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
    const TRequestKind kind = QueuedKind(next);
    if (!PutAddress(next)) {
        DropUnaddressable(false);
        return;
    }
    command = next;
    HandOut(next, kind);
}

bool TDeviceExchange::NextPriorityCommand(QString& command)
{
    BeginTurn();
    while (!PriorityQueue.isEmpty()) {
        TRequestKind kind = TRequestKind::Read;
        const QString queued = PriorityQueue.takeFirst(&kind);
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
        HandOut(next, kind);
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
            reinterpret_cast<std::intptr_t>(FormObject()));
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
    if (FunctionField(LastCommand) == QLatin1String("03"))
        for (qsizetype k = 0; k < values.size(); ++k) {
            const auto r = static_cast<std::uint16_t>(startAddr + k);
            Image.insert(r, values.at(k));
            ImageRefused.remove(r);
        }
    if (TakeImageRead()) {
        Delivered([] {});
        return;
    }
    const int errors = ErrorCount;
    Delivered([&] { RegistersReceived(startAddr, values); });
    if (ErrorCount == errors)
        ReadAnswered(LastCommand);
}

void TDeviceExchange::DeliverWriteAck(std::uint16_t startAddr, std::uint16_t dataCount)
{
    // The meter holds what it took: a second write before the next read keeps its own bits from it.
    int function = 0;
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    if (RegisterSpan(LastCommand, function, start, count) && function != 0x03) {
        const QStringList f = LastCommand.split(QLatin1Char(','));
        const int first = function == 0x06 ? 4 : 7;
        for (int k = 0; k < count && first + 2 * k + 1 < f.size(); ++k) {
            const auto r = static_cast<std::uint16_t>(start + k);
            if (Image.contains(r))
                Image.insert(r,
                    static_cast<std::uint16_t>(
                        (f.at(first + 2 * k).toUInt(nullptr, 16) << 8) | f.at(first + 2 * k + 1).toUInt(nullptr, 16)));
        }
    }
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
    // A register the meter will not give (no such register, no such value): its write keeps the
    // builder's word.
    int function = 0;
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    if (exceptionCode >= 0x01 && exceptionCode <= 0x03 && RegisterSpan(LastCommand, function, start, count)
        && function == 0x03)
        for (int k = 0; k < count; ++k)
            ImageRefused.insert(static_cast<std::uint16_t>(start + k));
    if (TakeImageRead())
        Delivered([] {});
    else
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
    ForgetMeterImage();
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
        PriorityQueue.prepend(RepeatedPriorityRequest(), LastRequestKind);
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
    const bool coil = LastRequestKind == TRequestKind::Coil;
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
            PriorityQueue.prepend(RepeatedPriorityRequest(), LastRequestKind);
        else
            CommandQueue.prepend(LastCommand, LastRequestKind);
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
        const QString why = FailureReason();
        TellWritesNotSent(attempts + why, 1, [attempts, why](int count) {
            return count == 1
                ? QCoreApplication::translate("cstMain", cstMain::SCommandGivenUp).arg(attempts, why)
                : QCoreApplication::translate("cstMain", cstMain::SCommandsGivenUp).arg(count).arg(attempts, why);
        });
    }
    ReadGivenUp(LastCommand);
    return TFailure::GivenUp;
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

QString TDeviceExchange::WordCaption() const
{
    const QString caption = Caption();
    const qsizetype close = caption.indexOf(QLatin1Char(')'));
    return close < 0 ? caption : caption.left(close + 1);
}

void TDeviceExchange::TellWritesNotSent(const QString& what) const
{
    // Raised within the exchange, the box is shown after it and holds up nothing.
    Prompts::Message(PromptIcon::Warning, WordCaption(), what);
}

void TDeviceExchange::TellWritesNotSent(const QString& topic, int count, const std::function<QString(int)>& text) const
{
    // Those of one topic told while the last word waits to be shown join it: one word names them all.
    Prompts::Tally(PromptIcon::Warning, WordCaption(), topic, count, text);
}

void TDeviceExchange::DropQueuedWrites()
{
    // Every queued write to this meter, whatever its form wrote in its leading field; a broadcast is
    // every meter's, and a read changes nothing.
    const qsizetype dropped = CommandQueue.RemoveWhere([](qsizetype, const QString&, TRequestKind kind) {
        return kind == TRequestKind::Write || kind == TRequestKind::Coil;
    });
    if (dropped == 0)
        return;
    LostCount += static_cast<int>(dropped);
    RefreshRow();
    const QString why = FailureReason();
    TellWritesNotSent(QStringLiteral("waiting ") + why, static_cast<int>(dropped), [why](int count) {
        const QString waiting = count == 1
            ? QCoreApplication::translate("cstMain", cstMain::SOneCommandWaiting)
            : QCoreApplication::translate("cstMain", cstMain::SCommandsWaiting).arg(count);
        return QCoreApplication::translate("cstMain", cstMain::SCommandsNotSent).arg(waiting, why);
    });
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
    ForgetMeterImage();
    IdentityRenewal = true;
    EndCycleReads();
    if (RequestInFlight && LastCommandKind == ckPriority && LastIdentifying)
        return;
    for (const QString& queued : std::as_const(PriorityQueue))
        if (IsIdentificationRequest(queued))
            return;
    const QStringList reads = IdentificationReads();
    for (qsizetype i = reads.size(); i-- > 0;)
        PriorityQueue.prepend(reads.at(i));
}

int TDeviceExchange::DropCycleReads()
{
    return static_cast<int>(PriorityQueue.RemoveWhere([this](qsizetype i, const QString& request, TRequestKind) {
        // The identification as queued, or handed out and put back at the head for its next attempt.
        if (IsIdentificationRequest(request)
            || (IdentificationPending && i == 0 && LastCommandKind == ckPriority && request == LastCommand))
            return false;
        // The first read of the cycle still waiting tells where the next cycle resumes (the queue is
        // walked from its end, so the earliest one found is the last one set). A read being repeated
        // went back with the device's address in: the rest of it tells.
        for (qsizetype k = 0; k < CycleReads.size(); ++k)
            if (QStringView(CycleReads.at(k)).mid(2) == QStringView(request).mid(2)) {
                CycleReadsResume = k;
                break;
            }
        return true;
    }));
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
    // Only reads change places: what is queued ahead of the cycle stays where it is, and every
    // request keeps the kind it was queued with.
    for (qsizetype i = from; i < PriorityQueue.size(); ++i)
        if (PriorityQueue.KindAt(i) != TRequestKind::Read)
            return;
    QList<std::pair<QString, TRequestKind>> queued;
    for (qsizetype i = 0; i < PriorityQueue.size(); ++i)
        queued.append({ PriorityQueue.at(i), PriorityQueue.KindAt(i) });
    std::rotate(queued.begin() + from, queued.begin() + from + resume, queued.end());
    PriorityQueue.clear();
    for (const auto& [request, kind] : std::as_const(queued))
        PriorityQueue.append(request, kind);
}

// ---- A meter identified while a question is open ----

bool TDeviceExchange::HoldChangeBehindQuestion(std::function<void()> rebuild)
{
    // Only a question's answer can be meant for the meter that was there. A word open meanwhile (a
    // warning, an information box) asks nothing: the window waits for its loop, and that is all.
    const bool asked = Prompts::QuestionsOpen() > 0;
    if (!WaitForQuestions(std::move(rebuild)))
        return false;
    ChangeHeld = true;
    // The words the meter that was there gave are no image of the one now there.
    ForgetMeterImage();
    if (!asked)
        return true;
    // A Send All run asking its questions would queue for the meter that was there.
    TSendAllRun::QueuesReset(*this);
    // A password taken for the meter that was there lets nothing through to the one now there.
    PasswordAccepted = false;
    AnswerHeld = true;
    return true;
}

bool TDeviceExchange::RebuildBehindQuestion(std::function<void()> rebuild)
{
    return WaitForQuestions(std::move(rebuild));
}

bool TDeviceExchange::WaitForQuestions(std::function<void()> rebuild)
{
    if (Prompts::BoxesOpen() == 0)
        return false;
    // One window is built, for the meter identified last.
    if (rebuild)
        HeldRebuild = std::move(rebuild);
    if (!ReleaseWaiting) {
        ReleaseWaiting = true;
        Prompts::WhenNoBoxOpen(&ExchangeForm, [this] { ReleaseAfterQuestions(); });
    }
    return true;
}

void TDeviceExchange::ReleaseAfterQuestions()
{
    ReleaseWaiting = false;
    ChangeHeld = false;
    const bool changed = std::exchange(AnswerHeld, false);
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
    TellWritesNotSent(QCoreApplication::translate("cstMain", cstMain::SMeterChangedNothingSent)
                          .replace(QLatin1String("%s"), MeterPlace()));
}

QString TDeviceExchange::MeterPlace() const
{
    const TDeviceConnection* connection = LinkedConnection();
    return (connection ? connection->Name() + QLatin1Char(',') : QString()) + QString::number(SlaveAddress());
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
    Device.QueueSettingsWrites(Held);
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
    device.QueueSettingsWrites(requests);
    if (queued)
        queued();
}

bool TDeviceExchange::ConnectionRunning() const
{
    const TDeviceConnection* connection = LinkedConnection();
    return connection && connection->IsRunning();
}

// ---- The meter's image ----

void TDeviceExchange::ForgetMeterImage()
{
    Image.clear();
    ImageRefused.clear();
    // What the reads asked for waiting writes brought went with it: each reads its block again when
    // its turn comes, rather than being given up for words the image no longer holds.
    ImageAsked.clear();
}

bool TDeviceExchange::RegisterSpan(const QString& request, int& function, std::uint16_t& start, std::uint16_t& count)
{
    const QStringList f = request.split(QLatin1Char(','));
    if (f.size() < 6)
        return false;
    bool ok = false;
    function = f.at(1).trimmed().toInt(&ok, 16);
    if (!ok)
        return false;
    const auto word = [&f](int k) {
        return static_cast<std::uint16_t>((f.at(k).toUInt(nullptr, 16) << 8) | f.at(k + 1).toUInt(nullptr, 16));
    };
    start = word(2);
    switch (function) {
    case 0x03:
        count = word(4);
        return true;
    case 0x06:
        count = 1;
        return true;
    case 0x10:
    case 0x6A:
    case 0xB0:
        count = word(4);
        return f.size() >= 7 + 2 * count;
    default:
        return false;
    }
}

namespace {
// The registers of a date from its first.
int DateRegisters(TDeviceExchange::TFieldBits::TDate form)
{
    using TDate = TDeviceExchange::TFieldBits::TDate;
    return form == TDate::Bytes ? 2 : form == TDate::Words ? 3 : 0;
}
} // namespace

QList<std::uint16_t> TDeviceExchange::MissingWords(const QString& request) const
{
    int function = 0;
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    QList<std::uint16_t> missing;
    if (!RegisterSpan(request, function, start, count) || function == 0x03)
        return missing;
    const auto need = [&](std::uint16_t r) {
        if (!Image.contains(r) && !ImageRefused.contains(r) && !missing.contains(r))
            missing.append(r);
    };
    for (int k = 0; k < count; ++k) {
        const auto r = static_cast<std::uint16_t>(start + k);
        const TFieldBits held = FieldBitsOf(r);
        if (held.Bits != 0xFFFF)
            need(r);
        for (int d = 0; d < DateRegisters(held.NoneDate) && k + d < count; ++d)
            need(static_cast<std::uint16_t>(r + d));
    }
    return missing;
}

bool TDeviceExchange::RebaseOnImage(QString& request) const
{
    int function = 0;
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    if (!RegisterSpan(request, function, start, count) || function == 0x03)
        return true;
    if (!MissingWords(request).isEmpty())
        return false;
    QStringList f = request.split(QLatin1Char(','));
    const int first = function == 0x06 ? 4 : 7;
    QList<std::uint16_t> words;
    for (int k = 0; k < count; ++k)
        words.append(static_cast<std::uint16_t>(
            (f.at(first + 2 * k).toUInt(nullptr, 16) << 8) | f.at(first + 2 * k + 1).toUInt(nullptr, 16)));
    const QList<std::uint16_t> built = words;
    const auto meter = [this, start](int k) { return Image.value(static_cast<std::uint16_t>(start + k)); };
    for (int k = 0; k < count; ++k) {
        const auto r = static_cast<std::uint16_t>(start + k);
        const TFieldBits held = FieldBitsOf(r);
        if (ImageRefused.contains(r))
            continue;
        words[k] = static_cast<std::uint16_t>((built[k] & held.Bits) | (meter(k) & ~held.Bits));
    }
    // A date of none: the meter's zero, or a date no day has (a day 0), stays.
    for (int k = 0; k < count; ++k) {
        const auto r = static_cast<std::uint16_t>(start + k);
        const TFieldBits held = FieldBitsOf(r);
        if (ImageRefused.contains(r))
            continue;
        using TDate = TFieldBits::TDate;
        if (held.NoneDate == TDate::Bytes && k + 1 < count && !ImageRefused.contains(static_cast<std::uint16_t>(r + 1))
            && built[k] == 0x0001 && built[k + 1] >> 8 == 0x01
            && !QDate(2000 + (meter(k) >> 8), meter(k) & 0xFF, meter(k + 1) >> 8).isValid()) {
            words[k] = meter(k);
            words[k + 1] = static_cast<std::uint16_t>((meter(k + 1) & 0xFF00) | (built[k + 1] & 0x00FF));
        }
        if (held.NoneDate == TDate::Words && k + 2 < count && built[k] == 2000 && built[k + 1] == 1 && built[k + 2] == 1
            && !QDate(meter(k), meter(k + 1), meter(k + 2)).isValid()
            && !ImageRefused.contains(static_cast<std::uint16_t>(r + 1))
            && !ImageRefused.contains(static_cast<std::uint16_t>(r + 2))) {
            words[k] = meter(k);
            words[k + 1] = meter(k + 1);
            words[k + 2] = meter(k + 2);
        }
    }
    // A value left as its page showed it: the meter's words.
    for (int k = 0; k < count; ++k) {
        const TFieldBits held = FieldBitsOf(static_cast<std::uint16_t>(start + k));
        if (!held.Shown || k + held.Span > count)
            continue;
        // A word the image does not hold is no word of the meter's: the builder's words go.
        bool refused = false;
        QList<std::uint16_t> meterWords;
        for (int i = k; i < k + held.Span; ++i) {
            const auto r = static_cast<std::uint16_t>(start + i);
            refused = refused || ImageRefused.contains(r) || !Image.contains(r);
            meterWords.append(meter(i));
        }
        if (!refused && held.Shown(meterWords) == built.mid(k, held.Span))
            for (int i = 0; i < held.Span; ++i)
                words[k + i] = meterWords.at(i);
    }
    for (int k = 0; k < count; ++k) {
        f[first + 2 * k] = QStringLiteral("%1").arg(words[k] >> 8, 2, 16, QLatin1Char('0')).toUpper();
        f[first + 2 * k + 1] = QStringLiteral("%1").arg(words[k] & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    }
    request = f.join(QLatin1Char(','));
    return true;
}

void TDeviceExchange::QueueSettingsWrites(const QStringList& requests)
{
    // Writes the queue lost meanwhile (emptied at a stop) are no longer waited for: looked for only
    // when more are waited for than are queued, so that queueing stays linear.
    if (PendingRebase.size() > CommandQueue.size()) {
        const QSet<QString> queued(CommandQueue.cbegin(), CommandQueue.cend());
        PendingRebase.removeIf([&queued](const QString& r) { return !queued.contains(r); });
        const QSet<QString> pending(PendingRebase.cbegin(), PendingRebase.cend());
        ImageAsked.removeIf([&pending](const QString& r) { return !pending.contains(r); });
    }
    for (const QString& request : requests) {
        int function = 0;
        std::uint16_t start = 0;
        std::uint16_t count = 0;
        if (RegisterSpan(request, function, start, count) && function != 0x03)
            PendingRebase.append(request);
    }
    CommandQueue += requests;
}

bool TDeviceExchange::SettingsWriteTaken(QString& next)
{
    if (RebaseOnImage(next))
        return true;
    int function = 0;
    std::uint16_t start = 0;
    std::uint16_t count = 0;
    RegisterSpan(next, function, start, count);
    ++LostCount;
    RefreshRow();
    const auto hex = [](int r) { return QStringLiteral("%1").arg(r, 4, 16, QLatin1Char('0')).toUpper(); };
    TellWritesNotSent(
        QCoreApplication::translate("cstMain", cstMain::SBlockNotWritten).arg(hex(start), hex(start + count - 1)));
    return false;
}

TDeviceExchange::TFieldBits TDeviceExchange::TextWords(int registers)
{
    return ShownAs(registers,
        [registers](const QList<std::uint16_t>& meter) { return TextRegisterWords(RegisterText(meter), registers); });
}

TDeviceExchange::TFieldBits TDeviceExchange::FieldBitsIn(const QList<TRegisterBits>& table, std::uint16_t reg)
{
    for (const TRegisterBits& row : table) {
        const int offset = reg - row.Register;
        if (offset >= 0 && offset % row.Stride == 0 && offset / row.Stride < row.Count)
            return row.Held;
    }
    return {};
}

bool TDeviceExchange::TakeImageRead()
{
    if (!RequestInFlight || LastCommandKind != ckCommandQueue)
        return false;
    const qsizetype at = ImageReads.indexOf(LastCommand.mid(2));
    if (at < 0)
        return false;
    ImageReads.removeAt(at);
    return true;
}
