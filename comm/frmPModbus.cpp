#include "frmPModbus.h"

#include "Clock.h"
#include "ModbusDevice.h"
#include "Prompts.h"
#include "SchedulerHost.h"

#include <QPointer>

#include <algorithm>
#include <limits>

QList<TFormPModbus*> Connections;

namespace {

const QString TxPrefix = QStringLiteral("TXD:  ");
const QString RxPrefix = QStringLiteral("RXD:  ");
const QString Cut = QStringLiteral("...");

// Two upper-case hexadecimal digits and a blank per byte. Built for every exchange of the shown
// connection, so one allocation and no formatting calls.
QString HexBytes(const QByteArray& data)
{
    static constexpr char16_t Digits[] = u"0123456789ABCDEF";
    QString text(data.size() * 3, Qt::Uninitialized);
    QChar* out = text.data();
    for (char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        *out++ = QChar(Digits[byte >> 4]);
        *out++ = QChar(Digits[byte & 0x0F]);
        *out++ = QLatin1Char(' ');
    }
    return text;
}

// The function code of a hex-text request ("01,83,..."), 0 when it is not a hexadecimal number.
int FunctionCode(const QString& text)
{
    bool ok = false;
    const int code = text.mid(3, 2).toInt(&ok, 16);
    return ok ? code : 0;
}

// Exception codes by which a gateway says that no meter answered behind it: 0x0A "gateway path
// unavailable", 0x0B "gateway target device failed to respond".
bool NoMeterAnswered(int exceptionCode)
{
    return exceptionCode == 0x0A || exceptionCode == 0x0B;
}

const QString& NullQuery()
{
    static const QString text(QChar(u'\0'));
    return text;
}

} // namespace

TFormPModbus::TFormPModbus(QObject* parent)
    : QObject(parent)
    , ModbusRtu(new TSmModbus(this))
    , ModbusTcp(new TSmModbusTcp(this))
{
    ModbusRtu->FrameInterval = 5;
    ModbusRtu->QueryInterval = 200;
    ModbusRtu->QueryTimeout = 3000;
    ModbusRtu->SetPortNum(4);
    ModbusRtu->SetBaudrate(19200);
    ModbusRtu->SetDataBits(8);
    ModbusRtu->SetParity(TParity::None);
    ModbusRtu->SetStopBits(TStopBits::_1);
    ModbusRtu->SetRtsCtsFlow(false);
    ModbusRtu->IgnoreNullQuery = true;
    ModbusRtu->Mode = tmRtu;
    ModbusRtu->EndCheck = true;
    ModbusRtu->AsciiOutput = amUpperCase;
    ModbusRtu->SetProtocolVersion(pvGB19582_2008);

    ModbusTcp->FrameInterval = 5;
    ModbusTcp->QueryInterval = 200;
    ModbusTcp->QueryTimeout = 5000;
    ModbusTcp->SetHost(QStringLiteral("127.0.0.1"));
    ModbusTcp->SetPort(502);
    ModbusTcp->SetConnectTimeout(30000);
    ModbusTcp->AutoConnect = true;
    ModbusTcp->IgnoreNullQuery = true;
    ModbusTcp->AutoMsgId = true;

    auto bind = [this](auto* master) {
        master->OnQueryData = [this](QObject* s, QString& d) { ModbusRtuQueryData(s, d); };
        master->OnSendData = [this](QObject* s, const QByteArray& d) { ModbusRtuSendData(s, d); };
        master->OnRecvData = [this](QObject* s, const QByteArray& d) { ModbusRtuRecvData(s, d); };
        master->OnF01Response = [this](QObject* s, std::uint8_t a, std::uint16_t r, const QVector<bool>& v) {
            ModbusRtuF01Response(s, a, r, v);
        };
        master->OnF02Response = [this](QObject* s, std::uint8_t a, std::uint16_t r, const QVector<bool>& v) {
            ModbusRtuF02Response(s, a, r, v);
        };
        master->OnF03Response = [this](QObject* s, std::uint8_t a, std::uint16_t r, const QVector<std::uint16_t>& v) {
            ModbusRtuF03Response(s, a, r, v);
        };
        master->OnF10Response = [this](QObject* s, std::uint8_t a, std::uint16_t r, std::uint16_t n) {
            ModbusRtuF10Response(s, a, r, n);
        };
        master->OnFExResponse
            = [this](QObject* s, std::uint8_t a, std::uint8_t f, int code) { ModbusRtuFExResponse(s, a, f, code); };
        master->OnResponseError = [this](QObject* s) { ModbusRtuResponseError(s); };
        master->OnAfterResponse = [this](QObject* s) { ModbusRtuAfterResponse(s); };
        master->OnQueryFinish = [this](QObject* s) { ModbusRtuQueryFinish(s); };
        master->OnIdleTurnsAhead = [this](QObject*, std::int64_t& dueInMs, bool fromNextTurn) {
            return IdleTurnsAhead(dueInMs, fromNextTurn);
        };
        master->OnIdleTurnsPassed = [this](QObject*, long count) { IdleTurnsPassed(count); };
        // The status bar shows the reply of the device on show as it comes.
        master->OnArrivalWatched = [this](QObject*) { return IsActiveChild(ActiveDevice); };
    };
    bind(ModbusRtu);
    bind(ModbusTcp);
    // Whatever answers on a link or port that came back may be another meter than the one
    // identified; and the time-outs while it was lost were the link's, not the meters': every device
    // is asked again from the next turn on, none held back by a back-off the outage grew.
    const auto restored = [this] {
        Backoffs.clear();
        for (TModbusDevice* device : QList<TModbusDevice*>(Devices))
            device->MeterMayHaveChanged();
    };
    ModbusTcp->OnLinkRestored = restored;
    ModbusRtu->OnLinkRestored = restored;
}

TFormPModbus::~TFormPModbus()
{
    // The masters go with us as children: nothing they still report may reach this object.
    for (TSmPollingCore* master :
        { static_cast<TSmPollingCore*>(ModbusRtu), static_cast<TSmPollingCore*>(ModbusTcp) }) {
        master->AbortQuerying();
        master->OnSendData = nullptr;
        master->OnRecvData = nullptr;
        master->OnQueryFinish = nullptr;
        master->OnIdleTurnsAhead = nullptr;
        master->OnIdleTurnsPassed = nullptr;
        master->OnArrivalWatched = nullptr;
    }
    ModbusTcp->OnLinkRestored = nullptr;
    ModbusRtu->OnLinkRestored = nullptr;
    static_cast<TSmModbusEvents&>(*ModbusRtu) = TSmModbusEvents {};
    static_cast<TSmModbusEvents&>(*ModbusTcp) = TSmModbusEvents {};
    DetachAllDevices();
    Connections.removeAll(this);
}

// ---- Choice of the next request ----

void TFormPModbus::Advance()
{
    ++RoundRobinIndex;
    if (RoundRobinIndex > Devices.size() - 1)
        RoundRobinIndex = 0;
    CurrentDevice = Devices.value(RoundRobinIndex);
}

void TFormPModbus::ClearExchangeFlags()
{
    ExchangeSent = false;
    ExchangeSlave = 0;
    ExchangeFromPriority = false;
    ExchangeRouted = false;
    ExchangeFailed = false;
    ExchangeTimedOut = false;
    ExchangeRefused = false;
    CurrentDeviceGone = false;
}

void TFormPModbus::ModbusRtuQueryData(QObject*, QString& FmtData)
{
    TModbusDevice* previous = CurrentDevice;
    ClearExchangeFlags();
    FmtData.clear();
    TSchedulerHost* host = TSchedulerHost::Current();
    const int n = static_cast<int>(Devices.size());
    const std::uint32_t now = Clock::Current().TickCount();
    ExchangeStart = now;
    // Emptied tables keep their buckets: a settled connection does not look devices up in them.
    const bool backoff = !Backoffs.isEmpty();

    // While a stop is pending the master finishes with the null query instead of a new request.
    if (!Stopping) {
        // A backed-off device whose wait is over comes after the other devices' priority requests,
        // so that its time-out does not fall between a neighbour's logging reads; but for a bounded
        // time (TDeviceBackoff::MaxDeferralMs): neighbours whose reads never run out (more logging
        // reads than the line carries) would otherwise keep it from its turn, and from the reply that
        // ends its back-off, for good.
        int deferred = -1;
        for (int i = 0; i < n; ++i) {
            Advance();
            if (SittingOut(CurrentDevice)) {
                // Asked all the same, so that a finished monitoring cycle is not closed turns late.
                CurrentDevice->SkipPriorityTurn();
                continue;
            }
            if (backoff) {
                const TDeviceBackoff state = Backoffs.value(CurrentDevice);
                if (Waiting(state, now)) {
                    CurrentDevice->DropMonitoringReads();
                    continue;
                }
                if (BackoffApplies() && state.BackedOff() && !state.DeferralOver(now)) {
                    Backoffs[CurrentDevice].Deferred(now);
                    if (deferred < 0)
                        deferred = RoundRobinIndex;
                    CurrentDevice->SkipPriorityTurn();
                    continue;
                }
            }
            // A device with nothing to send is passed by without being touched.
            if (PriorityIdle(RoundRobinIndex))
                continue;
            if (CurrentDevice->NextPriorityCommand(FmtData) && !FmtData.isEmpty()) {
                ExchangeFromPriority = true;
                break;
            }
            FmtData.clear();
        }
        if (FmtData.isEmpty() && deferred >= 0) {
            const int resume = RoundRobinIndex;
            RoundRobinIndex = deferred;
            CurrentDevice = Devices.value(RoundRobinIndex);
            if (CurrentDevice->NextPriorityCommand(FmtData) && !FmtData.isEmpty()) {
                ExchangeFromPriority = true;
            } else {
                // Nothing of its own: the background turns go on from where the priority pass left
                // them. Left at the deferred device, they would start after it at every choice, and a
                // backed-off device would never get one (nor the reply that ends its back-off).
                FmtData.clear();
                RoundRobinIndex = resume;
                CurrentDevice = Devices.value(RoundRobinIndex);
            }
        }
        const bool priorityOnly = host && host->LoggingRunning() && host->NoWindowRefresh() && IsLoggingConnection();
        if (FmtData.isEmpty() && !priorityOnly) {
            const bool everyWindow = host && host->MultiwindowRefresh();
            for (int i = 0; i < n; ++i) {
                Advance();
                if (SittingOut(CurrentDevice) || !(everyWindow || CurrentDevice == ActiveDevice))
                    continue;
                if (backoff) {
                    const TDeviceBackoff state = Backoffs.value(CurrentDevice);
                    if (Waiting(state, now))
                        continue;
                }
                CurrentDevice->NextBackgroundCommand(FmtData);
                break;
            }
        }
    }

    if (FmtData.isEmpty()) {
        FmtData = NullQuery();
        if (IsActiveChild(ActiveDevice))
            ClearTrafficTexts();
    } else {
        ExchangeSent = true;
        ExchangeSlave = static_cast<std::uint8_t>(FmtData.left(2).toUInt(nullptr, 16));
        if (ExchangeFromPriority) {
            // The same priority request again (a retry, or an identification asked until it is
            // recognised): the others get their turn before its next attempt.
            QString& last = LastPriorityRequest[CurrentDevice];
            if (last == FmtData)
                HoldBack(CurrentDevice);
            last = FmtData;
        } else {
            LastPriorityRequest.remove(CurrentDevice);
        }
    }

    if (!IsNetwork)
        ModbusRtu->SetProtocolVersion(FunctionCode(FmtData) >= 0x80 ? pvOldFormat : pvGB19582_2008);

    // The caption of the device served is held for its turn and put back when the turn passes on.
    // A caption just taken is what the device shows already: it is not set again.
    if (CurrentDevice != previous) {
        if (previous)
            previous->SetCaption(SavedCaption);
        if (CurrentDevice)
            SavedCaption = CurrentDevice->Caption();
    } else if (CurrentDevice) {
        CurrentDevice->SetCaption(SavedCaption);
    }

    // A device whose turns are sat out leaves the table, so that the choices of a settled
    // connection look up and walk nothing here (an emptied table keeps its buckets: not walked).
    for (auto it = SitOut.isEmpty() ? SitOut.end() : SitOut.begin(); it != SitOut.end();) {
        if (it.value() > 0 && !(ExchangeSent && it.key() == CurrentDevice))
            --it.value();
        if (it.value() <= 0)
            it = SitOut.erase(it);
        else
            ++it;
    }
}

// ---- Turns not woken for ----

long TFormPModbus::IdleTurnsAhead(std::int64_t& dueInMs, bool fromNextTurn)
{
    constexpr long Unbounded = std::numeric_limits<long>::max();
    dueInMs = -1;
    const int n = static_cast<int>(Devices.size());
    if (!Running || Stopping || n == 0 || !CurrentDevice || RoundRobinIndex < 0 || RoundRobinIndex >= n
        || !SitOut.isEmpty())
        return 0;
    // A lost link or port is opened again at the start of every turn: those turns are woken for.
    if (IsNetwork ? ModbusTcp->AutoConnect && ModbusTcp->LinkBroken : ModbusRtu->PortLost && !ModbusRtu->PortOpen)
        return 0;
    // A device whose back-off wait holds is passed by until the wait ends: whatever it has queued is
    // due then, and no event says so, so the end of the earliest wait bounds the turns skipped. One
    // whose wait is over is due now. (This turn's choice has dropped their open cycles already.)
    const std::uint32_t now = Clock::Current().TickCount();
    for (auto it = Backoffs.cbegin(); it != Backoffs.cend(); ++it) {
        const TDeviceBackoff& state = it.value();
        const std::uint32_t wait = state.WaitMs(BackoffApplies());
        if (wait == 0)
            continue;
        if (!state.Waiting(now, BackoffApplies()))
            return 0;
        const std::int64_t left = static_cast<std::int64_t>(wait) - (now - state.LastAttempt);
        dueInMs = dueInMs < 0 ? left : std::min(dueInMs, left);
    }
    // Before the next turn's choice, no device's back-off has been looked at in it (a waiting device's
    // open cycle is dropped there): any back-off keeps that turn woken for.
    if (fromNextTurn && !Backoffs.isEmpty())
        return 0;
    for (int i = 0; i < n; ++i) {
        if (Devices[i]->CaptionRefreshRequested())
            return 0;
        // The device just served has not been asked since its reply: asked, it would find nothing.
        if (PriorityIdle(i) || Devices[i]->PriorityAtRest())
            continue;
        const TDeviceBackoff state = Backoffs.value(Devices[i]);
        if (!Waiting(state, now))
            return 0;
    }
    // The caption held for the device served goes back when the turn passes on: nothing to put back.
    if (SavedCaption != CurrentDevice->Caption())
        return 0;
    TSchedulerHost* host = TSchedulerHost::Current();
    // The next null query would clear the traffic texts shown.
    if (host && IsActiveChild(ActiveDevice) && !(host->StatusText(1).isEmpty() && host->StatusText(2).isEmpty()))
        return 0;
    if (host && host->LoggingRunning() && host->NoWindowRefresh() && IsLoggingConnection()) {
        // Only priority turns: each comes round to the same device.
        CoastStep = TCoastStep::Stay;
        return Unbounded;
    }
    if (host && host->MultiwindowRefresh()) {
        // Each turn goes to the next device: as many turns as the devices after this one in a row
        // whose background turn would send nothing. A device waiting out its back-off is passed by
        // in the same turn: those turns are woken for.
        if (dueInMs >= 0)
            return 0;
        long ahead = 0;
        while (ahead < n && Devices[(RoundRobinIndex + 1 + static_cast<int>(ahead)) % n]->BackgroundIdle())
            ++ahead;
        CoastStep = TCoastStep::Next;
        return ahead == n ? Unbounded : ahead;
    }
    // Only the active device's window is refreshed: every turn goes to it, or to nobody (while it
    // waits out its back-off).
    CoastActiveIndex = static_cast<int>(Devices.indexOf(ActiveDevice));
    if (CoastActiveIndex >= 0) {
        const TDeviceBackoff state = Backoffs.value(ActiveDevice);
        if (Waiting(state, now))
            CoastActiveIndex = -1;
        else if (!ActiveDevice->BackgroundIdle())
            return 0;
    }
    CoastStep = CoastActiveIndex >= 0 ? TCoastStep::ToActive : TCoastStep::Stay;
    return Unbounded;
}

void TFormPModbus::IdleTurnsPassed(long count)
{
    const int n = static_cast<int>(Devices.size());
    if (count <= 0 || n == 0)
        return;
    TModbusDevice* previous = CurrentDevice;
    // Those turns sent nothing: the exchange that ends next is a null query's.
    ClearExchangeFlags();
    if (CoastStep == TCoastStep::Next)
        RoundRobinIndex = static_cast<int>((static_cast<long>(RoundRobinIndex) + count % n) % n);
    else if (CoastStep == TCoastStep::ToActive && CoastActiveIndex < n)
        RoundRobinIndex = CoastActiveIndex;
    CurrentDevice = Devices.value(RoundRobinIndex);
    // The caption book-keeping of those turns: each device's caption was held and put back as it was.
    if (CurrentDevice != previous) {
        if (previous && previous != Going)
            previous->SetCaption(SavedCaption);
        if (CurrentDevice && CurrentDevice != Going)
            SavedCaption = CurrentDevice->Caption();
    }
}

void TFormPModbus::BringScheduleToNow()
{
    TSmPollingCore* master = IsNetwork ? static_cast<TSmPollingCore*>(ModbusTcp) : ModbusRtu;
    master->BringToNow();
}

void BringSchedulesToNow()
{
    for (TFormPModbus* connection : Connections)
        connection->BringScheduleToNow();
}

void TFormPModbus::HoldBack(TModbusDevice* device)
{
    if (Devices.size() > 1)
        SitOut[device] = static_cast<int>(Devices.size()) - 1;
}

// ---- Reply routing ----

void TFormPModbus::RouteDone(bool delivered)
{
    ExchangeRouted = true;
    if (!delivered)
        ExchangeFailed = true;
}

bool TFormPModbus::RouteToCurrent(std::uint8_t Slave, bool AlsoFrom254)
{
    if (!CurrentDevice)
        return false;
    // A reply from 254 answers only a request that went to 254: any other unit answering there must
    // not feed the device's blocks.
    const bool ours = Slave == CurrentDevice->SlaveAddress()
        || (AlsoFrom254 && Slave == 254 && ExchangeSlave == 254 && CurrentDevice->AcceptsRegistersFrom254());
    RouteDone(ours);
    return ours;
}

void TFormPModbus::ModbusRtuF01Response(
    QObject*, std::uint8_t Slave, std::uint16_t StartAddr, const QVector<bool>& Values)
{
    if (RouteToCurrent(Slave))
        CurrentDevice->DeliverCoilStatus(StartAddr, Values);
}

void TFormPModbus::ModbusRtuF02Response(
    QObject*, std::uint8_t Slave, std::uint16_t StartAddr, const QVector<bool>& Values)
{
    if (RouteToCurrent(Slave))
        CurrentDevice->DeliverInputStatus(StartAddr, Values);
}

void TFormPModbus::ModbusRtuF03Response(
    QObject*, std::uint8_t Slave, std::uint16_t StartAddr, const QVector<std::uint16_t>& Values)
{
    if (RouteToCurrent(Slave, true))
        CurrentDevice->DeliverRegisters(StartAddr, Values);
}

void TFormPModbus::ModbusRtuF10Response(QObject*, std::uint8_t Slave, std::uint16_t StartAddr, std::uint16_t DataCount)
{
    if (RouteToCurrent(Slave))
        CurrentDevice->DeliverWriteAck(StartAddr, DataCount);
}

void TFormPModbus::ModbusRtuFExResponse(QObject*, std::uint8_t Slave, std::uint8_t FuncCode, int AExceptionCode)
{
    if (!CurrentDevice)
        return;
    if (Slave == CurrentDevice->SlaveAddress() && NoMeterAnswered(AExceptionCode)) {
        // A gateway says that no meter answered behind it: an outage, as a time-out is (status, error
        // and lost counts, repeats, the run after which the meter is asked who it is), only paced at
        // the reply time-out since the refusal comes at once.
        RouteDone(false);
        ExchangeRefused = true;
        CurrentDevice->CountGatewayRefusal(AExceptionCode);
        return;
    }
    RouteDone(true);
    if (Slave == CurrentDevice->SlaveAddress()) {
        if (!CurrentDevice->DeliverException(FuncCode, AExceptionCode)) {
            ExchangeFailed = true;
            ExchangeRefused = true;
        }
        return;
    }
    // An exception from another address (a gateway with nothing at 254 refusing the Net Module's
    // MAC read) is dropped, and the exchange stands as answered: asked again, the same refusal
    // would only come back after a link reset.
    CurrentDevice->DeliverDroppedReply();
}

void TFormPModbus::ModbusRtuResponseError(QObject*)
{
    if (!CurrentDevice)
        return;
    RouteDone(false);
    const std::uint8_t kind = IsNetwork ? ModbusTcp->ErrorKind : ModbusRtu->ErrorKind;
    ExchangeTimedOut = kind == ekNoReply;
    CurrentDevice->CountResponseError(ExchangeTimedOut);
}

// ---- End of an exchange, end of polling ----

void TFormPModbus::ModbusRtuAfterResponse(QObject*)
{
    if (!CurrentDevice) {
        // The device served was detached or freed meanwhile: that alone is no reason to stop.
        if (!CurrentDeviceGone)
            StopPolling();
        CurrentDeviceGone = false;
        return;
    }
    TModbusDevice* device = CurrentDevice;
    if (!ExchangeSent) {
        // A turn that sent nothing moves no counter or status: the error summary has nothing new.
        if (device->CaptionRefreshRequested())
            SavedCaption = device->DeviceCaption(SavedCaption);
        device->ReplyFinished();
        return;
    }
    if (!ExchangeRouted) {
        // A valid reply of a function without a slot of its own (04, 05, 06, 0F, vendor codes).
        const QByteArray& reply = IsNetwork ? ModbusTcp->Reply : ModbusRtu->Reply;
        const std::uint8_t kind = IsNetwork ? ModbusTcp->ErrorKind : ModbusRtu->ErrorKind;
        if (kind == ekNone && reply.size() >= 2 && RouteToCurrent(static_cast<std::uint8_t>(reply.at(0))))
            device->DeliverOtherReply(static_cast<std::uint8_t>(reply.at(1)));
    }
    if (CurrentDevice != device) {
        UpdateErrorSummary();
        return;
    }
    const bool silentRun = NoteExchangeOutcome(device);
    if (device->CaptionRefreshRequested())
        SavedCaption = device->DeviceCaption(SavedCaption);
    // A reply that reached no device leaves the device to count it as "not the answer".
    {
        // What its retry rules tell is the device's own box.
        const Prompts::BoxOwner own(device->FormObject());
        device->ReplyFinished();
    }
    // After its retry rules, so that the identification goes ahead of the request being repeated.
    if (silentRun && CurrentDevice == device)
        device->MeterMayHaveChanged();
    if (CurrentDevice == device && ExchangeSent && ExchangeFromPriority && ExchangeFailed)
        HoldBack(device);
    if (TSchedulerHost* host = TSchedulerHost::Current())
        host->DeviceExchangeEnded(CurrentDevice == device ? device : nullptr);
}

bool TFormPModbus::NoteExchangeOutcome(TModbusDevice* device)
{
    if (!ExchangeSent)
        return false;
    if (ExchangeTimedOut || ExchangeRefused) {
        // While no other device of the line answers either (the link is down, the gateway or every
        // meter is off), nobody needs the turns: a time-out keeps the pace of a refusal, so that no
        // back-off grows and every device is asked again within a time-out of the line's return.
        const qsizetype othersFailing = Backoffs.size() - (Backoffs.contains(device) ? 1 : 0);
        const bool lineSilent = BackoffApplies() && othersFailing >= Devices.size() - 1;
        TDeviceBackoff& state = Backoffs[device];
        if (ExchangeRefused || lineSilent) {
            const TSmPollingCore* master = IsNetwork ? static_cast<const TSmPollingCore*>(ModbusTcp) : ModbusRtu;
            state.Refused(ExchangeStart, static_cast<std::uint32_t>(std::max(master->QueryTimeout, 0)));
        } else {
            state.TimedOut(ExchangeStart);
        }
        return state.Timeouts == TDeviceBackoff::TimeoutsBeforeReidentifying;
    }
    if (ExchangeRouted && !ExchangeFailed)
        Backoffs.remove(device);
    return false;
}

void TFormPModbus::ModbusRtuQueryFinish(QObject*)
{
    if (Stopping) {
        if (CurrentDevice)
            CurrentDevice->SetCaption(SavedCaption);
        Running = false;
        CurrentDevice = nullptr;
        NoteStateChanged();
    }
    for (TModbusDevice* device : Devices)
        device->PollingEnded();
    if (IsActiveChild(ActiveDevice) || !AnyConnectionRunning())
        ClearTrafficTexts();
    UpdateErrorSummary();
}

// ---- Traffic texts ----

bool TFormPModbus::IsActiveChild(TModbusDevice* device) const
{
    TSchedulerHost* host = TSchedulerHost::Current();
    if (!device || !host)
        return false;
    return host->ActiveDevice() == device;
}

void TFormPModbus::ClearTrafficTexts()
{
    if (TSchedulerHost* host = TSchedulerHost::Current()) {
        host->SetStatusText(1, QString());
        host->SetStatusText(2, QString());
    }
}

void TFormPModbus::UpdateErrorSummary()
{
    if (TSchedulerHost* host = TSchedulerHost::Current())
        host->UpdateErrorSummary();
}

void TFormPModbus::ModbusRtuSendData(QObject*, const QByteArray& Data)
{
    if (!IsActiveChild(ActiveDevice))
        return;
    TSchedulerHost* host = TSchedulerHost::Current();
    const int limit = IsNetwork ? 12 : 8;
    QString text = TxPrefix + HexBytes(Data.left(limit));
    if (Data.size() > limit)
        text += Cut;
    host->SetStatusText(1, text);
    host->SetStatusText(2, RxPrefix);
}

void TFormPModbus::ModbusRtuRecvData(QObject*, const QByteArray& Data)
{
    if (!IsActiveChild(ActiveDevice))
        return;
    TSchedulerHost* host = TSchedulerHost::Current();
    QString text = host->StatusText(2);
    if (text.contains(Cut))
        return;
    const int limit = IsNetwork ? 12 : 8;
    const int shown = std::max(0, static_cast<int>(text.size() - RxPrefix.size()) / 3);
    if (shown + Data.size() > limit)
        text += HexBytes(Data.left(std::max(0, limit - shown))) + Cut;
    else
        text += HexBytes(Data);
    host->SetStatusText(2, text);
}

// ---- Control ----

bool TFormPModbus::IsPortOpen() const
{
    return IsNetwork ? ModbusTcp->LinkOpen : ModbusRtu->PortOpen;
}

bool TFormPModbus::IsLoggingConnection() const
{
    if (!IsRunningWithDevices())
        return false;
    return std::any_of(Devices.begin(), Devices.end(), [](const TModbusDevice* d) { return d->IsLogged(); });
}

bool TFormPModbus::StartPolling()
{
    if (!IsPortOpenWithDevices() || Running)
        return false;
    Stopping = false;
    Running = true;
    QueueAllDeviceReads();
    TSmPollingCore* master = IsNetwork ? static_cast<TSmPollingCore*>(ModbusTcp) : ModbusRtu;
    master->StartQuerying(true);
    NoteStateChanged();
    return true;
}

void TFormPModbus::NoteStateChanged()
{
    if (TSchedulerHost* host = TSchedulerHost::Current())
        host->ConnectionStateChanged();
}

bool TFormPModbus::StopPolling()
{
    // Whatever the devices and the port: a connection whose last device was closed, or whose port
    // was lost, must still stop, or it would count as running until the program ends.
    if (!Running)
        return false;
    Stopping = true;
    const bool rtuQuerying = ModbusRtu->Querying;
    const bool tcpQuerying = ModbusTcp->Querying;
    if (rtuQuerying)
        ModbusRtu->StopQuerying();
    if (tcpQuerying)
        ModbusTcp->StopQuerying();
    if (!rtuQuerying && !tcpQuerying)
        ModbusRtuQueryFinish(nullptr);
    ResetAllDeviceQueues();
    NoteStateChanged();
    return true;
}

void TFormPModbus::QueueAllDeviceReads()
{
    RoundRobinIndex = -1;
    CurrentDevice = nullptr;
    CurrentDeviceGone = false;
    SitOut.clear();
    LastPriorityRequest.clear();
    Backoffs.clear();
    for (TModbusDevice* device : QList<TModbusDevice*>(Devices)) {
        device->ForwardUpdatePageEnabling();
        device->QueueIdentifyAndPageReads();
        // While the connection was stopped the meter may have been replaced: no cycle opens until it
        // has said who it is again and its ratios are read.
        device->MeterMayHaveChanged();
    }
}

void TFormPModbus::ResetAllDeviceQueues()
{
    for (TModbusDevice* device : QList<TModbusDevice*>(Devices)) {
        device->ForwardUpdatePageEnabling();
        device->ResetRequestQueues();
    }
}

void TFormPModbus::ResetNetworkLink()
{
    if (IsNetwork)
        ModbusTcp->ResetLink();
}

void TFormPModbus::RefreshDeviceCaptions()
{
    BringScheduleToNow();
    for (TModbusDevice* device : Devices)
        device->SetCaption(device->DeviceCaption(device->Caption()));
}

// ---- Devices ----

void TFormPModbus::AttachDevice(TModbusDevice* Form)
{
    if (!Form)
        return;
    BringScheduleToNow();
    Devices.append(Form);
    ActiveDevice = Form;
    Form->SetConnection(this);
    ResetPriorityMarks();
    Form->SetCaption(Form->DeviceCaption(Form->Caption()));
    NoteStateChanged();
}

void TFormPModbus::ResetPriorityMarks()
{
    PriorityMarks.assign(static_cast<std::size_t>(Devices.size()), 0);
    for (std::size_t i = 0; i < PriorityMarks.size(); ++i) {
        Devices[static_cast<qsizetype>(i)]->PriorityMark = &PriorityMarks[i];
        Devices[static_cast<qsizetype>(i)]->Schedule = this;
    }
}

void TFormPModbus::DeviceFormActivate()
{
    // Which device is active decides the turns, and whether a null query clears the traffic texts.
    BringScheduleToNow();
    for (TModbusDevice* device : Devices)
        if (IsActiveChild(device)) {
            ActiveDevice = device;
            return;
        }
}

void TFormPModbus::DeviceGone(TModbusDevice& device)
{
    // Only a device still attached: a detached one has no schedule to tell.
    if (!Devices.contains(&device))
        return;
    ForgetDevice(&device);
    NoteStateChanged();
}

void TFormPModbus::ForgetDevice(TModbusDevice* device)
{
    // The device may be going (DeviceGone): its caption is not touched.
    Going = device;
    BringScheduleToNow();
    Going = nullptr;
    const int index = static_cast<int>(Devices.indexOf(device));
    if (index >= 0)
        Devices.removeAt(index);
    if (ActiveDevice == device)
        ActiveDevice
            = Devices.isEmpty() ? nullptr : Devices.value(std::min(index, static_cast<int>(Devices.size()) - 1));
    if (CurrentDevice == device) {
        CurrentDevice = nullptr;
        CurrentDeviceGone = true;
    }
    SitOut.remove(device);
    LastPriorityRequest.remove(device);
    Backoffs.remove(device);
    // The device itself may be going (DeviceGone): only the others are touched.
    if (index >= 0)
        ResetPriorityMarks();
}

void TFormPModbus::DetachDevice(TModbusDevice* Form)
{
    if (!Form)
        return;
    BringScheduleToNow();
    Form->SetConnection(nullptr);
    Form->PriorityMark = nullptr;
    Form->Schedule = nullptr;
    Form->SetCaption(Form->DeviceCaption(Form->Caption()));
    if (Devices.contains(Form))
        ForgetDevice(Form);
    NoteStateChanged();
}

void TFormPModbus::DetachAllDevices()
{
    BringScheduleToNow();
    const QList<TModbusDevice*> devices = Devices;
    for (TModbusDevice* device : devices) {
        device->SetConnection(nullptr);
        device->PriorityMark = nullptr;
        device->Schedule = nullptr;
        device->SetCaption(device->DeviceCaption(device->Caption()));
    }
    for (TModbusDevice* device : devices)
        ForgetDevice(device);
    // Forgetting one gave those after it their marks and this schedule again: none keeps them.
    for (TModbusDevice* device : devices) {
        device->PriorityMark = nullptr;
        device->Schedule = nullptr;
    }
    ActiveDevice = nullptr;
    NoteStateChanged();
}

bool TFormPModbus::CheckUniqueAddresses() const
{
    for (int i = 0; i < Devices.size(); ++i)
        for (int j = i + 1; j < Devices.size(); ++j)
            if (Devices[i]->SlaveAddress() == Devices[j]->SlaveAddress())
                return false;
    return true;
}

bool TFormPModbus::IsAddressFree(std::uint8_t Address, const TModbusDevice* Form) const
{
    const int own = static_cast<int>(Devices.lastIndexOf(const_cast<TModbusDevice*>(Form)));
    for (int i = 0; i < Devices.size(); ++i)
        if (i != own && Devices[i]->SlaveAddress() == Address)
            return false;
    return true;
}

bool TFormPModbus::CheckLoggingCapacity() const
{
    TSchedulerHost* host = TSchedulerHost::Current();
    const bool noRefresh = host && host->NoWindowRefresh();
    const int interval = IsNetwork ? ModbusTcp->QueryInterval : ModbusRtu->QueryInterval;
    const qint64 cost = std::max(interval, IsNetwork ? 500 : 200) + 125;
    qint64 sum = 0;
    qint64 shortest = 86400;
    for (TModbusDevice* device : Devices) {
        if (!device->IsLogged())
            continue;
        sum += cost * (device->MonitoringCommandCount() + (noRefresh ? 0 : 1));
        shortest = std::min<qint64>(shortest, device->LoggingIntervalSeconds());
    }
    return shortest * 1000 >= sum;
}

// ---- Over all connections ----

bool AnyConnectionRunning()
{
    return std::any_of(Connections.begin(), Connections.end(), [](const TFormPModbus* c) { return c->IsRunning(); });
}

QString LoggingCapacityMessage(const QString& connectionName)
{
    return QStringLiteral("Too many monitoring devices and options in list. Please disable some devices in '%1', or "
                          "change the Logging Data Interval to a greater value, or deselect some Logging Items.")
        .arg(connectionName);
}

bool CheckAllLoggingCapacity()
{
    for (const TFormPModbus* connection : Connections)
        if (!connection->CheckLoggingCapacity()) {
            Prompts::Message(
                PromptIcon::Error, QStringLiteral("Error"), LoggingCapacityMessage(connection->ConnectionName));
            return false;
        }
    return true;
}

int TFormPModbus::QueryIntervalMs() const
{
    const TSmPollingCore* master = IsNetwork ? static_cast<const TSmPollingCore*>(ModbusTcp) : ModbusRtu;
    return master ? master->QueryInterval : 0;
}
