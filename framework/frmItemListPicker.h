#pragma once

#include <QString>

#include <functional>

class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The item chooser of the log and custom-read settings pages: a catalogue list, the "Add >>",
// "<< Remove" and "Clear All" buttons, and the list of chosen entries, with the add and remove
// walks over the selected rows. What an entry costs and how full the list is stays the page's.
struct TItemListPicker {
    QListWidget* Catalogue = nullptr;
    QPushButton* ButtonAdd = nullptr;
    QPushButton* ButtonRemove = nullptr;
    QPushButton* ButtonClearAll = nullptr;
    QListWidget* Chosen = nullptr;
};
// The catalogue goes in (row + 1, 0), the buttons in (row + 1, 1) and the chosen list in
// (row, 2) over two rows; row `row`, column 0 is left for the catalogue's category selector.
TItemListPicker AddItemListPicker(QWidget* parent, QGridLayout* grid, int row, const QString& catalogueName,
    const QString& chosenName, int minimumHeight);
// A greyed read-only edit of a counter ("EditBytesUsed", ...).
QLineEdit* AddCounterEdit(QWidget* parent, const QString& name, const QString& text = {});

// Adds each selected catalogue row whose name (`nameOf(row)`) no chosen entry has
// (`chosenNameOf(entry)`) by `add(row, name)`, unless `full()`: then it stops and returns false.
bool AddSelectedItems(QListWidget* catalogue, QListWidget* chosen, const std::function<QString(int)>& nameOf,
    const std::function<QString(const QString&)>& chosenNameOf, const std::function<bool()>& full,
    const std::function<void(int, const QString&)>& add);
// Takes the selected chosen entries out; returns the sum of their `cost(entry)`.
int RemoveSelectedItems(QListWidget* chosen, const std::function<int(const QString&)>& cost);
