#include "frmDeviceUI.h"

#include "PageWheelGuard.h"
#include "Prompts.h"
#include "SettingsPageHold.h"
#include "frmDevicePage.h"

#include <QComboBox>
#include <QCoreApplication>

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

int TextSizeIndex = 1;

namespace {

// The text size a control was scaled to (ApplyTextSize), 0 for none.
constexpr const char* AppliedTextSize = "appliedTextSize";

constexpr int ExplorerBarWidth = 184;

int Scaled(int value, double ratio)
{
    return static_cast<int>(std::lround(value * ratio));
}

void ScaleWidget(QWidget* widget, double ratio, bool isControl, int points)
{
    if (widget->property(KeepsDesignSize).toBool())
        return;
    const QRect g = widget->geometry();
    widget->setGeometry(
        Scaled(g.x(), ratio), Scaled(g.y(), ratio), Scaled(g.width(), ratio), Scaled(g.height(), ratio));
    if (isControl) {
        QFont font = widget->font();
        font.setPointSize(points);
        widget->setFont(font);
    } else if (widget->testAttribute(Qt::WA_SetFont) && widget->font().pointSizeF() > 0) {
        // A control drawn in a font of its own keeps its size relative to the designed 8 pt.
        QFont font = widget->font();
        font.setPointSizeF(font.pointSizeF() * ratio);
        widget->setFont(font);
    }
    for (QWidget* child : widget->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        ScaleWidget(child, ratio, false, points);
}

int NodeLevel(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent())
        ++level;
    return level;
}

// The width at which the widest item shows whole in the list box's edit field: Qt's preferred
// width falls a pixel or two short of the field the style leaves at the larger text sizes.
int ComboWidthForWidestItem(const QComboBox* combo)
{
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.frame = combo->hasFrame();
    option.editable = combo->isEditable();
    // Room enough that the style's frame and arrow are all the field gives up.
    option.rect = QRect(0, 0, 1000, combo->sizeHint().height());
    const QRect field
        = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int widest = 0;
    for (int k = 0; k < combo->count(); ++k) {
        // A blank at the end shows nothing.
        QString text = combo->itemText(k);
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        widest = std::max(widest, combo->fontMetrics().horizontalAdvance(text));
    }
    // Qt's two pixels beside the text, inside the field.
    return widest + 2 + option.rect.width() - field.width();
}

} // namespace

void ApplyTextSize(QWidget* control, int textSizeIndex)
{
    static constexpr int Points[] = { 8, 10, 12, 16, 20, 24 };
    if (!control || textSizeIndex < 1 || textSizeIndex > 6)
        return;
    // Scaling is not idempotent (geometry and a control's own fonts grow by the ratio each time): a
    // page that applied the size itself is not scaled again when the page host applies it.
    if (control->property(AppliedTextSize).toInt() == textSizeIndex)
        return;
    control->setProperty(AppliedTextSize, textSizeIndex);
    const int points = Points[textSizeIndex - 1];
    ScaleWidget(control, points / 8.0, true, points);
    // A row of captions and values laid out inside a page's column takes the column's spacing, which
    // is none: a caption would run into its value ("SOE Records fromQEM-IOA1").
    if (control->layout())
        for (QHBoxLayout* row : control->findChildren<QHBoxLayout*>())
            if (row->spacing() == 0)
                row->setSpacing(6);
    // A list box keeps the least width it worked out in the font it had before (Qt renews only its
    // preferred size on a font change), and a layout short of room would cut its text to that width;
    // one held to its design width would cut it too. It is held to what its items need now.
    for (QComboBox* combo : control->findChildren<QComboBox*>()) {
        if (combo->count() == 0)
            continue;
        const int need = std::max(combo->sizeHint().width(), ComboWidthForWidestItem(combo));
        if (combo->maximumWidth() < need)
            combo->setMaximumWidth(need);
        if (combo->minimumWidth() < need)
            combo->setMinimumWidth(need);
    }
}

void ApplyTextSize(QWidget* control)
{
    ApplyTextSize(control, TextSizeIndex);
}

namespace {

// Room around a node's text: the style's text margin on each side.
int NodeTextMargins(const QTreeView* tree)
{
    return 2 * (tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1);
}

// Where a node's text starts in its row: its level's indentation.
int NodeIndent(const QTreeView* tree, const QModelIndex& index)
{
    int level = tree->rootIsDecorated() ? 1 : 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    return level * tree->indentation();
}

// The least width of a tree's column: each node's longest word whole after its indentation.
int NodeLeastWidth(const QTreeWidget* tree)
{
    const QFontMetrics metrics(tree->font());
    int least = 0;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
        int word = 0;
        for (const QString& part : (*it)->text(0).split(QLatin1Char(' '), Qt::SkipEmptyParts))
            word = std::max(word, metrics.horizontalAdvance(part));
        least = std::max(least, NodeIndent(tree, tree->indexFromItem(*it)) + word + NodeTextMargins(tree) + 1);
    }
    return least;
}

// A node's row as tall as its text's lines wrapped at its blanks to the column's width.
class TNodeWrapDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const auto* tree = qobject_cast<const QTreeView*>(parent());
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        if (!tree || item.text.isEmpty())
            return size;
        const int width
            = std::max(1, tree->columnWidth(index.column()) - NodeIndent(tree, index) - NodeTextMargins(tree));
        const int lines
            = item.fontMetrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, item.text).height();
        size.setHeight(std::max(size.height(), lines + size.height() - item.fontMetrics.height()));
        return size;
    }
};

// Keeps a tree's column as wide as its view, or as its longest word where that is wider (the tree
// then scrolls sideways to it), and its rows as tall as their wrapped lines at that width.
class TNodeWrap : public QObject {
public:
    explicit TNodeWrap(QTreeWidget* tree)
        : QObject(tree)
        , Tree(tree)
    {
        tree->setItemDelegate(new TNodeWrapDelegate(tree));
        tree->setWordWrap(true);
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(QHeaderView::Fixed);
        Viewport = tree->viewport();
        Viewport->installEventFilter(this);
        tree->installEventFilter(this);
        Pending.setSingleShot(true);
        Pending.setInterval(0);
        connect(&Pending, &QTimer::timeout, this, [this] { Apply(); });
        QAbstractItemModel* model = tree->model();
        const auto schedule = [this] { Pending.start(); };
        connect(model, &QAbstractItemModel::dataChanged, this, schedule);
        connect(model, &QAbstractItemModel::rowsInserted, this, schedule);
        connect(model, &QAbstractItemModel::rowsRemoved, this, schedule);
        connect(tree, &QTreeView::expanded, this, schedule);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((watched == Viewport && event->type() == QEvent::Resize)
            || (watched == Tree && (event->type() == QEvent::FontChange || event->type() == QEvent::Show)))
            Pending.start();
        return false;
    }

private:
    void Apply()
    {
        const int width = std::max(Tree->viewport()->width(), NodeLeastWidth(Tree));
        if (Tree->columnWidth(0) != width || Tree->font() != Font) {
            Font = Tree->font();
            Tree->setColumnWidth(0, width);
            // The rows' heights follow the lines their texts take at the new width.
            Tree->doItemsLayout();
        }
    }

    QTreeWidget* Tree;
    // Known from the start: the tree is gone in part when its viewport goes.
    QObject* Viewport = nullptr;
    QFont Font;
    QTimer Pending;
};

QTreeWidget* MakeTree(const QString& name, QWidget* parent)
{
    auto* layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setIndentation(19);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // A node longer than the bar (a date stamp the meter reports) wraps at its blanks into further
    // lines, never cut to "..."; a word longer than the bar scrolls the tree sideways.
    new TNodeWrap(tree);
    // The selection stays visible while the tree has no focus.
    QPalette palette = tree->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(
        QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
    tree->setPalette(palette);
    layout->addWidget(tree);
    return tree;
}

// Widens the explorer bar to the longest word of the tree on show, up to a third of the window: a
// node wraps at its blanks, but a word would be cut at the bar's edge, and a window with room to
// spare should not make a person scroll the bar to read it. A long node (a date stamp the meter
// reports) takes further lines and leaves the bar as it is. The bar never narrows here (a width the
// user dragged stays), and a hidden bar stays hidden.
class TExplorerBarFit : public QObject {
public:
    TExplorerBarFit(QSplitter* splitter, QTabWidget* tabs, std::initializer_list<QTreeWidget*> trees)
        : QObject(splitter)
        , Splitter(splitter)
        , Tabs(tabs)
    {
        Pending.setSingleShot(true);
        Pending.setInterval(0);
        connect(&Pending, &QTimer::timeout, this, [this] { Fit(); });
        const auto schedule = [this] { Pending.start(); };
        splitter->installEventFilter(this);
        connect(tabs, &QTabWidget::currentChanged, this, schedule);
        for (QTreeWidget* tree : trees) {
            QAbstractItemModel* model = tree->model();
            connect(model, &QAbstractItemModel::dataChanged, this, schedule);
            connect(model, &QAbstractItemModel::rowsInserted, this, schedule);
            connect(tree, &QTreeView::expanded, this, schedule);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == Splitter && event->type() == QEvent::Resize)
            Pending.start();
        return false;
    }

private:
    void Fit()
    {
        auto* tree = Tabs->currentWidget() ? Tabs->currentWidget()->findChild<QTreeWidget*>() : nullptr;
        QList<int> sizes = Splitter->sizes();
        if (!tree || sizes.size() < 2 || sizes[0] == 0 || !Splitter->isVisible())
            return;
        // The bar around the tree's viewport (tabs, frames, a scroll bar) stays as it is.
        const int need = NodeLeastWidth(tree) + sizes[0] - tree->viewport()->width();
        const int bar = std::min(need, (sizes[0] + sizes[1]) / 3);
        if (bar <= sizes[0])
            return;
        sizes[1] -= bar - sizes[0];
        sizes[0] = bar;
        Splitter->setSizes(sizes);
    }

    QSplitter* Splitter;
    QTabWidget* Tabs;
    QTimer Pending;
};

// Every page the page host holds is drawn at the chosen text size, whichever family, page base or
// road built it (a page that never applied the size itself stayed at 8 pt): the size is applied
// as the page is polished, after its constructor and before it is first shown.
class TPageTextSize : public QObject {
public:
    explicit TPageTextSize(QWidget* host)
        : QObject(host)
    {
        host->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildPolished)
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                ApplyTextSize(static_cast<QWidget*>(child));
        return false;
    }
};

// A page newly put in the page host starts at its top and left: the view would otherwise keep the
// scroll position of the page before it (a settings page scrolled to its foot opening the next one
// with its first group out of view), whichever tab and family built it.
class TPageStartsAtTop : public QObject {
public:
    TPageStartsAtTop(QScrollArea* area, QWidget* host)
        : QObject(host)
        , Area(area)
    {
        host->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) {
            ToTop();
            // Once the new page is laid out too: its size may move the bars again.
            QTimer::singleShot(0, this, [this] { ToTop(); });
        }
        return false;
    }

private:
    void ToTop()
    {
        if (!Area)
            return;
        Area->verticalScrollBar()->setValue(0);
        Area->horizontalScrollBar()->setValue(0);
    }

    QPointer<QScrollArea> Area;
};

} // namespace

TDeviceWindowParts BuildDeviceWindowParts(QWidget* window)
{
    TDeviceWindowParts p;
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    p.Panel1 = new QFrame(window);
    p.Panel1->setObjectName(QStringLiteral("Panel1"));
    p.Panel1->setFrameShape(QFrame::Box);
    p.Panel1->setLineWidth(1);
    outer->addWidget(p.Panel1);

    auto* panelLayout = new QHBoxLayout(p.Panel1);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    p.Splitter1 = new QSplitter(Qt::Horizontal, p.Panel1);
    p.Splitter1->setObjectName(QStringLiteral("Splitter1"));
    p.Splitter1->setHandleWidth(3);
    p.Splitter1->setChildrenCollapsible(true);
    panelLayout->addWidget(p.Splitter1);

    p.PageControlIndex = new QTabWidget(p.Splitter1);
    p.PageControlIndex->setObjectName(QStringLiteral("PageControlIndex"));
    p.TabSheetDataView = new QWidget;
    p.TabSheetDataView->setObjectName(QStringLiteral("TabSheetDataView"));
    p.TabSheetParaSet = new QWidget;
    p.TabSheetParaSet->setObjectName(QStringLiteral("TabSheetParaSet"));
    p.PageControlIndex->addTab(p.TabSheetDataView, QCoreApplication::translate("TFormDeviceUI", "Readings"));
    p.PageControlIndex->addTab(p.TabSheetParaSet, QCoreApplication::translate("TFormDeviceUI", "Settings"));
    p.TreeViewData = MakeTree(QStringLiteral("TreeViewData"), p.TabSheetDataView);
    p.TreeViewSettings = MakeTree(QStringLiteral("TreeViewSettings"), p.TabSheetParaSet);

    p.Panel56 = new QWidget(p.Splitter1);
    p.Panel56->setObjectName(QStringLiteral("Panel56"));
    auto* pageLayout = new QVBoxLayout(p.Panel56);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    p.LabelSheetPath = new QLabel(p.Panel56);
    p.LabelSheetPath->setObjectName(QStringLiteral("LabelSheetPath"));
    p.LabelSheetPath->setFixedHeight(17);
    p.LabelSheetPath->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    pageLayout->addWidget(p.LabelSheetPath);
    p.PageControlData = new QTabWidget(p.Panel56);
    p.PageControlData->setObjectName(QStringLiteral("PageControlData"));
    p.PageControlData->setMinimumSize(50, 50);
    p.PageControlData->tabBar()->hide();
    // A page larger than the window (tiled windows, a small screen, a large text size) scrolls
    // rather than cutting its captions off.
    p.PageScroll = new QScrollArea;
    p.PageScroll->setObjectName(QStringLiteral("PageScroll"));
    p.PageScroll->setWidgetResizable(true);
    p.PageScroll->setFrameShape(QFrame::NoFrame);
    p.PageHost = new QWidget;
    p.PageHost->setObjectName(QStringLiteral("PageHost"));
    auto* hostLayout = new QVBoxLayout(p.PageHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    p.PageScroll->setWidget(p.PageHost);
    PageWheelGuard::Install(p.PageHost);
    new TPageStartsAtTop(p.PageScroll, p.PageHost);
    new TPageTextSize(p.PageHost);
    p.PageControlData->addTab(p.PageScroll, QString());
    pageLayout->addWidget(p.PageControlData, 1);

    p.Splitter1->setStretchFactor(0, 0);
    p.Splitter1->setStretchFactor(1, 1);
    p.Splitter1->setSizes({ ExplorerBarWidth, window->width() - ExplorerBarWidth - 3 });
    new TExplorerBarFit(p.Splitter1, p.PageControlIndex, { p.TreeViewData, p.TreeViewSettings });

    p.TimerOnShow = new QTimer(window);
    p.TimerOnShow->setObjectName(QStringLiteral("TimerOnShow"));
    p.TimerOnShow->setInterval(100);
    return p;
}

void ConnectDeviceWindowParts(QWidget* window, const TDeviceWindowParts& parts, std::function<void()> pageChange,
    std::function<void(QTreeWidgetItem*)> dataChange, std::function<void(QTreeWidgetItem*)> settingsChange)
{
    QObject::connect(parts.PageControlIndex, &QTabWidget::currentChanged, window, std::move(pageChange));
    QObject::connect(parts.TreeViewData, &QTreeWidget::currentItemChanged, window,
        [dataChange = std::move(dataChange)](QTreeWidgetItem* node) {
            if (node)
                dataChange(node);
        });
    QObject::connect(parts.TreeViewSettings, &QTreeWidget::currentItemChanged, window,
        [settingsChange = std::move(settingsChange)](QTreeWidgetItem* node) {
            if (node)
                settingsChange(node);
        });
}

void ShowPagePathOf(TDeviceWindowParts& parts, QTreeWidgetItem* node)
{
    if (!node)
        return;
    QString tab = QStringLiteral("??");
    if (node->treeWidget() == parts.TreeViewData)
        tab = parts.PageControlIndex->tabText(parts.PageControlIndex->indexOf(parts.TabSheetDataView));
    else if (node->treeWidget() == parts.TreeViewSettings)
        tab = parts.PageControlIndex->tabText(parts.PageControlIndex->indexOf(parts.TabSheetParaSet));
    parts.ShownPagePath = tab + QStringLiteral(" > ") + TFormDeviceUI::NodePath(node);
    parts.LabelSheetPath->setText(parts.ShownPagePath);
}

void ShowSelectedPage(TDeviceWindowParts& parts, bool rebuild)
{
    if (!parts.PageControlIndex)
        return;
    QTreeWidget* tree = nullptr;
    QWidget* tab = parts.PageControlIndex->currentWidget();
    if (tab == parts.TabSheetDataView)
        tree = parts.TreeViewData;
    else if (tab == parts.TabSheetParaSet)
        tree = parts.TreeViewSettings;
    if (!tree)
        return;
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        TFormDeviceUI::SelectFirstNodeAtLevel(tree, -1);
        return;
    }
    const QString caption = parts.PageControlIndex->tabText(parts.PageControlIndex->indexOf(tab));
    if (!rebuild && parts.ShownPagePath == caption + QStringLiteral(" > ") + TFormDeviceUI::NodePath(node))
        return;
    tree->setCurrentItem(nullptr);
    tree->setCurrentItem(node);
}

void ShowDeviceWindowExplorerBar(QSplitter* splitter, bool show)
{
    const int total = splitter->width() - splitter->handleWidth();
    const int bar = show ? ExplorerBarWidth : 0;
    splitter->setSizes({ bar, qMax(total - bar, 0) });
}

TFormDeviceUI::TFormDeviceUI(TFormDeviceLogic& owner)
    : QWidget(owner.DeviceForm())
    , Logic(owner)
{
    setObjectName(QStringLiteral("FormDeviceUI"));
    resize(756, 425);
    static_cast<TDeviceWindowParts&>(*this) = BuildDeviceWindowParts(this);
    // The tab control has no "changing" event: its tab bar's clicks and keys are checked first.
    PageControlIndex->tabBar()->installEventFilter(this);
    PageControlIndex->installEventFilter(this);
    connect(TimerOnShow, &QTimer::timeout, this, &TFormDeviceUI::TimerOnShowTimer);

    ConnectDeviceWindowParts(
        this, *this, [this] { PageControlIndexChange(); }, [this](QTreeWidgetItem* node) { TreeViewDataChange(node); },
        [this](QTreeWidgetItem* node) { TreeViewSettingsChange(node); });
}

TFormDeviceUI::~TFormDeviceUI()
{
    // The page may reach the logic form and this frame while it goes: free it while both exist.
    OwnedPage.reset();
    PageFrame = nullptr;
    for (QWidget* retired : PageHost->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (retired->property("retiredPage").toBool())
            const std::unique_ptr<QWidget> going(retired);
}

void TFormDeviceUI::FormCreate()
{
    PageFrame = nullptr;
    PageIndex = 0;
    BuildPageTrees();
    TimerOnShow->start();
}

bool TFormDeviceUI::IsConnectionRunning() const
{
    return Logic.ConnectionRunning();
}

// ---- Hooks ----

void TFormDeviceUI::BuildPageTrees() { }

void TFormDeviceUI::SelectFirstPages()
{
    SelectFirstNodeAtLevel(TreeViewSettings, -1);
    SelectFirstNodeAtLevel(TreeViewData, -1);
    // The Readings node may have been selected before (the first reading page that logging shows,
    // a text size change): selecting it again changed nothing, and the Settings page is on show.
    ShowSelectedPage(*this, false);
    // A window built again for the meter's model or firmware shows the page the user had chosen,
    // where its trees still have it (kept on the form by ApplyDetectedModel).
    const QStringList kept = Logic.property("keptPage").toStringList();
    if (kept.size() != 2)
        return;
    Logic.setProperty("keptPage", QVariant());
    const bool settings = kept[0] == QLatin1String("Settings");
    QTreeWidget* tree = settings ? TreeViewSettings : TreeViewData;
    QTreeWidgetItem* node = FindNodeByPath(tree, kept[1]);
    if (!node || node->childCount() > 0)
        return;
    PageControlIndex->setCurrentWidget(settings ? TabSheetParaSet : TabSheetDataView);
    tree->setCurrentItem(node);
    ShowSelectedPage(*this, false);
}

QWidget* TFormDeviceUI::CreatePageFrame(int index)
{
    Q_UNUSED(index);
    return nullptr;
}

void TFormDeviceUI::PageFrameCreated()
{
    ApplyCommandEnabling();
    UpdatePageEnabling();
}

void TFormDeviceUI::ApplyCommandEnabling()
{
    TFrameDevicePage::EnableCommandControls(PageFrame, IsConnectionRunning());
}

void TFormDeviceUI::UpdatePageEnabling() { }

void TFormDeviceUI::HandleExceptionReply(std::uint8_t, int) { }

void TFormDeviceUI::HandleCoilStatus(std::uint16_t, const QList<bool>&) { }

void TFormDeviceUI::HandleInputStatus(std::uint16_t, const QList<bool>&) { }

void TFormDeviceUI::HandleRegisterReply(std::uint16_t, const QList<std::uint16_t>&) { }

void TFormDeviceUI::HandleWriteReply(std::uint16_t, std::uint16_t) { }

// Moving the focus away ends an edit in progress, so that the page sees what was typed.
void TFormDeviceUI::LoadSettingsToPage()
{
    PageControlIndex->setFocus();
}

void TFormDeviceUI::StoreSettingsFromPage()
{
    PageControlIndex->setFocus();
}

void TFormDeviceUI::ShowSettingsPage(const QString& path)
{
    QTreeWidgetItem* node = FindNodeByPath(TreeViewSettings, path);
    if (!node)
        return;
    SelectingByProgram = true;
    {
        // A tab switch by the program is not the user's: it must not rebuild the page.
        const QSignalBlocker blocker(PageControlIndex);
        PageControlIndex->setCurrentWidget(TabSheetParaSet);
    }
    // Selecting the node that is already current would change nothing: the page of that node may
    // not be on show (the Readings tab was), so it is selected anew.
    if (TreeViewSettings->currentItem() == node)
        TreeViewSettings->setCurrentItem(nullptr);
    TreeViewSettings->setCurrentItem(node);
    SelectingByProgram = false;
}

// ---- Pages ----

void TFormDeviceUI::ShowPage(int index)
{
    if (OwnedPage && Prompts::BoxesOpen() > 0) {
        // A handler of the page may wait below for a box to close: the page goes out of sight now
        // and is freed once every box is closed and the code that opened it has returned.
        QWidget* retired = OwnedPage.release();
        retired->hide();
        PageHost->layout()->removeWidget(retired);
        retired->setProperty("retiredPage", true);
        Prompts::WhenNoBoxOpen(retired, [retired] { const std::unique_ptr<QWidget> going(retired); });
    }
    OwnedPage.reset();
    PageFrame = nullptr;
    QWidget* frame = CreatePageFrame(index);
    if (!frame)
        return;
    OwnedPage.reset(frame);
    PageFrame = frame;
    PageIndex = index;
    if (frame->parentWidget() != PageHost)
        frame->setParent(PageHost);
    PageHost->layout()->addWidget(frame);
    frame->show();
    PageFrameCreated();
}

void TFormDeviceUI::ShowPagePath(QTreeWidgetItem* node)
{
    ShowPagePathOf(*this, node);
}

void TFormDeviceUI::SelectFirstNodeAtLevel(QTreeWidget* tree, int level)
{
    QTreeWidgetItem* node = tree ? tree->topLevelItem(0) : nullptr;
    while (node) {
        if (NodeLevel(node) == level || node->childCount() == 0) {
            tree->setCurrentItem(node);
            return;
        }
        node = node->child(0);
    }
}

void TFormDeviceUI::DeleteTreeNodes(QTreeWidget* tree, const QString& text, bool exact)
{
    if (!tree)
        return;
    for (;;) {
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const QString t = (*it)->text(0);
            if (exact ? t == text : t.contains(text, Qt::CaseSensitive)) {
                found = *it;
                break;
            }
        }
        if (!found)
            return;
        QTreeWidgetItem* parent = found->parent();
        std::unique_ptr<QTreeWidgetItem> taken(parent ? parent->takeChild(parent->indexOfChild(found))
                                                      : tree->takeTopLevelItem(tree->indexOfTopLevelItem(found)));
    }
}

QString TFormDeviceUI::NodePath(const QTreeWidgetItem* node)
{
    QString path;
    for (const QTreeWidgetItem* n = node; n; n = n->parent())
        path = n == node ? n->text(0) : n->text(0) + QStringLiteral(" > ") + path;
    return path;
}

QTreeWidgetItem* TFormDeviceUI::FindNodeByPath(QTreeWidget* tree, const QString& path)
{
    if (!tree)
        return nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (NodePath(*it) == path)
            return *it;
    return nullptr;
}

void TFormDeviceUI::ShowReadingsNodePage(QTreeWidgetItem* node, int index)
{
    if (!node)
        return;
    if (!PageChangeAllowed()) {
        // Back to the node of the page on show, without showing it again; and once more after the
        // event that chose the node: a click makes its node current first and selects its row
        // after, which would leave the refused node highlighted.
        const auto back = [this] {
            const QSignalBlocker blocker(TreeViewData);
            TreeViewData->setCurrentItem(FindNodeByPath(TreeViewData, LastDataPath));
        };
        back();
        QMetaObject::invokeMethod(this, back, Qt::QueuedConnection);
        return;
    }
    if (index < 0)
        return;
    ShowPage(index);
    ShowPagePath(node);
    LastDataPath = NodePath(node);
    // Only the page on show asks: a node chosen behind the Settings tab reads when its tab is shown.
    if (PageControlIndex->currentWidget() == TabSheetDataView)
        Logic.QueuePageReads();
}

void TFormDeviceUI::ShowSettingsNodePage(QTreeWidgetItem* node, int index)
{
    if (!node || index < 0)
        return;
    ShowPage(index);
    ShowPagePath(node);
    const qsizetype before = Logic.CommandQueue.size();
    // Only the page on show asks: the first Settings node, chosen while a window is built with its
    // Readings page on show, reads when the Settings tab is shown.
    if (!SelectingByProgram && PageControlIndex->currentWidget() == TabSheetParaSet)
        Logic.QueuePageReads();
    Logic.PageReadsQueued(Logic.CommandQueue.mid(before));
}

bool NodeMatches(const QTreeWidgetItem* node, const char* text, const char* parent)
{
    if (!node || node->text(0) != QLatin1String(text))
        return false;
    if (!parent || !*parent)
        return true;
    return node->parent() && node->parent()->text(0) == QLatin1String(parent);
}

void TFormDeviceUI::ShowExplorerBar(bool show)
{
    ShowDeviceWindowExplorerBar(Splitter1, show);
}

void TFormDeviceUI::PageControlIndexChange()
{
    ShowSelectedPage(*this, true);
}

void TFormDeviceUI::TreeViewDataChange(QTreeWidgetItem* node)
{
    Q_UNUSED(node);
}

void TFormDeviceUI::TreeViewSettingsChange(QTreeWidgetItem* node)
{
    Q_UNUSED(node);
}

namespace {

// Whether another device window, maximised and active, covers this one wholly: then nothing of
// it can be seen until it is activated or the windows are arranged anew.
bool CoveredByMaximisedWindow(const QWidget& window)
{
    const QWidget* w = &window;
    while (w && !qobject_cast<const QMdiSubWindow*>(w))
        w = w->parentWidget();
    const auto* sub = qobject_cast<const QMdiSubWindow*>(w);
    const QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    const QMdiSubWindow* active = area ? area->activeSubWindow() : nullptr;
    return active && active != sub && active->isMaximized() && !sub->isMinimized();
}

} // namespace

void TFormDeviceUI::TimerOnShowTimer()
{
    TimerOnShow->stop();
    // A window behind a maximised one builds its first pages when it is first drawn: at start-up
    // with many devices that spares building (and reading) pages nobody sees.
    if (CoveredByMaximisedWindow(*this)) {
        FirstPagesDeferred = true;
        installEventFilter(this); // once: a second install only moves it to the front
        return;
    }
    FirstPagesDeferred = false;
    for (QTreeWidget* tree : { TreeViewSettings, TreeViewData }) {
        tree->expandAll();
        if (QTreeWidgetItem* first = tree->topLevelItem(0))
            tree->scrollToItem(first);
    }
    SelectFirstPages();
}

bool TFormDeviceUI::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (FirstPagesDeferred && event->type() == QEvent::Paint) {
            removeEventFilter(this);
            // Not from within the paint: the pages are built on the next turn of the event loop.
            QTimer::singleShot(0, this, [this] {
                if (FirstPagesDeferred)
                    TimerOnShowTimer();
            });
        }
        return QWidget::eventFilter(watched, event);
    }
    QTabBar* bar = PageControlIndex ? PageControlIndex->tabBar() : nullptr;
    if (!bar || (watched != bar && watched != PageControlIndex))
        return QWidget::eventFilter(watched, event);
    bool switching = false;
    if (watched == bar && event->type() == QEvent::MouseButtonPress) {
        const int tab = bar->tabAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        switching = tab >= 0 && tab != bar->currentIndex();
    } else if (watched == bar && event->type() == QEvent::Wheel) {
        switching = true;
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
            switching = watched == bar;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            switching = ctrl;
            break;
        default:
            break;
        }
    }
    if (switching) {
        bool allow = true;
        PageControlIndexChanging(allow);
        if (!allow)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFormDeviceUI::ShowFirstReadingPage()
{
    if (PageControlIndex && TabSheetDataView)
        PageControlIndex->setCurrentWidget(TabSheetDataView);
    if (TreeViewData)
        SelectFirstNodeAtLevel(TreeViewData, -1);
    // The first leaf may have been selected already while another page is on show.
    ShowSelectedPage(*this, false);
}
