#pragma once

#include "frmQuorvaKPage.h"
#include "glbQuorvaKFormat.h"

#include <span>

class QLabel;
class QPushButton;

// One measured value of the real-time metering pages: where it is shown and where it comes from.
struct TQuorvaKMeteringRow {
    const char* Panel;
    const char* Caption;
    const char* Name; // object name of the value label
    TQuorvaKFloatKind Kind;
    std::uint16_t Block; // 0x4000 (real-time) or 0x4600 (demand currents)
    int Word; // first of the float's two words in that block
    int FastWord; // the same in the 20 ms block 0x3400 of the high-speed page; -1 not there, -2 not on that page
};

// The real-time metering table, panel by panel in page order. Block 0x3000 of the high-speed page
// has the layout of words 0-58 of block 0x4000.
std::span<const TQuorvaKMeteringRow> QuorvaKMeteringTable();

// Shows one float value of a metering block in its label (the block must hold word + 1).
void ShowMeteringValue(QLabel* label, const TQuorvaKFormatInputs& in, TQuorvaKFloatKind kind, bool primary,
    const QList<std::uint16_t>& words, int word);

// Real-Time Metering (page 0): voltages, currents, powers, power factors, frequency, unbalance,
// load type, demands and up to four analog inputs, and Reset Demand.
class TFrameQK_Base : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_Base(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void IdentificationReceived() override;
    void UpdatePageEnabling(bool running) override;
    void UpdateWiringDependentLabels() override;

    void ButtonResetDemandClick();

    QPushButton* ButtonResetDemand = nullptr;
    QFrame* PanelDmd_I = nullptr;

private:
    void ShowRealTime(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowDemandCurrents(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowAnalogInputs(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowDemandPanel();
};
