#pragma once

#include "PaintedLabels.h"
#include "frmQuorvaRPage.h"

#include <functional>

class QPainter;
class QPushButton;
class THarmonicBarChart;

// A paint box: a fixed-size drawing surface painted by its page.
class TQuorvaRPaintBox : public QWidget, public TPaintedLabels {
    Q_OBJECT

public:
    TQuorvaRPaintBox(const QString& name, int side, QWidget* parent);
    std::function<void(QPainter&)> OnPaint;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// THD (page 3): totals, odd and even THD, THFF, crest and K factors.
class TFrameQR_THD_total : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_THD_total(const TQuorvaRPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

private:
    void ShowTotals(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowVoltageParts(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowCurrentParts(std::uint16_t start, const QList<std::uint16_t>& words);
};

// Voltage (page 4) and current (page 5) spectra: three bar charts of the 2nd to 31st harmonic,
// each with its own axis up and down buttons.
class TFrameQR_Spectrum : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    TFrameQR_Spectrum(const TQuorvaRPageOwner& owner, bool voltage);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    THarmonicBarChart* Chart(int phase) const { return Charts[phase]; }

private:
    bool Voltage;
    THarmonicBarChart* Charts[3] = {};
};

class TFrameQR_THD_V : public TFrameQR_Spectrum {
    Q_OBJECT

public:
    explicit TFrameQR_THD_V(const TQuorvaRPageOwner& owner)
        : TFrameQR_Spectrum(owner, true)
    {
    }
};

class TFrameQR_THD_I : public TFrameQR_Spectrum {
    Q_OBJECT

public:
    explicit TFrameQR_THD_I(const TQuorvaRPageOwner& owner)
        : TFrameQR_Spectrum(owner, false)
    {
    }
};

// The texts and angles of one sequence component (words as the meter sends them).
struct TQuorvaRSequence {
    double VoltageMagnitude = 0; // 0.1 V
    double CurrentMagnitude = 0; // 0.001 A
    double VoltageAngle = 0;
    double CurrentAngle = 0;
    double Phi = 0; // current referred to voltage, 0.1 degree steps, [0, 360)
    QString VoltageText; // "%.1f V"
    QString CurrentText; // "%.3f A"
    QString PhiText; // "%.1f " and the degree sign
};
TQuorvaRSequence QuorvaRSequence(int vre, int vim, int ire, int iim);

// Sequence Component (page 6): unbalance, and the positive, negative and zero sequence diagrams.
class TFrameQR_PhaseSequence : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_PhaseSequence(const TQuorvaRPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

private:
    void ShowUnbalance(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowComponents(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowTexts();
    void DrawSequenceDiagram(QPainter& canvas, int tab, int height);

    TQuorvaRPaintBox* Boxes[3] = {};
};

// Phase Angles (page 7): the angles referred to V A (or V AB with "2LL" wiring) and their diagram.
class TFrameQR_PhaseAngle : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_PhaseAngle(const TQuorvaRPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdateWiringVisibility(bool wiring2LL) override;

private:
    void ShowAngles(std::uint16_t start, const QList<std::uint16_t>& words);
    void PaintBoxPAPaint(QPainter& canvas);

    TQuorvaRPaintBox* PaintBoxPA = nullptr;
};
