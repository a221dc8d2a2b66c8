#include "SettingsPageHold.h"

#include "DeviceWindowLink.h"
#include "frmDevicePage.h"
#include "frmDeviceUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTabWidget>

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
    }
    for (TDeviceRadioGroup* group : page.findChildren<TDeviceRadioGroup*>()) {
        const QSignalBlocker blocker(group);
        group->SetItemIndex(-1);
    }
    for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
        const QSignalBlocker blocker(box);
        box->setChecked(false);
    }
    page.setEnabled(false);
    state.HeldPage = &page;
}

// The page takes input again and shows the fields.
void Release(THoldState& state, QWidget& form, QWidget& page)
{
    state.HeldPage = nullptr;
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
    if (!state->Awaited.isEmpty())
        Hold(*state, *page);
    else if (state->HeldPage == page)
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
    if (state->HeldPage == page)
        Release(*state, form, *page);
}

bool SettingsPageHold::PageHeld(QWidget& form)
{
    const THoldState* state = StateOf(form);
    return state && state->HeldPage && state->HeldPage == SettingsPageOnShow(form);
}
