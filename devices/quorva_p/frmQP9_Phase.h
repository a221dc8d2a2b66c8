#pragma once

#include "frmQuorvaPPage.h"

class QFrame;
class QTabWidget;
class TDevicePaintBox;

// Phase Angles from firmware 3.01 (page 23): the angles of the voltages and currents against the
// first voltage, as text (the LN or the LL panel by the wiring) and as one phasor diagram.
class TFrameQP9_PhaseAngle : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQP9_PhaseAngle(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdateReadOnlyState(bool lineToLine) override;
    void PaintBoxPAPaint(QPainter& canvas, int size);

    QFrame* PanelPhaseAngleLN = nullptr;
    QFrame* PanelPhaseAngleLL = nullptr;
    TDevicePaintBox* PaintBoxPA = nullptr;
};

// Sequence Component from firmware 3.01 (page 22): voltage and current unbalance, and per symmetrical
// sequence V A and I A, their magnitudes, the angle between them and a diagram on its own tab.
class TFrameQP9_PhaseSequence : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQP9_PhaseSequence(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    // Sequence 0 positive, 1 negative, 2 zero: the diagram and the tab's magnitude and angle labels.
    void PaintSequence(QPainter& canvas, int size, int sequence);

    QTabWidget* PageControl1 = nullptr;
    TDevicePaintBox* PaintBoxes[3] = {};

private:
    void ShowUnbalance(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowComponents(std::uint16_t start, const QList<std::uint16_t>& words);
};
