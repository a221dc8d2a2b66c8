#pragma once

#include "frmQuorvaRPage.h"

class QDateEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;

// Real-Time Metering (page 0): 33 floats of block 0x4000; per-phase labels disabled with "2LL" wiring.
class TFrameQR_Base : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_Base(const TQuorvaRPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdateWiringVisibility(bool wiring2LL) override;

private:
    void ShowRealTime(std::uint16_t start, const QList<std::uint16_t>& words);
};

// Digital I/O (page 1): relay states with their "Control" buttons, digital input states.
class TFrameQR_DIDO : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_DIDO(const TQuorvaRPageOwner& owner);
    void ShowCoilStatus(const QList<bool>& values) override;
    void ShowInputStatus(const QList<bool>& values) override;
    void UpdatePageEnabling(bool running) override;
    void SpeedDO1Click();
    void SpeedDO2Click();

    QPushButton* SpeedDO1 = nullptr;
    QPushButton* SpeedDO2 = nullptr;

private:
    void RelayClick(int relay);
};

// Demand (page 2): the demand list and the demand commands.
class TFrameQR_Demand : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_Demand(const TQuorvaRPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonClearDemandMemoryClick();
    void ButtonClearDemandPeakClick();
    void ButtonSyncDemandClick();

    QTreeWidget* ListViewDemand = nullptr;
    QPushButton* ButtonClearDemandMemory = nullptr;
    QPushButton* ButtonClearDemandPeak = nullptr;
    QPushButton* ButtonSyncDemand = nullptr;

private:
    void ShowPriorEnd(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPhaseDemands(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowTotalDemands(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowRecord(
        int row, const QList<std::uint16_t>& words, int first, QString (*format)(const QuorvaR::TQuorvaRRatios&, int));
};

// System Status (page 41): new-record flags, record pointers, TOU schedule check and run time,
// with the log resets; shortened by model.
class TFrameQR_SystemStatus : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_SystemStatus(const TQuorvaRPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonTimeRecStatClick();

private:
    void ShowFlags(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPointers(std::uint16_t start, const QList<std::uint16_t>& words);
};

// Device Information (page 42): type, versions, default frequency and the clock, with Set Device Clock.
class TFrameQR_MeterInfo : public TFrameQuorvaRPage {
    Q_OBJECT

public:
    explicit TFrameQR_MeterInfo(const TQuorvaRPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonCaliClockClick();

    QPushButton* ButtonCaliClock = nullptr;
    QRadioButton* RadioButtonPCTime = nullptr;
    QRadioButton* RadioButtonCustomTime = nullptr;
    QDateEdit* DatePickerCustomTime = nullptr;
    QTimeEdit* TimePickerCustomTime = nullptr;

private:
    void ShowIdentification(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowFrequency(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowClock(std::uint16_t start, const QList<std::uint16_t>& words);
};

// "ON" in red or "OFF" in green.
void ShowOnOff(QLabel* label, bool on);
