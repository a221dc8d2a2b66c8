#pragma once

#include <QList>
#include <QString>
#include <cstdint>

class QObject;
class TDeviceConnection;
class TModbusDevice;

// One device as its connection sees it: the connection object takes requests from its devices in
// turn, hands each reply back to the device that was served and tells it when the exchange ended.
// The device logic base and the X-series form both implement this, so the connection needs no
// case per class. Main thread only.
//
// One exchange, in this order:
//   1. NextPriorityCommand (for each device in turn until one answers true), else
//      NextBackgroundCommand of the device whose turn it is. The device puts its own slave address
//      into the request. A request left empty (or false) means nothing was handed out.
//   2. At most one of: a Deliver... slot (a reply from the device's address, or a function-03 reply
//      from address 254 when AcceptsRegistersFrom254), or CountResponseError (the master reported a
//      failure: noReply for failure kind 1, nothing received), or CountGatewayRefusal (a gateway's
//      0x0A or 0x0B for the device: no meter answered). A reply from any other address is not
//      delivered at all; an exception reply from another address is dropped through
//      DeliverDroppedReply, which counts the request as answered.
//   3. Always ReplyFinished, also after the null query. The device applies its retry rules there; a
//      request that got neither a delivered reply nor an error is counted as "not the answer to the
//      request" (failure kind 3) by the device itself.
//
// A device that sits out a choice (see the connection's fairness rule) gets SkipPriorityTurn in
// place of NextPriorityCommand, so that it can still close a finished monitoring cycle.
//
// Priority marks: most turns find every device's priority queue empty, and asking each device
// costs a walk over all of them (a cache miss each). The connection keeps one byte per device side
// by side and passes a device by while its byte says it has no priority work. Only the device
// sets it (NotePriorityIdle, when NextPriorityCommand found nothing, had nothing to close and left
// nothing in flight), and whatever may give it work again clears it (NotePriorityWork). A device
// that never calls NotePriorityIdle is asked every time.
//
// Function codes: 01 DeliverCoilStatus, 02 DeliverInputStatus, 03 DeliverRegisters,
// 16 (0x10) DeliverWriteAck, an exception reply DeliverException, any other valid reply
// (04, 05, 06, 0F, vendor codes) DeliverOtherReply with its function code.
// The turn schedule of the connection a device is attached to: told, before the device's new work
// is asked for, that the device may have something to send now.
class TDeviceSchedule {
public:
    virtual void DeviceGotWork() = 0;
    // The device's window became the active one: which device is active decides the turns. The
    // device tells it (its window is the widget side's business; the connection watches no window).
    virtual void DeviceActivated() = 0;
    // The device is going: the connection forgets it at once, touching nothing of it.
    virtual void DeviceGone(TModbusDevice& device) = 0;

protected:
    ~TDeviceSchedule() = default;
};

class TModbusDevice {
public:
    virtual ~TModbusDevice() = default;

    // Requests. `command` is a hex-text command ("05,03,10,00,00,1D") with the address already in.
    virtual bool NextPriorityCommand(QString& command) = 0;
    virtual void NextBackgroundCommand(QString& command) = 0;
    // Hands out nothing; closes an open monitoring cycle whose reads are all done, as
    // NextPriorityCommand does when the priority queue is empty.
    virtual void SkipPriorityTurn() = 0;

    // Replies.
    virtual void DeliverCoilStatus(std::uint16_t startAddr, const QList<bool>& values) = 0;
    virtual void DeliverInputStatus(std::uint16_t startAddr, const QList<bool>& values) = 0;
    virtual void DeliverRegisters(std::uint16_t startAddr, const QList<std::uint16_t>& values) = 0;
    virtual void DeliverWriteAck(std::uint16_t startAddr, std::uint16_t dataCount) = 0;
    // False when the exception reply leaves the request unanswered (a refused identification): the
    // exchange then counts as failed, and as one that got no reply for the device's pace.
    virtual bool DeliverException(std::uint8_t funcCode, int exceptionCode) = 0;
    virtual void DeliverOtherReply(std::uint8_t funcCode) = 0;
    // A reply dropped by address that still answers the request: nothing reaches the window.
    virtual void DeliverDroppedReply() = 0;
    virtual void CountResponseError(bool noReply) = 0;
    // A gateway answered for the device that no meter answered behind it (exception 0x0A or 0x0B):
    // a failure that got no reply from the meter, which the device may tell as such.
    virtual void CountGatewayRefusal(int exceptionCode)
    {
        Q_UNUSED(exceptionCode);
        CountResponseError(true);
    }
    virtual void ReplyFinished() = 0;
    // Families that address some reads to 254 take function-03 replies from that address too.
    virtual bool AcceptsRegistersFrom254() const { return false; }

    // Identity and caption. DeviceCaption builds a caption from the old one (the connection keeps
    // its own saved copy while a device is served); CaptionRefreshRequested asks for that rebuild
    // after the current exchange.
    virtual std::uint8_t SlaveAddress() const = 0;
    virtual QString DeviceCaption(const QString& oldCaption) const = 0;
    virtual bool CaptionRefreshRequested() const = 0;
    virtual QString Caption() const = 0;
    virtual void SetCaption(const QString& caption) = 0;
    // The device as an object (a record message names it, the logging run keeps it alive by it, the boxes
    // its rules raise belong to it); nullptr for none.
    virtual const QObject* FormObject() const { return nullptr; }

    // Status: 0 unknown, 1 normal, 2 failure. PollingEnded sets it back to 0 and clears the
    // lost count of the last logging record.
    virtual int CommunicationStatus() const = 0;
    virtual int LostInLastRecord() const = 0;
    virtual void PollingEnded() = 0;

    // Connection control: attach (a connection) and detach (nullptr); polling start and stop.
    virtual void SetConnection(TDeviceConnection* connection) = 0;
    virtual void ForwardUpdatePageEnabling() = 0;
    virtual bool QueueIdentifyAndPageReads() = 0;
    virtual void ResetRequestQueues() = 0;

    // Logging load: requests of one logging cycle, the interval in seconds, logging switched on.
    virtual int MonitoringCommandCount() = 0;
    virtual int LoggingIntervalSeconds() const = 0;
    virtual bool IsLogged() const = 0;
    // The device keeps timing out and waits for its next turn: the reads of its open logging cycle
    // are dropped and counted lost, and the cycle ends, so its record does not wait for them.
    virtual void DropMonitoringReads() { }
    // The meter at the device's address may no longer be the one that identified itself there (the
    // link came back after a drop, the device answers again after a run of time-outs, its address
    // changed): it is asked to identify itself again before anything else.
    virtual void MeterMayHaveChanged() { }

    // Idle turns: a connection whose next turns would all send nothing is not woken for them (see
    // TFormPModbus). Asked in such a turn, NextBackgroundCommand would hand out nothing, change
    // nothing and hand out nothing again until NoteBackgroundWork; false by default (always asked).
    virtual bool BackgroundIdle() const { return false; }
    // Asked now, NextPriorityCommand would hand out nothing, close nothing and change nothing, known
    // without asking it (the device just served, whose reply left its priority mark set); false when
    // not certain.
    virtual bool PriorityAtRest() const { return false; }

    // The device may have priority work: the connection asks it again. From idle, the connection's
    // turns not woken for are brought to now first.
    void NotePriorityWork()
    {
        if (PriorityMark && *PriorityMark) {
            *PriorityMark = 0;
            if (Schedule)
                Schedule->DeviceGotWork();
        }
    }
    // Something that BackgroundIdle depends on changed: a queued command, a window, a pending
    // clock set or caption. The connection's turns not woken for are brought to now.
    void NoteBackgroundWork()
    {
        if (Schedule)
            Schedule->DeviceGotWork();
    }
    // The device's window became the active one: its connection is told.
    void NoteActivated()
    {
        if (Schedule)
            Schedule->DeviceActivated();
    }
    // Asked now, NextPriorityCommand would hand out nothing, close nothing and change nothing.
    void NotePriorityIdle()
    {
        if (PriorityMark)
            *PriorityMark = 1;
    }
    // The connection's byte for this device (nullptr while not attached); only the connection sets it.
    std::uint8_t* PriorityMark = nullptr;
    // The connection's turn schedule (nullptr while not attached); only the connection sets it.
    TDeviceSchedule* Schedule = nullptr;
};
