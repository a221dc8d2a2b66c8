/*
 * Declares a page that keeps pointers to its labels, buttons and editors, which the constructor
 * creates and the private Show methods fill from replies.
 */
#pragma once

#include "frmFerix600Page.h"

class QDateEdit;
class QFrame;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// Device information of both groups.
class TFrameFR6_DeviceInfo : public TFrameFR6Page {
    Q_OBJECT

public:
    explicit TFrameFR6_DeviceInfo(const TFerix600PageOwner& owner);
    // Chooses the reply table by the form's group, then lets Dispatch call one of the private
    // methods below.
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    QLabel* LabelDevType;
    QLabel* LabelSoftVersion;
    QLabel* LabelHardVersion;
    QLabel* LabelAOType;
    QLabel* ModifyDate;
    QLabel* labelSerial;
    QLabel* LabelDevRunTime;
    QLabel* LabelLoadRunTime;
    QLabel* LabelDeviceTime;
    QPushButton* ButtonClearRunTime;
    QPushButton* ButtonResetLoadTime;
    QPushButton* ButtonCaliClock;
    QRadioButton* RadioButtonPCTime;
    QRadioButton* RadioButtonCustomTime;
    QDateEdit* DatePickerCustomTime;
    QTimeEdit* TimePickerCustomTime;
    QFrame* Panel116;
    QFrame* PanelClock;

private:
    // These methods share one signature so that their pointers fit the same reply table; none of
    // them uses the start register.
    void ShowIdentification(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSerial(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowAOType(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowRunTimes(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowClock(std::uint16_t start, const QList<std::uint16_t>& words);
};
