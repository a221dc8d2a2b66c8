#pragma once

#include "ModbusDevice.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>

class QObject;

// Where the request in flight came from.
enum TCommandKind { ckCyclic = 0, ckCommandQueue = 1, ckPriority = 2 };

// Communication status of a device. csNotIdentified: the meter answers, but has not identified
// itself as one of the device's type, so it cannot be logged.
enum TCommStatus { csUnknown = 0, csNormal = 1, csFailure = 2, csNotIdentified = 3 };

class TDeviceExchange;

// What a request is to the meter. It is set where the request is queued (TWorkQueue) and goes with
// it until its exchange has ended: the rules that repeat, give up, drop and tell read the kind,
// never the request's text, so that no form's way of writing its requests escapes them.
enum class TRequestKind : std::uint8_t {
    Read, // asks; changes nothing (also any request that is no write)
    Write, // changes what the meter holds: functions 06, 10, 0F and the vendor writes 6A and B0
    Coil, // switches a coil (function 05): never sent twice
    Broadcast, // to address 0: every meter on the line takes it, none answers
};
// The kind of a request by its function code; a broadcast when `zeroIsBroadcast` and it goes to
// address 0 (with a standard function code).
TRequestKind RequestKindOf(const QString& request, bool zeroIsBroadcast);
// The kind a device gives a request queued without one (TDeviceExchange::QueuedKind).
TRequestKind QueuedKindOf(const TDeviceExchange& device, const QString& request);

// A device's request queue: the requests as text, each with its kind beside it. Whatever is queued
// gives the device work, and the device says so to its connection (TModbusDevice::NotePriorityWork
// for the priority queue, NoteBackgroundWork for the command queue), so every way of changing it is
// declared here: QStringList's own are hidden, and one not declared here does not compile. A request
// queued without a kind takes the one its device gives it (TDeviceExchange::QueuedKind). Change it
// through these, never through a QStringList&.
template <void (TModbusDevice::*Note)()> class TWorkQueue : public QStringList {
public:
    TWorkQueue(TModbusDevice& device, const TDeviceExchange& owner)
        : Device(device)
        , Owner(owner)
    {
    }
    TWorkQueue(const TWorkQueue&) = delete;
    TWorkQueue& operator=(const TWorkQueue& other)
    {
        QStringList::operator=(other);
        Kinds = other.Kinds;
        return Marked();
    }
    TWorkQueue& operator=(const QStringList& list)
    {
        QStringList::operator=(list);
        Kinds.clear();
        for (const QString& request : list)
            Kinds.append(QueuedKindOf(Owner, request));
        return Marked();
    }
    TWorkQueue& operator=(QStringList&& list) { return *this = static_cast<const QStringList&>(list); }

    // The kind of the request at `at`.
    TRequestKind KindAt(qsizetype at) const { return Kinds.at(at); }

    void append(const QString& request, TRequestKind kind)
    {
        QStringList::append(request);
        Kinds.append(kind);
        Marked();
    }
    void append(const QString& request) { append(request, QueuedKindOf(Owner, request)); }
    void append(const QStringList& requests)
    {
        for (const QString& request : requests) {
            QStringList::append(request);
            Kinds.append(QueuedKindOf(Owner, request));
        }
        Marked();
    }
    void prepend(const QString& request, TRequestKind kind)
    {
        QStringList::prepend(request);
        Kinds.prepend(kind);
        Marked();
    }
    void prepend(const QString& request) { prepend(request, QueuedKindOf(Owner, request)); }
    void insert(qsizetype at, const QString& request)
    {
        QStringList::insert(at, request);
        Kinds.insert(at, QueuedKindOf(Owner, request));
        Marked();
    }
    void push_back(const QString& request) { append(request); }
    void push_front(const QString& request) { prepend(request); }
    TWorkQueue& operator+=(const QString& request)
    {
        append(request);
        return *this;
    }
    TWorkQueue& operator+=(const QStringList& requests)
    {
        append(requests);
        return *this;
    }
    TWorkQueue& operator<<(const QString& request) { return *this += request; }
    TWorkQueue& operator<<(const QStringList& requests) { return *this += requests; }

    // The first request, taken off the queue with its kind.
    QString takeFirst(TRequestKind* kind = nullptr)
    {
        if (kind)
            *kind = Kinds.first();
        Kinds.removeFirst();
        return QStringList::takeFirst();
    }
    void clear()
    {
        QStringList::clear();
        Kinds.clear();
    }
    template <typename TPredicate> qsizetype removeIf(TPredicate pred)
    {
        return RemoveWhere([&pred](qsizetype, const QString& request, TRequestKind) { return pred(request); });
    }
    // Removes the requests for which `pred(index, request, kind)` holds; how many.
    template <typename TPredicate> qsizetype RemoveWhere(TPredicate pred)
    {
        qsizetype removed = 0;
        for (qsizetype i = size(); i-- > 0;) {
            if (pred(i, QStringList::at(i), Kinds.at(i))) {
                QStringList::removeAt(i);
                Kinds.removeAt(i);
                ++removed;
            }
        }
        return removed;
    }
    qsizetype removeAll(const QString& request)
    {
        return removeIf([&request](const QString& queued) { return queued == request; });
    }

    // Read only: a request changed in place would keep the kind it was queued with.
    const QString& operator[](qsizetype at) const { return QStringList::at(at); }
    const QString& first() const { return QStringList::first(); }
    const QString& last() const { return QStringList::last(); }
    const QString& front() const { return QStringList::front(); }
    const QString& back() const { return QStringList::back(); }
    const_iterator begin() const { return QStringList::begin(); }
    const_iterator end() const { return QStringList::end(); }

    template <typename... TArgs> void emplaceBack(TArgs&&...) = delete;
    template <typename... TArgs> void emplace_back(TArgs&&...) = delete;
    template <typename... TArgs> void emplace(TArgs&&...) = delete;
    template <typename... TArgs> void resize(TArgs&&...) = delete;
    template <typename... TArgs> void fill(TArgs&&...) = delete;
    template <typename... TArgs> void swap(TArgs&&...) = delete;
    template <typename... TArgs> void removeAt(TArgs&&...) = delete;
    template <typename... TArgs> void removeFirst(TArgs&&...) = delete;
    template <typename... TArgs> void removeLast(TArgs&&...) = delete;
    template <typename... TArgs> void removeOne(TArgs&&...) = delete;
    template <typename... TArgs> void remove(TArgs&&...) = delete;
    template <typename... TArgs> void takeAt(TArgs&&...) = delete;
    template <typename... TArgs> void takeLast(TArgs&&...) = delete;
    template <typename... TArgs> void erase(TArgs&&...) = delete;
    template <typename... TArgs> void pop_front(TArgs&&...) = delete;
    template <typename... TArgs> void pop_back(TArgs&&...) = delete;
    template <typename... TArgs> void move(TArgs&&...) = delete;
    template <typename... TArgs> void swapItemsAt(TArgs&&...) = delete;
    template <typename... TArgs> void replace(TArgs&&...) = delete;
    template <typename... TArgs> void sort(TArgs&&...) = delete;
    template <typename... TArgs> void removeDuplicates(TArgs&&...) = delete;
    template <typename... TArgs> void replaceInStrings(TArgs&&...) = delete;
    template <typename... TArgs> void data(TArgs&&...) = delete;

private:
    TWorkQueue& Marked()
    {
        (Device.*Note)();
        return *this;
    }

    TModbusDevice& Device;
    const TDeviceExchange& Owner;
    QList<TRequestKind> Kinds;
};
using TPriorityQueue = TWorkQueue<&TModbusDevice::NotePriorityWork>;
using TCommandQueue = TWorkQueue<&TModbusDevice::NoteBackgroundWork>;

// A flag whose setting gives the device background work (a clock set, a caption to rebuild): set,
// it says so to the connection (TModbusDevice::NoteBackgroundWork).
class TBackgroundWorkFlag {
public:
    explicit TBackgroundWorkFlag(TModbusDevice& device)
        : Device(device)
    {
    }
    TBackgroundWorkFlag(const TBackgroundWorkFlag&) = delete;
    TBackgroundWorkFlag& operator=(const TBackgroundWorkFlag& other) { return *this = static_cast<bool>(other); }
    TBackgroundWorkFlag& operator=(bool set)
    {
        Set = set;
        if (set)
            Device.NoteBackgroundWork();
        return *this;
    }
    operator bool() const { return Set; }

private:
    TModbusDevice& Device;
    bool Set = false;
};

// Whether a device's monitoring cycle is open. An open cycle is priority work (its end is closed
// from the priority turn), so opening it says so to the connection.
class TCycleOpenFlag {
public:
    explicit TCycleOpenFlag(TModbusDevice& device)
        : Device(device)
    {
    }
    TCycleOpenFlag(const TCycleOpenFlag&) = delete;
    TCycleOpenFlag& operator=(const TCycleOpenFlag&) = delete;
    TCycleOpenFlag& operator=(bool open)
    {
        Open = open;
        if (open)
            Device.NotePriorityWork();
        return *this;
    }
    operator bool() const { return Open; }

private:
    TModbusDevice& Device;
    bool Open = false;
};

// Where a device form's end of an exchange (TDeviceExchange::FinishExchange) differs. The logic form
// base repeats every failed request but a coil command (switching a relay twice is not harmless) and
// ends a broadcast as any other request; the X-series form repeats no write, and a broadcast's end
// moves nothing there.
struct TFinishRule {
    bool RepeatWrites = true;
    bool BroadcastEnds = true;
};

// The request book-keeping of one device form as its connection sees it: the two queues, the
// choice of the next request, the request in flight, the replies, the retry rule at an exchange's
// end and the counters the Device Manager shows. The logic form base and the X-series form both
// derive from it; each keeps its own cyclic turn and rule for addressing a request, and says where
// its end of an exchange differs (TFinishRule, the hooks after it). Plain: it knows its form only as
// an object; the window is the widget side's.
class TDeviceExchange : public TModbusDevice {
public:
    // `form` is the object the device is (for a device form, its widget, which derives from this
    // too): the owner of the boxes its rules raise and of the work that waits for questions to close.
    explicit TDeviceExchange(QObject& form)
        : ExchangeForm(form)
    {
    }
    ~TDeviceExchange() override;

    // The kind of a request queued without one: by its function code, and a broadcast when it goes to
    // address 0 as queued (the logic form sends "00" as it is). A form whose requests carry "00" for
    // its own address says otherwise.
    virtual TRequestKind QueuedKind(const QString& request) const { return RequestKindOf(request, true); }

    // The first priority request that can be addressed; false when the queue ran empty, which
    // closes a finished monitoring cycle.
    bool NextPriorityCommand(QString& command) override;
    // The background turn, one choice for both device forms: the command queue first (an empty
    // request skipped, one that cannot be addressed dropped and counted lost), then the form's cyclic
    // turn (NextCyclicCommand) for the page on show, whose step restarts when the page changes.
    // Nothing goes out while the meter changed under an open question. A device whose last cyclic
    // ask without a page found nothing and changed nothing is not asked again until something happens
    // to it (CyclicIdleMark).
    void NextBackgroundCommand(QString& command) override;
    // The page on show, which the cyclic turn follows; -1 for none (no device window).
    virtual int PageOnShow() const = 0;
    // The cyclic turn: what the device polls when nothing is queued (empty for nothing).
    virtual void NextCyclicCommand(QString& command) = 0;
    // Nothing queued, no cycle open, nothing in flight.
    bool PriorityAtRest() const override { return PriorityQueue.isEmpty() && !MonitoringCycleOpen && !RequestInFlight; }
    void SkipPriorityTurn() override;

    // Replies as the connection hands them out; each marks the exchange as answered, and nothing
    // the handling raises leaves the form (it counts as an error of the device).
    void DeliverCoilStatus(std::uint16_t startAddr, const QList<bool>& values) final;
    void DeliverInputStatus(std::uint16_t startAddr, const QList<bool>& values) final;
    void DeliverRegisters(std::uint16_t startAddr, const QList<std::uint16_t>& values) final;
    void DeliverWriteAck(std::uint16_t startAddr, std::uint16_t dataCount) final;
    // An exception reply answers the request, as far as the retry rules go, unless it refuses an
    // identification: that has identified nothing, and is asked again as if it had got no reply.
    bool DeliverException(std::uint8_t funcCode, int exceptionCode) final;
    void DeliverOtherReply(std::uint8_t funcCode) final;
    void DeliverDroppedReply() final;
    void CountResponseError(bool noReply) override;
    void CountGatewayRefusal(int exceptionCode) override;
    // The end of the exchange: FinishExchange with the rule every form but the X-series applies.
    void ReplyFinished() override { FinishExchange(); }

    const QObject* FormObject() const override { return &ExchangeForm; }
    // The status of the last exchange; csNotIdentified for a normal one while the meter has not
    // identified itself.
    int CommunicationStatus() const override;
    int LostInLastRecord() const override { return LostCountLastRecord; }
    void PollingEnded() override;
    // Puts the device's identification reads ahead of everything it has queued, unless one is
    // queued or in flight already, and renews the identity (IdentityRenewal). The reads of an open
    // logging cycle go, counted lost: they would be decoded with what the meter that was there told.
    void MeterMayHaveChanged() override;

    // A monitoring cycle has just queued its reads (the priority queue from `from` on): they start
    // where the last cycle closed late stopped, at the first read it dropped, and go round. So what
    // a line that cannot carry a cycle in an interval loses falls on every group in turn, not on
    // the last groups of every cycle. Replies are taken by their start address, so the order is
    // free. A cycle whose reads differ from the last one's keeps its order.
    void OrderCycleReads(qsizetype from);

    // The meter answered `command` (as sent) with data that was taken without a failure: the
    // settings pages a moved device holds, and a Send All reading first, wait for such answers. The
    // widget side takes it; nothing by default.
    virtual void ReadAnswered(const QString& command) { Q_UNUSED(command); }
    // `command` was given up after its retries: a Send All reading first stops on it. Nothing by default.
    virtual void ReadGivenUp(const QString& command) { Q_UNUSED(command); }

    // ---- The meter's image ----
    // The words of every answered read of holding registers (function 03) and of every acknowledged
    // write, by register, as the meter holds them. Forgotten whenever the meter may have changed
    // (MeterMayHaveChanged, an address or connection change, a stop, a meter identified as another),
    // so that one meter's words never reach another.
    const QHash<std::uint16_t, std::uint16_t>& MeterImage() const { return Image; }
    void ForgetMeterImage();

    // What the settings fields of holding register `reg` hold, for the meter as identified: the bits
    // a field holds (the rest are reserved, the meter's own), and whether the field is a flag (a
    // check box with the register to itself). The family declares it beside its write builders; by
    // default a field holds every bit.
    struct TFieldBits {
        std::uint16_t Bits = 0xFFFF;
        // A flag: its field (TFlagWord) keeps the meter's word, which its page, the settings file and
        // its import carry, so the write is the field's word as it stands (a file's 5 goes to a meter
        // holding 3). Declared for the walks that hold such registers at words other than 0 and 1.
        bool Flag = false;
        // The first register of a date whose "none" the builder writes as 1 January 2000 and the
        // meter may hold as zero (both mean no date): a zero the meter holds, or a date no day has,
        // goes back as the meter holds it.
        // Bytes: year-in-century and month here, the day in the next register's high byte; Words:
        // year, month and day in this and the next two registers.
        enum class TDate { No, Bytes, Words } NoneDate = TDate::No;
        // A value of `Span` registers from this one that its page shows with less than the meter
        // holds (a float's digits, a text's words past its end): `Shown` gives the words the builder
        // makes of the meter's words as the page shows them. Where the builder's words are those, the
        // value was left as it was shown, and the meter's words go back.
        int Span = 1;
        std::function<QList<std::uint16_t>(const QList<std::uint16_t>& meter)> Shown;
    };
    virtual TFieldBits FieldBitsOf(std::uint16_t reg) const
    {
        Q_UNUSED(reg);
        return {};
    }
    // A row of a family's table of such registers: `Count` registers from `Register`, `Stride` apart
    // (the same word of each alarm rule or TOU sector).
    struct TRegisterBits {
        std::uint16_t Register = 0;
        TFieldBits Held;
        int Count = 1;
        int Stride = 1;
    };
    static TFieldBits FieldBitsIn(const QList<TRegisterBits>& table, std::uint16_t reg);
    static TFieldBits Reserved(std::uint16_t fieldBits = 0)
    {
        TFieldBits held;
        held.Bits = fieldBits;
        return held;
    }
    static TFieldBits FlagWord()
    {
        TFieldBits held;
        held.Flag = true;
        return held;
    }
    static TFieldBits NoneDate(TFieldBits::TDate form)
    {
        TFieldBits held;
        held.NoneDate = form;
        return held;
    }
    static TFieldBits ShownAs(int span, std::function<QList<std::uint16_t>(const QList<std::uint16_t>&)> shown)
    {
        TFieldBits held;
        held.Span = span;
        held.Shown = std::move(shown);
        return held;
    }
    // A text of `registers` registers, two characters each, up to its first NUL.
    static TFieldBits TextWords(int registers);
    // The settings write `request` (a write of registers as queued: 06, 10, or a vendor block write
    // laid out as 10) with every bit no field holds as the image holds it; nothing changes for a register whose word
    // the meter refused to give. False, changing nothing, when a word it needs is not in the image.
    bool RebaseOnImage(QString& request) const;
    // Queues settings writes (TSendAllRun::Queue), each to be rebased on the image when it goes out;
    // a write that needs words the image lacks is preceded, when its turn comes, by a read of its block.
    void QueueSettingsWrites(const QStringList& requests);

    // The reply hooks the Deliver... slots call.
    virtual void CoilStatusReceived(std::uint16_t startAddr, const QList<bool>& values) = 0;
    virtual void InputStatusReceived(std::uint16_t startAddr, const QList<bool>& values) = 0;
    virtual void RegistersReceived(std::uint16_t startAddr, const QList<std::uint16_t>& values) = 0;
    virtual void WriteAcknowledged(std::uint16_t startAddr, std::uint16_t dataCount) = 0;
    // An exception reply from the meter; nothing by default.
    virtual void ExceptionReceived(std::uint8_t funcCode, int exceptionCode);

    // A priority request, as queued, that the device needs answered before it can be logged (its
    // identification): handed out, it is asked again until answered, and a monitoring cycle's end
    // leaves it queued. None by default.
    virtual bool IsIdentificationRequest(const QString& queued) const
    {
        Q_UNUSED(queued);
        return false;
    }
    // The requests that make the meter identify itself, as queued, in order. None by default.
    virtual QStringList IdentificationReads() const { return {}; }
    // The meter has identified itself as one of the device's type. A device that never asks for an
    // identification counts as identified.
    virtual bool MeterIdentified() const { return true; }

    // ---- A meter identified while a box is open (Prompts::BoxesOpen) ----
    // A page's handler may still wait below for the box to close: the window and its page must
    // outlive it, so `rebuild` (the window for the meter now there, when given) runs only once every
    // box is closed and the code that opened it has returned.
    //
    // The meter was identified as another one (model, firmware or type): until then its window gets
    // no reply. When a question is open (Prompts::QuestionsOpen), whatever its answer does was meant
    // for the meter that was there: the device hands out no request of its queue or page, then what
    // was queued is dropped, `rebuild` runs and the user is told, once, that nothing was sent. A word
    // open alone asks nothing: only the window waits. False, doing nothing, when no box is open.
    bool HoldChangeBehindQuestion(std::function<void()> rebuild = {});
    // The meter identified itself for the first time as the model the window was built for: no
    // change of meter, so the answer goes to it; only `rebuild` waits. False, doing nothing, when no
    // box is open.
    bool RebuildBehindQuestion(std::function<void()> rebuild);
    // The meter changed while a box was open: its window waits for the box and gets no reply.
    bool MeterChangedUnderQuestion() const { return ChangeHeld; }
    // ... while a question was open: what its answer leads to is not for the meter now there.
    bool AnswerHeldBehindQuestion() const { return AnswerHeld; }
    // Where the meter is, for the user: "<connection>,<address>".
    QString MeterPlace() const;
    // The caption of a word about the device: its caption up to its connection and address.
    QString WordCaption() const;
    // The connection the device is attached to, or nullptr.
    virtual TDeviceConnection* LinkedConnection() const = 0;
    // The device is attached to a connection that polls.
    bool ConnectionRunning() const;

    // A failed request is sent at most this many times in all.
    static constexpr int MaxSends = 4;
    // How many sends of the request being repeated from the queue of `kind` have failed so far
    // (ckCyclic and ckCommandQueue share the command queue's count).
    int FailedSends(int kind) const { return RepeatsOf(kind).Failures; }

    // Fields.
    QString LastCommand;
    int LastCommandKind = ckCyclic;
    // What the request in flight is to the meter.
    TRequestKind LastRequestKind = TRequestKind::Read;
    bool ReplyError = false;
    TCommandQueue CommandQueue { *this, *this };
    TPriorityQueue PriorityQueue { *this, *this };
    TCycleOpenFlag MonitoringCycleOpen { *this };
    int RecordIndex = 0;
    int LostCommands = 0; // lost reads of the open monitoring cycle
    int CommStatus = csUnknown;
    int SentCount = 0;
    int ErrorCount = 0;
    int NoResponseCount = 0;
    int LostCount = 0;
    int LostCountLastRecord = 0;
    // An identification request is in flight or waiting for its next attempt.
    bool IdentificationPending = false;
    // An identification request has been handed out since polling started.
    bool IdentificationAsked = false;
    // The meter is asked who it is again (after an outage, a reconnect, an address change): until it
    // has answered, and every priority read its answer queued (the ratio, wiring and map blocks the
    // logged values are decoded with) has been answered, no logging cycle opens.
    bool IdentityRenewal = false;
    // The request in flight as it was queued (before its address went in), and whether it is one of
    // the identification reads (also when it is repeated).
    QString LastQueued;
    bool LastIdentifying = false;
    // The device password gate has let the user through (until the next write, or for the session).
    bool PasswordAccepted = false;
    // The cyclic turn: the page it last polled for (-1: none) and its step there; a clock write is due.
    int CyclicPageIndex = -1;
    int CyclicStep = 0;
    TBackgroundWorkFlag ClockSyncPending { *this };
    // DeviceEvents when the last cyclic ask without a page found nothing and changed nothing.
    std::uint64_t CyclicIdleMark = 0;

protected:
    // A slave address that may go into a request.
    static bool IsSlaveAddress(int address) { return address >= 1 && address <= 247; }
    // The function code field of a hex-text command.
    static QString FunctionField(const QString& command);
    // `command` with `address` as its leading byte.
    static void ReplaceAddressByte(QString& command, std::uint8_t address);
    // A device caption: `memo`, " (", the connection's name and ",", the address, ")", the markers
    // ("*" logged, "?" a meter of another type), then what followed them in `oldCaption`.
    static QString CaptionText(const QString& oldCaption, const QString& memo, const TDeviceConnection* connection,
        std::uint8_t address, bool logged, bool wrongType);

    // The chosen request with the device's address put in; false when it cannot be sent.
    virtual bool PutAddress(QString& command) const = 0;
    // A queued request was taken for the background turn, before it is addressed (also one that is
    // then dropped). Nothing by default.
    virtual void QueuedRequestTaken() { }

    // A new turn: nothing in flight, nothing answered.
    void BeginTurn();
    // `command` goes out as the request in flight; a broadcast awaits no reply.
    void HandOut(const QString& command, TRequestKind kind);
    // A request that would need the device's address while it has none that may go into a request:
    // given up like a request that was never answered.
    void DropUnaddressable(bool fromPriority);
    // Closes an open monitoring cycle once its priority queue has run empty.
    void CloseFinishedCycle();
    // A reply that could not be decoded or shown counts as an error of the device.
    void CountReplyFailure();
    // A failed priority request whose retries are used up: an identification is put back at the head
    // of the queue, to be asked again at the connection's pace (nothing works before the meter has
    // identified itself); so is the whole identification when a read its answer queued fails while
    // the meter is asked again after an outage. False otherwise.
    bool KeepAskingIdentification();
    // Drops the priority requests but the identification the device still waits for; how many. The
    // first of the cycle's reads dropped is where the next cycle's reads start (OrderCycleReads).
    int DropCycleReads();

    // ---- The retry rule, one for every form ----
    // The exchange in flight has ended (the form's ReplyFinished; nothing when none was handed out).
    // One that got neither a reply for the device nor a reported failure counts as an error:
    // whatever came was not the answer. Answered: the status is normal, its repeats end
    // (RequestAnswered) and so does a pending identification. Failed: the retry rule
    // (RequestFailed), then the form hears of a repeat (RequestRepeated) or a give-up (CommandGivenUp).
    void FinishExchange(TFinishRule rule = {});
    // A failed request goes out again, at the head of its queue. Nothing by default.
    virtual void RequestRepeated() { }
    // A request that the retry rules gave up (the text as sent); nothing by default.
    virtual void CommandGivenUp(const QString& command) { Q_UNUSED(command); }
    // The repeats' book-keeping is forgotten (the queues were emptied).
    void ForgetRepeats();
    // The reads of an open monitoring cycle are dropped and counted lost, and the cycle ends.
    void EndCycleReads();
    // The priority request in flight as it goes back to the head of the queue to be repeated: an
    // identification as queued, so that it stays one and takes the device's address anew.
    QString RepeatedPriorityRequest() const { return LastIdentifying ? LastQueued : LastCommand; }
    // The Device Manager's row of the device, when it is open.
    void RefreshRow();

    // Book-keeping of the exchange in flight: a request was handed out, and a reply reached us.
    bool RequestInFlight = false;
    bool ReplyDelivered = false;
    bool LastCommandIsBroadcast = false;
    // Counts what can change the device's next request: requests handed out, replies delivered and
    // the like. Never 0.
    std::uint64_t DeviceEvents = 1;

private:
    // The request in flight was answered: its repeats end. Only its own queue's count goes: the
    // count of sends belongs to the request being repeated, and an answer to another request of the
    // device (a logging read between the repeats of a page read) does not start it again.
    void RequestAnswered();
    // What became of a failed request (see RequestFailed).
    enum class TFailure { Repeated, StillAsking, GivenUp };
    // The request in flight failed (no reply, not the answer, refused by a gateway). `repeatable`:
    // the form repeats requests of its kind. Repeated at the head of its queue while it has sends
    // left; else the device counts as failed, and an identification is kept asking (the meter is
    // gone: the writes queued behind it are dropped and the user is told, so that none goes out
    // minutes later), or the request is given up, counted lost, and a write given up is told to the user.
    TFailure RequestFailed(bool repeatable);

    // The request being repeated from one queue, and how many of its sends failed.
    struct TRepeats {
        QString Request;
        int Failures = 0;
        // First handed out by the device's own turn (a cyclic read, the clock write), not queued
        // by a page or the user.
        bool OwnTurn = false;
    };
    TRepeats& RepeatsOf(int kind) { return kind == ckPriority ? PriorityRepeats : QueuedRepeats; }
    const TRepeats& RepeatsOf(int kind) const { return kind == ckPriority ? PriorityRepeats : QueuedRepeats; }
    TRepeats PriorityRepeats;
    TRepeats QueuedRepeats;
    // The gateway's exception code when it answered the request in flight for a meter that did not
    // (0 otherwise).
    int GatewayRefusal = 0;
    // The last failure counted got nothing from the meter.
    bool LastFailureNoReply = false;
    // The request in flight is a write that reached the meter only if acknowledged.
    bool IsWriteRequest() const
    {
        return LastRequestKind == TRequestKind::Write || LastRequestKind == TRequestKind::Coil;
    }
    // Why the meter did not take the request in flight, for the user.
    QString FailureReason() const;
    // Tells the user about writes that did not reach the meter (non-blocking, after the exchange),
    // in a word titled with the device's caption up to its connection and address.
    void TellWritesNotSent(const QString& what) const;
    // ... `count` more of `topic`, told with those still waiting to be told as `text(total)`.
    void TellWritesNotSent(const QString& topic, int count, const std::function<QString(int)>& text) const;
    // The meter is gone: the writes waiting in the command queue are dropped and the user is told.
    void DropQueuedWrites();

    // The reads of the last monitoring cycle as queued, and where the next cycle's start (the
    // first of them that cycle dropped; 0 when it read them all).
    QStringList CycleReads;
    qsizetype CycleReadsResume = 0;

    // Runs what waits for the questions to close (HoldChangeBehindQuestion, RebuildBehindQuestion).
    bool WaitForQuestions(std::function<void()> rebuild);
    void ReleaseAfterQuestions();
    bool ChangeHeld = false;
    // ... and a question was open: what it queued is dropped and the user told.
    bool AnswerHeld = false;
    bool ReleaseWaiting = false;
    std::function<void()> HeldRebuild;

    template <typename TWork> void Delivered(TWork work);

    // The function, first register and register count of a queued read or write of holding registers;
    // false for another request.
    static bool RegisterSpan(const QString& request, int& function, std::uint16_t& start, std::uint16_t& count);
    // The registers of `request` whose words a rebase needs and the image lacks.
    QList<std::uint16_t> MissingWords(const QString& request) const;
    // A queued settings write is handed out: rebased on the image, or dropped (false) with a word to
    // the user when the image still lacks a word it needs.
    bool SettingsWriteTaken(QString& next);
    // The words of holding registers as the meter gave them, and the registers it refused to read.
    QHash<std::uint16_t, std::uint16_t> Image;
    QSet<std::uint16_t> ImageRefused;
    // Settings writes queued to be rebased when they go out (as queued, by text), and the reads
    // queued before them for the image alone (after the address field): no page decodes those.
    QStringList PendingRebase;
    QStringList ImageReads;
    // Pending writes whose block was read for the image already: not read again.
    QStringList ImageAsked;
    bool TakeImageRead();

    QObject& ExchangeForm;
};

// ---- Send All: whole or nothing ----

// One Send All of a device: every page group is built before anything of it is queued, so that a
// value refused on a later page never leaves the meter with the earlier pages only, and a question
// a builder asks comes while nothing of the run can go out yet. While the run is open, the settings
// writes the builders queue (Queue) are held in it; closing it queues all it holds, in the order
// built, behind what the device had queued before - unless a group was refused, and then nothing of
// the run is queued. A builder's refusal stays its own (its message, its page); the family's loop
// tells the run (Refuse). Main thread only.
class TSendAllRun {
public:
    explicit TSendAllRun(TDeviceExchange& device);
    // Closes the run; one left by an exception queues nothing.
    ~TSendAllRun();
    TSendAllRun(const TSendAllRun&) = delete;
    TSendAllRun& operator=(const TSendAllRun&) = delete;

    // A group was refused: nothing of the run will be queued.
    void Refuse() { Refused = true; }
    bool IsRefused() const { return Refused; }
    // Queues what the run holds unless it was refused; answers whether it did. Once only.
    bool Close();

    // The queueing line of every settings write builder: held by the device's open run, queued at
    // once when none is open. `queued` (what follows a write into the queue: the address the device
    // is to take, counters to clear) runs once the requests are in the queue, never when they are not.
    static void Queue(TDeviceExchange& device, const QStringList& requests, const std::function<void()>& queued = {});
    // The device's queues were emptied (its connection stopped): a run still open while a question
    // waited queues nothing, so that nothing of it goes out at the next connect.
    static void QueuesReset(const TDeviceExchange& device);
    // The device's open run, or nullptr.
    static TSendAllRun* Of(const TDeviceExchange& device);
    // A builder refused its page with a message box of its own (an address, a range its page
    // checks): that is a refusal too, and the device's open run queues nothing. True when a run
    // was open.
    static bool RefuseOpen(const TDeviceExchange& device);

private:
    TDeviceExchange& Device;
    QStringList Held;
    QList<std::function<void()>> AfterQueued;
    TSendAllRun* Outer = nullptr;
    int ExceptionsAtStart = 0;
    bool Refused = false;
    bool Closed = false;
};
