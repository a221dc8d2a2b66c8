#pragma once

#include <QString>

#include <span>

class QGridLayout;
class QPushButton;
class QWidget;

// The rows of a "Pulse Input" page whose settings the program alone keeps (name, category, unit
// and ratio of each DI for the pulse-input log): the widgets are found by their names
// ("LabelDI<n>", "EditDI<n>", "ComboBoxDI<n>", "ComboBoxDI<n>_Unit", "EditDI<n>_Ratio").

struct TPulseInputButtons {
    QPushButton* ButtonAdvanced = nullptr;
    QPushButton* ButtonUpdate = nullptr;
};
// The title row and `inputs` rows captioned by `rowCaption` ("DI %1"), then "Advanced Options ..."
// and "Apply" below them.
TPulseInputButtons AddPulseInputRows(QWidget* panel, QGridLayout* grid, int inputs, const QString& rowCaption);
// The category and unit lists of the main window in every row's boxes.
void FillPulseInputLists(QWidget& page, int inputs);
// Row k (0-based) shows these texts; a category or unit not in its list shows none.
void ShowPulseInputRow(
    QWidget& page, int k, const QString& name, const QString& category, const QString& unit, const QString& ratio);
// Every ratio of the rows as a number, a 0 counting as 1 (it would empty the log column); false
// after an error message naming the first ratio that is no number.
bool ReadPulseInputRatios(const QWidget& page, std::span<double> ratios, const QString& errorCaption);
// Row k's name, category and unit, cleaned as the log columns take them.
void ReadPulseInputRow(const QWidget& page, int k, QString& name, QString& category, QString& unit);
// The main window's list editor; true when the lists were changed (the page then refills them).
bool EditPulseInputLists(QWidget* page);
// While data logging runs at its creation the page's edits, boxes and buttons are off.
void LockPulseInputsWhileLogging(QWidget& page);
// "Counter" or "State" in row k; a state input has no log column, so its row is locked until the
// page is built again.
void ShowPulseInputKind(QWidget& page, int k, bool counter);
