// The layout checker the page walk uses, on small screens made to hold one fault each.
#include "GridFontSizing.h"
#include "HarmonicBarChart.h"
#include "LayoutCheckFixture.h"
#include "PhasorDiagram.h"
#include "frmDevicePage.h"
#include "frmDeviceSettingsPage.h"
#include "frmDeviceUI.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// A widget that says where it painted its labels.
class TNotedLabels : public QWidget, public TPaintedLabels {
public:
    using QWidget::QWidget;
    QList<TPaintedLabel> PaintedLabels() const override { return Noted; }
    QList<TPaintedLabel> Noted;
};

QString Checked(QWidget& screen, bool roomy = false)
{
    screen.show();
    Settle();
    LayoutChecker checker(QStringLiteral("screen"), roomy);
    checker.Check(&screen);
    return checker.Faults.join(QLatin1Char('\n'));
}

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

// A page sits in a container: the faults on the page are found through each kind of container,
// also where the container and its page carry the names Qt gives its own parts.
TEST(PageWalkChecks, EntersEveryKindOfContainerWhateverItsName)
{
    // Each builder puts `page` into a container of its kind on `screen`, and returns the container.
    const std::pair<const char*, std::function<QWidget*(QWidget&, QWidget*)>> kinds[] = {
        { "tab page",
            [](QWidget& screen, QWidget* page) {
                auto* tabs = new QTabWidget(&screen);
                tabs->addTab(page, QStringLiteral("Readings"));
                return tabs;
            } },
        { "stacked widget",
            [](QWidget& screen, QWidget* page) {
                auto* stack = new QStackedWidget(&screen);
                stack->addWidget(page);
                return stack;
            } },
        { "scroll area",
            [](QWidget& screen, QWidget* page) {
                auto* area = new QScrollArea(&screen);
                area->setWidgetResizable(true);
                area->setWidget(page);
                return area;
            } },
        { "splitter",
            [](QWidget& screen, QWidget* page) {
                auto* splitter = new QSplitter(&screen);
                splitter->addWidget(new QLabel(QStringLiteral("Tree")));
                splitter->addWidget(page);
                return splitter;
            } },
        { "group box",
            [](QWidget& screen, QWidget* page) {
                auto* group = new QGroupBox(QStringLiteral("Panel"), &screen);
                auto* inner = new QVBoxLayout(group);
                inner->addWidget(page);
                return group;
            } },
    };
    for (const auto& [kind, build] : kinds)
        for (const bool qtNames : { false, true }) {
            QWidget screen;
            screen.resize(500, 300);
            auto* page = new QWidget;
            page->setMinimumSize(300, 150);
            auto* over = new QLabel(QStringLiteral("Rated Voltage"), page);
            over->setObjectName(QStringLiteral("Over"));
            over->setGeometry(10, 10, 150, 20);
            (new QLabel(QStringLiteral("Under"), page))->setGeometry(20, 15, 150, 20);
            (new QLabel(QStringLiteral("Averaging Interval Window"), page))->setGeometry(10, 50, 40, 20);
            QWidget* container = build(screen, page);
            container->setGeometry(0, 0, 500, 300);
            if (qtNames) {
                container->setObjectName(QStringLiteral("qt_container"));
                page->setObjectName(QStringLiteral("qt_page"));
            }
            const QString all = Checked(screen);
            for (const char* expected :
                { "Over \"Rated Voltage\" (150x20+10+10) overlaps", "\"Averaging Interval Window\" is cut" })
                EXPECT_TRUE(all.contains(QLatin1String(expected)))
                    << kind << (qtNames ? " named qt_" : "") << ": " << expected << "\n"
                    << all.toStdString();
        }
}

// What a person does not see is no fault: the widgets a stacked layout leaves shown beneath its
// current one (they neither overlap it nor count with their cut texts), and the mouse area of a
// narrow splitter handle, wider than the line it draws.
TEST(PageWalkChecks, NoFaultWhereAPersonSeesNone)
{
    QWidget stacked;
    stacked.resize(300, 200);
    auto* stack = new QStackedLayout(&stacked);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(new QLabel(QStringLiteral("Wye")));
    auto* other = new QWidget;
    (new QLabel(QStringLiteral("Averaging Interval Window"), other))->setGeometry(0, 0, 30, 20);
    stack->addWidget(other);
    stack->setCurrentIndex(0);
    EXPECT_EQ(Checked(stacked).toStdString(), "");

    QWidget split;
    split.resize(300, 200);
    auto* splitter = new QSplitter(&split);
    splitter->setHandleWidth(3);
    splitter->addWidget(new QTreeWidget);
    splitter->addWidget(new QWidget);
    splitter->setGeometry(0, 0, 300, 200);
    EXPECT_EQ(Checked(split).toStdString(), "");
}

// Texts drawn inside controls: list cells and tree items, headings, edits, spin boxes, chart labels.
TEST(PageWalkChecks, ReadsTheTextsInsideControls)
{
    QWidget screen;
    screen.resize(900, 700);
    auto* cells = new QTreeWidget(&screen);
    cells->setObjectName(QStringLiteral("ListCells"));
    cells->setHeaderLabels({ QStringLiteral("Item"), QStringLiteral("Value") });
    new QTreeWidgetItem(cells, { QStringLiteral("Del. Watt Total (kW)"), QStringLiteral("1") });
    cells->setColumnWidth(0, 60);
    cells->setGeometry(0, 0, 300, 100);
    auto* nodes = new QTreeWidget(&screen);
    nodes->setObjectName(QStringLiteral("TreeNodes"));
    nodes->setHeaderHidden(true);
    new QTreeWidgetItem(nodes, { QStringLiteral("Frozen(2024-03-09 00:00:00)") });
    nodes->setGeometry(300, 0, 90, 100);
    auto* table = new QTableWidget(2, 2, &screen);
    table->setObjectName(QStringLiteral("GridCells"));
    table->setItem(0, 1, new QTableWidgetItem(QStringLiteral("2024-03-09 12:34:56")));
    table->setColumnWidth(1, 40);
    table->setGeometry(400, 0, 300, 100);
    auto* band = new QTreeWidget(&screen);
    band->setObjectName(QStringLiteral("ListBand"));
    band->setHeaderLabels({ QStringLiteral("User"), QStringLiteral("Name") });
    band->header()->setMinimumHeight(150);
    band->setGeometry(0, 110, 300, 250);
    auto* blank = new QTreeWidget(&screen);
    blank->setObjectName(QStringLiteral("ListBlank"));
    blank->setHeaderLabels({ QString(), QString(), QString() });
    blank->setGeometry(300, 110, 300, 100);
    auto* edit = new QLineEdit(QStringLiteral("10-01 01"), &screen);
    edit->setObjectName(QStringLiteral("EditSeason"));
    edit->setGeometry(0, 370, 40, 24);
    auto* spin = new QSpinBox(&screen);
    spin->setObjectName(QStringLiteral("SpinInterval"));
    spin->setRange(0, 999999);
    spin->setValue(123456);
    spin->setGeometry(100, 370, 50, 24);
    // A chart that shortens its bottom labels to "...", as a spectrum too narrow for its orders.
    auto* chart = new QChartView(new QChart, &screen);
    chart->setObjectName(QStringLiteral("ChartSpectrum"));
    auto* orders = new QBarCategoryAxis;
    for (int order = 10; order <= 31; ++order)
        orders->append(QString::number(order));
    chart->chart()->addAxis(orders, Qt::AlignBottom);
    chart->setGeometry(0, 400, 250, 200);
    const QString all = Checked(screen);
    for (const char* expected : { "cell \"Del. Watt Total (kW)\" of ListCells is cut",
             "cell \"Frozen(2024-03-09 00:00:00)\" of TreeNodes is cut", "cell \"2024-03-09 12:34:56\" of GridCells",
             "the heading row of ListBand is", "ListBlank shows 3 columns without a heading",
             "text of EditSeason is cut", "text of SpinInterval is cut", "labels of ChartSpectrum are cut" })
        EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << "\n" << all.toStdString();

    for (QWidget* w : { static_cast<QWidget*>(cells), static_cast<QWidget*>(nodes), static_cast<QWidget*>(table),
             static_cast<QWidget*>(band), static_cast<QWidget*>(blank), static_cast<QWidget*>(edit),
             static_cast<QWidget*>(spin), static_cast<QWidget*>(chart) })
        delete w;
    auto* grid = new QGridLayout(&screen);
    auto* fits = new QTreeWidget;
    fits->setHeaderLabels({ QStringLiteral("Item"), QStringLiteral("Value") });
    new QTreeWidgetItem(fits, { QStringLiteral("Del. Watt Total (kW)"), QStringLiteral("1") });
    fits->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->addWidget(fits, 0, 0);
    grid->addWidget(new QLineEdit(QStringLiteral("10-01 01")), 1, 0);
    auto* wide = new QSpinBox;
    wide->setRange(0, 999999);
    wide->setValue(123456);
    grid->addWidget(wide, 2, 0);
    grid->addWidget(new THarmonicBarChart(QStringLiteral("Volts AN"), nullptr), 3, 0);
    screen.resize(1300, 700);
    EXPECT_EQ(Checked(screen).toStdString(), "");
}

// What the texts on a screen look like beyond their own box: a list box's current text cut at its
// arrow, two captions with no blank between them, labels a widget paints outside itself or over one
// another (phasors pointing one way) or over the bars of a spectrum.
TEST(PageWalkChecks, CurrentTextsPaintedLabelsAndTextsThatRunTogether)
{
    QWidget screen;
    screen.resize(1500, 500);
    auto* combo = new QComboBox(&screen);
    combo->setObjectName(QStringLiteral("ComboDemandMethod"));
    combo->addItems({ QStringLiteral("Sliding Window Demand") });
    combo->setGeometry(0, 0, 90, 24);
    auto* caption = new QLabel(QStringLiteral("SOE Records from"), &screen);
    caption->setObjectName(QStringLiteral("LabelCaption"));
    caption->setGeometry(0, 40, caption->sizeHint().width(), 20);
    auto* value = new QLabel(QStringLiteral("QEM-IOA1"), &screen);
    value->setObjectName(QStringLiteral("LabelSOEModule"));
    value->setGeometry(caption->sizeHint().width(), 40, 80, 20);
    // A diagram that drew "V A" past its edge and "I A" on it.
    auto* box = new TNotedLabels(&screen);
    box->setObjectName(QStringLiteral("PaintBoxPA"));
    box->setGeometry(0, 80, 120, 120);
    box->Noted
        = { { QStringLiteral("V A"), QRect(100, 50, 27, 19) }, { QStringLiteral("I A"), QRect(90, 50, 21, 19) } };
    auto* chart = new THarmonicBarChart(QStringLiteral("Volts AN"), &screen);
    chart->setObjectName(QStringLiteral("ChartSpectrum"));
    QList<double> values(32, 0.0);
    values[5] = 5.5;
    values[6] = 9.0;
    values[7] = 10.0;
    chart->SetLeftMaximum(10);
    chart->SetValues(values);
    chart->setGeometry(200, 80, 1290, 400);
    const QString all = Checked(screen);
    for (const char* expected : { "current text \"Sliding Window Demand\" of ComboDemandMethod is cut",
             "LabelCaption \"SOE Records from\" and LabelSOEModule \"QEM-IOA1\" run together", "painted label \"V A\"",
             "lies over \"I A\"" })
        EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << "\n" << all.toStdString();
}

// Phasors drawn on one spot and at the edge of a small diagram in a large font: their names stay
// inside it and apart.
TEST(PageWalkChecks, PhasorNamesStayInsideTheirDiagramAndApart)
{
    QWidget screen;
    screen.resize(300, 300);
    auto* box = new TDevicePaintBox(QStringLiteral("PaintBoxPA"), 120, &screen, [](QPainter& canvas, int size) {
        canvas.setFont(QFont(canvas.font().family(), 12));
        for (const char* name : { "V A", "I A", "I B" })
            DrawPhasor(canvas, QPoint(size / 2, size / 2), 0, size / 2 - 4, false, QLatin1String(name));
        DrawPhasor(canvas, QPoint(size / 2, size / 2), 90, size / 2 - 4, false, QStringLiteral("V B"));
    });
    box->move(10, 10);
    EXPECT_EQ(Checked(screen).toStdString(), "");
    ASSERT_EQ(box->PaintedLabels().size(), 4);
}

// In a maximised window, a scroll box or list held small while the page has room below or beside it.
TEST(PageWalkChecks, AnInnerScrollBoxOrListHeldSmallWithRoomToSpare)
{
    for (const bool held : { true, false }) {
        QWidget screen;
        screen.resize(800, 700);
        auto* outer = new QVBoxLayout(&screen);
        auto* pageScroll = new QScrollArea;
        pageScroll->setObjectName(QStringLiteral("PageScroll"));
        pageScroll->setWidgetResizable(true);
        outer->addWidget(pageScroll);
        auto* host = new QWidget;
        auto* column = new QVBoxLayout(host);
        pageScroll->setWidget(host);
        auto* modules = new QScrollArea;
        modules->setObjectName(QStringLiteral("ScrollModules"));
        auto* content = new QWidget;
        content->setMinimumSize(200, 400);
        modules->setWidget(content);
        auto* list = new QTreeWidget;
        list->setObjectName(QStringLiteral("ListMaxMin"));
        for (int k = 0; k < 20; ++k)
            new QTreeWidgetItem(list, { QStringLiteral("Volts AN") });
        column->addWidget(modules);
        column->addWidget(list);
        if (held) {
            modules->setFixedHeight(100);
            list->setFixedHeight(100);
            column->addStretch(1);
        } else {
            // Room for the list's rows, none to spare: it may not scroll.
            content->setMinimumSize(200, 200);
        }
        const QString all = Checked(screen, true);
        if (held) {
            for (const char* expected : { "ScrollModules (", "ListMaxMin (" })
                EXPECT_TRUE(all.contains(QLatin1String(expected)) && all.contains(QLatin1String("free below the page")))
                    << expected << "\n"
                    << all.toStdString();
        } else {
            EXPECT_EQ(all.toStdString(), "");
        }
    }
}

} // namespace

namespace {

// An up-down put in a column of its own after a short edit, a row number at the left of a wide
// cell with its entry in the middle of the next, and a tree node longer than its pane.
TEST(PageWalkChecks, UpDownsAndNumbersBesideTheirEditsAndTreeItemsWhole)
{
    QWidget screen;
    screen.resize(700, 300);
    auto* edit = new QLineEdit(QStringLiteral("1"), &screen);
    edit->setObjectName(QStringLiteral("EditDay"));
    edit->setGeometry(10, 10, 60, 22);
    auto* upDown = new TDeviceUpDown(QStringLiteral("UpDownDay"), edit, 1, 31, &screen);
    upDown->setGeometry(150, 11, 16, 20);
    auto* number = new QLabel(QStringLiteral("1."), &screen);
    number->setObjectName(QStringLiteral("LabelEntry1"));
    number->setGeometry(10, 50, 100, 22);
    auto* entry = new QLineEdit(QStringLiteral("08:00 01"), &screen);
    entry->setObjectName(QStringLiteral("EditDayTime1_1"));
    entry->setGeometry(310, 50, 90, 22);
    auto* tree = new QTreeWidget(&screen);
    tree->setObjectName(QStringLiteral("TreeViewData"));
    tree->setHeaderHidden(true);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* node = new QTreeWidgetItem(tree, { QStringLiteral("Energy") });
    new QTreeWidgetItem(node, { QStringLiteral("Prior Month TOU(2026-03-14 10:30:00)") });
    tree->expandAll();
    tree->setGeometry(10, 90, 120, 150);
    const QString all = Checked(screen);
    for (const char* expected : { "up-down UpDownDay (16x20+150+11) stands 80 px from its edit EditDay",
             "number \"1.\" of LabelEntry1 \"1.\" stands", "tree item \"Prior Month TOU(2026-03-14 10:30:00)\"" })
        EXPECT_TRUE(all.contains(QLatin1String(expected))) << expected << "\n" << all.toStdString();

    // Set right: the arrows against the edit, the number against its entry, the tree scrolling.
    upDown->move(70, 11);
    number->setGeometry(10, 50, 100, 22);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    entry->move(116, 50);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    EXPECT_EQ(Checked(screen).toStdString(), "");
    // A maximised window has room to show the node whole: scrolling to it is not enough there.
    EXPECT_TRUE(Checked(screen, true).contains(QLatin1String("in a maximised window")));
    tree->setGeometry(10, 90, 320, 150);
    EXPECT_EQ(Checked(screen, true).toStdString(), "");
}

// A report list on a page of its own, as the pages build theirs.
struct TListOnPage {
    TListOnPage()
    {
        auto* layout = new QVBoxLayout(&Host);
        auto* page = new TFrameDevicePage(&Host, [] { return true; });
        layout->addWidget(page);
        List = new QTreeWidget(page);
        page->layout()->addWidget(List);
    }
    QWidget Host;
    QTreeWidget* List = nullptr;
};

// A report list on a page whose columns run past its view is found (a column cut at the view's
// edge); given the page's column fit, the same list wraps its texts inside its view, shows every
// line of its rows, and is found again once a row is held lower than its wrapped lines.
TEST(PageWalkChecks, ReportListColumnsPastTheViewAndWrappedRowsHeldLow)
{
    TListOnPage onPage;
    QWidget& host = onPage.Host;
    QTreeWidget* list = onPage.List;
    list->setHeaderLabels({ QStringLiteral("Channel"), QStringLiteral("Time Stamp"), QStringLiteral("Time Stamp") });
    for (int row = 0; row < 3; ++row)
        new QTreeWidgetItem(list,
            { QStringLiteral("Volts AN"), QStringLiteral("2026-12-16 17:08:48"),
                QStringLiteral("2026-12-16 17:08:48") });
    for (int column = 0; column < 3; ++column)
        list->setColumnWidth(column, 220);
    host.resize(260, 300);
    host.show();
    Settle();
    const auto faults = [&] {
        LayoutChecker checker(QStringLiteral("list"), false);
        checker.ColumnsInView = true;
        checker.Check(&host);
        EXPECT_EQ(checker.ListsInView, 1);
        return checker.Faults.join(QLatin1Char('\n'));
    };
    EXPECT_TRUE(faults().contains(QLatin1String("beyond its view"))) << qPrintable(faults());

    // As every report list of a page is given: its grid lines and rows by its font, then the fit.
    SizeListByFont(list);
    TFrameDevicePage::FitColumns(list);
    Settle();
    Settle();
    EXPECT_TRUE(list->wordWrap());
    EXPECT_TRUE(faults().isEmpty()) << qPrintable(faults());
    // A time stamp's date stands whole on its line.
    const QFontMetrics metrics(list->font());
    EXPECT_GE(list->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("2026-12-16")));

    list->setUniformRowHeights(true);
    // Rows as tall as the first, which holds one line.
    list->topLevelItem(0)->setText(1, QStringLiteral("1"));
    list->topLevelItem(0)->setText(2, QStringLiteral("1"));
    Settle();
    EXPECT_TRUE(faults().contains(QLatin1String("more lines than its row shows"))) << qPrintable(faults());
}

// A list whose columns do not fit its view even at their longest words: each record goes on in
// further lines inside the view, every value and heading whole, the record's lines in the columns'
// order; with room again, a record takes one line.
TEST(PageWalkChecks, ReportListRecordsGoOnInFurtherLinesWhereTheirWordsDoNotFit)
{
    TListOnPage onPage;
    QWidget& host = onPage.Host;
    QTreeWidget* list = onPage.List;
    QStringList headings { QStringLiteral("No.") };
    QStringList record { QStringLiteral("1") };
    for (int k = 1; k <= 7; ++k) {
        headings += QStringLiteral("MAC Address %1").arg(k);
        record += QStringLiteral("00:1A:2B:3C:4D:%1").arg(k, 2, 10, QLatin1Char('0'));
    }
    list->setHeaderLabels(headings);
    new QTreeWidgetItem(list, record);
    new QTreeWidgetItem(list, record);
    SizeListByFont(list);
    TFrameDevicePage::FitColumns(list);
    host.resize(420, 400);
    host.show();
    Settle();
    Settle();
    const auto faults = [&] {
        LayoutChecker checker(QStringLiteral("list"), false);
        checker.ColumnsInView = true;
        checker.Check(&host);
        EXPECT_EQ(checker.ListsInView, 1);
        return checker.Faults.join(QLatin1Char('\n'));
    };
    const int per = list->property(ListBandColumns).toInt();
    EXPECT_GT(per, 0);
    EXPECT_LT(per, 6);
    EXPECT_TRUE(faults().isEmpty()) << qPrintable(faults());
    // Column 1 + per stands under column 1, on the record's next line; the number beside both.
    const QModelIndex first = list->model()->index(0, 1);
    const QRect one = ListCellRect(list, first);
    const QRect below = ListCellRect(list, first.siblingAtColumn(1 + per));
    EXPECT_EQ(below.left(), one.left());
    EXPECT_EQ(below.top(), one.bottom() + 1);
    EXPECT_LE(
        ListCellRect(list, first.siblingAtColumn(0)).bottom(), ListCellRect(list, first.siblingAtColumn(7)).bottom());
    EXPECT_LT(ListHeadingRect(list, 1).bottom(), ListHeadingRect(list, 1 + per).top() + 1);
    // The second record starts below the whole first.
    EXPECT_GT(
        ListCellRect(list, list->model()->index(1, 1)).top(), ListCellRect(list, first.siblingAtColumn(7)).bottom());

    host.resize(1900, 400);
    Settle();
    Settle();
    EXPECT_EQ(list->property(ListBandColumns).toInt(), 0);
    for (int c = 0; c < list->columnCount(); ++c)
        EXPECT_FALSE(list->isColumnHidden(c)) << c;
    EXPECT_TRUE(faults().isEmpty()) << qPrintable(faults());
}

// A report list whose last column stretches to the view's edge: while its columns fit at one
// line, every record keeps to one line at every text size (the stretched width is room, not a
// width the page gave the column).
TEST(PageWalkChecks, ReportListWithAStretchedLastColumnKeepsItsRecordsOnOneLineWhileTheyFit)
{
    TListOnPage onPage;
    QWidget& host = onPage.Host;
    QTreeWidget* list = onPage.List;
    list->setHeaderLabels({ QStringLiteral("No."), QStringLiteral("Event Time"), QStringLiteral("Event") });
    for (int row = 0; row < 3; ++row)
        new QTreeWidgetItem(
            list, { QString::number(row + 1), QStringLiteral("2026-12-16 17:08:48"), QStringLiteral("Power on") });
    SizeListByFont(list);
    TFrameDevicePage::FitColumns(list);
    host.resize(700, 300);
    host.show();
    for (int size = 1; size <= 6; ++size) {
        ApplyTextSize(list, size);
        Settle();
        Settle();
        const QFontMetrics metrics(list->font());
        EXPECT_FALSE(list->wordWrap()) << "text size " << size;
        EXPECT_LT(list->sizeHintForRow(0), 2 * metrics.height()) << "text size " << size;
        EXPECT_GE(list->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("2026-12-16 17:08:48")))
            << "text size " << size;
    }
}

// A report list too narrow for its columns on one line wraps them, but never between a value and
// its unit ("50.19" over "Hz") while a time stamp beside it still goes on under its date; a column
// marked to show the head of its text (a capture's samples) keeps its width, so a text of
// thousands of characters neither widens the list past its view nor holds its records on one line.
TEST(PageWalkChecks, ReportListKeepsValuesWithTheirUnitsAndCutsOnlyAColumnOfSamples)
{
    TListOnPage onPage;
    QWidget& host = onPage.Host;
    QTreeWidget* list = onPage.List;
    list->setHeaderLabels(
        { QStringLiteral("Channel"), QStringLiteral("Value"), QStringLiteral("Time Stamp"), QStringLiteral("Data") });
    QString samples;
    for (int k = 0; k < 600; ++k)
        samples += QStringLiteral("%1;").arg(k * 0.37, 0, 'f', 2);
    for (int row = 0; row < 3; ++row)
        new QTreeWidgetItem(list,
            { QStringLiteral("Frequency"), QStringLiteral("50.19 Hz"), QStringLiteral("2026-12-16 17:08:48"),
                samples });
    list->setRootIsDecorated(false);
    list->setColumnWidth(3, 48);
    TFrameDevicePage::MarkElidedColumn(list, 3);
    SizeListByFont(list);
    TFrameDevicePage::FitColumns(list);
    // Room for each column at its longest word, the value with its unit, and a few pixels more.
    const QFontMetrics metrics(list->font());
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 4;
    const int room = metrics.horizontalAdvance(QStringLiteral("Frequency"))
        + metrics.horizontalAdvance(QStringLiteral("50.19 Hz"))
        + metrics.horizontalAdvance(QStringLiteral("2026-12-16")) + 3 * margin
        + std::max(48, list->header()->sectionSizeHint(3)) + 6;
    host.resize(room + 40, 300);
    host.show();
    Settle();
    list->setFixedWidth(room + list->width() - list->viewport()->width());
    Settle();
    Settle();
    EXPECT_TRUE(list->wordWrap());
    EXPECT_GE(list->columnWidth(1) - margin + 4, metrics.horizontalAdvance(QStringLiteral("50.19 Hz")));
    EXPECT_LT(list->columnWidth(2) - margin, metrics.horizontalAdvance(QStringLiteral("2026-12-16 17:08:48")));
    EXPECT_LE(list->header()->length(), list->viewport()->width());
    LayoutChecker checker(QStringLiteral("list"), false);
    checker.ColumnsInView = true;
    checker.Check(&host);
    EXPECT_EQ(checker.ListsInView, 1);
    EXPECT_TRUE(checker.Faults.isEmpty()) << qPrintable(checker.Faults.join(QLatin1Char('\n')));
}

// Narrower still, with room for each column at its longest word and the values whole: a value
// keeps its unit on its line ("28.48 kvar", not "28.48" over "kvar") and the room it needs comes
// from the channel beside it, whose caption goes on in a further line.
TEST(PageWalkChecks, AValueKeepsItsUnitWhereTheChannelBesideItHasRoom)
{
    TListOnPage onPage;
    QTreeWidget* list = onPage.List;
    list->setHeaderLabels({ QStringLiteral("Channel"), QStringLiteral("Value"), QStringLiteral("Time Stamp") });
    const QStringList values = { QStringLiteral("50.19 Hz"), QStringLiteral("28.48 kvar"), QStringLiteral("23.92 kW") };
    for (const QString& value : values)
        new QTreeWidgetItem(
            list, { QStringLiteral("VAR Total (Demand)"), value, QStringLiteral("2026-12-16 17:08:48") });
    list->setRootIsDecorated(false);
    SizeListByFont(list);
    TFrameDevicePage::FitColumns(list);
    const QFontMetrics metrics(list->font());
    const int margin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 4;
    const int room = metrics.horizontalAdvance(QStringLiteral("(Demand)"))
        + metrics.horizontalAdvance(QStringLiteral("28.48 kvar"))
        + metrics.horizontalAdvance(QStringLiteral("2026-12-16")) + 3 * margin + 4;
    onPage.Host.resize(room + 40, 300);
    onPage.Host.show();
    Settle();
    list->setFixedWidth(room + list->width() - list->viewport()->width());
    Settle();
    Settle();
    EXPECT_LE(list->header()->length(), list->viewport()->width());
    EXPECT_LT(list->columnWidth(0) - margin, metrics.horizontalAdvance(QStringLiteral("VAR Total (Demand)")));
    for (const QString& value : values)
        EXPECT_GE(list->columnWidth(1) - margin + 4, metrics.horizontalAdvance(value))
            << qPrintable(value) << " in a column " << list->columnWidth(1) << " px wide";
    LayoutChecker checker(QStringLiteral("list"), false);
    checker.ColumnsInView = true;
    checker.Check(&onPage.Host);
    EXPECT_TRUE(checker.Faults.isEmpty()) << qPrintable(checker.Faults.join(QLatin1Char('\n')));
}

// A report list the page lets grow: on a page taller than its view, as tall as the view leaves it
// below its top (not a heading over a record or two); on a page that fits its view, as tall as the
// view leaves it beside what the page lays out below it (its buttons stay in view and clear of
// it); and no taller than its records need.
TEST(PageWalkChecks, AGrowingReportListTakesTheRoomItsPagesViewLeavesIt)
{
    for (const int strip : { 900, 40 }) {
        SCOPED_TRACE(strip == 900 ? "a page taller than its view" : "a page with a strip of buttons below its list");
        QScrollArea view;
        view.setWidgetResizable(true);
        auto* host = new QWidget;
        auto* column = new QVBoxLayout(host);
        column->setContentsMargins(0, 0, 0, 0);
        view.setWidget(host);
        auto* page = new TFrameDevicePage(host, [] { return true; });
        column->addWidget(page);
        auto* list = new QTreeWidget(page);
        list->setHeaderLabels({ QStringLiteral("Sensor No."), QStringLiteral("Temperature") });
        for (int row = 1; row <= 40; ++row)
            new QTreeWidgetItem(list, { QString::number(row), QStringLiteral("21.5 C") });
        static_cast<QVBoxLayout*>(page->layout())->addWidget(list, 1);
        auto* below = new QWidget(page);
        below->setFixedHeight(strip);
        page->layout()->addWidget(below);
        SizeListByFont(list);
        TFrameDevicePage::FitColumns(list);
        view.resize(500, 400);
        view.show();
        Settle();
        Settle();
        const int height = view.viewport()->height();
        if (strip > height) {
            const int room = height - list->mapTo(host, QPoint(0, 0)).y();
            EXPECT_GE(list->height(), room - 20) << "the view is " << height << " px high";
            EXPECT_LE(list->height(), height);
        } else {
            EXPECT_GE(list->height(), height - strip - 30) << "the view is " << height << " px high";
            EXPECT_LE(list->geometry().bottom(), below->geometry().top());
            EXPECT_LE(host->height(), height) << "the page scrolls";
            EXPECT_FALSE(view.verticalScrollBar()->isVisible());
        }
        // Two records: as tall as they need.
        while (list->topLevelItemCount() > 2)
            delete list->takeTopLevelItem(2);
        Settle();
        Settle();
        // (Beside a strip, the layout still gives it the room the page does not use.)
        EXPECT_LT(strip > height ? list->height() : list->minimumHeight(), height / 2);
        EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    }
}

} // namespace
