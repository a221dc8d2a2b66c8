#pragma once

#include "frmQP_Energy.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

// TOU energies from firmware 3.01: an accumulated and an incremental table of 24 quantities by
// tariff, each from three 80-register blocks. The current month (page 3) presets the values of
// its incremental table; the prior month (page 4) is read-only.
class TFrameQP9TouEnergy : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QList<QStringList> PageTable() const override;

    QGroupBox* GroupBoxAccTOU = nullptr;
    QGroupBox* GroupBoxIncTOU = nullptr;
    // By Tag (5 x row + column).
    std::array<QLabel*, 120> Accumulated {};
    std::array<QLabel*, 120> Incremental {};
    std::array<QLabel*, 24> IncrementalCaptions {};

protected:
    TFrameQP9TouEnergy(const TQuorvaPPageOwner& owner, const char* month, std::uint16_t accBase, std::uint16_t incBase,
        bool presettable);

    void LabelEp_imp2_t1Click(QLabel* label);

private:
    QGroupBox* AddTable(const QString& name, const QString& caption, bool incremental);
    std::uint16_t AccBase;
    std::uint16_t IncBase;
};
