#pragma once

#include "DeviceWindowLink.h"
#include "frmDeviceLogic.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <span>

class QFrame;
class QLabel;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The chosen text size, 1-6 (8, 10, 12, 16, 20, 24 pt); the main window sets it.
extern int TextSizeIndex;

// Scales a window or page frame to a text size: position, size and every child by the ratio of
// the size's points to 8 (controls are designed at 8 pt), and the font to that size. An index
// outside 1-6, or the size the control was scaled to already, leaves it untouched. The one-argument
// form uses TextSizeIndex. The page host applies it to every page it holds as the page is polished.
void ApplyTextSize(QWidget* control, int textSizeIndex);
void ApplyTextSize(QWidget* control);
// A widget drawn to its own fixed design (a chart frame whose scale labels stand on its panes at
// fixed places) keeps its design size and 8 pt font at every text size: scaled, its labels ran over
// one another and out of its panes. Set as a property (true) on the widget.
inline constexpr const char* KeepsDesignSize = "keepsDesignSize";

// The parts of a device window: on the left a tab control with the Readings and Settings trees,
// on the right the path label and the page host (in a scroll area); the one-shot first-show timer
// (100 ms, not started). Built into `window`, which gets them as children. The device windows
// derive from it, so that the components are their fields (object names as given).
struct TDeviceWindowParts {
    QFrame* Panel1 = nullptr;
    QTabWidget* PageControlIndex = nullptr;
    QWidget* TabSheetDataView = nullptr;
    QWidget* TabSheetParaSet = nullptr;
    QTreeWidget* TreeViewData = nullptr;
    QTreeWidget* TreeViewSettings = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel56 = nullptr;
    QLabel* LabelSheetPath = nullptr;
    QTabWidget* PageControlData = nullptr;
    QScrollArea* PageScroll = nullptr;
    QWidget* PageHost = nullptr;
    QTimer* TimerOnShow = nullptr;
    // The node whose page is on show, as the path label names it ("Readings > Energy > Real-Time");
    // empty before the first page.
    QString ShownPagePath;
};
TDeviceWindowParts BuildDeviceWindowParts(QWidget* window);
// The path label of a tree node: the caption of the tab that holds its tree ("??" for any other
// tree), " > " and the node path; nothing for nullptr. Also records the node as the one whose page
// is on show.
void ShowPagePathOf(TDeviceWindowParts& parts, QTreeWidgetItem* node);
// Makes the page on show the page the tree of the tab on show selects: the tree's selected node
// (its first leaf when none is) is selected anew, so that the tree's change handler builds its page.
// A node whose page is already on show is left alone unless `rebuild` is set (the text size changed,
// or the other tab's page was on show). A tree selects a node by itself, e.g. when it is filled or
// gets the focus, without the page following: this is the one way back to what the tree shows.
void ShowSelectedPage(TDeviceWindowParts& parts, bool rebuild);
// Connects the tab control and the two trees of a device window to its change handlers; a tree's
// handler is called only for a node that became selected.
void ConnectDeviceWindowParts(QWidget* window, const TDeviceWindowParts& parts, std::function<void()> pageChange,
    std::function<void(QTreeWidgetItem*)> dataChange, std::function<void(QTreeWidgetItem*)> settingsChange);
// The tree of a device window a node is in.
enum class TPageTree { Readings, Settings };

// A row of a window's page table: a page index and how the window builds its frame (nullptr while
// the page is not built yet: the window then shows an empty page; see CreatePageFromTable). A window
// that finds a node's page in the same table also names the node: its tree, its text and its
// parent's text ("" for a root node); one that finds it otherwise leaves them out. `Owner` is what a
// page is built with (TPageOwner: the page host and the family's logic form).
template <class Owner, class Page> struct TPageRow {
    int PageIndex;
    Page* (*Create)(Owner& owner);
    TPageTree Tree = TPageTree::Readings;
    const char* Text = "";
    const char* Parent = "";
};

// A row of a node-to-page table: a tree node's text, its parent's text ("" for any parent) and the
// page it shows.
struct TNodePageRow {
    const char* Text;
    const char* Parent;
    int PageIndex;
};
// `node` has the text `text` and, unless `parent` is empty, a parent with the text `parent`.
bool NodeMatches(const QTreeWidgetItem* node, const char* text, const char* parent = "");
// The page of `node` in `table`, whose rows (with Text, Parent and PageIndex) are tested in order,
// those that `applies` refuses left out; -1 for none (a group node) or no node.
template <class Row, class Applies>
int NodePageIndex(std::span<const Row> table, const QTreeWidgetItem* node, Applies applies)
{
    if (node)
        for (const Row& row : table)
            if (applies(row) && NodeMatches(node, row.Text, row.Parent))
                return row.PageIndex;
    return -1;
}
inline int NodePageIndex(std::span<const TNodePageRow> table, const QTreeWidgetItem* node)
{
    return NodePageIndex(table, node, [](const TNodePageRow&) { return true; });
}

// The tree panel of a device window shown at its width, or hidden.
void ShowDeviceWindowExplorerBar(QSplitter* splitter, bool show);

// The device window: the frame that fills a device's logic form and shows one page at a time.
// On the left a tab control holds the Readings and Settings trees, whose leaves name the pages;
// on the right a path label and the page host show the page frame of the selected leaf. Only one
// page frame exists at a time: it is built when its leaf is selected and freed when another page
// is chosen (ShowPage). Each family derives its window and overrides the hooks, which are listed
// in slot order.
//
// Life: construct, then FormCreate() once (builds the trees through the family's BuildPageTrees,
// which a base constructor could not dispatch to, and starts TimerOnShow, whose first tick selects
// the first pages). DeviceWindowClassOf<T>() gives the logic form a window class that does both.
class TFormDeviceUI : public QWidget, public TDeviceWindowLink, public TDeviceWindowParts {
    Q_OBJECT

public:
    explicit TFormDeviceUI(TFormDeviceLogic& owner);
    ~TFormDeviceUI() override;

    void FormCreate();

    // The logic form this window belongs to.
    TFormDeviceLogic& LogicForm() const { return Logic; }
    // The device is attached to a connection that polls.
    bool IsConnectionRunning() const;

    // TDeviceWindowLink
    QWidget* Widget() override { return this; }
    int CurrentPageIndex() const override { return PageIndex; }

    // Hooks, in slot order.
    virtual void BuildPageTrees();
    virtual void SelectFirstPages();
    // The page frame of a page index, with PageHost as parent; nullptr when there is none.
    virtual QWidget* CreatePageFrame(int index);
    // The page-change guard: false (after telling the user) while the page on show may not be left,
    // e.g. while it reads a meter's log. The tab control asks it before it shows the other tree;
    // a family's TreeViewDataChange asks it before it leaves the page.
    virtual bool PageChangeAllowed() { return true; }
    void PageControlIndexChanging(bool& allowChange) { allowChange = PageChangeAllowed(); }
    void PageFrameCreated() override;
    void UpdatePageEnabling() override;
    void ApplyCommandEnabling() override;
    void HandleExceptionReply(std::uint8_t funcCode, int exceptionCode) override;
    void HandleCoilStatus(std::uint16_t startAddr, const QList<bool>& values) override;
    void HandleInputStatus(std::uint16_t startAddr, const QList<bool>& values) override;
    void HandleRegisterReply(std::uint16_t startAddr, const QList<std::uint16_t>& values) override;
    void HandleWriteReply(std::uint16_t startAddr, std::uint16_t dataCount) override;
    void LoadSettingsToPage() override;
    void StoreSettingsFromPage() override;
    void ShowSettingsPage(const QString& path) override;
    void ShowFirstReadingPage() override;

    void ShowPage(int index);
    void ShowPagePath(QTreeWidgetItem* node);
    static void SelectFirstNodeAtLevel(QTreeWidget* tree, int level);
    static void DeleteTreeNodes(QTreeWidget* tree, const QString& text, bool exact);
    static QString NodePath(const QTreeWidgetItem* node);
    static QTreeWidgetItem* FindNodeByPath(QTreeWidget* tree, const QString& path);
    // A Readings node was selected: shows its page `index` and queues the page's reads; -1 (a group
    // node) keeps the page on show. While the page on show may not be left, the tree goes back to
    // that page's node instead.
    void ShowReadingsNodePage(QTreeWidgetItem* node, int index);
    // A Settings node was selected: the same, but a page the program selects (while all settings
    // are sent) queues no reads, and nothing guards the page on show.
    void ShowSettingsNodePage(QTreeWidgetItem* node, int index);
    void ShowExplorerBar(bool show);
    // Builds the page of the tab on show anew (also after a change of text size).
    void PageControlIndexChange();
    // The trees' change handlers: each family shows the page of a leaf and queues its reads.
    // Called only for a node that became selected.
    virtual void TreeViewDataChange(QTreeWidgetItem* node);
    virtual void TreeViewSettingsChange(QTreeWidgetItem* node);
    void TimerOnShowTimer();
    // True while the first pages wait for this window to be drawn: it was behind a maximised
    // device window when they were due.
    bool FirstPagesDeferred = false;

    // Fields.
    QWidget* PageFrame = nullptr; // the page on show, owned here
    int PageIndex = 0;
    bool SelectingByProgram = false;
    // The Readings node of the page on show, which the tree goes back to.
    QString LastDataPath;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TFormDeviceLogic& Logic;
    std::unique_ptr<QWidget> OwnedPage;
};

// The window class of a family's device window type, for TFormDeviceLogic's constructor.
template <class Window> TDeviceWindowClass DeviceWindowClassOf()
{
    return [](TFormDeviceLogic& owner) -> std::unique_ptr<TDeviceWindowLink> {
        auto window = std::make_unique<Window>(owner);
        window->FormCreate();
        return window;
    };
}
