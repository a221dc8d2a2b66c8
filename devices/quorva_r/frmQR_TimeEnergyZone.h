#pragma once

#include "frmQR_SettingsPage.h"

class QPushButton;

// The TOU Schedules page (node "TOU Schedules"): four seasons, each from a start month, day and
// time to an end month, day and time, with eight sections of a start, an end and a tariff. Nothing
// here checks the calendar: the meter judges the values.
class TFrameQR_TimeEnergyZone : public TFrameQRSettingsPage {
    Q_OBJECT

public:
    explicit TFrameQR_TimeEnergyZone(const TQuorvaRPageOwner& owner);
    void ButtonSetTimeEnergyZoneClick();

    QPushButton* ButtonSetTimeEnergyZone = nullptr;
};
