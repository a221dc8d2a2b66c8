/*
 * Builds, fills, shows and reads a grid of pulse input rows without keeping pointers to the
 * controls: each function finds them again by object name. AddPulseInputRows must therefore run
 * first, and the names it sets must agree with the patterns used below. FillPulseInputLists comes
 * before ShowPulseInputRow, which selects entries by their text. Reading is split in two: the
 * ratios are checked for all rows in one call, while name, category and unit are read row by row.
 */
#include "frmPulseInputRows.h"

#include "DeviceHost.h"
#include "FormatSettings.h"
#include "MainWindowLink.h"
#include "Prompts.h"
#include "glbMain.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// `k` counts from 0 and the object names from 1: k = 0 with "EditDI%1_Ratio" finds
// "EditDI1_Ratio". The callers use the result without a test, so `k` must stay below the number of
// rows built. The search goes through all levels, so `page` may be any ancestor of the controls.
template <class T> T* Row(const QWidget& page, const char* pattern, int k)
{
    return page.findChild<T*>(QString::fromLatin1(pattern).arg(k + 1));
}

} // namespace

// Grid row 0 holds the headings, rows 1 to `inputs` the inputs, and the row after them the
// buttons: row 5 for 4 inputs. `rowCaption` needs a %1 for the row's number.
TPulseInputButtons AddPulseInputRows(QWidget* panel, QGridLayout* grid, int inputs, const QString& rowCaption)
{
    const char* heads[] = { "DI Name", "DI Type", "Name", "Category", "Unit", "Ratio" };
    for (int c = 0; c < 6; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(heads[c]), panel), 0, c);
    for (int k = 1; k <= inputs; ++k) {
        grid->addWidget(new QLabel(rowCaption.arg(k), panel), k, 0);
        auto* type = new QLabel(panel);
        type->setObjectName(QStringLiteral("LabelDI%1").arg(k));
        auto* name = new QLineEdit(panel);
        name->setObjectName(QStringLiteral("EditDI%1").arg(k));
        name->setMaxLength(40);
        auto* category = new QComboBox(panel);
        category->setObjectName(QStringLiteral("ComboBoxDI%1").arg(k));
        auto* unit = new QComboBox(panel);
        unit->setObjectName(QStringLiteral("ComboBoxDI%1_Unit").arg(k));
        auto* ratio = new QLineEdit(panel);
        ratio->setObjectName(QStringLiteral("EditDI%1_Ratio").arg(k));
        // Column 0 has the caption already. The order of this list must match the headings above.
        int c = 1;
        for (QWidget* w : std::initializer_list<QWidget*> { type, name, category, unit, ratio })
            grid->addWidget(w, k, c++);
    }
    TPulseInputButtons b;
    b.ButtonAdvanced = new QPushButton(QStringLiteral("Advanced Options ..."), panel);
    b.ButtonAdvanced->setObjectName(QStringLiteral("ButtonAdvanced"));
    b.ButtonUpdate = new QPushButton(QStringLiteral("Apply"), panel);
    b.ButtonUpdate->setObjectName(QStringLiteral("ButtonUpdate"));
    grid->addWidget(b.ButtonAdvanced, inputs + 1, 3);
    grid->addWidget(b.ButtonUpdate, inputs + 1, 5);
    return b;
}

// Filling an emptied combo box makes its first entry current, so ShowPulseInputRow has to follow
// to bring back the stored choice. Without a main window the lists are left empty.
void FillPulseInputLists(QWidget& page, int inputs)
{
    TMainWindowLink* main = TMainWindowLink::Current();
    const QStringList categories = main ? main->PulseInputCategories() : QStringList();
    const QStringList units = main ? main->PulseInputUnits() : QStringList();
    for (int k = 0; k < inputs; ++k) {
        auto* category = Row<QComboBox>(page, "ComboBoxDI%1", k);
        category->clear();
        category->addItems(categories);
        auto* unit = Row<QComboBox>(page, "ComboBoxDI%1_Unit", k);
        unit->clear();
        unit->addItems(units);
    }
}

void ShowPulseInputRow(
    QWidget& page, int k, const QString& name, const QString& category, const QString& unit, const QString& ratio)
{
    Row<QLineEdit>(page, "EditDI%1", k)->setText(name);
    auto* categoryBox = Row<QComboBox>(page, "ComboBoxDI%1", k);
    // A text that is not in the list gives -1, which leaves the box with nothing chosen; the unit
    // below behaves the same.
    categoryBox->setCurrentIndex(categoryBox->findText(category, Qt::MatchExactly));
    auto* unitBox = Row<QComboBox>(page, "ComboBoxDI%1_Unit", k);
    unitBox->setCurrentIndex(unitBox->findText(unit, Qt::MatchExactly));
    Row<QLineEdit>(page, "EditDI%1_Ratio", k)->setText(ratio);
}

// The size of `ratios` sets how many rows are read. The walk stops at the first bad row, when the
// entries before it are already overwritten, so the values are complete only on true.
bool ReadPulseInputRatios(const QWidget& page, std::span<double> ratios, const QString& errorCaption)
{
    for (std::size_t k = 0; k < ratios.size(); ++k) {
        const QString text = Row<QLineEdit>(page, "EditDI%1_Ratio", static_cast<int>(k))->text().trimmed();
        double value = 0;
        bool ok = TryStrToFloat(text, value);
        if (!ok)
            value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            Prompts::Message(PromptIcon::Error, errorCaption,
                QStringLiteral("DI%1_Ratio: '%2' is not a valid number").arg(k + 1).arg(text), PromptButtons::Ok);
            return false;
        }
        // A ratio of 0 is stored as 1, so no caller gets a zero factor; negative values pass
        // unchanged.
        ratios[k] = value == 0 ? 1.0 : value;
    }
    return true;
}

void ReadPulseInputRow(const QWidget& page, int k, QString& name, QString& category, QString& unit)
{
    name = CleanCategoryName(Row<QLineEdit>(page, "EditDI%1", k)->text());
    category = CleanCategoryName(Row<QComboBox>(page, "ComboBoxDI%1", k)->currentText());
    unit = CleanCategoryName(Row<QComboBox>(page, "ComboBoxDI%1_Unit", k)->currentText());
}

// Without a main window the result is false, as there is nothing to open the editor.
bool EditPulseInputLists(QWidget* page)
{
    TMainWindowLink* main = TMainWindowLink::Current();
    return main && main->EditPulseInputLists(page);
}

// Covers the "Advanced Options ..." and "Apply" buttons too, while labels stay as they are. It
// only disables: once logging has stopped, another call does not enable the controls again.
void LockPulseInputsWhileLogging(QWidget& page)
{
    TDeviceHost* host = TDeviceHost::Current();
    if (!host || !host->LoggingRunning())
        return;
    for (QWidget* w : page.findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w))
            w->setEnabled(false);
}

// For an input that is not a counter, the name, ratio, category and unit are locked. Passing true
// later changes the label only and does not unlock them.
void ShowPulseInputKind(QWidget& page, int k, bool counter)
{
    Row<QLabel>(page, "LabelDI%1", k)->setText(counter ? QStringLiteral("Counter") : QStringLiteral("State"));
    if (counter)
        return;
    for (QWidget* w : { static_cast<QWidget*>(Row<QLineEdit>(page, "EditDI%1", k)),
             static_cast<QWidget*>(Row<QLineEdit>(page, "EditDI%1_Ratio", k)),
             static_cast<QWidget*>(Row<QComboBox>(page, "ComboBoxDI%1", k)),
             static_cast<QWidget*>(Row<QComboBox>(page, "ComboBoxDI%1_Unit", k)) }) {
        w->setEnabled(false);
        w->setBackgroundRole(QPalette::Button);
        // The background role is painted only when the widget fills its own background.
        w->setAutoFillBackground(true);
    }
}
