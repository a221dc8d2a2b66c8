#pragma once

#include "frmQuorvaPPage.h"
#include "glbQuorvaPFormat.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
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
    explicit TFrameQPEnergyPage(const TQuorvaPPageOwner& owner);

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

// What the energy page files share beyond the base: texts, formatter types, the demand clears and
// the tariff grid of the TOU energy pages before firmware 3.01.
namespace QuorvaPEnergy {

inline constexpr const char* ResetEnergyQuestion = "Are you sure you want to reset energy?";
inline constexpr const char* const Tariffs[5] = { "Sharp", "Peak", "Valley", "Normal", "Total" };
// The label suffixes of the tariff columns from firmware 3.01.
inline constexpr const char* const ColumnSuffixes[5] = { "_t1", "_t2", "_t3", "_t4", "_total" };

using TPairFormat = QString (*)(const QuorvaP::TQuorvaPFormatInputs&, std::uint16_t, std::uint16_t);
using TWordFormat = QString (*)(const QuorvaP::TQuorvaPFormatInputs&, int);

// "(caption)": a group's title in the page table.
QString Parenthesised(const QString& caption);
// A label's text; empty for none.
QString TextOf(const QLabel* label);

// The clear of one tariff's demand: its button and question, and the tariff (0 Sharp .. 4 Total).
struct TDemandClear {
    const char* Button;
    const char* Caption;
    const char* Question;
    int Tariff;
};
extern const TDemandClear DemandClears[5];

// The group of five tariff columns and five energy rows of both older TOU pages: Tag = 10 x column
// + 2 x row; `make` builds each value label.
QGroupBox* AddOldEnergyGrid(TFrameQPEnergyPage& page, QWidget* parent, const QString& name, const QString& caption,
    const char* suffix, std::array<QLabel*, 25>& labels,
    const std::function<QLabel*(QWidget*, const QString&, int)>& make);
// The group's lines of the page table.
QList<QStringList> OldEnergyLines(const QGroupBox* group, const std::array<QLabel*, 25>& labels);
// The 25 energies of an older TOU block (register pairs) into the group's labels.
void ShowOldEnergies(
    const QuorvaP::TQuorvaPFormatInputs& in, const QList<std::uint16_t>& words, std::array<QLabel*, 25>& labels);

} // namespace QuorvaPEnergy
