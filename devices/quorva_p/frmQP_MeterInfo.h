#pragma once

#include "frmQuorvaPPage.h"

#include <QDateTime>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// The Device Information pages (page index 7): what the meter reports about itself, the resets
// of its run-time counters and Set Device Clock. Three frames by register map and model; their
// common layout builders, clock group and commands are here.
class TFrameQPMeterInfo : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    void UpdatePageEnabling(bool running) override;
    void ButtonCaliClockClick();

    QGroupBox* GroupBox20 = nullptr;
    QRadioButton* RadioButtonPCTime = nullptr;
    QRadioButton* RadioButtonCustomTime = nullptr;
    QDateEdit* DatePickerCustomTime = nullptr;
    QTimeEdit* TimePickerCustomTime = nullptr;
    QPushButton* ButtonCaliClock = nullptr;

protected:
    explicit TFrameQPMeterInfo(const TQuorvaPPageOwner& owner);

    // The run-times and the clock: a line each, a caption, its value and its command, wrapping as
    // whole pairs; the captions of its lines share one width.
    static constexpr const char* TimesPanel = "Panel116";
    void AlignTimesCaptions(QFrame* panel);
    // A caption and value label in a row and column (0 or 1) of a panel's two-column grid (in the
    // run-times panel: in the row's line).
    QLabel* Value(QFrame* panel, int row, int column, const char* caption, const char* name);
    // A command button after the value of a run-times line that asks, then queues `request`.
    QPushButton* Command(
        QFrame* panel, int row, const char* caption, const char* name, const char* question, const QString& request);
    // The clock row: its value, "Set Device Clock" and the clock source group.
    void AddClockRow(QFrame* panel, int row);
    // Hides a value label and its caption, or any other control.
    void HideValue(const char* name);
    void SetText(const char* name, const QString& text);
    bool IsShown(const char* name) const;

    // The clock block of the custom clock write and whether it carries the weekday.
    virtual std::uint16_t ClockRegister() const { return 0x0184; }
    virtual bool ClockWriteHasWeekday() const { return true; }
    // Commands and module labels that follow the connection.
    virtual QStringList EnabledCommands() const = 0;
    virtual bool ModuleDashesWhileRunning() const { return false; }

    // Reply cases shared by the pages.
    void ShowIdentification(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSerialNumber(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowModule(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowRunTimes(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowClock(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowSystemFrequency(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowProfibusAddress(const QList<std::uint16_t>& words);
    // The cases of the pages below firmware 3.01: the Profibus address, run-times, identification,
    // module, serial number and system frequency. True when `start` is one of theirs.
    bool ShowOldMapReply(std::uint16_t start, const QList<std::uint16_t>& words);

    // The label of the device type (LabelDevName on the oldest page).
    virtual const char* DeviceTypeLabel() const { return "LabelDevType"; }
    virtual const char* HardwareLabel() const { return "LabelHardVersion"; }
    virtual bool DeviceTypeWithModel() const { return true; }
};

// Models P3 and P4 below firmware 3.01.
class TFrameQP_MeterInfo : public TFrameQPMeterInfo {
    Q_OBJECT

public:
    explicit TFrameQP_MeterInfo(const TQuorvaPPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

protected:
    bool ClockWriteHasWeekday() const override;
    QStringList EnabledCommands() const override;
    bool ModuleDashesWhileRunning() const override { return true; }
    const char* DeviceTypeLabel() const override { return "LabelDevName"; }
    const char* HardwareLabel() const override { return "LabelFirmVersion"; }

private:
    void ShowDeviceRunTime(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowOldClock(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowTemperature(std::uint16_t start, const QList<std::uint16_t>& words);
};

// Models P5 and P6 below firmware 3.01.
class TFrameQP5_MeterInfo : public TFrameQPMeterInfo {
    Q_OBJECT

public:
    explicit TFrameQP5_MeterInfo(const TQuorvaPPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

protected:
    QStringList EnabledCommands() const override;
    bool ModuleDashesWhileRunning() const override { return true; }
};

// Every model from firmware 3.01: manufacturer, seals, wiring check and current tariff.
class TFrameQP9_MeterInfo : public TFrameQPMeterInfo {
    Q_OBJECT

public:
    explicit TFrameQP9_MeterInfo(const TQuorvaPPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    QPlainTextEdit* MemoWiringCheck = nullptr;

protected:
    std::uint16_t ClockRegister() const override { return 0x2280; }
    QStringList EnabledCommands() const override;
    bool DeviceTypeWithModel() const override { return false; }

private:
    void ShowClockAndRunTimes(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowWiringCheck(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowNewModule(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowManufacturer(std::uint16_t start, const QList<std::uint16_t>& words);
};
