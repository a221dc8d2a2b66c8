/*
 * Builds a chooser of two lists and walks their selected rows to add or remove entries.
 * AddItemListPicker creates the widgets and hands them back with the buttons unconnected; a width
 * watcher stays behind as a child of the catalogue. The two walks keep no state of their own:
 * names, capacity, cost and the adding itself come from the caller's callbacks.
 */
#include "frmItemListPicker.h"

#include <QColor>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Keeps both lists of a picker as wide as the widest item either holds (any catalogue item may be
// chosen), at any text size, so that an item's name never has to scroll sideways.
class TPickerWidthFit : public QObject {
public:
    // As a child of the catalogue it is freed along with it. It holds plain pointers, so both
    // lists must be alive whenever Apply runs.
    TPickerWidthFit(QListWidget* catalogue, QListWidget* chosen)
        : QObject(catalogue)
        , Lists { catalogue, chosen }
    {
        for (QListWidget* list : Lists) {
            list->installEventFilter(this);
            // Only insertions are watched. A removal leaves the width as it is until the next
            // insertion, font or style change, or show measures again.
            connect(list->model(), &QAbstractItemModel::rowsInserted, this, &TPickerWidthFit::Apply);
        }
        Apply();
    }

protected:
    // Only looks at the events: the base class returns false, so the list still handles each of
    // them itself.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
            || event->type() == QEvent::Show)
            Apply();
        return QObject::eventFilter(watched, event);
    }

private:
    // Both lists get the same minimum: with widest items of 180 and 240, a frame of 1 and a scroll
    // bar of 17, each gets 240 + 2 + 17 + 4 = 263. An empty list cannot pull the width below that
    // of the other.
    void Apply()
    {
        int widest = 0;
        for (QListWidget* list : Lists)
            widest = std::max(widest, list->sizeHintForColumn(0));
        // The item, the frame and a scroll bar for the rows.
        for (QListWidget* list : Lists)
            list->setMinimumWidth(widest + 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width() + 4);
    }

    std::array<QListWidget*, 2> Lists;
};

QListWidget* ItemList(QWidget* parent, const QString& name, int minimumHeight)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumHeight(minimumHeight);
    return list;
}

} // namespace

TItemListPicker AddItemListPicker(QWidget* parent, QGridLayout* grid, int row, const QString& catalogueName,
    const QString& chosenName, int minimumHeight)
{
    TItemListPicker p;
    p.Catalogue = ItemList(parent, catalogueName, minimumHeight);
    grid->addWidget(p.Catalogue, row + 1, 0);
    auto* buttons = new QVBoxLayout;
    // Buttons stack in the order of the calls; the stretches before and after keep them in the
    // middle of the column.
    const auto button = [parent, buttons](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromLatin1(caption), parent);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    buttons->addStretch();
    p.ButtonAdd = button("ButtonAdd", "Add >>");
    p.ButtonRemove = button("ButtonRemove", "<< Remove");
    p.ButtonClearAll = button("ButtonClearAll", "Clear All");
    buttons->addStretch();
    grid->addLayout(buttons, row + 1, 1);
    p.Chosen = ItemList(parent, chosenName, minimumHeight);
    grid->addWidget(p.Chosen, row, 2, 2, 1);
    // The lists take the room the page has below them.
    grid->setRowStretch(row + 1, 1);
    // Needs both lists to exist already. No pointer is kept here because the catalogue owns the
    // object.
    new TPickerWidthFit(p.Catalogue, p.Chosen);
    return p;
}

QLineEdit* AddCounterEdit(QWidget* parent, const QString& name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, QColor(0xF0, 0xF0, 0xF0));
    edit->setPalette(palette);
    return edit;
}

// Rows added before the list turned out to be full stay in it, so false means that the selection
// was taken over only in part.
bool AddSelectedItems(QListWidget* catalogue, QListWidget* chosen, const std::function<QString(int)>& nameOf,
    const std::function<QString(const QString&)>& chosenNameOf, const std::function<bool()>& full,
    const std::function<void(int, const QString&)>& add)
{
    for (int i = 0; i < catalogue->count(); ++i) {
        if (!catalogue->item(i)->isSelected())
            continue;
        const QString name = nameOf(i);
        bool present = false;
        // The chosen list is counted anew for each row, so an entry that `add` has just put there
        // also stops a second selected row of the same name.
        for (int k = 0; k < chosen->count() && !present; ++k)
            present = chosenNameOf(chosen->item(k)->text()) == name;
        if (present)
            continue;
        // Asked only after the duplicate test: with a full list, a selection of names that are all
        // present already still returns true.
        if (full())
            return false;
        add(i, name);
    }
    return true;
}

int RemoveSelectedItems(QListWidget* chosen, const std::function<int(const QString&)>& cost)
{
    int removed = 0;
    // Walks from the last row up, since taking a row out moves the later ones down: with rows 1
    // and 2 selected, removing 1 first would put the other at 1 and the walk would miss it.
    for (int k = chosen->count() - 1; k >= 0; --k) {
        if (!chosen->item(k)->isSelected())
            continue;
        removed += cost(chosen->item(k)->text());
        // takeItem() hands the item over to the caller, which must delete it; its text was needed
        // for the cost before that.
        delete chosen->takeItem(k);
    }
    return removed;
}
