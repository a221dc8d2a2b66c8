#pragma once

#include "IpAddressEdit.h"
#include "frmDevicePage.h"
#include "glbFlagWord.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

class QHBoxLayout;
class QRadioButton;

class QGridLayout;
class QPushButton;

// A list's choice into its settings field. A list shows no choice for a value it has no item for
// (the meter's "not set", such as a second channel's baud rate of 0): the field keeps that value,
// so that it goes back as it came, and its domain rather than the page decides whether it may.
// A user cannot take a choice away, so nothing the user did is lost.
inline void StoreListText(const QComboBox* combo, QString& field)
{
    if (combo->currentIndex() >= 0)
        field = combo->currentText();
}
inline void StoreListIndex(int index, int& field)
{
    if (index >= 0)
        field = index;
}

// A check box with a register of its own (TFlagWord): ticked for any word but 0; stored back, a tick
// left as it was keeps the meter's word, a new tick gives `onWord` and an untick 0.
inline void ShowFlag(QCheckBox* check, TFlagWord field)
{
    check->setChecked(field.On());
}
inline void StoreFlag(const QCheckBox* check, TFlagWord& field, std::uint16_t onWord = 1)
{
    field.Tick(check->isChecked(), onWord);
}

// A list's value on its page: the item that stands for it; or, for a value the meter holds that
// the list has no item for, no item chosen and the value shown in the box (its placeholder) until
// the user picks an item. With nothing chosen, StoreListIndex and StoreListText keep the field, so
// the value goes back as it came. -1 (nothing set) shows nothing. `first` is the meter's word of the
// first item (1 for a list the meter counts from 1, FieldDomain::ListFrom): a held value is shown
// as the word the meter holds, never as the field's index.
void ShowListIndex(QComboBox* combo, int value, int first = 0);
// The same for a list of texts (baud rates): the item whose text equals `text`.
void ShowListText(QComboBox* combo, const QString& text);
// No item chosen, and `shown` (what the meter holds) in the box until the user picks an item.
void ShowListHeld(QComboBox* combo, const QString& shown);
// A radio group's title with `shown` ("I A Direction (meter: 2)") while no item is chosen for a
// value the meter holds; an empty `shown` gives the plain title back. SetItemIndex and a click
// call it.
void ShowHeldValue(QGroupBox& group, const QString& shown);
// Radio buttons of one choice in `box` (a relay's Latch and Momentary): `value` checks its button;
// a value past the last button is the meter's own, none is checked and the box's title shows it
// until the user clicks one; a negative value checks none. RadioIndex gives the checked one, -1
// for none, which StoreListIndex takes as "keep the field".
// `first` is the meter's word of the first button (1 for a choice it counts from 1), as a held word shows.
void ShowRadioIndex(QGroupBox& box, std::initializer_list<QRadioButton*> radios, int value, int first = 0);
int RadioIndex(std::initializer_list<const QRadioButton*> radios);
// A two-choice field on a pair of radio buttons ("End of Month" and "Assign", "Latch" and
// "Momentary"): 0 checks the first, 1 the second; a value past them is the meter's own, neither is
// checked and the title of the box that holds them shows it until the user clicks one (it is never
// taken for the second); a negative value changes neither. RadioIndex({first, second}) gives the
// choice back, -1 for neither, which StoreListIndex takes as "keep the field".
void ShowRadioPair(int value, QRadioButton* first, QRadioButton* second, int firstWord = 0);
// The same pair as the pages of some families write it: SetRadioPair shows `value` as ShowRadioPair
// does; GetRadioPair gives 0 for the first, 1 for the second, -1 for neither (a missing button is
// not checked).
void SetRadioPair(int value, QRadioButton* first, QRadioButton* second);
int GetRadioPair(const QRadioButton* first, const QRadioButton* second);
inline void SetRadioPair(int value, QRadioButton& first, QRadioButton& second)
{
    SetRadioPair(value, &first, &second);
}
inline int GetRadioPair(const QRadioButton& first, const QRadioButton& second)
{
    return GetRadioPair(&first, &second);
}

// Which control shows which settings field of a group (a struct of a logic form, such as
// TQuorvaKGeneralSettings). A page declares its bindings once; Load and Store walk them, so a
// page's LoadSettings and StoreSettings are a single call each. Controls are found by object
// name; a control the page does not have is skipped, so variants of a page share one table.
template <class Group> class TDeviceBindings {
public:
    // Edit text <-> text field.
    TDeviceBindings& Edit(const char* name, QString Group::*field)
    {
        return Add(
            name, [field](QWidget* c, const Group& g) { static_cast<QLineEdit*>(c)->setText(g.*field); },
            [field](QWidget* c, Group& g) { g.*field = ShownEditText(static_cast<QLineEdit*>(c)); }, Kind::Edit);
    }
    // List item whose text equals the field (none: no selection) <-> the text shown (none: the
    // field as it was).
    TDeviceBindings& ComboText(const char* name, QString Group::*field)
    {
        return Add(
            name, [field](QWidget* c, const Group& g) { ShowListText(static_cast<QComboBox*>(c), g.*field); },
            [field](QWidget* c, Group& g) { StoreListText(static_cast<QComboBox*>(c), g.*field); }, Kind::Combo);
    }
    // List or radio item index <-> index field (-1 none; no item chosen stores nothing); `load`
    // and `store` map values where a shortened list lacks entries.
    TDeviceBindings& Index(const char* name, int Group::*field, int (*load)(int) = nullptr, int (*store)(int) = nullptr)
    {
        return Add(
            name,
            [field, load](QWidget* c, const Group& g) {
                const int index = load ? load(g.*field) : g.*field;
                if (index < 0 && g.*field >= 0)
                    ShowHeld(c, g.*field); // a value the map has no item for
                else
                    SetIndex(c, index);
            },
            [field, store](QWidget* c, Group& g) {
                // No item chosen: the field keeps the value the list has no item for.
                if (const int index = GetIndex(c); index >= 0)
                    g.*field = store ? store(index) : index;
            },
            Kind::Index);
    }
    // A list or radio group the meter counts from `first` (FieldDomain::ListFrom): the field holds the
    // word less `first`, and a word without an item is shown as the meter holds it.
    TDeviceBindings& IndexFrom(const char* name, int Group::*field, int first)
    {
        return Add(
            name, [field, first](QWidget* c, const Group& g) { SetIndex(c, g.*field, first); },
            [field](QWidget* c, Group& g) { StoreListIndex(GetIndex(c), g.*field); }, Kind::Index);
    }
    TDeviceBindings& Check(const char* name, bool Group::*field)
    {
        return Add(
            name, [field](QWidget* c, const Group& g) { static_cast<QCheckBox*>(c)->setChecked(g.*field); },
            [field](QWidget* c, Group& g) { g.*field = static_cast<QCheckBox*>(c)->isChecked(); }, Kind::Check);
    }
    // A check box with a register of its own: ticked for any word but 0; left as it was, the field
    // keeps the meter's word; ticked anew it takes `onWord`, unticked 0.
    TDeviceBindings& Check(const char* name, TFlagWord Group::*field, std::uint16_t onWord = 1)
    {
        return Add(
            name, [field](QWidget* c, const Group& g) { ShowFlag(static_cast<QCheckBox*>(c), g.*field); },
            [field, onWord](QWidget* c, Group& g) { StoreFlag(static_cast<QCheckBox*>(c), g.*field, onWord); },
            Kind::Check);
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

    TDeviceBindings& Add(const char* name, std::function<void(QWidget*, const Group&)> load,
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
            || (b.Type == Kind::Index && (qobject_cast<QComboBox*>(c) || qobject_cast<TDeviceRadioGroup*>(c)));
        return fits ? c : nullptr;
    }
    static void SetIndex(QWidget* c, int index, int first = 0)
    {
        if (auto* combo = qobject_cast<QComboBox*>(c))
            ShowListIndex(combo, index, first);
        else if (auto* group = qobject_cast<TDeviceRadioGroup*>(c))
            group->SetItemIndex(index, first);
    }
    static void ShowHeld(QWidget* c, int value)
    {
        if (auto* combo = qobject_cast<QComboBox*>(c))
            ShowListHeld(combo, QString::number(value));
        else if (auto* group = qobject_cast<TDeviceRadioGroup*>(c)) {
            group->SetItemIndex(-1);
            ShowHeldValue(*group, QString::number(value));
        }
    }
    static int GetIndex(QWidget* c)
    {
        if (auto* combo = qobject_cast<QComboBox*>(c))
            return combo->currentIndex();
        return static_cast<TDeviceRadioGroup*>(c)->ItemIndex();
    }

    std::vector<Binding> Bindings;
};

// A page's Update Device once the user confirmed it: `store` puts the page's values into the
// device's settings `fields`, `write` builds them and queues its requests on `queue`. The values
// stay in the device's settings only when the update was accepted (it queued its requests). A
// refused field, a No to the builder's own question or an exception puts back what the fields
// held: a value the meter never took must not go out with a later write (another page, Import
// and Update, Send All). True when accepted.
template <class Fields, class Store, class Write>
bool StagedPageUpdate(Fields& fields, const QStringList& queue, Store&& store, Write&& write)
{
    const Fields kept = fields;
    const qsizetype queued = queue.size();
    try {
        store();
        write();
    } catch (...) {
        fields = kept;
        throw;
    }
    // Nothing runs an exchange while the builder works, so the queue only grows.
    if (queue.size() != queued)
        return true;
    fields = kept;
    return false;
}

// How a settings page's Update Device ended: stopped by the password gate or the question, refused
// (nothing queued, the settings as they were), or queued.
enum class TPageUpdate { NotConfirmed, Refused, Queued };

// The book-keeping of a settings page that every family's shares (TDeviceSettingsPage): the blocks
// whose replies reload the page and the buttons that send to the meter.
class TSettingsPageReloads {
public:
    void ReloadOn(std::uint16_t start, int count);
    // A reply to one of the page's blocks, with exactly its word count.
    bool Reloads(std::uint16_t start, qsizetype count) const;
    // A button that sends to the meter, a command control of the page (see TFrameDevicePage).
    QPushButton* AddSendingButton(const QString& name, const QString& caption, QWidget* parent);
    void EnableSending(bool running) const;

private:
    struct TBlock {
        std::uint16_t Start;
        int Count;
    };
    QList<TBlock> Blocks;
    QList<QPushButton*> SendingButtons;
};

// The base of every family's settings pages, over the family's page base `PageBase` (which declares
// ShowRegisterReply, UpdatePageEnabling, LoadSettings and StoreSettings). A settings page keeps no
// state: its controls mirror the logic form's settings fields (LoadSettings, StoreSettings). It
// reloads when a reply to one of its blocks arrives (the logic form has decoded the block into its
// fields already), enables its sending buttons only while the connection polls, and sends through
// ConfirmedUpdate: password gate, the family's question, StoreSettings and the family's builder as
// one staged update. The family's settings page base derives from it and adds what is its own.
template <class PageBase> class TDeviceSettingsPage : public PageBase {
public:
    using PageBase::PageBase;

    void ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words) override
    {
        if (Reloads.Reloads(start, words.size()))
            this->LoadSettings();
    }
    void UpdatePageEnabling(bool running) override { Reloads.EnableSending(running); }

protected:
    // A block whose reply (with exactly this word count) reloads the page.
    void ReloadOn(std::uint16_t start, int count) { Reloads.ReloadOn(start, count); }
    // A button that sends to the meter: enabled only while the connection polls.
    QPushButton* AddSendingButton(const QString& name, const QString& caption, QWidget* parent)
    {
        return Reloads.AddSendingButton(name, caption, parent);
    }
    // Update Device: the gate and `question` ("Confirm"), then the page stored into `fields` and
    // `write` (the family's builder, queuing on `queue`) run through StagedPageUpdate.
    template <class Fields, class Write>
    TPageUpdate ConfirmedUpdate(const QString& question, Fields& fields, const QStringList& queue, Write&& write)
    {
        if (!this->Confirmed(question))
            return TPageUpdate::NotConfirmed;
        const bool queued = StagedPageUpdate(
            fields, queue, [this] { this->StoreSettings(); }, std::forward<Write>(write));
        return queued ? TPageUpdate::Queued : TPageUpdate::Refused;
    }

private:
    TSettingsPageReloads Reloads;
};

// What an up-down does at an end of its range: stays there, or goes round to the other end.
enum class TUpDownEnds { Stop, Wrap };

// The number one step of an up-down makes of an edit's text: a text that is no number gives min,
// one outside [min, max] is brought to the nearer end; a step past an end stops there or wraps.
int UpDownStep(const QString& text, int delta, int min, int max, TUpDownEnds ends);

// Up and down arrows beside an edit that step its whole number within [Min, Max] (UpDownStep).
class TDeviceUpDown : public QWidget {
    Q_OBJECT

public:
    TDeviceUpDown(const QString& name, QLineEdit* associate, int min, int max, QWidget* parent,
        TUpDownEnds ends = TUpDownEnds::Stop);
    void Step(int delta);

    QLineEdit* Associate;
    int Min;
    int Max;
    TUpDownEnds Ends;
};

// Layout helpers of the settings pages: a titled group with a grid, and a caption, control and
// unit in the next row of a group's grid (the caption label is named by SettingsCaptionName).
namespace DeviceSettingsLayout {
// The fixed texts of a combo box or radio group.
QStringList Texts(std::span<const char* const> texts);
inline QStringList Texts(std::initializer_list<const char*> texts)
{
    return Texts(std::span<const char* const>(texts.begin(), texts.size()));
}
// The first free row of a grid: 0 for an empty one (QGridLayout counts an empty grid as one row).
int NextRow(const QGridLayout* grid);
// "EditPT1" -> "LabelPT1", "ComboVWire" -> "LabelVWire" (its unit label adds "Unit").
QString CaptionName(const QString& controlName);
QGroupBox* AddGroup(QGridLayout* grid, const QString& name, const QString& caption, int row, int column,
    int rowSpan = 1, int columnSpan = 1);
// The widest number a range hint ("Range: 50.0~1000000.0") allows, as typed; empty for another text.
QString WidestRangeText(const QString& hint);
// An edit in the next row; one with a range hint keeps room for the widest number of its range.
QLineEdit* AddEdit(
    QGroupBox* group, const QString& caption, const QString& name, const QString& unit = {}, const QString& hint = {});
QComboBox* AddCombo(
    QGroupBox* group, const QString& caption, const QString& name, const QStringList& items, const QString& unit = {});
// Up and down arrows after an edit added by AddEdit, in its row.
TDeviceUpDown* AddUpDown(const QString& name, QLineEdit* edit, int min, int max, TUpDownEnds ends = TUpDownEnds::Stop);
// An edit with its up-down against it, for a layout's cell.
QHBoxLayout* UpDownPair(QLineEdit* edit, TDeviceUpDown* upDown);
TDeviceRadioGroup* AddRadio(QGridLayout* grid, const QString& name, const QString& caption, const QStringList& items,
    int row, int column, int columnSpan = 1, int itemColumns = 1);
} // namespace DeviceSettingsLayout
