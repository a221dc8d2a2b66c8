#pragma once

#include "frmQuorvaPPage.h"

#include <initializer_list>
#include <span>

class QLabel;
class QPushButton;

// One cell of a Real-Time Metering page: a caption and its value label in a panel's grid.
struct TQuorvaPMeteringCell {
    const char* Panel;
    int Row;
    int Column;
    const char* Caption;
    const char* Name; // object name of the value label
};

// The Real-Time Metering pages of the Quorva-P (page index 0), laid out from one table each and
// filled by the real-time blocks: 0x0130 (16-bit values) on every frame, 0x2180 (float pairs) on
// the frames of the newer register map. The frames differ by layout, hiding rules and the values
// they take; their common code is here.
class TFrameQPMetering : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdateReadOnlyState(bool lineToLine) override;

    // The caption label of a value label.
    QLabel* CaptionOf(const char* name) const;

protected:
    // `cells`: the runs of the frame's table, in order. `currentsAndPowersOnly`: the P6 frame, which
    // takes only currents and powers of the blocks.
    TFrameQPMetering(const TQuorvaPPageOwner& owner, std::initializer_list<std::span<const TQuorvaPMeteringCell>> cells,
        std::span<const char* const> perPhase, bool currentsAndPowersOnly);
    // Hides a value label and its caption.
    void HideValue(const char* name);
    // Sets every top panel's maximum width to the width reference.
    void LimitPanelWidths();

private:
    void ShowWords(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowFloats(std::uint16_t start, const QList<std::uint16_t>& words);

    std::span<const char* const> PerPhase;
    bool CurrentsAndPowersOnly;
};

// Models P3 and P4 below firmware 3.01, with the four digital inputs of the P4 below 2.01.
class TFrameQP_Base : public TFrameQPMetering {
    Q_OBJECT

public:
    explicit TFrameQP_Base(const TQuorvaPPageOwner& owner);

    void ShowInputStatus(const QList<bool>& values) override;

    QFrame* Panel20 = nullptr;
};

// The P5 of every firmware and the P3 and P4 from 3.01: demands, predicted demands and Reset Demand.
class TFrameQP5_Base : public TFrameQPMetering {
    Q_OBJECT

public:
    explicit TFrameQP5_Base(const TQuorvaPPageOwner& owner);

    void UpdatePageEnabling(bool running) override;
    void ButtonResetDemandClick();

    QPushButton* ButtonResetDemand = nullptr;
    QFrame* Panel174 = nullptr;
};

// The P6: current and power inputs only, no voltages.
class TFrameQP6_Base : public TFrameQPMetering {
    Q_OBJECT

public:
    explicit TFrameQP6_Base(const TQuorvaPPageOwner& owner);
};
