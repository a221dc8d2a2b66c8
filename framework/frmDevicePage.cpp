/*
 * Builds the parts that device pages are made of and the radio group they use, and gates the
 * commands that change a meter. A page is one vertical column: panels, value labels and lists are
 * appended to it, and the width reference comes last because it inspects what the column holds to
 * decide what takes the spare height. Layout state travels as dynamic properties on the widgets
 * themselves, such as the count of values in a panel or the mark on a control disabled by a stop.
 * List text goes through SetCell, which asks the virtual CellColour for its colour.
 */
#include "frmDevicePage.h"
#include "frmDevicePageFaces.h"

#include "DeviceConnection.h"
#include "GridFontSizing.h"
#include "ListSaveDialog.h"
#include "PageLayout.h"

#include "Prompts.h"
#include "frmDeviceLogic.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
// A property that was never set reads as 0 or false, so a new panel starts at cell 0 without a
// title row, and a page asks with the icon, with nothing to initialise.
constexpr const char* CellCount = "pageCells";
constexpr const char* WithoutIcon = "pageConfirmsWithoutIcon";
constexpr const char* Titled = "pageTitled";
} // namespace

// The gate holds a reference to the logic form, so the form must outlive the page. Its tests run
// left to right: the password check is reached only with a connection that exists and is running.
TFrameDevicePage::TFrameDevicePage(QWidget* pageHost, TFormDeviceLogic& logic)
    : TFrameDevicePage(pageHost, [&logic] {
        // Nothing confirmed while the connection is stopped may wait to be sent at the next Connect.
        return logic.Connection && logic.Connection->IsRunning() && logic.CheckDevicePassword();
    })
{
    // Set in the body because a constructor that delegates to another cannot initialise members
    // itself.
    Logic = &logic;
}

// Logic stays null on a page built directly through this constructor, so LogicForm(), which
// dereferences it, must not be called there. An empty gate is accepted: Confirmed then goes
// straight to the question.
TFrameDevicePage::TFrameDevicePage(QWidget* pageHost, std::function<bool()> passwordGate)
    : QWidget(pageHost)
    , PasswordGate(std::move(passwordGate))
{
    setFont(PageLayout::PageFont());
    // AddPanel, AddWidthReference and AddListView cast layout() to QVBoxLayout without a check, so
    // a derived page must keep this layout.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Every page keeps to its view's width, whether or not it has a width reference.
    PageLayout::KeepToViewWidth(this);
}

int TFrameDevicePage::DesignWidth(const QWidget* widget)
{
    return PageLayout::DesignWidth(widget);
}

void TFrameDevicePage::ShowReadOnly(QLineEdit* edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    ShowGreyed(edit, readOnly);
}

void AskConfirmationsWithoutIcon(QWidget* page)
{
    page->setProperty(WithoutIcon, true);
}

// The disabled colours are left alone, so a disabled edit looks the same whether greyed or not.
void ShowGreyed(QLineEdit* edit, bool greyed)
{
    QPalette palette = edit->palette();
    // The colours come from the parent because the edit's own Base may already be grey from an
    // earlier call; read from the edit, the usual colour could not be brought back.
    const QPalette usual = edit->parentWidget() ? edit->parentWidget()->palette() : QPalette();
    for (const auto group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(
            group, QPalette::Base, greyed ? usual.color(group, QPalette::Button) : usual.color(group, QPalette::Base));
    edit->setPalette(palette);
}

void TFrameDevicePage::FitToWidestText(QLineEdit* edit, const QString& widest)
{
    PageLayout::FitToWidestText(edit, widest);
}

void TFrameDevicePage::HoldToWidestText(QLineEdit* edit, const QString& widest)
{
    PageLayout::HoldToWidestText(edit, widest);
}

void TFrameDevicePage::MarkScrollsSideways(QAbstractItemView* list)
{
    PageLayout::MarkScrollsSideways(list);
}

void TFrameDevicePage::MarkElidedColumn(QTreeView* list, int column)
{
    PageLayout::MarkElidedColumn(list, column);
}

void TFrameDevicePage::FitColumns(QAbstractItemView* view)
{
    PageLayout::FitColumns(view);
}

void TFrameDevicePage::CapToDesignWidth(QWidget* widget)
{
    PageLayout::CapToDesignWidth(widget);
}

void TFrameDevicePage::MarkWrappingRows(QWidget* panel, int keep, int cells)
{
    PageLayout::MarkWrappingRows(panel, keep, cells);
}

void TFrameDevicePage::MarkHeadingLines(QWidget* panel, int first, int rows)
{
    PageLayout::MarkHeadingLines(panel, first, rows);
}

// Adding a widget to the layout makes it a child of the cell, which then owns it. The cell itself
// is in no layout yet: the caller places it.
QWidget* TFrameDevicePage::StackedCell(QWidget* parent, const QList<QWidget*>& widgets)
{
    auto* cell = new QWidget(parent);
    auto* stack = new QVBoxLayout(cell);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    for (QWidget* w : widgets)
        stack->addWidget(w);
    return cell;
}

void TFrameDevicePage::MarkValuePairs(QFrame* panel, int cells, PairOrder order)
{
    PageLayout::MarkValuePairs(panel, cells, order);
}

bool TFrameDevicePage::Confirmed(const QString& question)
{
    const PromptIcon icon = property(WithoutIcon).toBool() ? PromptIcon::None : PromptIcon::Confirm;
    // The gate comes first and short-circuits: when it refuses, the question is not shown and the
    // answer is false.
    return (!PasswordGate || PasswordGate())
        && Prompts::Message(icon, QStringLiteral("Confirm"), question, PromptButtons::YesNo) == PromptAnswer::Yes;
}

QFrame* TFrameDevicePage::AddPanel(const QString& name, const QString& title)
{
    auto* panel = new QFrame(this);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    if (!title.isEmpty()) {
        // Eight grid columns are four pairs of caption and value. The Titled mark makes PlaceValue
        // start one row lower, so values do not land on the title.
        grid->addWidget(new QLabel(title, panel), 0, 0, 1, 8);
        panel->setProperty(Titled, true);
    }
    // Stretch 0 and the top alignment hold the panel to its own height; AddWidthReference lifts
    // both for a panel whose list should grow.
    static_cast<QVBoxLayout*>(layout())->addWidget(panel, 0, Qt::AlignTop);
    return panel;
}

QWidget* TFrameDevicePage::AddWidthReference()
{
    // It only carries the width: outside the layout and never shown.
    auto* reference = new QWidget(this);
    reference->setObjectName(QStringLiteral("PanelButtom"));
    reference->setGeometry(0, 0, PageWidth, 0);
    reference->hide();
    // The room below the panels stays empty, unless a list takes it: then the list grows into it.
    auto* column = static_cast<QVBoxLayout*>(layout());
    bool grows = false;
    // A list placed by AddListView counts through its stretch of 1. A panel from AddPanel does not
    // count here even with a list inside, since an item aligned to the top reports no vertical
    // expansion; the next loop looks for those.
    for (int i = 0; i < column->count(); ++i)
        grows = grows || column->stretch(i) > 0 || (column->itemAt(i)->expandingDirections() & Qt::Vertical);
    // A panel whose grid lets a list's rows stretch takes that room (the panel is held to its
    // height otherwise, and the list would scroll with the window's room below it).
    for (int i = 0; i < column->count() && !grows; ++i) {
        // Null for a spacer or a nested layout, which is then skipped. Only lists that are direct
        // children of the panel count, and the search ends at the first panel that qualifies, so
        // one panel at most gets the room.
        QWidget* panel = column->itemAt(i)->widget();
        auto* grid = panel ? qobject_cast<QGridLayout*>(panel->layout()) : nullptr;
        if (!grid || panel->findChildren<QAbstractItemView*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
            continue;
        for (int row = 0; row < grid->rowCount() && !grows; ++row)
            grows = grid->rowStretch(row) > 0;
        if (grows) {
            column->setStretch(i, 1);
            // With the top alignment still set, the panel would keep its preferred height inside
            // the larger space the stretch gives it.
            column->setAlignment(panel, Qt::Alignment());
        }
    }
    // The empty stretch at the end takes the spare height, so the panels stay together at the top.
    if (!grows)
        column->addStretch(1);
    // No panel grows wider than the layout the page was designed for (at the text size on show).
    // (A label is a frame too, but no panel: capped, a value label would be fixed at the cap.)
    for (QFrame* panel : findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly))
        if (!qobject_cast<QLabel*>(panel))
            CapToDesignWidth(panel);
    PageLayout::KeepToViewWidth(this);
    return reference;
}

QLabel* TFrameDevicePage::AddValue(QFrame* panel, const QString& caption, const QString& name, int columns)
{
    return PlaceValue(panel, caption, new QLabel(panel), name, columns);
}

TDeviceClickLabel* TFrameDevicePage::AddClickValue(
    QFrame* panel, const QString& caption, const QString& name, int columns)
{
    auto* value = new TDeviceClickLabel(panel);
    PlaceValue(panel, caption, value, name, columns);
    return value;
}

// The place follows from how many values the panel already holds. With a title and 2 columns, the
// fourth value has cell 3: row 1 + 3 / 2 = 2, caption in column (3 % 2) * 2 = 2, value in column
// 3. Keep `columns` above zero and the same for the whole panel: after four values at 2 per row, a
// fifth added at 4 per row would get row 1, column 0, where the third already is.
QLabel* TFrameDevicePage::PlaceValue(
    QFrame* panel, const QString& caption, QLabel* value, const QString& name, int columns)
{
    auto* grid = static_cast<QGridLayout*>(panel->layout());
    const int cell = panel->property(CellCount).toInt();
    panel->setProperty(CellCount, cell + 1);
    // A panel marked to be read along its rows stays so as values are added to it.
    MarkValuePairs(panel, 2, PageLayout::ValuePairOrder(panel));
    const int row = (panel->property(Titled).toBool() ? 1 : 0) + cell / columns;
    const int col = (cell % columns) * 2;
    auto* text = new QLabel(caption, panel);
    value->setObjectName(name);
    value->setMinimumWidth(110);
    MarkAsValue(value);
    grid->addWidget(text, row, col);
    grid->addWidget(value, row, col + 1);
    return value;
}

// The blue is not set here but by MarkAsValue when the label is placed in a panel.
TDeviceClickLabel::TDeviceClickLabel(QWidget* parent)
    : QLabel(parent)
{
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
}

void TDeviceClickLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // The position is relative to the label, so a press that is dragged off the label and released
    // outside sends no click.
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Clicked();
}

namespace {
const char* const CommandControlProperty = "commandControl";
const char* const HeldWhileStoppedProperty = "heldWhileStopped";
} // namespace

void TFrameDevicePage::MarkCommandControl(QWidget* control)
{
    control->setProperty(CommandControlProperty, true);
}

bool TFrameDevicePage::IsCommandControl(const QWidget* control)
{
    return qobject_cast<const TDeviceClickLabel*>(control) || control->property(CommandControlProperty).toBool();
}

// The mark on a control records that this method disabled it. A control already disabled by a rule
// of the page gets no mark when the connection stops, so starting leaves it disabled. Repeated
// calls with the same state change nothing: a second stop finds the control disabled and keeps its
// mark.
void TFrameDevicePage::EnableCommandControls(QWidget* page, bool running)
{
    if (!page)
        return;
    // The search goes through all levels below the page, so controls inside panels and tabs are
    // found too.
    for (QWidget* control : page->findChildren<QWidget*>()) {
        if (!IsCommandControl(control))
            continue;
        if (!running && control->isEnabled()) {
            control->setProperty(HeldWhileStoppedProperty, true);
            control->setEnabled(false);
        } else if (running && control->property(HeldWhileStoppedProperty).toBool()) {
            control->setProperty(HeldWhileStoppedProperty, false);
            control->setEnabled(true);
        }
    }
}

void TFrameDevicePage::ShowOnOff(QLabel* label, bool on)
{
    if (!label)
        return;
    label->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    // Only the active and inactive colours are set, so a disabled label keeps the usual disabled
    // text colour.
    QPalette palette = label->palette();
    const QColor colour = on ? QColor(255, 0, 0) : QColor(0, 255, 0);
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, colour);
    label->setPalette(palette);
}

void TFrameDevicePage::AddSequenceValues(QGridLayout* grid, const QString& sequence, const QString& suffix)
{
    // The grid must already belong to a widget, which becomes the parent of the new labels.
    QWidget* tab = grid->parentWidget();
    auto* caption = new QLabel(sequence + QStringLiteral(" Diagram"), tab);
    caption->setAlignment(Qt::AlignCenter);
    grid->addWidget(caption, 6, 0);
    const QString phi = QString(QChar(0x03C6));
    const QString captions[5] = { QStringLiteral("Phasor V A:"), QStringLiteral("Phasor I A:"),
        QStringLiteral("Volts A ="), QStringLiteral("I A        ="), phi + QStringLiteral("    uaia  =") };
    const QString names[5] = { QStringLiteral("LabelPS_Ua_"), QStringLiteral("LabelPS_Ia_"),
        QStringLiteral("LabelPS_UaM_"), QStringLiteral("LabelPS_IaM_"), QStringLiteral("LabelPS_UIa_") };
    for (int k = 0; k < 5; ++k) {
        // Captions go to column 1 and values to column 2 of rows 0 to 4, leaving column 0 to the
        // diagram. With the suffix "X", the first value is named "LabelPS_Ua_X".
        grid->addWidget(new QLabel(captions[k], tab), k, 1);
        auto* value = new QLabel(tab);
        value->setObjectName(names[k] + suffix);
        MarkAsValue(value);
        grid->addWidget(value, k, 2);
    }
}

void TFrameDevicePage::MarkAsValue(QLabel* label)
{
    PageLayout::SizeAsValue(label);
    QPalette palette = label->palette();
    for (QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive })
        palette.setColor(group, QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    // The text is cleared here, so a label has to be marked before its first value is set.
    label->clear();
}

// ---- TDeviceRadioGroup ----

namespace {
constexpr const char* PlainTitle = "deviceRadioGroupTitle";
} // namespace

// The plain title is remembered the first time a held value is shown, and later titles are built
// from it, so suffixes do not pile up: "Mode (meter: 7)" becomes "Mode (meter: 9)", and an empty
// `shown` brings back "Mode". After that, a title set directly on the group is replaced at the
// next call.
void ShowHeldValue(QGroupBox& group, const QString& shown)
{
    QVariant plain = group.property(PlainTitle);
    if (!plain.isValid()) {
        if (shown.isEmpty())
            return;
        plain = group.title();
        group.setProperty(PlainTitle, plain);
    }
    group.setTitle(shown.isEmpty() ? plain.toString() : QStringLiteral("%1 (meter: %2)").arg(plain.toString(), shown));
}

TDeviceRadioGroup::TDeviceRadioGroup(
    const QString& name, const QString& caption, const QStringList& items, QWidget* parent, int columns)
    : QGroupBox(caption, parent)
    , Buttons(new QButtonGroup(this))
{
    setObjectName(name);
    auto* layout = new QGridLayout(this);
    const int across = qMax(1, columns);
    for (int k = 0; k < items.size(); ++k) {
        auto* button = new QRadioButton(items[k], this);
        // The button's id is its item index, so the group's checkedId() serves directly as
        // ItemIndex(), with -1 when nothing is checked.
        Buttons->addButton(button, k);
        layout->addWidget(button, k / across, k % across);
    }
    // On a page narrower than its columns need, the items stack in fewer columns.
    PageLayout::MarkItemsAcross(this, across);
    // This signal comes from user clicks only, not from setChecked, so SetItemIndex emits Clicked
    // itself. A click on the item already chosen also arrives here and clears a held value from
    // the title.
    connect(Buttons, &QButtonGroup::idClicked, this, [this] {
        ShowHeldValue(*this, QString());
        emit Clicked();
    });
}

int TDeviceRadioGroup::ItemIndex() const
{
    return Buttons->checkedId();
}

// With 3 items and `first` 1, index 4 chooses nothing and the title shows "(meter: 5)".
void TDeviceRadioGroup::SetItemIndex(int index, int first)
{
    // An index past the last item is a value the meter holds that has no item: none is chosen, and
    // the title shows the meter's word until the user picks an item.
    ShowHeldValue(*this, index >= ItemCount() ? QString::number(index + first) : QString());
    if (index >= ItemCount())
        index = -1;
    // The title is already up to date at this point. Returning here keeps Clicked from being
    // emitted when the choice stays the same, for example when one index past the end follows
    // another.
    if (index == ItemIndex())
        return;
    if (QAbstractButton* button = Buttons->button(index)) {
        button->setChecked(true);
    } else if (QAbstractButton* checked = Buttons->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted for that one step.
        Buttons->setExclusive(false);
        checked->setChecked(false);
        Buttons->setExclusive(true);
    }
    emit Clicked();
}

int TDeviceRadioGroup::ItemCount() const
{
    return static_cast<int>(Buttons->buttons().size());
}

// Items go from the end so that the remaining ids still run from 0 without gaps, which ItemCount()
// and SetItemIndex rely on. With 5 items and a count of 3, ids 4 and 3 are dropped. A count at or
// above the present one does nothing, and a negative one drops all items.
void TDeviceRadioGroup::SetItemCount(int count)
{
    for (int k = ItemCount() - 1; k >= count && k >= 0; --k) {
        QAbstractButton* button = Buttons->button(k);
        // The choice is cleared while the button is still in the group, so listeners get Clicked
        // with ItemIndex() at -1.
        if (button->isChecked())
            SetItemIndex(-1);
        Buttons->removeButton(button);
        // The button is deleted at the end of this pass, not later from the event loop, so this
        // must not run inside a click of a button being dropped.
        const std::unique_ptr<QAbstractButton> gone(button);
    }
}

// ---- List pages ----

QTreeWidget* TFrameDevicePage::AddListView(const QString& name, const QList<std::pair<const char*, int>>& columns,
    const QStringList& captions, QWidget* parent)
{
    auto* list = new QTreeWidget(parent ? parent : this);
    list->setObjectName(name);
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSortingEnabled(false);
    list->header()->setSectionsClickable(false);
    // Grid lines between the cells; the list follows the text size with its rows and heights.
    SizeListByFont(list);
    QStringList headers;
    for (const auto& column : columns)
        headers += QString::fromLatin1(column.first);
    list->setHeaderLabels(headers);
    for (int c = 0; c < columns.size(); ++c)
        list->setColumnWidth(c, columns[c].second);
    FitColumns(list);
    CapToDesignWidth(list);
    for (const QString& caption : captions) {
        auto* item = new QTreeWidgetItem(list);
        // Forced because a new item's cells are already empty: SetCell would otherwise take the
        // empty text as unchanged and leave the cell without its colour.
        for (int c = 0; c < columns.size(); ++c)
            SetCell(item, c, c == 0 ? caption : QString(), true);
    }
    // A list given a parent of its own is not put in any layout here; the caller does that.
    if (!parent)
        static_cast<QVBoxLayout*>(layout())->addWidget(list, 1);
    return list;
}

QPushButton* TFrameDevicePage::AddSaveButton(QWidget* parent, QTreeWidget* list)
{
    auto* button = new QPushButton(QStringLiteral("Save"), parent);
    button->setObjectName(QStringLiteral("ButtonSave"));
    button->setToolTip(QStringLiteral("Save to File"));
    // The list is held by plain pointer, so it must exist for as long as the button can be
    // clicked.
    connect(button, &QPushButton::clicked, this, [this, list] { SaveList(list); });
    return button;
}

QColor TFrameDevicePage::CellColour(const QTreeWidget*, int, const QString&) const
{
    return QColor(0, 0, 255);
}

// The colour is worked out only when the text is written. If an override of CellColour depends on
// anything besides the text, a change in that needs a forced call. During a base class
// constructor, the overrides of classes derived from it are not yet in effect.
void TFrameDevicePage::SetCell(QTreeWidgetItem* item, int column, const QString& text, bool force) const
{
    if (!item || (!force && item->text(column) == text))
        return;
    item->setText(column, text);
    item->setForeground(column, CellColour(item->treeWidget(), column, text));
}

void TFrameDevicePage::SaveList(const QTreeWidget* list)
{
    SaveListWithDialog(list, QStringLiteral("xls"), SaveFolder);
}
