#pragma once

#include "frmQuorvaKPage.h"

class QPushButton;
class QTreeWidget;

// Bi-directional energy (page 38): three configurable energies split into "To Grid" and "To
// Generator", the newest switching record number, and the meter's switching log, fetched five
// records a window until the list holds them all.
class TFrameQK_BidiEnergy : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_BidiEnergy(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonClearBidiEnergyClick();
    void ButtonClearBidiEnergyLogClick();

    QPushButton* ButtonClearBidiEnergy = nullptr;
    QPushButton* ButtonClearBidiEnergyLog = nullptr;
    QPushButton* ButtonSave = nullptr;
    QTreeWidget* ListViewBidiEnergy = nullptr;

private:
    void ShowEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPointer(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowWindow(std::uint16_t start, const QList<std::uint16_t>& words);
    int EnergyCode(int energy) const;
};
