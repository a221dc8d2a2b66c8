#pragma once

#include "frmQuorvaPPage.h"

// THD from firmware 3.01 (page 19): total, odd and even distortion, THFF, crest and K factors, all
// from one 33-register block.
class TFrameQP9_THD_total : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQP9_THD_total(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

private:
    void ShowThd(std::uint16_t start, const QList<std::uint16_t>& words);
};
