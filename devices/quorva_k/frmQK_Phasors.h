#pragma once

#include "PhasorDiagram.h"
#include "frmQuorvaKPage.h"

#include <functional>

class QTabWidget;

// The square drawing area of the phasor pages.
using TQKPaintBox = TDevicePaintBox;

// Phase Angles (page 8): the angles of the voltages and currents against the reference voltage, as
// text and as a phasor diagram.
class TFrameQK_PhaseAngle : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_PhaseAngle(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdateWiringDependentLabels() override;
    void PaintBoxPAPaint(QPainter& canvas, int size);

    QFrame* PanelPhaseAngleLN = nullptr;
    QFrame* PanelPhaseAngleLL = nullptr;
    TQKPaintBox* PaintBoxPA = nullptr;
};

// Sequence Component (page 7): voltage and current unbalance, and per symmetrical sequence V A and
// I A, their magnitudes, the angle between them and a diagram on its own tab.
class TFrameQK_PhaseSequence : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_PhaseSequence(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    // Sequence 0 positive, 1 negative, 2 zero.
    void PaintSequence(QPainter& canvas, int size, int sequence);

    QTabWidget* PageControl1 = nullptr;
    TQKPaintBox* PaintBoxes[3] = {};

private:
    void ShowUnbalance(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowComponents(std::uint16_t start, const QList<std::uint16_t>& words);
};
