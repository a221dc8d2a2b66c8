/*
 * Lets the user edit a category list and a unit list, for analog or pulse values depending on
 * kind. Both halves of the dialog run through the same four handlers, each given a Group that
 * bundles the half's widgets and its rule for the empty text. Edits live only in the list boxes
 * until ButtonOkClick copies them to Categories and Units, so Cancel has nothing to undo. The
 * state of Add and Delete follows the edit text and the selection.
 */
#include "frmAdvancedOptionsSettings.h"

#include "glbMain.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* NewButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

TFormAdvancedOptionsSettings::TFormAdvancedOptionsSettings(QWidget* owner, int kind, TProgramOptions& lists)
    : QDialog(owner)
    , Categories(kind == KindAnalog ? lists.AnalogCategories : lists.PulseCategories)
    , Units(kind == KindAnalog ? lists.AnalogUnits : lists.PulseUnits)
{
    setObjectName(QStringLiteral("FormAdvancedOptionsSettings"));
    setWindowTitle(tr("Advanced Options "));

    auto* categoryBox = new QGroupBox(tr("Category Definition"), this);
    ListBoxCategory = new QListWidget(categoryBox);
    ListBoxCategory->setObjectName(QStringLiteral("ListBoxCategory"));
    EditAddCategory = new QLineEdit(categoryBox);
    EditAddCategory->setObjectName(QStringLiteral("EditAddCategory"));
    // The limit holds for setText too, so a longer item clicked in the list appears cut to 40
    // characters in the edit.
    EditAddCategory->setMaxLength(40);
    ButtonAddCategory = NewButton(tr("Add"), "ButtonAddCategory", categoryBox);
    ButtonDeleteCategory = NewButton(tr("Delete"), "ButtonDeleteCategory", categoryBox);
    auto* unitBox = new QGroupBox(tr("Unit Definition"), this);
    ListBoxUnit = new QListWidget(unitBox);
    ListBoxUnit->setObjectName(QStringLiteral("ListBoxUnit"));
    EditAddUnit = new QLineEdit(unitBox);
    EditAddUnit->setObjectName(QStringLiteral("EditAddUnit"));
    EditAddUnit->setMaxLength(20);
    ButtonAddUnit = NewButton(tr("Add"), "ButtonAddUnit", unitBox);
    ButtonDeleteUnit = NewButton(tr("Delete"), "ButtonDeleteUnit", unitBox);
    ButtonOk = NewButton(tr("OK"), "ButtonOk", this);
    ButtonCancel = NewButton(tr("Cancel"), "ButtonCancel", this);

    // The last member is EmptyAllowed: a category must have a name.
    CategoryGroup = { ListBoxCategory, EditAddCategory, ButtonAddCategory, ButtonDeleteCategory, false };
    // The empty unit stands for values without a unit, so it may be added (once).
    UnitGroup = { ListBoxUnit, EditAddUnit, ButtonAddUnit, ButtonDeleteUnit, true };

    for (auto [box, group] : { std::pair { categoryBox, &CategoryGroup }, std::pair { unitBox, &UnitGroup } }) {
        auto* row = new QHBoxLayout;
        row->addWidget(group->Edit);
        row->addWidget(group->Add);
        row->addWidget(group->Delete);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->addWidget(group->List);
        boxLayout->addLayout(row);
        // Both start disabled: Add waits for the first text change, Delete for a click on an item.
        group->Add->setEnabled(false);
        group->Delete->setEnabled(false);
        // Points at the dialog's own member, which lives as long as the connections; the loop's
        // pair is gone after the loop.
        const Group* g = group;
        connect(group->Edit, &QLineEdit::textChanged, this, [this, g] { TextChanged(*g); });
        connect(group->Add, &QPushButton::clicked, this, [this, g] { AddClick(*g); });
        connect(group->List, &QListWidget::itemClicked, this, [this, g] { ListClick(*g); });
        connect(group->Delete, &QPushButton::clicked, this, [this, g] { DeleteClick(*g); });
    }
    ListBoxCategory->addItems(Categories);
    ListBoxUnit->addItems(Units);

    auto* groups = new QHBoxLayout;
    groups->addWidget(categoryBox);
    groups->addWidget(unitBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::unique_ptr<TFormAdvancedOptionsSettings> TFormAdvancedOptionsSettings::CreateWithKind(
    QWidget* owner, int kind, TProgramOptions& lists)
{
    return std::make_unique<TFormAdvancedOptionsSettings>(owner, kind, lists);
}

QStringList TFormAdvancedOptionsSettings::Items(const QListWidget* list)
{
    QStringList items;
    // Keeps the order shown, which is therefore also the order stored on OK.
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

void TFormAdvancedOptionsSettings::TextChanged(const Group& group)
{
    // The cleaned text is compared, not the typed one, so an entry that differs only in what the
    // cleaning removes counts as known. The comparison is case-sensitive: "kWh" and "KWH" are two
    // entries.
    const QString text = CleanCategoryName(group.Edit->text());
    const bool known = Items(group.List).contains(text);
    group.Add->setEnabled(!known && (group.EmptyAllowed || !text.isEmpty()));
}

void TFormAdvancedOptionsSettings::AddClick(const Group& group)
{
    const QString text = CleanCategoryName(group.Edit->text());
    // The button's state was computed on the last change; check again so no duplicate slips in.
    if (Items(group.List).contains(text) || (!group.EmptyAllowed && text.isEmpty()))
        return;
    group.List->addItem(text);
    // The text stays in the edit and is now in the list, so adding it again would make a
    // duplicate.
    group.Add->setEnabled(false);
}

void TFormAdvancedOptionsSettings::ListClick(const Group& group)
{
    const QListWidgetItem* item = group.List->currentItem();
    if (!item || !item->isSelected())
        return;
    group.Edit->setText(item->text());
    // Called directly because setText sends no textChanged when the edit already holds this text,
    // and Add would keep its old state.
    TextChanged(group);
    group.Delete->setEnabled(true);
}

void TFormAdvancedOptionsSettings::DeleteClick(const Group& group)
{
    const int row = group.List->currentRow();
    const QListWidgetItem* current = group.List->currentItem();
    if (row >= 0 && current && current->isSelected()) {
        // takeItem hands the item over to the caller, so it has to be deleted here.
        std::unique_ptr<QListWidgetItem> removed(group.List->takeItem(row));
        removed.reset();
        // Selects the item that moved up, or the new last one. With three items, deleting row 0
        // gives min(0, 1) = 0 and deleting row 2 gives min(2, 1) = 1; deleting the only item gives
        // -1, which means no current row.
        const int next = std::min(row, group.List->count() - 1);
        group.List->setCurrentRow(next);
        // Puts the next item into the edit as a click would, so repeated presses of Delete work
        // down the list.
        if (next >= 0)
            ListClick(group);
    }
    // The deleted name is no longer known. After the last item goes, the edit still shows its
    // text, so Add can put it back.
    TextChanged(group);
    const QListWidgetItem* now = group.List->currentItem();
    if (!now || !now->isSelected())
        group.Delete->setEnabled(false);
}

void TFormAdvancedOptionsSettings::ButtonOkClick()
{
    Categories = Items(ListBoxCategory);
    Units = Items(ListBoxUnit);
    // Comes last, so that a caller told of the acceptance finds both lists already updated.
    accept();
}
