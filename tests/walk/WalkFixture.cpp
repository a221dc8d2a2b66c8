/*
 * Drives the program's main window from a Google Test fixture: it adds devices, selects tree nodes
 * and inspects the page that comes on show. SetUp writes the ini, registers the families and then
 * opens the window, and the walks rely on that order because they add devices on the connection
 * the ini names. ForEachNewTrees filters the visits of ForEachDevice; a visitor can hand its
 * window to ForEachPage and each screen to CheckScreen, which reports faults and adds to the
 * fixture's counts. TextSizeIndex and AppClosing are shared beyond one window, so TearDown sets
 * them back along with the family creators.
 */
#include "WalkFixture.h"

#include "DeviceFormWidget.h"
#include "Ferix600Family.h"
#include "LayoutCheckFixture.h"
#include "Ombrel850Family.h"
#include "ProgramHome.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaPFamily.h"
#include "QuorvaRFamily.h"
#include "ReachCheckFixture.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDeviceUI.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace {
// The order must match the Register calls in SetUp: TearDown pairs this array with Previous index
// by index, so a family added or moved here has to be added or moved there too.
const TDeviceFamilyId Families[] = { dfQuorvaR, dfQuorvaP, dfQuorvaK, dfQuorva, dfFerix600, dfOmbrel850 };
} // namespace

const QRegularExpression& HintForm()
{
    // Case matters and blanks may stand before the colon: "Setting - Range : 0~127" matches, while
    // "Ranges: 3" and "range: 3" do not.
    static const QRegularExpression form(QStringLiteral("\\bRange\\s*:"));
    return form;
}

QList<THint> HintsOf(QWidget* page, QStringList& unpaired)
{
    // An edit with a hint as its tool tip and a hint label beside it gives two entries, one from
    // each loop. Hidden widgets are passed over, so the page must be on show when this is called.
    QList<THint> hints;
    const QRegularExpression& form = HintForm();
    for (QLineEdit* edit : page->findChildren<QLineEdit*>())
        if (edit->isVisible() && form.match(edit->toolTip()).hasMatch())
            hints.append({ edit, edit->toolTip() });
    for (QLabel* label : page->findChildren<QLabel*>()) {
        if (!label->isVisible() || !form.match(label->text()).hasMatch())
            continue;
        // Geometry is relative to the parent, so only edits that share the label's parent can be
        // compared with it.
        QWidget* parent = label->parentWidget();
        const QRect at = label->geometry();
        QLineEdit* best = nullptr;
        for (QLineEdit* edit : parent->findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QRect e = edit->geometry();
            // An edit is on the label's row when its vertical centre lies within the label's
            // height, and it must end no further right than the label begins. For a label at x 200
            // spanning y 40 to 59, an edit ending at x 190 with its centre at y 50 qualifies; one
            // centred at y 65 does not.
            if (!edit->isVisible() || e.right() > at.left() || e.center().y() < at.top()
                || e.center().y() > at.bottom())
                continue;
            // The candidate reaching furthest right is the nearest one; on a tie the first found
            // stays.
            if (!best || e.right() > best->geometry().right())
                best = edit;
        }
        if (best)
            hints.append({ best, label->text() });
        else
            unpaired += QStringLiteral("\"%1\" (%2): no edit beside it").arg(label->text(), label->objectName());
    }
    return hints;
}

void WalkWindow::SetUp()
{
    Home = UseProgramHome(Dir);
    ASSERT_FALSE(Home.isEmpty());
    QFile ini(Home + QStringLiteral("Logrift.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n");
    ini.close();
    // Each call hands back the creator registered before it, kept for TearDown. A braced list is
    // evaluated left to right, which keeps the results in the order of Families.
    Previous = { RegisterQuorvaRFamily(), RegisterQuorvaPFamily(), RegisterQuorvaKFamily(), RegisterQuorvaFamily(),
        RegisterFerix600Family(), RegisterOmbrel850Family() };
    OpenWindow();
}

void WalkWindow::OpenWindow(QSize size)
{
    // The old window is destroyed before the flag is cleared and the next one is built, so two
    // main windows never exist at once and the new one starts with AppClosing false.
    Window.reset();
    AppClosing = false;
    Window = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), QStringList());
    Window->FormCreate();
    Window->TimerShowDialog()->stop();
    Window->resize(size);
    Window->show();
    // Stopped a second time in case showing the window started it again; it must be idle before
    // Settle runs.
    Window->TimerShowDialog()->stop();
    Settle();
}

void WalkWindow::TearDown()
{
    Window.reset();
    AppClosing = false;
    TextSizeIndex = 1;
    // Bounded by Previous, not Families: when SetUp stops at an early assertion, Previous is still
    // empty and nothing is restored.
    for (std::size_t k = 0; k < Previous.size(); ++k)
        RegisterDeviceFamily(Families[k], Previous[k]);
}

QWidget* WalkWindow::PageOnShow(QWidget* host)
{
    // isVisibleTo asks whether the child would show if the host did, so a page is found even while
    // the host itself is hidden.
    for (QWidget* child : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(host))
            return child;
    return nullptr;
}

void WalkWindow::WaitForFirstPages(QWidget* form)
{
    // The timer is looked up anew at each poll, so a form that has no such timer yet counts as not
    // ready.
    ASSERT_TRUE(QTest::qWaitFor([form] {
        auto* timer = form->findChild<QTimer*>(QStringLiteral("TimerOnShow"));
        return timer && !timer->isActive();
    }));
    Settle();
}

QStringList WalkWindow::TreePaths(QMdiSubWindow* sub)
{
    QStringList paths;
    // The tree's name leads each path, which keeps equal node paths in two trees apart.
    for (auto* tree : sub->findChildren<QTreeWidget*>())
        if (tree->objectName().startsWith(QLatin1String("TreeView")))
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                paths += tree->objectName() + TFormDeviceUI::NodePath(*it);
    return paths;
}

void WalkWindow::ForEachPage(
    QMdiSubWindow* sub, const QStringList& tabNames, const std::function<void(const TPage&)>& visit)
{
    auto* tabs = sub->findChild<QTabWidget*>(QStringLiteral("PageControlIndex"));
    auto* host = sub->findChild<QWidget*>(QStringLiteral("PageHost"));
    ASSERT_TRUE(tabs && host) << sub->windowTitle().toStdString();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        if (!tabNames.isEmpty() && !tabNames.contains(tabs->tabText(tab)))
            continue;
        tabs->setCurrentIndex(tab);
        auto* tree = tabs->widget(tab)->findChild<QTreeWidget*>();
        ASSERT_TRUE(tree);
        // The nodes are listed before any is selected, so no iterator is live on the tree while
        // pages are built and `visit` runs.
        QList<QTreeWidgetItem*> nodes;
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            nodes += *it;
        // The page on show stays; its node is selected anew below, which builds it again.
        tree->setCurrentItem(nullptr);
        for (QTreeWidgetItem* node : nodes) {
            // QPointer turns null if selecting the node deletes the old page. A new page that
            // happens to get the same address is then still seen as new, while a node that leaves
            // the old page standing is skipped.
            const QPointer<QWidget> before = PageOnShow(host);
            tree->setCurrentItem(node);
            Settle();
            QWidget* page = PageOnShow(host);
            if (!page || (before && before == page))
                continue;
            visit({ tabs->tabText(tab), TFormDeviceUI::NodePath(node), node, page });
        }
    }
}

void WalkWindow::ForEachDevice(
    TDeviceFamilyId family, const std::function<void(QMdiSubWindow*, QWidget*, const QString&)>& visit)
{
    for (int type = FamilyFirstType(family); type <= FamilyLastType(family); ++type) {
        TNewDevice added;
        added.ConnectionName = QStringLiteral("Line 1");
        added.TypeIndex = type;
        added.Address = 1;
        QWidget* form = CreateDeviceWindow(added);
        ASSERT_TRUE(form) << type;
        WaitForFirstPages(form);
        auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_TRUE(sub);
        const QString typeText
            = DeviceTypeText(type).isEmpty() ? QStringLiteral("type %1").arg(type) : DeviceTypeText(type);
        // Without a TFormDeviceLogic the firmware cannot be set, so the device gets one visit
        // instead of five. The empty entry stands for the device as it was created.
        auto* logic = TDeviceFormWidget::DeviceOf<TFormDeviceLogic>(form);
        // The firmware generations at which some family's pages change.
        const QStringList firmwares = logic ? QStringList { QString(), QStringLiteral("2.01"), QStringLiteral("3.01"),
            QStringLiteral("3.53"), QStringLiteral("A.01") }
                                            : QStringList { QString() };
        for (const QString& firmware : firmwares) {
            if (logic && !firmware.isEmpty()) {
                // The frame is torn down, the version set and the frame built again, in that
                // order, so that the pages are built with the new version in place. The form stays
                // the same object, hence the second wait on it.
                logic->FreeDeviceWindow();
                logic->FirmwareVersion = firmware;
                logic->CreateDeviceWindowFrame();
                WaitForFirstPages(form);
            }
            visit(sub, form, typeText + (firmware.isEmpty() ? QString() : QStringLiteral(" firmware ") + firmware));
        }
        Window->MdiArea()->setActiveSubWindow(sub);
        // The answer is queued before the action is triggered, since the prompt has to find it
        // there. Each type reuses address 1 on the same connection, so the loop waits for the
        // window to go before adding the next.
        Script.Answer(PromptAnswer::Yes);
        Window->Action(QStringLiteral("OperateDeleteDevice"))->trigger();
        EXPECT_TRUE(QTest::qWaitFor([] { return MdiChildForms(true).isEmpty(); })) << type;
    }
}

void WalkWindow::ForEachNewTrees(
    TDeviceFamilyId family, const std::function<void(QMdiSubWindow*, const QString&, std::set<QString>&)>& visit)
{
    std::set<QStringList> walked;
    std::set<QString> seen;
    QString type;
    ForEachDevice(family, [&](QMdiSubWindow* sub, QWidget*, const QString& device) {
        // A type walked anew; a firmware generation that changes no tree is not.
        if (device.section(QStringLiteral(" firmware "), 0, 0) != type) {
            // "Quorva K firmware 3.01" is cut to "Quorva K". Both sets start empty for a new type
            // and last through its firmware versions.
            type = device.section(QStringLiteral(" firmware "), 0, 0);
            walked.clear();
            seen.clear();
        }
        // The insert succeeds only for a list of paths not met before: if 2.01 shows the same
        // trees as the device as created, it is not visited. Filling `seen` is left to `visit`.
        if (walked.insert(TreePaths(sub)).second)
            visit(sub, device, seen);
    });
}

const QList<int> WalkWindow::EveryTextSize { 1, 2, 3, 4, 5, 6 };

QList<int> WalkWindow::TextSizesFromHere(QList<int> sizes)
{
    // With sizes 1, 2, 3 and size 1 on show the result is 1, 2, 3; with size 3 on show it is 3, 2,
    // 1. Any current size other than the smallest gives the descending order, and an empty list is
    // returned as it is.
    std::sort(sizes.begin(), sizes.end());
    if (!sizes.isEmpty() && TextSizeIndex != sizes.first())
        std::reverse(sizes.begin(), sizes.end());
    return sizes;
}

void WalkWindow::UseTextSize(int size)
{
    if (size == TextSizeIndex)
        return;
    Window->SetTextSize(size);
    Settle();
}

void WalkWindow::Report(const QStringList& faults)
{
    // ADD_FAILURE does not end the test, so one run lists all the faults.
    for (const QString& fault : faults)
        ADD_FAILURE() << fault.toStdString();
}

QStringList TextsBelowTheTextSize(QWidget* page, const QString& where)
{
    QStringList faults;
    // At 12 points the limit below is 9: a 9 pt text passes, as 36 is not less than 36, and an 8
    // pt text fails with 32.
    const int points = TFormOrblink::TextSizePoints(TextSizeIndex);
    if (!page || points <= 0)
        return faults;
    // A text drawn smaller than three quarters of the size chosen did not follow it (a page's own
    // fonts keep their size relative to the designed 8 pt).
    const auto small = [points](const QFont& font) { return QFontInfo(font).pointSize() * 4 < points * 3; };
    // Every widget of the page that shows a text, whichever road built it.
    const auto ownDesign = [page](const QWidget* w) {
        // The mark exempts the widget that carries it and everything inside it. The climb includes
        // the page but stops there, so a mark on the page's own parents has no effect.
        for (; w; w = w->parentWidget()) {
            if (w->property(KeepsDesignSize).toBool())
                return true;
            if (w == page)
                break;
        }
        return false;
    };
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible() || ownDesign(w))
            continue;
        // The order of the casts matters: QHeaderView is itself a QAbstractItemView, so it is
        // tried first. Headers, views and tab bars are sampled by their first entry only, and a
        // widget that yields no text is not judged.
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            text = header->model()->headerData(0, header->orientation()).toString();
        else if (auto* view = qobject_cast<QAbstractItemView*>(w);
                 view && view->model() && view->model()->rowCount() > 0)
            text = view->model()->index(0, 0).data().toString();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            text = edit->text();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            text = combo->currentText();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            text = group->title();
        else if (auto* tabs = qobject_cast<QTabBar*>(w); tabs && tabs->count() > 0)
            text = tabs->tabText(0);
        if (!text.isEmpty() && small(w->font()))
            faults += QStringLiteral("%1: \"%2\" (%3) is drawn at %4 pt, not at the text size's %5 pt")
                          .arg(where, text.left(40), w->objectName())
                          .arg(QFontInfo(w->font()).pointSize())
                          .arg(points);
    }
    return faults;
}

void WalkWindow::CheckScreen(QMdiSubWindow* sub, const QString& device, const QString& node)
{
    const bool roomy = sub->isMaximized();
    ++Screens;
    const QString where = QStringLiteral("%1, text size %2, %3x%4%5, %6")
                              .arg(device)
                              .arg(TextSizeIndex)
                              .arg(sub->width())
                              .arg(sub->height())
                              .arg(roomy ? QStringLiteral(" maximised") : QString(), node);
    LayoutChecker checker(where, roomy);
    // Asked for only when maximised, since a smaller window may rightly need sideways scrolling.
    checker.ColumnsInView = ColumnsInView && roomy;
    checker.Check(sub->widget());
    ListsInView += checker.ListsInView;
    Visited += checker.Visited;
    TextsRead += checker.TextsRead;
    // Maximised, every page fits its view: nothing is left to find by scrolling sideways.
    if (roomy)
        checker.Faults += SidewaysFaults(sub->widget(), where);
    // Every text of the page at the size chosen.
    if (QWidget* host = sub->findChild<QWidget*>(QStringLiteral("PageHost")))
        checker.Faults += TextsBelowTheTextSize(PageOnShow(host), where);
    Report(checker.Faults);
    // Every page shows some text: a screen where the checks read none was not looked at (a walk
    // stopped at a container it does not know).
    if (checker.TextsRead == 0)
        ADD_FAILURE() << qPrintable(where) << ": no text read on this screen (" << checker.Visited
                      << " widgets visited)";
    if (const QString shots = qEnvironmentVariable("LOGRIFT_WALK_SHOTS");
        !shots.isEmpty() && (!checker.Faults.isEmpty() || !shots.endsWith(QLatin1String("/faults")))) {
        QDir().mkpath(shots);
        QString file = where;
        // Each run of other characters becomes one underscore: "Quorva K, text size 2" gives
        // "Quorva_K_text_size_2". Two screens with the same description share a file name, and the
        // later picture replaces the earlier.
        file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("_"));
        sub->grab().save(shots + QLatin1Char('/') + file + QStringLiteral(".png"));
    }
}
