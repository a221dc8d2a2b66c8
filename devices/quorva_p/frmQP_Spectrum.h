#pragma once

#include "HarmonicBarChart.h"
#include "frmQuorvaPPage.h"

#include <QList>

class QToolButton;

// The harmonic spectrum pages of the three generations (pages 14 and 15): per phase, up and down
// buttons that step the left-axis maximum of every chart of the phase (shown or hidden), from
// firmware 3.01 a button that switches between the 2nd~31st and 32nd~63st charts, and the charts.
class TFrameQPSpectrumPage : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    struct TPhase {
        QToolButton* Up = nullptr;
        QToolButton* Down = nullptr;
        QToolButton* Cycle = nullptr;
        QList<THarmonicBarChart*> Charts;
    };

    void SpBtnUpClick(int phase);
    void SpBtnDownClick(int phase);
    void SpBtnCycClick(int phase);

    THarmonicBarChart* Chart(const QString& name) const;
    QList<TPhase> Phases;

protected:
    // One chart of a phase: its name, title and orders.
    struct TChartSpec {
        QString Name;
        QString Title;
        int First;
        int Last;
    };
    explicit TFrameQPSpectrumPage(const TQuorvaPPageOwner& owner);
    // A phase's buttons (suffix "Va", "Ib", "I4" ...) and its charts, stacked in one slot.
    void AddPhase(const QString& suffix, const QList<TChartSpec>& charts, bool cycle);
    // The THD labels above the charts of the pages from 2.01 to below 3.01.
    void AddThdPanel();
    void ShowThd(const QList<std::uint16_t>& words);
    // Replaces a chart's bars: zeros below its first order, then `count` words from `from` in hundredths.
    void Fill(const QString& chart, const QList<std::uint16_t>& words, int from, int count);
};

class TFrameQP_THD_V : public TFrameQPSpectrumPage {
    Q_OBJECT

public:
    explicit TFrameQP_THD_V(const TQuorvaPPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
};

class TFrameQP_THD_I : public TFrameQPSpectrumPage {
    Q_OBJECT

public:
    explicit TFrameQP_THD_I(const TQuorvaPPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
};

class TFrameQPN_THD_V : public TFrameQPSpectrumPage {
    Q_OBJECT

public:
    explicit TFrameQPN_THD_V(const TQuorvaPPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
};

class TFrameQPN_THD_I : public TFrameQPSpectrumPage {
    Q_OBJECT

public:
    explicit TFrameQPN_THD_I(const TQuorvaPPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
};

// From 3.01: one reply per phase (62 registers: orders 2-31, then 32-63); model index 0 shows only
// orders 2-31.
class TFrameQP9Spectrum : public TFrameQPSpectrumPage {
    Q_OBJECT

public:
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

protected:
    // `starts`: the block of each phase; `single`, `low`, `high`: chart names by phase.
    TFrameQP9Spectrum(const TQuorvaPPageOwner& owner, const QList<std::uint16_t>& starts, const QStringList& suffixes,
        const QStringList& single, const QStringList& low, const QStringList& high, const QStringList& titles,
        const QStringList& lowTitles, const QStringList& highTitles);

private:
    QList<std::uint16_t> Starts;
    QStringList Single;
    QStringList Low;
    QStringList High;
};

class TFrameQP9_THD_V : public TFrameQP9Spectrum {
    Q_OBJECT

public:
    explicit TFrameQP9_THD_V(const TQuorvaPPageOwner& owner);
};

class TFrameQP9_THD_I : public TFrameQP9Spectrum {
    Q_OBJECT

public:
    explicit TFrameQP9_THD_I(const TQuorvaPPageOwner& owner);
};
