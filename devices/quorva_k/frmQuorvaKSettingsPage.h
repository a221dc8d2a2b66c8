#pragma once

#include "frmQuorvaKPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <vector>

class QGridLayout;
class QPushButton;
class QToolButton;

// Which control shows which settings field of a group (a struct of the logic form such as
// TQuorvaKGeneralSettings). A page declares its bindings once; Load and Store walk them, so a
// page's LoadSettings and StoreSettings are a single call each. Controls are found by object
// name; a control the page does not have is skipped, so variants of a page share one table.
template <class Group> class TQuorvaKBindings {
public:
    // Edit text <-> text field.
    TQuorvaKBindings& Edit(const char* name, QString Group::*field)
    {
        return Add(
            name, [field](QWidget* c, const Group& g) { static_cast<QLineEdit*>(c)->setText(g.*field); },
            [field](QWidget* c, Group& g) { g.*field = static_cast<QLineEdit*>(c)->text(); }, Kind::Edit);
    }
    // List item whose text equals the field (none: no selection) <-> the text shown (none: empty).
    TQuorvaKBindings& ComboText(const char* name, QString Group::*field)
    {
        return Add(
            name,
            [field](QWidget* c, const Group& g) {
                auto* combo = static_cast<QComboBox*>(c);
                combo->setCurrentIndex(combo->findText(g.*field, Qt::MatchExactly));
            },
            [field](QWidget* c, Group& g) { g.*field = static_cast<QComboBox*>(c)->currentText(); }, Kind::Combo);
    }
    // List or radio item index <-> index field (-1 none); `load` and `store` map values where a
    // shortened list lacks entries.
    TQuorvaKBindings& Index(
        const char* name, int Group::*field, int (*load)(int) = nullptr, int (*store)(int) = nullptr)
    {
        return Add(
            name, [field, load](QWidget* c, const Group& g) { SetIndex(c, load ? load(g.*field) : g.*field); },
            [field, store](QWidget* c, Group& g) {
                const int index = GetIndex(c);
                g.*field = store ? store(index) : index;
            },
            Kind::Index);
    }
    TQuorvaKBindings& Check(const char* name, bool Group::*field)
    {
        return Add(
            name, [field](QWidget* c, const Group& g) { static_cast<QCheckBox*>(c)->setChecked(g.*field); },
            [field](QWidget* c, Group& g) { g.*field = static_cast<QCheckBox*>(c)->isChecked(); }, Kind::Check);
    }

    void Load(const QWidget& page, const Group& g) const
    {
        for (const Binding& b : Bindings)
            if (QWidget* c = Find(page, b))
                b.Load(c, g);
    }
    void Store(const QWidget& page, Group& g) const
    {
        for (const Binding& b : Bindings)
            if (QWidget* c = Find(page, b))
                b.Store(c, g);
    }

private:
    enum class Kind { Edit, Combo, Index, Check };
    struct Binding {
        const char* Name;
        Kind Type;
        std::function<void(QWidget*, const Group&)> Load;
        std::function<void(QWidget*, Group&)> Store;
    };

    TQuorvaKBindings& Add(const char* name, std::function<void(QWidget*, const Group&)> load,
        std::function<void(QWidget*, Group&)> store, Kind kind)
    {
        Bindings.push_back({ name, kind, std::move(load), std::move(store) });
        return *this;
    }
    static QWidget* Find(const QWidget& page, const Binding& b)
    {
        QWidget* c = page.findChild<QWidget*>(QLatin1String(b.Name));
        const bool fits = (b.Type == Kind::Edit && qobject_cast<QLineEdit*>(c))
            || (b.Type == Kind::Combo && qobject_cast<QComboBox*>(c))
            || (b.Type == Kind::Check && qobject_cast<QCheckBox*>(c))
            || (b.Type == Kind::Index && (qobject_cast<QComboBox*>(c) || qobject_cast<TQKRadioGroup*>(c)));
        return fits ? c : nullptr;
    }
    static void SetIndex(QWidget* c, int index)
    {
        if (auto* combo = qobject_cast<QComboBox*>(c))
            combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        else if (auto* group = qobject_cast<TQKRadioGroup*>(c))
            group->SetItemIndex(index);
    }
    static int GetIndex(QWidget* c)
    {
        if (auto* combo = qobject_cast<QComboBox*>(c))
            return combo->currentIndex();
        return static_cast<TQKRadioGroup*>(c)->ItemIndex();
    }

    std::vector<Binding> Bindings;
};

// Up and down arrows beside an edit that step its whole number within [Min, Max], wrapping.
class TQKUpDown : public QWidget {
    Q_OBJECT

public:
    TQKUpDown(const QString& name, QLineEdit* associate, int min, int max, QWidget* parent);
    void Step(int delta);

    QLineEdit* Associate;
    int Min;
    int Max;
};

// The base of the Quorva K settings pages. A settings page keeps no state: its controls mirror
// the logic form's settings fields (LoadSettings, StoreSettings). It reloads when a reply to
// one of its blocks arrives, enables its sending buttons only while the connection polls, and
// sends through ConfirmedWrite: password gate, "Confirm", StoreSettings, the form's builder.
class TFrameQuorvaKSettingsPage : public TFrameQuorvaKPage {
    Q_OBJECT

public:
    explicit TFrameQuorvaKSettingsPage(TFormQuorvaK& owner);

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override;
    void UpdatePageEnabling(bool running) override;

    // The confirmed write of a sending button: false when the password gate or the question
    // stopped it; else the page's fields are stored and `write` (the form's builder) runs.
    bool ConfirmedWrite(const std::function<void()>& write);

    // The caption label of a control added by AddEdit or AddCombo: "EditPT1" -> "LabelPT1"
    // (its unit label adds "Unit": "LabelPT1Unit").
    static QString CaptionName(const QString& controlName);

protected:
    // A block whose reply (with exactly this word count) reloads the page.
    void ReloadOn(std::uint16_t start, int count);
    // A button that sends to the meter: enabled only while the connection polls.
    QPushButton* AddSendingButton(const QString& name, const QString& caption, QWidget* parent);

    // Layout helpers: a titled group with a grid, and a caption, control and unit in the next
    // row of a group's grid.
    QGroupBox* AddGroup(QGridLayout* grid, const QString& name, const QString& caption, int row, int column,
        int rowSpan = 1, int columnSpan = 1);
    QLineEdit* AddEdit(QGroupBox* group, const QString& caption, const QString& name, const QString& unit = {},
        const QString& hint = {});
    QComboBox* AddCombo(QGroupBox* group, const QString& caption, const QString& name, const QStringList& items,
        const QString& unit = {});
    // Up and down arrows after an edit added by AddEdit, in its row.
    TQKUpDown* AddUpDown(const QString& name, QLineEdit* edit, int min, int max);
    TQKRadioGroup* AddRadio(QGridLayout* grid, const QString& name, const QString& caption, const QStringList& items,
        int row, int column, int columnSpan = 1, int itemColumns = 1);

private:
    struct TBlock {
        std::uint16_t Start;
        int Count;
    };
    QList<TBlock> ReloadBlocks;
    QList<QPushButton*> SendingButtons;
};
