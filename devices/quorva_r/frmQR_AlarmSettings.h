#pragma once

#include "frmQR_SettingsPage.h"

class QPushButton;
class QWidget;

// The Alarm page (node "Alarm"): the global alarm switch, backlight flashing, sixteen rules laid
// out from one row of controls, the AND links of each pair, the waveform column and the DI
// triggers. The Quorva-R5 captures no waveforms: its waveform panels are hidden, their fields are
// still sent as stored.
class TFrameQR_AlarmSettings : public TFrameQRSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQR_AlarmSettings(const TQuorvaRPageOwner& owner);
    void ButtonSetAlarmSettingsClick();

    QWidget* PanelAlarmSetAlarm = nullptr;
    QWidget* PanelAlarmSetWave1 = nullptr;
    QWidget* PanelAlarmSetWave2 = nullptr;
    QPushButton* ButtonSetAlarmSettings = nullptr;
};
