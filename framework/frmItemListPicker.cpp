#include "frmItemListPicker.h"

#include <QColor>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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

bool AddSelectedItems(QListWidget* catalogue, QListWidget* chosen, const std::function<QString(int)>& nameOf,
    const std::function<QString(const QString&)>& chosenNameOf, const std::function<bool()>& full,
    const std::function<void(int, const QString&)>& add)
{
    for (int i = 0; i < catalogue->count(); ++i) {
        if (!catalogue->item(i)->isSelected())
            continue;
        const QString name = nameOf(i);
        bool present = false;
        for (int k = 0; k < chosen->count() && !present; ++k)
            present = chosenNameOf(chosen->item(k)->text()) == name;
        if (present)
            continue;
        if (full())
            return false;
        add(i, name);
    }
    return true;
}

int RemoveSelectedItems(QListWidget* chosen, const std::function<int(const QString&)>& cost)
{
    int removed = 0;
    for (int k = chosen->count() - 1; k >= 0; --k) {
        if (!chosen->item(k)->isSelected())
            continue;
        removed += cost(chosen->item(k)->text());
        delete chosen->takeItem(k);
    }
    return removed;
}
