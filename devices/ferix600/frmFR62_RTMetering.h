/*
 * Declares the 620 metering page: two public entry points take register replies and input states,
 * and private handlers fill the labels.
 */
#pragma once

#include "frmFerix600Page.h"

class QPushButton;

// Real-time metering of the 620 group.
class TFrameFR62_RTMetering : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR62_RTMetering(const TFerix600PageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ShowInputStatus(const QList<bool>& values) override;

    QLabel* LabelVa;
    QLabel* LabelIa;
    QLabel* LabelPsum;
    QLabel* LabelAO;
    TDeviceClickLabel* LabelEp_total;
    QPushButton* ButtonClearEnergy;
    QLabel* LabelDI[4];

private:
    // Handlers share one signature so they fit the reply table; both ignore start.
    void ShowValues(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowEnergy(std::uint16_t start, const QList<std::uint16_t>& words);
};
