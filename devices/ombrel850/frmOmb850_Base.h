#pragma once

#include "frmOmbrel850Page.h"

#include <array>

// The Real-Time Metering pages: the incoming supply and the selected user. TFrameOmb850_Base
// (model index 0) shows active powers only; TFrameOmb852_Base (model index 1-3) adds voltages,
// currents, reactive and apparent powers, power factors, load types and the frequency.
class TFrameOmbrel850Metering : public TFrameOmbrel850UserPage {
    Q_OBJECT

public:
    TFrameOmbrel850Metering(const TOmbrel850PageOwner& owner, bool full);

    void UpdateUserRows() override;
    void ShowPageReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

private:
    void ShowIncoming(const QList<std::uint16_t>& w);
    void ShowChannels(std::uint16_t start, const QList<std::uint16_t>& w);
    void ShowUserTotals(const QList<std::uint16_t>& w);
    // Row A, B or C (0-2) from a channel's twelve registers at `offset`.
    void ShowChannelRow(int row, const QList<std::uint16_t>& w, int offset);
    void Set(const QString& name, const QString& text);

    bool Full;
};

class TFrameOmb850_Base : public TFrameOmbrel850Metering {
    Q_OBJECT

public:
    explicit TFrameOmb850_Base(const TOmbrel850PageOwner& owner)
        : TFrameOmbrel850Metering(owner, false)
    {
    }
};

class TFrameOmb852_Base : public TFrameOmbrel850Metering {
    Q_OBJECT

public:
    explicit TFrameOmb852_Base(const TOmbrel850PageOwner& owner)
        : TFrameOmbrel850Metering(owner, true)
    {
    }
};

// The three channels (1-18) shown in rows A, B and C for three-phase user 1-6: on model index
// 0-1 a, a + 3, a + 6 with a = 9 ((u - 1) div 3) + ((u - 1) mod 3) + 1; on 2-3 3u - 2, 3u - 1, 3u.
std::array<int, 3> Ombrel850UserPhaseChannels(int user, int modelIndex);
