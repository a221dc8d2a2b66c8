#pragma once

#include "MeterSim.h"

#include <QByteArray>
#include <QObject>
#include <QVector>

#include <functional>

// How one reply goes out once the faults on it are applied.
struct SimReplyPlan {
    QByteArray Frame;
    bool Send = true; // false: no reply at all
    bool Close = false; // TCP: abort the connection instead
    int DelayMs = 0;
    int SplitAt = -1; // send Frame.left(SplitAt), pause PauseMs, then the rest
    int PauseMs = 0;
};

// `body` is unit id, function and data.
SimReplyPlan PlanTcpReply(QByteArray body, int transactionId, const QVector<SimFault>& faults);
SimReplyPlan PlanRtuReply(QByteArray body, const QVector<SimFault>& faults);

// Sends the plan's frame through `write`, with its delay and split, from `context`'s event loop.
// Nothing is sent once `context` is gone.
void DispatchReply(QObject* context, const SimReplyPlan& plan, const std::function<void(const QByteArray&)>& write);
