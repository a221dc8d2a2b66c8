#pragma once

#include "frmQuorvaKPage.h"

class QGroupBox;
class QPushButton;

// The two TOU energy pages (2 current month, 3 prior month): accumulated and incremental energies of
// the tariffs Sharp, Peak, Valley, Normal and Total, and their maximum demands with time stamps.
// A click on an energy presets it on the meter (with a read-back of its block); the current-month
// page clears one tariff's maximum demand; both save their tables as text, CSV or a workbook.
class TFrameQKTouEnergyPage : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonSaveClick();
    void ButtonClearClick(int tariff);
    // The tables as the export writes them.
    QList<QStringList> ExportRows() const;

    QGroupBox* GroupBox1 = nullptr; // accumulated
    QGroupBox* GroupBox4 = nullptr; // incremental
    QGroupBox* GroupBox3 = nullptr; // maximum demand
    QPushButton* ButtonSave = nullptr;
    QList<QPushButton*> ClearButtons; // current month only
    QList<QLabel*> Accumulated; // value v = 5 t + q; Tag 10 t + 2 q
    QList<QLabel*> Incremental;
    QList<QLabel*> DemandValues; // record 8 t + k

protected:
    struct TBlocks {
        std::uint16_t Accumulated;
        std::uint16_t Incremental;
        std::uint16_t DemandLow; // Sharp, Peak, Valley (96 registers)
        std::uint16_t DemandHigh; // Normal, Total (64 registers)
    };
    TFrameQKTouEnergyPage(const TQuorvaKPageOwner& owner, bool currentMonth, const TBlocks& blocks);

private:
    QGroupBox* EnergyTable(const QString& name, const QString& caption, const QString& suffix, QList<QLabel*>& labels,
        std::uint16_t block);
    void ShowEnergies(const QList<std::uint16_t>& words, const QList<QLabel*>& labels);
    void ShowDemands(const QList<std::uint16_t>& words, int firstTariff);
    void Preset(QLabel* label, std::uint16_t block);

    bool CurrentMonth;
    TBlocks Blocks;
};

class TFrameQKT_SumTimeEnergy : public TFrameQKTouEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQKT_SumTimeEnergy(const TQuorvaKPageOwner& owner);
};

class TFrameQKT_UltimoTimeEnergy : public TFrameQKTouEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQKT_UltimoTimeEnergy(const TQuorvaKPageOwner& owner);
};

// Firmware that keeps incremental TOU energies: "2.35" or later, outside "3.01".."3.15" and "3.20".."3.30".
bool QuorvaKTouIncremental(const QString& firmware);
