#pragma once

#include "frmOmbrel850Page.h"

#include <QDate>
#include <QTime>

class QDateEdit;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The Device Information page: what the meter, its display module and its net module report of
// themselves, serial number, seal and programming status, model and manufacturer, the meter's
// clock and run-times, and the commands that set the clock and reset the run-times.
class TFrameOmb850_MeterInfo : public TFrameOmbrel850Page {
    Q_OBJECT

public:
    explicit TFrameOmb850_MeterInfo(const TOmbrel850PageOwner& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    void ButtonCaliClockClick();
    void ButtonClearRunTimeClick();
    void ButtonResetBetteryRunTimeClick();

    QRadioButton* RadioButtonPCTime = nullptr;
    QRadioButton* RadioButtonCustomTime = nullptr;
    QDateEdit* DatePickerCustomTime = nullptr;
    QTimeEdit* TimePickerCustomTime = nullptr;
    QPushButton* ButtonCaliClock = nullptr;
    QPushButton* ButtonClearRunTime = nullptr;
    QPushButton* ButtonResetBetteryRunTime = nullptr;

private:
    void ShowIdentification(std::uint16_t, const QList<std::uint16_t>& w);
    void ShowSerial(std::uint16_t, const QList<std::uint16_t>& w);
    void ShowModel(std::uint16_t, const QList<std::uint16_t>& w);
    void ShowManufacturer(std::uint16_t, const QList<std::uint16_t>& w);
    void ShowSealFunction(std::uint16_t, const QList<std::uint16_t>& w);
    void ShowSealState(std::uint16_t, const QList<std::uint16_t>& w);
    void ShowProgramming(std::uint16_t, const QList<std::uint16_t>& w);
    void ShowRunTimes(std::uint16_t, const QList<std::uint16_t>& w);
    void ShowClock(std::uint16_t, const QList<std::uint16_t>& w);
    void ApplySealVisibility();
    void SetText(const char* name, const QString& text);
    QLabel* Find(const char* name) const;
    // A value with its caption label named too.
    QLabel* AddNamed(QWidget* box, const QString& caption, const char* captionName, const char* name);
};
