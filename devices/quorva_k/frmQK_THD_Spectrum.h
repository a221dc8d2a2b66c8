#pragma once

#include "HarmonicBarChart.h"
#include "frmQuorvaKPage.h"

class QToolButton;

// The voltage and current spectrum pages (5 and 6): per phase, up and down buttons for the scale,
// a button that switches between orders 2-31 and 32-63, and the charts. Below firmware "3.01" on
// the Quorva K only orders 2-31 exist (one chart per phase).
class TFrameQKSpectrumPage : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    struct TPhase {
        QToolButton* Up = nullptr;
        QToolButton* Down = nullptr;
        QToolButton* Cycle = nullptr;
        THarmonicBarChart* Single = nullptr; // orders 2-31, single-range mode
        THarmonicBarChart* Low = nullptr; // orders 2-31, two-range mode
        THarmonicBarChart* High = nullptr; // orders 32-63
    };

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    void SpBtnUpClick(int phase);
    void SpBtnDownClick(int phase);
    void SpBtnCycClick(int phase);

    bool TwoRanges() const { return TwoRangeMode; }
    TPhase Phases[3];

protected:
    // `letter` "V" or "I"; block2 the 2nd-31st block (its phase stride), block32 the 32nd-63rd block.
    TFrameQKSpectrumPage(const TQuorvaKPageOwner& owner, const QString& panelName, const QString& letter,
        const QStringList& lowTitles, const QStringList& highTitles, const QStringList& singleTitles,
        std::uint16_t block2, int count2, int stride, std::uint16_t block32);

private:
    void ShowLow(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowHigh(std::uint16_t start, const QList<std::uint16_t>& words);

    bool TwoRangeMode = false;
    std::uint16_t Block2;
    int Count2;
    int Stride;
    std::uint16_t Block32;
};

class TFrameQK_THD_V : public TFrameQKSpectrumPage {
    Q_OBJECT

public:
    explicit TFrameQK_THD_V(const TQuorvaKPageOwner& owner);
};

class TFrameQK_THD_I : public TFrameQKSpectrumPage {
    Q_OBJECT

public:
    explicit TFrameQK_THD_I(const TQuorvaKPageOwner& owner);
};
