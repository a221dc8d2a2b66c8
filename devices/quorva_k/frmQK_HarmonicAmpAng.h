#pragma once

#include "frmQuorvaKPage.h"

class QPushButton;
class QTreeWidget;

// Harmonic amplitude and angle (page 37): for the three voltages and currents, the amplitude and
// the phase angle of every order from the 2nd to the 63rd, one fixed row per channel.
class TFrameQK_HarmonicAmpAng : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_HarmonicAmpAng(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    QTreeWidget* ListViewHarmonic = nullptr;
    QPushButton* ButtonSave = nullptr;
};

// The column caption of a harmonic order, as the table spells it ("2nd", "21st", "62th", "63st").
QString HarmonicOrderCaption(int order);
