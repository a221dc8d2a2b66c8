#pragma once

#include "frmQP_Energy.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

// TOU energies before firmware 3.01: the current month with its demands and clears (page 3),
// and the prior month (page 4).
class TFrameQP5_SumTimeEnergy : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP5_SumTimeEnergy(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QList<QStringList> PageTable() const override;
    void LabelEp_pos_sharpClick(QLabel* label);

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    std::array<QLabel*, 25> Energies {}; // by Tag / 2
    std::array<QLabel*, 30> Demands {}; // tariff by tariff, Watt .. I C
    std::array<QLabel*, 30> DemandDates {};
    std::array<QLabel*, 30> DemandTimes {};

private:
    void ShowEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowDemands(std::uint16_t start, const QList<std::uint16_t>& words);
};
