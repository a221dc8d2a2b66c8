/*
 * Runs a device window with two page trees inside a real form and host widget, and checks which
 * page frame exists after each selection. PagedDevice joins connection, form and host and waits
 * out the first-show timer, so a test that uses it normally starts with the first readings page
 * built. The tests then change the current node, the tab or the connection. They read the outcome
 * from the children of PageHost, from PageIndex and from the Calls log, which is cleared first
 * where earlier entries would blur the check.
 */
#include "TestFamilyFixture.h"

#include "DeviceFormWidget.h"
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A device of the test family with the paged window, shown and past its first-show tick.
struct PagedDevice {
    // Members are destroyed in reverse order: the host goes first, then the form it was built on,
    // then the connection the form points to. Reordering them would leave dangling pointers during
    // teardown.
    TTestConnection Connection;
    std::unique_ptr<TTestFamily> Form;
    std::unique_ptr<TDeviceFormWidget> Host;

    explicit PagedDevice(bool running = true)
    {
        Connection.Running = running;
        Form = std::make_unique<TTestFamily>(0, DeviceWindowClassOf<TTestPagedWindow>());
        Host = std::make_unique<TDeviceFormWidget>(*Form);
        Form->Connection = &Connection;
        Host->resize(900, 500);
        Form->FormCreate();
        Host->show();
        // qWaitFor keeps the event loop turning, without which the timer could not fire. A timeout
        // is only recorded as a failure, because ASSERT macros cannot be used in a constructor.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Window().TimerOnShow->isActive(); }, 5000));
    }

    // The cast holds because the constructor passes this window class to the form. Do not call it
    // after FreeDeviceWindow.
    TTestPagedWindow& Window() const { return *static_cast<TTestPagedWindow*>(Form->DeviceWindow); }
    // Lists direct children only, so a page's own controls stay out. A page that was not freed
    // would appear here as a second name.
    QStringList PagesOnShow() const
    {
        QStringList names;
        for (QWidget* w : Window().PageHost->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            names << w->objectName();
        return names;
    }
    QTreeWidgetItem* Node(QTreeWidget* tree, const QString& path) const
    {
        return TFormDeviceUI::FindNodeByPath(tree, path);
    }
};

TEST(DeviceWindowFrame, FirstShowSelectsTheFirstSettingsPageThenTheFirstReadingsPage)
{
    PagedDevice d;
    TTestPagedWindow& w = d.Window();
    // Page 10 is built and then replaced by page 0, each build followed by its own enabling pass.
    // The trees are built once, before either.
    EXPECT_EQ(w.Calls,
        QStringList({ "BuildPageTrees", "Settings by user", "CreatePageFrame 10", "UpdatePageEnabling",
            "CreatePageFrame 0", "UpdatePageEnabling" }));
    EXPECT_EQ(d.PagesOnShow(), QStringList { "Page0" }); // the Settings page was freed
    EXPECT_EQ(w.PageIndex, 0);
    EXPECT_EQ(d.Form->DeviceWindow->CurrentPageIndex(), 0);
    EXPECT_EQ(w.LabelSheetPath->text(), "Readings > Power Meter > Metering");
    EXPECT_TRUE(w.TreeViewSettings->topLevelItem(0)->child(1)->isExpanded()); // fully expanded
    EXPECT_EQ(w.TreeViewSettings->currentItem()->text(0), "General");
}

TEST(DeviceWindowFrame, OnePageFrameAtATimeAndTabSwitchRebuildsTheSelectedPage)
{
    PagedDevice d;
    TTestPagedWindow& w = d.Window();
    w.TreeViewData->setCurrentItem(d.Node(w.TreeViewData, "Demand"));
    EXPECT_EQ(d.PagesOnShow(), QStringList { "Page2" });
    EXPECT_EQ(w.LabelSheetPath->text(), "Readings > Demand");

    // General is still the current node of the Settings tree from the first show, so the switch
    // builds page 10 without a new selection.
    w.PageControlIndex->setCurrentWidget(w.TabSheetParaSet);
    EXPECT_EQ(d.PagesOnShow(), QStringList { "Page10" });
    EXPECT_EQ(w.LabelSheetPath->text(), "Settings > Power Meter > General");
    w.TreeViewSettings->setCurrentItem(d.Node(w.TreeViewSettings, "Power Meter > Log > Data Log 1"));
    EXPECT_EQ(w.PageIndex, 11);

    w.PageControlIndex->setCurrentWidget(w.TabSheetDataView);
    EXPECT_EQ(d.PagesOnShow(), QStringList { "Page2" }); // the page chosen before
    w.PageControlIndex->setCurrentWidget(w.TabSheetParaSet);
    EXPECT_EQ(d.PagesOnShow(), QStringList { "Page11" });

    // Without a selection the first leaf is shown.
    w.TreeViewData->setCurrentItem(nullptr);
    // The first leaf is Metering, below Power Meter, and not the first top-level node.
    w.PageControlIndex->setCurrentWidget(w.TabSheetDataView);
    EXPECT_EQ(d.PagesOnShow(), QStringList { "Page0" });
}

TEST(DeviceWindowFrame, PageWithoutFrameLeavesNoPageButKeepsTheOldIndex)
{
    PagedDevice d;
    TTestPagedWindow& w = d.Window();
    w.ShowPage(1);
    // No frame comes for 99, yet the frame of page 1 is gone. PageIndex therefore names the last
    // page that got a frame and is no proof that PageFrame is set.
    w.ShowPage(99);
    EXPECT_EQ(w.PageFrame, nullptr);
    EXPECT_TRUE(d.PagesOnShow().isEmpty());
    EXPECT_EQ(w.PageIndex, 1);
}

TEST(DeviceWindowFrame, ShowSettingsPageSelectsByPathAsTheProgram)
{
    PagedDevice d;
    TTestPagedWindow& w = d.Window();
    // The first show already logged "CreatePageFrame 10", which would defeat the negative check
    // below.
    w.Calls.clear();
    w.ShowSettingsPage("Power Meter > Log > Data Log 1");
    EXPECT_EQ(w.PageControlIndex->currentWidget(), w.TabSheetParaSet);
    EXPECT_EQ(d.PagesOnShow(), QStringList { "Page11" });
    EXPECT_TRUE(w.Calls.contains("Settings by program"));
    EXPECT_FALSE(w.Calls.contains("CreatePageFrame 10")); // the tab switch by program built nothing
    EXPECT_FALSE(w.SelectingByProgram);

    // A path that names no node changes nothing.
    w.PageControlIndex->setCurrentWidget(w.TabSheetDataView);
    w.Calls.clear();
    // The three paths fail differently: the first lacks the top node, the second stops short of
    // the leaf's full name, the third ends in an empty name.
    for (const QString path : { "Log > Data Log 1", "Power Meter > Log > Data Log", "Alarm > " })
        w.ShowSettingsPage(path);
    EXPECT_EQ(w.PageControlIndex->currentWidget(), w.TabSheetDataView);
    EXPECT_TRUE(w.Calls.isEmpty());
    EXPECT_EQ(w.TreeViewSettings->currentItem()->text(0), "Data Log 1");

    // The node that is already current in Settings while Readings is on show: its page is shown
    // (the first page of a send-all of a window that just opened hits this).
    w.ShowSettingsPage("Power Meter > Log > Data Log 1");
    EXPECT_EQ(w.PageControlIndex->currentWidget(), w.TabSheetParaSet);
    EXPECT_EQ(d.PagesOnShow(), QStringList { "Page11" });
    EXPECT_TRUE(w.Calls.contains("Settings by program"));
}

TEST(DeviceWindowFrame, PageControlsFollowTheConnectionState)
{
    PagedDevice d(false);
    // Looks the button up afresh on each call, because ShowPage replaces the frame and a kept
    // pointer would dangle.
    auto button = [&d] { return d.Window().PageFrame->findChild<QPushButton*>("ButtonUpdate"); };
    ASSERT_NE(button(), nullptr);
    EXPECT_FALSE(button()->isEnabled());
    d.Connection.Running = true;
    d.Form->ForwardUpdatePageEnabling(); // what the connection does when polling starts
    EXPECT_TRUE(button()->isEnabled());
    d.Form->Connection = nullptr;
    // A frame built with no connection at all gets the same disabled button as one built on a
    // stopped line.
    d.Window().ShowPage(1);
    EXPECT_FALSE(button()->isEnabled());
}

TEST(DeviceWindowFrame, RepliesReachTheWindowAndFreeingTheWindowFreesThePage)
{
    PagedDevice d;
    d.Form->DeliverRegisters(0x1000, { 1, 2 });
    EXPECT_EQ(d.Window().Calls.last(), "Registers 4096 2");
    // QPointer turns null when its widget is destroyed, so the check below proves the deletion
    // without touching freed memory.
    QPointer<QWidget> page = d.Window().PageFrame;
    d.Form->FreeDeviceWindow();
    EXPECT_TRUE(page.isNull());
}

TEST(DeviceWindowFrame, TreeHelpers)
{
    TTestConnection connection;
    TTestFamily form(0, DeviceWindowClassOf<TTestPagedWindow>());
    form.FormCreate();
    auto& w = *static_cast<TTestPagedWindow*>(form.DeviceWindow);
    w.TimerOnShow->stop();

    TFormDeviceUI::SelectFirstNodeAtLevel(w.TreeViewSettings, 0);
    EXPECT_EQ(TFormDeviceUI::NodePath(w.TreeViewSettings->currentItem()), "Power Meter");
    // Level 0 picks the first top-level node, while -1 goes down to the first leaf.
    TFormDeviceUI::SelectFirstNodeAtLevel(w.TreeViewSettings, -1);
    EXPECT_EQ(TFormDeviceUI::NodePath(w.TreeViewSettings->currentItem()), "Power Meter > General");
    EXPECT_EQ(TFormDeviceUI::NodePath(nullptr), "");

    // "Log" matches the node Log (with its child) and then Data Log ... nothing else is left to match.
    w.TreeViewSettings->topLevelItem(0)->addChild(new QTreeWidgetItem(QStringList { "Logging" }));
    // With the last argument false, "Log" also takes "Logging". Of General, Log and Logging only
    // General remains, and Data Log 1 goes with its parent.
    TFormDeviceUI::DeleteTreeNodes(w.TreeViewSettings, "Log", false);
    EXPECT_EQ(w.TreeViewSettings->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(TFormDeviceUI::FindNodeByPath(w.TreeViewSettings, "Power Meter > Log > Data Log 1"), nullptr);
    TFormDeviceUI::DeleteTreeNodes(w.TreeViewData, "Power", true); // not exact: nothing
    EXPECT_EQ(w.TreeViewData->topLevelItemCount(), 2);
    TFormDeviceUI::DeleteTreeNodes(w.TreeViewData, "Power Meter", true);
    EXPECT_EQ(w.TreeViewData->topLevelItemCount(), 1);

    w.TreeViewData->clear();
    TFormDeviceUI::SelectFirstNodeAtLevel(w.TreeViewData, -1);
    EXPECT_EQ(w.TreeViewData->currentItem(), nullptr);
    w.Calls.clear();
    w.PageControlIndexChange(); // the Readings tab with an empty tree
    EXPECT_EQ(w.TreeViewData->currentItem(), nullptr);
    EXPECT_TRUE(w.Calls.isEmpty());
}

TEST(DeviceWindowFrame, ExplorerBarHidesTheTreesAndKeepsThePageArea)
{
    PagedDevice d;
    TTestPagedWindow& w = d.Window();
    w.ShowExplorerBar(false);
    EXPECT_EQ(w.Splitter1->sizes().first(), 0);
    EXPECT_GT(w.Panel56->width(), 0);
    w.ShowExplorerBar(true);
    EXPECT_EQ(w.Splitter1->sizes().first(), 184);
}

TEST(DeviceWindowFrame, TextSizeScalesFramesAgainstEightPoints)
{
    QWidget frame;
    frame.setGeometry(10, 20, 400, 200);
    auto* button = new QPushButton(&frame);
    button->setGeometry(8, 16, 80, 24);
    auto* bold = new QLabel(&frame);
    QFont boldFont = bold->font();
    boldFont.setPointSize(10);
    bold->setFont(boldFont);

    // Indexes on either side of the usable range leave the geometry alone.
    for (int outside : { 0, 7 }) {
        ApplyTextSize(&frame, outside);
        EXPECT_EQ(button->geometry(), QRect(8, 16, 80, 24));
    }
    // The factor is 12 / 8 = 1.5: x 10 becomes 15, width 80 becomes 120, and the label's own 10
    // points become 15, so it stays larger than its neighbours.
    ApplyTextSize(&frame, 3); // 12 pt
    EXPECT_EQ(frame.geometry(), QRect(15, 30, 600, 300));
    EXPECT_EQ(button->geometry(), QRect(12, 24, 120, 36));
    EXPECT_EQ(button->font().pointSize(), 12);
    EXPECT_EQ(bold->font().pointSize(), 15);

    // Every page frame is built at the chosen size.
    const int saved = TextSizeIndex;
    // Set before the device is made, since its constructor already builds pages. The index is
    // global and is put back at the end so that later tests see the old size.
    TextSizeIndex = 2; // 10 pt
    PagedDevice d;
    // Builds the page once more. The factor 10 / 8 = 1.25 must be applied once per build and not
    // pile up: a width of 100 is 80 scaled once, where twice would give 125.
    d.Window().PageControlIndexChange();
    QPushButton* update = d.Window().PageFrame->findChild<QPushButton*>("ButtonUpdate");
    EXPECT_EQ(update->geometry(), QRect(10, 20, 100, 30));
    EXPECT_EQ(update->font().pointSize(), 10);
    TextSizeIndex = saved;
}

} // namespace
