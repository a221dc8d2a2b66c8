#pragma once

#include "Config.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QLineEdit;
class QListWidget;
class QPushButton;

// The category and unit editor of the pulse-input and analog-input pages: edits the main window's
// category and unit lists of one kind and writes them back on OK.
class TFormAdvancedOptionsSettings : public QDialog {
    Q_OBJECT
public:
    static constexpr int KindAnalog = 1; // any other kind edits the pulse-input lists

    // lists: the main window's option fields that hold the four lists.
    TFormAdvancedOptionsSettings(QWidget* owner, int kind, TProgramOptions& lists);
    static std::unique_ptr<TFormAdvancedOptionsSettings> CreateWithKind(
        QWidget* owner, int kind, TProgramOptions& lists);

    QListWidget* ListBoxCategory;
    QLineEdit* EditAddCategory;
    QPushButton* ButtonAddCategory;
    QPushButton* ButtonDeleteCategory;
    QListWidget* ListBoxUnit;
    QLineEdit* EditAddUnit;
    QPushButton* ButtonAddUnit;
    QPushButton* ButtonDeleteUnit;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

    void ButtonOkClick();

private:
    struct Group {
        QListWidget* List;
        QLineEdit* Edit;
        QPushButton* Add;
        QPushButton* Delete;
        bool EmptyAllowed;
    };
    void TextChanged(const Group& group);
    void AddClick(const Group& group);
    void ListClick(const Group& group);
    void DeleteClick(const Group& group);
    static QStringList Items(const QListWidget* list);

    QStringList& Categories;
    QStringList& Units;
    Group CategoryGroup;
    Group UnitGroup;
};
