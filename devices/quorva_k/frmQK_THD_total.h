#pragma once

#include "frmQuorvaKPage.h"

// THD (page 4): total harmonic distortion of the voltages and currents and their averages, odd and
// even THD, crest factor and THFF per voltage, odd and even THD and K factor per current.
class TFrameQK_THD_total : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_THD_total(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

private:
    void ShowTotals(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowVoltageParts(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowCurrentParts(std::uint16_t start, const QList<std::uint16_t>& words);
    void Show(const QString& name, const QString& text);
};
