#include "SettingsPageHold.h"

#include "DeviceWindowLink.h"
#include "Prompts.h"
#include "frmDevicePage.h"
#include "frmDeviceSettingsPage.h"
#include "frmDeviceUI.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr char StateName[] = "SettingsPageHold";

// What the form awaits, kept as a child of it from its first address change on.
class THoldState : public QObject {
public:
    explicit THoldState(QWidget& form)
        : QObject(&form)
    {
        setObjectName(QLatin1String(StateName));
    }
    // Reads as sent, without their address field: the requests of one device differ in the rest.
    QStringList Awaited;
    QStringList Answered;
    QPointer<QWidget> HeldPage;
    // The tree paths of the settings pages read since the change: on show with every read answered.
    QStringList Read;
};

THoldState* StateOf(QWidget& form)
{
    return dynamic_cast<THoldState*>(form.findChild<QObject*>(QLatin1String(StateName), Qt::FindDirectChildrenOnly));
}

QString WithoutAddress(const QString& command)
{
    return command.mid(command.indexOf(QLatin1Char(',')) + 1);
}

// The device window in the form, and the settings page it has on show (null for any other page).
QWidget* WindowOf(QWidget& form)
{
    for (QWidget* child : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (dynamic_cast<TDeviceWindowParts*>(child))
            return child;
    return nullptr;
}

QWidget* SettingsPageOnShow(QWidget& form)
{
    QWidget* window = WindowOf(form);
    auto* parts = dynamic_cast<TDeviceWindowParts*>(window);
    if (!parts || !parts->PageControlIndex || !parts->PageHost
        || parts->PageControlIndex->currentWidget() != parts->TabSheetParaSet)
        return nullptr;
    const QList<QWidget*> pages = parts->PageHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return pages.isEmpty() ? nullptr : pages.last();
}

// The settings page on show has nothing left to wait for: it holds the meter now at the address.
void NotePageRead(THoldState& state, QWidget& form)
{
    auto* parts = dynamic_cast<TDeviceWindowParts*>(WindowOf(form));
    const QTreeWidgetItem* node = parts && parts->TreeViewSettings ? parts->TreeViewSettings->currentItem() : nullptr;
    if (node && !state.Read.contains(TFormDeviceUI::NodePath(node)))
        state.Read.append(TFormDeviceUI::NodePath(node));
}

// What a held spin box (a date or time picker, a number box) or slider showed, put back at the release.
constexpr char HeldValueName[] = "SettingsPageHeldValue";
constexpr char HeldSpecialTextName[] = "SettingsPageHeldSpecialText";

QVariant ValueOf(const QWidget& w)
{
    if (const auto* date = qobject_cast<const QDateTimeEdit*>(&w))
        return date->dateTime();
    if (const auto* spin = qobject_cast<const QSpinBox*>(&w))
        return spin->value();
    if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(&w))
        return spin->value();
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(&w))
        return slider->value();
    return {};
}

// `value` put back, or the widget's minimum for an invalid one.
void SetValueOf(QWidget& w, const QVariant& value)
{
    if (auto* date = qobject_cast<QDateTimeEdit*>(&w))
        date->setDateTime(value.isValid() ? value.toDateTime() : date->minimumDateTime());
    else if (auto* spin = qobject_cast<QSpinBox*>(&w))
        spin->setValue(value.isValid() ? value.toInt() : spin->minimum());
    else if (auto* spin = qobject_cast<QDoubleSpinBox*>(&w))
        spin->setValue(value.isValid() ? value.toDouble() : spin->minimum());
    else if (auto* slider = qobject_cast<QAbstractSlider*>(&w))
        slider->setValue(value.isValid() ? value.toInt() : slider->minimum());
}

// A spin box shows its number again whenever it is shown: it is put at its minimum, which a blank
// special text stands for; a slider at its start.
void HoldValueWidget(QWidget& w)
{
    const QSignalBlocker blocker(&w);
    if (!w.property(HeldValueName).isValid()) {
        w.setProperty(HeldValueName, ValueOf(w));
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&w))
            w.setProperty(HeldSpecialTextName, spin->specialValueText());
    }
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(&w))
        spin->setSpecialValueText(QStringLiteral(" "));
    SetValueOf(w, QVariant());
}

void ReleaseValueWidget(QWidget& w)
{
    const QVariant value = w.property(HeldValueName);
    if (!value.isValid())
        return;
    const QSignalBlocker blocker(&w);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(&w))
        spin->setSpecialValueText(w.property(HeldSpecialTextName).toString());
    SetValueOf(w, value);
    w.setProperty(HeldValueName, QVariant());
    w.setProperty(HeldSpecialTextName, QVariant());
}

void Hold(THoldState& state, QWidget& page)
{
    // Signals blocked: a page's change handlers must not take the emptied controls for a choice.
    for (QLineEdit* edit : page.findChildren<QLineEdit*>()) {
        const QSignalBlocker blocker(edit);
        edit->clear();
    }
    for (QComboBox* combo : page.findChildren<QComboBox*>()) {
        const QSignalBlocker blocker(combo);
        combo->setCurrentIndex(-1);
        // A value the former meter held without an item is shown in the placeholder.
        combo->setPlaceholderText(QString());
    }
    for (TDeviceRadioGroup* group : page.findChildren<TDeviceRadioGroup*>()) {
        const QSignalBlocker blocker(group);
        group->SetItemIndex(-1);
    }
    // Radio buttons of one choice outside a radio group (a relay's Latch and Momentary): none checked,
    // and no held value in their box's title. Exclusive buttons cannot be unchecked one by one.
    for (QRadioButton* radio : page.findChildren<QRadioButton*>()) {
        const QSignalBlocker blocker(radio);
        QButtonGroup* group = radio->group();
        const QSignalBlocker groupBlocker(group);
        const bool groupExclusive = group && group->exclusive();
        const bool exclusive = radio->autoExclusive();
        if (group)
            group->setExclusive(false);
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(exclusive);
        if (group)
            group->setExclusive(groupExclusive);
    }
    for (QGroupBox* box : page.findChildren<QGroupBox*>())
        ShowHeldValue(*box, QString());
    for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    for (QAbstractSpinBox* spin : page.findChildren<QAbstractSpinBox*>())
        HoldValueWidget(*spin);
    for (QSlider* slider : page.findChildren<QSlider*>())
        HoldValueWidget(*slider);
    for (QWidget* shown : page.findChildren<QWidget*>()) {
        if (!shown->property(SettingsPageHold::MeterShownProperty).toBool())
            continue;
        const QSignalBlocker blocker(shown);
        if (auto* list = qobject_cast<QListWidget*>(shown))
            list->clear();
        else if (auto* label = qobject_cast<QLabel*>(shown))
            label->clear();
    }
    page.setEnabled(false);
    state.HeldPage = &page;
}

// The page takes input again and shows the fields.
void Release(THoldState& state, QWidget& form, QWidget& page)
{
    state.HeldPage = nullptr;
    for (QAbstractSpinBox* spin : page.findChildren<QAbstractSpinBox*>())
        ReleaseValueWidget(*spin);
    for (QSlider* slider : page.findChildren<QSlider*>())
        ReleaseValueWidget(*slider);
    page.setEnabled(true);
    if (auto* window = dynamic_cast<TDeviceWindowLink*>(WindowOf(form)))
        window->LoadSettingsToPage();
}

} // namespace

void SettingsPageHold::AddressChanged(QWidget& form)
{
    THoldState* state = StateOf(form);
    if (!state)
        state = new THoldState(form);
    state->Awaited.clear();
    state->Answered.clear();
    state->Read.clear();
}

void SettingsPageHold::PageReadsQueued(QWidget& form, const QStringList& reads)
{
    THoldState* state = StateOf(form);
    if (!state)
        return;
    state->Awaited.clear();
    QWidget* page = SettingsPageOnShow(form);
    if (!page)
        return;
    for (const QString& read : reads) {
        const QString body = WithoutAddress(read);
        if (!state->Answered.contains(body) && !state->Awaited.contains(body))
            state->Awaited.append(body);
    }
    if (!state->Awaited.isEmpty()) {
        Hold(*state, *page);
        return;
    }
    NotePageRead(*state, form);
    if (state->HeldPage == page)
        Release(*state, form, *page);
}

void SettingsPageHold::ReadAnswered(QWidget& form, const QString& command)
{
    THoldState* state = StateOf(form);
    if (!state || state->Awaited.isEmpty())
        return;
    const QString body = WithoutAddress(command);
    if (state->Awaited.removeOne(body))
        state->Answered.append(body);
    QWidget* page = SettingsPageOnShow(form);
    if (!page)
        return;
    if (!state->Awaited.isEmpty()) {
        // The page may have loaded the fields on a reply of its own: those of its reads still to come
        // are the former meter's.
        Hold(*state, *page);
        return;
    }
    NotePageRead(*state, form);
    if (state->HeldPage == page)
        Release(*state, form, *page);
}

bool SettingsPageHold::PageHeld(QWidget& form)
{
    const THoldState* state = StateOf(form);
    return state && state->HeldPage && state->HeldPage == SettingsPageOnShow(form);
}

SettingsPageHold::TExportHold::TExportHold(QWidget& form)
{
    const THoldState* state = StateOf(form);
    if (!state)
        return;
    // The settings pages not read since the change; without a window, none was read.
    auto* parts = dynamic_cast<TDeviceWindowParts*>(WindowOf(form));
    Known = parts && parts->TreeViewSettings;
    if (Known)
        for (QTreeWidgetItemIterator it(parts->TreeViewSettings); *it; ++it)
            if ((*it)->childCount() == 0 && !state->Read.contains(TFormDeviceUI::NodePath(*it)))
                Unread.append(TFormDeviceUI::NodePath(*it));
    if (Known && Unread.isEmpty())
        return;
    // A page not known to have been read (one this model's tree lacks, too) is held back.
    LeftOut.emplace([this, read = state->Read](const TSettingsFileKey& key) {
        if (key.Source == TSettingsKeySource::Program)
            return false;
        return !Known || key.Page.isEmpty() || !read.contains(key.Page);
    });
}

QString SettingsPageHold::TExportHold::Note(const QString& fileName) const
{
    if (!LeftOut || LeftOut->Pages.isEmpty())
        return {};
    // A key of no named page waited for every page not yet read; the pages are named as the tree has them.
    QStringList pages;
    if (LeftOut->Pages.contains(QString()))
        pages = Unread;
    else
        for (const QString& page : LeftOut->Pages)
            if (Unread.contains(page))
                pages.append(page);
    return QStringLiteral("'%1' was saved without the settings of these pages: since the device's address or "
                          "connection changed, the meter now there has not answered their reads, and they still hold "
                          "the former meter's values (the file keeps what it held for them):\n%2")
        .arg(fileName, pages.isEmpty() ? QStringLiteral("every settings page") : pages.join(QLatin1Char('\n')));
}

void SettingsPageHold::TellLeftOut(const QString& note)
{
    if (!note.isEmpty())
        Prompts::Message(PromptIcon::Warning, QStringLiteral("Warning"), note);
}
