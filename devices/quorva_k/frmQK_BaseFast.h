#pragma once

#include "frmQuorvaKPage.h"

// High-Speed Metering (page 39): the electrical values of the meter's 100 ms block (0x3000) or
// 20 ms block (0x3400), chosen by the sampling period.
class TFrameQK_BaseFast : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_BaseFast(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdateWiringDependentLabels() override;

    // Tells the logic form which block to poll and enables the labels that block carries.
    void RadioGroupSamplingPeriodClick();

    TQKRadioGroup* RadioGroupSamplingPeriod = nullptr;

private:
    void ShowBlock(std::uint16_t start, const QList<std::uint16_t>& words);
};
