/*
 * Common behaviour of the device window's pages: a confirmed settings write, radio pairs handled
 * as indexes, and the User combo that selects whose values a page shows. The selection lives in
 * the logic form, so a refill of the combo can restore it; ComboUserChange copies the combo's
 * choice there and then lets the page update its rows. A user-list reply refills the combo before
 * ShowPageReply hands the page the same words.
 */
#include "frmOmbrel850Page.h"

#include "glbOmbrel850Decode.h"

#include "Prompts.h"
#include "cstOmbrel850.h"
#include "frmDeviceSettingsPage.h"
#include "frmOmbrel850Form.h"
#include "glbMain.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>

std::vector<int> TFrameOmbrel850Page::ReplyTableCounts(std::uint16_t start)
{
    return BlockCounts<TOmbrel850Reply>(Ombrel850ReplyTable(), start);
}

TFrameOmbrel850Page::TFrameOmbrel850Page(const TOmbrel850PageOwner& owner)
    : TFrameDevicePage(owner.PageHost, owner.Form)
    , Logic(owner.Form)
{
}

void TFrameOmbrel850Page::ShowRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

bool TFrameOmbrel850Page::ConfirmedWrite(const std::function<void()>& write)
{
    if (!Confirmed(QString::fromLatin1(cstOmbrel850::SendParametersText)))
        return false;
    TFormOmbrel850Form& form = Form();
    // StoreSettings and write are handed over as steps of one staged update on the form's fields
    // and command queue; a value that cannot be converted arrives below as EConvertError.
    try {
        StagedPageUpdate(
            static_cast<TOmbrel850Fields&>(form), form.CommandQueue, [this] { StoreSettings(); }, write);
    } catch (const EConvertError& error) {
        Prompts::Message(PromptIcon::Error, QString::fromLatin1(cstOmbrel850::ErrorCaption),
            QString::fromUtf8(error.what()), PromptButtons::Ok);
        return false;
    }
    return true;
}

int TFrameOmbrel850Page::CheckedRadioIndex(const QRadioButton* first, const QRadioButton* second)
{
    // Null buttons count as unchecked, and the first button wins if both are checked.
    if (first && first->isChecked())
        return 0;
    if (second && second->isChecked())
        return 1;
    return -1;
}

void TFrameOmbrel850Page::CheckRadioByIndex(int index, QRadioButton* first, QRadioButton* second)
{
    // A value past the pair is the meter's own: shown held, never taken for the second.
    ShowRadioPair(index, first, second);
}

bool Ombrel850UserOfItem(const QString& item, int& group, int& number)
{
    // Compiled once. The tail needs its leading space and exactly three digits: "Pump (CH203)"
    // gives group 2, number 3.
    static const QRegularExpression Tail(QStringLiteral(" \\(CH([0-9])([0-9]{2})\\)$"));
    const QRegularExpressionMatch m = Tail.match(item);
    if (!m.hasMatch()) {
        group = 0;
        number = 0;
        return false;
    }
    group = m.captured(1).toInt();
    number = m.captured(2).toInt();
    return true;
}

TFrameOmbrel850UserPage::TFrameOmbrel850UserPage(const TOmbrel850PageOwner& owner)
    : TFrameOmbrel850Page(owner)
{
}

void TFrameOmbrel850UserPage::AddUserCombo(QFrame* panel, int columns)
{
    ComboUser = new QComboBox(panel);
    ComboUser->setObjectName(QStringLiteral("ComboUser"));
    ComboUser->setMinimumWidth(160);
    // The next free row of the panel's value grid (see TFrameDevicePage::AddValue).
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const int cells = panel->property("pageCells").toInt();
    // Rounds up to a whole row: 3 cells in 2 columns put the combo on row 2 and leave pageCells at
    // 6.
    const int row = (cells + columns - 1) / columns;
    grid->addWidget(new QLabel(QStringLiteral("User"), panel), row, 0);
    grid->addWidget(ComboUser, row, 1, 1, 2 * columns - 1);
    // The values that follow start below the combo.
    panel->setProperty("pageCells", (row + 1) * columns);
    // The activated signal comes only from a user's choice, so code that sets the index must call
    // ComboUserChange itself.
    connect(ComboUser, &QComboBox::activated, this, [this] { ComboUserChange(); });
}

QLabel* TFrameOmbrel850UserPage::AddNamedValue(
    QFrame* panel, const QString& caption, const QString& captionName, const QString& name, int columns)
{
    QLabel* value = AddValue(panel, caption, name, columns);
    // The caption is the label made last.
    const QList<QLabel*> labels = panel->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!labels.isEmpty())
        labels.last()->setObjectName(captionName);
    return value;
}

QLabel* TFrameOmbrel850UserPage::Label(const QString& name) const
{
    return findChild<QLabel*>(name);
}

void TFrameOmbrel850UserPage::EnableLabels(const QStringList& names, bool enabled)
{
    for (const QString& name : names)
        if (QLabel* label = Label(name))
            label->setEnabled(enabled);
}

void TFrameOmbrel850UserPage::ComboUserChange()
{
    TFormOmbrel850Form& f = Form();
    f.SelectedUserIndex = ComboUser ? ComboUser->currentIndex() : -1;
    if (f.SelectedUserIndex < 0) {
        f.SelectedUserGroup = 1;
        f.SelectedUserNumber = 1;
    } else {
        // An item without the (CH...) tail sets group and number to 0 here, not to 1.
        Ombrel850UserOfItem(ComboUser->currentText(), f.SelectedUserGroup, f.SelectedUserNumber);
    }
    UpdateUserRows();
}

void TFrameOmbrel850UserPage::RefillUsers()
{
    if (!ComboUser)
        return;
    // Clearing does not run ComboUserChange, so SelectedUserIndex still holds the former choice
    // when it is read below.
    ComboUser->clear();
    ComboUser->addItems(Form().UserList);
    const int index = Form().SelectedUserIndex;
    // A choice beyond a shortened list becomes none: index 6 with 5 items gives -1, and
    // ComboUserChange then stores -1 with group 1 and number 1.
    ComboUser->setCurrentIndex(index < ComboUser->count() ? index : -1);
    ComboUserChange();
}

void TFrameOmbrel850UserPage::ShowRegisterReply(std::uint16_t start, const QList<std::uint16_t>& words)
{
    // Refilled before ShowPageReply, so the page handles the reply with the current selection;
    // UserList must hold the new list by then.
    if (start == 0x083F && words.size() == 74)
        RefillUsers();
    ShowPageReply(start, words);
}

void TFrameOmbrel850UserPage::ShowPageReply(std::uint16_t, const QList<std::uint16_t>&) { }

void TFrameOmbrel850UserPage::UpdatePageEnabling(bool running)
{
    if (ComboUser)
        ComboUser->setEnabled(running);
}
