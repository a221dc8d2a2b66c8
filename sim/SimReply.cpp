/*
 * Turns a reply body and the faults set on it into a plan, then sends that plan. Each planner runs
 * the faults in list order over the body, notes those of its own transport, and builds the frame
 * only after the last one, so the length field and the CRC are worked out from the altered body.
 * DispatchReply then follows the plan's send, delay and split settings.
 */
#include "SimReply.h"

#include "SmModbusRequest.h"

#include <QTimer>

namespace {

// Faults that shape the timing and the body, common to both transports.
void ApplyCommon(SimReplyPlan& plan, QByteArray& body, const SimFault& f)
{
    // Faults alter the same body in turn, so order counts: RegisterCount pads again what an
    // earlier MissingBytes cut off. Delays add up; of several splits the last one holds.
    switch (f.Kind) {
    case SimFault::NoReply:
        plan.Send = false;
        break;
    case SimFault::Delay:
        plan.DelayMs += qMax(0, f.Value);
        break;
    case SimFault::Split:
        plan.SplitAt = f.Value;
        plan.PauseMs = qMax(0, f.PauseMs);
        break;
    case SimFault::ExtraBytes:
        body.append(QByteArray(qMax(0, f.Value), '\xA5'));
        break;
    case SimFault::MissingBytes:
        body.chop(qBound(0, f.Value, static_cast<int>(body.size())));
        break;
    case SimFault::WrongFunction:
        if (body.size() >= 2)
            body[1] = static_cast<char>(f.Value & 0xFF);
        break;
    case SimFault::RegisterCount:
        if (body.size() >= 3 && (body.at(1) == 0x03 || body.at(1) == 0x04)) {
            // The limit keeps the count within one byte: 127 registers are 254 bytes, 128 would be
            // 256. Shorter data is then padded with zeros and longer data cut.
            const int bytes = 2 * qBound(0, f.Value, 127);
            QByteArray data = body.mid(3).leftJustified(bytes, '\0', true);
            body = body.left(2) + QByteArray(1, static_cast<char>(bytes)) + data;
        }
        break;
    default:
        break;
    }
}

} // namespace

SimReplyPlan PlanTcpReply(QByteArray body, int transactionId, const QVector<SimFault>& faults)
{
    SimReplyPlan plan;
    int tid = transactionId;
    int lengthExtra = 0;
    for (const SimFault& f : faults) {
        ApplyCommon(plan, body, f);
        if (f.Kind == SimFault::WrongTransactionId)
            tid = (tid + 1) & 0xFFFF;
        else if (f.Kind == SimFault::BadLengthField)
            lengthExtra = 1;
        else if (f.Kind == SimFault::CloseSocket)
            plan.Close = true;
    }
    // Counts from the unit id on, without the six header bytes before it.
    const int length = static_cast<int>(body.size()) + lengthExtra;
    QByteArray frame;
    frame.append(static_cast<char>((tid >> 8) & 0xFF));
    frame.append(static_cast<char>(tid & 0xFF));
    frame.append(2, '\0');
    frame.append(static_cast<char>((length >> 8) & 0xFF));
    frame.append(static_cast<char>(length & 0xFF));
    plan.Frame = frame + body;
    return plan;
}

SimReplyPlan PlanRtuReply(QByteArray body, const QVector<SimFault>& faults)
{
    SimReplyPlan plan;
    bool badCrc = false;
    QByteArray stray;
    for (const SimFault& f : faults) {
        ApplyCommon(plan, body, f);
        if (f.Kind == SimFault::BadCrc)
            badCrc = true;
        else if (f.Kind == SimFault::StrayByte)
            stray.append(static_cast<char>(f.Value & 0xFF));
        else if (f.Kind == SimFault::CloseSocket)
            plan.Send = false;
    }
    QByteArray frame = WithModbusCrc(body);
    // Inverting both bytes gives a CRC that cannot match.
    if (badCrc) {
        const auto n = frame.size();
        frame[n - 1] = static_cast<char>(~frame.at(n - 1));
        frame[n - 2] = static_cast<char>(~frame.at(n - 2));
    }
    plan.Frame = stray + frame;
    return plan;
}

void DispatchReply(QObject* context, const SimReplyPlan& plan, const std::function<void(const QByteArray&)>& write)
{
    // Close is not looked at here; acting on it is up to the caller.
    if (!plan.Send || plan.Frame.isEmpty())
        return;
    // `plan` and `write` are captured by value because this may run from a timer after the call
    // has returned.
    auto sendAll = [context, plan, write] {
        // A split point outside the frame, such as the default -1, sends it whole.
        if (plan.SplitAt > 0 && plan.SplitAt < plan.Frame.size()) {
            write(plan.Frame.left(plan.SplitAt));
            const QByteArray rest = plan.Frame.mid(plan.SplitAt);
            QTimer::singleShot(plan.PauseMs, context, [write, rest] { write(rest); });
        } else {
            write(plan.Frame);
        }
    };
    if (plan.DelayMs > 0)
        QTimer::singleShot(plan.DelayMs, context, sendAll);
    else
        sendAll();
}
