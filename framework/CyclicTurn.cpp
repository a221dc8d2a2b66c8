#include "CyclicTurn.h"

#include "Clock.h"
#include "DeviceExchange.h"

#include <utility>

QString TCyclicSource::ClockWriteRequest(const QDateTime& now) const
{
    Q_UNUSED(now);
    return {};
}

bool TCyclicSource::TakeOwnTurn(int page, QString& command)
{
    Q_UNUSED(page);
    Q_UNUSED(command);
    return false;
}

TCyclicPollKey TCyclicSource::CyclicPollKey(int page) const
{
    TCyclicPollKey key;
    key.Page = page;
    return key;
}

QStringList TCyclicSource::BuildCyclicSequence(int page) const
{
    Q_UNUSED(page);
    return {};
}

QString TCyclicSource::TakeCyclicStep(const QStringList& sequence, int& step, int page) const
{
    Q_UNUSED(sequence);
    Q_UNUSED(step);
    Q_UNUSED(page);
    return {};
}

void TCyclicTurn::Next(QString& command)
{
    if (Device.ClockSyncPending) {
        // The clock write takes this turn, also without a device window; the cyclic read that was
        // due follows at the next.
        command = Source.ClockWriteRequest(Clock::Current().Now());
        Device.ClockSyncPending = false;
        return;
    }
    const int page = Device.PageOnShow();
    if (Source.TakeOwnTurn(page, command))
        return;
    // Looked at on every turn, so that a page, firmware, model or connection change applies at
    // once; built again only then, not for every read it hands out.
    TCyclicPollKey key = Source.CyclicPollKey(page);
    if (!Built || !(key == BuiltKey)) {
        BuiltSequence = Source.BuildCyclicSequence(page);
        BuiltKey = std::move(key);
        Built = true;
    }
    command = Source.TakeCyclicStep(BuiltSequence, Device.CyclicStep, page);
}
