#pragma once

#include "frmOmbrel850Page.h"

#include <array>

class QTableWidget;

// The Harmonics page: unbalance and voltage THD of the incoming supply, and a grid of harmonic
// figures (THD, odd and even THD, THFF, crest and K factor, orders 2-31) for the incoming phase
// voltages and the currents of the selected user.
class TFrameOmb852_Harmonious : public TFrameOmbrel850UserPage {
    Q_OBJECT

public:
    explicit TFrameOmb852_Harmonious(const TOmbrel850PageOwner& owner);

    void UpdateUserRows() override;
    void ShowPageReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    QTableWidget* StringGridUI = nullptr;
    // The text of a cell of the grid.
    QString Cell(int column, int row) const;

private:
    void SetCell(int column, int row, const QString& text);
    void ShowIncoming(const QList<std::uint16_t>& w);
    void ShowFactors(const QList<std::uint16_t>& w);
    void ShowHarmonics(int block, const QList<std::uint16_t>& w);
    // The channels of current rows 4, 5, 6 for the selection (0: the row shows nothing).
    std::array<int, 3> RowChannels(bool harmonicBlocks) const;
};
