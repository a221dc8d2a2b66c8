#pragma once

#include "frmOmbrel850Page.h"

class QPushButton;

// The Demand pages: present, maximum (with its time stamp) and predicted demand of the incoming
// supply and of the selected user, and Clear Demand. TFrameOmb850_Demand (model index 0) shows
// active power only; TFrameOmb852_Demand (model index 1-3) adds current, reactive and apparent
// power.
class TFrameOmbrel850Demand : public TFrameOmbrel850UserPage {
    Q_OBJECT

public:
    TFrameOmbrel850Demand(const TOmbrel850PageOwner& owner, bool full);

    void UpdateUserRows() override;
    void ShowPageReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonClearDemaClick();

    QPushButton* ButtonClearDema = nullptr;

private:
    // Fills the four cells of a row (quantity letter, side "in" or "u", phase) from the record at `offset`.
    void ShowRecord(QChar quantity, const char* side, QChar phase, const QList<std::uint16_t>& w, int offset);
    void ShowChannelBlock(std::uint16_t start, const QList<std::uint16_t>& w);
    void ShowUserBlock(std::uint16_t start, const QList<std::uint16_t>& w);
    QStringList RowNames(QChar quantity, QChar phase) const;
    bool Shows(QChar quantity) const;

    bool Full;
};

class TFrameOmb850_Demand : public TFrameOmbrel850Demand {
    Q_OBJECT

public:
    explicit TFrameOmb850_Demand(const TOmbrel850PageOwner& owner)
        : TFrameOmbrel850Demand(owner, false)
    {
    }
};

class TFrameOmb852_Demand : public TFrameOmbrel850Demand {
    Q_OBJECT

public:
    explicit TFrameOmb852_Demand(const TOmbrel850PageOwner& owner)
        : TFrameOmbrel850Demand(owner, true)
    {
    }
};
