// One walk over every page a user can open: every node of every family's Readings and Settings trees,
// for each device type and each firmware generation that changes the trees, at the text sizes Normal,
// Large 1 and Large 2, in a device window of its first size and maximised, and the main window's
// dialogs. Each screen is checked for what a person would see as broken: widgets over one another,
// cut texts, a page squeezed instead of scrolled or held narrow while the window has room, and a
// selected row whose text cannot be read. Pages are found through the trees, so a page added later
// is walked with no change here. CTest runs it on a 1600x1000 offscreen screen (tests/CMakeLists.txt);
// by hand: QT_QPA_PLATFORM=offscreen:configfile=<build>/tests/walk-screen.json walk_tests.
#include "Ferix600Family.h"
#include "MeterSim.h"
#include "Ombrel850Family.h"
#include "Prompts.h"
#include "QuorvaFamily.h"
#include "QuorvaKFamily.h"
#include "QuorvaPFamily.h"
#include "QuorvaProfile.h"
#include "QuorvaRFamily.h"
#include "ProgramHome.h"
#include "TestUtil.h"
#include "frmDevice.h"
#include "frmDeviceLogic.h"
#include "frmDevicePage.h"
#include "frmDeviceUI.h"
#include "frmMain.h"
#include "glbMain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace {


QString Name(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text().left(40));
    else if (const auto* group = qobject_cast<const QGroupBox*>(w); group && !group->title().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(group->title().left(40));
    return name;
}

// The named path of a widget below `root`, for the messages.
QString PathOf(const QWidget* w, const QWidget* root)
{
    QStringList parts;
    for (const QWidget* p = w; p && p != root; p = p->parentWidget())
        if (!p->objectName().isEmpty() || p == w)
            parts.prepend(Name(p));
    return parts.join(QStringLiteral(" / "));
}

QString Rect(const QRect& r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

// The children that Qt's composite controls draw themselves: not a page's layout.
bool IsInsideControl(const QWidget* parent)
{
    return qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)
        || qobject_cast<const QTabBar*>(parent) || qobject_cast<const QLineEdit*>(parent)
        || qobject_cast<const QAbstractButton*>(parent) || qobject_cast<const QHeaderView*>(parent)
        || qobject_cast<const QScrollBar*>(parent);
}

QList<QWidget*> ShownChildren(const QWidget* parent)
{
    QList<QWidget*> shown;
    for (QWidget* child : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && !child->isWindow() && child->width() > 0 && child->height() > 0
            && !child->objectName().startsWith(QLatin1String("qt_")))
            shown.append(child);
    return shown;
}

double Luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void Settle()
{
    for (int k = 0; k < 3; ++k)
        QCoreApplication::processEvents();
}

class LayoutChecker {
public:
    LayoutChecker(QString where, bool roomy, bool dialog = false)
        : Where(std::move(where))
        , Roomy(roomy)
        , Dialog(dialog)
    {
    }

    void Check(QWidget* root)
    {
        Root = root;
        Walk(root);
    }

    QStringList Faults;

private:
    void Fault(const QString& what) { Faults += Where + QStringLiteral(": ") + what; }

    void Walk(QWidget* w)
    {
        CheckText(w);
        CheckSqueezed(w);
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            CheckHeaders(view);
            CheckDialogList(view);
            CheckSelection(view);
            return; // its children are the view's own
        }
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            CheckInnerScroll(area);
            if (QWidget* content = area->widget(); content && content->isVisible())
                Walk(content);
            return;
        }
        if (IsInsideControl(w))
            return;
        const QList<QWidget*> children = ShownChildren(w);
        const QRect inside = w->rect();
        for (int i = 0; i < children.size(); ++i) {
            const QRect a = children[i]->geometry() & inside;
            if (a.isEmpty())
                continue;
            if (!inside.contains(children[i]->geometry()) && !qobject_cast<QSplitterHandle*>(children[i]))
                Fault(
                    QStringLiteral("%1 (%2) reaches out of %3 (%4)")
                        .arg(PathOf(children[i], Root), Rect(children[i]->geometry()), PathOf(w, Root), Rect(inside)));
            for (int k = i + 1; k < children.size(); ++k) {
                const QRect b = children[k]->geometry() & inside;
                if (a.intersects(b))
                    Fault(QStringLiteral("%1 (%2) overlaps %3 (%4)")
                              .arg(PathOf(children[i], Root), Rect(children[i]->geometry()), PathOf(children[k], Root),
                                  Rect(children[k]->geometry())));
            }
        }
        // A group's title is drawn by the group, not by a widget: nothing may lie over it.
        if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty()) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            if (group->isCheckable())
                option.subControls |= QStyle::SC_GroupBoxCheckBox;
            const QRect title
                = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            for (QWidget* child : children)
                if (child->geometry().intersects(title))
                    Fault(QStringLiteral("%1 (%2) lies over the title of %3")
                              .arg(PathOf(child, Root), Rect(child->geometry()), PathOf(group, Root)));
        }
        for (QWidget* child : children)
            Walk(child);
    }

    // A widget smaller than its layout's least size squeezes what it holds.
    void CheckSqueezed(QWidget* w)
    {
        QLayout* layout = w->layout();
        if (!layout || IsInsideControl(w) || qobject_cast<QAbstractItemView*>(w))
            return;
        const QSize least = layout->totalMinimumSize();
        if (w->width() + 1 < least.width() || w->height() + 1 < least.height())
            Fault(QStringLiteral("%1 is %2, its contents need %3x%4")
                      .arg(PathOf(w, Root), Rect(w->geometry()))
                      .arg(least.width())
                      .arg(least.height()));
    }

    void CheckText(QWidget* w)
    {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || label->hasScaledContents())
                return;
            const QSize need = label->minimumSizeHint();
            const bool shownWhole = label->toolTip().contains(label->text());
            if (!shownWhole && (label->width() + 1 < need.width() || label->height() + 2 < need.height()))
                Cut(w, need);
            return;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            if (button->text().isEmpty() || qobject_cast<QToolButton*>(w))
                return;
            QSize need = button->sizeHint();
            if (qobject_cast<QPushButton*>(w)) {
                // Qt's least width of a push button is a habit of the style, not its text's need.
                QString text = button->text();
                text.remove(QLatin1Char('&'));
                const int margin = w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w)
                    + 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
                need.setWidth(button->fontMetrics().horizontalAdvance(text) + margin
                    + (button->icon().isNull() ? 0 : button->iconSize().width() + 4));
            }
            if (button->width() + 1 < need.width() || button->height() + 2 < need.height())
                Cut(w, need);
            return;
        }
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->displayText().isEmpty()) {
            // An edit's text runs inside its frame, the style's margins and Qt's two pixels a side.
            const QMargins margins = edit->textMargins();
            const int need = edit->fontMetrics().horizontalAdvance(edit->displayText()) + 4 + margins.left()
                + margins.right() + 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            if (edit->width() < need)
                Cut(w, QSize(need, edit->height()));
            return;
        }
        if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty()) {
            QFont bold = group->font();
            const int need = QFontMetrics(bold).horizontalAdvance(group->title()) + 8 + (group->isCheckable() ? 20 : 0);
            if (group->width() < need)
                Cut(w, QSize(need, group->height()));
        }
    }

    void Cut(QWidget* w, QSize need)
    {
        Fault(QStringLiteral("text of %1 is cut: %2x%3 shown, %4x%5 needed")
                  .arg(PathOf(w, Root))
                  .arg(w->width())
                  .arg(w->height())
                  .arg(need.width())
                  .arg(need.height()));
    }

    void CheckHeaders(QAbstractItemView* view)
    {
        auto* tree = qobject_cast<QTreeView*>(view);
        auto* table = qobject_cast<QTableView*>(view);
        QHeaderView* header = tree ? tree->header() : table ? table->horizontalHeader() : nullptr;
        if (!header || !header->isVisible() || !view->model())
            return;
        const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) == 0)
                continue;
            const QString text = view->model()->headerData(c, Qt::Horizontal).toString();
            if (text.isEmpty())
                continue;
            QString widest;
            for (const QString& line : text.split(QLatin1Char('\n')))
                if (header->fontMetrics().horizontalAdvance(line) > header->fontMetrics().horizontalAdvance(widest))
                    widest = line;
            const int need = header->fontMetrics().horizontalAdvance(widest) + margin;
            if (header->sectionSize(c) + 1 < need)
                Fault(QStringLiteral("column \"%1\" of %2 is cut: %3 shown, %4 needed")
                          .arg(text, PathOf(view, Root))
                          .arg(header->sectionSize(c))
                          .arg(need));
        }
    }

    // An inner scroll box that hides part of its page while the window has room to show it.
    void CheckInnerScroll(QScrollArea* area)
    {
        if (!Roomy || area->objectName() == QLatin1String("PageScroll"))
            return;
        if (area->horizontalScrollBar()->isVisible())
            Fault(QStringLiteral("%1 (%2) scrolls sideways while the window has room")
                      .arg(PathOf(area, Root), Rect(area->geometry())));
    }

    // A dialog that opens with a list's columns behind a scroll bar while the screen has room for them.
    void CheckDialogList(QAbstractItemView* view)
    {
        if (!Dialog || !view->horizontalScrollBar()->isVisible())
            return;
        const QWidget* dialog = view->window();
        // A dialog keeps a margin of the screen free (the Device Manager 40 pixels).
        const int room = dialog->screen()->availableGeometry().width() - dialog->frameGeometry().width() - 40;
        if (room > 0)
            Fault(QStringLiteral("%1 opens with columns behind its scroll bar (%2 more pixels needed, %3 free)")
                      .arg(PathOf(view, Root))
                      .arg(view->horizontalScrollBar()->maximum())
                      .arg(room));
    }

    // Selects the first row that shows a text and compares its text's colour with its background.
    void CheckSelection(QAbstractItemView* view)
    {
        QAbstractItemModel* model = view->model();
        if (!model || !view->selectionModel() || view->selectionMode() == QAbstractItemView::NoSelection)
            return;
        auto* tree = qobject_cast<QTreeWidget*>(view);
        QTreeWidgetItem* sample = nullptr;
        if (tree && tree->topLevelItemCount() == 0 && tree->columnCount() > 0) {
            // An empty list gets a row as the page would fill it.
            sample = new QTreeWidgetItem(tree);
            const auto* page = [tree]() -> const TFrameDevicePage* {
                for (QObject* p = tree->parent(); p; p = p->parent())
                    if (auto* frame = qobject_cast<const TFrameDevicePage*>(p))
                        return frame;
                return nullptr;
            }();
            for (int c = 0; c < tree->columnCount(); ++c) {
                sample->setText(c, QStringLiteral("8888"));
                if (page)
                    sample->setForeground(c, page->CellColour(tree, c, QStringLiteral("8888")));
            }
        }
        QModelIndex row;
        for (int r = 0; r < model->rowCount() && !row.isValid(); ++r)
            if (!model->index(r, 0).data().toString().isEmpty())
                row = model->index(r, 0);
        if (row.isValid()) {
            const QItemSelection before = view->selectionModel()->selection();
            const QModelIndex current = view->currentIndex();
            view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view->scrollTo(row);
            const QImage image = view->viewport()->grab().toImage();
            QRect rect = view->visualRect(row).adjusted(2, 2, -2, -2) & image.rect();
            if (rect.width() > 4 && rect.height() > 4) {
                std::map<QRgb, int> counts;
                for (int y = rect.top(); y <= rect.bottom(); ++y)
                    for (int x = rect.left(); x <= rect.right(); ++x)
                        ++counts[image.pixel(x, y)];
                QRgb background = counts.begin()->first;
                for (const auto& [colour, count] : counts)
                    if (count > counts[background])
                        background = colour;
                double best = 1;
                for (const auto& [colour, count] : counts)
                    best = std::max(best, Contrast(colour, background));
                if (best < 3.0)
                    Fault(QStringLiteral("the selected row of %1 cannot be read: contrast %2 against its background")
                              .arg(PathOf(view, Root))
                              .arg(best, 0, 'f', 2));
            }
            view->selectionModel()->select(before, QItemSelectionModel::ClearAndSelect);
            view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        }
        if (sample) {
            const std::unique_ptr<QTreeWidgetItem> gone(tree->takeTopLevelItem(tree->indexOfTopLevelItem(sample)));
        }
    }

    QString Where;
    bool Roomy;
    bool Dialog;
    QWidget* Root = nullptr;
};

// The checker itself: each class of fault on a small screen that has it, and none on one laid out.
TEST(PageWalkChecks, FindEachClassOfFaultAndNoneOnALaidOutScreen)
{
    QWidget screen;
    screen.resize(400, 300);
    auto* a = new QLabel(QStringLiteral("Rated Voltage"), &screen);
    a->setObjectName(QStringLiteral("Over"));
    a->setGeometry(10, 10, 150, 20);
    auto* b = new QRadioButton(QStringLiteral("Method 1 (True)"), &screen);
    b->setGeometry(20, 15, 150, 20);
    auto* cut = new QLabel(QStringLiteral("Averaging Interval Window"), &screen);
    cut->setGeometry(10, 50, 40, 20);
    auto* button = new QPushButton(QStringLiteral("Update Device"), &screen);
    button->setGeometry(10, 80, 30, 25);
    auto* list = new QTreeWidget(&screen);
    list->setObjectName(QStringLiteral("ListView"));
    list->setHeaderLabels({ QStringLiteral("A very long column heading"), QStringLiteral("B") });
    list->setColumnWidth(0, 40);
    list->setStyleSheet(QStringLiteral("QTreeWidget::item { border: 1px solid #d9d9d9; }"));
    auto* item = new QTreeWidgetItem(list, { QStringLiteral("8888") });
    item->setForeground(0, QColor(0, 0, 255));
    list->setGeometry(10, 120, 300, 150);
    auto* group = new QGroupBox(QStringLiteral("Communication"), &screen);
    group->setGeometry(320, 10, 70, 80);
    auto* arrows = new QWidget(group);
    arrows->setObjectName(QStringLiteral("UpDownAddr"));
    arrows->setGeometry(0, 0, 16, 20);
    screen.show();
    Settle();
    LayoutChecker faulty(QStringLiteral("faulty"), false);
    faulty.Check(&screen);
    const QString all = faulty.Faults.join(QLatin1Char('\n'));
    for (const char* expected : { "overlaps", "\"Averaging Interval Window\" is cut", "\"Update Device\" is cut",
             "column \"A very long column heading\"", "selected row of ListView cannot be read",
             "UpDownAddr (16x20+0+0) lies over the title" })
        EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << "\n" << all.toStdString();

    QWidget good;
    auto* grid = new QGridLayout(&good);
    grid->addWidget(new QLabel(QStringLiteral("Rated Voltage"), &good), 0, 0);
    grid->addWidget(new QRadioButton(QStringLiteral("Method 1 (True)"), &good), 1, 0);
    grid->addWidget(new QPushButton(QStringLiteral("Update Device"), &good), 2, 0);
    good.show();
    Settle();
    LayoutChecker clean(QStringLiteral("clean"), false);
    clean.Check(&good);
    EXPECT_TRUE(clean.Faults.isEmpty()) << clean.Faults.join(QLatin1Char('\n')).toStdString();
}

// The real main window in a temporary program folder, 1600x1000, with one serial connection that is
// never opened; every family built in; questions answered with their default.
class PageWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        Home = UseProgramHome(Dir);
        ASSERT_FALSE(Home.isEmpty());
        QFile ini(Home + QStringLiteral("Logrift.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Comm]\r\nComCount=1\r\n[Port_0]\r\nName=Line 1\r\nType=0\r\nPortNum=3\r\n");
        ini.close();
        Previous = { RegisterQuorvaRFamily(), RegisterQuorvaPFamily(), RegisterQuorvaKFamily(), RegisterQuorvaFamily(),
            RegisterFerix600Family(), RegisterOmbrel850Family() };
        Script.Unexpected = [this](const QString& what) { Asked += what; };
        Window
            = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), QStringList());
        Window->FormCreate();
        Window->TimerShowDialog()->stop();
        Window->resize(1600, 1000);
        Window->show();
        Window->TimerShowDialog()->stop();
        Settle();
        const QSize screen = Window->screen()->availableGeometry().size();
        ASSERT_TRUE(screen.width() >= 1600 && screen.height() >= 1000)
            << "the walk needs a 1600x1000 screen (see the top of this file), not " << screen.width() << "x"
            << screen.height();
    }
    void TearDown() override
    {
        Window.reset();
        AppClosing = false;
        TextSizeIndex = 1;
        const TDeviceFamilyId families[] = { dfQuorvaR, dfQuorvaP, dfQuorvaK, dfQuorva, dfFerix600, dfOmbrel850 };
        for (std::size_t k = 0; k < Previous.size(); ++k)
            RegisterDeviceFamily(families[k], Previous[k]);
    }

    void Report(const QStringList& faults)
    {
        for (const QString& fault : faults)
            ADD_FAILURE() << fault.toStdString();
    }

    // The page frame on show in a device window.
    static QWidget* PageOnShow(QWidget* host)
    {
        for (QWidget* child : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisibleTo(host))
                return child;
        return nullptr;
    }

    void CheckScreen(QMdiSubWindow* sub, const QString& device, const QString& node)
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
        checker.Check(sub->widget());
        Report(checker.Faults);
        // LOGRIFT_WALK_SHOTS=<folder> keeps a picture of every screen (or of those with faults when it
        // ends in "/faults"), to look at what the walk saw.
        if (const QString shots = qEnvironmentVariable("LOGRIFT_WALK_SHOTS");
            !shots.isEmpty() && (!checker.Faults.isEmpty() || !shots.endsWith(QLatin1String("/faults")))) {
            QDir().mkpath(shots);
            QString file = where;
            file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]+")), QStringLiteral("_"));
            sub->grab().save(shots + QLatin1Char('/') + file + QStringLiteral(".png"));
        }
    }

    // Every page of both trees of the device window in `sub`, at the three text sizes, in its normal
    // size and maximised. A group node that keeps the page on show is not checked again, nor a page of
    // the same class at the same node that an earlier firmware generation of the type showed (`seen`).
    // The text sizes run up on one page and down on the next, so each size costs one build of a page.
    void WalkTrees(QMdiSubWindow* sub, const QString& device, std::set<QString>& seen)
    {
        auto* tabs = sub->findChild<QTabWidget*>(QStringLiteral("PageControlIndex"));
        auto* host = sub->findChild<QWidget*>(QStringLiteral("PageHost"));
        ASSERT_TRUE(tabs && host) << device.toStdString();
        for (int tab = 0; tab < tabs->count(); ++tab) {
            tabs->setCurrentIndex(tab);
            auto* tree = tabs->widget(tab)->findChild<QTreeWidget*>();
            ASSERT_TRUE(tree);
            QList<QTreeWidgetItem*> nodes;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                nodes += *it;
            // The page on show stays; its node is selected anew below, which builds it again.
            tree->setCurrentItem(nullptr);
            for (QTreeWidgetItem* node : nodes) {
                const QPointer<QWidget> before = PageOnShow(host);
                tree->setCurrentItem(node);
                Settle();
                QWidget* page = PageOnShow(host);
                if (!page || (before && before == page))
                    continue;
                const QString path = tabs->tabText(tab) + QStringLiteral(" > ") + TFormDeviceUI::NodePath(node);
                if (!seen.insert(path + QString::fromLatin1(page->metaObject()->className()) + page->objectName())
                         .second)
                    continue;
                const QList<int> sizes = TextSizeIndex == 1 ? QList<int> { 1, 2, 3 } : QList<int> { 3, 2, 1 };
                for (int size : sizes) {
                    if (size != TextSizeIndex) {
                        Window->SetTextSize(size);
                        Settle();
                    }
                    CheckScreen(sub, device, path);
                    sub->showMaximized();
                    Settle();
                    CheckScreen(sub, device, path);
                    sub->showNormal();
                    Settle();
                }
            }
        }
    }

    // The tree paths of a device window, to know a firmware generation that changes nothing.
    static QStringList TreePaths(QMdiSubWindow* sub)
    {
        QStringList paths;
        for (auto* tree : sub->findChildren<QTreeWidget*>())
            if (tree->objectName().startsWith(QLatin1String("TreeView")))
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    paths += tree->objectName() + TFormDeviceUI::NodePath(*it);
        return paths;
    }

    void WaitForFirstPages(QWidget* form)
    {
        ASSERT_TRUE(QTest::qWaitFor([form] {
            auto* timer = form->findChild<QTimer*>(QStringLiteral("TimerOnShow"));
            return timer && !timer->isActive();
        }));
        Settle();
    }

    // Walks every device type of a family.
    void WalkFamily(TDeviceFamilyId family)
    {
        Family = family;
        QElapsedTimer clock;
        clock.start();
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
            std::set<QStringList> walked;
            std::set<QString> seen;
            auto* logic = qobject_cast<TFormDeviceLogic*>(form);
            // The firmware generations at which some family's trees change.
            const QStringList firmwares = logic ? QStringList { QString(), QStringLiteral("2.01"),
                QStringLiteral("3.01"), QStringLiteral("3.53"), QStringLiteral("A.01") }
                                                : QStringList { QString() };
            for (const QString& firmware : firmwares) {
                if (logic && !firmware.isEmpty()) {
                    logic->FreeDeviceWindow();
                    logic->FirmwareVersion = firmware;
                    logic->CreateDeviceWindowFrame();
                    WaitForFirstPages(form);
                }
                if (!walked.insert(TreePaths(sub)).second)
                    continue;
                const QString device
                    = typeText + (firmware.isEmpty() ? QString() : QStringLiteral(" firmware ") + firmware);
                sub->showNormal();
                Window->SetTextSize(1);
                Settle();
                WalkTrees(sub, device, seen);
                Window->SetTextSize(1);
                sub->showNormal();
                std::printf("[ walk     ] %s: %d screens so far, %lld ms\n", qPrintable(device), Screens,
                    static_cast<long long>(clock.elapsed()));
                std::fflush(stdout);
            }
            Window->MdiArea()->setActiveSubWindow(sub);
            Script.Answer(PromptAnswer::Yes);
            Window->Action(QStringLiteral("OperateDeleteDevice"))->trigger();
            EXPECT_TRUE(QTest::qWaitFor([] { return MdiChildForms(true).isEmpty(); })) << type;
        }
        std::printf("[ walk     ] %d screens in %lld ms\n", Screens, static_cast<long long>(clock.elapsed()));
        EXPECT_TRUE(Asked.isEmpty()) << Asked.join(QLatin1Char('\n')).toStdString();
    }

    QTemporaryDir Dir;
    QString Home;
    ScriptedPrompts Script;
    std::vector<TDeviceFamilyCreator> Previous;
    std::unique_ptr<TFormOrblink> Window;
    QStringList Asked;
    int Screens = 0;
    TDeviceFamilyId Family = dfQuorvaK;
};

// Device windows are shown maximised: restoring the front one brings every one back at a size that
// shows its page, not at the least size of a title bar.
TEST_F(PageWalk, RestoredDeviceWindowsShowTheirPages)
{
    for (int type : { 13, 8, 0 }) {
        TNewDevice added;
        added.ConnectionName = QStringLiteral("Line 1");
        added.TypeIndex = type;
        QWidget* form = CreateDeviceWindow(added);
        ASSERT_TRUE(form);
        WaitForFirstPages(form);
    }
    QMdiSubWindow* front = Window->MdiArea()->activeSubWindow();
    ASSERT_TRUE(front && front->isMaximized());
    front->showNormal();
    Settle();
    for (QMdiSubWindow* sub : Window->MdiArea()->subWindowList()) {
        Window->MdiArea()->setActiveSubWindow(sub);
        sub->showNormal();
        Settle();
        EXPECT_GE(sub->width(), 756) << sub->windowTitle().toStdString();
        EXPECT_GE(sub->height(), 425) << sub->windowTitle().toStdString();
    }
}

// The main window's dialogs and tools, as they open, with a device of each family to list.
TEST_F(PageWalk, MainWindowDialogs)
{
    for (TDeviceFamilyId family : { dfQuorvaK, dfQuorvaR, dfQuorvaP, dfOmbrel850, dfQuorva, dfFerix600 }) {
        TNewDevice added;
        added.ConnectionName = QStringLiteral("Line 1");
        added.TypeIndex = FamilyFirstType(family);
        added.LoggingEnabled = true;
        QWidget* form = CreateDeviceWindow(added);
        ASSERT_TRUE(form);
        WaitForFirstPages(form);
    }
    const char* const actions[] = { "SetMonitorPara", "SetDeviceManager", "SetPortManager", "SetConnSettings",
        "SetOptions", "OperateAddDevice", "SetMeterPara", "ToolsSearchDevice", "ToolsCalcPulseConst", "HelpAbout" };
    for (const char* name : actions) {
        QAction* action = Window->Action(QString::fromLatin1(name));
        ASSERT_TRUE(action) << name;
        QWidgetList before;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                before += top;
        bool shown = false;
        // A script of its own per action: a window that is not modal leaves its entry unused.
        ScriptedPrompts script;
        script.Unexpected = [this](const QString& what) { Asked += what; };
        script.OnDialog([&](QDialog& dialog) {
            shown = true;
            Settle();
            LayoutChecker checker(QStringLiteral("%1 (%2, %3x%4)")
                                      .arg(QString::fromLatin1(name), dialog.windowTitle())
                                      .arg(dialog.width())
                                      .arg(dialog.height()),
                true, true);
            checker.Check(&dialog);
            Report(checker.Faults);
            dialog.reject();
        });
        action->setEnabled(true);
        action->trigger();
        Settle();
        if (!shown) {
            // A window of its own (not modal): checked as it opened, then closed.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!before.contains(top) && top->isVisible()) {
                    shown = true;
                    LayoutChecker checker(
                        QStringLiteral("%1 (%2)").arg(QString::fromLatin1(name), top->windowTitle()), true, true);
                    checker.Check(top);
                    Report(checker.Faults);
                    top->close();
                }
            if (!shown)
                for (QMdiSubWindow* sub : Window->MdiArea()->subWindowList())
                    if (!qobject_cast<TFormDeviceLogic*>(sub->widget())
                        && !dynamic_cast<TSeparateDeviceForm*>(sub->widget())) {
                        shown = true;
                        LayoutChecker checker(QString::fromLatin1(name), true, true);
                        checker.Check(sub->widget());
                        Report(checker.Faults);
                    }
        }
        EXPECT_TRUE(shown) << name << " opened nothing";
    }
}

// A meter added as a Quorva that answers as a Quorva-S gets the window of a Quorva-S at once: its
// trees with the spectra, Max and Min, Alarm Log and the Alarm settings.
TEST_F(PageWalk, AQuorvaThatIsAQuorvaSGetsItsTreesWithoutARestart)
{
    MeterSim sim;
    TQuorvaProfile meter = TQuorvaProfile::FromModelText(QStringLiteral("Quorva-S"));
    meter.Address = 5;
    meter.ApplyTo(sim, 5);
    ASSERT_TRUE(sim.StartTcp());
    Window.reset();
    AppClosing = false;
    ASSERT_TRUE(WriteOneMeterIni(Home, sim.TcpPort(), "DevTypeIndex=13\r\nDevTypeName=Quorva\r\nDevAddr=5\r\n"));
    Window = std::make_unique<TFormOrblink>(TInstanceRegistry(Dir.path() + QStringLiteral("/config")), QStringList());
    Window->FormCreate();
    Window->TimerShowDialog()->stop();
    Window->show();
    ASSERT_EQ(MdiChildForms(true).size(), 1);
    auto* form = qobject_cast<TFormDeviceLogic*>(MdiChildForms(true).first());
    ASSERT_TRUE(form);
    WaitForFirstPages(form);
    Script.OnDialog([](QDialog& dialog) { EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 10000)); });
    Window->Action(QStringLiteral("OperateStartComm"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->ModelIndex == 1; }, 15000));
    auto paths = [form] {
        QStringList nodes;
        for (auto* tree : form->findChildren<QTreeWidget*>())
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                nodes += (*it)->text(0);
        return nodes;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return paths().contains(QStringLiteral("Alarm Log")); }, 5000))
        << paths().join(QLatin1Char(',')).toStdString();
    for (const char* node : { "Voltage Spectrum", "Current Spectrum", "Max and Min", "Alarm Log", "Alarm" })
        EXPECT_TRUE(paths().contains(QLatin1String(node))) << node;
    Window->Action(QStringLiteral("OperateStopComm"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Window->AnyConnectionRunning(); }, 10000));
}

TEST_F(PageWalk, QuorvaK)
{
    WalkFamily(dfQuorvaK);
}
TEST_F(PageWalk, QuorvaR)
{
    WalkFamily(dfQuorvaR);
}
TEST_F(PageWalk, QuorvaP)
{
    WalkFamily(dfQuorvaP);
}
TEST_F(PageWalk, Ombrel850)
{
    WalkFamily(dfOmbrel850);
}
TEST_F(PageWalk, Quorva)
{
    WalkFamily(dfQuorva);
}
TEST_F(PageWalk, Ferix600)
{
    WalkFamily(dfFerix600);
}

} // namespace
