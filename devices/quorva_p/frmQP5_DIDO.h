#pragma once

#include "frmQuorvaPPage.h"

class QLabel;
class QPushButton;

// The Digital I/O readings page (page index 1): input and relay states, the four DI counters,
// relay control from firmware "3.12" (relays shown from "2.01") and "Clear DI Counters".
class TFrameQP5_DIDO : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    explicit TFrameQP5_DIDO(const TQuorvaPPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ShowCoilStatus(const QList<bool>& values) override;
    void ShowInputStatus(const QList<bool>& values) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonClearDICountersClick();
    void SpeedDO1Click() { SwitchRelay(0); }
    void SpeedDO2Click() { SwitchRelay(1); }

    QPushButton* SpeedDO1 = nullptr;
    QPushButton* SpeedDO2 = nullptr;
    QPushButton* ButtonClearDICounters = nullptr;

private:
    void ShowCounters(std::uint16_t start, const QList<std::uint16_t>& words);
    void SwitchRelay(int relay);
};
