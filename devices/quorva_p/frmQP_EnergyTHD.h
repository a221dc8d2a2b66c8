/*
 * Declares a page whose replies enter through ShowRegisterReply and are split between an energy
 * handler and a THD handler.
 */
#pragma once

#include "frmQP_Energy.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

// Energies and THD of the P3 and P4 below firmware 2.01 (page 13).
class TFrameQP_EnergyTHD : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP_EnergyTHD(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ButtonClearEnergyClick();
    // Takes the clicked label as argument, since one handler serves all five energies.
    void LabelEp_posClick(QLabel* label);

    QPushButton* ButtonClearEnergy = nullptr;

private:
    void ShowEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowThd(std::uint16_t start, const QList<std::uint16_t>& words);
};
