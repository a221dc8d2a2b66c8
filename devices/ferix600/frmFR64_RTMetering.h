/*
 * Declares the live readings page of the 640 group. Register replies and input states come in
 * through two public overrides, and the private Show methods each take one kind of register block.
 */
#pragma once

#include "frmFerix600Page.h"

class QEvent;
class QFrame;
class QPushButton;
class QToolButton;
class QTreeWidget;

// Real-time metering of the 640 group.
class TFrameFR64_RTMetering : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR64_RTMetering(const TFerix600PageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ShowInputStatus(const QList<bool>& values) override;

    QLabel* LabelVa;
    QLabel* LabelIa;
    QLabel* LabelPsum;
    QLabel* LabelAO1;
    QLabel* LabelAO2;
    QLabel* LabelAI1;
    QLabel* LabelAI2;
    QLabel* LabelDI1;
    QLabel* LabelDI2;
    // Shown when a count arrives and hidden when an on or off state does.
    QToolButton* SpeedClearDI1;
    QToolButton* SpeedClearDI2;
    // Index k is the value at register 0x0300 + 2k; LabelQ follows the same pattern from 0x0308.
    TDeviceClickLabel* LabelE[4];
    TDeviceClickLabel* LabelQ[4];
    QPushButton* ButtonClearEnergy;
    QPushButton* ButtonClearCharge;
    QPushButton* ButtonClearMaxandMin;
    QFrame* PanelCharge;
    QFrame* PanelMaxMin;
    QTreeWidget* ListViewMaxMin;

protected:
    void changeEvent(QEvent* event) override;

private:
    void ShowValues(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowMaxMin(std::uint16_t start, const QList<std::uint16_t>& words);
    // Run at the end of construction and again on each font change.
    void SizeMaxMin();
};
