#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class TDeviceExchange;

// What a page's cyclic sequence is built from: the page and the state the family's reads follow.
// A family whose reads follow more than these puts it in Extra.
struct TCyclicPollKey {
    int Page = -1;
    QString Firmware;
    int ModelIndex = 0;
    bool NetworkConnection = false;
    int Extra = 0;
    bool operator==(const TCyclicPollKey&) const = default;
};

// The hooks a device's cyclic turn (TCyclicTurn) takes its requests from. Each gives nothing by default.
class TCyclicSource {
public:
    // The device's clock write for `now`; it takes the turn, and the page's rotation stays where it was.
    virtual QString ClockWriteRequest(const QDateTime& now) const;
    // A page that polls otherwise than by a cyclic sequence takes the turn here (true).
    virtual bool TakeOwnTurn(int page, QString& command);
    // What the page's sequence is built from; the sequence is built again only when it changes.
    virtual TCyclicPollKey CyclicPollKey(int page) const;
    virtual QStringList BuildCyclicSequence(int page) const;
    // The request at `step` of the page's sequence, the step moved on.
    virtual QString TakeCyclicStep(const QStringList& sequence, int& step, int page) const;

protected:
    ~TCyclicSource() = default;
};

// The cyclic turn of one device, what it polls when nothing is queued: the clock write when one is
// due (ClockSyncPending, also without a device window), else what the page on show polls in turn,
// from the page's sequence as last built. The page's step (CyclicStep) and the clock flag are the
// device's; the sequence and what it was built from are kept here.
class TCyclicTurn {
public:
    TCyclicTurn(TDeviceExchange& device, TCyclicSource& source)
        : Device(device)
        , Source(source)
    {
    }
    TCyclicTurn(const TCyclicTurn&) = delete;
    TCyclicTurn& operator=(const TCyclicTurn&) = delete;

    // The request of this turn (empty for none).
    void Next(QString& command);

private:
    TDeviceExchange& Device;
    TCyclicSource& Source;
    QStringList BuiltSequence;
    TCyclicPollKey BuiltKey;
    bool Built = false;
};
