#pragma once

#include "frmQuorvaPPage.h"

#include <QStringList>

#include <array>
#include <optional>

class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class TDeviceClickLabel;

// What every Quorva-P energy, TOU energy and demand page shares: the energy preset of a clicked
// value, the confirmed commands (energy reset, demand clears) and the Save of the page table.
// A value's register (or its offset) is the label's "Tag" property.
class TFrameQPEnergyPage : public TFrameQuorvaPPage {
    Q_OBJECT

public:
    // The page's lines of cells as shown now; an empty line is an empty list.
    virtual QList<QStringList> PageTable() const { return {}; }
    // "Save": the page table as text, CSV or workbook by the chosen name or filter.
    void ButtonSaveClick();

    static int Tag(const QLabel* label);

protected:
    explicit TFrameQPEnergyPage(TFormQuorvaP5& owner);

    // The energy preset's value: password gate, the entry prefilled with the label's number, then
    // the value in tenths (or thousandths) as the register pair holds it, which the caller writes.
    // A text that is no number, or a value that does not fit the pair, is refused with a message
    // and gives nothing.
    std::optional<std::uint32_t> PresetValue(QLabel* label, bool thousandths);
    // Password gate and "Confirm", then the requests (a write and its read-back, if any).
    void ConfirmedCommand(const QString& question, const QStringList& requests);

    // A value label that presets its register when clicked (hint "Click and modify it!").
    TDeviceClickLabel* NewClickValue(QWidget* parent, const QString& name, int tag);
    // A plain blue value label.
    QLabel* NewValue(QWidget* parent, const QString& name, int tag = 0);
    QLabel* NewCaption(QWidget* parent, const QString& name, const QString& text);
    // A row of buttons under the panels; the Save button (hint "Save to File").
    QPushButton* AddButton(QLayout* row, const QString& name, const QString& caption);
    QPushButton* AddSaveButton();

    // The thousandths rule of the newer map: exactly when the display shows thousandths.
    bool FineEnergies() const;
};

// Real-time energies (page 2): totals, per-phase values, pulse-input readings and Reset Energy.
class TFrameQP5_RTEnergy : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP5_RTEnergy(TFormQuorvaP5& owner);
    // The presets follow the polling; under line-to-line wiring the per-phase energies take none.
    void UpdatePageEnabling(bool running) override;
    void UpdateReadOnlyState(bool lineToLine) override;

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;

    void ButtonClearEnergyClick();
    void LabelEp_impClick(QLabel* label);
    void LabelEpa_impClick(QLabel* label);

    QFrame* Panel25 = nullptr;
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QPushButton* ButtonClearEnergy = nullptr;

private:
    void ShowOldTotals(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowOldPhases(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowNewEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowPulseInputs(std::uint16_t start, const QList<std::uint16_t>& words);
    void SetLabel(const char* name, const QString& text);

    bool Gen3 = false;
};

// Energies and THD of the P3 and P4 below firmware 2.01 (page 13).
class TFrameQP_EnergyTHD : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP_EnergyTHD(TFormQuorvaP5& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void ButtonClearEnergyClick();
    void LabelEp_posClick(QLabel* label);

    QPushButton* ButtonClearEnergy = nullptr;

private:
    void ShowEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowThd(std::uint16_t start, const QList<std::uint16_t>& words);
};

// TOU energies before firmware 3.01: the current month with its demands and clears (page 3),
// and the prior month (page 4).
class TFrameQP5_SumTimeEnergy : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP5_SumTimeEnergy(TFormQuorvaP5& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QList<QStringList> PageTable() const override;
    void LabelEp_pos_sharpClick(QLabel* label);

    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    std::array<QLabel*, 25> Energies {}; // by Tag / 2
    std::array<QLabel*, 30> Demands {}; // tariff by tariff, Watt .. I C
    std::array<QLabel*, 30> DemandDates {};
    std::array<QLabel*, 30> DemandTimes {};

private:
    void ShowEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
    void ShowDemands(std::uint16_t start, const QList<std::uint16_t>& words);
};

class TFrameQP5_UltimoTimeEnergy : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP5_UltimoTimeEnergy(TFormQuorvaP5& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QList<QStringList> PageTable() const override;
    void LabelEp_pos_sharp_lastClick(QLabel* label);

    QGroupBox* GroupBox2 = nullptr;
    std::array<QLabel*, 25> Energies {};

private:
    void ShowEnergies(std::uint16_t start, const QList<std::uint16_t>& words);
};

// TOU energies from firmware 3.01: an accumulated and an incremental table of 24 quantities by
// tariff, each from three 80-register blocks. The current month (page 3) presets the values of
// its incremental table; the prior month (page 4) is read-only.
class TFrameQP9TouEnergy : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QList<QStringList> PageTable() const override;

    QGroupBox* GroupBoxAccTOU = nullptr;
    QGroupBox* GroupBoxIncTOU = nullptr;
    // By Tag (5 x row + column).
    std::array<QLabel*, 120> Accumulated {};
    std::array<QLabel*, 120> Incremental {};
    std::array<QLabel*, 24> IncrementalCaptions {};

protected:
    TFrameQP9TouEnergy(
        TFormQuorvaP5& owner, const char* month, std::uint16_t accBase, std::uint16_t incBase, bool presettable);

    void LabelEp_imp2_t1Click(QLabel* label);

private:
    QGroupBox* AddTable(const QString& name, const QString& caption, bool incremental);
    std::uint16_t AccBase;
    std::uint16_t IncBase;
};

class TFrameQP9_SumTimeEnergy : public TFrameQP9TouEnergy {
    Q_OBJECT

public:
    explicit TFrameQP9_SumTimeEnergy(TFormQuorvaP5& owner);
    // Presets need a polling connection: the incremental table is greyed otherwise.
    void UpdatePageEnabling(bool running) override;
};

class TFrameQP9_UltimoTimeEnergy : public TFrameQP9TouEnergy {
    Q_OBJECT

public:
    explicit TFrameQP9_UltimoTimeEnergy(TFormQuorvaP5& owner);
};

// Maximum demand by tariff from firmware 3.01 (page 18): ten quantities with their time stamps,
// five clears.
class TFrameQP9_TouDemand : public TFrameQPEnergyPage {
    Q_OBJECT

public:
    explicit TFrameQP9_TouDemand(TFormQuorvaP5& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    QList<QStringList> PageTable() const override;

    QGroupBox* GroupBoxDmdTOU = nullptr;
    std::array<QLabel*, 50> Values {}; // row by row, Sharp .. Total
    std::array<QLabel*, 50> Dates {};
    std::array<QLabel*, 50> Times {};

private:
    void ShowRecords(std::uint16_t start, const QList<std::uint16_t>& words);
};
