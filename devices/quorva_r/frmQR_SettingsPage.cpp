/*
 * Keeps controls and settings fields in step through a list of load and store closures, and builds
 * widgets that settings pages share. Bind appends a pair; LoadSettings runs the loads and
 * StoreSettings the stores, both in binding order. The typed binders capture the control's pointer
 * and a reference to the field, so both must stay alive while the page can load or store. A page's
 * constructor adds and binds its controls first and calls FinishCreate afterwards. For sending,
 * UpdateDevice hands the settings, the queue and a write builder to ConfirmedUpdate, while Action
 * queues ready-made requests.
 */
#include "frmQR_SettingsPage.h"

#include "QuorvaRFields.h"
#include "cstQuorvaR.h"
#include "frmDeviceUI.h"
#include "frmQuorvaRForm.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

TFrameQRSettingsPage::TFrameQRSettingsPage(const TQuorvaRPageOwner& owner, const QString& name)
    : TDeviceSettingsPage(owner)
{
    setObjectName(name);
    auto* body = new QWidget(this);
    body->setObjectName(name + QStringLiteral("Body"));
    Body = new QGridLayout(body);
    Body->setContentsMargins(8, 8, 8, 8);
    Body->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    layout()->addWidget(body);
    // The stretch takes the spare height, so the body stays at the top. The cast is unchecked: the
    // base must have installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addStretch();
}

// Call it after the last Bind: a binding added later leaves its control unfilled until the next
// LoadSettings.
void TFrameQRSettingsPage::FinishCreate()
{
    ApplyTextSize(this);
    LoadSettings();
}

void TFrameQRSettingsPage::Bind(std::function<void()> load, std::function<void()> store)
{
    Bindings.append({ std::move(load), std::move(store) });
}

void TFrameQRSettingsPage::LoadSettings()
{
    for (const TBinding& b : Bindings)
        b.Load();
}

void TFrameQRSettingsPage::StoreSettings()
{
    for (const TBinding& b : Bindings)
        b.Store();
}

void TFrameQRSettingsPage::BindEdit(QLineEdit* edit, QString& field)
{
    Bind([edit, &field] { edit->setText(field); }, [edit, &field] { field = edit->text(); });
}

void TFrameQRSettingsPage::BindComboText(QComboBox* combo, QString& field)
{
    // A value that no item shows leaves the list without a selection, and the field as it was.
    Bind([combo, &field] { ShowListText(combo, field); }, [combo, &field] { StoreListText(combo, field); });
}

// Dispatches on the widget's real class. A widget that is neither a QComboBox nor a
// TDeviceRadioGroup gets no binding, so its field is neither shown nor stored.
void TFrameQRSettingsPage::BindIndex(QWidget* listOrRadioGroup, int& field, int first)
{
    if (auto* combo = qobject_cast<QComboBox*>(listOrRadioGroup)) {
        Bind([combo, &field, first] { ShowListIndex(combo, field, first); },
            [combo, &field] { StoreListIndex(combo->currentIndex(), field); });
    } else if (auto* group = qobject_cast<TDeviceRadioGroup*>(listOrRadioGroup)) {
        Bind([group, &field, first] { group->SetItemIndex(field, first); },
            [group, &field] { StoreListIndex(group->ItemIndex(), field); });
    }
}

void TFrameQRSettingsPage::BindCheck(QCheckBox* check, bool& field)
{
    Bind([check, &field] { check->setChecked(field); }, [check, &field] { field = check->isChecked(); });
}

void TFrameQRSettingsPage::BindCheck(QCheckBox* check, TFlagWord& field)
{
    Bind([check, &field] { check->setChecked(field.On()); }, [check, &field] { field.Tick(check->isChecked()); });
}

// The first button must not be null, because the load asks it for its parent. That parent decides
// the display: a group box goes through ShowRadioIndex, any other parent through CheckRadioPair.
// The store turns the buttons into 0, 1 or -1 with RadioPairIndex.
void TFrameQRSettingsPage::BindRadioPair(std::pair<QRadioButton*, QRadioButton*> pair, int& field)
{
    QRadioButton* first = pair.first;
    QRadioButton* second = pair.second;
    // A value past the pair is the meter's own: neither is chosen, the box's title shows it, and it
    // goes back as it came until the user chooses.
    Bind(
        [first, second, &field] {
            if (auto* box = qobject_cast<QGroupBox*>(first->parentWidget()))
                ShowRadioIndex(*box, { first, second }, field);
            else
                CheckRadioPair(field, first, second);
        },
        [first, second, &field] { StoreListIndex(RadioPairIndex(first, second), field); });
}

// The field holds the time as a fraction of a day. The store divides integer milliseconds by 1000
// first, which drops any part of a second, then by 86400: 12:00:00 is 43200000 ms, 43200 s, stored
// as 0.5.
void TFrameQRSettingsPage::BindTime(QTimeEdit* edit, double& field)
{
    // Only the time of day is kept: a stored date part goes when the page stores its time.
    Bind([edit, &field] { edit->setTime(TimeOfValue(field)); },
        [edit, &field] { field = edit->time().msecsSinceStartOfDay() / 1000 / 86400.0; });
}

void TFrameQRSettingsPage::BindDate(QDateEdit* edit, double& field)
{
    // Shared by load and store and captured by copy, yet it still works on the caller's field,
    // which it holds by reference. Loading therefore can change the settings: a 0 is replaced
    // before anything is shown.
    const auto noZero = [&field] {
        if (field == 0)
            field = NoDateValue;
    };
    // A date the edit cannot show (before its minimum) is shown as the nearest it can; left as shown,
    // the field keeps the meter's date.
    static constexpr char ShownDate[] = "QuorvaRShownDate";
    Bind(
        [edit, noZero, &field] {
            noZero();
            const QDate date = DateOfValue(field);
            // A field that gives no valid date shows 1 January 2000, but the field itself is not
            // changed by this.
            edit->setDate(date.isValid() ? date : QDate(2000, 1, 1));
            // Reads the date back from the edit instead of using the one passed in, because
            // setDate may have been limited by the edit's range. The store must compare with what
            // was really shown.
            edit->setProperty(ShownDate, edit->date());
        },
        [edit, noZero, &field] {
            const QDate d = edit->date();
            // An untouched edit writes nothing. Without this return, a date the edit had to
            // replace would overwrite the field at the next store, although the user changed
            // nothing.
            if (d == edit->property(ShownDate).toDate())
                return;
            field = EncodeDateValue(d.year(), d.month(), d.day());
            noZero();
        });
}

QPushButton* TFrameQRSettingsPage::AddSendingButton(
    const QString& name, const QString& caption, QWidget* parent, const std::function<void()>& click)
{
    QPushButton* button = TDeviceSettingsPage::AddSendingButton(name, caption, parent);
    button->setEnabled(false);
    // With the page as context object, Qt drops the connection when the page is destroyed, so the
    // closure may capture the page.
    connect(button, &QPushButton::clicked, this, click);
    return button;
}

// Call it once the groups are in the grid: the button goes into the first row after those existing
// now, and a group placed in that row later would overlap it.
QPushButton* TFrameQRSettingsPage::AddUpdateButton(const QString& name, bool (TFormQuorvaRForm::*write)())
{
    QPushButton* button
        = AddSendingButton(name, tr("Update Device"), Body->parentWidget(), [this, write] { UpdateDevice(write); });
    Body->addWidget(button, Body->rowCount(), 0, 1, 1, Qt::AlignLeft);
    return button;
}

// The builder reports through `built`, captured by reference, while ConfirmedUpdate reports how
// the update ended. Success needs both. The flag is read only after ConfirmedUpdate has returned,
// as && evaluates its left side first; swapping the operands would test the initial false.
bool TFrameQRSettingsPage::UpdateDevice(bool (TFormQuorvaRForm::*write)())
{
    TFormQuorvaRForm& form = Form();
    bool built = false;
    return ConfirmedUpdate(QCoreApplication::translate("cstQuorvaR", cstQuorvaR::SendQuestion), form.Settings,
               form.CommandQueue, [&] { built = (form.*write)(); })
        == TPageUpdate::Queued
        && built;
}

// Returns false with the queue untouched when not confirmed. Otherwise the requests go behind
// those already waiting. Unlike UpdateDevice, it takes no write builder.
bool TFrameQRSettingsPage::Action(const char* question, const QStringList& requests)
{
    if (!Confirmed(QCoreApplication::translate("cstQuorvaR", question)))
        return false;
    Form().CommandQueue += requests;
    return true;
}

std::pair<QRadioButton*, QRadioButton*> TFrameQRSettingsPage::AddRadioPair(
    QGroupBox* group, const QString& name, const QString& first, const QString& second, const QString& caption)
{
    auto* grid = static_cast<QGridLayout*>(group->layout());
    // Read once, before anything is added: the first addWidget raises rowCount, and a second
    // reading would put the other button one row lower. The group's layout must be a QGridLayout,
    // as the cast does not check it.
    const int row = grid->rowCount();
    auto* a = new QRadioButton(first, group);
    a->setObjectName(name + QStringLiteral("0"));
    auto* b = new QRadioButton(second, group);
    b->setObjectName(name + QStringLiteral("1"));
    grid->addWidget(a, row, 0);
    grid->addWidget(b, row, 1);
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, group);
        label->setObjectName(QStringLiteral("Label") + name);
        grid->addWidget(label, row, 2);
    }
    return { a, b };
}

QDateEdit* TFrameQRSettingsPage::AddDate(QGroupBox* group, const QString& caption, const QString& name)
{
    auto* grid = static_cast<QGridLayout*>(group->layout());
    const int row = grid->rowCount();
    auto* edit = new QDateEdit(group);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    auto* label = new QLabel(caption, group);
    label->setObjectName(DeviceSettingsLayout::CaptionName(name));
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// Shows whole seconds, the same resolution BindTime stores.
QTimeEdit* TFrameQRSettingsPage::AddTime(QGroupBox* group, const QString& caption, const QString& name)
{
    auto* grid = static_cast<QGridLayout*>(group->layout());
    const int row = grid->rowCount();
    auto* edit = new QTimeEdit(group);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* label = new QLabel(caption, group);
    label->setObjectName(DeviceSettingsLayout::CaptionName(name));
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// A null button counts as not chosen, so a pair with one button missing can still give the index
// of the other.
int TFrameQRSettingsPage::RadioPairIndex(const QRadioButton* first, const QRadioButton* second)
{
    if (first && first->isChecked())
        return 0;
    if (second && second->isChecked())
        return 1;
    return -1;
}

void TFrameQRSettingsPage::CheckRadioPair(int index, QRadioButton* first, QRadioButton* second)
{
    // A value past the pair is the meter's own: shown held, never taken for the second.
    if (index >= 0) {
        ShowRadioPair(index, first, second);
        return;
    }
    // Neither: exclusive buttons cannot be unchecked one by one.
    for (QRadioButton* button : { first, second }) {
        // Either button may be null here, as in RadioPairIndex.
        if (!button)
            continue;
        // Exclusion must be off before the uncheck, because Qt ignores setChecked(false) on the
        // checked button of an exclusive set. The former flag is then put back, so a later click
        // on one button again clears the other.
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(exclusive);
    }
}
