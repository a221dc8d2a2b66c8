#pragma once

#include "frmQuorvaRPage.h"

class QLabel;
class QPushButton;
class TSmTrend;

// "Trending Log" (page 40): retrieves the meter's ring of 336 trending records, draws them and saves
// them as text, CSV or a workbook. The retrieval runs in the logic form (StartTrendRetrieval).
class TFrameQR_Trend : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_Trend(const TQuorvaRPageOwner& owner);

    void UpdatePageEnabling(bool running) override;
    bool ShowsLog(QuorvaR::TRetrievedLog log) const override { return log == QuorvaR::TRetrievedLog::Trend; }
    void LogRetrieved() override { TrendRetrieved(); }
    void ButtonReadTrendClick();
    void ButtonSaveTrendClick();
    // The last block has arrived while the page is on show.
    void TrendRetrieved();
    void ShowTrendGraph();
    // The rows of a saved trend: five header lines, the captions and 336 records, oldest first.
    QList<QStringList> TrendRows() const;

    QPushButton* ButtonReadTrend = nullptr;
    QPushButton* ButtonSaveTrend = nullptr;
    QLabel* LabelTrendCaption = nullptr;
    TSmTrend* SmTrend1 = nullptr;
};
