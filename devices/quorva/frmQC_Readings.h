#pragma once

#include "PaintedLabels.h"
#include "frmQuorvaPage.h"
#include "glbQuorvaFormat.h"

#include <array>

class QDateEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;
class THarmonicBarChart;

// The ten reading pages of the classic device window (page indexes 0-9). Their layouts come from
// tables; the pages show what the window hands them and queue the writes of their buttons on the
// logic form's command queue.

// Real-Time Metering (0).
class TFrameQC_Base : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_Base(const TQuorvaPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ApplyWiring(bool lineToLine) override;
    QFrame* PanelDemand = nullptr;
};

// Digital I/O (1): relay states with their control buttons, and the four inputs.
class TFrameQC_DIDO : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_DIDO(const TQuorvaPageOwner& owner);
    void ShowCoilStatus(const QList<bool>& values) override;
    void ShowInputStatus(const QList<bool>& values) override;
    void UpdatePageEnabling(bool running) override;
    void SpeedDO1Click();
    void SpeedDO2Click();
    QPushButton* SpeedDO1 = nullptr;
    QPushButton* SpeedDO2 = nullptr;

private:
    void SwitchRelay(int relay);
};

// Energy (2): eight energies, each clickable for a preset, and Reset Energy.
class TFrameQC_RTEnergy : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_RTEnergy(const TQuorvaPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void LabelEp_posClick(TClickLabel* label);
    void ButtonClearEnergyClick();
    QList<TClickLabel*> EnergyLabels;
    QPushButton* ButtonClearEnergy = nullptr;
};

// THD (3): the totals, and on the Quorva-S the odd/even THD, crest, THFF and K factors per phase.
class TFrameQC_THD_total : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_THD_total(const TQuorvaPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QFrame* PanelVoltagePart = nullptr;
    QFrame* PanelCurrentPart = nullptr;

private:
    void ShowTotals(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowVoltageParts(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowCurrentParts(std::uint16_t start, const QList<std::uint16_t>& words);
};

// Voltage Spectrum (4) and Current Spectrum (5): three bar charts with scale buttons.
class TFrameQC_Spectrum : public TFrameQuorvaPage {
    Q_OBJECT
public:
    TFrameQC_Spectrum(const TQuorvaPageOwner& owner, bool current);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void SetChartFontSizes(int points);
    std::array<THarmonicBarChart*, 3> Charts {};

private:
    bool Current;
};
class TFrameQC_THD_V : public TFrameQC_Spectrum {
    Q_OBJECT
public:
    explicit TFrameQC_THD_V(const TQuorvaPageOwner& owner)
        : TFrameQC_Spectrum(owner, false)
    {
    }
};
class TFrameQC_THD_I : public TFrameQC_Spectrum {
    Q_OBJECT
public:
    explicit TFrameQC_THD_I(const TQuorvaPageOwner& owner)
        : TFrameQC_Spectrum(owner, true)
    {
    }
};

// The phasor diagram's paint box.
class TPhasorBox : public QWidget, public TPaintedLabels {
    Q_OBJECT
public:
    TPhasorBox(TFormQuorvaForm& form, QWidget* parent);
    // What was drawn in the last paint (labels in order), for the page's users to check.
    QStringList Drawn;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TFormQuorvaForm& Form;
};

// Phase Angles (6).
class TFrameQC_PhaseAngle : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_PhaseAngle(const TQuorvaPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ApplyWiring(bool lineToLine) override;
    TPhasorBox* PaintBoxPA = nullptr;
    QFrame* PanelLN = nullptr;
    QFrame* PanelLL = nullptr;
};

// Max and Min (7).
class TFrameQC_MaxMin : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_MaxMin(const TQuorvaPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonClearMaxMinClick();
    void ButtonSaveClick();
    QTreeWidget* ListViewMaxMin = nullptr;
    QPushButton* ButtonClearMaxMin = nullptr;
    QPushButton* ButtonSave = nullptr;

private:
    void ShowRecords(std::uint16_t start, const QList<std::uint16_t>& words);
};

// Alarm Log (8).
class TFrameQC_Alarm : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_Alarm(const TQuorvaPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ButtonSaveClick();
    QTreeWidget* ListViewAlarm = nullptr;
    QPushButton* ButtonSave = nullptr;
};

// Device Information (9) with the clock setting.
class TFrameQC_MeterInfo : public TFrameQuorvaPage {
    Q_OBJECT
public:
    explicit TFrameQC_MeterInfo(const TQuorvaPageOwner& owner);
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;
    void ButtonCaliClockClick();
    QRadioButton* RadioPCTime = nullptr;
    QRadioButton* RadioCustomTime = nullptr;
    QDateEdit* DateTimePickerDate = nullptr;
    QTimeEdit* DateTimePickerTime = nullptr;
    QPushButton* ButtonCaliClock = nullptr;

private:
    void ShowClock(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowIdentification(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowFrequency(std::uint16_t start, const QList<std::uint16_t>& words);
};

// The rows of the Max and Min list (17 channels; maxima into sub-items 0-1, minima into 2-3) and of
// the Alarm Log (9 records); a sub-item is written only when its text changed.
void FillMaxMinRows(QTreeWidget* list, const QList<std::uint16_t>& words, bool minima, const Quorva::TRatios& r);
void FillAlarmLogRows(QTreeWidget* list, const QList<std::uint16_t>& words, const Quorva::TRatios& r);
