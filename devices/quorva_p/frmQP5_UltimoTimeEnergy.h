/*
 * Declares the prior month page, whose 25 energy labels are filled by register replies and clicked
 * to preset a value.
 */
#pragma once

#include "frmQP_Energy.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

class TFrameQP5_UltimoTimeEnergy : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP5_UltimoTimeEnergy(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QList<QStringList> PageTable() const override;
    void LabelEp_pos_sharp_lastClick(QLabel* label);

    QGroupBox* GroupBox2 = nullptr;
    /* Holds nulls until the constructor passes it to AddOldEnergyGrid. */
    std::array<QLabel*, 25> Energies {};

private:
    void ShowEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
};
