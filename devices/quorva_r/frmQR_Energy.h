#pragma once

#include "frmQuorvaRPage.h"

// One row of the energy page table (page indexes 8-29).
struct TQuorvaREnergyPage {
    int PageIndex;
    const char* Name; // object name of the frame
    int Kind; // 0 real-time, 1 TOU totals, 2 TOU phase
    const char* Prefix; // label prefix of the TOU pages ("MT"), or the suffix of the real-time ones ("_frz")
    char Phase; // 'A', 'B', 'C' on phase pages
    std::uint16_t Block; // the page's value block
    bool Editable; // value labels preset their register when clicked
};

const TQuorvaREnergyPage* QuorvaREnergyPage(int pageIndex);

// The 22 energy pages, one design laid out from the table: real-time, current-month, prior-month
// and cumulative TOU totals and phases, and the frozen copies. On the live pages every value
// label presets its register in the meter when clicked.
class TFrameQR_EnergyPage : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    TFrameQR_EnergyPage(const TQuorvaRPageOwner& owner, int pageIndex);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    // The preset of the value behind a label (its "Tag" property holds the register).
    void LabelEp_posClick(QLabel* label);

    const TQuorvaREnergyPage& Row() const { return *Page; }

private:
    const TQuorvaREnergyPage* Page;
    QList<QLabel*> Values; // in block order
};
