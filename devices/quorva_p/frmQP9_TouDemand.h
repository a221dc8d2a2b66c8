#pragma once

#include "frmQP_Energy.h"

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;

// Maximum demand by tariff from firmware 3.01 (page 18): ten quantities with their time stamps,
// five clears.
class TFrameQP9_TouDemand : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP9_TouDemand(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QList<QStringList> PageTable() const override;

    QGroupBox* GroupBoxDmdTOU = nullptr;
    std::array<QLabel*, 50> Values {}; // row by row, Sharp .. Total
    std::array<QLabel*, 50> Dates {};
    std::array<QLabel*, 50> Times {};

private:
    void ShowRecords(std::uint16_t start, const QList<std::uint16_t>& words);
};
