#pragma once

#include "frmQP_Energy.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

// Real-time energies (page 2): totals, per-phase values, pulse-input readings and Reset Energy.
class TFrameQP5_RTEnergy : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP5_RTEnergy(const TQuorvaPPageOwner& owner);
    // The presets follow the polling; under line-to-line wiring the per-phase energies take none.
    void UpdatePageEnabling(bool running) override;
    void UpdateReadOnlyState(bool lineToLine) override;

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    void ButtonClearEnergyClick();
    void LabelEp_impClick(QLabel* label);
    void LabelEpa_impClick(QLabel* label);

    QFrame* Panel25 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* ButtonClearEnergy = nullptr;

private:
    void ShowOldTotals(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowOldPhases(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowNewEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPulseInputs(std::uint16_t start, const QList<std::uint16_t>& words);
    void SetLabel(const char* name, const QString& text);

    bool Gen3 = false;
};
