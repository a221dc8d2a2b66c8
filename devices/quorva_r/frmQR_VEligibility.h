#pragma once

#include "frmQuorvaRPage.h"

#include <QList>

class QLabel;

// The five voltage eligibility pages (page indexes 32-36: daily, monthly, yearly, cumulative and
// frozen), one display-only design laid out from one table: a panel per period of run-time, the
// eligible time and ratio of each phase and of all three; prior periods add when they ended.
class TFrameQR_VEligibilityPage : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    TFrameQR_VEligibilityPage(const TQuorvaRPageOwner& owner, int pageIndex);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

private:
    // One block of the page: five durations, four ratios and, on prior periods, a time stamp.
    struct TBlockLabels {
        std::uint16_t Times;
        std::uint16_t Ratios;
        std::uint16_t Stamp; // 0: none
        bool ClockForm; // daily durations as "hh:mm:ss"
        QLabel* TimeLabels[5] {};
        QLabel* RatioLabels[4] {};
        QLabel* StampLabel = nullptr;
    };
    QList<TBlockLabels> Blocks;
};
