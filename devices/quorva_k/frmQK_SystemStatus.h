#pragma once

#include "frmQuorvaKPage.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// System Status (page 15): the meter's clock and its setting, run time and its reset, device
// temperature, fitted modules, seal status, the QEM-Profi address, the DI counter reset of one
// I/O module and the QEM-Net restart.
class TFrameQK_SystemStatus : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQK_SystemStatus(const TQuorvaKPageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonCaliClockClick();
    void ButtonClearRunTimeClick();
    void ButtonResetDICountersClick();
    void ButtonRestartNetModuleClick();

    QRadioButton* RadioButtonPCTime = nullptr;
    QRadioButton* RadioButtonCustomTime = nullptr;
    QDateEdit* DatePickerCustomTime = nullptr;
    QTimeEdit* TimePickerCustomTime = nullptr;
    QComboBox* ComboDIModule = nullptr;
    QPushButton* ButtonCaliClock = nullptr;
    QPushButton* ButtonClearRunTime = nullptr;
    QPushButton* ButtonResetDICounters = nullptr;
    QPushButton* ButtonRestartNetModule = nullptr;

private:
    void ShowStatus(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSeal(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowClock(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowProfiAddress(std::uint16_t start, const QList<std::uint16_t>& words);
};
