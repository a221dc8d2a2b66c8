#pragma once

#include "frmQuorvaKPage.h"

class QPushButton;
class QTreeWidget;

// Real-time energy (page 1): the nine total energies, from "3.02" the fifteen per-phase energies,
// and the pulse-input counters of the I/O modules in the user's units. A click on an energy
// presets that register pair on the meter; "Reset Energy" clears them all.
class TFrameQK_Energy : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_Energy(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void UpdateWiringDependentLabels() override;

    void LabelEp_posClick(QLabel* label);
    void LabelEpa_impClick(QLabel* label);
    void ButtonClearEnergyClick();

    QPushButton* ButtonClearEnergy = nullptr;
    QTreeWidget* ListViewPulseInput = nullptr;
    QFrame* Panel2 = nullptr;
    QList<QLabel*> TotalLabels; // Tag: the register
    QList<QLabel*> PhaseLabels; // Tag: the offset from 0x4620

private:
    void ShowTotals(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPhases(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPulseInputs(std::uint16_t start, const QList<std::uint16_t>& words);
    void Preset(QLabel* label, std::uint16_t address);
};
